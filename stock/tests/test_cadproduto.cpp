// The product edit screen's rules on a real database: the save steps in order with their
// messages, price fields, internal EAN-13, variants, components, serials, picture and the
// stock-entry row; and the faults it mends (one code for a new product, stock written only when
// changed, checks before a first serial or component, the reference left alone, origin 8).
#include "app/data/produto_controller.h"
#include "stock/cadproduto.h"
#include "stock/regras.h"
#include "stock/tests/ambiente_estoque.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Gives each test a product edit screen without its window. The tests fill fields with def, call
// the exit handlers and gravar as the form would, and then check the fields with t, the messages
// with ultima and the stored rows by SQL. The barcode lookup is replaced by a stub that notes each
// code asked for.
class CadProduto : public AmbienteEstoque {
public:
    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        l = std::make_unique<CadProdutoLogica>(dados, dialogos);
        // The stub returns an empty result, so no test depends on an online service, and consultas
        // shows how often and with which code the lookup was made.
        l->buscaGtin = [this](const QString& gtin) {
            consultas << gtin;
            return TProdutoGTIN();
        };
    }
    Dataset& p() { return l->qryProdutos(); }
    // Values go in through the dataset as they do from the form, so rules tied to a field run here
    // already; a CEST that is too short raises its error at this point and not at the save.
    void def(const char* campo, const QVariant& v) { p().definir(QString::fromLatin1(campo), v); }
    QString t(const char* campo) { return p().texto(QString::fromLatin1(campo)).trimmed(); }
    // A new product that passes every check.
    void novoValido(const char* descricao = "ARROZ TIPO 1")
    {
        // novo() fills other fields that the save checks, such as UNIDADE, which a case below has
        // to empty before it is refused.
        l->novo();
        def("DESCRICAO", QString::fromUtf8(descricao));
        def("PR_VENDA", QStringLiteral("10.00"));
        def("NCM", QStringLiteral("10063021"));
    }
    // With no messages the index is -1 and value() returns an empty string, where last() would
    // need an element.
    QString ultima() { return dialogos.mensagens().value(dialogos.mensagens().size() - 1); }

    std::unique_ptr<CadProdutoLogica> l;
    QStringList consultas;
};

using R = CadProdutoLogica::Resultado;

} // namespace

TEST_F(CadProduto, NovoProdutoComEanInternoEUmaConsulta)
{
    l->novo();
    EXPECT_EQ(p().inteiro(QStringLiteral("CODIGO")), 1);
    EXPECT_TRUE(l->saidaCodigoBarras(QString())) << "a new product not looked up yet";
    // The internal code is 777, the product code padded to nine digits and the EAN check digit.
    // For code 1, the weights 1 and 3 over 777000000001 give 7 + 21 + 7 + 3 = 38, so the check
    // digit is 2.
    EXPECT_EQ(t("CODBARRA"), QStringLiteral("7770000000012"));
    EXPECT_TRUE(l->consultarOnline() == false);
    EXPECT_EQ(consultas, QStringList {"7770000000012"});
    // The flag is set although the lookup found nothing: it records that the question was asked,
    // which is what stops later exits from asking again.
    EXPECT_TRUE(l->bConsultouGtin);
    // Later exits of the barcode field do not ask again.
    EXPECT_FALSE(l->saidaCodigoBarras(QStringLiteral("7770000000012")));
    // A typed code stays as typed (cut to 13).
    l->saidaCodigoBarras(QStringLiteral(" 78912345678951 "));
    // The blanks go before the cut to 13. The other way round, the leading blank would use up a
    // place and leave only twelve digits.
    EXPECT_EQ(t("CODBARRA"), QStringLiteral("7891234567895"));
}

