// The menu commands through the real main window, offscreen: every item and tool button opens
// something, tabs and modal forms as the menu table says, aMenu and the other values handed to
// the screens, the user's rights, the report commands and the SPED e-mail.
#include "app/shell/login.h"
#include "app/shell/menu_comandos.h"
#include "app/shell/principal.h"
#include "app/shell/relatorios_menu.h"
#include "app/shell/tabhost.h"
#include "app/tests/ambiente.h"
#include "app/tests/janela_principal.h"
#include "testsupport/espera.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quorel;
using teste::FechaModais;

namespace {

class Comandos : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        teste::empresaEUsuarioDaJanela(*this, servicos);
        janela = std::make_unique<TfrmPrincipal>(dados, dialogos, servicos);
        janela->resize(1024, 768);
        ASSERT_TRUE(janela->FormShow()) << dialogos.mensagens().join(u'|').toStdString();
        janela->Timer3()->stop();
    }
    void TearDown() override
    {
        for (const QString& item : registrados)
            removerTela(item);
        definirAbridorRelatorio({});
        definirAbridorEmail({});
        janela.reset();
    }
    // A screen for an item that records what the command had set when it was created.
    void sonda(const QString& item, const QString& classe, bool modal)
    {
        registrarTela(item, classe, [this, item, modal](TDados& d, Dialogos&, QWidget* p) -> QWidget* {
            criadas << item;
            aMenuNaCriacao.insert(item, d.aMenu);
            if (modal) {
                auto* dlg = new QDialog(p);
                dlg->setWindowTitle(item);
                return dlg;
            }
            auto* w = new QWidget(p);
            w->setWindowTitle(item);
            return w;
        });
        registrados << item;
    }
    qsizetype abas() const { return janela->FTDI() ? janela->FTDI()->count() : 0; }

    PrincipalLogica::Servicos servicos;
    std::unique_ptr<TfrmPrincipal> janela;
    QStringList registrados, criadas;
    QHash<QString, QString> aMenuNaCriacao;
};

} // namespace

TEST_F(Comandos, TodoItemDoMenuEBotaoAbreAlgoSemErro)
{
    FechaModais fecha;
    // Commands that by design show nothing here: the closing of tabs, the exit answered No, the
    // item that only carries a right. (The message sender, the training link, the update search
    // and "Ajusta Campos" each say what they did or why they could not.)
    const QStringList silenciosos {"MnFecharJanelas", "MNPedidosWeb", "MnTroca", "MnSair"};
    int itens = 0;
    for (const EntradaMenu& e : tabelaMenu()) {
        if (e.pai.isEmpty() || e.legenda == QLatin1String("-"))
            continue;
        ++itens;
        const qsizetype mensagens = dialogos.registros.size();
        const qsizetype modais = fecha.titulos().size();
        const qsizetype antesAbas = abas();
        EXPECT_NO_THROW(janela->executar(e.nome)) << e.nome.toStdString();
        QCoreApplication::processEvents();
        const bool algo = dialogos.registros.size() > mensagens || fecha.titulos().size() > modais || abas() > antesAbas;
        if (!silenciosos.contains(e.nome)) {
            EXPECT_TRUE(algo) << e.nome.toStdString() << " opened nothing";
        }
        for (qsizetype i = mensagens; i < dialogos.registros.size(); ++i)
            EXPECT_FALSE(dialogos.registros[i].texto.contains(QLatin1String("rro"))) << e.nome.toStdString() << ": "
                                                                                     << dialogos.registros[i].texto.toStdString();
    }
    EXPECT_GT(itens, 100);
    // The screens not built yet answer "Em construção"; the built ones of the shell open.
    EXPECT_TRUE(dialogos.mensagens().contains(mensagemEmConstrucao(QStringLiteral("Grupo"))));
    EXPECT_TRUE(fecha.titulos().contains(QStringLiteral("Lista de Correções")));
    EXPECT_TRUE(dialogos.mensagens().contains(mensagemRelatorioIndisponivel(QStringLiteral("RelRestricoes.fr3"))));

    // Every tool button runs too.
    for (const BotaoFerramenta& b : tabelaBotoes()) {
        if (b.nome == QLatin1String("btnSair"))
            continue;
        EXPECT_NO_THROW(janela->botao(b.nome)->click()) << b.nome.toStdString();
    }
    EXPECT_FALSE(dados.vFechaPrograma);
}

