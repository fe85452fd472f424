#pragma once
// A loopback SMTP server for the mail tests, and a reader of the messages it received.
//
// ServidorSmtpTeste listens on 127.0.0.1 (a free port), plain, with STARTTLS or with TLS from
// the first byte (certificates of a PkiTeste), optionally demanding a login (AUTH PLAIN and
// LOGIN), and can misbehave on purpose: refuse recipients or the message, answer "busy" to the
// first connections, drop the first connections at a chosen point, or fall silent there. It
// records every message it accepted (envelope, login, TLS, the data as received).
//
// decodificarMime hands a received message to Python's standard e-mail parser (an outside judge
// of our MIME text) and returns its reading: decoded headers, bodies and attachments.
//
// A test program links quorel_servidor_smtp; the parser is run through testsupport/ler_mime.py.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel::teste {

class PkiTeste;

struct MensagemSmtp {
    QByteArray saudacao; // the EHLO/HELO argument
    QByteArray usuario; // the user that logged in, empty without login
    QByteArray mecanismo; // "PLAIN" or "LOGIN"
    bool tls = false; // the message came over TLS
    QByteArray de; // MAIL FROM address (without brackets)
    QList<QByteArray> para; // RCPT TO addresses, in order
    QByteArray dados; // the data, dot-stuffing undone, without the final "."
};

class ServidorSmtpTeste {
public:
    enum class Seguranca {
        Nenhuma,
        StartTls,
        TlsImplicito
    };
    enum class Fase {
        Nenhuma,
        Saudacao,
        AposMail,
        DuranteDados,
        AposDados
    };
    struct Opcoes {
        Seguranca seguranca = Seguranca::Nenhuma;
        const PkiTeste* pki = nullptr; // required for StartTls and TlsImplicito
        QByteArray usuario, senha; // login demanded when usuario is not empty
        QList<QByteArray> recusarDestinatarios; // "550" to these RCPT TO
        bool recusarMensagem = false; // "554" after the data
        int ocupadoConexoes = 0; // the first n connections get "421" at once
        int derrubarConexoes = 0; // the first n connections are closed...
        Fase faseDerrubar = Fase::Nenhuma; // ...at this point, without an answer
        Fase faseSilencio = Fase::Nenhuma; // every connection stops answering here
    };

    ServidorSmtpTeste();
    explicit ServidorSmtpTeste(Opcoes opcoes);
    ~ServidorSmtpTeste();
    ServidorSmtpTeste(const ServidorSmtpTeste&) = delete;
    ServidorSmtpTeste& operator=(const ServidorSmtpTeste&) = delete;

    quint16 porta() const { return m_porta; }
    QList<MensagemSmtp> mensagens() const;
    int conexoes() const { return m_conexoes; }
    // Failed logins (wrong user or password).
    int loginsRecusados() const { return m_loginsRecusados; }

private:
    void aceitar();
    void atender(int fd, int numero);

    Opcoes m_opcoes;
    std::shared_ptr<struct ContextoSmtpTls> m_ctx;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar {false};
    std::atomic<int> m_conexoes {0};
    std::atomic<int> m_loginsRecusados {0};
    mutable std::mutex m_trava;
    QList<MensagemSmtp> m_mensagens;
    std::thread m_aceitador;
    std::vector<std::thread> m_atendentes;
};

struct MimeDecodificado {
    struct Parte {
        QString nome; // file name, decoded
        QString tipo; // "application/pdf"
        QString disposicao; // "attachment" or "inline"
        QString descricao; // Content-Description, decoded
        QByteArray conteudo; // decoded bytes
    };
    QMap<QString, QString> cabecalhos; // lower-case name -> decoded value (first occurrence)
    QString tipo; // the message's own content type
    QString texto, html; // the plain and HTML bodies, decoded
    QList<Parte> anexos; // every leaf part with a file name
    QStringList defeitos; // what the parser found wrong
    QString cabecalho(const QString& nome) const { return cabecalhos.value(nome.toLower()); }
};

// Throws std::runtime_error when the parser cannot be run.
MimeDecodificado decodificarMime(const QByteArray& mensagem);

} // namespace quorel::teste
