// Seed and salt orders on a real database: the item arithmetic, the totals kept with each item,
// the number shared by both kinds, finishing (commission dialog, address copy), the list by kind
// with its search, cancellation and reopening, the report and the e-mail's PDF.
#include "app/forms/email.h"
#include "base/dinheiro.h"
#include "sales/ficha_pedido.h"
#include "sales/pedido.h"
#include "sales/tests/ambiente_vendas.h"
#include "testsupport/texto_pdf.h"

#include <QFile>
#include <QProcess>

namespace quorel::teste {
namespace {

using vendas::CampoItem;
using vendas::PedidoEditorLogica;
using vendas::PedidosLogica;

Currency valorPedido(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

TEST(ItemPedido, Calculo)
{
    struct Caso {
        const char* nome;
        bool sal;
        const char *qtd, *cap, *peso, *preco, *frete, *comissao;
        const char *pesoEsperado, *total, *descFrete, *liquido, *totalComissao;
    } casos[] = {
        // 25 kg bags: 40 x 30.00, 0.10 a kilogram of freight, 5 % commission.
        {"sal", true, "40", "25", "0", "30", "0.10", "5", "1000.000", "1200.00", "100.00", "1100.00", "55.00"},
        // Seeds keep the weight as typed (the capacity is not theirs).
        {"sementes", false, "10", "25", "600", "150", "0.05", "3", "600.000", "1500.00", "30.00", "1470.00", "44.10"},
        // Halves of a cent go away from zero.
        {"arredondamento", true, "3", "0.335", "0", "0.335", "0.15", "2.5", "1.005", "1.01", "0.15", "0.86", "0.02"},
        // Freight above the total leaves a negative net total and commission.
        {"frete maior", true, "1", "100", "0", "5", "0.10", "10", "100.000", "5.00", "10.00", "-5.00", "-0.50"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        vendas::ItemPedido i;
        i.quantidade = valorPedido(k.qtd);
        i.capacidade = valorPedido(k.cap);
        i.peso = valorPedido(k.peso);
        i.preco = valorPedido(k.preco);
        i.frete = valorPedido(k.frete);
        i.comissao = valorPedido(k.comissao);
        i.total = valorPedido("999"); // typed by hand: recomputed
        i.totalComissao = valorPedido("999");
        vendas::calcularItem(i, k.sal);
        EXPECT_EQ(i.peso.toString(3), QString::fromLatin1(k.pesoEsperado));
        EXPECT_EQ(i.total.toString(2), QString::fromLatin1(k.total));
        EXPECT_EQ(i.descontoFrete.toString(2), QString::fromLatin1(k.descFrete));
        EXPECT_EQ(i.totalLiquido.toString(2), QString::fromLatin1(k.liquido));
        EXPECT_EQ(i.totalComissao.toString(2), QString::fromLatin1(k.totalComissao));
    }
}

TEST(ItemPedido, FormaDePagamentoUmaLetraPorTexto)
{
    QSet<QString> letras;
    for (const QString& t : vendas::formasPagamentoPedido()) {
        const QString l = vendas::letraFormaPagamento(t);
        EXPECT_EQ(l.size(), 1) << t.toStdString();
        EXPECT_EQ(vendas::textoFormaPagamento(l), t);
        letras.insert(l);
    }
    EXPECT_EQ(letras.size(), vendas::formasPagamentoPedido().size()) << "two texts share a letter";
    EXPECT_TRUE(vendas::letraFormaPagamento(QStringLiteral("PIX")).isEmpty());
    EXPECT_TRUE(vendas::textoFormaPagamento(QString()).isEmpty());
}

class Pedidos : public AmbienteVendas {
protected:
    void SetUp() override
    {
        AmbienteVendas::SetUp();
        sql("UPDATE PESSOA SET FORN = 'S' WHERE CODIGO = 22");
        sql("UPDATE EMPRESA SET EMAIL = 'Vendas@Mercearia.TEST', ID_PLA_CONTA_FICHA_CLI = 44 WHERE CODIGO = 1");
    }
    // An order written as another terminal would have left it.
    void pedido(int codigo, int numero, const char* tipo, const char* situacao, const char* cliente, const char* total, int empresa = 1,
                const QDate& data = QDate::currentDate())
    {
        sql("INSERT INTO PEDIDO_MASTER (CODIGO, NUMERO, FKEMPRESA, TIPO, SITUACAO, DATA, CLIENTE_NOME, PROPRIEDADE, TOTAL) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'FAZENDA SANTA RITA', ?)",
            {codigo, numero, empresa, QString::fromLatin1(tipo), QString::fromLatin1(situacao), data, QString::fromUtf8(cliente),
             QString::fromLatin1(total)});
    }
    // The salt example typed into a new order's first item.
    int exemploSal(PedidoEditorLogica& e)
    {
        const int item = e.adicionarItem();
        EXPECT_GT(item, 0);
        for (auto [campo, texto] : {std::pair {CampoItem::Capacidade, "25"}, std::pair {CampoItem::Quantidade, "40"},
                                    std::pair {CampoItem::Preco, "30,00"}, std::pair {CampoItem::Frete, "0,10"},
                                    std::pair {CampoItem::Comissao, "5"}, std::pair {CampoItem::Produto, "sal grosso 25kg"}})
            EXPECT_TRUE(e.alterarItem(item, campo, QString::fromLatin1(texto)));
        return item;
    }
    QString texto(const char* consulta, const QVariantList& p = {}) { return valor(consulta, p).toString().trimmed(); }
    QString totais(int codigo)
    {
        return valor("SELECT TOTAL || '|' || TOTAL_FRETE || '|' || TOTAL_LIQUIDO || '|' || TOTAL_COMISSAO FROM PEDIDO_MASTER WHERE CODIGO = ?",
                     {codigo})
            .toString();
    }
};

TEST_F(Pedidos, ItensGravamOsTotaisDoPedido)
{
    pedido(50, 41, "SEMENTE", "F", "OUTRO", "10", 2); // another kind, another company: the number still follows it
    PedidoEditorLogica e(dados, dialogos);
    e.novo(QStringLiteral("SAL"));
    EXPECT_EQ(e.campo(QStringLiteral("NUMERO")).toInt(), 42);
    EXPECT_EQ(e.textoSituacao(), QStringLiteral("NOVO"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEDIDO_MASTER WHERE CODIGO = ?", {e.codigo()}).toInt(), 0) << "nothing written yet";
    e.setCampo(QStringLiteral("CLIENTE_NOME"), QStringLiteral("JOAO DO SITIO"));
    const int item = exemploSal(e);
    // The order exists as soon as it has an item, with what was typed before.
    EXPECT_EQ(texto("SELECT CLIENTE_NOME || '|' || TIPO || '|' || SITUACAO || '|' || GERA_FINANCEIRO FROM PEDIDO_MASTER WHERE CODIGO = ?",
                    {e.codigo()}),
              QStringLiteral("JOAO DO SITIO|SAL|A|S"));
    EXPECT_EQ(texto("SELECT PRODUTO || '|' || PESO || '|' || TOTAL || '|' || DESCONTO_FRETE || '|' || TOTAL_LIQUIDO || '|' || TOTAL_COMISSAO "
                    "FROM PEDIDO_DETALHE WHERE CODIGO = ?",
                    {item}),
              QStringLiteral("SAL GROSSO 25KG|1000.000|1200.00|100.00|1100.00|55.00"));
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("1200.00|100.00|1100.00|55.00"));
    EXPECT_EQ(e.total("TOTAL_COMISSAO"), valorPedido("55"));

    // The capacity changes the weight, the freight and the net total at once; a total typed by
    // hand is recomputed.
    ASSERT_TRUE(e.alterarItem(item, CampoItem::Capacidade, QStringLiteral("50")));
    ASSERT_TRUE(e.alterarItem(item, CampoItem::Total, QStringLiteral("5,00")));
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("1200.00|200.00|1000.00|50.00"));
    // A value that is no number: refused, nothing written.
    dialogos.registros.clear();
    EXPECT_FALSE(e.alterarItem(item, CampoItem::Preco, QStringLiteral("3,0,0")));
    EXPECT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("1200.00|200.00|1000.00|50.00"));

    // A second item sums in; deleting both leaves every total at zero.
    const int outro = e.adicionarItem();
    ASSERT_TRUE(e.alterarItem(outro, CampoItem::Preco, QStringLiteral("10")));
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("1210.00|200.00|1010.00|50.00"));
    ASSERT_TRUE(e.excluirItem(item));
    ASSERT_TRUE(e.excluirItem(outro));
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("0.00|0.00|0.00|0.00"));
}

TEST_F(Pedidos, FinalizarComComissaoECopiaDeEndereco)
{
    PedidoEditorLogica e(dados, dialogos);
    e.novo(QStringLiteral("SAL"));
    // Refusals, nothing changed.
    dialogos.registros.clear();
    EXPECT_FALSE(e.finalizar());
    exemploSal(e);
    EXPECT_FALSE(e.finalizar());
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Informe os Itens do Pedido!"), QStringLiteral("Informe o Fornecedor!")}));
    e.setCampo(QStringLiteral("FK_FORNECEDOR"), 22);
    e.setCampo(QStringLiteral("ENDERECO_COBRANCA"), QStringLiteral("RUA DO PORTO 9"));
    e.setCampo(QStringLiteral("CIDADE_COBRANCA"), QStringLiteral("MOSSORO"));
    e.setCampo(QStringLiteral("FONE_COBRANCA"), QStringLiteral("8433330000"));
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(e.finalizar());

    // The commission dialog receives the order's commission for the supplier; cancelled, the
    // order stays open.
    struct Chamada {
        Currency total;
        int pedido = 0, pessoa = 0;
        QString tipo;
    } chamada;
    bool conclui = false;
    e.abrirFicha = [&](Currency total, int pedido, int pessoa, const QString& tipo) {
        chamada = {total, pedido, pessoa, tipo};
        if (!conclui)
            return false;
        vendas::FichaPedidoLogica f(dados, dialogos, total, pedido, pessoa, tipo);
        f.abrir();
        dialogos.confirmacoes = {true};
        return f.gerar(QStringLiteral("2"), QStringLiteral("30")) && f.concluir();
    };
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(e.finalizar());
    EXPECT_EQ(chamada.total, valorPedido("55"));
    EXPECT_EQ(chamada.pedido, e.codigo());
    EXPECT_EQ(chamada.pessoa, 22);
    EXPECT_EQ(chamada.tipo, QStringLiteral("SAL"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_MASTER WHERE CODIGO = ?", {e.codigo()}), QStringLiteral("A"));

    // Concluded: finished, the instalments in the supplier's account; the order names no
    // customer, so no address record is written for anyone.
    conclui = true;
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(e.finalizar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_MASTER WHERE CODIGO = ?", {e.codigo()}), QStringLiteral("F"));
    EXPECT_EQ(texto("SELECT LIST(ENTRADA, ';') FROM (SELECT ENTRADA FROM PESSOA_CONTA WHERE FKPEDIDO = ? AND FKPESSOA = 22 ORDER BY CODIGO)",
                    {e.codigo()}),
              QStringLiteral("27.50;27.50"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA_COBRANCA").toInt() + valor("SELECT COUNT(*) FROM PESSOA_ENTREGA").toInt(), 0);

    // Reopened for a customer of the register: finishing copies the billing address (with its
    // phone) over the customer's record; an empty delivery street writes no delivery record.
    sql("UPDATE PEDIDO_MASTER SET FKCLIENTE = 20 WHERE CODIGO = ?", {e.codigo()});
    sql("INSERT INTO PESSOA_COBRANCA (FKCLIENTE, ENDERECO, CIDADE) VALUES (20, 'ENDERECO ANTIGO', 'NATAL')");
    PedidoEditorLogica r(dados, dialogos);
    ASSERT_TRUE(r.abrir(e.codigo(), true));
    EXPECT_EQ(r.textoSituacao(), QStringLiteral("ALTERANDO"));
    r.setCampo(QStringLiteral("GERA_FINANCEIRO"), QStringLiteral("N"));
    r.abrirFicha = [](Currency, int, int, const QString&) -> bool {
        ADD_FAILURE() << "no commission asked";
        return false;
    };
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(r.finalizar());
    EXPECT_EQ(texto("SELECT ENDERECO || '|' || CIDADE || '|' || FONE FROM PESSOA_COBRANCA WHERE FKCLIENTE = 20"),
              QStringLiteral("RUA DO PORTO 9|MOSSORO|8433330000"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA_ENTREGA").toInt(), 0);
}

TEST_F(Pedidos, FalhaNoMeioNaoDeixaNadaPelaMetade)
{
    PedidoEditorLogica e(dados, dialogos);
    e.novo(QStringLiteral("SAL"));
    const int item = exemploSal(e);
    sql("UPDATE PEDIDO_MASTER SET FKCLIENTE = 20 WHERE CODIGO = ?", {e.codigo()});
    ASSERT_TRUE(e.abrir(e.codigo()));
    // The address copy refused after the status was written: the order stays open.
    sql("CREATE EXCEPTION E_TESTE_ENDERECO 'cadastro fora do ar'");
    sql("CREATE TRIGGER T_TESTE_ENDERECO FOR PESSOA_COBRANCA BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_ENDERECO; END");
    e.setCampo(QStringLiteral("FK_FORNECEDOR"), 22);
    e.setCampo(QStringLiteral("GERA_FINANCEIRO"), QStringLiteral("N"));
    e.setCampo(QStringLiteral("ENDERECO_COBRANCA"), QStringLiteral("RUA DO PORTO 9"));
    dialogos.confirmacoes = {true};
    EXPECT_ANY_THROW(e.finalizar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_MASTER WHERE CODIGO = ?", {e.codigo()}), QStringLiteral("A"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA_COBRANCA").toInt(), 0);
    EXPECT_EQ(e.campo(QStringLiteral("SITUACAO")).toString(), QStringLiteral("A")) << "saving it later must not finish it";
    // An item whose totals cannot be written keeps its old values too.
    sql("CREATE TRIGGER T_TESTE_TOTAIS FOR PEDIDO_MASTER BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_ENDERECO; END");
    EXPECT_ANY_THROW(e.alterarItem(item, CampoItem::Quantidade, QStringLiteral("80")));
    EXPECT_EQ(texto("SELECT CAST(QUANTIDADE AS VARCHAR(20)) FROM PEDIDO_DETALHE WHERE CODIGO = ?", {item}), QStringLiteral("40.000"));
    EXPECT_EQ(totais(e.codigo()), QStringLiteral("1200.00|100.00|1100.00|55.00"));
    EXPECT_EQ(e.total("TOTAL"), valorPedido("1200"));
}

TEST_F(Pedidos, FecharPerguntaSeSalva)
{
    PedidoEditorLogica e(dados, dialogos);
    ASSERT_FALSE(e.abrir(999));
    e.novo(QStringLiteral("SEMENTE"));
    e.setCampo(QStringLiteral("CLIENTE_NOME"), QStringLiteral("ANTONIO"));
    dialogos.confirmacoes = {false};
    e.fechar();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEDIDO_MASTER").toInt(), 0);
    e.setCampo(QStringLiteral("CLIENTE_NOME"), QStringLiteral("ANTONIO CARLOS"));
    dialogos.confirmacoes = {true};
    e.fechar();
    EXPECT_EQ(texto("SELECT CLIENTE_NOME || '|' || TIPO FROM PEDIDO_MASTER"), QStringLiteral("ANTONIO CARLOS|SEMENTE"));
    // Viewing writes nothing, whatever is asked of it.
    PedidoEditorLogica v(dados, dialogos);
    ASSERT_TRUE(v.abrir(e.codigo()));
    v.setModo(PedidoEditorLogica::Modo::Visualizacao);
    EXPECT_EQ(v.adicionarItem(), 0);
    EXPECT_FALSE(v.finalizar());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEDIDO_DETALHE").toInt(), 0);
}

class ListaPedidos : public Pedidos {
protected:
    void SetUp() override
    {
        Pedidos::SetUp();
        const QDate hoje = QDate::currentDate();
        const QDate inicioMes(hoje.year(), hoje.month(), 1);
        pedido(1, 1, "SAL", "A", "JOSE D'AVILA", "1500.50", 1, inicioMes);
        pedido(2, 2, "SAL", "F", "JOAO DO SITIO", "1500.49", 1, hoje);
        pedido(3, 3, "SAL", "C", "MARIA", "90.00", 1, hoje);
        pedido(4, 4, "SEMENTE", "A", "JOSE", "300.00", 1, hoje);
        pedido(5, 5, "SAL", "A", "JOSE OUTRA EMPRESA", "10.00", 2, hoje);
        pedido(6, 6, "SAL", "A", "JOSE DO MES PASSADO", "10.00", 1, inicioMes.addDays(-1));
        sql("INSERT INTO PEDIDO_DETALHE (CODIGO, FKPEDIDO, PRODUTO, QUANTIDADE, CAPACIDADE, PRECO, TOTAL, PESO, FRETE) "
            "VALUES (1, 2, 'SAL MINERAL 30KG', 50, 30, 30.01, 1500.49, 1500, 0.10)");
    }
    QList<int> codigos(const PedidosLogica& l)
    {
        QList<int> r;
        for (const auto& x : l.linhas())
            r << x.codigo;
        return r;
    }
};

TEST_F(ListaPedidos, SoOTipoDaTelaEPesquisa)
{
    PedidosLogica l(dados, dialogos, QStringLiteral("SAL"));
    l.abrir();
    // This month, this company, this kind; newest first.
    EXPECT_EQ(codigos(l), (QList<int> {3, 2, 1}));
    EXPECT_TRUE(l.descendente());
    EXPECT_EQ(l.totalListado(), valorPedido("3090.99"));
    l.cliqueTitulo(0);
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    l.cliqueTitulo(2);
    EXPECT_FALSE(l.descendente());
    EXPECT_EQ(l.legenda(), QStringLiteral("Localizar <<Cliente>>"));
    EXPECT_EQ(l.titulos()[2], QStringLiteral(">>Cliente"));
    struct Caso {
        int coluna;
        const char* texto;
        QList<int> esperado;
    } casos[] = {
        {2, "JO", {2, 1}}, // names beginning with it, by name
        {2, "JOSE D'", {1}}, // a quote is just a character
        {2, "%", {}}, // and so is a wildcard
        {2, "", {2, 1, 3}}, // no text, no condition
        {1, "2", {2}},
        {1, "99999999999", {}}, // longer than the column: nothing, no error
        {4, "1500,5", {1}}, // at least 1500.50
        {4, "1500,4", {2, 1}},
        {4, "1,500,5", {}}, // two commas: nothing listed, no error
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        if (l.coluna() != k.coluna)
            l.cliqueTitulo(k.coluna);
        l.setTexto(QString::fromUtf8(k.texto));
        l.localiza();
        EXPECT_EQ(codigos(l), k.esperado);
    }
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    // What the search box lets through by column.
    l.cliqueTitulo(1);
    EXPECT_TRUE(l.aceitaCaractere(u'7'));
    EXPECT_FALSE(l.aceitaCaractere(u','));
    l.cliqueTitulo(4);
    EXPECT_TRUE(l.aceitaCaractere(u','));
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    // Status tabs.
    l.cliqueTitulo(0);
    l.aba = vendas::AbaPedido::Fechado;
    l.localiza();
    EXPECT_EQ(codigos(l), QList<int> {2});
    l.aba = vendas::AbaPedido::Gravado;
    l.localiza();
    EXPECT_TRUE(codigos(l).isEmpty());
    // A period that is not a date: its message, the list as it was.
    l.aba = vendas::AbaPedido::Todos;
    EXPECT_FALSE(l.definirPeriodo(QStringLiteral("31/02/2024"), QStringLiteral("01/03/2024")));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("'31/02/2024' não é uma data válida"));

    PedidosLogica s(dados, dialogos, QStringLiteral("SEMENTE"));
    s.abrir();
    EXPECT_EQ(codigos(s), QList<int> {4});
}

TEST_F(ListaPedidos, CancelarEAlterarPedemSupervisorParaFechado)
{
    direitos("MNPedidodeSal", "S", "S");
    PedidosLogica l(dados, dialogos, QStringLiteral("SAL"));
    l.abrir();
    EXPECT_TRUE(l.podeIncluir && l.podeEditar);
    dados.eSupervisor = false;
    int pedidos = 0;
    l.autorizarSupervisor = [&] {
        ++pedidos;
        return false;
    };
    QList<std::pair<PedidosLogica::ModoEditor, int>> abertos;
    l.abrirEditor = [&](PedidosLogica::ModoEditor m, int codigo) { abertos.append({m, codigo}); };
    auto posicionar = [&](int codigo) {
        l.atualizar();
        for (int i = 0; i < l.linhas().size(); ++i)
            if (l.linhas()[i].codigo == codigo)
                l.atual = i;
    };
    // Cancelled: refused for both.
    posicionar(3);
    EXPECT_FALSE(l.alterar());
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Não é possível alterar Pedido Cancelado!"), QStringLiteral("Pedido de Venda já está CANCELADO!")}));
    // Finished: the supervisor refuses, nothing happens.
    posicionar(2);
    EXPECT_FALSE(l.alterar());
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(pedidos, 2);
    EXPECT_TRUE(abertos.isEmpty());
    // A supervisor needs no password; the confirmation refused changes nothing.
    dados.eSupervisor = true;
    ASSERT_TRUE(l.alterar());
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].second, 2);
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.cancelar());
    dialogos.confirmacoes = {true};
    posicionar(2);
    ASSERT_TRUE(l.cancelar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Pedido Cancelado Com Sucesso!"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_MASTER WHERE CODIGO = 2"), QStringLiteral("C"));
    EXPECT_EQ(pedidos, 2);
    // An open order is cancelled without the supervisor, also for a user that is not one.
    dados.eSupervisor = false;
    posicionar(1);
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.cancelar());
    EXPECT_EQ(pedidos, 2);
    // Without the EDITAR right neither acts.
    l.podeEditar = false;
    posicionar(1);
    EXPECT_FALSE(l.alterar());
}

TEST_F(ListaPedidos, ImpressaoEEmailComOPdf)
{
    sql("UPDATE PEDIDO_MASTER SET FORMA_PAGAMENTO = 'B', FORMA_ENTREGA = 'F', REPRESENTANTE = 'RAIMUNDO', CONDICAO_PAGAMENTO = '3', "
        "CIDADE_ENTREGA = 'AREIA BRANCA' WHERE CODIGO = 2");
    PedidosLogica l(dados, dialogos, QStringLiteral("SAL"));
    l.abrir();
    l.atual = 1; // order 2
    ASSERT_EQ(l.corrente()->codigo, 2);
    const estoque::PedidoRelatorio r = l.relatorio();
    EXPECT_EQ(r.modelo, QStringLiteral("RelSal"));
    for (const char* n : {"frxDBPV", "frxDBItens", "frxDBEmpresa", "frxDBEntrega", "frxDBCobranca"})
        EXPECT_NE(r.dados.conjunto(QString::fromLatin1(n)), nullptr) << n;
    const relatorio::ConjuntoDados* pv = r.dados.conjunto(QStringLiteral("frxDBPV"));
    EXPECT_EQ(pv->indice(QStringLiteral("TOTAL_COMISSAO")), -1);
    EXPECT_EQ(dinheiroDe(pv->valor(0, QStringLiteral("TTOTAL"))), valorPedido("3090.99"));

    EmailLogica m(dados, dialogos);
    l.abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) { preparar(m); };
    ASSERT_TRUE(l.enviarEmail());
    EXPECT_EQ(m.assunto, QStringLiteral("PEDIDO SAL N.2"));
    EXPECT_EQ(m.mensagem, QStringLiteral("SEGUE EM ANEXO PEDIDO SAL N.2"));
    EXPECT_EQ(m.email, QStringLiteral("vendas@mercearia.test"));
    EXPECT_EQ(m.vNome, QStringLiteral("MERCEARIA BOA VISTA"));
    EXPECT_FALSE(m.eNotaFiscal);
    ASSERT_EQ(m.anexos.size(), 1);
    EXPECT_TRUE(m.anexos[0].endsWith(QStringLiteral("Temp/PEDIDO.PDF")));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m.anexos[0], QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* esperado : {"PEDIDO DE SAL", "JOAO DO SITIO", "SAL MINERAL 30KG", "1.500,49", "COB. BANCÁRIA 3", "FOB", "RAIMUNDO",
                                 "AREIA BRANCA", "FAZENDA SANTA RITA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();

    // A seed order prints with the seed layout: its columns and the seed's VC%.
    sql("INSERT INTO PEDIDO_DETALHE (CODIGO, FKPEDIDO, PRODUTO, QUANTIDADE, PRECO, TOTAL, VC, PESO, FRETE) "
        "VALUES (2, 4, 'MILHO HIBRIDO AG 1051', 10, 30, 300, 12.5, 200, 0.05)");
    PedidosLogica s(dados, dialogos, QStringLiteral("SEMENTE"));
    s.abrir();
    const estoque::PedidoRelatorio rs = s.relatorio();
    EXPECT_EQ(rs.modelo, QStringLiteral("RelSementes"));
    const QString sementes = textoDoPdf(relatorio::prepararRelatorio(rs.modelo, rs.dados, rs.respostas())).simplified();
    for (const char* esperado : {"PEDIDO DE SEMENTES", "VC%", "Peso/Kg", "MILHO HIBRIDO AG 1051", "12,50", "200,000", "300,00"})
        EXPECT_TRUE(sementes.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                    << sementes.toStdString();
    // Nothing listed: nothing to print or send.
    s.aba = vendas::AbaPedido::Cancelado;
    s.localiza();
    EXPECT_FALSE(s.imprimir());
    EXPECT_FALSE(s.enviarEmail());
}

} // namespace
} // namespace quorel::teste
