/*
 * Builds a small certificate authority with the openssl tool and runs two loopback servers for
 * client tests: an HTTPS server with configurable answers and an HTTP proxy that opens CONNECT
 * tunnels. Both use the same pattern, an acceptor thread that starts one thread per connection,
 * and share the socket and header helpers. Requests, answers and tunnels are kept under a mutex
 * because tests touch them while connections run. Polls and read timeouts keep the waits short, so
 * the destructors can stop and join the threads.
 */
#include "testsupport/servidor_tls.h"

#include <QFile>
#include <QProcess>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quorel::teste {

// ---- PkiTeste --------------------------------------------------------------------------------

void PkiTeste::openssl(const QStringList& argumentos) const
{
    // Runs in the certificate folder, which is why the callers pass bare file names. A missing
    // tool, a timeout of one minute or a non-zero exit throws with the tool's error text.
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("openssl"), argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + argumentos.join(u' ').toStdString() + ": "
                                 + p.readAllStandardError().toStdString());
}

PkiTeste::PkiTeste()
{
    if (!m_dir.isValid()) throw std::runtime_error("pasta temporária");
    // The authority comes first, since ca.key and ca.pem sign what follows. -nodes leaves the keys
    // unencrypted, so no command stops to ask for a password.
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3650",
             "-subj", "/C=BR/O=Quorel Testes/CN=Autoridade de Teste"});
    openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "servidor.key", "-out", "servidor.csr", "-subj",
             "/C=BR/CN=localhost"});
    QFile ext(m_dir.filePath(QStringLiteral("servidor.ext")));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    openssl({"x509", "-req", "-in", "servidor.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
             "servidor.pem", "-days", "365", "-extfile", "servidor.ext"});
}

// Makes a key and a request, signs it with the test authority and packs the result as PKCS#12
// under the given password. nome is the base of the file names, so using it again overwrites the
// earlier files.
PkiTeste::Cliente PkiTeste::emitirCliente(const QString& nome, const QString& cn, const QByteArray& senha,
                                          const QString& cnpj, const QString& cpf, bool legado)
{
    openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", nome + ".key", "-out", nome + ".csr", "-subj",
             "/C=BR/O=ICP-Brasil/CN=" + cn});
    QStringList nomes;
    if (!cnpj.isEmpty()) nomes << QStringLiteral("otherName:2.16.76.1.3.3;OCTETSTRING:") + cnpj;
    if (!cpf.isEmpty())
        // Birth date (8 digits), then the CPF, then the remaining fields of the layout.
        nomes << QStringLiteral("otherName:2.16.76.1.3.1;OCTETSTRING:01011980") + cpf + QStringLiteral("00000000000000000000");
    QStringList assinar {"x509", "-req", "-in", nome + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", nome + ".pem", "-days", "365"};
    // With neither number given the certificate has no alternative names, and no extension file is
    // passed.
    if (!nomes.isEmpty()) {
        QFile ext(m_dir.filePath(nome + QStringLiteral(".ext")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=" + nomes.join(u',').toUtf8() + "\n");
        ext.close();
        assinar << "-extfile" << nome + ".ext";
    }
    openssl(assinar);
    QStringList exportar {"pkcs12", "-export", "-inkey", nome + ".key", "-in", nome + ".pem", "-certfile", "ca.pem",
                          "-out", nome + ".pfx", "-passout", "pass:" + QString::fromUtf8(senha)};
    // Makes OpenSSL 3 write the container with the older algorithms, for testing readers against
    // such files.
    if (legado) exportar << "-legacy";
    openssl(exportar);
    QFile pfx(m_dir.filePath(nome + QStringLiteral(".pfx")));
    pfx.open(QIODevice::ReadOnly);
    // The container is returned as bytes, but the certificate as a path into the folder.
    return {pfx.readAll(), m_dir.filePath(nome + QStringLiteral(".pem"))};
}

// Signed by its own key and not by the test authority, so a ServidorTlsTeste that demands client
// certificates refuses it.
PkiTeste::Cliente PkiTeste::emitirAutoassinado(const QString& nome, const QString& cn, const QByteArray& senha)
{
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", nome + ".key", "-out", nome + ".pem",
             "-days", "365", "-subj", "/C=BR/CN=" + cn});
    openssl({"pkcs12", "-export", "-inkey", nome + ".key", "-in", nome + ".pem", "-out", nome + ".pfx", "-passout",
             "pass:" + QString::fromUtf8(senha)});
    QFile pfx(m_dir.filePath(nome + QStringLiteral(".pfx")));
    pfx.open(QIODevice::ReadOnly);
    return {pfx.readAll(), m_dir.filePath(nome + QStringLiteral(".pem"))};
}

// ---- Sockets ---------------------------------------------------------------------------------

