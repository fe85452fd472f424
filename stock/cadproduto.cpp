/*
 * Edits one product together with its three detail lists: variants, components and serial numbers.
 * Opening or creating a product puts its record in edit or insert state and loads the lists by its
 * code; the field-exit methods then recalculate dependent prices, codes and tax fields on that
 * record. Saving goes through the checks and then a single posting routine, which hangs the stock
 * adjustment and related row changes on the record's after-post hook so they share its
 * transaction. Adding or removing a component reprices and posts the product as well, while
 * variant rows go straight to their table and must be removed if a new product is abandoned. The
 * price and quantity remembered on entering edit are the baseline for the price date and the stock
 * adjustment, so they have to be set before any field changes.
 */
#include "stock/cadproduto.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/produto_controller.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "stock/comum.h"
#include "stock/regras.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// Key column of PRODUTO; the detail lists and the queries here are tied to the product through its
// value.
const QString kProduto = QStringLiteral("CODIGO");

// Trimmed, so a padded flag still equals "S" or "N" and a field holding only blanks counts as
// empty.
QString texto(const Dataset& ds, const char* campo)
{
    return ds.texto(QString::fromLatin1(campo)).trimmed();
}

// Serves quantities as well as money: QTD_ATUAL is read through it for the baseline, the initial
// stock and the check on closing.
Currency valor(const Dataset& ds, const char* campo)
{
    return ds.dinheiro(QString::fromLatin1(campo));
}

} // namespace

