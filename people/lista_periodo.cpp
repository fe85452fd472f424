/*
 * Turns the filter state of a list into one SQL query and keeps the rows it returns. ListaPeriodo
 * holds the period, sort column, search text and status tab; sql writes them into the base
 * statement and buscar runs it. ListaPeriodoLogica changes part of that state and calls localiza,
 * which replaces m_linhas and moves atual, so a row index does not outlive a search. A failed
 * search shows a message and leaves the list empty.
 */
#include "people/lista_periodo.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorel::pessoas {

ListaPeriodo::ListaPeriodo(QString base, QString campoPeriodo, QString campoEmpresa, QList<ColunaPeriodo> colunas,
                           QList<AbaSituacao> abas, QString campoSituacao)
    : m_base(std::move(base))
    , m_campoPeriodo(std::move(campoPeriodo))
    , m_campoEmpresa(std::move(campoEmpresa))
    , m_campoSituacao(std::move(campoSituacao))
    , m_colunas(std::move(colunas))
    , m_abas(std::move(abas))
{
}

// With alterna, a second click on the same column turns ASC into DESC and a third turns it back;
// another column starts at ASC. The text goes because it was typed for the old column.
void ListaPeriodo::clique(int coluna, bool alterna)
{
    if (coluna < 0 || coluna >= m_colunas.size())
        return;
    if (alterna && coluna == m_coluna)
        m_ordem = m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    else
        m_ordem = QStringLiteral(" ASC");
    m_coluna = coluna;
    texto.clear();
}

QStringList ListaPeriodo::titulos() const
{
    QStringList r;
    for (int i = 0; i < m_colunas.size(); ++i)
        r << (i == m_coluna ? QStringLiteral(">>") : QString()) + m_colunas[i].titulo;
    return r;
}

QString ListaPeriodo::legenda(const QString& prefixo) const
{
    return prefixo + QStringLiteral("Localizar <<") + m_colunas.value(m_coluna).titulo + QStringLiteral(">>");
}

bool ListaPeriodo::aceitaCaractere(QChar c) const
{
    switch (m_colunas.value(m_coluna).busca) {
    case BuscaPeriodo::Numero:
        return c.isDigit();
    case BuscaPeriodo::ValorMin:
        return c.isDigit() || c == u',';
    default:
        return true;
    }
}

// Appends to p in the order the question marks appear, so each condition and its value must be
// added together. The caller passes an empty list.
QString ListaPeriodo::sql(QVariantList& p) const
{
    QString w;
    if (!m_campoEmpresa.isEmpty()) {
        w += QStringLiteral(" AND %1 = ?").arg(m_campoEmpresa);
        p << empresa;
    }
    w += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(m_campoPeriodo);
    p << inicio << fim;
    const ColunaPeriodo c = m_colunas.value(m_coluna);
    const QString t = texto.trimmed();
    switch (c.busca) {
    case BuscaPeriodo::Data:
        // The period condition above already covers its own column; another date column is limited
        // to the same dates as well.
        if (c.campo != m_campoPeriodo) {
            w += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(c.campo);
            p << inicio << fim;
        }
        break;
    case BuscaPeriodo::Numero:
        if (!t.isEmpty()) {
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            if (ok) {
                w += QStringLiteral(" AND %1 = ?").arg(c.campo);
                p << n;
            } else {
                w += QStringLiteral(" AND 1 = 0"); // letters in a number: nothing matches
            }
        }
        break;
    case BuscaPeriodo::Nome:
    case BuscaPeriodo::Inicio:
        if (!t.isEmpty()) {
            // LIKE's own wildcards typed by the user are taken literally.
            QString lit = t;
            // The backslash is doubled first; done last, it would also double those put before %
            // and _. Typing 50%_A becomes 50\%\_A, and the % added below then matches what
            // follows.
            lit.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
            w += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(c.campo);
            p << QString(((c.busca == BuscaPeriodo::Nome && porParte) ? QStringLiteral("%") : QString()) + lit + QStringLiteral("%"));
        }
        break;
    case BuscaPeriodo::ValorMin:
        if (!t.isEmpty()) {
            // The user types a decimal comma, so 12,5 is parsed as 12.5 and finds amounts from
            // there upwards. Text that is no number matches nothing.
            const auto v = Currency::parse(QString(t).replace(u',', u'.'));
            if (v) {
                w += QStringLiteral(" AND %1 >= CAST(? AS NUMERIC(18,4))").arg(c.campo);
                p << v->toString(4);
            } else {
                w += QStringLiteral(" AND 1 = 0");
            }
        }
        break;
    }
    // The Todas tab has an empty letter, and so does an index out of range, so no status condition
    // is added.
    const QString letra = m_abas.value(aba).letra;
    if (!letra.isEmpty()) {
        w += QStringLiteral(" AND %1 = ?").arg(m_campoSituacao);
        p << letra;
    }
    w += QStringLiteral(" ORDER BY %1%2").arg(c.campo, m_ordem);
    return QString(m_base).replace(QLatin1String("/*where*/"), w);
}

