#pragma once
// TCFe: the CF-e (model 59) of a sale, in memory.
//
// The sale-closing code fills it, the writer (cfe_escrita.cpp) turns it into the sale data the
// SAT device takes or into the whole signed layout, and the reader (cfe_leitura.cpp) loads the
// signed CF-e the device returns. The model computes nothing: totals, numbers and taxes are what
// the filler or the reader put there. It keeps the exact text it was last written to or read
// from (XMLOriginal), so a signed CF-e is stored byte for byte as the device gave it.
//
// Money, rates, quantities and layout versions are Currency (four places); the unit price alone
// is a double, as the device layouts treat it.
#include "base/currency.h"
#include "fiscal/core/signing/assinatura.h"
#include "base/listadona.h"
#include "fiscal/core/tables/tabelas.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace quorel::cfe {

// One stored emission date-time read and written as two views: the date part and the time part.
// Setting one view keeps the other. No date (day 0 of the platform, 30/12/1899) is an invalid
// QDate; no time is 00:00:00.
class DataHoraEmissao {
public:
    QDate dEmi() const { return m_data; }
    QTime hEmi() const { return m_hora; }
    void setDEmi(QDate data) { m_data = data; }
    void setDEmi(const QDateTime& valor) { m_data = valor.date(); }
    void setHEmi(QTime hora) { m_hora = hora.isValid() ? QTime(hora.hour(), hora.minute(), hora.second()) : QTime(0, 0); }
    void setHEmi(const QDateTime& valor) { setHEmi(valor.time()); }
    void limparEmissao()
    {
        m_data = QDate();
        m_hora = QTime(0, 0);
    }

private:
    QDate m_data;
    QTime m_hora {0, 0};
};

struct TInfCFe {
    Currency versao; // layout of the signed CF-e
    Currency versaoDadosEnt; // layout of the sale data sent (0.07, 0.08)
    int versaoSB = 0; // version of the device's resident program
    QString ID; // 44-digit access key (without the "CFe" prefix once read)
};

struct Tide : DataHoraEmissao {
    int cUF = 0;
    int cNF = 0;
    int modelo = 0;
    int nserieSAT = 0;
    int nCFe = 0;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taHomologacao;
    QString CNPJ; // company that developed the application
    QString signAC; // the application's signature
    QString assinaturaQRCODE; // the device's signature for the QR code
    int numeroCaixa = 0;
};

struct TenderEmit {
    QString xLgr, nro, xCpl, xBairro, xMun;
    int CEP = 0;
};

struct TEmit {
    QString CNPJ, xNome, xFant;
    TenderEmit EnderEmit;
    QString IE, IM;
    TpcnRegTrib cRegTrib = TpcnRegTrib::RTSimplesNacional;
    TpcnRegTribISSQN cRegTribISSQN = TpcnRegTribISSQN::RTISSNenhum;
    TpcnindRatISSQN indRatISSQN = TpcnindRatISSQN::irSim;
};

struct TDest {
    QString CNPJCPF;
    QString xNome;
};

struct TEntrega {
    QString xLgr, nro, xCpl, xBairro, xMun, UF;
    bool vazia() const;
};

struct TobsFiscoDetCollectionItem {
    QString xCampoDet, xTextoDet;
};
using TobsFiscoDetCollection = TListaDona<TobsFiscoDetCollectionItem>;

struct TobsFiscoCollectionItem {
    QString xCampo, xTexto;
};
using TobsFiscoCollection = TListaDona<TobsFiscoCollectionItem>;

struct TProd {
    QString cProd, cEAN;
    bool EhCombustivel = false; // unit price with three decimals, truncation rule
    QString xProd, NCM, CEST, CFOP, uCom;
    Currency qCom;
    double vUnCom = 0;
    Currency vProd;
    TpcnindRegra indRegra = TpcnindRegra::irArredondamento;
    Currency vDesc, vOutro, vItem, vRatDesc, vRatAcr;
    TobsFiscoDetCollection obsFiscoDet;
};

struct TICMS {
    TpcnOrigemMercadoria orig = TpcnOrigemMercadoria::oeNacional;
    TpcnCSTIcms CST = TpcnCSTIcms::cst00;
    TpcnCSOSNIcms CSOSN = TpcnCSOSNIcms::csosnVazio;
    Currency pICMS, vICMS;
};

