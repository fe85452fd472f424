/*
 * Holds a transport document as a tree of plain structs, with TCTe at the root and TListaDona
 * lists where a group can repeat. The structs check nothing: callers fill them, and TCTeW reads
 * them to write the XML, leaving out several groups when it finds them blank. Selector fields such
 * as TIde::modelo and TEntrega::TipoData decide which filled groups count, so a group filled
 * without its selector may have no effect. The writer also stores results back into the tree,
 * among them the key and its check digit. TProcCTe adds the code that joins a document with its
 * protocol.
 */
#pragma once
// TCTe: one transport document in memory - a CT-e (model 57), a CT-e OS (67) or a GTV-e (64) - in
// the groups of its published layout. Every sub-object and list exists from the document's
// construction to its end, whatever the model: callers fill them in place. Money, rates and most
// quantities are Currency (four places); the apportioned quantities and a few counts the layout
// keeps as plain numbers are double. A null QDateTime is "no date".
#include "base/currency.h"
#include "fiscal/core/signing/assinatura.h"
#include "base/listadona.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/transport/cte/conversao.h"

#include <QDateTime>
#include <QString>

namespace quorel::cte {

// TCTeW puts this on the root and on the envelope, and TProcCTe::GerarXML puts it on the envelope
// it builds. Both must use the same text, or the two ways of making a processed document would
// differ.
inline const QString kNamespaceCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

struct TInfCTe {
    QString Id; // "CTe" + 44-digit key, set by the writer
    double versao = 0; // 2, 3 or 4
    // versao="3.00" whatever the locale; a version of 0 or less reads as 2.00.
    QString VersaoStr() const;
};

// ---- Addresses and parties --------------------------------------------------------------------

struct TEnderEmit {
    // There is no country here, and the writer handles these addresses as Brazilian ones. The same
    // struct serves the issuer and the origin and destination of a model 64 document; for those
    // two, an empty xLgr leaves the whole group out.
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF, fone;
};

struct TEndereco {
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
    // A value of 0 counts as Brazil, and the party writers replace it with 1058 in the document
    // itself. With any other country the writer puts 9999999, EXTERIOR and EX in place of the city
    // code, city name and state, while the fields above keep what the caller gave.
    int cPais = 0;
    QString xPais;
};

struct TToma03 {
    // Names the payer by role, and is written when toma4.xNome is blank. Model 67 does not use it,
    // since its payer is in TCTe::toma.
    TpcteTomador Toma = TpcteTomador::tmRemetente;
};
struct TToma4 {
    // This struct describes the payer as a full party. It is written when IE or xNome is filled,
    // and the role code here is separate from the one in TToma03, so setting that one does not
    // change this one.
    TpcteTomador toma = TpcteTomador::tmRemetente;
    QString CNPJCPF, IE, xNome, xFant, fone;
    TEndereco enderToma;
    QString email;
};
struct TinfPercursoCollectionItem {
    QString UFPer;
};
using TinfPercursoCollection = TListaDona<TinfPercursoCollectionItem>;

struct TIde {
    // Beyond its own element, this code goes into the access key and gives the state whose time
    // zone is used for the dates written with an offset. A wrong value therefore also changes
    // those dates.
    int cUF = 0;
    // Both an input and a result: the key is built from it, and GerarXml then stores the code
    // found in the finished key back here.
    int cCT = 0;
    int CFOP = 0;
    QString natOp;
    TpcteFormaPagamento forPag = TpcteFormaPagamento::fpPago;
    // Chooses the root element and the groups that are written: 64 gives GTVe, 67 gives CTeOS, and
    // any other value gives CTe. The initial 0 therefore gets a CTe root but misses the fields
    // written for 57, such as retira.
    int modelo = 0;
    int serie = 0;
    int nCT = 0;
    // Takes part in the access key as well as in its own element, so changing the issue date and
    // writing again gives a different key.
    QDateTime dhEmi;
    TpcnTipoImpressao tpImp = TpcnTipoImpressao::tiSemGeracao;
    TpcnTipoEmissao tpEmis = TpcnTipoEmissao::teNormal;
    // A result, not an input: GerarXml overwrites it with the check digit of the key it has just
    // built.
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    TpcteTipoCTe tpCTe = TpcteTipoCTe::tcNormal;
    TpcnProcessoEmissao procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    TIndicador indGlobalizado = TIndicador::tiNao;
    QString refCTe;
    int cMunEnv = 0;
    QString xMunEnv, UFEnv;
    TpcteModal modal = TpcteModal::mdRodoviario;
    TpcteTipoServico tpServ = TpcteTipoServico::tsNormal;
    int cMunIni = 0;
    QString xMunIni, UFIni;
    int cMunFim = 0;
    QString xMunFim, UFFim;
    TpcteRetira retira = TpcteRetira::rtSim;
    QString xDetRetira;
    TpcnindIEDest indIEToma = TpcnindIEDest::inContribuinte;
    // Both dates are written for model 64 and ignored for the other models.
    QDateTime dhSaidaOrig, dhChegadaDest;
    TToma03 toma03;
    TToma4 toma4;
    // The states passed on the way, written for model 67. More than 25 of them raise an alert, but
    // they are still all written.
    TinfPercursoCollection infPercurso;
    // The date and the reason for contingency are written when tpEmis is teFSDA; with another
    // emission type, values left here do no harm to the output.
    QDateTime dhCont;
    QString xJust;
};

struct TObsContCollectionItem {
    QString xCampo, xTexto;
};
using TObsContCollection = TListaDona<TObsContCollectionItem>;
struct TPassCollectionItem {
    QString xPass;
};
using TPassCollection = TListaDona<TPassCollectionItem>;
struct TFluxo {
    QString xOrig;
    TPassCollection pass;
    QString xDest, xRota;
};
struct TSemData {
    // Each of the date and time structs has its own type code, and the writer copies that code
    // without comparing it with TEntrega. The caller has to set both: TipoData picks the group,
    // and this field gives the value inside it.
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
};
struct TComData {
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
    // The date part alone is written, so a time stored here is lost.
    QDateTime dProg;
};
struct TNoPeriodo {
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
    QDateTime dIni, dFim;
};
struct TSemHora {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
};
struct TComHora {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
    // The time part alone is written. A null value comes out as 00:00:00, which cannot be told
    // from midnight in the XML.
    QDateTime hProg;
};
struct TNoInter {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
    QDateTime hIni, hFim;
};
// TipoData and TipoHora are no elements: they choose which date and time groups are written.
struct TEntrega {
    // The initial pair counts as delivery data. A new model 57 document therefore gets a compl
    // group with semData and semHora even when the caller fills nothing in it. Setting either
    // selector to its "NaoInformado" value leaves the whole Entrega group out.
    TpcteTipoDataPeriodo TipoData = TpcteTipoDataPeriodo::tdSemData;
    TpcteTipoHorarioIntervalo TipoHora = TpcteTipoHorarioIntervalo::thSemHorario;
    TSemData semData;
    TComData comData;
    TNoPeriodo noPeriodo;
    TSemHora semHora;
    TComHora comHora;
    TNoInter noInter;
};
struct TCompl {
    QString xCaracAd, xCaracSer, xEmi;
    TFluxo fluxo;
    TEntrega Entrega;
    QString origCalc, destCalc, xObs;
    // ObsCont and ObsFisco share one item type and differ in the element name and in the text
    // limits, 160 and 60 characters. More than 10 items in either list raise an alert.
    TObsContCollection ObsCont;
    TObsContCollection ObsFisco;
};

struct TEmit {
    QString CNPJ, IE, IEST, xNome, xFant;
    TEnderEmit enderEmit;
    // crtNenhum means that no regime was given. From layout 4.00 on this raises an alert, except
    // for model 64.
    TCRT CRT = TCRT::crtNenhum;
};
struct TToma {
    // The payer of a model 67 document, written as a party of its own next to the issuer. The
    // payers of the other models are inside TIde.
    QString CNPJCPF, IE, xNome, xFant, fone;
    TEndereco enderToma;
    QString email;
};
struct TLocColeta {
    QString CNPJCPF, xNome, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
};
using TLocEnt = TLocColeta;
struct TRem {
    // The group is written when CNPJCPF or xNome is filled, and the same test is used for exped,
    // receb and dest. An address or an e-mail alone does not bring the party into the XML.
    QString CNPJCPF, IE, xNome, xFant, fone;
    TEndereco enderReme;
    QString email;
    TLocColeta locColeta;
};
struct TExped {
    QString CNPJCPF, IE, xNome, fone;
    TEndereco enderExped;
    QString email;
};
struct TReceb {
    QString CNPJCPF, IE, xNome, fone;
    TEndereco enderReceb;
    QString email;
};
struct TDest {
    // Among the parties, this one alone carries ISUF. The number is checked when the option for
    // validating registrations is on and the field is not blank.
    QString CNPJCPF, IE, xNome, fone, ISUF;
    TEndereco enderDest;
    QString email;
    TLocEnt locEnt;
};

// ---- Values and taxes -------------------------------------------------------------------------

struct TCompCollectionItem {
    QString xNome;
    Currency vComp;
};
using TCompCollection = TListaDona<TCompCollectionItem>;
struct TVPrest {
    Currency vTPrest, vRec;
    TCompCollection Comp;
};

struct TCST00 {
    // Each tax subgroup has its own CST and starts at cst00, including those for other codes.
    // Choosing a subgroup through SituTrib does not set the CST inside it, so the caller fills
    // both.
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    Currency vBC, pICMS, vICMS;
};
struct TCST20 {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    Currency pRedBC, vBC, pICMS, vICMS;
};
struct TCST45 {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
};
struct TCST60 {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    Currency vBCSTRet, vICMSSTRet, pICMSSTRet, vCred;
};
struct TCST90 {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    Currency pRedBC, vBC, pICMS, vICMS, vCred;
};
struct TICMSOutraUF {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    Currency pRedBCOutraUF, vBCOutraUF, pICMSOutraUF, vICMSOutraUF;
};
struct TICMSSN {
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    int indSN = 0;
};
// SituTrib is no element: it chooses the one subgroup the writer emits.
struct TICMS {
    TpcnCSTIcms SituTrib = TpcnCSTIcms::cst00;
    TCST00 ICMS00;
    TCST20 ICMS20;
    TCST45 ICMS45;
    TCST60 ICMS60;
    TCST90 ICMS90;
    TICMSOutraUF ICMSOutraUF;
    TICMSSN ICMSSN;
};
struct TICMSUFFim {
    Currency vBCUFFim, pFCPUFFim, pICMSUFFim, pICMSInter, pICMSInterPart, vFCPUFFim, vICMSUFFim, vICMSUFIni;
};
struct TinfTribFed {
    Currency vPIS, vCOFINS, vIR, vINSS, vCSLL;
};
struct TImp {
    TICMS ICMS;
    Currency vTotTrib;
    QString infAdFisco;
    TICMSUFFim ICMSUFFim;
    TinfTribFed infTribFed;
};

// ---- Normal-document content --------------------------------------------------------------------

struct TInfQCollectionItem {
    TUnidMed cUnid = TUnidMed::uM3;
    QString tpMed;
    Currency qCarga;
};
using TInfQCollection = TListaDona<TInfQCollectionItem>;
struct TInfCarga {
    Currency vCarga;
    QString proPred, xOutCat;
    TInfQCollection infQ;
    Currency vCargaAverb;
};

struct TLacreCollectionItem {
    // Seals have one item type for cargo units, transport units, road transport and containers, so
    // a change here reaches all four.
    QString nLacre;
};
using TLacreCollection = TListaDona<TLacreCollectionItem>;
struct TinfUnidCargaCollectionItem {
    // Cargo units appear in two places: inside a transport unit, or directly under a carried
    // document. The two lists are independent objects, and filling one does not fill the other.
    TpcnUnidCarga tpUnidCarga = TpcnUnidCarga::ucContainer;
    QString idUnidCarga;
    TLacreCollection lacUnidCarga;
    double qtdRat = 0;
};
using TinfUnidCargaCollection = TListaDona<TinfUnidCargaCollectionItem>;
struct TinfUnidTranspCollectionItem {
    // The NF and Outros collection names declared after this struct are aliases of one and the
    // same type. They cannot be used to tell overloads apart, and a field added for one is there
    // for the other.
    TpcnUnidTransp tpUnidTransp = TpcnUnidTransp::utRodoTracao;
    QString idUnidTransp;
    TLacreCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspNFCollection = TListaDona<TinfUnidTranspCollectionItem>;
using TinfUnidTranspOutrosCollection = TListaDona<TinfUnidTranspCollectionItem>;

struct TInfNFCollectionItem {
    QString nRoma, nPed;
    TpcteModeloNF modelo = TpcteModeloNF::moNF011AAvulsa;
    QString serie, nDoc;
    QDateTime dEmi;
    Currency vBC, vICMS, vBCST, vST, vProd, vNF;
    int nCFOP = 0;
    Currency nPeso;
    QString PIN;
    QDateTime dPrev;
    TinfUnidTranspNFCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
struct TInfNFeCollectionItem {
    QString chave, PIN;
    QDateTime dPrev;
    TinfUnidTranspNFCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
struct TInfOutrosCollectionItem {
    TpcteTipoDocumento tpDoc = TpcteTipoDocumento::tdDeclaracao;
    QString descOutros, nDoc;
    QDateTime dEmi;
    Currency vDocFisc;
    QDateTime dPrev;
    TinfUnidTranspOutrosCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
struct TInfDoc {
    TListaDona<TInfNFCollectionItem> infNF;
    TListaDona<TInfNFeCollectionItem> infNFe;
    TListaDona<TInfOutrosCollectionItem> infOutros;
};

struct TIdDocAntPapCollectionItem {
    // Earlier documents are nested three deep: an issuer in emiDocAnt, a set in idDocAnt, and then
    // a paper list and an electronic list side by side. This item is the paper kind, known by
    // series and number; the electronic kind has a key instead.
    TpcteTipoDocumentoAnterior tpDoc = TpcteTipoDocumentoAnterior::daCTRC;
    QString serie, subser, nDoc;
    QDateTime dEmi;
};
struct TIdDocAntEleCollectionItem {
    QString chave, chCTe;
};
struct TIdDocAntCollectionItem {
    TListaDona<TIdDocAntPapCollectionItem> idDocAntPap;
    TListaDona<TIdDocAntEleCollectionItem> idDocAntEle;
};
struct TEmiDocAntCollectionItem {
    QString CNPJCPF, IE, UF, xNome;
    TListaDona<TIdDocAntCollectionItem> idDocAnt;
};
struct TDocAnt {
    TListaDona<TEmiDocAntCollectionItem> emiDocAnt;
};

struct TSegCollectionItem {
    TpcteRspSeg respSeg = TpcteRspSeg::rsRemetente;
    QString xSeg, nApol, nAver;
    Currency vCarga;
};
using TSegCollection = TListaDona<TSegCollectionItem>;
struct TPeriCollectionItem {
    // The quantities are text here, unlike the Currency amounts around them, so no rounding to
    // four places takes place and the caller decides how the numbers look.
    QString nONU, xNomeAE, xClaRisco, grEmb, qTotProd, qVolTipo, pontoFulgor, qTotEmb;
    TpUniMed uniAP = TpUniMed::umKG;
};
using TPeriCollection = TListaDona<TPeriCollectionItem>;
struct TVeicNovosCollectionItem {
    QString chassi, cCor, xCor, cMod;
    Currency vUnit, vFrete;
};
using TVeicNovosCollection = TListaDona<TVeicNovosCollectionItem>;

struct TFat {
    QString nFat;
    Currency vOrig, vDesc, vLiq;
};
struct TDupCollectionItem {
    QString nDup;
    QDateTime dVenc;
    Currency vDup;
};
using TDupCollection = TListaDona<TDupCollectionItem>;
struct TCobr {
    TFat fat;
    TDupCollection dup;
};

struct TRefNF {
    QString CNPJCPF, modelo;
    int serie = 0, subserie = 0, nro = 0;
    Currency valor;
    QDateTime dEmi;
};
struct TTomaICMS {
    QString refNFe;
    TRefNF refNF;
    QString refCte;
};
struct TTomaNaoICMS {
    QString refCteAnu;
};
struct TInfCteSub {
    QString chCte, refCteAnu;
    TTomaICMS tomaICMS;
    TTomaNaoICMS tomaNaoICMS;
    TIndicador indAlteraToma = TIndicador::tiNao;
};
struct TinfGlobalizado {
    QString xObs;
};
struct TinfCTeMultimodalCollectionItem {
    QString chCTeMultimodal;
};
struct TinfServVinc {
    TListaDona<TinfCTeMultimodalCollectionItem> infCTeMultimodal;
};
struct TinfServico {
    QString xDescServ;
    Currency qCarga;
};
struct TinfDocRefCollectionItem {
    QString nDoc, serie, subserie;
    QDateTime dEmi;
    Currency vDoc;
    QString chBPe;
};
struct TinfGTVeCompCollectionItem {
    TtpComp tpComp = TtpComp::tcCustodia;
    Currency vComp;
    QString xComp;
};
struct TinfGTVeCollectionItem {
    QString chCTe;
    TListaDona<TinfGTVeCompCollectionItem> Comp;
};

// ---- Modals -------------------------------------------------------------------------------------

struct TEmiOCC {
    QString CNPJ, cInt, IE, UF, fone;
};
struct TOccCollectionItem {
    QString serie;
    int nOcc = 0;
    QDateTime dEmi;
    TEmiOCC emiOcc;
};
struct TValePedCollectionItem {
    QString CNPJForn, nCompra, CNPJPg;
    Currency vValePed;
};
struct TProp {
    QString CNPJCPF, RNTRC, xNome, IE, UF;
    TpcteProp tpProp = TpcteProp::tpTACAgregado;
};
struct TVeicCollectionItem {
    QString cInt, RENAVAM, placa;
    int tara = 0, capKG = 0, capM3 = 0;
    TpcteTipoPropriedade tpProp = TpcteTipoPropriedade::tpProprio;
    TpcteTipoVeiculo tpVeic = TpcteTipoVeiculo::tvTracao;
    TpcteTipoRodado tpRod = TpcteTipoRodado::trNaoAplicavel;
    TpcteTipoCarroceria tpCar = TpcteTipoCarroceria::tcNaoAplicavel;
    QString UF;
    TProp Prop;
};
struct TMotoCollectionItem {
    QString xNome, CPF;
};
struct TRodo {
    QString RNTRC;
    QDateTime dPrev;
    TpcteLotacao lota = TpcteLotacao::ltNao;
    QString CIOT;
    TListaDona<TOccCollectionItem> occ;
    TListaDona<TValePedCollectionItem> valePed;
    TListaDona<TVeicCollectionItem> veic;
    TLacreCollection lacRodo;
    TListaDona<TMotoCollectionItem> moto;
};

struct TPropOS {
    QString CNPJCPF, TAF, NroRegEstadual, xNome, IE, UF;
    TpcteProp tpProp = TpcteProp::tpTACAgregado;
};
struct TVeicOS {
    QString placa, RENAVAM;
    TPropOS prop;
    // The state of the vehicle, not to be confused with prop.UF, which belongs to its owner.
    QString UF;
};
struct TinfFretamento {
    TtpFretamento tpFretamento = TtpFretamento::tfNenhum;
    QDateTime dhViagem;
};
struct TRodoOS {
    QString TAF, NroRegEstadual;
    TVeicOS veic;
    TinfFretamento infFretamento;
};

struct TTarifa {
    QString CL, cTar;
    Currency vTar;
};
struct TpInfManuCollectionItem {
    TpInfManu nInfManu = TpInfManu::imCEEAV;
};
struct TNatCarga {
    QString xDime;
    TListaDona<TpInfManuCollectionItem> cinfManu;
    QString cIMP;
};
struct TAereo {
    int nMinu = 0;
    QString nOCA;
    QDateTime dPrevAereo;
    QString xLAgEmi, IdT;
    TTarifa tarifa;
    TNatCarga natCarga;
};

struct TBalsaCollectionItem {
    QString xBalsa;
};
struct TInfNFAquavCollectionItem {
    // Although the list names match those of TInfDoc, the items are other types: they hold just
    // the reference to the document and its apportioned share, so the two kinds of list cannot be
    // assigned to each other.
    QString serie, nDoc;
    double unidRat = 0;
};
struct TInfNFeAquavCollectionItem {
    QString chave;
    double unidRat = 0;
};
struct TInfDocAquav {
    TListaDona<TInfNFAquavCollectionItem> infNF;
    TListaDona<TInfNFeAquavCollectionItem> infNFe;
};
struct TdetContCollectionItem {
    QString nCont;
    TLacreCollection Lacre;
    TInfDocAquav infDoc;
};
struct TAquav {
    Currency vPrest, vAFRMM;
    QString nBooking, nCtrl, xNavio;
    TListaDona<TBalsaCollectionItem> balsa;
    QString nViag;
    TpcteDirecao direc = TpcteDirecao::drNorte;
    QString prtEmb, prtTrans, prtDest;
    TTipoNavegacao tpNav = TTipoNavegacao::tnInterior;
    QString irin;
    TListaDona<TdetContCollectionItem> detCont;
};

struct TTrafMut {
    TpcteTrafegoMutuo respFat = TpcteTrafegoMutuo::tmOrigem;
    TpcteTrafegoMutuo ferrEmi = TpcteTrafegoMutuo::tmOrigem;
    QString chCTeFerroOrigem;
};
struct TEnderFerro {
    // The fields are those of TEnderEmit without the phone, but the type is distinct and does not
    // convert to it, so code written for the issuer's address cannot take this one.
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
};
struct TFerroEnvCollectionItem {
    QString CNPJ, cInt, IE, xNome;
    TEnderFerro enderFerro;
};
struct TDetVagCollectionItem {
    int nVag = 0;
    Currency cap;
    QString tpVag;
    Currency pesoR, pesoBC;
};
struct TFerrov {
    TpcteTipoTrafego tpTraf = TpcteTipoTrafego::ttProprio;
    TTrafMut trafMut;
    QString fluxo, idTrem;
    Currency vFrete;
    TListaDona<TFerroEnvCollectionItem> ferroEnv;
    TListaDona<TDetVagCollectionItem> detVag;
};

struct TDuto {
    Currency vTar;
    QDateTime dIni, dFim;
};
struct TMultimodal {
    QString COTM;
    TpcnindNegociavel indNegociavel = TpcnindNegociavel::inNaoNegociavel;
    QString xSeg, CNPJ, nApol, nAver;
};

struct TInfCTeNorm {
    TInfCarga infCarga;
    TInfDoc infDoc;
    TDocAnt docAnt;
    TSegCollection seg;
    // The groups of all transport modes exist side by side, and nothing here links them to
    // TIde::modal. Code that changes the mode must set that field itself, and data left in another
    // mode's group stays in memory.
    TRodo rodo;
    TRodoOS rodoOS;
    TAereo aereo;
    TAquav aquav;
    TFerrov ferrov;
    TDuto duto;
    TMultimodal multimodal;
    TPeriCollection peri;
    TVeicNovosCollection veicNovos;
    TCobr cobr;
    TInfCteSub infCteSub;
    TinfGlobalizado infGlobalizado;
    TinfServVinc infServVinc;
    TinfServico infServico;
    TListaDona<TinfDocRefCollectionItem> infDocRef;
    QString refCTeCanc;
    TListaDona<TinfGTVeCollectionItem> infGTVe;
};

struct TInfCteComp {
    QString chave;
};
struct TInfCteAnu {
    QString chCTe;
    QDateTime dEmi;
};

// ---- Closing and GTV-e groups -------------------------------------------------------------------

struct TautXMLCollectionItem {
    QString CNPJCPF;
};
using TautXMLCollection = TListaDona<TautXMLCollectionItem>;
struct TinfRespTec {
    QString CNPJ, xContato, email, fone;
    int idCSRT = 0;
    QString hashCSRT;
};
struct TinfCTeSupl {
    // Store the plain text without escaping, because the writer wraps it in a CDATA section. When
    // it is empty the whole infCTeSupl group is left out.
    QString qrCodCTe;
};

struct TinfEspecieCollectionItem {
    TEspecie tpEspecie = TEspecie::teNumerario;
    double vEspecie = 0;
    TtpNumerario tpNumerario = TtpNumerario::tnNacional;
    QString xMoedaEstr;
};
struct TinfVeiculoCollectionItem {
    QString placa, UF, RNTRC;
};
struct TdetGTV {
    TListaDona<TinfEspecieCollectionItem> infEspecie;
    double qCarga = 0;
    TListaDona<TinfVeiculoCollectionItem> infVeiculo;
};

// ---- Processed document -------------------------------------------------------------------------

// The authorised document with its protocol (cteProc, cteOSProc or GTVeProc by model), and the
// protocol fields the model carries.
class TProcCTe {
public:
    // Holds the output and the alerts of GerarXML. The two protocol builders are const and return
    // their text, so they can be called without disturbing an earlier result.
    TGerador Gerador;
    // These paths are read when XML_CTe and XML_prot are both empty. If both answer paths are set,
    // PathRetConsReciCTe is used and the other is ignored.
    QString PathCTe, PathRetConsReciCTe, PathRetConsSitCTe;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic, chCTe;
    QDateTime dhRecbto;
    // A filled nProt also acts as a switch: TCTeW::GerarXml then adds the processed envelope and
    // the protocol around the document. File mode in GerarXML clears it before reading, so a
    // caller's value does not survive.
    QString nProt, digVal;
    int cStat = 0;
    // Versao is copied as text into the version attributes that this class builds, with no default
    // when it is empty. It is separate from TInfCTe::versao, so the two have to be set to agree.
    QString xMotivo, Id, Versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_CTe, XML_prot;

