/*
 * Keeps one purchase in memory while it is edited and writes it to COMPRA and COMPRA_ITENS. After
 * abrir has loaded it, m_compra holds the header, m_linhas the stored lines and m_edicao a copy of
 * the one line being typed. Cell edits touch only that copy until gravarLinha writes it. Writing
 * or deleting a line runs in one transaction that locks the purchase's row, changes the line, sums
 * the lines again and rewrites the header; then the lines are reloaded. If the transaction fails,
 * the header kept from before it is put back.
 */
#include "stock/purchases/compra.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "fiscal/core/tables/cst_icms.h"
#include "fiscal/core/tables/chave.h"
#include "stock/comum.h"
#include "stock/purchases/finalizar.h"
#include "stock/purchases/grade_compra.h"

#include <QSqlQuery>

namespace quorel::compras {

namespace {

// The order is part of the contract: carregarCabecalho reads its result from column 22 onwards in
// this order, so a column moved or added here must move in that SELECT too. BASE_FCP is kept out
// because it may be NULL and is handled apart.
const QStringList& colunasTotais()
{
    static const QStringList c = {"SUBTOTAL", "FRETE", "SEGURO", "DESPESAS", "DESCONTO", "BASE_ICM", "TOTAL_ICM", "BASE_ST",
                                  "TOTAL_ST", "BASE_IPI", "TOTAL_IPI", "BASE_PIS", "TOTAL_PIS", "BASE_COF", "TOTAL_COF", "TOTAL"};
    return c;
}

// An empty text is stored as NULL. The null carries the string type, so the parameter still has a
// type when it is bound.
QVariant textoOuNulo(const QString& t)
{
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

// Zero and negative numbers become NULL, so a line typed without a product stores no product code
// instead of a 0 that would refer to nothing.
QVariant inteiroOuNulo(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}

// A number typed into the grid or the totals box ("1.234,56", "12,9"); an empty text is 0.
std::optional<Currency> lerNumeroDigitado(const QString& texto)
{
    // Unreadable text gives no value, which callers can tell apart from the zero of an empty cell
    // and refuse.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Currency();
    return Currency::parse(t);
}

// Two terminals adding lines to one purchase take turns on its row: a few more tries than usual.
constexpr int TentativasLinha = 12;

const QString& msgQtdInvalida()
{
    static const QString m = QStringLiteral("Quantidade Inválida!");
    return m;
}

} // namespace

// This one list drives the SELECT of the lines, the zeroes of a new line, the casts and values of
// the write and the rounding of typed cells. A column added here reaches all of these, but not the
// INSERT in inserirItem, which names its columns itself.
const QList<std::pair<QString, int>>& colunasNumericasLinha()
{
    // Quantities keep three places, unit costs and the suggested prices four, money two.
    static const QList<std::pair<QString, int>> c = {
        {"QTD", 3},
        {"VL_UNITARIO", 4},
        {"VL_ITEM", 2},
        {"PR_ANTERIOR", 4},
        {"PR_MARGEM", 4},
        {"PR_SUGESTAO", 4},
        {"PR_VENDA_ANTERIOR", 4},
        {"PR_VENDA", 2},
        {"BASE_ICMS", 2},
        {"ALIQ_ICMS", 2},
        {"VL_ICMS", 4},
        {"BASE_ST", 2},
        {"ALIQ_ST", 2},
        {"VL_ST", 2},
        {"BASE_IPI", 2},
        {"ALIQ_IPI", 2},
        {"VL_IPI", 2},
        {"BASE_PIS", 2},
        {"ALIQ_PIS", 2},
        {"VL_PIS", 2},
        {"BASE_COF", 2},
        {"ALIQ_COF", 2},
        {"VL_COF", 2},
        {"VFCP", 2},
        {"FRETE1", 2},
        {"DESPESA", 2},
        {"SEGURO", 2},
        {"DESCONTO", 2},
        {"QTD_DEVOLVIDA", 3},
    };
    return c;
}

// A negative number of decimals marks a text column, which sends definirCelula down its text
// branch. The decimals here do not decide what is stored: VL_ICMS has 2 here but keeps the 4 of
// colunasNumericasLinha. Positions matter as well, since definirCelula compares the column index
// with ColCodigo, ColProduto and ColItem.
const QList<ColunaItens>& colunasItens()
{
    static const QList<ColunaItens> c = {
        {"FK_PRODUTO", "Cód.", 0, true},
        {"DESCRICAO", "Pesquisar por Código ou Descrição", -1, true},
        {"CFOP", "CFOP", -1, true},
        {"CST_ICM", "CST", -1, true},
        {"QTD", "Qtd.Compra", 3, true},
        {"VL_UNITARIO", "Preço", 4, true},
        {"VL_ITEM", "Total", 2, true},
        {"PR_ANTERIOR", "Pr.Anterior", 2, true},
        {"PR_MARGEM", "Margem", 2, true},
        {"PR_SUGESTAO", "Pr.Sugerido", 2, true},
        {"PR_VENDA_ANTERIOR", "Pr.Vd.Ant", 2, true},
        {"PR_VENDA", "Pr.Venda", 2, true},
        {"BASE_ICMS", "Base ICMS", 2, false},
        {"ALIQ_ICMS", "Aliq.ICMS%", 2, false},
        {"VL_ICMS", "VL.ICMS", 2, false},
        {"BASE_ST", "Base ST.", 2, true},
        {"VL_ST", "VL.ST", 2, true},
        {"ALIQ_IPI", "IPI%", 2, false},
        {"VFCP", "FCP", 2, true},
        {"CSOSN", "CSOSN", -1, true},
        {"ITEM", "Item", 0, true},
    };
    return c;
}

// The part of a product that a purchase line takes over, as lerProduto reads it. The margin and
// the rates are already Currency here, so aplicarProduto works without floating-point numbers.
struct CadCompraLogica::Produto {
    int codigo = 0;
    QString descricao;
    Currency custo, venda, margem, aliqPis, aliqCof;
    QString cste, cstIpi, csosn;
};

CadCompraLogica::CadCompraLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque ? estoque : TDMEstoque::DMEstoque())
{
}

CadCompraLogica::~CadCompraLogica() = default;

// Prefers the stock engine given to the constructor or found there through DMEstoque(). Only
// without either is a private one built, at the first call, and then kept for the later ones.
TDMEstoque& CadCompraLogica::motor()
{
    if (m_estoque)
        return *m_estoque;
    if (!m_proprio)
        m_proprio = std::make_unique<TDMEstoque>(m_dados);
    return *m_proprio;
}

// A menu item missing from the user's rights counts as not allowed.
bool CadCompraLogica::mostraProdutos() const
{
    return direitosDeVer(m_dados, m_dados.idUsuario).value(QStringLiteral("MNProdutos"), false);
}

bool CadCompraLogica::mostraPessoas() const
{
    return direitosDeVer(m_dados, m_dados.idUsuario).value(QStringLiteral("MnPessoas"), false);
}

QString CadCompraLogica::situacao() const
{
    // Only F, C and N have a text of their own; any other status, a blank one included, reads as
    // being altered.
    const QString s = m_compra.status.trimmed();
    if (s == QLatin1String("F"))
        return QStringLiteral("FECHADA");
    if (s == QLatin1String("C"))
        return QStringLiteral("CANCELADA");
    if (s == QLatin1String("N"))
        return QStringLiteral("NOVO");
    return QStringLiteral("ALTERANDO");
}

// --- opening -----------------------------------------------------------------------------------

void CadCompraLogica::abrir(ModoCompra modo, int id, const QString& vpessoa)
{
    m_modo = modo;
    m_vpessoa = vpessoa;
    // Nothing of the purchase shown before may survive: an old line copy with its index would
    // otherwise be laid over the lines loaded below.
    m_edicao.reset();
    m_indiceEdicao = -1;
    m_letras.clear();
    m_fornecedores.clear();
    {
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT PESQUISA_POR_PARTE, UF, LUCRO_PADRAO FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
        // These settings steer the rest of the class: the first widens the supplier search and
        // switches letraBusca on, the state decides the CFOP of new lines, and the default margin
        // goes into each new line. Without a company row the earlier values stay.
        if (q.next()) {
            m_porParte = q.value(0).toString().trimmed() == QLatin1String("S");
            m_ufEmpresa = q.value(1).toString().trimmed();
            m_lucroPadrao = dinheiroDe(q.value(2));
        }
    }
    if (modo == ModoCompra::Novo) {
        m_compra = CabecalhoCompra();
        // The ID is taken now, but no row exists yet. m_gravada stays false until gravarCabecalho
        // or a line write has inserted the purchase.
        m_compra.id = m_dados.Numerador(QStringLiteral("COMPRA"), QStringLiteral("ID"));
        m_compra.empresa = m_dados.idEmpresa;
        m_compra.entrada = m_compra.emissao = QDate::currentDate();
        for (const QString& c : colunasTotais())
            m_compra.totais.insert(c, Currency());
        m_gravada = false;
        m_documentoTravado = false;
    } else {
        if (modo == ModoCompra::Visualizar) {
            // The lines show the ST of the supplier's XML; a failure leaves them as they are.
            try {
                // Has to run before the header and the lines are read below, or the screen would
                // show the values from before the update.
                AtualizaST(m_dados, id);
            } catch (const std::exception&) {
            }
        }
        carregarCabecalho(id);
        m_gravada = true;
    }
    // Old rows without the supplier's name or a line's description get them (never reported).
    try {
        m_dados.AjustaCamposNovos(QStringLiteral("compra"));
    } catch (const std::exception&) {
    }
    // Also needed for a new purchase: its ID has no lines yet, so this empties the list left from
    // the previous one.
    carregarLinhas();
}

void CadCompraLogica::carregarCabecalho(int id)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT C.ID, C.EMPRESA, C.DTENTRADA, C.DTEMISSAO, C.FORNECEDOR, C.NOME, P.UF, P.CNPJ, C.NR_NOTA, C.MODELO, "
                       "C.SERIE, C.CHAVE, C.GERA_CP, C.GERA_ES, C.AJUSTA_PV, C.AJUSTA_PC, C.EHFISCAL, C.LEUXML, C.LEU_DUPLICATA, "
                       "C.STATUS, C.BASE_FCP, P.RAZAO, C.SUBTOTAL, C.FRETE, C.SEGURO, C.DESPESAS, C.DESCONTO, C.BASE_ICM, "
                       "C.TOTAL_ICM, C.BASE_ST, C.TOTAL_ST, C.BASE_IPI, C.TOTAL_IPI, C.BASE_PIS, C.TOTAL_PIS, C.BASE_COF, "
                       "C.TOTAL_COF, C.TOTAL FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR WHERE C.ID = ?"),
        {id});
    // A purchase of another company is treated exactly like a missing one, so an ID alone does not
    // open it. The LEFT JOIN above keeps a purchase whose supplier is absent from being lost here.
    if (!q.next() || q.value(1).toInt() != m_dados.idEmpresa)
        throw Erro(QStringLiteral("Compra %1 não encontrada nesta empresa.").arg(id));
    // Filled apart and assigned at the end, so that the header in memory is not left half replaced
    // if reading fails.
    CabecalhoCompra c;
    c.id = q.value(0).toInt();
    c.empresa = q.value(1).toInt();
    c.entrada = q.value(2).toDate();
    c.emissao = q.value(3).toDate();
    c.fornecedor = q.value(4).toInt();
    c.nome = q.value(5).toString();
    // The name stored with the purchase has priority; the supplier's registered name only fills a
    // blank.
    if (c.nome.isEmpty())
        c.nome = q.value(21).toString();
    c.uf = q.value(6).toString().trimmed();
    c.cnpj = q.value(7).toString().trimmed();
    c.nota = q.value(8).toString();
    c.modelo = q.value(9).toString();
    c.serie = q.value(10).toString();
    c.chave = q.value(11).toString().trimmed();
    // Blank flags get a default: payables, stock and cost adjustment count as on, while sale price
    // adjustment, fiscal and XML count as off. LEU_DUPLICATA passes no default and stays empty.
    const auto letra = [&](int i, const char* padrao) {
        const QString s = q.value(i).toString().trimmed();
        return s.isEmpty() && padrao ? QString::fromLatin1(padrao) : s;
    };
    c.geraCp = letra(12, "S");
    c.geraEs = letra(13, "S");
    c.ajustaPv = letra(14, "N");
    c.ajustaPc = letra(15, "S");
    c.ehFiscal = letra(16, "N");
    c.leuXml = letra(17, "N");
    c.leuDuplicata = letra(18, nullptr);
    c.status = letra(19, "A");
    // Remembers NULL apart from zero, so that escreverCabecalho can write NULL back for an FCP
    // nobody has typed.
    c.fcpNulo = q.value(20).isNull();
    c.totais.insert(QStringLiteral("BASE_FCP"), dinheiroDe(q.value(20)));
    for (qsizetype i = 0; i < colunasTotais().size(); ++i)
        c.totais.insert(colunasTotais()[i], dinheiroDe(q.value(int(22 + i))));
    m_compra = c;
    // Restores the lock that definirChave sets: with a 44-character key on a fiscal purchase,
    // number, model and series come from the key and typed values are ignored. It must follow the
    // assignment of m_compra, whose new key and flag it tests.
    m_documentoTravado = !deXml() && m_compra.chave.size() == 44 && m_compra.ehFiscal == QLatin1String("S");
}

