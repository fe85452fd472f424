/*
 * Stores purchase returns from import to finish: the list opens an entry form, the form imports
 * the purchase lines that can still be returned, and a typed quantity is written at once with the
 * sums that depend on it. After an import, a quantity, a deletion or a finish the form reads
 * itself back, so the tables and not the objects hold the truth. Import comes first, because it
 * creates the header and item rows the other steps need. A rule broken inside a transaction is
 * thrown as Recusa, which undoes the work and becomes a warning. Variant splits are generated with
 * the quantity and filled in after its commit.
 */
#include "stock/purchases/devolucao_compra.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "report/ui/adaptador.h"
#include "stock/purchases/lista_compras.h"

#include <QSqlQuery>

namespace quorel::compras {

namespace {

// Shared by both limits in definirQuantidade, so the user reads the same refusal whether the
// loaded line or the database sets the limit.
const QString kMaior = QStringLiteral("Quantidade Devolvida não pode ser miaor que Quantidade");
// Used by gravar when there are no items, and by finalizar also when no item has a quantity above
// 0.
const QString kSemItens = QStringLiteral("Informe os Itens da Devolução!");

// A quantity as typed ("6", "2,5"); empty is 0; negative or not a number: nothing.
std::optional<Quantidade> lerQuantidade(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Quantidade();
    const auto v = Currency::parse(t);
    if (!v || v->isNegative())
        return std::nullopt;
    // Rounded before the callers compare it, so the limits are checked on the rounded quantity and
    // not on digits that storage would drop.
    return arredondar(*v, DecimaisQuantidade, Arredondamento::MeioParaCima);
}

// A refusal the user reads, raised inside a transaction to undo what it began.
struct Recusa : Erro {
    using Erro::Erro;
};

} // namespace

// --- entry form --------------------------------------------------------------------------------

DevolucaoCompraLogica::DevolucaoCompraLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

DevolucaoCompraLogica::~DevolucaoCompraLogica() = default;

// Resets header and items first, so nothing of a previously opened return survives. A new return
// touches no table and keeps codigo 0, the sign for escreverCabecalho to insert; the other modes
// load and let the Erro of a missing return reach the caller.
void DevolucaoCompraLogica::abrir(ModoDevolucao modo, int codigo)
{
    m_modo = modo;
    m_itens.clear();
    m_cab = CabecalhoDevolucao {};
    if (modo == ModoDevolucao::Novo) {
        m_cab.data = QDate::currentDate();
        m_cab.empresa = m_dados.idEmpresa;
        return;
    }
    carregar(codigo);
}

// Replaces header and items with what is stored, so a date or note typed but not yet written is
// lost here. Callers that want to keep them run escreverCabecalho first. Amounts are fetched as
// text, which keeps binary floating point out of the path to Currency.
void DevolucaoCompraLogica::carregar(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.CODIGO, DM.DATA, DM.FK_FORNECEDOR, PES.RAZAO, DM.NUMERO_COMPRA, DM.FK_EMPRESA, DM.SITUACAO, "
                       "DM.OBSERVACAO, CAST(DM.TOTAL AS VARCHAR(30)) FROM DEVOLUCA_COMPRA_M DM "
                       "LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_FORNECEDOR WHERE DM.CODIGO = ? AND DM.FK_EMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("Devolução %1 não encontrada.").arg(codigo));
    m_cab.codigo = q.value(0).toInt();
    m_cab.data = q.value(1).toDate();
    m_cab.fornecedor = q.value(2).toInt();
    m_cab.razao = q.value(3).toString();
    m_cab.compra = q.value(4).toInt();
    m_cab.empresa = q.value(5).toInt();
    // Trimmed because a fixed-width column would pad the letter, and editavel compares it with
    // exactly "A".
    m_cab.situacao = q.value(6).toString().trimmed();
    m_cab.observacao = q.value(7).toString();
    m_cab.total = dinheiroDe(q.value(8));
    q.finish();
    m_itens.clear();
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT D.CODIGO, D.ID_PRODUTO, P.DESCRICAO, CAST(D.QTD_COMPRADA AS VARCHAR(30)), CAST(D.QTD_DEVOLVIDA AS VARCHAR(30)), "
                       "CAST(D.PRECO AS VARCHAR(30)), CAST(D.TOTAL AS VARCHAR(30)), D.FK_COMPRA_ITEM, P.GRADE FROM DEVOLUCAO_COMPRA_D D "
                       "LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FK_DEVOLUCAO_COMPRA_M = ? ORDER BY D.CODIGO"),
        {codigo});
    while (i.next()) {
        ItemDevolucao it;
        it.codigo = i.value(0).toInt();
        it.produto = i.value(1).toInt();
        it.descricao = i.value(2).toString();
        it.comprada = dinheiroDe(i.value(3));
        it.devolvida = dinheiroDe(i.value(4));
        it.preco = dinheiroDe(i.value(5));
        it.total = dinheiroDe(i.value(6));
        it.itemCompra = i.value(7).toInt();
        it.grade = i.value(8).toString().trimmed() == QLatin1String("S");
        m_itens << it;
    }
}

