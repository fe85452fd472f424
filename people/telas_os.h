#pragma once
// The windows of service orders and grain certificates, thin widgets over ordem_servico.h,
// lista_os.h and laudo.h: the lists (TfrmConsOS, TfrmConsOS_Roupa, TfrmLaudo) share one list
// window over a period, status tabs and a search; the editors (TfrmCadOS, TfrmCadOS_Roupa,
// TfrmCadLaudo) and the small dialogs (TFOSAdiatamento, TFrmGradeOS) are modal.
#include "people/laudo.h"
#include "people/lista_os.h"
#include "people/ordem_servico.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace quorel::pessoas {

// A list over a period: status tabs, "Informe o Período", the search box, a read-only grid and
// a row of function-key buttons. The subclass fills the rows and answers the keys.
class TelaListaPeriodo : public QWidget {
    Q_OBJECT
public:
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QLineEdit* inicio() const { return m_inicio; }
    QLineEdit* fim() const { return m_fim; }
    QTabBar* abas() const { return m_abas; }
    QPushButton* botao(int tecla) const;
    QLabel* rodape() const { return m_rodape; }

protected:
    // `logica` belongs to the subclass and is not built yet: it is only kept here.
    TelaListaPeriodo(TDados& dados, Dialogos& dialogos, ListaPeriodoLogica& logica, const QString& legenda, QWidget* pai);
    // The columns and tabs of the query, once the subclass's logic exists.
    void prepararColunas();
    // One button per function key, in order; the key acts only while its button is visible.
    void botoes(const QList<std::pair<int, QString>>& teclas);
    // Runs the first search with the period shown, then the search text has the focus.
    void mostrarPrimeiraVez();
    // Titles, legend, rows and footer shown again.
    void atualizar();
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void tecla(int tecla) = 0;
    virtual QString prefixoLegenda() const = 0;
    virtual QString textoRodape() const = 0;

    TDados& m_dados;
    Dialogos& m_dialogos;
    ListaPeriodoLogica& m_lista;
    QTableWidget* m_grade = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QLabel* m_legenda = nullptr;
    QLineEdit* m_inicio = nullptr;
    QLineEdit* m_fim = nullptr;
    QTabBar* m_abas = nullptr;
    QLabel* m_rodape = nullptr;
    QHash<int, QPushButton*> m_botoes;
    bool m_carregando = false;

private:
    void mostrarLinhas();
    void titulo(int coluna);
};

// "Ordem de Serviços": the order list (the garment list when the company is a garment shop).
class TfrmConsOS : public TelaListaPeriodo {
    Q_OBJECT
public:
    TfrmConsOS(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ListaOS& logica() { return m_logica; }
    // How an editor is shown (tests answer it); by default modally.
    std::function<void(QDialog&)> mostrarEditor;
    // How a print is shown; by default the preview.
    std::function<void(const ImpressaoOS&)> mostrarImpressao;
    QWidget* painelImpressao() const { return m_painel; }

protected:
    void showEvent(QShowEvent* e) override;
    void tecla(int tecla) override;
    QString prefixoLegenda() const override;
    QString textoRodape() const override;

private:
    void abrirEditor(int codigo, bool novo, bool somenteLeitura);
    void imprimir(bool bobina);
    ListaOS m_logica;
    QWidget* m_painel = nullptr;
    bool m_mostrada = false;
};

// The garment list is the order list of a garment shop, under its own class name.
class TfrmConsOS_Roupa : public TfrmConsOS {
    Q_OBJECT
public:
    using TfrmConsOS::TfrmConsOS;
};

// "Lançamento Ordem de Serviço" / "Cadastro de Ordem de Serviço" (garment shop).
class TfrmCadOS : public QDialog {
    Q_OBJECT
public:
    // codigo 0: a new order.
    TfrmCadOS(TDados& dados, Dialogos& dialogos, int codigo, bool somenteLeitura, QWidget* pai = nullptr);
    OrdemServico& ordem() { return m_os; }
    QTabWidget* abasSuperiores() const { return m_superior; }
    QTabWidget* abasInferiores() const { return m_inferior; }
    QTabBar* abaItens() const { return m_abaItens; }
    QTableWidget* linhas() const { return m_linhas; }
    QLineEdit* campoLinha(const QString& nome) const { return m_camposLinha.value(nome); }
    QLineEdit* campo(const QString& nome) const { return m_campos.value(nome); }
    QPushButton* botao(int tecla) const { return m_botoes.value(tecla); }
    // How the advance form and the variant picker are shown (tests answer them).
    std::function<int(QDialog&)> executarDialogo;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void montarGeral();
    void montarRoupa();
    QWidget* montarLinhasGeral();
    QWidget* montarLinhasRoupa();
    QWidget* montarTotais();
    void carregar();
    void carregarLinhas();
    void lerCampos();
    void gravarLinha();
    void excluirLinha();
    void receber();
    AbaOS aba() const;
    QLineEdit* novoCampo(const QString& nome, int largura = 0);

