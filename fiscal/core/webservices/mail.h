#pragma once
// TVORaMail: the mail component the fiscal components send through (their MAIL link), over the
// program's SMTP sender (base/email). It keeps the settings and the message being put together
// the way the components fill it (Clear, AddAddress, setSubject, setBody, AddAttachment..., Send)
// and reports each step of the send to OnMailProcess. An address given to AddAddress, AddCC,
// AddBCC or AddReplyTo may hold several addresses separated by ";" or ",".
//
// Send blocks the calling thread by default. A window sets Enviador to email::enviarAguardando,
// so the send runs on a worker thread while the window keeps working (and Abandonar ends it).
#include "base/email/smtp.h"
#include "fiscal/core/componente.h"

#include <atomic>
#include <functional>

namespace quorel {

class TVORaMail : public TDFeMail {
public:
    TVORaMail() = default;
    ~TVORaMail() override = default;

    // ---- Settings (the components' presets: local server on port 25, no TLS, 3 attempts) ----
    QString Host = QStringLiteral("127.0.0.1");
    QString Port = QStringLiteral("25");
    QString Username;
    QString Password;
    QString From; // sender address; empty: Username
    QString FromName; // sender display name
    bool SetSSL = false;
    bool SetTLS = false;
    int Attempts = 3;
    // Kept for the callers that set them: messages always go out in UTF-8, and the text is
    // Unicode inside the program, so there is no source code page to convert from.
    QString DefaultCharset = QStringLiteral("UTF-8");
    QString IDECharset = QStringLiteral("CP1252");
    // With IsHTML the body goes as HTML with the plain text as its alternative; otherwise the
    // body alone, as plain text.
    bool IsHTML = false;
    bool ReadingConfirmation = false;
    bool PrioridadeAlta = false;
    int TimeOut = 60000; // milliseconds
    bool VerificarCertificado = true;
    QString ArquivoCertificadosCA;

    // ---- The message ----
    QString Subject;
    QString Body;
    QString AltBody;
    const email::Mensagem& Mensagem() const { return FMensagem; }

    // Each step of the send, on the thread that runs OnMailProcess's caller (the window's,
    // with enviarAguardando).
    std::function<void(email::EtapaEmail)> OnMailProcess;
    using TEnviador = std::function<void(const email::ContaSmtp&, const email::Mensagem&, const email::ProgressoEmail&,
                                         const std::atomic<bool>*)>;
    // How Send hands the message over; unset: email::enviarEmail on the calling thread.
    TEnviador Enviador;

    // Ends a send in progress (from a key or button while enviarAguardando waits).
    void Abandonar() { FAbandonar = true; }

    // TDFeMail
    void Clear() override;
    void AddAddress(const QString& endereco) override;
    void AddCC(const QString& endereco) override;
    void AddBCC(const QString& endereco) override;
    void AddReplyTo(const QString& endereco) override;
    void setSubject(const QString& assunto) override { Subject = assunto; }
    void setBody(const QString& html, const QString& textoPuro) override;
    void ClearAttachments() override { FMensagem.anexos.clear(); }
    void AddAttachment(const QByteArray& conteudo, const QString& nome) override;
    void AddAttachmentFile(const QString& arquivo) override { AddAttachmentFile(arquivo, {}, false); }
    void AddAttachmentFile(const QString& arquivo, const QString& titulo, bool embutido);
    // Raises email::ErroEmail (or quorel::Erro for a message that cannot go) on failure.
    void Send() override;

    // The account and the message Send would send now.
    email::ContaSmtp Conta() const;
    email::Mensagem MensagemMontada() const;

private:
    email::Mensagem FMensagem;
    std::atomic<bool> FAbandonar {false};
};

} // namespace quorel
