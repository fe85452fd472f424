/*
 * Runs the e-mail dialog's work without a window: it checks the typed fields, sets up one mail
 * component from the company's account and sends up to three messages, namely the typed text with
 * its files, a fiscal note and a CT-e. The constructor links that mail component to the NF-e and
 * CT-e components, so the account set up in configurarMail serves whichever of them sends. The
 * caller fills the public fields and loads the documents first, then aoMostrar picks the DANFE
 * layout, then enviar does the rest. Progress and status return through the aoProgredir and
 * aoStatus callbacks, and m_enviando marks a send in progress for abandonar and for a second call
 * to enviar.
 */
#include "app/forms/email.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/email/tarefa.h"
#include "base/home.h"
#include "fiscal/core/webservices/mail.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/dacte.h"

#include <QRegularExpression>

namespace quorel {

// Server, port and user are trimmed so that a field holding blanks alone counts as empty in the
// check configurarMail makes. The password is copied untouched, because its spaces and letter case
// are significant.
email::ContaSmtp contaSmtp(const TEmail& conta)
{
    email::ContaSmtp c;
    c.servidor = conta.servidor.trimmed();
    c.porta = conta.porta.trimmed();
    c.usuario = conta.usuario.trimmed().toLower();
    c.senha = conta.Senha;
    c.ssl = conta.SSL;
    c.tls = conta.TLS;
    return c;
}

namespace {
// A function-local static is built on first use, so a maker can be registered at start-up whatever
// the order in which other statics are built.
FabricaDACTEEmail& fabricaDACTE()
{
    static FabricaDACTEEmail f;
    return f;
}
} // namespace

// Affects the dialogs built afterwards: EmailLogica calls the maker once, in its constructor.
void registrarDACTEEmail(FabricaDACTEEmail fabrica)
{
    fabricaDACTE() = std::move(fabrica);
}

EmailLogica::EmailLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_mail(std::make_unique<TVORaMail>())
    , m_nfe(std::make_unique<TVORaNFe>())
    , m_cte(std::make_unique<cte::TVORaCTe>())
    , m_danfeNFe(std::make_unique<TVORaNFeDANFeRL>())
    , m_danfeNFCe(std::make_unique<TVORaNFeDANFCeFortesA4>())
{
    m_nfe->setMAIL(m_mail.get());
    m_cte->setMAIL(m_mail.get());
    // With no maker registered m_dacte stays null, which is why the loop below tests each printer
    // before touching it.
    if (fabricaDACTE()) {
        m_dacte = fabricaDACTE()();
        m_cte->SetDACTE(m_dacte.get());
    }
    // The PDFs are written for the mail only: no preview, no status window.
    for (RAVOrIViReport* d : {static_cast<RAVOrIViReport*>(m_danfeNFe.get()), static_cast<RAVOrIViReport*>(m_danfeNFCe.get()),
                              static_cast<RAVOrIViReport*>(m_dacte.get())}) {
        if (!d) continue;
        d->MostraPreview = false;
        d->MostraStatus = false;
    }
    // The callbacks are tested when an event arrives, not here, so the window can set aoProgredir
    // and aoStatus after this constructor has run.
    m_mail->OnMailProcess = [this](email::EtapaEmail e) {
        if (aoProgredir) aoProgredir(static_cast<int>(e), email::textoEtapa(e));
    };
    // Any status other than the e-mail one is reported as an empty text, which tells the listener
    // that the component has stopped sending.
    m_nfe->OnStatusChange = [this](RAVOrIVi&) {
        if (aoStatus)
            aoStatus(m_nfe->Status() == TStatusVORaNFe::stNFeEmail ? QStringLiteral("Enviando Email ...") : QString());
    };
    m_cte->OnStatusChange = [this](RAVOrIVi&) {
        if (aoStatus)
            aoStatus(m_cte->Status() == cte::TStatusVORaCTe::stCTeEmail ? QStringLiteral("Enviando Email ...") : QString());
    };
    definirEnvioNoMesmoThread(false);
}

// Members are destroyed in reverse order of declaration, so the printers go before m_cte and
// m_nfe, and m_mail goes last. Without these calls the two components would hold pointers to
// printers already destroyed while their own destructors run.
EmailLogica::~EmailLogica()
{
    // The printers and the mail component let go of the NF-e component before it goes.
    m_nfe->SetDANFE(nullptr);
    m_nfe->setMAIL(nullptr);
    m_cte->SetDACTE(nullptr);
    m_cte->setMAIL(nullptr);
}

// The sender receives the abandon flag from the mail component, which is how abandonar reaches a
// message going out on the worker thread.
void EmailLogica::definirEnvioNoMesmoThread(bool sim)
{
    if (sim)
        m_mail->Enviador = nullptr;
    else
        m_mail->Enviador = [](const email::ContaSmtp& c, const email::Mensagem& m, const email::ProgressoEmail& p,
                              const std::atomic<bool>* abandonar) { email::enviarAguardando(c, m, p, abandonar); };
}

// Needs vTipo already set, and must run before enviar: the constructor links no DANFE printer to
// m_nfe. The comparison ignores case and outer blanks, so " nfe " picks the NF-e layout while
// "NFCE" or an empty text picks the other.
void EmailLogica::aoMostrar()
{
    Dataset& cfg = m_dados.qry(QStringLiteral("qryConfig"));
    cfg.fechar();
    cfg.setParametro(QStringLiteral("ID"), m_dados.idEmpresa);
    cfg.abrir();
    if (vTipo.trimmed().compare(QLatin1String("NFE"), Qt::CaseInsensitive) == 0)
        m_nfe->SetDANFE(m_danfeNFe.get());
    else
        m_nfe->SetDANFE(m_danfeNFCe.get());
}

// A cancelled choice comes back without a value and leaves the list as it was. Nothing compares
// the new name with those listed, so a file picked twice appears twice.
void EmailLogica::adicionarAnexo()
{
    try {
        const std::optional<QString> arquivo = m_dialogos.abrirArquivo(QStringLiteral("Adicionar Anexo"), {}, Home::pasta());
        if (arquivo && !arquivo->trimmed().isEmpty()) anexos << *arquivo;
    } catch (const std::exception&) {
        m_dialogos.mensagem(QStringLiteral("Não foi possível selecionar arquivo!"), Dialogos::Tipo::Erro);
    }
}

// The range check comes before the question, so an index of -1 (no row selected) ends without
// asking anything.
void EmailLogica::excluirAnexo(int indice)
{
    if (indice < 0 || indice >= anexos.size()) return;
    if (m_dialogos.confirmar(QStringLiteral("Deseja Excluir Anexo?"))) anexos.removeAt(indice);
}

void EmailLogica::abandonar()
{
    if (m_enviando) m_mail->Abandonar();
}

QString EmailLogica::razaoSocial() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
        .toString()
        .trimmed();
}

