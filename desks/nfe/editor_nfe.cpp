/*
 * Edits one NF-e, with its header held in memory as a hash of column values and its items as a
 * list, and stores both in NFE_MASTER and NFE_DETALHE. Saving or deleting an item runs in one
 * transaction that changes the item, sums the stored items again and writes the header with the
 * new totals. The first save also settles the number. gravarNFe is the closing pass: it shares the
 * header's freight, insurance, other costs and discount among the items and recalculates their
 * taxes. m_gravada tells whether the header row exists and so chooses between INSERT and UPDATE.
 */
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/transmissao_nfe.h"

#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/tributos_aproximados.h"
#include "issuing/nfce/numeracao_nfce.h"
#include "desks/nfe/rateio_nfe.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace quorel::issuing {

namespace {

QString S(const char* t)
{
    return QString::fromUtf8(t);
}

// The header columns that hold money or weights: kept as exact decimals in memory.
const QHash<QString, int>& decimaisCabecalho()
{
    // Membership here decides how a header column is held: a listed one is kept as text with four
    // decimals, by carregarCabecalho and by definir alike. A money column missing from the list
    // would stay in whatever type the driver returned. The hash is built once, on first use.
    static const QHash<QString, int> d = [] {
        QHash<QString, int> h;
        for (const char* c : {"SUBTOTAL", "DESCONTO", "FRETE", "SEGURO", "OUTROS", "DESPESAS", "BASE_IPI", "TOTAL_IPI", "BASEICMS",
                              "TOTALICMS", "BASE_ICMS_ST", "VALOR_ICMS_ST", "BASEICMSPIS", "TOTALICMSPIS", "BASEICMSCOF",
                              "TOTALICMSCOFINS", "TOTAL_DESONERACAO", "VFCPUFDEST", "VICMSUFDEST", "VICMSUFREMET", "TRIB_MUN",
                              "TRIB_EST", "TRIB_FED", "TRIB_IMP", "TOTAL", "BASE_ST", "TOTAL_ST", "BASEISS", "TOTALISS", "VFCP",
                              "DINHEIRO", "TROCO"})
            h.insert(QString::fromLatin1(c), 2);
        for (const char* c : {"PERC_DESCONTO", "PESOL", "PESOB"})
            h.insert(QString::fromLatin1(c), 3);
        return h;
    }();
    return d;
}

// Columns the editor never writes back: the transmission's and the browser's.
bool colunaDoEditor(const QString& c)
{
    // carregarCabecalho reads these with the rest of the row, so they are present in m_cab.
    // Without this filter a header save would write back the values read when the NF-e was opened,
    // over whatever had been stored in them since. CODIGO is left out because the INSERT adds it
    // separately and the UPDATE uses it as its key.
    static const QStringList fora {QStringLiteral("CODIGO"), QStringLiteral("XML"), QStringLiteral("XML_CANCELAMENTO"),
                                   QStringLiteral("CHAVE"), QStringLiteral("PROTOCOLO"), QStringLiteral("HORA_EMISSAO"),
                                   QStringLiteral("HORA_SAIDA"), QStringLiteral("FLAG")};
    return !fora.contains(c);
}

QString textoDinheiro(Currency v, int decimais)
{
    // Money goes to the database as text already rounded to the column's decimals, so no floating
    // point value comes between Currency and the stored decimal.
    return RoundHalfEven(v, decimais).toString(decimais);
}

// --- the item's columns, one table for reading and writing -----------------------------------

struct ColunaTexto {
    const char* nome;
    // The function returns a reference into the item, so one table entry serves both lerItem,
    // which assigns through it, and valoresItem, which reads through it.
    QString& (*campo)(ItemNFe&);
};
struct ColunaInteiro {
    const char* nome;
    int& (*campo)(ItemNFe&);
};
struct ColunaDinheiro {
    const char* nome;
    // Decimals used when the value is written; reading takes the column as it comes.
    int decimais;
    Currency& (*campo)(ItemNFe&);
};

// A column added to one of these three tables enters the SELECT, the INSERT and the UPDATE of
// items at once, because the SQL text and the value lists are all built by walking the tables. The
// position inside a table is free, but the walk must go through texts, integers and money in that
// order everywhere.
const ColunaTexto kTextos[] = {
    {"DESCRICAO", [](ItemNFe& i) -> QString& { return i.descricao; }},
    {"DESCRICAO_COMPLEMENTAR", [](ItemNFe& i) -> QString& { return i.descricaoComplementar; }},
    {"COD_BARRA", [](ItemNFe& i) -> QString& { return i.codBarra; }},
    {"NCM", [](ItemNFe& i) -> QString& { return i.ncm; }},
    {"UNIDADE", [](ItemNFe& i) -> QString& { return i.unidade; }},
    {"TIPO", [](ItemNFe& i) -> QString& { return i.tipo; }},
    {"CFOP", [](ItemNFe& i) -> QString& { return i.cfop; }},
    {"CST", [](ItemNFe& i) -> QString& { return i.imp.cst; }},
    {"CSOSN", [](ItemNFe& i) -> QString& { return i.imp.csosn; }},
    {"CST_IPI", [](ItemNFe& i) -> QString& { return i.cstIpi; }},
    {"CST_PIS", [](ItemNFe& i) -> QString& { return i.cstPis; }},
    {"CST_COFINS", [](ItemNFe& i) -> QString& { return i.cstCofins; }},
    {"COD_ENQ_IPI", [](ItemNFe& i) -> QString& { return i.codEnqIpi; }},
    {"EVENDA", [](ItemNFe& i) -> QString& { return i.evenda; }},
    {"E_S", [](ItemNFe& i) -> QString& { return i.es; }},
    {"GERA_ES", [](ItemNFe& i) -> QString& { return i.geraEs; }},
};
const ColunaInteiro kInteiros[] = {
    {"ITEM", [](ItemNFe& i) -> int& { return i.item; }},
    {"ID_PRODUTO", [](ItemNFe& i) -> int& { return i.produto; }},
    {"NPEDIDO", [](ItemNFe& i) -> int& { return i.npedido; }},
    {"MOTDESICMS", [](ItemNFe& i) -> int& { return i.motDesIcms; }},
};
// Wraps a member expression on i in a capture-less lambda, which converts to the plain function
// pointer that ColunaDinheiro holds. It is undefined again right after the table.
#define QN_D(col, dec, expr)                                   \
    {                                                          \
        col, dec, [](ItemNFe& i) -> Currency& { return expr; } \
    }
const ColunaDinheiro kDinheiros[] = {
    QN_D("QTD", 3, i.qtd),
    QN_D("PRECO", 3, i.preco),
    QN_D("TOTAL", 3, i.imp.total),
    QN_D("FRETE", 2, i.imp.frete),
    QN_D("SEGURO", 2, i.imp.seguro),
    QN_D("OUTROS", 2, i.imp.outros),
    QN_D("DESCONTO", 2, i.imp.desconto),
    QN_D("BASE_ICMS", 2, i.imp.baseIcms),
    QN_D("ALIQ_ICMS", 2, i.imp.aliqIcms),
    QN_D("VALOR_ICMS", 2, i.imp.valorIcms),
    QN_D("MVA", 2, i.mva),
    QN_D("BASE_ICMS_ST", 2, i.imp.baseIcmsSt),
    QN_D("ALIQ_ICMS_ST", 2, i.imp.aliqIcmsSt),
    QN_D("VALOR_ICMS_ST", 2, i.imp.valorIcmsSt),
    QN_D("VALOR_ICMS_ST_RET", 4, i.imp.valorIcmsStRet),
    QN_D("VBCSTRET", 4, i.vbcStRet),
    QN_D("VICMSSTRET", 4, i.vicmsStRet),
    QN_D("VBCSTDEST", 4, i.vbcStDest),
    QN_D("VICMSSTDEST", 4, i.vicmsStDest),
    QN_D("PICMSDEFERIDO", 4, i.imp.picmsDeferido),
    QN_D("VICMSDEFERIDO", 4, i.imp.vicmsDeferido),
    QN_D("BASE_DESONERACAO", 4, i.baseDesoneracao),
    QN_D("ALIQ_DESONERACAO", 2, i.aliqDesoneracao),
    QN_D("VICMSDESON", 2, i.vicmsDeson),
    QN_D("VBCUFDEST", 2, i.imp.vbcUfDest),
    QN_D("VFCP", 2, i.imp.vfcp),
    QN_D("PICMSUFDEST", 2, i.imp.picmsUfDest),
    QN_D("PICMSINTER", 2, i.imp.picmsInter),
    QN_D("PICMSINTERPART", 2, i.imp.picmsInterPart),
    QN_D("VFCPUFDEST", 2, i.imp.vfcpUfDest),
    QN_D("VICMSUFDEST", 2, i.imp.vicmsUfDest),
    QN_D("VICMSUFREMET", 2, i.imp.vicmsUfRemet),
    QN_D("BASE_IPI", 2, i.imp.baseIpi),
    QN_D("ALIQ_IPI", 2, i.imp.aliqIpi),
    QN_D("VALOR_IPI", 2, i.imp.valorIpi),
    QN_D("BASE_PIS_ICMS", 2, i.imp.basePis),
    QN_D("ALIQ_PIS_ICMS", 2, i.imp.aliqPis),
    QN_D("VALOR_PIS_ICMS", 2, i.imp.valorPis),
    QN_D("BASE_COFINS_ICMS", 2, i.imp.baseCofins),
    QN_D("ALIQ_COFINS_ICMS", 2, i.imp.aliqCofins),
    QN_D("VALOR_COFINS_ICMS", 2, i.imp.valorCofins),
    QN_D("TRIB_MUN", 2, i.imp.tribMun),
    QN_D("TRIB_EST", 2, i.imp.tribEst),
    QN_D("TRIB_FED", 2, i.imp.tribFed),
    QN_D("TRIB_IMP", 2, i.imp.tribImp),
    QN_D("PESO_L", 4, i.pesoL),
    QN_D("PESO_B", 4, i.pesoB),
};
#undef QN_D

// The item's columns in the order of kTextos, kInteiros, kDinheiros.
const QStringList& colunasItem()
{
    // Built once and shared. Its size also tells gravarNFe where the product's columns begin in a
    // joined row, so it has to match exactly what lerItem consumes.
    static const QStringList c = [] {
        QStringList l;
        for (const auto& t : kTextos)
            l << QString::fromLatin1(t.nome);
        for (const auto& t : kInteiros)
            l << QString::fromLatin1(t.nome);
        for (const auto& t : kDinheiros)
            l << QString::fromLatin1(t.nome);
        return l;
    }();
    return c;
}

// Reads the item's columns starting at column `inicio` of the query (CODIGO before them).
ItemNFe lerItem(const QSqlQuery& q, int inicio)
{
    ItemNFe i;
    // The item's key sits just before the first table column, so inicio must be at least 1.
    i.codigo = q.value(inicio - 1).toInt();
    int k = inicio;
    // k runs on through the three loops, so each value is matched to its field by position alone.
    // A query has to list its columns through colunasItem for this to hold.
    for (const auto& t : kTextos)
        t.campo(i) = q.value(k++).toString();
    for (const auto& t : kInteiros)
        t.campo(i) = q.value(k++).toInt();
    for (const auto& t : kDinheiros)
        t.campo(i) = dinheiroDe(q.value(k++));
    return i;
}

// Gives the values in the order of colunasItem, for the placeholders of both item statements. The
// caller still has to append the item's code and the NF-e's code, in that order. The parameter is
// not const because the table functions return writable references.
QVariantList valoresItem(ItemNFe& i)
{
    QVariantList v;
    for (const auto& t : kTextos) {
        const QString& s = t.campo(i);
        // A null string is sent as SQL NULL and an empty one as empty text, so a column that was
        // NULL when read is still NULL after a save that did not touch it.
        v << (s.isNull() ? QVariant() : QVariant(s));
    }
    for (const auto& t : kInteiros)
        v << t.campo(i);
    for (const auto& t : kDinheiros)
        v << textoDinheiro(t.campo(i), t.decimais);
    return v;
}

const QString& sqlInsereItem()
{
    static const QString s = [] {
        QStringList marcas;
        // The two extra marks are for CODIGO and FKNFE, which are not in the tables.
        for (qsizetype k = 0; k < colunasItem().size() + 2; ++k)
            marcas << QStringLiteral("?");
        return QStringLiteral("INSERT INTO NFE_DETALHE (%1, CODIGO, FKNFE) VALUES (%2)")
            .arg(colunasItem().join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    }();
    return s;
}

const QString& sqlAtualizaItem()
{
    static const QString s = [] {
        QStringList sets;
        for (const QString& c : colunasItem())
            sets << c + QStringLiteral(" = ?");
        // Both key values follow the column values. Asking for FKNFE as well keeps the update
        // inside the NF-e being edited, even if the item code belongs to another one.
        return QStringLiteral("UPDATE NFE_DETALHE SET %1 WHERE CODIGO = ? AND FKNFE = ?").arg(sets.join(QStringLiteral(", ")));
    }();
    return s;
}

// The product's fiscal columns and its IBPT rates, for the tax steps. Only the company's active
// products count: another's, or an inactive one, gives empty values.
const QString kColunasProdutoFiscal = QStringLiteral(
    "P.DESCRICAO, P.REDUCAO_BASE, P.MVA, P.MVA_NORMAL, P.ICMS_DIFERIDO, P.FCP, P.NCM, "
    "I.NACIONALFEDERAL, I.IMPORTADOSFEDERAL, I.ESTADUAL, I.MUNICIPAL, P.ORIGEM");

// Reads the columns of kColunasProdutoFiscal starting at column k, by fixed offsets. Any change to
// that list has to be repeated here. The offset lets the same reader serve a query on the product
// alone (k = 0) and the joined one in gravarNFe, where the item's columns come first.
ProdutoFiscalNFe lerProdutoFiscalDe(const QSqlQuery& q, int k)
{
    ProdutoFiscalNFe p;
    p.descricao = q.value(k).toString().trimmed();
    p.reducaoBase = dinheiroDe(q.value(k + 1));
    p.mva = dinheiroDe(q.value(k + 2));
    p.mvaNormal = dinheiroDe(q.value(k + 3));
    p.icmsDiferido = dinheiroDe(q.value(k + 4));
    p.fcp = dinheiroDe(q.value(k + 5));
    // Only the presence of an NCM is kept. It is tested on the product, not on the IBPT join, so a
    // product with an NCM that IBPT lacks still counts as having one.
    p.temNcm = !q.value(k + 6).toString().trimmed().isEmpty();
    p.ibptNacional = q.value(k + 7).toString();
    p.ibptImportado = q.value(k + 8).toString();
    p.ibptEstadual = q.value(k + 9).toString();
    p.ibptMunicipal = q.value(k + 10).toString();
    p.origem = fiscal::origemDe(q.value(k + 11).toString());
    return p;
}

// Keeps what the editor holds in memory as it was when an operation fails half way.
template <typename T>
class Restauracao {
public:
    // Copies the target on construction, and the destructor moves that copy back unless confirmar
    // was called. An exception or an early return therefore undoes the change with no further
    // code. The target is held by reference and must outlive the guard.
    explicit Restauracao(T& alvo)
        : m_alvo(alvo)
        , m_copia(alvo)
    {
    }
    ~Restauracao()
    {
        if (!m_ok)
            m_alvo = std::move(m_copia);
    }
    void confirmar() { m_ok = true; }

private:
    T& m_alvo;
    T m_copia;
    bool m_ok = false;
};

// The refusal of a number another NF-e holds: the header stays unsaved.
struct NumeroRepetido {
};

} // namespace

void ItemNFe::recalcularTotal()
{
    // Rounds half up to two decimals: 1.5 x 3.333 = 4.9995 gives 5.00. Call it after any change of
    // quantity or price, since the save derives the price again from this total.
    imp.total = multiplicar(qtd, preco, Arredondamento::MeioParaCima, 2);
}

// The company's settings, read by lerEmpresa. The defaults of formaEmissao, geraFiEs and
// transportadorPadrao remain in force when the company has no row in VENDAS_PARAMETROS.
struct EditorNFe::EmpresaDados {
    QString uf, serie, cidade;
    int crt = 1, idCidade = 0;
    // Kept as a variant so that numeroProvavel can tell a NULL starting number from a stored one.
    QVariant nInicial;
    bool usarNumeroInicial = false;
    QString puxaCfopProduto, pesquisaPorParte, baixarEstoqueNfe, obsFisco;
    bool recolheFcp = false, usaCreditoSimples = false, exibeEstoqueFiscal = false;
    Currency difalOrigem, difalDestino;
    int formaEmissao = 0;
    QString geraFiEs;
    QVariant transportadorPadrao;
};

EditorNFe::EditorNFe(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
    lerEmpresa();
}

// Defined here, where EmpresaDados is a complete type, because the unique_ptr in m_emp needs the
// full type to delete it.
EditorNFe::~EditorNFe() = default;

// Runs fn in a transaction that may be tried more than once, so fn has to be repeatable from the
// start. Only m_cab and m_gravada are put back after a failed try: a step that changes another
// member or a captured variable has to work on a copy or do so as its last act, as salvarItem
// does.
void EditorNFe::emTransacao(const std::function<void()>& fn, bool preparadas)
{
    emTransacaoEntreTerminais(
        m_dados.Conexao,
        [&] {
        // A try that failed (a conflict with another terminal) leaves nothing behind, in the
        // database or here: the next one starts from the header as it was.
        const QHash<QString, QVariant> cab = m_cab;
        const bool gravada = m_gravada;
        try {
            fn();
        } catch (...) {
            m_cab = cab;
            m_gravada = gravada;
            // The exception has to go on, because emTransacaoEntreTerminais can only react to a
            // failure that reaches it.
            throw;
        }
        },
        preparadas ? ModoTransacao::Preparadas : ModoTransacao::Driver);
}

// Runs on construction and again whenever an NF-e is started or opened, so changed company
// settings take effect at the next document and not in the middle of one.
void EditorNFe::lerEmpresa()
{
    Conexao& c = m_dados.Conexao;
    QSqlQuery e = c.executar(QStringLiteral("SELECT UF, CRT, NFE_SERIE, N_INICIAL_NFE, USAR_NUMERO_INICIAL, PUXA_CFOP_PRODUTO, "
                                            "PESQUISA_POR_PARTE, BAIXAR_ESTOQUE_NFE, OBSFISCO, CIDADE, ID_CIDADE, RECOLHE_FCP, "
                                            "DIFAL_ORIGEM, DIFAL_DESTINO, USA_CREDITO_SIMPLES, EXIBE_ESTOQUE_FISCAL "
                                            "FROM EMPRESA WHERE CODIGO = ?"),
                             {m_dados.idEmpresa});
    if (!e.next())
        throw Erro(QStringLiteral("Empresa não cadastrada!"));
    // Replaced only after the company row was found, so a failed read leaves the previous settings
    // in place.
    m_emp = std::make_unique<EmpresaDados>();
    EmpresaDados& d = *m_emp;
    d.uf = e.value(0).toString().trimmed().toUpper();
    d.crt = e.value(1).isNull() ? 1 : e.value(1).toInt();
    // Going through an integer drops leading zeros, so 001 becomes "1". A NULL series also counts
    // as "1".
    d.serie = e.value(2).isNull() ? QStringLiteral("1") : QString::number(e.value(2).toInt());
    d.nInicial = e.value(3);
    d.usarNumeroInicial = e.value(4).toString().trimmed() == QLatin1String("S");
    d.puxaCfopProduto = e.value(5).toString().trimmed();
    d.pesquisaPorParte = e.value(6).toString().trimmed();
    d.baixarEstoqueNfe = e.value(7).toString().trimmed();
    d.obsFisco = e.value(8).toString();
    d.cidade = e.value(9).toString();
    d.idCidade = e.value(10).toInt();
    d.recolheFcp = e.value(11).toString().trimmed() == QLatin1String("S");
    d.difalOrigem = dinheiroDe(e.value(12));
    d.difalDestino = dinheiroDe(e.value(13));
    d.usaCreditoSimples = e.value(14).toString().trimmed() == QLatin1String("S");
    d.exibeEstoqueFiscal = e.value(15).toString().trimmed() == QLatin1String("S");
    QSqlQuery p = c.executar(QStringLiteral("SELECT FORMAEMISSAO, GERA_FI_ES, TRANSPORTADOR_PADRAO FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"),
                             {m_dados.idEmpresa});
    if (p.next()) {
        d.formaEmissao = p.value(0).toInt();
        d.geraFiEs = p.value(1).toString().trimmed();
        d.transportadorPadrao = p.value(2);
    }
}

// --- opening ---------------------------------------------------------------------------------------

int EditorNFe::numeroProvavel()
{
    const int maior = m_dados.GeraNumeroNFe(m_dados.idEmpresa, m_emp->serie.toInt());
    const int inicial = m_emp->nInicial.isNull() || m_emp->nInicial.toInt() <= 0 ? 1 : m_emp->nInicial.toInt();
    const int numero = m_emp->usarNumeroInicial ? inicial : maior + 1;
    // A computed 1 means the series has no number yet, so the configured start is used: with a
    // start of 500 and a highest number of 0, the result is 500. A missing, zero or negative start
    // counts as 1.
    return numero == 1 ? inicial : numero;
}

// Prepares a new NF-e in memory and returns its code. No NFE_MASTER row is written here; that
// happens at the first save, of the header, of an item or of a reference. The company settings are
// read first because the series, the number, the tax authority note and the default carrier come
// from them.
int EditorNFe::novaNFe()
{
    lerEmpresa();
    m_cab.clear();
    m_itens.clear();
    m_destinatario = {};
    m_codigo = m_dados.Numerador(QStringLiteral("NFE_MASTER"));
    const QDate hoje = QDate::currentDate();
    // Zeros are stored in the same four-decimal text form that definir uses, so readers of m_cab
    // meet a single format.
    const auto z = [this](const char* c) { m_cab.insert(QString::fromLatin1(c), Currency().toString(4)); };
    m_cab.insert(QStringLiteral("FKEMPRESA"), m_dados.idEmpresa);
    m_cab.insert(QStringLiteral("SERIE"), m_emp->serie);
    m_cab.insert(QStringLiteral("NUMERO"), numeroProvavel());
    // Left null on purpose: gravarCabecalhoNaTransacao draws the code when it finds none, once the
    // number is known.
    m_cab.insert(QStringLiteral("CNF"), QVariant(QMetaType(QMetaType::QString)));
    m_cab.insert(QStringLiteral("SITUACAO"), QStringLiteral("1"));
    m_cab.insert(QStringLiteral("DATA_EMISSAO"), hoje);
    m_cab.insert(QStringLiteral("DATA_SAIDA"), hoje);
    m_cab.insert(QStringLiteral("MODELO"), QStringLiteral("55"));
    m_cab.insert(QStringLiteral("CFOP"), 5102);
    m_cab.insert(QStringLiteral("FINALIDADE"), QStringLiteral("0"));
    m_cab.insert(QStringLiteral("TIPO_FRETE"), QStringLiteral("5"));
    m_cab.insert(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
    m_cab.insert(QStringLiteral("MARCA"), QStringLiteral("MARCA"));
    m_cab.insert(QStringLiteral("ESPECIE"), QStringLiteral("ESPECIE"));
    m_cab.insert(QStringLiteral("QVOL"), 1);
    m_cab.insert(QStringLiteral("CONSUMIDOR_FINAL"), QStringLiteral("N"));
    m_cab.insert(QStringLiteral("OBSFISCO"), m_emp->obsFisco);
    m_cab.insert(QStringLiteral("ID_TRANSPORTADOR"), m_emp->transportadorPadrao);
    for (const char* c : {"TPPAG", "INDPAG", "TPINTEGRA", "TPBANDEIRA"})
        m_cab.insert(QString::fromLatin1(c), 0);
    for (const char* c : {"SUBTOTAL", "PERC_DESCONTO", "TOTAL", "FRETE", "OUTROS", "SEGURO", "DESCONTO", "BASEICMS", "BASE_ST",
                          "BASEICMSPIS", "BASEICMSCOF", "TOTAL_IPI", "TOTALICMS", "TOTAL_ST", "TOTALICMSPIS", "TOTALICMSCOFINS",
                          "PESOB", "PESOL"})
        z(c);
    // Nothing is stored yet, so the next header save takes the INSERT branch. With
    // m_numeroDigitado false, that save draws the number itself instead of trusting the one shown.
    m_gravada = false;
    m_alterada = true;
    m_numeroDigitado = false;
    // A default carrier goes through the normal choice, so that its plate, plate state and RNTC
    // are filled in as well.
    if (!m_cab.value(QStringLiteral("ID_TRANSPORTADOR")).isNull())
        escolherTransportador(m_cab.value(QStringLiteral("ID_TRANSPORTADOR")).toInt());
    return m_codigo;
}

// Replaces the header with the stored row. Filtering by company makes another company's NF-e count
// as not found, and the old header is cleared only after the row was found.
void EditorNFe::carregarCabecalho(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM NFE_MASTER WHERE CODIGO = ? AND FKEMPRESA = ?"),
                                           {codigo, m_dados.idEmpresa});
    if (!q.next())
        throw Erro(QStringLiteral("NF-e não encontrada!"));
    // SELECT * brings every column of the table into m_cab, and the next save writes them all back
    // except those colunaDoEditor refuses. Names are put in upper case because the rest of the
    // class looks them up that way.
    const QSqlRecord r = q.record();
    m_cab.clear();
    const auto& dec = decimaisCabecalho();
    for (int k = 0; k < r.count(); ++k) {
        const QString nome = r.fieldName(k).toUpper();
        const QVariant v = q.value(k);
        // NULL stays NULL instead of turning into a zero, so saving an untouched header does not
        // fill empty money columns.
        if (dec.contains(nome) && !v.isNull())
            m_cab.insert(nome, dinheiroDe(v).toString(4));
        else
            m_cab.insert(nome, v);
    }
    m_codigo = codigo;
}

void EditorNFe::abrir(int codigo)
{
    lerEmpresa();
    carregarCabecalho(codigo);
    // Must be set before recarregarItens, which reads nothing for a header that is not stored.
    m_gravada = true;
    m_alterada = false;
    m_numeroDigitado = false;
    lerDestinatario();
    // Comes after m_alterada was cleared, so a name filled in here counts as a pending change and
    // is kept by the next save.
    if (campo(QStringLiteral("NOME")).toString().trimmed().isEmpty() && !m_destinatario.razao.isEmpty())
        definir(QStringLiteral("NOME"), m_destinatario.razao);
    recarregarItens();
}

void EditorNFe::lerDestinatario()
{
    // Starts from an empty recipient, so a missing client, or one of another company, never leaves
    // the previous one's state and tax regime behind for the tax calculation.
    m_destinatario = {};
    const QVariant id = campo(QStringLiteral("ID_CLIENTE"));
    if (id.isNull() || id.toInt() <= 0)
        return;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, RAZAO, CNPJ, UF, EMAIL1, ISENTO, REGIME_TRIBUTARIO FROM PESSOA WHERE CODIGO = ? AND EMPRESA = ?"),
        {id.toInt(), m_dados.idEmpresa});
    if (!q.next())
        return;
    m_destinatario.codigo = q.value(0).toInt();
    m_destinatario.razao = q.value(1).toString();
    m_destinatario.cnpj = q.value(2).toString();
    m_destinatario.uf = q.value(3).toString().trimmed().toUpper();
    m_destinatario.email = q.value(4).toString();
    m_destinatario.isento = q.value(5).toString().trimmed();
    m_destinatario.regime = q.value(6).toString().trimmed();
}

