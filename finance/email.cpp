/*
 * Turns a message and the company's account into one SMTP send and reports the outcome as text, so
 * callers test for an empty string instead of catching Erro.
 */
#include "finance/email.h"

#include "app/data/dados.h"
#include "app/forms/email.h"
#include "base/email/tarefa.h"

namespace quorel::financeiro {

bool emailConfigurado(const TEmail& conta)
{
    // Blanks count as missing: a server of only spaces leaves the account unconfigured.
    return !conta.servidor.trimmed().isEmpty() && !conta.usuario.trimmed().isEmpty();
}

QString enviarEmail(const TEmail& conta, const MensagemEmail& mensagem, int segundos)
{
    if (!emailConfigurado(conta))
        return QStringLiteral("O e-mail da empresa não está configurado.");
    email::ContaSmtp smtp = contaSmtp(conta);
    // Seconds become milliseconds: the default 60 gives 60000.
    smtp.tempoLimiteMs = segundos * 1000;
    email::Mensagem m;
    m.para << mensagem.para.trimmed();
    m.assunto = mensagem.assunto;
    m.texto = mensagem.texto;
    for (const AnexoEmail& a : mensagem.anexos)
        m.anexos.append({a.nome, a.dados, {}, {}, false, a.tipo});
    // The program's one sender, on a worker thread while the window keeps painting.
    try {
        email::enviarAguardando(smtp, m);
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace quorel::financeiro
