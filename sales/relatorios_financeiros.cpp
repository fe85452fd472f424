/*
 * Builds the rows and report requests of the payables or receivables listing, the cash book, the
 * summary at a date and the balance of a period. A screen loads the look-ups, sets codes and dates
 * in the public fields and calls relatorio(), which runs the queries and copies the rows into
 * datasets. SQL text and bound values grow side by side, so the values must keep the order of the
 * question marks. Result columns and dataset values go by position, so both sides must change
 * together.
 */
#include "sales/relatorios_financeiros.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::vendas {

// The values fill DescricaoTitulos by position, so a field added or moved there must be mirrored
// here. The object is static because TitulosRelatorioLogica keeps a reference to it, not a copy.
const DescricaoTitulos& titulosPagar()
{
    static const DescricaoTitulos d {QStringLiteral("CPAGAR"), QStringLiteral("CP"), QStringLiteral("FKFORNECE"),
                                     QStringLiteral("VLPAGO"), QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("FORN"),
                                     QStringLiteral("<todos os fornecedores>"), QStringLiteral("RelPagar.fr3"), QStringLiteral("frxDBPagar"),
                                     QStringLiteral("À Pagar"), QStringLiteral("Pagas"), QStringLiteral("Pagamento"), false};
    return d;
}

// The final true makes linhas() read the interest rule of each title's company and relatorio() add
// the two overdue columns.
const DescricaoTitulos& titulosReceber()
{
    static const DescricaoTitulos d {QStringLiteral("CRECEBER"), QStringLiteral("CR"), QStringLiteral("FKCLIENTE"),
                                     QStringLiteral("VRECEBIDO"), QStringLiteral("DATA_RECEBIMENTO"), QStringLiteral("CLI"),
                                     QStringLiteral("<todos os clientes>"), QStringLiteral("RelReceber.fr3"), QStringLiteral("frxDBReceber"),
                                     QStringLiteral("À Receber"), QStringLiteral("Recebidas"), QStringLiteral("Recebimento"), true};
    return d;
}

// Simple interest, not compounded. With a rate of 0.33, 7 days and a balance of 150.50, 2.31 ×
// 150.50 = 347.655, and a hundredth of it, 3.47655, becomes 3.48. The product keeps four places,
// so the rounding to cents is left to the division.
Currency jurosAtraso(Currency jurosDia, int dias, Currency saldo)
{
    return dividir(multiplicar(jurosDia * dias, saldo, Arredondamento::ABNT, 4), 100, Arredondamento::ABNT, DecimaisMoeda);
}

TitulosRelatorioLogica::TitulosRelatorioLogica(TDados& dados, const DescricaoTitulos& descricao)
    : m_dados(dados)
    , m_d(descricao)
{
    fim = hoje;
    inicio = inicioDoMes(hoje);
}

// The position of each text is the number of its TipoPeriodo value; parametro() looks the label up
// that way, so both must keep the same order.
QStringList TitulosRelatorioLogica::tiposPeriodo() const
{
    return {QStringLiteral("<Todos>"), QStringLiteral("Emissão"), QStringLiteral("Vencimento"), m_d.textoBaixa};
}

QStringList TitulosRelatorioLogica::situacoes() const
{
    return {QStringLiteral("<Todos>"), m_d.textoAberto, m_d.textoPagas, QStringLiteral("Atrasadas")};
}

void TitulosRelatorioLogica::carregarListas()
{
    // The flag column is one of the two descriptions' own names, never typed text.
    pessoas = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, RAZAO FROM PESSOA WHERE %1 = 'S' ORDER BY RAZAO").arg(m_d.filtroPessoa),
                            m_d.todosPessoa);
    empresas = listaEmpresas(m_dados.Conexao);
}

