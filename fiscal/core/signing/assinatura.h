#pragma once
// TSignature: the XML-DSig Signature element of a document model.
//
// The record carries the four values of an enveloped signature (reference, digest, signature
// and certificate) and writes the element with them through its own TGerador. Computing the
// values is the signing back end's job; a reader fills them from a signed document.
#include "fiscal/core/xml/gerador.h"

#include <QString>

namespace quorel {

class TSignature {
public:
    TSignature();

    TGerador Gerador; // its own writer
    QString URI; // target of the reference: "#" and the signed element's Id
    QString DigestValue; // Base64 digest of the signed element
    QString SignatureValue; // Base64 RSA signature of the canonical SignedInfo
    QString X509Certificate; // Base64 DER of the signing certificate

    // Empties the four values.
    void Clear();
    // Copies the four values of Source; this record's writer is left as it is.
    void Assign(const TSignature& Source);
    // Writes the Signature element into Gerador.ArquivoFormatoXML (emptied first). True when no
    // field rule was broken. The caller appends the text to its own document.
    bool GerarXML();
};

} // namespace quorel
