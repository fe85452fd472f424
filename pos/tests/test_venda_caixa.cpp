// The operator's open sale and the cash session, on a real database.
#include "base/errors.h"
#include "pos/tests/ambiente_pdv.h"

#include <QDate>
#include <atomic>
#include <barrier>
#include <thread>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;

namespace {

class Turno : public AmbientePDV { };

// Another terminal: its own connection to the same database, made and used in its own thread.
struct Terminal {
    // Declared before dados, because members are constructed in declaration order and dados takes
    // a reference to it; swapping the two would hand over an object that does not exist yet.
    DialogosRoteiro dialogos;
    TDados dados {dialogos};
    // Connecting in the constructor ties the connection to the thread that builds the object. Qt
    // allows an SQL connection to be used only from the thread that created it, so build a
    // Terminal inside the thread function, not before starting the thread.
    explicit Terminal(const ConfigBanco& config) { dados.conectar(config); }
};

// Returns the message of the Erro thrown by fn, or an empty string when nothing is thrown, so
// comparing with an expected text also fails if the error does not come. Exceptions of other types
// pass through and fail the test.
QString erroDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace

// A whole shift: the screen opens on a closed session, the session is opened with its float, the
// open sale is created, cancelled (stock and money back), the screen is reopened on the next open
// sale, and the closing frees the account.
TEST_F(Turno, AbreCaixaVendeCancelaReabreEFecha)
{
    pdv->FormCreate();
    EXPECT_FALSE(pdv->fechar());
    EXPECT_FALSE(pdv->caixaAberto());
    // The tag is 1 while no session is open and 2 once there is one; a session left over from
    // yesterday also counts as 2.
    EXPECT_EQ(pdv->tagCaixa(), 1);
    EXPECT_EQ(pdv->dicaProduto(), QStringLiteral("CAIXA FECHADO"));
    EXPECT_FALSE(pdv->visivel(QStringLiteral("btnFinaliza")));
    EXPECT_FALSE(pdv->habilitado(QStringLiteral("PanelPDV")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 0) << "no sale before a session is open";
    // The caption stays a single space until a session exists; the opening below fills in account
    // and operator.
    EXPECT_EQ(pdv->legenda(), QStringLiteral(" "));

    // The reminder offers the opening once.
    EXPECT_TRUE(pdv->timerCaixaFechado());
    // Answering yes makes the timer handler return true and switches the timer off, so the
    // reminder does not come back while the opening is under way.
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(pdv->TimerCaixaFechadoTimer());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("O caixa está FECHADO! Deseja abrir caixa?"));
    EXPECT_FALSE(pdv->timerCaixaFechado());

    // The amount is typed with a decimal comma. It must reach the database as 150.50, which is
    // checked through CAST to text so that the stored scale is compared too, without
    // floating-point rounding.
    ASSERT_TRUE(abrirCaixa(QStringLiteral("150,50"))) << dialogos.mensagens().join(u'|').toStdString();
    // Read from the account and kept, because the movement, the sale, the reopened screen and the
    // next session's number are all checked against it.
    const int lote = contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3");
    EXPECT_EQ(lote, 1) << "the first session of an empty movement table";
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("A"));
    EXPECT_EQ(contar("SELECT ID_USUARIO FROM CONTAS WHERE CODIGO = 3"), 7);
    EXPECT_EQ(valor("SELECT DATA_ABERTURA FROM CONTAS WHERE CODIGO = 3").toDate(), QDate::currentDate());
    {
        // The opening writes one movement for the session account, with the float as an entry.
        // FKVENDA is 0, so the row belongs to no sale and survives the cancellation further down.
        // The final next() proves that there is no second row.
        QSqlQuery m = dados.Conexao.executar(QStringLiteral("SELECT ID_CONTA_CAIXA, HISTORICO, CAST(ENTRADA AS VARCHAR(20)), "
                                                            "CAST(SAIDA AS VARCHAR(20)), FKVENDA, LOTE, ID_USUARIO, DATA "
                                                            "FROM CONTAS_MOVIMENTO"));
        ASSERT_TRUE(m.next());
        EXPECT_EQ(m.value(0).toInt(), 3);
        EXPECT_EQ(m.value(1).toString(), QStringLiteral("ABERTURA DE CAIXA "));
        EXPECT_EQ(m.value(2).toString(), QStringLiteral("150.50"));
        EXPECT_EQ(m.value(3).toString(), QStringLiteral("0.00"));
        EXPECT_EQ(m.value(4).toInt(), 0);
        EXPECT_EQ(m.value(5).toInt(), lote);
        EXPECT_EQ(m.value(6).toInt(), 7);
        EXPECT_EQ(m.value(7).toDate(), QDate::currentDate());
        EXPECT_FALSE(m.next());
    }
    {
        // The same float seen from the other side: 150.50 enters the session account 3 above and
        // leaves account 10 here as SAIDA, so the two rows must always carry the same amount in
        // opposite columns.
        QSqlQuery c = dados.Conexao.executar(QStringLiteral("SELECT DOC, HISTORICO, CAST(ENTRADA AS VARCHAR(20)), "
                                                            "CAST(SAIDA AS VARCHAR(20)), FKCONTA, FKPLANO, TIPO_MOVIMENTO, FPG, "
                                                            "EMPRESA, FKVENDA, TRANSFERENCIA, ID_USUARIO FROM CAIXA"));
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.value(0).toString(), QStringLiteral("ABRE"));
        EXPECT_EQ(c.value(1).toString(), QStringLiteral("ABERTURA DE CAIXA -CAIXA 01"));
        EXPECT_EQ(c.value(2).toString(), QStringLiteral("0.00"));
        EXPECT_EQ(c.value(3).toString(), QStringLiteral("150.50"));
        EXPECT_EQ(c.value(4).toInt(), 10) << "the float leaves the general cash account";
        EXPECT_EQ(c.value(5).toInt(), 5);
        EXPECT_EQ(c.value(6).toString(), QStringLiteral("VA"));
        EXPECT_EQ(c.value(7).toInt(), 1);
        EXPECT_EQ(c.value(8).toInt(), 1);
        EXPECT_EQ(c.value(9).toInt(), 0);
        EXPECT_EQ(c.value(10).toInt(), 0);
        EXPECT_EQ(c.value(11).toInt(), 7);
        EXPECT_FALSE(c.next());
    }

    // The opening enabled the screen and took the open sale, stamped with the session.
    EXPECT_EQ(pdv->tagCaixa(), 2);
    EXPECT_TRUE(pdv->visivel(QStringLiteral("btnFinaliza")));
    EXPECT_EQ(pdv->dicaProduto(), QStringLiteral("Informe o Produto"));
    EXPECT_EQ(pdv->legenda(), QStringLiteral(" Ponto de Venda | CAIXA 01 | Operador: MARIA"));
    EXPECT_EQ(pdv->painel(0), QStringLiteral("Conta:CAIXA 01"));
    EXPECT_EQ(pdv->painel(1), QStringLiteral("Usuário:MARIA"));
    const int venda = pdv->venda().codigo;
    ASSERT_GT(venda, 0);
    {
        // One row, stamped with the operator (7), the account (3) and the lot of the session just
        // opened. trimmed() keeps the one-letter codes comparable even if the column pads them
        // with spaces.
        QSqlQuery v = dados.Conexao.executar(
            QStringLiteral("SELECT SITUACAO, TIPO, TELA, FK_USUARIO, FKEMPRESA, FK_CAIXA, LOTE, ID_CLIENTE, FK_VENDEDOR, "
                           "TIPO_DESCONTO, FK_TABELA, CAST(TOTAL AS VARCHAR(20)), DATA_EMISSAO, FK_MESA, NECF FROM VENDAS_MASTER"));
        ASSERT_TRUE(v.next());
        EXPECT_EQ(v.value(0).toString().trimmed(), QStringLiteral("X"));
        EXPECT_EQ(v.value(1).toString().trimmed(), QStringLiteral("V")) << "a sale of a cash terminal";
        EXPECT_EQ(v.value(2).toString(), QStringLiteral("PDV"));
        EXPECT_EQ(v.value(3).toInt(), 7);
        EXPECT_EQ(v.value(4).toInt(), 1);
        EXPECT_EQ(v.value(5).toInt(), 3);
        EXPECT_EQ(v.value(6).toInt(), lote);
        EXPECT_EQ(v.value(7).toInt(), 1) << "the walk-in customer";
        EXPECT_EQ(v.value(8).toInt(), 2) << "the operator has no salesperson of their own: the default one";
        EXPECT_EQ(v.value(9).toString().trimmed(), QStringLiteral("D"));
        EXPECT_EQ(v.value(10).toInt(), 1);
        EXPECT_EQ(v.value(11).toString(), QStringLiteral("0.00"));
        EXPECT_EQ(v.value(12).toDate(), QDate::currentDate());
        EXPECT_TRUE(v.value(13).isNull());
        EXPECT_TRUE(v.value(14).isNull());
        EXPECT_FALSE(v.next());
    }

    // Items rung up, one of them from a service order (its stock moved there); the sale also
    // has money rows of its own already.
    item(venda, 1, 1, "2.5");
    item(venda, 2, 2, "1", "S");
    item(venda, 3, 3, "4");
    // One row in each money table tied to the sale by FKVENDA, so that the cancellation is seen to
    // delete from both and not just from one.
    sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, EMPRESA) VALUES (900, ?, 12, 1)", {venda});
    sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, FKVENDA, LOTE, ENTRADA) VALUES (900, ?, ?, 12)", {venda, lote});
    // The items were put in by the fixture and not through the screen, so the sale is loaded again
    // before the screen's own item list is checked.
    pdv->AbreVenda(venda);
    EXPECT_EQ(pdv->itens().size(), 3);

    dialogos.confirmacoes = {true};
    pdv->btnCancVendaClick();
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Cancelar Venda?\r\n"));
    // Cancelling changes the status to C and keeps the sale and its items as a record; what is
    // undone is the stock and the money rows.
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("C"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda}), 3) << "the items stay";
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), QStringLiteral("10.000"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 2"), QStringLiteral("9.000")) << "service-order item";
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 3"), QStringLiteral("10.000"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = ?", {venda}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {venda}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO"), 1) << "the opening movement stays";

    // The next sale is already there.
    const int proxima = pdv->venda().codigo;
    EXPECT_GT(proxima, venda);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'X'"), 1);

    // Reopening the screen finds the same open sale and the open session.
    novaTela().FormCreate();
    EXPECT_TRUE(pdv->caixaAberto());
    EXPECT_EQ(pdv->venda().codigo, proxima);
    EXPECT_EQ(dados.idCaixa, 3);
    EXPECT_EQ(dados.Lote, lote);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 2);

    // Closing: the summary not finalised changes nothing; finalised frees the account and the
    // open sale waits for the next session without the rows this one wrote for it.
    sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, FKVENDA, LOTE, ENTRADA) VALUES (901, ?, ?, 5)", {proxima, lote});
    // Keys are handled in two steps: acaoDaTecla() translates the key into an action and
    // executar() runs it. No resumoCaixa hook is set yet, so the closing reports the summary as
    // unavailable and leaves the session open.
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F2, 0, {}), Acao::FecharCaixa);
    pdv->executar(Acao::FecharCaixa);
    EXPECT_EQ(dialogos.mensagens().last(), mensagemIndisponivel(QStringLiteral("Resumo Caixa")));
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("A"));
    EXPECT_FALSE(pdv->fechar());

    // The hook stands for the summary screen, and returning true means that it was finalised; that
    // is what lets FecharCaixa() release the account and ask the screen to close.
    pdv->resumoCaixa = [] { return true; };
    pdv->FecharCaixa();
    EXPECT_TRUE(pdv->fechar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("F"));
    // A free account has status F, lot 0 and neither operator nor opening date. All four are reset
    // together, otherwise the account would look partly held by the old operator.
    EXPECT_EQ(contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3"), 0);
    EXPECT_TRUE(valor("SELECT ID_USUARIO FROM CONTAS WHERE CODIGO = 3").isNull());
    EXPECT_TRUE(valor("SELECT DATA_ABERTURA FROM CONTAS WHERE CODIGO = 3").isNull());
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {proxima}), QStringLiteral("X"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {proxima}), 0);

    // The freed account is offered again and the next session takes a new lot.
    AbreCaixaLogica abertura(dados, dialogos);
    EXPECT_EQ(abertura.contaInicial(), 3);
    ASSERT_TRUE(abrirCaixa(QStringLiteral("0")));
    // The account's own lot went back to 0, so the new number has to come from the movement table,
    // where the first opening still holds lot 1; the second session therefore gets 2.
    EXPECT_EQ(contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3"), lote + 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE DOC = 'ABRE'"), 1) << "a zero float writes no cash-book row";
}

