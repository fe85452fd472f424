// Pre-sale stations and the order import on a real database: an order saved on one terminal and
// taken over on another, quotes and service orders copied into the sale, the refusals, and two
// cash registers racing for the same document.
#include "app/shell/menu.h"
#include "pos/sale/importar.h"
#include "pos/tests/ambiente_pedidos.h"

#include <QDate>
#include <atomic>
#include <barrier>
#include <thread>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::erroDe;
using quorel::teste::OutroTerminal;

namespace {

class Pedidos : public teste::AmbientePedidos {
protected:
    // The cash register of this fixture: MARIA on CAIXA01 with an open session.
    int abrirCaixaRegistradora()
    {
        pdv->FormCreate();
        EXPECT_TRUE(abrirCaixa());
        pdv->FormCreate();
        return pdv->venda().codigo;
    }
    // JOAO's pre-sale station PV01 on its own connection saves an order of 2 x ARROZ and 1 x
    // FEIJAO with the salesperson he picked; returns the order's code.
    int pedidoNaPreVenda(OutroTerminal& pv)
    {
        PDVLogica& p = *pv.pdv;
        p.FormCreate();
        EXPECT_FALSE(pv.dados.TerminalCaixa);
        ItensLogica itens(pv.dados, pv.dialogos, *pv.estoque, p);
        itens.carregarConfiguracao();
        digitarItem(itens, QStringLiteral("2*20"));
        digitarItem(itens, QStringLiteral("21"));
        p.consultaVendedor = [](int& id, QString& nome) {
            id = 4;
            nome = QStringLiteral("JOAO VENDEDOR");
        };
        p.executar(Acao::Vendedor);
        const int pedido = p.venda().codigo;
        pv.dialogos.confirmacoes = {true};
        p.executar(Acao::ConcluirVenda);
        EXPECT_EQ(pv.dialogos.mensagens(), QStringList()) << pv.dialogos.mensagens().join(u'|').toStdString();
        return pedido;
    }
};

} // namespace