// --- header ----------------------------------------------------------------------------------------

Currency EditorNFe::dinheiro(const QString& coluna) const
{
    return dinheiroDe(m_cab.value(coluna));
}

QChar EditorNFe::situacao() const
{
    // A blank or NULL status gives a null QChar, which differs from every real status character.
    const QString s = campo(QStringLiteral("SITUACAO")).toString().trimmed();
    return s.isEmpty() ? QChar() : s.at(0);
}

PermissoesSituacao EditorNFe::permissoes() const
{
    return permissoesSituacao(situacao(), campo(QStringLiteral("FKVENDA")).toInt());
}

QString EditorNFe::legenda() const
{
    return m_emp->formaEmissao != 0 ? S("Emissão de NFe - EM CONTINGÊNCIA") : S("Emissão de NFe");
}

// Sends a money or weight column to the Currency overload, whatever type the value arrives in, so
// that it is normalised and can refresh the live total. Other columns are stored as given.
void EditorNFe::definir(const QString& coluna, const QVariant& valor)
{
    const QString c = coluna.toUpper();
    if (decimaisCabecalho().contains(c)) {
        definir(c, dinheiroDe(valor));
        return;
    }
    m_cab.insert(c, valor);
    m_alterada = true;
}

// Stores the amount as text with four decimals. Code that sets several totals itself writes to
// m_cab directly instead, since this method may overwrite TOTAL as a side effect.
void EditorNFe::definir(const QString& coluna, Currency valor)
{
    const QString c = coluna.toUpper();
    m_cab.insert(c, valor.toString(4));
    m_alterada = true;
    // Editing one of these refreshes TOTAL at once. SUBTOTAL and TOTAL are not listed, so setting
    // either of them leaves the other values alone.
    static const QStringList vivos {QStringLiteral("DESPESAS"), QStringLiteral("SEGURO"), QStringLiteral("FRETE"),
                                    QStringLiteral("DESCONTO"), QStringLiteral("TOTAL_IPI"), QStringLiteral("OUTROS")};
    if (vivos.contains(c))
        totalAoVivo();
}

