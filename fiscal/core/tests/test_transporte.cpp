// HTTPS SOAP exchanges through the facade and the libcurl back end, against a loopback TLS server
// that demands a client certificate from the test authority.
#include "base/libcurl.h"
#include "testsupport/espera.h"
#include "apoio_ssl.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// The client's result is compared with this whole envelope, so Enviar is expected to hand back the
// body as received, with nothing extracted from it.
const QByteArray kResposta = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<retConsStatServ><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo></retConsStatServ>"
                             "</soap:Body></soap:Envelope>";
const QString kPedido = QStringLiteral("<soap12:Envelope><soap12:Body><consStatServ/></soap12:Body></soap12:Envelope>");

// A loopback port with nobody listening.
quint16 portaFechada()
{
    // The port number comes from the kernel: the zeroed address leaves sin_port at 0, bind then
    // picks a free port, and getsockname reads back which one. Without that second call the
    // structure would still hold 0. The socket is never put into listening state, so a connection
    // to the port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&end), sizeof end);
    socklen_t n = sizeof end;
    getsockname(fd, reinterpret_cast<sockaddr*>(&end), &n);
    ::close(fd);
    // The port sits in the structure in network byte order and the URL needs host order. Port 8080
    // is stored as bytes 1F 90, which a little-endian machine would read as 36895 without ntohs.
    return ntohs(end.sin_port);
}

// GoogleTest builds a new fixture for each test, so request counts start at zero and settings
// changed on ssl do not leak into the next test. Members are destroyed in reverse order, so the
// client goes away before the server it talks to.
class Transporte : public ::testing::Test {
protected:
    void SetUp() override
    {
        servidor = std::make_unique<ServidorTlsTeste>(pki());
        // This is the answer for paths without their own entry; responderEm sets one for a single
        // path.
        servidor->responder({200, kResposta});
        ssl = sslOpenSSL(clienteEmpresa().pfx, "1234");
        // The server's certificate comes from the test authority, so without this file
        // verification would fail before a request is sent.
        ssl->ArquivoCertificadosCA = pki().caPem();
    }

    // Leaves content type, authorization and the result check at the defaults of Enviar. Tests
    // that need other values call Enviar directly, and expected failures are read by wrapping the
    // call in mensagemDe.
    QString enviar(const QString& url, const QString& acao = {})
    {
        return ssl->Enviar(kPedido, url, acao);
    }

    std::unique_ptr<ServidorTlsTeste> servidor;
    std::unique_ptr<TDFeSSL> ssl;
};

TEST_F(Transporte, PostSoapComCertificadoDoCliente)
{
    const QString resposta = enviar(servidor->url(QStringLiteral("/ws/NFeStatusServico4.asmx")),
                                    QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"));
    EXPECT_EQ(resposta, QString::fromUtf8(kResposta));
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_TRUE(ssl->SSLHttpClass().HeaderResp.contains(QStringLiteral("Content-Type: application/soap+xml; charset=utf-8")));

    const auto reqs = servidor->requisicoes();
    // An ASSERT, not an EXPECT, because first() on an empty list is invalid and the test must stop
    // here. The reference below points into reqs, which therefore has to stay in scope.
    ASSERT_EQ(reqs.size(), 1);
    const RequisicaoRecebida& r = reqs.first();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.versao, "HTTP/1.1");
    EXPECT_EQ(r.alvo, "/ws/NFeStatusServico4.asmx");
    EXPECT_EQ(r.corpo, kPedido.toUtf8());
    EXPECT_EQ(r.cabecalho("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(r.cabecalho("User-Agent"), "Synapse OpenSSL VORa/1.0");
    // The caller passes the action bare and the header carries it inside double quotes.
    EXPECT_EQ(r.cabecalho("SOAPAction"), "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
    // For a URL with a port other than the scheme's default, libcurl by itself would write host
    // and port here, so this pins an explicitly set header.
    EXPECT_EQ(r.cabecalho("Host"), "127.0.0.1"); // no port
    // With an Expect header the client could hold back the body while waiting for an interim
    // reply.
    EXPECT_FALSE(r.temCabecalho("Expect"));
    // The subject is what the server saw in the handshake, which proves that the certificate from
    // the PFX was presented and not merely loaded.
    EXPECT_TRUE(r.sujeitoCliente.contains(QLatin1StringView("EMPRESA TESTE LTDA"))) << qPrintable(r.sujeitoCliente);
}

TEST_F(Transporte, SemAcaoNaoHaSoapActionEAutorizacaoVaiNoCabecalho)
{
    ssl->Enviar(kPedido, servidor->url(), {}, QStringLiteral("text/xml"), QStringLiteral("Bearer abc"));
    // value(0) gives an empty record when no request arrived, so the checks below fail instead of
    // reading out of bounds.
    const RequisicaoRecebida r = servidor->requisicoes().value(0);
    EXPECT_FALSE(r.temCabecalho("SOAPAction"));
    EXPECT_EQ(r.cabecalho("Content-Type"), "text/xml");
    EXPECT_EQ(r.cabecalho("Authorization"), "Bearer abc");
    // An empty body is a GET.
    ssl->Enviar({}, servidor->url(QStringLiteral("/consulta")), {});
    EXPECT_EQ(servidor->requisicoes().value(1).metodo, "GET");
}

TEST_F(Transporte, VersoesTlsPedidas)
{
    for (TSSLType versao : {LT_TLSv1_2, LT_TLSv1_3, LT_all}) {
        // The same object is reused, so a change of SSLType has to take effect on the next send.
        ssl->SSLType = versao;
        EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta)) << NomeTSSLType(versao).toStdString();
    }
    ssl->SSLType = LT_SSLv3;
    const QString msg = mensagemDe([&] { enviar(servidor->url()); });
    EXPECT_TRUE(msg.contains(QStringLiteral("OpenSSL 3"))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral(", não suporta LT_SSLv3"))) << qPrintable(msg);
    EXPECT_EQ(servidor->requisicoes().size(), 3); // nothing was sent for the refused version
}

