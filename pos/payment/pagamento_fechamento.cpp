// The payment screen's F10 and closing page: discount and surcharge spread over the items, cash
// and change, the credit checks, the posting of every payment, closing the sale with its
// cash-session movement, and the order printouts.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "fiscal/core/xml/validador.h"
#include "pos/payment/pagamento.h"
#include "pos/payment/parcelas.h"
#include "pos/printing/impressao.h"
#include "pos/printing/pedido_impressao.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::pos {

using financeiro::dinheiroDe;
using financeiro::duasCasas;
using financeiro::formatoBR;
using financeiro::sqlDinheiro;

namespace {

// A null QVariant that still carries the int type, so a bound parameter reaches the database as
// NULL and not as 0.
QVariant nuloInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Invalid, null, zero and non-numeric values all become a typed NULL, so a setting left at 0 never
// lands in a key column as the code 0. A negative number passes through unchanged.
QVariant inteiroOuNulo(const QVariant& v)
{
    return v.isValid() && !v.isNull() && v.toInt() != 0 ? QVariant(v.toInt()) : nuloInt();
}

// Keeps the digits and drops punctuation and spaces, so "12.345-6" gives "123456". ValidaCPF_CNPJ
// relies on this to tell the two kinds of document by their length.
QString digitos(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

} // namespace

// --- deposit account -----------------------------------------------------------------------------

ContaDepositoLogica::ContaDepositoLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QList<ContaDepositoLogica::Conta> ContaDepositoLogica::contas() const
{
    QList<Conta> r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE TIPO = 'B' ORDER BY DESCRICAO"));
    while (q.next())
        r << Conta {q.value(0).toInt(), q.value(1).toString()};
    return r;
}

// Only checks the choice and writes nothing. The CAIXA row is inserted by LancaDepositoConta once
// the dialog has handed back an account.
bool ContaDepositoLogica::concluir(int conta)
{
    if (conta <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe a conta de destino!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

// --- apportioning, cash and change ---------------------------------------------------------------

void PagamentoLogica::RatearDesconto()
{
    // Works out all the shares in memory, corrects the rounding on one item, then writes the
    // items. Three items of 10.00 with a discount of 10.00 get 3.33 each, which makes 9.99; the
    // missing 0.01 goes to the first item, so the totals are 6.66, 6.67 and 6.67 and add up to
    // 20.00.
    const Currency subtotal = m_venda.subtotal;
    // Without a subtotal there are no shares to spread: the items stay as they are.
    if (subtotal <= Currency())
        return;
    struct Item {
        int codigo, item;
        Currency valor, d, a, total;
    };
    // The order by ITEM and CODIGO decides which item takes the rounding remainder on a tie, so
    // the same sale always gives the same split. The value is read as text so that decimal digits,
    // not a floating-point number, reach the money type.
    QList<Item> itens;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, ITEM, CAST(VALOR_ITEM AS VARCHAR(30)) FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM, CODIGO"),
        {m_venda.codigo});
    while (q.next())
        itens << Item {q.value(0).toInt(), q.value(1).toInt(), dinheiroDe(q.value(2)), {}, {}, {}};
    // The query is closed before the same table is updated below.
    q.finish();
    if (itens.isEmpty())
        return;
    Currency somaD, somaA;
    // Each item's share (value / subtotal) of the discount and surcharge, exact, rounded to two
    // decimals with halves away from zero.
    const auto parte = [&](Currency quanto, Currency valor) {
        // The product keeps four decimals and only the quotient is cut to two. A discount of 5.00
        // on an item of 33.33 in a subtotal of 100.00 gives 166.6500 / 100 = 1.6665, so 1.67. The
        // early return on a subtotal of zero or less keeps this from dividing by zero.
        return dividir(multiplicar(quanto, valor, Arredondamento::MeioParaCima, 4), subtotal, Arredondamento::MeioParaCima, 2);
    };
    for (Item& i : itens) {
        i.d = parte(m_venda.desconto, i.valor);
        i.a = parte(m_venda.acrescimo, i.valor);
        i.total = i.valor - i.d + i.a;
        somaD += i.d;
        somaA += i.a;
    }
    // The remainders go to the item with the largest total (the first of them on a tie).
    const Currency rd = duasCasas(m_venda.desconto - somaD);
    const Currency ra = duasCasas(m_venda.acrescimo - somaA);
    // A remainder can also be negative. With a discount of 0.01 over two items of 5.00, each share
    // is 0.005 and rounds up to 0.01, so rd is -0.01 and the first item goes back to a discount of
    // 0.00. Both items had a total of 4.99, and its total becomes 5.00.
    if (!rd.isZero() || !ra.isZero()) {
        Item* maior = &itens.first();
        for (Item& i : itens)
            if (i.total > maior->total)
                maior = &i;
        maior->d += rd;
        maior->a += ra;
        maior->total = maior->valor - maior->d + maior->a;
    }
    // Items with zero shares are written too, so a discount or surcharge taken back since an
    // earlier attempt is cleared from them.
    for (const Item& i : itens)
        m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_DETALHE SET VDESCONTO = CAST(? AS NUMERIC(18,2)), "
                                                "ACRESCIMO = CAST(? AS NUMERIC(18,2)), TOTAL = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                                 {i.d.toString(2), i.a.toString(2), i.total.toString(2), i.codigo});
}

// Change exists only when some cash was paid: it is everything paid minus the total, so 50.00 in
// cash and 40.00 by card on a sale of 80.00 give 10.00. The result is negative when the rows pay
// too little; btnConcluirClick tests for that after this call and its transaction takes the value
// back.
void PagamentoLogica::GravaTotal()
{
    const Currency dinheiro = pagoDinheiro();
    if (!dinheiro.isZero()) {
        m_venda.dinheiro = dinheiro;
        m_venda.troco = pagoDinheiro() + pagoOutros() - m_venda.total;
    } else {
        m_venda.dinheiro = Currency();
        m_venda.troco = Currency();
    }
    gravarVenda();
}

// Adds the credit card (C) and debit card (E) rows. btnConcluirClick takes this sum before posting
// and uses it at the end to decide whether the card service and the automatic transmission come
// into play.
Currency PagamentoLogica::SomaCartao() const
{
    Currency t;
    for (const LinhaPagamento& l : m_linhas)
        if (l.tipo == QLatin1String("C") || l.tipo == QLatin1String("E"))
            t += l.valor;
    return t;
}

// --- credit checks -------------------------------------------------------------------------------

bool PagamentoLogica::autorizar()
{
    // The answer travels through the shared flag vAutorizar. A supervisor is already entitled and
    // only confirms. For anyone else the flag is cleared first, so an earlier grant cannot count
    // again, and the hook has to set it; the hook's own return value is not used. Without a hook
    // the answer is no.
    m_dados.vAutorizar = true;
    if (!m_dados.eSupervisor) {
        m_dados.vAutorizar = false;
        if (supervisor)
            supervisor();
    } else if (!m_dialogos.confirmar(QStringLiteral("Deseja continuar a venda?"))) {
        return false;
    }
    return m_dados.vAutorizar;
}

// Returns only true; each refusal leaves as an Erro, which btnConcluirClick shows after the
// rollback. A sale of exactly 10000.00 may go without a document, one of 10000.01 may not. When a
// document is given it is checked whatever the total.
bool PagamentoLogica::ValidaCPF_CNPJ()
{
    const QString d = digitos(m_venda.cpfNota).trimmed();
    if (d.isEmpty()) {
        if (m_venda.total > Currency::fromInt(10000)) {
            focoSugerido = QStringLiteral("DBEdit5");
            throw Erro(QStringLiteral("Informe o CPF/CNPJ!"));
        }
        return true;
    }
    if (d.size() != 11 && d.size() != 14)
        throw Erro(QStringLiteral("Tamanho do CPF/CNPJ Inválido!"));
    // The customer's document is checked by its own length, whatever kind of company sells.
    const QString msg = d.size() == 11 ? fiscal::ValidarCPF(d) : fiscal::ValidarCNPJ(d);
    // The validators answer with a message, and an empty message means the number was accepted.
    if (!msg.isEmpty()) {
        focoSugerido = QStringLiteral("DBEdit5");
        throw Erro(msg);
    }
    return true;
}

// Looks only at the rows of type Q and F with a value; without them the customer's debts do not
// matter here. The default customer cannot buy this way and raises an Erro, while overdue
// instalments only give a warning that autorizar can override.
bool PagamentoLogica::ChecaFaturas()
{
    Currency credito;
    for (const LinhaPagamento& l : m_linhas)
        if ((l.tipo == QLatin1String("Q") || l.tipo == QLatin1String("F")) && l.valor > Currency())
            credito += l.valor;
    if (credito <= Currency())
        return true;
    if (m_venda.cliente == parametro(QStringLiteral("CLIENTE_PADRAO")).toInt())
        throw Erro(QStringLiteral("Selecione o CLIENTE!"));
    // An instalment due today is not overdue yet, because the comparison with the current date is
    // strict. A row whose SITUACAO is null does not satisfy the SQL test <> 'T' and is left out of
    // the sum.
    const Currency atraso = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FKCLIENTE = ? "
                       "AND DTVENCIMENTO < CURRENT_DATE AND SITUACAO <> 'T'"),
        {m_venda.cliente}));
    if (atraso <= Currency())
        return true;
    m_dialogos.mensagem(QStringLiteral("ATENÇÃO! Existem parcelas em atraso!"), Dialogos::Tipo::Aviso);
    return autorizar();
}

