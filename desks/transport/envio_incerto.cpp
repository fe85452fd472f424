/*
 * Judges what a failed sending proves about the document, in free functions that keep no state.
 * Three of them go by the exception's type, and chaveDaDuplicidade() searches the text of the
 * refusal for another key.
 */
#include "desks/transport/envio_incerto.h"

#include "fiscal/core/webservices/falhas_dfe.h"

#include <QRegularExpression>

namespace quorel::transporte {

bool envioIncerto(const QVariant& xml, const QVariant& protocolo)
{
    // The XML is searched as text, not parsed. A null field reads as an empty string, so a row
    // without XML is not uncertain.
    return xml.toString().contains(QLatin1String("<Signature")) && protocolo.toString().trimmed().isEmpty();
}

QString mensagemEnvioIncerto(const QString& documento, const QString& tecla)
{
    return QStringLiteral("O último envio deste %1 ficou sem resposta da SEFAZ e ele pode ter sido autorizado: "
                          "transmita (%2) para consultá-lo antes de alterar.")
        .arg(documento, tecla);
}

bool podeTerChegado(const std::exception& e)
{
    if (dynamic_cast<const ERejeicaoDFe*>(&e))
        return false;
    if (const auto* f = dynamic_cast<const EFalhaServicoDFe*>(&e))
        return f->PodeTerSidoRecebido();
    // An exception of unknown type counts as possibly received, so the caller keeps the signed
    // document.
    return true;
}

int codigoDaRecusa(const std::exception& e)
{
    const auto* r = dynamic_cast<const ERejeicaoDFe*>(&e);
    return r ? r->cStat() : 0;
}

QString motivoDaRecusa(const std::exception& e)
{
    const auto* r = dynamic_cast<const ERejeicaoDFe*>(&e);
    return r ? r->xMotivo() : QString();
}

QString chaveDaDuplicidade(const QString& motivo, const QString& chave)
{
    static const QRegularExpression nomeada(QStringLiteral("ch(?:CTe|MDFe)\\s*:?\\s*(\\d{44})"));
    const QRegularExpressionMatch m = nomeada.match(motivo);
    if (!m.hasMatch() || chave.size() != 44)
        return {};
    // The parts compared are the 2 digits of the state and, past the 4 of year and month, 14 + 2 +
    // 3 + 9 = 28 digits from position 6.
    const QString outra = m.captured(1);
    // State, issuer, model, series and number; the month, the emission type and the code may differ.
    if (outra == chave || outra.left(2) != chave.left(2) || outra.mid(6, 28) != chave.mid(6, 28))
        return {};
    return outra;
}

QString mensagemOutraChave(const ChaveAutorizada& c)
{
    return QStringLiteral("Este número já está autorizado na SEFAZ com a chave %1 (protocolo %2): a chave autorizada foi guardada.")
        .arg(c.chave, c.protocolo);
}

} // namespace quorel::transporte
