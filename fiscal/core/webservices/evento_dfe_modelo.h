#pragma once
// The model of an event the transport families share: the event's head (TInfEventoDFe), one
// answer item (TRetInfEventoDFe), a batch item, the batch (TLoteEventoDFe) and the reader's
// fields (TRetEventoDFe). Each family adds its key's name, its author and its detail; the frame
// in evento_dfe.h writes and reads them.
#include "base/listadona.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

#include <QDateTime>
#include <QString>

namespace quorel::evento_dfe {

// The head of an event, less its key, author and detail.
class TInfEventoDFe {
public:
    QString Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QDateTime dhEvento;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;

    void setcOrgao(int valor) { m_cOrgao = valor; }
    // The six-digit code of tpEvento; empty when the type has none.
    QString TipoEvento() const { return TpEventoToStr(tpEvento); }

protected:
    int m_cOrgao = 0; // the receiving body as stored; 0 lets the family work it out
};

// One item of an event answer, less the key.
struct TRetInfEventoDFe {
    QString Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest, emailDest;
    QDateTime dhRegEvento;
    QString nProt;
    QString XML; // the answer's infEvento element as read
    QString NomeArquivo; // where the processed event was stored
};

template <typename Resposta>
struct TItemRespostaEvento {
    Resposta RetInfEvento;
};

// One event of a batch: the event, its answer and its signature.
template <typename Evento, typename Resposta>
struct TItemLoteEvento {
    Evento InfEvento;
    Resposta RetInfEvento;
    TSignature signature;
};

// A batch of events as written and read back: the message goes out through Gerador.
template <typename Item>
class TLoteEventoDFe {
public:
    TGerador Gerador;
    qint64 idLote = 0;
    TListaDona<Item> Evento;
    QString Versao;
};

// What the reader of an event, an answer or a processed event fills (LerXml is the family's).
template <typename Evento, typename Resposta>
class TRetEventoDFe {
public:
    TLeitor Leitor;
    qint64 idLote = 0;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    Evento InfEvento;
    TListaDona<TItemRespostaEvento<Resposta>> retEvento;
    QString XML;
    TSignature signature;
};

} // namespace quorel::evento_dfe
