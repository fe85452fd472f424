#pragma once
// Shared pieces of the DACTE tests: the CT-e of the shared fixtures read into the model, the
// texts laid out on each page, and the PDF judges.
#include "fiscal/transport/cte/cte.h"
#include "testsupport/juizes_pdf.h"

#include "report/operacoes.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace dacte_teste {

QString compartilhado();
// The road CT-e of the shared fixtures (layout 3.00, test environment), read by the engine.
quorel::cte::TCTe cteDaFixture();
// The same CT-e authorised in production: protocol 100 and its receipt time.
quorel::cte::TCTe cteAutorizado();
// A key with a valid check digit for the CT-e's model and number (44 digits).
QString chaveValida(int modelo, int numero, int tpEmis = 1);
// Every text of each page, joined by line breaks.
QStringList textos(const quorel::relatorio::Documento& d);

} // namespace dacte_teste
