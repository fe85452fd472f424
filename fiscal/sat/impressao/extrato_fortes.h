#pragma once
// TVORaSATExtratoFortes: the CF-e receipt drawn on a roll-width page (80 mm by default) over the
// report layer: the sale (full or summary) and the cancellation, sent to the preview or the
// printer, or written as a PDF file (named from the title unless NomeDocumento says otherwise)
// or into a stream (always PDF). Filtro fiHTML writes the same pages as an HTML file of page
// pictures.
//
//     TVORaSATExtratoFortes extrato; extrato.Impressora = "...";   // or Filtro = fiPDF
//     sat.setExtrato(&extrato); sat.ImprimirExtrato();
//     extrato.ImprimirExtrato(&buffer, &cfe);                       // a PDF into a stream
//
// Bands are drawn in layout units (fiscal/impressao/folha.h) on one page as long as the receipt
// (FormularioContinuo) or on 297 mm pages. An item's description takes all the room its line
// leaves, the approximate-tax lines follow ImprimeMsgOlhoNoImposto as on the roll, and the QR code
// holds its plain ASCII content (no byte-order mark).
#include "fiscal/sat/impressao/extrato.h"

namespace quorel::relatorio {
struct Documento;
}

namespace quorel::sat {

// The settings of a receipt on a roll-width page (sizes in layout units of 1/96 inch).
class TVORaSATExtratoReportClass : public TVORaSATExtratoClass {
public:
    TVORaSATExtratoReportClass();

    int LarguraBobina = 302; // 80 mm
    int EspacoFinal = 0; // blank room after the receipt
    int LogoWidth = 77;
    int LogoHeigth = 50;
    bool LogoStretch = false; // the picture fills the logo box, its proportions ignored
    bool LogoAutoSize = true; // otherwise at its own size (only made smaller to fit the box)
    bool LogoCenter = true;
    bool LogoVisible = true;
};

class TVORaSATExtratoFortes : public TVORaSATExtratoReportClass {
public:
    void ImprimirExtrato(cfe::TCFe* ACFe) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) override;
    // Always a PDF into the stream, whatever Filtro says (Filtro is left as it was).
    void ImprimirExtrato(QIODevice* AStream, cfe::TCFe* ACFe) override;
    void ImprimirExtratoResumido(QIODevice* AStream, cfe::TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(QIODevice* AStream, cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc) override;

    // The pages of a receipt, as the print operations lay them out.
    relatorio::Documento GerarExtrato(const cfe::TCFe& ACFe, bool AResumido);
    relatorio::Documento GerarCancelamento(const cfe::TCFe& ACFe, const cfe::TCFeCanc& ACFeCanc);
    // "CFe-" (or "CFeCan-") and the key in groups of four joined by "_".
    static QString Titulo(const QString& prefixo, const QString& ID);
    // The paper width (mm) of a roll LarguraBobina units wide.
    double LarguraPapel() const;

private:
    void imprimir();
    template <typename F>
    void paraStream(QIODevice* AStream, F&& chamada);
};

} // namespace quorel::sat
