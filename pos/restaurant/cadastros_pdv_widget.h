#pragma once
// The small registers and pick dialogs the sale screen opens: the quick customer registration
// (TfrmCadPessoaRapido), the couriers register (TfrmEntregador, also a menu item) and the
// salesperson pick dialog (TFrmConsVendedor). Thin windows over their logic classes.
#include "people/telas_comum.h"
#include "pos/restaurant/cadpessoarapido.h"
#include "pos/restaurant/entregador.h"
#include "pos/sale/vendedor.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quorel::pos {

// "Cadastro de Cliente": the caller's person, opened by the sale screen for a code.
class TfrmCadPessoaRapido : public pessoas::DialogoRegistro {
    Q_OBJECT
public:
    TfrmCadPessoaRapido(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr,
                        pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ~TfrmCadPessoaRapido() override;
    CadPessoaRapidoLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;
    // Opens the person (edit) or a new one (insert) and fills the fields.
    void abrir(int codigo);

    void pesquisarCEP();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool gravarRegistro() override { return m_logica.gravar(); }
    bool sairDoRegistro() override { return m_logica.sair(); }
    void mostrarRegistro() override { focar(m_logica.campoFoco()); }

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
};

// "Entregador": the couriers, list page and detail page in one modal window.
class TfrmEntregador : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmEntregador(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    ~TfrmEntregador() override;
    EntregadorLogica& logica() { return m_logica; }
    QLineEdit* nome() const { return m_nome; }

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
    void imprimir();

    EntregadorLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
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

} // namespace quorel::pos