void EditorNFe::definirNumero(int numero)
{
    // Entering the number already shown does not count as typing one: the first save then still
    // draws its own number, which may differ if another terminal was faster.
    if (numero == campo(QStringLiteral("NUMERO")).toInt())
        return;
    m_cab.insert(QStringLiteral("NUMERO"), numero);
    m_numeroDigitado = true;
    m_alterada = true;
}

ValoresRateio EditorNFe::valoresCabecalho() const
{
    ValoresRateio v;
    v.frete = dinheiro(QStringLiteral("FRETE"));
    v.seguro = dinheiro(QStringLiteral("SEGURO"));
    v.outros = dinheiro(QStringLiteral("OUTROS"));
    v.desconto = dinheiro(QStringLiteral("DESCONTO"));
    return v;
}

void EditorNFe::totalAoVivo()
{
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function. This quick total works from the subtotal, the IPI and the four shared values;
    // aoSairFrete also brings in the ICMS ST and the exempted tax.
    m_cab.insert(QStringLiteral("TOTAL"),
                 issuing::totalAoVivo(dinheiro(QStringLiteral("SUBTOTAL")), dinheiro(QStringLiteral("TOTAL_IPI")), valoresCabecalho()).toString(4));
}

namespace {

// Rebuilds from the header the sums that totalNFe is given when a field is left, without a query
// on the items. Only these four are filled, the others keep their initial values.
SomasItensNFe somasDoCabecalho(const EditorNFe& e)
{
    SomasItensNFe s;
    s.subtotal = e.dinheiro(QStringLiteral("SUBTOTAL"));
    s.valorIpi = e.dinheiro(QStringLiteral("TOTAL_IPI"));
    s.valorIcmsSt = e.dinheiro(QStringLiteral("VALOR_ICMS_ST"));
    s.desoneracao = e.dinheiro(QStringLiteral("TOTAL_DESONERACAO"));
    return s;
}

} // namespace

