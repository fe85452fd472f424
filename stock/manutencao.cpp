/*
 * Four back-office tools share one pattern: setters store the filters, a Dataset is reopened with
 * them as SQL parameters, and a report request is built from datasets and handed to the
 * mostrarRelatorio callback. The history only reads, while the inventory rebuilds its table and
 * then edits single rows. Manufacturing and price adjustment write inside transactions and reread
 * their lists afterwards. Stock changes of a production go through a TDMEstoque, and its deletion
 * replays the stored rows in reverse. Quantities and prices travel to the database as decimal text
 * with explicit casts, so no binary floating point enters the sums.
 */
#include "stock/manutencao.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "report/ui/adaptador.h"
#include "stock/resumo_inventario.h"

#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// Reads a decimal that the query has cast to VARCHAR, so the digits arrive exactly as stored. Null
// and text that does not parse both give zero, so the callers need no check of their own.
Quantidade decimalManutencao(const QVariant& v)
{
    return v.isNull() ? Quantidade() : Currency::parse(v.toString()).value_or(Quantidade());
}

} // namespace

// --- product history -------------------------------------------------------------------------------

HistoricoLogica::HistoricoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_rows(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("frxDBHistorico")))
{
}

// Defined here because the header only forward-declares Dataset, and unique_ptr needs the complete
// type to delete it. Moving the default into the header would break the build of whoever includes
// it. The other three destructors follow the same rule.
HistoricoLogica::~HistoricoLogica() = default;

// The dates are filled in for the screen, but the period filter starts switched off: until
// setPeriodo turns it on, consultar ignores both dates.
void HistoricoLogica::aoMostrar(const QDate& hoje)
{
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
    m_produto = 0;
    m_usaPeriodo = false;
}

// Stores the values unchecked; consultar does the checking, and only when the period is in use.
void HistoricoLogica::setPeriodo(bool usar, const QDate& inicio, const QDate& fim)
{
    m_usaPeriodo = usar;
    m_inicio = inicio;
    m_fim = fim;
}

void HistoricoLogica::aoSairInicio()
{
    // An invalid start leaves the end date as it was. A start on 10 April gives an end on 30
    // April; daysInMonth takes care of leap years.
    if (m_inicio.isValid())
        m_fim = QDate(m_inicio.year(), m_inicio.month(), m_inicio.daysInMonth());
}

// Refuses a bad period by throwing Erro instead of showing a message, so a direct caller must
// catch it as imprimir does. SALDO is the difference of each single row, not a running balance: 10
// in and 3 out give 7, whatever the rows before it hold.
Dataset& HistoricoLogica::consultar()
{
    if (m_usaPeriodo && (!m_inicio.isValid() || !m_fim.isValid() || m_fim < m_inicio))
        throw Erro(QStringLiteral("Período inválido!"));
    // The filters go into every branch, so each uses its product and date columns' indexes.
    const QString sql = QStringLiteral("SELECT H.TIPO, H.CODIGO, P.DESCRICAO, H.DATA, H.NUMERO, H.QTDRENTRADA, H.QTDRSAIDA, "
                                       "H.QTDRENTRADA - H.QTDRSAIDA AS SALDO "
                                       "FROM (%1) H JOIN PRODUTO P ON P.CODIGO = H.CODIGO "
                                       "WHERE P.EMPRESA = :EMPRESA ORDER BY H.CODIGO, H.DATA, H.TIPO, H.NUMERO")
                            .arg(sqlMovimentosEstoque(Saldo::Real, QStringLiteral("{P} BETWEEN :COD1 AND :COD2"),
                                                      QStringLiteral("{D} BETWEEN :DATA1 AND :DATA2")));
    m_rows->setSql(sql);
    m_rows->setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    // The SQL text stays the same for one product or many, because both ends of the range are
    // parameters. Product 37 gives 37 to 37; with none chosen the range is 0 to 1000000.
    m_rows->setParametro(QStringLiteral("COD1"), m_produto > 0 ? m_produto : 0);
    m_rows->setParametro(QStringLiteral("COD2"), m_produto > 0 ? m_produto : 1000000);
    // With the period off, the widest dates take the place of the filter, so the BETWEEN in the
    // SQL needs no second form.
    m_rows->setParametro(QStringLiteral("DATA1"), m_usaPeriodo ? m_inicio : QDate(1000, 1, 1));
    m_rows->setParametro(QStringLiteral("DATA2"), m_usaPeriodo ? m_fim : QDate(9999, 12, 31));
    m_rows->reabrir();
    return *m_rows;
}

