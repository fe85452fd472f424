#pragma once
// The components every NF-e and NFC-e action works with: the NF-e component, the receipt
// printer of the NFC-e receipt, the MF-e integrator client (states whose services pass through
// it) and the settings of the three DANFE printers. They keep no settings of their own between
// actions: the fiscal set-up (configuracao_fiscal.h) writes them from the database before each
// one, and what a set-up does not touch keeps the value an earlier one gave it.
//
// The DANFE layouts belong to the print layer. Here each printer is the record of what the
// set-up and the filling give it (AjustesDANFe); the print layer reads the record of the printer
// linked to the component (DANFE) when it prints, and may hook DANFeAjustado to apply each change
// at once to printers of its own.
#include "base/currency.h"
#include "devices/printer/posprinter.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/sat/integrador.h"

#include <QString>
#include <functional>
#include <memory>

namespace quorel::issuing {

struct LeituraAjustesFiscais;

// The DANFE printer linked to the NF-e component.
enum class QualDANFe {
    Nenhum,
    DANFeA4, // VORaNFeDANFeRL1: the NF-e DANFE on A4
    NFCeBobina, // VORaNFeDANFeESCPOS1: the NFC-e receipt on the receipt printer
    NFCeA4, // VORaNFeDANFCeFortesA41: the NFC-e DANFE on A4
};

struct AjustesDANFe {
    QString PathPDF;
    // A file name; kept when a set-up finds no file under the configured name.
    QString Logo;
    // Texts printed at the foot of receipts.
    QString Sistema;
    QString Site;
    // The receipt printer's receipt only.
    int LarguraBobina = 302;
    double MargemDireita = 0.7;
    double MargemEsquerda = 0.7;
    double MargemInferior = 0.7;
    double MargemSuperior = 0.7;
    bool ViaConsumidor = false;
    bool ImprimeQRCodeLateral = false;
    // Approximate taxes of the document being printed (federal, state, municipal).
    Currency vTribFed;
    Currency vTribEst;
    Currency vTribMun;
};

class ComponentesNFe {
public:
    ComponentesNFe() = default;
    ComponentesNFe(const ComponentesNFe&) = delete;
    ComponentesNFe& operator=(const ComponentesNFe&) = delete;

    // Declared before the NF-e component, which detaches from it when it goes.
    VIZUzOdezidivor VORaIntegrador1;
    TVORaNFe VORaNFe;
    TVORaPosPrinter VORaPosPrinter1;

    AjustesDANFe VORaNFeDANFeRL1;
    AjustesDANFe VORaNFeDANFeESCPOS1;
    AjustesDANFe VORaNFeDANFCeFortesA41;
    QualDANFe DANFE = QualDANFe::Nenhum;

    // The settings of the linked printer; nullptr when none is linked.
    AjustesDANFe* danfe();
    AjustesDANFe& ajustes(QualDANFe qual);

    // Told after each change of a printer's settings (set-up, taxes of a filled document).
    std::function<void(QualDANFe, const AjustesDANFe&)> DANFeAjustado;
    void avisarDANFe(QualDANFe qual);

    // The rows the last set-up read (configuracao_fiscal.cpp), kept while they are unchanged,
    // and the certificate file it last handed over (name, time and size: a file replaced under
    // the same name is read again).
    std::shared_ptr<LeituraAjustesFiscais> leituraAjustes;
    QString arquivoCertificadoEntregue;
};

} // namespace quorel::issuing
