#include "fiscal/nfe/document/nfer.h"

#include "base/errors.h"
#include "fiscal/nfe/document/nfer_campos.h"

namespace quorel {

using nfer_detalhe::Campos;

namespace {

bool temDigito(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

// The version text as a number; both separators accepted; -1 when it is not one.
double versaoNumero(QString t)
{
    t = t.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && !t.isEmpty() ? v : -1;
}

void lerEndereco(const Campos& c, TenderEmit& e)
{
    e.xLgr = c.texto(u"xLgr");
    e.nro = c.texto(u"nro");
    e.xCpl = c.texto(u"xCpl");
    e.xBairro = c.texto(u"xBairro");
    e.cMun = c.inteiro(u"cMun");
    e.xMun = c.texto(u"xMun");
    e.UF = c.texto(u"UF");
    e.CEP = c.inteiro(u"CEP");
    e.cPais = c.inteiro(u"cPais");
    if (e.cPais == 0) e.cPais = 1058;
    e.xPais = c.texto(u"xPais");
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
    e.fone = c.texto(u"fone");
}

void lerLocal(const Campos& c, TLocal& l)
{
    l.CNPJCPF = c.cnpjcpf();
    l.xNome = c.texto(u"xNome");
    l.xLgr = c.texto(u"xLgr");
    l.nro = c.texto(u"nro");
    l.xCpl = c.texto(u"xCpl");
    l.xBairro = c.texto(u"xBairro");
    l.cMun = c.inteiro(u"cMun");
    l.xMun = c.texto(u"xMun");
    l.UF = c.texto(u"UF");
    l.CEP = c.inteiro(u"CEP");
    l.cPais = c.inteiro(u"cPais");
    l.xPais = c.texto(u"xPais");
    l.fone = c.texto(u"fone");
    l.Email = c.texto(u"email");
    l.IE = c.texto(u"IE");
}

} // namespace

TNFeR::TNFeR(TNFe& nfe)
    : NFe(nfe)
{
}

bool TNFeR::LerXml()
{
    // Nothing of a previous document may survive into this one.
    NFe = TNFe();
    Avisos.clear();
    m_contexto.clear();
    m_versao = 2.0;

    Leitor.Grupo = Leitor.Arquivo;

    // infNFe's start tag holds the identifier and the version.
    {
        const qsizetype p = Leitor.Arquivo.indexOf(QLatin1StringView("<infNFe"));
        const qsizetype f = p < 0 ? -1 : Leitor.Arquivo.indexOf(u'>', p);
        TLeitor inicio;
        inicio.Grupo = p < 0 ? QString() : Leitor.Arquivo.mid(p, f < 0 ? -1 : f - p + 1);
        const QString id = inicio.rAtributo(QStringLiteral("Id="));
        if (!temDigito(id)) throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
        NFe.infNFe.ID = id;
        const double versao = versaoNumero(inicio.rAtributo(QStringLiteral("versao=")));
        if (versao == -1) throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
        NFe.infNFe.setVersao(versao);
        m_versao = versao > 0 ? versao : 2.0;
    }

    LerIde();
    LerEmit();
    LerAvulsa();
    LerDest();
    LerLocais();
    LerautXML();
    LerDet();
    LerTotal();
    LerTransp();
    LerCobr();
    LerPag();
    LerInfAdic();
    LerOutrosGrupos();
    LerAssinatura();
    LerProtocolo();
    ListarNaoLidos();
    return true;
}

void TNFeR::LerIde()
{
    if (Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    TIde& ide = NFe.Ide;
    ide.cUF = c.inteiro(u"cUF");
    ide.cNF = c.inteiro(u"cNF");
    if (ide.cNF == 0) ide.cNF = -2;
    ide.natOp = c.texto(u"natOp");
    ide.indPag = c.codigo(StrToIndpag, u"indPag");
    ide.modelo = c.inteiro(u"mod");
    ide.serie = c.inteiro(u"serie");
    ide.nNF = c.inteiro(u"nNF");
    if (!desde300()) {
        ide.dEmi = c.data(u"dEmi");
        ide.dSaiEnt = c.data(u"dSaiEnt");
        ide.hSaiEnt = c.hora(u"hSaiEnt");
    } else {
        ide.dEmi = c.dataHora(u"dhEmi");
        ide.dEmiFuso = c.fuso(u"dhEmi");
        ide.dSaiEnt = c.dataHora(u"dhSaiEnt");
        ide.dSaiEntFuso = c.fuso(u"dhSaiEnt");
        ide.idDest = c.codigo(StrToDestinoOperacao, u"idDest");
        ide.indFinal = c.codigo(StrToConsumidorFinal, u"indFinal");
        ide.indPres = c.codigo(StrToPresencaComprador, u"indPres");
    }
    ide.tpNF = c.codigo(StrToTpNF, u"tpNF");
    ide.cMunFG = c.inteiro(u"cMunFG");
    ide.tpImp = c.codigo(StrToTpImp, u"tpImp");
    ide.tpEmis = c.codigo(StrToTpEmis, u"tpEmis");
    ide.cDV = c.inteiro(u"cDV");
    ide.tpAmb = c.codigo(StrToTpAmb, u"tpAmb");
    ide.finNFe = c.codigo(StrToFinNFe, u"finNFe");
    if (desde400()) ide.indIntermed = c.codigo(StrToIndIntermed, u"indIntermed");
    ide.procEmi = c.codigo(StrToprocEmi, u"procEmi");
    ide.verProc = c.texto(u"verProc");
    ide.dhCont = c.dataHora(u"dhCont");
    ide.xJust = c.texto(u"xJust");
    LerNFref();
}

void TNFeR::LerNFref()
{
    Leitor.rExtrai(1, QStringLiteral("ide"));
    const Campos c { Leitor, &Avisos, &m_contexto };
    TNFrefCollection& lista = NFe.Ide.NFref;
    lista.Clear();
    for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("NFref"), {}, i).isEmpty(); ++i) {
        TNFrefCollectionItem& r = lista.New();
        r.refNFe = c.esp(u"refNFe");
        r.refNFeSig = c.esp(u"refNFeSig");
        r.refCTe = c.esp(u"refCTe");
        const bool ehNF = !c.esp(u"refNF").trimmed().isEmpty();
        const bool ehNFP = !c.esp(u"refNFP").trimmed().isEmpty();
        if (ehNF) {
            r.RefNF.cUF = c.inteiro(u"cUF");
            r.RefNF.serie = c.inteiro(u"serie");
            r.RefNF.nNF = c.inteiro(u"nNF");
            r.RefNF.AAMM = c.esp(u"AAMM");
            r.RefNF.CNPJ = c.esp(u"CNPJ");
            r.RefNF.modelo = c.inteiro(u"mod");
        }
        if (ehNFP) {
            r.RefNFP.cUF = c.inteiro(u"cUF");
            r.RefNFP.serie = c.inteiro(u"serie");
            r.RefNFP.nNF = c.inteiro(u"nNF");
            r.RefNFP.AAMM = c.esp(u"AAMM");
            r.RefNFP.IE = c.esp(u"IE");
            r.RefNFP.CNPJCPF = c.cnpjcpf();
            r.RefNFP.modelo = QString::number(c.inteiro(u"mod"));
        }
        // The model of a referenced NF or producer's NF is no receipt-printer model: only a
        // referenced receipt is checked against that table.
        const QString modECF = c.texto(u"mod");
        if (ehNF || ehNFP) {
            bool ok = false;
            r.RefECF.modelo = StrToECFModRef(ok, modECF);
        } else {
            r.RefECF.modelo = c.converter(StrToECFModRef, u"NFref/refECF/mod", modECF, !modECF.trimmed().isEmpty());
        }
        r.RefECF.nECF = c.texto(u"nECF");
        r.RefECF.nCOO = c.texto(u"nCOO");
    }
}

void TNFeR::LerEmit()
{
    if (Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    TEmit& e = NFe.Emit;
    e.CNPJCPF = c.cnpjcpf();
    e.xNome = c.texto(u"xNome");
    e.xFant = c.texto(u"xFant");
    e.IE = c.texto(u"IE");
    e.IEST = c.texto(u"IEST");
    e.IM = c.texto(u"IM");
    e.CNAE = c.texto(u"CNAE");
    e.CRT = c.codigo(StrToCRT, u"CRT");
    Leitor.rExtrai(1, QStringLiteral("emit"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) lerEndereco(c, e.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    if (Leitor.rExtrai(1, QStringLiteral("avulsa")).isEmpty()) return;
    const Campos c { Leitor };
    TAvulsa& a = NFe.Avulsa;
    a.CNPJ = c.texto(u"CNPJ");
    a.xOrgao = c.texto(u"xOrgao");
    a.matr = c.texto(u"matr");
    a.xAgente = c.texto(u"xAgente");
    a.fone = c.texto(u"fone");
    a.UF = c.texto(u"UF");
    a.nDAR = c.texto(u"nDAR");
    a.dEmi = c.data(u"dEmi");
    a.vDAR = c.moeda(u"vDAR");
    a.repEmi = c.texto(u"repEmi");
    a.dPag = c.data(u"dPag");
}

void TNFeR::LerDest()
{
    TDest& d = NFe.Dest;
    if (Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty()) {
        d.indIEDest = TpcnindIEDest::inNaoContribuinte;
        return;
    }
    const Campos c { Leitor, &Avisos, &m_contexto };
    d.CNPJCPF = c.cnpjcpf();
    if (desde300()) d.idEstrangeiro = c.texto(u"idEstrangeiro");
    d.xNome = c.texto(u"xNome");
    d.IE = c.texto(u"IE");
    d.ISUF = c.texto(u"ISUF");
    d.Email = c.texto(u"email");
    if (desde300()) {
        d.indIEDest = c.codigo(StrToindIEDest, u"indIEDest");
        d.IM = c.texto(u"IM");
    }
    Leitor.rExtrai(1, QStringLiteral("dest"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderDest")).isEmpty()) lerEndereco(c, d.EnderDest);
}

void TNFeR::LerLocais()
{
    const Campos c { Leitor };
    if (!Leitor.rExtrai(1, QStringLiteral("retirada")).isEmpty()) lerLocal(c, NFe.Retirada);
    if (!Leitor.rExtrai(1, QStringLiteral("entrega")).isEmpty()) lerLocal(c, NFe.Entrega);
}

void TNFeR::LerautXML()
{
    const Campos c { Leitor };
    NFe.autXML.Clear();
    for (int i = 1; !Leitor.rExtrai(1, QStringLiteral("autXML"), {}, i).isEmpty(); ++i)
        NFe.autXML.New().CNPJCPF = c.cnpjcpf();
}

void TNFeR::LerTotal()
{
    if (Leitor.rExtrai(1, QStringLiteral("total")).isEmpty()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    if (!Leitor.rExtrai(2, QStringLiteral("ICMSTot")).isEmpty()) {
        TICMSTot& t = NFe.Total.ICMSTot;
        struct {
            const char16_t* tag;
            Currency TICMSTot::*campo;
        } const campos[] = {
            { u"vBC", &TICMSTot::vBC }, { u"vICMS", &TICMSTot::vICMS }, { u"vICMSDeson", &TICMSTot::vICMSDeson }, { u"vFCPUFDest", &TICMSTot::vFCPUFDest }, { u"vICMSUFDest", &TICMSTot::vICMSUFDest }, { u"vICMSUFRemet", &TICMSTot::vICMSUFRemet }, { u"vFCP", &TICMSTot::vFCP }, { u"vBCST", &TICMSTot::vBCST }, { u"vST", &TICMSTot::vST }, { u"vFCPST", &TICMSTot::vFCPST }, { u"vFCPSTRet", &TICMSTot::vFCPSTRet }, { u"qBCMono", &TICMSTot::qBCMono }, { u"vICMSMono", &TICMSTot::vICMSMono }, { u"qBCMonoReten", &TICMSTot::qBCMonoReten }, { u"vICMSMonoReten", &TICMSTot::vICMSMonoReten }, { u"qBCMonoRet", &TICMSTot::qBCMonoRet }, { u"vICMSMonoRet", &TICMSTot::vICMSMonoRet }, { u"vProd", &TICMSTot::vProd }, { u"vFrete", &TICMSTot::vFrete }, { u"vSeg", &TICMSTot::vSeg }, { u"vDesc", &TICMSTot::vDesc }, { u"vII", &TICMSTot::vII }, { u"vIPI", &TICMSTot::vIPI }, { u"vIPIDevol", &TICMSTot::vIPIDevol }, { u"vPIS", &TICMSTot::vPIS }, { u"vCOFINS", &TICMSTot::vCOFINS }, { u"vOutro", &TICMSTot::vOutro }, { u"vNF", &TICMSTot::vNF }, { u"vTotTrib", &TICMSTot::vTotTrib }
        };
        for (const auto& f : campos)
            t.*f.campo = c.moeda(f.tag);
    }
    if (!Leitor.rExtrai(2, QStringLiteral("ISSQNtot")).isEmpty()) {
        TISSQNtot& t = NFe.Total.ISSQNtot;
        t.vServ = c.moeda(u"vServ");
        t.vBC = c.moeda(u"vBC");
        t.vISS = c.moeda(u"vISS");
        t.vPIS = c.moeda(u"vPIS");
        t.vCOFINS = c.moeda(u"vCOFINS");
        if (desde300()) {
            t.dCompet = c.data(u"dCompet");
            t.vDeducao = c.moeda(u"vDeducao");
            t.vOutro = c.moeda(u"vOutro");
            t.vDescIncond = c.moeda(u"vDescIncond");
            t.vDescCond = c.moeda(u"vDescCond");
            t.vISSRet = c.moeda(u"vISSRet");
            t.cRegTrib = c.codigo(StrToRegTribISSQN, u"cRegTrib");
        }
    }
    if (!Leitor.rExtrai(2, QStringLiteral("retTrib")).isEmpty()) {
        TretTrib& t = NFe.Total.retTrib;
        t.vRetPIS = c.moeda(u"vRetPIS");
        t.vRetCOFINS = c.moeda(u"vRetCOFINS");
        t.vRetCSLL = c.moeda(u"vRetCSLL");
        t.vBCIRRF = c.moeda(u"vBCIRRF");
        t.vIRRF = c.moeda(u"vIRRF");
        t.vBCRetPrev = c.moeda(u"vBCRetPrev");
        t.vRetPrev = c.moeda(u"vRetPrev");
    }
}

void TNFeR::LerTransp()
{
    if (Leitor.rExtrai(1, QStringLiteral("transp")).isEmpty()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    TTransp& t = NFe.Transp;
    t.modFrete = c.codigo(StrTomodFrete, u"modFrete");
    t.vagao = c.texto(u"vagao");
    t.balsa = c.texto(u"balsa");
    if (!Leitor.rExtrai(2, QStringLiteral("transporta")).isEmpty()) {
        t.Transporta.CNPJCPF = c.cnpjcpf();
        t.Transporta.xNome = c.texto(u"xNome");
        t.Transporta.IE = c.texto(u"IE");
        t.Transporta.xEnder = c.texto(u"xEnder");
        t.Transporta.xMun = c.texto(u"xMun");
        t.Transporta.UF = c.texto(u"UF");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("retTransp")).isEmpty()) {
        t.retTransp.vServ = c.moeda(u"vServ");
        t.retTransp.vBCRet = c.moeda(u"vBCRet");
        t.retTransp.pICMSRet = c.moeda(u"pICMSRet");
        t.retTransp.vICMSRet = c.moeda(u"vICMSRet");
        t.retTransp.CFOP = c.esp(u"CFOP");
        t.retTransp.cMunFG = Campos::inteiroEstrito(c.texto(u"cMunFG"), u"retTransp/cMunFG");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("veicTransp")).isEmpty())
        t.veicTransp = { c.texto(u"placa"), c.texto(u"UF"), c.texto(u"RNTC") };
    t.Reboque.Clear();
    for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("reboque"), {}, i).isEmpty(); ++i)
        t.Reboque.New() = { c.texto(u"placa"), c.texto(u"UF"), c.texto(u"RNTC") };
    t.Vol.Clear();
    for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("vol"), {}, i).isEmpty(); ++i) {
        TVolCollectionItem& v = t.Vol.New();
        v.qVol = c.inteiro(u"qVol");
        v.esp = c.texto(u"esp");
        v.marca = c.texto(u"marca");
        v.nVol = c.texto(u"nVol");
        v.pesoL = c.moeda(u"pesoL", tcDe3);
        v.pesoB = c.moeda(u"pesoB", tcDe3);
        for (int j = 1; !Leitor.rExtrai(3, QStringLiteral("lacres"), {}, j).isEmpty(); ++j)
            v.Lacres.New().nLacre = c.texto(u"nLacre");
    }
}

void TNFeR::LerCobr()
{
    if (Leitor.rExtrai(1, QStringLiteral("cobr")).isEmpty()) return;
    const Campos c { Leitor };
    if (!Leitor.rExtrai(1, QStringLiteral("fat")).isEmpty())
        NFe.Cobr.Fat = { c.texto(u"nFat"), c.moeda(u"vOrig"), c.moeda(u"vDesc"), c.moeda(u"vLiq") };
    NFe.Cobr.Dup.Clear();
    for (int i = 1; !Leitor.rExtrai(1, QStringLiteral("dup"), {}, i).isEmpty(); ++i)
        NFe.Cobr.Dup.New() = { c.texto(u"nDup"), c.data(u"dVenc"), c.moeda(u"vDup") };
}

void TNFeR::LerPag()
{
    if (!desde300()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    NFe.pag.Clear();
    QString elemento = QStringLiteral("pag");
    if (desde400()) {
        if (!Leitor.rExtrai(1, QStringLiteral("pag")).isEmpty()) NFe.pag.vTroco = c.moeda(u"vTroco");
        elemento = QStringLiteral("detPag");
    }
    for (int i = 1; !Leitor.rExtrai(1, elemento, {}, i).isEmpty(); ++i) {
        TpagCollectionItem& p = NFe.pag.New();
        p.indPag = c.codigo(StrToIndpag, u"indPag");
        p.tPag = c.codigo(StrToFormaPagamento, u"tPag");
        p.xPag = c.texto(u"xPag");
        p.vPag = c.moeda(u"vPag");
        if (!Leitor.rExtrai(2, QStringLiteral("card")).isEmpty()) {
            p.tpIntegra = c.codigo(StrTotpIntegra, u"tpIntegra");
            p.CNPJ = c.texto(u"CNPJ");
            p.tBand = c.codigo(StrToBandeiraCartao, u"tBand");
            p.cAut = c.texto(u"cAut");
        }
    }
}

void TNFeR::LerInfAdic()
{
    if (Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) return;
    const Campos c { Leitor, &Avisos, &m_contexto };
    TInfAdic& a = NFe.InfAdic;
    a.infAdFisco = c.texto(u"infAdFisco");
    a.infCpl = c.texto(u"infCpl");
    auto observacoes = [&](const QString& tag, TLista<TobsContCollectionItem>& lista) {
        lista.Clear();
        for (int i = 1; !Leitor.rExtrai(2, tag, {}, i).isEmpty(); ++i)
            lista.New() = { Leitor.rAtributo(QStringLiteral("xCampo=")), c.texto(u"xTexto") };
    };
    observacoes(QStringLiteral("obsCont"), a.obsCont);
    observacoes(QStringLiteral("obsFisco"), a.obsFisco);
    a.procRef.Clear();
    for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("procRef"), {}, i).isEmpty(); ++i)
        a.procRef.New() = { c.texto(u"nProc"), c.codigo(StrToindProc, u"indProc"), c.codigo(StrTotpAto, u"tpAto") };
}

void TNFeR::LerOutrosGrupos()
{
    const Campos c { Leitor };
    if (!Leitor.rExtrai(1, QStringLiteral("infIntermed")).isEmpty())
        NFe.infIntermed = { c.texto(u"CNPJ"), c.texto(u"idCadIntTran") };
    if (!Leitor.rExtrai(1, QStringLiteral("exporta")).isEmpty())
        NFe.exporta = { c.texto(u"UFEmbarq"), c.texto(u"xLocEmbarq"), c.texto(u"UFSaidaPais"), c.texto(u"xLocExporta"),
                        c.texto(u"xLocDespacho") };
    if (!Leitor.rExtrai(1, QStringLiteral("compra")).isEmpty())
        NFe.compra = { c.texto(u"xNEmp"), c.texto(u"xPed"), c.texto(u"xCont") };
    if (!Leitor.rExtrai(1, QStringLiteral("cana")).isEmpty()) {
        TCana& k = NFe.cana;
        k.safra = c.texto(u"safra");
        k.ref = c.texto(u"ref");
        k.qTotMes = c.real(u"qTotMes", tcDe10);
        k.qTotAnt = c.real(u"qTotAnt", tcDe10);
        k.qTotGer = c.real(u"qTotGer", tcDe10);
        k.vFor = c.moeda(u"vFor");
        k.vTotDed = c.moeda(u"vTotDed");
        k.vLiqFor = c.moeda(u"vLiqFor");
        k.fordia.Clear();
        for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("forDia"), {}, i).isEmpty(); ++i) {
            const int dia = Campos::inteiroEstrito(Leitor.rAtributo(QStringLiteral("dia=")), u"cana/forDia/dia");
            k.fordia.New() = { dia, c.moeda(u"qtde", tcDe10) };
        }
        Leitor.rExtrai(1, QStringLiteral("cana"));
        k.deduc.Clear();
        for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("deduc"), {}, i).isEmpty(); ++i)
            k.deduc.New() = { c.texto(u"xDed"), c.moeda(u"vDed") };
    }
    if (!Leitor.rExtrai(1, QStringLiteral("infRespTec")).isEmpty()) {
        TinfRespTec& r = NFe.infRespTec;
        r.CNPJ = c.texto(u"CNPJ");
        r.xContato = c.texto(u"xContato");
        r.email = c.texto(u"email");
        r.fone = c.texto(u"fone");
        r.hashCSRT = c.texto(u"hashCSRT");
        r.idCSRT = c.inteiro(u"idCSRT");
    }
}

