// Purchase orders on a real database: the record's defaults and rules, lines and totals, the
// guarded state changes (close once, reopen with its stamps emptied, cancel asked twice when
// closed), numbers from generators with two terminals, the list's search, the PDF judged by
// pdftotext and the e-mail read back from a loopback SMTP server, its PDF deleted afterwards.
#include "app/forms/email.h"
#include "base/home.h"
#include "stock/purchases/pedido_compra.h"
#include "stock/tests/ambiente_compra.h"
#include "testsupport/servidor_smtp.h"

#include <QFileInfo>
#include <QProcess>
#include <thread>

using namespace quorel;
using namespace quorel::compras;
using namespace quorel::teste;

// Drives the purchase order form and list logic as a user would, with typed text and scripted
// answers, then checks the outcome in three places: the objects in memory, the rows in the
// database and the last dialog shown. The form and the list are separate objects that meet only in
// the database and in the session object `dados`, so a test can close an order in one and see how
// the other reacts. Confirmation answers have to be queued before the call that asks for them.
class PedidoCompraTeste : public AmbienteCompra {
public:
    void SetUp() override
    {
        // The base fixture goes first: the UPDATE of product 1 below would change nothing, and
        // raise no error, if the product were not there yet.
        AmbienteCompra::SetUp();
        direitos("MnPedidoCompra", "S", "S");
        sql("UPDATE PRODUTO SET UNIDADE_COMPRA = 'CX' WHERE CODIGO = 1");
        // User 1 opens and closes the orders here, and this login is the name the reopening
        // question has to show.
        sql("UPDATE OR INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (1, 'MARIA', 'S') MATCHING (CODIGO)");
    }
    // Questions and plain messages both land in the same record, so this returns whichever came
    // last. With none recorded it gives an empty string, and a comparison fails instead of reading
    // past the list.
    QString ultima() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }
    // A new order of supplier 10 with one line of product 1 (quantity typed, price typed).
    int pedidoComLinha(const char* qtd = "10", const char* preco = "10")
    {
        PedidoCompraFichaLogica f(dados, dialogos);
        f.abrir(ModoPedido::Novo);
        f.pesquisarFornecedor(QStringLiteral("ALIM"));
        f.escolherFornecedor(0);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failed step is reported, but the code is still returned and the calling test goes on.
        EXPECT_TRUE(f.novaLinha());
        EXPECT_TRUE(f.definirProduto(1));
        EXPECT_TRUE(f.definirQuantidade(QString::fromLatin1(qtd)));
        EXPECT_TRUE(f.definirPreco(QString::fromLatin1(preco)));
        EXPECT_TRUE(f.gravarLinha());
        EXPECT_TRUE(f.gravar());
        return f.pedido().codigo;
    }
    QString situacao(int c) { return valor("SELECT SITUACAO FROM PEDIDO_COMPRA_MASTER WHERE CODIGO = ?", {c}).toString().trimmed(); }
};

