/*
 * Takes a supplier's NF-e from its XML to a purchase in COMPRA. importar reads the file and
 * importarXml checks it and stages it in XML_MASTER, XML_DETAIL and XML_DUPLICATA; the operator
 * then links items to products and adjusts prices, and finalizar has inserirCompra write the
 * purchase, its items and its payables before the staging is deleted. m_cab, m_itens and m_dups
 * mirror the staged rows: carregar fills them, and gravarItemSql writes an item back under
 * m_cab.codigo, so the header must be in place before an item is saved. abrir has to run before
 * items are edited, because the price rules read the company settings it puts in m_empresa.
 */
#include "desks/nfe/nfe_entrada.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "db/dataset.h"
#include "db/like.h"
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/core/xml/xml_seguro.h"
#include "desks/nfe/decimal_exato.h"
#include "fiscal/nfe/document/nfe.h"
#include "people/controller.h"

#include "app/data/pagar.h"
#include "app/data/produto_controller.h"
#include "app/shell/permissoes.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace quorel::issuing {

namespace {

constexpr auto P = Arredondamento::MeioParaPar;

Currency col4(Currency v) { return arredondar(v, 4, P); }
Currency col2(Currency v) { return arredondar(v, 2, P); }
// Amounts are bound to SQL as text with a fixed number of decimals (2.5 goes as "2.5000"), so no
// binary floating point comes between the value and the column.
QVariant dec(Currency v, int casas = 4) { return arredondar(v, casas, P).toString(casas); }
// The null carries the QString type, so the driver still knows what kind of parameter it is
// binding. Used where a missing text must be stored as NULL rather than as an empty string.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
// A NULL column counts as zero, so the comparisons with Currency() further down treat "not filled"
// and "0" alike.
Currency cur(const QVariant& v) { return v.isNull() ? Currency() : dinheiroDe(v); }
QString corte(const QString& s, int n) { return s.left(n); }

// PR_SUGESTAO = cost plus margin, stored with four decimals; PR_VENDA takes it with two.
void sugerir(ItemEntrada& it, Currency custo)
{
    // Product and percentage are worked out exactly and brought to four decimals once, at the end.
    // Cost 10.0000 with a margin of 30 gives 10 + 3 = 13.0000, and prVenda becomes 13.00. A sale
    // price typed earlier is overwritten, so callers that must keep one set it again afterwards.
    const DecimalExato c(custo);
    it.prSugestao = naColuna(c + (c * DecimalExato(it.prMargem)).porCento(), 4);
    it.prVenda = col2(it.prSugestao);
}

} // namespace

// --- field rules -------------------------------------------------------------------------------

void ItemEntrada::definirQuantS(Currency v, const EmpresaEntrada& e)
{
    quantS = col4(v);
    // quantS is how many sale units come in one purchase unit and embalagem how many purchase
    // units were bought. With quantS 12 and embalagem 5 the total is 60, and the call goes on to
    // derive the unit cost from it.
    definirQtdTotal(naColuna(DecimalExato(quantS) * DecimalExato(embalagem), 4), e);
}

// Changing the total quantity spreads the same item value over it: 120.00 over 60 units gives
// precoS 2.0000, and from there a new suggestion. With a total of zero or less there is nothing to
// divide by, so the price and the suggestion stay as they were.
void ItemEntrada::definirQtdTotal(Currency v, const EmpresaEntrada& e)
{
    qtdTotal = col4(v);
    if (qtdTotal > Currency())
        definirPrecoS(naColuna(DecimalExato(vlItem).dividido(DecimalExato(qtdTotal)), 4), e);
}

// Sets the unit cost and refreshes the suggested and sale prices. When the company spreads
// freight, the second call replaces the first result with one that includes the share in
// precoCusto: precoS 10, precoCusto 1.50 and a margin of 20 give 13.80 instead of 12.00. Until
// RatearCusto has filled precoCusto both calls give the same figure.
void ItemEntrada::definirPrecoS(Currency v, const EmpresaEntrada& e)
{
    precoS = col4(v);
    sugerir(*this, precoS);
    if (e.ratearFrete)
        sugerir(*this, precoS + precoCusto);
}

void ItemEntrada::definirMargem(Currency v)
{
    prMargem = col4(v);
    sugerir(*this, precoS);
}

// Ties the item to a product in memory; saving is left to the caller. The product's present cost
// and sale price are kept as the "previous" values for comparison. Going through definirMargem
// recalculates prSugestao and prVenda, so the item's earlier sale price is lost here.
void ItemEntrada::vincular(int produto, Currency custo, Currency margem, Currency venda, const EmpresaEntrada& e)
{
    idProdutoLoc = produto;
    prAnterior = col4(custo);
    // A company default margin above zero wins over the product's own: with a default of 40 and a
    // product margin of 25 the item gets 40, and with a default of 0 it gets 25.
    definirMargem(e.lucroPadrao > Currency() ? e.lucroPadrao : margem);
    prVendaAnterior = col4(venda);
}

// Works out the tax situation to book from the one the supplier declared. A Simples issuer gives
// "041" in both CST fields and keeps its CSOSN; for other issuers the origin digit is put before
// the CST, so "0" and "60" make "060", and csosn stays empty. cstE is what the operator sees and
// cstIcms what inserirCompra books; they differ in the case below, where CST "00" with no ICMS
// gives cstE "000" and cstIcms "041".
SituacaoIcms situacaoIcmsEntrada(bool simples, const QString& origem, const QString& cst, const QString& csosn,
                                 Currency vIcms)
{
    SituacaoIcms s;
    if (simples) {
        s.cstE = s.cstIcms = QStringLiteral("041");
        s.csosn = csosn;
    } else {
        s.cstE = s.cstIcms = origem + cst;
    }
    // Nothing of ICMS to take as credit: carried as not taxed, while the operator still sees
    // what the supplier wrote.
    if (cst == QLatin1String("00") && vIcms == Currency())
        s.cstIcms = QStringLiteral("041");
    return s;
}

// Picks the entry CFOP by comparing states: "1102" inside the company's state, "2102" from
// another. Blanks and letter case are ignored, so "sp " and "SP" are the same state. A blank state
// on just one side counts as a different one.
QString cfopEntrada(const QString& ufFornecedor, const QString& ufEmpresa)
{
    return ufFornecedor.trimmed().compare(ufEmpresa.trimmed(), Qt::CaseInsensitive) == 0 ? QStringLiteral("1102")
                                                                                         : QStringLiteral("2102");
}

// Returns nothing when the document is addressed to this company, otherwise a label for the
// question importarXml asks. Both documents are reduced to digits first, so punctuation cannot
// make equal numbers differ.
std::optional<QString> destinatarioAlheio(TDados& dados, const TNFe& nfe)
{
    const QString empresa = rotinas::SomenteNumero(
        dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa}).toString());
    // With no CNPJ registered for the company there is nothing to compare with, so the question is
    // not raised.
    if (empresa.isEmpty())
        return std::nullopt;
    const QString dest = rotinas::SomenteNumero(nfe.Dest.CNPJCPF);
    if (dest == empresa)
        return std::nullopt;
    const QString nome = nfe.Dest.xNome.trimmed().isEmpty() ? QStringLiteral("sem nome") : nfe.Dest.xNome.trimmed();
    if (dest.isEmpty())
        return nome + QStringLiteral(" (sem CPF/CNPJ)");
    // Eleven digits mean a person's CPF; other lengths are shown in the CNPJ format.
    if (dest.size() == 11)
        return nome + QStringLiteral(" (CPF ") + rotinas::FormataCPF(dest) + u')';
    return nome + QStringLiteral(" (CNPJ ") + rotinas::FormataCnpj(dest) + u')';
}

// Tells apart a document with no signature, one whose signature verifies and one whose signature
// does not. The search for the tag comes first, with or without a namespace prefix, because
// importarXml treats a missing signature as a question to the operator and a failed one as an
// error.
AssinaturaNFe conferirAssinaturaNFe(const QString& xml, QString* detalhe)
{
    static const QRegularExpression assinatura(QStringLiteral("<([A-Za-z_][\\w.-]*:)?Signature[\\s>]"));
    if (!assinatura.match(xml).hasMatch())
        return AssinaturaNFe::Ausente;
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    QString erro;
    if (ssl.VerificarAssinatura(xml, erro, QStringLiteral("infNFe")))
        return AssinaturaNFe::Confere;
    // Whitespace between tags is part of what an XML signature covers, so a document that was
    // merely indented by some program fails the first check. The second try drops blanks that
    // stand alone between two tags and verifies that text instead; it runs just when the text has
    // line breaks.
    static const QRegularExpression entreTags(QStringLiteral(">\\s+<"));
    if (xml.contains(u'\n')) {
        QString compacto = xml;
        compacto.replace(entreTags, QStringLiteral("><"));
        QString erro2;
        if (ssl.VerificarAssinatura(compacto.trimmed(), erro2, QStringLiteral("infNFe")))
            return AssinaturaNFe::Confere;
    }
    // The reason reported is that of the first check, made on the text as received, not that of
    // the compacted copy.
    if (detalhe)
        *detalhe = erro.trimmed();
    return AssinaturaNFe::NaoConfere;
}

// The verifier's own reason goes on a second line when there is one; an empty detail leaves the
// plain sentence.
QString mensagemAssinaturaNaoConfere(const QString& detalhe)
{
    QString m = QStringLiteral("A assinatura digital desta NF-e não confere: o arquivo foi alterado depois de assinado pelo emitente. "
                               "Peça ao fornecedor o XML original.");
    if (!detalhe.isEmpty())
        m += QStringLiteral("\r\n") + detalhe;
    return m;
}

QString perguntaSemAssinatura()
{
    return QStringLiteral("Esta NF-e não tem assinatura digital: não há como saber se foi alterada depois de emitida.\r\n\r\n"
                          "Deseja importá-la mesmo assim?");
}

