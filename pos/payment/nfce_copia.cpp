/*
 * Copies one sale into NFCE_MASTER and NFCE_DETALHE inside a single transaction. ler gathers the
 * company, terminal, sale and items, calcular works out each line's taxes, somar adds them up, and
 * documentoGravado builds in memory the same document that the SQL then stores. The transaction
 * body can run again after a conflict, so the state it leaves in the object is set anew on each
 * run. Amounts and cuts are applied twice, once for the rows and once for the memory copy, and the
 * two must stay equal. The caller can hook in before the rows are written, when the document can
 * already be built, and after them.
 */
#include "pos/payment/nfce_copia.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "finance/valores.h"
#include "base/logwriter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/tributos_aproximados.h"
#include "issuing/nfce/cupom_lote.h"
#include "issuing/nfce/numeracao_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "pos/payment/estoque_fiscal.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace quorel::pos {

using financeiro::dinheiroDe;

namespace {

// A null that still carries the integer type. It is bound to ID_CLIENTE when the master already
// has a customer, where the COALESCE of the update keeps the stored one.
QVariant nuloInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Money travels to the database as decimal text and is cast there to NUMERIC, so no binary
// floating point comes between the computed value and the stored one. Quantities ask for three
// places, the rest use two.
QString txt(Currency c, int casas = 2)
{
    return c.toString(casas);
}

// A DOUBLE PRECISION rate of the product register as an exact decimal (its four places).
Currency aliquota(const QVariant& v)
{
    // A rate missing from the register counts as zero, which later gives both a zero tax and a
    // zero base.
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

// The product as the document declares it. For an item linked to a similar product this is the
// similar one, so its codes and rates are used and not those of the product sold.
struct Produto {
    int codigo = 0;
    QString descricao, unidade, tipo, cstIcms, cfop, csosn, csts, cest, ncm, codBarra;
    Currency aliqIcm, aliqPis, aliqCof;
};

// The item as the sale holds it. Its amounts stay the sale's own even when another product is
// declared in its place.
struct Item {
    int produtoVendido = 0;
    int similar = 0;
    Quantidade qtd;
    Currency preco, valorItem, vDesconto, acrescimo, total;
};

// One sale item with everything needed to declare it: p, ibpt and fiscal describe the declared
// product, i the sold item. substituto tells whether those two products come from different codes
// of the item.
struct Linha {
    Produto p;
    Item i;
    bool substituto = false;
    // The product's tax-burden rates; none when a stored rate cannot be computed with (the line
    // then goes without its estimate, and the log says why).
    std::optional<fiscal::TaxasIbpt> ibpt;
    issuing::ProdutoNFCe fiscal; // what the filling uses of the product
};

// A product read by the copy's item query (14 columns from `o`).
Produto produtoDe(const QSqlQuery& q, int o)
{
    Produto p;
    p.codigo = q.value(o).toInt();
    // Reads a column relative to the first product column, trimmed; a null comes out as an empty
    // string. The offsets follow the order of the product columns in sqlItens, so a column moved
    // there must be moved here too.
    const auto t = [&q, o](int i) { return q.value(o + i).toString().trimmed(); };
    p.descricao = t(1);
    p.unidade = t(2);
    p.tipo = t(3);
    p.cstIcms = t(4);
    p.cfop = t(5);
    p.csosn = t(6);
    p.aliqIcm = aliquota(q.value(o + 7));
    p.csts = t(8);
    p.cest = t(9);
    p.aliqPis = aliquota(q.value(o + 10));
    p.aliqCof = aliquota(q.value(o + 11));
    p.ncm = t(12);
    p.codBarra = t(13);
    return p;
}

} // namespace

CopiaNFCe::CopiaNFCe(TDados& dados)
    : m_dados(dados)
{
}

// Shares its wording with the batch issuing. ler throws it when the declared product's NCM has no
// row in the IBPT table.
QString CopiaNFCe::mensagemSemIBPT(int produto, const QString& descricao)
{
    return issuing::CupomLote::mensagemSemIBPT(produto, descricao);
}

std::optional<Currency> CopiaNFCe::aliquotaIBPT(const QString& texto)
{
    return fiscal::lerTaxaIbpt(texto);
}

// Rounds once only, half up. For 10.25 at 18, the product 184.50 becomes 185 and the division
// gives 1.85; for 12.35 at 18, 222.30 becomes 222 and gives 2.22.
Currency CopiaNFCe::percentual(Currency valor, Currency taxa)
{
    // valor x taxa / 100 at two places is valor x taxa at whole units, divided exactly by 100.
    return dividir(multiplicar(valor, taxa, Arredondamento::MeioParaCima, 0), qint64(100), Arredondamento::MeioParaCima, 2);
}

namespace {

// Holds what the copy reads before it writes. Each Calculada keeps a pointer into linhas, so this
// object must outlive them and its list must not change once the calculation starts.
struct Leitura {
    int crt = 0;
    bool estoqueFiscal = false;
    QString tipoAplicativo, serieTerminal;
    QVariant numeracaoInicial;
    bool usarNumeroInicial = false;
    QVariant cliente, usuario, caixa, vendedor;
    QString cpfNota, observacoes, tipoDesconto;
    Currency dinheiro, troco, acrescimo, total;
    QList<Linha> linhas;
    // The company, settings and terminal as the document takes them (read with the rest).
    issuing::FonteNFCe empresa;
};

// The row's rates, or none when one of them is not a rate (a table imported before its lines
// were checked): the sale goes on without the estimate of this line, and the day's log names the
// product and the rate.
std::optional<fiscal::TaxasIbpt> ibptDe(const QSqlQuery& q, int primeira, int produto, const QString& ncm)
{
    QString invalido;
    const auto t = fiscal::lerTaxasIbpt(q.value(primeira).toString(), q.value(primeira + 1).toString(),
                                        q.value(primeira + 2).toString(), q.value(primeira + 3).toString(), &invalido);
    // A bad rate only costs the line its estimate, unlike a missing IBPT row, which stops the
    // whole copy in ler.
    if (!t)
        LogWriter::padrao().warn(QStringLiteral("nfce"),
                                 QStringLiteral("Produto %1, NCM %2: a tabela IBPT tem uma alíquota inválida (%3); "
                                                "o item vai sem os tributos aproximados.")
                                     .arg(produto)
                                     .arg(ncm, invalido));
    return t;
}

// Reads in two queries and throws on the first thing missing, so the caller gets either a complete
// Leitura or an exception. Values are taken by position, and both column lists end with a block
// defined by the issuing module.
Leitura ler(TDados& dados, int venda)
{
    Conexao& c = dados.Conexao;
    const int empresa = dados.idEmpresa;
    Leitura r;
    // Company, settings, terminal and the sale in one read, with what the document takes of the
    // first three.
    static const QString sqlVenda = QStringLiteral(
                                        "SELECT E.CRT, E.EXIBE_ESTOQUE_FISCAL, P.TIPO_APLICATIVO, T.NOME, T.SERIE, T.NUMERACAO_INICIAL, T.USAR_NUMERO_INICIAL, "
                                        "V.CODIGO, V.ID_CLIENTE, V.FK_USUARIO, V.FK_CAIXA, V.FK_VENDEDOR, V.CPF_NOTA, V.OBSERVACOES, V.TIPO_DESCONTO, "
                                        "CAST(V.DINHEIRO AS VARCHAR(30)), CAST(V.TROCO AS VARCHAR(30)), CAST(V.ACRESCIMO AS VARCHAR(30)), "
                                        "CAST(V.TOTAL AS VARCHAR(30)), ")
        + issuing::kColunasEmpresaNFCe
        + QStringLiteral(" FROM EMPRESA E LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO "
                         "LEFT JOIN VENDAS_TERMINAIS T ON T.NOME = ? LEFT JOIN VENDAS_MASTER V ON V.CODIGO = ? AND V.FKEMPRESA = E.CODIGO "
                         "WHERE E.CODIGO = ?");
    QSqlQuery e = c.executar(sqlVenda,
                             {dados.nometerminal, venda, empresa});
    // The query starts from EMPRESA and joins the rest with LEFT JOIN, so each absence can be told
    // apart: no row means no company, a null terminal name means an unregistered terminal, and a
    // null sale code means no such sale.
    if (!e.next())
        throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
    r.crt = e.value(0).toInt();
    r.estoqueFiscal = e.value(1).toString().trimmed() == QLatin1String("S");
    r.tipoAplicativo = e.value(2).toString().trimmed();
    if (e.value(3).isNull())
        throw Erro(QStringLiteral("Terminal não cadastrado!"));
    r.serieTerminal = e.value(4).toString().trimmed();
    r.numeracaoInicial = e.value(5);
    r.usarNumeroInicial = e.value(6).toString().trimmed() == QLatin1String("S");
    // The join also asks for the sale's company to match, so a sale that belongs to another
    // company ends here as not found.
    if (e.value(7).isNull())
        throw Erro(QStringLiteral("Venda %1 não encontrada.").arg(venda));
    r.cliente = e.value(8);
    r.usuario = e.value(9);
    r.caixa = e.value(10);
    r.vendedor = e.value(11);
    r.cpfNota = e.value(12).toString();
    r.observacoes = e.value(13).toString();
    r.tipoDesconto = e.value(14).toString();
    r.dinheiro = dinheiroDe(e.value(15));
    r.troco = dinheiroDe(e.value(16));
    r.acrescimo = dinheiroDe(e.value(17));
    r.total = dinheiroDe(e.value(18));
    // The company block starts at column 19, right after the 19 columns listed in sqlVenda (0 to
    // 18). A column added before it shifts this offset.
    issuing::empresaNFCe(e, 19, dados.nometerminal, r.empresa);
    e.finish();

    // Every item with the product the document declares for it (the similar product linked to
    // it when the company keeps fiscal stock apart) and that product's IBPT row, in one read.
    static const QString sqlItens = QStringLiteral("SELECT VD.ID_PRODUTO, VD.ID_PRODUTO_SIMILAR, CAST(VD.QTD AS VARCHAR(30)), CAST(VD.PRECO AS VARCHAR(30)), "
                                                   "CAST(VD.VALOR_ITEM AS VARCHAR(30)), CAST(VD.VDESCONTO AS VARCHAR(30)), CAST(VD.ACRESCIMO AS VARCHAR(30)), "
                                                   "CAST(VD.TOTAL AS VARCHAR(30)), P.CODIGO, P.DESCRICAO, P.UNIDADE, P.TIPO, P.CSTICMS, P.CFOP, P.CSOSN, "
                                                   "P.ALIQ_ICM, P.CSTS, P.CEST, P.ALIQ_PIS, P.ALIQ_COF, P.NCM, P.CODBARRA, I.CODIGO, I.NACIONALFEDERAL, "
                                                   "I.IMPORTADOSFEDERAL, I.ESTADUAL, I.MUNICIPAL, ")
        + issuing::kColunasProdutoNFCe + QStringLiteral(" FROM VENDAS_DETALHE VD "
                                                        "LEFT JOIN PRODUTO P ON P.CODIGO = IIF(? = 1 AND COALESCE(VD.ID_PRODUTO_SIMILAR, 0) <> 0, "
                                                        "VD.ID_PRODUTO_SIMILAR, VD.ID_PRODUTO) LEFT JOIN IBPT I ON I.CODIGO = P.NCM "
                                                        "WHERE VD.FKVENDA = ? ORDER BY VD.ITEM, VD.CODIGO");
    QSqlQuery qi = c.executar(sqlItens,
                              {r.estoqueFiscal ? 1 : 0, venda});
    while (qi.next()) {
        Linha l;
        Item& i = l.i;
        i.produtoVendido = qi.value(0).toInt();
        i.similar = qi.value(1).toInt();
        i.qtd = dinheiroDe(qi.value(2));
        i.preco = dinheiroDe(qi.value(3));
        i.vDesconto = dinheiroDe(qi.value(5));
        i.acrescimo = dinheiroDe(qi.value(6));
        // Lines written before the value column existed carry only their total.
        i.valorItem = qi.value(4).isNull() ? multiplicar(i.qtd, i.preco, Arredondamento::ABNT, 2) : dinheiroDe(qi.value(4));
        // A missing total is rebuilt from the item's parts. Two units at 5.00 with 1.00 of
        // discount and 0.50 of surcharge give 10.00 - 1.00 + 0.50 = 9.50. This total is the base
        // of all the line's taxes.
        i.total = qi.value(7).isNull() ? i.valorItem - i.vDesconto + i.acrescimo : dinheiroDe(qi.value(7));
        // Must make the same choice as the IIF in sqlItens. If the two disagreed, the line would
        // carry one product's code with the quantity rule of the other case. A link left on an
        // item is ignored when the company does not keep fiscal stock apart.
        l.substituto = r.estoqueFiscal && i.similar != 0;
        // The product comes through a LEFT JOIN, so a deleted one shows as a null code instead of
        // making the item vanish from the document. The message names the code that was looked up.
        if (qi.value(8).isNull())
            throw Erro(QStringLiteral("Produto %1 não encontrado no cadastro: a NFC-e não pode ser gerada.")
                           .arg(l.substituto ? i.similar : i.produtoVendido));
        l.p = produtoDe(qi, 8);
        if (qi.value(22).isNull())
            throw Erro(CopiaNFCe::mensagemSemIBPT(l.p.codigo, l.p.descricao));
        l.ibpt = ibptDe(qi, 23, l.p.codigo, l.p.ncm);
        // Offset 27 is 8 item columns, 14 product columns and 5 IBPT columns; any change to those
        // groups in sqlItens moves it.
        l.fiscal = issuing::produtoNFCe(qi, 27);
        r.linhas << l;
    }
    return r;
}

// A line as the document declares it, with its taxes.
struct Calculada {
    // Points into Leitura::linhas and owns nothing.
    const Linha* l = nullptr;
    Quantidade qtd;
    Currency preco, aliqIcms, bIcms, vIcms, bPis, vPis, bCof, vCof, tMun, tEst, tFed, tImp;
};

struct Totais {
    Currency subtotal, descontos, outros, baseIcms, valorIcms, basePis, valorPis, baseCofins, valorCofins, tribMun, tribEst,
        tribFed, tribImp;
};

// Taxes are computed on the item's total, after discount and surcharge, with the declared
// product's rates. A rate of zero gives a zero base too, so such a line adds nothing to the
// document's tax bases.
Calculada calcular(const Linha& l, int crt)
{
    Calculada k;
    k.l = &l;
    const Item& i = l.i;
    const Produto& p = l.p;
    // With crt 1 the ICMS rate is forced to zero whatever the register says, which also zeroes the
    // base on the next line. PIS and COFINS do not depend on crt.
    k.aliqIcms = crt == 1 ? Currency() : p.aliqIcm;
    k.bIcms = k.aliqIcms > Currency() ? i.total : Currency();
    k.vIcms = crt == 1 ? Currency() : CopiaNFCe::percentual(i.total, k.aliqIcms);
    k.bCof = p.aliqCof > Currency() ? i.total : Currency();
    k.vCof = CopiaNFCe::percentual(i.total, p.aliqCof);
    k.bPis = p.aliqPis > Currency() ? i.total : Currency();
    k.vPis = CopiaNFCe::percentual(i.total, p.aliqPis);
    if (l.ibpt) {
        const fiscal::TributosAproximados t = fiscal::tributosAproximados(i.total, fiscal::origemDe(l.fiscal.origem.toString()), *l.ibpt);
        k.tMun = t.municipal;
        k.tEst = t.estadual;
        k.tFed = t.federal;
        k.tImp = t.importados;
    }
    // A similar product stands in as one unit at the item's value.
    k.qtd = l.substituto ? Currency::fromInt(1) : i.qtd;
    // Price follows quantity: three units at 10.00 worth 30.00 become one unit at 30.00, so
    // quantity times price still gives the item's value. The discount and surcharge stay in their
    // own fields.
    k.preco = l.substituto ? i.valorItem : i.preco;
    return k;
}

// Adds amounts already rounded on each line, so the master's tax totals equal the sum of the
// detail rows. Rounding the sum instead could differ by cents.
void somar(Totais& t, const Calculada& k)
{
    t.subtotal += k.l->i.valorItem;
    t.descontos += k.l->i.vDesconto;
    t.outros += k.l->i.acrescimo;
    t.baseIcms += k.bIcms;
    t.valorIcms += k.vIcms;
    t.basePis += k.bPis;
    t.valorPis += k.vPis;
    t.baseCofins += k.bCof;
    t.valorCofins += k.vCof;
    t.tribMun += k.tMun;
    t.tribEst += k.tEst;
    t.tribFed += k.tFed;
    t.tribImp += k.tImp;
}

// The master's columns the copy writes, with the value each takes (money as exact decimal text
// cast by the database); valoresMestre binds them in this order.
struct ColunaMestre {
    // valor is the SQL expression for the column. Entries with a question mark take one bound
    // value, while a literal such as "0" takes none.
    const char* nome;
    const char* valor;
};
constexpr const char* kDinheiro = "CAST(? AS NUMERIC(18,2))";
// The insert, the update and valoresMestre all depend on this order. Of the 27 columns, BASEISS
// and TOTALISS are literals, so valoresMestre must supply exactly 25 values. A column added here
// needs its value at the same place there.
const ColunaMestre kColunasMestre[] = {
    {"FK_USUARIO", "?"},
    {"FK_CAIXA", "?"},
    {"FK_VENDEDOR", "?"},
    {"CPF_NOTA", "?"},
    {"OBSERVACOES", "?"},
    {"TIPO_DESCONTO", "?"},
    {"DINHEIRO", kDinheiro},
    {"TROCO", kDinheiro},
    {"ID_CLIENTE", "?"},
    {"DATA_EMISSAO", "?"},
    {"DATA_SAIDA", "?"},
    {"SUBTOTAL", kDinheiro},
    {"DESCONTO", kDinheiro},
    {"OUTROS", kDinheiro},
    {"TOTAL", kDinheiro},
    {"BASEICMS", kDinheiro},
    {"TOTALICMS", kDinheiro},
    {"BASEICMSPIS", kDinheiro},
    {"TOTALICMSPIS", kDinheiro},
    {"BASEICMSCOF", kDinheiro},
    {"TOTALICMSCOFINS", kDinheiro},
    {"BASEISS", "0"},
    {"TOTALISS", "0"},
    {"TRIB_MUN", kDinheiro},
    {"TRIB_EST", kDinheiro},
    {"TRIB_FED", kDinheiro},
    {"TRIB_IMP", kDinheiro},
};

// A new master is written whole, with its document's key and signed text when they are known;
// one copied before keeps its number, numeric code, series, model and customer.
const QString& sqlNovoMestre(bool comDocumento)
{
    const auto montar = [](bool documento) {
        QStringList nomes, valores;
        for (const ColunaMestre& k : kColunasMestre) {
            nomes << QLatin1String(k.nome);
            valores << QLatin1String(k.valor);
        }
        // The key and the text come last, after the shared columns, so that the caller can simply
        // append their two values to the list.
        if (documento) {
            nomes << QStringLiteral("CHAVE") << QStringLiteral("XML");
            valores << QStringLiteral("?") << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, CNF, SERIE, MODELO, SITUACAO, FK_VENDA, FKEMPRESA, %1) "
                              "VALUES (?, ?, ?, ?, ?, 'O', ?, ?, %2)")
            .arg(nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
    };
    // Both texts are built once and kept for the life of the program, since they depend only on
    // the column table.
    static const QString sem = montar(false), com = montar(true);
    return comDocumento ? com : sem;
}

const QString& sqlMestreCopiadoAntes()
{
    static const QString sql = [] {
        QStringList pares;
        // ID_CLIENTE still takes one bound value, like the other bound columns, so the same value
        // list serves both statements. The stored customer wins, and the bound one only fills a
        // null.
        for (const ColunaMestre& k : kColunasMestre)
            pares << (qstrcmp(k.nome, "ID_CLIENTE") == 0 ? QStringLiteral("ID_CLIENTE = COALESCE(ID_CLIENTE, ?)")
                                                         : QLatin1String(k.nome) + QStringLiteral(" = ") + QLatin1String(k.valor));
        return QStringLiteral("UPDATE NFCE_MASTER SET FKEMPRESA = ?, %1 WHERE CODIGO = ?").arg(pares.join(QStringLiteral(", ")));
    }();
    return sql;
}

QVariantList valoresMestre(const Leitura& l, const Totais& t, const QVariant& cliente)
{
    // Issue and exit dates are the day the copy runs, not the day of the sale, and a later copy of
    // the same sale moves them.
    const QDate hoje = QDate::currentDate();
    const bool simples = l.crt == 1;
    return {l.usuario, l.caixa, l.vendedor, l.cpfNota.left(20), l.observacoes, l.tipoDesconto.left(15), txt(l.dinheiro),
            txt(l.troco), cliente, hoje, hoje, txt(t.subtotal), txt(t.descontos), txt(l.acrescimo),
            txt(t.subtotal - t.descontos + t.outros), txt(simples ? Currency() : t.baseIcms),
            txt(simples ? Currency() : t.valorIcms), txt(t.basePis), txt(t.valorPis), txt(t.baseCofins), txt(t.valorCofins),
            txt(t.tribMun), txt(t.tribEst), txt(t.tribFed), txt(t.tribImp)};
}

// A value as its NUMERIC column keeps it: the copy binds its text at that many places.
Currency comoGravado(Currency v, int casas = 2)
{
    return Currency::parse(v.toString(casas)).value_or(v);
}

// The rows the copy has just written, as the filling reads them back (lerFonteNFCe): the
// document is filled from them without reading them again.
void documentoGravado(const Leitura& l, const Totais& t, const QList<Calculada>& calculadas, issuing::MestreNFCe mestre,
                      issuing::FonteNFCe& fonte, issuing::EmissaoNFCe& emissao)
{
    const bool simples = l.crt == 1;
    // From here on the values repeat the cuts, places and zeroing of valoresMestre and of the
    // detail insert. A limit changed in only one place would make the document built in memory
    // differ from its stored rows.
    mestre.cpfNota = l.cpfNota.left(20);
    mestre.observacoes = l.observacoes;
    mestre.subtotal = comoGravado(t.subtotal);
    mestre.desconto = comoGravado(t.descontos);
    mestre.outros = comoGravado(l.acrescimo);
    mestre.total = comoGravado(t.subtotal - t.descontos + t.outros);
    mestre.dinheiro = comoGravado(l.dinheiro);
    mestre.troco = comoGravado(l.troco);
    mestre.baseIcms = comoGravado(simples ? Currency() : t.baseIcms);
    mestre.totalIcms = comoGravado(simples ? Currency() : t.valorIcms);
    mestre.totalPis = comoGravado(t.valorPis);
    mestre.totalCofins = comoGravado(t.valorCofins);
    mestre.tribFed = comoGravado(t.tribFed);
    mestre.tribEst = comoGravado(t.tribEst);
    mestre.tribMun = comoGravado(t.tribMun);
    mestre.tribImp = comoGravado(t.tribImp);

    // Replaces the whole source before lines are appended, so nothing from an earlier run of the
    // transaction stays in it.
    fonte = l.empresa;
    int n = 0;
    for (const Calculada& k : calculadas) {
        const Item& i = k.l->i;
        const Produto& p = k.l->p;
        issuing::LinhaNFCe r;
        // Lines are numbered 1, 2, 3 in sale order, as in the detail insert. Gaps left in the
        // sale's own item numbers are not carried over.
        r.item = ++n;
        r.idProduto = p.codigo;
        r.codBarra = p.codBarra.left(14);
        // The description comes from the issuing module's view of the product, because the detail
        // insert writes no description column.
        r.descricao = k.l->fiscal.descricao;
        r.unidade = p.unidade.left(3);
        r.ncm = p.ncm.left(10);
        r.cfop = p.cfop.left(4);
        r.cest = p.cest.left(8);
        r.cst = p.cstIcms.left(3);
        r.csosn = p.csosn.left(4);
        // The register holds one code in CSTS, and both PIS and COFINS take it.
        r.cstPis = p.csts.left(2);
        r.cstCofins = p.csts.left(2);
        r.qtd = comoGravado(k.qtd, 3);
        r.preco = comoGravado(SimpleRoundTo(k.preco, 2));
        r.valorItem = comoGravado(i.valorItem);
        r.vDesconto = comoGravado(i.vDesconto);
        r.outros = comoGravado(i.acrescimo);
        // The database computes the line's total from what it keeps.
        r.total = r.valorItem - r.vDesconto + r.outros;
        r.aliqIcms = comoGravado(SimpleRoundTo(k.aliqIcms, 2));
        r.baseIcms = comoGravado(k.bIcms);
        r.valorIcms = comoGravado(k.vIcms);
        r.aliqPis = comoGravado(SimpleRoundTo(p.aliqPis, 2));
        r.basePis = comoGravado(k.bPis);
        r.valorPis = comoGravado(k.vPis);
        r.aliqCofins = comoGravado(SimpleRoundTo(p.aliqCof, 2));
        r.baseCofins = comoGravado(k.bCof);
        r.valorCofins = comoGravado(k.vCof);
        r.tribMun = comoGravado(k.tMun);
        r.tribEst = comoGravado(k.tEst);
        r.tribFed = comoGravado(k.tFed);
        r.tribImp = comoGravado(k.tImp);
        fonte.linhas << r;
        fonte.produtos.insert(p.codigo, k.l->fiscal);
    }
    fonte.mestre = mestre;

    emissao = issuing::EmissaoNFCe();
    emissao.nfce = mestre.codigo;
    emissao.numero = QString::number(mestre.numero);
    emissao.cliente = l.cliente;
    emissao.venda = mestre.fkVenda;
    // This is the total stored in the sale, not the one computed from its items, so the two can be
    // set against each other.
    emissao.totalComparado = l.total;
    emissao.dinheiro = l.dinheiro;
}

} // namespace

// Returns the master's code, the same one on every copy of a sale while its row exists. Both
// callbacks run inside the transaction, and again if it is repeated, so they must tolerate being
// called more than once. Either may be empty.
int CopiaNFCe::ImportaPedido(int venda, const std::function<void(int mestre)>& depois,
                             const std::function<void(int mestre)>& antesDeGravar)
{
    Conexao& c = m_dados.Conexao;
    const int empresa = m_dados.idEmpresa;

    int codigoMestre = 0;
    issuing::emTransacaoEntreTerminais(
        c,
        [&] {
        // Everything the copy reads, checked before anything is written, in the copy's own
        // transaction.
        const Leitura l0 = ler(m_dados, venda);
        // The sale row is the lock of its copy: two runs for one sale copy one after the other.
        QSqlQuery trava = c.executar(
            QStringLiteral("UPDATE VENDAS_MASTER SET SITUACAO = SITUACAO WHERE CODIGO = ? AND FKEMPRESA = ? AND SITUACAO = 'X'"),
            {venda, empresa});
        // The update changes nothing but takes the row's lock and tests the state at once. No
        // affected row means the sale is not in state X, was deleted or belongs to another
        // company.
        if (trava.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A venda %1 não está mais aberta!").arg(venda));

        QSqlQuery m = c.executar(QStringLiteral("SELECT CODIGO, SITUACAO, ID_CLIENTE, NUMERO, SERIE, MODELO, CNF, CHAVE FROM NFCE_MASTER WHERE FK_VENDA = ? "
                                                "AND FKEMPRESA = ? ORDER BY CODIGO"),
                                 {venda, empresa});
        int codigo = 0;
        QString situacao;
        bool semCliente = true;
        int numeroGravado = 0;
        // What the document keeps of a row copied before.
        issuing::MestreNFCe mestre;
        // No row means a first copy, and codigo stays 0, which is what novo tests later. If there
        // are several, the lowest code is used.
        if (m.next()) {
            codigo = m.value(0).toInt();
            situacao = m.value(1).toString().trimmed();
            semCliente = m.value(2).isNull();
            numeroGravado = m.value(3).toInt();
            mestre.idCliente = m.value(2);
            mestre.serie = m.value(4).toString();
            mestre.modelo = m.value(5).toString();
            mestre.cnf = m.value(6).toString();
            mestre.chave = m.value(7).toString();
        }
        m.finish();
        // Only a document with no status, or still at O or G, may be written again. The test comes
        // before any document row is touched, so one already past those states stays as it is.
        if (codigo != 0 && !situacao.isEmpty() && situacao != QLatin1String("O") && situacao != QLatin1String("G"))
            throw Erro(QStringLiteral("A NFC-e desta venda já foi emitida (situação %1): ela não é copiada de novo.").arg(situacao));

        QList<Calculada> calculadas;
        Totais totais;
        QMap<int, Quantidade> declarado;
        for (const Linha& l : l0.linhas) {
            calculadas << calcular(l, l0.crt);
            somar(totais, calculadas.last());
            // Adds up by declared product: two lines of 2 and 3 units of one product ask for 5,
            // and a substituted line adds 1. The map is ordered by code, which gives the order in
            // which the product rows are locked.
            declarado[l.p.codigo] += calculadas.last().qtd;
        }
        // What this document declares must still be free once the products are locked.
        if (l0.estoqueFiscal)
            EstoqueFiscalLogica::TravaEConfereNaCopia(m_dados, venda, declarado);

        const bool novo = codigo == 0;
        if (novo) {
            // Comes after the stock check, so a sale refused there reserves no number. A sale
            // copied before skips this and keeps its number.
            const int numero = issuing::reservarNumeroNFCe(
                m_dados, empresa, issuing::SerieTerminal {l0.serieTerminal, l0.numeracaoInicial, l0.usarNumeroInicial});
            numeroGravado = numero;
            // From the generator alone: a key held by a row written by hand ends in a
            // duplicate, and the copy runs again past it.
            codigo = m_dados.Numeradores(QStringLiteral("NFCE_MASTER"), 1).constFirst();
            mestre.idCliente = l0.cliente;
            mestre.serie = l0.serieTerminal;
            // Decided only on the first copy: a later change of the application type does not
            // alter the model of an existing master.
            mestre.modelo = l0.tipoAplicativo == QLatin1String("S") ? QStringLiteral("59") : QStringLiteral("65");
            // The numeric code is drawn once with the number and then kept, because it is part of
            // the document's access key; a new one would no longer match a key already formed.
            mestre.cnf = QString::number(GerarCodigoDFe(numero, 8));
        } else if (semCliente) {
            // Mirrors the COALESCE of the update, so the memory copy shows the same customer as
            // the row.
            mestre.idCliente = l0.cliente;
        }
        codigoMestre = codigo;
        m_numero = numeroGravado;
        m_linhas = int(calculadas.size());
        mestre.codigo = codigo;
        mestre.numero = numeroGravado;
        mestre.situacao = QStringLiteral("O");
        mestre.fkEmpresa = empresa;
        mestre.fkVenda = venda;
        documentoGravado(l0, totais, calculadas, mestre, m_fonte, m_emissao);
        // The document can be built from here on, while its rows are written.
        m_chave.clear();
        // The key and text are emptied before the callback, so that what is found afterwards can
        // only come from this run. Text left from a failed run could carry a number that is no
        // longer this document's.
        m_xml.clear();
        m_documentoNoMestre = false;
        if (antesDeGravar)
            antesDeGravar(codigo);

        if (novo) {
            // Looked at only after the callback, which may have filled the text. If it did, the
            // master is inserted complete and m_documentoNoMestre becomes true. For a master
            // copied before, the update does not write key or text, and the flag stays false.
            const bool comDocumento = !m_xml.isEmpty();
            // The seven leading values follow the fixed columns of sqlNovoMestre; the status is a
            // literal there and has no value here.
            QVariantList valores = QVariantList {codigo, numeroGravado, mestre.cnf, mestre.serie, mestre.modelo, venda, empresa}
                + valoresMestre(l0, totais, l0.cliente);
            if (comDocumento)
                valores << m_chave << m_xml;
            c.executar(sqlNovoMestre(comDocumento), valores);
            m_documentoNoMestre = comDocumento;
        } else {
            // FKVENDA of the detail holds the master's code, not the sale's. The old lines go
            // entirely and are written again with new keys, so items removed from the sale do not
            // linger.
            c.executar(QStringLiteral("DELETE FROM NFCE_DETALHE WHERE FKVENDA = ?"), {codigo});
            // The bound values follow the statement: company first, then the shared columns, then
            // the master's code for the WHERE.
            QSqlQuery u = c.executar(sqlMestreCopiadoAntes(), QVariantList {empresa} + valoresMestre(l0, totais, semCliente ? l0.cliente : nuloInt()) + QVariantList {codigo});
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("A NFC-e da venda %1 foi excluída em outro terminal.").arg(venda));
        }

        // The lines' keys, a block from the numerator's generator at once (a key held by a
        // row written by hand ends in a duplicate, and the copy runs again past it).
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("NFCE_DETALHE"), int(calculadas.size()));
        int n = 0;
        for (const Calculada& k : std::as_const(calculadas)) {
            ++n;
            const Item& i = k.l->i;
            const Produto& p = k.l->p;
            // VALOR_ITEM is written from the item rather than from quantity times the rounded
            // price, so a price with more than two places does not change the line's value. The
            // ISS columns are fixed at zero. No total is bound, as the database derives it.
            c.executar(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, COD_BARRA, NCM, CFOP, CEST, TIPO, "
                                      "UNIDADE, CSOSN, CST, CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, ALIQ_ICMS, "
                                      "BASE_ICMS, VALOR_ICMS, ALIQ_PIS_ICMS, BASE_PIS_ICMS, VALOR_PIS_ICMS, ALIQ_COFINS_ICMS, "
                                      "BASE_COFINS_ICMS, VALOR_COFINS_ICMS, BASE_ISS, ALIQ_ISS, VALOR_ISS, TRIB_MUN, TRIB_EST, "
                                      "TRIB_FED, TRIB_IMP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), "
                                      "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                      "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                      "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                      "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                      "CAST(? AS NUMERIC(18,2)), 0, 0, 0, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                      "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))"),
                       {chaves[n - 1], codigo, n, p.codigo, p.codBarra.left(14), p.ncm.left(10), p.cfop.left(4), p.cest.left(8),
                        p.tipo.left(30), p.unidade.left(3), p.csosn.left(4), p.cstIcms.left(3), p.csts.left(2), p.csts.left(2),
                        txt(k.qtd, 3), txt(SimpleRoundTo(k.preco, 2)), txt(i.valorItem), txt(i.vDesconto), txt(i.acrescimo),
                        txt(SimpleRoundTo(k.aliqIcms, 2)), txt(k.bIcms), txt(k.vIcms), txt(SimpleRoundTo(p.aliqPis, 2)),
                        txt(k.bPis), txt(k.vPis), txt(SimpleRoundTo(p.aliqCof, 2)), txt(k.bCof), txt(k.vCof), txt(k.tMun),
                        txt(k.tEst), txt(k.tFed), txt(k.tImp)});
        }
        // Called when the master and its lines are all written but not yet committed, so it can
        // read them through the same connection.
        if (depois)
            depois(codigo);
        },
        ModoTransacao::Preparadas);
    return codigoMestre;
}

} // namespace quorel::pos
