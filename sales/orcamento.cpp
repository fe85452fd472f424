/*
 * Edits one sales quote through a header held in memory and lines that live in the database. A
 * caller starts with novo or abrir, and the flag m_gravado then decides whether a post inserts or
 * updates and whether linhas reads anything. Line changes follow one path: check the values, write
 * the row inside a transaction, read the sum of the rows back into the subtotal, write the header,
 * commit. Saving and finishing add the split of the discount over the lines to that same
 * transaction. The free functions hold the rules that need no editor state: price, limits, barcode
 * text and apportionment.
 */
#include "sales/orcamento.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "db/conexao.h"
#include "db/like.h"
#include "people/comum.h"
#include "pos/sale/precos.h"

#include <QSqlQuery>
#include <QVariant>

namespace quorel::vendas {

namespace {

// Both limits are inclusive: erroLinha accepts exactly 9999 units and a price of exactly 999999.
const Quantidade kQtdMaxima = Currency::fromInt(9999);
const Currency kPrecoMaximo = Currency::fromInt(999999);

QDate dataDe(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// Foreign keys use 0 in memory for "none". Writing that 0 would point at a row with key 0, so zero
// and negative values go out as a typed NULL.
QVariant chaveOuNulo(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int));
}

QString textoDe(const QVariant& v)
{
    return v.toString();
}

// The text is passed through literalLike before the wildcards are added, and every query that
// takes this pattern declares the backslash as its escape character. "ANA" gives "ANA%" with an
// empty prefix and "%ANA%" with the prefix "%".
QString padraoLike(const QString& prefixo, const QString& texto)
{
    return prefixo + literalLike(texto) + u'%';
}

} // namespace

// A variant's price stands alone: quantity, date, promotion and wholesale columns play no part in
// it. An unknown product or variant gives 0 rather than an error, so a caller that must tell
// "free" from "missing" has to check existence itself, as adicionarLinha does for the product.
Currency BuscaPreco(TDados& dados, int produto, int grade, Quantidade quantidade, const QDate& hoje)
{
    if (grade > 0) {
        QSqlQuery g = dados.Conexao.executar(QStringLiteral("SELECT CAST(PRECO AS VARCHAR(30)) FROM PRODUTO_GRADE WHERE CODIGO = ?"), {grade});
        return g.next() ? arredondar(dinheiroDe(g.value(0)), 2, Arredondamento::MeioParaCima) : Currency();
    }
    // Amounts are cast to text in SQL, so the driver does not hand them over as floating-point
    // numbers. The reads below go by column position and must follow the order of this SELECT.
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CAST(PR_VENDA AS VARCHAR(30)), CAST(PRECO_ATACADO AS VARCHAR(30)), CAST(QTD_ATACADO AS VARCHAR(30)), "
                       "CAST(PRECO_PROMO_VAREJO AS VARCHAR(30)), CAST(PRECO_PROMO_ATACADO AS VARCHAR(30)), INICIO_PROMOCAO, FIM_PROMOCAO "
                       "FROM PRODUTO WHERE CODIGO = ?"),
        {produto});
    if (!q.next())
        return {};
    // The counter's own rule (promotion window, then wholesale), on the product's columns.
    pos::ProdutoPDV p;
    p.prVenda = dinheiroDe(q.value(0));
    p.precoAtacado = dinheiroDe(q.value(1));
    p.qtdAtacado = dinheiroDe(q.value(2));
    p.precoPromoVarejo = dinheiroDe(q.value(3));
    p.precoPromoAtacado = dinheiroDe(q.value(4));
    p.inicioPromocao = dataDe(q.value(5));
    p.fimPromocao = dataDe(q.value(6));
    // A negative quantity is priced as 0 units. The price rule never sees it, and adicionarLinha
    // still refuses the line afterwards through erroLinha.
    const Quantidade qtd = quantidade > Currency() ? quantidade : Currency();
    return arredondar(pos::precoProposto(p, qtd, hoje), 2, Arredondamento::MeioParaCima);
}

