#pragma once
// The windows of the company register and of the people behind the books: the company list
// (TfrmConsEmpresa, a tab "MnEmpresa"), the company editor (TfrmEmpresa, modal), the accountants
// (TfrmContador, modal "MnContador") and the developer's data (TfrmRespTecnico, modal
// "SoftHouse1"). Each is a thin widget over its logic class (cadastro_empresa.h, contador.h).
#include "admin/cadastro_empresa.h"
#include "admin/contador.h"
#include "people/telas_comum.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quorel::admin {

// "Dados da Empresa".
class TfrmEmpresa : public pessoas::DialogoRegistro {
    Q_OBJECT
public:
    TfrmEmpresa(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr,
                pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ~TfrmEmpresa() override;
    EmpresaLogica& logica() { return m_logica; }
    // The widget of a column (the city list for "CIDADE").
    QWidget* campo(const QString& nome) const;
    QTabWidget* paginas() const { return m_paginas; }
    QTabWidget* subpaginas() const { return m_impostos; }
    QListWidget* situacoes() const { return m_situacoes; }
    QWidget* campoSituacao(const QString& nome) const;
    QLabel* logo() const { return m_logo; }
    // The row read again into the fields.
    void carregar();

protected:
    bool gravarRegistro() override;
    bool sairDoRegistro() override;
    void mostrarRegistro() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void pesquisarCNPJ();
    void pesquisarCEP();
    void mostrarSituacao();
    void escolherLogo();
    void focar(const QString& campo);

    EmpresaLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::VinculoCampos* m_campos = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTabWidget* m_impostos = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_documento = nullptr;
    QLineEdit* m_cep = nullptr;
    QComboBox* m_cidade = nullptr;
    QLabel* m_logo = nullptr;
    QListWidget* m_situacoes = nullptr;
    QHash<QString, QLineEdit*> m_camposSituacao;
    bool m_carregando = false;
};

// "Empresa": every company of the installation.
class TfrmConsEmpresa : public QWidget {
    Q_OBJECT
public:
    TfrmConsEmpresa(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmConsEmpresa() override;
    ConsEmpresaLogica& logica() { return m_logica; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    // How the editor is shown (tests answer it without a modal loop).
    std::function<void(TfrmEmpresa&)> mostrarEditor;
    // The services handed to the editor.
    pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarTela();
    void abrirEditor(bool novo, const QVariant& codigo);

    TDados& m_dados;
    Dialogos& m_dialogos;
    ConsEmpresaLogica m_logica;
    PesquisaGrade* m_lista = nullptr;
    pessoas::ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
    bool m_mostrado = false;
};

// "Contadores": list page and edit page in one modal window.
class TfrmContador : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmContador(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmContador() override;
    ContadorLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }
    QPushButton* btnImprimir() const { return m_imprimir; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void gravar();
    void imprimir();

    ContadorLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
    QComboBox* m_cidade = nullptr;
    QLineEdit* m_cep = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr;
};

// "Configuração da SoftHouse".
class TfrmRespTecnico : public QDialog {
    Q_OBJECT
public:
    TfrmRespTecnico(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmRespTecnico() override;
    RespTecnicoLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;
    void gravar();
    void cancelar();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    RespTecnicoLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::VinculoCampos* m_campos = nullptr;
    bool m_fechando = false;
};

} // namespace quorel::admin
