// The stock engine on a real database: balances, variants, kits, documents, transactions and two
// terminals at once.
#include "app/data/estoque.h"
#include "app/tests/ambiente.h"
#include "base/errors.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

namespace {

Quantidade q(const char* texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

class Estoque : public teste::AmbienteDados {
protected:
    std::unique_ptr<TDMEstoque> est;

    void SetUp() override
    {
        AmbienteDados::SetUp();
        dados.idEmpresa = 1;
        sql("INSERT INTO EMPRESA (CODIGO, EXIBE_ESTOQUE_FISCAL) VALUES (1, 'N')");
        est = std::make_unique<TDMEstoque>(dados);
    }

    void produto(int codigo, const char* atual = "0", const char* fiscal = "0", QVariant servico = QStringLiteral("N"),
                 const char* composicao = "N")
    {
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, COMPOSICAO) VALUES (?, ?, ?, ?, ?, ?)",
            {codigo, QStringLiteral("PRODUTO %1").arg(codigo), QString::fromLatin1(atual), QString::fromLatin1(fiscal), servico,
             QString::fromLatin1(composicao)});
    }
    void componente(int kit, int item, const char* quantidade)
    {
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE) VALUES (?, ?, ?)",
            {kit, item, QString::fromLatin1(quantidade)});
    }
    void grade(int codigo, int prod, const char* qtd, const char* preco)
    {
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (?, ?, 'P', ?, ?)",
            {codigo, prod, QString::fromLatin1(qtd), QString::fromLatin1(preco)});
    }
    Quantidade saldo(int codigo, const char* coluna = "QTD_ATUAL", const char* tabela = "PRODUTO")
    {
        const QVariant v = dados.Conexao.valor(
            QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM %2 WHERE CODIGO = ?").arg(QLatin1String(coluna), QLatin1String(tabela)),
            {codigo});
        if (v.isNull())
            return Currency::fromRaw(-999999999);
        return *Currency::parse(v.toString());
    }
    Quantidade fiscal(int codigo) { return saldo(codigo, "QTD_FISCAL"); }
    Quantidade saldoGrade(int codigo) { return saldo(codigo, "QTD", "PRODUTO_GRADE"); }

    void esperaNegativo(const std::function<void()>& f)
    {
        try {
            f();
            ADD_FAILURE() << "expected the negative-balance refusal";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Saldo do estoque não pode ser negativo !"));
        }
    }
};

} // namespace

TEST_F(Estoque, AtualizaEstoqueMoveSaldoRealOuFiscalPelaDiferenca)
{
    produto(1, "1", "10");
    est->AtualizaEstoque(1, u'S', u'R', {}, q("3"));
    EXPECT_EQ(saldo(1), q("-2")) << "sales may take the balance below zero";
    est->AtualizaEstoque(1, u'S', u'R', q("3"), q("5"));
    EXPECT_EQ(saldo(1), q("-4"));
    est->AtualizaEstoque(1, u'E', u'R', {}, q("0.125"));
    EXPECT_EQ(saldo(1), q("-3.875"));
    est->AtualizaEstoque(1, u'E', u'F', {}, q("2.5"));
    est->AtualizaEstoque(1, u'S', u'F', q("1"), q("2"));
    EXPECT_EQ(fiscal(1), q("11.5"));
    EXPECT_EQ(saldo(1), q("-3.875"));

    // Lowering a quantity is refused before anything moves.
    esperaNegativo([&] { est->AtualizaEstoque(1, u'S', u'R', q("5"), q("3")); });
    EXPECT_EQ(saldo(1), q("-3.875"));

    // Unknown letters change nothing; a zero difference is harmless.
    est->AtualizaEstoque(1, u'X', u'R', {}, q("7"));
    est->AtualizaEstoque(1, u'E', u'Z', {}, q("7"));
    est->AtualizaEstoque(1, u'E', u'R', q("2"), q("2"));
    EXPECT_EQ(saldo(1), q("-3.875"));
    EXPECT_EQ(fiscal(1), q("11.5"));
}