TEST_F(CadProduto, CodigoDeBarrasEDescricaoRepetidos)
{
    produto(50, "FEIJAO PRETO");
    sql("UPDATE PRODUTO SET CODBARRA = '7891000000013' WHERE CODIGO = 50");
    // Product 60 belongs to company 2, so its barcode must not clash with one typed in company 1.
    produto(60, "OUTRA LOJA", "0", 2);
    sql("UPDATE PRODUTO SET CODBARRA = '7891000000020' WHERE CODIGO = 60");
    // The new product repeats both the barcode and the description of product 50. The barcode
    // stops the save with a message, and the description question only comes up once the barcode
    // has passed.
    novoValido("FEIJAO PRETO");
    def("CODBARRA", QStringLiteral("7891000000013"));
    EXPECT_EQ(l->gravar(), R::Parado);
    EXPECT_EQ(ultima(), QStringLiteral("Já existe produto cadastrado com este CÓDIGO DE BARRAS!\n50-FEIJAO PRETO"));
    EXPECT_EQ(l->focoErro(), QStringLiteral("CODBARRA"));
    // "SEM GTIN" is no barcode; another company's barcode is that company's business.
    for (const char* barra : {"SEM GTIN", "7891000000020"}) {
        def("CODBARRA", QString::fromLatin1(barra));
        dialogos.confirmacoes = {false};
        EXPECT_EQ(l->gravar(), R::Parado) << barra;
        // Reaching this question proves that the barcode was accepted; the No answer is what stops
        // the save here.
        EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Já existe produto cadastrado com esta DESCRIÇÃO!\nDeseja Continuar?"));
    }
    dialogos.confirmacoes = {true};
    EXPECT_EQ(l->gravar(), R::Salvo) << "the same description only asks";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO = 'FEIJAO PRETO'"), 2);
}

TEST_F(CadProduto, PassosDoGravarEmOrdem)
{
    // Each case changes a product that would otherwise pass, so the outcome comes from that change
    // alone.
    struct Caso {
        const char* nome;
        std::function<void(CadProduto&)> preparar;
        const char* mensagem; // "" = saved
        const char* foco;
    };
    // In CSTICMS the first digit is the origin and the other two are the tax situation. 800 passes
    // and 900 fails on the origin, while 045 fails on the situation.
    const QList<Caso> casos = {
        {"CST 000 passa", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("000")); }, "", ""},
        {"CST em branco vira 041", [](CadProduto& f) { f.def("CSTICMS", QString()); }, "", ""},
        {"origem 8", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("800")); }, "", ""},
        {"CST 45", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("045")); }, "CST ICMS inválido", "CSTICMS"},
        {"CST com letra", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("0A0")); }, "CST ICMS inválido", "CSTICMS"},
        {"origem 9", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("900")); }, "CST ICMS inválido", "CSTICMS"},
        {"060 sem CEST", [](CadProduto& f) { f.def("CSTICMS", QStringLiteral("060")); }, "Informe o CEST!", "CEST"},
        {"060 com CEST",
         [](CadProduto& f) {
        // 060 alone is refused in the case above, so the CEST is the only thing that makes this
        // one pass.
        f.def("CSTICMS", QStringLiteral("060"));
        f.def("CEST", QStringLiteral("0300700"));
         },
         "", ""},
        {"sem descrição", [](CadProduto& f) { f.def("DESCRICAO", QStringLiteral("  ")); }, "Digite DESCRIÇÃO!", "DESCRICAO"},
        {"preço zero", [](CadProduto& f) { f.def("PR_VENDA", QStringLiteral("0")); }, "Digite o PREÇO DE VENDA!", "PR_VENDA"},
        {"preço negativo", [](CadProduto& f) { f.def("PR_VENDA", QStringLiteral("-1")); }, "", ""},
        {"sem unidade", [](CadProduto& f) { f.def("UNIDADE", QString()); }, "Digite a UNIDADE!", "UNIDADE"},
    };
    // The counter gives each product a description of its own, which keeps the repeated
    // description question out of the way. It also names the row looked up after the loop: PRODUTO
    // 2 is the case with the blank CST.
    int n = 0;
    for (const Caso& c : casos) {
        novoValido(QString(QStringLiteral("PRODUTO %1").arg(++n)).toUtf8().constData());
        c.preparar(*this);
        // The count is taken before the save, so a successful case can be shown to have added no
        // message.
        const int antes = static_cast<int>(dialogos.mensagens().size());
        const R r = l->gravar();
        if (!*c.mensagem) {
            EXPECT_EQ(r, R::Salvo) << c.nome << " " << ultima().toStdString();
            EXPECT_EQ(dialogos.mensagens().size(), antes) << c.nome;
            EXPECT_EQ(dados.vCodProduto, p().inteiro(QStringLiteral("CODIGO"))) << c.nome;
        } else {
            EXPECT_EQ(r, R::Parado) << c.nome;
            EXPECT_EQ(ultima(), QString::fromUtf8(c.mensagem)) << c.nome;
            EXPECT_EQ(l->focoErro(), QString::fromLatin1(c.foco)) << c.nome;
            EXPECT_TRUE(l->inserindo()) << c.nome << ": still on the screen, in insert";
            // A refused product is still in insert and has to be dropped before novo() starts the
            // next case.
            l->cancelar();
        }
    }
    // The blank CST was replaced by 041 before writing, and CST_EXTERNO received the same value.
    EXPECT_EQ(valor("SELECT CSTICMS || '/' || CST_EXTERNO FROM PRODUTO WHERE DESCRICAO = 'PRODUTO 2'").toString(),
              QStringLiteral("041/041"));

    // The record rules are exceptions.
    novoValido("PRODUTO CFOP");
    def("CFOP", QStringLiteral("510"));
    // These rules raise Erro instead of returning Parado, so the caller must be ready for an
    // exception as well as a result.
    EXPECT_THROW(l->gravar(), Erro);
    def("CFOP", QStringLiteral("5102"));
    def("NCM", QStringLiteral("1234567"));
    try {
        // The CFOP is valid by now, so the message has to come from the NCM, which has seven
        // digits.
        l->gravar();
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("NCM Inválido!"));
    }
    EXPECT_TRUE(l->inserindo()) << "nothing posted";
    // A CEST of five characters is refused as it is entered.
    try {
        def("CEST", QStringLiteral("12345"));
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("CEST Inválido!"));
    }
    // The refused value was not kept: the field is still null, so the save further down is not
    // affected by it.
    EXPECT_TRUE(p().nulo(QStringLiteral("CEST")));
    // An empty purchase unit is filled from the sale unit on the first F5; the second saves.
    def("NCM", QStringLiteral("12345678"));
    def("UNIDADE_COMPRA", QString());
    // The count shows that the stop is silent: gravar fills the purchase unit and returns Parado
    // so that the user sees the value before saving again.
    const int mensagens = static_cast<int>(dialogos.mensagens().size());
    EXPECT_EQ(l->gravar(), R::Parado);
    EXPECT_EQ(dialogos.mensagens().size(), mensagens) << "without a message";
    EXPECT_EQ(t("UNIDADE_COMPRA"), QStringLiteral("UN"));
    EXPECT_EQ(l->gravar(), R::Salvo);
    // Nothing in edit: F5 closes without saving.
    EXPECT_EQ(l->gravar(), R::NadaParaGravar);
}