// An open sale left from an earlier day is reused, but restamped with today's dates and the
// current session. Without this it would be counted in a session that is no longer open.
TEST_F(Turno, VendaDeOutroDiaEReabertaComHojeESessaoAtual)
{
    ASSERT_TRUE(abrirCaixa());
    // Takes the opening's sale out of the way, so that sale 40 is the one open sale matching this
    // operator and mode.
    sql("UPDATE VENDAS_MASTER SET SITUACAO = 'C'"); // the sale the opening took
    // Account 99 and lot 99 belong to no session here, so finding account 3 and the current lot
    // afterwards proves that they were overwritten.
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_USUARIO, FKEMPRESA, TELA, DATA_EMISSAO, DATA_SAIDA, FK_CAIXA, LOTE) "
        "VALUES (40, 'X', 7, 1, 'PDV', ?, ?, 99, 99)",
        {QDate::currentDate().addDays(-3), QDate::currentDate().addDays(-3)});
    // Another operator's open sale and this operator's sale of another mode are not this one.
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_USUARIO, FKEMPRESA, TELA) VALUES (41, 'X', 8, 1, 'PDV')");
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_USUARIO, FKEMPRESA, TELA) VALUES (42, 'X', 7, 1, 'DELIVERY')");
    pdv->FormCreate();
    EXPECT_EQ(pdv->venda().codigo, 40);
    EXPECT_EQ(valor("SELECT DATA_EMISSAO FROM VENDAS_MASTER WHERE CODIGO = 40").toDate(), QDate::currentDate());
    EXPECT_EQ(valor("SELECT DATA_SAIDA FROM VENDAS_MASTER WHERE CODIGO = 40").toDate(), QDate::currentDate());
    EXPECT_EQ(contar("SELECT FK_CAIXA FROM VENDAS_MASTER WHERE CODIGO = 40"), 3);
    EXPECT_EQ(contar("SELECT LOTE FROM VENDAS_MASTER WHERE CODIGO = 40"), dados.Lote);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 4) << "nothing created";

    // The delivery mode has its own open sale; the other operator's sale is never touched.
    pdv->cbTelaPDVChange(Modo::Delivery);
    EXPECT_EQ(pdv->venda().codigo, 42);
    EXPECT_EQ(contar("SELECT FK_CAIXA FROM VENDAS_MASTER WHERE CODIGO = 41"), 0);
}