namespace {

// Returns a listening socket that the caller must close, and puts the port chosen by the system in
// porta. On failure the socket is closed here before the throw.
int escutarLoopback(quint16& porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    end.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("não foi possível escutar em 127.0.0.1");
    }
    socklen_t n = sizeof end;
    getsockname(fd, reinterpret_cast<sockaddr*>(&end), &n);
    porta = ntohs(end.sin_port);
    return fd;
}

// Waits for a connection while not asked to stop; -1 when stopping.
int aceitarAte(int escuta, const std::atomic<bool>& parar)
{
    while (!parar) {
        pollfd p {escuta, POLLIN, 0};
        // Waking every 50 ms bounds how long a stop can go unnoticed. A failed accept, for example
        // when the client has already gone, just leads to another round.
        if (::poll(&p, 1, 50) > 0) {
            const int fd = ::accept(escuta, nullptr, nullptr);
            if (fd >= 0) return fd;
        }
    }
    return -1;
}

void definirTempoLeitura(int fd, int ms)
{
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000. The read loops
    // rely on this timeout to return regularly and look at the stop flag.
    timeval tv {ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Splits a request head into method, target, version and headers.
void lerCabecalho(const QByteArray& cabeca, RequisicaoRecebida& r)
{
    // Splitting at the line feed and trimming removes the CR. value() gives empty fields for a
    // short or empty request line, so a broken head does not fail here.
    const QList<QByteArray> linhas = cabeca.split('\n');
    const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
    r.metodo = partes.value(0);
    r.alvo = partes.value(1);
    r.versao = partes.value(2);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas[i].trimmed();
        const qsizetype p = linha.indexOf(':');
        // The first colon divides name and value: "Host: a:80" gives "Host" and "a:80". Lines
        // without a colon, or with nothing before it, are skipped.
        if (p > 0) r.cabecalhos << qMakePair(linha.left(p).trimmed(), linha.mid(p + 1).trimmed());
    }
}

const char* textoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    // The phrase is only for reading; the number in the reply is still the one asked for.
    default: return "Status";
    }
}

} // namespace

// The first header of that name wins, in any letter case. A missing header and an empty one both
// give an empty result; temCabecalho() tells them apart.
QByteArray RequisicaoRecebida::cabecalho(const QByteArray& nome) const
{
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
}

bool RequisicaoRecebida::temCabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- ServidorTlsTeste ------------------------------------------------------------------------

struct ContextoTls {
    SSL_CTX* ctx = nullptr;
    ~ContextoTls() { SSL_CTX_free(ctx); }
};

ServidorTlsTeste::ServidorTlsTeste(const PkiTeste& pki, bool exigirCertificadoCliente)
    : m_ctx(std::make_shared<ContextoTls>())
{
    m_ctx->ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_file(m_ctx->ctx, pki.servidorPem().toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(m_ctx->ctx, pki.servidorChave().toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_load_verify_locations(m_ctx->ctx, pki.caPem().toLocal8Bit().constData(), nullptr) != 1)
        throw std::runtime_error("certificado do servidor de teste");
    // SSL_VERIFY_PEER alone would still accept a client that sends no certificate; the second flag
    // makes the handshake fail then. With SSL_VERIFY_NONE none is requested.
    SSL_CTX_set_verify(m_ctx->ctx,
                       exigirCertificadoCliente ? SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT : SSL_VERIFY_NONE,
                       nullptr);
    // The authority's name is sent with the certificate request, so a client can choose a matching
    // certificate.
    SSL_CTX_set_client_CA_list(m_ctx->ctx, SSL_load_client_CA_file(pki.caPem().toLocal8Bit().constData()));
    m_escuta = escutarLoopback(m_porta);
    m_aceitador = std::thread([this] { aceitar(); });
}

ServidorTlsTeste::~ServidorTlsTeste()
{
    {
        // The flag changes under the mutex so that a thread about to sleep in atender() cannot
        // test it, miss the notification and wait out its full delay.
        std::lock_guard g(m_trava);
        m_parar = true;
    }
    m_acordar.notify_all();
    // Once the acceptor has ended, no thread adds to m_conexoes and it can be walked without the
    // lock.
    if (m_aceitador.joinable()) m_aceitador.join();
    for (auto& t : m_conexoes)
        if (t.joinable()) t.join();
    ::close(m_escuta);
}

QString ServidorTlsTeste::url(const QString& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_porta).arg(caminho);
}

// Sets the fallback answer. A handler from responderCom() comes before an answer set for the path,
// and that before this one.
void ServidorTlsTeste::responder(const RespostaTeste& resposta)
{
    std::lock_guard g(m_trava);
    m_padrao = resposta;
}

// The path is matched without its query: "/a?x=1" finds the answer set for "/a".
void ServidorTlsTeste::responderEm(const QByteArray& caminho, const RespostaTeste& resposta)
{
    std::lock_guard g(m_trava);
    m_porCaminho[caminho] = resposta;
}

