/*
 * Runs the return of goods from a closed sale, from import to settlement, and the searchable list
 * of returns. Importing copies the sale's returnable lines with quantity 0, the user then fills in
 * quantities line by line, and finalizar puts the goods back in stock and settles the money by the
 * chosen type. Changes are written at once and the members re-read from the database, so the
 * tables, not memory, hold the state of a return. The quantity returned on a sale line is
 * recomputed from the return lines after they change, and row locks on the sale or its lines make
 * competing returns wait for each other.
 */
#include "sales/devolucao.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "app/shell/permissoes.h"
#include "db/conexao.h"
#include "db/like.h"
#include "people/comum.h"
#include "pos/sale/precos.h"
#include "report/ui/adaptador.h"
#include "stock/purchases/lista_compras.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>
#include <QTime>

namespace quorel::vendas {

namespace {

// A refusal found inside the finish's transaction: the transaction is undone and the message
// shown; any other failure reaches the caller.
class RecusaDevolucao : public Erro {
public:
    using Erro::Erro;
};

// Amounts go to the database as text with a CAST in the SQL, and come back as VARCHAR, so they
// never pass through binary floating point. Quantities ask for 3 decimals.
QString dec(Currency v, int casas = 2)
{
    return v.toString(casas);
}

// What of the sale line is still returnable, not counting this return's own lines.
Quantidade restanteDaLinha(TDados& dados, int itemVenda, int devolucao)
{
    // With 10 sold and 3 on other returns the answer is 7, whatever this return holds now, because
    // its own line is about to be overwritten. A sale line that does not exist gives 0, so a
    // positive quantity is refused.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CAST(COALESCE(VD.QTD, 0) - COALESCE((SELECT SUM(DD.QTD) FROM DEVOLUCAO_DETALHE DD "
                       "WHERE DD.FK_DEVOLUCAO_ITEM = VD.CODIGO AND DD.FK_DEVOLUCAO <> ?), 0) AS VARCHAR(30)) "
                       "FROM VENDAS_DETALHE VD WHERE VD.CODIGO = ?"),
        {devolucao, itemVenda});
    return q.next() ? dinheiroDe(q.value(0)) : Quantidade();
}

// The partial reversal: `valor` comes off the sale's open instalments, the last one first. An
// instalment with nothing received that the amount covers whole is deleted; otherwise the
// amount still to reverse comes off its value (what the customer owes for the goods kept), and
// its balance follows the settlement rule (VALOR - (VRECEBIDO - JUROS + DESCONTO)), so what was
// received stays counted. Not a discount: a settlement rewrites the instalment's discount as the
// sum of its receipts' discounts, and a reversal kept there would come back as debt with the
// next receipt or its undoing. The caller has checked that the open balance covers the amount.
void estornarParcelas(TDados& dados, int venda, Currency valor)
{
    struct Parcela {
        int codigo;
        Currency valor, recebido, juros, desconto, restante;
    };
    QList<Parcela> abertas;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, CAST(COALESCE(VALOR, 0) AS VARCHAR(30)), CAST(COALESCE(VRECEBIDO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(DESCONTO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(VL_RESTANTE, 0) AS VARCHAR(30)) FROM CRECEBER WHERE FK_VENDA = ? AND VL_RESTANTE > 0 "
                       "ORDER BY CODIGO DESC"),
        {venda});
    while (q.next())
        abertas.append({q.value(0).toInt(), dinheiroDe(q.value(1)), dinheiroDe(q.value(2)), dinheiroDe(q.value(3)),
                        dinheiroDe(q.value(4)), dinheiroDe(q.value(5))});
    // The rows are copied to a list and the cursor closed before the loop changes the same table.
    q.finish();
    for (const Parcela& p : std::as_const(abertas)) {
        if (valor <= Currency())
            break;
        // Three untouched instalments of 100.00 with 150.00 to reverse: the last is deleted, which
        // leaves 50.00, and the one before it is larger than that, so it goes on to the reduction
        // below and stays at 50.00.
        if (p.recebido == Currency() && p.valor <= valor) {
            dados.Conexao.executar(QStringLiteral("DELETE FROM CRECEBER WHERE CODIGO = ?"), {p.codigo});
            valor -= p.valor;
            continue;
        }
        // The cut stops at the open balance, so money already received is not reversed here. An
        // instalment of 100.00 with 60.00 received and 40.00 open, facing 30.00, becomes 70.00
        // with 10.00 open. Interest inside the receipt does not pay the debt: 65.00 received with
        // 5.00 of interest counts as 60.00.
        const Currency abate = std::min(valor, p.restante);
        const Currency reduzido = p.valor - abate;
        const Currency restante = reduzido - (p.recebido - p.juros + p.desconto);
        dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET VALOR = CAST(? AS NUMERIC(18,2)), VL_RESTANTE = CAST(? AS NUMERIC(18,2)) "
                                              "WHERE CODIGO = ?"),
                               {dec(reduzido), dec(restante), p.codigo});
        valor -= abate;
    }
    // A plain Erro, not a RecusaDevolucao, so finalizar passes it on to its caller after the
    // transaction is undone.
    if (valor > Currency())
        throw Erro(QStringLiteral("As parcelas em aberto da venda não cobrem o valor a estornar."));
}

} // namespace

