/*
 * Turns the choices made on the sales and cash report screens into datasets and report requests.
 * Most classes collect codes and dates as bound values, let consulta() run the statement into a
 * named dataset and pass that, with a template and a text describing the selection, to
 * pedidoRelatorio(). The payment, card and chart reports share the company, period and conditions
 * of RelatorioEmpresaPeriodo. The bound values must follow the order of the question marks. The
 * cash-session part builds no report: it reloads the sessions of a user and day and checks the
 * choice.
 */
#include "sales/relatorios_parametros.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::vendas {

namespace {

relatorio::ConjuntoDados consulta(TDados& dados, const QString& nome, const QString& sql, const QVariantList& p)
{
    QSqlQuery q = dados.Conexao.executar(sql, p);
    return relatorio::conjuntoDeConsulta(nome, q);
}

// "SELECT <colunas>", the conditions' FROM and WHERE, then the grouping and order.
relatorio::ConjuntoDados consulta(TDados& dados, const QString& nome, const QString& colunas, const Condicoes& de, const QString& resto)
{
    // The pieces are joined without separators, so de.sql and resto must each begin with a blank.
    // Only the values of de are bound, so colunas and resto must hold no question mark.
    return consulta(dados, nome, QStringLiteral("SELECT ") + colunas + de.sql + resto, de.parametros);
}

// "Empresa:<look-up> | Periodo de :<d> até<sep><d>", the payment-method, card and chart screens'.
QString parametroEmpresaPeriodo(const QList<OpcaoLista>& empresas, int empresa, const QDate& de, const QDate& ate, const QString& ateSep)
{
    return QStringLiteral("Empresa:") + textoDaOpcao(empresas, empresa) + QStringLiteral(" | Periodo de :") + dataBr(de) + ateSep + dataBr(ate);
}

} // namespace

PeriodoRelatorio::PeriodoRelatorio(QDate padraoI, QDate padraoF)
    : padraoInicio(padraoI)
    , padraoFim(padraoF)
{
    fim = QDate::currentDate();
    inicio = inicioDoMes(fim);
}

// --- quote history --------------------------------------------------------------------------

OrcamentosRelatorioLogica::OrcamentosRelatorioLogica(TDados& dados)
    : m_dados(dados)
{
}

void OrcamentosRelatorioLogica::carregarListas()
{
    vendedores = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES ORDER BY NOME"),
                               QStringLiteral("<Todos os vendedores>"));
    clientes = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE CLI = 'S' ORDER BY RAZAO"),
                             QStringLiteral("<todos os clientes>"));
    empresas = listaEmpresas(m_dados.Conexao);
}

// The two dates are bound first because BETWEEN stands before the added conditions. With company 2
// and salesperson 7 chosen and no client, the values are the two dates, 2 and 7. The LEFT JOIN
// keeps quotes without a salesperson.
relatorio::ConjuntoDados OrcamentosRelatorioLogica::linhas() const
{
    Condicoes c;
    c.parametros << periodo.de() << periodo.ate();
    c.seEscolhido(empresa, QStringLiteral(" AND ORC.FKEMPRESA = ?"));
    c.seEscolhido(cliente, QStringLiteral(" AND ORC.FK_CLIENTE = ?"));
    c.seEscolhido(vendedor, QStringLiteral(" AND ORC.FKVENDEDOR = ?"));
    return consulta(m_dados, QStringLiteral("frxDBOrcamento"),
                    QStringLiteral("SELECT ORC.CODIGO, ORC.NUMERO, ORC.DATA, ORC.FK_CLIENTE, ORC.CLIENTE, VE.NOME VENDEDOR, ORC.SITUACAO,"
                                   " ORC.SUBTOTAL, ORC.DESCONTO, ORC.TOTAL, ORC.FKEMPRESA"
                                   " FROM ORCAMENTO ORC LEFT JOIN VENDEDORES VE ON VE.CODIGO = ORC.FKVENDEDOR"
                                   " WHERE ORC.DATA BETWEEN ? AND ?%1 ORDER BY ORC.DATA, ORC.CODIGO")
                        .arg(c.sql),
                    c.parametros);
}