// Returns one entry per code, in the order given, even for a product that is not found, which
// keeps an empty description and zero balances. finalizar pairs two of these lists by position, so
// skipping a missing product would match balances of different products. antes and depois start
// equal; the caller replaces depois later.
QList<MovimentoEstoque> saldosDosProdutos(TDados& dados, const QList<int>& produtos)
{
    QList<MovimentoEstoque> r;
    for (const int p : produtos) {
        MovimentoEstoque m;
        m.produto = p;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?"), {p});
        if (q.next()) {
            m.descricao = q.value(0).toString().trimmed();
            m.antes = m.depois = cur(q.value(1));
        }
        r.append(m);
    }
    return r;
}

// Lists the products whose balance changed and leaves the others out; when none changed, a single
// sentence says so, which means the result has at least one line.
QStringList resumoEstoque(const QList<MovimentoEstoque>& movimentos)
{
    const auto q3 = [](Currency v) { return v.toStringBR(3); };
    QStringList linhas;
    for (const MovimentoEstoque& m : movimentos) {
        const Currency dif = m.depois - m.antes;
        if (dif == Currency())
            continue;
        // A plus sign is added for increases because a negative difference already carries its own
        // sign: 10 to 15 shows +5, 10 to 8 shows -2. The texts go through one arg call, which
        // fills them in a single pass, so a "%3" inside a product description is not taken for a
        // placeholder.
        linhas << QStringLiteral("%1 - %2: %3%4 (%5 → %6)")
                      .arg(m.produto)
                      .arg(m.descricao, dif > Currency() ? QStringLiteral("+") : QString(), q3(dif), q3(m.antes), q3(m.depois));
    }
    if (linhas.isEmpty())
        linhas << QStringLiteral("Nenhuma quantidade entrou no estoque.");
    return linhas;
}

// --- product search ----------------------------------------------------------------------------

PesquisaProdutoEntrada::PesquisaProdutoEntrada(TDados& dados, Dialogos& dialogos, int fornecedor, QString produtoFornecedor)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_fornecedor(fornecedor)
    , m_produtoFornecedor(std::move(produtoFornecedor))
{
}

// Reloads the search list by code, bar code or description, as idx says, ordered by the same
// column. A blank text applies no filter and lists the whole product table.
void PesquisaProdutoEntrada::localiza(const QString& texto)
{
    const QString t = texto.toUpper().left(35);
    // A column name cannot be bound as a parameter, so it comes from this fixed list, and the
    // clamp keeps the index inside it: idx 7 is read as 2, DESCRICAO.
    static const char* colunas[] = {"CODIGO", "CODBARRA", "DESCRICAO"};
    const QString coluna = QString::fromLatin1(colunas[std::clamp(idx, 0, 2)]);
    QString sql = QStringLiteral("SELECT CODIGO, CODBARRA, DESCRICAO, GRUPO, PR_VENDA FROM PRODUTO");
    QVariantList p;
    if (!t.trimmed().isEmpty()) {
        // The number is compared as text from its start, so "12" finds 12, 120 and 1234. Bar codes
        // are matched from the start too, while descriptions match anywhere. literalLike goes
        // together with the ESCAPE clause, so a typed % or _ is searched as that character.
        if (idx == 0) {
            sql += QStringLiteral(" WHERE CAST(CODIGO AS VARCHAR(20)) LIKE ? ESCAPE '\\'");
            p << QVariant(QString(literalLike(t.left(10)) + u'%'));
        } else if (idx == 1) {
            sql += QStringLiteral(" WHERE CODBARRA LIKE ? ESCAPE '\\'");
            p << QVariant(QString(literalLike(t) + u'%'));
        } else {
            sql += QStringLiteral(" WHERE DESCRICAO LIKE ? ESCAPE '\\'");
            p << QVariant(QString(u'%' + literalLike(t) + u'%'));
        }
    }
    sql += QStringLiteral(" ORDER BY ") + coluna;
    m_linhas.clear();
    // The chosen position refers to the rows just cleared; kept, it would point at an unrelated
    // product of the new list.
    m_escolhido = -1;
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next())
        m_linhas.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(), cur(q.value(4))});
}

// Records the chosen row; the item itself is linked afterwards by EntradaNFe::pesquisar, which
// reads escolhido().
bool PesquisaProdutoEntrada::vincular(int linha)
{
    // An empty list (or no row) chooses nothing: the dialog stays open.
    if (linha < 0 || linha >= m_linhas.size())
        return false;
    const Linha& l = m_linhas[linha];
    Conexao& c = m_dados.Conexao;
    // Looks for a different supplier code already tied to this product. If there is one, the
    // operator must agree before the old ties are deleted, and a refusal leaves both the ties and
    // the choice as they were.
    const bool outro = c.valor(QStringLiteral("SELECT FIRST 1 1 FROM XMLPRODUTO WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_FORN <> ? "
                                              "AND ID_PRODUTO_LOCAL = ?"),
                               {m_fornecedor, m_produtoFornecedor, l.codigo})
                           .isValid();
    if (outro) {
        if (!m_dialogos.confirmar(QStringLiteral("Produto já está vinculado! Deseja Fazer Novo Vínculo?")))
            return false;
        c.executar(QStringLiteral("DELETE FROM XMLPRODUTO WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_FORN <> ? AND ID_PRODUTO_LOCAL = ?"),
                   {m_fornecedor, m_produtoFornecedor, l.codigo});
    }
    m_escolhido = linha;
    return true;
}

// --- the import --------------------------------------------------------------------------------

EntradaNFe::EntradaNFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Loads the company's settings and the most recent document this user has staged for this company,
// so an import left halfway is picked up again. A company that is not found leaves the default
// settings.
void EntradaNFe::abrir()
{
    Conexao& c = m_dados.Conexao;
    QSqlQuery e = c.executar(QStringLiteral("SELECT UF, LUCRO_PADRAO, RATEAR_FRETE, AUTO_CADASTRO_PRODUTO FROM EMPRESA WHERE CODIGO = ?"),
                             {m_dados.idEmpresa});
    m_empresa = {};
    if (e.next()) {
        m_empresa.uf = e.value(0).toString();
        m_empresa.lucroPadrao = cur(e.value(1));
        m_empresa.ratearFrete = e.value(2).toString().trimmed() == QLatin1String("S");
        m_empresa.autoCadastro = e.value(3).toString().trimmed() == QLatin1String("S");
    }
    // MAX over no rows gives NULL, turned into 0, which carregar takes as "no document".
    const QVariant m = c.valor(QStringLiteral("SELECT MAX(CODIGO) FROM XML_MASTER WHERE EMPRESA = ? AND FK_USUARIO = ?"),
                               {m_dados.idEmpresa, m_dados.idUsuario});
    carregar(m.isNull() ? 0 : m.toInt());
}

// Refills the header, items and duplicates from the staging tables. Memory is cleared first, so a
// number of zero, an unknown one or one of another company leaves an empty document; finalizar
// calls it with 0 for exactly that. The supplier comes through a LEFT JOIN, so a missing register
// entry does not hide the document.
void EntradaNFe::carregar(int master)
{
    m_cab = {};
    m_itens.clear();
    m_dups.clear();
    if (master <= 0)
        return;
    Conexao& c = m_dados.Conexao;
    QSqlQuery q = c.executar(
        QStringLiteral("SELECT m.CODIGO, m.ID_FORNECEDOR, p.RAZAO, p.CNPJ, p.UF, m.CRT_EMISSOR, m.DATA_ENTRADA, m.DATA_EMISSAO_NF, "
                       "m.NOTA_FISCAL, m.MODELO, m.SERIE, m.CHAVE, m.CFOP, m.XML, m.SUB_TOTAL, m.FRETE, m.SEGURO, m.OUTRAS_DESPESAS, "
                       "m.DESCONTO, m.TOTAL, m.BASE_ICMS, m.TOTAL_ICMS, m.BASE_ST, m.TOTAL_ST, m.TOTAL_IPI, m.TOTAL_PIS, m.TOTAL_COFINS, "
                       "m.BASE_PIS, m.BASE_COFINS, m.BASE_IPI, m.BASE_FCP FROM XML_MASTER m LEFT JOIN PESSOA p ON p.CODIGO = m.ID_FORNECEDOR "
                       "WHERE m.CODIGO = ? AND m.EMPRESA = ?"),
        {master, m_dados.idEmpresa});
    if (!q.next())
        return;
    auto& h = m_cab;
    h.codigo = q.value(0).toInt();
    h.fornecedor = q.value(1).toInt();
    h.nomeFornecedor = q.value(2).toString();
    h.cnpjFornecedor = q.value(3).toString();
    h.ufFornecedor = q.value(4).toString();
    h.crtEmissor = q.value(5).toInt();
    h.dataEntrada = q.value(6).toDate();
    h.dataEmissao = q.value(7).toDate();
    h.notaFiscal = q.value(8).toString();
    h.modelo = q.value(9).toString();
    h.serie = q.value(10).toString();
    h.chave = q.value(11).toString();
    h.cfop = q.value(12).toString();
    h.xml = q.value(13).toString();
    // The pointers follow the SELECT from column 14 (SUB_TOTAL) to column 30 (BASE_FCP). A column
    // added or moved in one place has to be moved in the other, or amounts land in the wrong
    // fields without an error.
    Currency* campos[] = {&h.subTotal, &h.frete, &h.seguro, &h.outrasDespesas, &h.desconto, &h.total, &h.baseIcms, &h.totalIcms,
                          &h.baseSt, &h.totalSt, &h.totalIpi, &h.totalPis, &h.totalCofins, &h.basePis, &h.baseCofins, &h.baseIpi,
                          &h.baseFcp};
    for (int i = 0; i < 17; ++i)
        *campos[i] = cur(q.value(14 + i));

    QSqlQuery d = c.executar(
        QStringLiteral("SELECT CODIGO, ID_PRODUTO_FOR, REFERENCIA, DESCRICAO_FORNECEDOR, DESCRICAO_LOCAL, CODBARRA, NCM, CEST, CFOP, CFOP_E, "
                       "ID_PRODUTO_LOC, FK_GRUPO, UND_E, UND_S, CST_E, CST_ICMS, CSOSN, CST_IPI, CST_PIS, CST_COFINS, CHECAR, "
                       "QUANT_E, EMBALAGEM, QUANT_S, QTD_TOTAL, PRECO_E, VL_ITEM, PRECO_S, PRECO_C_DESCONTO, FRETE, SEGURO, DESPESAS, "
                       "DESCONTO, BASE_ICMS, ALIQ_ICMS, VL_ICMS, REDBC, BASE_ST, ALIQ_ST, VL_ST, BASE_IPI, ALIQ_IPI, VL_IPI, BASE_PIS, "
                       "ALIQ_PIS, VL_PIS, BASE_COFINS, ALIQ_COFINS, VL_COFINS, VFCP, PRECO_CUSTO, PR_ANTERIOR, PR_MARGEM, PR_SUGESTAO, "
                       "PR_VENDA_ANTERIOR, PR_VENDA FROM XML_DETAIL WHERE FK_XML_MASTER = ? AND FKEMPRESA = ? ORDER BY CODIGO"),
        {master, m_dados.idEmpresa});
    while (d.next()) {
        ItemEntrada it;
        it.codigo = d.value(0).toInt();
        // Columns 1 to 9 in SELECT order. The two numeric codes follow at 10 and 11, the short
        // texts at 12 to 20 and the amounts from 21 on; these offsets are what ties the query to
        // the arrays.
        QString* textos[] = {&it.idProdutoFor, &it.referencia, &it.descricaoFornecedor, &it.descricaoLocal, &it.codbarra, &it.ncm,
                             &it.cest, &it.cfop, &it.cfopE};
        for (int i = 0; i < 9; ++i)
            *textos[i] = d.value(1 + i).toString();
        // NULL reads as 0, and 0 is how an unlinked item looks in memory; gravarItemSql turns it
        // back into NULL.
        it.idProdutoLoc = d.value(10).toInt();
        it.fkGrupo = d.value(11).toInt();
        QString* textos2[] = {&it.undE, &it.undS, &it.cstE, &it.cstIcms, &it.csosn, &it.cstIpi, &it.cstPis, &it.cstCofins, &it.checar};
        for (int i = 0; i < 9; ++i)
            *textos2[i] = d.value(12 + i).toString().trimmed();
        // Thirty-five amounts from column 21 (QUANT_E) to 55 (PR_VENDA), in SELECT order. They are
        // put straight into the fields rather than through the definir methods, which would
        // recalculate prices and undo what the operator had typed.
        Currency* vals[] = {&it.quantE, &it.embalagem, &it.quantS, &it.qtdTotal, &it.precoE, &it.vlItem, &it.precoS,
                            &it.precoCDesconto, &it.frete, &it.seguro, &it.despesas, &it.desconto, &it.baseIcms, &it.aliqIcms,
                            &it.vlIcms, &it.redBc, &it.baseSt, &it.aliqSt, &it.vlSt, &it.baseIpi, &it.aliqIpi, &it.vlIpi,
                            &it.basePis, &it.aliqPis, &it.vlPis, &it.baseCofins, &it.aliqCofins, &it.vlCofins, &it.vfcp,
                            &it.precoCusto, &it.prAnterior, &it.prMargem, &it.prSugestao, &it.prVendaAnterior, &it.prVenda};
        for (int i = 0; i < 35; ++i)
            *vals[i] = cur(d.value(21 + i));
        m_itens.append(it);
    }
    QSqlQuery u = c.executar(QStringLiteral("SELECT DATA_VENCIMENTO, DOCUMENTO, VALOR FROM XML_DUPLICATA WHERE FK_XML_MASTER = ? ORDER BY CODIGO"),
                             {master});
    while (u.next())
        m_dups.append({u.value(0).toDate(), u.value(1).toString(), cur(u.value(2))});
}

