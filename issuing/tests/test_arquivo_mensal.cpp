// The month's NFC-e archive for the accountant on a real database: the period inside one month,
// pending documents refusing the month, the totals check of this company only, each document's
// XML and A4 PDF (a cancelled one from its cancellation XML, stamped; judged by pdftotext), the
// list report as PDF, the ZIP named after the period's month and listed by unzip, and the
// e-mail received by a loopback SMTP server.
#include "apoio_sefaz_nfce.h"
#include "issuing/nfce/arquivo_mensal.h"
#include "issuing/nfce/nfce_tela.h"
#include "testsupport/servidor_smtp.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Runs an external tool and returns what it wrote to standard output, read as UTF-8. A tool that
// cannot start, or that takes longer than 60 seconds, gives an empty string. The exit code and
// standard error are not looked at, so a missing pdftotext or unzip shows up as a failed text
// check in the test that called it.
QString texto(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A period is valid when both ends lie in the same month of the same year, the whole month
// included. Two cases guard against comparing months alone: 2023-03-15 to 2024-03-15 has equal
// months in different years, and 2023-02-15 to 2024-01-10 ends later although its month number is
// lower.
TEST(ArquivoMensalPeriodo, DentroDeUmMes)
{
    const struct {
        QDate de, ate;
        bool valido;
    } casos[] = {
        {QDate(2023, 3, 10), QDate(2023, 3, 20), true},
        {QDate(2023, 3, 1), QDate(2023, 3, 31), true},
        {QDate(2023, 3, 25), QDate(2023, 4, 5), false},
        {QDate(2023, 2, 15), QDate(2024, 1, 10), false},
        {QDate(2023, 3, 15), QDate(2024, 3, 15), false},
    };
    for (const auto& k : casos)
        EXPECT_EQ(ArquivoMensal::periodoValido(k.de, k.ate), k.valido) << k.de.toString().toStdString();
}

// Gives each test a logged-in user with rights to the NFC-e menu, document 7 authorised and dated
// today, an open NFC-e screen and a mail server on the loopback address. The tests build
// ArquivoMensal on that screen, so the screen's period decides what goes into the archive.
class ArquivoMensalTeste : public AmbienteSefazNFCe {
protected:
    std::unique_ptr<NFCeLogica> tela;
    // The user and password here must agree with EMAILUSER and EMAILSENHA written in SetUp. The
    // row stores the user with capitals while the server knows it in lower case.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};
    // The documents are dated with this day, never the server's CURRENT_DATE: a run that crosses
    // midnight would list them outside the screen's period.
    QDate hoje = QDate::currentDate();

    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        // A fatal failure or a skip in the base's SetUp only returns from that function, so it has
        // to be checked here before the missing environment is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnNFCe', 'NFC-e', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        // These two must match the rows just inserted: user 7 and the menu name MnNFCe are what
        // the permission row is tied to.
        dados.idUsuario = 7;
        dados.aMenu = QStringLiteral("MnNFCe");
        // The port comes from the running test server, and the password is stored enciphered, as
        // the program expects to find it. SSL and TLS are both off because the exchange with the
        // loopback server is in plain text.
        sql("UPDATE VENDAS_PARAMETROS SET PATHPDF = ?, PATHNFE = ?, EMAILHOST = '127.0.0.1', EMAILPORTA = ?, "
            "EMAILUSER = 'Loja@Mercearia.test', EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
            {saida.caminho(QStringLiteral("pdf")), saida.caminho(QStringLiteral("nfce")), QString::number(servidor.porta()),
             TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
        sql("UPDATE EMPRESA SET EMAIL_CONTADOR = 'Contador@Contab.test' WHERE CODIGO = 1");
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'D', DATA_EMISSAO = ? WHERE CODIGO = 7", {hoje});
        // 7 authorised, then cancelled at the authority and recovered (its cancelled XML kept).
        assinarNaLoja(7);
        // The signed XML is read back from the row and given to the simulated authority first;
        // recovery then has an authorised document to find there and answers "T".
        autorizarNaSefaz(coluna(7, "XML").toString());
        EXPECT_EQ(modulo().RecuperaNFe(7, coluna(7, "XML").toString(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
        tela = std::make_unique<NFCeLogica>(dados, dialogos, modulo());
        tela->FormCreate(hoje);
        tela->FormShow();
    }
    void TearDown() override
    {
        // The screen was built on the base's data, dialogs and module, so it is released before
        // the base takes its own environment down.
        tela.reset();
        AmbienteSefazNFCe::TearDown();
    }
};

// One long path whose steps feed each other: prepare two documents, open, generate, read the files
// back, send them, then try the refusals on the same object. Moving a step changes what the later
// checks find.
TEST_F(ArquivoMensalTeste, GeraZipPdfsEEnviaAoContador)
{
    // Row 8: like 7, numbered 322, authorised too; then 7 cancelled with a stored cancellation XML.
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, OUTROS, "
        "TOTAL, DINHEIRO, TROCO, BASEICMS, TOTALICMS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, SITUACAO, DATA_EMISSAO, FK_VENDA) "
        "SELECT 8, 322, SERIE, '61029374', MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, OUTROS, TOTAL, DINHEIRO, "
        "TROCO, BASEICMS, TOTALICMS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, 'D', DATA_EMISSAO, FK_VENDA FROM NFCE_MASTER WHERE CODIGO = 7");
    // The lines are copied along with the master because the totals check compares a document's
    // total with its lines. Adding 80 to the line codes keeps them from colliding with those of
    // document 7.
    sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, NCM, CFOP, CST, CSOSN, CST_PIS, CST_COFINS, QTD, "
        "PRECO, VALOR_ITEM, VDESCONTO, OUTROS, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS) SELECT CODIGO + 80, 8, ITEM, ID_PRODUTO, COD_BARRA, "
        "UNIDADE, NCM, CFOP, CST, CSOSN, CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS "
        "FROM NFCE_DETALHE WHERE FKVENDA = 7");
    // The copy has its own number and CNF, both part of the access key, so its key differs from
    // that of document 7 and the two XML files get different names.
    const QString chave8 = assinarNaLoja(8);
    autorizarNaSefaz(coluna(8, "XML").toString());
    ASSERT_EQ(modulo().RecuperaNFe(8, coluna(8, "XML").toString(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
    const QString chave7 = coluna(7, "CHAVE").toString();
    ASSERT_TRUE(modulo().CancelaNFe(coluna(7, "XML").toString(), QStringLiteral("Cliente desistiu da compra"), 7, QStringLiteral("NFCe"),
                                    QStringLiteral("C")));
    // Must come after the cancellation: copied earlier, this column would hold the authorised XML
    // and the status check on the ZIP entry would fail.
    sql("UPDATE NFCE_MASTER SET XML_CANCELAMENTO = XML WHERE CODIGO = 7");
    // Another company's document with a diverging total does not stop this one.
    sql("INSERT INTO EMPRESA (CODIGO, CNPJ, RAZAO) VALUES (2, '11.222.333/0001-81', 'Outra loja')");
    // Total 99 against a single line worth 1, with today's date: FKEMPRESA = 2 is what keeps it
    // out of this company's check and out of the archive.
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, TOTAL, SITUACAO, DATA_EMISSAO) "
        "VALUES (90, 5, '1', '65', 2, 99, 'T', ?)",
        {hoje});
    sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS) VALUES (990, 90, 1, 10, 1, 1, 1, 0, 0)");

    tela->setAba(0);
    ArquivoMensal a(dados, dialogos, modulo(), *tela);
    // Opening runs the totals check and fills the address and the paths checked next.
    ASSERT_TRUE(a.abrir()) << dialogos.mensagens().join(u'|').toStdString();
    const QString mes = hoje.toString(QStringLiteral("yyyyMM"));
    const QString pasta = saida.caminho(QStringLiteral("nfce")) + QStringLiteral("/06157250000116");
    EXPECT_EQ(a.emailContador, QStringLiteral("Contador@Contab.test"));
    // For March 2023 the ZIP would be 202303.zip, beside a folder 202303 that receives the report.
    EXPECT_EQ(a.arquivo, pasta + u'/' + mes + QStringLiteral(".zip"));
    EXPECT_EQ(a.caminhoRelatorio, pasta + u'/' + mes + u'/');
    EXPECT_EQ(a.assuntoEmail(), QStringLiteral("XML E DANFE NFC-e REF.") + mes);

    ASSERT_TRUE(a.gerar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Compactação concluída!"));
    // Fatal, because the PDFs are read by index below. Two means documents 7 and 8, without the
    // other company's 90.
    ASSERT_EQ(a.xmlsGerados.size(), 2);
    ASSERT_EQ(a.pdfsGerados.size(), 2);
    // The cancelled one is stamped; the authorised one is not.
    const QString pdf7 = texto(QStringLiteral("pdftotext"), {a.pdfsGerados[0], QStringLiteral("-")});
    const QString pdf8 = texto(QStringLiteral("pdftotext"), {a.pdfsGerados[1], QStringLiteral("-")});
    EXPECT_TRUE(pdf7.contains(QStringLiteral("CANCELADA"))) << pdf7.toStdString();
    EXPECT_FALSE(pdf8.contains(QStringLiteral("CANCELADA")));
    // The printed key is split by spaces, so they are removed before the search. This also shows
    // that the PDF gave readable text; an empty text would pass the check above.
    EXPECT_TRUE(QString(pdf8).remove(u' ').contains(chave8.left(20)));
    // The ZIP holds the period's two XML files, by their names.
    const QString lista = texto(QStringLiteral("unzip"), {QStringLiteral("-l"), a.arquivo});
    EXPECT_TRUE(lista.contains(chave7 + QStringLiteral("-nfe.xml"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(chave8 + QStringLiteral("-nfe.xml"))) << lista.toStdString();
    // The total in the last line of unzip's listing shows that no PDF or other document went into
    // the ZIP.
    EXPECT_TRUE(lista.contains(QStringLiteral("2 files"))) << lista.toStdString();
    const QString conteudo7 = texto(QStringLiteral("unzip"), {QStringLiteral("-p"), a.arquivo, chave7 + QStringLiteral("-nfe.xml")});
    EXPECT_TRUE(conteudo7.contains(QStringLiteral("<cStat>101</cStat>")) || conteudo7.contains(QStringLiteral("<cStat>135</cStat>")))
        << "the cancelled document's file is its cancellation XML";
    const QString relatorio = a.caminhoRelatorio + QStringLiteral("Lista NFC-e") + mes + QStringLiteral(".pdf");
    ASSERT_TRUE(QFileInfo(relatorio).isFile());
    const QString rel = texto(QStringLiteral("pdftotext"), {relatorio, QStringLiteral("-")});
    EXPECT_TRUE(rel.contains(QStringLiteral("322"))) << rel.toStdString();

    ASSERT_TRUE(a.enviarEmail()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("E-mail Enviado Com Sucesso!"));
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    // The address was stored and shown with capitals; the envelope carries it in lower case.
    EXPECT_EQ(msgs[0].para, QList<QByteArray> {"contador@contab.test"});
    const MimeDecodificado lido = decodificarMime(msgs[0].dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("XML E DANFE NFC-e REF.") + mes);
    EXPECT_TRUE(lido.texto.contains(QStringLiteral("SEGUE EM ANEXO ARQUIVOS DE NF-E")));
    QStringList nomes;
    for (const auto& x : lido.anexos)
        nomes << x.nome;
    // Sorted so that the order of the attachments does not matter. Digits come before letters,
    // which puts the ZIP first.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {mes + QStringLiteral(".zip"), QStringLiteral("Lista NFC-e") + mes + QStringLiteral(".pdf")}));

    // Without the accountant's address, or the ZIP: refused.
    a.emailContador.clear();
    EXPECT_FALSE(a.enviarEmail());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe E-mail do Contador!"));
    a.emailContador = QStringLiteral("contador@contab.test");
    // The address is valid again and only the path is wrong, so this refusal comes from the file
    // check.
    a.arquivo += QStringLiteral(".nao");
    EXPECT_FALSE(a.enviarEmail());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo não existe"));
}

TEST_F(ArquivoMensalTeste, MesComPendenteOuPeriodoInvalidoERecusado)
{
    ArquivoMensal a(dados, dialogos, modulo(), *tela);
    ASSERT_TRUE(a.abrir());
    // Inserted after a successful opening, so generating has to look for pending documents itself.
    sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, TOTAL, SITUACAO, DATA_EMISSAO) "
        "VALUES (91, 400, '1', '65', 1, 0, 'O', ?)",
        {hoje});
    EXPECT_FALSE(a.gerar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Existem NFC-E com DUPLICIDADE, GRAVADO E/OU OFFLINE!\nNão é Possivel Continuar!"));
    EXPECT_FALSE(QFileInfo::exists(a.arquivo));
    // With the pending row gone, the next refusal can only come from the period.
    sql("DELETE FROM NFCE_MASTER WHERE CODIGO = 91");
    // One month back is always another month, even when the day is shortened: 31 March gives 28 or
    // 29 February.
    tela->filtrarPeriodo(hoje.addMonths(-1), hoje);
    EXPECT_FALSE(a.gerar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Período Inválido"));
    // An authorised document whose total differs from its lines (and cannot be rebuilt).
    tela->filtrarPeriodo(QDate(hoje.year(), hoje.month(), 1), hoje);
    sql("UPDATE NFCE_MASTER SET TOTAL = 99, XML = NULL WHERE CODIGO = 7");
    // The same object is opened again and repeats the totals check. The message names the document
    // by its number, 321, not by its code, 7.
    EXPECT_FALSE(a.abrir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Recupere as NFC-e:\n\n321"));
}

} // namespace