// The names come from the loaded lists, so carregarListas() has to run first or they stay empty.
// The dates are mentioned only when a period was asked for.
QString OrcamentosRelatorioLogica::parametro() const
{
    QString p = QStringLiteral(" EMPRESA:") + textoDaOpcao(empresas, empresa) + QStringLiteral(" CLIENTE:") + textoDaOpcao(clientes, cliente)
        + QStringLiteral(" VENDEDOR:") + textoDaOpcao(vendedores, vendedor);
    if (periodo.informar)
        p += QStringLiteral(" | PERÍODO DE:") + dataBr(periodo.inicio) + QStringLiteral(" ATÉ ") + dataBr(periodo.fim);
    return p;
}

estoque::PedidoRelatorio OrcamentosRelatorioLogica::relatorio() const
{
    return pedidoRelatorio(m_dados, QStringLiteral("RelHistOrcamento.fr3"), linhas(), parametro());
}

// --- product ranking ------------------------------------------------------------------------

RankingProdutosLogica::RankingProdutosLogica(TDados& dados, int tag)
    : m_dados(dados)
    , m_tag(qBound(1, tag, 4))
{
}

// The constructor bounds m_tag to 1..4, so m_tag - 1 is a valid index here and in relatorio(). Odd
// tags rank from the highest down, even ones from the lowest up.
QString RankingProdutosLogica::titulo() const
{
    static const QString t[] = {QStringLiteral("Produtos - Mais Vendidos"), QStringLiteral("Produtos - Menos Vendidos"),
                                QStringLiteral("Produtos - Mais Lucrativo"), QStringLiteral("Produtos - Menos Lucrativos")};
    return t[m_tag - 1];
}