// 10.00 over 33.33, 33.33 and 33.34 gives 3.33 three times, which adds up to 9.99; the missing
// 0.01 goes to the third line, making it 3.34. The shares therefore add up to a discount given in
// cents.
QList<Currency> ratearDesconto(Currency desconto, const QList<Currency>& totais)
{
    QList<Currency> partes(totais.size());
    Currency subtotal;
    for (Currency t : totais)
        subtotal += t;
    // Without a subtotal there is nothing to divide by: every share stays 0.
    if (subtotal == Currency() || desconto == Currency() || totais.isEmpty())
        return partes;
    Currency soma;
    // Index 0 is valid here because an empty list has already returned.
    int maior = 0;
    for (int i = 0; i < totais.size(); ++i) {
        // Discount times total is kept to four decimals and only the quotient is cut to cents, so
        // two-decimal inputs are rounded once.
        partes[i] = dividir(multiplicar(desconto, totais[i], Arredondamento::MeioParaCima, 4), subtotal, Arredondamento::MeioParaCima, 2);
        soma += partes[i];
        // The strict comparison keeps the first of equal lines: 1.00 over three lines of 10.00
        // gives 0.34, 0.33, 0.33.
        if (totais[i] > totais[maior])
            maior = i;
    }
    // The rest can also be negative. 0.05 over two lines of 10.00 rounds to 0.03 each, one cent
    // too many, and the first line drops to 0.02.
    partes[maior] += arredondar(desconto - soma, 2, Arredondamento::MeioParaCima);
    return partes;
}

// Only the first failing check is reported. A quantity or a price of 0 passes, since only values
// below zero are refused.
QString erroLinha(Quantidade qtd, Currency preco)
{
    if (qtd < Currency())
        return QStringLiteral("Quantidade Inválida!");
    if (qtd > kQtdMaxima)
        return QStringLiteral("Quantidade maior que o permitido!");
    if (preco < Currency())
        return QStringLiteral("Valor Inválido!");
    if (preco > kPrecoMaximo)
        return QStringLiteral("Valor maior que o permitido!");
    return {};
}

// The text is split at the first asterisk, so "3*12*5" means quantity 3 and code "12*5". When the
// part before it is not a number above 0, as in "0*789", the quantity stays 1 and the code is
// still used. The code may come back empty, which InsereItem handles.
TextoCodigoBarras lerCodigoBarras(const QString& texto)
{
    TextoCodigoBarras r;
    r.quantidade = Currency::fromInt(1);
    const qsizetype asterisco = texto.indexOf(u'*');
    if (asterisco < 0) {
        r.codigo = texto.trimmed();
        return r;
    }
    r.codigo = texto.mid(asterisco + 1).trimmed();
    if (const std::optional<Currency> q = pos::lerNumero(texto.left(asterisco).trimmed()); q && *q > Currency())
        r.quantidade = arredondar(*q, 3, Arredondamento::MeioParaCima);
    return r;
}

