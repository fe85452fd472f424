// The NF-e component's e-mails end to end: a note and an event sent through the mail component
// to a loopback SMTP server; what arrives is read back by an independent MIME parser, the XML
// compared byte for byte and the PDF read with pdftotext.
#include "testsupport/juizes_pdf.h"
#include "notas_teste.h"

#include "base/email/smtp.h"
#include "fiscal/core/webservices/mail.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "testsupport/servidor_smtp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty mailbox, an
// empty status list and its own folder. The server and the mail component must agree on the login
// for a message to arrive.
struct EmailNFe : ::testing::Test {
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@quorel.test", .senha = "segredo"}};
    // The folder and everything written to it are removed with the fixture, including the PDFs
    // made for the mails.
    QTemporaryDir dir;
    TVORaNFe nfe;
    TVORaMail mail;
    TVORaNFeDANFeRL danfe;
    QList<TStatusVORaNFe> status;

    void SetUp() override
    {
        mail.Host = QStringLiteral("127.0.0.1");
        // The port is read from the running server, so the tests do not depend on a fixed number.
        mail.Port = QString::number(servidor.porta());
        mail.Username = QStringLiteral("loja@quorel.test");
        mail.Password = QStringLiteral("segredo");
        mail.FromName = QStringLiteral("Mercearia São João");
        mail.TimeOut = 10000;
        nfe.setMAIL(&mail);
        danfe.setPathPDF(dir.path());
        // Records each status as it changes, which lets the tests check the whole sequence and not
        // just the final value.
        nfe.OnStatusChange = [this](RAVOrIVi&) { status << nfe.Status(); };
    }

    QByteArray fixtura(const QString& nome)
    {
        QFile f(pastaCompartilhada() + QStringLiteral("/fixtures/xml/nfe/") + nome);
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        return f.readAll();
    }

    // Usable only while the test has sent exactly one message. With none it records the failure
    // and returns an empty result, so that last() is not called on an empty list.
    MimeDecodificado recebida()
    {
        const auto m = servidor.mensagens();
        EXPECT_EQ(m.size(), 1);
        return m.isEmpty() ? MimeDecodificado {} : decodificarMime(m.last().dados);
    }

    QString textoDoAnexoPdf(const MimeDecodificado::Parte& p)
    {
        // The prefix keeps the received copy apart from the PDF the printer wrote to the same
        // folder.
        const QString caminho = dir.filePath(QStringLiteral("recebido-") + p.nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(p.conteudo);
        // Closing flushes the data, so that the reader opens a complete file.
        f.close();
        return textoDoPdf(caminho);
    }
};

} // namespace