void CadCompraLogica::carregarLinhas()
{
    // The same list of names builds the SELECT and indexes its result, so both stay in step.
    // Columns 0 to 13 are the fixed ones; QTD, the first number, is therefore column 14. A fixed
    // column added to the SELECT must shift that offset.
    QStringList nums;
    for (const auto& [c, casas] : colunasNumericasLinha())
        nums << c;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT ID, ITEM, FK_PRODUTO, DESCRICAO, CFOP, CST_ICM, CSOSN, CST_PIS, CST_COF, CST_IPI, GERA_CP, GERA_ES, "
                       "SITUACAO, EH_FISCAL, %1 FROM COMPRA_ITENS WHERE FK_COMPRA = ? ORDER BY ITEM, ID")
            .arg(nums.join(QStringLiteral(", "))),
        {m_compra.id});
    // Cleared only after the query has been run, so an error thrown by it leaves the earlier list
    // in place.
    m_linhas.clear();
    while (q.next()) {
        LinhaCompra l;
        l.id = q.value(0).toInt();
        l.item = q.value(1).toInt();
        l.produto = q.value(2).toInt();
        l.descricao = q.value(3).toString();
        l.cfop = q.value(4).toString().trimmed();
        l.cst = q.value(5).toString().trimmed();
        l.csosn = q.value(6).toString().trimmed();
        l.cstPis = q.value(7).toString().trimmed();
        l.cstCof = q.value(8).toString().trimmed();
        l.cstIpi = q.value(9).toString().trimmed();
        l.geraCp = q.value(10).toString().trimmed();
        l.geraEs = q.value(11).toString().trimmed();
        l.situacao = q.value(12).toString().trimmed();
        l.ehFiscal = q.value(13).toString().trimmed();
        for (qsizetype i = 0; i < nums.size(); ++i)
            l.n.insert(nums[i], dinheiroDe(q.value(int(14 + i))));
        m_linhas.append(l);
    }
}