// Uses the rows of the last consultar and does not query again, so consultar has to run first, as
// imprimir makes sure.
PedidoRelatorio HistoricoLogica::pedidoRelatorio()
{
    PedidoRelatorio r;
    r.modelo = QStringLiteral("RelHistoricoProduto.fr3");
    r.dados.adicionar(conjuntoEmpresa(m_dados));
    r.dados.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBHistorico"), *m_rows));
    return r;
}

bool HistoricoLogica::imprimir()
{
    // The refused period becomes a warning here, and nothing is printed. Only Erro is caught;
    // other exceptions go on to the caller.
    try {
        consultar();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_rows->vazio()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    // The callback may be unset. The result is then still true, since it tells that rows were
    // found, not that a report was shown.
    if (mostrarRelatorio)
        mostrarRelatorio(pedidoRelatorio());
    return true;
}

// --- inventory ---------------------------------------------------------------------------------------

InventarioLogica::InventarioLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_grade(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("frxDBInventario")))
    , m_totais(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("frxDBTotal")))
    , m_impressao(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("frxDBInventario")))
{
    // The SQL and the key are fixed once; localizar only changes the BUSCA parameter. The grid has
    // no rows to offer until localizar has opened it, which aoMostrar does.
    m_grade->setSql(QStringLiteral("SELECT FK_PRODUTO, DESCRICAO, CODIGO, TRIBUTACAO, PR_CUSTO, QTD, TOTAL FROM INVENTARIO "
                                   "WHERE DESCRICAO LIKE :BUSCA ORDER BY DESCRICAO"));
    m_grade->setTabela(QStringLiteral("INVENTARIO"), {QStringLiteral("FK_PRODUTO")});
}

InventarioLogica::~InventarioLogica() = default;

void InventarioLogica::aoMostrar(const QDate& hoje)
{
    // The day chosen here is used twice: gerar derives the balance parameters from it, and the
    // report prints it with its year.
    m_data = QDate(hoje.year(), 12, 31);
    localizar(QString());
}

// Read from the company's row at each call, so a change of regime counts from the next gerar on. A
// missing or null CRT converts to 0 and so means "not Simples".
bool InventarioLogica::simples() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toInt() == 1;
}

Dataset& InventarioLogica::grade()
{
    return *m_grade;
}

void InventarioLogica::localizar(const QString& descricao)
{
    // The search is kept as typed and turned to upper case at each use, so gerar, setQuantidade
    // and the report can repeat it. An empty text gives the pattern "%".
    m_busca = descricao;
    m_grade->setParametro(QStringLiteral("BUSCA"), QString(descricao.toUpper() + QStringLiteral("%")));
    m_grade->reabrir();
}

