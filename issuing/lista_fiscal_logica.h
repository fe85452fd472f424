#pragma once
// What the NF-e and NFC-e list logics share over the list base: the company's documents of a
// period (from the first of the month) listed by status tab, the tab's status bound as SITUACAO;
// the terminal check; the search typed in capitals (at most 44 characters) and the title click;
// the current row with its lines read again, the list's total and the current key. A search runs
// through `agendar` (the window's event loop): typing fast asks for several and only the last one
// asked runs, so the list always shows the last search started. Each list gives its query,
// columns, tabs and captions as a DescricaoListaFiscal, and reads its rows and lines itself.
#include "app/forms/lista_base.h"
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace quorel::issuing {

struct DescricaoListaFiscal {
    QString tela; // the form whose rights the screen takes
    QString sql; // the list's query, its "/*where*/" where the conditions go
    QList<ColunaLista> colunas;
    QString campoEmpresa, campoPeriodo;
    QString situacoes; // each tab's status letter, in the tabs' order
    QString rotuloTotal; // before the list's total ("TOTAL DE NF-E  |  ")
};

class ListaFiscalLogica : public ListaLogica {
public:
    ~ListaFiscalLogica() override;

    // The period from the first of the month to `hoje`; the screen's rights.
    void FormCreate(const QDate& hoje = QDate::currentDate());
    // This computer's terminal ("Terminal não cadastrado!" when missing; the screen works on),
    // then the first list: a click on the first title while it is already the ascending
    // column, so the highest first.
    virtual void FormShow();
    bool terminalCadastrado() const { return m_terminal; }

    // "Filtrar Período".
    void filtrarPeriodo(const QDate& de, const QDate& ate);
    // The search box: upper case, at most 44 characters; every change searches again.
    void setPesquisa(const QString& texto);
    QString pesquisa() const { return texto(); }
    static constexpr int kTamanhoPesquisa = 44;
    // The status tab (one past the ends taken as the nearest); searches again.
    void setAba(int aba);
    int aba() const { return m_aba; }
    // A title click (a column past the list's does nothing).
    void tituloClicado(int coluna);
    // "Localizar <<title>>".
    QString legendaLocalizar() const;
    // Asks for a search. It runs through `agendar`; a search asked after it, before it ran,
    // replaces it. Without `agendar` it runs at once.
    void localiza();
    std::function<void(std::function<void()>)> agendar;
    // Searches asked and searches run (a replaced one is never run).
    quint64 pesquisasPedidas() const { return m_geracao; }
    quint64 pesquisasFeitas() const { return m_feitas; }

    // The current row; its lines are read again.
    void setAtual(qsizetype linha);
    // Called after the list was read again (the window redraws it).
    std::function<void()> aoMudar;

    // The list report's variable PARAMETRO: "Período de <start> até <end>".
    std::optional<QString> variavel(const QString& nome) const;
    // Shows a report instead of the program's preview (tests, or a window of its own).
    std::function<void(QWidget*, const relatorio::Dados&, const relatorio::Variaveis&)> mostrarRelatorio;

protected:
    ListaFiscalLogica(TDados& dados, Dialogos& dialogos, const DescricaoListaFiscal& descricao);

    // The listed rows read from the query (after each search).
    virtual void carregarRegistros() = 0;
    // The current row's lines.
    virtual void recarregarItens() = 0;
    virtual void mostrarErro(const std::exception& e) = 0;
    // After the rows were read: the current one's lines, and the window told.
    void registrosLidos();
    // The report `modelo` over `pai` with what `dados` gathers; false after showing an error.
    bool previsualizar(QWidget* pai, const QString& modelo, const std::function<relatorio::Dados()>& dados);
    const QString& rotuloTotal() const { return m_rotuloTotal; }

    int m_aba = 0;

private:
    QString m_tela, m_situacoes, m_rotuloTotal;
    bool m_terminal = false;
    quint64 m_geracao = 0;
    quint64 m_feitas = 0;
};

// The list's rows, of type Linha (with `total` and `chave`).
template <class Linha>
class ListaFiscalLogicaDe : public ListaFiscalLogica {
public:
    const QList<Linha>& registros() const { return m_registros; }
    const Linha* corrente() const
    {
        const qsizetype i = linhaAtual();
        return i >= 0 && i < m_registros.size() ? &m_registros[i] : nullptr;
    }
    Currency totalLista() const
    {
        Currency t;
        for (const Linha& l : m_registros)
            t += l.total;
        return t;
    }
    // The caption and the sum.
    QString textoTotal() const { return rotuloTotal() + totalLista().toStringBR(2); }
    // The current document's key.
    QString textoChave() const
    {
        const Linha* l = corrente();
        return l ? l->chave : QString();
    }

protected:
    using ListaFiscalLogica::ListaFiscalLogica;

    QList<Linha> m_registros;
};

} // namespace quorel::issuing
