/*
 * Fetches company and postal-code data from services whose addresses come from Banco.ini, and
 * turns their JSON into records. Both lookups build a URL, wait in obterHttp and pass the body to
 * their own lerResposta. They differ in how they fail: the company lookup gives back an empty
 * record, while the postal-code lookup throws Erro with a text for the user and keeps an empty
 * list for a CEP without an address. No state is kept between calls beyond the address and the
 * time limit.
 */
#include "app/web/consultaweb.h"

#include "app/data/rotinas.h"
#include "base/errors.h"
#include "base/iniliteral.h"
#include "base/resposta_rede.h"
#include "db/bancoini.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace quorel {

namespace {

// Gives a JSON value as text whether the service sent a string or a number. Numbers are written
// without exponent or decimals, so 3550308 gives "3550308" where the default format would give
// "3.55031e+06"; a fraction is rounded, 12.6 to "13". Null, a missing member, an object or a list
// gives an empty text.
QString textoJson(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return v.toVariant().toString();
}

} // namespace

QString enderecoServico(const QString& chave)
{
    const QString ini = BancoIni::caminhoPadrao();
    if (!QFileInfo::exists(ini))
        return {};
    return IniLiteral::lerArquivo(ini).valor(QStringLiteral("Servicos"), chave).trimmed();
}

RespostaHttp obterHttp(const QUrl& url, int tempoLimiteMs)
{
    RespostaHttp r;
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setRawHeader("Accept", "application/json, text/plain; q=0.9");
    pedido.setRawHeader("Accept-Charset", "utf-8");
    // This limit restarts whenever bytes move, so a server that keeps trickling data could hold
    // the call far longer. The single-shot timer below bounds the whole request: its abort makes
    // the reply finish, which ends the loop.
    pedido.setTransferTimeout(tempoLimiteMs);
    // Compressed answers are inflated here, under the bound of every answer from outside.
    redeLimitada::pedirSemDescompactar(pedido);
    QNetworkReply* resposta = rede.get(pedido);
    const auto lido = redeLimitada::lerLimitado(resposta);
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, resposta, &QNetworkReply::abort);
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    limite.start(tempoLimiteMs);
    // If the reply had already finished, its signal would not come again to end the loop. User
    // input is held back while waiting, but other events still run, so code triggered by timers or
    // sockets can execute in the middle of this call.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = status.isValid() ? status.toInt() : 0;
    try {
        // An HTTP error such as 404 also sets error(), yet it has a status, so its body is kept
        // and the caller judges the status. Only a request without any status, and not cut off for
        // its size, takes the network's error text.
        if (lido->excedeu || resposta->error() == QNetworkReply::NoError || status.isValid())
            r.corpo = redeLimitada::corpoDaResposta(resposta, *lido, url.host());
        else
            r.erro = resposta->errorString();
    } catch (const Erro& e) {
        // Refused whole: nothing of it is handed on.
        r.corpo.clear();
        // Callers tell a failure by the zero, so a status already received, such as 200, must not
        // remain beside an emptied body.
        r.status = 0;
        r.erro = e.mensagem();
    }
    resposta->deleteLater();
    return r;
}

// --- company-registry lookup -------------------------------------------------------------------

ConsultaCNPJWeb::ConsultaCNPJWeb(QString endereco, int tempoLimiteMs)
    : m_endereco(std::move(endereco))
    , m_tempoLimite(tempoLimiteMs)
{
}

QString ConsultaCNPJWeb::enderecoConfigurado()
{
    return enderecoServico(QStringLiteral("CNPJ"));
}

TPessoaCNPJ ConsultaCNPJWeb::lerResposta(const QByteArray& corpo)
{
    QJsonParseError erro {};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    static const char* const membros[] = {"nome", "fantasia", "logradouro", "numero", "bairro", "municipio", "uf",
                                          "cep", "email", "complemento", "telefone", "atividade_principal"};
    // Only presence is checked here: a member that is null passes and gives an empty text, while
    // one that is left out rejects the whole record.
    for (const char* m : membros)
        if (!o.contains(QLatin1String(m)))
            return {};
    const QJsonArray atividades = o.value(QLatin1String("atividade_principal")).toArray();
    // A value that is not a list turns into an empty one in toArray(), so this also rejects an
    // activity sent as plain text or null.
    if (atividades.isEmpty() || !atividades.first().isObject())
        return {};
    // The activity's code: "code" when named so, else the second member as the service lists it.
    const QJsonObject atividade = atividades.first().toObject();
    QString cnae;
    if (atividade.contains(QLatin1String("code")))
        cnae = textoJson(atividade.value(QLatin1String("code")));
    else if (atividade.size() >= 2)
        return {};
    TPessoaCNPJ p;
    p.razao = textoJson(o.value(QLatin1String("nome")));
    p.fantasia = textoJson(o.value(QLatin1String("fantasia")));
    p.logradouro = textoJson(o.value(QLatin1String("logradouro")));
    p.numero = textoJson(o.value(QLatin1String("numero")));
    p.bairro = textoJson(o.value(QLatin1String("bairro")));
    p.municipio = textoJson(o.value(QLatin1String("municipio")));
    p.uf = textoJson(o.value(QLatin1String("uf")));
    p.cep = textoJson(o.value(QLatin1String("cep")));
    p.email = textoJson(o.value(QLatin1String("email")));
    p.complemento = textoJson(o.value(QLatin1String("complemento")));
    p.Telefone = rotinas::SomenteNumero(textoJson(o.value(QLatin1String("telefone"))));
    p.Cnae = rotinas::SomenteNumero(cnae);
    return p;
}