// Applies to the rows of type N. It does not look at the age of each debt: it asks whether the
// customer owes anything on the running account and has paid nothing within the last PRAZO_MAXIMO
// days. Only when both are true does the sale need an authorisation.
bool PagamentoLogica::ChecaNotinhas()
{
    Currency nota;
    for (const LinhaPagamento& l : m_linhas)
        if (l.tipo == QLatin1String("N") && l.valor > Currency())
            nota += l.valor;
    if (nota > Currency() && m_venda.cliente == parametro(QStringLiteral("CLIENTE_PADRAO")).toInt())
        throw Erro(QStringLiteral("Selecione o CLIENTE!"));
    if (nota <= Currency())
        return true;
    // A period that was never filled in stops the sale with a message. This is different from a
    // period of zero or less, which turns the check off just below.
    const QVariant prazo = m_dados.Conexao.valor(QStringLiteral("SELECT PRAZO_MAXIMO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    if (!prazo.isValid() || prazo.isNull()) {
        m_dialogos.mensagem(QStringLiteral("Atenção! Vá em cadastro de empresa, configurações e informe o Prazo Máximo da Nota!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    const int dias = prazo.toInt();
    if (dias <= 0)
        return true;
    // Purchases go to SAIDA and payments to ENTRADA, so a negative balance is a debt: 20.00 paid
    // against 70.00 bought gives -50.00, and debito becomes 50.00. A zero or positive balance ends
    // the check.
    const Currency saldo = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) FROM PESSOA_CONTA "
                       "WHERE FKPESSOA = ?"),
        {m_venda.cliente}));
    const Currency debito = saldo.isNegative() ? -saldo : Currency();
    if (debito.isZero())
        return true;
    // One payment inside the window is enough, whatever its size. With 30 days on 31 March the
    // limit date is 1 March, and since the comparison is strict, payments dated from 2 March on
    // count.
    const Currency pago = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(ENTRADA), 0) AS VARCHAR(30)) FROM PESSOA_CONTA WHERE ENTRADA > 0 AND FKPESSOA = ? "
                       "AND DATA_EMISSAO > ?"),
        {m_venda.cliente, QDate::currentDate().addDays(-dias)}));
    if (pago > Currency())
        return true;
    m_dialogos.mensagem(QStringLiteral("ATENÇÃO! EXISTEM DÉBITOS A MAIS DE %1 DIAS\rEM NOME DESTE CLIENTE.\rTOTAL DO DÉBITO ....:%2")
                            .arg(dias)
                            .arg(formatoBR(debito)),
                        Dialogos::Tipo::Aviso);
    return autorizar();
}