TEST_F(Estoque, ServicoEProdutoInexistenteNaoMudamNadaSemErro)
{
    produto(1, "5", "5", QStringLiteral("S"));
    produto(2, "5", "5", QVariant(QMetaType::fromType<QString>()));
    produto(3, "5", "5", QStringLiteral("N"));
    for (int p : {1, 2, 3})
        est->AtualizaEstoque(p, u'S', u'R', {}, q("2"));
    EXPECT_EQ(saldo(1), q("5"));
    EXPECT_EQ(saldo(2), q("3"));
    EXPECT_EQ(saldo(3), q("3"));

    EXPECT_NO_THROW(est->AtualizaEstoque(999, u'S', u'R', {}, q("2")));
    EXPECT_NO_THROW(est->AtualizaEstoque(999, u'S', u'R', q("5"), q("3"))) << "a missing product is skipped even when lowered";
    EXPECT_NO_THROW(est->AtualizaComposicao(999, u'S', u'R', {}, q("2")));

    // A balance left empty starts from zero instead of staying empty forever.
    sql("UPDATE PRODUTO SET QTD_ATUAL = NULL WHERE CODIGO = 3");
    est->AtualizaEstoque(3, u'E', u'R', {}, q("4"));
    EXPECT_EQ(saldo(3), q("4"));
}

// A product registered by another terminal after a transaction began is out of that
// transaction's view, and its balance UPDATE finds no row. The move must not be lost while the
// operation reports success: it is an update conflict, the operation runs again in a fresh
// transaction and the product moves once (alone and as a kit's component). The same check
// catches the server's rare miss of a row whose versions another terminal is undoing, seen with
// eight terminals on one product (the race test below). A product that is gone, or a service,
// is still skipped on the first run.
TEST_F(Estoque, ProdutoForaDaVisaoDaTransacaoNaoPerdeOMovimento)
{
    produto(2, "0", "0", QStringLiteral("N"), "S");
    componente(2, 1, "0.5");
    produto(3, "5", "5", QStringLiteral("S"));
    auto outra = banco.outraConexao();
    int rodadas = 0;
    dados.Conexao.emTransacao(
        [&] {
        if (++rodadas == 1)
            outra->executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, COMPOSICAO) "
                                           "VALUES (1, 'NOVO', 10, 10, 'N', 'N')"));
        est->AtualizaEstoque(1, u'S', u'R', {}, q("2"));
        est->AtualizaComposicao(2, u'S', u'R', {}, q("4"));
        est->AtualizaEstoque(3, u'S', u'R', {}, q("1"));
        est->AtualizaEstoque(999, u'S', u'R', {}, q("1"));
        },
        5, ModoTransacao::Preparadas);
    EXPECT_EQ(rodadas, 2);
    EXPECT_EQ(saldo(1), q("6"));
    EXPECT_EQ(saldo(3), q("5"));

    // Seen from inside, the first run really met the conflict: with no retry it fails, and
    // nothing of it is kept.
    outra->executar(QStringLiteral("DELETE FROM PRODUTO WHERE CODIGO = 1"));
    bool primeira = true;
    try {
        dados.Conexao.emTransacao(
            [&] {
            if (primeira)
                outra->executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, COMPOSICAO) "
                                               "VALUES (1, 'NOVO', 10, 10, 'N', 'N')"));
            primeira = false;
            est->AtualizaEstoque(1, u'S', u'R', {}, q("2"));
            },
            1, ModoTransacao::Preparadas);
        ADD_FAILURE() << "a move that reached no row passed for done";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.conflito()) << e.what();
    }
    EXPECT_EQ(saldo(1), q("10"));
}

TEST_F(Estoque, QuantidadeNegativaOuAbsurdaERecusadaComMensagemClara)
{
    produto(1, "5");
    for (auto [anterior, quantidade] : {std::pair {"-5", "-3"}, std::pair {"0", "2000000000"}}) {
        try {
            est->AtualizaEstoque(1, u'E', u'R', q(anterior), q(quantidade));
            ADD_FAILURE() << anterior << " " << quantidade;
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Quantidade inválida para o estoque: "))) << e.mensagem().toStdString();
        }
    }
    EXPECT_THROW(est->AtualizaGrade(1, 1, {}, u'E', q("-1")), Erro);
    EXPECT_EQ(saldo(1), q("5"));
}

