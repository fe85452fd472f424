#pragma once
// TVORaCTe: the CT-e component through which the transport screens issue CT-e (57), CT-e OS (67)
// and GTV-e (64). It owns the CT-e settings and the document list (conhecimentos.h), keeps the
// link with a DACTE printer (dacte.h; both sides hold it), turns layouts into service-table keys
// and schema files, and builds the QR-code text and the contingency key of a document.
//
// The service table is "VORaCTeServicos" (fiscal/core/servicos/VORaCTeServicos.ini, built into
// the program; a file of that name in the data folder replaces it). Everything runs on the
// caller's thread; one component serves one caller at a time.
#include "fiscal/core/componente.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/cte/configuracao_cte.h"
#include "fiscal/transport/cte/conhecimentos.h"
#include "fiscal/transport/cte/eventos.h"
#include "fiscal/transport/cte/mensagens.h"

#include <memory>

namespace quorel::cte {

class TVORaCTeDACTEClass;
class TWebServices;
class TCTe;

// The trimmed text between "<infModal" and "</infModal>" (from the attributes on).
QString TextoModal(const QString& AXML);
// The element of a modal's schema ("rodo", "aereo" ...); empty for another schema.
QString ElementoModal(TSchemaCTe ASchema);
// The check digit of a contingency key over its first 35 digits; "0" when there are fewer or a
// character among them is not a digit.
QString DigitoChaveContingencia(const QString& A35);

class TVORaCTe : public RAVOrIVi {
public:
    TVORaCTe();
    ~TVORaCTe() override;

    TConfiguracoesCTe& Configuracoes() const
    {
        return static_cast<TConfiguracoesCTe&>(RAVOrIVi::Configuracoes());
    }

    TConhecimentos& Conhecimentos() { return FConhecimentos; }
    // The event batch EnviarEvento sends, the voiding request, and the services (webservices_cte.h).
    TEventoCTe& EventoCTe() { return *FEventoCTe; }
    TinutCTe& InutCTe() { return *FInutCTe; }
    TWebServices& WebServices() { return *FWebServices; }

    // ---- Batch operations (the transport screens' calls) ----
    // Signs, validates and sends every loaded document: at most 50 in a batch, one when
    // synchronous ("ERRO: Conjunto de CT-e transmitidos ..." before anything is signed); a CT-e OS
    // goes to its own service whatever ASincrono says. With Imprimir and a linked DACTE each
    // confirmed document is printed. A refusal raises ERejeicaoDFe, no decision EFalhaServicoDFe.
    bool Enviar(qint64 ALote, bool Imprimir = true, bool ASincrono = false);
    bool Enviar(const QString& ALote, bool Imprimir = true, bool ASincrono = false);
    // Consults one key (the loaded documents are discarded) or every loaded document. Always
    // true: the outcome is read from WebServices().Consulta and the documents.
    bool Consultar(const QString& AChave = {}, bool AExtrairEventos = false);
    // Completes and sends the event batch (at most 20), one message per event in order: sequence
    // 0 becomes 1, an empty CNPJ or key is taken from the loaded document, a cancellation without
    // protocol number takes the document's or a consulted one. Stops at the first event refused.
    bool EnviarEvento(qint64 idLote);
    // Cancels every loaded document (consult, then a cancellation event each). A refusal is
    // raised with the reply's reason, or the service's own message when the reply gave none.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                           const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                           const QStringList* sReplyTo = nullptr);
    // The event batch's XML (written first when it was not) as UTF-8 into the emptied device.
    bool GravarStream(QIODevice& AStream);
    void ImprimirEvento();
    void ImprimirEventoPDF();

    // ---- Abandoning ----
    // Ends the exchange in progress (and any wait between polls) from any thread: the operation
    // raises EFalhaServicoDFe of kind Abandonado. Asked while nothing runs, it ends the next
    // exchange at once; LimparAbandono forgets it.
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
        explicit Operacao(TVORaCTe& c)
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
        TVORaCTe& FComp;
    };

    TStatusVORaCTe Status() const { return FStatus; }
    // Stores a changed value and then calls OnStatusChange; the same value does nothing.
    void SetStatus(TStatusVORaCTe stNewStatus);

    // "CTe", "CTeOS" or "GTVe" by the configured model.
    QString GetNomeModeloDFe() override;
    QString GetNameSpaceURI() override;

    static bool cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
    static bool cStatProcessado(int AValue)
    {
        return AValue == 100 || AValue == 110 || AValue == 150 || AValue == 301 || AValue == 302;
    }
    static bool cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

    // ---- Service table ----
    using RAVOrIVi::LerServicoDeParams;
    using RAVOrIVi::LerVersaoDeParams;
    // The place of the service-table section by the emission form: SVC-RS or SVC-SP for EPEC by
    // the state (empty for a code that is no state), SVC-AN/RS/SP for those forms, else the state.
    static QString LugarFormaEmissao(TpcnTipoEmissao AForma, int AUFCodigo, const QString& AUF);
    QString GetUFFormaEmissao();
    // Address and version of a service for the configured model, the emission form's place and
    // the environment; Versao starts at the configured version.
    void LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, QString& URL);
    // The version the table gives for the service in the configured state, "3.00".
    QString LerVersaoDeParams(TLayOutCTe LayOutServico);
    QString GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao = 0);
    // "URL-QRCode" of the state + "chCTe=<key>&tpAmb=<1|2>", and in EPEC or FS-DA "&sign=" + the
    // Base64 SHA-1 signature of the key's digits with the certificate's private key.
    QString GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                         const QString& AChaveCTe, double Versao);

    // ---- Schemas ----
    QString NomeServicoToNomeSchema(const QString& NomeServico) override;
    TSchemaCTe IdentificaSchema(const QString& AXML);
    static TSchemaCTe IdentificaSchemaModal(const QString& AXML);
    static TSchemaCTe IdentificaSchemaEvento(const QString& AXML);
    QString GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico);
    QString GerarNomeArqSchemaModal(const QString& AXML, double VersaoServico);
    QString GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico);

    // The 36-digit key printed on a DACTE in contingency. A taker "outros" without its group
    // (toma4) is refused: the key would carry no state nor CNPJ.
    static QString GerarChaveContingencia(const TCTe& FCTe);

    // Status stCTeEmail while the mail goes, stCTeIdle after it (also when it fails).
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QByteArray* StreamCTe = nullptr, const QString& NomeArq = {},
                     const QStringList* sReplyTo = nullptr, const QStringList* sBCC = nullptr) override;

    // The linked DACTE printer (not owned). Linking here links the printer to this component
    // too, and unlinks the printer it replaces; the printer clears the link when it goes away.
    TVORaCTeDACTEClass* DACTE() const { return FDACTE; }
    void SetDACTE(TVORaCTeDACTEClass* Value);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    TConhecimentos FConhecimentos;
    std::unique_ptr<TEventoCTe> FEventoCTe;
    std::unique_ptr<TinutCTe> FInutCTe;
    std::unique_ptr<TWebServices> FWebServices;
    TAbandonoDFe FAbandono;
    TVORaCTeDACTEClass* FDACTE = nullptr;
    TStatusVORaCTe FStatus = TStatusVORaCTe::stCTeIdle;
};

} // namespace quorel::cte
