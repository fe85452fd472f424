// Cash-book posting, financial reversal of a sale, interest, instalment text and price update.
#include "app/tests/ambiente.h"
#include "base/errors.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// Exercises the TDados routines that write or undo financial records, against a real test
// database. Each test inserts the rows it needs, calls the routine on dados and reads the tables
// back, usually with a second record that must stay as it was. Amounts are compared as Currency,
// built from text by m, so binary floating point does not blur the cents. m dereferences the parse
// result directly and is meant for literals that parse.
Currency m(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

class Caixa : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        dados.idEmpresa = 1;
        // No grace days and 0.33 of interest a day for company 1; the interest test builds its
        // results on these two values.
        sql("INSERT INTO EMPRESA (CODIGO, CARENCIA_JUROS, JUROS_DIA) VALUES (1, 0, 0.33)");
    }
    int contar(const char* texto, const QVariantList& p = {}) { return valor(texto, p).toInt(); }
    Currency dinheiro(const char* texto, const QVariantList& p = {}) { return *Currency::parse(valor(texto, p).toString()); }
};

} // namespace

TEST_F(Caixa, InsereCaixaGravaUmaEntradaComTodasAsColunas)
{
    const QDate hoje = QDate::currentDate();
    // The arguments are checked column by column below: 55 lands in FKRECEBER, 3 in ID_USUARIO and
    // the final 16 in FKPLANO. The amount has three decimals on purpose of the rounding check:
    // 10.005 is stored as 10.01.
    const int codigo = dados.InsereCaixa(1, 55, m("10.005"), QStringLiteral("C"), QStringLiteral("0"),
                                         QStringLiteral("FULANO DE TAL"), QStringLiteral("REC.55"), QStringLiteral("1"),
                                         QStringLiteral("RE"), 3, 1, 16);
    // The two amounts are cast to text so that they arrive as exact decimals and can be parsed as
    // Currency.
    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT EMISSAO, DT_CADASTRO, HORA_EMISSAO, DOC, FKPLANO, FKCONTA, HISTORICO, CAST(ENTRADA AS VARCHAR(30)), "
                       "CAST(SAIDA AS VARCHAR(30)), TRANSFERENCIA, ECARTAO, ID_USUARIO, EMPRESA, FKRECEBER, TIPO_MOVIMENTO, FPG "
                       "FROM CAIXA WHERE CODIGO = ?"),
        {codigo});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toDate(), hoje);
    EXPECT_EQ(r.value(1).toDate(), hoje);
    // The row's time was taken a moment before this comparison, so up to a minute of difference is
    // accepted.
    EXPECT_LE(qAbs(r.value(2).toTime().secsTo(QTime::currentTime())), 60);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("REC.55"));
    EXPECT_EQ(r.value(4).toInt(), 16);
    EXPECT_EQ(r.value(5).toInt(), 1);
    EXPECT_EQ(r.value(6).toString(), QStringLiteral("FULANO DE TAL"));
    EXPECT_EQ(*Currency::parse(r.value(7).toString()), m("10.01")) << "two decimals, half away from zero";
    // An entry stores zero on the outgoing side.
    EXPECT_EQ(*Currency::parse(r.value(8).toString()), m("0"));
    EXPECT_EQ(r.value(9).toInt(), 0);
    EXPECT_EQ(r.value(10).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(r.value(11).toInt(), 3);
    EXPECT_EQ(r.value(12).toInt(), 1);
    EXPECT_EQ(r.value(13).toInt(), 55);
    EXPECT_EQ(r.value(14).toString().trimmed(), QStringLiteral("RE"));
    EXPECT_EQ(r.value(15).toInt(), 1);

    // A second row takes a new key; a long customer name is cut to the history's 50 characters.
    const int outro = dados.InsereCaixa(1, 56, m("1"), QStringLiteral("C"), QStringLiteral("0"), QString(70, u'N'),
                                        QStringLiteral("REC.56"), QStringLiteral("1"), QStringLiteral("RE"), 3, 1, 16);
    // The new key has to be higher, not just different.
    EXPECT_GT(outro, codigo);
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT HISTORICO FROM CAIXA WHERE CODIGO = ?"), {outro}).toString(),
              QString(50, u'N'));
}

