// The sale screen's frame: pages by mode, fields by checkout kind, buttons by mode, the key table
// and the column layout.
#include "pos/tests/ambiente_pdv.h"

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;

namespace {

// Fixture for the tests that need a screen, a database and an open cash session. Tests change the
// settings tables with plain SQL, then call FormCreate, FormShow or a mode change on `pdv` before
// asking what is visible, enabled or bound to a key. The layout and phone-text tests below call
// static functions of PDVLogica and do without it.
class Tela : public AmbientePDV {
protected:
    void SetUp() override
    {
        AmbientePDV::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the key table is not judged
        // against a session that failed to open. Tests that need a closed session undo this one by
        // updating CONTAS.
        ASSERT_TRUE(abrirCaixa());
    }
};

} // namespace

TEST(LayoutColunas, LarguraDaTelaDecideAsColunas)
{
    // The widths are rounded percentages of the screen width: 4 % of 1024 is 40.96, giving 41, and
    // 30 % is 307.2, giving 307. In `rotulos` the first term of each sum is where the column
    // starts, the running total of the widths before it: 41 + 51 = 92, then 92 + 307 = 399.
    const LayoutColunas l1024 = PDVLogica::tamanho(1024);
    EXPECT_EQ(l1024.itens, (QList<int> {41, 51, 307, 51, 31, 61, 61}));
    EXPECT_EQ(l1024.busca, (QList<int> {41, 307, 82, 51, 31, 102}));
    // Each header label is centred by its caption's character count over its column.
    EXPECT_EQ(l1024.rotulos, (QList<int> {18, 41 + 22, 92 + 149, 399 + 23, 450 + 14, 481 + 28, 542 + 28}));

    // The item grid changes proportions here: the description takes 33 % (422.4, so 422) and the
    // last two columns 7 % (89.6, so 90). The search grid keeps the shares it has at 1024, so its
    // description stays at 30 %, which is 384.
    const LayoutColunas l1280 = PDVLogica::tamanho(1280);
    EXPECT_EQ(l1280.itens, (QList<int> {51, 64, 422, 64, 77, 90, 90})) << "description 33 % off 1024";
    EXPECT_EQ(l1280.busca, (QList<int> {51, 384, 102, 64, 38, 128}));
}

TEST(TiraPontos, TiraSoOsSeparadoresDoTelefone)
{
    EXPECT_EQ(PDVLogica::TiraPontos(QStringLiteral("(11) 98765-4321")), QStringLiteral("11987654321"));
    // The underscore and the comma go as well, but the letter stays: the function drops a set of
    // separators and does not filter for digits.
    EXPECT_EQ(PDVLogica::TiraPontos(QStringLiteral("12.345.678/0001_9,x")), QStringLiteral("1234567800019x"));
}

TEST_F(Tela, AbasDependemDoModoEDoTerminal)
{
    struct Caso {
        const char* modo;
        const char* pdv;
        const char* restaurante;
        const char* delivery;
        bool abas[3];
    };
    // The three flags follow the order of Modo: PDV, Restaurante, Delivery. Outside PDV mode a tab
    // shows when its terminal flag is 'S' or when it is the current mode's own, so DELIVERY with
    // DELIVERY = 'N' still shows the third tab.
    const Caso casos[] = {
        {"PDV", "S", "S", "S", {false, false, false}}, // a PDV terminal shows no tabs at all
        {"DELIVERY", "S", "N", "N", {true, false, true}},
        {"DELIVERY", "N", "S", "N", {false, true, true}},
        {"RESTAURANTE", "S", "N", "S", {true, true, true}},
        {"RESTAURANTE", "N", "N", "N", {false, true, false}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + c.pdv + c.restaurante + c.delivery);
        sql("UPDATE VENDAS_TERMINAIS SET PDV = ?, RESTAURANTE = ?, DELIVERY = ?",
            {QString::fromLatin1(c.pdv), QString::fromLatin1(c.restaurante), QString::fromLatin1(c.delivery)});
        // The mode has to be in the session data before FormCreate, which takes the starting page
        // from it.
        dados.FTIpoPDV = QString::fromLatin1(c.modo);
        novaTela().FormCreate();
        EXPECT_EQ(pdv->modo(), modoDoTexto(QString::fromLatin1(c.modo)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pdv->abaVisivel(static_cast<Modo>(i)), c.abas[i]) << i;
        // The screen's name stays "PDV" in delivery and restaurant mode too. Item entry depends on
        // this value: the kit stock check in test_variantes is skipped when it is "FPG".
        EXPECT_EQ(dados.tela, QStringLiteral("PDV"));
        EXPECT_TRUE(pdv->pesquisaProduto());
    }
}

TEST_F(Tela, CamposDeQuantidadeEPrecoSeguemOTipoDeCaixa)
{
    struct Caso {
        const char* rapido;
        const char* bloqueia;
        bool roQtd, roPreco;
    };
    // BLOQUEAR_PRECO counts only together with quick checkout: the first case blocks the price and
    // the field still stays editable. Quick checkout by itself locks the quantity.
    const Caso casos[] = {{"N", "S", false, false}, {"S", "S", true, true}, {"S", "N", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.rapido) + c.bloqueia);
        sql("UPDATE EMPRESA SET CAIXA_RAPIDO = ?, BLOQUEAR_PRECO = ?",
            {QString::fromLatin1(c.rapido), QString::fromLatin1(c.bloqueia)});
        novaTela().FormCreate();
        // The setting comes back as the text 'S' or 'N', not as a bool.
        EXPECT_EQ(pdv->ehCaixaRapido(), QString::fromLatin1(c.rapido));
        EXPECT_EQ(pdv->somenteLeituraQtd(), c.roQtd);
        EXPECT_EQ(pdv->somenteLeituraPreco(), c.roPreco);
    }
}

