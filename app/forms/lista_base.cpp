/*
 * Runs a search list: it builds a query from a base SQL text, the chosen column, the typed text
 * and optional company and period filters, then keeps the rows in memory for display. A screen
 * first sets the SQL and the columns; after that typing, title clicks and record changes lead to
 * AbrirConsulta, which rebuilds the conditions from the current state. carregarLinhas then copies
 * the result into m_valores and m_chaves, two lists sharing the same row index, with m_atual as
 * the current row or -1 when empty. Adding, changing and deleting go through m_abridor, after
 * which the query is run again and the current row found anew.
 */
#include "app/forms/lista_base.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/like.h"

#include <QLocale>

namespace quorel {

ListaLogica::ListaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_ds(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryDefault")))
{
}

ListaLogica::~ListaLogica() = default;

// temWhere says whether the SQL already has a WHERE clause, which decides how AbrirConsulta joins
// its conditions to it.
void ListaLogica::setSqlPadrao(const QString& sql, bool temWhere)
{
    // Without the marker the search would silently filter nothing.
    if (!sql.contains(QLatin1String("/*where*/")))
        throw Erro(QStringLiteral("A consulta da lista não tem o marcador /*where*/, favor corrigir."));
    m_sqlPadrao = sql;
    m_temWhere = temWhere;
    m_ds->setSql(sql);
}

// The sort index refers to a position in this list, so new columns send it back to the first one,
// ascending.
void ListaLogica::setColunas(QList<ColunaLista> colunas)
{
    m_colunas = std::move(colunas);
    m_idx = 0;
    m_ordem = QStringLiteral(" ASC");
}

// Starts with the current month up to today: on 17 May the range is 1 May to 17 May.
void ListaLogica::setPeriodo(const QString& expressao)
{
    m_campoPeriodo = expressao;
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
}

// An invalid date at either end switches the period filter off, since AbrirConsulta adds it just
// when both are valid.
void ListaLogica::setDatas(const QDate& inicio, const QDate& fim)
{
    m_inicio = inicio;
    m_fim = fim;
}

void ListaLogica::carregarDireitos(const QString& nomeTela)
{
    m_dados.Habilitacoes(m_dados.aMenu, nomeTela);
    m_direitos = direitosDaTela(m_dados);
}

// Choosing the current column again flips its direction; another column starts ascending. From
// column 0 ASC, choosing 0 gives DESC, 0 again gives ASC, and 2 gives column 2 ASC. The leading
// blank in the text matters, as it is appended directly to the ORDER BY expression.
void ListaLogica::definirOrdem(int coluna)
{
    if (coluna < 0 || coluna >= m_colunas.size())
        return;
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
}

void ListaLogica::cliqueTitulo(int coluna)
{
    if (coluna < 0 || coluna >= m_colunas.size())
        return;
    definirOrdem(coluna);
    // The text was typed for the previous column and may make no sense for the new one, so it is
    // dropped unless the list is set to keep it.
    if (!m_manterTexto)
        m_texto.clear();
    AbrirConsulta();
}

QStringList ListaLogica::titulos() const
{
    QStringList r;
    for (int i = 0; i < m_colunas.size(); ++i)
        r << (i == m_idx ? QStringLiteral(">>") + m_colunas[i].titulo : m_colunas[i].titulo);
    return r;
}

QString ListaLogica::legendaPesquisa() const
{
    const QString titulo = m_idx < m_colunas.size() ? m_colunas[m_idx].titulo : QString();
    return QStringLiteral("F6 | Localizar <<") + titulo + QStringLiteral(">>");
}

// Filters single keystrokes by the type of the sort column. It does not vouch for the whole text,
// so AbrirConsulta still checks that a number can be read.
bool ListaLogica::aceitaCaractere(QChar c) const
{
    if (m_idx >= m_colunas.size())
        return true;
    switch (m_colunas[m_idx].tipo) {
    case TipoColuna::Inteiro:
        return c.isDigit();
    case TipoColuna::Valor:
        return c.isDigit() || c == u',';
    default:
        return true;
    }
}

void ListaLogica::setTexto(const QString& texto)
{
    m_texto = texto;
    AbrirConsulta();
}

// Read before each query, so a change in the company's settings takes effect at the next search.
void ListaLogica::lerPesquisaPorParte()
{
    m_porParte = m_dados.Conexao
                     .valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                     .toString()
                     .trimmed()
        == QLatin1String("S");
}

// Collects conditions and parameter values, turns them into WHERE and ORDER BY texts, puts these
// into the dataset and loads the rows. Does nothing while no SQL is set. User text travels as a
// parameter value and is not spliced into the SQL. Failures come out as Erro with a readable
// message.
void ListaLogica::AbrirConsulta()
{
    if (m_sqlPadrao.trimmed().isEmpty())
        return;
    try {
        lerPesquisaPorParte();
        QStringList condicoes = FParamSelecao.linhas();
        // A copy, so the company, period and search values added below do not stay in m_parametros
        // for the next search.
        QHash<QString, QVariant> valores = m_parametros;
        if (!m_campoEmpresa.isEmpty()) {
            condicoes << m_campoEmpresa + QStringLiteral(" = :EMPRESA");
            valores.insert(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
        }
        if (!m_campoPeriodo.isEmpty() && m_inicio.isValid() && m_fim.isValid()) {
            condicoes << m_campoPeriodo + QStringLiteral(" BETWEEN :DT_INICIO AND :DT_FIM");
            valores.insert(QStringLiteral("DT_INICIO"), m_inicio);
            valores.insert(QStringLiteral("DT_FIM"), m_fim);
        }
        QString ordem;
        const QString t = m_texto.trimmed();
        if (m_idx < m_colunas.size()) {
            const ColunaLista& c = m_colunas[m_idx];
            // Searching uses the column's expression, or its field when there is none. Sorting
            // follows the same choice unless the column gives its own order expression.
            const QString expr = c.expressao.isEmpty() ? c.campo : c.expressao;
            ordem = QStringLiteral(" ORDER BY ") + (c.ordem.isEmpty() ? expr : c.ordem) + m_ordem;
            if (!t.isEmpty()) {
                switch (c.tipo) {
                case TipoColuna::Texto:
                    // With m_porParte on, ANA becomes %ANA% and matches anywhere in the text; with
                    // it off, ANA% matches beginnings.
                    condicoes << expr + QStringLiteral(" LIKE :PESQUISA ESCAPE '\\'");
                    valores.insert(QStringLiteral("PESQUISA"),
                                   QString((m_porParte ? QStringLiteral("%") : QString()) + literalLike(t) + QStringLiteral("%")));
                    break;
                case TipoColuna::Inteiro: {
                    bool ok = false;
                    const qlonglong n = t.toLongLong(&ok);
                    // Text that is no number (pasted, say) finds nothing rather than everything.
                    condicoes << (ok ? expr + QStringLiteral(" = :PESQUISA") : QStringLiteral("1 = 0"));
                    valores.insert(QStringLiteral("PESQUISA"), n);
                    break;
                }
                case TipoColuna::Valor: {
                    // The comma typed as decimal separator becomes a point: "12,5" searches for
                    // values from 12.5 up. "1.234,5" turns into "1.234.5", which is no number, so
                    // the list comes back empty.
                    QString numero = t;
                    numero.replace(u',', u'.');
                    bool ok = false;
                    QLocale::c().toDouble(numero, &ok);
                    condicoes << (ok ? expr + QStringLiteral(" >= :PESQUISA") : QStringLiteral("1 = 0"));
                    // The decimal text, so no binary fraction reaches the comparison.
                    valores.insert(QStringLiteral("PESQUISA"), numero);
                    break;
                }
                // Matches beginnings whatever m_porParte says.
                case TipoColuna::TextoInicio:
                    condicoes << expr + QStringLiteral(" LIKE :PESQUISA ESCAPE '\\'");
                    valores.insert(QStringLiteral("PESQUISA"), QString(literalLike(t) + QStringLiteral("%")));
                    break;
                case TipoColuna::Igual:
                    condicoes << expr + QStringLiteral(" = :PESQUISA");
                    valores.insert(QStringLiteral("PESQUISA"), t);
                    break;
                // A date column can be sorted by, but the typed text adds no condition for it.
                case TipoColuna::Data:
                    break;
                }
            }
        }
        QString where;
        if (!condicoes.isEmpty()) {
            // When the SQL has its own WHERE, GetCondicaoSQL builds the continuation; otherwise
            // the clause is opened here, as in " WHERE A = 1 AND B = 2".
            if (m_temWhere) {
                ParametrosSelecao p;
                for (const QString& c : condicoes)
                    p.Add(c);
                where = GetCondicaoSQL(p);
            } else {
                where = QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
            }
        }
        const bool marcaOrdem = m_sqlPadrao.contains(QLatin1String("/*ordem*/"));
        m_ds->fechar();
        m_ds->setWhere(marcaOrdem ? where : where + ordem);
        m_ds->setOrdem(marcaOrdem ? ordem : QString());
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            m_ds->setParametro(it.key(), it.value());
        // Keeps the final text with its markers filled in; parameters remain as names such as
        // :PESQUISA.
        m_ultimoSql = m_sqlPadrao;
        m_ultimoSql.replace(QLatin1String("/*where*/"), marcaOrdem ? where : where + ordem);
        m_ultimoSql.replace(QLatin1String("/*ordem*/"), marcaOrdem ? ordem : QString());
        m_ds->abrir();
        carregarLinhas();
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu o erro abaixo ao executar o processo escolhido.\n") + mensagemErroBanco(e));
    }
    // Called outside the try, so an error raised by the listener is not reported as a failure of
    // the query.
    if (aoAbrir)
        aoAbrir();
}

// The old rows are dropped here, after the query has opened, so a query that fails to open leaves
// the previous rows on show. A column whose field is missing from the result gets an empty value,
// which keeps column positions aligned; keys get the same treatment.
void ListaLogica::carregarLinhas()
{
    m_valores.clear();
    m_chaves.clear();
    Dataset& ds = *m_ds;
    const bool temChave = !m_chave.isEmpty() && ds.temCampo(m_chave);
    for (ds.primeiro(); !ds.eof(); ds.proximo()) {
        QVariantList linha;
        for (const ColunaLista& c : std::as_const(m_colunas))
            linha << (ds.temCampo(c.campo) ? ds.valor(c.campo) : QVariant());
        m_valores << linha;
        m_chaves << (temChave ? ds.valor(m_chave) : QVariant());
    }
    m_atual = m_valores.isEmpty() ? -1 : 0;
}

// A row or column out of range gives an empty value, so a caller may ask with m_atual at -1.
QVariant ListaLogica::valor(qsizetype linha, int coluna) const
{
    if (linha < 0 || linha >= m_valores.size())
        return {};
    return m_valores[linha].value(coluna);
}

QVariant ListaLogica::chave(qsizetype linha) const
{
    return linha >= 0 && linha < m_chaves.size() ? m_chaves[linha] : QVariant();
}

// Clamps to the existing rows: with five rows, 7 becomes 4 and -3 becomes 0.
void ListaLogica::setLinhaAtual(qsizetype linha)
{
    if (m_valores.isEmpty()) {
        m_atual = -1;
        return;
    }
    m_atual = std::clamp<qsizetype>(linha, 0, m_valores.size() - 1);
}

// Keys are compared as text, so the number 12 and the string "12" match. The first match becomes
// current; without one, m_atual does not move.
bool ListaLogica::localizar(const QVariant& chave)
{
    if (!chave.isValid() || chave.isNull())
        return false;
    for (qsizetype i = 0; i < m_chaves.size(); ++i)
        if (m_chaves[i].toString() == chave.toString()) {
            m_atual = i;
            return true;
        }
    return false;
}

RetornoCadastro ListaLogica::abrirCadastro(OperacaoCadastro operacao, const QVariant& chave)
{
    try {
        return m_abridor(operacao, chave);
    } catch (...) {
        // A row another terminal deleted leaves the list with the failure's message.
        const qsizetype linha = m_atual;
        // When the row is gone, atualizar ends on row 0, so the earlier position is put back,
        // clamped to the rows left. The original error then goes on to the caller.
        atualizar();
        setLinhaAtual(linha);
        throw;
    }
}

bool ListaLogica::novo()
{
    if (!podeNovo())
        return false;
    const RetornoCadastro r = m_abridor(OperacaoCadastro::Inclusao, QVariant());
    if (!r.Alterado)
        return false;
    AbrirConsulta();
    // If the current filters hide the new record it is not found, and the first row stays current.
    localizar(r.Identificador);
    return true;
}

bool ListaLogica::alterar()
{
    if (!podeAlterar())
        return false;
    // Taken before the query runs again, because that rebuilds m_chaves. It is the fallback when
    // the record form returns no identifier.
    const QVariant k = chave(m_atual);
    const RetornoCadastro r = abrirCadastro(OperacaoCadastro::Alteracao, k);
    if (!r.Alterado)
        return false;
    AbrirConsulta();
    localizar(r.Identificador.isValid() ? r.Identificador : k);
    return true;
}

bool ListaLogica::excluir()
{
    if (!podeExcluir())
        return false;
    const qsizetype linha = m_atual;
    const RetornoCadastro r = abrirCadastro(OperacaoCadastro::Exclusao, chave(m_atual));
    // The query runs again even when nothing was altered, unlike in novo and alterar. After
    // deleting the last of five rows, index 4 is clamped to 3.
    AbrirConsulta();
    // The row that took the deleted one's place.
    setLinhaAtual(linha);
    return r.Alterado;
}

// Runs the search again and stays on the same record by its key, not by its position. Callers get
// no sign of a failure, which lets abrirCadastro use it while another error is on its way.
void ListaLogica::atualizar()
{
    const QVariant k = chave(m_atual);
    try {
        AbrirConsulta();
        localizar(k);
    } catch (const std::exception&) {
        // The list keeps what it showed; the next search reports the failure.
    }
}

bool ListaLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"), QStringLiteral("Confirmação"));
}

} // namespace quorel
