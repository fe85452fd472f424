// Company defaults over a real database: the shared company query and the register create the
// same new company apart from the few values each has of its own, "restore default taxes" moves
// only its own columns, and each company's default-tax rows are saved by their own key.
#include "app/data/empresa_padrao.h"
#include "app/tests/ambiente.h"
#include "db/migracoes.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

class EmpresaPadrao : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (1505502, 15, 'PARAGOMINAS', 'PA') MATCHING (CODIGO)");
    }

    // The company row as stored.
    QSqlRecord linha(int codigo)
    {
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {codigo});
        EXPECT_TRUE(q.next()) << "company " << codigo;
        return q.record();
    }

    // The register's company query (one row by :COD) with its new-row rule.
    std::unique_ptr<Dataset> consultaDoCadastro()
    {
        auto ds = std::make_unique<Dataset>(dados.Conexao, QStringLiteral("cadastro"));
        ds->setSql(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :COD"));
        ds->setTabela(QStringLiteral("EMPRESA"));
        ds->aoNovoRegistro = [](Dataset& e) { aplicarPadroesEmpresa(e, NovaEmpresa::Cadastro); };
        ds->setParametro(QStringLiteral("COD"), -1);
        ds->abrir();
        return ds;
    }

    static void gravarNova(Dataset& e, int codigo, const char* fantasia)
    {
        e.inserir();
        e.definir(QStringLiteral("CODIGO"), codigo);
        e.definir(QStringLiteral("FANTASIA"), QString::fromLatin1(fantasia));
        e.gravar();
    }
};

// Columns whose stored values differ between two rows (CODIGO and FANTASIA left out), in
// alphabetical order, comma-separated.
std::string diferencas(const QSqlRecord& a, const QSqlRecord& b)
{
    QStringList d;
    for (int i = 0; i < a.count(); ++i) {
        const QString c = a.fieldName(i);
        if (c == QLatin1String("CODIGO") || c == QLatin1String("FANTASIA"))
            continue;
        const QVariant va = a.value(i), vb = b.value(c);
        if (va.isNull() != vb.isNull() || (!va.isNull() && va != vb))
            d << c;
    }
    d.sort();
    return d.join(u',').toStdString();
}

} // namespace