TEST_F(Comandos, AbaOuModalComoOMenuDizEAMenuDoItem)
{
    FechaModais fecha;
    for (const EntradaMenu& e : tabelaMenu())
        if (!e.pai.isEmpty() && (e.modo == ModoTela::Aba || e.modo == ModoTela::Modal) && !telaRegistrada(e.nome))
            sonda(e.nome, QStringLiteral("T") + e.nome, e.modo == ModoTela::Modal);
    ASSERT_GT(registrados.size(), 100);
    for (const QString& item : std::as_const(registrados)) {
        const EntradaMenu* e = entradaMenu(item);
        if (item == QLatin1String("MNEnviarSped") || item == QLatin1String("MnListaCorrecoes"))
            continue; // commands of the window itself: the e-mail below, the change list above
        dados.aMenu = QStringLiteral("ANTES");
        const qsizetype modais = fecha.titulos().size();
        janela->executar(item);
        QCoreApplication::processEvents();
        ASSERT_TRUE(criadas.contains(item)) << item.toStdString();
        EXPECT_EQ(aMenuNaCriacao.value(item), e->aMenu ? item : QStringLiteral("ANTES")) << item.toStdString();
        if (e->modo == ModoTela::Modal) {
            EXPECT_EQ(fecha.titulos().size(), modais + 1) << item.toStdString() << " shown modally";
        } else {
            ASSERT_NE(janela->FTDI(), nullptr);
            EXPECT_EQ(janela->FTDI()->classeDaPagina(janela->FTDI()->currentIndex()), QStringLiteral("T") + item);
        }
    }
    // One tab per screen: opening a tab screen again brings its tab forward.
    const qsizetype n = abas();
    criadas.clear();
    janela->executar(QStringLiteral("MNProdutos"));
    janela->botao(QStringLiteral("btnProdutos"))->click();
    EXPECT_EQ(abas(), n);
    EXPECT_TRUE(criadas.isEmpty());
    // A modal screen is created anew every time.
    janela->executar(QStringLiteral("MNGrupo"));
    janela->executar(QStringLiteral("MNGrupo"));
    EXPECT_EQ(criadas.count(QStringLiteral("MNGrupo")), 2);

    // The values handed to the screens.
    janela->executar(QStringLiteral("MNAcerta"));
    EXPECT_EQ(dados.aTag, 1);
    janela->executar(QStringLiteral("AjustaEstoqueFiscal1"));
    EXPECT_EQ(dados.aTag, 2);
    janela->executar(QStringLiteral("MNPedidodeSal"));
    EXPECT_EQ(dados.tela, QStringLiteral("SAL"));
    janela->executar(QStringLiteral("MNPedidodeSementes"));
    EXPECT_EQ(dados.tela, QStringLiteral("SEMENTE"));
    EXPECT_EQ(entradaMenu(QStringLiteral("MNProdutosmenoslucrativos"))->tagTela, 4);
    EXPECT_EQ(entradaMenu(QStringLiteral("MnListagemdeVendas"))->vtipo, QStringLiteral("4"));

    // "Fechar Janelas" closes every tab and the host.
    janela->executar(QStringLiteral("MnFecharJanelas"));
    EXPECT_EQ(janela->FTDI(), nullptr);
}