// Nothing unless the trimmed text is a whole number from 1 up: " 10 " gives 10, while blank text,
// "0", "-3" or a number too large for int give nothing.
std::optional<int> RankingProdutosLogica::limite() const
{
    bool ok = false;
    const int n = quantidade.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

// The values follow the text: the login company, the two dates if a period is given, and last the
// row limit n for ROWS. With a period that makes four values, without one two.
relatorio::ConjuntoDados RankingProdutosLogica::linhas(int n) const
{
    QVariantList p {m_dados.idEmpresa};
    QString datas;
    if (periodo.informar) {
        datas = QStringLiteral(" AND VM.DATA_EMISSAO >= ? AND VM.DATA_EMISSAO <= ?");
        p << periodo.inicio << periodo.fim;
    }
    p << n;
    const QString de = QStringLiteral(" FROM VENDAS_DETALHE VD JOIN VENDAS_MASTER VM ON VM.CODIGO = VD.FKVENDA"
                                      " LEFT JOIN PRODUTO PRO ON PRO.CODIGO = VD.ID_PRODUTO"
                                      " WHERE VM.FKEMPRESA = ? AND VM.SITUACAO NOT IN ('C', 'A')%1")
                           .arg(datas);
    const QString sentido = (m_tag == 1 || m_tag == 3) ? QStringLiteral("DESC") : QStringLiteral("ASC");
    if (porVendas()) {
        // Products with equal figures are ordered by ID_PRODUTO, so the cut made by ROWS is
        // repeatable.
        const QString coluna = ordem == Ordem::Quantidade ? QStringLiteral("QTD") : QStringLiteral("TOTAL");
        return consulta(m_dados, QStringLiteral("frxDBVendas"),
                        QStringLiteral("SELECT VD.ID_PRODUTO, PRO.DESCRICAO, SUM(VD.QTD) QTD, SUM(VD.TOTAL) TOTAL%1"
                                       " GROUP BY VD.ID_PRODUTO, PRO.DESCRICAO ORDER BY %2 %3, VD.ID_PRODUTO ROWS ?")
                            .arg(de, coluna, sentido),
                        p);
    }
    // The inner SELECT names CUSTO and VENDAS so that the outer one can subtract them and sort by
    // LUCRO. VENDAS is the total quantity times the plain mean of the line prices. Two lines of 2
    // and 3 units at 10.00 give 5 × 20.00 / 2 = 50.00; with PR_CUSTO 6.00 the CUSTO is 30.00 and
    // LUCRO 20.00. A product without a cost counts as costing 0.
    return consulta(m_dados, QStringLiteral("frxDBLucro"),
                    QStringLiteral("SELECT ID_PRODUTO, DESCRICAO, QTD, CUSTO, VENDAS, VENDAS - CUSTO LUCRO FROM ("
                                   " SELECT VD.ID_PRODUTO, PRO.DESCRICAO, SUM(VD.QTD) QTD,"
                                   " CAST(COALESCE(PRO.PR_CUSTO, 0) * SUM(VD.QTD) AS NUMERIC(18,2)) CUSTO,"
                                   " CAST(SUM(VD.QTD) * SUM(VD.PRECO) / COUNT(VD.PRECO) AS NUMERIC(18,2)) VENDAS%1"
                                   " GROUP BY VD.ID_PRODUTO, PRO.DESCRICAO, PRO.PR_CUSTO)"
                                   " ORDER BY LUCRO %2, ID_PRODUTO ROWS ?")
                        .arg(de, sentido),
                    p);
}

// A quantity that limite() rejects brings a warning and no query; the caller gets no request to
// show.
std::optional<estoque::PedidoRelatorio> RankingProdutosLogica::relatorio(Dialogos& dialogos) const
{
    const auto n = limite();
    if (!n) {
        dialogos.mensagem(QStringLiteral("Informe a quantidade de produtos!"), Dialogos::Tipo::Aviso);
        return std::nullopt;
    }
    static const QString sufixo[] = {QStringLiteral(" PRODUTOS MAIS VENDIDOS"), QStringLiteral(" PRODUTOS MENOS VENDIDOS"),
                                     QStringLiteral(" PRODUTOS MAIS LUCRATIVOS"), QStringLiteral(" PRODUTOS MENOS LUCRATIVOS")};
    // Template and dataset change together: linhas() makes the same porVendas() choice between
    // frxDBVendas and frxDBLucro.
    auto r = pedidoRelatorio(m_dados, porVendas() ? QStringLiteral("RelProdutoVenda.fr3") : QStringLiteral("RelVendasLucro.fr3"), linhas(*n),
                             periodo.informar ? QStringLiteral("PERÍODO DE ") + dataBr(periodo.inicio) + QStringLiteral(" ATÉ ") + dataBr(periodo.fim)
                                              : QStringLiteral("TODOS"));
    r.variaveis.insert(QStringLiteral("TITULO"), quantidade.trimmed() + sufixo[m_tag - 1]);
    return r;
}

// --- daily movements ------------------------------------------------------------------------

DiarioRelatorioLogica::DiarioRelatorioLogica(TDados& dados)
    : m_dados(dados)
{
}

void DiarioRelatorioLogica::carregarListas()
{
    // The login company is bound to the question mark of the list's own statement; accounts
    // without a company are offered too.
    contas = listaComTodos(m_dados.Conexao,
                           QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE TIPO = 'S' AND (EMPRESA = ? OR EMPRESA IS NULL) ORDER BY DESCRICAO"),
                           QStringLiteral("<todos os contas>"), {m_dados.idEmpresa});
    usuarios = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, LOGIN FROM USUARIOS ORDER BY LOGIN"),
                             QStringLiteral("<Todos os usuários>"));
}

// Binds day and login company before the chosen account and user, as in the text. The company test
// also accepts a null, so accounts without a company pass, and so do movements whose account the
// LEFT JOIN does not find.
relatorio::ConjuntoDados DiarioRelatorioLogica::linhas() const
{
    Condicoes c;
    c.parametros << data << m_dados.idEmpresa;
    c.seEscolhido(conta, QStringLiteral(" AND CM.ID_CONTA_CAIXA = ?"));
    c.seEscolhido(usuario, QStringLiteral(" AND CM.ID_USUARIO = ?"));
    // The sessions' accounts tell the company the movement belongs to.
    return consulta(m_dados, QStringLiteral("frxDBDiario"),
                    QStringLiteral("SELECT CM.FKVENDA NUMERO, CM.HISTORICO, U.LOGIN, CT.DESCRICAO, CM.DATA, CM.HORA, CM.ENTRADA, CM.SAIDA,"
                                   " CM.TROCA, CM.SALDO FROM CONTAS_MOVIMENTO CM"
                                   " LEFT JOIN USUARIOS U ON U.CODIGO = CM.ID_USUARIO LEFT JOIN CONTAS CT ON CT.CODIGO = CM.ID_CONTA_CAIXA"
                                   " WHERE CM.DATA = ? AND (CT.EMPRESA = ? OR CT.EMPRESA IS NULL)%1 ORDER BY CM.DATA, CM.HORA, CM.FKVENDA, CM.CODIGO")
                        .arg(c.sql),
                    c.parametros);
}