TEST_F(Tela, BotoesERotulosPorModo)
{
    const QStringList mesa {QStringLiteral("btnTransferirMesa"), QStringLiteral("btnAtualizaMesa"), QStringLiteral("btnAbrirMesa")};
    const QStringList impressao {QStringLiteral("btnImprimeItem"), QStringLiteral("btnImprimirPedidos")};
    const QStringList soPdv {QStringLiteral("btnImportar"), QStringLiteral("btnAvancada"), QStringLiteral("btnRemoveProduto")};
    struct Caso {
        Modo modo;
        bool mesa, impressao, soPdv;
    };
    const Caso casos[] = {{Modo::PDV, false, false, true},
                          {Modo::Delivery, false, true, false},
                          {Modo::Restaurante, true, true, false}};
    // One screen goes through all the modes, so the loop also proves that a mode change hides what
    // the previous mode showed, such as the PDV buttons on entering delivery.
    pdv->FormCreate();
    for (const Caso& c : casos) {
        SCOPED_TRACE(textoModo(c.modo).toStdString());
        pdv->cbTelaPDVChange(c.modo);
        // Changing the page also writes the mode back to the shared session data.
        EXPECT_EQ(dados.FTIpoPDV, textoModo(c.modo));
        for (const QString& n : mesa)
            EXPECT_EQ(pdv->visivel(n), c.mesa) << n.toStdString();
        for (const QString& n : impressao)
            EXPECT_EQ(pdv->visivel(n), c.impressao) << n.toStdString();
        for (const QString& n : soPdv)
            EXPECT_EQ(pdv->visivel(n), c.soPdv) << n.toStdString();
        EXPECT_TRUE(pdv->visivel(QStringLiteral("btnFinaliza")));
        EXPECT_TRUE(pdv->habilitado(QStringLiteral("pnDelivery")));
    }
    // Company and terminal choices.
    EXPECT_TRUE(pdv->visivel(QStringLiteral("btnDesconto")));
    EXPECT_FALSE(pdv->visivel(QStringLiteral("btnTef")));
    EXPECT_FALSE(pdv->visivel(QStringLiteral("colEstoqueFiscal")));
    sql("UPDATE EMPRESA SET DESCONTO_ITEM_PDV = 'N', EXIBE_ESTOQUE_FISCAL = 'S', EXIBE_RESUMO_CAIXA = 'N'");
    sql("UPDATE VENDAS_TERMINAIS SET USA_TEF = 'S'");
    // The updates above touch only the tables; FormShow makes the existing screen pick them up
    // without another FormCreate.
    pdv->FormShow();
    EXPECT_FALSE(pdv->visivel(QStringLiteral("btnDesconto")));
    EXPECT_TRUE(pdv->visivel(QStringLiteral("btnTef")));
    EXPECT_TRUE(pdv->visivel(QStringLiteral("colEstoqueFiscal")));
    EXPECT_FALSE(pdv->visivel(QStringLiteral("btnResumo")));
}

