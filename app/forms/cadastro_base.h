#pragma once
// The base of every register screen: one record of one table opened for an operation (insert,
// edit, delete, view, default record), confirmed or cancelled, handing back whether it changed
// and the key it saved. CadastroLogica holds the rules and runs without a window;
// TfrmDefaultCadastro is the modal form over it (F5/F10 save, F11 cancel, Esc leaves with
// "Confirmação", Enter moves to the next field).
//
// A derived register gives the SQL that selects one record by a parameter named like the key
// field ("SELECT * FROM GRUPO WHERE CODIGO = :CODIGO"), the table and the key field, then
// overrides aoNovo (defaults) and validar (checks before saving).
#include "db/dataset.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QFormLayout;
class QWidget;

namespace quorel {

class Dialogos;
class TDados;

// What a register form hands back.
struct RetornoCadastro {
    bool Alterado = false; // the record was saved or deleted
    QVariant Identificador; // the key after an insert or edit
};

enum class OperacaoCadastro {
    Inclusao = 0,
    Alteracao = 1,
    Exclusao = 2,
    Consulta = 3,
    RegistroDefault = 4
};

// " - Inclusão", " - Alteração", " - Exclusão", " - Consulta", " - Registro Default".
QString sufixoOperacao(OperacaoCadastro operacao);

// The message shown for a failed write: a duplicate key, a missing foreign key, or any other
// database error (with the database's text); other errors keep their own message.
QString mensagemErroBanco(const std::exception& erro);

// How a field of a register or a column of a list shows a Brazilian document number.
enum class FormatoCampo {
    Nenhum,
    Fone,
    CPFCNPJ,
    IE,
    NCM,
    CEP,
    CEST,
    CNAE
};
// The value as shown; `uf` is the state of a state registration (IE).
QString formatarCampo(FormatoCampo formato, const QString& valor, const QString& uf = {});

// The masks applied while a document number is typed: the digits typed are formatted again and
// the caret placed where the next digit goes.
enum class MascaraEdicao {
    CNPJ,
    CPF,
    CEP,
    Telefone,
    CPFCNPJ,
    CEST,
    IBPT
};
struct TextoMascarado {
    QString texto;
    int cursor = 0;
};
TextoMascarado mascarar(MascaraEdicao mascara, const QString& digitado);

// A form at least 540 pixels high opens at the top-left corner of an 800 x 600 screen.
bool abreNoCanto(const QSize& tela, int alturaFormulario);

// Conditions of a list query, one per line; a blank condition is ignored.
class ParametrosSelecao {
public:
    // Returns the number of conditions (unchanged when `condicao` is blank).
    qsizetype Add(const QString& condicao);
    void Clear() { m_linhas.clear(); }
    qsizetype Count() const { return m_linhas.size(); }
    const QStringList& linhas() const { return m_linhas; }

private:
    QStringList m_linhas;
};

// Each condition as CR LF + " AND " + condition, in order; empty for no condition.
QString GetCondicaoSQL(const ParametrosSelecao& parametros);

class CadastroLogica {
public:
    CadastroLogica(TDados& dados, Dialogos& dialogos);
    virtual ~CadastroLogica();
    CadastroLogica(const CadastroLogica&) = delete;
    CadastroLogica& operator=(const CadastroLogica&) = delete;

    // The record's SQL (with the parameter named like the key field), the table written and the
    // key field. A new record without a key gets the next one of the key numerator when saved.
    void configurar(const QString& sql, const QString& tabela, const QString& campoChave);
    // A column filled with the current company on insert (empty: none).
    void setCampoEmpresa(const QString& campo) { m_campoEmpresa = campo; }

    Dataset& dtsDefault();
    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    const QString& FCampoChave() const { return m_campoChave; }
    OperacaoCadastro FOperacao() const { return m_operacao; }

    void incluir();
    void alterar(const QVariant& chave);
    void excluir(const QVariant& chave);
    void consultar(const QVariant& chave);
    // The register's single default record (code 4): opens it by key for editing.
    void registroDefault(const QVariant& chave);