// Replaces the whole book: picks the tax code column and the balance source, builds the SQL, then
// deletes and inserts in one transaction. A product enters only with a positive balance, a tax
// code found in the code table and a type that does not begin with 07. Quantities edited by hand
// through setQuantidade are lost, which is what the confirmation warns about.
bool InventarioLogica::gerar()
{
    // Checked before the question, so the operator is not asked to confirm something that cannot
    // run. It applies to the current-stock mode as well, because the report prints this date.
    if (!m_data.isValid()) {
        m_dialogos.mensagem(QStringLiteral("Informe uma data válida!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(
            QStringLiteral("Atenção! Todos os lançamentos e alterações inventários serão excluidos!\r\nDeseja continuar?"),
            QStringLiteral("Confirmação")))
        return false;

    // This one answer picks both the product's column and the table of codes, and the two must
    // agree or the join finds nothing. For the ICMS case the first character is dropped: '060' is
    // looked up as '60'.
    const bool porCsosn = simples();
    // The product's own classification: one row per product, whatever codes its documents carry.
    const QString codigo = porCsosn ? QStringLiteral("TRIM(P.CSOSN)") : QStringLiteral("SUBSTRING(P.CSTICMS FROM 2 FOR 2)");
    const QString tabela = porCsosn ? QStringLiteral("CSOSN") : QStringLiteral("CST_ICMS");
    // The form of the balance query and the values bound to it come from the same object; taking
    // them from different dates would pair a query with the wrong parameters.
    const ParametrosInventario p = parametrosInventario(m_data);
    // Both sources must give the columns PRODUTO and SALDO, since the insert reads S.PRODUTO and
    // S.SALDO whichever is used. The current-stock source needs only the company, while the other
    // also takes the date, month and year bound further down.
    const QString origem = m_atual ? QStringLiteral("SELECT P.CODIGO AS PRODUTO, P.QTD_ATUAL AS SALDO FROM PRODUTO P "
                                                    "WHERE P.ATIVO = 'S' AND P.QTD_ATUAL > 0 AND P.EMPRESA = :EMPRESA")
                                   : sqlSaldosInventario(p.forma);
    // The tax codes first, each with its number worked out once (a code that is not a number is
    // 0, as the grid has always shown it): the code a product matches equals its row's code but
    // for trailing blanks, so both trim to the same text and give the same number.
    const QString codigos = QStringLiteral("INSERT INTO INVENTARIO_TRIBUTACAO (CODIGO, NUMERO, DESCRICAO) "
                                           "SELECT CODIGO, IIF(TRIM(CODIGO) SIMILAR TO '[0-9]{1,9}', CAST(TRIM(CODIGO) AS INTEGER), 0), "
                                           "SUBSTRING(DESCRICAO FROM 1 FOR 100) FROM %1")
                                .arg(tabela);
    // The book is written by the server straight from the grouped documents, in one statement:
    // no row travels to the program and back. The quantity keeps four decimals and TOTAL is
    // QTD x PR_CUSTO rounded half away from zero to four (both exact: PR_CUSTO has two).
    const QString sql = QStringLiteral(
                            "INSERT INTO INVENTARIO (FK_PRODUTO, DESCRICAO, CODIGO, TRIBUTACAO, PR_CUSTO, QTD, TOTAL) "
                            "SELECT P.CODIGO, SUBSTRING(P.DESCRICAO FROM 1 FOR 100), T.NUMERO, T.DESCRICAO, "
                            "CAST(COALESCE(P.PR_CUSTO, 0) AS NUMERIC(18,4)), CAST(S.SALDO AS NUMERIC(18,4)), "
                            "CAST(CAST(S.SALDO AS NUMERIC(18,4)) * COALESCE(P.PR_CUSTO, 0) AS NUMERIC(18,4)) "
                            "FROM (%2) S JOIN PRODUTO P ON P.CODIGO = S.PRODUTO "
                            "JOIN INVENTARIO_TRIBUTACAO T ON T.CODIGO = %1 "
                            "WHERE P.EMPRESA = :EMPRESA AND S.SALDO > 0 AND COALESCE(%1, '') <> '' "
                            "AND COALESCE(P.TIPO, '') NOT LIKE '07%'")
                            .arg(codigo, origem);

    // The documents' summaries are folded first when many changes are pending (in a transaction
    // of their own: a fold that meets another terminal's gives up, the changes still count).
    if (!m_atual)
        dobrarResumoInventario(m_dados.Conexao);
    // Deleting the old book and writing the new one share this transaction, so a failure in the
    // insert does not leave an empty book behind. The code table has to be filled before the main
    // insert, which joins to it.
    m_dados.Conexao.emTransacao([&] {
        if (progresso)
            progresso(0, 2);
        // No filter: the table holds one book at a time, whatever date or source it was made from.
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM INVENTARIO"));
        if (progresso)
            progresso(1, 2);
        // A temporary table: its rows are this transaction's and leave with it (emptied first
        // all the same, should a caller's transaction hold this one).
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM INVENTARIO_TRIBUTACAO"));
        m_dados.Conexao.executar(codigos);
        m_dados.Conexao.executar(sql, [&](QSqlQuery& q) {
            q.bindValue(QStringLiteral(":EMPRESA"), m_dados.idEmpresa);
            // These placeholders belong to the document balances only. The current-stock SQL has
            // no :DATA, :MES or :ANO, so binding them there would name parameters that do not
            // exist.
            if (!m_atual) {
                q.bindValue(QStringLiteral(":DATA"), p.data);
                q.bindValue(QStringLiteral(":MES"), p.mes);
                q.bindValue(QStringLiteral(":ANO"), p.ano);
            }
        });
        if (progresso)
            progresso(2, 2);
    },
                                5, ModoTransacao::Preparadas);
    m_dialogos.mensagem(QStringLiteral("Inventário gerado com sucesso!"));
    // The grid still shows the rows of the old book, so it is read again with the search that was
    // in use.
    localizar(m_busca);
    return true;
}

// Writes the typed quantity and its total to the current row. Zero is accepted and leaves the row
// in the book, unlike gerar, which takes in only positive balances.
void InventarioLogica::setQuantidade(const QString& texto)
{
    if (m_grade->vazio())
        return;
    // A comma counts as the decimal mark: "2,5" is read as 2.5. Empty or unreadable text is
    // refused together with negative numbers.
    const auto q = Currency::parse(QString(texto).trimmed().replace(u',', u'.'));
    if (!q || q->isNegative()) {
        m_dialogos.mensagem(QStringLiteral("Informe uma quantidade válida!"), Dialogos::Tipo::Aviso);
        return;
    }
    // The key and the cost are taken before the update and the reread, because reopening the grid
    // moves its current row.
    const int produto = m_grade->valor(QStringLiteral("FK_PRODUTO")).toInt();
    const Currency custo = m_grade->dinheiro(QStringLiteral("PR_CUSTO"));
    const Quantidade qtd = RoundABNT(*q, 4);
    // The total is computed here from the rounded quantity, so the two stored values agree: 2.5 at
    // a cost of 3.33 gives 8.3250. Both go as text and are cast by the server to four decimals.
    m_dados.Conexao.executar(QStringLiteral("UPDATE INVENTARIO SET QTD = CAST(? AS NUMERIC(18,4)), TOTAL = CAST(? AS NUMERIC(18,4)) "
                                            "WHERE FK_PRODUTO = ?"),
                             {qtd.toString(4), multiplicar(qtd, custo, Arredondamento::MeioParaCima, 4).toString(4), produto});
    localizar(m_busca);
    // Puts the operator back on the edited product after the reread.
    m_grade->localizar(QStringLiteral("FK_PRODUTO"), produto);
}

PedidoRelatorio InventarioLogica::pedidoRelatorio()
{
    // One total per tax code and description, in the order of the description, as the printed rows
    // are grouped.
    m_totais->setSql(QStringLiteral("SELECT CODIGO, TRIBUTACAO, SUM(TOTAL) AS TOTAL FROM INVENTARIO GROUP BY CODIGO, TRIBUTACAO "
                                    "ORDER BY TRIBUTACAO"));
    m_totais->reabrir();
    // The grid's rows, grouped by tax code for the book.
    m_impressao->setSql(QStringLiteral("SELECT FK_PRODUTO, DESCRICAO, CODIGO, TRIBUTACAO, PR_CUSTO, QTD, TOTAL FROM INVENTARIO "
                                       "WHERE DESCRICAO LIKE :BUSCA ORDER BY TRIBUTACAO, CODIGO, DESCRICAO"));
    // The same search as the grid, but in a dataset of its own: printing in tax code order neither
    // reorders the grid nor moves its current row.
    m_impressao->setParametro(QStringLiteral("BUSCA"), QString(m_busca.toUpper() + QStringLiteral("%")));
    m_impressao->reabrir();
    PedidoRelatorio r;
    r.modelo = QStringLiteral("RelInventario.fr3");
    r.dados.adicionar(conjuntoEmpresa(m_dados));
    r.dados.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBInventario"), *m_impressao));
    r.dados.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBTotal"), *m_totais));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), QStringLiteral(" Inventário Ref. ") + m_data.toString(QStringLiteral("yyyy")));
    r.variaveis.insert(QStringLiteral("LIVRO"), m_livro);
    r.variaveis.insert(QStringLiteral("DATA"), m_data.toString(QStringLiteral("dd/MM/yyyy")));
    return r;
}

bool InventarioLogica::imprimir()
{
    // Tests the grid as last read, without a new query. The printed rows use the same search, so
    // the grid stands for them.
    if (m_grade->vazio()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    if (mostrarRelatorio)
        mostrarRelatorio(pedidoRelatorio());
    return true;
}

// --- manufacturing --------------------------------------------------------------------------------

FabricarLogica::FabricarLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryFabrica")))
{
}

FabricarLogica::~FabricarLogica() = default;

// Finds the stock engine in order: the one given to the constructor, then the program's shared
// one, then one made here at first need. Only the last is owned by this object; the other two must
// outlive their use here.
TDMEstoque& FabricarLogica::motor()
{
    if (m_estoque)
        return *m_estoque;
    if (TDMEstoque* e = TDMEstoque::DMEstoque())
        return *e;
    if (!m_proprio)
        m_proprio = std::make_unique<TDMEstoque>(m_dados);
    return *m_proprio;
}

// Habilitacoes goes first: direitosDaTela receives only m_dados, so the screen it answers for is
// the one just loaded there.
void FabricarLogica::carregarDireitos()
{
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmFabricar"));
    m_direitos = direitosDaTela(m_dados);
}

void FabricarLogica::aoMostrar(const QDate& hoje)
{
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
    localiza();
}

void FabricarLogica::setPeriodo(const QDate& inicio, const QDate& fim)
{
    m_inicio = inicio;
    m_fim = fim;
    localiza();
}

Dataset& FabricarLogica::lista()
{
    return *m_lista;
}

void FabricarLogica::setTexto(const QString& texto)
{
    m_texto = texto;
    localiza();
}

void FabricarLogica::cliqueTitulo(int coluna)
{
    // A second click on the sorted column turns ascending into descending, and a third turns it
    // back; a click on another column starts ascending. The comparison needs the old m_idx, so it
    // must come before the assignment below.
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    // Text typed for one column makes no sense as a filter of another: a description is not a
    // quantity.
    if (coluna > 0)
        m_texto.clear();
    localiza();
}

// Column 2, the description, takes any character; the others take digits, and column 3, the
// quantity, also takes the decimal comma.
bool FabricarLogica::aceitaCaractere(QChar c) const
{
    if (m_idx == 2)
        return true;
    return c.isDigit() || (m_idx == 3 && c == u',');
}

// Rebuilds the whole query from the period, the column and the text. The column decides both the
// order and the comparison: equal for the product code, LIKE for the description, "at least" for
// the quantity, so "2,5" lists productions of 2.5 or more. The date column has no text filter.
void FabricarLogica::localiza()
{
    QString where;
    const QString t = m_texto.trimmed();
    if (!t.isEmpty()) {
        if (m_idx == 1)
            where = QStringLiteral(" AND F.FK_PRODUTO = :TEXTO");
        else if (m_idx == 2)
            where = QStringLiteral(" AND F.DESCRICAO LIKE :TEXTO");
        else if (m_idx == 3)
            where = QStringLiteral(" AND F.QUANTIDADE >= :TEXTO");
    }
    static const char* ordens[] = {" ORDER BY F.DATA", " ORDER BY F.FK_PRODUTO", " ORDER BY F.DESCRICAO", " ORDER BY F.QUANTIDADE"};
    // The company is tested through the product, since the productions are stored without one.
    // F.CODIGO closes the order so that rows with the same date or quantity keep a fixed sequence,
    // and qBound keeps the index inside the four orders.
    m_lista->setSql(QStringLiteral("SELECT F.CODIGO, F.DATA, F.FK_PRODUTO, F.DESCRICAO, F.QUANTIDADE, F.NUMERO_NFE "
                                   "FROM PRODUTO_FABRICADOS F JOIN PRODUTO P ON P.CODIGO = F.FK_PRODUTO "
                                   "WHERE P.EMPRESA = :EMPRESA AND F.DATA BETWEEN :DATA1 AND :DATA2 /*where*/")
                    + QLatin1String(ordens[qBound(0, m_idx, 3)]) + m_ordem + QStringLiteral(", F.CODIGO"));
    m_lista->setWhere(where);
    m_lista->setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    m_lista->setParametro(QStringLiteral("DATA1"), m_inicio);
    m_lista->setParametro(QStringLiteral("DATA2"), m_fim);
    if (m_idx == 1)
        m_lista->setParametro(QStringLiteral("TEXTO"), t.toInt());
    else if (m_idx == 2)
        m_lista->setParametro(QStringLiteral("TEXTO"),
                              QString((flagEmpresa(m_dados, QStringLiteral("PESQUISA_POR_PARTE")) ? QStringLiteral("%") : QString())
                                      + t.toUpper() + QStringLiteral("%")));
    else if (m_idx == 3)
        m_lista->setParametro(QStringLiteral("TEXTO"), Currency::parse(QString(t).replace(u',', u'.')).value_or(Currency()).toString(4));
    m_lista->reabrir();
}

// Text that reads as an integer is looked up only as a code: "12" finds product 12, never a
// description containing 12. Other text takes the first description in alphabetical order. Both
// ways accept only the company's products marked FABRICADO = 'S'.
int FabricarLogica::procurarProduto(const QString& digitado)
{
    const QString t = digitado.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    bool numero = false;
    const int codigo = t.toInt(&numero);
    QVariant v;
    if (numero)
        v = m_dados.Conexao.valor(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE CODIGO = ? AND FABRICADO = 'S' AND EMPRESA = ?"),
                                  {codigo, m_dados.idEmpresa});
    else
        v = m_dados.Conexao.valor(
            QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE DESCRICAO LIKE ? AND FABRICADO = 'S' AND EMPRESA = ? "
                           "ORDER BY DESCRICAO"),
            {QString((flagEmpresa(m_dados, QStringLiteral("PESQUISA_POR_PARTE")) ? QStringLiteral("%") : QString()) + t
                     + QStringLiteral("%")),
             m_dados.idEmpresa});
    return v.isValid() ? v.toInt() : 0;
}

QString FabricarLogica::descricaoProduto(int codigo)
{
    // Zero is what procurarProduto gives for "nothing found", so it can be passed straight in and
    // yields an empty text without a query.
    if (codigo <= 0)
        return {};
    return m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ?"), {codigo, m_dados.idEmpresa})
        .toString()
        .trimmed();
}

// Checks everything first, each refusal with its own message, and opens the transaction only when
// all have passed. Inside it the made product is recorded as an entry and each input of the
// composition as an exit, both under the new key, which excluir later uses to take them back.
bool FabricarLogica::gravar(const Producao& p, int* codigoGravado)
{
    auto recusar = [&](const QString& texto) {
        m_dialogos.mensagem(texto, Dialogos::Tipo::Aviso);
        return false;
    };
    // A valid value means that the product exists in this company, even if its description is
    // empty. The text is also copied into the production row, cut to 100 characters.
    const QVariant descricao = p.produto > 0
        ? m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ?"),
                                {p.produto, m_dados.idEmpresa})
        : QVariant();
    if (!descricao.isValid())
        return recusar(QStringLiteral("Informe o Produto!"));
    // Unreadable text becomes zero and falls into the refusal below, so it needs no message of its
    // own.
    const auto lida = Currency::parse(QString(p.quantidade).trimmed().replace(u',', u'.'));
    const Quantidade qtd = lida ? RoundABNT(*lida, 3) : Quantidade();
    // Rounded to a whole number, the quantity must be at least one unit.
    if (arredondar(qtd, 0, Arredondamento::MeioParaPar) <= Quantidade())
        return recusar(QStringLiteral("Informe a quantidade do produto!"));
    // The invoice is optional, and without it the column is stored null. The three queries go from
    // wide to narrow, so that the message tells which condition failed: the number, the product on
    // it, or the status '2'.
    if (p.numeroNfe > 0) {
        // The company's own NF-e of that number.
        const QString deEmpresa = QStringLiteral(" AND FKEMPRESA = ?");
        if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM NFE_MASTER WHERE NUMERO = ?") + deEmpresa,
                                   {p.numeroNfe, m_dados.idEmpresa})
                 .isValid())
            return recusar(QStringLiteral("Nota não foi localizada!"));
        if (!m_dados.Conexao
                 .valor(QStringLiteral("SELECT FIRST 1 D.CODIGO FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE "
                                       "WHERE M.NUMERO = ? AND M.FKEMPRESA = ? AND D.ID_PRODUTO = ?"),
                        {p.numeroNfe, m_dados.idEmpresa, p.produto})
                 .isValid())
            return recusar(QStringLiteral("Produto não foi localizado na nota!"));
        if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM NFE_MASTER WHERE NUMERO = ? AND SITUACAO = '2'") + deEmpresa,
                                   {p.numeroNfe, m_dados.idEmpresa})
                 .isValid())
            return recusar(QStringLiteral("Nota não foi transmitida!"));
    }

    const QString transacao = QStringLiteral("PRODUTO FABRICADO");
    // Declared outside the transaction because the caller receives it after the work is done.
    int codigo = 0;
    m_dados.Conexao.emTransacao([&] {
        codigo = m_dados.Numerador(QStringLiteral("PRODUTO_FABRICADOS"));
        // The date is today's, not taken from the period on the screen, so the reread list shows
        // the new row only if the period includes today.
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_FABRICADOS (CODIGO, DATA, FK_PRODUTO, DESCRICAO, QUANTIDADE, "
                                                "NUMERO_NFE) VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,4)), ?)"),
                                 {codigo, QDate::currentDate(), p.produto, descricao.toString().left(100), qtd.toString(4),
                                  p.numeroNfe > 0 ? QVariant(p.numeroNfe) : QVariant()});
        motor().InsereProdutoFabricado(p.produto, u'E', codigo, transacao, Quantidade(), qtd);
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT ID_PRODUTO, CAST(QUANTIDADE AS VARCHAR(30)) FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ?"),
            {p.produto});
        // The composition is read to its end before any stock move, so the writes below do not run
        // while its query is still open.
        QList<QPair<int, Quantidade>> insumos;
        while (q.next())
            insumos.append({q.value(0).toInt(), decimalManutencao(q.value(1))});
        for (const auto& [insumo, porUnidade] : insumos) {
            // Consumption is the quantity made times the amount per unit, to three decimals: 2.5
            // units at 0.333 each use 0.8325, stored as 0.833. The same rounded value goes to the
            // record and to the stock, so the deletion gives back exactly what was taken.
            const Quantidade consumo = multiplicar(qtd, porUnidade, Arredondamento::MeioParaCima, 3);
            motor().InsereProdutoFabricado(insumo, u'S', codigo, transacao, Quantidade(), consumo);
            motor().AtualizaEstoque(insumo, u'S', u'R', Quantidade(), consumo);
        }
        motor().AtualizaEstoque(p.produto, u'E', u'R', Quantidade(), qtd);
    });
    if (codigoGravado)
        *codigoGravado = codigo;
    localiza();
    return true;
}

