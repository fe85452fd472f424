/*
 * Gathers an e-mail piece by piece and hands it to a sender. The Add methods fill FMensagem, while
 * subject, bodies, sender and account settings stay in fields of their own until Send joins them
 * through Conta and MensagemMontada.
 */
#include "fiscal/core/webservices/mail.h"

#include <QRegularExpression>

namespace quorel {

namespace {
// A field may hold several addresses separated by ";" or ",".
void acrescentar(QStringList& lista, const QString& enderecos)
{
    // For "A; ,B" the split gives "A", " " and "B"; the trim test drops the blank piece that
    // SkipEmptyParts lets through. Repeated addresses are kept.
    static const QRegularExpression separador(QStringLiteral("[;,]"));
    for (const QString& e : enderecos.split(separador, Qt::SkipEmptyParts))
        if (!e.trimmed().isEmpty()) lista << e.trimmed();
}
} // namespace

void TVORaMail::Clear()
{
    // Recipients and attachments go with the message; the account, From and the options stay for
    // the next one.
    FMensagem = {};
    Subject.clear();
    Body.clear();
    AltBody.clear();
}

void TVORaMail::AddAddress(const QString& endereco)
{
    acrescentar(FMensagem.para, endereco);
}

void TVORaMail::AddCC(const QString& endereco)
{
    acrescentar(FMensagem.cc, endereco);
}

void TVORaMail::AddBCC(const QString& endereco)
{
    acrescentar(FMensagem.cco, endereco);
}

void TVORaMail::AddReplyTo(const QString& endereco)
{
    acrescentar(FMensagem.responderPara, endereco);
}

void TVORaMail::setBody(const QString& html, const QString& textoPuro)
{
    Body = html;
    AltBody = textoPuro;
}

void TVORaMail::AddAttachment(const QByteArray& conteudo, const QString& nome)
{
    FMensagem.anexar(conteudo, nome);
}

void TVORaMail::AddAttachmentFile(const QString& arquivo, const QString& titulo, bool embutido)
{
    FMensagem.anexarArquivo(arquivo, titulo, embutido);
}

email::ContaSmtp TVORaMail::Conta() const
{
    email::ContaSmtp c;
    c.servidor = Host;
    c.porta = Port;
    c.usuario = Username;
    c.senha = Password;
    c.ssl = SetSSL;
    c.tls = SetTLS;
    c.tentativas = Attempts;
    c.tempoLimiteMs = TimeOut;
    c.verificarCertificado = VerificarCertificado;
    c.arquivoCertificadosCA = ArquivoCertificadosCA;
    return c;
}

email::Mensagem TVORaMail::MensagemMontada() const
{
    // Works on a copy, so sending leaves FMensagem as it was and the message can be sent again.
    email::Mensagem m = FMensagem;
    m.remetente = From.trimmed().isEmpty() ? Username.trimmed() : From.trimmed();
    m.nomeRemetente = FromName;
    m.assunto = Subject;
    if (IsHTML) {
        // An HTML body with its plain alternative; a message with only the alternative text is
        // plain text (nothing to show as HTML).
        m.html = Body;
        m.texto = AltBody;
        if (m.html.trimmed().isEmpty()) m.html.clear();
    } else {
        // Body wins whenever it is not empty, even if it holds only spaces; unlike the HTML
        // branch, nothing is trimmed here.
        m.texto = Body.isEmpty() ? AltBody : Body;
    }
    m.confirmarLeitura = ReadingConfirmation;
    m.prioridadeAlta = PrioridadeAlta;
    return m;
}

void TVORaMail::Send()
{
    // Forgets a request left from an earlier send, so one made before this line has no effect. The
    // flag's address goes to the sender, which can watch it during the send.
    FAbandonar = false;
    const email::ProgressoEmail progresso = [this](email::EtapaEmail e) {
        if (OnMailProcess) OnMailProcess(e);
    };
    if (Enviador)
        Enviador(Conta(), MensagemMontada(), progresso, &FAbandonar);
    else
        email::enviarEmail(Conta(), MensagemMontada(), progresso, &FAbandonar);
}

} // namespace quorel
