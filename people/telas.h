#pragma once
// The windows of the people register, the carriers and the fabric types. Each is a thin widget
// over its logic class (cadpessoa.h, pessoas.h, transportadora.h, tipotecido.h): it wires the
// keys, shows the values and hands the rest to the logic.
#include "people/cadpessoa.h"
#include "people/pessoas.h"
#include "people/telas_comum.h"
#include "people/tipotecido.h"
#include "people/transportadora.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace quorel::pessoas {

// "Cadastro de Pessoas": the modal person editor over the shared people query, which the
// caller has put in insert or edit state.
class TfrmCadPessoa : public DialogoRegistro {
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
    bool eventFilter(QObject* o, QEvent* e) override;
    bool gravarRegistro() override { return m_logica.gravar(); }
    bool sairDoRegistro() override { return m_logica.sair(); }
    void mostrarRegistro() override;

private:
    void montar();
    void carregar();
    void aplicarFoco();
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
};

// "Cadastro de Transportadora / Motorista": the modal carrier editor with its drivers.
class TfrmCadTransp : public DialogoRegistro {
    Q_OBJECT
public:
    TfrmCadTransp(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr,
                  ServicosPessoa servicos = ServicosPessoa::padrao());
    ~TfrmCadTransp() override;
    CadTranspLogica& logica() { return m_logica; }
    QWidget* campo(const QString& nome) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool gravarRegistro() override { return m_logica.gravar(); }
    bool sairDoRegistro() override { return m_logica.sair(); }
    void mostrarRegistro() override;

private:
    void carregar();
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
};

// What a list with an editor asks of its logic (people, carriers), set by the derived window.
struct GanchosLista {
    std::function<Dataset&()> dataset;
    std::function<const PesquisaLista&()> pesquisa;
    std::function<QString()> legenda;
    std::function<void(const QString&)> texto; // a new search text
    std::function<void(int)> titulo; // a title click
    std::function<void()> aoMostrar;
    std::function<void()> imprimir; // F4
    std::function<void()> atualizar; // F5
    std::function<bool(bool novo)> preparar; // F2 (novo) or F3: the shared row ready for the editor
    std::function<void()> editar; // shows the editor on the prepared row
    std::function<void()> editorFechado;
};

// The hooks a list's logic answers by the same names (people, carriers), and the editor shown
// modal over `janela` (by `mostrar` when set, as tests do).
template <class Editor, class Logica>
void ligarLogica(GanchosLista& g, Logica& l, TDados& dados, Dialogos& dialogos, QWidget* janela,
                 const std::function<void(Editor&)>& mostrar)
{
    g.pesquisa = [&l]() -> const PesquisaLista& { return l.pesquisa(); };
    g.legenda = [&l] { return l.legendaPesquisa(); };
    g.texto = [&l](const QString& t) { l.setTexto(t); };
    g.titulo = [&l](int c) { l.cliqueTitulo(c); };
    g.aoMostrar = [&l] { l.aoMostrar(); };
    g.imprimir = [&l, janela] { l.imprimir(janela); };
    g.preparar = [&l](bool novo) { return novo ? l.prepararNovo() : l.prepararAlteracao(); };
    g.editorFechado = [&l] { l.editorFechado(); };
    g.editar = [&dados, &dialogos, janela, &mostrar] {
        Editor editor(dados, dialogos, janela);
        if (mostrar)
            mostrar(editor);
        else
            editor.exec();
        // Whatever way the dialog went, the shared row is not left being edited.
        editor.logica().fechar();
    };
}

// A list that is a tab of the main window and opens a modal editor: the search box, the grid,
// "F2 | Novo", "F3 | Alterar", "F4 | Imprimir", "F5 | Atualizar" and their keys. A derived
// window puts its own tabs in the layout, then calls montar().
class TfrmListaComEditor : public QWidget {
    Q_OBJECT
public:
    ~TfrmListaComEditor() override;
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QTableView* grade() const { return m_grade; }
    QPushButton* btnNovo() const { return m_novo; }
    QPushButton* btnAlterar() const { return m_alterar; }

protected:
    TfrmListaComEditor(TDados& dados, Dialogos& dialogos, QWidget* pai);
    // Lays the search box, the grid and the buttons below what `raiz` holds and wires them.
    // `enterNaGrade`: Enter in the search line gives the grid the focus.
    void montar(QVBoxLayout* raiz, GanchosLista ganchos, bool enterNaGrade);
    void atualizarTela();
    void abrirEditor(bool novo);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    TDados& m_dados;
    Dialogos& m_dialogos;
    GanchosLista m_ganchos;
    PesquisaGrade* m_lista = nullptr;
    ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QPushButton *m_novo = nullptr, *m_alterar = nullptr, *m_imprimir = nullptr, *m_atualizar = nullptr;
    bool m_enterNaGrade = false;
    bool m_mostrado = false;
};

// "Pessoas": the people list, a tab of the main window.
class TfrmPessoas : public TfrmListaComEditor {
    Q_OBJECT
public:
    TfrmPessoas(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmPessoas() override;
    PessoasLogica& logica() { return m_logica; }
    // How the editor is shown (tests replace it to answer without a modal loop).
    std::function<void(TfrmCadPessoa&)> mostrarEditor;

private:
    PessoasLogica m_logica;
    QTabBar* m_papeis = nullptr;
    QTabBar* m_situacoes = nullptr;
};

// "Transportadores": the carrier list, a tab of the main window.
class TfrmTransportadora : public TfrmListaComEditor {
    Q_OBJECT
public:
    TfrmTransportadora(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmTransportadora() override;
    TransportadorasLogica& logica() { return m_logica; }
    std::function<void(TfrmCadTransp&)> mostrarEditor;

private:
    TransportadorasLogica m_logica;
    QTabBar* m_situacoes = nullptr;
};

// "Cadastro de Tipo de Tecido": list page and edit page in one modal window.
class TfrmTipoTecido : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmTipoTecido(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmTipoTecido() override;
    TipoTecidoLogica& logica() { return m_logica; }
    QLineEdit* descricao() const { return m_descricao; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();

    TipoTecidoLogica m_logica;
    Dialogos& m_dialogos;
    ModeloDataset* m_modelo = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_descricao = nullptr;
};

} // namespace quorel::pessoas
