#pragma once
// The three texts a printed NF-e/NFC-e carries besides the XML: the NFC-e QR-code content
// (infNFeSupl.qrCode), the consult address under it (infNFeSupl.urlChave) and the 36-digit
// contingency data key of a DANFE printed on security paper.
//
// These functions take the service-table address as an argument so they can be used (and tested)
// without a component; the NF-e component looks the address up and calls them.
#include "base/currency.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/tabelas_nfe.h"

#include <QDateTime>
#include <QString>

namespace quorel {

// QR version to use for a document version: 4.00 takes the configured one, but at least 1;
// any older layout has no versioned QR code (version 0).
TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML);

// The taxpayer's security code (CSC) and its id as configured ("1" or "000001").
struct TTokenCSC {
    QString IdCSC;
    QString CSC;
};

// Content of the NFC-e QR code for an already adjusted QR version (AjustarVersaoQRCode).
// AURLBase is the state's "URL-QRCode" address. A missing CSC raises VIROrEZoZevuverev: a code
// whose hash was computed over an invented token would be printed and then refused by every
// consult, so the note must not be signed without one.
QString MontarQRCodeNFCe(const QString& AURLBase, TpcnVersaoQrCode AVersaoQR, int CUF,
                         TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe, const QString& Destinatario,
                         const QDateTime& DataHoraEmissao, Currency ValorTotalNF, Currency ValorTotalICMS,
                         const QString& DigestValue, const TTokenCSC& Token);

// Message raised when an NFC-e is to be signed without a CSC.
QString MensagemSemCSC();

// The 36-digit contingency data key of a note (35 digits and a modulus-11 check digit).
QString GerarChaveContingencia(const TNFe& FNFe);

} // namespace quorel
