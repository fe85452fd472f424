// The NFC-e filled from the stored rows: field rules as tables over a document held in memory,
// then end to end from fixture rows of a real database, signed with the test certificate and
// judged by the official schema (xmllint) and the tax-authority simulator (authorised, 100).
#include "testsupport/juizes.h"
#include "apoio_fiscal.h"
#include "fiscal/core/fiscalutil.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/preenchimento_nfce.h"
#include "fiscal/nfe/notasfiscais.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// A document of one line, in the shape lerFonteNFCe gives.
FonteNFCe fonteBase()
{
    // The values agree with emissaoBase: same number, customer, sale, total and cash. A test that
    // changes one side has to change the other too, unless the disagreement is what it examines.
    FonteNFCe f;
    MestreNFCe& m = f.mestre;
    m.codigo = 7;
    m.numero = 321;
    m.cnf = QStringLiteral("58203917");
    m.idCliente = 1;
    m.fkVenda = 100;
    m.subtotal = c("10.00");
    m.total = c("10.00");
    m.dinheiro = c("10.00");
    m.tribFed = c("1.00");
    m.tribImp = c("0.10");
    m.tribEst = c("2.00");
    m.tribMun = c("0.30");
    LinhaNFCe l;
    l.item = 1;
    l.idProduto = 10;
    l.descricao = QStringLiteral("Arroz");
    l.unidade = QStringLiteral("UN");
    l.ncm = QStringLiteral("10063021");
    l.cfop = QStringLiteral("5102");
    // Both codes are present so that the regime alone decides which is sent: cst with CRT 3, csosn
    // with CRT 1.
    l.cst = QStringLiteral("000");
    l.csosn = QStringLiteral("102");
    l.qtd = c("3");
    // 3 x 3.3333 = 9.9999, stored as 10.00. The four decimals make the rounding of the commercial
    // price visible beside the unrounded taxable price.
    l.preco = c("3.3333");
    l.valorItem = c("10.00");
    l.total = c("10.00");
    f.linhas << l;
    EmpresaNFCe& e = f.empresa;
    // CNPJ and IE carry punctuation on purpose of the check: the document must hold their digits
    // only.
    e.cnpj = QStringLiteral("06.157.250/0001-16");
    e.ie = QStringLiteral("110.042.490.114");
    e.razao = QStringLiteral("Mercearia");
    e.cidade = QStringLiteral("São Paulo");
    e.uf = QStringLiteral("SP");
    e.idCidade = 3550308;
    e.idUf = 35;
    e.crt = 3;
    e.cep = QStringLiteral("01001000");
    f.ambiente = 1;
    f.clientePadrao = 1;
    // The series is text here and becomes an integer during the filling, which is where a
    // non-numeric one is refused.
    f.serieTerminal = QStringLiteral("1");
    // Products are found by the idProduto of the line, so the key has to be 10. Tests change
    // origin, benefit and fuel data through this entry.
    f.produtos.insert(10, ProdutoNFCe {});
    f.pagamentos << PagamentoNFCe {QStringLiteral("D"), c("10.00")};
    return f;
}

// The request that accompanies fonteBase. totalComparado must equal the document's total for the
// payment rows to be used, and the fixed time makes the issue date predictable.
EmissaoNFCe emissaoBase()
{
    EmissaoNFCe e;
    e.nfce = 7;
    e.numero = QStringLiteral("321");
    e.cliente = 1;
    e.venda = 100;
    e.totalComparado = c("10.00");
    e.dinheiro = c("10.00");
    e.agora = QDateTime(QDate(2026, 3, 2), QTime(10, 15, 0));
    return e;
}

// Fills a new document purely from memory. Unlike the helper of the CF-e tests it does not catch
// Erro, so a refusal reaches the calling test.
TNFe preencher(const FonteNFCe& f, const EmissaoNFCe& e = emissaoBase())
{
    TNFe n;
    preencherNFCe(f, e, n);
    return n;
}

// --- field rules ----------------------------------------------------------------------------

// A machine whose clock is kept in another zone (here UTC) issues at the shop's wall clock with the
// shop's offset: the receipt prints the issue time beside the authority's, both in the shop's zone.
TEST(PreenchimentoNFCe, EmissaoNaHoraDaLojaComOFusoDaLoja)
{
    FonteNFCe f = fonteBase();
    f.empresa.uf = QStringLiteral("SP");
    EmissaoNFCe e = emissaoBase();
    // 13:15 in UTC is 10:15 in São Paulo at offset -03:00.
    e.agora = QDateTime(QDate(2026, 3, 2), QTime(13, 15, 0), Qt::UTC);
    const TNFe n = preencher(f, e);
    EXPECT_EQ(n.Ide.dEmi.time(), QTime(10, 15, 0));
    // QDateTime compares instants, so this holds although the two wall clocks read 13:15 and
    // 10:15. The check above covers the clock, this one the moment.
    EXPECT_EQ(n.Ide.dEmi, e.agora);
    EXPECT_EQ(DateTimeTodh(n.Ide.dEmi) + n.Ide.dEmiFuso, QStringLiteral("2026-03-02T10:15:00-03:00"));
}