bool FabricarLogica::excluir(int codigo)
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja excluir este registro?"), QStringLiteral("Confirmação")))
        return false;
    // Set inside the transaction and read after it, to choose the message and the result.
    bool achou = false;
    m_dados.Conexao.emTransacao([&] {
        // The row is locked before its moves are read. Two terminals deleting the same production
        // would otherwise both reverse it, and the stock would change twice; the second one finds
        // no row and does nothing.
        achou = m_dados.Conexao
                    .valorTravado(QStringLiteral("SELECT CODIGO FROM PRODUTO_FABRICADOS WHERE CODIGO = ? WITH LOCK"), {codigo})
                    .isValid();
        if (!achou)
            return;
        // Exactly what the production moved: the rows tagged with it, whatever the composition
        // says today.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT FKPRODUTO, E_S, CAST(QTD_A AS VARCHAR(30)) FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ? ORDER BY CODIGO"),
            {codigo});
        // Held in a list so that the query is finished before the stock is changed and its source
        // rows are deleted.
        QList<std::tuple<int, QChar, Quantidade>> linhas;
        while (q.next())
            linhas.append({q.value(0).toInt(), q.value(1).toString().trimmed().isEmpty() ? QChar() : q.value(1).toString().trimmed().at(0), decimalManutencao(q.value(2))});
        // Each direction is turned round: an entry of 2.5 of the made product becomes an exit of
        // 2.5, and an exit of 0.833 of an input becomes an entry. A direction other than 'E',
        // empty included, is handled as an exit.
        for (const auto& [produto, es, quantidade] : linhas)
            motor().AtualizaEstoque(produto, es == u'E' ? u'S' : u'E', u'R', Quantidade(), quantidade);
        // Comes after the reversal, which needs these rows, and before the production they refer
        // to is deleted.
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM ACERTA_ESTOQUE WHERE FK_FABRICA = ?"), {codigo});
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO_FABRICADOS WHERE CODIGO = ?"), {codigo});
    });
    if (!achou)
        m_dialogos.mensagem(QStringLiteral("Este registro já foi excluído em outro terminal."), Dialogos::Tipo::Aviso);
    localiza();
    return achou;
}