QList<QVariantMap> ListaPeriodo::buscar(TDados& dados) const
{
    QVariantList p;
    const QString s = sql(p);
    QSqlQuery q = dados.Conexao.executar(s, p);
    QList<QVariantMap> r;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap m;
        for (int i = 0; i < rec.count(); ++i)
            m.insert(rec.fieldName(i).toUpper(), semBrancosAoFim(q.value(i)));
        r << m;
    }
    return r;
}

ListaPeriodoLogica::ListaPeriodoLogica(TDados& dados, Dialogos& dialogos, ListaPeriodo lista, bool alterna)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::move(lista))
    , m_alterna(alterna)
{
}

bool ListaPeriodoLogica::localiza()
{
    try {
        m_linhas = m_lista.buscar(m_dados);
    } catch (const std::exception& e) {
        // Old rows must not stay beside filters they do not match; -1 makes valorAtual return an
        // empty value and codigoAtual 0.
        m_linhas.clear();
        atual = -1;
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    atual = m_linhas.isEmpty() ? -1 : 0;
    return true;
}

bool ListaPeriodoLogica::filtrarPeriodo(const QString& inicio, const QString& fim)
{
    const auto p = periodoDigitado(m_dialogos, inicio, fim);
    if (!p) {
        // The list is emptied but m_lista keeps its last valid period, which the next search uses.
        m_linhas.clear();
        atual = -1;
        return false;
    }
    m_lista.inicio = p->first;
    m_lista.fim = p->second;
    return localiza();
}

void ListaPeriodoLogica::cliqueTitulo(int coluna)
{
    m_lista.clique(coluna, m_alterna);
    localiza();
}

void ListaPeriodoLogica::setTexto(const QString& texto)
{
    m_lista.texto = texto.toUpper().left(35);
    localiza();
}

void ListaPeriodoLogica::setAba(int aba)
{
    m_lista.aba = aba;
    localiza();
}

QVariant ListaPeriodoLogica::valorAtual(const QString& campo) const
{
    return atual >= 0 && atual < m_linhas.size() ? m_linhas[atual].value(campo) : QVariant();
}

int ListaPeriodoLogica::codigoAtual() const
{
    return valorAtual(QStringLiteral("CODIGO")).toInt();
}

void ListaPeriodoLogica::atualizar()
{
    // Taken before localiza, which moves atual to the first row. If the key is no longer listed,
    // that first row stays current, or -1 when the list is empty.
    const int c = codigoAtual();
    localiza();
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].value(QStringLiteral("CODIGO")).toInt() == c)
            atual = i;
}

// Only text is changed, and only blanks at its end: "AB  " becomes "AB", while leading blanks,
// numbers and dates stay as they are.
QVariant semBrancosAoFim(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return v;
    QString t = v.toString();
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

std::optional<std::pair<QDate, QDate>> periodoDigitado(Dialogos& dialogos, const QString& inicio, const QString& fim)
{
    const QDate i = QDate::fromString(inicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate f = QDate::fromString(fim.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!i.isValid() || !f.isValid()) {
        // Names one date at a time: when both are wrong, the message shows the start.
        dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg((i.isValid() ? fim : inicio).trimmed()), Dialogos::Tipo::Aviso);
        return std::nullopt;
    }
    return std::pair {i, f};
}

} // namespace quorel::pessoas
