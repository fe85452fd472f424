#pragma once
// Byte I/O with deadlines over a non-blocking file descriptor (serial line or socket): the
// reads the devices need (a number of bytes, up to a terminator, one packet), writes that
// give up after a time-out, and a small buffer for bytes read past a terminator.
#include <QByteArray>
#include <QString>

namespace quorel {

class FdLink {
public:
    FdLink() = default;
    ~FdLink();
    FdLink(const FdLink&) = delete;
    FdLink& operator=(const FdLink&) = delete;

    // Takes the descriptor (made non-blocking); `nome` names the link in messages.
    void Assumir(int fd, const QString& nome);
    void Fechar();
    bool Aberto() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    const QString& Nome() const { return m_nome; }

    // Writes as much as the link takes within the time-out; returns the count written
    // (0 when the link accepted nothing). Raises the link's time-out error when it never
    // became writable, the link's error otherwise.
    qint64 Enviar(const char* dados, qint64 tamanho, int timeOutMs);
    void EnviarTudo(const QByteArray& dados, int timeOutMs);

    QByteArray ReceberBytes(int quantidade, int timeOutMs);
    QByteArray ReceberAteTerminador(int timeOutMs, const QByteArray& terminador);
    QByteArray ReceberPacote(int timeOutMs);
    quint8 ReceberByte(int timeOutMs);
    int BytesEsperando() const;
    void Descartar();

    // Whether reading returns 0 at the end of data (a socket closed by its peer).
    void SetFimEhErro(bool v) { m_fimEhErro = v; }

private:
    // Reads what is available into the buffer, waiting until the deadline for the first
    // byte. Returns false on time-out.
    bool LerMais(qint64 prazo);
    [[noreturn]] void ErroTempoLeitura() const;

    int m_fd = -1;
    QString m_nome;
    QByteArray m_buffer;
    bool m_fimEhErro = false;
};

qint64 AgoraMs();

// Waits until the descriptor is ready for `eventos` or the deadline (AgoraMs) passes: the poll
// events, 0 at the deadline, -errno on error.
int EsperarFd(int fd, short eventos, qint64 prazo);

} // namespace quorel
