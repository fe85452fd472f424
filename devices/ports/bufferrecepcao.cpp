/*
 * Both reads turn the time-out into one absolute deadline and append packets to the same store
 * until it can answer, so the wait does not start afresh with each packet.
 */
#include "devices/ports/bufferrecepcao.h"

#include "devices/ports/fdlink.h"

namespace quorel {

namespace {

// The time left before the deadline, at least 1 ms so that a packet read still looks once.
int restante(qint64 prazo)
{
    const qint64 r = prazo - AgoraMs();
    return r > 0 ? int(r) : 1;
}

} // namespace

QByteArray BufferRecepcao::PorQuantidade(int quantidade, int timeOutMs, const LerPacote& ler)
{
    if (quantidade <= 0)
        return {};
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 0);
    // With 3 bytes stored and 5 wanted, a 4-byte packet makes 7: 5 are returned and 2 stay.
    while (m_dados.size() < quantidade) {
        m_dados += ler(restante(prazo));
        if (AgoraMs() >= prazo)
            break;
    }
    QByteArray r = m_dados.left(quantidade);
    m_dados.remove(0, r.size());
    return r;
}

QByteArray BufferRecepcao::AteTerminador(const QByteArray& terminador, int timeOutMs, const LerPacote& ler)
{
    if (terminador.isEmpty())
        return {};
    const qint64 prazo = AgoraMs() + qMax(timeOutMs, 0);
    qsizetype i = m_dados.indexOf(terminador);
    // The whole store is searched again after each packet, so a terminator split across two
    // packets is found.
    while (i < 0) {
        m_dados += ler(restante(prazo));
        i = m_dados.indexOf(terminador);
        if (i < 0 && AgoraMs() >= prazo)
            return {};
    }
    QByteArray r = m_dados.left(i);
    m_dados.remove(0, i + terminador.size());
    return r;
}

} // namespace quorel