TEST_F(Transporte, CertificadoDoServidorVerificadoPorPadrao)
{
    ssl->ArquivoCertificadosCA.clear(); // the system's authorities do not know the test one
    const QString msg = mensagemDe([&] { enviar(servidor->url()); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: "))) << qPrintable(msg);
    // The host named, and where the authorities' chain goes.
    EXPECT_TRUE(msg.contains(QStringLiteral("O certificado do servidor %1 não é confiável").arg(QUrl(servidor->url()).host())))
        << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("Configurações o arquivo das autoridades certificadoras"))) << qPrintable(msg);
    // The handshake fails first, so the request and its contents do not reach a server that could
    // not be verified.
    EXPECT_TRUE(servidor->requisicoes().isEmpty());

    // This drops the check of the server alone; the client certificate is still presented, since
    // this server demands it.
    ssl->VerificarCertificadoServidor = false;
    EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta));
}

TEST_F(Transporte, SemCertificadoDoClienteOServidorRecusa)
{
    ssl->UseCertificateHTTP = false;
    const QString msg = mensagemDe([&] { enviar(servidor->url()); });
    // HTTP code 0 means that no response status was received, as the refusal came during the TLS
    // exchange.
    EXPECT_TRUE(msg.contains(QStringLiteral("\nErro HTTP: 0\nURL: ") + servidor->url() + u'\n')) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("exige o certificado digital do cliente"))) << qPrintable(msg);
    EXPECT_FALSE(ssl->CertificadoLido()); // not loaded for an exchange that does not present it
    EXPECT_TRUE(servidor->requisicoes().isEmpty());

    // A certificate from another authority is refused as well.
    const auto estranho = pki().emitirAutoassinado(QStringLiteral("estranho"), QStringLiteral("ESTRANHO"), "1");
    // A second client is used here, with UseCertificateHTTP left at its default, so this refusal
    // concerns the issuer and not a missing certificate.
    auto outro = sslOpenSSL(estranho.pfx, "1");
    outro->ArquivoCertificadosCA = pki().caPem();
    EXPECT_TRUE(mensagemDe([&] { outro->Enviar(kPedido, servidor->url(), {}); })
                    .contains(QStringLiteral("exige o certificado digital do cliente")));
    EXPECT_GE(servidor->handshakesRecusados(), 1);
}