TEST_F(Estoque, ComposicaoMoveOsComponentesDeUmNivelSo)
{
    produto(1, "0", "0", QStringLiteral("N"), "S"); // A
    produto(2, "10", "0", QStringLiteral("N"), "S"); // B, itself composed of C
    produto(3, "10"); // C
    produto(4, "1"); // D
    produto(5, "1", "0", QStringLiteral("S")); // a service component keeps its balance
    componente(1, 2, "2");
    componente(1, 4, "0.125");
    componente(1, 5, "1");
    componente(1, 999, "1"); // a component whose product is gone is skipped
    componente(2, 3, "4");

    est->AtualizaEstoque(1, u'S', u'R', {}, q("3"));
    est->AtualizaComposicao(1, u'S', u'R', {}, q("3"));
    EXPECT_EQ(saldo(1), q("-3"));
    EXPECT_EQ(saldo(2), q("4"));
    EXPECT_EQ(saldo(4), q("0.625"));
    EXPECT_EQ(saldo(3), q("10")) << "only one level is expanded";
    EXPECT_EQ(saldo(5), q("1"));

    // Fiscal kind and the quantity difference go through to the components.
    est->AtualizaComposicao(1, u'E', u'F', q("1"), q("3"));
    EXPECT_EQ(fiscal(2), q("4"));
    EXPECT_EQ(fiscal(4), q("0.25"));

    // A lowered quantity is refused for the components too, and none of them moves.
    esperaNegativo([&] { est->AtualizaComposicao(1, u'S', u'R', q("3"), q("1")); });
    EXPECT_EQ(saldo(2), q("4"));
    EXPECT_EQ(saldo(4), q("0.625"));

    // A product not marked as composed moves no components, whatever its table holds.
    componente(4, 3, "1");
    est->AtualizaComposicao(4, u'S', u'R', {}, q("1"));
    EXPECT_EQ(saldo(3), q("10"));
}

TEST_F(Estoque, GradeMoveQuantidadeEPrecoDaVariante)
{
    produto(1);
    grade(10, 1, "5", "9.90");
    grade(11, 1, "5", "9.90");
    est->AtualizaGrade(1, 10, {}, u'S', q("2"));
    EXPECT_EQ(saldoGrade(10), q("3"));
    EXPECT_EQ(saldo(10, "PRECO", "PRODUTO_GRADE"), q("9.90")) << "price 0 keeps the variant's price";
    est->AtualizaGrade(1, 10, q("12.5"), u'E', q("1.5"));
    EXPECT_EQ(saldoGrade(10), q("4.5"));
    EXPECT_EQ(saldo(10, "PRECO", "PRODUTO_GRADE"), q("12.5"));
    est->AtualizaGrade(1, 11, q("7"), u'X', q("1"));
    EXPECT_EQ(saldoGrade(11), q("5"));
    EXPECT_EQ(saldo(11, "PRECO", "PRODUTO_GRADE"), q("7")) << "the price applies whatever the letter";
    EXPECT_NO_THROW(est->AtualizaGrade(1, 0, q("3"), u'E', q("1")));
    EXPECT_NO_THROW(est->AtualizaGrade(1, 999, q("3"), u'E', q("1")));
    EXPECT_EQ(saldoGrade(10), q("4.5"));
    EXPECT_EQ(saldoGrade(11), q("5"));
}

