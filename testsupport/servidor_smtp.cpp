/*
 * Plays the server side of SMTP conversations on real sockets and hands finished messages to an
 * external MIME parser. One thread accepts connections and starts a thread for each; that thread
 * owns a channel which hides whether the bytes travel plain or over TLS, and walks through the
 * commands until the client quits, leaves or a configured failure ends the talk. Accepted messages
 * go into a list shared under a mutex. Blocking waits are cut into short polls, so that the stop
 * flag set by the destructor is soon seen.
 */
#include "testsupport/fontes.h"
#include "testsupport/servidor_smtp.h"

#include "testsupport/servidor_tls.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quorel::teste {

// Held through a shared_ptr, so the OpenSSL context is freed with its last owner, also when the
// server's constructor throws halfway. SSL_CTX_free accepts null.
struct ContextoSmtpTls {
    SSL_CTX* ctx = nullptr;
    ~ContextoSmtpTls() { SSL_CTX_free(ctx); }
};

namespace {

// One client connection: lines in and out, plain or over TLS.
class Canal {
public:
    Canal(int fd, const std::atomic<bool>& parar)
        : m_fd(fd)
        , m_parar(parar)
    {
    }
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and the
    // close below is needed in both modes. The TLS goodbye must go out before that.
    ~Canal()
    {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }

    // Runs the server side of the handshake on the open connection. After a false result the
    // channel is of no further use and the caller must return.
    bool iniciarTls(SSL_CTX* ctx)
    {
        m_ssl = SSL_new(ctx);
        SSL_set_fd(m_ssl, m_fd);
        if (SSL_accept(m_ssl) != 1) return false;
        // Plain bytes that the client sent ahead of the handshake are dropped, so they cannot be
        // taken for commands that came over TLS.
        m_buffer.clear();
        return true;
    }
    bool tls() const { return m_ssl != nullptr; }

    // A client that went away makes the write fail; the channel is then closed, and the next
    // read says so, ending the conversation.
    void escrever(const QByteArray& dados)
    {
        if (m_fechado) return;
        const long n = m_ssl ? SSL_write(m_ssl, dados.constData(), static_cast<int>(dados.size()))
                             : ::send(m_fd, dados.constData(), static_cast<size_t>(dados.size()), MSG_NOSIGNAL);
        // A partial write counts as a failure too: the rest is not sent again.
        if (n != dados.size()) m_fechado = true;
    }

    // A line without its CR LF; false when the client went away or the server stops.
    bool lerLinha(QByteArray& linha)
    {
        if (m_fechado) return false;
        for (;;) {
            // One read may bring several lines or half of one. The remainder stays in m_buffer for
            // the next call, so pipelined commands come out one at a time.
            const qsizetype p = m_buffer.indexOf("\r\n");
            if (p >= 0) {
                linha = m_buffer.left(p);
                m_buffer.remove(0, p + 2);
                return true;
            }
            // Bytes that OpenSSL has already decrypted no longer show on the socket. Polling while
            // some are pending could wait for data that is already here.
            if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
                pollfd pf {m_fd, POLLIN, 0};
                // The 100 ms limit exists only to look at m_parar again; a timeout is not an error
                // and the wait goes on.
                const int r = ::poll(&pf, 1, 100);
                if (m_parar) return false;
                if (r == 0) continue;
                if (r < 0) return false;
            }
            char bloco[16384];
            const long n = m_ssl ? SSL_read(m_ssl, bloco, sizeof bloco) : ::recv(m_fd, bloco, sizeof bloco, 0);
            if (n <= 0) return false;
            m_buffer.append(bloco, n);
        }
    }

    // Holds the connection open without a word until the client gives up or the server stops.
    void calar()
    {
        // What arrives is thrown away, straight from the socket even under TLS, since only the end
        // of the connection matters here.
        char lixo[4096];
        while (!m_parar) {
            pollfd pf {m_fd, POLLIN, 0};
            if (::poll(&pf, 1, 100) > 0 && ::recv(m_fd, lixo, sizeof lixo, 0) <= 0) return;
        }
    }

private:
    int m_fd;
    const std::atomic<bool>& m_parar;
    SSL* m_ssl = nullptr;
    bool m_fechado = false;
    QByteArray m_buffer;
};

