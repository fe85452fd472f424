#pragma once
// The windows of the people register, the carriers and the fabric types. Each is a thin widget
// over its logic class (cadpessoa.h, pessoas.h, transportadora.h, tipotecido.h): it wires the
// keys, shows the values and hands the rest to the logic.
#include "people/cadpessoa.h"
#include "people/pessoas.h"
#include "people/tipotecido.h"
#include "people/transportadora.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;

namespace quorel::pessoas {

class ModeloDataset;
class VinculoCampos;

// "Cadastro de Pessoas": the modal person editor over the shared people query, which the
// caller has put in insert or edit state.
class TfrmCadPessoa : public QDialog {
    Q_OBJECT
public:
    TfrmCadPessoa(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr,
                  ServicosPessoa servicos = ServicosPessoa::padrao());
    ~TfrmCadPessoa() override;
    CadPessoaLogica& logica() { return m_logica; }
    QTabWidget* abas() const { return m_abas; }
    QWidget* campo(const QString& nome) const;
    QPushButton* btnGravar() const { return m_gravar; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void montar();
    void carregar();
    void aplicarFoco();
    void gravar();
    void tipoAlterado();
    void mostrarFoto();
    // The web lookups, waited for on a worker thread (the window stays responsive, the wait can
    // be abandoned).
    void pesquisarCNPJ();
    void pesquisarCEP();

    CadPessoaLogica m_logica;
    std::unique_ptr<VinculoCampos> m_campos;
    std::unique_ptr<VinculoCampos> m_camposContato;
    ModeloDataset* m_modeloContatos = nullptr;
    QTabWidget* m_abas = nullptr;
    QLineEdit* m_documento = nullptr;
    QLineEdit* m_cep = nullptr;
    QComboBox* m_cidade = nullptr;
    QCheckBox* m_funcionario = nullptr;
    QLabel* m_rotuloData = nullptr;
    QLabel* m_foto = nullptr;
    QTableView* m_gradeContatos = nullptr;
    QPushButton* m_gravar = nullptr;
    bool m_fechando = false;
};

// "Pessoas": the people list, a tab of the main window.
class TfrmPessoas : public QWidget {
    Q_OBJECT
public:
    TfrmPessoas(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmPessoas() override;
    PessoasLogica& logica() { return m_logica; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    // How the editor is shown (tests replace it to answer without a modal loop).
    std::function<void(TfrmCadPessoa&)> mostrarEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarTela();
    void abrirEditor(bool novo);

    PessoasLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QTabBar* m_papeis = nullptr;
    QTabBar* m_situacoes = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr, *m_atualizar = nullptr;
    bool m_mostrado = false;
};

// "Cadastro de Transportadora / Motorista": the modal carrier editor with its drivers.
class TfrmCadTransp : public QDialog {
    Q_OBJECT
public:
    TfrmCadTransp(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr,
                  ServicosPessoa servicos = ServicosPessoa::padrao());
    ~TfrmCadTransp() override;
    CadTranspLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void carregar();
    void gravar();
    void pesquisarCNPJ();
    void pesquisarCEP();

    CadTranspLogica m_logica;
    std::unique_ptr<VinculoCampos> m_campos;
    std::unique_ptr<VinculoCampos> m_camposMotorista;
    ModeloDataset* m_modeloMotoristas = nullptr;
    QLineEdit* m_documento = nullptr;
    QLineEdit* m_cep = nullptr;
    QComboBox* m_cidade = nullptr;
    QTableView* m_gradeMotoristas = nullptr;
    bool m_fechando = false;
};

// "Transportadores": the carrier list, a tab of the main window.
class TfrmTransportadora : public QWidget {
    Q_OBJECT
public:
    TfrmTransportadora(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmTransportadora() override;
    TransportadorasLogica& logica() { return m_logica; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    std::function<void(TfrmCadTransp&)> mostrarEditor;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarTela();
    void abrirEditor(bool novo);

    TransportadorasLogica m_logica;
    TDados& m_dados;
    Dialogos& m_dialogos;
    ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QTabBar* m_situacoes = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr, *m_atualizar = nullptr;
    bool m_mostrado = false;
};

// "Cadastro de Tipo de Tecido": list page and edit page in one modal window.
class TfrmTipoTecido : public QDialog {
    Q_OBJECT
public:
    TfrmTipoTecido(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmTipoTecido() override;
    TipoTecidoLogica& logica() { return m_logica; }
    QStackedWidget* paginas() const { return m_paginas; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QLineEdit* descricao() const { return m_descricao; }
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

    TipoTecidoLogica m_logica;
    Dialogos& m_dialogos;
    ModeloDataset* m_modelo = nullptr;
    QStackedWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_descricao = nullptr;
};

} // namespace quorel::pessoas
