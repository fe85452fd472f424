#pragma once
// What the three tax-file screens (Sped Fiscal, Sped Contribuições, Sintegra) share: the one
// folder their files go to (Fiscal/Sped under the data folder), the way a screen opens it for the
// owner, and the rule of their period: the last closed month by default, or a month up to today
// when the owner asks for the current one.
#include <QDate>
#include <QString>

#include <functional>

class QLabel;

namespace quorel {

class TDados;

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
// For a company of the Simples Nacional (CRT 1), which of the tax files it delivers and that its
// files take no credit on entries, in the owner's words; empty for the other regimes.
QString ArquivosDoRegime(TDados& dados, int empresa);
// That text as the screens show it, above their fields ("lbRegime"); none for the other regimes.
QLabel* avisoDoRegime(TDados& dados, int empresa);

// The last closed month before `hoje`.
PeriodoFiscal periodoFiscalPadrao(const QDate& hoje);
// The month of `dia`, ending on its last day or on `hoje` when the month is not over.
PeriodoFiscal mesAteHoje(const QDate& dia, const QDate& hoje);

} // namespace quorel