TEST_F(Caixa, InsereCaixaFicaNaTransacaoDoChamadorERecusaValoresInvalidos)
{
    {
        // The bank-return processing writes every receipt of a file and commits once; a failure
        // in the middle leaves none of them.
        Transacao t(dados.Conexao);
        dados.InsereCaixa(1, 1, m("5"), QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("REC.1"),
                          QStringLiteral("1"), QStringLiteral("RE"), 1, 1, 16);
        // Read on the same connection, so the uncommitted row is visible inside the transaction.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 1);
    }
    // t was destroyed without commit, which rolls the row back. Had InsereCaixa committed by
    // itself, the row would still be here.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);

    try {
        dados.InsereCaixa(1, 1, m("-5"), QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("REC.1"),
                          QStringLiteral("1"), QStringLiteral("RE"), 1, 1, 16);
        // Reached when the negative amount is accepted. ADD_FAILURE records the failure and lets
        // the rest of the test run, unlike FAIL, which returns.
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O valor de uma entrada no caixa não pode ser negativo: -5,00"));
    }
    // The same call with "0" in this position is accepted above; "sim" is not a valid transfer
    // value and raises an error.
    EXPECT_THROW(dados.InsereCaixa(1, 1, m("5"), QStringLiteral("C"), QStringLiteral("sim"), QStringLiteral("A"),
                                   QStringLiteral("REC.1"), QStringLiteral("1"), QStringLiteral("RE"), 1, 1, 16),
                 Erro);
    // Neither refused call left a row behind.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

TEST_F(Caixa, EstornaFinanceiroApagaTudoDaVendaECancelaARemessa)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("CB0101.REM"));
    {
        // A real file on disk, because the reversal also deletes the remittance file.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("remessa");
    }
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (1, 1, 'UUID-A', 'N')");
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (2, 1, 'UUID-B', 'N')");
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (3, 1, '', 'N')");
    // Sales 10 and 11 get the same kinds of rows. Sale 11 is not reversed, so it shows whether a
    // delete reaches beyond the sale asked for.
    for (int venda : {10, 11}) {
        sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA) VALUES (?, ?, 10)", {venda * 10, venda});
        sql("INSERT INTO PESSOA_CONTA (CODIGO, FKVENDA) VALUES (?, ?)", {venda, venda});
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, FKVENDA, ENTRADA, SAIDA, TROCA) VALUES (?, ?, 1, 0, 0)", {venda, venda});
    }
    // Receivables 1 and 2 of sale 10 share one file and one remittance, so the reversal meets the
    // same file twice and has to cope with it.
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (1, 10, 5, ?, 'UUID-A')",
        {arquivo});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (2, 10, 5, ?, 'UUID-A')",
        {arquivo});
    // Ties sale 11 to UUID-B, whose remittance must not be cancelled along with UUID-A.
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, ID_CBR_REMESSA_UUID) VALUES (3, 11, 5, 'UUID-B')");

    dados.EstornaFinanceiro(10);
    // Each query runs for both sales: sale 10 must have no rows left in any of the four tables,
    // sale 11 still its one.
    for (const char* t : {"SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = ?", "SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?",
                          "SELECT COUNT(*) FROM PESSOA_CONTA WHERE FKVENDA = ?", "SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?"}) {
        EXPECT_EQ(contar(t, {10}), 0) << t;
        EXPECT_EQ(contar(t, {11}), 1) << t << " (another sale)";
    }
    // No title of UUID-A remains after sale 10 is gone, so its file is removed and its remittance
    // is marked as cancelled.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 1")).toString().trimmed(),
              QStringLiteral("S"));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 2")).toString().trimmed(),
              QStringLiteral("N"));

    // The payment screen calls it before every closing: a sale with nothing financial is a no-op,
    // and a remittance stored without an identifier is not touched by it.
    EXPECT_NO_THROW(dados.EstornaFinanceiro(10));
    // A sale number that has no rows at all.
    EXPECT_NO_THROW(dados.EstornaFinanceiro(999));
    const QString avulso = dir.filePath(QStringLiteral("CB0199.REM"));
    {
        QFile f(avulso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (4, 12, 5, ?, '')", {avulso});
    dados.EstornaFinanceiro(12);
    // The file goes even though no remittance could be matched by identifier.
    EXPECT_FALSE(QFile::exists(avulso));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 3")).toString().trimmed(),
              QStringLiteral("N"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 12"), 0);
}

TEST_F(Caixa, EstornaFinanceiroMantemRemessaComTitulosDeOutrasVendas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("CB0103.REM"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One remittance with a title of sale 10 and one of sale 11; a file without identifier shared
    // by sale 10 and a receivable typed by hand.
    const QString avulso = dir.filePath(QStringLiteral("CB0104.REM"));
    {
        QFile f(avulso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The remittance starts with two titles: receivable 1 of sale 10 and receivable 2 of sale 11.
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (1, 1, 'UUID-A', 'N')");
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (1, 10, 5, ?, 'UUID-A')", {arquivo});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (2, 11, 5, ?, 'UUID-A')", {arquivo});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (3, 10, 5, ?, '')", {avulso});
    // No FK_VENDA here, so the reversal of a sale does not delete this receivable, and its claim
    // on the shared file remains.
    sql("INSERT INTO CRECEBER (CODIGO, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (4, 5, ?, '')", {avulso});

    // Removes receivables 1 and 3. Receivable 2 still needs the first file and receivable 4 the
    // second, so both files stay and the remittance is not cancelled.
    dados.EstornaFinanceiro(10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 10"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE CODIGO IN (2, 4)"), 2);
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(QFile::exists(avulso));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA")).toString().trimmed(), QStringLiteral("N"));

    // The last sale of the remittance takes it with it.
    dados.EstornaFinanceiro(11);
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA")).toString().trimmed(), QStringLiteral("S"));
}

TEST_F(Caixa, EstornaFinanceiroComFalhaNoMeioNaoApagaNada)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("CB0102.REM"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (1, 1, 'UUID-A', 'N')");
    sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA) VALUES (1, 10, 10)");
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR, REMESSA_ARQUIVO, ID_CBR_REMESSA_UUID) VALUES (1, 10, 5, ?, 'UUID-A')", {arquivo});
    // The blocking trigger fires per deleted row, so without this row the delete would find
    // nothing and succeed.
    sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, FKVENDA, ENTRADA, SAIDA, TROCA) VALUES (1, 10, 1, 0, 0)");
    // The database refuses the last delete (a lost connection or a locked row would do the same).
    sql("CREATE EXCEPTION E_TESTE_BLOQUEIO 'movimento bloqueado'");
    sql("CREATE TRIGGER T_TESTE_BLOQUEIO FOR CONTAS_MOVIMENTO BEFORE DELETE AS BEGIN EXCEPTION E_TESTE_BLOQUEIO; END");

    // The database error has to reach the caller, not be swallowed after the rollback.
    EXPECT_THROW(dados.EstornaFinanceiro(10), ErroBanco);
    // The cash and receivable rows are both still there, so the deletes share one transaction and
    // fail together.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = 10"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 10"), 1);
    // A rollback cannot bring a deleted file back, so the file may be removed only once the
    // database work has succeeded. This check guards that order.
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT CANCELADA FROM CBR_REMESSA")).toString().trimmed(), QStringLiteral("N"));
}