// --- supplier ------------------------------------------------------------------------------------

bool CadCompraLogica::pesquisarFornecedor(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    const QString digitos = rotinas::SomenteNumero(texto).left(14);
    // The name from its start (anywhere with PESQUISA_POR_PARTE), or the CNPJ by its digits,
    // however it was registered (with or without punctuation).
    const QString razao = QString((m_porParte ? QStringLiteral("%") : QString()) + t + u'%');
    // The S/N parameter switches the CNPJ test off when the text has no digits; the pattern would
    // then be a bare "%" and match every supplier. With "12.345" typed, the digits "12345" find a
    // CNPJ registered as "12.345.678/..." as well as one without punctuation.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 200 CODIGO, RAZAO, UF, CNPJ FROM PESSOA WHERE FORN = 'S' AND (UPPER(RAZAO) LIKE ? OR "
                       "(? = 'S' AND REPLACE(REPLACE(REPLACE(COALESCE(CNPJ, ''), '.', ''), '/', ''), '-', '') LIKE ?)) "
                       "ORDER BY RAZAO"),
        {razao, digitos.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"), QString(digitos + u'%')});
    m_fornecedores.clear();
    while (q.next())
        m_fornecedores.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed(),
                               q.value(3).toString().trimmed()});
    // The list is refilled whatever the result. True means that the header may be edited and the
    // text differs from m_vpessoa, which abrir sets and escolherFornecedor replaces with the
    // chosen name.
    return cabecalhoEditavel() && texto != m_vpessoa;
}

void CadCompraLogica::recarregarFornecedores()
{
    // An empty text leaves only "%" as the name pattern, so this brings the first 200 suppliers by
    // name.
    pesquisarFornecedor(QString());
}

void CadCompraLogica::escolherFornecedor(int linha)
{
    // The index refers to the list of the last search, so a row number kept from before a new
    // search would pick someone else.
    if (!cabecalhoEditavel() || linha < 0 || linha >= m_fornecedores.size())
        return;
    const Fornecedor& f = m_fornecedores[linha];
    m_compra.fornecedor = f.codigo;
    m_compra.nome = f.razao.left(100);
    m_compra.uf = f.uf;
    m_compra.cnpj = f.cnpj;
    // From now on the chosen name counts as known, and a search for that same text returns false.
    m_vpessoa = m_compra.nome;
}

// --- header --------------------------------------------------------------------------------------

