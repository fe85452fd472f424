/*
 * Builds the SQL for a company's list of sales from the chosen column, the typed text and the two
 * tabs, then acts on the current row: it cancels the sale, prints it on the roll, or prepares its
 * report for the screen or for e-mail. The rows come from localiza, which opening, title clicks
 * and refreshing run. The actions go by the row's code and query the database again, so a row
 * serves mainly to select a sale. Cancelling checks the same refusals twice, before the questions
 * and again with the sale locked, because another terminal may act in between. Amounts leave SQL
 * as text and become Currency through dinheiroDe.
 */
#include "sales/pedidos_venda.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/data/fontes_estoque.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "app/shell/supervisor.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/like.h"
#include "pos/printing/impressao.h"
#include "pos/printing/pedido_impressao.h"
#include "pos/sale/precos.h"
#include "report/ui/adaptador.h"
#include "sales/orcamentos.h"
#include "sales/relatorios_comum.h"
#include "stock/purchases/lista_compras.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <utility>

namespace quorel::vendas {

namespace {

// How localiza uses the typed text: Numero matches the code exactly, Nome matches the start of the
// name, Valor sets a minimum total, and Nenhum ignores the text.
enum class FiltroVenda {
    Numero,
    Nenhum,
    Nome,
    Valor
};
// One list column. The text of campo is pasted into the SQL of the filter and the ordering, so it
// must stay a constant of this table and not come from input.
struct ColunaVenda {
    const char* titulo;
    const char* campo; // null: no order clause of its own
    FiltroVenda filtro;
};
// The customer's and the salesperson's names are read per listed sale rather than joined: a week's
// sorted list then carries only the sale's own columns through the sort (twice as fast).
constexpr char kClienteVenda[] = "(SELECT PES.RAZAO FROM PESSOA PES WHERE PES.CODIGO = PV.ID_CLIENTE)";
// A scalar subquery without a match gives NULL, so a sale with no salesperson or customer stays in
// the list with a blank name, as a left join would leave it.
constexpr char kVendedorVenda[] = "(SELECT VE.NOME FROM VENDEDORES VE WHERE VE.CODIGO = PV.FK_VENDEDOR)";
// m_coluna indexes this table and titulosBase takes the titles from it, so the row order is the
// column order on screen. Moving a row moves its title, filter and ordering together.
const ColunaVenda kColunasVenda[] = {
    {"Número", "PV.CODIGO", FiltroVenda::Numero},
    {"Data", "PV.DATA_EMISSAO", FiltroVenda::Nenhum},
    {"Cliente", kClienteVenda, FiltroVenda::Nome},
    {"Vendedor", kVendedorVenda, FiltroVenda::Nome},
    {"Total", "PV.TOTAL", FiltroVenda::Valor},
    {"Situação", nullptr, FiltroVenda::Nenhum},
    {"Tipo", nullptr, FiltroVenda::Nenhum},
};

const char* const kSituacaoDaAbaVenda[] = {nullptr, "A", "G", "F", "C"};

// Ends in a line break so that the reason appended by each refusal starts on its own line.
const QString kNaoCancela = QStringLiteral("Venda não pode ser cancelada!\n");

// The refusals that hold whoever asks: checked before the questions and again under the lock.
void conferirCancelamento(TDados& dados, int venda, const QString& situacao)
{
    // The comparison is exact, so callers pass the status already trimmed; a padded "C " would get
    // past this refusal.
    if (situacao == QLatin1String("C"))
        throw Erro(QStringLiteral("Pedido de Venda já está CANCELADO!"));
    // A sum above zero refuses: instalments with 0.00 and 10.00 received give 10.00. A sale
    // without instalments sums to NULL, which COALESCE turns into 0, and it passes.
    if (dinheiroDe(dados.Conexao.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(VRECEBIDO), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FK_VENDA = ?"),
                                       {venda}))
        > Currency())
        throw Erro(kNaoCancela + QStringLiteral("Existem parcelas recebidas desta venda!"));
    // An NFC-e counts as issued unless it is still being typed ('G') or was never sent ('O').
    if (dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM NFCE_MASTER WHERE FK_VENDA = ? AND SITUACAO <> 'G' AND SITUACAO <> 'O' "
                                           "AND NUMERO > 0"),
                            {venda})
            .isValid())
        throw Erro(kNaoCancela + QStringLiteral("Existe NFC-e emitida para esta venda!"));
    // The sale is linked on the return's master row and the quantities are on its detail rows,
    // hence the join. A return with no quantity sums to 0 and does not block.
    if (dinheiroDe(dados.Conexao.valor(QStringLiteral("SELECT CAST(COALESCE(SUM(DD.QTD), 0) AS VARCHAR(30)) FROM DEVOLUCAO_DETALHE DD "
                                                      "JOIN DEVOLUCAO_MASTER DM ON DM.CODIGO = DD.FK_DEVOLUCAO WHERE DM.FK_VENDA = ?"),
                                       {venda}))
        > Currency())
        throw Erro(kNaoCancela + QStringLiteral("Existe Devolução para esta venda!"));
}

} // namespace

