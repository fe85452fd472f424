// CF-e model, writer and reader: the sale data the device takes, the whole signed layout, and
// reading back what a device returns.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_escrita.h"

#include "base/errors.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace quorel;
using namespace quorel::cfe;

namespace {

// Amounts are given as decimal text, so a value such as 0.0165 reaches Currency without first
// being a binary double.
Currency dec(const char* s) { return Currency::parse(QString::fromLatin1(s)).value(); }

// Reads the text to its end and reports whether the parser met an error. It checks syntax only:
// tags that close in the wrong order or a text cut short fail, while a wrong element name passes.
bool bemFormado(const QByteArray& xml)
{
    // The loop also ends on bad input, because QXmlStreamReader reports atEnd() once an error has
    // been raised. That is why the answer comes from hasError() and not from having reached the
    // end.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

const QString kCNPJ = QStringLiteral("11222333000181");

// A sale as the sale-closing code fills it: two items (one of them fuel), a subtotal discount,
// two payments and a customer's note.
void preencherCupom(TCFe& c, const char* versao = "0.08")
{
    // The layout version is a parameter because the writer's output depends on it: the 0.07 case
    // below expects CEST to disappear. Tests that change one field start from this sale, so a new
    // value here also alters the long expected text of the first writer test.
    c.infCFe.versaoDadosEnt = dec(versao);
    c.ide.CNPJ = kCNPJ;
    c.ide.signAC = QStringLiteral("SGR");
    c.ide.numeroCaixa = 1;
    c.Emit.CNPJ = kCNPJ;
    // The state registration, the customer's CPF and the first item's CFOP carry punctuation on
    // purpose. The writer is expected to reduce them to digits, 5.102 becoming 5102, while the
    // model keeps them as typed, which the ClearSessao test relies on.
    c.Emit.IE = QStringLiteral("111.111.111.111");
    c.Emit.indRatISSQN = TpcnindRatISSQN::irNao;
    c.Dest.CNPJCPF = QStringLiteral("123.456.789-09");
    c.Dest.xNome = QStringLiteral("Fulano");

    // This item is the plain one: an accented name, a bar code, NCM and CEST, no fuel flag. The
    // reference is finished with before the next New() call, so nothing here depends on it staying
    // valid while the collection grows.
    TDetCollectionItem& a = c.Det.New();
    a.nItem = 1;
    a.Prod.cProd = QStringLiteral("001");
    a.Prod.cEAN = QStringLiteral("7891234567895");
    a.Prod.xProd = QStringLiteral("Café");
    a.Prod.NCM = QStringLiteral("09012100");
    a.Prod.CEST = QStringLiteral("1700100");
    a.Prod.CFOP = QStringLiteral("5.102");
    a.Prod.uCom = QStringLiteral("UN");
    a.Prod.qCom = dec("2");
    // The unit price is a double while quantities and totals are Currency. The two items cover
    // both written forms: 5.5 comes out as 5.50 and 5.899 keeps its third decimal.
    a.Prod.vUnCom = 5.5;
    a.Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn102;
    a.Imposto.PIS.CST = TpcnCstPis::pis49;
    a.Imposto.COFINS.CST = TpcnCstCofins::cof49;

    TDetCollectionItem& b = c.Det.New();
    b.nItem = 2;
    b.Prod.cProd = QStringLiteral("002");
    b.Prod.xProd = QStringLiteral("Gasolina");
    b.Prod.CFOP = QStringLiteral("5656");
    b.Prod.uCom = QStringLiteral("L");
    b.Prod.qCom = dec("10.5");
    b.Prod.vUnCom = 5.899;
    // The fuel flag is what makes the writer choose rule T for this item. The item also leaves out
    // cEAN, NCM and CEST, so the expected text shows that these elements are dropped when empty.
    b.Prod.EhCombustivel = true;
    b.Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn500;
    b.Imposto.PIS.CST = TpcnCstPis::pis99;
    // A base and a percentage select the percentage form of PISOutr. The alert case further down
    // adds a quantity and a rate on top of these two values, so removing them would leave that
    // case without its conflict.
    b.Imposto.PIS.vBC = dec("10");
    b.Imposto.PIS.pPIS = dec("0.0165");
    b.Imposto.COFINS.CST = TpcnCstCofins::cof49;

    c.Total.DescAcrEntr.vDescSubtot = dec("1");
    c.Total.vCFeLei12741 = dec("3.21");
    // The cash payment sets no cMP and is still expected as code 01, so the test also fixes the
    // default payment code.
    TMPCollectionItem& dinheiro = c.Pagto.New();
    dinheiro.vMP = dec("50");
    TMPCollectionItem& cartao = c.Pagto.New();
    cartao.cMP = TpcnCodigoMP::mpCartaodeCredito;
    cartao.vMP = dec("20");
    cartao.cAdmC = 999;
    // The two blanks after the first word are deliberate: the expected text keeps both, so the
    // writer must not collapse inner spaces.
    c.InfAdic.infCpl = QStringLiteral("Obrigado  volte sempre");
}

QString textoDe(const QByteArray& b) { return QString::fromUtf8(b); }

} // namespace

// Compares the whole sale-data text in one string, so the order of elements, the number of
// decimals and every omitted group are fixed together. Computed values such as vProd, vItem and
// vCFe do not appear in it.
TEST(CFeEscrita, DadosDaVendaTemSoOQueOAplicativoInforma)
{
    TCFe c;
    preencherCupom(c);
    // Items() counts from zero, so this is the fuel item, nItem 2. The rule is set to A beforehand
    // to show that the writer overrides it; with T already there the later check would prove
    // nothing.
    c.Det.Items(1).Prod.indRegra = TpcnindRegra::irArredondamento; // the writer decides for fuel
    const QByteArray xml = c.GerarXML(true);
    // Points to watch in this text: Café loses its accent, CSOSN 500 goes inside the ICMSSN102
    // group, an eleven-digit customer document becomes CPF, and numeroCaixa 1 is padded to 001.
    EXPECT_EQ(textoDe(xml),
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide>"
                  "<CNPJ>11222333000181</CNPJ><signAC>SGR</signAC><numeroCaixa>001</numeroCaixa></ide>"
                  "<emit><CNPJ>11222333000181</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit>"
                  "<dest><CPF>12345678909</CPF><xNome>Fulano</xNome></dest>"
                  "<det nItem=\"1\"><prod><cProd>001</cProd><cEAN>7891234567895</cEAN><xProd>Cafe</xProd>"
                  "<NCM>09012100</NCM><CEST>1700100</CEST><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
                  "<vUnCom>5.50</vUnCom><indRegra>A</indRegra></prod><imposto><ICMS><ICMSSN102><Orig>0</Orig>"
                  "<CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS><COFINSSN>"
                  "<CST>49</CST></COFINSSN></COFINS></imposto></det>"
                  "<det nItem=\"2\"><prod><cProd>002</cProd><xProd>Gasolina</xProd><CFOP>5656</CFOP><uCom>L</uCom>"
                  "<qCom>10.5000</qCom><vUnCom>5.899</vUnCom><indRegra>T</indRegra></prod><imposto><ICMS>"
                  "<ICMSSN102><Orig>0</Orig><CSOSN>500</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST>"
                  "<vBC>10.00</vBC><pPIS>0.0165</pPIS></PISOutr></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN>"
                  "</COFINS></imposto></det>"
                  "<total><DescAcrEntr><vDescSubtot>1.00</vDescSubtot></DescAcrEntr><vCFeLei12741>3.21</vCFeLei12741>"
                  "</total><pgto><MP><cMP>01</cMP><vMP>50.00</vMP></MP><MP><cMP>03</cMP><vMP>20.00</vMP>"
                  "<cAdmC>999</cAdmC></MP></pgto><infAdic><infCpl>Obrigado  volte sempre</infCpl></infAdic>"
                  "</infCFe></CFe>"));
    // GerarXML has to store what it returns: both accessors must give back the same bytes, without
    // the whole layout being generated in place of the sale data.
    EXPECT_EQ(c.XMLOriginal(), xml);
    EXPECT_EQ(c.AsXMLString(), xml); // the sale data until another text replaces it
    // Writing changes the model. The rule chosen for fuel is stored back in the item, so code that
    // reads indRegra after GerarXML sees T and not the A set above.
    EXPECT_EQ(c.Det.Items(1).Prod.indRegra, TpcnindRegra::irTruncamento);
    EXPECT_TRUE(bemFormado(xml));
}

