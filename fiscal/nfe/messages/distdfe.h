#pragma once
// Messages of the national distribution service, which hands a company the documents and events
// in which it is a party, numbered by an NSU (unique sequential number) per interested party.
// The request distDFeInt asks for what follows the last NSU received, for one NSU, or for one
// access key; the reply retDistDFeInt carries docZip elements, each a document, a summary of a
// document, a summary of an event or a full event, compressed and Base64-encoded.
//
// NSUs are texts of up to 15 digits, never squeezed through a 32-bit integer: a large NSU must
// never restart the distribution from zero.
#include "base/currency.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/lista.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quorel {

class TDistDFeInt {
public:
    TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU, NSU, Chave;
    QString Versao, NameSpace, tagGrupoMsg, tagconsChDFe, tagchDFe;
    bool GerarcUFAutor = true;

    // One query group: consNSU when NSU is given, else the key query when Chave is, else distNSU.
    // An NSU that is not a number of up to 15 digits is an alert, never silently zero.
    bool GerarXML();
    // yyyymmddhhnnss of now + "-con-dist-dfe.xml".
    QString ObterNomeArquivo() const;
};

// An NSU of up to 15 digits written with leading zeros to 15; empty when it is not one.
QString FormatarNSU(const QString& nsu);

// Base64 text of a compressed document to its bytes: gzip as the layout prescribes, a zlib
// stream or the first member of a zip archive (told apart by their first bytes). Throws
// quorel::Erro with a Portuguese message when the text cannot be decoded.
QByteArray DescompactarDocumento(const QString& base64);

struct TresDFe {
    QString chDFe, CNPJCPF, xNome, IE;
    QDateTime dhEmi;
    TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
    Currency vNF;
    QString digVal;
    QDateTime dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

struct TresEvento {
    int cOrgao = 0;
    QString CNPJCPF, chDFe;
    QDateTime dhEvento;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    qint8 nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto;
    QString nProt;
};

struct TDetEventoCTe {
    QString chCTe;
    TpcteModal modal = TpcteModal::mdRodoviario;
    QDateTime dhEmi;
    QString nProt;
    QDateTime dhRecbto;
};

struct TDetEventoEmit {
    QString CNPJ, IE, xNome;
};

struct TitensAverbadosCollectionItem {
    QDateTime dhEmbarque, dhAverbacao;
    QString nDue;
    int nItem = 0, nItemDue = 0, qItem = 0, motAlteracao = 0;
};

struct TprocEvento_DetEvento {
    QString Versao, DescEvento, nProt, xJust, xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit Emit; // "emit" is a macro word under Qt
    TLista<TitensAverbadosCollectionItem> itensAverbados;
};

struct TprocEvento_RetInfEvento {
    QString Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0, cStat = 0;
    QString xMotivo, chDFe;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest, emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
};

struct TprocEvento {
    QString Id;
    int cOrgao = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString CNPJ, chDFe;
    QDateTime dhEvento;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento DetEvento;
    TprocEvento_RetInfEvento RetInfEvento;
};

struct TdocZipCollectionItem {
    QString NSU;
    TSchemaDFe schema = TSchemaDFe::schresNFe;
    QString InfZip; // the Base64 content as received
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    QString XML; // the decoded document, with an XML declaration
    QString NomeArq; // set by whoever saves the document
};

class TRetDistDFeInt {
public:
    // AtpDFe: "NFe", "CTe" or "MDFe".
    explicit TRetDistDFeInt(const QString& AtpDFe);

    TLeitor Leitor;
    QString tpDFe;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp;
    QString ultNSU, maxNSU;
    QByteArray XML;
    TLista<TdocZipCollectionItem> docZip;

    // False only for a reply without retDistDFeInt. A bad schema name, Base64 text, compressed
    // stream, date or number throws quorel::Erro; the documents read before it stay listed.
    // An answer of more than 50 documents, one that inflates past its bound, or one whose
    // document has a text field far longer than any of the layout is refused whole: it throws
    // and leaves nothing read. Linear in the answer's size.
    bool LerXml();
    bool LerXMLFromFile(const QString& CaminhoArquivo);

private:
    // Forgets what a reading filled: a refused answer leaves nothing, not even its last NSU.
    void limparResposta();
    void LerDocumento(TdocZipCollectionItem& item, const QString& documento);
};

} // namespace quorel