QString textoSituacaoVenda(const QString& s)
{
    // Trimmed because a fixed-width column can hand the letter over with trailing blanks. A null
    // value becomes an empty text and falls through to the blank result.
    const QString c = s.trimmed();
    if (c == QLatin1String("A"))
        return QStringLiteral("ABERTO");
    if (c == QLatin1String("X"))
        return QStringLiteral("EM ABERTO");
    if (c == QLatin1String("G"))
        return QStringLiteral("GRAVADO");
    if (c == QLatin1String("F"))
        return QStringLiteral("FECHADO");
    if (c == QLatin1String("C"))
        return QStringLiteral("CANCELADO");
    return {};
}

QString textoTipoVenda(const QString& t)
{
    const QString c = t.trimmed();
    if (c == QLatin1String("P"))
        return QStringLiteral("PEDIDO");
    if (c == QLatin1String("V"))
        return QStringLiteral("VENDA");
    return {};
}

// The order inside the transaction matters: the sale is locked, the refusals are checked on the
// locked status, then the status, the financial side and the stock are changed. An exception at
// one of these steps leaves the lambda before the later ones run.
EstornoVenda cancelarVenda(TDados& dados, int venda)
{
    // Declared outside the lambda so that the result of the reversal is still there once the
    // transaction has ended.
    EstornoVenda estorno;
    dados.Conexao.emTransacao(
        [&] {
        // WITH LOCK holds the sale's row until the transaction ends, so no other terminal can
        // change its status between this read and the update. The company is part of the
        // condition: another company's sale comes back as not found.
        const QVariant s = dados.Conexao.valorTravado(
            QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ? AND FKEMPRESA = ? WITH LOCK"), {venda, dados.idEmpresa});
        if (!s.isValid())
            throw Erro(QStringLiteral("Venda não encontrada!"));
        conferirCancelamento(dados, venda, s.toString().trimmed());
        dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ?"), {venda});
        estorno = dados.EstornaFinanceiro(venda);
        // The item values needed for the reversal, held in memory so that the query can be closed
        // before the stock is touched. moveu carries the 1 or 0 computed by the IIF.
        struct Linha {
            int produto, grade, serial;
            Quantidade qtd;
            bool moveu;
        };
        // Only what the sale took from stock comes back: an item brought from a service order
        // moved its stock with the order, which still holds it.
        QList<Linha> linhas;
        // The condition telling whether an item took stock comes from the shared stock source for
        // "VENDA", not from a copy written here, so the reversal follows the same rule as the
        // balance. arg puts it in place of %1, while the sale's code stays a bound parameter.
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT I.ID_PRODUTO, I.FK_GRADE, I.ID_SERIAL, CAST(COALESCE(I.QTD, 0) AS VARCHAR(30)), IIF(%1, 1, 0) "
                           "FROM VENDAS_DETALHE I WHERE I.FKVENDA = ? ORDER BY I.ITEM, I.CODIGO")
                .arg(QLatin1String(estoque::fonteDoDocumento(QStringLiteral("VENDA"), estoque::Saldo::Real)->linhas)),
            {venda});
        while (q.next())
            linhas.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), dinheiroDe(q.value(3)), q.value(4).toInt() == 1});
        // The cursor is closed before the stock routines below run their own statements on the
        // connection.
        q.finish();
        compras::comEstoque(dados, [&](TDMEstoque& e) {
            for (const Linha& l : std::as_const(linhas)) {
                // Stands before the moveu test on purpose: an item that did not move stock still
                // has its serial number freed. A null ID_SERIAL reads as 0 and is skipped.
                if (l.serial > 0)
                    dados.estornaserial(l.serial);
                if (!l.moveu)
                    continue;
                // The three calls take the same quantity and belong together; leaving one out
                // would put the product, its variant and its components out of step.
                e.AtualizaEstoque(l.produto, u'E', u'R', Quantidade(), l.qtd);
                e.AtualizaGrade(l.produto, l.grade, Currency(), u'E', l.qtd);
                e.AtualizaComposicao(l.produto, u'E', u'R', Quantidade(), l.qtd);
            }
        });
        },
        5, ModoTransacao::Preparadas);
    return estorno;
}