// The pre-sale station: its caption and status bar, no cash buttons, the salesperson stored on
// the order, F7 answered "Não" leaves the order open, "Sim" saves it ('G') and starts the next.
TEST_F(Pedidos, EstacaoDePreVendaGravaOPedido)
{
    dados.nometerminal = QStringLiteral("PV01");
    pdv->FormCreate();
    EXPECT_EQ(pdv->legenda(), QStringLiteral("PV - Pedido de Venda"));
    EXPECT_EQ(pdv->painel(0), QStringLiteral("PRÉ-VENDA"));
    EXPECT_EQ(pdv->painel(1), QStringLiteral("Usuário:MARIA"));
    EXPECT_EQ(pdv->painel(2), QStringLiteral("Vendedor:BALCAO"));
    for (const char* b : {"btnCaixa", "btnImportar", "btnResumo", "btnSangria", "BtnSuprimento"})
        EXPECT_FALSE(pdv->habilitado(QString::fromLatin1(b))) << b;
    for (int tecla : {Qt::Key_F2, Qt::Key_F5, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10})
        EXPECT_EQ(pdv->acaoDaTecla(tecla, 0, {}), Acao::Nenhuma) << tecla;
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F7, 0, {}), Acao::ConcluirVenda);
    const int pedido = pdv->venda().codigo;
    EXPECT_EQ(pdv->venda().tipo, QStringLiteral("P"));

    ItensLogica itens(dados, dialogos, *estoque, *pdv);
    itens.carregarConfiguracao();
    digitarItem(itens, QStringLiteral("3*21"));
    EXPECT_EQ(estoqueDe(21), QStringLiteral("7.000"));

    // The salesperson chosen on a pre-sale station is written (no cash session there).
    pdv->consultaVendedor = [](int& id, QString& nome) {
        EXPECT_EQ(id, 2) << "preset with the order's salesperson";
        EXPECT_EQ(nome, QStringLiteral("BALCAO"));
        id = 4;
        nome = QStringLiteral("JOAO VENDEDOR");
    };
    pdv->executar(Acao::Vendedor);
    EXPECT_EQ(pdv->painel(2), QStringLiteral("Vendedor:JOAO VENDEDOR"));
    EXPECT_EQ(contar("SELECT FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), 4);

    dialogos.confirmacoes = {false};
    pdv->executar(Acao::ConcluirVenda);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Gravar o Pedido de Venda nº %1 no valor de R$ 60,00?").arg(pedido));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("X"));
    EXPECT_EQ(pdv->venda().codigo, pedido);

    sql("UPDATE VENDAS_MASTER SET DATA_EMISSAO = ?, DATA_SAIDA = ? WHERE CODIGO = ?",
        {QDate::currentDate().addDays(-2), QDate::currentDate().addDays(-2), pedido});
    dialogos.confirmacoes = {true};
    pdv->executar(Acao::ConcluirVenda);
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || TIPO || '|' || FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}),
              QStringLiteral("G|P|4"));
    EXPECT_EQ(valor("SELECT DATA_EMISSAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}).toDate(), QDate::currentDate());
    EXPECT_EQ(valor("SELECT DATA_SAIDA FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}).toDate(), QDate::currentDate());
    EXPECT_GT(pdv->venda().codigo, pedido) << "the next order is started";
    EXPECT_EQ(pdv->venda().situacao, QStringLiteral("X"));
    EXPECT_EQ(estoqueDe(21), QStringLiteral("7.000")) << "saving the order moves no stock";
}

// On a cash register the salesperson is written only while a session is open; the status bar
// shows the choice either way.
TEST_F(Pedidos, VendedorNoCaixaSoComSessaoAberta)
{
    pdv->FormCreate();
    EXPECT_FALSE(pdv->caixaAberto());
    // No session: no sale either; the choice is only shown.
    pdv->consultaVendedor = [](int& id, QString& nome) {
        id = 4;
        nome = QStringLiteral("JOAO VENDEDOR");
    };
    pdv->executar(Acao::Vendedor);
    EXPECT_EQ(pdv->painel(2), QStringLiteral("Vendedor:JOAO VENDEDOR"));

    const int venda = abrirCaixaRegistradora();
    EXPECT_EQ(contar("SELECT FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), 2);
    // A dialog that fails still writes and shows what it had.
    pdv->consultaVendedor = [](int& id, QString& nome) {
        id = 4;
        nome = QStringLiteral("JOAO VENDEDOR");
        throw Erro(QStringLiteral("falha no diálogo"));
    };
    EXPECT_EQ(erroDe([&] { pdv->executar(Acao::Vendedor); }), QStringLiteral("falha no diálogo"));
    EXPECT_EQ(contar("SELECT FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), 4);
    EXPECT_EQ(pdv->painel(2), QStringLiteral("Vendedor:JOAO VENDEDOR"));
}

// An order saved on the pre-sale station (its own connection) is taken over by the cash register:
// it becomes MARIA's open sale in her session, its financial rows are reversed, its salesperson is
// kept, and its stock, which left when the items were typed, does not leave again.
TEST_F(Pedidos, PedidoGravadoNumTerminalImportadoNoutro)
{
    const int vendaCaixa = abrirCaixaRegistradora();
    const int lote = contar("SELECT LOTE FROM CONTAS WHERE CODIGO = 3");
    int pedido = 0;
    {
        OutroTerminal pv(banco.config(), "PV01", 8, "JOAO");
        pedido = pedidoNaPreVenda(pv);
    }
    ASSERT_GT(pedido, 0);
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FK_USUARIO || '|' || FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}),
              QStringLiteral("G|8|4"));
    EXPECT_EQ(estoqueDe(20), QStringLiteral("8.000"));
    EXPECT_EQ(estoqueDe(21), QStringLiteral("9.000"));
    // Rows a former attempt to close the order left behind.
    sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, EMPRESA) VALUES (900, ?, 140, 1)", {pedido});
    sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR) VALUES (901, ?, 140)", {pedido});
    sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, FKVENDA, ENTRADA, LOTE) VALUES (902, ?, 140, 77)", {pedido});

    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.setPagina(PaginaImportar::Pedido);
    ASSERT_EQ(imp.documentos().size(), 1);
    EXPECT_EQ(imp.documentos()[0].codigo, pedido);
    EXPECT_EQ(imp.documentos()[0].total.toStringBR(2), QStringLiteral("140,00"));
    EXPECT_TRUE(imp.importar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso!"));

    EXPECT_EQ(texto("SELECT SITUACAO || '|' || FK_USUARIO || '|' || FK_CAIXA || '|' || LOTE || '|' || TELA || '|' || FLAG_NFCE "
                    "|| '|' || TIPO_DESCONTO || '|' || FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?",
                    {pedido}),
              QStringLiteral("X|7|3|%1|PDV|N|D|4").arg(lote));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = ?", {pedido}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?", {pedido}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {pedido}), 0);
    EXPECT_EQ(pdv->venda().codigo, pedido) << "the order is the screen's sale";
    ASSERT_EQ(pdv->itens().size(), 2);
    EXPECT_EQ(pdv->itens()[0].qtd.toString(3), QStringLiteral("2.000"));
    EXPECT_EQ(estoqueDe(20), QStringLiteral("8.000")) << "no second stock move";
    EXPECT_EQ(estoqueDe(21), QStringLiteral("9.000"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {vendaCaixa}), QStringLiteral("X"))
        << "the sale open before stays as it was";

    // Taken over, it is no longer offered.
    imp.pesquisar();
    EXPECT_TRUE(imp.documentos().isEmpty());
}

