// "Enviar Email": the dialog's logic against the company's e-mail account and a loopback SMTP
// server (what arrives read back by an independent MIME parser, the PDFs by pdftotext), and its
// window driven from the keyboard.
#include "testsupport/fontes.h"
#include "app/forms/email.h"
#include "app/forms/email_widget.h"
#include "app/shell/menu_comandos.h"
#include "app/tests/ambiente.h"
#include "fiscal/core/webservices/mail.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/cte/dacte.h"
#include "testsupport/servidor_smtp.h"

// A schema-valid NFC-e model, shared with the engine's tests.
#include "fiscal/nfe/tests/documentos.cpp"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

using namespace quorel;
using namespace quorel::teste;

namespace {

// The fixture tests append a path that starts with a slash, such as /fixtures/xml/cte/..., so this
// root must come without one at its end.
QString pastaCompartilhadaTeste()
{
    return caminhoFonte();
}

// Writes the attachment to disk and has pdftotext print its text to standard output (the final
// "-"), which is read back as UTF-8. If the tool is absent or fails, the result is empty, so a
// caller's contains() check fails instead of passing by accident.
QString textoDoPdf(const QByteArray& pdf, const QString& pasta)
{
    const QString caminho = pasta + QStringLiteral("/recebido.pdf");
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    // Closing flushes the bytes before the other process opens the file. WriteOnly also truncates
    // it, so a second, shorter PDF in the same folder leaves no tail of the first.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Googletest builds a new fixture for each test, so the server's message list and connection count
// start afresh and can be asserted as absolute numbers.
class DialogoEmail : public AmbienteDados {
protected:
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@padaria.test", .senha = "Senh@ Ção"}};

    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA) VALUES (1, 'PADARIA SÃO JOÃO LTDA', 'Padaria São João')");
        // MATCHING (EMPRESA) updates company 1's row when there is one and inserts it otherwise,
        // so the test data need not be known. The port comes from the running server, and both
        // encryption flags are N because the test talks plainly over loopback.
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, EMAILHOST, EMAILPORTA, EMAILUSER, EMAILSENHA, EMAILSSL, EMAILTLS) "
            "VALUES (1, '127.0.0.1', ?, 'LOJA@Padaria.TEST', ?, 'N', 'N') MATCHING (EMPRESA)",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("Senh@ Ção"))});
        dados.idEmpresa = 1;
    }

    // A logic as a caller fills it, sending on the test's thread.
    std::unique_ptr<EmailLogica> logica()
    {
        // With sending on the same thread, enviar() returns only once the outcome is known, so its
        // result, the messages and the server can be checked on the next line. What to send is
        // left open: each test sets AnexaArquivo, eNotaFiscal or eCTe itself. The address is in
        // mixed case so that tests can see it lowered.
        auto l = std::make_unique<EmailLogica>(dados, dialogos);
        l->definirEnvioNoMesmoThread(true);
        l->vNome = QStringLiteral("Padaria São João");
        l->email = QStringLiteral("Cliente@Exemplo.TEST");
        l->assunto = QStringLiteral("Orçamento nº 15");
        l->mensagem = QStringLiteral("Segue o orçamento pedido.");
        return l;
    }

    // The QFile is closed, and so flushed, when the function returns; the path handed back can be
    // read at once.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString c = home.filePath(nome);
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return c;
    }

    // Before any mail has arrived this gives an empty message, so expectations fail normally
    // instead of last() being called on an empty list.
    MimeDecodificado ultima()
    {
        const auto m = servidor.mensagens();
        return m.isEmpty() ? MimeDecodificado {} : decodificarMime(m.last().dados);
    }
};

} // namespace