// Compares the credit limit with what the customer already owes plus the part of this sale on rows
// of type Q, F and N; cash and card rows add nothing. The default customer is let through, as is
// any customer when CHECA_LIMITE is not "S". Going over the limit is a warning that autorizar can
// override.
bool PagamentoLogica::ChecaLimite()
{
    if (m_venda.cliente == parametro(QStringLiteral("CLIENTE_PADRAO")).toInt())
        return true;
    const Currency limite = dinheiroDe(
        m_dados.Conexao.valor(QStringLiteral("SELECT CAST(LIMITE AS VARCHAR(30)) FROM PESSOA WHERE CODIGO = ?"), {m_venda.cliente}));
    if (empresa(QStringLiteral("CHECA_LIMITE")) != QLatin1String("S"))
        return true;
    Currency prazo;
    for (const LinhaPagamento& l : m_linhas)
        if ((l.tipo == QLatin1String("Q") || l.tipo == QLatin1String("F") || l.tipo == QLatin1String("N")) && l.valor > Currency())
            prazo += l.valor;
    // What the customer owes: open receivables plus the running account's debit balance (the
    // account's balance is negative when the customer owes, so it is subtracted).
    const Currency receber = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FKCLIENTE = ?"), {m_venda.cliente}));
    const Currency ficha = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) FROM PESSOA_CONTA "
                       "WHERE FKPESSOA = ?"),
        {m_venda.cliente}));
    // With 300.00 in open receivables and an account balance of -100.00 the debt is 400.00. With
    // 100.00 in receivables and a balance of 150.00 in the customer's favour it would be -50.00
    // and is raised to zero, so a credit balance does not widen the limit.
    Currency debitos = receber - ficha;
    if (debitos < Currency())
        debitos = Currency();
    // Reaching the limit exactly is allowed. With a limit of 500.00, debts of 400.00 and 150.00 of
    // credit in this sale, the 550.00 triggers the warning.
    const Currency total = prazo + debitos;
    if (total <= limite)
        return true;
    m_dialogos.mensagem(QStringLiteral("ATENÇÃO! VENDA À PRAZO ACIMA DO LIMITE PERMITIDO P/ O CLIENTE\rLIMITE DO CLIENTE....:%1\r"
                                       "TOTAL DE DÉBITOS ....:%2\rTOTAL DA VENDA ......:%3\rTOTAL................:%4")
                            .arg(formatoBR(limite), formatoBR(debitos), formatoBR(prazo), formatoBR(total)),
                        Dialogos::Tipo::Aviso);
    return autorizar();
}

// Runs after GeraFinanceiro in the same transaction and confirms in the tables themselves that the
// postings exist. It reads the payment rows from the database and not from m_linhas. A missing
// posting raises an Erro, and the whole attempt is undone.
bool PagamentoLogica::ChecaLancamento()
{
    const bool cartaoNoCaixa = empresa(QStringLiteral("LANCAR_CARTAO_CR")) == QLatin1String("S");
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FPG.ID_FORMA, FPG.TIPO, F.GERACR, F.DESCRICAO FROM VENDAS_FPG FPG "
                       "LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = FPG.ID_FORMA WHERE FPG.VENDAS_MASTER = ? AND FPG.VALOR > 0 "
                       "ORDER BY FPG.TIPO, FPG.CODIGO"),
        {m_venda.codigo});
    struct Linha {
        int forma;
        QString tipo, geracr, descricao;
    };
    QList<Linha> linhas;
    while (q.next())
        linhas << Linha {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString()};
    q.finish();
    for (const Linha& l : linhas) {
        // A receivable is looked up by sale and payment method, so each method with letter R must
        // have produced its own. Card rows are exempt when LANCAR_CARTAO_CR is "S", because
        // LancaCartaoCaixa then books them in CAIXA and no receivable is created.
        if (l.geracr == QLatin1String("R")) {
            const bool gerou = m_dados.Conexao
                                   .valor(QStringLiteral("SELECT FIRST 1 FK_VENDA FROM CRECEBER WHERE FK_VENDA = ? AND FPG_VENDA = ?"),
                                          {m_venda.codigo, l.forma})
                                   .isValid();
            const bool cartao = l.tipo == QLatin1String("C") || l.tipo == QLatin1String("E");
            if (!gerou && !(cartao && cartaoNoCaixa))
                throw Erro(QStringLiteral("Não foi gerado ") + l.descricao + QStringLiteral(" [CONTAS RECEBER]"));
        } else if (l.geracr == QLatin1String("C")) {
            // This test is by sale alone, since the account entry written by LancaNotinha does not
            // record the payment method.
            if (!m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 FKVENDA FROM PESSOA_CONTA WHERE FKVENDA = ?"), {m_venda.codigo})
                     .isValid())
                throw Erro(QStringLiteral("Não foi gerado ") + l.descricao + QStringLiteral(" [FICHA CLIENTE]"));
        }
    }
    return true;
}

// --- posting -------------------------------------------------------------------------------------

void PagamentoLogica::GeraFinanceiro()
{
    // Sends each paid row to its posting. The rows are copied first, so the loop does not depend
    // on m_linhas staying unchanged while the postings and their dialogs run. The stable sort
    // groups the rows by type and keeps the screen's order within a type.
    const bool cartaoNoCaixa = empresa(QStringLiteral("LANCAR_CARTAO_CR")) == QLatin1String("S");
    QList<LinhaPagamento> pagas;
    for (const LinhaPagamento& l : m_linhas)
        if (l.valor > Currency())
            pagas << l;
    std::stable_sort(pagas.begin(), pagas.end(), [](const LinhaPagamento& a, const LinhaPagamento& b) { return a.tipo < b.tipo; });
    for (const LinhaPagamento& l : pagas) {
        // Two different letters decide: g, the method's movement letter, chooses where the money
        // is posted, and t, the row's type, matters only under R. A "T" in g is exchange credit,
        // while a "T" in t under R is one of the types posted as instalments with option F. A type
        // not listed under R posts nothing, and ChecaLancamento then looks for its receivable.
        const QString& g = l.geracr;
        const QString& t = l.tipo;
        if (g == QLatin1String("T")) {
            LancaTroca();
        } else if (g == QLatin1String("R")) {
            if (t == QLatin1String("Q"))
                LancaParcelas(l, QStringLiteral("Q"));
            else if (t == QLatin1String("C") || t == QLatin1String("E")) {
                if (cartaoNoCaixa)
                    LancaCartaoCaixa(l, t == QLatin1String("C"));
                else
                    LancaParcelas(l, t);
            } else if (t == QLatin1String("F") || t == QLatin1String("B") || t == QLatin1String("T"))
                LancaParcelas(l, QStringLiteral("F"));
        } else if (g == QLatin1String("D")) {
            LancaDepositoConta(l);
        } else if (g == QLatin1String("C")) {
            LancaNotinha(l);
        }
        // X, N and the rest: the whole total reaches the cash session through its movement.
    }
}

// Sums all the exchange rows each time and assigns the result instead of adding to it.
// GeraFinanceiro calls it once per exchange row, and two rows of 10.00 and 5.00 give 15.00 on both
// calls.
void PagamentoLogica::LancaTroca()
{
    Currency troca;
    for (const LinhaPagamento& l : m_linhas)
        if (l.geracr == QLatin1String("T"))
            troca += l.valor;
    m_venda.totalTroca = troca;
    AtualizaTotal();
}

