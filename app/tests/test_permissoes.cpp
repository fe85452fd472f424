// Screens and permissions: TELAS from the menu, the missing rights, what a user sees of the
// menu, "Ajusta Menu", the rights of a screen, the permissions screen and the real menu bar.
#include "app/shell/permissoes.h"
#include "app/tests/ambiente.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quorel;
using teste::exibir;

namespace {

// An empty `pai` marks a menu-bar menu. Captions are decoded as UTF-8 because they carry accents;
// the names are plain ASCII, for which Latin-1 is enough.
ItemMenu item(const char* nome, const char* legenda, const char* pai = "")
{
    return {QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(pai), true};
}

// A small menu: two menu-bar menus, a separator, items down to level 3 and one deeper.
QList<ItemMenu> menu()
{
    // Levels follow from the chain of `pai` names: MnSistema is 0, MnRelatorios 1, MnRelEstoque 2,
    // MnRelFundo 3 and MnNivel4 4. Ten entries less the separator and the level 4 item leave eight
    // screens, the count the tests below build on, so adding an entry here changes their expected
    // numbers.
    return {
        item("MnSistema", "Opções Sistema"),
        item("MnUsuarios", "Usuários", "MnSistema"),
        item("N1", "-", "MnSistema"),
        item("MnPermissoes", "Permissões", "MnSistema"),
        item("MNEstoque", "Estoque"),
        item("MNProdutos", "Produtos", "MNEstoque"),
        item("MnRelatorios", "Relatórios", "MNEstoque"),
        item("MnRelEstoque", "Estoque Mínimo", "MnRelatorios"),
        item("MnRelFundo", "Fundo è", "MnRelEstoque"),
        item("MnNivel4", "Fundo do fundo", "MnRelFundo"),
    };
}

// Holds the direct SQL the tests share. Reading and writing the tables here, and not through the
// functions under test, keeps the expected state independent of them.
class Permissoes : public teste::AmbienteDados {
protected:
    // Creates the user without any rights; the PEMISSOES rows appear when AjustaPermissoes() runs
    // afterwards.
    void usuario(int codigo, const char* login)
    {
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (?, ?, 'S')", {codigo, QString::fromLatin1(login)});
    }
    // Maps each TELA to {CODIGO, NIVEL, PAI, NOME, FLAG}, so index 0 is the code, 3 the caption
    // and 4 the flag. QMap sorts by key, which is why the expected key lists are in alphabetical
    // order, with "MN" before "Mn".
    QMap<QString, QStringList> telas()
    {
        QMap<QString, QStringList> r;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT TELA, CODIGO, NIVEL, PAI, NOME, FLAG FROM TELAS"));
        while (q.next())
            r.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString().trimmed()});
        return r;
    }
    // This is an UPDATE, so it has an effect only when AjustaPermissoes() has already created the
    // row for this user and screen.
    void ver(int usuario, const char* tela, const char* v)
    {
        sql("UPDATE PEMISSOES SET VISUALIZAR = ? WHERE FKUSUARIO = ? AND FKTELA = (SELECT CODIGO FROM TELAS WHERE TELA = ?)",
            {QString::fromLatin1(v), usuario, QString::fromLatin1(tela)});
    }
};

// The replacement covers a limited set of letters: ç, õ, ã, À and Ü lose their marks, while è and
// ñ pass unchanged. The menu item "Fundo è" relies on this to keep its accent in TELAS.
TEST_F(Permissoes, RemoveAcento)
{
    EXPECT_EQ(RemoveAcento(QStringLiteral("Opções Configuração ÀÇÃÜ")), QStringLiteral("Opcoes Configuracao ACAU"));
    EXPECT_EQ(RemoveAcento(QStringLiteral("Fundo è ñ")), QStringLiteral("Fundo è ñ"));
}

