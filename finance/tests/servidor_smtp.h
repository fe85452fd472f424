/*
 * Plays the server side of an SMTP dialogue line by line, driven by Qt signals, so the thread that
 * owns it must run an event loop. Two flags per connection decide whether an incoming line is
 * message text, credentials or a command; the public fields gather the results across connections
 * and are never reset.
 */
#pragma once
// A small SMTP server for the tests: it takes messages on loopback and keeps what it received.
#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace quorel::teste {

// Takes one message and keeps what it received.
class ServidorSmtp : public QObject {
public:
    QTcpServer servidor;
    QByteArray dados, remetente, destinatario;
    bool autenticou = false;

    ServidorSmtp()
    {
        // Port 0 lets the system pick a free one; a client needs servidor.serverPort() to find it.
        servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = servidor.nextPendingConnection();
            s->write("220 teste ESMTP\r\n");
            // Shared pointers because the flags must outlive this handler and keep their value
            // from one readyRead to the next.
            auto emDados = std::make_shared<bool>(false);
            auto esperaAuth = std::make_shared<bool>(false);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, emDados, esperaAuth] {
                // A half-received line stays in the socket's buffer until its end arrives.
                while (s->canReadLine()) {
                    const QByteArray l = s->readLine();
                    const QByteArray t = l.trimmed();
                    if (*emDados) {
                        if (t == ".") {
                            *emDados = false;
                            s->write("250 2.0.0 recebida\r\n");
                        } else {
                            // The raw line is kept, with its line ending; only the test for the
                            // final dot uses the trimmed one.
                            dados += l;
                        }
                    } else if (*esperaAuth) {
                        *esperaAuth = false;
                        // Whatever follows the 334 prompt is accepted as credentials.
                        autenticou = true;
                        s->write("235 2.7.0 ok\r\n");
                    } else if (t.startsWith("EHLO")) {
                        s->write("250-teste\r\n250 AUTH PLAIN\r\n");
                    } else if (t == "AUTH PLAIN") {
                        *esperaAuth = true;
                        s->write("334 \r\n");
                    } else if (t.startsWith("AUTH PLAIN ")) {
                        autenticou = true;
                        s->write("235 2.7.0 ok\r\n");
                    } else if (t.startsWith("MAIL FROM:")) {
                        remetente = t.mid(10);
                        s->write("250 ok\r\n");
                    } else if (t.startsWith("RCPT TO:")) {
                        destinatario = t.mid(8);
                        s->write("250 ok\r\n");
                    } else if (t == "DATA") {
                        *emDados = true;
                        s->write("354 envie\r\n");
                    } else if (t == "QUIT") {
                        s->write("221 tchau\r\n");
                        s->disconnectFromHost();
                    } else {
                        s->write("250 ok\r\n");
                    }
                }
            });
        });
    }
};

} // namespace quorel::teste
