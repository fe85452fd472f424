/*
 * Turns a sale into an NFC-e record: one NFCE_MASTER row, one NFCE_DETALHE row for each sale item,
 * and the taxes of both. ler first collects company, terminal, sale, items and products into one
 * Leitura and throws on what is missing. ImportaPedido then locks the sale, finds or creates the
 * master row, replaces its lines and writes the totals, in the same transaction as the read. A
 * later copy of the same sale reuses the master row and its number. The number and line count kept
 * for the caller are set at the end of that work, so they are meant to be read after the call
 * returns.
 */
#include "pos/nfce_copia.h"

#include "app/dados.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "fiscal/core/chave.h"
#include "fiscal/issuing/numeracao_nfce.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace quorel::pos {

using financeiro::dinheiroDe;

namespace {

// A null that still carries the integer type, bound when the master row already has a client.
QVariant nuloInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Decimals are bound as text and cast to NUMERIC by the statement, so they do not pass through a
// double on the way to the database. Quantities ask for three places, as their cast does; the
// other values use two.
QString txt(Currency c, int casas = 2)
{
    return c.toString(casas);
}

// A DOUBLE PRECISION rate of the product register as an exact decimal (its four places).
Currency aliquota(const QVariant& v)
{
    // A null rate reads as zero, which later gives a zero base and a zero tax.
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

// The register data of the product the document declares. Texts are kept whole here and cut to
// size only when the line is inserted; csts serves both the PIS and the COFINS columns.
struct Produto {
    int codigo = 0;
    QString descricao, unidade, tipo, cstIcms, cfop, csosn, csts, cest, ncm, codBarra;
    Currency aliqIcm, aliqPis, aliqCof;
};

// Percentages applied to the item's total. ler fills the struct by position, so changing the field
// order means changing that initializer too.
struct IBPT {
    Currency municipal, estadual, federal, importados;
};

// The item as sold. valorItem is the value before discount and surcharge, total the value after
// them; similar is 0 when the item has no link.
struct Item {
    int produtoVendido = 0;
    int similar = 0;
    Quantidade qtd;
    Currency preco, valorItem, vDesconto, acrescimo, total;
};

// Joins what is declared (p, ibpt) with what was sold (i). With substituto set these are different
// products, and the quantity and price of i are replaced when the line is written.
struct Linha {
    Produto p;
    Item i;
    bool substituto = false;
    IBPT ibpt;
};

// A product read by the copy's product query (columns 0 to 13).
Produto produtoDe(const QSqlQuery& q)
{
    // The indexes are tied to the product query in ler, where the IBPT columns start right after,
    // at 14. A column added in the middle of that query shifts both readers.
    Produto p;
    p.codigo = q.value(0).toInt();
    const auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    p.descricao = t(1);
    p.unidade = t(2);
    p.tipo = t(3);
    p.cstIcms = t(4);
    p.cfop = t(5);
    p.csosn = t(6);
    p.aliqIcm = aliquota(q.value(7));
    p.csts = t(8);
    p.cest = t(9);
    p.aliqPis = aliquota(q.value(10));
    p.aliqCof = aliquota(q.value(11));
    p.ncm = t(12);
    p.codBarra = t(13);
    return p;
}

} // namespace

CopiaNFCe::CopiaNFCe(TDados& dados)
    : m_dados(dados)
{
}

// For product 12 named CAFE the text is "NCM do produto 12-CAFE", a carriage return, then "Não foi
// encontrado!".
QString CopiaNFCe::mensagemSemIBPT(int produto, const QString& descricao)
{
    return QStringLiteral("NCM do produto ") + QString::number(produto) + u'-' + descricao + u'\r'
        + QStringLiteral("Não foi encontrado!");
}

// Empty text is a valid rate of zero, while nullopt means the text is no number; ler turns the
// second into an error instead of computing with a wrong rate.
std::optional<Currency> CopiaNFCe::aliquotaIBPT(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return Currency();
    // A decimal comma is accepted: "13,45" is read as "13.45".
    t.replace(u',', u'.');
    // The decimal reading comes first, and the double is tried only for text it refuses.
    if (const auto c = Currency::parse(t))
        return *c;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Currency::fromDouble(d);
}

// Rounds only once, half up: 33.50 at 7 gives 234.50, rounded to 235, then 2.35. A zero rate gives
// zero.
Currency CopiaNFCe::percentual(Currency valor, Currency taxa)
{
    // valor x taxa / 100 at two places is valor x taxa at whole units, divided exactly by 100.
    return dividir(multiplicar(valor, taxa, Arredondamento::MeioParaCima, 0), qint64(100), Arredondamento::MeioParaCima, 2);
}

namespace {

// All that one copy needs from the database. Client, user, cash register and seller stay as
// QVariant so that a null in the sale is still a null when bound to the master row.
struct Leitura {
    int crt = 0;
    QString tipoAplicativo, serieTerminal;
    QVariant numeracaoInicial;
    bool usarNumeroInicial = false;
    QVariant cliente, usuario, caixa, vendedor;
    QString cpfNota, observacoes, tipoDesconto;
    Currency dinheiro, troco, acrescimo;
    QList<Linha> linhas;
};

// Only reads, and throws at the first thing that prevents the copy, so a refusal here comes before
// a number is reserved or a line deleted.
Leitura ler(TDados& dados, int venda)
{
    Conexao& c = dados.Conexao;
    const int empresa = dados.idEmpresa;
    Leitura r;
    // Company, settings and terminal in one read.
    QSqlQuery e = c.executar(QStringLiteral("SELECT E.CRT, E.EXIBE_ESTOQUE_FISCAL, P.TIPO_APLICATIVO, T.NOME, T.SERIE, T.NUMERACAO_INICIAL, "
                                            "T.USAR_NUMERO_INICIAL FROM EMPRESA E LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO "
                                            "LEFT JOIN VENDAS_TERMINAIS T ON T.NOME = ? WHERE E.CODIGO = ?"),
                             { dados.nometerminal, empresa });
    // The other two tables are left joined, so no row at all means the company is missing, while a
    // null T.NOME below means that only the terminal is.
    if (!e.next())
        throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
    r.crt = e.value(0).toInt();
    const bool estoqueFiscal = e.value(1).toString().trimmed() == QLatin1String("S");
    r.tipoAplicativo = e.value(2).toString().trimmed();
    if (e.value(3).isNull())
        throw Erro(QStringLiteral("Terminal não cadastrado!"));
    r.serieTerminal = e.value(4).toString().trimmed();
    r.numeracaoInicial = e.value(5);
    r.usarNumeroInicial = e.value(6).toString().trimmed() == QLatin1String("S");
    e.finish();

    QSqlQuery v = c.executar(QStringLiteral("SELECT ID_CLIENTE, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, CPF_NOTA, OBSERVACOES, TIPO_DESCONTO, "
                                            "CAST(DINHEIRO AS VARCHAR(30)), CAST(TROCO AS VARCHAR(30)), CAST(ACRESCIMO AS VARCHAR(30)) "
                                            "FROM VENDAS_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                             { venda, empresa });
    // The query also filters by company, so a sale that belongs to another company is reported as
    // not found.
    if (!v.next())
        throw Erro(QStringLiteral("Venda %1 não encontrada.").arg(venda));
    r.cliente = v.value(0);
    r.usuario = v.value(1);
    r.caixa = v.value(2);
    r.vendedor = v.value(3);
    r.cpfNota = v.value(4).toString();
    r.observacoes = v.value(5).toString();
    r.tipoDesconto = v.value(6).toString();
    r.dinheiro = dinheiroDe(v.value(7));
    r.troco = dinheiroDe(v.value(8));
    r.acrescimo = dinheiroDe(v.value(9));
    v.finish();

    QList<Item> itens;
    QSqlQuery qi = c.executar(QStringLiteral("SELECT ID_PRODUTO, ID_PRODUTO_SIMILAR, CAST(QTD AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)), "
                                             "CAST(VALOR_ITEM AS VARCHAR(30)), CAST(VDESCONTO AS VARCHAR(30)), "
                                             "CAST(ACRESCIMO AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) "
                                             "FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM, CODIGO"),
                              { venda });
    while (qi.next()) {
        Item i;
        i.produtoVendido = qi.value(0).toInt();
        // A null link converts to 0, the value tested further down for "no similar product".
        i.similar = qi.value(1).toInt();
        i.qtd = dinheiroDe(qi.value(2));
        i.preco = dinheiroDe(qi.value(3));
        i.vDesconto = dinheiroDe(qi.value(5));
        i.acrescimo = dinheiroDe(qi.value(6));
        // Lines written before the value column existed carry only their total.
        i.valorItem = qi.value(4).isNull() ? multiplicar(i.qtd, i.preco, Arredondamento::ABNT, 2) : dinheiroDe(qi.value(4));
        // Without a stored total, an item worth 20.00 with 1.00 of discount and 0.50 of surcharge
        // counts as 19.50.
        i.total = qi.value(7).isNull() ? i.valorItem - i.vDesconto + i.acrescimo : dinheiroDe(qi.value(7));
        itens << i;
    }
    qi.finish();

    // Every product the document may declare, with its IBPT row (joined by NCM), in one read.
    QHash<int, Produto> produtos;
    // An empty optional marks a product whose NCM has no IBPT row. That is no error yet: the
    // product may be one that a similar product replaces, and then its rates are not needed.
    QHash<int, std::optional<IBPT>> tabelas;
    QSqlQuery qp = c.executar(
        QStringLiteral("SELECT P.CODIGO, P.DESCRICAO, P.UNIDADE, P.TIPO, P.CSTICMS, P.CFOP, P.CSOSN, P.ALIQ_ICM, P.CSTS, P.CEST, "
                       "P.ALIQ_PIS, P.ALIQ_COF, P.NCM, P.CODBARRA, I.CODIGO, I.NACIONALFEDERAL, I.IMPORTADOSFEDERAL, I.ESTADUAL, "
                       "I.MUNICIPAL FROM PRODUTO P LEFT JOIN IBPT I ON I.CODIGO = P.NCM WHERE P.CODIGO IN "
                       "(SELECT ID_PRODUTO FROM VENDAS_DETALHE WHERE FKVENDA = ? UNION SELECT ID_PRODUTO_SIMILAR FROM VENDAS_DETALHE "
                       "WHERE FKVENDA = ?)"),
        { venda, venda });
    while (qp.next()) {
        const Produto p = produtoDe(qp);
        produtos.insert(p.codigo, p);
        std::optional<IBPT> ibpt;
        // Column 14 is the joined table's own key, so a null there means that the join found no
        // row, not that a rate is blank.
        if (!qp.value(14).isNull()) {
            // The names follow columns 15 to 18, so the same index serves the value read and the
            // column named in the error.
            const char* nomes[] = { "NACIONALFEDERAL", "IMPORTADOSFEDERAL", "ESTADUAL", "MUNICIPAL" };
            Currency valores[4];
            for (int k = 0; k < 4; ++k) {
                const QString texto = qp.value(15 + k).toString();
                const auto a = CopiaNFCe::aliquotaIBPT(texto);
                if (!a)
                    throw Erro(QStringLiteral("Alíquota %1 da tabela IBPT do NCM %2 não é um número: '%3'.")
                                   .arg(QString::fromLatin1(nomes[k]), p.ncm, texto.trimmed()));
                valores[k] = *a;
            }
            // The struct wants municipal, state, federal, imported, while the query returns
            // federal, imported, state, municipal; hence the indexes 3, 2, 0, 1.
            ibpt = IBPT { valores[3], valores[2], valores[0], valores[1] };
        }
        tabelas.insert(p.codigo, ibpt);
    }
    qp.finish();

    // Items are taken in the order they were read, which becomes the numbering of the document's
    // lines.
    for (const Item& i : itens) {
        Linha l;
        l.i = i;
        // A link counts only while the company's fiscal stock setting is "S"; with it off, an item
        // that was linked earlier is declared as the product sold.
        l.substituto = estoqueFiscal && i.similar != 0;
        const int fiscal = l.substituto ? i.similar : i.produtoVendido;
        if (!produtos.contains(fiscal))
            throw Erro(QStringLiteral("Produto %1 não encontrado no cadastro: a NFC-e não pode ser gerada.").arg(fiscal));
        l.p = produtos.value(fiscal);
        const std::optional<IBPT> ibpt = tabelas.value(fiscal);
        // Checked only for the product declared: a sold product without an IBPT row does not stop
        // the copy if its substitute has one.
        if (!ibpt)
            throw Erro(CopiaNFCe::mensagemSemIBPT(l.p.codigo, l.p.descricao));
        l.ibpt = *ibpt;
        r.linhas << l;
    }
    return r;
}

} // namespace

// Returns the CODIGO of the master row; failures leave as exceptions. A sale without items still
// gets a master row, with zero line totals, so the caller has to look at the line count.
int CopiaNFCe::ImportaPedido(int venda)
{
    Conexao& c = m_dados.Conexao;
    const int empresa = m_dados.idEmpresa;

    // --- the copy ------------------------------------------------------------------------------
    int codigoMestre = 0;
    // The work may run again after a conflict, so the data read, the keys and the totals all live
    // inside the lambda and start afresh each time.
    issuing::emTransacaoEntreTerminais(c, [&] {
                // Everything the copy reads, checked before anything is written, in the copy's own
                // transaction.
                const Leitura l0 = ler(m_dados, venda);
                const int crt = l0.crt;
                const QString& tipoAplicativo = l0.tipoAplicativo;
                const QString& serieTerminal = l0.serieTerminal;
                const QVariant& numeracaoInicial = l0.numeracaoInicial;
                const bool usarNumeroInicial = l0.usarNumeroInicial;
                const QList<Linha>& linhas = l0.linhas;
                const QVariant &cliente = l0.cliente, &usuario = l0.usuario, &caixa = l0.caixa, &vendedor = l0.vendedor;
                const QString &cpfNota = l0.cpfNota, &observacoes = l0.observacoes, &tipoDesconto = l0.tipoDesconto;
                const Currency dinheiro = l0.dinheiro, troco = l0.troco, acrescimoVenda = l0.acrescimo;
                // The sale row is the lock of its copy: two runs for one sale copy one after the other.
                QSqlQuery trava = c.executar(
                    QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND FKEMPRESA = ? AND SITUACAO = 'X'"),
                    { venda, empresa });
                // The update writes the column's own value back, so it changes nothing, but it
                // matches a row only while the sale is in 'X': one statement both takes the lock
                // and proves the sale is still open.
                if (trava.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("A venda %1 não está mais aberta!").arg(venda));

                // Read after the lock, so a second run for the same sale looks for the master row
                // once the first has finished. With more than one row, the lowest CODIGO is used.
                QSqlQuery m = c.executar(QStringLiteral("SELECT CODIGO, SITUACAO, ID_CLIENTE, NUMERO FROM NFCE_MASTER WHERE FK_VENDA = ? "
                                                        "AND FKEMPRESA = ? ORDER BY CODIGO"),
                                         { venda, empresa });
                int codigo = 0;
                QString situacao;
                bool semCliente = true;
                int numeroGravado = 0;
                if (m.next()) {
                    codigo = m.value(0).toInt();
                    situacao = m.value(1).toString().trimmed();
                    semCliente = m.value(2).isNull();
                    numeroGravado = m.value(3).toInt();
                }
                m.finish();
                // Only a blank situation, 'O' or 'G' lets an existing document be rewritten. The
                // test must stay ahead of the delete below, which would otherwise remove the lines
                // of an issued one.
                if (codigo != 0 && !situacao.isEmpty() && situacao != QLatin1String("O") && situacao != QLatin1String("G"))
                    throw Erro(QStringLiteral("A NFC-e desta venda já foi emitida (situação %1): ela não é copiada de novo.").arg(situacao));

                // Only the first copy takes a number. Later ones skip this block and keep the
                // number, CNF, series and model already stored, so repeating a copy uses up no
                // numbers.
                if (codigo == 0) {
                    const int numero = issuing::reservarNumeroNFCe(
                        m_dados, empresa, issuing::SerieTerminal { serieTerminal, numeracaoInicial, usarNumeroInicial });
                    numeroGravado = numero;
                    codigo = m_dados.Numerador(QStringLiteral("NFCE_MASTER"));
                    // Only the identity of the document is inserted. The remaining fields come
                    // from the update at the end, which serves new and reused rows alike.
                    c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, CNF, SERIE, MODELO, SITUACAO, FK_VENDA, FKEMPRESA) "
                                              "VALUES (?, ?, ?, ?, ?, 'O', ?, ?)"),
                               { codigo, numero, QString::number(GerarCodigoDFe(numero, 8)), serieTerminal,
                                 tipoAplicativo == QLatin1String("S") ? QStringLiteral("59") : QStringLiteral("65"), venda, empresa });
                }

                // FKVENDA in this table holds the master row's CODIGO, not the sale's, unlike the
                // column of the same name in VENDAS_DETALHE. Old lines are dropped whole, so items
                // removed from the sale since the last copy do not linger.
                c.executar(QStringLiteral("DELETE FROM NFCE_DETALHE WHERE FKVENDA = ?"), { codigo });
                // The lines' keys: the numerator's next one, then a block of the rest taken from its
                // generator at once (a key held by a row written by hand ends in a duplicate, and
                // the copy runs again past it).
                QList<int> chaves;
                if (!linhas.isEmpty()) {
                    chaves << m_dados.Numerador(QStringLiteral("NFCE_DETALHE"));
                    if (linhas.size() > 1) {
                        // GEN_ID returns the value after the increment, which is the last key of
                        // the block, not the first.
                        const qint64 ultimo = c.valor(QStringLiteral("SELECT GEN_ID(GEN_NFCE_DETALHE, %1) FROM RDB$DATABASE")
                                                          .arg(linhas.size() - 1))
                                                  .toLongLong();
                        // With 4 lines, 3 keys are still needed: if the generator goes from 100 to
                        // 103, the loop starts at 103 - 4 + 2 = 101 and yields 101, 102 and 103.
                        for (qint64 k = ultimo - linhas.size() + 2; k <= ultimo; ++k)
                            chaves << int(k);
                    }
                }
                // The tax totals add up the lines' already rounded amounts instead of applying a
                // rate to the whole, so the master row agrees with its lines to the cent.
                Currency subtotal, descontos, outros, baseIcms, valorIcms, basePis, valorPis, baseCofins, valorCofins, tribMun, tribEst,
                    tribFed, tribImp;
                int n = 0;
                std::optional<QSqlQuery> insercao;
                for (const Linha& l : linhas) {
                    // Lines are numbered from 1 without gaps, whatever ITEM numbers the sale has;
                    // the same counter picks the line's key.
                    ++n;
                    const Item& i = l.i;
                    const Produto& p = l.p;
                    // With crt 1 the ICMS rate is forced to zero, so the line's base and value are
                    // zero too, whatever the product register holds. PIS and COFINS below do not
                    // depend on crt.
                    const Currency aliqIcms = crt == 1 ? Currency() : p.aliqIcm;
                    // A base is declared only with a positive rate: a total of 50.00 at 18 gives
                    // base 50.00 and tax 9.00, at 0 both are zero.
                    const Currency bIcms = aliqIcms > Currency() ? i.total : Currency();
                    const Currency vIcms = crt == 1 ? Currency() : percentual(i.total, aliqIcms);
                    const Currency bCof = p.aliqCof > Currency() ? i.total : Currency();
                    const Currency vCof = percentual(i.total, p.aliqCof);
                    const Currency bPis = p.aliqPis > Currency() ? i.total : Currency();
                    const Currency vPis = percentual(i.total, p.aliqPis);
                    // The four IBPT amounts use the total after discount and surcharge, the same
                    // value the other taxes are charged on.
                    const Currency tMun = percentual(i.total, l.ibpt.municipal);
                    const Currency tEst = percentual(i.total, l.ibpt.estadual);
                    const Currency tFed = percentual(i.total, l.ibpt.federal);
                    const Currency tImp = percentual(i.total, l.ibpt.importados);
                    // A similar product stands in as one unit at the item's value.
                    const Quantidade qtd = l.substituto ? Currency::fromInt(1) : i.qtd;
                    // An item of 3 at 4.00, worth 12.00, is declared as 1 at 12.00: quantity times
                    // price still gives the item's value, so the substitution does not alter the
                    // totals.
                    const Currency preco = l.substituto ? i.valorItem : i.preco;
                    // One statement prepared once for every line of the copy.
                    if (!insercao) {
                        // Prepared at the first line, so a sale without items prepares nothing.
                        insercao = c.query();
                        insercao->setForwardOnly(true);
                        if (!insercao->prepare(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, COD_BARRA, NCM, CFOP, CEST, TIPO, UNIDADE, "
                                       "CSOSN, CST, CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, ALIQ_ICMS, BASE_ICMS, "
                                       "VALOR_ICMS, ALIQ_PIS_ICMS, BASE_PIS_ICMS, VALOR_PIS_ICMS, ALIQ_COFINS_ICMS, BASE_COFINS_ICMS, "
                                       "VALOR_COFINS_ICMS, BASE_ISS, ALIQ_ISS, VALOR_ISS, TRIB_MUN, TRIB_EST, TRIB_FED, TRIB_IMP) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "0, 0, 0, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)))")))
                            throw ErroBanco(insercao->lastError().text(), insercao->lastError());
                    }
                    // The order must match the insert's placeholders one by one; the three ISS
                    // columns are literal zeros there and have no entry here. Texts are cut so
                    // that a long register entry does not overflow its column. Rates are rounded
                    // to two places only for storage: the amounts above were computed with the
                    // unrounded rate.
                    const QVariantList valores { chaves[n - 1], codigo, n, p.codigo, p.codBarra.left(14), p.ncm.left(10),
                          p.cfop.left(4), p.cest.left(8), p.tipo.left(30), p.unidade.left(3), p.csosn.left(4), p.cstIcms.left(3),
                          p.csts.left(2), p.csts.left(2), txt(qtd, 3), txt(SimpleRoundTo(preco, 2)), txt(i.valorItem), txt(i.vDesconto),
                          txt(i.acrescimo), txt(SimpleRoundTo(aliqIcms, 2)), txt(bIcms), txt(vIcms), txt(SimpleRoundTo(p.aliqPis, 2)),
                          txt(bPis), txt(vPis), txt(SimpleRoundTo(p.aliqCof, 2)), txt(bCof), txt(vCof), txt(tMun), txt(tEst), txt(tFed),
                          txt(tImp) };
                    for (int k = 0; k < valores.size(); ++k)
                        insercao->bindValue(k, valores[k]);
                    // Throwing here abandons the whole copy, the deletion of the old lines
                    // included, so the document is never left with part of its items.
                    if (!insercao->exec())
                        throw ErroBanco(insercao->lastError().text(), insercao->lastError());
                    // These first three sums make up the document's total: 30.00 of items, 2.00 of
                    // discounts and 1.00 of surcharges give 29.00.
                    subtotal += i.valorItem;
                    descontos += i.vDesconto;
                    outros += i.acrescimo;
                    baseIcms += bIcms;
                    valorIcms += vIcms;
                    basePis += bPis;
                    valorPis += vPis;
                    baseCofins += bCof;
                    valorCofins += vCof;
                    tribMun += tMun;
                    tribEst += tEst;
                    tribFed += tFed;
                    tribImp += tImp;
                }
                if (crt == 1)
                    baseIcms = valorIcms = Currency();
                // Read once, so that issue and exit dates cannot fall on different days around
                // midnight.
                const QDate hoje = QDate::currentDate();
                // Runs for new and reused rows, so a repeated copy also refreshes payment, dates
                // and totals. The client is the exception: COALESCE keeps one already on the
                // document and takes the sale's only when there is none.
                QSqlQuery u = c.executar(
                    QStringLiteral("UPDATE NFCE_MASTER SET FKEMPRESA = ?, FK_USUARIO = ?, FK_CAIXA = ?, FK_VENDEDOR = ?, CPF_NOTA = ?, "
                                   "OBSERVACOES = ?, TIPO_DESCONTO = ?, DINHEIRO = CAST(? AS NUMERIC(18,2)), TROCO = CAST(? AS NUMERIC(18,2)), "
                                   "ID_CLIENTE = COALESCE(ID_CLIENTE, ?), DATA_EMISSAO = ?, DATA_SAIDA = ?, "
                                   "SUBTOTAL = CAST(? AS NUMERIC(18,2)), DESCONTO = CAST(? AS NUMERIC(18,2)), OUTROS = CAST(? AS NUMERIC(18,2)), "
                                   "TOTAL = CAST(? AS NUMERIC(18,2)), BASEICMS = CAST(? AS NUMERIC(18,2)), TOTALICMS = CAST(? AS NUMERIC(18,2)), "
                                   "BASEICMSPIS = CAST(? AS NUMERIC(18,2)), TOTALICMSPIS = CAST(? AS NUMERIC(18,2)), "
                                   "BASEICMSCOF = CAST(? AS NUMERIC(18,2)), TOTALICMSCOFINS = CAST(? AS NUMERIC(18,2)), BASEISS = 0, TOTALISS = 0, "
                                   "TRIB_MUN = CAST(? AS NUMERIC(18,2)), TRIB_EST = CAST(? AS NUMERIC(18,2)), TRIB_FED = CAST(? AS NUMERIC(18,2)), "
                                   "TRIB_IMP = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                    { empresa, usuario, caixa, vendedor, cpfNota.left(20), observacoes, tipoDesconto.left(15), txt(dinheiro), txt(troco),
                      semCliente ? cliente : nuloInt(), hoje, hoje, txt(subtotal), txt(descontos), txt(acrescimoVenda),
                      txt(subtotal - descontos + outros), txt(baseIcms), txt(valorIcms), txt(basePis), txt(valorPis), txt(baseCofins),
                      txt(valorCofins), txt(tribMun), txt(tribEst), txt(tribFed), txt(tribImp), codigo });
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("A NFC-e da venda %1 foi excluída em outro terminal.").arg(venda));
                // Left for last, after the final check, so a run that throws earlier does not
                // replace the number and line count of the previous copy.
                codigoMestre = codigo;
                m_numero = numeroGravado;
                m_linhas = int(linhas.size());
    });
    return codigoMestre;
}

} // namespace quorel::pos