// Gives the address of a MAIL or RCPT line: "MAIL FROM:<a@b> SIZE=9" yields "a@b", and "<>" yields
// an empty address. Without brackets it takes everything after the first colon, trimmed.
QByteArray entreColchetes(const QByteArray& linha)
{
    const qsizetype a = linha.indexOf('<'), b = linha.lastIndexOf('>');
    return a >= 0 && b > a ? linha.mid(a + 1, b - a - 1) : linha.mid(linha.indexOf(':') + 1).trimmed();
}

} // namespace

ServidorSmtpTeste::ServidorSmtpTeste()
    : ServidorSmtpTeste(Opcoes {})
{
}

ServidorSmtpTeste::ServidorSmtpTeste(Opcoes opcoes)
    : m_opcoes(std::move(opcoes))
{
    // Certificates are loaded before any socket or thread exists, so a throw here leaves nothing
    // running.
    if (m_opcoes.seguranca != Seguranca::Nenhuma) {
        if (!m_opcoes.pki) throw std::runtime_error("servidor SMTP com TLS sem certificados");
        m_ctx = std::make_shared<ContextoSmtpTls>();
        m_ctx->ctx = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(m_ctx->ctx, m_opcoes.pki->servidorPem().toLocal8Bit().constData(),
                                         SSL_FILETYPE_PEM)
                != 1
            || SSL_CTX_use_PrivateKey_file(m_ctx->ctx, m_opcoes.pki->servidorChave().toLocal8Bit().constData(),
                                           SSL_FILETYPE_PEM)
                != 1)
            throw std::runtime_error("certificado do servidor SMTP de teste");
    }
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one; getsockname then tells
    // which.
    if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(m_escuta, 16) != 0)
        throw std::runtime_error("não foi possível escutar em 127.0.0.1");
    socklen_t n = sizeof end;
    getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &n);
    m_porta = ntohs(end.sin_port);
    // Started last, because the thread reads the options, the context and the listening socket at
    // once.
    m_aceitador = std::thread([this] { aceitar(); });
}

ServidorSmtpTeste::~ServidorSmtpTeste()
{
    // The order matters: the acceptor is the one thread that adds to m_atendentes, so once it has
    // been joined the vector can be walked without the lock. The listening socket is closed when
    // nobody polls it any more.
    m_parar = true;
    if (m_aceitador.joinable()) m_aceitador.join();
    for (std::thread& t : m_atendentes)
        if (t.joinable()) t.join();
    ::close(m_escuta);
}

QList<MensagemSmtp> ServidorSmtpTeste::mensagens() const
{
    std::lock_guard trava(m_trava);
    return m_mensagens;
}

