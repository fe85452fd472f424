#pragma once
// The one list of titles ("Contas à Receber", TfrmConsReceber; "Contas Pagar", TfrmConsPagar) of
// the current company and every action on titles that starts there: new and edit, settlement and
// batch settlement, selection flags, reversal of a payment, deletion and the list report. Each
// side is a LadoLista (its tables, columns, person, status words and messages); the receivables'
// own actions (slips, collection, booklets, receipt and statement) are in ConsReceberLogica.
#include "base/currency.h"
#include "finance/baixa_lote_titulos.h"
#include "finance/baixa_titulo.h"
#include "finance/formas_pagamento.h"
#include "finance/lista_titulos.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QSqlQuery;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

struct DescricaoTitulos;

// What a refresh reads from the screen, copied so the SQL can be built away from it.
struct FiltroTitulos {
    enum Situacao {
        Todos = 0,
        Abertas, // "À Receber", "À Pagar"
        Atrasadas,
        Baixadas, // "Recebidas", "Pagas"
    };
    // The receivables' kind tabs.
    enum Tipo {
        TodosTipos = 0,
        Carteira,
        Cheques,
        Cartao,
        Boleto
    };
    int empresa = 0;
    bool porParte = false; // EMPRESA.PESQUISA_POR_PARTE
    int pessoa = 0; // the customer or supplier chosen (0: all)
    int idx = 1;
    QString ordem = QStringLiteral(" ASC");
    QString texto;
    int situacao = Todos;
    int tipo = TodosTipos;
    bool informarPeriodo = false;
    QDate inicio, fim;
};

// One listed title.
struct LinhaTitulo {
    int codigo = 0, pessoa = 0, usuario = 0;
    int origem = 0; // the sale or purchase that made it
    int nfe = 0;
    QDate data, vencimento, dataBaixa; // dataBaixa: the last payment's
    QString doc, historico, situacao, razao, tipo, flag, vendedor;
    Currency valor, desconto, juros, baixado, restante; // baixado: what was paid of it
};

// One payment of the current title ("Desdobramentos de Parcelas").
struct BaixaLinha {
    int codigo = 0, subcaixa = 0;
    QDate data;
    Currency parcela, juros, desconto, valor;
    QString cheque;
};

// One side of the list.
struct LadoLista {
    const DescricaoTitulos& tabelas;
    const LadoBaixa& baixa;
    const LadoLote& lote;
    QString menu, formulario; // the rights' menu item and form
    // The grid's plain titles by column index (0 is the flag column) and how each column searches
    // and sorts; column 9's title until a title is clicked, when it differs.
    QStringList titulos;
    std::vector<ColunaTitulo> colunas;
    QString jurosAntesDoClique;
    QStringList situacoes; // the status tabs, also the report's "PARAMETRO"
    // The SQL: the columns in LinhaTitulo's order (codigo, data, pessoa, doc, vencimento,
    // historico, dataBaixa, situacao, razao, origem, tipo, valor, desconto, juros, baixado,
    // restante, flag, usuario, nfe, vendedor), the tables, and the tables when the search is on
    // the person's name (the people lead in name order).
    QString selecao, de, deNome;
    QString pessoa, empresa, chave; // CR.FKCLIENTE, CR.FKEMPRESA, CR.CODIGO
    QString somaSaldo, somaBaixado;
    QString abertas, atrasadas, baixadas; // each status tab's condition
    QString tipo; // the kind's column (receivables), empty where there is none
    int tamanhoPesquisa = 0; // the search line's length (0: no limit)
    bool informarPeriodo = false; // "Informar Período" checked when the list opens
    // The person drop-down: its first entry and the people offered.
    QString todasPessoas;
    QList<OpcaoCodigo> (*pessoas)(TDados&) = nullptr;
    // A flag cleared only takes the owner off when it is the user's own; flagging every row
    // makes the user their owner.
    bool flagSoDoUsuario = false;
    bool marcarComUsuario = false;
    // The payments: the cash session's column ("0" where there is none).
    QString subcaixa;
    // Deletion: a title made by a sale or purchase (origem above origemMaxima) and one with
    // payments are refused with their words, the origin checked first where it says so; the
    // supervisor is asked of supervisors too where it says so; the deletion's own condition and
    // the words when it finds nothing to delete.
    int origemMaxima = 0;
    bool origemPrimeiro = false;
    QString recusaOrigem, recusaBaixada;
    bool supervisorSempre = false;
    QString condicaoExcluir, falhaExcluir;
    // Settlement: the words on a title settled in full (empty: "Conta já baixada!") and on a
    // batch with no person chosen.
    QString jaBaixada;
    QString escolhaPessoa;
    // Reversal: the words with no payment given (and, where set, when the title has payments
    // and none was chosen), the question, the error's start, whether the last payment's date
    // stays, and whether the list is read again (else the current row is read again alone).
    QString semBaixa, escolherBaixa, perguntaEstorno, erroEstorno;
    bool manterDataNoEstorno = false;
    bool releAposEstorno = true;
    // The list report: its columns and data set, and whether it carries "CAIXA" and "USUARIO".
    QString colunasRelatorio, conjuntoRelatorio;
    bool variaveisDoCaixa = false;
};

