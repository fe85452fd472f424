#pragma once
// The payables list ("Contas Pagar", TfrmConsPagar) of the current company and every action on
// payables that starts there: new and edit, settlement (F7) and batch settlement, selection
// flags, reversal of a payment (F8 on the payments page), deletion and the list report.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/lista_titulos.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

class BaixaPagarLogica;
class BaixaPagarLoteLogica;
class CadPagarLogica;

// What a refresh reads from the screen, copied so the SQL can be built away from it.
struct FiltroPagar {
    enum Situacao {
        Todos = 0,
        APagar,
        Atrasadas,
        Pagas
    };
    int empresa = 0;
    bool porParte = false; // EMPRESA.PESQUISA_POR_PARTE
    int fornecedor = 0;
    int idx = 1;
    QString ordem = QStringLiteral(" ASC");
    QString texto;
    int situacao = Todos;
    bool informarPeriodo = true;
    QDate inicio, fim;
};

using ConsultaPagar = ConsultaTitulos;
// A number typed on "Número" finds the payables whose number starts with it (12 finds 12,
// 120 to 129, 1200 to 1299...), as ranges of the key so the search stays on its index.
ConsultaPagar montarConsultaPagar(const FiltroPagar& f);

// The grid's plain titles by column index (0 is the flag column, "...").
const QStringList& titulosPagar();

struct LinhaPagar {
    int codigo = 0, fornecedor = 0, compra = 0, usuario = 0;
    QDate data, vencimento, pagamento;
    QString doc, historico, situacao, razao, flag;
    Currency valor, desconto, juros, pago, restante;
    Currency baixado() const { return pago; }
    QDate dataBaixa() const { return pagamento; }
};

struct PagamentoLinha {
    int codigo = 0;
    QDate data;
    Currency parcela, juros, desconto, pago;
    QString cheque;
    Currency valor() const { return pago; }
};

class ConsPagarLogica : public ListaTitulos<LinhaPagar> {
public:
    ConsPagarLogica(TDados& dados, Dialogos& dialogos);
    ~ConsPagarLogica();

    // Creation and show: rights of "MNCP", the period from the first day of the month to today,
    // the search on "Número" ascending, the first status tab; runs the first refresh.
    void abrir(const QDate& hoje = QDate::currentDate());

    // --- filter ------------------------------------------------------------------------------
    FiltroPagar filtro;
    QStringList titulos() const; // ">>" before the search column
    QString legendaPesquisa() const; // "Localizar <<" + title + ">>"
    void cliqueTitulo(int coluna);
    bool aceitaCaractere(QChar c) const;
    void setTexto(const QString& texto);
    void setSituacao(int aba);
    // "Filtrar Período": a start or end that is not a date is refused with a message and the
    // list stays as it was.
    bool filtrarPeriodo(const QDate& inicio, const QDate& fim, bool informar);
    // The supplier drop-down: clears that supplier's flags (current company) and refreshes.
    void escolherFornecedor(int fornecedor);
    QList<OpcaoCodigo> fornecedores() const; // "<todas os fornecedores>" first
    // The flag column, its header box and the batch button on "À Pagar" and "Atrasadas".
    bool mostraFlags() const;

    void filtrar();

    // --- rows (read in blocks as the grid scrolls) -----------------------------------------
    // "TOTAL À PAGAR|" (totalSaldo) and "TOTAL PAGO |" of every listed payable.
    Currency totalPago() const { return m_totalBaixado; }

    // The payments of the current payable ("Desdobramentos de Parcelas").
    QList<PagamentoLinha> pagamentos() const;
    QList<PagamentoLinha> baixas() const { return pagamentos(); }

    bool podeBaixar() const; // the current payable is not 'T'
    bool podeEstornar() const; // the current payable has payments ('P' or 'T')
    bool podeNovo() const { return m_incluir; }
    bool podeAlterar() const { return m_editar; }

    // --- actions -----------------------------------------------------------------------------
    bool alternarFlag(qsizetype linha);
    void marcarTodos(bool marcado);
    bool novo(); // F2
    bool alterar(); // F3
    bool excluir(); // Delete: refusals raise Erro
    // F7: a paid payable ('T') is refused with "Conta já baixada!" and where its reversal is.
    bool baixar();
    bool baixarLote(); // the batch button
    // F8 on the payment `pagamento` of the current payable: the payment, its cash-book outflow
    // and the payable recomputed, in one transaction; the message names what left the cash book
    // (account and amount). No payment chosen: says so.
    bool estornar(int pagamento);

    // "RelPagar.fr3" over the listed payables and the company, with "PARAMETRO".
    relatorio::Dados dadosRelatorio() const;
    relatorio::Variaveis variaveisRelatorio() const;

    // What the screen shows (modal forms); tests answer them.
    std::function<void(CadPagarLogica&)> abrirCadastro;
    std::function<void(BaixaPagarLogica&)> abrirBaixa;
    std::function<void(BaixaPagarLoteLogica&)> abrirLote;
    std::function<bool()> supervisor;
    std::function<void()> aoFiltrar;

private:
    void refazer(bool totais);
    LinhaPagar lerLinha(const QSqlQuery& q) const override;
    bool m_incluir = true, m_editar = true, m_excluir = true;
    bool m_clicou = false; // a title was clicked: "Juros" in place of "Juros Recebido"
};

} // namespace quorel::financeiro
