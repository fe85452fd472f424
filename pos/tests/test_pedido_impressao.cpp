// The sale printouts: the order on the terminal's roll judged by the virtual receipt printer, its
// fixed-width fields and number masks, tickets per unit, the payment summary, and the A4 order.
#include "base/home.h"
#include "pos/printing/impressao.h"
#include "pos/payment/parcelas.h"
#include "pos/printing/pedido_impressao.h"
#include "pos/tests/ambiente_pagamento.h"
#include "testsupport/julgamento_recibo.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::ImpressaoPedido;
using pos::PagamentoLogica;

// Pins the pure text helpers the printouts are built from. No database is needed, so a failure
// here points at a mask or a field width and not at the sale.
TEST(FormatosDoPedido, CamposMascarasEQuantidades)
{
    EXPECT_EQ(pos::formatoPedido(*Currency::parse(u"1234.5"), QStringLiteral("0.00")), QStringLiteral("1234,50"));
    EXPECT_EQ(pos::formatoPedido(*Currency::parse(u"1234.5"), QStringLiteral(",0.00")), QStringLiteral("1.234,50"));
    // In this mask the two zeros before the decimal point are a minimum and not a width: 5 is
    // padded to "05,00", while 1234.56 on the next line keeps all its digits and gains the
    // thousands point.
    EXPECT_EQ(pos::formatoPedido(*Currency::parse(u"5"), QStringLiteral("###,##00.00")), QStringLiteral("05,00"));
    EXPECT_EQ(pos::formatoPedido(*Currency::parse(u"1234.56"), QStringLiteral("###,##00.00")), QStringLiteral("1.234,56"));
    EXPECT_EQ(pos::formatoPedido(*Currency::parse(u"7.5"), QStringLiteral("##00.00")), QStringLiteral("07,50"));
    EXPECT_EQ(pos::textoQuantidade(*Currency::parse(u"2.5")), QStringLiteral("2,5"));
    EXPECT_EQ(pos::textoQuantidade(*Currency::parse(u"3")), QStringLiteral("3"));
    // A field that overflows is cut at the width and not wrapped: the 26 characters end inside
    // "QUILOS". This keeps the columns to its right in place.
    EXPECT_EQ(pos::campoEsquerda(QStringLiteral("ARROZ TIPO 1 PACOTE 5 QUILOS"), 26), QStringLiteral("ARROZ TIPO 1 PACOTE 5 QUIL"));
    // Overflow drops the tail here too, even in a right-aligned field: nine digits in a width of 8
    // lose the final 9, not the leading 1.
    EXPECT_EQ(pos::campoDireita(QStringLiteral("123456789"), 8), QStringLiteral("12345678"));
    // The text has 13 characters, so 7 are left to fill out of 20. An odd remainder puts the extra
    // asterisk on the right: 3 before, 4 after.
    EXPECT_EQ(pos::centralizado(QStringLiteral("NOTA No. 0012"), 20), QStringLiteral("***NOTA No. 0012****"));
}