// The period starts as the Monday of the current week up to today: opened on a Thursday, it covers
// Monday to Thursday. titulosBase is static, so it can be called here before the object's own
// members exist.
PedidosVendaLogica::PedidosVendaLogica(TDados& dados, Dialogos& dialogos)
    : ListaPesquisa(titulosBase())
    , inicio(segundaDaSemana(QDate::currentDate()))
    , fim(QDate::currentDate())
    , m_dados(dados)
    , m_dialogos(dialogos)
{
    // The hook is public and can be replaced. This default captures this, so a copy of the object
    // would go on asking through the original one.
    autorizarSupervisor = [this] { return AutorizaSupervisor(m_dados, m_dialogos); };
}

QStringList PedidosVendaLogica::titulosBase()
{
    return titulosDasColunas(kColunasVenda);
}

// Changes the period and leaves the rows alone; the new dates take effect the next time localiza
// runs.
bool PedidosVendaLogica::definirPeriodo(const QString& inicioTexto, const QString& fimTexto)
{
    return lerPeriodoDigitado(m_dialogos, inicioTexto, fimTexto, inicio, fim);
}

// Judges one character without looking at the text already typed, so "1,2,3" can still be entered
// under "Total". That is why localiza examines the whole text again.
bool PedidosVendaLogica::aceitaCaractere(QChar c) const
{
    const FiltroVenda f = kColunasVenda[m_coluna].filtro;
    if (f == FiltroVenda::Numero)
        return c.isDigit();
    if (f == FiltroVenda::Valor)
        return c.isDigit() || c == u',';
    return true;
}

void PedidosVendaLogica::cliqueTitulo(int coluna)
{
    // A column that escolherColuna does not accept leaves the text and the rows as they are.
    if (!escolherColuna(coluna))
        return;
    // Text typed for one column rarely suits another: a name kept while moving to "Número" would
    // not convert to a number and would empty the list.
    m_texto.clear();
    localiza();
}

// The column and the text are reset before localiza, which reads both. The period and the two tabs
// are not touched, so reopening keeps the ones last chosen.
void PedidosVendaLogica::abrir()
{
    carregarDireitos();
    primeiraColuna();
    m_texto.clear();
    localiza();
}

void PedidosVendaLogica::carregarDireitos()
{
    // aMenu belongs to the shared TDados and stays set afterwards. It has to be in place before
    // the rights are loaded, and direitosDaTela is read last to see this screen's rights. Until
    // this method runs, podeCancelar holds its initial true.
    m_dados.aMenu = QStringLiteral("MNVendas");
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmPedidoVenda"));
    podeCancelar = direitosDaTela(m_dados).editar;
}