TEST_F(CadProduto, UmCodigoDoComecoAoFim)
{
    novoValido();
    // The code is taken when the new product opens, and the barcode, the variants and the
    // reference are all built on it. It must therefore still be the same when the row is written.
    const int codigo = static_cast<int>(p().inteiro(QStringLiteral("CODIGO")));
    l->saidaCodigoBarras(QString());
    // The variant is written under the product's code before the product itself exists; if the
    // save took another code, the variant would belong to no product.
    l->incluirGrade(QStringLiteral("P"), d("2"), d("10"));
    // Another terminal creates products meanwhile.
    {
        // The second terminal has its own connection and lives only in this block, so its three
        // products are saved before the first one's.
        DialogosRoteiro d2;
        TDados outro(d2);
        outro.conectar(banco.config());
        outro.idEmpresa = 1;
        CadProdutoLogica segundo(outro, d2);
        for (int i = 0; i < 3; ++i) {
            segundo.novo();
            segundo.qryProdutos().definir(QStringLiteral("DESCRICAO"), QStringLiteral("OUTRO %1").arg(i));
            segundo.qryProdutos().definir(QStringLiteral("PR_VENDA"), QStringLiteral("1"));
            segundo.qryProdutos().definir(QStringLiteral("NCM"), QStringLiteral("12345678"));
            ASSERT_EQ(segundo.gravar(), R::Salvo);
            // The code held by the first screen is not in PRODUTO yet, but it must not be given
            // out again.
            EXPECT_NE(segundo.qryProdutos().inteiro(QStringLiteral("CODIGO")), codigo);
        }
    }
    def("GRADE", QStringLiteral("S"));
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(dados.vCodProduto, codigo);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODBARRA, REFERENCIA FROM PRODUTO WHERE CODIGO = ?"), {codigo});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), eanInterno(codigo));
    // The reference was never typed, so the save filled it with the code as text.
    EXPECT_EQ(q.value(1).toString(), QString::number(codigo));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?", {codigo}), 1);
}