// Prepares one ParcelasLogica from the payment method and the sale, then either posts a single
// instalment at once or hands it to the dialog. The object lives only during this call, so the
// hook must run modally and must not keep the reference.
void PagamentoLogica::LancaParcelas(const LinhaPagamento& l, const QString& opcao)
{
    BuscaOS();
    QSqlQuery f = m_dados.Conexao.executar(QStringLiteral("SELECT PARCELAS, INTERVALO, FK_PESSOA FROM FORMA_PAGAMENTO WHERE CODIGO = ?"),
                                           {l.forma});
    // A method whose record cannot be found is treated as one instalment with an interval of zero
    // days.
    const bool achou = f.next();
    ParcelasLogica p(m_dados, m_dialogos);
    p.eOpcao = opcao;
    p.vValor = l.valor;
    p.total = l.valor.toString(2).replace(u'.', u','); // "0.00" the Brazilian way
    p.idForma = l.forma;
    p.idVenda = m_venda.codigo;
    p.idCliente = m_venda.cliente;
    p.idvendedor = m_venda.codigoVendedor;
    p.parcelas = achou ? QString::number(f.value(0).toInt()) : QStringLiteral("1");
    p.intervalo = achou ? QString::number(f.value(1).toInt()) : QStringLiteral("0");
    // Card receivables are owed by the card administrator, when the method names one.
    if ((opcao == QLatin1String("C") || opcao == QLatin1String("E")) && achou && f.value(2).toInt() > 0)
        p.idCliente = f.value(2).toInt();
    // The query is closed here because a modal dialog may follow and stay open for as long as the
    // operator likes.
    f.finish();
    if (empresa(QStringLiteral("LOJA_ROUPA")) == QLatin1String("S") && m_osTermino.isValid())
        p.data_vencimento = m_osTermino;
    // A debit card, or a card method of one instalment, has nothing to split: no dialog.
    const bool cartao = opcao == QLatin1String("C") || opcao == QLatin1String("E");
    // A debit card takes this path whatever its PARCELAS says. A credit card takes it with 0 or 1
    // instalments; from 2 on the dialog opens.
    if (cartao && (opcao == QLatin1String("E") || p.parcelas.toInt() <= 1)) {
        p.lancarUnica();
        m_chamaImpressao = p.vChamaImpressao;
        return;
    }
    m_chamaImpressao = false;
    if (abrirParcelas)
        abrirParcelas(p);
    // The hook returns nothing, so the outcome is read from the logic object. A false here makes
    // btnConcluirClick roll back if it is still false when all the postings are done.
    m_chamaImpressao = p.vChamaImpressao;
}

// Books a card payment straight into CAIXA when LANCAR_CARTAO_CR is "S": one income row per
// instalment, each followed by a fee row when there is a fee. No dialog opens, and the number of
// instalments comes from the payment method.
void PagamentoLogica::LancaCartaoCaixa(const LinhaPagamento& l, bool credito)
{
    QSqlQuery f = m_dados.Conexao.executar(
        QStringLiteral("SELECT PARCELAS, CAST(TAXA AS VARCHAR(30)), INTERVALO, DIAS, FKCONTADESTINO, DESCRICAO FROM FORMA_PAGAMENTO "
                       "WHERE CODIGO = ?"),
        {l.forma});
    if (!f.next())
        return;
    // A null or zero number of instalments means one, while a negative number posts nothing.
    qint64 n = f.value(0).isNull() ? 0 : f.value(0).toLongLong();
    if (n < 0)
        return;
    if (n == 0)
        n = 1;
    const Currency taxa = dinheiroDe(f.value(1));
    const int intervalo = f.value(2).toInt();
    const int dias = f.value(3).toInt();
    const int destino = f.value(4).toInt();
    const QString descricao = f.value(5).toString();
    f.finish();
    const Currency v = l.valor;
    // 100.00 in three instalments gives 33.33 for each; the loop lets the last one take what is
    // left, 33.34, so the rows add up to the amount paid.
    const Currency parcela = duasCasas(dividir(v, n, Arredondamento::MeioParaCima, 4));
    // The fee in money; the fee rows add up to it rounded to cents.
    const Currency taxaTotal = duasCasas(dividir(multiplicar(taxa, v, Arredondamento::MeioParaCima, 4), qint64(100),
                                                 Arredondamento::MeioParaCima, 4));
    // At a rate of 2.50 per cent, 100.00 costs 2.50 in total. Over three instalments that is 0.83
    // each, and the loop closes the sum with 0.84 on the last.
    const Currency taxaParcela = duasCasas(dividir(taxaTotal, n, Arredondamento::MeioParaCima, 4));
    const int geral = empresa(QStringLiteral("ID_CAIXA_GERAL")).toInt();
    // A card row without its account would be money nobody can find: the general cash takes it.
    const QVariant conta = destino >= 1 ? QVariant(destino) : inteiroOuNulo(geral);
    const QVariant planoVenda = inteiroOuNulo(empresa(QStringLiteral("ID_PLANO_VENDA")));
    const QVariant planoTaxa = inteiroOuNulo(empresa(QStringLiteral("ID_PLANO_TAXA_CARTAO")));
    const QString venda = QString::number(m_venda.codigo);
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    // Writes one CAIXA row. Account, payment method, sale and time are shared by the income and
    // fee rows of the whole posting; the date, text, amounts, movement code and plan change from
    // row to row. Each row draws its own number from Numerador.
    const auto inserir = [&](const QDate& emissao, const QString& historico, Currency entrada, Currency saida, const QString& movimento,
                             const QVariant& plano, const QVariant& cartao) {
        m_dados.Conexao.executar(
            QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, HORA_EMISSAO, "
                           "ID_USUARIO, FKPLANO, FKCONTA, FK_CARTAO, FPG, ECARTAO, FKVENDA, TRANSFERENCIA, DT_CADASTRO) "
                           "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
            {m_dados.Numerador(QStringLiteral("CAIXA")), emissao, m_dados.idEmpresa, venda, historico.left(50), entrada.toString(2),
             saida.toString(2), movimento, agora, m_dados.idUsuario, plano, conta, cartao, l.forma,
             credito ? QStringLiteral("C") : QStringLiteral("D"), m_venda.codigo, hoje});
    };
    Currency somaParcelas, somaTaxas;
    for (qint64 i = 1; i <= n; ++i) {
        // Credit instalments are spaced by the interval: with 30 days they fall 30, 60 and 90 days
        // from today. Debit uses DIAS instead, counted once from today, so its date does not
        // depend on i.
        const QDate emissao = credito ? hoje.addDays(qint64(intervalo) * i) : hoje.addDays(dias);
        // somaParcelas holds only the earlier instalments at this point. Adding the current one
        // before this line would make the last remainder wrong.
        const Currency valor = i < n ? parcela : v - somaParcelas;
        somaParcelas += valor;
        // The movement codes keep the rows apart: CC and CD are the income of credit and debit, TC
        // and TD their fees. FK_CARTAO is filled only on the credit income row.
        inserir(emissao,
                QStringLiteral("VENDA Nº") + venda
                    + (credito ? QStringLiteral(" - ") + descricao : QStringLiteral(" - CARTÃO DE DÉBITO")),
                valor, Currency(), credito ? QStringLiteral("CC") : QStringLiteral("CD"), planoVenda,
                credito ? QVariant(l.forma) : nuloInt());
        if (taxaParcela > Currency()) {
            const Currency fee = i < n ? taxaParcela : taxaTotal - somaTaxas;
            somaTaxas += fee;
            inserir(emissao, QStringLiteral("VENDA Nº") + venda + QStringLiteral(" - TAXA CARTÃO"), Currency(), fee,
                    credito ? QStringLiteral("TC") : QStringLiteral("TD"), planoTaxa, nuloInt());
        }
    }
}