// Each case breaks one rule and expects exactly one warning plus the field to focus, which shows
// that checking stops at the first problem found.
TEST_F(DialogoEmail, ConferenciasNaOrdemComOCampoAFocar)
{
    struct Caso {
        QString email, assunto, mensagem, aviso;
        EmailLogica::Campo campo;
    };
    // The third case has both subject and message blank yet expects only the subject's warning,
    // which fixes the order of those two. Blank means blank after trimming: "  " is refused like
    // an empty text.
    const QList<Caso> casos = {
        {QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Informe o Email!"), EmailLogica::Campo::Email},
        {QStringLiteral("joao silva@x.test"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("E-mail inválido: joao silva@x.test"),
         EmailLogica::Campo::Email},
        {QStringLiteral("a@b.test"), QStringLiteral(" "), QStringLiteral(""), QStringLiteral("Informe o Assunto!"), EmailLogica::Campo::Assunto},
        {QStringLiteral("a@b.test"), QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("Informe a Mensagem!"), EmailLogica::Campo::Mensagem},
    };
    for (const Caso& c : casos) {
        auto l = logica();
        l->AnexaArquivo = true;
        l->email = c.email;
        l->assunto = c.assunto;
        l->mensagem = c.mensagem;
        // Without this, mensagens() would still hold the earlier cases' warnings and the one-item
        // comparison would fail from the second case on.
        dialogos.registros.clear();
        EXPECT_FALSE(l->enviar());
        EXPECT_EQ(dialogos.mensagens(), QStringList {c.aviso});
        EXPECT_EQ(l->campoComErro, c.campo) << c.aviso;
    }
    // After four refused attempts the server has not even been contacted: the checks come before
    // any network access.
    EXPECT_EQ(servidor.conexoes(), 0);
}

TEST_F(DialogoEmail, ArquivosComAContaDaEmpresa)
{
    auto l = logica();
    l->AnexaArquivo = true;
    l->vTituloAnexo = QStringLiteral("SPED");
    // The line ending \r\n and the accented file name are deliberate: the first must arrive byte
    // for byte, the second must survive the encoding of MIME headers.
    l->anexos << arquivo(QStringLiteral("SPED-032024.txt"), "|0000|017|0|01032024|\r\n")
              << arquivo(QStringLiteral("relação.pdf"), "%PDF-1.4 relação");
    QList<int> etapas;
    l->aoProgredir = [&](int e, const QString&) { etapas << e; };
    l->aoMostrar();
    ASSERT_TRUE(l->enviar()) << dialogos.mensagens().join(u'|');
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("E-mail Enviado com Sucesso!")});

    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    // The account's user in lower case logs in with the deciphered password and is the sender.
    EXPECT_EQ(recebidas[0].usuario, "loja@padaria.test");
    EXPECT_EQ(recebidas[0].de, "loja@padaria.test");
    EXPECT_EQ(recebidas[0].para, QList<QByteArray> {"cliente@exemplo.test"});
    const MimeDecodificado d = ultima();
    EXPECT_EQ(d.cabecalho(QStringLiteral("From")), QStringLiteral("Padaria São João <loja@padaria.test>"));
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("Orçamento nº 15"));
    // With attached files the body gains a first line carrying RAZAO from the row inserted in
    // SetUp, not the shorter name seen in the From header.
    EXPECT_EQ(d.texto.trimmed(), QStringLiteral("Enviado P/ PADARIA SÃO JOÃO LTDA\nSegue o orçamento pedido."));
    ASSERT_EQ(d.anexos.size(), 2);
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("SPED-032024.txt"));
    EXPECT_EQ(d.anexos[0].conteudo, QByteArrayLiteral("|0000|017|0|01032024|\r\n"));
    EXPECT_EQ(d.anexos[1].nome, QStringLiteral("relação.pdf"));
    EXPECT_EQ(d.anexos[1].conteudo, QByteArray("%PDF-1.4 relação"));
    // The single vTituloAnexo describes every attachment; it does not replace the file names.
    for (const auto& a : d.anexos) {
        EXPECT_EQ(a.disposicao, QStringLiteral("inline"));
        EXPECT_EQ(a.descricao, QStringLiteral("SPED"));
    }
    // Only the two ends and one step between are fixed, so further progress steps can be added
    // without breaking this test.
    EXPECT_EQ(etapas.first(), 0);
    EXPECT_TRUE(etapas.contains(3));
    EXPECT_EQ(etapas.last(), static_cast<int>(email::EtapaEmail::Concluido));

    // An empty list: the message alone.
    auto vazio = logica();
    // The flag stays on with no files: an empty list is not an error, and the count of 2 below
    // shows that a second mail really left.
    vazio->AnexaArquivo = true;
    ASSERT_TRUE(vazio->enviar());
    EXPECT_TRUE(ultima().anexos.isEmpty());
    EXPECT_EQ(servidor.mensagens().size(), 2);
}