// Each case starts from the standard sale, changes a few fields and looks for fragments of the
// result. Fragments that span neighbouring tags also prove that nothing was written between them.
TEST(CFeEscrita, RegrasDeCampoDaVenda)
{
    // One row of the table. ajustar edits the filled sale before writing, inteiro asks for the
    // whole layout instead of the sale data, and contem and naoContem list the fragments that must
    // and must not occur.
    struct Caso {
        const char* nome;
        std::function<void(TCFe&)> ajustar;
        bool inteiro;
        std::vector<QString> contem;
        std::vector<QString> naoContem;
        int alertas; // -1: not checked
    };
    // The rows rely on the values set by preencherCupom, for instance the missing IM, the empty
    // ISSQN group and the PIS 99 base. The initializers are positional, so a new field in Caso has
    // to be added to each row in the same place.
    const std::vector<Caso> casos = {
        {"layout 0.07: versaoDadosEnt only, no CEST",
         [](TCFe& c) { c.infCFe.versaoDadosEnt = dec("0.07"); },
         false,
         {QStringLiteral("<CFe><infCFe versaoDadosEnt=\"0.07\"><ide>")},
         {QStringLiteral("<CEST>")},
         -1},
        {"empty signAC and CNPJ",
         [](TCFe& c) { c.ide.signAC.clear(); c.ide.CNPJ.clear(); },
         false,
         {QStringLiteral("<CNPJ>00000000000000</CNPJ><signAC/><numeroCaixa>001</numeroCaixa>")},
         {},
         -1},
        {"no municipal registration: neither IM nor its regime",
         [](TCFe& c) { c.Emit.cRegTribISSQN = TpcnRegTribISSQN::RTISSMEI; },
         false,
         {},
         {QStringLiteral("<IM>"), QStringLiteral("<cRegTribISSQN>")},
         -1},
        {"municipal registration with its regime",
         [](TCFe& c) { c.Emit.IM = QStringLiteral("123"); c.Emit.cRegTribISSQN = TpcnRegTribISSQN::RTISSMEI; },
         false,
         {QStringLiteral("<IM>123</IM><cRegTribISSQN>5</cRegTribISSQN><indRatISSQN>N</indRatISSQN>")},
         {},
         -1},
        {"empty IE gives an open and a close tag",
         [](TCFe& c) { c.Emit.IE.clear(); },
         false,
         {QStringLiteral("<IE></IE>")},
         {},
         -1},
        {"Simples Nacional CSOSN 101 leaves ICMS empty",
         [](TCFe& c) { c.Det.Items(0).Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn101; },
         false,
         {QStringLiteral("<imposto><ICMS></ICMS><PIS>")},
         {},
         -1},
        {"regime normal CST 10 leaves ICMS empty; CST 00 writes ICMS00",
         [](TCFe& c) {
        // With the normal regime the writer looks at CST and no longer at CSOSN, although both
        // items still hold the CSOSN from the standard sale.
        c.Emit.cRegTrib = TpcnRegTrib::RTRegimeNormal;
        // The two items take different paths: CST 10 must leave an empty ICMS group in the first,
        // while CST 00 writes ICMS00 in the second. Its vICMS stays out because this row asks only
        // for the sale data.
        c.Det.Items(0).Imposto.ICMS.CST = TpcnCSTIcms::cst10;
        c.Det.Items(1).Imposto.ICMS.CST = TpcnCSTIcms::cst00;
        c.Det.Items(1).Imposto.ICMS.pICMS = dec("18");
         },
         false,
         {QStringLiteral("<imposto><ICMS></ICMS><PIS>"),
          QStringLiteral("<ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00>")},
         {QStringLiteral("<vICMS>")},
         -1},
        {"ISSQN item without ISSQN values gets neither group",
         [](TCFe& c) { c.Det.Items(0).Imposto.ISSQN.cNatOp = 1; },
         false,
         {QStringLiteral("<imposto><PIS><PISSN>")},
         {QStringLiteral("<ISSQN>")},
         -1},
        {"ISSQN item: rate padded to six, computed values only in the whole layout",
         [](TCFe& c) {
        // Setting cNatOp alone, as in the row above, yields neither ICMS nor ISSQN. The amounts
        // added here are what make the ISSQN group appear.
        TISSQN& i = c.Det.Items(0).Imposto.ISSQN;
        i.cNatOp = 1;
        // The rate is padded with zeros to six characters, so 5 becomes 005.00. The base and the
        // tax amount are filled in only to prove that they are left out: in the expected fragment
        // vAliq follows vDeducISSQN directly, with no vBC between them.
        i.vAliq = dec("5");
        i.vBC = dec("10");
        i.vISSQN = dec("0.5");
        i.cMunFG = 3550308;
         },
         false,
         {QStringLiteral("<ISSQN><vDeducISSQN>0.00</vDeducISSQN><vAliq>005.00</vAliq><cMunFG>3550308</cMunFG>"
                         "<cNatOp>01</cNatOp><indIncFisc>2</indIncFisc></ISSQN>")},
         {QStringLiteral("<vISSQN>")},
         -1},
                            {"PIS 99 with base and quantity: quantity form and one alert", [](TCFe& c) {
                                 // The item already has vBC 10 and pPIS 0.0165 from the standard
                                 // sale, so both ways of computing PIS are now filled. The
                                 // quantity form wins, 1 and 0.1 being written with four decimals,
                                 // and the conflict counts as one alert.
                                 c.Det.Items(1).Imposto.PIS.qBCProd = dec("1");
                                 c.Det.Items(1).Imposto.PIS.vAliqProd = dec("0.1");
                             },
                             false,
                             {QStringLiteral("<PISOutr><CST>99</CST><qBCProd>1.0000</qBCProd><vAliqProd>0.1000</vAliqProd></PISOutr>")},
                             {},
                             1},
                            {"no payments: an empty pgto in the sale data", [](TCFe& c) { c.Pagto.Clear(); }, false, {QStringLiteral("<pgto></pgto>")}, {}, -1}, {"no payments: the whole layout holds only the change", [](TCFe& c) { c.Pagto.Clear(); }, true, {QStringLiteral("<pgto><vTroco>0.00</vTroco></pgto>")}, {}, -1}, {"note of blanks only: no infAdic", [](TCFe& c) { c.InfAdic.infCpl = QStringLiteral("   "); }, false, {}, {QStringLiteral("<infAdic>")}, -1}, {"delivery address with its number adjusted", [](TCFe& c) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     c.Entrega.xLgr = QStringLiteral("Rua A");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     // The house number is padded to three digits, 7
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     // becoming 007. The row expects zero alerts, so the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     // padding has to satisfy the writer's own check of
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     // the field, and the rest of the standard sale must
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     // raise none either.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     c.Entrega.nro = QStringLiteral("7");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     c.Entrega.xBairro = QStringLiteral("Centro");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     c.Entrega.xMun = QStringLiteral("Campinas");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                     c.Entrega.UF = QStringLiteral("SP");
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 },
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 false,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 {QStringLiteral("</dest><entrega><xLgr>Rua A</xLgr><nro>007</nro><xBairro>Centro</xBairro>"
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 "<xMun>Campinas</xMun><UF>SP</UF></entrega><det")},
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 {},
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                 0},
                            {"delivery to an unknown state is an alert", [](TCFe& c) {
                                 c.Entrega.xLgr = QStringLiteral("Rua A");
                                 c.Entrega.nro = QStringLiteral("12");
                                 c.Entrega.xBairro = QStringLiteral("Centro");
                                 c.Entrega.xMun = QStringLiteral("Campinas");
                                 // XX is the only bad value in this address, so the single alert
                                 // must come from the state. The address is still written, as the
                                 // fragment with 012 shows.
                                 c.Entrega.UF = QStringLiteral("XX");
                             },
                             false,
                             {QStringLiteral("<nro>012</nro>")},
                             {},
                             1},
                            {"PIS ST by quantity, value in the whole layout", [](TCFe& c) {
                                 // The tax value is given rather than computed: 2 times 0.5 is 1.
                                 // The row asks for the whole layout because vPIS is a computed
                                 // value.
                                 c.Det.Items(0).Imposto.PISST.qBCProd = dec("2");
                                 c.Det.Items(0).Imposto.PISST.vAliqProd = dec("0.5");
                                 c.Det.Items(0).Imposto.PISST.vPIS = dec("1");
                             },
                             true,
                             {QStringLiteral("<PISST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>1.00</vPIS></PISST>")},
                             {},
                             -1},
                            };
    for (const Caso& caso : casos) {
        // Adds the row's name to each failure message. Without it a failed fragment would not tell
        // which case it came from.
        SCOPED_TRACE(caso.nome);
        // A new model for each row keeps one case's edits from leaking into the next. It has to be
        // filled before ajustar runs, since the edits change existing items.
        TCFe c;
        preencherCupom(c);
        caso.ajustar(c);
        TCFeW w(c);
        // The argument means sale data only, the opposite of inteiro, hence the negation. The
        // writer is used directly instead of through TCFe because its alert list is needed below.
        w.GerarXml(!caso.inteiro);
        const QString xml = w.Gerador.ArquivoFormatoXML;
        for (const QString& s : caso.contem)
            EXPECT_TRUE(xml.contains(s)) << s.toStdString() << "\n"
                                         << xml.toStdString();
        for (const QString& s : caso.naoContem)
            EXPECT_FALSE(xml.contains(s)) << s.toStdString();
        // Rows with -1 skip the count. The rows with 0 or 1 compare it exactly, so an extra alert
        // from a new writer check will show up here.
        if (caso.alertas >= 0) {
            EXPECT_EQ(w.Gerador.ListaDeAlertas.size(), caso.alertas) << w.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        }
        // Applies to the rows with alerts as well: a rejected value must still leave a text that
        // can be parsed.
        EXPECT_TRUE(bemFormado(xml.toUtf8()));
    }
}

