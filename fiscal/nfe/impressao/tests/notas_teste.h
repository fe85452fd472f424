#pragma once
// Notes, events and judges shared by the print-layout tests.
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/document/nfe.h"
#include "testsupport/referencias.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace quorel::teste {

Currency c(const char* texto);

// An authorised NFC-e of a São Paulo grocery: two items (the second with a discount), a cash
// and a credit-card payment, change, a consumer with CPF, complementary text, QR code and
// consult address.
TNFe nfceAutorizada();
// An authorised NF-e (model 55) with `itens` items, recipient, carrier, two volumes, invoice
// and instalments, additional information.
TNFe nfeCompleta(int itens);
// The 44 digits of a note's key.
QString chaveDe(const TNFe& nfe);

// Event lists of one event for a note: cancellation, correction letter.
void eventoCancelamento(TEventoNFe& lista, const TNFe& nfe);
void eventoCartaCorrecao(TEventoNFe& lista, const TNFe& nfe);

// The shared folder beside the project.
QString pastaCompartilhada();
// Compares a text with its reference file in tests/golden/ (rewritten when
// QUOREL_REGRAVAR_REFERENCIAS=1); an empty result means equal, else a readable difference.
QString compararReferencia(const QString& nome, const QString& texto);

} // namespace quorel::teste
