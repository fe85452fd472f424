#pragma once
// The documents the CF-e receipt tests print and the judges they share.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfecanc.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace quorel::teste {

Currency moeda(const char* texto);

// A signature for the QR code as long as a device's (344 Base64 characters), made of `semente`.
QString assinaturaQRCode(char semente);
// A valid 44-digit CF-e key of the shop's SAT for a document number.
QString chaveCFe(int nCFe, int cNF);

// A production sale of a São Paulo grocery in the Simples Nacional: three items (a discount on
// the first, a fuel item with three-decimal unit price, a surcharge on the third), cash and card
// payments with change, a consumer with CPF and name, taxpayer notes, approximate taxes, one
// note to the tax authority and a delivery address.
cfe::TCFe cfeVenda();
// A sale of 10.50 without consumer, the simplest a counter issues.
cfe::TCFe cfeSimples();
// The cancellation of a sale.
cfe::TCFeCanc cfeCancelamento(const cfe::TCFe& venda);

// Compares a text with its reference file in tests/golden/ of this folder.
QString referencia(const QString& nome, const QString& texto);

} // namespace quorel::teste