    TDados& m_dados;
    Dialogos& m_dialogos;
    OrdemServico m_os;
    bool m_somenteLeitura = false;
    bool m_roupa = false;
    QTabWidget* m_superior = nullptr;
    QTabWidget* m_inferior = nullptr;
    QTabBar* m_abaItens = nullptr;
    QTableWidget* m_linhas = nullptr;
    QTableWidget* m_adiantamentos = nullptr;
    QLabel* m_situacao = nullptr;
    QHash<QString, QLineEdit*> m_campos;
    QHash<QString, QLineEdit*> m_camposLinha;
    QHash<QString, QPlainTextEdit*> m_memos;
    QHash<int, QPushButton*> m_botoes;
    QHash<QString, QLabel*> m_totais;
    QComboBox* m_cliente = nullptr;
    int m_linhaEditada = 0;
};

class TfrmCadOS_Roupa : public TfrmCadOS {
    Q_OBJECT
public:
    using TfrmCadOS::TfrmCadOS;
};

// "Pagamento de Ordem de Serviço".
class TFOSAdiatamento : public QDialog {
    Q_OBJECT
public:
    TFOSAdiatamento(TDados& dados, Dialogos& dialogos, OrdemServico& os, QWidget* pai = nullptr);
    QComboBox* forma() const { return m_forma; }
    QLineEdit* valor() const { return m_valor; }
    bool gravar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Dialogos& m_dialogos;
    OrdemServico& m_os;
    QComboBox* m_forma = nullptr;
    QLineEdit* m_valor = nullptr;
    QLineEdit* m_data = nullptr;
};

// "Grade de Produto": the variants of one product; Enter or a double click chooses.
class TFrmGradeOS : public QDialog {
    Q_OBJECT
public:
    TFrmGradeOS(TDados& dados, QWidget* pai = nullptr);
    void AbreGrade(int produto);
    int idGrade = 0;
    Currency aPreco;
    QTableWidget* grade() const { return m_grade; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void escolher();
    TDados& m_dados;
    QTableWidget* m_grade = nullptr;
};

// "Laudo de Classificação".
class TfrmLaudo : public TelaListaPeriodo {
    Q_OBJECT
public:
    TfrmLaudo(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ListaLaudo& logica() { return m_logica; }
    std::function<void(QDialog&)> mostrarEditor;
    std::function<void(const QString& modelo)> mostrarImpressao;
    // F9: the e-mail dialog, filled (tests send it themselves).
    std::function<void(const std::function<void(EmailLogica&)>&)> abrirEmail;
    QWidget* painelImpressao() const { return m_painel; }

protected:
    void showEvent(QShowEvent* e) override;
    void tecla(int tecla) override;
    QString prefixoLegenda() const override { return QStringLiteral("F8 | "); }
    QString textoRodape() const override;

private:
    void abrirEditor(int codigo, bool somenteLeitura);
    ListaLaudo m_logica;
    QWidget* m_painel = nullptr;
    bool m_mostrada = false;
};

// "Lançamento de Laudo".
class TfrmCadLaudo : public QDialog {
    Q_OBJECT
public:
    TfrmCadLaudo(TDados& dados, Dialogos& dialogos, int codigo, bool somenteLeitura, QWidget* pai = nullptr);
    CadLaudo& logica() { return m_logica; }
    QLineEdit* campo(const QString& nome) const { return m_campos.value(nome); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void lerCampos();
    void carregar();
    CadLaudo m_logica;
    QHash<QString, QLineEdit*> m_campos;
    QHash<QString, QComboBox*> m_combos;
    QPushButton* m_salvar = nullptr;
    QPushButton* m_finalizar = nullptr;
};

// Puts the service-order and certificate windows in the program's menu.
void registrarTelasOS();

} // namespace quorel::pessoas
