// NF-e writer: the items, their product groups and the head of their tax group.
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/validador.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfe_campos_itens.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel {

using namespace nfew_detalhe;
using nfe_campos::escreverCampos;
using nfe_campos::escreverGrupo;
using nfe_campos::escreverLista;

using nfe_campos::conferencias::kSemGtin;

// A medicine code of exactly six characters other than "ISENTO" is refused.
bool ValidacProdANVISA(const QString& texto)
{
    // Only texts of exactly six characters can fail. An empty text and a 13-character code both
    // pass, and ISENTO needs its own exception because it is itself six characters long.
    return !(texto.size() == 6 && texto != u"ISENTO");
}

// Writes each item whole inside its own det element: product, taxes, the GerarDetDevol group when
// pDevol is positive, then the fields of kDet and the observations. The sequence of calls is the
// sequence of elements in the XML, so the calls cannot be reordered freely.
void TNFeW::GerarDet()
{
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        TDetCollectionItem& d = NFe.Det[i];
        // The attribute carries the stored Prod.nItem, not the loop index: an item at position 0
        // with nItem 5 is written as number 5.
        Gerador.wGrupo(QString(QStringLiteral("det nItem=\"") + QString::number(d.Prod.nItem) + u'"'), u"H01");
        GerarDetProd(i);
        GerarDetImposto(i);
        if (d.pDevol > Currency()) GerarDetDevol(i);
        // Leaves H01 as the single entry of IDNivel, whatever the product and tax groups did to
        // it, before the fields that belong to det itself are written.
        Gerador.IDNivel.resize(0);
        Gerador.IDNivel.append(u"H01");
        escreverCampos(Gerador, d, nfe_campos::kDet);
        GerarDetObsItem(i);
        Gerador.wGrupo(u"/det");
    }
    // The limit raises an alert and cuts nothing: 990 items pass, and with 991 all of them have
    // already been written.
    if (NFe.Det.Count() > 990) alertaMaximo(u"H02", u"nItem", u"Numero do item", 990);
}

// Runs the kProd table and lets the callback handle the tags that need more than a plain field.
// The branches exclude one another by tag, so their order here does not affect the order of the
// output.
void TNFeW::GerarDetProd(int i)
{
    TGerador& g = Gerador;
    TProd& p = NFe.Det[i].Prod;
    // p is a reference into NFe, so the default stays in the document after writing. Setting
    // cEANVazio keeps a blank code blank; cEANTribVazio does the same for the second code.
    if (v() >= 400 && branco(p.cEAN) && !p.cEANVazio) p.cEAN = kSemGtin;
    if (v() >= 400 && branco(p.cEANTrib) && !p.cEANTribVazio) p.cEANTrib = kSemGtin;
    g.wGrupo(u"prod", u"I01");
    escreverCampos(g, p, nfe_campos::kProd, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("xProd")) {
            // All three conditions must hold. In a model 65 document in homologation, item 1 gets
            // the fixed text while item 2 keeps its own xProd; the stored description is not
            // changed.
            const bool homologacao65 = p.nItem == 1 && NFe.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao && NFe.Ide.modelo == 65;
            g.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1,
                     homologacao65 ? QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                                   : p.xProd,
                     u"Descrição do Produto ou Serviço");
        } else if (tag == QLatin1StringView("NVE")) {
            GerarDetProdNVE(i);
        } else if (tag == QLatin1StringView("indTot")) {
            // Below 200 the field is left out altogether, without an alert.
            if (v() >= 200)
                g.wCampo(tcStr, u"I17b", u"indTot", 1, 1, 1, indTotToStr(p.IndTot), u"Indicador de soma no total da NFe");
        } else if (tag == QLatin1StringView("DI")) {
            GerarDetProdDI(i);
        } else if (tag == QLatin1StringView("detExport")) {
            GerarDetProddetExport(i);
        } else if (tag == QLatin1StringView("rastro")) {
            if (v() >= 400) GerarDetProdRastro(i);
        } else if (tag == QLatin1StringView("veicProd")) {
            GerarDetProdVeicProd(i);
        } else if (tag == QLatin1StringView("med")) {
            GerarDetProdMed(i);
        } else if (tag == QLatin1StringView("arma")) {
            GerarDetProdArma(i);
        } else if (tag == QLatin1StringView("comb")) {
            // A zero cProdANP drops the whole comb group, including any CIDE or origComb data
            // filled in under it.
            if (p.comb.cProdANP > 0) GerarDetProdComb(i);
        }
    });
    g.wGrupo(u"/prod");
}

void TNFeW::GerarDetProdNVE(int i)
{
    const TProd& p = NFe.Det[i].Prod;
    for (const TNVECollectionItem& n : p.NVE)
        escreverCampos(Gerador, n, nfe_campos::kNVE);
    // Entries past the eighth are still written; the alert is what reports them.
    if (p.NVE.Count() > 8) alertaMaximo(u"I05a", u"NVE", u"Numero do item", 8);
}