// Two terminals saving new products at once: every product keeps the code its screen showed.
TEST_F(CadProduto, DoisTerminaisCriandoProdutos)
{
    const ConfigBanco config = banco.config();
    // One list per thread, read only after both have finished, so no lock is needed.
    QList<std::pair<int, QString>> feitos[2];
    auto terminal = [&](int t) {
        DialogosRoteiro d2;
        TDados outro(d2);
        outro.conectar(config);
        outro.idEmpresa = 1;
        CadProdutoLogica tela(outro, d2);
        // This stub keeps no record, so the two threads share nothing through it.
        tela.buscaGtin = [](const QString&) { return TProdutoGTIN(); };
        for (int i = 0; i < 20; ++i) {
            tela.novo();
            Dataset& p = tela.qryProdutos();
            p.definir(QStringLiteral("DESCRICAO"), QStringLiteral("T%1 P%2").arg(t).arg(i));
            p.definir(QStringLiteral("PR_VENDA"), QStringLiteral("1"));
            p.definir(QStringLiteral("NCM"), QStringLiteral("12345678"));
            // The barcode is built from the code before the save. If the save changed the code,
            // the two would no longer match in the check below.
            tela.saidaCodigoBarras(QString());
            if (tela.gravar() == R::Salvo)
                feitos[t] << std::pair {outro.vCodProduto, p.texto(QStringLiteral("CODBARRA"))};
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    a.join();
    b.join();
    QSet<int> codigos;
    for (const auto& lista : feitos)
        for (const auto& [codigo, barra] : lista) {
            // Only saved products are in the lists, so 40 different codes mean that all 20 saves
            // of each terminal succeeded and none shared a code.
            codigos.insert(codigo);
            EXPECT_EQ(barra, eanInterno(codigo));
        }
    EXPECT_EQ(codigos.size(), 40);
    // The query rebuilds the barcode from the stored code but takes the last digit from the
    // barcode itself. The check digit is covered by the eanInterno comparison above.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODBARRA = '777' || LPAD(CODIGO, 9, '0') || RIGHT(CODBARRA, 1) "
                     "AND REFERENCIA = CAST(CODIGO AS VARCHAR(20))"),
              40);
}

TEST_F(CadProduto, EstoqueSoQuandoMudadoEFiscalNunca)
{
    novoValido();
    def("QTD_ATUAL", QStringLiteral("5"));
    ASSERT_EQ(l->gravar(), R::Salvo);
    const int codigo = dados.vCodProduto;
    EXPECT_EQ(decimal("SELECT ESTOQUE_INICIAL FROM PRODUTO WHERE CODIGO = ?", {codigo}), d("5"));
    // The opening quantity of a new product is kept twice: as ESTOQUE_INICIAL and as an entry row
    // of 5 in ACERTA_ESTOQUE.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ? AND E_S = 'E' AND QTD_A = 5", {codigo}), 1);

    // Edited to 3: an exit of 2.
    l->alterar(codigo);
    def("QTD_ATUAL", QStringLiteral("3"));
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(saldo(codigo), d("3"));
    // The row holds the difference and not the new balance: from 5 to 3 is 2, written as a
    // positive quantity with 'S' for the direction.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ? AND E_S = 'S' AND QTD_A = 2", {codigo}), 1);

    // Opened for editing, then a sale elsewhere moves both balances; saving another change
    // keeps what the sale wrote and records no stock entry.
    l->alterar(codigo);
    sql("UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL - 1, QTD_FISCAL = QTD_FISCAL - 1 WHERE CODIGO = ?", {codigo});
    def("DESCRICAO", QStringLiteral("ARROZ TIPO 1 5KG"));
    def("QTD_ATUAL", QStringLiteral("3")); // the field rewritten with the value it showed
    ASSERT_EQ(l->gravar(), R::Salvo);
    // The sale took the balance from 3 to 2. The screen still showed 3, the value it had loaded,
    // so the field counts as unchanged and the 3 is not written back.
    EXPECT_EQ(saldo(codigo), d("2"));
    // The fiscal balance was still 0 before the sale although the stock had been set to 5 and then
    // to 3, which shows that the saves left it alone.
    EXPECT_EQ(fiscal(codigo), d("-1"));
    // The two rows are the entry of 5 and the exit of 2 from the earlier saves.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE WHERE FKPRODUTO = ?", {codigo}), 2);

    // The price date follows a changed sale price.
    sql("UPDATE PRODUTO SET DATA_PRECO = '2020-01-01' WHERE CODIGO = ?", {codigo});
    l->alterar(codigo);
    def("PR_VENDA", QStringLiteral("11.00"));
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(valor("SELECT DATA_PRECO FROM PRODUTO WHERE CODIGO = ?", {codigo}).toDate(), QDate::currentDate());
}

