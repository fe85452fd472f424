/*
 * Keeps purchase orders: a controller that reads and writes PEDIDO_COMPRA_MASTER, the logic of the
 * form that edits one order with its lines, and the logic of the list that opens, reopens,
 * cancels, prints and mails orders. The form holds the order in memory and hands it to the
 * controller; saving a line also stores the header and recomputes the totals from the stored
 * lines, in one transaction. The state moves from 'A' to 'F' and back, or to 'C', and is checked
 * again under a row lock before it changes.
 */
#include "stock/purchases/pedido_compra.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/permissoes.h"
#include "app/shell/usuarios.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/home.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "stock/purchases/lista_compras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::compras {

namespace {

// Empty text is bound as a NULL string, so an unfilled field is stored as NULL and not as an empty
// string.
QVariant textoPedido(const QString& t)
{
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}
// Zero or less means "none chosen" and is bound as a NULL integer; an order without a supplier or
// a line without a product relies on it.
QVariant chavePedido(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}
// An invalid QDate becomes a NULL date, the counterpart of Ler, where toDate on a NULL column
// gives an invalid date again.
QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Empty text counts as zero, so clearing a field is a valid entry; nullopt is left for text that
// is not a number, and the callers refuse it with their own message.
std::optional<Currency> numeroPedido(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Currency();
    return Currency::parse(t);
}

// The state change `sql` (with the order's key bound last) applied only when the order is in
// one of the states of `de`; Erro otherwise.
void mudarEstado(TDados& dados, const PedidoCompra& p, const QString& de, const QString& sql, QVariantList params)
{
    // The state is read with a lock and changed in the same transaction, so two terminals cannot
    // both act on the state they saw on screen: the second one waits or fails, and then meets the
    // new state.
    dados.Conexao.emTransacao([&] {
        const QVariant s = dados.Conexao.valorTravado(
            QStringLiteral("SELECT SITUACAO FROM PEDIDO_COMPRA_MASTER WHERE CODIGO = ? WITH LOCK"), {p.codigo});
        const QString atual = s.toString().trimmed();
        // `de` is a list of one-letter states, so "AF" accepts 'A' and 'F'. The empty test is
        // needed because contains() is true for an empty string, which would let an order without
        // a state through.
        if (!s.isValid() || atual.isEmpty() || !de.contains(atual)) {
            static const QHash<QString, QString> nomes = {{"A", "ABERTO"}, {"F", "FECHADO"}, {"C", "CANCELADO"}};
            // A state outside the table, or no row at all, is reported as "EXCLUÍDO".
            throw Erro(QStringLiteral("Pedido de compra está \"%1\"!").arg(nomes.value(atual, QStringLiteral("EXCLUÍDO"))));
        }
        // The key goes last because the SQL of each caller ends in WHERE CODIGO = ?, after the
        // placeholders of its SET list.
        params << p.codigo;
        dados.Conexao.executar(sql, params);
    });
}

} // namespace

// --- controller ----------------------------------------------------------------------------------

bool TControllerPedidoCompra::New(TDados& dados, PedidoCompra& p)
{
    p = PedidoCompra {};
    return LoadDefaults(dados, p);
}

// The key is taken here, when the order is opened, and not at the INSERT. The lines and the form
// can therefore use it at once, and gravado = false records that no row stands behind it yet.
bool TControllerPedidoCompra::LoadDefaults(TDados& dados, PedidoCompra& p)
{
    p.codigo = dados.Numerador(QStringLiteral("PEDIDO_COMPRA_MASTER"));
    p.gravado = false;
    p.empresa = dados.idEmpresa;
    p.usuarioAbertura = dados.idUsuario;
    p.data = p.previsao = QDate::currentDate();
    p.subtotal = p.desconto = p.frete = p.total = Currency();
    p.situacao = QStringLiteral("A");
    return true;
}

bool TControllerPedidoCompra::DataIsValid(const PedidoCompra&)
{
    return true;
}

// Writes the header only, lines and state changes excluded. It opens its own transaction but also
// runs inside those of CalculaTotais and gravarLinha, so the write may still be undone after it
// returns.
bool TControllerPedidoCompra::Post(TDados& dados, PedidoCompra& p)
{
    if (!DataIsValid(p))
        return false;
    // The order of these values serves both statements: fourteen columns, then CODIGO, which is
    // the WHERE key of the UPDATE and the fifteenth column of the INSERT. A new column must go
    // before p.codigo here and in the same place in both SQL texts. The amounts travel as decimal
    // text and are cast in the database.
    const QVariantList v {p.empresa,
                          chavePedido(p.fornecedor),
                          textoPedido(p.nome.left(150)),
                          dataOuNula(p.data),
                          dataOuNula(p.previsao),
                          p.subtotal.toString(2),
                          p.frete.toString(2),
                          p.desconto.toString(2),
                          p.total.toString(3),
                          textoPedido(p.vendedorNome.left(100)),
                          textoPedido(p.vendedorFone.left(15)),
                          textoPedido(p.vendedorEmail.left(100)),
                          textoPedido(p.condicoes.left(150)),
                          textoPedido(p.observacoes.left(250)),
                          p.codigo};
    dados.Conexao.emTransacao([&] {
        if (!p.gravado) {
            QVariantList i = v;
            // Only the INSERT writes the state and the opening user. The UPDATE leaves both alone,
            // so saving a header cannot overwrite a state that another terminal has set.
            i << p.situacao << chavePedido(p.usuarioAbertura);
            dados.Conexao.executar(
                QStringLiteral("INSERT INTO PEDIDO_COMPRA_MASTER (EMPRESA, FK_FORNECEDOR, NOME, DATA, PREVISAO_ENTREGA, SUBTOTAL, FRETE, "
                               "DESCONTO, TOTAL, VEDENDOR_NOME, VEDENDOR_FONE, VEDENDOR_EMAIL, CONDICOES_PAGAMENTO, OBSERVACOES, CODIGO, "
                               "SITUACAO, FK_USUARIO_ABERTURA) VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                               "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,3)), ?, ?, ?, ?, ?, ?, ?, ?)"),
                i);
        } else {
            dados.Conexao.executar(
                QStringLiteral("UPDATE PEDIDO_COMPRA_MASTER SET EMPRESA = ?, FK_FORNECEDOR = ?, NOME = ?, DATA = ?, PREVISAO_ENTREGA = ?, "
                               "SUBTOTAL = CAST(? AS NUMERIC(18,2)), FRETE = CAST(? AS NUMERIC(18,2)), DESCONTO = CAST(? AS NUMERIC(18,2)), "
                               "TOTAL = CAST(? AS NUMERIC(18,3)), VEDENDOR_NOME = ?, VEDENDOR_FONE = ?, VEDENDOR_EMAIL = ?, "
                               "CONDICOES_PAGAMENTO = ?, OBSERVACOES = ? WHERE CODIGO = ?"),
                v);
        }
    });
    // Set after the block, so a failed INSERT that throws leaves the flag false and the next Post
    // inserts again.
    p.gravado = true;
    return true;
}

