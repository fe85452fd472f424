// A signed NFC-e of the document list posted to the tax-authority simulator the way the
// authorisation service sends it (synchronous lote of one): the simulator checks schema,
// signature, key, totals and the QR-code hash against the CSC it was given, and authorises it.
#include "apoio_leitura.h"
#include "documentos.h"
#include "fiscal/nfe/notasfiscais.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

const QString kEmitente = u"11222333000181"_s;
const QString kSenha = u"senha"_s;
const QString kIdCSC = u"1"_s;
const QString kCSC = u"A1B2C3D4E5F60718293A4B5C6D7E8F901234"_s;

class DonoSimulador : public TDonoNotasFiscais {
public:
    DonoSimulador(const QString& pfx, const QString& ca)
    {
        m_ssl.setSSLCryptLib(cryOpenSSL);
        m_ssl.setSSLXmlSignLib(xsLibXml2);
        m_ssl.setSSLHttpLib(httpOpenSSL);
        m_ssl.setArquivoPFX(pfx);
        m_ssl.setSenha(kSenha.toUtf8());
        m_ssl.ArquivoCertificadosCA = ca;
    }
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return 65; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    TpcnTipoAmbiente Ambiente() const override { return TpcnTipoAmbiente::taHomologacao; }
    TpcnTipoEmissao FormaEmissao() const override { return TpcnTipoEmissao::teNormal; }
    void ConfigurarEscritor(TNFeW&) const override {}
    TpcnVersaoQrCode VersaoQRCode() const override { return TpcnVersaoQrCode::veqr200; }
    TTokenCSC TokenCSC() const override { return { kIdCSC, kCSC }; }
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"_s;
    }
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
    }
    QString ArquivoSchemaNFe(double, int, int) override { return caminhoFixture(u"schemas/nfe/nfe_v4.00.xsd"_s); }
    QString PastaNFe(const TNFe&) override { return {}; }
    bool SalvarAoAssinar() const override { return false; }
    bool ExibirErroSchema() const override { return true; }

private:
    TDFeSSL m_ssl;
};

// The simulator runs for this test only and is stopped by its own process handle.
class Simulador {
public:
    bool iniciar(QString& erro)
    {
        const QString programa = pastaCompartilhada() + u"/tools/sefaz-sim/sefaz-sim"_s;
        const QString estado = m_pasta.filePath(u"estado"_s);
        QProcess cert;
        cert.start(programa, {u"--state"_s, estado, u"--issue-cert"_s, kEmitente, u"--out"_s, pfx(),
                              u"--password"_s, kSenha});
        if (!cert.waitForFinished(60000) || cert.exitCode() != 0) {
            erro = u"certificado não emitido: "_s + QString::fromUtf8(cert.readAllStandardError());
            return false;
        }
        const QString portas = m_pasta.filePath(u"portas.json"_s);
        m_processo.start(programa, {u"--port"_s, u"0"_s, u"--control-port"_s, u"-1"_s, u"--state"_s, estado,
                                    u"--reset"_s, u"--port-file"_s, portas, u"--csc"_s,
                                    kEmitente + u':' + kIdCSC + u':' + kCSC});
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 60000 && m_processo.state() != QProcess::NotRunning) {
            QFile f(portas);
            if (f.open(QIODevice::ReadOnly)) {
                const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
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
    ~Simulador()
    {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.terminate();
            if (!m_processo.waitForFinished(10000)) m_processo.kill();
        }
    }
    QString pfx() const { return m_pasta.filePath(u"cert.pfx"_s); }
    QString ca() const { return m_ca; }
    QString url() const { return u"https://127.0.0.1:%1/ws/NFeAutorizacao4"_s.arg(m_porta); }

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    int m_porta = 0;
    QString m_ca;
};

// The issuer's wall clock (UTC-3), whatever the machine's zone: an NFC-e must be sent at once.
QDateTime agoraSP()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(-60 - 3 * 3600);
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
}

TEST(NotasFiscaisSimulador, NFCeAssinadaEAutorizada)
{
    if (!QFile::exists(pastaCompartilhada() + u"/tools/sefaz-sim/sefaz-sim"_s))
        GTEST_SKIP() << "simulador da SEFAZ indisponível";
    Simulador sim;
    QString erro;
    ASSERT_TRUE(sim.iniciar(erro)) << erro;

    DonoSimulador dono(sim.pfx(), sim.ca());
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    TNFe n = documentoBase(65);
    n.Emit.CNPJCPF = kEmitente;
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    n.Ide.dEmi = agoraSP();
    n.Ide.nNF = 321;
    n.Ide.cNF = 58203917;
    n.Det[0].Prod.xProd = u"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;
    nota.NFe() = n;
    nota.Assinar();
    nota.Validar();

    QString doc = nota.XMLAssinado();
    if (doc.startsWith(u"<?xml")) doc.remove(0, doc.indexOf(u"?>") + 2);
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                         u"<indSinc>1</indSinc>"_s + doc + u"</enviNFe>"_s;
    const QString envelope =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        u"<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"_s
        + lote + u"</nfeDadosMsg></soap12:Body></soap12:Envelope>"_s;
    const QString resposta = dono.SSL().Enviar(envelope, sim.url(), {});
    const QString prot = trecho(resposta, u"<infProt"_s, u"</infProt>"_s);
    EXPECT_TRUE(prot.contains(u"<cStat>100</cStat>"_s)) << resposta;
    EXPECT_TRUE(prot.contains(u"<chNFe>"_s + nota.NumID() + u"</chNFe>"_s)) << resposta;
}

} // namespace
