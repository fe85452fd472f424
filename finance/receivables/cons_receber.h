#pragma once
// The receivables list ("Contas à Receber", TfrmConsReceber) of the current company and every
// action on receivables that starts there: new and edit, settlement (F8) and batch settlement
// (F9), selection flags, slips (F7) and collection messages (F10), booklets (F6), reversal of a
// receipt (F11), deletion, the receipt reprint, the payment statement and the list report.
// Opened from the sale screen it runs in cash-register mode: no new, edit, print or delete, and
// receipts belong to the open cash session.
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "finance/lista_titulos.h"
#include "finance/receivables/baixa_receber.h"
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

class BaixaReceberLoteLogica;
class CadReceberLogica;

// What a refresh reads from the screen, copied so the SQL can be built away from it.
struct FiltroReceber {
    enum Situacao {
        Todos = 0,
        AReceber,
        Atrasadas,
        Recebidas
    };
    enum Tipo {
        TodosTipos = 0,
        Carteira,
        Cheques,
        Cartao,
        Boleto
    };
    int empresa = 0;
    bool porParte = false; // EMPRESA.PESQUISA_POR_PARTE
    int cliente = 0;
    int idx = 1;
    QString ordem = QStringLiteral(" ASC");
    QString texto;
    int situacao = Todos;
    int tipo = TodosTipos;
    bool informarPeriodo = false;
    QDate inicio, fim;
};

using ConsultaReceber = ConsultaTitulos;
ConsultaReceber montarConsultaReceber(const FiltroReceber& f);

// The grid's titles by column index (0 is the flag column, " ").
const QStringList& titulosReceber();

struct LinhaReceber {
    int codigo = 0, cliente = 0, venda = 0, nfe = 0, usuario = 0;
    QDate data, vencimento, recebimento;
    QString doc, historico, situacao, razao, tipo, flag, vendedor;
    Currency valor, desconto, juros, recebido, restante;
    Currency baixado() const { return recebido; }
    QDate dataBaixa() const { return recebimento; }
};

struct RecebimentoLinha {
    int codigo = 0, subcaixa = 0;
    QDate data;
    Currency parcela, juros, desconto, recebido;
    QString cheque;
    Currency valor() const { return recebido; }
};

class ConsReceberLogica : public ListaTitulos<LinhaReceber> {
public:
    ConsReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {});
    ~ConsReceberLogica();

    // Creation and show: rights of "MnCR", the period from the first day of the month to today,
    // the search on "Número" ascending, the first status tab; runs the first refresh.
    void abrir(const QDate& hoje = QDate::currentDate());
    bool modoCaixa() const { return m_caixa.ativo; }

    // --- filter ------------------------------------------------------------------------------
    FiltroReceber filtro;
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
    // The customer drop-down: clears that customer's flags and refreshes.
    void escolherCliente(int cliente);
    QList<OpcaoCodigo> clientes() const; // " <todos os clientes>" first

    // Shown per status tab: the flag column with its header box and F9 on "À Receber" and
    // "Atrasadas", F10 on "Atrasadas", F6 on "À Receber"; F7 (the slip) on every tab but
    // "Recebidas", so a receivable just made finds its slip where it is listed.
    bool mostraFlags() const;
    bool mostraCobranca() const;
    bool mostraBoletoCarne() const;
    bool mostraBoleto() const;

    // Runs the list again (keeping the current receivable when it is still listed). A query
    // that fails leaves the list as it was and says why.
    void filtrar();

    // --- rows (read in blocks as the grid scrolls) -----------------------------------------
    // "TOTAL À RECEBER" (totalSaldo) and "TOTAL RECEBIDO" of every listed receivable.
    Currency totalRecebido() const { return m_totalBaixado; }

    // The receipts of the current receivable ("Desdobramentos de Parcelas").
    QList<RecebimentoLinha> recebimentos() const;
    QList<RecebimentoLinha> baixas() const { return recebimentos(); }
    int recebimentoAtual = -1;

    // Buttons follow the current receivable: F8 unless it is 'T', F11 on 'P' and 'T'.
    bool podeBaixar() const;
    bool podeEstornar() const;
    bool podeNovo() const;
    bool podeAlterar() const;
    bool podeImprimir() const { return !m_caixa.ativo; }

    // --- actions -----------------------------------------------------------------------------
    // A click on a row with something left to receive toggles its flag.
    bool alternarFlag(qsizetype linha);
    // The header box: every listed receivable takes the flag, in one transaction.
    void marcarTodos(bool marcado);
    bool novo(); // F2
    bool alterar(); // F3
    bool excluir(); // Delete: refusals raise Erro
    bool baixar(); // F8
    bool baixarLote(); // F9
    // F7: the slips of the customer's selected receivables, or of the current one when none is
    // selected (no customer needs choosing first).
    bool boleto();
    bool cobranca(); // F10
    bool podeCarne() const; // F6: the current receivable is open
    // F11 on the receipt `recebimento` of the current receivable (partly or fully received): the
    // receipt, its cash-book rows and the receivable recomputed, in one transaction. With no
    // receipt given it says why: none chosen, or none to reverse.
    bool estornar(int recebimento);

    // Reports: the list (F4), the booklet of the selected rows (F6), the receipt reprint and
    // the payment statement of the current receivable.
    relatorio::Dados dadosRelatorio() const;
    relatorio::Variaveis variaveisRelatorio() const;
    relatorio::Dados dadosCarne() const;
    bool recibo(int recebimento);
    bool extrato();

    // What the screen shows (modal forms and reports); tests answer them.
    std::function<void(CadReceberLogica&)> abrirCadastro;
    std::function<void(BaixaReceberLogica&)> abrirBaixa;
    std::function<void(BaixaReceberLoteLogica&)> abrirLote;
    std::function<bool()> supervisor;
    std::function<void(const QString& modelo, const relatorio::Dados&, const relatorio::Variaveis&)> mostrarRelatorio;
    // The slip printing of the chosen receivables (the collection screens' own by default).
    std::function<int(const QList<int>& receber)> imprimirBoletos;
    // Called after each refresh so the screen redraws.
    std::function<void()> aoFiltrar;

private:
    void refazer(bool totais);
    LinhaReceber lerLinha(const QSqlQuery& q) const override;
    ModoCaixa m_caixa;
    bool m_incluir = true, m_editar = true, m_excluir = true, m_visualizar = true;
};

} // namespace quorel::financeiro
