/*
 * Sends requests to an outside program as files and turns the reply files into text results.
 * Enviar draws a session number, has GerarArquivo build the XML through the writer classes, and
 * passes it to EnviaComando, which writes it, polls for the answer and returns the extracted
 * result. The session number ties both sides together: it goes into the request's Identificador
 * and replies are matched on it, so it must be set before the document is built. Names and
 * parameters must be filled in before Enviar and stay until Clear. Each exception thrown here is
 * logged first through DoLog.
 */
#include "fiscal/sat/integrador.h"

#include "base/home.h"
#include "base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace quorel {

// Gives the text that gravarAnsi followed by the no-BOM branch of lerArquivo would give, but
// without a file and without touching line breaks.
QString PassarPorAnsi(const QString& texto)
{
    return deAnsi(paraAnsi(texto));
}

namespace {
// Writes the text in the single-byte code page, no BOM, no line break; false when it cannot.
bool gravarAnsi(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray b = paraAnsi(texto);
    return f.write(b) == b.size();
}

QString comBarra(const QString& valor)
{
    QString v = valor.trimmed();
    // An empty folder stays empty instead of becoming "/", the root; " in " becomes "in/".
    if (v.isEmpty()) return v;
    if (!v.endsWith(u'/')) v += u'/';
    return v;
}
} // namespace

// ---- Reply fields ----------------------------------------------------------------------------

void TIntegradorResposta::LerResposta(const QString& Resposta)
{
    TLeitor leitor;
    leitor.Arquivo = Resposta;
    // Without an Integrador group the fields keep their values, so the caller must have cleared
    // them; EnviaComando does so through Clear. An Identificador that is not a number reads as 0.
    if (leitor.rExtrai(1, QStringLiteral("Integrador")).isEmpty()) return;
    if (!leitor.rExtrai(2, QStringLiteral("Identificador")).isEmpty())
        Identificador = leitor.rCampo(tcStr, QStringLiteral("valor")).toString().trimmed().toInt();
    if (!leitor.rExtrai(2, QStringLiteral("IntegradorResposta")).isEmpty()) {
        Codigo = leitor.rCampo(tcStr, QStringLiteral("Codigo")).toString();
        Valor = leitor.rCampo(tcStr, QStringLiteral("Valor")).toString();
    }
}

// ---- Request writers -------------------------------------------------------------------------

void TMetodo::GerarMetodo(int Identificador, const QString& Componente, const QString& Metodo)
{
    // Integrador, Componente and Metodo (and Parametros, if wanted) are left open here, so that
    // the parameters can be written inside them. FinalizarMetodo must follow on the same
    // generator.
    FGerador.wGrupo(u"Integrador");
    FGerador.wGrupo(u"Identificador");
    FGerador.wCampo(tcStr, u"", u"Valor", 1, 99, 1, QString::number(Identificador));
    FGerador.wGrupo(u"/Identificador");
    FGerador.wGrupo(QString(QStringLiteral("Componente Nome=\"") + Componente + u'"'));
    FGerador.wGrupo(QString(QStringLiteral("Metodo Nome=\"") + Metodo + u'"'));
    if (FAdicionarParametros) FGerador.wGrupo(u"Parametros");
}

void TMetodo::FinalizarMetodo()
{
    // Closes in the reverse order of GerarMetodo. FAdicionarParametros must not change between the
    // two calls, or the Parametros tags no longer pair up.
    if (FAdicionarParametros) FGerador.wGrupo(u"/Parametros");
    FGerador.wGrupo(u"/Metodo");
    FGerador.wGrupo(u"/Componente");
    FGerador.wGrupo(u"/Integrador");
}

void TParametro::GerarParametro(const QString& NomeParametro, const ValorCampo& ConteudoParametro, TpcnTipoCampo Tipo,
                                bool ParseTextoXML)
{
    FGerador.wGrupo(u"Parametro");
    FGerador.wCampo(tcStr, u"", u"Nome", 1, 99, 1, NomeParametro);
    // Tipo and ParseTextoXML apply to the value only; the name is written as a plain string.
    FGerador.wCampo(Tipo, u"", u"Valor", 1, 99, 1, ConteudoParametro, {}, ParseTextoXML);
    FGerador.wGrupo(u"/Parametro");
}