TEST_F(Comandos, VariantesPelaConfiguracaoDaEmpresa)
{
    sonda(QStringLiteral("MnNFCe"), QStringLiteral("TfrmNFCe"), false);
    sonda(QStringLiteral("MnNFCe") + QLatin1String(kVarianteSat), QStringLiteral("TfrmSat"), false);
    sonda(QStringLiteral("MNServicos"), QStringLiteral("TfrmConsOS"), false);
    sonda(QStringLiteral("MNServicos") + QLatin1String(kVarianteRoupa), QStringLiteral("TfrmConsOS_Roupa"), false);
    janela->executar(QStringLiteral("MnNFCe"));
    janela->executar(QStringLiteral("MNServicos"));
    EXPECT_EQ(criadas, (QStringList {QStringLiteral("MnNFCe"), QStringLiteral("MNServicos")}));

    sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'S'");
    sql("UPDATE EMPRESA SET LOJA_ROUPA = 'S'");
    janela->executar(QStringLiteral("MnTroca")); // the settings are read at the next load
    criadas.clear();
    janela->executar(QStringLiteral("MnNFCe"));
    janela->botao(QStringLiteral("btnOS"))->click();
    EXPECT_EQ(criadas, (QStringList {QStringLiteral("MnNFCe:SAT"), QStringLiteral("MNServicos:Roupa")}));
    EXPECT_EQ(janela->acao(QStringLiteral("MnNFCe"))->text(), QStringLiteral("SAT"));
    // Each variant has a tab of its own.
    EXPECT_EQ(abas(), 2);
    EXPECT_EQ(aMenuNaCriacao.value(QStringLiteral("MnNFCe:SAT")), QStringLiteral("MnNFCe"));
}

TEST_F(Comandos, SemDireitoATelaNaoAbre)
{
    sonda(QStringLiteral("MnNFCe"), QStringLiteral("TfrmNFCe"), false);
    sonda(QStringLiteral("MNGrupo"), QStringLiteral("TfrmGrupo"), true);
    sql("UPDATE PEMISSOES SET VISUALIZAR = 'N' WHERE FKTELA IN (SELECT CODIGO FROM TELAS WHERE TELA IN ('MnNFCe', 'MNGrupo'))");
    janela->executar(QStringLiteral("MnTroca"));
    EXPECT_FALSE(janela->acao(QStringLiteral("MNGrupo"))->isEnabled());
    // The NFC-e button is always shown; its command still asks for the right.
    ASSERT_FALSE(janela->botao(QStringLiteral("btnNFCe"))->isHidden());
    janela->botao(QStringLiteral("btnNFCe"))->click();
    janela->executar(QStringLiteral("MNGrupo"));
    EXPECT_TRUE(criadas.isEmpty());
    EXPECT_EQ(abas(), 0);
    EXPECT_EQ(dialogos.mensagens().mid(dialogos.mensagens().size() - 2),
              (QStringList {QStringLiteral("Usuário sem permissão para acessar \"NFC-e\"."),
                            QStringLiteral("Usuário sem permissão para acessar \"Grupo\".")}));
}

