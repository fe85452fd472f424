// A stored NFC-e's lines and totals: recalculated from the product register, rebuilt from the
// stored XML, and the period's diverging documents found and rebuilt. Each document changes in
// one transaction: a failure leaves it as it was.
#include "apoio_fiscal.h"
#include "base/errors.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/preenchimento_nfce.h"
#include "issuing/nfce/recalculo_nfce.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Checks the rounding the recalculation relies on: a percentage of an amount, brought to two
// decimals. A half cent goes away from zero, so 0.25 at 18 % is 0.045 and gives 0.05, where
// rounding halves to even would give 0.04.
TEST(RecalculoNFCe, PercentualArredondaMetadesParaLongeDoZero)
{
    // Amounts and rates are kept as decimal text because ties such as 0.045 and 0.035 have no
    // exact binary form, so a calculation in double could fall on either side of the half. The
    // negative row pins the sign: -0.045 becomes -0.05, not -0.04.
    const struct {
        const char* total;
        const char* aliquota;
        const char* esperado;
    } casos[] = {
        {"10.05", "18", "1.81"}, // 1.809
        {"0.25", "18", "0.05"}, // 0.045: half away from zero, not to even
        {"0.35", "10", "0.04"}, // 0.035
        {"-0.25", "18", "-0.05"},
        {"100.00", "0", "0.00"},
        {"33.33", "7.6", "2.53"}, // 2.53308
        {"19.99", "1.65", "0.33"}, // 0.329835
        {"42.00", "13.45", "5.65"}, // 5.649
    };
    for (const auto& k : casos)
        EXPECT_EQ(valorPercentual(c(k.total), c(k.aliquota)), c(k.esperado)) << k.total << " x " << k.aliquota;
}

