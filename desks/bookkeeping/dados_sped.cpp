#include "desks/bookkeeping/dados_sped.h"

#include "fiscal/core/tables/cst_icms.h"

#include "app/data/dados.h"
#include "base/errors.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorel {

namespace {

Currency cur(const QSqlQuery& q, int i) { return Currency::fromDouble(q.value(i).toDouble()); }
QString txt(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }
// An amount bound as text: the column keeps exactly the decimals given.
QVariant dec(Currency c, int casas = 2) { return c.toString(casas); }
QVariant dec2(Currency c) { return SimpleRoundTo(c, 2).toString(2); }

// The text of one statement inserting `linhas` rows into a work table: an EXECUTE BLOCK whose
// parameters take each column's own type, so every value is converted by the engine exactly as
// a plain INSERT of it would be.
QString sqlBloco(const QString& tabela, const QStringList& colunas, int linhas)
{
    const QString lista = colunas.join(QStringLiteral(", "));
    QStringList parametros, comandos;
    const int n = static_cast<int>(colunas.size());
    for (int l = 0; l < linhas; ++l) {
        QStringList valores;
        for (int c = 0; c < n; ++c) {
            const int p = l * n + c;
            parametros << QStringLiteral("P%1 TYPE OF COLUMN %2.%3 = ?").arg(p).arg(tabela, colunas[c]);
            valores << QStringLiteral(":P%1").arg(p);
        }
        comandos << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(tabela, lista, valores.join(QStringLiteral(", ")));
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END").arg(parametros.join(QStringLiteral(", ")), comandos.join(u' '));
}

// Rows per statement. A run stages a month of items: one statement per row cost more than the
// rows themselves. Each insert of a block takes one of the 255 contexts of a statement; the rest
// of a run goes in halving blocks, so a table is prepared in a few texts kept by the connection.
constexpr int LinhasPorBloco = 64;

// Inserts rows into a work table under a block of keys of the table's generator (the first
// value of each row is filled with its key). Returns the keys.
QList<int> inserir(TDados& dados, const QString& tabela, const QString& colunas, QVector<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return {};
    const QList<int> chaves = dados.Numeradores(tabela, static_cast<int>(linhas.size()));
    QStringList nomes = colunas.split(u',');
    for (QString& c : nomes)
        c = c.trimmed();
    for (qsizetype i = 0; i < linhas.size(); ++i)
        linhas[i][0] = chaves[i];
    QHash<int, QString> textos; // by rows per block
    QVariantList valores;
    qsizetype feitas = 0;
    while (feitas < linhas.size()) {
        int k = LinhasPorBloco;
        while (k > linhas.size() - feitas)
            k /= 2;
        auto texto = textos.find(k);
        if (texto == textos.end())
            texto = textos.insert(k, sqlBloco(tabela, nomes, k));
        valores.clear();
        for (int l = 0; l < k; ++l)
            valores << linhas[feitas + l];
        dados.Conexao.executar(*texto, valores);
        feitas += k;
    }
    return chaves;
}

QVariant nulo() { return QVariant(QMetaType(QMetaType::Int)); }

// The document sources: every one selects the same columns in the same order, so one reader
// serves the four. Columns of a source that lacks them are constants.
enum class Origem {
    Compra,
    NFeEntrada,
    NFCe,
    NFeSaida
};

struct Fonte {
    Origem origem;
    const char* nome; // how a message names a document of it
    char prefixo; // of the participant code
    const char* indOper;
    const char* indEmit;
    const char* documentos; // ID, NUMERO, PESSOA, PESSOA_CADASTRADA, MODELO, SITUACAO, SERIE, CHAVE, DT_DOC,
                            // DT_E_S, TOTAL, DESCONTO, SUBTOTAL, SEGURO, DESPESAS, FRETE, BC_ICMS, ICMS,
                            // BC_ST, ST, IPI, PIS, COFINS; parameters: start, end, company
    const char* itens; // DOC, PRODUTO, UNIDADE, DESCRICAO, QTD, VL_ITEM, DESCONTO, CST, CFOP, BC_ICMS,
                       // ALIQ_ICMS, ICMS, BC_ST, ALIQ_ST, ST, CST_IPI, BC_IPI, ALIQ_IPI, IPI, CST_PIS,
                       // BC_PIS, ALIQ_PIS, PIS, CST_COF, BC_COF, ALIQ_COF, COF, SEGURO, DESPESA, FRETE,
                       // CSOSN, ITEM, and two empty columns; the product's columns (its description, its
                       // PIS/COFINS codes of exit and entry, and the unit where the source has none of
                       // its own) come from the products read apart (Fluxo::lerProdutos), so the month's
                       // lines are not joined to the products one by one. The text ends with the lines'
                       // document key, to take "IN (keys)"
    bool unidadeDoProduto; // the line's unit is its product's
    const char* marca; // how the file's messages name its source (NomeDoDocumento)
    const char* somas = nullptr; // the documents' lines summed by the codes and rates the files group
                                 // them by, in the columns of `itens` (no product, unit nor
                                 // quantity); the text ends with the document key
};

#define QSPED_FILTRO_COMPRA \
    "C.DTENTRADA BETWEEN ? AND ? AND C.STATUS IN ('F', 'C') AND C.MODELO IN ('01', '1B', '04', '55', '65') AND C.EMPRESA = ?"
#define QSPED_FILTRO_NFE_E "N.DATA_EMISSAO BETWEEN ? AND ? AND N.SITUACAO IN ('2', '3', '6') AND N.ID_EMITENTE = ? AND F.TIPO = 'E'"
#define QSPED_FILTRO_NFE_S \
    "N.DATA_EMISSAO BETWEEN ? AND ? AND N.FKEMPRESA = ? AND F.TIPO = 'S' AND N.SITUACAO IN ('2', '3', '5', '6')"
// A coupon issued in offline contingency ("O" with its key) is a document of the month as much
// as an authorised one; one merely recorded ("G") or in duplicity ("D") is not.
#define QSPED_FILTRO_NFCE \
    "N.DATA_EMISSAO BETWEEN ? AND ? AND N.FKEMPRESA = ? AND (N.SITUACAO IN ('T', 'C') OR (N.SITUACAO = 'O' AND COALESCE(TRIM(N.CHAVE), '') <> ''))"
#define QSPED_NFE_CAB                                                                                              \
    "SELECT N.CODIGO, CAST(N.NUMERO AS VARCHAR(15)), N.ID_CLIENTE, P.CODIGO, '55', N.SITUACAO, N.SERIE, N.CHAVE, " \
    "N.DATA_EMISSAO, N.DATA_EMISSAO, N.TOTAL, N.DESCONTO, N.SUBTOTAL, N.SEGURO, N.DESPESAS, N.FRETE, N.BASEICMS, " \
    "N.TOTALICMS, N.BASE_ST, N.TOTAL_ST, N.TOTAL_IPI, N.TOTALICMSPIS, N.TOTALICMSCOFINS "                          \
    "FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE WHERE "
#define QSPED_NFE_ITENS(UNIDADE)                                                                                      \
    "SELECT D.FKNFE, D.ID_PRODUTO, " UNIDADE ", '', D.QTD, D.TOTAL, D.DESCONTO, D.CST, D.CFOP, D.BASE_ICMS, "         \
    "D.ALIQ_ICMS, D.VALOR_ICMS, D.BASE_ICMS_ST, D.ALIQ_ICMS_ST, D.VALOR_ICMS_ST, D.CST_IPI, D.BASE_IPI, D.ALIQ_IPI, " \
    "D.VALOR_IPI, D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, D.CST_COFINS, D.BASE_COFINS_ICMS, "  \
    "D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS, D.SEGURO, D.DESPESAS, D.FRETE, D.CSOSN, D.CODIGO, '', '' "              \
    "FROM NFE_DETALHE D WHERE D.FKNFE"

const Fonte kFontes[] = {
    {Origem::Compra, "A compra", '1', "0", "1",
     "SELECT C.ID, C.NR_NOTA, C.FORNECEDOR, P.CODIGO, C.MODELO, C.STATUS, C.SERIE, C.CHAVE, C.DTEMISSAO, C.DTENTRADA, "
     "C.TOTAL, C.DESCONTO, C.SUBTOTAL, C.SEGURO, C.DESPESAS, C.FRETE, C.BASE_ICM, C.TOTAL_ICM, C.BASE_ST, C.TOTAL_ST, "
     "C.TOTAL_IPI, C.TOTAL_PIS, C.TOTAL_COF FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
     "WHERE " QSPED_FILTRO_COMPRA " ORDER BY C.NR_NOTA, C.ID",
     "SELECT I.FK_COMPRA, I.FK_PRODUTO, '', '', I.QTD, I.VL_ITEM, I.DESCONTO, I.CST_ICM, I.CFOP, "
     "I.BASE_ICMS, I.ALIQ_ICMS, I.VL_ICMS, I.BASE_ST, I.ALIQ_ST, I.VL_ST, I.CST_IPI, I.BASE_IPI, I.ALIQ_IPI, I.VL_IPI, "
     "I.CST_PIS, I.BASE_PIS, I.ALIQ_PIS, I.VL_PIS, I.CST_COF, I.BASE_COF, I.ALIQ_COF, I.VL_COF, I.SEGURO, I.DESPESA, "
     "I.FRETE1, I.CSOSN, I.ID, '', '' FROM COMPRA_ITENS I WHERE I.FK_COMPRA",
     true, "COMPRA"},
    {Origem::NFeEntrada, "A NF-e de entrada", '1', "0", "0", QSPED_NFE_CAB QSPED_FILTRO_NFE_E " ORDER BY N.NUMERO, N.CODIGO",
     QSPED_NFE_ITENS("''"), true, "NFE_E"},
    {Origem::NFCe, "A NFC-e", '2', "1", "0",
     "SELECT N.CODIGO, CAST(N.NUMERO AS VARCHAR(15)), N.ID_CLIENTE, N.ID_CLIENTE, '65', N.SITUACAO, N.SERIE, N.CHAVE, "
     "N.DATA_EMISSAO, N.DATA_EMISSAO, N.TOTAL, N.DESCONTO, N.SUBTOTAL, 0, 0, 0, N.BASEICMS, N.TOTALICMS, 0, 0, 0, "
     "N.TOTALICMSPIS, N.TOTALICMSCOFINS FROM NFCE_MASTER N WHERE " QSPED_FILTRO_NFCE " ORDER BY N.NUMERO, N.CODIGO",
     "SELECT D.FKVENDA, D.ID_PRODUTO, D.UNIDADE, '', D.QTD, D.VALOR_ITEM, D.VDESCONTO, D.CST, D.CFOP, D.BASE_ICMS, "
     "D.ALIQ_ICMS, D.VALOR_ICMS, 0, 0, 0, '99', 0, 0, 0, D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, "
     "D.CST_COFINS, D.BASE_COFINS_ICMS, D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS, 0, D.OUTROS, 0, D.CSOSN, D.CODIGO, '', '' "
     "FROM NFCE_DETALHE D WHERE D.FKVENDA",
     false, "NFCE",
     "SELECT A.FKVENDA, CAST(NULL AS INTEGER), '', '', 0, A.VALOR_ITEM, A.VDESCONTO, A.CST, A.CFOP, A.BASE_ICMS, A.ALIQ_ICMS, "
     "A.VALOR_ICMS, 0, 0, 0, '99', 0, 0, 0, A.CST_PIS, A.BASE_PIS_ICMS, A.ALIQ_PIS_ICMS, 0, A.CST_COFINS, A.BASE_COFINS_ICMS, "
     "A.ALIQ_COFINS_ICMS, 0, 0, A.OUTROS, 0, A.CSOSN, 0, '', '' FROM NFCE_ANALITICO A WHERE A.FKVENDA"},
    {Origem::NFeSaida, "A NF-e", '2', "1", "0", QSPED_NFE_CAB QSPED_FILTRO_NFE_S " ORDER BY N.NUMERO, N.CODIGO",
     QSPED_NFE_ITENS("D.UNIDADE"), false, "NFE_S"},
};

// The situation code of a document by its source's status letter; empty: not staged.
QString situacao(Origem o, const QString& s)
{
    switch (o) {
    case Origem::Compra:
        return s == u"F" ? QStringLiteral("00") : s == u"C" ? QStringLiteral("02")
                                                            : QString();
    case Origem::NFCe:
        return s == u"T" || s == u"O" ? QStringLiteral("00") : s == u"C" ? QStringLiteral("02")
                                                                         : QString();
    case Origem::NFeEntrada:
    case Origem::NFeSaida:
        return s == u"2" ? QStringLiteral("00") : s == u"3" ? QStringLiteral("02")
            : s == u"5"                                     ? QStringLiteral("05")
            : s == u"6"                                     ? QStringLiteral("04")
                                                            : QString();
    }
    return {};
}

// Only a regular document has item lines: a cancelled, denied or voided one declares none, and
// its items must not reach the month's totals.
bool itensAdmitidos(Origem, const QString& codSit) { return codSit == u"00"; }

bool codigoDeSaida(const QString& c)
{
    return c.size() == 2 && c[0].isDigit() && c[1].isDigit() && ((c >= u"01" && c <= u"49") || c == u"99");
}
bool codigoDeEntrada(const QString& c) { return c.size() == 2 && c[0] >= u'5' && c[0] <= u'9' && c[1].isDigit(); }

// A company of the Simples Nacional (CRT 1) appropriates no ICMS credit on what it buys nor any
// PIS/COFINS credit: its entries carry no ICMS (base, rate, amount) in their lines and documents,
// and a PIS/COFINS code of credit (50 to 56, 60 to 66) becomes 70, an acquisition without the
// right to credit, with no base, rate or amount (the other codes of entry keep theirs).
bool codigoDeCredito(const QString& c)
{
    return c.size() == 2 && (c[0] == u'5' || c[0] == u'6') && c[1] >= u'0' && c[1] <= u'6';
}

void semCreditoNaEntrada(TDadosSped::Item& it)
{
    it.bcIcms = it.aliqIcms = it.icms = Currency();
    if (codigoDeCredito(it.cstPis)) {
        it.cstPis = QStringLiteral("70");
        it.bcPis = it.aliqPis = it.pis = Currency();
    }
    if (codigoDeCredito(it.cstCofins)) {
        it.cstCofins = QStringLiteral("70");
        it.bcCofins = it.aliqCofins = it.cofins = Currency();
    }
}

void semCreditoNaEntrada(TDadosSped::Documento& d) { d.bcIcms = d.icms = Currency(); }

} // namespace

TDadosSped::TDadosSped(TDados& dados)
    : m_dados(dados)
{
}

void TDadosSped::registrar()
{
    Contexto::registrar(QStringLiteral("TDadosSped"),
                        [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TDadosSped>(c.Dados()); });
}

TDadosSped& TDadosSped::global(TDados& dados) { return moduloDe<TDadosSped>(dados, QStringLiteral("TDadosSped")); }

QString TDadosSped::Digitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (!QStringLiteral(" (),-./").contains(c))
            r += c;
    return r;
}