// Asks for the destination account and books the deposit as a single CAIXA entry with movement DP.
// As in LancaParcelas, the logic object belongs to this call and the hook must be finished with it
// on return.
void PagamentoLogica::LancaDepositoConta(const LinhaPagamento& l)
{
    ContaDepositoLogica d(m_dados, m_dialogos);
    d.idCodigo = m_venda.codigo;
    d.idForma = l.forma;
    // The deposit books what was paid by deposit, not the whole sale.
    d.vValor = l.valor;
    // The flag is lowered before asking, so a cancelled dialog, or no hook at all, leaves it false
    // with nothing inserted. It goes up again only when an account comes back.
    m_chamaImpressao = false;
    const std::optional<int> conta = escolherContaDeposito ? escolherContaDeposito(d) : std::nullopt;
    if (!conta)
        return;
    m_chamaImpressao = true;
    m_dados.Conexao.executar(
        QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, HORA_EMISSAO, "
                       "ID_USUARIO, FKPLANO, FKCONTA, FKVENDA, TRANSFERENCIA, FPG, DT_CADASTRO) "
                       "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), 0, 'DP', ?, ?, ?, ?, ?, 0, ?, ?)"),
        {m_dados.Numerador(QStringLiteral("CAIXA")), QDate::currentDate(), m_dados.idEmpresa, QString::number(m_venda.codigo),
         QString(QStringLiteral("VENDA Nº") + QString::number(m_venda.codigo) + QStringLiteral(" DINHEIRO")).left(50),
         d.vValor.toString(2), QTime::currentTime(), m_dados.idUsuario, inteiroOuNulo(empresa(QStringLiteral("ID_PLANO_VENDA"))),
         *conta, m_venda.codigo, l.forma, QDate::currentDate()});
}

// The debt goes to SAIDA, which pushes the customer's balance down; this is the balance that
// ChecaNotinhas and ChecaLimite read on later sales. The entry falls due on the day of the sale.
void PagamentoLogica::LancaNotinha(const LinhaPagamento& l)
{
    const QDate hoje = QDate::currentDate();
    m_dados.Conexao.executar(
        QStringLiteral("INSERT INTO PESSOA_CONTA (CODIGO, DATA_EMISSAO, DATA_VENCIMENTO, DOCUMENTO, HISTORICO, ENTRADA, SAIDA, FKVENDA, "
                       "FKPESSOA, FKEMPRESA, BLOQUEADO) VALUES (?, ?, ?, ?, ?, 0, CAST(? AS NUMERIC(18,2)), ?, ?, ?, 'S')"),
        {m_dados.Numerador(QStringLiteral("PESSOA_CONTA")), hoje, hoje, QString::number(m_venda.codigo).left(10),
         QString(QStringLiteral("REF.A VENDA Nº") + QString::number(m_venda.codigo)).left(50), l.valor.toString(2), m_venda.codigo,
         m_venda.cliente, m_dados.idEmpresa});
}

void PagamentoLogica::LancaTroco()
{
    // Only one cash row of the sale ever carries the change.
    m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_FPG SET TROCO = 0 WHERE VENDAS_MASTER = ? AND TROCO <> 0"), {m_venda.codigo});
    // The change goes to the paid cash row (TIPO 'D') with the lowest CODIGO. Without such a row
    // no payment row carries it. Clearing the old values first matters when F10 is repeated after
    // the cash was moved to another row.
    if (m_venda.troco > Currency()) {
        const QVariant primeira = m_dados.Conexao.valor(
            QStringLiteral("SELECT FIRST 1 CODIGO FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND TIPO = 'D' AND VALOR > 0 ORDER BY CODIGO"),
            {m_venda.codigo});
        if (primeira.isValid())
            m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_FPG SET TROCO = CAST(? AS NUMERIC(15,4)) WHERE CODIGO = ?"),
                                     {m_venda.troco.toString(4), primeira});
    }
    // The rows must be read again here: assentarLinhas later writes TROCO back from m_linhas, and
    // stale copies would overwrite the change just stored.
    carregarLinhas();
}

// --- F10 -----------------------------------------------------------------------------------------

bool PagamentoLogica::painelVisivel(const QString& nome) const
{
    // A panel that is not in the table counts as hidden, which is the case for all of them until
    // btnConcluirClick fills it.
    return m_paineis.value(nome, false);
}

