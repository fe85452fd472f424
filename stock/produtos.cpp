/*
 * Runs the product screen: it keeps the searched column, sort order, typed text, situation and
 * page, turns them into SQL and opens either the product list or the serial number list. Changes
 * to the text or the situation go through localiza(), which picks the page's query, and aoAbrir
 * then tells the screen that rows are ready. clausulas() builds the filter and order for both the
 * list and the printed report, so the two follow the same search. Editing and deleting start from
 * the row the product dataset stands on and ask for authorisation first; a deletion also refuses
 * products that other tables still refer to.
 */
#include "stock/produtos.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/supervisor.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "db/like.h"
#include "people/comum.h"
#include "report/ui/adaptador.h"
#include "stock/palavras.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// The first 200 rows, with only the columns the grid and the actions read: the picture and the
// other large columns stay in the database.
const QString kBase = QStringLiteral(
    "SELECT FIRST 200 PRO.CODIGO, PRO.REFERENCIA, PRO.CODBARRA, PRO.DESCRICAO, GR.DESCRICAO GRUPO_SL, PRO.LOCALIZACAO, "
    "PRO.PR_CUSTO, PRO.PR_VENDA, PRO.QTD_ATUAL, PRO.QTD_FISCAL, PRO.ATIVO, PRO.UNIDADE, PES.RAZAO FORNECEDOR_SL "
    "FROM PRODUTO PRO /*palavras*/LEFT JOIN GRUPO GR ON GR.CODIGO = PRO.GRUPO LEFT JOIN PESSOA PES ON PES.CODIGO = PRO.ULTFORN "
    "WHERE PRO.CODIGO + 0 > 0 /*where*/");

// The marker takes the whole result of clausulas(), filters as well as ORDER BY, so the aliases
// PRO and GR must stay the same as in kBase. There is no row limit here: the report covers every
// match, not just the 200 the grid shows.
const QString kRelatorio = QStringLiteral(
    "SELECT PRO.CODIGO, PRO.CODBARRA, PRO.DESCRICAO, PRO.REFERENCIA, PRO.UNIDADE, PRO.QTD_ATUAL, PRO.PR_CUSTO, PRO.PR_VENDA, "
    "CAST(PRO.QTD_ATUAL * PRO.PR_CUSTO AS NUMERIC(18,2)) TOTAL_COMPRA, CAST(PRO.QTD_ATUAL * PRO.PR_VENDA AS NUMERIC(18,2)) TOTAL_VENDA, "
    "GR.DESCRICAO GRUPO_SL, PES.RAZAO FORNECEDOR_SL FROM PRODUTO PRO LEFT JOIN GRUPO GR ON GR.CODIGO = PRO.GRUPO "
    "LEFT JOIN PESSOA PES ON PES.CODIGO = PRO.ULTFORN WHERE PRO.EMPRESA BETWEEN :COD1 AND :COD2 /*ordem*/");

// The company test on PRO in the WHERE drops serials whose product row is gone, although the join
// is a LEFT JOIN.
const QString kSerial = QStringLiteral(
    " SELECT PS.*, PRO.DESCRICAO FROM PRODUTO_SERIAL PS LEFT JOIN PRODUTO PRO ON PRO.CODIGO = PS.ID_PRODUTO "
    "WHERE PRO.EMPRESA = :EMPRESA /*where*/ ");

} // namespace

