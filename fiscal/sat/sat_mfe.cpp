/*
 * Turns SAT commands into integrator calls: each command builds "name=value" parameters, and
 * executar sends them through the linked client and hands the reply to the owner as bytes. Payment
 * messages take a second path, mensagemVFPe, which wraps the client's typed operation in the
 * owner's command cycle. Both paths need FIntegrador, which the constructor takes from the owner
 * and TrocarIntegrador may later replace or set to null. While a client is held, two of its
 * handlers point into this driver, so assumir and devolver must stay paired.
 * ConsultarUltimaSessaoFiscal is not overridden and still throws the base class's error.
 */
#include "fiscal/sat/sat_mfe.h"

#include "fiscal/sat/cfe_comum.h"
#include "fiscal/sat/integrador.h"
#include "fiscal/sat/sat.h"
#include "fiscal/sat/vfpe.h"

namespace quorel::sat {

using cfe::detalhe::digitos;

namespace {

const QString kSemIntegrador = QStringLiteral("Componente VORaIntegrador não atribuido a VORaSAT");

// Wraps the compacted text in a CDATA section, so its markup needs no escaping inside a parameter.
// The closing text can be replaced by a caller that must add something before the section ends.
QString cdata(const QString& xml, const QString& fim = QStringLiteral("]]>"))
{
    return QStringLiteral("<![CDATA[") + TVORaSATMFe_integrador_XML::AjustaComando(xml) + fim;
}

QString parametro(const char* nome, const QString& valor)
{
    return QString::fromLatin1(nome) + u'=' + valor;
}

// Numbers go out as plain decimal text: the name cUF with 35 gives "cUF=35".
QString parametro(const char* nome, int valor)
{
    return parametro(nome, QString::number(valor));
}

} // namespace

TVORaSATMFe_integrador_XML::TVORaSATMFe_integrador_XML(TVORaSAT& AOwner)
    : TVORaSATClass(AOwner, QStringLiteral("MFe_Integrador_XML"))
{
    // Checked before any handler is replaced, because the destructor, which gives handlers back,
    // does not run when the constructor throws.
    if (!AOwner.Integrador()) throw EVORaSATErro(kSemIntegrador);
    assumir(AOwner.Integrador());
}

TVORaSATMFe_integrador_XML::~TVORaSATMFe_integrador_XML()
{
    // The handlers installed in the client capture this, so they have to be out of it before the
    // driver is gone.
    devolver();
}

void TVORaSATMFe_integrador_XML::assumir(VIZUzOdezidivor* cliente)
{
    // Any previous client must already be given back or dropped, since the saved handlers are
    // overwritten here. A null client leaves the driver without a link, and commands then throw
    // until another one is set.
    FIntegrador = cliente;
    if (!cliente) return;
    FOldOnGetNumeroSessao = cliente->OnGetNumeroSessao;
    FOldOnGravarLog = cliente->OnGravarLog;
    // The client keeps its own random number while the component's is 0.
    cliente->OnGetNumeroSessao = [this](int& NumeroSessao) { NumeroSessao = FOwner.numeroSessao(); };
    // Tratado tells the client that the line has been dealt with; the client's own log handler,
    // saved above, is not called meanwhile.
    cliente->OnGravarLog = [this](const QString& linha, bool& Tratado) {
        FOwner.DoLog(linha);
        Tratado = true;
    };
}

void TVORaSATMFe_integrador_XML::devolver()
{
    // Makes a repeated call harmless, for instance when the driver is destroyed after its link was
    // already set to null.
    if (!FIntegrador) return;
    FIntegrador->OnGetNumeroSessao = std::move(FOldOnGetNumeroSessao);
    FIntegrador->OnGravarLog = std::move(FOldOnGravarLog);
    // A moved-from std::function has an unspecified value, so both are emptied explicitly.
    FOldOnGetNumeroSessao = nullptr;
    FOldOnGravarLog = nullptr;
    FIntegrador = nullptr;
}

void TVORaSATMFe_integrador_XML::TrocarIntegrador(VIZUzOdezidivor* novo, bool anteriorLiberado)
{
    if (novo == FIntegrador) return;
    // A client that is going away is not touched: its saved handlers are discarded instead of
    // being written back into it.
    if (anteriorLiberado) {
        FIntegrador = nullptr;
        FOldOnGetNumeroSessao = nullptr;
        FOldOnGravarLog = nullptr;
    } else {
        devolver();
    }
    assumir(novo);
}

QString TVORaSATMFe_integrador_XML::AjustaComando(QString texto)
{
    // Line breaks are removed, not turned into blanks, so words separated only by a line break are
    // joined.
    texto.remove(u'\r');
    texto.remove(u'\n');
    // One pass only halves a run, hence the loop: four blanks become two, then one. After it at
    // most one blank is left between ">" and "<", so the single replacement that follows is
    // enough. The same rule shortens runs of blanks inside values.
    while (texto.contains(QStringLiteral("  ")))
        texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    texto.replace(QStringLiteral("> <"), QStringLiteral("><"));
    return texto;
}

QByteArray TVORaSATMFe_integrador_XML::executar(const QString& metodo, const QStringList& parametros)
{
    // The constructor's check is not enough, because TrocarIntegrador can take the client away
    // later.
    if (!FIntegrador) throw EVORaSATErro(kSemIntegrador);
    // The client is shared and reused, so it is cleared before this call's component, method and
    // parameters are filled in; clearing later would come after the new values.
    FIntegrador->Clear();
    FIntegrador->NomeComponente = QStringLiteral("MF-e");
    FIntegrador->NomeMetodo = metodo;
    FIntegrador->Parametros() = parametros;
    return FOwner.BytesDaResposta(FIntegrador->Enviar(true));
}

QByteArray TVORaSATMFe_integrador_XML::AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs)
{
    return executar(QStringLiteral("AssociarAssinatura"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("cnpjValue", CNPJvalue),
                     parametro("assinaturaCNPJs", assinaturaCNPJs)});
}