TEST_F(Caixa, DiasAtrasoEJuros)
{
    const QDate venc(2024, 3, 10);
    struct C {
        int carencia;
        int diasDepois;
        int esperado;
    };
    // The columns are grace days, days after the due date and expected delay. Within the grace
    // period the delay is 0, but once past it all days count from the due date: grace 3 and 4 days
    // late gives 4, not 1. A payment 5 days early gives 0, not -5.
    for (const C& c : std::initializer_list<C> {{0, 0, 0}, {0, 1, 1}, {0, -5, 0}, {3, 3, 0}, {3, 4, 4}, {5, 10, 10}})
        EXPECT_EQ(TDados::DiasAtraso(c.carencia, venc.addDays(c.diasDepois), venc), c.esperado)
            << "carência " << c.carencia << ", " << c.diasDepois << " dias";

    // Ten days at 0.33 a day make 3.30. This form receives just the two dates and takes rate and
    // grace from the company.
    EXPECT_EQ(dados.CalculaJuros(venc, venc.addDays(10)), m("3.3"));
    EXPECT_EQ(dados.CalculaJuros(venc, venc), m("0"));

    // From the receivable qryCR stands on, counted up to today.
    sql("INSERT INTO CRECEBER (CODIGO, FKEMPRESA, DTVENCIMENTO, VALOR) VALUES (1, 1, ?, 100)", {QDate::currentDate().addDays(-10)});
    Dataset& cr = dados.qry(QStringLiteral("qryCR"));
    // qryCR selects one receivable by ID, so the parameter is set before opening.
    cr.setParametro(QStringLiteral("ID"), 1);
    cr.abrir();
    ASSERT_FALSE(cr.vazio());
    // Without arguments the due date comes from the row qryCR stands on: ten days ago, so 3.30
    // again.
    EXPECT_EQ(dados.CalculaJuros(), m("3.3"));
    sql("UPDATE EMPRESA SET CARENCIA_JUROS = 15");
    // Ten days late is now inside the 15 days of grace. The query was not reopened, so the changed
    // company setting is read when the interest is calculated.
    EXPECT_EQ(dados.CalculaJuros(), m("0"));
}

