/*
 * Holds the money rules and table writes that settlements and reversals of receivables and
 * payables share. A DescricaoTitulos supplies the table and column names, so the same statements
 * serve both sides. A title's totals are summed again from its stored settlements instead of being
 * adjusted by a difference, then written back with the status that follows from them.
 * distribuirLote() and linhasCaixa() calculate without the database; the functions that take
 * TDados write and open no transaction of their own. A caller should therefore run a lock, its
 * writes and the recalculation inside one transaction, so that a thrown error undoes them
 * together.
 */
#include "finance/receivables/liquidacao.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <iterator>

namespace quorel::financeiro {

namespace {

// The decimal text a NUMERIC(18,2) column is written from.
QString decimal2(Currency c)
{
    return SimpleRoundTo(c, 2).toString(2);
}

// A name and a fixed text within the 50 characters of CAIXA.HISTORICO: the name gives way, the
// fixed text stays whole.
QString historicoCabido(const QString& antes, const QString& nome, const QString& depois)
{
    constexpr int limite = 50;
    // "TX CARTÃO-" takes 10 characters and leaves 40 for the name; " - TAXA CARTÃO" takes 14 and
    // leaves 36. The max keeps the space from going negative, since left() with a negative count
    // would return the whole name.
    const qsizetype espaco = std::max<qsizetype>(0, limite - antes.size() - depois.size());
    const QString r = antes + nome.left(espaco) + depois;
    return r.left(limite);
}

// Works out the totals from the settlement rows and ignores the sums stored on the title. The
// status returned is still the stored one; the callers decide the new one.
TotaisTitulo somar(TDados& dados, const DescricaoTitulos& d, int titulo)
{
    // Amounts travel as text so that they reach Currency as exact decimals and not through a
    // floating-point number.
    QSqlQuery t = dados.Conexao.executar(
        QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)), SITUACAO FROM %1 WHERE CODIGO = ? AND FKEMPRESA = ?").arg(d.titulos),
        {titulo, dados.idEmpresa});
    if (!t.next())
        throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(titulo));
    TotaisTitulo r;
    r.valor = dinheiroDe(t.value(0));
    r.situacao = t.value(1).toString().trimmed();
    t.finish();
    QSqlQuery s = dados.Conexao.executar(
        QStringLiteral("SELECT CAST(COALESCE(SUM(JUROS), 0) AS VARCHAR(30)), CAST(COALESCE(SUM(DESCONTO), 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(SUM(VALOR_RECEBIDO), 0) AS VARCHAR(30)) FROM %1 WHERE %2 = ?")
            .arg(d.baixas, d.baixaTitulo),
        {titulo});
    if (s.next()) {
        r.juros = dinheiroDe(s.value(0));
        r.desconto = dinheiroDe(s.value(1));
        r.pago = dinheiroDe(s.value(2));
    }
    // Interest is part of the money received but clears no principal, while a discount clears
    // principal without money. A title of 100.00 with 52.00 received, 2.00 of it interest, and a
    // discount of 5.00 has 100 - (52 - 2 + 5) = 45.00 left.
    r.restante = r.valor - (r.pago - r.juros + r.desconto);
    return r;
}

void escreverTitulo(TDados& dados, const DescricaoTitulos& d, int titulo, const QVariant& data, const TotaisTitulo& t)
{
    QSqlQuery u = dados.Conexao.executar(
        QStringLiteral("UPDATE %1 SET %2 = ?, DESCONTO = CAST(? AS NUMERIC(18,2)), JUROS = CAST(? AS NUMERIC(18,2)), "
                       "%3 = CAST(? AS NUMERIC(18,2)), VL_RESTANTE = CAST(? AS NUMERIC(18,2)), SITUACAO = ? "
                       "WHERE CODIGO = ? AND FKEMPRESA = ?")
            .arg(d.titulos, d.dataBaixa, d.pago),
        {data, decimal2(t.desconto), decimal2(t.juros), decimal2(t.pago), decimal2(t.restante), t.situacao, titulo,
         dados.idEmpresa});
    // No row changed means the title vanished after it was read; throwing keeps the caller from
    // going on as if the totals were stored.
    if (u.numRowsAffected() != 1)
        throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(titulo));
}

} // namespace

