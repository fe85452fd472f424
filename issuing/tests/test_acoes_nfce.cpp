// The NFC-e management screen's actions and the batch coupon against the tax-authority
// simulator, on a real database: cancellation on time and late with the sale's reversal (one
// transaction, variant stock included) and a closed reason box that cancels nothing; voiding 15
// to 18 around an "O" row, another series and an authorised row; recovery of one row and of all
// (fiscal stock once); WhatsApp queueing; the batch coupon of two orders numbered in the series,
// authorised (100) with its cash payment, and two terminals making coupons at once.
#include "apoio_sefaz_nfce.h"
#include "app/forms/email.h"
#include "base/errors.h"
#include "issuing/nfce/acoes_nfce.h"
#include "issuing/nfce/acoes_nfce_widget.h"
#include "issuing/nfce/arquivo_mensal.h"
#include "issuing/nfce/cupom_lote.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/nfce_tela_widget.h"
#include "issuing/retorno_nfce.h"
#include "testsupport/servidor_smtp.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QValidator>
#include <QMutex>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// The text is read as Latin-1 with a dot as decimal sign, as in "104.00". The result of parse is
// dereferenced unchecked, so pass only literals known to be valid amounts.
Currency c(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// Fixture for the screen's actions, and the base of the e-mail and batch fixtures below. A test
// queues what the user would type in dialogos.respostas and the yes/no answers in
// dialogos.confirmacoes, calls an action on `acoes`, then checks the last entry of
// dialogos.mensagens(), the rows in the database and the simulator's request log. NFC-e row 7 and
// sale 100 come from the base; product quantities and the sale's lines come from vendaFinalizada.
class AcoesNFCeTeste : public AmbienteSefazNFCe {
protected:
    // Built as the last step of SetUp, since its constructor takes the data module, the dialogs
    // and the NF-e module that the base prepares. It stays null when the base set-up fails or
    // skips.
    std::unique_ptr<AcoesNFCe> acoes;

    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        // A fatal failure or a skip in the base's SetUp only returns from that function, so each
        // derived SetUp has to test for it and stop. Going on would run SQL against a database
        // that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        // User 7 is the one logged in. User 8 exists for the tests that need a second owner of a
        // coupon list, such as the other terminal in the concurrent test.
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (8, 'JOAO', 'S')");
        dados.idUsuario = 7;
        // Row 7 starts as "D" with today's date. outraNFCe copies that date into its rows, so they
        // are issued today as well.
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'D', DATA_EMISSAO = CURRENT_DATE WHERE CODIGO = 7");
        sql("UPDATE VENDAS_PARAMETROS SET PATHPDF = ?", {saida.caminho(QStringLiteral("pdf"))});
        acoes = std::make_unique<AcoesNFCe>(dados, dialogos, modulo());
    }
    void TearDown() override
    {
        // The actions were built on objects that belong to the base, so they are destroyed before
        // the base takes those down. Resetting a null pointer is harmless, which covers a set-up
        // that stopped early.
        acoes.reset();
        AmbienteSefazNFCe::TearDown();
    }

    QString xml(int nfce) { return coluna(nfce, "XML").toString(); }
    // Row `nfce` authorised at the authority and recorded, as a recovery leaves it.
    void autorizado(int nfce)
    {
        // The order matters: the XML column is read after signing, because both the simulator and
        // the recovery need the signed document. The ASSERT only leaves this helper, not the
        // calling test, so a failed recovery shows up again in the caller's later checks. Recovery
        // also takes the items out of fiscal stock.
        assinarNaLoja(nfce);
        autorizarNaSefaz(xml(nfce));
        ASSERT_EQ(modulo().RecuperaNFe(nfce, xml(nfce), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
    }
    LinhaListaNFCe linha(int nfce)
    {
        // Number, series, key and status are read from the database, while the customer's name,
        // phone and e-mail are fixed values that the WhatsApp and e-mail tests expect. The result
        // is a snapshot: after an action changes the row, call linha again to see the new status.
        LinhaListaNFCe l;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, CHAVE, SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?"), {nfce});
        EXPECT_TRUE(q.next());
        l.codigo = nfce;
        l.numero = q.value(0).toInt();
        l.serie = q.value(1).toString().trimmed();
        l.chave = q.value(2).toString().trimmed();
        l.situacao = q.value(3).toString().trimmed();
        l.razao = QStringLiteral("José da Silva");
        l.whatsapp = QStringLiteral("(21) 98888-7777");
        l.email = QStringLiteral("Cliente@Exemplo.test");
        return l;
    }
    // Another row like 7 (its lines copied), numbered `numero` in `serie`, in status `letra`.
    void outraNFCe(int codigo, int numero, const char* letra, const char* serie = "1")
    {
        // XML and CHAVE are not in the column list, so the copy starts without a document and has
        // to be signed before it can be authorised. DINHEIRO takes the total and TROCO is 0, which
        // makes the copy paid exactly in cash. CNF is derived from the number: 16 gives 51730000 +
        // 16 * 7 = 51730112.
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, "
            "OUTROS, TOTAL, DINHEIRO, TROCO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS, TRIB_FED, TRIB_EST, TRIB_MUN, "
            "TRIB_IMP, SITUACAO, DATA_EMISSAO) SELECT ?, ?, ?, ?, MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, "
            "OUTROS, TOTAL, TOTAL, 0, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, ?, "
            "DATA_EMISSAO FROM NFCE_MASTER WHERE CODIGO = 7",
            {codigo, numero, QString::fromLatin1(serie), QString::number(51730000 + numero * 7), QString::fromLatin1(letra)});
        const QString colunas = QStringLiteral(
            "ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, NCM, CFOP, CST, CSOSN, CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, "
            "OUTROS, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, BASE_COFINS_ICMS, "
            "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP");
        // Both %1 are filled by the one arg call, so the target and source columns cannot drift
        // apart. Line codes are shifted by ten times the new row's code, 400 for row 40 and 410
        // for row 41, which keeps the copies of different rows apart as long as the lines of row 7
        // have codes less than ten apart.
        dados.Conexao.executar(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, %1) SELECT CODIGO + ?, ?, %1 "
                                              "FROM NFCE_DETALHE WHERE FKVENDA = 7")
                                   .arg(colunas),
                               {codigo * 10, codigo});
    }
    // The quantity really on the shelf, kept apart from the fiscal stock that estoqueFiscal reads.
    // Authorising a document moves the fiscal one; reversing the sale moves this one and the
    // variant's.
    Currency real(int produto) { return Currency::fromDouble(valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {produto}).toDouble()); }
    Currency grade(int g) { return Currency::fromDouble(valor("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = ?", {g}).toDouble()); }
    int contar(const char* sqlTexto, const QVariantList& p = {}) { return valor(sqlTexto, p).toInt(); }

    // Sale 100 as the counter finished it: on credit (a receivable), product 10 with a serial
    // number and a size variant, product 11 twice.
    void vendaFinalizada()
    {
        // Only the status is updated: sale 100 itself must already exist. The quantities set next
        // stand for the stock after the sale, so a full reversal must give 10 + 1 = 11 for product
        // 10, 10 + 2 = 12 for product 11 and 5 + 1 = 6 for variant 50.
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 100");
        sql("UPDATE PRODUTO SET QTD_ATUAL = 10");
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, DESCRICAO, FK_PRODUTO, PRECO, QTD) VALUES (50, 'M', 10, 20, 5)");
        sql("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE, SITUACAO, DOC_SAIDA, DATA_BAIXA) "
            "VALUES (60, 10, 'SN-0001', 'V', '100', CURRENT_DATE)");
        // Price 20 less a discount of 2 gives 18; with the 24 of the next line that makes the 42
        // of the receivable. This line points to variant 50 and serial 60, while the next has 0 in
        // both columns, meaning neither.
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL, FK_GRADE, ID_SERIAL) "
            "VALUES (1001, 100, 1, 10, 1, 20, 20, 2, 18, 50, 60)");
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, TOTAL, FK_GRADE, ID_SERIAL) "
            "VALUES (1002, 100, 2, 11, 2, 12, 24, 0, 24, 0, 0)");
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKEMPRESA, FKCLIENTE, VALOR, DTVENCIMENTO) VALUES (900, 100, 1, 2, 42, CURRENT_DATE + 30)");
    }
};

