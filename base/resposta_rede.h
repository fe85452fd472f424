#pragma once
// Answers of web services read under the same bound as everything else that comes from outside.
// Qt's network layer inflates a gzip answer by itself, past any budget of ours, and readAll() takes a
// body of any length: here the request asks for compressed answers itself (so Qt leaves them as
// they arrive), the body is read as it comes and the transfer aborted once it passes the bound,
// and the program's own bounded inflater (descompactar.h) opens it, under the same bound.
//
// Header-only: the Qt network types belong to the libraries that use them (base does not link
// the network module); the inflating part is in descompactar.cpp.
#include "base/corpo_resposta.h"
#include "base/descompactar.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace quorel::redeLimitada {

// Asks for the encodings the program inflates itself; Qt then hands the bytes over untouched.
inline void pedirSemDescompactar(QNetworkRequest& pedido)
{
    pedido.setRawHeader("Accept-Encoding", "gzip, deflate");
}

// What was read of an answer: at most `limite` bytes; `excedeu` when more came (the transfer was
// aborted then).
struct CorpoLido {
    QByteArray bytes;
    bool excedeu = false;
};

// Reads the reply's body as it arrives, never holding more than the bound. Call right after the
// request is sent; the result is complete once the reply has finished.
inline std::shared_ptr<CorpoLido> lerLimitado(QNetworkReply* resposta, qint64 limite = kLimiteRespostaRede)
{
    auto lido = std::make_shared<CorpoLido>();
    resposta->setReadBufferSize(64 * 1024);
    const auto ler = [resposta, lido, limite] {
        if (lido->excedeu)
            return;
        while (resposta->bytesAvailable() > 0) {
            const QByteArray parte = resposta->read(qMin<qint64>(resposta->bytesAvailable(), limite + 1 - lido->bytes.size()));
            if (parte.isEmpty())
                break;
            lido->bytes += parte;
            if (lido->bytes.size() > limite) {
                lido->excedeu = true;
                lido->bytes.clear();
                resposta->abort();
                return;
            }
        }
    };
    QObject::connect(resposta, &QIODevice::readyRead, resposta, ler);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, ler);
    return lido;
}

// The body as the service meant it: inflated (gzip or deflate, as the answer says) under the bound.
// Throws ErroLimiteDescompactacao, naming `servico`, past the bound; Erro for a damaged or unknown
// encoding.
inline QByteArray corpoDaResposta(QNetworkReply* resposta, const CorpoLido& lido, const QString& servico,
                                  qint64 limite = kLimiteRespostaRede)
{
    if (lido.excedeu)
        throw ErroLimiteDescompactacao(mensagemRespostaGrande(servico, limite), limite);
    return decodificarCorpo(lido.bytes, resposta->rawHeader("Content-Encoding"), servico, limite);
}

} // namespace quorel::redeLimitada
