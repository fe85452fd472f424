/*
 * Sets up the CT-e engine together with its DACTE printer and turns the engine's status changes
 * into wait-window texts. The constructor gives neutral defaults and connects printer and
 * callbacks; ConfiguraCTe then loads the company's parameters and must run before an operation, as
 * it also chooses the document model. Because the engine outlives the operations, a setting that
 * ConfiguraCTe skips keeps its previous value. Status changes arrive through OnStatusChange and
 * leave through the mostrarEspera and esconderEspera hooks, which may be unset.
 */
#include "desks/transport/dmcte.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "base/segredo.h"
#include "db/conexao.h"

namespace quorel::cte {

QString textoStatus(TStatusVORaCTe s)
{
    using S = TStatusVORaCTe;
    switch (s) {
    case S::stCTeStatusServico: return QStringLiteral("Verificando Status do servico...");
    case S::stCTeRecepcao: return QStringLiteral("Enviando dados do CTe...");
    case S::stCTeRetRecepcao: return QStringLiteral("Recebendo dados do CTe...");
    case S::stCTeConsulta: return QStringLiteral("Consultando CTe...");
    case S::stCTeCancelamento: return QStringLiteral("Enviando cancelamento de CTe...");
    case S::stCTeInutilizacao: return QStringLiteral("Enviando pedido de Inutilização...");
    case S::stCTeRecibo: return QStringLiteral("Consultando Recibo de Lote...");
    case S::stCTeCadastro: return QStringLiteral("Consultando Cadastro...");
    case S::stCTeEmail: return QStringLiteral("Enviando Email...");
    // An empty text tells VORaCTeStatusChange to leave the window as it is.
    default: return {};
    }
}

TdmCTe::TdmCTe(TDados& dados)
    : m_dados(dados)
{
    TConfiguracoesCTe& c = VORaCTe.Configuracoes();
    c.Geral().setSSLLib(libOpenSSL);
    c.Geral().setSSLCryptLib(cryOpenSSL);
    c.Geral().setSSLHttpLib(httpOpenSSL);
    c.Geral().setSSLXmlSignLib(xsLibXml2);
    c.Geral().Salvar = false;
    c.Arquivos().Salvar = false;
    c.Arquivos().SalvarApenasCTeProcessados = true;
    c.WebServices().setUF(QStringLiteral("SP"));
    c.WebServices().AguardarConsultaRet = 0;
    c.WebServices().QuebradeLinha = QStringLiteral("|");
    c.Certificados().VerificarValidade = false;
    VORaCTeDACTeRL1.MargemSuperior = VORaCTeDACTeRL1.MargemInferior = 5.0;
    VORaCTeDACTeRL1.MargemEsquerda = VORaCTeDACTeRL1.MargemDireita = 5.0;
    // Nothing is generated until ConfiguraCTe switches the printer to portrait.
    VORaCTeDACTeRL1.TipoDACTE = TpcnTipoImpressao::tiSemGeracao;
    VORaCTeDACTeRL1.MostraStatus = false;
    VORaCTeDACTeRL1.UsaSeparadorPathPDF = true;
    // The printer is lent to the engine by address and the callbacks below capture this object, so
    // a copy of the module would still point at the old one; hence the deleted copy operations.
    VORaCTe.SetDACTE(&VORaCTeDACTeRL1);
    // The events printed are the engine's batch: what was last sent, with its answer.
    VORaCTeDACTeRL1.LoteEventos = [this]() -> const TEventoCTe* { return &VORaCTe.EventoCTe(); };
    VORaCTe.OnStatusChange = [this](RAVOrIVi&) { VORaCTeStatusChange(); };
}

void TdmCTe::VORaCTeStatusChange()
{
    if (VORaCTe.Status() == TStatusVORaCTe::stCTeIdle) {
        if (esconderEspera)
            esconderEspera();
        return;
    }
    // A status without a text does not hide the window: the previous text stays until the next one
    // or until the engine goes idle.
    const QString t = textoStatus(VORaCTe.Status());
    if (!t.isEmpty() && mostrarEspera)
        mostrarEspera(t);
}

void TdmCTe::ConfiguraCTe(TModeloCTe modelo)
{
    Conexao& con = m_dados.Conexao;
    // A column that is absent or null reads as empty text through the helper below, so the tests
    // for blank cover those cases too.
    const QVariantMap p = lerLinha(con, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    const QVariantMap inst = lerLinha(con, QStringLiteral("SELECT FIRST 1 * FROM CONFIG"));
    auto texto = [&p](const char* col) { return p.value(QString::fromLatin1(col)).toString(); };

    // Everything that can be refused is read first, so a refused set-up changes nothing.
    QString senha;
    const QString cifrada = texto("SENHACERTIFICADO").trimmed();
    // With no password stored, nothing is deciphered and the certificate gets an empty one.
    if (!cifrada.isEmpty()) {
        try {
            senha = segredo::decifrar(cifrada);
        } catch (const ErroChaveInstalacao&) {
            // Passed on unchanged so that its own message reaches the user; the general handler
            // below would ask for the password to be typed again, which is a different problem.
            throw;
        } catch (const Erro&) {
            throw Erro(QStringLiteral("A senha do certificado gravada nos parâmetros fiscais não pôde ser lida. "
                                      "Informe-a novamente na configuração da empresa."));
        }
    }

    TConfiguracoesCTe& c = VORaCTe.Configuracoes();
    // The stored library choices name the original platform's libraries; here each role has one
    // library and every stored choice selects it.
    c.Geral().setSSLLib(libOpenSSL);
    c.Geral().setSSLCryptLib(cryOpenSSL);
    c.Geral().setSSLHttpLib(httpOpenSSL);
    c.Geral().setSSLXmlSignLib(xsLibXml2);
    // Text that is not a number, or a number outside the range of the enumeration, is ignored and
    // the engine keeps the SSL type it already has.
    bool ok = false;
    const int ssl = texto("SSL_TIPO").toInt(&ok);
    if (ok && ssl >= int(LT_all) && ssl <= int(LT_SSHv2))
        c.WebServices().setSSLType(TSSLType(ssl));

    c.Certificados().setNumeroSerie(texto("NUMEROSERIECERTFICADO"));
    c.Certificados().setSenha(senha.toUtf8());
    c.Certificados().setArquivoPFX(texto("CAMINHO_CERTIFICADO").trimmed());

    TArquivosConfCTe& a = c.Arquivos();
    // These folder options and PathCTe come before GetPathCTe further down, which computes the
    // save folder from them.
    a.AdicionarLiteral = true;
    a.EmissaoPathCTe = true;
    a.setSepararPorMes(true);
    a.SepararPorCNPJ = true;
    a.PathEvento = texto("PATH_EVENTO_CTE").trimmed();
    a.PathCTe = texto("PATH_ENVIADAS_CTE").trimmed();
    // A blank schema folder does not overwrite the one the engine already has.
    if (!texto("PATH_SCHEMA_CTE").trimmed().isEmpty())
        a.setPathSchemas(texto("PATH_SCHEMA_CTE").trimmed());
    a.PathInu = texto("PATH_INU_CTE").trimmed();
    // The service messages are kept with the documents: the folder the engine computes for no
    // particular date or issuer.
    a.setPathSalvar(a.GetPathCTe());

    // Layouts 2.00 and 3.00 (the stored choices 0 and 1) are no longer received by any
    // authority: every CT-e is written in the layout in force.
    c.Geral().SetVersaoDF(TVersaoCTe::ve400);
    // Set on each call because the previous operation may have left the other model; calling
    // without an argument goes back to the road CT-e.
    c.Geral().SetModeloDF(modelo);

    TWebServicesConf& w = c.WebServices();
    w.AguardarConsultaRet = 15;
    w.AjustaAguardaConsultaRet = true;
    w.setIntervaloTentativas(5000);
    w.setTentativas(15);
    // A blank state falls back to "SP", the same default the constructor uses.
    w.setUF(texto("UF").trimmed().isEmpty() ? QStringLiteral("SP") : texto("UF").trimmed());
    w.Visualizar = texto("VISUALIZAR") == QLatin1String("S");
    w.Salvar = false;
    w.Ambiente = ambienteDoParametro(p.value(QStringLiteral("AMBIENTE")));

    VORaCTeDACTeRL1.setPathPDF(texto("PATH_PDF_CTE"));
    VORaCTeDACTeRL1.ExpandeLogoMarca = false;
    VORaCTeDACTeRL1.Logo = texto("LOGOMARCA");
    VORaCTeDACTeRL1.TipoDACTE = TpcnTipoImpressao::tiRetrato;
    // The separators are fixed: with company "X", first phone "1" and no second phone the text is
    // "X | 1 ", ending in a blank.
    VORaCTeDACTeRL1.Sistema = inst.value(QStringLiteral("EMPRESA")).toString() + QStringLiteral(" | ")
        + inst.value(QStringLiteral("FONE1")).toString() + u' ' + inst.value(QStringLiteral("FONE2")).toString();
    VORaCTeDACTeRL1.Site = inst.value(QStringLiteral("SITE")).toString();
    // Runs last so that what the hook changes is not overwritten by the stored parameters.
    if (aposConfigurar)
        aposConfigurar(VORaCTe);
}

} // namespace quorel::cte
