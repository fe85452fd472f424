/*
 * Sends raw bytes to a system print queue and works out which queue a port text means. Conectar
 * only resolves the queue, so that a wrong name fails early; EnviaString resolves it again, takes
 * its name from a fresh list and submits one job per call. The list and the sending go through two
 * process-wide function slots, and an empty slot falls back to the CUPS code here. Queue names are
 * compared without regard to case.
 */
#include "devices/ports/spoolerdriver.h"

#include "devices/ports/libcups.h"

namespace quorel {

namespace {

QList<ImpressoraSpooler> impressorasCups()
{
    if (!libcups::disponivel())
        throw Erro(QStringLiteral("Não foi possível consultar as impressoras do sistema: %1").arg(libcups::erro()));
    QList<ImpressoraSpooler> r;
    cups_dest_t* dests = nullptr;
    const int n = libcups::cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        // An instance is a named set of options for the same queue; skipping it keeps one queue
        // name from showing up twice.
        if (dests[i].instance)
            continue;
        r.append({QString::fromUtf8(dests[i].name), dests[i].is_default != 0});
    }
    libcups::cupsFreeDests(n, dests);
    return r;
}

// CUPS needs this order: create the job, start the document, write, finish. Once the job exists, a
// failure to start or to write cancels it, so that no partly filled job is left in the queue.
void enviarCups(const QString& impressora, const QString& documento, const QByteArray& dados)
{
    const QByteArray fila = impressora.toUtf8();
    const QByteArray titulo = documento.toUtf8();
    auto falha = [&]() -> Erro {
        return Erro(QStringLiteral("Erro ao imprimir em %1: %2").arg(impressora, libcups::disponivel() ? QString::fromUtf8(libcups::cupsLastErrorString()) : libcups::erro()));
    };
    const int job = libcups::cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), titulo.constData(), 0, nullptr);
    if (job <= 0)
        throw falha();
    if (libcups::cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), job, titulo.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // The error is built before the cancel, because cupsLastErrorString tells of the latest
        // request only and the cancel would replace its text.
        const Erro e = falha();
        libcups::cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), job, 0);
        throw e;
    }
    if (libcups::cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE) {
        const Erro e = falha();
        libcups::cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData());
        libcups::cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), job, 0);
        throw e;
    }
    // The IPP success codes are the low values up to this one, so a higher status means an error.
    if (libcups::cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw falha();
}

TVORaDeviceRaw::ListaImpressoras& listaAtual()
{
    static TVORaDeviceRaw::ListaImpressoras f;
    return f;
}

// The queues when only a guess or a list of ports needs them: none when the spooler cannot be
// reached at all (printing to one then says why).
QList<ImpressoraSpooler> impressorasSeHouver()
{
    // A replacement list needs no CUPS, so the empty answer is given only when both are absent.
    if (!listaAtual() && !libcups::disponivel())
        return {};
    return TVORaDeviceRaw::Impressoras();
}

TVORaDeviceRaw::EnvioTrabalho& envioAtual()
{
    static TVORaDeviceRaw::EnvioTrabalho f;
    return f;
}

} // namespace

TVORaDeviceRaw::TVORaDeviceRaw(TVORaDevice* owner)
    : TVORaDeviceClass(owner)
{
}

void TVORaDeviceRaw::DefinirSpooler(ListaImpressoras lista, EnvioTrabalho envio)
{
    // Replaces both slots for every driver in the process. An empty lista with a filled envio
    // pairs the CUPS list with another sender.
    listaAtual() = std::move(lista);
    envioAtual() = std::move(envio);
}

QList<ImpressoraSpooler> TVORaDeviceRaw::Impressoras()
{
    return listaAtual() ? listaAtual()() : impressorasCups();
}

bool TVORaDeviceRaw::EhImpressoraInstalada(const QString& nome)
{
    for (const auto& i : impressorasSeHouver())
        if (i.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TVORaDeviceRaw::AcharPortasRAW(QStringList& lista)
{
    for (const auto& i : impressorasSeHouver())
        lista.append(QStringLiteral("RAW:") + i.Nome);
}

int TVORaDeviceRaw::GetLabelPrinterIndex(const QString& APrinterName)
{
    const auto lista = Impressoras();
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].Nome.compare(APrinterName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TVORaDeviceRaw::GetPrinterIndex()
{
    GravaLog(QStringLiteral("GetPrinterIndex"));
    QString resto = fpPorta;
    // The prefix counts in any case: "raw:Caixa" leaves "Caixa", while a plain queue name stays
    // whole.
    if (resto.toUpper().startsWith(QLatin1String("RAW:")))
        resto = resto.mid(4);
    const auto lista = Impressoras();
    int indice = -1;
    // For "*" the queue marked as default wins; when none is marked the first one is taken, and
    // only an empty list is an error.
    if (resto == QLatin1String("*")) {
        for (int i = 0; i < lista.size() && indice < 0; ++i)
            if (lista[i].Padrao)
                indice = i;
        if (indice < 0) {
            if (lista.isEmpty())
                DoException(Erro(QStringLiteral("Erro Nenhuma impressora Padrão foi detectada")));
            indice = 0;
        }
    } else {
        indice = GetLabelPrinterIndex(resto);
        // A printer shared by another computer, "\\servidor\fila", is also found by its share name.
        for (int i = 0; i < lista.size() && indice < 0; ++i) {
            const QString& nome = lista[i].Nome;
            if (!nome.startsWith(QLatin1String("\\\\")))
                continue;
            // The search starts after the two leading backslashes: in "\\srv\caixa" it finds
            // position 5, and the text from 6 on, "caixa", is compared.
            const qsizetype barra = nome.indexOf(QLatin1Char('\\'), 2);
            if (barra > 0 && nome.mid(barra + 1).compare(resto, Qt::CaseInsensitive) == 0)
                indice = i;
        }
        if (indice < 0)
            DoException(Erro(QStringLiteral("Impressora não encontrada [%1]").arg(resto)));
    }
    GravaLog(QStringLiteral("  ") + QString::number(indice));
    return indice;
}

void TVORaDeviceRaw::Conectar(const QString& APorta, int ATimeOutMilissegundos)
{
    TVORaDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    GetPrinterIndex();
}

void TVORaDeviceRaw::EnviaString(const QByteArray& AString)
{
    GravaLog(QStringLiteral("  TVORaDeviceRaw.EnviaStringWindows"));
    const int indice = GetPrinterIndex();
    const auto lista = Impressoras();
    // The list is asked for again after the index was found and may have become shorter, so the
    // index is checked against this one.
    if (indice < 0 || indice >= lista.size())
        DoException(Erro(QStringLiteral("Impressora não encontrada [%1]").arg(fpPorta)));
    const QString nome = lista[indice].Nome;
    const QString documento = fpOwner->NomeDocumento();
    if (envioAtual())
        envioAtual()(nome, documento, AString);
    else
        enviarCups(nome, documento, AString);
}

} // namespace quorel