QByteArray TVORaSATMFe_integrador_XML::AtivarSAT(int subComando, const QString& CNPJ, int cUF)
{
    // The integrator's method names differ from the C++ ones in places: activation, update, block,
    // unblock and query say MFe instead of SAT, while the status and network commands end in MFE.
    return executar(QStringLiteral("AtivarMFe"), {parametro("subComando", subComando), parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("CNPJ", CNPJ), parametro("cUF", cUF)});
}

QByteArray TVORaSATMFe_integrador_XML::AtualizarSoftwareSAT()
{
    return executar(QStringLiteral("AtualizarSoftwareMFe"), {parametro("codigoDeAtivacao", GetcodigoDeAtivacao())});
}

QByteArray TVORaSATMFe_integrador_XML::BloquearSAT()
{
    return executar(QStringLiteral("BloquearMFe"), {parametro("codigoDeAtivacao", GetcodigoDeAtivacao())});
}

QByteArray TVORaSATMFe_integrador_XML::CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento)
{
    return executar(QStringLiteral("CancelarUltimaVenda"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("chave", digitos(chave)),
                     parametro("dadosCancelamento", cdata(dadosCancelamento))});
}

QByteArray TVORaSATMFe_integrador_XML::ComunicarCertificadoICPBRASIL(const QString& certificado)
{
    return executar(QStringLiteral("ComunicarCertificadoICPBRASIL"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("certificado", certificado)});
}

QByteArray TVORaSATMFe_integrador_XML::ConfigurarInterfaceDeRede(const QString& dadosConfiguracao)
{
    // The three bars are placed inside the CDATA section, right after the settings XML, by passing
    // a longer closing text to cdata.
    return executar(QStringLiteral("ConfigurarInterfaceDeRedeMFE"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()),
                     parametro("dadosConfiguracao", cdata(dadosConfiguracao, QStringLiteral("|||]]>")))});
}

QByteArray TVORaSATMFe_integrador_XML::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    return executar(QStringLiteral("ConsultarNumeroSessao"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("cNumeroDeSessao", cNumeroDeSessao)});
}

QByteArray TVORaSATMFe_integrador_XML::ConsultarSAT()
{
    // The only command here that sends no parameters, so the activation code is not asked for.
    return executar(QStringLiteral("ConsultarMFe"), {});
}

QByteArray TVORaSATMFe_integrador_XML::ConsultarStatusOperacional()
{
    return executar(QStringLiteral("ConsultarStatusOperacionalMFE"), {parametro("codigoDeAtivacao", GetcodigoDeAtivacao())});
}

QByteArray TVORaSATMFe_integrador_XML::DesbloquearSAT()
{
    return executar(QStringLiteral("DesbloquearMFe"), {parametro("codigoDeAtivacao", GetcodigoDeAtivacao())});
}

