#pragma once
// TMDFe: one electronic cargo manifest (model 58) in memory, in the groups of its published
// layout (versions 1.00 and 3.00). The writer (escrita.h) turns it into XML and stores the
// access key in it; the reader (leitura.h) fills it from XML. Every sub-object and list exists
// for the document's whole life, whatever the modal: callers fill them in place.
#include "fiscal/core/signing/assinatura.h"
#include "base/listadona.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/transport/mdfe/conversao.h"

#include <QDateTime>
#include <QString>

namespace quorel::mdfe {

// Date-times are wall-clock values; a null QDateTime is "no date".

struct TinfMDFe {
    QString Id; // "MDFe" + 44-digit key, set by the writer
    double versao = 0; // 1 or 3
    // versao="3.00"; a version never set is written as 1.00.
    QString VersaoStr() const;
};

struct TinfMunCarregaCollectionItem {
    int cMunCarrega = 0;
    QString xMunCarrega;
};
struct TinfPercursoCollectionItem {
    QString UFPer;
};

struct TIde {
    int cUF = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    TTpEmitenteMDFe tpEmit = TTpEmitenteMDFe::teTransportadora;
    TTransportadorMDFe tpTransp = TTransportadorMDFe::ttNenhum;
    QString modelo; // "58"
    int serie = 0;
    int nMDF = 0;
    int cMDF = 0;
    int cDV = 0;
    TModalMDFe modal = TModalMDFe::moRodoviario;
    QDateTime dhEmi;
    TpcnTipoEmissao tpEmis = TpcnTipoEmissao {};
    TpcnProcessoEmissao procEmi = TpcnProcessoEmissao {};
    QString verProc;
    QString UFIni, UFFim;
    TListaDona<TinfMunCarregaCollectionItem> infMunCarrega;
    TListaDona<TinfPercursoCollectionItem> infPercurso;
    QDateTime dhIniViagem;
    TIndicador indCanalVerde = TIndicador::tiNao;
    TIndicador indCarregaPosterior = TIndicador::tiNao;
};

struct TenderEmit {
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF, fone, email;
};

struct Temit {
    QString CNPJCPF, IE, xNome, xFant;
    TenderEmit enderEmit;
};

struct TinfCIOTCollectionItem {
    QString CIOT, CNPJCPF;
};
struct TinfContrato {
    QString NroContrato;
    double vContratoGlobal = 0;
};
struct TinfContratanteCollectionItem {
    QString xNome, CNPJCPF, idEstrangeiro;
    TinfContrato infContrato;
};
struct TdispCollectionItem {
    QString CNPJForn, CNPJPg, nCompra;
    double vValePed = 0;
    TtpValePed tpValePed = TtpValePed::tvpNenhum;
};
struct TvalePed {
    TListaDona<TdispCollectionItem> disp;
    TcategCombVeic categCombVeic = TcategCombVeic::tcNenhum;
};
struct TCompCollectionItem {
    TComp tpComp = TComp::tcValePedagio;
    double vComp = 0;
    QString xComp;
};
using TCompCollection = TListaDona<TCompCollectionItem>;
struct TInfPrazoCollectionItem {
    int nParcela = 0;
    QDate dVenc;
    double vParcela = 0;
};
using TInfPrazoCollection = TListaDona<TInfPrazoCollectionItem>;
struct TinfBanc {
    QString codBanco, codAgencia, CNPJIPEF, PIX;
};
struct TinfPagCollectionItem {
    QString xNome, CNPJCPF, idEstrangeiro;
    TCompCollection Comp;
    double vContrato = 0;
    TIndicador indAltoDesemp = TIndicador::tiSim;
    TIndPag indPag = TIndPag::ipVista;
    double vAdiant = 0;
    TIndicador indAntecipaAdiant = TIndicador::tiSim;
    TInfPrazoCollection infPrazo;
    TtpAntecip tpAntecip = TtpAntecip::taNenhum;
    TinfBanc infBanc;
};
using TinfPagCollection = TListaDona<TinfPagCollectionItem>;

struct TinfANTT {
    QString RNTRC;
    TListaDona<TinfCIOTCollectionItem> infCIOT;
    TListaDona<TinfContratanteCollectionItem> infContratante;
    TvalePed valePed; // toll vouchers of version 3.00
    TinfPagCollection infPag;
};

struct Tprop {
    QString CNPJCPF, RNTRC, xNome, IE, UF;
    TpcteProp tpProp = TpcteProp {};
};
struct TcondutorCollectionItem {
    QString xNome, CPF;
};
struct TveicTracao {
    QString cInt, placa, RENAVAM;
    int tara = 0, capKG = 0, capM3 = 0;
    Tprop prop;
    TListaDona<TcondutorCollectionItem> condutor;
    TpcteTipoRodado tpRod = TpcteTipoRodado {};
    TpcteTipoCarroceria tpCar = TpcteTipoCarroceria {};
    QString UF;
};
struct TveicReboqueCollectionItem {
    QString cInt, placa, RENAVAM;
    int tara = 0, capKG = 0, capM3 = 0;
    Tprop prop;
    TpcteTipoCarroceria tpCar = TpcteTipoCarroceria {};
    QString UF;
};
struct TlacresCollectionItem {
    QString nLacre;
};
using TlacresCollection = TListaDona<TlacresCollectionItem>;

struct Trodo {
    QString RNTRC; // version 1.00
    QString CIOT; // version 1.00
    TinfANTT infANTT; // version 3.00
    TveicTracao veicTracao;
    TListaDona<TveicReboqueCollectionItem> veicReboque;
    TvalePed valePed; // toll vouchers of version 1.00
    QString codAgPorto;
    TlacresCollection lacRodo; // version 3.00
};

struct Taereo {
    QString nac, matr, nVoo, cAerEmb, cAerDes;
    QDate dVoo;
};

struct TinfTermCarregCollectionItem {
    QString cTermCarreg, xTermCarreg;
};
struct TinfTermDescarregCollectionItem {
    QString cTermDescarreg, xTermDescarreg;
};
struct TinfEmbCombCollectionItem {
    QString cEmbComb, xBalsa;
};
struct TinfUnidCargaVaziaCollectionItem {
    QString idUnidCargaVazia;
    TpcnUnidCarga tpUnidCargaVazia = TpcnUnidCarga {};
};
struct TinfUnidTranspVaziaCollectionItem {
    QString idUnidTranspVazia;
    TpcnUnidTransp tpUnidTranspVazia = TpcnUnidTransp {};
};
struct Taquav {
    QString CNPJAgeNav, irin, tpEmb, cEmbar, xEmbar, nViagem, cPrtEmb, cPrtDest, prtTrans;
    TTipoNavegacao tpNav = TTipoNavegacao {};
    TListaDona<TinfTermCarregCollectionItem> infTermCarreg;
    TListaDona<TinfTermDescarregCollectionItem> infTermDescarreg;
    TListaDona<TinfEmbCombCollectionItem> infEmbComb;
    TListaDona<TinfUnidCargaVaziaCollectionItem> infUnidCargaVazia;
    TListaDona<TinfUnidTranspVaziaCollectionItem> infUnidTranspVazia;
};

struct TvagCollectionItem {
    double pesoBC = 0, pesoR = 0;
    QString tpVag, serie;
    int nVag = 0, nSeq = 0;
    double TU = 0;
};
struct Tferrov {
    QString xPref;
    QDateTime dhTrem;
    QString xOri, xDest;
    int qVag = 0;
    TListaDona<TvagCollectionItem> vag;
};

struct TinfUnidCargaCollectionItem {
    TpcnUnidCarga tpUnidCarga = TpcnUnidCarga {};
    QString idUnidCarga;
    TlacresCollection lacUnidCarga;
    double qtdRat = 0;
};
struct TinfUnidTranspCollectionItem {
    TpcnUnidTransp tpUnidTransp = TpcnUnidTransp {};
    QString idUnidTransp;
    TlacresCollection lacUnidTransp;
    TListaDona<TinfUnidCargaCollectionItem> infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspCTeCollection = TListaDona<TinfUnidTranspCollectionItem>;
struct TPeriCollectionItem {
    QString nONU, xNomeAE, xClaRisco, grEmb, qTotProd, qVolTipo;
};
using TPeriCTeCollection = TListaDona<TPeriCollectionItem>;
struct TinfEntregaParcial {
    double qtdTotal = 0, qtdParcial = 0;
};

struct TinfCTeCollectionItem {
    QString chCTe, SegCodBarra, indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
    TinfEntregaParcial infEntregaParcial;
};
struct TinfCTCollectionItem {
    QString nCT;
    int serie = 0, subser = 0;
    QDate dEmi;
    double vCarga = 0;
    TinfUnidTranspCTeCollection infUnidTransp;
};
struct TinfNFeCollectionItem {
    QString chNFe, SegCodBarra, indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
struct TinfNFCollectionItem {
    QString CNPJ, UF;
    int nNF = 0, serie = 0;
    QDate dEmi;
    double vNF = 0;
    int PIN = 0;
    TinfUnidTranspCTeCollection infUnidTransp;
};
struct TinfMDFeTranspCollectionItem {
    QString chMDFe, indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
struct TinfMunDescargaCollectionItem {
    int cMunDescarga = 0;
    QString xMunDescarga;
    TListaDona<TinfCTeCollectionItem> infCTe;
    TListaDona<TinfCTCollectionItem> infCT;
    TListaDona<TinfNFeCollectionItem> infNFe;
    TListaDona<TinfNFCollectionItem> infNF;
    TListaDona<TinfMDFeTranspCollectionItem> infMDFeTransp;
};
struct TinfDoc {
    TListaDona<TinfMunDescargaCollectionItem> infMunDescarga;
};

struct TAverCollectionItem {
    QString nAver;
};
struct TSegCollectionItem {
    TRspSegMDFe respSeg = TRspSegMDFe::rsEmitente;
    QString CNPJCPF, xSeg, CNPJ, nApol;
    TListaDona<TAverCollectionItem> aver;
};

struct Ttot {
    int qCTe = 0, qCT = 0, qNFe = 0, qNF = 0, qMDFe = 0;
    double vCarga = 0;
    TUnidMed cUnid = TUnidMed {};
    double qCarga = 0;
};

struct TautXMLCollectionItem {
    QString CNPJCPF;
};
struct TinfAdic {
    QString infAdFisco, infCpl;
};
struct TinfRespTec {
    QString CNPJ, xContato, email, fone;
    int idCSRT = 0;
    QString hashCSRT;
};
struct TinfMDFeSupl {
    QString qrCodMDFe;
};
struct TinfLocal {
    int CEP = 0;
    double latitude = 0, longitude = 0;
};
struct TprodPred {
    TCarga tpCarga = TCarga::tcGranelSolido;
    QString xProd, cEAN, NCM;
    TinfLocal infLocalCarrega, infLocalDescarrega;
};

// The authorisation protocol of a manifest, and the builder of the processed document
// (mdfeProc: the signed manifest followed by its protocol).
class TProcMDFe {
public:
    TGerador Gerador;
    QString PathMDFe, PathRetConsReciMDFe, PathRetConsSitMDFe;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic, chMDFe;
    QDateTime dhRecbto;
    QString nProt, digVal;
    int cStat = 0;
    QString xMotivo, Versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_MDFe, XML_Prot;