Currency percentual(Currency base, Currency perc)
{
    return dividir(multiplicar(base, perc, Arredondamento::MeioParaCima), qint64(100), Arredondamento::MeioParaCima);
}

const DescricaoTitulos& descricaoReceber()
{
    // Matched to DescricaoTitulos by position. The names go into the SQL text unquoted and
    // unescaped, so they must stay fixed identifiers and never come from input.
    static const DescricaoTitulos d {
        QStringLiteral("CRECEBER"),
        QStringLiteral("FKCLIENTE"),
        QStringLiteral("VRECEBIDO"),
        QStringLiteral("DATA_RECEBIMENTO"),
        QStringLiteral("CRRECEBIMENTO"),
        QStringLiteral("FKRECEBER"),
        QStringLiteral("FKKEMPRESA"),
        QStringLiteral("FKRECEBER"),
        QStringLiteral("REC."),
        QStringLiteral("RE"),
        true,
    };
    return d;
}

const DescricaoTitulos& descricaoPagar()
{
    static const DescricaoTitulos d {
        QStringLiteral("CPAGAR"),
        QStringLiteral("FKFORNECE"),
        QStringLiteral("VLPAGO"),
        QStringLiteral("DATA_PAGAMENTO"),
        QStringLiteral("CPPAGAMENTO"),
        QStringLiteral("FKPAGAR"),
        QStringLiteral("FKKEMPRESA"),
        QStringLiteral("FKPAGAR"),
        QStringLiteral("PAG."),
        QStringLiteral("PA"),
        false,
    };
    return d;
}

Currency arred2(Currency v)
{
    return SimpleRoundTo(v, 2);
}

Currency trunc3(Currency v)
{
    return Truncar(v, 3);
}

// Decides between settled ('T') and partly settled ('P'); a remainder of one cent or less,
// negative ones included, counts as settled. The mode matters just above the cent: 0.0140 rounds
// to 0.01 and gives 'T', but cut to three decimals it is 0.014 and gives 'P'.
QString situacaoPorRestante(Currency restante, Quitacao modo)
{
    const Currency r = modo == Quitacao::DuasCasas ? arred2(restante) : trunc3(restante);
    return r <= Currency::fromRaw(100) ? QStringLiteral("T") : QStringLiteral("P");
}

// For use after a settlement has been stored: the result is 'T' or 'P', never open. Reversals go
// through recalcularEstorno(), which can open a title again.
TotaisTitulo recalcularTitulo(TDados& dados, const DescricaoTitulos& d, int titulo, const QDate& dataBaixa, Quitacao modo)
{
    TotaisTitulo t = somar(dados, d, titulo);
    QVariant data = dataBaixa.isValid() ? QVariant(dataBaixa) : QVariant();
    // Without a date from the caller, the title takes the date of its settlement with the lowest
    // key.
    if (!dataBaixa.isValid())
        data = dados.Conexao.valor(
            QStringLiteral("SELECT FIRST 1 DATA FROM %1 WHERE %2 = ? ORDER BY CODIGO").arg(d.baixas, d.baixaTitulo), {titulo});
    // A typed null clears the date column when there is no settlement to take a date from.
    if (!data.isValid() || data.isNull())
        data = QVariant(QMetaType::fromType<QDate>());
    t.situacao = situacaoPorRestante(t.restante, modo);
    escreverTitulo(dados, d, titulo, data, t);
    return t;
}