// Prepares document 7 of the base environment so that a recalculation has something to change:
// product data, tax tables and two lines whose item numbers are out of sequence. The helpers read
// single columns back from the database, so the tests compare what was stored rather than values
// held in memory.
class RecalculoNFCeBanco : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the updates below would run against an environment that was not built.
        if (HasFatalFailure())
            return;
        // Product 10: taxed at 18 / 1.65 / 7.6; product 11: no ICMS, its own NCM.
        sql("UPDATE PRODUTO SET CODBARRA = '7891234567895', NCM = '10063021', CFOP = '5102', CSTICMS = '000', CSTS = '01', "
            "CSOSN = '102', CEST = '1700100', TIPO = '0', UNIDADE = 'KG', ALIQ_ICM = 18, ALIQ_PIS = 1.65, ALIQ_COF = 7.6 "
            "WHERE CODIGO = 10");
        // The long bar code and the CEST with dots are there to prove that such values reach the
        // line's columns whole. Its three rates are zero, which exercises the path where the bases
        // are zeroed too.
        sql("UPDATE PRODUTO SET CODBARRA = '12345678901234567', NCM = '15091000', CFOP = '5405', CSTICMS = '160', CSTS = '04', "
            "CSOSN = '500', CEST = '17.001.00', TIPO = '0', UNIDADE = 'LT', ALIQ_ICM = 0, ALIQ_PIS = 0, ALIQ_COF = 0 "
            "WHERE CODIGO = 11");
        sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
            "VALUES ('10063021', 'ARROZ', '4.20', '13.45', '18', '0')");
        // These rates mix decimal comma and decimal point, while product 10's row uses points
        // only. Both forms have to be read as numbers: 25.00 at '1,5' or '1.5' must come to 0.375,
        // stored as 0.38.
        sql("INSERT INTO IBPT (CODIGO, DESCRICAO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) "
            "VALUES ('15091000', 'AZEITE', '7,85', '13,45', '18.00', '1.5')");
        // Line 1 (item 5) is worth 10.05, line 2 (item 2) 24.00 with 1.00 of other charges and
        // no unit of its own.
        sql("UPDATE NFCE_DETALHE SET ITEM = 5, VALOR_ITEM = 12.05, VDESCONTO = 2.00, OUTROS = 0 WHERE CODIGO = 1");
        sql("UPDATE NFCE_DETALHE SET ITEM = 2, OUTROS = 1.00, UNIDADE = '' WHERE CODIGO = 2");
        sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2026-03-10' WHERE CODIGO = 7");
    }

    QVariant linha(int codigo, const char* coluna)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text; the line's
        // code is bound as usual.
        return dados.Conexao.valor(QStringLiteral("SELECT %1 FROM NFCE_DETALHE WHERE CODIGO = ?").arg(QString::fromLatin1(coluna)),
                                   {codigo});
    }
    // A null column reads as 0 here, because a null QVariant converts to 0.0. Where null and zero
    // must be told apart, use linha and isNull.
    Currency dinheiroLinha(int codigo, const char* coluna) { return Currency::fromDouble(linha(codigo, coluna).toDouble()); }
    Currency mestre(const char* coluna, int codigo = 7)
    {
        return Currency::fromDouble(
            dados.Conexao.valor(QStringLiteral("SELECT %1 FROM NFCE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(coluna)), {codigo})
                .toDouble());
    }
    // The parameter hides the method of the same name inside this body.
    int linhas(int mestre = 7) { return valor("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = ?", {mestre}).toInt(); }
};

TEST_F(RecalculoNFCeBanco, LinhasETotaisDoCadastroDeProdutos)
{
    AtualizaImpostosNFCe(dados, 7);

    // Renumbered in the order read (by their old item numbers): line 2 first.
    EXPECT_EQ(linha(2, "ITEM").toInt(), 1);
    // Item 5 becomes 2: numbers are dealt out afresh from 1 in reading order, closing the gap
    // between 2 and 5.
    EXPECT_EQ(linha(1, "ITEM").toInt(), 2);

    // Line 1: 10.05 at 18 / 1.65 / 7.6.
    EXPECT_EQ(linha(1, "COD_BARRA").toString(), QStringLiteral("7891234567895"));
    EXPECT_EQ(linha(1, "CST").toString(), QStringLiteral("000"));
    EXPECT_EQ(linha(1, "CST_PIS").toString(), QStringLiteral("01"));
    EXPECT_EQ(linha(1, "CST_COFINS").toString(), QStringLiteral("01"));
    EXPECT_EQ(linha(1, "CSOSN").toString(), QStringLiteral("102"));
    EXPECT_EQ(linha(1, "CEST").toString(), QStringLiteral("1700100"));
    EXPECT_EQ(linha(1, "UNIDADE").toString(), QStringLiteral("UN")) << "a line keeps its own unit";
    EXPECT_EQ(dinheiroLinha(1, "BASE_ICMS"), c("10.05"));
    EXPECT_EQ(dinheiroLinha(1, "ALIQ_ICMS"), c("18"));
    EXPECT_EQ(dinheiroLinha(1, "VALOR_ICMS"), c("1.81"));
    EXPECT_EQ(dinheiroLinha(1, "BASE_PIS_ICMS"), c("10.05"));
    EXPECT_EQ(dinheiroLinha(1, "VALOR_PIS_ICMS"), c("0.17")); // 0.165825
    EXPECT_EQ(dinheiroLinha(1, "VALOR_COFINS_ICMS"), c("0.76")); // 0.7638
    EXPECT_EQ(dinheiroLinha(1, "TRIB_FED"), c("0.42")); // 0.4221
    EXPECT_EQ(dinheiroLinha(1, "TRIB_EST"), c("1.81"));
    EXPECT_EQ(dinheiroLinha(1, "TRIB_MUN"), c("0"));
    EXPECT_EQ(dinheiroLinha(1, "TRIB_IMP"), c("0")); // national goods: the national rate alone

    // Line 2: 25.00 (24 + 1 of other charges, kept), no rate: base and amount 0; the product's
    // unit and its 17-digit bar code and punctuated CEST fit.
    EXPECT_EQ(dinheiroLinha(2, "OUTROS"), c("1.00"));
    // 24.00 of goods, no discount, plus 1.00 of other charges. The approximate taxes further down
    // are taken on this 25.00, not on the 24.00.
    EXPECT_EQ(dinheiroLinha(2, "TOTAL"), c("25.00"));
    EXPECT_EQ(linha(2, "UNIDADE").toString(), QStringLiteral("LT"));
    EXPECT_EQ(linha(2, "COD_BARRA").toString(), QStringLiteral("12345678901234567"));
    EXPECT_EQ(linha(2, "CEST").toString(), QStringLiteral("17.001.00"));
    EXPECT_EQ(linha(2, "CFOP").toString(), QStringLiteral("5405"));
    // With a zero rate the base is stored as 0 as well, not as 25.00, so this line adds nothing to
    // the master's BASEICMS.
    EXPECT_EQ(dinheiroLinha(2, "BASE_ICMS"), c("0"));
    EXPECT_EQ(dinheiroLinha(2, "VALOR_ICMS"), c("0"));
    EXPECT_EQ(dinheiroLinha(2, "BASE_PIS_ICMS"), c("0"));
    // Product 11 is imported (origin 1): the imported rate alone, 25.00 x 13,45 % = 3.3625.
    EXPECT_EQ(dinheiroLinha(2, "TRIB_FED"), c("0"));
    EXPECT_EQ(dinheiroLinha(2, "TRIB_IMP"), c("3.36"));
    EXPECT_EQ(dinheiroLinha(2, "TRIB_MUN"), c("0.38")); // 0.375
    EXPECT_EQ(dinheiroLinha(2, "BASE_ISS"), c("0"));

    // The master from the sums.
    EXPECT_EQ(mestre("SUBTOTAL"), c("36.05"));
    EXPECT_EQ(mestre("DESCONTO"), c("2.00"));
    EXPECT_EQ(mestre("OUTROS"), c("1.00"));
    // 36.05 (12.05 + 24.00) less 2.00 of discount plus 1.00 of other charges.
    EXPECT_EQ(mestre("TOTAL"), c("35.05"));
    EXPECT_EQ(mestre("BASEICMS"), c("10.05"));
    EXPECT_EQ(mestre("TOTALICMS"), c("1.81"));
    EXPECT_EQ(mestre("TOTALICMSPIS"), c("0.17"));
    EXPECT_EQ(mestre("TOTALICMSCOFINS"), c("0.76"));
    EXPECT_EQ(mestre("TRIB_FED"), c("0.42"));
    EXPECT_EQ(mestre("TRIB_EST"), c("6.31")); // 1.81 + 4.50
    EXPECT_EQ(mestre("TRIB_IMP"), c("3.36"));
    EXPECT_EQ(mestre("TOTALISS"), c("0"));
}

TEST_F(RecalculoNFCeBanco, SimplesNacionalZeraIcmsPisCofins)
{
    // Only the company's regime changes. Product 10 keeps its rates of 18, 1.65 and 7.6, so the
    // zeros checked below come from the regime and not from the register.
    sql("UPDATE EMPRESA SET CRT = 1 WHERE CODIGO = 1");
    AtualizaImpostosNFCe(dados, 7);
    for (const char* coluna : {"ALIQ_ICMS", "BASE_ICMS", "VALOR_ICMS", "ALIQ_PIS_ICMS", "BASE_PIS_ICMS", "VALOR_PIS_ICMS",
                               "ALIQ_COFINS_ICMS", "BASE_COFINS_ICMS", "VALOR_COFINS_ICMS"}) {
        EXPECT_EQ(dinheiroLinha(1, coluna), Currency()) << coluna;
        EXPECT_EQ(dinheiroLinha(2, coluna), Currency()) << coluna;
    }
    for (const char* coluna : {"BASEICMS", "TOTALICMS", "BASEICMSPIS", "TOTALICMSPIS", "BASEICMSCOF", "TOTALICMSCOFINS"})
        EXPECT_EQ(mestre(coluna), Currency()) << coluna;
    // The approximate taxes are there whatever the regime.
    EXPECT_EQ(dinheiroLinha(1, "TRIB_EST"), c("1.81"));
}

TEST_F(RecalculoNFCeBanco, NcmSemTabelaDeixaODocumentoComoEstava)
{
    // The second line read (item 5, product 10) names an NCM the table lacks: the first line
    // had already been recalculated when the failure came.
    sql("UPDATE PRODUTO SET NCM = '99999999' WHERE CODIGO = 10");
    try {
        AtualizaImpostosNFCe(dados, 7);
        // FAIL returns from the test at once, so the state checks after the catch run only when
        // the expected error was thrown.
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("NCM Informado não foi encontrado!"));
    }
    EXPECT_EQ(linha(2, "ITEM").toInt(), 2);
    EXPECT_EQ(linha(2, "CFOP").toString(), QStringLiteral("5102"));
    EXPECT_EQ(dinheiroLinha(2, "TRIB_FED"), c("1.55"));
    EXPECT_EQ(linha(1, "ITEM").toInt(), 5);
    EXPECT_EQ(mestre("TOTAL"), c("42.00"));
}