// The WHERE text and the parameter list grow side by side. The parameters are bound by position,
// so a condition with a question mark must append its value at the same point, in the same order.
void PedidosVendaLogica::localiza()
{
    // Both ends of the period are included. A start later than the end matches nothing, and so
    // does a sale without an issue date.
    QString where = QStringLiteral(" WHERE PV.FKEMPRESA = ? AND PV.DATA_EMISSAO >= ? AND PV.DATA_EMISSAO <= ?");
    QVariantList p {m_dados.idEmpresa, inicio, fim};
    const ColunaVenda& c = kColunasVenda[m_coluna];
    if (!m_texto.isEmpty()) {
        switch (c.filtro) {
        case FiltroVenda::Numero: {
            bool ok = false;
            // Letters, or a number beyond the int range such as 99999999999, leave ok false. The
            // condition 1 = 0 then gives an empty list, where skipping the filter would have shown
            // the whole period.
            const int n = m_texto.toInt(&ok);
            where += ok ? QStringLiteral(" AND PV.CODIGO = ?") : QStringLiteral(" AND 1 = 0");
            if (ok)
                p << n;
            break;
        }
        case FiltroVenda::Nome:
            where += QStringLiteral(" AND UPPER(") + QString::fromLatin1(c.campo) + QStringLiteral(") LIKE ? ESCAPE '\\'");
            // setTexto has already made the text upper case, to match the UPPER in the SQL.
            // literalLike keeps a typed % or _ from acting as a wildcard, and the % added here
            // makes it a prefix search: "MAR" finds "Maria" but not "Ana Maria".
            p << QString(literalLike(m_texto) + u'%');
            break;
        case FiltroVenda::Valor:
            // Two commas, or anything else that is no number, list nothing: never a database error.
            if (const std::optional<Currency> v = pos::lerNumero(m_texto); v && m_texto.count(u',') <= 1) {
                where += QStringLiteral(" AND PV.TOTAL >= CAST(? AS NUMERIC(18,2))");
                // Bound as text with two decimals and cast in SQL, so the comparison is made in
                // fixed decimals and no double is involved. Typing 150,50 lists the sales of
                // 150.50 or more.
                p << v->toString(2);
            } else {
                where += QStringLiteral(" AND 1 = 0");
            }
            break;
        // Text typed under "Data", "Situação" or "Tipo" is ignored, and the period is listed in
        // full.
        case FiltroVenda::Nenhum: break;
        }
    }
    if (const char* s = kSituacaoDaAbaVenda[static_cast<int>(abaSituacao)]) {
        where += QStringLiteral(" AND PV.SITUACAO = ?");
        p << QString::fromLatin1(s);
    } else {
        where += QStringLiteral(" AND PV.SITUACAO IN ('A', 'F', 'C', 'G', 'X')");
    }
    // A sale without a receipt number satisfies neither kind: only "Todos" lists it.
    if (abaTipo == AbaTipoVenda::Pedidos)
        where += QStringLiteral(" AND NOT (PV.NECF > 1)");
    else if (abaTipo == AbaTipoVenda::Cupom)
        where += QStringLiteral(" AND PV.NECF > 1");
    QString ordem;
    // The code settles ties, so equal totals keep a stable order between searches. It stays
    // ascending even when the column descends: ORDER BY PV.TOTAL DESC, PV.CODIGO. A column without
    // campo leaves the order to the database.
    if (c.campo)
        ordem = QStringLiteral(" ORDER BY ") + QString::fromLatin1(c.campo) + (m_descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
            + QStringLiteral(", PV.CODIGO");
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT PV.CODIGO, PV.DATA_EMISSAO, %1, %2, PV.SITUACAO, PV.TIPO, CAST(PV.TOTAL AS VARCHAR(30)) FROM VENDAS_MASTER PV")
                .arg(QLatin1String(kClienteVenda), QLatin1String(kVendedorVenda))
            + where + ordem,
        p);
    QList<LinhaPedidoVenda> linhas;
    while (q.next()) {
        LinhaPedidoVenda l;
        l.codigo = q.value(0).toInt();
        l.data = q.value(1).toDate();
        l.cliente = q.value(2).toString();
        l.vendedor = q.value(3).toString();
        l.situacao = q.value(4).toString().trimmed();
        l.tipo = q.value(5).toString().trimmed();
        l.total = dinheiroDe(q.value(6));
        linhas << l;
    }
    // The rows are replaced in one go at the end; if the query throws, the former list is still
    // there.
    definirLinhas(linhas);
}