// InsereTela must be repeatable: the first call creates the rows, and a second call with an
// altered menu updates them in place.
TEST_F(Permissoes, InsereTelaRegistraNiveisEPaisEMantemOsCodigos)
{
    InsereTela(dados, menu());
    auto t = telas();
    // Separators and items deeper than level 3 get no row.
    EXPECT_EQ(t.keys(), (QStringList {QStringLiteral("MNEstoque"), QStringLiteral("MNProdutos"), QStringLiteral("MnPermissoes"), QStringLiteral("MnRelEstoque"), QStringLiteral("MnRelFundo"), QStringLiteral("MnRelatorios"), QStringLiteral("MnSistema"), QStringLiteral("MnUsuarios")}));
    // {nivel, pai, nome, flag}
    const QList<std::pair<const char*, QStringList>> esperados = {
        {"MnSistema", {"0", "0", "Opcoes Sistema", "S"}},
        {"MnUsuarios", {"1", "0", "Usuarios", "S"}},
        {"MnPermissoes", {"1", "0", "Permissoes", "S"}},
        {"MNEstoque", {"0", "1", "Estoque", "S"}},
        {"MNProdutos", {"1", "1", "Produtos", "S"}},
        {"MnRelatorios", {"1", "1", "Relatorios", "S"}},
        {"MnRelEstoque", {"2", "1", "Estoque Minimo", "S"}},
        {"MnRelFundo", {"3", "1", "Fundo è", "S"}},
    };
    // mid(1) leaves out the code, which is checked separately for order and stability. PAI is the
    // zero-based position of the menu-bar menu at the top of the branch, not the direct parent:
    // MnRelFundo hangs under MnRelEstoque but carries 1, the position of MNEstoque.
    for (const auto& [tela, campos] : esperados)
        EXPECT_EQ(t.value(QString::fromLatin1(tela)).mid(1), campos) << tela;
    // Menu-bar menus are written first.
    EXPECT_LT(t.value(QStringLiteral("MNEstoque"))[0].toInt(), t.value(QStringLiteral("MnUsuarios"))[0].toInt());

    // A second load keeps the codes; only the caption can change.
    auto outro = menu();
    outro[1].legenda = QStringLiteral("Operadores");
    InsereTela(dados, outro);
    auto t2 = telas();
    // Rights refer to screens by code through FKTELA, so a code that changed on reload would
    // detach the rights already granted.
    for (auto it = t.cbegin(); it != t.cend(); ++it)
        EXPECT_EQ(t2.value(it.key())[0], it.value()[0]) << it.key().toStdString();
    EXPECT_EQ(t2.value(QStringLiteral("MnUsuarios"))[3], QStringLiteral("Operadores"));
    EXPECT_EQ(t2.size(), t.size());
}

// AjustaPermissoes creates the missing rows for each user and screen. A lone user gets 'S' in all
// five flags; a user added later gets 'N' and the first user's rows stay as they were. That makes
// 8 rows, then 16.
TEST_F(Permissoes, AjustaPermissoesUmUsuarioTudoDepoisNada)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    dados.AjustaPermissoes();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 1").toInt(), 8);
    // Joining the five flags into one string lets a single comparison cover them; no row may
    // differ from 'SSSSS'.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE VISUALIZAR || INCLUIR || EDITAR || EXCLUIR || VISIVEL <> 'SSSSS'").toInt(), 0);

    usuario(2, "BIA");
    dados.AjustaPermissoes();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 2").toInt(), 8);
    // In SQL || binds tighter than = and AND, so the flags are joined before the comparison.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 2 AND VISUALIZAR || INCLUIR || EDITAR || EXCLUIR || VISIVEL = 'NNNNN'").toInt(), 8);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 1 AND VISUALIZAR = 'S'").toInt(), 8);
    // Running again adds nothing.
    dados.AjustaPermissoes();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES").toInt(), 16);
}

