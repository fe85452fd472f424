// The item stage of the NF-e reader: products, their specific groups and the item taxes.
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/document/nfer_campos.h"

namespace quorel {

using nfer_detalhe::Campos;

namespace {

// Restores the whole document into the reader when the item stage ends, error or not.
struct RestaurarArquivo {
    TLeitor& l;
    QString documento;
    ~RestaurarArquivo() { l.Arquivo = documento; }
};

// Whether the group holds the element with no content at all ("<cEAN></cEAN>" or "<cEAN/>").
bool presenteVazio(const QString& grupo, QStringView tag)
{
    const QString t = tag.toString();
    return grupo.contains(QString(u'<' + t + QStringLiteral("></") + t + u'>'))
        || grupo.contains(QString(u'<' + t + QStringLiteral("/>")));
}

} // namespace

void TNFeR::LerDet()
{
    // The tag reader finds an element by its first closing tag, so each item is cut out as a
    // text of its own and read as a small document: searches never scan the other items, and an
    // item is found whatever its nItem and position.
    RestaurarArquivo restaurar { Leitor, Leitor.Arquivo };
    NFe.Det.Clear();
    const QString& doc = restaurar.documento;
    const qsizetype inicio = doc.indexOf(QLatin1StringView("<det nItem="));
    const qsizetype total = doc.indexOf(QLatin1StringView("<total"));
    if (inicio < 0 || total < 0 || total < inicio) return;
    QString itens = doc.mid(inicio, total - inicio);
    itens.remove(QLatin1StringView("\r\n"));

    static const QLatin1StringView kAbre("<det nItem=");
    static const QLatin1StringView kFecha("</det>");
    qsizetype de = 0;
    while (true) {
        const qsizetype a = itens.indexOf(kAbre, de);
        if (a < 0) break;
        const qsizetype f = itens.indexOf(kFecha, a);
        if (f < 0) break;
        const QString item = itens.mid(a, f + kFecha.size() - a);
        de = f + kFecha.size();

        Leitor.Arquivo = item;
        Leitor.Grupo = item;
        const int nItem = Campos::inteiroEstrito(Leitor.rAtributo(QStringLiteral("nItem=")), u"det/nItem");
        if (Leitor.rExtrai(1, QStringLiteral("det")).isEmpty()) Leitor.Grupo = item;
        TDetCollectionItem& d = NFe.Det.New();
        d.Prod.nItem = nItem;
        m_contexto = QStringLiteral("item %1").arg(nItem);
        LerItem(d);
        m_contexto.clear();
    }
}

void TNFeR::LerItem(TDetCollectionItem& d)
{
    const Campos c { Leitor, &Avisos, &m_contexto };
    d.infAdProd = c.texto(u"infAdProd");
    LerProd(d.Prod);
    LerImposto(d);

    if (!Leitor.rExtrai(2, QStringLiteral("impostoDevol")).isEmpty()) {
        d.pDevol = c.moeda(u"pDevol");
        if (!Leitor.rExtrai(3, QStringLiteral("IPI")).isEmpty()) d.vIPIDevol = c.moeda(u"vIPIDevol");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("obsItem")).isEmpty()) {
        if (!Leitor.rExtrai(3, QStringLiteral("obsCont")).isEmpty())
            d.obsCont = { Leitor.rAtributo(QStringLiteral("xCampo=")), c.texto(u"xTexto") };
        if (!Leitor.rExtrai(3, QStringLiteral("obsFisco")).isEmpty())
            d.obsFisco = { Leitor.rAtributo(QStringLiteral("xCampo=")), c.texto(u"xTexto") };
    }
}