TEST_F(RecalculoNFCeBanco, SoOsDocumentosDaEmpresaEmUso)
{
    // The environment works for company 1. A document of another company is refused with an error
    // instead of being passed over silently, and its lines keep their numbers.
    sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 7");
    EXPECT_THROW(AtualizaImpostosNFCe(dados, 7), Erro);
    EXPECT_EQ(linha(1, "ITEM").toInt(), 5);
}

// --- rebuilt from the XML ------------------------------------------------------------------

class ReconstrucaoNFCeBanco : public RecalculoNFCeBanco {
protected:
    // The document as issued, before SetUp disturbs the stored lines; the tests feed it back or
    // store it with further documents.
    QString xml;

    // Works in two stages: it puts sound lines in place and generates the XML from them, then
    // spoils the database. The order matters, since the XML has to hold the values the tests
    // expect to get back.
    void SetUp() override
    {
        RecalculoNFCeBanco::SetUp();
        if (HasFatalFailure())
            return;
        // The document as it was issued: 44.00 of goods, 2.00 off, on 2026-03-09 at 14:35.
        sql("UPDATE NFCE_DETALHE SET ITEM = 1, VALOR_ITEM = 20.00, VDESCONTO = 2.00, OUTROS = 0 WHERE CODIGO = 1");
        sql("UPDATE NFCE_DETALHE SET ITEM = 2, OUTROS = 0, UNIDADE = 'UN' WHERE CODIGO = 2");
        TControllerFiscalDFeNFCe::Configura(dados, componentes);
        EmissaoNFCe e = emissaoDoRegistro(dados, 7);
        // A fixed moment keeps the date and time checks independent of the clock. It is a day
        // before the stored DATA_EMISSAO of 2026-03-10, so a rebuilt date can be told from one
        // left alone.
        e.agora = QDateTime(QDate(2026, 3, 9), QTime(14, 35, 12));
        componentes.VORaNFe.NotasFiscais().Clear();
        xml = GerarNFCe(dados, componentes, e).XMLOriginal();
        ASSERT_TRUE(xml.contains(QStringLiteral("<vNF>42.00</vNF>"))) << xml.toStdString();
        // Since then the lines went astray: one lost, the other changed.
        sql("DELETE FROM NFCE_DETALHE WHERE CODIGO = 2");
        sql("UPDATE NFCE_DETALHE SET VALOR_ITEM = 99.00, TRIB_FED = 1.23 WHERE CODIGO = 1");
        // The total of 1 no longer matches the remaining line's 99.00 - 2.00 = 97.00, which makes
        // the document divergent. The 0.50 of other charges marks a value the rebuild must keep,
        // and the XML is stored because CorrigeDivergencia receives none as an argument.
        sql("UPDATE NFCE_MASTER SET SUBTOTAL = 1, TOTAL = 1, OUTROS = 0.50, SITUACAO = 'T', XML = ? WHERE CODIGO = 7", {xml});
    }
};