// Takes one document through a closed reason box, a short reason, a cancellation in time, a
// repeated one and a late one. Each step starts from the state the previous one left, so the order
// of the blocks cannot be changed freely.
TEST_F(AcoesNFCeTeste, CancelaNoPrazoEFora_ReverteAVendaUmaVez)
{
    vendaFinalizada();
    autorizado(7);
    EXPECT_EQ(estoqueFiscal(10), c("49"));

    // The reason box closed: nothing goes to the authority, nothing changes.
    const int antes = posicaoLog();
    // An empty optional stands for the box being closed without an answer. The log position taken
    // just before limits the search to requests made from here on, so the authorisation above does
    // not count.
    dialogos.respostas = {std::nullopt};
    EXPECT_FALSE(acoes->cancelar(linha(7)));
    EXPECT_TRUE(pedidos(QStringLiteral("NFeRecepcaoEvento4"), antes).isEmpty());
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 100"), 1);

    // A reason too short: the service's message, nothing changes.
    dialogos.respostas = {QStringLiteral("Desistiu")};
    // "Desistiu" has 8 characters, so the check on the length of the reason refuses it before any
    // stock moves.
    EXPECT_FALSE(acoes->cancelar(linha(7)));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Justificativa de cancelamento deve ter mais de 15 caracteres!"));
    EXPECT_EQ(real(10), c("10"));

    // The sale's card payment in the cash book.
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, DOC, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKVENDA, EMPRESA) VALUES (800, CURRENT_DATE, '100', 42, 0, 'CC', 100, 1)");
    dialogos.respostas = {QStringLiteral("Cliente desistiu da compra")};
    EXPECT_TRUE(acoes->cancelar(linha(7)));
    // The amount is the entry of cash row 800 inserted above, and the count of 1 is receivable
    // 900. Both come from the reversal, so the message proves that the sale was reversed along
    // with the document.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Cancelamento realizado com sucesso!\n\nEstornada do caixa a entrada de R$ 42,00.\n"
                                                          "Contas a receber excluídas: 1."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = 100"), 0);
    EXPECT_EQ(situacao(7), QStringLiteral("C"));
    EXPECT_EQ(estoqueFiscal(10), c("50")) << "fiscal stock back once";
    // The sale reversed: receivable gone, quantities back into real and variant stock, serial free.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 100"), 0);
    EXPECT_EQ(real(10), c("11"));
    EXPECT_EQ(real(11), c("12"));
    EXPECT_EQ(grade(50), c("6"));
    // A null status is how a serial number is marked as free to sell again; while sold it holds
    // "V".
    EXPECT_TRUE(valor("SELECT SITUACAO FROM PRODUTO_SERIAL WHERE CODIGO = 60").isNull());
    // The sale is cancelled with its document: its items count nowhere as sold any more.
    EXPECT_EQ(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("C"));

    // Cancelled again: whatever the authority says, the sale is not reversed twice.
    dialogos.respostas = {QStringLiteral("Cliente desistiu da compra")};
    // The return value is ignored on purpose, because the authority's answer to a second
    // cancellation is not what is tested. What counts is that the three stock figures stay where
    // the first cancellation left them.
    acoes->cancelar(linha(7));
    EXPECT_EQ(real(10), c("11"));
    EXPECT_EQ(grade(50), c("6"));
    EXPECT_EQ(estoqueFiscal(10), c("50"));

    // Another document cancelled after the time limit (155): recorded all the same.
    sql("UPDATE NFCE_MASTER SET NUMERO = 322, CNF = '61029374', SITUACAO = 'D' WHERE CODIGO = 7");
    // With a new number and CNF and the status back at "D", the same row serves as a fresh
    // document, which is signed and authorised again.
    autorizado(7);
    // 31 * 60 = 1860 moves the simulator's clock past the time limit for a normal cancellation.
    // The document has to be authorised first, since the delay is measured from there.
    ASSERT_TRUE(sim->avancarRelogio(31 * 60));
    const int tarde = posicaoLog();
    dialogos.respostas = {QStringLiteral("Cliente desistiu da compra")};
    EXPECT_TRUE(acoes->cancelar(linha(7))) << dialogos.mensagens().join(u'|').toStdString();
    const QList<QJsonObject> ev = pedidos(QStringLiteral("NFeRecepcaoEvento4"), tarde);
    // Stops the test unless exactly one event was sent, because the next line indexes the first
    // element. The answer 155 must still leave the row as "C".
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].value(QStringLiteral("results")).toArray().at(0).toObject().value(QStringLiteral("cStat")).toString(), QStringLiteral("155"));
    EXPECT_EQ(situacao(7), QStringLiteral("C"));
}