CadProdutoLogica::CadProdutoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_produto(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryProdutos")))
    , m_grade(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryGrade")))
    , m_composicao(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryComposicao")))
    , m_serial(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qrySerial")))
{
    prepararProduto();
    // The three detail queries name their parameter :CODIGO alike, which is what lets abrir() load
    // each of them with the same product code.
    m_grade->setSql(QStringLiteral("SELECT * FROM PRODUTO_GRADE WHERE FK_PRODUTO = :CODIGO ORDER BY CODIGO"));
    m_grade->setTabela(QStringLiteral("PRODUTO_GRADE"));
    // The LEFT JOIN keeps a component row in the list even when its product row is not found;
    // description and prices then come back null.
    m_composicao->setSql(QStringLiteral(
        "SELECT PC.*, P.DESCRICAO VIRTUAL_PRODUTO, P.PR_CUSTO VIRTUAL_CUSTO, P.PR_VENDA VIRTUAL_VENDA "
        "FROM PRODUTO_COMPOSICAO PC LEFT JOIN PRODUTO P ON P.CODIGO = PC.ID_PRODUTO "
        "WHERE PC.FK_PRODUTO = :CODIGO ORDER BY P.DESCRICAO, PC.ID_PRODUTO"));
    // A component row is identified by the pair of owner and item, so both columns are given as
    // the key.
    m_composicao->setTabela(QStringLiteral("PRODUTO_COMPOSICAO"), {QStringLiteral("FK_PRODUTO"), QStringLiteral("ID_PRODUTO")});
    m_serial->setSql(QStringLiteral("SELECT * FROM PRODUTO_SERIAL WHERE ID_PRODUTO = :CODIGO ORDER BY CODIGO"));
    m_serial->setTabela(QStringLiteral("PRODUTO_SERIAL"));
}

// Defined here, where db/dataset.h is included, because destroying a unique_ptr needs the complete
// Dataset type.
CadProdutoLogica::~CadProdutoLogica() = default;

Dataset& CadProdutoLogica::qryProdutos() { return *m_produto; }
Dataset& CadProdutoLogica::qryGrade() { return *m_grade; }
Dataset& CadProdutoLogica::qryComposicao() { return *m_composicao; }
Dataset& CadProdutoLogica::qrySerial() { return *m_serial; }

void CadProdutoLogica::prepararProduto()
{
    Dataset& p = *m_produto;
    p.setSql(TControllerProduto::sqlProduto());
    p.setTabela(QStringLiteral("PRODUTO"));
    // The baselines of the stock entry and of the price date: the record as it entered edit mode.
    // The reference is never touched here.
    p.antesDeEditar = [this](Dataset& ds) {
        vPrecoAnterior = valor(ds, "PR_VENDA");
        vQtdAnterior = valor(ds, "QTD_ATUAL");
    };
    // Null and blank are accepted, since not every product needs a CEST; otherwise only the length
    // is tested, so six or eight characters throw and seven pass.
    p.aoValidarCampo(QStringLiteral("CEST"), [](Dataset&, const QVariant& v) {
        const QString c = v.toString().trimmed();
        if (!v.isNull() && !c.isEmpty() && c.size() != 7)
            throw Erro(QStringLiteral("CEST Inválido!"));
    });
    // A composed product is not manufactured, and the other way round.
    p.aoAlterarCampo(QStringLiteral("COMPOSICAO"), [](Dataset& ds) {
        // Testing the other flag first ends the chain between the two handlers. Setting COMPOSICAO
        // to "S" while FABRICADO is "S" writes "N" to FABRICADO, whose own handler then finds no
        // "S" and stops. A blank FABRICADO becomes "N" too.
        if (texto(ds, "COMPOSICAO") == QLatin1String("S") && texto(ds, "FABRICADO") != QLatin1String("N"))
            ds.definir(QStringLiteral("FABRICADO"), QStringLiteral("N"));
    });
    p.aoAlterarCampo(QStringLiteral("FABRICADO"), [](Dataset& ds) {
        if (texto(ds, "FABRICADO") == QLatin1String("S") && texto(ds, "COMPOSICAO") != QLatin1String("N"))
            ds.definir(QStringLiteral("COMPOSICAO"), QStringLiteral("N"));
    });
    // What belongs to the product's post runs inside the post's transaction: written with it or
    // not at all, and a failure leaves the record in edit.
    p.depoisDeGravar = [this](Dataset&) {
        // Set only by postarProduto() for the length of one post; a post made any other way finds
        // it empty and writes just the record.
        if (m_aoGravar)
            m_aoGravar();
    };
}

bool CadProdutoLogica::inserindo() const
{
    return m_produto->estado() == Dataset::Estado::Inserindo;
}

bool CadProdutoLogica::editando() const
{
    return m_produto->editando();
}

// Called before a field is written. It does nothing on a closed or empty dataset or one already in
// edit or insert, so repeated calls do not take the price and quantity baselines again halfway
// through an edit.
void CadProdutoLogica::garantirEdicao()
{
    if (m_produto->ativo() && !m_produto->vazio() && !m_produto->editando())
        m_produto->editar();
}

void CadProdutoLogica::abrir(Dataset& ds, const QVariant& codigo)
{
    // Closed first so that opening runs the query again with the new code instead of keeping the
    // previous product's rows.
    ds.fechar();
    ds.setParametro(QStringLiteral("CODIGO"), codigo);
    ds.abrir();
}

void CadProdutoLogica::abrirDetalhes()
{
    // With no product open the lists are still opened, using code -1 in place of a product's key.
    const QVariant codigo = m_produto->ativo() ? m_produto->valor(kProduto) : QVariant(-1);
    abrir(*m_grade, codigo);
    abrir(*m_composicao, codigo);
    abrir(*m_serial, codigo);
}

void CadProdutoLogica::novo()
{
    TControllerProduto::New(m_dados, *m_produto);
    // A new record has no earlier stock or price, so both baselines start at zero; any price other
    // than zero will then stamp DATA_PRECO when the product is posted.
    vQtdAnterior = Quantidade();
    vPrecoAnterior = Currency();
    abrirDetalhes();
}

void CadProdutoLogica::alterar(int codigo)
{
    Dataset& p = *m_produto;
    p.fechar();
    p.setParametro(QStringLiteral("id"), codigo);
    p.abrir();
    // A product of another company gets the same answer as a code that does not exist, and the
    // dataset is closed before the throw so the foreign row does not stay loaded.
    if (p.vazio() || p.inteiro(QStringLiteral("EMPRESA")) != m_dados.idEmpresa) {
        p.fechar();
        throw Erro(QStringLiteral("Produto %1 não encontrado.").arg(codigo));
    }
    // Edit mode is entered at once, which takes the baselines from the stored values before the
    // user can change them.
    p.editar();
    abrirDetalhes();
}

// --- pages ------------------------------------------------------------------------------------

bool CadProdutoLogica::mostraComposicao() const
{
    // Composed and manufactured products share one page; legendaComposicao() gives it a different
    // title for each.
    return m_produto->ativo() && (texto(*m_produto, "COMPOSICAO") == QLatin1String("S") || texto(*m_produto, "FABRICADO") == QLatin1String("S"));
}

QString CadProdutoLogica::legendaComposicao() const
{
    return m_produto->ativo() && texto(*m_produto, "FABRICADO") == QLatin1String("S") ? QStringLiteral("Itens Produto")
                                                                                      : QStringLiteral("Composição");
}

bool CadProdutoLogica::mostraGrade() const
{
    return m_produto->ativo() && texto(*m_produto, "GRADE") == QLatin1String("S");
}

bool CadProdutoLogica::mostraRestaurante() const
{
    return m_produto->ativo() && texto(*m_produto, "RESTAUTANTE") == QLatin1String("S");
}

bool CadProdutoLogica::mostraSerial() const
{
    return m_produto->ativo() && texto(*m_produto, "SERIAL") == QLatin1String("S");
}

// --- field exits --------------------------------------------------------------------------------

void CadProdutoLogica::saidaPrecoCompra()
{
    // Refreshes only the cost with expenses, PR_CUSTO2. The sale price stays as it is, unlike on
    // leaving the expense percentage, which goes on to saidaMargem().
    garantirEdicao();
    Dataset& p = *m_produto;
    p.definir(QStringLiteral("PR_CUSTO2"), custoComDespesas(valor(p, "PR_CUSTO"), valor(p, "PERC_CUSTO")));
}

void CadProdutoLogica::saidaPercCustos()
{
    // The order matters: the margin is applied to PR_CUSTO2, which the first call has just
    // recalculated.
    saidaPrecoCompra();
    saidaMargem();
}

void CadProdutoLogica::saidaPrecoCusto()
{
    garantirEdicao();
    Dataset& p = *m_produto;
    // The reverse calculation: a typed PR_CUSTO2 gives the expense percentage. It needs a purchase
    // price above zero to be a percentage of; without one PERC_CUSTO is kept, but the sale price
    // is still recalculated.
    if (valor(p, "PR_CUSTO") > Currency())
        p.definir(QStringLiteral("PERC_CUSTO"), percentualCustos(valor(p, "PR_CUSTO"), valor(p, "PR_CUSTO2")));
    saidaMargem();
}

void CadProdutoLogica::saidaMargem()
{
    garantirEdicao();
    Dataset& p = *m_produto;
    p.definir(QStringLiteral("PR_VENDA"), precoPelaMargem(valor(p, "PR_CUSTO2"), p.real(QStringLiteral("MARGEM"))));
}

void CadProdutoLogica::saidaPrecoVenda()
{
    garantirEdicao();
    Dataset& p = *m_produto;
    // Here the price is what the user typed, so the margin follows it. Both costs must be above
    // zero; otherwise MARGEM keeps its old value.
    if (valor(p, "PR_CUSTO") > Currency() && valor(p, "PR_CUSTO2") > Currency())
        p.definir(QStringLiteral("MARGEM"), margemPeloPreco(valor(p, "PR_VENDA"), valor(p, "PR_CUSTO2")));
}

void CadProdutoLogica::saidaReferencia()
{
    garantirEdicao();
    Dataset& p = *m_produto;
    // A blank reference takes the product's own code. postarProduto() repeats this for saves where
    // the field was never visited.
    if (texto(p, "REFERENCIA").isEmpty())
        p.definir(QStringLiteral("REFERENCIA"), p.texto(kProduto));
}

bool CadProdutoLogica::saidaCodigoBarras(const QString& digitado)
{
    garantirEdicao();
    Dataset& p = *m_produto;
    // At most 13 characters are kept. An empty entry is replaced by an internal code built from
    // the product code, and if that is empty too the field is stored as null.
    QString barra = digitado.trimmed().left(13);
    if (barra.isEmpty())
        barra = eanInterno(p.inteiro(kProduto));
    p.definir(QStringLiteral("CODBARRA"), barra.isEmpty() ? QVariant() : QVariant(barra));
    // True tells the caller that a catalogue lookup is due: only for a product being inserted, and
    // only until aplicarConsulta() has run.
    return inserindo() && !bConsultouGtin;
}

QList<std::pair<QString, QString>> CadProdutoLogica::cestsDoNcm() const
{
    QList<std::pair<QString, QString>> r;
    const QString ncm = texto(*m_produto, "NCM");
    // Three characters or fewer give an empty list, because the search below works on a
    // three-digit prefix and would be too broad.
    if (ncm.size() <= 3)
        return r;
    // Rows of the NCM itself first, then the others of its first three digits.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT C.CEST, C.DESCRICAO FROM CEST C WHERE C.NCM LIKE ? AND C.CEST IS NOT NULL "
                       "ORDER BY IIF(C.NCM = ?, 0, 1), C.CEST"),
        {QString(ncm.left(3) + u'%'), ncm});
    while (q.next())
        r.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return r;
}

void CadProdutoLogica::saidaNcm()
{
    // Takes the first entry, so a CEST of the exact NCM wins over one that merely shares its
    // prefix. It replaces a CEST already in the field; when nothing is found the field is left
    // alone.
    const auto cests = cestsDoNcm();
    if (cests.isEmpty())
        return;
    garantirEdicao();
    m_produto->definir(QStringLiteral("CEST"), cests.first().first);
}

void CadProdutoLogica::escolherSituacao(const QString& letra)
{
    garantirEdicao();
    // The letter is stored before the tax data for it is loaded into the same record. Only "F"
    // goes on to fill the CEST from the NCM.
    m_produto->definir(QStringLiteral("SITUACAO_TRIBUTARIA"), letra);
    TControllerProduto::CarregaDadosTributacao(m_dados, *m_produto, letra);
    if (letra == QLatin1String("F"))
        saidaNcm();
}

// --- catalogue ------------------------------------------------------------------------------------

bool CadProdutoLogica::consultarOnline()
{
    const QString gtin = texto(*m_produto, "CODBARRA");
    // A buscaGtin function, when set, takes the place of the web query. This step only fetches;
    // writing to the record is left to aplicarConsulta(), so a result obtained elsewhere can be
    // applied the same way.
    const TProdutoGTIN r = buscaGtin ? buscaGtin(gtin) : ConsultaGTINWeb().BuscaGtim(gtin, true);
    return aplicarConsulta(gtin, r);
}

bool CadProdutoLogica::aplicarConsulta(const QString& gtin, const TProdutoGTIN& registro)
{
    // Marked before the result is looked at, so a lookup that found nothing also counts and
    // saidaCodigoBarras() stops asking for another.
    bConsultouGtin = true;
    garantirEdicao();
    return TControllerProduto::ConsultaGtin(m_dados, *m_produto, gtin, registro);
}

// --- variants -------------------------------------------------------------------------------------

void CadProdutoLogica::incluirGrade(const QString& descricao, Quantidade qtd, Currency preco)
{
    if (descricao.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe a descrição da grade!"));
    Dataset& g = *m_grade;
    if (!g.ativo())
        abrirDetalhes();
    // The row is posted immediately, even when the product itself has not been saved yet;
    // cancelar() relies on this when it deletes the variants of an abandoned product.
    g.inserir();
    try {
        g.definir(QStringLiteral("CODIGO"), m_dados.Numerador(QStringLiteral("PRODUTO_GRADE")));
        g.definir(QStringLiteral("FK_PRODUTO"), m_produto->valor(kProduto));
        g.definir(QStringLiteral("DESCRICAO"), descricao.trimmed().toUpper().left(20));
        g.definir(QStringLiteral("QTD"), RoundABNT(qtd, DecimaisQuantidade));
        g.definir(QStringLiteral("PRECO"), RoundABNT(preco, DecimaisMoeda));
        g.gravar();
    } catch (...) {
        // Any failure, including one from the numerator, drops the half-filled row so the list
        // does not stay in insert state, and the caller still receives the error.
        g.cancelar();
        throw;
    }
}

void CadProdutoLogica::alterarGrade(const QString& descricao, Quantidade qtd, Currency preco)
{
    Dataset& g = *m_grade;
    // Without a current row there is nothing to change, so the call returns quietly before the
    // description is even checked.
    if (!g.ativo() || g.vazio())
        return;
    if (descricao.trimmed().isEmpty())
        throw Erro(QStringLiteral("Informe a descrição da grade!"));
    g.editar();
    try {
        g.definir(QStringLiteral("DESCRICAO"), descricao.trimmed().toUpper().left(20));
        g.definir(QStringLiteral("QTD"), RoundABNT(qtd, DecimaisQuantidade));
        g.definir(QStringLiteral("PRECO"), RoundABNT(preco, DecimaisMoeda));
        g.gravar();
    } catch (...) {
        g.cancelar();
        throw;
    }
}

void CadProdutoLogica::excluirGrade()
{
    Dataset& g = *m_grade;
    // A row still being edited is not deleted; its edit has to be posted or cancelled first.
    if (!g.ativo() || g.vazio() || g.editando())
        return;
    if (m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        g.excluir();
}

Quantidade CadProdutoLogica::totalGrade()
{
    Quantidade t;
    const QVariant codigo = m_produto->ativo() ? m_produto->valor(kProduto) : QVariant(-1);
    // The rows stored now, as the check on closing compares them.
    const QVariant s = m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(QTD), 0) AS VARCHAR(30)) FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?"), {codigo});
    if (const auto c = Currency::parse(s.toString()))
        t = *c;
    return t;
}

// --- components -----------------------------------------------------------------------------------

std::optional<CadProdutoLogica::Componente> CadProdutoLogica::componente(int codigo) const
{
    // A component must be active, belong to the same company and have no variants, composition or
    // manufacture of its own, which keeps compositions one level deep. Null flags count as "N".
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, PR_CUSTO, PR_VENDA FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ? "
                       "AND ATIVO = 'S' AND COALESCE(GRADE, 'N') = 'N' AND COALESCE(COMPOSICAO, 'N') = 'N' "
                       "AND COALESCE(FABRICADO, 'N') = 'N'"),
        {codigo, m_dados.idEmpresa});
    // A product can never be a component of itself, even if it meets all the conditions of the
    // query.
    if (!q.next() || (m_produto->ativo() && m_produto->inteiro(kProduto) == codigo))
        return std::nullopt;
    return Componente {q.value(0).toInt(), q.value(1).toString(), Currency::fromDouble(q.value(2).toDouble()),
                       Currency::fromDouble(q.value(3).toDouble())};
}