bool CadCompraLogica::definirChave(const QString& chave)
{
    if (!cabecalhoEditavel())
        return false;
    const QString t = chave.trimmed();
    // For a purchase read from XML the key is taken as it stands, cut to 44 characters. An empty
    // text clears the key without a message.
    if (deXml() || t.isEmpty()) {
        m_compra.chave = t.left(44);
        return true;
    }
    // Spaces and punctuation are dropped first, so a key typed in groups is accepted as long as 44
    // digits remain and ValidarChave agrees.
    const QString digitos = rotinas::SomenteNumero(t);
    if (digitos.size() != 44 || !ValidarChave(digitos)) {
        m_dialogos.mensagem(QStringLiteral("Chave da NFe é Inválida"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The issuer of the key must be the chosen supplier (a person's CPF stands as 000 + 11
    // digits in the key).
    const QString doChave = digitos.mid(6, 14);
    const QString doFornecedor = rotinas::SomenteNumero(m_compra.cnpj).rightJustified(14, u'0');
    if (m_compra.fornecedor <= 0 || doChave != doFornecedor) {
        m_dialogos.mensagem(QStringLiteral("O CNPJ desta chave não pertence ao fornecedor selecionado. Verifique!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    // From here the key supplies the document's data, counted from 0: the model at 20, the series
    // at 22 and the number at 25. The number loses its leading zeros, so "000001234" becomes
    // "1234", while the series keeps them, as in "001". Nothing is changed before all checks have
    // passed.
    m_compra.chave = digitos;
    m_compra.modelo = digitos.mid(20, 2);
    m_compra.serie = digitos.mid(22, 3);
    m_compra.nota = QString::number(digitos.mid(25, 9).toLongLong());
    m_compra.ehFiscal = QStringLiteral("S");
    m_documentoTravado = true;
    return true;
}

void CadCompraLogica::definirNota(const QString& texto)
{
    // Ignored once a key has been accepted, because a typed number could then contradict the key.
    // The model and the series below follow the same rule.
    if (cabecalhoEditavel() && !m_documentoTravado)
        m_compra.nota = texto.trimmed().left(15);
}

void CadCompraLogica::definirModelo(const QString& texto)
{
    if (cabecalhoEditavel() && !m_documentoTravado)
        m_compra.modelo = texto.trimmed().left(3);
}

void CadCompraLogica::definirSerie(const QString& texto)
{
    if (cabecalhoEditavel() && !m_documentoTravado)
        m_compra.serie = texto.trimmed().left(3);
}

void CadCompraLogica::definirEmissao(const QDate& data)
{
    // An invalid date is ignored and the earlier one stays, so the header does not lose its date
    // while someone is typing.
    if (cabecalhoEditavel() && data.isValid())
        m_compra.emissao = data;
}

void CadCompraLogica::definirEntrada(const QDate& data)
{
    if (cabecalhoEditavel() && data.isValid())
        m_compra.entrada = data;
}

void CadCompraLogica::definirAjustaPV(bool marcado)
{
    if (cabecalhoEditavel())
        m_compra.ajustaPv = marcado ? QStringLiteral("S") : QStringLiteral("N");
}

void CadCompraLogica::definirGeraCP(bool marcado)
{
    // Changes the header in memory only; the database sees it with the next write of the header,
    // which may be the one in sair.
    if (cabecalhoEditavel())
        m_compra.geraCp = marcado ? QStringLiteral("S") : QStringLiteral("N");
}

void CadCompraLogica::definirTotalCabecalho(const QString& coluna, Currency valor)
{
    if (!totaisEditaveis())
        return;
    const QString c = coluna.toUpper();
    if (c != QLatin1String("BASE_FCP") && !colunasTotais().contains(c))
        throw Erro(QStringLiteral("Campo de total desconhecido: %1").arg(coluna));
    if (valor.isNegative())
        throw Erro(QStringLiteral("Valor Inválido!"));
    // The FCP keeps four places and the other totals two.
    m_compra.totais.insert(c, SimpleRoundTo(valor, c == QLatin1String("BASE_FCP") ? 4 : 2));
    // A typed value, even 0, is no longer "not informed" and will be written as a number.
    if (c == QLatin1String("BASE_FCP"))
        m_compra.fcpNulo = false;
    // Only these columns start a new sum. Typing an ICMS, PIS or COFINS figure leaves TOTAL alone,
    // since those taxes are not added to it.
    static const QStringList mexemNoTotal = {"TOTAL_IPI", "TOTAL_ST", "FRETE", "SEGURO", "DESPESAS", "DESCONTO", "BASE_FCP"};
    if (mexemNoTotal.contains(c))
        totalCompra();
}

void CadCompraLogica::totalCompra()
{
    // The supplier bills the ICMS-ST with the goods: it is part of what the purchase costs and
    // of what its payables must add up to. The FCP is informative only.
    const CabecalhoCompra& c = m_compra;
    // Goods 100.00 with IPI 5.00, ST 10.00, freight 8.00, expenses 2.00, insurance 1.00 and
    // discount 6.00 give 120.00. TOTAL is thus derived, and a value put there by hand lasts only
    // until the next call.
    m_compra.totais.insert(QStringLiteral("TOTAL"), c.total("SUBTOTAL") + c.total("TOTAL_IPI") + c.total("TOTAL_ST") + c.total("FRETE") + c.total("DESPESAS") + c.total("SEGURO") - c.total("DESCONTO"));
}

// With the company in SP, a supplier in "sp" gives 1102, while one in RJ or with a blank state
// gives 2102. The result becomes the CFOP a new line starts with.
QString CadCompraLogica::cfopDoFornecedor() const
{
    // A supplier of another state (or of no known state) sells from outside.
    return !m_compra.uf.isEmpty() && m_compra.uf.compare(m_ufEmpresa, Qt::CaseInsensitive) == 0 ? QStringLiteral("1102")
                                                                                                : QStringLiteral("2102");
}

// --- writing the header --------------------------------------------------------------------------

void CadCompraLogica::escreverCabecalho(bool inserir)
{
    // Three lists run in parallel: column names, parameter markers and values. Whatever is
    // appended to one must be appended to the others at the same position, because both the INSERT
    // and the UPDATE pair them by index.
    const CabecalhoCompra& c = m_compra;
    QStringList colunas = {"EMPRESA", "DTENTRADA", "DTEMISSAO", "FORNECEDOR", "NOME", "NR_NOTA", "MODELO", "SERIE", "CHAVE",
                           "GERA_CP", "GERA_ES", "AJUSTA_PV", "AJUSTA_PC", "EHFISCAL", "LEUXML"};
    QStringList marcas(colunas.size(), QStringLiteral("?"));
    QVariantList valores = {c.empresa, c.entrada, c.emissao, inteiroOuNulo(c.fornecedor), textoOuNulo(c.nome.left(100)),
                            textoOuNulo(c.nota), textoOuNulo(c.modelo), textoOuNulo(c.serie), textoOuNulo(c.chave), c.geraCp,
                            c.geraEs, c.ajustaPv, c.ajustaPc, c.ehFiscal, c.leuXml};
    // A purchase read from XML keeps the totals the import wrote (with all their places).
    if (!deXml()) {
        for (const QString& t : colunasTotais()) {
            colunas << t;
            // The totals travel as decimal text with four places and are cast by the database, so
            // no floating-point value comes in between.
            marcas << QStringLiteral("CAST(? AS NUMERIC(18,4))");
            valores << c.total(t.toLatin1().constData()).toString(4);
        }
        colunas << QStringLiteral("BASE_FCP");
        marcas << QStringLiteral("CAST(? AS NUMERIC(18,4))");
        valores << (c.fcpNulo ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.total("BASE_FCP").toString(4)));
    }
    if (inserir) {
        // STATUS is written by the INSERT alone. An UPDATE does not touch it, so saving a header
        // cannot put an old status back over one changed in the meantime.
        colunas << QStringLiteral("STATUS") << QStringLiteral("ID");
        marcas << QStringLiteral("?") << QStringLiteral("?");
        valores << c.status << c.id;
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO COMPRA (%1) VALUES (%2)")
                                     .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                 valores);
        return;
    }
    QStringList sets;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        sets << colunas[i] + QStringLiteral(" = ") + marcas[i];
    valores << c.id;
    const QSqlQuery q
        = m_dados.Conexao.executar(QStringLiteral("UPDATE COMPRA SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), valores);
    // No row matched, so the purchase is gone. The exception also undoes the line changes made
    // earlier in the same transaction.
    if (q.numRowsAffected() == 0)
        throw Erro(QStringLiteral("A compra %1 foi excluída por outro terminal.").arg(c.id));
}

void CadCompraLogica::travarCompra()
{
    // A purchase not written yet is inserted (no other terminal sees it before the commit); one
    // already written is locked, so that its lines are numbered and summed by one terminal at a
    // time. A lock refused because another terminal changed the row is a conflict: the caller's
    // transaction runs again and sees that terminal's lines.
    if (!m_gravada) {
        // m_gravada is deliberately not set here. The callers set it after the commit, so when a
        // transaction is rolled back and run again, the row is inserted again.
        escreverCabecalho(true);
        return;
    }
    // An invalid value means that the row no longer exists; writing lines for it would leave them
    // without a purchase.
    if (!m_dados.Conexao.valorTravado(QStringLiteral("SELECT ID FROM COMPRA WHERE ID = ? WITH LOCK"), {m_compra.id}).isValid())
        throw Erro(QStringLiteral("A compra %1 foi excluída por outro terminal.").arg(m_compra.id));
}

bool CadCompraLogica::gravarCabecalho()
{
    if (!cabecalhoEditavel())
        return false;
    // A purchase needs its supplier before it gets a row. novaLinha relies on this check to refuse
    // lines on a header without one.
    if (m_compra.fornecedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    m_dados.Conexao.emTransacao([&] { escreverCabecalho(!m_gravada); });
    // Reached only if the transaction went through; after an exception the next attempt is still
    // an insert.
    m_gravada = true;
    return true;
}

void CadCompraLogica::escreverTotais()
{
    // Runs inside the caller's transaction, after the lines changed: the sums as the database
    // holds them now, then the header with them.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT SUM(VL_ITEM), SUM(BASE_IPI), SUM(BASE_ICMS), SUM(BASE_ST), SUM(BASE_PIS), SUM(BASE_COF), SUM(VL_IPI), "
                       "SUM(VL_ICMS), SUM(VL_ST), SUM(VL_PIS), SUM(VL_COF) FROM COMPRA_ITENS WHERE FK_COMPRA = ?"),
        {m_compra.id});
    // A SUM without GROUP BY returns one row even when no line is left, so deleting the last line
    // takes this same path.
    q.next();
    // Pairs the sums with the header columns by position, so it must follow the order of the
    // SELECT. Freight, insurance, expenses and discount are missing on purpose of the sum: the
    // typed header values stay. A typed tax total or base listed here, however, is replaced by the
    // sum of the lines at the next line write.
    static const char* const destino[] = {"SUBTOTAL", "BASE_IPI", "BASE_ICM", "BASE_ST", "BASE_PIS", "BASE_COF",
                                          "TOTAL_IPI", "TOTAL_ICM", "TOTAL_ST", "TOTAL_PIS", "TOTAL_COF"};
    for (int i = 0; i < 11; ++i)
        m_compra.totais.insert(QString::fromLatin1(destino[i]), SimpleRoundTo(dinheiroDe(q.value(i)), 4));
    q.finish();
    totalCompra();
    // An update suffices even for a new purchase, because travarCompra has already inserted the
    // row in this transaction.
    escreverCabecalho(false);
}

void CadCompraLogica::calculaTotais()
{
    // Needs a stored purchase, since the sums come from the database and end in an UPDATE.
    if (!totaisEditaveis() || !m_gravada)
        return;
    // escreverTotais changes m_compra before the commit; on failure the copy brings memory back in
    // line with what the database still holds.
    const CabecalhoCompra antes = m_compra;
    try {
        m_dados.Conexao.emTransacao([&] { escreverTotais(); });
    } catch (...) {
        m_compra = antes;
        throw;
    }
}

// --- lines ---------------------------------------------------------------------------------------

const LinhaCompra& CadCompraLogica::linha(qsizetype i) const
{
    // The row being typed is shown from its copy. A new line has an index just past m_linhas, so
    // reading it from the list would go out of range.
    if (m_edicao && i == m_indiceEdicao)
        return *m_edicao;
    return m_linhas.at(i);
}

qsizetype CadCompraLogica::quantidadeLinhas() const
{
    return m_linhas.size() + (m_edicao && m_indiceEdicao >= m_linhas.size() ? 1 : 0);
}

LinhaCompra CadCompraLogica::novaLinhaPadrao() const
{
    LinhaCompra l;
    int maior = 0;
    for (const LinhaCompra& x : m_linhas)
        maior = std::max(maior, x.item);
    l.item = maior + 1; // shown only: the number is taken again when the line is written
    // Fills all numeric columns with zero, so that later reads and the write find a value under
    // each name.
    for (const auto& [c, casas] : colunasNumericasLinha())
        l.n.insert(c, Currency());
    l.d("QTD", Currency::fromInt(1));
    l.d("PR_MARGEM", m_lucroPadrao);
    l.geraCp = m_compra.ajustaPv;
    l.geraEs = m_compra.geraEs;
    l.situacao = m_compra.status;
    // The supplier's state at this moment decides. Choosing another supplier later does not alter
    // the CFOP of lines that already exist.
    l.cfop = cfopDoFornecedor();
    // An untaxed situation, so recalcularLinha leaves the ICMS base at zero until another CST is
    // typed.
    l.cst = QStringLiteral("041");
    return l;
}

bool CadCompraLogica::novaLinha()
{
    if (!itensEditaveis())
        return false;
    // The open line is saved first; if that is refused, it stays in editing and no new line is
    // started.
    if (m_edicao && !gravarLinha())
        return false;
    // The purchase is written before its first line.
    if (!gravarCabecalho())
        return false;
    m_edicao = novaLinhaPadrao();
    // Taken after gravarLinha has reloaded the list, so it points just past the last stored line.
    m_indiceEdicao = m_linhas.size();
    m_letras.clear();
    return true;
}

bool CadCompraLogica::editarLinha(qsizetype i)
{
    if (!itensEditaveis() || i < 0 || i >= m_linhas.size())
        return false;
    if (m_edicao) {
        // Choosing the row that is already open must not copy it again, as that would discard what
        // has been typed.
        if (m_indiceEdicao == i)
            return true;
        if (!gravarLinha())
            return false;
    }
    // Works on a copy: m_linhas keeps the stored values, so cancelling only has to drop the copy.
    m_edicao = m_linhas.at(i);
    m_indiceEdicao = i;
    return true;
}

std::optional<CadCompraLogica::Produto> CadCompraLogica::lerProduto(int codigo) const
{
    if (codigo <= 0)
        return std::nullopt;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, PR_CUSTO, PR_VENDA, MARGEM, ALIQ_PIS, ALIQ_COF, CSTE, CSTIPI, CSOSN FROM PRODUTO "
                       "WHERE CODIGO = ? AND EMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    // A code that belongs to another company gives the same empty result as an unknown one.
    if (!q.next())
        return std::nullopt;
    Produto p;
    p.codigo = q.value(0).toInt();
    p.descricao = q.value(1).toString();
    p.custo = dinheiroDe(q.value(2));
    p.venda = dinheiroDe(q.value(3));
    // Margins and rates are floating-point columns of the product.
    p.margem = Currency::fromDouble(q.value(4).toDouble());
    p.aliqPis = Currency::fromDouble(q.value(5).toDouble());
    p.aliqCof = Currency::fromDouble(q.value(6).toDouble());
    p.cste = q.value(7).toString().trimmed();
    p.cstIpi = q.value(8).toString().trimmed();
    p.csosn = q.value(9).toString().trimmed();
    return p;
}

QList<ProdutoLista> CadCompraLogica::produtos() const
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, QTD_ATUAL, PR_CUSTO FROM PRODUTO WHERE EMPRESA = ? ORDER BY DESCRICAO"),
        {m_dados.idEmpresa});
    QList<ProdutoLista> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2)), dinheiroDe(q.value(3))});
    return r;
}