// Recalculates after a settlement was removed. With nothing received any more the title is open
// ('A'); with money received and a remainder above zero it is partly settled ('P'). If the other
// settlements still cover it, the stored status stays as it was.
TotaisTitulo recalcularEstorno(TDados& dados, const DescricaoTitulos& d, int titulo, bool manterData)
{
    TotaisTitulo t = somar(dados, d, titulo);
    if (t.pago.isZero())
        t.situacao = QStringLiteral("A");
    else if (t.restante > Currency())
        t.situacao = QStringLiteral("P");
    QVariant data(QMetaType::fromType<QDate>());
    // The update always writes the date column, so keeping the date means reading it and writing
    // the same value back.
    if (manterData)
        data = dados.Conexao.valor(QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = ?").arg(d.dataBaixa, d.titulos), {titulo});
    if (!data.isValid())
        data = QVariant(QMetaType::fromType<QDate>());
    escreverTitulo(dados, d, titulo, data, t);
    return t;
}

// Undoes one settlement in a fixed order: lock the title, note the cash amounts if asked, delete
// the cash rows, delete the settlement, recalculate the title. Recalculating before the delete
// would still count the settlement being undone.
TotaisTitulo estornarBaixa(TDados& dados, const DescricaoTitulos& d, int titulo, int baixa, bool manterData,
                           QList<CaixaEstornado>* caixaEstornado)
{
    travarTitulo(dados, d, titulo);
    if (caixaEstornado) {
        // Has to be read before the delete below, which removes its source. Amounts are net per
        // account: an entry of 100.00 and a card fee of 2.50 in the same account give 97.50.
        caixaEstornado->clear();
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT COALESCE(MAX(CT.DESCRICAO), ''), "
                           "CAST(COALESCE(SUM(COALESCE(C.ENTRADA, 0) - COALESCE(C.SAIDA, 0)), 0) AS VARCHAR(30)) "
                           "FROM CAIXA C LEFT JOIN CONTAS CT ON CT.CODIGO = C.FKCONTA WHERE C.%1 = ? "
                           "GROUP BY C.FKCONTA ORDER BY MIN(C.CODIGO)")
                .arg(d.caixaBaixa),
            {baixa});
        while (q.next())
            caixaEstornado->append({q.value(0).toString().trimmed(), dinheiroDe(q.value(1))});
    }
    dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE %1 = ?").arg(d.caixaBaixa), {baixa});
    QSqlQuery del = dados.Conexao.executar(QStringLiteral("DELETE FROM %1 WHERE CODIGO = ? AND %2 = ?").arg(d.baixas, d.baixaTitulo),
                                           {baixa, titulo});
    // Another terminal may have reversed it first. The error comes after the cash rows were
    // deleted, so the caller's transaction has to roll that back.
    if (del.numRowsAffected() != 1)
        throw Erro(QStringLiteral("A baixa %1 não existe mais: foi estornada em outro terminal.").arg(baixa));
    return recalcularEstorno(dados, d, titulo, manterData);
}

QString textoEstornoBaixa(const QList<CaixaEstornado>& caixa)
{
    QStringList r;
    for (const CaixaEstornado& c : caixa) {
        // A cash row whose account has no name is described simply as "caixa"; an empty text from
        // textoEstornoCaixa adds no line.
        const QString t = textoEstornoCaixa(c.liquido, c.conta.isEmpty() ? QStringLiteral("caixa") : QStringLiteral("caixa, conta %1,").arg(c.conta));
        if (!t.isEmpty())
            r << t;
    }
    return r.join(u'\n');
}

TotaisTitulo travarTitulo(TDados& dados, const DescricaoTitulos& d, int titulo)
{
    // A write of the row itself takes its lock for this transaction: a terminal that settles the
    // same title at the same moment meets an update conflict, and emTransacao runs the whole
    // operation again on what that terminal committed.
    QSqlQuery u = dados.Conexao.executar(
        QStringLiteral("UPDATE %1 SET SITUACAO = SITUACAO WHERE CODIGO = ? AND FKEMPRESA = ?").arg(d.titulos),
        {titulo, dados.idEmpresa});
    // The update sets the column to itself, so the row count also serves as the test that the
    // title exists in this company.
    if (u.numRowsAffected() != 1)
        throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(titulo));
    // Returns the totals as stored on the title, read under the lock, whereas somar() works them
    // out from the settlements.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)), CAST(COALESCE(VL_RESTANTE, 0) AS VARCHAR(30)), SITUACAO, "
                       "CAST(COALESCE(JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(DESCONTO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(%2, 0) AS VARCHAR(30)) FROM %1 WHERE CODIGO = ?")
            .arg(d.titulos, d.pago),
        {titulo});
    TotaisTitulo t;
    if (q.next()) {
        t.valor = dinheiroDe(q.value(0));
        t.restante = dinheiroDe(q.value(1));
        t.situacao = q.value(2).toString().trimmed();
        t.juros = dinheiroDe(q.value(3));
        t.desconto = dinheiroDe(q.value(4));
        t.pago = dinheiroDe(q.value(5));
    }
    return t;
}

