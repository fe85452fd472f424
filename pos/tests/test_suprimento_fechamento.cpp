// Supplies, withdrawals and the closing summary of a cash session on a real database, with a whole
// shift from opening to closing.
#include "base/errors.h"
#include "base/home.h"
#include "pos/cash/fechamento.h"
#include "pos/printing/impressao.h"
#include "pos/cash/suprimento.h"
#include "pos/tests/ambiente_pdv.h"
#include "testsupport/julgamento_recibo.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QDir>
#include <atomic>
#include <barrier>
#include <thread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;

namespace {

// The text has to parse as an amount, because the result is unwrapped with no check. Test literals
// use a decimal point here, while amounts typed into the dialogs use a comma.
Currency R(const char* t)
{
    return Currency::parse(QString::fromLatin1(t)).value();
}

// An open session (float 100,00) on account 3, a chart of accounts, a card method and a customer.
class Sessao : public AmbientePDV {
protected:
    // Number of the session opened in SetUp, copied from dados.Lote. Rows inserted by the helpers
    // carry it, which is how the balance and the summary find them.
    int lote = 0;
    QString pasta;
    // Built in SetUp once the base environment exists, and handed by reference to the dialogs made
    // by dialogo().
    std::unique_ptr<TDMImpressao> impressao;

    // The order matters: the base class brings up the database, then the company, chart, method,
    // customer and terminal rows go in, and after that the sale screen is created and the session
    // opened.
    void SetUp() override
    {
        AmbientePDV::SetUp();
        // Chart item 6 becomes the company's sales item. The closing test later expects its
        // postings on the general cash account under that same item. The address and phone fields
        // feed the voucher heading.
        sql("UPDATE EMPRESA SET ID_PLANO_VENDA = 6, ENDERECO = 'RUA DAS FLORES', NUMERO = '120', BAIRRO = 'CENTRO', "
            "CIDADE = 'CAMPINAS', UF = 'SP', FONE = '(19) 3232-0000' WHERE CODIGO = 1");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (5, 'ABERTURA DE CAIXA', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (6, 'VENDAS', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (7, 'SANGRIA', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (2, 'CARTAO DEBITO', 'C')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (20, 'ANA SOUZA', 'S', 'S', 1)");
        // The process id separates test processes running side by side and the counter separates
        // tests within one process, so no two live fixtures share a folder.
        pasta = QDir::tempPath() + QStringLiteral("/quorel-cx-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_n);
        // A folder with the same name can survive an aborted run whose process id has come round
        // again, so it is emptied before use.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // The printer port is pointed at a file, so the bytes sent to the printer land in
        // saida.bin and can be read back. The 42 columns are the width the voucher test counts on.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', COLUNAS = 42, PORTA = ? WHERE NOME = 'CAIXA01'",
            {QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
        impressao = std::make_unique<TDMImpressao>(dados);
        pdv->FormCreate();
        EXPECT_TRUE(abrirCaixa(QStringLiteral("100,00"))) << dialogos.mensagens().join(u'|').toStdString();
        // Read after the opening, since it is the opening that gives the session its number.
        lote = dados.Lote;
        // Dialogs shown while opening are forgotten. Tests that count registros or look for an
        // empty message list would otherwise see them.
        dialogos.registros.clear();
    }
    void TearDown() override
    {
        // The printer module goes first, before the folder with its output file is deleted and
        // before the base class takes down the environment it was built on.
        impressao.reset();
        QDir(pasta).removeRecursively();
        AmbientePDV::TearDown();
    }

    // A sale concluded by hand as the payment screen leaves it: status, lot, payment rows and the
    // session movement.
    void venda(int codigo, const char* situacao, QList<std::tuple<int, const char*, const char*>> pagamentos)
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, TIPO, LOTE, FK_USUARIO, FKEMPRESA, FK_CAIXA, DATA_EMISSAO) "
            "VALUES (?, ?, 'V', ?, 7, 1, 3, CURRENT_DATE)",
            {codigo, QString::fromLatin1(situacao), lote});
        // Payment keys are the sale code times ten plus the position: sale 102 gets 1021 and 1022.
        // An eleventh payment would collide with the first one of the next sale code.
        int n = 0;
        for (const auto& [forma, valor, troco] : pagamentos)
            sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO) VALUES (?, ?, ?, ?, ?)",
                {codigo * 10 + ++n, codigo, forma, QString::fromLatin1(valor), QString::fromLatin1(troco)});
        // The movement carries zero in and zero out. The cash of a sale therefore has to come from
        // its payment rows, value less change, and not from this row. Sale 101 gets movement 9101.
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, DATA, ENTRADA, SAIDA, TROCA, FKVENDA, LOTE, ID_USUARIO) "
            "VALUES (?, 3, 'VENDA', CURRENT_DATE, 0, 0, 0, ?, ?, 7)",
            {9000 + codigo, codigo, lote});
    }
    // The receivable and its receipt share one code, and ID_SUBCAIXA ties the receipt to the
    // session. The customer is number 20, which is why the summary shows these as REC.ANA SOUZA.
    void recebimento(int codigo, int forma, const char* valor)
    {
        sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE) VALUES (?, 20)", {codigo});
        sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, FKUSUARIO, ID_SUBCAIXA, FK_FORMA_PGTO, VALOR_RECEBIDO) "
            "VALUES (?, ?, 7, ?, ?, ?)",
            {codigo, codigo, lote, forma, QString::fromLatin1(valor)});
    }
    // Type "1" is a withdrawal and "2" a supply. A new object is made on each call, so a balance
    // asked of it reflects what earlier calls recorded.
    SuprimentoSangriaLogica dialogo(const char* tipo)
    {
        SuprimentoSangriaLogica d(dados, dialogos, *impressao, QString::fromLatin1(tipo));
        d.vConta = pdv->vConta();
        return d;
    }
    // A supply or withdrawal recorded through the dialog's logic, voucher declined.
    bool movimentar(const char* tipo, const char* valor, const char* historico = nullptr,
                    SuprimentoSangriaLogica::Destino destino = SuprimentoSangriaLogica::Destino::CaixaGeral)
    {
        SuprimentoSangriaLogica d = dialogo(tipo);
        // With no history given the dialog keeps its own default. That suits a supply, which is
        // stored as SUPRIMENTO DE CAIXA, while the withdrawals in these tests pass a text.
        if (historico)
            d.historico = QString::fromUtf8(historico);
        d.valor = QString::fromLatin1(valor);
        d.plano = 7;
        d.destino = destino;
        // One scripted answer for the one question a successful recording asks, whether to print
        // the voucher.
        dialogos.confirmacoes = {false};
        return d.btnGravarClick();
    }
    // With no messages the index is -1, and QList::value answers an empty string for an index out
    // of range instead of failing.
    QString ultimaMensagem() const { return dialogos.mensagens().value(dialogos.mensagens().size() - 1); }
    // Static because googletest builds a new fixture object for each test; a plain member would
    // start again at zero and give the same folder name.
    static inline int s_n = 0;
};