// Runs the same send for both document types: vTipo decides which DANFE is printed, and the text
// extracted from the PDF tells which one it was.
TEST_F(DialogoEmail, NotaComXmlEDanfeDoTipoPedido)
{
    struct Caso {
        QString tipo;
        QString xml; // empty: the NFC-e model below
        QString textoPdf;
    };
    QFile fixtura(pastaCompartilhadaTeste() + QStringLiteral("/fixtures/xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml"));
    ASSERT_TRUE(fixtura.open(QIODevice::ReadOnly));
    const QString nfe = QString::fromUtf8(fixtura.readAll());
    const QList<Caso> casos = {
        {QStringLiteral("NFE"), nfe, QStringLiteral("DANFE")},
        {QStringLiteral("NFCE"), {}, QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica")},
    };
    for (const Caso& c : casos) {
        auto l = logica();
        l->vTipo = c.tipo;
        l->eNotaFiscal = true;
        // Both printers are pointed at the temporary folder, so whichever one the type selects
        // writes its PDF there.
        l->DanfeNFe().setPathPDF(home.path());
        l->DanfeNFCe().setPathPDF(home.path());
        if (c.xml.isEmpty()) {
            TNFe n = documentoBase(65);
            // mid(3) drops the "NFe" prefix of the ID and leaves the bare access key, which opens
            // the QR code's parameter list.
            n.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + n.infNFe.ID.mid(3)
                + QStringLiteral("|2|2|1|ABCDEF0123456789ABCDEF0123456789ABCDEF01");
            l->VORaNFe().NotasFiscais().Add().NFe() = n;
        } else
            l->VORaNFe().NotasFiscais().LoadFromString(c.xml);
        QStringList status;
        l->aoStatus = [&](const QString& t) { status << t; };
        l->aoMostrar();
        ASSERT_TRUE(l->enviar()) << dialogos.mensagens().join(u'|');
        // The status text is set once and then cleared, so nothing is left on display after a
        // successful send.
        EXPECT_EQ(status, (QStringList {QStringLiteral("Enviando Email ..."), QString()}));
        const MimeDecodificado d = ultima();
        EXPECT_EQ(servidor.mensagens().last().para, QList<QByteArray> {"cliente@exemplo.test"});
        EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("Orçamento nº 15"));
        ASSERT_EQ(d.anexos.size(), 2) << c.tipo;
        // Taken from the logic after sending and compared with what arrived: the XML attachment
        // must equal the document's own text, not a reformatted copy.
        const NotaFiscal& nota = l->VORaNFe().NotasFiscais()[0];
        EXPECT_EQ(d.anexos[0].nome, nota.NumID() + QStringLiteral("-nfe.xml"));
        EXPECT_EQ(d.anexos[0].conteudo, nota.XMLOriginal().toUtf8());
        EXPECT_TRUE(textoDoPdf(d.anexos[1].conteudo, home.path()).contains(c.textoPdf)) << c.tipo;
        // HTML on: the typed line as HTML with its plain alternative.
        EXPECT_EQ(d.html.trimmed(), QStringLiteral("Segue o orçamento pedido."));
        // Unlike the attached-files case, no "Enviado P/" line is put before the typed message.
        EXPECT_EQ(d.texto.trimmed(), QStringLiteral("Segue o orçamento pedido."));
    }
}

TEST_F(DialogoEmail, CTeComSeuXml)
{
    QFile fixtura(pastaCompartilhadaTeste() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"));
    ASSERT_TRUE(fixtura.open(QIODevice::ReadOnly));
    auto l = logica();
    l->vTipo = QStringLiteral("CTE");
    l->eCTe = true;
    // Replaces the address set by logica(), again in mixed case, to show that the CT-e route
    // lowers it too.
    l->email = QStringLiteral("Tomador@Exemplo.TEST");
    ASSERT_TRUE(l->VORaCTe().Conhecimentos().LoadFromString(QString::fromUtf8(fixtura.readAll())));
    QStringList status;
    l->aoStatus = [&](const QString& t) { status << t; };
    l->aoMostrar();
    ASSERT_TRUE(l->enviar()) << dialogos.mensagens().join(u'|');
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("E-mail Enviado com Sucesso!")});
    EXPECT_EQ(status, (QStringList {QStringLiteral("Enviando Email ..."), QString()}));
    ASSERT_EQ(servidor.mensagens().size(), 1);
    EXPECT_EQ(servidor.mensagens().last().para, QList<QByteArray> {"tomador@exemplo.test"});
    const MimeDecodificado d = ultima();
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("Orçamento nº 15"));
    // No DACTE printer is linked yet: the document's XML alone, under its key.
    ASSERT_EQ(d.anexos.size(), 1);
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("43120178408960000182570010000000041000000047-cte.xml"));
    EXPECT_EQ(d.anexos[0].conteudo, l->VORaCTe().Conhecimentos()[0].XMLOriginal().toUtf8());
    EXPECT_TRUE(d.anexos[0].conteudo.contains("<infCte"));
}

