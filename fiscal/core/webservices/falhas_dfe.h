#pragma once
// How an exchange of a fiscal-document component (NF-e, CT-e, MDF-e ...) with the tax authority
// can fail. Every failure is a VIROrEZoZevuverev (so a caller that only shows the message needs
// nothing more), and falls in exactly one of three kinds, which decide what the caller does next:
//
//   ERejeicaoDFe      the authority answered and refused (cStat and xMotivo): the document as
//                     sent will not be authorised. Correct it, or consult its key (a duplicate
//                     may already be authorised). Never a reason for contingency.
//   EFalhaServicoDFe  no usable answer about the document: the service could not be reached,
//                     did not answer in time, answered with an HTTP error, a SOAP fault or
//                     something that is not its reply, said it is stopped (108, 109), refused
//                     the client for excessive use (656), kept the lote in process (105) past
//                     the last poll, or the operator abandoned the wait.
//                     PermiteContingencia() tells whether the document may go out in
//                     contingency; PodeTerSidoRecebido() warns that the authority may have
//                     taken it (consult the key before issuing it again).
//   anything else     a problem found here before anything was sent (data, signature, schema,
//                     certificate file, settings): mend it and try again.
//
// The messages: a rejection reads "Retorno:" + cStat + " - " + xMotivo; a stopped service or
// excessive use reads the same way; a communication failure gives the service's heading (when
// it has one) and what went wrong.
//
// TAbandonoDFe is the abandonment switch a component owns: Abandonar, from any thread, ends the
// exchange in progress and any wait between polls. The helpers at the end are the steps every
// family's services share to turn a transport failure or an unusable reply into these types.
#include "fiscal/core/xml/gerador_excecao.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace quorel {

class TDFeSSL;

class ERejeicaoDFe : public VIROrEZoZevuverev {
public:
    ERejeicaoDFe(int cStat, QString xMotivo);
    // The same rejection with a text of its own (a service heading in front, say).
    ERejeicaoDFe(int cStat, QString xMotivo, QString mensagem);
    int cStat() const { return FcStat; }
    const QString& xMotivo() const { return FxMotivo; }

private:
    int FcStat;
    QString FxMotivo;
};

enum class TTipoFalhaDFe {
    Comunicacao, // refused, reset, unreachable, name not found: the request never left
    ConexaoInterrompida, // closed, reset or broken after the request left: it may have been received
    TempoEsgotado, // no answer within the time-out
    ErroHttp, // an HTTP status outside 200-202 without a SOAP fault
    SoapFault, // a SOAP fault in place of the reply
    RespostaInvalida, // an answer that holds none of the service's reply elements, or not its XML
    LoteEmProcessamento, // the lote was still being processed (105) when the polls ran out
    ServicoParalisado, // cStat 108 or 109
    ConsumoIndevido, // cStat 656
    Certificado, // the TLS layer refused a certificate (ours or the server's)
    Abandonado // the operator gave up waiting
};

class EFalhaServicoDFe : public VIROrEZoZevuverev {
public:
    EFalhaServicoDFe(TTipoFalhaDFe tipo, QString mensagem, int cStat = 0, int codigoHttp = 0);

    TTipoFalhaDFe Tipo() const { return FTipo; }
    // The authority's code for 105, 108, 109 and 656; 0 otherwise.
    int cStat() const { return FcStat; }
    int CodigoHttp() const { return FCodigoHttp; }
    // The authority gave no decision about the document: it may be issued in contingency. Not
    // for a certificate refused by the TLS layer (a setting to mend) nor for an abandoned wait.
    bool PermiteContingencia() const;
    // The request may have reached the authority (a connection that broke after it left, a
    // time-out, an abandoned wait, a broken answer): consult the key before issuing it again.
    bool PodeTerSidoRecebido() const;

private:
    TTipoFalhaDFe FTipo;
    int FcStat;
    int FCodigoHttp;
};

// The failure kind of an answer code that is no decision about the documents (105, 108, 109, 656).
std::optional<TTipoFalhaDFe> FalhaDoRetorno(int cStat);
// The exception for an answer that is not a success: a service failure for 105, 108, 109, 656,
// a rejection otherwise. The message is "Retorno:" + cStat + " - " + motivo.
std::exception_ptr ExcecaoDoRetorno(int cStat, const QString& motivo);
// "Retorno:" + cStat + " - " + motivo.
QString TextoRetorno(int cStat, const QString& motivo);
// The text of the operator's abandonment.
QString MensagemAbandono();

// The abandonment switch of a component (shared by every thread that touches it).
class TAbandonoDFe {
public:
    // Asks the exchange in progress to stop; 'ssl' (when given) aborts its HTTPS transfer.
    void Abandonar(TDFeSSL* ssl);
    void Limpar(TDFeSSL* ssl);
    bool Abandonado() const { return FAbandonar.load(); }
    // Raises the abandonment when it was asked.
    void Verificar() const;
    // A wait that Abandonar cuts short (raising the abandonment).
    void Aguardar(unsigned milissegundos);
    // Counts an operation in progress; the outermost one forgets an abandonment when it ends.
    void Entrar() { ++FOperacoes; }
    bool Sair() { return --FOperacoes == 0; }

private:
    std::atomic<bool> FAbandonar {false};
    std::atomic<int> FOperacoes {0};
    std::mutex FTrava;
    std::condition_variable FEspera;
};

// Runs 'enviar' (the shared cycle's send) and turns what it raises into the typed failures:
// the abandonment, a time-out, a refused certificate, an HTTP error or SOAP fault (read from the
// body the server gave), no connection. 'pelaRede' false (the program's own transport) makes
// every failure a communication failure. A failure before anything went out is raised as it was.
void EnviarComFalhasTipadas(TDFeSSL& ssl, bool pelaRede, const std::function<bool()>& abandonado,
                            const std::function<void()>& enviar);
// The reply body: the content of the first of these elements found in the raw reply (any
// namespace prefix, any case). A SOAP fault, or no element at all, is a typed failure.
QString ExtrairRetornoWS(const QString& retornoWS, std::initializer_list<const char16_t*> elementos);
// The body as a reader takes it: markup that came escaped or inside CDATA is restored;
// well-formed XML is left alone (decoding it would break "&amp;" in a reason).
QString CorpoParaLeituraDFe(const QString& retWS);
// A body that is not the service's reply (its reader found no root): a typed failure.
[[noreturn]] void RespostaNaoLidaDFe(const QString& retWS, const QString& raiz);
// The component's error for a typed failure: logged with "ERRO: " and raised again with the
// service's heading in front, unless the log handler marked it handled (then it returns).
// Returns false (nothing done) when E is none of the typed failures. With 'podeSerTratado'
// false the handler is told but the failure is raised all the same.
bool RelancarFalhaTipada(const QString& Msg, const std::exception* E,
                         const std::function<void(const QString&, bool&)>& fazerLog, bool podeSerTratado = true);

} // namespace quorel