void TConstrutor::GerarConstrutor(const QString& NomeParametro, const ValorCampo& ConteudoParametro, TpcnTipoCampo Tipo)
{
    // Unlike GerarMetodo, this writes a complete block that needs no closing call. It holds
    // exactly one parameter, inside its own Parametros group.
    FGerador.wGrupo(u"Construtor");
    FGerador.wGrupo(u"Parametros");
    TParametro(FGerador).GerarParametro(NomeParametro, ConteudoParametro, Tipo);
    FGerador.wGrupo(u"/Parametros");
    FGerador.wGrupo(u"/Construtor");
}

// ---- The exchange ----------------------------------------------------------------------------

TComandoIntegrador::TComandoIntegrador(VIZUzOdezidivor& AOwner)
    : FOwner(AOwner)
{
    // Both functions are called without a check, so a replacement must be callable. A replacement
    // for Dormir that does not wait should go with a clock that moves forward, since the loop in
    // EnviaComando ends only on a reply or when Agora reaches the limit.
    Agora = [] { return QDateTime::currentDateTime(); };
    Dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

void TComandoIntegrador::setPastaInput(const QString& valor)
{
    FPastaInput = comBarra(valor);
}

void TComandoIntegrador::setPastaOutput(const QString& valor)
{
    FPastaOutput = comBarra(valor);
}

// Resets the results of one exchange; folders, Timeout and PastaBackup are settings and stay.
void TComandoIntegrador::Clear()
{
    Erro.clear();
    ErroTimeout = false;
    Resposta.clear();
    IntegradorResposta.Clear();
}

void TComandoIntegrador::BackupArquivo(const QString& NomeArquivo, const QString& ConteudoXml)
{
    if (PastaBackup.isEmpty()) return;
    const QString pasta = comBarra(PastaBackup) + Agora().toString(QStringLiteral("yyyyMMdd")) + u'/';
    QDir().mkpath(pasta);
    // The result is ignored on purpose of flow: a backup that cannot be written does not stop the
    // exchange. Only the file name is kept from the path, so "in/abc-42.xml" is stored as
    // "abc-42.xml" in the folder of the day.
    gravarAnsi(pasta + QFileInfo(NomeArquivo).completeBaseName() + QStringLiteral(".xml"), ConteudoXml);
}

QString TComandoIntegrador::CriarXml(const QString& NomeArquivo, const QString& ConteudoXml)
{
    const QString tmp = NomeArquivo + QStringLiteral(".tmp");
    const QString xml = NomeArquivo + QStringLiteral(".xml");
    FOwner.DoLog(QStringLiteral("Criando arquivo: ") + tmp);
    if (!gravarAnsi(tmp, ConteudoXml) || !QFile::exists(tmp)) {
        const QString msg = QStringLiteral("Erro ao criar o arquivo: ") + tmp;
        FOwner.DoLog(QStringLiteral("EComandoIntegradorException: ") + msg);
        throw EComandoIntegradorException(msg);
    }
    // The copy is made before the rename, because after it the integrator may take the request at
    // any moment.
    BackupArquivo(xml, ConteudoXml);
    FOwner.DoLog(QStringLiteral("Renomeando arquivo: ") + tmp + QStringLiteral(" para: ") + xml);
    // QFile::rename does not overwrite, so an older file of the same name has to go first.
    QFile::remove(xml);
    if (!QFile::rename(tmp, xml)) {
        const QString msg = QStringLiteral("Erro ao renomear o arquivo: ") + tmp + QStringLiteral(" para: ") + xml;
        FOwner.DoLog(QStringLiteral("EComandoIntegradorException: ") + msg);
        throw EComandoIntegradorException(msg);
    }
    return xml;
}

QString TComandoIntegrador::lerArquivo(const QString& caminho)
{
    // A file that cannot be opened, for instance because it is still locked by its writer, is
    // tried six times with five pauses of 500 ms, about 2.5 s in total. After that the text is
    // empty and AguardaArqResposta passes over the file until its next poll.
    for (int tentativa = 0;; ++tentativa) {
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            QString texto;
            // A byte order mark decides the encoding and is cut off; without one the bytes are
            // taken as the single-byte code page.
            if (b.startsWith("\xEF\xBB\xBF"))
                texto = QString::fromUtf8(b.mid(3));
            else if (b.startsWith("\xFF\xFE"))
                texto = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
            else
                texto = deAnsi(b);
            // Line breaks of all three kinds become CR LF. The pair stands first in the pattern,
            // otherwise each CR LF would count as two breaks.
            return texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))).join(QStringLiteral("\r\n"));
        }
        if (tentativa >= 5) return {};
        Dormir(500);
    }
}