Currency CadProdutoLogica::somaComposicao()
{
    // Adds the stored TOTAL of the rows, not the components' current prices, so a later price
    // change in a component does not alter the sum. Read as text to keep the decimals exact.
    const QVariant s = m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(TOTAL), 0) AS VARCHAR(30)) FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ?"),
        {m_produto->valor(kProduto)});
    const auto c = Currency::parse(s.toString());
    return c ? *c : Currency();
}

Currency CadProdutoLogica::totalComposicao()
{
    return somaComposicao();
}

void CadProdutoLogica::reprecificarPelaComposicao(Currency total)
{
    garantirEdicao();
    Dataset& p = *m_produto;
    // A total below zero is taken as zero. The total of the components becomes the purchase price,
    // and the sale price is that same total with the product's margin applied.
    const Currency custo = total > Currency() ? total : Currency();
    p.definir(QStringLiteral("PR_CUSTO"), custo);
    p.definir(QStringLiteral("PR_VENDA"), precoPelaMargem(custo, p.real(QStringLiteral("MARGEM"))));
}

bool CadProdutoLogica::incluirComponente(int produto, Quantidade quantidade)
{
    const std::optional<Componente> c = componente(produto);
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Produto %1 não pode ser usado na composição!").arg(produto));
        return false;
    }
    if (m_dados.Conexao
            .valor(QStringLiteral("SELECT 1 FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ? AND ID_PRODUTO = ?"),
                   {m_produto->valor(kProduto), produto})
            .isValid()) {
        m_dialogos.mensagem(QStringLiteral("Produto já faz parte da composição!"));
        return false;
    }
    // Rounded before the test, so a tiny quantity that rounds to zero is refused here instead of
    // being stored as a row of zero.
    const Quantidade qtd = RoundABNT(quantidade, DecimaisQuantidade);
    if (qtd <= Quantidade()) {
        m_dialogos.mensagem(QStringLiteral("Informe a quantidade!"));
        return false;
    }
    // A product not saved yet passes the checks of a save before anything is written for it.
    if (inserindo() && !verificar())
        return false;
    // Valued at the component's sale price and rounded half up: 1.5 at 3.33 is 4.995, which
    // becomes 5.00.
    const Currency total = multiplicar(qtd, c->venda, Arredondamento::MeioParaCima, DecimaisMoeda);
    // The new row is not stored yet, so its total is added by hand: 10.00 already stored plus 7.00
    // reprices the product from 17.00.
    reprecificarPelaComposicao(somaComposicao() + total);
    const QVariant dono = m_produto->valor(kProduto);
    // The row is inserted inside the product's post, so the component and the new price are stored
    // together or not at all. The values are passed as text to keep their decimals exact.
    postarProduto([&] {
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) "
                                                "VALUES (?, ?, ?, ?, ?)"),
                                 {dono, produto, qtd.toString(3), c->venda.toString(2), total.toString(2)});
    });
    abrirDetalhes();
    return true;
}

