#pragma once
// TVORaNFeDANFCeFortesA4: the DANFE of an NFC-e (model 65) on A4 paper or as PDF: emitter, items,
// totals, payments, approximate taxes, taxpayer and fiscal messages, consumer, QR code and
// protocol, with a receipt stub when the consumer has a name.
//
// The QR code printed is the one stored in the note at signing (the one the authority knows); it is
// built again only when the note has none.
#include "fiscal/nfe/impressao/danfe_texto.h"

namespace quorel {

namespace relatorio {
struct Documento;
}

class TVORaNFeDANFCeFortesA4 : public TVORaNFeDANFCEClass {
public:
    QString NomeClasse() const override { return QStringLiteral("TVORaNFeDANFCeFortesA4"); }

    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // The summary leaves the item lines out (the count of items stays).
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice* AStream, const TNFe* ANFe = nullptr) override;

    // The pages of the note's DANFE.
    relatorio::Documento Gerar(const TNFe& ANFe, bool AResumido);
    // The QR code printed: the note's own, or built by the linked component.
    QString ConteudoQRCode(const TNFe& ANFe) const;
    // "Tributos aproxidamente R$: ..." as the layout prints it.
    QString LinhaTributos(const TNFe& ANFe) const;

private:
    const TNFe& nota(const TNFe* ANFe) const;
    void imprimir(const TNFe* ANFe, bool resumido, bool pdf, QIODevice* destino);
};

} // namespace quorel
