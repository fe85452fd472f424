/*
 * Reads weights from serial scales and sends them prices. TVORaBAL owns the device, the polling
 * timer and one driver for the chosen model; the driver sends the request, reads the reply and
 * turns it into a weight or a negative status code. The result stays in the driver as last weight
 * and last reply, from where OnLePeso gets it. The helpers in balanca cut and parse reply fields
 * with 1-based positions. The model can be changed only while inactive, so ConfigurarBalanca
 * deactivates, sets model and port parameters, and activates again.
 */
#include "devices/scales/balanca.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace quorel {

namespace balanca {

// Substring with a 1-based start: Copiar("ABCDEF", 3, 2) gives "CD". A start below 1 counts as 1
// without shortening the quantity, and a quantity past the end is cut to what exists.
QByteArray Copiar(const QByteArray& s, qsizetype inicio, qsizetype quantidade)
{
    if (inicio < 1) inicio = 1;
    // The negative quantity must be caught here, because mid would take -1 as "up to the end". It
    // can arise when a field's end is computed from a position that was not found.
    if (inicio > s.size() || quantidade < 0) return {};
    return s.mid(inicio - 1, quantidade);
}

// Strips control bytes as well as blanks, STX and ETX included, which trimmed would leave. The
// cast to unsigned keeps bytes from 0x80 up from counting as negative and being stripped too.
QByteArray Aparar(const QByteArray& s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && static_cast<quint8>(s[a]) <= 0x20)
        ++a;
    while (b > a && static_cast<quint8>(s[b - 1]) <= 0x20)
        --b;
    return s.mid(a, b - a);
}

qsizetype Pos(const QByteArray& sub, const QByteArray& s)
{
    // Positions are 1-based; a miss turns -1 into 0, so 0 means "not found" to the callers.
    return s.indexOf(sub) + 1;
}

qsizetype PosUltimo(const QByteArray& sub, const QByteArray& s)
{
    return s.lastIndexOf(sub) + 1;
}

// Looks strictly after a 1-based position. The same number used as a zero-based index already
// points to the following byte: with STX at position 1 the search starts at index 1, the second
// byte. Passing 0 searches from the beginning.
qsizetype PosApos(const QByteArray& sub, const QByteArray& s, qsizetype depoisDe)
{
    if (depoisDe < 0) depoisDe = 0;
    if (depoisDe >= s.size()) return 0;
    return s.indexOf(sub, depoisDe) + 1;
}

// Maps both "." and "," to the separator. A field with both, such as "1.234,5", ends up with two
// separators and is refused by LerDecimal.
QByteArray Normalizar(QByteArray campo, char separador)
{
    for (char& c : campo)
        if (c == '.' || c == ',') c = separador;
    return campo;
}

bool LerDecimal(const QByteArray& texto, char separador, double& valor)
{
    const QByteArray t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int digitos = 0;
    int separadores = 0;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digitos;
        else if (t[i] == separador && ++separadores == 1)
            continue;
        else
            return false;
    }
    // Refuses an empty field, a lone sign and a lone separator.
    if (digitos == 0) return false;
    QByteArray c = t;
    if (separador != '.') c.replace(separador, '.');
    bool ok = false;
    valor = c.toDouble(&ok);
    return ok;
}

bool LerInteiro(const QByteArray& texto, qint64& valor)
{
    const QByteArray t = texto.trimmed();
    if (t.isEmpty()) return false;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!((t[i] >= '0' && t[i] <= '9') || (i == 0 && (t[i] == '+' || t[i] == '-')))) return false;
    // The digits may still exceed 64 bits; toLongLong reports that and the field is refused.
    bool ok = false;
    valor = t.toLongLong(&ok);
    return ok;
}

