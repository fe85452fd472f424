/*
 * Turns a status code from the authority into a typed exception and words its message.
 * FalhaDoRetorno picks out the codes that mean a service failure, and ExcecaoDoRetorno relies on
 * it to choose between the two exception types. The predicates of EFalhaServicoNFe answer from the
 * stored kind alone.
 */
#include "fiscal/nfe/webservices/falhas_nfe.h"

namespace quorel {

QString TextoRetorno(int cStat, const QString& motivo)
{
    return QStringLiteral("Retorno:") + QString::number(cStat) + QStringLiteral(" - ") + motivo;
}

QString MensagemAbandono()
{
    return QStringLiteral("Comunicação com a SEFAZ abandonada pelo operador.");
}

// The base is initialised first, so the message is built from xMotivo before the move into
// FxMotivo.
ERejeicaoNFe::ERejeicaoNFe(int cStat, QString xMotivo)
    : VIROrEZoZevuverev(TextoRetorno(cStat, xMotivo))
    , FcStat(cStat)
    , FxMotivo(std::move(xMotivo))
{
}

ERejeicaoNFe::ERejeicaoNFe(int cStat, QString xMotivo, QString mensagem)
    : VIROrEZoZevuverev(std::move(mensagem))
    , FcStat(cStat)
    , FxMotivo(std::move(xMotivo))
{
}

EFalhaServicoNFe::EFalhaServicoNFe(TTipoFalhaNFe tipo, QString mensagem, int cStat, int codigoHttp)
    : VIROrEZoZevuverev(std::move(mensagem))
    , FTipo(tipo)
    , FcStat(cStat)
    , FCodigoHttp(codigoHttp)
{
}

bool EFalhaServicoNFe::PermiteContingencia() const
{
    // Decided by exclusion: a kind added later allows contingency unless it is named here.
    return FTipo != TTipoFalhaNFe::Certificado && FTipo != TTipoFalhaNFe::Abandonado;
}

bool EFalhaServicoNFe::PodeTerSidoRecebido() const
{
    return FTipo == TTipoFalhaNFe::TempoEsgotado || FTipo == TTipoFalhaNFe::Abandonado
        || FTipo == TTipoFalhaNFe::RespostaInvalida || FTipo == TTipoFalhaNFe::LoteEmProcessamento;
}

std::optional<TTipoFalhaNFe> FalhaDoRetorno(int cStat)
{
    switch (cStat) {
    case 105: return TTipoFalhaNFe::LoteEmProcessamento;
    case 108:
    case 109: return TTipoFalhaNFe::ServicoParalisado;
    case 656: return TTipoFalhaNFe::ConsumoIndevido;
    default: return std::nullopt;
    }
}

std::exception_ptr ExcecaoDoRetorno(int cStat, const QString& motivo)
{
    if (const auto falha = FalhaDoRetorno(cStat))
        return std::make_exception_ptr(EFalhaServicoNFe(*falha, TextoRetorno(cStat, motivo), cStat));
    // Any code without an entry lands here: 108 becomes a service failure, 204 a rejection, and so
    // would a success code.
    return std::make_exception_ptr(ERejeicaoNFe(cStat, motivo));
}

} // namespace quorel