// Both references are kept for the editor's lifetime, so the objects behind them must outlive it.
OrcamentoEditorLogica::OrcamentoEditorLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// The number is drawn here, before anything is stored, so abandoning the new quote leaves a gap in
// the numbering. The edit mode is not touched.
void OrcamentoEditorLogica::novo()
{
    m_cab = CabecalhoOrcamento {};
    m_gravado = false;
    vpessoa.clear();
    m_cab.codigo = m_dados.Numerador(QStringLiteral("ORCAMENTO"));
    m_cab.data = QDate::currentDate();
    m_cab.empresa = m_dados.idEmpresa;
    m_cab.situacao = QStringLiteral("A");
    // A null default salesperson becomes 0, which conferirCabecalho refuses until one is chosen.
    m_cab.vendedor = m_dados.Conexao
                         .valor(QStringLiteral("SELECT VENDEDOR_PADRAO FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa})
                         .toInt();
}

bool OrcamentoEditorLogica::abrir(int codigo, bool reabrir)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA, FKEMPRESA, FKVENDEDOR, FK_CLIENTE, CLIENTE, CNPJ, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, "
                       "TELEFONE, CELULAR, FORMA_PAGAMENTO, OBS, VALIDADE, SITUACAO, CAST(SUBTOTAL AS VARCHAR(30)), "
                       "CAST(PERCENTUAL AS VARCHAR(30)), CAST(DESCONTO AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) "
                       "FROM ORCAMENTO WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next())
        return false;
    // The row is read into a local header and copied over at the end, so a quote that is not found
    // leaves the current header, m_gravado and vpessoa as they were.
    CabecalhoOrcamento c;
    c.codigo = q.value(0).toInt();
    c.data = dataDe(q.value(1));
    c.empresa = q.value(2).toInt();
    c.vendedor = q.value(3).toInt();
    c.cliente = q.value(4).toInt();
    // The order of these pointers must match columns 5 to 16 of the SELECT, from CLIENTE to OBS. A
    // new text column means changing the list, the loop count and the positions read after it.
    QString* textos[] = {&c.nomeCliente, &c.cnpj, &c.endereco, &c.numero, &c.bairro, &c.cep, &c.cidade, &c.uf,
                         &c.telefone, &c.celular, &c.formaPagamento, &c.obs};
    for (int i = 0; i < 12; ++i)
        *textos[i] = textoDe(q.value(5 + i));
    c.validade = q.value(17).toInt();
    c.situacao = textoDe(q.value(18)).trimmed();
    c.subtotal = dinheiroDe(q.value(19));
    c.percentual = dinheiroDe(q.value(20));
    c.desconto = dinheiroDe(q.value(21));
    c.total = dinheiroDe(q.value(22));
    if (reabrir)
        c.situacao = QStringLiteral("A");
    m_cab = c;
    m_gravado = true;
    vpessoa = c.nomeCliente;
    return true;
}

// Only the mode counts, not the status: a quote with status 'F' can be edited unless the caller
// sets Visualizacao.
bool OrcamentoEditorLogica::podeEditar() const
{
    return m_modo == Modo::Edicao;
}

// The caller must hold the transaction, which lets the header be written together with lines or
// shares. TOTAL is derived here on each write, while SUBTOTAL, PERCENTUAL and DESCONTO go out as
// they stand in memory, so the subtotal has to be refreshed first.
void OrcamentoEditorLogica::gravarCabecalhoSemTransacao()
{
    m_cab.total = m_cab.subtotal - m_cab.desconto;
    const CabecalhoOrcamento& c = m_cab;
    // Values stand in the same order as the names in colunas. Texts are cut to a fixed length for
    // the write only; the header in memory keeps them whole. A new column needs an entry in both
    // lists and one more marker in the INSERT.
    const QVariantList valores {c.data, c.empresa, chaveOuNulo(c.vendedor), chaveOuNulo(c.cliente), c.nomeCliente.left(50), c.cnpj.left(20),
                                c.endereco.left(50), c.numero.left(10), c.bairro.left(35), c.cep.left(8), c.cidade.left(35),
                                c.uf.left(2), c.telefone.left(13), c.celular.left(13), c.formaPagamento.left(60), c.obs,
                                c.validade, c.situacao, c.subtotal.toString(2), c.percentual.toString(2), c.desconto.toString(2),
                                c.total.toString(2)};
    const QString colunas = QStringLiteral("DATA, FKEMPRESA, FKVENDEDOR, FK_CLIENTE, CLIENTE, CNPJ, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, "
                                           "TELEFONE, CELULAR, FORMA_PAGAMENTO, OBS, VALIDADE, SITUACAO, SUBTOTAL, PERCENTUAL, DESCONTO, TOTAL");
    if (m_gravado) {
        QString sets = colunas;
        // The column list becomes the SET clause by replacing each separator: "DATA, FKEMPRESA"
        // turns into "DATA = ?, FKEMPRESA". The last column has no separator after it, so its " =
        // ?" comes from the text joined below.
        sets.replace(QStringLiteral(", "), QStringLiteral(" = ?, "));
        QVariantList p = valores;
        p << c.codigo << m_dados.idEmpresa;
        m_dados.Conexao.executar(QStringLiteral("UPDATE ORCAMENTO SET ") + sets + QStringLiteral(" = ? WHERE CODIGO = ? AND FKEMPRESA = ?"), p);
        return;
    }
    QVariantList p {c.codigo};
    p += valores;
    m_dados.Conexao.executar(QStringLiteral("INSERT INTO ORCAMENTO (CODIGO, ") + colunas
                                 + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             p);
    // From here on posts update the row and linhas reads the database, which gravarRateio relies
    // on when it runs right after a first insert.
    m_gravado = true;
}

// For callers without an open transaction; those that also write lines call
// gravarCabecalhoSemTransacao inside their own.
void OrcamentoEditorLogica::postarCabecalho()
{
    // The number drawn when the quote was started is the generator's alone: no other terminal
    // can take it, so the first post keeps it (the operator sees the number the quote will have).
    Transacao t(m_dados.Conexao);
    gravarCabecalhoSemTransacao();
    t.commit();
}

void OrcamentoEditorLogica::garantirCabecalho()
{
    if (!m_gravado)
        postarCabecalho();
}

// Left joins keep a line in the list when its product or variant is gone; unit, variant name and
// location are then empty. The description is the line's own copy. The order also matters to
// gravarRateio, because the rounding rest goes to the first of equal largest lines.
QList<LinhaOrcamento> OrcamentoEditorLogica::linhas() const
{
    QList<LinhaOrcamento> r;
    if (!m_gravado)
        return r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT OI.CODIGO, OI.ITEM, OI.FK_PRODUTO, OI.FK_GRADE, OI.DESCRICAO, PRO.UNIDADE, GR.DESCRICAO, PRO.LOCALIZACAO, "
                       "CAST(OI.QTD AS VARCHAR(30)), CAST(OI.PRECO AS VARCHAR(30)), CAST(OI.TOTAL AS VARCHAR(30)), "
                       "CAST(OI.DESCONTO AS VARCHAR(30)) FROM ORCAMENTO_ITEM OI LEFT JOIN PRODUTO PRO ON PRO.CODIGO = OI.FK_PRODUTO "
                       "LEFT JOIN PRODUTO_GRADE GR ON GR.CODIGO = OI.FK_GRADE WHERE OI.FK_ORCAMENTO = ? ORDER BY OI.ITEM, OI.CODIGO"),
        {m_cab.codigo});
    while (q.next()) {
        LinhaOrcamento l;
        l.codigo = q.value(0).toInt();
        l.item = q.value(1).toInt();
        l.produto = q.value(2).toInt();
        l.grade = q.value(3).toInt();
        l.descricao = textoDe(q.value(4));
        l.unidade = textoDe(q.value(5));
        l.descricaoGrade = textoDe(q.value(6));
        l.local = textoDe(q.value(7));
        l.qtd = dinheiroDe(q.value(8));
        l.preco = dinheiroDe(q.value(9));
        l.total = dinheiroDe(q.value(10));
        l.desconto = dinheiroDe(q.value(11));
        r << l;
    }
    return r;
}

