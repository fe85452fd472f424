#pragma once
// What the receivables and payables lists share: the search column's condition and order built
// from a table of columns, the rows read in blocks from one open cursor as the grid scrolls, the
// count and sums of every listed title, the current row kept across refreshes, the period filter
// and the selection flags. Each list describes its own columns, tables and row; the rest is here.
#include "base/currency.h"

#include <QChar>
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

namespace quorel::relatorio {
class Dados;
} // namespace quorel::relatorio

namespace quorel::financeiro {

// How a grid column searches what is typed on the search line.
enum class BuscaColuna {
    Nenhuma,
    Numero, // the number itself
    NumeroInicial, // every number that starts with it (12 finds 12, 120 to 129, 1200 to 1299...)
    Periodo, // the period of the screen, not the typed text
    Texto, // LIKE text% (or %text% when the company searches by part)
    Valor, // at least the typed value
};

struct ColunaTitulo {
    const char* expressao; // searched and sorted by
    BuscaColuna busca;
    bool desempate; // the sort ends with the key
};

// The list's SQL with every typed value bound.
struct ConsultaTitulos {
    QString sql; // the whole statement
    QString de; // "FROM ... WHERE ...": the tables (for the totals and the reports)
    QString condicoes; // " AND ..."
    QString ordem;
    QVariantList parametros;
};

// The condition of the search column `col` for the typed `texto` (or the period), appended to
// `c.condicoes` with its values bound. Anything that is not a number or a value on such a column
// finds nothing, never an error of the database.
void condicaoDaColuna(const ColunaTitulo& col, const QString& texto, bool porParte, bool informarPeriodo, const QDate& inicio,
                      const QDate& fim, ConsultaTitulos& c);
// " ORDER BY <column> ASC|DESC" and the key after it for columns that tie.
QString ordemDaColuna(const ColunaTitulo& col, const QString& ordem, const QString& chave);
// The keys the search line takes on such a column.
bool aceitaNaColuna(BuscaColuna busca, QChar c);
// "Filtrar Período": a start or end that is not a date is refused with a message and the filter
// stays as it was; else the filter takes the period.
bool periodoValido(Dialogos& dialogos, const QDate& inicio, const QDate& fim, bool informar);
template <class Filtro>
bool aplicarPeriodo(Dialogos& dialogos, Filtro& f, const QDate& inicio, const QDate& fim, bool informar)
{
    if (!periodoValido(dialogos, inicio, fim, informar))
        return false;
    f.informarPeriodo = informar;
    if (inicio.isValid())
        f.inicio = inicio;
    if (fim.isValid())
        f.fim = fim;
    return true;
}

// The grid's titles with ">>" before the search column's.
QStringList titulosComBusca(QStringList titulos, int idx);
// The clicked column becomes the search column, ascending, or descending when it already was.
template <class Filtro>
void buscarPelaColuna(Filtro& f, int coluna)
{
    f.texto.clear();
    f.ordem = coluna == f.idx && f.ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    f.idx = coluna;
}
// "PARAMETRO" of a list's report: the status tab and the search column's caption.
QString parametroRelatorio(const QStringList& abas, int situacao, const QString& coluna);

// The rows of one list, read in blocks of a cursor kept open while the grid scrolls.
template <class Linha_>
class ListaTitulos {
public:
    using Linha = Linha_;
    qsizetype linhas() const { return m_linhas.size(); }
    bool temMais() const { return m_cursor != nullptr; }
    void buscarMais() { lerBloco(kBloco); }
    const Linha& linha(qsizetype i) const { return m_linhas[i]; }
    qsizetype atual = -1;
    const Linha* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    void mover(int passo);
    Currency totalSaldo() const { return m_totalSaldo; } // what is left of the listed titles
    Currency totalBaixado() const { return m_totalBaixado; } // what was paid of them
    qsizetype totalLinhas() const { return m_total; }
    const QString& ultimoSql() const { return m_consulta.sql; }
    const QVariantList& ultimosParametros() const { return m_consulta.parametros; }

protected:
    static constexpr int kBloco = 100; // rows read at a time as the grid scrolls

    ListaTitulos(TDados& dados, Dialogos& dialogos);
    ~ListaTitulos();

    // The list run again with `c`, keeping the current title when it is still listed. The count
    // and sums (`somas`: the remainder's and the paid sum's expressions) are read again when
    // `totais` says so or the conditions changed. A query that fails leaves the list as it was,
    // says why and returns false.
    bool refazer(ConsultaTitulos c, bool totais, const QString& somaSaldo, const QString& somaBaixado);
    // The count and sums of the list as it stands read again, its rows kept (after a change to one
    // of them in place). A query that fails leaves them as they were, says why and returns false.
    bool somarDeNovo(const QString& somaSaldo, const QString& somaBaixado);
    virtual Linha lerLinha(const QSqlQuery& q) const = 0;

    // The flag of the row `i` toggled in the title table `tabela` (the user who flags it owns it;
    // unflagged, the owner is cleared, or only when it was this user with `soDoUsuario`).
    bool alternarFlag(qsizetype i, const QString& tabela, bool soDoUsuario);
    // The supervisor's consent for supervisors themselves, or asked through `supervisor`.
    bool autorizado(const std::function<bool()>& supervisor, bool tambemSupervisor = false);
    // EMPRESA.PESQUISA_POR_PARTE of the current company.
    bool pesquisaPorParte() const;
    // There is a current title and it is not settled in full; else the warning says which.
    bool baixaPermitida();
    // F2 and F3 through the side's register `Cadastro`, shown by `abrir`; edit refuses a title
    // settled in part or in full and asks the supervisor. The list is read again by `filtrar`.
    template <class Cadastro>
    bool novoTitulo(const std::function<void(Cadastro&)>& abrir, const std::function<void()>& filtrar);
    template <class Cadastro>
    bool alterarTitulo(const std::function<void(Cadastro&)>& abrir, const std::function<bool()>& supervisor,
                       const std::function<void()>& filtrar);
    // The list report's data set `conjunto`: `colunas` of the listed titles in the list's order,
    // and the company.
    relatorio::Dados dadosDaLista(const QString& colunas, const QString& conjunto) const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    ConsultaTitulos m_consulta;
    struct Somas {
        qsizetype total = 0;
        Currency saldo, baixado;
    };
    // The count and sums of what `c` lists; throws as the connection does.
    Somas somar(const ConsultaTitulos& c, const QString& somaSaldo, const QString& somaBaixado) const;
    QList<Linha> m_linhas;
    Currency m_totalSaldo, m_totalBaixado;
    qsizetype m_total = 0;

private:
    void lerBloco(int quantos);
    std::unique_ptr<QSqlQuery> m_cursor;
};

} // namespace quorel::financeiro
