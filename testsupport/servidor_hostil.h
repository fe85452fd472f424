#pragma once
// A web service on loopback that answers as an attacker would: a small gzip body that inflates
// to a quarter of a gigabyte ("bomba"), a body that never ends ("sem fim", chunked, stopped by
// the server itself after kLimiteSemFim bytes or when the client goes), or an honest gzip answer
// ("gzip"). One request per connection; records how many bytes each endless answer sent.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <zlib.h>

namespace quorel::teste {

class ServidorHostil : public QObject {
public:
    enum class Modo {
        Bomba,
        SemFim,
        Gzip
    };
    Modo modo = Modo::Bomba;
    QByteArray corpoHonesto; // what the "gzip" mode sends, compressed
    qint64 enviadosSemFim = 0;
    static constexpr qint64 kLimiteSemFim = 512LL * 1024 * 1024;

    ServidorHostil()
    {
        m_servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
                auto* pedido = new QByteArray;
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pedido] {
                    pedido->append(s->readAll());
                    if (!pedido->contains("\r\n\r\n") || pedido->isEmpty())
                        return;
                    pedido->clear();
                    responder(s);
                });
                QObject::connect(s, &QObject::destroyed, [pedido] { delete pedido; });
            }
        });
    }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort()); }

    // `bytes` of zeros (or the text) as one gzip member.
    static QByteArray gzip(qint64 zeros, const QByteArray& texto = {})
    {
        z_stream z {};
        deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
        QByteArray saida;
        const QByteArray bloco = texto.isEmpty() ? QByteArray(1024 * 1024, '\0') : texto;
        qint64 falta = texto.isEmpty() ? zeros : texto.size();
        char buffer[65536];
        do {
            const qint64 agora = qMin<qint64>(falta, bloco.size());
            falta -= agora;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bloco.constData()));
            z.avail_in = uInt(agora);
            const int flush = falta == 0 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = reinterpret_cast<Bytef*>(buffer);
                z.avail_out = sizeof buffer;
                deflate(&z, flush);
                saida.append(buffer, qsizetype(sizeof buffer - z.avail_out));
            } while (z.avail_out == 0);
        } while (falta > 0);
        deflateEnd(&z);
        return saida;
    }

private:
    void responder(QTcpSocket* s)
    {
        if (modo == Modo::SemFim) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                     "Connection: close\r\n\r\n");
            const QByteArray pedaco = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'a') + "\r\n";
            // Another chunk each time the last one left, until the client goes or the cap is met.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s, pedaco] {
                if (s->bytesToWrite() > 0 || s->state() != QAbstractSocket::ConnectedState)
                    return;
                if (enviadosSemFim >= kLimiteSemFim) {
                    s->write("0\r\n\r\n");
                    s->disconnectFromHost();
                    return;
                }
                enviadosSemFim += 64 * 1024;
                s->write(pedaco);
            });
            return;
        }
        if (m_bomba.isEmpty() && modo == Modo::Bomba)
            m_bomba = gzip(256LL * 1024 * 1024);
        const QByteArray corpo = modo == Modo::Bomba ? m_bomba : gzip(0, corpoHonesto);
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Encoding: gzip\r\n"
                 "Content-Length: "
                 + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
        s->disconnectFromHost();
    }

    QTcpServer m_servidor;
    QByteArray m_bomba;
};

} // namespace quorel::teste
