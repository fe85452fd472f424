// The real main window, offscreen: creation, login through the login window, the menus the
// user may see, the "Em construção" answer, tabs and the user switch.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/shell/tabhost.h"
#include "testsupport/espera.h"
#include "testsupport/testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// Answers the login window as soon as it is shown: picks the user, types the password, enters.
void responderLogin(const QString& login, const QString& senha, int* vezes)
{
    teste::quandoAparecer([] { return qobject_cast<TfrmAcesso*>(QApplication::activeModalWidget()); },
                          [=](TfrmAcesso* f) {
        ++*vezes;
        f->CbUsuario()->setCurrentIndex(f->CbUsuario()->findText(login));
        f->edtSenha()->setText(senha);
        f->acessar();
    });
}

class TelaTeste : public QWidget {
public:
    explicit TelaTeste(QWidget* pai)
        : QWidget(pai)
    {
        setWindowTitle(QStringLiteral("Empresa"));
    }
};

} // namespace

TEST(PrincipalJanela, LoginPelaJanelaEMenusDoUsuario)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    Conexao& c = b.conexao();
    c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, USA_PDV, MULTI_IDIOMA) VALUES (1, 'LOJA', 'LOJA A', 'N', 'N')"));
    for (const auto& [cod, login, senha] : {std::tuple(1, "ANA", "123"), std::tuple(2, "BIA", "xyz")})
        c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (?, ?, ?, 'C', 'S', 'N')"),
                   {cod, QString::fromLatin1(login), TDados::Crypt(QStringLiteral("C"), QString::fromLatin1(senha))});
    // Rights prepared as the permissions screen leaves them: ANA everything, BIA only Estoque
    // with Grupo, and the system menu with the user switch.
    InsereTela(dados, itensDaTabela());
    c.executar(QStringLiteral("INSERT INTO PEMISSOES (FKUSUARIO, FKTELA, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR, VISIVEL) "
                              "SELECT U.CODIGO, T.CODIGO, IIF(U.CODIGO = 1 OR T.TELA IN ('MNEstoque', 'MNGrupo', "
                              "'MnSistema', 'MnTroca', 'MnEmpresa'), 'S', 'N'), 'S', 'S', 'S', 'S' FROM USUARIOS U CROSS JOIN TELAS T"));

    PrincipalLogica::Servicos servicos; // the real login; no wizard or update service
    servicos.login = [](TDados& dd, Dialogos& g, QWidget* p) { return ChamaLogin(dd, g, p); };
    // Fiscal outcomes left open are resolved at the first chance: once logged in.
    QStringList resolucoes;
    servicos.resolverPendenciasFiscais = [&resolucoes](TDados& dd, Dialogos&, QWidget*) { resolucoes << dd.vUsuario; };
    TfrmPrincipal w(dados, d, servicos);
    w.show();
    // Before the load nothing of the menu is shown.
    EXPECT_FALSE(w.acao(QStringLiteral("MNEstoque"))->isVisible());

    int logins = 0;
    responderLogin(QStringLiteral("BIA"), QStringLiteral("xyz"), &logins);
    ASSERT_TRUE(w.FormShow()) << d.mensagens().join(u'|').toStdString();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(dados.vUsuario, QStringLiteral("BIA"));
    EXPECT_EQ(resolucoes, QStringList {QStringLiteral("BIA")});
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral(" | LOJA A")));
    EXPECT_TRUE(w.Timer3()->isActive());

    EXPECT_TRUE(w.acao(QStringLiteral("MNEstoque"))->isVisible());
    EXPECT_TRUE(w.acao(QStringLiteral("MNGrupo"))->isEnabled());
    EXPECT_FALSE(w.acao(QStringLiteral("MNProdutos"))->isEnabled());
    EXPECT_FALSE(w.acao(QStringLiteral("MnAdministrativo"))->isVisible());
    EXPECT_FALSE(w.acao(QStringLiteral("MnFiscal"))->isVisible());
    EXPECT_TRUE(w.botao(QStringLiteral("btnProdutos"))->isHidden());
    EXPECT_FALSE(w.botao(QStringLiteral("btnSair"))->isHidden());
    EXPECT_FALSE(w.botao(QStringLiteral("btnNFCe"))->isHidden());
    EXPECT_FALSE(w.acao(QStringLiteral("MnPDV"))->isVisible()) << "USA_PDV 'N'";
    EXPECT_TRUE(w.botao(QStringLiteral("btnPDV"))->isHidden());
    EXPECT_EQ(w.acao(QStringLiteral("MnNFCe"))->text(), QStringLiteral("NFC-e"));
    const auto paineis = w.StatusBar1()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(paineis.size(), 7);
    EXPECT_EQ(paineis[1]->text(), QStringLiteral("Usuário: BIA"));

    // A screen nobody has built yet answers "Em construção".
    w.acao(QStringLiteral("MNGrupo"))->trigger();
    ASSERT_EQ(d.mensagens().size(), 1);
    EXPECT_EQ(d.mensagens().first(), mensagemEmConstrucao(QStringLiteral("Grupo")));

    // A tab screen: one tab per class, "Fechar Janelas" closes them all.
    registrarTela(QStringLiteral("MnEmpresa"), QStringLiteral("TelaTeste"),
                  [](TDados&, Dialogos&, QWidget* p) { return new TelaTeste(p); });
    w.executar(QStringLiteral("MnEmpresa"));
    w.executar(QStringLiteral("MnEmpresa"));
    ASSERT_NE(w.FTDI(), nullptr);
    EXPECT_EQ(w.FTDI()->count(), 1);
    EXPECT_EQ(dados.aMenu, QStringLiteral("MnEmpresa"));
    EXPECT_TRUE(w.FTDI()->tabText(0).startsWith(QStringLiteral("Empresa")));

    // User switch: the tabs close, ANA logs in and sees everything.
    responderLogin(QStringLiteral("ANA"), QStringLiteral("123"), &logins);
    w.acao(QStringLiteral("MnTroca"))->trigger();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(w.FTDI(), nullptr);
    EXPECT_EQ(dados.vUsuario, QStringLiteral("ANA"));
    EXPECT_TRUE(w.acao(QStringLiteral("MnAdministrativo"))->isVisible());
    EXPECT_TRUE(w.acao(QStringLiteral("MNProdutos"))->isEnabled());
    EXPECT_FALSE(w.botao(QStringLiteral("btnProdutos"))->isHidden());
    EXPECT_FALSE(w.acao(QStringLiteral("MnPDV"))->isVisible());
    removerTela(QStringLiteral("MnEmpresa"));

    // "Sair" answered No changes nothing.
    d.confirmacoes = {false};
    w.botao(QStringLiteral("btnSair"))->click();
    EXPECT_FALSE(dados.vFechaPrograma);
    EXPECT_TRUE(w.isVisible());
}