    // Wraps XML_CTe and XML_prot (or, when both are empty, what the files give) into the
    // processed document, in Gerador.ArquivoFormatoXML. With only one of the two inputs nothing can
    // be wrapped: the output is emptied, an alert says which is missing and the result is false.
    bool GerarXML();
    // The protCTe element of the fields, values escaped. dhRecbto is written with the zone offset
    // of uf when given, without a zone otherwise.
    QString ProtocoloDosCampos(const QString& atributoVersao, const QString& uf = {}) const;
    // The protCTe element rebuilt from a consult answer.
    QString ProtocoloDaConsulta(const QString& resposta) const;
};

class TCTe {
public:
    TInfCTe infCTe;
    TIde ide;
    TCompl Compl; // the layout's compl group ("compl" is a reserved word of C++)
    TEmit Emit; // the layout's emit group (Qt reserves the lower-case name)
    TToma toma;
    TRem rem;
    TExped exped;
    TReceb receb;
    TDest dest;
    TVPrest vPrest;
    TImp imp;
    TInfCTeNorm infCTeNorm;
    TInfCteComp infCteComp;
    TInfCteAnu infCteAnu;
    TautXMLCollection autXML;
    TinfRespTec infRespTec;
    TinfCTeSupl infCTeSupl;
    TEnderEmit origem;
    TEnderEmit destino;
    TdetGTV detGTV;
    TProcCTe procCTe;
    // The digest, signature value and certificate decide whether the document counts as signed.
    // The writer sets the URI itself from the document's Id when it writes this group.
    TSignature signature;
};

} // namespace quorel::cte
