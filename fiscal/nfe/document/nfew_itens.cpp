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

using nfe_campos::conferencias::kSemGtin;

// A medicine code of exactly six characters other than "ISENTO" is refused.
bool ValidacProdANVISA(const QString& texto)
{
    return !(texto.size() == 6 && texto != u"ISENTO");
}

void TNFeW::GerarDet()
{
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        TDetCollectionItem& d = NFe.Det[i];
        Gerador.wGrupo(QString(QStringLiteral("det nItem=\"") + QString::number(d.Prod.nItem) + u'"'), u"H01");
        GerarDetProd(i);
        GerarDetImposto(i);
        if (d.pDevol > Currency()) GerarDetDevol(i);
        Gerador.IDNivel.resize(0);
        Gerador.IDNivel.append(u"H01");
        Gerador.wCampo(tcStr, u"V01", u"infAdProd", 1, 500, 0, d.infAdProd, u"Informações adicionais do Produto");
        GerarDetObsItem(i);
        Gerador.wGrupo(u"/det");
    }
    if (NFe.Det.Count() > 990) alertaMaximo(u"H02", u"nItem", u"Numero do item", 990);
}

void TNFeW::GerarDetProd(int i)
{
    TGerador& g = Gerador;
    TProd& p = NFe.Det[i].Prod;
    if (v() >= 400 && branco(p.cEAN) && !p.cEANVazio) p.cEAN = kSemGtin;
    if (v() >= 400 && branco(p.cEANTrib) && !p.cEANTribVazio) p.cEANTrib = kSemGtin;
    g.wGrupo(u"prod", u"I01");
    escreverCampos(g, p, nfe_campos::kProd, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("xProd")) {
            const bool homologacao65 = p.nItem == 1 && NFe.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao && NFe.Ide.modelo == 65;
            g.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1,
                     homologacao65 ? QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                                   : p.xProd,
                     u"Descrição do Produto ou Serviço");
        } else if (tag == QLatin1StringView("NVE")) {
            GerarDetProdNVE(i);
        } else if (tag == QLatin1StringView("indTot")) {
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
            if (p.comb.cProdANP > 0) GerarDetProdComb(i);
        }
    });
    g.wGrupo(u"/prod");
}

void TNFeW::GerarDetProdNVE(int i)
{
    const TProd& p = NFe.Det[i].Prod;
    for (const TNVECollectionItem& n : p.NVE) {
        Gerador.wCampo(tcStr, u"I05a", u"NVE", 6, 6, 0, n.NVE, u"Nomenclatura de Valor Aduaneiro e Estatística");
        if (!ValidaNVE(n.NVE))
            Gerador.wAlerta(u"I05a", u"NVE", u"Nomenclatura de Valor Aduaneiro e Estatística", kInvalido);
    }
    if (p.NVE.Count() > 8) alertaMaximo(u"I05a", u"NVE", u"Numero do item", 8);
}

