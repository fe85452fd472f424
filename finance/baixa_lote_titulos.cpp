/*
 * Spreads one payment over several selected titles of one person and writes the result. preparar
 * loads the selection and fills the batch row's opening values, the field exits then keep each
 * amount, its percentage and the totals in step, and gravar checks the row and writes it. preparar
 * has to succeed first, because gravar compares the titles it locks with m_selecionadas and saldo.
 * The side's LadoLote steers table names, rounding and optional steps throughout, and it is held
 * by reference, so it must outlive the object.
 */
#include "finance/baixa_lote_titulos.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSet>
#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// The selected titles of a customer or supplier in the current company, by due date, then
// number: the order the money reaches them.
QString sqlSelecionadas(const DescricaoTitulos& d)
{
    // preparar and gravar both run this text, so their lists of codes can be compared position by
    // position; a change to the order or the filter here reaches both. The balance is cast to text
    // to keep it out of floating point on its way to Currency.
    return QStringLiteral("SELECT T.CODIGO, T.DOC, T.DATA, T.DTVENCIMENTO, CAST(COALESCE(T.VL_RESTANTE, 0) AS VARCHAR(30)) FROM %1 T "
                          "WHERE T.FLAG = 'S' AND T.%2 = ? AND T.FKEMPRESA = ? ORDER BY T.DTVENCIMENTO, T.CODIGO")
        .arg(d.titulos, d.pessoa);
}

// Multiplies before dividing so the quotient keeps its decimals: 30 on a base of 200 is 3000 / 200
// = 15. The base must not be zero; both callers test that first, and both round the result to two
// decimals themselves.
Currency porcentoDe(Currency parte, Currency base)
{
    return dividir(multiplicar(parte, Currency::fromInt(100), Arredondamento::MeioParaCima), base, Arredondamento::MeioParaCima);
}

} // namespace

BaixaLoteLogica::BaixaLoteLogica(TDados& dados, Dialogos& dialogos, const LadoLote& lado, ModoCaixa caixa)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lado(lado)
    , m_caixa(caixa)
{
}