const QList<std::pair<QString, QString>>& TDadosSped::EntradaDoFornecedor(bool cumulativo)
{
    // The supplier's exit code and the entry it makes: taxed goods give credit in the
    // non-cumulative regime and none in the cumulative one; single-phase, substituted, zero-rate,
    // exempt, untaxed and suspended goods give none.
    static const auto tabela = [](const char* tributada) {
        QList<std::pair<QString, QString>> t;
        for (const char* c : {"01", "02", "03"})
            t.push_back({QString::fromLatin1(c), QString::fromLatin1(tributada)});
        for (const auto& [de, para] : {std::pair {"04", "70"}, {"05", "75"}, {"06", "73"}, {"07", "71"}, {"08", "74"}, {"09", "72"}, {"49", "98"}})
            t.push_back({QString::fromLatin1(de), QString::fromLatin1(para)});
        return t;
    };
    static const QList<std::pair<QString, QString>> naoCumulativo = tabela("50"), cumulativa = tabela("70");
    return cumulativo ? cumulativa : naoCumulativo;
}

QString TDadosSped::CstContribuicao(bool saida, const QString& linha, const QString& produto, bool cumulativo)
{
    if (saida)
        return codigoDeSaida(linha) ? linha : codigoDeSaida(produto) ? produto
                                                                     : QString();
    if (codigoDeEntrada(linha))
        return linha;
    if (codigoDeEntrada(produto))
        return produto;
    for (const auto& [de, para] : EntradaDoFornecedor(cumulativo))
        if (de == linha)
            return para;
    return {};
}

