#include "fiscal/nfe/document/nfer.h"

#include "base/errors.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <QSet>

namespace quorel {

using namespace leitura;

namespace {

// The version text as a number; both separators accepted; -1 when it is not one.
double versaoNumero(QString t)
{
    t = t.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && !t.isEmpty() ? v : -1;
}

// ---- The groups' tables, in the order the reader has always taken their elements --------------

constexpr Campo<TIde> kIde[] = {
    inteiro("cUF", &TIde::cUF),
    inteiro("cNF", &TIde::cNF),
    texto("natOp", &TIde::natOp),
    codigo<&TIde::indPag, StrToIndpag>("indPag"),
    inteiro("mod", &TIde::modelo),
    inteiro("serie", &TIde::serie),
    inteiro("nNF", &TIde::nNF),
    dataDia("dEmi", &TIde::dEmi).antes(3),
    dataDia("dSaiEnt", &TIde::dSaiEnt).antes(3),
    hora("hSaiEnt", &TIde::hSaiEnt).opcional().antes(3),
    dataHora("dhEmi", &TIde::dEmi).desde(3),
    fuso("dhEmi", &TIde::dEmiFuso).desde(3),
    dataHora("dhSaiEnt", &TIde::dSaiEnt).desde(3),
    fuso("dhSaiEnt", &TIde::dSaiEntFuso).desde(3),
    codigo<&TIde::idDest, StrToDestinoOperacao>("idDest").desde(3),
    codigo<&TIde::indFinal, StrToConsumidorFinal>("indFinal").desde(3),
    codigo<&TIde::indPres, StrToPresencaComprador>("indPres").desde(3),
    codigo<&TIde::tpNF, StrToTpNF>("tpNF"),
    inteiro("cMunFG", &TIde::cMunFG),
    codigo<&TIde::tpImp, StrToTpImp>("tpImp"),
    codigo<&TIde::tpEmis, StrToTpEmis>("tpEmis"),
    inteiro("cDV", &TIde::cDV),
    codigo<&TIde::tpAmb, StrToTpAmb>("tpAmb"),
    codigo<&TIde::finNFe, StrToFinNFe>("finNFe"),
    codigo<&TIde::indIntermed, StrToIndIntermed>("indIntermed").desde(4),
    codigo<&TIde::procEmi, StrToprocEmi>("procEmi"),
    texto("verProc", &TIde::verProc),
    dataHora("dhCont", &TIde::dhCont),
    texto("xJust", &TIde::xJust),
};
constexpr Campo<TNFrefCollectionItem> kNFref[] = {
    bruto("refNFe", &TNFrefCollectionItem::refNFe),
    bruto("refNFeSig", &TNFrefCollectionItem::refNFeSig),
    bruto("refCTe", &TNFrefCollectionItem::refCTe),
};
constexpr Campo<TRefNF> kRefNF[] = {
    inteiro("cUF", &TRefNF::cUF),
    inteiro("serie", &TRefNF::serie),
    inteiro("nNF", &TRefNF::nNF),
    bruto("AAMM", &TRefNF::AAMM),
    bruto("CNPJ", &TRefNF::CNPJ),
    inteiro("mod", &TRefNF::modelo),
};
constexpr Campo<TRefNFP> kRefNFP[] = {
    inteiro("cUF", &TRefNFP::cUF),
    inteiro("serie", &TRefNFP::serie),
    inteiro("nNF", &TRefNFP::nNF),
    bruto("AAMM", &TRefNFP::AAMM),
    bruto("IE", &TRefNFP::IE),
    cnpjcpf(&TRefNFP::CNPJCPF),
};
constexpr Campo<TRefECF> kRefECF[] = {texto("nECF", &TRefECF::nECF), texto("nCOO", &TRefECF::nCOO)};
constexpr Campo<TEmit> kEmit[] = {
    cnpjcpf(&TEmit::CNPJCPF),
    texto("xNome", &TEmit::xNome),
    texto("xFant", &TEmit::xFant),
    texto("IE", &TEmit::IE),
    texto("IEST", &TEmit::IEST),
    texto("IM", &TEmit::IM),
    texto("CNAE", &TEmit::CNAE),
    codigo<&TEmit::CRT, StrToCRT>("CRT"),
};
constexpr Campo<TenderEmit> kEndereco[] = {
    texto("xLgr", &TenderEmit::xLgr),
    texto("nro", &TenderEmit::nro),
    texto("xCpl", &TenderEmit::xCpl),
    texto("xBairro", &TenderEmit::xBairro),
    inteiro("cMun", &TenderEmit::cMun),
    texto("xMun", &TenderEmit::xMun),
    texto("UF", &TenderEmit::UF),
    inteiro("CEP", &TenderEmit::CEP),
    inteiro("cPais", &TenderEmit::cPais),
    texto("xPais", &TenderEmit::xPais),
    texto("fone", &TenderEmit::fone),
};
constexpr Campo<TAvulsa> kAvulsa[] = {
    texto("CNPJ", &TAvulsa::CNPJ),
    texto("xOrgao", &TAvulsa::xOrgao),
    texto("matr", &TAvulsa::matr),
    texto("xAgente", &TAvulsa::xAgente),
    texto("fone", &TAvulsa::fone),
    texto("UF", &TAvulsa::UF),
    texto("nDAR", &TAvulsa::nDAR),
    dataDia("dEmi", &TAvulsa::dEmi),
    moeda("vDAR", &TAvulsa::vDAR),
    texto("repEmi", &TAvulsa::repEmi),
    dataDia("dPag", &TAvulsa::dPag),
};
constexpr Campo<TDest> kDest[] = {
    cnpjcpf(&TDest::CNPJCPF),
    texto("idEstrangeiro", &TDest::idEstrangeiro).desde(3),
    texto("xNome", &TDest::xNome),
    texto("IE", &TDest::IE),
    texto("ISUF", &TDest::ISUF),
    texto("email", &TDest::Email),
    codigo<&TDest::indIEDest, StrToindIEDest>("indIEDest").desde(3),
    texto("IM", &TDest::IM).desde(3),
};
constexpr Campo<TLocal> kLocal[] = {
    cnpjcpf(&TLocal::CNPJCPF),
    texto("xNome", &TLocal::xNome),
    texto("xLgr", &TLocal::xLgr),
    texto("nro", &TLocal::nro),
    texto("xCpl", &TLocal::xCpl),
    texto("xBairro", &TLocal::xBairro),
    inteiro("cMun", &TLocal::cMun),
    texto("xMun", &TLocal::xMun),
    texto("UF", &TLocal::UF),
    inteiro("CEP", &TLocal::CEP),
    inteiro("cPais", &TLocal::cPais),
    texto("xPais", &TLocal::xPais),
    texto("fone", &TLocal::fone),
    texto("email", &TLocal::Email),
    texto("IE", &TLocal::IE),
};
constexpr Campo<TautXMLCollectionItem> kAutXML[] = {cnpjcpf(&TautXMLCollectionItem::CNPJCPF)};
constexpr Campo<TICMSTot> kICMSTot[] = {
    moeda("vBC", &TICMSTot::vBC),
    moeda("vICMS", &TICMSTot::vICMS),
    moeda("vICMSDeson", &TICMSTot::vICMSDeson),
    moeda("vFCPUFDest", &TICMSTot::vFCPUFDest),
    moeda("vICMSUFDest", &TICMSTot::vICMSUFDest),
    moeda("vICMSUFRemet", &TICMSTot::vICMSUFRemet),
    moeda("vFCP", &TICMSTot::vFCP),
    moeda("vBCST", &TICMSTot::vBCST),
    moeda("vST", &TICMSTot::vST),
    moeda("vFCPST", &TICMSTot::vFCPST),
    moeda("vFCPSTRet", &TICMSTot::vFCPSTRet),
    moeda("qBCMono", &TICMSTot::qBCMono),
    moeda("vICMSMono", &TICMSTot::vICMSMono),
    moeda("qBCMonoReten", &TICMSTot::qBCMonoReten),
    moeda("vICMSMonoReten", &TICMSTot::vICMSMonoReten),
    moeda("qBCMonoRet", &TICMSTot::qBCMonoRet),
    moeda("vICMSMonoRet", &TICMSTot::vICMSMonoRet),
    moeda("vProd", &TICMSTot::vProd),
    moeda("vFrete", &TICMSTot::vFrete),
    moeda("vSeg", &TICMSTot::vSeg),
    moeda("vDesc", &TICMSTot::vDesc),
    moeda("vII", &TICMSTot::vII),
    moeda("vIPI", &TICMSTot::vIPI),
    moeda("vIPIDevol", &TICMSTot::vIPIDevol),
    moeda("vPIS", &TICMSTot::vPIS),
    moeda("vCOFINS", &TICMSTot::vCOFINS),
    moeda("vOutro", &TICMSTot::vOutro),
    moeda("vNF", &TICMSTot::vNF),
    moeda("vTotTrib", &TICMSTot::vTotTrib),
};
constexpr Campo<TISSQNtot> kISSQNtot[] = {
    moeda("vServ", &TISSQNtot::vServ),
    moeda("vBC", &TISSQNtot::vBC),
    moeda("vISS", &TISSQNtot::vISS),
    moeda("vPIS", &TISSQNtot::vPIS),
    moeda("vCOFINS", &TISSQNtot::vCOFINS),
    dataDia("dCompet", &TISSQNtot::dCompet).desde(3),
    moeda("vDeducao", &TISSQNtot::vDeducao).desde(3),
    moeda("vOutro", &TISSQNtot::vOutro).desde(3),
    moeda("vDescIncond", &TISSQNtot::vDescIncond).desde(3),
    moeda("vDescCond", &TISSQNtot::vDescCond).desde(3),
    moeda("vISSRet", &TISSQNtot::vISSRet).desde(3),
    codigo<&TISSQNtot::cRegTrib, StrToRegTribISSQN>("cRegTrib").desde(3),
};
constexpr Campo<TretTrib> kRetTrib[] = {
    moeda("vRetPIS", &TretTrib::vRetPIS),
    moeda("vRetCOFINS", &TretTrib::vRetCOFINS),
    moeda("vRetCSLL", &TretTrib::vRetCSLL),
    moeda("vBCIRRF", &TretTrib::vBCIRRF),
    moeda("vIRRF", &TretTrib::vIRRF),
    moeda("vBCRetPrev", &TretTrib::vBCRetPrev),
    moeda("vRetPrev", &TretTrib::vRetPrev),
};
constexpr Campo<TTransp> kTransp[] = {
    codigo<&TTransp::modFrete, StrTomodFrete>("modFrete"),
    texto("vagao", &TTransp::vagao),
    texto("balsa", &TTransp::balsa),
};
constexpr Campo<TTransporta> kTransporta[] = {
    cnpjcpf(&TTransporta::CNPJCPF),
    texto("xNome", &TTransporta::xNome),
    texto("IE", &TTransporta::IE),
    texto("xEnder", &TTransporta::xEnder),
    texto("xMun", &TTransporta::xMun),
    texto("UF", &TTransporta::UF),
};
constexpr Campo<TretTransp> kRetTransp[] = {
    moeda("vServ", &TretTransp::vServ),
    moeda("vBCRet", &TretTransp::vBCRet),
    moeda("pICMSRet", &TretTransp::pICMSRet),
    moeda("vICMSRet", &TretTransp::vICMSRet),
    bruto("CFOP", &TretTransp::CFOP),
};
constexpr Campo<TveicTransp> kVeiculo[] = {
    texto("placa", &TveicTransp::placa),
    texto("UF", &TveicTransp::UF),
    texto("RNTC", &TveicTransp::RNTC),
};
constexpr Campo<TVolCollectionItem> kVol[] = {
    inteiro("qVol", &TVolCollectionItem::qVol),
    texto("esp", &TVolCollectionItem::esp),
    texto("marca", &TVolCollectionItem::marca),
    texto("nVol", &TVolCollectionItem::nVol),
    moeda("pesoL", &TVolCollectionItem::pesoL, tcDe3),
    moeda("pesoB", &TVolCollectionItem::pesoB, tcDe3),
};
constexpr Campo<TLacresCollectionItem> kLacre[] = {texto("nLacre", &TLacresCollectionItem::nLacre)};
constexpr Campo<TFat> kFat[] = {
    texto("nFat", &TFat::nFat),
    moeda("vOrig", &TFat::vOrig),
    moeda("vDesc", &TFat::vDesc),
    moeda("vLiq", &TFat::vLiq),
};
constexpr Campo<TDupCollectionItem> kDup[] = {
    texto("nDup", &TDupCollectionItem::nDup),
    dataDia("dVenc", &TDupCollectionItem::dVenc),
    moeda("vDup", &TDupCollectionItem::vDup),
};
constexpr Campo<TpagCollectionItem> kPag[] = {
    codigo<&TpagCollectionItem::indPag, StrToIndpag>("indPag"),
    codigo<&TpagCollectionItem::tPag, StrToFormaPagamento>("tPag"),
    texto("xPag", &TpagCollectionItem::xPag),
    moeda("vPag", &TpagCollectionItem::vPag),
};
constexpr Campo<TpagCollectionItem> kCartao[] = {
    codigo<&TpagCollectionItem::tpIntegra, StrTotpIntegra>("tpIntegra"),
    texto("CNPJ", &TpagCollectionItem::CNPJ),
    codigo<&TpagCollectionItem::tBand, StrToBandeiraCartao>("tBand"),
    texto("cAut", &TpagCollectionItem::cAut),
};
constexpr Campo<TInfAdic> kInfAdic[] = {texto("infAdFisco", &TInfAdic::infAdFisco), texto("infCpl", &TInfAdic::infCpl)};
constexpr Campo<TobsContCollectionItem> kObs[] = {texto("xTexto", &TobsContCollectionItem::xTexto)};
constexpr Campo<TprocRefCollectionItem> kProcRef[] = {
    texto("nProc", &TprocRefCollectionItem::nProc),
    codigo<&TprocRefCollectionItem::indProc, StrToindProc>("indProc"),
    codigo<&TprocRefCollectionItem::tpAto, StrTotpAto>("tpAto"),
};
constexpr Campo<TinfIntermed> kIntermed[] = {texto("CNPJ", &TinfIntermed::CNPJ), texto("idCadIntTran", &TinfIntermed::idCadIntTran)};
constexpr Campo<TExporta> kExporta[] = {
    texto("UFEmbarq", &TExporta::UFembarq),
    texto("xLocEmbarq", &TExporta::xLocEmbarq),
    texto("UFSaidaPais", &TExporta::UFSaidaPais),
    texto("xLocExporta", &TExporta::xLocExporta),
    texto("xLocDespacho", &TExporta::xLocDespacho),
};
constexpr Campo<TCompra> kCompra[] = {texto("xNEmp", &TCompra::xNEmp), texto("xPed", &TCompra::xPed), texto("xCont", &TCompra::xCont)};
constexpr Campo<TCana> kCana[] = {
    texto("safra", &TCana::safra),
    texto("ref", &TCana::ref),
    decimal("qTotMes", &TCana::qTotMes, tcDe10),
    decimal("qTotAnt", &TCana::qTotAnt, tcDe10),
    decimal("qTotGer", &TCana::qTotGer, tcDe10),
    moeda("vFor", &TCana::vFor),
    moeda("vTotDed", &TCana::vTotDed),
    moeda("vLiqFor", &TCana::vLiqFor),
};
constexpr Campo<TDeducCollectionItem> kDeduc[] = {texto("xDed", &TDeducCollectionItem::xDed), moeda("vDed", &TDeducCollectionItem::vDed)};
constexpr Campo<TinfRespTec> kRespTec[] = {
    texto("CNPJ", &TinfRespTec::CNPJ),
    texto("xContato", &TinfRespTec::xContato),
    texto("email", &TinfRespTec::email),
    texto("fone", &TinfRespTec::fone),
    texto("hashCSRT", &TinfRespTec::hashCSRT),
    inteiro("idCSRT", &TinfRespTec::idCSRT),
};
constexpr Campo<TinfNFeSupl> kSupl[] = {texto("qrCode", &TinfNFeSupl::qrCode), texto("urlChave", &TinfNFeSupl::urlChave)};
constexpr Campo<TSignature> kAssinatura[] = {
    texto("DigestValue", &TSignature::DigestValue),
    texto("SignatureValue", &TSignature::SignatureValue),
    texto("X509Certificate", &TSignature::X509Certificate),
};
constexpr Campo<TProcNFe> kProtocolo[] = {
    codigo<&TProcNFe::tpAmb, StrToTpAmb>("tpAmb"),
    texto("verAplic", &TProcNFe::verAplic),
    texto("chNFe", &TProcNFe::chNFe),
    dataHora("dhRecbto", &TProcNFe::dhRecbto),
    fuso("dhRecbto", &TProcNFe::dhRecbtoFuso),
    texto("nProt", &TProcNFe::nProt),
    texto("digVal", &TProcNFe::digVal),
    inteiro("cStat", &TProcNFe::cStat),
    texto("xMotivo", &TProcNFe::xMotivo),
    inteiro("cMsg", &TProcNFe::cMsg),
    texto("xMsg", &TProcNFe::xMsg),
};

// The groups this part of the reader enters, and the few elements it reads by hand (the others
// are its tables' rows).
constexpr const char* kGrupos[] = {
    "nfeProc",
    "NFe",
    "infNFe",
    "protNFe",
    "infProt",
    "infNFeSupl",
    "ide",
    "NFref",
    "refNF",
    "refNFP",
    "refECF",
    "emit",
    "enderEmit",
    "avulsa",
    "dest",
    "enderDest",
    "retirada",
    "entrega",
    "autXML",
    "total",
    "ICMSTot",
    "ISSQNtot",
    "retTrib",
    "transp",
    "transporta",
    "retTransp",
    "veicTransp",
    "reboque",
    "vol",
    "lacres",
    "cobr",
    "fat",
    "dup",
    "pag",
    "detPag",
    "card",
    "vTroco",
    "infIntermed",
    "infAdic",
    "obsCont",
    "obsFisco",
    "procRef",
    "exporta",
    "compra",
    "cana",
    "forDia",
    "qtde",
    "deduc",
    "infRespTec",
    "mod",
    "cMunFG",
};

} // namespace

void TNFeR::NomesGerais(QSet<QString>& nomes)
{
    for (const char* g : kGrupos)
        nomes.insert(QString::fromLatin1(g));
    nomesDasTabelas(nomes, kIde, kNFref, kRefNF, kRefNFP, kRefECF, kEmit, kEndereco, kAvulsa, kDest, kLocal, kICMSTot, kISSQNtot, kRetTrib, kTransp, kTransporta, kRetTransp, kVeiculo, kVol, kLacre, kFat, kDup, kPag, kCartao, kInfAdic, kObs, kProcRef, kIntermed, kExporta, kCompra, kCana, kDeduc, kRespTec, kSupl, kProtocolo);
}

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
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerCampos(c, NFe.Ide, kIde, m_versao);
    if (NFe.Ide.cNF == 0) NFe.Ide.cNF = -2;
    LerNFref();
}