// A field with a separator is taken as it stands, one without is divided: with divisor 1000 both
// "1,250" and "001250" give 1.25. The divisor must not be zero. A false result tells the caller to
// look for a status letter instead.
bool RegraGramas(const QByteArray& campo, char separador, int divisor, double& valor)
{
    if (campo.contains(separador)) return LerDecimal(campo, separador, valor);
    qint64 n = 0;
    if (!LerInteiro(campo, n)) return false;
    valor = static_cast<double>(n) / divisor;
    return true;
}

// Maps the first letter of a field without a number to the status codes that MensagemLeituraPeso
// explains: -1 unstable, -2 negative, -10 overweight. An empty field or another letter gives 0,
// the same as no weight.
double LetraDeEstado(const QByteArray& campo)
{
    const QByteArray t = Aparar(campo);
    switch (t.isEmpty() ? '\0' : t[0]) {
    case 'I': return -1;
    case 'N': return -2;
    case 'S': return -10;
    default: return 0;
    }
}

} // namespace balanca

namespace {

QString hora() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")); }

} // namespace

// ---- Base driver -----------------------------------------------------------------------------

TVORaBALClass::TVORaBALClass(TVORaBAL* AOwner)
{
    if (!AOwner) throw Erro(QStringLiteral("Essa Classe deve ser instanciada por TVORaBAL"));
    // The device is borrowed from the component, which must have created it before any driver and
    // must outlive the driver.
    fpDevice = &AOwner->Device();
    // Runs whenever a driver is built, so serial parameters have to be set after the model is
    // chosen, as ConfigurarBalanca does.
    fpDevice->SetDefaultValues();
    // Besides appearing in the log, this name selects the repeating read in LePeso, so a derived
    // driver that sets another name also changes how it is read.
    fpModeloStr = QStringLiteral("Generica");
}

