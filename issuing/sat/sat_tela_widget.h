#pragma once
// "SAT -  Cupom Fiscal Eletrônico" (TfrmSat): the thin window over SatLogica, a tab of the main
// window. Keys: F2 cancel, F3 send all, F4 send one (F2 to F4 with the edit right), F5 reprint,
// F6 report, F9 the search box, F10 the month's closing panel, Enter to the next field, Esc
// closes the panel or, after a confirmation, the screen. Up and down in the search box move the
// list; a double click on a document shows its items, on an item opens its product.
#include "issuing/sat/sat_tela.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace quorel::issuing {

class TfrmSat : public QWidget {
    Q_OBJECT
public:
    TfrmSat(TDados& dados, Dialogos& dialogos, TDMSat& sat, QWidget* parent = nullptr);
    SatLogica& logica() { return m_logica; }

    QTableWidget* grade() const { return m_grade; }
    QTableWidget* gradeItens() const { return m_itens; }
    QLineEdit* edtLoc() const { return m_loc; }
    QTabBar* abasSituacao() const { return m_situacoes; }
    QTabWidget* paginas() const { return m_paginas; }
    QGroupBox* painelMes() const { return m_painel; }
    QPushButton* botao(int tecla) const; // Qt::Key_F2 ... Key_F10
    QPushButton* btnGerar() const { return m_gerar; }
    QPushButton* btnEnviarEmail() const { return m_enviarEmail; }
    QComboBox* cbContador() const { return m_contador; }
    QLineEdit* edtArquivo() const { return m_arquivo; }
    QLabel* rotuloTotal() const { return m_total; }
    QLabel* rotuloChave() const { return m_chave; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void mostrarItens();
    void lerPeriodo();
    void titulo(int coluna);
    void acao(QPushButton* b, const std::function<void()>& f);
    void abrirPainel();
    void ajustarColunas();

    TDados& m_dados;
    Dialogos& m_dialogos;
    SatLogica m_logica;
    bool m_mostrado = false;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QLineEdit* m_loc = nullptr;
    QLabel *m_legenda = nullptr, *m_total = nullptr, *m_chave = nullptr, *m_totalItens = nullptr, *m_totalDoc = nullptr;
    QTabBar* m_situacoes = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableWidget *m_grade = nullptr, *m_itens = nullptr;
    QPushButton *m_cancelar = nullptr, *m_todos = nullptr, *m_individual = nullptr, *m_imprimir = nullptr,
                *m_relatorio = nullptr, *m_fecharMes = nullptr, *m_filtrar = nullptr;
    QGroupBox* m_painel = nullptr;
    QComboBox* m_contador = nullptr;
    QLineEdit *m_arquivo = nullptr, *m_caminho = nullptr;
    QPushButton *m_gerar = nullptr, *m_enviarEmail = nullptr, *m_sair = nullptr;
    QProgressBar* m_barra = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace quorel::issuing
