#pragma once
// Readers of the tax authority's answers about the authorisation of documents: the reply to a
// batch send (retEnviNFe, with its receipt) and the reply to a situation query (retConsSitNFe,
// with the protocol, an old-style cancellation and the events registered for the document).
//
// Callers put the reply into Leitor.Arquivo and call LerXml, which answers false when the root
// element is missing or the text is malformed. Every read starts from a clean reply, so a reader
// reused for another document never shows the previous one's protocol or events.
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/procnfe.h"
#include "fiscal/nfe/messages/evento.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace quorel {

struct TInfREC {
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0;
};

class TretEnvNFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cStat = 0;
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfREC infRec;

    bool LerXml();
};

struct TRetCancNFe {
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QDateTime dhRecbto;
    int cStat = 0;
    int cUF = 0;
    QString chNFE;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

// One event registered for the document, with the reader that read it.
struct TRetEventoNFeCollectionItem {
    TRetEventoNFe RetEventoNFe;
};

// Owning list of event readers (a reader is not copyable as a value list item needs).
class TRetEventoNFeCollection {
public:
    TRetEventoNFeCollectionItem& New();
    TRetEventoNFeCollectionItem& Add() { return New(); }
    TRetEventoNFeCollectionItem& Items(qsizetype i) { return *m_itens.at(static_cast<std::size_t>(i)); }
    const TRetEventoNFeCollectionItem& Items(qsizetype i) const { return *m_itens.at(static_cast<std::size_t>(i)); }
    TRetEventoNFeCollectionItem& operator[](qsizetype i) { return Items(i); }
    qsizetype Count() const { return static_cast<qsizetype>(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TRetEventoNFeCollectionItem>> m_itens;
};

class TRetConsSitNFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNFe;
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection procEventoNFe;
    QString nRec;
    QString XMLprotNFe; // the protNFe element as found in the reply

    bool LerXml();
};

} // namespace quorel
