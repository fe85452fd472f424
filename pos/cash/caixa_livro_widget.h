#pragma once
// "Caixa" (tab) and "Lançamento Financeiro" (dialog): thin screens over CaixaLivroLogica and
// LancamentoCaixaLogica.
#include "pos/cash/caixa_livro.h"
#include "pos/cash/lancamento_caixa.h"
#include "pos/cash/telas_comum.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace quorel::pos {

class TfrmCadCaixa : public DialogoLancamento {
    Q_OBJECT
public:
    // codigo 0: a new entry.
    TfrmCadCaixa(TDados& dados, Dialogos& dialogos, int codigo, QWidget* parent = nullptr);
    LancamentoCaixaLogica& logica() { return m_logica; }
    void btnGravarClick() override;

protected:
    bool sair() override { return m_logica.sair(); }

private:
    void ler();
    void mostrar();
    LancamentoCaixaLogica m_logica;
    QLineEdit *m_codigo, *m_emissao, *m_historico, *m_entrada, *m_saida, *m_documento, *m_empresa;
    QComboBox *m_plano, *m_conta, *m_forma;
};

class TfrmCaixa : public QWidget {
    Q_OBJECT
public:
    TfrmCaixa(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    CaixaLivroLogica& logica() { return m_logica; }
    QLineEdit* edtLoc() const { return m_loc; }
    QTableWidget* grade() const { return m_grade; }
    // Runs the search the typed keys asked for (the screen waits for a pause in typing).
    void pesquisar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void lerFiltro(); // the period, account and search text as typed, into the logic
    void titulo(int coluna);
    void imprimir();
    TDados& m_dados;
    Dialogos& m_dialogos;
    CaixaLivroLogica m_logica;
    bool m_mostrado = false;
    QLineEdit *m_inicio, *m_fim, *m_loc;
    QComboBox* m_conta;
    QLabel *m_legenda, *m_anteriorRotulo, *m_anterior, *m_entrada, *m_saida, *m_saldo;
    QTableWidget* m_grade;
    QPushButton *m_novo, *m_alterar, *m_imprimir, *m_atualizar, *m_excluir, *m_filtrar;
    QTimer* m_espera;
};

} // namespace quorel::pos