qint64 TDadosSped::codigoParticipante(char prefixo, qint64 pessoa, const QString& documento)
{
    const qint64 codigo = QString(QChar::fromLatin1(prefixo) + QString::number(pessoa)).toLongLong();
    if (pessoa < 0 || codigo > std::numeric_limits<qint32>::max())
        throw Erro(QStringLiteral("%1 tem a pessoa de código %2, que não cabe no código de participante do SPED.").arg(documento).arg(pessoa));
    return codigo;
}

int TDadosSped::cidadeDaEmpresa(int Empresa) const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT ID_CIDADE FROM EMPRESA WHERE CODIGO = ?"), {Empresa}).toInt();
}

QString TDadosSped::cstDaEmpresa(const QString& cst, const QString& csosn) const
{
    // The documents of a company of the simplified regime carry the CSOSN, the others the CST;
    // a line with only the other code keeps it, and the conference names it.
    if (m_simples)
        return csosn.isEmpty() ? cst : csosn;
    return cst.isEmpty() ? csosn : cst;
}

void TDadosSped::Encenar(const QDate& dtini, const QDate& dtfim, int Empresa, const Opcoes& opcoes)
{
    m_dados.Conexao.emTransacao(
        [&] {
        ApagaRegistro(Empresa);
        ImportaParticipante(dtini, dtfim, Empresa);
        ImportaProdutosEUnidades(dtini, dtfim, Empresa, opcoes.Tela, opcoes.Tela != u"P" && opcoes.Inventario);
        if (opcoes.Tela != u"P" && opcoes.Inventario)
            ImportaInventario(dtini, dtfim, Empresa);
        },
        1, ModoTransacao::Preparadas);
}

void TDadosSped::ApagaRegistro(int Empresa)
{
    // Only the run's rows, and only when the run is the company's.
    if (m_dados.Conexao.valor(QStringLiteral("SELECT FK_EMPRESA FROM SPED WHERE CODIGO = ?"), {CodSped}).toInt() != Empresa)
        throw Erro(QStringLiteral("O SPED %1 não é da empresa %2.").arg(CodSped).arg(Empresa));
    const QVariantList run {CodSped};
    // The child rows go by their parent's index, document by document: a "FK IN (SELECT ...)"
    // filter would read the child rows of every run ever staged.
    const char* const comandos[] = {
        "DELETE FROM SPED_PRODUTOS WHERE FK_SPED = ?",
        "DELETE FROM SPED_PARTICIPANTES WHERE FK_SPED = ?",
        "DELETE FROM SPED_UNIDADE WHERE FK_SPED = ?",
        "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE H INTEGER; BEGIN "
        "FOR SELECT CODIGO FROM SPED_H005 WHERE FK_SPED = :S INTO :H DO DELETE FROM SPED_H010 WHERE FK_H005 = :H; END",
        "DELETE FROM SPED_H005 WHERE FK_SPED = ?",
        "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE C INTEGER; BEGIN "
        "FOR SELECT CODIGO FROM SPED_C100 WHERE FK_SPED = :S INTO :C DO BEGIN "
        "DELETE FROM SPED_C190 WHERE FK_C100 = :C; DELETE FROM SPED_C170 WHERE FK_C100 = :C; END END",
        "DELETE FROM SPED_C100 WHERE FK_SPED = ?",
    };
    for (const char* c : comandos)
        m_dados.Conexao.executar(QString::fromLatin1(c), run);
}

