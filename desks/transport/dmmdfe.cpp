/*
 * Configures the MDF-e engine from the company's parameters, numbers new manifests and translates
 * statuses into texts for the screens. The set-up is a free function, configurarComponenteMDFe, so
 * that it also serves an engine with no printer; TDmMDFe applies it to its own engine and then
 * runs the aposConfigurar hook. Numbering goes through numerarMDFe, which takes the next number
 * and has the caller write the manifest in the same transaction. The module owns its printer and
 * lends it to the engine, and is reached through global() under the name given in registrar().
 */
#include "desks/transport/dmmdfe.h"

#include "app/data/conflitos.h"
#include "app/data/dados.h"
#include "base/errors.h"
#include "base/segredo.h"
#include "db/conexao.h"
#include "fiscal/transport/impressao/damdfe_rl.h"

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
    // A status without a text comes back empty, and the caller then leaves the wait window
    // unchanged.
    default: return {};
    }
}

QString situacaoMDFe(const QString& letra)
{
    static const struct {
        char letra;
        const char* texto;
    } kSituacoes[] = {
        {'A', "ABERTO"},
        {'T', "TRANSMITIDO"},
        {'D', "DUPLICIDADE"},
        {'C', "CANCELADO"},
        {'E', "ENCERRADO"},
    };
    // Blanks are trimmed but case counts: "T " gives TRANSMITIDO, while "t", an empty value or a
    // longer text gives an empty result.
    const QString l = letra.trimmed();
    for (const auto& s : kSituacoes)
        if (l.size() == 1 && l.at(0) == QLatin1Char(s.letra))
            return QString::fromLatin1(s.texto);
    return {};
}

