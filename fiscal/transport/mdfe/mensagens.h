#pragma once
// The MDF-e service messages besides the manifests and events: the batch sent for authorisation
// (enviMDFe) and its answer (retEnviMDFe), the consult of one manifest (consSitMDFe) and its
// answer with the protocol and the events (retConsSitMDFe, also the synchronous answer), and the
// query of an issuer's manifests not yet closed (consMDFeNaoEnc) with its answer
// (retConsMDFeNaoEnc). Writers record alerts and never raise; readers answer false when the root
// group is missing or anything failed while reading.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "base/listadona.h"
#include "fiscal/core/webservices/retorno_dfe.h"
#include "fiscal/transport/mdfe/eventos.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <QStringList>

namespace quorel::mdfe {

// The enviMDFe batch around signed manifests (each without its XML declaration), in list order.
QString MontarEnviMDFe(const QString& versao, qint64 idLote, const QStringList& documentos);

class TretEnvMDFe : public TRetEnvioLoteDFe {
public:
    bool LerXml() { return LerRaiz(QStringLiteral("retEnviMDFe")); }
};

class TConsSitMDFe {
public:
    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString chMDFe;
    QString Versao;
    bool GerarXML();
};

struct TRetEventoMDFeCollectionItem {
    TRetEventoMDFe RetEventoMDFe;
};
using TRetEventoMDFeCollection = TListaDona<TRetEventoMDFeCollectionItem>;

class TRetConsSitMDFe {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chMDFe;
    TProcMDFe protMDFe;
    TRetEventoMDFeCollection procEventoMDFe;
    QString XMLprotMDFe;
    // The protocol is read for 100, 101 and 132 (closed) only. Nothing is reset first: a reader
    // used twice keeps what the second answer lacks.
    bool LerXml();
};

class TConsMDFeNaoEnc {
public:
    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString CNPJCPF;
    QString Versao;
    // CNPJ for 12 to 14 digits or none, CPF for 1 to 11, left-padded with zeros.
    bool GerarXML();
};

struct TRetInfMDFeCollectionItem {
    QString chMDFe;
    QString nProt;
};
using TRetInfMDFeCollection = TListaDona<TRetInfMDFeCollectionItem>;

class TRetConsMDFeNaoEnc {
public:
    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TRetInfMDFeCollection InfMDFe;
    bool LerXml();
};

} // namespace quorel::mdfe