TEST_F(EmailNFe, NotaComXmlEDanfe)
{
    nfe.SetDANFE(&danfe);
    const QString nomeFixtura = QStringLiteral("42210775277525000178550030000266631762885493-procNFe.xml");
    const QByteArray arquivo = fixtura(nomeFixtura);
    // ASSERT, because the next line takes the first note and needs the load to have worked.
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromFile(pastaCompartilhada() + QStringLiteral("/fixtures/xml/nfe/") + nomeFixtura));
    NotaFiscal& nota = nfe.NotasFiscais()[0];
    // Accents and blanks in the name check that the attachment's file name survives the MIME
    // encoding.
    const QString extra = dir.filePath(QStringLiteral("condições de pagamento.txt"));
    QFile e(extra);
    e.open(QIODevice::WriteOnly);
    e.write("Pagamento em 30 dias.\n");
    e.close();

    const QStringList mensagem {QStringLiteral("SEGUE EM ANEXO XML e DANFE NFE nº 26663")};
    const QStringList cc {QStringLiteral("contador@escritorio.test")};
    const QStringList anexos {extra};
    const QStringList responder {QStringLiteral("fiscal@quorel.test")};
    nota.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NFE-Açougue Três Irmãos"), &mensagem, true,
                     &cc, &anexos, &responder);

    // One send gives exactly two changes: into the mail status and back to idle.
    EXPECT_EQ(status, (QList<TStatusVORaNFe> {TStatusVORaNFe::stNFeEmail, TStatusVORaNFe::stIdle}));
    const teste::MensagemSmtp envelope = servidor.mensagens().value(0);
    EXPECT_EQ(envelope.usuario, "loja@quorel.test");
    // The copy recipient must be in the SMTP envelope, after the main one, or the server would not
    // deliver to it.
    EXPECT_EQ(envelope.para, (QList<QByteArray> {"cliente@exemplo.test", "contador@escritorio.test"}));
    const MimeDecodificado d = recebida();
    EXPECT_TRUE(d.defeitos.isEmpty()) << d.defeitos.join(u',');
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("NFE-Açougue Três Irmãos"));
    // SetUp gives a sender name but no separate address, so the login is used as the address.
    EXPECT_EQ(d.cabecalho(QStringLiteral("From")), QStringLiteral("Mercearia São João <loja@quorel.test>"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Reply-To")), QStringLiteral("fiscal@quorel.test"));
    // Trimmed because the transport may end the body with a line break.
    EXPECT_EQ(d.texto.trimmed(), mensagem[0]);

    // The XML exactly as stored, the extra file, then the DANFE written for the mail.
    ASSERT_EQ(d.anexos.size(), 3);
    // The attachment is named after the access key with "-nfe.xml", not after the file the note
    // was loaded from.
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("42210775277525000178550030000266631762885493-nfe.xml"));
    EXPECT_EQ(d.anexos[0].conteudo, nota.XMLOriginal().toUtf8());
    // Only the white space around the file may differ; any reformatting inside would break the
    // digital signature of the note.
    EXPECT_EQ(d.anexos[0].conteudo, arquivo.trimmed());
    EXPECT_EQ(d.anexos[1].nome, QStringLiteral("condições de pagamento.txt"));
    EXPECT_EQ(d.anexos[1].conteudo, QByteArrayLiteral("Pagamento em 30 dias.\n"));
    EXPECT_EQ(d.anexos[2].tipo, QStringLiteral("application/pdf"));
    EXPECT_EQ(d.anexos[2].conteudo.left(5), QByteArrayLiteral("%PDF-"));
    const QString pdf = textoDoAnexoPdf(d.anexos[2]);
    // The access key is printed in groups of four digits, so it is searched for in that form.
    EXPECT_TRUE(pdf.contains(QStringLiteral("4221 0775 2775 2500 0178 5500 3000 0266 6317 6288 5493"))) << pdf;
    EXPECT_TRUE(pdf.contains(QStringLiteral("DANFE")));
}

TEST_F(EmailNFe, SemPdfSemDanfeESemComponenteDeEmail)
{
    nfe.NotasFiscais().LoadFromFile(pastaCompartilhada() + QStringLiteral("/fixtures/xml/nfe/2017protocoled.xml"));
    NotaFiscal& nota = nfe.NotasFiscais()[0];
    // No printer linked: the PDF is left out and nothing fails.
    nota.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NF-e"));
    const MimeDecodificado d = recebida();
    ASSERT_EQ(d.anexos.size(), 1);
    EXPECT_TRUE(d.anexos[0].nome.endsWith(QStringLiteral("-nfe.xml")));
    EXPECT_EQ(d.anexos[0].conteudo, nota.XMLOriginal().toUtf8());

    // Unlinks the mail component; unlike a missing printer, this is an error for the caller.
    nfe.setMAIL(nullptr);
    try {
        nota.EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NF-e"));
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VORaMail não associado"));
    }
    // The count is still the one message sent before, so the refused call delivered nothing.
    EXPECT_EQ(servidor.mensagens().size(), 1);
}

