#pragma once
// Loopback HTTPS peers for the transport tests:
//   - PkiTeste: a throw-away certificate authority, a server certificate for localhost and
//     127.0.0.1, and client certificates (PKCS #12, optionally with the ICP-Brasil other names
//     that carry a CNPJ or CPF), all made with the `openssl` tool in a temporary folder;
//   - ServidorTlsTeste: an HTTPS server on 127.0.0.1 that demands a client certificate issued by
//     that authority, records every request and answers canned replies (status, body, delay, or
//     a closed connection);
//   - ProxyTeste: an HTTP proxy that tunnels CONNECT requests, optionally demanding a user and
//     password, and records the targets it opened.
// Each peer serves on its own threads until destroyed.
//
// A test program links quorel_servidor_tls to use them.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel::teste {

class PkiTeste {
public:
    PkiTeste(); // throws std::runtime_error when the openssl tool fails

    QString pasta() const { return m_dir.path(); }
    QString caPem() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString servidorPem() const { return m_dir.filePath(QStringLiteral("servidor.pem")); }
    QString servidorChave() const { return m_dir.filePath(QStringLiteral("servidor.key")); }

    struct Cliente {
        QByteArray pfx; // PKCS #12 with key, certificate and the authority
        QString pemCertificado; // path of the certificate alone (PEM)
    };
    // A client certificate signed by the authority. 'cnpj' and 'cpf' go into the ICP-Brasil other
    // names 2.16.76.1.3.3 and 2.16.76.1.3.1 when given; 'legado' enciphers the PKCS #12 with RC2/3DES.
    Cliente emitirCliente(const QString& nome, const QString& cn, const QByteArray& senha, const QString& cnpj = {},
                          const QString& cpf = {}, bool legado = false);
    // A certificate of another, unknown authority (for the "not accepted" cases).
    Cliente emitirAutoassinado(const QString& nome, const QString& cn, const QByteArray& senha);

    // Runs the openssl tool in the folder; throws on failure.
    void openssl(const QStringList& argumentos) const;

private:
    QTemporaryDir m_dir;
};

struct RespostaTeste {
    int status = 200;
    QByteArray corpo;
    QByteArray contentType = "application/soap+xml; charset=utf-8";
    int atrasoMs = 0; // waits before answering
    bool fecharSemResponder = false; // closes the connection instead of answering
};

struct RequisicaoRecebida {
    QByteArray metodo, alvo, versao;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    QString sujeitoCliente; // subject of the client certificate presented
    // Value of a header (name compared without case); empty when absent.
    QByteArray cabecalho(const QByteArray& nome) const;
    bool temCabecalho(const QByteArray& nome) const;
};

class ServidorTlsTeste {
public:
    explicit ServidorTlsTeste(const PkiTeste& pki, bool exigirCertificadoCliente = true);
    ~ServidorTlsTeste();
    ServidorTlsTeste(const ServidorTlsTeste&) = delete;
    ServidorTlsTeste& operator=(const ServidorTlsTeste&) = delete;

    quint16 porta() const { return m_porta; }
    QString url(const QString& caminho = QStringLiteral("/")) const;
    // The reply for every path without its own.
    void responder(const RespostaTeste& resposta);
    void responderEm(const QByteArray& caminho, const RespostaTeste& resposta);
    // Answers every request through this function (on the connection's thread) instead of the
    // canned replies; an empty function goes back to them.
    void responderCom(std::function<RespostaTeste(const RequisicaoRecebida&)> atendente);
    QList<RequisicaoRecebida> requisicoes() const;
    // TLS handshakes that failed (no client certificate, an unknown authority...).
    int handshakesRecusados() const { return m_recusados; }

private:
    void aceitar();
    void atender(int fd);

    std::shared_ptr<struct ContextoTls> m_ctx;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar {false};
    std::atomic<int> m_recusados {0};
    mutable std::mutex m_trava;
    // Wakes an answer held back by its delay when the server stops.
    std::condition_variable m_acordar;
    RespostaTeste m_padrao;
    QMap<QByteArray, RespostaTeste> m_porCaminho;
    std::function<RespostaTeste(const RequisicaoRecebida&)> m_atendente;
    QList<RequisicaoRecebida> m_requisicoes;
    std::thread m_aceitador;
    std::vector<std::thread> m_conexoes;
};

class ProxyTeste {
public:
    // With 'usuario' not empty, a CONNECT without that user and password gets 407.
    explicit ProxyTeste(const QByteArray& usuario = {}, const QByteArray& senha = {});
    ~ProxyTeste();
    ProxyTeste(const ProxyTeste&) = delete;
    ProxyTeste& operator=(const ProxyTeste&) = delete;

    quint16 porta() const { return m_porta; }
    // "host:port" of every tunnel opened; refused ones are not listed.
    QList<QByteArray> tuneis() const;
    int recusados() const { return m_recusados; }

private:
    void aceitar();
    void atender(int fd);

    QByteArray m_autorizacao;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar {false};
    std::atomic<int> m_recusados {0};
    mutable std::mutex m_trava;
    QList<QByteArray> m_tuneis;
    std::thread m_aceitador;
    std::vector<std::thread> m_conexoes;
};

} // namespace quorel::teste