// Builds one statement for both listings from the names in m_d. The bound values follow the text:
// the two dates if there is a period, then the company, the person and lastly hoje for open or
// overdue titles. A new condition must add text and value at the same point.
QList<LinhaTitulo> TitulosRelatorioLogica::linhas() const
{
    const QString a = m_d.alias;
    const QString coluna = tipoPeriodo == TipoPeriodo::Vencimento ? QStringLiteral("DTVENCIMENTO")
        : tipoPeriodo == TipoPeriodo::Baixa                       ? m_d.colunaBaixa
                                                                  : QStringLiteral("DATA");
    Condicoes c;
    if (tipoPeriodo == TipoPeriodo::Todos) {
        // The whole span of the table: no bound on the date at all.
        c.sql += QStringLiteral(" AND %1.DATA IS NOT NULL").arg(a);
    } else {
        c.sql += QStringLiteral(" AND %1.%2 BETWEEN ? AND ?").arg(a, coluna);
        c.parametros << inicio << fim;
    }
    c.seEscolhido(empresa, QStringLiteral(" AND %1.FKEMPRESA = ?").arg(a));
    c.seEscolhido(pessoa, QStringLiteral(" AND %1.%2 = ?").arg(a, m_d.colunaPessoa));
    switch (situacao) {
    case Situacao::Todos:
        break;
    case Situacao::Abertas:
        c.sql += QStringLiteral(" AND %1.DTVENCIMENTO >= ? AND %1.SITUACAO <> 'T'").arg(a);
        c.parametros << hoje;
        break;
    case Situacao::Pagas:
        c.sql += QStringLiteral(" AND %1.SITUACAO = 'T'").arg(a);
        break;
    case Situacao::Atrasadas:
        c.sql += QStringLiteral(" AND %1.DTVENCIMENTO < ? AND %1.SITUACAO <> 'T'").arg(a);
        c.parametros << hoje;
        break;
    }
    const QString ordem = QStringLiteral(" ORDER BY %1.%2, %1.CODIGO").arg(a, coluna);
    // The loop below reads these columns by number. The LEFT JOIN keeps a title whose person is
    // not found, while a title without DOC is left out. The conditions in %5 begin with AND, so
    // they must stay behind the fixed WHERE test.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT %1.CODIGO, %1.DOC, PE.RAZAO, %1.DATA, %1.DTVENCIMENTO, %1.VALOR, %1.JUROS, %1.DESCONTO, %1.%2, "
                       "%1.VL_RESTANTE, %1.SITUACAO, %1.FKEMPRESA FROM %3 %1 LEFT JOIN PESSOA PE ON PE.CODIGO = %1.%4 "
                       "WHERE %1.DOC IS NOT NULL%5%6")
            .arg(a, m_d.colunaPago, m_d.tabela, m_d.colunaPessoa, c.sql, ordem),
        c.parametros);
    QHash<int, std::pair<int, Currency>> regrasEmpresa; // grace days and daily interest per company
    QList<LinhaTitulo> r;
    while (q.next()) {
        LinhaTitulo l;
        l.codigo = q.value(0).toInt();
        l.doc = q.value(1).toString();
        l.razao = q.value(2).toString();
        l.data = q.value(3).toDate();
        l.vencimento = q.value(4).toDate();
        l.valor = dinheiroDe(q.value(5));
        l.juros = dinheiroDe(q.value(6));
        l.desconto = dinheiroDe(q.value(7));
        l.pago = dinheiroDe(q.value(8));
        l.restante = dinheiroDe(q.value(9));
        l.situacao = q.value(10).toString();
        if (m_d.juros) {
            const int emp = q.value(11).toInt();
            // Each company is read once per call, however many titles it has. One missing from
            // EMPRESA is remembered too, with no grace days and a zero rate.
            if (!regrasEmpresa.contains(emp)) {
                QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT CARENCIA_JUROS, JUROS_DIA FROM EMPRESA WHERE CODIGO = ?"), {emp});
                regrasEmpresa.insert(emp, e.next() ? std::pair {e.value(0).toInt(), dinheiroDe(e.value(1))} : std::pair {0, Currency()});
            }
            const auto [carencia, jurosDia] = regrasEmpresa.value(emp);
            // A title without a due date has an invalid QDate and counts as zero days late,
            // without asking DiasAtraso.
            l.diasAtraso = l.vencimento.isValid() ? TDados::DiasAtraso(carencia, hoje, l.vencimento) : 0;
            l.jurosAtraso = jurosAtraso(jurosDia, l.diasAtraso, l.restante);
        }
        r.append(l);
    }
    return r;
}

QString TitulosRelatorioLogica::parametro() const
{
    if (tipoPeriodo == TipoPeriodo::Todos)
        return QStringLiteral("<TODO O PERÍODO>");
    return tiposPeriodo().value(int(tipoPeriodo)) + QStringLiteral(" DE ") + dataBr(inicio) + QStringLiteral(" ATÉ ") + dataBr(fim);
}

