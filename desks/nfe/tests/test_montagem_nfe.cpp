// The NF-e document built from its rows: each case changes a small source and looks at the
// fields of the model it gives, without a database.
#include "desks/nfe/montagem_nfe.h"
#include "fiscal/nfe/document/nfe.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

using namespace quorel;
using namespace quorel::issuing;

namespace {

// Turns a decimal literal with a point into a Currency. The parse result is dereferenced without a
// check, so each literal passed here has to be a number that Currency::parse accepts.
Currency montagemValor(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// A sale of one pen to a taxpayer company in the same state, by a company of the normal regime.
FonteNFe fonteMontagem()
{
    // Every case starts from this one source and overwrites a few keys. Several values here are
    // bait that a plain sale has to ignore, so changing one of them can quietly empty a case of
    // its meaning.
    FonteNFe f;
    f.nfe = {{"CODIGO", 50}, {"NUMERO", 123}, {"SERIE", "1"}, {"CNF", "12345678"}, {"DATA_EMISSAO", QDate(2026, 12, 13)}, {"DATA_SAIDA", QDate(2026, 12, 14)}, {"MOVIMENTO", "S"}, {"FINALIDADE", "0"}, {"CFOP", 5102}, {"CONSUMIDOR_FINAL", "N"}, {"ID_CLIENTE", 3}, {"ID_TRANSPORTADOR", QVariant()}, {"TIPO_FRETE", "0"}, {"INDPAG", 0}, {"TPPAG", 0}, {"SUBTOTAL", "100.00"}, {"TOTAL", "100.00"}, {"BASEICMS", "100.00"}, {"TOTALICMS", "18.00"}, {"TRIB_FED", "13.45"}, {"TRIB_EST", "18.00"}, {"QVOL", 1}, {"ESPECIE", "CAIXA"}, {"PESOL", "0.500"}, {"PESOB", "0.600"}, {"OBSCONTRIBUINTE", "Pedido 9"}, {"OBSFISCO", ""}, {"NPEDIDO", "PC-77"}};
    f.empresa = {{"CNPJ", "06.157.250/0001-16"}, {"IE", "110.042.490.114"}, {"RAZAO", "LOJA UM LTDA"}, {"FANTASIA", "LOJA UM"}, {"FONE", "(11) 3333-4444"}, {"CEP", "01001-000"}, {"ENDERECO", "Rua A"}, {"NUMERO", "10"}, {"BAIRRO", "Centro"}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}, {"ID_UF", 35}, {"ID_CIDADE", 3550308}, {"CRT", 3}, {"INFORMAR_GTIN", "N"}, {"CNAE", "4751-2/01"}};
    f.parametros = {{"FORMAEMISSAO", 0}, {"AMBIENTE", 1}, {"UF", "SP"}, {"TRANSPORTADOR_PADRAO", QVariant()}};
    f.config = {{"CNPJ", "11.222.333/0001-81"}, {"CONTATO", "Suporte"}, {"EMAIL_SUPORTE", "s@q.com.br"}, {"FONE1", "(11)4000-1234"}};
    // The recipient is an optional hash, which is why cases write through (*f.destinatario) and
    // one case resets it. ISENTO "0" together with an IE is what makes it a contributor.
    f.destinatario = QVariantHash {{"CNPJ", "11.222.333/0001-81"}, {"RAZAO", "COMERCIO LTDA"}, {"ISENTO", "0"}, {"IE", "110.042.490.114"}, {"FONE1", "(11) 5555-6666"}, {"CEP", "01310-100"}, {"ENDERECO", "Av Paulista"}, {"NUMERO", "1000"}, {"BAIRRO", "Bela Vista"}, {"CODMUN", 3550308}, {"MUNICIPIO", "SAO PAULO"}, {"UF", "SP"}};
    f.descricaoCfop = QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS");
    ItemFonteNFe i;
    // The ST base of 140.00 and ST tax of 7.20 are filled in although CST 000 is not ST. The
    // simple sale expects them to be left out, and the CST 110 case expects the same figures to
    // appear.
    i.item = {{"ITEM", 1}, {"ID_PRODUTO", 10}, {"COD_BARRA", "7891000000011"}, {"NCM", "84713012"}, {"CFOP", "5102"}, {"UNIDADE", "UN"}, {"QTD", "1.000"}, {"PRECO", "100.000"}, {"TOTAL", "100.00"}, {"CST", "000"}, {"CSOSN", "102"}, {"ALIQ_ICMS", "18.00"}, {"BASE_ICMS", "100.00"}, {"VALOR_ICMS", "18.00"}, {"CST_IPI", "99"}, {"CST_PIS", "01"}, {"CST_COFINS", "01"}, {"BASE_ICMS_ST", "140.00"}, {"VALOR_ICMS_ST", "7.20"}, {"COD_ENQ_IPI", "301"}};
    // COD_ENQ_IPI is 999 here and 301 on the item, so a test can tell which row was used: the sale
    // takes 999, the return takes 301.
    i.produto = {{"DESCRICAO", "CANETA AZUL"}, {"ORIGEM", 0}, {"COMBUSTIVEL", "N"}, {"MVA", "40.00"}, {"COD_ENQ_IPI", "999"}, {"MOTIVO_DESONERACAO", 8}};
    f.itens << i;
    f.aliquotaStDestino = montagemValor("18");
    return f;
}

// Builds the document with the number from the source's own row and a fixed issue moment, 13
// December 2026 at 10:30, so that dates can be compared exactly. An ErroMontagemNFe passes
// straight through to the caller.
TNFe montar(const FonteNFe& f)
{
    TNFe nfe;
    preencherNFe(f, f.nfe.value(QStringLiteral("NUMERO")).toString(), QDateTime(QDate(2026, 12, 13), QTime(10, 30)), nfe);
    return nfe;
}

// One table row: mudar edits a fresh copy of the base source, conferir inspects the document built
// from it, and nome identifies the case in a failure message.
struct CasoMontagem {
    const char* nome;
    std::function<void(FonteNFe&)> mudar;
    std::function<void(const TNFe&)> conferir;
};

} // namespace