// Shares one payment over the titles in the order given. For 122.00 with 2.00 interest and 10 %
// discount over remainders of 100.00 and 50.00, 120.00 clears principal. The first title costs
// 90.00 after its discount; the 30.00 left clears 33.33 of the second with a discount of 3.33.
// Interest splits into 1.50 and 0.50, so the parts are 91.50 and 30.50, which add up to 122.00.
QList<ParteLote> distribuirLote(const QList<TituloLote>& titulos, Currency pago, Currency juros, Currency percDesconto)
{
    QList<ParteLote> partes;
    const Currency principal = pago - juros; // the money that clears principal
    // Interest above the payment, or a payment of zero or less, gives an empty list.
    if (principal.isNegative() || pago <= Currency())
        return partes;
    const Currency cem = Currency::fromInt(100);
    // The rate is held between 0 and 100, so a discount can neither raise the cost of a title nor
    // exceed its remainder.
    const Currency taxa = std::clamp(percDesconto, Currency(), cem);
    Currency resta = principal;
    QList<Currency> liquidos;
    for (const TituloLote& t : titulos) {
        // Titles after the money has run out, and those with nothing left to pay, get no part; the
        // result can be shorter than the input.
        if (resta <= Currency() || t.restante <= Currency())
            continue;
        ParteLote p;
        p.codigo = t.codigo;
        p.percDesconto = taxa;
        const Currency descontoTodo = arred2(percentual(t.restante, taxa));
        const Currency custo = t.restante - descontoTodo;
        Currency liquido;
        if (custo <= resta) {
            // The money reaches the whole title.
            p.parte = t.restante;
            p.desconto = descontoTodo;
            liquido = custo;
        } else {
            // The money runs out here: the part it clears with the same discount rate, never more
            // than the title's remainder; the discount is what makes up the money exactly.
            const Currency fator = cem - taxa;
            // Working back from money to principal: 30.00 at 10 % is 30 x 100 / 90 = 33.33, cut
            // and not rounded so that the part is not overstated. At a rate of 100 a title in
            // whole cents costs nothing and takes the branch above, so the divisor is not zero
            // here.
            p.parte = std::min(t.restante, dividir(multiplicar(resta, cem, Arredondamento::Truncar), fator, Arredondamento::Truncar, 2));
            p.desconto = std::max(Currency(), p.parte - resta);
            liquido = p.parte - p.desconto;
        }
        // liquidos grows in step with partes; the interest loop below relies on the same index
        // meaning the same title.
        resta -= liquido;
        liquidos << liquido;
        partes << p;
    }
    if (partes.isEmpty()) {
        // Only interest was paid: it goes to the first title so the money is not lost.
        if (juros > Currency() && !titulos.isEmpty()) {
            ParteLote p;
            p.codigo = titulos.first().codigo;
            p.juros = juros;
            p.valor = juros;
            p.percDesconto = taxa;
            partes << p;
        }
        return partes;
    }
    // What is still left (cents lost to the rounding of the discounts) lowers the last discount.
    if (resta > Currency()) {
        ParteLote& u = partes.last();
        // The last title gives back discount at most down to zero, and its money rises by the same
        // amount, so the principal it clears does not change.
        const Currency volta = std::min(resta, u.desconto);
        u.desconto -= volta;
        liquidos.last() += volta;
    }
    // The interest follows the money each title took; the last one takes the cents left over.
    Currency jurosDados;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        ParteLote& p = partes[i];
        // Earlier shares are cut to cents, so the last title takes the difference and the shares
        // add up to exactly the interest paid.
        if (i + 1 == partes.size())
            p.juros = juros - jurosDados;
        else if (principal > Currency())
            p.juros = dividir(multiplicar(juros, liquidos[i], Arredondamento::Truncar), principal, Arredondamento::Truncar, 2);
        jurosDados += p.juros;
        // The rate is taken on the principal cleared: 1.50 on 100.00 gives 1.50 %. The test on the
        // part avoids dividing by zero.
        if (p.parte > Currency() && p.juros >= Currency())
            p.percJuros = dividir(multiplicar(p.juros, cem, Arredondamento::MeioParaCima), p.parte, Arredondamento::MeioParaCima, 2);
        p.valor = liquidos[i] + p.juros;
    }
    return partes;
}

