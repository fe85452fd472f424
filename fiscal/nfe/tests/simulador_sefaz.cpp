/*
 * Starts the simulator program as a child process, posts signed notes to it and stops it at the
 * end. iniciar() must succeed first: it has the certificate issued, launches the server and learns
 * the port and authority file that later calls depend on. A DonoSimulador then signs with that
 * certificate, autorizar() posts the note, and cStatProtocolo() reads the answer. The password,
 * issuer and CSC are shared constants, so the owner and the process agree on them.
 */
#include "simulador_sefaz.h"

#include "apoio_leitura.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace Qt::StringLiterals;

namespace quorel::teste {

namespace {
const QString kSenha = u"senha"_s;
const QString kIdCSC = u"1"_s;
const QString kCSC = u"A1B2C3D4E5F60718293A4B5C6D7E8F901234"_s;

QString programa() { return pastaCompartilhada() + u"/tools/sefaz-sim/sefaz-sim"_s; }
} // namespace

const QString kEmitenteSimulador = u"11222333000181"_s;

// Lets a caller find out whether the program is there before trying to start it.
bool simuladorDisponivel() { return QFile::exists(programa()); }

// Shifts UTC by three hours, then keeps only whole seconds and no zone mark: 01:05:09.700 UTC
// becomes 22:05:09 of the day before.
QDateTime relogioSP()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
}

QDateTime agoraSP() { return relogioSP().addSecs(-60); }

DonoSimulador::DonoSimulador(const QString& pfx, const QString& ca, int modelo) : m_modelo(modelo)
{
    m_ssl.setSSLCryptLib(cryOpenSSL);
    m_ssl.setSSLXmlSignLib(xsLibXml2);
    m_ssl.setSSLHttpLib(httpOpenSSL);
    m_ssl.setArquivoPFX(pfx);
    m_ssl.setSenha(kSenha.toUtf8());
    m_ssl.ArquivoCertificadosCA = ca;
}

TTokenCSC DonoSimulador::TokenCSC() const { return {kIdCSC, kCSC}; }

QString DonoSimulador::URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode)
{
    return u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"_s;
}

QString DonoSimulador::URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode)
{
    return u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
}

QString DonoSimulador::ArquivoSchemaNFe(double, int, int) { return caminhoFixture(u"schemas/nfe/nfe_v4.00.xsd"_s); }

// Works in two runs of the program over the same state folder: the first issues the certificate
// and exits, the second stays up as the server. On failure it returns false with the reason in
// erro.
bool SimuladorSefaz::iniciar(QString& erro, const QStringList& extras)
{
    const QString estado = m_pasta.filePath(u"estado"_s);
    QProcess cert;
    cert.start(programa(), {u"--state"_s, estado, u"--issue-cert"_s, kEmitenteSimulador, u"--out"_s, pfx(),
                            u"--password"_s, kSenha});
    // A program that cannot be started also fails this wait, so it is reported here too, possibly
    // with no error text after the colon.
    if (!cert.waitForFinished(60000) || cert.exitCode() != 0) {
        erro = u"certificado não emitido: "_s + QString::fromUtf8(cert.readAllStandardError());
        return false;
    }
    const QString portas = m_pasta.filePath(u"portas.json"_s);
    // Port 0 leaves the choice of a free port to the system, so the real number has to be read
    // back from the port file. The extra options come last.
    m_processo.start(programa(), QStringList{u"--port"_s, u"0"_s, u"--control-port"_s, u"-1"_s, u"--state"_s, estado,
                                             u"--reset"_s, u"--port-file"_s, portas, u"--csc"_s,
                                             kEmitenteSimulador + u':' + kIdCSC + u':' + kCSC}
                                     + extras);
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 60000 && m_processo.state() != QProcess::NotRunning) {
        QFile f(portas);
        if (f.open(QIODevice::ReadOnly)) {
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            // The file may be missing or half written when it is polled. Incomplete JSON parses to
            // an empty object without this key, so the loop waits 100 ms and reads again.
            if (o.contains(u"https_port"_s)) {
                m_porta = o.value(u"https_port"_s).toInt();
                m_ca = o.value(u"ca"_s).toString();
                return true;
            }
        }
        QThread::msleep(100);
    }
    erro = u"o simulador não informou a porta"_s;
    return false;
}

// Asks the process to end and allows it 10 seconds before killing it, so no server outlives the
// test.
SimuladorSefaz::~SimuladorSefaz()
{
    if (m_processo.state() != QProcess::NotRunning) {
        m_processo.terminate();
        if (!m_processo.waitForFinished(10000))
            m_processo.kill();
    }
}

// The port is known only after iniciar() has returned true.
QString SimuladorSefaz::url() const { return u"https://127.0.0.1:%1/ws/NFeAutorizacao4"_s.arg(m_porta); }

QString SimuladorSefaz::autorizar(TDFeSSL& ssl, const QString& xmlAssinado) const
{
    QString doc = xmlAssinado;
    // The note goes inside another XML document, where a second declaration would be malformed.
    // Only that prefix is cut, since altering the signed content would break its signature.
    if (doc.startsWith(u"<?xml"))
        doc.remove(0, doc.indexOf(u"?>") + 2);
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                         u"<indSinc>1</indSinc>"_s
        + doc + u"</enviNFe>"_s;
    const QString envelope =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        u"<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"_s
        + lote + u"</nfeDadosMsg></soap12:Body></soap12:Envelope>"_s;
    return ssl.Enviar(envelope, url(), {});
}

int cStatProtocolo(const QString& resposta)
{
    // Narrows to the protocol first, because the answer has a cStat for the batch as well, and
    // that one does not tell whether the note was authorised.
    const QString prot = trecho(resposta, u"<infProt"_s, u"</infProt>"_s);
    const QString cStat = trecho(prot, u"<cStat>"_s, u"</cStat>"_s);
    // 15 is the length of both tags together, 7 and 8: in "<cStat>539</cStat>" three characters
    // remain from position 7. With no protocol the text is empty and the result is 0.
    return cStat.mid(7, cStat.size() - 15).toInt();
}

} // namespace quorel::teste
