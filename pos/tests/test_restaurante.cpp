// The restaurant page on a real database: tables opened by number and from the grid, their orders
// filled, transferred and closed; the refusals; the tables register.
#include "base/errors.h"
#include "db/dataset.h"
#include "pos/sale/itens.h"
#include "pos/restaurant/restaurante.h"
#include "pos/tests/ambiente_pedidos.h"
#include "pos/sale/variantes.h"

#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace quorel;
using namespace quorel::pos;
using teste::erroDe;

namespace {

class Restaurante : public teste::AmbientePedidos {
protected:
    std::unique_ptr<RestauranteLogica> mesas;
    std::unique_ptr<ItensLogica> itens;

    void SetUp() override
    {
        AmbientePedidos::SetUp();
        // A kit among the dishes: a combo of rice and beans.
        produto(25, "COMBO ARROZ E FEIJAO", "30.00", "10");
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 25");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (25, 20, 1)");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (25, 21, 0.5)");
        MesasLogica cadastro(dados, dialogos);
        ASSERT_EQ(cadastro.Gerar(4), (QList<int> {1, 2, 3, 4}));
        dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
        ASSERT_TRUE(abrirCaixa());
        telaRestaurante();
    }
    // The sale screen in the restaurant mode with its tables, as the window has them.
    void telaRestaurante()
    {
        mesas.reset();
        itens.reset();
        novaTela();
        mesas = std::make_unique<RestauranteLogica>(dados, dialogos, *pdv);
        pdv->FormCreate();
        itens = std::make_unique<ItensLogica>(dados, dialogos, *estoque, *pdv);
        itens->carregarConfiguracao();
    }
    void escolher(int mesa)
    {
        for (int i = 0; i < mesas->mesas().size(); ++i)
            if (mesas->mesas()[i].codigo == mesa)
                mesas->ImgOcupadoClick(i);
        ASSERT_EQ(pdv->mesaAtual, mesa);
    }
    bool abrirPorNumero(const QString& numero)
    {
        dialogos.respostas = {numero};
        return mesas->btnAbrirMesaClick();
    }
    void pedir(const char* texto)
    {
        itens->EdtProdutoPChange(QString::fromLatin1(texto));
        ASSERT_EQ(itens->EdtProdutoPEnter(), AposEnter::Inserido) << dialogos.mensagens().join(u'|').toStdString();
    }
    QString situacoes() { return texto("SELECT LIST(SITUACAO, '') FROM (SELECT SITUACAO FROM MESAS ORDER BY CODIGO)"); }
    int abertas() { return contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE SITUACAO = 'X'"); }
    // ITEM|ID_PRODUTO|QTD|FK_MESA of a sale's lines.
    QStringList itensDe(int venda)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT ITEM || '|' || ID_PRODUTO || '|' || QTD || '|' || COALESCE(FK_MESA, 0) FROM VENDAS_DETALHE "
                           "WHERE FKVENDA = ? ORDER BY ITEM"),
            {venda});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
};

} // namespace

