#include "testsupport/fontes.h"
#include "testsupport/simulador_sefaz.h"

#include "testsupport/espera.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUuid>

namespace quorel::teste {

namespace {
// The simulator's own CA and server certificate, which it makes on its first start in a fresh
// state folder: made once for the machine's test runs and put in every new state folder, since
// their two RSA keys were about half of each start (0.7 s of 1.5 s on a busy machine). Each test
// still gets its own state, documents and client certificate. The folder's name follows the
// tool's PKI code, so a change there makes new ones.
const QStringList kArquivosPki {QStringLiteral("ca.pem"), QStringLiteral("ca.key"), QStringLiteral("server.pem"),
                                QStringLiteral("server.key")};

QString pastaPkiComum()
{
    QFile codigo(SimuladorSefaz::pastaCompartilhada() + QStringLiteral("/tools/sefaz-sim/sefazsim/pki.py"));
    if (!codigo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray marca = QCryptographicHash::hash(codigo.readAll(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir::tempPath() + QStringLiteral("/quorel-testes/sefaz-sim-pki-") + QString::fromLatin1(marca);
}

// Copies the kept CA and server certificate into a new state folder; nothing when none is kept.
void semearPki(const QString& estado)
{
    const QString comum = pastaPkiComum();
    if (comum.isEmpty() || !QFileInfo::exists(comum))
        return;
    QDir().mkpath(estado);
    for (const QString& nome : kArquivosPki)
        QFile::copy(comum + u'/' + nome, estado + u'/' + nome);
}

// Keeps the ones a first start made: written beside and renamed into place, so a folder under the
// name is always whole, and the first of several tests doing it at once wins.
void guardarPki(const QString& estado)
{
    const QString comum = pastaPkiComum();
    if (comum.isEmpty() || QFileInfo::exists(comum))
        return;
    const QString novo = comum + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(novo);
    bool inteiro = true;
    for (const QString& nome : kArquivosPki)
        inteiro = QFile::copy(estado + u'/' + nome, novo + u'/' + nome) && inteiro;
    if (!inteiro || !QDir().rename(novo, comum))
        QDir(novo).removeRecursively();
}
} // namespace

SimuladorSefaz::SimuladorSefaz(QString cnpjCertificado, QStringList extras)
    : m_cnpj(std::move(cnpjCertificado))
    , m_extras(std::move(extras))
{
}

SimuladorSefaz::~SimuladorSefaz()
{
    if (m_processo.state() != QProcess::NotRunning) {
        m_processo.terminate();
        if (!m_processo.waitForFinished(10000)) m_processo.kill();
        m_processo.waitForFinished(5000);
    }
}

QString SimuladorSefaz::pastaCompartilhada()
{
    return caminhoFonte();
}

QString SimuladorSefaz::programa()
{
    return pastaCompartilhada() + QStringLiteral("/tools/sefaz-sim/sefaz-sim");
}

bool SimuladorSefaz::disponivel()
{
    return QFileInfo(programa()).isExecutable() && QFileInfo::exists(QStringLiteral("/usr/bin/python3"));
}

QString SimuladorSefaz::url(const QString& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_porta) + caminho;
}

bool SimuladorSefaz::emitirCertificado(const QString& cnpj, const QString& arquivoPfx)
{
    QProcess p;
    p.start(programa(), {QStringLiteral("--state"), m_estado, QStringLiteral("--issue-cert"), cnpj, QStringLiteral("--out"), arquivoPfx, QStringLiteral("--password"), senha()});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool SimuladorSefaz::iniciar(QString* erro)
{
    if (!m_pasta.isValid()) return (*erro = QStringLiteral("sem pasta temporária")), false;
    m_estado = m_pasta.filePath(QStringLiteral("estado"));
    m_pfx = m_pasta.filePath(QStringLiteral("cliente.pfx"));
    semearPki(m_estado);
    if (!emitirCertificado(m_cnpj, m_pfx)) return (*erro = QStringLiteral("certificado não emitido")), false;
    guardarPki(m_estado);

    const QString portas = m_pasta.filePath(QStringLiteral("portas.json"));
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(programa(), QStringList {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("0"), QStringLiteral("--state"), m_estado, QStringLiteral("--reset"), QStringLiteral("--port-file"), portas} + m_extras);
    if (!m_processo.waitForStarted(10000)) return (*erro = QStringLiteral("o simulador não iniciou")), false;
    // The simulator writes its ports once it listens; a simulator that died early ends the wait.
    const bool informou = esperarAte([&] {
        QFile f(portas);
        if (!f.open(QIODevice::ReadOnly)) return m_processo.state() == QProcess::NotRunning;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        if (!o.contains(QStringLiteral("https_port"))) return m_processo.state() == QProcess::NotRunning;
        m_porta = o.value(QStringLiteral("https_port")).toInt();
        m_portaControle = o.value(QStringLiteral("control_port")).toInt();
        m_ca = o.value(QStringLiteral("ca")).toString();
        return true;
    });
    if (informou && m_porta > 0) return true;
    *erro = QStringLiteral("o simulador não informou as portas");
    return false;
}

QByteArray SimuladorSefaz::controle(const QByteArray& metodo, const QByteArray& caminho, const QByteArray& corpo)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_portaControle));
    if (!s.waitForConnected(5000)) return {};
    QByteArray pedido = metodo + ' ' + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!corpo.isEmpty())
        pedido += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    pedido += "\r\n" + corpo;
    s.write(pedido);
    s.waitForBytesWritten(5000);
    QByteArray resposta;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000))
        resposta += s.readAll();
    resposta += s.readAll();
    const qsizetype fimCabecalho = resposta.indexOf("\r\n\r\n");
    const QByteArray status = resposta.left(resposta.indexOf("\r\n"));
    if (!status.contains(" 200") && !status.contains(" 201") && !status.contains(" 204")) return {};
    return fimCabecalho < 0 ? QByteArray("ok") : resposta.mid(fimCabecalho + 4) + ' ';
}

bool SimuladorSefaz::falha(const QString& descricao)
{
    return !controle("POST", "/faults", descricao.toUtf8()).isEmpty();
}

bool SimuladorSefaz::limparFalhas()
{
    return !controle("DELETE", "/faults").isEmpty();
}

bool SimuladorSefaz::esperarAtendendo()
{
    // A plain connection is enough to know the port listens again; the simulator logs it as a
    // connection that did not complete TLS, with no service.
    return esperarAte([this] {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_porta));
        const bool aceitou = s.waitForConnected(2000);
        s.abort();
        return aceitou;
    });
}

bool SimuladorSefaz::avancarRelogio(int segundos)
{
    return !controle("POST", "/clock", "{\"advance\": " + QByteArray::number(segundos) + '}').isEmpty();
}

QJsonArray SimuladorSefaz::log(int desde)
{
    const QByteArray texto = controle("GET", "/log?since=" + QByteArray::number(desde));
    QJsonArray linhas;
    for (const QByteArray& linha : texto.split('\n')) {
        const QJsonDocument d = QJsonDocument::fromJson(linha.trimmed());
        if (d.isObject()) linhas.append(d.object());
    }
    return linhas;
}

} // namespace quorel::teste
