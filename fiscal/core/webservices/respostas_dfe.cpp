/*
 * Empties and fills the answer fields that a send, a receipt poll and a consult give their
 * callers, and formats the log summaries. Clearing comes before an exchange's answer is copied in,
 * so that no old status is taken for a new one. The log texts pair placeholders with values by
 * position, so a label and its value must be added or moved together.
 */
#include "fiscal/core/webservices/respostas_dfe.h"

#include "fiscal/core/tables/estados.h"
#include "fiscal/core/webservices/ws_texto.h"

namespace quorel {

using namespace ws_detalhe;

void TRespostaEnvioDFe::LimparResposta(TpcnTipoAmbiente ambiente, int cUFConfigurado)
{
    versao.clear();
    TMed = 0;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    // A default QDateTime is invalid, which tells an answer without a date from one that has it.
    dhRecbto = QDateTime();
    Protocolo.clear();
    TpAmb = ambiente;
    cUF = cUFConfigurado;
}

// The state goes to 0, since no configured one is passed. Consultas is left as it is: it counts
// the runs of a poll, and clearing it with the answer would lose that count.
void TRespostaReciboDFe::LimparResposta(TpcnTipoAmbiente ambiente)
{
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    Protocolo.clear();
    xMsg.clear();
    cStat = cUF = cMsg = 0;
    TpAmb = ambiente;
}

// Protocolo is not set here, and the protocols of the single documents stay in r, so a caller that
// needs them takes them from there.
void TRespostaReciboDFe::LerRespostaRecibo(const TRetConsReciDFe& r)
{
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    cUF = r.cUF;
    xMotivo = r.xMotivo;
    cMsg = r.cMsg;
    xMsg = r.xMsg;
}

void TRespostaConsultaDFe::LimparResposta(TpcnTipoAmbiente ambiente, int cUFConfigurado)
{
    Protocolo.clear();
    DhRecbto = QDateTime();
    XMotivo.clear();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    ArquivosEventos.clear();
    TpAmb = ambiente;
    cUF = cUFConfigurado;
}

// The key fills two lines, Identificador and Chave Acesso, so it stands twice in the values.
QString TRespostaConsultaDFe::MsgLogConsulta(const QString& chave, const QString& digVal) const
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nIdentificador: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s "
                                   "\r\nStatus Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\nChave Acesso: %s \r\n"
                                   "Recebimento: %s \r\nProtocolo: %s \r\nDigest Value: %s \r\n"),
                    {versao, chave, TpAmbToStr(TpAmb), verAplic, QString::number(cStat), XMotivo, CUFtoUF(cUF), chave,
                     dataHoraLog(DhRecbto), Protocolo, digVal});
}

QString MsgLogEnvioLote(const TRetEnvioLoteDFe& r)
{
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s "
                                   "\r\nStatus Descrição: %s \r\nUF: %s \r\nRecibo: %s \r\nRecebimento: %s \r\n"
                                   "Tempo Médio: %s \r\n"),
                    {r.versao, TpAmbToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo, CUFtoUF(r.cUF),
                     r.infRec.nRec, dataHoraLog(r.infRec.dhRecbto), QString::number(r.infRec.tMed)});
}

QString MsgLogEnvioSincrono(const QString& versao, TpcnTipoAmbiente tpAmb, const QString& verAplic, int cStat,
                            const QString& xMotivo, int cUF, const QDateTime& dhRecbto, const QString& tagChave,
                            const QString& chave)
{
    // tagChave becomes part of the format text, so it must hold no placeholder of its own, which
    // would shift the key. With chCTe the last line is chCTe, a colon and the key.
    return formatar(QStringLiteral("Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: %s "
                                   "\r\nStatus Descrição: %s \r\nUF: %s \r\ndhRecbto: %s \r\n")
                        + tagChave + QStringLiteral(": %s \r\n"),
                    {versao, TpAmbToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CUFtoUF(cUF),
                     dataHoraLog(dhRecbto), chave});
}

} // namespace quorel
