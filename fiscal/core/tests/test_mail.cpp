// The fiscal components' mail component over the SMTP sender: what RAVOrIVi::EnviarEmail puts in
// it reaches a loopback server as one MIME message (HTML with its plain alternative, copies,
// blind copies, reply address, the stream and file attachments).
#include "fiscal/core/componente.h"
#include "fiscal/core/webservices/mail.h"
#include "testsupport/servidor_smtp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

// Sends twice through one mail component and then reads what the server received, so it also shows
// what the first message leaves behind for the second.
TEST(TVORaMail, EnviarEmailDoComponentePeloServidor)
{
    ServidorSmtpTeste servidor;
    TVORaMail mail;
    mail.Port = QString::number(servidor.porta());
    mail.From = QStringLiteral("loja@quorel.test");
    mail.FromName = QStringLiteral("Loja Ação");
    mail.IsHTML = true;
    mail.ReadingConfirmation = true;
    QList<email::EtapaEmail> etapas;
    // Collects the stages in the order they are reported; the checks below use the first and the
    // last.
    mail.OnMailProcess = [&](email::EtapaEmail e) { etapas << e; };
    RAVOrIVi comp;
    // The component is given a pointer to mail, which is declared before it and therefore outlives
    // it.
    comp.setMAIL(&mail);

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("danfe.pdf"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // Closing flushes the bytes to disk, so the attachment is complete when the mail component
    // reads it.
    f.close();
    const QStringList msg {QStringLiteral("<p>Olá, <b>João</b>!</p>"), QStringLiteral("Segue a nota.")};
    const QStringList cc {QStringLiteral("cc@exemplo.test")}, cco {QStringLiteral("oculto@exemplo.test")},
        responder {QStringLiteral("fiscal@quorel.test")}, anexos {arquivo};
    const QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>ção</NFe>");
    comp.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NF-e nº 1"), &msg, &cc, &anexos, &xml,
                     QStringLiteral("123-nfe.xml"), &responder, &cco);

    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].de, "loja@quorel.test");
    // The envelope must name the blind copy as well, or it would not be delivered, while the
    // headers below must not show it to the other recipients.
    EXPECT_EQ(recebidas[0].para, (QList<QByteArray> {"cliente@exemplo.test", "cc@exemplo.test", "oculto@exemplo.test"}));
    const MimeDecodificado d = decodificarMime(recebidas[0].dados);
    EXPECT_TRUE(d.defeitos.isEmpty());
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("NF-e nº 1"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Disposition-Notification-To")), QStringLiteral("loja@quorel.test"));
    EXPECT_TRUE(d.cabecalho(QStringLiteral("Bcc")).isEmpty());
    EXPECT_EQ(d.html.trimmed(), msg.join(QStringLiteral("\n")));
    // The plain alternative is made from the HTML body: the tags are gone and the two lines stay
    // joined by a line break.
    EXPECT_EQ(d.texto.trimmed(), QStringLiteral("Olá, João!\nSegue a nota."));
    ASSERT_EQ(d.anexos.size(), 2);
    // The attachment given as a stream comes ahead of those given as files.
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("123-nfe.xml"));
    EXPECT_EQ(d.anexos[0].conteudo, xml);
    EXPECT_EQ(d.anexos[1].nome, QStringLiteral("danfe.pdf"));
    EXPECT_EQ(d.anexos[1].conteudo, QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
    EXPECT_EQ(etapas.first(), email::EtapaEmail::Inicio);
    EXPECT_EQ(etapas.last(), email::EtapaEmail::Concluido);

    // Without HTML the body goes as it was given, as plain text; Clear keeps the settings.
    mail.IsHTML = false;
    // No copies or attachments are passed this time.
    comp.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Texto"), &msg);
    const MimeDecodificado t = decodificarMime(servidor.mensagens().last().dados);
    EXPECT_EQ(t.tipo, QStringLiteral("text/plain"));
    EXPECT_EQ(t.texto.trimmed(), msg.join(QStringLiteral("\n")));
    EXPECT_TRUE(t.anexos.isEmpty());
    // A second address here would mean that the recipients of the first message were kept.
    EXPECT_EQ(servidor.mensagens().last().para, (QList<QByteArray> {"cliente@exemplo.test"}));
}
