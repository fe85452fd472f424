#pragma once
// ProxyCorte: a loopback TCP relay put between the program and a TLS 1.2 service (the tax
// authority's simulator, the CT-e and MDF-e stand-ins) that drops the connection at a chosen point
// of one exchange, as a proxy or a network that cuts a connection would:
//   - AntesDoEnvio: the connection is closed as soon as it is accepted, before the TLS handshake:
//     no byte of the request leaves the client;
//   - DepoisDoEnvio: the request goes through whole; the connection is closed when the service's
//     answer begins to come back, none of it passed on;
//   - InicioDaResposta: the first bytes of the answer (its first TLS record header) are passed on,
//     then the connection is closed;
//   - MeioDaResposta: half of the answer's first TLS record is passed on, then the connection is
//     closed.
// Only TLS record boundaries are read (type and length of each record), never their content: with
// TLS 1.2 the first application-data record the service sends is its answer. Over plain HTTP (a
// stand-in without TLS) the answer is the first byte the service sends, its half is half of its
// headers and Content-Length; AntesDoEnvio has no meaning there (the request is written as soon
// as the connection opens, before the proxy could close it). The point applies to
// the first connection accepted after armar(); armar() also closes the connections kept open, so
// that the exchange aimed at opens a new one. Every other connection is relayed as it is.
#include <QString>

#include <cstddef>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel::teste {

class ProxyCorte {
public:
    enum class Ponto {
        Nenhum,
        AntesDoEnvio,
        DepoisDoEnvio,
        InicioDaResposta,
        MeioDaResposta
    };

    // Relays to 127.0.0.1:portaDestino; listens on a free port of 127.0.0.1. 'tls': the service
    // speaks TLS 1.2 (false: plain HTTP).
    explicit ProxyCorte(int portaDestino, bool tls = true);
    ~ProxyCorte();
    ProxyCorte(const ProxyCorte&) = delete;
    ProxyCorte& operator=(const ProxyCorte&) = delete;

    // False with the reason in *erro when the port could not be opened.
    bool iniciar(QString* erro);
    int porta() const { return m_porta; }
    // https://127.0.0.1:<port> (http:// over plain HTTP)
    QString url() const;

    // The next connection accepted is cut at this point; the connections open now are closed.
    void armar(Ponto ponto);
    // How many connections were cut so far.
    int cortes() const { return m_cortes.load(); }
    // Waits (up to the deadline) until the armed cut has happened.
    bool esperarCorte(int total, int prazoMs = 60000);

    static const char* nome(Ponto ponto);

private:
    void aceitar();
    void retransmitir(int cliente, Ponto ponto);
    void fecharAbertas();
    void registrarCorte();
    // What of the bytes come from the service goes on now, and whether the connection is then cut.
    struct Trecho {
        size_t passar = 0;
        bool cortar = false;
    };
    Trecho aPassar(const std::vector<char>& resposta, Ponto ponto) const;

    int m_destino;
    bool m_tls;
    int m_escuta = -1;
    int m_porta = 0;
    int m_despertar[2] = {-1, -1};
    std::atomic<bool> m_parar {false};
    std::atomic<Ponto> m_armado {Ponto::Nenhum};
    std::atomic<int> m_cortes {0};
    std::mutex m_trava;
    std::condition_variable m_cortou;
    std::vector<int> m_abertas; // client sockets being relayed
    std::vector<std::thread> m_conexoes;
    std::thread m_aceitacao;
};

} // namespace quorel::teste
