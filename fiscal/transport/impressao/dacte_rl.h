#pragma once
// TVORaCTeDACTeRL: the DACTE printer over the report layer. It lays each CT-e out on the A4
// portrait DACTE (the half-sheet one when its paper is tpA5) and previews, prints or writes the
// PDF (file named by the key + "-cte.pdf", or a stream, always A4); several CT-e printed together
// make one job, each numbered from its own page 1. It also prints the CT-e events, one job or one
// PDF per event, each with its CT-e when loaded.
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/eventos.h"
#include "fiscal/transport/impressao/dacte_retrato.h"

#include <functional>

namespace quorel::cte {

class TVORaCTeDACTeRL : public TVORaCTeDACTEClass {
public:
    TVORaCTeDACTeRL() = default;

    // The DACTE options the layouts read.
    bool ImprimirHoraSaida = false;
    QString ImprimirHoraSaida_Hora; // kept for configuration
    TpcnTamanhoPapel TamanhoPapel = TpcnTamanhoPapel::tpA4;
    QString Protocolo; // kept for configuration
    bool Cancelada = false;
    bool ExibeResumoCanhoto = false;
    bool EPECEnviado = false;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    bool ImprimeDescPorc = false; // kept for configuration
    bool PrintDialog = true;

    // Where the loaded CT-e, the event batch and the contingency key come from. Unset, the CT-e
    // are the linked component's document list and the key is the component's; the event batch
    // has no home in the component yet, so its owner sets LoteEventos.
    std::function<QList<const TCTe*>()> CTesCarregados;
    std::function<const TEventoCTe*()> LoteEventos;
    std::function<QString(const TCTe&)> GerarChaveContingencia;
    // Called with each CT-e and the PDF file written for it when all loaded CT-e are written.
    std::function<void(const TCTe&, const QString&)> OnPDFGravado;

    void ImprimirDACTe(const TCTe* ACTe = nullptr) override;
    void ImprimirDACTePDF(const TCTe* ACTe = nullptr) override;
    void ImprimirDACTePDF(QIODevice& AStream, const TCTe* ACTe = nullptr) override;
    void ImprimirEVENTO(const TCTe* ACTe = nullptr) override;
    void ImprimirEVENTOPDF(const TCTe* ACTe = nullptr) override;

    // The per-document sub-folder of the CT-e being written (each CT-e its own issuer's and
    // date's folder); with none being written, the first loaded one's; unchanged without any.
    QString GetSeparadorPathPDF(const QString& aInitialPath) override;

    // The pages of one CT-e's DACTE (A4 portrait, A5 for tpA5) and of one event printout (with
    // its CT-e, or none).
    relatorio::Documento GerarDACTe(const TCTe& ACTe);
    relatorio::Documento GerarEvento(const TInfEventoCollectionItem& AEvento, const TCTe* ACTe);

private:
    TOpcoesDACTe opcoes() const;
    relatorio::Documento gerarRetrato(const TCTe& ACTe);
    QList<const TCTe*> paraImprimir(const TCTe* ACTe) const;
    QList<const TCTe*> carregados() const;
    QList<std::pair<const TInfEventoCollectionItem*, const TCTe*>> eventos(const TCTe* ACTe, bool dadoSempre) const;

    const TCTe* m_atual = nullptr;
};

} // namespace quorel::cte