// A new return passes as well, since the default header already carries 'A'. The state tested is
// the one last loaded; finalizar therefore reads it again under a lock.
bool DevolucaoCompraLogica::editavel() const
{
    return m_modo != ModoDevolucao::Visualizar && m_cab.situacao == QLatin1String("A");
}

// Changes the header in memory only; the next escreverCabecalho stores it. An impossible date such
// as 31/02/2024 is refused and the earlier date stays.
bool DevolucaoCompraLogica::definirData(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()), Dialogos::Tipo::Aviso);
        return false;
    }
    m_cab.data = d;
    return true;
}

void DevolucaoCompraLogica::definirObservacao(const QString& texto)
{
    // Cut after the upper-casing, because that can lengthen the text: "ß" becomes "SS". The result
    // is at most 100 characters either way.
    m_cab.observacao = texto.toUpper().left(100);
}

// Inserts or updates depending on whether the return has a code, and must run inside the caller's
// transaction. The update leaves out supplier, purchase and company, which importar writes itself
// when the return already exists. An insert starts with total 0; recalcular fills it later.
void DevolucaoCompraLogica::escreverCabecalho()
{
    // An empty note is stored as NULL; the typed null still tells the driver which kind of value
    // is bound.
    const QVariant obs = m_cab.observacao.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(m_cab.observacao);
    if (m_cab.codigo == 0) {
        // The code goes into m_cab before the insert has succeeded, so a caller creating a return
        // must put the old header back if the transaction fails. importar does.
        m_cab.codigo = m_dados.Numerador(QStringLiteral("DEVOLUCA_COMPRA_M"));
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_FORNECEDOR, TOTAL, NUMERO_COMPRA, "
                                                "FK_EMPRESA, SITUACAO, FK_USUARIO, OBSERVACAO) VALUES (?, ?, ?, 0, ?, ?, 'A', ?, ?)"),
                                 {m_cab.codigo, m_cab.data, m_cab.fornecedor, m_cab.compra, m_cab.empresa,
                                  m_dados.idUsuario > 0 ? QVariant(m_dados.idUsuario) : QVariant(QMetaType::fromType<int>()), obs});
    } else {
        m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCA_COMPRA_M SET DATA = ?, OBSERVACAO = ? WHERE CODIGO = ?"),
                                 {m_cab.data, obs, m_cab.codigo});
    }
}