// Discards unsaved header edits by reading the stored row again. An order that was never stored
// has nothing to return to and stays as it is.
bool TControllerPedidoCompra::Cancel(TDados& dados, PedidoCompra& p)
{
    if (p.gravado)
        p = Ler(dados, p.codigo);
    return true;
}

// Adds up the stored lines, not those in memory, so it must run after the line has been written or
// deleted and in the same transaction. Lines of 60,00 and 40,00 with freight 10,00 and discount
// 5,00 give subtotal 100,00 and total 105,00.
bool TControllerPedidoCompra::CalculaTotais(TDados& dados, PedidoCompra& p)
{
    dados.Conexao.emTransacao([&] {
        p.subtotal = dinheiroDe(dados.Conexao.valor(
            QStringLiteral("SELECT CAST(SUM(PCD.TOTAL) AS VARCHAR(30)) FROM PEDIDO_COMPRA_DETALHE PCD WHERE PCD.FK_PEDIDO_COMPRA_MASTER = ?"),
            {p.codigo}));
        p.total = p.subtotal + p.frete - p.desconto;
        Post(dados, p);
    });
    return true;
}

bool TControllerPedidoCompra::FechaPedido(TDados& dados, PedidoCompra& p)
{
    // The header is stored first because the statement below writes only the state, the date, the
    // hour and the user; edits still in memory would otherwise be missing from the closed order.
    Post(dados, p);
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    mudarEstado(dados, p, QStringLiteral("A"),
                QStringLiteral("UPDATE PEDIDO_COMPRA_MASTER SET SITUACAO = 'F', DATA_FECHAMENTO = ?, HORA_FECHAMENTO = ?, "
                               "FK_USUARIO_FECHAMENTO = ? WHERE CODIGO = ?"),
                {hoje, agora, chavePedido(dados.idUsuario)});
    // The object follows only after the database accepted the change. A refusal throws before this
    // point and leaves the state and the closing stamp in memory as they were.
    p.situacao = QStringLiteral("F");
    p.dataFechamento = hoje;
    p.horaFechamento = agora;
    p.usuarioFechamento = dados.idUsuario;
    return true;
}

// Both open and closed orders can be cancelled. The closing stamp is kept beside the cancellation
// stamp, and no Post is made: the header stays as stored.
bool TControllerPedidoCompra::CancelaPedido(TDados& dados, PedidoCompra& p)
{
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    mudarEstado(dados, p, QStringLiteral("AF"),
                QStringLiteral("UPDATE PEDIDO_COMPRA_MASTER SET SITUACAO = 'C', DATA_CANCELAMENTO = ?, HORA_CANCELAMENTO = ?, "
                               "FK_USUARIO_CANCELAMENTO = ? WHERE CODIGO = ?"),
                {hoje, agora, chavePedido(dados.idUsuario)});
    p.situacao = QStringLiteral("C");
    p.dataCancelamento = hoje;
    p.horaCancelamento = agora;
    p.usuarioCancelamento = dados.idUsuario;
    return true;
}

// Only a closed order goes back to 'A'. The closing date, hour and user are emptied in the row and
// in the object, so a later closing starts with a clean stamp.
bool TControllerPedidoCompra::ReabrePedido(TDados& dados, PedidoCompra& p)
{
    mudarEstado(dados, p, QStringLiteral("F"),
                QStringLiteral("UPDATE PEDIDO_COMPRA_MASTER SET SITUACAO = 'A', DATA_FECHAMENTO = NULL, HORA_FECHAMENTO = NULL, "
                               "FK_USUARIO_FECHAMENTO = NULL WHERE CODIGO = ?"),
                {});
    p.situacao = QStringLiteral("A");
    p.dataFechamento = {};
    p.horaFechamento = {};
    p.usuarioFechamento = 0;
    return true;
}

