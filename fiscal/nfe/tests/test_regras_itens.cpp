// Business rules about the items, the note's totals against the sums of its items, and the
// payments: for each rule, a valid note and the change that fires it, with the exact lines.
#include "regras_apoio.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

using P = TParametrosRegrasNegocio;

// Returns a reference into the note, so a lambda that writes through it changes the note under
// test itself. The note must already hold one item.
TDetCollectionItem& item(TNFe& n) { return n.Det[0]; }
// Same reference semantics as item(), one level deeper; with a copy here the changes below would
// be lost and no rule would fire.
TProd& prod(TNFe& n) { return n.Det[0].Prod; }

// The check digit holds. Weighting the first twelve digits 1, 3, 1, 3 and so on gives 73, and 80 -
// 73 = 7, the last digit.
const QString kGTIN = u"7891000315507"_s;
// Same twelve digits ending in 8 instead of 7, so the code differs from the good one by nothing
// but its check digit.
const QString kGTINDigitoErrado = u"7891000315508"_s;
// The check digit is right on purpose: 3 + 8 x 3 + 1 = 28, and 30 - 28 = 2. That leaves the prefix
// as the sole thing to refuse, which keeps 611 and 612 out of the expected lines.
const QString kGTINPrefixoInexistente = u"3810000000002"_s;
// The product code that makes the GLP rules apply. Another code with a GLP percentage gets 461
// instead, as a later case shows.
constexpr int kGLP = 210203001;

// A liquefied-petroleum-gas item as the NF-e asks for it.
void glp(TNFe& n)
{
    // Each value below answers one rule, so a case can call this and then spoil a single field:
    // vPart for 856, uTrib for 854, and the three percentages for 855.
    TComb& c = prod(n).comb;
    c.cProdANP = kGLP;
    c.descANP = u"GLP"_s;
    // The percentages pGLP, pGNn and pGNi must add up to 100. The other two are not set here, so
    // this one carries the whole sum.
    c.pGLP = dinheiro("100");
    c.vPart = dinheiro("110");
    prod(n).uTrib = u"KG"_s;
}