estoque::PedidoRelatorio DiarioRelatorioLogica::relatorio() const
{
    return pedidoRelatorio(m_dados, QStringLiteral("RelDiario.fr3"), linhas(), QStringLiteral("DATA:") + dataBr(data));
}

// --- company and period -------------------------------------------------------------------

RelatorioEmpresaPeriodo::RelatorioEmpresaPeriodo(TDados& dados)
    : m_dados(dados)
{
}

void RelatorioEmpresaPeriodo::carregarListas()
{
    empresas = listaEmpresas(m_dados.Conexao);
}

QString RelatorioEmpresaPeriodo::parametro() const
{
    return parametroEmpresaPeriodo(empresas, empresa, periodo.de(), periodo.ate(), QStringLiteral(" até "));
}

// Binds the two dates although its own text holds no date test: the statement around it must have
// BETWEEN ? AND ? before this text. For company 0 the text is empty and only the dates remain.
// colunaEmpresa goes into the SQL as it is, so it must be a column name fixed in the code.
Condicoes RelatorioEmpresaPeriodo::condicoes(const QString& colunaEmpresa) const
{
    Condicoes c;
    c.parametros << periodo.de() << periodo.ate();
    c.seEscolhido(empresa, QStringLiteral(" AND %1 = ?").arg(colunaEmpresa));
    return c;
}

// --- sales by payment method ----------------------------------------------------------------

Condicoes VendasFpgRelatorioLogica::filtro() const
{
    Condicoes c = condicoes(QStringLiteral("VM.FKEMPRESA"));
    // Putting FROM and WHERE in front moves only text, and the two date marks then precede the
    // company's, as the values already do. resumo() and detalhe() both use this filter, so they
    // cover the same payments.
    c.sql.prepend(QStringLiteral(" FROM VENDAS_FPG FP JOIN VENDAS_MASTER VM ON VM.CODIGO = FP.VENDAS_MASTER"
                                 " LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = FP.ID_FORMA"
                                 " LEFT JOIN CONTAS CT ON CT.CODIGO = VM.FK_CAIXA LEFT JOIN USUARIOS U ON U.CODIGO = VM.FK_USUARIO"
                                 " WHERE FP.SITUACAO = 'F' AND FP.TIPO <> 'T' AND FP.TOTAL > 0 AND VM.DATA_EMISSAO BETWEEN ? AND ?"));
    return c;
}

relatorio::ConjuntoDados VendasFpgRelatorioLogica::resumo() const
{
    return consulta(m_dados, QStringLiteral("frxDBFPG"), QStringLiteral("F.DESCRICAO, SUM(FP.TOTAL) VALOR"), filtro(),
                    QStringLiteral(" GROUP BY F.DESCRICAO ORDER BY F.DESCRICAO"));
}

// One row per payment and not per sale: a sale paid in two ways appears twice.
relatorio::ConjuntoDados VendasFpgRelatorioLogica::detalhe() const
{
    return consulta(m_dados, QStringLiteral("frxDBFPGD"), QStringLiteral("F.DESCRICAO, VM.CODIGO, VM.DATA_EMISSAO, CT.DESCRICAO CAIXA, U.LOGIN, FP.TOTAL VALOR"),
                    filtro(), QStringLiteral(" ORDER BY F.DESCRICAO, VM.CODIGO, FP.CODIGO"));
}

QString VendasFpgRelatorioLogica::parametro() const
{
    return parametroEmpresaPeriodo(empresas, empresa, periodo.inicio, periodo.fim, QStringLiteral(" até"));
}

estoque::PedidoRelatorio VendasFpgRelatorioLogica::relatorio() const
{
    return detalhado ? pedidoRelatorio(m_dados, QStringLiteral("RelVendasFPGD.fr3"), detalhe(), parametro())
                     : pedidoRelatorio(m_dados, QStringLiteral("RelVendasFpg.fr3"), resumo(), parametro());
}

// --- card credits ---------------------------------------------------------------------------