// The field list and each row's values are built apart and must match in order and number: 11
// without interest, 13 with it.
estoque::PedidoRelatorio TitulosRelatorioLogica::relatorio() const
{
    QStringList campos {QStringLiteral("CODIGO"), QStringLiteral("DOC"), QStringLiteral("RAZAO"), QStringLiteral("DATA"),
                        QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"), QStringLiteral("JUROS"), QStringLiteral("DESCONTO"),
                        m_d.colunaPago, QStringLiteral("VL_RESTANTE"), QStringLiteral("SITUACAO")};
    if (m_d.juros)
        campos << QStringLiteral("DIAS_ATRASO") << QStringLiteral("JUROS_ATRASO");
    relatorio::ConjuntoDados c(m_d.conjunto, campos);
    for (const auto& l : linhas()) {
        QVariantList v {l.codigo, l.doc, l.razao, l.data, l.vencimento, l.valor.toDouble(), l.juros.toDouble(), l.desconto.toDouble(),
                        l.pago.toDouble(), l.restante.toDouble(), l.situacao};
        if (m_d.juros)
            v << l.diasAtraso << l.jurosAtraso.toDouble();
        c.adicionar(v);
    }
    auto r = pedidoRelatorio(m_dados, m_d.modelo, std::move(c), parametro());
    r.variaveis.insert(QStringLiteral("SALDO"), formatoBr(Currency()));
    return r;
}

// --- cash book ------------------------------------------------------------------------------

CaixaRelatorioLogica::CaixaRelatorioLogica(TDados& dados)
    : m_dados(dados)
{
    fim = QDate::currentDate();
    inicio = inicioDoMes(fim);
}

void CaixaRelatorioLogica::carregarListas()
{
    contas = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE TIPO <> 'S' ORDER BY DESCRICAO"),
                           QStringLiteral("<todas as contas>"));
    planos = listaComTodos(m_dados.Conexao, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANO ORDER BY DESCRICAO"),
                           QStringLiteral("<todas os plano de contas>"));
    empresas = listaEmpresas(m_dados.Conexao);
}

// Adds the chosen codes to the values already in p and returns the matching SQL. The caller puts
// its dates into p first and places the returned text after its date placeholders.
QString CaixaRelatorioLogica::condicoes(QVariantList& p) const
{
    Condicoes c;
    c.seEscolhido(conta, QStringLiteral(" AND LC.FKCONTA = ?"));
    c.seEscolhido(plano, QStringLiteral(" AND LC.FKPLANO = ?"));
    c.seEscolhido(empresa, QStringLiteral(" AND LC.EMPRESA = ?"));
    p << c.parametros;
    return c.sql;
}

QList<LinhaCaixa> CaixaRelatorioLogica::movimento() const
{
    // Without a given period the same statement runs with bounds far outside ordinary dates, so it
    // keeps its two placeholders.
    QVariantList p {informarPeriodo ? inicio : QDate(1000, 1, 1), informarPeriodo ? fim : QDate(9999, 12, 1)};
    const QString w = condicoes(p);
    // The inner join on CONTAS drops a row whose account is not found. Chart entry and second
    // account are left joins, so a row without them is still listed, with an empty name.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT LC.CODIGO, LC.EMISSAO, LC.HISTORICO, PL.DESCRICAO, CT.DESCRICAO, LC.ENTRADA, LC.SAIDA, LC.DOC, C2.DESCRICAO,"
                       " LC.TIPO_MOVIMENTO FROM CAIXA LC"
                       " JOIN CONTAS CT ON CT.CODIGO = LC.FKCONTA LEFT JOIN PLANO PL ON PL.CODIGO = LC.FKPLANO"
                       " LEFT JOIN CONTAS C2 ON C2.CODIGO = LC.FK_CONTA1"
                       " WHERE LC.EMISSAO BETWEEN ? AND ? AND CT.TIPO <> 'S'%1 ORDER BY LC.EMISSAO, LC.CODIGO")
            .arg(w),
        p);
    QList<LinhaCaixa> r;
    while (q.next()) {
        LinhaCaixa l;
        l.codigo = q.value(0).toInt();
        l.emissao = q.value(1).toDate();
        l.historico = q.value(2).toString();
        l.plano = q.value(3).toString();
        l.conta = q.value(4).toString();
        l.entrada = dinheiroDe(q.value(5));
        l.saida = dinheiroDe(q.value(6));
        l.doc = q.value(7).toString();
        l.conta2 = q.value(8).toString();
        l.tipoMovimento = q.value(9).toString();
        r.append(l);
    }
    return r;
}