TEST(PreenchimentoNFCe, IdentificacaoEmitenteETotais)
{
    FonteNFCe f = fonteBase();
    f.empresa.fone = QStringLiteral("(11) 3333-4444");
    f.mestre.observacoes = QStringLiteral("Pedido 55");
    f.empresa.obsNfce = QStringLiteral("Volte sempre");
    const TNFe n = preencher(f);
    // The stored text "58203917" is sent as a number.
    EXPECT_EQ(n.Ide.cNF, 58203917);
    EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA"));
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.Ide.serie, 1);
    EXPECT_EQ(n.Ide.nNF, 321);
    EXPECT_EQ(n.Ide.dEmi, emissaoBase().agora);
    EXPECT_EQ(n.Ide.tpNF, TpcnTipoNFe::tnSaida);
    EXPECT_EQ(n.Ide.tpEmis, TpcnTipoEmissao::teNormal);
    EXPECT_EQ(n.Ide.tpImp, TpcnTipoImpressao::tiNFCe);
    EXPECT_EQ(n.Ide.indFinal, TpcnConsumidorFinal::cfConsumidorFinal);
    EXPECT_EQ(n.Ide.indPres, TpcnPresencaComprador::pcPresencial);
    EXPECT_EQ(n.Ide.cUF, 35);
    EXPECT_EQ(n.Ide.cMunFG, 3550308);
    // The contingency time stays unset in a normal emission; the contingency test below expects it
    // filled.
    EXPECT_FALSE(n.Ide.dhCont.isValid());
    EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("06157250000116"));
    EXPECT_EQ(n.Emit.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtRegimeNormal);
    // The postal code becomes a number, so "01001000" loses its leading zero.
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(n.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    const TProd& p = n.Det[0].Prod;
    EXPECT_EQ(p.cProd, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(p.vUnCom, 3.33) << "rounded to cents";
    EXPECT_DOUBLE_EQ(p.vUnTrib, 3.3333) << "as stored";
    EXPECT_EQ(p.qCom, c("3"));
    // The approximate taxes of the line and of the document are independent. The line has none and
    // sends zero, while the total comes from the document's row: 1.00 + 0.10 + 2.00 + 0.30 = 3.40.
    EXPECT_EQ(n.Det[0].Imposto.vTotTrib, Currency()) << "line has no approximate taxes";
    EXPECT_EQ(n.Total.ICMSTot.vNF, c("10.00"));
    EXPECT_EQ(n.Total.ICMSTot.vTotTrib, c("3.40"));
    EXPECT_EQ(n.Transp.modFrete, TpcnModalidadeFrete::mfSemFrete);
    // The note of the document comes first, then the company's, joined by a carriage return and
    // line feed.
    EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("Pedido 55\r\nVolte sempre"));
    EXPECT_TRUE(n.InfAdic.infAdFisco.isEmpty());
}

TEST(PreenchimentoNFCe, CSOSNPublicadosVaoComoEstaoEOResto102)
{
    // The last two rows cover an empty and an unknown code. Both are sent as 102 instead of being
    // refused, whereas the CF-e filler rejects an empty one.
    const struct {
        const char* armazenado;
        TpcnCSOSNIcms enviado;
    } casos[] = {
        {"101", TpcnCSOSNIcms::csosn101},
        {"102", TpcnCSOSNIcms::csosn102},
        {"103", TpcnCSOSNIcms::csosn103},
        {"201", TpcnCSOSNIcms::csosn201},
        {"500", TpcnCSOSNIcms::csosn500},
        {"900", TpcnCSOSNIcms::csosn900},
        {"", TpcnCSOSNIcms::csosn102},
        {"999", TpcnCSOSNIcms::csosn102},
    };
    for (const auto& k : casos) {
        FonteNFCe f = fonteBase();
        f.empresa.crt = 1;
        f.linhas[0].csosn = QString::fromLatin1(k.armazenado);
        // A base is stored on the line so that the zero expected below can only come from the
        // filler clearing it.
        f.linhas[0].baseIcms = c("10.00");
        const TNFe n = preencher(f);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, k.enviado) << k.armazenado;
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBC, Currency()) << "Simples Nacional sends no base";
        EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtSimplesNacional);
    }
}

TEST(PreenchimentoNFCe, OrigensDeZeroAOitoVaoComoEstaoEOResto0)
{
    // The loop goes past both ends of the valid range: -1, 9 and 10 become 0. The CF-e filler
    // refuses origin 9 instead.
    for (int origem = -1; origem <= 10; ++origem) {
        FonteNFCe f = fonteBase();
        f.produtos[10].origem = origem;
        const TNFe n = preencher(f);
        const int esperado = origem >= 0 && origem <= 8 ? origem : 0;
        EXPECT_EQ(int(n.Det[0].Imposto.ICMS.orig), esperado) << origem;
    }
    FonteNFCe f = fonteBase();
    // A null origin, as a database column may give, also counts as national.
    f.produtos[10].origem = QVariant();
    EXPECT_EQ(preencher(f).Det[0].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeNacional);
}