// --- supply and withdrawal -------------------------------------------------------------------

TEST_F(Sessao, ChecagensDoDialogoNaoGravamNada)
{
    struct Caso {
        const char* tipo;
        const char* historico;
        const char* valor;
        int plano;
        const char* mensagem;
    };
    // Each row breaks one rule and leaves the rest valid, so the message shows which check fired.
    // A blank history counts as empty, -1 means no chart item chosen, and zero, empty and negative
    // amounts share one message. 100,01 is one cent above the float.
    const QList<Caso> casos {
        {"1", "  ", "10", 7, "Informe o HISTÓRICO!"},
        {"2", "SUPRIMENTO DE CAIXA", "10", -1, "Selecione Tipo de Conta!"},
        {"1", "SANGRIA", "0", 7, "Informe o VALOR!"},
        {"2", "SUPRIMENTO DE CAIXA", "", 7, "Informe o VALOR!"},
        {"2", "SUPRIMENTO DE CAIXA", "-5", 7, "Informe o VALOR!"},
        {"2", "SUPRIMENTO DE CAIXA", "12x", 7, "'12x' não é um valor válido"},
        {"1", "SANGRIA", "100,01", 7, "Saldo do caixa insuficiente!\rSaldo:100,00"},
        // A chart item that no longer exists: nothing half-written.
        {"2", "SUPRIMENTO DE CAIXA", "10", 99, "Plano de contas não foi encontrado!"},
    };
    // Counts are compared with a starting value and not with zero, since the opening float is
    // itself a movement of the session.
    const int movimentos = contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO");
    const int caixa = contar("SELECT COUNT(*) FROM CAIXA");
    for (const Caso& c : casos) {
        // A new dialog per case keeps a refused value from leaking into the next one.
        SuprimentoSangriaLogica d = dialogo(c.tipo);
        d.historico = QString::fromUtf8(c.historico);
        d.valor = QString::fromLatin1(c.valor);
        d.plano = c.plano;
        EXPECT_FALSE(d.btnGravarClick()) << c.mensagem;
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO"), movimentos);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), caixa);
    // Eight cases must leave eight dialogs, one refusal each. A voucher question slipping through
    // would make a ninth.
    EXPECT_TRUE(dialogos.registros.size() == casos.size()) << "no voucher question after a refused recording";
}

// The balance a withdrawal is checked against is computed from several tables, so rows that must
// count are mixed with rows that must not.
TEST_F(Sessao, SaldoDaRetiradaEODinheiroNaGaveta)
{
    // Cash net of change counts; card, cancelled and open sales and non-cash instalments do not.
    venda(101, "F", {{1, "50.00", "8.00"}});
    // Were the card sale, the cancelled one, the open one and the card instalment counted too,
    // they would add 30 + 20 + 15 + 40 and the balance would read 264.50.
    venda(102, "F", {{2, "30.00", "0"}});
    venda(103, "C", {{1, "20.00", "0"}});
    venda(104, "X", {{1, "15.00", "0"}});
    recebimento(1, 1, "12.50");
    recebimento(2, 2, "40.00");
    ASSERT_TRUE(movimentar("2", "5,00"));
    const Currency esperado = R("159.50"); // 100 + 42 + 12.50 + 5
    EXPECT_EQ(dialogo("1").saldo(), esperado);

    // A withdrawal equal to the balance is accepted; after it one cent more is refused.
    ASSERT_TRUE(movimentar("1", "159,50", "SANGRIA"));
    // The drawer is now at exactly zero, so the smallest possible amount is enough to trigger the
    // refusal, and the message must show the new balance.
    EXPECT_FALSE(movimentar("1", "0,01", "SANGRIA"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Saldo do caixa insuficiente!\rSaldo:0,00"));
}

// One recording writes two rows, a movement in the drawer and a posting on the general cash
// account. The type and the destination decide on which side each amount falls.
TEST_F(Sessao, MovimentoELancamentoNoCaixaGeralPorTipoEDestino)
{
    using D = SuprimentoSangriaLogica::Destino;
    // The fields ending in Mov are expected in CONTAS_MOVIMENTO, those ending in Cx in CAIXA.
    struct Caso {
        const char* tipo;
        D destino;
        const char* doc;
        const char* entradaMov;
        const char* saidaMov;
        const char* entradaCx;
        const char* saidaCx;
    };
    // A supply moves 25 out of general cash into the drawer. A withdrawal to general cash does the
    // reverse with 30. RetiradaDinheiro is money out on both sides. The drawer goes 100, 125, 95,
    // 75, so the balance check does not interfere.
    const QList<Caso> casos {
        {"2", D::CaixaGeral, "SUP.", "25.00", "0.00", "0.00", "25.00"},
        {"1", D::CaixaGeral, "RET.", "0.00", "30.00", "30.00", "0.00"},
        {"1", D::RetiradaDinheiro, "RET.", "0.00", "20.00", "0.00", "20.00"},
    };
    for (const Caso& c : casos) {
        SuprimentoSangriaLogica d = dialogo(c.tipo);
        // Typed in lower case on purpose: the stored history is expected in capitals. The supply
        // keeps its default text.
        if (d.retirada())
            d.historico = QStringLiteral("pagamento fornecedor");
        // Amounts are typed with and without decimals, and both forms must end up as the same
        // stored value.
        d.valor = QString::fromLatin1(c.tipo[0] == '2' ? "25" : (c.destino == D::CaixaGeral ? "30,00" : "20"));
        d.plano = 7;
        d.destino = c.destino;
        dialogos.confirmacoes = {false};
        ASSERT_TRUE(d.btnGravarClick()) << dialogos.mensagens().join(u'|').toStdString();
        const int mov = d.movimento();
        EXPECT_EQ(texto("SELECT HISTORICO FROM CONTAS_MOVIMENTO WHERE CODIGO = ?", {mov}),
                  d.retirada() ? QStringLiteral("PAGAMENTO FORNECEDOR") : QStringLiteral("SUPRIMENTO DE CAIXA"));
        // The column is read back with three decimals, so the expected amount is formatted to
        // three as well: 25.00 becomes 25.000.
        EXPECT_EQ(decimal("SELECT ENTRADA FROM CONTAS_MOVIMENTO WHERE CODIGO = ?", {mov}),
                  Currency::parse(QString::fromLatin1(c.entradaMov))->toString(3));
        EXPECT_EQ(decimal("SELECT SAIDA FROM CONTAS_MOVIMENTO WHERE CODIGO = ?", {mov}),
                  Currency::parse(QString::fromLatin1(c.saidaMov))->toString(3));
        // FKVENDA = 0 marks a movement that belongs to no sale. The closing test uses the same
        // condition to add up supplies and withdrawals.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE CODIGO = ? AND LOTE = ? AND ID_USUARIO = 7 "
                         "AND ID_CONTA_CAIXA = 3 AND FKVENDA = 0 AND DATA = CURRENT_DATE",
                         {mov, lote}),
                  1);
        const int cx = d.lancamento();
        // The document number is the prefix followed by the movement's key, which links the
        // posting back to the drawer row it came from.
        EXPECT_EQ(texto("SELECT DOC FROM CAIXA WHERE CODIGO = ?", {cx}), QString::fromLatin1(c.doc) + QString::number(mov));
        EXPECT_EQ(decimal("SELECT ENTRADA FROM CAIXA WHERE CODIGO = ?", {cx}),
                  Currency::parse(QString::fromLatin1(c.entradaCx))->toString(3));
        EXPECT_EQ(decimal("SELECT SAIDA FROM CAIXA WHERE CODIGO = ?", {cx}),
                  Currency::parse(QString::fromLatin1(c.saidaCx))->toString(3));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE CODIGO = ? AND FKCONTA = 10 AND FKPLANO = 7 AND EMPRESA = 1 "
                         "AND TIPO_MOVIMENTO = 'VA' AND FPG = 1 AND FKVENDA = 0 AND TRANSFERENCIA = 0 AND ID_USUARIO = 7",
                         {cx}),
                  1);
    }
}

