#pragma once
// The main window's menu as data: every item with its name (also its key in TELAS, on which the
// users' rights hang), its caption, the menu it stands in and its shortcut; and the row of tool
// buttons. The window builds its menu bar from these tables, and the screen registration and
// the permission pass read the same tables, so the rules are tested without a window.
//
// Screens are registered by the subsystems that build them (registrarTela); a menu item whose
// screen nobody registered answers "Em construção".
//
// A screen command is refused, with a message, for a user without the item's view right, whatever
// reached it (a menu, a tool button, a shortcut).
#include "app/shell/permissoes.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace quorel {

class Dialogos;
class TDados;

// How a command opens its screen.
enum class ModoTela {
    Aba, // a tab of the main window (one tab per screen)
    Modal, // a dialog created for the purpose, shown modally and released
    Relatorio, // a report template of the Relatorio folder
    Acao, // a command of the main window itself (exit, user switch, ...)
    Nenhum, // the item only carries a right
};

struct EntradaMenu {
    QString nome; // object name; TELAS.TELA
    QString legenda; // caption; "-" is a separator
    QString pai; // the menu it stands in; empty for the menus of the menu bar
    QString atalho; // shortcut in QKeySequence's portable text, or empty
    ModoTela modo = ModoTela::Nenhum;
    bool aMenu = false; // the command sets TDados.aMenu to the item's name
    bool visivel = true; // SoftHouse1 is hidden and nothing shows it
    // What the command hands the screen besides aMenu (read by the screen registered for it):
    int aTag = 0; // TDados.aTag set before the screen opens (0: left as it is)
    int tagTela = 0; // the tag the screen is created with (0: none)
    QString vtipo; // the kind of a shared parameter screen ("1".."4")
    QString tela; // TDados.tela set before the screen opens (empty: left as it is)
};

struct BotaoFerramenta {
    QString nome; // object name of the button
    QString legenda;
    QString item; // the menu item whose command the button runs
};

// Every menu-bar menu and item, in menu order (menu-bar menus in bar order, each followed by
// its items).
const QList<EntradaMenu>& tabelaMenu();
// The tool buttons, left to right. "Sair" and "Fecha Abas" run the window's own commands.
const QList<BotaoFerramenta>& tabelaBotoes();
// The entry of a name, or nullptr.
const EntradaMenu* entradaMenu(const QString& nome);
// The table in the form the screen registration and the permission pass take.
QList<ItemMenu> itensDaTabela();

// The text shown by a command whose screen is not built yet.
QString mensagemEmConstrucao(const QString& legenda);

// --- screens registered by the subsystems --------------------------------------------------------

// Creates a screen: a dialog for modal items, a widget for tabs. The owner/parent is given.
using FabricaTela = std::function<QWidget*(TDados& dados, Dialogos& dialogos, QWidget* pai)>;

struct TelaRegistrada {
    QString classe; // the screen's class name: one tab per class
    FabricaTela fabrica;
};

// Registers the screen a menu item opens. The item's mode (tab or modal) comes from the menu table.
// Two items open one of two screens by the company's settings; their second screen is
// registered under the variant's name: "MnNFCe" + kVarianteSat (the company issues CF-e) and
// "MNServicos" + kVarianteRoupa (a garment shop). A screen registered again replaces the former.
void registrarTela(const QString& item, const QString& classe, FabricaTela fabrica);
inline constexpr const char* kVarianteSat = ":SAT";
inline constexpr const char* kVarianteRoupa = ":Roupa";
// The frame the main window shows on its centre for users with the dashboard.
inline constexpr const char* kTelaDashboard = ":Dashboard";
// The registered screen of an item, or nullptr.
const TelaRegistrada* telaRegistrada(const QString& item);
void removerTela(const QString& item);

} // namespace quorel