void TDadosSped::ImportaParticipante(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    // The participants the documents name (C100): suppliers of finished purchases of model 55 and
    // customers of authorized NF-e (an own NF-e of entry carries its person as a supplier, as its
    // document does); a participant no document names is not listed.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT '1', C.FORNECEDOR, P.CODIGO, P.CNPJ, P.IE, P.RAZAO, P.ENDERECO, P.NUMERO, P.BAIRRO, P.CODMUN, "
                       "C.NR_NOTA, 'A compra' FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
                       "WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO = '55' "
                       "AND C.EMPRESA = ? "
                       "UNION ALL SELECT IIF(F.TIPO = 'E', '1', '2'), N.ID_CLIENTE, P.CODIGO, P.CNPJ, P.IE, P.RAZAO, P.ENDERECO, "
                       "P.NUMERO, P.BAIRRO, P.CODMUN, N.NUMERO, IIF(F.TIPO = 'E', 'A NF-e de entrada', 'A NF-e') "
                       "FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE "
                       "WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.FKEMPRESA = ? AND N.SITUACAO = '2' AND F.TIPO IN ('E', 'S')"),
        {dtini, dtfim, Empresa, dtini, dtfim, Empresa});
    const int cidade = cidadeDaEmpresa(Empresa);
    QMap<qint64, QVariantList> porCodigo; // one row per participant code, in code order
    while (q.next()) {
        const QString documento = QStringLiteral("%1 %2").arg(txt(q, 11), txt(q, 10));
        if (q.value(2).isNull())
            throw Erro(QStringLiteral("%1 tem uma pessoa (código %2) sem cadastro: cadastre-a antes de gerar o SPED.")
                           .arg(documento, q.value(1).isNull() ? QStringLiteral("vazio") : txt(q, 1)));
        const qint64 codigo = codigoParticipante(txt(q, 0).at(0).toLatin1(), q.value(1).toLongLong(), documento);
        if (porCodigo.contains(codigo))
            continue;
        const QString doc = Digitos(txt(q, 3));
        const bool cnpj = doc.size() == 14;
        const QString endereco = txt(q, 6);
        const int mun = q.value(9).toInt();
        porCodigo.insert(codigo, {0, codigo, txt(q, 5).left(50), QStringLiteral("1058"), cnpj ? doc : QString(), cnpj ? QString() : doc.left(11), cnpj ? Digitos(txt(q, 4)).left(20) : QString(), mun > 0 ? mun : cidade, endereco.isEmpty() ? QStringLiteral("SEM ENDEREÇO") : endereco.left(50), txt(q, 7).left(10), QString(), txt(q, 8).left(40), CodSped, Empresa, m_dados.idUsuario});
    }
    QVector<QVariantList> linhas(porCodigo.begin(), porCodigo.end());
    inserir(m_dados, QStringLiteral("SPED_PARTICIPANTES"),
            QStringLiteral("CODIGO, COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE, COD_MUN, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                           "FK_SPED, FK_EMPRESA, FK_USUARIO"),
            linhas);
}

QString TDadosSped::codigosDosItens(const QString& Tela, const QDate& dtini, const QDate& dtfim, int Empresa, QVariantList& p) const
{
    // The products of the item lines (C170) the file carries, and no other (an item is listed only
    // when a line refers to it): the regular purchases of the file's models; the own NF-e of
    // entry, whose lines the EFD ICMS/IPI file writes too; every regular NF-e for the
    // EFD-Contribuições, whose coupons are consolidated without items (C175).
    QString codigos = QStringLiteral("SELECT DISTINCT I.FK_PRODUTO AS COD FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA "
                                     "WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO IN ('55', '65') AND C.EMPRESA = ?");
    p << dtini << dtfim << Empresa;
    if (Tela == u"P") {
        codigos += QStringLiteral(" UNION SELECT D.ID_PRODUTO FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                  "WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.SITUACAO = '2' AND N.ID_EMITENTE = ?");
        p << dtini << dtfim << Empresa;
    } else {
        codigos += QStringLiteral(" UNION SELECT D.ID_PRODUTO FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                  "JOIN CFOP F ON F.CODIGO = N.CFOP WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.SITUACAO = '2' "
                                  "AND N.ID_EMITENTE = ? AND F.TIPO = 'E'");
        p << dtini << dtfim << Empresa;
    }
    return codigos;
}

void TDadosSped::ImportaUNidade(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH,
                                const QStringList& unidadesDosProdutos)
{
    // The units of every item the file names (0200) and of every line it writes: a line's unit
    // the run does not have would be written as another unit. The products' units come read
    // (ImportaProdutosEUnidades): the month's lines are scanned once for both.
    QVariantList p;
    QStringList partes {QStringLiteral("SELECT CAST(NULL AS VARCHAR(60)) AS U FROM RDB$DATABASE WHERE 1 = 0")};
    for (const QString& u : unidadesDosProdutos) {
        partes << QStringLiteral("SELECT CAST(? AS VARCHAR(60)) FROM RDB$DATABASE");
        p << u;
    }
    QString unidades = partes.join(QStringLiteral(" UNION "));
    if (Tela == u"P") {
        unidades += QStringLiteral(" UNION SELECT D.UNIDADE FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                   "JOIN CFOP F ON F.CODIGO = N.CFOP WHERE " QSPED_FILTRO_NFE_S " AND N.SITUACAO = '2'");
        p << dtini << dtfim << Empresa;
    }
    if (BlokoH) {
        unidades += QStringLiteral(" UNION SELECT PR.UNIDADE FROM INVENTARIO I JOIN PRODUTO PR ON PR.CODIGO = I.FK_PRODUTO WHERE PR.EMPRESA = ?");
        p << Empresa;
    }
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DISTINCT TRIM(X.U), U.DESCRICAO FROM (%1) X LEFT JOIN UNIDADE U ON U.CODIGO = TRIM(X.U) ORDER BY 1")
            .arg(unidades),
        p);
    QVector<QVariantList> linhas;
    while (q.next()) {
        const QString codigo = txt(q, 0);
        if (codigo.isEmpty())
            continue;
        linhas.push_back({0, codigo.left(3), QString(codigo + u'-' + txt(q, 1)).left(20), CodSped, Empresa, m_dados.idUsuario});
    }
    inserir(m_dados, QStringLiteral("SPED_UNIDADE"), QStringLiteral("CODIGO, UNIDADE, DESCRICAO, FK_SPED, FK_EMPRESA, FK_USUARIO"), linhas);
    carregarUnidades(Empresa);
}

void TDadosSped::carregarUnidades(int Empresa)
{
    m_unidades.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT UNIDADE, CODIGO FROM SPED_UNIDADE WHERE FK_SPED = ? AND FK_EMPRESA = ? ORDER BY CODIGO"), {CodSped, Empresa});
    while (q.next())
        m_unidades.push_back({q.value(0).toString(), q.value(1).toInt()});
    m_simples = m_dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), {Empresa}).toInt() == 1;
    m_cumulativo = m_dados.Conexao.valor(QStringLiteral("SELECT TRIM(COD_INC_TRIB) FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), {Empresa})
                       .toString()
        == u"2";
}

int TDadosSped::unidadeDaExecucao(const QString& codigo) const
{
    for (const auto& [unidade, chave] : m_unidades)
        if (unidade == codigo)
            return chave;
    return m_unidades.isEmpty() ? 0 : m_unidades.first().second;
}

void TDadosSped::ImportaProdutosEUnidades(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH)
{
    // The products are read once per distinct code of the period's lines, not once per line: the
    // union below only ever kept the distinct rows, and a product row depends on its code alone.
    // Their units are staged first (a product names its unit by the run's key).
    QVariantList p;
    const QString codigos = codigosDosItens(Tela, dtini, dtfim, Empresa, p);
    QString sql = QStringLiteral("SELECT PR.CODIGO AS COD_PROD, PR.DESCRICAO, PR.CODBARRA AS GTIN, U.CODIGO AS ABREVIATURA, "
                                 "PR.TIPO AS TIPO_ITEM, PR.NCM, PR.UNIDADE FROM (%1) X LEFT JOIN PRODUTO PR ON PR.CODIGO = X.COD "
                                 "LEFT JOIN UNIDADE U ON U.CODIGO = PR.UNIDADE")
                      .arg(codigos);
    if (BlokoH) {
        sql += QStringLiteral(" UNION SELECT PR.CODIGO, I.DESCRICAO, PR.CODBARRA, PR.UNIDADE, PR.TIPO, PR.NCM, PR.UNIDADE FROM INVENTARIO I "
                              "JOIN PRODUTO PR ON PR.CODIGO = I.FK_PRODUTO WHERE PR.EMPRESA = ?");
        p << Empresa;
    }
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM (%1) ORDER BY 1").arg(sql), p);
    struct Produto {
        int codigo;
        QString descricao, gtin, tipo, ncm;
        QVariant unidade;
    };
    QVector<Produto> produtos;
    QStringList unidades;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        const QString u = q.value(6).toString();
        if (!q.value(6).isNull() && !unidades.contains(u))
            unidades << u;
        produtos.push_back({q.value(0).toInt(), txt(q, 1).left(120), txt(q, 2).left(20), txt(q, 4).left(2), txt(q, 5).left(10), q.value(3)});
    }
    ImportaUNidade(dtini, dtfim, Empresa, Tela, BlokoH, unidades);
    QSet<int> vistos;
    QSqlQuery ja = m_dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO FROM SPED_PRODUTOS WHERE FK_SPED = ?"), {CodSped});
    while (ja.next())
        vistos.insert(ja.value(0).toInt());
    QVector<QVariantList> linhas;
    for (const Produto& x : produtos) {
        if (vistos.contains(x.codigo))
            continue;
        vistos.insert(x.codigo);
        linhas.push_back({0, x.codigo, x.descricao, x.gtin, x.tipo, x.ncm, QStringLiteral("0"), unidadeDaExecucao(x.unidade.toString()), CodSped,
                          Empresa, m_dados.idUsuario});
    }
    inserir(m_dados, QStringLiteral("SPED_PRODUTOS"),
            QStringLiteral("CODIGO, FK_PRODUTO, DESCRICAO, COD_BARRA, TIPO_ITEM, COD_NCM, ALIQ_ICMS, FK_UNIDADE, FK_SPED, "
                           "FK_EMPRESA, FK_USUARIO"),
            linhas);
}

