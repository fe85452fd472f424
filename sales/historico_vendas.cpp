/*
 * Reads the sales or purchase history from the database and packs it into the data a report
 * template prints. The kind held in m_tipo picks the path in relatorio(): purchases go through
 * linhasCompras() and then itensCompras(), while sales go through linhas(), whose rows are handed
 * one by one to pagamentos() and, for the detail, to itens(). Both paths depend on the filter
 * fields, which ativar() puts back to their defaults in part and the caller may change before
 * asking for rows. Rows are queried anew at each call; only the option lists stay in memory.
 */
#include "sales/historico_vendas.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::vendas {

HistoricoVendasLogica::HistoricoVendasLogica(TDados& dados, QString vtipo)
    : m_dados(dados)
    , m_tipo(std::move(vtipo))
{
    // The look-ups are queried during construction, so the connection in dados must already be
    // usable; dados is kept by reference and has to outlive this object.
    ativar();
}

QString HistoricoVendasLogica::titulo() const
{
    if (m_tipo == QLatin1String("1"))
        return QStringLiteral("Rel. de Vendas p/ Cliente");
    if (m_tipo == QLatin1String("2"))
        return QStringLiteral("Rel. de Vendas p/ Vendedor");
    if (m_tipo == QLatin1String("3"))
        return QStringLiteral("Histórico de Compras");
    return QStringLiteral("Histórico de Vendas");
}

QStringList HistoricoVendasLogica::ordens() const
{
    // The positions in these lists are the values of OrdemCompra and Ordem: definirOrdem() casts
    // the index straight to the enum, so a text added or moved here needs the same change there.
    if (compras())
        return {QStringLiteral("EMISSÃO"), QStringLiteral("ENTRADA"), QStringLiteral("VALOR")};
    return {QStringLiteral("DATA"), QStringLiteral("VALOR")};
}

void HistoricoVendasLogica::definirOrdem(int indice)
{
    // qBound keeps the cast inside the enum: an index of -1 gives 0, and 5 gives 2 (Valor) for
    // purchases or 1 (Valor) for sales. The order field of the other kind is left alone.
    if (compras())
        ordemCompra = OrdemCompra(qBound(0, indice, 2));
    else
        ordem = Ordem(qBound(0, indice, 1));
}

void HistoricoVendasLogica::ativar()
{
    clientes = listaComTodos(m_dados.Conexao,
                             QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE CLI = 'S' OR PARC = 'S' ORDER BY RAZAO"),
                             QStringLiteral("<todos os clientes>"));
    vendedores = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES ORDER BY NOME"),
                               QStringLiteral("<Todos os vendedores>"));
    fornecedores = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE FORN = 'S' ORDER BY RAZAO"),
                                 QStringLiteral("<todos os fornecedores>"));
    // Zero is the key of the "all" option. The choices go back to it along with the reloaded
    // lists, while informarPeriodo, the two orders and detalhado keep their values.
    cliente = vendedor = fornecedor = 0;
    fim = QDate::currentDate();
    // Derived from fim rather than from a second reading of the clock, so both dates share a month
    // even at midnight: 17 March gives 1 March to 17 March.
    inicio = inicioDoMes(fim);
}

