#pragma once
// TVORaNFe: the NF-e/NFC-e component. It owns the NF-e settings, the document list, the event
// lote, the voiding request and the web services; answers the list's questions (certificate,
// service-table addresses, CSC, schema, folders); builds the NFC-e QR code, consult address and
// contingency key; and runs the exchanges with the authority: sending a lote (at most 50 notes),
// consulting, events (at most 20 a lote: cancellation, correction letter, manifestation),
// voiding, the registry and the distribution (webservices_nfe.h).
//
// Failures come as the three kinds of falhas_nfe.h: a rejection, a failure of the service (the
// contingency decision), or a local problem. Every exchange blocks the calling thread: run it
// through TExecucaoNFe (execucao_nfe.h) to keep a window alive; Abandonar ends it from any thread.
//
// Each protocol is merged into its note (nfeProc, saved under the key); events (procEventoNFe),
// voidings (ProcInutNFe) and distributed documents are filed as they come back.
#include "fiscal/core/componente.h"
#include "fiscal/nfe/configuracao_nfe.h"
#include "fiscal/nfe/danfe.h"
#include "fiscal/nfe/webservices/falhas_nfe.h"
#include "fiscal/nfe/notasfiscais.h"
#include "fiscal/nfe/document/qrcode_nfce.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quorel {

class TEventoNFe;
class TinutNFe;
class TWebServices;

// The correction letters a caller fills before EnviarCartaCorrecao.
class TCartaCorrecao {
public:
    TCartaCorrecao();
    ~TCartaCorrecao();
    TEventoNFe& CCe() { return *FCCe; }

private:
    std::unique_ptr<TEventoNFe> FCCe;
};

class TVORaNFe : public RAVOrIVi, public TDonoNotasFiscais {
public:
    TVORaNFe();
    ~TVORaNFe() override;

    TConfiguracoesNFe& Configuracoes() const { return static_cast<TConfiguracoesNFe&>(RAVOrIVi::Configuracoes()); }
    TNotasFiscais& NotasFiscais() { return FNotasFiscais; }

    TStatusVORaNFe Status() const { return FStatus; }
    // Fires OnStatusChange only when the value changes.
    void SetStatus(TStatusVORaNFe stNewStatus);

    QString GetNomeModeloDFe() override;
    QString GetNameSpaceURI() override;
    QString NomeServicoToNomeSchema(const QString& NomeServico) override;

    TCartaCorrecao& CartaCorrecao() { return *FCartaCorrecao; }
    TEventoNFe& EventoNFe() { return *FEventoNFe; }
    TinutNFe& InutNFe() { return *FInutNFe; }
    TWebServices& WebServices() { return *FWebServices; }

    // ---- Exchanges with the authority (each blocks the calling thread) ----
    // Signs and validates every loaded note (1 to 50), sends them as one lote and merges each
    // protocol into its note. Imprimir prints the confirmed notes through the linked DANFE printer, or
    // through ImprimirNotaConfirmada when that is set.
    bool Enviar(qint64 ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(const QString& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // The protocol of one key (the loaded notes are dropped first) or of every loaded note; the
    // answer stays in WebServices().Consulta. True unless it raises.
    bool Consultar(const QString& AChave = {}, bool AExtrairEventos = false);
    // Completes (sequence, environment, CNPJ, key and cancellation protocol from the loaded notes)
    // and sends EventoNFe (1 to 20 events); each event's result is in its RetInfEvento.
    bool EnviarEvento(qint64 idLote);
    bool EnviarCartaCorrecao(qint64 idLote);
    // Cancels every loaded note: a consult for its protocol, then its cancellation event. An
    // event the authority did not register raises ERejeicaoNFe with its code and reason.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);
    // Voids a range of numbers of the configured model.
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    bool DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                         const QString& AchNFe);
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe);
    // The status service: true for 107; false with WebServices().StatusServico holding the
    // answer (FalhaDoRetorno(cStat) tells a stopped service); raises on a failed exchange.
    bool StatusServico();

    // Prints one confirmed note after Enviar(..., Imprimir = true): the linked DANFE printer's
    // job. Unset means no printer is linked, and nothing is printed.
    std::function<void(NotaFiscal&)> ImprimirNotaConfirmada;

    // ---- Abandoning ----
    // Ends the exchange in progress (and any wait between polls) from any thread: the operation
    // raises EFalhaServicoNFe of kind Abandonado. Asked while nothing runs, it ends the next
    // exchange at once; LimparAbandono forgets it (TExecucaoNFe does, before it starts).
    void Abandonar();
    void LimparAbandono();
    bool Abandonado() const { return FAbandono.Abandonado(); }
    // A wait that Abandonar cuts short (raising the abandonment).
    void Aguardar(unsigned milissegundos);
    // Raises the abandonment when it was asked.
    void VerificarAbandono() const;
    // The switch itself, which the services share.
    TAbandonoDFe& AbandonoDFe() { return FAbandono; }
    // Counts an operation in progress; the outermost one forgets an abandonment when it ends.
    class Operacao {
    public:
        explicit Operacao(TVORaNFe& c)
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
        TVORaNFe& FComp;
    };