bool CadProdutoLogica::excluirComponente()
{
    Dataset& c = *m_composicao;
    if (!c.ativo() || c.vazio())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        return false;
    // The key is copied out of the list so that the delete, which runs later inside the post, does
    // not depend on the list's current row.
    const QVariant dono = c.valor(QStringLiteral("FK_PRODUTO"));
    const QVariant item = c.valor(QStringLiteral("ID_PRODUTO"));
    // The row is still stored at this point, so its total is taken off by hand: 17.00 less 7.00
    // leaves 10.00.
    reprecificarPelaComposicao(somaComposicao() - c.dinheiro(QStringLiteral("TOTAL")));
    postarProduto([&] {
        const QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("DELETE FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ? AND ID_PRODUTO = ?"), {dono, item});
        // No row deleted means the sum used for repricing was out of date; throwing inside the
        // post undoes the product's new price as well.
        if (q.numRowsAffected() == 0)
            throw Erro(QStringLiteral("O componente já foi excluído em outro terminal."));
    });
    abrirDetalhes();
    return true;
}

// --- serial numbers -------------------------------------------------------------------------------

bool CadProdutoLogica::incluirSerial(const QString& numero)
{
    // Normalised before the duplicate check, so " ab1" and "AB1" count as the same number. The
    // check covers this product only.
    const QString n = numero.trimmed().toUpper().left(200);
    if (n.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o número de série!"));
        return false;
    }
    const QVariant dono = m_produto->valor(kProduto);
    if (m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM PRODUTO_SERIAL WHERE ID_PRODUTO = ? AND NUMERO_SERIE = ?"), {dono, n})
            .isValid()) {
        m_dialogos.mensagem(QStringLiteral("Número de série já cadastrado para este produto!"));
        return false;
    }
    const auto inserir = [&] {
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO PRODUTO_SERIAL (CODIGO, ID_PRODUTO, NUMERO_SERIE) VALUES (?, ?, ?)"),
                                 {m_dados.Numerador(QStringLiteral("PRODUTO_SERIAL")), dono, n});
    };
    // A new product has to be stored before a serial number can belong to it, so both are written
    // in one post and the record then returns to edit for the user to go on. For a stored product
    // the serial has its own transaction and the pending edits of the record are not posted.
    if (inserindo()) {
        if (!verificar())
            return false;
        postarProduto(inserir);
        garantirEdicao();
    } else {
        Transacao t(m_dados.Conexao);
        inserir();
        t.commit();
    }
    abrirDetalhes();
    return true;
}

