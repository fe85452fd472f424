#pragma once
// The windows of the stock maintenance tools, each a thin widget over its logic class
// (saldos.h, manutencao.h, etiquetas.h): keys, fields and grids; the work is the logic's.
#include "stock/etiquetas.h"
#include "stock/manutencao.h"
#include "stock/saldos.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace quorel::estoque {

class ModeloGrade;

// "Estoque - Ajusta Saldo" (real or fiscal) and "Zera Estoque Negativo": a progress bar and
// "Executar"; Esc closes. After a rebuild the products whose balance it changed are listed with
// the balance they had and the one their documents give.
class TfrmAcertaSaldo : public QDialog {
    Q_OBJECT
public:
    // `zerar`: the zeroing of negatives instead of the rebuild.
    TfrmAcertaSaldo(TDados& dados, Dialogos& dialogos, int modo, bool zerar, QWidget* pai = nullptr);
    QPushButton* executar() const { return m_executar; }
    QProgressBar* progresso() const { return m_progresso; }
    QTableWidget* corrigidos() const { return m_corrigidos; }

private:
    void rodar();
    void mostrarCorrigidos();
    AcertaSaldoLogica m_saldo;
    ZeraNegativoLogica m_zera;
    Dialogos& m_dialogos;
    bool m_zerar;
    QPushButton* m_executar = nullptr;
    QProgressBar* m_progresso = nullptr;
    QLabel* m_resumo = nullptr;
    QTableWidget* m_corrigidos = nullptr;
};

// "Histórico de Produtos": the product, the period, F4 prints.
class TfrmHistoricoProduto : public QDialog {
    Q_OBJECT
public:
    TfrmHistoricoProduto(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    HistoricoLogica& logica() { return m_logica; }
    QComboBox* produtos() const { return m_nome; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void imprimir();
    HistoricoLogica m_logica;
    Dialogos& m_dialogos;
    QLineEdit* m_codigo = nullptr;
    QComboBox* m_nome = nullptr;
    QCheckBox* m_usaPeriodo = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
};

// "Inventário": reference date, book, current-stock box, F3 generates, F4 prints; Enter on a row
// edits its quantity.
class TFrmInventario : public QDialog {
    Q_OBJECT
public:
    TFrmInventario(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    InventarioLogica& logica() { return m_logica; }
    QTableView* grade() const { return m_grade; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void gerar();
    InventarioLogica m_logica;
    Dialogos& m_dialogos;
    ModeloGrade* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QLineEdit *m_livro = nullptr, *m_busca = nullptr;
    QDateEdit* m_data = nullptr;
    QCheckBox* m_atual = nullptr;
    QPushButton* m_gerar = nullptr;
    QProgressBar* m_progresso = nullptr;
};

// "Fabricar Produto": the productions of a period; a new one typed in the line under the grid
// (product by code or name, quantity, NF-e), Enter saves; Del deletes the current one.
class TfrmFabricar : public QDialog {
    Q_OBJECT
public:
    TfrmFabricar(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    FabricarLogica& logica() { return m_logica; }
    QLineEdit* produto() const { return m_produto; }
    QLineEdit* quantidade() const { return m_qtd; }
    QLineEdit* nfe() const { return m_nfe; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void gravar();
    void atualizar();
    FabricarLogica m_logica;
    Dialogos& m_dialogos;
    ModeloGrade* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QLineEdit *m_busca = nullptr, *m_produto = nullptr, *m_qtd = nullptr, *m_nfe = nullptr;
    QLabel* m_descricao = nullptr;
    int m_codigoProduto = 0;
};

// "Ajusta Preço": the active products; the current row's prices edited in the fields under the
// grid, the cost and sale price worked out as they are typed; Enter past the sale price saves.
class TFrmAjustaPreco : public QDialog {
    Q_OBJECT
public:
    TFrmAjustaPreco(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    AjustaPrecoLogica& logica() { return m_logica; }
    QLineEdit* campo(int i) const { return m_campos[i]; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carregarLinha();
    void recalcular(int campo);
    void gravar();
    AjustaPrecoLogica m_logica;
    Dialogos& m_dialogos;
    ModeloGrade* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QLineEdit* m_busca = nullptr;
    QComboBox* m_coluna = nullptr;
    QLineEdit* m_campos[5] = {}; // Pr.Compra, % Custo, Pr. Custo, Margem, Pr.Venda
    AjustaPrecoLogica::Linha m_linha;
};

// "Impressão de Etiquetas": the queue page and the product page, and the layout chooser.
class TfrmEtiquetas : public QDialog {
    Q_OBJECT
public:
    TfrmEtiquetas(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EtiquetasLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QTableView* gradeProdutos() const { return m_gradeProdutos; }
    QLineEdit* quantidade() const { return m_qtd; }
    QWidget* escolha() const { return m_escolha; }
    QComboBox* layouts() const { return m_layouts; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizar();
    void abrirEscolha();
    void confirmar();
    EtiquetasLogica m_logica;
    Dialogos& m_dialogos;
    QStackedWidget* m_paginas = nullptr;
    ModeloGrade *m_modeloFila = nullptr, *m_modeloProdutos = nullptr;
    QTableView *m_gradeFila = nullptr, *m_gradeProdutos = nullptr;
    QLineEdit *m_buscaFila = nullptr, *m_buscaProduto = nullptr, *m_qtd = nullptr;
    QCheckBox* m_todos = nullptr;
    QWidget* m_escolha = nullptr;
    QComboBox* m_layouts = nullptr;
    QPushButton* m_confirmar = nullptr;
};

// Puts the maintenance screens under their menu items.
void registrarTelasManutencao();

} // namespace quorel::estoque
