#pragma once
// What the stock tests share: a database with two companies (the current one keeps fiscal stock
// and blocks negative stock), their tax presets, products stored directly (as another terminal
// or company would), the user's rights on a screen and exact reads of balances.
#include "app/tests/ambiente.h"
#include "base/currency.h"
#include "base/errors.h"
#include "db/dataset.h"

#include <QSqlQuery>

namespace quorel::teste {

class AmbienteEstoque : public AmbienteDados {
public:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, CIDADE, PESQUISA_POR_PARTE, EXIBE_ESTOQUE_FISCAL, "
            "BLOQUEAR_ESTOQUE_NEGATIVO, LUCRO_PADRAO, CFOP, CST_ICMS, CSOSN, ALIQ_ICMS, CST_EXTERNO, CSOSN_EXTERNO, "
            "ALIQ_ICMS_EXTERNO, CST_ENTRADA, CST_SAIDA, ALIQ_PIS, ALIQ_COF, CST_IPI, ALIQ_IPI) "
            "VALUES (1, 'LOJA UM LTDA', 'LOJA UM', 'SP', 'SAO PAULO', 'N', 'S', 'S', 40, '5102', '000', '102', 18, '000', '102', "
            "12, '50', '01', 1.65, 7.6, '53', 0)");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, CIDADE, PESQUISA_POR_PARTE, EXIBE_ESTOQUE_FISCAL, "
            "BLOQUEAR_ESTOQUE_NEGATIVO, LUCRO_PADRAO) VALUES (2, 'LOJA DOIS LTDA', 'LOJA DOIS', 'SC', 'BLUMENAU', 'S', 'N', 'N', 30)");
        // The presets the company settings write, in their order.
        int codigo = 0;
        for (const char* linha : {"T|5102|6102|000|000|102|102|0|12", "F|5405|6405|060|060|500|500|0|0",
                                  "I|5102|6102|040|040|103|103|0|0", "N|5102||041|041|400|400|0|0"}) {
            const QStringList c = QString::fromLatin1(linha).split(u'|');
            sql("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, CODIGO, SIGLA, DESCRICAO, CFOP_DENTRO, CFOP_FORA, CST_DENTRO, "
                "CST_FORA, CSOSN_DENTRO, CSOSN_FORA, ALIQ_ICMS_P_DENTRO, ALIQ_ICMS_P_FORA, CSTIPI) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '53')",
                {++codigo, c[0], c[0], c[1], c[2].isEmpty() ? QVariant() : QVariant(c[2]), c[3], c[4], c[5], c[6], c[7], c[8]});
        }
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
    }

    // A product stored directly, with what a save needs; tests change other columns with UPDATE.
    void produto(int codigo, const char* descricao, const char* atual = "0", int empresa = 1)
    {
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, EMPRESA, ATIVO, PR_CUSTO, PR_VENDA, CFOP, NCM, "
            "CSTICMS, UNIDADE, UNIDADE_COMPRA, GRADE, COMPOSICAO, FABRICADO, SERVICO, MARGEM, REFERENCIA, CODBARRA) "
            "VALUES (?, ?, ?, 0, ?, 'S', 2, 3, '5102', '12345678', '000', 'UN', 'UN', 'N', 'N', 'N', 'N', 50, ?, ?)",
            {codigo, QString::fromUtf8(descricao), QString::fromLatin1(atual), empresa, QString::number(codigo),
             QStringLiteral("SEM GTIN")});
    }

    // The logged-in user's rights on a screen.
    void direitos(const char* tela, const char* incluir, const char* editar, const char* excluir = "N")
    {
        sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, ?, ?, 1) MATCHING (CODIGO)",
            {QString::fromLatin1(tela), QString::fromLatin1(tela)});
        sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
            "VALUES (900, 1, 'S', ?, ?, ?) MATCHING (FKTELA, FKUSUARIO)",
            {QString::fromLatin1(incluir), QString::fromLatin1(editar), QString::fromLatin1(excluir)});
        dados.aMenu = QString::fromLatin1(tela);
    }

    // An exact decimal read of one value ("SELECT QTD_ATUAL FROM ...").
    Currency decimal(const char* texto, const QVariantList& p = {})
    {
        const QVariant v = dados.Conexao.valor(QStringLiteral("SELECT CAST((%1) AS VARCHAR(40)) FROM RDB$DATABASE")
                                                   .arg(QString::fromUtf8(texto)),
                                               p);
        return v.isNull() ? Currency::fromRaw(-999999999) : *Currency::parse(v.toString());
    }
    Currency saldo(int produto) { return decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produto}); }
    Currency fiscal(int produto) { return decimal("SELECT QTD_FISCAL FROM PRODUTO WHERE CODIGO = ?", {produto}); }
    qint64 contar(const char* texto, const QVariantList& p = {}) { return valor(texto, p).toLongLong(); }

    static Currency d(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }
};

} // namespace quorel::teste