TEST_F(Transporte, CodigosDeResultado)
{
    // 202 counts as success while 203 below does not, so the check accepts particular codes and
    // not the whole 2xx range.
    servidor->responderEm("/aceito", {202, "<ok/>"});
    EXPECT_EQ(ssl->Enviar(kPedido, servidor->url(QStringLiteral("/aceito")), {}), QStringLiteral("<ok/>"));
    for (int codigo : {203, 500}) {
        servidor->responderEm("/falha", {codigo, "<soap:Fault>falhou</soap:Fault>"});
        const QString url = servidor->url(QStringLiteral("/falha"));
        const QString msg = mensagemDe([&] { ssl->Enviar(kPedido, url, {}); });
        // Internal code 0 with a nonzero HTTP code says that the transfer worked and the server
        // answered with a failure. For 203 the message starts "Erro Interno: 0", then "Erro HTTP:
        // 203", then the URL, each on its own line.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: 0\nErro HTTP: %1\nURL: %2\n").arg(codigo).arg(url)))
            << qPrintable(msg);
        EXPECT_TRUE(msg.endsWith(QStringLiteral("\n<soap:Fault>falhou</soap:Fault>"))) << qPrintable(msg);
        // Without the check the body comes back.
        EXPECT_EQ(ssl->Enviar(kPedido, url, {}, {}, {}, false), QStringLiteral("<soap:Fault>falhou</soap:Fault>"));
    }
}

TEST_F(Transporte, TempoEsgotadoEmMilissegundos)
{
    // The last value delays the answer by 3000 ms, well past the 2500 ms bound below, so a client
    // that ignored its limit would fail the test.
    servidor->responder({200, kResposta, "application/soap+xml", 3000});
    ssl->TimeOut = 300;
    QElapsedTimer relogio;
    relogio.start();
    const QString msg = mensagemDe([&] { enviar(servidor->url()); });
    EXPECT_LT(relogio.elapsed(), 2500); // the 300 ms limit ended it, not the server's answer
    // 28 is libcurl's own code for a timed-out operation.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: 28\nErro HTTP: 0\n"))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("Tempo de espera esgotado: o servidor não respondeu em 300 ms")))
        << qPrintable(msg);
}

TEST_F(Transporte, ConexaoRecusada)
{
    const QString url = QStringLiteral("https://127.0.0.1:%1/ws").arg(portaFechada());
    const QString msg = mensagemDe([&] { enviar(url); });
    // 111 is the Linux errno for a refused connection, so the system's error is reported here and
    // not libcurl's general connect code, 7.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: 111\nErro HTTP: 0\nURL: ") + url + u'\n')) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("Conexão recusada pelo servidor"))) << qPrintable(msg);
    EXPECT_EQ(ssl->InternalErrorCode(), 111);
}

// Without libcurl an exchange fails as a transfer failure does, its reason the loader's.
TEST_F(Transporte, SemLibcurlOErroDizPorQue)
{
    // A named local keeps the substitution in place during the send below.
    BibliotecaDoProcesso::Substituta semCurl(libcurl::biblioteca(), "libquorel-nao-existe.so.1");
    const QString url = servidor->url();
    const QString msg = mensagemDe([&] { enviar(url); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: 2\nErro HTTP: 0\nURL: ") + url + u'\n')) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("A biblioteca libquorel-nao-existe.so.1 não pôde ser carregada: ")))
        << qPrintable(msg);
    EXPECT_TRUE(servidor->requisicoes().isEmpty());
}

TEST_F(Transporte, PeloProxyComUsuarioESenha)
{
    ProxyTeste proxy("loja", "segredo");
    ssl->ProxyHost = QStringLiteral("127.0.0.1");
    ssl->ProxyPort = QString::number(proxy.porta());
    ssl->ProxyUser = QStringLiteral("loja");
    ssl->ProxyPass = QStringLiteral("segredo");
    EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta));
    // The proxy sees just the host and port of the tunnel. TLS runs inside it up to the server, so
    // the client certificate still reaches the server.
    EXPECT_EQ(proxy.tuneis(), QList<QByteArray> {QStringLiteral("127.0.0.1:%1").arg(servidor->porta()).toLatin1()});
    EXPECT_EQ(servidor->requisicoes().value(0).cabecalho("Host"), "127.0.0.1");

    ssl->ProxyPass = QStringLiteral("errada");
    const QString msg = mensagemDe([&] { enviar(servidor->url()); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro Interno: "))) << qPrintable(msg);
    EXPECT_EQ(proxy.recusados(), 1);
    // Still the one request from the successful send: the proxy turned the second away before a
    // tunnel to the server existed.
    EXPECT_EQ(servidor->requisicoes().size(), 1);
}

TEST_F(Transporte, EnvioPorThreadEsperaOTempoEmMilissegundos)
{
    ssl->TimeOutPorThread = true;
    EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta));

    servidor->responderEm("/lento", {200, kResposta, "application/soap+xml", 4000});
    // Below one second on purpose: an integer division by 1000 would turn 999 into 0 and end the
    // wait at once.
    ssl->TimeOut = 999;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(mensagemDe([&] { enviar(servidor->url(QStringLiteral("/lento"))); }),
              QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    EXPECT_GE(relogio.elapsed(), 900); // waited the 999 ms, not a truncated 0 s

    // The abandoned send was aborted and let go of the lock: the next one does not wait for the
    // slow answer.
    ssl->TimeOut = 5000;
    EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta));
    // The clock was not restarted, so this covers the 999 ms wait plus the new send. Waiting for
    // the slow answer would take the total to about 4000 ms, and the 5000 ms limit would let that
    // pass unnoticed without this bound.
    EXPECT_LT(relogio.elapsed(), 3500);

    servidor->responderEm("/erro", {500, "<erro/>"});
    // A failure inside the sending thread reaches the caller with its usual text behind an added
    // prefix.
    EXPECT_TRUE(mensagemDe([&] { enviar(servidor->url(QStringLiteral("/erro"))); })
                    .startsWith(QStringLiteral("Erro na thread de envio: Erro Interno: 0\nErro HTTP: 500")));
}