TEST_F(EmailNFe, FalhaDoServidorChegaAoChamadorEOStatusVolta)
{
    // Replaces the login set up by the fixture, so that the server refuses the authentication.
    mail.Password = QStringLiteral("errada");
    nfe.NotasFiscais().LoadFromFile(pastaCompartilhada() + QStringLiteral("/fixtures/xml/nfe/2017protocoled.xml"));
    try {
        nfe.NotasFiscais()[0].EnviarEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("NF-e"));
        FAIL();
    } catch (const email::ErroEmail& e) {
        // The mail layer's own exception arrives with its type intact, so a caller can tell a
        // refused login from other failures.
        EXPECT_EQ(e.tipo(), email::ErroEmail::Tipo::Login);
    }
    // The sequence is the same as for a successful send: the status returns to idle even when an
    // exception leaves the call.
    EXPECT_EQ(status, (QList<TStatusVORaNFe> {TStatusVORaNFe::stNFeEmail, TStatusVORaNFe::stIdle}));
    EXPECT_EQ(nfe.Status(), TStatusVORaNFe::stIdle);
}

TEST_F(EmailNFe, EventoComImpressaoEDocumentoRegistrado)
{
    const TNFe n = nfeCompleta(1);
    nfe.NotasFiscais().Add().NFe() = n;
    eventoCartaCorrecao(nfe.EventoNFe(), n);
    const QStringList mensagem {QStringLiteral("Carta de correção da NF-e 1234")};
    try {
        // An event mail insists on a linked printer, whereas a note's mail just leaves the PDF
        // out. The check after the catch shows that the exception comes before anything is sent.
        nfe.EnviarEmailEvento(QStringLiteral("cliente@exemplo.test"), QStringLiteral("CC-e"), &mensagem);
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente DANFE não associado."));
    }
    EXPECT_TRUE(servidor.mensagens().isEmpty());

    nfe.SetDANFE(&danfe);
    nfe.EnviarEmailEvento(QStringLiteral("cliente@exemplo.test"), QStringLiteral("CC-e"), &mensagem);
    // Only the digits of the event's identifier are used to name both attachments.
    const QString digitos = impressao::SoDigitos(nfe.EventoNFe().Evento[0].InfEvento.id);
    {
        const MimeDecodificado d = recebida();
        ASSERT_EQ(d.anexos.size(), 2);
        // Not registered yet: the lote as written.
        EXPECT_EQ(d.anexos[0].nome, digitos + QStringLiteral("-procEventoNFe.xml"));
        EXPECT_EQ(d.anexos[0].conteudo, nfe.EventoNFe().Gerador.ArquivoFormatoXML.toUtf8());
        EXPECT_TRUE(d.anexos[0].conteudo.contains("<envEvento"));
        EXPECT_EQ(d.anexos[1].nome, digitos + QStringLiteral("-procEventoNFe.pdf"));
        const QString pdf = textoDoAnexoPdf(d.anexos[1]);
        EXPECT_TRUE(pdf.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"))) << pdf;
        EXPECT_TRUE(pdf.contains(QStringLiteral("Onde se lê CAIXA leia-se FARDO"))) << pdf;
    }

    // Registered: the processed event goes, exactly as the authority's answer made it.
    const QByteArray processado = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" "
                                                    "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento/><retEvento/></procEventoNFe>");
    // Filling in this XML is what makes the event count as registered. The content is deliberately
    // minimal, so an attachment rebuilt from the event's fields could not match it.
    nfe.EventoNFe().Evento[0].RetInfEvento.XML = processado;
    const QStringList cc {QStringLiteral("contador@escritorio.test")};
    nfe.EnviarEmailEvento(QStringLiteral("cliente@exemplo.test"), QStringLiteral("CC-e"), &mensagem, &cc);
    // The mailbox now holds two messages, so recebida(), which expects one, cannot be used; the
    // second is decoded directly.
    const auto todas = servidor.mensagens();
    ASSERT_EQ(todas.size(), 2);
    const MimeDecodificado d = decodificarMime(todas[1].dados);
    ASSERT_EQ(d.anexos.size(), 2);
    EXPECT_EQ(d.anexos[0].conteudo, processado);
    EXPECT_EQ(todas[1].para, (QList<QByteArray> {"cliente@exemplo.test", "contador@escritorio.test"}));
}
