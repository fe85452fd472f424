#pragma once
// NF-e and NFC-e events: the model of one event registered against an authorised document, the
// event batch with its request writer (envEvento), and the reader of the authority's reply
// (retEnvEvento) and of event documents (evento, retEvento, procEventoNFe).
//
//     TEventoNFe lote;
//     lote.Versao = "1.00"; lote.idLote = 1;
//     TInfEvento& e = lote.Evento.New().InfEvento;
//     e.chNFe = chave; e.tpEvento = TpcnTpEvento::teCancelamento; e.nSeqEvento = 1; ...
//     if (!lote.GerarXML()) mostrar(lote.Gerador.ListaDeAlertas);
//
// The writer raises nothing: each broken rule is an alert and the message is still written
// whole. The reply reader catches every error and answers false.
#include "base/currency.h"
#include "base/errors.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/nfe.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace quorel {

class EventoException : public Erro {
public:
    using Erro::Erro;
};

// The fixed conditions of use of the correction letter, stored by the setter for an empty text.
extern const QString kCondicoesUsoCCe;
// The fixed declaration of the interested-party event that lets a carrier authorise others.
extern const QString kCondicoesUsoAtorInteressado;

struct TDestinatario {
    QString UF, CNPJCPF, idEstrangeiro, IE;
};

struct TitemPedidoCollectionItem {
    int numItem = 0;
    Currency qtdeItem;
};

class TDetEvento {
public:
    QString versao;
    QString descEvento;
    QString xCorrecao;
    // The conditions of use: an empty text stores the fixed text of the correction letter.
    const QString& xCondUso() const { return m_xCondUso; }
    void setxCondUso(const QString& valor);
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TpcnTipoAutor tpAutor = TpcnTipoAutor::taEmpresaEmitente;
    QString verAplic;
    QString chNFeRef;
    QDateTime dhEmi;
    TpcnTipoNFe tpNF = TpcnTipoNFe::tnEntrada;
    QString IE;
    TDestinatario dest;
    Currency vNF, vICMS, vST;
    TLista<TitemPedidoCollectionItem> itemPedido;
    QString idPedidoCancelado;
    QDateTime dhEntrega;
    QString nDoc, xNome;
    double latGPS = 0, longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante;
    QString nProtEvento;
    TautXMLCollection autXML;
    TAutorizacao tpAutorizacao = TAutorizacao::taNaoPermite;

private:
    QString m_xCondUso;
};

class TInfEvento {
public:
    QString id;
    // The stored body, or when it is 0 the state code at the head of the key (0 if not digits).
    int cOrgao() const;
    void setcOrgao(int valor) { m_cOrgao = valor; }
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString CNPJ;
    QString chNFe;
    QDateTime dhEvento;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString versaoEvento;
    TDetEvento detEvento;

    // Text written into descEvento; empty for a type without one.
    QString DescEvento() const;
    // The six-digit code of tpEvento; empty when the type has none.
    QString TipoEvento() const;
    // Printable description of a type ("Não Definido" for one without).
    static QString DescricaoTipoEvento(TpcnTpEvento tpEvento);

private:
    int m_cOrgao = 0;
};

struct TRetchNFePendCollectionItem {
    QString ChavePend;
};

struct TRetInfEvento {
    QString Id;
    QString NomeArquivo;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TpcnTpEvento tpEvento = TpcnTpEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    TLista<TRetchNFePendCollectionItem> chNFePend;
    QByteArray XML; // the reply's infEvento element, UTF-8
};

struct TRetInfEventoCollectionItem {
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TLista<TRetInfEventoCollectionItem>;

struct TInfEventoCollectionItem {
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEvento RetInfEvento;
    QString XML;
};
using TInfEventoCollection = TLista<TInfEventoCollectionItem>;

class TEventoNFe {
public:
    TGerador Gerador;
    qint64 idLote = 0;
    TInfEventoCollection Evento;
    QString Versao;

    // Writes envEvento for the whole batch into Gerador (text and alerts of an earlier run are
    // dropped) and sets each event's id; true when no rule was broken.
    bool GerarXML();
    // Loads the file and appends the event it holds (throws quorel::Erro when unreadable).
    bool LerXML(const QString& CaminhoArquivo);
    // Appends the event of an event document (evento, procEventoNFe) with its signature, every
    // authorised downloader and the authority's result when present.
    bool LerXMLFromString(const QString& AXML);
    // File name of the batch request; EventoException for a type without one.
    QString ObterNomeArquivo(TpcnTpEvento tpEvento) const;

private:
    void GerarEvento(TInfEventoCollectionItem& item);
    void GerarDetalhe(const TInfEvento& e);
};

class TRetEventoNFe {
public:
    TLeitor Leitor;
    QString versao;
    qint64 idLote = 0;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    QByteArray XML;

    // Reads the event document and/or the reply in Leitor.Arquivo. Everything of a previous read
    // is dropped first. False when neither was found or the text is malformed.
    bool LerXml();
};

} // namespace quorel