// The DANFE prints the authorisation in the shop's zone (the authority answers in it): the issue
// and exit times are the shop's too, whatever zone the machine's clock is kept in.
TEST(MontagemNFe, EmissaoESaidaNaHoraDaLoja)
{
    const FonteNFe f = fonteMontagem();
    TNFe nfe;
    // 13:30 in UTC is 10:30 at the shop's offset of -03:00, so a document that kept the clock's
    // own zone would show three hours too many.
    const QDateTime utc(QDate(2026, 12, 13), QTime(13, 30), Qt::UTC);
    preencherNFe(f, f.nfe.value(QStringLiteral("NUMERO")).toString(), utc, nfe);
    EXPECT_EQ(nfe.Ide.dEmi.time(), QTime(10, 30));
    EXPECT_EQ(nfe.Ide.hSaiEnt.time(), QTime(10, 30));
    EXPECT_EQ(nfe.Ide.dSaiEnt.time(), QTime(10, 30));
    // QDateTime equality compares instants, not clock readings. Together with the 10:30 check
    // above, this proves the time was converted: merely relabelling 13:30 or 10:30 with another
    // zone would break one of the two.
    EXPECT_EQ(nfe.Ide.hSaiEnt, utc);
    EXPECT_EQ(nfe.Ide.dEmiFuso, QStringLiteral("-03:00"));
    EXPECT_EQ(nfe.Ide.dSaiEntFuso, QStringLiteral("-03:00"));
}