TEST_F(Estoque, CompraEntraNoEstoqueRealEFiscalConformeAEmpresa)
{
    for (int p : {1, 2, 3})
        produto(p);
    // The engine reads a document's lines through their document (the stock sources say which of
    // them move): the purchases first, fiscal as the entry screen leaves a purchase with a key.
    sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, EMPRESA) VALUES (50, 'F', 'S', 1)");
    sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, EMPRESA) VALUES (51, 'F', 'S', 1)");
    const char* linha = "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD) VALUES (?, ?, ?, ?)";
    sql(linha, {1, 50, 1, QStringLiteral("4")});
    sql(linha, {2, 50, 2, QStringLiteral("0")});
    sql(linha, {3, 50, 3, QStringLiteral("-2")});
    sql(linha, {4, 51, 1, QStringLiteral("1")});
    // A line the batch XML import brought in entered nothing and never leaves.
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, BLOQUEADO) VALUES (5, 50, 2, 9, 'S')");

    est->AddEstoqueCompra(50, QStringLiteral("S")); // fiscal purchase, company without fiscal stock
    EXPECT_EQ(saldo(1), q("4"));
    EXPECT_EQ(fiscal(1), q("0"));
    EXPECT_EQ(saldo(2), q("0")) << "lines with zero or negative quantity, or blocked, are skipped";
    EXPECT_EQ(saldo(3), q("0"));

    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S'");
    est->AddEstoqueCompra(50, QStringLiteral("S"));
    EXPECT_EQ(saldo(1), q("8"));
    EXPECT_EQ(fiscal(1), q("4"));
    est->AddEstoqueCompra(50, QStringLiteral("N"));
    EXPECT_EQ(saldo(1), q("12"));
    EXPECT_EQ(fiscal(1), q("4"));
    est->RemoveEstoqueCompra(50, QStringLiteral("S"));
    EXPECT_EQ(saldo(1), q("8"));
    EXPECT_EQ(fiscal(1), q("0"));

    // The variant split: the purchase price becomes the variant's price on entry only.
    grade(10, 1, "0", "5");
    grade(11, 1, "0", "5");
    const char* g = "INSERT INTO COMPRA_GRADE (CODIGO, FK_COMPRA, FK_PRODUTO, FK_GRADE, QTD, PRECO) VALUES (?, 50, 1, ?, ?, ?)";
    sql(g, {1, 10, QStringLiteral("3"), QStringLiteral("6.5")});
    sql(g, {2, 11, QStringLiteral("0"), QStringLiteral("8")});
    est->AddEstoqueGRadeCompra(50);
    EXPECT_EQ(saldoGrade(10), q("3"));
    EXPECT_EQ(saldo(10, "PRECO", "PRODUTO_GRADE"), q("6.5"));
    EXPECT_EQ(saldo(11, "PRECO", "PRODUTO_GRADE"), q("5"));
    est->ApagaCompra_GRade(50);
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM COMPRA_GRADE WHERE FK_COMPRA = 50")).toInt(), 1);
    sql("UPDATE COMPRA_GRADE SET PRECO = 99");
    est->RemoveEstoqueGRadeCompra(50);
    EXPECT_EQ(saldoGrade(10), q("0"));
    EXPECT_EQ(saldo(10, "PRECO", "PRODUTO_GRADE"), q("6.5"));
}

TEST_F(Estoque, DevolucaoDeCompraDeKitBaixaOKitESobeOsComponentes)
{
    produto(1, "10", "0", QStringLiteral("N"), "S");
    produto(2, "10");
    componente(1, 2, "3");
    const char* d = "INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA) VALUES (?, 7, ?, ?)";
    sql(d, {1, 1, QStringLiteral("2")});
    sql(d, {2, 2, QStringLiteral("0")});
    est->EstoqueDevCompra(7);
    EXPECT_EQ(saldo(1), q("8"));
    EXPECT_EQ(saldo(2), q("16"));

    grade(10, 2, "5", "1");
    const char* g = "INSERT INTO DEVOLUCAO_COMPRA_GRADE (CODIGO, FK_DEVOLUCAO, FK_PRODUTO, FK_GRADE, QTD_DEVOLVIDA) VALUES (?, 7, 2, 10, ?)";
    sql(g, {1, QStringLiteral("2")});
    sql(g, {2, QStringLiteral("0")});
    est->EstoqueGRadeDevCompra(7);
    EXPECT_EQ(saldoGrade(10), q("3"));
    est->ApagaDevolucao_GRade(7);
    EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM DEVOLUCAO_COMPRA_GRADE")).toInt(), 1);
}