DevolucaoLogica::DevolucaoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Returns false so that a caller can show the message and leave in one statement.
bool DevolucaoLogica::recusar(const QString& mensagem)
{
    m_dialogos.mensagem(mensagem, Dialogos::Tipo::Aviso);
    return false;
}

QString DevolucaoLogica::textoSituacao() const
{
    if (situacao == QLatin1String("F"))
        return QStringLiteral("FECHADA");
    if (situacao == QLatin1String("C"))
        return QStringLiteral("CANCELADA");
    // Whatever is neither 'F' nor 'C' reads as open, including an empty situation.
    return QStringLiteral("ABERTO");
}

bool DevolucaoLogica::abrir(Modo modo, int numero)
{
    m_modo = modo;
    m_linhas.clear();
    if (modo == Modo::Novo) {
        // The key is taken now, but no header row exists until the first gravarCabecalho. Code
        // that looks for the row in the database must allow for its absence, as importarVenda
        // does.
        codigo = m_dados.Numerador(QStringLiteral("DEVOLUCAO_MASTER"));
        situacao = QStringLiteral("A");
        data = QDate::currentDate();
        total = Currency();
        venda = cliente = vendedor = 0;
        empresa = m_dados.idEmpresa;
        vendaDigitada.clear();
        obs.clear();
        tipo.clear();
        nomeCliente.clear();
        nomeVendedor.clear();
        return true;
    }
    codigo = numero;
    // Limits the search to the login company, so a number of another company is reported as not
    // found.
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM DEVOLUCAO_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                               {numero, m_dados.idEmpresa})
             .isValid())
        return recusar(QStringLiteral("Devolução não encontrada!"));
    recarregar();
    // The return has been loaded by this point, and it stays loaded in view mode although the
    // result is false.
    if (modo == Modo::Alterar && situacao == QLatin1String("F")) {
        m_modo = Modo::Visualizar;
        return recusar(QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
    }
    return true;
}

// Replaces the header fields and the lines with what is stored, so an edit to a header member that
// has not gone through gravarCabecalho is lost. Without a header row the header members keep their
// values, while the lines are still cleared.
void DevolucaoLogica::recarregar()
{
    QSqlQuery h = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.FK_VENDA, DM.FK_CLIENTE, DM.FK_VENDEDOR, DM.FKEMPRESA, DM.DATA, DM.OBS, DM.SITUACAO, "
                       "DM.TIPO_DEVOLUCAO, CAST(COALESCE(DM.TOTAL, 0) AS VARCHAR(30)), PES.RAZAO, VE.NOME "
                       "FROM DEVOLUCAO_MASTER DM LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_CLIENTE "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = DM.FK_VENDEDOR WHERE DM.CODIGO = ?"),
        {codigo});
    if (h.next()) {
        venda = h.value(0).toInt();
        vendaDigitada = venda > 0 ? QString::number(venda) : QString();
        cliente = h.value(1).toInt();
        vendedor = h.value(2).toInt();
        empresa = h.value(3).toInt();
        data = h.value(4).toDate();
        obs = h.value(5).toString();
        situacao = h.value(6).toString().trimmed();
        tipo = h.value(7).toString().trimmed();
        total = dinheiroDe(h.value(8));
        nomeCliente = h.value(9).toString();
        nomeVendedor = h.value(10).toString();
    }
    h.finish();
    m_linhas.clear();
    // ITEM follows the order of the sale, and the key settles repeated item numbers, so an index
    // into m_linhas means the same line after a reload.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DD.CODIGO, DD.ITEM, DD.FK_PRODUTO, DD.FK_GRADE, DD.FK_DEVOLUCAO_ITEM, P.DESCRICAO, "
                       "CAST(COALESCE(DD.QTD_VENDIDA, 0) AS VARCHAR(30)), CAST(COALESCE(DD.QTD, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(DD.PRECO, 0) AS VARCHAR(30)), CAST(COALESCE(DD.TOTAL, 0) AS VARCHAR(30)) "
                       "FROM DEVOLUCAO_DETALHE DD LEFT JOIN PRODUTO P ON P.CODIGO = DD.FK_PRODUTO "
                       "WHERE DD.FK_DEVOLUCAO = ? ORDER BY DD.ITEM, DD.CODIGO"),
        {codigo});
    while (q.next()) {
        LinhaDevolucao l;
        l.codigo = q.value(0).toInt();
        l.item = q.value(1).toInt();
        l.produto = q.value(2).toInt();
        l.grade = q.value(3).toInt();
        l.itemVenda = q.value(4).toInt();
        l.descricao = q.value(5).toString();
        l.qtdVendida = dinheiroDe(q.value(6));
        l.qtd = dinheiroDe(q.value(7));
        l.preco = dinheiroDe(q.value(8));
        l.total = dinheiroDe(q.value(9));
        m_linhas << l;
    }
}

