#pragma once
// The sales desk's windows, thin widgets over the logic classes: the salesperson and price-table
// registers (one window driven by the register's description), the quote editor and the quote
// list (a tab of the main window, on the lists' frame in lista_vendas.h).
#include "people/telas_comum.h"
#include "sales/cadastros.h"
#include "sales/lista_vendas.h"
#include "sales/orcamento.h"
#include "sales/orcamentos.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTabWidget;

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

// "Vendedores" or "Tabela de Preço": the list page and the register page.
class TfrmCadastroVendas : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmCadastroVendas(TDados& dados, Dialogos& dialogos, const DescricaoCadastro& descricao, QWidget* pai = nullptr);
    ~TfrmCadastroVendas() override;
    CadastroVendasLogica& logica() { return m_logica; }
    QPushButton* botaoNovo() const { return m_novo; }
    QPushButton* botaoAlterar() const { return m_alterar; }
    QLineEdit* campoNome() const { return m_nome; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void novo();
    void alterar();
    void gravar();

    CadastroVendasLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
    QLineEdit* m_nome = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
};

class TfrmVendedor : public TfrmCadastroVendas {
    Q_OBJECT
public:
    TfrmVendedor(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
};

class TfrmTabelaPreco : public TfrmCadastroVendas {
    Q_OBJECT
public:
    TfrmTabelaPreco(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
};

// "Lançamento de Orçamento".
class TfrmCadOrcamento : public QDialog {
    Q_OBJECT
public:
    TfrmCadOrcamento(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmCadOrcamento() override;
    OrcamentoEditorLogica& logica() { return m_logica; }
    // Shows the header and lines of the logic and enables the fields by its mode.
    void carregar();
    QLineEdit* campoCliente() const { return m_cliente; }
    QLineEdit* caixaCodigoBarras() const { return m_barras; }
    QTableWidget* grade() const { return m_grade; }
    QTableWidget* sugestoes() const { return m_sugestoes; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void lerCabecalho();
    void mostrarLinhas();
    void mostrarTotais();
    void atualizarSugestoes(const QString& texto);
    void escolherSugestao();
    void celulaAlterada(int linha, int coluna);

    TDados& m_dados;
    OrcamentoEditorLogica m_logica;
    Dialogos& m_dialogos;
    bool m_carregando = false;
    QLineEdit *m_numero = nullptr, *m_cliente = nullptr, *m_cnpj = nullptr, *m_endereco = nullptr, *m_num = nullptr,
              *m_bairro = nullptr, *m_cep = nullptr, *m_cidade = nullptr, *m_telefone = nullptr, *m_celular = nullptr,
              *m_forma = nullptr, *m_validade = nullptr, *m_barras = nullptr, *m_percentual = nullptr, *m_desconto = nullptr;
    QComboBox *m_uf = nullptr, *m_vendedor = nullptr;
    QTableWidget* m_sugestoes = nullptr;
    QTableWidget* m_grade = nullptr;
    QPlainTextEdit* m_obs = nullptr;
    QTabWidget* m_paginas = nullptr;
    QLabel *m_subtotal = nullptr, *m_total = nullptr;
    QPushButton *m_salvar = nullptr, *m_finalizar = nullptr, *m_produtos = nullptr, *m_pessoas = nullptr, *m_sair = nullptr;
    QWidget* m_cabecalho = nullptr;
};

// "Orçamento" (MnOramento): the quote list, a tab of the main window, on the lists' frame.
class TfrmOrcamento : public ListaVendasDe<OrcamentosLogica> {
    Q_OBJECT
public:
    TfrmOrcamento(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmOrcamento() override;
    QWidget* painelImpressao() const { return m_painel; }
    // The quote editor as the list opens it (tests drive it before it would be shown modally).
    std::function<void(TfrmCadOrcamento&)> aoAbrirEditor;

protected:
    void abrir() override;
    void localizar() override;
    void mostrar() override;

private:
    void abrirEditor(OrcamentosLogica::ModoEditor modo, int codigo);

    QTabBar* m_abas = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_cancelar = nullptr;
};

} // namespace vendas
} // namespace quorel