// Each DI holds its own adi list, so GerarDetProdDIadi must run before the closing tag and needs
// both indexes, the item and the DI.
void TNFeW::GerarDetProdDI(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (int j = 0; j < p.DI.Count(); ++j) {
        g.wGrupo(u"DI", u"I18");
        escreverCampos(g, p.DI[j], nfe_campos::kDI, versao());
        GerarDetProdDIadi(i, j);
        g.wGrupo(u"/DI");
    }
    if (p.DI.Count() > 100) alertaMaximo(u"I18", u"DI", u"Numero do item", 100);
}

void TNFeW::GerarDetProdDIadi(int i, int j)
{
    const TDICollectionItem& di = NFe.Det[i].Prod.DI[j];
    escreverLista(Gerador, di.adi, u"adi", u"/adi", u"I25", nfe_campos::kAdi);
    // The count is per DI, not per product: two DIs with 600 adi each raise nothing, while one
    // with 1000 does.
    if (di.adi.Count() > 999) alertaMaximo(u"I25", u"adi", u"Numero do item", 999);
}

void TNFeW::GerarDetProddetExport(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (const TdetExportCollectionItem& e : p.detExport) {
        g.wGrupo(u"detExport", u"I50");
        escreverCampos(g, e, nfe_campos::kDetExport);
        // Either field is enough to open exportInd; with both empty the detExport element goes out
        // without it.
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            g.wGrupo(u"exportInd", u"I52");
            escreverCampos(g, e, nfe_campos::kExportInd);
            g.wGrupo(u"/exportInd");
        }
        g.wGrupo(u"/detExport");
    }
    if (p.detExport.Count() > 500) alertaMaximo(u"I50", u"detExport", u"Numero do item", 500);
}

// The layout version is not tested here: GerarDetProd calls this just for 400 and above.
void TNFeW::GerarDetProdRastro(int i)
{
    const TProd& p = NFe.Det[i].Prod;
    escreverLista(Gerador, p.rastro, u"rastro", u"/rastro", u"I80", nfe_campos::kRastro);
    if (p.rastro.Count() > 500) alertaMaximo(u"I80", u"rastro", u"Numero do item", 500);
}

void TNFeW::GerarDetProdVeicProd(int i)
{
    const TveicProd& vp = NFe.Det[i].Prod.veicProd;
    // The chassis alone decides. Without it the group is dropped even when other vehicle fields
    // are filled.
    if (branco(vp.chassi)) return;
    escreverGrupo(Gerador, vp, u"veicProd", u"/veicProd", u"J01", nfe_campos::kVeicProd, versao());
}

void TNFeW::GerarDetProdMed(int i)
{
    const TProd& p = NFe.Det[i].Prod;
    escreverLista(Gerador, p.med, u"med", u"/med", u"K01", nfe_campos::kMed, versao());
    // The limit depends on the layout. Two entries at 400 are both written and raise an alert
    // naming 1 as the maximum; the same two at 310 are accepted.
    const int permitido = v() >= 400 ? 1 : 500;
    if (p.med.Count() > permitido) alertaMaximo(u"K01", u"med", u"Numero do item", permitido);
}

void TNFeW::GerarDetProdArma(int i)
{
    const TProd& p = NFe.Det[i].Prod;
    escreverLista(Gerador, p.arma, u"arma", u"/arma", u"L01", nfe_campos::kArma);
    if (p.arma.Count() > 500) alertaMaximo(u"L01", u"arma", u"Numero do item", 500);
}

void TNFeW::GerarDetProdComb(int i)
{
    TGerador& g = Gerador;
    const TComb& c = NFe.Det[i].Prod.comb;
    const Currency zero;
    // True as soon as one of the eight ICMS amounts is positive; zero and negative amounts do not
    // count.
    const bool antigoComValores = c.ICMS.vBCICMS > zero || c.ICMS.vICMS > zero || c.ICMS.vBCICMSST > zero
        || c.ICMS.vICMSST > zero || c.ICMSInter.vBCICMSSTDest > zero || c.ICMSInter.vICMSSTDest > zero
        || c.ICMSCons.vBCICMSSTCons > zero || c.ICMSCons.vICMSSTCons > zero;
    // The || binds tighter than the conditional, so both tests together choose kAtual. With vICMS
    // at 5.00, version 110 gives kAntigo and version 400 gives kAtual; version 110 without amounts
    // also gives kAtual.
    const quint32 forma = v() >= 200 || !antigoComValores ? nfe_campos::comb::kAtual : nfe_campos::comb::kAntigo;
    g.wGrupo(u"comb", u"L01");
    leitura::escreverLinhas(
        g, c, nfe_campos::kComb, std::size(nfe_campos::kComb), versao(),
        [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("CIDE")) {
            GerarDetProdCombCIDE(i);
        } else if (tag == QLatin1StringView("encerrante")) {
            if (c.encerrante.nBico > 0) GerarDetProdCombencerrante(i);
        } else if (tag == QLatin1StringView("origComb")) {
            if (!c.origComb.isEmpty()) GerarDetProdCombencerranteorigComb(i);
        } else if (tag == QLatin1StringView("ICMSComb")) {
            GerarDetProdCombICMS(i);
        } else if (tag == QLatin1StringView("ICMSInter")) {
            GerarDetProdCombICMSInter(i);
        } else {
            // This branch takes whatever tag is not named above, so a new callback row in kComb
            // needs its own branch or it would be written as ICMSCons.
            GerarDetProdCombICMSCons(i);
        }
        },
        {}, forma);
    g.wGrupo(u"/comb");
}