TEST(PreenchimentoNFCe, CSTDoRegimeNormalPelosDoisUltimosDigitos)
{
    // The first digit plays no part in the choice, so "020" and "120" both give CST 20, with CRT 3
    // and CRT 2 alike. Letters in the last two places give 00. textoCST20 tells whether the tax
    // note must appear.
    const struct {
        const char* cst;
        int crt;
        TpcnCSTIcms enviado;
        bool textoCST20;
    } casos[] = {
        {"020", 3, TpcnCSTIcms::cst20, true},
        {"120", 2, TpcnCSTIcms::cst20, true},
        {"060", 3, TpcnCSTIcms::cst60, false},
        {"041", 3, TpcnCSTIcms::cst41, false},
        {"090", 3, TpcnCSTIcms::cst90, false},
        {"0XX", 3, TpcnCSTIcms::cst00, false},
    };
    for (const auto& k : casos) {
        FonteNFCe f = fonteBase();
        f.empresa.crt = k.crt;
        f.linhas[0].cst = QString::fromLatin1(k.cst);
        // Base, rate and tax agree: 18 % of 10.00 is 1.80. The tax must arrive as stored whichever
        // CST is chosen.
        f.linhas[0].baseIcms = c("10.00");
        f.linhas[0].aliqIcms = c("18.00");
        f.linhas[0].valorIcms = c("1.80");
        const TNFe n = preencher(f);
        const TICMS& i = n.Det[0].Imposto.ICMS;
        EXPECT_EQ(i.CST, k.enviado) << k.cst;
        EXPECT_EQ(i.modBC, TpcnDeterminacaoBaseIcms::dbiValorOperacao);
        EXPECT_EQ(i.modBCST, TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado);
        EXPECT_EQ(i.vICMS, c("1.80"));
        // The note goes into the document's additional information only for a CST 20 line; for the
        // others the field stays empty.
        EXPECT_EQ(n.InfAdic.infAdFisco, k.textoCST20 ? kTextoCST20 : QString()) << k.cst;
    }
}

TEST(PreenchimentoNFCe, CodigoDeBarrasComoGTIN)
{
    // An eight-digit code gets five zeros in front to make thirteen. Too short or blank codes
    // become "SEM GTIN", and "ABC" yields thirteen zeros. With informar off, even a valid code is
    // replaced by "SEM GTIN".
    const struct {
        bool informar;
        const char* barra;
        const char* gtin;
    } casos[] = {
        {true, "7891234567895", "7891234567895"},
        {true, "12345670", "0000012345670"},
        {true, "SEM GTIN", "SEM GTIN"},
        {true, "777", "SEM GTIN"},
        {true, "  ", "SEM GTIN"},
        {true, "ABC", "0000000000000"},
        {false, "7891234567895", "SEM GTIN"},
    };
    for (const auto& k : casos) {
        FonteNFCe f = fonteBase();
        f.empresa.informarGtin = k.informar;
        f.linhas[0].codBarra = QString::fromLatin1(k.barra);
        const TNFe n = preencher(f);
        EXPECT_EQ(n.Det[0].Prod.cEAN, QString::fromLatin1(k.gtin)) << k.barra;
        EXPECT_EQ(n.Det[0].Prod.cEANTrib, QString::fromLatin1(k.gtin)) << k.barra;
    }
}

struct Pag {
    TpcnFormaPagamento tPag;
    const char* valor;
};

// The count is asserted first, so the indexing below stays in range. A fatal failure ends this
// helper and not the test that called it; caso identifies the row in the message.
void conferirPagamentos(const TNFe& n, const QList<Pag>& esperados, const char* troco, const char* caso)
{
    ASSERT_EQ(n.pag.Count(), esperados.size()) << caso;
    for (qsizetype i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(n.pag[i].tPag, esperados[i].tPag) << caso << " #" << i;
        EXPECT_EQ(n.pag[i].vPag, c(esperados[i].valor)) << caso << " #" << i;
        // Card entries must state that the payment is not integrated, and the other forms must
        // leave that field uninformed.
        const bool cartao = esperados[i].tPag == TpcnFormaPagamento::fpCartaoCredito
            || esperados[i].tPag == TpcnFormaPagamento::fpCartaoDebito;
        EXPECT_EQ(n.pag[i].tpIntegra, cartao ? TtpIntegra::tiPagNaoIntegrado : TtpIntegra::tiNaoInformado) << caso;
    }
    EXPECT_EQ(n.pag.vTroco, c(troco)) << caso;
}