// Runs one table of cases: the sale type follows from the mode and, in PDV mode, from whether the
// terminal is a cash one (V) or not (P). The salesperson depends on the operator alone: 2 for
// operator 7, 4 for operator 8.
TEST_F(Turno, NovaVendaTomaTipoEVendedorDoTerminalEDoOperador)
{
    struct Caso {
        const char* ehCaixa;
        int usuario;
        const char* modo;
        const char* tipo;
        int vendedor;
    };
    const Caso casos[] = {
        {"S", 7, "PDV", "V", 2}, // cash terminal, default salesperson
        {"N", 7, "PDV", "P", 2}, // pre-sale terminal: an order, no session needed
        {"S", 8, "PDV", "V", 4}, // operator with a salesperson of their own
        {"S", 8, "DELIVERY", "D", 4},
        {"S", 8, "RESTAURANTE", "R", 4},
    };
    // Both operators hold an open session.
    ASSERT_TRUE(abrirCaixa());
    // Written directly because the fixture opened account 3 for operator 7. Operator 8 needs a
    // session too, or the cases with a cash terminal would stop at a closed session.
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, ID_USUARIO, DATA_ABERTURA) "
        "VALUES (4, 'CAIXA 02', 'S', 'S', 'A', 77, 8, CURRENT_DATE)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.ehCaixa);
        sql("UPDATE VENDAS_TERMINAIS SET EH_CAIXA = ?", {QString::fromLatin1(c.ehCaixa)});
        // Closes off the previous case's sale. Left open, it could be found again by FormCreate,
        // and the case would check an old type and salesperson instead of new ones.
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'C'");
        // Operator and mode go in before the new screen is made and FormCreate runs, since these
        // values decide which sale is looked up and how it is created.
        dados.idUsuario = c.usuario;
        dados.FTIpoPDV = QString::fromLatin1(c.modo);
        novaTela();
        // In the restaurant an order belongs to an occupied table.
        if (dados.FTIpoPDV == QLatin1String("RESTAURANTE")) {
            // UPDATE OR INSERT with MATCHING is Firebird's upsert, so the table is occupied
            // whether or not the row is already there. The table number must be on the screen
            // before FormCreate, which creates the order.
            sql("UPDATE OR INSERT INTO MESAS (CODIGO, DESCRICAO, SITUACAO) VALUES (1, 'MESA 1', 'O') MATCHING (CODIGO)");
            pdv->mesaAtual = 1;
        }
        pdv->FormCreate();
        ASSERT_GT(pdv->venda().codigo, 0);
        EXPECT_EQ(pdv->venda().tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(contar("SELECT FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {pdv->venda().codigo}), c.vendedor);
        EXPECT_EQ(pdv->painel(2), c.vendedor == 2 ? QStringLiteral("Vendedor:BALCAO") : QStringLiteral("Vendedor:JOAO VENDEDOR"));
        EXPECT_EQ(texto("SELECT TELA FROM VENDAS_MASTER WHERE CODIGO = ?", {pdv->venda().codigo}), QString::fromLatin1(c.modo));
    }
}

// The session opens even under an unknown terminal name, but the sale screen then refuses to work:
// it shows the message, asks to close and holds no sale. The count is taken after the opening, so
// it measures what FormCreate alone writes.
TEST_F(Turno, TerminalNaoCadastradoNaoVendeNemGrava)
{
    dados.nometerminal = QStringLiteral("OUTRO-PC");
    ASSERT_TRUE(abrirCaixa());
    const int vendas = contar("SELECT COUNT(*) FROM VENDAS_MASTER");
    novaTela().FormCreate();
    EXPECT_TRUE(pdv->fechar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Terminal não cadastrado!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), vendas);
    EXPECT_FALSE(pdv->venda().existe());
}