QList<LinhaHistoricoVenda> HistoricoVendasLogica::linhas() const
{
    // With no period given the limits are widened instead of the condition being dropped, so the
    // SQL keeps the same placeholders. BETWEEN still leaves out a sale whose emission date is
    // null.
    const QDate d1 = informarPeriodo ? inicio : QDate(1900, 1, 1);
    const QDate d2 = informarPeriodo ? fim : QDate(9999, 12, 31);
    Condicoes pdv, nfe;
    // The values follow the placeholders of each half: company, start, end, then the optional
    // keys, because %1 and %2 stand after the BETWEEN. Kind "4" with customer 12 and salesperson 3
    // gives company, start, end, 12, 3 for each half, so the customer must be added before the
    // salesperson.
    pdv.parametros << m_dados.idEmpresa << d1 << d2;
    nfe.parametros << m_dados.idEmpresa << d1 << d2;
    // A hidden panel's look-up stays on "all".
    pdv.seEscolhido(mostraCliente() ? cliente : 0, QStringLiteral(" AND VM.ID_CLIENTE = ?"));
    nfe.seEscolhido(mostraCliente() ? cliente : 0, QStringLiteral(" AND NM.ID_CLIENTE = ?"));
    pdv.seEscolhido(mostraVendedor() ? vendedor : 0, QStringLiteral(" AND VM.FK_VENDEDOR = ?"));
    nfe.seEscolhido(mostraVendedor() ? vendedor : 0, QStringLiteral(" AND NM.FK_VENDEDOR = ?"));
    // FKVENDA IS NULL stops an NF-e issued from a counter sale from listing the same sale twice.
    // The first half selects VM.CODIGO as both number and key to line up with the second, which
    // has the two apart. An NF-e's surcharge adds five columns, each under COALESCE because a
    // single null would make the whole sum null: 10, 5 and three nulls give 15. The sort sits
    // outside the union so that it covers both halves, with NUMERO settling ties.
    const QString sql = QStringLiteral(
                            "SELECT TIPO, EMISSAO, NUMERO, CODIGO, CLIENTE, VENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL FROM ("
                            " SELECT CAST('PDV' AS CHAR(3)) TIPO, VM.DATA_EMISSAO EMISSAO, VM.CODIGO NUMERO, VM.CODIGO, PE.RAZAO CLIENTE, VE.NOME VENDEDOR,"
                            " VM.SUBTOTAL, VM.DESCONTO, VM.ACRESCIMO, VM.TOTAL"
                            " FROM VENDAS_MASTER VM LEFT JOIN PESSOA PE ON PE.CODIGO = VM.ID_CLIENTE LEFT JOIN VENDEDORES VE ON VE.CODIGO = VM.FK_VENDEDOR"
                            " WHERE VM.FKEMPRESA = ? AND VM.SITUACAO NOT IN ('C', 'A') AND VM.DATA_EMISSAO BETWEEN ? AND ?%1"
                            " UNION ALL"
                            " SELECT 'NFE', NM.DATA_EMISSAO, NM.NUMERO, NM.CODIGO, PE.RAZAO, VE.NOME, NM.SUBTOTAL, NM.DESCONTO,"
                            " COALESCE(NM.DESPESAS, 0) + COALESCE(NM.FRETE, 0) + COALESCE(NM.OUTROS, 0) + COALESCE(NM.TOTAL_IPI, 0) + COALESCE(NM.SEGURO, 0),"
                            " NM.TOTAL"
                            " FROM NFE_MASTER NM LEFT JOIN PESSOA PE ON PE.CODIGO = NM.ID_CLIENTE LEFT JOIN VENDEDORES VE ON VE.CODIGO = NM.FK_VENDEDOR"
                            " WHERE NM.FKEMPRESA = ? AND NM.SITUACAO = '2' AND NM.FKVENDA IS NULL AND NM.GERA_ES = 'S' AND NM.DATA_EMISSAO BETWEEN ? AND ?%2"
                            ")%3")
                            .arg(pdv.sql, nfe.sql,
                                 ordem == Ordem::Data ? QStringLiteral(" ORDER BY EMISSAO, NUMERO") : QStringLiteral(" ORDER BY TOTAL DESC, NUMERO"));
    // Placeholders are bound by position, so the counter sales' values must come first, as their
    // half does in the union.
    QSqlQuery q = m_dados.Conexao.executar(sql, pdv.parametros + nfe.parametros);
    QList<LinhaHistoricoVenda> r;
    while (q.next()) {
        LinhaHistoricoVenda l;
        // Later code compares this text with exactly "PDV" and treats anything else as an NF-e, so
        // padding from the CHAR column must not remain.
        l.tipo = q.value(0).toString().trimmed();
        l.emissao = q.value(1).toDate();
        l.numero = q.value(2).toInt();
        l.codigo = q.value(3).toInt();
        l.cliente = q.value(4).toString();
        l.vendedor = q.value(5).toString();
        l.subtotal = dinheiroDe(q.value(6));
        l.desconto = dinheiroDe(q.value(7));
        l.acrescimo = dinheiroDe(q.value(8));
        l.total = dinheiroDe(q.value(9));
        r.append(l);
    }
    return r;
}

