#pragma once
// The small registers and pick dialogs the sale screen opens: the quick customer registration
// (TfrmCadPessoaRapido), the couriers register (TfrmEntregador, also a menu item) and the
// salesperson pick dialog (TFrmConsVendedor). Thin windows over their logic classes.
#include "pos/restaurant/cadpessoarapido.h"
#include "pos/restaurant/entregador.h"
#include "pos/sale/vendedor.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quorel {

namespace pessoas {
class ModeloDataset;
class VinculoCampos;
} // namespace pessoas

namespace pos {

// "Cadastro de Cliente": the caller's person, opened by the sale screen for a code.
class TfrmCadPessoaRapido : public QDialog {
    Q_OBJECT
public:
    TfrmCadPessoaRapido(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr,
                        pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ~TfrmCadPessoaRapido() override;
    CadPessoaRapidoLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;
    // Opens the person (edit) or a new one (insert) and fills the fields.
    void abrir(int codigo);

    void gravar();
    void pesquisarCEP();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void carregar();
    void focar(const QString& campo);

    CadPessoaRapidoLogica m_logica;
    std::unique_ptr<pessoas::VinculoCampos> m_campos;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_cep = nullptr;
    QLineEdit* m_codmun = nullptr;
    QComboBox* m_cidade = nullptr;
    QLineEdit* m_apelido = nullptr;
    QLineEdit* m_celular = nullptr;
    bool m_fechando = false;
};

// "Entregador": the couriers, list page and detail page in one modal window.
class TfrmEntregador : public QDialog {
    Q_OBJECT
public:
    TfrmEntregador(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    ~TfrmEntregador() override;
    EntregadorLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QLineEdit* nome() const { return m_nome; }
    QTableView* grade() const { return m_grade; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void atualizarTela();
    void paginaEdicao();
    void paginaLista();
    void novo();
    void alterar();
    void gravar();
    void imprimir();

    EntregadorLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    QStackedWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_nome = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_imprimir = nullptr;
};

// "Lista de Vendedores".
class TFrmConsVendedor : public QDialog {
    Q_OBJECT
public:
    TFrmConsVendedor(TDados& dados, QWidget* parent = nullptr);
    ConsVendedorLogica& logica() { return m_logica; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QListWidget* lista() const { return m_lista; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void mostrar();

    ConsVendedorLogica m_logica;
    QLineEdit* m_pesquisa;
    QListWidget* m_lista;
};

} // namespace pos
} // namespace quorel