// Only saved pre-sale orders of this company with a total are offered, newest first; the others
// are refused when asked for by number, and nothing of them changes.
TEST_F(Pedidos, PedidoSoPreVendaGravadaDaEmpresa)
{
    abrirCaixaRegistradora();
    const QDate hoje = QDate::currentDate();
    const auto pedido = [&](int codigo, const char* situacao, int empresa, const char* total, const QDate& data) {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TOTAL, DATA_EMISSAO, FK_USUARIO, TIPO, TELA) "
            "VALUES (?, ?, ?, ?, ?, 8, 'P', 'PDV')",
            {codigo, QString::fromLatin1(situacao), empresa, QString::fromLatin1(total), data});
    };
    pedido(501, "G", 1, "10", hoje); // offered
    pedido(502, "G", 1, "20", hoje.addDays(-1)); // offered, older
    pedido(503, "F", 1, "30", hoje); // finished: its money must stay
    pedido(504, "X", 1, "40", hoje); // another operator's open sale
    pedido(505, "C", 1, "50", hoje); // cancelled
    pedido(506, "G", 2, "60", hoje); // another company's
    pedido(507, "G", 1, "0", hoje); // empty
    pedido(508, "G", 1, "70", hoje.addDays(-10)); // out of the period
    pedido(509, "G", 1, "80", hoje); // transmitted NFC-e
    pedido(510, "G", 1, "90", hoje.addDays(-1)); // NFC-e in contingency: may be taken
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (1, 509, 'T', 33)");
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (2, 510, 'O', 34)");
    sql("INSERT INTO CAIXA (CODIGO, FKVENDA, ENTRADA, EMPRESA) VALUES (900, 503, 30, 1)");

    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.inicio = hoje.addDays(-3);
    imp.setPagina(PaginaImportar::Pedido);
    QList<int> listados;
    for (const auto& d : imp.documentos())
        listados << d.codigo;
    EXPECT_EQ(listados, (QList<int> {509, 501, 510, 502}));

    const QString indisponivel = QStringLiteral("Só é possível importar pedidos de pré-venda gravados desta empresa!\r\n"
                                                "O pedido %1 não está mais disponível.");
    struct Caso {
        int pedido;
        QString erro;
    };
    const Caso casos[] = {
        {503, indisponivel.arg(503)},
        {504, indisponivel.arg(504)},
        {505, QStringLiteral("Não é possivel importar Pedido Cancelado")},
        {506, indisponivel.arg(506)},
        {509, QStringLiteral("Já existe NFC-e gerada para esta venda!")},
        {999, indisponivel.arg(999)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        const QString antes = texto("SELECT LIST(CODIGO || SITUACAO || FK_USUARIO, ',') FROM VENDAS_MASTER");
        EXPECT_EQ(erroDe([&] { imp.importarPedido(c.pedido); }), c.erro);
        EXPECT_EQ(texto("SELECT LIST(CODIGO || SITUACAO || FK_USUARIO, ',') FROM VENDAS_MASTER"), antes);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKVENDA = 503"), 1);
    EXPECT_TRUE(imp.importarPedido(510)) << "an NFC-e in contingency does not hold the order back";
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 510"), QStringLiteral("X"));

    // A period that ends before it starts.
    imp.inicio = hoje;
    imp.fim = hoje.addDays(-1);
    imp.pesquisar();
    EXPECT_TRUE(imp.documentos().isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A data inicial é maior que a data final!"));
    EXPECT_FALSE(imp.importar()) << "an empty list imports nothing";
}

// Two cash registers import the same saved order at the same moment, each on its own connection:
// exactly one takes it.
TEST_F(Pedidos, DoisCaixasDisputamOMesmoPedido)
{
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (4, 'CAIXA 02', 'S', 'S', 'F', 0, 1)");
    sql("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, RESTAURANTE, DELIVERY, USA_TEF) VALUES ('CAIXA02', 'S', 'S', 'N', 'N', 'N')");
    constexpr int rodadas = 6;
    for (int r = 0; r < rodadas; ++r) {
        const int pedido = 700 + r;
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TOTAL, DATA_EMISSAO, FK_USUARIO, TIPO, TELA) "
            "VALUES (?, 'G', 1, 25, CURRENT_DATE, 9, 'P', 'PDV')",
            {pedido});
        std::barrier inicio(2);
        std::atomic<int> sucessos {0};
        QString erros[2];
        auto caixa = [&](int i) {
            OutroTerminal t(banco.config(), i == 0 ? "CAIXA01" : "CAIXA02", 7 + i, i == 0 ? "MARIA" : "JOAO");
            t.dados.TerminalCaixa = true;
            t.dados.idCaixa = 3 + i;
            t.dados.Lote = 100 + i;
            ImportarLogica imp(t.dados, t.dialogos, *t.estoque, *t.pdv);
            inicio.arrive_and_wait();
            erros[i] = erroDe([&] {
                if (imp.importarPedido(pedido))
                    ++sucessos;
            });
        };
        std::thread t1(caixa, 0);
        std::thread t2(caixa, 1);
        t1.join();
        t2.join();
        EXPECT_EQ(sucessos.load(), 1) << "round " << r << ": " << erros[0].toStdString() << " / " << erros[1].toStdString();
        const int dono = contar("SELECT FK_USUARIO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido});
        const int lote = contar("SELECT LOTE FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido});
        EXPECT_TRUE((dono == 7 && lote == 100) || (dono == 8 && lote == 101)) << dono << " " << lote;
        const int perdedor = dono == 7 ? 1 : 0;
        EXPECT_EQ(erros[perdedor], QStringLiteral("Só é possível importar pedidos de pré-venda gravados desta empresa!\r\n"
                                                  "O pedido %1 não está mais disponível.")
                                       .arg(pedido));
    }
}

namespace {

class Orcamentos : public Pedidos {
protected:
    int venda = 0;
    void SetUp() override
    {
        Pedidos::SetUp();
        venda = abrirCaixaRegistradora();
    }
    void orcamento(int codigo, const char* desconto, const QVariant& cliente = QVariant(QMetaType::fromType<int>()))
    {
        sql("INSERT INTO ORCAMENTO (CODIGO, SITUACAO, FKEMPRESA, DATA, DESCONTO, SUBTOTAL, TOTAL, FK_CLIENTE, CLIENTE, FKVENDEDOR, OBS) "
            "VALUES (?, 'F', 1, CURRENT_DATE, ?, 200, 190, ?, 'JOSE DA SILVA', 4, 'ENTREGAR À TARDE')",
            {codigo, QString::fromLatin1(desconto), cliente});
    }
    void linhaOrcamento(int orcamento, int item, int produto, const char* qtd, const char* preco, int grade = 0)
    {
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, QTD, PRECO, FK_GRADE) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {orcamento * 100 + item, orcamento, item, produto, QString::fromLatin1(qtd), QString::fromLatin1(preco), grade});
    }
};

} // namespace