// Writes the header from the members, creating the row the first time and updating it afterwards,
// since the match is on CODIGO. Keys of 0 are stored as null, meaning no sale, customer or
// salesperson, and the note is cut to 50 characters in capitals. It opens no transaction of its
// own; the callers here run it inside theirs.
void DevolucaoLogica::gravarCabecalho()
{
    m_dados.Conexao.executar(
        QStringLiteral("UPDATE OR INSERT INTO DEVOLUCAO_MASTER (CODIGO, FK_VENDA, FK_CLIENTE, FK_VENDEDOR, FKEMPRESA, DATA, OBS, "
                       "SITUACAO, TIPO_DEVOLUCAO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2))) MATCHING (CODIGO)"),
        {codigo, venda > 0 ? QVariant(venda) : QVariant(), cliente > 0 ? QVariant(cliente) : QVariant(),
         vendedor > 0 ? QVariant(vendedor) : QVariant(), empresa, data, obs.toUpper().left(50), situacao,
         tipo.isEmpty() ? QVariant() : QVariant(tipo), dec(total)});
}

// Recomputes the sum over the returns of the line instead of adding or subtracting a difference,
// so running it twice does no harm. Open returns count as well as closed ones. It has to run after
// the return line was changed or deleted, and gives 0 once none is left.
void DevolucaoLogica::recalcularDevolvido(int itemVenda)
{
    m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_DETALHE SET QTD_DEVOLVIDA = COALESCE((SELECT SUM(QTD) FROM DEVOLUCAO_DETALHE "
                                            "WHERE FK_DEVOLUCAO_ITEM = ?), 0) WHERE CODIGO = ?"),
                             {itemVenda, itemVenda});
}

// Takes the total from the stored lines, so it must follow their change; writing the header with
// it also saves the other header members.
void DevolucaoLogica::recalcularTotal()
{
    total = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(TOTAL), 0) AS VARCHAR(30)) FROM DEVOLUCAO_DETALHE WHERE FK_DEVOLUCAO = ?"), {codigo}));
    gravarCabecalho();
}

