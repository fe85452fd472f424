#pragma once
// Messages of the services whose shape NF-e, CT-e and MDF-e share, differing only in an element
// suffix and the namespace: the service status query (consStatServ / retConsStatServ), the batch
// receipt query (consReci / retConsReci) and the taxpayer registry query (ConsCad / retConsCad).
//
// Writers: GerarXML empties the output and the alerts of an earlier run, writes the message into
// Gerador.ArquivoFormatoXML and answers true when no field rule was broken.
// Readers: the caller puts the reply into Leitor.Arquivo; LerXml answers true when the reply's
// root was found, false when it is missing or the text is malformed. Each read starts clean.
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/webservices/recibo_dfe.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/lista.h"

#include <QDateTime>
#include <QString>

namespace quorel {

// The namespace attribute text of each family's published layout.
QString NameSpaceNFe(); // xmlns="http://www.portalfiscal.inf.br/nfe"
QString NameSpaceCTe();
QString NameSpaceMDFe();

class TConsStatServ {
public:
    TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg, bool AGerarcUF);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    int cUF = 0;
    QString Versao, NameSpace, tagGrupoMsg;
    bool GerarcUF = true;

    bool GerarXML();
    // yyyymmddhhnnss of now + "-ped-sta.xml".
    QString ObterNomeArquivo() const;
};

class TRetConsStatServ {
public:
    explicit TRetConsStatServ(const QString& AtagGrupoMsg);

    TLeitor Leitor;
    QString tagGrupoMsg;
    QString versao;
    TpcnTipoAmbiente tpAmb = TpcnTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    bool LerXml();
};

class TConsCad {
public:
    TGerador Gerador;
    QString UF, IE, CNPJ, CPF, Versao;

    // Exactly one identifier is written, chosen in the order IE, CNPJ, CPF.
    bool GerarXML();
};

struct TInfCadCollectionItem {
    QString IE, CNPJ, CPF, UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome, xFant, xRegApur;
    int CNAE = 0;
    QDateTime dIniAtiv, dUltSit, dBaixa;
    QString IEUnica, IEAtual, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
};

class TRetConsCad {
public:
    TLeitor Leitor;
    QString versao, verAplic;
    int cStat = 0;
    QString xMotivo, UF, IE, CNPJ, CPF;
    QDateTime dhCons;
    int cUF = 0;
    TLista<TInfCadCollectionItem> InfCad;

    // A reply without registry entries still gives one empty entry.
    bool LerXML();
};

} // namespace quorel