// The voucher is checked twice, as the text trace file and as the bytes sent to the printer, read
// back into printed lines.
TEST_F(Sessao, ComprovanteImpressoEJulgadoNaImpressoraVirtual)
{
    SuprimentoSangriaLogica d = dialogo("1");
    // The accented letter is there to prove the character encoding on both paths.
    d.historico = QStringLiteral("PAGAMENTO DO GÁS");
    d.valor = QStringLiteral("1234,5");
    // The float is only 100,00, so the session's entries are raised to 5000. Without this the
    // balance check would refuse 1234,50 before anything printed.
    sql("UPDATE CONTAS_MOVIMENTO SET ENTRADA = 5000 WHERE LOTE = ?", {lote});
    d.plano = 7;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(d.btnGravarClick()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    impressao->VORaPosPrinter1.Desativar();

    // The trace file holds the voucher in Windows-1252 with CR LF.
    QFile traco(Home::caminho(QStringLiteral("Suprimento.txt")));
    ASSERT_TRUE(traco.open(QIODevice::ReadOnly));
    const QByteArray t = traco.readAll();
    EXPECT_TRUE(t.startsWith("<n>LOJA CENTRO</n>\r\nRUA DAS FLORES,120\r\nCENTRO - CAMPINAS-SP\r\n")) << t.constData();
    // The hex escape ends at the S, which is not a hex digit. The typed 1234,5 comes out with a
    // thousands point and two decimals.
    EXPECT_TRUE(t.contains("<n>Ref.....:PAGAMENTO DO G\xC1S</n>\r\nValor R$:1.234,50\r\n")) << t.constData();

    QFile bin(pasta + QStringLiteral("/saida.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    QTemporaryDir j;
    // The last argument is the paper width in columns and has to match COLUNAS set for the
    // terminal in SetUp.
    const teste::ReciboJulgado r = teste::julgarRecibo(bin.readAll(), j.path(), 42);
    ASSERT_TRUE(r.ok) << qPrintable(r.erro);
    const QString todo = r.linhas.join(QLatin1Char('\n'));
    SCOPED_TRACE(todo.toStdString());
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("LOJA CENTRO")));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Fone: (19) 3232-0000")));
    // The title is centred in 42 columns: SANGRIA takes 7, which leaves 35, split as 17 stars
    // before and 18 after.
    EXPECT_TRUE(r.linhas.contains(QString(17, QLatin1Char('*')) + QStringLiteral("SANGRIA") + QString(18, QLatin1Char('*'))));
    EXPECT_TRUE(r.linhas.contains(QString(42, QLatin1Char('-'))));
    EXPECT_TRUE(r.linhas.contains(QString(42, QLatin1Char('='))));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Data....:") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Usuario.:MARIA")));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Caixa...:CAIXA 01")));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Ref.....:PAGAMENTO DO GÁS")));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("Valor R$:1.234,50")));
    // Searched in the joined text and not as a whole line, so its position within the line is left
    // open.
    EXPECT_TRUE(todo.contains(QStringLiteral("Assinatura")));
    EXPECT_TRUE(todo.contains(QStringLiteral("CUT")));
}

