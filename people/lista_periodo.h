#pragma once
// What the service-order lists and the certificate list share: a list over a period, status
// tabs and a search on the sort column. The statement is built from a table of columns; the
// typed text is always bound (a number column given letters finds nothing, it never reaches the
// SQL), and the period's dates are bound too.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace pessoas {

// How the sort column is searched.
enum class BuscaPeriodo {
    Numero, // "= text" (digits only; anything else finds nothing)
    Data, // the period again, on this column; the text is ignored
    Nome, // LIKE text%, or %text% when the company searches by any part
    Inicio, // LIKE text% whatever the company's setting
    ValorMin, // ">= text" read as an amount ("150,5")
};

struct ColunaPeriodo {
    QString campo; // the column, with the table's alias ("os.CODIGO")
    QString titulo; // the plain title
    BuscaPeriodo busca = BuscaPeriodo::Nome;
    double largura = 0.1; // fraction of the screen width
};

struct AbaSituacao {
    QString titulo;
    QString letra; // empty: every status
};

class ListaPeriodo {
public:
    // base: "select ... where <alias>.codigo>0 /*where*/"; campoPeriodo: the column the period
    // filters; campoEmpresa: the company column (empty: the list spans every company).
    ListaPeriodo(QString base, QString campoPeriodo, QString campoEmpresa, QList<ColunaPeriodo> colunas,
                 QList<AbaSituacao> abas, QString campoSituacao);

    const QList<ColunaPeriodo>& colunas() const { return m_colunas; }
    const QList<AbaSituacao>& abas() const { return m_abas; }
    int coluna() const { return m_coluna; }
    const QString& ordem() const { return m_ordem; }
    void setOrdem(const QString& o) { m_ordem = o; }
    // A title click: the same column toggles " ASC"/" DESC" when `alterna`; the text is cleared.
    void clique(int coluna, bool alterna);
    QStringList titulos() const;
    QString legenda(const QString& prefixo) const;
    // Whether a typed character is taken (number column: digits; amount: digits and comma).
    bool aceitaCaractere(QChar c) const;
    bool colunaData() const { return m_colunas.value(m_coluna).busca == BuscaPeriodo::Data; }

    QString texto;
    int aba = 0;
    QDate inicio, fim;
    bool porParte = false;
    int empresa = 0;

    // The statement with its bound values.
    QString sql(QVariantList& parametros) const;
    // Runs it; every row as a map of upper-case columns.
    QList<QVariantMap> buscar(TDados& dados) const;

private:
    QString m_base, m_campoPeriodo, m_campoEmpresa, m_campoSituacao;
    QList<ColunaPeriodo> m_colunas;
    QList<AbaSituacao> m_abas;
    int m_coluna = 0;
    QString m_ordem = QStringLiteral(" ASC");
};

// What a list over a period does whatever it lists: its rows, the current one, the search
// steps and a refresh that stays on the same row. Errors of the database are told, never thrown.
class ListaPeriodoLogica {
public:
    // `alterna`: a second click on the sort column toggles the direction.
    ListaPeriodoLogica(TDados& dados, Dialogos& dialogos, ListaPeriodo lista, bool alterna);
    virtual ~ListaPeriodoLogica() = default;
    ListaPeriodo& consulta() { return m_lista; }
    const ListaPeriodo& consulta() const { return m_lista; }
    bool localiza();
    // Dates as typed; one that is not a date is told and the list stays empty until a valid
    // search runs.
    bool filtrarPeriodo(const QString& inicio, const QString& fim);
    void cliqueTitulo(int coluna);
    // Upper case, at most 35 characters.
    void setTexto(const QString& texto);
    void setAba(int aba);
    const QList<QVariantMap>& linhas() const { return m_linhas; }
    int atual = -1;
    int codigoAtual() const;
    QVariant valorAtual(const QString& campo) const;
    // F5: searches again and stays on the same row.
    void atualizar();

protected:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ListaPeriodo m_lista;
    QList<QVariantMap> m_linhas;
    bool m_alterna = false;
};

// The period as typed ("dd/mm/aaaa"): one that is not a date is told with "'<texto>' não é uma
// data válida" and nothing is returned.
std::optional<std::pair<QDate, QDate>> periodoDigitado(Dialogos& dialogos, const QString& inicio, const QString& fim);

// A text read back without the blanks CHAR columns are padded with; other values as they are.
QVariant semBrancosAoFim(const QVariant& v);

} // namespace pessoas
} // namespace quorel
