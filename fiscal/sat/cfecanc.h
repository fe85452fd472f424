#pragma once
// TCFeCanc: the cancellation CF-e. The application sends a short request naming the sale to
// cancel (chCanc); the SAT device answers with the signed cancellation, read back into the same
// model. TCFeCancW writes the request (or the whole layout from the model), TCFeCancR reads the
// signed document. Conventions are the sale CF-e's (cfe.h); the differences are noted here.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_comum.h"

namespace quorel::cfe {

namespace canc {

struct TInfCFe : DataHoraEmissao { // date and time of the cancellation
    double versao = 0; // layout version
    QString ID; // key of the cancellation CF-e
    QString chCanc; // "CFe" followed by the key of the sale cancelled
};

struct Tide : DataHoraEmissao {
    int cUF = 0, cNF = 0, modelo = 0, nserieSAT = 0, nCFe = 0;
    int cDV = 0;
    QString CNPJ, signAC, assinaturaQRCODE;
    int numeroCaixa = 0;
};

struct TEmit {
    QString CNPJ, xNome, xFant;
    TenderEmit EnderEmit;
    QString IE, IM;
};

struct TDest {
    QString CNPJCPF;
};

struct TTotal {
    Currency vCFe;
};

struct TInfAdic {
    TobsFiscoCollection obsFisco;
};

} // namespace canc

class TCFeCanc {
public:
    TCFeCanc();

    bool IdentarXML = false;
    canc::TInfCFe infCFe;
    canc::Tide ide;
    canc::TEmit Emit;
    canc::TDest Dest;
    QString NomeArquivo;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    int TamanhoIdentacao = 3;
    canc::TTotal Total;
    canc::TInfAdic InfAdic;
    TSignature signature;

    // The cancellation's own date-time (infCFe) is kept.
    void Clear();
    void ClearSessao();

    // True: the request the device takes. The text, with its UTF-8 declaration, is kept in UTF-8.
    QByteArray GerarXML(bool ApenasTagsAplicacao);
    QByteArray XMLOriginal() const { return m_xmlOriginal; }
    QByteArray AsXMLString();
    // A text declaring UTF-8 is decoded as such, any other as single-byte text; XMLOriginal
    // becomes the bytes given.
    void SetXMLString(const QByteArray& AValue);
    bool LoadFromFile(const QString& AFileName);
    bool SaveToFile(const QString& AFileName);

private:
    QByteArray m_xmlOriginal;
};

using TLoteCFeCancCollection = TListaDona<TCFeCanc>;

class TCFeCancW {
public:
    explicit TCFeCancW(TCFeCanc& AOwner);

    bool ApenasTagsAplicacao = false;
    TGerador Gerador;
    TCFeCanc* CFeCanc;
    TGeradorOpcoes Opcoes;

    // True when no field rule was broken (the whole layout always breaks one: see the dates).
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of the key followed by "-can-cfe.xml".
    QString ObterNomeArquivo() const;

private:
    bool inteiro() const { return !ApenasTagsAplicacao; }
    void GerarIde();
    void GerarEmit();
};

class TCFeCancR {
public:
    explicit TCFeCancR(TCFeCanc& AOwner)
        : CFeCanc(&AOwner)
    {
    }
    TLeitor Leitor;
    TCFeCanc* CFeCanc;
    bool LerXml();
};

} // namespace quorel::cfe
