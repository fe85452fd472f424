/*
 * Gathers quotes and orders into a working table kept per user and turns them into one coupon.
 * adicionar and excluir change the stored rows and then call recarregar, so m_lista is a copy of
 * the table and the index given to excluir refers to that copy. transmitir reloads the list, reads
 * and checks the lines of each document through lerLinhas, and then in a single transaction
 * reserves the number, inserts master and lines, recalculates the taxes and sets the payment. An
 * Erro raised on that path ends in one dialog and a return of 0. The working list survives
 * transmitir and is emptied by abrir.
 */
#include "issuing/nfce/cupom_lote.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "base/logwriter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/tributos_aproximados.h"
#include "issuing/nfce/numeracao_nfce.h"
#include "issuing/nfce/recalculo_nfce.h"
#include "issuing/registros_nfce.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace quorel::issuing {

namespace {

// These spellings, without the cedilla, are what is stored in NFCE_DOCUMENTOS.TIPO. If kOrcamento
// changed, quotes already stored would no longer match it and lerLinhas would look for their lines
// in VENDAS_DETALHE.
const QString kOrcamento = QStringLiteral("ORCAMENTO");
const QString kPedido = QStringLiteral("PEDIDO");

// A NUMERIC column read exactly (cast to text by the query).

// A DOUBLE PRECISION rate of the product register at its four places.
Currency aliquota(const QVariant& v)
{
    // A null rate becomes zero, and transmitir then gives the line no base and no value for that
    // tax.
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

// Amounts are bound as text with fixed decimals and cast to NUMERIC by the statement, so no
// floating-point value comes between Currency and the column. Quantities ask for three places
// instead of two.
QString txt(Currency c, int casas = 2)
{
    return c.toString(casas);
}

// Accepts the list label and the stored spelling alike: " orçamento " is trimmed and uppercased to
// "ORÇAMENTO", the cedilla is replaced and the result equals kOrcamento. Any other text counts as
// an order.
bool ehOrcamento(const QString& tipo)
{
    QString t = tipo.trimmed().toUpper();
    t.replace(QStringLiteral("Ç"), QStringLiteral("C"));
    return t == kOrcamento;
}

// One line to copy, read with its product and the product's approximate-tax row.
struct LinhaFonte {
    int produto = 0;
    QString descricao, codBarra, ncm, cfop, cst, csts, csosn, cest, tipo, unidade;
    Currency aliqIcm, aliqPis, aliqCof;
    Quantidade qtd;
    Currency preco, valorItem, vDesconto, total;
    // False when the join found no IBPT row for the NCM, which stops the whole coupon. A row found
    // with an unusable rate leaves this true and taxas empty, which costs the line only its
    // estimate.
    bool temIBPT = false;
    int origem = 0;
    // None when a stored rate cannot be computed with: the line goes without its estimate.
    std::optional<fiscal::TaxasIbpt> taxas;
};

// Reads the lines of one document in item order and throws Erro when a product is not in the
// register. Both variants of the query begin with the same six columns, so one loop reads either
// by position. The quote variant selects OI.TOTAL twice, so valorItem and total are equal for a
// quote.
QList<LinhaFonte> lerLinhas(TDados& dados, const DocumentoLote& d)
{
    const bool orc = d.tipo == kOrcamento;
    // The source line and its product with the approximate-tax row of its NCM, in one read.
    const QString sql = orc ? QStringLiteral(
                            "SELECT OI.FK_PRODUTO, CAST(OI.QTD AS VARCHAR(30)), CAST(OI.PRECO AS VARCHAR(30)), CAST(OI.TOTAL AS VARCHAR(30)), "
                            "CAST(COALESCE(OI.DESCONTO, 0) AS VARCHAR(30)), CAST(OI.TOTAL AS VARCHAR(30)), ")
                            : QStringLiteral("SELECT VD.ID_PRODUTO, CAST(VD.QTD AS VARCHAR(30)), CAST(VD.PRECO AS VARCHAR(30)), "
                                             "CAST(VD.VALOR_ITEM AS VARCHAR(30)), CAST(COALESCE(VD.VDESCONTO, 0) AS VARCHAR(30)), "
                                             "CAST(VD.TOTAL AS VARCHAR(30)), ");
    // Positions go on from the six columns of the first part: P.CODIGO is 6, P.ALIQ_ICM 17,
    // I.CODIGO 20 and P.ORIGEM 25. A column inserted in the middle shifts the indexes read in the
    // loop after it.
    const QString resto = QStringLiteral(
        "P.CODIGO, P.DESCRICAO, P.CODBARRA, P.NCM, P.CFOP, P.CSTICMS, P.CSTS, P.CSOSN, P.CEST, P.TIPO, P.UNIDADE, P.ALIQ_ICM, P.ALIQ_PIS, "
        "P.ALIQ_COF, I.CODIGO, I.MUNICIPAL, I.ESTADUAL, I.NACIONALFEDERAL, I.IMPORTADOSFEDERAL, P.ORIGEM ");
    // The LEFT JOINs keep a line whose product or IBPT row is missing, so that it can be reported
    // instead of dropping out of the coupon unnoticed. The join counts on one IBPT row per code,
    // as two would return the line twice.
    const QString de = orc ? QStringLiteral("FROM ORCAMENTO_ITEM OI LEFT JOIN PRODUTO P ON P.CODIGO = OI.FK_PRODUTO "
                                            "LEFT JOIN IBPT I ON I.CODIGO = P.NCM WHERE OI.FK_ORCAMENTO = ? ORDER BY OI.ITEM, OI.CODIGO")
                           : QStringLiteral("FROM VENDAS_DETALHE VD LEFT JOIN PRODUTO P ON P.CODIGO = VD.ID_PRODUTO "
                                            "LEFT JOIN IBPT I ON I.CODIGO = P.NCM WHERE VD.FKVENDA = ? ORDER BY VD.ITEM, VD.CODIGO");
    QSqlQuery q = dados.Conexao.executar(sql + resto + de, {d.numero});
    QList<LinhaFonte> r;
    while (q.next()) {
        LinhaFonte l;
        l.produto = q.value(0).toInt();
        l.qtd = dinheiroDe(q.value(1));
        l.preco = dinheiroDe(q.value(2));
        l.valorItem = dinheiroDe(q.value(3));
        l.vDesconto = dinheiroDe(q.value(4));
        l.total = dinheiroDe(q.value(5));
        // P.CODIGO is the join key, so it is null exactly when no product matched. The code in the
        // message comes from the line itself and is therefore still known.
        if (q.value(6).isNull())
            throw Erro(QStringLiteral("Produto %1 não encontrado no cadastro: o cupom não pode ser gerado.").arg(l.produto));
        const auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
        l.descricao = t(7);
        l.codBarra = t(8);
        l.ncm = t(9);
        l.cfop = t(10);
        l.cst = t(11);
        l.csts = t(12);
        l.csosn = t(13);
        l.cest = t(14);
        l.tipo = t(15);
        l.unidade = t(16);
        l.aliqIcm = aliquota(q.value(17));
        l.aliqPis = aliquota(q.value(18));
        l.aliqCof = aliquota(q.value(19));
        l.temIBPT = !q.value(20).isNull();
        l.origem = fiscal::origemDe(t(25));
        if (l.temIBPT) {
            QString invalido;
            // The arguments go national federal, imported federal, state, municipal, while the
            // query lists municipal first, hence 23, 24, 22, 21. All four are text, so the
            // compiler would not notice two of them swapped.
            l.taxas = fiscal::lerTaxasIbpt(t(23), t(24), t(22), t(21), &invalido);
            if (!l.taxas)
                LogWriter::padrao().warn(QStringLiteral("nfce"),
                                         QStringLiteral("Produto %1, NCM %2: a tabela IBPT tem uma alíquota inválida (%3); "
                                                        "o item vai sem os tributos aproximados.")
                                             .arg(l.produto)
                                             .arg(l.ncm, invalido));
        }
        r << l;
    }
    return r;
}

} // namespace

QString DocumentoLote::rotuloTipo() const
{
    return tipo == kOrcamento ? QStringLiteral("ORÇAMENTO") : tipo;
}

CupomLote::CupomLote(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QStringList CupomLote::tipos()
{
    return {QStringLiteral("ORÇAMENTO"), QStringLiteral("PEDIDO")};
}

QString CupomLote::mensagemSemIBPT(int produto, const QString& descricao)
{
    // The owner of a new shop meets this on the first sale: the message says where the table comes in.
    return QStringLiteral("NCM do produto ") + QString::number(produto) + u'-' + descricao + u'\r' + QStringLiteral("Não foi encontrado!")
        + u'\r' + QStringLiteral("Importe a tabela do IBPT da sua UF no menu Fiscal > IBPT.");
}

void CupomLote::abrir()
{
    // Deletes the rows of this user alone, so another operator's batch is left as it is. The
    // reload that follows empties m_lista as well.
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM NFCE_DOCUMENTOS WHERE ID_USUARIO = ?"), {m_dados.idUsuario});
    });
    recarregar();
}