void EditorNFe::aoSairDescontoPercentual()
{
    // Written straight into m_cab because definir would first compute the live total, only for
    // aoSairFrete to replace it. The percentage the user entered stays as typed, and only the
    // amount is derived.
    m_cab.insert(QStringLiteral("DESCONTO"),
                 descontoDoPercentual(dinheiro(QStringLiteral("PERC_DESCONTO")), dinheiro(QStringLiteral("SUBTOTAL"))).toString(4));
    aoSairFrete();
}

void EditorNFe::aoSairDescontoValor()
{
    // The reverse direction: the amount rules and the percentage is derived from it. Neither
    // method calls the other, so leaving one field cannot make the two chase each other through
    // rounding.
    m_cab.insert(QStringLiteral("PERC_DESCONTO"),
                 percentualDoDesconto(dinheiro(QStringLiteral("DESCONTO")), dinheiro(QStringLiteral("SUBTOTAL"))).toString(4));
    aoSairFrete();
}

void EditorNFe::aoSairFrete()
{
    // Uses the same totalNFe as recalcularTotais, so the total shown on leaving a field follows
    // the formula of the stored one.
    m_cab.insert(QStringLiteral("TOTAL"), totalNFe(somasDoCabecalho(*this), valoresCabecalho()).toString(4));
    m_alterada = true;
}

// Takes the next number of a series for the current company and returns it. It has to run inside
// the transaction that stores the NF-e: the lock on the series' row lasts until that transaction
// ends, and a rollback gives back both the number and the starting-number flag.
int reservarNumeroNFe(TDados& dados, const QString& serie)
{
    Conexao& c = dados.Conexao;
    const int empresa = dados.idEmpresa;
    // The series' lock row: created on its first use, updated (so locked) by every number taken,
    // until the NF-e's first save commits.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO NFE_NUMERACAO (FKEMPRESA, SERIE, ULTIMO) VALUES (?, ?, 0) MATCHING (FKEMPRESA, SERIE)"),
               {empresa, serie});
    QSqlQuery e = c.executar(QStringLiteral("SELECT N_INICIAL_NFE, USAR_NUMERO_INICIAL FROM EMPRESA WHERE CODIGO = ?"), {empresa});
    e.next();
    bool ok = false;
    // NULL, text that is not a number, zero and negative values all fall back to 1.
    int inicial = e.value(0).toString().toInt(&ok);
    if (!ok || inicial <= 0)
        inicial = 1;
    const bool usarInicial = e.value(1).toString().trimmed() == QLatin1String("S");
    int numero = 0;
    if (usarInicial) {
        // The starting number is used once.
        numero = inicial;
        c.executar(QStringLiteral("UPDATE EMPRESA SET USAR_NUMERO_INICIAL = 'N' WHERE CODIGO = ?"), {empresa});
    } else {
        numero = dados.GeraNumeroNFe(empresa, serie.toInt()) + 1;
    }
    // The first number of a series becomes the configured start: with a highest number of 0 and a
    // start of 500, 0 + 1 = 1 is replaced by 500. Later numbers are not 1 and pass unchanged.
    if (numero == 1)
        numero = inicial;
    c.executar(QStringLiteral("UPDATE NFE_NUMERACAO SET ULTIMO = ? WHERE FKEMPRESA = ? AND SERIE = ?"), {numero, empresa, serie});
    return numero;
}

int EditorNFe::reservarNumero()
{
    return reservarNumeroNFe(m_dados, m_emp->serie);
}