// PIS and COFINS rates hold the fraction written with four places (1.65 % is 0.0165).
struct TPIS {
    TpcnCstPis CST = TpcnCstPis::pis01;
    Currency vBC, pPIS, vPIS, qBCProd, vAliqProd;
};
struct TPISST {
    Currency vBc, pPis, qBCProd, vAliqProd, vPIS;
};
struct TCOFINS {
    TpcnCstCofins CST = TpcnCstCofins::cof01;
    Currency vBC, pCOFINS, vCOFINS, vAliqProd, qBCProd;
};
struct TCOFINSST {
    Currency vBC, pCOFINS, qBCProd, vAliqProd, vCOFINS;
};
struct TISSQN {
    Currency vDeducISSQN, vBC, vAliq, vISSQN;
    int cMunFG = 0;
    QString cListServ, cServTribMun;
    int cNatOp = 0; // above 0: the item is taxed by ISSQN instead of ICMS
    TpcnindIncentivo indIncFisc = TpcnindIncentivo::iiNao;
};

struct TImposto {
    Currency vItem12741;
    TICMS ICMS;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
};

struct TDetCollectionItem {
    int nItem = 0;
    TProd Prod;
    TImposto Imposto;
    QString infAdProd;
};
using TDetCollection = TListaDona<TDetCollectionItem>;

struct TICMSTot {
    Currency vICMS, vProd, vDesc, vPIS, vCOFINS, vPISST, vCOFINSST, vOutro;
};
struct TISSQNtot {
    Currency vBC, vISS, vPIS, vCOFINS, vPISST, vCOFINSST;
};
struct TDescAcrEntr {
    Currency vDescSubtot, vAcresSubtot;
};
struct TTotal {
    TICMSTot ICMSTot;
    Currency vCFe;
    TISSQNtot ISSQNtot;
    TDescAcrEntr DescAcrEntr;
    Currency vCFeLei12741;
};

struct TMPCollectionItem {
    TpcnCodigoMP cMP = TpcnCodigoMP::mpDinheiro;
    Currency vMP;
    int cAdmC = 0; // card acquirer
};

// Payments and the change given; clearing the list also zeroes the change.
class TMPCollection : public TListaDona<TMPCollectionItem> {
public:
    Currency vTroco;
    void Clear()
    {
        TListaDona<TMPCollectionItem>::Clear();
        vTroco = Currency();
    }
};

struct TInfAdic {
    QString infCpl;
    TobsFiscoCollection obsFisco; // observations to the tax authority up to layout 0.07
};

class TCFe {
public:
    TCFe();

    bool IdentarXML = false;
    TInfCFe infCFe;
    Tide ide;
    TEmit Emit;
    TDest Dest;
    TEntrega Entrega;
    TDetCollection Det;
    QString NomeArquivo;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    int TamanhoIdentacao = 3;
    TTotal Total;
    TMPCollection Pagto;
    TInfAdic InfAdic;
    TobsFiscoCollection obsFisco; // document-level observations (layout 0.08)
    TSignature signature;
    bool AjustarTagNro = true;

    // Everything, the device configuration included.
    void Clear();
    // What changes from one sale to the next; versions, the device configuration and the
    // issuer stay.
    void ClearSessao();

    // True: the sale data the device takes; false: the whole layout as the device signs it.
    // The text (UTF-8 with its declaration) is kept in XMLOriginal and returned.
    QByteArray GerarXML(bool ApenasTagsAplicacao);
    QByteArray XMLOriginal() const { return m_xmlOriginal; }

    // The text last written or read; the whole layout when there is none.
    QByteArray AsXMLString();
    // Reads a CF-e text (UTF-8 when its declaration says so, otherwise the single-byte code
    // page) into the model; XMLOriginal becomes the bytes given.
    void SetXMLString(const QByteArray& AValue);

    // File errors throw quorel::Erro; NomeArquivo is set on success only.
    bool LoadFromFile(const QString& AFileName);
    bool SaveToFile(const QString& AFileName);

private:
    QByteArray m_xmlOriginal;
};

// A batch of documents.
using TLoteCFeCollection = TListaDona<TCFe>;

} // namespace quorel::cfe
