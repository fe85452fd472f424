#pragma once
// Screens and permissions: every menu item is a row of TELAS, every user has one row of rights
// per screen in PEMISSOES. The main window hands its menu over as plain data (ItemMenu), so the
// rules are tested without widgets; aplicarMenus() then applies the result to the real menu.
//
// The order of a system load:
//   auto itens = itensDoMenu(menuBar());            // or built by hand
//   InsereTela(dados, itens);
//   dados.AjustaPermissoes();
//   aplicarMenus(this, HabilitaMenus(dados, itens, dados.idUsuario));
#include "app/data/dados.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QMenuBar;
class QTableWidget;
class QTabBar;
class QListWidget;
class QCheckBox;

namespace quorel {

class Dialogos;

// One menu item as the main window describes it. `pai` is the object name of the menu it stands
// in (empty for the menus of the menu bar); `legenda` "-" marks a separator. Items come in menu
// order: menu-bar menus in bar order, items in their menu's order.
struct ItemMenu {
    QString nome;
    QString legenda;
    QString pai;
    bool visivel = true;
};

// What the user may do with one item after the permission pass.
struct EstadoMenu {
    QString nome;
    int nivel = 0; // 0 menu-bar menu, 1..3 deeper items
    bool visivel = true; // menu-bar menus: shown only with the view right
    bool habilitado = true; // items of levels 1 to 3: enabled only with the view right
};

// The rights of one screen (first row of qryPermissoesBotao).
struct Direitos {
    bool visualizar = false;
    bool incluir = false;
    bool editar = false;
    bool excluir = false;
};

// Each character of "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ" becomes the one at the same position of
// "aaeouaoaeioucuAAEOUAOAEIOUCU"; every other character stays.
QString RemoveAcento(const QString& texto);

// Level (0..3, -1 when deeper or unknown) and PAI (position of the item's menu-bar menu) of
// every item, by name.
struct PosicaoMenu {
    int nivel = -1;
    int pai = -1;
};
QHash<QString, PosicaoMenu> posicoesDoMenu(const QList<ItemMenu>& itens);

// Registers every non-separator item of levels 0 to 3 in TELAS (update or insert matching the
// code; a new item gets the next key), all in one transaction. Throws Erro with the database's
// message on failure (nothing is written then).
void InsereTela(TDados& dados, const QList<ItemMenu>& itens);

// The view right of every screen for one user: TELAS.TELA -> VISUALIZAR = 'S'. A screen without
// a row is absent from the map.
QHash<QString, bool> direitosDeVer(TDados& dados, int usuario);

// DesabilitaMenus + HabilitaMenus: the state of every item of levels 0 to 3.
QList<EstadoMenu> HabilitaMenus(TDados& dados, const QList<ItemMenu>& itens, int usuario);

// The tool buttons of the main window and the menu item each one follows (visible = the item
// is enabled): {"btnPessoas", "MnPessoas"}, ...
const QList<std::pair<QString, QString>>& botoesDoMenu();

// "Ajusta Menu": drops the TELAS rows of items no longer in the menu, leaves FLAG 'S' on every
// remaining row and shows "Menu Ajusta com sucesso!".
void AjustaMenu(TDados& dados, const QList<ItemMenu>& itens);

// The rights of the screen the last Habilitacoes() opened.
Direitos direitosDaTela(TDados& dados);

// --- widget helpers --------------------------------------------------------------------------

// The menu of a menu bar as ItemMenu rows. Menus are named by their QMenu's objectName (or, when
// empty, by their action's), items by their QAction's objectName; separators are listed with
// caption "-"; "&" accelerators are dropped from captions.
QList<ItemMenu> itensDoMenu(QMenuBar* barra);

// Applies HabilitaMenus' result to the QMenu / QAction objects found by objectName under
// `raiz` (a main window or its menu bar), and shows each tool button of botoesDoMenu() found
// under `raiz` only when its item is enabled.
void aplicarMenus(QWidget* raiz, const QList<EstadoMenu>& estados);

// --- permissions screen ----------------------------------------------------------------------

// Logic of the permissions screen: users, their rights, the menu tabs and the four check
// columns. Every change is written at once (one transaction per click).
class PermissoesLogica {
public:
    struct Linha {
        int fktela = 0;
        QString nome;
        int pai = 0;
        QString visualizar, incluir, editar, excluir;
    };
    enum class Coluna {
        Visualizar,
        Incluir,
        Editar,
        Excluir
    };

    PermissoesLogica(TDados& dados, Dialogos& dialogos);

    // Reopens the users and the tab list ("Todos" then each menu-bar menu without its first two
    // characters); selects "Todos" and the first user.
    void abrir();
    QList<std::pair<int, QString>> usuarios() const { return m_usuarios; }
    QStringList abas() const { return m_abas; }
    void selecionarUsuario(int codigo);
    int usuario() const { return m_usuario; }
    // 0 = "Todos"; n shows the screens whose PAI is n - 1.
    void selecionarAba(int indice);
    int aba() const { return m_aba; }
    // The rows of the selected user under the selected tab, by screen name.
    const QList<Linha>& linhas() const { return m_linhas; }
    // A click on a check cell: 'S' becomes 'N', anything else 'S'.
    void alternar(int linha, Coluna coluna);
    // A check box above the column: every row shown gets 'S' (marcado) or 'N'.
    void marcarTodos(Coluna coluna, bool marcado);

private:
    void recarregar();
    static QString nomeColuna(Coluna c);

    TDados& m_dados;
    Dialogos& m_dialogos;
    QList<std::pair<int, QString>> m_usuarios;
    QStringList m_abas;
    int m_usuario = 0;
    int m_aba = 0;
    QList<Linha> m_linhas;
};

// "Permissões": users on the left, the tab strip of menus, the rights grid with four check
// columns and the four "mark all" boxes; Esc closes.
class TfrmPermissoes : public QDialog {
    Q_OBJECT
public:
    TfrmPermissoes(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    PermissoesLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QListWidget* listaUsuarios() const { return m_usuarios; }
    QTabBar* abas() const { return m_abas; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();

    TDados& m_dados;
    PermissoesLogica m_logica;
    QListWidget* m_usuarios = nullptr;
    QTabBar* m_abas = nullptr;
    QTableWidget* m_grade = nullptr;
    QList<QCheckBox*> m_marcar;
    bool m_mostrando = false;
};

} // namespace quorel
