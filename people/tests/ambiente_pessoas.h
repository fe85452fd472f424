#pragma once
// What the people tests share: a database with two companies (the current one in São Paulo),
// a valid person ready to be saved, fake lookups that record how they were called, and the
// rights of the logged-in user on a screen.
#include "app/tests/ambiente.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "people/servicos.h"

#include <QDate>

namespace quorel::teste {

// Lookups answering from what the test sets, recording their calls.
struct ServicosFalsos {
    TPessoaCNPJ cnpj;
    QList<TEnderecoCEP> enderecos;
    QString erroCep; // thrown by the postal-code lookup when set
    QString ie, regime; // what the registry consult writes (nothing when ie is empty)
    QStringList chamadasCNPJ, chamadasCEP, chamadasIE;

    pessoas::ServicosPessoa servicos()
    {
        pessoas::ServicosPessoa s;
        s.buscaCNPJ = [this](const QString& c) {
            chamadasCNPJ << c;
            return cnpj;
        };
        s.buscaCEP = [this](const QString& c) {
            chamadasCEP << c;
            if (!erroCep.isEmpty())
                throw Erro(erroCep);
            return enderecos;
        };
        s.consultaIE = [this](TDados& d, const QString& doc, const QString& uf) {
            chamadasIE << doc + u'/' + uf;
            Dataset& p = d.qry(QStringLiteral("qryPessoas"));
            if (!ie.isEmpty() && p.editando()) {
                p.definir(QStringLiteral("IE"), ie);
                p.definir(QStringLiteral("REGIME_TRIBUTARIO"), regime);
            }
            return QString();
        };
        return s;
    }
};

class AmbientePessoas : public AmbienteDados {
public:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, ID_CIDADE, CIDADE, BLOQUEAR_CPF, PESQUISA_POR_PARTE) "
            "VALUES (1, 'LOJA UM', 'LOJA UM', 'SP', 3550308, 'SAO PAULO', 'N', 'N')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, ID_CIDADE, CIDADE, BLOQUEAR_CPF, PESQUISA_POR_PARTE) "
            "VALUES (2, 'LOJA DOIS', 'LOJA DOIS', 'SC', 4202404, 'BLUMENAU', 'N', 'N')");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
    }

    Dataset& pessoas() { return dados.qry(QStringLiteral("qryPessoas")); }

    // A person stored directly (another terminal or company registered it).
    void pessoa(int codigo, const char* razao, const char* cnpj, int empresa = 1, const char* cli = "S",
                const char* ativo = "S", const char* forn = "N")
    {
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, EMPRESA, CLI, ATIVO, FORN, TIPO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'FÍSICA')",
            {codigo, QString::fromUtf8(razao), QString::fromUtf8(razao), QString::fromLatin1(cnpj), empresa,
             QString::fromLatin1(cli), QString::fromLatin1(ativo), QString::fromLatin1(forn)});
    }

    // Starts a new person in the shared query, filled so that every save check passes.
    void novaPessoaValida()
    {
        Dataset& p = pessoas();
        if (!p.ativo())
            p.abrir();
        p.inserir();
        const auto d = [&p](const char* c, const QVariant& v) { p.definir(QString::fromLatin1(c), v); };
        d("TIPO", QStringLiteral("FÍSICA"));
        d("CNPJ", QStringLiteral("529.982.247-25"));
        d("RAZAO", QStringLiteral("MARIA DA SILVA"));
        d("FANTASIA", QStringLiteral("MARIA"));
        d("ENDERECO", QStringLiteral("RUA DAS FLORES"));
        d("NUMERO", QStringLiteral("10"));
        d("BAIRRO", QStringLiteral("CENTRO"));
        d("CEP", QStringLiteral("01001000"));
        d("REGIME_TRIBUTARIO", QStringLiteral("SIMPLES"));
    }

    // The logged-in user's rights on the screen of a menu item.
    void direitos(const char* tela, const char* incluir, const char* editar)
    {
        sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, ?, ?, 1) MATCHING (CODIGO)",
            {QString::fromLatin1(tela), QString::fromLatin1(tela)});
        sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
            "VALUES (900, 1, 'S', ?, ?, 'N') MATCHING (FKTELA, FKUSUARIO)",
            {QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    }

    qint64 contar(const char* sqlTexto, const QVariantList& p = {}) { return valor(sqlTexto, p).toLongLong(); }

    ServicosFalsos falsos;
};

} // namespace quorel::teste