TEST(PreenchimentoNFCe, PagamentosPorTipoDaFormaDePagamento)
{
    using F = TpcnFormaPagamento;
    // total belongs to the document and comparado to the sale; when they differ, the rows are
    // replaced by one cash entry. dinheiro is the cash handed over, so in the first case 50.00
    // less 8.00 of change pays the 42.00.
    const struct {
        const char* caso;
        // Type letters are accepted in either case, and rows that share a code are not merged: N
        // and T give two entries of fpOutro. A row without a code is left out and its value is not
        // moved elsewhere, so 2.00 of "Z" leaves only the 40.00 in cash.
        QList<PagamentoNFCe> linhas;
        const char* total;
        const char* comparado;
        const char* dinheiro;
        const char* troco;
        QList<Pag> esperados;
    } casos[] = {
        {"dinheiro com troco", {{"D", c("42.00")}}, "42.00", "42.00", "50.00", "8.00", {{F::fpDinheiro, "50.00"}}},
        {"dinheiro e cartão", {{"D", c("30.00")}, {"c", c("12.00")}}, "42.00", "42.00", "30.00", "0", {{F::fpDinheiro, "30.00"}, {F::fpCartaoCredito, "12.00"}}},
        {"débito", {{"E", c("42.00")}}, "42.00", "42.00", "0", "0", {{F::fpCartaoDebito, "42.00"}}},
        {"T e N", {{"N", c("10.00")}, {"T", c("32.00")}}, "42.00", "42.00", "0", "0", {{F::fpOutro, "10.00"}, {F::fpOutro, "32.00"}}},
        {"demais tipos",
         {{"Q", c("1")}, {"F", c("2")}, {"R", c("3")}, {"P", c("4")}, {"B", c("5")}, {"X", c("6")}, {"V", c("7")}},
         "28.00",
         "28.00",
         "0",
         "0",
         {{F::fpCheque, "1"}, {F::fpCreditoLoja, "2"}, {F::fpValeRefeicao, "3"}, {F::fpValePresente, "4"}, {F::fpBoletoBancario, "5"}, {F::fpOutro, "6"}, {F::fpOutro, "7"}}},
        {"tipo sem código fica de fora", {{"Z", c("2.00")}, {"D", c("40.00")}}, "42.00", "42.00", "40.00", "0", {{F::fpDinheiro, "40.00"}}},
        {"total refeito: um pagamento em dinheiro", {{"C", c("42.00")}}, "40.00", "42.00", "0", "0", {{F::fpDinheiro, "40.00"}}},
        // Nothing with a code (a batch coupon has no sale): the document still carries its payment.
        {"sem pagamento com código", {{"Z", c("42.00")}}, "42.00", "42.00", "0", "0", {{F::fpDinheiro, "42.00"}}},
        {"sem venda", {}, "42.00", "42.00", "0", "0", {{F::fpDinheiro, "42.00"}}},
    };
    for (const auto& k : casos) {
        FonteNFCe f = fonteBase();
        f.mestre.total = c(k.total);
        // The change is copied from the document, not computed from the payments, so a case has to
        // set it to match its cash.
        f.mestre.troco = c(k.troco);
        f.pagamentos = k.linhas;
        EmissaoNFCe e = emissaoBase();
        e.totalComparado = c(k.comparado);
        e.dinheiro = c(k.dinheiro);
        conferirPagamentos(preencher(f, e), k.esperados, k.troco, k.caso);
    }
}

TEST(PreenchimentoNFCe, DestinatarioConsumidorPadraoEOutroCliente)
{
    {
        FonteNFCe f = fonteBase();
        // A blank name falls back to "CONSUMIDOR FINAL", and the phone "1" is not sent. The
        // address is taken from the company, hence São Paulo below.
        f.cliente = PessoaNFCe {QStringLiteral(" "), QStringLiteral("1")};
        const TNFe n = preencher(f);
        EXPECT_TRUE(n.Dest.CNPJCPF.isEmpty());
        EXPECT_EQ(n.Dest.xNome, QStringLiteral("CONSUMIDOR FINAL"));
        EXPECT_EQ(n.Dest.EnderDest.cMun, 3550308);
        EXPECT_EQ(n.Dest.EnderDest.UF, QStringLiteral("SP"));
        EXPECT_TRUE(n.Dest.EnderDest.fone.isEmpty());
        EXPECT_EQ(n.Dest.indIEDest, TpcnindIEDest::inNaoContribuinte);
    }
    {
        FonteNFCe f = fonteBase();
        // Spaces and punctuation around the CPF are removed. A default customer whose name is not
        // blank keeps that name.
        f.mestre.cpfNota = QStringLiteral(" 123.456.789-09 ");
        f.cliente = PessoaNFCe {QStringLiteral("BALCÃO")};
        const TNFe n = preencher(f);
        EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("12345678909"));
        EXPECT_EQ(n.Dest.xNome, QStringLiteral("BALCÃO"));
    }
    {
        FonteNFCe f = fonteBase();
        f.mestre.cpfNota = QStringLiteral("123.456.789-09");
        f.cliente = PessoaNFCe {QStringLiteral("José da Silva"), QStringLiteral("(21) 98888-7777"), QStringLiteral("20040-002"),
                                QStringLiteral("Avenida Brasil"), QStringLiteral("2000"), QStringLiteral("Centro"),
                                QStringLiteral("Rio de Janeiro"), QStringLiteral("RJ"), 3304557};
        f.produtos[10].combustivel = true;
        f.produtos[10].anp = QStringLiteral("320102001");
        EmissaoNFCe e = emissaoBase();
        // Customer 2 differs from clientePadrao, so name, phone and address come from the
        // customer's own row. The request decides this; the document's idCliente is still 1.
        e.cliente = 2;
        const TNFe n = preencher(f, e);
        EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("12345678909"));
        EXPECT_EQ(n.Dest.xNome, QStringLiteral("José da Silva"));
        EXPECT_EQ(n.Dest.EnderDest.fone, QStringLiteral("21988887777"));
        EXPECT_EQ(n.Dest.EnderDest.CEP, 20040002);
        EXPECT_EQ(n.Dest.EnderDest.cMun, 3304557);
        EXPECT_EQ(n.Dest.EnderDest.UF, QStringLiteral("RJ"));
        // The company is in SP, so RJ here proves that the state was taken from the recipient.
        EXPECT_EQ(n.Det[0].Prod.comb.UFcons, QStringLiteral("RJ")) << "fuel consumed in the recipient's state";
        EXPECT_EQ(n.Det[0].Prod.comb.cProdANP, 320102001);
    }
    {
        // The customer's row is gone: name and address empty.
        FonteNFCe f = fonteBase();
        // fonteBase leaves cliente empty, and customer 2 is not the default. The filling goes on
        // without an error, and neither the fallback name nor the company's address is put in.
        EmissaoNFCe e = emissaoBase();
        e.cliente = 2;
        const TNFe n = preencher(f, e);
        EXPECT_TRUE(n.Dest.xNome.isEmpty());
        EXPECT_TRUE(n.Dest.EnderDest.xLgr.isEmpty());
    }
}