void TNFeR::LerProd(TProd& p)
{
    const Campos c { Leitor, &Avisos, &m_contexto };
    if (Leitor.rExtrai(2, QStringLiteral("prod")).isEmpty()) return;
    p.cProd = c.texto(u"cProd");
    p.cEAN = c.texto(u"cEAN");
    p.cEANVazio = p.cEAN.isEmpty() && presenteVazio(Leitor.Grupo, u"cEAN");
    p.cBarra = c.texto(u"cBarra");
    p.xProd = c.texto(u"xProd");
    p.NCM = c.texto(u"NCM");
    p.CEST = c.texto(u"CEST");
    p.EXTIPI = c.texto(u"EXTIPI");
    p.uCom = c.texto(u"uCom");
    p.cEANTrib = c.texto(u"cEANTrib");
    p.cEANTribVazio = p.cEANTrib.isEmpty() && presenteVazio(Leitor.Grupo, u"cEANTrib");
    p.cBarraTrib = c.texto(u"cBarraTrib");
    p.uTrib = c.texto(u"uTrib");
    p.xPed = c.texto(u"xPed");
    p.nItemPed = c.texto(u"nItemPed");
    p.nRECOPI = c.texto(u"nRECOPI");
    p.nFCI = c.texto(u"nFCI");
    if (desde400()) {
        p.indEscala = c.codigo(StrToIndEscala, u"indEscala");
        p.CNPJFab = c.texto(u"CNPJFab");
        p.cBenef = c.texto(u"cBenef");
    }
    p.CFOP = c.esp(u"CFOP");
    p.qCom = c.moeda(u"qCom", tcDe4);
    p.qTrib = c.moeda(u"qTrib", tcDe4);
    p.vUnCom = c.real(u"vUnCom", tcDe10);
    p.vUnTrib = c.real(u"vUnTrib", tcDe10);
    p.vProd = c.moeda(u"vProd");
    p.vFrete = c.moeda(u"vFrete");
    p.vSeg = c.moeda(u"vSeg");
    p.vDesc = c.moeda(u"vDesc");
    p.vOutro = c.moeda(u"vOutro");
    {
        const QString bruto = c.bruto(u"indTot");
        const QString codigo = QString::number(static_cast<int>(c.real(u"indTot", tcDe2)));
        p.IndTot = c.converter(StrToindTot, u"indTot", codigo, !bruto.trimmed().isEmpty());
    }

    p.NVE.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("NVE"), {}, i).isEmpty(); ++i)
        p.NVE.New().NVE = c.texto(u"NVE");

    p.DI.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("DI"), {}, i).isEmpty(); ++i) {
        TDICollectionItem& di = p.DI.New();
        di.nDi = c.texto(u"nDI");
        di.xLocDesemb = c.texto(u"xLocDesemb");
        di.UFDesemb = c.texto(u"UFDesemb");
        di.UFTerceiro = c.texto(u"UFTerceiro");
        di.cExportador = c.texto(u"cExportador");
        di.dDi = c.data(u"dDI");
        di.dDesemb = c.data(u"dDesemb");
        di.tpViaTransp = c.codigoInteiro(StrToTipoViaTransp, u"tpViaTransp");
        di.vAFRMM = c.moeda(u"vAFRMM");
        di.tpIntermedio = c.codigoInteiro(StrToTipoIntermedio, u"tpIntermedio");
        di.CNPJ = c.cnpjcpf();
        for (int j = 1; !Leitor.rExtrai(4, QStringLiteral("adi"), {}, j).isEmpty(); ++j) {
            TAdiCollectionItem& a = di.adi.New();
            a.nAdicao = c.inteiro(u"nAdicao");
            a.nSeqAdi = c.inteiro(u"nSeqAdic");
            a.cFabricante = c.texto(u"cFabricante");
            a.nDraw = c.texto(u"nDraw");
            a.vDescDI = c.moeda(u"vDescDI");
        }
    }

    p.detExport.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("detExport"), {}, i).isEmpty(); ++i) {
        TdetExportCollectionItem& e = p.detExport.New();
        e.nDraw = c.texto(u"nDraw");
        if (!Leitor.rExtrai(4, QStringLiteral("exportInd")).isEmpty()) {
            e.nRE = c.texto(u"nRE");
            e.chNFe = c.texto(u"chNFe");
            e.qExport = c.moeda(u"qExport", tcDe4);
        }
    }

    p.rastro.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("rastro"), {}, i).isEmpty(); ++i)
        p.rastro.New() = { c.texto(u"nLote"), c.moeda(u"qLote", tcDe3), c.data(u"dFab"), c.data(u"dVal"), c.texto(u"cAgreg") };

    if (!Leitor.rExtrai(3, QStringLiteral("veicProd")).isEmpty()) {
        TveicProd& v = p.veicProd;
        v.tpOP = c.codigo(StrTotpOP, u"tpOp");
        v.chassi = c.texto(u"chassi");
        v.cCor = c.texto(u"cCor");
        v.xCor = c.texto(u"xCor");
        v.pot = c.texto(u"pot");
        v.Cilin = c.texto(u"cilin");
        v.pesoL = c.texto(u"pesoL");
        v.pesoB = c.texto(u"pesoB");
        v.nSerie = c.texto(u"nSerie");
        v.tpComb = c.texto(u"tpComb");
        v.nMotor = c.texto(u"nMotor");
        v.CMT = c.texto(u"CMT");
        v.dist = c.texto(u"dist");
        v.anoMod = c.inteiro(u"anoMod");
        v.anoFab = c.inteiro(u"anoFab");
        v.tpPint = c.texto(u"tpPint");
        v.tpVeic = c.inteiro(u"tpVeic");
        v.espVeic = c.inteiro(u"espVeic");
        v.VIN = c.texto(u"VIN");
        v.condVeic = c.codigo(StrTocondVeic, u"condVeic");
        v.cMod = c.texto(u"cMod");
        v.cCorDENATRAN = c.texto(u"cCorDENATRAN");
        v.lota = c.inteiro(u"lota");
        v.tpRest = c.inteiro(u"tpRest");
    }

    p.med.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("med"), {}, i).isEmpty(); ++i)
        p.med.New() = { c.texto(u"cProdANVISA"), c.texto(u"xMotivoIsencao"), c.texto(u"nLote"), c.moeda(u"qLote", tcDe3),
                        c.data(u"dFab"), c.data(u"dVal"), c.moeda(u"vPMC") };

    p.arma.Clear();
    for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("arma"), {}, i).isEmpty(); ++i)
        p.arma.New() = { c.codigo(StrTotpArma, u"tpArma"), c.texto(u"nSerie"), c.texto(u"nCano"), c.texto(u"descr") };

    if (!Leitor.rExtrai(3, QStringLiteral("comb")).isEmpty()) LerComb(p.comb);
}