// Brings in the lines of a finished purchase of the current company that still have something to
// return, each starting at returned quantity 0. Importing the same purchase again is allowed and
// adds only lines absent from this return, which is how a deleted item can be brought back.
bool DevolucaoCompraLogica::importar(const QString& numeroCompra)
{
    if (!editavel())
        return false;
    const QString t = numeroCompra.trimmed();
    if (t.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o número da Compra"), Dialogos::Tipo::Aviso);
        return false;
    }
    bool ok = false;
    // Text that is no number, or a number too large for int, leaves ok false and gets the same
    // answer as an unknown purchase, without a query.
    const int id = t.toInt(&ok);
    const QString naoAchou = QStringLiteral("Compra não encontrada ou não está  Finalizada!");
    if (!ok || id <= 0) {
        m_dialogos.mensagem(naoAchou, Dialogos::Tipo::Aviso);
        return false;
    }
    // One return holds lines of one purchase. With items of purchase 120 present, 121 is refused;
    // once the items are all deleted, 121 may take its place.
    if (m_cab.compra > 0 && m_cab.compra != id && !m_itens.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Esta devolução já é da compra %1!").arg(m_cab.compra), Dialogos::Tipo::Aviso);
        return false;
    }
    // A rollback restores the tables but not this object. Without the copy, a failed first import
    // would leave a code in m_cab, and the next attempt would update a row that does not exist
    // instead of inserting it.
    const CabecalhoDevolucao antes = m_cab;
    try {
        m_dados.Conexao.emTransacao([&] {
            // Makes the body repeatable: if it runs again after a failed attempt, it starts
            // without the code that attempt took.
            m_cab = antes;
            QSqlQuery c = m_dados.Conexao.executar(
                QStringLiteral("SELECT ID, FORNECEDOR, EMPRESA FROM COMPRA WHERE ID = ? AND STATUS = 'F' AND EMPRESA = ?"),
                {id, m_dados.idEmpresa});
            if (!c.next())
                throw Recusa(naoAchou);
            const int fornecedor = c.value(1).toInt(), empresa = c.value(2).toInt();
            c.finish();
            // The rest over the whole purchase, with quantities of open returns already deducted.
            // Two lines of 10 and 5 with 10 and 2 returned leave 3, so the import goes on; at 0 it
            // stops before a header is written, and no empty return is created.
            const Currency saldo = dinheiroDe(m_dados.Conexao.valor(
                QStringLiteral("SELECT CAST(SUM(COALESCE(QTD, 0) - COALESCE(QTD_DEVOLVIDA, 0)) AS VARCHAR(30)) FROM COMPRA_ITENS WHERE FK_COMPRA = ?"),
                {id}));
            if (saldo <= Currency())
                throw Recusa(QStringLiteral("Compra já foi devolvida integralmente!"));
            m_cab.compra = id;
            m_cab.fornecedor = fornecedor;
            m_cab.empresa = empresa;
            // Must be read before escreverCabecalho, which gives a new header its code. Only a
            // return that existed before needs the extra update, as the insert already stores
            // purchase, supplier and company.
            const bool nova = m_cab.codigo == 0;
            escreverCabecalho();
            if (!nova)
                m_dados.Conexao.executar(
                    QStringLiteral("UPDATE DEVOLUCA_COMPRA_M SET NUMERO_COMPRA = ?, FK_FORNECEDOR = ?, FK_EMPRESA = ? WHERE CODIGO = ?"),
                    {id, fornecedor, empresa, m_cab.codigo});
            // Lines already on this return are not listed again.
            QSqlQuery l = m_dados.Conexao.executar(
                QStringLiteral("SELECT CI.ID, CI.FK_PRODUTO, CAST(COALESCE(CI.QTD, 0) - COALESCE(CI.QTD_DEVOLVIDA, 0) AS VARCHAR(30)), "
                               "CAST(CI.VL_UNITARIO AS VARCHAR(30)) FROM COMPRA_ITENS CI WHERE CI.FK_COMPRA = ? "
                               "AND COALESCE(CI.QTD, 0) - COALESCE(CI.QTD_DEVOLVIDA, 0) > 0 AND NOT EXISTS (SELECT 1 FROM DEVOLUCAO_COMPRA_D D "
                               "WHERE D.FK_DEVOLUCAO_COMPRA_M = ? AND D.FK_COMPRA_ITEM = CI.ID) ORDER BY CI.ITEM, CI.ID"),
                {id, m_cab.codigo});
            struct Linha {
                int id, produto;
                QString resto, preco;
            };
            // Rows are collected and the cursor closed before the inserts, because the query tests
            // the very table the inserts fill.
            QList<Linha> linhas;
            while (l.next())
                linhas << Linha {l.value(0).toInt(), l.value(1).toInt(), l.value(2).toString(),
                                 SimpleRoundTo(dinheiroDe(l.value(3)), -2).toString(2)};
            l.finish();
            // QTD_COMPRADA receives the rest at this moment, not the quantity bought: a purchase
            // line of 10 with 4 already returned is stored as 6. It serves definirQuantidade as
            // the first limit.
            for (const Linha& x : linhas)
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_COMPRADA, QTD_DEVOLVIDA, "
                                   "PRECO, TOTAL, FK_COMPRA_ITEM) VALUES (?, ?, ?, CAST(? AS NUMERIC(15,3)), 0, CAST(? AS NUMERIC(15,2)), 0, ?)"),
                    {m_dados.Numerador(QStringLiteral("DEVOLUCAO_COMPRA_D")), m_cab.codigo, x.produto, x.resto, x.preco, x.id});
        });
    } catch (const Recusa& r) {
        // Matches the rollback: the header in memory goes back to what the tables still hold.
        m_cab = antes;
        m_dialogos.mensagem(r.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    } catch (const std::exception& e) {
        m_cab = antes;
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Only after the commit, since from here on the return exists in the database.
    if (m_modo == ModoDevolucao::Novo)
        m_modo = ModoDevolucao::Editar;
    // Fetches what the import did not have at hand: item codes, product descriptions, supplier
    // name and the variant flag.
    carregar(m_cab.codigo);
    return true;
}

// Sums again from the stored lines instead of adding a difference, so repeating it does no harm.
// It must run after the item row has changed and in the same transaction. If returns hold 2.5 and
// 4 of one purchase line, that line gets 6.5; the header counts just this return's totals.
void DevolucaoCompraLogica::recalcular(int itemCompra)
{
    // A missing link reads as 0 and has no purchase line to update; the header total is still
    // refreshed.
    if (itemCompra > 0)
        m_dados.Conexao.executar(QStringLiteral("UPDATE COMPRA_ITENS SET QTD_DEVOLVIDA = (SELECT COALESCE(SUM(D.QTD_DEVOLVIDA), 0) "
                                                "FROM DEVOLUCAO_COMPRA_D D WHERE D.FK_COMPRA_ITEM = ?) WHERE ID = ?"),
                                 {itemCompra, itemCompra});
    m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCA_COMPRA_M SET TOTAL = (SELECT COALESCE(SUM(D.TOTAL), 0) FROM DEVOLUCAO_COMPRA_D D "
                                            "WHERE D.FK_DEVOLUCAO_COMPRA_M = ?) WHERE CODIGO = ?"),
                             {m_cab.codigo, m_cab.codigo});
}