void TDadosSped::ImportaInventario(const QDate& dtini, const QDate&, int Empresa)
{
    // The inventory of the run's company: the products it owns.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT I.FK_PRODUTO, I.PR_CUSTO, I.QTD, I.TOTAL, P.UNIDADE FROM INVENTARIO I "
                       "JOIN PRODUTO P ON P.CODIGO = I.FK_PRODUTO WHERE P.EMPRESA = ? ORDER BY I.FK_PRODUTO"),
        {Empresa});
    QVector<QVariantList> linhas;
    Currency total;
    while (q.next()) {
        const Currency item = SimpleRoundTo(cur(q, 3), 2);
        total += item;
        linhas.push_back({0, dec(Currency::fromDouble(q.value(2).toDouble()), 4), dec2(cur(q, 1)), dec(item), QStringLiteral("0"),
                          0, q.value(0).toInt(), unidadeDaExecucao(q.value(4).toString()), Empresa, m_dados.idUsuario});
    }
    if (linhas.isEmpty())
        return;
    QVector<QVariantList> cab {{0, QDate(dtini.year(), 1, 1).addDays(-1), dec(total), CodSped, Empresa, m_dados.idUsuario}};
    const int h005 = inserir(m_dados, QStringLiteral("SPED_H005"), QStringLiteral("CODIGO, DT_INV, VL_INV, FK_SPED, FK_EMPRESA, FK_USUARIO"), cab)
                         .first();
    for (QVariantList& l : linhas)
        l[5] = h005;
    inserir(m_dados, QStringLiteral("SPED_H010"),
            QStringLiteral("CODIGO, QTD, VL_UNIT, VL_ITEM, IND_PROP, FK_H005, FK_PRODUTO, FK_UNIDADE, FK_EMPRESA, FK_USUARIO"), linhas);
}

namespace {

const Fonte& fonteDe(Origem origem)
{
    for (const Fonte& f : kFontes)
        if (f.origem == origem)
            return f;
    return kFontes[0];
}

// A text as a work column of `n` characters keeps it: cut, without trailing blanks.
QString campo(const QString& texto, int n)
{
    QString s = texto.left(n);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// A source's selection with its closing order replaced.
QString ordenada(const char* sql, const QString& ordem)
{
    const QString s = QString::fromLatin1(sql);
    return s.left(s.indexOf(QStringLiteral(" ORDER BY "))) + QStringLiteral(" ORDER BY ") + ordem;
}

// The order of a source's documents in the file (by number, then key); a purchase's number is the
// note's digits, its tie the note as typed.
QString ordemDosDocumentos(Origem o)
{
    return o == Origem::Compra ? QStringLiteral("CAST(TRIM(C.NR_NOTA) AS BIGINT), C.NR_NOTA, C.ID") : QStringLiteral("N.NUMERO, N.CODIGO");
}

bool modeloDoArquivo(const QString& modelo) { return modelo == u"55" || modelo == u"65"; }

} // namespace

// One source's documents in the file's order, each with its lines: a forward cursor over the
// documents, and their lines read a page of documents at a time by their keys (the lines' index),
// so the month's lines are never sorted as a whole; a document's few lines are put in their
// source's order here.
class TDadosSped::Fluxo {
public:
    Fluxo(TDadosSped& s, Origem origem, const QDate& dtini, const QDate& dtfim, int Empresa, const SomaBasta& somaBasta)
        : m_s(s)
        , m_origem(origem)
        , m_f(fonteDe(origem))
        , m_somaBasta(m_f.somas ? somaBasta : SomaBasta())
    {
        m_docs = s.m_dados.Conexao.executar(ordenada(m_f.documentos, ordemDosDocumentos(origem)), {dtini, dtfim, Empresa});
        // The source's line columns, of the documents of a page (the last key repeated to fill it,
        // so one statement serves every page).
        QStringList marcas;
        for (int i = 0; i < kPagina; ++i)
            marcas << QStringLiteral("?");
        const QString em = QStringLiteral(" IN (") + marcas.join(u',') + u')';
        m_sqlItens = QString::fromLatin1(m_f.itens) + em;
        m_sqlFaixa = QString::fromLatin1(m_f.itens) + QStringLiteral(" BETWEEN ? AND ?");
        if (m_somaBasta) {
            m_sqlSomas = QString::fromLatin1(m_f.somas) + em;
            m_sqlSomasFaixa = QString::fromLatin1(m_f.somas) + QStringLiteral(" BETWEEN ? AND ?");
        }
        m_sqlProdutos = QStringLiteral("SELECT CODIGO, UNIDADE, DESCRICAO, CSTS, CSTE FROM PRODUTO WHERE CODIGO IN (") + em.mid(5);
        carregarPagina();
    }
    bool fim() const { return m_pos >= m_pagina.size(); }
    const Documento& atual() const { return m_pagina[m_pos]; }
    // The next document of the file's models, with its lines.
    void avancar()
    {
        if (++m_pos >= m_pagina.size())
            carregarPagina();
    }

private:
    // Documents read a page at a time.
    static constexpr int kPagina = 256;
    // The product key of a line that names none.
    static constexpr int kSemProduto = std::numeric_limits<int>::min();
    // What a purchase's difference D is spread over its items with.
    struct Rateio {
        double dif = 0, baseIcm = 0, baseSt = 0, razaoSt = 0;
    };