// The session left open yesterday: refusing to close it leaves only F2 usable and reports it;
// accepting runs the closing (not finalised: the screen goes on with the old session).
TEST_F(Turno, SessaoDeOntemPedeFechamento)
{
    ASSERT_TRUE(abrirCaixa());
    const QDate ontem = QDate::currentDate().addDays(-1);
    // The session is opened normally and only its date is moved back, so everything else about it
    // is as a real opening leaves it.
    sql("UPDATE CONTAS SET DATA_ABERTURA = ? WHERE CODIGO = 3", {ontem});
    const int vendas = contar("SELECT COUNT(*) FROM VENDAS_MASTER");
    const QString data = ontem.toString(QStringLiteral("dd/MM/yyyy"));

    // Refusing makes FormCreate throw. The screen object was made by novaTela() beforehand and
    // outlives the exception, so its state can still be examined.
    dialogos.confirmacoes = {false};
    novaTela();
    EXPECT_EQ(erroDe([&] { pdv->FormCreate(); }), QStringLiteral("Caixa não é de hoje!"));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("O caixa dia %1 ainda está aberto! Deseja fechar caixa?").arg(data));
    EXPECT_EQ(pdv->dicaProduto(), QStringLiteral("Por Favor, feche o caixa do dia ") + data);
    // Still 2: the old session counts as open, and what blocks the screen is the disabled controls
    // checked next.
    EXPECT_EQ(pdv->tagCaixa(), 2);
    for (const char* b : {"btnFinaliza", "btnCancVenda", "btnImportar", "BtnSuprimento", "btnSangria", "btnDelItem",
                          "btnRemoveProduto", "btnAvancada", "btnReceber", "PanelPDV"})
        EXPECT_FALSE(pdv->habilitado(QString::fromLatin1(b))) << b;
    // F7 gives no action because concluding is disabled, while F2 must keep working: without it
    // the operator could not close the old session and would be stuck.
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F7, 0, {}), Acao::Nenhuma);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F2, 0, {}), Acao::FecharCaixa) << "F2 still closes the old session";
    EXPECT_EQ(pdv->legenda(), QStringLiteral(" Ponto de Venda | CAIXA 01 | Operador: MARIA")) << "the caption is still written";
    EXPECT_TRUE(pdv->timerCaixaFechado());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), vendas);

    // Yes, but the summary is left without finalising: the old session goes on.
    dialogos.confirmacoes = {true};
    // No resumoCaixa hook is set on this screen, so the closing the operator accepted is not
    // finalised and FormCreate carries on with the controls enabled.
    novaTela().FormCreate();
    EXPECT_FALSE(pdv->fechar());
    EXPECT_TRUE(pdv->habilitado(QStringLiteral("btnFinaliza")));
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("A"));

    // Yes and finalised: the session is closed and the screen closes.
    dialogos.confirmacoes = {true};
    // The hook has to be in place before FormCreate, because the question and the closing both
    // happen inside it.
    novaTela().resumoCaixa = [] { return true; };
    pdv->FormCreate();
    EXPECT_TRUE(pdv->fechar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM CONTAS WHERE CODIGO = 3"), QStringLiteral("F"));
}

