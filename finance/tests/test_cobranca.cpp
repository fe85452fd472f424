// Collection: the WhatsApp messages queued for overdue selected receivables, and bank slips
// numbered, filled from the settings and printed (the printed slip read back by pdftotext and
// its bar code by zbarimg).
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/cobranca.h"
#include "finance/tests/ambiente_financeiro.h"
#include "testsupport/servidor_smtp.h"
#include "report/pintor.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::enviarCobranca;
using financeiro::ImpressaoBoletos;
using financeiro::textoCobranca;

// Fixture for collection. A row inserted with the defaults of receber is one that enviarCobranca
// picks up once it is overdue, so each test case departs from that in one respect and the reason
// for its exclusion stays clear.
class Cobranca : public AmbienteFinanceiro {
protected:
    // Defaults: open ("A"), selected ("S"), company 1. The customer must already exist in PESSOA
    // with a WhatsApp number, or the row yields no message.
    void receber(int codigo, int cliente, const QDate& vencimento, const char* restante, const char* situacao = "A",
                 const char* flag = "S", int empresa = 1)
    {
        // The amount is bound twice, to VALOR and to VL_RESTANTE, so the row starts with nothing
        // paid. The list of values follows the order of the question marks; the literals 'D' and
        // 'T' take none.
        sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VL_RESTANTE, SITUACAO, FLAG, FKEMPRESA, TIPO) "
            "VALUES (?, CURRENT_DATE, ?, 'D', ?, ?, ?, ?, ?, ?, 'T')",
            {codigo, cliente, QString::fromLatin1(restante), vencimento, QString::fromLatin1(restante), QString::fromLatin1(situacao),
             QString::fromLatin1(flag), empresa});
    }
};

// The separator is a backslash followed by the letter n, two characters, not a line break. Between
// date and amount stand two spaces, and 1234.56 comes out as "1.234,56".
TEST(TextoCobranca, UmaLinhaPorParcelaUnidasPorBarraN)
{
    EXPECT_EQ(textoCobranca({{QDate(2026, 3, 5), Currency::fromInt(150)}, {QDate(2026, 3, 10), *Currency::parse(QStringLiteral("1234.56"))}}),
              QStringLiteral("05/03/2026  R$ 150,00\\n10/03/2026  R$ 1.234,56"));
}