TEST_F(Sessao, ComprovanteRecusadoOuSemBobina)
{
    // Declined: no trace file.
    ASSERT_TRUE(movimentar("2", "10"));
    EXPECT_FALSE(QFile::exists(Home::caminho(QStringLiteral("Suprimento.txt"))));

    // A terminal printing on A4: the movement stays, the trace file is written and the operator is
    // told the voucher did not print.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1' WHERE NOME = 'CAIXA01'");
    SuprimentoSangriaLogica d = dialogo("2");
    d.valor = QStringLiteral("10");
    d.plano = 7;
    dialogos.confirmacoes = {true};
    // Recording and printing are separate outcomes: the click still reports success when the
    // voucher fails, because the movement has already been stored.
    EXPECT_TRUE(d.btnGravarClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Erro ao imprimir!"));
    EXPECT_TRUE(QFile::exists(Home::caminho(QStringLiteral("Suprimento.txt"))));
    EXPECT_GT(d.movimento(), 0);
    // Nothing may reach the receipt printer's file, neither from the declined voucher nor from the
    // terminal set to A4.
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/saida.bin")));
}

TEST_F(Sessao, SupervisorExigidoPelaEmpresa)
{
    QStringList abertos;
    // The hook that would open the dialog is replaced by one that notes the type, so the list
    // shows which requests got past the supervisor check.
    pdv->suprimentoSangria = [&](const QString& tipo) { abertos << tipo; };
    int pedidos = 0;
    bool libera = false;
    pdv->supervisor = [&] {
        ++pedidos;
        dados.vAutorizar = libera;
        return libera;
    };
    // Without the company's flag nobody is asked.
    dados.eSupervisor = false;
    pdv->executar(Acao::Retirada);
    EXPECT_EQ(pedidos, 0);
    // The flag is switched on after the sale screen was created and still has to apply to the next
    // action.
    sql("UPDATE EMPRESA SET EXCLUI_PDV = 'S' WHERE CODIGO = 1");
    pdv->executar(Acao::Suprimento); // refused
    libera = true;
    pdv->executar(Acao::Suprimento); // authorised
    dados.eSupervisor = true;
    pdv->executar(Acao::Retirada); // a supervisor is not asked
    // Of the four actions, two ask: the refused supply and the authorised one. The first
    // withdrawal precedes the flag and the last is made by a supervisor.
    EXPECT_EQ(pedidos, 2);
    // The refused supply leaves no entry, so three of the four requests appear, in the order they
    // were made.
    EXPECT_EQ(abertos, (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
}

// --- closing summary -------------------------------------------------------------------------

QStringList linhasTexto(const ResumoCaixaLogica& r)
{
    QStringList l;
    // Flattening a line to flag, type, history, in and out lets a whole summary be compared as one
    // list, order included.
    for (const auto& x : r.linhas())
        l << QStringLiteral("%1|%2|%3|%4|%5").arg(x.flag, x.tipo, x.historico, x.entrada.toString(2), x.saida.toString(2));
    return l;
}

// Returns the message of the Erro thrown by the call, or an empty string if nothing is thrown.
// Comparing with a text therefore also proves that the call failed. Other exceptions pass through
// and fail the test.
QString erroDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

// A whole shift: opening (100,00), sales concluded by hand (cash with change, card, one cancelled,
// one still open), instalments received in cash and by card, a supply, three withdrawals under two
// histories, then the closing with 2,00 short. Every stored line and posting is checked.
TEST_F(Sessao, TurnoCompletoAteOFechamento)
{
    venda(101, "F", {{1, "50.00", "8.00"}});
    venda(102, "F", {{1, "20.00", "0"}, {2, "35.90", "0"}});
    venda(103, "C", {{1, "99.00", "0"}});
    venda(104, "X", {{1, "77.00", "0"}});
    recebimento(1, 1, "12.50");
    recebimento(2, 2, "40.00");
    ASSERT_TRUE(movimentar("2", "40,00"));
    ASSERT_TRUE(movimentar("1", "30,00", "SANGRIA"));
    ASSERT_TRUE(movimentar("1", "10,00", "SANGRIA"));
    ASSERT_TRUE(movimentar("1", "15,50", "PAGAMENTO FRETE", SuprimentoSangriaLogica::Destino::RetiradaDinheiro));
    // Cash: 100 + 42 + 20 + 12.50 + 40 - 30 - 10 - 15.50 = 159.00
    const Currency esperado = R("159.00");

    // The sale screen's F2 on an open session hands over to the summary.
    std::unique_ptr<ResumoCaixaLogica> resumo;
    // Runs inside FecharCaixa. Its return value tells the sale screen whether the session was
    // really finished, and resumo is kept outside so the test can go on examining it.
    pdv->resumoCaixa = [&] {
        resumo = std::make_unique<ResumoCaixaLogica>(dados, dialogos, dados.Lote, dados.idUsuario, 1, false);
        resumo->vConta = pdv->vConta();
        // FormShow computes and stores the lines, so it has to come before the totals are read or
        // the closing is finished.
        resumo->FormShow();
        EXPECT_EQ(resumo->Dinheiro(), esperado);
        // Lines are grouped by history and type: the withdrawals of 30 and 10 merge into SANGRIA
        // 40.00, and DINHEIRO is 42 + 20 from the two concluded sales. Receipts stay apart by
        // type, D for cash and C for card.
        EXPECT_EQ(linhasTexto(*resumo),
                  (QStringList {QStringLiteral("A|D|ABERTURA DE CAIXA|100.00|0.00"), QStringLiteral("A|C|CARTAO DEBITO|35.90|0.00"),
                                QStringLiteral("A|D|DINHEIRO|62.00|0.00"), QStringLiteral("A|D|PAGAMENTO FRETE|0.00|15.50"),
                                QStringLiteral("A|C|REC.ANA SOUZA|40.00|0.00"), QStringLiteral("A|D|REC.ANA SOUZA|12.50|0.00"),
                                QStringLiteral("A|D|SANGRIA|0.00|40.00"), QStringLiteral("A|D|SUPRIMENTO DE CAIXA|40.00|0.00")}));
        // 100 + 35.90 + 62 + 40 + 12.50 + 40, cash and card together.
        EXPECT_EQ(resumo->TEntrada(), R("290.40"));
        EXPECT_EQ(resumo->TSaida(), R("55.50"));
        EXPECT_TRUE(resumo->mostraFinalizar);
        resumo->Finalizar(R("157.00"));
        return resumo->finalizado();
    };
    pdv->FecharCaixa();
    // Proves that the hook was called. The checks below dereference resumo, so the test must stop
    // here if it is null.
    ASSERT_TRUE(resumo);
    EXPECT_TRUE(pdv->vPodeFecharCaixa);
    EXPECT_TRUE(pdv->fechar());

    // The stored summary: the computed lines and the closing line with the counted cash.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE LOTE = ? AND USUARIO = 7 AND FLAG = 'A' AND CAIXA = 3 "
                     "AND FKEMPRESA = 1 AND FPG = 0",
                     {lote}),
              8);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE LOTE = ? AND FLAG = 'B' AND HISTORICO = 'FECHAMENTO DE CAIXA' "
                     "AND TIPO = 'D' AND ENTRADA = 0 AND SAIDA = 157 AND FPG = 1",
                     {lote}),
              1);
    const TotaisResumo t = resumo->Calcula();
    // Cash only: 100 + 62 + 12.50 + 40. The closing line counts as cash going out, so a drawer
    // that matches ends at zero and a shortage shows as a negative total.
    EXPECT_EQ(t.entradaD, R("214.50"));
    EXPECT_EQ(t.saidaD, R("212.50")); // 55.50 out + 157.00 counted
    EXPECT_EQ(t.totalD, R("-2.00"));
    // The non-cash side is the card sale of 35.90 plus the card instalment of 40. Nothing goes out
    // there, so the total is the same.
    EXPECT_EQ(t.entradaT, R("75.90"));
    EXPECT_EQ(t.totalT, R("75.90"));
    EXPECT_EQ(resumo->variavel(QStringLiteral("TOTALD")), QStringLiteral("-2,00"));
    EXPECT_EQ(resumo->variavel(QStringLiteral("VALOR")), QStringLiteral("157,00"));
    EXPECT_EQ(resumo->variavel(QStringLiteral("CAIXA")), QStringLiteral("CAIXA 01"));

    // The general cash account gets the expected cash and, apart, the 2,00 short: it ends with
    // the counted cash and the shortage stays on the books.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE RESUMO_CAIXA = 'S'"), 2);
    EXPECT_EQ(decimal("SELECT ENTRADA FROM CAIXA WHERE RESUMO_CAIXA = 'S' AND HISTORICO STARTING 'FECHAMENTO DO CX:CAIXA 01-MARIA-'"),
              QStringLiteral("159.000"));
    EXPECT_EQ(decimal("SELECT SAIDA FROM CAIXA WHERE RESUMO_CAIXA = 'S' AND HISTORICO STARTING 'QUEBRA DE CAIXA'"),
              QStringLiteral("2.000"));
    EXPECT_EQ(decimal("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA WHERE RESUMO_CAIXA = 'S'"), QStringLiteral("157.000"));
    // CX.3 carries the number of the cash account, and item 6 is the company's sales item set in
    // SetUp. Both the closing and the shortage rows use them.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE RESUMO_CAIXA = 'S' AND DOC = 'CX.3' AND FKCONTA = 10 AND FKPLANO = 6 "
                     "AND TIPO_MOVIMENTO = 'VA' AND FPG = 1 AND EMPRESA = 1"),
              2);

    // The drawer's own movements of the shift and their counterparts on the general cash account.
    EXPECT_EQ(decimal("SELECT SUM(ENTRADA) FROM CONTAS_MOVIMENTO WHERE LOTE = ? AND FKVENDA = 0", {lote}),
              QStringLiteral("140.000"));
    EXPECT_EQ(decimal("SELECT SUM(SAIDA) FROM CONTAS_MOVIMENTO WHERE LOTE = ? AND FKVENDA = 0", {lote}),
              QStringLiteral("55.500"));
    EXPECT_EQ(decimal("SELECT SUM(SAIDA) FROM CAIXA WHERE DOC STARTING 'SUP.'"), QStringLiteral("40.000"));
    // Only the 30 and 10 sent to general cash come in there. The freight payment of 15,50 went
    // straight out, so the next check finds it on the other side.
    EXPECT_EQ(decimal("SELECT SUM(ENTRADA) FROM CAIXA WHERE DOC STARTING 'RET.'"), QStringLiteral("40.000"));
    EXPECT_EQ(decimal("SELECT SUM(SAIDA) FROM CAIXA WHERE DOC STARTING 'RET.'"), QStringLiteral("15.500"));

    // The session is closed and the account free.
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("F"));

    // The report screen's view of the closed session shows the stored lines and writes nothing.
    const int linhas = contar("SELECT COUNT(*) FROM RESUMO_CAIXA");
    ResumoCaixaLogica relatorio(dados, dialogos, lote, 7, 2, false);
    relatorio.FormShow();
    // The eight computed lines plus the closing line, which has to come last.
    EXPECT_EQ(relatorio.linhas().size(), 9);
    EXPECT_EQ(relatorio.linhas().first().flag, QStringLiteral("A"));
    EXPECT_EQ(relatorio.linhas().last().flag, QStringLiteral("B"));
    EXPECT_FALSE(relatorio.mostraFinalizar);
    EXPECT_FALSE(relatorio.mostraContado);
    EXPECT_TRUE(relatorio.mostraImprimir);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA"), linhas);
}

