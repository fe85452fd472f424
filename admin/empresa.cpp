#include "admin/empresa.h"

#include "app/dados.h"
#include "app/empresa_padrao.h"
#include "app/rotinas.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/bancoini.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/municipios.h"

#include <QDate>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace quorel {

namespace {

// One tax-situation row as the restore writes it.
struct ImpostoPadrao {
    int codigo;
    const char* sigla;
    const char* descricao;
    const char *cfopDentro, *cfopFora, *cstDentro, *cstFora, *csosnDentro, *csosnFora;
    int icmsDentro, icmsFora;
};

const ImpostoPadrao kImpostos[] = {
    { 1, "T", "TRIBUTADO", "5102", "6102", "000", "000", "102", "102", 0, 12 },
    { 2, "F", "SUBSTITUIÇÃO TRIBUTARIA", "5405", "6405", "060", "060", "500", "500", 0, 0 },
    { 3, "I", "ISENTO", "5102", "6102", "040", "040", "103", "103", 0, 0 },
    { 4, "N", "NÃO TRIBUTADO", "5102", "6102", "041", "041", "400", "400", 0, 0 },
};

QString textoJson(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return v.toVariant().toString();
}

// The columns are as wide as the schema says; a longer answer of the service is cut rather than
// making the insert fail.
QString cabe(const QString& texto, int largura)
{
    return texto.trimmed().left(largura);
}

} // namespace

// --- company-registry lookup -------------------------------------------------------------------

ConsultaCNPJWeb::ConsultaCNPJWeb(QString endereco, int tempoLimiteMs)
    : m_endereco(std::move(endereco))
    , m_tempoLimite(tempoLimiteMs)
{
}

QString ConsultaCNPJWeb::enderecoConfigurado()
{
    const QString ini = BancoIni::caminhoPadrao();
    if (!QFileInfo::exists(ini))
        return {};
    QSettings s(ini, QSettings::IniFormat);
    return s.value(QStringLiteral("Servicos/CNPJ")).toString().trimmed();
}

TPessoaCNPJ ConsultaCNPJWeb::lerResposta(const QByteArray& corpo)
{
    QJsonParseError erro {};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    static const char* const membros[] = { "nome", "fantasia", "logradouro", "numero", "bairro", "municipio", "uf",
                                           "cep", "email", "complemento", "telefone", "atividade_principal" };
    for (const char* m : membros)
        if (!o.contains(QLatin1String(m)))
            return {};
    const QJsonArray atividades = o.value(QLatin1String("atividade_principal")).toArray();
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
    const QUrl url(base + QStringLiteral("/v1/cnpj/") + QString::fromLatin1(QUrl::toPercentEncoding(cnpj)));
    if (!url.isValid())
        return {};
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setRawHeader("Accept", "application/json, text/plain; q=0.9");
    pedido.setRawHeader("Accept-Charset", "utf-8");
    pedido.setTransferTimeout(m_tempoLimite);
    QNetworkReply* resposta = rede.get(pedido);
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, resposta, &QNetworkReply::abort);
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    limite.start(m_tempoLimite);
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // A server error's body is read like any other: it is not the expected object.
    const QByteArray corpo = resposta->error() == QNetworkReply::NoError
            || resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        ? resposta->readAll()
        : QByteArray();
    resposta->deleteLater();
    return lerResposta(corpo);
}

// --- controller ----------------------------------------------------------------------------------