TEST_F(CadProduto, ReferenciaIntactaAoEditar)
{
    produto(70, "PARAFUSO");
    // The trailing point is there to show that the text is neither trimmed nor rebuilt, whether
    // the edit is cancelled or saved.
    sql("UPDATE PRODUTO SET REFERENCIA = 'PF.10.' WHERE CODIGO = 70");
    produto(71, "PORCA");
    sql("UPDATE PRODUTO SET REFERENCIA = NULL WHERE CODIGO = 71");
    l->alterar(70);
    EXPECT_EQ(t("REFERENCIA"), QStringLiteral("PF.10."));
    l->cancelar();
    l->alterar(70);
    def("DESCRICAO", QStringLiteral("PARAFUSO 10"));
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(valor("SELECT REFERENCIA FROM PRODUTO WHERE CODIGO = 70").toString(), QStringLiteral("PF.10."));
    // A blank reference takes the code when its field (or the conversion factor) is left.
    l->alterar(71);
    l->saidaReferencia();
    EXPECT_EQ(t("REFERENCIA"), QStringLiteral("71"));
    // Another company's product is not opened.
    produto(72, "DE OUTRA", "0", 2);
    // The product exists but belongs to company 2, so opening it raises an error instead of
    // showing it.
    EXPECT_THROW(l->alterar(72), Erro);
}

// The prices form a chain: purchase price and PERC_CUSTO give the cost PR_CUSTO2, and cost and
// MARGEM give the sale price. The exit of the sale price works backwards to the margin. Each step
// below goes on from the values the one before it left.
TEST_F(CadProduto, CamposDePrecoNaSaida)
{
    l->novo();
    def("MARGEM", 50.0);
    def("PR_CUSTO", QStringLiteral("10.00"));
    def("PERC_CUSTO", QStringLiteral("25"));
    l->saidaPrecoCompra();
    // 10.00 plus 25% is 12.50.
    EXPECT_EQ(p().dinheiro(QStringLiteral("PR_CUSTO2")), d("12.50"));
    EXPECT_EQ(p().dinheiro(QStringLiteral("PR_VENDA")), d("0")) << "the purchase price exit leaves the sale price";
    l->saidaPercCustos();
    // 12.50 plus the margin of 50% is 18.75.
    EXPECT_EQ(p().dinheiro(QStringLiteral("PR_VENDA")), d("18.75"));
    def("PR_CUSTO2", QStringLiteral("13.00"));
    l->saidaPrecoCusto();
    // A typed cost changes the percentage instead: 13.00 over 10.00 is 30%. The sale price then
    // follows as 13.00 × 1.5 = 19.50.
    EXPECT_EQ(p().dinheiro(QStringLiteral("PERC_CUSTO")), d("30"));
    EXPECT_EQ(p().dinheiro(QStringLiteral("PR_VENDA")), d("19.50"));
    def("MARGEM", 10.0);
    l->saidaMargem();
    // The margin applies to the cost and not to the purchase price: 13.00 × 1.10 = 14.30.
    EXPECT_EQ(p().dinheiro(QStringLiteral("PR_VENDA")), d("14.30"));
    def("PR_VENDA", QStringLiteral("26.00"));
    l->saidaPrecoVenda();
    // Worked backwards, 26.00 is twice the cost of 13.00, so the margin is 100%.
    EXPECT_DOUBLE_EQ(p().real(QStringLiteral("MARGEM")), 100.0);
    def("PR_VENDA", QStringLiteral("5.00"));
    l->saidaPrecoVenda();
    // 5.00 lies below the cost of 13.00 and would give about -61.5%, which is held at 0.
    EXPECT_DOUBLE_EQ(p().real(QStringLiteral("MARGEM")), 0.0) << "never negative";
    // Without a purchase price the margin is not worked out from the price.
    def("PR_CUSTO", QStringLiteral("0"));
    def("MARGEM", 7.0);
    l->saidaPrecoVenda();
    EXPECT_DOUBLE_EQ(p().real(QStringLiteral("MARGEM")), 7.0);
}