// A laid-out report read back from its PDF (kept in QUOREL_CAPTURA when set, for a look).
QString textoDoPdf(const relatorio::Documento& doc, const QString& nome)
{
    // The folder and the PDF in it vanish when the function returns, which is why the text is read
    // out first. Only a PDF redirected to the capture folder stays.
    QTemporaryDir dir;
    QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
    const QString captura = qEnvironmentVariable("QUOREL_CAPTURA");
    if (!captura.isEmpty())
        pdf = captura + u'/' + nome + QStringLiteral(".pdf");
    relatorio::salvarPdf(doc, pdf);
    QProcess t;
    // "-layout" keeps words that share a printed line together on one line of text, and the final
    // "-" sends the text to standard output, where it is read below. If the tool can't start, the
    // result is an empty string and the callers' searches fail.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    t.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

// Fixture for a sale with known client, items and totals, on a terminal whose printer port is a
// file. Tests change single columns from this starting point, mostly the printer type and the
// ticket flag.
class Pedido : public AmbientePagamento {
protected:
    QString pasta;

    void SetUp() override
    {
        AmbientePagamento::SetUp();
        // The description has 37 characters and its first 26 end exactly after "EXTRA", so a test
        // can tell the cut field of the order from the full text of the ticket. The flag 'S' makes
        // this product issue tickets unless a test turns it off.
        sql("UPDATE PRODUTO SET DESCRICAO = 'CAFE TORRADO E MOIDO EXTRA FORTE 500G', IMPRIME_TICKET = 'S' WHERE CODIGO = 2");
        sql("UPDATE PESSOA SET ENDERECO = 'RUA B', NUMERO = '7', BAIRRO = 'VILA', MUNICIPIO = 'CAMPINAS', UF = 'SP', "
            "CEP = '13000000', FONE1 = '1933330000' WHERE CODIGO = 20");
        sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
        // A quantity of 2.5 lies halfway between two ticket counts, and it also shows a decimal
        // quantity on the roll. The header is then set to 90 by hand, because a plain UPDATE of
        // the item does not recalculate it here.
        sql("UPDATE VENDAS_DETALHE SET QTD = 2.5, VALOR_ITEM = 50, TOTAL = 50 WHERE FKVENDA = ? AND ITEM = 2", {venda});
        sql("UPDATE VENDAS_MASTER SET SUBTOTAL = 90, TOTAL = 90 WHERE CODIGO = ?", {venda});
        // The printer's file lives in a short lower-case folder (ports are read in lower case).
        pasta = QDir::tempPath() + QStringLiteral("/qp32-%1").arg(QCoreApplication::applicationPid());
        // The process number keeps parallel test programs apart, but it can come round again, so
        // leftovers under the same name are removed before the folder is made.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // With no WHERE, the setting applies to every terminal row. The 42 columns must agree with
        // the width given to the virtual printer in julgar, and the single copy is what lets the
        // tests expect one paper cut.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', COLUNAS = 42, NVIAS = 1, IMPRIME = 'N', "
            "USAGAVETA = 'N', PORTA = ?",
            {QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
    }
    void TearDown() override
    {
        // The process number is the same for all tests of one run, so a file left here could be
        // read by the next test as its own printout.
        QDir(pasta).removeRecursively();
        AmbientePagamento::TearDown();
    }
};

// The roll's bytes of the last job, judged by the virtual printer.
ReciboJulgado julgar(const QString& pasta, QTemporaryDir& j)
{
    // When nothing was printed the file can't be opened and a default result comes back, so
    // callers check ok before they look at the lines. The caller owns the working folder, which
    // therefore still exists while the result is examined.
    QFile bin(pasta + QStringLiteral("/saida.bin"));
    if (!bin.open(QIODevice::ReadOnly))
        return {};
    return julgarRecibo(bin.readAll(), j.path(), 42);
}

TEST_F(Pedido, PedidoNaBobinaLidoPelaImpressoraVirtual)
{
    // A ticket would be a later job and overwrite the port's file, so tickets are turned off to
    // leave the order as the last thing printed.
    sql("UPDATE PRODUTO SET IMPRIME_TICKET = 'N' WHERE CODIGO = 2");
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    // Paying 100.00 for a sale of 90.00 gives the change of 10,00 expected on the roll below.
    p.definirValor(0, c("100.00"));
    ASSERT_TRUE(p.btnConcluirClick()) << dialogos.mensagens().join(u'|').toStdString();
    {
        pos::TDMImpressao impressao(dados);
        p.impressao = &impressao;
        p.entrega = true;
        p.btnPedidoClick();
        // The printer is deactivated before its file is read back, so that the judge gets a
        // finished job.
        impressao.VORaPosPrinter1.Desativar();
    }
    EXPECT_TRUE(p.vFinalizou);
    // The two columns are joined to be checked at once: 'F' for the finished sale and 'N' in
    // FLAG_NFCE.
    EXPECT_EQ(texto("SELECT SITUACAO || FLAG_NFCE FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("FN"));
    EXPECT_FALSE(dialogos.mensagens().contains(QStringLiteral("Erro ao imprimir!")));
    // The last job's text beside the program.
    QFile traco(Home::caminho(QStringLiteral("caixa.txt")));
    ASSERT_TRUE(traco.open(QIODevice::ReadOnly));
    // This file holds the text with its formatting tags still in it, before they become printer
    // commands, so the heading is compared with its tags and exact spacing.
    EXPECT_TRUE(QString::fromLatin1(traco.readAll()).contains(QStringLiteral("<c>COD  PRODUTO                   QTD      VALOR     TOTAL</c>")));

    QTemporaryDir j;
    const ReciboJulgado jr = julgar(pasta, j);
    ASSERT_TRUE(jr.ok) << qPrintable(jr.erro);
    const QString todo = jr.linhas.join(QLatin1Char('\n'));
    SCOPED_TRACE(todo.toStdString());
    QStringList aparadas;
    for (const QString& l : jr.linhas)
        aparadas << l.trimmed();
    EXPECT_TRUE(aparadas.contains(QStringLiteral("LOJA CENTRO")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("RUA DAS FLORES,120")));
    EXPECT_TRUE(todo.contains(QStringLiteral("NOTA No. %1").arg(venda, 4, 10, QChar(u'0'))));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Cliente...: 0020=>JOSE DA SILVA")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Endereco..: RUA B,7")));
    EXPECT_TRUE(todo.contains(QStringLiteral("CAFE TORRADO E MOIDO EXTRA")));
    EXPECT_FALSE(todo.contains(QStringLiteral("EXTRA FORTE"))) << "descriptions are cut at 26 characters";
    EXPECT_TRUE(todo.contains(QStringLiteral("2,5")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("SubtTotal..: 90,00")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Total......: 90,00")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Valor Pago.: 100,00")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Troco......: 10,00")));
    EXPECT_TRUE(todo.contains(QStringLiteral("DINHEIRO............: 100,00")));
    EXPECT_TRUE(todo.contains(QStringLiteral("DOCUMENTO NAO FISCAL")));
    EXPECT_TRUE(todo.contains(QStringLiteral("**Obrigado Pela Preferência**"))) << "accents in the printer's code page";
    // One copy and no ticket means exactly one cut. A second one would mean that the job held more
    // than the order.
    EXPECT_EQ(todo.count(QStringLiteral("CUT")), 1);
}

TEST_F(Pedido, TicketDoProdutoSaiDepoisDoPedido)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    ASSERT_TRUE(p.btnConcluirClick());
    {
        pos::TDMImpressao impressao(dados);
        p.impressao = &impressao;
        p.btnPedidoClick();
        impressao.VORaPosPrinter1.Desativar();
    }
    // Each job rewrites the port's file: the last one is the second ticket.
    QTemporaryDir j;
    const ReciboJulgado jr = julgar(pasta, j);
    ASSERT_TRUE(jr.ok) << qPrintable(jr.erro);
    const QString todo = jr.linhas.join(QLatin1Char('\n'));
    SCOPED_TRACE(todo.toStdString());
    // The number is the sale times 100 plus 2, padded to at least four digits: sale 12 would print
    // 1202.
    EXPECT_TRUE(todo.contains(QStringLiteral("TICKET No. %1").arg(venda * 100 + 2, 4, 10, QChar(u'0'))));
    EXPECT_TRUE(todo.contains(QStringLiteral("Vendedor:BALCAO")));
    // The ticket carries all 37 characters of the description, which fit in the 42 columns, unlike
    // the order's field of 26.
    EXPECT_TRUE(todo.contains(QStringLiteral("CAFE TORRADO E MOIDO EXTRA FORTE 500G")));
    EXPECT_EQ(todo.count(QStringLiteral("CUT")), 1);
    QFile ticket(Home::caminho(QStringLiteral("ticket.txt")));
    ASSERT_TRUE(ticket.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ticket.readAll().contains("TICKET No."));
    ImpressaoPedido ip(dados);
    EXPECT_EQ(ip.tickets(venda, 42).size(), 2) << "2.5 units: two tickets";
}

TEST_F(Pedido, SemImpressoraAtivaAvisaEFinalizaMesmoAssim)
{
    // The sale is concluded under another printer type, and only then is the terminal pointed at a
    // file in a folder that does not exist. The failure therefore belongs to the order's printout
    // alone.
    sql("UPDATE VENDAS_TERMINAIS SET PORTA = ''");
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '3'");
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    ASSERT_TRUE(p.btnConcluirClick());
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', PORTA = 'FILE:/nao/existe/aqui.bin'");
    // Scripts a yes for the confirmation dialog, since no one is there to answer it.
    dialogos.confirmacoes = {true};
    p.btnPedidoClick();
    EXPECT_TRUE(dialogos.mensagens().contains(QStringLiteral("Erro ao imprimir!")));
    // A failed printout must not hold back the sale: the error is shown, yet the sale still ends
    // with status 'F'.
    EXPECT_TRUE(p.vFinalizou);
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("F"));
}