TEST(MontagemNFe, GruposPreenchidosPorCaso)
{
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // hash and the cases' edits would be lost. The item is looked up on each call, so it stays
    // valid after a case appends to the list.
    const auto item0 = [](FonteNFe& f) -> QVariantHash& { return f.itens[0].item; };
    const QList<CasoMontagem> casos {
        {"venda simples", [](FonteNFe&) {},
         [](const TNFe& n) {
        // The trailing space is the 30th character: "VENDA DE MERCADORIA ADQUIRIDA" has 29. The
        // text is therefore cut without being trimmed afterwards.
        EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA ")); // the first 30 characters
        EXPECT_EQ(n.Ide.modelo, 55);
        EXPECT_EQ(n.Ide.nNF, 123);
        EXPECT_EQ(n.Ide.cNF, 12345678);
        // The exit date comes from the row (the 14th) and its time of day from the issue moment
        // (10:30), since DATA_SAIDA holds a date only.
        EXPECT_EQ(n.Ide.dSaiEnt, QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        EXPECT_EQ(n.Ide.tpNF, TpcnTipoNFe::tnSaida);
        // The settings row has AMBIENTE 1, yet homologation is expected. The column must not be
        // read with the numbering of the tpAmb tag, in which 1 is production.
        EXPECT_EQ(n.Ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
        // The operation is internal because issuer and recipient are both in SP; the DIFAL case
        // moves the recipient to RJ and gets the interstate value.
        EXPECT_EQ(n.Ide.idDest, TpcnDestinoOperacao::doInterna);
        EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("06157250000116"));
        // The CEP is held as an integer, so "01001-000" loses its hyphen and its leading zero and
        // becomes 1001000.
        EXPECT_EQ(n.Emit.EnderEmit.CEP, 1001000);
        EXPECT_EQ(n.Emit.CNAE, QStringLiteral("4751201"));
        EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtRegimeNormal);
        EXPECT_EQ(n.Dest.indIEDest, TpcnindIEDest::inContribuinte);
        EXPECT_EQ(n.Dest.IE, QStringLiteral("110042490114"));
        EXPECT_EQ(n.Dest.EnderDest.fone, QStringLiteral("1155556666"));
        // The item has a real barcode, but the company's INFORMAR_GTIN is "N", which replaces it
        // with the fixed text.
        EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("SEM GTIN"));
        EXPECT_EQ(n.Det[0].Prod.xProd, QStringLiteral("CANETA AZUL"));
        EXPECT_EQ(n.Det[0].Prod.xPed, QStringLiteral("PC-77"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst00);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMS, montagemValor("18"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBCST, Currency());
        EXPECT_EQ(n.Det[0].Imposto.ICMS.motDesICMS, TpcnMotivoDesoneracaoICMS::mdiOutros);
        EXPECT_EQ(n.Det[0].Imposto.IPI.cEnq, QStringLiteral("999"));
        EXPECT_EQ(n.Det[0].Imposto.IPI.CST, TpcnCstIpi::ipi99);
        // The approximate tax stays off the item; only the total carries it, as TRIB_FED 13.45
        // plus TRIB_EST 18.00, which is 31.45.
        EXPECT_EQ(n.Det[0].Imposto.vTotTrib, Currency());
        EXPECT_EQ(n.Total.ICMSTot.vNF, montagemValor("100"));
        EXPECT_EQ(n.Total.ICMSTot.vTotTrib, montagemValor("31.45"));
        EXPECT_EQ(n.Transp.modFrete, TpcnModalidadeFrete::mfContaEmitente);
        EXPECT_TRUE(n.Transp.Transporta.xNome.isEmpty());
        // The count is asserted, not merely expected, because the next line indexes the volume.
        // The assertion leaves this lambda only, and the loop goes on to the next case.
        ASSERT_EQ(n.Transp.Vol.Count(), 1);
        EXPECT_EQ(n.Transp.Vol[0].esp, QStringLiteral("CAIXA"));
        ASSERT_EQ(n.pag.Count(), 1);
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpDinheiro);
        EXPECT_EQ(n.pag[0].vPag, Currency());
        EXPECT_EQ(n.Cobr.Dup.Count(), 0);
        EXPECT_EQ(n.autXML.Count(), 0);
        EXPECT_TRUE(n.infRespTec.CNPJ.isEmpty());
        // The tax sentence comes first, with a decimal comma, followed by the contributor's note
        // on its own line. The leading space belongs to the text and is compared too.
        EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral(" Fonte IBPT - Valor Aprox.Tributos R$31,45\r\nPedido 9\r\n"));
        EXPECT_EQ(n.compra.xPed, QStringLiteral("PC-77"));
         }},
        {"devolução de saída sem base declara Simples e usa CSOSN",
         [](FonteNFe& f) {
        // On an outgoing return the declared regime follows the ICMS base instead of the company's
        // CRT. With a base of zero the document declares Simples although CRT is 3, and the item
        // is classified by CSOSN 900.
        f.nfe["FINALIDADE"] = "3";
        f.nfe["BASEICMS"] = "0";
        f.itens[0].item["ALIQ_ICMS"] = "0";
        f.itens[0].item["CSOSN"] = "900";
         },
         [](const TNFe& n) {
        EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtSimplesNacional);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn900);
        EXPECT_EQ(n.Det[0].Imposto.IPI.cEnq, QStringLiteral("301")); // the item's, on a return
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpSemPagamento);
        // TRIB_FED and TRIB_EST still hold 13.45 and 18.00 in the source; a return must not add
        // them up.
        EXPECT_EQ(n.Total.ICMSTot.vTotTrib, Currency());
        }},
        {"devolução de saída com base declara regime normal; item sem alíquota usa CSOSN",
         [item0](FonteNFe& f) {
        f.nfe["FINALIDADE"] = "3";
        f.nfe["BASEICMS"] = "10.00";
        // The copy is taken before the first item's CST becomes 020, so the second item keeps CST
        // 000 and differs by its zero rate. That rate alone must send it to CSOSN 400, even though
        // the document as a whole declares the normal regime.
        ItemFonteNFe segundo = f.itens[0];
        segundo.item["ITEM"] = 2;
        segundo.item["ALIQ_ICMS"] = "0";
        segundo.item["CSOSN"] = "400";
        f.itens << segundo;
        item0(f)["CST"] = "020";
         },
         [](const TNFe& n) {
        EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtRegimeNormal);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst20);
        EXPECT_EQ(n.Det[1].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn400);
        }},
        {"CRT 2 declara 2 e usa a lista do regime normal", [](FonteNFe& f) { f.empresa["CRT"] = 2; },
         [](const TNFe& n) {
        // CRT 2 keeps its own code in the issuer group but is treated like the normal regime on
        // the items: CST is filled and CSOSN stays empty.
        EXPECT_EQ(n.Emit.CRT, TpcnCRT::crtSimplesExcessoReceita);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst00);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosnVazio);
         }},
        {"CST 100 não é ST", [item0](FonteNFe& f) { item0(f)["CST"] = "100"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Det[0].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeNacional); // the product's origin, not the CST's
        // Only the last two digits of the stored CST classify the tax; the first is an origin
        // digit. "100" ends in 00 and is not ST, although its first two characters read "10".
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBCST, Currency());
         }},
        {"CST 110 é ST com a alíquota interna do destino", [item0](FonteNFe& f) { item0(f)["CST"] = "110"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst10);
        // "110" ends in 10, so the ST figures of the row now appear. They agree with each other:
        // 100.00 plus a margin of 40% is 140.00, and 18% of that, 25.20, less the 18.00 already
        // due leaves 7.20.
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vBCST, montagemValor("140"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.pICMSST, montagemValor("18"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.pMVAST, montagemValor("40"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMSST, montagemValor("7.2"));
         }},
        {"diferimento", [item0](FonteNFe& f) {
              item0(f)["CST"] = "051";
              // 33.33% of the item's 18.00 of ICMS is 5.9994, stored rounded as 6.00. Both the
              // percentage and the amount are expected exactly as the row gives them.
              item0(f)["PICMSDEFERIDO"] = "33.33";
              item0(f)["VICMSDEFERIDO"] = "6.00"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, TpcnCSTIcms::cst51);
        EXPECT_EQ(n.Det[0].Imposto.ICMS.pDif, montagemValor("33.33"));
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMSDif, montagemValor("6"));
         }},
        {"DIFAL ao consumidor final de outro estado", [item0](FonteNFe& f) {
              f.nfe["CONSUMIDOR_FINAL"] = "S";
              // The header totals are set apart from the item's values because the document's
              // totals are checked too. The figures fit a base of 100.00: the gap between 20% and
              // 12% gives 8.00, and the 2% fund gives 2.00.
              f.nfe["VFCPUFDEST"] = "2.00";
              f.nfe["VICMSUFDEST"] = "8.00";
              (*f.destinatario)["UF"] = "RJ";
              item0(f)["VBCUFDEST"] = "100.00";
              item0(f)["VFCP"] = "2.00";
              item0(f)["PICMSUFDEST"] = "20.00";
              item0(f)["PICMSINTER"] = "12.00";
              item0(f)["PICMSINTERPART"] = "100.00";
              item0(f)["VICMSUFDEST"] = "8.00";
              item0(f)["VFCPUFDEST"] = "2.00"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Ide.idDest, TpcnDestinoOperacao::doInterestadual);
        EXPECT_EQ(n.Ide.indFinal, TpcnConsumidorFinal::cfConsumidorFinal);
        EXPECT_EQ(n.Det[0].Imposto.ICMSUFDest.vBCUFDest, montagemValor("100"));
        // No separate column is set for the fund's base: it has to equal the base of the
        // destination state's ICMS, 100.
        EXPECT_EQ(n.Det[0].Imposto.ICMSUFDest.vBCFCPUFDest, montagemValor("100"));
        EXPECT_EQ(n.Det[0].Imposto.ICMSUFDest.pFCPUFDest, montagemValor("2"));
        EXPECT_EQ(n.Det[0].Imposto.ICMSUFDest.vICMSUFDest, montagemValor("8"));
        EXPECT_EQ(n.Total.ICMSTot.vFCPUFDest, montagemValor("2"));
        EXPECT_EQ(n.Total.ICMSTot.vICMSUFDest, montagemValor("8"));
         }},
        {"telefone: o primeiro não vazio, CELULAR1", [](FonteNFe& f) {
              (*f.destinatario)["FONE1"] = "  ";
              (*f.destinatario)["CELULAR1"] = "(21) 99999-8888"; },
         [](const TNFe& n) { EXPECT_EQ(n.Dest.EnderDest.fone, QStringLiteral("21999998888")); }},
        {"telefone: todos vazios", [](FonteNFe& f) { (*f.destinatario)["FONE1"] = ""; },
         [](const TNFe& n) { EXPECT_TRUE(n.Dest.EnderDest.fone.isEmpty()); }},
        {"não contribuinte sem IE", [](FonteNFe& f) { (*f.destinatario)["ISENTO"] = "2"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Dest.indIEDest, TpcnindIEDest::inNaoContribuinte);
        // The row still holds an IE; a recipient marked "2" must go out without it.
        EXPECT_TRUE(n.Dest.IE.isEmpty());
         }},
        {"GTIN informado, mas 777 é SEM GTIN", [item0](FonteNFe& f) {
              f.empresa["INFORMAR_GTIN"] = "S";
              // The second item is added to show that the "777" rule acts per item: with barcodes
              // switched on, the first item keeps its own code while the second falls back to the
              // fixed text.
              ItemFonteNFe segundo = f.itens[0];
              segundo.item["ITEM"] = 2;
              segundo.item["COD_BARRA"] = "777";
              f.itens << segundo;
              item0(f)["COD_BARRA"] = "7891000000011"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Det[0].Prod.cEAN, QStringLiteral("7891000000011"));
        EXPECT_EQ(n.Det[0].Prod.cEANTrib, QStringLiteral("7891000000011"));
        EXPECT_EQ(n.Det[1].Prod.cEAN, QStringLiteral("SEM GTIN"));
        EXPECT_EQ(n.Det[1].Prod.cEANTrib, QStringLiteral("SEM GTIN"));
         }},
        {"ajuste não referencia", [](FonteNFe& f) {
              // The key is present in the source and must still be left out, because purpose 2
              // carries no reference.
              f.nfe["FINALIDADE"] = "2";
              f.referencias << QStringLiteral("35261206157250000116550010000001231123456789"); },
         [](const TNFe& n) { EXPECT_EQ(n.Ide.NFref.Count(), 0); }},
        {"CFOP 5929 referencia em qualquer finalidade", [](FonteNFe& f) {
              // The purpose stays "0", an ordinary sale, so it is the CFOP alone that lets the
              // reference through.
              f.nfe["CFOP"] = 5929;
              f.referencias << QStringLiteral("35261206157250000116550010000001231123456789"); },
         [](const TNFe& n) {
        ASSERT_EQ(n.Ide.NFref.Count(), 1);
        EXPECT_EQ(n.Ide.NFref[0].refNFe, QStringLiteral("35261206157250000116550010000001231123456789"));
         }},
        {"frete 5: sem frete e sem transportador", [](FonteNFe& f) {
              // A carrier id is set but no carrier row is supplied. With freight type 5 this must
              // neither fill the carrier group nor fail, whereas the same gap under freight type 0
              // raises kErroTransportadorNFe in the failure test below.
              f.nfe["TIPO_FRETE"] = "5";
              f.nfe["ID_TRANSPORTADOR"] = 7; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Transp.modFrete, TpcnModalidadeFrete::mfSemFrete);
        EXPECT_TRUE(n.Transp.Transporta.CNPJCPF.isEmpty());
         }},
        {"transportador que não é o padrão", [](FonteNFe& f) {
              f.nfe["TIPO_FRETE"] = "1";
              f.nfe["ID_TRANSPORTADOR"] = 7;
              f.transportadora = QVariantHash { { "CNPJ", "11.222.333/0001-81" }, { "NOME", "TRANSPORTES LTDA" }, { "IE", "ISENTO" },
                                                { "PESSOA", "JURÍDICA" }, { "ENDERECO", "Rua B" }, { "CIDADE", "CAMPINAS" }, { "UF", "SP" } }; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Transp.modFrete, TpcnModalidadeFrete::mfContaDestinatario);
        // The carrier's CNPJ keeps its punctuation here, unlike the issuer's, which is reduced to
        // digits.
        EXPECT_EQ(n.Transp.Transporta.CNPJCPF, QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(n.Transp.Transporta.IE, QStringLiteral("ISENTO"));
        EXPECT_EQ(n.Transp.Transporta.xMun, QStringLiteral("CAMPINAS"));
         }},
        {"a prazo sem parcelas não cobra", [](FonteNFe& f) { f.nfe["INDPAG"] = 1; },
         [](const TNFe& n) {
        // Being a credit sale is not enough to open the billing group; it needs instalments. The
        // payment still says it is deferred.
        EXPECT_EQ(n.Cobr.Dup.Count(), 0);
        EXPECT_EQ(n.pag[0].indPag, TpcnIndicadorPagamento::ipPrazo);
         }},
        {"a prazo em três parcelas", [](FonteNFe& f) {
              f.nfe["INDPAG"] = 1;
              f.nfe["TPPAG"] = 9;
              // The extra cent goes to the first instalment so that 33.34 + 33.33 + 33.33 closes
              // at exactly 100.00, the net amount of the invoice.
              f.duplicatas = { { QDate(2027, 1, 12), montagemValor("33.34") },
                               { QDate(2027, 2, 11), montagemValor("33.33") },
                               { QDate(2027, 3, 13), montagemValor("33.33") } }; },
         [](const TNFe& n) {
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpDuplicataMercantil);
        EXPECT_EQ(n.Cobr.Fat.nFat, QStringLiteral("123"));
        EXPECT_EQ(n.Cobr.Fat.vLiq, montagemValor("100"));
        ASSERT_EQ(n.Cobr.Dup.Count(), 3);
        // The instalment's number is its position, counted from 1 and padded to three digits.
        EXPECT_EQ(n.Cobr.Dup[0].nDup, QStringLiteral("001"));
        EXPECT_EQ(n.Cobr.Dup[2].nDup, QStringLiteral("003"));
        EXPECT_EQ(n.Cobr.Dup[0].vDup, montagemValor("33.34"));
        EXPECT_EQ(n.Cobr.Dup[1].dVenc.date(), QDate(2027, 2, 11));
         }},
        {"cartão de crédito Elo não integrado", [](FonteNFe& f) {
              f.nfe["TPPAG"] = 2;
              // The row uses its own numbering, not that of the document's tags: TPINTEGRA 1 means
              // not integrated, and TPBANDEIRA 5 means Elo.
              f.nfe["TPINTEGRA"] = 1;
              f.nfe["TPBANDEIRA"] = 5;
              f.nfe["CNPJ_CARTAO"] = "01.027.058/0001-91";
              f.nfe["NUMERO_AUTORIZACAO"] = "A123"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.pag[0].tPag, TpcnFormaPagamento::fpCartaoCredito);
        EXPECT_EQ(n.pag[0].tpIntegra, TtpIntegra::tiPagNaoIntegrado);
        EXPECT_EQ(n.pag[0].tBand, TpcnBandeiraCartao::bcElo);
        EXPECT_EQ(n.pag[0].cAut, QStringLiteral("A123"));
         }},
        {"placa de sete caracteres", [](FonteNFe& f) {
              // The plate goes in only at seven characters, joined to UFPLACA with a hyphen and
              // placed after everything else in the complementary text. The next case has six
              // characters and adds nothing.
              f.nfe["PLACA"] = "ABC1234";
              f.nfe["UFPLACA"] = "SP"; },
         [](const TNFe& n) { EXPECT_TRUE(n.InfAdic.infCpl.endsWith(QStringLiteral("\r\n Placa Veículo:ABC1234-SP"))); }},
        {"placa de seis caracteres não entra", [](FonteNFe& f) { f.nfe["PLACA"] = "ABC123"; },
         [](const TNFe& n) { EXPECT_FALSE(n.InfAdic.infCpl.contains(QStringLiteral("Placa"))); }},
        {"Bahia tem um leitor autorizado", [](FonteNFe& f) { f.parametros["UF"] = "BA"; },
         [](const TNFe& n) {
        // The state is read from the settings row: the company row still says SP in this case.
        ASSERT_EQ(n.autXML.Count(), 1);
        EXPECT_EQ(n.autXML[0].CNPJCPF, QStringLiteral("13937073000156"));
         }},
        {"crédito do Simples no texto complementar", [item0](FonteNFe& f) {
              // 2.56% of 100.00 is a credit of 2.56. The credit sentence must come ahead of the
              // tax sentence, hence the check on the start of the text.
              f.empresa["ALIQUOTA_SIMPLES"] = "2.56";
              item0(f)["CSOSN"] = "101"; },
         [](const TNFe& n) {
        EXPECT_TRUE(n.InfAdic.infCpl.startsWith(QStringLiteral(
            "PERMITE O APROVEITAMENTO DE CRÉDITO NO VALOR DE  R$ 2,56 CORRESPONDENTE A ALÍQUOTA DE 2,56% NOS TERMOS DO ARTIGO 23 DA LC 123 Fonte IBPT")))
            << n.InfAdic.infCpl.toStdString();
         }},
        {"responsável técnico", [](FonteNFe& f) { f.empresa["RESPONSAVEL_TECNICO"] = "S"; },
         [](const TNFe& n) {
        // These fields come from the config row, not from the issuing company, and only when the
        // company has RESPONSAVEL_TECNICO "S"; the simple sale expects the group empty.
        EXPECT_EQ(n.infRespTec.CNPJ, QStringLiteral("11222333000181"));
        EXPECT_EQ(n.infRespTec.fone, QStringLiteral("1140001234"));
        EXPECT_TRUE(n.infRespTec.hashCSRT.isEmpty());
         }},
        {"contingência", [](FonteNFe& f) {
              f.parametros["FORMAEMISSAO"] = 6;
              f.nfe["MOTIVO_CONTIGENCIA"] = "SEFAZ FORA DO AR HA MAIS DE UMA HORA"; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Ide.tpEmis, TpcnTipoEmissao::teSVCRS);
        // Contingency is dated at midnight of the issue day, not at the 10:30 of the issue itself.
        EXPECT_EQ(n.Ide.dhCont, QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
        EXPECT_EQ(n.Ide.xJust, QStringLiteral("SEFAZ FORA DO AR HA MAIS DE UMA HORA"));
         }},
        {"desoneração do item substitui o motivo do produto", [item0](FonteNFe& f) {
              item0(f)["VICMSDESON"] = "5.00";
              item0(f)["MOTDESICMS"] = 2; },
         [](const TNFe& n) {
        EXPECT_EQ(n.Det[0].Imposto.ICMS.vICMSDeson, montagemValor("5"));
        // The product's reason is 8, which the simple sale shows as mdiOutros. The item's own
        // reason 2 takes its place.
        EXPECT_EQ(n.Det[0].Imposto.ICMS.motDesICMS, TpcnMotivoDesoneracaoICMS::mdiProdutorAgropecuario);
         }},
        };
    for (const CasoMontagem& c : casos) {
        SCOPED_TRACE(c.nome);
        // The source is rebuilt for each case, so no edit leaks into the next one and the order of
        // the table does not matter.
        FonteNFe f = fonteMontagem();
        c.mudar(f);
        c.conferir(montar(f));
    }
}