QList<ItemHistorico> HistoricoVendasLogica::itens(const LinhaHistoricoVenda& l) const
{
    // Both queries search by codigo, not numero, since an NF-e's number differs from its key. The
    // left join keeps an item whose product no longer exists, with an empty description.
    const QString sql = l.tipo == QLatin1String("PDV")
        ? QStringLiteral("SELECT I.ID_PRODUTO, P.DESCRICAO, I.QTD, I.PRECO, I.TOTAL FROM VENDAS_DETALHE I"
                         " LEFT JOIN PRODUTO P ON P.CODIGO = I.ID_PRODUTO WHERE I.FKVENDA = ? ORDER BY I.ITEM, I.CODIGO")
        : QStringLiteral("SELECT I.ID_PRODUTO, P.DESCRICAO, I.QTD, I.PRECO, I.TOTAL FROM NFE_DETALHE I"
                         " LEFT JOIN PRODUTO P ON P.CODIGO = I.ID_PRODUTO WHERE I.FKNFE = ? ORDER BY I.ITEM, I.CODIGO");
    QSqlQuery q = m_dados.Conexao.executar(sql, {l.codigo});
    QList<ItemHistorico> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2)), dinheiroDe(q.value(3)), dinheiroDe(q.value(4))});
    return r;
}

QList<PagamentoHistorico> HistoricoVendasLogica::pagamentos(const LinhaHistoricoVenda& l) const
{
    QList<PagamentoHistorico> r;
    if (l.tipo == QLatin1String("PDV")) {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT F.DESCRICAO, V.VALOR FROM VENDAS_FPG V LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = V.ID_FORMA"
                           " WHERE V.VENDAS_MASTER = ? AND V.VALOR > 0 ORDER BY V.CODIGO"),
            {l.codigo});
        while (q.next())
            r.append({q.value(0).toString(), dinheiroDe(q.value(1))});
        return r;
    }
    // The cash-book half gives a row per entry, the receivables half one summed row. An entry of
    // 50 and two receivables of 100 give "A VISTA" 50 and "A PRAZO" 200. The key is passed twice
    // because each half has its own placeholder.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT 'A VISTA', C.ENTRADA FROM CAIXA C WHERE C.FK_NFE = ? AND C.ENTRADA > 0"
                       " UNION ALL SELECT 'A PRAZO', COALESCE(SUM(R.VALOR), 0) FROM CRECEBER R WHERE R.FK_NFE = ?"),
        {l.codigo, l.codigo});
    while (q.next()) {
        const Currency v = dinheiroDe(q.value(1));
        // A SUM without GROUP BY returns a row even when nothing matches, here turned into 0; this
        // test drops it, so an NF-e without receivables shows no "A PRAZO" line.
        if (v > Currency())
            r.append({q.value(0).toString().trimmed(), v});
    }
    return r;
}

QString HistoricoVendasLogica::parametro() const
{
    QString p;
    const QString c = textoDaOpcao(clientes, cliente), v = textoDaOpcao(vendedores, vendedor);
    // The texts mirror the filters that apply to the kind, so a choice left in a hidden panel is
    // not printed as if it had limited the rows.
    if (m_tipo == QLatin1String("1"))
        p = QStringLiteral(" CLIENTE:") + c;
    else if (compras())
        p = QStringLiteral(" FORNECEDOR:") + textoDaOpcao(fornecedores, fornecedor);
    else if (m_tipo == QLatin1String("2"))
        p = QStringLiteral(" VENDEDOR:") + v;
    else
        p = QStringLiteral(" CLIENTE:") + c + QStringLiteral(" VENDEDOR:") + v;
    if (informarPeriodo)
        p += QStringLiteral(" | PERÍODO DE:") + dataBr(inicio) + QStringLiteral(" ATÉ ") + dataBr(fim);
    return p;
}