// The day of a table: opened, filled, moved onto an occupied table (whose order takes its items)
// and closed, which frees it again.
TEST_F(Restaurante, MesaAbertaPreenchidaTransferidaEFechada)
{
    // The screen opens on the first table, free: no order is made for it.
    EXPECT_EQ(pdv->mesaAtual, 1);
    EXPECT_FALSE(mesas->mesaAberta());
    EXPECT_FALSE(pdv->venda().existe());
    EXPECT_EQ(abertas(), 0);

    ASSERT_TRUE(abrirPorNumero(QStringLiteral("2")));
    EXPECT_TRUE(mesas->mesaAberta());
    EXPECT_EQ(situacoes(), QStringLiteral("LOLL"));
    const int pedido2 = pdv->venda().codigo;
    ASSERT_GT(pedido2, 0);
    EXPECT_EQ(texto("SELECT TIPO || '|' || FK_MESA || '|' || TELA FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido2}),
              QStringLiteral("R|2|RESTAURANTE"));
    pedir("2*7891000020");
    pedir("7891000025");
    const int kit = contar("SELECT CODIGO FROM VENDAS_DETALHE WHERE FKVENDA = ? AND ITEM = 2", {pedido2});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO WHERE FK_VENDA_DETALHE = ?", {kit}), 2);

    // The grid's double click on table 3, and its first item.
    mesas->imgLivreDblClick(2);
    EXPECT_EQ(pdv->mesaAtual, 3);
    const int pedido3 = pdv->venda().codigo;
    ASSERT_NE(pedido3, pedido2);
    pedir("7891000022");
    EXPECT_EQ(situacoes(), QStringLiteral("LOOL"));
    const QString estoques = texto("SELECT LIST(QTD_ATUAL, ' ') FROM (SELECT QTD_ATUAL FROM PRODUTO ORDER BY CODIGO)");

    // Table 2 onto table 3: its order's items follow table 3's own, each keeping its table.
    TransfComandaLogica transf(dados, dialogos, *pdv, *itens);
    transf.Transferir(QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Transferência de MESA/COMANDA realizada com sucesso!"));
    EXPECT_EQ(situacoes(), QStringLiteral("LLOL"));
    EXPECT_EQ(itensDe(pedido3), (QStringList {QStringLiteral("1|22|1.000|3"), QStringLiteral("2|20|2.000|2"), QStringLiteral("3|25|1.000|2")}));
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido3}), QStringLiteral("X|185.50"));
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido2}), QStringLiteral("C|0.00"));
    EXPECT_TRUE(itensDe(pedido2).isEmpty());
    EXPECT_EQ(texto("SELECT LIST(QTD_ATUAL, ' ') FROM (SELECT QTD_ATUAL FROM PRODUTO ORDER BY CODIGO)"), estoques)
        << "a transfer moves no stock";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO"), 2) << "the kit keeps its one set of rows";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_COMPOSICAO WHERE FK_VENDA_DETALHE = ?", {kit}), 2);
    // The screen stands on the destination and its order.
    EXPECT_EQ(pdv->mesaAtual, 3);
    EXPECT_EQ(pdv->venda().codigo, pedido3);
    EXPECT_EQ(pdv->itens().size(), 3);

    // Closed through the payment screen: the table is free again and nothing is shown.
    pdv->pagamento = [this](int venda) {
        sql("UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = ?", {venda});
        return true;
    };
    pdv->btnFinalizaClick();
    EXPECT_FALSE(pdv->venda().existe());
    mesas->Restaurante_Status_Mesa();
    EXPECT_FALSE(mesas->mesaAberta());
    EXPECT_EQ(situacoes(), QStringLiteral("LLLL"));
    EXPECT_EQ(abertas(), 0);
}

TEST_F(Restaurante, AbrirMesaPeloNumeroRecusas)
{
    ASSERT_TRUE(abrirPorNumero(QStringLiteral("2")));
    escolher(1);
    const QString antes = situacoes();
    const int vendas = contar("SELECT COUNT(*) FROM VENDAS_MASTER");
    struct Caso {
        std::optional<QString> resposta;
        const char* mensagem;
    };
    const Caso casos[] = {
        {QStringLiteral("abc"), "Mesa não existe!"}, // not a number: table 0
        {QStringLiteral("99"), "Mesa não existe!"},
        {std::nullopt, "Mesa não existe!"}, // Cancel
        {QStringLiteral("2"), "Mesa já está ocupada!"},
        {QStringLiteral(" 2 "), "Mesa já está ocupada!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta.value_or(QStringLiteral("<cancelar>")).toStdString());
        dialogos.respostas = {c.resposta};
        EXPECT_EQ(erroDe([&] { mesas->btnAbrirMesaClick(); }), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(situacoes(), antes);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), vendas);
        EXPECT_EQ(pdv->mesaAtual, 1) << "the current table stays";
    }
    EXPECT_EQ(dialogos.registros.last().tipo, QStringLiteral("perguntar"));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Número:"));
    // A free table by its number, spaces around it.
    EXPECT_TRUE(abrirPorNumero(QStringLiteral(" 4 ")));
    EXPECT_EQ(pdv->mesaAtual, 4);
}

TEST_F(Restaurante, TransferenciaRecusadaNaoMudaNada)
{
    ASSERT_TRUE(abrirPorNumero(QStringLiteral("2")));
    pedir("7891000020");
    const int pedido = pdv->venda().codigo;
    const QString antes = situacoes();
    TransfComandaLogica transf(dados, dialogos, *pdv, *itens);
    struct Caso {
        const char *origem, *destino, *mensagem;
    };
    const Caso casos[] = {
        {"", "3", "Informe a Mesa/Comanda de Origem!"},
        {"  ", "3", "Informe a Mesa/Comanda de Origem!"},
        {"2", "", "Informe a Mesa/Comanda de Destino!"},
        {"2", "2", "Origem é igual ao Desinto!"},
        {"02", "2", "Origem é igual ao Desinto!"},
        {"9", "3", "Mesa de Origem não Cadastrada!"},
        {"2", "9", "Mesa de Destino não Cadastrada!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.origem) + " -> " + c.destino);
        EXPECT_EQ(erroDe([&] { transf.Transferir(QString::fromLatin1(c.origem), QString::fromLatin1(c.destino)); }),
                  QString::fromUtf8(c.mensagem));
        EXPECT_EQ(situacoes(), antes);
        EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("X"));
        EXPECT_EQ(itensDe(pedido).size(), 1);
        EXPECT_EQ(pdv->mesaAtual, 2);
    }
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
}

