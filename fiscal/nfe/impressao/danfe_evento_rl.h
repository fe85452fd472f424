#pragma once
// TfrlDANFeEventoRLRetrato: the A4 printout of one NF-e event (correction letter, cancellation,
// recipient manifest, EPEC, cancellation by substitution) as the tax authority registered it,
// with the note's emitter and recipient when the note is at hand.
#include "fiscal/impressao/folha.h"
#include "fiscal/nfe/messages/evento.h"

namespace quorel {

class TVORaNFeDANFeRL;

class TfrlDANFeEventoRLRetrato {
public:
    TfrlDANFeEventoRLRetrato(TVORaNFeDANFeRL& danfe, const TInfEventoCollectionItem& evento, const TNFe* nfe);
    relatorio::Documento Gerar();

    // The event's title ("CARTA DE CORREÇÃO ELETRÔNICA", ...) and the conditions-of-use text as
    // printed (one clause per line).
    QString TituloEvento() const;
    QString CondicoesDeUso() const;

private:
    impressao::Banda cabecalho() const;
    impressao::Banda nota() const;
    impressao::Banda evento() const;
    impressao::Banda memo(const QString& titulo, const QString& texto, double alturaMinima, const QString& rodape = {}) const;
    impressao::Banda pessoa(const QString& titulo, const QString& nome, const QString& documento, const TenderEmit& endereco,
                            const QString& ie) const;
    impressao::Banda usuario() const;
    relatorio::Fonte legenda() const;
    relatorio::Fonte valor() const;
    relatorio::Fonte titulo() const;
    QString familia() const;

    TVORaNFeDANFeRL& m_danfe;
    const TInfEventoCollectionItem& m_evento;
    const TNFe* m_nfe;
    QImage m_logo;
    QImage m_marcaDagua;
};

} // namespace quorel