// Imports either the text handed over (jaLeuXml) or a file the operator picks after confirming.
// Business and database errors end here as a message and a false result, so callers see true just
// when the document was staged; exceptions of other types pass through.
bool EntradaNFe::importar(bool jaLeuXml, const QString& xml)
{
    QString texto = xml;
    if (!jaLeuXml) {
        if (!m_dialogos.confirmar(QStringLiteral("Deseja Importar Novo XML?")))
            return false;
        const auto arquivo = m_dialogos.abrirArquivo(QStringLiteral("Importar XML"), QStringLiteral("Xml (*.xml *.Xml *.XML);;Todos (*)"));
        if (!arquivo || arquivo->isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Arquivo inválido!"));
            return false;
        }
        QFile f(*arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            m_dialogos.mensagem(QStringLiteral("Arquivo inválido!"));
            return false;
        }
        texto = QString::fromUtf8(f.readAll());
    }
    try {
        return importarXml(texto);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return false;
    }
    return true;
}

// Checks the document, asks the operator where a decision is needed, and then stages it in one
// transaction. Returns false when the operator declines a question and throws when the document is
// refused or the database fails. The questions come before the transaction opens, so no lock waits
// on an open dialog.
bool EntradaNFe::importarXml(const QString& xml)
{
    // Read first by the parser for outside documents: a DOCTYPE or a malformed text stops here.
    QString erroXml;
    if (!LerXmlExterno(xml.toUtf8(), &erroXml))
        throw Erro(QStringLiteral("O arquivo não é uma NF-e válida!\r\n") + erroXml.trimmed());
    TNFe nfe;
    bool lido = false;
    try {
        lido = nfe.SetXMLString(xml);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("O arquivo não é uma NF-e válida!\r\n") + e.mensagem());
    }
    // Well-formed XML can still be something else: without an issuer document or without items
    // there is no purchase to stage.
    if (!lido || nfe.Emit.CNPJCPF.trimmed().isEmpty() || nfe.Det.Count() == 0)
        throw Erro(QStringLiteral("O arquivo não é uma NF-e válida!"));
    QString detalhe;
    // A signature that fails ends the import with no way round it; a missing one leaves the choice
    // to the operator.
    switch (conferirAssinaturaNFe(xml, &detalhe)) {
    case AssinaturaNFe::Confere: break;
    case AssinaturaNFe::NaoConfere: throw Erro(mensagemAssinaturaNaoConfere(detalhe));
    case AssinaturaNFe::Ausente:
        if (!m_dialogos.confirmar(perguntaSemAssinatura()))
            return false;
        break;
    }
    // Goods bought by someone else are not this shop's purchase: the owner decides, knowing whose.
    if (const auto alheio = destinatarioAlheio(m_dados, nfe);
        alheio
        && !m_dialogos.confirmar(QStringLiteral("Esta NF-e não foi emitida para esta empresa.\r\nDestinatário: %1.\r\n\r\n"
                                                "Deseja importá-la mesmo assim?")
                                     .arg(*alheio)))
        return false;

    Conexao& c = m_dados.Conexao;
    EmpresaEntrada empresa;
    int master = 0;
    QMap<QString, QString> unidades; // code -> description
    try {
        // Statements prepared once for the whole document, not once per item.
        Transacao t(c, ModoTransacao::Preparadas);
        // Reads the settings and the previous staging inside the transaction, so LimpaXML below
        // removes the document m_cab really points at, and a later failure brings that document
        // back.
        abrir();
        empresa = m_empresa;
        // The document staged before goes with the new one: one staging per company and user.
        if (m_cab.codigo > 0)
            LimpaXML();
        const bool simples = nfe.Emit.CRT == TpcnCRT::crtSimplesNacional;

        // The supplier, by its punctuated document, created from the issuer when unknown.
        const QString doc = nfe.Emit.CNPJCPF.trimmed();
        // PESSOA is searched by the document with its punctuation, so the bare digits from the XML
        // are formatted first: eleven as a CPF, otherwise as a CNPJ.
        const QString formatado = doc.size() == 11 ? rotinas::FormataCPF(doc) : rotinas::FormataCnpj(doc);
        // When several people share the document, the lowest code is taken, so repeated imports
        // settle on the same supplier. The same query runs again after the supplier is created, to
        // learn its new code.
        QVariant forn = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PESSOA WHERE CNPJ = ? ORDER BY CODIGO"), {formatado});
        if (!forn.isValid()) {
            Dataset p(c);
            p.setSql(QStringLiteral("SELECT * FROM PESSOA WHERE CODIGO = -1"));
            p.setTabela(QStringLiteral("PESSOA"));
            p.abrir();
            pessoas::TControllerPessoa::ImportaFromXML(m_dados, p, nfe.Emit);
            forn = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PESSOA WHERE CNPJ = ? ORDER BY CODIGO"), {formatado});
        }
        const int fornecedor = forn.toInt();
        const QString ufForn = c.valor(QStringLiteral("SELECT UF FROM PESSOA WHERE CODIGO = ?"), {fornecedor}).toString();
        // The entry CFOP depends on the supplier's registered state, not the one in the XML, so a
        // state corrected in the register is respected.
        const QString cfop = cfopEntrada(ufForn, empresa.uf);

        master = m_dados.Numerador(QStringLiteral("XML_MASTER"));
        const TICMSTot& tot = nfe.Total.ICMSTot;
        // CRT_EMISSOR is the enum value plus one; preencherProdutoNovo later compares the stored
        // number with 3. The PIS, COFINS and IPI bases go in as 0 because they are summed from the
        // items and written after the loop. The XML is kept whole and later copied to the
        // purchase.
        c.executar(
            QStringLiteral("INSERT INTO XML_MASTER (CODIGO, EMPRESA, FK_USUARIO, ID_FORNECEDOR, CRT_EMISSOR, DATA_ENTRADA, DATA_EMISSAO_NF, "
                           "NOTA_FISCAL, MODELO, SERIE, CHAVE, CFOP, XML, SUB_TOTAL, FRETE, SEGURO, OUTRAS_DESPESAS, DESCONTO, TOTAL, "
                           "BASE_ICMS, TOTAL_ICMS, BASE_ST, TOTAL_ST, TOTAL_IPI, TOTAL_PIS, TOTAL_COFINS, BASE_PIS, BASE_COFINS, BASE_IPI, "
                           "BASE_FCP) VALUES (?, ?, ?, ?, ?, CURRENT_DATE, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?)"),
            {master, m_dados.idEmpresa, m_dados.idUsuario, fornecedor, static_cast<int>(nfe.Emit.CRT) + 1, nfe.Ide.dEmi.date(),
             corte(QString::number(nfe.Ide.nNF), 20), corte(QString::number(nfe.Ide.modelo), 2),
             corte(QString::number(nfe.Ide.serie), 3), textoOuNulo(corte(nfe.procNFe.chNFe.trimmed(), 44)), cfop, xml,
             dec(tot.vProd, 2), dec(tot.vFrete, 2), dec(tot.vSeg, 2), dec(tot.vOutro, 2), dec(tot.vDesc, 2), dec(tot.vNF, 2),
             dec(tot.vBC, 2), dec(tot.vICMS, 2), dec(tot.vBCST, 2), dec(tot.vST, 2), dec(tot.vIPI, 2), dec(tot.vPIS, 2),
             dec(tot.vCOFINS, 2), dec(tot.vFCP, 4)});

        // The item keys are reserved in a single call, one per item, and chaves[i] belongs to item
        // i.
        const QList<int> chaves = m_dados.Numeradores(QStringLiteral("XML_DETAIL"), nfe.Det.Count());
        Currency somaPis, somaCofins, somaIpi;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const TDetCollectionItem& det = nfe.Det[i];
            const TProd& pr = det.Prod;
            const TImposto& im = det.Imposto;
            ItemEntrada it;
            it.codigo = chaves[i];
            it.cfopE = cfop;
            it.idProdutoFor = corte(pr.cProd, 20);
            it.cfop = corte(pr.CFOP, 4);
            it.descricaoFornecedor = corte(pr.xProd.toUpper(), 100);
            it.descricaoLocal = corte(pr.xProd.toUpper(), 50);
            it.undE = it.undS = corte(pr.uCom.toUpper(), 3);
            it.referencia = corte(pr.cProd.toUpper(), 20);
            it.quantE = col4(pr.qCom);
            it.fkGrupo = 0;
            it.prMargem = col4(empresa.lucroPadrao);
            it.embalagem = col4(pr.qCom);
            it.cest = corte(pr.CEST, 8);
            it.precoE = col4(Currency::fromDouble(pr.vUnCom));
            it.vlItem = col2(pr.vProd);
            it.codbarra = corte(pr.cEAN, 20);
            // Starting point for an item with no remembered link: one sale unit per purchase unit.
            // With 12 bought at 5.00, quantS is 1 and embalagem 12, so the total is 12. The next
            // call then puts the document's own unit price in place of the one divided out of the
            // item value.
            it.definirQuantS(Currency::fromInt(1), empresa);
            it.definirPrecoS(it.precoE, empresa);
            // Looks up what was learned on earlier imports: the product this company linked to
            // this supplier's code, with its sale unit, group, CFOP and conversion.
            QSqlQuery l = c.executar(QStringLiteral("SELECT FIRST 1 ID_PRODUTO_LOCAL, CFOP, UN_S, FK_GRUPO, QTD_S FROM XMLPRODUTO "
                                                    "WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_FORN = ? AND FKEMPRESA = ?"),
                                     {fornecedor, pr.cProd, m_dados.idEmpresa});
            if (l.next()) {
                const int produto = l.value(0).toInt();
                QSqlQuery pq = c.executar(QStringLiteral("SELECT DESCRICAO, PR_CUSTO, MARGEM, PR_VENDA FROM PRODUTO WHERE CODIGO = ?"), {produto});
                // A link to a product that no longer exists is passed over, and the item stays
                // unlinked for the operator to solve.
                if (pq.next()) {
                    it.vincular(produto, cur(pq.value(1)), Currency::fromDouble(pq.value(2).toDouble()), cur(pq.value(3)), empresa);
                    it.descricaoLocal = corte(pq.value(0).toString(), 50);
                    // A CFOP remembered for this product replaces the one derived from the states;
                    // an empty one leaves the derived one in place.
                    if (!l.value(1).isNull() && !l.value(1).toString().isEmpty())
                        it.cfopE = l.value(1).toString();
                    it.undS = l.value(2).toString();
                    it.fkGrupo = l.value(3).toInt();
                    // The remembered conversion turns purchase units into stock units: 10 boxes
                    // with QTD_S 12 make 120 units, and an item value of 240.00 then gives a unit
                    // cost of 2.0000.
                    it.definirQuantS(cur(l.value(4)), empresa);
                    if (it.qtdTotal > Currency())
                        it.definirPrecoS(naColuna(DecimalExato(it.vlItem).dividido(DecimalExato(it.qtdTotal)), 4), empresa);
                }
            }
            it.ncm = corte(pr.NCM, 10);
            it.frete = col2(pr.vFrete);
            it.seguro = col2(pr.vSeg);
            it.despesas = col2(pr.vOutro);
            it.desconto = col2(pr.vDesc);
            it.precoCDesconto = col4(it.precoE - it.desconto);
            // The CSOSN is read for a Simples issuer and passed empty for others, so a default
            // value of the parsed field cannot be mistaken for a declared one.
            const SituacaoIcms s = situacaoIcmsEntrada(simples, OrigToStr(im.ICMS.orig), CSTICMSToStr(im.ICMS.CST),
                                                       simples ? CSOSNIcmsToStr(im.ICMS.CSOSN) : QString(), im.ICMS.vICMS);
            it.cstE = s.cstE;
            it.cstIcms = s.cstIcms;
            it.csosn = s.csosn;
            it.baseIcms = col2(im.ICMS.vBC);
            it.vlIcms = col2(im.ICMS.vICMS);
            it.aliqIcms = col2(im.ICMS.pICMS);
            it.cstIpi = CSTIPIToStr(im.IPI.CST);
            it.baseIpi = col2(im.IPI.vBC);
            it.vlIpi = col2(im.IPI.vIPI);
            it.aliqIpi = col2(im.IPI.pIPI);
            it.cstPis = CSTPISToStr(im.PIS.CST);
            it.basePis = col2(im.PIS.vBC);
            it.vlPis = col2(im.PIS.vPIS);
            it.aliqPis = col2(im.PIS.pPIS);
            it.cstCofins = CSTCOFINSToStr(im.COFINS.CST);
            it.baseCofins = col2(im.COFINS.vBC);
            it.aliqCofins = col2(im.COFINS.pCOFINS);
            it.vlCofins = col2(im.COFINS.vCOFINS);
            it.redBc = col2(im.ICMS.pRedBC);
            it.aliqSt = col2(im.ICMS.pICMSST);
            it.baseSt = col2(im.ICMS.vBCST);
            it.vlSt = col2(im.ICMS.vICMSST);
            it.qtdTotal = naColuna(DecimalExato(it.quantS) * DecimalExato(it.embalagem), 4);
            // gravarItemSql writes the item under m_cab.codigo, and m_cab still describes the
            // earlier staging at this point. Without these two lines the rows would be attached to
            // the wrong document.
            m_cab.fornecedor = fornecedor;
            m_cab.codigo = master;
            // A linked item takes the product's description, so it never needs a check; the link
            // it came from already holds what the item says.
            it.checar = it.idProdutoLoc > 0 ? QStringLiteral("N") : QStringLiteral("S");
            gravarItemSql(it, true);
            somaPis += it.basePis;
            somaCofins += it.baseCofins;
            somaIpi += it.baseIpi;

            // The purchase unit for the unit register (after the staging): its first two letters
            // as the code.
            const QString und = pr.uCom.toUpper();
            if (const QString codigoUnd = und.left(2); !codigoUnd.isEmpty() && !unidades.contains(codigoUnd))
                unidades.insert(codigoUnd, corte(und, 30));
        }
        // Now that the items have been gone through, the three bases inserted as 0 receive their
        // sums.
        c.executar(QStringLiteral("UPDATE XML_MASTER SET BASE_PIS = ?, BASE_COFINS = ?, BASE_IPI = ? WHERE CODIGO = ?"),
                   {dec(somaPis, 2), dec(somaCofins, 2), dec(somaIpi, 2), master});
        const QList<int> chavesDup = m_dados.Numeradores(QStringLiteral("XML_DUPLICATA"), nfe.Cobr.Dup.Count());
        for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
            const auto& d = nfe.Cobr.Dup[i];
            c.executar(QStringLiteral("INSERT INTO XML_DUPLICATA (CODIGO, FK_XML_MASTER, DATA_VENCIMENTO, DOCUMENTO, VALOR) VALUES (?, ?, ?, ?, ?)"),
                       {chavesDup[i], master, d.dVenc.date(), corte(d.nDup, 20), dec(d.vDup, 4)});
        }
        // Reads back the stored rows so that RatearCusto finds the new totals in m_cab and the new
        // items in m_itens. The spreading belongs to the same transaction: a failure there undoes
        // the staging too.
        carregar(master);
        if (empresa.ratearFrete)
            RatearCusto();
        t.commit();
    } catch (...) {
        // Nothing was kept: the screen shows again what the database holds.
        try {
            // The transaction object was destroyed on the way to this handler, so abrir reads the
            // state from before the import. Its own failure is swallowed so that the rethrow below
            // still reports the first error.
            abrir();
        } catch (...) {
        }
        throw;
    }
    m_empresa = empresa;
    // Units missing from the register, each written on its own: two terminals staging documents
    // of the same unit at once race for its code, and the one refused by the key finds the unit
    // the other registered, rather than losing its staging.
    for (auto u = unidades.cbegin(); u != unidades.cend(); ++u) {
        if (c.valor(QStringLiteral("SELECT 1 FROM UNIDADE WHERE CODIGO = ?"), {u.key()}).isValid())
            continue;
        try {
            c.executar(QStringLiteral("INSERT INTO UNIDADE (CODIGO, DESCRICAO, FK_USUARIO) VALUES (?, ?, ?)"),
                       {u.key(), u.value(), m_dados.idUsuario});
        } catch (const ErroBanco& e) {
            // A duplicate key or an update conflict means another terminal is registering the same
            // unit, and the loop goes on. Other database errors are passed on, although the
            // document is already committed by then.
            if (!e.duplicado() && !e.conflito())
                throw;
        }
    }
    carregar(master);
    return true;
}

