/*
 * Fills a settings row with the current company, its state and fixed fiscal defaults, and makes
 * the base folders on disk. The controller forwards to the configuration model, which sets the
 * company and passes the row on to the fiscal model for the rest. The row is only filled here;
 * saving it is left to the caller.
 */
#include "app/configuracao_padrao.h"

#include "app/dados.h"
#include "base/home.h"

#include <QDir>

namespace quorel {

namespace {

// Current company: the positioned row of qryEmpresa, else the session's company.
QVariant empresaDaSessao(TDados& dados)
{
    if (dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        // CODIGO is read only once the dataset is known to be open, filled and positioned on a
        // row.
        if (e.ativo() && !e.vazio() && e.posicao() >= 0 && !e.nulo(QStringLiteral("CODIGO")))
            return e.valor(QStringLiteral("CODIGO"));
    }
    return dados.idEmpresa;
}

QVariant ufDaEmpresa(TDados& dados, const QVariant& empresa)
{
    // The loaded row answers only when it is the company asked for; otherwise the state comes from
    // the database.
    if (dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = dados.qry(QStringLiteral("qryEmpresa"));
        if (e.ativo() && !e.vazio() && e.posicao() >= 0 && e.valor(QStringLiteral("CODIGO")) == empresa)
            return e.valor(QStringLiteral("UF"));
    }
    // With the connection closed the result is an invalid QVariant, and that is what UF receives.
    if (!dados.Conexao.aberta())
        return {};
    return dados.Conexao.valor(QStringLiteral("SELECT UF FROM EMPRESA WHERE CODIGO = ?"), { empresa });
}

void criarPastasFiscais()
{
    // mkpath also makes missing parents. Its result is not checked, so a folder that cannot be
    // made does not stop the defaults.
    for (const char* p : { "Fiscal/DFe", "Fiscal/DFe/Schemas" })
        QDir().mkpath(Home::caminho(QString::fromLatin1(p)));
}

} // namespace

void TModelFiscalDFe::SetDefaultValues(TDados& dados, Dataset& c)
{
    // Looked up once, so EMPRESA and UF describe the same company.
    const QVariant empresa = empresaDaSessao(dados);
    c.definir(QStringLiteral("EMPRESA"), empresa);
    // The per-document folder and numbering columns belong to the fiscal settings screen; a new
    // row gets the folders on disk and the defaults the screen shows first.
    criarPastasFiscais();
    c.definir(QStringLiteral("AMBIENTE"), 1);
    c.definir(QStringLiteral("TIPO_EMISSAO"), 4);
    c.definir(QStringLiteral("ATUALIZARXML"), QStringLiteral("N"));
    c.definir(QStringLiteral("VISUALIZAERROSCHEMA"), QStringLiteral("S"));
    c.definir(QStringLiteral("FORMATOALERTA"), QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.definir(QStringLiteral("FORMAEMISSAO"), 0);
    c.definir(QStringLiteral("MODELODF"), 1);
    c.definir(QStringLiteral("VERSAODF"), 3);
    c.definir(QStringLiteral("VERSAOQRCODE"), 2);
    c.definir(QStringLiteral("RETIRARACENTOS"), QStringLiteral("N"));
    c.definir(QStringLiteral("SALVARGERAL"), QStringLiteral("N"));
    c.definir(QStringLiteral("UF"), ufDaEmpresa(dados, empresa));
    c.definir(QStringLiteral("VISUALIZAR"), QStringLiteral("N"));
    c.definir(QStringLiteral("SALVARSOAP"), QStringLiteral("N"));
    c.definir(QStringLiteral("AJUSTARAUTO"), QStringLiteral("S"));
}

void TModelConfiguracao::SetDefaultValues(TDados& dados, Dataset& config)
{
    // The fiscal model sets EMPRESA again by the same lookup, so the two writes agree.
    config.definir(QStringLiteral("EMPRESA"), empresaDaSessao(dados));
    TModelFiscalDFe::SetDefaultValues(dados, config);
}

void TControllerConfiguracao::SetDefaultValues(TDados& dados, Dataset& config)
{
    TModelConfiguracao::SetDefaultValues(dados, config);
}

} // namespace quorel