TEST_F(AcoesNFCeTeste, EstornoDaVendaEUmaSoTransacao)
{
    vendaFinalizada();
    // A third line that cannot go back (a negative quantity): nothing of the reversal stays.
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) VALUES (1003, 100, 3, 11, -1, 1, 1, 1)");
    // The two good lines of the sale could be put back, the third cannot. The receivable, the
    // stock of product 10, the variant and the serial must all read as before, which holds only if
    // one transaction covers the whole reversal.
    EXPECT_THROW(acoes->CancelaPedido(100), std::exception);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 100"), 1);
    EXPECT_EQ(real(10), c("10"));
    EXPECT_EQ(grade(50), c("5"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM PRODUTO_SERIAL WHERE CODIGO = 60").toString().trimmed(), QStringLiteral("V"));
    // Another company's sale is not touched.
    sql("DELETE FROM VENDAS_DETALHE WHERE CODIGO = 1003");
    // The sale now belongs to company 2 while the session works for company 1. The call does not
    // throw; it simply finds nothing to reverse, and the stock stays at 10.
    sql("UPDATE VENDAS_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 100");
    acoes->CancelaPedido(100);
    EXPECT_EQ(real(10), c("10"));
    sql("UPDATE VENDAS_MASTER SET FKEMPRESA = 1 WHERE CODIGO = 100");
    // An item brought from a service order moved its stock with the order: it stays out.
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL, OS) VALUES (1004, 100, 4, 11, 5, 1, 5, 5, 'S')");
    acoes->CancelaPedido(100);
    EXPECT_EQ(real(10), c("11"));
    EXPECT_EQ(real(11), c("12"));
    EXPECT_EQ(grade(50), c("6"));
    // Cancelled once: a second reversal finds the sale cancelled and moves nothing.
    acoes->CancelaPedido(100);
    // The guard against a double reversal is the sale's own status, so it works for a direct call
    // too and not only through the cancellation of a document.
    EXPECT_EQ(real(10), c("11"));
    EXPECT_EQ(real(11), c("12"));
}

TEST_F(AcoesNFCeTeste, InutilizaQuinzeADezoitoEmVoltaDeUmaOffline)
{
    // 16 is an "O" row with lines in series 1 and also a row of series 2; 18 is authorised here
    // (unknown to the authority); 15 and 17 have no row.
    outraNFCe(40, 16, "O");
    // Same number as row 40 but in series 2: it shows that voiding selects by series and number
    // together, not by number alone.
    outraNFCe(41, 16, "O", "2");
    outraNFCe(42, 18, "T");
    // A null pointer means no row is selected: the panel then gets just its defaults, with the
    // year taken from the date passed in. With a row, as below, the series and both ends of the
    // range are filled from it.
    const AcoesNFCe::Inutilizacao painel = AcoesNFCe::painelInutilizacao(nullptr, QDate(2026, 3, 10));
    EXPECT_EQ(painel.ano, QStringLiteral("2026"));
    EXPECT_EQ(painel.modelo, QStringLiteral("65"));
    EXPECT_EQ(painel.justificativa, QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    const LinhaListaNFCe l16 = linha(40);
    AcoesNFCe::Inutilizacao p = AcoesNFCe::painelInutilizacao(&l16);
    EXPECT_EQ(p.serie, QStringLiteral("1"));
    EXPECT_EQ(p.inicial, QStringLiteral("16"));
    EXPECT_EQ(p.final, QStringLiteral("16"));

    // Numbers that are not whole numbers: nothing sent.
    const int antes = posicaoLog();
    // The panel holds free text, so the conversion to whole numbers happens inside inutilizar. A
    // bad value ends the call with a message before anything is sent.
    p.inicial = QStringLiteral("1a");
    EXPECT_FALSE(acoes->inutilizar(p));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("'1a' não é um valor inteiro válido."));
    EXPECT_TRUE(pedidos(QStringLiteral("NFeInutilizacao4"), antes).isEmpty());

    p.inicial = QStringLiteral("15");
    p.final = QStringLiteral("18");
    EXPECT_TRUE(acoes->inutilizar(p)) << dialogos.mensagens().join(u'|').toStdString();
    // The whole range 15 to 18 goes to the authority as a single request, not one for each number.
    // The local rows are then settled one by one, and the message names 18 as the number whose row
    // was left alone.
    EXPECT_EQ(pedidos(QStringLiteral("NFeInutilizacao4"), antes).size(), 1);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Inutilizado com sucesso!")));
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral(": 18"))) << dialogos.mensagens().last().toStdString();

    EXPECT_EQ(situacao(40), QStringLiteral("I"));
    EXPECT_EQ(coluna(40, "CHAVE").toString(), QStringLiteral("CHAVE NÃO GERADA"));
    // A voided number has no items, so the lines copied into row 40 are deleted while its master
    // row stays to document the number.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = 40"), 0);
    EXPECT_EQ(situacao(41), QStringLiteral("O")) << "another series keeps its row";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE WHERE FKVENDA = 41"), 2);
    EXPECT_EQ(situacao(42), QStringLiteral("T")) << "an authorised row is never overwritten";
    // Numbers without a row get a new one, so that the sequence has no holes. It carries model 65,
    // the series, the company and a total of zero.
    for (int n : {15, 17}) {
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT SITUACAO, CHAVE, MODELO, SERIE, TOTAL, FKEMPRESA FROM NFCE_MASTER WHERE NUMERO = ?"), {n});
        ASSERT_TRUE(q.next()) << n;
        EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("I"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("CHAVE NÃO GERADA"));
        EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("65"));
        EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("1"));
        EXPECT_EQ(q.value(4).toDouble(), 0.0);
        EXPECT_EQ(q.value(5).toInt(), 1);
        EXPECT_FALSE(q.next()) << "one row per number";
    }
    // A range written backwards records nothing.
    EXPECT_TRUE(acoes->InutilizaNFCe(QStringLiteral("1"), 30, 29).isEmpty());
    // With the start after the end, the range holds no numbers: the result is empty and neither 29
    // nor 30 gets a row.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE NUMERO IN (29, 30)"), 0);
}

