/*
 * Wraps the web service cycle with what the document families have in common: abandonment, status
 * display, typed failures, reply checks and the receipt poll. Executar opens an operation and
 * hands over to the base cycle, which calls back the virtual steps defined here. Those steps work
 * on shared fields: DefinirURL sets address and version, EnviarDados sends, and ExtrairRetWS turns
 * FPRetornoWS into FPRetWS. The abandonment state belongs to the component, so nested runs see the
 * same one.
 */
#include "fiscal/core/webservices/servico_familia.h"

#include "fiscal/core/configuracao.h"
#include "fiscal/core/documento_dfe.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/core/webservices/ws_texto.h"
#include "fiscal/core/xml/xml_seguro.h"

#include <QFileInfo>

#include <algorithm>

namespace quorel {

namespace {

// The component's operation: counted while it runs; the outermost one forgets an abandonment
// when it ends, so the next operation starts clean.
class Operacao {
public:
    Operacao(TAbandonoDFe& abandono, TDFeSSL& ssl)
        : FAbandono(abandono)
        , FSSL(ssl)
    {
        FAbandono.Entrar();
    }
    ~Operacao()
    {
        // Sair answers true for the outermost operation. A run nested in ConsultarRecibo leaves
        // the abandonment standing, so the poll around it still ends.
        if (FAbandono.Sair()) FAbandono.Limpar(&FSSL);
    }
    // A copy would call Sair twice for one Entrar and upset the count.
    Operacao(const Operacao&) = delete;
    Operacao& operator=(const Operacao&) = delete;

private:
    TAbandonoDFe& FAbandono;
    TDFeSSL& FSSL;
};

} // namespace

// AFamilia is kept by reference, so it must outlive the service; a temporary would not do.
TDFeServicoFamilia::TDFeServicoFamilia(RAVOrIVi& AOwner, TAbandonoDFe& AAbandono, const TFamiliaDFe& AFamilia)
    : TDFeWebService(&AOwner)
    , FPAbandono(AAbandono)
    , FFamilia(AFamilia)
{
    if (FFamilia.cabecalho) FPHeaderElement = QString::fromUtf16(FFamilia.cabecalho);
    if (FFamilia.corpo) FPBodyElement = QString::fromUtf16(FFamilia.corpo);
}

void TDFeServicoFamilia::Clear()
{
    TDFeWebService::Clear();
    // The flag lives in the owner's SSL object, not in this service, so a value left by another
    // exchange would otherwise carry over.
    FPDFeOwner->SSL().UseCertificateHTTP = true;
}

bool TDFeServicoFamilia::Executar()
{
    // The guard comes before the check, so a run refused by Verificar still leaves the operation
    // through the destructor.
    const Operacao operacao(FPAbandono, FPDFeOwner->SSL());
    FPAbandono.Verificar();
    return TDFeWebService::Executar();
}

void TDFeServicoFamilia::InicializarServico()
{
    TDFeWebService::InicializarServico();
    MostrarStatus(true);
}

void TDFeServicoFamilia::FinalizarServico()
{
    MostrarStatus(false);
}

void TDFeServicoFamilia::LerServicoDaTabela(double&)
{
    // A family that keeps DefinirURL as it is must override this.
    naoImplementado("LerServicoDaTabela");
}

void TDFeServicoFamilia::DefinirURL()
{
    // Both are emptied first, so a failed lookup does not leave the address of an earlier run. A
    // version of 4 becomes the text 4.00.
    FPVersaoServico.clear();
    FPURL.clear();
    double versao = 0;
    LerServicoDaTabela(versao);
    FPVersaoServico = VersaoTexto(versao);
}

QString TDFeServicoFamilia::GerarVersaoDadosSoap()
{
    // Covers the case where DefinirURL has left no version; the one found is kept for later
    // readers of FPVersaoServico.
    if (FPVersaoServico.isEmpty()) FPVersaoServico = VersaoDaTabela();
    return QStringLiteral("<versaoDados>") + FPVersaoServico + QStringLiteral("</versaoDados>");
}

void TDFeServicoFamilia::DefinirNomes(const QString& nome, const QString& acao)
{
    FPServico = GetUrlWsd() + nome;
    FPSoapAction = FPServico + acao;
}

void TDFeServicoFamilia::EnviarDados()
{
    // Checked again here because the operator may have abandoned since Executar began, and nothing
    // has been sent yet.
    FPAbandono.Verificar();
    const bool pelaRede = !FPDFeOwner->OnTransmit && !FPDFeOwner->Integrador();
    EnviarComFalhasTipadas(
        FPDFeOwner->SSL(), pelaRede, [this] { return FPAbandono.Abandonado(); }, [this] { TDFeWebService::EnviarDados(); });
}

void TDFeServicoFamilia::GerarException(const QString& Msg, const std::exception* E)
{
    // The log handler is told, but cannot mark a failure handled: a refused or undecided
    // exchange must never look like a success to the caller.
    const auto log = [this](const QString& t, bool& tratado) { FPDFeOwner->FazerLog(t, tratado); };
    // A typed failure leaves from here with its type; the rest goes on to the family's exception.
    RelancarFalhaTipada(Msg, E, log, false);
    QString texto = Msg;
    if (E) {
        const QString causa = ws_detalhe::mensagemDe(*E);
        // Message and cause go on separate lines; with no message the cause stands alone.
        texto = Msg.isEmpty() ? causa : Msg + QStringLiteral("\r\n") + causa;
    }
    bool tratado = false;
    log(QStringLiteral("ERRO: ") + texto, tratado);
    LancarErro(texto, E);
}

void TDFeServicoFamilia::ExtrairRetWS(std::initializer_list<const char16_t*> elementos)
{
    // Emptied first, so a failure raised by the extraction leaves no body of an earlier reply.
    FPRetWS.clear();
    FPRetWS = ExtrairRetornoWS(FPRetornoWS, elementos);
    if (!FFamilia.respostaSoXml) return;
    FPRetWS = FPRetWS.trimmed();
    // What the readers take must be the service's XML: no DOCTYPE, well-formed.
    QString erro;
    // The check runs on the decoded body, the same text the readers take, and the error quotes at
    // most 2000 characters of the raw one.
    if (!LerXmlExterno(CorpoParaLeitura().toUtf8(), &erro))
        throw EFalhaServicoDFe(TTipoFalhaDFe::RespostaInvalida,
                               QStringLiteral("Resposta da SEFAZ não é um XML aceitável") + erro
                                   + QStringLiteral(":\r\n") + FPRetWS.left(2000));
}

QString TDFeServicoFamilia::CorpoParaLeitura() const
{
    return CorpoParaLeituraDFe(FPRetWS);
}

void TDFeServicoFamilia::RespostaNaoLida(const QString& raiz) const
{
    RespostaNaoLidaDFe(FPRetWS, raiz);
}

void TDFeServicoFamilia::VerificarTamanho()
{
    if (FFamilia.tamanhoMaximo <= 0) return;
    if (const QString excesso = ws_detalhe::excessoDeDados(FPDadosMsg.size(), FFamilia.tamanhoMaximo);
        !excesso.isEmpty())
        GerarException(excesso);
}

// The outer operation makes the inner runs nested ones, so an abandonment holds for the whole
// poll. With Tentativas at 5 there are at most 6 runs: the first and five repeats.
bool TDFeServicoFamilia::ConsultarRecibo(int& consultas, const std::function<bool()>& final)
{
    consultas = 0;
    const Operacao operacao(FPAbandono, FPDFeOwner->SSL());
    struct Ocioso {
        // Its destructor shows the idle status on exceptions too, and runs before that of
        // operacao, which was built earlier.
        TDFeServicoFamilia& s;
        ~Ocioso() { s.MostrarStatus(false); }
    } ocioso {*this};
    MostrarStatus(true);
    const TWebServicesConf& ws = FPConfiguracoes->WebServices();
    FPAbandono.Aguardar(ws.AguardarConsultaRet);
    ++consultas;
    // The qualified call skips overrides: a derived Executar that starts this poll would otherwise
    // call itself without end.
    bool emProcessamento = TDFeServicoFamilia::Executar();
    int tentativas = 0;
    while (emProcessamento && tentativas < ws.Tentativas()) {
        ++tentativas;
        // An interval of 200 is raised to 1000, while 5000 stays as it is.
        FPAbandono.Aguardar(std::max(1000u, ws.IntervaloTentativas()));
        ++consultas;
        emProcessamento = TDFeServicoFamilia::Executar();
    }
    // Asked also when the attempts ran out with the batch still in process, so final must judge by
    // the answer read.
    return final();
}

void TDFeServicoFamilia::LancarErro(const QString& texto, const std::exception*)
{
    LancarErroDaFamilia(texto);
    // A virtual call is not taken as one that never returns, whatever its declaration says.
    Q_UNREACHABLE();
}

QString TDFeServicoFamilia::ChaveValida(const QString& valor)
{
    const QString digitos = ws_detalhe::somenteDigitos(valor);
    // The error quotes the value as it was given, not the digits taken from it.
    if (!ValidarChave(digitos)) LancarErroDaFamilia(QStringLiteral("Chave \"") + valor + QStringLiteral("\" inválida."));
    return digitos;
}

QString TDFeServicoFamilia::UFSoapDaChave(const QString& chave)
{
    return QStringLiteral("<cUF>") + QString::number(ExtrairUFChaveAcesso(chave)) + QStringLiteral("</cUF>");
}

void TDFeServicoFamilia::ConferirDigest(const QString& digVal, const QString& proprio, const QString& numID,
                                        bool tolerante)
{
    if (!FPConfiguracoes->Geral().ValidarDigest || digVal.isEmpty()) return;
    // In the strict case an unknown own digest fails, and abc= does not match ABC=; the tolerant
    // case passes both.
    const bool confere = tolerante ? proprio.isEmpty() || digVal.toUpper() == proprio.toUpper() : digVal == proprio;
    if (!confere)
        LancarErroDaFamilia(QStringLiteral("DigestValue do documento ") + numID + QStringLiteral(" não confere."));
}

void TDFeServicoFamilia::GravarDocumento(TDocumentoDFe& doc)
{
    QString gravado;
    // A document read from a file is written back there, then also under its standard name if that
    // differs. When both names are equal the second write is skipped.
    if (!doc.NomeArq.isEmpty() && QFileInfo::exists(doc.NomeArq)) {
        FPDFeOwner->Gravar(doc.NomeArq, doc.XMLOriginal());
        gravado = doc.NomeArq;
    }
    if (doc.CalcularNomeArquivoCompleto() != gravado) doc.GravarXML();
}

// Besides returning the prefix, this sets FPArqResp, so it must be called before the reply file is
// named.
QString TDFeServicoFamilia::PrefixoDoEnvio(bool porLote, const QString& lote, const QString& recibo)
{
    if (porLote) {
        FPArqResp = QStringLiteral("rec");
        return lote;
    }
    if (!recibo.isEmpty()) {
        FPArqResp = QStringLiteral("pro-rec");
        return recibo;
    }
    FPArqResp = QStringLiteral("pro-lot");
    return lote;
}

} // namespace quorel