// Prints the list as last read by localiza, in its current order, without a new query.
PedidoRelatorio FabricarLogica::pedidoRelatorio()
{
    PedidoRelatorio r;
    r.modelo = QStringLiteral("RelFabrica.fr3");
    r.dados.adicionar(conjuntoEmpresa(m_dados));
    r.dados.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBFabrica"), *m_lista));
    QString p = QStringLiteral("PERÍODO DE ") + m_inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ATÉ ")
        + m_fim.toString(QStringLiteral("dd/MM/yyyy"));
    if (!m_texto.trimmed().isEmpty())
        p += QStringLiteral(" | FILTRO:") + m_texto.trimmed();
    r.variaveis.insert(QStringLiteral("PARAMETRO"), p);
    return r;
}

// There is no test for an empty list here, so the result is true in every case.
bool FabricarLogica::imprimir()
{
    if (mostrarRelatorio)
        mostrarRelatorio(pedidoRelatorio());
    return true;
}

// --- price adjustment ----------------------------------------------------------------------------

AjustaPrecoLogica::AjustaPrecoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryProduto")))
{
}

AjustaPrecoLogica::~AjustaPrecoLogica() = default;

void AjustaPrecoLogica::carregarDireitos()
{
    m_dados.Habilitacoes(QStringLiteral("MNAjustaPreco"), QStringLiteral("TFrmAjustaPreco"));
    m_direitos = direitosDaTela(m_dados);
}