void CupomLote::recarregar()
{
    m_lista.clear();
    // The amounts are those copied when the document was added. A quote or order edited afterwards
    // keeps its old figures here, while lerLinhas reads its lines as they are at transmission.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, TIPO, NUMERO, CAST(DESCONTO AS VARCHAR(30)), CAST(ACRESCIMO AS VARCHAR(30)), "
                       "CAST(TOTAL AS VARCHAR(30)) FROM NFCE_DOCUMENTOS WHERE ID_USUARIO = ? ORDER BY CODIGO"),
        {m_dados.idUsuario});
    while (q.next()) {
        DocumentoLote d;
        d.codigo = q.value(0).toInt();
        d.tipo = q.value(1).toString().trimmed();
        d.numero = q.value(2).toInt();
        d.desconto = dinheiroDe(q.value(3));
        d.acrescimo = dinheiroDe(q.value(4));
        d.total = dinheiroDe(q.value(5));
        m_lista << d;
    }
}

Currency CupomLote::total() const
{
    Currency t;
    for (const DocumentoLote& d : m_lista)
        t += d.total;
    return t;
}

bool CupomLote::adicionar(const QString& tipo, const QString& numeroTexto)
{
    const bool orc = ehOrcamento(tipo);
    bool ok = false;
    int numero = numeroTexto.trimmed().toInt(&ok);
    if (!ok)
        numero = 0;
    const int empresa = empresaEmUso(m_dados);
    // The company filter makes a number that belongs to another company come out as not found. The
    // quote query returns a literal 0 in fourth place to keep both results in the same shape, and
    // a quote's surcharge is set to zero below.
    QSqlQuery q = orc ? m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, CAST(TOTAL AS VARCHAR(30)), CAST(DESCONTO AS VARCHAR(30)), "
                                                                "0 FROM ORCAMENTO WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                                 {numero, empresa})
                      : m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, CAST(TOTAL AS VARCHAR(30)), CAST(DESCONTO AS VARCHAR(30)), "
                                                                "CAST(ACRESCIMO AS VARCHAR(30)) FROM VENDAS_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                                 {numero, empresa});
    if (!q.next()) {
        m_dialogos.mensagem(orc ? QStringLiteral("Orçamento não foi localizado!") : QStringLiteral("Pedido não foi localizado!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    DocumentoLote d;
    d.tipo = orc ? kOrcamento : kPedido;
    d.numero = q.value(0).toInt();
    d.total = dinheiroDe(q.value(1));
    d.desconto = dinheiroDe(q.value(2));
    d.acrescimo = orc ? Currency() : dinheiroDe(q.value(3));
    // The values needed are already copied, so the cursor is released before the list is read
    // again and the insert opens its transaction.
    q.finish();
    // The duplicate test below must run against what is stored for the user now, not against a
    // copy that may be older.
    recarregar();
    // The same document twice would copy its lines twice into the coupon.
    for (const DocumentoLote& l : m_lista) {
        // Kind and number must both match: quote 15 and order 15 are different documents and may
        // share a list.
        if (l.tipo == d.tipo && l.numero == d.numero) {
            m_dialogos.mensagem(QStringLiteral("%1 %2 já está na lista!").arg(orc ? QStringLiteral("Orçamento") : QStringLiteral("Pedido")).arg(d.numero),
                                Dialogos::Tipo::Aviso);
            return false;
        }
    }
    m_dados.Conexao.emTransacao([&] {
        d.codigo = m_dados.Numerador(QStringLiteral("NFCE_DOCUMENTOS"));
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO NFCE_DOCUMENTOS (CODIGO, TIPO, NUMERO, DESCONTO, TOTAL, ACRESCIMO, ID_USUARIO) "
                                                "VALUES (?, ?, ?, CAST(? AS NUMERIC(15,4)), CAST(? AS NUMERIC(15,4)), "
                                                "CAST(? AS NUMERIC(15,4)), ?)"),
                                 {d.codigo, d.tipo, d.numero, d.desconto.toString(4), d.total.toString(4), d.acrescimo.toString(4),
                                  m_dados.idUsuario});
    });
    recarregar();
    return true;
}

bool CupomLote::excluir(int indice)
{
    // An index outside the list, such as -1 for no selection, does nothing and asks nothing.
    if (indice < 0 || indice >= m_lista.size())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja excluir DOCUMENTO?")))
        return false;
    // The row is deleted by its stored code and not by its position, so a table changed since the
    // last reload cannot make a different document leave the list.
    const int codigo = m_lista[indice].codigo;
    m_dados.Conexao.emTransacao([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM NFCE_DOCUMENTOS WHERE CODIGO = ? AND ID_USUARIO = ?"),
                                 {codigo, m_dados.idUsuario});
    });
    recarregar();
    return true;
}