void TNFeR::LerComb(TComb& k)
{
    const Campos c { Leitor, &Avisos, &m_contexto };
    k.cProdANP = c.inteiro(u"cProdANP");
    k.pMixGN = c.moeda(u"pMixGN", tcDe4);
    k.pGLP = c.moeda(u"pGLP", tcDe4);
    k.pGNn = c.moeda(u"pGNn", tcDe4);
    k.pGNi = c.moeda(u"pGNi", tcDe4);
    k.qTemp = c.moeda(u"qTemp", tcDe4);
    k.pBio = c.moeda(u"pBio", tcDe4);
    k.descANP = c.texto(u"descANP");
    k.vPart = c.moeda(u"vPart");
    k.CODIF = c.esp(u"CODIF");
    k.UFcons = c.texto(u"UFCons");
    k.ICMSCons.UFcons = k.UFcons;
    k.origComb.Clear();
    for (int i = 1; !Leitor.rExtrai(4, QStringLiteral("origComb"), {}, i).isEmpty(); ++i)
        k.origComb.New() = { c.codigo(StrToindImport, u"indImport"), c.inteiro(u"cUFOrig"), c.moeda(u"pOrig", tcDe4) };
    if (!Leitor.rExtrai(4, QStringLiteral("CIDE")).isEmpty())
        k.CIDE = { c.moeda(u"qBCProd", tcDe4), c.moeda(u"vAliqProd", tcDe4), c.moeda(u"vCIDE") };
    if (!Leitor.rExtrai(4, QStringLiteral("encerrante")).isEmpty())
        k.encerrante = { c.inteiro(u"nBico"), c.inteiro(u"nBomba"), c.inteiro(u"nTanque"), c.moeda(u"vEncIni", tcDe3),
                         c.moeda(u"vEncFin", tcDe3) };
    if (!Leitor.rExtrai(4, QStringLiteral("ICMSComb")).isEmpty())
        k.ICMS = { c.moeda(u"vBCICMS"), c.moeda(u"vICMS"), c.moeda(u"vBCICMSST"), c.moeda(u"vICMSST") };
    if (!Leitor.rExtrai(4, QStringLiteral("ICMSInter")).isEmpty())
        k.ICMSInter = { c.moeda(u"vBCICMSSTDest"), c.moeda(u"vICMSSTDest") };
    if (!Leitor.rExtrai(4, QStringLiteral("ICMSCons")).isEmpty())
        k.ICMSCons = { c.moeda(u"vBCICMSSTCons"), c.moeda(u"vICMSSTCons"), c.texto(u"UFCons") };
}