TEST_F(Comandos, RelatoriosPeloGanchoDaCamadaDeRelatorios)
{
    // Without the report layer the command says plainly that the report is not there yet.
    janela->executar(QStringLiteral("MNEstoqueMinimo"));
    EXPECT_EQ(dialogos.mensagens().last(), mensagemRelatorioIndisponivel(QStringLiteral("RelEstoqueMinimo.fr3")));

    QStringList abertos;
    definirAbridorRelatorio([&](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { abertos << r.arquivo; });
    dados.aMenu.clear();
    janela->executar(QStringLiteral("MNListaSPCCCF"));
    EXPECT_EQ(dados.aMenu, QStringLiteral("MNListaSPCCCF"));
    janela->executar(QStringLiteral("MNRelatriodeEstoqueComposio"));
    EXPECT_EQ(abertos, (QStringList {QStringLiteral("RelRestricoes.fr3"), QStringLiteral("RelEstoqueComposicao.fr3")}));

    // Every report query runs on the schema; "Lista SPC/CCF" follows its query as written
    // (customers with SPC, plus anyone with CCF), for the company in use only.
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, SPC, CCF, EMPRESA) VALUES (1, 'CLIENTE SPC', 'S', 'S', 'N', 1)");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, SPC, CCF, EMPRESA) VALUES (2, 'FORNECEDOR CCF', 'N', 'N', 'S', 1)");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, SPC, CCF, EMPRESA) VALUES (3, 'FORNECEDOR SPC', 'N', 'S', 'N', 1)");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, SPC, CCF, EMPRESA) VALUES (4, 'OUTRA LOJA CCF', 'N', 'N', 'S', 2)");
    for (const RelatorioMenu& r : relatoriosDoMenu()) {
        EXPECT_EQ(entradaMenu(r.item)->modo, ModoTela::Relatorio) << r.item.toStdString();
        EXPECT_EQ(r.consultas.first().dataset, QStringLiteral("frxDBEmpresa"));
        EXPECT_EQ(r.variaveis.value(QStringLiteral("PARAMETRO")), QStringLiteral(" ORDERNADO P/ DESCRIÇÃO "));
        for (const ConsultaRelatorio& c : r.consultas) {
            Dataset ds(dados.Conexao);
            ds.setSql(c.sql);
            ds.setParametro(QStringLiteral("EMPRESA"), 1);
            ds.setParametro(QStringLiteral("codigo"), 1);
            EXPECT_NO_THROW(ds.abrir()) << r.item.toStdString() << " " << c.dataset.toStdString();
            if (c.dataset == QLatin1String("frxDBRestricoes")) {
                QStringList nomes;
                for (ds.primeiro(); !ds.eof(); ds.proximo())
                    nomes << ds.texto(QStringLiteral("RAZAO")).trimmed();
                EXPECT_EQ(nomes, (QStringList {QStringLiteral("CLIENTE SPC"), QStringLiteral("FORNECEDOR CCF")}));
            }
        }
    }
    for (const EntradaMenu& e : tabelaMenu())
        if (e.modo == ModoTela::Relatorio) {
            EXPECT_NE(relatorioDoMenu(e.nome), nullptr) << e.nome.toStdString();
        }
}