// Goes through three stages: checks that need no transaction, then one transaction with the
// apportioning, the credit checks and the postings, and finally the closing page with its
// automatic actions. The sale itself is finished only by a closing action, so true does not mean
// that it is closed.
bool PagamentoLogica::btnConcluirClick()
{
    // A second F10 on the closing page is ignored, so the payments are not posted twice.
    if (m_pagina != Pagina::Pagamento)
        return false;
    focoSugerido.clear();
    carregarLinhas();
    FTotalCartao = SomaCartao();
    vImprime = terminal(QStringLiteral("IMPRIME")).toString().trimmed() == QLatin1String("S");
    carregarVenda();
    if (m_venda.razaoCliente.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Selecione um cliente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_venda.vendedor.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Selecione um vendedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const Currency maximo = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(DESCONTO_MAXIMO AS VARCHAR(30)) FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}));
    // A maximum of zero sets no limit. The authorisation works as in autorizar, except that a
    // supervisor is not asked to confirm.
    if (maximo > Currency() && m_venda.percentual > maximo) {
        m_dialogos.mensagem(QStringLiteral("ATENÇÃO! Desconto maior que o máximo permitido!"), Dialogos::Tipo::Aviso);
        m_dados.vAutorizar = true;
        if (!m_dados.eSupervisor) {
            m_dados.vAutorizar = false;
            if (supervisor)
                supervisor();
        }
        if (!m_dados.vAutorizar)
            return false;
    }
    m_chamaImpressao = true;
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT NOME FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_dados.nometerminal}).isValid()) {
        m_dialogos.mensagem(QStringLiteral("Terminal não cadastrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_entregaHabilitada = true;
    // For deliveries the address is always printed, so the option is switched on and locked.
    if (m_dados.FTIpoPDV == QLatin1String("DELIVERY")) {
        entrega = true;
        m_entregaHabilitada = false;
    }
    if (!terminalCaixa()) {
        // A pre-sale terminal neither checks nor posts: it prints the order or finishes.
        m_paineis = {{QStringLiteral("pnOffline"), false},
                     {QStringLiteral("pnTransmitir"), false},
                     {QStringLiteral("pnPedido"), true},
                     {QStringLiteral("pnFinalizar"), true}};
        m_pagina = Pagina::Finaliza;
        avisar();
        return true;
    }
    try {
        // When an Erro or ErroBanco is thrown below, t is destroyed before the handler runs. The
        // handlers therefore read the sale and its rows as they were before this attempt.
        Transacao t(m_dados.Conexao);
        RatearDesconto();
        GravaTotal();
        AtualizaTotal();
        if (m_venda.total > pagoDinheiro() + pagoOutros()) {
            focoSugerido = QStringLiteral("JVDBGrid1");
            throw Erro(QStringLiteral("Total do pagamento menor que Total da Venda!"));
        }
        // Change can only come out of cash, so the other payments may not exceed the total. On a
        // sale of 80.00, a card payment of 90.00 is refused, while 80.00 by card and 10.00 in cash
        // pass with 10.00 of change. This keeps the change from ever being larger than the cash
        // received.
        if (pagoOutros() > m_venda.total)
            throw Erro(QStringLiteral("Valor do pagamento está incorreto!"));
        gravarVenda();
        // The checks stop at the first one that answers false, and by then the operator has
        // already seen a message or declined the authorisation. Refusals thrown as Erro go to the
        // handler below instead.
        if (!ValidaCPF_CNPJ() || !ChecaFaturas() || !ChecaNotinhas() || !ChecaLimite()) {
            t.rollback(); // nothing of this attempt stays
            // The rollback restores only the database. Cash, change and totals were also changed
            // in m_venda, so memory has to be read again to match.
            carregarVenda();
            carregarLinhas();
            avisar();
            return false;
        }
        m_dados.EstornaFinanceiro(m_venda.codigo);
        // The flag must start as true, because a sale paid only in cash opens no posting dialog
        // that would set it and would otherwise be rolled back below.
        m_chamaImpressao = true;
        GeraFinanceiro();
        LancaTroco();
        ChecaLancamento();
        // A posting dialog left without concluding: the payment page stays, nothing posted.
        if (!m_chamaImpressao) {
            t.rollback();
            carregarVenda();
            carregarLinhas();
            avisar();
            return false;
        }
        // The commit comes before the card service, the fiscal step and the printing. None of them
        // runs inside this transaction, and a failure there does not undo the postings.
        t.commit();
    } catch (const Erro& e) {
        // Shown with its own text; the transaction rolled back, so the sale is read again.
        carregarVenda();
        carregarLinhas();
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Aviso);
        avisar();
        return false;
    } catch (const ErroBanco& e) {
        carregarVenda();
        carregarLinhas();
        m_dialogos.mensagemDetalhada(QStringLiteral("Erro ao gravar os pagamentos da venda."), e.mensagem());
        avisar();
        return false;
    }
    carregarVenda();
    carregarLinhas();
    const QString tipoAplicativo = parametro(QStringLiteral("TIPO_APLICATIVO")).toString().trimmed();
    const auto exibe = [this](const char* c) { return terminal(QString::fromLatin1(c)).toString().trimmed() == QLatin1String("S"); };
    // Each panel follows its own terminal setting; the offline one is also hidden when
    // TIPO_APLICATIVO is "M".
    m_paineis = {{QStringLiteral("pnOffline"), exibe("EXIBE_F3") && tipoAplicativo != QLatin1String("M")},
                 {QStringLiteral("pnTransmitir"), exibe("EXIBE_F4")},
                 {QStringLiteral("pnPedido"), exibe("EXIBE_F5")},
                 {QStringLiteral("pnFinalizar"), exibe("EXIBE_F6")}};
    m_pagina = Pagina::Finaliza;
    avisar();
    if (FTotalCartao > Currency()) {
        // If the card service is in use and does not approve, or no hook is set, the closing page
        // stays open with no automatic action. The result is still true because the postings were
        // committed.
        if (terminal(QStringLiteral("USA_TEF")).toString().trimmed() == QLatin1String("S") && !(chamaTef && chamaTef()))
            return true;
        // The card service transmits a sale it charged in full; it is not sent twice.
        if (!vFinalizou && empresa(QStringLiteral("TRANSMITIR_CARTAO_AUTO")) == QLatin1String("S"))
            btnTransmitirClick();
    }
    // The card service or the transmission may already have finished the sale; a second closing
    // action would close it again.
    if (!vFinalizou)
        ModoImpressao();
    return true;
}

void PagamentoLogica::ModoImpressao()
{
    // The test looks at the settings, not at how this sale was paid, so a cash sale on a terminal
    // with the card service also waits for the operator. A FLAG other than O, N, P or F does
    // nothing either.
    const auto sim = [](const QVariant& v) { return v.toString().trimmed() == QLatin1String("S"); };
    if (sim(terminal(QStringLiteral("USA_TEF"))) || sim(terminal(QStringLiteral("USA_POS")))
        || empresa(QStringLiteral("TRANSMITIR_CARTAO_AUTO")) == QLatin1String("S"))
        return;
    const QString flag = terminal(QStringLiteral("FLAG")).toString().trimmed();
    if (flag == QLatin1String("O"))
        btnOfflineClick();
    else if (flag == QLatin1String("N"))
        btnTransmitirClick();
    else if (flag == QLatin1String("P"))
        btnPedidoClick();
    else if (flag == QLatin1String("F"))
        btnFinalizarClick();
}

// --- closing actions -----------------------------------------------------------------------------

void PagamentoLogica::btnFinalizarClick()
{
    m_dados.AbreTerminal();
    // Declining leaves the closing page open with the payments posted, so another closing action
    // can still be chosen.
    if (vImprime && !m_dialogos.confirmar(QStringLiteral("Deseja Finalizar Venda?"))) {
        vFinalizou = false;
        return;
    }
    FinalizaPedido();
}

// Closes the sale with fiscal flag "N" and number 0, then refreshes the screen and reports the
// end. An exception from FechaVenda leaves before vFinalizou is set, so a failed closing is not
// reported as finished.
void PagamentoLogica::FinalizaPedido()
{
    TipoEmissao = QStringLiteral("OFF");
    const auto passo = [this](int p) {
        if (progresso)
            progresso(p);
    };
    passo(0);
    FechaVenda(QStringLiteral("N"));
    // The screen stays on the sale: it shows it as closed.
    carregarVenda();
    carregarLinhas();
    passo(25);
    passo(50);
    passo(75);
    passo(100);
    // Set before the two notifications, so whoever is called by avisar or aoFinalizar already
    // finds the sale finished.
    vFinalizou = true;
    avisar();
    if (aoFinalizar)
        aoFinalizar();
}

// The order inside matters: the update takes the lock, the rows are settled, the zero rows are
// deleted, the rest are marked and the movement is written last. Deleting before settling could
// remove rows that this terminal still shows with a value.
void PagamentoLogica::FechaVenda(const QString& flag, int necf)
{
    m_dados.Conexao.emTransacao([&] {
        // The sale row, updated first, is the lock of its closing: two terminals finishing one
        // sale write one movement. It gives back what the movement takes.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = 'F', FLAG_NFCE = ?, TIPO = 'V', LOTE = ?, NECF = ? WHERE CODIGO = ? "
                           "RETURNING OLD.CODIGO, CAST(NEW.TOTAL AS VARCHAR(30)), CAST(NEW.TOTAL_TROCA AS VARCHAR(30)), OLD.SITUACAO"),
            {flag, m_dados.Lote, necf, m_venda.codigo});
        // With no row the engine still answers, with nulls.
        if (!u.next() || u.value(0).isNull())
            throw Erro(QStringLiteral("A venda %1 não existe mais: foi excluída em outro terminal.").arg(m_venda.codigo));
        // The movement takes the total and the exchange credit from the stored row, not from
        // m_venda, which may be older.
        const Currency total = dinheiroDe(u.value(1));
        const Currency troca = dinheiroDe(u.value(2));
        // The old status tells a first closing from a repeated one. A repeat still updates the
        // flag, the lot and the number, and refreshes the movement.
        const bool jaFechada = u.value(3).toString().trimmed() == QLatin1String("F");
        u.finish();
        // The sale is paid with what this terminal shows; a sale another terminal finished first
        // keeps the payments it was finished with.
        if (!jaFechada)
            assentarLinhas();
        m_venda.situacao = QStringLiteral("F");
        // The payment rows of a finished sale read finished, as the cash summary counts them;
        // the rows left at zero go (a card-service row stays).
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND VALOR = 0 AND FEZ_TEF = 'N'"),
                                 {m_venda.codigo});
        m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_FPG SET SITUACAO = 'F' WHERE VENDAS_MASTER = ?"), {m_venda.codigo});
        LancaContaMovimento(total, troca);
    });
    // The screen's copy of the sale is not read back here: the fiscal steps close the screen
    // right after, and the finish without a document reads it again itself.
}

