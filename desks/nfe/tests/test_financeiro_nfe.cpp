// The money side of an NF-e on a real database: instalments, their check, the cash-book row of
// an authorised NF-e and the bank slips (their PDF read by pdftotext, their bar codes by zbarimg).
#include "desks/nfe/financeiro_nfe.h"
#include "desks/nfe/tela_nfe.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "report/pintor.h"
#include "testsupport/captura.h"
#include "testsupport/juizes_pdf.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// The fixture adds to the common database what the money side needs, plus NF-e 50 with number 123,
// total 100.00 and payment in instalments. The tests call FinanceiroNFe or GeraCaixa on it and
// compare the rows written to CRECEBER and CAIXA.
class FinanceiroNFeBanco : public AmbienteNFe {
protected:
    void SetUp() override
    {
        // The base class must run first, because the inserts below need the rows of company 1 and
        // person 1 that they update.
        AmbienteNFe::SetUp();
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, INTERVALO) VALUES (1, 'DINHEIRO', 'D', 0)");
        // This is the form the instalments pick up: its code 4 appears in FPG_VENDA, and its
        // interval of 30 sets the days between due dates.
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, INTERVALO) VALUES (4, 'CREDIARIO', 'F', 30)");
        // These codes come back in the cash-book row: plan 7 in FKPLANO, account 2 in FKCONTA and
        // payment form 1 in FPG.
        sql("UPDATE EMPRESA SET ID_PLANO_VENDA = 7, ID_CAIXA_GERAL = 2, COD_FPG_DINHEIRO = 1 WHERE CODIGO = 1");
        sql("UPDATE PESSOA SET ENDERECO = 'Rua das Flores', NUMERO = '100', BAIRRO = 'Centro', MUNICIPIO = 'SAO PAULO', "
            "CEP = '01001000', EMAIL1 = 'maria@exemplo.test' WHERE CODIGO = 1");
        nfe(50, 123, "100.00", 1);
    }

    // The row is written straight to the table, without the editor, so a test can start from a
    // payment form or total of its choice. Subtotal and total are the same, and without a sale the
    // default QVariant stores NULL in FKVENDA.
    void nfe(int codigo, int numero, const char* total, int indPag, const QVariant& fkVenda = {})
    {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA, ID_CLIENTE, SITUACAO, SUBTOTAL, TOTAL, INDPAG, FKVENDA, DINHEIRO) "
            "VALUES (?, ?, '1', 1, 1, '1', ?, ?, ?, ?, 0)",
            {codigo, numero, QString::fromLatin1(total), QString::fromLatin1(total), indPag, fkVenda});
    }

    QString texto(const char* consulta) { return valor(consulta).toString(); }

    // Each instalment becomes one line of text, so a whole set is compared at once and a
    // difference shows in full. The order is that of creation. SITUACAO, TIPO and REMESSA are
    // joined without a separator, so "ATN" is A, T and N.
    QStringList linhasReceber(int nfe)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DOC, DTVENCIMENTO, VALOR, VL_RESTANTE, HISTORICO, FPG_VENDA, SITUACAO, TIPO, "
                                                            "REMESSA, FKCLIENTE FROM CRECEBER WHERE FK_NFE = ? ORDER BY CODIGO"),
                                             {nfe});
        while (q.next())
            r << QStringLiteral("%1|%2|%3|%4|%5|%6|%7%8%9|%10")
                     .arg(q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate),
                          Currency::fromDouble(q.value(2).toDouble()).toString(2), Currency::fromDouble(q.value(3).toDouble()).toString(2),
                          q.value(4).toString(), q.value(5).toString(), q.value(6).toString().trimmed(), q.value(7).toString().trimmed(),
                          q.value(8).toString().trimmed())
                     .arg(q.value(9).toInt());
        return r;
    }
};

