#pragma once
// The maintenance windows, thin over manutencao.h and atualizador.h:
// - TfrmBackup " Backup": origin, destination folder (chooser) and file, the service's memo;
//   F10 runs, Esc leaves, Enter moves to the next control.
// - TfrmScript "Script": the SQL text; F10 asks for a backup first and runs the script only after
//   one that succeeded, in a transaction of its own.
// - TFrmAtualiza " Atualizador Automático": "Baixar Atualização" (F10) runs the update with its
//   progress; without a configured address it says so.
#include "admin/atualizador.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::admin {

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    TfrmBackup(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // Runs the backup into the file shown; true when it was made.
    bool executar();
    bool sucesso() const { return m_sucesso; }
    QLineEdit* edtbanco() const { return m_origem; }
    QLineEdit* pasta() const { return m_pasta; }
    QLineEdit* arquivo() const { return m_arquivo; }
    QPlainTextEdit* memo() const { return m_memo; }
    void escolherPasta();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void propor();
    TDados& m_dados;
    Dialogos& m_dialogos;
    QLineEdit* m_origem;
    QLineEdit* m_pasta;
    QLineEdit* m_arquivo;
    QPlainTextEdit* m_memo;
    QPushButton* m_executar;
    bool m_sucesso = false;
};

class TfrmScript : public QDialog {
    Q_OBJECT
public:
    TfrmScript(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // The backup asked before the script; by default the backup window, modal. True: a backup
    // was made.
    std::function<bool()> fazerBackup;
    void executar();
    QPlainTextEdit* MemoSql() const { return m_sql; }
    QLabel* lblMsg() const { return m_msg; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QPlainTextEdit* m_sql;
    QLabel* m_msg;
};

class TFrmAtualiza : public QDialog {
    Q_OBJECT
public:
    TFrmAtualiza(TDados& dados, Dialogos& dialogos, ConfigPacote config, QString pasta, QWidget* pai = nullptr);
    TModelUpdate::Resultado baixar();
    QLabel* lbStatus() const { return m_status; }
    QProgressBar* pbDownload() const { return m_barra; }
    QPushButton* btnDepois() const { return m_baixar; }
    // The keys the package's signature is checked against (the release keys; tests give theirs).
    ChavesPublicas chavesPublicas = chavesDeLiberacao();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ConfigPacote m_config;
    QString m_pasta;
    QLabel* m_rotulo;
    QLabel* m_status;
    QProgressBar* m_barra;
    QPushButton* m_baixar;
};

void registrarTelasManutencao();

} // namespace quorel::admin
