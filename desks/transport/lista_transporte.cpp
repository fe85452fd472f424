/*
 * Keeps a filtered and sorted list of documents in m_lista and hands it to the reports. Period,
 * tab, search text and order are members; the setters and the sorting calls change them and then
 * run localiza, which rebuilds the whole condition and reopens the query. The constructor only
 * prepares the first values, so nothing is listed until one of those calls. m_abas and m_letras
 * run in parallel: one position gives a tab's title and its SITUACAO letter.
 */
#include "desks/transport/lista_transporte.h"

#include "app/data/dados.h"
#include "base/valor_digitado.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/like.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::cte {

QDate dataDigitada(const QString& texto)
{
    // Day comes before month, so "05/03/2024" is 5 March; a date that does not exist, such as
    // "31/02/2024", is refused.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    return d;
}

ListaDocumentos::ListaDocumentos(TDados& dados, const QString& tabela, const QString& alias, const QString& colunaEmpresa,
                                 QList<ColunaLista> colunas, QStringList abas, QString letras, const QString& nomeLista)
    : m_dados(dados)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, nomeLista))
    , m_alias(alias)
    , m_colunaEmpresa(colunaEmpresa)
    , m_colunas(std::move(colunas))
    , m_abas(std::move(abas))
    , m_letras(std::move(letras))
{
    // CODIGO > 0 gives the statement a first condition, so each one localiza adds can begin with "
    // AND".
    m_lista->setSql(QStringLiteral("SELECT %1.* FROM %2 %1 WHERE %1.CODIGO > 0 /*where*/ /*ordem*/").arg(alias, tabela));
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
}

QStringList ListaDocumentos::titulos() const
{
    QStringList t;
    for (const ColunaLista& c : m_colunas)
        t << c.titulo;
    return t;
}

QString ListaDocumentos::letra(int aba) const
{
    // A tab without a letter gives an empty text instead of an index out of range.
    return aba >= 0 && aba < m_letras.size() ? QString(m_letras.at(aba)) : QString();
}

QString ListaDocumentos::textoSituacao(const QString& letra) const
{
    // The parameter hides the method of the same name, hence this->. A letter that belongs to no
    // tab is shown as it is.
    for (int i = 0; i < m_abas.size(); ++i)
        if (this->letra(i) == letra.trimmed())
            return m_abas.at(i);
    return letra.trimmed();
}

relatorio::Dados ListaDocumentos::dadosRelatorio(const QStringList& campos, const QStringList& dinheiro)
{
    relatorio::ConjuntoDados lista(QStringLiteral("frxDBDataset1"), QStringList(campos) << QStringLiteral("SITUACAO_TEXTO"));
    Dataset& l = *m_lista;
    if (l.ativo() && !l.vazio()) {
        // The loop below moves the list's current row, so its place is noted in order to return to
        // it.
        const qsizetype posicao = l.posicao();
        for (l.primeiro(); !l.eof(); l.proximo()) {
            QVariantList v;
            // Values are added by position: the order of 'campos', then the status text, as the
            // columns were declared above. Fields named in 'dinheiro' go out as doubles.
            for (const QString& c : campos)
                v << (dinheiro.contains(c) ? QVariant(l.dinheiro(c).toDouble()) : l.valor(c));
            v << textoSituacao(l.texto(QStringLiteral("SITUACAO")));
            lista.adicionar(v);
        }
        l.primeiro();
        // Position 3 takes three steps from the first row; the second condition stops at the last
        // row, so the walk never runs past the end.
        for (qsizetype i = 0; i < posicao && i + 1 < l.registros(); ++i)
            l.proximo();
    }
    relatorio::Dados d;
    // The document set is added even when the list is closed or empty, so the report still
    // receives its columns.
    d.adicionar(lista);
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, q));
    return d;
}

void ListaDocumentos::setPeriodo(const QString& inicio, const QString& fim)
{
    // Both dates are read before either is kept: a bad one changes nothing.
    const QDate i = dataDigitada(inicio);
    const QDate f = dataDigitada(fim);
    m_inicio = i;
    m_fim = f;
    localiza();
}

void ListaDocumentos::setAba(int aba)
{
    m_aba = aba;
    localiza();
}

void ListaDocumentos::setTexto(const QString& texto)
{
    m_texto = texto.toUpper();
    localiza();
}