relatorio::ConjuntoDados CartaoRelatorioLogica::linhas() const
{
    // Both sources return the same four column names under one dataset name, so a single template
    // serves them.
    if (local == Local::Caixa) {
        const Condicoes c = condicoes(QStringLiteral("CX.EMPRESA"));
        return consulta(m_dados, QStringLiteral("frxCartao"),
                        QStringLiteral("SELECT CX.CODIGO, CX.EMISSAO DATA_CREDITO, CX.HISTORICO, CAST(CX.ENTRADA AS DOUBLE PRECISION) ENTRADA"
                                       " FROM CAIXA CX WHERE CX.ECARTAO IN ('S', 'C', 'D') AND CX.ENTRADA > 0 AND CX.EMISSAO BETWEEN ? AND ?%1"
                                       " ORDER BY CX.EMISSAO, CX.CODIGO")
                            .arg(c.sql),
                        c.parametros);
    }
    // For receivables the period applies to DATA, which also sorts the rows, while the
    // DATA_CREDITO shown is the due date.
    const Condicoes c = condicoes(QStringLiteral("CR.FKEMPRESA"));
    return consulta(m_dados, QStringLiteral("frxCartao"),
                    QStringLiteral("SELECT CR.CODIGO, CR.DTVENCIMENTO DATA_CREDITO, CR.HISTORICO, CAST(CR.VALOR AS DOUBLE PRECISION) ENTRADA"
                                   " FROM CRECEBER CR WHERE CR.TIPO = 'R' AND CR.VALOR > 0 AND CR.DATA BETWEEN ? AND ?%1"
                                   " ORDER BY CR.DATA, CR.CODIGO")
                        .arg(c.sql),
                    c.parametros);
}

estoque::PedidoRelatorio CartaoRelatorioLogica::relatorio() const
{
    return pedidoRelatorio(m_dados, QStringLiteral("RelFinanceiroCartao.fr3"), linhas(), parametro());
}

// --- chart of accounts ----------------------------------------------------------------------

void PlanoContaRelatorioLogica::carregarListas()
{
    RelatorioEmpresaPeriodo::carregarListas();
    planos = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANO ORDER BY DESCRICAO"),
                           QStringLiteral("<Todos os planos de contas >"));
}

// condicoes() binds the dates and the company, then the chart entry is added; the FROM can go in
// front last because it brings no values of its own. Company 3 and entry 12 give the two dates, 3
// and 12.
Condicoes PlanoContaRelatorioLogica::filtro() const
{
    Condicoes c = condicoes(QStringLiteral("CX.EMPRESA"));
    c.seEscolhido(plano, QStringLiteral(" AND CX.FKPLANO = ?"));
    c.sql.prepend(QStringLiteral(" FROM CAIXA CX LEFT JOIN PLANO PL ON PL.CODIGO = CX.FKPLANO WHERE CX.EMISSAO BETWEEN ? AND ?"));
    return c;
}

// Cash rows without a chart entry are kept by the LEFT JOIN and add up in one line with empty
// names.
relatorio::ConjuntoDados PlanoContaRelatorioLogica::resumo() const
{
    return consulta(m_dados, QStringLiteral("frxPlanoR"),
                    QStringLiteral("PL.CODIGO, PL.DESCRICAO PLANO, PL.CONTA_COMPLETA, SUM(COALESCE(CX.ENTRADA, 0)) ENTRADA, SUM(COALESCE(CX.SAIDA, 0)) SAIDA"),
                    filtro(), QStringLiteral(" GROUP BY PL.CODIGO, PL.DESCRICAO, PL.CONTA_COMPLETA ORDER BY PL.DESCRICAO, PL.CODIGO"));
}

relatorio::ConjuntoDados PlanoContaRelatorioLogica::detalhe() const
{
    return consulta(m_dados, QStringLiteral("frxPlanoD"),
                    QStringLiteral("CX.CODIGO, CX.DOC, CX.EMISSAO, PL.DESCRICAO PLANO, PL.CONTA_COMPLETA, CX.HISTORICO, CX.ENTRADA, CX.SAIDA"),
                    filtro(), QStringLiteral(" ORDER BY PL.DESCRICAO, CX.EMISSAO, CX.CODIGO"));
}

estoque::PedidoRelatorio PlanoContaRelatorioLogica::relatorio() const
{
    return detalhado ? pedidoRelatorio(m_dados, QStringLiteral("RelFinanceiroPlanoD.fr3"), detalhe(), parametro())
                     : pedidoRelatorio(m_dados, QStringLiteral("RelFinanceiroPlanoR.fr3"), resumo(), parametro());
}

