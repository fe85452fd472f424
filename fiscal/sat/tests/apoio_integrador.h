#pragma once
// A stand-in for the MF-e integrator over temporary input and output folders. The client's clock
// and pauses are taken over: each pause advances the clock and lets the stand-in look at the
// folders, so a 25-second wait runs in an instant and every step happens in a known order.
#include "base/textcodec.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/integrador.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace quorel::teste {

// Session number carried by a request or reply document; -1 when none.
inline int sessaoDe(const QString& xml)
{
    TLeitor l;
    l.Arquivo = xml;
    if (l.rExtrai(1, QStringLiteral("Identificador")).isEmpty()) return -1;
    bool ok = false;
    const int s = l.rCampo(tcStr, QStringLiteral("Valor")).toString().toInt(&ok);
    return ok ? s : -1;
}

inline QString lerAnsi(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? deAnsi(f.readAll()) : QString();
}

inline void gravarAnsi(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) f.write(paraAnsi(texto));
}

class PastasIntegrador {
public:
    PastasIntegrador()
    {
        QDir(dir.path()).mkpath(QStringLiteral("in"));
        QDir(dir.path()).mkpath(QStringLiteral("out"));
    }
    QString entrada() const { return dir.path() + u"/in/"; }
    QString saida() const { return dir.path() + u"/out/"; }
    QStringList pedidos() const { return QDir(entrada()).entryList(QDir::Files, QDir::Name); }

    // Points the client at the folders and at a clock that only moves when it pauses.
    void ligar(VIZUzOdezidivor& cliente)
    {
        cliente.setPastaInput(entrada());
        cliente.setPastaOutput(saida());
        TComandoIntegrador& c = cliente.ComandoIntegrador();
        c.Agora = [this] { return agora; };
        c.Dormir = [this](int ms) {
            agora = agora.addMSecs(ms);
            if (aCadaPausa) aCadaPausa();
        };
    }

    // Takes every request in the input folder (as the integrator does) and answers it with
    // responder(session, request); an empty answer leaves the request unanswered (but taken).
    void atender(const std::function<QString(int, const QString&)>& responder)
    {
        for (const QString& nome : QDir(entrada()).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            const QString xml = lerAnsi(entrada() + nome);
            QFile::remove(entrada() + nome);
            vistos << nome;
            const QString resposta = responder(sessaoDe(xml), xml);
            if (!resposta.isEmpty()) gravarAnsi(saida() + u"resp-" + nome, resposta);
        }
    }

    QTemporaryDir dir;
    QDateTime agora {QDate(2024, 5, 10), QTime(9, 0, 0)};
    std::function<void()> aCadaPausa;
    QStringList vistos; // request files taken, in order
};

// A reply document of the integrator for a session.
inline QString respostaIntegrador(int sessao, const QString& miolo, const QString& codigo = QStringLiteral("AP"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>") + QString::number(sessao)
        + QStringLiteral("</Valor></Identificador><IntegradorResposta><Codigo>") + codigo
        + QStringLiteral("</Codigo><Valor>Operação realizada</Valor></IntegradorResposta><Resposta>") + miolo
        + QStringLiteral("</Resposta></Integrador>");
}

} // namespace quorel::teste