void TNFeW::GerarDetProdDI(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (int j = 0; j < p.DI.Count(); ++j) {
        const TDICollectionItem& di = p.DI[j];
        g.wGrupo(u"DI", u"I18");
        g.wCampo(tcStr, u"I19", u"nDI", 1, 15, 1, di.nDi, u"Numero do Documento de Importação DI/DSI/DA");
        g.wCampo(tcDat, u"I20", u"dDI", 10, 10, 1, di.dDi, u"Data de registro da DI/DSI/DA");
        g.wCampo(tcStr, u"I21", u"xLocDesemb", 1, 60, 1, di.xLocDesemb, u"Local de Desembaraço");
        g.wCampo(tcStr, u"I22", u"UFDesemb", 2, 2, 1, di.UFDesemb, u"Sigla da UF onde ocorreu o Desembaraço Aduaneiro");
        if (!ValidarUF(di.UFDesemb))
            g.wAlerta(u"I22", u"UFDesemb", u"Sigla da UF onde ocorreu o Desembaraço Aduaneiro", kInvalido);
        g.wCampo(tcDat, u"I23", u"dDesemb", 10, 10, 1, di.dDesemb, u"Data do Desembaraço Aduaneiro");
        if (v() >= 300) {
            g.wCampo(tcStr, u"I23a", u"tpViaTransp", 1, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                     u"Via de Transporte Internacional");
            g.wCampo(tcDe2, u"I23b", u"vAFRMM", 0, 15, di.tpViaTransp == TpcnTipoViaTransp::tvMaritima ? 1 : 0,
                     di.vAFRMM, u"Valor da AFRMM");
            g.wCampo(tcStr, u"I23c", u"tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                     u"Forma de Importação");
            g.wCampo(tcStr, u"I23d", u"CNPJ", 14, 14, 0, di.CNPJ, u"CNPJ(MF)");
            g.wCampo(tcStr, u"I23e", u"UFTerceiro", 2, 2, 0, di.UFTerceiro, u"Sigla da UF");
            if (!branco(di.UFTerceiro) && !ValidarUF(di.UFTerceiro))
                g.wAlerta(u"I23e", u"UFTerceiro", u"Sigla da UF", kInvalido);
        }
        g.wCampo(tcStr, u"I24", u"cExportador", 1, 60, 1, di.cExportador, u"Código do exportador");
        GerarDetProdDIadi(i, j);
        g.wGrupo(u"/DI");
    }
    if (p.DI.Count() > 100) alertaMaximo(u"I18", u"DI", u"Numero do item", 100);
}

void TNFeW::GerarDetProdDIadi(int i, int j)
{
    TGerador& g = Gerador;
    const TDICollectionItem& di = NFe.Det[i].Prod.DI[j];
    for (const TAdiCollectionItem& a : di.adi) {
        g.wGrupo(u"adi", u"I25");
        escreverCampos(g, a, nfe_campos::kAdi);
        if (!branco(a.nDraw) && !ValidaDrawback(a.nDraw)) g.wAlerta(u"I29a", u"nDraw", u"Número do Drawback", kInvalido);
        g.wGrupo(u"/adi");
    }
    if (di.adi.Count() > 999) alertaMaximo(u"I25", u"adi", u"Numero do item", 999);
}

void TNFeW::GerarDetProddetExport(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (const TdetExportCollectionItem& e : p.detExport) {
        g.wGrupo(u"detExport", u"I50");
        g.wCampo(tcStr, u"I51", u"nDraw", 1, 20, 0, e.nDraw, u"Número do Drawback");
        if (!branco(e.nDraw) && !ValidaDrawback(e.nDraw)) g.wAlerta(u"I51", u"nDraw", u"Número do Drawback", kInvalido);
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            g.wGrupo(u"exportInd", u"I52");
            g.wCampo(tcStr, u"I53", u"nRE", 0, 12, 1, e.nRE, u"Número do Registro de Exportação");
            if (!ValidaRE(e.nRE)) g.wAlerta(u"I53", u"nRE", u"Número do Registro de Exportação", kInvalido);
            g.wCampo(tcEsp, u"I54", u"chNFe", 44, 44, 1, somenteDigitos(e.chNFe), u"Chave de acesso das NF-e referenciadas");
            if (!ValidarChave(e.chNFe))
                g.wAlerta(u"I54", u"chNFe", u"Chave de acesso das NF-e referenciadas", kInvalido);
            g.wCampo(tcDe4, u"I55", u"qExport", 0, 15, 1, e.qExport, u"Qtde Exportada");
            g.wGrupo(u"/exportInd");
        }
        g.wGrupo(u"/detExport");
    }
    if (p.detExport.Count() > 500) alertaMaximo(u"I50", u"detExport", u"Numero do item", 500);
}

void TNFeW::GerarDetProdRastro(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (const TRastroCollectionItem& r : p.rastro) {
        g.wGrupo(u"rastro", u"I80");
        escreverCampos(g, r, nfe_campos::kRastro);
        g.wGrupo(u"/rastro");
    }
    if (p.rastro.Count() > 500) alertaMaximo(u"I80", u"rastro", u"Numero do item", 500);
}

void TNFeW::GerarDetProdVeicProd(int i)
{
    const TveicProd& vp = NFe.Det[i].Prod.veicProd;
    if (branco(vp.chassi)) return;
    TGerador& g = Gerador;
    g.wGrupo(u"veicProd", u"J01");
    escreverCampos(g, vp, nfe_campos::kVeicProd, versao());
    g.wGrupo(u"/veicProd");
}

