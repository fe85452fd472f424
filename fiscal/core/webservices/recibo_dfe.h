#pragma once
// The batch receipt query (consReci<suffix>) and its answer (retConsReci<suffix>), whose shape
// NF-e, CT-e and MDF-e share, differing only in the element suffix and the namespace.
// GerarXML writes into Gerador.ArquivoFormatoXML and answers true when no rule was broken;
// LerXML reads Leitor.Arquivo and answers true when the root was found.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "base/lista.h"
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QString>

namespace quorel {

class TConsReciDFe {
public:
    // ANameSpace is the whole attribute text (xmlns="...").
    TConsReciDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString nRec;
    QString Versao, NameSpace, tagGrupoMsg;

    bool GerarXML();
    // The digits of nRec + "-ped-rec.xml".
    QString ObterNomeArquivo() const;
};

struct TProtDFeCollectionItem {
    QString Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString XMLprotDFe;
    int cMsg = 0;
    QString xMsg;
};

class TRetConsReciDFe {
public:
    explicit TRetConsReciDFe(const QString& AtagGrupoMsg);

    TLeitor Leitor;
    QString tagGrupoMsg;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TLista<TProtDFeCollectionItem> ProtDFe;

    // The documents' protocols are read only for a processed batch (cStat 104).
    bool LerXML();
};

// The log summary of a receipt answer ("Versão Layout: ... xMsg: ..."), the state as given.
QString MsgLogRecibo(const TRetConsReciDFe& r, const QString& uf);

} // namespace quorel