// Writes the whole item to XML_DETAIL under the current m_cab.codigo. It opens no transaction, so
// callers that pair it with other writes open one. With novo the CHECAR value set by the import is
// kept; on a rewrite it is worked out afresh, and an unlinked item gets 'S'.
void EntradaNFe::gravarItemSql(const ItemEntrada& it, bool novo)
{
    Conexao& c = m_dados.Conexao;
    // CHECAR: 'N' when the staged description or bar code matches the linked product's.
    QString checar = novo ? it.checar : QStringLiteral("S");
    if (!novo && it.idProdutoLoc > 0) {
        // An empty bar code is left out of the comparison, since two products without one would
        // otherwise look like the same article.
        QSqlQuery p = c.executar(QStringLiteral("SELECT DESCRICAO, CODBARRA FROM PRODUTO WHERE CODIGO = ?"), {it.idProdutoLoc});
        if (p.next() && (p.value(0).toString() == it.descricaoLocal || (!it.codbarra.isEmpty() && p.value(1).toString() == it.codbarra)))
            checar = QStringLiteral("N");
    }
    // The values follow the column list one for one, so a new column needs its place in the list,
    // a question mark and a value at the same position. An unlinked item (idProdutoLoc 0) is
    // written as NULL, and finalizar counts those NULLs to refuse a document with items still to
    // link.
    c.executar(
        QStringLiteral("%1 INTO XML_DETAIL (CODIGO, FK_XML_MASTER, FKEMPRESA, ID_PRODUTO_FOR, REFERENCIA, DESCRICAO_FORNECEDOR, "
                       "DESCRICAO_LOCAL, CODBARRA, NCM, CEST, CFOP, CFOP_E, ID_PRODUTO_LOC, FK_GRUPO, QUANT_E, UND_E, EMBALAGEM, QUANT_S, "
                       "UND_S, QTD_TOTAL, PRECO_E, VL_ITEM, PRECO_S, PRECO_C_DESCONTO, FRETE, SEGURO, DESPESAS, DESCONTO, CST_E, CST_ICMS, "
                       "CSOSN, BASE_ICMS, ALIQ_ICMS, VL_ICMS, REDBC, BASE_ST, ALIQ_ST, VL_ST, CST_IPI, BASE_IPI, ALIQ_IPI, VL_IPI, CST_PIS, "
                       "BASE_PIS, ALIQ_PIS, VL_PIS, CST_COFINS, BASE_COFINS, ALIQ_COFINS, VL_COFINS, VFCP, CHECAR, PRECO_CUSTO, PR_ANTERIOR, "
                       "PR_MARGEM, PR_SUGESTAO, PR_VENDA_ANTERIOR, PR_VENDA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) %2")
            // A new item is inserted (a key already taken fails rather than overwrite a row).
            .arg(novo ? QStringLiteral("INSERT") : QStringLiteral("UPDATE OR INSERT"),
                 novo ? QString() : QStringLiteral("MATCHING (CODIGO)")),
        {it.codigo, m_cab.codigo, m_dados.idEmpresa, corte(it.idProdutoFor, 20), corte(it.referencia, 20),
         corte(it.descricaoFornecedor, 100), corte(it.descricaoLocal, 50), corte(it.codbarra, 20), corte(it.ncm, 10),
         corte(it.cest, 8), corte(it.cfop, 4), corte(it.cfopE, 4),
         it.idProdutoLoc > 0 ? QVariant(it.idProdutoLoc) : QVariant(QMetaType::fromType<int>()), it.fkGrupo, dec(it.quantE),
         corte(it.undE, 3), dec(it.embalagem), dec(it.quantS), corte(it.undS, 3), dec(it.qtdTotal), dec(it.precoE),
         dec(it.vlItem, 2), dec(it.precoS), dec(it.precoCDesconto), dec(it.frete, 2), dec(it.seguro, 2), dec(it.despesas, 2),
         dec(it.desconto, 2), corte(it.cstE, 4), corte(it.cstIcms, 3), textoOuNulo(corte(it.csosn, 3)), dec(it.baseIcms, 2),
         dec(it.aliqIcms, 2), dec(it.vlIcms, 2), dec(it.redBc, 2), dec(it.baseSt, 2), dec(it.aliqSt, 2), dec(it.vlSt, 2),
         corte(it.cstIpi, 3), dec(it.baseIpi, 2), dec(it.aliqIpi, 2), dec(it.vlIpi, 2), corte(it.cstPis, 3), dec(it.basePis, 2),
         dec(it.aliqPis, 2), dec(it.vlPis, 2), corte(it.cstCofins, 3), dec(it.baseCofins, 2), dec(it.aliqCofins, 2),
         dec(it.vlCofins, 2), dec(it.vfcp), checar, dec(it.precoCusto), dec(it.prAnterior), dec(it.prMargem), dec(it.prSugestao),
         dec(it.prVendaAnterior), dec(it.prVenda, 2)});
}