// Rules that do not depend on layout 4.00, a good part of them refusing in an NFC-e (model 65)
// what an NF-e may carry. A row holds a name, the model, the change made to the valid note and the
// lines expected from it; an empty list means that no rule may fire.
TEST(RegrasItens, TodosOsModelosENFCe)
{
    // The ICMS rows pin down a tolerance of 0.01, inclusive and in both directions. The product is
    // 1.89, so 1.90 passes, while 1.91 and 1.8799 (0.0101 below) fire 528. They set the item and
    // the note's total together, because changing the item alone would also bring in 532.
    conferirCasos({
        {"NCM incompleto", 65, [](TNFe& n, P&) { prod(n).NCM = u"2106"_s; }, {u"777-Rejeição: Obrigatória a informação do NCM completo [nItem: 1]"_s}},
        {"CFOP fora da lista da NFC-e", 65, [](TNFe& n, P&) { prod(n).CFOP = u"5.910"_s; }, {u"725-Rejeição: NFC-e com CFOP inválido [nItem: 1]"_s}},
        {"sem CFOP", 65, [](TNFe& n, P&) { prod(n).CFOP.clear(); }, {u"725-Rejeição: NFC-e com CFOP inválido [nItem: 1]"_s}},
        {"CFOP 5405", 65, [](TNFe& n, P&) { prod(n).CFOP = u"5405"_s; }, {}},
        // Left out of every sum, so every total that counted it disagrees.
        {"item fora do total", 65, [](TNFe& n, P&) { prod(n).IndTot = TpcnIndicadorTotal::itNaoSomaTotalNFe; }, {u"774-Rejeição: NFC-e com indicador de item não participante do total [nItem: 1]"_s, u"531-Rejeição: Total da BC ICMS difere do somatório dos itens"_s, u"532-Rejeição: Total do ICMS difere do somatório dos itens"_s, u"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"_s, u"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"_s, u"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"_s, u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        {"chassi", 65, [](TNFe& n, P&) { prod(n).veicProd.chassi = u"9BWZZZ377VT004251"_s; }, {u"736-Rejeição: NFC-e com grupo de Veículos novos [nItem: 1]"_s}},
        {"medicamento", 65, [](TNFe& n, P&) { prod(n).med.New(); }, {u"737-Rejeição: NFC-e com grupo de Medicamentos [nItem: 1]"_s}},
        {"arma", 65, [](TNFe& n, P&) { prod(n).arma.New(); }, {u"738-Rejeição: NFC-e com grupo de Armamentos [nItem: 1]"_s}},
        {"RECOPI", 65, [](TNFe& n, P&) { prod(n).nRECOPI = u"20130000000000000001"_s; }, {u"348-Rejeição: NFC-e com grupo RECOPI [nItem: 1]"_s}},
        {"CST 50", 65, [](TNFe& n, P&) { item(n).Imposto.ICMS.CST = TpcnCSTIcms::cst50; }, {u"766-Rejeição: NFC-e com CST 50-Suspensão [nItem: 1]"_s}},
        {"CST 51", 65, [](TNFe& n, P&) { item(n).Imposto.ICMS.CST = TpcnCSTIcms::cst51; }, {u"740-Rejeição: NFC-e com CST 51-Diferimento [nItem: 1]"_s}},
        {"partilha 10", 65, [](TNFe& n, P&) { item(n).Imposto.ICMS.CST = TpcnCSTIcms::cstPart10; }, {u"741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: 1]"_s}},
        {"enquadramento do IPI", 65, [](TNFe& n, P&) { item(n).Imposto.IPI.cEnq = u"999"_s; }, {u"742-Rejeição: NFC-e com grupo do IPI [nItem: 1]"_s}},
        {"IOF de importação", 65, [](TNFe& n, P&) { item(n).Imposto.II.vIOF = dinheiro("1"); }, {u"743-Rejeição: NFC-e com grupo do II [nItem: 1]"_s}},
        {"CFOP de importação", 65, [](TNFe& n, P&) { prod(n).CFOP = u"3.102"_s; }, {u"725-Rejeição: NFC-e com CFOP inválido [nItem: 1]"_s, u"743-Rejeição: NFC-e com grupo do II [nItem: 1]"_s}},
        {"PIS-ST", 65, [](TNFe& n, P&) { item(n).Imposto.PISST.vPIS = dinheiro("0.50"); }, {u"746-Rejeição: NFC-e com grupo do PIS-ST [nItem: 1]"_s}},
        {"COFINS-ST", 65, [](TNFe& n, P&) { item(n).Imposto.COFINSST.vBC = dinheiro("1"); }, {u"749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: 1]"_s}},
        {"GLP sem valor de partida", 55, [](TNFe& n, P&) {
             // Has to come before the next line, since glp() fills vPart in and would undo the
             // clearing.
             glp(n);
             prod(n).comb.vPart = {};
         },
         {u"856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: 1]"_s}},
        {"GLP completo", 55, [](TNFe& n, P&) { glp(n); }, {}},
        {"ICMS a 0,01 do produto", 55, [](TNFe& n, P&) { item(n).Imposto.ICMS.vICMS = n.Total.ICMSTot.vICMS = dinheiro("1.90"); }, {}},
        {"ICMS a 0,02 do produto", 65, [](TNFe& n, P&) { item(n).Imposto.ICMS.vICMS = n.Total.ICMSTot.vICMS = dinheiro("1.91"); }, {u"528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]"_s}},
        {"ICMS a 0,0101 do produto", 55, [](TNFe& n, P&) { item(n).Imposto.ICMS.vICMS = n.Total.ICMSTot.vICMS = dinheiro("1.8799"); }, {u"528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]"_s}},
        {"isenção para a ZFM sem Suframa", 55, [](TNFe& n, P&) { item(n).Imposto.ICMS.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiSuframa; }, {u"625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: 1]"_s}},
        {"ISSQN sem inscrição municipal", 55, [](TNFe& n, P&) { item(n).Imposto.ISSQN.vBC = dinheiro("1"); }, {u"530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: 1]"_s}},
        {"ISSQN com inscrição municipal", 55, [](TNFe& n, P&) {
             // A service tax base is enough to make the item count as taxed by ISSQN; the row
             // above shows that it fires 530 on its own.
             item(n).Imposto.ISSQN.vBC = dinheiro("1");
             // The issuer's municipal registration is what silences 530.
             n.Emit.IM = u"12345"_s;
         },
         {}},
        {"município do ISSQN com dígito errado", 65, [](TNFe& n, P&) {
             // São Paulo is 3550308, so with 9 in the last place the code fails on its check digit
             // and nothing else.
             item(n).Imposto.ISSQN.cMunFG = 3550309;
             // Filled in so that 530, for a missing municipal registration, cannot join the
             // expected line.
             n.Emit.IM = u"12345"_s;
         },
         {u"287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: 1]"_s}},
        {"segundo item com NCM incompleto", 65, [](TNFe& n, P&) {
             // The fault goes into a second item to prove that the number in the brackets is that
             // of the offending item and not a fixed 1. The rest of the block keeps the larger
             // note consistent, so that 777 stays alone.
             TDetCollectionItem& d = novoItem(n, 2);
             d.Prod.NCM = u"210"_s;
             // The absence of a GTIN has to be stated in words; a blank cEAN would fire 889.
             d.Prod.cEAN = d.Prod.cEANTrib = u"SEM GTIN"_s;
             // An item left out of the total would fire 774 in an NFC-e, and the sums raised below
             // would no longer match.
             d.Prod.IndTot = TpcnIndicadorTotal::itSomaTotalNFe;
             TICMSTot& t = n.Total.ICMSTot;
             // The totals grow by the new item's own values rather than by literals, so they still
             // match if novoItem() changes its figures.
             t.vBC += d.Imposto.ICMS.vBC;
             t.vICMS += d.Imposto.ICMS.vICMS;
             t.vProd += d.Prod.vProd;
             t.vPIS += d.Imposto.PIS.vPIS;
             t.vCOFINS += d.Imposto.COFINS.vCOFINS;
             t.vNF += d.Prod.vProd;
             // The payment grows by the same amount as vNF, so the change already in the note
             // stays right. With items of 10.50, 20.00 paid against 10.50 becomes 30.50 against
             // 21.00, and the change is 9.50 both times.
             n.pag[0].vPag += d.Prod.vProd;
         },
         {u"777-Rejeição: Obrigatória a informação do NCM completo [nItem: 2]"_s}},
    });
}

// Product rules of layout 4.00: GTINs, the manufacturer's CNPJ, GLP, batch tracking and medicines.
// The row that moves the note to 3.10 shows that a missing GTIN is not refused there.
TEST(RegrasItens, ProdutoNaVersao400)
{
    conferirCasos({
        {"GTIN válidos", 65, [](TNFe& n, P&) { prod(n).cEAN = prod(n).cEANTrib = kGTIN; }, {}},
        // The prefix check judges the whole code, so a wrong digit also fails it.
        {"GTIN com dígito errado", 65, [](TNFe& n, P&) {
             prod(n).cEAN = kGTINDigitoErrado;
             // The taxable unit keeps a good code, so both lines come from cEAN. Leaving it
             // without a GTIN would invite 885 as well.
             prod(n).cEANTrib = kGTIN;
         },
         {u"611-Rejeição: GTIN (cEAN) inválido [nItem: 1]"_s, u"882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: 1]"_s}},
        {"GTIN de prefixo inexistente", 65, [](TNFe& n, P&) {
             // Passes the check digit and fails on the prefix, hence 882 without 611.
             prod(n).cEAN = kGTINPrefixoInexistente;
             prod(n).cEANTrib = kGTIN;
         },
         {u"882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: 1]"_s}},
        {"GTIN sem o da unidade tributável", 65, [](TNFe& n, P&) { prod(n).cEAN = kGTIN; }, {u"885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: 1]"_s}},
        {"GTIN tributável com dígito errado", 55, [](TNFe& n, P&) {
             // The mirror of the cEAN cases: the product's own code is good, which keeps 886 away
             // and puts the blame on cEANTrib.
             prod(n).cEAN = kGTIN;
             prod(n).cEANTrib = kGTINDigitoErrado;
         },
         {u"612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: 1]"_s, u"884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: 1]"_s}},
        {"GTIN tributável de prefixo inexistente", 55, [](TNFe& n, P&) {
             prod(n).cEAN = kGTIN;
             // As with cEAN, a right check digit under an unknown prefix gives 884 without 612.
             prod(n).cEANTrib = kGTINPrefixoInexistente;
         },
         {u"884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: 1]"_s}},
        {"GTIN tributável sem o do produto", 55, [](TNFe& n, P&) { prod(n).cEANTrib = kGTIN; }, {u"886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: 1]"_s}},
        {"sem GTIN", 65, [](TNFe& n, P&) { prod(n).cEAN = u"  "_s; }, {u"889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: 1]"_s}},
        {"sem GTIN na versão 3.10", 65, [](TNFe& n, P&) {
             // Under 4.00 this alone would fire 889.
             prod(n).cEAN.clear();
             n.infNFe.setVersao(3.10);
             // Layout 3.10 wants the payments to equal the total and does not take change into
             // account. Left as it was, the larger payment would fire 767, as the last NFC-e case
             // in Pagamentos shows.
             n.pag[0].vPag = n.Total.ICMSTot.vNF;
         },
         {}},
        {"escala não relevante sem fabricante", 65, [](TNFe& n, P&) { prod(n).indEscala = TpcnIndEscala::ieNaoRelevante; }, {u"879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: 1]"_s}},
        {"escala não relevante com fabricante", 65, [](TNFe& n, P&) {
             prod(n).indEscala = TpcnIndEscala::ieNaoRelevante;
             // Both check digits hold, so naming the manufacturer clears 879 without firing 489.
             // The next case ends in 7 instead of 6 and does fire it.
             prod(n).CNPJFab = u"06157250000116"_s;
         },
         {}},
        {"CNPJ do fabricante", 65, [](TNFe& n, P&) { prod(n).CNPJFab = u"06157250000117"_s; }, {u"489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: 1]"_s}},
        {"GLP em unidades", 55, [](TNFe& n, P&) {
             // The order matters here: glp() sets the unit to KG, so the wrong unit must be
             // written afterwards.
             glp(n);
             prod(n).uTrib = u"UN"_s;
         },
         {u"854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: 1]"_s}},
        {"GLP em kg minúsculo", 55, [](TNFe& n, P&) {
             glp(n);
             // The unit is compared without regard to case, so lower-case kg is as good as KG.
             prod(n).uTrib = u"kg"_s;
         },
         {}},
        {"fabricado depois da emissão", 55, [](TNFe& n, P&) {
             // One batch with a manufacturing date a day after the issue date, which 877 refuses.
             TRastroCollectionItem& r = prod(n).rastro.New();
             r.nLote = u"L1"_s;
             r.dFab = n.Ide.dEmi.addDays(1);
             // Well after the manufacturing date, so 870 has no reason to fire beside 877.
             r.dVal = n.Ide.dEmi.addYears(1);
         },
         {u"877-Rejeição: Data de fabricação maior que a data de processamento [nItem: 1]"_s}},
        {"validade antes da fabricação", 55, [](TNFe& n, P&) {
             TRastroCollectionItem& r = prod(n).rastro.New();
             // Ten days before the issue, so that 877 stays quiet and the order of the two dates
             // is all that is judged.
             r.dFab = n.Ide.dEmi.addDays(-10);
             // One day before manufacture, the smallest step in whole days that puts the two dates
             // the wrong way round.
             r.dVal = r.dFab.addDays(-1);
         },
         {u"870-Rejeição: Data de validade incompatível com data de fabricação [nItem: 1]"_s}},
        {"dois medicamentos sem rastreabilidade", 55, [](TNFe& n, P&) {
             // The rule speaks once for each medicine and not once for the item. Two medicines and
             // no batch therefore give the same 873 line twice, with the same item number.
             prod(n).med.New().cProdANVISA = u"1234567890123"_s;
             prod(n).med.New().cProdANVISA = u"1234567890124"_s;
         },
         {u"873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: 1]"_s, u"873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: 1]"_s}},
        {"medicamento em CFOP 5922", 55, [](TNFe& n, P&) {
             prod(n).med.New().cProdANVISA = u"1234567890123"_s;
             // This CFOP exempts the medicine from tracking: there is no batch here and 873 still
             // does not fire. It is written with the dot, so punctuation does not defeat the
             // comparison.
             prod(n).CFOP = u"5.922"_s;
         },
         {}},
        {"medicamento rastreado", 55, [](TNFe& n, P&) {
             prod(n).med.New().cProdANVISA = u"1234567890123"_s;
             // One batch is enough to satisfy 873. Its dates must also be in order, made before
             // the issue and expiring after it, or 877 or 870 would take its place.
             TRastroCollectionItem& r = prod(n).rastro.New();
             r.dFab = n.Ide.dEmi.addDays(-10);
             r.dVal = n.Ide.dEmi.addYears(1);
         },
         {}},
        {"medicamento vendido pela internet", 55, [](TNFe& n, P&) {
             prod(n).med.New().cProdANVISA = u"1234567890123"_s;
             // A sale over the internet is the other exemption from 873; the item again has no
             // batch.
             n.Ide.indPres = TpcnPresencaComprador::pcInternet;
         },
         {}},
        {"percentual de GLP em outro combustível", 55, [](TNFe& n, P&) {
             // A fuel code other than kGLP, so the percentage on the next line has no business
             // being there and fires 461.
             prod(n).comb.cProdANP = 320102001;
             prod(n).comb.pGLP = dinheiro("10");
         },
         {u"461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP [nItem: 1]"_s}},
        {"percentuais do GLP somando 95", 55, [](TNFe& n, P&) {
             // Called first because it sets pGLP to 100, which the lines below replace.
             glp(n);
             TComb& c = prod(n).comb;
             // 60 + 30 + 5 = 95, and 855 wants 100.
             c.pGLP = dinheiro("60");
             c.pGNn = dinheiro("30");
             c.pGNi = dinheiro("5");
         },
         {u"855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: 1]"_s}},
    });
}

// An interstate NF-e delivered inside the issuer's own state.
void entregaNaPropriaUF(TNFe& n)
{
    // The issuer is in SP, so this puts the recipient in the same state while the note still
    // declares an interstate operation. The municipality code changes with the state, as its first
    // two digits, 35, are the code of SP.
    n.Dest.EnderDest.UF = u"SP"_s;
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.EnderDest.xMun = u"São Paulo"_s;
    // The delivery address has to say SP too, so that the recipient and the place of delivery
    // agree on the state.
    n.Entrega.UF = u"SP"_s;
    n.Entrega.cMun = 3550308;
}

// One firing case for 772 and two exceptions to it. The line carries no item number because the
// rule judges the note as a whole.
TEST(RegrasItens, InterestadualDentroDaUF)
{
    conferirCasos({
        {"entrega na UF do emitente", 55, [](TNFe& n, P&) { entregaNaPropriaUF(n); }, {u"772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente"_s}},
        {"combustível consumido em outra UF", 55, [](TNFe& n, P&) {
             entregaNaPropriaUF(n);
             // Fuel consumed in another state keeps the operation interstate, whatever the
             // recipient's address says.
             prod(n).comb.UFcons = u"RJ"_s;
         },
         {}},
        {"destinatário é o próprio emitente", 55, [](TNFe& n, P&) {
             entregaNaPropriaUF(n);
             // The issuer's own CNPJ. A note issued to oneself may be interstate and still stay
             // within the state.
             n.Dest.CNPJCPF = u"11222333000181"_s;
         },
         {}},
    });
}

// The change is paid for in the payment group, so that only the total rule is judged.
void novoTotal(TNFe& n, const char* vNF)
{
    // Set before the change is worked out, since the next line reads it. With 20.00 paid, a total
    // of 10.51 leaves 9.49; keeping the old 9.50 would give a wrong change.
    n.Total.ICMSTot.vNF = dinheiro(vNF);
    n.pag.vTroco = n.pag[0].vPag - n.Total.ICMSTot.vNF;
}

// One total and the line it must produce. The accessor returns a reference so that the test can
// add to the field in place; the lambdas spell out their return type because a deduced one would
// be a copy.
struct CasoTotal {
    // Goes into the trace shown on failure; the comparison uses mensagem.
    int codigo;
    Currency& (*total)(TNFe&);
    const char16_t* mensagem;
    // True for totals that are judged on the NF-e alone. On model 65 the same difference must then
    // give no line at all.
    bool soNFe = false;
};

// Moves one total at a time by a cent, on both models, and expects exactly one line. That also
// checks that a wrong partial total does not set off another rule, 610 included.
TEST(RegrasItens, TotaisContraOsItens)
{
    const CasoTotal casos[] = {
        {531, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vBC; },
         u"531-Rejeição: Total da BC ICMS difere do somatório dos itens"},
        {532, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vICMS; },
         u"532-Rejeição: Total do ICMS difere do somatório dos itens"},
        {795, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vICMSDeson; },
         u"795-Rejeição: Total do ICMS desonerado difere do somatório dos itens"},
        {533, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vBCST; },
         u"533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
        {534, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vST; },
         u"534-Rejeição: Total do ICMS-ST difere do somatório dos itens"},
        {564, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vProd; },
         u"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
        {535, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vFrete; },
         u"535-Rejeição: Total do Frete difere do somatório dos itens"},
        {536, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vSeg; },
         u"536-Rejeição: Total do Seguro difere do somatório dos itens"},
        {537, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vDesc; },
         u"537-Rejeição: Total do Desconto difere do somatório dos itens"},
        {601, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vII; },
         u"601-Rejeição: Total do II difere do somatório dos itens"},
        {538, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vIPI; },
         u"538-Rejeição: Total do IPI difere do somatório dos itens"},
        {602, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vPIS; },
         u"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
        {603, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vCOFINS; },
         u"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"},
        {604, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vOutro; },
         u"604-Rejeição: Total do vOutro difere do somatório dos itens"},
        {608, [](TNFe& n) -> Currency& { return n.Total.ISSQNtot.vPIS; },
         u"608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN"},
        {609, [](TNFe& n) -> Currency& { return n.Total.ISSQNtot.vCOFINS; },
         u"609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN"},
        {861, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vFCP; },
         u"861-Rejeição: Total do FCP difere do somatório dos itens"},
        {862, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vFCPST; },
         u"862-Rejeição: Total do FCP ST difere do somatório dos itens", true},
        {859, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vFCPSTRet; },
         u"859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens", true},
        {863, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vIPIDevol; },
         u"863-Rejeição: Total do IPI devolvido difere do somatório dos itens", true},
        {685, [](TNFe& n) -> Currency& { return n.Total.ICMSTot.vTotTrib; },
         u"685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
    };
    for (const CasoTotal& caso : casos) {
        for (int modelo : {55, 65}) {
            SCOPED_TRACE(QStringLiteral("%1 no modelo %2").arg(caso.codigo).arg(modelo).toStdString());
            // A fresh note for each pass, so that a cent added for one total never carries over to
            // the next.
            TNFe n = notaValida(modelo);
            // One cent is the smallest difference written with two decimals, and it must already
            // fire. TotalDaNota shows that 0.009 does not.
            caso.total(n) += dinheiro("0.01");
            // For instance, 862 on model 65 expects an empty list, while on model 55 it expects
            // its one line.
            const QStringList esperado = modelo == 65 && caso.soNFe ? QStringList {} : QStringList {QString::fromUtf16(caso.mensagem)};
            EXPECT_EQ(RegrasdeNegociosNFe(n, parametrosRegras()), esperado);
        }
    }
}

