#pragma once
// TDFeServicoFamilia: what the web services of every document family (NF-e, CT-e, MDF-e) add to
// the cycle of TDFeWebService, once. A family's base (TCTeWebService, TMDFeWebService,
// TNFeWebService) gives only what differs, as data (TFamiliaDFe: the SOAP header and body
// elements, the largest message, whether a reply body must be well-formed XML) and small
// overrides (its component's status, its service-table lookup, its own exception).
//
// Shared here: the operation guard around the cycle (refused at once when the operator has
// abandoned; the outermost operation forgets the abandonment when it ends), the send with the
// typed failures of falhas_dfe.h (an abandonment in flight is EFalhaServicoDFe of kind
// Abandonado), the reply extraction, the size check, the SOAP names, the header version, the
// failure path (the log handler is told but cannot make a failure a success), and the receipt
// poll (AguardarConsultaRet first, then at most Tentativas more runs at least a second apart while
// the batch is in process).
#include "fiscal/core/webservices/webservice.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace quorel {

class TAbandonoDFe;
class TDocumentoDFe;

// What sets one family's services apart, as data.
struct TFamiliaDFe {
    const char16_t* cabecalho; // the SOAP header element; null keeps the cycle's default
    const char16_t* corpo; // the SOAP body element; null keeps the cycle's default
    qsizetype tamanhoMaximo; // the largest message (characters) the services take; 0: no limit
    bool respostaSoXml; // a reply body with a DOCTYPE or not well-formed is no reply
};

class TDFeServicoFamilia : public TDFeWebService {
public:
    // Also asks the certificate on the HTTPS exchange again.
    void Clear() override;
    // The cycle inside the component's operation, refused at once when it was abandoned.
    bool Executar() override;

    const QString& Msg() const { return FPMsg; }
    const QString& RetWS() const { return FPRetWS; }
    const QString& RetornoWS() const { return FPRetornoWS; }
    const QString& DadosMsg() const { return FPDadosMsg; }
    const QString& EnvelopeSoap() const { return FPEnvelopeSoap; }
    const QString& URL() const { return FPURL; }
    const QString& Servico() const { return FPServico; }
    const QString& SoapAction() const { return FPSoapAction; }
    const QString& VersaoServico() const { return FPVersaoServico; }

protected:
    TDFeServicoFamilia(RAVOrIVi& AOwner, TAbandonoDFe& AAbandono, const TFamiliaDFe& AFamilia);

    void InicializarServico() override;
    void FinalizarServico() override;
    // Address and version from the family's service table (LerServicoDaTabela).
    void DefinirURL() override;
    void EnviarDados() override;
    QString GerarVersaoDadosSoap() override;
    void GerarException(const QString& Msg, const std::exception* E = nullptr) override;

    // ---- What each family gives ----
    // The component shows this service's status (emCurso) or idle.
    virtual void MostrarStatus(bool emCurso) = 0;
    // Address and version of the service in the family's table (versao starts at 0).
    virtual void LerServicoDaTabela(double& versao);
    // The version the family's table gives for the service.
    virtual QString VersaoDaTabela() = 0;
    // The family's own exception (EVORaCTeException, EVORaMDFeException ...).
    [[noreturn]] virtual void LancarErroDaFamilia(const QString& texto) = 0;
    // The error for a failure that is not a typed one: the family's own exception.
    [[noreturn]] virtual void LancarErro(const QString& texto, const std::exception* E);

    // ---- Pieces the services use ----
    // Service name (namespace + "/wsdl/" + nome) and SOAP action (service + acao).
    void DefinirNomes(const QString& nome, const QString& acao);
    // The reply body of the first of these elements; typed failures for a fault or none (and,
    // for a family that asks it, for a body with a DOCTYPE or not well-formed).
    void ExtrairRetWS(std::initializer_list<const char16_t*> elementos);
    // The body decoded for its reader.
    QString CorpoParaLeitura() const;
    // A body that is not the service's reply (its reader found no root): a typed failure.
    [[noreturn]] void RespostaNaoLida(const QString& raiz) const;
    // Refuses a message over the family's largest size.
    void VerificarTamanho();
    QString VersaoTexto(double AVersao) const { return QString::number(AVersao, 'f', 2); }
    // The receipt poll: inside one operation and this service's status (idle after), waits
    // AguardarConsultaRet, runs the cycle, and while it answers "in process" (true) runs it again
    // at most Tentativas times, at least a second apart; then 'final' decides. 'consultas' counts
    // the runs.
    bool ConsultarRecibo(int& consultas, const std::function<bool()>& final);
    // The digits of an access key; the family's exception "Chave "<value>" inválida." when they
    // are no valid key.
    QString ChaveValida(const QString& valor);
    // "<cUF>" + the state of the key + "</cUF>".
    static QString UFSoapDaChave(const QString& chave);
    // With ValidarDigest, the family's exception "DigestValue do documento <key> não confere."
    // when the protocol's digest is not the document's own. 'tolerante': an own digest still
    // unknown passes, and case is ignored (a consult may bring a document loaded from a file).
    void ConferirDigest(const QString& digVal, const QString& proprio, const QString& numID, bool tolerante);
    // Saves a document whose protocol arrived: over its own file when it has one, and under its
    // standard name.
    void GravarDocumento(TDocumentoDFe& doc);
    // The file prefix of a send: the lote of a batch (reply "rec"); of a document sent at once, the
    // receipt its answer brought (reply "pro-rec"), else the lote (reply "pro-lot").
    QString PrefixoDoEnvio(bool porLote, const QString& lote, const QString& recibo);

    TAbandonoDFe& FPAbandono;

private:
    const TFamiliaDFe& FFamilia;
};

} // namespace quorel
