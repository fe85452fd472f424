#pragma once
// What the month's archives for the accountant (NF-e, NFC-e and purchase XML) share: the
// accountants' addresses offered and the e-mail carrying the ZIP (and, for the fiscal ones, the
// list report). The message texts and the subject are each archive's own.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;
namespace email {
struct ContaSmtp;
struct Mensagem;
enum class EtapaEmail : int;
} // namespace email

// Sends an e-mail with its progress; the archives leave it unset (the SMTP sender on a worker
// thread, the events kept running), tests set it.
using EnvioMensagem
    = std::function<void(const email::ContaSmtp&, const email::Mensagem&, const std::function<void(email::EtapaEmail)>&)>;

// The addresses of the accountants' register, without blanks or repeats (case ignored), sorted.
QStringList emailsContadores(TDados& dados);
// The company's own accountant address (EMPRESA.EMAIL_CONTADOR), trimmed.
QString emailContadorEmpresa(TDados& dados, int empresa);

struct EnvioContador {
    QString para; // the accountant typed or chosen
    QString arquivo; // the ZIP; must exist
    QString assunto, texto;
    bool confirmarLeitura = false;
    // Called before the message is built (e.g. the list report written again); may raise.
    std::function<QStringList()> anexosExtras;
    std::function<void(int, int)> progresso;
    EnvioMensagem enviarMensagem;
};

// "Enviar E-mail": "Informe E-mail do Contador!" without an address, "Arquivo não existe" without
// the ZIP (found whatever the case of its name), the error text on failure, "E-mail Enviado Com
// Sucesso!" when sent. The sender is the company's fantasy name with the e-mail account's user.
bool enviarAoContador(TDados& dados, Dialogos& dialogos, int empresa, const EnvioContador& envio, std::atomic<bool>& abandonar);

} // namespace quorel