// 100.00 in three parts is 33.33 each with 0.01 left, which goes to the first: 33.34. The parts
// must add up to the total exactly, because ChecaParcela compares the two.
TEST_F(FinanceiroNFeBanco, CemEmTresParcelasComResto)
{
    FinanceiroNFe f(dados, dialogos);
    // The fixed date keeps the due dates predictable. Steps of 30 days, not calendar months, lead
    // from 13 December to 12 January, 11 February and 13 March, across the turn of the year.
    const QDate hoje(2026, 12, 13);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerarParcelas(50, QStringLiteral("3"), hoje));
    EXPECT_EQ(dialogos.registros.first().texto, QStringLiteral("Deseja Gerar Parcelas?"));
    EXPECT_EQ(linhasReceber(50), (QStringList {QStringLiteral("123/001|2027-01-12|33.34|33.34|REF. NFe Nº123|4|ATN|1"), QStringLiteral("123/002|2027-02-11|33.33|33.33|REF. NFe Nº123|4|ATN|1"), QStringLiteral("123/003|2027-03-13|33.33|33.33|REF. NFe Nº123|4|ATN|1")}));
    EXPECT_EQ(dinheiro("SELECT DINHEIRO FROM NFE_MASTER WHERE CODIGO = 50"), Currency());
    EXPECT_TRUE(f.ChecaParcela(50));

    // One instalment of a small NF-e keeps its own value as what remains.
    nfe(51, 124, "10.00", 2);
    dialogos.confirmacoes = {true};
    // With no quantity given, one instalment for the whole amount is made.
    ASSERT_TRUE(f.gerarParcelas(51, QString(), hoje));
    EXPECT_EQ(linhasReceber(51), QStringList {QStringLiteral("124/001|2027-01-12|10.00|10.00|REF. NFe Nº124|4|ATN|1")});

    // A grid change that leaves the sum 0.01 away from the total stops the slips.
    const int primeira = f.parcelas(50).first().codigo;
    // The first instalment was 33.34, so the sum drops to 99.99 and the check has to refuse.
    f.alterarParcela(primeira, QDate(2027, 1, 12), V("33.33"));
    // The question answered earlier is removed, so the comparison below sees just the message of
    // the check.
    dialogos.registros.clear();
    EXPECT_FALSE(f.ChecaParcela(50));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!")});
    // Printing the slips applies the same rule and reports 0 slips.
    EXPECT_EQ(f.boletos(50), 0);
}