TEST_F(AcoesNFCeTeste, RecuperaUmaOuTodasComEstoqueFiscalUmaVez)
{
    outraNFCe(40, 330, "D");
    outraNFCe(41, 331, "D");
    // All three documents are authorised at the simulator while their rows still say "D", the
    // state of a shop that never got the answer. Recovery has to bring the two sides together.
    for (int n : {7, 40, 41}) {
        assinarNaLoja(n);
        autorizarNaSefaz(xml(n));
    }
    const QList<LinhaListaNFCe> lista {linha(7), linha(40), linha(41)};
    // One row: the fiscal stock leaves for it when it first becomes "T".
    dialogos.confirmacoes = {false};
    // The queued "no" declines the offer to recover all, so just the row at index 0 is handled.
    // With "yes", the run goes from that index to the end of the list.
    EXPECT_TRUE(acoes->recuperar(lista, 0));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(situacao(40), QStringLiteral("D"));
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    // All from the first: 7 again moves nothing; 40 and 41 once each.
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(acoes->recuperar(lista, 0));
    EXPECT_EQ(situacao(40), QStringLiteral("T"));
    EXPECT_EQ(situacao(41), QStringLiteral("T"));
    // Row 7 was already "T" and had taken its unit, so 49 falls by one for each of rows 40 and 41
    // and ends at 47. Taking stock again for row 7 would give 46.
    EXPECT_EQ(estoqueFiscal(10), c("47"));
    EXPECT_EQ(estoqueFiscal(11), c("44"));

    // A row the authority does not know ends the run with its message.
    outraNFCe(43, 333, "D");
    assinarNaLoja(43);
    dialogos.confirmacoes = {true};
    // Row 43 is signed but was never sent to the simulator, so the query finds no such document
    // (217). Its status stays "D" and the run returns false.
    EXPECT_FALSE(acoes->recuperar({linha(43), linha(7)}, 0));
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Status:\r217-"))) << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(situacao(43), QStringLiteral("D"));
}

TEST_F(AcoesNFCeTeste, WhatsAppComODanfeEmPdf)
{
    autorizado(7);
    const LinhaListaNFCe l = linha(7);
    // A number of another length: nothing queued.
    dialogos.respostas = {QStringLiteral("2198888777")};
    // The queued number has 10 digits, one short of the 11 of a mobile number with its area code.
    // It is refused before a message row is written.
    EXPECT_FALSE(acoes->whats(l));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Numero de Celular Inválido!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MENSAGEM_ZAP"), 0);

    dialogos.respostas = {QStringLiteral("(21) 98888-7777")};
    EXPECT_TRUE(acoes->whats(l)) << dialogos.mensagens().join(u'|').toStdString();
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ANEXO, FONE, ORIGEM, EMPRESA, NOME, MENSAGEM, STATUS FROM MENSAGEM_ZAP"));
    ASSERT_TRUE(q.next());
    const QString pdf = q.value(0).toString();
    EXPECT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
    EXPECT_TRUE(pdf.endsWith(l.chave + QStringLiteral("-nfe.pdf"))) << pdf.toStdString();
    // The typed "(21) 98888-7777" is reduced to its digits, 21988887777, then gets Brazil's
    // country code 55 in front and the suffix @c.us behind.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("5521988887777@c.us"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("NFE"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Mercearia São João Ltda"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("José da Silva"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("Conforme solicitado, segue DANFE da NFCe Número:321"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("PENDENTES"));
    QProcess p;
    // pdftotext must be on the path; with "-" it writes the text to standard output. If it cannot
    // start, waitForFinished returns false and the ASSERT ends the test.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    // Spaces are removed before the search, so a key printed in groups of digits still matches the
    // unbroken one.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).remove(u' ').contains(l.chave.left(20)));
}

class EmailNFCe : public AcoesNFCeTeste {
protected:
    // A member, so the server exists before SetUp runs and its port can be written into the
    // settings there.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};
    void SetUp() override
    {
        AcoesNFCeTeste::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // SSL and TLS are off because the test server is reached in plain form on the local
        // machine. The password is stored as TDados::Crypt returns it, the form the mail settings
        // are expected to hold. The user name is in mixed case here, unlike the one the server was
        // given.
        sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'Loja@Mercearia.test', "
            "EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    }
};

TEST_F(EmailNFCe, DialogoPreenchidoEEnviado)
{
    autorizado(7);
    bool aberto = false;
    // The hook stands in for the mail window: it receives the function that fills in the form and
    // applies it to a bare EmailLogica. The checks inside run only if the action calls the hook,
    // which is why `aberto` is tested afterwards.
    acoes->abrirEmail = [&](QWidget*, const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica e(dados, dialogos);
        // Sending on the calling thread makes enviar return the real outcome, and the message is
        // already at the server when the test reads it.
        e.definirEnvioNoMesmoThread(true);
        preparar(e);
        aberto = true;
        EXPECT_EQ(e.email, QStringLiteral("Cliente@Exemplo.test"));
        EXPECT_EQ(e.assunto, QStringLiteral("NFC-e nº 321"));
        EXPECT_EQ(e.mensagem, QStringLiteral("SEGUE EM ANEXO XML E DANFE NFC-e nº 321"));
        EXPECT_EQ(e.vNome, QStringLiteral("Mercearia & Cia"));
        EXPECT_EQ(e.vTipo, QStringLiteral("NFCE"));
        EXPECT_TRUE(e.eNotaFiscal);
        // No file was attached by hand, yet the message must arrive with the XML and the PDF: they
        // come from the form being marked as a fiscal document.
        EXPECT_FALSE(e.AnexaArquivo);
        e.aoMostrar();
        EXPECT_TRUE(e.enviar()) << dialogos.mensagens().join(u'|').toStdString();
    };
    EXPECT_TRUE(acoes->email(linha(7)));
    EXPECT_TRUE(aberto);
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    // The address was filled in as typed, with capitals, and reaches the server in lower case.
    EXPECT_EQ(msgs[0].para, QList<QByteArray> {"cliente@exemplo.test"});
    const MimeDecodificado lido = decodificarMime(msgs[0].dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("NFC-e nº 321"));
    QStringList nomes;
    for (const auto& a : lido.anexos)
        nomes << a.nome;
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral("-nfe.xml"))) << nomes.join(u'|').toStdString();
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral(".pdf"))) << nomes.join(u'|').toStdString();
}

