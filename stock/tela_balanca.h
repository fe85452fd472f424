#pragma once
// "Balança": the scale load files from the product register, a thin modal window over
// BalancaLogica (balanca_carga.h). Enter moves on, F2 chooses the folder, F5 generates, Esc closes.
#include "stock/balanca_carga.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorel::estoque {

class TfrmBalanca : public QDialog {
    Q_OBJECT
public:
    TfrmBalanca(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    BalancaLogica& logica() { return m_logica; }
    QComboBox* cbxModelo() const { return m_modelo; }
    QLineEdit* edtDiretorio() const { return m_diretorio; }
    QLabel* lblStatus() const { return m_status; }
    QProgressBar* progresso() const { return m_progresso; }
    QPushButton* btnGerarArquivo() const { return m_gerar; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void escolherDiretorio();
    void gerar();

    BalancaLogica m_logica;
    TDados& m_dados;
    QComboBox* m_modelo = nullptr;
    QLineEdit* m_diretorio = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progresso = nullptr;
    QPushButton *m_escolher = nullptr, *m_gerar = nullptr, *m_fechar = nullptr;
};

} // namespace quorel::estoque
