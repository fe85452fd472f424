#pragma once
// Customer running accounts ("Ficha de Clientes", PESSOA_CONTA): the list of the company's rows
// with its search, period and balances, and the two entry forms: a debit typed by hand and a
// payment received, which writes its cash-book row ("NT." + the row) in the same transaction.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "finance/formas_pagamento.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// One debit or receipt being written or changed.
class LancamentoFichaLogica {
public:
    enum class Tipo {
        Debito,
        Recebimento
    };
    LancamentoFichaLogica(TDados& dados, Dialogos& dialogos, Tipo tipo);
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    Tipo tipo() const { return m_tipo; }
    // A new row: today, the company's running-account chart entry, no values. Its key is
    // taken when it is saved.
    void novo(const QDate& hoje = QDate::currentDate());
    // A stored row, for a change. False when it no longer exists.
    bool abrir(int codigo);
    bool inserindo() const { return m_novo; }

    int codigo = 0;
    QDate emissao;
    int cliente = 0;
    QString historico;
    Currency entrada, saida;
    int plano = 0, conta = 0, formaPagamento = 0;
    QString documento; // "Número Cheque:"

    // Look-up lists: customers (CLI = 'S') by name; credit chart entries, money accounts (no
    // drawers) and payment methods (neither 'F' nor 'N'), each by description.
    QList<OpcaoCodigo> clientes() const;
    QList<OpcaoCodigo> planos() const;
    QList<OpcaoCodigo> contas() const;
    QList<OpcaoCodigo> formas() const;

    // "F5": the checks in order ("Selecione o Cliente!", ...); the row, and for a receipt its
    // cash-book row, in one transaction. True when saved; the field of a refused check is in
    // campoFoco.
    bool gravar(const QDate& hoje = QDate::currentDate());
    QString campoFoco;
    // Esc: "Tem Certeza de que deseja sair da ficha de clientes?".
    bool sair();

private:
    void gerarCaixa(const QDate& hoje);
    TDados& m_dados;
    Dialogos& m_dialogos;
    Tipo m_tipo;
    bool m_novo = true;
};

struct LinhaFicha {
    int codigo = 0;
    QDate emissao;
    QString cliente, historico, bloqueado;
    Currency entrada, saida;
    int venda = 0;
};

class FichaClienteLogica {
public:
    enum Coluna {
        Codigo = 0,
        Emissao,
        Cliente,
        Historico,
        Entrada,
        Saida
    };
    FichaClienteLogica(TDados& dados, Dialogos& dialogos);

    // Creation and show: rights of "MNFichadeCliente", the period from the first day of the
    // month to today, the search on "Código".
    void abrir(const QDate& hoje = QDate::currentDate());
    const Direitos& direitos() const { return m_direitos; }

    static QStringList titulosSimples();
    QStringList titulos() const; // ">>" before the search column
    QString legendaPesquisa() const; // "Localizar <<" + title + ">>"
    int idx() const { return m_idx; }
    void cliqueTitulo(int coluna);
    // Keys the search box takes under the chosen column.
    bool aceitaCaractere(QChar c) const;

    QString texto;
    QDate inicio, fim;
    // Reloads the list (every change of the search, "Filtrar Período", "F5 | Atualizar"),
    // keeping the current row by its code.
    void localizar();

    const QList<LinhaFicha>& linhas() const { return m_linhas; }
    int atual = -1;
    const LinhaFicha* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    Currency totalEntrada() const { return m_entrada; }
    Currency totalSaida() const { return m_saida; }
    // The company's balance of the rows dated before the period start.
    Currency saldoAnterior() const { return m_saldoAnterior; }
    // "SALDO": the previous balance plus what the listed rows add.
    Currency saldo() const { return m_saldoAnterior + m_entrada - m_saida; }

    // The entry form shown modally over the prepared logic (the screen sets it); the supervisor.
    std::function<void(LancamentoFichaLogica&)> abrirLancamento;
    std::function<bool()> supervisor;

    // "F2 | Novo" (debit), "F6 | Receber" (receipt), "F3 | Alterar", "Del | Excluir". Each
    // tells its refusals and reloads the list afterwards; true when something changed.
    bool novo();
    bool receber();
    bool alterar();
    bool excluir();

    // "F4 | Imprimir": "RelFicha.fr3" over the rows, the previous balance and the company, with
    // the variables PARAMETRO and SALDO.
    relatorio::Dados dadosRelatorio() const;
    relatorio::Variaveis variaveis() const;

private:
    bool autorizado();
    TDados& m_dados;
    Dialogos& m_dialogos;
    Direitos m_direitos;
    int m_idx = 0;
    QList<LinhaFicha> m_linhas;
    Currency m_entrada, m_saida, m_saldoAnterior;
};

} // namespace quorel::financeiro