// COALESCE turns the sum of no rows into 0, so deleting the last line brings the subtotal back to
// 0. Called inside a transaction, it already counts the row just written there.
Currency OrcamentoEditorLogica::somaLinhas() const
{
    return dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("SELECT CAST(COALESCE(SUM(TOTAL), 0) AS VARCHAR(30)) FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?"), {m_cab.codigo}));
}

// All checks come before garantirCabecalho, so a refused line neither creates the header nor draws
// a line number.
int OrcamentoEditorLogica::adicionarLinha(int produto, int grade, Quantidade qtd)
{
    if (!podeEditar())
        return 0;
    QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO FROM PRODUTO WHERE CODIGO = ?"), {produto});
    if (!p.next()) {
        m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
        return 0;
    }
    const QString descricao = textoDe(p.value(0));
    // Releases the finished read before further statements run on the same connection.
    p.finish();
    const Currency preco = BuscaPreco(m_dados, produto, grade, qtd);
    if (const QString erro = erroLinha(qtd, preco); !erro.isEmpty()) {
        m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
        return 0;
    }
    if (descricao.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Descrição do Produto"), Dialogos::Tipo::Aviso);
        return 0;
    }
    // The line refers to the quote's key, so the header row has to exist first. This step commits
    // its own transaction and therefore stands before the one opened below.
    garantirCabecalho();
    const int codigo = m_dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"));
    Transacao t(m_dados.Conexao);
    const int item = m_dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("ITEM"), m_cab.codigo, QStringLiteral("FK_ORCAMENTO"),
                                       QStringLiteral("S"));
    // Rounded to cents per line: 2.5 units at 3.99 make 9.975, stored as 9.98. The quote's
    // subtotal is the sum of these rounded totals.
    const Currency total = multiplicar(qtd, preco, Arredondamento::MeioParaCima, 2);
    m_dados.Conexao.executar(QStringLiteral("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, "
                                            "PRECO, TOTAL, DESCONTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                             {codigo, m_cab.codigo, item, produto, chaveOuNulo(grade), descricao.left(100), qtd.toString(3),
                              preco.toString(2), total.toString(2)});
    m_cab.subtotal = somaLinhas();
    gravarCabecalhoSemTransacao();
    t.commit();
    return codigo;
}