TEST(PreenchimentoNFCe, ContingenciaAmbienteEModelo)
{
    FonteNFCe f = fonteBase();
    EmissaoNFCe e = emissaoBase();
    // "OFF" selects the offline contingency, which also fills the time, equal to the issue time,
    // and a fixed justification. "ON" gives normal emission.
    e.emissao = tipoEmissaoNFCe(QStringLiteral("OFF"));
    TNFe n = preencher(f, e);
    EXPECT_EQ(n.Ide.tpEmis, TpcnTipoEmissao::teOffLine);
    EXPECT_EQ(n.Ide.dhCont, e.agora);
    EXPECT_EQ(n.Ide.xJust, QStringLiteral("Problema de conexão Internet"));
    EXPECT_EQ(tipoEmissaoNFCe(QStringLiteral("ON")), TipoEmissaoNFCe::Normal);

    // Zero is production and 1 is the test environment. A missing setting counts as test, so
    // production has to be configured explicitly.
    const struct {
        QVariant ambiente;
        TpcnTipoAmbiente tpAmb;
    } ambientes[] = {{0, TpcnTipoAmbiente::taProducao}, {1, TpcnTipoAmbiente::taHomologacao}, {QVariant(), TpcnTipoAmbiente::taHomologacao}};
    for (const auto& a : ambientes) {
        f.ambiente = a.ambiente;
        EXPECT_EQ(preencher(f).Ide.tpAmb, a.tpAmb) << a.ambiente.toString().toStdString();
    }
    // The application type "S" changes the model from 65 to 59.
    f.tipoAplicativo = QStringLiteral("S");
    EXPECT_EQ(preencher(f).Ide.modelo, 59);
}

TEST(PreenchimentoNFCe, DesoneracaoPelaAliquotaInternaDoEstado)
{
    FonteNFCe f = fonteBase();
    // The relief is worked out from this internal rate of 18 % and the line total, with the tax
    // included in its own base.
    f.aliquotaIcmsInterna = c("18.00");
    f.produtos[10].codBeneficio = QStringLiteral("SP810001");
    f.produtos[10].motivoDesoneracao = 12;
    f.linhas[0].total = c("100.00");
    LinhaNFCe segunda = f.linhas[0];
    // The second line uses product 10 as well, so benefit and reason apply to both, with a smaller
    // amount that has to round upwards.
    segunda.item = 2;
    segunda.total = c("10.00");
    f.linhas << segunda;
    const TNFe n = preencher(f);
    // 100 / (1 - 0.18) x 0.18 = 21.951...; 10 / 0.82 x 0.18 = 2.195...
    EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMSDeson, c("21.95"));
    EXPECT_EQ(n.Det[1].Imposto.ICMS.vICMSDeson, c("2.20"));
    EXPECT_EQ(n.Det[0].Imposto.ICMS.motDesICMS, TpcnMotivoDesoneracaoICMS::mdiOlimpiadaRio2016);
    // The total is the sum of the rounded lines: 21.95 + 2.20 = 24.15.
    EXPECT_EQ(n.Total.ICMSTot.vICMSDeson, c("24.15"));
    EXPECT_EQ(n.Det[0].Prod.cBenef, QStringLiteral("SP810001"));

    // Reason 12 was accepted above, but 14 has no counterpart and stops the filling instead of
    // being sent as something else.
    f.produtos[10].motivoDesoneracao = 14;
    EXPECT_THROW(preencher(f), Erro);
}

