// The test-data generator: the product catalogue's lookup against a loopback service, products
// created from a list of bar codes, and the window's three buttons with their messages.
#include "testsupport/servidor_empresa.h"
#include "app/web/consulta_gtin.h"
#include "app/shell/gerador_dados.h"
#include "app/data/produto_controller.h"
#include "app/tests/ambiente.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/dataset.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Builds a complete, successful catalogue answer in which just the name and the NCM vary. Both are
// pasted in without escaping, so a quote or backslash in them would break the JSON. The default
// NCM has seven digits on purpose, and Peso is a JSON number while the other members are strings.
QByteArray respostaGtin(const QByteArray& nome = "CAFE TORRADO 500G", const QByteArray& ncm = "9012100")
{
    return "{\"Status\":\"200\",\"Status_Desc\":\"OK\",\"Nome\":\"" + nome + "\",\"Ncm\":\"" + ncm
        + "\",\"Cest_Codigo\":\"1709600\",\"QuantidadeEmbalagem\":\"1\",\"Marca\":\"Serra\",\"Categoria\":\"Bebidas\","
          "\"Peso\":0.5,\"id_categoria\":\"12\",\"tributacao\":\"T\"}";
}

// Writes the list where the generator looks for it, under a heading line that is not a bar code.
// WriteOnly truncates, so each call replaces the previous list. The ASSERT needs a function
// returning void, and on failure it leaves this helper but not the calling test.
void escreverGtins(const QByteArray& linhas)
{
    // QFile does not create folders, so the open below would fail without this one; mkpath also
    // succeeds when the folder already exists.
    QDir(Home::pasta()).mkpath(QStringLiteral("Tabelas"));
    QFile f(Home::caminho(QStringLiteral("Tabelas/GTIN.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GTIN\n" + linhas);
}

} // namespace

TEST(ConsultaGTIN, RespostaDoCatalogoTudoOuNada)
{
    const TProdutoGTIN p = ConsultaGTINWeb::lerResposta(respostaGtin());
    EXPECT_EQ(p.Nome, QStringLiteral("CAFE TORRADO 500G"));
    EXPECT_EQ(p.Ncm, QStringLiteral("09012100")) << "seven digits get the leading zero back";
    EXPECT_EQ(p.Cest_Codigo, QStringLiteral("1709600"));
    EXPECT_EQ(p.Marca, QStringLiteral("Serra"));
    EXPECT_EQ(p.Peso, QStringLiteral("0.5"));
    EXPECT_TRUE(p.Embalagem.isEmpty()) << "the service has no such member";
    EXPECT_EQ(ConsultaGTINWeb::lerResposta(respostaGtin("X", "22021000")).Ncm, QStringLiteral("22021000"));

    // One missing member is enough to empty the whole record, as are an array, an HTML page and an
    // empty body. The text replaced must match respostaGtin byte for byte; otherwise nothing is
    // removed and the record comes back filled.
    QByteArray semMarca = respostaGtin();
    semMarca.replace("\"Marca\":\"Serra\",", "");
    for (const QByteArray& corpo : {semMarca, QByteArray("[]"), QByteArray("<html>erro</html>"), QByteArray()})
        EXPECT_TRUE(ConsultaGTINWeb::lerResposta(corpo).vazio()) << corpo.constData();
}

TEST(ConsultaGTIN, DescricaoEFotoPeloServico)
{
    ServidorCNPJ servico;
    // Captured by reference in the responder, so changing it later changes the picture's answer
    // without touching the description's.
    int statusFoto = 200;
    servico.responder = [&](const QString& caminho) -> std::pair<int, QByteArray> {
        if (caminho.startsWith(QLatin1String("/api/desc/")))
            return {200, respostaGtin()};
        // The length is explicit: one byte for the escape and eight for the letters make 9.
        return {statusFoto, QByteArray("\x89PNG-foto", 9)};
    };
    // The base address ends in a slash here, yet the paths expected below start with a single one,
    // so the join must not double it.
    ConsultaGTINWeb web(servico.endereco() + u'/', 5000);
    TProdutoGTIN p = web.BuscaGtim(QStringLiteral("7891234567895"), true);
    // The order matters: the description is asked first and the picture second, each at its own
    // path.
    EXPECT_EQ(servico.caminhos, (QStringList {"/api/desc/7891234567895", "/api/gtin/7891234567895"}));
    EXPECT_EQ(p.Nome, QStringLiteral("CAFE TORRADO 500G"));
    EXPECT_EQ(p.Imagem, QByteArray("\x89PNG-foto", 9));

    // A failed picture keeps the description; no picture asked, none fetched.
    statusFoto = 404;
    p = web.BuscaGtim(QStringLiteral("7891234567895"), true);
    EXPECT_EQ(p.Nome, QStringLiteral("CAFE TORRADO 500G"));
    EXPECT_TRUE(p.Imagem.isEmpty());
    // Drops the paths of the two earlier lookups, so that the counts below start from zero.
    servico.caminhos.clear();
    web.BuscaGtim(QStringLiteral("7891234567895"), false);
    EXPECT_EQ(servico.caminhos.size(), 1);

    // Nothing configured: nothing asked, an empty record.
    EXPECT_TRUE(ConsultaGTINWeb(QString()).BuscaGtim(QStringLiteral("7891234567895"), true).vazio());
    EXPECT_EQ(servico.caminhos.size(), 1);
}

// Two companies with one old product each, so that emptying company 1 can be told apart from
// emptying the whole table. The base SetUp runs first because the inserts and the dataset need its
// database.
class GeradorDados : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA) VALUES (1, 'LOJA', 'LOJA')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA) VALUES (2, 'OUTRA', 'OUTRA')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA) VALUES (900, 'ANTIGO DA LOJA', 1)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA) VALUES (901, 'DA OUTRA EMPRESA', 2)");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        produto = std::make_unique<Dataset>(dados.Conexao);
        produto->setSql(TControllerProduto::sqlProduto());
        produto->setTabela(QStringLiteral("PRODUTO"));
    }
    int contar(const char* s) { return valor(s).toInt(); }
    // Created in SetUp, once the connection it works on is ready. Each call of Teste_Cadastra in
    // the tests is handed this same dataset.
    std::unique_ptr<Dataset> produto;
    // Bar codes in the order the lookup was asked for them, unknown ones included; clear it
    // between runs to count one run alone.
    QStringList pedidos;
    // Replaces the web lookup and the random draw with fixed ones, so results can be compared
    // exactly. A known code yields a name from its last three digits: 7890000000011 becomes "ITEM
    // 011". The lookup captures this fixture, so the options must not outlive it.
    TControllerProduto::OpcoesTeste opcoes()
    {
        TControllerProduto::OpcoesTeste o;
        o.busca = [this](const QString& gtin) {
            pedidos << gtin;
            // The catalogue does not know bar codes ending in 0.
            return gtin.endsWith(u'0') ? TProdutoGTIN() : ConsultaGTINWeb::lerResposta(respostaGtin("ITEM " + gtin.right(3).toLatin1()));
        };
        o.sorteio = [] { return 0.5; };
        return o;
    }
};