TEST_F(Tela, TabelaDeTeclas)
{
    pdv->FormCreate();
    // A default Foco has no field or grid focused but counts the product field as empty. Delete
    // therefore needs the focus as well as the empty field, which is why `nada` gives Nenhuma and
    // `campoVazio` gives DeletarItem.
    const Foco nada;
    Foco busca;
    busca.buscaVisivel = true;
    Foco campoVazio;
    campoVazio.emCampoProduto = true;
    Foco campoComTexto = campoVazio;
    campoComTexto.campoProdutoPVazio = false;
    Foco grade;
    grade.emGradeItens = true;
    // Marking the field as not empty shows that Delete in the item grid works whatever the product
    // field holds.
    grade.campoProdutoPVazio = false;
    const int ctrl = Qt::ControlModifier;
    struct Caso {
        int tecla, mod;
        Foco foco;
        Acao acao;
    };
    const Caso casos[] = {
        {Qt::Key_Escape, 0, nada, Acao::Sair},
        {Qt::Key_Escape, 0, busca, Acao::Nenhuma}, // the search grid is up: Esc does not ask to leave
        {Qt::Key_F1, 0, nada, Acao::Nenhuma}, // only in delivery
        {Qt::Key_F2, 0, nada, Acao::FecharCaixa},
        {Qt::Key_F4, 0, nada, Acao::BuscaAvancada},
        {Qt::Key_F5, 0, nada, Acao::Importar},
        {Qt::Key_F6, 0, nada, Acao::CancelarVenda},
        {Qt::Key_F7, 0, nada, Acao::ConcluirVenda},
        {Qt::Key_F8, 0, nada, Acao::Resumo},
        {Qt::Key_F9, 0, nada, Acao::Retirada},
        {Qt::Key_F10, 0, nada, Acao::Suprimento},
        {Qt::Key_F11, 0, nada, Acao::RemoverItem},
        {Qt::Key_F12, 0, nada, Acao::FocoProduto},
        {Qt::Key_Delete, 0, campoVazio, Acao::DeletarItem},
        {Qt::Key_Delete, 0, campoComTexto, Acao::Nenhuma}, // Del edits the text
        {Qt::Key_Delete, 0, grade, Acao::DeletarItem},
        {Qt::Key_Delete, 0, nada, Acao::Nenhuma},
        {Qt::Key_D, ctrl, nada, Acao::Desconto},
        {Qt::Key_I, ctrl, nada, Acao::Reimprimir},
        {Qt::Key_T, ctrl, nada, Acao::Nenhuma}, // no card terminal here
        {Qt::Key_M, ctrl, nada, Acao::Nenhuma}, // tables only in the restaurant
        {Qt::Key_L, ctrl, nada, Acao::Nenhuma}, // named by hints, no handler
        {Qt::Key_R, ctrl, nada, Acao::Nenhuma},
        {Qt::Key_A, ctrl, nada, Acao::Nenhuma},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(pdv->acaoDaTecla(c.tecla, c.mod, c.foco), c.acao) << "key " << std::hex << c.tecla << " mod " << c.mod;

    // The same keys are asked again after a mode change: Ctrl+M gave Nenhuma on the PDV page and
    // now refreshes the tables, while F4 loses the advanced search, whose button is also hidden in
    // this mode.
    pdv->cbTelaPDVChange(Modo::Restaurante);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_M, ctrl, nada), Acao::AtualizarMesas);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_N, ctrl, nada), Acao::AbrirMesa);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F4, 0, nada), Acao::Nenhuma);
    pdv->cbTelaPDVChange(Modo::Delivery);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F1, 0, nada), Acao::FocoTelefone);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_E, ctrl, nada), Acao::ImprimirItem);

    // A closed session leaves only F2 (opening) and leaving.
    sql("UPDATE CONTAS SET SITUACAO = 'F', ID_USUARIO = NULL");
    // The session was closed directly in the table, so a mode change comes before the keys are
    // asked again. F2 then turns from FecharCaixa into AbrirCaixa.
    pdv->cbTelaPDVChange(Modo::PDV);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F2, 0, nada), Acao::AbrirCaixa);
    for (int k : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})
        EXPECT_EQ(pdv->acaoDaTecla(k, 0, nada), Acao::Nenhuma) << std::hex << k;
    // This same focus gave DeletarItem while the session was open.
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_Delete, 0, grade), Acao::Nenhuma);

    // What later screens do is reported as not available, changing nothing.
    const int vendas = contar("SELECT COUNT(*) FROM VENDAS_MASTER");
    // True means the action was dealt with here, even if only by a message. False, as for
    // AbrirCaixa below, leaves the work to the caller.
    EXPECT_TRUE(pdv->executar(Acao::Suprimento));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Suprimento do caixa: não disponível nesta versão."));
    EXPECT_FALSE(pdv->executar(Acao::AbrirCaixa)) << "the screen opens its dialog";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_MASTER"), vendas);
}

TEST_F(Tela, TerminalDePreVendaNaoUsaCaixa)
{
    sql("UPDATE VENDAS_TERMINAIS SET EH_CAIXA = 'N'");
    sql("UPDATE CONTAS SET SITUACAO = 'F', ID_USUARIO = NULL");
    // FormCreate comes after both updates because it loads the terminal's role into
    // `dados.TerminalCaixa`.
    pdv->FormCreate();
    EXPECT_FALSE(dados.TerminalCaixa);
    EXPECT_EQ(pdv->legenda(), QStringLiteral("PV - Pedido de Venda"));
    EXPECT_FALSE(pdv->habilitado(QStringLiteral("btnCaixa")));
    // With the session closed, a cash terminal would answer AbrirCaixa here; a pre-sale terminal
    // has no session to open or close, so F2 does nothing.
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_F2, 0, {}), Acao::Nenhuma);
    EXPECT_EQ(pdv->venda().tipo, QStringLiteral("P"));
    EXPECT_FALSE(pdv->TimerCaixaFechadoTimer()) << "no reminder to open a session on a pre-sale terminal";
}
