/*
 * Finds and opens the folder of the tax files through a replaceable opener, and works out fiscal
 * periods from the dates given.
 */
#include "bookkeeping/app/pasta_fiscal.h"

#include "base/home.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace quorel {

namespace {

AbridorPasta& abridor()
{
    static AbridorPasta a = [](const QString& pasta) { QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); };
    return a;
}

} // namespace

QString pastaArquivosFiscais()
{
    const QString pasta = Home::caminho(QStringLiteral("Fiscal/Sped"));
    QDir().mkpath(pasta);
    return pasta;
}

void definirAbridorPasta(AbridorPasta a) { abridor() = std::move(a); }

void abrirPasta(const QString& pasta)
{
    QDir().mkpath(pasta);
    if (abridor())
        abridor()(pasta);
}

PeriodoFiscal periodoFiscalPadrao(const QDate& hoje)
{
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    // For 15 March 2024 this gives 1 to 29 February; a day in January goes back to December.
    return { primeiro.addMonths(-1), primeiro.addDays(-1) };
}

PeriodoFiscal mesAteHoje(const QDate& dia, const QDate& hoje)
{
    const QDate inicio(dia.year(), dia.month(), 1);
    const QDate fim(dia.year(), dia.month(), dia.daysInMonth());
    // Cut at `hoje` only inside its own month; a future month keeps its last day.
    return { inicio, fim > hoje && inicio <= hoje ? hoje : fim };
}

} // namespace quorel