// ---- Batch coupon ---------------------------------------------------------------------------

class LoteNFCe : public AcoesNFCeTeste {
protected:
    // Totals to keep in mind: order 200 is 1 x 20 + 2 x 12 + 3 x 20 = 104, order 201 is 12 + 20 =
    // 32, and quote 300 is 40. Cash box 3 set here must turn up in the coupon's FK_CAIXA.
    void SetUp() override
    {
        AcoesNFCeTeste::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The terminal numbers series 5 from 40; the series has no rows yet.
        sql("UPDATE VENDAS_TERMINAIS SET SERIE = '5', NUMERACAO_INICIAL = 40, USAR_NUMERO_INICIAL = 'N'");
        sql("UPDATE VENDAS_PARAMETROS SET CLIENTE_PADRAO = 1");
        sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = 3 WHERE CODIGO = 1");
        // Order 200: three lines; order 201: two; quote 300: one.
        pedido(200, {{10, "1", "20.00"}, {11, "2", "12.00"}, {10, "3", "20.00"}});
        pedido(201, {{11, "1", "12.00"}, {10, "1", "20.00"}});
        sql("INSERT INTO ORCAMENTO (CODIGO, FKEMPRESA, CLIENTE, SUBTOTAL, DESCONTO, TOTAL) VALUES (300, 1, 'JOSE', 40, 0, 40)");
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, FK_PRODUTO, ITEM, QTD, PRECO, TOTAL, DESCONTO) VALUES (3001, 300, 10, 1, 2, 20, 40, 0)");
    }
    struct L {
        int produto;
        const char* qtd;
        const char* preco;
    };
    // Inserts a finished order for customer 1 from a short list of lines. The master row is
    // written after the lines because its total is summed from them.
    void pedido(int codigo, const QList<L>& linhas)
    {
        Currency total;
        int item = 0;
        for (const L& l : linhas) {
            const Currency v = multiplicar(c(l.qtd), c(l.preco), Arredondamento::MeioParaCima, 2);
            total += v;
            // Line codes are the order's code times ten plus the index: order 200 gets 2000, 2001
            // and 2002. An order with more than ten lines would run into the codes of the next
            // one. ITEM counts from 1.
            sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, ACRESCIMO, TOTAL) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?)",
                {codigo * 10 + item, codigo, item + 1, l.produto, QString::fromLatin1(l.qtd), QString::fromLatin1(l.preco), v.toString(2),
                 v.toString(2)});
            ++item;
        }
        sql("INSERT INTO VENDAS_MASTER (CODIGO, FKEMPRESA, ID_CLIENTE, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, SITUACAO) "
            "VALUES (?, 1, 1, ?, 0, 0, ?, 'F')",
            {codigo, total.toString(2), total.toString(2)});
    }
};