TEST_F(Caixa, GetParcelasListaVencimentoEValor)
{
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, DTVENCIMENTO, VALOR) VALUES (1, 7, ?, 10.5)", {QDate(2024, 3, 5)});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, DTVENCIMENTO, VALOR) VALUES (2, 7, ?, 1234)", {QDate(2024, 4, 5)});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, DTVENCIMENTO, VALOR) VALUES (3, 8, ?, 1)", {QDate(2024, 4, 5)});
    // One date and amount per receivable of the sale, separated by blanks. Amounts use a decimal
    // comma and no thousands separator: 1234 becomes 1234,00. The receivable of sale 8 stays out.
    EXPECT_EQ(dados.GetParcelas(7), QStringLiteral("05/03/2024 10,50 05/04/2024 1234,00"));
    // A sale without receivables gives an empty text, not an error.
    EXPECT_EQ(dados.GetParcelas(9), QString());
}

TEST_F(Caixa, BuscaIntervaloDaPrimeiraFormaDoTipo)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, TIPO, INTERVALO) VALUES (3, 'P', 15)");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, TIPO, INTERVALO) VALUES (2, 'P', 30)");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, TIPO, INTERVALO) VALUES (1, 'D', 0)");
    // Two forms have type P. The one with the lower code, 2, decides, although code 3 was inserted
    // first.
    EXPECT_EQ(dados.BuscaIntervalo(QStringLiteral("P")), 30);
    // An unknown type gives 0 days.
    EXPECT_EQ(dados.BuscaIntervalo(QStringLiteral("X")), 0);
}