// Blocks the calling thread; zero or negative times return at once.
void TVORaBALClass::Esperar(int ms)
{
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void TVORaBALClass::GravarLog(const QString& AString, bool Traduz, bool AdicionaTempo)
{
    QString linha = Traduz ? TranslateUnprintable(AString.toLatin1()) : AString;
    bool tratado = false;
    // The handler sees the line before the time is added and can set tratado to keep it out of the
    // file.
    if (fOnGravarLog) fOnGravarLog(linha, tratado);
    if (tratado || fArqLOG.isEmpty()) return;
    if (AdicionaTempo)
        linha = QStringLiteral("-- ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
            + QStringLiteral(" - ") + linha;
    // The file is opened for each line and closed on return, so lines are on disk without an
    // explicit flush. If it cannot be opened the line is dropped, and logging does not disturb the
    // reading.
    QFile f(fArqLOG);
    if (f.open(QIODevice::Append)) f.write(linha.toLatin1() + "\r\n");
}

void TVORaBALClass::Ativar()
{
    if (fAtivo) return;
    const QString linha(80, u'-');
    GravarLog(QStringLiteral("\r\n") + linha + QStringLiteral("\r\nATIVAR - ")
              + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz"))
              + QStringLiteral(" - Modelo: ") + fpModeloStr + QStringLiteral(" - Porta: ") + fpDevice->Porta()
              + QStringLiteral("         Device: ") + fpDevice->DeviceToString(false) + QStringLiteral("\r\n") + linha
              + QStringLiteral("\r\n"));
    // An empty port leaves the device alone, yet the driver still counts as active.
    if (!fpDevice->Porta().isEmpty()) fpDevice->Ativar();
    // Set only after the device has opened, so an exception from opening leaves the driver
    // inactive.
    fAtivo = true;
    fpUltimaResposta.clear();
    fpUltimoPesoLido = 0;
}

void TVORaBALClass::Desativar()
{
    if (!fAtivo) return;
    if (!fpDevice->Porta().isEmpty()) fpDevice->Desativar();
    fAtivo = false;
}

void TVORaBALClass::EnviarSolicitacao(const QByteArray& pedido, bool limpar, bool registrar)
{
    if (registrar) GravarLog(QStringLiteral(" - ") + hora() + QStringLiteral(" TX -> ") + QString::fromLatin1(pedido));
    // Clearing comes before sending; the other way round, a quick reply could be discarded
    // together with the old bytes.
    if (limpar) fpDevice->Limpar();
    fpDevice->EnviaString(pedido);
}

void TVORaBALClass::SolicitarPeso()
{
    EnviarSolicitacao(QByteArray(1, '\x05'));
}

void TVORaBALClass::RegistrarLeitura(bool comVirgula, const QString& sufixo)
{
    GravarLog(QStringLiteral("              UltimoPesoLido: ") + QString::number(fpUltimoPesoLido)
              + (comVirgula ? QStringLiteral(" , Resposta: ") : QStringLiteral(" - Resposta: "))
              + QString::fromLatin1(fpUltimaResposta) + sufixo);
}

void TVORaBALClass::LeSerial(int MillisecTimeOut)
{
    // Reset first, so that a failed read cannot leave the previous weight looking like a new one.
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = fpDevice->LeString(MillisecTimeOut);
        GravarLog(QStringLiteral(" - ") + hora() + QStringLiteral(" RX <- ") + QString::fromLatin1(fpUltimaResposta));
        fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
    } catch (const std::exception&) {
        // Both a failed read and a reply that cannot be interpreted end here as -9, so callers
        // receive a code instead of the exception.
        fpUltimoPesoLido = -9;
    }
    RegistrarLeitura();
}

double TVORaBALClass::LePeso(int MillisecTimeOut)
{
    // The generic model repeats the request while the weight is unstable; the others ask once,
    // wait 200 ms and read once. Either way the result is a weight or a status code.
    if (fpModeloStr == u"Generica") return AguardarRespostaPeso(MillisecTimeOut, true);
    SolicitarPeso();
    Esperar(200);
    LeSerial(MillisecTimeOut);
    return fpUltimoPesoLido;
}

double TVORaBALClass::AguardarRespostaPeso(int MillisecTimeOut, bool ReenviarSolicitacao)
{
    double resultado = -1;
    QElapsedTimer relogio;
    relogio.start();
    const qint64 prazo = MillisecTimeOut;
    // Only -1, an unstable weight, is tried again; a weight or any other code ends the wait. With
    // a timeout of zero or less the loop does not run, and -1 is returned without a request.
    while (resultado == -1 && relogio.elapsed() < prazo) {
        if (ReenviarSolicitacao) {
            SolicitarPeso();
            Esperar(200);
        }
        // Each read gets at least one second, so the call can exceed its timeout: with 3000 ms
        // asked and 2700 already gone, the last read still waits up to 1000 ms.
        LeSerial(static_cast<int>(std::max<qint64>(1000, prazo - relogio.elapsed())));
        resultado = fpUltimoPesoLido;
    }
    return resultado;
}

bool TVORaBALClass::EnviarPrecoKg(const Currency&, int)
{
    // Default for models without price support: the caller gets an exception, not false, so "not
    // supported" differs from "not accepted".
    throw Erro(QStringLiteral("Modelo ") + fpModeloStr + QStringLiteral(" não possui essa funcionalidade"));
}

// ---- Self-checkout and Toledo ------------------------------------------------------------------

void TVORaBALSelfCheckout::Comando(char c, const QString& nome)
{
    // Sends the single byte without clearing the input or waiting for an answer.
    fpDevice->EnviaString(QByteArray(1, c));
    GravarLog(QStringLiteral(" - ") + hora() + nome);
}

void TVORaBALSelfCheckout::AtivarTara() { Comando('T', QStringLiteral(" Ativar Tara")); }
void TVORaBALSelfCheckout::DesativarTara() { Comando('T', QStringLiteral(" Desativar Tara")); }
void TVORaBALSelfCheckout::ZerarDispositivo() { Comando('Z', QStringLiteral(" Zerar Dispositivo")); }
void TVORaBALSelfCheckout::LigarDisplay() { Comando('L', QStringLiteral(" LigarDisplay")); }
void TVORaBALSelfCheckout::DesligarDisplay() { Comando('L', QStringLiteral(" DesligarDisplay")); }

// Rewrites replies that hold letters in place of digits, so that the first letter alone tells the
// status, and then removes the signs.
QByteArray TVORaBALSelfCheckout::CorrigirRespostaPeso(const QByteArray& aResposta)
{
    QByteArray r = balanca::Aparar(aResposta);
    if (r.isEmpty()) return r;
    r.replace("+III,III", "IIIII");
    r.replace("-III,III", "NNNNN");
    r.replace("+SSS,SSS", "SSSSS");
    r.replace("+", "");
    r.replace("-", "");
    return r;
}

TVORaBALToledo::TVORaBALToledo(TVORaBAL* AOwner)
    : TVORaBALSelfCheckout(AOwner)
    , fpProtocolo("Não Definido")
{
    // The name differs from the generic one, so LePeso makes a single request for this model.
    fpModeloStr = QStringLiteral("Toledo");
}

void TVORaBALToledo::LeSerial(int MillisecTimeOut)
{
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = fpDevice->LeString(MillisecTimeOut);
        GravarLog(QStringLiteral(" - ") + hora() + QStringLiteral(" RX <- ") + QString::fromLatin1(fpUltimaResposta));
        fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
    } catch (const std::exception&) {
        fpUltimoPesoLido = -9;
    }
    // The protocol is the last one recognised; an empty reply does not change it, so the log may
    // show that of an earlier reading.
    RegistrarLeitura(false, QStringLiteral(" - Protocolo: ") + QString::fromUtf8(fpProtocolo));
}