TEST_F(CadProduto, NcmCestESituacao)
{
    sql("INSERT INTO CEST (CEST, DESCRICAO, NCM) VALUES ('0300700', 'REFRIGERANTES', '22021000')");
    sql("INSERT INTO CEST (CEST, DESCRICAO, NCM) VALUES ('0300100', 'AGUA MINERAL', '22011000')");
    l->novo();
    def("NCM", QStringLiteral("22021000"));
    l->saidaNcm();
    EXPECT_EQ(t("CEST"), QStringLiteral("0300700")) << "the NCM's own row first";
    // Only one row has exactly this NCM, but the list also offers the one for 22011000. The exact
    // row decides the CEST, and the others are there to choose from.
    EXPECT_EQ(l->cestsDoNcm().size(), 2);
    def("NCM", QStringLiteral("84713012"));
    l->saidaNcm();
    EXPECT_EQ(t("CEST"), QStringLiteral("0300700")) << "no row: the CEST stays";
    // Choosing substitution copies the preset and fills the CEST from the NCM.
    def("CEST", QString());
    def("NCM", QStringLiteral("22011000"));
    // The CEST is emptied first so that the choice has to fill it. The preset brings CST 060,
    // which cannot be saved without a CEST.
    l->escolherSituacao(QStringLiteral("F"));
    EXPECT_EQ(t("SITUACAO_TRIBUTARIA"), QStringLiteral("F"));
    EXPECT_EQ(t("CFOP"), QStringLiteral("5405"));
    EXPECT_EQ(t("CSTICMS"), QStringLiteral("060"));
    EXPECT_EQ(t("CEST"), QStringLiteral("0300100"));
}

TEST_F(CadProduto, GradeExcluidaSemGradeECancelada)
{
    produto(80, "CAMISA");
    sql("UPDATE PRODUTO SET GRADE = 'S' WHERE CODIGO = 80");
    sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (1, 80, 'P', 1, 10)");
    l->alterar(80);
    EXPECT_TRUE(l->mostraGrade());
    l->incluirGrade(QStringLiteral("m"), d("2"), d("10"));
    // The variant planted by SQL has code 1, so the condition picks out the one added through the
    // screen, stored in upper case and before any save.
    EXPECT_EQ(valor("SELECT DESCRICAO FROM PRODUTO_GRADE WHERE FK_PRODUTO = 80 AND CODIGO > 1").toString(), QStringLiteral("M"));
    // Switching the grid off hides it at once, but its rows are only deleted when the product is
    // saved.
    def("GRADE", QStringLiteral("N"));
    EXPECT_FALSE(l->mostraGrade());
    // Without this setting the variants are not compared with the stock when the window closes.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N'");
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_GRADE WHERE FK_PRODUTO = 80"), 0);

    // Variants typed for a new product go when it is cancelled.
    novoValido();
    const int codigo = static_cast<int>(p().inteiro(QStringLiteral("CODIGO")));
    def("GRADE", QStringLiteral("S"));
    l->incluirGrade(QStringLiteral("G"), d("1"), d("10"));
    // The variant is in the database although the product is not, so closing has to remove it
    // explicitly.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?", {codigo}), 1);
    l->fechar();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?", {codigo}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ?", {codigo}), 0);
    // The zero tells the calling screen that no product was saved; product 80, saved earlier in
    // this test, must not remain there.
    EXPECT_EQ(dados.vCodProduto, 0);
}