void TNFeR::LerImposto(TDetCollectionItem& d)
{
    const Campos c { Leitor, &Avisos, &m_contexto };
    TImposto& im = d.Imposto;
    if (Leitor.rExtrai(2, QStringLiteral("imposto")).isEmpty()) return;
    im.vTotTrib = c.moeda(u"vTotTrib");

    if (!Leitor.rExtrai(3, QStringLiteral("ICMS")).isEmpty()) LerICMS(im.ICMS);

    if (!Leitor.rExtrai(3, QStringLiteral("ICMSUFDest")).isEmpty()) {
        TICMSUFDest& u = im.ICMSUFDest;
        u.vBCUFDest = c.moeda(u"vBCUFDest");
        u.vBCFCPUFDest = c.moeda(u"vBCFCPUFDest");
        u.pFCPUFDest = c.moeda(u"pFCPUFDest");
        u.pICMSUFDest = c.moeda(u"pICMSUFDest");
        u.pICMSInter = c.moeda(u"pICMSInter");
        u.pICMSInterPart = c.moeda(u"pICMSInterPart");
        u.vFCPUFDest = c.moeda(u"vFCPUFDest");
        u.vICMSUFDest = c.moeda(u"vICMSUFDest");
        u.vICMSUFRemet = c.moeda(u"vICMSUFRemet");
    }

    if (!Leitor.rExtrai(3, QStringLiteral("IPI")).isEmpty()) {
        TIPI& ipi = im.IPI;
        ipi.clEnq = c.texto(u"clEnq");
        ipi.CNPJProd = c.texto(u"CNPJProd");
        ipi.cSelo = c.texto(u"cSelo");
        ipi.cEnq = c.texto(u"cEnq");
        ipi.qSelo = c.inteiro(u"qSelo");
        ipi.CST = NFe.Ide.tpNF == TpcnTipoNFe::tnEntrada ? TpcnCstIpi::ipi53 : TpcnCstIpi::ipi03;
        if (!Leitor.rExtrai(3, QStringLiteral("IPITrib")).isEmpty()) {
            ipi.CST = c.codigo(StrToCSTIPI, u"CST", u"IPI/CST");
            ipi.vBC = c.moeda(u"vBC");
            ipi.pIPI = c.moeda(u"pIPI");
            ipi.vIPI = c.moeda(u"vIPI");
            ipi.qUnid = c.moeda(u"qUnid", tcDe4);
            ipi.vUnid = c.moeda(u"vUnid", tcDe4);
        }
        if (!Leitor.rExtrai(3, QStringLiteral("IPINT")).isEmpty()) ipi.CST = c.codigo(StrToCSTIPI, u"CST", u"IPI/CST");
    }

    if (!Leitor.rExtrai(3, QStringLiteral("II")).isEmpty())
        im.II = { c.moeda(u"vBC"), c.moeda(u"vDespAdu"), c.moeda(u"vII"), c.moeda(u"vIOF") };

    if (!Leitor.rExtrai(3, QStringLiteral("PIS")).isEmpty()) {
        TPIS& p = im.PIS;
        p.CST = c.codigo(StrToCSTPIS, u"CST", u"PIS/CST");
        p.vBC = c.moeda(u"vBC");
        p.pPIS = c.moeda(u"pPIS");
        p.vPIS = c.moeda(u"vPIS");
        p.qBCProd = c.moeda(u"qBCProd", tcDe4);
        p.vAliqProd = c.moeda(u"vAliqProd", tcDe4);
    }
    if (!Leitor.rExtrai(3, QStringLiteral("PISST")).isEmpty()) {
        TPISST& p = im.PISST;
        p.vBc = c.moeda(u"vBC");
        p.pPis = c.moeda(u"pPIS");
        p.vPIS = c.moeda(u"vPIS");
        p.qBCProd = c.moeda(u"qBCProd", tcDe4);
        p.vAliqProd = c.moeda(u"vAliqProd", tcDe4);
        p.indSomaPISST = c.codigo(StrToindSomaPISST, u"indSomaPISST");
    }
    if (!Leitor.rExtrai(3, QStringLiteral("COFINS")).isEmpty()) {
        TCOFINS& p = im.COFINS;
        p.CST = c.codigo(StrToCSTCOFINS, u"CST", u"COFINS/CST");
        p.vBC = c.moeda(u"vBC");
        p.pCOFINS = c.moeda(u"pCOFINS");
        p.vCOFINS = c.moeda(u"vCOFINS");
        p.qBCProd = c.moeda(u"qBCProd", tcDe4);
        p.vAliqProd = c.moeda(u"vAliqProd", tcDe4);
    }
    if (!Leitor.rExtrai(3, QStringLiteral("COFINSST")).isEmpty()) {
        TCOFINSST& p = im.COFINSST;
        p.vBC = c.moeda(u"vBC");
        p.pCOFINS = c.moeda(u"pCOFINS");
        p.vCOFINS = c.moeda(u"vCOFINS");
        p.qBCProd = c.moeda(u"qBCProd", tcDe4);
        p.vAliqProd = c.moeda(u"vAliqProd", tcDe4);
        p.indSomaCOFINSST = c.codigo(StrToindSomaCOFINSST, u"indSomaCOFINSST");
    }
    if (!Leitor.rExtrai(3, QStringLiteral("ISSQN")).isEmpty()) {
        TISSQN& s = im.ISSQN;
        s.vBC = c.moeda(u"vBC");
        s.vAliq = c.moeda(u"vAliq");
        s.vISSQN = c.moeda(u"vISSQN");
        s.vDeducao = c.moeda(u"vDeducao");
        s.vOutro = c.moeda(u"vOutro");
        s.vDescIncond = c.moeda(u"vDescIncond");
        s.vDescCond = c.moeda(u"vDescCond");
        s.vISSRet = c.moeda(u"vISSRet");
        s.cMunFG = c.inteiro(u"cMunFG");
        s.cMun = c.inteiro(u"cMun");
        s.cPais = c.inteiro(u"cPais");
        s.cListServ = c.texto(u"cListServ");
        s.cServico = c.texto(u"cServico");
        s.nProcesso = c.texto(u"nProcesso");
        s.cSitTrib = c.codigo(StrToISSQNcSitTrib, u"cSitTrib");
        s.indISS = c.codigo(StrToindISS, u"indISS");
        s.indIncentivo = c.codigo(StrToindIncentivo, u"indIncentivo");
    }
}