// Finds out which of several frame layouts the reply has, cuts out the weight field and parses it.
// The tests exclude each other in order, from the most specific to the loosest, since a frame with
// fixed positions could also satisfy a later test.
double TVORaBALToledo::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    using namespace balanca;
    static const QByteArray STX("\x02"), ETX("\x03"), CR("\r");
    if (aResposta.isEmpty()) return 0;
    // Starts at the last STX, so that when several frames have piled up the newest is used.
    const qsizetype p = PosUltimo(STX, aResposta);
    // Positions outside the reply read as a zero byte, so the layout tests below need no length
    // checks.
    auto car = [&aResposta](qsizetype pos) -> char {
        return pos >= 1 && pos <= aResposta.size() ? aResposta[pos - 1] : '\0';
    };
    QByteArray campo;
    // Recognised by "02" right after STX and by ETX exactly 60 bytes after STX.
    const bool eth = p > 0 && Copiar(aResposta, p + 1, 2) == "02" && car(p + 60) == '\x03';
    const bool a = !eth && p > 0 && car(p + 21) == '\r';
    const qsizetype etx = p > 0 ? PosApos(ETX, aResposta, p) : 0;
    const bool b = !eth && !a && etx > 0;
    const qsizetype stx1 = Pos(STX, aResposta);
    const qsizetype cr1 = stx1 > 0 ? PosApos(CR, aResposta, stx1) : 0;
    // Counts from the first STX, not the last, and needs a CR 16 bytes after it: a frame of 17
    // bytes with both ends.
    const bool p03 = !eth && !a && !b
        && ((aResposta.startsWith('\x02') && car(17) == '\r') || (stx1 > 0 && cr1 == stx1 + 16));
    if (eth) {
        fpProtocolo = "Protocolo Eth";
        // Has to be cut out before fpUltimaResposta is assigned below: LeSerial passes that same
        // field in as aResposta, so the assignment changes the text being read.
        campo = Aparar(Copiar(aResposta, p + 6, 6));
        const qsizetype fim = PosApos(ETX, aResposta, p);
        fpUltimaResposta = Copiar(aResposta, p, fim - p);
    } else if (a) {
        fpProtocolo = "Protocolo A";
        campo = Aparar(Copiar(aResposta, p + 2, 6));
        if (static_cast<quint8>(car(9)) & 0x08) fpDecimais = 100;
    } else if (b) {
        fpProtocolo = "Protocolo B";
        campo = Aparar(Copiar(aResposta, p + 1, etx - p - 1));
    } else if (p03) {
        fpProtocolo = "Protocolo P03";
        const QByteArray quadro = cr1 > 0 ? Copiar(aResposta, stx1, cr1 - stx1 + 1) : Copiar(aResposta, stx1, aResposta.size());
        campo = Copiar(quadro, 5, 6);
        // Bit 3 of the byte after STX selects two decimals: the field "001250" then reads as 12.5.
        if (quadro.size() >= 2 && (static_cast<quint8>(quadro[1]) & 0x08)) fpDecimais = 100;
    } else {
        // The fallback accepts a reply without STX or CR: p is then 0, so the field starts at the
        // first byte and, with no CR, runs to the end.
        const qsizetype cr = PosApos(CR, aResposta, p);
        if (cr > 0) fpProtocolo = "Protocolo C";
        campo = Aparar(cr > 0 ? Copiar(aResposta, p + 1, cr - p - 1) : Copiar(aResposta, p + 1, aResposta.size()));
        campo.replace("kg", "");
    }
    // A negative weight is a negative-weight outcome, not a weight: the sign must not be lost.
    const QByteArray aparado = Aparar(campo);
    // Must come before CorrigirRespostaPeso, which deletes the minus sign and would turn "-0150"
    // into an ordinary weight.
    if (aparado.size() > 1 && aparado[0] == '-' && aparado[1] >= '0' && aparado[1] <= '9') return -2;
    campo = CorrigirRespostaPeso(campo);
    double v = 0;
    if (RegraGramas(Normalizar(campo, fpSeparadorDecimal), fpSeparadorDecimal, fpDecimais, v)) return v;
    // Reached only when the field is not a number; its first letter then gives the status, and
    // anything unknown counts as 0.
    switch (Aparar(campo).isEmpty() ? '\0' : Aparar(campo)[0]) {
    case 'I': return -1;
    case 'N': return -2;
    case 'S': return -10;
    case 'E': return -11;
    case 'C': return -12;
    default: return 0;
    }
}