// Builds the cash rows of a settlement without storing them: one for the money and, where a card
// fee applies, one for the fee. Receiving 100.00 at a fee of 2.5 % gives an entry of 100.00 and a
// separate outflow of 2.50, so the gross amount stays visible.
QList<LinhaCaixa> linhasCaixa(const DescricaoTitulos& d, const BaixaCaixa& b)
{
    QList<LinhaCaixa> r;
    // Title and settlement keys together: settlement 34 of receivable 12 reads "REC.12/34".
    const QString doc = d.prefixoDoc + QString::number(b.titulo) + u'/' + QString::number(b.baixa);
    const Currency valor = arred2(b.valor);
    if (valor > Currency()) {
        LinhaCaixa l;
        l.doc = doc;
        l.historico = historicoCabido({}, b.nome, {});
        l.movimento = d.movimento;
        (d.entrada ? l.entrada : l.saida) = valor;
        l.plano = b.plano;
        r << l;
    }
    const Currency taxa = percentual(b.valor, b.taxa);
    // No fee row stands alone: if the money rounds to zero there is no row at all.
    if (taxa > Currency() && valor > Currency()) {
        LinhaCaixa l;
        l.doc = doc;
        l.historico = b.lote ? historicoCabido(QStringLiteral("TX CARTÃO-"), b.nome, {})
                             : historicoCabido({}, b.nome, QStringLiteral(" - TAXA CARTÃO"));
        l.movimento = b.lote ? QStringLiteral("TC") : d.movimento;
        // The fee is an outflow on both sides, even where the money itself came in.
        l.saida = arred2(taxa);
        l.plano = b.planoTaxa;
        l.taxa = true;
        r << l;
    }
    return r;
}

// Replaces the cash rows of a settlement and returns the new keys, the money row before the fee
// row. The column named by caixaBaixa holds the settlement's key, not the title's, which is also
// how estornarBaixa() finds the rows.
QList<int> gravarCaixa(TDados& dados, const DescricaoTitulos& d, const BaixaCaixa& b)
{
    // Clearing first means that saving the same settlement again does not double its cash rows.
    dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE %1 = ?").arg(d.caixaBaixa), {b.baixa});
    QList<int> chaves;
    const QTime agora = QTime::currentTime();
    const QDate hoje = QDate::currentDate();
    for (const LinhaCaixa& l : linhasCaixa(d, b)) {
        const int codigo = dados.Numerador(QStringLiteral("CAIXA"));
        // A batch's money rows leave the card mark, transfer and entry date empty.
        const bool marcas = l.taxa || !b.lote;
        // The values follow the column list by position. A plan or payment method of 0 or less is
        // stored as null, and so is a missing cash session. A fee row is booked to b.empresa, a
        // money row to b.empresaTitulo.
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, "
                           "ECARTAO, FKCONTA, FKPLANO, FPG, %1, TRANSFERENCIA, ID_USUARIO, EMPRESA, DT_CADASTRO, ID_SUBCAIXA) "
                           "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(d.caixaBaixa),
            {codigo, b.data, agora, l.doc.left(20), l.historico, decimal2(l.entrada), decimal2(l.saida), l.movimento,
             marcas ? QVariant(QStringLiteral("C")) : QVariant(QMetaType::fromType<QString>()), b.conta,
             l.plano > 0 ? QVariant(l.plano) : QVariant(QMetaType::fromType<int>()),
             b.formaPagamento > 0 ? QVariant(b.formaPagamento) : QVariant(QMetaType::fromType<int>()), b.baixa,
             marcas ? QVariant(0) : QVariant(QMetaType::fromType<int>()), b.usuario,
             l.taxa ? b.empresa : b.empresaTitulo, marcas ? QVariant(hoje) : QVariant(QMetaType::fromType<QDate>()),
             b.subcaixa.isNull() || !b.subcaixa.isValid() ? QVariant(QMetaType::fromType<int>()) : b.subcaixa});
        chaves << codigo;
    }
    return chaves;
}

} // namespace quorel::financeiro