TEST_F(FinanceiroNFeBanco, RecusasNaOrdemSemTocarEmNada)
{
    FinanceiroNFe f(dados, dialogos);
    // A "yes" is queued for every attempt, so a false result comes from a refusal and not from the
    // answer. The first message is returned with it; value(0) gives a null string when there is
    // none.
    const auto tentar = [&](const char* quantidade = "2") {
        dialogos.registros.clear();
        dialogos.confirmacoes = {true};
        const bool r = f.gerarParcelas(50, QString::fromLatin1(quantidade));
        return std::make_pair(r, dialogos.mensagens().value(0));
    };
    // The reasons for refusal are set up together and then removed one at a time. Each message
    // therefore shows which check comes first among those that still apply: value, cash book,
    // sale, payment form, then quantity.
    sql("UPDATE NFE_MASTER SET SUBTOTAL = 0, INDPAG = 0, FKVENDA = 9 WHERE CODIGO = 50");
    sql("INSERT INTO CAIXA (CODIGO, FK_NFE, ENTRADA) VALUES (1, 50, 0)");
    // This receivable hangs on sale 9 and not on the NF-e, and still blocks it through FKVENDA.
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, VALOR) VALUES (90, 9, 1, 5)");
    EXPECT_EQ(tentar(), std::make_pair(false, QStringLiteral("Informe o valor da nota!")));
    sql("UPDATE NFE_MASTER SET SUBTOTAL = 100 WHERE CODIGO = 50");
    EXPECT_EQ(tentar(), std::make_pair(false, QStringLiteral("Já existe lançamento no caixa!")));
    sql("DELETE FROM CAIXA");
    EXPECT_EQ(tentar(), std::make_pair(false, QStringLiteral("Operação não permitida!\r\nConta gerada pela Venda nº9")));
    sql("DELETE FROM CRECEBER");
    EXPECT_EQ(tentar(), std::make_pair(false, QStringLiteral("Forma de pagamento selecionada não permite gerar parcelas!\r\n"
                                                             "Escolha À PRAZO em \"Forma de Pgto\" no cabeçalho da nota.")));
    sql("UPDATE NFE_MASTER SET INDPAG = 1 WHERE CODIGO = 50");
    // Text that is not a number and the number 0 get different messages, and the first one quotes
    // what was typed.
    EXPECT_EQ(tentar("x2"), std::make_pair(false, QStringLiteral("Número de parcelas inválido: \"x2\".")));
    EXPECT_EQ(tentar("0"), std::make_pair(false, QStringLiteral("Digite o numero de parcelas ")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER"), 0);

    // An instalment paid in part is never replaced.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerarParcelas(50, QStringLiteral("2")));
    // Of the 50.00 in the second instalment 10.00 has been received. Replacing the set now would
    // lose that payment, so the new quantity is refused and the two rows stay.
    sql("UPDATE CRECEBER SET VRECEBIDO = 10, VL_RESTANTE = 40 WHERE DOC = '123/002'");
    const auto [gerou, mensagem] = tentar("4");
    EXPECT_FALSE(gerou);
    EXPECT_EQ(mensagem, QStringLiteral("Operação não permitida!\r\nExistem parcelas desta nota já recebidas."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = 50"), 2);
    // "No" to the question changes nothing either.
    sql("UPDATE CRECEBER SET VRECEBIDO = 0");
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(f.gerarParcelas(50, QStringLiteral("4")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = 50"), 2);
}

// Replacing instalments that already went into a remittance has effects beyond CRECEBER: the
// remittance of each replaced row is marked as cancelled and its file is deleted.
TEST_F(FinanceiroNFeBanco, GerarDeNovoCancelaARemessaDeCadaParcelaSubstituida)
{
    FinanceiroNFe f(dados, dialogos);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerarParcelas(50, QStringLiteral("2")));
    QTemporaryDir pasta;
    const QString a1 = pasta.filePath(QStringLiteral("r1.rem")), a2 = pasta.filePath(QStringLiteral("r2.rem"));
    // Real files are created because the test checks that they are gone from the disk afterwards.
    for (const QString& a : {a1, a2}) {
        QFile arq(a);
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write("remessa");
    }
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (1, 1, 'R1', 'N')");
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (2, 1, 'R2', 'N')");
    // No instalment refers to R3. It must keep 'N', which shows that cancelling goes by the links
    // of the replaced rows and not by company.
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID, CANCELADA) VALUES (3, 1, 'R3', 'N')");
    sql("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = 'R1', REMESSA_ARQUIVO = ? WHERE DOC = '123/001'", {a1});
    sql("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = 'R2', REMESSA_ARQUIVO = ? WHERE DOC = '123/002'", {a2});
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerarParcelas(50, QStringLiteral("4")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = 50"), 4);
    // Each entry is the identifier followed by its CANCELADA flag, so "R1S" means that R1 was
    // cancelled. The inner query fixes the order before the texts are joined.
    EXPECT_EQ(texto("SELECT LIST(ID_CBR_REMESSA_UUID || CANCELADA, ',') FROM (SELECT * FROM CBR_REMESSA ORDER BY 1)"),
              QStringLiteral("R1S,R2S,R3N"));
    EXPECT_FALSE(QFile::exists(a1));
    EXPECT_FALSE(QFile::exists(a2));
    // Fields 2 and 3 of the line are the value and what remains of it: 100.00 in four parts leaves
    // no cents over.
    EXPECT_EQ(linhasReceber(50).first().section(u'|', 2, 3), QStringLiteral("25.00|25.00"));
}

// GeraCaixa may be called again for the same NF-e, and the second call must find the existing row
// and add nothing.
TEST_F(FinanceiroNFeBanco, CaixaDaNotaAutorizadaUmaVezSo)
{
    sql("UPDATE NFE_MASTER SET DINHEIRO = 0 WHERE CODIGO = 50");
    GeraCaixa(dados, 50);
    GeraCaixa(dados, 50);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50"), 1);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DOC, TIPO_MOVIMENTO, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, FKPLANO, FKCONTA, "
                                                        "FK_CARTAO, FPG, ECARTAO, TRANSFERENCIA, EMPRESA, EMISSAO FROM CAIXA WHERE FK_NFE = 50"));
    // The reads below need a row under the cursor, so the test stops here if there is none.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("123"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("CC"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("NFe Nº 123 MARIA DA SILVA"));
    // The NF-e has no cash amount, and the row is still written, with an entry of 0.
    EXPECT_EQ(q.value(3).toDouble(), 0.0);
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toInt(), 7);
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_EQ(q.value(8).toInt(), 2);
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_EQ(q.value(10).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(q.value(12).toInt(), 1);
    // GeraCaixa takes no date and uses the current day, so a run across midnight could see two
    // different dates here.
    EXPECT_EQ(q.value(13).toDate(), QDate::currentDate());
    // Once it exists, instalments are refused.
    FinanceiroNFe f(dados, dialogos);
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(f.gerarParcelas(50, QStringLiteral("2")));
}

TEST_F(FinanceiroNFeBanco, BoletosDasParcelasComNumeroDaNota)
{
    // NUMERO_BOLETO is the number the first slip gets: the three instalments below become 200, 201
    // and 202.
    sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, CONVENIO, CARTEIRA, ESPECIEDOC, "
        "COBMOEDA, LOCALPAGTO, INSTRUCAO1, NUMERO_BOLETO) VALUES (1, 1, 1234, '5', '12345', '6', '1234567', '17', 'DM', 'R$', "
        "'PAGAVEL EM QUALQUER BANCO', 'NAO RECEBER APOS 30 DIAS', 200)");
    FinanceiroNFe f(dados, dialogos);
    dialogos.registros.clear();
    // Without instalments nothing is printed, and the user is told how to create them.
    EXPECT_EQ(f.boletos(50), 0);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não existem parcelas desta nota para gerar boleto!\r\n"
                                                                "Escolha À PRAZO em \"Forma de Pgto\", informe as Parcelas e clique em Gerar.")});
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(f.gerarParcelas(50, QStringLiteral("3")));

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("boletos.pdf"));
    // The two hooks take the place of the preview window and the mail server. The document is
    // saved as a PDF that outside tools can read, and the sending is just noted down.
    f.mostrarBoletos = [&](const relatorio::Documento& d) { relatorio::salvarPdf(d, pdf); };
    QStringList enviados;
    f.enviarBoletos = [&](const QString& email, const QString& nome, const QByteArray& anexo) {
        // The note ends in 1 when the attachment starts with the PDF signature, so an empty or
        // wrong attachment would show as 0.
        enviados << email + u'|' + nome + u'|' + QString::number(anexo.startsWith("%PDF"));
        return QString();
    };
    dialogos.registros.clear();
    // Printing asks whether to send the slips and then for the address. One answer is queued for
    // each.
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("maria@exemplo.test")};
    EXPECT_EQ(f.boletos(50), 3);
    // An instalment that gets a slip changes from type T to B and stores its slip number, so each
    // entry reads as the type followed by the number.
    EXPECT_EQ(texto("SELECT LIST(TIPO || NBOLETO, ',') FROM (SELECT * FROM CRECEBER WHERE FK_NFE = 50 ORDER BY CODIGO)"),
              QStringLiteral("B200,B201,B202"));
    EXPECT_EQ(enviados, QStringList {QStringLiteral("maria@exemplo.test|MARIA DA SILVA|1")});
    const QString textoPdf = textoDoPdf(pdf);
    // On paper the amount has a decimal comma, unlike the values in the database.
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("33,34"))) << textoPdf.toStdString();
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("MARIA DA SILVA"))) << textoPdf.toStdString();
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("123"))) << textoPdf.toStdString();
    // The bar codes are read from the finished page, which also proves that they are drawn well
    // enough for a scanner. One per instalment is expected.
    const QStringList codigos = codigosDoPdf(pdf);
    ASSERT_EQ(codigos.size(), 3) << codigos.join(u'|').toStdString();
    for (const QString& c : codigos)
        EXPECT_TRUE(c.startsWith(QStringLiteral("I2/5:0019"))) << c.toStdString(); // bank 001, currency 9

    // A second print keeps the numbers.
    dialogos.confirmacoes = {false};
    EXPECT_EQ(f.boletos(50), 3);
    EXPECT_EQ(texto("SELECT LIST(NBOLETO, ',') FROM (SELECT * FROM CRECEBER WHERE FK_NFE = 50 ORDER BY CODIGO)"), QStringLiteral("200,201,202"));
}

