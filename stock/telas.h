#pragma once
// The windows of the stock screens. Each is a thin widget over its logic class (cadastros.h,
// cadproduto.h, acerta.h, produtos.h): it wires the keys, shows the values and hands the rest to
// the logic.
#include "app/forms/tela_registro.h"
#include "stock/acerta.h"
#include "stock/cadastros.h"
#include "stock/cadproduto.h"
#include "stock/produtos.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quorel::estoque {

class ModeloGrade;
class Vinculos;

// "Grupos", "Marcas", "Unidade", "CFOP": a list page and an edit page in one modal window.
class TfrmCadastroAuxiliar : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmCadastroAuxiliar(TDados& dados, Dialogos& dialogos, TipoAuxiliar tipo, QWidget* pai = nullptr);
    ~TfrmCadastroAuxiliar() override;
    CadastroAuxiliarLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void gravar();

    CadastroAuxiliarLogica m_logica;
    Dialogos& m_dialogos;
    std::unique_ptr<Vinculos> m_campos;
    ModeloGrade* m_modelo = nullptr;
    QTabBar* m_situacoes = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr;
};

// "Informações ICMS": the ICMS tables A and B, shown beside the CST fields without blocking.
class TFrmTabela : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTabela(QWidget* pai = nullptr);
};

// "Cadastro de Produtos": one product created or edited, modal. The caller prepares the logic
// (novo() / alterar()) before showing it.
class TFrmCadProduto : public QDialog {
    Q_OBJECT
public:
    TFrmCadProduto(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TFrmCadProduto() override;
    CadProdutoLogica& logica() { return m_logica; }
    QTabWidget* abas() const { return m_abas; }
    QWidget* campo(const QString& nome) const;
    QPushButton* btnGravar() const { return m_gravar; }
    // How a register is shown from its F2 button (tests answer it without a modal loop).
    std::function<void(TfrmCadastroAuxiliar&)> mostrarCadastro;
    // The ICMS window, once shown.
    TFrmTabela* tabelaIcms() const { return m_tabela; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void montarBasico(QWidget* p);
    void montarImpostos(QWidget* p);
    void montarComposicao(QWidget* p);
    void montarGrade(QWidget* p);
    void montarPromocao(QWidget* p);
    void montarImagem(QWidget* p);
    void montarRestaurante(QWidget* p);
    void montarSerial(QWidget* p);
    void carregarListas();
    void atualizarTela();
    void atualizarPaginas();
    void mostrarFoto();
    void gravar();
    void consultarOnline();
    void abrirCadastro(TipoAuxiliar tipo, const QString& campoProduto, QWidget* proximo);
    void mostrarTabelaIcms();
    void escolherFoto();

    CadProdutoLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Vinculos> m_campos;
    QTabWidget* m_abas = nullptr;
    QWidget *m_pgComposicao = nullptr, *m_pgGrade = nullptr, *m_pgRestaurante = nullptr, *m_pgSerial = nullptr;
    QList<std::pair<QComboBox*, QString>> m_listas; // combos filled from a lookup list
    QList<QPushButton*> m_situacoes;
    QLabel* m_foto = nullptr;
    ModeloGrade *m_modeloGrade = nullptr, *m_modeloComposicao = nullptr, *m_modeloSerial = nullptr;
    QTableView *m_gradeGrade = nullptr, *m_gradeComposicao = nullptr, *m_gradeSerial = nullptr;
    QLineEdit *m_gradeDescricao = nullptr, *m_gradeQtd = nullptr, *m_gradePreco = nullptr;
    QLineEdit *m_compCodigo = nullptr, *m_compQtd = nullptr, *m_serialNumero = nullptr;
    QLabel *m_compDescricao = nullptr, *m_totalGrade = nullptr, *m_totalComposicao = nullptr;
    QPushButton* m_gravar = nullptr;
    QPointer<TFrmTabela> m_tabela;
    bool m_fechando = false;
};

// "Ajusta Estoque" / "Ajusta Estoque - Fiscal": the adjustments of the period and the entry of a
// new one, modal.
class TfrmAcerta : public QDialog {
    Q_OBJECT
public:
    TfrmAcerta(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmAcerta() override;
    AcertaLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QWidget* campo(const QString& nome) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void atualizarTela();
    void atualizarEntrada();
    void paginaEntrada();
    void paginaLista();
    void gravar();

    AcertaLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModeloGrade* m_modelo = nullptr;
    QStackedWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    PesquisaGrade* m_lista = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QTabBar* m_filtro = nullptr;
    QDateEdit *m_inicio = nullptr, *m_fim = nullptr;
    QPushButton* m_novo = nullptr;
    QHash<QString, QWidget*> m_entrada;
    QTableWidget* m_variantes = nullptr;
    QGroupBox* m_painelGrade = nullptr;
    bool m_preenchendo = false;
};

// "Produtos": the product list, a tab of the main window.
class TfrmProdutos : public QWidget {
    Q_OBJECT
public:
    TfrmProdutos(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmProdutos() override;
    ProdutosLogica& logica() { return m_logica; }
    QTabWidget* paginas() const { return m_paginas; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QTableView* gradeSeriais() const { return m_gradeSeriais; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    // How the product editor is shown (tests answer it without a modal loop).
    std::function<void(TFrmCadProduto&)> mostrarEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarTela();
    void pesquisar();
    void abrirEditor(bool novo);
    void larguras();

    ProdutosLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModeloGrade *m_modelo = nullptr, *m_modeloSeriais = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableView *m_grade = nullptr, *m_gradeSeriais = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QTabBar* m_situacoes = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr, *m_atualizar = nullptr;
    bool m_mostrado = false;
    quint64 m_pesquisaSerial = 0; // the latest serial search: an older one handed back later is dropped
};

} // namespace quorel::estoque
