#pragma once
// TNFe: one NF-e (model 55) or NFC-e (model 65) held in memory, group by group, in the shape of
// the published layout 4.00. Properties carry the names of the layout's elements so the writer
// and reader refer to them directly.
//
// Value semantics: every group is a member and every list a TLista, so a copy (or Assign) is a
// deep, independent copy. Money is Currency (four exact places); date-times are QDateTime (a null
// value means "not set"); unit prices and sugar-cane quantities are double as the layout carries
// ten decimal places for them.
#include "base/currency.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/lista.h"
#include "fiscal/nfe/document/procnfe.h"
#include "fiscal/nfe/document/tabelas_nfe.h"

#include <QDateTime>
#include <QString>

namespace quorel {

// ---- Document, identification and parties ---------------------------------------------------

class TInfNFe {
public:
    QString ID;
    // Reads as the stored value when above 0, else as 2.
    double Versao() const { return m_versao > 0 ? m_versao : 2.0; }
    void setVersao(double v) { m_versao = v; }
    // versao="4.00": the version with two places and a full stop (2.00 when unset).
    QString VersaoStr() const;
    void Assign(const TInfNFe& Source)
    {
        ID = Source.ID;
        m_versao = Source.Versao();
    }

private:
    double m_versao = 0;
};

struct TinfNFeSupl {
    QString qrCode;
    QString urlChave;
};

struct TRefNF {
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
};

struct TRefNFP {
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString modelo;
    int serie = 0;
    int nNF = 0;
};

struct TRefECF {
    TpcnECFModRef modelo = TpcnECFModRef::ECFModRefVazio;
    QString nECF;
    QString nCOO;
};

struct TNFrefCollectionItem {
    QString refNFe;
    QString refNFeSig;
    QString refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;
};
using TNFrefCollection = TLista<TNFrefCollectionItem>;

struct TIde {
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipVista;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    QDateTime dEmi;
    QDateTime dSaiEnt;
    // The offsets from UTC read with dEmi and dSaiEnt ("-04:00"), written back as they were: a
    // document read and written again keeps its instant. Empty on a new document, whose offset
    // is then the issuer's state's zone.
    QString dEmiFuso;
    QString dSaiEntFuso;
    QDateTime hSaiEnt;
    TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
    TpcnDestinoOperacao idDest = TpcnDestinoOperacao::doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TpcnTipoImpressao tpImp = TpcnTipoImpressao::tiSemGeracao;
    TpcnTipoEmissao tpEmis = TpcnTipoEmissao::teNormal;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    TpcnFinalidadeNFe finNFe = TpcnFinalidadeNFe::fnNormal;
    TpcnConsumidorFinal indFinal = TpcnConsumidorFinal::cfNao;
    TpcnPresencaComprador indPres = TpcnPresencaComprador::pcNao;
    TindIntermed indIntermed = TindIntermed::iiSemOperacao;
    TpcnProcessoEmissao procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    QDateTime dhCont;
    QString xJust;
};

struct TenderEmit {
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};
using TenderDest = TenderEmit;

struct TEmit {
    QString CNPJCPF, xNome, xFant;
    TenderEmit EnderEmit;
    QString IE, IEST, IM, CNAE;
    TpcnCRT CRT = TpcnCRT::crtRegimeNormal;
};

struct TAvulsa {
    QString CNPJ, xOrgao, matr, xAgente, fone, UF, nDAR;
    QDateTime dEmi;
    Currency vDAR;
    QString repEmi;
    QDateTime dPag;
};

struct TDest {
    QString CNPJCPF, idEstrangeiro, xNome;
    TenderDest EnderDest;
    TpcnindIEDest indIEDest = TpcnindIEDest::inContribuinte;
    QString IE, ISUF, IM, Email;
};

// Pick-up and delivery places share one shape.
struct TLocal {
    QString CNPJCPF, xNome, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone, Email, IE;
};
using TRetirada = TLocal;
using TEntrega = TLocal;

struct TautXMLCollectionItem {
    QString CNPJCPF;
};
using TautXMLCollection = TLista<TautXMLCollectionItem>;

// ---- Items and products ----------------------------------------------------------------------

// An observation (of an item, or of the document in its additional information): the field's
// name and its text.
struct TobsContCollectionItem {
    QString xCampo, xTexto;
};
using TobsItem = TobsContCollectionItem;

struct TNVECollectionItem {
    QString NVE;
};

struct TAdiCollectionItem {
    int nAdicao = 0;
    int nSeqAdi = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
};

struct TDICollectionItem {
    QString nDi;
    QDateTime dDi;
    QString xLocDesemb, UFDesemb;
    QDateTime dDesemb;
    TpcnTipoViaTransp tpViaTransp = TpcnTipoViaTransp::tvMaritima;
    Currency vAFRMM;
    TpcnTipoIntermedio tpIntermedio = TpcnTipoIntermedio::tiContaPropria;
    QString CNPJ, UFTerceiro, cExportador;
    TLista<TAdiCollectionItem> adi;
};

struct TdetExportCollectionItem {
    QString nDraw, nRE, chNFe;
    Currency qExport;
};

struct TRastroCollectionItem {
    QString nLote;
    Currency qLote;
    QDateTime dFab, dVal;
    QString cAgreg;
};

struct TveicProd {
    TpcnTipoOperacao tpOP = TpcnTipoOperacao::toVendaConcessionaria;
    QString chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, nSerie, tpComb;
    // Text of the fuel code tpComb ("02 - GASOLINA"), or tpComb itself for an unknown code.
    QString CombDescricao() const;
    QString nMotor, CMT, dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TpcnCondicaoVeiculo condVeic = TpcnCondicaoVeiculo::cvAcabado;
    QString cMod, cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

struct TmedCollectionItem {
    QString cProdANVISA, xMotivoIsencao, nLote;
    Currency qLote;
    QDateTime dFab, dVal;
    Currency vPMC;
};

struct TarmaCollectionItem {
    TpcnTipoArma tpArma = TpcnTipoArma::taUsoPermitido;
    QString nSerie, nCano, descr;
};

struct TCIDE {
    Currency qBCProd, vAliqProd, vCIDE;
};
struct TICMSComb {
    Currency vBCICMS, vICMS, vBCICMSST, vICMSST;
};
struct TICMSInter {
    Currency vBCICMSSTDest, vICMSSTDest;
};
struct TICMSCons {
    Currency vBCICMSSTCons, vICMSSTCons;
    QString UFcons;
};
struct Tencerrante {
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni, vEncFin;
};
struct TorigCombCollectionItem {
    TindImport indImport = TindImport::iiNacional;
    int cUFOrig = 0;
    Currency pOrig;
};

struct TComb {
    int cProdANP = 0;
    Currency pMixGN;
    QString descANP;
    Currency pGLP, pGNn, pGNi, vPart;
    QString CODIF;
    Currency qTemp;
    QString UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TLista<TorigCombCollectionItem> origComb;
};

struct TProd {
    QString cProd;
    int nItem = 0;
    QString cEAN, cBarra, xProd, NCM;
    TLista<TNVECollectionItem> NVE;
    QString EXTIPI, CFOP, uCom;
    Currency qCom;
    double vUnCom = 0;
    Currency vProd;
    QString cEANTrib, cBarraTrib, uTrib;
    // cEAN and cEANTrib were present and empty in the document read: written back empty, as
    // they were, instead of the "SEM GTIN" a new document gets for a blank code.
    bool cEANVazio = false, cEANTribVazio = false;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete, vSeg, vDesc, vOutro;
    TpcnIndicadorTotal IndTot = TpcnIndicadorTotal::itSomaTotalNFe;
    TLista<TDICollectionItem> DI;
    QString xPed, nItemPed;
    TLista<TdetExportCollectionItem> detExport;
    TLista<TRastroCollectionItem> rastro;
    TveicProd veicProd;
    TLista<TmedCollectionItem> med;
    TLista<TarmaCollectionItem> arma;
    TComb comb;
    QString nRECOPI, nFCI, CEST;
    TpcnIndEscala indEscala = TpcnIndEscala::ieNenhum;
    QString CNPJFab, cBenef;
};

// ---- Item taxes ------------------------------------------------------------------------------

struct TICMS {
    TpcnOrigemMercadoria orig = TpcnOrigemMercadoria::oeNacional;
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    TpcnCSOSNIcms CSOSN = TpcnCSOSNIcms::csosnVazio;
    TpcnDeterminacaoBaseIcms modBC = TpcnDeterminacaoBaseIcms::dbiMargemValorAgregado;
    Currency pRedBC, vBC, pICMS, vICMS;
    TpcnDeterminacaoBaseIcmsST modBCST = TpcnDeterminacaoBaseIcmsST::dbisPrecoTabelado;
    Currency pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    QString UFST;
    Currency pBCOp, vBCSTRet, vICMSSTRet;
    TpcnMotivoDesoneracaoICMS motDesICMS = TpcnMotivoDesoneracaoICMS::mdiTaxi;
    Currency pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSDeson, vICMSOp, pDif, vICMSDif;
    Currency vBCFCP, pFCP, vFCP, vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pST;
    Currency pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet, vICMSSubstituto, vICMSSTDeson;
    TpcnMotivoDesoneracaoICMS motDesICMSST = TpcnMotivoDesoneracaoICMS::mdiTaxi;
    Currency pFCPDif, vFCPDif, vFCPEfet;
    Currency adRemICMS, vICMSMono, adRemICMSReten, vICMSMonoReten, adRemICMSDif, vICMSMonoDif;
    Currency adRemICMSRet, vICMSMonoRet, qBCMono, qBCMonoReten, pRedAdRem;
    TmotRedAdRem motRedAdRem = TmotRedAdRem::motTranspColetivo;
    Currency qBCMonoDif, qBCMonoRet;
};

struct TIPI {
    QString clEnq, CNPJProd, cSelo;
    int qSelo = 0;
    QString cEnq;
    TpcnCstIpi CST = TpcnCstIpi::ipi00;
    Currency vBC, qUnid, vUnid, pIPI, vIPI;
};

struct TII {
    Currency vBc, vDespAdu, vII, vIOF;
};

struct TPIS {
    TpcnCstPis CST = TpcnCstPis::pis01;
    Currency vBC, pPIS, vPIS, qBCProd, vAliqProd;
};

struct TPISST {
    Currency vBc, pPis, qBCProd, vAliqProd, vPIS;
    TIndSomaPISST indSomaPISST = TIndSomaPISST::ispNenhum;
};

struct TCOFINS {
    TpcnCstCofins CST = TpcnCstCofins::cof01;
    Currency vBC, pCOFINS, vCOFINS, vBCProd, vAliqProd, qBCProd;
};

struct TCOFINSST {
    Currency vBC, pCOFINS, qBCProd, vAliqProd, vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST = TIndSomaCOFINSST::iscNenhum;
};

struct TISSQN {
    Currency vBC, vAliq, vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TpcnISSQNcSitTrib cSitTrib = TpcnISSQNcSitTrib::ISSQNcSitTribVazio;
    Currency vDeducao, vOutro, vDescIncond, vDescCond;
    TpcnindISSRet indISSRet = TpcnindISSRet::iirSim;
    Currency vISSRet;
    TpcnindISS indISS = TpcnindISS::iiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TpcnindIncentivo indIncentivo = TpcnindIncentivo::iiSim;
};

struct TICMSUFDest {
    Currency vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart;
    Currency vFCPUFDest, vICMSUFDest, vICMSUFRemet;
};

struct TImposto {
    Currency vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

struct TDetCollectionItem {
    TProd Prod;
    TImposto Imposto;
    Currency pDevol, vIPIDevol;
    QString infAdProd;
    TobsItem obsCont, obsFisco;
};
using TDetCollection = TLista<TDetCollectionItem>;

// ---- Totals ----------------------------------------------------------------------------------

struct TICMSTot {
    Currency vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vBCST, vST, vFCPST,
        vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib,
        vICMSMono, vICMSMonoReten, vICMSMonoRet, qBCMono, qBCMonoReten, qBCMonoRet;
};

struct TISSQNtot {
    Currency vServ, vBC, vISS, vPIS, vCOFINS;
    QDateTime dCompet;
    Currency vDeducao, vOutro, vDescIncond, vDescCond, vISSRet;
    TpcnRegTribISSQN cRegTrib = TpcnRegTribISSQN::RTISSMicroempresaMunicipal;
};

struct TretTrib {
    Currency vRetPIS, vRetCOFINS, vRetCSLL, vBCIRRF, vIRRF, vBCRetPrev, vRetPrev;
};

struct TTotal {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

// ---- Transport -------------------------------------------------------------------------------

struct TTransporta {
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF;
};
struct TretTransp {
    Currency vServ, vBCRet, pICMSRet, vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};
struct TveicTransp {
    QString placa, UF, RNTC;
};
using TreboqueCollectionItem = TveicTransp;
struct TLacresCollectionItem {
    QString nLacre;
};
struct TVolCollectionItem {
    int qVol = 0;
    QString esp, marca, nVol;
    Currency pesoL, pesoB;
    TLista<TLacresCollectionItem> Lacres;
};
struct TTransp {
    TpcnModalidadeFrete modFrete = TpcnModalidadeFrete::mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TLista<TVolCollectionItem> Vol;
    TLista<TreboqueCollectionItem> Reboque;
    QString vagao, balsa;
};

// ---- Billing and payment ---------------------------------------------------------------------

struct TFat {
    QString nFat;
    Currency vOrig, vDesc, vLiq;
};
struct TDupCollectionItem {
    QString nDup;
    QDateTime dVenc;
    Currency vDup;
};
struct TCobr {
    TFat Fat;
    TLista<TDupCollectionItem> Dup;
};

struct TpagCollectionItem {
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipNenhum;
    TpcnFormaPagamento tPag = TpcnFormaPagamento::fpDinheiro;
    QString xPag;
    Currency vPag;
    TtpIntegra tpIntegra = TtpIntegra::tiNaoInformado;
    QString CNPJ;
    TpcnBandeiraCartao tBand = TpcnBandeiraCartao::bcNaoInformado;
    QString cAut;
};
// The payments and the change; copying copies vTroco too.
class TpagCollection : public TLista<TpagCollectionItem> {
public:
    Currency vTroco;
};

struct TinfIntermed {
    QString CNPJ, idCadIntTran;
};

// ---- Additional information, export, purchase, sugar cane, technical contact ----------------

using TobsFiscoCollectionItem = TobsContCollectionItem;
struct TprocRefCollectionItem {
    QString nProc;
    TpcnIndicadorProcesso indProc = TpcnIndicadorProcesso::ipSEFAZ;
    TtpAto tpAto = TtpAto::taNenhum;
};
struct TInfAdic {
    QString infAdFisco, infCpl;
    TLista<TobsContCollectionItem> obsCont;
    TLista<TobsFiscoCollectionItem> obsFisco;
    TLista<TprocRefCollectionItem> procRef;
};
struct TExporta {
    QString UFembarq, xLocEmbarq, UFSaidaPais, xLocExporta, xLocDespacho;
};
struct TCompra {
    QString xNEmp, xPed, xCont;
};
struct TForDiaCollectionItem {
    int dia = 0;
    Currency qtde;
};
struct TDeducCollectionItem {
    QString xDed;
    Currency vDed;
};
struct TCana {
    QString safra, ref;
    TLista<TForDiaCollectionItem> fordia;
    double qTotMes = 0, qTotAnt = 0, qTotGer = 0;
    TLista<TDeducCollectionItem> deduc;
    Currency vFor, vTotDed, vLiqFor;
};
struct TinfRespTec {
    QString CNPJ, xContato, email, fone;
    int idCSRT = 0;
    QString hashCSRT;
};

// ---- The document ----------------------------------------------------------------------------

class TNFe {
public:
    TNFe() = default;
    TNFe(const TNFe& outro) { Assign(outro); }
    TNFe& operator=(const TNFe& outro)
    {
        Assign(outro);
        return *this;
    }

    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;

    // Makes this document an independent copy of Source (groups and lists copied item by item;
    // the version is copied as read, so an unset version becomes 2).
    void Assign(const TNFe& Source);
    // Loads the document from XML text through the NF-e reader (what was held before is
    // replaced); false when the text is not an NF-e the reader can complete. A malformed
    // document throws quorel::Erro, as the reader does.
    bool SetXMLString(const QString& AValue);
};

} // namespace quorel