// Called from enviar, inside its try block: the error thrown for a missing server or user becomes
// a message there, with campoComErro left at Nenhum. Clear comes first because the same component
// serves repeated tries in one dialog, and the account is read again on each try, so corrected
// settings take effect without reopening it. The login doubles as the sender's address.
void EmailLogica::configurarMail()
{
    TVORaMail& m = *m_mail;
    m.Clear();
    m_dados.FEmail.GetEmail(m_dados);
    const email::ContaSmtp conta = contaSmtp(m_dados.FEmail);
    if (conta.servidor.isEmpty() || conta.usuario.isEmpty())
        throw Erro(QStringLiteral("A conta de e-mail da empresa não está configurada: informe o servidor, a porta, "
                                  "o usuário e a senha do e-mail nos parâmetros."));
    m.FromName = vNome;
    m.Host = conta.servidor;
    m.Username = conta.usuario;
    m.From = conta.usuario;
    m.Password = conta.senha;
    m.Port = conta.porta;
    m.DefaultCharset = QStringLiteral("UTF-8");
    m.IDECharset = QStringLiteral("CP1252");
    m.IsHTML = true;
    m.SetSSL = conta.ssl;
    m.SetTLS = conta.tls;
}

// Works in three stages: the fields are checked in the order address, subject, message, stopping
// at the first refusal; then m_enviando is raised; then the messages go out one after another. The
// checks set campoComErro, while failures in the sending stage leave it at Nenhum.
bool EmailLogica::enviar()
{
    campoComErro = Campo::Nenhum;
    const QString para = email.trimmed().toLower();
    if (para.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o Email!"), Dialogos::Tipo::Aviso);
        campoComErro = Campo::Email;
        return false;
    }
    // Several addresses may be typed, separated by semicolon or comma. Each part is trimmed before
    // it is checked, so a blank after the separator does no harm.
    for (const QString& e : para.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!email::enderecoValido(e.trimmed())) {
            m_dialogos.mensagem(QStringLiteral("E-mail inválido: %1").arg(e.trimmed()), Dialogos::Tipo::Aviso);
            campoComErro = Campo::Email;
            return false;
        }
    if (assunto.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o Assunto!"), Dialogos::Tipo::Aviso);
        campoComErro = Campo::Assunto;
        return false;
    }
    if (mensagem.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Mensagem!"), Dialogos::Tipo::Aviso);
        campoComErro = Campo::Mensagem;
        return false;
    }
    // Events keep running during a send on the worker thread, so this method can be entered again
    // before the first call has returned.
    if (m_enviando) return false;
    m_enviando = true;
    // Lowers the flag on every way out, including the returns inside the catch blocks. It lives
    // until the method ends, so m_enviando is still true while the final success or error message
    // is shown.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim {m_enviando};
    try {
        // Everything that can be refused is checked before the first message goes, so a failure
        // never leaves one e-mail sent and the other not.
        if (eCTe && m_cte->Conhecimentos().Count() == 0)
            throw Erro(QStringLiteral("Nenhum CT-e carregado para enviar por e-mail."));
        if (eNotaFiscal && m_nfe->NotasFiscais().Count() == 0)
            throw Erro(QStringLiteral("Nenhuma nota fiscal carregada para enviar por e-mail."));
        const QStringList linhas {mensagem};
        configurarMail();
        // A dialog asked for neither files nor a document still sends what was typed (with any
        // files listed), rather than report a message that never went.
        if (AnexaArquivo || (!eNotaFiscal && !eCTe)) {
            TVORaMail& m = *m_mail;
            m.AddAddress(para);
            m.setSubject(assunto);
            m.AltBody = QStringLiteral("Enviado P/ ") + razaoSocial() + QStringLiteral("\r\n") + mensagem;
            m.ClearAttachments();
            for (const QString& a : anexos)
                m.AddAttachmentFile(a, vTituloAnexo, true);
            m.Send();
        }
        // Index 0 is valid because the counts were checked above. Further loaded documents are not
        // sent. This goes as a message of its own, so a dialog with both AnexaArquivo and
        // eNotaFiscal set sends two.
        if (eNotaFiscal) m_nfe->NotasFiscais()[0].EnviarEmail(para, assunto, &linhas, true);
        if (eCTe) m_cte->Conhecimentos()[0].EnviarEmail(para, assunto, &linhas, true);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("E-mail Enviado com Sucesso!"));
    return true;
}

} // namespace quorel