std::pair<QDate, QDate> HistoricoVendasLogica::periodoCompras() const
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT MIN(DTEMISSAO), MAX(DTEMISSAO) FROM COMPRA WHERE STATUS = 'F' AND EMPRESA = ?"), {m_dados.idEmpresa});
    // An aggregate query returns one row even when no purchase matches; its nulls become invalid
    // dates through toDate(), the same result as this branch.
    if (!q.next())
        return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

relatorio::ConjuntoDados HistoricoVendasLogica::linhasCompras(bool detalhe) const
{
    auto [d1, d2] = informarPeriodo ? std::pair {inicio, fim} : periodoCompras();
    // The range bounds the date the order names; ordered by value it bounds the emission.
    const QString coluna = ordemCompra == OrdemCompra::Entrada ? QStringLiteral("CO.DTENTRADA") : QStringLiteral("CO.DTEMISSAO");
    Condicoes c;
    c.parametros << m_dados.idEmpresa << d1 << d2;
    // This test on the joined table also drops, from the summary, a purchase whose supplier has no
    // PESSOA row; the detail keeps it through the left join.
    if (!detalhe)
        c.sql += QStringLiteral(" AND PE.FORN = 'S'");
    c.seEscolhido(fornecedor, QStringLiteral(" AND CO.FORNECEDOR = ?"));
    // CO.ID breaks ties, so purchases with the same date or total come out in a fixed order.
    const QString ordemSql = ordemCompra == OrdemCompra::Emissao ? QStringLiteral(" ORDER BY CO.DTEMISSAO, CO.ID")
        : ordemCompra == OrdemCompra::Entrada                    ? QStringLiteral(" ORDER BY CO.DTENTRADA, CO.ID")
                                                                 : QStringLiteral(" ORDER BY CO.TOTAL DESC, CO.ID");
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CO.ID, CO.NR_NOTA, CO.SERIE, CO.MODELO, CO.DTEMISSAO, CO.DTENTRADA, CO.FORNECEDOR, PE.RAZAO, CO.SUBTOTAL,"
                       " CO.DESCONTO, CO.FRETE, CO.DESPESAS, CO.SEGURO, CO.TOTAL, CO.STATUS"
                       " FROM COMPRA CO LEFT JOIN PESSOA PE ON PE.CODIGO = CO.FORNECEDOR"
                       " WHERE CO.STATUS = 'F' AND CO.EMPRESA = ? AND %1 BETWEEN ? AND ?%2%3")
            .arg(coluna, c.sql, ordemSql),
        c.parametros);
    return relatorio::conjuntoDeConsulta(detalhe ? QStringLiteral("frxDBCompraD") : QStringLiteral("frxDBCompra"), q);
}