TEST_F(Caixa, AjustaPrecoDepoisDaCompra)
{
    const QDate antiga(2020, 1, 1);
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_CUSTO, PERC_CUSTO, PR_VENDA, DATA_PRECO, ULT_COMPRA) VALUES (1, 'A', 8, 15, 18, ?, 0)",
        {antiga});
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_CUSTO, PERC_CUSTO, PR_VENDA, DATA_PRECO, ULT_COMPRA) VALUES (2, 'B', 8, 15, 20, ?, 0)",
        {antiga});
    // A column name cannot be bound as a parameter, so it is put into the statement text, while
    // the product code is bound. The cast to text keeps the decimals exact.
    auto coluna = [&](int p, const char* c) {
        return dados.Conexao.valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?").arg(QLatin1String(c)), {p})
            .toString();
    };

    // The arguments are product, purchase, new sale price and new cost. The price 19.999 is
    // rounded to 20.00, and cost 10 plus its 15 percent share gives 11.50 in PR_CUSTO2. The margin
    // is taken over that loaded cost: 20 / 11.50 - 1 is 73.913 percent. The price was 18 before,
    // so the price date moves to today.
    EXPECT_TRUE(dados.AjustaPreco(1, 42, m("19.999"), m("10")));
    EXPECT_EQ(*Currency::parse(coluna(1, "PR_CUSTO")), m("10"));
    EXPECT_EQ(*Currency::parse(coluna(1, "PR_CUSTO2")), m("11.50"));
    EXPECT_EQ(*Currency::parse(coluna(1, "PR_VENDA")), m("20.00"));
    EXPECT_NEAR(dados.Conexao.valor(QStringLiteral("SELECT MARGEM FROM PRODUTO WHERE CODIGO = 1")).toDouble(), 73.913, 0.001);
    EXPECT_EQ(coluna(1, "ULT_COMPRA").toInt(), 42);
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = 1")).toDate(), QDate::currentDate());

    // Same sale price as before: the price date stays.
    EXPECT_TRUE(dados.AjustaPreco(2, 43, m("20"), m("10")));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = 2")).toDate(), antiga);

    // The expense share is rounded once, half away from zero: 10.01 x 1.125 = 11.26125 -> 11.26;
    // 0.05 x 1.15 = 0.0575 -> 0.06.
    sql("UPDATE PRODUTO SET PERC_CUSTO = 12.5 WHERE CODIGO = 2");
    dados.AjustaPreco(2, 43, m("20"), m("10.01"));
    EXPECT_EQ(*Currency::parse(coluna(2, "PR_CUSTO2")), m("11.26"));
    dados.AjustaPreco(1, 43, m("1"), m("0.05"));
    EXPECT_EQ(*Currency::parse(coluna(1, "PR_CUSTO2")), m("0.06"));

    // Cost 0: nothing changes and nothing is raised; inside a caller's transaction the
    // caller's other work still commits.
    {
        Transacao t(dados.Conexao);
        sql("UPDATE PRODUTO SET DESCRICAO = 'B2' WHERE CODIGO = 2");
        EXPECT_FALSE(dados.AjustaPreco(2, 99, m("30"), m("0")));
        t.commit();
    }
    EXPECT_EQ(*Currency::parse(coluna(2, "PR_VENDA")), m("20"));
    // Still 43 from the previous call: the refused one wrote neither its price of 30 nor its
    // purchase number 99.
    EXPECT_EQ(coluna(2, "ULT_COMPRA").toInt(), 43);
    EXPECT_EQ(coluna(2, "DESCRICAO"), QStringLiteral("B2"));
    // A product that does not exist gives false as well, without an error.
    EXPECT_FALSE(dados.AjustaPreco(999, 1, m("1"), m("1")));
}

