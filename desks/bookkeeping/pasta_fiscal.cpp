/*
 * Gives the tax-file screens their folder, their period and the notice for companies with CRT 1.
 * The folder is opened through one replaceable function that the whole process shares, while the
 * periods depend on their arguments alone. The notice's text and label are built separately, so
 * the text can be used without a widget.
 */
#include "desks/bookkeeping/pasta_fiscal.h"

#include "app/data/dados.h"
#include "base/home.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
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
    // For 15/03/2024, primeiro is 01/03 and the result runs from 01/02 to 29/02.
    return {primeiro.addMonths(-1), primeiro.addDays(-1)};
}

PeriodoFiscal mesAteHoje(const QDate& dia, const QDate& hoje)
{
    const QDate inicio(dia.year(), dia.month(), 1);
    const QDate fim(dia.year(), dia.month(), dia.daysInMonth());
    // With hoje on 10/05/2024, May ends on 10/05; a month wholly ahead of hoje keeps its last day,
    // as capping it would put the end before the start.
    return {inicio, fim > hoje && inicio <= hoje ? hoje : fim};
}

QString ArquivosDoRegime(TDados& dados, int empresa)
{
    if (dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toInt() != 1)
        return {};
    return QStringLiteral("Empresa do Simples Nacional: não entrega a EFD-Contribuições (Sped Contribuições), da qual é dispensada; "
                          "entrega a EFD ICMS/IPI (Sped Fiscal) e o Sintegra somente se o seu estado os exigir. Nesses arquivos as "
                          "entradas não tomam crédito de ICMS, PIS ou COFINS.");
}

QLabel* avisoDoRegime(TDados& dados, int empresa)
{
    const QString texto = ArquivosDoRegime(dados, empresa);
    if (texto.isEmpty())
        return nullptr;
    // Created without a parent, so the caller has to place it in a layout or delete it.
    auto* aviso = new QLabel(texto);
    aviso->setObjectName(QStringLiteral("lbRegime"));
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("QLabel { background: #fff4cc; border: 1px solid #d9b500; padding: 6px; }"));
    return aviso;
}

} // namespace quorel
