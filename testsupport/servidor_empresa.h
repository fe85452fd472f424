/*
 * Replies come from the event loop of the thread that owns the object, so a test must keep that
 * loop running while it waits. A connection gets its own buffer, readyRead fills it, and the end
 * of the head triggers the reply. The settings are read at that moment, so a change affects
 * requests that complete later.
 */
#pragma once
// A web service on loopback (the company registry, by default): answers every GET with the body
// set for it, or with what `responder` gives for the path when set (HTTP/1.1, one request per
// connection), and records the paths asked for.
#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <utility>

namespace quorel::teste {

class ServidorCNPJ : public QObject {
public:
    int status = 200;
    QByteArray corpo;
    QStringList caminhos;
    std::function<std::pair<int, QByteArray>(const QString& caminho)> responder;

    ServidorCNPJ()
    {
        // Port 0 lets the system choose a free port, which endereco() reads back.
        m_servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
                auto* pedido = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pedido] {
                    pedido->append(s->readAll());
                    // A head may arrive in pieces, so nothing is parsed until its closing blank
                    // line is in the buffer.
                    if (!pedido->contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> linha = pedido->left(pedido->indexOf("\r\n")).split(' ');
                    // "GET /a HTTP/1.1" splits into three parts and value(1) is "/a"; a line
                    // without spaces records an empty path instead of failing.
                    caminhos << QString::fromLatin1(linha.value(1));
                    const auto [st, c] = responder ? responder(caminhos.last()) : std::pair {status, corpo};
                    const QByteArray texto = st == 200 ? "OK" : "Erro";
                    s->write("HTTP/1.1 " + QByteArray::number(st) + ' ' + texto
                             + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                             + QByteArray::number(c.size()) + "\r\nConnection: close\r\n\r\n" + c);
                    s->disconnectFromHost();
                    delete pedido;
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort()); }

    // A typical answer of the service.
    static QByteArray resposta(const QByteArray& nome = "PADARIA PAO QUENTE LTDA", const QByteArray& fantasia = "Pão Quente")
    {
        // The arguments go into the JSON unescaped, so a quote or backslash in them must already
        // be escaped by the caller.
        return "{\"status\":\"OK\",\"nome\":\"" + nome + "\",\"fantasia\":\"" + fantasia
            + "\",\"logradouro\":\"Rua das Flores\",\"numero\":\"120\",\"bairro\":\"Centro\","
              "\"municipio\":\"São Paulo\",\"uf\":\"SP\",\"cep\":\"01.001-000\",\"email\":\"contato@paoquente.com.br\","
              "\"complemento\":\"\",\"telefone\":\"(11) 3333-4444\","
              "\"atividade_principal\":[{\"text\":\"Padaria\",\"code\":\"10.91-1-02\"}]}";
    }

private:
    QTcpServer m_servidor;
};

} // namespace quorel::teste