bool TVORaBALToledo::EnviarPrecoKg(const Currency& aValor, int aMillisecTimeOut)
{
    // The raw value has four decimals, so after rounding to two the division by 100 is exact:
    // 12,34 is 123400 raw and 1234 cents. The limit of 999999 is what fits in the six digits of
    // the frame.
    const qint64 centavos = SimpleRoundTo(aValor, 2).raw() / 100;
    if (centavos < 0 || centavos > 999999)
        throw Erro(QStringLiteral("Preço por quilo %1 fora do limite da balança (0,00 a 9.999,99)")
                       .arg(aValor.toStringBR(2)));
    // STX, six digits padded with zeros, ETX: 1234 cents are sent as "001234" between the two
    // control bytes.
    const QByteArray quadro = '\x02' + QByteArray::number(centavos).rightJustified(6, '0') + '\x03';
    GravarLog(QStringLiteral(" - ") + hora() + QStringLiteral(" TX -> ") + QString::fromLatin1(quadro));
    fpDevice->Limpar();
    fpDevice->EnviaString(quadro);
    Esperar(200);
    const QByteArray resposta = fpDevice->LeString(aMillisecTimeOut);
    // True only when the reply is exactly one ACK byte; silence or anything else gives false.
    return resposta == QByteArray(1, '\x06');
}

// ---- Component -------------------------------------------------------------------------------