TEST_F(GeradorDados, ProdutosDaListaDeCodigosDeBarras)
{
    // Has to come before the first escreverGtins, while there is still no list to read.
    EXPECT_EQ(TControllerProduto::Teste_Cadastra(dados, *produto, 5, false, opcoes()), 0) << "no file, nothing";

    escreverGtins("7890000000011\n7890000000020\n7890000000035\n7890000000042\n\n7890000000059\n");
    // Two wanted: the unknown second line is skipped, the fourth is never asked for.
    EXPECT_EQ(TControllerProduto::Teste_Cadastra(dados, *produto, 2, false, opcoes()), 2);
    EXPECT_EQ(pedidos, (QStringList {"7890000000011", "7890000000020", "7890000000035"}));
    // The dataset must not be left in the middle of an insert or edit, since the next run uses it
    // again.
    EXPECT_FALSE(produto->editando());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODBARRA = '7890000000020'"), 0);
    // The checks below read the columns by position, so a change to this list shifts their
    // indexes.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT CODIGO, REFERENCIA, UNIDADE, DESCRICAO, NCM, EMPRESA, PR_CUSTO, PR_VENDA, QTD_ATUAL, ATIVO "
        "FROM PRODUTO WHERE CODBARRA = '7890000000011'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), q.value(0).toString()) << "the reference is the code";
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("UN"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("ITEM 011"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("09012100"));
    EXPECT_EQ(q.value(5).toInt(), 1);
    // Cost 1 + 0.5 x 49; 25% expenses give 31.875 -> 31.88; 45% margin 46.226 -> 46.23.
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 25.5);
    // Rounding happens at both steps: 31.875 x 1.45 without the first rounding would give 46.22.
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 46.23);
    EXPECT_DOUBLE_EQ(q.value(8).toDouble(), 51.0);
    // Exactly one row must match, so a stock entry recorded twice fails as well as a missing one.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM ACERTA_ESTOQUE A JOIN PRODUTO P ON P.CODIGO = A.FKPRODUTO "
                     "WHERE P.CODBARRA = '7890000000011' AND A.E_S = 'E' AND A.QTD_A = 51 AND A.QTD_F = 0"),
              1)
        << "the initial stock is recorded";
    EXPECT_EQ(q.value(9).toString().trimmed(), QStringLiteral("S"));

    // No limit, emptying first: the company's own products go, the other company's stay, and the
    // list stops at its first empty line.
    pedidos.clear();
    // Zero means no limit. Codes 011, 020, 035 and 042 are asked for and 020 is unknown, which
    // leaves three products; 059 stands after the empty line and is not reached.
    EXPECT_EQ(TControllerProduto::Teste_Cadastra(dados, *produto, 0, true, opcoes()), 3);
    EXPECT_EQ(pedidos.size(), 4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE EMPRESA = 1"), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE CODIGO = 901"), 1);
    // Three new products and number 901 make four rows, so four distinct codes mean that none was
    // given twice.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM PRODUTO"), 4);
}

