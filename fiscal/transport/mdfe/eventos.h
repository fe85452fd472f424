#pragma once
// MDF-e events: one event reported against an authorised manifest (cancellation, closing,
// inclusion of a driver, inclusion of documents, payment of the transport operation, confirmation
// of the service and change of the payment data), the batch TEventoMDFe that writes the eventoMDFe
// message and reads stored events back, and the reader TRetEventoMDFe of an answer
// (retEventoMDFe) or a processed event (procEventoMDFe).
//
//     TEventoMDFe lote;
//     lote.Versao = "3.00";
//     TInfEvento& e = lote.Evento.New().InfEvento;
//     e.chMDFe = chave; e.tpEvento = TpcnTpEvento::teEncerramento; e.nSeqEvento = 1; ...
//     if (!lote.GerarXML()) mostrar(lote.Gerador.ListaDeAlertas);
//
// The message carries one event. The writer raises nothing for bad data: each broken rule is an
// alert and the message is still written whole; a batch of more than one event writes nothing
// and records an alert, so no event is ever taken as sent when it was not written.
#include "base/errors.h"
#include "fiscal/core/webservices/evento_dfe_modelo.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <QDateTime>
#include <QString>

namespace quorel::mdfe {

class EventoException : public Erro {
public:
    using Erro::Erro;
};

struct TInfDocCollectionItem {
    int cMunDescarga = 0;
    QString xMunDescarga, chNFe;
};
struct TInfViagens {
    int qtdViagens = 0, nroViagem = 0;
};

struct TDetEvento {
    QString descEvento, nProt;
    QDateTime dtEnc; // the closing date
    int cUF = 0, cMun = 0; // state and municipality of the closing
    QString xJust;
    QString xNome, CPF; // the driver
    int cMunCarrega = 0;
    QString xMunCarrega;
    TListaDona<TInfDocCollectionItem> infDoc;
    TInfViagens infViagens;
    TinfPagCollection infPag;
};

class TInfEvento : public evento_dfe::TInfEventoDFe {
public:
    QString CNPJCPF; // the author
    // The stored body, or when it is 0 the state code at the head of the key (0 if not digits).
    int cOrgao() const;
    QString chMDFe;
    TDetEvento detEvento;

    // The text written as descEvento; empty for a type without one.
    QString DescEvento() const;
    // The printable title of an event type ("Não Definido" for one without).
    static QString DescricaoTipoEvento(TpcnTpEvento tpEvento);
};

// XML holds the answer's infEvento as read; for a sent event, the processed event.
struct TRetInfEvento : evento_dfe::TRetInfEventoDFe {
    QString chMDFe;
};
using TRetInfEventoCollectionItem = evento_dfe::TItemRespostaEvento<TRetInfEvento>;
using TInfEventoCollectionItem = evento_dfe::TItemLoteEvento<TInfEvento, TRetInfEvento>;

class TEventoMDFe : public evento_dfe::TLoteEventoDFe<TInfEventoCollectionItem> {
public:
    // Writes the one event of Evento as an eventoMDFe message into Gerador.ArquivoFormatoXML; true
    // when no alert was recorded. An empty batch raises EventoException; a batch of more than one
    // event writes nothing and records an alert.
    bool GerarXML();
    // Reads a stored event file (UTF-8) and appends what it holds. Raises when it cannot be read.
    bool LerXML(const QString& CaminhoArquivo);
    // Reads an event, an answer or a processed event and appends it to Evento as a new item.
    bool LerXMLFromString(const QString& AXML);
    // The file name of an event of the type; raises EventoException for the types without one.
    QString ObterNomeArquivo(TpcnTpEvento tpEvento) const;

private:
    void GerarDetalhe(const TInfEvento& e);
    void GerarInfPag(const TinfPagCollectionItem& p);
};

class TRetEventoMDFe : public evento_dfe::TRetEventoDFe<TInfEvento, TRetInfEvento> {
public:
    // Reads Leitor.Arquivo: the event (eventoMDFe) and its signature, then the answer
    // (retEnvEvento or retEventoMDFe). True when either was found; false when neither was or
    // anything failed (what was read before the failure stays).
    bool LerXml();
};

// Copies the payment groups the events carry (the high-performance flag is not an event field).
void CopiarInfPag(const TinfPagCollectionItem& de, TinfPagCollectionItem& para);

} // namespace quorel::mdfe