// The company is part of the condition, so an order of another company is reported as not found,
// just like a missing one. The values are read by position: a column added to the SELECT shifts
// every index after it.
PedidoCompra TControllerPedidoCompra::Ler(TDados& dados, int codigo)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, EMPRESA, FK_FORNECEDOR, FK_USUARIO_ABERTURA, NOME, DATA, PREVISAO_ENTREGA, SITUACAO, "
                       "CAST(SUBTOTAL AS VARCHAR(30)), CAST(FRETE AS VARCHAR(30)), CAST(DESCONTO AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)), "
                       "DATA_FECHAMENTO, HORA_FECHAMENTO, FK_USUARIO_FECHAMENTO, DATA_CANCELAMENTO, HORA_CANCELAMENTO, "
                       "FK_USUARIO_CANCELAMENTO, VEDENDOR_NOME, VEDENDOR_FONE, VEDENDOR_EMAIL, CONDICOES_PAGAMENTO, OBSERVACOES "
                       "FROM PEDIDO_COMPRA_MASTER WHERE CODIGO = ? AND EMPRESA = ?"),
        {codigo, dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("Pedido de compra %1 não encontrado.").arg(codigo));
    PedidoCompra p;
    p.codigo = q.value(0).toInt();
    p.gravado = true;
    p.empresa = q.value(1).toInt();
    p.fornecedor = q.value(2).toInt();
    p.usuarioAbertura = q.value(3).toInt();
    p.nome = q.value(4).toString();
    p.data = q.value(5).toDate();
    p.previsao = q.value(6).toDate();
    // Trimmed because the callers compare the state with one-letter texts, and a padded value
    // would match none of them.
    p.situacao = q.value(7).toString().trimmed();
    p.subtotal = dinheiroDe(q.value(8));
    p.frete = dinheiroDe(q.value(9));
    p.desconto = dinheiroDe(q.value(10));
    p.total = dinheiroDe(q.value(11));
    p.dataFechamento = q.value(12).toDate();
    p.horaFechamento = q.value(13).toTime();
    p.usuarioFechamento = q.value(14).toInt();
    p.dataCancelamento = q.value(15).toDate();
    p.horaCancelamento = q.value(16).toTime();
    p.usuarioCancelamento = q.value(17).toInt();
    p.vendedorNome = q.value(18).toString();
    p.vendedorFone = q.value(19).toString();
    p.vendedorEmail = q.value(20).toString();
    p.condicoes = q.value(21).toString();
    p.observacoes = q.value(22).toString();
    return p;
}

// --- record form ---------------------------------------------------------------------------------

PedidoCompraFichaLogica::PedidoCompraFichaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Prepares the form for one order. Ler throws when the order is missing, and its result is
// assigned only on success; the list's abrirEm catches the error and does not show the form.
void PedidoCompraFichaLogica::abrir(ModoPedido modo, int codigo)
{
    m_modo = modo;
    m_porParte = estoque::flagEmpresa(m_dados, QStringLiteral("PESQUISA_POR_PARTE"));
    m_edicao.reset();
    if (modo == ModoPedido::Novo)
        TControllerPedidoCompra::New(m_dados, m_p);
    else
        m_p = TControllerPedidoCompra::Ler(m_dados, codigo);
    // pesquisarFornecedor compares the typed text with this name to tell whether the user has
    // changed it.
    m_nomeInicial = m_p.nome;
    m_uf.clear();
    m_cnpj.clear();
    // State and CNPJ are not columns of the order; they come from the supplier's current record
    // and stay empty when no supplier is linked.
    if (m_p.fornecedor > 0) {
        QSqlQuery f = m_dados.Conexao.executar(QStringLiteral("SELECT UF, CNPJ FROM PESSOA WHERE CODIGO = ?"), {m_p.fornecedor});
        if (f.next()) {
            m_uf = f.value(0).toString();
            m_cnpj = f.value(1).toString();
        }
    }
    carregarLinhas();
}

// Rebuilds the list from the database, so positions held from before a call may point at another
// line after it. A new order finds no rows under its fresh key. CODIGO settles the order of lines
// that share an ITEM.
void PedidoCompraFichaLogica::carregarLinhas()
{
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, ITEM, FK_PRODUTO, DESCRICAO, UNIDADE_COMPRA, CAST(QUANTIDADE AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)), "
                       "CAST(TOTAL AS VARCHAR(30)) FROM PEDIDO_COMPRA_DETALHE WHERE FK_PEDIDO_COMPRA_MASTER = ? ORDER BY ITEM, CODIGO"),
        {m_p.codigo});
    while (q.next()) {
        LinhaPedido l;
        l.codigo = q.value(0).toInt();
        l.item = q.value(1).toInt();
        l.produto = q.value(2).toInt();
        l.descricao = q.value(3).toString();
        l.unidade = q.value(4).toString();
        l.quantidade = dinheiroDe(q.value(5));
        l.preco = dinheiroDe(q.value(6));
        l.total = dinheiroDe(q.value(7));
        m_linhas << l;
    }
}

// Fills the supplier list with at most 200 matches and returns whether the text differs from the
// name the order already carries. The name matches from its start, or anywhere when the company
// searches by part: "SILVA" then becomes "%SILVA%". The CNPJ always matches from its start, on the
// first 14 characters.
bool PedidoCompraFichaLogica::pesquisarFornecedor(const QString& texto)
{
    const QString t = texto.toUpper();
    m_fornecedores.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 200 CODIGO, RAZAO, UF, CNPJ FROM PESSOA WHERE FORN = 'S' AND (RAZAO LIKE ? OR CNPJ LIKE ?) ORDER BY RAZAO"),
        {QString((m_porParte ? QStringLiteral("%") : QString()) + t + u'%'), QString(t.left(14) + u'%')});
    while (q.next())
        m_fornecedores << FornecedorPedido {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return t != m_nomeInicial;
}

