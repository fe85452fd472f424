// The CF-e filled from a stored document: a table of one-change cases over a base document, and
// the rows as the database gives them.
#include "issuing/sat/preenchimento_cfe.h"
#include "issuing/tests/apoio_sat_emissao.h"
#include "fiscal/sat/cfe.h"

using namespace quorel;
using namespace quorel::teste;
using namespace quorel::issuing;

namespace {

// The parse result is dereferenced with no check, so t has to be a literal that Currency::parse
// accepts, such as "44.00".
Currency m(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// A default-customer sale of two items (44.00 of goods, 2.00 off the first) paid 50.00 in cash
// for its 42.00, in a company of the normal regime.
struct Base {
    // A case may change three inputs: the stored document, the emission request and the regime.
    // The regime stands apart because it reaches the filler through the component's configuration,
    // not through f or e.
    FonteCFe f;
    EmissaoCFe e;
    TpcnRegTrib regime = TpcnRegTrib::RTRegimeNormal;

    Base()
    {
        MestreNFCe& ms = f.mestre;
        ms.codigo = 7;
        ms.idCliente = 1;
        ms.cpfNota = QStringLiteral("");
        ms.subtotal = m("44.00");
        ms.desconto = m("2.00");
        ms.total = m("42.00");
        ms.dinheiro = m("50.00");
        // The four tax amounts differ from one another, so a wrong choice of addends shows in the
        // total: 3.10 + 9.99 + 5.40 + 0.50 = 18.99.
        ms.tribFed = m("3.10");
        ms.tribEst = m("5.40");
        ms.tribMun = m("0.50");
        ms.tribImp = m("9.99");
        // Cash account 3 differs from the 99 that preencher puts in the configuration and from the
        // 5 that one case requests, so the number found in the result tells where it came from.
        f.fkCaixa = 3;
        f.clientePadrao = 1;
        f.razaoCliente = QStringLiteral("CONSUMIDOR");
        // The first digit of the CST text is the origin and the other two are the tax code: "020"
        // is origin 0 with CST 20, "100" is origin 1 with CST 00. The 2.00 off the first line
        // equals the discount of the document, which leaves nothing for the subtotal.
        f.linhas << linha(1, 10, "7891234567895", "Arroz tipo 1 5kg", "020", "102", "20.00", "2.00")
                 << linha(2, 11, "SEM GTIN", "Azeite importado 500ml", "100", "500", "24.00", "0");
        f.pagamentos << PagamentoCFe {QStringLiteral("D"), m("42.00")};
        e.nfce = 7;
        e.venda = 100;
        // In order: customer, CPF, total and cash. Customer 1 equals clientePadrao, which selects
        // the default-customer rules, and 42.00 equals the document's total, which lets the
        // payment rows be used.
        e.listada = {1, QString(), m("42.00"), m("50.00")};
    }

    // Quantity is fixed at 1.000, so valor serves as unit price, gross line value and PIS/COFINS
    // base alike. The description is read as UTF-8 and may carry accents; the other texts are read
    // as Latin-1.
    static LinhaNFCe linha(int item, int produto, const char* barra, const char* descricao, const char* cst,
                           const char* csosn, const char* valor, const char* desconto)
    {
        LinhaNFCe l;
        l.item = item;
        l.idProduto = produto;
        l.codBarra = QString::fromLatin1(barra);
        l.descricao = QString::fromUtf8(descricao);
        l.unidade = QStringLiteral("UN");
        l.ncm = QStringLiteral("10063021");
        l.cfop = QStringLiteral("5102");
        l.cst = QString::fromLatin1(cst);
        l.csosn = QString::fromLatin1(csosn);
        l.cstPis = QStringLiteral("01");
        l.cstCofins = QStringLiteral("01");
        l.qtd = m("1.000");
        l.preco = m(valor);
        l.valorItem = m(valor);
        l.vDesconto = m(desconto);
        l.aliqIcms = m("18.00");
        l.basePis = m(valor);
        // Rates are stored as percentages. The filler divides the PIS and COFINS ones by 100 and
        // sends the ICMS one as it is.
        l.aliqPis = m("0.65");
        l.baseCofins = m(valor);
        l.aliqCofins = m("3.00");
        l.tribFed = m("1.00");
        l.tribEst = m("2.00");
        l.tribMun = m("0.25");
        l.tribImp = m("0.00"); // a stored line holds the federal share of one origin only
        return l;
    }
};

// What a run leaves behind: the component that owns the filled document, and the message of the
// refusal, empty when there was none. The reference from c() points into sat and must not outlive
// this object.
struct Resultado {
    std::unique_ptr<sat::TVORaSAT> sat = std::make_unique<sat::TVORaSAT>();
    QString erro;
    cfe::TCFe& c() { return sat->CFe(); }
};

// Configures a new component, starts its document and fills it. An Erro becomes text in r.erro so
// that a case can compare it; an exception of another type leaves the function and fails the test.
Resultado preencher(const Base& b)
{
    Resultado r;
    // The configuration is complete before InicializaCFe and the filling run. No case expects 99,
    // so a number left over from the configuration would be noticed.
    r.sat->Config().emit_cRegTrib = b.regime;
    r.sat->Config().ide_numeroCaixa = 99;
    r.sat->InicializaCFe();
    try {
        preencherCFe(b.f, b.e, r.c());
    } catch (const Erro& ex) {
        r.erro = ex.mensagem();
    }
    return r;
}

// One row of the table: mudar alters a new Base before the filling, and verificar examines the
// outcome. An empty mudar keeps the base document.
struct CasoPreenchimento {
    const char* nome;
    std::function<void(Base&)> mudar;
    std::function<void(Resultado&)> verificar;
};

TEST(PreenchimentoCFe, TabelaDeCasos)
{
    const CasoPreenchimento casos[] = {
        {"base", [](Base&) {},
         [](Resultado& r) {
        cfe::TCFe& c = r.c();
        // A fatal assertion returns from this lambda alone, so the loop below still runs the
        // remaining cases.
        ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(c.ide.numeroCaixa, 3); // the document's own cash account
        EXPECT_TRUE(c.Dest.CNPJCPF.isEmpty());
        // The default customer goes out under this fixed name; the stored "CONSUMIDOR" is not
        // used.
        EXPECT_EQ(c.Dest.xNome, QStringLiteral("CONSUMIDOR FINAL"));
        ASSERT_EQ(c.Det.Count(), 2);
        const cfe::TDetCollectionItem& a = c.Det[0];
        EXPECT_EQ(a.nItem, 1);
        EXPECT_EQ(a.Prod.cEAN, QStringLiteral("7891234567895"));
        EXPECT_EQ(a.Prod.cProd, QStringLiteral("10"));
        EXPECT_EQ(a.Prod.xProd, QStringLiteral("Arroz tipo 1 5kg"));
        EXPECT_EQ(a.Prod.vDesc, m("2.00"));
        EXPECT_EQ(a.Imposto.ICMS.orig, TpcnOrigemMercadoria::oeNacional);
        EXPECT_EQ(a.Imposto.ICMS.CST, TpcnCSTIcms::cst20);
        EXPECT_EQ(a.Imposto.ICMS.pICMS, m("18.00"));
        EXPECT_EQ(a.Imposto.PIS.CST, TpcnCstPis::pis01);
        // 0.65 / 100 = 0.0065 here and 3.00 / 100 = 0.03 for COFINS, while the ICMS rate above
        // stays 18.00.
        EXPECT_EQ(a.Imposto.PIS.pPIS, m("0.0065"));
        EXPECT_EQ(a.Imposto.COFINS.pCOFINS, m("0.03"));
        EXPECT_EQ(a.Imposto.vItem12741, m("3.25")); // federal, state and municipal
        // "SEM GTIN" holds no digits: no bar code, no check.
        EXPECT_TRUE(c.Det[1].Prod.cEAN.isEmpty());
        EXPECT_EQ(c.Det[1].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta);
        EXPECT_EQ(c.Det[1].nItem, 2);
        // The federal share of the national (3.10) and of the imported goods (9.99), state, municipal.
        EXPECT_EQ(c.Total.vCFeLei12741, m("18.99"));
        // The discount the lines carry is not given again on the subtotal.
        EXPECT_TRUE(c.Total.DescAcrEntr.vDescSubtot.isZero());
        ASSERT_EQ(c.Pagto.Count(), 1);
        EXPECT_EQ(c.Pagto[0].cMP, TpcnCodigoMP::mpDinheiro);
        EXPECT_EQ(c.Pagto[0].vMP, m("50.00")); // the cash handed over
         }},
        {"CPF curto do consumidor nao vai", [](Base& b) { b.e.listada.cpfNota = QStringLiteral("123.456-7"); },
         [](Resultado& r) { EXPECT_TRUE(r.c().Dest.CNPJCPF.isEmpty()); }},
        {"CPF completo do consumidor", [](Base& b) { b.e.listada.cpfNota = QStringLiteral("123.456.789-09"); },
         [](Resultado& r) { EXPECT_EQ(r.c().Dest.CNPJCPF, QStringLiteral("12345678909")); }},
        {"cliente identificado: CPF do documento e razao",
         [](Base& b) {
        // The customer of the listed row, 2 against the default 1, selects this path; the
        // document's own idCliente is still 1. The CPF then comes from the document with its
        // punctuation removed, and five digits are accepted although the default customer's short
        // CPF is dropped.
        b.e.listada.idCliente = 2;
        b.f.mestre.cpfNota = QStringLiteral("12.345");
        b.f.razaoCliente = QStringLiteral("José da Silva");
         },
         [](Resultado& r) {
        EXPECT_EQ(r.c().Dest.CNPJCPF, QStringLiteral("12345"));
        EXPECT_EQ(r.c().Dest.xNome, QStringLiteral("José da Silva"));
        }},
        {"caixa aberto da venda", [](Base& b) { b.e.numeroCaixa = 5; }, [](Resultado& r) { EXPECT_EQ(r.c().ide.numeroCaixa, 5); }}, {"codigo de barras so com letras", [](Base& b) { b.f.linhas[0].codBarra = QStringLiteral("ABC"); }, [](Resultado& r) {
              // A bar code without digits is left out and raises no error. One with digits must
              // pass the check-digit test.
              EXPECT_TRUE(r.erro.isEmpty());
              // The GTIN case changes only the last digit. With weights 1 and 3 the first twelve
              // digits of 7891234567890 add up to 135, so the check digit has to be 5, and 0 is
              // refused.
              EXPECT_TRUE(r.c().Det[0].Prod.cEAN.isEmpty()); }}, {"GTIN invalido", [](Base& b) { b.f.linhas[0].codBarra = QStringLiteral("7891234567890"); }, [](Resultado& r) { EXPECT_TRUE(r.erro.startsWith(QStringLiteral("GTIN inválido: "))) << r.erro.toStdString(); }}, {"PIS 1,65 vai como 0,0165", [](Base& b) {
              b.f.linhas[0].aliqPis = m("1.65");
              b.f.linhas[0].basePis = m("18.00"); }, [](Resultado& r) {
              EXPECT_EQ(r.c().Det[0].Imposto.PIS.pPIS, m("0.0165"));
              EXPECT_EQ(r.c().Det[0].Imposto.PIS.vBC, m("18.00")); }}, {"PIS zero zera a base", [](Base& b) { b.f.linhas[0].aliqPis = Currency(); }, [](Resultado& r) {
              // A zero rate also clears the base, though the line still stores 20.00.
              EXPECT_TRUE(r.c().Det[0].Imposto.PIS.pPIS.isZero());
              EXPECT_TRUE(r.c().Det[0].Imposto.PIS.vBC.isZero()); }}, {"CST 000: origem 0, CST 00", [](Base& b) { b.f.linhas[0].cst = QStringLiteral("000"); }, [](Resultado& r) {
              EXPECT_EQ(r.c().Det[0].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeNacional);
              // The refusals quote the rejected code and then the product id and description, not
              // the line number. Texts are compared in full, so a change of wording in the filler
              // needs the same change here. An empty COFINS code is refused like an unknown one.
              EXPECT_EQ(r.c().Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst00); }}, {"origem 9 recusada", [](Base& b) { b.f.linhas[0].cst = QStringLiteral("900"); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código origem \"9\" inválida para o item \"10 - Arroz tipo 1 5kg\"")); }}, {"origem com letra", [](Base& b) { b.f.linhas[1].cst = QStringLiteral("A60"); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código origem \"A\" inválida para o item \"11 - Azeite importado 500ml\"")); }}, {"CST invalido", [](Base& b) { b.f.linhas[0].cst = QStringLiteral("077"); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código do CST \"77\" inválido para o item \"10 - Arroz tipo 1 5kg\"")); }}, {"CST do PIS invalido", [](Base& b) { b.f.linhas[0].cstPis = QStringLiteral("77"); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código CST do Pis \"77\" inválido para o item \"10 - Arroz tipo 1 5kg\"")); }}, {"CST do COFINS invalido", [](Base& b) { b.f.linhas[1].cstCofins = QString(); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código CST do Cofins \"\" inválido para o item \"11 - Azeite importado 500ml\"")); }}, {"Simples: CSOSN e PIS/COFINS 49", [](Base& b) { b.regime = TpcnRegTrib::RTSimplesNacional; }, [](Resultado& r) {
              // In this regime the ICMS code comes from csosn instead of cst, and the stored "01"
              // of PIS and COFINS gives way to 49 on both lines.
              ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
              EXPECT_EQ(r.c().Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn102);
              EXPECT_EQ(r.c().Det[1].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn500);
              for (int i = 0; i < 2; ++i) {
                  EXPECT_EQ(r.c().Det[i].Imposto.PIS.CST, TpcnCstPis::pis49);
                  EXPECT_EQ(r.c().Det[i].Imposto.COFINS.CST, TpcnCstCofins::cof49);
              } }}, {"Simples com CSOSN vazio", [](Base& b) {
              b.regime = TpcnRegTrib::RTSimplesNacional;
              b.f.linhas[1].csosn.clear(); }, [](Resultado& r) { EXPECT_EQ(r.erro, QStringLiteral("Código do VSOSN \"\" inválido para o item \"11 - Azeite importado 500ml\"")); }}, {"totais diferentes: um pagamento em dinheiro do total do documento", [](Base& b) {
              // The listed total of 45.00 no longer equals the document's 42.00, so the card row
              // is ignored. The single cash entry takes the document's total, neither the 45.00
              // nor the 50.00 handed over.
              b.e.listada.total = m("45.00");
              b.f.pagamentos = { { QStringLiteral("C"), m("45.00") } }; }, [](Resultado& r) {
              ASSERT_EQ(r.c().Pagto.Count(), 1);
              EXPECT_EQ(r.c().Pagto[0].cMP, TpcnCodigoMP::mpDinheiro);
              EXPECT_EQ(r.c().Pagto[0].vMP, m("42.00")); }}, {"dinheiro de 20 numa venda com 50 entregues", [](Base& b) { b.f.pagamentos = {{QStringLiteral("D"), m("20.00")}, {QStringLiteral("e"), m("22.00")}}; }, [](Resultado& r) {
              ASSERT_EQ(r.c().Pagto.Count(), 2);
              // The cash row of 20.00 is sent as the 50.00 of the listed row. The lower-case "e"
              // still counts as a debit card and keeps its own 22.00.
              EXPECT_EQ(r.c().Pagto[0].vMP, m("50.00"));
              EXPECT_EQ(r.c().Pagto[1].cMP, TpcnCodigoMP::mpCartaodeDebito);
              EXPECT_EQ(r.c().Pagto[1].vMP, m("22.00")); }}, {"uma linha por forma, na ordem das linhas", [](Base& b) { b.f.pagamentos = {{QStringLiteral("Q"), m("10")}, {QStringLiteral("T"), m("5")}, {QStringLiteral("C"), m("7")}, {QStringLiteral("F"), m("8")}, {QStringLiteral("N"), m("6")}, {QStringLiteral("X"), m("4")}, {QStringLiteral("C"), m("0")}, {QString(), m("3")}, {QStringLiteral("Z"), m("2")}}; }, [](Resultado& r) {
              // Nine rows less the zero, the empty type and the "Z" leave six. F, N and X share a
              // code but stay separate entries. The rows add up to 45.00 against a total of 42.00,
              // which is accepted because the totals are compared, not the sum of the payments.
              const TpcnCodigoMP esperado[] = { TpcnCodigoMP::mpCheque, TpcnCodigoMP::mpOutros,
                                                TpcnCodigoMP::mpCartaodeCredito, TpcnCodigoMP::mpCreditoLoja,
                                                TpcnCodigoMP::mpCreditoLoja, TpcnCodigoMP::mpCreditoLoja };
              ASSERT_EQ(r.c().Pagto.Count(), 6);   // zero, inactive form and unknown letter add nothing
              for (int i = 0; i < 6; ++i)
                  EXPECT_EQ(r.c().Pagto[i].cMP, esperado[i]) << i;
              EXPECT_EQ(r.c().Pagto[2].vMP, m("7")); }}, {"sem pagamento algum: dinheiro do total", [](Base& b) { b.f.pagamentos.clear(); }, [](Resultado& r) {
              ASSERT_EQ(r.c().Pagto.Count(), 1);
              // Without rows the entry is the document's total, not the cash received. In the
              // discount case that follows, 3.50 on the document less 2.00 on the lines leaves
              // 1.50 for the subtotal.
              EXPECT_EQ(r.c().Pagto[0].vMP, m("42.00")); }}, {"desconto do documento que as linhas nao levam vai no subtotal", [](Base& b) { b.f.mestre.desconto = m("3.50"); }, [](Resultado& r) { EXPECT_EQ(r.c().Total.DescAcrEntr.vDescSubtot, m("1.50")); }},
        };
    // Each case gets its own Base and component, so no change carries over to the next one. The
    // trace adds the case name to a failure.
    for (const CasoPreenchimento& c : casos) {
        SCOPED_TRACE(c.nome);
        Base b;
        c.mudar(b);
        Resultado r = preencher(b);
        c.verificar(r);
    }
}