TEST_F(CadProduto, GradeDiferenteDoEstoqueImpedeFechar)
{
    novoValido("CALCA");
    def("GRADE", QStringLiteral("S"));
    def("QTD_ATUAL", QStringLiteral("10"));
    l->incluirGrade(QStringLiteral("38"), d("4"), d("50"));
    l->incluirGrade(QStringLiteral("40"), d("5"), d("50"));
    // The variants add up to 4 + 5 = 9 against a stock of 10. The save accepts this, and the
    // comparison is made only when the window closes.
    ASSERT_EQ(l->gravar(), R::Salvo) << "saved";
    try {
        l->fechar();
        ADD_FAILURE() << "the window must stay open";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Quantidade em Grade é Diferente de Estoque Atual!!"));
    }
    // alterarGrade changes the current variant, so the list is moved to the last one, 40, first.
    l->qryGrade().ultimo();
    l->alterarGrade(QStringLiteral("40"), d("6"), d("50"));
    EXPECT_EQ(l->totalGrade(), d("10"));
    EXPECT_NO_THROW(l->fechar());
    // A company that does not block negative stock does not compare.
    sql("UPDATE EMPRESA SET BLOQUEAR_ESTOQUE_NEGATIVO = 'N'");
    // The variants now add up to 11 against 10, which would have kept the window open under the
    // earlier setting.
    l->incluirGrade(QStringLiteral("42"), d("1"), d("50"));
    EXPECT_NO_THROW(l->fechar());
}

TEST_F(CadProduto, ComposicaoRecalculaEGravaOProduto)
{
    produto(90, "PARAFUSO");
    sql("UPDATE PRODUTO SET PR_VENDA = 3.50 WHERE CODIGO = 90");
    produto(91, "KIT", "0");
    sql("UPDATE PRODUTO SET COMPOSICAO = 'S', MARGEM = 50, PR_CUSTO = 0, PR_VENDA = 1 WHERE CODIGO = 91");
    produto(92, "OUTRO KIT");
    sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 92");
    l->alterar(91);
    EXPECT_TRUE(l->mostraComposicao());
    EXPECT_EQ(l->legendaComposicao(), QStringLiteral("Composição"));
    // Refusing composed products as components keeps a composition one level deep, so a cost never
    // depends on another composition.
    EXPECT_FALSE(l->incluirComponente(92, d("1"))) << "a composed product is no component";
    EXPECT_FALSE(l->incluirComponente(91, d("1"))) << "nor the product itself";
    ASSERT_TRUE(l->incluirComponente(90, d("2")));
    // Two components at 3.50 make a cost of 7.00, and the margin of 50% makes 10.50. Both are read
    // by SQL before any gravar, so adding a component writes the product's prices itself.
    EXPECT_EQ(decimal("SELECT PR_CUSTO FROM PRODUTO WHERE CODIGO = 91"), d("7.00"));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 91"), d("10.50"));
    EXPECT_EQ(decimal("SELECT TOTAL FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = 91 AND ID_PRODUTO = 90"), d("7.00"));
    EXPECT_EQ(l->qryComposicao().texto(QStringLiteral("VIRTUAL_PRODUTO")), QStringLiteral("PARAFUSO"));
    EXPECT_FALSE(l->incluirComponente(90, d("1"))) << "already there";
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l->excluirComponente());
    // With the last component gone the total is 0, and it replaces both the cost and the sale
    // price.
    EXPECT_EQ(decimal("SELECT PR_CUSTO FROM PRODUTO WHERE CODIGO = 91"), d("0"));
    EXPECT_EQ(decimal("SELECT PR_VENDA FROM PRODUTO WHERE CODIGO = 91"), d("0"));
    EXPECT_DOUBLE_EQ(valor("SELECT MARGEM FROM PRODUTO WHERE CODIGO = 91").toDouble(), 50.0) << "the margin keeps its value";
    // Manufactured and composed exclude each other; the page changes its caption.
    l->garantirEdicao();
    def("FABRICADO", QStringLiteral("S"));
    // Setting FABRICADO is enough to clear COMPOSICAO; the rule runs when the field changes and
    // does not wait for the save.
    EXPECT_EQ(t("COMPOSICAO"), QStringLiteral("N"));
    EXPECT_EQ(l->legendaComposicao(), QStringLiteral("Itens Produto"));
}