    void carregarPagina()
    {
        m_pagina.clear();
        m_pos = 0;
        m_rateios.clear();
        m_posicao.clear();
        QVariantList chaves;
        while (m_pagina.size() < kPagina && m_docs.next()) {
            Rateio r;
            Documento d = m_origem == Origem::Compra ? compra(m_docs, r) : nota(m_docs);
            if (!modeloDoArquivo(d.codMod))
                continue;
            if (m_s.m_simples && d.indOper == u"0")
                semCreditoNaEntrada(d);
            d.ser = campo(d.ser, 3);
            d.chave = campo(d.chave, 50);
            if (d.comItens) {
                chaves << d.chaveOrigem;
                m_posicao.insert(d.chaveOrigem, static_cast<int>(m_pagina.size()));
            }
            m_pagina.push_back(std::move(d));
            m_rateios.push_back(r);
        }
        if (chaves.isEmpty())
            return;
        if (!m_somaBasta) {
            lerItens(chaves, false);
            return;
        }
        // A coupon's sums stand for its lines unless one of them needs what only its lines have:
        // a PIS or COFINS code the line lacks (its product's setting, by product), or a fault the
        // file lists by product and item. Those coupons are read line by line.
        lerItens(chaves, true);
        QVariantList porLinha;
        for (Documento& d : m_pagina) {
            if (!d.comItens)
                continue;
            const bool basta = std::all_of(d.itens.cbegin(), d.itens.cend(), [&](const Item& i) {
                return !i.cstPis.isEmpty() && !i.cstCofins.isEmpty() && m_somaBasta(d, i);
            });
            d.somado = basta;
            if (!basta) {
                d.itens.clear();
                porLinha << d.chaveOrigem;
            }
        }
        if (!porLinha.isEmpty())
            lerItens(porLinha, false);
    }