bool DevolucaoLogica::importarVenda()
{
    if (!editavel())
        return false;
    const QString texto = vendaDigitada.trimmed();
    if (texto.isEmpty())
        return recusar(QStringLiteral("Digite o número da venda"));
    bool ok = false;
    const int numero = texto.toInt(&ok);
    const QString naoEncontrada = QStringLiteral("Venda não encontrada ou não está  Finalizada!");
    if (!ok)
        return recusar(naoEncontrada);
    try {
        m_dados.Conexao.emTransacao([&] {
            // Another terminal's return of the same sale waits for this one (and the other way).
            QSqlQuery v = m_dados.Conexao.executar(QStringLiteral("SELECT FK_VENDEDOR, ID_CLIENTE, FKEMPRESA FROM VENDAS_MASTER "
                                                                  "WHERE CODIGO = ? AND SITUACAO = 'F' AND FKEMPRESA = ? WITH LOCK"),
                                                   {numero, m_dados.idEmpresa});
            // Refusals are thrown, not returned: a return would merely leave the lambda, while the
            // exception undoes the transaction and reaches the handler below.
            if (!v.next())
                throw RecusaDevolucao(naoEncontrada);
            const int vend = v.value(0).toInt(), cli = v.value(1).toInt(), emp = v.value(2).toInt();
            v.finish();
            // What a re-import resets does not count as returned.
            const Currency saldo = dinheiroDe(m_dados.Conexao.valor(
                QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(VD.QTD, 0) - COALESCE((SELECT SUM(DD.QTD) FROM DEVOLUCAO_DETALHE DD "
                               "WHERE DD.FK_DEVOLUCAO_ITEM = VD.CODIGO AND DD.FK_DEVOLUCAO <> ?), 0)), 0) AS VARCHAR(30)) "
                               "FROM VENDAS_DETALHE VD WHERE VD.FKVENDA = ?"),
                {codigo, numero}));
            // The balance is summed over the whole sale: with lines of 5 and 2 sold and 5 already
            // on other returns, 2 are left and the import goes on.
            if (saldo <= Currency())
                throw RecusaDevolucao(QStringLiteral("Venda já foi devolvida integralmente!"));
            // Lines of another sale imported before into this return go, and their sale lines
            // get their returned quantity back.
            QList<int> antigas;
            // The keys must be collected before the DELETE, because afterwards nothing links this
            // return to those sale lines.
            QSqlQuery o = m_dados.Conexao.executar(
                QStringLiteral("SELECT DD.FK_DEVOLUCAO_ITEM FROM DEVOLUCAO_DETALHE DD JOIN VENDAS_DETALHE VD ON VD.CODIGO = DD.FK_DEVOLUCAO_ITEM "
                               "WHERE DD.FK_DEVOLUCAO = ? AND VD.FKVENDA <> ?"),
                {codigo, numero});
            while (o.next())
                antigas << o.value(0).toInt();
            o.finish();
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_DETALHE DD WHERE DD.FK_DEVOLUCAO = ? AND NOT EXISTS "
                                                    "(SELECT 1 FROM VENDAS_DETALHE VD WHERE VD.CODIGO = DD.FK_DEVOLUCAO_ITEM AND VD.FKVENDA = ?)"),
                                     {codigo, numero});
            // After the DELETE, so that the removed lines no longer enter the sums.
            for (int a : antigas)
                recalcularDevolvido(a);

            // Assigned before gravarCabecalho, which reads the members. The refusals above have
            // passed by now, so a refused import leaves these values alone.
            venda = numero;
            vendedor = vend;
            cliente = cli;
            empresa = emp;
            gravarCabecalho();

            struct Item {
                int codigo, produto, item, grade;
                Quantidade qtd, resta;
                Currency total;
            };
            QList<Item> itens;
            QSqlQuery d = m_dados.Conexao.executar(
                QStringLiteral("SELECT VD.CODIGO, VD.ID_PRODUTO, VD.ITEM, VD.FK_GRADE, CAST(COALESCE(VD.QTD, 0) AS VARCHAR(30)), "
                               "CAST(COALESCE(VD.QTD, 0) - COALESCE((SELECT SUM(DD.QTD) FROM DEVOLUCAO_DETALHE DD "
                               "WHERE DD.FK_DEVOLUCAO_ITEM = VD.CODIGO AND DD.FK_DEVOLUCAO <> ?), 0) AS VARCHAR(30)), "
                               "CAST(COALESCE(VD.TOTAL, 0) AS VARCHAR(30)) FROM VENDAS_DETALHE VD WHERE VD.FKVENDA = ? "
                               "ORDER BY VD.ITEM, VD.CODIGO"),
                {codigo, numero});
            while (d.next())
                itens.append({d.value(0).toInt(), d.value(1).toInt(), d.value(2).toInt(), d.value(3).toInt(), dinheiroDe(d.value(4)),
                              dinheiroDe(d.value(5)), dinheiroDe(d.value(6))});
            d.finish();
            // A sale line of 4 units with a net total of 190.00 gives a unit price of 47.50,
            // whatever its list price was. Lines that other returns have used up are skipped, so
            // they bring no new row here.
            for (const Item& it : itens) {
                if (it.resta <= Currency())
                    continue;
                // The unit value net of the line's discount and surcharge.
                const Currency preco = it.qtd > Currency() ? dividir(it.total, it.qtd, Arredondamento::ABNT, 2) : Currency();
                // A repeated import finds the line it made before and reuses its key; the
                // statement below then updates that row instead of adding a second one for the
                // same sale line.
                const QVariant existente = m_dados.Conexao.valor(
                    QStringLiteral("SELECT CODIGO FROM DEVOLUCAO_DETALHE WHERE FK_DEVOLUCAO = ? AND FK_DEVOLUCAO_ITEM = ?"),
                    {codigo, it.codigo});
                const int chave = existente.isValid() ? existente.toInt() : m_dados.Numerador(QStringLiteral("DEVOLUCAO_DETALHE"));
                // QTD_VENDIDA receives what is still returnable, not what was sold: 10 sold with 3
                // on other returns stores 7, which becomes the ceiling in salvarLinha. Quantity
                // and total restart at 0, so importing again discards the quantities typed earlier
                // for these lines.
                m_dados.Conexao.executar(
                    QStringLiteral("UPDATE OR INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_DEVOLUCAO_ITEM, ITEM, FK_PRODUTO, FK_GRADE, "
                                   "QTD_VENDIDA, QTD, PRECO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), 0, "
                                   "CAST(? AS NUMERIC(18,2)), 0) MATCHING (CODIGO)"),
                    {chave, codigo, it.codigo, it.item, it.produto, it.grade > 0 ? QVariant(it.grade) : QVariant(), dec(it.resta, 3),
                     dec(preco)});
                // The quantity was just reset to 0, so whatever this return had counted on the
                // sale line is released.
                recalcularDevolvido(it.codigo);
            }
            recalcularTotal();
        });
    } catch (const RecusaDevolucao& r) {
        // A return still without a header row has nothing to read back, so the reload is skipped
        // and what is on the screen stays.
        if (m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM DEVOLUCAO_MASTER WHERE CODIGO = ?"), {codigo}).isValid())
            recarregar();
        return recusar(r.mensagem());
    }
    recarregar();
    return true;
}