TEST_F(Pedido, TicketsArredondamMetadeParaPar)
{
    ImpressaoPedido ip(dados);
    sql("UPDATE VENDAS_DETALHE SET QTD = 3.5 WHERE FKVENDA = ? AND ITEM = 2", {venda});
    // Together with the 2.5 that gives two tickets in the test above, 3.5 giving four pins
    // rounding half to even. Truncation would give 3 here, and rounding half up would give 3
    // there.
    EXPECT_EQ(ip.tickets(venda, 42).size(), 4);
    sql("UPDATE VENDAS_DETALHE SET QTD = 0 WHERE FKVENDA = ? AND ITEM = 2", {venda});
    EXPECT_EQ(ip.tickets(venda, 42).size(), 0);
    // A pre-sale order prints neither the totals of the cash nor the payments.
    const QStringList pre = ip.linhasPedido(venda, false, false, 42);
    EXPECT_FALSE(pre.join(u'\n').contains(QStringLiteral("SubtTotal")));
    EXPECT_FALSE(pre.join(u'\n').contains(QStringLiteral("Forma de pagamento")));
    // The total is still 90,00 although item 2 now has quantity 0, because this test changes only
    // QTD and leaves the stored amounts alone.
    EXPECT_TRUE(pre.join(u'\n').contains(QStringLiteral("Total......: 90,00")));
}

