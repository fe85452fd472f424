#pragma once
// The tax-authority simulator of the shared tools (tools/sefaz-sim) as an outside judge for the
// fiscal tests: started on free ports in a folder of its own, with a client certificate it
// issues for a CNPJ, its fault-injection API and its request log. Stopped with the object, by
// its own process.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::teste {

class SimuladorSefaz {
public:
    // extras: options added to the command line (--csc, --taxpayer, --polls, --fault ...).
    explicit SimuladorSefaz(QString cnpjCertificado = QStringLiteral("11222333000181"), QStringList extras = {});
    ~SimuladorSefaz();
    SimuladorSefaz(const SimuladorSefaz&) = delete;
    SimuladorSefaz& operator=(const SimuladorSefaz&) = delete;

    // The project's folder and the simulator in its tools/sefaz-sim.
    static QString pastaCompartilhada();
    static QString programa();
    // The program and the Debian Python it runs on are both there.
    static bool disponivel();

    // Issues the certificate and starts the service; false with the reason in *erro.
    bool iniciar(QString* erro);

    QString pfx() const { return m_pfx; }
    static QString senha() { return QStringLiteral("senha"); }
    QString ca() const { return m_ca; }
    int porta() const { return m_porta; }
    // https://127.0.0.1:<port> + caminho
    QString url(const QString& caminho = {}) const;
    // Another certificate from the simulator's authority (for a second party).
    bool emitirCertificado(const QString& cnpj, const QString& arquivoPfx);

    // Fault injection: a description such as "timeout,once,service=NFeAutorizacao4". True when accepted.
    bool falha(const QString& descricao);
    bool limparFalhas();
    // Waits until the service port accepts connections again (after a refusal fault was lifted).
    bool esperarAtendendo();
    // Entries of the request log after 'desde'.
    QJsonArray log(int desde = 0);
    bool avancarRelogio(int segundos);

private:
    QByteArray controle(const QByteArray& metodo, const QByteArray& caminho, const QByteArray& corpo = {});

    QString m_cnpj;
    QStringList m_extras;
    QTemporaryDir m_pasta;
    QProcess m_processo;
    QString m_pfx, m_ca, m_estado;
    int m_porta = 0;
    int m_portaControle = 0;
};

} // namespace quorel::teste