// The rows as stored: payments of active forms by their code, the document's lines, customer and
// cash account; the listed row of each caller.
class PreenchimentoCFeBanco : public AmbienteSat { };

TEST_F(PreenchimentoCFeBanco, LeOsRegistrosDeCadaChamador)
{
    pagamento(2, 100, 2, "10.00");
    pagamento(3, 100, 3, "5.00");
    sql("UPDATE FORMA_PAGAMENTO SET ATIVO = 'N' WHERE CODIGO = 3");
    // The sale and the document now hold different CPFs, and the sale's cash differs from the
    // 50.00 of the document's row, so each value read below shows which row supplied it.
    sql("UPDATE VENDAS_MASTER SET CPF_NOTA = '987.654.321-00', DINHEIRO = 60 WHERE CODIGO = 100");
    sql("UPDATE NFCE_MASTER SET CPF_NOTA = '111.222.333-96' WHERE CODIGO = 7");

    const EmissaoCFe registro = emissaoCFeDoRegistro(dados, 7);
    EXPECT_EQ(registro.nfce, 7);
    EXPECT_EQ(registro.venda, 100);
    // No cash account is requested on this path, so the filler falls back to the document's own,
    // 3. The path from the sale brings 5.
    EXPECT_FALSE(registro.numeroCaixa.has_value());
    EXPECT_FALSE(registro.daVenda);
    EXPECT_EQ(registro.listada.cpfNota, QStringLiteral("111.222.333-96"));
    EXPECT_EQ(registro.listada.dinheiro, m("50.00"));

    const EmissaoCFe venda = emissaoCFeDaVenda(dados, 100);
    EXPECT_EQ(venda.nfce, 7);
    EXPECT_EQ(venda.numeroCaixa, 5);
    EXPECT_TRUE(venda.daVenda);
    EXPECT_EQ(venda.listada.cpfNota, QStringLiteral("987.654.321-00"));
    EXPECT_EQ(venda.listada.dinheiro, m("60.00"));

    const FonteCFe f = lerFonteCFe(dados, registro);
    EXPECT_EQ(f.fkCaixa, 3);
    EXPECT_EQ(f.linhas.size(), 2);
    EXPECT_EQ(f.linhas[0].descricao, QStringLiteral("Arroz tipo 1 5kg"));
    EXPECT_EQ(f.clientePadrao.toInt(), 1);
    // A payment of an inactive form is still read, but with an empty type; the filler is what
    // drops it.
    ASSERT_EQ(f.pagamentos.size(), 3);
    EXPECT_EQ(f.pagamentos[0].tipo, QStringLiteral("D"));
    EXPECT_EQ(f.pagamentos[1].tipo, QStringLiteral("C"));
    EXPECT_TRUE(f.pagamentos[2].tipo.isEmpty()); // the inactive form

    // Each caller fills from its own listed row: the CPF typed on the sale or on the document.
    sat().ConfiguraSAT();
    ASSERT_TRUE(GerarCFe(dados, sat(), venda));
    EXPECT_EQ(sat().VORaSAT1.CFe().Dest.CNPJCPF, QStringLiteral("98765432100"));
    EXPECT_EQ(sat().VORaSAT1.CFe().ide.numeroCaixa, 5);
    EXPECT_EQ(sat().VORaSAT1.CFe().Emit.CNPJ, kCNPJEmitente);
    // The same component is filled a second time, and the values of the first document must be
    // gone.
    ASSERT_TRUE(GerarCFe(dados, sat(), registro));
    EXPECT_EQ(sat().VORaSAT1.CFe().Dest.CNPJCPF, QStringLiteral("11122233396"));
    EXPECT_EQ(sat().VORaSAT1.CFe().ide.numeroCaixa, 3);
    // Two of the three stored payments remain, since the one without a type adds nothing. Entries
    // left from the previous filling would raise the count.
    EXPECT_EQ(sat().VORaSAT1.CFe().Pagto.Count(), 2);

    // A document of another company is not found.
    sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 7");
    EXPECT_THROW(emissaoCFeDoRegistro(dados, 7), Erro);
}

} // namespace