// Going one past the limit of 500 must not cut the list: all the items are written and the problem
// is reported only through the return value and the alert list.
TEST(CFeEscrita, QuinhentosEUmItensSaoEscritosComAlerta)
{
    TCFe c;
    preencherCupom(c);
    // Drops the two standard items but keeps the issuer, the payments and the totals, so the loop
    // produces exactly 501 items.
    c.Det.Clear();
    for (int i = 1; i <= 501; ++i) {
        // Each item gets a full set of valid fields. A missing one would raise alerts of its own
        // and break the check for exactly one alert.
        TDetCollectionItem& d = c.Det.New();
        d.nItem = i;
        d.Prod.cProd = QStringLiteral("1");
        d.Prod.xProd = QStringLiteral("Item");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = dec("1");
        d.Prod.vUnCom = 1;
        d.Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn102;
        d.Imposto.PIS.CST = TpcnCstPis::pis49;
        d.Imposto.COFINS.CST = TpcnCstCofins::cof49;
    }
    TCFeW w(c);
    // False here reports the alert, not an absent text: the next line counts the items in what was
    // written.
    EXPECT_FALSE(w.GerarXml(true));
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML.count(u"<det nItem="), 501);
    // Stops the test when the count is wrong, because the next line reads entry 0 and an empty
    // list has none.
    ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(w.Gerador.ListaDeAlertas[0].contains(u"Máximo 500"));
}

