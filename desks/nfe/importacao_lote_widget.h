#pragma once
// The batch import windows ("Importar Compra em Lote", "Importar XML de NFCe", "Importar XML de
// NFe"), one design over ImportacaoXml: the folder ("Caminho"), the pages "Notas" and "Erros",
// for purchases also the entry date ("Data de Entrada", today, editable) and the page "Estoque"
// with what the last run moved in stock, the buttons "Importar Todos", "Importar Individual" and "Processar" with a progress bar. F3 runs
// the kind's own choosing button, Delete removes the selected file, Esc closes.
// registrarImportacaoLote() puts the three in the program's menu.
#include "desks/nfe/importacao_lote.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace quorel::issuing {

void registrarImportacaoLote();

class TfrmImportaXmlLote : public QDialog {
    Q_OBJECT
public:
    TfrmImportaXmlLote(TDados& dados, Dialogos& dialogos, TipoImportacaoXml tipo, QWidget* pai = nullptr);
    ImportacaoXml& logica() { return m_logica; }
    QListWidget* notas() const { return m_notas; }
    QListWidget* erros() const { return m_erros; }
    QListWidget* estoque() const { return m_estoque; }
    QDateEdit* dataEntrada() const { return m_entrada; }
    QTabWidget* paginas() const { return m_paginas; }
    QPushButton* processar() const { return m_processar; }
    void importarTodos();
    void importarIndividual();
    void executar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    ImportacaoXml m_logica;
    QLineEdit* m_caminho = nullptr;
    QTabWidget* m_paginas = nullptr;
    QListWidget* m_notas = nullptr;
    QListWidget* m_erros = nullptr;
    QListWidget* m_estoque = nullptr;
    QDateEdit* m_entrada = nullptr;
    QProgressBar* m_progresso = nullptr;
    QPushButton* m_todos = nullptr;
    QPushButton* m_individual = nullptr;
    QPushButton* m_processar = nullptr;
};

} // namespace quorel::issuing