void CadCompraLogica::recalcularLinha(LinhaCompra& l)
{
    // Cost 3.3333, margin 30 and quantity 3 give a markup of 99.9990 / 100 = 1.0000, a suggested
    // price of 4.3333, a sale price of 4.33 and a total of 9.9999 rounded to 10.00. A sale price
    // or total typed earlier is overwritten, which is why the margin branch of definirCelula puts
    // the total back.
    const Currency unitario = l.v("VL_UNITARIO");
    // Suggested price: cost plus the margin, kept with four places; the sale price with two.
    const Currency sugestao = unitario + dividir(multiplicar(unitario, l.v("PR_MARGEM"), Arredondamento::MeioParaCima, 4), qint64(100), Arredondamento::MeioParaCima, 4);
    l.d("PR_SUGESTAO", sugestao);
    l.d("PR_VENDA", SimpleRoundTo(sugestao, 2));
    const Currency total = multiplicar(l.v("QTD"), unitario, Arredondamento::MeioParaCima, 2);
    l.d("VL_ITEM", total);
    // An untaxed situation (30, 40, 41, 50, 60) has no ICMS base of its own.
    l.d("BASE_ICMS", SemBaseIcmsPropria(l.cst) ? Currency() : total);
}

// Replaces what depends on the product and keeps the line's quantity, CFOP and ICMS situation. The
// unit cost and the margin must be set before the recalculation at the end, which derives the
// prices and the total from them.
void CadCompraLogica::aplicarProduto(LinhaCompra& l, const Produto& p)
{
    l.produto = p.codigo;
    l.descricao = p.descricao.left(100);
    l.d("VL_UNITARIO", SimpleRoundTo(p.custo, 4));
    // The product has one situation code for PIS and COFINS, so both columns receive it.
    l.cstPis = l.cstCof = p.cste.left(3);
    l.cstIpi = p.cstIpi.left(3);
    l.d("ALIQ_PIS", SimpleRoundTo(p.aliqPis, 2));
    l.d("ALIQ_COF", SimpleRoundTo(p.aliqCof, 2));
    l.d("PR_ANTERIOR", p.custo);
    // A company margin above zero goes before the product's own, so the latter counts only while
    // no default is set.
    l.d("PR_MARGEM", m_lucroPadrao > Currency() ? m_lucroPadrao : SimpleRoundTo(p.margem, 4));
    l.d("PR_VENDA_ANTERIOR", p.venda);
    if (m_porParte)
        l.csosn = p.csosn.left(3);
    recalcularLinha(l);
}

