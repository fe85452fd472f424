#pragma once
// What the send of a batch, its receipt poll and the consult of a key hand their caller, the same
// for every family (a service derives from one of these besides its family's base), read from the
// answers the families share (retorno_dfe.h, recibo_dfe.h) or alike in shape, and the log
// summaries of those answers.
#include "fiscal/core/webservices/recibo_dfe.h"
#include "fiscal/core/webservices/retorno_dfe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorel {

// The answer to a batch sent for authorisation, or to one document sent at once.
struct TRespostaEnvioDFe {
    QString versao;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QString Protocolo;

protected:
    // Forgets the last answer; environment and state start as configured.
    void LimparResposta(TpcnTipoAmbiente ambiente, int cUFConfigurado);
    // The batch answer's fields (retEnvi<family>); its receipt number.
    template <class Resposta>
    QString LerRespostaLote(const Resposta& r)
    {
        versao = r.versao;
        TpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        xMotivo = r.xMotivo;
        dhRecbto = r.infRec.dhRecbto;
        TMed = r.infRec.tMed;
        cUF = r.cUF;
        return r.infRec.nRec;
    }
};

// The answer to a receipt poll.
struct TRespostaReciboDFe {
    QString Protocolo;
    QString versao;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    // Queries made by the last Executar.
    int Consultas = 0;

protected:
    void LimparResposta(TpcnTipoAmbiente ambiente);
    void LerRespostaRecibo(const TRetConsReciDFe& r);
};

// The answer to the consult of one document by its key.
struct TRespostaConsultaDFe {
    QString Protocolo;
    QDateTime DhRecbto;
    QString XMotivo;
    QString versao;
    TpcnTipoAmbiente TpAmb = TpcnTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    // Files written for the events of the last answer (ExtrairEventos).
    QStringList ArquivosEventos;

protected:
    void LimparResposta(TpcnTipoAmbiente ambiente, int cUFConfigurado);
    // The heading of the family's answer (retConsSit<family>).
    template <class Resposta>
    void LerRespostaConsulta(const Resposta& r)
    {
        versao = r.versao;
        TpAmb = r.tpAmb;
        verAplic = r.verAplic;
        cStat = r.cStat;
        XMotivo = r.xMotivo;
        cUF = r.cUF;
    }
    // The log summary ("Versão Layout: ... Digest Value: ...") for the key and digest given.
    QString MsgLogConsulta(const QString& chave, const QString& digVal) const;
};

// The log summary of a batch answer ("Versão Layout: ... Tempo Médio: ...").
QString MsgLogEnvioLote(const TRetEnvioLoteDFe& r);
// The log summary of an answer to one document sent at once; 'tagChave' names the key's line.
QString MsgLogEnvioSincrono(const QString& versao, TpcnTipoAmbiente tpAmb, const QString& verAplic, int cStat,
                            const QString& xMotivo, int cUF, const QDateTime& dhRecbto, const QString& tagChave,
                            const QString& chave);

} // namespace quorel