    // The lines (or the sums, `somas`) of the page's documents of `chaves`, into their documents.
    void lerItens(QVariantList chaves, bool somas)
    {
        std::vector<std::vector<std::pair<qint64, Item>>> linhas(m_pagina.size());
        // Documents are mostly keyed in the order of their numbers: the page's keys then lie in
        // a narrow range, read along the lines' index (the few lines of other documents in it
        // are passed over). Keys scattered wider are looked up one by one.
        int menor = chaves.first().toInt(), maior = menor;
        for (const QVariant& k : chaves) {
            menor = std::min(menor, k.toInt());
            maior = std::max(maior, k.toInt());
        }
        QSet<int> destes; // the documents read now
        for (const QVariant& k : chaves)
            destes.insert(k.toInt());
        const bool faixa = static_cast<qint64>(maior) - menor < 2LL * kPagina;
        if (!faixa) {
            const QVariant ultima = chaves.last();
            while (chaves.size() < kPagina)
                chaves << ultima;
        }
        const QString& sql = faixa ? (somas ? m_sqlSomasFaixa : m_sqlFaixa) : (somas ? m_sqlSomas : m_sqlItens);
        QVector<int> produtos; // of the page's lines, to read those not read yet
        for (QSqlQuery q = m_s.m_dados.Conexao.executar(sql, faixa ? QVariantList {menor, maior} : chaves); q.next();) {
            const int chave = q.value(0).toInt();
            const int k = destes.contains(chave) ? m_posicao.value(chave, -1) : -1;
            if (k < 0)
                continue;
            linhas[k].push_back({q.value(31).toLongLong(), m_origem == Origem::Compra ? itemDaCompra(q, m_rateios[k]) : itemDaNota(q)});
            // A line without a product (or of one not registered) takes none of a product's
            // columns, as a left join would give it.
            Item& it = linhas[k].back().second;
            // A purchase line of an untaxed situation (30, 40, 41, 50, 60) has no ICMS base of its
            // own, whatever the typed purchase stored: its amount is exempt or other, and the
            // purchase's base and ICMS lose what the line had.
            if (m_origem == Origem::Compra && SemBaseIcmsPropria(it.cstIcms)) {
                m_pagina[k].bcIcms -= it.bcIcms;
                m_pagina[k].icms -= it.icms;
                it.bcIcms = it.aliqIcms = it.icms = Currency();
            }
            it.produto = q.value(1).isNull() ? kSemProduto : it.produto;
            if (it.produto != kSemProduto && !m_s.m_produtosDasLinhas.contains(it.produto))
                produtos << it.produto;
        }
        lerProdutos(produtos);
        const bool saida = m_origem == Origem::NFCe || m_origem == Origem::NFeSaida;
        for (size_t k = 0; k < linhas.size(); ++k) {
            if (!destes.contains(m_pagina[static_cast<qsizetype>(k)].chaveOrigem))
                continue;
            std::sort(linhas[k].begin(), linhas[k].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            QVector<Item>& itens = m_pagina[static_cast<qsizetype>(k)].itens;
            itens.reserve(static_cast<qsizetype>(linhas[k].size()));
            for (auto& [chave, it] : linhas[k]) {
                const ProdutoDaLinha p = m_s.m_produtosDasLinhas.value(it.produto);
                if (it.produto == kSemProduto)
                    it.produto = 0;
                it.descricao = campo(p.descricao, 120);
                if (m_f.unidadeDoProduto)
                    it.unidade = p.unidade;
                const QString& doProduto = saida ? p.csts : p.cste;
                it.cstPis = campo(CstContribuicao(saida, it.cstPis, doProduto, m_s.m_cumulativo), 3);
                it.cstCofins = campo(CstContribuicao(saida, it.cstCofins, doProduto, m_s.m_cumulativo), 3);
                it.cfop = campo(it.cfop, 4);
                it.cstIcms = campo(it.cstIcms, 3);
                it.cstIpi = campo(it.cstIpi, 3);
                if (!saida && m_s.m_simples)
                    semCreditoNaEntrada(it);
                it.qtd = Currency::fromDouble(it.qtd).toDouble();
                it.unidade = m_s.unidadeDoItem(it.unidade);
                itens.push_back(std::move(it));
            }
        }
    }

    // The products of `codigos` not read yet, a block of keys per statement (the last key
    // repeated to fill it, so one statement serves every block).
    void lerProdutos(QVector<int> codigos)
    {
        std::sort(codigos.begin(), codigos.end());
        codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
        for (qsizetype i = 0; i < codigos.size(); i += kPagina) {
            QVariantList bloco;
            for (qsizetype k = i; k < std::min(codigos.size(), i + kPagina); ++k)
                bloco << codigos[k];
            while (bloco.size() < kPagina)
                bloco << bloco.last();
            for (QSqlQuery q = m_s.m_dados.Conexao.executar(m_sqlProdutos, bloco); q.next();)
                m_s.m_produtosDasLinhas.insert(q.value(0).toInt(), {q.value(1).toString(), txt(q, 2), txt(q, 3), txt(q, 4)});
            // A key with no product row takes none of a product's columns.
            for (qsizetype k = i; k < std::min(codigos.size(), i + kPagina); ++k)
                if (!m_s.m_produtosDasLinhas.contains(codigos[k]))
                    m_s.m_produtosDasLinhas.insert(codigos[k], {});
        }
    }

private:
    Documento cabecalho(const QSqlQuery& q) const
    {
        Documento doc;
        doc.marca = QString::fromLatin1(m_f.marca);
        doc.chaveOrigem = q.value(0).toInt();
        doc.indOper = QString::fromLatin1(m_f.indOper);
        doc.indEmit = QString::fromLatin1(m_f.indEmit);
        doc.codSit = situacao(m_origem, txt(q, 5));
        doc.codMod = txt(q, 4);
        doc.ser = txt(q, 6);
        doc.chave = txt(q, 7);
        doc.dtDoc = q.value(8).toDate();
        doc.dtES = q.value(9).toDate();
        doc.comItens = itensAdmitidos(m_origem, doc.codSit);
        return doc;
    }

    Documento compra(const QSqlQuery& q, Rateio& rateio) const
    {
        Documento doc = cabecalho(q);
        const QString nota = txt(q, 1);
        doc.descricao = QStringLiteral("A compra %1 (nota \"%2\")").arg(q.value(0).toInt()).arg(nota);
        doc.numDoc = nota.toLongLong();
        // The number and the supplier were checked before the reading (ConferirCompras).
        doc.participante = q.value(2).isNull() ? nulo() : QVariant(codigoParticipante('1', q.value(2).toLongLong(), doc.descricao));
        doc.indFrt = 2;
        // The amounts in double precision as the source holds them (six decimals); each value is
        // rounded half to even to two decimals.
        const auto v = [&](int i) { return q.value(i).toDouble(); };
        const double total = v(10), desconto = v(11), subtotal = v(12), seguro = v(13), despesas = v(14), frete = v(15);
        const double ipi = v(20), st = v(19), bIcm = v(16), bSt = v(18);
        const double soma = subtotal + frete + seguro + despesas - desconto + ipi + st;
        const double dif = total - soma;
        const auto c2 = [](double x) { return RoundHalfEven(Currency::fromDouble(x), 2); };
        doc.vlDoc = c2(total);
        doc.vlDesc = c2(desconto);
        doc.vlMerc = c2(subtotal);
        doc.vlSeg = c2(seguro);
        doc.vlOutDa = c2(despesas + dif);
        doc.vlFrete = c2(frete);
        doc.bcIcms = c2(bIcm);
        doc.icms = c2(v(17));
        doc.bcSt = c2(bSt);
        doc.st = c2(st);
        doc.ipi = c2(ipi);
        doc.pis = c2(v(21));
        doc.cofins = c2(v(22));
        rateio = {dif, bIcm, bSt, bSt > 0 ? st / bSt : 0.0};
        return doc;
    }

    Item itemDaCompra(const QSqlQuery& q, const Rateio& r) const
    {
        const auto v = [&](int i) { return q.value(i).toDouble(); };
        const auto c2 = [](double x) { return RoundHalfEven(Currency::fromDouble(x), 2); };
        const auto c4 = [](double x) { return RoundHalfEven(Currency::fromDouble(x), 4); };
        Item it;
        it.produto = q.value(1).toInt();
        it.unidade = q.value(2).toString();
        it.descricao = txt(q, 3);
        it.qtd = c4(v(4)).toDouble();
        it.vlItem = c2(v(5));
        it.vlDesc = c2(v(6));
        it.cstIcms = m_s.cstDaEmpresa(txt(q, 7), txt(q, 30));
        it.cfop = txt(q, 8);
        it.bcIcms = c2(v(9));
        it.aliqIcms = c2(v(10));
        it.icms = c2(v(11));
        it.bcSt = c2(v(12));
        it.aliqSt = c2(v(13));
        it.st = v(14) > 0 ? c2(v(14)) : c2(v(12) * r.razaoSt);
        it.cstIpi = txt(q, 15);
        it.bcIpi = c2(v(16));
        it.aliqIpi = c2(v(17));
        it.ipi = c2(v(18));
        it.cstPis = txt(q, 19); // the line's own; the product's setting is taken after
        it.cstCofins = txt(q, 23);
        it.bcPis = c2(v(20));
        it.aliqPis = c4(v(21));
        it.pis = c2(v(22));
        it.bcCofins = c2(v(24));
        it.aliqCofins = c4(v(25));
        it.cofins = c2(v(26));
        // The difference D is spread over the items with a substitution base in proportion to
        // their (rounded) ICMS base; with no ICMS base on the purchase, in proportion to their
        // substitution base.
        double parte = 0;
        if (r.baseSt > 0 && it.bcSt > Currency())
            parte = r.baseIcm > 0 ? it.bcIcms.toDouble() * (r.dif / r.baseIcm) : v(12) * (r.dif / r.baseSt);
        it.vlOpr = c2(v(5) + v(18) + v(27) + v(28) + v(29) + v(14) - v(6) + parte);
        return it;
    }

    // NF-e and NFC-e hold their amounts with the columns' decimals; they are rounded half away
    // from zero, which leaves them as they are.
    static Currency c2(const QSqlQuery& q, int i) { return SimpleRoundTo(cur(q, i), 2); }

    Documento nota(const QSqlQuery& q) const
    {
        Documento doc = cabecalho(q);
        doc.descricao = QStringLiteral("%1 %2 (série %3)").arg(QString::fromUtf8(m_f.nome), txt(q, 1), txt(q, 6));
        // The participant of a regular document; a model-65 coupon carries its customer when it
        // has one. A participant without a person row is refused by the participants' staging,
        // which runs first.
        if (m_origem == Origem::NFCe)
            doc.participante = q.value(2).isNull() ? nulo() : QVariant(codigoParticipante(m_f.prefixo, q.value(2).toLongLong(), doc.descricao));
        else if (doc.codSit != u"00")
            doc.participante = nulo(); // only regular documents name their participant (0150)
        else if (q.value(3).isNull())
            throw Erro(QStringLiteral("%1 tem um destinatário (código %2) sem cadastro: cadastre-o antes de gerar o SPED.")
                           .arg(doc.descricao, q.value(2).isNull() ? QStringLiteral("vazio") : txt(q, 2)));
        else
            doc.participante = codigoParticipante(m_f.prefixo, q.value(2).toLongLong(), doc.descricao);
        doc.numDoc = q.value(1).toLongLong();
        doc.vlDoc = c2(q, 10);
        doc.vlDesc = c2(q, 11);
        // The goods' value, before the discount: a coupon's SUBTOTAL is its lines' total, an
        // NF-e's holds the goods net of the discount.
        doc.vlMerc = m_origem == Origem::NFCe ? c2(q, 12) : c2(q, 12) + doc.vlDesc;
        doc.vlSeg = c2(q, 13);
        doc.vlOutDa = c2(q, 14);
        doc.vlFrete = c2(q, 15);
        doc.bcIcms = c2(q, 16);
        doc.icms = c2(q, 17);
        doc.bcSt = c2(q, 18);
        doc.st = c2(q, 19);
        doc.ipi = c2(q, 20);
        doc.pis = c2(q, 21);
        doc.cofins = c2(q, 22);
        return doc;
    }

    Item itemDaNota(const QSqlQuery& q) const
    {
        Item it;
        it.produto = q.value(1).toInt();
        it.unidade = q.value(2).toString();
        it.descricao = txt(q, 3);
        it.qtd = q.value(4).toDouble();
        it.vlItem = c2(q, 5);
        it.vlDesc = c2(q, 6);
        it.cstIcms = m_s.cstDaEmpresa(txt(q, 7), txt(q, 30));
        it.cfop = txt(q, 8);
        it.bcIcms = c2(q, 9);
        it.aliqIcms = c2(q, 10);
        it.icms = c2(q, 11);
        it.bcSt = c2(q, 12);
        it.aliqSt = c2(q, 13);
        it.st = c2(q, 14);
        it.cstIpi = txt(q, 15);
        it.bcIpi = c2(q, 16);
        it.aliqIpi = c2(q, 17);
        it.ipi = c2(q, 18);
        it.cstPis = txt(q, 19); // the line's own; the product's setting is taken after
        it.cstCofins = txt(q, 23);
        it.bcPis = c2(q, 20);
        it.aliqPis = c2(q, 21);
        it.pis = c2(q, 22);
        it.bcCofins = c2(q, 24);
        it.aliqCofins = c2(q, 25);
        it.cofins = c2(q, 26);
        it.vlOpr = it.vlItem + it.ipi + c2(q, 27) + c2(q, 28) + c2(q, 29) + it.st - it.vlDesc;
        return it;
    }

    TDadosSped& m_s;
    const Origem m_origem;
    const Fonte& m_f;
    const SomaBasta m_somaBasta; // empty: every document read line by line
    QSqlQuery m_docs;
    QString m_sqlItens, m_sqlFaixa, m_sqlSomas, m_sqlSomasFaixa, m_sqlProdutos;
    QVector<Documento> m_pagina;
    QVector<Rateio> m_rateios; // of the page's documents
    QHash<int, int> m_posicao; // a page's source key -> position in the page
    qsizetype m_pos = 0;
};

void TDadosSped::conferirCompras(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    // A purchase's note number is its document number: one that is not a whole number, or a
    // regular purchase whose supplier has no person row, refuses the run naming the first (in the
    // order the notes were typed), before anything is read.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT C.ID, C.NR_NOTA, C.FORNECEDOR, P.CODIGO, C.STATUS FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
                       "WHERE " QSPED_FILTRO_COMPRA " ORDER BY C.NR_NOTA, C.ID"),
        {dtini, dtfim, Empresa});
    while (q.next()) {
        const QString nota = txt(q, 1);
        const QString descricao = QStringLiteral("A compra %1 (nota \"%2\")").arg(q.value(0).toInt()).arg(nota);
        bool inteiro = !nota.isEmpty() && nota.size() <= 18;
        for (const QChar c : nota)
            inteiro = inteiro && c >= u'0' && c <= u'9';
        if (!inteiro || nota.toLongLong() > std::numeric_limits<qint32>::max())
            throw Erro(QStringLiteral("%1 tem um número de nota que não é um número inteiro: corrija-o antes de gerar o SPED.").arg(descricao));
        if (q.value(3).isNull() && situacao(Origem::Compra, txt(q, 4)) == u"00")
            throw Erro(QStringLiteral("%1 tem um fornecedor (código %2) sem cadastro: cadastre-o antes de gerar o SPED.")
                           .arg(descricao, q.value(2).isNull() ? QStringLiteral("vazio") : txt(q, 2)));
    }
}