// Writes the header inside the caller's transaction, as an INSERT the first time and an UPDATE
// afterwards. It can run twice in one transaction: salvarItem calls it first so that the item has
// a header row to point to, and recalcularTotais calls it again to store the new totals.
void EditorNFe::gravarCabecalhoNaTransacao()
{
    Conexao& c = m_dados.Conexao;
    // Draws the code when there is none and pads it to eight digits, so 1234 becomes 00001234.
    // This also covers an older header stored without one.
    if (m_cab.value(QStringLiteral("CNF")).isNull() || m_cab.value(QStringLiteral("CNF")).toString().trimmed().isEmpty())
        m_cab.insert(QStringLiteral("CNF"), QString::number(GerarCodigoDFe(m_cab.value(QStringLiteral("NUMERO")).toInt())).rightJustified(8, u'0'));
    m_cab.insert(QStringLiteral("FK_USUARIO"), m_dados.idUsuario);
    m_cab.insert(QStringLiteral("ID_EMITENTE"), m_cab.value(QStringLiteral("FKEMPRESA")));
    if (!m_gravada) {
        if (m_numeroDigitado) {
            // Touching the series' row before the check makes terminals that save a new NF-e in
            // the same series wait for each other. Without it two of them could both look for the
            // typed number, find it free and go on to insert it.
            c.executar(QStringLiteral("UPDATE OR INSERT INTO NFE_NUMERACAO (FKEMPRESA, SERIE, ULTIMO) VALUES (?, ?, 0) MATCHING (FKEMPRESA, SERIE)"),
                       {m_dados.idEmpresa, m_emp->serie});
            const bool existe = c.valor(QStringLiteral("SELECT 1 FROM NFE_MASTER WHERE NUMERO = ? AND FKEMPRESA = ? AND SERIE = ? AND CODIGO <> ?"),
                                        {m_cab.value(QStringLiteral("NUMERO")), m_dados.idEmpresa, m_emp->serie, m_codigo})
                                    .isValid();
            // A type of its own, apart from Erro, lets gravarCabecalho answer with a warning and
            // return false while salvarItem turns it into an error.
            if (existe)
                throw NumeroRepetido {};
        } else {
            // The number reserved here replaces the one shown since novaNFe. The code drawn above
            // was made for the old number, so it has to be drawn again after this line.
            m_cab.insert(QStringLiteral("NUMERO"), reservarNumero());
            // The code of the access key differs from the number it was drawn for.
            m_cab.insert(QStringLiteral("CNF"), QString::number(GerarCodigoDFe(m_cab.value(QStringLiteral("NUMERO")).toInt())).rightJustified(8, u'0'));
        }
        QStringList nomes {QStringLiteral("CODIGO")}, marcas {QStringLiteral("?")};
        QVariantList valores {m_codigo};
        for (auto it = m_cab.cbegin(); it != m_cab.cend(); ++it) {
            // NULL columns are left out of the INSERT so that the table's own defaults can apply.
            // The UPDATE below does send NULL, because there it means that a field was emptied.
            if (!colunaDoEditor(it.key()) || it.value().isNull())
                continue;
            nomes << it.key();
            marcas << QStringLiteral("?");
            valores << it.value();
        }
        c.executar(QStringLiteral("INSERT INTO NFE_MASTER (%1) VALUES (%2)").arg(nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   valores);
        // Set before the commit, so that a second call in the same transaction updates the row
        // instead of inserting it again. If the transaction fails, emTransacao puts the flag back.
        m_gravada = true;
    } else {
        QStringList sets;
        QVariantList valores;
        for (auto it = m_cab.cbegin(); it != m_cab.cend(); ++it) {
            if (!colunaDoEditor(it.key()))
                continue;
            sets << it.key() + QStringLiteral(" = ?");
            valores << it.value();
        }
        valores << m_codigo << m_dados.idEmpresa;
        const QSqlQuery q = c.executar(QStringLiteral("UPDATE NFE_MASTER SET %1 WHERE CODIGO = ? AND FKEMPRESA = ?").arg(sets.join(QStringLiteral(", "))),
                                       valores);
        // CODIGO and FKEMPRESA select at most one row, so any other count means that the row is
        // gone. Throwing rolls back the whole save, items included.
        if (q.numRowsAffected() != 1)
            throw Erro(QStringLiteral("A NF-e não foi gravada: ela foi excluída por outro terminal."));
    }
}

bool EditorNFe::gravarCabecalho()
{
    // emTransacao undoes only what fails inside its function. These guards also cover a failure
    // after that function has returned, such as at the commit, and the early returns below.
    Restauracao r1(m_cab);
    Restauracao r2(m_gravada);
    try {
        emTransacao([this] { gravarCabecalhoNaTransacao(); });
    } catch (const NumeroRepetido&) {
        m_dialogos.mensagem(S("Já existe nota com esta numeração!"), Dialogos::Tipo::Aviso);
        return false;
    } catch (const ErroBanco& e) {
        // A duplicate key is a user's mistake only when the user typed the number, and then it
        // gets the same warning as the check before the INSERT. With a drawn number it is passed
        // on like any other database error.
        if (!e.duplicado() || !m_numeroDigitado)
            throw;
        m_dialogos.mensagem(S("Já existe nota com esta numeração!"), Dialogos::Tipo::Aviso);
        return false;
    }
    r1.confirmar();
    r2.confirmar();
    // Cleared only after the commit, so a refused save keeps the changes pending and the typed
    // number is checked again at the next try.
    m_alterada = false;
    m_numeroDigitado = false;
    return true;
}

// --- recipient, CFOP, carrier -----------------------------------------------------------------------

QList<DestinatarioNFe> EditorNFe::pesquisarDestinatarios(const QString& texto)
{
    // The company's setting decides whether the name may match anywhere: ANA searches %ANA% or
    // only ANA%. The document is matched from its beginning in both cases, with at most 14
    // characters of the text. The result is cut at 200 rows.
    const bool parte = pesquisaPorParte();
    const QString nome = parte ? QString(u'%' + texto + u'%') : QString(texto + u'%');
    const QString doc = texto.left(14) + u'%';
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 200 CODIGO, RAZAO, CNPJ, UF, EMAIL1, ISENTO, REGIME_TRIBUTARIO FROM PESSOA "
                       "WHERE EMPRESA = ? AND (CLI = 'S' OR FORN = 'S') AND (RAZAO LIKE ? OR CNPJ LIKE ?) ORDER BY RAZAO"),
        {m_dados.idEmpresa, nome, doc});
    QList<DestinatarioNFe> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString().trimmed().toUpper(),
                  q.value(4).toString(), q.value(5).toString().trimmed(), q.value(6).toString().trimmed()});
    return r;
}

// Changes the recipient and whatever depends on it: the name, the CFOP and movement for the two
// states, and the final consumer flag. If the client cannot be read, the previous one is put back
// before the error is thrown.
void EditorNFe::escolherDestinatario(int codigo)
{
    const QVariant anterior = m_cab.value(QStringLiteral("ID_CLIENTE"));
    // Has to be stored before the read, because lerDestinatario takes the client's code from the
    // header. The comparison that follows detects a client that was not found, as the recipient is
    // then left empty.
    m_cab.insert(QStringLiteral("ID_CLIENTE"), codigo);
    lerDestinatario();
    if (m_destinatario.codigo != codigo) {
        m_cab.insert(QStringLiteral("ID_CLIENTE"), anterior);
        lerDestinatario();
        throw Erro(QStringLiteral("Cliente não encontrado!"));
    }
    m_cab.insert(QStringLiteral("NOME"), m_destinatario.razao);
    const QString mov = campo(QStringLiteral("MOVIMENTO")).toString().trimmed();
    const CfopDestinatario c = cfopAoEscolherDestinatario(campo(QStringLiteral("CFOP")).toInt(), mov.isEmpty() ? QChar() : mov.at(0),
                                                          m_emp->uf, m_destinatario.uf);
    m_cab.insert(QStringLiteral("CFOP"), c.cfop);
    m_cab.insert(QStringLiteral("MOVIMENTO"), QString(c.movimento));
    // A CPF forces the final consumer flag to S. Any other document leaves the flag as it was, so
    // a choice made by the user survives.
    if (documentoEhCpf(m_destinatario.cnpj))
        m_cab.insert(QStringLiteral("CONSUMIDOR_FINAL"), QStringLiteral("S"));
    m_alterada = true;
}

QList<QPair<int, QString>> EditorNFe::cfopsAtivos()
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO FROM CFOP WHERE ATIVO = 'S' ORDER BY CODIGO"));
    QList<QPair<int, QString>> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString()});
    return r;
}

QString EditorNFe::descricaoCfop(int cfop)
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT DESCRICAO FROM CFOP WHERE CODIGO = ? AND ATIVO = 'S'"), {cfop}).toString();
}

// Accepts active CFOPs only and checks before anything changes. With perguntarItens the user may
// extend the new CFOP to all items; they are then updated in the database at once, in a
// transaction of their own, and read again.
void EditorNFe::definirCfop(int cfop, bool perguntarItens)
{
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM CFOP WHERE CODIGO = ? AND ATIVO = 'S'"), {cfop}).isValid())
        throw Erro(S("CFOP não encontrado!"));
    m_cab.insert(QStringLiteral("CFOP"), cfop);
    m_alterada = true;
    if (perguntarItens && !m_itens.isEmpty() && m_dialogos.confirmar(S("Deseja alterar o CFOP dos Itens?"))) {
        Transacao t(m_dados.Conexao);
        m_dados.Conexao.executar(QStringLiteral("UPDATE NFE_DETALHE SET CFOP = ? WHERE FKNFE = ?"), {QString::number(cfop), m_codigo});
        t.commit();
        recarregarItens();
    }
}