TEST_F(Sessao, ConferenciaDoDinheiroContado)
{
    // Expected 100,00: 0 is refused on finishing, printing accepts any amount.
    ResumoCaixaLogica r(dados, dialogos, lote, 7, 1, false);
    r.FormShow();
    // A zero count is refused because cash is expected in the drawer. The two checks that follow
    // make sure the refusal left neither a closing line nor a posting.
    EXPECT_EQ(erroDe([&] { r.Finalizar(Currency()); }), QStringLiteral("Atenção! Informe o total em dinheiro no caixa!!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE FLAG = 'B'"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE RESUMO_CAIXA = 'S'"), 0);
    // Preparing a print stores the closing line without finishing the session. The opening is the
    // one computed line here, so two lines result.
    r.prepararImpressao(R("98"));
    EXPECT_EQ(r.linhas().size(), 2);
    EXPECT_EQ(r.linhas().last().historico, QStringLiteral("FECHAMENTO DE CAIXA"));
    // A second print replaces the closing line.
    r.prepararImpressao(R("99.5"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE FLAG = 'B'"), 1);
    EXPECT_EQ(decimal("SELECT SAIDA FROM RESUMO_CAIXA WHERE FLAG = 'B'"), QStringLiteral("99.500"));
    // Looking again rebuilds the computed lines and drops the closing line.
    ResumoCaixaLogica de_novo(dados, dialogos, lote, 7, 1, true);
    de_novo.FormShow();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE FLAG = 'B'"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE FLAG = 'A'"), 1);
    EXPECT_FALSE(de_novo.mostraFinalizar);
    EXPECT_FALSE(de_novo.mostraContado);

    // Typed text that is not an amount.
    EXPECT_EQ(erroDe([] { ResumoCaixaLogica::lerContado(QStringLiteral("1O0")); }), QStringLiteral("'1O0' não é um valor válido"));
    // The point separates thousands and the comma decimals. The third decimal is rounded, so
    // 1.234,567 becomes 1234.57.
    EXPECT_EQ(ResumoCaixaLogica::lerContado(QStringLiteral("1.234,567")), R("1234.57"));
}

TEST_F(Sessao, SessaoSemDinheiroFechaComZeroSemLancamento)
{
    // The float went out whole: the drawer should hold nothing.
    ASSERT_TRUE(movimentar("1", "100", "SANGRIA"));
    ResumoCaixaLogica r(dados, dialogos, lote, 7, 1, false);
    r.FormShow();
    EXPECT_EQ(r.Dinheiro(), Currency());
    // When nothing is expected, even one cent counted is refused, on finishing as well as on
    // printing.
    EXPECT_EQ(erroDe([&] { r.Finalizar(R("0.01")); }), QStringLiteral("Atenção! Total em dinheiro no caixa é zero!!"));
    EXPECT_EQ(erroDe([&] { r.prepararImpressao(R("5")); }), QStringLiteral("Atenção! Total em dinheiro no caixa é zero!!"));
    // Counted after the withdrawal, which made a posting of its own. With zero expected and zero
    // counted the closing must add none.
    const int caixa = contar("SELECT COUNT(*) FROM CAIXA");
    r.Finalizar(Currency());
    EXPECT_TRUE(r.finalizado());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), caixa);
    // The closing line is stored all the same, with zero, so the session still shows that it was
    // counted.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE FLAG = 'B' AND SAIDA = 0"), 1);
}