// Each refusal must show its message and leave the account, both money tables and the sales as
// they were, whether the cause is the input, the company's setup or another operator.
TEST_F(Turno, AberturaRecusadaNaoGravaNada)
{
    struct Caso {
        const char* nome;
        int conta;
        const char* valor;
        // Optional change to the database that brings about the refusal. A nullptr gives an empty
        // std::function, which the loop tests before calling.
        std::function<void(Turno&)> preparar;
        const char* mensagem;
    };
    // Code -1 is the value for no account chosen, the same that contaInicial() returns. A lone
    // comma passes the key filter and fails later, when the text is converted. Only the missing
    // choice is reported without the general "Erro ao abrir caixa!" line.
    const Caso casos[] = {
        {"sem caixa escolhido", -1, "10", nullptr, "Selecione caixa!"},
        {"vírgula sozinha", 3, ",", nullptr, "Erro ao abrir caixa!\r\n',' não é um valor válido"},
        {"sem plano de abertura", 3, "10",
         [](Turno& t) { t.sql("UPDATE EMPRESA SET ID_PLANO_ABERTURA = NULL"); },
         "Erro ao abrir caixa!\r\nPlano de contas não foi encontrado!"},
        {"caixa aberto por outro operador", 3, "10",
         [](Turno& t) { t.sql("UPDATE CONTAS SET SITUACAO = 'A', ID_USUARIO = 8, LOTE = 50 WHERE CODIGO = 3"); },
         "Erro ao abrir caixa!\r\nEste caixa já foi aberto em outro terminal!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts back what an earlier case may have changed, since the cases share one database and
        // must not depend on their order.
        sql("UPDATE EMPRESA SET ID_PLANO_ABERTURA = 5");
        sql("UPDATE CONTAS SET SITUACAO = 'F', ID_USUARIO = NULL, LOTE = 0 WHERE CODIGO = 3");
        if (c.preparar)
            c.preparar(*this);
        // A snapshot of the account after the preparation: F/0/0 in the first three cases, A/8/50
        // in the last. COALESCE is needed because concatenating a NULL operator would make the
        // whole text NULL, and the comparison would then prove nothing.
        const QString antes = texto("SELECT SITUACAO || '/' || COALESCE(ID_USUARIO, 0) || '/' || LOTE FROM CONTAS WHERE CODIGO = 3");
        dados.tela = QStringLiteral("PDV");
        AbreCaixaLogica a(dados, dialogos, pdv.get());
        EXPECT_FALSE(a.AbrePDV(c.conta, QString::fromUtf8(c.valor)));
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(texto("SELECT SITUACAO || '/' || COALESCE(ID_USUARIO, 0) || '/' || LOTE FROM CONTAS WHERE CODIGO = 3"), antes);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 0);
    }
    // Outside the sale screen's context the button does nothing.
    dados.tela = QStringLiteral("FPG");
    sql("UPDATE CONTAS SET SITUACAO = 'F', ID_USUARIO = NULL, LOTE = 0 WHERE CODIGO = 3");
    // Account and amount are both valid here, so the refusal can come only from dados.tela not
    // being PDV.
    EXPECT_FALSE(AbreCaixaLogica(dados, dialogos).AbrePDV(3, QStringLiteral("10")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO"), 0);
}

// An account is offered when it is active and not in use, and it is preselected only if there is
// no choice to make.
TEST_F(Turno, ListaDeCaixasLivresEValorDigitado)
{
    AbreCaixaLogica a(dados, dialogos);
    EXPECT_EQ(a.contaInicial(), 3) << "the only free account is preselected";
    // A NULL status counts as free, so account 4 joins the list. Account 5 is left out as inactive
    // and account 6 as open.
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO) VALUES (4, 'A CAIXA 02', 'S', 'S', NULL)");
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO) VALUES (5, 'CAIXA INATIVO', 'S', 'N', 'F')");
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO) VALUES (6, 'CAIXA EM USO', 'S', 'S', 'A')");
    const QList<AbreCaixaLogica::Conta> contas = a.contas();
    ASSERT_EQ(contas.size(), 2);
    EXPECT_EQ(contas[0].codigo, 4) << "by description";
    EXPECT_EQ(contas[1].codigo, 3);
    // With two free accounts nothing is preselected, and the operator has to choose.
    EXPECT_EQ(a.contaInicial(), -1);

    // Backspace, tab and return arrive as characters too and must pass, or the field could not be
    // corrected or left by keyboard. The dot is refused because the comma is the decimal
    // separator, and the minus because a float is not negative.
    for (QChar c : QStringLiteral("0123456789,\b\t\r"))
        EXPECT_TRUE(AbreCaixaLogica::teclaAceita(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(".-a R$"))
        EXPECT_FALSE(AbreCaixaLogica::teclaAceita(c)) << int(c.unicode());
}

