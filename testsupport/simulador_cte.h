#pragma once
// SimuladorCTe: a loopback stand-in of the tax authority's CT-e services for the CT-e tests, over
// ServidorTlsTeste (servidor_tls.h). Every request is judged before it is answered:
//   - the 4.00 messages (synchronous send, consult, status, events) are validated with libxml2
//     against the official schemas of the shared fixtures (schemas/cte); a synchronous CT-e is
//     first un-Base64-ed and gunzipped, and validated as the document it carries;
//   - the 3.00 batch (enviCTe), receipt query (consReciCTe) and voiding (inutCTe) have no schema at
//     hand: they are checked against golden texts of their exact shape;
//   - every signed message (CT-e, event, voiding) has its signature verified by xmlsec1 with the
//     certificate it carries.
// Its own 4.00 answers are validated the same way (a failure is kept with the requests').
// A request that fails gets the authority's 215 ("Rejeição: Falha no schema XML") or 297
// ("Rejeição: Assinatura difere do calculado") and the failure is kept in errosDeValidacao().
//
// It answers what the services act on, each answer valid under its schema: 100 with the
// protocol (the key and digest of the document received), 204 for a key it authorised before and
// 539 (naming the authorised key) for another key of an authorised number, 103 and 104/105 for a batch, 217 for an
// unknown key, 101 with the cancellation event for a cancelled one, 135 for an event, 102 for a
// voiding. It keeps the CT-e it authorised, their protocols and the events registered. The
// next answers can be steered: a code of choice (rejeicao), the batch in process for some
// queries, and faults: a delay longer than the client waits, a closed connection, an HTTP error,
// a SOAP fault, 656, a body that is not XML or carries a DOCTYPE.
//
// The service is told by the namespace of cteDadosMsg (".../wsdl/CteRecepcaoSinc" and so on).
#include "testsupport/servidor_tls.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

namespace quorel::teste {

class SimuladorCTe {
public:
    // 'esquemas': the folder of the official CT-e schemas.
    SimuladorCTe(const PkiTeste& pki, QString esquemas);
    ~SimuladorCTe();
    SimuladorCTe(const SimuladorCTe&) = delete;
    SimuladorCTe& operator=(const SimuladorCTe&) = delete;

    ServidorTlsTeste& servidor() { return m_servidor; }
    // https://127.0.0.1:<port>
    QString base() const;

    enum class Falha {
        Atraso, // answers after 'atrasoMs' (longer than the client waits)
        SemResposta, // closes the connection without answering
        ErroHttp, // HTTP 500 with a plain body
        SoapFault, // HTTP 500 with a SOAP 1.2 fault
        ConsumoIndevido, // 656
        NaoXml, // a result element whose body is not XML
        Doctype, // a result whose body declares a DOCTYPE
        OutroServico // a result element of another service
    };
    // The next 'vezes' requests to 'servico' ("CteRecepcaoSinc", ... ; empty: any) get the fault.
    void injetar(Falha falha, const QString& servico = {}, int vezes = 1, int atrasoMs = 0);
    // The next request to 'servico' is answered with this code and reason instead.
    void rejeitar(const QString& servico, int cStat, const QString& xMotivo);
    // The next 'vezes' receipt queries answer 105.
    void emProcessamento(int vezes);
    struct Troca {
        QString servico;
        QString dados; // the message as received (decompressed for a synchronous CT-e)
        QString envelope;
        QString soapAction;
        int cStat = 0;
    };
    QList<Troca> trocas() const;
    int contar(const QString& servico) const;
    QStringList errosDeValidacao() const;
    // Access key -> protocol number of each CT-e authorised.
    QMap<QString, QString> autorizados() const;
    QStringList cancelados() const;

private:
    RespostaTeste atender(const RequisicaoRecebida& req);
    QString validar(const QString& xml, const QString& esquema) const;
    QString verificarAssinatura(const QString& xml, const QString& elementoId) const;
    void conferirResposta(const QString& corpo, const QString& esquema);

    QString m_esquemas;
    ServidorTlsTeste m_servidor;
    mutable std::mutex m_trava;
    struct FalhaPendente {
        Falha falha;
        QString servico;
        int vezes;
        int atrasoMs;
    };
    QList<FalhaPendente> m_falhas;
    QMap<QString, QPair<int, QString>> m_rejeicoes;
    int m_processando = 0;
    QList<Troca> m_trocas;
    QStringList m_erros;
    QMap<QString, QString> m_autorizados; // key -> nProt
    QMap<QString, QString> m_digest; // key -> digest
    QStringList m_cancelados;
    QMap<QString, QString> m_eventos; // key -> procEventoCTe of its cancellation
    QMap<QString, QStringList> m_lotes; // receipt -> keys
    qint64 m_protocolo = 143260000000000;
    qint64 m_recibo = 431000000000000;
};

} // namespace quorel::teste
