// The scale load files from the product register: the products with a scale prefix (every
// company's), the sale kind from the company setting, the promotional price only while the
// promotion runs, the messages, and the window driven from the keyboard.
#include "stock/registro.h"
#include "stock/tela_balanca.h"
#include "stock/tests/ambiente_estoque.h"
#include "stock/tests/janelas.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Generates scale load files into a temporary folder and reads them back byte by byte. SetUp
// stores products whose promotions sit on either side of this fixed day, and the tests put the
// same day in the logic's hoje, so the expected prices do not depend on the real date. The sale
// kind comes from a company setting that a test can change between two runs of gerar(). The same
// generator is then driven through TfrmBalanca with keys, with the scripted dialogs answering the
// folder chooser.
const QDate kHojeBalanca(2026, 3, 10);

class BalancaCarga : public AmbienteEstoque {
public:
    // Created anew for each test and deleted with the fixture, so a file found in it comes from
    // the current test.
    QTemporaryDir pasta;

    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        tipoBalanca(2);
        // Prefix set, every price 3.00 unless a promotion runs.
        produto(10, "PRESUNTO COZIDO");
        produto(11, "PROMOÇÃO EM CURSO");
        produto(12, "PROMOÇÃO COMEÇA AMANHÃ");
        produto(13, "PROMOÇÃO ACABOU ONTEM");
        produto(14, "SEM PREFIXO");
        produto(15, "OUTRA EMPRESA", "0", 2);
        produto(16, "PROMOÇÃO SEM FIM");
        produto(17, "PROMOÇÃO SEM PREÇO");
        // Product 14 keeps a null prefix and must stay out of the files.
        sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '2' WHERE CODIGO <> 14");
        // The promotion runs from yesterday to tomorrow, so this is the only product sold at 2.50.
        // Product 12 starts tomorrow and 13 ended yesterday; both keep 3.00.
        sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 2.5, INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 11",
            {kHojeBalanca.addDays(-1), kHojeBalanca.addDays(1)});
        sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 2.5, INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 12",
            {kHojeBalanca.addDays(1), kHojeBalanca.addDays(5)});
        sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 2.5, INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 13",
            {kHojeBalanca.addDays(-5), kHojeBalanca.addDays(-1)});
        // With no end date the promotion does not count as running: the price expected in the file
        // is the normal 3.00.
        sql("UPDATE PRODUTO SET PRECO_PROMO_VAREJO = 2.5, INICIO_PROMOCAO = ? WHERE CODIGO = 16", {kHojeBalanca.addDays(-1)});
        // Starts and ends today, but no price was typed.
        sql("UPDATE PRODUTO SET INICIO_PROMOCAO = ?, FIM_PROMOCAO = ? WHERE CODIGO = 17", {kHojeBalanca, kHojeBalanca});
    }

    // Updates the row or creates it, so a test can call this again to change the sale kind set in
    // SetUp.
    void tipoBalanca(int tipo)
    {
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, TIPO_BALANCA) VALUES (1, ?) MATCHING (EMPRESA)", {tipo});
    }

    // Returns a file's lines without their endings, or an empty list when the file cannot be
    // opened, which then fails the caller's size check.
    QList<QByteArray> linhas(const char* arquivo)
    {
        QFile f(pasta.filePath(QString::fromLatin1(arquivo)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> r = f.readAll().split('\n');
        // The text after the last newline is an empty piece, not a line. This relies on the file
        // ending with a newline; otherwise the last real line would be dropped.
        r.removeLast();
        for (QByteArray& l : r)
            l.chop(1);
        return r;
    }
};

} // namespace

TEST_F(BalancaCarga, GeraOsProdutosComPrefixoDeTodasAsEmpresas)
{
    BalancaLogica logica(dados, dialogos);
    // Must be replaced before gerar(), which compares the promotion dates with this day.
    logica.hoje = [] { return kHojeBalanca; };
    logica.setModelo(int(TVORaCargaBalModelo::modToledoMGV6));
    logica.setDiretorio(pasta.path());
    ASSERT_TRUE(logica.gerar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo gerado com sucesso!"));

    const QList<QByteArray> itens = linhas("ITENSMGV.TXT");
    // Eight products less number 14 gives 7. It is an ASSERT because the loop below indexes the
    // lines.
    ASSERT_EQ(itens.size(), 7) << "every prefixed product, of both companies, but not the one without";
    struct Esperado {
        const char* codigo;
        const char* preco;
    };
    // Prices are six digits in cents: 3.00 is 000300 and 2.50 is 000250. The lines are expected in
    // product code order.
    const Esperado esperados[] = {{"000010", "000300"}, {"000011", "000250"}, {"000012", "000300"}, {"000013", "000300"}, {"000015", "000300"}, {"000016", "000300"}, {"000017", "000300"}};
    for (int i = 0; i < 7; ++i) {
        // Fields are found by position: sector at 0 (2 bytes), sale kind at 2 (1), code at 3 (6),
        // price at 9 (6), shelf life at 15 (3), description at 18 (50).
        SCOPED_TRACE(esperados[i].codigo);
        EXPECT_EQ(itens[i].mid(0, 2), "01") << "sector 1";
        EXPECT_EQ(itens[i].mid(2, 1), "1") << "TIPO_BALANCA 2: by unit";
        EXPECT_EQ(itens[i].mid(3, 6), esperados[i].codigo);
        EXPECT_EQ(itens[i].mid(9, 6), esperados[i].preco);
        EXPECT_EQ(itens[i].mid(15, 3), "000") << "no shelf life";
    }
    // Latin-1 and Windows-1252 use the same single bytes for these accented letters, so toLatin1()
    // gives the expected text. In UTF-8 they would take two bytes each and shift the columns.
    EXPECT_EQ(itens[1].mid(18, 50).trimmed(), QStringLiteral("PROMOÇÃO EM CURSO").toLatin1()) << "Windows-1252";
    // One sector line: code 01 and a blank name.
    EXPECT_EQ(linhas("DEPTO.TXT"), QList<QByteArray>({"01" + QByteArray(40, ' ')}));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("TARA.TXT"))));

    // Filizola writes no sector file: the sector has no name and no key.
    tipoBalanca(1);
    logica.setModelo(int(TVORaCargaBalModelo::modFilizola));
    ASSERT_TRUE(logica.gerar());
    EXPECT_EQ(linhas("CADTXT.TXT").size(), 7);
    EXPECT_EQ(linhas("CADTXT.TXT")[0].mid(6, 1), "P") << "TIPO_BALANCA 1: weighed";
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("SETORTXT.TXT"))));
}