TEST_F(Sessao, FechamentoCegoEVisualizacao)
{
    struct Caso {
        const char* exibe;
        int tag;
        bool vw;
        bool contado, totais, imprimir, recibo, finalizar;
    };
    // EXIBE_RESUMO_CAIXA = N makes the closing blind: totals and printing are hidden and a receipt
    // is offered instead. View only removes counting, receipt and finishing. Tag 2, the closed
    // session's report, shows totals and printing even when the setting is N.
    const QList<Caso> casos {
        {"S", 1, false, true, true, true, false, true},
        {"N", 1, false, true, false, false, true, true},
        {"S", 1, true, false, true, false, false, false},
        {"N", 1, true, false, false, false, false, false},
        {"N", 2, false, false, true, true, false, false},
    };
    for (const Caso& c : casos) {
        // Changed between cases on the same open session, so each new summary has to pick up the
        // current setting.
        sql("UPDATE EMPRESA SET EXIBE_RESUMO_CAIXA = ? WHERE CODIGO = 1", {QString::fromLatin1(c.exibe)});
        ResumoCaixaLogica r(dados, dialogos, lote, 7, c.tag, c.vw);
        r.FormShow();
        SCOPED_TRACE(QStringLiteral("%1 tag %2 vw %3").arg(QString::fromLatin1(c.exibe)).arg(c.tag).arg(c.vw).toStdString());
        EXPECT_EQ(r.mostraContado, c.contado);
        EXPECT_EQ(r.mostraTotais, c.totais);
        EXPECT_EQ(r.mostraImprimir, c.imprimir);
        EXPECT_EQ(r.mostraRecibo, c.recibo);
        EXPECT_EQ(r.mostraFinalizar, c.finalizar);
        // Blind or not, the expected cash is known to preset the counted field.
        EXPECT_EQ(r.Dinheiro(), R("100"));
    }
}

