#pragma once
// The back office's cash book ("Caixa"): the list of money movements of a period, with its search,
// ordering, the balance before the period and the period's totals; the change and delete rules
// that protect entries written by other documents; the printed report's data.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

struct LinhaCaixa {
    int codigo = 0;
    QDate emissao;
    QString doc, historico, plano, conta, conta2;
    Currency entrada, saida;
    int fkconta = 0, fkplano = 0, fpg = 0;
    int fkcompra = 0, fkvenda = 0, fkreceber = 0, fkpagar = 0, transferencia = 0;
    QString bloqueado, resumoCaixa, tipoMovimento;
};

// One line of the report's summary by payment-method type.
struct ResumoTipo {
    QString tipo, nome;
    Currency entrada, saida;
};

class CaixaLivroLogica {
public:
    enum Coluna {
        Codigo = 0,
        Emissao,
        Documento,
        Historico,
        Plano,
        Contas,
        Entrada,
        Saida
    };

    CaixaLivroLogica(TDados& dados, Dialogos& dialogos);

    // --- filter -----------------------------------------------------------------------------
    QString maskInicio, maskFim; // "dd/MM/yyyy" as typed
    int conta = 0; // 0 = "<todas as contas>"
    QString edtLoc; // the search text (upper case, 35 characters at most)

    struct Conta {
        int codigo = 0;
        QString descricao;
    };
    // "<todas as contas>" (code 0) first, then the company's accounts that are not a point of
    // sale's, by description.
    QList<Conta> contas() const;

    // --- frame ------------------------------------------------------------------------------
    // Period preset to the first of the month and today, rights of the screen, ordering " ASC".
    void FormCreate(const QDate& hoje = QDate::currentDate());
    // The first list: the title click of "Código" (newest code first).
    void FormShow();
    const Direitos& direitos() const { return m_direitos; }
    bool ocultarSaldoAnterior() const { return m_ocultarSaldo; }

    // --- list -------------------------------------------------------------------------------
    static QStringList titulosSimples();
    QStringList titulos() const; // the chosen one prefixed with ">>"
    QString legendaPesquisa() const; // "Localizar <<Código>>"
    int idx() const { return m_idx; }
    QString vOrdem() const { return m_ordem; }
    // Clears the search text, toggles or resets the direction, runs the search.
    void DBGrid1TitleClick(int coluna);
    // The search. False after a message (a date that does not convert): the list keeps its
    // previous content. A search value that cannot be a number lists nothing.
    bool localiza();
    // Remembers the current entry, searches, returns to it.
    bool btnAtualizarClick();

    const QList<LinhaCaixa>& linhas() const { return m_linhas; }
    int atual = -1; // current row of the list, -1 when empty
    const LinhaCaixa* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }

    Currency saldoAnterior() const { return m_saldoAnterior; }
    Currency entradas() const { return m_entradas; }
    Currency saidas() const { return m_saidas; }
    Currency saldo() const { return m_saldoAnterior + m_entradas - m_saidas; }

    // --- actions ----------------------------------------------------------------------------
    // The entry form: 0 opens a new entry, else the entry of that code. Set by the screen.
    std::function<void(int codigo)> abrirLancamento;
    // Supervisor authorisation (true = authorised). Set by the screen.
    std::function<bool()> supervisor;

    // "F2 | Novo": the form on a new entry, then a refresh. False without the right.
    bool btnNovoClick();
    // "F3 | Alterar": the refusals in order, the supervisor, the form, a refresh. False when refused.
    bool btnAlterarClick();
    // "Del | Excluir": the refusals, the supervisor, the confirmation, the deletion (both sides
    // of a transfer) in one transaction. True when something was deleted.
    bool btnExcluirClick();

    // --- report -----------------------------------------------------------------------------
    QList<ResumoTipo> resumoPorTipo() const;
    static QString nomeTipo(const QString& tipo);
    QString titulo() const; // the account list's text
    QString parametro() const;
    // "frxDBCaixa" (the list with TENTRADA, TSAIDA), "frxDBSaldo", "frxDBResumo" (with
    // VIRTUAL_MOVIMENTO and its sums) and "frxDBEmpresa".
    relatorio::Dados dadosRelatorio() const;
    // "TITULO", "PARAMETRO" and "SALDO".
    std::optional<QString> variavel(const QString& nome) const;

private:
    struct Consulta {
        QString escopo; // scope and search clauses
        QVariantList parametros;
        bool vazia = false; // the search value cannot match anything
        bool precisaJuncoes = false;
    };
    Consulta clausulas() const;
    bool periodo(QDate& inicio, QDate& fim) const;
    int codigoAtual() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    Direitos m_direitos;
    bool m_ocultarSaldo = false;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QList<LinhaCaixa> m_linhas;
    Currency m_saldoAnterior, m_entradas, m_saidas;
    QDate m_inicio, m_fim; // the period of the list shown
};

} // namespace pos
} // namespace quorel