// Filtering on the quote as well as the key means a line of another quote is simply not found,
// which returns false without a message.
bool OrcamentoEditorLogica::alterarLinha(int linha, std::optional<Quantidade> qtd, std::optional<Currency> preco)
{
    if (!podeEditar())
        return false;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CAST(QTD AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)) FROM ORCAMENTO_ITEM WHERE CODIGO = ? AND FK_ORCAMENTO = ?"),
        {linha, m_cab.codigo});
    if (!q.next())
        return false;
    // An absent value is taken from the stored row, so the limits are checked on the pair that
    // will really be written.
    const Quantidade novaQtd = qtd ? *qtd : dinheiroDe(q.value(0));
    const Currency novoPreco = preco ? *preco : dinheiroDe(q.value(1));
    q.finish();
    if (const QString erro = erroLinha(novaQtd, novoPreco); !erro.isEmpty()) {
        m_dialogos.mensagem(erro, Dialogos::Tipo::Aviso);
        return false;
    }
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("UPDATE ORCAMENTO_ITEM SET QTD = ?, PRECO = ?, TOTAL = ? WHERE CODIGO = ?"),
                             {novaQtd.toString(3), novoPreco.toString(2),
                              multiplicar(novaQtd, novoPreco, Arredondamento::MeioParaCima, 2).toString(2), linha});
    m_cab.subtotal = somaLinhas();
    gravarCabecalhoSemTransacao();
    t.commit();
    return true;
}

