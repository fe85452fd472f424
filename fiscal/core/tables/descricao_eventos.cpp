/*
 * Looks up the fixed texts of an event type by a linear search, first in the rows the caller
 * passes and then in a shared table. The search gives a row pointer, or null for an unknown type,
 * and the two text functions accept that null, so the calls can be chained without a test between
 * them.
 */
#include "fiscal/core/tables/descricao_eventos.h"

namespace quorel {

namespace {

// Types with the same wording still need a row each, as teEPEC and teEPECNFe do, because the
// search compares only the type.
constexpr DescricaoEvento kComuns[] = {
    {TpcnTpEvento::teCCe, u"Carta de Correcao", u"CARTA DE CORREÇÃO ELETRÔNICA"},
    {TpcnTpEvento::teManifDestConfirmacao, u"Confirmacao da Operacao", u"CONFIRMAÇÃO DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestCiencia, u"Ciencia da Operacao", u"CIÊNCIA DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestDesconhecimento, u"Desconhecimento da Operacao", u"DESCONHECIMENTO DA OPERAÇÃO"},
    {TpcnTpEvento::teManifDestOperNaoRealizada, u"Operacao nao Realizada", u"OPERAÇÃO NÃO REALIZADA"},
    {TpcnTpEvento::teEncerramento, u"Encerramento", u"ENCERRAMENTO"},
    {TpcnTpEvento::teEPEC, u"EPEC", u"EPEC"},
    {TpcnTpEvento::teEPECNFe, u"EPEC", u"EPEC"},
    {TpcnTpEvento::teInclusaoCondutor, u"Inclusao Condutor", u"INCLUSAO CONDUTOR"},
    {TpcnTpEvento::teMultiModal, u"Registro Multimodal", u"REGISTRO MULTIMODAL"},
    {TpcnTpEvento::teRegistroPassagem, u"Registro de Passagem", u"REGISTRO DE PASSAGEM"},
    {TpcnTpEvento::teRegistroPassagemBRId, u"Registro de Passagem BRId", u"REGISTRO DE PASSAGEM BRId"},
    {TpcnTpEvento::teRegistroCTe, u"CT-e Autorizado para NF-e", nullptr},
    {TpcnTpEvento::teRegistroPassagemNFeCancelado, u"Registro de Passagem para NF-e Cancelado", nullptr},
    {TpcnTpEvento::teRegistroPassagemNFeRFID, u"Registro de Passagem para NF-e RFID", nullptr},
    {TpcnTpEvento::teCTeCancelado, u"CT-e Cancelado", nullptr},
    {TpcnTpEvento::teMDFeCancelado, u"MDF-e Cancelado", nullptr},
    {TpcnTpEvento::teMDFeCancelado2, u"MDF-e Cancelado", nullptr},
    {TpcnTpEvento::teVistoriaSuframa, u"Vistoria SUFRAMA", nullptr},
    {TpcnTpEvento::teConfInternalizacao, u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA", nullptr},
    {TpcnTpEvento::teCTeAutorizado, u"CT-e Autorizado", nullptr},
    {TpcnTpEvento::teMDFeAutorizado, u"MDF-e Autorizado", nullptr},
    {TpcnTpEvento::teMDFeAutorizado2, u"MDF-e Autorizado", nullptr},
};

} // namespace

const DescricaoEvento* ProcurarDescricaoEvento(TpcnTpEvento tipo, std::span<const DescricaoEvento> proprias)
{
    // The caller's rows must come first, since the first match wins and a family can so replace a
    // shared text. The pointer returned here points into the caller's table and lives only as long
    // as it does.
    for (const DescricaoEvento& d : proprias)
        if (d.tipo == tipo) return &d;
    for (const DescricaoEvento& d : kComuns)
        if (d.tipo == tipo) return &d;
    return nullptr;
}

QString TextoDescricaoEvento(const DescricaoEvento* d)
{
    return d ? QString::fromUtf16(d->desc) : QString();
}

QString TituloDescricaoEvento(const DescricaoEvento* d)
{
    if (!d) return QStringLiteral("Não Definido");
    // A row without a title prints its desc: teCTeAutorizado gives "CT-e Autorizado", while teCCe
    // has its own accented capitals.
    return QString::fromUtf16(d->titulo ? d->titulo : d->desc);
}

} // namespace quorel
