#pragma once
// The purchase windows: the entry "Compras", the variant grid "Compra | Grade de Produto" and the
// instalments "Contas à Pagar - Parcelas". Thin widgets over compra.h, grade_compra.h and
// parcelas_compra.h: they wire the keys, show the values and hand the rest to the logic.
#include "stock/purchases/compra.h"
#include "stock/purchases/grade_compra.h"
#include "stock/purchases/parcelas_compra.h"

#include <QDialog>
#include <QHash>

class QAbstractItemView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace quorel::compras {

class ModeloItensCompra;
class TFrmGradeCo;
class TfrmCPParcela;

// True while a cell of the grid has its editor open (the focus is inside the grid, not on it).
bool editandoCelula(const QAbstractItemView* grade);

// "Compras": one purchase, modal. The caller opens the logic (logica().abrir()) before showing
// it, or uses abrirCompra().
class TfrmCadCompra : public QDialog {
    Q_OBJECT
public:
    TfrmCadCompra(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmCadCompra() override;
    CadCompraLogica& logica() { return m_logica; }
    // The window shows the purchase the logic holds (after abrir()).
    void carregar();
    QTableView* itens() const { return m_itens; }
    QLineEdit* codigoBarras() const { return m_barras; }
    QLineEdit* fornecedor() const { return m_fornecedor; }
    QTableWidget* listaFornecedores() const { return m_listaFornecedores; }
    QWidget* campo(const QString& nome) const { return m_campos.value(nome); }
    QPushButton* btnFinalizar() const { return m_finalizar; }
    // How the variant grid and the instalment dialog are shown (tests answer them without a
    // modal loop); by default the windows below, modally.
    std::function<void(TFrmGradeCo&)> mostrarGrade;
    std::function<void(TfrmCPParcela&)> mostrarParcelas;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void montar();
    void atualizarCabecalho();
    void atualizarItens();
    void aplicarModo();
    void finalizar();
    void novoProduto();
    void novaPessoa();
    void inserirItem();
    void escolherFornecedor();
    bool teclaNaGrade(QKeyEvent* k);
    void irParaCelula(int linha, int coluna);

    CadCompraLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    QHash<QString, QWidget*> m_campos;
    QLineEdit* m_fornecedor = nullptr;
    QTableWidget* m_listaFornecedores = nullptr;
    QLineEdit* m_barras = nullptr;
    QTableView* m_itens = nullptr;
    ModeloItensCompra* m_modelo = nullptr;
    QLabel* m_busca = nullptr;
    QLabel* m_situacao = nullptr;
    QGroupBox* m_cabecalho = nullptr;
    QGroupBox* m_totais = nullptr;
    QGroupBox* m_parametros = nullptr;
    QPushButton *m_finalizar = nullptr, *m_produtos = nullptr, *m_pessoas = nullptr, *m_sair = nullptr;
    bool m_preenchendo = false;
    bool m_emGrade = false;
};

// "Compra | Grade de Produto": the variants of one line, their quantities and prices.
class TFrmGradeCo : public QDialog {
    Q_OBJECT
public:
    TFrmGradeCo(TDados& dados, Dialogos& dialogos, int linha, QWidget* pai = nullptr);
    GradeCompraLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* quantidadeItem() const { return m_qtdItem; }
    QLineEdit* quantidadeGrade() const { return m_qtdGrade; }

protected:
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preencher();

    GradeCompraLogica m_logica;
    Dialogos& m_dialogos;
    QTableWidget* m_grade = nullptr;
    QLineEdit *m_qtdItem = nullptr, *m_qtdGrade = nullptr;
    bool m_preenchendo = false;
};

// "Contas à Pagar - Parcelas": the instalments of a purchase being finished.
class TfrmCPParcela : public QDialog {
    Q_OBJECT
public:
    TfrmCPParcela(CPParcelaLogica& logica, Dialogos& dialogos, QWidget* pai = nullptr);
    CPParcelaLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const { return m_campos.value(nome); }
    QTableWidget* parcelas() const { return m_parcelas; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void preencher();
    void lerCampos();
    void gerar();
    void concluir();

    CPParcelaLogica& m_logica;
    Dialogos& m_dialogos;
    QHash<QString, QWidget*> m_campos;
    QTableWidget* m_parcelas = nullptr;
    QLabel* m_totalParcelas = nullptr;
    QPushButton* m_gerar = nullptr;
    bool m_preenchendo = false;
};

// The opening protocol every caller follows (the purchase list, the supplier XML import): the
// screen created, the purchase opened in the mode (a new one, reopened, viewed, or just written
// by the import), shown modally and released. False when the purchase could not be opened (the
// message was shown).
bool abrirCompra(TDados& dados, Dialogos& dialogos, QWidget* pai, ModoCompra modo, int id = 0, const QString& vpessoa = {});

// The registers a purchasing form opens beside its own work, modally: the product register on a
// new product, and the people register on a new person marked as a supplier (the new supplier's
// code, 0 when none was saved).
void abrirNovoProduto(TDados& dados, Dialogos& dialogos, QWidget* pai);
int abrirNovoFornecedor(TDados& dados, Dialogos& dialogos, QWidget* pai);

} // namespace quorel::compras