QString TDadosSped::unidadeDoItem(const QString& codigo) const
{
    for (const auto& [unidade, chave] : m_unidades)
        if (unidade == codigo)
            return unidade;
    return m_unidades.isEmpty() ? QString() : m_unidades.first().first;
}

void TDadosSped::LerDocumentos(const QDate& dtini, const QDate& dtfim, int Empresa, const std::function<void(const Documento&)>& aoDocumento,
                               const SomaBasta& somaBasta)
{
    conferirCompras(dtini, dtfim, Empresa);
    m_produtosDasLinhas.clear();
    // Entries, then exits; each a merge of two sources by number, the first source first on a tie.
    const std::pair<Origem, Origem> pares[] = {{Origem::Compra, Origem::NFeEntrada}, {Origem::NFCe, Origem::NFeSaida}};
    for (const auto& [primeira, segunda] : pares) {
        Fluxo a(*this, primeira, dtini, dtfim, Empresa, somaBasta), b(*this, segunda, dtini, dtfim, Empresa, somaBasta);
        while (!a.fim() || !b.fim()) {
            Fluxo& f = b.fim() || (!a.fim() && a.atual().numDoc <= b.atual().numDoc) ? a : b;
            aoDocumento(f.atual());
            f.avancar();
        }
    }
}

int TDadosSped::ContarDocumentos(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    const QVariantList p {dtini, dtfim, Empresa};
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRA C WHERE " QSPED_FILTRO_COMPRA " AND C.MODELO IN ('55', '65')) + "
                              "(SELECT COUNT(*) FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP WHERE " QSPED_FILTRO_NFE_E ") + "
                              "(SELECT COUNT(*) FROM NFCE_MASTER N WHERE " QSPED_FILTRO_NFCE ") + "
                              "(SELECT COUNT(*) FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP WHERE " QSPED_FILTRO_NFE_S ") "
                              "FROM RDB$DATABASE"),
               p + p + p + p)
        .toInt();
}

} // namespace quorel
