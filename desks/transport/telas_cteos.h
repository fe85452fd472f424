#pragma once
// The CT-e OS windows: the browser TfrmConsCTe (a tab of the main window, menu item "MnCTEOS")
// and its modal header editor TfrmCadCTeOS. Thin: the rules are in ConsultaCTeOS and EditorCTeOS;
// the engine and the authority are the road CT-e desk's (dmCTe, autoridadeCTe).
#include "desks/transport/consulta_cteos.h"
#include "desks/transport/editor_cteos.h"
#include "desks/transport/mesa_documentos.h"

#include <QDialog>
#include <QHash>
#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

class TfrmCadCTeOS : public QDialog {
public:
    TfrmCadCTeOS(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EditorCTeOS& logica() { return m_logica; }
    // After novo() or abrir(): the boxes show the row.
    void carregar();
    QWidget* campo(const QString& coluna) const { return m_campos.value(coluna); }
    // F5: what the boxes hold into the row, the checks, the store; closes when stored.
    void gravar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void escolherCidade(bool origem);
    void escrever();

    TDados& m_dados;
    Dialogos& m_dialogos;
    EditorCTeOS m_logica;
    QHash<QString, QWidget*> m_campos;
    QTabWidget* m_paginas = nullptr;
    QPushButton* m_gravar = nullptr;
};

class TfrmConsCTe : public transporte::MesaDe<ConsultaCTeOS> {
public:
    TfrmConsCTe(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    QFrame* painel() const { return m_painel; }
    QTabWidget* folhas() const { return m_folhas; }
    // A box of the voiding ("ANO", "MODELO", "SERIE", "INICIAL", "FINAL", "JUSTIFICATIVA") or
    // letter sheet ("GRUPO", "CAMPO", "VALOR").
    QLineEdit* caixa(const QString& nome) const { return m_inu.contains(nome) ? m_inu.value(nome) : m_cce.value(nome); }
    // The editor opened by F2/F3, for tests; called with the editor instead of showing it.
    std::function<void(TfrmCadCTeOS&)> aoAbrirEditor;
    void acao(int tecla) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizar() override;
    void aposLinha() override { atualizarBotoes(); }

private:
    void atualizarBotoes();
    void abrirEditor(bool novo);
    void enviarInutilizacao();
    void enviarCarta();
    void fecharPainel();

    int m_carta = 0;
    QLineEdit* m_chave = nullptr;
    QFrame* m_painel = nullptr;
    QTabWidget* m_folhas = nullptr;
    QHash<QString, QLineEdit*> m_inu;
    QHash<QString, QLineEdit*> m_cce;
    QPushButton* m_enviarInu = nullptr;
    QPushButton* m_enviarCce = nullptr;
};

void registrarTelasCTeOS();

} // namespace quorel::cte
