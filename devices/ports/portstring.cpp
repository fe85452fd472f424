/*
 * Classifies port strings by an ordered list of tests and turns Windows-style names into Linux
 * device paths. The result depends on the order: fixed prefixes and device names come first, then
 * the spooler's queues, then the presence of a slash. The name conversions are separate from the
 * classification and return a name they do not recognise unchanged, leaving the failure to whoever
 * opens it.
 */
#include "devices/ports/portstring.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>

namespace quorel {

namespace {

// Linux device names: which /dev entries are serial lines and which are printer ports.
bool ehDispositivoSerialLinux(const QString& porta)
{
    static const QRegularExpression re(QStringLiteral("^/dev/(ttyS|ttyUSB|ttyACM)[0-9]+$"));
    return re.match(porta).hasMatch();
}

bool ehDispositivoParaleloLinux(const QString& porta)
{
    static const QRegularExpression re(QStringLiteral("^/dev/(usb/)?lp[0-9]+$"));
    return re.match(porta).hasMatch();
}

// Returns -1 when the rest is empty, is not wholly a number or does not fit an int, so "COM" and
// "COM3X" are both refused. Callers accept only 1 and above.
int numeroAposPrefixo(const QString& u, int tamanhoPrefixo)
{
    bool ok = false;
    const int n = u.mid(tamanhoPrefixo).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

TVORaDeviceType DeduzirTipoPortaTexto(const QString& porta, const std::function<bool(const QString&)>& ehImpressora)
{
    using T = TVORaDeviceType;
    // The prefixes are compared in upper case, but the Linux device tests use the string as given,
    // since /dev names are case-sensitive.
    const QString u = porta.toUpper();
    if (porta == QLatin1String("*"))
        return T::dtRawPrinter;
    if (u.startsWith(QLatin1String("NULL")))
        return T::dtNenhum;
    if (u.startsWith(QLatin1String("TCP:")))
        return T::dtTCP;
    if (u.startsWith(QLatin1String("RAW:")))
        return T::dtRawPrinter;
    if (u.startsWith(QLatin1String("BTH:")))
        return T::dtBlueTooth;
    // Tested before LPT and COM, so "COM1.txt" is a file and not a serial line; "TCP:a.txt" has
    // already been taken as TCP.
    if (u.endsWith(QLatin1String(".TXT")))
        return T::dtFile;
    if (u.startsWith(QLatin1String("FILE:")))
        return T::dtFile;
    if (u.startsWith(QLatin1String("LPT")))
        return T::dtParallel;
    if (u.startsWith(QLatin1String("COM")))
        return T::dtSerial;
    if (porta.startsWith(QLatin1String("\\\\.\\")))
        return T::dtSerial;
    // Linux device files: serial lines and printer ports by their names.
    if (ehDispositivoSerialLinux(porta))
        return T::dtSerial;
    if (ehDispositivoParaleloLinux(porta))
        return T::dtParallel;
    if (u.startsWith(QLatin1String("DLL")))
        return T::dtHook;
    if (u.startsWith(QLatin1String("USB")))
        return T::dtUSB;
    if (porta.left(7).toLower() == QLatin1String("\\\\?\\usb"))
        return T::dtUSB;
    // An empty callback is skipped, because calling an empty std::function throws.
    if (!porta.isEmpty() && ehImpressora && ehImpressora(porta))
        return T::dtRawPrinter;
    // Comes after the queue lookup, so an installed queue whose name contains a slash or backslash
    // is still printed to as a queue.
    if (porta.contains(QLatin1Char('\\')) || porta.contains(QLatin1Char('/')))
        return T::dtFile;
    return T::dtNenhum;
}

QString NomeDispositivoSerial(const QString& porta)
{
    QString p = porta;
    // Removes the four characters of the device prefix, so "\\.\COM3" continues as "COM3" and
    // becomes /dev/ttyS2.
    if (p.startsWith(QLatin1String("\\\\.\\")))
        p = p.mid(4);
    const QString u = p.toUpper();
    if (u.startsWith(QLatin1String("COM"))) {
        // Windows counts ports from 1 and the kernel from 0, hence the minus one. "COM0" fails the
        // test and is returned as it stands.
        const int n = numeroAposPrefixo(u, 3);
        if (n >= 1)
            return QStringLiteral("/dev/ttyS") + QString::number(n - 1);
        return p; // "COMANDA": no such device; opening reports it by its own name
    }
    // Checks the original string, since p has already lost its prefix: only a name that came with
    // "\\.\" gets /dev/ in front.
    if (!p.startsWith(QLatin1Char('/')) && porta.startsWith(QLatin1String("\\\\.\\")))
        return QStringLiteral("/dev/") + p;
    return p;
}

QString NomeArquivoPorta(const QString& porta)
{
    const QString u = porta.toUpper();
    if (u.startsWith(QLatin1String("FILE:")))
        return porta.mid(5);
    if (u.startsWith(QLatin1String("LPT"))) {
        const int n = numeroAposPrefixo(u, 3);
        if (n >= 1)
            return QStringLiteral("/dev/lp") + QString::number(n - 1);
    }
    // Also reached by LPT names without a usable number, such as "LPT0" or "LPTX".
    return porta;
}

QString DescricaoErroSistema(int codigo)
{
    switch (codigo) {
    case ENOENT: return QStringLiteral("arquivo ou pasta inexistente");
    case EACCES: return QStringLiteral("permissão negada");
    case EPERM: return QStringLiteral("operação não permitida");
    case EISDIR: return QStringLiteral("o caminho é uma pasta");
    case ENOTDIR: return QStringLiteral("parte do caminho não é uma pasta");
    case EBUSY: return QStringLiteral("dispositivo ocupado");
    case ENXIO:
    case ENODEV: return QStringLiteral("dispositivo não encontrado");
    case EIO: return QStringLiteral("erro de entrada e saída");
    case ENOSPC: return QStringLiteral("não há espaço no dispositivo");
    case EROFS: return QStringLiteral("sistema de arquivos somente leitura");
    case ECONNREFUSED: return QStringLiteral("conexão recusada");
    case ECONNRESET: return QStringLiteral("conexão reiniciada pelo outro lado");
    case EPIPE: return QStringLiteral("conexão encerrada pelo outro lado");
    case EHOSTUNREACH: return QStringLiteral("máquina inalcançável");
    case ENETUNREACH: return QStringLiteral("rede inalcançável");
    case ETIMEDOUT: return QStringLiteral("tempo de espera esgotado");
    // strerror may reuse its buffer on the next call; the conversion copies the text at once.
    default: return QString::fromLocal8Bit(std::strerror(codigo));
    }
}

} // namespace quorel
