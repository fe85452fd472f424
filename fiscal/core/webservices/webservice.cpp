/*
 * Runs one SOAP call as a chain of overridable steps that hand their results on through the
 * object's FP fields instead of through arguments. Address, namespace and action come first, since
 * the envelope and the send read them; the message then goes from FPDadosMsg into FPEnvelopeSoap,
 * and the raw reply lands in FPRetornoWS for the reply step to interpret. Steps without a usable
 * base version throw, so a derived class has to supply them. Errors from sending or from reply
 * handling meet in Executar and leave through GerarException, which hands them to the owner when
 * there is one.
 */
#include "fiscal/core/webservices/webservice.h"

#include "fiscal/core/fiscalutil.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorel {

std::function<void(const QString& texto)> DFeExibirMensagem;

namespace {
bool contemAssinatura(const QString& s)
{
    return s.contains(QStringLiteral("<signature"), Qt::CaseInsensitive);
}

// Judges by shape alone: the alphabet, at most two closing equals signs, and a trimmed length that
// is a multiple of four. "QUJD" passes with 4 characters, "QUJDR" fails with 5, and an XML reply
// fails on its first angle bracket.
bool pareceBase64(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/\\r\\n]+={0,2}$"));
    const QString t = s.trimmed();
    return !t.isEmpty() && t.size() % 4 == 0 && re.match(t).hasMatch();
}
} // namespace

TDFeWebService::TDFeWebService(RAVOrIVi* AOwner)
    : FPDFeOwner(AOwner)
{
    // Set together with the owner, so code that has checked FPDFeOwner may use FPConfiguracoes
    // without a check of its own. Without an owner both stay null.
    if (AOwner) FPConfiguracoes = &AOwner->Configuracoes();
    FPSoapVersion = QStringLiteral("soap12");
    FPHeaderElement = QStringLiteral("nfeCabecMsg");
    FPBodyElement = QStringLiteral("nfeDadosMsg");
    FPSoapEnvelopeAtributtes = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
    FPValidateReturnCode = true;
}

// Drops the message and reply texts of the previous run, so an object can be executed again.
// Address, service, action and envelope are left alone here; later steps of the cycle rewrite
// them.
void TDFeWebService::Clear()
{
    FPDadosMsg.clear();
    FPRetornoWS.clear();
    FPRetWS.clear();
    FPMsg.clear();
    if (TemIntegrador()) FPDFeOwner->Integrador()->Clear();
}

bool TDFeWebService::TemIntegrador() const
{
    return FPDFeOwner && FPDFeOwner->Integrador();
}

// Being noreturn, it lets non-void steps such as GerarVersaoDadosSoap end with this call and no
// return statement.
void TDFeWebService::naoImplementado(const char* passo)
{
    GerarException(QLatin1StringView(passo) + QStringLiteral(" não implementado para: ") + NomeClasse());
    // A log hook that handled it leaves nothing sensible to do: stop here all the same.
    throw VIROrEZoZevuverev(QLatin1StringView(passo) + QStringLiteral(" não implementado para: ") + NomeClasse());
}

void TDFeWebService::FazerLog(const QString& Msg, bool Exibir)
{
    if (Msg.isEmpty()) return;
    bool tratado = false;
    if (FPDFeOwner) FPDFeOwner->FazerLog(Msg, tratado);
    // The user sees the line only if the owner's log left it unhandled, the caller asked for
    // display, the configuration allows it and a display hook is installed.
    if (!tratado && Exibir && FPConfiguracoes && FPConfiguracoes->WebServices().Visualizar && DFeExibirMensagem)
        DFeExibirMensagem(Msg);
}

void TDFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    if (FPDFeOwner) {
        // The owner decides how the error is raised. Callers should not count on control never
        // coming back from here, which is why naoImplementado throws again afterwards.
        FPDFeOwner->GerarException(Msg, E);
        return;
    }
    QString texto = Msg;
    if (E) {
        // Erro carries its text as a QString; for other exceptions the cast gives null and the
        // bytes of what() are read as UTF-8.
        const auto* erro = dynamic_cast<const Erro*>(E);
        texto += QStringLiteral("\r\n") + (erro ? erro->mensagem() : QString::fromUtf8(E->what()));
    }
    throw VIROrEZoZevuverev(texto);
}