QByteArray TVORaSATMFe_integrador_XML::EnviarDadosVenda(const QString& dadosVenda)
{
    // The owner's current session number also serves as the document number, so it must be set
    // before the sale is sent.
    return executar(QStringLiteral("EnviarDadosVenda"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("dadosVenda", cdata(dadosVenda)),
                     parametro("nrDocumento", GetnumeroSessao())});
}

QByteArray TVORaSATMFe_integrador_XML::ExtrairLogs()
{
    return executar(QStringLiteral("ExtrairLogs"), {parametro("codigoDeAtivacao", GetcodigoDeAtivacao())});
}

QByteArray TVORaSATMFe_integrador_XML::TesteFimAFim(const QString& dadosVenda)
{
    return executar(QStringLiteral("TesteFimAFim"),
                    {parametro("codigoDeAtivacao", GetcodigoDeAtivacao()), parametro("dadosVenda", cdata(dadosVenda))});
}

QByteArray TVORaSATMFe_integrador_XML::TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao,
                                                              const QString& novoCodigo)
{
    // An empty first argument means the owner's own activation code; any other text is sent as
    // given, without going through GetcodigoDeAtivacao.
    const QString codigo = codigoDeAtivacaoOuEmergencia.isEmpty() ? GetcodigoDeAtivacao() : codigoDeAtivacaoOuEmergencia;
    // The new code is sent twice, as value and as confirmation, so comparing two entries typed by
    // a user has to happen before this call.
    return executar(QStringLiteral("TrocarCodigoDeAtivacao"),
                    {parametro("codigoDeAtivacao", codigo), parametro("opcao", opcao), parametro("novoCodigo", novoCodigo),
                     parametro("confNovoCodigo", novoCodigo)});
}

// ---- VFP-e -----------------------------------------------------------------------------------

template <typename Resposta, typename Pedido>
std::unique_ptr<Resposta> TVORaSATMFe_integrador_XML::mensagemVFPe(
    const QString& nome, Pedido& pedido, std::unique_ptr<Resposta> (VIZUzOdezidivor::*operacao)(Pedido&))
{
    // Checked before the command cycle starts, so a missing client leaves no cycle open. The
    // operation is passed as a pointer to a client method, and the request and reply types follow
    // from it.
    if (!FIntegrador) throw EVORaSATErro(kSemIntegrador);
    FOwner.DoLog(nome);
    FOwner.IniciaComando();
    std::unique_ptr<Resposta> resposta;
    try {
        resposta = (FIntegrador->*operacao)(pedido);
    } catch (...) {
        // Each IniciaComando needs its FinalizaComando, so a failing operation closes the cycle
        // with an empty reply before the exception goes on to the caller.
        FOwner.FinalizaComando({});
        throw;
    }
    // A null reply closes the cycle with empty bytes and is returned as null, so callers must test
    // the pointer.
    FOwner.FinalizaComando(resposta ? FOwner.BytesDaResposta(resposta->XML()) : QByteArray());
    return resposta;
}

std::unique_ptr<TRespostaPagamento> TVORaSATMFe_integrador_XML::EnviarPagamento(TEnviarPagamento& Pagamento)
{
    return mensagemVFPe(QStringLiteral("EnviarPagamento"), Pagamento, &VIZUzOdezidivor::EnviarPagamento);
}

std::unique_ptr<TRespostaStatusPagamento>
TVORaSATMFe_integrador_XML::EnviarStatusPagamento(TStatusPagamento& StatusPagamento)
{
    return mensagemVFPe(QStringLiteral("EnviarStatusPagamento"), StatusPagamento, &VIZUzOdezidivor::EnviarStatusPagamento);
}

std::unique_ptr<TRespostaVerificarStatusValidador>
TVORaSATMFe_integrador_XML::VerificarStatusValidador(TVerificarStatusValidador& AVerificarStatusValidador)
{
    return mensagemVFPe(QStringLiteral("VerificarStatusValidador"), AVerificarStatusValidador,
                        &VIZUzOdezidivor::VerificarStatusValidador);
}

std::unique_ptr<TRetornoRespostaFiscal> TVORaSATMFe_integrador_XML::RespostaFiscal(TRespostaFiscal& ARespostaFiscal)
{
    return mensagemVFPe(QStringLiteral("RespostaFiscal"), ARespostaFiscal, &VIZUzOdezidivor::RespostaFiscal);
}

} // namespace quorel::sat
