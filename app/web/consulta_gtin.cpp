/*
 * Looks up a product by its GTIN over HTTP and turns the JSON answer into a record. BuscaGtim
 * builds the address from the installation's setting, fetches through obterHttp, hands the body to
 * lerResposta and, if the record is not empty, may fetch the picture with a second request.
 * Failures are not told apart: they end in an empty record or empty bytes.
 */
#include "app/web/consulta_gtin.h"

#include "app/web/consultaweb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace quorel {

ConsultaGTINWeb::ConsultaGTINWeb(QString endereco, int tempoLimiteMs)
    : m_endereco(std::move(endereco))
    , m_tempoLimite(tempoLimiteMs)
{
}

QString ConsultaGTINWeb::enderecoConfigurado()
{
    return enderecoServico(QStringLiteral("GTIN"));
}

QString ConsultaGTINWeb::base() const
{
    QString b = m_endereco.trimmed();
    while (b.endsWith(u'/'))
        b.chop(1);
    return b;
}

TProdutoGTIN ConsultaGTINWeb::lerResposta(const QByteArray& corpo)
{
    QJsonParseError erro {};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    TProdutoGTIN p;
    const struct {
        const char* membro;
        QString TProdutoGTIN::*campo;
    } membros[] = {
        {"Status", &TProdutoGTIN::Status},
        {"Status_Desc", &TProdutoGTIN::Status_Desc},
        {"Nome", &TProdutoGTIN::Nome},
        {"Ncm", &TProdutoGTIN::Ncm},
        {"Cest_Codigo", &TProdutoGTIN::Cest_Codigo},
        {"QuantidadeEmbalagem", &TProdutoGTIN::QuantidadeEmbalagem},
        {"Marca", &TProdutoGTIN::Marca},
        {"Categoria", &TProdutoGTIN::Categoria},
        {"Peso", &TProdutoGTIN::Peso},
        {"id_categoria", &TProdutoGTIN::id_categoria},
        {"tributacao", &TProdutoGTIN::tributacao},
    };
    for (const auto& m : membros) {
        const QString nome = QLatin1String(m.membro);
        if (!o.contains(nome))
            return {};
        const QJsonValue v = o.value(nome);
        // Numbers become text with up to 15 significant digits, so 4021000 gives "4021000" and 0.5
        // gives "0.5". A null member counts as present and gives an empty text.
        p.*m.campo = v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toVariant().toString();
    }
    if (p.Ncm.size() == 7)
        p.Ncm.prepend(u'0');
    return p;
}

TProdutoGTIN ConsultaGTINWeb::BuscaGtim(const QString& gtin, bool comImagem)
{
    if (!configurado())
        return {};
    const QUrl url(base() + QStringLiteral("/api/desc/") + QString::fromLatin1(QUrl::toPercentEncoding(gtin.trimmed())));
    if (!url.isValid())
        return {};
    const RespostaHttp r = obterHttp(url, m_tempoLimite);
    // The status is not looked at: a failed request leaves an empty body, which does not parse, so
    // the record stays empty and no picture is requested. With a picture, the wait can reach twice
    // the time limit.
    TProdutoGTIN p = lerResposta(r.corpo);
    if (!p.vazio() && comImagem)
        p.Imagem = BaixarImagem(gtin);
    return p;
}

QByteArray ConsultaGTINWeb::BaixarImagem(const QString& gtin)
{
    if (!configurado())
        return {};
    const QUrl url(base() + QStringLiteral("/api/gtin/") + QString::fromLatin1(QUrl::toPercentEncoding(gtin.trimmed())));
    const RespostaHttp r = obterHttp(url, m_tempoLimite);
    // An error page has a body too, which would otherwise pass for a picture.
    if (r.status != 200)
        return {};
    return r.corpo;
}

} // namespace quorel