namespace {

// A DACTE printer as the program registers one: the PDF of the document handed to it, in its PDF
// folder under the key, with the key written on the page.
class DacteDeTeste : public cte::TVORaCTeDACTEClass {
public:
    // Stands in for a real layout: it writes a one-line page whose key can be found again in the
    // extracted text, proving that the right document reached the printer.
    void ImprimirDACTePDF(const cte::TCTe* ACTe) override
    {
        ++pdfs;
        const QString chave = ACTe->infCTe.Id.mid(3);
        // QPdfWriter does not create missing folders, so the folder is made first.
        QDir().mkpath(PathPDF());
        // The folder is joined straight to the key, so PathPDF() must already end in a separator.
        // The file name is also the attachment name the test expects.
        QPdfWriter pdf(PathPDF() + chave + QStringLiteral("-cte.pdf"));
        // Declared after the writer and therefore destroyed before it, which ends the painting and
        // completes the file by the time the method returns.
        QPainter p(&pdf);
        p.drawText(QPointF(200, 400), QStringLiteral("DACTE ") + chave);
    }
    // Static because the printer is created by the registered factory and the test holds no object
    // of this type. It outlives each printer, so a test resets it before counting.
    static inline int pdfs = 0;
};

} // namespace

TEST_F(DialogoEmail, CTeComODACTERegistradoPeloPrograma)
{
    registrarDACTEEmail([] { return std::make_unique<DacteDeTeste>(); });
    // The registration is global to the process. This guard removes it even when an ASSERT leaves
    // the test early; otherwise a later CT-e test expecting the XML alone would get a PDF as well.
    struct Desfaz {
        ~Desfaz() { registrarDACTEEmail({}); }
    } desfaz;
    QFile fixtura(pastaCompartilhadaTeste() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"));
    ASSERT_TRUE(fixtura.open(QIODevice::ReadOnly));
    auto l = logica();
    ASSERT_NE(l->DacteCTe(), nullptr);
    // The CT-e component and the dialog must share one printer object, so that settings made
    // through DacteCTe(), such as the PDF folder below, apply when the component prints.
    EXPECT_EQ(l->VORaCTe().DACTE(), l->DacteCTe());
    EXPECT_FALSE(l->DacteCTe()->MostraPreview);
    l->DacteCTe()->setPathPDF(home.path());
    l->eCTe = true;
    ASSERT_TRUE(l->VORaCTe().Conhecimentos().LoadFromString(QString::fromUtf8(fixtura.readAll())));
    l->aoMostrar();
    DacteDeTeste::pdfs = 0;
    ASSERT_TRUE(l->enviar()) << dialogos.mensagens().join(u'|');
    // One document gives exactly one PDF per send.
    EXPECT_EQ(DacteDeTeste::pdfs, 1);
    const QString chave = QStringLiteral("43120178408960000182570010000000041000000047");
    const MimeDecodificado d = ultima();
    ASSERT_EQ(d.anexos.size(), 2);
    EXPECT_EQ(d.anexos[0].nome, chave + QStringLiteral("-cte.xml"));
    EXPECT_EQ(d.anexos[1].nome, chave + QStringLiteral("-cte.pdf"));
    EXPECT_TRUE(textoDoPdf(d.anexos[1].conteudo, home.path()).contains(QStringLiteral("DACTE ") + chave));
    // A dialog made after the program's registration is undone sends the XML alone.
    registrarDACTEEmail({});
    EXPECT_EQ(logica()->DacteCTe(), nullptr);
}

TEST_F(DialogoEmail, FalhasDeixamODialogoComoEstava)
{
    // The server refuses the password: the message tells why, nothing is reported as sent.
    sql("UPDATE VENDAS_PARAMETROS SET EMAILSENHA = ? WHERE EMPRESA = 1", {TDados::Crypt(QStringLiteral("C"), QStringLiteral("outra"))});
    auto l = logica();
    l->AnexaArquivo = true;
    EXPECT_FALSE(l->enviar());
    // A refused login is no field's fault, so no field is named for focus, and enviando() is back
    // to false, leaving the dialog ready for another try.
    EXPECT_EQ(l->campoComErro, EmailLogica::Campo::Nenhum);
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.")));
    EXPECT_FALSE(l->enviando());

    // Neither the document nor a CT-e can go: refused before any mail leaves.
    dialogos.registros.clear();
    // The wrong password set above is still in force, so getting the missing-document message
    // shows that this check comes before the login. AnexaArquivo is on as well, yet the invoice
    // rule decides.
    auto nota = logica();
    nota->AnexaArquivo = true;
    nota->eNotaFiscal = true;
    EXPECT_FALSE(nota->enviar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Nenhuma nota fiscal carregada para enviar por e-mail.")});
    dialogos.registros.clear();
    auto cte = logica();
    cte->eCTe = true;
    EXPECT_FALSE(cte->enviar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Nenhum CT-e carregado para enviar por e-mail.")});

    // No account configured.
    sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = NULL WHERE EMPRESA = 1");
    dialogos.registros.clear();
    auto semConta = logica();
    semConta->aoMostrar();
    EXPECT_FALSE(semConta->enviar());
    // value(0) yields an empty text when there is no message, so the check fails instead of
    // crashing. Only the start is compared, leaving the rest of the wording free.
    EXPECT_TRUE(dialogos.mensagens().value(0).startsWith(QStringLiteral("A conta de e-mail da empresa não está configurada")));
    // Covers all the attempts in this test: not one of them delivered a mail.
    EXPECT_TRUE(servidor.mensagens().isEmpty());
}

TEST_F(DialogoEmail, AnexosAdicionadosEExcluidos)
{
    auto l = logica();
    const QString a = arquivo(QStringLiteral("a.txt"), "a"), b = arquivo(QStringLiteral("b.txt"), "b");
    // The answers are used in order, one per file prompt; nullopt plays the user closing the
    // prompt, which must leave the list at two items.
    dialogos.respostas = {a, b, std::nullopt};
    l->adicionarAnexo();
    l->adicionarAnexo();
    l->adicionarAnexo(); // cancelled
    EXPECT_EQ(l->anexos, (QStringList {a, b}));
    // The first answer declines, so the list keeps both files; the second accepts, and removing
    // index 0 leaves only b.
    dialogos.confirmacoes = {false, true};
    l->excluirAnexo(0);
    EXPECT_EQ(l->anexos.size(), 2);
    l->excluirAnexo(0);
    EXPECT_EQ(l->anexos, QStringList {b});
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Excluir Anexo?"));
}

TEST_F(DialogoEmail, JanelaPeloTeclado)
{
    TFrmEmail janela(dados, dialogos);
    janela.logica().definirEnvioNoMesmoThread(true);
    janela.logica().vNome = QStringLiteral("Padaria São João");
    janela.logica().AnexaArquivo = true;
    janela.logica().vTituloAnexo = QStringLiteral("ORCAMENTO");
    janela.logica().anexos << arquivo(QStringLiteral("orçamento 15.pdf"), "%PDF-1.4 orçamento");
    // Called after the logic is filled, so that the attachment is already there to be listed; the
    // count of 1 below checks it.
    janela.carregar();
    janela.resize(640, 460);
    ASSERT_TRUE(exibir(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Enviar Email"));
    EXPECT_EQ(janela.btnEnviar()->text(), QStringLiteral("F5| Enviar"));
    EXPECT_EQ(janela.lstAnexo()->count(), 1);

    // F5 with nothing typed: the message, and the address field takes the focus.
    tecla(&janela, Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Informe o Email!"));
    EXPECT_EQ(janela.focusWidget(), janela.edtEmail());

    janela.edtEmail()->setText(QStringLiteral("CLIENTE@EXEMPLO.TEST"));
    janela.edtAssunto()->setText(QStringLiteral("Orçamento nº 15"));
    janela.edtMensagem()->setText(QStringLiteral("Segue o orçamento."));
    // QUOREL_CAPTURA_TELAS: pictures of the window (run under a real X server to look at them).
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA_TELAS");
    // Pictures are taken only when the variable names a folder; an ordinary run skips this block
    // and checks the same things.
    if (!pasta.isEmpty()) {
        janela.grab().save(pasta + QStringLiteral("/email.png"));
        QGuiApplication::primaryScreen()->grabWindow(0).save(pasta + QStringLiteral("/email-tela.png"));
        // The window's own progress handler is kept and called first, so its bar still advances
        // while the picture is taken. Replacing it outright would break the check of the full bar
        // below.
        const auto progredir = janela.logica().aoProgredir;
        janela.logica().aoProgredir = [&, progredir](int e, const QString& t) {
            progredir(e, t);
            if (e == static_cast<int>(email::EtapaEmail::EnviandoDados))
                janela.grab().save(pasta + QStringLiteral("/email-enviando.png"));
        };
    }
    // Drops the "Informe o Email!" warning from the first F5, so that the success message must be
    // the only one.
    dialogos.registros.clear();
    tecla(&janela, Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("E-mail Enviado com Sucesso!")});
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(janela.progresso()->value(), janela.progresso()->maximum());
    EXPECT_EQ(janela.lblStatus()->text(), QStringLiteral("   Orçamento nº 15"));
    ASSERT_EQ(servidor.mensagens().size(), 1);
    // The name has a space and accents, and must come through the window route unchanged too.
    EXPECT_EQ(ultima().anexos.value(0).nome, QStringLiteral("orçamento 15.pdf"));
}