QList<ItemPedidoVenda> PedidosVendaLogica::itens() const
{
    QList<ItemPedidoVenda> r;
    const LinhaPedidoVenda* c = corrente();
    if (!c)
        return r;
    // The left join keeps an item whose product is no longer registered; its description is then
    // blank.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.ITEM, VD.ID_PRODUTO, P.DESCRICAO, CAST(COALESCE(VD.QTD, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(VD.PRECO, 0) AS VARCHAR(30)), CAST(COALESCE(VD.VALOR_ITEM, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(VD.VDESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(VD.TOTAL, 0) AS VARCHAR(30)) "
                       "FROM VENDAS_DETALHE VD LEFT JOIN PRODUTO P ON P.CODIGO = VD.ID_PRODUTO WHERE VD.FKVENDA = ? ORDER BY VD.ITEM"),
        {c->codigo});
    // The values fill ItemPedidoVenda by position, so the SELECT columns and the struct's fields
    // must keep the same order.
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), dinheiroDe(q.value(3)), dinheiroDe(q.value(4)),
                  dinheiroDe(q.value(5)), dinheiroDe(q.value(6)), dinheiroDe(q.value(7))});
    return r;
}

void PedidosVendaLogica::atualizar()
{
    // The code is noted first because localiza replaces the rows. The sale may be absent from the
    // new ones, for instance just cancelled while the tab shows Fechado.
    const int codigo = codigoAtual();
    localiza();
    voltarPara(codigo);
}

// Returns true once the sale has been cancelled; a refusal, a missing right or an answer of no
// gives false and changes nothing.
bool PedidosVendaLogica::cancelar()
{
    const LinhaPedidoVenda* c = corrente();
    if (!c || !podeCancelar)
        return false;
    // Copied out of the row because c points into the list, which atualizar replaces further down.
    const int venda = c->codigo;
    // Read from the database since the listed status may be old. If the sale no longer exists the
    // text is empty, and cancelarVenda later refuses it as not found.
    const QString situacao = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?"), {venda})
                                 .toString()
                                 .trimmed();
    try {
        conferirCancelamento(m_dados, venda, situacao);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    }
    // Only a status of 'F' asks for authorization, and a supervisor who is logged in skips it. An
    // empty hook counts as a refusal.
    if (situacao == QLatin1String("F") && !m_dados.eSupervisor && !(autorizarSupervisor && autorizarSupervisor()))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que CANCELAR PEDIDO?")))
        return false;
    EstornoVenda estorno;
    try {
        estorno = cancelarVenda(m_dados, venda);
    } catch (const ErroBanco&) {
        // Handlers are tried in order, so this one stands before the Erro handler: a database
        // failure goes on to the caller and is not shown as an ordinary refusal.
        throw;
    } catch (const Erro& e) {
        // Another terminal got there first (a receipt, a return): its refusal, nothing changed.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        return false;
    }
    QString msg = QStringLiteral("Pedido de Venda Cancelado Com Sucesso!");
    if (const QString estornado = estorno.texto(); !estornado.isEmpty())
        msg += QStringLiteral("\n\n") + estornado;
    m_dialogos.mensagem(msg);
    atualizar();
    return true;
}