// `linha` is a position in the result of the last search. The name is copied into the order, cut
// to the length Post stores, so the order keeps it even if the supplier's record changes.
void PedidoCompraFichaLogica::escolherFornecedor(int linha)
{
    if (!editavel() || linha < 0 || linha >= m_fornecedores.size())
        return;
    const FornecedorPedido& f = m_fornecedores[linha];
    m_p.fornecedor = f.codigo;
    m_p.nome = f.razao.left(150);
    m_nomeInicial = m_p.nome;
    m_uf = f.uf;
    m_cnpj = f.cnpj;
}

// The text must be a real calendar date: 31/02/2024 is refused with a message and the order keeps
// its previous date.
bool PedidoCompraFichaLogica::definirData(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()), Dialogos::Tipo::Aviso);
        return false;
    }
    m_p.data = d;
    return true;
}

bool PedidoCompraFichaLogica::definirPrevisao(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()), Dialogos::Tipo::Aviso);
        return false;
    }
    m_p.previsao = d;
    return true;
}

// Cut to the same lengths Post uses, so what the form holds is what will be stored.
void PedidoCompraFichaLogica::definirVendedor(const QString& nome, const QString& fone, const QString& email)
{
    m_p.vendedorNome = nome.left(100);
    m_p.vendedorFone = fone.left(15);
    m_p.vendedorEmail = email.left(100);
}