void EditorNFe::escolherTransportador(int codigo)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT UFPLACA, PLACA, RNTC FROM TRANSPORTADORA WHERE CODIGO = ?"), {codigo});
    m_cab.insert(QStringLiteral("ID_TRANSPORTADOR"), codigo);
    if (q.next()) {
        m_cab.insert(QStringLiteral("UFPLACA"), q.value(0));
        m_cab.insert(QStringLiteral("PLACA"), q.value(1));
        m_cab.insert(QStringLiteral("RNTC"), q.value(2));
    }
    m_alterada = true;
}

QList<QPair<int, QString>> EditorNFe::transportadores()
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, NOME FROM TRANSPORTADORA ORDER BY NOME"));
    QList<QPair<int, QString>> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString()});
    return r;
}

// --- items -------------------------------------------------------------------------------------------

void EditorNFe::recarregarItens()
{
    // The database is the source of the list: it is thrown away and read again after every change
    // of items. A header that is not stored has no items to read.
    m_itens.clear();
    if (!m_gravada)
        return;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, %1 FROM NFE_DETALHE WHERE FKNFE = ? ORDER BY ITEM, CODIGO").arg(colunasItem().join(QStringLiteral(", "))),
        {m_codigo});
    while (q.next())
        m_itens.append(lerItem(q, 1));
}

// Gives an empty item once the header has what an item depends on: an active CFOP and a client,
// whose state and regime enter the taxes. It inherits the header's movement and is marked as not
// coming from another document.
ItemNFe EditorNFe::novoItem()
{
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM CFOP WHERE CODIGO = ? AND ATIVO = 'S'"), {campo(QStringLiteral("CFOP"))}).isValid())
        throw Erro(S("CFOP não encontrado!"));
    if (campo(QStringLiteral("ID_CLIENTE")).toInt() <= 0)
        throw Erro(S("Cliente não encontrado!"));
    ItemNFe i;
    i.es = campo(QStringLiteral("MOVIMENTO")).toString();
    i.evenda = QStringLiteral("N");
    return i;
}

// Collects what the tax steps need from the header, the recipient and the company. It is a
// snapshot, so gravarNFe can build it once for all items because none of these values change while
// it walks through them.
ContextoImpostoNFe EditorNFe::contextoImpostos()
{
    ContextoImpostoNFe ctx;
    const QString fin = campo(QStringLiteral("FINALIDADE")).toString().trimmed();
    // A blank purpose counts as 0.
    ctx.finalidade = fin.isEmpty() ? u'0' : fin.at(0);
    ctx.consumidorFinal = campo(QStringLiteral("CONSUMIDOR_FINAL")).toString().trimmed() == QLatin1String("S");
    ctx.ufEmpresa = m_emp->uf;
    ctx.ufDestinatario = m_destinatario.uf;
    ctx.isentoDestinatario = m_destinatario.isento;
    ctx.regimeDestinatario = m_destinatario.regime;
    ctx.crt = m_emp->crt;
    ctx.recolheFcp = m_emp->recolheFcp;
    ctx.difalOrigem = m_emp->difalOrigem;
    ctx.difalDestino = m_emp->difalDestino;
    ctx.usaCreditoSimples = m_emp->usaCreditoSimples;
    ctx.aliquota = aliquotas();
    return ctx;
}

AliquotaIcmsFn EditorNFe::aliquotas()
{
    // One look-up per pair of states in an editor's life: a save of many items asks the same few.
    return [this](const QString& origem, const QString& destino) {
        // Both states are trimmed and put in upper case for the key, so "sp " and "SP" share one
        // entry, for example SP>RJ. Order matters, as the rate from RJ to SP may differ. A rate
        // changed in the database is not seen by an editor that has already looked it up.
        const QString chave = origem.trimmed().toUpper() + u'>' + destino.trimmed().toUpper();
        const auto it = m_aliquotas.constFind(chave);
        if (it != m_aliquotas.cend())
            return *it;
        // The returned function captures this and fills the editor's cache, so it must not be kept
        // beyond the editor's life.
        const Currency a = m_dados.BuscaIcms(QStringLiteral("ICMS"), origem, destino);
        m_aliquotas.insert(chave, a);
        return a;
    };
}

ProdutoFiscalNFe EditorNFe::lerProdutoFiscal(int produto)
{
    // The outer join keeps a product whose NCM has no IBPT row; its approximate tax rates are then
    // empty.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT %1 FROM PRODUTO P LEFT JOIN IBPT I ON I.CODIGO = P.NCM WHERE P.CODIGO = ? AND P.ATIVO = 'S' AND P.EMPRESA = ?")
            .arg(kColunasProdutoFiscal),
        {produto, m_dados.idEmpresa});
    if (!q.next())
        return {};
    return lerProdutoFiscalDe(q, 0);
}

// Fills an item from its product: texts, tax codes, rates, weights, price and CFOP. A product that
// is inactive or of another company leaves the item as it was. The values are read by their
// position in the SELECT, so a column added in the middle shifts all those after it.
void EditorNFe::BuscaProduto(ItemNFe& item)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DESCRICAO, UNIDADE, PR_VENDA, TIPO, CSTICMS, CST_EXTERNO, CFOP, CFOP_EXTERNO, CSOSN, CSOSN_EXTERNO, "
                       "ALIQ_ICM, ALIQ_ICMS_EXTERNO, ALIQ_IPI, CSTIPI, CSTS, ALIQ_PIS, ALIQ_COF, NCM, COD_BENEFICIO, "
                       "MOTIVO_DESONERACAO, CODBARRA, PESO_L, PESO_B FROM PRODUTO WHERE CODIGO = ? AND ATIVO = 'S' AND EMPRESA = ?"),
        {item.produto, m_dados.idEmpresa});
    if (!q.next())
        return;
    const auto t = [&q](int k) { return q.value(k).toString().trimmed(); };
    const auto d = [&q](int k) { return dinheiroDe(q.value(k)); };
    // Decides between the in-state and out-of-state columns of the product. A recipient without a
    // state is treated as being in the company's own.
    const bool fora = !m_destinatario.uf.isEmpty() ? m_destinatario.uf != m_emp->uf : false;
    // Only an empty description is replaced, so one that the user or the barcode entry has set is
    // kept.
    if (item.descricao.trimmed().isEmpty())
        item.descricao = q.value(0).toString();
    item.pesoL = d(21);
    item.pesoB = d(22);
    item.preco = RoundHalfEven(d(2), 3);
    item.cfop = campo(QStringLiteral("CFOP")).toString();
    item.unidade = t(1);
    if (fora) {
        item.imp.aliqIcms = d(11);
        item.imp.cst = t(5);
        item.imp.csosn = t(9);
    } else {
        item.imp.aliqIcms = d(10);
        item.imp.cst = t(4);
        item.imp.csosn = t(8);
    }
    if (m_emp->puxaCfopProduto == QLatin1String("S"))
        item.cfop = fora ? t(7) : t(6);
    item.cstPis = item.cstCofins = t(14);
    item.cstIpi = t(13);
    item.ncm = t(17);
    item.imp.aliqPis = d(15);
    item.imp.aliqCofins = d(16);
    item.imp.aliqIpi = d(12);
    item.tipo = q.value(3).toString();
    // Needs the price set above, and has to come before the exemption values, which start from the
    // total.
    item.recalcularTotal();
    // Exemption values are worked out only for a product with a benefit code.
    if (!t(18).isEmpty()) {
        item.motDesIcms = q.value(19).toInt();
        item.baseDesoneracao = item.imp.total + item.imp.seguro + item.imp.frete + item.imp.outros - item.imp.desconto;
        item.aliqDesoneracao = aliquotas()(m_emp->uf, m_emp->uf);
        // Multiplies first at four decimals and then divides by 100: 18 x 100.00 = 1800, which
        // gives 18.00. Only the second step rounds to cents.
        item.vicmsDeson = multiplicar(item.aliqDesoneracao, item.baseDesoneracao, Arredondamento::MeioParaPar, 4);
        item.vicmsDeson = dividir(item.vicmsDeson, 100, Arredondamento::MeioParaPar, 2);
    }
    item.codBarra = t(20).isEmpty() ? QStringLiteral("SEM GTIN") : t(20);
    // Skips the first of the CST's three digits, the origin, and keeps the other two: 020 gives
    // 20. The view points into item.imp.cst, so that string must not change while codigo is in
    // use.
    const QStringView codigo = QStringView(item.imp.cst).mid(1, 2);
    static const QStringList comAliquota {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                          QStringLiteral("51"), QStringLiteral("70"), QStringLiteral("90")};
    static const QStringList semAliquota {QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("50")};
    // For these codes an out-of-state sale takes the rate of the pair of states instead of the
    // product's external one set earlier. A CST in neither list, such as 060, keeps the product's
    // rate.
    if (comAliquota.contains(codigo)) {
        if (!fora)
            item.imp.aliqIcms = d(10);
        else
            item.imp.aliqIcms = aliquotas()(m_emp->uf, m_destinatario.uf.isEmpty() ? m_emp->uf : m_destinatario.uf);
    } else if (semAliquota.contains(codigo)) {
        item.imp.aliqIcms = {};
    }
}