relatorio::ConjuntoDados HistoricoVendasLogica::itensCompras(const relatorio::ConjuntoDados& compras) const
{
    relatorio::ConjuntoDados itens(QStringLiteral("frxDBItensCO"), {QStringLiteral("FK_COMPRA"), QStringLiteral("ITEM"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTD"), QStringLiteral("VL_UNITARIO"), QStringLiteral("TOTAL")});
    // One query runs per purchase, in the order of the rows received, so the items stay grouped
    // like their purchases. A set without records gives back just the column names.
    for (qsizetype i = 0; i < compras.registros(); ++i) {
        // The product's current description wins; the text stored on the item is used when the
        // product is not found or has none.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT I.FK_COMPRA, I.ITEM, I.FK_PRODUTO, COALESCE(P.DESCRICAO, I.DESCRICAO), I.QTD, I.VL_UNITARIO, I.TOTAL"
                           " FROM COMPRA_ITENS I LEFT JOIN PRODUTO P ON P.CODIGO = I.FK_PRODUTO WHERE I.FK_COMPRA = ? ORDER BY I.ITEM, I.ID"),
            {compras.valor(i, QStringLiteral("ID"))});
        while (q.next())
            itens.adicionar({q.value(0), q.value(1), q.value(2), q.value(3), dinheiroDe(q.value(4)).toDouble(),
                             dinheiroDe(q.value(5)).toDouble(), dinheiroDe(q.value(6)).toDouble()});
    }
    return itens;
}

estoque::PedidoRelatorio HistoricoVendasLogica::relatorio() const
{
    if (compras()) {
        auto linhas = linhasCompras(detalhado);
        // Must run before linhas is moved into the request below, because the items are looked up
        // from its "ID" column. The summary passes an empty set, having no use for items.
        auto itens = itensCompras(detalhado ? linhas : relatorio::ConjuntoDados());
        auto r = pedidoRelatorio(m_dados, detalhado ? QStringLiteral("RelHist_ComprasD.fr3") : QStringLiteral("RelHist_Compras.fr3"),
                                 std::move(linhas), parametro());
        if (detalhado)
            r.dados.adicionar(std::move(itens));
        return r;
    }
    const QStringList campos {QStringLiteral("TIPO"), QStringLiteral("EMISSAO"), QStringLiteral("NUMERO"), QStringLiteral("CODIGO"),
                              QStringLiteral("CHAVE"), QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR"), QStringLiteral("SUBTOTAL"),
                              QStringLiteral("DESCONTO"), QStringLiteral("ACRESCIMO"), QStringLiteral("TOTAL")};
    relatorio::ConjuntoDados rel(QStringLiteral("frxDBRel"), campos);
    const QStringList camposItem {QStringLiteral("CHAVE"), QStringLiteral("ID_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("QTD"),
                                  QStringLiteral("PRECO"), QStringLiteral("TOTAL")};
    const QStringList camposPgto {QStringLiteral("CHAVE"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR")};
    // Counter sales and NF-e have separate item and payment sets, linked to their document by
    // CHAVE. The type is part of that key because the two tables number on their own: "PDV:15" and
    // "NFE:15" are different documents.
    relatorio::ConjuntoDados itensV(QStringLiteral("frxDBItensV"), camposItem), itensN(QStringLiteral("frxDBItensNFe"), camposItem);
    relatorio::ConjuntoDados fpg(QStringLiteral("frxDBFPG"), camposPgto), fpgN(QStringLiteral("frxDBFPG_NFE"), camposPgto);
    for (const auto& l : linhas()) {
        // Values are matched to campos by position, so a new column has to be added at the same
        // place in both.
        rel.adicionar({l.tipo, l.emissao, l.numero, l.codigo, l.chave(), l.cliente, l.vendedor, l.subtotal.toDouble(),
                       l.desconto.toDouble(), l.acrescimo.toDouble(), l.total.toDouble()});
        const bool pdv = l.tipo == QLatin1String("PDV");
        // Items cost one more query per document, so they are read just for the detail.
        if (detalhado)
            for (const auto& i : itens(l))
                (pdv ? itensV : itensN).adicionar({l.chave(), i.produto, i.descricao, i.qtd.toDouble(), i.preco.toDouble(), i.total.toDouble()});
        for (const auto& p : pagamentos(l))
            (pdv ? fpg : fpgN).adicionar({l.chave(), p.descricao, p.valor.toDouble()});
    }
    estoque::PedidoRelatorio r;
    r.modelo = detalhado ? QStringLiteral("RelHist_Vendas_D.fr3") : QStringLiteral("RelHist_Vendas.fr3");
    // The sets are moved out here, so nothing may be added to them from this point on.
    r.dados.adicionar(std::move(rel));
    r.dados.adicionar(std::move(fpg));
    if (detalhado) {
        r.dados.adicionar(std::move(itensV));
        r.dados.adicionar(std::move(itensN));
        r.dados.adicionar(std::move(fpgN));
    }
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametro());
    return r;
}

} // namespace quorel::vendas