    // From XML_MDFe and XML_Prot (both required: with only one the result is false and the output
    // empty). When neither is given they are gathered from the files: the manifest of PathMDFe and
    // its protocol from the receipt answer PathRetConsReciMDFe, else the consult answer
    // PathRetConsSitMDFe, else this object's fields. The output is Gerador.ArquivoFormatoXML.
    bool GerarXML();
    // The protMDFe element of the fields (values escaped), with the version attribute given
    // ("versao=\"3.00\"").
    QString ProtocoloDosCampos(const QString& atributoVersao) const;
    // The protMDFe element rebuilt from a consult answer.
    QString ProtocoloDaConsulta(const QString& resposta) const;

private:
    // Fills XML_MDFe and XML_Prot from the files; false (with the alerts) when something is missing.
    bool ReunirDosArquivos();
};

class TMDFe {
public:
    TinfMDFe infMDFe;
    TIde Ide;
    Temit Emit; // the layout's emit group (Qt reserves the lower-case name)
    Trodo rodo;
    Taereo aereo;
    Taquav aquav;
    Tferrov ferrov;
    TinfDoc infDoc;
    TListaDona<TSegCollectionItem> seg;
    Ttot tot;
    TlacresCollection lacres;
    TListaDona<TautXMLCollectionItem> autXML;
    TinfAdic infAdic;
    TinfRespTec infRespTec;
    TinfMDFeSupl infMDFeSupl;
    TprodPred prodPred;
    TProcMDFe procMDFe;
    TSignature signature;
};

inline const QString kNamespaceMDFe = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

} // namespace quorel::mdfe
