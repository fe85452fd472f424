#pragma once
// TfrmTerminais: the window of the terminal settings over TerminaisLogica. The terminals are
// listed on the left (Ins adds one, whose name is typed in the list); the pages "Configurações",
// "Balanças", "SAT" and "TEF / POS" edit the selected one. F10 saves and closes, Esc saves and
// closes, F4 deletes; in the closing-action list "Opção" F5 also saves.
#include "admin/terminais.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace quorel {
class TDados;
}

namespace quorel::admin {

class PaginasCampos;

class TfrmTerminais : public QDialog {
    Q_OBJECT
public:
    TfrmTerminais(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmTerminais() override;

    TerminaisLogica& logica() { return m_logica; }
    PaginasCampos& campos() { return *m_campos; }
    QListWidget* lista() const { return m_lista; }
    QTabWidget* paginas() const { return m_paginas; }
    QPushButton* btnGravar() const { return m_gravar; }
    QPushButton* btnSair() const { return m_sair; }
    QPushButton* btnExcluir() const { return m_excluir; }
    QPushButton* btnNovo() const { return m_novo; }

    void gravar();
    void excluir();
    void novo();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void mostrarLista();
    void selecionou(int linha);
    void nomeDigitado(QListWidgetItem* item);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TerminaisLogica m_logica;
    PaginasCampos* m_campos = nullptr;
    QListWidget* m_lista = nullptr;
    QTabWidget* m_paginas = nullptr;
    QPushButton *m_gravar = nullptr, *m_sair = nullptr, *m_excluir = nullptr, *m_novo = nullptr;
    bool m_mostrando = false;
    bool m_saindo = false;
};

} // namespace quorel::admin