TEST(PreenchimentoNFCe, ResponsavelTecnicoSoQuandoAEmpresaPede)
{
    FonteNFCe f = fonteBase();
    // Contact data alone is not enough: the group stays empty until the company's flag is switched
    // on.
    f.responsavel = {QStringLiteral("11222333000181"), QStringLiteral("Suporte"), QStringLiteral("s@q.com.br"),
                     QStringLiteral("1140001234")};
    EXPECT_TRUE(preencher(f).infRespTec.CNPJ.isEmpty());
    f.empresa.responsavelTecnico = true;
    const TNFe n = preencher(f);
    EXPECT_EQ(n.infRespTec.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(n.infRespTec.xContato, QStringLiteral("Suporte"));
    EXPECT_EQ(n.infRespTec.fone, QStringLiteral("1140001234"));
}

TEST(PreenchimentoNFCe, SerieOuNumeroQueNaoSaoInteirosSaoRecusados)
{
    FonteNFCe f = fonteBase();
    f.serieTerminal = QStringLiteral("A");
    // The message is checked as preencherNFCe raises it. GerarNFCe puts "Erro:" in front, which
    // the database tests below check.
    try {
        preencher(f);
        ADD_FAILURE() << "série aceita";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("'A' não é um valor inteiro válido"));
    }
    EmissaoNFCe e = emissaoBase();
    // The number is parsed from the request's text, and "12a" is refused whole, not cut down to
    // 12.
    e.numero = QStringLiteral("12a");
    EXPECT_THROW(preencher(fonteBase(), e), Erro);
}

// --- from the database ------------------------------------------------------------------------

class PreenchimentoNFCeBanco : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // A fatal assertion in the base class returns only from its own SetUp. Without this test
        // Configura would go on with an environment that is not ready.
        if (HasFatalFailure())
            return;
        TControllerFiscalDFeNFCe::Configura(dados, componentes);
    }
    // The component keeps one list of documents for the whole test. GerarNFCe hands back a
    // reference, and no test reads an earlier one after a Clear; what must survive is copied to a
    // string first.
    TNotasFiscais& notas() { return componentes.VORaNFe.NotasFiscais(); }

    // Filled, signed with the stored certificate and checked against the official schema.
    QString assinada(const EmissaoNFCe& e)
    {
        notas().Clear();
        NotaFiscal& nota = GerarNFCe(dados, componentes, e);
        // The signature comes before the schema check, which reads the signed XML. Schema errors
        // are reported without stopping, so the caller still gets the XML for its own checks.
        nota.Assinar();
        const QString erros = errosSchema(nota.XMLAssinado());
        EXPECT_TRUE(erros.isEmpty()) << erros.toStdString();
        return nota.XMLAssinado();
    }
};

TEST_F(PreenchimentoNFCeBanco, DaVendaLeOsRegistrosGravados)
{
    // The request is built from sale 100 and has to find document 7 by itself. Total and cash are
    // those of the sale.
    EmissaoNFCe e = emissaoDaVenda(dados, 100);
    EXPECT_EQ(e.nfce, 7);
    EXPECT_EQ(e.numero, QStringLiteral("321"));
    EXPECT_EQ(e.totalComparado, c("42.00"));
    EXPECT_EQ(e.dinheiro, c("50.00"));
    EXPECT_EQ(e.emissao, TipoEmissaoNFCe::Normal);

    NotaFiscal& nota = GerarNFCe(dados, componentes, e);
    const TNFe& n = nota.NFe();
    EXPECT_EQ(n.Ide.nNF, 321);
    EXPECT_EQ(n.Ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(n.Emit.xNome, QStringLiteral("Mercearia São João Ltda"));
    ASSERT_EQ(n.Det.Count(), 2);
    EXPECT_EQ(n.Det[0].Prod.xProd, QStringLiteral("Arroz tipo 1 5kg"));
    EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("7891234567895"));
    EXPECT_EQ(n.Det[0].Prod.vDesc, c("2.00"));
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst20);
    EXPECT_EQ(n.Det[0].Imposto.vTotTrib, c("4.50"));
    EXPECT_EQ(n.Det[1].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta);
    EXPECT_EQ(n.Det[1].Prod.qCom, c("2.000"));
    EXPECT_EQ(n.Total.ICMSTot.vProd, c("44.00"));
    EXPECT_EQ(n.Total.ICMSTot.vNF, c("42.00"));
    EXPECT_EQ(n.InfAdic.infAdFisco, kTextoCST20);
    EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("Pedido 55\r\nVolte sempre"));
    EXPECT_EQ(n.infRespTec.CNPJ, QStringLiteral("11222333000181"));
    // 50.00 handed over less 8.00 of change is the 42.00 of the document.
    conferirPagamentos(n, {{TpcnFormaPagamento::fpDinheiro, "50.00"}}, "8.00", "venda");
    EXPECT_TRUE(nota.XMLOriginal().contains(QStringLiteral("<nNF>321</nNF>")));

    // The receipt printer's DANFE gets the document's approximate taxes.
    const AjustesDANFe& d = componentes.VORaNFeDANFeESCPOS1;
    // Generating also sets these values on the printer component, outside the document, so they
    // belong to the last document generated.
    EXPECT_EQ(d.vTribFed, c("3.60"));
    EXPECT_EQ(d.vTribEst, c("5.40"));
    EXPECT_EQ(d.vTribMun, Currency());
}

