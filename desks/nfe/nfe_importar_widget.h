#pragma once
// "Importar" (TfrmImportarNFe): the modal dialog over ImportarNFeLogica that the NF-e editor's
// "F6 | Importar" opens. F2 sales, F3 quotes, F4 purchase returns, F5 sale returns (the pages'
// tabs are hidden: the keys and buttons are the way between them); F9 fills the list, F10
// imports, Esc closes. In the sale and quote lists a double click or Space toggles a row's
// selection and the check box marks or clears them all. Enter moves from field to field.
#include "desks/nfe/nfe_importar.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace quorel::issuing {

class TfrmImportarNFe : public QDialog {
    Q_OBJECT
public:
    TfrmImportarNFe(TDados& dados, Dialogos& dialogos, EditorNFe& editor, QWidget* pai = nullptr);
    ImportarNFeLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtNome() const { return m_nome; }
    QLabel* titulo() const { return m_titulo; }
    void mostrarOrigem(OrigemImportacao o);
    void pesquisar();
    void importar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();

    ImportarNFeLogica m_logica;
    Dialogos& m_dialogos;
    QLabel* m_titulo = nullptr;
    QLineEdit *m_numero = nullptr, *m_nome = nullptr;
    QDateEdit *m_de = nullptr, *m_ate = nullptr;
    QCheckBox* m_todos = nullptr;
    QTableWidget* m_grade = nullptr;
    bool m_escolheu = false;
};

} // namespace quorel::issuing