// Strictly before inicio: a movement on the first day is already a row of movimento() and would
// otherwise count twice. Without a period the bound is the year 1000, so rows of ordinary dates
// stay out.
Currency CaixaRelatorioLogica::saldoAnterior() const
{
    QVariantList p {informarPeriodo ? inicio : QDate(1000, 1, 1)};
    const QString w = condicoes(p);
    // COALESCE keeps rows with one side filled; without it 50.00 minus a null SAIDA would be null
    // and SUM would skip the row.
    return dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT SUM(COALESCE(LC.ENTRADA, 0) - COALESCE(LC.SAIDA, 0)) FROM CAIXA LC WHERE LC.EMISSAO < ?%1").arg(w), p));
}

// An opening balance of 100.00 with one entry of 50.00 and one exit of 30.00 gives 120.00.
Currency CaixaRelatorioLogica::saldoFinal(const QList<LinhaCaixa>& mov, Currency anterior) const
{
    if (mov.isEmpty())
        return {};
    Currency s = anterior;
    for (const auto& l : mov)
        s += l.entrada - l.saida;
    return s;
}

QString CaixaRelatorioLogica::parametro() const
{
    if (informarPeriodo)
        return QStringLiteral("PERÍODO DE ") + dataBr(inicio) + QStringLiteral(" ATÉ ") + dataBr(fim);
    // The company look-up always holds a value (its "all" row included).
    return QStringLiteral("EMPRESA:") + QString::number(empresa);
}

// Reads rows and opening balance once and derives the rest in memory. The first loop must finish
// before the datasets are filled, because the book and summary rows carry the grand totals te and
// ts.
estoque::PedidoRelatorio CaixaRelatorioLogica::relatorio() const
{
    const auto mov = movimento();
    const Currency anterior = saldoAnterior();
    Currency te, ts;
    QList<std::pair<QString, std::pair<Currency, Currency>>> porPlano; // the summary by chart entry, in order of appearance
    for (const auto& l : mov) {
        te += l.entrada;
        ts += l.saida;
        // Looks the chart entry up by name, since the rows carry no code for it. Entries with
        // equal descriptions share a line, and rows without an entry gather under the empty name.
        auto it = std::find_if(porPlano.begin(), porPlano.end(), [&](const auto& x) { return x.first == l.plano; });
        if (it == porPlano.end()) {
            porPlano.append({l.plano, {}});
            // append() may move the list's storage, so the iterator is taken again.
            it = porPlano.end() - 1;
        }
        it->second.first += l.entrada;
        it->second.second += l.saida;
    }
    relatorio::ConjuntoDados c(QStringLiteral("frxDBCaixa"),
                               {QStringLiteral("CODIGO"), QStringLiteral("EMISSAO"), QStringLiteral("DOC"), QStringLiteral("HISTORICO"),
                                QStringLiteral("VIRTUAL_PLANO"), QStringLiteral("VIRTUAL_CONTA"), QStringLiteral("VIRTUAL_CONTA2"),
                                QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("TIPO_MOVIMENTO"), QStringLiteral("TENTRADA"),
                                QStringLiteral("TSAIDA")});
    for (const auto& l : mov)
        c.adicionar({l.codigo, l.emissao, l.doc, l.historico, l.plano, l.conta, l.conta2, l.entrada.toDouble(), l.saida.toDouble(),
                     l.tipoMovimento, te.toDouble(), ts.toDouble()});
    relatorio::ConjuntoDados resumo(QStringLiteral("frxDBResumo"),
                                    {QStringLiteral("TIPO_MOVIMENTO"), QStringLiteral("VIRTUAL_MOVIMENTO"), QStringLiteral("ENTRADA"),
                                     QStringLiteral("SAIDA"), QStringLiteral("TENTRADA"), QStringLiteral("TSAIDA"), QStringLiteral("TSALDO")});
    for (const auto& [nomePlano, v] : porPlano)
        resumo.adicionar({QString(), nomePlano, v.first.toDouble(), v.second.toDouble(), te.toDouble(), ts.toDouble(), (te - ts).toDouble()});
    relatorio::ConjuntoDados s(QStringLiteral("frxDBSaldo"), {QStringLiteral("SALDO")});
    s.adicionar({anterior.toDouble()});
    // pedidoRelatorio() takes a single main dataset, so this request with three is put together by
    // hand, company row and PARAMETRO included.
    estoque::PedidoRelatorio r;
    r.modelo = QStringLiteral("RelCaixa.fr3");
    r.dados.adicionar(std::move(c));
    r.dados.adicionar(std::move(s));
    r.dados.adicionar(std::move(resumo));
    r.dados.adicionar(estoque::conjuntoEmpresa(m_dados));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametro());
    // The variable SALDO is the closing balance as text, while the field SALDO of frxDBSaldo is
    // the opening balance as a number.
    r.variaveis.insert(QStringLiteral("SALDO"), formatoBr(saldoFinal(mov, anterior)));
    return r;
}

} // namespace quorel::vendas