TEST_F(Estoque, OrdemDeServicoMoveGradeECancelamentoDevolvePecas)
{
    produto(1, "10", "0", QStringLiteral("N"), "S");
    produto(2, "10");
    componente(1, 2, "2");
    grade(10, 2, "5", "1");
    sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, FK_EMPRESA) VALUES (3, 'A', 1)");
    const char* l = "INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, FK_GRADE, QTD) VALUES (?, 3, ?, ?, ?)";
    sql(l, {1, 1, 0, QStringLiteral("1")});
    sql(l, {2, 2, 10, QStringLiteral("2")});
    est->EstoqueGradeOS(3, u'S');
    EXPECT_EQ(saldoGrade(10), q("3"));
    est->EstoqueGradeOS(3, u'E');
    EXPECT_EQ(saldoGrade(10), q("5"));
    est->CancelaOS(3);
    EXPECT_EQ(saldo(1), q("11"));
    EXPECT_EQ(saldo(2), q("14")) << "2 from its own line, 2 as the component of the kit";
}

TEST_F(Estoque, DocumentosFiscaisMovemFiscalEReal)
{
    produto(1, "10", "10");
    produto(2, "10", "10");
    sql("INSERT INTO NFE_MASTER (CODIGO, SITUACAO, MOVIMENTO, FKEMPRESA) VALUES (20, '1', 'S', 1)");
    sql("INSERT INTO NFCE_MASTER (CODIGO, SITUACAO, FKEMPRESA) VALUES (30, 'G', 1)");
    const char* nfe = "INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, QTD, GERA_ES, CFOP) VALUES (?, 20, ?, ?, ?, '5102')";
    sql(nfe, {1, 1, QStringLiteral("1"), QStringLiteral("S")});
    sql(nfe, {2, 2, QStringLiteral("2"), QStringLiteral("N")});
    sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, QTD) VALUES (1, 30, 2, 3)");

    est->AtualizaEstoqueFiscal(QStringLiteral("NFE"), 20, QStringLiteral("N"), u'S');
    est->AtualizaEstoqueReal(QStringLiteral("NFE"), 20, 7, u'S');
    EXPECT_EQ(fiscal(1), q("10"));
    EXPECT_EQ(saldo(1), q("10"));

    est->AtualizaEstoqueFiscal(QStringLiteral("NFE"), 20, QStringLiteral("S"), u'S');
    est->AtualizaEstoqueReal(QStringLiteral("NFE"), 20, 0, u'S');
    EXPECT_EQ(fiscal(1), q("9"));
    EXPECT_EQ(fiscal(2), q("8"));
    EXPECT_EQ(saldo(1), q("9"));
    EXPECT_EQ(saldo(2), q("10")) << "GERA_ES 'N' leaves the real stock";

    est->AtualizaEstoqueFiscal(QStringLiteral("NFCE"), 30, QStringLiteral("S"), u'S');
    EXPECT_EQ(fiscal(2), q("5"));
    est->AtualizaEstoqueFiscal(QStringLiteral("NFCE"), 30, QStringLiteral("S"), u'E');
    EXPECT_EQ(fiscal(2), q("8"));

    EXPECT_THROW(est->AtualizaEstoqueFiscal(QStringLiteral("CTE"), 30, QStringLiteral("S"), u'E'), Erro);
}

TEST_F(Estoque, DocumentoComFalhaNaTerceiraLinhaNaoMoveNenhuma)
{
    for (int p = 1; p <= 5; ++p)
        produto(p, "10", "10");
    sql("INSERT INTO NFE_MASTER (CODIGO, SITUACAO, MOVIMENTO, FKEMPRESA) VALUES (20, '1', 'S', 1)");
    const char* nfe = "INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, QTD, GERA_ES, CFOP) VALUES (?, 20, ?, ?, 'S', '5102')";
    for (int i = 1; i <= 5; ++i)
        sql(nfe, {i, i, i == 3 ? QStringLiteral("-1") : QStringLiteral("1")});
    esperaNegativo([&] { est->AtualizaEstoqueReal(QStringLiteral("NFE"), 20, 0, u'S'); });
    esperaNegativo([&] { est->AtualizaEstoqueFiscal(QStringLiteral("NFE"), 20, QStringLiteral("S"), u'S'); });
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(saldo(p), q("10")) << p;
        EXPECT_EQ(fiscal(p), q("10")) << p;
    }
}

