/*
 * Turns the company's stored parameters into a ready MDF-e engine and gives the wait texts for its
 * statuses. configurarMDFe reads the parameter and company rows, deciphers the certificate
 * password, then fills the engine's settings group by group and finally those of a linked printer.
 * MotorMDFeProprio keeps one engine for its whole life and runs that same routine on it at each
 * configurar, so a setting that is skipped keeps its earlier value.
 */
#include "fiscal/transport/issuing/motor_mdfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/transport/issuing/dmcte.h"
#include "fiscal/transport/mdfe/damdfe.h"

namespace quorel::mdfe {

QString textoStatusMDFe(TStatusVORaMDFe s)
{
    using S = TStatusVORaMDFe;
    switch (s) {
    case S::stMDFeStatusServico: return QStringLiteral("Verificando Status do servico...");
    case S::stMDFeRecepcao: return QStringLiteral("Enviando dados do MDFe...");
    case S::stMDFeRetRecepcao: return QStringLiteral("Recebendo dados do MDFe...");
    case S::stMDFeConsulta: return QStringLiteral("Consultando MDFe...");
    case S::stMDFeRecibo: return QStringLiteral("Consultando Recibo de Lote...");
    case S::stMDFeEvento: return QStringLiteral("Enviando Evento de MDFe...");
    default: return {};
    }
}

void configurarMDFe(TDados& dados, TVORaMDFe& mdfe, bool separarPorCNPJ)
{
    Conexao& con = dados.Conexao;
    const QVariantMap p = cte::lerLinha(con, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), { dados.idEmpresa });
    const QVariantMap emp = cte::lerLinha(con, QStringLiteral("SELECT RAZAO, FONE, SITE FROM EMPRESA WHERE CODIGO = ?"), { dados.idEmpresa });
    // A company without a parameter row gives an empty map, so every column then reads as empty
    // text and the fallbacks further down apply.
    auto texto = [&p](const char* col) { return p.value(QString::fromLatin1(col)).toString().trimmed(); };

    QString senha;
    // With no stored password the deciphering is skipped and senha stays empty, so that case
    // raises no error here.
    if (const QString cifrada = texto("SENHACERTIFICADO"); !cifrada.isEmpty()) {
        try {
            senha = TDados::Crypt(QStringLiteral("D"), cifrada);
        } catch (const Erro&) {
            throw Erro(QStringLiteral("A senha do certificado gravada nos parâmetros fiscais não pôde ser lida. "
                                      "Informe-a novamente na configuração da empresa."));
        }
    }

    TConfiguracoesMDFe& c = mdfe.Configuracoes();
    // Each role has one library here, whatever the stored choice names.
    c.Geral().setSSLLib(libOpenSSL);
    c.Geral().setSSLCryptLib(cryOpenSSL);
    c.Geral().setSSLHttpLib(httpOpenSSL);
    c.Geral().setSSLXmlSignLib(xsLibXml2);
    bool ok = false;
    const int ssl = texto("SSL_TIPO").toInt(&ok);
    // Empty or non-numeric text leaves ok false, and a number outside LT_all to LT_SSHv2 is never
    // cast to the enum. In both cases the engine keeps the SSL type it already had.
    if (ok && ssl >= int(LT_all) && ssl <= int(LT_SSHv2))
        c.WebServices().setSSLType(TSSLType(ssl));

    c.Certificados().setArquivoPFX(texto("CAMINHO_CERTIFICADO"));
    c.Certificados().setNumeroSerie(texto("NUMEROSERIECERTFICADO"));
    c.Certificados().setSenha(senha.toUtf8());
    c.Certificados().VerificarValidade = true;

    TArquivosConfMDFe& a = c.Arquivos();
    a.AdicionarLiteral = false;
    a.EmissaoPathMDFe = true;
    a.setSepararPorMes(true);
    a.SepararPorCNPJ = separarPorCNPJ;
    a.PathMDFe = texto("MDFE_PATH_MDFE");
    a.PathEvento = texto("MDFE_PATH_EVENTO");
    a.setPathSalvar(texto("MDFE_PATH_SALVAR"));
    // An empty column leaves the engine's current schema folder in place instead of blanking it.
    if (!texto("MDFE_PATH_SCHEMA").isEmpty())
        a.setPathSchemas(texto("MDFE_PATH_SCHEMA"));
    a.Salvar = true;
    c.Geral().FormaEmissao = TpcnTipoEmissao::teNormal;
    c.Geral().Salvar = true;
    // The next signature loads the certificate just configured.
    mdfe.SSL().DescarregarCertificado();
    // Layout 1.00 is no longer received by any authority: every manifest is written in 3.00.
    c.Geral().VersaoDF = TVersaoMDFe::ve300;

    TWebServicesConf& w = c.WebServices();
    w.AguardarConsultaRet = 60;
    w.AjustaAguardaConsultaRet = false;
    // The raw value is passed, not the trimmed text, because ambienteDoParametro itself decides
    // what an empty one means.
    w.Ambiente = cte::ambienteDoParametro(p.value(QStringLiteral("AMBIENTE")));
    w.setIntervaloTentativas(5);
    w.setTentativas(1000);
    // The state falls back to SP when the column is empty or holds only blanks.
    w.setUF(texto("UF").isEmpty() ? QStringLiteral("SP") : texto("UF"));
    w.Visualizar = texto("VISUALIZAR") == QLatin1String("S");
    w.Salvar = false;

    if (TVORaMDFeDAMDFeClass* d = mdfe.DAMDFE()) {
        d->setPathPDF(texto("MDFE_PATH_PDF"));
        d->ExpandeLogoMarca = false;
        d->Logo = texto("LOGOMARCA");
        d->MostraPreview = true;
        // The separator is written even when a part is missing: a RAZAO of ABC with an empty FONE
        // gives "ABC | ".
        d->Sistema = emp.value(QStringLiteral("RAZAO")).toString() + QStringLiteral(" | ") + emp.value(QStringLiteral("FONE")).toString();
        d->Site = emp.value(QStringLiteral("SITE")).toString();
    }
}

MotorMDFeProprio::MotorMDFeProprio(TDados& dados, bool separarPorCNPJ)
    : m_dados(dados)
    , m_separarPorCNPJ(separarPorCNPJ)
{
}

void MotorMDFeProprio::configurar()
{
    configurarMDFe(m_dados, m_mdfe, m_separarPorCNPJ);
    // The hook comes after the database settings so that what it sets wins, such as a test's own
    // service addresses and timeout. It is called again on each configurar because the routine
    // above rewrites the settings.
    if (aposConfigurar)
        aposConfigurar(m_mdfe);
}

} // namespace quorel::mdfe