void CadCompraLogica::definirProduto(int codigo)
{
    if (!m_edicao || !itensEditaveis())
        return;
    const std::optional<Produto> p = lerProduto(codigo);
    if (!p)
        throw Erro(QStringLiteral("Produto não encontrado!"));
    // Changes go to a copy that is stored only after the limit check. With quantity 9999, a cost
    // of 101.00 gives 1,009,899.00 and is refused, and the line keeps its earlier product.
    LinhaCompra l = *m_edicao;
    aplicarProduto(l, *p);
    if (l.v("VL_ITEM") > Currency::fromInt(999999))
        throw Erro(QStringLiteral("Valor maior que o permitido!"));
    *m_edicao = l;
}

void CadCompraLogica::letraBusca(QChar c)
{
    // Works only with the search by parts on; otherwise the description column takes a product
    // code, as definirCelula shows.
    if (!m_porParte || !m_edicao || !itensEditaveis())
        return;
    static const QString sinais = QStringLiteral(" !#$%&()*+-./:;=?[]{}@");
    const QChar u = c.toUpper();
    if (!u.isLetterOrNumber() && !sinais.contains(u))
        return;
    // The letters add up over several calls: "1" and "2" look for code 12, and a following "A"
    // turns the search into descriptions containing "12A". A letter stays in the text even when
    // nothing matches, and the line then keeps its product.
    m_letras += u;
    // The letters are a code when they are all digits, else a part of the description; the
    // first product of the company in description order is taken.
    const bool codigo = TDados::EhNumero(m_letras) && m_letras.size() <= 9;
    QSqlQuery q = m_dados.Conexao.executar(
        codigo ? QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE EMPRESA = ? AND CODIGO = ? ORDER BY DESCRICAO")
               : QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE EMPRESA = ? AND UPPER(DESCRICAO) LIKE ? ORDER BY DESCRICAO"),
        {m_dados.idEmpresa, codigo ? QVariant(m_letras.toInt()) : QVariant(u'%' + m_letras + u'%')});
    if (q.next() && q.value(0).toInt() > 0)
        definirProduto(q.value(0).toInt());
}

void CadCompraLogica::apagarLetraBusca()
{
    // Does not search by itself. The product stays until the next letter searches with the
    // shortened text.
    if (!m_letras.isEmpty())
        m_letras.chop(1);
}

void CadCompraLogica::definirCelula(int coluna, const QString& texto)
{
    if (!m_edicao || !itensEditaveis())
        return;
    if (coluna < 0 || coluna >= colunasItens().size())
        return;
    const ColunaItens& col = colunasItens()[coluna];
    // All checks below work on this copy, so an exception leaves the line in editing as it was
    // before the cell.
    LinhaCompra l = *m_edicao;
    if (coluna == ColCodigo || (coluna == ColProduto && !m_porParte)) {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        if (!ok || codigo <= 0)
            throw Erro(QStringLiteral("Produto não encontrado!"));
        definirProduto(codigo);
        // definirProduto has already stored the new line; falling through would overwrite it with
        // the older copy l.
        return;
    }
    if (coluna == ColProduto) {
        // Free text changes the description alone; the product code of the line stays.
        l.descricao = texto.trimmed().toUpper().left(100);
        *m_edicao = l;
        return;
    }
    // The item number is not typed: gravarLinha takes it from the database when the line is first
    // written.
    if (coluna == ColItem)
        return;
    if (col.decimais < 0) {
        const QString t = texto.trimmed();
        if (col.campo == QLatin1String("CFOP")) {
            // Either empty or exactly four digits: "1102" passes, "110" is refused.
            if (!t.isEmpty() && (!TDados::EhNumero(t) || t.size() != 4))
                throw Erro(QStringLiteral("CFOP Inválido!"));
            l.cfop = t;
        } else if (col.campo == QLatin1String("CST_ICM")) {
            l.cst = t.left(5);
            // An untaxed situation leaves the line without ICMS base nor ICMS of its own; a taxed
            // one without a base takes the line's total.
            if (SemBaseIcmsPropria(l.cst)) {
                l.d("BASE_ICMS", Currency());
                l.d("VL_ICMS", Currency());
            } else if (l.v("BASE_ICMS").isZero()) {
                l.d("BASE_ICMS", l.v("VL_ITEM"));
                // A base of 200.00 at 18 gives 3600.0000 / 100 = 36.0000, kept with four places
                // like the column.
                l.d("VL_ICMS", dividir(multiplicar(l.v("BASE_ICMS"), l.v("ALIQ_ICMS"), Arredondamento::MeioParaCima, 4), qint64(100), Arredondamento::MeioParaCima, 4));
            }
        } else if (col.campo == QLatin1String("CSOSN")) {
            l.csosn = t.left(3);
        }
        *m_edicao = l;
        return;
    }
    const std::optional<Currency> lido = lerNumeroDigitado(texto);
    const QString& campo = col.campo;
    if (campo == QLatin1String("QTD")) {
        // Unreadable and negative quantities are refused, but zero is accepted, also from an empty
        // cell.
        if (!lido || lido->isNegative())
            throw Erro(msgQtdInvalida());
        if (*lido > Currency::fromInt(9999))
            throw Erro(QStringLiteral("Quantidade maior que o permitido!"));
        l.d("QTD", SimpleRoundTo(*lido, 3));
        recalcularLinha(l);
    } else if (campo == QLatin1String("VL_UNITARIO")) {
        if (!lido || lido->isNegative())
            throw Erro(QStringLiteral("Valor Inválido!"));
        l.d("VL_UNITARIO", SimpleRoundTo(*lido, 4));
        recalcularLinha(l);
    } else if (campo == QLatin1String("VL_ITEM")) {
        if (!lido || lido->isNegative())
            throw Erro(QStringLiteral("Valor Inválido!"));
        if (*lido > Currency::fromInt(9999999))
            throw Erro(QStringLiteral("Valor maior que o permitido!"));
        // A typed total stands by itself: quantity and unit cost are not worked back from it. It
        // has its own higher limit, which is why the check at the end leaves this column out.
        // Changing the quantity or the cost afterwards computes the total anew.
        l.d("VL_ITEM", SimpleRoundTo(*lido, 2));
    } else if (campo == QLatin1String("PR_MARGEM")) {
        // A negative margin is allowed, unlike the other numbers: -10 on a cost of 10.00 suggests
        // 9.0000.
        if (!lido)
            throw Erro(QStringLiteral("Valor Inválido!"));
        l.d("PR_MARGEM", SimpleRoundTo(*lido, 4));
        recalcularLinha(l);
        // Only the prices follow the margin; the line's total stays.
        l.d("VL_ITEM", m_edicao->v("VL_ITEM"));
        // m_edicao still holds the line from before this cell, so a total or a base typed by hand
        // survives the recalculation.
        l.d("BASE_ICMS", m_edicao->v("BASE_ICMS"));
    } else {
        if (!lido || lido->isNegative())
            throw Erro(QStringLiteral("Valor Inválido!"));
        // Rounds to the places of the stored column, not to those shown in the grid, so no digit
        // the table can keep is lost.
        int casas = 2;
        for (const auto& [c, k] : colunasNumericasLinha())
            if (c == campo)
                casas = k;
        l.n.insert(campo, SimpleRoundTo(*lido, casas));
        if (campo == QLatin1String("ALIQ_ICMS") || campo == QLatin1String("BASE_ICMS"))
            l.d("VL_ICMS", dividir(multiplicar(l.v("BASE_ICMS"), l.v("ALIQ_ICMS"), Arredondamento::MeioParaCima, 4), qint64(100), Arredondamento::MeioParaCima, 4));
    }
    // Checked after the recalculation, because a valid quantity and a valid cost can still
    // multiply to too large a total. The copy has not been stored yet, so the line stays as it
    // was.
    if (l.v("VL_ITEM") > Currency::fromInt(999999) && campo != QLatin1String("VL_ITEM"))
        throw Erro(QStringLiteral("Valor maior que o permitido!"));
    *m_edicao = l;
}