TEST_F(Sessao, RelatoriosDoResumoPelaCamadaDeRelatorios)
{
    venda(101, "F", {{1, "50.00", "8.00"}});
    ResumoCaixaLogica r(dados, dialogos, lote, 7, 1, false);
    r.vConta = QStringLiteral("CAIXA 01");
    r.FormShow();
    // Stores the counted 140 as the closing line, so the reports have a shortage to show: 100
    // float + 42 sale = 142 expected.
    r.prepararImpressao(R("140"));
    // Holds a reference to r, so r has to outlive each report prepared with it.
    const auto variaveis = [&](const QString& n) { return r.variavel(n); };
    // Both layouts are fed the same data and must show the same texts.
    for (const char* modelo : {"RelResumoCaixa.fr3", "RelResumoCaixaBobina.fr3"}) {
        SCOPED_TRACE(modelo);
        const relatorio::Documento doc = relatorio::prepararRelatorio(QString::fromLatin1(modelo), r.dadosRelatorio(), variaveis);
        ASSERT_FALSE(doc.paginas.isEmpty());
        // With QUOREL_CAPTURA naming a folder the printout is kept there as PDF to be looked at.
        if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
            relatorio::salvarPdf(doc, captura + QLatin1Char('/') + QString::fromLatin1(modelo) + QStringLiteral(".pdf"));
        QStringList textos;
        // Only the first page is searched, and only its text operations. The list lookups below
        // match a whole text item, not a part of one.
        for (const auto& op : doc.paginas.first().operacoes)
            if (op.tipo == relatorio::TipoOperacao::Texto)
                textos << op.texto();
        const QString todo = textos.join(u'|');
        EXPECT_TRUE(textos.contains(QStringLiteral("LOJA CENTRO"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("RESUMO CAIXA"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("ABERTURA DE CAIXA"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("DINHEIRO"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("42,00"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("FECHAMENTO DE CAIXA"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("MOVIMENTAÇÃO EM DINHEIRO"))) << qPrintable(todo);
        // Cash in 142,00, out the counted 140,00: 2,00 short.
        EXPECT_TRUE(textos.contains(QStringLiteral("142,00"))) << qPrintable(todo);
        EXPECT_TRUE(textos.contains(QStringLiteral("-2,00"))) << qPrintable(todo);
    }
    const relatorio::Documento recibo = relatorio::prepararRelatorio(QStringLiteral("RelReciboCaixaBobina.fr3"), r.dadosRelatorio(), variaveis);
    ASSERT_FALSE(recibo.paginas.isEmpty());
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        relatorio::salvarPdf(recibo, captura + QStringLiteral("/RelReciboCaixaBobina.pdf"));
    QStringList textos;
    for (const auto& op : recibo.paginas.first().operacoes)
        textos << op.texto();
    // The amount on the receipt is a single text item with its currency sign, hence the exact
    // match.
    EXPECT_TRUE(textos.contains(QStringLiteral("R$ 140,00"))) << qPrintable(textos.join(u'|'));
    // The blind closing's receipt shows what was counted, never what was expected.
    EXPECT_FALSE(textos.join(u'|').contains(QStringLiteral("142,00")));
}

// Another terminal of the same operator: its own connection, made and used in its own thread.
struct Terminal {
    // Declared before dados because dados is built with it, and members are initialised in order
    // of declaration.
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    // Fills in by hand the operator, terminal, account and session that logging in and opening
    // would have set. It joins the session already open and does not open another.
    Terminal(const ConfigBanco& config, int lote)
    {
        dados.conectar(config);
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.vUsuario = QStringLiteral("MARIA");
        dados.nometerminal = QStringLiteral("CAIXA01");
        dados.idCaixa = 3;
        dados.Lote = lote;
    }
};

TEST_F(Sessao, DuasRetiradasAoMesmoTempoNaoPassamDoDinheiroDaGaveta)
{
    // One round could pass by luck of timing, so the race is run several times.
    constexpr int rodadas = 6;
    for (int r = 0; r < rodadas; ++r) {
        // Undoes the previous round's withdrawal on both accounts. The opening movement has
        // nothing going out and stays, so each round starts with 100 in the drawer.
        sql("DELETE FROM CAIXA WHERE DOC STARTING 'RET.'");
        sql("DELETE FROM CONTAS_MOVIMENTO WHERE SAIDA > 0");
        // Both threads connect and fill in their dialog first, then are released together, which
        // brings the two recordings as close as possible.
        std::barrier inicio(2);
        std::atomic<int> ok {0};
        auto terminal = [&] {
            Terminal t(banco.config(), lote);
            TDMImpressao imp(t.dados);
            SuprimentoSangriaLogica d(t.dados, t.dialogos, imp, QStringLiteral("1"));
            d.historico = QStringLiteral("SANGRIA");
            d.valor = QStringLiteral("60");
            d.plano = 7;
            inicio.arrive_and_wait();
            // Either thread may win. The loser must see the balance after the winner's withdrawal,
            // 100 - 60 = 40, and not the 100 that was there when both started.
            if (d.btnGravarClick())
                ++ok;
            else
                EXPECT_EQ(t.dialogos.mensagens().value(0), QStringLiteral("Saldo do caixa insuficiente!\rSaldo:40,00"));
        };
        std::thread t1(terminal);
        std::thread t2(terminal);
        t1.join();
        t2.join();
        EXPECT_EQ(ok.load(), 1) << "round " << r;
        // Two withdrawals of 60 would add up to 120, more than the drawer holds.
        EXPECT_EQ(decimal("SELECT SUM(SAIDA) FROM CONTAS_MOVIMENTO WHERE LOTE = ?", {lote}), QStringLiteral("60.000"))
            << "round " << r;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE DOC STARTING 'RET.'"), 1) << "round " << r;
    }
}

TEST_F(Sessao, DoisTerminaisFinalizandoAMesmaSessaoLancamUmaVez)
{
    constexpr int rodadas = 6;
    for (int r = 0; r < rodadas; ++r) {
        // Reopens the account closed by the previous round and removes its posting, so the count
        // at the end of the round covers one closing only.
        sql("UPDATE CONTAS SET SITUACAO = 'A' WHERE CODIGO = 3");
        sql("DELETE FROM CAIXA WHERE RESUMO_CAIXA = 'S'");
        std::barrier inicio(2);
        std::atomic<int> ok {0};
        std::atomic<int> recusas {0};
        auto terminal = [&] {
            Terminal t(banco.config(), lote);
            ResumoCaixaLogica resumo(t.dados, t.dialogos, lote, 7, 1, false);
            resumo.vConta = QStringLiteral("CAIXA 01");
            inicio.arrive_and_wait();
            // FormShow is inside the try as well, because the slower terminal may find the session
            // already closed there or only on finishing.
            try {
                resumo.FormShow();
                // The count equals what is expected, so the winner makes one posting and there is
                // no shortage row.
                resumo.Finalizar(R("100"));
                ++ok;
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), QStringLiteral("Este caixa já foi fechado!"));
                ++recusas;
            }
        };
        std::thread t1(terminal);
        std::thread t2(terminal);
        t1.join();
        t2.join();
        EXPECT_EQ(ok.load(), 1) << "round " << r;
        // The losing terminal has to be told. Ending without an error and without a posting would
        // not be enough.
        EXPECT_EQ(recusas.load(), 1) << "round " << r;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE RESUMO_CAIXA = 'S'"), 1) << "round " << r;
        // The lines of earlier rounds are not deleted by the test, so this also shows that a new
        // closing line replaces the old one and does not pile up.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM RESUMO_CAIXA WHERE LOTE = ? AND FLAG = 'B'", {lote}), 1) << "round " << r;
    }
}

} // namespace