QString TComandoIntegrador::AguardaArqResposta(int numeroSessao)
{
    FOwner.DoLog(Agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - AguardaArqResposta, sessao: ")
                 + QString::number(numeroSessao));
    // One poll, not the whole wait: it returns empty when no file matches, and EnviaComando calls
    // it again. An empty output folder means the current directory.
    const QDir pasta(FPastaOutput.isEmpty() ? QStringLiteral(".") : FPastaOutput);
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Unsorted);
    // The pause comes after the listing, so a file just created has at least 50 ms to be filled
    // before it is opened. Files that appear during the pause are seen on the next poll.
    Dormir(50);
    for (const QString& nome : arquivos) {
        const QString caminho = pasta.filePath(nome);
        const QString texto = lerArquivo(caminho);
        if (texto.isEmpty()) continue;
        TLeitor leitor;
        leitor.Arquivo = texto;
        if (leitor.rExtrai(1, QStringLiteral("Identificador")).isEmpty()) continue;
        bool ok = false;
        const int valor = leitor.rCampo(tcStr, QStringLiteral("Valor")).toString().trimmed().toInt(&ok);
        // The ok flag keeps an unreadable number, which converts to 0, from matching session 0.
        // The matching file is deleted, so from here on the reply exists only in the returned
        // text.
        if (ok && valor == numeroSessao) {
            QFile::remove(caminho);
            return texto.trimmed();
        }
    }
    return {};
}

QString TComandoIntegrador::PegaResposta(const QString& Resp)
{
    TLeitor leitor;
    leitor.Arquivo = Resp;
    QString r;
    // A retorno group wins over Resposta, which is then not looked at even if retorno is empty.
    if (!leitor.rExtrai(1, QStringLiteral("retorno")).isEmpty())
        r = leitor.rCampo(tcStr, QStringLiteral("retorno")).toString();
    else if (!leitor.rExtrai(1, QStringLiteral("Resposta")).isEmpty())
        r = leitor.rCampo(tcStr, QStringLiteral("Resposta")).toString();
    const QString erro = leitor.rExtrai(1, QStringLiteral("Erro"));
    if (!erro.isEmpty()) Erro = erro;
    // With neither a result nor an error the whole reply is returned. With only an Erro group the
    // result is empty, which makes Enviar throw with that text. This relies on Erro having been
    // cleared at the start of the exchange.
    if (r.isEmpty() && Erro.isEmpty()) return Resp;
    return r;
}

