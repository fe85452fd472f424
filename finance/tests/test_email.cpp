// The slips e-mailed through a small SMTP server of the test: subject, text and the PDF attached.
#include "app/dados.h"
#include "finance/email.h"

#include "finance/tests/servidor_smtp.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

TEST(Email, BoletoVaiAnexadoPeloServidorDaEmpresa)
{
    ServidorSmtp smtp;
    ASSERT_TRUE(smtp.servidor.isListening());
    TEmail conta;
    conta.servidor = QStringLiteral("127.0.0.1");
    conta.porta = QString::number(smtp.servidor.serverPort());
    conta.usuario = QStringLiteral("loja@exemplo.com.br");
    conta.Senha = QStringLiteral("segredo");
    financeiro::MensagemEmail m { QStringLiteral("ze@exemplo.com.br"), QStringLiteral("Boleto -JOSE DA SILVA"),
                                  QStringLiteral("SEGUE EM ANEXO BOLETO DE COBRANÇA"),
                                  { { QStringLiteral("boleto.pdf"), QStringLiteral("application/pdf"), QByteArray("%PDF-1.4 conteudo") } } };
    EXPECT_EQ(financeiro::enviarEmail(conta, m, 20), QString());
    EXPECT_TRUE(smtp.autenticou);
    EXPECT_EQ(smtp.remetente, QByteArray("<loja@exemplo.com.br>"));
    EXPECT_EQ(smtp.destinatario, QByteArray("<ze@exemplo.com.br>"));
    EXPECT_TRUE(smtp.dados.contains("Subject: Boleto -JOSE DA SILVA"));
    EXPECT_TRUE(smtp.dados.contains("filename=\"boleto.pdf\""));
    EXPECT_TRUE(smtp.dados.contains(QByteArray("%PDF-1.4 conteudo").toBase64()));
    EXPECT_TRUE(smtp.dados.contains("SEGUE EM ANEXO BOLETO DE COBRAN"));

    // A server that is not there: the reason comes back, nothing hangs.
    conta.porta = QStringLiteral("1");
    EXPECT_FALSE(financeiro::enviarEmail(conta, m, 5).isEmpty());
    // No account: nothing is tried.
    EXPECT_EQ(financeiro::enviarEmail(TEmail(), m), QStringLiteral("O e-mail da empresa não está configurado."));
}

} // namespace
} // namespace quorel::teste