// The "Pagamento" page of the editor: the payment form changed to À PRAZO on a note already stored
// counts for "Gerar" (the header is stored first), so the instalments are made.
TEST_F(AmbienteNFe, GerarDaTelaUsaAFormaDePagamentoEscolhida)
{
    // This test uses the plain base fixture and has to add the instalment form itself.
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, INTERVALO) VALUES (4, 'CREDIARIO', 'F', 30)");
    TfrmCadNFe tela(dados, dialogos);
    tela.novaNFe();
    tela.resize(1000, 720);
    // The window must be visible before focus and key presses can reach its fields.
    ASSERT_TRUE(exibir(&tela));
    tela.destinatario()->setFocus();
    digitar(tela.destinatario(), QStringLiteral("MAR"));
    tecla(tela.destinatario(), Qt::Key_Return);
    tecla(&tela, Qt::Key_F11);
    // Three units at 10.00 each, typed as quantity and code in one text as at a scanner.
    digitar(tela.codigoBarras(), QStringLiteral("3*7891000000011"));
    tecla(tela.codigoBarras(), Qt::Key_Return);
    tecla(&tela, Qt::Key_F2);
    const int nfe = tela.logica().codigo();
    // The test depends on this starting point: the NF-e is stored with cash payment, for which
    // instalments would be refused.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER WHERE CODIGO = ? AND INDPAG = 0", {nfe}), 1)
        << (dialogos.registros.isEmpty() ? std::string() : dialogos.registros.last().texto.toStdString());
    // À PRAZO chosen on the header after the save, then the page's "Gerar" for 2 instalments.
    auto* forma = qobject_cast<QComboBox*>(tela.campo(QStringLiteral("INDPAG")));
    ASSERT_NE(forma, nullptr);
    forma->setFocus();
    // Down moves to the next entry, as a user would do it. The text is checked afterwards, so a
    // new order of the entries is noticed here.
    tecla(forma, Qt::Key_Down);
    ASSERT_EQ(forma->currentText(), QStringLiteral("À PRAZO"));
    // The page is found through a widget that sits on it, so the test does not depend on the order
    // of the tabs.
    tela.paginas()->setCurrentIndex(tela.paginas()->indexOf(tela.formasPagamento()->parentWidget()));
    // Selecting first makes the typed 2 replace the quantity already in the field instead of being
    // added to it.
    tela.quantidadeParcelas()->selectAll();
    digitar(tela.quantidadeParcelas(), QStringLiteral("2"));
    QPushButton* gerar = nullptr;
    // The button is searched by its caption, including the "&" of its shortcut, so a changed
    // caption ends in the null check below.
    for (QPushButton* b : tela.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Gerar"))
            gerar = b;
    ASSERT_NE(gerar, nullptr);
    dialogos.confirmacoes = {true};
    gerar->click();
    // The query returns the column itself and not a count; the 1 is the stored payment form, À
    // PRAZO.
    EXPECT_EQ(contar("SELECT INDPAG FROM NFE_MASTER WHERE CODIGO = ?", {nfe}), 1) << "the form chosen was stored";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = ?", {nfe}), 2)
        << (dialogos.registros.isEmpty() ? std::string() : dialogos.registros.last().texto.toStdString());
    // The grid must be reloaded after the instalments are made, not just the table filled.
    EXPECT_EQ(tela.gradeParcelas()->rowCount(), 2);
    capturar(&tela, QStringLiteral("nfe-pagamento-gerado"));
}

} // namespace