// Lots are unique across accounts and terminals: consecutive for two openings, above any lot
// already in the table, and two terminals opening at the same moment never share one.
TEST_F(Turno, LotesNaoColidemEntreTerminais)
{
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO) VALUES (4, 'CAIXA 02', 'S', 'S', 'F')");
    // Sets the highest lot to 41 through a movement that belongs to no opening; the two openings
    // that follow must get 42 and 43.
    sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, LOTE, FKVENDA, ENTRADA) VALUES (500, 41, 0, 0)");
    ASSERT_TRUE(abrirCaixa());
    EXPECT_EQ(contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3"), 42);
    dados.idUsuario = 8;
    AbreCaixaLogica a(dados, dialogos);
    ASSERT_TRUE(a.AbrePDV(4, QStringLiteral("1")));
    EXPECT_EQ(contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 4"), 43);

    // Two terminals, each its own connection in its own thread, open two accounts at once.
    constexpr int rodadas = 8;
    // A collision depends on timing, so the race is repeated; one round could pass by luck.
    for (int r = 0; r < rodadas; ++r) {
        // Without a WHERE clause this frees both accounts and wipes their lots, leaving the
        // movement table as the record of the numbers already used.
        sql("UPDATE CONTAS SET SITUACAO = 'F', ID_USUARIO = NULL, LOTE = 0");
        std::barrier inicio(2);
        std::atomic<int> ok {0};
        // The threads only count successes, and the checks run in the main thread after the joins.
        // An exception leaving a thread function would end the whole process instead of failing
        // the test.
        auto terminal = [&](int usuario, int conta) {
            Terminal outro(banco.config());
            outro.dados.idEmpresa = 1;
            outro.dados.idUsuario = usuario;
            outro.dados.tela = QStringLiteral("PDV");
            AbreCaixaLogica abre(outro.dados, outro.dialogos);
            // Connecting is done before the barrier, so that its varying duration does not spread
            // the two openings apart; they are released together.
            inicio.arrive_and_wait();
            if (abre.AbrePDV(conta, QStringLiteral("5")))
                ++ok;
        };
        std::thread t1(terminal, 7, 3);
        std::thread t2(terminal, 8, 4);
        t1.join();
        t2.join();
        ASSERT_EQ(ok.load(), 2) << "round " << r;
        EXPECT_NE(contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3"), contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 4"))
            << "round " << r;
    }
    // Compares across rounds as well: 2 openings before the loop and 2 in each of 8 rounds make 18
    // rows, which must hold 18 different lots. Row 500 has no such description and is left out.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT LOTE) FROM CONTAS_MOVIMENTO WHERE HISTORICO = 'ABERTURA DE CAIXA '"),
              contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE HISTORICO = 'ABERTURA DE CAIXA '"));
}