TEST_F(LoteNFCe, DoisPedidosNumCupomAutorizado)
{
    CupomLote lote(dados, dialogos);
    // Leftovers from an earlier session, one for each user. Opening the list must clear the row of
    // user 7 and leave that of user 8.
    sql("INSERT INTO NFCE_DOCUMENTOS (CODIGO, TIPO, NUMERO, TOTAL, ID_USUARIO) VALUES (1, 'PEDIDO', 100, 42, 7)");
    sql("INSERT INTO NFCE_DOCUMENTOS (CODIGO, TIPO, NUMERO, TOTAL, ID_USUARIO) VALUES (2, 'PEDIDO', 100, 42, 8)");
    lote.abrir();
    EXPECT_TRUE(lote.lista().isEmpty()) << "F9 empties the user's list";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DOCUMENTOS WHERE ID_USUARIO = 8"), 1) << "another user's list stays";

    EXPECT_EQ(CupomLote::tipos(), (QStringList {QStringLiteral("ORÇAMENTO"), QStringLiteral("PEDIDO")}));
    // The cases run in order against the same list: the second is a duplicate only because the
    // first was accepted. The fifth shows that number 200 is looked up by type, so an order of
    // that number does not satisfy a search for a quote. A null message means there is none to
    // check.
    const struct {
        const char* tipo;
        const char* numero;
        bool aceito;
        const char* mensagem;
    } casos[] = {
        {"PEDIDO", "200", true, nullptr},
        {"PEDIDO", "200", false, "Pedido 200 já está na lista!"},
        {"ORÇAMENTO", "999", false, "Orçamento não foi localizado!"},
        {"PEDIDO", "abc", false, "Pedido não foi localizado!"},
        {"ORÇAMENTO", "200", false, "Orçamento não foi localizado!"},
        {"PEDIDO", "201", true, nullptr},
    };
    for (const auto& k : casos) {
        // The type contains a Ç and must be decoded as UTF-8, since Latin-1 would break it into
        // two characters and match no type.
        EXPECT_EQ(lote.adicionar(QString::fromUtf8(k.tipo), QString::fromLatin1(k.numero)), k.aceito) << k.tipo << " " << k.numero;
        if (k.mensagem) {
            EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(k.mensagem));
        }
    }
    ASSERT_EQ(lote.lista().size(), 2);
    EXPECT_EQ(lote.lista()[0].tipo, QStringLiteral("PEDIDO"));
    EXPECT_EQ(lote.total(), c("104.00") + c("32.00"));

    // Returns the code of the new coupon, or 0 on failure with the reason in the messages. Despite
    // its name, the row is only saved here with status "G"; the sending comes further down.
    const int cupom = lote.transmitir();
    ASSERT_GT(cupom, 0) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(lote.numero(), 40) << "the first of the series takes the terminal's initial number";
    EXPECT_EQ(situacao(cupom), QStringLiteral("G"));
    EXPECT_EQ(coluna(cupom, "SERIE").toString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(coluna(cupom, "MODELO").toString().trimmed(), QStringLiteral("65"));
    EXPECT_EQ(coluna(cupom, "FK_USUARIO").toInt(), 7);
    EXPECT_EQ(coluna(cupom, "FK_CAIXA").toInt(), 3);
    QStringList itens;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT ITEM, ID_PRODUTO, TRIB_FED FROM NFCE_DETALHE WHERE FKVENDA = ? ORDER BY ITEM"), {cupom});
    while (q.next())
        itens << q.value(0).toString() + u':' + q.value(1).toString();
    // Items are numbered 1 to 5 across both orders, in the order the documents were added.
    // Repeated products keep separate lines instead of being merged.
    EXPECT_EQ(itens.join(u' '), QStringLiteral("1:10 2:11 3:10 4:11 5:10"));
    EXPECT_EQ(Currency::fromDouble(coluna(cupom, "TOTAL").toDouble()), c("136.00"));
    EXPECT_EQ(Currency::fromDouble(coluna(cupom, "DINHEIRO").toDouble()), c("136.00"));
    // Line by line, the federal rate of each product's origin: product 10 national at 4.20 %
    // (0.84 + 2.52 + 0.84), product 11 imported at 13.45 % (3.228 -> 3.23, 1.614 -> 1.61).
    EXPECT_EQ(Currency::fromDouble(coluna(cupom, "TRIB_FED").toDouble()), c("4.20"));
    EXPECT_EQ(Currency::fromDouble(coluna(cupom, "TRIB_IMP").toDouble()), c("4.84"));

    // Sent from "Gravados": authorised, paid in cash for its total.
    modulo().ConfiguraNFCe();
    const RespostaNFCe r = TransmitirNFCeGravada(dados, modulo().componentes(), cupom);
    EXPECT_EQ(r.cStat, 100) << r.mensagem.toStdString();
    EXPECT_EQ(situacao(cupom), QStringLiteral("T"));
    const QString x = coluna(cupom, "XML").toString();
    EXPECT_TRUE(x.contains(QStringLiteral("<tPag>01</tPag><vPag>136.00</vPag>"))) << trecho(x, QStringLiteral("<pag>"), QStringLiteral("</pag>")).toStdString();
    EXPECT_TRUE(x.contains(QStringLiteral("<nNF>40</nNF>")));

    // The next coupon takes the next number.
    lote.abrir();
    // Opening again emptied the list, so the second coupon holds the quote alone and totals 40,
    // not 176.
    EXPECT_TRUE(lote.adicionar(QStringLiteral("ORÇAMENTO"), QStringLiteral("300")));
    const int segundo = lote.transmitir();
    ASSERT_GT(segundo, 0);
    EXPECT_EQ(lote.numero(), 41);
    EXPECT_EQ(Currency::fromDouble(coluna(segundo, "TOTAL").toDouble()), c("40.00"));
}

TEST_F(LoteNFCe, NcmDesconhecidoNaoGravaNada)
{
    // The NCM of this product is missing from the tax table, and its line joins quote 300, whose
    // other line is in order. One bad product must stop the whole coupon.
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, NCM, CFOP, CSTICMS, CSTS, UNIDADE) VALUES (12, 'Feijão', '07133319', '5102', '000', '01', 'UN')");
    sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, FK_PRODUTO, ITEM, QTD, PRECO, TOTAL, DESCONTO) VALUES (3002, 300, 12, 2, 1, 8, 8, 0)");
    CupomLote lote(dados, dialogos);
    lote.abrir();
    EXPECT_EQ(lote.transmitir(), 0);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum documento na lista!"));
    ASSERT_TRUE(lote.adicionar(QStringLiteral("PEDIDO"), QStringLiteral("200")));
    ASSERT_TRUE(lote.adicionar(QStringLiteral("ORÇAMENTO"), QStringLiteral("300")));
    // Counts taken before the attempt, so that the comparison afterwards covers rows of any
    // series. Order 200 comes first in the list and is valid, yet none of its lines may remain
    // either.
    const int mestres = contar("SELECT COUNT(*) FROM NFCE_MASTER");
    const int linhas = contar("SELECT COUNT(*) FROM NFCE_DETALHE");
    EXPECT_EQ(lote.transmitir(), 0);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("NCM do produto 12-Feijão\rNão foi encontrado!\rImporte a tabela do IBPT da sua UF no menu Fiscal > IBPT."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), mestres);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE"), linhas);
    // The numbering must not advance for a coupon that was not saved, otherwise the series would
    // have a gap. A null ULTIMO reads as 0 and passes.
    EXPECT_FALSE(valor("SELECT ULTIMO FROM NFCE_NUMERACAO WHERE SERIE = '5'").toInt() > 0);
    // Delete key: asked first, then gone.
    dialogos.confirmacoes = {false, true};
    // Index 1 is the quote. The first queued answer declines and leaves it in place, the second
    // accepts, so order 200 is what remains.
    EXPECT_FALSE(lote.excluir(1));
    EXPECT_TRUE(lote.excluir(1));
    ASSERT_EQ(lote.lista().size(), 1);
    EXPECT_EQ(lote.lista()[0].numero, 200);
}

