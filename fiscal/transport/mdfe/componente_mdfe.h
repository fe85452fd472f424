#pragma once
// TVORaMDFe: the MDF-e component through which the transport screens issue the cargo manifest
// (model 58). It owns the MDF-e settings, the manifest list (manifestos.h) and the event batch
// (eventos.h), keeps the link with a DAMDFE printer (damdfe.h; both sides hold it), turns layouts
// into service-table keys and schema files, and builds the QR-code text of a manifest.
//
// The service table is "VORaMDFeServicos" (fiscal/core/servicos/VORaMDFeServicos.ini, built into
// the program; a file of that name in the data folder replaces it): every state is served by
// SVRS, whatever the emission form. Everything runs on the caller's thread.
#include "fiscal/core/componente.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/mdfe/configuracao_mdfe.h"
#include "fiscal/transport/mdfe/eventos.h"
#include "fiscal/transport/mdfe/manifestos.h"

#include <QIODevice>

#include <memory>

namespace quorel::mdfe {

class TVORaMDFeDAMDFeClass;
class TMDFeConsultaMDFeNaoEnc;
class TMDFeEnvEvento;
class TWebServices;

// The element of a modal's schema ("rodo", "aereo", "aquav", "ferrov"); empty for another schema.
QString ElementoModal(TSchemaMDFe ASchema);

class TVORaMDFe : public RAVOrIVi {
public:
    TVORaMDFe();
    ~TVORaMDFe() override;

    TConfiguracoesMDFe& Configuracoes() const
    {
        return static_cast<TConfiguracoesMDFe&>(RAVOrIVi::Configuracoes());
    }

    TManifestos& Manifestos() { return FManifestos; }
    TEventoMDFe& EventoMDFe() { return *FEventoMDFe; }

    // ---- Abandoning ----
    // Ends the exchange in progress (and any wait between receipt polls) from any thread: the
    // operation raises EFalhaServicoDFe of kind Abandonado. Asked while nothing runs, it ends the
    // next exchange at once; LimparAbandono forgets it.
    void Abandonar() { FAbandono.Abandonar(&SSL()); }
    void LimparAbandono() { FAbandono.Limpar(&SSL()); }
    bool Abandonado() const { return FAbandono.Abandonado(); }
    void Aguardar(unsigned milissegundos) { FAbandono.Aguardar(milissegundos); }
    void VerificarAbandono() const { FAbandono.Verificar(); }
    // The switch itself, which the services share.
    TAbandonoDFe& AbandonoDFe() { return FAbandono; }
    // Counts an operation in progress; the outermost one forgets an abandonment when it ends.
    class Operacao {
    public:
        explicit Operacao(TVORaMDFe& c)
            : FComp(c)
        {
            FComp.FAbandono.Entrar();
        }
        ~Operacao()
        {
            if (FComp.FAbandono.Sair()) FComp.LimparAbandono();
        }
        Operacao(const Operacao&) = delete;
        Operacao& operator=(const Operacao&) = delete;

    private:
        TVORaMDFe& FComp;
    };

    TStatusVORaMDFe Status() const { return FStatus; }
    // Stores a changed value and then calls OnStatusChange; the same value does nothing.
    void SetStatus(TStatusVORaMDFe stNewStatus);

    QString GetNomeModeloDFe() override { return QStringLiteral("MDFe"); }
    QString GetNameSpaceURI() override { return kNamespaceMDFe; }

    static bool cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
    static bool cStatProcessado(int AValue)
    {
        return AValue == 100 || AValue == 110 || AValue == 150 || AValue == 301 || AValue == 302;
    }
    static bool cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