QString TComandoIntegrador::EnviaComando(int numeroSessao, const QString& Nome, int TimeOutComando, const QString& Comando)
{
    Clear();
    // Nome "Abc" with session 42 gives "abc-42" in the input folder; CriarXml adds the extension.
    const QString base = FPastaInput + Nome.toLower() + u'-' + QString::number(numeroSessao);
    QString arquivo = CriarXml(base, Comando);

    QDateTime agora = Agora();
    QDateTime reenvio = agora.addSecs(5);
    // A TimeOutComando of 0 or less falls back to Timeout. With the default that is 30 s, while a
    // Timeout of 10 is raised to 25.
    int espera = TimeOutComando > 0 ? TimeOutComando : Timeout;
    if (espera <= 25) espera = 25;
    const QDateTime limite = agora.addSecs(espera);

    QString resp = AguardaArqResposta(numeroSessao);
    while (resp.isEmpty() && limite > agora) {
        Dormir(100);
        resp = AguardaArqResposta(numeroSessao);
        agora = Agora();
        if (resp.isEmpty() && agora > reenvio) {
            // The 5 s start again even if the file is gone. A request already taken is not written
            // a second time; only its reply is awaited.
            reenvio = agora.addSecs(5);
            // Not taken yet: withdraw it and write it again under a new name.
            if (QFile::exists(arquivo)) {
                FOwner.DoLog(QStringLiteral("Apagando arquivo não processado: ") + arquivo);
                QFile::remove(arquivo);
                arquivo = CriarXml(base + u'-' + agora.toString(QStringLiteral("hhmmss")), Comando);
            }
        }
    }
    // Runs after a reply and after a timeout alike, so that a request nobody took is not processed
    // once the caller has moved on.
    if (QFile::exists(arquivo)) {
        FOwner.DoLog(QStringLiteral("Apagando arquivo: ") + arquivo);
        QFile::remove(arquivo);
    }
    if (resp.isEmpty()) {
        ErroTimeout = true;
        const QString msg = QStringLiteral("Sem Resposta do Integrador");
        FOwner.DoLog(QStringLiteral("EComandoIntegradorException: ") + msg);
        throw EComandoIntegradorException(msg);
    }
    BackupArquivo(Nome + QStringLiteral("-resposta-") + QString::number(numeroSessao) + QStringLiteral(".xml"), resp);
    FOwner.DoLog(QStringLiteral("RespostaIntegrador: ") + resp);
    // The full reply is kept before anything is extracted, since enviarVFPe reads it from here
    // instead of using the return value.
    Resposta = resp;
    IntegradorResposta.LerResposta(resp);
    // An "EE" reply goes back whole and skips PegaResposta, so Erro stays empty and Enviar treats
    // the document as a normal result.
    if (IntegradorResposta.Codigo == QStringLiteral("EE")) return resp;
    return PegaResposta(resp);
}

// ---- The client ------------------------------------------------------------------------------

VIZUzOdezidivor::VIZUzOdezidivor()
    : FComando(*this)
{
    // The integrator's folders live under the installation unless configured elsewhere.
    FComando.setPastaInput(Home::caminho(QStringLiteral("Integrador/Input/")));
    FComando.setPastaOutput(Home::caminho(QStringLiteral("Integrador/Output/")));
    // During construction this virtual call runs this class's own Clear.
    Clear();
}

VIZUzOdezidivor::~VIZUzOdezidivor() = default;

void VIZUzOdezidivor::Clear()
{
    // Clears the request only. FRespostas and the results held by FComando remain readable until
    // the next exchange.
    FNumeroSessao = 0;
    NomeMetodo.clear();
    NomeComponente.clear();
    FParametros.clear();
}

void VIZUzOdezidivor::SetNomeMetodo(const QString& ANomeMetodo, bool Homologacao)
{
    // "Abc" becomes "HAbc" when Homologacao is set. The flag itself is not stored, so a direct
    // assignment to NomeMetodo gets no prefix.
    NomeMetodo = Homologacao ? u'H' + ANomeMetodo : ANomeMetodo;
}

int VIZUzOdezidivor::GerarNumeroSessao()
{
    // The upper bound is exclusive, so the draw lies between 0 and 999998. The callback sees it
    // and may replace it, but only with a positive number: after a draw of 5000, 7 gives 7 and 0
    // leaves 5000.
    int sessao = static_cast<int>(QRandomGenerator::global()->bounded(999999));
    if (OnGetNumeroSessao) {
        int outro = sessao;
        OnGetNumeroSessao(outro);
        if (outro > 0) sessao = outro;
    }
    FNumeroSessao = sessao;
    return sessao;
}

