// The slips e-mailed through a small SMTP server of the test: subject, text and the PDF attached.
#include "app/data/dados.h"
#include "finance/email.h"

#include "testsupport/servidor_smtp.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

// The message goes through a real SMTP exchange on the loopback address and is then decoded from
// what the server stored, so the checks cover what was sent, not the struct handed in.
TEST(Email, BoletoVaiAnexadoPeloServidorDaEmpresa)
{
    ServidorSmtpTeste smtp({ServidorSmtpTeste::Seguranca::Nenhuma, nullptr, "loja@exemplo.com.br", "segredo", {}, false, 0, 0, ServidorSmtpTeste::Fase::Nenhuma, ServidorSmtpTeste::Fase::Nenhuma});
    ASSERT_NE(smtp.porta(), 0);
    TEmail conta;
    conta.servidor = QStringLiteral("127.0.0.1");
    conta.porta = QString::number(smtp.porta());
    conta.usuario = QStringLiteral("loja@exemplo.com.br");
    conta.Senha = QStringLiteral("segredo");
    financeiro::MensagemEmail m {QStringLiteral("ze@exemplo.com.br"), QStringLiteral("Boleto -JOSE DA SILVA"), QStringLiteral("SEGUE EM ANEXO BOLETO DE COBRANÇA"), {{QStringLiteral("boleto.pdf"), QStringLiteral("application/pdf"), QByteArray("%PDF-1.4 conteudo")}}};
    // enviarEmail() reports through its return value: an empty string means sent, any other text
    // is the reason it failed.
    EXPECT_EQ(financeiro::enviarEmail(conta, m, 20), QString());
    // Must stop the test on a mismatch, because first() on an empty list is invalid.
    ASSERT_EQ(smtp.mensagens().size(), 1);
    const MensagemSmtp recebida = smtp.mensagens().first();
    EXPECT_EQ(recebida.usuario, QByteArray("loja@exemplo.com.br"));
    // The account sets no sender address of its own, so the login user is expected as the envelope
    // sender.
    EXPECT_EQ(recebida.de, QByteArray("loja@exemplo.com.br"));
    EXPECT_EQ(recebida.para, QList<QByteArray> {"ze@exemplo.com.br"});
    const MimeDecodificado lido = decodificarMime(recebida.dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("Boleto -JOSE DA SILVA"));
    EXPECT_TRUE(lido.defeitos.isEmpty()) << lido.defeitos.join(u'\n').toStdString();
    EXPECT_TRUE(lido.texto.contains(QStringLiteral("SEGUE EM ANEXO BOLETO DE COBRANÇA")));
    ASSERT_EQ(lido.anexos.size(), 1);
    EXPECT_EQ(lido.anexos[0].nome, QStringLiteral("boleto.pdf"));
    EXPECT_EQ(lido.anexos[0].conteudo, QByteArray("%PDF-1.4 conteudo"));

    // A server that is not there: the reason comes back, nothing hangs.
    conta.porta = QStringLiteral("1");
    // Only the port differs from the delivery that worked, so the failure comes from the
    // connection and not from the message.
    EXPECT_FALSE(financeiro::enviarEmail(conta, m, 5).isEmpty());
    // No account: nothing is tried.
    EXPECT_EQ(financeiro::enviarEmail(TEmail(), m), QStringLiteral("O e-mail da empresa não está configurado."));
}

} // namespace
} // namespace quorel::teste
