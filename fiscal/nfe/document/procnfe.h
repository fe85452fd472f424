#pragma once
// TProcNFe: the authorisation protocol of one document and the writer of the authorised document
// nfeProc (the signed NFe element followed by its protNFe).
//
// Two ways to fill it: XML_NFe and XML_prot given directly, or both left empty so that GerarXML
// assembles them from files (PathNFe with PathRetConsReciNFe or PathRetConsSitNFe) or from the
// protocol properties below.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QString>

namespace quorel {

class TProcNFe {
public:
    TGerador Gerador;
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    // The offset read with dhRecbto and the protocol's own Id (infProt/@Id), kept to write them
    // back unchanged; empty when the protocol came without them.
    QString dhRecbtoFuso;
    QString IdProt;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_NFe;
    QString XML_prot;

    // Writes nfeProc into Gerador.ArquivoFormatoXML; true when no alert was raised. With only
    // one of XML_NFe and XML_prot filled it writes nothing, raises an alert and returns false.
    bool GerarXML();
    // Copies every property of Source except the writer.
    void Assign(const TProcNFe& Source);

    // The protNFe element built from the protocol properties (texts escaped for XML).
    QString MontarProtocolo() const;
};

// The protNFe block that the document writer appends after </NFe> of an authorised document:
// one line, the texts escaped so that an "&" in a reason never breaks the XML.
QString ProtocoloNFeParaDocumento(const TProcNFe& proc, const QString& versaoStr, int cUF, bool comFuso);

// Escapes the five XML special characters of a text placed into an element or attribute.
QString EscaparTextoXML(const QString& texto);

} // namespace quorel