    // ---- Service table ----
    using RAVOrIVi::LerServicoDeParams;
    using RAVOrIVi::LerVersaoDeParams;
    // Address and version of a service for the configured state and environment; Versao starts
    // at the configured layout version.
    void LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, QString& URL);
    QString LerVersaoDeParams(TLayOutMDFe LayOutServico);
    QString GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao = 0);
    // "URL-QRCode" of the state + "chMDFe=<key>&tpAmb=<1|2>", and in contingency "&sign=" + the
    // Base64 SHA-1 signature of the key's digits with the certificate's private key.
    QString GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                         const QString& AChaveMDFe, double Versao);
    // The manifest has no contingency key: always empty.
    static QString GerarChaveContingencia(const TMDFe&) { return {}; }

    // ---- Schemas ----
    QString NomeServicoToNomeSchema(const QString& NomeServico) override;
    static TSchemaMDFe IdentificaSchema(const QString& AXML);
    static TSchemaMDFe IdentificaSchemaModal(const QString& AXML);
    static TSchemaMDFe IdentificaSchemaEvento(const QString&) { return TSchemaMDFe::schErro; }
    QString GerarNomeArqSchema(TLayOutMDFe ALayOut, double VersaoServico);
    QString GerarNomeArqSchemaModal(const QString& AXML, double VersaoServico);
    QString GerarNomeArqSchemaEvento(TSchemaMDFe ASchemaEventoMDFe, double VersaoServico);

    // Status stMDFeEmail while the mail goes, stMDFeIdle after it (also when it fails).
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QByteArray* StreamMDFe = nullptr, const QString& NomeArq = {},
                     const QStringList* sReplyTo = nullptr, const QStringList* sBCC = nullptr) override;

    // ---- Exchanges ----
    // Signs, validates and sends the loaded manifest (batch, or synchronous), printing each
    // confirmed one through the linked DAMDFE when asked. None, or more than one whatever
    // ASincrono says, fails before anything is signed.
    bool Enviar(const QString& ALote, bool Imprimir = true, bool ASincrono = false);
    bool Enviar(qint64 ALote, bool Imprimir = true, bool ASincrono = false);
    // The key given (the list is emptied first), else every loaded manifest's.
    bool Consultar(const QString& AChave = {}, bool AExtrairEventos = false);
    // The manifests of the CNPJ or CPF not yet closed, in ConsMDFeNaoEnc().InfMDFe. An answer
    // other than 111 or 112 raises ERejeicaoDFe with the authority's reason (EFalhaServicoDFe
    // for a stopped service or excessive use); a failed exchange raises EFalhaServicoDFe.
    bool ConsultarMDFeNaoEnc(const QString& ACNPJCPF);
    TMDFeConsultaMDFeNaoEnc& ConsMDFeNaoEnc() { return *FConsMDFeNaoEnc; }
    // Sends the one event of EventoMDFe ("máximo de 1" before anything is signed). With manifests
    // loaded the event's key must be one of them: an empty author takes its issuer, a
    // cancellation without a protocol takes its authorisation's. Refusals raise as the query.
    bool EnviarEvento(qint64 idLote);
    TMDFeEnvEvento& EnvEvento() { return *FEnvEvento; }
    // Cancels every loaded manifest in turn: its key consulted for the protocol, then one
    // cancellation event sent. A refused event raises with the authority's reason.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);
    // ---- Event output ----
    // The event batch's text (written first when empty) as UTF-8 bytes into AStream, emptied.
    bool GravarStream(QIODevice& AStream);
    // Through the linked DAMDFE ("Componente DAMDFE não associado." without one).
    void ImprimirEvento();
    void ImprimirEventoPDF();
    // The event's PDF and its XML ("<Id digits>-procEventoMDFe.xml") attached to the mail.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                           const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                           const QStringList* sReplyTo = nullptr);
    // The send and the receipt poll of the loaded manifests (webservices_mdfe.h).
    TWebServices& WebServices() { return *FWebServices; }

    // An answer other than the one the service wanted, logged and raised (ERejeicaoDFe, or
    // EFalhaServicoDFe for a stopped service or excessive use) whatever the log handler marks.
    [[noreturn]] void Recusar(int cStat, const QString& xMotivo, const QString& msg);

    // The linked DAMDFE printer (not owned). Linking here links the printer to this component
    // too, and unlinks the printer it replaces; the printer clears the link when it goes away.
    TVORaMDFeDAMDFeClass* DAMDFE() const { return FDAMDFE; }
    void SetDAMDFE(TVORaMDFeDAMDFeClass* Value);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    TManifestos FManifestos;
    std::unique_ptr<TEventoMDFe> FEventoMDFe;
    std::unique_ptr<TMDFeConsultaMDFeNaoEnc> FConsMDFeNaoEnc;
    std::unique_ptr<TMDFeEnvEvento> FEnvEvento;
    std::unique_ptr<TWebServices> FWebServices;
    TAbandonoDFe FAbandono;
    TVORaMDFeDAMDFeClass* FDAMDFE = nullptr;
    TStatusVORaMDFe FStatus = TStatusVORaMDFe::stMDFeIdle;
};

} // namespace quorel::mdfe