// Only the origin's open orders move: a finished sale that once carried the table (and is its
// newest) stays as it was. A failure midway leaves everything as it was.
TEST_F(Restaurante, TransferenciaLevaSoOPedidoAbertoNumaTransacao)
{
    ASSERT_TRUE(abrirPorNumero(QStringLiteral("2")));
    pedir("7891000020");
    const int pedido = pdv->venda().codigo;
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_MESA, FKEMPRESA, TIPO, TELA, TOTAL) VALUES (900, 'F', 2, 1, 'R', 'RESTAURANTE', 4)");
    sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL, FK_MESA) "
        "VALUES (9000, 900, 1, 23, 1, 4, 4, 4, 2)");

    TransfComandaLogica transf(dados, dialogos, *pdv, *itens);
    transf.aposMoverPedido = [](int) { throw Erro(QStringLiteral("falha simulada")); };
    EXPECT_EQ(erroDe([&] { transf.Transferir(QStringLiteral("2"), QStringLiteral("4")); }), QStringLiteral("falha simulada"));
    EXPECT_EQ(situacoes(), QStringLiteral("LOLL"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("X"));
    EXPECT_EQ(itensDe(pedido).size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 4"), 0) << "no order was left on the destination";
    EXPECT_EQ(pdv->mesaAtual, 2);

    transf.aposMoverPedido = nullptr;
    transf.Transferir(QStringLiteral("2"), QStringLiteral("4"));
    EXPECT_EQ(situacoes(), QStringLiteral("LLLO"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {pedido}), QStringLiteral("C"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = 900"), QStringLiteral("F"));
    EXPECT_EQ(itensDe(900), QStringList {QStringLiteral("1|23|1.000|2")});
    EXPECT_EQ(itensDe(pdv->venda().codigo), QStringList {QStringLiteral("1|20|1.000|2")});

    // A table without any order: the two states flip, and that is a success too.
    dialogos.registros.clear();
    transf.Transferir(QStringLiteral("1"), QStringLiteral("3"));
    EXPECT_EQ(situacoes(), QStringLiteral("LLOO"));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Transferência de MESA/COMANDA realizada com sucesso!")});
}

// Another operator's table: choosing it shows no order (orders are per operator) but the table
// is open; the first item typed here starts this operator's order on it.
TEST_F(Restaurante, MesaDeOutroOperador)
{
    {
        teste::OutroTerminal outro(dados.Conexao.config(), "CAIXA01", 8, "JOAO");
        outro.dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
        outro.dados.idCaixa = dados.idCaixa;
        outro.dados.Lote = dados.Lote;
        RestauranteLogica r(outro.dados, outro.dialogos, *outro.pdv);
        r.Retaurante_abre_mesa();
        outro.pdv->habilitacampos(true);
        ASSERT_TRUE(r.imgLivreDblClick(3));
        EXPECT_EQ(outro.pdv->mesaAtual, 4);
    }
    mesas->Retaurante_abre_mesa();
    EXPECT_TRUE(mesas->ImgOcupadoClick(3));
    EXPECT_FALSE(pdv->venda().existe());
    pedir("7891000021");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 4 AND SITUACAO = 'X'"), 2);
    EXPECT_EQ(contar("SELECT FK_USUARIO FROM VENDAS_MASTER WHERE CODIGO = ?", {pdv->venda().codigo}), 7);

    // Both orders of the table move with it.
    TransfComandaLogica transf(dados, dialogos, *pdv, *itens);
    transf.Transferir(QStringLiteral("4"), QStringLiteral("1"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 4 AND SITUACAO = 'X'"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 1 AND SITUACAO = 'X'"), 1);
}

// A free table that still has an old open order of this operator reopens it.
TEST_F(Restaurante, MesaLivreReabrePedidoAntigo)
{
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_MESA, FKEMPRESA, FK_USUARIO, TIPO, TELA, TOTAL, DATA_EMISSAO) "
        "VALUES (800, 'X', 3, 1, 7, 'R', 'RESTAURANTE', 0, '2024-01-02')");
    escolher(3);
    EXPECT_EQ(pdv->venda().codigo, 800) << "choosing shows it";
    EXPECT_FALSE(mesas->mesaAberta());
    ASSERT_TRUE(mesas->imgLivreDblClick(2));
    EXPECT_EQ(pdv->venda().codigo, 800);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 3"), 1);
    EXPECT_EQ(valor("SELECT DATA_EMISSAO FROM VENDAS_MASTER WHERE CODIGO = 800").toDate(), QDate::currentDate());
}

// Two terminals opening the same free table at once: one opens it, the other is told it is taken.
TEST_F(Restaurante, DoisTerminaisAbremAMesmaMesa)
{
    const ConfigBanco config = dados.Conexao.config();
    std::atomic<int> prontos {0};
    QString recusaOutro;
    bool outroAbriu = false;
    std::thread outro([&] {
        teste::OutroTerminal t(config, "CAIXA01", 8, "JOAO");
        t.dados.FTIpoPDV = QStringLiteral("RESTAURANTE");
        t.dados.idCaixa = dados.idCaixa;
        t.dados.Lote = dados.Lote;
        t.pdv->habilitacampos(true);
        RestauranteLogica r(t.dados, t.dialogos, *t.pdv);
        r.Retaurante_abre_mesa();
        ++prontos;
        while (prontos < 2) {
        }
        recusaOutro = erroDe([&] { outroAbriu = r.imgLivreDblClick(1); });
    });
    ++prontos;
    while (prontos < 2) {
    }
    bool abri = false;
    const QString minhaRecusa = erroDe([&] { abri = mesas->imgLivreDblClick(1); });
    outro.join();
    EXPECT_NE(abri, outroAbriu);
    EXPECT_EQ(abri ? recusaOutro : minhaRecusa, QStringLiteral("Mesa já está ocupada!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER WHERE FK_MESA = 2 AND SITUACAO = 'X'"), 1);
}

TEST_F(Restaurante, CadastroGeraMesasDepoisDaMaior)
{
    sql("INSERT INTO MESAS (CODIGO, DESCRICAO, SITUACAO) VALUES (12, 'MESA 12', 'L')");
    MesasLogica cadastro(dados, dialogos);
    cadastro.aoMostrar();
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("3")};
    EXPECT_EQ(cadastro.bbNovoClick(), (QList<int> {13, 14, 15}));
    EXPECT_EQ(dialogos.registros[0].texto, QStringLiteral("Tem Certeza de que Deseja Gerar Mesas?"));
    EXPECT_EQ(dialogos.registros[1].texto, QStringLiteral("Quantidade:"));
    EXPECT_EQ(texto("SELECT LIST(DESCRICAO || '/' || SITUACAO || '/' || CAST(TOTAL AS INTEGER) || '/' || FK_EMPRESA, ', ') FROM "
                    "(SELECT * FROM MESAS WHERE CODIGO > 12 ORDER BY CODIGO)"),
              QStringLiteral("MESA 13/L/0/1, MESA 14/L/0/1, MESA 15/L/0/1"));
    Dataset& lista = cadastro.mesas();
    EXPECT_EQ(lista.registros(), 8);
    ASSERT_TRUE(lista.localizar(QStringLiteral("CODIGO"), 13));
    EXPECT_EQ(lista.texto(QStringLiteral("VIRTUAL_MESA")), QStringLiteral("MESA 013"));
    EXPECT_EQ(numeroMesa(13), QStringLiteral("013"));

    // Refused: "Não", Cancel, a quantity that is not a number, none, too many.
    const int total = contar("SELECT COUNT(*) FROM MESAS");
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(cadastro.bbNovoClick().isEmpty());
    for (const std::optional<QString>& r : {std::optional<QString>(), std::optional<QString>(QStringLiteral("abc")),
                                            std::optional<QString>(QStringLiteral("0")),
                                            std::optional<QString>(QStringLiteral("1000"))}) {
        dialogos.confirmacoes = {true};
        dialogos.respostas = {r};
        EXPECT_TRUE(cadastro.bbNovoClick().isEmpty());
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MESAS"), total);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe uma quantidade de mesas de 1 a 999!"));

    // The search by number, and the order by number both ways; the name column neither filters
    // nor orders.
    cadastro.setTexto(QStringLiteral("14"));
    EXPECT_EQ(lista.registros(), 1);
    cadastro.cliqueTitulo(0); // the same column again: descending, the text cleared
    EXPECT_EQ(lista.registros(), 8);
    lista.primeiro();
    EXPECT_EQ(lista.inteiro(QStringLiteral("CODIGO")), 15);
    EXPECT_EQ(cadastro.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_FALSE(cadastro.aceitaCaractere(u'a'));
    cadastro.cliqueTitulo(1);
    cadastro.setTexto(QStringLiteral("MESA 14"));
    EXPECT_EQ(lista.registros(), 8);
    // The detail shows the row; F5 saves it as it is.
    ASSERT_TRUE(cadastro.alterar());
    cadastro.gravar();
    EXPECT_FALSE(cadastro.editando());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MESAS"), total);
}