// The handler runs on the connection threads, possibly several at once, so it must guard any state
// it shares.
void ServidorTlsTeste::responderCom(std::function<RespostaTeste(const RequisicaoRecebida&)> atendente)
{
    std::lock_guard g(m_trava);
    m_atendente = std::move(atendente);
}

QList<RequisicaoRecebida> ServidorTlsTeste::requisicoes() const
{
    std::lock_guard g(m_trava);
    return m_requisicoes;
}

void ServidorTlsTeste::aceitar()
{
    while (true) {
        const int fd = aceitarAte(m_escuta, m_parar);
        if (fd < 0) return;
        // Finished threads stay in the vector until the destructor joins them.
        m_conexoes.emplace_back([this, fd] { atender(fd); });
    }
}

void ServidorTlsTeste::atender(int fd)
{
    SSL* ssl = SSL_new(m_ctx->ctx);
    SSL_set_fd(ssl, fd);
    definirTempoLeitura(fd, 100);
    int r;
    const auto inicio = std::chrono::steady_clock::now();
    // The read timeout makes SSL_accept return early. Such a return is retried, for at most ten
    // seconds in all, while any other error ends the attempt.
    while ((r = SSL_accept(ssl)) != 1) {
        const int e = SSL_get_error(ssl, r);
        const bool esperar = (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE
                              || (e == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)));
        if (!esperar || m_parar || std::chrono::steady_clock::now() - inicio > std::chrono::seconds(10)) break;
    }
    if (r != 1) {
        // Counts each handshake that did not finish, whether for a refused certificate, a lost
        // client, the time limit or a stop.
        ++m_recusados;
        ERR_clear_error();
        SSL_free(ssl);
        ::close(fd);
        return;
    }
    QString sujeito;
    // This call hands over a reference of its own, hence the X509_free. It gives null when the
    // client sent no certificate, and the subject then stays empty.
    if (X509* cert = SSL_get1_peer_certificate(ssl)) {
        char texto[512];
        X509_NAME_oneline(X509_get_subject_name(cert), texto, sizeof texto);
        sujeito = QString::fromUtf8(texto);
        X509_free(cert);
    }

    // Lives across requests, because a read may already bring the start of the next one on the
    // same connection.
    QByteArray buffer;
    bool aberta = true;
    while (aberta && !m_parar) {
        // One request: the head, then Content-Length bytes of body.
        qsizetype fimCabeca;
        while ((fimCabeca = buffer.indexOf("\r\n\r\n")) < 0) {
            char bloco[16384];
            const int n = SSL_read(ssl, bloco, sizeof bloco);
            if (n > 0) {
                buffer.append(bloco, n);
                continue;
            }
            const int e = SSL_get_error(ssl, n);
            // A timeout here only means an idle connection, which is kept open until the client
            // leaves or the server stops.
            if ((e == SSL_ERROR_WANT_READ || (e == SSL_ERROR_SYSCALL && errno == EAGAIN)) && !m_parar) continue;
            aberta = false;
            break;
        }
        if (!aberta) break;
        RequisicaoRecebida req;
        lerCabecalho(buffer.left(fimCabeca), req);
        req.sujeitoCliente = sujeito;
        buffer.remove(0, fimCabeca + 4);
        // A request without Content-Length gives 0 and so an empty body.
        const qsizetype tamanho = req.cabecalho("Content-Length").toLongLong();
        while (buffer.size() < tamanho && !m_parar) {
            char bloco[16384];
            const int n = SSL_read(ssl, bloco, sizeof bloco);
            if (n > 0)
                buffer.append(bloco, n);
            else if (SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ && errno != EAGAIN)
                break;
        }
        req.corpo = buffer.left(tamanho);
        buffer.remove(0, tamanho);

        RespostaTeste resposta;
        std::function<RespostaTeste(const RequisicaoRecebida&)> atendente;
        {
            std::lock_guard g(m_trava);
            // Recorded before the answer is sent, so a client that has its reply finds the request
            // in requisicoes().
            m_requisicoes << req;
            const QByteArray caminho = req.alvo.split('?').value(0);
            resposta = m_porCaminho.value(caminho, m_padrao);
            // The handler is copied and called after the lock is released. Otherwise a slow one
            // would block the other connections, and one that calls requisicoes() would deadlock.
            atendente = m_atendente;
        }
        if (atendente) resposta = atendente(req);
        if (resposta.atrasoMs > 0) {
            // The answer is held back as long as asked, or until the server stops.
            std::unique_lock g(m_trava);
            // The mutex is released during the wait, so other connections go on meanwhile.
            m_acordar.wait_for(g, std::chrono::milliseconds(resposta.atrasoMs), [this] { return m_parar.load(); });
        }
        // Closing without an answer comes after the delay, so the two settings can be combined.
        if (resposta.fecharSemResponder || m_parar) break;
        // The connection stays open for more requests, so Content-Length is what tells the client
        // where the body ends.
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + textoStatus(resposta.status)
            + "\r\nContent-Type: " + resposta.contentType + "\r\nContent-Length: "
            + QByteArray::number(resposta.corpo.size()) + "\r\n\r\n" + resposta.corpo;
        if (SSL_write(ssl, saida.constData(), static_cast<int>(saida.size())) <= 0) break;
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
    ::close(fd);
}