void ListaDocumentos::cliqueTitulo(int coluna)
{
    // The comparison must come before m_coluna changes: a second click on the same title reverses
    // the order, while another title starts ascending.
    if (coluna == m_coluna)
        m_ordem = m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    else
        m_ordem = QStringLiteral(" ASC");
    // The bound keeps the index valid for m_colunas.at in localiza; it presumes at least one
    // column.
    m_coluna = qBound(0, coluna, int(m_colunas.size()) - 1);
    localiza();
}

void ListaDocumentos::ordenar(int coluna, bool crescente)
{
    m_coluna = qBound(0, coluna, int(m_colunas.size()) - 1);
    m_ordem = crescente ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    localiza();
}

QString ListaDocumentos::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + m_colunas.value(m_coluna).titulo + QStringLiteral(">>");
}

// Only the dates change here; the rows listed stay the same until localiza runs.
void ListaDocumentos::periodoDoMes()
{
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
}

void ListaDocumentos::localiza()
{
    Dataset& l = *m_lista;
    const QString a = m_alias + u'.';
    QString where = QStringLiteral(" AND %1%2 = :EMPRESA AND %1DATA >= :INICIO AND %1DATA <= :FIM").arg(a, m_colunaEmpresa);
    l.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    l.setParametro(QStringLiteral("INICIO"), m_inicio);
    l.setParametro(QStringLiteral("FIM"), m_fim);
    const QString s = m_texto.trimmed();
    const ColunaLista& col = m_colunas.at(m_coluna);
    // TEXTO is set only where the condition mentions it. An empty number or an unreadable amount
    // adds nothing, leaving company, period and status as the filters.
    switch (col.busca) {
    case ColunaLista::Busca::Numero:
        // The number is compared as text by its beginning: "12" finds 12, 120 and 1234.
        if (!s.isEmpty()) {
            where += QStringLiteral(" AND CAST(%1%2 AS VARCHAR(20)) LIKE :TEXTO ESCAPE '\\'").arg(a, col.campo);
            l.setParametro(QStringLiteral("TEXTO"), QString(literalLike(s) + u'%'));
        }
        break;
    case ColunaLista::Busca::Texto: {
        const bool porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                                  .toString()
                                  .trimmed()
            == QLatin1String("S");
        // With nothing typed, rows without a value are listed too.
        where += QStringLiteral(" AND COALESCE(%1%2, '') LIKE :TEXTO ESCAPE '\\'").arg(a, col.campo);
        // With the company's setting at 'S', SILVA becomes %SILVA% and matches anywhere in the
        // value; otherwise SILVA% matches only its beginning.
        l.setParametro(QStringLiteral("TEXTO"), QString((porParte ? QStringLiteral("%") : QString()) + literalLike(s) + u'%'));
        break;
    }
    case ColunaLista::Busca::Minimo:
        if (const std::optional<Currency> v = valorDigitado(s, 2); !s.isEmpty() && v) {
            where += QStringLiteral(" AND %1%2 >= :TEXTO").arg(a, col.campo);
            l.setParametro(QStringLiteral("TEXTO"), v->toString(2));
        }
        break;
    case ColunaLista::Busca::Nenhuma: break;
    }
    where += QStringLiteral(" AND %1SITUACAO = :SITUACAO").arg(a);
    l.setParametro(QStringLiteral("SITUACAO"), letra(m_aba));
    l.setWhere(where);
    // The list is sorted by the column being searched. m_ordem brings its own leading blank, which
    // separates it from the column name.
    l.setOrdem(QStringLiteral(" ORDER BY ") + a + col.campo + m_ordem);
    l.reabrir();
}

int ListaDocumentos::codigoAtual() const
{
    // The last row is a row too, whatever the end-of-list flag says after a move to it.
    const Dataset& l = *m_lista;
    // Returning 0 for no current row is unambiguous, because the base query lists only codes above
    // 0; situacaoAtual relies on this.
    return l.ativo() && l.posicao() >= 0 && l.posicao() < l.registros() ? int(l.inteiro(QStringLiteral("CODIGO"))) : 0;
}

QString ListaDocumentos::situacaoAtual() const
{
    return codigoAtual() ? m_lista->texto(QStringLiteral("SITUACAO")).trimmed() : QString();
}

} // namespace quorel::cte
