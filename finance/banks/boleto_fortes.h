#pragma once
// The standard A4 slip layout over the report layer: one page per title with, top to bottom, the
// second delivery receipt, the PIX section or the delivery receipt (each only in its layout), the
// payer's receipt and the bank's compensation form with the digitable line and the Interleaved
// 2 of 5 bar code. The other layouts of TLayOut are not used by this program and fall back to the
// standard one.
//
// Output by Filtro: PDF (file or stream), HTML (one page picture after another), JPEG (one file
// per page: name + "001.jpeg"), or, with fiNenhum, the printer/preview the application supplies
// (`saida`); without one the pages go to the printer named in PrinterName (the default one when
// empty).
#include "finance/banks/boleto_fc.h"
#include "report/operacoes.h"

#include <functional>

namespace quorel::bancos {

class TVORaBoletoFCFortes : public TVORaBoletoFCClass {
public:
    void Imprimir() override;
    void Imprimir(QIODevice& AStream) override;
    using TVORaBoletoFCClass::GerarPDF;

    // The pages of the titles to output (all, or the one at IndiceImprimirIndividual).
    relatorio::Documento documento() const;

    // Preview or print for fiNenhum: (pages, preview wanted, show the print dialog).
    std::function<void(const relatorio::Documento&, bool preview, bool setup)> saida;
    // Progress while exporting: (page done, pages); only while MostrarProgresso.
    std::function<void(int, int)> progresso;

private:
    void imprimirInterno(QIODevice* stream);
};

} // namespace quorel::bancos