Dataset& AjustaPrecoLogica::lista()
{
    return *m_lista;
}

void AjustaPrecoLogica::setTexto(const QString& texto)
{
    // Upper case because the text goes into LIKE against the stored text as it is; the cut to 35
    // characters applies to every column.
    m_texto = texto.toUpper().left(35);
    localiza();
}

void AjustaPrecoLogica::setColuna(int coluna)
{
    // The bound matters: localiza uses this value as an index into its array of column names
    // without testing it.
    m_coluna = qBound(0, coluna, 3);
    m_texto.clear();
    localiza();
}

bool AjustaPrecoLogica::aceitaCaractere(QChar c) const
{
    return m_coluna != 0 || c.isDigit();
}

// Filters and sorts by the same column. The column name comes from the fixed array and is placed
// in the SQL, while the typed text goes only as a parameter.
void AjustaPrecoLogica::localiza()
{
    static const char* colunas[] = {"CODIGO", "REFERENCIA", "CODBARRA", "DESCRICAO"};
    const QString col = QLatin1String(colunas[m_coluna]);
    const QString t = m_texto.trimmed();
    QString where;
    QVariant valor;
    if (!t.isEmpty()) {
        if (m_coluna == 0) {
            bool ok = false;
            valor = t.toInt(&ok);
            // Text that is not a number, or is too large for an int, adds no condition, so the
            // list comes unfiltered rather than empty.
            if (ok)
                where = QStringLiteral(" AND PRO.CODIGO = :TEXTO");
        } else {
            where = QStringLiteral(" AND PRO.%1 LIKE :TEXTO").arg(col);
            // Only the description may be searched in the middle, and only when the company's flag
            // says so; reference and bar code match from their beginning.
            const bool parte = m_coluna == 3 && flagEmpresa(m_dados, QStringLiteral("PESQUISA_POR_PARTE"));
            valor = QString((parte ? QStringLiteral("%") : QString()) + t + QStringLiteral("%"));
        }
    }
    m_lista->setSql(QStringLiteral("SELECT PRO.CODIGO, PRO.REFERENCIA, PRO.CODBARRA, PRO.DESCRICAO, PRO.PR_CUSTO, PRO.PERC_CUSTO, "
                                   "PRO.PR_CUSTO2, PRO.MARGEM, PRO.PR_VENDA, PRO.DATA_PRECO FROM PRODUTO PRO "
                                   "WHERE PRO.ATIVO = 'S' AND PRO.EMPRESA = :EMPRESA /*where*/ ORDER BY PRO.")
                    + col);
    m_lista->setWhere(where);
    m_lista->setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    // The placeholder exists only when a condition was added, so the parameter is set only then.
    if (!where.isEmpty())
        m_lista->setParametro(QStringLiteral("TEXTO"), valor);
    m_lista->reabrir();
}

