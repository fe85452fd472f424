/*
 * Builds label print jobs and sends them to a printer. TVORaETQ is the caller's side: its drawing
 * methods log the call, ask the language object in fETQ for the command bytes and queue them in
 * fListaCmd. IniciarEtiqueta and FinalizarEtiqueta mark where labels begin and end, and Imprimir
 * closes the last label, joins the queue, adapts its line breaks and hands it to fDevice.
 * TVORaETQClass holds the settings, the unit conversion and the order of the opening and closing
 * commands, and its own drawing commands throw. Pictures skip the queue and are sent at once.
 */
#include "devices/labels/etiqueta.h"

#include "base/textcodec.h"
#include "devices/printer/raster.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cfenv>
#include <cmath>

namespace quorel {

// The enum value is the index, so this list must keep the order and length of TVORaTipoCodBarra.
// The other name tables here depend on their enums in the same way.
QString NomeTipoCodBarra(TVORaTipoCodBarra t)
{
    static const char* const nomes[] = {"barEAN13", "barEAN8", "barSTANDARD", "barINTERLEAVED", "barCODE128", "barCODE39",
                                        "barCODE93", "barUPCA", "barCODABAR", "barMSI", "barCODE11"};
    return QString::fromLatin1(nomes[static_cast<int>(t)]);
}

QString NomeModeloETQ(TVORaETQModelo m)
{
    static const char* const nomes[] = {"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2", "etqEscLabel"};
    return QString::fromLatin1(nomes[static_cast<int>(m)]);
}

namespace {

QString nomeOrientacao(TVORaETQOrientacao o)
{
    static const char* const nomes[] = {"orNormal", "or270", "or180", "or90"};
    return QString::fromLatin1(nomes[static_cast<int>(o)]);
}

// Half to even, as the conversions of sizes between units round.
int arredondarPar(double v)
{
    // nearbyint follows the current rounding mode, which by default is to nearest with ties to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Form D splits an accented letter into its base letter and combining marks, and the marks are
// then skipped: "Descrição" becomes "Descricao".
QString semAcentos(const QString& s)
{
    QString r;
    for (QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) r.append(c);
    return r;
}

} // namespace

// ---- Language base ---------------------------------------------------------------------------

TVORaETQClass::TVORaETQClass(TVORaETQ* AOwner)
    : fpOwner(AOwner)
{
    // The owner is required, and the check comes before the colours receive the same defaults that
    // DefinirCorPadrao restores.
    if (!AOwner) throw Erro(QStringLiteral("Essa Classe deve ser instanciada por TVORaETQ"));
    CorFrente.SetColor(0);
    CorFrente.Opacidade = 255;
    CorFundo.SetColor(16777215);
    CorFundo.Opacidade = 0;
}

// Dots per inch. Settings other than 300 and 600 count as 203.
int TVORaETQClass::Pontos() const
{
    switch (DPI) {
    case TVORaETQDPI::dpi300: return 300;
    case TVORaETQDPI::dpi600: return 600;
    default: return 203;
    }
}

// Converts AValue from the configured Unidade to UnidadeSaida. At 203 dpi a millimetre is 203 /
// 25.4 = 7.99 dots, so 10 mm gives 79.92 and returns 80. The result is a whole number, so chained
// conversions lose precision: 25 tenths of a millimetre become 2.5 mm, returned as 2.
int TVORaETQClass::ConverterUnidade(TVORaETQUnidade UnidadeSaida, int AValue) const
{
    using U = TVORaETQUnidade;
    if (UnidadeSaida == Unidade) return AValue;
    const double d = Pontos();
    const double m = d / 25.4;
    const double v = AValue;
    double r = v;
    switch (Unidade) {
    case U::etqMilimetros:
        // The last arm of each conditional is the one unit left over, because the case of equal
        // units has already returned.
        r = UnidadeSaida == U::etqDots ? v * m : UnidadeSaida == U::etqPolegadas ? v / 25.4
                                                                                 : v * 10;
        break;
    case U::etqPolegadas:
        r = UnidadeSaida == U::etqDots ? v * d : UnidadeSaida == U::etqMilimetros ? v * 25.4
                                                                                  : v * 254;
        break;
    case U::etqDecimoDeMilimetros:
        r = UnidadeSaida == U::etqDots ? (v / 10) * m : UnidadeSaida == U::etqPolegadas ? v / 254
                                                                                        : v / 10;
        break;
    case U::etqDots:
        r = UnidadeSaida == U::etqMilimetros ? v / m : UnidadeSaida == U::etqPolegadas ? v / d
                                                                                       : (v / m) * 10;
        break;
    }
    return arredondarPar(r);
}

// Levels other than 1 to 3, including 0 and negative numbers, fall back to "L".
QByteArray TVORaETQClass::ConverterQRCodeErrorLevel(int ErrorLevel)
{
    switch (ErrorLevel) {
    case 1: return "M";
    case 2: return "Q";
    case 3: return "H";
    default: return "L";
    }
}

// Brings the line breaks of a job to the one in fpQuebraLinha. A blank command is returned as it
// came.
QByteArray TVORaETQClass::TratarComandoAntesDeEnviar(const QByteArray& aCmd)
{
    if (aCmd.trimmed().isEmpty()) return aCmd;
    QByteArray r = aCmd;
    // Pairs go first, then single carriage returns. In the other order "\r\n" would turn into two
    // line breaks. "A\r\nB\rC" becomes "A\nB\nC" before the final replacement.
    r.replace("\r\n", "\n");
    r.replace('\r', '\n');
    if (fpQuebraLinha != "\n") r.replace("\n", fpQuebraLinha);
    return r;
}

// Checks the range but yields no bytes, so here a valid number of copies adds nothing to the job.
QByteArray TVORaETQClass::ComandoCopias(int NumCopias)
{
    VerificarLimiteCopias(NumCopias);
    return {};
}

// Fixes the order in which a label's setup commands are sent. A command that comes back blank is
// skipped by AdicionarComandos, so a language need not supply all of them.
QByteArray TVORaETQClass::ComandosIniciarEtiqueta()
{
    QByteArray r;
    AdicionarComandos(ComandoBackFeed(), r);
    AdicionarComandos(ComandoAbertura(), r);
    AdicionarComandos(ComandoDeteccao(), r);
    AdicionarComandos(ComandoGuilhotina(), r);
    AdicionarComandos(ComandoDimensoes(), r);
    AdicionarComandos(ComandoUnidade(), r);
    if (LimparMemoria) AdicionarComandos(ComandoLimparMemoria(), r);
    AdicionarComandos(ComandoTemperatura(), r);
    AdicionarComandos(ComandoResolucao(), r);
    AdicionarComandos(ComandoOrigemCoordenadas(), r);
    AdicionarComandos(ComandoVelocidade(), r);
    if (PaginaDeCodigo != TVORaETQPaginaCodigo::pceNone) AdicionarComandos(ComandoPaginaDeCodigo(), r);
    return r;
}

// Zero or a negative feed means the configured Avanco, and fewer than one copy means one. Too many
// copies are not reduced: VerificarLimiteCopias throws for them.
QByteArray TVORaETQClass::ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq)
{
    if (aAvancoEtq <= 0) aAvancoEtq = Avanco;
    QByteArray r;
    AdicionarComandos(ComandoCopias(NumCopias > 0 ? NumCopias : 1), r);
    AdicionarComandos(ComandoImprimir(), r);
    AdicionarComandos(ComandoAvancarEtiqueta(aAvancoEtq), r);
    return r;
}

// Throws on every call, which is why the methods that end in it have no return statement.
void TVORaETQClass::NaoImplementado(const char* metodo) const
{
    throw Erro(QStringLiteral("Metodo: ") + QString::fromLatin1(metodo) + QStringLiteral(" não implementada em: ") + ModeloStr);
}

// An unsupported drawing command stops with an error instead of yielding nothing, so a label is
// not printed with a piece silently missing. The other commands below that call NaoImplementado
// behave the same way.
QByteArray TVORaETQClass::ComandoImprimirTexto(TVORaETQOrientacao, const QByteArray&, int, int, int, int, const QByteArray&,
                                               int, bool)
{
    NaoImplementado("ComandoImprimirTexto");
}

// Gives the enum's number as decimal text. An empty result has a meaning of its own:
// ImprimirBarras takes it as a type the language does not support.
QByteArray TVORaETQClass::ConverterTipoBarras(TVORaTipoCodBarra TipoBarras)
{
    return QByteArray::number(static_cast<int>(TipoBarras));
}

QByteArray TVORaETQClass::ComandoImprimirBarras(TVORaETQOrientacao, const QByteArray&, int, int, int, int, const QByteArray&,
                                                int, TVORaETQBarraExibeCodigo)
{
    NaoImplementado("ComandoImprimirBarras");
}

QByteArray TVORaETQClass::ComandoImprimirQRCode(int, int, const QByteArray&, int, int, int)
{
    NaoImplementado("ComandoImprimirQRCode");
}

QByteArray TVORaETQClass::ComandoImprimirLinha(int, int, int, int) { NaoImplementado("ComandoImprimirLinha"); }

QByteArray TVORaETQClass::ComandoImprimirCaixa(int, int, int, int, int, int, int) { NaoImplementado("ComandoImprimirCaixa"); }

QByteArray TVORaETQClass::ComandoImprimirImagem(int, int, int, const QString&) { NaoImplementado("ComandoImprimirImagem"); }

QByteArray TVORaETQClass::ComandoCarregarImagem(const QByteArray&, QString&, bool, const QString&)
{
    NaoImplementado("ComandoCarregarImagem");
}

QByteArray TVORaETQClass::ComandoApagarImagem(const QString&) { NaoImplementado("ComandoApagarImagem"); }

QByteArray TVORaETQClass::ComandoGravaRFIDHexaDecimal(const QByteArray&) { NaoImplementado("ComandoGravaRFIDHexaDecimal"); }

QByteArray TVORaETQClass::ComandoGravaRFIDASCII(const QByteArray&) { NaoImplementado("ComandoGravaRFIDASCII"); }

// Joins with "\r\n" only between commands, never before the first. TratarComandoAntesDeEnviar
// later turns these breaks into the printer's own.
void TVORaETQClass::AdicionarComandos(const QByteArray& ACmd, QByteArray& AComandos)
{
    if (ACmd.trimmed().isEmpty()) return;
    if (!AComandos.isEmpty()) AComandos += "\r\n";
    AComandos += ACmd;
}

// Both ends are allowed: 1 and LimiteCopias pass, 0 and LimiteCopias + 1 throw.
void TVORaETQClass::VerificarLimiteCopias(int NumCopias) const
{
    if (NumCopias < 1 || NumCopias > LimiteCopias)
        throw Erro(QStringLiteral("NumCopias deve ser de 1 a ") + QString::number(LimiteCopias));
}

// The type is compared in upper case, so a file suffix such as "png" works. Types other than PCX,
// PNG and BMP pass without a check.
void TVORaETQClass::VerificarConteudoETipoImagemMono(const QByteArray& aStream, const QString& aTipo)
{
    const QString tipo = aTipo.toUpper();
    if (tipo == u"PCX" && !IsPCX(aStream, true)) throw Erro(QStringLiteral("Imagem não é PCX Monocromática"));
    if (tipo == u"PNG" && !IsPNG(aStream, true)) throw Erro(QStringLiteral("Imagem não é PNG Monocromático"));
    if (tipo == u"BMP" && !IsBMP(aStream, true)) throw Erro(QStringLiteral("Imagem não é BMP Monocromática"));
}

// ---- Component -------------------------------------------------------------------------------

std::unique_ptr<TVORaETQClass> CriarLinguagemETQ(TVORaETQModelo modelo, TVORaETQ* dono);

// fETQ starts as the plain base class, so it is never null, but drawing throws until SetModelo
// installs a real language.
TVORaETQ::TVORaETQ()
    : fDevice(std::make_unique<TVORaDevice>())
    , fETQ(std::make_unique<TVORaETQClass>(this))
{
    fDevice->SetPorta(QStringLiteral("LPT1"));
}

TVORaETQ::~TVORaETQ()
{
    // An exception leaving a destructor would end the program, so a failure to close the device is
    // swallowed here.
    try {
        Desativar();
    } catch (...) {
    }
}

// With Traduz set, control bytes are rewritten in readable form first. OnGravarLog sees the line
// before the file does and can keep it out of the file by setting tratado. A log file that cannot
// be opened is ignored, so logging does not stop a print job.
void TVORaETQ::GravarLog(const QString& aString, bool Traduz)
{
    const QString linha = Traduz ? TranslateUnprintable(aString.toLatin1()) : aString;
    bool tratado = false;
    if (OnGravarLog) {
        OnGravarLog(linha, tratado);
        if (tratado) return;
    }
    if (ArqLOG.isEmpty()) return;
    QFile f(ArqLOG);
    if (f.open(QIODevice::Append))
        f.write((QStringLiteral("-- ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
                 + u' ' + linha)
                    .toLatin1()
                + "\r\n");
}

// Replaces the language object, which is allowed only while inactive. Asking for the current model
// does nothing, even while active.
void TVORaETQ::SetModelo(TVORaETQModelo valor)
{
    GravarLog(QStringLiteral("- SetModelo. ") + NomeModeloETQ(valor));
    if (valor == fModelo) return;
    if (fAtivo) throw Erro(QStringLiteral("Não é possível mudar o Modelo com VORaETQ Ativo"));
    const TVORaETQClass& antigo = *fETQ;
    // Copied out first because antigo refers to the object that the assignment to fETQ destroys.
    // Only these six settings carry over. Dimensions, colours and code page are those of the new
    // object, so they have to be set after the model.
    const int temperatura = antigo.Temperatura;
    const bool limpar = antigo.LimparMemoria;
    const int avanco = antigo.Avanco;
    const TVORaETQUnidade unidade = antigo.Unidade;
    const TVORaETQDPI dpi = antigo.DPI;
    const int velocidade = antigo.Velocidade;
    fETQ = CriarLinguagemETQ(valor, this);
    fETQ->Temperatura = temperatura;
    fETQ->LimparMemoria = limpar;
    fETQ->Avanco = avanco;
    fETQ->Unidade = unidade;
    fETQ->DPI = dpi;
    fETQ->Velocidade = velocidade;
    fModelo = valor;
}

// Back to the state before the first label. fEtqInicializada says that a label's opening commands
// are queued; fEtqFinalizada says that its end was requested but its closing commands are not
// queued yet.
void TVORaETQ::reiniciarEstado()
{
    fEtqInicializada = false;
    fEtqFinalizada = false;
    fCopias = 1;
    fAvancoEtq = 0;
}

void TVORaETQ::Ativar()
{
    if (fAtivo) return;
    const QString linha(80, u'-');
    GravarLog(linha + QStringLiteral("\r\nATIVAR - ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz"))
              + QStringLiteral(" - Modelo: ") + ModeloStr() + QStringLiteral(" - Porta: ") + fDevice->Porta()
              + QStringLiteral(" - Device: ") + fDevice->DeviceToString(false) + QStringLiteral("\r\n") + linha);
    // With no port the component still becomes active, but the device is left alone. fAtivo is set
    // only after the device has opened, so a failed opening leaves the component inactive.
    if (!fDevice->Porta().isEmpty()) fDevice->Ativar();
    fAtivo = true;
    reiniciarEstado();
}

void TVORaETQ::Desativar()
{
    if (!fAtivo) return;
    GravarLog(QStringLiteral("DESATIVAR"));
    if (!fDevice->Porta().isEmpty()) fDevice->Desativar();
    fAtivo = false;
}

// Empty commands are left out because Imprimir joins the list with line breaks and each would add
// a blank line.
void TVORaETQ::adicionar(const QByteArray& cmd)
{
    if (!cmd.isEmpty()) fListaCmd.append(cmd);
}

// Opens a label, closing the previous one if its end was requested. Calling it is optional for a
// single label, since FinalizarEtiqueta and Imprimir call it when needed.
void TVORaETQ::IniciarEtiqueta()
{
    GravarLog(QStringLiteral("- IniciarEtiqueta"));
    if (!fAtivo) Ativar();
    const QByteArray inicio = fETQ->ComandosIniciarEtiqueta();
    if (!fEtqInicializada && !fEtqFinalizada) {
        // For the first label the setup goes to the front of the queue, so that anything drawn
        // before this call still comes after it. For later labels it goes to the end, behind the
        // earlier labels.
        if (!inicio.isEmpty()) fListaCmd.prepend(inicio);
    } else {
        // Here the closing commands postponed by FinalizarEtiqueta are queued, with the copies and
        // feed it recorded. They must precede the new label's setup.
        if (fEtqFinalizada) adicionar(fETQ->ComandosFinalizarEtiqueta(fCopias, fAvancoEtq));
        adicionar(inicio);
    }
    fEtqInicializada = true;
    fEtqFinalizada = false;
    fCopias = 1;
    fAvancoEtq = 0;
}

// Queues no closing commands. It only records the copies and feed, which the next IniciarEtiqueta
// or Imprimir turns into commands, so Imprimir can still change them.
void TVORaETQ::FinalizarEtiqueta(int Copias, int AvancoEtq)
{
    GravarLog(QStringLiteral("- FinalizarEtiqueta: Copias:%1, AvancoEtq:%2").arg(Copias).arg(AvancoEtq));
    if (!fEtqInicializada) IniciarEtiqueta();
    fEtqFinalizada = true;
    fCopias = Copias;
    fAvancoEtq = AvancoEtq;
}

// Closes the last label and sends the whole queue as one job. Whether it succeeds or fails, the
// queue and the label state are cleared, so each job starts from nothing.
void TVORaETQ::Imprimir(int Copias, int AvancoEtq)
{
    GravarLog(QStringLiteral("- Imprimir. Copias:%1, AvancoEtq:%2").arg(Copias).arg(AvancoEtq));
    try {
        if (!fAtivo) Ativar();
        if (!fEtqInicializada && !fEtqFinalizada) IniciarEtiqueta();
        if (fEtqFinalizada) {
            // The recorded values win unless larger ones than the defaults are given here. After
            // FinalizarEtiqueta(2, 0), Imprimir(1, 0) still prints 2 copies, while Imprimir(3, 0)
            // prints 3.
            if (Copias > 1) fCopias = Copias;
            if (AvancoEtq > 0) fAvancoEtq = AvancoEtq;
        } else {
            FinalizarEtiqueta(Copias, AvancoEtq);
        }
        adicionar(fETQ->ComandosFinalizarEtiqueta(fCopias, fAvancoEtq));
        if (fETQ->LimparMemoria) adicionar(fETQ->ComandoLimparMemoria());
        // The line breaks are adapted once, over the joined job, so those inside commands and
        // those between them end up the same.
        const QByteArray trabalho = fETQ->TratarComandoAntesDeEnviar(fListaCmd.join("\r\n"));
        GravarLog(QString::fromLatin1(trabalho), true);
        fDevice->EnviaString(trabalho);
    } catch (...) {
        // Leftover commands would otherwise be printed at the head of the next job. After an error
        // the caller has to draw the labels again.
        fListaCmd.clear();
        reiniciarEstado();
        throw;
    }
    fListaCmd.clear();
    reiniciarEstado();
}

// Turns text into the bytes of the code page selected on the language object. Without a code page
// the accents are removed, so the letters remain legible as plain ones.
QByteArray TVORaETQ::converterTexto(const QString& texto) const
{
    switch (fETQ->PaginaDeCodigo) {
    case TVORaETQPaginaCodigo::pceNone: return semAcentos(texto).toLatin1();
    case TVORaETQPaginaCodigo::pce437: return codificar(texto, "cp437");
    case TVORaETQPaginaCodigo::pce850: return codificar(texto, "cp850");
    case TVORaETQPaginaCodigo::pce852: return codificar(texto, "cp852");
    case TVORaETQPaginaCodigo::pce860: return codificar(texto, "cp860");
    case TVORaETQPaginaCodigo::pce1250: {
        QStringEncoder e("windows-1250");
        // The encoder may not be available in the Qt build in use, in which case the text goes out
        // without accents.
        return e.isValid() ? QByteArray(e.encode(texto)) : semAcentos(texto).toLatin1();
    }
    case TVORaETQPaginaCodigo::pce1252: return codificar(texto, "windows-1252");
    }
    return texto.toLatin1();
}

void TVORaETQ::ImprimirTexto(TVORaETQOrientacao Orientacao, const QString& Fonte, int MultiplicadorH, int MultiplicadorV,
                             int Vertical, int Horizontal, const QString& Texto, int SubFonte, bool ImprimirReverso)
{
    GravarLog(QStringLiteral("- ImprimirTexto:  Orientacao:%1, Fonte:%2, MultiplicadorH:%3, MultiplicadorV:%4, "
                             "Vertical:%5, Horizontal:%6, Texto:%7, SubFonte:%8, ImprimirReverso:%9")
                  .arg(nomeOrientacao(Orientacao), Fonte)
                  .arg(MultiplicadorH)
                  .arg(MultiplicadorV)
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(Texto)
                  .arg(SubFonte)
                  .arg(ImprimirReverso ? QStringLiteral("True") : QStringLiteral("False")));
    // MargemEsquerda is added here, when the command is built, so changing it affects only what is
    // drawn afterwards. The log shows the position without the margin.
    adicionar(fETQ->ComandoImprimirTexto(Orientacao, Fonte.toLatin1(), MultiplicadorH, MultiplicadorV, Vertical,
                                         Horizontal + MargemEsquerda, converterTexto(Texto), SubFonte, ImprimirReverso));
}

void TVORaETQ::ImprimirTexto(TVORaETQOrientacao Orientacao, int Fonte, int MultiplicadorH, int MultiplicadorV, int Vertical,
                             int Horizontal, const QString& Texto, int SubFonte, bool ImprimirReverso)
{
    // Fonts from 10 up are named by a letter: 9 gives "9", 10 gives "A" and 12 gives "C".
    const QString fonte = Fonte < 10 ? QString::number(Fonte) : QString(QChar(u'A' + (Fonte - 10)));
    ImprimirTexto(Orientacao, fonte, MultiplicadorH, MultiplicadorV, Vertical, Horizontal, Texto, SubFonte, ImprimirReverso);
}

void TVORaETQ::ImprimirBarras(TVORaETQOrientacao Orientacao, TVORaTipoCodBarra TipoBarras, int LarguraBarraLarga,
                              int LarguraBarraFina, int Vertical, int Horizontal, const QString& Texto,
                              int AlturaCodBarras, TVORaETQBarraExibeCodigo ExibeCodigo)
{
    // The type is translated before anything is queued, so an unsupported one throws and leaves
    // the job as it was.
    const QByteArray tipo = fETQ->ConverterTipoBarras(TipoBarras);
    if (tipo.isEmpty())
        throw Erro(QStringLiteral("Código ") + NomeTipoCodBarra(TipoBarras) + QStringLiteral("não suportado por: ") + ModeloStr());
    ImprimirBarras(Orientacao, QString::fromLatin1(tipo), QString::number(LarguraBarraLarga),
                   QString::number(LarguraBarraFina), Vertical, Horizontal, Texto, AlturaCodBarras, ExibeCodigo);
}

namespace {
// "3" is 3; a letter counts from "A" as 10.
int larguraDeTexto(const QString& s)
{
    // Plain numbers are tried first, so "12" is 12. Otherwise only the first character counts, in
    // either case: "c" gives 12. Blank text gives 0.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (ok) return n;
    const QString t = s.trimmed().toUpper();
    return t.isEmpty() ? 0 : t[0].unicode() - u'A' + 10;
}
} // namespace

void TVORaETQ::ImprimirBarras(TVORaETQOrientacao Orientacao, const QString& TipoBarras, const QString& LarguraBarraLarga,
                              const QString& LarguraBarraFina, int Vertical, int Horizontal, const QString& Texto,
                              int AlturaCodBarras, TVORaETQBarraExibeCodigo ExibeCodigo)
{
    GravarLog(QStringLiteral("- ImprimirBarras:  Orientacao:%1, TipoBarras:%2, LarguraBarraLarga:%3, LarguraBarraFina:%4, "
                             "Vertical:%5, Horizontal:%6, Texto:%7, AlturaCodBarras:%8")
                  .arg(nomeOrientacao(Orientacao), TipoBarras, LarguraBarraLarga, LarguraBarraFina)
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(Texto)
                  .arg(AlturaCodBarras));
    // The widths are accepted as digits or letters and become numbers here. The bar code's content
    // goes out as Latin-1, independent of the code page that converterTexto uses.
    adicionar(fETQ->ComandoImprimirBarras(Orientacao, TipoBarras.toLatin1(), larguraDeTexto(LarguraBarraLarga),
                                          larguraDeTexto(LarguraBarraFina), Vertical, Horizontal + MargemEsquerda,
                                          Texto.toLatin1(), AlturaCodBarras, ExibeCodigo));
}

void TVORaETQ::ImprimirQRCode(int Vertical, int Horizontal, const QString& Texto, int LarguraModulo, int ErrorLevel, int Tipo)
{
    GravarLog(QStringLiteral("- ImprimirQRCode:  Vertical:%1, Horizontal:%2, Texto:%3, LarguraModulo:%4, ErrorLevel:%5, Tipo:%6")
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(Texto)
                  .arg(LarguraModulo)
                  .arg(ErrorLevel)
                  .arg(Tipo));
    // The content is sent as UTF-8 whatever the code page. Out-of-range values are corrected, not
    // refused: a module width of 0 becomes 1, and Tipo 0 becomes 1 while 5 becomes 2. The log
    // above keeps the values as given.
    adicionar(fETQ->ComandoImprimirQRCode(Vertical, Horizontal + MargemEsquerda, Texto.toUtf8(), std::max(1, LarguraModulo),
                                          ErrorLevel, std::clamp(Tipo, 1, 2)));
}

void TVORaETQ::ImprimirLinha(int Vertical, int Horizontal, int Largura, int Altura)
{
    GravarLog(QStringLiteral("- ImprimirLinha:  Vertical:%1, Horizontal:%2, Largura:%3, Altura:%4")
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(Largura)
                  .arg(Altura));
    adicionar(fETQ->ComandoImprimirLinha(Vertical, Horizontal + MargemEsquerda, Largura, Altura));
}

void TVORaETQ::ImprimirCaixa(int Vertical, int Horizontal, int Largura, int Altura, int EspessuraVertical,
                             int EspessuraHorizontal, int Canto)
{
    GravarLog(QStringLiteral("- ImprimirCaixa:  Vertical:%1, Horizontal:%2, Largura:%3, Altura:%4, EspessuraVertical:%5, "
                             "EspessuraHorizontal:%6, Canto:%7")
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(Largura)
                  .arg(Altura)
                  .arg(EspessuraVertical)
                  .arg(EspessuraHorizontal)
                  .arg(Canto));
    // As with the other drawing commands, the sizes go to the language object unconverted.
    adicionar(fETQ->ComandoImprimirCaixa(Vertical, Horizontal + MargemEsquerda, Largura, Altura, EspessuraVertical,
                                         EspessuraHorizontal, Canto));
}

void TVORaETQ::ImprimirImagem(int MultiplicadorImagem, int Vertical, int Horizontal, const QString& NomeImagem)
{
    GravarLog(QStringLiteral("- ImprimirImagem:  MultiplicadorImagem:%1, Vertical:%2, Horizontal:%3, NomeImagem:%4")
                  .arg(MultiplicadorImagem)
                  .arg(Vertical)
                  .arg(Horizontal)
                  .arg(NomeImagem));
    adicionar(fETQ->ComandoImprimirImagem(MultiplicadorImagem, Vertical, Horizontal + MargemEsquerda, NomeImagem));
}

// Picture downloads and deletions go out at once, byte for byte: their line breaks are already
// the printer's, and translating them would corrupt the picture's binary data.
void TVORaETQ::enviarAgora(const QByteArray& cmd)
{
    // The queue is not touched, so a picture can be loaded while a label is being drawn and
    // reaches the printer before the label that uses it.
    if (!fAtivo) Ativar();
    GravarLog(QString::fromLatin1(cmd), true);
    fDevice->EnviaString(cmd);
}

// NomeImagem is passed on by reference, so the language object may change it. Use the name as it
// stands after the call when printing or deleting the picture.
void TVORaETQ::CarregarImagem(const QByteArray& aStream, QString& NomeImagem, bool Flipped, const QString& Tipo)
{
    GravarLog(QStringLiteral("- CarregarImagem:  AStream.Size: %1, NomeImagem:%2, Flipped:%3, Tipo:%4")
                  .arg(aStream.size())
                  .arg(NomeImagem, Flipped ? QStringLiteral("True") : QStringLiteral("False"), Tipo));
    enviarAgora(fETQ->ComandoCarregarImagem(aStream, NomeImagem, Flipped, Tipo));
}

// The file's suffix serves as the picture type, so "logo.png" is loaded as "png". A file that
// exists but cannot be opened gives the same error as a missing one.
void TVORaETQ::CarregarImagem(const QString& ArquivoImagem, QString& NomeImagem, bool Flipped)
{
    QFile f(ArquivoImagem);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Arquivo ") + ArquivoImagem + QStringLiteral(" não encontrado"));
    CarregarImagem(f.readAll(), NomeImagem, Flipped, QFileInfo(ArquivoImagem).suffix());
}

void TVORaETQ::ApagarImagem(const QString& NomeImagem)
{
    GravarLog(QStringLiteral("- ApagarImagem:") + NomeImagem);
    enviarAgora(fETQ->ComandoApagarImagem(NomeImagem));
}

// The colours are kept on the language object and serve the commands built from now on. Commands
// already queued are finished bytes and do not change.
void TVORaETQ::DefinirCor(quint32 FrenteCor, quint8 FrenteOpacidade, quint32 FundoCor, quint8 FundoOpacidade)
{
    GravarLog(QStringLiteral("- DefinirCor:  Frente:%1, %2, Fundo:%3, %4").arg(FrenteCor).arg(FrenteOpacidade).arg(FundoCor).arg(FundoOpacidade));
    fETQ->CorFrente.SetColor(FrenteCor);
    fETQ->CorFrente.Opacidade = FrenteOpacidade;
    fETQ->CorFundo.SetColor(FundoCor);
    fETQ->CorFundo.Opacidade = FundoOpacidade;
}

void TVORaETQ::DefinirCorPadrao()
{
    DefinirCor(0, 255, 16777215, 0);
}

// Only stores the sizes. They reach the printer through the setup commands that IniciarEtiqueta
// builds, so set them before the label is started.
void TVORaETQ::DefinirDimensoes(int Largura, int Altura, int EspacoEntreEtiquetas, int EspacoEsquerda)
{
    GravarLog(QStringLiteral("- DefinirDimensoes:  Largura:%1, Altura:%2, EspacoEntreEtiquetas:%3, EspacoEsquerda:%4")
                  .arg(Largura)
                  .arg(Altura)
                  .arg(EspacoEntreEtiquetas)
                  .arg(EspacoEsquerda));
    fETQ->Dimensoes.Largura = Largura;
    fETQ->Dimensoes.Altura = Altura;
    fETQ->Dimensoes.EspacoEntreEtiquetas = EspacoEntreEtiquetas;
    fETQ->Dimensoes.EspacoEsquerda = EspacoEsquerda;
}

// Queued like a drawing command, so the tag data travels with the label and is sent by Imprimir.
void TVORaETQ::ComandoGravaRFIDHexaDecimal(const QString& aValue)
{
    GravarLog(QStringLiteral("- GravarRFIDHEXADecimal : ") + aValue);
    adicionar(fETQ->ComandoGravaRFIDHexaDecimal(aValue.toLatin1()));
}

void TVORaETQ::ComandoGravaRFIDASCII(const QString& aValue)
{
    GravarLog(QStringLiteral("- GravarRFIDASCII : ") + aValue);
    adicionar(fETQ->ComandoGravaRFIDASCII(aValue.toLatin1()));
}

} // namespace quorel
