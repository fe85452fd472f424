#pragma once
// What the three tax-file screens (Sped Fiscal, Sped Contribuições, Sintegra) share: the one
// folder their files go to (Fiscal/Sped under the data folder), the way a screen opens it for the
// owner, and the rule of their period: the last closed month by default, or a month up to today
// when the owner asks for the current one.
#include <QDate>
#include <QString>

#include <functional>

namespace quorel {

// The folder of the tax files, created when missing.
QString pastaArquivosFiscais();

// Opens a folder in the desktop's file manager. The program opens it for real; a test puts a
// recorder in its place.
using AbridorPasta = std::function<void(const QString& pasta)>;
void definirAbridorPasta(AbridorPasta abridor);
void abrirPasta(const QString& pasta);

struct PeriodoFiscal {
    QDate inicio, fim;
};
// The last closed month before `hoje`.
PeriodoFiscal periodoFiscalPadrao(const QDate& hoje);
// The month of `dia`, ending on its last day or on `hoje` when the month is not over.
PeriodoFiscal mesAteHoje(const QDate& dia, const QDate& hoje);

} // namespace quorel