void TNFeR::LerNFref()
{
    Leitor.rExtrai(1, QStringLiteral("ide"));
    const Campos c {Leitor, &Avisos, &m_contexto};
    NFe.Ide.NFref.Clear();
    lerLista(c, 2, "NFref", NFe.Ide.NFref, kNFref, m_versao, [&](TNFrefCollectionItem& r) {
        const bool ehNF = !c.bruto(u"refNF").trimmed().isEmpty();
        const bool ehNFP = !c.bruto(u"refNFP").trimmed().isEmpty();
        if (ehNF) lerCampos(c, r.RefNF, kRefNF);
        if (ehNFP) {
            lerCampos(c, r.RefNFP, kRefNFP);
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
        lerCampos(c, r.RefECF, kRefECF);
    });
}

void TNFeR::LerEndereco(TenderEmit& e)
{
    lerCampos(Campos {Leitor}, e, kEndereco);
    if (e.cPais == 0) e.cPais = 1058;
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
}

void TNFeR::LerEmit()
{
    if (Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) return;
    lerCampos(Campos {Leitor, &Avisos, &m_contexto}, NFe.Emit, kEmit);
    Leitor.rExtrai(1, QStringLiteral("emit"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) LerEndereco(NFe.Emit.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    lerGrupo(Campos {Leitor}, 1, "avulsa", NFe.Avulsa, kAvulsa);
}

void TNFeR::LerDest()
{
    if (!lerGrupo(Campos {Leitor, &Avisos, &m_contexto}, 1, "dest", NFe.Dest, kDest, m_versao)) {
        NFe.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
        return;
    }
    Leitor.rExtrai(1, QStringLiteral("dest"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderDest")).isEmpty()) LerEndereco(NFe.Dest.EnderDest);
}

void TNFeR::LerLocais()
{
    const Campos c {Leitor};
    lerGrupo(c, 1, "retirada", NFe.Retirada, kLocal);
    lerGrupo(c, 1, "entrega", NFe.Entrega, kLocal);
}

void TNFeR::LerautXML()
{
    NFe.autXML.Clear();
    lerLista(Campos {Leitor}, 1, "autXML", NFe.autXML, kAutXML);
}

void TNFeR::LerTotal()
{
    if (Leitor.rExtrai(1, QStringLiteral("total")).isEmpty()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerGrupo(c, 2, "ICMSTot", NFe.Total.ICMSTot, kICMSTot);
    lerGrupo(c, 2, "ISSQNtot", NFe.Total.ISSQNtot, kISSQNtot, m_versao);
    lerGrupo(c, 2, "retTrib", NFe.Total.retTrib, kRetTrib);
}

void TNFeR::LerTransp()
{
    if (Leitor.rExtrai(1, QStringLiteral("transp")).isEmpty()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    TTransp& t = NFe.Transp;
    lerCampos(c, t, kTransp);
    lerGrupo(c, 2, "transporta", t.Transporta, kTransporta);
    if (lerGrupo(c, 2, "retTransp", t.retTransp, kRetTransp))
        t.retTransp.cMunFG = Campos::inteiroEstrito(c.texto(u"cMunFG"), u"retTransp/cMunFG");
    lerGrupo(c, 2, "veicTransp", t.veicTransp, kVeiculo);
    t.Reboque.Clear();
    lerLista(c, 2, "reboque", t.Reboque, kVeiculo);
    t.Vol.Clear();
    lerLista(c, 2, "vol", t.Vol, kVol, 0, [&](TVolCollectionItem& v) { lerLista(c, 3, "lacres", v.Lacres, kLacre); });
}

void TNFeR::LerCobr()
{
    if (Leitor.rExtrai(1, QStringLiteral("cobr")).isEmpty()) return;
    const Campos c {Leitor};
    lerGrupo(c, 1, "fat", NFe.Cobr.Fat, kFat);
    NFe.Cobr.Dup.Clear();
    lerLista(c, 1, "dup", NFe.Cobr.Dup, kDup);
}

void TNFeR::LerPag()
{
    if (!desde300()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    NFe.pag.Clear();
    const char* elemento = "pag";
    if (desde400()) {
        if (!Leitor.rExtrai(1, QStringLiteral("pag")).isEmpty()) NFe.pag.vTroco = c.moeda(u"vTroco");
        elemento = "detPag";
    }
    lerLista(c, 1, elemento, NFe.pag, kPag, 0, [&](TpagCollectionItem& p) { lerGrupo(c, 2, "card", p, kCartao); });
}

void TNFeR::LerInfAdic()
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    TInfAdic& a = NFe.InfAdic;
    if (!lerGrupo(c, 1, "infAdic", a, kInfAdic)) return;
    const auto campo = [&](TobsContCollectionItem& o) { o.xCampo = Leitor.rAtributo(QStringLiteral("xCampo=")); };
    a.obsCont.Clear();
    lerLista(c, 2, "obsCont", a.obsCont, kObs, 0, campo);
    a.obsFisco.Clear();
    lerLista(c, 2, "obsFisco", a.obsFisco, kObs, 0, campo);
    a.procRef.Clear();
    lerLista(c, 2, "procRef", a.procRef, kProcRef);
}

void TNFeR::LerOutrosGrupos()
{
    const Campos c {Leitor};
    lerGrupo(c, 1, "infIntermed", NFe.infIntermed, kIntermed);
    lerGrupo(c, 1, "exporta", NFe.exporta, kExporta);
    lerGrupo(c, 1, "compra", NFe.compra, kCompra);
    if (lerGrupo(c, 1, "cana", NFe.cana, kCana)) {
        TCana& k = NFe.cana;
        k.fordia.Clear();
        for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("forDia"), {}, i).isEmpty(); ++i) {
            const int dia = Campos::inteiroEstrito(Leitor.rAtributo(QStringLiteral("dia=")), u"cana/forDia/dia");
            k.fordia.New() = {dia, c.moeda(u"qtde", tcDe10)};
        }
        Leitor.rExtrai(1, QStringLiteral("cana"));
        k.deduc.Clear();
        lerLista(c, 2, "deduc", k.deduc, kDeduc);
    }
    lerGrupo(c, 1, "infRespTec", NFe.infRespTec, kRespTec);
}

void TNFeR::LerAssinatura()
{
    // Only the document's own signature: the protocol that follows in an nfeProc is unsigned,
    // but a reply may carry more signatures after it.
    Leitor.Grupo = Leitor.Arquivo;
    const Campos c {Leitor};
    if (Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) Leitor.Grupo = Leitor.Arquivo;
    NFe.signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
    lerCampos(c, NFe.signature, kAssinatura);
    if (lerGrupo(c, 1, "infNFeSupl", NFe.infNFeSupl, kSupl)) NFe.infNFeSupl.qrCode = semCDATA(NFe.infNFeSupl.qrCode);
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
    lerCampos(Campos {Leitor, &Avisos, &m_contexto}, p, kProtocolo);
}

} // namespace quorel