// Each entry is one line for the roll, with the printer tags left in the text. caixa adds the
// subtotal, discount, amount paid, change and payment forms; endereco adds the customer's document
// and address. The clock time comes in as agora, so the hour line and the footer agree.
QStringList PedidosVendaLogica::linhasBobina(bool caixa, bool endereco, const QDateTime& agora) const
{
    QStringList l;
    const LinhaPedidoVenda* c = corrente();
    if (!c)
        return l;
    // Used for centring the headings; the item table has fixed widths of its own.
    const int colunas = pos::lerConfigTerminal(m_dados).colunas;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    e.next();
    l << QStringLiteral("</ce><n>") + e.value(0).toString() + QStringLiteral("</n>");
    l << e.value(1).toString() + QStringLiteral(",") + e.value(2).toString();
    l << e.value(3).toString().trimmed() + QStringLiteral(" - ") + e.value(4).toString().trimmed() + QStringLiteral("-")
            + e.value(5).toString().trimmed();
    l << QStringLiteral("Fone: ") + e.value(6).toString().trimmed();
    e.finish();
    l << QStringLiteral("</linha_simples>");
    // Padding sets a minimum width and cuts nothing: sale 37 prints as 0037, and 12345 prints
    // whole.
    l << QStringLiteral("<n>") + pos::centralizado(QStringLiteral("NOTA No. ") + QString::number(c->codigo).rightJustified(4, u'0'), colunas)
            + QStringLiteral("</n>");
    l << QStringLiteral("</linha_simples>");
    QSqlQuery v = m_dados.Conexao.executar(
        QStringLiteral("SELECT PV.ID_CLIENTE, PV.DATA_EMISSAO, CAST(COALESCE(PV.SUBTOTAL, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(PV.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(PV.TOTAL, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(PV.DINHEIRO, 0) AS VARCHAR(30)), CAST(COALESCE(PV.TROCO, 0) AS VARCHAR(30)), PV.OBSERVACOES "
                       "FROM VENDAS_MASTER PV WHERE PV.CODIGO = ?"),
        {c->codigo});
    // v must stay on this row until the end of the method, where the notes are read from it;
    // closing it after the header would lose the totals and the notes.
    v.next();
    QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, CNPJ, RAZAO, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, MUNICIPIO, UF, "
                                                          "CEP, FONE1, CELULAR1 FROM PESSOA WHERE CODIGO = ?"),
                                           {v.value(0)});
    p.next();
    // A sale without a customer finds no PESSOA row, so the code reads as 0 and the line prints
    // "0000=>" with no name.
    l << QStringLiteral("</ae>Cliente...: ") + QString::number(p.value(0).toInt()).rightJustified(4, u'0') + QStringLiteral("=>")
            + p.value(2).toString();
    if (endereco) {
        l << QStringLiteral("CNPJ/CPF..:") + p.value(1).toString();
        l << QStringLiteral("Endereco..: ") + p.value(3).toString() + QStringLiteral(",") + p.value(4).toString();
        l << QStringLiteral("Comp......:") + p.value(5).toString();
        l << QStringLiteral("Bairro....: ") + p.value(6).toString();
        l << QStringLiteral("Cidade....: ") + p.value(7).toString() + QStringLiteral("-") + p.value(8).toString();
        l << QStringLiteral("CEP.......: ") + p.value(9).toString();
    }
    l << QStringLiteral("Telefone..: ") + p.value(10).toString() + QStringLiteral(" ") + p.value(11).toString();
    p.finish();
    l << QStringLiteral("Emitido em:") + v.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The hour is that of this printing, while the date above is the sale's issue date.
    l << QStringLiteral("Hora......:") + agora.time().toString(QStringLiteral("HH:mm:ss"));
    l << QStringLiteral("Vendedor..:") + c->vendedor;
    l << QStringLiteral("</linha_simples>");
    // The widths add up to 5 + 26 + 6 + 8 + 10 = 55 characters. The item lines below repeat them,
    // so a change here must be made there too.
    l << QStringLiteral("<c>") + pos::campoEsquerda(QStringLiteral("COD"), 5) + pos::campoEsquerda(QStringLiteral("PRODUTO"), 26)
            + pos::campoEsquerda(QStringLiteral("QTD"), 6) + pos::campoDireita(QStringLiteral("VALOR"), 8)
            + pos::campoDireita(QStringLiteral("TOTAL"), 10) + QStringLiteral("</c>");
    l << QStringLiteral("</linha_simples>");
    const QString mascara = QStringLiteral("0.00");
    for (const ItemPedidoVenda& i : itens())
        l << QStringLiteral("<c>") + pos::campoEsquerda(QString::number(i.produto), 5) + pos::campoEsquerda(i.descricao, 26)
                + pos::campoEsquerda(pos::textoQuantidade(i.qtd), 6) + pos::campoDireita(pos::formatoPedido(i.preco, mascara), 8)
                + pos::campoDireita(pos::formatoPedido(i.valorItem, mascara), 10) + QStringLiteral("</c>");
    l << QStringLiteral("</linha_simples>");
    // This mask groups thousands for the totals, which have a line to themselves; the narrow item
    // columns use the plain one.
    const QString grande = QStringLiteral("###,##0.00");
    if (caixa) {
        l << QStringLiteral("</ae>SubtTotal..: ") + pos::formatoPedido(dinheiroDe(v.value(2)), grande);
        l << QStringLiteral("Desconto...: ") + pos::formatoPedido(dinheiroDe(v.value(3)), QStringLiteral("##0.00"));
    }
    l << QStringLiteral("Total......: ") + pos::formatoPedido(dinheiroDe(v.value(4)), grande);
    if (caixa) {
        l << QStringLiteral("Valor Pago.: ") + pos::formatoPedido(dinheiroDe(v.value(5)), grande);
        l << QStringLiteral("Troco......: ") + pos::formatoPedido(dinheiroDe(v.value(6)), grande);
        l << QStringLiteral("<n>") + pos::centralizado(QStringLiteral("Forma de pagamento"), colunas) + QStringLiteral("</n>");
        QSqlQuery f = m_dados.Conexao.executar(
            QStringLiteral("SELECT FP.DESCRICAO, CAST(VF.VALOR AS VARCHAR(30)) FROM VENDAS_FPG VF LEFT JOIN FORMA_PAGAMENTO FP "
                           "ON FP.CODIGO = VF.ID_FORMA WHERE VF.VENDAS_MASTER = ? AND VF.VALOR > 0 ORDER BY VF.CODIGO"),
            {c->codigo});
        // The name is filled with dots to 20 characters and cut beyond that, which lines up the
        // colons: "DINHEIRO" gets 12 dots.
        while (f.next())
            l << f.value(0).toString().leftJustified(20, u'.', true) + QStringLiteral(": ")
                    + pos::formatoPedido(dinheiroDe(f.value(1)), QStringLiteral(",0.00"));
    }
    QSqlQuery cr = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.DTVENCIMENTO, CAST(CR.VALOR AS VARCHAR(30)) FROM CRECEBER CR WHERE CR.FK_VENDA = ? ORDER BY CR.CODIGO"),
        {c->codigo});
    // Collected first, so that the heading is printed only when there are instalments. They appear
    // on terminals of either kind.
    QStringList parcelas;
    while (cr.next())
        parcelas << cr.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ")
                + pos::formatoPedido(dinheiroDe(cr.value(1)), mascara);
    if (!parcelas.isEmpty()) {
        l << QStringLiteral("<n>") + pos::centralizado(QStringLiteral("Parcelas"), colunas) + QStringLiteral("</n>");
        // Two instalments share a line. With three, i = 0 joins the first and second, and i = 2
        // prints the third alone because i + 1 is past the end.
        for (int i = 0; i < parcelas.size(); i += 2)
            l << (i + 1 < parcelas.size() ? parcelas[i] + QStringLiteral(" ") + parcelas[i + 1] : parcelas[i]);
    }
    const QString obs = v.value(7).toString();
    if (!obs.trimmed().isEmpty()) {
        l << QStringLiteral("</linha_simples>");
        // The pair \r\n comes first in the pattern so that it counts as one break; otherwise
        // "A\r\nB" would print with an empty line in the middle.
        l += obs.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
    l << QStringLiteral("</linha_simples>") << QStringLiteral("</ae>Declaro ter recebido a mercadoria, ") << QStringLiteral("Assinatura:")
      << QStringLiteral("</linha_simples>") << QStringLiteral("<ce><n>DOCUMENTO NAO FISCAL</n></ce>")
      << QStringLiteral("<ce>**Obrigado Pela Preferência**</ce>") << QStringLiteral("</linha_dupla>")
      << QStringLiteral("Relatório emitido em ") + agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << QStringLiteral("</corte>");
    return l;
}

