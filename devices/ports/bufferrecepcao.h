#pragma once
// Bytes received but not yet handed out, shared by the three reads of the links that receive in
// packets (USB, Bluetooth): a read by count and a read to a terminator take packets from the link
// until they are satisfied or the deadline passes; what is left over answers the next read. A time-
// out is not an error: the read hands out what it can (possibly nothing).
#include <QByteArray>

#include <functional>

namespace quorel {

class BufferRecepcao {
public:
    // Reads one packet from the link, waiting up to the given milliseconds; empty on time-out.
    using LerPacote = std::function<QByteArray(int timeOutMs)>;

    // Up to `quantidade` bytes from the front; bytes beyond it stay for the next read.
    QByteArray PorQuantidade(int quantidade, int timeOutMs, const LerPacote& ler);
    // The bytes before the terminator (which is dropped); nothing, with the buffer kept, when the
    // terminator did not come in time.
    QByteArray AteTerminador(const QByteArray& terminador, int timeOutMs, const LerPacote& ler);

    void Limpar() { m_dados.clear(); }
    const QByteArray& Dados() const { return m_dados; }

private:
    QByteArray m_dados;
};

} // namespace quorel
