#pragma once
// The "IBPT" window over IBPTLogica: the file under "Caminho do Arquivo" ("..." picks it, Enter or
// F5 imports it), the file's version, validity, key and source, and two pages: "Dados importados"
// (the IBPT table, read-only, by code) and "Erros" (the rejected lines). Esc closes it.
#include "desks/bookkeeping/ibpt_importacao.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quorel {

class ModeloIBPT;

void registrarTelasEscrituracao();

class TfrmIBPT : public QDialog {
    Q_OBJECT
public:
    TfrmIBPT(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmIBPT() override;
    IBPTLogica& logica() { return m_logica; }
    void btnArquivoClick();
    void btnAtualizarClick();
    // The grid read again from the table.
    void carregarGrade();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    TDados& m_dados;
    IBPTLogica m_logica;
    QLineEdit* m_arquivo = nullptr;
    QPushButton* m_atualizar = nullptr;
    QLabel *m_versao = nullptr, *m_vigencia = nullptr, *m_chave = nullptr, *m_fonte = nullptr, *m_quantidade = nullptr;
    QProgressBar* m_progresso = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    ModeloIBPT* m_modelo = nullptr;
    QPlainTextEdit* m_erros = nullptr;
};

} // namespace quorel