// Two terminals logged in as the same operator show the sale screen at the same moment: one open
// sale, shared by both.
TEST_F(Turno, DuasConexoesCriandoAVendaAbertaFicamComUma)
{
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    constexpr int rodadas = 10;
    for (int r = 0; r < rodadas; ++r) {
        // Leaves no open sale, so both terminals find none and race to create it; otherwise they
        // would merely read the same existing row.
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'C'");
        std::barrier inicio(2);
        // Zero means that a terminal ended up without a sale. Two zeros would be equal, which is
        // why the value is also checked to be positive.
        std::atomic<int> codigos[2] {0, 0};
        auto terminal = [&](int i) {
            Terminal outro(banco.config());
            // The context is filled in by hand because FormCreate is not run here: VendaExiste()
            // is called directly to keep the race to finding or creating the sale. Operator,
            // terminal, mode and account are the same for both threads.
            outro.dados.idEmpresa = 1;
            outro.dados.idUsuario = 7;
            outro.dados.nometerminal = QStringLiteral("CAIXA01");
            outro.dados.FTIpoPDV = QStringLiteral("PDV");
            outro.dados.TerminalCaixa = true;
            outro.dados.idCaixa = 3;
            TDMEstoque est(outro.dados);
            PDVLogica p(outro.dados, outro.dialogos, est);
            inicio.arrive_and_wait();
            p.VendaExiste();
            codigos[i] = p.venda().codigo;
        };
        std::thread t1(terminal, 0);
        std::thread t2(terminal, 1);
        t1.join();
        t2.join();
        ASSERT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'X'"), 1)
            << "round " << r << ": " << codigos[0].load() << " and " << codigos[1].load();
        EXPECT_EQ(codigos[0].load(), codigos[1].load()) << "round " << r;
        EXPECT_GT(codigos[0].load(), 0);
    }
}

// A failure in the middle of the cancellation (after some stock came back) leaves nothing
// half-written: the sale stays open, no stock moved, its money rows stay.
TEST_F(Turno, CancelamentoComFalhaNoMeioNaoDeixaNadaPelaMetade)
{
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    const int venda = pdv->venda().codigo;
    // Quantities 1, 2 and 3 leave stocks of 9, 8 and 7, so a stock that stayed given back shows up
    // against its own product.
    item(venda, 1, 1, "1");
    item(venda, 2, 2, "2");
    item(venda, 3, 3, "3");
    sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, EMPRESA) VALUES (900, ?, 12, 1)", {venda});
    // Called after an item's stock is returned. Throwing at item 2 means that items 1 and 2 were
    // already given back, so stocks of 9 and 8 afterwards show that those writes were rolled back.
    pdv->aposDevolverItem = [](int item) {
        if (item == 2)
            throw Erro(QStringLiteral("falha simulada"));
    };
    dialogos.confirmacoes = {true};
    // The error reaches the caller after the rollback instead of being swallowed, so the operator
    // can be told that the sale is still open.
    EXPECT_EQ(erroDe([&] { pdv->btnCancVendaClick(); }), QStringLiteral("falha simulada"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), QStringLiteral("9.000"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 2"), QStringLiteral("8.000"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 3"), QStringLiteral("7.000"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = ?", {venda}), 1);

    // Without the fault the same cancellation goes through whole.
    pdv->aposDevolverItem = nullptr;
    dialogos.confirmacoes = {true};
    pdv->btnCancVendaClick();
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("C"));
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {p}), QStringLiteral("10.000")) << p;
}

TEST_F(Turno, CancelamentoRecusadoNaoMudaNada)
{
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    const int venda = pdv->venda().codigo;
    item(venda, 1, 1, "2");
    // What a refused cancellation must leave: the sale open, product 1 at 8.000 (10 less the 2
    // sold), and a single sale, since taking the next one would add a row.
    const auto intacta = [&] {
        EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
        EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), QStringLiteral("8.000"));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 1);
    };

    // "Não": the sale is reloaded, nothing else.
    dialogos.confirmacoes = {false};
    pdv->btnCancVendaClick();
    intacta();
    EXPECT_EQ(pdv->venda().codigo, venda);

    // The company asks for a supervisor and none authorises.
    sql("UPDATE EMPRESA SET EXCLUI_PDV = 'S'");
    // Proves that the supervisor was really asked, so the refusal did not come from some earlier
    // stop.
    bool perguntou = false;
    pdv->supervisor = [&] { perguntou = true; return false; };
    dialogos.confirmacoes = {true};
    pdv->btnCancVendaClick();
    EXPECT_TRUE(perguntou);
    intacta();

    // An authorised NFC-e (or one issued in contingency) must be cancelled first.
    sql("UPDATE EMPRESA SET EXCLUI_PDV = 'N'");
    for (const char* situacao : {"T", "O"}) {
        sql("DELETE FROM NFCE_MASTER");
        sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO) VALUES (1, ?, 15, ?)",
            {venda, QString::fromLatin1(situacao)});
        // Questions and messages go into the same record, so growth by exactly one means that the
        // operator got the message without being asked to confirm first.
        const qsizetype perguntas = dialogos.registros.size();
        pdv->btnCancVendaClick();
        EXPECT_EQ(dialogos.registros.size(), perguntas + 1) << "no question, one message";
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Existe NFC-e emitida para esta venda!\r\nNúmero NFCe...:15\r\n"
                                                              "Cancele a NFC-e antes de cancelar a venda."));
        intacta();
    }

    // The same operator concluded the sale on another terminal meanwhile.
    sql("DELETE FROM NFCE_MASTER");
    // The row changes owner in the database while the screen still shows it as this operator's.
    // The cancellation must therefore check the row itself and not the loaded copy; it throws and
    // leaves stock and status alone.
    sql("UPDATE VENDAS_MASTER SET FK_USUARIO = 8 WHERE CODIGO = ?", {venda});
    dialogos.confirmacoes = {true};
    EXPECT_EQ(erroDe([&] { pdv->btnCancVendaClick(); }),
              QStringLiteral("A venda %1 não está mais aberta para este operador!").arg(venda));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 1"), QStringLiteral("8.000"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
}