void TNFeR::LerICMS(TICMS& icms)
{
    // The variant element (one per CST or CSOSN) is not selected by name: each field comes from
    // whichever variant is present.
    const Campos c { Leitor, &Avisos, &m_contexto };
    icms.orig = c.codigo(StrToOrig, u"orig");
    icms.CST = c.codigo(StrToCSTICMS, u"CST", u"ICMS/CST");
    icms.CSOSN = c.codigoInteiro(StrToCSOSNIcms, u"CSOSN");
    icms.modBC = c.codigo(StrTomodBC, u"modBC");
    icms.modBCST = c.codigo(StrTomodBCST, u"modBCST");
    icms.motDesICMS = c.codigo(StrTomotDesICMS, u"motDesICMS");
    icms.motDesICMSST = c.codigo(StrTomotDesICMS, u"motDesICMSST");
    icms.motRedAdRem = c.codigo(StrTomotRedAdRem, u"motRedAdRem");
    icms.UFST = c.texto(u"UFST");

    struct Campo {
        const char16_t* tag;
        Currency TICMS::*campo;
    };
    static const Campo quatro[] = {
        { u"pDif", &TICMS::pDif }, { u"pFCP", &TICMS::pFCP }, { u"pFCPST", &TICMS::pFCPST }, { u"pFCPSTRet", &TICMS::pFCPSTRet }, { u"pST", &TICMS::pST }, { u"pRedBCEfet", &TICMS::pRedBCEfet }, { u"pICMSEfet", &TICMS::pICMSEfet }, { u"pFCPDif", &TICMS::pFCPDif }, { u"adRemICMS", &TICMS::adRemICMS }, { u"adRemICMSReten", &TICMS::adRemICMSReten }, { u"adRemICMSDif", &TICMS::adRemICMSDif }, { u"adRemICMSRet", &TICMS::adRemICMSRet }, { u"qBCMono", &TICMS::qBCMono }, { u"qBCMonoReten", &TICMS::qBCMonoReten }, { u"pRedAdRem", &TICMS::pRedAdRem }, { u"qBCMonoDif", &TICMS::qBCMonoDif }, { u"qBCMonoRet", &TICMS::qBCMonoRet }
    };
    static const Campo dois[] = {
        { u"pRedBC", &TICMS::pRedBC }, { u"vBC", &TICMS::vBC }, { u"pICMS", &TICMS::pICMS }, { u"vICMSOp", &TICMS::vICMSOp }, { u"vICMSDif", &TICMS::vICMSDif }, { u"vICMS", &TICMS::vICMS }, { u"vBCFCP", &TICMS::vBCFCP }, { u"vFCP", &TICMS::vFCP }, { u"pMVAST", &TICMS::pMVAST }, { u"pRedBCST", &TICMS::pRedBCST }, { u"vBCST", &TICMS::vBCST }, { u"pICMSST", &TICMS::pICMSST }, { u"vICMSST", &TICMS::vICMSST }, { u"vBCFCPST", &TICMS::vBCFCPST }, { u"vFCPST", &TICMS::vFCPST }, { u"pBCOp", &TICMS::pBCOp }, { u"vBCSTRet", &TICMS::vBCSTRet }, { u"vICMSSTRet", &TICMS::vICMSSTRet }, { u"vICMSDeson", &TICMS::vICMSDeson }, { u"vBCFCPSTRet", &TICMS::vBCFCPSTRet }, { u"vFCPSTRet", &TICMS::vFCPSTRet }, { u"pCredSN", &TICMS::pCredSN }, { u"vCredICMSSN", &TICMS::vCredICMSSN }, { u"vBCSTDest", &TICMS::vBCSTDest }, { u"vICMSSTDest", &TICMS::vICMSSTDest }, { u"vBCEfet", &TICMS::vBCEfet }, { u"vICMSEfet", &TICMS::vICMSEfet }, { u"vICMSSTDeson", &TICMS::vICMSSTDeson }, { u"vFCPDif", &TICMS::vFCPDif }, { u"vFCPEfet", &TICMS::vFCPEfet }, { u"vICMSMono", &TICMS::vICMSMono }, { u"vICMSMonoReten", &TICMS::vICMSMonoReten }, { u"vICMSMonoDif", &TICMS::vICMSMonoDif }, { u"vICMSMonoRet", &TICMS::vICMSMonoRet }, { u"vICMSSubstituto", &TICMS::vICMSSubstituto }
    };
    for (const Campo& f : quatro)
        icms.*f.campo = c.moeda(f.tag, tcDe4);
    for (const Campo& f : dois)
        icms.*f.campo = c.moeda(f.tag);

    // Two variants share their written CST with an ordinary one and are told apart by element.
    if (!Leitor.rExtrai(4, QStringLiteral("ICMSPart")).isEmpty()) {
        if (icms.CST == TpcnCSTIcms::cst10)
            icms.CST = TpcnCSTIcms::cstPart10;
        else if (icms.CST == TpcnCSTIcms::cst90)
            icms.CST = TpcnCSTIcms::cstPart90;
    } else if (!Leitor.rExtrai(4, QStringLiteral("ICMSST")).isEmpty()) {
        if (icms.CST == TpcnCSTIcms::cst41)
            icms.CST = TpcnCSTIcms::cstRep41;
        else if (icms.CST == TpcnCSTIcms::cst60)
            icms.CST = TpcnCSTIcms::cstRep60;
    }
}

} // namespace quorel