// The report layer's opener: the queries run for the company in use, a detail query once per
// master row, and the preview opens over them.
TEST_F(Comandos, RelatorioDoMenuLeOsDadosDaEmpresaEAbreAPrevia)
{
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, COMPOSICAO, QTD_ATUAL, PR_VENDA) VALUES (10, 'CESTA A', 1, 'S', 2, 50)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, COMPOSICAO, QTD_ATUAL, PR_VENDA) VALUES (11, 'CESTA B', 1, 'S', 1, 30)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, COMPOSICAO, QTD_ATUAL, PR_VENDA) VALUES (12, 'CESTA OUTRA LOJA', 2, 'S', -1, 9)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, COMPOSICAO, QTD_ATUAL, PR_VENDA) VALUES (20, 'ARROZ', 1, 'N', -3, 5)");
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, EMPRESA, COMPOSICAO, QTD_ATUAL, PR_VENDA) VALUES (21, 'FEIJAO', 1, 'N', 4, 7)");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO) VALUES (10, 20, 2, 5)");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO) VALUES (10, 21, 1, 7)");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO) VALUES (11, 21, 3, 7)");
    sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO) VALUES (12, 20, 1, 5)");

    const relatorio::Dados d = dadosDoRelatorio(dados, *relatorioDoMenu(QStringLiteral("MNRelatriodeEstoqueComposio")));
    EXPECT_EQ(d.nomes(), (QStringList {QStringLiteral("frxDBEmpresa"), QStringLiteral("frxDBComposicao_M"), QStringLiteral("frxDBComposicao_D")}));
    EXPECT_EQ(d.conjunto(QStringLiteral("frxDBEmpresa"))->registros(), 1);
    const relatorio::ConjuntoDados* mestre = d.conjunto(QStringLiteral("frxDBComposicao_M"));
    ASSERT_EQ(mestre->registros(), 2); // the other company's kit is not listed
    EXPECT_EQ(mestre->valor(0, QStringLiteral("DESCRICAO")).toString().trimmed(), QStringLiteral("CESTA A"));
    const relatorio::ConjuntoDados* detalhe = d.conjunto(QStringLiteral("frxDBComposicao_D"));
    ASSERT_EQ(detalhe->registros(), 3); // two components of A, one of B, none of the other company's
    EXPECT_EQ(detalhe->valor(2, QStringLiteral("DESCRICAO")).toString().trimmed(), QStringLiteral("FEIJAO"));

    const relatorio::Dados negativos = dadosDoRelatorio(dados, *relatorioDoMenu(QStringLiteral("MNEstoqueNegativo")));
    ASSERT_EQ(negativos.conjunto(QStringLiteral("frxDBEstoqueNegativoR"))->registros(), 1);
    EXPECT_EQ(negativos.conjunto(QStringLiteral("frxDBEstoqueNegativoR"))->valor(0, QStringLiteral("CODIGO")).toInt(), 20);

    registrarRelatoriosDoMenu();
    FechaModais fecha;
    janela->executar(QStringLiteral("MNRelatriodeEstoqueComposio"));
    EXPECT_TRUE(fecha.titulos().contains(QStringLiteral("Visualização - COMPOSIÇÃO DE PRODUTOS")))
        << fecha.titulos().join(u'|').toStdString() << " / " << dialogos.mensagens().join(u'|').toStdString();
}

TEST_F(Comandos, EnviarSpedPreencheOEmailDoContador)
{
    sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (1, 'OUTRO', 'outro@x.com', 2)");
    sql("INSERT INTO CONTADOR (CODIGO, NOME, EMAIL, FK_EMPRESA) VALUES (2, 'CONTABIL', 'Fiscal@Contabil.COM.BR', 1)");
    const EnvioSped e = montarEnvioSped(dados, QDate(2024, 3, 10));
    EXPECT_EQ(e.assunto, QStringLiteral("SPED GERADO EM 032024"));
    EXPECT_EQ(e.mensagem, QStringLiteral("SEGUE EM ANEXO SPED GERADO EM 032024"));
    EXPECT_EQ(e.email, QStringLiteral("fiscal@contabil.com.br"));
    EXPECT_EQ(e.nome, QStringLiteral("Loja Azul"));
    EXPECT_EQ(e.tipo, QStringLiteral("SPED"));

    // Without the e-mail dialog the command says it is not available; with it, it is filled.
    janela->executar(QStringLiteral("MNEnviarSped"));
    EXPECT_EQ(dialogos.mensagens().last(), mensagemEmConstrucao(QStringLiteral("Enviar Sped")));
    QString endereco;
    definirAbridorEmail([&](TDados&, Dialogos&, const EnvioSped& envio, QWidget*) { endereco = envio.email; });
    janela->executar(QStringLiteral("MNEnviarSped"));
    EXPECT_EQ(endereco, QStringLiteral("fiscal@contabil.com.br"));
    EXPECT_EQ(dados.aMenu, QStringLiteral("MNEnviarSped"));
}