std::unique_ptr<Dataset> TControllerEmpresa::CriarQuery(TDados& dados)
{
    auto ds = std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryEmpresaCad"));
    ds->setSql(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :COD"));
    ds->setTabela(QStringLiteral("EMPRESA"));
    ds->aoNovoRegistro = [](Dataset& e) { SetDefaultValues(e); };
    return ds;
}

void TControllerEmpresa::SetDefaultValues(Dataset& e)
{
    aplicarPadroesEmpresa(e, NovaEmpresa::Cadastro);
}

void TControllerEmpresa::New(TDados& dados, Dataset& empresa)
{
    empresa.fechar();
    empresa.setParametro(QStringLiteral("COD"), -1);
    empresa.abrir();
    empresa.inserir();
    empresa.definir(QStringLiteral("CODIGO"), dados.Numerador(QStringLiteral("EMPRESA"), QStringLiteral("CODIGO")));
}

void TControllerEmpresa::ConfigDefault(TDados& dados, Dataset& empresa)
{
    if (!empresa.ativo())
        empresa.abrir();
    ConfigImpostosDefault(dados, empresa);
}

void TControllerEmpresa::ConfigImpostosDefault(TDados& dados, Dataset& e)
{
    Transacao t(dados.Conexao);
    e.editar();
    aplicarImpostosRestaurados(e);
    e.gravar();

    // Only this company's rows change; a company without them (a new one) gets its four rows.
    const QVariant empresa = e.valor(QStringLiteral("CODIGO"));
    for (const ImpostoPadrao& i : kImpostos) {
        const QVariantList valores { QString::fromLatin1(i.cfopDentro), QString::fromLatin1(i.cfopFora),
                                     QString::fromLatin1(i.cstDentro),  QString::fromLatin1(i.cstFora),
                                     QString::fromLatin1(i.csosnDentro), QString::fromLatin1(i.csosnFora),
                                     i.icmsDentro, i.icmsFora, QStringLiteral("53") };
        QVariantList atualizar = valores;
        atualizar << empresa << QString::fromLatin1(i.sigla);
        const QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("UPDATE PRODUTO_IMPOSTOS_PADRAO SET CFOP_DENTRO = ?, CFOP_FORA = ?, CST_DENTRO = ?, "
                           "CST_FORA = ?, CSOSN_DENTRO = ?, CSOSN_FORA = ?, ALIQ_ICMS_P_DENTRO = ?, "
                           "ALIQ_ICMS_P_FORA = ?, CSTIPI = ? WHERE EMPRESA = ? AND SIGLA = ?"),
            atualizar);
        if (q.numRowsAffected() > 0)
            continue;
        int codigo = i.codigo;
        if (dados.Conexao
                .valor(QStringLiteral("SELECT 1 FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? AND CODIGO = ?"),
                       { empresa, codigo })
                .isValid())
            codigo = dados.Conexao
                         .valor(QStringLiteral("SELECT MAX(CODIGO) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ?"),
                                { empresa })
                         .toInt()
                + 1;
        QVariantList inserir { empresa, codigo, QString::fromLatin1(i.sigla), QString::fromUtf8(i.descricao) };
        inserir << valores;
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO PRODUTO_IMPOSTOS_PADRAO (EMPRESA, CODIGO, SIGLA, DESCRICAO, CFOP_DENTRO, "
                           "CFOP_FORA, CST_DENTRO, CST_FORA, CSOSN_DENTRO, CSOSN_FORA, ALIQ_ICMS_P_DENTRO, "
                           "ALIQ_ICMS_P_FORA, CSTIPI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            inserir);
    }
    t.commit();
}

int TControllerEmpresa::CodigoCidade(TDados& dados, const QString& cidade, const QString& uf)
{
    int codigo = 0;
    try {
        codigo = dados.BuscaCodigoIbge(cidade, uf);
    } catch (const std::exception&) {
        codigo = 0;
    }
    // A fresh database has no cities yet: the official list carries every municipality.
    if (codigo == 0)
        codigo = ObterCodigoMunicipio(cidade, uf);
    return codigo;
}

bool TControllerEmpresa::ConsultaCNPJ(TDados& dados, Dataset& e, const QString& cnpj, ConsultaCNPJWeb& servico)
{
    if (e.texto(QStringLiteral("TIPO")) != QStringLiteral("JURÍDICA"))
        return false;
    TPessoaCNPJ p;
    try {
        p = servico.BuscaCNPJ(rotinas::SomenteNumero(cnpj));
    } catch (const std::exception&) {
        return false;
    }
    return PreencheCNPJ(dados, e, p);
}

bool TControllerEmpresa::PreencheCNPJ(TDados& dados, Dataset& e, const TPessoaCNPJ& p)
{
    if (e.texto(QStringLiteral("TIPO")) != QStringLiteral("JURÍDICA"))
        return false;
    try {
        const auto d = [&e](const char* campo, const QVariant& v) { e.definir(QString::fromLatin1(campo), v); };
        const QString razao = cabe(p.razao.toUpper(), 50);
        d("RAZAO", razao);
        d("FANTASIA", p.fantasia.trimmed().isEmpty() ? razao : cabe(p.fantasia.toUpper(), 50));
        d("ENDERECO", cabe(p.logradouro.toUpper(), 50));
        d("NUMERO", cabe(p.numero.toUpper(), 10));
        d("BAIRRO", cabe(p.bairro.toUpper(), 35));
        d("CIDADE", cabe(p.municipio.toUpper(), 35));
        d("UF", cabe(p.uf.toUpper(), 2));
        d("CEP", rotinas::SomenteNumero(p.cep).left(8));
        d("EMAIL", cabe(p.email.toUpper(), 100));
        const QString cidade = e.texto(QStringLiteral("CIDADE"));
        const QString uf = e.texto(QStringLiteral("UF"));
        d("ID_CIDADE", cidade.isEmpty() ? 0 : CodigoCidade(dados, cidade, uf));
        if (const int cuf = UFtoCUF(uf); cuf > 0)
            d("ID_UF", cuf);
        d("CNAE", p.Cnae.trimmed().isEmpty() ? QStringLiteral("0000000") : cabe(p.Cnae, 20));
        d("IE", QString(QLatin1String("")));
        d("FUNDACAO", QDate::currentDate());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel
