#pragma once
// TVORaNFeDANFeESCPOS: the NFC-e receipt (full or summary) and the event/cancellation receipt
// on a receipt printer. It writes the receipt as lines of the receipt tag language into the
// linked printer's buffer and asks the printer to print it; the printer turns the tags into its
// model's commands.
//
//     TVORaPosPrinter pos; pos.setModelo(...); pos.setPorta(...);
//     TVORaNFeDANFeESCPOS danfe; danfe.setPosPrinter(&pos); danfe.SetVORaNFe(&nfe);
//     nfe.NotasFiscais().Imprimir();          // or danfe.ImprimirDANFE(&nota)
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/impressao/danfe_texto.h"

namespace quorel {

class TVORaPosPrinter;

class TVORaNFeDANFeESCPOS : public TVORaNFeDANFCEClass {
public:
    QString NomeClasse() const override { return QStringLiteral("TVORaNFeDANFeESCPOS"); }

    // The receipt printer (not owned; clear the link before freeing the printer).
    TVORaPosPrinter* PosPrinter() const { return m_pos; }
    void setPosPrinter(TVORaPosPrinter* pos) { m_pos = pos; }
    // The printer has a condensed font: "<c>" before the texts and its column count.
    bool SuportaCondensado = true;

    // The sale receipt; with Cancelada on, the cancellation receipt instead.
    void ImprimirDANFE(const TNFe* NFE = nullptr) override;
    // The summary receipt: no item lines.
    void ImprimirDANFEResumido(const TNFe* NFE = nullptr) override;
    // The receipt of the first event of the linked component's event list (cancellation,
    // correction letter...).
    void ImprimirDANFECancelado(const TNFe* NFE = nullptr) override;
    void ImprimirEVENTO(const TNFe* NFE = nullptr) override;
    // A free text on the receipt printer.
    void ImprimirRelatorio(const QStringList& ATexto, int AVias = 1, bool ALogo = true, bool ACortaPapel = true);

    // --- the receipt's blocks: each adds its lines to the printer's buffer (or returns them)
    // Fills the buffer with the sale receipt of the note without printing it.
    void MontarDANFE(const TNFe& NFE, bool AResumido);
    // Fills the buffer with the event receipt of the note and the event list.
    void MontarEvento(const TNFe& NFE, const TEventoNFe& AEventos);

    int ColunasCondensado() const;
    QString TagLigaCondensado() const;
    bool FazerImpressaoLateral() const;
    QString CalcularDadosQRCode() const;
    void GerarCabecalho();
    void GerarIdentificacaodoDANFE();
    void GerarDetalhesProdutosServicos();
    void GerarInformacoesTotais();
    void GerarPagamentos();
    void GerarInformacoesConsultaChaveAcesso();
    QString GerarInformacoesConsumidor(bool Lateral);
    QString GerarInformacoesIdentificacaoNFCe(bool Lateral);
    QString GerarMensagemFiscal() const;
    // CaracterDestaque 0 stands for the side-by-side texts.
    QString GerarMensagemContingencia(QChar CaracterDestaque);
    QString GerarInformacoesQRCode(const QString& DadosQRCode, bool Cancelamento);
    void GerarMensagemInteresseContribuinte();
    void GerarTotalTributos();
    void GerarRodape();
    void GerarDadosEvento();
    void GerarObservacoesEvento();

private:
    void AtivarPosPrinter();
    void Add(const QString& linha);
    void Enviar(bool pularLinha, int copias);
    const TNFe& nota() const { return *m_nfe; }

    TVORaPosPrinter* m_pos = nullptr;
    const TNFe* m_nfe = nullptr;
    const TEventoNFe* m_eventos = nullptr;
};

} // namespace quorel