TEST_F(CadProduto, PrimeiroComponenteOuSerialPassaPelasVerificacoes)
{
    produto(90, "PARAFUSO");
    // A new product without a sale price: the first component is refused with the save's message
    // and nothing is written.
    l->novo();
    def("DESCRICAO", QStringLiteral("KIT NOVO"));
    def("NCM", QStringLiteral("12345678"));
    def("COMPOSICAO", QStringLiteral("S"));
    const int codigo = static_cast<int>(p().inteiro(QStringLiteral("CODIGO")));
    // A component needs a stored product to belong to, so adding the first one saves the product
    // through the same checks as gravar. A refusal there also refuses the component.
    EXPECT_FALSE(l->incluirComponente(90, d("1")));
    EXPECT_EQ(ultima(), QStringLiteral("Digite o PREÇO DE VENDA!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ?", {codigo}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ?", {codigo}), 0);
    // Valid: the product is written with its component, in one go.
    def("PR_VENDA", QStringLiteral("9"));
    // The typed 9 only serves to pass the price check; the composition replaces it straight away.
    ASSERT_TRUE(l->incluirComponente(90, d("1")));
    // The component's 3.00 is the cost; the company's default margin of 40% gives 4.20.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ? AND PR_CUSTO = 3 AND PR_VENDA = 4.2", {codigo}), 1);
    EXPECT_EQ(dados.vCodProduto, codigo);

    // Serial numbers alike.
    l->novo();
    const int comSerial = static_cast<int>(p().inteiro(QStringLiteral("CODIGO")));
    def("NCM", QStringLiteral("12345678"));
    def("PR_VENDA", QStringLiteral("100"));
    def("SERIAL", QStringLiteral("S"));
    // The description is still blank, so the save behind the first serial stops there and the
    // number is not stored.
    EXPECT_FALSE(l->incluirSerial(QStringLiteral("abc-1")));
    EXPECT_EQ(ultima(), QStringLiteral("Digite DESCRIÇÃO!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO_SERIAL"), 0);
    def("DESCRICAO", QStringLiteral("CELULAR"));
    ASSERT_TRUE(l->incluirSerial(QStringLiteral("abc-1")));
    EXPECT_EQ(valor("SELECT NUMERO_SERIE FROM PRODUTO_SERIAL WHERE ID_PRODUTO = ?", {comSerial}).toString(), QStringLiteral("ABC-1"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ?", {comSerial}), 1);
    EXPECT_EQ(l->qryProdutos().estado(), Dataset::Estado::Editando) << "back in edit mode";
    // The number is compared in its stored form: abc-1 was kept as ABC-1, so the same number in
    // capitals is a repeat.
    EXPECT_FALSE(l->incluirSerial(QStringLiteral("ABC-1")));
    EXPECT_EQ(ultima(), QStringLiteral("Número de série já cadastrado para este produto!"));
    ASSERT_TRUE(l->incluirSerial(QStringLiteral("abc-2")));
    EXPECT_EQ(l->qrySerial().registros(), 2);
    // Closing now keeps the product this window wrote.
    l->fechar();
    // Unlike a cancelled new product, this one was written by the first serial, so closing leaves
    // its code for the caller instead of 0.
    EXPECT_EQ(dados.vCodProduto, comSerial);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = ?", {comSerial}), 1);
}

TEST_F(CadProduto, FotoJpegGuardadaComoBitmap)
{
    QTemporaryDir dir;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 20, 20));
    const QString jpeg = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(img.save(jpeg, "JPEG"));
    // The file has the extension of a picture but only text inside, so it must be judged by its
    // content.
    const QString texto = dir.filePath(QStringLiteral("nao-e-foto.jpg"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e uma imagem");
    f.close();
    novoValido();
    l->carregarFoto(jpeg);
    // These bytes are the reference for the later checks: a failed load must not change them, and
    // the database must return them exactly.
    const QByteArray foto = p().valor(QStringLiteral("FOTO")).toByteArray();
    // BM are the first two bytes of a bitmap file, so the JPEG was converted and not copied as it
    // was.
    EXPECT_TRUE(foto.startsWith("BM")) << "stored as a bitmap";
    EXPECT_EQ(QImage::fromData(foto).size(), QSize(40, 30));
    EXPECT_THROW(l->carregarFoto(texto), Erro);
    EXPECT_EQ(p().valor(QStringLiteral("FOTO")).toByteArray(), foto) << "unchanged";
    ASSERT_EQ(l->gravar(), R::Salvo);
    EXPECT_EQ(valor("SELECT FOTO FROM PRODUTO WHERE CODIGO = ?", {dados.vCodProduto}).toByteArray(), foto);
}