// Changes only the order in memory; Post stores it later. The total is worked out here as well, so
// the screen is right before the next CalculaTotais.
bool PedidoCompraFichaLogica::definirFrete(const QString& texto)
{
    const auto v = numeroPedido(texto);
    if (!v || v->isNegative()) {
        m_dialogos.mensagem(QStringLiteral("Frete Inválido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_p.frete = SimpleRoundTo(*v, -2);
    m_p.total = m_p.subtotal + m_p.frete - m_p.desconto;
    return true;
}

bool PedidoCompraFichaLogica::definirDesconto(const QString& texto)
{
    const auto v = numeroPedido(texto);
    // Once there is a subtotal, the discount must stay below subtotal plus freight, so the total
    // remains above zero: with 100,00 and 10,00, a discount of 109,99 passes and 110,00 is
    // refused.
    if (!v || (m_p.subtotal > Currency() && (v->isNegative() || *v >= m_p.subtotal + m_p.frete))) {
        m_dialogos.mensagem(QStringLiteral("Desconto Inválido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_p.desconto = SimpleRoundTo(*v, -2);
    m_p.total = m_p.subtotal + m_p.frete - m_p.desconto;
    return true;
}

// Queries the company's whole product table on each call, without a row limit, so the result is
// worth keeping while the user browses it.
QList<ProdutoPedido> PedidoCompraFichaLogica::produtos() const
{
    QList<ProdutoPedido> r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, UNIDADE_COMPRA, CAST(QTD_ATUAL AS VARCHAR(30)), CAST(PR_CUSTO AS VARCHAR(30)) "
                       "FROM PRODUTO PRO WHERE EMPRESA = ? ORDER BY DESCRICAO"),
        {m_dados.idEmpresa});
    while (q.next())
        r << ProdutoPedido {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), dinheiroDe(q.value(3)), dinheiroDe(q.value(4))};
    return r;
}

// The new line lives in m_edicao alone, and m_indice points one past the last stored line. Nothing
// joins m_linhas until gravarLinha has saved it and reloaded the list.
bool PedidoCompraFichaLogica::novaLinha()
{
    if (!editavel())
        return false;
    m_edicao = LinhaPedido {};
    m_indice = m_linhas.size();
    return true;
}

bool PedidoCompraFichaLogica::editarLinha(qsizetype i)
{
    if (!editavel() || i < 0 || i >= m_linhas.size())
        return false;
    // A copy is edited, so abandoning the edit leaves the line in the list as it was.
    m_edicao = m_linhas[i];
    m_indice = i;
    return true;
}

// Copies description, unit and cost price from the product into the line, replacing any typed
// before; later changes to the product do not reach the order. The product must belong to the
// current company.
bool PedidoCompraFichaLogica::definirProduto(int codigo)
{
    if (!m_edicao)
        return false;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DESCRICAO, UNIDADE_COMPRA, CAST(PR_CUSTO AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_edicao->produto = codigo;
    m_edicao->descricao = q.value(0).toString().left(100);
    m_edicao->unidade = q.value(1).toString().left(10);
    m_edicao->preco = SimpleRoundTo(dinheiroDe(q.value(2)), -2);
    // The total follows the new price at the quantity already typed: 2,5 at 10,01 is 25,025,
    // stored as 25,03.
    m_edicao->total = multiplicar(m_edicao->preco, m_edicao->quantidade, Arredondamento::MeioParaCima, 2);
    return true;
}

// Checks only that the text is a number. The limits, from 0 to 9999, are enforced by definirPreco
// and again by gravarLinha.
bool PedidoCompraFichaLogica::definirQuantidade(const QString& texto)
{
    if (!m_edicao)
        return false;
    const auto v = numeroPedido(texto);
    if (!v) {
        m_dialogos.mensagem(QStringLiteral("Quantidade Inválida!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_edicao->quantidade = arredondar(*v, DecimaisQuantidade, Arredondamento::MeioParaCima);
    m_edicao->total = multiplicar(m_edicao->preco, m_edicao->quantidade, Arredondamento::MeioParaCima, 2);
    return true;
}

// The quantity is judged before the price, and the first failed test supplies the message. With a
// quantity of 10000 even a good price is refused, and neither price nor total changes. Accepted
// prices run from 0 to 999999.
bool PedidoCompraFichaLogica::definirPreco(const QString& texto)
{
    if (!m_edicao)
        return false;
    const auto v = numeroPedido(texto);
    QString erro;
    if (m_edicao->quantidade.isNegative())
        erro = QStringLiteral("Quantidade Inválida!");
    else if (m_edicao->quantidade > Currency::fromInt(9999))
        erro = QStringLiteral("Quantidade maior que o permitido!");
    else if (!v || v->isNegative())
        erro = QStringLiteral("Valor Inválido!");
    else if (*v > Currency::fromInt(999999))
        erro = QStringLiteral("Valor maior que o permitido!");
    if (!erro.isEmpty()) {
        m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
        return false;
    }
    m_edicao->preco = SimpleRoundTo(*v, -2);
    m_edicao->total = multiplicar(m_edicao->preco, m_edicao->quantidade, Arredondamento::MeioParaCima, 2);
    return true;
}

void PedidoCompraFichaLogica::definirDescricao(const QString& texto)
{
    if (m_edicao)
        m_edicao->descricao = texto.toUpper().left(100);
}

// Stores the line in edit together with the header and the new totals. On failure the
// transaction's exception is shown, the order in memory goes back to its earlier values and the
// line stays in edit, so the user can try again.
bool PedidoCompraFichaLogica::gravarLinha()
{
    if (!m_edicao || !editavel())
        return false;
    // A description is required but a product is not: without one the line is stored with a NULL
    // FK_PRODUTO.
    if (m_edicao->descricao.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Descrição do Produto"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The same bounds the price checks: a line never stores what the form refuses.
    if (m_edicao->quantidade.isNegative() || m_edicao->quantidade > Currency::fromInt(9999)) {
        m_dialogos.mensagem(m_edicao->quantidade.isNegative() ? QStringLiteral("Quantidade Inválida!")
                                                              : QStringLiteral("Quantidade maior que o permitido!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    // The key and item number are given to this copy, so after a failure m_edicao still has no key
    // and the next attempt inserts the line again.
    LinhaPedido l = *m_edicao;
    // Post sets gravado and CalculaTotais changes the totals before the transaction is complete;
    // this copy is what undoes both in memory.
    const PedidoCompra antes = m_p;
    try {
        m_dados.Conexao.emTransacao([&] {
            m_p = antes;
            // A new order has no row yet, and the line needs one to refer to; the lock just below
            // also needs a row to hold.
            TControllerPedidoCompra::Post(m_dados, m_p);
            // The order's row is the lock under which its next line number is taken.
            m_dados.Conexao.executar(QStringLiteral("UPDATE PEDIDO_COMPRA_MASTER SET CODIGO = CODIGO WHERE CODIGO = ?"), {m_p.codigo});
            // The values shared by INSERT and UPDATE, in the order of both statements; the keys
            // are appended in each branch.
            const QVariantList v {chavePedido(l.produto), l.descricao, l.quantidade.toString(3), textoPedido(l.unidade), l.preco.toString(2),
                                  l.total.toString(2)};
            // Key 0 marks a line that is not stored yet.
            if (l.codigo == 0) {
                l.codigo = m_dados.Numerador(QStringLiteral("PEDIDO_COMPRA_DETALHE"));
                l.item = m_dados.Conexao
                             .valor(QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM PEDIDO_COMPRA_DETALHE WHERE FK_PEDIDO_COMPRA_MASTER = ?"),
                                    {m_p.codigo})
                             .toInt();
                QVariantList i = v;
                i << l.codigo << m_p.codigo << l.item;
                m_dados.Conexao.executar(QStringLiteral("INSERT INTO PEDIDO_COMPRA_DETALHE (FK_PRODUTO, DESCRICAO, QUANTIDADE, UNIDADE_COMPRA, "
                                                        "PRECO, TOTAL, CODIGO, FK_PEDIDO_COMPRA_MASTER, ITEM) VALUES (?, ?, "
                                                        "CAST(? AS NUMERIC(18,3)), ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, ?)"),
                                         i);
            } else {
                QVariantList u = v;
                u << l.codigo;
                m_dados.Conexao.executar(QStringLiteral("UPDATE PEDIDO_COMPRA_DETALHE SET FK_PRODUTO = ?, DESCRICAO = ?, "
                                                        "QUANTIDADE = CAST(? AS NUMERIC(18,3)), UNIDADE_COMPRA = ?, PRECO = CAST(? AS NUMERIC(18,2)), "
                                                        "TOTAL = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                                         u);
            }
            // Must follow the INSERT or UPDATE, since it sums what the table holds at this moment.
            TControllerPedidoCompra::CalculaTotais(m_dados, m_p);
        });
    } catch (const std::exception& e) {
        // Brings back gravado as well. Left true after the INSERT was rolled back, it would make
        // the next Post update a row that does not exist.
        m_p = antes;
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_edicao.reset();
    // Reads the lines back so that the list shows the key and item number just given.
    carregarLinhas();
    return true;
}

// Asks first, then deletes the line and recomputes the totals in one transaction, which also
// stores the header. The remaining lines keep their item numbers.
bool PedidoCompraFichaLogica::excluirLinha(qsizetype i)
{
    if (!editavel() || i < 0 || i >= m_linhas.size())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Excluir Produto?")))
        return false;
    const int codigo = m_linhas[i].codigo;
    try {
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM PEDIDO_COMPRA_DETALHE WHERE CODIGO = ?"), {codigo});
            TControllerPedidoCompra::CalculaTotais(m_dados, m_p);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Any edit in progress is dropped, since it may belong to the deleted line and m_indice refers
    // to the list as it was.
    m_edicao.reset();
    carregarLinhas();
    return true;
}

// A user with no entry for this menu is treated as having no right.
bool PedidoCompraFichaLogica::mostraProdutos() const
{
    return direitosDeVer(m_dados, m_dados.idUsuario).value(QStringLiteral("MNProdutos"), false);
}

bool PedidoCompraFichaLogica::mostraPessoas() const
{
    return direitosDeVer(m_dados, m_dados.idUsuario).value(QStringLiteral("MnPessoas"), false);
}

// Returns the product's key to open, or 0 for nothing to open. A bad position or a line without a
// product gives 0 silently; only the missing right is explained to the user.
int PedidoCompraFichaLogica::produtoParaAlterar(qsizetype i)
{
    if (i < 0 || i >= m_linhas.size() || m_linhas[i].produto <= 0)
        return 0;
    if (!mostraProdutos()) {
        m_dialogos.mensagem(QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"), Dialogos::Tipo::Aviso);
        return 0;
    }
    return m_linhas[i].produto;
}

// Stores the header alone; a line still in edit is not included and needs gravarLinha.
bool PedidoCompraFichaLogica::gravar()
{
    if (!editavel())
        return false;
    try {
        TControllerPedidoCompra::Post(m_dados, m_p);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// Leaves the form without saving. When the stored order cannot be read again, the one in memory
// stays and the form still closes; the list goes on using its key and its gravado flag.
void PedidoCompraFichaLogica::sair()
{
    m_edicao.reset();
    try {
        TControllerPedidoCompra::Cancel(m_dados, m_p);
    } catch (const std::exception&) {
    }
}

// podeFinalizar answers from what the form knows; the state in the database is checked again by
// FechaPedido, whose refusal arrives here as an exception and is shown.
bool PedidoCompraFichaLogica::finalizar()
{
    if (!podeFinalizar()) {
        m_dialogos.mensagem(QStringLiteral("Somente pedido ABERTO pode ser finalizado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        TControllerPedidoCompra::FechaPedido(m_dados, m_p);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// --- list ----------------------------------------------------------------------------------------

ListaPedidoCompraLogica::ListaPedidoCompraLogica(TDados& dados, Dialogos& dialogos)
    : ListaLogica(dados, dialogos)
{
    // The supplier's current name is shown, with the name stored in the order as fallback; the
    // LEFT JOIN keeps orders that have no supplier. The PC alias is repeated in the columns, the
    // company field, the period and the tab condition, so it must be renamed in all of them
    // together.
    setSqlPadrao(QStringLiteral("SELECT PC.CODIGO, PC.DATA, PC.PREVISAO_ENTREGA, COALESCE(PES.RAZAO, PC.NOME) AS RAZAO, PC.SUBTOTAL, PC.FRETE, "
                                "PC.DESCONTO, PC.TOTAL FROM PEDIDO_COMPRA_MASTER PC LEFT JOIN PESSOA PES ON PES.CODIGO = PC.FK_FORNECEDOR "
                                "/*where*/"));
    // The positions matter: ordenar tests for column 2, the delivery date, and totalPedidos reads
    // column 7, the total. Moving a column means changing both.
    setColunas({
        {QStringLiteral("Número"), QStringLiteral("CODIGO"), QStringLiteral("PC.CODIGO"), TipoColuna::Inteiro, 6},
        {QStringLiteral("Dt.Emissão"), QStringLiteral("DATA"), QStringLiteral("PC.DATA"), TipoColuna::Data, 8},
        {QStringLiteral("Dt.Entrega"), QStringLiteral("PREVISAO_ENTREGA"), QStringLiteral("PC.PREVISAO_ENTREGA"), TipoColuna::Data, 8},
        {QStringLiteral("Fornecedor"), QStringLiteral("RAZAO"), QStringLiteral("PC.NOME"), TipoColuna::Texto, 40},
        {QStringLiteral("Subtotal"), QStringLiteral("SUBTOTAL"), QStringLiteral("PC.SUBTOTAL"), TipoColuna::Valor, 7},
        {QStringLiteral("Frete"), QStringLiteral("FRETE"), QStringLiteral("PC.FRETE"), TipoColuna::Valor, 7},
        {QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), QStringLiteral("PC.DESCONTO"), TipoColuna::Valor, 7},
        {QStringLiteral("Total"), QStringLiteral("TOTAL"), QStringLiteral("PC.TOTAL"), TipoColuna::Valor, 7},
    });
    setChave(QStringLiteral("CODIGO"));
    setCampoEmpresa(QStringLiteral("PC.EMPRESA"));
    setPeriodo(QStringLiteral("PC.DATA"));
}

// Opened on 15 March, the list starts with the period from 1 to 15 March.
void ListaPedidoCompraLogica::abrir(const QDate& hoje)
{
    m_dados.aMenu = QStringLiteral("MnPedidoCompra");
    carregarDireitos(QStringLiteral("TFPedidoCompra"));
    setDatas(QDate(hoje.year(), hoje.month(), 1), hoje);
    AbrirConsulta(); // on "Número", ascending
}

// The period follows the chosen column: on the delivery date it filters by delivery, on the others
// by issue date. It is set before the title click so that the search that follows already uses it.
void ListaPedidoCompraLogica::ordenar(int coluna)
{
    setPeriodo(coluna == 2 ? QStringLiteral("PC.PREVISAO_ENTREGA") : QStringLiteral("PC.DATA"));
    cliqueTitulo(coluna);
}

void ListaPedidoCompraLogica::setAba(int aba)
{
    // The tabs are 0 for all, then open, closed and cancelled; a value outside is brought to the
    // nearest one, so 7 becomes 3.
    m_aba = std::clamp(aba, 0, 3);
    // Cleared first, because the condition of the previous tab would otherwise remain beside the
    // new one and no order has two states.
    FParamSelecao.Clear();
    static const char* const s[] = {nullptr, "A", "F", "C"};
    if (m_aba > 0)
        FParamSelecao.Add(QStringLiteral("PC.SITUACAO = '%1'").arg(QLatin1String(s[m_aba])));
    AbrirConsulta();
}

bool ListaPedidoCompraLogica::filtrarPeriodo(const QString& inicio, const QString& fim)
{
    // lerPeriodo has already told the user what is wrong, so a refusal only leaves the dates and
    // rows as they were.
    const auto p = lerPeriodo(m_dialogos, inicio, fim);
    if (!p)
        return false;
    const auto [i, f] = *p;
    setDatas(i, f);
    AbrirConsulta();
    return true;
}

// Adds up the rows the list counts at this moment, whatever their state, without a query of its
// own.
Currency ListaPedidoCompraLogica::totalPedidos() const
{
    Currency t;
    for (qsizetype i = 0; i < linhas(); ++i)
        t += dinheiroDe(this->valor(i, 7));
    return t;
}

// Returns 0 when no row is current; the actions below take that as nothing to do.
int ListaPedidoCompraLogica::codigoAtual() const
{
    return linhaAtual() >= 0 ? chave(linhaAtual()).toInt() : 0;
}

// Lets a supervisor through at once. For anyone else the answer starts as false and only the
// supervisor hook can turn it to true, so with no hook set the action is refused. The answer is
// left in the shared vAutorizar.
bool ListaPedidoCompraLogica::autorizado()
{
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    }
    return m_dados.vAutorizar;
}

// Builds the text that tells who closed or cancelled the order and when. The flag selects the
// matching date, hour and user together, so the order must have been read from the database with
// those stamps.
QString ListaPedidoCompraLogica::carimbo(const PedidoCompra& p, bool cancelamento) const
{
    const QDate d = cancelamento ? p.dataCancelamento : p.dataFechamento;
    const QTime h = cancelamento ? p.horaCancelamento : p.horaFechamento;
    const int u = cancelamento ? p.usuarioCancelamento : p.usuarioFechamento;
    return QStringLiteral("Pedido de compra está \"%1\"!\n\n%2: %3 %4\nUsuário: %5\n")
        .arg(cancelamento ? QStringLiteral("CANCELADO") : QStringLiteral("FECHADO"),
             cancelamento ? QStringLiteral("Data do Cancelamento") : QStringLiteral("Data do Fechamento"),
             d.toString(QStringLiteral("dd/MM/yyyy")), h.toString(QStringLiteral("hh:mm:ss")), TControllerUsuario::UsuarioNome(m_dados, u));
}

// Opens the form for one order and then refreshes the list. The form's logic lives on this stack
// frame, so the hook has to finish with it before returning. True means that the order could be
// opened, not that something was saved.
bool ListaPedidoCompraLogica::abrirEm(ModoPedido modo, int codigo)
{
    PedidoCompraFichaLogica f(m_dados, m_dialogos);
    try {
        f.abrir(modo, codigo);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    if (abrirFicha)
        abrirFicha(f);
    AbrirConsulta();
    // A new order that was abandoned has no row to find; for the others the cursor returns to the
    // order.
    if (f.pedido().gravado)
        localizar(f.pedido().codigo);
    return true;
}

bool ListaPedidoCompraLogica::novoPedido()
{
    if (!direitos().incluir)
        return false;
    return abrirEm(ModoPedido::Novo, 0);
}

// An open order goes straight to the form. A closed one needs the confirmation and then a
// supervisor, and is reopened before the form shows; leaving the form without changes does not
// close it again.
bool ListaPedidoCompraLogica::alterarPedido()
{
    const int c = codigoAtual();
    if (!direitos().editar || c <= 0)
        return false;
    try {
        // Read afresh, because the row in the list may be older than the order's present state.
        PedidoCompra p = TControllerPedidoCompra::Ler(m_dados, c);
        if (p.situacao == QLatin1String("C")) {
            m_dialogos.mensagem(QStringLiteral("Pedido já está cancelado!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (p.situacao == QLatin1String("F")) {
            if (!m_dialogos.confirmar(carimbo(p, false) + QStringLiteral("\nDeseja reabrir este Pedido de Compras?"), QStringLiteral("Alteração")))
                return false;
            if (!autorizado())
                return false;
            TControllerPedidoCompra::ReabrePedido(m_dados, p);
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        // The list is searched again because the failure may mean that another terminal changed or
        // removed the order.
        AbrirConsulta();
        return false;
    }
    return abrirEm(ModoPedido::Editar, c);
}

// A closed order takes one more question and a supervisor before the final confirmation; an open
// one takes only the last. CancelaPedido checks the state again, as time passes while the dialogs
// are open.
bool ListaPedidoCompraLogica::cancelarPedido()
{
    const int c = codigoAtual();
    if (!direitos().editar || c <= 0)
        return false;
    try {
        PedidoCompra p = TControllerPedidoCompra::Ler(m_dados, c);
        if (p.situacao == QLatin1String("C")) {
            m_dialogos.mensagem(carimbo(p, true), Dialogos::Tipo::Aviso, QStringLiteral("Cancelamento"));
            return false;
        }
        if (p.situacao == QLatin1String("F")) {
            if (!m_dialogos.confirmar(carimbo(p, false) + QStringLiteral("\nDeseja Continuar?"), QStringLiteral("Cancelamento")))
                return false;
            if (!autorizado())
                return false;
        }
        if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja CANCELAR o pedido de compra?")))
            return false;
        TControllerPedidoCompra::CancelaPedido(m_dados, p);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        AbrirConsulta();
        return false;
    }
    AbrirConsulta();
    // The new search may move the cursor, so it is put back on the cancelled order where the
    // current tab still shows it.
    localizar(c);
    return true;
}

bool ListaPedidoCompraLogica::visualizarPedido()
{
    const int c = codigoAtual();
    if (c <= 0)
        return false;
    return abrirEm(ModoPedido::Visualizar, c);
}

// Gathers the current order, its lines by item number and the company into the data of
// "RelPedidoCompra". It depends on the list's cursor, so the callers check codigoAtual first.
estoque::PedidoRelatorio ListaPedidoCompraLogica::relatorio() const
{
    estoque::PedidoRelatorio r;
    r.modelo = QStringLiteral("RelPedidoCompra");
    const int c = codigoAtual();
    QSqlQuery m = m_dados.Conexao.executar(
        QStringLiteral("SELECT PC.*, PES.RAZAO FROM PEDIDO_COMPRA_MASTER PC LEFT JOIN PESSOA PES ON PES.CODIGO = PC.FK_FORNECEDOR "
                       "WHERE PC.CODIGO = ? AND PC.EMPRESA = ?"),
        {c, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBCompra"), m));
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT PCD.* FROM PEDIDO_COMPRA_DETALHE PCD WHERE PCD.FK_PEDIDO_COMPRA_MASTER = ? ORDER BY PCD.ITEM"), {c});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), i));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    return r;
}

bool ListaPedidoCompraLogica::imprimir()
{
    if (codigoAtual() <= 0)
        return false;
    // The queries behind the report can throw, so building it is inside the try along with showing
    // it.
    try {
        const estoque::PedidoRelatorio r = relatorio();
        if (mostrarRelatorio)
            mostrarRelatorio(r);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// The name depends only on the order's number, for example PedCompra_Nr-12.pdf, so a second export
// of the same order uses the same path.
QString ListaPedidoCompraLogica::arquivoPdf(int codigo) const
{
    return Home::caminho(QStringLiteral("Temp/")) + QStringLiteral("PedCompra_Nr-%1.pdf").arg(codigo);
}

// Writes the report of the current order to the given path; the caller must have taken the file
// name from that same order.
bool ListaPedidoCompraLogica::escreverPdf(const QString& arquivo)
{
    try {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        // The previous file goes first, so that the check at the end does not find an old PDF and
        // take it for the new one.
        QFile::remove(arquivo);
        const estoque::PedidoRelatorio r = relatorio();
        const relatorio::Documento doc = relatorio::prepararRelatorio(r.modelo, r.dados, r.respostas());
        relatorio::InformacaoPdf info;
        info.titulo = QStringLiteral("PEDIDO DE COMPRA");
        info.autor = QStringLiteral("Quorel");
        info.assunto = QStringLiteral("Quorel - PDF export");
        relatorio::salvarPdf(doc, arquivo, info);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return QFileInfo(arquivo).isFile();
}

bool ListaPedidoCompraLogica::gerarPdf()
{
    const int c = codigoAtual();
    if (c <= 0)
        return false;
    // Set before the writing, so the return value tells whether the file is there.
    ultimoPdf = arquivoPdf(c);
    return escreverPdf(ultimoPdf);
}

bool ListaPedidoCompraLogica::enviarEmail()
{
    const int c = codigoAtual();
    if (c <= 0)
        return false;
    // The PDF is made before the dialog opens; without an attachment there is no message to send
    // and the dialog is not shown.
    const QString pdf = arquivoPdf(c);
    if (!escreverPdf(pdf)) {
        m_dialogos.mensagem(QStringLiteral("Não foi possível gerar o anexo."), Dialogos::Tipo::Erro);
        return false;
    }
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT FANTASIA, EMAIL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    e.next();
    const QString fantasia = e.value(0).toString().trimmed(), endereco = e.value(1).toString().trimmed().toLower();
    // Releases the query before the dialog, which may stay open for as long as the user likes.
    e.finish();
    const QString assunto = QStringLiteral("PEDIDO DE COMPRA N.%1").arg(c);
    if (abrirEmail)
        abrirEmail([&](EmailLogica& m) {
            m.vNome = fantasia;
            m.vTipo = QStringLiteral("PDV");
            m.vTituloAnexo = QStringLiteral("PEDIDO COMPRA N.%1").arg(c);
            m.eNotaFiscal = false;
            m.AnexaArquivo = true;
            m.anexos = {pdf};
            m.email = endereco;
            m.assunto = assunto;
            m.mensagem = QStringLiteral("SEGUE EM ANEXO ") + assunto;
        });
    // The attachment lives only as long as the dialog.
    QFile::remove(pdf);
    return true;
}

} // namespace quorel::compras