// Each failure must make gerar() return false and show the reason after a common prefix. No model
// is chosen, so the default, Filizola, is used.
TEST_F(BalancaCarga, ErrosDoGeradorAparecemComOPrefixo)
{
    BalancaLogica logica(dados, dialogos);
    logica.hoje = [] { return kHojeBalanca; };
    struct Caso {
        QString pasta;
        const char* mensagem;
    };
    const Caso casos[] = {
        {QString(), "Informe o diretório onde serão gerados os arquivos de carga!"},
        {pasta.filePath(QStringLiteral("nao-existe")), "Diretorio informado não existe!"},
    };
    for (const Caso& c : casos) {
        logica.setDiretorio(c.pasta);
        EXPECT_FALSE(logica.gerar());
        EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Ocorreu o seguinte erro:\n") + QString::fromUtf8(c.mensagem));
    }
    // EAN-13 sale kind: Filizola has no code for it, and says so naming the product.
    tipoBalanca(3);
    logica.setDiretorio(pasta.path());
    EXPECT_FALSE(logica.gerar());
    // Product 10 is named because it has the lowest code of those with a prefix.
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Ocorreu o seguinte erro:\nProduto 10 (PRESUNTO COZIDO)")))
        << dialogos.mensagens().last().toStdString();
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("Filizola")));
    // A refused product must leave no partly written file in the folder.
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());

    // After these two updates no product has a usable prefix: null and empty text both count as
    // none. The sale kind is still 3, but with no product to write, the message is about the
    // missing products.
    sql("UPDATE PRODUTO SET PREFIXO_BALANCA = NULL WHERE CODIGO <> 12");
    sql("UPDATE PRODUTO SET PREFIXO_BALANCA = '' WHERE CODIGO = 12");
    EXPECT_FALSE(logica.gerar());
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Ocorreu o seguinte erro:\nNão foram informados os produtos para a geração!"));
}

TEST_F(BalancaCarga, JanelaPeloTeclado)
{
    registrarTelas();
    TfrmBalanca tela(dados, dialogos);
    // The window owns its logic, so the fixed day is set through it before F5 generates.
    tela.logica().hoje = [] { return kHojeBalanca; };
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Balança"));
    EXPECT_EQ(tela.cbxModelo()->count(), QtdModelosCargaBal);
    EXPECT_EQ(tela.cbxModelo()->currentText(), QStringLiteral("Filizola"));
    EXPECT_TRUE(tela.edtDiretorio()->text().isEmpty());
    capturar(&tela, QStringLiteral("balanca"));

    // Down five times: "Toledo MGV6"; Enter goes to the folder.
    for (int i = 0; i < 5; ++i)
        tecla(tela.cbxModelo(), Qt::Key_Down);
    EXPECT_EQ(tela.cbxModelo()->currentText(), QStringLiteral("Toledo MGV6"));
    tecla(tela.cbxModelo(), Qt::Key_Return);
    // F2: the folder chooser, answered.
    dialogos.respostas = {pasta.path()};
    tecla(&tela, Qt::Key_F2);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Selecione o diretório onde serão gerados os arquivos:"));
    EXPECT_EQ(tela.edtDiretorio()->text(), pasta.path());
    tecla(tela.edtDiretorio(), Qt::Key_Return);
    tecla(&tela, Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo gerado com sucesso!"));
    EXPECT_EQ(tela.lblStatus()->text(), QStringLiteral("Terminado"));
    EXPECT_EQ(tela.progresso()->value(), tela.progresso()->maximum());
    // The bar counts products: seven are written, so it ends at 7 of 7.
    EXPECT_EQ(tela.progresso()->maximum(), 7);
    EXPECT_EQ(linhas("ITENSMGV.TXT").size(), 7);
    capturar(&tela, QStringLiteral("balanca-gerado"));

    // A folder typed that does not exist: the error, the window stays.
    preencher(tela.edtDiretorio(), pasta.filePath(QStringLiteral("falta")));
    tecla(&tela, Qt::Key_F5);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Ocorreu o seguinte erro:\nDiretorio informado não existe!"));
    EXPECT_TRUE(tela.isVisible());
    // Escape closes the window even right after an error.
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}