TEST_F(ReconstrucaoNFCeBanco, LinhasETotaisDoXml)
{
    AtualizaNFCe(dados, componentes.VORaNFe, 7, xml);

    ASSERT_EQ(linhas(), 2);
    // Rows are found by document and item, so the test does not depend on the CODIGO the rebuilt
    // lines have. The checks below read columns by position: a change to this list shifts their
    // indexes.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT ID_PRODUTO, ITEM, NCM, CFOP, PRECO, UNIDADE, QTD, VALOR_ITEM, COD_BARRA, VDESCONTO, OUTROS, CST, "
                       "BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, VALOR_PIS_ICMS, CST_COFINS, VALOR_COFINS_ICMS, TRIB_FED, TOTAL "
                       "FROM NFCE_DETALHE WHERE FKVENDA = 7 ORDER BY ITEM"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("10063021"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("5102"));
    EXPECT_EQ(Currency::fromDouble(q.value(4).toDouble()), c("20.00"));
    EXPECT_EQ(Currency::fromDouble(q.value(6).toDouble()), c("1.000"));
    EXPECT_EQ(Currency::fromDouble(q.value(7).toDouble()), c("20.00"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("7891234567895"));
    EXPECT_EQ(Currency::fromDouble(q.value(9).toDouble()), c("2.00"));
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("020")); // origin 0, CST 20
    EXPECT_EQ(Currency::fromDouble(q.value(14).toDouble()), c("3.24"));
    EXPECT_EQ(q.value(15).toString(), QStringLiteral("01"));
    // The line held 1.23 before the rebuild, so null shows that the old figure was not carried
    // over.
    EXPECT_TRUE(q.value(19).isNull()) << "no approximate taxes until the next recalculation";
    EXPECT_EQ(Currency::fromDouble(q.value(20).toDouble()), c("18.00"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 11);
    EXPECT_EQ(Currency::fromDouble(q.value(6).toDouble()), c("2.000"));
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("160")); // imported, CST 60

    EXPECT_EQ(mestre("SUBTOTAL"), c("44.00"));
    EXPECT_EQ(mestre("DESCONTO"), c("2.00"));
    // The 0.50 of other charges kept on the master is not added in: the total is the document's
    // own 42.00, not 42.50.
    EXPECT_EQ(mestre("TOTAL"), c("42.00"));
    EXPECT_EQ(mestre("TOTALICMS"), c("5.40"));
    EXPECT_EQ(valor("SELECT DATA_EMISSAO FROM NFCE_MASTER WHERE CODIGO = 7").toDate(), QDate(2026, 3, 9));
    EXPECT_EQ(valor("SELECT DATA_SAIDA FROM NFCE_MASTER WHERE CODIGO = 7").toDate(), QDate(2026, 3, 9));
    EXPECT_EQ(valor("SELECT HORA_EMISSAO FROM NFCE_MASTER WHERE CODIGO = 7").toTime(), QTime(14, 35, 12));
    EXPECT_EQ(valor("SELECT SERIE FROM NFCE_MASTER WHERE CODIGO = 7").toString(), QStringLiteral("1"));
    // Kept: other charges, approximate taxes, status.
    EXPECT_EQ(mestre("OUTROS"), c("0.50"));
    // The master keeps its old approximate taxes while the rebuilt lines have none, so the two
    // agree again only after a recalculation.
    EXPECT_EQ(mestre("TRIB_EST"), c("5.40"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = 7").toString().trimmed(), QStringLiteral("T"));

    // The next recalculation fills the product codes and approximate taxes again.
    AtualizaImpostosNFCe(dados, 7);
    // The federal share by origin: product 10 national, product 11 imported.
    EXPECT_EQ(Currency::fromDouble(valor("SELECT SUM(TRIB_FED) FROM NFCE_DETALHE WHERE FKVENDA = 7").toDouble()), c("0.76"));
    // 24.00 at 13,45 % = 3.228 on the imported line; the national one gave 18.00 at 4.20 % =
    // 0.756, or 0.76.
    EXPECT_EQ(Currency::fromDouble(valor("SELECT SUM(TRIB_IMP) FROM NFCE_DETALHE WHERE FKVENDA = 7").toDouble()), c("3.23"));
}

TEST_F(ReconstrucaoNFCeBanco, XmlEmBrancoNaoMudaNada)
{
    // Blank text, spaces included, is a quiet no-op: no error, and the spoiled line and total
    // stay. Text that is present but unusable throws instead, as the next test shows.
    AtualizaNFCe(dados, componentes.VORaNFe, 7, QStringLiteral("  "));
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(mestre("TOTAL"), c("1"));
}

TEST_F(ReconstrucaoNFCeBanco, XmlRuimDeixaAsLinhasComoEstavam)
{
    QString codigoRuim = xml;
    codigoRuim.replace(QStringLiteral("<cProd>11</cProd>"), QStringLiteral("<cProd>AZ-11</cProd>"));
    // If the generated XML ever wrote the code differently, replace would find nothing and the
    // loop would be testing a good document.
    ASSERT_NE(codigoRuim, xml);
    // Three ways to fail: well-formed XML whose second product code is not a number, XML cut
    // short, and text that is no XML at all.
    const QString invalidos[] = {codigoRuim, QStringLiteral("<NFe><infNFe>quebrado"), QStringLiteral("isto não é XML")};
    for (const QString& x : invalidos) {
        EXPECT_THROW(AtualizaNFCe(dados, componentes.VORaNFe, 7, x), Erro) << x.left(40).toStdString();
        // The cases share one database, so these checks also guarantee that each case starts from
        // the same untouched state.
        EXPECT_EQ(linhas(), 1);
        EXPECT_EQ(dinheiroLinha(1, "VALOR_ITEM"), c("99.00"));
        EXPECT_EQ(mestre("TOTAL"), c("1"));
    }
    // No FAIL is needed after the call: the loop has already required this same input to throw.
    // Here only the message matters, which must name the offending code.
    try {
        AtualizaNFCe(dados, componentes.VORaNFe, 7, codigoRuim);
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("AZ-11"))) << e.mensagem().toStdString();
    }
}

