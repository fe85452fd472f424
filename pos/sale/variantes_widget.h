#pragma once
// The two pick dialogs of item entry for products sold by variant or by serial number: thin
// windows over GradeLogica and over the text typed. Each is created for one item, shown
// modally and read back.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorel::pos {

class GradeLogica;

// "Grade de Produto": the product's variants ("Descrição", "Preço"), the list focused; Up and
// Down move (the sale screen previews the price), Enter or a double click chooses, Esc leaves
// without a variant.
class TFrmGrade : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGrade(GradeLogica& logica, QWidget* parent = nullptr);
    QTableWidget* grade() const { return m_grade; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void escolher();
    GradeLogica& m_logica;
    QTableWidget* m_grade;
};

// "Serial": "Informe o Serial do Produto", the serial typed and "Confirmar"; Esc closes. The
// sale screen reads edtSerial whichever way the dialog was closed.
class TfrmSerial : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSerial(QWidget* parent = nullptr);
    QLineEdit* edtSerial;
    QPushButton* btnConfirmar;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace quorel::pos