// Checks the quantity twice: first against the rest stored at import, then under the lock against
// what other returns have taken since. Example: a line was imported with 6 left and another return
// then took 3. Typing 7 fails the first check, typing 5 passes it and fails the second, typing 3
// is stored. Empty text counts as 0 and frees the reserved quantity.
bool DevolucaoCompraLogica::definirQuantidade(qsizetype i, const QString& texto)
{
    if (!editavel() || i < 0 || i >= m_itens.size())
        return false;
    const auto q = lerQuantidade(texto);
    if (!q) {
        m_dialogos.mensagem(QStringLiteral("Quantidade Inválida!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // A copy, because carregar below rebuilds m_itens while the item is still needed to open the
    // split.
    const ItemDevolucao it = m_itens[i];
    if (*q > it.comprada) {
        m_dialogos.mensagem(kMaior, Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        m_dados.Conexao.emTransacao([&] {
            // The purchase line's row is the lock: two returns of one line are checked one after
            // the other.
            m_dados.Conexao.executar(QStringLiteral("UPDATE COMPRA_ITENS SET QTD_DEVOLVIDA = QTD_DEVOLVIDA WHERE ID = ?"), {it.itemCompra});
            const Quantidade linha = dinheiroDe(m_dados.Conexao.valor(
                QStringLiteral("SELECT CAST(COALESCE(QTD, 0) AS VARCHAR(30)) FROM COMPRA_ITENS WHERE ID = ?"), {it.itemCompra}));
            // This item's own row is left out, so a new value replaces the old one instead of
            // being added to it. On a line of 10 with 4 here and 3 elsewhere, 7 is accepted.
            const Quantidade outros = dinheiroDe(m_dados.Conexao.valor(
                QStringLiteral("SELECT CAST(COALESCE(SUM(QTD_DEVOLVIDA), 0) AS VARCHAR(30)) FROM DEVOLUCAO_COMPRA_D "
                               "WHERE FK_COMPRA_ITEM = ? AND CODIGO <> ?"),
                {it.itemCompra, it.codigo}));
            if (*q > linha - outros)
                throw Recusa(kMaior);
            // Rounded to cents, halves up: 3.35 times 2.5 is 8.375 and is stored as 8.38.
            const Currency total = multiplicar(it.preco, *q, Arredondamento::MeioParaCima, 2);
            // Saves date and note typed so far, which the reload after the commit would otherwise
            // replace with the stored ones.
            escreverCabecalho();
            m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCAO_COMPRA_D SET QTD_DEVOLVIDA = CAST(? AS NUMERIC(18,3)), "
                                                    "TOTAL = CAST(? AS NUMERIC(15,2)) WHERE CODIGO = ?"),
                                     {q->toString(3), total.toString(2), it.codigo});
            // After the item's update, since it sums the stored rows.
            recalcular(it.itemCompra);
            if (it.grade) {
                // Any change of the quantity discards the split typed before, as it was made for
                // another amount. With quantity 0 the old split is removed and none is made.
                GradeDevolucaoLogica g(m_dados, m_dialogos);
                g.GeraGrade(it.itemCompra, m_cab.codigo, *q);
            }
        });
    } catch (const Recusa& r) {
        m_dialogos.mensagem(r.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    carregar(m_cab.codigo);
    // The window opens after the commit, so no lock is held while the user types. The quantity is
    // therefore already stored, whatever happens in the split. A purchase line without variant
    // rows gives an empty list and no window.
    if (it.grade && *q > Quantidade() && abrirGrade) {
        GradeDevolucaoLogica g(m_dados, m_dialogos);
        g.AbreGrade(it.itemCompra, m_cab.codigo, *q);
        if (!g.linhas().isEmpty())
            abrirGrade(g);
    }
    return true;
}

// The rows are deleted first and the sums taken afterwards, so the freed quantity can be returned
// again: with 6 here and 4 in another return, the purchase line goes from 10 to 4.
bool DevolucaoCompraLogica::excluirItem(qsizetype i)
{
    if (!editavel() || i < 0 || i >= m_itens.size())
        return false;
    const ItemDevolucao it = m_itens[i];
    try {
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_D WHERE CODIGO = ?"), {it.codigo});
            // Limited to this return by FK_DEVOLUCAO, because other returns may hold splits of the
            // same purchase line. For a product without variants it finds nothing.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? AND FK_DEVOLUCAO = ?"),
                                     {it.itemCompra, m_cab.codigo});
            recalcular(it.itemCompra);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    carregar(m_cab.codigo);
    return true;
}

// Writes only the header; quantities were stored when typed. Items exist only once a return has
// been loaded with its code, so this is an update and never creates a return.
bool DevolucaoCompraLogica::gravar()
{
    if (!editavel())
        return false;
    if (m_itens.isEmpty()) {
        m_dialogos.mensagem(kSemItens, Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        m_dados.Conexao.emTransacao([&] { escreverCabecalho(); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Devolução salva com sucesso!"));
    return true;
}

// Closes the return and takes its goods out of stock in one transaction, so a failure at any step
// leaves it open with stock unchanged. The checks before the question use the loaded items; the
// ones that decide run inside.
bool DevolucaoCompraLogica::finalizar()
{
    if (!editavel())
        return false;
    bool algum = false;
    for (const ItemDevolucao& it : m_itens)
        algum = algum || it.devolvida > Quantidade();
    if (m_itens.isEmpty() || !algum) {
        m_dialogos.mensagem(kSemItens, Dialogos::Tipo::Aviso);
        return false;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR DEVOLUÇÃO?")))
        return false;
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            // Read again under a row lock because another terminal may have finished the return
            // since it was loaded. Without this, both could pass editavel and the goods would
            // leave the stock twice.
            const QVariant s = m_dados.Conexao.valorTravado(
                QStringLiteral("SELECT SITUACAO FROM DEVOLUCA_COMPRA_M WHERE CODIGO = ? WITH LOCK"), {m_cab.codigo});
            if (s.toString().trimmed() != QLatin1String("A"))
                throw Recusa(QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
            // The last chance to store date and note, since a finished return can no longer be
            // edited.
            escreverCabecalho();
            m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCA_COMPRA_M SET SITUACAO = 'F' WHERE CODIGO = ?"), {m_cab.codigo});
            QSqlQuery q = m_dados.Conexao.executar(
                QStringLiteral("SELECT ID_PRODUTO, CAST(QTD_DEVOLVIDA AS VARCHAR(30)) FROM DEVOLUCAO_COMPRA_D "
                               "WHERE FK_DEVOLUCAO_COMPRA_M = ? AND QTD_DEVOLVIDA > 0 ORDER BY CODIGO"),
                {m_cab.codigo});
            // Taken from the table, not from m_itens, so the stock moves by what is stored.
            // Quantities 3, 0 and 2 give two movements.
            QList<std::pair<int, Quantidade>> saidas;
            while (q.next())
                saidas << std::pair {q.value(0).toInt(), dinheiroDe(q.value(1))};
            q.finish();
            comEstoque(m_dados, [&](TDMEstoque& e) {
                // The goods go back to the supplier: a kit leaves with its components, as a
                // sale takes them; nothing is booked in.
                for (const auto& [produto, qtd] : saidas) {
                    e.AtualizaEstoque(produto, u'S', u'R', {}, qtd);
                    e.AtualizaComposicao(produto, u'S', u'R', {}, qtd);
                }
                // Both variant steps are given just the return's code, so they run before the
                // deletions below.
                e.EstoqueGRadeDevCompra(m_cab.codigo);
                e.ApagaDevolucao_GRade(m_cab.codigo);
            });
            // GeraGrade writes no QTD_DEVOLVIDA, so a variant nobody typed into still holds NULL
            // and goes here.
            m_dados.Conexao.executar(
                QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ? AND QTD_DEVOLVIDA IS NULL"), {m_cab.codigo});
            // The lines deleted add nothing to a sum: their quantity is 0 or missing and their
            // total is 0. So neither the purchase lines nor the header total have to be
            // recalculated.
            m_dados.Conexao.executar(
                QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_D WHERE (QTD_DEVOLVIDA = 0 OR QTD_DEVOLVIDA IS NULL) AND FK_DEVOLUCAO_COMPRA_M = ?"),
                {m_cab.codigo});
            },
            5, ModoTransacao::Preparadas);
    } catch (const Recusa& r) {
        m_dialogos.mensagem(r.mensagem(), Dialogos::Tipo::Aviso);
        // The refusal means the stored state is no longer 'A'. Loading it makes editavel false, so
        // the form stops offering changes.
        carregar(m_cab.codigo);
        return false;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    carregar(m_cab.codigo);
    return true;
}

// Only asks. Imported lines and typed quantities are already stored and stay so, whatever the
// answer.
bool DevolucaoCompraLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"));
}

// --- variant split -------------------------------------------------------------------------------

GradeDevolucaoLogica::GradeDevolucaoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Deletes the old split, then copies the variants bought on the purchase line. QTD of every new
// row is the whole item quantity, not a share: returning 5 of a product in three variants gives
// three rows with QTD 5. The shares go into QTD_DEVOLVIDA later.
void GradeDevolucaoLogica::GeraGrade(int itemCompra, int devolucao, Quantidade quantidade)
{
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? AND FK_DEVOLUCAO = ?"),
                                 {itemCompra, devolucao});
        // Quantity 0 ends here, after the deletion, so an item no longer returned keeps no split.
        if (quantidade <= Quantidade())
            return;
        QSqlQuery g = m_dados.Conexao.executar(
            QStringLiteral("SELECT FK_COMPRA, FK_PRODUTO, FK_GRADE, DESCRICAO FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ? AND QTD > 0 ORDER BY CODIGO"),
            {itemCompra});
        // Read completely before the inserts, which also draw a new code for each row.
        // Descriptions are cut to 30 characters here.
        QList<QVariantList> linhas;
        while (g.next())
            linhas << QVariantList {g.value(0), g.value(1), g.value(2), g.value(3).toString().left(30)};
        g.finish();
        for (const QVariantList& l : linhas)
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO DEVOLUCAO_COMPRA_GRADE (CODIGO, FK_COMPRA, FK_ITENS_COMPRA, FK_PRODUTO, "
                                                    "FK_GRADE, DESCRICAO, FK_DEVOLUCAO, QTD) VALUES (?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(15,3)))"),
                                     {m_dados.Numerador(QStringLiteral("DEVOLUCAO_COMPRA_GRADE")), l[0], itemCompra, l[1], l[2], l[3],
                                      devolucao, quantidade.toString(3)});
    });
}

// Loads the rows GeraGrade made, so that must have run for the same line and return. The quantity
// is kept for fechar to compare with. It changes nothing in the database.
void GradeDevolucaoLogica::AbreGrade(int itemCompra, int devolucao, Quantidade quantidade)
{
    m_itemCompra = itemCompra;
    m_devolucao = devolucao;
    m_qtd = quantidade;
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, CAST(QTD_DEVOLVIDA AS VARCHAR(30)) FROM DEVOLUCAO_COMPRA_GRADE "
                       "WHERE FK_ITENS_COMPRA = ? AND FK_DEVOLUCAO = ? AND QTD > 0 ORDER BY CODIGO"),
        {itemCompra, devolucao});
    while (q.next())
        m_linhas << LinhaGradeDevolucao {q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2))};
}