namespace quorel::vendas {

namespace {

// The cash book's, receivables' and payables' conditions, each after its own dates, with the
// company when one is chosen.
struct CondicoesFinanceiras {
    Condicoes cx, cr, cp;
    CondicoesFinanceiras(int empresa, const QVariantList& datasCaixa, const QVariantList& datasTitulos)
    {
        cx.parametros = datasCaixa;
        cr.parametros = cp.parametros = datasTitulos;
        cx.seEscolhido(empresa, QStringLiteral(" AND LC.EMPRESA = ?"));
        cr.seEscolhido(empresa, QStringLiteral(" AND CR.FKEMPRESA = ?"));
        cp.seEscolhido(empresa, QStringLiteral(" AND CP.FKEMPRESA = ?"));
    }
    // The joined order has to be that of the SELECTs in the UNION. For company 5 BalancoLogica
    // binds fim, 5, then inicio, fim, 5 twice: eight values for eight question marks.
    QVariantList parametros() const { return cx.parametros + cr.parametros + cp.parametros; }
};

} // namespace

// --- financial summary at a date --------------------------------------------------------------

ResumoFinanceiroLogica::ResumoFinanceiroLogica(TDados& dados)
    : m_dados(dados)
{
}

void ResumoFinanceiroLogica::carregarListas()
{
    empresas = listaEmpresas(m_dados.Conexao);
}

// The leading number sorts the lines: accounts by name, then receivables, then payables. The two
// title SELECTs have no GROUP BY and so return exactly one row each, with a null sum when nothing
// matches.
QList<LinhaResumoFinanceiro> ResumoFinanceiroLogica::linhas() const
{
    const CondicoesFinanceiras c(empresa, {data}, {data});
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT 1, CT.DESCRICAO, SUM(LC.ENTRADA), SUM(LC.SAIDA) FROM CAIXA LC JOIN CONTAS CT ON CT.CODIGO = LC.FKCONTA"
                       " WHERE CT.TIPO IN ('X', 'B', 'C') AND LC.EMISSAO <= ?%1 GROUP BY CT.DESCRICAO"
                       " UNION ALL SELECT 2, 'CONTAS A RECEBER', SUM(CR.VL_RESTANTE), 0 FROM CRECEBER CR WHERE CR.DTVENCIMENTO <= ?%2"
                       " UNION ALL SELECT 3, 'CONTAS A PAGAR', 0, SUM(CP.VL_RESTANTE) FROM CPAGAR CP WHERE CP.DTVENCIMENTO <= ?%3"
                       " ORDER BY 1, 2")
            .arg(c.cx.sql, c.cr.sql, c.cp.sql),
        c.parametros());
    QList<LinhaResumoFinanceiro> r;
    while (q.next()) {
        LinhaResumoFinanceiro l;
        l.conta = q.value(1).toString().trimmed();
        l.entrada = dinheiroDe(q.value(2));
        l.saida = dinheiroDe(q.value(3));
        // Receivables of 500.00 give entrada 500.00, saida 0 and saldo 500.00; payables of 200.00
        // give -200.00. If one sum is null, saldo stays unset and reaches the report as an empty
        // value, not as 0.
        if (!q.value(2).isNull() && !q.value(3).isNull())
            l.saldo = l.entrada - l.saida;
        r.append(l);
    }
    return r;
}

QString ResumoFinanceiroLogica::parametro() const
{
    return QStringLiteral("DATA:") + dataBr(data) + QStringLiteral(" | EMPRESA:") + textoDaOpcao(empresas, empresa);
}