// The query joins the line and the new product by their keys alone, so it returns a row only when
// both exist; a missing line gives the same message as a missing product.
bool OrcamentoEditorLogica::trocarProduto(int linha, int produto, int grade)
{
    if (!podeEditar())
        return false;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CAST(OI.QTD AS VARCHAR(30)), CAST(OI.PRECO AS VARCHAR(30)), PRO.DESCRICAO FROM ORCAMENTO_ITEM OI, PRODUTO PRO "
                       "WHERE OI.CODIGO = ? AND OI.FK_ORCAMENTO = ? AND PRO.CODIGO = ?"),
        {linha, m_cab.codigo, produto});
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const Quantidade qtd = dinheiroDe(q.value(0));
    Currency preco = dinheiroDe(q.value(1));
    const QString descricao = textoDe(q.value(2));
    q.finish();
    // Priced for the line's existing quantity. A plain product's price is taken even when it is 0,
    // while a variant without a price leaves the line's current one: a line at 12.00 stays at
    // 12.00.
    const Currency novo = BuscaPreco(m_dados, produto, grade, qtd);
    // A variant changes the price only when it has one.
    if (grade <= 0 || novo > Currency())
        preco = novo;
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(
        QStringLiteral("UPDATE ORCAMENTO_ITEM SET FK_PRODUTO = ?, FK_GRADE = ?, DESCRICAO = ?, PRECO = ?, TOTAL = ? WHERE CODIGO = ?"),
        {produto, chaveOuNulo(grade), descricao.left(100), preco.toString(2),
         multiplicar(qtd, preco, Arredondamento::MeioParaCima, 2).toString(2), linha});
    m_cab.subtotal = somaLinhas();
    gravarCabecalhoSemTransacao();
    t.commit();
    return true;
}

bool OrcamentoEditorLogica::excluirLinha(int linha)
{
    // The mode is tested first, so a read-only editor never asks. The question comes before the
    // transaction, which is then not held open while the operator decides.
    if (!podeEditar() || !m_dialogos.confirmar(QStringLiteral("Deseja Excluir Produto?")))
        return false;
    Transacao t(m_dados.Conexao);
    // The remaining lines keep their ITEM numbers.
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM ORCAMENTO_ITEM WHERE CODIGO = ? AND FK_ORCAMENTO = ?"), {linha, m_cab.codigo});
    m_cab.subtotal = somaLinhas();
    gravarCabecalhoSemTransacao();
    t.commit();
    return true;
}

// A blank box is ignored silently, but a quantity without a code, such as "5*", skips the query
// and reports that the product was not found.
bool OrcamentoEditorLogica::InsereItem(const QString& textoCaixa)
{
    if (!podeEditar() || textoCaixa.trimmed().isEmpty())
        return false;
    const TextoCodigoBarras t = lerCodigoBarras(textoCaixa);
    // When several products share a barcode, the one with the lowest code is taken.
    const int produto = t.codigo.isEmpty()
        ? 0
        : m_dados.Conexao
              .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE CODBARRA = ? ORDER BY CODIGO"), {t.codigo})
              .toInt();
    if (produto <= 0) {
        m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return adicionarLinha(produto, 0, t.quantidade) > 0;
}

// A quote not stored yet has no lines to add up, so its subtotal is left alone and the post
// inserts the header.
void OrcamentoEditorLogica::CalculaTotais()
{
    if (m_gravado)
        m_cab.subtotal = somaLinhas();
    postarCabecalho();
}

void OrcamentoEditorLogica::definirPercentual(Currency percentual)
{
    m_cab.percentual = arredondar(percentual, 2, Arredondamento::MeioParaCima);
    m_cab.desconto = dividir(multiplicar(m_cab.subtotal, m_cab.percentual, Arredondamento::MeioParaCima, 4), 100,
                             Arredondamento::MeioParaCima, 2);
    m_cab.total = m_cab.subtotal - m_cab.desconto;
}

// The typed amount stays the reference and the percentage is only derived from it: 1000.00 off
// 3000.00 shows 33.33 %, which would give back 999.90. The total is set first because the
// percentage is worked out from it.
void OrcamentoEditorLogica::definirDesconto(Currency desconto)
{
    m_cab.desconto = arredondar(desconto, 2, Arredondamento::MeioParaCima);
    m_cab.total = m_cab.subtotal - m_cab.desconto;
    if (m_cab.subtotal > Currency())
        m_cab.percentual = Currency::fromInt(100) - dividir(m_cab.total * 100, m_cab.subtotal, Arredondamento::MeioParaCima, 2);
}

// Needs the caller's transaction, since each line is a separate UPDATE. Shares match lines by
// index. A discount of 0 writes 0 to each line, which clears shares from an earlier save.
void OrcamentoEditorLogica::gravarRateio()
{
    const QList<LinhaOrcamento> ls = linhas();
    QList<Currency> totais;
    for (const LinhaOrcamento& l : ls)
        totais << l.total;
    const QList<Currency> partes = ratearDesconto(m_cab.desconto, totais);
    for (int i = 0; i < ls.size(); ++i)
        m_dados.Conexao.executar(QStringLiteral("UPDATE ORCAMENTO_ITEM SET DESCONTO = ? WHERE CODIGO = ?"), {partes[i].toString(2), ls[i].codigo});
}

void OrcamentoEditorLogica::RatearDesconto()
{
    Transacao t(m_dados.Conexao);
    gravarRateio();
    t.commit();
}

QList<SugestaoCliente> OrcamentoEditorLogica::clientes(const QString& textoDigitado) const
{
    QList<SugestaoCliente> r;
    const QString t = textoDigitado.trimmed().toUpper();
    if (t.isEmpty())
        return r;
    // Searching by part applies to the name only; the document is matched from its start, as
    // typed, including punctuation.
    const QString prefixo = pessoas::pesquisaPorParte(m_dados) ? QStringLiteral("%") : QString();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 50 CODIGO, RAZAO, CNPJ FROM PESSOA WHERE CLI = 'S' AND (UPPER(RAZAO) LIKE ? ESCAPE '\\' "
                       "OR CNPJ LIKE ? ESCAPE '\\') ORDER BY RAZAO"),
        {padraoLike(prefixo, t), padraoLike(QString(), t.left(14))});
    while (q.next())
        r << SugestaoCliente {q.value(0).toInt(), textoDe(q.value(1)), textoDe(q.value(2))};
    return r;
}