Quantidade GradeDevolucaoLogica::somaDevolvida() const
{
    Quantidade s;
    for (const LinhaGradeDevolucao& l : m_linhas)
        s += l.devolvida;
    return s;
}

// Accepts any valid quantity for one row, even above the item's, because values may pass through
// wrong sums while the user shifts them between variants; fechar judges the sum.
bool GradeDevolucaoLogica::definirQuantidade(qsizetype i, const QString& texto)
{
    if (i < 0 || i >= m_linhas.size())
        return false;
    const auto q = lerQuantidade(texto);
    if (!q) {
        m_dialogos.mensagem(QStringLiteral("Quantidade Inválida!"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        m_dados.Conexao.emTransacao([&] {
            m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCAO_COMPRA_GRADE SET QTD_DEVOLVIDA = CAST(? AS NUMERIC(18,3)) WHERE CODIGO = ?"),
                                     {q->toString(3), m_linhas[i].codigo});
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Set only after the write succeeded, so somaDevolvida adds up stored values. The row keeps
    // its old value on failure.
    m_linhas[i].devolvida = *q;
    return true;
}

// For an item of 5, rows of 3 and 2 close and rows of 3 and 1 do not. A sum of 0 also closes,
// which lets the user leave the split unfilled.
bool GradeDevolucaoLogica::fechar()
{
    const Quantidade s = somaDevolvida();
    if (s > Quantidade() && s != m_qtd) {
        m_dialogos.mensagem(QStringLiteral(" Quantidade do Item diferente da quantidade da Grade!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

// --- list --------------------------------------------------------------------------------------

ListaDevolucaoLogica::ListaDevolucaoLogica(TDados& dados, Dialogos& dialogos)
    : ListaLogica(dados, dialogos)
{
    // The aliases DM and PES are used again by the columns, company field, period and tab
    // conditions below, so renaming one means changing them all. The left join keeps returns whose
    // supplier has no PESSOA row.
    setSqlPadrao(QStringLiteral("SELECT DM.CODIGO, DM.NUMERO_COMPRA, DM.DATA, PES.RAZAO, DM.TOTAL FROM DEVOLUCA_COMPRA_M DM "
                                "LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_FORNECEDOR /*where*/"));
    // The order matters: totalDevolucoes reads the total by position 4, counted from 0.
    setColunas({
        {QStringLiteral("Código"), QStringLiteral("CODIGO"), QStringLiteral("DM.CODIGO"), TipoColuna::Inteiro, 6},
        {QStringLiteral("NºCompra"), QStringLiteral("NUMERO_COMPRA"), QStringLiteral("DM.NUMERO_COMPRA"), TipoColuna::Inteiro, 8},
        {QStringLiteral("Data"), QStringLiteral("DATA"), QStringLiteral("DM.DATA"), TipoColuna::Data, 8},
        {QStringLiteral("Fornecedor"), QStringLiteral("RAZAO"), QStringLiteral("PES.RAZAO"), TipoColuna::Texto, 50},
        {QStringLiteral("Total"), QStringLiteral("TOTAL"), QStringLiteral("DM.TOTAL"), TipoColuna::Valor, 10},
    });
    setChave(QStringLiteral("CODIGO"));
    setCampoEmpresa(QStringLiteral("DM.FK_EMPRESA"));
    setPeriodo(QStringLiteral("DM.DATA"));
}

// Rights are loaded here because the new and edit commands test them. The period is set before the
// query and runs from the first of the month: opened on 17 May, the list shows 1 to 17 May.
void ListaDevolucaoLogica::abrir(const QDate& hoje)
{
    m_dados.aMenu = QStringLiteral("DevoluodeCompra1");
    carregarDireitos(QStringLiteral("TfrmDevolucaoCompra"));
    setDatas(QDate(hoje.year(), hoje.month(), 1), hoje);
    AbrirConsulta(); // on "Código", ascending
}

void ListaDevolucaoLogica::setAba(int aba)
{
    // Out-of-range tabs fall on the nearest one: -1 becomes 0 and 7 becomes 2.
    m_aba = std::clamp(aba, 0, 2);
    // Cleared first so the tabs replace each other's condition; 'A' and 'F' together would match
    // nothing. Tab 0 adds none and shows both states.
    FParamSelecao.Clear();
    if (m_aba == 1)
        FParamSelecao.Add(QStringLiteral("DM.SITUACAO = 'A'"));
    else if (m_aba == 2)
        FParamSelecao.Add(QStringLiteral("DM.SITUACAO = 'F'"));
    AbrirConsulta();
}

// A period that cannot be read leaves dates and rows as they were.
bool ListaDevolucaoLogica::filtrarPeriodo(const QString& inicio, const QString& fim)
{
    const auto p = lerPeriodo(m_dialogos, inicio, fim);
    if (!p)
        return false;
    const auto [i, f] = *p;
    setDatas(i, f);
    AbrirConsulta();
    return true;
}

// Adds the rows the list holds now, so the result follows the chosen tab and period.
Currency ListaDevolucaoLogica::totalDevolucoes() const
{
    Currency t;
    for (qsizetype i = 0; i < linhas(); ++i)
        t += dinheiroDe(this->valor(i, 4));
    return t;
}

// Gives 0 when no row is selected, which the callers treat as nothing to act on.
int ListaDevolucaoLogica::codigoAtual() const
{
    return linhaAtual() >= 0 ? chave(linhaAtual()).toInt() : 0;
}

// Asks the database because the list does not select the state, and because the return may have
// been finished after the list was read. Empty when no row is selected.
QString ListaDevolucaoLogica::situacaoAtual() const
{
    const int c = codigoAtual();
    if (c <= 0)
        return {};
    return m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM DEVOLUCA_COMPRA_M WHERE CODIGO = ?"), {c}).toString().trimmed();
}

// Shared by new, edit and view. The form object lives only during this call, so abrirForm has to
// return after the window closes and must not keep the reference. True means the form was opened,
// not that something was saved.
bool ListaDevolucaoLogica::abrirEm(ModoDevolucao modo, int codigo)
{
    DevolucaoCompraLogica f(m_dados, m_dialogos);
    try {
        f.abrir(modo, codigo);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    if (abrirForm)
        abrirForm(f);
    // Read after the window closes, since a new return gets its code at the first import. If
    // nothing was imported it is still 0 and no row is looked for.
    const int atual = f.cabecalho().codigo;
    // Runs before localizar, so that a return just created is among the rows searched.
    AbrirConsulta();
    if (atual > 0)
        localizar(atual);
    return true;
}

bool ListaDevolucaoLogica::novoDevolucao()
{
    if (!direitos().incluir)
        return false;
    return abrirEm(ModoDevolucao::Novo, 0);
}

bool ListaDevolucaoLogica::alterarDevolucao()
{
    if (!direitos().editar || codigoAtual() <= 0)
        return false;
    // Stops early with a message; without it the form would open and silently refuse every change
    // through editavel.
    if (situacaoAtual() == QLatin1String("F")) {
        m_dialogos.mensagem(QStringLiteral("Devolução FINALIZADA não pode ser alterada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return abrirEm(ModoDevolucao::Editar, codigoAtual());
}

// Serves open and finished returns alike, because this mode makes editavel false whatever the
// state.
bool ListaDevolucaoLogica::visualizarDevolucao()
{
    if (codigoAtual() <= 0)
        return false;
    return abrirEm(ModoDevolucao::Visualizar, codigoAtual());
}

// Queries the selected return afresh instead of using the list's columns, which lack its items.
// Header, items and company become three separate data sets. It expects a selected row, which
// imprimir checks beforehand.
estoque::PedidoRelatorio ListaDevolucaoLogica::relatorio() const
{
    estoque::PedidoRelatorio r;
    r.modelo = QStringLiteral("RelDevolucaoCompra");
    const int c = codigoAtual();
    QSqlQuery m = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.*, PES.RAZAO FROM DEVOLUCA_COMPRA_M DM LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_FORNECEDOR "
                       "WHERE DM.CODIGO = ? AND DM.FK_EMPRESA = ?"),
        {c, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPV"), m));
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT D.*, P.DESCRICAO, P.UNIDADE FROM DEVOLUCAO_COMPRA_D D LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO "
                       "WHERE D.FK_DEVOLUCAO_COMPRA_M = ? ORDER BY D.CODIGO"),
        {c});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), i));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    return r;
}

bool ListaDevolucaoLogica::imprimir()
{
    if (codigoAtual() <= 0)
        return false;
    // Only a finished return has lost its lines with quantity 0, so the printed items are the ones
    // that left the stock.
    if (situacaoAtual() != QLatin1String("F")) {
        m_dialogos.mensagem(QStringLiteral("Só é permitido a impressão de Devolução Fechada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        // Built inside the try because its queries can throw; the user then gets a message and no
        // report.
        const estoque::PedidoRelatorio r = relatorio();
        if (mostrarRelatorio)
            mostrarRelatorio(r);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

} // namespace quorel::compras