void TNFeW::GerarDetProdMed(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (const TmedCollectionItem& m : p.med) {
        g.wGrupo(u"med", u"K01");
        if (v() >= 400) {
            g.wCampo(tcStr, u"K01a", u"cProdANVISA", 6, 13, 1, m.cProdANVISA, u"Código de Produto da ANVISA");
            if (!ValidacProdANVISA(m.cProdANVISA))
                g.wAlerta(u"K01a", u"cProdANVISA", u"Código de Produto da ANVISA", u"Valor inválido.");
            g.wCampo(tcStr, u"K01b", u"xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao, u"Código de Produto da ANVISA");
        } else {
            g.wCampo(tcStr, u"K02", u"nLote", 1, 20, 1, m.nLote, u"Número do Lote do medicamento");
            g.wCampo(tcDe3, u"K03", u"qLote", 0, 11, 1, m.qLote, u"Quantidade de produto no Lote do medicamento");
            g.wCampo(tcDat, u"K04", u"dFab", 10, 10, 1, m.dFab, u"Data de fabricação");
            g.wCampo(tcDat, u"K05", u"dVal", 10, 10, 1, m.dVal, u"Data de validade");
        }
        g.wCampo(tcDe2, u"K06", u"vPMC", 0, 15, 1, m.vPMC, u"Preço Máximo ao Consumidor");
        g.wGrupo(u"/med");
    }
    const int permitido = v() >= 400 ? 1 : 500;
    if (p.med.Count() > permitido) alertaMaximo(u"K01", u"med", u"Numero do item", permitido);
}

void TNFeW::GerarDetProdArma(int i)
{
    TGerador& g = Gerador;
    const TProd& p = NFe.Det[i].Prod;
    for (const TarmaCollectionItem& a : p.arma) {
        g.wGrupo(u"arma", u"L01");
        escreverCampos(g, a, nfe_campos::kArma);
        g.wGrupo(u"/arma");
    }
    if (p.arma.Count() > 500) alertaMaximo(u"L01", u"arma", u"Numero do item", 500);
}

void TNFeW::GerarDetProdComb(int i)
{
    TGerador& g = Gerador;
    const TComb& c = NFe.Det[i].Prod.comb;
    g.wGrupo(u"comb", u"L01");
    g.wCampo(tcInt, u"L102", u"cProdANP", 9, 9, 1, c.cProdANP, u"Código do produto ANP");
    if (v() < 400) {
        g.wCampo(tcDe4, u"L102a", u"pMixGN", 0, 6, 0, c.pMixGN, u"Percentual de Gás Natural");
    } else {
        g.wCampo(tcStr, u"LA03", u"descANP", 2, 95, 1, c.descANP, u"Descrição do produto conforme ANP");
        if (c.cProdANP == 210203001) {
            // A share of exactly 100 goes with two places and may be left out; any other with four.
            auto parcela = [&g](Rotulo id, Rotulo tag, Currency valor, Rotulo descricao) {
                if (valor == Currency::fromInt(100))
                    g.wCampo(tcDe2, id, tag, 1, 7, 0, valor, descricao);
                else
                    g.wCampo(tcDe4, id, tag, 1, 7, 1, valor, descricao);
            };
            parcela(u"LA03a", u"pGLP", c.pGLP, u"Percentual do GLP derivado do petróleo no produto GLP");
            parcela(u"LA03b", u"pGNn", c.pGNn, u"Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            parcela(u"LA03c", u"pGNi", c.pGNi, u"Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            g.wCampo(tcDe2, u"LA03d", u"vPart", 1, 15, 1, c.vPart, u"Valor de partida");
        }
    }
    if (!branco(c.CODIF))
        g.wCampo(tcEsp, u"L103", u"CODIF", 0, 21, 1, c.CODIF, u"Código de autorização / registro do CODIF");
    if (c.qTemp != Currency())
        g.wCampo(tcDe4, u"L104", u"qTemp", 1, 16, 1, c.qTemp,
                 u"Quantidade de combustível faturada à temperatura ambiente.");
    const Currency zero;
    const bool antigoComValores = c.ICMS.vBCICMS > zero || c.ICMS.vICMS > zero || c.ICMS.vBCICMSST > zero
        || c.ICMS.vICMSST > zero || c.ICMSInter.vBCICMSSTDest > zero || c.ICMSInter.vICMSSTDest > zero
        || c.ICMSCons.vBCICMSSTCons > zero || c.ICMSCons.vICMSSTCons > zero;
    if (v() >= 200 || !antigoComValores) {
        g.wCampo(tcStr, u"L120", u"UFCons", 2, 2, 1, c.UFcons, u"Sigla da UF de consumo");
        if (!ValidarUF(c.UFcons)) g.wAlerta(u"L120", u"UFcons", u"Sigla da UF de consumo", kInvalido);
        GerarDetProdCombCIDE(i);
        if (c.encerrante.nBico > 0) GerarDetProdCombencerrante(i);
        // Size up to 7: a percentage with four places ("12.5000") must not be refused by its own rule.
        g.wCampo(ObterTipoCampo_TDec_0304Max100Opc(c.pBio), u"LA17", u"pBio", 1, 7, 0, c.pBio,
                 u"Percentual do índice de mistura do Biodiesel");
        if (!c.origComb.isEmpty()) GerarDetProdCombencerranteorigComb(i);
    } else {
        GerarDetProdCombCIDE(i);
        GerarDetProdCombICMS(i);
        GerarDetProdCombICMSInter(i);
        GerarDetProdCombICMSCons(i);
    }
    g.wGrupo(u"/comb");
}

void TNFeW::GerarDetProdCombCIDE(int i)
{
    const TCIDE& c = NFe.Det[i].Prod.comb.CIDE;
    const Currency zero;
    if (!(c.qBCProd > zero || c.vAliqProd > zero || c.vCIDE > zero)) return;
    TGerador& g = Gerador;
    g.wGrupo(u"CIDE", u"L105");
    escreverCampos(g, c, nfe_campos::kCIDE);
    g.wGrupo(u"/CIDE");
}

void TNFeW::GerarDetProdCombencerrante(int i)
{
    const Tencerrante& e = NFe.Det[i].Prod.comb.encerrante;
    TGerador& g = Gerador;
    g.wGrupo(u"encerrante", u"LA11");
    escreverCampos(g, e, nfe_campos::kEncerrante);
    g.wGrupo(u"/encerrante");
}

void TNFeW::GerarDetProdCombencerranteorigComb(int i)
{
    TGerador& g = Gerador;
    const TComb& c = NFe.Det[i].Prod.comb;
    for (const TorigCombCollectionItem& o : c.origComb) {
        g.wGrupo(u"origComb", u"LA18");
        g.wCampo(tcStr, u"LA19", u"indImport", 1, 1, 1, indImportToStr(o.indImport), u"indicador de importação");
        g.wCampo(tcInt, u"LA20", u"cUFOrig", 2, 2, 1, o.cUFOrig, u"Código do UF (Unidade da Federação)");
        g.wCampo(ObterTipoCampo_TDec_0304Max100Opc(o.pOrig), u"LA21", u"pOrig", 1, 7, 1, o.pOrig,
                 u"Percentual originário para a UF");
        g.wGrupo(u"/origComb");
    }
    if (c.origComb.Count() > 30) alertaMaximo(u"LA18", u"origComb", u"Numero do item", 30);
}

void TNFeW::GerarDetProdCombICMS(int i)
{
    const TICMSComb& c = NFe.Det[i].Prod.comb.ICMS;
    TGerador& g = Gerador;
    g.wGrupo(u"ICMSComb", u"L109");
    escreverCampos(g, c, nfe_campos::kICMSComb);
    g.wGrupo(u"/ICMSComb");
}

void TNFeW::GerarDetProdCombICMSInter(int i)
{
    const TICMSInter& c = NFe.Det[i].Prod.comb.ICMSInter;
    if (!(c.vBCICMSSTDest > Currency() || c.vICMSSTDest > Currency())) return;
    TGerador& g = Gerador;
    g.wGrupo(u"ICMSInter", u"L114");
    escreverCampos(g, c, nfe_campos::kICMSInter);
    g.wGrupo(u"/ICMSInter");
}

void TNFeW::GerarDetProdCombICMSCons(int i)
{
    const TICMSCons& c = NFe.Det[i].Prod.comb.ICMSCons;
    if (!(c.vBCICMSSTCons > Currency() || c.vICMSSTCons > Currency() || !branco(c.UFcons))) return;
    TGerador& g = Gerador;
    g.wGrupo(u"ICMSCons", u"L117");
    escreverCampos(g, c, nfe_campos::kICMSCons);
    if (!ValidarUF(c.UFcons)) g.wAlerta(u"L120", u"UFcons", u"Sigla da UF de consumo", kInvalido);
    g.wGrupo(u"/ICMSCons");
}

void TNFeW::GerarDetImposto(int i)
{
    const TImposto& imp = NFe.Det[i].Imposto;
    Gerador.wGrupo(u"imposto", u"M01");
    Gerador.wCampo(tcDe2, u"M02", u"vTotTrib", 1, 15, 0, imp.vTotTrib, u"Valor Aproximado Total de Tributos");
    const bool servico = imp.ISSQN.cSitTrib != TpcnISSQNcSitTrib::ISSQNcSitTribVazio
        || (v() > 300 && !imp.ISSQN.cListServ.isEmpty());
    if (servico) {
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
    if (imp.ICMSUFDest.pICMSInterPart > Currency()) GerarDetImpostoICMSUFDest(i);
    Gerador.wGrupo(u"/imposto");
}

} // namespace quorel