int serieMDFe(TDados& dados)
{
    // A null series reads as 0.
    return dados.Conexao.valor(QStringLiteral("SELECT MDFE_SERIE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa}).toInt();
}

// Reads the next number without reserving it: two terminals calling this at the same moment would
// get the same one. Call it through numerarMDFe when the number is going to be used.
int proximoNumeroMDFe(TDados& dados, int serie)
{
    const int maior = dados.Conexao
                          .valor(QStringLiteral("SELECT MAX(NUMERO_MDFE) FROM MDFE_MASTER WHERE SERIE = ? AND FK_EMPRESA = ?"),
                                 {serie, dados.idEmpresa})
                          .toInt();
    // MAX over no manifests is null and reads as 0, so a new series starts at 1. Gaps are not
    // filled: with 1, 2 and 5 stored the next number is 6.
    return maior > 0 ? maior + 1 : 1;
}

// The gravar callback must store the manifest under the number it receives, on this same
// connection, so that both commit together. It may be called more than once with different numbers
// when the step is repeated, so it should do nothing that a repeated run cannot redo, such as
// sending or showing a message.
int numerarMDFe(TDados& dados, int serie, const std::function<void(int)>& gravar)
{
    Conexao& c = dados.Conexao;
    int numero = 0;
    transacaoEntreTerminais(c, [&] {
        // The series' lock row: created on its first use and updated (so locked) by every number
        // taken, until the manifest written with it commits. A terminal that took a number meanwhile
        // makes this update conflict, and the whole step runs again on fresh data.
        c.executar(QStringLiteral("UPDATE OR INSERT INTO MDFE_NUMERACAO (FK_EMPRESA, SERIE, ULTIMO) VALUES (?, ?, 0) "
                                  "MATCHING (FK_EMPRESA, SERIE)"),
                   {dados.idEmpresa, serie});
        // The number comes from the manifests themselves and not from ULTIMO, which here is just
        // written. With 41 as the highest stored, ULTIMO goes to 0 by the statement above, which
        // serves to take the lock, and then to 42.
        numero = proximoNumeroMDFe(dados, serie);
        c.executar(QStringLiteral("UPDATE MDFE_NUMERACAO SET ULTIMO = ? WHERE FK_EMPRESA = ? AND SERIE = ?"), {numero, dados.idEmpresa, serie});
        gravar(numero);
    });
    // Captured by reference, so after a repeated step this is the number of the last run, the one
    // gravar received last.
    return numero;
}

TDmMDFe::TDmMDFe(TDados& dados)
    : m_dados(dados)
    , m_damdfe(std::make_unique<TVORaMDFeDAMDFeRL>())
{
    TConfiguracoesMDFe& c = VORaMDFe.Configuracoes();
    c.Geral().setSSLLib(libOpenSSL);
    c.Geral().setSSLCryptLib(cryOpenSSL);
    c.Geral().setSSLHttpLib(httpOpenSSL);
    c.Geral().setSSLXmlSignLib(xsLibXml2);
    c.Geral().setFormatoAlerta(QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.Arquivos().SepararPorCNPJ = true;
    c.WebServices().setUF(QStringLiteral("SP"));
    c.WebServices().AguardarConsultaRet = 0;
    c.WebServices().QuebradeLinha = QStringLiteral("|");
    c.RespTec().IdCSRT = 0;
    // The engine gets a plain pointer; ownership stays with m_damdfe.
    VORaMDFe.SetDAMDFE(m_damdfe.get());
    VORaMDFe.OnStatusChange = [this](RAVOrIVi&) { VORaMDFeStatusChange(); };
}

TDmMDFe::~TDmMDFe()
{
    // Detached while engine and printer both still exist, so the engine is not left with a pointer
    // to a destroyed printer, whatever the order in which the members go.
    VORaMDFe.SetDAMDFE(nullptr);
}

TDmMDFe& TDmMDFe::global(TDados& dados)
{
    return moduloDe<TDmMDFe>(dados, QStringLiteral("TDmMDFe"));
}

void TDmMDFe::registrar()
{
    // The name must stay equal to the one global() asks for, as the module is looked up by it.
    Contexto::registrar(QStringLiteral("TDmMDFe"), [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TDmMDFe>(c.Dados()); });
}

void TDmMDFe::VORaMDFeStatusChange()
{
    // Going idle ends the wait, so the window is hidden and no text is looked up.
    if (VORaMDFe.Status() == TStatusVORaMDFe::stMDFeIdle) {
        if (esconderEspera)
            esconderEspera();
        return;
    }
    const QString t = textoStatusMDFe(VORaMDFe.Status());
    if (!t.isEmpty() && mostrarEspera)
        mostrarEspera(t);
}

// Applies the stored parameters to whichever engine is passed in. The caller decides whether
// folders are separated by CNPJ, and TDmMDFe asks for it. Settings that are skipped for being
// blank or unreadable keep the engine's earlier value.
void configurarComponenteMDFe(TDados& dados, TVORaMDFe& mdfe, bool separarPorCNPJ)
{
    Conexao& con = dados.Conexao;
    const QVariantMap p = lerLinha(con, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {dados.idEmpresa});
    const QVariantMap emp = lerLinha(con, QStringLiteral("SELECT RAZAO, FONE, SITE FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    auto texto = [&p](const char* col) { return p.value(QString::fromLatin1(col)).toString(); };

    // Everything that can be refused is read first, so a refused set-up changes nothing.
    QString senha;
    const QString cifrada = texto("SENHACERTIFICADO").trimmed();
    // A blank password is not an error: deciphering is skipped and the certificate receives an
    // empty one.
    if (!cifrada.isEmpty()) {
        try {
            senha = segredo::decifrar(cifrada);
        } catch (const ErroChaveInstalacao&) {
            // Goes up as it is, since typing the password again, as the handler below advises, is
            // not the answer to an installation key error.
            throw;
        } catch (const Erro&) {
            throw Erro(QStringLiteral("A senha do certificado gravada nos parâmetros fiscais não pôde ser lida. "
                                      "Informe-a novamente na configuração da empresa."));
        }
    }

    TConfiguracoesMDFe& c = mdfe.Configuracoes();
    // The stored library choices (TIPO_EMISSAO, CRYPTLIB, HTTPLIB, XMLSIGN) name the original
    // platform's libraries; here each role has one library and every stored choice selects it.
    c.Geral().setSSLLib(libOpenSSL);
    c.Geral().setSSLCryptLib(cryOpenSSL);
    c.Geral().setSSLHttpLib(httpOpenSSL);
    c.Geral().setSSLXmlSignLib(xsLibXml2);
    // The conversion flag tells a stored 0 from text that is not a number, which also converts to
    // 0. Unreadable or out-of-range values leave the current SSL type in place.
    bool ok = false;
    const int ssl = texto("SSL_TIPO").toInt(&ok);
    if (ok && ssl >= int(LT_all) && ssl <= int(LT_SSHv2))
        c.WebServices().setSSLType(TSSLType(ssl));

    c.Certificados().setArquivoPFX(texto("CAMINHO_CERTIFICADO").trimmed());
    c.Certificados().setNumeroSerie(texto("NUMEROSERIECERTFICADO"));
    c.Certificados().setSenha(senha.toUtf8());

    TArquivosConfMDFe& a = c.Arquivos();
    a.AdicionarLiteral = false;
    a.EmissaoPathMDFe = true;
    a.setSepararPorMes(true);
    a.SepararPorCNPJ = separarPorCNPJ;
    a.PathMDFe = texto("MDFE_PATH_MDFE").trimmed();
    a.PathEvento = texto("MDFE_PATH_EVENTO").trimmed();
    // Blanks around a folder are a typing slip and are taken off everywhere (a leading one would
    // make the path relative).
    a.setPathSalvar(texto("MDFE_PATH_SALVAR").trimmed());
    // A blank parameter leaves the schema folder the engine already has.
    if (!texto("MDFE_PATH_SCHEMA").trimmed().isEmpty())
        a.setPathSchemas(texto("MDFE_PATH_SCHEMA").trimmed());
    a.Salvar = true;
    // The folder of today's manifests exists before the first one is written.
    a.GetPathMDFe(QDateTime::currentDateTime());

    c.Geral().FormaEmissao = TpcnTipoEmissao::teNormal;
    c.Geral().Salvar = true;
    // The next signature or exchange loads the certificate just configured, not the previous
    // company's.
    mdfe.SSL().DescarregarCertificado();

    // The stored choice is an index: "0" selects layout 1.00 and "1" selects 3.00. Null or
    // anything else changes nothing, so the version set earlier remains.
    const QVariant versao = p.value(QStringLiteral("MDFE_VERSAO"));
    if (!versao.isNull() && versao.toString().trimmed() == QLatin1String("0"))
        c.Geral().VersaoDF = TVersaoMDFe::ve100;
    else if (!versao.isNull() && versao.toString().trimmed() == QLatin1String("1"))
        c.Geral().VersaoDF = TVersaoMDFe::ve300;

    TWebServicesConf& w = c.WebServices();
    w.AguardarConsultaRet = 60;
    w.AjustaAguardaConsultaRet = false;
    w.Ambiente = transporte::ambienteDoParametro(p.value(QStringLiteral("AMBIENTE")));
    w.setIntervaloTentativas(5);
    w.setTentativas(1000);
    w.setUF(texto("UF").trimmed());
    w.Visualizar = texto("VISUALIZAR") == QLatin1String("S");
    w.Salvar = false;
    // The four proxy settings are emptied on purpose at each set-up, so values left in the engine
    // from before do not carry over.
    w.setProxyHost({});
    w.setProxyPort({});
    w.setProxyUser({});
    w.setProxyPass({});

    // An engine without a printer (the closing window's) has nothing more to set.
    if (TVORaMDFeDAMDFeClass* d = mdfe.DAMDFE()) {
        d->setPathPDF(texto("MDFE_PATH_PDF"));
        d->ExpandeLogoMarca = false;
        d->Logo = texto("LOGOMARCA");
        d->MostraPreview = true;
        // The separator is written even when a part is missing: a company "X" without a phone
        // gives "X | ".
        d->Sistema = emp.value(QStringLiteral("RAZAO")).toString() + QStringLiteral(" | ") + emp.value(QStringLiteral("FONE")).toString();
        d->Site = emp.value(QStringLiteral("SITE")).toString();
    }
}

void TDmMDFe::ConfiguraMDFe()
{
    // The hook comes after the whole set-up, so its changes to the engine prevail over the stored
    // parameters. If the set-up throws, the hook does not run.
    configurarComponenteMDFe(m_dados, VORaMDFe, true);
    if (aposConfigurar)
        aposConfigurar(VORaMDFe);
}

} // namespace quorel::mdfe