TEST_F(Estoque, MovimentosEntramNaTransacaoDoDocumento)
{
    produto(1, "10");
    produto(2, "10", "0", QStringLiteral("N"), "S");
    produto(3, "10");
    componente(2, 3, "2");
    {
        // The sale item, its stock moves and the totals commit together...
        Transacao t(dados.Conexao);
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, QTD) VALUES (1, 1, 1, 1)");
        est->AtualizaEstoque(1, u'S', u'R', {}, q("1"));
        est->AtualizaEstoque(2, u'S', u'R', {}, q("1"));
        est->AtualizaComposicao(2, u'S', u'R', {}, q("1"));
        // ...or, when the operation fails before commit, none of them is written.
    }
    EXPECT_EQ(saldo(1), q("10"));
    EXPECT_EQ(saldo(3), q("10"));
    EXPECT_FALSE(dados.Conexao.valor(QStringLiteral("SELECT 1 FROM NFCE_DETALHE")).isValid());

    // A refusal in the middle condemns the caller's whole operation.
    try {
        Transacao t(dados.Conexao);
        est->AtualizaEstoque(1, u'S', u'R', {}, q("1"));
        est->AtualizaEstoque(3, u'S', u'R', q("2"), q("1"));
        t.commit();
        ADD_FAILURE();
    } catch (const Erro&) {
    }
    EXPECT_EQ(saldo(1), q("10"));

    {
        Transacao t(dados.Conexao);
        est->AtualizaEstoque(1, u'S', u'R', {}, q("1"));
        est->AtualizaComposicao(2, u'S', u'R', {}, q("2"));
        t.commit();
    }
    EXPECT_EQ(saldo(1), q("9"));
    EXPECT_EQ(saldo(3), q("6"));
}

TEST_F(Estoque, ProdutoFabricadoGravaOLogSemMoverSaldo)
{
    produto(1, "10");
    const int a = est->InsereProdutoFabricado(1, u'E', 77, QStringLiteral("PRODUTO FABRICADO"), {}, q("2.5"));
    const int b = est->InsereProdutoFabricado(1, u'S', 77, QStringLiteral("PRODUTO FABRICADO"), {}, q("1"));
    EXPECT_NE(a, b);
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT FKPRODUTO, DATA, E_S, CAST(QTD_F AS VARCHAR(20)), "
                                                        "CAST(QTD_A AS VARCHAR(20)), TRANSACAO, FK_FABRICA FROM ACERTA_ESTOQUE "
                                                        "WHERE CODIGO = ?"),
                                         {a});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 1);
    EXPECT_EQ(r.value(1).toDate(), QDate::currentDate());
    EXPECT_EQ(r.value(2).toString().trimmed(), QStringLiteral("E"));
    EXPECT_EQ(*Currency::parse(r.value(3).toString()), q("0"));
    EXPECT_EQ(*Currency::parse(r.value(4).toString()), q("2.5"));
    EXPECT_EQ(r.value(5).toString(), QStringLiteral("PRODUTO FABRICADO"));
    EXPECT_EQ(r.value(6).toInt(), 77);
    EXPECT_EQ(saldo(1), q("10"));
}