TEST_F(PedidoCompraTeste, NovoGravadoAoSairComPadroesELinhasComTotais)
{
    PedidoCompraFichaLogica f(dados, dialogos);
    f.abrir(ModoPedido::Novo);
    // An order with no supplier and no lines can be stored; the checks below read it back from the
    // database, not from the form.
    ASSERT_TRUE(f.gravar());
    const PedidoCompra p = TControllerPedidoCompra::Ler(dados, f.pedido().codigo);
    EXPECT_EQ(p.situacao, QStringLiteral("A"));
    EXPECT_EQ(p.data, QDate::currentDate());
    EXPECT_EQ(p.previsao, QDate::currentDate());
    EXPECT_EQ(p.usuarioAbertura, 1);
    EXPECT_EQ(p.total, Currency());
    EXPECT_EQ(p.subtotal, Currency());
    // With no lines any discount is accepted.
    EXPECT_TRUE(f.definirDesconto(QStringLiteral("50")));
    // Back to 0, so that the totals worked out below start without a discount.
    EXPECT_TRUE(f.definirDesconto(QStringLiteral("0")));

    // Lines: the product proposes its name, purchase unit and cost.
    EXPECT_TRUE(f.novaLinha());
    EXPECT_TRUE(f.definirProduto(1));
    EXPECT_EQ(f.edicao()->descricao, QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(f.edicao()->unidade, QStringLiteral("CX"));
    EXPECT_EQ(f.edicao()->preco, d("10"));
    // 10000 is taken when typed and refused when the price is typed afterwards.
    EXPECT_TRUE(f.definirQuantidade(QStringLiteral("10000")));
    // The quantity limit is checked when the price is set, so a valid price is refused because of
    // the quantity typed before it. The line stays in editing and cannot be stored until the
    // quantity is corrected.
    EXPECT_FALSE(f.definirPreco(QStringLiteral("10")));
    EXPECT_EQ(ultima(), QStringLiteral("Quantidade maior que o permitido!"));
    EXPECT_FALSE(f.gravarLinha());
    EXPECT_TRUE(f.definirQuantidade(QStringLiteral("10")));
    // A refused price leaves the line open, so a good one can follow. A negative number and a text
    // that is no number share one message; a price that is too high has its own.
    for (const auto& [preco, msg] : {std::pair {"-1", "Valor Inválido!"}, {"1000000", "Valor maior que o permitido!"}, {"abc", "Valor Inválido!"}}) {
        EXPECT_FALSE(f.definirPreco(QString::fromLatin1(preco)));
        EXPECT_EQ(ultima(), QString::fromUtf8(msg));
    }
    EXPECT_TRUE(f.definirPreco(QStringLiteral("10")));
    ASSERT_TRUE(f.gravarLinha());
    EXPECT_EQ(f.linhas().size(), 1);
    EXPECT_EQ(f.linhas()[0].item, 1);
    EXPECT_EQ(f.pedido().subtotal, d("100"));
    // A line without a description is refused.
    EXPECT_TRUE(f.novaLinha());
    EXPECT_FALSE(f.gravarLinha());
    EXPECT_EQ(ultima(), QStringLiteral("Informe a Descrição do Produto"));
    // The refused line is still being edited; cancelling it leaves the order with its single
    // stored line.
    f.cancelarLinha();
    // Freight and discount: 110 refused, 109.99 accepted (total 0.01).
    EXPECT_FALSE(f.definirFrete(QStringLiteral("-1")));
    EXPECT_EQ(ultima(), QStringLiteral("Frete Inválido!"));
    EXPECT_TRUE(f.definirFrete(QStringLiteral("10")));
    // Subtotal 100 plus freight 10 is 110, so this discount would bring the total to exactly 0,
    // which is refused while the order has a line.
    EXPECT_FALSE(f.definirDesconto(QStringLiteral("110")));
    EXPECT_EQ(ultima(), QStringLiteral("Desconto Inválido!"));
    EXPECT_FALSE(f.definirDesconto(QStringLiteral("1,2,3")));
    EXPECT_TRUE(f.definirDesconto(QStringLiteral("109,99")));
    EXPECT_EQ(f.pedido().total, d("0.01"));
    ASSERT_TRUE(f.gravar());
    // Deleting the last line: subtotal 0, total freight - discount.
    dialogos.confirmacoes = {true};
    // The deletion stores the new totals itself: the order is read back below with no further
    // gravar().
    ASSERT_TRUE(f.excluirLinha(0));
    EXPECT_EQ(ultima(), QStringLiteral("Deseja Excluir Produto?"));
    const PedidoCompra q = TControllerPedidoCompra::Ler(dados, f.pedido().codigo);
    EXPECT_EQ(q.subtotal, d("0"));
    // 0 + 10 - 109.99. The limit that refused 110 is not applied again when a line goes, so the
    // total may turn negative here.
    EXPECT_EQ(q.total, d("-99.99"));
}

TEST_F(PedidoCompraTeste, FechaUmaVezReabreLimpandoCarimbosECancelaComDuasPerguntas)
{
    const int c = pedidoComLinha();
    PedidoCompraFichaLogica f(dados, dialogos);
    f.abrir(ModoPedido::Editar, c);
    ASSERT_TRUE(f.finalizar());
    EXPECT_EQ(situacao(c), QStringLiteral("F"));
    // Closing again (this form, or another terminal's stale one) is refused.
    EXPECT_FALSE(f.finalizar());
    PedidoCompra velho = TControllerPedidoCompra::Ler(dados, c);
    // The row in the database is closed while this copy claims to be open, as on a terminal that
    // read it earlier. The refusal therefore has to come from the stored state, not from the
    // object passed in.
    velho.situacao = QStringLiteral("A");
    EXPECT_THROW(TControllerPedidoCompra::FechaPedido(dados, velho), Erro);

    ListaPedidoCompraLogica l(dados, dialogos);
    QList<ModoPedido> fichas;
    // The list hands the prepared form to this callback; the test only notes its mode, so an empty
    // list means no form was opened.
    l.abrirFicha = [&](PedidoCompraFichaLogica& x) { fichas << x.modo(); };
    l.abrir();
    // alterarPedido() and cancelarPedido() act on the row located here.
    ASSERT_TRUE(l.localizar(c));
    // A non-supervisor refused by the supervisor: still closed, no form.
    dados.eSupervisor = false;
    l.supervisor = [&] { return false; };
    // The question is answered yes, so what stops the reopening is the supervisor's refusal.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l.alterarPedido());
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Pedido de compra está \"FECHADO\"!\n\nData do Fechamento: ")));
    EXPECT_TRUE(ultima().contains(QStringLiteral("\nUsuário: MARIA\n")));
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Deseja reabrir este Pedido de Compras?")));
    EXPECT_EQ(situacao(c), QStringLiteral("F"));
    EXPECT_TRUE(fichas.isEmpty());
    // A supervisor reopens at once: stamps emptied, lines kept, the form in edit mode.
    dados.eSupervisor = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.alterarPedido());
    EXPECT_EQ(fichas, QList<ModoPedido> {ModoPedido::Editar});
    EXPECT_EQ(situacao(c), QStringLiteral("A"));
    EXPECT_TRUE(valor("SELECT DATA_FECHAMENTO FROM PEDIDO_COMPRA_MASTER WHERE CODIGO = ?", {c}).isNull());
    EXPECT_TRUE(valor("SELECT FK_USUARIO_FECHAMENTO FROM PEDIDO_COMPRA_MASTER WHERE CODIGO = ?", {c}).isNull());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PEDIDO_COMPRA_DETALHE WHERE FK_PEDIDO_COMPRA_MASTER = ?", {c}), 1);
    // Cancelling an open order: one question, no supervisor.
    int supervisores = 0;
    dados.eSupervisor = false;
    l.supervisor = [&] {
        ++supervisores;
        dados.vAutorizar = true;
        return true;
    };
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.cancelarPedido());
    EXPECT_EQ(ultima(), QStringLiteral("Tem certeza que deseja CANCELAR o pedido de compra?"));
    EXPECT_EQ(situacao(c), QStringLiteral("A"));
    // Closed again, then cancelled: two questions and the supervisor.
    f.abrir(ModoPedido::Editar, c);
    ASSERT_TRUE(f.finalizar());
    dialogos.confirmacoes = {true, true};
    // Nothing here reloads the list after the form closed the order, yet the cancellation must
    // follow the path of a closed one.
    ASSERT_TRUE(l.cancelarPedido());
    // One call over both attempts, the declined one on the open order included.
    EXPECT_EQ(supervisores, 1);
    EXPECT_EQ(situacao(c), QStringLiteral("C"));
    // Cancelled: neither edited, cancelled again, closed nor reopened.
    EXPECT_FALSE(l.alterarPedido());
    EXPECT_EQ(ultima(), QStringLiteral("Pedido já está cancelado!"));
    EXPECT_FALSE(l.cancelarPedido());
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Pedido de compra está \"CANCELADO\"!\n\nData do Cancelamento: ")));
    PedidoCompra cancelado = TControllerPedidoCompra::Ler(dados, c);
    EXPECT_THROW(TControllerPedidoCompra::ReabrePedido(dados, cancelado), Erro);
    f.abrir(ModoPedido::Visualizar, c);
    EXPECT_FALSE(f.finalizar());
    EXPECT_EQ(situacao(c), QStringLiteral("C"));
}