void TNFeR::LerAssinatura()
{
    // Only the document's own signature: the protocol that follows in an nfeProc is unsigned,
    // but a reply may carry more signatures after it.
    Leitor.Grupo = Leitor.Arquivo;
    const Campos c { Leitor };
    if (Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) Leitor.Grupo = Leitor.Arquivo;
    NFe.signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
    NFe.signature.DigestValue = c.texto(u"DigestValue");
    NFe.signature.SignatureValue = c.texto(u"SignatureValue");
    NFe.signature.X509Certificate = c.texto(u"X509Certificate");

    if (!Leitor.rExtrai(1, QStringLiteral("infNFeSupl")).isEmpty()) {
        QString qr = c.texto(u"qrCode");
        const qsizetype a = qr.indexOf(QLatin1StringView("<![CDATA["));
        if (a >= 0) qr.remove(a, 9);
        const qsizetype f = qr.indexOf(QLatin1StringView("]]>"));
        if (f >= 0) qr.remove(f, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = c.texto(u"urlChave");
    }
}

void TNFeR::LerProtocolo()
{
    if (Leitor.rExtrai(1, QStringLiteral("protNFe")).isEmpty()) return;
    TProcNFe& p = NFe.procNFe;
    {
        const qsizetype i = Leitor.Grupo.indexOf(QLatin1StringView("<infProt"));
        const qsizetype f = i < 0 ? -1 : Leitor.Grupo.indexOf(u'>', i);
        TLeitor inicio;
        inicio.Grupo = f < 0 ? QString() : Leitor.Grupo.mid(i, f - i + 1);
        p.IdProt = inicio.rAtributo(QStringLiteral("Id="));
    }
    const Campos c { Leitor, &Avisos, &m_contexto };
    p.tpAmb = c.codigo(StrToTpAmb, u"tpAmb");
    p.verAplic = c.texto(u"verAplic");
    p.chNFe = c.texto(u"chNFe");
    p.dhRecbto = c.dataHora(u"dhRecbto");
    p.dhRecbtoFuso = c.fuso(u"dhRecbto");
    p.nProt = c.texto(u"nProt");
    p.digVal = c.texto(u"digVal");
    p.cStat = c.inteiro(u"cStat");
    p.xMotivo = c.texto(u"xMotivo");
    p.cMsg = c.inteiro(u"cMsg");
    p.xMsg = c.texto(u"xMsg");
}

} // namespace quorel