// The columns that keep a product from being deleted, each with the name the user sees in the
// refusal. Rows that belong to the product itself are not here: PRODUTO_COMPOSICAO is listed by
// ID_PRODUTO, the product as part of another, while its own composition (FK_PRODUTO) is deleted
// along with it in excluir(). A new table that points to PRODUTO needs a line here or in that
// deletion.
const QList<ReferenciaProduto>& referenciasProduto()
{
    static const QList<ReferenciaProduto> t = {
        {QStringLiteral("VENDAS_DETALHE"), QStringLiteral("ID_PRODUTO"), QStringLiteral("vendas")},
        {QStringLiteral("VENDAS_DETALHE"), QStringLiteral("ID_PRODUTO_SIMILAR"), QStringLiteral("vendas (produto similar)")},
        {QStringLiteral("VENDAS_COMPOSICAO"), QStringLiteral("ID_PRODUTO"), QStringLiteral("composição de vendas")},
        {QStringLiteral("NFCE_DETALHE"), QStringLiteral("ID_PRODUTO"), QStringLiteral("NFC-e")},
        {QStringLiteral("NFE_DETALHE"), QStringLiteral("ID_PRODUTO"), QStringLiteral("NF-e")},
        {QStringLiteral("COMPRA_ITENS"), QStringLiteral("FK_PRODUTO"), QStringLiteral("compras")},
        {QStringLiteral("COMPRA_GRADE"), QStringLiteral("FK_PRODUTO"), QStringLiteral("grade de compras")},
        {QStringLiteral("DEVOLUCAO_COMPRA_D"), QStringLiteral("ID_PRODUTO"), QStringLiteral("devoluções de compra")},
        {QStringLiteral("DEVOLUCAO_COMPRA_GRADE"), QStringLiteral("FK_PRODUTO"), QStringLiteral("grade de devoluções de compra")},
        {QStringLiteral("DEVOLUCAO_DETALHE"), QStringLiteral("FK_PRODUTO"), QStringLiteral("devoluções de venda")},
        {QStringLiteral("PEDIDO_COMPRA_DETALHE"), QStringLiteral("FK_PRODUTO"), QStringLiteral("pedidos de compra")},
        {QStringLiteral("PEDIDO_DETALHE"), QStringLiteral("FKPRODUTO"), QStringLiteral("pedidos")},
        {QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("FK_PRODUTO"), QStringLiteral("orçamentos")},
        {QStringLiteral("OS_DETALHE"), QStringLiteral("FK_PRODUTO"), QStringLiteral("ordens de serviço")},
        {QStringLiteral("OS_MASTER"), QStringLiteral("FK_PRODUTO"), QStringLiteral("ordens de serviço")},
        {QStringLiteral("ACERTA_ESTOQUE"), QStringLiteral("FKPRODUTO"), QStringLiteral("ajustes de estoque")},
        {QStringLiteral("PRODUTO_FABRICADOS"), QStringLiteral("FK_PRODUTO"), QStringLiteral("fabricação")},
        {QStringLiteral("PRODUTO_COMPOSICAO"), QStringLiteral("ID_PRODUTO"), QStringLiteral("composição de outro produto")},
        {QStringLiteral("PRODUTO"), QStringLiteral("ID_PRODUTO_SIMILAR"), QStringLiteral("produto similar de outro produto")},
        {QStringLiteral("INVENTARIO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("inventário")},
        {QStringLiteral("CURVA_ABC"), QStringLiteral("ID_PRODUTO"), QStringLiteral("curva ABC")},
        {QStringLiteral("ETIQUETA_IMPRESSAO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("etiquetas")},
        {QStringLiteral("SPED_PRODUTOS"), QStringLiteral("FK_PRODUTO"), QStringLiteral("SPED")},
        {QStringLiteral("SPED_C170"), QStringLiteral("FK_PRODUTO"), QStringLiteral("SPED")},
        {QStringLiteral("SPED_H010"), QStringLiteral("FK_PRODUTO"), QStringLiteral("SPED")},
        {QStringLiteral("XMLPRODUTO"), QStringLiteral("ID_PRODUTO_LOCAL"), QStringLiteral("vínculos de XML de fornecedor")},
        {QStringLiteral("XML_DETAIL"), QStringLiteral("ID_PRODUTO_LOC"), QStringLiteral("XML de fornecedor")},
        {QStringLiteral("EMPRESA"), QStringLiteral("CB_ID_PRODUTO_1"), QStringLiteral("configuração da empresa")},
    };
    return t;
}

// Asks each reference for a single row, enough to know that the product is used. The table and
// column names come from the fixed list above and go into the text; the code itself is bound.
QStringList usosDoProduto(TDados& dados, int produto)
{
    QStringList usos;
    for (const ReferenciaProduto& r : referenciasProduto()) {
        // A product named as its own similar product does not hold itself back.
        const QString proprio = r.tabela == QLatin1String("PRODUTO") ? QStringLiteral(" AND CODIGO <> ?") : QString();
        // The values follow the order of the question marks: PRODUTO has a second one in its extra
        // condition, so the code is passed twice there.
        QVariantList p {produto};
        if (!proprio.isEmpty())
            p << produto;
        // Some references share a description, such as OS_DETALHE and OS_MASTER, so it is added
        // once and the message does not repeat it.
        if (dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = ?%3").arg(r.tabela, r.coluna, proprio), p).isValid()
            && !usos.contains(r.descricao))
            usos << r.descricao;
    }
    return usos;
}

// The position in this list is the column number that m_idx, cliqueTitulo() and the titles use, so
// reordering it changes what each click searches. The second text is the field name in the result
// and the third the SQL expression: GRUPO_SL is only an alias of the select list, so the WHERE has
// to name GR.DESCRICAO.
const QList<ProdutosLogica::Coluna>& ProdutosLogica::colunas()
{
    using B = Coluna::Busca;
    static const QList<Coluna> t = {
        {QStringLiteral("Código"), QStringLiteral("CODIGO"), QStringLiteral("PRO.CODIGO"), B::Numero, 0.05},
        {QStringLiteral("Referência"), QStringLiteral("REFERENCIA"), QStringLiteral("PRO.REFERENCIA"), B::Texto, 0.06},
        {QStringLiteral("Cód.Barras"), QStringLiteral("CODBARRA"), QStringLiteral("PRO.CODBARRA"), B::TextoInicio, 0.09},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QStringLiteral("PRO.DESCRICAO"), B::Texto, 0.30},
        {QStringLiteral("Grupo"), QStringLiteral("GRUPO_SL"), QStringLiteral("GR.DESCRICAO"), B::TextoInicio, 0.14},
        {QStringLiteral("Localização"), QStringLiteral("LOCALIZACAO"), QStringLiteral("PRO.LOCALIZACAO"), B::Texto, 0.06},
        {QStringLiteral("Pr. Custo"), QStringLiteral("PR_CUSTO"), QStringLiteral("PRO.PR_CUSTO"), B::Valor, 0.06},
        {QStringLiteral("Pr. Preço"), QStringLiteral("PR_VENDA"), QStringLiteral("PRO.PR_VENDA"), B::Valor, 0.06},
        {QStringLiteral("Estoque"), QStringLiteral("QTD_ATUAL"), QStringLiteral("PRO.QTD_ATUAL"), B::Valor, 0.06},
        {QStringLiteral("Est. Fiscal"), QStringLiteral("QTD_FISCAL"), QStringLiteral("PRO.QTD_FISCAL"), B::Nenhuma, 0.06},
    };
    return t;
}

// The positions are the values of m_situacao that clausulas() tests: 0 adds ATIVO = 'S', 1 adds
// ATIVO = 'N', and 2 adds no condition.
const QStringList& ProdutosLogica::situacoes()
{
    static const QStringList t = {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")};
    return t;
}

ProdutosLogica::ProdutosLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_produtos(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryProdutos")))
    , m_seriais(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qrySeriais")))
{
}

ProdutosLogica::~ProdutosLogica() = default;

Dataset& ProdutosLogica::produtos() { return *m_produtos; }
Dataset& ProdutosLogica::seriais() { return *m_seriais; }

// Habilitacoes() is called with the menu name just set, and direitosDaTela() then works from the
// same m_dados, so the order of these steps matters.
void ProdutosLogica::carregarDireitos()
{
    m_dados.aMenu = QStringLiteral("MNProdutos");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmProdutos"));
    m_direitos = direitosDaTela(m_dados);
}

// Returns to the first column in ascending order, but leaves the text, the situation and the page
// as they were. m_carregando has to be cleared before localiza(), which does nothing while it is
// set.
void ProdutosLogica::aoMostrar()
{
    m_idx = 0;
    m_ordem = QStringLiteral(" ASC");
    m_estoqueFiscal = flagEmpresa(m_dados, QStringLiteral("EXIBE_ESTOQUE_FISCAL"));
    m_carregando = false;
    localiza();
}

// Any value but 1 means the product page. Nothing is queried here: the new page's rows come with
// the next localiza().
void ProdutosLogica::setPagina(int pagina)
{
    m_pagina = pagina == 1 ? 1 : 0;
}

void ProdutosLogica::setTexto(const QString& texto)
{
    guardarTexto(texto);
    localiza();
}

// Stores the text without searching. The cut comes after the upper case because that can lengthen
// a text: "ß" becomes "SS".
void ProdutosLogica::guardarTexto(const QString& texto)
{
    m_texto = texto.toUpper().left(35);
}

void ProdutosLogica::setSituacao(int situacao)
{
    m_situacao = std::clamp(situacao, 0, 2);
    localiza();
}

void ProdutosLogica::cliqueTitulo(int coluna)
{
    if (coluna < 0 || coluna >= colunas().size())
        return;
    // Only a click on the column already sorted ascending turns it around. After aoMostrar(), a
    // first click on column 0 therefore gives DESC and a second one ASC, while a first click on
    // column 3 gives ASC.
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    // The text was typed for the previous column, whose kind of search may differ, so the new
    // column starts with no filter.
    m_texto.clear();
    // The serial page searches and orders only by its first two columns.
    if (m_pagina == 0 || coluna < 2)
        localiza();
}

QStringList ProdutosLogica::titulos() const
{
    QStringList t;
    for (int i = 0; i < colunas().size(); ++i)
        t << (i == m_idx ? QStringLiteral(">>") + colunas()[i].titulo : colunas()[i].titulo);
    return t;
}

// On the serial page columns 0 and 1 have their own names; a higher m_idx, which a click can leave
// there, falls back to the product column's title.
QString ProdutosLogica::legendaPesquisa() const
{
    if (m_pagina == 1) {
        static const QStringList serial = {QStringLiteral("Produto"), QStringLiteral("Número de Série")};
        return QStringLiteral("F6 | Localizar <<") + serial.value(m_idx, colunas().value(m_idx).titulo) + QStringLiteral(">>");
    }
    return QStringLiteral("F6 | Localizar <<") + colunas().value(m_idx).titulo + QStringLiteral(">>");
}

// Filters keys by the kind of the searched column, in step with what clausulas() can parse. The
// decimal sign is the comma, which clausulas() turns into a point; the serial page takes any
// character since both its columns are searched as text.
bool ProdutosLogica::aceitaCaractere(QChar c) const
{
    if (m_pagina != 0)
        return true;
    switch (colunas().value(m_idx).busca) {
    case Coluna::Busca::Numero:
        return c.isDigit();
    case Coluna::Busca::Valor:
        return c.isDigit() || c == u',';
    default:
        return true;
    }
}

// Returns the conditions, each starting with AND, followed by the ORDER BY, so the text must go
// after an existing WHERE condition. The values go into parametros by name. A caller that passes
// juncao must place the returned join in its statement, because the :PALAVRA value and possibly
// the order depend on it; the report passes none and gets the plain filter.
QString ProdutosLogica::clausulas(QHash<QString, QVariant>& parametros, QString* juncao) const
{
    QString filtro = QStringLiteral(" AND PRO.EMPRESA = :EMPRESA");
    QString ordem; // set when the rows come in the order of an index the join reads
    parametros.insert(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    const Coluna& c = colunas().value(m_idx);
    const QString t = m_texto.trimmed();
    if (!t.isEmpty()) {
        switch (c.busca) {
        case Coluna::Busca::Numero: {
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            // Text that is not a whole number, such as "12A", or one too large for 64 bits, lists
            // nothing instead of being ignored and listing everything.
            filtro += ok ? QStringLiteral(" AND %1 = :PESQUISA").arg(c.expressao) : QStringLiteral(" AND 1 = 0");
            parametros.insert(QStringLiteral("PESQUISA"), ok ? QVariant(n) : QVariant());
            break;
        }
        case Coluna::Busca::Valor: {
            QString numero = t;
            numero.replace(u',', u'.');
            // "12,5" is parsed as "12.5" and lists the rows with that value or more: it is a lower
            // bound, not an exact match.
            const std::optional<Currency> v = Currency::parse(numero);
            // A lone "," or anything that is no number lists nothing.
            filtro += v ? QStringLiteral(" AND %1 >= :PESQUISA").arg(c.expressao) : QStringLiteral(" AND 1 = 0");
            parametros.insert(QStringLiteral("PESQUISA"), v ? QVariant(v->toString(4)) : QVariant());
            break;
        }
        case Coluna::Busca::Texto:
            if (pessoas::pesquisaPorParte(m_dados)) {
                // literalLike() goes with the ESCAPE clause: a typed % or _ is to be searched as
                // itself, while the two % added around the text make it match anywhere.
                filtro += QStringLiteral(" AND %1 LIKE :PESQUISA ESCAPE '\\'").arg(c.expressao);
                parametros.insert(QStringLiteral("PESQUISA"), QString(u'%' + literalLike(t) + u'%'));
                // The description's words are indexed: the rows to try come from there, unless
                // every typed word is a common one.
                if (juncao && c.campo == QLatin1String("DESCRICAO")) {
                    // Three outcomes are possible. A rare word gives the DISTINCT join and a sort;
                    // only common words in ascending order may give one suffix and its ready
                    // order; otherwise juncao stays empty and the descriptions are read as they
                    // are. The LIKE above stays in each case, since the join looks at one word and
                    // the typed text may hold several.
                    if (const auto guia = palavraGuia(m_dados.Conexao, m_dados.idEmpresa, t)) {
                        *juncao = juncaoPalavras();
                        parametros.insert(QStringLiteral("PALAVRA"), *guia);
                    } else if (m_ordem == QLatin1String(" ASC")) {
                        // Every word common: a word that reaches one suffix gives the rows in
                        // order from its entries (ascending only: that is the index's order).
                        if (const auto sufixo = sufixoUnico(m_dados.Conexao, m_dados.idEmpresa, t)) {
                            *juncao = juncaoSufixoOrdenado();
                            parametros.insert(QStringLiteral("PALAVRA"), *sufixo);
                            // This order names the alias PAL, which exists only with the join set
                            // just above, so the two must be set together.
                            ordem = ordemSufixo();
                        }
                    }
                }
                break;
            }
            // Without the search by part, a text column is searched from its beginning like the
            // ones below.
            [[fallthrough]];
        case Coluna::Busca::TextoInicio:
            // A prefix search uses the column's index.
            filtro += QStringLiteral(" AND %1 STARTING WITH :PESQUISA").arg(c.expressao);
            parametros.insert(QStringLiteral("PESQUISA"), t);
            break;
        case Coluna::Busca::Nenhuma:
            break;
        }
    }
    // The situation applies even when no text is typed, so it stands outside the search block.
    if (m_situacao == 0)
        filtro += QStringLiteral(" AND PRO.ATIVO = 'S'");
    else if (m_situacao == 1)
        filtro += QStringLiteral(" AND PRO.ATIVO = 'N'");
    if (!ordem.isEmpty())
        return filtro + QStringLiteral(" ORDER BY ") + ordem;
    // Rows found through the words are sorted, not read in the index's order: the code settles
    // equal descriptions as that order did.
    const QString desempate = juncao && !juncao->isEmpty() ? QStringLiteral(", PRO.CODIGO") + m_ordem : QString();
    // For a description search led by a rare word this gives " ORDER BY PRO.DESCRICAO ASC,
    // PRO.CODIGO ASC"; the code follows the direction of the column.
    return filtro + QStringLiteral(" ORDER BY ") + c.expressao + m_ordem + desempate;
}

// The single way in for a search: it does nothing while m_carregando is set, then opens the
// dataset of the current page.
void ProdutosLogica::localiza()
{
    if (m_carregando)
        return;
    if (m_pagina == 1)
        abrirSerial(montarSerial(momentoSerial()));
    else
        localizaProdutos();
}

// The join goes into the text before the dataset receives it, while the filter is handed over
// separately through setWhere(). With no join the marker is simply removed. Parameters are set
// after the SQL that names them and before opening.
void ProdutosLogica::localizaProdutos()
{
    QHash<QString, QVariant> parametros;
    QString juncao;
    const QString where = clausulas(parametros, &juncao);
    const QString base = QString(kBase).replace(QLatin1String("/*palavras*/"), juncao);
    Dataset& p = *m_produtos;
    p.fechar();
    p.setSql(base);
    p.setWhere(where);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        p.setParametro(it.key(), it.value());
    // The full text with the filter in place; values remain as parameter names.
    m_ultimoSql = QString(base).replace(QLatin1String("/*where*/"), where);
    p.abrir();
    if (aoAbrir)
        aoAbrir();
}

// Copies everything the serial search depends on into one value, so that montarSerial() builds the
// statement from it alone and not from the screen's state.
ProdutosLogica::PesquisaSerial ProdutosLogica::momentoSerial() const
{
    return {m_texto.trimmed(), m_idx, m_ordem, pessoas::pesquisaPorParte(m_dados), m_dados.idEmpresa};
}

// Works only from its argument. Text "AB" on column 1 gives PS.NUMERO_SERIE LIKE '%AB%' when
// searching by part, or STARTING WITH 'AB' otherwise, then the order. From column 2 on there is
// neither filter nor order, and the company's serials are all listed.
ProdutosLogica::ConsultaSerial ProdutosLogica::montarSerial(const PesquisaSerial& p)
{
    ConsultaSerial c;
    c.empresa = p.empresa;
    QString where;
    static const QStringList campos = {QStringLiteral("PRO.DESCRICAO"), QStringLiteral("PS.NUMERO_SERIE")};
    if (p.idx < campos.size()) {
        if (!p.texto.isEmpty()) {
            where = p.porParte ? QStringLiteral(" AND %1 LIKE :PESQUISA ESCAPE '\\'").arg(campos[p.idx])
                               : QStringLiteral(" AND %1 STARTING WITH :PESQUISA").arg(campos[p.idx]);
            c.pesquisa = p.porParte ? QString(u'%' + literalLike(p.texto) + u'%') : p.texto;
        }
        where += QStringLiteral(" ORDER BY ") + campos[p.idx] + p.ordem;
    }
    c.sql = QString(kSerial).replace(QLatin1String("/*where*/"), where);
    return c;
}

// Runs the statement montarSerial() built; the company and the search value come from the same
// snapshot as the text.
void ProdutosLogica::abrirSerial(const ConsultaSerial& c)
{
    Dataset& s = *m_seriais;
    s.fechar();
    s.setSql(c.sql);
    s.setParametro(QStringLiteral("EMPRESA"), c.empresa);
    s.setParametro(QStringLiteral("PESQUISA"), c.pesquisa);
    m_ultimoSql = c.sql;
    s.abrir();
    if (aoAbrir)
        aoAbrir();
}

// Gives 0 when the list is closed, empty or on no row. The callers take 0 as no product.
int ProdutosLogica::produtoAtual() const
{
    const Dataset& p = *m_produtos;
    return p.ativo() && !p.vazio() && p.posicao() >= 0 ? static_cast<int>(p.inteiro(QStringLiteral("CODIGO"))) : 0;
}

bool ProdutosLogica::localizarProduto(int codigo)
{
    return codigo > 0 && m_produtos->ativo() && m_produtos->localizar(QStringLiteral("CODIGO"), codigo);
}

// Reopens the product list and returns to the product that was selected. If it is no longer among
// the rows, or none was selected, localizarProduto() just fails. localizaProdutos() already called
// aoAbrir, but before the row was found again; the second call lets the screen follow the restored
// position.
void ProdutosLogica::atualizar()
{
    const int atual = produtoAtual();
    localizaProdutos();
    localizarProduto(atual);
    if (aoAbrir)
        aoAbrir();
}

// With sempre false, AutorizaSupervisor() decides; with true, the supervisor's form is shown in
// every case and its answer read from vAutorizar.
bool ProdutosLogica::autorizar(bool sempre)
{
    if (!sempre)
        return AutorizaSupervisor(m_dados, m_dialogos, nullptr, mostrarSupervisor);
    // A deletion asks for a supervisor's password whoever is logged in.
    m_dados.vAutorizar = false;
    if (mostrarSupervisor)
        mostrarSupervisor();
    else {
        TFrmSupervisor f(m_dados, m_dialogos);
        f.exec();
    }
    return m_dados.vAutorizar;
}

// The right and the selected row are checked first, so nobody is asked for a password for an edit
// that cannot happen.
bool ProdutosLogica::podeEditarAtual()
{
    if (!podeAlterar() || produtoAtual() <= 0)
        return false;
    return autorizar(false);
}

// Asks for confirmation, then for the supervisor, and only then opens the transaction, so the row
// is not locked while a dialog waits for the user. Returns true only when the product was deleted.
bool ProdutosLogica::excluir()
{
    const int codigo = produtoAtual();
    if (codigo <= 0)
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja excluir produto?"), QStringLiteral("Confirmação")))
        return false;
    if (!autorizar(true))
        return false;
    const QString recusa = QStringLiteral("Produto não pode ser excluído!\n");
    QStringList usos;
    try {
        // The check for uses and the deletions share one transaction. An Erro thrown inside leaves
        // it and is shown below; a product in use returns early with nothing deleted, and usos,
        // declared outside, carries the reasons to the message after it.
        m_dados.Conexao.emTransacao([&] {
            // The product's row held first: a sale moving its stock now waits for this to end.
            if (!m_dados.Conexao
                     .valorTravado(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ? WITH LOCK"),
                                   {codigo, m_dados.idEmpresa})
                     .isValid())
                throw Erro(QStringLiteral("O produto já foi excluído em outro terminal."));
            usos = usosDoProduto(m_dados, codigo);
            if (!usos.isEmpty())
                return;
            // The product's own rows go before the product, so that none is left pointing to a
            // missing code. Each text ends with the column name, and " = ?" completes the
            // condition.
            for (const char* filho : {"PRODUTO_GRADE WHERE FK_PRODUTO", "PRODUTO_COMPOSICAO WHERE FK_PRODUTO",
                                      "PRODUTO_SERIAL WHERE ID_PRODUTO"})
                m_dados.Conexao.executar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(filho) + QStringLiteral(" = ?"), {codigo});
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO WHERE CODIGO = ?"), {codigo});
        });
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(recusa + e.erroSql().databaseText().trimmed(), Dialogos::Tipo::Erro);
        return false;
    } catch (const Erro& e) {
        m_dialogos.mensagem(recusa + e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    // Reached without an exception, so this is a refusal and not an error: the message names each
    // use once.
    if (!usos.isEmpty()) {
        m_dialogos.mensagem(recusa + QStringLiteral("O produto é usado em: ") + usos.join(QStringLiteral(", ")) + u'.',
                            Dialogos::Tipo::Aviso);
        return false;
    }
    localizaProdutos();
    return true;
}

// The line printed on the report to tell which search produced it; the filter part is left out
// when the text is blank.
QString ProdutosLogica::parametroRelatorio() const
{
    QString p = QStringLiteral(" | SITUAÇÃO:") + situacoes().value(m_situacao);
    if (!m_texto.trimmed().isEmpty())
        p += QStringLiteral(" | FILTRO:") + m_texto.trimmed();
    return p + QStringLiteral(" | ORDENADO: ") + colunas().value(m_idx).titulo;
}

// Runs the list's filter and order over kRelatorio and gathers the company's data, the rows and
// the search line for the report model. The situation, text and column are the ones now on the
// screen, even when the serial page is showing.
PedidoRelatorio ProdutosLogica::pedidoRelatorio()
{
    QHash<QString, QVariant> parametros;
    // No join is asked for: kRelatorio has no place for one.
    const QString ordem = clausulas(parametros);
    // The range fills the two parameters of kRelatorio; the company itself is chosen by the
    // :EMPRESA condition from clausulas().
    parametros.insert(QStringLiteral("COD1"), 1);
    parametros.insert(QStringLiteral("COD2"), 1000);
    const QString sql = QString(kRelatorio).replace(QLatin1String("/*ordem*/"), ordem);
    // The word boundary in the pattern keeps a name from matching the start of a longer one.
    QSqlQuery q = m_dados.Conexao.executar(sql, [&parametros, &sql](QSqlQuery& c) {
        // Only the names the text holds: a filter that lists nothing has no search value.
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            if (QRegularExpression(u':' + it.key() + QStringLiteral("\\b")).match(sql).hasMatch())
                c.bindValue(u':' + it.key(), it.value());
    });
    PedidoRelatorio r;
    r.modelo = QStringLiteral("RelEstoque.fr3");
    r.dados.adicionar(conjuntoEmpresa(m_dados));
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBEstoque"), q));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametroRelatorio());
    return r;
}

// The query runs before anything is shown, so an empty result gives a message instead of a blank
// report. The data set is found by the name pedidoRelatorio() gave it, so the two names must stay
// equal.
bool ProdutosLogica::imprimir()
{
    PedidoRelatorio r = pedidoRelatorio();
    const relatorio::ConjuntoDados* linhas = r.dados.conjunto(QStringLiteral("frxDBEstoque"));
    if (!linhas || linhas->registros() == 0) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    if (mostrarRelatorio)
        mostrarRelatorio(r);
    return true;
}

} // namespace quorel::estoque