TEST_F(PedidoCompraTeste, NumerosDeGeradorComDoisTerminais)
{
    DialogosRoteiro outros;
    // Each thread keeps to its own session and its own list of numbers, so the two meet only in
    // the database. The lists are read after both joins.
    TDados segundo {outros};
    segundo.conectar(banco.config());
    segundo.idEmpresa = 1;
    segundo.idUsuario = 1;
    QList<int> a, b;
    const auto criar = [](TDados& d, QList<int>& numeros) {
        for (int i = 0; i < 20; ++i) {
            PedidoCompra p;
            TControllerPedidoCompra::New(d, p);
            TControllerPedidoCompra::Post(d, p);
            numeros << p.codigo;
        }
    };
    std::thread ta([&] { criar(dados, a); });
    std::thread tb([&] { criar(segundo, b); });
    ta.join();
    tb.join();
    QSet<int> todos(a.begin(), a.end());
    todos.unite(QSet<int>(b.begin(), b.end()));
    // A number given to both terminals would appear once in the set and make it smaller than 40.
    EXPECT_EQ(todos.size(), 40);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PEDIDO_COMPRA_MASTER"), 40);
}

TEST_F(PedidoCompraTeste, PesquisaDaLista)
{
    const int x = pedidoComLinha("1", "10,5");
    const int y = pedidoComLinha("2", "3");
    // No month has more than 31 days, so 40 days ahead is outside the current month on whatever
    // day the test runs.
    sql("UPDATE PEDIDO_COMPRA_MASTER SET NOME = 'BETA LTDA', PREVISAO_ENTREGA = ? WHERE CODIGO = ?", {QDate::currentDate().addDays(40), y});
    ListaPedidoCompraLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(l.linhas(), 2);
    // 1 x 10.5 + 2 x 3.
    EXPECT_EQ(l.totalPedidos(), d("16.5"));
    l.ordenar(7);
    l.setTexto(QStringLiteral("10,5"));
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_EQ(l.chave(0).toInt(), x);
    // Text that is not a valid amount finds nothing; it neither raises an error nor shows the
    // whole list.
    l.setTexto(QStringLiteral("10,5,1"));
    EXPECT_EQ(l.linhas(), 0);
    l.ordenar(3);
    l.setTexto(QStringLiteral("BE"));
    ASSERT_EQ(l.linhas(), 1);
    EXPECT_EQ(l.chave(0).toInt(), y);
    // The quotes are searched for as plain text and do not widen the result.
    l.setTexto(QStringLiteral("' OR ''='"));
    EXPECT_EQ(l.linhas(), 0);
    // Sorting on the delivery date filters the period on it: y is due next month.
    l.ordenar(2);
    // Only x, due today, is left; the text searched for above no longer counts.
    EXPECT_EQ(l.linhas(), 1);
    l.setAba(3);
    EXPECT_EQ(l.linhas(), 0);
    EXPECT_FALSE(l.filtrarPeriodo(QStringLiteral("99/99/9999"), QStringLiteral("01/01/2024")));
    EXPECT_EQ(ultima(), QStringLiteral("'99/99/9999' não é uma data válida"));
}