// Remembers which product a supplier's code stands for, so the next import links the item by
// itself. The key is supplier, supplier code and company. Items without a product have nothing to
// remember and are skipped. The conversion is stored as 1 purchase unit (QTD_E) to quantS sale
// units (QTD_S).
void EntradaNFe::CadastraXMLProduto(const ItemEntrada& it)
{
    if (it.idProdutoLoc <= 0)
        return;
    Conexao& c = m_dados.Conexao;
    const QVariant existe = c.valor(QStringLiteral("SELECT FIRST 1 ID_PRODUTO_LOCAL FROM XMLPRODUTO WHERE ID_FORNECEDOR = ? AND "
                                                   "ID_PRODUTO_FORN = ? AND FKEMPRESA = ?"),
                                    {m_cab.fornecedor, it.idProdutoFor, m_dados.idEmpresa});
    if (existe.isValid()) {
        // The product of a remembered link stays; its units, group and CFOP follow the item.
        c.executar(QStringLiteral("UPDATE XMLPRODUTO SET UN_E = ?, UN_S = ?, FK_GRUPO = ?, CFOP = ?, QTD_E = 1, QTD_S = ? "
                                  "WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_FORN = ? AND FKEMPRESA = ?"),
                   {corte(it.undE, 3), corte(it.undS, 3), it.fkGrupo, corte(it.cfopE, 4), dec(it.quantS, 2), m_cab.fornecedor,
                    it.idProdutoFor, m_dados.idEmpresa});
    } else {
        c.executar(QStringLiteral("INSERT INTO XMLPRODUTO (ID_PRODUTO_LOCAL, ID_FORNECEDOR, ID_PRODUTO_FORN, FKEMPRESA, UN_E, UN_S, QTD_E, "
                                  "QTD_S, FK_GRUPO, CFOP) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                   {it.idProdutoLoc, m_cab.fornecedor, it.idProdutoFor, m_dados.idEmpresa, corte(it.undE, 3), corte(it.undS, 3),
                    dec(it.quantS, 2), it.fkGrupo, corte(it.cfopE, 4)});
    }
}

// Saves the item and its remembered link together: both are written or neither is. linha is not
// checked here, so the setters below must be given a position that exists in m_itens.
void EntradaNFe::gravarItem(int linha)
{
    Transacao t(m_dados.Conexao);
    gravarItemSql(m_itens[linha]);
    CadastraXMLProduto(m_itens[linha]);
    t.commit();
}

// Like the setters that follow, changes the item in memory and stores it at once, so the staging
// holds the edit if the screen is closed. A new quantS moves the total, the unit cost, the
// suggestion and the sale price along with it.
void EntradaNFe::definirQuantS(int linha, Currency v)
{
    m_itens[linha].definirQuantS(v, m_empresa);
    gravarItem(linha);
}
// Recalculates the suggestion and the sale price as well, so a sale price typed by hand has to be
// entered after the cost, not before it.
void EntradaNFe::definirPrecoS(int linha, Currency v)
{
    m_itens[linha].definirPrecoS(v, m_empresa);
    gravarItem(linha);
}
void EntradaNFe::definirMargem(int linha, Currency v)
{
    m_itens[linha].definirMargem(v);
    gravarItem(linha);
}
// Sets the sale price alone; the suggestion and the margin keep their values, so the screen can
// show what was suggested beside what was chosen.
void EntradaNFe::definirPrVenda(int linha, Currency v)
{
    m_itens[linha].prVenda = col2(v);
    gravarItem(linha);
}
void EntradaNFe::definirUnidadeVenda(int linha, const QString& und)
{
    m_itens[linha].undS = corte(und.toUpper(), 3);
    gravarItem(linha);
}
void EntradaNFe::definirCfop(int linha, const QString& cfop)
{
    m_itens[linha].cfopE = corte(cfop, 4);
    gravarItem(linha);
}
void EntradaNFe::definirDescricao(int linha, const QString& descricao)
{
    m_itens[linha].descricaoLocal = corte(descricao.toUpper(), 50);
    gravarItem(linha);
}
// Changes the CFOP of the document and leaves cfopE of the items alone, which definirCfop sets one
// by one. A blank value is stored as NULL, and finalizar will not go on until it is filled.
void EntradaNFe::definirCfopEntrada(const QString& cfop)
{
    m_cab.cfop = corte(cfop.trimmed(), 4);
    m_dados.Conexao.executar(QStringLiteral("UPDATE XML_MASTER SET CFOP = ? WHERE CODIGO = ?"), {textoOuNulo(m_cab.cfop), m_cab.codigo});
}
// This date becomes DTENTRADA of the purchase; if it is invalid when the purchase is written,
// inserirCompra uses the current day.
void EntradaNFe::definirDataEntrada(const QDate& d)
{
    m_cab.dataEntrada = d;
    m_dados.Conexao.executar(QStringLiteral("UPDATE XML_MASTER SET DATA_ENTRADA = ? WHERE CODIGO = ?"), {d, m_cab.codigo});
}

// Negative numbers become 0, which cadastrar reads as "no group chosen".
void EntradaNFe::definirGrupo(int linha, int grupo)
{
    m_itens[linha].fkGrupo = std::max(grupo, 0);
    gravarItem(linha);
}

QList<std::pair<QString, QString>> EntradaNFe::cfopsEntrada() const
{
    QList<std::pair<QString, QString>> l;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM CFOP WHERE ATIVO = 'S' AND TIPO = 'E' ORDER BY CODIGO"));
    while (q.next())
        l.append({q.value(0).toString(), q.value(1).toString()});
    return l;
}