void PagamentoLogica::assentarLinhas()
{
    // Run inside the closing, under the lock of the sale row. Another terminal opening the payment
    // of the same sale starts its rows again from zero (its opening), and the closing deletes the
    // rows it finds at zero: without this the sale would be finished with no payment at all. So the
    // rows are written back as this terminal shows them (what its operator charged), and the rows
    // it does not show (another terminal's typing) do not count; a card approval is never touched.
    if (m_linhas.isEmpty())
        return;
    // Builds the list for the NOT IN below. The sale's code goes first because its placeholder
    // comes first: three rows give "?,?,?" and four values. The early return for no rows also
    // avoids an empty list, which is not valid SQL.
    QStringList marcas;
    QVariantList codigos {m_venda.codigo};
    for (const LinhaPagamento& l : std::as_const(m_linhas)) {
        marcas << QStringLiteral("?");
        codigos << l.codigo;
        // An approved card row is listed, so it counts as shown, but its value is not written.
        if (l.fezTef)
            continue;
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE VENDAS_FPG SET VALOR = CAST(? AS NUMERIC(18,2)), TROCO = CAST(? AS NUMERIC(15,4)) "
                           "WHERE CODIGO = ? AND VENDAS_MASTER = ? AND FEZ_TEF = 'N'"),
            {l.valor.toString(2), l.troco.toString(4), l.codigo, m_venda.codigo});
        // No affected row means that it was deleted elsewhere or has been approved by the card
        // service since. For a row at zero this makes no difference, since the closing drops those
        // anyway. For a row with a value the error undoes the whole closing.
        if (u.numRowsAffected() != 1 && l.valor > Currency())
            throw Erro(QStringLiteral("As formas de pagamento da venda %1 foram alteradas em outro terminal. Abra o pagamento "
                                      "de novo para conferir.")
                           .arg(m_venda.codigo));
    }
    m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_FPG SET VALOR = 0, TROCO = 0 WHERE VENDAS_MASTER = ? AND FEZ_TEF = 'N' "
                                            "AND CODIGO NOT IN (")
                                 + marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
                             codigos);
}

// Keeps one cash-session movement per sale: a repeated closing updates the one it finds, and only
// a first closing inserts and draws a new number. The exchange credit is stored in TROCA beside
// the full total, not subtracted from it.
void PagamentoLogica::LancaContaMovimento(Currency total, Currency troca)
{
    // Run inside the closing, under the lock of the sale row it has already updated.
    const QVariant existente = m_dados.Conexao.valor(
        QStringLiteral("SELECT FIRST 1 CODIGO FROM CONTAS_MOVIMENTO WHERE FKVENDA = ? ORDER BY CODIGO"), {m_venda.codigo});
    // Both statements below take these values in this order, with CODIGO added at the end. A
    // column added to one of them must be added at the same position in the other and here.
    const QVariantList valores {m_dados.idCaixa, m_dados.idUsuario,
                                QString(QStringLiteral("REF.VENDA Nº") + QString::number(m_venda.codigo)).left(50),
                                QDate::currentDate(), QTime::currentTime(), total.toString(2), troca.toString(2), m_venda.codigo,
                                m_dados.Lote};
    if (existente.isValid())
        m_dados.Conexao.executar(QStringLiteral("UPDATE CONTAS_MOVIMENTO SET ID_CONTA_CAIXA = ?, ID_USUARIO = ?, HISTORICO = ?, "
                                                "DATA = ?, HORA = ?, ENTRADA = CAST(? AS NUMERIC(18,2)), TROCA = CAST(? AS NUMERIC(15,2)), "
                                                "SAIDA = 0, FKVENDA = ?, LOTE = ? WHERE CODIGO = ?"),
                                 valores + QVariantList {existente});
    else
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO CONTAS_MOVIMENTO (ID_CONTA_CAIXA, ID_USUARIO, HISTORICO, DATA, HORA, "
                                                "ENTRADA, TROCA, SAIDA, FKVENDA, LOTE, CODIGO) VALUES (?, ?, ?, ?, ?, "
                                                "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(15,2)), 0, ?, ?, ?)"),
                                 valores + QVariantList {m_dados.Numerador(QStringLiteral("CONTAS_MOVIMENTO"))});
}