// Date and time are left out independently of each other, so each half is tested with the other
// one filled.
TEST(CFeEscrita, LayoutInteiroDeixaDeForaDataEHoraVazias)
{
    TCFe c;
    preencherCupom(c);
    c.ide.setDEmi(QDate(2026, 12, 12));
    const QString comData = QString::fromUtf8(c.GerarXML(false));
    EXPECT_TRUE(comData.contains(u"<dEmi>20261212</dEmi>"));
    // No time was set, so it reads as midnight and counts as empty. A sale at exactly 00:00:00
    // would look the same, which is why the next step uses one second past midnight.
    EXPECT_FALSE(comData.contains(u"<hEmi>")); // 00:00:00
    c.ide.setHEmi(QTime(0, 0, 1));
    // An invalid QDate clears only the date. The time set on the line before must survive, as the
    // expected 000001 shows.
    c.ide.setDEmi(QDate());
    const QString semData = QString::fromUtf8(c.GerarXML(false));
    EXPECT_FALSE(semData.contains(u"<dEmi>"));
    EXPECT_TRUE(semData.contains(u"<hEmi>000001</hEmi>"));
}

// The setters may be called in either order and each replaces only its own half. The time is set
// first, while there is still no date, and must outlive the date that follows.
TEST(CFeModelo, DataEHoraSaoDuasVistasDeUmValor)
{
    TCFe c;
    c.ide.setHEmi(QTime(14, 30));
    // The value passed also holds a time, 09:00. Only its date may be used, otherwise the 14:30
    // set before would be lost.
    c.ide.setDEmi(QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(c.ide.hEmi(), QTime(14, 30));
    EXPECT_EQ(c.ide.dEmi(), QDate(2026, 1, 2));
}

// Fills fields from both sides, those that must survive and those that must go, then compares
// ClearSessao with Clear on the same object.
TEST(CFeModelo, ClearSessaoGuardaAConfiguracaoEOEmitente)
{
    TCFe c;
    preencherCupom(c);
    // These fields are not part of the standard sale. Without values of their own here, the later
    // checks could not tell a kept or cleared field from one that was never set.
    c.infCFe.ID = QStringLiteral("35261211222333000181590009000040191234567890");
    c.infCFe.versao = dec("0.08");
    c.ide.cUF = 35;
    c.ide.modelo = 59;
    c.ide.nserieSAT = 900004019;
    c.ide.tpAmb = TpcnTipoAmbiente::taProducao;
    c.ide.nCFe = 12;
    c.ide.setDEmi(QDate(2026, 12, 12));
    c.obsFisco.New().xCampo = QStringLiteral("x");
    c.signature.DigestValue = QStringLiteral("d");
    // Generates the text so that there is one for ClearSessao to discard; the check on
    // XMLOriginal() would otherwise pass on an untouched model.
    c.GerarXML(true);

    c.ClearSessao();
    // What stays is the configuration of the till and the issuer. ide is therefore reset in part:
    // its document number and date go further down, while these fields remain.
    EXPECT_EQ(c.ide.CNPJ, kCNPJ);
    EXPECT_EQ(c.ide.signAC, u"SGR");
    EXPECT_EQ(c.ide.numeroCaixa, 1);
    EXPECT_EQ(c.ide.tpAmb, TpcnTipoAmbiente::taProducao);
    EXPECT_EQ(c.ide.modelo, 59);
    EXPECT_EQ(c.ide.cUF, 35);
    EXPECT_EQ(c.ide.nserieSAT, 900004019);
    EXPECT_EQ(c.Emit.IE, u"111.111.111.111");
    // The key is kept too, so after ClearSessao the model still holds the ID of the previous
    // document. Only Clear empties it.
    EXPECT_EQ(c.infCFe.ID.size(), 44);
    EXPECT_EQ(c.infCFe.versaoDadosEnt, dec("0.08"));
    // From here on come the values that belong to a single sale, including the signature and the
    // stored text. A field added to the model for one sale belongs in this list.
    EXPECT_EQ(c.ide.nCFe, 0);
    EXPECT_FALSE(c.ide.dEmi().isValid());
    EXPECT_EQ(c.Det.Count(), 0);
    EXPECT_EQ(c.Pagto.Count(), 0);
    EXPECT_TRUE(c.Dest.CNPJCPF.isEmpty());
    EXPECT_TRUE(c.InfAdic.infCpl.isEmpty());
    EXPECT_EQ(c.obsFisco.Count(), 0);
    EXPECT_TRUE(c.signature.DigestValue.isEmpty());
    EXPECT_TRUE(c.Total.vCFeLei12741.isZero());
    EXPECT_TRUE(c.XMLOriginal().isEmpty());

    // Clear removes the configuration as well, and the environment returns to its default,
    // homologation, instead of keeping production.
    c.Clear();
    EXPECT_TRUE(c.ide.CNPJ.isEmpty());
    EXPECT_EQ(c.ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_TRUE(c.Emit.IE.isEmpty());
    EXPECT_TRUE(c.infCFe.ID.isEmpty());
    // An index beyond the end must raise Erro instead of giving access to an item that is not
    // there.
    EXPECT_THROW(c.Det.Items(0), Erro);
}

TEST(CFeModelo, TextoGeradoETextoDadoSaoGuardadosComoEstao)
{
    TCFe c;
    // Nothing was generated or loaded yet, so AsXMLString has to build a text itself. The versao
    // attribute at its start shows that this is the whole layout and not the sale data.
    const QByteArray inteiro = c.AsXMLString();
    EXPECT_TRUE(inteiro.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versao=\"0.00\""));
    EXPECT_EQ(c.AsXMLString(), inteiro);

    // A text without a declared encoding is single-byte text: kept as given, read undecoded.
    const QByteArray latin = QByteArray("<CFe><infCFe versaoDadosEnt=\"0.07\"><dest><xNome>Jo") + char(0xE3)
        + QByteArray("o</xNome></dest></infCFe></CFe>");
    // Byte 0xE3 is ã in Latin-1 and would not be valid UTF-8 at this place. The stored text must
    // stay as these bytes while the field read from it becomes João.
    c.SetXMLString(latin);
    EXPECT_EQ(c.XMLOriginal(), latin);
    EXPECT_EQ(c.Dest.xNome, QStringLiteral("João"));

    // The directory and the file in it are deleted when this object goes out of scope, so it has
    // to live until the second model has loaded the file.
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("venda.xml"));
    ASSERT_TRUE(c.SaveToFile(arq));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must match byte for byte. Saving in another encoding would change the 0xE3 byte
    // even if the name still read correctly.
    EXPECT_EQ(f.readAll(), latin);
    EXPECT_EQ(c.NomeArquivo, arq);

    TCFe outro;
    // A file that cannot be opened raises Erro instead of returning false, and the failed path
    // must not be kept in NomeArquivo.
    EXPECT_THROW(outro.LoadFromFile(dir.filePath(QStringLiteral("nao-existe.xml"))), Erro);
    EXPECT_TRUE(outro.NomeArquivo.isEmpty());
    ASSERT_TRUE(outro.LoadFromFile(arq));
    EXPECT_EQ(outro.Dest.xNome, QStringLiteral("João"));
}