// The two sides. Receivables: CRECEBER with its customer and salesman, rights of "MnCR", the kind
// tabs, a number typed on "Número" finding that receivable, a sale's receivable kept from
// deletion, the supervisor asked of supervisors too, the receipts of the cash session. Payables:
// CPAGAR with its supplier, rights of "MNCP", "Juros Recebido" until a title is clicked, a number
// typed on "Número" finding every payable whose number starts with it, the period checked when it
// opens, a purchase's payable kept from deletion, the reversal keeping the rows loaded.
const LadoLista& ladoListaReceber();
const LadoLista& ladoListaPagar();

// The list's SQL for the filter `f` with every typed value bound. A number typed on "Número"
// finds what the side's column says (the number itself, or every number that starts with it as
// ranges of the key, so the search stays on its index).
ConsultaTitulos montarConsultaTitulos(const LadoLista& lado, const FiltroTitulos& f);

class ConsTitulosLogica : public ListaTitulos<LinhaTitulo> {
public:
    ConsTitulosLogica(TDados& dados, Dialogos& dialogos, const LadoLista& lado, ModoCaixa caixa = {});
    ~ConsTitulosLogica();
    const LadoLista& lado() const { return m_lado; }

    // Creation and show: the side's rights (none asked in cash-register mode), the period from
    // the first day of the month to today, the search on "Número" ascending, the first status
    // tab; runs the first refresh.
    void abrir(const QDate& hoje = QDate::currentDate());
    bool modoCaixa() const { return m_caixa.ativo; }

    // --- filter ------------------------------------------------------------------------------
    FiltroTitulos filtro;
    QStringList titulos() const; // ">>" before the search column
    QString legendaPesquisa() const; // "Localizar <<" + title + ">>"
    void cliqueTitulo(int coluna);
    bool aceitaCaractere(QChar c) const;
    void setTexto(const QString& texto);
    void setSituacao(int aba);
    void setTipo(int aba);
    // "Filtrar Período": a start or end that is not a date is refused with a message and the
    // list stays as it was.
    bool filtrarPeriodo(const QDate& inicio, const QDate& fim, bool informar);
    // The person drop-down: clears that person's flags (current company) and refreshes.
    void escolherPessoa(int pessoa);
    QList<OpcaoCodigo> pessoas() const; // the side's "all" entry first
    // The flag column, its header box and the batch button on the open and late tabs.
    bool mostraFlags() const;

    // Runs the list again (keeping the current title when it is still listed). A query that
    // fails leaves the list as it was and says why.
    void filtrar();

    // --- rows (read in blocks as the grid scrolls) -----------------------------------------
    // The payments of the current title.
    QList<BaixaLinha> baixas() const;

    // Buttons follow the current title: settle unless it is 'T', reverse on 'P' and 'T'.
    bool podeBaixar() const;
    bool podeEstornar() const;
    bool podeNovo() const;
    bool podeAlterar() const;
    bool podeImprimir() const { return !m_caixa.ativo; }

    // --- actions -----------------------------------------------------------------------------
    // A click on a row with something left to pay toggles its flag.
    bool alternarFlag(qsizetype linha);
    // The header box: every listed title takes the flag, in one transaction.
    void marcarTodos(bool marcado);
    bool excluir(); // Delete: refusals raise Erro
    bool baixar();
    bool baixarLote();
    // The reversal of the payment `baixa` of the current title: the payment, its cash-book rows
    // and the title recomputed, in one transaction; the message names what the cash book gave
    // back (account and amount). With no payment given it says why.
    bool estornar(int baixa);

    // The list report over the listed titles and the company, with "PARAMETRO".
    relatorio::Dados dadosRelatorio() const;
    relatorio::Variaveis variaveisRelatorio() const;

    // What the screen shows (modal forms and reports); tests answer them.
    std::function<void(BaixaTituloLogica&)> abrirBaixa;
    std::function<void(BaixaLoteLogica&)> abrirLote;
    std::function<bool()> supervisor;
    MostrarRelatorio mostrarRelatorio;
    // Called after each refresh so the screen redraws.
    std::function<void()> aoFiltrar;

protected:
    void refazer(bool totais);
    LinhaTitulo lerLinha(const QSqlQuery& q) const override;
    const LadoLista& m_lado;
    ModoCaixa m_caixa;
    bool m_incluir = true, m_editar = true, m_excluir = true;

private:
    bool m_clicou = false; // a title was clicked: column 9 takes its plain title
};

} // namespace quorel::financeiro