// Seven receivables, of which five each fail one condition. The two that remain belong to customer
// 20 and are merged into one message, so the count returned is of messages, not of installments.
TEST_F(Cobranca, MensagemSoParaAtrasadasSelecionadasComWhatsappDeOnzeDigitos)
{
    // Due dates are counted from today so that the overdue rows are overdue on whatever day the
    // test runs.
    const QDate hoje = QDate::currentDate();
    receber(1, 20, hoje.addDays(-20), "150.00");
    receber(2, 20, hoje.addDays(-15), "1234.56");
    receber(3, 20, hoje.addDays(2), "99.00"); // not due yet
    receber(4, 20, hoje.addDays(-30), "80.00", "T"); // paid
    receber(5, 20, hoje.addDays(-30), "70.00", "A", "N"); // not selected
    receber(6, 20, hoje.addDays(-30), "60.00", "A", "S", 2); // another company's
    receber(7, 21, hoje.addDays(-10), "10.00"); // no WhatsApp number
    // Customer 0 means no particular customer. Receivables 1 and 2 give one message for customer
    // 20, hence 1 and not 2.
    EXPECT_EQ(enviarCobranca(dados, 0), 1);
    ASSERT_EQ(contar("SELECT COUNT(*) FROM MENSAGEM_ZAP"), 1);
    // Earliest due date first: 20 days ago, then 15 days ago. The dates are formatted here because
    // they move with the day of the run.
    EXPECT_EQ(texto("SELECT MENSAGEM FROM MENSAGEM_ZAP"),
              hoje.addDays(-20).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  R$ 150,00\\n")
                  + hoje.addDays(-15).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  R$ 1.234,56"));
    // The greeting is kept in MENSAGEM_PADRAO, apart from the list of installments in MENSAGEM.
    // Joining the columns in SQL also catches a NULL in one of them, since it would make the whole
    // result NULL.
    EXPECT_EQ(texto("SELECT STATUS || '|' || ORIGEM || '|' || EMPRESA || '|' || NOME || '|' || MENSAGEM_PADRAO FROM MENSAGEM_ZAP"),
              QStringLiteral("PENDENTES|RECEBER|LOJA CENTRO|ZE|PREZADO CLIENTE, CONSTAM EM ABERTO:"));
    // The country code 55 is put before the eleven digits 19991234567. Only the start of the
    // column is compared.
    EXPECT_TRUE(texto("SELECT FONE FROM MENSAGEM_ZAP").startsWith(QStringLiteral("5519991234567")));
}

// Two exclusions that apply when no customer is chosen: a number that is not eleven characters
// long, and a customer code above 99999.
TEST_F(Cobranca, NumerosForaDoPadraoECodigosAltosFicamDeFora)
{
    const QDate venceu = QDate::currentDate().addDays(-3);
    sql("UPDATE PESSOA SET WHATSAPP = '1999123456' WHERE CODIGO = 21"); // 10 characters
    // 100000 is the first code past the limit, and its number has the full eleven digits, so the
    // code alone keeps this customer out.
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CLI, WHATSAPP) VALUES (100000, 'LONGE', 'LONGE', 'S', '11987654321')");
    receber(1, 21, venceu, "10.00");
    receber(2, 100000, venceu, "10.00");
    // Emptied so that the last message read below comes from this call.
    dialogos.registros.clear();
    // This overload reports through the dialogs and returns success or failure instead of a count.
    // With customer 0 it ends in success even though no row was queued.
    EXPECT_TRUE(enviarCobranca(dados, dialogos, 0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Contas enviadas para lista de cobrança!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MENSAGEM_ZAP"), 0);
    // Chosen by code, the customer above 99999 is reached.
    EXPECT_EQ(enviarCobranca(dados, 100000), 1);
    // Nothing selected for this customer.
    EXPECT_FALSE(enviarCobranca(dados, dialogos, 20));
    // Customer 20 has no receivable in this test, so a call for that customer returns false and
    // shows the error text.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Erro:\r\nSelecione as parcelas!\r\nEntre em contato com o suporte e peça atualização para o whatsapp!"));
}

// Adds two receivables of customer 20, one already numbered and one not. The bank settings are
// left to configurar, so that a test can also run without them.
class Boletos : public Cobranca {
protected:
    void SetUp() override
    {
        Cobranca::SetUp();
        receber(1, 20, QDate(2026, 8, 10), "100.00");
        // 123 is the number that new ones follow: receivable 2 gets 124 both without settings and
        // with the 200 that configurar writes to NUMERO_BOLETO.
        sql("UPDATE CRECEBER SET TIPO = 'B', NBOLETO = 123 WHERE CODIGO = 1");
        receber(2, 20, QDate(2026, 9, 10), "250.75"); // a "CARTEIRA" without a number
        // Answers No to the question about e-mailing the slips, which comes after printing.
        dialogos.confirmacoes = {false};
    }
    // Writes the settings row of company 1. It is an INSERT, so call it once per test; changing
    // the bank later takes an UPDATE.
    void configurar(int codigoBanco)
    {
        sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, CONVENIO, CARTEIRA, ESPECIEDOC, "
            "COBMOEDA, LOCALPAGTO, INSTRUCAO1, NUMERO_BOLETO) VALUES (1, ?, 1234, '5', '12345', '6', '1234567', '17', 'DM', 'R$', "
            "'PAGAVEL EM QUALQUER BANCO', 'NAO RECEBER APOS 30 DIAS', 200)",
            {codigoBanco});
    }
};

// imprimir numbers the receivables first and reads the settings afterwards. Without settings it
// throws, shows no slip and leaves the numbers already given in the table.
TEST_F(Boletos, SemConfiguracaoNumeraMasNaoImprime)
{
    ImpressaoBoletos b(dados, dialogos);
    int mostrados = 0;
    b.mostrar = [&](const relatorio::Documento&) { ++mostrados; };
    try {
        b.imprimir({1, 2});
        // Reached only if imprimir returned without throwing.
        FAIL();
    } catch (const Erro& e) {
        // The text is compared with the shared function and then searched for the menu path, so a
        // change of the function that drops the path is noticed too.
        EXPECT_EQ(e.mensagem(), financeiro::mensagemSemConfiguracao());
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Boleto > Configuração"))) << "says where the settings are made";
    }
    EXPECT_EQ(mostrados, 0);
    // The numbers given before the settings were read stay.
    EXPECT_EQ(texto("SELECT TIPO || NBOLETO FROM CRECEBER WHERE CODIGO = 2"), QStringLiteral("B124"));
    // A receivable that already has a number keeps it: 123 is not replaced.
    EXPECT_EQ(texto("SELECT TIPO || NBOLETO FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("B123"));
}

// For bank 1 the wallet goes in front of the slip number, for another bank code the number stands
// alone.
TEST_F(Boletos, NossoNumeroComCarteiraSoNoBancoDoBrasil)
{
    configurar(1);
    ImpressaoBoletos b(dados, dialogos);
    b.mostrar = [](const relatorio::Documento&) {};
    EXPECT_EQ(b.imprimir({1, 2}), 2);
    // A reference into the list held by b, so b must outlive it.
    const auto& lista = b.configuracao()->boleto().ListadeBoletos;
    ASSERT_EQ(lista.Count(), 2);
    // Wallet 17 and number 123 give 17123. Comparing as an integer ignores the zeros used for
    // padding.
    EXPECT_EQ(lista[0].NossoNumero().toLongLong(), 17123); // the wallet in front, padded to the bank's width
    EXPECT_EQ(lista[0].NumeroDocumento, QStringLiteral("123"));
    EXPECT_EQ(lista[1].NumeroDocumento, QStringLiteral("124"));
    EXPECT_EQ(lista[1].ValorDocumento(), *Currency::parse(QStringLiteral("250.75")));
    EXPECT_EQ(lista[0].Sacado().NomeSacado, QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(lista[0].LocalPagamento, QStringLiteral("PAGAVEL EM QUALQUER BANCO"));
    // The question is the last dialog recorded, so the No ended the matter without asking for an
    // address.
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja enviar boleto(s) para o email do cliente?"));

    sql("UPDATE CBR_CONFIG SET CODBANCO = 104");
    // A new object, whose list holds just the title printed through it.
    ImpressaoBoletos c(dados, dialogos);
    c.mostrar = [](const relatorio::Documento&) {};
    dialogos.confirmacoes = {false};
    try {
        c.imprimir({1});
    } catch (const Erro&) {
        // A bank whose slip layout is not built yet refuses to lay the slip out; the title
        // was filled before.
    }
    // Checked whether or not imprimir threw, because the title is added before the layout is
    // attempted.
    ASSERT_EQ(c.configuracao()->boleto().ListadeBoletos.Count(), 1);
    EXPECT_EQ(c.configuracao()->boleto().ListadeBoletos[0].NossoNumero().toLongLong(), 123);
}

// Prints one slip, mails it to a typed address, then reads the PDF back with outside programs and
// compares what they see with the values the bank class computes.
TEST_F(Boletos, BoletoImpressoTemLinhaDigitavelECodigoDeBarrasLegivel)
{
    configurar(1);
    ImpressaoBoletos b(dados, dialogos);
    relatorio::Documento doc;
    // The document is copied, since it is used after imprimir has returned.
    b.mostrar = [&](const relatorio::Documento& d) { doc = d; };
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("ze@exemplo.com.br")};
    QString enviadoPara;
    QByteArray anexo;
    b.enviarEmail = [&](const QString& para, const QString& nome, const QByteArray& pdf) {
        enviadoPara = para + u'/' + nome;
        anexo = pdf;
        return QString();
    };
    ASSERT_EQ(b.imprimir({1}), 1);
    EXPECT_EQ(enviadoPara, QStringLiteral("ze@exemplo.com.br/JOSE DA SILVA"));
    EXPECT_TRUE(anexo.startsWith("%PDF"));
    const auto& t = b.configuracao()->boleto().ListadeBoletos[0];
    // The bar code is built from the title and the typeable line from the bar code, so both must
    // be found on the same printed slip.
    const QString barras = b.configuracao()->boleto().Banco().MontarCodigoBarras(t);
    const QString linha = b.configuracao()->boleto().Banco().MontarLinhaDigitavel(barras, &t);
    ASSERT_EQ(barras.size(), 44);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("boleto.pdf"));
    // With the variable set, a copy of the slip is kept outside the temporary directory, which is
    // deleted at the end of the test.
    if (!qEnvironmentVariable("QUOREL_CAPTURA").isEmpty())
        relatorio::salvarPdf(doc, qEnvironmentVariable("QUOREL_CAPTURA") + QStringLiteral("/i32-boleto.pdf"));
    relatorio::salvarPdf(doc, pdf);
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program could not be started, so a missing pdftotext fails here and not
    // in the comparisons below.
    ASSERT_TRUE(texto.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    // -layout pads columns with spaces; simplified turns each run of white space into one space so
    // that the line can be searched.
    const QString lido = QString::fromUtf8(texto.readAllStandardOutput()).simplified();
    EXPECT_TRUE(lido.contains(linha)) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("JOSE DA SILVA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("100,00")));
    EXPECT_TRUE(lido.contains(QStringLiteral("NAO RECEBER APOS 30 DIAS")));
    QProcess png;
    // pdftoppm adds ".png" to the name given, and -singlefile leaves out the page number, which
    // makes the file boleto.png as read below.
    png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("boleto"))});
    ASSERT_TRUE(png.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    QProcess zbar;
    // --raw prints the digits without the name of the code type in front. The output ends in a
    // line break, hence contains and not equality.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir.filePath(QStringLiteral("boleto.png"))});
    ASSERT_TRUE(zbar.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_TRUE(QString::fromUtf8(zbar.readAllStandardOutput()).contains(barras));
}

// Sends through a real SMTP conversation with a local server, first without the company's address
// and then with it.
TEST_F(Boletos, BoletoPorEmailDaContaDaEmpresa)
{
    configurar(1);
    ServidorSmtpTeste smtp;
    dados.FEmail.servidor = QStringLiteral("127.0.0.1");
    // The port is read from the running server instead of being fixed.
    dados.FEmail.porta = QString::number(smtp.porta());
    dados.FEmail.usuario = QStringLiteral("loja@exemplo.com.br");
    dados.FEmail.Senha = QStringLiteral("segredo");
    // Without the company's own address nothing is sent, and the operator is told.
    {
        ImpressaoBoletos semEmail(dados, dialogos);
        semEmail.mostrar = [](const relatorio::Documento&) {};
        dialogos.confirmacoes = {true};
        dialogos.respostas = {QStringLiteral("ze@exemplo.com.br")};
        // The slip still counts as printed: the missing address stops the mail only.
        ASSERT_EQ(semEmail.imprimir({1}), 1);
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("E-mail da empresa não configurado: boletos não enviados."));
        EXPECT_TRUE(smtp.mensagens().isEmpty());
    }
    sql("UPDATE EMPRESA SET EMAIL = 'loja@exemplo.com.br' WHERE CODIGO = 1");
    ImpressaoBoletos b(dados, dialogos);
    b.mostrar = [](const relatorio::Documento&) {};
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("ze@exemplo.com.br")};
    ASSERT_EQ(b.imprimir({1, 2}), 2);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Email:")) << "no error was shown after the prompt";
    // Two slips printed together leave in one message with one PDF attached.
    ASSERT_EQ(smtp.mensagens().size(), 1);
    const MensagemSmtp recebida = smtp.mensagens().first();
    EXPECT_EQ(recebida.para, QList<QByteArray> {"ze@exemplo.com.br"});
    const MimeDecodificado lido = decodificarMime(recebida.dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("Boleto -JOSE DA SILVA"));
    ASSERT_EQ(lido.anexos.size(), 1);
    EXPECT_EQ(lido.anexos[0].nome, QStringLiteral("boleto.pdf"));
    EXPECT_TRUE(lido.anexos[0].conteudo.startsWith("%PDF-")) << "the slip as a PDF";
}

} // namespace
} // namespace quorel::teste