bool CadProdutoLogica::excluirSerial()
{
    Dataset& s = *m_serial;
    if (!s.ativo() || s.vazio())
        return false;
    // Either an exit document or a write-off date is enough to keep the row; the user is not even
    // asked to confirm.
    if (!texto(s, "DOC_SAIDA").isEmpty() || !s.nulo(QStringLiteral("DATA_BAIXA"))) {
        m_dialogos.mensagem(QStringLiteral("Número de série já baixado não pode ser excluído!"));
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        return false;
    s.excluir();
    return true;
}

// --- picture --------------------------------------------------------------------------------------

void CadProdutoLogica::carregarFoto(const QString& arquivo)
{
    QImageReader leitor(arquivo);
    // The format is empty when the file cannot be recognised. Such a file and one of a format not
    // listed both leave the image null and end in the error below.
    const QByteArray formato = leitor.format().toLower();
    static const QList<QByteArray> aceitos = {"jpeg", "jpg", "png", "bmp", "gif"};
    QImage imagem;
    if (aceitos.contains(formato))
        imagem = leitor.read();
    if (imagem.isNull())
        throw Erro(QStringLiteral("O arquivo não é uma imagem válida (JPEG, PNG, BMP ou GIF):\n") + arquivo);
    // A product picture is shown small: a camera's full size would only weigh on the database.
    if (imagem.width() > 1024 || imagem.height() > 1024)
        imagem = imagem.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    // Whatever the source format, the picture is stored as a 24-bit BMP, so transparency is not
    // kept.
    imagem.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    // The record enters edit only after the picture has been read, so an unusable file leaves it
    // untouched.
    garantirEdicao();
    m_produto->definir(QStringLiteral("FOTO"), bitmap);
}

// --- save -----------------------------------------------------------------------------------------

bool CadProdutoLogica::verificar()
{
    // A check that fails returns false with m_foco naming the field to go to, so the first problem
    // found decides where the user lands. The CFOP check throws instead and leaves m_foco empty.
    m_foco.clear();
    Dataset& p = *m_produto;
    const QVariant codigo = p.valor(kProduto);
    const QString barra = texto(p, "CODBARRA");
    // "SEM GTIN" is the filler postarProduto() writes for products without a barcode, so many
    // products share it and it must not count as a duplicate.
    if (!barra.isEmpty() && barra != QLatin1String("SEM GTIN")) {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, DESCRICAO FROM PRODUTO WHERE CODBARRA = ? AND CODIGO <> ? AND EMPRESA = ?"),
            {barra, codigo, m_dados.idEmpresa});
        if (q.next()) {
            m_dialogos.mensagem(QStringLiteral("Já existe produto cadastrado com este CÓDIGO DE BARRAS!\n") + q.value(0).toString()
                                + u'-' + q.value(1).toString());
            m_foco = QStringLiteral("CODBARRA");
            return false;
        }
    }
    // Unlike a repeated barcode, a repeated description is only a question; answering yes lets the
    // remaining checks run.
    if (m_dados.Conexao
            .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE DESCRICAO = ? AND CODIGO <> ? AND EMPRESA = ?"),
                   {p.texto(QStringLiteral("DESCRICAO")), codigo, m_dados.idEmpresa})
            .isValid()
        && !m_dialogos.confirmar(QStringLiteral("Já existe produto cadastrado com esta DESCRIÇÃO!\nDeseja Continuar?"),
                                 QStringLiteral("Confirmação"))) {
        m_foco = QStringLiteral("DESCRICAO");
        return false;
    }
    // From here on the checks also fill fields, and those values stay in the record even if a
    // later check stops the save.
    garantirEdicao();
    if (texto(p, "CSTICMS").isEmpty())
        p.definir(QStringLiteral("CSTICMS"), QStringLiteral("041"));
    p.definir(QStringLiteral("CST_EXTERNO"), texto(p, "CSTICMS").left(3));
    if (const QString erro = erroCstIcms(texto(p, "CSTICMS")); !erro.isEmpty()) {
        m_dialogos.mensagem(erro);
        m_foco = QStringLiteral("CSTICMS");
        return false;
    }
    if (texto(p, "CFOP").size() != 4)
        throw Erro(QStringLiteral("CFOP Inválida!"));
    if (texto(p, "DESCRICAO").isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite DESCRIÇÃO!"));
        m_foco = QStringLiteral("DESCRICAO");
        return false;
    }
    if (valor(p, "PR_VENDA").isZero()) {
        m_dialogos.mensagem(QStringLiteral("Digite o PREÇO DE VENDA!"));
        m_foco = QStringLiteral("PR_VENDA");
        return false;
    }
    if (texto(p, "UNIDADE").isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite a UNIDADE!"));
        m_foco = QStringLiteral("UNIDADE");
        return false;
    }
    // Stops without a message, with the focus on the field just filled, so the user sees the value
    // before saving again.
    if (texto(p, "UNIDADE_COMPRA").isEmpty()) {
        // Filled from the sale unit; the next save goes on.
        p.definir(QStringLiteral("UNIDADE_COMPRA"), p.valor(QStringLiteral("UNIDADE")));
        m_foco = QStringLiteral("UNIDADE_COMPRA");
        return false;
    }
    if (cstExigeCest(texto(p, "CSTICMS")) && texto(p, "CEST").isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o CEST!"));
        m_foco = QStringLiteral("CEST");
        return false;
    }
    return true;
}

