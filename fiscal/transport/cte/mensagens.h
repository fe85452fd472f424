#pragma once
// The CT-e service messages besides the documents and events: the batch sent for authorisation
// (enviCTe) and its answer (retEnviCte), the consult of one CT-e (consSitCTe) and its answer with
// the protocol, the cancellation and the events (retConsSitCTe), and the voiding of a range of
// numbers (inutCTe) with its answer (retInutCTe). Writers record alerts and never raise; readers
// answer false when the root group is missing or anything failed while reading.
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "base/listadona.h"
#include "fiscal/core/webservices/retorno_dfe.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/eventos.h"

#include <QStringList>

namespace quorel::cte {

// The enviCTe batch around signed documents (each without its XML declaration), in list order.
QString MontarEnviCTe(const QString& versao, qint64 idLote, const QStringList& documentos);

class TretEnvCTe : public TRetEnvioLoteDFe {
public:
    bool LerXml() { return LerRaiz(QStringLiteral("retEnviCte")); }
};

class TConsSitCTe {
public:
    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString chCTe;
    QString Versao;
    bool GerarXML();
};

struct TRetCancCTe {
    QString versao, Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chCTe;
    QDateTime dhRecbto;
    QString nProt;
};

struct TRetEventoCTeCollectionItem {
    TRetEventoCTe RetEventoCTe;
};

class TRetConsSitCTe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chCTe;
    TProcCTe protCTe;
    TRetCancCTe retCancCTe;
    TListaDona<TRetEventoCTeCollectionItem> procEventoCTe;
    QString XMLprotCTe;
    bool LerXml();
};

class TRetInutCTe {
public:
    TLeitor Leitor;
    QString versao, Id;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo, xJust;
    int cUF = 0, ano = 0;
    QString CNPJ;
    int Modelo = 0, Serie = 0, nCTIni = 0, nCTFin = 0;
    QDateTime dhRecbto;
    QString nProt;
    bool LerXml();
};

class TinutCTe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int modelo = 0, serie = 0, nCTIni = 0, nCTFin = 0;
    QString xJust;
    QString ID;
    TRetInutCTe RetInutCTe;
    QString Versao;
    TSignature signature;

    bool GerarXML();
    bool LerXML(const QString& CaminhoArquivo);
    bool LerXMLFromString(const QString& AXML);
};

} // namespace quorel::cte