// Groups with no company are shared, so they are offered beside the company's own.
QList<std::pair<int, QString>> EntradaNFe::grupos() const
{
    QList<std::pair<int, QString>> l;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM GRUPO WHERE EMPRESA = ? OR EMPRESA IS NULL ORDER BY DESCRICAO"), {m_dados.idEmpresa});
    while (q.next())
        l.append({q.value(0).toInt(), q.value(1).toString()});
    return l;
}

// Gives the code of the product to open for editing, or 0 when nothing should open: no such row,
// an item not linked yet, or a user without the right. Just the last case shows a message. A right
// absent from the map counts as denied.
int EntradaNFe::produtoParaAlterar(int linha)
{
    if (linha < 0 || linha >= m_itens.size() || m_itens[linha].idProdutoLoc <= 0)
        return 0;
    if (!direitosDeVer(m_dados, m_dados.idUsuario).value(QStringLiteral("MNProdutos"), false)) {
        m_dialogos.mensagem(QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"), Dialogos::Tipo::Aviso);
        return 0;
    }
    return m_itens[linha].idProdutoLoc;
}

// Fills the dataset for a new product from the staged item without saving it. The stock quantities
// start at 0.
void EntradaNFe::preencherProdutoNovo(Dataset& p, const ItemEntrada& it) const
{
    p.definir(QStringLiteral("EFISCAL"), QStringLiteral("S"));
    p.definir(QStringLiteral("PR_CUSTO"), it.precoS);
    p.definir(QStringLiteral("PR_CUSTO2"), it.precoS);
    p.definir(QStringLiteral("PR_VENDA"), it.prVenda);
    // No cost, no margin to speak of (rather than a division by zero).
    p.definir(QStringLiteral("MARGEM"), it.precoS > Currency() ? (it.prVenda.toDouble() / it.precoS.toDouble() - 1.0) * 100.0 : 0.0);
    p.definir(QStringLiteral("DESCRICAO"), it.descricaoLocal);
    p.definir(QStringLiteral("CODBARRA"), textoOuNulo(it.codbarra));
    p.definir(QStringLiteral("REFERENCIA"), textoOuNulo(it.referencia));
    p.definir(QStringLiteral("ULTFORN"), m_cab.fornecedor);
    p.definir(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    p.definir(QStringLiteral("DATA_PRECO"), QDate::currentDate());
    p.definir(QStringLiteral("GRUPO"), it.fkGrupo);
    p.definir(QStringLiteral("UNIDADE_COMPRA"), textoOuNulo(it.undE));
    p.definir(QStringLiteral("UNIDADE"), textoOuNulo(it.undS));
    p.definir(QStringLiteral("FATOR_CONVERSAO"), dec(it.quantS, 3));
    p.definir(QStringLiteral("CEST"), textoOuNulo(it.cest));
    p.definir(QStringLiteral("NCM"), textoOuNulo(it.ncm));
    for (const char* c : {"QTD_ATUAL", "QTD_FISCAL", "E_MEDIO"})
        p.definir(QString::fromLatin1(c), 0);
    p.definir(QStringLiteral("QTD_MIN"), 10);
    // The company's tax data for the item's situation: from the CST for a normal-regime issuer,
    // from the CSOSN otherwise.
    const QChar situacao = m_cab.crtEmissor == 3 ? rotinas::CstToTributacao(it.cstIcms) : rotinas::CsosnToTributacao(it.csosn);
    if (p.temCampo(QStringLiteral("SITUACAO_TRIBUTARIA")))
        p.definir(QStringLiteral("SITUACAO_TRIBUTARIA"), QString(situacao));
    // Loads the tax data for that situation. The CSOSN and CFOP settings come after this call so
    // that they are the last values written to those fields.
    TControllerProduto::CarregaDadosTributacao(m_dados, p, QString(situacao));
    p.definir(QStringLiteral("CSOSN"), it.csosn.isEmpty() ? m_dados.Conexao.valor(QStringLiteral("SELECT CSOSN FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}) : QVariant(it.csosn));
    // The supplier sold under tax substitution, so the product is resold with CFOP 5405 and CSOSN
    // 500, whatever the item or the company's default said. CadastroProduto applies the same rule.
    if (it.cfop == QLatin1String("5401") || it.cfop == QLatin1String("5405")) {
        p.definir(QStringLiteral("CFOP"), QStringLiteral("5405"));
        p.definir(QStringLiteral("CSOSN"), QStringLiteral("500"));
    }
}

// Links the item to a product chosen or created by the operator, and saves it. The group and sale
// price come from the caller and are set after vincular, which would otherwise leave the price
// calculated from the margin. Throws when the product is not in the register.
void EntradaNFe::vincularItem(int linha, int produto, int grupo, Currency prVenda)
{
    ItemEntrada& it = m_itens[linha];
    QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT DESCRICAO, PR_CUSTO, MARGEM, PR_VENDA FROM PRODUTO WHERE CODIGO = ?"), {produto});
    if (!p.next())
        throw Erro(QStringLiteral("Produto %1 não encontrado!").arg(produto));
    it.vincular(produto, cur(p.value(1)), Currency::fromDouble(p.value(2).toDouble()), cur(p.value(3)), m_empresa);
    it.fkGrupo = grupo;
    it.prVenda = col2(prVenda);
    gravarItem(linha);
}

// Opens the product search for an unlinked item through the pesquisaProduto callback and links the
// row picked there. A linked item must be unlinked first. Without a callback, or when the search
// ends without a choice, nothing changes and the result is false.
bool EntradaNFe::pesquisar(int linha)
{
    if (linha < 0 || linha >= m_itens.size())
        return false;
    if (m_itens[linha].idProdutoLoc >= 1) {
        m_dialogos.mensagem(QStringLiteral("Produto já vinculado!"));
        return false;
    }
    if (!pesquisaProduto)
        return false;
    PesquisaProdutoEntrada pesquisa(m_dados, m_dialogos, m_cab.fornecedor, m_itens[linha].idProdutoFor);
    // Search by description, starting from the supplier's own wording, since its code means
    // nothing in the local register.
    pesquisa.idx = 2;
    if (!pesquisaProduto(pesquisa, m_itens[linha].descricaoFornecedor.left(40)) || !pesquisa.escolhido())
        return false;
    const auto* e = pesquisa.escolhido();
    vincularItem(linha, e->codigo, e->grupo, e->prVenda);
    return true;
}

// Unlinks the item and forgets the supplier's remembered ties to that product, so the next import
// does not link it again by itself.
bool EntradaNFe::desvincular(int linha)
{
    if (linha < 0 || linha >= m_itens.size())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja desvincular os produtos desta nota")))
        return false;
    Transacao t(m_dados.Conexao);
    ItemEntrada& it = m_itens[linha];
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM XMLPRODUTO WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_LOCAL = ?"),
                             {m_cab.fornecedor, it.idProdutoLoc});
    // Cleared after the DELETE, which still needs the product code. Saving goes through
    // gravarItemSql and not gravarItem, so the column becomes NULL and CadastraXMLProduto is not
    // involved.
    it.idProdutoLoc = 0;
    gravarItemSql(it);
    t.commit();
    return true;
}

// Does the same for the whole document in one transaction. The items in memory are not touched by
// the loop, so the document is read again after the commit.
bool EntradaNFe::desvincularTodos()
{
    if (m_itens.isEmpty() || !m_dialogos.confirmar(QStringLiteral("Tem certeza de que deseja desvincular os produtos desta nota")))
        return false;
    Transacao t(m_dados.Conexao);
    for (ItemEntrada& it : m_itens) {
        if (it.idProdutoLoc > 0)
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM XMLPRODUTO WHERE ID_FORNECEDOR = ? AND ID_PRODUTO_LOCAL = ?"),
                                     {m_cab.fornecedor, it.idProdutoLoc});
        m_dados.Conexao.executar(QStringLiteral("UPDATE XML_DETAIL SET ID_PRODUTO_LOC = NULL WHERE CODIGO = ?"), {it.codigo});
    }
    t.commit();
    carregar(m_cab.codigo);
    return true;
}

void EntradaNFe::RatearCusto()
{
    // What the document adds to its products (freight, insurance, IPI, ST... net of discounts),
    // spread by each item's share of the products. No products, no base: nothing spread.
    const Currency d = m_cab.total - m_cab.subTotal;
    if (m_cab.subTotal == Currency())
        return;
    // One transaction around the loop keeps the document from being stored with some items spread
    // and others not.
    Transacao t(m_dados.Conexao);
    for (ItemEntrada& it : m_itens) {
        if (it.qtdTotal <= Currency())
            continue;
        // Share per unit, with one division at the end so that rounding happens once. For a
        // document of 1000.00 in products and 1100.00 in total, an item of 200.00 with 10 units
        // gets 100 × 200 / (1000 × 10) = 2.0000. A total below the products gives a negative
        // share, which lowers the cost.
        it.precoCusto = naColuna((DecimalExato(d) * DecimalExato(it.vlItem)).dividido(DecimalExato(m_cab.subTotal) * DecimalExato(it.qtdTotal)), 4);
        // The share stays in precoCusto and precoS is not changed, so running this twice gives the
        // same result instead of adding the freight again. prVenda is recalculated along with the
        // suggestion.
        sugerir(it, it.precoS + it.precoCusto);
        gravarItemSql(it);
    }
    t.commit();
}

// Returns a product for the item: one already registered with the same bar code or exact
// description, the lowest code first, or else a new one built from the item and the company's tax
// defaults.
int EntradaNFe::CadastroProduto(const ItemEntrada& it)
{
    Conexao& c = m_dados.Conexao;
    const QString barra = it.codbarra.trimmed();
    // A missing bar code, or the text "SEM GTIN", is searched as "-1". Searched as it stands, it
    // would match unrelated products that also have no code; the description can still find the
    // product.
    const QString codigo = barra.isEmpty() || barra.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0 ? QStringLiteral("-1") : barra;
    const QVariant achado = c.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE CODBARRA = ? OR DESCRICAO = ? ORDER BY CODIGO"),
                                    {codigo, it.descricaoLocal});
    if (achado.isValid())
        return achado.toInt();
    QSqlQuery e = c.executar(QStringLiteral("SELECT ALIQ_ICMS, ALIQ_PIS, ALIQ_COF, ALIQ_IPI, CST_ICMS, CST_EXTERNO, CST_ENTRADA, CST_SAIDA, "
                                            "CST_IPI, CSOSN, CSOSN_EXTERNO, CFOP, CFOP_EXTERNO FROM EMPRESA WHERE CODIGO = ?"),
                             {m_dados.idEmpresa});
    // Thirteen empty values in the order of the SELECT, so a company that is not found yields NULL
    // defaults instead of an index out of range.
    QVariantList emp(13);
    if (e.next())
        for (int i = 0; i < 13; ++i)
            emp[i] = e.value(i);
    // Under tax substitution the product gets CFOP 5405 and CSOSN 500 and no CFOP for other
    // states; otherwise the company's defaults apply.
    const bool st = it.cfop == QLatin1String("5401") || it.cfop == QLatin1String("5405");
    const QVariant cfop = st ? QVariant(QStringLiteral("5405")) : emp[11];
    const QVariant cfopExterno = st ? QVariant() : emp[12];
    const QVariant csosn = st ? QVariant(QStringLiteral("500")) : emp[9];
    // A cost of 0 has no margin to show: the product gets none rather than a division by zero.
    QVariant margem = 0;
    // Margin is the gain over cost: cost 8.00 and sale 10.00 give (10 / 8 - 1) × 100 = 25.
    if (it.precoS > Currency() && it.prVenda > Currency())
        margem = (it.prVenda.toDouble() / it.precoS.toDouble() - 1.0) * 100.0;
    const int novo = m_dados.Numerador(QStringLiteral("PRODUTO"));
    // The stock starts at 0, since the goods come in with the purchase and not with the register
    // entry. A CEST is kept just when it has its seven characters, and a sale price of zero or
    // less is stored as NULL.
    c.executar(
        QStringLiteral("INSERT INTO PRODUTO (CODIGO, ATIVO, DESCRICAO, CODBARRA, REFERENCIA, NCM, CEST, UNIDADE, GRUPO, ULTFORN, EMPRESA, "
                       "TIPO, ORIGEM, ULT_COMPRA, ULT_COMPRA_ANTERIOR, PR_CUSTO_ANTERIOR, PR_VENDA_ANTERIOR, PRECO_ATACADO, QTD_ATACADO, "
                       "COMISSAO, QTD_ATUAL, QTD_FISCAL, E_MEDIO, PERC_CUSTO, QTD_MIN, APLICACAO, PRECO_VARIAVEL, GRADE, PAGA_COMISSAO, "
                       "EFISCAL, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, ALIQ_IPI, CSTICMS, CST_EXTERNO, CSTE, CSTS, CSTIPI, CSOSN, CSOSN_EXTERNO, "
                       "CFOP, CFOP_EXTERNO, DT_CADASTRO, DATA_PRECO, PR_CUSTO, PR_CUSTO2, PR_VENDA, MARGEM) VALUES (?, 'S', ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, '00-MERCADORIA PARA REVENDA', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, '', 'N', 'N', 'N', 'S', ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_DATE, CURRENT_DATE, ?, ?, ?, ?)"),
        {novo, it.descricaoLocal, textoOuNulo(it.codbarra), textoOuNulo(it.referencia), textoOuNulo(it.ncm),
         it.cest.size() == 7 ? QVariant(it.cest) : QVariant(QMetaType::fromType<QString>()), textoOuNulo(it.undE),
         it.fkGrupo, m_cab.fornecedor, m_dados.idEmpresa, emp[0], emp[1], emp[2], emp[3], emp[4], emp[5], emp[6], emp[7], emp[8],
         csosn, emp[10], cfop, cfopExterno, dec(it.precoS), dec(it.precoS),
         it.prVenda > Currency() ? dec(it.prVenda, 2) : QVariant(QMetaType::fromType<QString>()), margem});
    return novo;
}

// Registers and links the items that have no product yet, in one transaction, so a failure on one
// item leaves none of the new products in the database. Items already linked are passed over.
bool EntradaNFe::cadastrarTodos()
{
    if (!m_dialogos.confirmar(QStringLiteral("Desejea cadastrar todos os produtos automaticamente?")) || !m_empresa.autoCadastro)
        return false;
    Transacao t(m_dados.Conexao);
    for (int i = 0; i < m_itens.size(); ++i) {
        ItemEntrada& it = m_itens[i];
        if (it.idProdutoLoc >= 1)
            continue;
        // Products created earlier in this loop are visible to the search, so two items with the
        // same description end up on one product rather than two.
        const int produto = CadastroProduto(it);
        // Read back from the table because the product may be one that existed before, with a cost
        // and prices of its own.
        QSqlQuery p = m_dados.Conexao.executar(QStringLiteral("SELECT PR_CUSTO, MARGEM, PR_VENDA FROM PRODUTO WHERE CODIGO = ?"), {produto});
        p.next();
        it.vincular(produto, cur(p.value(0)), Currency::fromDouble(p.value(1).toDouble()), cur(p.value(2)), m_empresa);
        gravarItemSql(it);
        CadastraXMLProduto(it);
    }
    t.commit();
    return true;
}

// Gives one item a product: by linking to the one that already has its bar code, or through the
// cadastroProduto dialog. Returns true just when the item ends up linked.
bool EntradaNFe::cadastrar(int linha)
{
    if (linha < 0 || linha >= m_itens.size())
        return false;
    ItemEntrada& it = m_itens[linha];
    if (it.idProdutoLoc >= 1) {
        m_dialogos.mensagem(QStringLiteral("Já existe produto vinculado!"));
        return false;
    }
    if (it.prVenda <= Currency()) {
        m_dialogos.mensagem(QStringLiteral("Informe o Preço de Venda!"));
        return false;
    }
    // Offered before the group is asked for, because linking to an existing product does not
    // depend on it. If the operator declines, the registration of a new product goes on.
    if (!it.codbarra.trimmed().isEmpty()) {
        QSqlQuery b = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, CODBARRA, DESCRICAO, GRUPO FROM PRODUTO WHERE CODBARRA = ?"),
                                               {it.codbarra});
        if (b.next()
            && m_dialogos.confirmar(QStringLiteral("O produto ") + b.value(2).toString() + QStringLiteral("\r\n")
                                    + QStringLiteral(" Está cadastrado com este código de barras. Deseja Vincular a ele?"))) {
            // Group and price are handed over as values, so the operator's sale price survives the
            // recalculation inside vincularItem.
            vincularItem(linha, b.value(0).toInt(), it.fkGrupo, it.prVenda);
            return true;
        }
    }
    if (it.fkGrupo <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o grupo do Item!"));
        return false;
    }
    if (!cadastroProduto) {
        m_dialogos.mensagem(QStringLiteral("Em construção"));
        return false;
    }
    const NovoProduto n = cadastroProduto(it, m_cab);
    if (n.codigo > 0)
        vincularItem(linha, n.codigo, it.fkGrupo, n.prVenda);
    else {
        // The dialog ended without creating a product, but the price set in it is kept, both as
        // sale price and as suggestion, for the next attempt.
        m_itens[linha].prVenda = col2(n.prVenda);
        m_itens[linha].prSugestao = col4(n.prVenda);
        gravarItem(linha);
    }
    return n.codigo > 0;
}

// Writes the staged document as a purchase and returns its ID. It makes several dependent writes
// without a transaction of its own; finalizar wraps it in one, so that a failure leaves no
// half-written purchase.
int EntradaNFe::inserirCompra()
{
    Conexao& c = m_dados.Conexao;
    const auto& h = m_cab;
    const QString nome = c.valor(QStringLiteral("SELECT RAZAO FROM PESSOA WHERE CODIGO = ?"), {h.fornecedor}).toString();
    // An open purchase of this number and supplier (an earlier import not closed yet) is
    // rewritten; looked up within the company.
    QVariant id = c.valor(QStringLiteral("SELECT FIRST 1 ID FROM COMPRA WHERE NR_NOTA = ? AND FORNECEDOR = ? AND EMPRESA = ? AND STATUS <> 'F' "
                                         "AND STATUS <> 'C' ORDER BY ID"),
                          {h.notaFiscal, h.fornecedor, m_dados.idEmpresa});
    // Finished ('F') and cancelled ('C') purchases are left out of the search above, so they are
    // not rewritten. A new purchase starts open, with status 'A', and the updates that follow are
    // shared by both cases.
    const bool nova = !id.isValid();
    const int compra = nova ? m_dados.Numerador(QStringLiteral("COMPRA"), QStringLiteral("ID")) : id.toInt();
    if (nova)
        c.executar(QStringLiteral("INSERT INTO COMPRA (ID, EMPRESA, STATUS, DTENTRADA, DTEMISSAO, GERA_CP, GERA_ES, AJUSTA_PC, EHFISCAL, LEUXML) "
                                  "VALUES (?, ?, 'A', CURRENT_DATE, CURRENT_DATE, 'S', 'S', 'S', 'S', 'N')"),
                   {compra, m_dados.idEmpresa});
    // Goods are booked on the day they enter (the staged "Data Entrada"), not on the day the
    // supplier issued the note: the month's purchases and tax files count them by that date.
    c.executar(QStringLiteral("UPDATE COMPRA SET DTENTRADA = ? WHERE ID = ?"),
               {h.dataEntrada.isValid() ? h.dataEntrada : QDate::currentDate(), compra});
    // LEU_DUPLICATA becomes 'S' when the document has duplicates; without them a NULL is passed
    // and COALESCE keeps the value already stored.
    c.executar(
        QStringLiteral("UPDATE COMPRA SET EMPRESA = ?, DTEMISSAO = ?, FORNECEDOR = ?, NOME = ?, MODELO = ?, SERIE = ?, BASE_FCP = ?, CHAVE = ?, "
                       "FRETE = ?, SUBTOTAL = ?, DESPESAS = ?, SEGURO = ?, DESCONTO = ?, BASE_IPI = ?, BASE_ICM = ?, BASE_ST = ?, BASE_PIS = ?, "
                       "BASE_COF = ?, TOTAL_IPI = ?, TOTAL_ICM = ?, TOTAL_ST = ?, TOTAL_PIS = ?, TOTAL_COF = ?, TOTAL = ?, NR_NOTA = ?, XML = ?, "
                       "EHFISCAL = 'S', LEUXML = 'S', AJUSTA_PC = 'N', AJUSTA_PV = 'N', LEU_DUPLICATA = COALESCE(?, LEU_DUPLICATA) "
                       "WHERE ID = ?"),
        {m_dados.idEmpresa, h.dataEmissao, h.fornecedor, corte(nome, 100), corte(h.modelo, 5), corte(h.serie, 5), dec(h.baseFcp),
         textoOuNulo(h.chave), dec(h.frete), dec(h.subTotal), dec(h.outrasDespesas), dec(h.seguro), dec(h.desconto), dec(h.baseIpi),
         dec(h.baseIcms), dec(h.baseSt), dec(h.basePis), dec(h.baseCofins), dec(h.totalIpi), dec(h.totalIcms), dec(h.totalSt),
         dec(h.totalPis), dec(h.totalCofins), dec(h.total), corte(h.notaFiscal, 15), h.xml,
         m_dups.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(QStringLiteral("S")), compra});

    // The lines are replaced as a whole, so rewriting an open purchase cannot leave lines of the
    // earlier import beside the new ones.
    c.executar(QStringLiteral("DELETE FROM COMPRA_ITENS WHERE FK_COMPRA = ?"), {compra});
    const QList<int> chaves = m_dados.Numeradores(QStringLiteral("COMPRA_ITENS"), m_itens.size(), QStringLiteral("ID"));
    int seq = 0;
    for (const ItemEntrada& it : m_itens) {
        // The line value comes from the stock quantity and unit cost as they stand now, so a cost
        // changed by the operator is carried over: 60 units at 2.5000 make 150.0000.
        const Currency vlItem = naColuna(DecimalExato(it.qtdTotal) * DecimalExato(it.precoS), 4);
        // Inserted through a SELECT on COMPRA, which copies the status and flags of the header
        // into the line; the header has to be complete before this point. The description comes
        // from the product register, or is empty if the product is not there. ITEM numbers the
        // lines from 1.
        c.executar(
            QStringLiteral("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, DESCRICAO, FK_PRODUTO_FORN, CFOP, CST_ICM, CST_PIS, "
                           "CST_COF, CST_IPI, GERA_CP, GERA_ES, SITUACAO, EH_FISCAL, VL_UNITARIO, QTD, E_MEDIO, VL_ITEM, BASE_IPI, ALIQ_IPI, VL_IPI, "
                           "BASE_ICMS, ALIQ_ICMS, VL_ICMS, BASE_ST, ALIQ_ST, VL_ST, VFCP, BASE_PIS, ALIQ_PIS, VL_PIS, BASE_COF, ALIQ_COF, VL_COF, "
                           "FRETE1, DESPESA, SEGURO, DESCONTO, QTD_DEVOLVIDA, PR_VENDA, PR_ANTERIOR, PR_MARGEM, PR_SUGESTAO, PR_VENDA_ANTERIOR) "
                           "SELECT ?, ?, ?, ?, ?, LEFT(COALESCE((SELECT p.DESCRICAO FROM PRODUTO p WHERE p.CODIGO = ?), ''), 100), ?, ?, ?, ?, ?, ?, c.AJUSTA_PV, c.GERA_ES, c.STATUS, 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ? FROM COMPRA c WHERE c.ID = ?"),
            {chaves[seq], compra, m_dados.idEmpresa, seq + 1, it.idProdutoLoc, it.idProdutoLoc, corte(it.idProdutoFor, 30),
             corte(it.cfopE, 4), corte(it.cstIcms, 5), corte(it.cstPis, 3), corte(it.cstCofins, 3), corte(it.cstIpi, 3), dec(it.precoS),
             dec(it.qtdTotal), dec(it.qtdTotal), dec(vlItem), dec(it.baseIpi), dec(it.aliqIpi), dec(it.vlIpi), dec(it.baseIcms),
             dec(it.aliqIcms), dec(it.vlIcms), dec(it.baseSt), dec(it.aliqSt), dec(it.vlSt), dec(it.vfcp), dec(it.basePis),
             dec(it.aliqPis), dec(it.vlPis), dec(it.baseCofins), dec(it.aliqCofins), dec(it.vlCofins), dec(it.frete), dec(it.despesas),
             dec(it.seguro), dec(it.desconto), dec(it.prVenda, 2), dec(it.prAnterior), dec(it.prMargem), dec(it.prSugestao),
             dec(it.prVendaAnterior), compra});
        ++seq;
    }
    // Payables of this purchase are removed and created again from the duplicates, so importing
    // over an open purchase does not double the debt.
    c.executar(QStringLiteral("DELETE FROM CPAGAR WHERE FK_COMPRA = ?"), {compra});
    QList<TituloPagar> titulos;
    for (const DuplicataEntrada& d : m_dups)
        titulos.append({QDate::currentDate(), h.fornecedor, corte(d.documento, 15), d.vencimento,
                        QStringLiteral("REF.COMPRA Nº") + QString::number(compra), d.valor, m_dados.idEmpresa, compra});
    gravarTitulosPagar(m_dados, titulos);
    return compra;
}

// Closes the staging: checks that the document can become a purchase, writes it, deletes the
// staged rows, hands the purchase to its screen and reports the stock that moved. Returns the
// purchase ID, or 0 when a check or the writing fails, and in those cases the staged document
// stays.
int EntradaNFe::finalizar()
{
    if (!temDocumento())
        return 0;
    if (m_cab.cfop.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o CFOP de Entrada!"));
        return 0;
    }
    Conexao& c = m_dados.Conexao;
    // Just a finished purchase with this number and supplier blocks the import; an open one passes
    // here and is rewritten by inserirCompra.
    if (c.valor(QStringLiteral("SELECT FIRST 1 NR_NOTA FROM COMPRA WHERE NR_NOTA = ? AND FORNECEDOR = ? AND EMPRESA = ? AND STATUS = 'F'"),
                {m_cab.notaFiscal, m_cab.fornecedor, m_dados.idEmpresa})
            .isValid()) {
        m_dialogos.mensagem(QStringLiteral("Já existe nota cadastrada com este Número!"));
        return 0;
    }
    // Counted in the table, where an unlinked item is NULL, and not in m_itens.
    if (c.valor(QStringLiteral("SELECT COUNT(*) FROM XML_DETAIL WHERE ID_PRODUTO_LOC IS NULL AND FK_XML_MASTER = ?"), {m_cab.codigo}).toInt() > 0) {
        m_dialogos.mensagem(QStringLiteral("Existem produtos sem vincular!"));
        return 0;
    }
    int compra = 0;
    // Name and date are copied now because carregar(0) empties m_cab before they are used.
    const QString nome = m_cab.nomeFornecedor;
    const QDate entrada = m_cab.dataEntrada.isValid() ? m_cab.dataEntrada : QDate::currentDate();
    // Each product enters once even when several items share it; repeated, its whole movement
    // would be reported more than once.
    QList<int> produtos;
    for (const ItemEntrada& it : m_itens)
        if (it.idProdutoLoc > 0 && !produtos.contains(it.idProdutoLoc))
            produtos << it.idProdutoLoc;
    // Balances before the purchase. Taken before the transaction, so whatever changes them from
    // here on shows up in the report.
    m_movido = saldosDosProdutos(m_dados, produtos);
    try {
        c.emTransacao(
            [&] {
            // The remembered links are refreshed in the same transaction as the purchase, from the
            // items as finally edited.
            for (const ItemEntrada& it : m_itens)
                CadastraXMLProduto(it);
            compra = inserirCompra();
            },
            5, ModoTransacao::Preparadas);
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return 0;
    } catch (const ErroBanco& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        return 0;
    }
    // Cleared only now that the purchase is written: a failure above keeps it for another try.
    LimpaXML();
    // Follows LimpaXML, which needs m_cab.codigo to know which rows to delete; this call sets it
    // to zero.
    carregar(0);
    if (abrirCompra)
        abrirCompra(compra, nome);
    else
        m_dialogos.mensagem(QStringLiteral("Em construção"));
    // What the purchase (closed there, or left open) moved in the stock of these products.
    const QList<MovimentoEstoque> depois = saldosDosProdutos(m_dados, produtos);
    // Both lists were built from the same products in the same order, so equal positions are the
    // same product. A balance of 10 before and 130 after is reported as +120.
    for (int i = 0; i < m_movido.size(); ++i)
        m_movido[i].depois = depois[i].depois;
    // Read again because the purchase screen may have finished the purchase in the meantime. If it
    // is not 'F', the message explains why the stock has not moved yet.
    const QString status = c.valor(QStringLiteral("SELECT STATUS FROM COMPRA WHERE ID = ?"), {compra}).toString().trimmed();
    QString texto = QStringLiteral("Compra nº %1 lançada com entrada em %2.").arg(compra).arg(entrada.toString(QStringLiteral("dd/MM/yyyy")));
    if (status != QLatin1String("F"))
        texto += QStringLiteral("\r\nA compra ficou em aberto: o estoque entra quando ela for finalizada na tela de compras.");
    texto += QStringLiteral("\r\n\r\nEstoque:\r\n") + resumoEstoque(m_movido).join(QStringLiteral("\r\n"));
    m_dialogos.mensagem(texto);
    return compra;
}

// Deletes the staged document from the database and does nothing when there is none. m_cab and the
// lists keep their contents, so the caller loads something else afterwards. The items and
// duplicates go before the master, so no row is left pointing at a document that is gone.
void EntradaNFe::LimpaXML()
{
    if (m_cab.codigo <= 0)
        return;
    Transacao t(m_dados.Conexao);
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM XML_DETAIL WHERE FK_XML_MASTER = ?"), {m_cab.codigo});
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM XML_DUPLICATA WHERE FK_XML_MASTER = ?"), {m_cab.codigo});
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM XML_MASTER WHERE CODIGO = ?"), {m_cab.codigo});
    t.commit();
}

} // namespace quorel::issuing