// Drops the copy without touching m_linhas or the database. It also ends the editing after a
// successful write or deletion, and clears the letters so the next line starts a fresh product
// search.
void CadCompraLogica::cancelarLinha()
{
    m_edicao.reset();
    m_indiceEdicao = -1;
    m_letras.clear();
}

namespace {

// Both forms end with the ID as their last parameter, so the caller can append it after
// valoresLinha in either case. The sixteen fixed columns must stay in the order in which
// valoresLinha lists its values.
QString sqlGravarLinha(bool nova)
{
    QStringList colunas = {"FK_COMPRA", "EMPRESA", "ITEM", "FK_PRODUTO", "DESCRICAO", "CFOP", "CST_ICM", "CSOSN", "CST_PIS",
                           "CST_COF", "CST_IPI", "GERA_CP", "GERA_ES", "SITUACAO", "EH_FISCAL", "FK_USUARIO"};
    QStringList marcas(colunas.size(), QStringLiteral("?"));
    for (const auto& [c, casas] : colunasNumericasLinha()) {
        colunas << c;
        marcas << QStringLiteral("CAST(? AS NUMERIC(18,%1))").arg(casas);
    }
    if (nova)
        return QStringLiteral("INSERT INTO COMPRA_ITENS (%1, ID) VALUES (%2, ?)")
            .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    QStringList sets;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        sets << colunas[i] + QStringLiteral(" = ") + marcas[i];
    return QStringLiteral("UPDATE COMPRA_ITENS SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", ")));
}

QVariantList valoresLinha(const LinhaCompra& l, int compra, int empresa, int usuario)
{
    // Same order as the columns in sqlGravarLinha: the fixed ones first, then the numbers in the
    // order of colunasNumericasLinha. A value moved here alone would land silently in a
    // neighbouring column.
    QVariantList v = {compra,
                      empresa,
                      l.item,
                      inteiroOuNulo(l.produto),
                      textoOuNulo(l.descricao),
                      textoOuNulo(l.cfop),
                      textoOuNulo(l.cst),
                      textoOuNulo(l.csosn),
                      textoOuNulo(l.cstPis),
                      textoOuNulo(l.cstCof),
                      textoOuNulo(l.cstIpi),
                      textoOuNulo(l.geraCp),
                      textoOuNulo(l.geraEs),
                      textoOuNulo(l.situacao),
                      textoOuNulo(l.ehFiscal),
                      inteiroOuNulo(usuario)};
    // Rounded to the places of the cast in sqlGravarLinha, and sent as text for the same reason as
    // the header totals.
    for (const auto& [c, casas] : colunasNumericasLinha())
        v << SimpleRoundTo(l.n.value(c), casas).toString(casas);
    return v;
}

} // namespace

bool CadCompraLogica::gravarLinha()
{
    // With no line open there is nothing to save, which counts as success.
    if (!m_edicao)
        return true;
    if (!itensEditaveis()) {
        // Once the purchase can no longer be changed, the typed line is given up instead of
        // staying open.
        cancelarLinha();
        return false;
    }
    LinhaCompra l = *m_edicao;
    if (l.descricao.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe a Descrição do Produto"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_compra.fornecedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The taxes of a typed line follow its total, each rounded to two places.
    const Currency total = l.v("VL_ITEM");
    // These three bases are set to the whole line total at every write, replacing any earlier
    // value.
    for (const char* base : {"BASE_PIS", "BASE_COF", "BASE_IPI"})
        l.d(base, total);
    const auto imposto = [&](const char* aliq) {
        // A total of 150.00 at 1.65 gives 247.5000 / 100 = 2.475, rounded half up to 2.48. The
        // division comes last so that the product is not rounded to cents first.
        return dividir(multiplicar(l.v(aliq), total, Arredondamento::MeioParaCima, 4), qint64(100), Arredondamento::MeioParaCima, 2);
    };
    l.d("VL_PIS", imposto("ALIQ_PIS"));
    l.d("VL_COF", imposto("ALIQ_COF"));
    l.d("VL_IPI", imposto("ALIQ_IPI"));
    l.ehFiscal = m_compra.ehFiscal;

    const CabecalhoCompra antes = m_compra;
    bool temGrade = false;
    // Declared outside the transaction because the ID of a new line is taken inside it and is
    // still needed afterwards to open the variants.
    int chave = l.id;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The block may run more than once, and a failed attempt has already changed the
            // totals in m_compra; each attempt starts from the same header.
            m_compra = antes;
            travarCompra();
            // The number goes into a copy, so l keeps id 0 and a repeated attempt takes fresh
            // numbers and still inserts.
            LinhaCompra g = l;
            if (g.id == 0) {
                // Under the lock of the purchase's row: no other terminal numbers a line of it now.
                g.item = m_dados.Numerador(QStringLiteral("COMPRA_ITENS"), QStringLiteral("ITEM"), m_compra.id,
                                           QStringLiteral("FK_COMPRA"), QStringLiteral("S"));
                chave = m_dados.Numerador(QStringLiteral("COMPRA_ITENS"), QStringLiteral("ID"));
            }
            QVariantList v = valoresLinha(g, m_compra.id, m_compra.empresa, m_dados.idUsuario);
            v << chave;
            const QSqlQuery q = m_dados.Conexao.executar(sqlGravarLinha(l.id == 0), v);
            // Applies to stored lines only: no affected row means that the line was deleted
            // meanwhile, and the exception undoes the whole transaction.
            if (l.id != 0 && q.numRowsAffected() == 0)
                throw Erro(QStringLiteral("A linha foi excluída por outro terminal."));
            // Needs the line's final key, so it follows the write, and it stays in the same
            // transaction so that it is undone together with the line.
            temGrade = GeraGrade(m_dados, g.produto, m_compra.id, chave);
            escreverTotais();
        },
                                    TentativasLinha);
    } catch (...) {
        // The line copy is not dropped on this path, so what was typed stays open for another try.
        m_compra = antes;
        throw;
    }
    m_gravada = true;
    cancelarLinha();
    carregarLinhas();
    // Opened after the commit and the reload, so the purchase's row is not kept locked while the
    // user fills in the variants.
    if (temGrade && abrirGrade)
        abrirGrade(chave);
    return true;
}

