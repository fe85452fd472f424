#pragma once
// The two small registers of the sales desk, one logic driven by a description each: salespeople
// (TfrmVendedor over TDados' qryVendedor, table VENDEDORES) and price tables (TfrmTabelaPreco over
// qryTabPreco, table TABELA_PRECO). A list page searched by the chosen column (typed text bound,
// a number column read with "," as the decimal separator, text that is no number listing
// nothing), a register page, no delete, the current company's rows only, keys from the table's
// generator, and the list's report.
#include "people/comum.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace vendas {

// A register's description.
struct DescricaoCadastro {
    QString menu; // "MNVendedores"
    QString formulario; // "TfrmVendedor" (its rights row)
    QString titulo; // window caption
    QString consulta; // TDados' shared query
    QString tabela;
    QString campoEmpresa; // the column holding the company
    QString campoNome; // the name column, required
    int larguraNome = 40;
    QString mensagemNome; // shown for a blank name
    QList<pessoas::ColunaPesquisa> colunas;
    QString colunaValor; // a column searched as "at least the typed number" (empty: none)
    QList<std::pair<QString, QVariant>> padroes; // the new row's values besides the key and company
    QString relatorio, conjunto; // template and its dataset
};

const DescricaoCadastro& cadastroVendedores();
const DescricaoCadastro& cadastroTabelaPreco();

class CadastroVendasLogica {
public:
    CadastroVendasLogica(TDados& dados, Dialogos& dialogos, const DescricaoCadastro& descricao);

    const DescricaoCadastro& descricao() const { return m_d; }
    Dataset& registros();
    pessoas::PesquisaLista& pesquisa() { return m_pesquisa; }
    const pessoas::PesquisaLista& pesquisa() const { return m_pesquisa; }

    // The user's rights: "F2 | Novo" with INCLUIR, "F3 | Alterar" with EDITAR.
    void carregarDireitos();
    bool podeIncluir = true, podeEditar = true;

    // On show: the first column, ascending, searched.
    void aoMostrar();
    void setTexto(const QString& texto);
    // The same column again while ascending turns descending; any other click ascending.
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }
    // Whether a typed character goes into the search (digits only on the code column).
    bool aceitaCaractere(QChar c) const;
    void localiza();

    bool editando() const;
    bool novo();
    bool alterar();
    // F5: the name check, then the row posted (a new one takes its key again from the generator).
    bool gravar();
    void cancelar();
    bool imprimir(QWidget* pai = nullptr);

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    const DescricaoCadastro& m_d;
    pessoas::PesquisaLista m_pesquisa;
};

} // namespace vendas
} // namespace quorel