void TNFeW::GerarDetProdCombCIDE(int i)
{
    const TCIDE& c = NFe.Det[i].Prod.comb.CIDE;
    const Currency zero;
    // One positive value among the three opens the group; otherwise nothing is written.
    if (!(c.qBCProd > zero || c.vAliqProd > zero || c.vCIDE > zero)) return;
    escreverGrupo(Gerador, c, u"CIDE", u"/CIDE", u"L105", nfe_campos::kCIDE);
}

// Writes unconditionally; the caller has already checked that nBico is positive.
void TNFeW::GerarDetProdCombencerrante(int i)
{
    escreverGrupo(Gerador, NFe.Det[i].Prod.comb.encerrante, u"encerrante", u"/encerrante", u"LA11",
                  nfe_campos::kEncerrante);
}

void TNFeW::GerarDetProdCombencerranteorigComb(int i)
{
    const TComb& c = NFe.Det[i].Prod.comb;
    escreverLista(Gerador, c.origComb, u"origComb", u"/origComb", u"LA18", nfe_campos::kOrigComb);
    if (c.origComb.Count() > 30) alertaMaximo(u"LA18", u"origComb", u"Numero do item", 30);
}

// No amount is tested here, unlike ICMSInter and ICMSCons, which leave themselves out when they
// have nothing to say.
void TNFeW::GerarDetProdCombICMS(int i)
{
    escreverGrupo(Gerador, NFe.Det[i].Prod.comb.ICMS, u"ICMSComb", u"/ICMSComb", u"L109", nfe_campos::kICMSComb);
}

void TNFeW::GerarDetProdCombICMSInter(int i)
{
    const TICMSInter& c = NFe.Det[i].Prod.comb.ICMSInter;
    if (!(c.vBCICMSSTDest > Currency() || c.vICMSSTDest > Currency())) return;
    escreverGrupo(Gerador, c, u"ICMSInter", u"/ICMSInter", u"L114", nfe_campos::kICMSInter);
}

void TNFeW::GerarDetProdCombICMSCons(int i)
{
    const TICMSCons& c = NFe.Det[i].Prod.comb.ICMSCons;
    // A filled UFcons is enough to write the group, even with both amounts at zero.
    if (!(c.vBCICMSSTCons > Currency() || c.vICMSSTCons > Currency() || !branco(c.UFcons))) return;
    escreverGrupo(Gerador, c, u"ICMSCons", u"/ICMSCons", u"L117", nfe_campos::kICMSCons);
}

// An item is taxed either as a service or as goods, never both: the ISSQN and ICMS calls sit in
// opposite branches. The PIS and COFINS calls follow in either case.
void TNFeW::GerarDetImposto(int i)
{
    const TImposto& imp = NFe.Det[i].Imposto;
    Gerador.wGrupo(u"imposto", u"M01");
    escreverCampos(Gerador, imp, nfe_campos::kImposto);
    // The second test is strict: cListServ filled with an empty cSitTrib makes a service at 310
    // but not at 300, where cSitTrib alone decides.
    const bool servico = imp.ISSQN.cSitTrib != TpcnISSQNcSitTrib::ISSQNcSitTribVazio
        || (v() > 300 && !imp.ISSQN.cListServ.isEmpty());
    if (servico) {
        // For services IPI comes before ISSQN and needs 300 or more; for goods it comes after ICMS
        // in every version.
        if (v() >= 300) GerarDetImpostoIPI(i);
        GerarDetImpostoISSQN(i);
    } else {
        GerarDetImpostoICMS(i);
        GerarDetImpostoIPI(i);
        GerarDetImpostoII(i);
    }
    GerarDetImpostoPIS(i);
    GerarDetImpostoPISST(i);
    GerarDetImpostoCOFINS(i);
    GerarDetImpostoCOFINSST(i);
    // Tied to a positive pICMSInterPart and not to the branch taken above, so the other ICMSUFDest
    // values do not bring the group out by themselves.
    if (imp.ICMSUFDest.pICMSInterPart > Currency()) GerarDetImpostoICMSUFDest(i);
    Gerador.wGrupo(u"/imposto");
}

} // namespace quorel