TEST_F(Permissoes, MenuSegueODireitoDeVer)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    usuario(2, "BIA");
    dados.AjustaPermissoes();
    // With two users present BIA's rows start at 'N', so these two grants are the only view rights
    // she has.
    ver(2, "MNEstoque", "S");
    ver(2, "MnRelatorios", "S");
    const auto estados = HabilitaMenus(dados, menu(), 2);
    QMap<QString, std::pair<bool, bool>> e;
    for (const auto& x : estados)
        e.insert(x.nome, {x.visivel, x.habilitado});
    // Lack of the right acts differently by level: a menu-bar menu is hidden, while an item below
    // it stays visible and is disabled, as MNProdutos shows.
    EXPECT_FALSE(e.value(QStringLiteral("MnSistema")).first);
    EXPECT_TRUE(e.value(QStringLiteral("MNEstoque")).first);
    EXPECT_FALSE(e.value(QStringLiteral("MNProdutos")).second);
    EXPECT_TRUE(e.value(QStringLiteral("MNProdutos")).first);
    EXPECT_TRUE(e.value(QStringLiteral("MnRelatorios")).second);
    EXPECT_FALSE(e.value(QStringLiteral("MnRelEstoque")).second);
    // Separators, like items deeper than level 3, have no row in TELAS and get no state here
    // either.
    EXPECT_FALSE(e.contains(QStringLiteral("N1")));
    EXPECT_FALSE(e.value(QStringLiteral("MnRelFundo")).second);
    EXPECT_FALSE(e.contains(QStringLiteral("MnNivel4")));
    // A user without any row sees no menu at all.
    for (const auto& x : HabilitaMenus(dados, menu(), 9))
        EXPECT_TRUE(x.nivel == 0 ? !x.visivel : !x.habilitado) << x.nome.toStdString();
}

TEST_F(Permissoes, AplicaNoMenuRealENosBotoes)
{
    QMainWindow janela;
    // Object names tie the widgets to TELAS and to the computed states. The captions carry &
    // mnemonics on purpose: itensDoMenu has to drop them, so "Opções &Sistema" is read as "Opções
    // Sistema".
    auto* sistema = janela.menuBar()->addMenu(QStringLiteral("Opções &Sistema"));
    sistema->setObjectName(QStringLiteral("MnSistema"));
    sistema->addAction(QStringLiteral("&Usuários"))->setObjectName(QStringLiteral("MnUsuarios"));
    // The separator gets a name because itensDoMenu lists it too, with "-" as its caption.
    sistema->addSeparator()->setObjectName(QStringLiteral("N1"));
    sistema->addAction(QStringLiteral("Permissões"))->setObjectName(QStringLiteral("MnPermissoes"));
    auto* estoque = janela.menuBar()->addMenu(QStringLiteral("Estoque"));
    estoque->setObjectName(QStringLiteral("MNEstoque"));
    estoque->addAction(QStringLiteral("Produtos"))->setObjectName(QStringLiteral("MNProdutos"));
    auto* rel = estoque->addMenu(QStringLiteral("Relatórios"));
    rel->setObjectName(QStringLiteral("MnRelatorios"));
    rel->addAction(QStringLiteral("Estoque Mínimo"))->setObjectName(QStringLiteral("MnRelEstoque"));
    // This button is no menu entry; its visibility follows the right on MNProdutos, as the checks
    // before and after that grant show.
    auto* botao = new QToolButton(&janela);
    botao->setObjectName(QStringLiteral("btnProdutos"));

    const auto itens = itensDoMenu(janela.menuBar());
    QStringList lidos;
    for (const auto& i : itens)
        lidos << i.nome + u'|' + i.legenda + u'|' + i.pai;
    EXPECT_EQ(lidos, (QStringList {QStringLiteral("MnSistema|Opções Sistema|"), QStringLiteral("MnUsuarios|Usuários|MnSistema"), QStringLiteral("N1|-|MnSistema"), QStringLiteral("MnPermissoes|Permissões|MnSistema"), QStringLiteral("MNEstoque|Estoque|"), QStringLiteral("MNProdutos|Produtos|MNEstoque"), QStringLiteral("MnRelatorios|Relatórios|MNEstoque"), QStringLiteral("MnRelEstoque|Estoque Mínimo|MnRelatorios")}));

    InsereTela(dados, itens);
    usuario(1, "ANA");
    usuario(2, "BIA");
    dados.AjustaPermissoes();
    ver(2, "MNEstoque", "S");
    // A child widget reports isVisible() only when its window is shown, so without this call the
    // last check on the button could not succeed.
    janela.show();
    // BIA may see MNEstoque alone: the Sistema menu disappears, Estoque stays, and its two entries
    // are disabled.
    aplicarMenus(&janela, HabilitaMenus(dados, itens, 2));
    EXPECT_FALSE(sistema->menuAction()->isVisible());
    EXPECT_TRUE(estoque->menuAction()->isVisible());
    EXPECT_FALSE(janela.findChild<QAction*>(QStringLiteral("MNProdutos"))->isEnabled());
    EXPECT_FALSE(rel->menuAction()->isEnabled());
    EXPECT_FALSE(botao->isVisible());

    ver(2, "MNProdutos", "S");
    // A grant in the database does not reach the widgets by itself; the states have to be computed
    // again and applied.
    aplicarMenus(&janela, HabilitaMenus(dados, itens, 2));
    EXPECT_TRUE(janela.findChild<QAction*>(QStringLiteral("MNProdutos"))->isEnabled());
    EXPECT_TRUE(botao->isVisible());
}

