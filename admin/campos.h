#pragma once
// The settings screens as data: each page is a table of fields (column, caption, kind, the
// choices of a list), read by one page builder (campos_widget.h) that places a caption and a
// control per field and binds them to a source of values. The installation and terminal
// screens are these tables plus the few actions of their own.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

namespace quorel::admin {

enum class TipoCampo {
    Texto, // free text
    Senha, // a credential: typed masked, stored enciphered by the source
    Inteiro, // whole number; empty stores NULL
    Decimal, // two decimals, typed the Brazilian way ("0,70")
    Marca, // check box: "S" ticked, "N" not
    Lista, // one of the choices
    ListaEditavel, // one of the choices, or any text typed
    Radio, // one of the choices as radio buttons
    Pasta, // a folder, with a button that opens the folder chooser
    Arquivo, // a file, with a button whose action the source gives
    Botao, // a button alone: `coluna` names its action
    Nota, // a caption alone (a remark on the page)
    Quadro, // a read-only box of lines the source gives (valorCampo: a QStringList)
};

// A choice of a list: the value stored and the text shown.
struct Opcao {
    const char* valor;
    const char* texto;
};

// Which of the rows behind a screen a field belongs to (a screen may edit several rows).
enum class Origem {
    Principal,
    Instalacao,
    Sped,
    Conexao
};

struct Campo {
    const char* coluna;
    const char* rotulo;
    TipoCampo tipo = TipoCampo::Texto;
    std::span<const Opcao> opcoes = {};
    int maximo = 0; // characters accepted (0: as the column allows)
    const char* grupo = nullptr; // caption of the group box the field sits in
    Origem origem = Origem::Principal;
    int largura = 1; // grid columns the control spans
    bool oculto = false; // kept in the row, read and written, never shown

    QString nome() const { return QString::fromLatin1(coluna); }
    QString legenda() const { return QString::fromUtf8(rotulo); }
};

// How a group box of a page is laid out (groups not listed take the page's defaults).
struct Grupo {
    const char* nome;
    int colunas = 2; // caption/control pairs per line inside the box
    bool inteiro = false; // the box takes the page's whole width
};

// One page (a tab) of a screen. Pages may hold sub-pages instead of fields.
struct Pagina {
    const char* titulo;
    std::span<const Campo> campos = {};
    std::span<const Pagina> subpaginas = {};
    int colunas = 2; // caption/control pairs per line
    const char* emConstrucao = nullptr; // a page not built yet shows this text instead
    int colunasGrupos = 1; // group boxes side by side
    std::span<const Grupo> grupos = {};

    QString legenda() const { return QString::fromUtf8(titulo); }
};

// The text of a stored choice ("" when the value is not among them).
QString textoDaOpcao(std::span<const Opcao> opcoes, const QVariant& valor);
// The position of a stored value among the choices (-1 when absent). Values are compared as
// trimmed text, so a SMALLINT 1 matches the choice "1".
int indiceDaOpcao(std::span<const Opcao> opcoes, const QVariant& valor);

// Where the bound controls read and write: the logic class of a screen.
class FonteCampos {
public:
    virtual ~FonteCampos() = default;
    virtual QVariant valorCampo(const Campo& campo) const = 0;
    // Throws Erro with the message when the value is refused; the control shows the old value.
    virtual void definirCampo(const Campo& campo, const QVariant& valor) = 0;
    // The button of a file or folder field, or a button field: true when values changed.
    virtual bool acaoCampo(const Campo& campo) = 0;
    // Whether the fields accept input at all (a screen with no row to edit says no).
    virtual bool editavel() const { return true; }
    // Characters a text field accepts (0: no limit).
    virtual int tamanhoMaximo(const Campo& campo) const { return campo.maximo; }
    // The choices of an editable list whose table has none (found when the screen opens).
    virtual QStringList opcoesDinamicas(const Campo&) const { return {}; }
    // The focus left a field's control: true when other values changed because of it.
    virtual bool saiuCampo(const Campo&) { return false; }
};

} // namespace quorel::admin