QString PagamentoLogica::Parcelas() const
{
    return ImpressaoPedido(m_dados).Parcelas(m_venda.codigo);
}

// Whether the fiscal step finished the sale or not, nothing more is done here. If it did not, or
// no hook is set, the closing page stays for another choice.
void PagamentoLogica::btnOfflineClick()
{
    if (emissaoFiscal && emissaoFiscal(QStringLiteral("O")))
        return;
}

// Also called by btnConcluirClick for card sales; as nothing is returned, the caller looks at
// vFinalizou to know whether the sale was finished.
void PagamentoLogica::btnTransmitirClick()
{
    if (emissaoFiscal && emissaoFiscal(QStringLiteral("N")))
        return;
}

// An injected service takes precedence over the program's own one. The pointer is not owned here
// and must stay valid while the screen can print.
TDMImpressao& PagamentoLogica::servicoImpressao()
{
    return impressao ? *impressao : TDMImpressao::global(m_dados);
}

// Prints one copy on the roll printer. A false answer and an exception end in the same message and
// nothing is thrown further, so the caller can go on to finish the sale.
void PagamentoLogica::imprimirPedidoBobina()
{
    // A column count that is missing or zero is raised to 1, so the text layout never gets a width
    // below one.
    const int colunas = std::max(1, terminal(QStringLiteral("COLUNAS")).toInt());
    const QStringList linhas = ImpressaoPedido(m_dados).linhasPedido(m_venda.codigo, entrega, terminalCaixa(), colunas);
    bool impresso = false;
    try {
        impresso = servicoImpressao().imprimirTrabalho(linhas, QStringLiteral("caixa.txt"));
    } catch (const std::exception&) {
        impresso = false;
    }
    if (!impresso)
        m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!"), Dialogos::Tipo::Erro);
}

// Prints without asking and without closing the sale. Printer type "1" uses the A4 report, through
// the hook if there is one, and "2" the roll; another type prints nothing.
void PagamentoLogica::ImprimePedido()
{
    const QString tipo = terminal(QStringLiteral("TIPOIMPRESSORA")).toString().trimmed();
    if (tipo == QLatin1String("1")) {
        if (imprimirA4) {
            ImpressaoPedido ip(m_dados);
            imprimirA4(entrega ? QStringLiteral("RelPedidoVendaEntrega.fr3") : QStringLiteral("RelPedidoVenda.fr3"),
                       ip.dadosA4(m_venda.codigo), ip.variaveisA4(m_venda.codigo));
        }
    } else if (tipo == QLatin1String("2")) {
        imprimirPedidoBobina();
    }
}

// Opens the drawer, prints and then finishes the sale. The order is printed while the sale is
// still open in the database, and a roll printer that fails does not stop the closing.
void PagamentoLogica::btnPedidoClick()
{
    const auto passo = [this](int p) {
        if (progresso)
            progresso(p);
    };
    passo(0);
    passo(25);
    TipoEmissao = QStringLiteral("OFF");
    if (terminal(QStringLiteral("USAGAVETA")).toString().trimmed() == QLatin1String("S")) {
        try {
            abrirGaveta(impressaoFiscal(m_dados));
        } catch (const std::exception&) {
            // The drawer is a convenience: the order goes on without it.
        }
    }
    passo(50);
    // Answering no skips the order and the tickets only; the sale is finished all the same.
    if (!vImprime || m_dialogos.confirmar(QStringLiteral("Deseja Imprimir Pedido?"))) {
        const QString tipo = terminal(QStringLiteral("TIPOIMPRESSORA")).toString().trimmed();
        if (tipo == QLatin1String("1")) {
            // The payment summary is committed to the sale before the report's data are fetched,
            // so a report that reads it from the sale row finds the current text.
            const QString resumo = Parcelas();
            m_dados.Conexao.emTransacao([&] {
                m_dados.Conexao.executar(QStringLiteral("UPDATE VENDAS_MASTER SET FORMA_PAGAMENTO = ? WHERE CODIGO = ?"),
                                         {resumo, m_venda.codigo});
            });
            if (imprimirA4) {
                ImpressaoPedido ip(m_dados);
                imprimirA4(entrega ? QStringLiteral("RelPedidoVendaEntrega.fr3") : QStringLiteral("RelPedidoVenda.fr3"),
                           ip.dadosA4(m_venda.codigo), ip.variaveisA4(m_venda.codigo));
            }
        } else if (tipo == QLatin1String("2")) {
            // With zero copies no order comes out, but the tickets below are still printed. The
            // extra copy is offered only when exactly one is configured.
            const int vias = terminal(QStringLiteral("NVIAS")).toInt();
            for (int i = 0; i < vias; ++i)
                imprimirPedidoBobina();
            if (vias == 1 && empresa(QStringLiteral("SEGUNDA_VIA_NFCE")) == QLatin1String("S")
                && m_dialogos.confirmar(QStringLiteral("Deseja imprimir segunda via do pedido.")))
                imprimirPedidoBobina();
            const int colunas = std::max(1, terminal(QStringLiteral("COLUNAS")).toInt());
            for (const QStringList& ticket : ImpressaoPedido(m_dados).tickets(m_venda.codigo, colunas)) {
                // Each ticket has its own try block, so one that fails does not keep the next from
                // being sent.
                try {
                    servicoImpressao().imprimirTrabalho(ticket, QStringLiteral("ticket.txt"));
                } catch (const std::exception&) {
                    // Tickets are skipped silently when the printer is not there.
                }
            }
        }
    }
    passo(75);
    passo(100);
    FinalizaPedido();
}

} // namespace quorel::pos