// Checks the item, calculates its taxes and stores it within the caller's transaction. The header
// row must already exist. The item passed in is changed along the way, including its new code, so
// callers that may be retried should hand over a copy.
void EditorNFe::gravarItemNaTransacao(ItemNFe& item)
{
    if (item.descricao.trimmed().isEmpty())
        throw Erro(S("Informe a Descrição do Produto"));
    if (item.produto <= 0)
        throw Erro(S("Produto não encontrado!"));
    // Whether authorisation moves the item's real stock: an item copied from another document
    // moved it with that document.
    const bool daVenda = item.evenda.trimmed() == QLatin1String("S");
    const bool moveEstoque = m_emp->baixarEstoqueNfe == QLatin1String("S") || m_emp->geraFiEs == QLatin1String("S");
    item.geraEs = moveEstoque && !daVenda ? QStringLiteral("S") : QStringLiteral("N");
    // The total rules over the price: 10.00 for 3 units gives 3.333, and the total stays 10.00
    // although 3 x 3.333 is 9.999. Without a quantity there is nothing to divide by and the price
    // stays as entered.
    if (item.qtd > Currency())
        item.preco = dividir(item.imp.total, item.qtd, Arredondamento::MeioParaCima, 3);
    calcularImpostosItem(item.imp, lerProdutoFiscal(item.produto), contextoImpostos());
    Conexao& c = m_dados.Conexao;
    QVariantList v = valoresItem(item);
    if (item.codigo <= 0) {
        item.codigo = m_dados.Numerador(QStringLiteral("NFE_DETALHE"));
        // A sequence number set by the caller is respected; only a missing one is drawn.
        if (item.item <= 0)
            item.item = m_dados.Numerador(QStringLiteral("NFE_DETALHE"), QStringLiteral("ITEM"), m_codigo, QStringLiteral("FKNFE"), QStringLiteral("S"));
        // Built again because ITEM, which may just have been drawn, is one of the listed values.
        v = valoresItem(item);
        v << item.codigo << m_codigo;
        c.executar(sqlInsereItem(), v);
    } else {
        v << item.codigo << m_codigo;
        const QSqlQuery q = c.executar(sqlAtualizaItem(), v);
        if (q.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O item não foi gravado: ele foi excluído por outro terminal."));
    }
}

// Sums the stored items and puts the results into the header, then saves it. Everything is read
// from NFE_DETALHE, so changes to items have to be executed before this call, in the same
// transaction.
void EditorNFe::recalcularTotais()
{
    Conexao& c = m_dados.Conexao;
    QSqlQuery q = c.executar(
        QStringLiteral("SELECT SUM(TOTAL), SUM(BASE_IPI), SUM(BASE_ICMS), SUM(BASE_PIS_ICMS), SUM(BASE_COFINS_ICMS), SUM(VALOR_IPI), "
                       "SUM(VALOR_ICMS), SUM(VALOR_PIS_ICMS), SUM(VALOR_COFINS_ICMS), SUM(VICMSDESON), SUM(TRIB_MUN), SUM(TRIB_EST), "
                       "SUM(TRIB_FED), SUM(TRIB_IMP), SUM(VFCPUFDEST), SUM(VICMSUFDEST), SUM(VICMSUFREMET), SUM(BASE_ICMS_ST), "
                       "SUM(VALOR_ICMS_ST), SUM(TPESO_B), SUM(TPESO_L) FROM NFE_DETALHE WHERE FKNFE = ?"),
        {m_codigo});
    // An aggregate without GROUP BY gives exactly one row even when there are no items, so the
    // result of next is not tested.
    q.next();
    SomasItensNFe s;
    const auto d = [&q](int k) { return dinheiroDe(q.value(k)); };
    s.subtotal = d(0);
    s.baseIpi = d(1);
    s.baseIcms = d(2);
    s.basePis = d(3);
    s.baseCofins = d(4);
    s.valorIpi = d(5);
    s.valorIcms = d(6);
    s.valorPis = d(7);
    s.valorCofins = d(8);
    s.desoneracao = d(9);
    s.tribMun = d(10);
    s.tribEst = d(11);
    s.tribFed = d(12);
    s.tribImp = d(13);
    s.vfcpUfDest = d(14);
    s.vicmsUfDest = d(15);
    s.vicmsUfRemet = d(16);
    s.baseIcmsSt = d(17);
    s.valorIcmsSt = d(18);
    s.pesoB = d(19);
    s.pesoL = d(20);
    // Writes to m_cab directly, because definir would compute a live total when TOTAL_IPI is set.
    // All values are rounded on the sum, not item by item.
    const auto p = [this](const char* col, Currency v, int dec) { m_cab.insert(QString::fromLatin1(col), RoundHalfEven(v, dec).toString(4)); };
    p("SUBTOTAL", s.subtotal, 2);
    p("BASE_IPI", s.baseIpi, 2);
    p("BASEICMS", s.baseIcms, 2);
    p("BASE_ICMS_ST", s.baseIcmsSt, 2);
    p("BASEICMSPIS", s.basePis, 2);
    p("BASEICMSCOF", s.baseCofins, 2);
    p("TOTAL_IPI", s.valorIpi, 2);
    p("TOTALICMS", s.valorIcms, 2);
    p("VALOR_ICMS_ST", s.valorIcmsSt, 2);
    p("TOTALICMSPIS", s.valorPis, 2);
    p("TOTALICMSCOFINS", s.valorCofins, 2);
    p("TOTAL_DESONERACAO", s.desoneracao, 2);
    p("PESOB", s.pesoB, 3);
    p("PESOL", s.pesoL, 3);
    // Freight, insurance, other costs and discount come from the header and not from the items,
    // since these are shared out only in gravarNFe.
    p("TOTAL", totalNFe(s, valoresCabecalho()), 2);
    p("VFCPUFDEST", s.vfcpUfDest, 2);
    p("VICMSUFDEST", s.vicmsUfDest, 2);
    p("VICMSUFREMET", s.vicmsUfRemet, 2);
    p("TRIB_MUN", s.tribMun, 2);
    p("TRIB_IMP", s.tribImp, 2);
    p("TRIB_EST", s.tribEst, 2);
    p("TRIB_FED", s.tribFed, 2);
    // The header's CFOP follows the one most items carry.
    if (m_emp->puxaCfopProduto != QLatin1String("N")) {
        const QVariant maisComum = c.valor(
            QStringLiteral("SELECT FIRST 1 CFOP FROM NFE_DETALHE WHERE FKNFE = ? GROUP BY CFOP ORDER BY COUNT(*) DESC, CFOP"), {m_codigo});
        bool ok = false;
        const int cfop = maisComum.toString().trimmed().toInt(&ok);
        // Without items there is no row and the conversion fails, so the header keeps its CFOP.
        if (ok)
            m_cab.insert(QStringLiteral("CFOP"), cfop);
    }
    gravarCabecalhoNaTransacao();
}

// Stores one item together with the header and the totals, all or nothing, and returns it with its
// code, sequence number and taxes filled in.
ItemNFe EditorNFe::salvarItem(ItemNFe item)
{
    Restauracao r1(m_cab);
    Restauracao r2(m_gravada);
    try {
        emTransacao([&] {
            // Each try works on a fresh copy. A failed try may already have given the item a code,
            // and the next one would then run an UPDATE for a row that was rolled back.
            ItemNFe copia = item;
            gravarCabecalhoNaTransacao();
            gravarItemNaTransacao(copia);
            recalcularTotais();
            item = copia;
        });
    } catch (const NumeroRepetido&) {
        throw Erro(S("Já existe nota com esta numeração!"));
    }
    r1.confirmar();
    r2.confirmar();
    m_alterada = false;
    m_numeroDigitado = false;
    recarregarItens();
    return item;
}

// Adds an item straight from a scanned code, with the quantity that lerCodigoBarras finds in the
// text. Both kinds of error leave as Erro with the same prefix, so the caller has one type to
// handle.
ItemNFe EditorNFe::inserirPorCodigoBarras(const QString& texto)
{
    try {
        const TextoCodigoBarras t = lerCodigoBarras(texto);
        ItemNFe i = novoItem();
        i.produto = m_dados.buscacodigoProduto(QStringLiteral("select codigo from produto where codbarra=:cod"), t.codigo);
        i.descricao = m_dados.BuscaDescricaoProduto(i.produto);
        BuscaProduto(i);
        i.qtd = t.quantidade;
        // The total computed in BuscaProduto used the earlier quantity. Left as it was, the save
        // would divide it by the new one and store a wrong price: at 4.50 each, 2 units need a
        // total of 9.00.
        i.recalcularTotal();
        return salvarItem(i);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Erro:") + e.mensagem());
    } catch (const ErroBanco& e) {
        throw Erro(QStringLiteral("Erro:") + e.mensagem());
    }
}

bool EditorNFe::excluirItem(int codigo)
{
    // Only an open NF-e may lose items; otherwise the method returns false before asking anything.
    if (situacao() != kNFeAberta)
        return false;
    if (!m_dialogos.confirmar(S("Deseja Excluir Produto?")))
        return false;
    Restauracao r1(m_cab);
    emTransacao([&] {
        const QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("DELETE FROM NFE_DETALHE WHERE CODIGO = ? AND FKNFE = ?"), {codigo, m_codigo});
        // The item may have been removed on another terminal since the list was read. The
        // exception then rolls back and the totals stay untouched.
        if (q.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O item não foi excluído: ele já não existe."));
        recalcularTotais();
    });
    r1.confirmar();
    recarregarItens();
    return true;
}

bool EditorNFe::pesquisaPorParte() const
{
    return m_emp->pesquisaPorParte == QLatin1String("S");
}

QList<ProdutoListaNFe> EditorNFe::pesquisarProdutos(const QString& texto)
{
    const QString t = texto.trimmed();
    // Text made up of digits only is taken as a product code and must match exactly; anything else
    // is searched inside the description. So 123 finds product 123 alone, while 123A looks for
    // that text. Empty text counts as a description and lists the first 200 products.
    bool digitos = !t.isEmpty();
    for (const QChar ch : t)
        digitos = digitos && ch.isDigit();
    QSqlQuery q = digitos ? m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO, QTD_ATUAL, PR_VENDA FROM PRODUTO "
                                                                    "WHERE EMPRESA = ? AND ATIVO = 'S' AND CODIGO = ? ORDER BY DESCRICAO"),
                                                     {m_dados.idEmpresa, QVariant(t.toLongLong())})
                          : m_dados.Conexao.executar(QStringLiteral("SELECT FIRST 200 CODIGO, DESCRICAO, QTD_ATUAL, PR_VENDA FROM PRODUTO "
                                                                    "WHERE EMPRESA = ? AND ATIVO = 'S' AND DESCRICAO LIKE ? ORDER BY DESCRICAO"),
                                                     {m_dados.idEmpresa, QVariant(QString(u'%' + t + u'%'))});
    QList<ProdutoListaNFe> r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), dinheiroDe(q.value(2)), dinheiroDe(q.value(3))});
    return r;
}

