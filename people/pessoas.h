#pragma once
// The people list's rules (TfrmPessoas without its window): a searchable, sortable view of the
// shared people query of TDados over every company's people, with role and status tabs, from
// which people are created, edited and printed.
//
// The search runs on the main thread (composing it is instant). The shared query is also the
// one the person editor edits: a search started while a row is being inserted or edited there is
// kept and applied when the editor lets the row go, so the list shows the last search started
// and never reopens the query under the editor.
#include "app/shell/permissoes.h"
#include "people/comum.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pessoas {

// A new person in the shared people query with the defaults of the list's F2 (active, a natural
// person, a customer, the company's city, the simple tax regime, today): every register that makes
// a person from another screen starts it the same way.
void inserirPessoaComPadroes(TDados& dados, Dataset& pessoas);

class PessoasLogica {
public:
    // Role tab "Clientes" ... "Todos" and status tab "Ativos", "Inativos", "Todos".
    static const QStringList& papeis();
    static const QStringList& situacoes();

    PessoasLogica(TDados& dados, Dialogos& dialogos);

    Dataset& pessoas();
    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    PesquisaLista& pesquisa() { return m_pesquisa; }
    const PesquisaLista& pesquisa() const { return m_pesquisa; }

    // On creation: the menu key "MnPessoas" and the user's rights on the screen.
    void carregarDireitos();
    bool podeNovo() const { return m_direitos.incluir; }
    bool direitosEditar() const { return m_direitos.editar; }
    bool podeAlterar() const;

    // On show: sorted by code, then a title click on the code (newest people first); the final
    // consumer when the shared query holds no person; then the first search.
    void aoMostrar();

    int papel() const { return m_papel; }
    int situacao() const { return m_situacao; }
    void setPapel(int papel);
    void setSituacao(int situacao);
    void setTexto(const QString& texto);
    void cliqueTitulo(int coluna);
    // "F6 | Localizar <<title>>".
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }

    // Runs the search. While the shared query is being inserted or edited the search waits
    // (pendente() is then true) until aplicarPendente() after the editor is done.
    void localiza();
    bool pendente() const { return m_pendente; }
    void aplicarPendente();
    // The last statement run and its bound search value.
    const QString& ultimoSql() const { return m_ultimoSql; }

    // F2: the shared query inserts a person with the list's defaults (the editor is then shown).
    // False without the right.
    bool prepararNovo();
    // F3: the current person is put in edit state; false without the right or a current row.
    bool prepararAlteracao();
    // After the editor closed: a search kept meanwhile runs now.
    void editorFechado() { aplicarPendente(); }

    // F5: searches again and goes back to the person that was current.
    void atualizar();

    // F4: "Informações não encontradas!" for an empty list, else the report "RelPessoas".
    bool imprimir(QWidget* pai = nullptr);
    // The report's PARAMETRO.
    QString parametroRelatorio() const;

    // Called after the rows changed, so a widget redraws.
    std::function<void()> aoAbrir;

private:
    void consumidorFinal();

    TDados& m_dados;
    Dialogos& m_dialogos;
    PesquisaLista m_pesquisa;
    Direitos m_direitos;
    int m_papel = 0;
    int m_situacao = 0;
    bool m_pendente = false;
    QString m_ultimoSql;
};

} // namespace pessoas
} // namespace quorel