// An unknown person leaves the header untouched. The data is copied, so later changes to the
// register do not reach the quote, and nothing is stored until the next post.
void OrcamentoEditorLogica::GetCliente(int pessoa)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, RAZAO, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CEP, CNPJ, FONE1, CELULAR1 FROM PESSOA WHERE CODIGO = ?"),
        {pessoa});
    if (!q.next())
        return;
    const auto digitos = [](const QString& s) {
        QString d;
        for (QChar c : s)
            if (c.isDigit())
                d += c;
        return d;
    };
    m_cab.cliente = q.value(0).toInt();
    m_cab.nomeCliente = textoDe(q.value(1)).left(50);
    m_cab.endereco = textoDe(q.value(2)).left(50);
    m_cab.numero = textoDe(q.value(3)).left(10);
    m_cab.bairro = textoDe(q.value(4)).left(35);
    m_cab.cidade = textoDe(q.value(5)).left(35);
    m_cab.uf = textoDe(q.value(6)).left(2);
    // Punctuation is removed before cutting: "12345-678" becomes "12345678", whereas cutting to 8
    // first would lose the last digit.
    m_cab.cep = digitos(textoDe(q.value(7))).left(8);
    m_cab.cnpj = textoDe(q.value(8)).left(20);
    m_cab.telefone = digitos(textoDe(q.value(9))).left(13);
    m_cab.celular = digitos(textoDe(q.value(10))).left(13);
}

// Text equal to the name loaded by abrir is skipped, so leaving the field unchanged does not
// overwrite the quote's address and phones with the register's current data. Among several matches
// the first by name is taken.
void OrcamentoEditorLogica::LocalizaCliente(const QString& textoDigitado)
{
    if (textoDigitado.trimmed().isEmpty() || textoDigitado == vpessoa)
        return;
    const QList<SugestaoCliente> s = clientes(textoDigitado);
    if (s.isEmpty()) {
        // Without a match the typed text becomes the customer's name, so a quote can be made for
        // someone outside the register.
        m_cab.nomeCliente = textoDigitado.left(50);
        return;
    }
    GetCliente(s.first().codigo);
}