TVORaBAL::TVORaBAL(QObject* AOwner)
    : QObject(AOwner)
    , fsDevice(std::make_unique<TVORaDevice>())
{
    fsDevice->SetPorta(QStringLiteral("COM1"));
    fsDevice->SetTimeOut(1);
    fsTimer.setSingleShot(false);
    connect(&fsTimer, &QTimer::timeout, this, [this] { LeSerial(); });
    // Comes last because the driver's constructor already uses the component's device.
    fsBAL = CriarDriver(TVORaBALModelo::balNenhum, this);
}

TVORaBAL::~TVORaBAL()
{
    // An exception leaving a destructor would end the program, so errors from closing the port are
    // dropped.
    try {
        Desativar();
    } catch (...) {
    }
    fsTimer.stop();
}

void TVORaBAL::SetModelo(TVORaBALModelo valor)
{
    // Choosing the current model again is accepted even while active, as this test comes before
    // the one that throws.
    if (valor == fsModelo) return;
    if (fsAtivo) throw Erro(QStringLiteral("Não é possível mudar o Modelo com VORaBAL Ativo"));
    // Log target and field positions belong to the driver and would vanish with it, so they are
    // saved here and given to the new one.
    const QString arq = fsBAL->ArqLOG();
    const TVORaGravarLog log = fsBAL->OnGravarLog();
    const int ini = fsBAL->PosIni();
    const int fim = fsBAL->PosFim();
    // The old driver goes before the new one is created, so two drivers never share the device.
    fsBAL.reset();
    fsBAL = CriarDriver(valor, this);
    fsBAL->SetPosIni(ini);
    fsBAL->SetPosFim(fim);
    fsBAL->SetArqLOG(arq);
    fsBAL->SetOnGravarLog(log);
    fsModelo = valor;
}

// The one place that decides whether the timer runs: it needs monitoring on, an active component
// and an interval above 0. SetMonitorarBalanca and Ativar call it with the current interval just
// to apply that rule again. Zero or a negative value is stored and stops the timer.
void TVORaBAL::SetIntervalo(int valor)
{
    if (valor > 0) fsTimer.setInterval(valor);
    fsIntervalo = valor > 0 ? fsTimer.interval() : valor;
    if (fsMonitorarBalanca && fsAtivo && fsIntervalo > 0)
        fsTimer.start();
    else
        fsTimer.stop();
}

void TVORaBAL::SetMonitorarBalanca(bool valor)
{
    fsMonitorarBalanca = valor;
    SetIntervalo(fsIntervalo);
}

void TVORaBAL::Ativar()
{
    if (fsAtivo) return;
    fsBAL->Ativar();
    fsAtivo = true;
    SetIntervalo(fsIntervalo);
}

void TVORaBAL::Desativar()
{
    if (!fsAtivo) return;
    // The timer stops before the port closes, so that no tick reads from a closed device.
    fsTimer.stop();
    fsBAL->Desativar();
    fsAtivo = false;
}

// Makes one reading on demand, activating the scale if needed, and puts activity and monitoring
// back as they were, also when reading or the OnLePeso handler throws.
double TVORaBAL::LePeso(int MillisecTimeOut)
{
    const bool estavaAtivo = fsAtivo;
    const bool monitorava = fsMonitorarBalanca;
    auto restaurar = [&] {
        // Activity is restored before monitoring, because the timer rule in SetIntervalo looks at
        // the final value of fsAtivo.
        SetAtivo(estavaAtivo);
        SetMonitorarBalanca(monitorava);
    };
    try {
        // Polling is suspended so that a timer tick cannot take the reply meant for this request.
        SetMonitorarBalanca(false);
        if (!fsAtivo) Ativar();
        const double r = fsBAL->LePeso(MillisecTimeOut);
        if (OnLePeso) OnLePeso(fsBAL->UltimoPesoLido(), fsBAL->UltimaResposta());
        restaurar();
        return r;
    } catch (...) {
        restaurar();
        throw;
    }
}