void TDFeWebService::InicializarServico()
{
    Clear();
    DefinirURL();
    if (FPURL.isEmpty()) GerarException(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (FPServico.isEmpty()) GerarException(QStringLiteral("Servico não definido para: ") + NomeClasse());
    if (FPSoapAction.isEmpty()) GerarException(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // An asterisk is how a service says that its SOAP action is deliberately empty. It must be
    // replaced after the check above, which would otherwise reject the empty text.
    if (FPSoapAction == QStringLiteral("*")) FPSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    FPServico.clear();
    FPSoapAction.clear();
    naoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL()
{
    naoImplementado("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg()
{
    FPDadosMsg.clear();
    naoImplementado("DefinirDadosMsg");
}

void TDFeWebService::DefinirDadosIntegrador()
{
    if (!TemIntegrador()) return;
    TDFeIntegrador& i = *FPDFeOwner->Integrador();
    // Starts from an empty parameter set; the envelope itself is added later, at send time, under
    // "dados".
    i.Clear();
    i.DefinirParametro(QStringLiteral("versaoDados"), FPVersaoServico);
    i.DefinirParametro(QStringLiteral("cUF"), QString::number(FPConfiguracoes->WebServices().UFCodigo()));
}

QString TDFeWebService::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(FPConfiguracoes ? FPConfiguracoes->WebServices().UFCodigo() : 0)
        + QStringLiteral("</cUF>");
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    naoImplementado("GerarVersaoDadosSoap");
}

QString TDFeWebService::GerarCabecalhoSoap()
{
    return GerarUFSoap() + GerarVersaoDadosSoap();
}

// FPSoapVersion is used as the namespace prefix: "soap12" gives soap12:Envelope, so
// FPSoapEnvelopeAtributtes must declare that same prefix. FPDadosMsg is inserted without escaping
// and has to be well-formed XML already. An empty FPHeaderElement leaves out the whole header, and
// then GerarVersaoDadosSoap is not called.
void TDFeWebService::DefinirEnvelopeSoap()
{
    const QString& v = FPSoapVersion;
    QString t = u'<' + v + QStringLiteral(":Envelope ") + FPSoapEnvelopeAtributtes + u'>';
    if (!FPHeaderElement.isEmpty()) {
        t += u'<' + v + QStringLiteral(":Header>");
        t += u'<' + FPHeaderElement + QStringLiteral(" xmlns=\"") + FPServico + QStringLiteral("\">");
        t += GerarCabecalhoSoap();
        t += QStringLiteral("</") + FPHeaderElement + u'>';
        t += QStringLiteral("</") + v + QStringLiteral(":Header>");
    }
    t += u'<' + v + QStringLiteral(":Body>");
    t += u'<' + FPBodyElement + QStringLiteral(" xmlns=\"") + FPServico + QStringLiteral("\">");
    t += FPDadosMsg;
    t += QStringLiteral("</") + FPBodyElement + u'>';
    t += QStringLiteral("</") + v + QStringLiteral(":Body>");
    t += QStringLiteral("</") + v + QStringLiteral(":Envelope>");
    FPEnvelopeSoap = t;
}

QString TDFeWebService::GerarPrefixoArquivo()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

void TDFeWebService::SalvarEnvio()
{
    if (FPArqEnv.isEmpty() || !FPDFeOwner) return;
    // Taken once so that the message and its envelope share the same prefix even if the clock
    // moves to the next second between the two writes.
    const QString prefixo = GerarPrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar)
        FPDFeOwner->Gravar(prefixo + u'-' + FPArqEnv + QStringLiteral(".xml"), FPDadosMsg, {}, contemAssinatura(FPDadosMsg),
                           false);
    if (FPConfiguracoes->WebServices().Salvar)
        FPDFeOwner->Gravar(prefixo + u'-' + FPArqEnv + QStringLiteral("-soap.xml"), FPEnvelopeSoap, {},
                           contemAssinatura(FPEnvelopeSoap), false);
}

void TDFeWebService::SalvarResposta()
{
    if (FPArqResp.isEmpty() || !FPDFeOwner) return;
    const QString prefixo = GerarPrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar)
        FPDFeOwner->Gravar(prefixo + u'-' + FPArqResp + QStringLiteral(".xml"), FPRetWS, {}, true, false);
    if (FPConfiguracoes->WebServices().Salvar)
        FPDFeOwner->Gravar(prefixo + u'-' + FPArqResp + QStringLiteral("-soap.xml"), FPRetornoWS, {}, true, false);
}

// The envelope travels as Base64 of its UTF-8 bytes, and the answer comes back as fields parted by
// a vertical bar. With seven or more fields the reply is the seventh: in "a|b|c|d|e|f|g" it is
// "g", decoded first if it looks like Base64 and otherwise taken as it is.
void TDFeWebService::enviarPeloIntegrador(const QString& envelope)
{
    TDFeIntegrador& i = *FPDFeOwner->Integrador();
    i.DefinirParametro(QStringLiteral("dados"), QString::fromLatin1(envelope.toUtf8().toBase64()));
    const QString resposta = i.Enviar(true);
    const QStringList campos = resposta.split(u'|');
    if (campos.size() >= 7) {
        const QString r = campos.at(6);
        FPRetornoWS = pareceBase64(r) ? QString::fromUtf8(QByteArray::fromBase64(r.trimmed().toLatin1())) : r;
    } else if (campos.size() >= 3) {
        // 3 to 6 fields: an error answer, its text in the third.
        throw VIROrEZoZevuverev(campos.at(2));
    } else {
        throw VIROrEZoZevuverev(QStringLiteral("Resposta do Integrador inválida"));
    }
}

void TDFeWebService::EnviarDados()
{
    FPRetWS.clear();
    FPRetornoWS.clear();
    if (FPDFeOwner) {
        TCertificadosConf& cert = FPConfiguracoes->Certificados();
        // The expiry check runs only when a certificate is configured and the check is switched
        // on, and it comes before the transport is chosen. An invalid date, meaning none is known,
        // does not block the send.
        if ((!cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() || !cert.ArquivoPFX().isEmpty())
            && cert.VerificarValidade) {
            const QDateTime venc = FPDFeOwner->SSL().CertDataVenc();
            if (venc.isValid() && venc < QDateTime::currentDateTime())
                throw VIROrEZoZevuverev(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                        + venc.toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    QString envelope = FPEnvelopeSoap;
    // The XML declaration is added only to an unsigned, non-empty envelope whose MIME type is
    // unset or mentions xml, and which XmlEhUTF8 does not already accept. This happens outside the
    // loop, so retries do not add it twice.
    if ((FPMimeType.isEmpty() || FPMimeType.contains(QStringLiteral("xml"), Qt::CaseInsensitive)) && !envelope.isEmpty()
        && !contemAssinatura(envelope) && !XmlEhUTF8(envelope))
        envelope = CUTF8DeclaracaoXML() + envelope;
    FPEnvelopeSoap = envelope;

    int retentativas = 0;
    bool retentar = false;
    do {
        retentar = false;
        bool tratado = false;
        // Cleared on each attempt, so that part of a failed reply cannot be taken for the answer
        // of the next one.
        FPRetWS.clear();
        FPRetornoWS.clear();
        int codigoHttp = 0;
        int erroInterno = 0;
        try {
            // The program's own handler wins over the integrator, and the integrator over the
            // HTTPS facade.
            if (FPDFeOwner && FPDFeOwner->OnTransmit) {
                FPDFeOwner->OnTransmit(envelope, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, codigoHttp, erroInterno);
                if (erroInterno != 0) throw VIROrEZoZevuverev(QStringLiteral("Erro ao Transmitir"));
            } else if (TemIntegrador()) {
                enviarPeloIntegrador(envelope);
            } else if (FPDFeOwner) {
                TDFeSSL& ssl = FPDFeOwner->SSL();
                try {
                    FPRetornoWS = ssl.Enviar(envelope, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                             FPValidateReturnCode);
                } catch (...) {
                    // The codes are copied before the error moves on, because the OnTransmitError
                    // call below passes them to the handler.
                    codigoHttp = ssl.HTTPResultCode();
                    erroInterno = ssl.InternalErrorCode();
                    throw;
                }
                codigoHttp = ssl.HTTPResultCode();
                erroInterno = ssl.InternalErrorCode();
            } else {
                throw VIROrEZoZevuverev(QStringLiteral("Componente não associado para: ") + NomeClasse());
            }
        } catch (const std::exception&) {
            if (!FPDFeOwner || !FPDFeOwner->OnTransmitError) throw;
            FPDFeOwner->OnTransmitError(codigoHttp, erroInterno, FPURL, envelope, FPSoapAction, retentar, tratado);
            // The first send is not counted as a retry: with a limit of 5 there are up to 6 sends,
            // and the sixth failure goes up even if the handler asks for another.
            if (retentar && retentativas >= MaxRetentativas) throw;
            // An error marked as handled without a retry ends the loop normally, so the reply step
            // may then run with an empty FPRetornoWS.
            if (!retentar && !tratado) throw;
            if (retentar) ++retentativas;
        }
    } while (retentar);
}

bool TDFeWebService::TratarResposta()
{
    naoImplementado("TratarResposta");
}

// Stops the reply handling when nothing was extracted into FPRetWS. The raw reply, if there is
// one, is added to the message because it may be the only trace of what the server said.
void TDFeWebService::VerificarSemResposta()
{
    if (!FPRetWS.isEmpty()) return;
    QString msg = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!FPRetornoWS.isEmpty()) msg += QStringLiteral("\r\n") + FPRetornoWS;
    throw VIROrEZoZevuverev(msg);
}

QString TDFeWebService::GetUrlWsd()
{
    return (FPDFeOwner ? FPDFeOwner->GetNameSpaceURI() : QString()) + QStringLiteral("/wsdl/");
}

QString TDFeWebService::GerarMsgErro(const std::exception&)
{
    return {};
}

void TDFeWebService::AssinarXML(const QString& AXML, const QString& docElement, const QString& infElement,
                                const QString& MsgErro, const QString& SignatureNode,
                                const QString& SelectionNamespaces, const QString& IdSignature)
{
    try {
        // Assigned only once signing succeeds, so a failure leaves the earlier FPDadosMsg
        // untouched.
        FPDadosMsg = FPDFeOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    } catch (const std::exception& e) {
        QString texto = MsgErro;
        if (!texto.isEmpty()) texto += QStringLiteral("\r\n");
        const auto* erro = dynamic_cast<const Erro*>(&e);
        texto += erro ? erro->mensagem() : QString::fromUtf8(e.what());
        // The cause is already part of the text, so the exception is not passed along as well;
        // otherwise its message could appear twice.
        GerarException(texto);
    }
}

void TDFeWebService::AjustarOpcoes(TGeradorOpcoes& Opcoes)
{
    if (!FPConfiguracoes) return;
    const TGeralConf& g = FPConfiguracoes->Geral();
    Opcoes.FormatoAlerta = g.FormatoAlerta();
    Opcoes.RetirarAcentos = g.RetirarAcentos;
    Opcoes.RetirarEspacos = g.RetirarEspacos;
    Opcoes.IdentarXML = g.IdentarXML;
    Opcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha;
    // Unlike the settings above, this one does not go into Opcoes: the call also changes the
    // object that TimeZoneConf() returns.
    TimeZoneConf().Assign(FPConfiguracoes->WebServices().TimeZoneConf);
}

bool TDFeWebService::Executar()
{
    FazerLog(QStringLiteral("Inicio ") + NomeClasse(), false);
    InicializarServico();
    bool resultado = false;
    // Runs FinalizarServico on every way out after this point, but not when InicializarServico has
    // thrown. The destructor needs noexcept(false): destructors are noexcept by default, and an
    // error from FinalizarServico would end the program instead of reaching the caller.
    struct Finalizar {
        TDFeWebService& s;
        ~Finalizar() noexcept(false)
        {
            // Not while an error already propagates: that error is the one the caller gets.
            if (std::uncaught_exceptions() == 0)
                s.FinalizarServico();
            else
                try {
                    s.FinalizarServico();
                } catch (...) {
                }
        }
    } finalizar {*this};

    DefinirDadosMsg();
    if (TemIntegrador()) DefinirDadosIntegrador();
    DefinirEnvelopeSoap();
    SalvarEnvio();
    try {
        EnviarDados();
        // A reply that arrived is logged and saved even if handling it fails, so it can still be
        // examined. A failed send skips both steps, having no reply to keep.
        try {
            resultado = TratarResposta();
        } catch (...) {
            FazerLog(GerarMsgLog(), true);
            SalvarResposta();
            throw;
        }
        FazerLog(GerarMsgLog(), true);
        SalvarResposta();
    } catch (const std::exception& e) {
        // Matters when GerarException returns instead of throwing: the caller then gets false,
        // even if TratarResposta had succeeded and the error came from logging or saving. Errors
        // raised while building or saving the request do not pass through here.
        resultado = false;
        GerarException(GerarMsgErro(e), &e);
    }
    return resultado;
}

} // namespace quorel
