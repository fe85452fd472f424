#include "admin/teste_sat.h"

#include "app/dados.h"
#include "app/rotinas.h"
#include "base/currency.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "fiscal/issuing/registros_nfce.h"
#include "fiscal/sat/integrador.h"
#include "fiscal/sat/sat.h"

namespace quorel::admin {

namespace {

TesteSAT& testeRegistrado()
{
    static TesteSAT t;
    return t;
}

// One row read by a bound key; an empty dataset when there is none.
std::unique_ptr<Dataset> linha(TDados& dados, const QString& sql, const char* parametro, const QVariant& valor)
{
    auto ds = std::make_unique<Dataset>(dados.Conexao);
    ds->setSql(sql);
    ds->setParametro(QString::fromLatin1(parametro), valor);
    ds->abrir();
    return ds;
}

} // namespace

void definirTesteSAT(TesteSAT teste)
{
    testeRegistrado() = std::move(teste);
}

ResultadoTesteSAT testarSAT(TDados& dados)
{
    return testeRegistrado() ? testeRegistrado()(dados) : testarSATDoTerminal(dados);
}

void configurarSATDoTerminal(TDados& dados, sat::TVORaSAT& s, VIZUzOdezidivor& integrador)
{
    const int empresa = issuing::empresaEmUso(dados);
    const auto cfg = linha(dados, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = :ID"), "ID", empresa);
    if (cfg->vazio())
        throw Erro(QStringLiteral("Módulo DF-e ainda não foi configurado, impossível continuar!"));
    const QString computador = dados.nometerminal.isEmpty() ? TDados::Getcomputer() : dados.nometerminal;
    const auto term = linha(dados, QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = :NOME"), "NOME", computador);
    const auto emp = linha(dados, QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :COD"), "COD", empresa);
    const QVariant cnpjSistema = dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CNPJ FROM CONFIG"));

    const auto t = [&term](const char* c) { return term->vazio() ? QString() : term->texto(QString::fromLatin1(c)).trimmed(); };
    const auto p = [&cfg](const char* c) { return cfg->texto(QString::fromLatin1(c)).trimmed(); };
    const auto e = [&emp](const char* c) { return emp->vazio() ? QString() : emp->texto(QString::fromLatin1(c)).trimmed(); };

    // The activation code is kept enciphered; one that does not decipher is not sent.
    QString ativacao;
    if (!p("CODIGO_ATIVACAO").isEmpty()) {
        try {
            ativacao = TDados::Crypt(QStringLiteral("D"), p("CODIGO_ATIVACAO"));
        } catch (const std::exception&) {
            throw Erro(QStringLiteral("O código de ativação do SAT gravado nos parâmetros fiscais não pôde ser lido. "
                                      "Informe-o novamente nas configurações."));
        }
    }
    const QString assinatura = p("CODIGO_VINCULACAO");
    s.OnGetcodigoDeAtivacao = [ativacao](QString& chave) { chave = ativacao; };
    s.OnGetsignAC = [assinatura](QString& chave) { chave = assinatura; };

    // Driver: exactly one of the four names; any other text leaves the model as it is.
    const QString tipo = t("TIPO_SAT_DLL");
    const bool mfe = tipo == QLatin1String("mfe_Integrador_XML");
    if (mfe) {
        integrador.setPastaInput(p("MFE_INPUT"));
        integrador.setPastaOutput(p("MFE_OUTPUT"));
        integrador.setTimeout(10);
        s.setIntegrador(&integrador);
    }
    sat::TVORaSATModelo modelo;
    if (sat::StrToModelo(tipo, modelo))
        s.setModelo(modelo);
    if (!mfe && s.Modelo() != sat::TVORaSATModelo::mfe_Integrador_XML)
        s.setIntegrador(nullptr);
    s.setNomeDLL(t("CAMINHO_SAT_DLL"));

    sat::TVORaSATConfig& c = s.Config();
    c.ide_numeroCaixa = dados.idCaixa;
    c.ide_CNPJ = rotinas::SomenteNumero(cnpjSistema.toString());
    c.emit_CNPJ = rotinas::SomenteNumero(e("CNPJ"));
    c.emit_IE = rotinas::SomenteNumero(e("IE"));
    c.emit_IM = rotinas::SomenteNumero(e("IM"));
    c.emit_cRegTribISSQN = TpcnRegTribISSQN::RTISSMicroempresaMunicipal;
    c.emit_indRatISSQN = TpcnindRatISSQN::irSim;
    c.PaginaDeCodigo = 0;
    // The layout version as typed (Brazilian or not); 0.07 when it is not a number.
    const auto versao = Currency::parse(p("CFE_VERSAO"));
    c.infCFe_versaoDadosEnt = versao && !versao->isZero() ? versao->toDouble() : 0.07;
    c.ide_tpAmb = p("AMBIENTE") == QLatin1String("0") ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;
    // The identity the SAT test equipment accepts.
    if (p("TIPO_APLICATIVO") == QLatin1String("S") && t("MODELO_SAT_DLL").startsWith(u'S')) {
        c.ide_CNPJ = c.emit_CNPJ = QStringLiteral("11111111111111");
        c.emit_IE = QStringLiteral("111111111111");
    }
    const QString crt = e("CRT");
    if (crt == QLatin1String("1") || crt == QLatin1String("2"))
        c.emit_cRegTrib = TpcnRegTrib::RTSimplesNacional;
    else if (crt == QLatin1String("3"))
        c.emit_cRegTrib = TpcnRegTrib::RTRegimeNormal;
    c.ArqSchema = p("PASTA_CFE_SCHEMA");
    s.ConfigArquivos().setPastaCFeVenda(p("PASTA_CFE_VENDA"));
    s.ConfigArquivos().setPastaCFeCancelamento(p("PASTA_CFE_CANCELAMENTO"));
    s.ConfigArquivos().setPastaEnvio(p("PASTA_CFE_ENVIO"));
}

ResultadoTesteSAT testarSATDoTerminal(TDados& dados)
{
    VIZUzOdezidivor integrador;
    sat::TVORaSAT s;
    configurarSATDoTerminal(dados, s, integrador);
    ResultadoTesteSAT r;
    try {
        s.Inicializar();
        r.inicializado = s.Inicializado();
    } catch (const Erro& erro) {
        r.motivo = erro.mensagem();
    } catch (const std::exception& erro) {
        r.motivo = QString::fromUtf8(erro.what());
    }
    try {
        s.DesInicializar();
    } catch (const std::exception&) {
    }
    return r;
}

} // namespace quorel::admin