estoque::PedidoRelatorio ResumoFinanceiroLogica::relatorio() const
{
    relatorio::ConjuntoDados c(QStringLiteral("frxDBDiario"),
                               {QStringLiteral("CONTA"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("SALDO")});
    for (const auto& l : linhas())
        c.adicionar({l.conta, l.entrada.toDouble(), l.saida.toDouble(), l.saldo ? QVariant(l.saldo->toDouble()) : QVariant()});
    return pedidoRelatorio(m_dados, QStringLiteral("RelFinanceiro.fr3"), std::move(c), parametro());
}

// --- financial balance of a period ------------------------------------------------------------

BalancoLogica::BalancoLogica(TDados& dados)
    : m_dados(dados)
{
    inicio = inicioDoMes(hoje);
    // Last day of the month: one month after the 1st is the next 1st, and one day back gives the
    // month's end, whatever its length.
    fim = inicio.addMonths(1).addDays(-1);
}

void BalancoLogica::carregarListas()
{
    empresas = listaEmpresas(m_dados.Conexao);
}

// Three groups in one result. q.value(4) marks the source (0 account, 1 receivable, 2 payable) and
// decides on which side the amount goes. Sorting is by the group's text, so payables come before
// receivables although their SELECT is written last.
QList<LinhaBalanco> BalancoLogica::linhas() const
{
    // An account's balance sums everything up to fim and takes one date; inicio limits only the
    // titles, by due date.
    const CondicoesFinanceiras c(empresa, {fim}, {inicio, fim});
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT 'CAIXA E BANCOS', CAST(NULL AS DATE), CT.DESCRICAO, SUM(COALESCE(LC.ENTRADA, 0) - COALESCE(LC.SAIDA, 0)), 0, 0"
                       " FROM CAIXA LC JOIN CONTAS CT ON CT.CODIGO = LC.FKCONTA WHERE CT.TIPO <> 'S' AND LC.EMISSAO <= ?%1 GROUP BY CT.DESCRICAO"
                       " UNION ALL SELECT 'CONTAS À RECEBER', CR.DTVENCIMENTO, CR.HISTORICO || '-' || PE.FANTASIA, CR.VL_RESTANTE, 1, CR.CODIGO"
                       " FROM CRECEBER CR LEFT JOIN PESSOA PE ON PE.CODIGO = CR.FKCLIENTE"
                       " WHERE CR.SITUACAO <> 'T' AND CR.DTVENCIMENTO BETWEEN ? AND ?%2"
                       " UNION ALL SELECT 'CONTAS À PAGAR', CP.DTVENCIMENTO, CP.HISTORICO || '-' || PE.FANTASIA, CP.VL_RESTANTE, 2, CP.CODIGO"
                       " FROM CPAGAR CP LEFT JOIN PESSOA PE ON PE.CODIGO = CP.FKFORNECE"
                       " WHERE CP.SITUACAO <> 'T' AND CP.DTVENCIMENTO BETWEEN ? AND ?%3"
                       " ORDER BY 1, 2, 3, 6")
            .arg(c.cx.sql, c.cr.sql, c.cp.sql),
        c.parametros());
    QList<LinhaBalanco> r;
    while (q.next()) {
        LinhaBalanco l;
        l.conta = q.value(0).toString().trimmed();
        // Only the account rows have a null date, as BETWEEN already excludes titles without a due
        // date; they are shown under hoje.
        l.data = q.isNull(1) ? hoje : q.value(1).toDate();
        l.nome = q.value(2).toString();
        const Currency v = dinheiroDe(q.value(3));
        switch (q.value(4).toInt()) {
        case 0: // an account: a balance of zero or below stays as it is, on the exit side
            (v > Currency() ? l.entrada : l.saida) = v;
            break;
        case 1:
            l.entrada = v;
            break;
        default:
            l.saida = v;
        }
        r.append(l);
    }
    return r;
}

QString BalancoLogica::parametro() const
{
    return QStringLiteral("PERÍODO DE :") + dataBr(inicio) + QStringLiteral("ATÉ: ") + dataBr(fim) + QStringLiteral(" | EMPRESA:")
        + textoDaOpcao(empresas, empresa);
}

estoque::PedidoRelatorio BalancoLogica::relatorio() const
{
    relatorio::ConjuntoDados c(QStringLiteral("frxDBBalanco"), {QStringLiteral("CONTA"), QStringLiteral("DATA"), QStringLiteral("NOME"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA")});
    for (const auto& l : linhas())
        c.adicionar({l.conta, l.data, l.nome, l.entrada.toDouble(), l.saida.toDouble()});
    return pedidoRelatorio(m_dados, QStringLiteral("RelBalancoFi.fr3"), std::move(c), parametro());
}

} // namespace quorel::vendas
