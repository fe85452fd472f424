/*
 * Relays loopback TCP connections, with one accepting thread and a further thread for each relayed
 * connection. The cut point left by armar() is taken by the accepting thread along with the next
 * connection and handed to that connection's relay thread, where aPassar() decides from the
 * buffered answer how many bytes go on and when to stop. m_trava guards the list of open client
 * sockets and pairs the cut count with its condition variable. iniciar() must succeed before url()
 * gives a usable address.
 */
#include "testsupport/proxy_corte.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <string>

namespace quorel::teste {

namespace {

constexpr unsigned char kDadosAplicacao = 0x17;
// A TLS record header is one type byte, two version bytes and a two-byte big-endian length.
constexpr size_t kCabecalhoRegistro = 5;

bool enviarTudo(int fd, const char* p, size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; a SIGPIPE would end
        // the whole test process.
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

int conectar(int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ProxyCorte::ProxyCorte(int portaDestino, bool tls)
    : m_destino(portaDestino)
    , m_tls(tls)
{
}

ProxyCorte::~ProxyCorte()
{
    // The accepting thread is joined first, so m_conexoes no longer grows while it is walked
    // below. Shutting the client sockets then wakes the relay threads before they are joined.
    m_parar = true;
    if (m_despertar[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t k = ::write(m_despertar[1], &c, 1);
    }
    if (m_aceitacao.joinable()) m_aceitacao.join();
    fecharAbertas();
    for (std::thread& t : m_conexoes)
        if (t.joinable()) t.join();
    if (m_escuta >= 0) ::close(m_escuta);
    for (int fd : m_despertar)
        if (fd >= 0) ::close(fd);
}

const char* ProxyCorte::nome(Ponto ponto)
{
    switch (ponto) {
    case Ponto::Nenhum: return "nenhum";
    case Ponto::AntesDoEnvio: return "antes do envio";
    case Ponto::DepoisDoEnvio: return "depois do envio";
    case Ponto::InicioDaResposta: return "no início da resposta";
    case Ponto::MeioDaResposta: return "no meio da resposta";
    }
    return "";
}

bool ProxyCorte::iniciar(QString* erro)
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    const int sim = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof a;
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 16) != 0
        || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &tam) != 0 || ::pipe(m_despertar) != 0) {
        if (erro) *erro = QStringLiteral("proxy: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_porta = ntohs(a.sin_port);
    m_aceitacao = std::thread([this] { aceitar(); });
    return true;
}

QString ProxyCorte::url() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_porta);
}

void ProxyCorte::armar(Ponto ponto)
{
    fecharAbertas();
    m_armado = ponto;
}

bool ProxyCorte::esperarCorte(int total, int prazoMs)
{
    std::unique_lock g(m_trava);
    // total counts from construction, not from the last armar(): after two cuts, waiting for the
    // next one takes 3.
    return m_cortou.wait_for(g, std::chrono::milliseconds(prazoMs), [&] { return m_cortes.load() >= total; });
}

void ProxyCorte::registrarCorte()
{
    {
        // Counted under the lock although atomic, so that a waiter between its check and its sleep
        // cannot miss the notification.
        std::lock_guard g(m_trava);
        ++m_cortes;
    }
    m_cortou.notify_all();
}

void ProxyCorte::fecharAbertas()
{
    // Only shut down, not closed: each descriptor belongs to its relay thread, which wakes on the
    // shutdown and closes it.
    std::lock_guard g(m_trava);
    for (int fd : m_abertas)
        ::shutdown(fd, SHUT_RDWR);
}

void ProxyCorte::aceitar()
{
    while (!m_parar) {
        pollfd p[2] = {{m_escuta, POLLIN, 0}, {m_despertar[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents || m_parar) return;
        const int cliente = ::accept(m_escuta, nullptr, nullptr);
        if (cliente < 0) continue;
        // Taking the point and clearing it in one step leaves later connections uncut.
        const Ponto ponto = m_armado.exchange(Ponto::Nenhum);
        if (ponto == Ponto::AntesDoEnvio) {
            // Closed before a byte is read: the client's handshake finds the connection gone.
            ::shutdown(cliente, SHUT_RDWR);
            ::close(cliente);
            registrarCorte();
            continue;
        }
        std::lock_guard g(m_trava);
        m_abertas.push_back(cliente);
        m_conexoes.emplace_back([this, cliente, ponto] { retransmitir(cliente, ponto); });
    }
}

// r starts at the first byte not yet passed on; a result of {0, false} means wait for more.
ProxyCorte::Trecho ProxyCorte::aPassar(const std::vector<char>& r, Ponto ponto) const
{
    if (!m_tls) {
        if (ponto == Ponto::DepoisDoEnvio) return {0, true};
        if (ponto == Ponto::InicioDaResposta)
            return r.size() >= kCabecalhoRegistro ? Trecho {kCabecalhoRegistro, true} : Trecho {};
        const std::string texto(r.begin(), r.end());
        const size_t fimCabecalho = texto.find("\r\n\r\n");
        if (fimCabecalho == std::string::npos) return {};
        std::string minusculo = texto.substr(0, fimCabecalho);
        for (char& ch : minusculo)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const size_t campo = minusculo.find("content-length:");
        const size_t corpo = campo == std::string::npos ? 0 : size_t(std::atol(minusculo.c_str() + campo + 15));
        // With headers ending at 96 and a Content-Length of 300, half is (96 + 4 + 300) / 2 = 200
        // bytes; without that field it is 50.
        const size_t metade = (fimCabecalho + 4 + corpo) / 2;
        return r.size() >= metade ? Trecho {metade, true} : Trecho {};
    }
    // Whole handshake records go on; the first application-data record is the answer.
    size_t passar = 0;
    while (r.size() - passar >= kCabecalhoRegistro) {
        const auto* c = reinterpret_cast<const unsigned char*>(r.data() + passar);
        // Length bytes 01 00 give 5 + 256 = 261 bytes, so the half passed on is 130.
        const size_t tamanho = kCabecalhoRegistro + ((size_t(c[3]) << 8) | c[4]);
        if (c[0] == kDadosAplicacao) {
            size_t parte = 0;
            if (ponto == Ponto::InicioDaResposta) parte = kCabecalhoRegistro;
            if (ponto == Ponto::MeioDaResposta) parte = tamanho / 2;
            if (r.size() - passar < parte) return {passar, false};
            return {passar + parte, true};
        }
        // An incomplete record stays buffered until its remaining bytes arrive.
        if (r.size() - passar < tamanho) break;
        passar += tamanho;
    }
    return {passar, false};
}

void ProxyCorte::retransmitir(int cliente, Ponto ponto)
{
    // When the service cannot be reached the loop is skipped, and the client is closed without
    // counting a cut.
    const int servico = conectar(m_destino);
    std::vector<char> daResposta; // what came from the service and was not passed on yet
    bool cortou = false;
    while (servico >= 0 && !cortou && !m_parar) {
        pollfd p[2] = {{cliente, POLLIN, 0}, {servico, POLLIN, 0}};
        // The 200 ms limit lets the loop look at m_parar again when both sides are silent.
        if (::poll(p, 2, 200) < 0 && errno != EINTR) break;
        char buf[16384];
        if (p[0].revents) {
            const ssize_t k = ::recv(cliente, buf, sizeof buf, 0);
            if (k <= 0 || !enviarTudo(servico, buf, size_t(k))) break;
        }
        if (p[1].revents) {
            const ssize_t k = ::recv(servico, buf, sizeof buf, 0);
            if (k <= 0) break;
            if (ponto == Ponto::Nenhum) {
                if (!enviarTudo(cliente, buf, size_t(k))) break;
                continue;
            }
            daResposta.insert(daResposta.end(), buf, buf + k);
            const Trecho t = aPassar(daResposta, ponto);
            if (t.passar > 0 && !enviarTudo(cliente, daResposta.data(), t.passar)) break;
            daResposta.erase(daResposta.begin(), daResposta.begin() + std::ptrdiff_t(t.passar));
            cortou = t.cortar;
        }
    }
    {
        // Taken off the list before closing, so fecharAbertas() cannot shut down a reused
        // descriptor number.
        std::lock_guard g(m_trava);
        m_abertas.erase(std::remove(m_abertas.begin(), m_abertas.end(), cliente), m_abertas.end());
    }
    ::shutdown(cliente, SHUT_RDWR);
    ::close(cliente);
    if (servico >= 0) ::close(servico);
    // Counted after the close, so whoever esperarCorte() releases finds the connection already
    // gone.
    if (cortou) registrarCorte();
}

} // namespace quorel::teste
