#pragma once
// SimuladorMDFe: a loopback stand-in for the tax authority's MDF-e services, for the exchange
// tests (the shared simulator serves only NF-e and NFC-e). It listens on 127.0.0.1 (plain HTTP),
// takes a SOAP 1.2 envelope, validates the message in mdfeDadosMsg against the published schemas
// (xmllint) and the signature of manifests and events (xmlsec1), and answers as the authority does:
//   enviMDFe        103 with a receipt; each manifest is authorised when its receipt is polled
//   MDFe (gzip + Base64, the synchronous sending) retMDFe 100 with its protocol at once
//   consReciMDFe    104 with a protocol 100 per manifest of the batch (204 for a key authorised
//                   by another batch, 539 naming the authorised key for another key of its number)
//   consSitMDFe     100 authorised, 101 cancelled, 132 closed (with the processed events), 217
//   eventoMDFe      135 for a cancellation or a closing of an authorised, open manifest; 218
//                   for one already cancelled, 580 for one already closed, 217 for an unknown key
//   consMDFeNaoEnc  111 with the authorised manifests of that CNPJ or CPF not yet closed, or 112
// A message the schema refuses is answered 215 and a signature that does not check 297, with the
// complaint kept in Recusas() (as is a request cut short of its Content-Length, dropped after 30 s
// rather than waited on for ever). It keeps what it authorised, cancelled and closed. Faults are
// injected for the next request: no answer at all, a delay, 656 (excessive use) in the answer of
// the message asked, an answer that declares a DOCTYPE, a receipt still in process (105), or a
// synchronous answer with the batch status 104 around an authorising protocol.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace quorel::teste {

class SimuladorMDFe {
public:
    explicit SimuladorMDFe(const QString& pastaSchemas);
    ~SimuladorMDFe();
    SimuladorMDFe(const SimuladorMDFe&) = delete;
    SimuladorMDFe& operator=(const SimuladorMDFe&) = delete;

    QString url() const;

    enum class Falha {
        Nenhuma,
        SemResposta,
        Atraso,
        ConsumoIndevido,
        RespostaComDoctype,
        EmProcessamento,
        SincronoComoLote
    };
    // For the next request only.
    void Injetar(Falha falha, int atrasoMs = 0);

    QStringList Recusas() const;
    int Requisicoes() const { return m_requisicoes; }
    // The answer to one envelope (what the socket side sends back).
    QByteArray Atender(const QByteArray& envelope, Falha falha = Falha::Nenhuma);

private:
    struct Manifesto {
        QString cnpjcpf, nProt, recibo, digVal;
        QString autorizadoNoRecibo; // the batch whose receipt authorised it
        bool autorizado = false, cancelado = false, encerrado = false;
        QString eventos; // processed events, in order
    };
    void aceitar();
    void conexao(int fd);
    QString recusa(const QString& conteudo, const QString& esquema, const QString& elementoAssinado);
    QString responder(const QString& mensagem);
    QString protocolo(const QString& chave, Manifesto& m);

    QString m_schemas;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar {false};
    std::atomic<int> m_requisicoes {0};
    mutable std::mutex m_trava;
    Falha m_falha = Falha::Nenhuma;
    int m_atraso = 0;
    QStringList m_recusas;
    QMap<QString, Manifesto> m_manifestos;
    QMap<QString, QStringList> m_lotes; // receipt -> keys
    int m_sequencia = 0;
    std::thread m_aceitador;
    std::vector<std::thread> m_conexoes;
};

} // namespace quorel::teste