QString VIZUzOdezidivor::GerarArquivo()
{
    // The generator is a member used again for each request, so the previous document must be
    // emptied first.
    FGerador.ArquivoFormatoXML.clear();
    FGerador.ListaDeAlertas.clear();
    TMetodo metodo(FGerador);
    TParametro parametro(FGerador);
    metodo.GerarMetodo(FNumeroSessao, NomeComponente, NomeMetodo);
    for (const QString& entrada : std::as_const(FParametros)) {
        // Only the first "=" separates: "a=b=c" gives name "a" and value "b=c", and "a" alone
        // gives an empty value.
        const qsizetype igual = entrada.indexOf(u'=');
        const QString nome = igual < 0 ? entrada : entrada.left(igual);
        const QString valor = igual < 0 ? QString() : entrada.mid(igual + 1);
        parametro.GerarParametro(nome, valor, tcStr, !valor.contains(QStringLiteral("<![CDATA[")));
    }
    metodo.FinalizarMetodo();
    return FGerador.ArquivoFormatoXML;
}

QString VIZUzOdezidivor::Enviar(bool AdicionarNumeroSessao)
{
    FRespostas.clear();
    FComando.Clear();
    const int sessao = GerarNumeroSessao();
    // The entry stays in FParametros after the call until Clear empties the list.
    if (AdicionarNumeroSessao) FParametros.insert(0, QStringLiteral("numeroSessao=") + QString::number(sessao));
    const QString xml = GerarArquivo();
    if (NomeMetodo.isEmpty()) {
        const QString msg = QStringLiteral("NomeMetodo não definido");
        DoLog(QStringLiteral("EIntegradorException: ") + msg);
        throw EIntegradorException(msg);
    }
    const QString nome = NomeMetodo + u'-' + FComando.Agora().toString(QStringLiteral("yyyyMMddhhmmss"));
    DoLog(QStringLiteral("Sessão: ") + QString::number(sessao) + QStringLiteral(", Dados: ") + xml);
    QString resultado = FComando.EnviaComando(sessao, nome, 0, xml);
    DoLog(QStringLiteral("Sessão: ") + QString::number(sessao) + QStringLiteral(", Resposta: ") + resultado);
    // Reached when the reply carried an error or an empty result; a timeout has already thrown
    // EComandoIntegradorException inside EnviaComando.
    if (resultado.isEmpty()) {
        const QString msg = FComando.Erro.isEmpty() ? QStringLiteral("Sem resposta do Integrador") : FComando.Erro;
        DoLog(QStringLiteral("EIntegradorException: ") + msg);
        throw EIntegradorException(msg);
    }
    // Drops a leading backslash and quote, so that \"123|ok becomes 123|ok and FRespostas holds
    // "123" and "ok".
    if (resultado.startsWith(QStringLiteral("\\\""))) resultado.remove(0, 2);
    FRespostas = resultado.split(u'|');
    return resultado;
}

QString VIZUzOdezidivor::ConsultarNumeroSessaoIntegrador(int ANumeroSessao)
{
    DoLog(QStringLiteral("ConsultarNumeroSessaoIntegrador( ") + QString::number(ANumeroSessao) + QStringLiteral(" )"));
    // Discards any request being prepared. ANumeroSessao is the session asked about, while Enviar
    // draws a new number for the query itself; it gets false because numeroSessao is already in
    // the list.
    Clear();
    NomeComponente = QStringLiteral("ConsultaNumeroSessao");
    NomeMetodo = QStringLiteral("numeroSessao");
    FParametros.append(QStringLiteral("numeroSessao=") + QString::number(ANumeroSessao));
    return Enviar(false);
}

void VIZUzOdezidivor::DoLog(const QString& AString)
{
    bool tratado = false;
    if (OnGravarLog) OnGravarLog(AString, tratado);
    // A callback that sets tratado takes over the message, and the file is then not written.
    if (tratado || ArqLOG.isEmpty()) return;
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return; // a log that cannot be written is not an error
    const QString linha = FComando.Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - ")
        + AString + QStringLiteral("\r\n");
    f.write(paraAnsi(linha));
}

QString VIZUzOdezidivor::enviarVFPe(const QString& metodo, int sessao, const QString& xml)
{
    DoLog(metodo + QStringLiteral("( ") + xml + QStringLiteral(" )"));
    // The session comes from the caller and must be the one the reply will carry. The extracted
    // result is dropped, so an Erro group does not throw here but remains in ErroResposta;
    // timeouts and file errors still do.
    FComando.EnviaComando(sessao, metodo, 0, xml);
    return PassarPorAnsi(FComando.Resposta.trimmed());
}

} // namespace quorel
