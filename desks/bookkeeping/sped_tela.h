#pragma once
// The two SPED windows over GeracaoSped: "Sped Fiscal " (TFrmSpedSf) and "Sped Contribuições"
// (TFrmSpedSP). Company (the login one), accountant, period (the last closed month; a month not
// over ends today), type, "Sem Movimento" and the inventory option or the receipt number; the
// file's full path follows the period. While the file is written a bar counts the month's
// documents written; after a run the conference (errors, what was left for the accountant) and
// the figures of the assessment show on the window. F2 generates, F8 opens
// the folder of the tax files, Esc closes, Enter moves to the next field (the keys reach the
// window whatever field has focus). A missing accountant offers the accountant's register.
#include "desks/bookkeeping/sped_geracao.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quorel {

void registrarTelasSped();

class TelaSped : public QDialog {
    Q_OBJECT
public:
    TelaSped(TDados& dados, Dialogos& dialogos, GeracaoSped::Arquivo tipo, QWidget* pai, const QDate& hoje = QDate::currentDate());
    GeracaoSped& logica() { return m_logica; }
    void btnExecuteClick();
    void dtIniExit();
    void dtFimExit();
    void NomeCaminho();
    void abrirPastaClick();
    // The accountants of the list, again (after the register was opened).
    void carregarContadores();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool tecla(int key);
    // The fields into the run.
    void lerCampos();

    TDados& m_dados;
    GeracaoSped m_logica;
    QComboBox *m_empresa = nullptr, *m_contador = nullptr, *m_tipo = nullptr;
    QDateEdit *m_ini = nullptr, *m_fim = nullptr;
    QLineEdit *m_arquivo = nullptr, *m_recibo = nullptr;
    QCheckBox *m_semMovimento = nullptr, *m_inventario = nullptr;
    QPushButton *m_executar = nullptr, *m_sair = nullptr, *m_abrirPasta = nullptr;
    QPlainTextEdit* m_erros = nullptr;
    QLabel* m_resumo = nullptr;
    QProgressBar* m_progresso = nullptr;
    QDate m_hoje;
};

class TFrmSpedSf : public TelaSped {
    Q_OBJECT
public:
    TFrmSpedSf(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr, const QDate& hoje = QDate::currentDate());
};

class TFrmSpedSP : public TelaSped {
    Q_OBJECT
public:
    TFrmSpedSP(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr, const QDate& hoje = QDate::currentDate());
};

} // namespace quorel