// Like LePeso it activates the scale only for the call if it was inactive, but it leaves
// monitoring as it is. Exceptions, such as that of a model without price support, reach the caller
// after the state is restored.
bool TVORaBAL::EnviarPrecoKg(const Currency& aValor, int aMillisecTimeOut)
{
    const bool estavaAtivo = fsAtivo;
    try {
        if (!fsAtivo) Ativar();
        const bool r = fsBAL->EnviarPrecoKg(aValor, aMillisecTimeOut);
        SetAtivo(estavaAtivo);
        return r;
    } catch (...) {
        SetAtivo(estavaAtivo);
        throw;
    }
}

void TVORaBAL::LeSerial()
{
    // Stopped while reading and notifying, so that a handler that runs the event loop does not
    // start a second read inside this one.
    fsTimer.stop();
    // Reads only when bytes are already waiting, so a tick without data does not block. No request
    // is sent here: the scale has to transmit by itself.
    if (fsDevice->Ativo() && fsDevice->BytesParaLer() > 0) {
        fsBAL->LeSerial(500);
        if (OnLePeso) OnLePeso(fsBAL->UltimoPesoLido(), fsBAL->UltimaResposta());
    }
    // The conditions are tested again because the handler may have switched monitoring off or
    // deactivated the scale.
    if (fsMonitorarBalanca && fsAtivo && fsIntervalo > 0) fsTimer.start();
}

} // namespace quorel

namespace quorel {

namespace {
// Settings arrive as text; blanks around the number are accepted, and an empty or non-numeric text
// gives the default.
int numeroOu(const QString& texto, int padrao)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}
} // namespace

void ConfigurarBalanca(TVORaBAL& bal, const TConfiguracaoBalanca& c)
{
    // SetModelo throws on a model change while active, so this has to come first.
    bal.Desativar();
    const int marca = numeroOu(c.Marca, 0);
    // The brand number is used directly as the enum value, so the order of TVORaBALModelo is part
    // of the stored configuration. Numbers outside the range select no model.
    bal.SetModelo(marca >= 0 && marca <= static_cast<int>(TVORaBALModelo::balUranoUDC) ? static_cast<TVORaBALModelo>(marca)
                                                                                       : TVORaBALModelo::balNenhum);
    TVORaDevice& d = bal.Device();
    // Handshake, parity and stop bits are list indexes clamped to the enum's range, which keeps
    // the casts valid: a handshake of "9" becomes 3, and text that is no number becomes 0.
    d.SetHandShake(static_cast<TVORaHandShake>(std::clamp(numeroOu(c.HandShaking, 0), 0, 3)));
    d.SetParity(static_cast<TVORaSerialParity>(std::clamp(numeroOu(c.Paridade, 0), 0, 4)));
    d.SetStop(static_cast<TVORaSerialStop>(std::clamp(numeroOu(c.StopBits, 0), 0, 2)));
    d.SetData(numeroOu(c.DataBits, 5));
    d.SetBaud(numeroOu(c.Velocidade, 9600));
    bal.SetPorta(c.Porta);
    bal.Ativar();
}

// Gives the operator's message for a result of LePeso; empty means a valid weight.
QString MensagemLeituraPeso(double peso)
{
    if (peso > 0) return {};
    // The cast drops any fraction, so a value between -1 and 0 is reported like 0. Codes without a
    // text of their own, such as -9 for a failed read, reach the default with their number.
    switch (static_cast<int>(peso)) {
    case -10: return QStringLiteral("Sobrepeso !");
    case -2: return QStringLiteral("Peso Negativo !");
    case -1: return QStringLiteral("Peso Instavel ! \r\nTente Nova Leitura");
    case 0: return QStringLiteral("TimeOut !\r\nColoque o produto sobre a Balança!");
    default: return QStringLiteral("Falha na leitura da balança (código %1)").arg(static_cast<int>(peso));
    }
}

} // namespace quorel