TEST_F(PreenchimentoNFCeBanco, AsDuasTelasGeramOMesmoDocumento)
{
    EmissaoNFCe daVenda = emissaoDaVenda(dados, 100);
    EmissaoNFCe doRegistro = emissaoDoRegistro(dados, 7);
    EXPECT_EQ(doRegistro.venda, 100);
    EXPECT_EQ(doRegistro.cliente.toInt(), 1);
    // Both requests get the same issue time. Two separate clock readings could differ and make the
    // XML unequal for a reason that has nothing to do with the rows.
    daVenda.agora = doRegistro.agora = QDateTime::currentDateTime().addSecs(-60);
    notas().Clear();
    const QString a = GerarNFCe(dados, componentes, daVenda).XMLOriginal();
    notas().Clear();
    const QString b = GerarNFCe(dados, componentes, doRegistro).XMLOriginal();
    EXPECT_EQ(a, b);

    // The sale closing's offline contingency; the management screen always sends normally.
    EXPECT_EQ(emissaoDaVenda(dados, 100, QStringLiteral("OFF")).emissao, TipoEmissaoNFCe::Contingencia);
}

TEST_F(PreenchimentoNFCeBanco, PagamentosSomadosPorTipoNoBanco)
{
    // The fixture's payments are removed so that only the four rows below count: 20.00 and 10.00
    // in cash, 12.00 by debit and a zero by credit, 42.00 in all.
    sql("DELETE FROM VENDAS_FPG");
    pagamento(1, 100, 1, "20.00");
    pagamento(2, 100, 1, "10.00");
    pagamento(3, 100, 3, "12.00");
    pagamento(4, 100, 2, "0");
    // 38.00 received less 8.00 of change equals the 30.00 of the two cash rows. Those become one
    // entry that carries the 38.00, and the zero row adds none.
    sql("UPDATE VENDAS_MASTER SET DINHEIRO = 38.00");
    sql("UPDATE NFCE_MASTER SET TROCO = 8.00");
    NotaFiscal& nota = GerarNFCe(dados, componentes, emissaoDaVenda(dados, 100));
    conferirPagamentos(nota.NFe(), {{TpcnFormaPagamento::fpDinheiro, "38.00"}, {TpcnFormaPagamento::fpCartaoDebito, "12.00"}},
                       "8.00", "dois em dinheiro e um débito");

    // The stored document no longer matches the sale (recalculated): one cash entry.
    notas().Clear();
    // 41.50 no longer equals the sale's 42.00, so cash and debit rows give way to one cash entry
    // of the document's total.
    sql("UPDATE NFCE_MASTER SET TOTAL = 41.50, TROCO = 0");
    NotaFiscal& refeita = GerarNFCe(dados, componentes, emissaoDaVenda(dados, 100));
    conferirPagamentos(refeita.NFe(), {{TpcnFormaPagamento::fpDinheiro, "41.50"}}, "0", "total refeito");
    // The management screen compares with the sale too.
    notas().Clear();
    NotaFiscal& reenviada = GerarNFCe(dados, componentes, emissaoDoRegistro(dados, 7));
    conferirPagamentos(reenviada.NFe(), {{TpcnFormaPagamento::fpDinheiro, "41.50"}}, "0", "reenvio do total refeito");
    // A batch coupon has no sale: its stored total in cash.
    sql("UPDATE NFCE_MASTER SET FK_VENDA = NULL, SITUACAO = 'G'");
    notas().Clear();
    // With the link to the sale set to NULL there are no payment rows to read, yet the document is
    // still generated and carries one payment.
    NotaFiscal& cupom = GerarNFCe(dados, componentes, emissaoDoRegistro(dados, 7));
    conferirPagamentos(cupom.NFe(), {{TpcnFormaPagamento::fpDinheiro, "41.50"}}, "0", "cupom de lote");
}

TEST_F(PreenchimentoNFCeBanco, ErrosDoPreenchimentoComecamPorErro)
{
    // The terminal's series is the text that the filling turns into an integer, so 'X' fails
    // there, after the request itself was built without trouble.
    sql("UPDATE VENDAS_TERMINAIS SET SERIE = 'X'");
    try {
        GerarNFCe(dados, componentes, emissaoDaVenda(dados, 100));
        ADD_FAILURE() << "série inválida aceita";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro:'X' não é um valor inteiro válido"));
    }
    try {
        // The request built from the document's record ends in the same prefixed error.
        GerarNFCe(dados, componentes, emissaoDoRegistro(dados, 7));
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro:")));
    }
    // Another company's document is not found.
    dados.idEmpresa = 2;
    // The lookup takes the company from dados, so document 7 exists and is still not returned.
    EXPECT_THROW(emissaoDoRegistro(dados, 7), Erro);
}