// The one path by which the product is written. The optional function runs last in the after-post
// hook, inside the same transaction, so an exception from it undoes the whole save.
void CadProdutoLogica::postarProduto(const std::function<void()>& junto)
{
    garantirEdicao();
    Dataset& p = *m_produto;
    const bool novoProduto = inserindo();
    vOperacao = novoProduto ? QStringLiteral("NOVO") : QStringLiteral("ALTERAR");
    // Run on success and on failure alike. A hook left behind would repeat this save's stock
    // adjustment and extra rows at the next post of the record.
    const auto limpar = [this] {
        vOperacao.clear();
        m_aoGravar = {};
    };
    try {
        // The price date moves only when the price differs from the one held on entering edit;
        // saving other changes keeps the old date.
        if (valor(p, "PR_VENDA") != vPrecoAnterior)
            p.definir(QStringLiteral("DATA_PRECO"), QDate::currentDate());
        // Only the first save records the initial stock: a product created with 10 units keeps 10
        // here while QTD_ATUAL changes later.
        if (novoProduto)
            p.definir(QStringLiteral("ESTOQUE_INICIAL"), valor(p, "QTD_ATUAL"));
        // Tested again because component changes on a stored product come here without going
        // through verificar(). Throwing at this point is before anything has been written.
        if (texto(p, "CFOP").size() != 4)
            throw Erro(QStringLiteral("CFOP Inválida!"));
        if (texto(p, "NCM").size() != 8)
            throw Erro(QStringLiteral("NCM Inválido!"));
        if (texto(p, "CODBARRA").isEmpty())
            p.definir(QStringLiteral("CODBARRA"), QStringLiteral("SEM GTIN"));
        if (texto(p, "REFERENCIA").isEmpty())
            p.definir(QStringLiteral("REFERENCIA"), p.texto(kProduto));
        // The hook gets its own copies, so it works with the operation and baseline of this save
        // whatever happens to the members meanwhile. For a quantity changed from 10 to 15,
        // AcertaEstoque receives 10 and the record holds 15.
        const QString operacao = vOperacao;
        const Quantidade anterior = vQtdAnterior;
        m_aoGravar = [this, operacao, anterior, junto] {
            Dataset& ds = *m_produto;
            TControllerProduto::AcertaEstoque(m_dados, ds, operacao, anterior);
            // A product without variants keeps no variant rows.
            if (texto(ds, "GRADE") != QLatin1String("S"))
                m_dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?"), {ds.valor(kProduto)});
            if (junto)
                junto();
        };
        TControllerProduto::Post(m_dados, p);
    } catch (...) {
        limpar();
        throw;
    }
    limpar();
    // The baseline has been used by this save; the next time the record enters edit, antesDeEditar
    // takes it again from the values then stored.
    vQtdAnterior = Quantidade();
    // Remembered for fechar(), which must tell a product already written by this window from one
    // that never was.
    m_gravouNestaTela = true;
    abrirDetalhes();
}