bool CadCompraLogica::excluirLinha(qsizetype i)
{
    if (!itensEditaveis() || i < 0 || i >= quantidadeLinhas())
        return false;
    if (m_edicao && i == m_indiceEdicao && m_edicao->id == 0) {
        // A line never written is only dropped.
        if (!m_dialogos.confirmar(QStringLiteral("Deseja Excluir Produto?")))
            return false;
        cancelarLinha();
        return true;
    }
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Excluir Produto?")))
        return false;
    // A valid index: the only row past the end of m_linhas is an unwritten new line, and that case
    // has returned above.
    const int id = m_linhas.at(i).id;
    const CabecalhoCompra antes = m_compra;
    try {
        m_dados.Conexao.emTransacao([&] {
            m_compra = antes;
            travarCompra();
            // The line's variant rows go with it: left behind they would still enter stock.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM COMPRA_GRADE WHERE FK_ITENS_COMPRA = ?"), {id});
            // The purchase is part of the condition, so an ID can remove a line of this purchase
            // only.
            const QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("DELETE FROM COMPRA_ITENS WHERE ID = ? AND FK_COMPRA = ?"),
                                                         {id, m_compra.id});
            if (q.numRowsAffected() == 0)
                throw Erro(QStringLiteral("A linha foi excluída por outro terminal."));
            escreverTotais();
        },
                                    TentativasLinha);
    } catch (...) {
        m_compra = antes;
        throw;
    }
    cancelarLinha();
    carregarLinhas();
    return true;
}

// --- bar-code box --------------------------------------------------------------------------------

bool CadCompraLogica::inserirItem(const QString& texto)
{
    if (!itensEditaveis())
        return false;
    // A line still being typed is written first, so that the bar-code item gets a later number; if
    // it cannot be saved, the item is not entered.
    if (m_edicao && !gravarLinha())
        return false;
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        // Enter in an empty box posts the purchase (once it has a supplier) and goes on.
        if (m_compra.fornecedor > 0)
            gravarCabecalho();
        // False here means that no item was entered, even when the header has just been written.
        return false;
    }
    if (m_compra.fornecedor <= 0) {
        m_dialogos.mensagem(QStringLiteral("Informe o fornecedor!"), Dialogos::Tipo::Aviso);
        return false;
    }
    Quantidade q = Currency::fromInt(1);
    QString codigo = t;
    // "2,5*789" means quantity 2.5 of code 789. Only the first asterisk separates; further ones
    // stay in the code.
    const qsizetype asterisco = t.indexOf(u'*');
    if (asterisco >= 0) {
        // "3*789...": the quantity before the first asterisk (1 when it is not a number).
        if (const std::optional<Currency> lido = Currency::parse(t.left(asterisco).trimmed()))
            q = *lido;
        codigo = t.mid(asterisco + 1).trimmed();
    }
    if (q.isNegative()) {
        m_dialogos.mensagem(msgQtdInvalida(), Dialogos::Tipo::Aviso);
        return false;
    }
    if (q > Currency::fromInt(9999)) {
        m_dialogos.mensagem(QStringLiteral("Quantidade maior que o permitido!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The limits are tested on the quantity as typed; after that it is cut to the three places of
    // the column, and the total is computed from the rounded value.
    q = SimpleRoundTo(q, 3);
    QSqlQuery p = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO, PR_CUSTO, PR_VENDA FROM PRODUTO WHERE CODBARRA = ? AND EMPRESA = ? "
                       "ORDER BY CODIGO"),
        {codigo, m_dados.idEmpresa});
    // The empty test keeps an entry such as "3*" from picking a product whose bar code is blank.
    // When several products share a code, the lowest CODIGO is taken.
    if (codigo.isEmpty() || !p.next()) {
        m_dialogos.mensagem(QStringLiteral("Produto não encontrado!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Only a holder for the values of the INSERT below. It does not pass through m_edicao, so the
    // checks and taxes of gravarLinha do not apply to it.
    LinhaCompra l;
    for (const auto& [c, casas] : colunasNumericasLinha())
        l.n.insert(c, Currency());
    l.produto = p.value(0).toInt();
    l.descricao = p.value(1).toString().left(100);
    const Currency custo = dinheiroDe(p.value(2));
    l.d("QTD", q);
    l.d("VL_UNITARIO", custo);
    l.d("VL_ITEM", multiplicar(q, custo, Arredondamento::MeioParaCima, 2));
    // The product's current sale price, not one derived from cost and margin as in a typed line.
    l.d("PR_VENDA", dinheiroDe(p.value(3)));
    p.finish();
    l.cfop = cfopDoFornecedor();
    l.cst = QStringLiteral("041");
    l.geraCp = m_compra.ajustaPv;
    l.geraEs = m_compra.geraEs;
    l.situacao = m_compra.status;
    const CabecalhoCompra antes = m_compra;
    try {
        m_dados.Conexao.emTransacao([&] {
            // Same protocol as in gravarLinha: restore the header for this attempt, lock the
            // purchase, and only then take the item number.
            m_compra = antes;
            travarCompra();
            const int item = m_dados.Numerador(QStringLiteral("COMPRA_ITENS"), QStringLiteral("ITEM"), m_compra.id,
                                               QStringLiteral("FK_COMPRA"), QStringLiteral("S"));
            const int id = m_dados.Numerador(QStringLiteral("COMPRA_ITENS"), QStringLiteral("ID"));
            // The bar-code line leaves the previous prices, the margin and the fiscal flag empty.
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO COMPRA_ITENS (ID, ITEM, FK_COMPRA, EMPRESA, FK_PRODUTO, DESCRICAO, CFOP, CST_ICM, QTD, "
                               "VL_UNITARIO, VL_ITEM, PR_VENDA, BASE_IPI, ALIQ_IPI, VL_IPI, BASE_ICMS, ALIQ_ICMS, VL_ICMS, BASE_PIS, "
                               "ALIQ_PIS, VL_PIS, BASE_COF, ALIQ_COF, VL_COF, BASE_ST, VL_ST, FRETE1, DESPESA, SEGURO, DESCONTO, "
                               "GERA_CP, GERA_ES, SITUACAO, FK_USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), "
                               "CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                               "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?, ?)"),
                {id, item, m_compra.id, m_compra.empresa, l.produto, textoOuNulo(l.descricao), l.cfop, l.cst, q.toString(3),
                 custo.toString(4), l.v("VL_ITEM").toString(2), l.v("PR_VENDA").toString(2), textoOuNulo(l.geraCp),
                 textoOuNulo(l.geraEs), textoOuNulo(l.situacao), inteiroOuNulo(m_dados.idUsuario)});
            escreverTotais();
        },
                                    TentativasLinha);
    } catch (...) {
        m_compra = antes;
        throw;
    }
    // Set after the commit, since travarCompra may have inserted the purchase together with this
    // first item.
    m_gravada = true;
    carregarLinhas();
    return true;
}

// --- leaving -------------------------------------------------------------------------------------

bool CadCompraLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?")))
        return false;
    // A line still in editing is discarded, not saved; only the header can be written below. A
    // purchase that was never stored leaves no row behind.
    cancelarLinha();
    // What was typed in the header of a purchase already written is kept with it.
    if (m_gravada && cabecalhoEditavel() && m_compra.status == QLatin1String("A") && m_compra.fornecedor > 0)
        m_dados.Conexao.emTransacao([&] { escreverCabecalho(false); });
    return true;
}

} // namespace quorel::compras