// ---- ProxyTeste ------------------------------------------------------------------------------

ProxyTeste::ProxyTeste(const QByteArray& usuario, const QByteArray& senha)
{
    // Keeps the exact header value expected: user "a" with password "b" gives "Basic YTpi". An
    // empty user leaves it empty, and no login is demanded.
    if (!usuario.isEmpty()) m_autorizacao = "Basic " + QByteArray(usuario + ':' + senha).toBase64();
    m_escuta = escutarLoopback(m_porta);
    m_aceitador = std::thread([this] { aceitar(); });
}

ProxyTeste::~ProxyTeste()
{
    // Needs neither lock nor notification, since the proxy's threads only sleep in short polls and
    // reads.
    m_parar = true;
    if (m_aceitador.joinable()) m_aceitador.join();
    for (auto& t : m_conexoes)
        if (t.joinable()) t.join();
    ::close(m_escuta);
}

QList<QByteArray> ProxyTeste::tuneis() const
{
    std::lock_guard g(m_trava);
    return m_tuneis;
}

void ProxyTeste::aceitar()
{
    while (true) {
        const int fd = aceitarAte(m_escuta, m_parar);
        if (fd < 0) return;
        m_conexoes.emplace_back([this, fd] { atender(fd); });
    }
}

void ProxyTeste::atender(int fd)
{
    definirTempoLeitura(fd, 100);
    QByteArray cabeca;
    // A read timeout shows as EAGAIN and is retried; the end of the connection or another error
    // leaves the head incomplete.
    while (!cabeca.contains("\r\n\r\n") && !m_parar) {
        char bloco[4096];
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
        if (n > 0)
            cabeca.append(bloco, n);
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    RequisicaoRecebida req;
    lerCabecalho(cabeca, req);
    const QList<QByteArray> hostPorta = req.alvo.split(':');
    // The target must be host:port, as in "localhost:443". Whatever fails one of these tests gets
    // the same 407 and is counted.
    if (req.metodo != "CONNECT" || hostPorta.size() != 2
        || (!m_autorizacao.isEmpty() && req.cabecalho("Proxy-Authorization") != m_autorizacao)) {
        ++m_recusados;
        const QByteArray resposta = "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                    "Proxy-Authenticate: Basic realm=\"teste\"\r\nContent-Length: 0\r\n\r\n";
        ::send(fd, resposta.constData(), static_cast<size_t>(resposta.size()), MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    const int destino = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_port = htons(static_cast<quint16>(hostPorta[1].toUInt()));
    // No names are looked up: apart from localhost, the host must be a dotted IPv4 address.
    inet_pton(AF_INET, hostPorta[0] == "localhost" ? "127.0.0.1" : hostPorta[0].constData(), &end.sin_addr);
    // An unreachable target gives 502 and appears neither in tuneis() nor among the refusals.
    if (::connect(destino, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0) {
        const QByteArray resposta = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        ::send(fd, resposta.constData(), static_cast<size_t>(resposta.size()), MSG_NOSIGNAL);
        ::close(destino);
        ::close(fd);
        return;
    }
    {
        // Listed before the client is told that the tunnel is open, so it is there as soon as the
        // client goes on.
        std::lock_guard g(m_trava);
        m_tuneis << req.alvo;
    }
    const QByteArray ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    ::send(fd, ok.constData(), static_cast<size_t>(ok.size()), MSG_NOSIGNAL);
    // Relays both ways until one side closes.
    pollfd p[2] = {{fd, POLLIN, 0}, {destino, POLLIN, 0}};
    bool aberto = true;
    while (aberto && !m_parar) {
        if (::poll(p, 2, 50) <= 0) continue;
        for (int i = 0; i < 2 && aberto; ++i) {
            // Hang-ups and errors lead to a read too, since recv is what reports the end.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char bloco[16384];
            const ssize_t n = ::recv(p[i].fd, bloco, sizeof bloco, 0);
            // p[1 - i] is the opposite side. The end of either side, or an incomplete send, closes
            // both directions.
            if (n <= 0 || ::send(p[1 - i].fd, bloco, static_cast<size_t>(n), MSG_NOSIGNAL) != n) aberto = false;
        }
    }
    ::close(destino);
    ::close(fd);
}

} // namespace quorel::teste