// Works in two steps, each rounded to cents before the next. With 9.99, 7.5% and a margin of 35%:
// the addition is 0.7493, the cost 10.74, the margin on that cost 3.7590 and the sale price 14.50.
// The margin is a percentage over the cost, not over the sale price.
void AjustaPrecoLogica::aplicarRegra(Linha& l)
{
    // Exact decimals; the stored columns keep two places, halves away from zero.
    const Currency acrescimo = dividir(multiplicar(l.prCusto, l.percCusto, Arredondamento::MeioParaCima, 4), 100,
                                       Arredondamento::MeioParaCima, 4);
    l.prCusto2 = arredondar(l.prCusto + acrescimo, 2, Arredondamento::MeioParaCima);
    const Currency margem = dividir(multiplicar(l.prCusto2, l.margem, Arredondamento::MeioParaCima, 4), 100,
                                    Arredondamento::MeioParaCima, 4);
    l.prVenda = arredondar(l.prCusto2 + margem, 2, Arredondamento::MeioParaCima);
}

// Gives a copy to edit; the list itself does not change. An empty list gives a row with code 0.
AjustaPrecoLogica::Linha AjustaPrecoLogica::editar() const
{
    Linha l;
    if (m_lista->vazio())
        return l;
    l.codigo = m_lista->valor(QStringLiteral("CODIGO")).toInt();
    l.prCusto = m_lista->dinheiro(QStringLiteral("PR_CUSTO"));
    l.percCusto = m_lista->dinheiro(QStringLiteral("PERC_CUSTO"));
    l.prCusto2 = m_lista->dinheiro(QStringLiteral("PR_CUSTO2"));
    l.margem = m_lista->dinheiro(QStringLiteral("MARGEM"));
    l.prVenda = m_lista->dinheiro(QStringLiteral("PR_VENDA"));
    // Kept apart so that gravar can tell whether the sale price changed during the edit; code that
    // fills a Linha by other means must set it too.
    l.prVendaOriginal = l.prVenda;
    return l;
}