// --- saving and closing ------------------------------------------------------------------------------

QStringList EditorNFe::referencias()
{
    QStringList r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT REFERENCIA FROM NFE_REFERENCIA WHERE FK_NFE = ? ORDER BY CODIGO"), {m_codigo});
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Stores a referenced key at once, without waiting for the header save. If the header is new it is
// inserted in the same transaction, so that FK_NFE has a row to point to.
void EditorNFe::adicionarReferencia(const QString& chave)
{
    emTransacao([&] {
        if (!m_gravada)
            gravarCabecalhoNaTransacao();
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO NFE_REFERENCIA (CODIGO, FK_NFE, REFERENCIA) VALUES (?, ?, ?)"),
                                 {m_dados.Numerador(QStringLiteral("NFE_REFERENCIA")), m_codigo, chave.trimmed()});
    });
}

// Completes the NF-e. The checks come first and each one gives its own warning and returns false
// with nothing written. After that one transaction saves the header, shares out its values,
// recalculates and updates all items, and sums them again.
bool EditorNFe::gravarNFe()
{
    if (campo(QStringLiteral("NOME")).toString().trimmed().isEmpty()) {
        m_dialogos.mensagem(S("Informe o nome"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Reads the items again so that the test for an empty NF-e sees what is stored now, including
    // changes from another terminal.
    recarregarItens();
    if (m_itens.isEmpty()) {
        m_dialogos.mensagem(S("Informe os itens da NF-e"), Dialogos::Tipo::Aviso);
        return false;
    }
    // An INDPAG of 0 stands for payment at sight, which contradicts instalments already created
    // for this NF-e in CRECEBER.
    if (campo(QStringLiteral("INDPAG")).toInt() == 0
        && m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM CRECEBER WHERE FK_NFE = ?"), {m_codigo}).isValid()) {
        m_dialogos.mensagem(S("Atenção! você informou forma de Pagamento a Vista e Gerou Parcelas À prazo!É necessário corrijir os lançamentos!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (campo(QStringLiteral("FINALIDADE")).toString().trimmed() != QLatin1String("0")) {
        const QStringList refs = referencias();
        if (refs.isEmpty() || refs.first().trimmed().isEmpty()) {
            m_dialogos.mensagem(S("Informe a chave referenciada"), Dialogos::Tipo::Aviso);
            return false;
        }
    }
    Restauracao r1(m_cab);
    try {
        Conexao& c = m_dados.Conexao;
        emTransacao(
            [&] {
            gravarCabecalhoNaTransacao();
            // Every item with its product's fiscal data, in item order.
            QSqlQuery q = c.executar(QStringLiteral("SELECT D.CODIGO, %1, %2 FROM NFE_DETALHE D "
                                                    "LEFT JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO AND P.ATIVO = 'S' AND P.EMPRESA = ? "
                                                    "LEFT JOIN IBPT I ON I.CODIGO = P.NCM "
                                                    "WHERE D.FKNFE = ? ORDER BY D.ITEM, D.CODIGO")
                                         .arg(QStringLiteral("D.") + colunasItem().join(QStringLiteral(", D.")), kColunasProdutoFiscal),
                                     {m_dados.idEmpresa, m_codigo});
            std::vector<ItemNFe> itens;
            std::vector<ProdutoFiscalNFe> produtos;
            // Column 0 is the item's code and the item's columns follow, so the product's begin
            // right after them.
            const int inicioProduto = 1 + static_cast<int>(colunasItem().size());
            // All rows are read before any item is updated: the sharing needs every total at once.
            // The two vectors grow together, so the same index gives an item and its product.
            while (q.next()) {
                itens.push_back(lerItem(q, 1));
                produtos.push_back(lerProdutoFiscalDe(q, inicioProduto));
            }
            std::vector<ItemRateio> rateio(itens.size());
            Currency subtotal;
            for (std::size_t k = 0; k < itens.size(); ++k) {
                rateio[k].total = itens[k].imp.total;
                subtotal += itens[k].imp.total;
            }
            // Shares the header's values according to the item totals and their sum. The results
            // come back in rateio at the same positions, so its order must not change before the
            // loop below.
            ratearItens(rateio, RoundHalfEven(subtotal, 2), valoresCabecalho());
            const ContextoImpostoNFe ctx = contextoImpostos();
            for (std::size_t k = 0; k < itens.size(); ++k) {
                ItemNFe& i = itens[k];
                i.imp.desconto = rateio[k].parcela.desconto;
                i.imp.seguro = rateio[k].parcela.seguro;
                i.imp.outros = rateio[k].parcela.outros;
                i.imp.frete = rateio[k].parcela.frete;
                i.item = rateio[k].item;
                // Has to follow the assignments above, because the tax calculation works on the
                // item with its shares of freight, insurance, other costs and discount.
                calcularImpostosItem(i.imp, produtos[k], ctx);
                QVariantList v = valoresItem(i);
                v << i.codigo << m_codigo;
                c.executar(sqlAtualizaItem(), v);
            }
            // Runs after the last UPDATE, as it sums what the database holds.
            recalcularTotais();
            },
            true);
    } catch (const NumeroRepetido&) {
        m_dialogos.mensagem(S("Já existe nota com esta numeração!"), Dialogos::Tipo::Aviso);
        return false;
    }
    r1.confirmar();
    m_alterada = false;
    m_numeroDigitado = false;
    recarregarItens();
    return true;
}

bool EditorNFe::sair()
{
    if (!m_dialogos.confirmar(S("Tem Certeza de que deseja sair da tela?")))
        return false;
    // A header never stored without items leaves nothing; otherwise pending changes are kept.
    if (m_gravada && m_alterada)
        gravarCabecalho();
    return true;
}

// --- for the document assembly and the transmission --------------------------------------------------

double EditorNFe::CalculaCredito()
{
    // Floating point on purpose: the document builder takes the credit base as a double.
    const Currency t = dinheiroDe(m_dados.Conexao.valor(
        QStringLiteral("select coalesce(sum(total),0) as total from nfe_detalhe where fknfe=? and (csosn in ('101','201','900'))"), {m_codigo}));
    return t > Currency() ? t.toDouble() : 0.0;
}

TpcnOrigemMercadoria EditorNFe::origemProduto(int produto)
{
    const QVariant o = m_dados.Conexao.valor(QStringLiteral("SELECT ORIGEM FROM PRODUTO WHERE CODIGO=?"), {produto});
    // A product that does not exist, or one without an origin, counts as origin 0.
    return CSTOrigem(o.isValid() && !o.isNull() ? o.toInt() : 0);
}

void EditorNFe::movimentarEstoqueAutorizada()
{
    movimentarEstoqueNFe(m_dados, m_codigo);
}

} // namespace quorel::issuing