// --- changed prices -------------------------------------------------------------------------

PrecoAlteradoRelatorioLogica::PrecoAlteradoRelatorioLogica(TDados& dados)
    : m_dados(dados)
{
}

// Products with a null DATA_PRECO fail the BETWEEN test and are left out. The company is bound
// first, then the dates.
relatorio::ConjuntoDados PrecoAlteradoRelatorioLogica::linhas() const
{
    return consulta(m_dados, QStringLiteral("frxDBProduto"),
                    QStringLiteral("SELECT CODIGO, DESCRICAO, LOCALIZACAO, PR_VENDA FROM PRODUTO WHERE EMPRESA = ? AND DATA_PRECO BETWEEN ? AND ?"
                                   " ORDER BY LOCALIZACAO, DESCRICAO, CODIGO"),
                    {m_dados.idEmpresa, periodo.de(), periodo.ate()});
}

QString PrecoAlteradoRelatorioLogica::parametro() const
{
    return periodo.informar ? QStringLiteral("PERÍODO DE ") + dataBr(periodo.inicio) + QStringLiteral(" ATÉ ") + dataBr(periodo.fim) : QString();
}

estoque::PedidoRelatorio PrecoAlteradoRelatorioLogica::relatorio() const
{
    return pedidoRelatorio(m_dados, QStringLiteral("RelProdutoPreco.fr3"), linhas(), parametro());
}

// --- cash-session summary -------------------------------------------------------------------

ResumoCaixaParametrosLogica::ResumoCaixaParametrosLogica(TDados& dados)
    : m_dados(dados)
{
    // This list is loaded on construction and not by a carregarListas(), so the connection must
    // already be usable then. The sessions wait for recarregarSessoes().
    usuarios = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, LOGIN FROM USUARIOS"), QStringLiteral("<Todos os usuários>"));
}

// To be called whenever data or usuario changes, as nothing else here refreshes the sessions. List
// and lote are emptied before the query, so no earlier choice is left if nothing is found.
void ResumoCaixaParametrosLogica::recarregarSessoes()
{
    sessoes.clear();
    lote = 0;
    // One row per LOTE and account name, with the hours of its first and last movement; ORDER BY
    // 3, 1 sorts by the starting hour and then by LOTE. With no user chosen, -1 is bound in place
    // of 0.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CM.LOTE, CT.DESCRICAO, MIN(CM.HORA), MAX(CM.HORA) FROM CONTAS_MOVIMENTO CM"
                       " LEFT JOIN CONTAS CT ON CT.CODIGO = CM.ID_CONTA_CAIXA"
                       " WHERE CM.DATA = ? AND CM.ID_USUARIO = ? GROUP BY CM.ID_USUARIO, CM.LOTE, CT.DESCRICAO ORDER BY 3, 1"),
        {data, usuario != 0 ? usuario : -1});
    while (q.next())
        sessoes.append({q.value(0).toInt(), q.value(1).toString().trimmed(),
                        q.value(2).toTime().toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ")
                            + q.value(3).toTime().toString(QStringLiteral("hh:mm"))});
    // The session that started first is preselected; without any, lote stays 0, which conferir()
    // refuses.
    if (!sessoes.isEmpty())
        lote = sessoes.first().lote;
}

// The code is the lote, and the text reads like "08:02 - 17:45  CAIXA 1". There is no "all" row,
// since conferir() demands one session.
QList<OpcaoLista> ResumoCaixaParametrosLogica::listaSessoes() const
{
    QList<OpcaoLista> r;
    for (const auto& s : sessoes)
        r.append({s.lote, s.periodo + QStringLiteral("  ") + s.conta});
    return r;
}

bool ResumoCaixaParametrosLogica::conferir(Dialogos& dialogos) const
{
    if (usuario == 0) {
        dialogos.mensagem(QStringLiteral("Selecione o usuário!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // A nonzero lote is not enough: it must be in the current list, which catches one set for
    // other sessions. For an empty list none_of is true, so that case is refused as well.
    if (lote == 0 || std::none_of(sessoes.begin(), sessoes.end(), [&](const SessaoCaixa& s) { return s.lote == lote; })) {
        dialogos.mensagem(QStringLiteral("Selecione o Caixa!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

} // namespace quorel::vendas