TEST_F(GeradorDados, JanelaGeraEAvisa)
{
    escreverGtins("7890000000011\n7890000000035\n");
    auto& s = servicosGerador();
    // A copy, because servicosGerador returns a reference to shared services that the test
    // changes; the last line puts it back.
    const ServicosGerador antes = s;
    // The lookup alone is replaced here, not the draw, so the test checks counts and messages, not
    // prices.
    s.buscaGtin = opcoes().busca;
    s.pessoas = nullptr;
    QString versaoPedida;
    // Returns a fixed version whatever is asked, which lets the final message show whose version
    // it reports.
    s.atualizar = [&](TDados&, const QString& v) {
        versaoPedida = v;
        return QStringLiteral("3.0.0.9");
    };

    TFDataGenerate janela(dados, dialogos);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Gerador de Dados"));
    EXPECT_EQ(janela.qtdProdutos()->value(), 10);
    EXPECT_TRUE(janela.limpaProdutos()->isChecked());
    EXPECT_EQ(janela.qtdPessoas()->value(), 10);
    EXPECT_TRUE(janela.limpaPessoas()->isChecked());
    EXPECT_EQ(janela.edtVersao()->text(), QStringLiteral("3.0.0.9"));
    // Here the variable names the picture file itself, not a folder.
    if (const QString arquivo = qEnvironmentVariable("QUOREL_CAPTURA"); !arquivo.isEmpty()) {
        janela.show();
        janela.grab().save(arquivo);
    }

    janela.btnProdutos()->click();
    // Calling last() on an empty list is not allowed, so the test stops here if no message was
    // recorded.
    ASSERT_FALSE(dialogos.registros.isEmpty());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("2 produto(s) cadastrado(s)."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE EMPRESA = 1"), 2) << "the old product was emptied first";

    janela.btnPessoas()->click();
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("O cadastro de pessoas não está disponível nesta versão."));
    int pedidas = 0;
    bool limpar = false;
    // Set after the window was built, yet the next click uses it. Calling aguardar shows that the
    // window passes a usable callback, as an empty std::function would throw. The message takes
    // its number from the value returned.
    s.pessoas = [&](TDados&, int qtde, bool limpa, const std::function<void(int)>& aguardar) {
        pedidas = qtde;
        limpar = limpa;
        aguardar(1);
        return 3;
    };
    janela.qtdPessoas()->setValue(3);
    janela.limpaPessoas()->setChecked(false);
    janela.btnPessoas()->click();
    EXPECT_EQ(pedidas, 3);
    EXPECT_FALSE(limpar);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("3 pessoa(s) cadastrada(s)."));

    janela.edtVersao()->setText(QStringLiteral("3.1.0.2"));
    janela.btnAtualizar()->click();
    // The typed version reaches the service, while the message shows the one the service returned.
    EXPECT_EQ(versaoPedida, QStringLiteral("3.1.0.2"));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Atualização concluída. Versão do banco de dados: 3.0.0.9."));
    // The return type must be written out: a lambda that just throws is deduced as void and would
    // not fit. The error's text goes to the details, not to the message.
    s.atualizar = [](TDados&, const QString&) -> QString { throw Erro(QStringLiteral("servidor fora do ar")); };
    janela.btnAtualizar()->click();
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Não foi possível atualizar."));
    EXPECT_EQ(dialogos.detalhes.last(), QStringLiteral("servidor fora do ar"));
    // The lambdas refer to locals of this test and to its fixture, so they must not stay in the
    // shared services.
    s = antes;
}