class PedidoCompraEmail : public PedidoCompraTeste {
protected:
    // A member is built before SetUp() runs, so the server's port is already known when the mail
    // settings are written.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};
    void SetUp() override
    {
        PedidoCompraTeste::SetUp();
        // The user is stored with capitals while the server's account is in lower case, and the
        // login must still work. The password is stored as Crypt returns it, not as typed.
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, EMAILHOST, EMAILPORTA, EMAILUSER, EMAILSENHA, EMAILSSL, EMAILTLS) "
            "VALUES (1, '127.0.0.1', ?, 'Loja@Mercearia.test', ?, 'N', 'N') MATCHING (EMPRESA)",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
        // The message goes to the company's own address, stored here in mixed case and expected in
        // lower case on arrival.
        sql("UPDATE EMPRESA SET EMAIL = 'Compras@Loja.Test' WHERE CODIGO = 1");
    }
};

TEST_F(PedidoCompraEmail, PdfNaPastaTempEEmailQueApagaOPdf)
{
    const int c = pedidoComLinha("3", "12,5");
    ListaPedidoCompraLogica l(dados, dialogos);
    l.abrir();
    ASSERT_TRUE(l.localizar(c));
    ASSERT_TRUE(l.gerarPdf());
    EXPECT_EQ(l.ultimoPdf, Home::caminho(QStringLiteral("Temp/PedCompra_Nr-%1.pdf").arg(c)));
    ASSERT_TRUE(QFileInfo::exists(l.ultimoPdf));
    // The file the list wrote, read as a reader sees it.
    QProcess leitor;
    leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), l.ultimoPdf, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the program has to be installed where the
    // tests run.
    ASSERT_TRUE(leitor.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
    // Keeps a copy for viewing when the variable names a folder. QFile::copy does not overwrite,
    // so an older copy there stays.
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        QFile::copy(l.ultimoPdf, captura + QStringLiteral("/PedCompra.pdf"));
    // 37,50 is the line's total, 3 x 12,5, and CX the purchase unit set by the fixture.
    for (const QString& t : {QStringLiteral("PEDIDO DE COMPRA"), QString::number(c), QStringLiteral("ALIMENTOS LTDA"), QStringLiteral("ARROZ TIPO 1 5KG"),
                             QStringLiteral("Quatidade"), QStringLiteral("37,50"), QStringLiteral("CX")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n"
                                       << texto.toStdString();

    bool enviado = false;
    l.abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica e(dados, dialogos);
        preparar(e);
        // The PDF has to exist before sending. With no attachment, value(0) gives an empty path
        // and the check fails without a crash.
        EXPECT_TRUE(QFileInfo::exists(e.anexos.value(0)));
        // Sending in the same thread makes enviar() return the final result, so the message is out
        // before enviarEmail() deletes the PDF.
        e.definirEnvioNoMesmoThread(true);
        e.aoMostrar();
        enviado = e.enviar();
    };
    ASSERT_TRUE(l.enviarEmail());
    EXPECT_TRUE(enviado);
    EXPECT_FALSE(QFileInfo::exists(l.arquivoPdf(c)));
    const QList<MensagemSmtp> recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].para, QList<QByteArray> {"compras@loja.test"});
    const MimeDecodificado m = decodificarMime(recebidas[0].dados);
    EXPECT_EQ(m.cabecalho(QStringLiteral("Subject")), QStringLiteral("PEDIDO DE COMPRA N.%1").arg(c));
    EXPECT_TRUE(m.texto.contains(QStringLiteral("SEGUE EM ANEXO PEDIDO DE COMPRA N.%1").arg(c)));
    ASSERT_EQ(m.anexos.size(), 1);
    EXPECT_EQ(m.anexos[0].nome, QStringLiteral("PedCompra_Nr-%1.pdf").arg(c));
    // The file is already gone from disk, so this content can only come from the message the
    // server received.
    EXPECT_TRUE(m.anexos[0].conteudo.startsWith("%PDF"));
}
