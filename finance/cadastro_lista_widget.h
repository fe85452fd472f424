#pragma once
// The window of the small registers: a list page and an edit page in one modal dialog over a
// CadastroListaLogica. A register's form adds its fields with the campo... helpers (each bound
// to a field of the record) and its print command.
#include "finance/cadastro_lista.h"
#include "finance/formas_pagamento.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quorel {
class ModeloLista;
}

namespace quorel::financeiro {

class TfrmCadastroLista : public QDialog {
    Q_OBJECT
public:
    TfrmCadastroLista(CadastroListaLogica& logica, const QString& legenda, QWidget* pai = nullptr);
    ~TfrmCadastroLista() override;

    // The print button of the list page ("F4 | Imprimir" or "F5 | Imprimir").
    void definirImprimir(const QString& legenda, int tecla, std::function<void()> acao);
    // Ctrl+Del on the list (only the registers that delete).
    void definirExcluir(std::function<void()> acao) { m_excluir = std::move(acao); }

    // --- fields of the edit page, bound to the record --------------------------------------
    QLineEdit* campoTexto(const QString& rotulo, const QString& campo, int maximo, bool somenteLeitura = false);
    QLineEdit* campoInteiro(const QString& rotulo, const QString& campo, bool somenteLeitura = false);
    QLineEdit* campoDinheiro(const QString& rotulo, const QString& campo);
    QLineEdit* campoMascara(const QString& rotulo, const QString& campo, const QString& mascara);
    QComboBox* campoLetra(const QString& rotulo, const QString& campo, const QList<LetraRotulo>& letras);
    QComboBox* campoCodigo(const QString& rotulo, const QString& campo, const QList<OpcaoCodigo>& opcoes);
    QCheckBox* campoSN(const QString& rotulo, const QString& campo);
    // A radio group of letters in `colunas` columns.
    QGroupBox* campoRadio(const QString& rotulo, const QString& campo, const QList<LetraRotulo>& letras, int colunas);
    // The control bound to a field (nullptr when none).
    QWidget* controle(const QString& campo) const;

    QTableView* grade() const { return m_grade; }
    QLineEdit* pesquisa() const { return m_pesquisa; }
    QStackedWidget* paginas() const { return m_paginas; }

    // Re-reads the logic into the window.
    void atualizar();
    // Run after every refresh: a form's own enabled states.
    std::function<void()> aoAtualizar;
    // The current row of the list moved.
    std::function<void()> aoMudarLinha;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Vinculo {
        QString campo;
        QWidget* controle = nullptr;
        std::function<void()> ler; // record -> control
        std::function<void()> escrever; // control -> record
    };
    void adicionarLinha(const QString& rotulo, QWidget* w);
    void vincular(Vinculo v);
    void executar(const std::function<void()>& acao);
    void gravar();
    void mostrarPagina();

    CadastroListaLogica& m_logica;
    ModeloLista* m_modelo = nullptr;
    QStackedWidget* m_paginas = nullptr;
    QTableView* m_grade = nullptr;
    QGroupBox* m_box = nullptr;
    QLineEdit* m_pesquisa = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
    QPushButton* m_imprimir = nullptr;
    QPushButton* m_gravar = nullptr;
    QPushButton* m_cancelar = nullptr;
    QFormLayout* m_form = nullptr;
    int m_teclaImprimir = 0;
    std::function<void()> m_acaoImprimir, m_excluir;
    QList<Vinculo> m_vinculos;
    bool m_lendo = false;
    int m_adiado = 0;
    bool m_sincronizando = false;
};

} // namespace quorel::financeiro