CadProdutoLogica::Resultado CadProdutoLogica::gravar()
{
    m_foco.clear();
    // Nothing in edit is reported as its own result, so the caller can tell it apart from a save
    // stopped by a check.
    if (!editando())
        return Resultado::NadaParaGravar;
    if (!verificar())
        return Resultado::Parado;
    postarProduto();
    return Resultado::Salvo;
}

void CadProdutoLogica::cancelar()
{
    if (!editando())
        return;
    // Only variants need this clean-up, since adding a component or a serial number saves the new
    // product first. It runs before Cancel, while the record still holds the code the rows are
    // stored under.
    if (inserindo()) {
        Transacao t(m_dados.Conexao);
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM PRODUTO_GRADE WHERE FK_PRODUTO = ?"), {m_produto->valor(kProduto)});
        t.commit();
    }
    TControllerProduto::Cancel(m_dados, *m_produto);
}

// Checks first and discards afterwards: the exception leaves the record and its edits as they
// were. With the company's flag on, a stock of 10 against variants of 4 and 5 throws, because 9 is
// not 10.
void CadProdutoLogica::fechar()
{
    Dataset& p = *m_produto;
    if (!p.ativo() || p.vazio())
        return;
    // Only a stored product must keep its variants in step with its stock: a new product being
    // abandoned loses its variant rows anyway.
    if (!inserindo() && texto(p, "GRADE") == QLatin1String("S") && flagEmpresa(m_dados, QStringLiteral("BLOQUEAR_ESTOQUE_NEGATIVO"))
        && RoundABNT(valor(p, "QTD_ATUAL"), DecimaisQuantidade) != totalGrade())
        throw Erro(QStringLiteral("Quantidade em Grade é Diferente de Estoque Atual!!"));
    if (editando()) {
        // Both values are read before cancelar(), which ends the edit state they depend on.
        const int codigo = static_cast<int>(p.inteiro(kProduto));
        const bool estava = !inserindo() && m_gravouNestaTela;
        cancelar();
        // A product this window already wrote (with its first serial, say) stays saved.
        if (estava)
            m_dados.vCodProduto = codigo;
    }
}