int CupomLote::transmitir()
{
    // The coupon is built from the stored list and not from the copy on screen, so the emptiness
    // test and the lines agree with the table.
    recarregar();
    if (m_lista.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nenhum documento na lista!"), Dialogos::Tipo::Aviso);
        return 0;
    }
    Conexao& c = m_dados.Conexao;
    const int empresa = empresaEmUso(m_dados);
    int codigo = 0;
    try {
        // Everything read and checked before anything is written.
        const SerieTerminal terminal = lerSerieTerminal(m_dados);
        // A company without a row in VENDAS_PARAMETROS still passes: the customer is then null and
        // goes into ID_CLIENTE as null.
        QSqlQuery e = c.executar(QStringLiteral("SELECT E.CRT, E.ID_CAIXA_GERAL, P.CLIENTE_PADRAO FROM EMPRESA E "
                                                "LEFT JOIN VENDAS_PARAMETROS P ON P.EMPRESA = E.CODIGO WHERE E.CODIGO = ?"),
                                 {empresa});
        if (!e.next())
            throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
        // CRT 1 is the Simples Nacional regime of the NF-e layout. ICMS rate, base and value are
        // then written as zero on the inserted lines, whatever the product register holds.
        const bool simples = e.value(0).toInt() == 1;
        const QVariant caixa = e.value(1);
        const QVariant cliente = e.value(2);
        e.finish();
        // One list of lines per document, in the order of m_lista, kept in memory so that the
        // transaction below does not have to read the source documents again.
        QList<QList<LinhaFonte>> documentos;
        for (const DocumentoLote& d : m_lista) {
            const QList<LinhaFonte> linhas = lerLinhas(m_dados, d);
            for (const LinhaFonte& l : linhas)
                if (!l.temIBPT)
                    throw Erro(mensagemSemIBPT(l.produto, l.descricao));
            documentos << linhas;
        }

        emTransacaoEntreTerminais(c, [&] {
            // Reserved in the same transaction as the row that uses it, so that number and coupon
            // stand or fall together.
            const int numero = reservarNumeroNFCe(m_dados, empresa, terminal);
            codigo = m_dados.Numerador(QStringLiteral("NFCE_MASTER"));
            const QDate hoje = QDate::currentDate();
            // TOTAL and DINHEIRO start at zero because the lines do not exist yet. The
            // recalculation and the UPDATE after the loop complete them.
            c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, SERIE, NUMERO, CNF, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, "
                                      "DATA_EMISSAO, DATA_SAIDA, DINHEIRO, ID_CLIENTE, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, OUTROS, "
                                      "DESCONTO, TOTAL, TIPO_DESCONTO, TROCO) VALUES (?, ?, ?, ?, '65', 'G', ?, ?, ?, ?, 0, ?, ?, ?, 1, "
                                      "CAST(? AS NUMERIC(18,2)), 0, 0, 0, 'D', 0)"),
                       {codigo, terminal.serie, numero, QString::number(GerarCodigoDFe(numero, 8)), empresa,
                        empresa, hoje, hoje, cliente, m_dados.idUsuario, caixa, txt(m_lista.last().total)});
            // Counts across the documents without starting again: a quote with three lines
            // followed by an order with two gives items 1 to 5, so no two lines of the coupon
            // share a number.
            int item = 0;
            for (const QList<LinhaFonte>& linhas : std::as_const(documentos)) {
                for (const LinhaFonte& l : linhas) {
                    ++item;
                    const Currency t = l.total;
                    // Outside Simples, a line of 50.00 at 18% gets a base of 50.00 and a value of
                    // 9.00. A zero rate leaves the base at zero too, so a line without ICMS does
                    // not show a base.
                    const Currency aliqIcm = simples ? Currency() : l.aliqIcm;
                    const Currency baseIcm = !simples && aliqIcm > Currency() ? t : Currency();
                    const Currency valorIcm = simples ? Currency() : valorPercentual(t, aliqIcm);
                    // PIS and COFINS do not depend on the regime: the register's rates apply in
                    // either case, and a zero rate again means a zero base.
                    const Currency basePis = l.aliqPis > Currency() ? t : Currency();
                    const Currency baseCof = l.aliqCof > Currency() ? t : Currency();
                    // A line whose IBPT rates could not be read is still written, with the
                    // defaults of an empty TributosAproximados.
                    const fiscal::TributosAproximados trib = l.taxas ? fiscal::tributosAproximados(t, l.origem, *l.taxas) : fiscal::TributosAproximados {};
                    // The product texts are cut to fixed lengths before binding, so a longer
                    // register value is shortened. CSTS serves both CST_PIS and CST_COFINS. The
                    // rates are rounded to two places for storing, while the tax values are worked
                    // out from the unrounded rate.
                    c.executar(
                        QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, COD_BARRA, NCM, CFOP, CST, CST_PIS, "
                                       "CST_COFINS, CSOSN, CEST, TIPO, UNIDADE, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, ALIQ_ICMS, "
                                       "BASE_ICMS, VALOR_ICMS, ALIQ_COFINS_ICMS, BASE_COFINS_ICMS, VALOR_COFINS_ICMS, ALIQ_PIS_ICMS, "
                                       "BASE_PIS_ICMS, VALOR_PIS_ICMS, BASE_ISS, ALIQ_ISS, VALOR_ISS, TRIB_MUN, TRIB_EST, TRIB_FED, "
                                       "TRIB_IMP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), 0, "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), 0, 0, 0, "
                                       "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                       "CAST(? AS NUMERIC(18,2)))"),
                        {m_dados.Numerador(QStringLiteral("NFCE_DETALHE")), codigo, l.produto, item, l.codBarra.left(14), l.ncm.left(10),
                         l.cfop.left(4), l.cst.left(3), l.csts.left(2), l.csts.left(2), l.csosn.left(4), l.cest.left(8), l.tipo.left(30),
                         l.unidade.left(3), txt(l.qtd, 3), txt(l.preco), txt(l.valorItem), txt(l.vDesconto),
                         txt(SimpleRoundTo(aliqIcm, 2)), txt(baseIcm), txt(valorIcm), txt(SimpleRoundTo(l.aliqCof, 2)), txt(baseCof),
                         txt(valorPercentual(t, l.aliqCof)), txt(SimpleRoundTo(l.aliqPis, 2)), txt(basePis),
                         txt(valorPercentual(t, l.aliqPis)), txt(trib.municipal), txt(trib.estadual), txt(trib.federal),
                         txt(trib.importados)});
                }
            }
            // Must run after the loop, when the lines of this coupon are in the table, and before
            // the UPDATE below, which copies the resulting TOTAL into the payment.
            AtualizaImpostosNFCe(m_dados, codigo);
            // Without a sale, the coupon is paid in cash for its whole total.
            c.executar(QStringLiteral("UPDATE NFCE_MASTER SET DINHEIRO = TOTAL, TROCO = 0 WHERE CODIGO = ?"), {codigo});
            // Set at the end of the transaction body, so a coupon that fails earlier leaves
            // numero() and linhas() with the values of the previous one.
            m_numero = numero;
            m_linhas = item;
        });
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        // A literal 0 and not codigo, which may already hold the code of a row that was not kept.
        // An exception that is not an Erro is not caught here and reaches the caller.
        return 0;
    }
    return codigo;
}

} // namespace quorel::issuing