// A closed quote of 200,00 with 10,00 off comes into the sale: its lines leave stock, the sale
// takes its customer name, salesperson and notes, PERCENTUAL is 5, and the quote is marked 'I'.
// A second import is refused.
TEST_F(Orcamentos, DescontoDe10Sobre200DaPercentual5)
{
    orcamento(40, "10");
    linhaOrcamento(40, 1, 20, "2", "60.00");
    linhaOrcamento(40, 2, 21, "4", "20.00");
    item(venda, 1, 22, "1"); // typed before the import: 1 x AZEITE
    EXPECT_EQ(estoqueDe(22), QStringLiteral("2.000"));

    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.setPagina(PaginaImportar::Orcamento);
    ASSERT_EQ(imp.documentos().size(), 1);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(imp.importar());
    EXPECT_EQ(dialogos.registros[dialogos.registros.size() - 2].texto, QStringLiteral("Deseja Excluir os Itens do PDV?"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Importação realizada com sucesso!"));

    EXPECT_EQ(linhas(venda), (QStringList {"1|20|2.000|60.00|120.00|-", "2|21|4.000|20.00|80.00|-"}));
    EXPECT_EQ(totais(venda), QStringLiteral("200.00|10.00|190.00|5.00"));
    EXPECT_EQ(texto("SELECT ID_CLIENTE || '|' || NOME || '|' || FK_VENDEDOR || '|' || FKORCAMENTO FROM VENDAS_MASTER WHERE CODIGO = ?",
                    {venda}),
              QStringLiteral("1|JOSE DA SILVA|4|40"))
        << "no customer code: the default customer, with the quote's name";
    EXPECT_EQ(texto("SELECT OBSERVACOES FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("ENTREGAR À TARDE"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM ORCAMENTO WHERE CODIGO = 40"), QStringLiteral("I"));
    EXPECT_EQ(estoqueDe(20), QStringLiteral("8.000"));
    EXPECT_EQ(estoqueDe(21), QStringLiteral("6.000"));
    EXPECT_EQ(estoqueDe(22), QStringLiteral("3.000")) << "the deleted line's stock came back";
    EXPECT_EQ(pdv->venda().total.toStringBR(2), QStringLiteral("190,00"));

    // Not listed any more, and refused by number.
    imp.pesquisar();
    EXPECT_TRUE(imp.documentos().isEmpty());
    EXPECT_FALSE(imp.importarOrcamento(40));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não permitido Importar Orçamento já Importado."));
    EXPECT_EQ(linhas(venda).size(), 2);
}

// With negative stock blocked: 5 quoted with 3 in stock come in as 3, a product without stock is
// left out, a service comes in whole. Declining the deletion appends after the typed line.
TEST_F(Orcamentos, EstoqueBloqueadoLimitaELinhasSeguemAsDigitadas)
{
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'S' WHERE CODIGO = 1");
    orcamento(41, "0", 1);
    linhaOrcamento(41, 1, 22, "5", "35.50");
    linhaOrcamento(41, 2, 23, "2", "4.00");
    linhaOrcamento(41, 3, 24, "2", "50.00");
    item(venda, 1, 20, "1");
    sql("UPDATE VENDAS_DETALHE SET VALOR_ITEM = TOTAL WHERE FKVENDA = ?", {venda});

    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(imp.importarOrcamento(41));
    EXPECT_EQ(linhas(venda), (QStringList {"1|20|1.000|2.00|2.00|N", "2|22|3.000|35.50|106.50|-", "3|24|2.000|50.00|100.00|-"}));
    EXPECT_EQ(estoqueDe(22), QStringLiteral("0.000"));
    EXPECT_EQ(estoqueDe(23), QStringLiteral("0.000"));
    EXPECT_EQ(totais(venda), QStringLiteral("208.50|0.00|208.50|0.00"));
}

// A failure halfway through the quote's lines leaves nothing: the quote stays closed, the typed
// line and every stock stay as they were.
TEST_F(Orcamentos, FalhaNoMeioNaoDeixaNadaPelaMetade)
{
    orcamento(42, "10");
    linhaOrcamento(42, 1, 20, "2", "60.00");
    linhaOrcamento(42, 2, 21, "4", "20.00");
    item(venda, 1, 22, "1");
    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.aposLinha = [](int item) {
        if (item == 2)
            throw Erro(QStringLiteral("falha simulada"));
    };
    dialogos.confirmacoes = {true};
    EXPECT_EQ(erroDe([&] { imp.importarOrcamento(42); }), QStringLiteral("falha simulada"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM ORCAMENTO WHERE CODIGO = 42"), QStringLiteral("F"));
    EXPECT_EQ(linhas(venda), QStringList {"1|22|1.000|2.00|2.00|N"});
    EXPECT_EQ(estoqueDe(20), QStringLiteral("10.000"));
    EXPECT_EQ(estoqueDe(21), QStringLiteral("10.000"));
    EXPECT_EQ(estoqueDe(22), QStringLiteral("2.000"));
    EXPECT_EQ(contar("SELECT COALESCE(FKORCAMENTO, 0) FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), 0);
}

// A closed service order comes in once: its lines carry OS 'S' and move no stock, the discount is
// the order's two discounts; a second import names the first sale, and once that sale is
// cancelled the order can come in again.
TEST_F(Orcamentos, OrdemDeServicoImportadaDuasVezes)
{
    sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, FK_EMPRESA, DATA_INICIO, DATA_EMISSAO, TOTAL_GERAL, VL_DESC_SERVICOS, "
        "VL_DESC_PECAS, FK_CLIENTE) VALUES (60, 'F', 1, CURRENT_DATE, CURRENT_DATE, 142.50, 5, 2.5, 1)");
    sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD, PRECO) VALUES (1, 60, 24, 1, 50)");
    sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD, PRECO) VALUES (2, 60, 20, 2, 50.0049)");
    sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, FK_EMPRESA, DATA_INICIO) VALUES (61, 'A', 1, CURRENT_DATE)");

    ImportarLogica imp(dados, dialogos, *estoque, *pdv);
    imp.setPagina(PaginaImportar::OS);
    ASSERT_EQ(imp.documentos().size(), 1) << "only closed orders";
    EXPECT_EQ(imp.documentos()[0].total.toStringBR(2), QStringLiteral("142,50"));
    EXPECT_TRUE(imp.importar());
    EXPECT_EQ(linhas(venda), (QStringList {"1|24|1.000|50.00|50.00|S", "2|20|2.000|50.00|100.00|S"}));
    EXPECT_EQ(totais(venda), QStringLiteral("150.00|7.50|142.50|5.00"));
    EXPECT_EQ(texto("SELECT FK_OS || '|' || ID_CLIENTE || '|' || FK_VENDEDOR FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("60|1|2"));
    EXPECT_EQ(estoqueDe(20), QStringLiteral("10.000")) << "the service order moved its stock itself";
    EXPECT_EQ(texto("SELECT SITUACAO FROM OS_MASTER WHERE CODIGO = 60"), QStringLiteral("F"));

    // Again, into the same sale or any other: refused with the first sale's number.
    EXPECT_EQ(erroDe([&] { imp.importarOS(60); }), QStringLiteral("OS já foi importada para o Pedido nº%1").arg(venda));
    EXPECT_FALSE(imp.importarOS(61));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("OS não encontrada!"));

    // The sale is cancelled (its OS lines give no stock back): the order may come in again.
    dialogos.confirmacoes = {true};
    pdv->btnCancVendaClick();
    EXPECT_EQ(estoqueDe(20), QStringLiteral("10.000"));
    const int nova = pdv->venda().codigo;
    ASSERT_NE(nova, venda);
    EXPECT_TRUE(imp.importarOS(60));
    EXPECT_EQ(contar("SELECT FK_OS FROM VENDAS_MASTER WHERE CODIGO = ?", {nova}), 60);
}

// Two cash registers import the same service order at the same moment: one sale carries it.
TEST_F(Orcamentos, DoisCaixasDisputamAMesmaOS)
{
    sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (4, 'CAIXA 02', 'S', 'S', 'F', 0, 1)");
    constexpr int rodadas = 5;
    for (int r = 0; r < rodadas; ++r) {
        const int os = 80 + r;
        sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, FK_EMPRESA, DATA_INICIO, VL_DESC_SERVICOS, VL_DESC_PECAS) "
            "VALUES (?, 'F', 1, CURRENT_DATE, 0, 0)",
            {os});
        sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD, PRECO) VALUES (?, ?, 24, 1, 50)", {1000 + r, os});
        // Each register has its own open sale.
        int vendas[2] = {800 + 2 * r, 801 + 2 * r};
        for (int i = 0; i < 2; ++i)
            sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TOTAL, SUBTOTAL, DESCONTO, ACRESCIMO, DATA_EMISSAO, "
                "FK_USUARIO, TIPO, TELA) VALUES (?, 'X', 1, 0, 0, 0, 0, CURRENT_DATE, ?, 'V', 'PDV')",
                {vendas[i], 7 + i});
        std::barrier inicio(2);
        std::atomic<int> sucessos {0};
        QString erros[2];
        auto caixa = [&](int i) {
            OutroTerminal t(banco.config(), "CAIXA01", 7 + i, "X");
            t.dados.TerminalCaixa = true;
            t.dados.tela = QStringLiteral("PDV");
            t.pdv->AbreVenda(vendas[i]);
            ImportarLogica imp(t.dados, t.dialogos, *t.estoque, *t.pdv);
            inicio.arrive_and_wait();
            erros[i] = erroDe([&] {
                if (imp.importarOS(os))
                    ++sucessos;
            });
        };
        std::thread t1(caixa, 0);
        std::thread t2(caixa, 1);
        t1.join();
        t2.join();
        EXPECT_EQ(sucessos.load(), 1) << "round " << r << ": " << erros[0].toStdString() << " / " << erros[1].toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_OS = ?", {os}), 1) << "round " << r;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE WHERE FKVENDA IN (?, ?)", {vendas[0], vendas[1]}), 1);
    }
}

// Ctrl+T runs the card service's administrative menu: a terminal whose manager this version does
// not speak to is told so. "Receber Parcela" is the window's to set (the receivables list):
// without it the key says so. Neither changes a sale.
TEST_F(Pedidos, ReceberParcelaETefEmConstrucao)
{
    sql("UPDATE VENDAS_TERMINAIS SET USA_TEF = 'S', TEF_GERENCIADOR = 4 WHERE NOME = 'CAIXA01'");
    abrirCaixaRegistradora();
    const QString antes = texto("SELECT LIST(CODIGO || SITUACAO, ',') FROM VENDAS_MASTER");
    ASSERT_EQ(pdv->acaoDaTecla(Qt::Key_T, Qt::ControlModifier, {}), Acao::Tef);
    pdv->executar(Acao::Tef);
    EXPECT_EQ(dialogos.mensagens().last(), u"TEF: gerenciador CliSiTef não suportado nesta versão.");
    pdv->btnReceberClick();
    EXPECT_EQ(dialogos.mensagens().last(), mensagemEmConstrucao(QStringLiteral("Receber Parcela")));
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Em construção")));
    EXPECT_EQ(texto("SELECT LIST(CODIGO || SITUACAO, ',') FROM VENDAS_MASTER"), antes);
}