// At 1024x768 nothing is cut off: the window's minimum width fits, "Sair" stays in view at the
// right, the buttons that do not fit are reached through "»" and act from there; the rights still
// decide which buttons exist at all.
TEST(PrincipalJanela, CabeEm1024x768ComOsBotoesQueSobramNoMenuMais)
{
    teste::BancoTeste b;
    DialogosRoteiro d;
    TDados dados(d);
    dados.conectar(b.config());
    Conexao& c = b.conexao();
    c.executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, USA_PDV, MULTI_IDIOMA) VALUES (1, 'LOJA', 'LOJA A', 'S', 'N')"));
    c.executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (1, 'ANA', ?, 'C', 'S', 'N')"),
               {TDados::Crypt(QStringLiteral("C"), QStringLiteral("1"))});
    PrincipalLogica::Servicos servicos;
    servicos.login = [](TDados& dd, Dialogos& g, QWidget* p) { return ChamaLogin(dd, g, p); };
    TfrmPrincipal w(dados, d, servicos);
    w.show();
    int logins = 0;
    responderLogin(QStringLiteral("ANA"), QStringLiteral("1"), &logins);
    ASSERT_TRUE(w.FormShow()) << d.mensagens().join(u'|').toStdString();
    EXPECT_LE(w.minimumSizeHint().width(), 1024);
    w.resize(1024, 768);
    QCoreApplication::processEvents();
    ASSERT_LE(w.width(), 1024);

    QToolButton* mais = w.findChild<QToolButton*>(QStringLiteral("btnMaisBotoes"));
    ASSERT_NE(mais, nullptr);
    const auto emVista = [&](QWidget* x) { return w.rect().contains(QRect(x->mapTo(&w, QPoint(0, 0)), x->size())); };
    QToolButton* sair = w.botao(QStringLiteral("btnSair"));
    EXPECT_TRUE(sair->isVisible());
    EXPECT_TRUE(emVista(sair)) << "Sair at " << sair->mapTo(&w, QPoint(0, 0)).x();
    ASSERT_TRUE(mais->isVisible()) << "eighteen buttons do not fit 1024 pixels";
    EXPECT_TRUE(emVista(mais));
    EXPECT_TRUE(emVista(w.StatusBar1()));
    EXPECT_LE(w.menuBar()->sizeHint().height(), 40);

    // Every button is either in view or in the "»" menu, never both, never lost.
    QStringList noMenu;
    for (QAction* a : mais->menu()->actions())
        noMenu << a->text();
    int foraDeVista = 0;
    for (const BotaoFerramenta& bt : tabelaBotoes()) {
        QToolButton* t = w.botao(bt.nome);
        if (t->isHidden()) {
            EXPECT_FALSE(noMenu.contains(t->text())) << bt.nome.toStdString();
            continue;
        }
        const bool visto = emVista(t);
        EXPECT_NE(visto, noMenu.contains(t->text())) << bt.nome.toStdString();
        foraDeVista += visto ? 0 : 1;
    }
    EXPECT_EQ(foraDeVista, noMenu.size());

    // A button reached through "»" does what its click does.
    d.registros.clear();
    const QList<QAction*> acoes = mais->menu()->actions();
    ASSERT_FALSE(acoes.isEmpty());
    QAction* ultimo = acoes.last();
    ultimo->trigger();
    EXPECT_FALSE(d.registros.isEmpty()) << "the command of " << ultimo->text().toStdString() << " did not run";

    // Wide enough, everything is in view and "»" goes away.
    w.resize(1600, 768);
    QCoreApplication::processEvents();
    if (w.width() >= 1500) {
        EXPECT_FALSE(mais->isVisible());
        for (const BotaoFerramenta& bt : tabelaBotoes())
            if (!w.botao(bt.nome)->isHidden()) {
                EXPECT_TRUE(emVista(w.botao(bt.nome))) << bt.nome.toStdString();
            }
    }
}
