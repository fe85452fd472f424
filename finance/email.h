#pragma once
// E-mail over the company's account (TDados::FEmail): one message with its attachments, sent by
// the program's mail sender (base/email) on a worker thread while the window keeps painting.
#include <QByteArray>
#include <QList>
#include <QString>

namespace quorel {
struct TEmail;
}

namespace quorel::financeiro {

struct AnexoEmail {
    QString nome; // file name shown to the receiver
    QString tipo; // MIME type ("application/pdf")
    QByteArray dados;
};

struct MensagemEmail {
    QString para, assunto, texto;
    QList<AnexoEmail> anexos;
};

// True when the account has a server and a user (the company's e-mail is configured).
bool emailConfigurado(const TEmail& conta);

// Sends the message; the answer is empty when the server took it, else the reason in
// Portuguese. SSL: "smtps" from the start; TLS: STARTTLS required. Waits at most
// `segundos` for the server.
QString enviarEmail(const TEmail& conta, const MensagemEmail& mensagem, int segundos = 60);

} // namespace quorel::financeiro
