#pragma once
// The product's companion registers (groups, brands, units, CFOP) without their windows: one
// design driven by a table of what each register does differently. A register has a list page
// (searched by code or description, sorted by a title click) and an edit page. Groups, brands and
// units work on TDados' shared lists (qryGrupo, qryMarca, qryUnidade), whose current row the
// product screen reads after the register closes; the CFOP register has a list of its own.
//
// The typed search text is always bound (:PESQUISA): a code column takes only a whole number (any
// other text lists nothing), description searches match from the start, or anywhere when the
// company searches by any part (groups, brands, CFOP; units always from the start).
#include "app/shell/permissoes.h"
#include "stock/comum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pessoas {
class PesquisaLista;
}

namespace estoque {

enum class TipoAuxiliar {
    Grupo,
    Marca,
    Unidade,
    Cfop
};

// A field of the edit page.
struct CampoAuxiliar {
    enum class Tipo {
        Texto,
        Leitura,
        Marca,
        Lista
    };
    QString campo;
    QString rotulo;
    Tipo tipo = Tipo::Texto;
    int maximo = 0; // characters (Texto)
    QStringList legendas; // Lista: what is offered
    QStringList valores; // Lista: what is stored, in the same order
};

struct DefinicaoAuxiliar {
    TipoAuxiliar tipo;
    QString legenda; // the window's caption
    QString nomeForm; // TELAS name of the screen
    QString menu; // TDados.aMenu set on creation; empty: the caller's item stays
    QString dataset; // TDados' shared list; empty: the register's own
    QString tabela;
    QString sqlBase; // with "/*where*/" and "/*ordem*/" after a WHERE
    QString colunaCodigo, colunaDescricao;
    QStringList titulos; // code, description
    bool codigoNumerico; // the code column is a whole number (digits only in the search box)
    bool descricaoPorParte; // the company's "search by any part" applies to the description
    bool situacoes; // tab strip "Todos", "Ativos", "Inativos"
    bool novo; // has F2
    bool codigoDigitado; // the user types the key (unit symbol); otherwise the numerator gives it
    bool confirmaSair; // Esc on the edit page asks first
    bool excluiNaGrade; // Ctrl+Del in the grid deletes (after a confirmation)
    QString relatorio; // F4 template ("RelGrupo.fr3"); empty: none
    QString conjunto; // the dataset name the template reads
    QString focoEdicao; // the field focused on new and edit
    QList<CampoAuxiliar> campos;
};

const DefinicaoAuxiliar& definicaoAuxiliar(TipoAuxiliar tipo);

class CadastroAuxiliarLogica {
public:
    CadastroAuxiliarLogica(TDados& dados, Dialogos& dialogos, TipoAuxiliar tipo);
    ~CadastroAuxiliarLogica();

    const DefinicaoAuxiliar& definicao() const { return m_def; }
    Dataset& lista();
    TDados& dados() { return m_dados; }

    // Creation: the register's menu item and the user's rights on the screen.
    void carregarDireitos();
    bool podeNovo() const { return m_def.novo && m_direitos.incluir; }
    bool podeAlterar() const { return m_direitos.editar; }

    // Show: sorted by code, ascending, and searched.
    void aoMostrar();
    void cliqueTitulo(int coluna);
    void setTexto(const QString& texto);
    const QString& texto() const;
    // CFOP: 0 "Todos", 1 "Ativos", 2 "Inativos"; read at the next search.
    void setSituacao(int situacao) { m_situacao = situacao; }
    int situacao() const { return m_situacao; }
    static const QStringList& legendasSituacao();
    void localiza();
    QStringList titulos() const;
    int colunaOrdem() const;
    const QString& vOrdem() const;
    QString legendaPesquisa() const;
    bool aceitaCaractere(QChar c) const;
    const QString& ultimoSql() const { return m_ultimoSql; }

    bool editando() const;
    // F2: a new row on the edit page; false without the right (or for CFOP).
    bool novo();
    // F3 / double click: the current row on the edit page; false without the right or a row.
    bool alterar();
    // F5: the checks ("Digite a Sigla !", "Digite o Descrição!"), then the row is posted. False
    // (still editing, focoErro() naming the field) when a check stops it; a database error
    // (a repeated unit symbol) is thrown and the row stays in edit.
    bool gravar();
    const QString& focoErro() const { return m_foco; }
    void cancelar();
    // Esc on the edit page: true when the page goes back to the list.
    bool sair();
    // Ctrl+Del in the grid: units and CFOP delete the current row after "Excluir registro?".
    bool excluir();

    // F4: "Informações não encontradas!" for an empty list, otherwise the report of the rows
    // listed; false when there is nothing to print or the register has no report.
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    MostrarRelatorio mostrarRelatorio;

    // Called after the rows changed, so the window redraws.
    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    const DefinicaoAuxiliar& m_def;
    std::unique_ptr<pessoas::PesquisaLista> m_pesquisa;
    std::unique_ptr<Dataset> m_propria;
    Direitos m_direitos;
    int m_situacao = 0;
    QString m_ultimoSql;
    QString m_foco;
};

// "Informações ICMS": the origin and tax-situation tables shown beside the CST fields.
QString textoTabelaIcms();

} // namespace estoque
} // namespace quorel