TEST_F(Pedido, ResumoDosPagamentosEPedidoA4)
{
    PagamentoLogica p(dados, dialogos);
    ASSERT_TRUE(p.abrir(venda));
    // Nothing was typed yet: on opening, the whole 90,00 is already proposed as cash.
    EXPECT_EQ(p.Parcelas(), QStringLiteral("|DINHEIRO:90,00|"));
    // Type '1' sends the order to the A4 report in place of the roll, so the callback below
    // receives it and no printer object is needed.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    ASSERT_TRUE(p.btnConcluirClick());
    QString modelo;
    relatorio::Dados dadosA4;
    relatorio::Variaveis variaveis;
    // The arguments are copied out because the report is laid out only after the click has
    // returned. If the callback is never called, modelo stays empty and the first check below
    // fails.
    p.imprimirA4 = [&](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        modelo = m;
        dadosA4 = d;
        variaveis = v;
    };
    p.btnPedidoClick();
    EXPECT_EQ(modelo, QStringLiteral("RelPedidoVenda.fr3"));
    EXPECT_EQ(texto("SELECT FORMA_PAGAMENTO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("|DINHEIRO:90,00|"));
    // A variable that is not defined reads as an empty text, so it fails the comparison instead of
    // breaking the test. The expected values begin with a space.
    EXPECT_EQ(variaveis(QStringLiteral("FPG")).value_or(QString()), QStringLiteral(" TOTAL:90,00"));
    EXPECT_EQ(variaveis(QStringLiteral("FFPG")).value_or(QString()), QStringLiteral(" DINHEIRO:90,00"));
    // The A4 order laid out and read back from its PDF.
    const QString lido = textoDoPdf(relatorio::prepararRelatorio(modelo, dadosA4, variaveis), QStringLiteral("i33-pedido-a4"));
    EXPECT_TRUE(lido.contains(QStringLiteral("JOSE DA SILVA"))) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("CAFE TORRADO E MOIDO")));
    EXPECT_TRUE(lido.contains(QStringLiteral("DINHEIRO:90,00")));
}

TEST_F(Pedido, CarneDasParcelasLidoDoPdf)
{
    // The fields are filled in before abrir, which works from them: 90.00 in 3 instalments every
    // 30 days gives 30,00 each, the last one due after 90 days.
    pos::ParcelasLogica p(dados, dialogos);
    p.eOpcao = QStringLiteral("F");
    p.idVenda = venda;
    p.idForma = 3;
    p.idCliente = 20;
    p.idvendedor = 2;
    p.vValor = c("90.00");
    p.total = QStringLiteral("90,00");
    p.parcelas = QStringLiteral("3");
    p.intervalo = QStringLiteral("30");
    dialogos.confirmacoes = {true};
    p.abrir();
    ASSERT_TRUE(p.checarCarne());
    for (const char* modelo : {"Carne.fr3", "CarneBobina.fr3"}) {
        // Both layouts are fed from the same data. The part of the name before the dot keeps their
        // captured PDFs apart: "i33-Carne" and "i33-CarneBobina".
        const QString lido = textoDoPdf(relatorio::prepararRelatorio(QString::fromLatin1(modelo), p.dadosCarne()),
                                        QStringLiteral("i33-") + QString::fromLatin1(modelo).section(u'.', 0, 0));
        SCOPED_TRACE(lido.toStdString());
        EXPECT_TRUE(lido.contains(QStringLiteral("JOSE DA SILVA")));
        EXPECT_TRUE(lido.contains(QStringLiteral("%1/3").arg(venda)));
        EXPECT_TRUE(lido.contains(QStringLiteral("30,00")));
        EXPECT_TRUE(lido.contains(QStringLiteral("BALCAO")));
        // Three intervals of 30 days lead to the last due date, so finding it shows that the third
        // instalment was printed too.
        EXPECT_TRUE(lido.contains(QDate::currentDate().addDays(90).toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

} // namespace
} // namespace quorel::teste