// Reads the company's interest terms, then the titles, and only then takes a batch key, so a
// refused selection uses none. On false the selection has already been replaced, while the batch
// row's fields keep the values they had.
bool BaixaLoteLogica::preparar(int pessoa, const QDate& hoje)
{
    m_pessoa = pessoa;
    m_selecionadas.clear();
    m_baixas.clear();
    int carencia = 0;
    // Cleared on each call because jurosSomenteLeitura reads it: a side without overdue interest,
    // or a company row not found, must leave the interest fields editable.
    m_jurosDia = Currency();
    if (m_lado.jurosPorAtraso) {
        QSqlQuery e = m_dados.Conexao.executar(
            QStringLiteral("SELECT COALESCE(CARENCIA_JUROS, 0), CAST(COALESCE(JUROS_DIA, 0) AS VARCHAR(30)) FROM EMPRESA WHERE CODIGO = ?"),
            {m_dados.idEmpresa});
        if (e.next()) {
            carencia = e.value(0).toInt();
            m_jurosDia = dinheiroDe(e.value(1));
        }
    }
    QSqlQuery q = m_dados.Conexao.executar(sqlSelecionadas(m_lado.tabelas), {pessoa, m_dados.idEmpresa});
    Currency semJuros, somaJuros, comJuros;
    while (q.next()) {
        SelecionadaLote s;
        s.codigo = q.value(0).toInt();
        s.doc = q.value(1).toString();
        s.data = q.value(2).toDate();
        s.vencimento = q.value(3).toDate();
        s.restante = dinheiroDe(q.value(4));
        // Left at 0 on a side that charges no overdue interest, which makes the interest below 0
        // as well.
        if (m_lado.jurosPorAtraso)
            s.diasAtraso = TDados::DiasAtraso(carencia, hoje, s.vencimento);
        s.percJuros = m_jurosDia;
        // Simple interest, the daily rate times the days as a percentage of the balance: 0.10 a
        // day for 10 days is 1 %, so 250.00 owes 2.50. Thousandths are kept per title and the cent
        // is settled on the sums.
        s.juros = trunc3(percentual(m_jurosDia * s.diasAtraso, s.restante));
        s.saldoComJuros = trunc3(s.restante + s.juros);
        semJuros += s.restante;
        somaJuros += s.juros;
        comJuros += s.saldoComJuros;
        m_selecionadas << s;
    }
    q.finish();
    if (m_selecionadas.size() < 2) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    m_nome = m_dados.PegaNomePessoa(pessoa);
    // On a side with chaveAoGravar this number is just for display, as gravar takes another one;
    // on the other sides it is the key the batch row is written with.
    codigo = m_dados.Numerador(m_lado.tabelas.baixas + QStringLiteral("_LOTE"));
    data = hoje;
    // Zero means not chosen yet, which is what the Plano and Forma checks in gravar look for; the
    // account, in contrast, opens on the company's general cash.
    plano = formaPagamento = 0;
    conta = m_dados.Conexao.valor(QStringLiteral("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toInt();
    // The sums are rounded once, after adding: two interests of 0.004 make 0.008 and show as 0.01,
    // where rounding each title first would show 0.00. gravar later compares the locked titles
    // with this rounded saldo.
    saldo = arred2(semJuros);
    jurosValor = arred2(somaJuros);
    totalComJuros = arred2(comJuros);
    jurosPerc = Currency();
    if (semJuros > Currency() && !totalComJuros.isZero()) {
        // The opening percentage is the interest's share of the balance with interest.
        jurosPerc = arred2(Currency::fromInt(100) - porcentoDe(saldo, totalComJuros));
        if (jurosPerc.isNegative())
            jurosPerc = Currency();
    }
    descontoPerc = descontoValor = Currency();
    totalFinal = arred2(totalComJuros - descontoValor);
    totalPago = Currency();
    return true;
}

QList<OpcaoCodigo> BaixaLoteLogica::planos() const
{
    return m_lado.planos(m_dados);
}

QList<OpcaoCodigo> BaixaLoteLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> BaixaLoteLogica::formas() const
{
    return formasRecebimento(m_dados);
}

// The second line needs the first one's result, so the order matters: 200.00 + 10.00 gives 210.00,
// and a discount of 5.00 leaves 205.00. Whatever changes jurosValor or descontoValor has to call
// this afterwards, since gravar stores and checks the totals as they stand.
void BaixaLoteLogica::totais()
{
    totalComJuros = arred2(saldo + jurosValor);
    totalFinal = arred2(totalComJuros - descontoValor);
}

// `parte` as a percentage of "Saldo:"; `atual` where the side keeps the one it has.
Currency BaixaLoteLogica::percentualDoSaldo(Currency parte, Currency atual) const
{
    // Also keeps the divisions below from a zero divisor.
    if (saldo.isZero())
        return m_lado.percentualDireto ? Currency() : atual;
    // Rounding once or twice can differ by a hundredth: 837.40 on 250000.00 is 0.33496, which goes
    // straight to 0.33 here, but becomes 0.3350 and then 0.34 on the path through four decimals.
    if (m_lado.percentualDireto)
        return dividir(multiplicar(arred2(parte), Currency::fromInt(100), Arredondamento::MeioParaCima), arred2(saldo),
                       Arredondamento::MeioParaCima, 2);
    return arred2(porcentoDe(parte, saldo));
}

Currency BaixaLoteLogica::descontoDoPercentual() const
{
    // At 10 % of 99.99 the product is 9.999: the side that cuts gives 9.99, the one that rounds
    // gives 10.00. Both factors are cut to two decimals as well before they are multiplied.
    if (m_lado.descontoCortado)
        return Truncar(percentual(Truncar(saldo, 2), Truncar(descontoPerc, 2)), 2);
    return arred2(trunc3(percentual(descontoPerc, saldo)));
}

void BaixaLoteLogica::sairJurosPerc(Currency valor)
{
    // mudouValor does the storing too: when it returns true jurosPerc already holds the new
    // rounded value, and the amount is then derived from it.
    if (!mudouValor(jurosPerc, valor, m_lado.saidaIgualMantem))
        return;
    jurosValor = arred2(trunc3(percentual(jurosPerc, saldo)));
    totais();
}

void BaixaLoteLogica::sairJurosValor(Currency valor)
{
    if (!mudouValor(jurosValor, valor, m_lado.saidaIgualMantem))
        return;
    // The present rate is passed along because a side may keep it when saldo is zero.
    jurosPerc = percentualDoSaldo(jurosValor, jurosPerc);
    // Taken to four decimals, a negative interest gives no rate.
    if (!m_lado.percentualDireto && jurosPerc.isNegative())
        jurosPerc = Currency();
    totais();
}

void BaixaLoteLogica::sairDescontoPerc(Currency valor)
{
    if (!mudouValor(descontoPerc, valor, m_lado.saidaIgualMantem))
        return;
    // The base is saldo without interest, so changing the interest does not call for a new
    // discount.
    descontoValor = descontoDoPercentual();
    totais();
}

void BaixaLoteLogica::sairDescontoValor(Currency valor)
{
    if (!mudouValor(descontoValor, valor, m_lado.saidaIgualMantem))
        return;
    // Mirror of sairDescontoPerc: the typed amount stays as it is and the percentage follows. With
    // a saldo of 300.00, a discount of 10.00 becomes 3.33 %.
    descontoPerc = percentualDoSaldo(descontoValor, descontoPerc);
    totais();
}

void BaixaLoteLogica::sairTotalPago(Currency valor)
{
    // Where the discount is not cut, what is paid touches no other field and is stored as given.
    if (!m_lado.descontoCortado) {
        totalPago = valor;
        return;
    }
    totalPago = arred2(valor);
    // Derived from the percentage again, so an amount typed before may move: 10.00 on 300.00 was
    // kept as 3.33 %, which now gives 9.99, and totalFinal follows.
    descontoValor = descontoDoPercentual();
    totais();
}

// Runs the cheap checks on the fields first, then does everything that depends on the database
// inside one transaction: lock, compare, insert batch and payments, recompute titles, write cash
// rows, clear flags. An exception from any of these steps ends in the catch below and returns
// false.
bool BaixaLoteLogica::gravar()
{
    // True means the rule is broken. Limits themselves pass: paying exactly totalFinal is
    // accepted, and so is paying exactly the interest, but with 10.00 of interest a payment of
    // 8.00 breaks MenorQueJuros.
    const auto falhou = [&](ChecagemLote::Regra r) {
        switch (r) {
        case ChecagemLote::Plano:
            return plano <= 0;
        case ChecagemLote::Conta:
            return conta <= 0;
        case ChecagemLote::Forma:
            return formaPagamento <= 0;
        case ChecagemLote::Excede:
            return totalPago > totalFinal;
        case ChecagemLote::MenorQueJuros:
            return totalPago < jurosValor;
        case ChecagemLote::Vazio:
            return totalPago <= Currency();
        case ChecagemLote::DescontoJuros:
            return jurosValor.isNegative() || descontoPerc.isNegative() || descontoPerc > Currency::fromInt(100);
        }
        return false;
    };
    // Rules missing from the side's list are not tested at all, and the first broken one ends the
    // save with a single message.
    for (const ChecagemLote& c : m_lado.checagens)
        if (falhou(c.regra)) {
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    const DescricaoTitulos& d = m_lado.tabelas;
    const QString selecionadas = sqlSelecionadas(d);
    const QString tabelaLote = d.baixas + QStringLiteral("_LOTE");
    const bool sessao = m_lado.taxaESessao;
    // Values are bound by position, so the columns, the marks and the list passed to executar must
    // change together. Amounts travel as two-decimal text and the database casts them to NUMERIC.
    const QString sqlLote = QStringLiteral("INSERT INTO %1 (CODIGO, DATA, FK_PLANO, FK_CONTA, FK_FPG, SALDO, JUROS_PERC, JUROS_VALOR, TOTAL_C_JUROS, "
                                           "DESCONTO_PERC, DESCONTO_VALOR, TOTAL_FINAL, %2, FK_EMPRESA, FK_USUARIO) "
                                           "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                                           "CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                                           "CAST(? AS NUMERIC(15,2)), ?, ?)")
                                .arg(tabelaLote, m_lado.colunaTotal);
    // sessao adds the ID_SUBCAIXA column and its mark here and the matching value in the loop
    // below; if one of the three is missed, every later value shifts by a place.
    const QString sqlBaixa = QStringLiteral("INSERT INTO %1 (CODIGO, %2, %3, %4, DATA, FKPLANO, FKUSUARIO, FKKEMPRESA, FKCONTA, FK_FORMA_PGTO, %5"
                                            "VALOR_PARCELA, JUROS, PERC_JUROS, DESCONTO, PERC_DESCONTO, VALOR_RECEBIDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                            "%6CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                            "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))")
                                 .arg(d.baixas, m_lado.pessoaBaixa, m_lado.loteBaixa, d.baixaTitulo, sessao ? QStringLiteral("ID_SUBCAIXA, ") : QString(),
                                      sessao ? QStringLiteral("?, ") : QString());
    QList<int> baixas;
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            // Emptied inside the block so that running it again would not keep keys from an
            // attempt that was undone.
            baixas.clear();
            // The titles as they are now, locked: another terminal's payment in between would
            // make this spread pay what is no longer owed.
            QList<int> codigos;
            {
                // The codes are gathered first and the query goes out of scope before travarTitulo
                // starts running its own statements for each title.
                QSqlQuery q = m_dados.Conexao.executar(selecionadas, {m_pessoa, m_dados.idEmpresa});
                while (q.next())
                    codigos << q.value(0).toInt();
            }
            QList<TituloLote> titulos;
            Currency soma;
            for (int c : codigos) {
                const TotaisTitulo t = travarTitulo(m_dados, d, c);
                titulos << TituloLote {c, t.restante};
                soma += t.restante;
            }
            QList<int> preparados;
            for (const SelecionadaLote& s : m_selecionadas)
                preparados << s.codigo;
            // Codes must match in number and order, and the fresh balances must add up to saldo.
            // If 5.00 of a 200.00 selection was paid meanwhile, the sum is 195.00 and the save
            // stops before anything is inserted. The spread below uses the balances just locked,
            // not those of preparar.
            if (codigos != preparados || arred2(soma) != saldo)
                throw Erro(QStringLiteral("As contas selecionadas mudaram em outro terminal: abra a baixa em lote novamente."));
            Currency taxa;
            int planoTaxa = 0;
            if (sessao) {
                QSqlQuery f = m_dados.Conexao.executar(
                    QStringLiteral("SELECT CAST(COALESCE(TAXA, 0) AS VARCHAR(30)) FROM FORMA_PAGAMENTO WHERE CODIGO = ?"), {formaPagamento});
                taxa = f.next() ? dinheiroDe(f.value(0)) : Currency();
                f.finish();
                planoTaxa = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLANO_TAXA_CARTAO FROM EMPRESA WHERE CODIGO = ?"),
                                                  {m_dados.idEmpresa})
                                .toInt();
            }
            // Replaces the member itself, so the batch row, the payments and the receipt all refer
            // to the new key.
            if (m_lado.chaveAoGravar)
                codigo = m_dados.Numerador(tabelaLote);
            m_dados.Conexao.executar(sqlLote, {codigo, data, plano, conta, formaPagamento, saldo.toString(2), jurosPerc.toString(2), jurosValor.toString(2), totalComJuros.toString(2), descontoPerc.toString(2), descontoValor.toString(2), totalFinal.toString(2), totalPago.toString(2), m_dados.idEmpresa, m_dados.idUsuario});
            // Without an active cash session this is a null of integer type, so the column
            // receives NULL and not 0.
            const QVariant subcaixa = sessao && m_caixa.ativo ? QVariant(m_caixa.lote) : QVariant(QMetaType::fromType<int>());
            // partes[i] and chaves[i] belong together in both loops over the parts: the payment
            // row and its cash row are tied by that index, so neither list may be reordered or
            // filtered in between.
            const QList<ParteLote> partes = distribuirLote(titulos, totalPago, jurosValor, descontoPerc);
            const QList<int> chaves = m_dados.Numeradores(d.baixas, int(partes.size()));
            QSet<int> alcancadas;
            for (qsizetype i = 0; i < partes.size(); ++i) {
                const ParteLote& p = partes[i];
                // Same order as the columns of sqlBaixa, with the optional session value coming
                // right after the payment method.
                QVariantList valores {chaves[i], m_pessoa, codigo, p.codigo, data, plano, m_dados.idUsuario, m_dados.idEmpresa, conta,
                                      formaPagamento};
                if (sessao)
                    valores << subcaixa;
                valores << p.parte.toString(2) << p.juros.toString(2) << p.percJuros.toString(2) << p.desconto.toString(2)
                        << m_lado.fracaoDesconto(p.percDesconto) << p.valor.toString(2);
                m_dados.Conexao.executar(sqlBaixa, valores);
                baixas << chaves[i];
                alcancadas.insert(p.codigo);
            }
            // Runs after all the payments are inserted, so a recomputed title can take them into
            // account. A title the money did not reach is recomputed only if the side asks for it
            // and it has an earlier payment above zero, and then with a null date in place of the
            // batch's.
            const QString comBaixas = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND VALOR_RECEBIDO > 0").arg(d.baixas, d.baixaTitulo);
            for (const TituloLote& t : titulos) {
                if (alcancadas.contains(t.codigo))
                    recalcularTitulo(m_dados, d, t.codigo, data, m_lado.quitacao);
                else if (m_lado.recalcularNaoAlcancadas && m_dados.Conexao.valor(comBaixas, {t.codigo}).toInt() > 0)
                    recalcularTitulo(m_dados, d, t.codigo, QDate(), m_lado.quitacao);
            }
            for (qsizetype i = 0; i < partes.size(); ++i) {
                BaixaCaixa b;
                b.titulo = partes[i].codigo;
                b.baixa = chaves[i];
                // The payment rows carry the batch's date in any case; this choice concerns the
                // cash row alone.
                b.data = m_lado.caixaNaDataDoLote ? data : QDate::currentDate();
                b.valor = partes[i].valor;
                b.taxa = taxa;
                b.conta = conta;
                b.plano = plano;
                b.formaPagamento = formaPagamento;
                b.nome = m_nome;
                b.empresaTitulo = m_dados.idEmpresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                b.planoTaxa = planoTaxa;
                if (sessao)
                    b.subcaixa = subcaixa;
                b.lote = true;
                gravarCaixa(m_dados, d, b);
            }
            (m_dados.*m_lado.limparFlags)(m_pessoa);
            },
            // Every statement repeats once per title: prepared once.
            5, ModoTransacao::Preparadas);
    } catch (const std::exception& e) {
        // The typed fields stay as they are for another try, though codigo may already hold a key
        // taken during the failed attempt.
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!") + m_lado.fimLinhaErro + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Copied only once the transaction has gone through, so after a failure baixas() does not list
    // payments that were never kept.
    m_baixas = baixas;
    // The save is already done here: a receipt declined or failing to print does not change the
    // true returned. The data is passed as functions so that it is read only if the user wants the
    // receipt.
    concluirBaixa(
        m_dialogos, m_lado.modeloRecibo, [this] { return dadosRecibo(); },
        [this] { return m_lado.variaveisRecibo ? m_lado.variaveisRecibo(m_dados) : relatorio::Variaveis {}; }, mostrarRelatorio);
    return true;
}

relatorio::Dados BaixaLoteLogica::dadosRecibo() const
{
    return m_lado.dadosRecibo ? m_lado.dadosRecibo(m_dados, codigo, m_pessoa) : relatorio::Dados {};
}

} // namespace quorel::financeiro