    // The caption with the operation's suffix.
    QString legenda(const QString& base) const { return base + sufixoOperacao(m_operacao); }
    // Delete and view show the record without letting it be changed.
    bool somenteLeitura() const
    {
        return m_operacao == OperacaoCadastro::Exclusao || m_operacao == OperacaoCadastro::Consulta;
    }
    // Sets a field of the record being inserted or edited.
    void definir(const QString& campo, const QVariant& valor);
    // True when a field differs from what was opened.
    bool modificado() const;

    // Saves (or deletes) in one transaction. Throws Erro "Ocorreu o erro abaixo no processo,
    // favor contactar suporte!" + the cause; the record stays as it was, still open.
    RetornoCadastro confirmar();
    // Drops the edits.
    RetornoCadastro cancelar();
    // Esc: "Deseja Sair da Tela?"; Yes cancels and lets the form close.
    bool sair();
    const RetornoCadastro& retorno() const { return m_retorno; }

protected:
    // Defaults of a new record (the company column and the key are filled by the base).
    virtual void aoNovo(Dataset&) { }
    // Checks before saving: throw Erro with the message to refuse.
    virtual void validar(Dataset&) { }

private:
    void abrirPorChave(const QVariant& chave);
    void guardarOriginal();

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_ds;
    QString m_tabela, m_campoChave, m_campoEmpresa;
    OperacaoCadastro m_operacao = OperacaoCadastro::Consulta;
    QVariantList m_original;
    QVariant m_chaveAberta;
    RetornoCadastro m_retorno;
};

// --- window --------------------------------------------------------------------------------------

// The modal register form. It owns its CadastroLogica; a derived form adds its fields with
// adicionarCampo (or places its own controls on tabDefault()) and is run by incluir / alterar /
// excluir below.
class TfrmDefaultCadastro : public QDialog {
    Q_OBJECT
public:
    TfrmDefaultCadastro(std::unique_ptr<CadastroLogica> logica, const QString& legenda, QWidget* pai = nullptr);
    ~TfrmDefaultCadastro() override;

    using Fabrica = std::function<TfrmDefaultCadastro*(QWidget* pai)>;
    static RetornoCadastro incluir(const Fabrica& fabrica, QWidget* pai = nullptr);
    static RetornoCadastro alterar(const Fabrica& fabrica, const QVariant& chave, QWidget* pai = nullptr);
    static RetornoCadastro excluir(const Fabrica& fabrica, const QVariant& chave, QWidget* pai = nullptr);
    static RetornoCadastro executar(const Fabrica& fabrica, OperacaoCadastro op, const QVariant& chave,
                                    QWidget* pai = nullptr);

    CadastroLogica& logica() { return *m_logica; }
    QTabWidget* pageDefault() const { return m_paginas; }
    QWidget* tabDefault() const { return m_principal; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnCancelar() const { return m_cancelar; }

    // A labelled edit bound to a field of the record. Plain text fields are upper case.
    struct OpcoesCampo {
        int largura = 0; // characters shown (0: the full width)
        int maximo = 0; // characters accepted (0: no limit)
        bool maiusculas = true;
        bool somenteLeitura = false;
        std::optional<MascaraEdicao> mascara; // a document number formatted as typed
    };
    QLineEdit* adicionarCampo(const QString& rotulo, const QString& campo, OpcoesCampo opcoes);
    QLineEdit* adicionarCampo(const QString& rotulo, const QString& campo) { return adicionarCampo(rotulo, campo, {}); }
    // Formats an edit's document number as it is typed.
    static void aplicarMascara(QLineEdit* edit, MascaraEdicao mascara);

    // The buttons' handlers.
    void btnConfirmarClick();
    void btnCancelarClick();

protected:
    // Runs when the form is shown, after the fields are filled; derived forms call the base.
    virtual void PosOnShow();
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void preencherCampos();

    std::unique_ptr<CadastroLogica> m_logica;
    QString m_legendaBase;
    QTabWidget* m_paginas = nullptr;
    QWidget* m_principal = nullptr;
    QFormLayout* m_campos = nullptr;
    QPushButton* m_confirmar = nullptr;
    QPushButton* m_cancelar = nullptr;
    QList<std::pair<QLineEdit*, QString>> m_vinculos;
    bool m_preenchendo = false;
    bool m_encerrando = false;
};

} // namespace quorel