// Stops at the first missing field. The customer needs a name, not a register key.
bool OrcamentoEditorLogica::conferirCabecalho()
{
    if (m_cab.vendedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o Vendedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_cab.nomeCliente.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o Cliente!"), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

bool OrcamentoEditorLogica::btnSalvarClick()
{
    if (!podeEditar() || !conferirCabecalho())
        return false;
    // The header and the lines' shares are one action: both or neither.
    Transacao t(m_dados.Conexao);
    // The subtotal is refreshed before the header is written, so the stored total rests on the
    // current lines. A quote with no lines can still be saved.
    if (m_gravado)
        m_cab.subtotal = somaLinhas();
    gravarCabecalhoSemTransacao();
    gravarRateio();
    t.commit();
    m_dialogos.mensagem(QStringLiteral("Orçamento Salvo com Sucesso!"));
    return true;
}

bool OrcamentoEditorLogica::btnFinalizarClick()
{
    if (!podeEditar())
        return false;
    // A header never stored has no rows to count, so the query is skipped.
    if (!m_gravado
        || m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?"), {m_cab.codigo}).toInt() == 0) {
        m_dialogos.mensagem(QStringLiteral("Informe os Itens do Orçamento!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!conferirCabecalho() || !m_dialogos.confirmar(QStringLiteral("Tem certeza que FINALIZAR ORÇAMENTO?")))
        return false;
    // A rollback restores the database but not the header in memory. The old status is kept so
    // that a failed finish does not leave 'F' there for a later post to write; the exception still
    // reaches the caller.
    const QString antes = m_cab.situacao;
    m_cab.situacao = QStringLiteral("F");
    try {
        Transacao t(m_dados.Conexao);
        m_cab.subtotal = somaLinhas();
        gravarCabecalhoSemTransacao();
        gravarRateio();
        t.commit();
    } catch (...) {
        m_cab.situacao = antes;
        throw;
    }
    return true;
}

// Only returns the answer: nothing is saved or undone here, and lines already added stay in the
// database.
bool OrcamentoEditorLogica::btnSairClick()
{
    return m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"));
}

// Text that reads as an integer is tried as a code only, with no second search by description. A
// number too large for int, such as 7891234567890, fails the conversion and is searched as a
// description. Equal descriptions resolve to the lowest code.
int OrcamentoEditorLogica::produtoPorTexto(const QString& textoDigitado) const
{
    const QString t = textoDigitado.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    bool numero = false;
    const int codigo = t.toInt(&numero);
    if (numero)
        return m_dados.Conexao.valor(QStringLiteral("SELECT CODIGO FROM PRODUTO WHERE CODIGO = ?"), {codigo}).toInt();
    const QString prefixo = pessoas::pesquisaPorParte(m_dados) ? QStringLiteral("%") : QString();
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE UPPER(DESCRICAO) LIKE ? ESCAPE '\\' ORDER BY DESCRICAO, CODIGO"),
               {padraoLike(prefixo, t)})
        .toInt();
}

// Matches from the start of the description whatever the company's search setting, and only among
// the variants of the given product.
int OrcamentoEditorLogica::gradePorTexto(int produto, const QString& textoDigitado) const
{
    const QString t = textoDigitado.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO_GRADE WHERE FK_PRODUTO = ? AND UPPER(DESCRICAO) LIKE ? ESCAPE '\\' "
                              "ORDER BY DESCRICAO, CODIGO"),
               {produto, padraoLike(QString(), t)})
        .toInt();
}

// The first element of each pair is the key that belongs in the header's vendedor field.
QList<std::pair<int, QString>> OrcamentoEditorLogica::vendedores() const
{
    QList<std::pair<int, QString>> r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM VENDEDORES ORDER BY NOME"));
    while (q.next())
        r.append({q.value(0).toInt(), textoDe(q.value(1))});
    return r;
}

} // namespace quorel::vendas