TEST_F(LoteNFCe, DoisTerminaisFazemCuponsAoMesmoTempo)
{
    // Each thread opens its own connection from this configuration, because a Qt SQL connection
    // may be used only in the thread that created it.
    const ConfigBanco config = dados.Conexao.config();
    std::latch prontos(2);
    QMutex trava;
    QStringList erros;
    QList<int> numeros;
    std::vector<std::thread> terminais;
    for (int t = 0; t < 2; ++t)
        terminais.emplace_back([&, t] {
            // An exception that escapes a std::thread ends the whole process, so each one is
            // caught here and its text handed to the main thread.
            try {
                DialogosRoteiro d;
                TDados outro(d);
                outro.conectar(config);
                outro.idEmpresa = 1;
                // Different users, 7 and 8, because the coupon list is kept per user and one
                // thread's abrir would otherwise empty the other's. The terminal name is the same,
                // so both draw their numbers from series 5.
                outro.idUsuario = 7 + t;
                outro.nometerminal = kTerminal;
                CupomLote lote(outro, d);
                lote.abrir();
                if (!lote.adicionar(QStringLiteral("PEDIDO"), t == 0 ? QStringLiteral("200") : QStringLiteral("201")))
                    throw Erro(d.mensagens().join(u'|'));
                // Holds each thread until both have a filled list, so that the two calls to
                // transmitir overlap and compete for the next number.
                prontos.arrive_and_wait();
                const int cupom = lote.transmitir();
                // The mutex protects the two result lists, not the work: it is taken after
                // transmitir, so the coupons are still made in parallel.
                QMutexLocker l(&trava);
                if (cupom == 0)
                    erros << d.mensagens().join(u'|');
                else
                    numeros << lote.numero();
            } catch (const std::exception& e) {
                QMutexLocker l(&trava);
                erros << QString::fromUtf8(e.what());
            }
        });
    // Both threads must have finished before the lists are read, as the checks below take no lock.
    for (auto& t : terminais)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    // Either terminal may win number 40, so the numbers are sorted before comparing. A duplicate
    // or a gap would still show.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (QList<int> {40, 41}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER WHERE SERIE = '5'"), 2);
    // Three lines from order 200 and two from order 201, so neither coupon lost lines or took the
    // other's.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA WHERE M.SERIE = '5'"), 5);
}

} // namespace

// ---- The windows, driven from the keyboard ----------------------------------------------------