bool AjustaPrecoLogica::gravar(const Linha& l)
{
    // Without the right to edit the refusal is silent, unlike the price check below, which shows a
    // message.
    if (!m_direitos.editar)
        return false;
    // Compares the purchase price, not prCusto2, with the sale price; equal values pass.
    if (l.prCusto > l.prVenda) {
        m_dialogos.mensagem(QStringLiteral("Preço de compra não pode ser maior que o preço de venda!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO SET PR_CUSTO = CAST(? AS NUMERIC(18,2)), PERC_CUSTO = CAST(? AS NUMERIC(18,2)), "
                                                "PR_CUSTO2 = CAST(? AS NUMERIC(18,2)), MARGEM = CAST(? AS NUMERIC(18,4)), "
                                                "PR_VENDA = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ? AND EMPRESA = ?"),
                                 {l.prCusto.toString(2), l.percCusto.toString(2), l.prCusto2.toString(2), l.margem.toString(4),
                                  l.prVenda.toString(2), l.codigo, m_dados.idEmpresa});
        // Done in the same transaction as the prices, so the date and the price change together.
        // An edit that leaves the sale price as it was keeps the old date.
        if (l.prVenda != l.prVendaOriginal)
            m_dados.AlteraDataPreco(l.codigo);
    });
    // The list is reread in its current order and filter, then placed on the saved product again,
    // since reopening loses the position.
    const int atual = l.codigo;
    localiza();
    m_lista->localizar(QStringLiteral("CODIGO"), atual);
    return true;
}

} // namespace quorel::estoque