// What composes vNF. The valid note is worth 10.50, and each case adds or takes off a component
// and then states the total that should or should not pass.
TEST(RegrasItens, TotalDaNota)
{
    // The limit is stricter here than for an item's ICMS: a difference of 0.01 is refused (10.51
    // against 10.50), and 0.009 is accepted (10.509).
    conferirCasos({
        {"produtos a 0,009 do somatório", 65, [](TNFe& n, P&) { n.Total.ICMSTot.vProd += dinheiro("0.009"); }, {}},
        {"total a 0,01 do somatório", 55, [](TNFe& n, P&) { novoTotal(n, "10.51"); }, {u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        {"total a 0,009 do somatório", 55, [](TNFe& n, P&) { novoTotal(n, "10.509"); }, {}},
        // The total may or may not have the relieved ICMS taken off.
        {"ICMS desonerado abatido do total", 55, [](TNFe& n, P&) {
             // Item and total change together, otherwise 795 would fire for the relieved ICMS.
             item(n).Imposto.ICMS.vICMSDeson = n.Total.ICMSTot.vICMSDeson = dinheiro("1");
             // 10.50 - 1.00 = 9.50, the lower of the two totals accepted; the next case leaves
             // 10.50 and passes as well.
             novoTotal(n, "9.50");
         },
         {}},
        {"ICMS desonerado não abatido do total", 55, [](TNFe& n, P&) { item(n).Imposto.ICMS.vICMSDeson = n.Total.ICMSTot.vICMSDeson = dinheiro("1"); }, {}},
        {"ICMS desonerado abatido pela metade", 55, [](TNFe& n, P&) {
             item(n).Imposto.ICMS.vICMSDeson = n.Total.ICMSTot.vICMSDeson = dinheiro("1");
             // The two accepted totals are 10.50 and 9.50. A value between them matches neither,
             // so the rule tests two exact figures and not a range.
             novoTotal(n, "10");
         },
         {u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        {"importação com total diferente", 55, [](TNFe& n, P&) {
             // An import CFOP takes the note out of 610: 11.00 passes here, although the item is
             // worth 10.50.
             prod(n).CFOP = u"3.102"_s;
             novoTotal(n, "11");
         },
         {}},
        {"ICMS-ST somado ao total", 55, [](TNFe& n, P&) {
             item(n).Imposto.ICMS.vICMSST = n.Total.ICMSTot.vST = dinheiro("1");
             // 10.50 + 1.00 of ICMS-ST = 11.50. The next case keeps 10.50 and is refused.
             novoTotal(n, "11.50");
         },
         {}},
        {"ICMS-ST fora do total", 55, [](TNFe& n, P&) { item(n).Imposto.ICMS.vICMSST = n.Total.ICMSTot.vST = dinheiro("1"); }, {u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        // Under direct billing the ICMS-ST does not compose the total.
        {"faturamento direto com ICMS-ST fora do total", 55, [](TNFe& n, P&) {
             item(n).Imposto.ICMS.vICMSST = n.Total.ICMSTot.vST = dinheiro("1");
             // The item's operation type is what removes the ICMS-ST from the sum, so the
             // unchanged 10.50 is right here.
             prod(n).veicProd.tpOP = TpcnTipoOperacao::toFaturamentoDireto;
         },
         {}},
        {"FCP-ST somado ao total", 55, [](TNFe& n, P&) {
             item(n).Imposto.ICMS.vFCPST = n.Total.ICMSTot.vFCPST = dinheiro("0.50");
             // 10.50 + 0.50 = 11.00, so the FCP-ST composes the total just as the ICMS-ST does.
             novoTotal(n, "11");
         },
         {}},
        {"PIS-ST que compõe o total", 55, [](TNFe& n, P&) {
             item(n).Imposto.PISST.vPIS = dinheiro("0.30");
             // This indicator decides whether the PIS-ST enters the sum: 10.50 + 0.30 = 10.80.
             item(n).Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
             novoTotal(n, "10.80");
         },
         {}},
        {"PIS-ST que não compõe o total", 55, [](TNFe& n, P&) {
             item(n).Imposto.PISST.vPIS = dinheiro("0.30");
             // Same amounts as the case above with the opposite indicator. The sum stays at 10.50,
             // so 10.80 is 0.30 too high.
             item(n).Imposto.PISST.indSomaPISST = TIndSomaPISST::ispPISSTNaoCompoe;
             novoTotal(n, "10.80");
         },
         {u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        // A service's value, PIS and COFINS belong to the service totals.
        {"item de serviço", 55, [](TNFe& n, P&) {
             // An NCM of 00 is what marks the item as a service.
             prod(n).NCM = u"00"_s;
             TTotal& t = n.Total;
             // Copied before the product total is cleared on the next line. vNF is left alone,
             // because a service's value still composes it through vServ; the next case omits
             // vServ and gets 610 among its lines.
             t.ISSQNtot.vServ = t.ICMSTot.vProd;
             t.ICMSTot.vProd = {};
             t.ISSQNtot.vPIS = t.ICMSTot.vPIS;
             t.ISSQNtot.vCOFINS = t.ICMSTot.vCOFINS;
             // Cleared after the two copies above. Values left here would fire 602 and 603, since
             // no item is subject to ICMS any more.
             t.ICMSTot.vPIS = t.ICMSTot.vCOFINS = {};
         },
         {}},
        {"item de serviço com os totais de mercadoria", 55, [](TNFe& n, P&) { prod(n).NCM = u"00"_s; }, {u"564-Rejeição: Total do Produto / Serviço difere do somatório dos itens"_s, u"602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"_s, u"603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS"_s, u"608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN"_s, u"609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN"_s, u"610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."_s}},
        // In an adjustment note a service's value counts among the products.
        {"serviço em nota de ajuste", 55, [](TNFe& n, P&) {
             // The purpose of the note changes where the service's value is summed: vProd keeps it
             // and vServ is not filled in.
             n.Ide.finNFe = TpcnFinalidadeNFe::fnAjuste;
             prod(n).NCM = u"00"_s;
             TTotal& t = n.Total;
             // PIS and COFINS still move to the service totals, even in an adjustment note.
             t.ISSQNtot.vPIS = t.ICMSTot.vPIS;
             t.ISSQNtot.vCOFINS = t.ICMSTot.vCOFINS;
             t.ICMSTot.vPIS = t.ICMSTot.vCOFINS = {};
         },
         {}},
    });
}

// Payments against the total, by model, purpose and layout. The valid NFC-e pays more than its
// total and gives change, which is why clearing or altering vTroco is enough to fire 866 or 869.
TEST(RegrasItens, Pagamentos)
{
    conferirCasos({
        {"pago a mais sem troco", 65, [](TNFe& n, P&) { n.pag.vTroco = {}; }, {u"866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota"_s}},
        {"troco errado", 65, [](TNFe& n, P&) { n.pag.vTroco = dinheiro("5"); }, {u"869-Rejeição: Valor do troco incorreto"_s}},
        {"pago a menos", 65, [](TNFe& n, P&) {
             // 10.00 against a total of 10.50. The change is cleared with it, so that the
             // shortfall is the one thing wrong.
             n.pag[0].vPag = dinheiro("10");
             n.pag.vTroco = {};
         },
         {u"865-Rejeição: Total dos pagamentos menor que o total da nota"_s}},
        {"NF-e paga a menos", 55, [](TNFe& n, P&) {
             // The same figures as the case above, accepted because 865 is not applied to this
             // NF-e.
             n.pag[0].vPag = dinheiro("10");
             n.pag.vTroco = {};
         },
         {}},
        {"pago exato", 65, [](TNFe& n, P&) {
             // With nothing left over, an empty change is right and 866 does not fire.
             n.pag[0].vPag = n.Total.ICMSTot.vNF;
             n.pag.vTroco = {};
         },
         {}},
        {"dois pagamentos sem pagamento", 65, [](TNFe& n, P&) {
             // Added beside the payment the note already has, so it declares both a payment and
             // the lack of one. The line comes once for the note, not once per entry.
             n.pag.New().tPag = TpcnFormaPagamento::fpSemPagamento;
             n.pag.New().tPag = TpcnFormaPagamento::fpSemPagamento;
         },
         {u"899-Rejeição: Informado incorretamente o campo meio de pagamento"_s}},
        {"devolução com dois pagamentos em dinheiro", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnDevolucao;
             n.Ide.NFref.New().refNFe = u"35260711222333000181550010000000011582039170"_s;
             // The note now has two real payments, and 871 gives a line for each one that is not
             // fpSemPagamento.
             n.pag.New().tPag = TpcnFormaPagamento::fpCartaoDebito;
         },
         {u"871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento"_s, u"871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento"_s}},
        {"devolução sem pagamento", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnDevolucao;
             n.Ide.NFref.New().refNFe = u"35260711222333000181550010000000011582039170"_s;
             // Rewrites the existing payment instead of adding another; a second entry would leave
             // the first one to fire 871.
             n.pag[0].tPag = TpcnFormaPagamento::fpSemPagamento;
         },
         {}},
        {"NFC-e 3.10 paga com troco", 65, [](TNFe& n, P&) { n.infNFe.setVersao(3.10); }, {u"767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"_s}},
        {"nota de ajuste paga a menos", 55, [](TNFe& n, P&) {
             n.Ide.finNFe = TpcnFinalidadeNFe::fnAjuste;
             // An adjustment note is not held to its payments either: 5.00 against 10.50 gives no
             // line.
             n.pag[0].vPag = dinheiro("5");
             n.pag.vTroco = {};
         },
         {}},
    });
}

} // namespace