TEST_F(EmpresaPadrao, ConsultaCompartilhadaECadastroCriamAMesmaEmpresaSalvoOsValoresProprios)
{
    Dataset& compartilhada = dados.qry(QStringLiteral("qryEmpresa"));
    compartilhada.reabrir();
    gravarNova(compartilhada, 3, "PELA CONSULTA");
    auto cadastro = consultaDoCadastro();
    gravarNova(*cadastro, 4, "PELO CADASTRO");

    const QSqlRecord c = linha(3), r = linha(4);
    // UF follows the preset city of the shared query (ID_UF is 15 in both: the column's own
    // default); everything else is one rule.
    EXPECT_EQ(diferencas(c, r), "CAIXA_RAPIDO,ID_CIDADE,OBSFISCO,UF");

    // Defaults that only one of the old rules wrote now reach both rows.
    for (const char* coluna : {"CODIGO_PAIS", "DIFAL_DESTINO", "ID_PLANO_ABERTURA", "ULTIMONSU", "IE", "CST_EXTERNO",
                               "RECIBO_VIAS", "OBS_CARNE", "LIMITE_DIARIO", "FUNDACAO"}) {
        EXPECT_FALSE(c.value(QString::fromLatin1(coluna)).isNull()) << coluna;
        EXPECT_FALSE(r.value(QString::fromLatin1(coluna)).isNull()) << coluna;
    }
    EXPECT_EQ(r.value(QStringLiteral("CODIGO_PAIS")).toInt(), 1058);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("DIFAL_DESTINO")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(c.value(QStringLiteral("LIMITE_DIARIO")).toDouble(), 1.0);
    EXPECT_EQ(c.value(QStringLiteral("RECIBO_VIAS")).toString().trimmed(), QStringLiteral("N"));

    // Each side keeps its own values.
    EXPECT_EQ(c.value(QStringLiteral("CAIXA_RAPIDO")).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(r.value(QStringLiteral("CAIXA_RAPIDO")).toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(c.value(QStringLiteral("ID_CIDADE")).toInt(), 1505502);
    EXPECT_EQ(c.value(QStringLiteral("ID_UF")).toInt(), 15);
    EXPECT_TRUE(r.value(QStringLiteral("ID_CIDADE")).isNull()) << "the register's city comes from the user";
    EXPECT_TRUE(r.value(QStringLiteral("OBSFISCO")).isNull());
}

TEST_F(EmpresaPadrao, RestaurarImpostosMudaSoOsCstsDaLinhaNovaEVoltaOsImpostosAlterados)
{
    auto cadastro = consultaDoCadastro();
    gravarNova(*cadastro, 1, "LOJA");
    const QSqlRecord nova = linha(1);

    cadastro->editar();
    aplicarImpostosRestaurados(*cadastro);
    cadastro->gravar();
    const QSqlRecord restaurada = linha(1);

    // ALIQUOTA_SIMPLES is 0 in a new row already (the column's own default).
    EXPECT_EQ(diferencas(nova, restaurada), "CST_ENTRADA,CST_EXTERNO,CST_ICMS,CST_SAIDA");
    EXPECT_EQ(restaurada.value(QStringLiteral("CST_ICMS")).toString(), QStringLiteral("000"));
    EXPECT_EQ(restaurada.value(QStringLiteral("CST_EXTERNO")).toString(), QStringLiteral("000"));
    EXPECT_EQ(restaurada.value(QStringLiteral("CST_ENTRADA")).toString(), QStringLiteral("98"));
    EXPECT_EQ(restaurada.value(QStringLiteral("CST_SAIDA")).toString(), QStringLiteral("99"));
    EXPECT_DOUBLE_EQ(restaurada.value(QStringLiteral("ALIQUOTA_SIMPLES")).toDouble(), 0.0);

    // A restore over taxes the user changed puts back the table's values too.
    cadastro->editar();
    cadastro->definir(QStringLiteral("CFOP"), QStringLiteral("5949"));
    cadastro->definir(QStringLiteral("ALIQ_PIS"), QStringLiteral("1.65"));
    cadastro->definir(QStringLiteral("ALIQUOTA_SIMPLES"), QStringLiteral("4.5"));
    cadastro->definir(QStringLiteral("DIFAL_DESTINO"), QStringLiteral("60"));
    cadastro->gravar();
    cadastro->editar();
    aplicarImpostosRestaurados(*cadastro);
    cadastro->gravar();
    EXPECT_EQ(valor("SELECT CFOP FROM EMPRESA WHERE CODIGO = 1").toString(), QStringLiteral("5102"));
    EXPECT_DOUBLE_EQ(valor("SELECT ALIQ_PIS FROM EMPRESA WHERE CODIGO = 1").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(valor("SELECT ALIQUOTA_SIMPLES FROM EMPRESA WHERE CODIGO = 1").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(valor("SELECT DIFAL_DESTINO FROM EMPRESA WHERE CODIGO = 1").toDouble(), 60.0)
        << "the interstate shares are not among the restored taxes";
}

TEST_F(EmpresaPadrao, LinhaDeImpostoPadraoGravaESaiSoNaPropriaEmpresa)
{
    sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (1, 'LOJA 1')");
    sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (2, 'LOJA 2')");
    for (int empresa : {1, 2})
        for (const auto& [codigo, sigla] : {std::pair {1, "T"}, {2, "F"}})
            sql("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, CODIGO, SIGLA, CFOP_DENTRO) VALUES (?, ?, ?, '5102')",
                {empresa, codigo, QString::fromLatin1(sigla)});
    auto cfop = [&](int empresa, int codigo) {
        return valor("SELECT CFOP_DENTRO FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? AND CODIGO = ?",
                     {empresa, codigo});
    };

    Dataset& imp = dados.qry(QStringLiteral("qryProdImpPadrao"));
    imp.fechar();
    imp.setParametro(QStringLiteral("EMPRESA"), 1);
    imp.abrir();
    ASSERT_EQ(imp.registros(), 2);
    ASSERT_EQ(imp.inteiro(QStringLiteral("CODIGO")), 1);
    imp.editar();
    imp.definir(QStringLiteral("CFOP_DENTRO"), QStringLiteral("5949"));
    imp.gravar();
    EXPECT_EQ(cfop(1, 1).toString(), QStringLiteral("5949"));
    EXPECT_EQ(cfop(2, 1).toString(), QStringLiteral("5102")) << "the other company's row of the same number";

    imp.excluir();
    EXPECT_FALSE(cfop(1, 1).isValid());
    EXPECT_EQ(cfop(2, 1).toString(), QStringLiteral("5102"));
    EXPECT_EQ(cfop(1, 2).toString(), QStringLiteral("5102"));
}

// The change of the entry PIS/COFINS default reaches the company defaults and what new rows take,
// never the products already registered; the terminal defaults change for new rows, and a scale
// never set up reads 8 data bits.
TEST_F(EmpresaPadrao, MigracaoDosPadroesNaoReescreveOsProdutos)
{
    Migracao padroes;
    for (const Migracao& m : Migrador::carregar(Migrador::origemPadrao()))
        if (m.nome.contains(QStringLiteral("padroes_terminal_pis_entrada")))
            padroes = m;
    ASSERT_FALSE(padroes.sql.isEmpty());

    sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, CST_ENTRADA) VALUES (1, 'LOJA 1', '49')");
    sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, CST_ENTRADA) VALUES (2, 'LOJA 2', '50')");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CSTE, EMPRESA) VALUES (1, 'ARROZ', '49', 1)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CSTE, EMPRESA) VALUES (2, 'FEIJAO', '50', 1)");
    sql("INSERT INTO VENDAS_TERMINAIS (NOME, BALANCA_MARCA, BALANCA_DATABITS) VALUES ('CAIXA1', '0', '5')");
    sql("INSERT INTO VENDAS_TERMINAIS (NOME, BALANCA_MARCA, BALANCA_DATABITS) VALUES ('CAIXA2', '2', '5')");
    for (const QString& comando : Migrador::dividirComandos(padroes.sql))
        dados.Conexao.executar(comando);

    EXPECT_EQ(valor("SELECT CST_ENTRADA FROM EMPRESA WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("98"));
    EXPECT_EQ(valor("SELECT CST_ENTRADA FROM EMPRESA WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("50"));
    EXPECT_EQ(valor("SELECT CSTE FROM PRODUTO WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("49"))
        << "a registered product keeps its code";
    EXPECT_EQ(valor("SELECT CSTE FROM PRODUTO WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("50"));
    EXPECT_EQ(valor("SELECT BALANCA_DATABITS FROM VENDAS_TERMINAIS WHERE NOME = 'CAIXA1'").toString().trimmed(), QStringLiteral("8"));
    EXPECT_EQ(valor("SELECT BALANCA_DATABITS FROM VENDAS_TERMINAIS WHERE NOME = 'CAIXA2'").toString().trimmed(), QStringLiteral("5"))
        << "a scale set up keeps its settings";
    sql("INSERT INTO VENDAS_TERMINAIS (NOME) VALUES ('CAIXA3')");
    EXPECT_EQ(valor("SELECT PORTA FROM VENDAS_TERMINAIS WHERE NOME = 'CAIXA3'").toString().trimmed(), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(valor("SELECT BALANCA_DATABITS FROM VENDAS_TERMINAIS WHERE NOME = 'CAIXA3'").toString().trimmed(), QStringLiteral("8"));
}
