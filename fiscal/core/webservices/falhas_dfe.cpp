/*
 * Turns what can go wrong in an exchange with the tax authority into two exception types, one for
 * a refusal and one for the lack of a usable answer. EnviarComFalhasTipadas sorts what the send
 * throws, ExtrairRetornoWS cuts the reply body out of the raw answer, CorpoParaLeituraDFe prepares
 * it for a reader, and ExcecaoDoRetorno sorts the status code. TAbandonoDFe shares one flag
 * between the thread that waits and the one that gives up. RelancarFalhaTipada raises the failure
 * again with its kind and codes kept and a new text.
 */
#include "fiscal/core/webservices/falhas_dfe.h"

#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/webservices/ws_texto.h"

#include <chrono>

namespace quorel {

using namespace ws_detalhe;

QString TextoRetorno(int cStat, const QString& motivo)
{
    return QStringLiteral("Retorno:") + QString::number(cStat) + QStringLiteral(" - ") + motivo;
}

QString MensagemAbandono()
{
    return QStringLiteral("Comunicação com a SEFAZ abandonada pelo operador.");
}

// The base is built before the members, so the text is composed while xMotivo still holds its
// value; only then is it moved into FxMotivo.
ERejeicaoDFe::ERejeicaoDFe(int cStat, QString xMotivo)
    : VIROrEZoZevuverev(TextoRetorno(cStat, xMotivo))
    , FcStat(cStat)
    , FxMotivo(std::move(xMotivo))
{
}

ERejeicaoDFe::ERejeicaoDFe(int cStat, QString xMotivo, QString mensagem)
    : VIROrEZoZevuverev(std::move(mensagem))
    , FcStat(cStat)
    , FxMotivo(std::move(xMotivo))
{
}

EFalhaServicoDFe::EFalhaServicoDFe(TTipoFalhaDFe tipo, QString mensagem, int cStat, int codigoHttp)
    : VIROrEZoZevuverev(std::move(mensagem))
    , FTipo(tipo)
    , FcStat(cStat)
    , FCodigoHttp(codigoHttp)
{
}

// Works by exclusion: a kind added to the enum permits contingency until it is named here.
// Excessive use (656) and a lote still in process (105) permit it too.
bool EFalhaServicoDFe::PermiteContingencia() const
{
    return FTipo != TTipoFalhaDFe::Certificado && FTipo != TTipoFalhaDFe::Abandonado;
}

// Works by inclusion, the reverse of PermiteContingencia: a new kind counts as not received until
// it is listed. ErroHttp and SoapFault give false.
bool EFalhaServicoDFe::PodeTerSidoRecebido() const
{
    return FTipo == TTipoFalhaDFe::TempoEsgotado || FTipo == TTipoFalhaDFe::Abandonado
        || FTipo == TTipoFalhaDFe::ConexaoInterrompida
        || FTipo == TTipoFalhaDFe::RespostaInvalida || FTipo == TTipoFalhaDFe::LoteEmProcessamento;
}

std::optional<TTipoFalhaDFe> FalhaDoRetorno(int cStat)
{
    switch (cStat) {
    case 105: return TTipoFalhaDFe::LoteEmProcessamento;
    // Both codes share one kind; a caller that must tell them apart reads cStat() from the
    // exception.
    case 108:
    case 109: return TTipoFalhaDFe::ServicoParalisado;
    case 656: return TTipoFalhaDFe::ConsumoIndevido;
    default: return std::nullopt;
    }
}

std::exception_ptr ExcecaoDoRetorno(int cStat, const QString& motivo)
{
    // The exception is returned, not thrown, so the caller picks the moment to raise it. For
    // example, 108 becomes a ServicoParalisado failure carrying cStat 108, while a code without a
    // kind, such as 204, becomes a rejection.
    if (const auto falha = FalhaDoRetorno(cStat))
        return std::make_exception_ptr(EFalhaServicoDFe(*falha, TextoRetorno(cStat, motivo), cStat));
    return std::make_exception_ptr(ERejeicaoDFe(cStat, motivo));
}

// ---- Abandonment -------------------------------------------------------------------------------

void TAbandonoDFe::Abandonar(TDFeSSL* ssl)
{
    {
        // The flag is atomic, yet it is set under the mutex: otherwise it could change between the
        // test in Aguardar and its sleep, the notification would be lost and the wait would run
        // its full time.
        std::lock_guard g(FTrava);
        FAbandonar = true;
    }
    FEspera.notify_all();
    if (ssl) ssl->Abortar();
}

// Call it once the waits have ended: a thread in Aguardar that was notified but has not yet tested
// the flag would find it false and go on waiting.
void TAbandonoDFe::Limpar(TDFeSSL* ssl)
{
    {
        std::lock_guard g(FTrava);
        FAbandonar = false;
    }
    // An abort asked while no exchange ran must not cut the next operation's first one.
    if (ssl) ssl->LimparAbortar();
}

void TAbandonoDFe::Verificar() const
{
    if (FAbandonar) throw EFalhaServicoDFe(TTipoFalhaDFe::Abandonado, MensagemAbandono());
}

void TAbandonoDFe::Aguardar(unsigned milissegundos)
{
    // Checked before the zero test, so even a wait of 0 ms raises an abandonment already asked
    // for.
    Verificar();
    if (milissegundos == 0) return;
    std::unique_lock g(FTrava);
    // The predicate absorbs spurious wake-ups. The result is ignored because the Verificar below
    // tells the two endings apart: it throws on an abandonment and returns after a full wait.
    FEspera.wait_for(g, std::chrono::milliseconds(milissegundos), [this] { return FAbandonar.load(); });
    g.unlock();
    Verificar();
}

// ---- The exchange's typed failures -------------------------------------------------------------

void EnviarComFalhasTipadas(TDFeSSL& ssl, bool pelaRede, const std::function<bool()>& abandonado,
                            const std::function<void()>& enviar)
{
    // The switch below must judge this send alone, so the cause left by an earlier one is cleared
    // first.
    ssl.LimparFalhaTransporte();
    try {
        enviar();
    } catch (const EFalhaServicoDFe&) {
        // Must stand before the general handler, which would sort an already typed failure again
        // and lose its kind and codes.
        throw;
    } catch (const std::exception& e) {
        const QString detalhe = mensagemDe(e);
        // Tested before the transport's own cause, since a cut transfer may surface as some other
        // error; the operator's decision wins.
        if (abandonado()) throw EFalhaServicoDFe(TTipoFalhaDFe::Abandonado, MensagemAbandono());
        if (!pelaRede) {
            // The program's own transport or the integrator: what failed is the exchange.
            throw EFalhaServicoDFe(TTipoFalhaDFe::Comunicacao,
                                   QStringLiteral("Falha na comunicação com a SEFAZ.\r\n") + detalhe);
        }
        const int http = ssl.HTTPResultCode();
        switch (ssl.FalhaTransporte()) {
        // A bare throw keeps the original exception's type, which a copy made from e would lose.
        case TFalhaTransporte::Nenhuma: throw; // nothing was sent: a local problem
        case TFalhaTransporte::TempoEsgotado:
            throw EFalhaServicoDFe(TTipoFalhaDFe::TempoEsgotado,
                                   QStringLiteral("A SEFAZ não respondeu no tempo de espera.\r\n") + detalhe, 0, http);
        case TFalhaTransporte::Abortado: throw EFalhaServicoDFe(TTipoFalhaDFe::Abandonado, MensagemAbandono());
        case TFalhaTransporte::CertificadoTLS:
            throw EFalhaServicoDFe(TTipoFalhaDFe::Certificado,
                                   QStringLiteral("A conexão segura com a SEFAZ recusou um certificado.\r\n") + detalhe, 0,
                                   http);
        case TFalhaTransporte::RespostaHttp: {
            const QString corpo = QString::fromUtf8(ssl.SSLHttpClass().DataResp);
            const QString motivo = motivoSoapFault(corpo);
            // The body decides the kind: an HTTP 500 whose body holds a fault reason becomes
            // SoapFault with that reason, and a 500 with an ordinary error page becomes ErroHttp.
            if (!motivo.isEmpty())
                throw EFalhaServicoDFe(TTipoFalhaDFe::SoapFault,
                                       QStringLiteral("A SEFAZ respondeu com uma falha SOAP (HTTP %1): ").arg(http) + motivo,
                                       0, http);
            throw EFalhaServicoDFe(TTipoFalhaDFe::ErroHttp,
                                   QStringLiteral("A SEFAZ respondeu com o erro HTTP %1.\r\n").arg(http) + detalhe, 0, http);
        }
        case TFalhaTransporte::Interrompida:
            throw EFalhaServicoDFe(TTipoFalhaDFe::ConexaoInterrompida,
                                   QStringLiteral("A conexão com a SEFAZ caiu depois do envio: a SEFAZ pode ter recebido o "
                                                  "documento.\r\n")
                                       + detalhe,
                                   0, http);
        case TFalhaTransporte::SemConexao:
        case TFalhaTransporte::Outra:
            throw EFalhaServicoDFe(TTipoFalhaDFe::Comunicacao,
                                   QStringLiteral("Falha na conexão com o servidor da SEFAZ.\r\n") + detalhe, 0, http);
        }
        // Reached only if FalhaTransporte returns a value with no case above; the original
        // exception then goes on unchanged.
        throw;
    }
}

QString ExtrairRetornoWS(const QString& retornoWS, std::initializer_list<const char16_t*> elementos)
{
    QString retWS;
    for (const char16_t* nome : elementos) {
        QString conteudo;
        // The list is in order of preference. The first element found ends the search even when
        // its content is blank, and a blank body then falls through to the fault check.
        if (conteudoElemento(retornoWS, QStringView(nome), conteudo)) {
            retWS = conteudo;
            break;
        }
    }
    if (!retWS.trimmed().isEmpty()) return retWS;
    const QString motivo = motivoSoapFault(retornoWS);
    if (!motivo.isEmpty())
        throw EFalhaServicoDFe(TTipoFalhaDFe::SoapFault, QStringLiteral("A SEFAZ respondeu com uma falha SOAP: ") + motivo);
    QString msg = QStringLiteral("Erro ao obter resposta do webservice.");
    // Only the first 2000 characters are quoted, to keep the message bounded.
    if (!retornoWS.isEmpty()) msg += QStringLiteral("\r\n") + retornoWS.left(2000);
    throw EFalhaServicoDFe(TTipoFalhaDFe::RespostaInvalida, msg);
}

QString CorpoParaLeituraDFe(const QString& retWS)
{
    // Only the start of the trimmed text is tested, so an escaped sequence further inside does not
    // trigger the decoding. Other text is returned with its outer spaces intact.
    const QString t = retWS.trimmed();
    if (t.startsWith(QLatin1StringView("&lt;")) || t.startsWith(QLatin1StringView("<![CDATA[")))
        return ReverterFiltroTextoXML(t);
    return retWS;
}

void RespostaNaoLidaDFe(const QString& retWS, const QString& raiz)
{
    throw EFalhaServicoDFe(TTipoFalhaDFe::RespostaInvalida,
                           QStringLiteral("Resposta da SEFAZ sem o grupo ") + raiz + QStringLiteral(":\r\n")
                               + retWS.left(2000));
}

bool RelancarFalhaTipada(const QString& Msg, const std::exception* E,
                         const std::function<void(const QString&, bool&)>& fazerLog, bool podeSerTratado)
{
    const auto* falha = dynamic_cast<const EFalhaServicoDFe*>(E);
    const auto* rejeicao = dynamic_cast<const ERejeicaoDFe*>(E);
    // A null E also ends here, as the cast of a null pointer gives null.
    if (!falha && !rejeicao) return false;
    const QString texto = Msg.isEmpty() ? mensagemDe(*E) : Msg + QStringLiteral("\r\n") + mensagemDe(*E);
    bool tratado = false;
    fazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (tratado && podeSerTratado) return true;
    // A new exception is built because the text has changed; kind, status and HTTP code are copied
    // so that PermiteContingencia and PodeTerSidoRecebido still answer the same.
    if (falha) throw EFalhaServicoDFe(falha->Tipo(), texto, falha->cStat(), falha->CodigoHttp());
    throw ERejeicaoDFe(rejeicao->cStat(), rejeicao->xMotivo(), texto);
}

} // namespace quorel