TPessoaCNPJ ConsultaCNPJWeb::BuscaCNPJ(const QString& cnpj)
{
    if (!configurado())
        return {};
    QString base = m_endereco.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // The number goes in as the caller gave it. Encoding turns the slash of a masked CNPJ into
    // %2F, which keeps it a single path segment.
    const QUrl url(base + QStringLiteral("/v1/cnpj/") + QString::fromLatin1(QUrl::toPercentEncoding(cnpj)));
    if (!url.isValid())
        return {};
    // A server error's body is read like any other: it is not the expected object.
    const RespostaHttp r = obterHttp(url, m_tempoLimite);
    const QByteArray corpo = r.corpo;
    return lerResposta(corpo);
}

// --- postal-code lookup ------------------------------------------------------------------------

ConsultaCEPWeb::ConsultaCEPWeb(QString endereco, int tempoLimiteMs)
    : m_endereco(std::move(endereco))
    , m_tempoLimite(tempoLimiteMs)
{
}

QString ConsultaCEPWeb::enderecoConfigurado()
{
    return enderecoServico(QStringLiteral("CEP"));
}

QList<TEnderecoCEP> ConsultaCEPWeb::lerResposta(const QByteArray& corpo)
{
    QJsonParseError erro {};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray()))
        throw Erro(QStringLiteral("Resposta inválida do serviço de CEP."));
    QJsonArray lista;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        // Goes through QVariant so that true, 1 and the text "true" all count as the marker; a
        // missing member, false or "false" does not. Inside a list the marker is not looked at,
        // but an item holding nothing else is dropped below for having neither street nor town.
        if (o.value(QLatin1String("erro")).toVariant().toBool())
            return {};
        lista.append(o);
    } else {
        lista = doc.array();
    }
    QList<TEnderecoCEP> r;
    for (const QJsonValue& v : lista) {
        // One item of another kind rejects the whole list, including the addresses already read.
        if (!v.isObject())
            throw Erro(QStringLiteral("Resposta inválida do serviço de CEP."));
        const QJsonObject o = v.toObject();
        TEnderecoCEP e;
        e.CEP = rotinas::SomenteNumero(textoJson(o.value(QLatin1String("cep"))));
        e.Tipo_Logradouro = textoJson(o.value(QLatin1String("tipo_logradouro"))).trimmed();
        e.Logradouro = textoJson(o.value(QLatin1String("logradouro"))).trimmed();
        e.Complemento = textoJson(o.value(QLatin1String("complemento"))).trimmed();
        e.Bairro = textoJson(o.value(QLatin1String("bairro"))).trimmed();
        // "cidade" wins whenever it is present, even if empty; "localidade" is read only when it
        // is absent. Other missing members simply stay empty.
        e.Municipio = textoJson(o.contains(QLatin1String("cidade")) ? o.value(QLatin1String("cidade"))
                                                                    : o.value(QLatin1String("localidade")))
                          .trimmed();
        e.UF = textoJson(o.value(QLatin1String("uf"))).trimmed();
        e.IBGE_Municipio = textoJson(o.value(QLatin1String("ibge"))).trimmed();
        // An entry needs a street or a town to count. A CEP that covers a whole town has no street
        // and is kept.
        if (e.Logradouro.isEmpty() && e.Municipio.isEmpty())
            continue;
        r.append(e);
    }
    return r;
}

QList<TEnderecoCEP> ConsultaCEPWeb::BuscarPorCEP(const QString& cep)
{
    const QString digitos = rotinas::SomenteNumero(cep);
    // Checked before the configuration and the network, so a typing mistake is reported as such.
    // "01001-000" passes as "01001000"; seven digits are refused, not padded.
    if (digitos.size() != 8)
        throw Erro(QStringLiteral("CEP inválido: informe os 8 dígitos."));
    if (!configurado())
        throw Erro(QStringLiteral("Serviço de consulta de CEP não configurado (Banco.ini, seção [Servicos], chave CEP)."));
    QString base = m_endereco.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/cep/") + digitos);
    if (!url.isValid())
        throw Erro(QStringLiteral("Endereço do serviço de CEP inválido: %1").arg(base));
    const RespostaHttp r = obterHttp(url, m_tempoLimite);
    // 404 is the service's answer for an unknown CEP, so it must be taken out before the checks
    // that throw. Zero comes next because only then does the reply carry an error text; any other
    // status but 200 is reported by its number.
    if (r.status == 404)
        return {};
    if (r.status == 0)
        throw Erro(QStringLiteral("Não foi possível consultar o CEP: %1").arg(r.erro));
    if (r.status != 200)
        throw Erro(QStringLiteral("O serviço de CEP respondeu com o erro HTTP %1.").arg(r.status));
    return lerResposta(r.corpo);
}

} // namespace quorel