TEST_F(PreenchimentoNFCeBanco, VariantesValidasNoSchemaOficial)
{
    // Normal regime with CST 20 and 60, the default consumer.
    assinada(emissaoDaVenda(dados, 100));

    // A named customer with CPF and address, offline contingency.
    sql("UPDATE NFCE_MASTER SET ID_CLIENTE = 2, CPF_NOTA = '123.456.789-09'");
    // Customer 2 is set on the sale as well as on the document, so the two rows agree. These
    // changes stay in force for the variant further down.
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 2");
    const QString offline = assinada(emissaoDaVenda(dados, 100, QStringLiteral("OFF")));
    EXPECT_TRUE(offline.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
    // The accent of "conexão" is gone in the XML, although the field holds it before the XML is
    // written.
    EXPECT_TRUE(offline.contains(QStringLiteral("<xJust>Problema de conexao Internet</xJust>")));
    EXPECT_TRUE(offline.contains(QStringLiteral("<CPF>12345678909</CPF>")));

    // Simples Nacional: CSOSN 101 sent as 101, origin 8 as 8, an ICMS relief, a fuel item,
    // card payments.
    sql("UPDATE EMPRESA SET CRT = 1");
    // CRT 1 makes the CSOSN count. Only the first line is changed to 101, and origin and benefit
    // go to its product, 10; the fuel data goes to product 11.
    sql("UPDATE NFCE_DETALHE SET CSOSN = '101' WHERE CODIGO = 1");
    sql("UPDATE PRODUTO SET ORIGEM = 8, COD_BENEFICIO = 'SP810001', MOTIVO_DESONERACAO = 8 WHERE CODIGO = 10");
    sql("UPDATE PRODUTO SET COMBUSTIVEL = 'S', ANP = '320102001', GLP = 0, GNN = 0, GNI = 0, PESO_LIQ = 0 "
        "WHERE CODIGO = 11");
    // UPDATE OR INSERT works whether or not the SP row exists. The relief on product 10 needs this
    // internal rate.
    sql("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, SP) VALUES ('SP', 18) MATCHING (ORIGEM)");
    sql("DELETE FROM VENDAS_FPG");
    // Form 2 is the credit card and form 3 the debit card. 30.00 + 12.00 covers the 42.00 with no
    // cash, so the change is set to zero.
    pagamento(1, 100, 2, "30.00");
    pagamento(2, 100, 3, "12.00");
    sql("UPDATE NFCE_MASTER SET TROCO = 0");
    const QString simples = assinada(emissaoDaVenda(dados, 100));
    EXPECT_TRUE(simples.contains(QStringLiteral("<ICMSSN101><orig>8</orig><CSOSN>101</CSOSN>"))) << simples.toStdString();
    EXPECT_TRUE(simples.contains(QStringLiteral("<cProdANP>320102001</cProdANP>")));
    EXPECT_TRUE(simples.contains(QStringLiteral("<tPag>03</tPag>")));
    EXPECT_TRUE(simples.contains(QStringLiteral("<tpIntegra>2</tpIntegra>")));
}

TEST_F(PreenchimentoNFCeBanco, SimuladorDaSefazAutoriza)
{
    if (!SimuladorSefaz::disponivel())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível em " << SimuladorSefaz::programa().toStdString();
    SimuladorSefaz sim(kCNPJEmitente, opcoesSimulador());
    QString erro;
    // The simulator has to be running before its address is used, and its CA file is given to the
    // TLS layer before the first message is sent.
    ASSERT_TRUE(sim.iniciar(&erro)) << erro.toStdString();
    TDFeSSL& ssl = componentes.VORaNFe.SSL();
    ssl.ArquivoCertificadosCA = sim.ca();

    // Each sending has its own number and code, so the simulator receives two distinct documents
    // and not the same one twice.
    const struct {
        const char* tipo;
        int numero;
        const char* cnf;
    } envios[] = {{"ON", 321, "58203917"}, {"OFF", 322, "41830295"}};
    for (const auto& env : envios) {
        const char* tipo = env.tipo;
        sql("UPDATE NFCE_MASTER SET NUMERO = ?, CNF = ?", {env.numero, QString::fromLatin1(env.cnf)});
        EmissaoNFCe e = emissaoDaVenda(dados, 100, QString::fromLatin1(tipo));
        // An issue time one minute back keeps the document from being dated ahead of the moment it
        // is received.
        e.agora = QDateTime::currentDateTime().addSecs(-60);
        notas().Clear();
        NotaFiscal& nota = GerarNFCe(dados, componentes, e);
        // Signing comes first: the validation and the envelope both need the finished, signed
        // document.
        nota.Assinar();
        nota.Validar();
        const QString resposta = ssl.Enviar(envelopeAutorizacao(nota.XMLAssinado()), sim.url(QStringLiteral("/ws/NFeAutorizacao4")), {});
        // The status is looked for inside infProt, which concerns the single document, because the
        // response also has a status for the batch. The key must match too, so that the answer is
        // known to be about this document.
        const QString prot = trecho(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
        EXPECT_TRUE(prot.contains(QStringLiteral("<cStat>100</cStat>"))) << tipo << ": " << resposta.toStdString();
        EXPECT_TRUE(prot.contains(QStringLiteral("<chNFe>") + nota.NumID() + QStringLiteral("</chNFe>"))) << tipo;
    }
}

} // namespace