bool DevolucaoLogica::salvarLinha(int indice, Quantidade qtd, Currency preco)
{
    if (!editavel() || indice < 0 || indice >= m_linhas.size())
        return false;
    // A reference into m_linhas, valid until recarregar clears the list; nothing may use it after
    // that call.
    LinhaDevolucao& l = m_linhas[indice];
    const QString acima = QStringLiteral("Quantidade Devolvida não pode ser maior que Quantidade");
    if (qtd < Currency())
        return recusar(QStringLiteral("Quantidade Devolvida não pode ser negativa"));
    // A quick test against the loaded ceiling, which spares a transaction. Zero is accepted and
    // leaves the line in place with a total of 0.
    if (qtd > l.qtdVendida)
        return recusar(acima);
    try {
        m_dados.Conexao.emTransacao([&] {
            // Another return saved meanwhile counts: the sale line is locked and read again.
            m_dados.Conexao.valorTravado(QStringLiteral("SELECT CODIGO FROM VENDAS_DETALHE WHERE CODIGO = ? WITH LOCK"), {l.itemVenda});
            // The ceiling on the screen dates from the import; another return may have taken part
            // of it since. If 7 were left then and another terminal saved 4, anything above 3 is
            // refused here.
            if (qtd > restanteDaLinha(m_dados, l.itemVenda, codigo))
                throw RecusaDevolucao(acima);
            gravarCabecalho();
            // The line total is rounded once to cents: 1.250 at 19.90 is 24.875 and becomes 24.88.
            m_dados.Conexao.executar(QStringLiteral("UPDATE DEVOLUCAO_DETALHE SET QTD = CAST(? AS NUMERIC(18,3)), PRECO = CAST(? AS NUMERIC(18,2)), "
                                                    "TOTAL = CAST(? AS NUMERIC(15,2)) WHERE CODIGO = ?"),
                                     {dec(qtd, 3), dec(preco), dec(multiplicar(preco, qtd, Arredondamento::ABNT, 2)), l.codigo});
            // The order matters: the line is stored first, then the sale line's returned quantity
            // and the header total are derived from it.
            recalcularDevolvido(l.itemVenda);
            recalcularTotal();
        });
    } catch (const RecusaDevolucao& r) {
        return recusar(r.mensagem());
    }
    recarregar();
    return true;
}

bool DevolucaoLogica::excluirLinha(int indice)
{
    if (!editavel() || indice < 0 || indice >= m_linhas.size())
        return false;
    // A copy, because the sale line's key is still needed after the row is gone, to give its
    // quantity back.
    const LinhaDevolucao l = m_linhas[indice];
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_DETALHE WHERE CODIGO = ?"), {l.codigo});
        recalcularDevolvido(l.itemVenda);
        recalcularTotal();
    });
    recarregar();
    return true;
}

bool DevolucaoLogica::gravar()
{
    if (!editavel())
        return false;
    if (m_linhas.isEmpty())
        return recusar(QStringLiteral("Informe os Itens da Devolução!"));
    // Writes the header alone, as importing and editing have already stored the lines. The
    // situation does not change, so the return can still be edited.
    m_dados.Conexao.emTransacao([&] { gravarCabecalho(); });
    m_dialogos.mensagem(QStringLiteral("Devolução salva com sucesso!"));
    return true;
}