// Whether the cash lines are printed depends on the terminal doing the printing, not on the one
// that made the sale. With no current sale it returns false without a message.
bool PedidosVendaLogica::imprimirBobina(pos::TDMImpressao& impressao, bool endereco)
{
    if (!corrente())
        return false;
    if (!impressao.imprimirTrabalho(linhasBobina(m_dados.TerminalCaixa, endereco), QStringLiteral("caixa.txt"))) {
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!"), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

estoque::PedidoRelatorio PedidosVendaLogica::relatorio(bool entrega) const
{
    estoque::PedidoRelatorio r;
    r.modelo = entrega ? QStringLiteral("RelPedidoVendaEntrega") : QStringLiteral("RelPedidoVenda");
    // Code 0 stands for no current sale. visualizar and enviarEmail return before calling this in
    // that case.
    const int codigo = corrente() ? corrente()->codigo : 0;
    QSqlQuery pv = m_dados.Conexao.executar(
        QStringLiteral("SELECT PV.*, PES.RAZAO, VE.NOME AS VENDEDOR, CO.DESCRICAO AS CONTA FROM VENDAS_MASTER PV "
                       "LEFT JOIN PESSOA PES ON PES.CODIGO = PV.ID_CLIENTE LEFT JOIN CONTAS CO ON CO.CODIGO = PV.FK_CAIXA "
                       "LEFT JOIN VENDEDORES VE ON VE.CODIGO = PV.FK_VENDEDOR WHERE PV.CODIGO = ? AND PV.FKEMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBPV"), pv));
    QSqlQuery itens = m_dados.Conexao.executar(
        QStringLiteral("SELECT VD.*, P.DESCRICAO, P.UNIDADE, P.REFERENCIA FROM VENDAS_DETALHE VD LEFT JOIN PRODUTO P ON P.CODIGO = VD.ID_PRODUTO "
                       "WHERE VD.FKVENDA = ? ORDER BY VD.ITEM"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBItens"), itens));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    QSqlQuery cliente = m_dados.Conexao.executar(
        QStringLiteral("SELECT PES.CODIGO, PES.CNPJ, PES.IE, PES.RAZAO, PES.FANTASIA, PES.ENDERECO, PES.NUMERO, PES.BAIRRO, PES.CEP, PES.UF, "
                       "PES.MUNICIPIO, PES.COMPLEMENTO, PES.FONE1, PES.CELULAR1 FROM PESSOA PES "
                       "WHERE PES.CODIGO = (SELECT ID_CLIENTE FROM VENDAS_MASTER WHERE CODIGO = ?)"),
        {codigo});
    r.dados.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBCliente"), cliente));

    const Currency total = dinheiroDe(
        m_dados.Conexao.valor(QStringLiteral("SELECT CAST(COALESCE(TOTAL, 0) AS VARCHAR(30)) FROM VENDAS_MASTER WHERE CODIGO = ?"), {codigo}));
    r.variaveis.insert(QStringLiteral("FPG"), QStringLiteral(" TOTAL:") + pos::formatoPedido(total, QStringLiteral(",0.00")));
    QString formas;
    // Rows are chosen by VALOR but the amount shown is TOTAL, so the loop checks it again and
    // drops a null or zero TOTAL. Each payment has a blank on both sides, which leaves two blanks
    // between neighbours.
    QSqlQuery f = m_dados.Conexao.executar(
        QStringLiteral("SELECT FP.DESCRICAO, CAST(COALESCE(VF.TOTAL, 0) AS VARCHAR(30)) FROM VENDAS_FPG VF LEFT JOIN FORMA_PAGAMENTO FP "
                       "ON FP.CODIGO = VF.ID_FORMA WHERE VF.VENDAS_MASTER = ? AND VF.VALOR > 0 ORDER BY VF.CODIGO"),
        {codigo});
    while (f.next()) {
        const Currency v = dinheiroDe(f.value(1));
        if (v > Currency())
            formas += QStringLiteral(" ") + f.value(0).toString().trimmed() + QStringLiteral(":") + pos::formatoPedido(v, QStringLiteral(",0.00"))
                + QStringLiteral(" ");
    }
    f.finish();
    if (const QString parcelas = m_dados.GetParcelas(codigo); !parcelas.isEmpty())
        formas += QStringLiteral(" Parc:") + parcelas;
    // Inserted even when empty, so the report finds the variable for a sale without payments or
    // instalments.
    r.variaveis.insert(QStringLiteral("FFPG"), formas);
    return r;
}

// The result tells whether there was a sale to show. Without a hook the report is not even built,
// and the answer is still true.
bool PedidosVendaLogica::visualizar(bool entrega)
{
    if (!corrente())
        return false;
    if (mostrarRelatorio)
        mostrarRelatorio(relatorio(entrega));
    return true;
}

// The file name is fixed, so each sending replaces the PDF of the one before. The number goes into
// the attachment title and the subject, and the empty recipient lets enviarDocumento use the
// company's own address.
bool PedidosVendaLogica::enviarEmail()
{
    const LinhaPedidoVenda* l = corrente();
    if (!l)
        return false;
    const QString numero = QString::number(l->codigo);
    return enviarDocumento(m_dados, relatorio(false),
                           {QStringLiteral("PDV.PDF"), QStringLiteral("PDV"), QStringLiteral("PDV N.") + numero,
                            QStringLiteral("PEDIDO DE VENDA N.") + numero, std::nullopt},
                           abrirEmail);
}

} // namespace quorel::vendas