// --- lookup lists -----------------------------------------------------------------------------------

CadProdutoLogica::Opcoes CadProdutoLogica::opcoes(const QString& lista) const
{
    // Each query returns the stored value first and the shown text second. COALESCE is needed
    // because joining a null description with || would make the whole label null.
    static const QHash<QString, QString> consultas = {
        {QStringLiteral("GRUPO"), QStringLiteral("SELECT CODIGO, DESCRICAO FROM GRUPO ORDER BY DESCRICAO")},
        {QStringLiteral("MARCA"), QStringLiteral("SELECT CODIGO, DESCRICAO FROM MARCA ORDER BY DESCRICAO")},
        {QStringLiteral("UNIDADE"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM UNIDADE ORDER BY 1")},
        {QStringLiteral("CSOSN"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM CSOSN ORDER BY 1")},
        {QStringLiteral("PIS_COFINS"),
         QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM CTS_PIS_COFINS ORDER BY 1")},
        {QStringLiteral("IPI"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM CST_IPI ORDER BY 1")},
        {QStringLiteral("DESONERACAO"),
         QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM MOTIVO_DESONERACAO ORDER BY 1")},
        {QStringLiteral("PRINCIPIO"), QStringLiteral("SELECT CODIGO, DESCRICAO FROM PRINCIPIO_ATIVO ORDER BY DESCRICAO")},
        {QStringLiteral("NCM"), QStringLiteral("SELECT CODIGO, CODIGO || ' - ' || COALESCE(DESCRICAO, '') FROM IBPT "
                                               "WHERE CHAR_LENGTH(CODIGO) = 8 ORDER BY CODIGO")},
    };
    Opcoes r;
    const QString sql = consultas.value(lista);
    // A name that is not in the table gives an empty list without touching the database.
    if (sql.isEmpty())
        return r;
    QSqlQuery q = m_dados.Conexao.executar(sql);
    while (q.next())
        r.append({q.value(0), q.value(1).toString().trimmed()});
    return r;
}

} // namespace quorel::estoque
