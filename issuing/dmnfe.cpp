/*
 * Keeps the NF-e component together with its printouts and mail, and prints through the layout the
 * fiscal set-up chose. Printer settings arrive through the DANFeAjustado callback; aplicar copies
 * them into the printout concerned and links the chosen one to the component. A stored document is
 * loaded, the component configured, the document's own values set on the printout, and only then
 * is it printed. A static initialiser registers the module's factory for start-up.
 */
#include "issuing/dmnfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "base/email/tarefa.h"
#include "issuing/configuracao_fiscal.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/impressao/danfe_escpos.h"
#include "fiscal/nfe/impressao/danfe_rl.h"

namespace quorel::issuing {

// Defined here so that dmnfe.h needs no printout headers. Pointers from de() lead into this object
// and are valid as long as the module lives.
struct TdmNFe::Impressoes {
    TVORaNFeDANFeESCPOS escpos; // VORaNFeDANFeESCPOS1
    TVORaNFeDANFCeFortesA4 a4; // VORaNFeDANFCeFortesA41
    TVORaNFeDANFeRL rl; // VORaNFeDANFeRL1

    // Any other choice gives null: the printing methods refuse it, and aplicar passes it on to the
    // component as no layout.
    RAVOrIViDANFeReport* de(QualDANFe qual)
    {
        switch (qual) {
        case QualDANFe::NFCeBobina: return &escpos;
        case QualDANFe::NFCeA4: return &a4;
        case QualDANFe::DANFeA4: return &rl;
        default: return nullptr;
        }
    }
};

TdmNFe::TdmNFe(TDados& dados)
    : m_dados(dados)
    , m_impressoes(std::make_unique<Impressoes>())
{
    // The receipt layout shares the printer object that the set-up configures, so its settings
    // need no copying.
    m_impressoes->escpos.setPosPrinter(&m_componentes.VORaPosPrinter1);
    // A counter prints at once: no preview window between the sale and its receipt.
    m_impressoes->a4.MostraPreview = false;
    // Captures this, hence the destructor empties it.
    m_componentes.DANFeAjustado = [this](QualDANFe qual, const AjustesDANFe& a) { aplicar(qual, a); };
    // The module's presets: a protocol is merged into the stored document without comparing
    // digests (a duplicate's key taken over is recovered by its consult), and a cancellation
    // found by a consult updates the stored document.
    m_componentes.VORaNFe.Configuracoes().Geral().ValidarDigest = false;
    m_componentes.VORaNFe.Configuracoes().Geral().AtualizarXMLCancelado = true;
    m_componentes.VORaNFe.setMAIL(&m_mail);
    // A window stays alive while the mail goes (the send runs on a worker thread).
    m_mail.Enviador = [](const email::ContaSmtp& conta, const email::Mensagem& m, const email::ProgressoEmail& p,
                         const std::atomic<bool>* abandonar) { email::enviarAguardando(conta, m, p, abandonar); };
}

// Members die in reverse order of declaration: the printouts and the mail go before m_componentes.
// Unlinking first keeps the component from holding pointers to destroyed objects.
TdmNFe::~TdmNFe()
{
    m_componentes.DANFeAjustado = nullptr;
    m_componentes.VORaNFe.SetDANFE(nullptr);
    m_componentes.VORaNFe.setMAIL(nullptr);
}

void TdmNFe::aplicar(QualDANFe qual, const AjustesDANFe& a)
{
    if (RAVOrIViDANFeReport* r = m_impressoes->de(qual)) {
        // A blank folder or an empty Sistema keeps the printout's previous value; Logo, Site and
        // the taxes are overwritten even when empty or zero.
        if (!a.PathPDF.trimmed().isEmpty())
            r->setPathPDF(a.PathPDF);
        r->Logo = a.Logo;
        if (!a.Sistema.isEmpty())
            r->Sistema = a.Sistema;
        r->Site = a.Site;
        r->vTribFed = a.vTribFed;
        r->vTribEst = a.vTribEst;
        r->vTribMun = a.vTribMun;
        // These fields belong to the receipt layout alone, so they are set through its own type.
        if (qual == QualDANFe::NFCeBobina) {
            TVORaNFeDANFeESCPOS& e = m_impressoes->escpos;
            e.LarguraBobina = a.LarguraBobina;
            e.MargemDireita = a.MargemDireita;
            e.MargemEsquerda = a.MargemEsquerda;
            e.MargemInferior = a.MargemInferior;
            e.MargemSuperior = a.MargemSuperior;
            e.ViaConsumidor = a.ViaConsumidor;
            e.ImprimeQRCodeLateral = a.ImprimeQRCodeLateral;
        }
    }
    // Links by the component's current choice and not by `qual`, so adjusting one layout does not
    // by itself select it.
    m_componentes.VORaNFe.SetDANFE(m_impressoes->de(m_componentes.DANFE));
}

void TdmNFe::ConfiguraNFCe()
{
    TControllerFiscalDFeNFCe::Configura(m_dados, m_componentes);
    // Runs after the set-up, so what it changes prevails over the database's values until the next
    // set-up.
    if (aoConfigurar)
        aoConfigurar(m_componentes);
}

void TdmNFe::ImprimirDocumentos()
{
    RAVOrIViDANFeReport* r = m_impressoes->de(m_componentes.DANFE);
    if (!r)
        throw Erro(QStringLiteral("Nenhum modelo de impressão da NFC-e configurado para este terminal."));
    m_componentes.VORaNFe.SetDANFE(r);
    m_componentes.VORaNFe.NotasFiscais().Imprimir();
}

void TdmNFe::ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency tribFed, Currency tribEst,
                         Currency tribMun)
{
    TNotasFiscais& notas = m_componentes.VORaNFe.NotasFiscais();
    // Documents of an earlier action would otherwise be printed along with this one.
    notas.Clear();
    notas.LoadFromString(xml);
    if (notas.Count() == 0)
        throw Erro(QStringLiteral("XML da NFC-e inválido ou vazio"));
    if (tipo == QLatin1String("NFe"))
        TControllerFiscalDFeNFe::Configura(m_dados, m_componentes);
    else
        ConfiguraNFCe();
    RAVOrIViDANFeReport* r = m_impressoes->de(m_componentes.DANFE);
    if (!r)
        throw Erro(QStringLiteral("Nenhum modelo de impressão da NFC-e configurado para este terminal."));
    const QString s = situacao.trimmed();
    // Set after configuring, because aplicar writes the tax fields too and would replace the
    // values given for this document.
    r->Cancelada = s == QLatin1String("3") || s == QLatin1String("C");
    r->vTribFed = tribFed;
    r->vTribEst = tribEst;
    r->vTribMun = tribMun;
    try {
        ImprimirDocumentos();
    } catch (...) {
        // The printout is reused, so the mark is taken off on failure as well; otherwise the next
        // document would print as cancelled.
        r->Cancelada = false;
        throw;
    }
    r->Cancelada = false;
    // Reached only after a print that did not throw. Situation "T" on a terminal of type "1" gives
    // paper and PDF; "C" stops at the paper.
    if (s == QLatin1String("2") || s == QLatin1String("T")) {
        const QString tipoImpressora = m_dados.Conexao
                                           .valor(QStringLiteral("SELECT TIPOIMPRESSORA FROM VENDAS_TERMINAIS WHERE NOME = ?"),
                                                  {m_dados.nometerminal})
                                           .toString()
                                           .trimmed();
        if (tipoImpressora == QLatin1String("1"))
            notas.ImprimirPDF();
    }
}

RAVOrIViDANFeReport* TdmNFe::DANFeLigado()
{
    // Worked out from the current choice on each call; the module keeps ownership.
    return m_impressoes->de(m_componentes.DANFE);
}

TdmNFe& TdmNFe::global(TDados& dados)
{
    // The name must match the one used in registrar, or the lookup misses the module created at
    // start-up.
    return moduloDe<TdmNFe>(dados, QStringLiteral("TdmNFe"));
}

void TdmNFe::registrar()
{
    Contexto::registrar(QStringLiteral("TdmNFe"),
                        [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TdmNFe>(c.Dados()); });
}

namespace {
// Start-up creates the module in its place whenever this unit is linked in.
const bool g_registrado = [] {
    // Runs during static initialisation, before main, so registrar must not depend on anything set
    // up later.
    TdmNFe::registrar();
    return true;
}();
} // namespace

} // namespace quorel::issuing