// Settles the return in one transaction: the locks and refusals come first, then stock, then
// instalments or cash, and the closing of the header last. A refusal or failure at any step undoes
// the whole, and the members are re-read to match.
bool DevolucaoLogica::finalizar()
{
    if (!editavel())
        return false;
    if (m_linhas.isEmpty())
        return recusar(QStringLiteral("Informe os Itens da Devolução!"));
    if (tipo.trimmed().isEmpty())
        return recusar(QStringLiteral("Selecione o Tipo de Devolução!"));
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR DEVOLUÇÃO?")))
        return false;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The situation in memory may be old. Reading it under a lock makes a second terminal
            // wait and then find 'F', so the same return does not enter stock twice.
            const QVariant s = m_dados.Conexao.valorTravado(
                QStringLiteral("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ? WITH LOCK"), {codigo});
            if (s.isValid() && s.toString().trimmed() == QLatin1String("F"))
                throw RecusaDevolucao(QStringLiteral("Devolução FINALIZADA não pode ser alterada!"));
            // Two returns of the same sale settle one after the other.
            m_dados.Conexao.valorTravado(QStringLiteral("SELECT CODIGO FROM VENDAS_MASTER WHERE CODIGO = ? WITH LOCK"), {venda});
            gravarCabecalho();
            // The limits below compare with total, so it is first brought in line with the stored
            // lines.
            recalcularTotal();

            if (tipo == kEstornaParcela) {
                // One instalment of any state is enough here; whether the open ones cover the
                // amount is tested further down, for partial returns.
                if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM CRECEBER CR WHERE CR.FK_VENDA = ?"), {venda}).isValid())
                    throw RecusaDevolucao(QStringLiteral("Não existe Lançamento em Contas a Receber p/ esta Venda!"));
            } else if (tipo == kDevolveDinheiro) {
                const Currency pago = dinheiroDe(m_dados.Conexao.valor(
                    QStringLiteral("SELECT CAST(COALESCE(DINHEIRO - TROCO, 0) AS VARCHAR(30)) FROM VENDAS_MASTER WHERE CODIGO = ?"), {venda}));
                if (pago <= Currency())
                    throw RecusaDevolucao(QStringLiteral("Venda não foi feita em Dinheiro!"));
                // What earlier returns of the sale already gave back in cash.
                const Currency devolvido = dinheiroDe(m_dados.Conexao.valor(
                    QStringLiteral("SELECT CAST(COALESCE(SUM(C.SAIDA), 0) AS VARCHAR(30)) FROM CAIXA C JOIN DEVOLUCAO_MASTER DM "
                                   "ON DM.CODIGO = C.FK_DEVOLUCAO WHERE DM.FK_VENDA = ? AND DM.CODIGO <> ? AND C.TIPO_MOVIMENTO = 'DE'"),
                    {venda, codigo}));
                const Currency limite = pago - devolvido;
                // The cash kept from the sale is what was handed over less the change. With 100.00
                // given, 20.00 of change and 30.00 refunded by an earlier return, up to 50.00 can
                // go back, and 60.00 is refused. The message shows 0 when the limit is negative.
                if (total > limite)
                    throw RecusaDevolucao(QStringLiteral("Valor devolvido maior do que o valor pago em dinheiro R$")
                                          + rotinas::FormatFloatV(limite > Currency() ? limite : Currency()));
            } else if (tipo != kTrocaMercadoria) {
                // An exchange of goods passes without a money check, since it reaches neither the
                // instalment nor the cash steps below. Any other text in tipo is refused.
                throw RecusaDevolucao(QStringLiteral("Selecione o Tipo de Devolução!"));
            }

            // Each difference is zero or negative, because salvarLinha keeps the quantity within
            // the ceiling, so one line cannot make up for another: 5 of 5 and 2 of 2 sum to 0,
            // while 5 of 5 and 1 of 2 sum to -1.
            const bool integral = dinheiroDe(m_dados.Conexao.valor(
                                      QStringLiteral("SELECT CAST(COALESCE(SUM(QTD - QTD_VENDIDA), 0) AS VARCHAR(30)) FROM DEVOLUCAO_DETALHE "
                                                     "WHERE FK_DEVOLUCAO = ?"),
                                      {codigo}))
                == Currency();
            if (tipo == kEstornaParcela && !integral) {
                const Currency aberto = dinheiroDe(m_dados.Conexao.valor(
                    QStringLiteral("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FK_VENDA = ? AND VL_RESTANTE > 0"),
                    {venda}));
                // Establishes what estornarParcelas requires, over the same open rows that it will
                // walk. It runs before the stock is touched, so the user gets a refusal with the
                // available balance.
                if (total > aberto)
                    throw RecusaDevolucao(QStringLiteral("Valor da devolução maior do que o saldo em aberto das parcelas desta venda R$")
                                          + rotinas::FormatFloatV(aberto));
            }

            compras::comEstoque(m_dados, [&](TDMEstoque& e) {
                // Works from the lines in memory, which match the tables because importing, saving
                // and deleting a line each end in recarregar. Imported lines left at 0 move
                // nothing.
                for (const LinhaDevolucao& l : std::as_const(m_linhas)) {
                    if (l.qtd <= Currency())
                        continue;
                    e.AtualizaEstoque(l.produto, u'E', u'R', Quantidade(), l.qtd);
                    e.AtualizaGrade(l.produto, l.grade, Currency(), u'E', l.qtd);
                    e.AtualizaComposicao(l.produto, u'E', u'R', Quantidade(), l.qtd);
                }
            });

            if (tipo == kEstornaParcela && integral) {
                // Instalments without any receipt disappear; those partly paid must survive, as
                // their receipts refer to them, and are handled by the next statement.
                m_dados.Conexao.executar(QStringLiteral("DELETE FROM CRECEBER CR WHERE CR.FK_VENDA = ? AND COALESCE(CR.VRECEBIDO, 0) = 0"), {venda});
                // A partly paid instalment is closed at what was received: 100.00 with 60.00 paid
                // becomes 60.00 with nothing open.
                m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER CR SET CR.VL_RESTANTE = 0, CR.VALOR = CR.VRECEBIDO "
                                                        "WHERE CR.FK_VENDA = ? AND CR.VRECEBIDO > 0 AND CR.VL_RESTANTE > 0"),
                                         {venda});
            } else if (tipo == kEstornaParcela) {
                estornarParcelas(m_dados, venda, total);
            } else if (tipo == kDevolveDinheiro) {
                QSqlQuery e = m_dados.Conexao.executar(
                    QStringLiteral("SELECT ID_PLANO_CONTA_DEVOLUCAO, ID_CAIXA_GERAL, COD_FPG_DINHEIRO FROM EMPRESA WHERE CODIGO = ?"), {empresa});
                // They stay null when the company has no row, and the cash entry is then written
                // without plan, account and payment method.
                QVariant plano, conta, fpg;
                if (e.next()) {
                    plano = e.value(0);
                    conta = e.value(1);
                    fpg = e.value(2);
                }
                e.finish();
                // The refund is an outgoing entry dated today. Its FK_DEVOLUCAO and the type 'DE'
                // are what the cash limit above sums for later returns of the same sale, so
                // changing either here means changing that query too.
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, "
                                   "ID_USUARIO, FKPLANO, FKCONTA, FPG, FK_DEVOLUCAO, TRANSFERENCIA, TIPO_MOVIMENTO) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, 0, 'DE')"),
                    {m_dados.Numerador(QStringLiteral("CAIXA")), QDate::currentDate(), QTime::currentTime(), QDate::currentDate(), empresa,
                     QString::number(venda), QString(QStringLiteral("DEVOLUÇÃO DA VENDA Nº") + QString::number(venda)), dec(total),
                     m_dados.idUsuario, plano, conta, fpg, codigo});
            }

            // Set late because the earlier header writes in this transaction must still store the
            // open situation. If something fails after this, the reload in the handlers takes the
            // member back to the stored value.
            situacao = QStringLiteral("F");
            gravarCabecalho();
            // Must come after the test for a whole return, which counts the lines left at 0 as not
            // returned; removed earlier, they would make a partial return look complete.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM DEVOLUCAO_DETALHE WHERE QTD = 0 AND FK_DEVOLUCAO = ?"), {codigo});
        });
    } catch (const RecusaDevolucao& r) {
        recarregar();
        return recusar(r.mensagem());
    } catch (...) {
        // The database has been rolled back but members such as situacao and total may already
        // have moved on, so they are re-read before the failure goes to the caller.
        recarregar();
        throw;
    }
    recarregar();
    return true;
}