void ServidorSmtpTeste::aceitar()
{
    while (!m_parar) {
        pollfd p {m_escuta, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(m_escuta, nullptr, nullptr);
        if (fd < 0) continue;
        // Counting starts at 1, so "numero <= n" in atender() selects exactly the first n
        // connections, and n = 0 selects none.
        const int numero = ++m_conexoes;
        std::lock_guard trava(m_trava);
        m_atendentes.emplace_back([this, fd, numero] { atender(fd, numero); });
    }
}

// Holds one whole conversation on its own thread. The channel lives on the stack, so each return
// closes the connection.
void ServidorSmtpTeste::atender(int fd, int numero)
{
    Canal c(fd, m_parar);
    const Opcoes& o = m_opcoes;
    const bool derrubar = numero <= o.derrubarConexoes;
    // True means that the conversation must end without an answer. Dropping is tested before
    // silence, and the silent case returns only after the client left or the server stopped.
    auto falhaEm = [&](Fase f) {
        if (derrubar && o.faseDerrubar == f) return true; // closed at once
        if (o.faseSilencio == f) {
            c.calar();
            return true;
        }
        return false;
    };

    // With implicit TLS the handshake precedes every reply, the busy one included.
    if (o.seguranca == Seguranca::TlsImplicito && !c.iniciarTls(m_ctx->ctx)) return;
    if (numero <= o.ocupadoConexoes) {
        c.escrever("421 4.3.2 Servico ocupado, tente mais tarde\r\n");
        return;
    }
    if (falhaEm(Fase::Saudacao)) return;
    c.escrever("220 localhost ESMTP teste\r\n");

    const bool exigeLogin = !o.usuario.isEmpty();
    MensagemSmtp m;
    bool autenticado = false;
    QByteArray linha;
    while (c.lerLinha(linha)) {
        const QByteArray verbo = linha.split(' ').value(0).toUpper();
        if (verbo == "EHLO" || verbo == "HELO") {
            m.saudacao = linha.mid(5).trimmed();
            QByteArray r = "250-localhost\r\n";
            // STARTTLS is offered only while the channel is still plain; the client's second EHLO,
            // after the handshake, no longer shows it.
            if (o.seguranca == Seguranca::StartTls && !c.tls()) r += "250-STARTTLS\r\n";
            // Credentials only travel over TLS when the server has TLS at all.
            if (exigeLogin && (c.tls() || o.seguranca == Seguranca::Nenhuma)) r += "250-AUTH PLAIN LOGIN\r\n";
            r += "250 SIZE 52428800\r\n";
            // HELO knows no extensions, so the list built above is used for EHLO alone.
            c.escrever(verbo == "HELO" ? QByteArray("250 localhost\r\n") : r);
        } else if (verbo == "STARTTLS" && o.seguranca == Seguranca::StartTls && !c.tls()) {
            c.escrever("220 2.0.0 Pronto para TLS\r\n");
            if (!c.iniciarTls(m_ctx->ctx)) return;
            // A login made before the handshake does not carry over to the encrypted channel.
            autenticado = false;
        } else if (verbo == "AUTH") {
            const QList<QByteArray> p = linha.split(' ');
            const QByteArray mec = p.value(1).toUpper();
            QByteArray usuario, senha;
            if (mec == "PLAIN") {
                QByteArray b64 = p.value(2);
                // The credentials may come on the AUTH line itself or, after an empty challenge,
                // on the next one.
                if (b64.isEmpty()) {
                    c.escrever("334 \r\n");
                    if (!c.lerLinha(b64)) return;
                }
                // The decoded text is identity, NUL, user, NUL, password: "\0ana\0x1" splits into
                // "", "ana" and "x1". The identity is ignored.
                const QList<QByteArray> partes = QByteArray::fromBase64(b64).split('\0');
                usuario = partes.value(1);
                senha = partes.value(2);
            } else if (mec == "LOGIN") {
                QByteArray u = p.value(2), s;
                // The user name may come on the AUTH line, but the password is asked for in either
                // case.
                if (u.isEmpty()) {
                    c.escrever("334 VXNlcm5hbWU6\r\n");
                    if (!c.lerLinha(u)) return;
                }
                c.escrever("334 UGFzc3dvcmQ6\r\n");
                if (!c.lerLinha(s)) return;
                usuario = QByteArray::fromBase64(u);
                senha = QByteArray::fromBase64(s);
            } else {
                c.escrever("504 5.5.4 Mecanismo desconhecido\r\n");
                continue;
            }
            if (usuario == o.usuario && senha == o.senha) {
                autenticado = true;
                m.usuario = usuario;
                m.mecanismo = mec;
                c.escrever("235 2.7.0 Autenticado\r\n");
            } else {
                // Counts wrong credentials only, not an unknown mechanism or a MAIL without login.
                ++m_loginsRecusados;
                c.escrever("535 5.7.8 Usuario ou senha invalidos\r\n");
            }
        } else if (verbo.startsWith("MAIL")) {
            if (exigeLogin && !autenticado) {
                c.escrever("530 5.7.0 Autenticacao exigida\r\n");
                continue;
            }
            m.de = entreColchetes(linha);
            // A new MAIL starts a new envelope but keeps greeting and login, so later messages on
            // the same connection record them too.
            m.para.clear();
            if (falhaEm(Fase::AposMail)) return;
            c.escrever("250 2.1.0 Ok\r\n");
        } else if (verbo.startsWith("RCPT")) {
            const QByteArray d = entreColchetes(linha);
            // A refused address stays out of the envelope, while the transaction goes on for the
            // others.
            if (o.recusarDestinatarios.contains(d)) {
                c.escrever("550 5.1.1 Destinatario desconhecido\r\n");
                continue;
            }
            m.para << d;
            c.escrever("250 2.1.5 Ok\r\n");
        } else if (verbo == "DATA") {
            c.escrever("354 Termine com <CRLF>.<CRLF>\r\n");
            QByteArray dados, l;
            bool fim = false, primeira = true;
            while (c.lerLinha(l)) {
                // Checked once, after the first line of data has arrived, so the client is cut off
                // while it is sending.
                if (primeira && falhaEm(Fase::DuranteDados)) return;
                primeira = false;
                if (l == ".") {
                    fim = true;
                    break;
                }
                // Undoes dot-stuffing: "..x" becomes ".x". The lone "." was handled above, before
                // this removal.
                if (l.startsWith('.')) l.remove(0, 1);
                dados += l + "\r\n";
            }
            if (!fim) return;
            // The whole message has come in, but it is neither recorded nor answered, so the
            // client cannot tell its fate.
            if (falhaEm(Fase::AposDados)) return;
            if (o.recusarMensagem) {
                c.escrever("554 5.6.0 Mensagem recusada\r\n");
                continue;
            }
            m.dados = dados;
            m.tls = c.tls();
            {
                // Recorded before the 250 goes out, so a test whose client saw success finds the
                // message in mensagens().
                std::lock_guard trava(m_trava);
                m_mensagens << m;
            }
            c.escrever("250 2.0.0 Ok: na fila\r\n");
        } else if (verbo == "RSET") {
            m.de.clear();
            m.para.clear();
            c.escrever("250 2.0.0 Ok\r\n");
        } else if (verbo == "NOOP") {
            c.escrever("250 2.0.0 Ok\r\n");
        } else if (verbo == "QUIT") {
            c.escrever("221 2.0.0 Ate logo\r\n");
            return;
        } else {
            c.escrever("500 5.5.2 Comando desconhecido\r\n");
        }
    }
}

// ---- The outside reading of a message ----------------------------------------------------

MimeDecodificado decodificarMime(const QByteArray& mensagem)
{
    QTemporaryFile arquivo;
    if (!arquivo.open()) throw std::runtime_error("arquivo temporário");
    arquivo.write(mensagem);
    // The parser is another process and sees only what has left this one's buffer. The file must
    // stay in scope until that process ends.
    arquivo.flush();
    QString python = QStringLiteral("/usr/bin/python3");
    // If no interpreter is found the name is empty, the start fails and the check below throws.
    if (!QFile::exists(python)) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess p;
    p.start(python, {caminhoFonte(u"/testsupport/ler_mime.py"), arquivo.fileName()});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("ler_mime.py: " + p.readAllStandardError().toStdString());
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    MimeDecodificado r;
    const QJsonObject cab = o.value(QLatin1String("cabecalhos")).toObject();
    // cabecalho() lower-cases the name it looks up, so the keys must arrive in lower case.
    for (auto it = cab.begin(); it != cab.end(); ++it)
        r.cabecalhos.insert(it.key(), it.value().toString());
    r.tipo = o.value(QLatin1String("tipo")).toString();
    r.texto = o.value(QLatin1String("texto")).toString();
    r.html = o.value(QLatin1String("html")).toString();
    for (const QJsonValue& d : o.value(QLatin1String("defeitos")).toArray())
        r.defeitos << d.toString();
    // A field missing from the JSON becomes an empty string, not an error. Contents come as
    // base64, since JSON cannot carry raw bytes.
    for (const QJsonValue& v : o.value(QLatin1String("anexos")).toArray()) {
        const QJsonObject a = v.toObject();
        r.anexos << MimeDecodificado::Parte {a.value(QLatin1String("nome")).toString(),
                                             a.value(QLatin1String("tipo")).toString(),
                                             a.value(QLatin1String("disposicao")).toString(),
                                             a.value(QLatin1String("descricao")).toString(),
                                             QByteArray::fromBase64(a.value(QLatin1String("conteudo")).toString().toLatin1())};
    }
    return r;
}

} // namespace quorel::teste
