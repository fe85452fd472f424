#pragma once
// The parties of the transport documents: senders (CTE_REMETENTE), consignees
// (CTE_DESTINATARIO) and service takers (TOMADOR) as one register whose differences are one row
// of a table (TipoParte): table and column names, which company's rows it lists, its new-row
// defaults, its save checks and messages. The logic works on a query of its own; the windows
// over it are thin.
#include "app/shell/permissoes.h"
#include "db/dataset.h"
#include "people/comum.h"
#include "people/servicos.h"

#include <QString>
#include <memory>

class QWidget;

namespace quorel {

class Dialogos;
class TDados;

namespace cte {

enum class Parte {
    Remetente,
    Destinatario,
    Tomador
};

struct TipoParte {
    Parte parte;
    QString tabela; // CTE_REMETENTE, CTE_DESTINATARIO, TOMADOR
    QString formulario; // TfrmRemetente, ...
    QString menu; // MnRemetente, ...
    QString titulo; // window caption
    QString colunaNome; // NOME or RAZAO
    QString tituloNome; // "Nome" or "Tomador"
    QString colunaTipo; // PESSOA or TIPO
    QString colunaCidade; // CIDADE or MUNICIPIO
    QString colunaCodigoCidade; // ID_CIDADE or CODMUN
    QString colunaEmpresa; // FK_EMPRESA or FKEMPRESA
    bool todasEmpresas = false; // takers: every company's rows are listed
    bool checaDocumentos = true; // the document, address and city checks
    bool ieVaziaAceita = false; // consignees: a blank IE is not validated
    bool mascaraCEP = true; // the CEP box has the mask "##.###-###" (takers: none)
    QString confirmacaoSaida;
    QString relatorio;
    bool excluiNaLista = true; // Ctrl+Delete deletes the row (takers: the key is swallowed)
};

const TipoParte& tipoParte(Parte p);

class ParteLogica {
public:
    ParteLogica(TDados& dados, Dialogos& dialogos, Parte parte,
                pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());

    const TipoParte& tipo() const { return m_tipo; }
    Dataset& lista() { return *m_lista; }
    pessoas::PesquisaLista& pesquisa() { return m_pesquisa; }
    TDados& dados() { return m_dados; }

    void carregarDireitos();
    bool podeNovo() const { return m_direitos.incluir; }
    bool podeAlterar() const { return m_direitos.editar; }

    // On show: ordered by code, ascending.
    void aoMostrar();
    // The list again from the search text, the sort column and its direction; the text is
    // bound, never spliced into the SQL.
    void localiza();
    void setTexto(const QString& texto);
    // A title click: the same title again reverses the order.
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }

    // F2 and F3: false when the right is missing or (F3) the list is empty.
    bool novo();
    bool alterar();
    // Leaving "Pessoa": the document mask of the kind.
    QString mascaraDocumento() const;
    // Choosing a city in the city box: its name follows (takers too, so the name never lies).
    void cidadeEscolhida(int codigo);

    // "Pesquisar Pessoa Jurídica": a person gets "Não é possivel buscar informações de pessoas
    // físicas!"; a lookup the registry cannot answer leaves the row as typed.
    void consultarCNPJ();
    // "Pesquisar CEP": the service's failure is shown and nothing changes.
    void consultarCEP();

    // F5: true when stored (or nothing was being edited). A check that fails shows its message
    // and names the field for the focus; an invalid document throws Erro with the validator's
    // text.
    bool gravar();
    const QString& foco() const { return m_foco; }
    // Esc on the edit page: asks, and on Yes cancels.
    bool sair();
    void cancelar();
    // Ctrl+Delete on the list: after "Excluir registro?" the current row goes, in one transaction
    // and only among the company's rows; false when the party has no delete, nothing is listed,
    // a row is being edited or the user said no. A row another terminal already took away is an
    // Erro.
    bool excluir();
    // F4 on the list: "Informações não encontradas!" on an empty list.
    bool imprimir(QWidget* pai = nullptr);

private:
    bool informar(const QString& texto, const QString& foco);
    bool verificar();
    pessoas::CamposEndereco campos() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    const TipoParte& m_tipo;
    pessoas::ServicosPessoa m_servicos;
    std::unique_ptr<Dataset> m_lista;
    pessoas::PesquisaLista m_pesquisa;
    Direitos m_direitos;
    QString m_foco;
};

} // namespace cte
} // namespace quorel