    // ---- Service table and schemas ----
    using RAVOrIVi::LerServicoDeParams;
    using RAVOrIVi::LerVersaoDeParams;
    // Address, namespace and action of a service for the configured model, state (or SVC-AN /
    // SVC-RS by the emission type) and environment; Versao gets the version the table lists.
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                            QString& SoapAction);
    // The layout version of a service, "4.00".
    QString LerVersaoDeParams(TLayOut LayOutServico);
    QString GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
    static TSchemaNFe IdentificaSchema(const QString& AXML);
    static bool EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo);

    // Logs "ERRO: " + the text and raises the typed exception of an answer that is not a
    // success (falhas_nfe.h), unless the log hook handled it.
    void GerarExcecaoRetorno(int cStat, const QString& Motivo);
    // The same for an exception built by the caller.
    void GerarExcecao(const std::exception_ptr& excecao, const QString& texto);

    static bool CstatConfirmada(int AValue) { return CstatConfirmadaNFe(AValue); }
    static bool CstatProcessado(int AValue) { return CstatConfirmadaNFe(AValue); }
    static bool CstatCancelada(int AValue) { return CstatCanceladaNFe(AValue); }

    QString GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);
    QString GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                         const QString& Destinatario, const QDateTime& DataHoraEmissao, Currency ValorTotalNF,
                         Currency ValorTotalICMS, const QString& DigestValue, double Versao);
    QString GerarChaveContingencia(const TNFe& FNFe) { return quorel::GerarChaveContingencia(FNFe); }

    // TDonoNotasFiscais
    TDFeSSL& SSL() override { return RAVOrIVi::SSL(); }
    int ModeloDF() const override { return Configuracoes().Geral().ModeloDFCodigo(); }
    TpcnVersaoDF VersaoDF() const override { return Configuracoes().Geral().VersaoDF; }
    TpcnTipoAmbiente Ambiente() const override { return Configuracoes().WebServices().Ambiente; }
    TpcnTipoEmissao FormaEmissao() const override { return Configuracoes().Geral().FormaEmissao; }
    void ConfigurarEscritor(TNFeW& AEscritor) const override;
    TpcnVersaoQrCode VersaoQRCode() const override { return Configuracoes().Geral().VersaoQRCode; }
    TTokenCSC TokenCSC() const override { return {Configuracoes().Geral().IdCSC(), Configuracoes().Geral().CSC()}; }
    QString URLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) override;
    QString URLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnVersaoQrCode AVersaoQR) override;
    QString ArquivoSchemaNFe(double AVersao, int AModelo, int ACUF) override;
    QString PastaNFe(const TNFe& ANFe) override;
    bool SalvarAoAssinar() const override;
    bool ExibirErroSchema() const override { return Configuracoes().Geral().ExibirErroSchema; }
    int UFCodigo() const override { return Configuracoes().WebServices().UFCodigo(); }
    QDateTime DataHoraAtual() override { return DataHoraTimeZoneModoDeteccao(*this); }

    // The linked DANFE printer (not owned): linking here links the printer to this component too.
    TDANFeLigado* DANFE() const override { return FDANFE; }
    void SetDANFE(TDANFeLigado* Value);
    // The printer's event and voiding printouts ("Componente DANFE não associado." without one).
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

    // ---- E-mail (through the linked MAIL component) ----
    bool TemMAIL() const override { return MAIL() != nullptr; }
    // Status stNFeEmail while the mail goes, stIdle after it (also when it fails).
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                     const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                     const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                     const QStringList* sReplyTo = nullptr, const QStringList* sBCC = nullptr) override;
    // The event lote's XML (generated first when it has none), into the emptied stream.
    bool GravarStream(QIODevice& AStream);
    // E-mails the events of EventoNFe: their printout (PDF of the linked DANFE printer) and the
    // first event's document as "<id digits>-procEventoNFe.xml": the registered event
    // (procEventoNFe) when there is one, else the lote's XML.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem = nullptr,
                           const QStringList* sCC = nullptr, const QStringList* Anexos = nullptr,
                           const QStringList* sReplyTo = nullptr);

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;

private:
    QString urlDeParams(int CUF, TpcnTipoAmbiente TipoAmbiente, const QString& chave, TpcnVersaoQrCode AVersaoQR);
    NotaFiscal* notaDaChave(const QString& digitos);

    TNotasFiscais FNotasFiscais;
    std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
    std::unique_ptr<TEventoNFe> FEventoNFe;
    std::unique_ptr<TinutNFe> FInutNFe;
    std::unique_ptr<TWebServices> FWebServices;
    TDANFeLigado* FDANFE = nullptr;
    TStatusVORaNFe FStatus = TStatusVORaNFe::stIdle;

    TAbandonoDFe FAbandono;
};

} // namespace quorel