TEST_F(Estoque, DoisTerminaisVendendoOMesmoProdutoNaoPerdemMovimento)
{
    produto(1, "1000");
    produto(2, "0", "0", QStringLiteral("N"), "S");
    componente(2, 1, "0.5");
    constexpr int Vezes = 60;
    std::atomic<int> falhas {0};
    QStringList erros;
    std::mutex trava;
    auto terminal = [&](bool kit) {
        try {
            DialogosRoteiro d;
            TDados outro(d);
            outro.conectar(banco.config());
            TDMEstoque e(outro);
            for (int i = 0; i < Vezes; ++i) {
                if (kit)
                    e.AtualizaComposicao(2, u'S', u'R', {}, q("2")); // one unit of product 1
                else
                    e.AtualizaEstoque(1, u'S', u'R', {}, q("1"));
            }
        } catch (const std::exception& ex) {
            ++falhas;
            std::lock_guard l(trava);
            erros << QString::fromUtf8(ex.what());
        }
    };
    std::thread a(terminal, false), b(terminal, true), c(terminal, false);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(falhas.load(), 0) << erros.join(u'\n').toStdString();
    EXPECT_EQ(saldo(1), q("820"));
}

// One terminal of the test below, run as a process of its own: moves one unit of product 1
// out QUOREL_ESTOQUE_VEZES times on the database the environment names, and reports each
// failed move on stderr. Never run on its own (disabled), only started by the test below.
TEST(EstoqueProcessos, DISABLED_Terminal)
{
    ConfigBanco config;
    config.servidor = qEnvironmentVariable("QUOREL_ESTOQUE_SERVIDOR");
    config.caminho = qEnvironmentVariable("QUOREL_ESTOQUE_CAMINHO");
    config.usuario = qEnvironmentVariable("QUOREL_ESTOQUE_USUARIO");
    config.senha = qEnvironmentVariable("QUOREL_ESTOQUE_SENHA");
    const int vezes = qEnvironmentVariableIntValue("QUOREL_ESTOQUE_VEZES");
    ASSERT_FALSE(config.caminho.isEmpty());
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(config);
    TDMEstoque e(dados);
    int falhas = 0;
    for (int i = 0; i < vezes; ++i) {
        try {
            if (i % 4 == 3)
                e.AtualizaComposicao(2, u'S', u'R', {}, q("2")); // the kit: one unit of product 1
            else
                e.AtualizaEstoque(1, u'S', u'R', {}, q("1"));
        } catch (const std::exception& ex) {
            ++falhas;
            std::fprintf(stderr, "falha: %s\n", ex.what());
        }
    }
    EXPECT_EQ(falhas, 0);
}

// Eight terminals (processes, as in a shop) moving the same product: no move fails and the
// balance is exact. The embedded engine gives a database file to one process at a time, so
// this runs where terminals really share one: on the server.
TEST_F(Estoque, OitoProcessosMovendoOMesmoProdutoNaoFalham)
{
    if (!teste::BancoTeste::noServidor())
        GTEST_SKIP() << "processos separados só compartilham um banco pelo servidor";
    produto(1, "100000");
    produto(2, "0", "0", QStringLiteral("N"), "S");
    componente(2, 1, "0.5");
    constexpr int Processos = 8;
    constexpr int Vezes = 500;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUOREL_ESTOQUE_SERVIDOR"), banco.config().servidor);
    env.insert(QStringLiteral("QUOREL_ESTOQUE_CAMINHO"), banco.config().caminho);
    env.insert(QStringLiteral("QUOREL_ESTOQUE_USUARIO"), banco.config().usuario);
    env.insert(QStringLiteral("QUOREL_ESTOQUE_SENHA"), banco.config().senha);
    env.insert(QStringLiteral("QUOREL_ESTOQUE_VEZES"), QString::number(Vezes));
    std::vector<std::unique_ptr<QProcess>> terminais;
    for (int i = 0; i < Processos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=EstoqueProcessos.DISABLED_Terminal")});
        terminais.push_back(std::move(p));
    }
    for (auto& p : terminais) {
        ASSERT_TRUE(p->waitForFinished(-1)); // a hang is ended by the test runner's time limit
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString() << p->readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(saldo(1), q("100000") - Currency::fromRaw(q("1").raw() * Processos * Vezes));
}

TEST_F(Estoque, RegistradoNoContextoComoTDMEstoque)
{
    EXPECT_TRUE(Contexto::ordemModulos().contains(QStringLiteral("TDMEstoque")));
    EXPECT_EQ(TDMEstoque::DMEstoque(), est.get());
}
