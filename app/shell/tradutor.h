#pragma once
// Screen translation. With EMPRESA.MULTI_IDIOMA = "S" the texts of a screen's controls are
// recorded once in TRADUTOR (screen, control, Portuguese text) and replaced on every activation
// by the translations of the active language (the current row of qryIdiomas).
//
// The controls visited under a screen, by objectName: QLineEdit (text), QLabel and buttons
// (text), pages of a QTabWidget (tab text), QAction (menu items) and QMenu (title); the columns
// of an item view are keyed "<view name>.<field>", the field being the header's Qt::UserRole
// data (views without it are skipped).
//
// Every screen's activation: TDados::GetComponentes(this). F1 in the main window (with the flag
// on): TDados::SetComponentes(tela), then TfrmTradutor.
//
// Qt's own texts use its pt_BR catalogues and the default locale is pt_BR (carregarTraducoesQt).
#include "app/data/dados.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QTableWidget;

namespace quorel {

class Dialogos;

// Qt's own texts (dialog buttons, context menus, "Mostrar detalhes...") in Brazilian Portuguese,
// and dates and numbers shown the Brazilian way whatever the machine's locale. Call once, after
// the application object exists. False when Qt's pt_BR translation files are not installed
// (the locale is set all the same).
bool carregarTraducoesQt();
// Before the application object: the system locale Qt reads (the dates of the file dialog's
// list) made Brazilian when the machine's is not Portuguese.
void prepararLocalBrasileiro();

struct TextoTela {
    QString objeto;
    QString texto;
};

// The translatable texts of a screen, in the order of its children.
QList<TextoTela> textosDaTela(QWidget* tela);
// Replaces the text of every control named in `traducoes`.
void aplicarTextos(QWidget* tela, const QList<TextoTela>& traducoes);

class TradutorLogica {
public:
    struct Linha {
        int codigo = 0;
        QString objeto;
        QString textoPtBr;
        QString textoTraduzido;
    };
    explicit TradutorLogica(TDados& dados);
    // EMPRESA.MULTI_IDIOMA of the current company is "S".
    bool ativo();
    // CODIGO of the active language (qryIdiomas opened by description when closed); 1 when
    // there is none.
    int idiomaAtivo();
    QList<std::pair<int, QString>> idiomas();
    // The rows recorded for a screen and language, in key order.
    QList<Linha> linhas(const QString& tela, int idioma);
    // The non-blank translations of a screen in the active language.
    QList<TextoTela> traducoes(const QString& tela);
    // Records one text unless already recorded or blank.
    void cadastrar(const QString& tela, int idioma, const QString& objeto, const QString& texto);
    // Saves a typed translation.
    void traduzir(int codigo, const QString& texto);

private:
    TDados& m_dados;
};

// "Tradutor": the language picker and the grid of Portuguese and translated texts of the screen
// held in TDados::vForm. A translation is saved when its cell is edited.
class TfrmTradutor : public QDialog {
    Q_OBJECT
public:
    TfrmTradutor(TDados& dados, QWidget* parent = nullptr);
    QComboBox* cbIdioma() const { return m_idioma; }
    QTableWidget* grade() const { return m_grade; }
    void Filtra();

private:
    TDados& m_dados;
    TradutorLogica m_logica;
    QComboBox* m_idioma = nullptr;
    QTableWidget* m_grade = nullptr;
    bool m_carregando = false;
};

} // namespace quorel
