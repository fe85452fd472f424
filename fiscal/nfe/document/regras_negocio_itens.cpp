// The second half of the business-rule pass: each item's rules, the sums of the items against
// the note's totals, and the payment group.
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/regras_negocio_comum.h"

namespace quorel::regras {

namespace {

using auxiliar::ValidarCNPJ;
using auxiliar::ValidarGTIN;
using auxiliar::ValidarPrefixoGTIN;
using TF = TpcnFinalidadeNFe;
using Item = TDetCollectionItem;

// Product code that splits the GLP rules: 856, 854 and 855 fire only for items whose cProdANP
// equals it, 461 only for items with another value.
constexpr int kANPGLP = 210203001;
const QString kSemGTIN = QStringLiteral("SEM GTIN");

// Either sign is enough: NCM "00" or a service-list code. The answer steers three places, so a
// change here moves them all: rule 777 skips services, somar sends their PIS and COFINS to the
// service sums, and their vProd normally stays out of the product sum.
bool servico(const Item& d)
{
    return d.Prod.NCM.trimmed() == u"00" || definido(d.Imposto.ISSQN.cListServ);
}

bool cstEm(const Item& d, std::initializer_list<TpcnCSTIcms> valores)
{
    return std::find(valores.begin(), valores.end(), d.Imposto.ICMS.CST) != valores.end();
}

// Strictly above zero, so a negative amount counts as absent here; rule 742 uses isZero instead
// and does react to a negative one.
bool positivo(Currency v) { return v > Currency(); }

// pICMS x vBC / 100 against vICMS, worked out exactly (both rates and values have four places,
// so the product has ten); the difference is rounded to nine places and passes up to 0.01.
bool icmsDifereDoProduto(const TICMS& icms)
{
    using I = __int128;
    // Each raw value carries four places, so the product is scaled by 1e8 and the division by 100
    // turns that scale into 1e10 without losing a digit. The cast must come before the
    // multiplication: at 18% a 64-bit product would overflow once vBC passes about 5.1 billion.
    const I produto = static_cast<I>(icms.pICMS.raw()) * icms.vBC.raw(); // x 1e10
    const I valor = static_cast<I>(icms.vICMS.raw()) * 1000000; // x 1e10
    I diferenca = produto - valor;
    if (diferenca < 0)
        diferenca = -diferenca;
    // Adding 5 before dividing rounds half up, which works because the difference was made
    // non-negative above. A difference of exactly 0.01 is 100000000 here, becomes 10000000 and
    // passes; 100000005 becomes 10000001 and fires.
    const I emNoveCasas = (diferenca + 5) / 10;
    return emNoveCasas > 10000000; // 0.01 in units of 1e-9
}

// Item texts stop at "[nItem: " on purpose: regrasItem supplies the number and the closing bracket
// as suffix, so a new item row has to end the same way. Rule 777 looks only at the trimmed length,
// not at what the characters are.
const RegraDe<Item> kItemTodos[] = {
    {777, u"Rejeição: Obrigatória a informação do NCM completo [nItem: ",
     [](const Contexto&, const Item& d) { return !servico(d) && d.Prod.NCM.trimmed().size() < 8; }},
};

// A substring search, as the authority's own list is kept: a CFOP missing altogether fires too.
const QString kCFOPsNFCe = QStringLiteral("XXXX,5101,5102,5103,5104,5115,5405,5656,5667,5933");

const RegraDe<Item> kItemNFCe[] = {
    {725, u"Rejeição: NFC-e com CFOP inválido [nItem: ",
     [](const Contexto&, const Item& d) {
    const QString cfop = digitos(d.Prod.CFOP);
    // The empty test is needed because QString::contains answers true for an empty string, which
    // would let a missing CFOP through.
    return cfop.isEmpty() || !kCFOPsNFCe.contains(cfop);
     }},
    {774, u"Rejeição: NFC-e com indicador de item não participante do total [nItem: ",
     [](const Contexto&, const Item& d) { return d.Prod.IndTot == TpcnIndicadorTotal::itNaoSomaTotalNFe; }},
    {736, u"Rejeição: NFC-e com grupo de Veículos novos [nItem: ",
     [](const Contexto&, const Item& d) { return preenchido(d.Prod.veicProd.chassi); }},
    {737, u"Rejeição: NFC-e com grupo de Medicamentos [nItem: ",
     [](const Contexto&, const Item& d) { return !d.Prod.med.isEmpty(); }},
    {738, u"Rejeição: NFC-e com grupo de Armamentos [nItem: ",
     [](const Contexto&, const Item& d) { return !d.Prod.arma.isEmpty(); }},
    {348, u"Rejeição: NFC-e com grupo RECOPI [nItem: ",
     [](const Contexto&, const Item& d) { return preenchido(d.Prod.nRECOPI); }},
    {766, u"Rejeição: NFC-e com CST 50-Suspensão [nItem: ",
     [](const Contexto&, const Item& d) { return d.Imposto.ICMS.CST == TpcnCSTIcms::cst50; }},
    {740, u"Rejeição: NFC-e com CST 51-Diferimento [nItem: ",
     [](const Contexto&, const Item& d) { return d.Imposto.ICMS.CST == TpcnCSTIcms::cst51; }},
    {741, u"Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ",
     [](const Contexto&, const Item& d) { return cstEm(d, {TpcnCSTIcms::cstPart10, TpcnCSTIcms::cstPart90}); }},
    {742, u"Rejeição: NFC-e com grupo do IPI [nItem: ",
     [](const Contexto&, const Item& d) {
    const TIPI& i = d.Imposto.IPI;
    // Tests for non-zero rather than positive, so any amount left in the group, even a negative
    // one, counts as the group being present.
    return preenchido(i.cEnq) || !i.vBC.isZero() || !i.qUnid.isZero() || !i.vUnid.isZero() || !i.pIPI.isZero()
        || !i.vIPI.isZero();
     }},
                    {743, u"Rejeição: NFC-e com grupo do II [nItem: ", [](const Contexto&, const Item& d) {
                         const TII& i = d.Imposto.II;
                         // A CFOP starting with 3 fires the rule by itself, even when all four
                         // import amounts are zero. somar uses the same first digit to recognise
                         // an import.
                         return positivo(i.vBc) || positivo(i.vDespAdu) || positivo(i.vII) || positivo(i.vIOF)
                             || d.Prod.CFOP.startsWith(u'3');
                     }},
                    {746, u"Rejeição: NFC-e com grupo do PIS-ST [nItem: ", [](const Contexto&, const Item& d) {
                         const TPISST& p = d.Imposto.PISST;
                         // Covers both ways of stating the tax, by base and percentage or by
                         // quantity and unit value, so either one reveals the group.
                         return positivo(p.vBc) || positivo(p.pPis) || positivo(p.qBCProd) || positivo(p.vAliqProd)
                             || positivo(p.vPIS);
                     }},
                    {749, u"Rejeição: NFC-e com grupo da COFINS-ST [nItem: ", [](const Contexto&, const Item& d) {
                         const TCOFINSST& p = d.Imposto.COFINSST;
                         return positivo(p.vBC) || positivo(p.pCOFINS) || positivo(p.qBCProd) || positivo(p.vAliqProd)
                             || positivo(p.vCOFINS);
                     }},
                    };

// regrasItem applies this table only to model 55 notes from version 4.00 on; a zero or negative
// vPart counts as not filled in.
const RegraDe<Item> kItemNFe400[] = {
    {856, u"Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: ",
     [](const Contexto&, const Item& d) { return d.Prod.comb.cProdANP == kANPGLP && !positivo(d.Prod.comb.vPart); }},
};

// Applied to both models and all versions, unlike the tables around it.
const RegraDe<Item> kItemImpostos[] = {
    {528, u"Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ",
     [](const Contexto& c, const Item& d) {
    // Only these four CSTs on a note of normal purpose are held to the product. The cheap tests
    // come first, so the 128-bit arithmetic runs just for items that need it.
    return cstEm(d, {TpcnCSTIcms::cst00, TpcnCSTIcms::cst10, TpcnCSTIcms::cst20, TpcnCSTIcms::cst70})
        && c.nfe.Ide.finNFe == TF::fnNormal && icmsDifereDoProduto(d.Imposto.ICMS);
     }},
    {625, u"Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ",
     [](const Contexto& c, const Item& d) {
    return d.Imposto.ICMS.motDesICMS == TpcnMotivoDesoneracaoICMS::mdiSuframa && c.nfe.Dest.ISUF.isEmpty();
     }},
                    {530, u"Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ", [](const Contexto& c, const Item& d) {
                         const TISSQN& i = d.Imposto.ISSQN;
                         // Any one trace of ISSQN is enough to demand the issuer's municipal
                         // registration: an amount, a municipality code or a service-list code.
                         return c.nfe.Emit.IM.isEmpty()
                             && (positivo(i.vBC) || positivo(i.vAliq) || positivo(i.vISSQN) || i.cMunFG >= 1
                                 || preenchido(i.cListServ));
                     }},
                    {287, u"Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ", [](const Contexto&, const Item& d) {
                         // Zero means the municipality was not given, so it is skipped here
                         // instead of being reported as a bad check digit.
                         return d.Imposto.ISSQN.cMunFG > 0 && !ValidarMunicipio(d.Imposto.ISSQN.cMunFG);
                     }},
                    };

// An empty field and the literal "SEM GTIN" both count as having no GTIN. Rules 885 and 886 ask
// this about the opposite field, so a real cEAN beside a cEANTrib of "SEM GTIN" gives 885.
bool semGTIN(const QString& gtin) { return gtin.trimmed().isEmpty() || gtin.trimmed() == kSemGTIN; }

// Run only when the item carries a GTIN of its own.
const RegraDe<Item> kGTIN[] = {
    {611, u"Rejeição: GTIN (cEAN) inválido [nItem: ",
     [](const Contexto&, const Item& d) { return !ValidarGTIN(d.Prod.cEAN); }},
    {882, u"Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ",
     [](const Contexto&, const Item& d) { return !ValidarPrefixoGTIN(d.Prod.cEAN); }},
    {885, u"Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ",
     [](const Contexto&, const Item& d) { return semGTIN(d.Prod.cEANTrib); }},
};

// Run only when the item carries a GTIN of the taxable unit.
const RegraDe<Item> kGTINTrib[] = {
    {612, u"Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ",
     [](const Contexto&, const Item& d) { return !ValidarGTIN(d.Prod.cEANTrib); }},
    {884, u"Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ",
     [](const Contexto&, const Item& d) { return !ValidarPrefixoGTIN(d.Prod.cEANTrib); }},
    {886, u"Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ",
     [](const Contexto&, const Item& d) { return semGTIN(d.Prod.cEAN); }},
};

// Rule 889 wants the field filled, not a real GTIN: "SEM GTIN" satisfies it. For 854 the unit is
// compared in upper case, so "kg" is accepted for GLP.
const RegraDe<Item> kItemProduto400[] = {
    {889, u"Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ",
     [](const Contexto&, const Item& d) { return !definido(d.Prod.cEAN); }},
    {879, u"Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ",
     [](const Contexto&, const Item& d) {
    return d.Prod.indEscala == TpcnIndEscala::ieNaoRelevante && d.Prod.CNPJFab.isEmpty();
     }},
    {489, u"Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ",
     [](const Contexto&, const Item& d) { return preenchido(d.Prod.CNPJFab) && !ValidarCNPJ(d.Prod.CNPJFab); }},
    {854, u"Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ",
     [](const Contexto&, const Item& d) { return d.Prod.comb.cProdANP == kANPGLP && d.Prod.uTrib.toUpper() != u"KG"; }},
};

// Both rules use strict comparisons, so equal date-times pass. An unset date is zero in relogio: a
// batch with a manufacturing date but no expiry date fires 870, while one with neither date passes
// it.
const RegraDe<TRastroCollectionItem> kRastro[] = {
    {877, u"Rejeição: Data de fabricação maior que a data de processamento [nItem: ",
     [](const Contexto& c, const TRastroCollectionItem& r) { return relogio(c.nfe.Ide.dEmi) < relogio(r.dFab); }},
    {870, u"Rejeição: Data de validade incompatível com data de fabricação [nItem: ",
     [](const Contexto&, const TRastroCollectionItem& r) { return relogio(r.dVal) < relogio(r.dFab); }},
};

// Operations with medicines that need no traceability group: returns and the like.
const QStringList kCFOPsMedicamentoSemRastro = {
    QStringLiteral("5922"), QStringLiteral("6922"), QStringLiteral("5118"), QStringLiteral("6118"),
    QStringLiteral("5119"), QStringLiteral("6119"), QStringLiteral("5120"), QStringLiteral("6120")};

// Rule 873 needs the medicine and the item that holds it, but a row's condition takes a single
// element, so the two travel as one. It keeps references only and must not outlive the item;
// regrasItem builds it just for the call.
struct Medicamento {
    const Item& item;
    const TmedCollectionItem& med;
};

const RegraDe<Medicamento> kMedicamento[] = {
    {873, u"Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ",
     [](const Contexto& c, const Medicamento& m) {
    const TIde& ide = c.nfe.Ide;
    // All the conditions must hold together. A normal outgoing sale under CFOP 5102, neither by
    // internet nor by telephone, fires when the item has no rastro entry; the same sale under 5922
    // does not.
    return preenchido(m.med.cProdANVISA) && m.item.Prod.rastro.isEmpty() && ide.finNFe == TF::fnNormal
        && ide.indPres != TpcnPresencaComprador::pcInternet
        && ide.indPres != TpcnPresencaComprador::pcTeleatendimento
        && !kCFOPsMedicamentoSemRastro.contains(digitos(m.item.Prod.CFOP)) && ide.tpNF == TpcnTipoNFe::tnSaida;
     }},
};

const RegraDe<Item> kCombustivel400[] = {
    {461, u"Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP "
          u"[nItem: ",
     [](const Contexto&, const Item& d) {
    const TComb& k = d.Prod.comb;
    // One positive percentage is enough; zeros are read as not informed, so a different fuel with
    // all three at zero passes.
    return k.cProdANP != kANPGLP && (positivo(k.pGLP) || positivo(k.pGNn) || positivo(k.pGNi));
     }},
    {855, u"Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ",
     [](const Contexto&, const Item& d) {
    const TComb& k = d.Prod.comb;
    // The comparison is exact to four places: three shares of 33.3333 add up to 99.9999 and fire,
    // so one share has to absorb the remainder.
    return k.cProdANP == kANPGLP && k.pGLP + k.pGNn + k.pGNi != Currency::fromInt(100);
     }},
                    };

// ---- Sums of the items -------------------------------------------------------------------

struct Somas {
    // Running sums over the items, filled by somar. The total tables reach them through member
    // pointers, so a new total needs a field here, an addition in somar and a row in a table.
    Currency vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vST, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS,
        vPISServ, vCOFINSServ, vPISST, vCOFINSST, vOutro, vFCP, vFCPST, vFCPSTRet, vIPIDevol, vProd;
    // These flags are raised by a single item and never lowered, so they describe the note as a
    // whole: the first changes how the total is composed, the second switches off rule 610 and the
    // third rule 772.
    bool faturamentoDireto = false;
    bool importacao = false;
    bool combustivelOutraUF = false;
};

void somar(const Contexto& c, const Item& d, Somas& s)
{
    const TProd& p = d.Prod;
    // The three flags are read before the early return below, so an item that stays out of the
    // total still raises them.
    if (p.veicProd.tpOP == TpcnTipoOperacao::toFaturamentoDireto)
        s.faturamentoDireto = true;
    if (p.CFOP.startsWith(u'3'))
        s.importacao = true;
    if (!p.comb.UFcons.isEmpty() && p.comb.UFcons != c.nfe.Emit.EnderEmit.UF)
        s.combustivelOutraUF = true;

    // An item not marked as part of the total adds nothing to any sum, its taxes, freight and
    // discount included.
    if (p.IndTot != TpcnIndicadorTotal::itSomaTotalNFe)
        return;
    const TImposto& i = d.Imposto;
    const bool ehServico = servico(d);
    s.vTotTrib += i.vTotTrib;
    s.vBC += i.ICMS.vBC;
    s.vICMS += i.ICMS.vICMS;
    s.vICMSDeson += i.ICMS.vICMSDeson;
    s.vBCST += i.ICMS.vBCST;
    s.vST += i.ICMS.vICMSST;
    s.vFrete += p.vFrete;
    s.vSeg += p.vSeg;
    s.vDesc += p.vDesc;
    s.vII += i.II.vII;
    s.vIPI += i.IPI.vIPI;
    (ehServico ? s.vPISServ : s.vPIS) += i.PIS.vPIS;
    (ehServico ? s.vCOFINSServ : s.vCOFINS) += i.COFINS.vCOFINS;
    // Counted only when the item says its PIS-ST is part of the total. This sum, like the
    // COFINS-ST one, has no row in the total tables and matters only in totalCalculado.
    if (i.PISST.indSomaPISST == TIndSomaPISST::ispPISSTCompoe)
        s.vPISST += i.PISST.vPIS;
    if (i.COFINSST.indSomaCOFINSST == TIndSomaCOFINSST::iscCOFINSSTCompoe)
        s.vCOFINSST += i.COFINSST.vCOFINS;
    s.vOutro += p.vOutro;
    s.vFCP += i.ICMS.vFCP;
    s.vFCPST += i.ICMS.vFCPST;
    s.vFCPSTRet += i.ICMS.vFCPSTRet;
    s.vIPIDevol += d.vIPIDevol;
    // Services are left out because totalCalculado brings them in through the note's own vServ;
    // adding them here too would count them twice. With goods of 80 and a service of 20, vProd is
    // 80 and vServ supplies the other 20. On an adjustment note services do enter vProd.
    if (!ehServico || c.nfe.Ide.finNFe == TF::fnAjuste)
        s.vProd += p.vProd;
}

// Runs the item tables in a fixed order, which is also the order of the messages. Model and
// version decide which tables apply, so the conditions in the rows rely on this method and don't
// test them again.
void regrasItem(const Contexto& c, const Item& d)
{
    // Closes the text left open in the tables: for item 3 the suffix is "3]" and the message ends
    // in "[nItem: 3]".
    const QString sufixo = QString::number(d.Prod.nItem) + u']';
    avaliar(c, kItemTodos, d, sufixo);
    if (c.nfce)
        avaliar(c, kItemNFCe, d, sufixo);
    if (c.nfe55 && c.versao400())
        avaliar(c, kItemNFe400, d, sufixo);
    avaliar(c, kItemImpostos, d, sufixo);
    // Everything below belongs to version 4.00 and later; earlier notes end their item rules here.
    if (!c.versao400())
        return;
    const TProd& p = d.Prod;
    // Without this guard an item marked "SEM GTIN" would be run through the GTIN validation of
    // rule 611. An item with no cEAN is left to rule 889 in kItemProduto400.
    if (definido(p.cEAN) && p.cEAN != kSemGTIN)
        avaliar(c, kGTIN, d, sufixo);
    if (definido(p.cEANTrib) && p.cEANTrib != kSemGTIN)
        avaliar(c, kGTINTrib, d, sufixo);
    avaliar(c, kItemProduto400, d, sufixo);
    // Evaluated once per batch, so an item with two faulty batches yields the same message twice;
    // an item with none is silent here.
    for (const TRastroCollectionItem& r : p.rastro)
        avaliar(c, kRastro, r, sufixo);
    for (const TmedCollectionItem& m : p.med)
        avaliar(c, kMedicamento, Medicamento {d, m}, sufixo);
    avaliar(c, kCombustivel400, d, sufixo);
}

// ---- Totals ------------------------------------------------------------------------------

// A sum of the items against a total of the note; exact unless a tolerance is given.
struct RegraTotal {
    int codigo;
    const char16_t* texto;
    // Says which sum to read as a member pointer, applied to the Somas in avaliarTotais; the
    // function below picks the matching total of the note. Together they let one loop serve every
    // row.
    Currency Somas::*soma;
    Currency (*total)(const TTotal&);
    qint64 tolerancia; // in the fourth decimal place
    // When true the row is skipped unless the note is model 55.
    bool apenasNFe;
};

// Counted in units of the fourth decimal place: a difference of 0.009 still passes, while a whole
// cent (raw 100) does not.
constexpr qint64 k0009 = 90; // 0.009

// Row order is message order. Rows 608 and 609 compare with the service totals in ISSQNtot, the
// others with ICMSTot; only the product total has a tolerance.
const RegraTotal kTotais[] = {
    {531, u"Rejeição: Total da BC ICMS difere do somatório dos itens", &Somas::vBC,
     [](const TTotal& t) { return t.ICMSTot.vBC; }, 0, false},
    {532, u"Rejeição: Total do ICMS difere do somatório dos itens", &Somas::vICMS,
     [](const TTotal& t) { return t.ICMSTot.vICMS; }, 0, false},
    {795, u"Rejeição: Total do ICMS desonerado difere do somatório dos itens", &Somas::vICMSDeson,
     [](const TTotal& t) { return t.ICMSTot.vICMSDeson; }, 0, false},
    {533, u"Rejeição: Total da BC ICMS-ST difere do somatório dos itens", &Somas::vBCST,
     [](const TTotal& t) { return t.ICMSTot.vBCST; }, 0, false},
    {534, u"Rejeição: Total do ICMS-ST difere do somatório dos itens", &Somas::vST,
     [](const TTotal& t) { return t.ICMSTot.vST; }, 0, false},
    {564, u"Rejeição: Total do Produto / Serviço difere do somatório dos itens", &Somas::vProd,
     [](const TTotal& t) { return t.ICMSTot.vProd; }, k0009, false},
    {535, u"Rejeição: Total do Frete difere do somatório dos itens", &Somas::vFrete,
     [](const TTotal& t) { return t.ICMSTot.vFrete; }, 0, false},
    {536, u"Rejeição: Total do Seguro difere do somatório dos itens", &Somas::vSeg,
     [](const TTotal& t) { return t.ICMSTot.vSeg; }, 0, false},
    {537, u"Rejeição: Total do Desconto difere do somatório dos itens", &Somas::vDesc,
     [](const TTotal& t) { return t.ICMSTot.vDesc; }, 0, false},
    {601, u"Rejeição: Total do II difere do somatório dos itens", &Somas::vII,
     [](const TTotal& t) { return t.ICMSTot.vII; }, 0, false},
    {538, u"Rejeição: Total do IPI difere do somatório dos itens", &Somas::vIPI,
     [](const TTotal& t) { return t.ICMSTot.vIPI; }, 0, false},
    {602, u"Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS", &Somas::vPIS,
     [](const TTotal& t) { return t.ICMSTot.vPIS; }, 0, false},
    {603, u"Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS", &Somas::vCOFINS,
     [](const TTotal& t) { return t.ICMSTot.vCOFINS; }, 0, false},
    {604, u"Rejeição: Total do vOutro difere do somatório dos itens", &Somas::vOutro,
     [](const TTotal& t) { return t.ICMSTot.vOutro; }, 0, false},
    {608, u"Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN", &Somas::vPISServ,
     [](const TTotal& t) { return t.ISSQNtot.vPIS; }, 0, false},
    {609, u"Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN", &Somas::vCOFINSServ,
     [](const TTotal& t) { return t.ISSQNtot.vCOFINS; }, 0, false},
    {861, u"Rejeição: Total do FCP difere do somatório dos itens", &Somas::vFCP,
     [](const TTotal& t) { return t.ICMSTot.vFCP; }, 0, false},
    {862, u"Rejeição: Total do FCP ST difere do somatório dos itens", &Somas::vFCPST,
     [](const TTotal& t) { return t.ICMSTot.vFCPST; }, 0, true},
    {859, u"Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens",
     &Somas::vFCPSTRet, [](const TTotal& t) { return t.ICMSTot.vFCPSTRet; }, 0, true},
    {863, u"Rejeição: Total do IPI devolvido difere do somatório dos itens", &Somas::vIPIDevol,
     [](const TTotal& t) { return t.ICMSTot.vIPIDevol; }, 0, true},
};

// Kept apart from kTotais so that 685 is reported after 610, which is worked out between the two
// tables.
const RegraTotal kTotalTributos[] = {
    {685, u"Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens", &Somas::vTotTrib,
     [](const TTotal& t) { return t.ICMSTot.vTotTrib; }, 0, false},
};

template <std::size_t N>
void avaliarTotais(const Contexto& c, const Somas& s, const RegraTotal (&tabela)[N])
{
    for (const RegraTotal& r : tabela) {
        if (r.apenasNFe && !c.nfe55)
            continue;
        // The absolute value makes an excess and a shortfall alike. With a tolerance of zero any
        // difference fires, even one in the fourth decimal.
        if ((s.*r.soma - r.total(c.nfe.Total)).abs() > Currency::fromRaw(r.tolerancia))
            c.mensagens << mensagem(r.codigo, r.texto);
    }
}

// The note's total as its items and the service total compose it (relieved ICMS taken off).
Currency totalCalculado(const Contexto& c, const Somas& s)
{
    Currency total = s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + c.nfe.Total.ISSQNtot.vServ + s.vPISST
        + s.vCOFINSST;
    // Under direct billing, ICMS-ST, FCP-ST and returned IPI stay out of the total; one item with
    // that kind of operation is enough to leave them out for the whole note.
    if (!s.faturamentoDireto)
        total += s.vST + s.vFCPST + s.vIPIDevol;
    return total - (s.vDesc + s.vICMSDeson);
}

// The order matters for the output: component totals first, then the note's total, then the
// approximate taxes.
void regrasTotais(const Contexto& c, const Somas& s)
{
    avaliarTotais(c, s, kTotais);
    const Currency vNF = c.nfe.Total.ICMSTot.vNF;
    const Currency calculado = totalCalculado(c, s);
    // The note passes if vNF matches either reading of the relieved ICMS: taken off (exact) or
    // left in (within 0.009). With products of 100 and relief of 10, both 90 and 100 pass and 95
    // fires. When there is no relief the second test simply grants the 0.009 tolerance. One import
    // item switches the rule off for the note.
    if (!s.importacao && calculado != vNF
        && (calculado + s.vICMSDeson - vNF).abs() > Currency::fromRaw(k0009))
        c.mensagens << mensagem(
            610, u"Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    avaliarTotais(c, s, kTotalTributos);
}

// ---- Payments ----------------------------------------------------------------------------

struct Pagamentos {
    // What the note-level payment rules compare, gathered once by regrasPagamentos: the sum of
    // vPag over the payments, the note's total and the change given.
    Currency soma;
    Currency vNF;
    Currency vTroco;
};

// Before version 4.00 the sum must equal the total exactly, and change plays no part in the
// comparison.
const RegraDe<Pagamentos> kPagamentoNFCeAntes400[] = {
    {767, u"Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal",
     [](const Contexto&, const Pagamentos& p) { return p.soma != p.vNF; }},
};

const RegraDe<Pagamentos> kPagamentoNFCe[] = {
    {899, u"Rejeição: Informado incorretamente o campo meio de pagamento",
     [](const Contexto& c, const Pagamentos&) {
    // Looks for a single payment marked as "no payment" and stops there, so the rejection appears
    // once per note however many there are.
    for (const TpagCollectionItem& p : c.nfe.pag)
        if (p.tPag == TpcnFormaPagamento::fpSemPagamento)
            return true;
    return false;
     }},
    {865, u"Rejeição: Total dos pagamentos menor que o total da nota",
     [](const Contexto&, const Pagamentos& p) { return p.vNF > p.soma; }},
};

// Change must be exactly what was paid beyond the total. For a note of 90 paid with 100, change of
// 10 passes, none fires 866 and 5 fires 869. A payment below the total with no change passes both;
// for NFC-e rule 865 catches it.
const RegraDe<Pagamentos> kTroco[] = {
    {866, u"Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota",
     [](const Contexto&, const Pagamentos& p) { return p.vTroco.isZero() && p.soma > p.vNF; }},
    {869, u"Rejeição: Valor do troco incorreto",
     [](const Contexto&, const Pagamentos& p) { return positivo(p.vTroco) && p.vNF != p.soma - p.vTroco; }},
};

// Evaluated once per payment and without a suffix, so two wrong payments on a return give two
// identical lines.
const RegraDe<TpagCollectionItem> kPagamentoDevolucao[] = {
    {871, u"Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento",
     [](const Contexto&, const TpagCollectionItem& p) { return p.tPag != TpcnFormaPagamento::fpSemPagamento; }},
};

// Model, version and purpose select the rules. An NF-e before 4.00, or a 4.00 note whose purpose
// is neither normal, complementary nor return, goes through with no payment rule.
void regrasPagamentos(const Contexto& c)
{
    Pagamentos p {{}, c.nfe.Total.ICMSTot.vNF, c.nfe.pag.vTroco};
    for (const TpagCollectionItem& pag : c.nfe.pag)
        p.soma += pag.vPag;
    const TF fin = c.nfe.Ide.finNFe;
    if (c.nfce && !c.versao400()) {
        avaliar(c, kPagamentoNFCeAntes400, p);
    } else if (c.versao400() && (fin == TF::fnNormal || fin == TF::fnComplementar)) {
        if (c.nfce)
            avaliar(c, kPagamentoNFCe, p);
        // Both models reach the change rules; only those of kPagamentoNFCe are limited to NFC-e.
        avaliar(c, kTroco, p);
    } else if (c.versao400() && fin == TF::fnDevolucao) {
        for (const TpagCollectionItem& pag : c.nfe.pag)
            avaliar(c, kPagamentoDevolucao, pag);
    }
}

} // namespace

// A single walk over the items reports their rules and builds the sums. Rule 772, the totals and
// the payments follow, in that order, because the first two need the finished sums and flags.
void regrasItensTotaisPagamentos(const Contexto& c)
{
    Somas somas;
    for (const Item& d : c.nfe.Det) {
        regrasItem(c, d);
        somar(c, d, somas);
    }

    const TNFe& n = c.nfe;
    const QString& ufEmit = n.Emit.EnderEmit.UF;
    // Has to wait for the loop, since a later item may carry fuel consumed in another state, which
    // excuses the note. Otherwise it fires only if recipient and delivery are both in the issuer's
    // state and the recipient is not the issuer. With the issuer's state filled in, an empty
    // delivery state keeps it quiet.
    if (!somas.combustivelOutraUF && n.Ide.idDest == TpcnDestinoOperacao::doInterestadual
        && n.Dest.EnderDest.UF == ufEmit && !mesmoDocumento(n.Dest.CNPJCPF, n.Emit.CNPJCPF)
        && n.Entrega.UF == ufEmit)
        c.mensagens << mensagem(772, u"Rejeição: Operação Interestadual e UF de destino igual à UF do emitente");

    regrasTotais(c, somas);
    regrasPagamentos(c);
}

} // namespace quorel::regras