namespace {

// Decides, for the column being searched, both which characters may be typed and which condition
// localiza builds.
enum class FiltroDevolucao {
    Numero,
    Nenhum,
    Nome,
    Valor
};
struct ColunaDevolucao {
    const char* titulo;
    const char* campo;
    FiltroDevolucao filtro;
};
// m_coluna indexes this table, and the headings are built from it too, so a column is added or
// moved here and both follow. The campo texts go straight into the SQL as filter and sort
// expression, which is why they must be fixed names and not input.
const ColunaDevolucao kColunasDevolucao[] = {
    {"Código", "DM.CODIGO", FiltroDevolucao::Numero},
    {"NºVenda", "DM.FK_VENDA", FiltroDevolucao::Numero},
    {"Data", "DM.DATA", FiltroDevolucao::Nenhum},
    {"Cliente", "PES.RAZAO", FiltroDevolucao::Nome},
    {"Vendedor", "VE.NOME", FiltroDevolucao::Nome},
    {"Tipo", "DM.TIPO_DEVOLUCAO", FiltroDevolucao::Nome},
    {"Total", "DM.TOTAL", FiltroDevolucao::Valor},
};

} // namespace

// The list starts on the first of the current month: on the 17th, 1 - 17 goes back 16 days.
DevolucoesLogica::DevolucoesLogica(TDados& dados, Dialogos& dialogos)
    : ListaPesquisa(titulosBase())
    , inicio(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
    , fim(QDate::currentDate())
    , m_dados(dados)
    , m_dialogos(dialogos)
{
}

QStringList DevolucoesLogica::titulosBase()
{
    return titulosDasColunas(kColunasDevolucao);
}

// Amounts accept a comma as the decimal mark; repeated commas pass here and are dealt with in
// localiza.
bool DevolucoesLogica::aceitaCaractere(QChar c) const
{
    const FiltroDevolucao f = kColunasDevolucao[m_coluna].filtro;
    if (f == FiltroDevolucao::Numero)
        return c.isDigit();
    if (f == FiltroDevolucao::Valor)
        return c.isDigit() || c == u',';
    return true;
}

void DevolucoesLogica::cliqueTitulo(int coluna)
{
    if (!escolherColuna(coluna))
        return;
    // The text typed for one column may not suit another, such as a name under a numeric key, so
    // the search restarts empty.
    m_texto.clear();
    localiza();
}

void DevolucoesLogica::carregarDireitos()
{
    // The menu key is set first because Habilitacoes is called with it, and direitosDaTela comes
    // after both as it works from m_dados.
    m_dados.aMenu = QStringLiteral("MNDevoluodeMercadoria");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmDevolucao"));
    const Direitos d = direitosDaTela(m_dados);
    podeIncluir = d.incluir;
    podeEditar = d.editar;
}

void DevolucoesLogica::localiza()
{
    // The condition and its parameters grow side by side; each placeholder added to the text needs
    // its value appended at the same moment, since they are matched by position.
    QString where = QStringLiteral(" WHERE DM.FKEMPRESA = ? AND DM.DATA >= ? AND DM.DATA <= ?");
    QVariantList p {m_dados.idEmpresa, inicio, fim};
    const ColunaDevolucao& c = kColunasDevolucao[m_coluna];
    if (!m_texto.isEmpty()) {
        switch (c.filtro) {
        case FiltroDevolucao::Numero: {
            bool ok = false;
            // Digits beyond the range of int fail to convert; the condition then becomes one that
            // is never true, so the list comes out empty instead of unfiltered.
            const int n = m_texto.toInt(&ok);
            where += ok ? QStringLiteral(" AND ") + QString::fromLatin1(c.campo) + QStringLiteral(" = ?") : QStringLiteral(" AND 1 = 0");
            if (ok)
                p << n;
            break;
        }
        case FiltroDevolucao::Nome:
            where += QStringLiteral(" AND UPPER(") + QString::fromLatin1(c.campo) + QStringLiteral(") LIKE ? ESCAPE '\\'");
            // Matches from the start of the name, or anywhere in it when pesquisaPorParte is on.
            // literalLike goes with the ESCAPE clause, so a typed % is looked for as a character
            // and does not act as a wildcard.
            p << QString((pessoas::pesquisaPorParte(m_dados) ? QStringLiteral("%") : QString()) + literalLike(m_texto) + u'%');
            break;
        case FiltroDevolucao::Valor:
            // Finds totals from the typed value upwards: 100 lists returns of 100.00 and more.
            // Text that is not a number, or has two commas, lists nothing.
            if (const std::optional<Currency> v = pos::lerNumero(m_texto); v && m_texto.count(u',') <= 1) {
                where += QStringLiteral(" AND DM.TOTAL >= CAST(? AS NUMERIC(18,2))");
                p << v->toString(2);
            } else {
                where += QStringLiteral(" AND 1 = 0");
            }
            break;
        case FiltroDevolucao::Nenhum: break;
        }
    }
    // For another value of aba no condition is added, so returns of any situation are listed.
    if (aba == AbaDevolucao::Aberta)
        where += QStringLiteral(" AND DM.SITUACAO = 'A'");
    else if (aba == AbaDevolucao::Fechada)
        where += QStringLiteral(" AND DM.SITUACAO = 'F'");
    // The direction applies to the chosen column alone; the key then orders equal values, so that
    // rows keep their places between searches.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.CODIGO, DM.FK_VENDA, DM.DATA, PES.RAZAO, VE.NOME, DM.TIPO_DEVOLUCAO, DM.SITUACAO, "
                       "CAST(COALESCE(DM.TOTAL, 0) AS VARCHAR(30)) FROM DEVOLUCAO_MASTER DM "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = DM.FK_VENDEDOR LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_CLIENTE")
            + where + QStringLiteral(" ORDER BY ") + QString::fromLatin1(c.campo)
            + (m_descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + QStringLiteral(", DM.CODIGO"),
        p);
    QList<LinhaListaDevolucao> linhas;
    while (q.next()) {
        LinhaListaDevolucao l;
        l.codigo = q.value(0).toInt();
        l.venda = q.value(1).toInt();
        l.data = q.value(2).toDate();
        l.cliente = q.value(3).toString();
        l.vendedor = q.value(4).toString();
        l.tipo = q.value(5).toString();
        l.situacao = q.value(6).toString().trimmed();
        l.total = dinheiroDe(q.value(7));
        linhas << l;
    }
    definirLinhas(linhas);
}

estoque::PedidoRelatorio DevolucoesLogica::relatorio(bool bobina) const
{
    estoque::PedidoRelatorio r;
    r.modelo = bobina ? QStringLiteral("RelDevolucao80mm") : QStringLiteral("RelDevolucao");
    // Without a current row the key is 0 and the queries run with it, so callers should make sure
    // of a row first, as imprimir does.
    const int codigo = corrente() ? corrente()->codigo : 0;
    QSqlQuery m = m_dados.Conexao.executar(
        QStringLiteral("SELECT DM.*, PES.RAZAO, PES.CNPJ, VE.NOME VENDEDOR FROM DEVOLUCAO_MASTER DM "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = DM.FK_VENDEDOR LEFT JOIN PESSOA PES ON PES.CODIGO = DM.FK_CLIENTE "
                       "WHERE DM.CODIGO = ? AND DM.FKEMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPV"), m));
    QSqlQuery i = m_dados.Conexao.executar(
        QStringLiteral("SELECT DD.*, P.DESCRICAO, P.UNIDADE FROM DEVOLUCAO_DETALHE DD LEFT JOIN PRODUTO P ON P.CODIGO = DD.FK_PRODUTO "
                       "WHERE DD.FK_DEVOLUCAO = ? ORDER BY DD.ITEM, DD.CODIGO"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), i));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    return r;
}

bool DevolucoesLogica::imprimir(bool bobina)
{
    const LinhaListaDevolucao* l = corrente();
    if (!l)
        return false;
    // The situation is read again because the list may have been loaded before another terminal
    // changed the return.
    const QString situacao = m_dados.Conexao
                                 .valor(QStringLiteral("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                        {l->codigo, m_dados.idEmpresa})
                                 .toString()
                                 .trimmed();
    if (situacao != QLatin1String("F")) {
        m_dialogos.mensagem(QStringLiteral("Só é permitido a impressão de Devolução Fechada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // With no callback set, nothing is shown and the result is still true, since it reports that
    // printing was allowed.
    if (mostrarRelatorio)
        mostrarRelatorio(relatorio(bobina));
    return true;
}

} // namespace quorel::vendas
