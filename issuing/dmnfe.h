#pragma once
// TdmNFe: the fiscal data module of the NF-e and NFC-e actions (start-up module "TdmNFe"). It
// owns the components every action configures from the database before it runs (the NF-e
// component, its receipt printer and the DANFE settings, ComponentesNFe), the printouts the
// settings choose between (the NFC-e receipt on the receipt printer, the NFC-e DANFE on A4 and
// the NF-e DANFE on A4) and the mail component. Whatever the set-up chooses is linked to the
// component, so printing the component's documents prints them with the terminal's layout.
// It offers the services the NF-e and NFC-e screens share: recording an answer, recovery by
// consult, cancellation, voiding, correction letter, reprint, e-mail, the registry consult and
// the status texts of the component's progress.
#include "base/currency.h"
#include "app/data/contexto.h"
#include "fiscal/core/webservices/mail.h"
#include "issuing/componentes_nfe.h"
#include "issuing/retorno_nfce.h"

#include <functional>
#include <memory>

namespace quorel {
class TDados;
class RAVOrIViDANFeReport;
} // namespace quorel

namespace quorel::issuing {

class TConsultaCadastro;

class TdmNFe : public Modulo {
public:
    explicit TdmNFe(TDados& dados);
    ~TdmNFe() override;

    ComponentesNFe& componentes() { return m_componentes; }
    TVORaNFe& VORaNFe() { return m_componentes.VORaNFe; }
    TVORaPosPrinter& VORaPosPrinter1() { return m_componentes.VORaPosPrinter1; }

    // The NF-e component set up for model 65 from the database (TControllerFiscalDFeNFCe::Configura),
    // then `aoConfigurar` (tests point the service addresses at a simulator there).
    void ConfiguraNFCe();
    std::function<void(ComponentesNFe&)> aoConfigurar;

    // Prints a stored document: loads its XML, sets printing up for the kind ("NFe" the A4
    // DANFE, anything else the NFC-e), prints it as cancelled for situation "3" or "C", with the
    // approximate taxes given; for "2" or "T" also writes the PDF when the terminal prints on A4.
    // Failures of loading or printing propagate.
    void ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed, Currency tribEst,
                     Currency tribMun);
    // Prints the documents loaded in the component with the linked layout. Throws Erro when no
    // layout is linked.
    void ImprimirDocumentos();
    // The printout the last set-up linked to the component (null when none).
    RAVOrIViDANFeReport* DANFeLigado();

    // ---- Services of the NF-e and NFC-e actions (the document kind is "NFe" or "NFCe") ----
    // Every service sets the component up for its kind first ("Configure os parâmetros para
    // emissão do NFe/NFCe!" without parameters) and runs its exchanges through `executor`.

    // Writes key, protocol, XML, status and flag into the company's NFE_MASTER / NFCE_MASTER row
    // `codigo` and commits. Throws Erro when no row was changed.
    void AtualizaNFe(const QString& chave, const QString& protocolo, const QString& xml, const QString& situacao,
                     const QString& flag, int codigo);
    void AtualizaNFCe(const QString& chave, const QString& protocolo, const QString& xml, const QString& situacao,
                      const QString& flag, int codigo);
    // Fetches a document back from the authority by protocol consult and records what it says:
    // authorised (100, 150: "T" / "2"), cancelled (101, 151, 155: "C" / "3") or denied ("X"). An
    // NFC-e is recorded through the one answer dispatcher (fiscal stock leaves once, on the row's
    // way into "T"). Then its XML file and, when authorised, its DANFE PDF with the approximate
    // taxes given. Any other answer raises "Status:\r" + cStat + "-" + xMotivo and changes
    // nothing. Returns the status recorded.
    QString RecuperaNFe(int codigo, const QString& xml, const QString& tipo, Currency tribMun, Currency tribEst,
                        Currency tribFed);
    // The cancellation event, then a consult: recorded ("C" for an NFC-e through the dispatcher,
    // `situacao` for an NF-e) when the consult says the document is cancelled. A justification
    // under 15 characters: "Justificativa de cancelamento deve ter mais de 15 caracteres!".
    // Other failures: "Erro:\r\n" + the event's reason.
    bool CancelaNFe(const QString& xml, const QString& justificativa, int codigo, const QString& tipo, const QString& situacao);
    // Voids a range of numbers: true when the authority voided it (102) or already had the same
    // request (563); any other answer raises cStat + "|" + xMotivo. A justification under 15
    // characters: "Justificativa de Inutilização deve ter mais de 15 caracteres!".
    bool Inutilizar(const QString& justificativa, const QString& cnpj, const QString& ano, const QString& modelo,
                    const QString& serie, int numInicial, int numFinal, const QString& tipo);
    // An NF-e correction letter (event 110110) with the company's CNPJ, or "000" + the CPF of a
    // company registered as "FÍSICA"; the event printout follows. Failures: "Erro:\r\n" + reason.
    bool CartaCorrecao(const QString& chave, const QString& cnpj, const QString& tipo, const QString& texto, int sequencia);
    // The taxpayer registry (the people register): see consultacadastro.h. Returns the reason.
    QString ConsultaIE(const QString& documento, const QString& uf);
    // An NF-e by e-mail with its DANFE PDF, from the program's e-mail account; to `email`, or to
    // the company's own address when it is empty. Nothing when the company has no address.
    void EnviarEmal(const QString& email, const QString& numero, const QString& cliente, const QString& xml);
    static TVORaPosPaginaCodigo StrToPaginaCodigo(const QString& nome);
    // The text the status window shows for a status of the component; empty: idle (the window
    // hides); null: no change.
    static QString textoStatus(TStatusVORaNFe status);

    // How an exchange runs. Unset: the one given to definirExecutorPadrao (the program's status
    // window, espera_nfe.h, which shows textoStatus while it waits), else on the calling thread.
    ExecutorNFe executor;
    static void definirExecutorPadrao(ExecutorNFe executor);
    TVORaMail& VORaMail1() { return m_mail; }

    // The module start-up created, else one of the process's own over `dados`.
    static TdmNFe& global(TDados& dados);
    static void registrar();

    // Sets the component up for a document kind ("NFe" model 55, "NFCe" model 65), then
    // `aoConfigurar`.
    void configurar(const QString& tipo);
    // Runs one exchange of the component through `executor`.
    void rodar(const std::function<void(TVORaNFe&)>& operacao);
    ExecutorNFe executorDoModulo();
    // The registry consult over this module's component (the people register's ConsultaIE).
    std::unique_ptr<TConsultaCadastro> novaConsultaCadastro();

private:
    void aplicar(QualDANFe qual, const AjustesDANFe& a);
    void carregar(const QString& xml);
    // The first event of the component's batch, when the authority registered it, as a file in
    // its kind's folder of its model: a cancellation under "Cancelamento", a correction letter
    // under "CCE" (NF-e), any other under "Evento", with the component's per-company and
    // per-month sub-folders. Returns the file written, or empty when the event has no answer.
    QString gravarEvento(const QString& tipo);

    TDados& m_dados;
    ComponentesNFe m_componentes;
    TVORaMail m_mail; // VORaMail1
    struct Impressoes;
    std::unique_ptr<Impressoes> m_impressoes;
};

} // namespace quorel::issuing
