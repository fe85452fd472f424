#pragma once
// The program's one mail sender: SMTP over libcurl, plain, with STARTTLS or TLS from the first
// byte, with login, retries and time-outs, reporting its steps as it goes. Every e-mail of the
// program goes through here (the fiscal components through TVORaMail, fiscal/core/webservices/mail.h; the
// e-mail dialog; the month closings to the accountant; bank slips; SPED files):
//
//     email::ContaSmtp conta;   // or contaSmtp(FEmail) in the application (app/forms/email.h)
//     conta.servidor = "smtp.loja.com.br"; conta.porta = "587"; conta.tls = true;
//     conta.usuario = "loja@loja.com.br"; conta.senha = ...;
//     email::Mensagem m;
//     m.nomeRemetente = "Loja"; m.para << "contador@escritorio.com.br";
//     m.assunto = "XML SAT REF.202403"; m.texto = "SEGUE EM ANEXO ARQUIVOS SAT";
//     m.anexarArquivo("/.../SAT-202403.zip");
//     email::enviarEmail(conta, m, [](email::EtapaEmail e) { ... textoEtapa(e) ... });
//
// enviarEmail blocks the calling thread until the server took the message or every attempt
// failed (it raises ErroEmail). A window sends with enviarAguardando or TarefaEmail
// (base/email/tarefa.h), which run it on a worker thread.
#include "base/email/mensagem.h"
#include "base/errors.h"

#include <atomic>
#include <functional>

namespace quorel::email {

struct ContaSmtp {
    QString servidor = QStringLiteral("127.0.0.1");
    // As stored (text). Empty: 465 with `ssl`, 587 with `tls`, 25 otherwise.
    QString porta;
    QString usuario; // empty: no login
    QString senha;
    bool ssl = false; // TLS from the first byte (SMTPS)
    bool tls = false; // STARTTLS, which the server must offer; unticked, used when offered
    int tentativas = 3;
    // Longest wait for the connection and for each answer of the server, and longest stall of
    // the transfer (whole seconds, rounded up).
    int tempoLimiteMs = 60000;
    // The server's certificate is checked against the system's authorities, or against the
    // bundle named here.
    bool verificarCertificado = true;
    QString arquivoCertificadosCA;

    int portaEfetiva() const;
};

// The steps a send reports, in order (the e-mail dialog's progress bar shows the ordinal).
enum class EtapaEmail : int {
    Inicio = 0,
    Cabecalho,
    PartesMime,
    Login,
    InicioEnvios,
    Destinatarios,
    CC,
    BCC,
    ResponderPara,
    EnviandoDados,
    Logout,
    Concluido,
    Erro,
};
constexpr int kUltimaEtapaEmail = static_cast<int>(EtapaEmail::Erro);

// "Enviar Email: Logando no servidor de e-mail.", ...; empty for the steps that show nothing new
// (the MIME parts and the error keep the previous text).
QString textoEtapa(EtapaEmail etapa);

using ProgressoEmail = std::function<void(EtapaEmail)>;

class ErroEmail : public Erro {
public:
    enum class Tipo {
        Local,
        Conexao,
        TempoEsgotado,
        Login,
        Recusa,
        Seguranca,
        Abandonado
    };
    ErroEmail(Tipo tipo, QString mensagem, QString respostaServidor = {})
        : Erro(std::move(mensagem))
        , m_tipo(tipo)
        , m_resposta(std::move(respostaServidor))
    {
    }
    Tipo tipo() const { return m_tipo; }
    // The server's last answer ("535 5.7.8 ..."), when there was one.
    const QString& respostaServidor() const { return m_resposta; }
    // Another attempt may succeed (the link failed, the server was busy): it is made again.
    bool transitorio() const { return m_tipo == Tipo::Conexao || m_tipo == Tipo::TempoEsgotado; }

private:
    Tipo m_tipo;
    QString m_resposta;
};

// Sends the message. A failed connection, a time-out, a dropped link or a temporary refusal
// (4xx) is tried again, up to `tentativas` connections in all; a refused login, a refused
// sender or recipient, a rejected message or a certificate problem is not. Raises ErroEmail
// with a Portuguese message (the server's answer in respostaServidor), or quorel::Erro for a
// message that cannot be sent at all (no recipient, an invalid address, a missing attachment).
// `abandonar` set from any thread ends the send (ErroEmail of kind Abandonado).
void enviarEmail(const ContaSmtp& conta, const Mensagem& mensagem, const ProgressoEmail& progresso = {},
                 const std::atomic<bool>* abandonar = nullptr);

} // namespace quorel::email