TEST_F(Transporte, EnvioAbortadoDeOutraThreadLiberaAFila)
{
    // The answer would come only after ten minutes: an abort is the only way the send ends, and
    // the next send does not wait for the slow one.
    servidor->responderEm("/lento", {200, kResposta, "application/soap+xml", 600000});
    // Twenty minutes, twice the server's delay, so the timeout cannot be what ends the send.
    ssl->TimeOut = 1200000;
    QString erro;
    std::thread envio([&] { erro = mensagemDe([&] { enviar(servidor->url(QStringLiteral("/lento"))); }); });
    // The abort has to wait until the server has recorded the request; called sooner, it could
    // come before the send was under way.
    EXPECT_TRUE(teste::esperarAte([&] { return !servidor->requisicoes().isEmpty(); }));
    ssl->SSLHttpClass().Abortar();
    // The join must come before erro is read, because the other thread writes it.
    envio.join();
    EXPECT_TRUE(erro.contains(QStringLiteral("Envio abortado"))) << qPrintable(erro);
    EXPECT_EQ(enviar(servidor->url()), QString::fromUtf8(kResposta));
}

TEST(TransporteCertificadoPorUrl, BaixaGuardaEmCacheEReusa)
{
    // The client certificate is what gets downloaded here, so the server cannot demand one for the
    // download.
    ServidorTlsTeste servidor(pki(), /*exigirCertificadoCliente*/ false);
    const auto& cliente = clienteEmpresa();
    servidor.responderEm("/cert.pfx", {200, cliente.pfx, "application/x-pkcs12"});
    servidor.responderEm("/sumiu.pfx", {404, "nao ha"});
    QTemporaryDir dir;
    // The test does not create the certs folder, so storing the cache has to.
    const QString cache = dir.filePath(QStringLiteral("certs/empresa.pfx"));

    auto ssl = sslOpenSSL();
    ssl->ArquivoCertificadosCA = pki().caPem();
    ssl->setURLPFX(servidor.url(QStringLiteral("/cert.pfx")));
    ssl->setArquivoPFX(cache);
    ssl->setSenha("1234");
    ssl->CarregarCertificado();
    EXPECT_EQ(ssl->CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_EQ(lerArquivo(cache), cliente.pfx);
    EXPECT_TRUE(ssl->UseCertificateHTTP); // switched off only for the download
    EXPECT_EQ(servidor.requisicoes().size(), 1);

    // A cache far from its expiry is used without downloading again.
    auto outro = sslOpenSSL();
    outro->ArquivoCertificadosCA = pki().caPem();
    outro->setURLPFX(servidor.url(QStringLiteral("/cert.pfx")));
    outro->setArquivoPFX(cache);
    outro->setSenha("1234");
    outro->CarregarCertificado();
    EXPECT_EQ(outro->CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_EQ(servidor.requisicoes().size(), 1);

    auto falha = sslOpenSSL();
    falha->ArquivoCertificadosCA = pki().caPem();
    const QString url = servidor.url(QStringLiteral("/sumiu.pfx"));
    falha->setURLPFX(url);
    EXPECT_EQ(mensagemDe([&] { falha->CarregarCertificado(); }),
              QStringLiteral("Http erro 404, baixando Certificado de ") + url);
    // The flag has to be restored on the failure path too, or later sends from this object would
    // go out without the client certificate.
    EXPECT_TRUE(falha->UseCertificateHTTP);
}

} // namespace