// AjustaMenu brings TELAS in line with the current menu: rows of vanished items are deleted
// together with their rights, and the remaining rows end with FLAG 'S'.
TEST_F(Permissoes, AjustaMenuApagaOQueSaiuDoMenu)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    dados.AjustaPermissoes();
    // MnUsuarios is still in the menu, so an empty flag left from before must be set again and
    // must not cost the row its place.
    sql("UPDATE TELAS SET FLAG = NULL WHERE TELA = 'MnUsuarios'");
    auto sem = menu();
    sem.removeAt(3); // MnPermissoes left the program
    AjustaMenu(dados, sem);
    const auto t = telas();
    EXPECT_FALSE(t.contains(QStringLiteral("MnPermissoes")));
    EXPECT_TRUE(t.contains(QStringLiteral("MnUsuarios")));
    for (const auto& campos : t)
        EXPECT_EQ(campos[4], QStringLiteral("S"));
    // ANA had eight rights; the one for MnPermissoes goes with its screen, which leaves seven.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES").toInt(), 7);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Menu Ajusta com sucesso!")});
}

TEST_F(Permissoes, HabilitacoesDaTela)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    usuario(2, "BIA");
    dados.AjustaPermissoes();
    // EDITAR is left out, so the four flags are not all equal and a right read from the wrong
    // column can show up.
    sql("UPDATE PEMISSOES SET VISUALIZAR = 'S', INCLUIR = 'S', EXCLUIR = 'S' WHERE FKUSUARIO = 2 AND "
        "FKTELA = (SELECT CODIGO FROM TELAS WHERE TELA = 'MNProdutos')");
    // The user must be set before Habilitacoes() runs. That call loads the rights into `dados`,
    // where direitosDaTela() then finds them, and also stores the form name in GRUPO of the
    // screen's row.
    dados.idUsuario = 2;
    dados.aMenu = QStringLiteral("MNProdutos");
    dados.Habilitacoes(dados.aMenu, QStringLiteral("frmProdutos"));
    EXPECT_EQ(valor("SELECT GRUPO FROM TELAS WHERE TELA = 'MNProdutos'").toString(), QStringLiteral("frmProdutos"));
    const Direitos d = direitosDaTela(dados);
    EXPECT_TRUE(d.visualizar);
    EXPECT_TRUE(d.incluir);
    EXPECT_FALSE(d.editar);
    EXPECT_TRUE(d.excluir);

    // A form no menu item opened reads no rights: every guarded button stays hidden.
    dados.aMenu.clear();
    // The rights of MNProdutos were loaded just before; this call must leave none of them behind,
    // or the second form would inherit them.
    dados.Habilitacoes(dados.aMenu, QStringLiteral("frmOutra"));
    const Direitos nada = direitosDaTela(dados);
    EXPECT_FALSE(nada.visualizar || nada.incluir || nada.editar || nada.excluir);
}