TEST_F(Turno, NFCeNaoAutorizadaSoAvisaNaConfirmacao)
{
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    const int venda = pdv->venda().codigo;
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO) VALUES (1, ?, 15, 'G')", {venda});
    // The same NFC-e gives no text when an item is being removed, yet adds its warning to the
    // cancellation question below: the result depends on the operation named as well as on the
    // document's status.
    EXPECT_EQ(pdv->GerouNFCe(QStringLiteral("EXCLUIR ITEM")), QString());
    dialogos.confirmacoes = {true};
    pdv->btnCancVendaClick();
    EXPECT_EQ(dialogos.registros.last().texto,
              QStringLiteral("Deseja Cancelar Venda?\r\nExiste NFC-e emitida para esta venda!\r\nNúmero NFCe...:15"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("C"));
    // A cancelled NFC-e gives no warning.
    const int proxima = pdv->venda().codigo;
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SITUACAO) VALUES (2, ?, 16, 'C')", {proxima});
    EXPECT_EQ(pdv->GerouNFCe(QStringLiteral("CANCELA VENDA")), QString());
}

TEST_F(Turno, ConcluirVendaVerificaEEntregaAoPagamento)
{
    ASSERT_TRUE(abrirCaixa());
    pdv->FormCreate();
    const int venda = pdv->venda().codigo;

    // Emptied so that the whole message list can be compared, which shows that the first failed
    // check stops the others from speaking.
    dialogos.registros.clear();
    pdv->btnFinalizaClick();
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Digite os itens!")});

    item(venda, 1, 1, "1");
    sql("UPDATE VENDAS_PARAMETROS SET CLIENTE_PADRAO = NULL");
    pdv->btnFinalizaClick();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Vá em configurações e informe o código do cliente Consumidor Final!"));
    // Restored, since the following steps need to get past this check.
    sql("UPDATE VENDAS_PARAMETROS SET CLIENTE_PADRAO = 1");

    // Until the payment screen exists, F7 reports it and changes nothing.
    const QString antes = texto("SELECT SITUACAO || NOME || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {venda});
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F7, 0, {}), Acao::ConcluirVenda);
    pdv->executar(Acao::ConcluirVenda);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Forma de Pagamento: não disponível nesta versão."));
    EXPECT_EQ(texto("SELECT SITUACAO || NOME || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), antes);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), 1);
    EXPECT_EQ(dados.tela, QStringLiteral("PDV"));

    // A payment screen that concluded the sale (and closed it): the next sale is taken.
    QString telaDurante;
    // Stands for the payment screen. It notes dados.tela while it runs, because the context is FPG
    // only during the call and is PDV again once the button handler returns.
    pdv->pagamento = [&](int codigo) {
        telaDurante = dados.tela;
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?", {codigo});
        return true;
    };
    pdv->btnFinalizaClick();
    EXPECT_EQ(telaDurante, QStringLiteral("FPG"));
    EXPECT_EQ(dados.tela, QStringLiteral("PDV"));
    EXPECT_GT(pdv->venda().codigo, venda);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'X'"), 1);

    // One it left open is closed by the screen.
    const int segunda = pdv->venda().codigo;
    item(segunda, 1, 1, "1");
    // Returns true without touching the sale, so the F found afterwards was written by the screen.
    // In both variants the handler ends on a new open sale.
    pdv->pagamento = [](int) { return true; };
    pdv->btnFinalizaClick();
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {segunda}), QStringLiteral("F"));
    EXPECT_GT(pdv->venda().codigo, segunda);

    // Delivery still on the walk-in customer.
    pdv->cbTelaPDVChange(Modo::Delivery);
    // The delivery sale needs an item first, or the empty-sale check would answer before the
    // customer check. The missing customer is reported by an exception, not by a dialog message as
    // above.
    item(pdv->venda().codigo, 1, 1, "1");
    EXPECT_EQ(erroDe([&] { pdv->btnFinalizaClick(); }), QStringLiteral("Informe o Cliente!"));
}