namespace {

void capturar(QWidget& w, const char* nome)
{
    // Screenshots are saved only when this variable names a folder, which must already exist,
    // since saving does not create it. In a normal run nothing is written.
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA_TELAS");
    if (!pasta.isEmpty())
        w.grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

void tecla(QWidget* w, int k)
{
    // The event is delivered at once and straight to the widget, whether or not it has the focus.
    // Only the press is sent, with no release.
    QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &p);
}

TEST_F(LoteNFCe, JanelasPeloTeclado)
{
    CupomLote lote(dados, dialogos);
    lote.abrir();
    TfrmLoteNFCe d(lote);
    d.show();
    EXPECT_EQ(d.tipo->currentText(), QStringLiteral("ORÇAMENTO"));
    // Index 1 is PEDIDO and index 0 is ORÇAMENTO, the order given by CupomLote::tipos().
    d.tipo->setCurrentIndex(1);
    d.numero->setText(QStringLiteral("200"));
    tecla(d.numero, Qt::Key_Return);
    d.tipo->setCurrentIndex(0);
    d.numero->setText(QStringLiteral("300"));
    tecla(d.numero, Qt::Key_Return);
    ASSERT_EQ(d.grade->rowCount(), 2);
    EXPECT_EQ(d.grade->item(1, 0)->text(), QStringLiteral("ORÇAMENTO"));
    // Order 200 with 104 plus quote 300 with 40, shown with a decimal comma.
    EXPECT_EQ(d.total->text(), QStringLiteral("Total: 144,00"));
    capturar(d, "lote_nfce");
    // Delete on the list asks, then removes.
    dialogos.confirmacoes = {true};
    d.grade->setCurrentCell(0, 0);
    tecla(d.grade, Qt::Key_Delete);
    EXPECT_EQ(d.grade->rowCount(), 1);

    const LinhaListaNFCe l = linha(7);
    TfrmInutilizarNFCe inu(*acoes, &l);
    inu.show();
    EXPECT_EQ(inu.inicial->text(), QStringLiteral("321"));
    EXPECT_TRUE(inu.ano->isReadOnly());
    // validate takes its text and position by non-const reference, so both have to be variables.
    QString digitado = QStringLiteral("12a");
    int pos = 3;
    ASSERT_NE(inu.inicial->validator(), nullptr);
    EXPECT_EQ(inu.inicial->validator()->validate(digitado, pos), QValidator::Invalid) << "digits only";
    capturar(inu, "inutilizar_nfce");

    auto tela = std::make_unique<NFCeLogica>(dados, dialogos, modulo());
    tela->FormCreate();
    ArquivoMensal arq(dados, dialogos, modulo(), *tela);
    // The address to preselect is the second of the two, so the check cannot pass merely because
    // the box shows its first entry.
    arq.contadores = {QStringLiteral("ana@contab.com.br"), QStringLiteral("zeca@contab.com.br")};
    arq.emailContador = QStringLiteral("zeca@contab.com.br");
    arq.arquivo = QStringLiteral("/home/loja/Fiscal/NFCe/06157250000116/202603.zip");
    arq.caminhoRelatorio = QStringLiteral("/home/loja/Fiscal/NFCe/06157250000116/202603/");
    TfrmArquivoMensal am(arq);
    am.show();
    EXPECT_EQ(am.contador->currentText(), QStringLiteral("zeca@contab.com.br"));
    capturar(am, "arquivo_mensal_nfce");
}

// A sale on credit whose receivable was then received: F2 on its NFC-e in the screen is refused
// before a reason is asked or anything goes to the authority, naming the received title; the
// document, the sale, the receivable, its receipt and their cash rows stay. (Before, the
// cancellation deleted the receivable and left the receipt and its cash row without a title.)
// Once the receipt is reversed, the same F2 cancels the document and reverses the sale.
TEST_F(AcoesNFCeTeste, CancelamentoDeVendaComContaRecebidaRecusadoPelaTela)
{
    vendaFinalizada();
    autorizado(7);
    // The title is fully settled: 42 received, nothing left, status "T". Its document number
    // 000100/001 is what the refusal shows in brackets.
    sql("UPDATE CRECEBER SET DOC = '000100/001', VRECEBIDO = 42, VL_RESTANTE = 0, SITUACAO = 'T', DATA_RECEBIMENTO = ? WHERE CODIGO = 900",
        {QDate(2026, 12, 10)});
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, FKRECEBER, FKKEMPRESA, VALOR_PARCELA, VALOR_RECEBIDO, JUROS, DESCONTO) "
        "VALUES (950, ?, 900, 1, 42, 42, 0, 0)",
        {QDate(2026, 12, 10)});
    // FKRECEBER in the cash book holds the code of the receipt, 950, not that of the receivable,
    // 900. Later checks and the clean-up use the same link.
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, DOC, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKRECEBER, EMPRESA) "
        "VALUES (801, CURRENT_DATE, 'REC.900/950', 42, 0, 'RE', 950, 1)");
    sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnNFCe', 'NFC-e', 1, 2)");
    sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (2, 'MNProdutos', 'Produtos', 1, 2)");
    // User 7 gets full rights on both screens, and aMenu names the one being opened. The test
    // relies on the cancel button being visible, which it checks before pressing F2.
    sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
    sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (2, 7, 'S', 'S', 'S', 'S')");
    dados.aMenu = QStringLiteral("MnNFCe"); // as the menu item that opens the screen sets it

    TfrmNFCe janela(dados, dialogos, modulo());
    // Connects the actions to the window; the F2 sent below reaches the cancellation through this
    // link.
    instalarAcoesNFCe(janela, dados, dialogos, modulo());
    janela.resize(1024, 700);
    ASSERT_TRUE(exibir(&janela));
    QCoreApplication::processEvents();
    // The grid's rows follow registros, so the index found here can be used to select the row. The
    // ASSERT stops the test if document 7 is not listed.
    int linhaDa7 = -1;
    for (int i = 0; i < janela.logica().registros().size(); ++i)
        if (janela.logica().registros()[i].codigo == 7)
            linhaDa7 = i;
    ASSERT_GE(linhaDa7, 0);
    janela.grade()->selectRow(linhaDa7);
    ASSERT_EQ(janela.logica().corrente()->codigo, 7);
    ASSERT_TRUE(janela.botao(NFCeLogica::Acao::Cancelar)->isVisible());

    const int antes = posicaoLog();
    // This answer must stay in the queue: the refusal comes before the reason is asked, which the
    // size of 1 proves below. The second F2 then uses it up.
    dialogos.respostas = {QStringLiteral("Cliente desistiu da compra")};
    janela.edtLoc()->setFocus();
    tecla(janela.edtLoc(), Qt::Key_F2);
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialogos.mensagens().isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A conta a receber nº 900 (000100/001) desta venda já foi recebida: R$ 42,00 em "
                                                          "10/12/2026.\nEstorne o recebimento em Contas à Receber antes de cancelar a venda."));
    EXPECT_EQ(dialogos.respostas.size(), 1) << "no reason asked";
    EXPECT_TRUE(pedidos(QStringLiteral("NFeRecepcaoEvento4"), antes).isEmpty()) << "nothing went to the authority";
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE CODIGO = 900"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = 900"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = 950"), 1);
    EXPECT_EQ(real(10), c("10")) << "no stock came back";
    capturar(janela, "nfce_cancelamento_recusado");

    // The receipt reversed (its row and cash row gone, the title open again): F2 cancels.
    sql("DELETE FROM CAIXA WHERE FKRECEBER = 950");
    sql("DELETE FROM CRRECEBIMENTO WHERE CODIGO = 950");
    // The title is open again in every column set before: amount, balance, status and date. The
    // next F2 reuses the answer still queued and runs the whole cancellation.
    sql("UPDATE CRECEBER SET VRECEBIDO = 0, VL_RESTANTE = 42, SITUACAO = 'A', DATA_RECEBIMENTO = NULL WHERE CODIGO = 900");
    tecla(janela.edtLoc(), Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Cancelamento realizado com sucesso!")))
        << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(situacao(7), QStringLiteral("C"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 100"), 0);
    EXPECT_EQ(real(10), c("11"));
}

// The reversal of a sale itself refuses a received receivable, whoever calls it, and leaves
// everything as it was (one transaction).
TEST_F(AcoesNFCeTeste, EstornoDaVendaRecusaContaRecebida)
{
    vendaFinalizada();
    // A receipt of 10 against a title of 42 is enough to block the reversal, even though the
    // receivable row itself was not marked as received. The title has no document number here, so
    // the message shows none in brackets.
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, FKRECEBER, FKKEMPRESA, VALOR_PARCELA, VALOR_RECEBIDO) VALUES (951, ?, 900, 1, 10, 10)",
        {QDate(2026, 12, 11)});
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, DOC, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKVENDA, EMPRESA) VALUES (802, CURRENT_DATE, '100', 5, 0, 'CC', 100, 1)");
    // The message itself is checked, hence try and catch instead of EXPECT_THROW. Getting past the
    // call without an exception is recorded as a failure.
    try {
        acoes->CancelaPedido(100);
        ADD_FAILURE() << "a sale with a received receivable was reversed";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A conta a receber nº 900 desta venda já foi recebida: R$ 10,00 em 11/12/2026.\n"
                                               "Estorne o recebimento em Contas à Receber antes de cancelar a venda."));
    }
    EXPECT_EQ(valor("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 100").toString().trimmed(), QStringLiteral("F"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 100"), 1);
    // A successful reversal removes the sale's cash rows, so finding this one shows that the
    // refusal left the cash book alone as well.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = 100"), 1);
    EXPECT_EQ(real(10), c("10"));
}

} // namespace