TEST_F(Permissoes, TelaDePermissoesFiltraPorMenuEMarca)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    // Running this once with ANA alone and again after BIA is added gives ANA full rights and BIA
    // none, a contrast the later counts depend on.
    dados.AjustaPermissoes();
    usuario(2, "BIA");
    dados.AjustaPermissoes();
    PermissoesLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(l.abas(), (QStringList {QStringLiteral("Todos"), QStringLiteral("Sistema"), QStringLiteral("Estoque")}));
    l.selecionarUsuario(2);
    EXPECT_EQ(l.linhas().size(), 8);
    l.selecionarAba(2); // "Estoque": the screens under the second menu-bar menu
    // The five rows are MNEstoque itself and the four screens below it. ASSERT is used because
    // rows are indexed further down.
    ASSERT_EQ(l.linhas().size(), 5);
    // Marks the rows in view, not the whole table. The three counts that follow confirm the reach:
    // BIA's five Estoque screens change, her other screens do not, and ANA keeps her eight.
    l.marcarTodos(PermissoesLogica::Coluna::Visualizar, true);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 2 AND VISUALIZAR = 'S'").toInt(), 5);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES P JOIN TELAS T ON T.CODIGO = P.FKTELA "
                    "WHERE P.FKUSUARIO = 2 AND P.VISUALIZAR = 'S' AND T.PAI <> 1")
                  .toInt(),
              0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 1 AND VISUALIZAR = 'S'").toInt(), 8);

    // The index refers to the filtered list, and the change is written to the database at once.
    // BIA's EDITAR starts at 'N', so two calls take it to 'S' and back.
    l.alternar(0, PermissoesLogica::Coluna::Editar);
    const int tela = l.linhas()[0].fktela;
    EXPECT_EQ(valor("SELECT EDITAR FROM PEMISSOES WHERE FKUSUARIO = 2 AND FKTELA = ?", {tela}).toString().trimmed(), QStringLiteral("S"));
    l.alternar(0, PermissoesLogica::Coluna::Editar);
    EXPECT_EQ(valor("SELECT EDITAR FROM PEMISSOES WHERE FKUSUARIO = 2 AND FKTELA = ?", {tela}).toString().trimmed(), QStringLiteral("N"));
}

TEST_F(Permissoes, JanelaDePermissoesCliqueAlterna)
{
    InsereTela(dados, menu());
    usuario(1, "ANA");
    dados.AjustaPermissoes();
    TfrmPermissoes f(dados, dialogos);
    // The window has to be shown first so that the cell has a real position to click on.
    ASSERT_TRUE(exibir(&f));
    ASSERT_EQ(f.grade()->rowCount(), 8);
    EXPECT_EQ(f.grade()->item(0, 1)->checkState(), Qt::Checked);
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not
    // to the table widget.
    const QRect r = f.grade()->visualItemRect(f.grade()->item(0, 1));
    QWidget* vp = f.grade()->viewport();
    const QPointF ponto = r.center();
    QMouseEvent aperta(QEvent::MouseButtonPress, ponto, vp->mapToGlobal(ponto), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &aperta);
    // A click needs both press and release, as Qt toggles a check box on release. `buttons` is
    // NoButton because nothing is held down any more.
    QMouseEvent solta(QEvent::MouseButtonRelease, ponto, vp->mapToGlobal(ponto), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &solta);
    EXPECT_EQ(f.grade()->item(0, 1)->checkState(), Qt::Unchecked);
    // ANA started with 'S' everywhere, so exactly one 'N' shows that the click was saved and
    // touched a single row.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PEMISSOES WHERE VISUALIZAR = 'N'").toInt(), 1);
}

} // namespace