// The menu items that used to do nothing visible each say what they did or why they could not.
TEST_F(Comandos, ItensSemTelaDizemOQueFizeram)
{
    dialogos.registros.clear();
    // "Enviar Mensagem" without its program in the installation folder.
    janela->executar(QStringLiteral("mnEnviarMensagem"));
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("O envio de mensagens não está instalado")))
        << dialogos.mensagens().last().toStdString();

    // "Treinamentos" without a link, then with one (the browser is the test's).
    janela->executar(QStringLiteral("MNTeinamentos"));
    ASSERT_EQ(dialogos.mensagens().size(), 2);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Nenhum endereço de treinamento configurado")));
    QList<QUrl> abertos;
    janela->abrirEndereco = [&](const QUrl& u) {
        abertos << u;
        return false;
    };
    sql("UPDATE CONFIG SET LINK_TREINAMENTO = 'treinamento.exemplo.com.br/loja'");
    dados.qry(QStringLiteral("qryParametro")).fechar();
    janela->executar(QStringLiteral("MNTeinamentos"));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first().host(), QStringLiteral("treinamento.exemplo.com.br"));
    ASSERT_EQ(dialogos.mensagens().size(), 3);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Não foi possível abrir o endereço de treinamento")));

    // "Ajusta Campos": how many blank names were filled.
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, EMPRESA) VALUES (50, 'ALIMENTOS SUL LTDA', 'S', 1)");
    sql("INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, NOME, STATUS) VALUES (900, 1, 50, NULL, 'A')");
    janela->executar(QStringLiteral("MnAjustaCampos"));
    ASSERT_EQ(dialogos.mensagens().size(), 4);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Campos ajustados: 1 registro em branco recebeu")))
        << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(valor("SELECT NOME FROM COMPRA WHERE ID = 900").toString().trimmed(), QStringLiteral("ALIMENTOS SUL LTDA"));
    janela->executar(QStringLiteral("MnAjustaCampos"));
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Campos ajustados: nenhum")));

    // "Busca Atualizações" without an update service says so, and the version date.
    janela->executar(QStringLiteral("BuscaAtualizaes1"));
    ASSERT_EQ(dialogos.mensagens().size(), 6);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Nenhum serviço de atualização configurado")))
        << dialogos.mensagens().last().toStdString();
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("Data da versão: ")));
}

// Esc on the last tab: the tab closes and the main area shows what it showed before a screen
// was opened, never an empty host.
TEST_F(Comandos, EscNaUltimaAbaDevolveOCentro)
{
    sonda(QStringLiteral("MNProdutos"), QStringLiteral("TfrmProdutos"), false);
    QWidget* antes = janela->centralWidget()->findChild<QStackedWidget*>()->currentWidget();
    ASSERT_NE(antes, nullptr);
    janela->executar(QStringLiteral("MNProdutos"));
    ASSERT_EQ(abas(), 1);
    QWidget* tela = janela->FTDI()->Formulario(0);
    ASSERT_NE(tela, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(tela, &esc);
    auto* centro = janela->centralWidget()->findChild<QStackedWidget*>();
    teste::esperarAte([&] { return centro->currentWidget() == antes; });
    EXPECT_EQ(abas(), 0);
    EXPECT_EQ(centro->currentWidget(), antes);
    // The next screen comes forward again.
    janela->executar(QStringLiteral("MNProdutos"));
    EXPECT_EQ(abas(), 1);
    EXPECT_EQ(centro->currentWidget(), janela->FTDI());
}

// "Delivery" and "Restaurante" open the sale screen in their own mode; "PDV" in the terminal's.
TEST_F(Comandos, DeliveryERestauranteAbremOPdvNoSeuModo)
{
    FechaModais fecha;
    QStringList modos;
    registrarTela(QStringLiteral("MnPDV"), QStringLiteral("TFrmPDV"), [&](TDados& d, Dialogos&, QWidget* p) -> QWidget* {
        modos << d.FTIpoPDV;
        auto* dlg = new QDialog(p);
        dlg->setWindowTitle(QStringLiteral("PDV"));
        return dlg;
    });
    registrados << QStringLiteral("MnPDV");
    for (const char* item : {"Delivery1", "Restaurante1", "MnPDV"})
        janela->executar(QString::fromLatin1(item));
    EXPECT_EQ(modos, (QStringList {QStringLiteral("DELIVERY"), QStringLiteral("RESTAURANTE"), QStringLiteral("PDV")}));
}
