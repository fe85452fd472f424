#pragma once
// TfrmCTeDAEventoRLRetrato: the A4 page of one CT-e event of the component's batch (correction
// letter, cancellation, EPEC, multimodal registration, service in disagreement, GTV information,
// proof of delivery and its cancellation), with the CT-e's document, issuer and taker when the
// CT-e is at hand.
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/relatorio_dfe.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/eventos.h"

namespace quorel::cte {

class TfrmCTeDAEventoRLRetrato {
public:
    TfrmCTeDAEventoRLRetrato(const RAVOrIViReport& config, const TInfEventoCollectionItem& evento, const TCTe* cte);
    relatorio::Documento Gerar();

    // The page title and the event band's title of the event's type.
    QString TituloPagina() const;
    QString TituloEvento() const;
    // The caption and lines of the conditions band; an empty caption for a type without them.
    QString LegendaCondicoes() const;
    QStringList Condicoes() const;

private:
    impressao::Banda cabecalho() const;
    impressao::Banda documento() const;
    impressao::Banda pessoa(const QString& titulo, const QString& legendaDocumento, const QString& nome, const QString& cnpjcpf,
                            const QString& lgr, const QString& nro, const QString& bairro, int cep, const QString& mun,
                            const QString& uf, const QString& fone, const QString& ie) const;
    impressao::Banda evento() const;
    impressao::Banda condicoes() const;
    impressao::Banda correcao() const;
    impressao::Banda sumario() const;

    const RAVOrIViReport& m_config;
    const TInfEventoCollectionItem& m_evento;
    const TCTe* m_cte;
};

} // namespace quorel::cte