TEST_F(ReconstrucaoNFCeBanco, DivergenciasDoPeriodoEDaEmpresa)
{
    // Document 7 diverges (1.00 against 99 - 2 of lines). Document 8 agrees with its line;
    // 9 is voided; 10 has no lines; 11 is another company's; 12 lies outside the period.
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2026-03-09' WHERE CODIGO = 7");
    // Each row but the first differs from the divergent case in one respect, so that each
    // selection rule is tested by itself. Document 8 carries the 5.00 its line is worth; 9, 11 and
    // 12 carry 7.00 against 5.00 and would be picked up but for status, company or date.
    const struct {
        int codigo;
        int empresa;
        const char* situacao;
        const char* data;
        const char* total;
        bool linha;
    } outros[] = {
        {8, 1, "T", "2026-03-15", "5.00", true},
        {9, 1, "I", "2026-03-15", "7.00", true},
        {10, 1, "T", "2026-03-15", "7.00", false},
        {11, 2, "T", "2026-03-15", "7.00", true},
        {12, 1, "T", "2026-04-01", "7.00", true},
    };
    for (const auto& o : outros) {
        // Every document stores the same valid XML, so one selected by mistake would be rebuilt
        // visibly, with two lines and a total of 42.00.
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA, SITUACAO, DATA_EMISSAO, TOTAL, XML) VALUES (?, ?, '1', ?, ?, ?, ?, ?)",
            {o.codigo, 400 + o.codigo, o.empresa, QString::fromLatin1(o.situacao), QDate::fromString(QString::fromLatin1(o.data), Qt::ISODate),
             QString::fromLatin1(o.total), xml});
        // Line codes start at 108, clear of the codes 1 and 2 used by document 7.
        if (o.linha)
            sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, VALOR_ITEM, VDESCONTO, OUTROS) VALUES (?, ?, 1, 10, 5.00, 0, 0)",
                {100 + o.codigo, o.codigo});
    }
    // The result counts the documents rebuilt, here only number 7. Document 12 is dated one day
    // after the end of the period.
    EXPECT_EQ(CorrigeDivergencia(dados, componentes.VORaNFe, QDate(2026, 3, 1), QDate(2026, 3, 31)), 1);
    EXPECT_EQ(linhas(7), 2);
    // The total now equals the rebuilt lines, 18.00 + 24.00, which is why the second run below
    // finds nothing to do.
    EXPECT_EQ(mestre("TOTAL"), c("42.00"));
    for (const int intocado : {9, 11, 12})
        EXPECT_EQ(linhas(intocado), 1) << intocado;
    // A document without lines is not taken as divergent, even with a total of 7.00 and an XML to
    // rebuild from.
    EXPECT_EQ(linhas(10), 0);
    EXPECT_EQ(mestre("TOTAL", 9), c("7.00"));
    // Nothing diverges any more.
    EXPECT_EQ(CorrigeDivergencia(dados, componentes.VORaNFe, QDate(2026, 3, 1), QDate(2026, 3, 31)), 0);
}

} // namespace