TEST_F(Caixa, FlagsCaixaDoRecebimentoDataDePrecoESerial)
{
    // Receivables 1 and 2 have the same customer but different companies, and 3 has another
    // customer, so clearing customer 5 in company 1 may change row 1 alone.
    sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE, FKEMPRESA, FLAG, SITUACAO) VALUES (1, 5, 1, 'S', 'A')");
    sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE, FKEMPRESA, FLAG, SITUACAO) VALUES (2, 5, 2, 'S', 'T')");
    sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE, FKEMPRESA, FLAG) VALUES (3, 6, 1, 'S')");
    dados.idEmpresa = 1;
    dados.limpaFlagCR(5);
    EXPECT_EQ(valor("SELECT FLAG FROM CRECEBER WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("N")) << "every state of customer 5";
    EXPECT_EQ(valor("SELECT FLAG FROM CRECEBER WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("S")) << "another company's selection stays";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S' AND FKCLIENTE = 6"), 1);

    // Row 1 also records the user who set the flag. Rows 2 and 3 differ from it in supplier and in
    // company respectively.
    sql("INSERT INTO CPAGAR (CODIGO, FKFORNECE, FKEMPRESA, FLAG, FK_USUARIO) VALUES (1, 5, 1, 'S', 7)");
    sql("INSERT INTO CPAGAR (CODIGO, FKFORNECE, FKEMPRESA, FLAG) VALUES (2, 6, 1, 'S')");
    sql("INSERT INTO CPAGAR (CODIGO, FKFORNECE, FKEMPRESA, FLAG) VALUES (3, 5, 2, 'S')");
    dados.limpaFlagCP(5);
    EXPECT_EQ(valor("SELECT FLAG FROM CPAGAR WHERE CODIGO = 1").toString().trimmed(), QStringLiteral("N"));
    EXPECT_TRUE(valor("SELECT FK_USUARIO FROM CPAGAR WHERE CODIGO = 1").isNull()) << "the flag's user goes with it";
    EXPECT_EQ(valor("SELECT FLAG FROM CPAGAR WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("S")) << "another supplier's";
    EXPECT_EQ(valor("SELECT FLAG FROM CPAGAR WHERE CODIGO = 3").toString().trimmed(), QStringLiteral("S")) << "another company's selection stays";

    sql("INSERT INTO CAIXA (CODIGO, FKRECEBER) VALUES (1, 9)");
    sql("INSERT INTO CAIXA (CODIGO, FKRECEBER) VALUES (2, 8)");
    // Deletes the cash rows of receivable 9; the row of receivable 8 is the one left to count.
    dados.LimpaCaixa(9);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 1);

    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, DATA_PRECO) VALUES (1, 'A', ?)", {QDate(2020, 1, 1)});
    dados.AlteraDataPreco(1);
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DATA_PRECO FROM PRODUTO")).toDate(), QDate::currentDate());

    sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE, DOC_SAIDA, SITUACAO, DATA_BAIXA) VALUES (1, 1, 'X1', 'V10', 'B', ?)",
        {QDate(2024, 1, 1)});
    dados.estornaserial(1);
    // The serial row itself is kept: its output document, situation and write-off date are cleared
    // together.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_SERIAL WHERE DOC_SAIDA IS NULL AND SITUACAO IS NULL AND DATA_BAIXA IS NULL"), 1);
}

TEST_F(Caixa, AjustaCamposNovosPreencheSoOQueEstaVazio)
{
    sql("INSERT INTO PESSOA (CODIGO, RAZAO) VALUES (1, 'FORNECEDOR UM')");
    // 80 characters, longer than the 50 that the service order line receives below.
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO) VALUES (1, ?)", {QString(80, u'D')});
    // Purchase 1 has no name and purchase 2 has one; the item lines below are split the same way.
    // In each pair only the empty one may be filled.
    sql("INSERT INTO COMPRA (ID, FORNECEDOR) VALUES (1, 1)");
    sql("INSERT INTO COMPRA (ID, FORNECEDOR, NOME) VALUES (2, 1, 'JA TINHA')");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO) VALUES (1, 1, 1)");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, DESCRICAO) VALUES (2, 2, 1, 'COMO FOI COMPRADO')");
    sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO) VALUES (1, 1, 1)");

    dados.AjustaCamposNovos(QStringLiteral("compra"));
    dados.AjustaCamposNovos(QStringLiteral("os"));
    // An unknown key is accepted and does nothing; a throw here would fail the test.
    dados.AjustaCamposNovos(QStringLiteral("desconhecida"));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT NOME FROM COMPRA WHERE ID = 1")).toString(), QStringLiteral("FORNECEDOR UM"));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT NOME FROM COMPRA WHERE ID = 2")).toString(), QStringLiteral("JA TINHA"));
    // The purchase line takes all 80 characters of the product description.
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM COMPRA_ITENS WHERE ID = 1")).toString(), QString(80, u'D'));
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM COMPRA_ITENS WHERE ID = 2")).toString(),
              QStringLiteral("COMO FOI COMPRADO"))
        << "a line keeps the description it was bought with";
    // The service order line takes the same description cut to its first 50 characters.
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT DISCRIMINACAO FROM OS_DETALHE")).toString(), QString(50, u'D'));
}