TEST(MontagemNFe, GrupoQueFalhaDaSuaMensagemComACausa)
{
    // Each row breaks one group of the document and names the message expected for it. Item
    // failures end with the item's number, here "1".
    const QList<std::tuple<const char*, std::function<void(FonteNFe&)>, QString>> casos {
        {"ISENTO vazio", [](FonteNFe& f) { (*f.destinatario)["ISENTO"] = ""; }, kErroDestinatarioNFe},
        {"CEP do destinatário com letras", [](FonteNFe& f) { (*f.destinatario)["CEP"] = "0131A-100"; }, kErroDestinatarioNFe},
        {"destinatário ausente", [](FonteNFe& f) { f.destinatario.reset(); }, kErroDestinatarioNFe},
        {"CEP do emitente vazio", [](FonteNFe& f) { f.empresa["CEP"] = ""; }, kErroEmitenteNFe},
        {"série não numérica", [](FonteNFe& f) { f.nfe["SERIE"] = "A"; }, kErroIdentificacaoNFe},
        {"transportador ausente", [](FonteNFe& f) { f.nfe["ID_TRANSPORTADOR"] = 9; }, kErroTransportadorNFe},
        {"ANP não numérico", [](FonteNFe& f) {
             // The base product is not a fuel, so COMBUSTIVEL must be switched on as well for the
             // bad ANP code to matter.
             f.itens[0].produto["COMBUSTIVEL"] = "S";
             f.itens[0].produto["ANP"] = "GASOLINA";
         },
         kErroProdutoNFe + QStringLiteral("1")},
        {"ST sem alíquota do estado", [](FonteNFe& f) {
             f.itens[0].item["CST"] = "010";
             // The source carries the failed rate lookup as text. It turns into an error only when
             // an item really is ST, hence the CST 010 set alongside it.
             f.erroAliquotaSt = QStringLiteral("Campo 'XX' não encontrado.");
         },
         kErroProdutoNFe + QStringLiteral("1")},
    };
    for (const auto& [nome, mudar, mensagem] : casos) {
        SCOPED_TRACE(nome);
        FonteNFe f = fonteMontagem();
        mudar(f);
        try {
            montar(f);
            // Reached only when no exception came, which would otherwise let the case pass
            // unnoticed. An exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "montou";
        } catch (const ErroMontagemNFe& e) {
            EXPECT_EQ(e.mensagem(), mensagem);
            // The cause has to be there, but its wording is left open; only the message shown to
            // the user is pinned.
            EXPECT_FALSE(e.detalhe().isEmpty());
        }
    }
}
