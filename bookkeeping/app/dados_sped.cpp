#include "bookkeeping/app/dados_sped.h"

#include "app/data/dados.h"
#include "base/errors.h"

#include <QSet>
#include <QSqlQuery>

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
// Rows whose parameters are held at once (a multiple of the block).
constexpr int LinhasPorGravacao = 16 * LinhasPorBloco;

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
    QHash<int, QString> textos;   // by rows per block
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
enum class Origem { Compra, NFeEntrada, NFCe, NFeSaida };

struct Fonte {
    Origem origem;
    const char* nome;          // how a message names a document of it
    char prefixo;              // of the participant code
    const char* indOper;
    const char* indEmit;
    const char* documentos;    // ID, NUMERO, PESSOA, PESSOA_CADASTRADA, MODELO, SITUACAO, SERIE, CHAVE, DT_DOC,
                               // DT_E_S, TOTAL, DESCONTO, SUBTOTAL, SEGURO, DESPESAS, FRETE, BC_ICMS, ICMS,
                               // BC_ST, ST, IPI, PIS, COFINS; parameters: start, end, company
    const char* itens;         // DOC, PRODUTO, UNIDADE, DESCRICAO, QTD, VL_ITEM, DESCONTO, CST, CFOP, BC_ICMS,
                               // ALIQ_ICMS, ICMS, BC_ST, ALIQ_ST, ST, CST_IPI, BC_IPI, ALIQ_IPI, IPI, CST_PIS,
                               // BC_PIS, ALIQ_PIS, PIS, CST_COF, BC_COF, ALIQ_COF, COF, SEGURO, DESPESA, FRETE,
                               // CSOSN, ITEM, PR_CSTS, PR_CSTE (the product's PIS/COFINS codes of exit and entry)
    const char* marca;         // SPED_C100.TABELA of its documents (TABELA_CODIGO holds the source key)
    const char* detalhe;       // its item rows joined to a staged document C (null: staged row by row)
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
#define QSPED_NFE_CAB                                                                                                        \
    "SELECT N.CODIGO, CAST(N.NUMERO AS VARCHAR(15)), N.ID_CLIENTE, P.CODIGO, '55', N.SITUACAO, N.SERIE, N.CHAVE, "          \
    "N.DATA_EMISSAO, N.DATA_EMISSAO, N.TOTAL, N.DESCONTO, N.SUBTOTAL, N.SEGURO, N.DESPESAS, N.FRETE, N.BASEICMS, "          \
    "N.TOTALICMS, N.BASE_ST, N.TOTAL_ST, N.TOTAL_IPI, N.TOTALICMSPIS, N.TOTALICMSCOFINS "                                   \
    "FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE WHERE "
#define QSPED_NFE_ITENS(UNIDADE)                                                                                             \
    "SELECT D.FKNFE, D.ID_PRODUTO, " UNIDADE ", PR.DESCRICAO, D.QTD, D.TOTAL, D.DESCONTO, D.CST, D.CFOP, D.BASE_ICMS, "      \
    "D.ALIQ_ICMS, D.VALOR_ICMS, D.BASE_ICMS_ST, D.ALIQ_ICMS_ST, D.VALOR_ICMS_ST, D.CST_IPI, D.BASE_IPI, D.ALIQ_IPI, "       \
    "D.VALOR_IPI, D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, D.CST_COFINS, D.BASE_COFINS_ICMS, "        \
    "D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS, D.SEGURO, D.DESPESAS, D.FRETE, D.CSOSN, D.CODIGO, PR.CSTS, PR.CSTE "                                      \
    "FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE JOIN CFOP F ON F.CODIGO = N.CFOP "                          \
    "LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO WHERE "

#define QSPED_NFE_DETALHE "JOIN NFE_DETALHE D ON D.FKNFE = C.TABELA_CODIGO LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO"

const Fonte kFontes[] = {
    { Origem::Compra, "A compra", '1', "0", "1",
      "SELECT C.ID, C.NR_NOTA, C.FORNECEDOR, P.CODIGO, C.MODELO, C.STATUS, C.SERIE, C.CHAVE, C.DTEMISSAO, C.DTENTRADA, "
      "C.TOTAL, C.DESCONTO, C.SUBTOTAL, C.SEGURO, C.DESPESAS, C.FRETE, C.BASE_ICM, C.TOTAL_ICM, C.BASE_ST, C.TOTAL_ST, "
      "C.TOTAL_IPI, C.TOTAL_PIS, C.TOTAL_COF FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
      "WHERE " QSPED_FILTRO_COMPRA " ORDER BY C.NR_NOTA, C.ID",
      "SELECT I.FK_COMPRA, I.FK_PRODUTO, PR.UNIDADE, PR.DESCRICAO, I.QTD, I.VL_ITEM, I.DESCONTO, I.CST_ICM, I.CFOP, "
      "I.BASE_ICMS, I.ALIQ_ICMS, I.VL_ICMS, I.BASE_ST, I.ALIQ_ST, I.VL_ST, I.CST_IPI, I.BASE_IPI, I.ALIQ_IPI, I.VL_IPI, "
      "I.CST_PIS, I.BASE_PIS, I.ALIQ_PIS, I.VL_PIS, I.CST_COF, I.BASE_COF, I.ALIQ_COF, I.VL_COF, I.SEGURO, I.DESPESA, "
      "I.FRETE1, I.CSOSN, I.ID, PR.CSTS, PR.CSTE FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA "
      "LEFT JOIN PRODUTO PR ON PR.CODIGO = I.FK_PRODUTO WHERE " QSPED_FILTRO_COMPRA " ORDER BY I.FK_COMPRA, I.ID",
      "COMPRA", nullptr },
    { Origem::NFeEntrada, "A NF-e de entrada", '1', "0", "0", QSPED_NFE_CAB QSPED_FILTRO_NFE_E " ORDER BY N.NUMERO, N.CODIGO",
      QSPED_NFE_ITENS("PR.UNIDADE") QSPED_FILTRO_NFE_E " ORDER BY D.FKNFE, D.CODIGO", "NFE_E", QSPED_NFE_DETALHE },
    { Origem::NFCe, "A NFC-e", '2', "1", "0",
      "SELECT N.CODIGO, CAST(N.NUMERO AS VARCHAR(15)), N.ID_CLIENTE, N.ID_CLIENTE, '65', N.SITUACAO, N.SERIE, N.CHAVE, "
      "N.DATA_EMISSAO, N.DATA_EMISSAO, N.TOTAL, N.DESCONTO, N.SUBTOTAL, 0, 0, 0, N.BASEICMS, N.TOTALICMS, 0, 0, 0, "
      "N.TOTALICMSPIS, N.TOTALICMSCOFINS FROM NFCE_MASTER N WHERE " QSPED_FILTRO_NFCE " ORDER BY N.NUMERO, N.CODIGO",
      "SELECT D.FKVENDA, D.ID_PRODUTO, D.UNIDADE, PR.DESCRICAO, D.QTD, D.VALOR_ITEM, D.VDESCONTO, D.CST, D.CFOP, D.BASE_ICMS, "
      "D.ALIQ_ICMS, D.VALOR_ICMS, 0, 0, 0, '99', 0, 0, 0, D.CST_PIS, D.BASE_PIS_ICMS, D.ALIQ_PIS_ICMS, D.VALOR_PIS_ICMS, "
      "D.CST_COFINS, D.BASE_COFINS_ICMS, D.ALIQ_COFINS_ICMS, D.VALOR_COFINS_ICMS, 0, D.OUTROS, 0, D.CSOSN, D.CODIGO, PR.CSTS, PR.CSTE "
      "FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO "
      "WHERE " QSPED_FILTRO_NFCE " ORDER BY D.FKVENDA, D.CODIGO", "NFCE",
      "JOIN NFCE_DETALHE D ON D.FKVENDA = C.TABELA_CODIGO LEFT JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO" },
    { Origem::NFeSaida, "A NF-e", '2', "1", "0", QSPED_NFE_CAB QSPED_FILTRO_NFE_S " ORDER BY N.NUMERO, N.CODIGO",
      QSPED_NFE_ITENS("D.UNIDADE") QSPED_FILTRO_NFE_S " ORDER BY D.FKNFE, D.CODIGO", "NFE_S", QSPED_NFE_DETALHE },
};

// The situation code of a document by its source's status letter; empty: not staged.
QString situacao(Origem o, const QString& s)
{
    switch (o) {
    case Origem::Compra:
        return s == u"F" ? QStringLiteral("00") : s == u"C" ? QStringLiteral("02") : QString();
    case Origem::NFCe:
        return s == u"T" || s == u"O" ? QStringLiteral("00") : s == u"C" ? QStringLiteral("02") : QString();
    case Origem::NFeEntrada:
    case Origem::NFeSaida:
        return s == u"2" ? QStringLiteral("00") : s == u"3" ? QStringLiteral("02") : s == u"5" ? QStringLiteral("05")
             : s == u"6" ? QStringLiteral("04") : QString();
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

} // namespace

TDadosSped::TDadosSped(TDados& dados) : m_dados(dados) {}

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
        for (const char* c : { "01", "02", "03" })
            t.push_back({ QString::fromLatin1(c), QString::fromLatin1(tributada) });
        for (const auto& [de, para] : { std::pair { "04", "70" }, { "05", "75" }, { "06", "73" }, { "07", "71" }, { "08", "74" },
                                        { "09", "72" }, { "49", "98" } })
            t.push_back({ QString::fromLatin1(de), QString::fromLatin1(para) });
        return t;
    };
    static const QList<std::pair<QString, QString>> naoCumulativo = tabela("50"), cumulativa = tabela("70");
    return cumulativo ? cumulativa : naoCumulativo;
}

QString TDadosSped::CstContribuicao(bool saida, const QString& linha, const QString& produto, bool cumulativo)
{
    if (saida)
        return codigoDeSaida(linha) ? linha : codigoDeSaida(produto) ? produto : QString();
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
    return m_dados.Conexao.valor(QStringLiteral("SELECT ID_CIDADE FROM EMPRESA WHERE CODIGO = ?"), { Empresa }).toInt();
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
            ImportaUNidade(dtini, dtfim, Empresa, opcoes.Tela, opcoes.Tela != u"P" && opcoes.Inventario);
            ImportaProduto(dtini, dtfim, Empresa, opcoes.Tela, opcoes.Tela != u"P" && opcoes.Inventario);
            ImportaEntradaCompra(dtini, dtfim, Empresa);
            ImportaEntradaNFe(dtini, dtfim, Empresa);
            ImportaSaidaNCFe(dtini, dtfim, Empresa);
            ImportaSaidaNFe(dtini, dtfim, Empresa);
            if (opcoes.Tela != u"P") {
                REGC190(dtini, dtfim, Empresa);
                if (opcoes.Inventario)
                    ImportaInventario(dtini, dtfim, Empresa);
            }
        },
        1, ModoTransacao::Preparadas);
}

void TDadosSped::ApagaRegistro(int Empresa)
{
    // Only the run's rows, and only when the run is the company's.
    if (m_dados.Conexao.valor(QStringLiteral("SELECT FK_EMPRESA FROM SPED WHERE CODIGO = ?"), { CodSped }).toInt() != Empresa)
        throw Erro(QStringLiteral("O SPED %1 não é da empresa %2.").arg(CodSped).arg(Empresa));
    const QVariantList run { CodSped };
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
    // Suppliers of finished purchases and customers of authorized NF-e (an own NF-e of entry
    // carries its person as a supplier, as its document does).
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT '1', C.FORNECEDOR, P.CODIGO, P.CNPJ, P.IE, P.RAZAO, P.ENDERECO, P.NUMERO, P.BAIRRO, P.CODMUN, "
                       "C.NR_NOTA, 'A compra' FROM COMPRA C LEFT JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
                       "WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO IN ('01', '1B', '04', '55', '65') "
                       "AND C.EMPRESA = ? "
                       "UNION ALL SELECT IIF(F.TIPO = 'E', '1', '2'), N.ID_CLIENTE, P.CODIGO, P.CNPJ, P.IE, P.RAZAO, P.ENDERECO, "
                       "P.NUMERO, P.BAIRRO, P.CODMUN, N.NUMERO, IIF(F.TIPO = 'E', 'A NF-e de entrada', 'A NF-e') "
                       "FROM NFE_MASTER N JOIN CFOP F ON F.CODIGO = N.CFOP LEFT JOIN PESSOA P ON P.CODIGO = N.ID_CLIENTE "
                       "WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.FKEMPRESA = ? AND N.SITUACAO = '2' AND F.TIPO IN ('E', 'S')"),
        { dtini, dtfim, Empresa, dtini, dtfim, Empresa });
    const int cidade = cidadeDaEmpresa(Empresa);
    QMap<qint64, QVariantList> porCodigo;   // one row per participant code, in code order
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
        porCodigo.insert(codigo, { 0, codigo, txt(q, 5).left(50), QStringLiteral("1058"), cnpj ? doc : QString(),
                                   cnpj ? QString() : doc.left(11), cnpj ? Digitos(txt(q, 4)).left(20) : QString(), mun > 0 ? mun : cidade,
                                   endereco.isEmpty() ? QStringLiteral("SEM ENDEREÇO") : endereco.left(50), txt(q, 7).left(10),
                                   QString(), txt(q, 8).left(40), CodSped, Empresa, m_dados.idUsuario });
    }
    QVector<QVariantList> linhas(porCodigo.begin(), porCodigo.end());
    inserir(m_dados, QStringLiteral("SPED_PARTICIPANTES"),
            QStringLiteral("CODIGO, COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE, COD_MUN, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                           "FK_SPED, FK_EMPRESA, FK_USUARIO"),
            linhas);
}

QString TDadosSped::codigosDosItens(const QString& Tela, const QDate& dtini, const QDate& dtfim, int Empresa, QVariantList& p) const
{
    // The products of the lines the file carries: purchases always; the own NF-e of entry, whose
    // lines the EFD ICMS/IPI file writes too; every NF-e and NFC-e for the EFD-Contribuições.
    QString codigos = QStringLiteral("SELECT DISTINCT I.FK_PRODUTO AS COD FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA "
                                     "WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.EMPRESA = ?");
    p << dtini << dtfim << Empresa;
    if (Tela == u"P") {
        codigos += QStringLiteral(" UNION SELECT D.ID_PRODUTO FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                  "WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.SITUACAO = '2' AND N.ID_EMITENTE = ? "
                                  "UNION SELECT D.ID_PRODUTO FROM NFCE_DETALHE D JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA "
                                  "WHERE " QSPED_FILTRO_NFCE " AND N.SITUACAO <> 'C'");
    } else {
        codigos += QStringLiteral(" UNION SELECT D.ID_PRODUTO FROM NFE_DETALHE D JOIN NFE_MASTER N ON N.CODIGO = D.FKNFE "
                                  "JOIN CFOP F ON F.CODIGO = N.CFOP WHERE N.DATA_EMISSAO BETWEEN ? AND ? AND N.SITUACAO = '2' "
                                  "AND N.ID_EMITENTE = ? AND F.TIPO = 'E'");
    }
    p << dtini << dtfim << Empresa;
    if (Tela == u"P")
        p << dtini << dtfim << Empresa;
    return codigos;
}

void TDadosSped::ImportaUNidade(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH)
{
    // The units of every item the file names (0200) and of every line it writes: a line's unit
    // the run does not have would be written as another unit.
    QVariantList p;
    QString unidades = QStringLiteral("SELECT PR.UNIDADE AS U FROM (%1) X JOIN PRODUTO PR ON PR.CODIGO = X.COD")
                           .arg(codigosDosItens(Tela, dtini, dtfim, Empresa, p));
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
        linhas.push_back({ 0, codigo.left(3), QString(codigo + u'-' + txt(q, 1)).left(20), CodSped, Empresa, m_dados.idUsuario });
    }
    inserir(m_dados, QStringLiteral("SPED_UNIDADE"), QStringLiteral("CODIGO, UNIDADE, DESCRICAO, FK_SPED, FK_EMPRESA, FK_USUARIO"), linhas);
    carregarUnidades(Empresa);
}

void TDadosSped::carregarUnidades(int Empresa)
{
    m_unidades.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT UNIDADE, CODIGO FROM SPED_UNIDADE WHERE FK_SPED = ? AND FK_EMPRESA = ? ORDER BY CODIGO"), { CodSped, Empresa });
    while (q.next())
        m_unidades.push_back({ q.value(0).toString(), q.value(1).toInt() });
    m_simples = m_dados.Conexao.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = ?"), { Empresa }).toInt() == 1;
    m_cumulativo = m_dados.Conexao.valor(QStringLiteral("SELECT TRIM(COD_INC_TRIB) FROM SPED_CONFIG WHERE FK_EMPRESA = ?"), { Empresa })
                       .toString() == u"2";
}

int TDadosSped::unidadeDaExecucao(const QString& codigo) const
{
    for (const auto& [unidade, chave] : m_unidades)
        if (unidade == codigo)
            return chave;
    return m_unidades.isEmpty() ? 0 : m_unidades.first().second;
}

void TDadosSped::ImportaProduto(const QDate& dtini, const QDate& dtfim, int Empresa, const QString& Tela, bool BlokoH)
{
    // The products are read once per distinct code of the period's lines, not once per line: the union below only
    // ever kept the distinct rows, and a product row depends on its code alone.
    QVariantList p;
    const QString codigos = codigosDosItens(Tela, dtini, dtfim, Empresa, p);
    QString sql = QStringLiteral("SELECT PR.CODIGO AS COD_PROD, PR.DESCRICAO, PR.CODBARRA AS GTIN, U.CODIGO AS ABREVIATURA, "
                                 "PR.TIPO AS TIPO_ITEM, PR.NCM FROM (%1) X LEFT JOIN PRODUTO PR ON PR.CODIGO = X.COD "
                                 "LEFT JOIN UNIDADE U ON U.CODIGO = PR.UNIDADE")
                      .arg(codigos);
    if (BlokoH) {
        sql += QStringLiteral(" UNION SELECT PR.CODIGO, I.DESCRICAO, PR.CODBARRA, PR.UNIDADE, PR.TIPO, PR.NCM FROM INVENTARIO I "
                              "JOIN PRODUTO PR ON PR.CODIGO = I.FK_PRODUTO WHERE PR.EMPRESA = ?");
        p << Empresa;
    }
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM (%1) ORDER BY 1").arg(sql), p);
    QSet<int> vistos;
    QSqlQuery ja = m_dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO FROM SPED_PRODUTOS WHERE FK_SPED = ?"), { CodSped });
    while (ja.next())
        vistos.insert(ja.value(0).toInt());
    QVector<QVariantList> linhas;
    while (q.next()) {
        if (q.value(0).isNull() || vistos.contains(q.value(0).toInt()))
            continue;
        vistos.insert(q.value(0).toInt());
        linhas.push_back({ 0, q.value(0).toInt(), txt(q, 1).left(120), txt(q, 2).left(20), txt(q, 4).left(2), txt(q, 5).left(10),
                           QStringLiteral("0"), unidadeDaExecucao(q.value(3).toString()), CodSped, Empresa, m_dados.idUsuario });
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
        { Empresa });
    QVector<QVariantList> linhas;
    Currency total;
    while (q.next()) {
        const Currency item = SimpleRoundTo(cur(q, 3), 2);
        total += item;
        linhas.push_back({ 0, dec(Currency::fromDouble(q.value(2).toDouble()), 4), dec2(cur(q, 1)), dec(item), QStringLiteral("0"),
                           0, q.value(0).toInt(), unidadeDaExecucao(q.value(4).toString()), Empresa, m_dados.idUsuario });
    }
    if (linhas.isEmpty())
        return;
    QVector<QVariantList> cab { { 0, QDate(dtini.year(), 1, 1).addDays(-1), dec(total), CodSped, Empresa, m_dados.idUsuario } };
    const int h005 = inserir(m_dados, QStringLiteral("SPED_H005"), QStringLiteral("CODIGO, DT_INV, VL_INV, FK_SPED, FK_EMPRESA, FK_USUARIO"), cab)
                         .first();
    for (QVariantList& l : linhas)
        l[5] = h005;
    inserir(m_dados, QStringLiteral("SPED_H010"),
            QStringLiteral("CODIGO, QTD, VL_UNIT, VL_ITEM, IND_PROP, FK_H005, FK_PRODUTO, FK_UNIDADE, FK_EMPRESA, FK_USUARIO"), linhas);
}

// The four document operations share one reader over their source's fixed columns.
static const Fonte& fonteDe(Origem origem)
{
    for (const Fonte& f : kFontes)
        if (f.origem == origem)
            return f;
    return kFontes[0];
}

template <class D, class I>
static void lerDocumentos(TDados& dados, const Fonte& fonte, const QDate& dtini, const QDate& dtfim, int Empresa, D&& aoDocumento,
                          I&& aoItem)
{
    QSqlQuery d = dados.Conexao.executar(QString::fromLatin1(fonte.documentos), { dtini, dtfim, Empresa });
    while (d.next())
        aoDocumento(d);
    QSqlQuery i = dados.Conexao.executar(QString::fromLatin1(fonte.itens), { dtini, dtfim, Empresa });
    while (i.next())
        aoItem(i);
}

void TDadosSped::ImportaEntradaCompra(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    const Fonte& f = fonteDe(Origem::Compra);
    {
        QVector<Documento> docs;
        QHash<int, int> indice;
        QVector<double> difs;   // the purchase's difference D, with its ICMS and ST bases
        QVector<double> baseIcm, baseSt, razaoSt;
        QVector<QVector<double>> basesSt;   // each item's ST base as the source holds it
        lerDocumentos(
            m_dados, f, dtini, dtfim, Empresa,
            [&](const QSqlQuery& q) {
                Documento doc;
                doc.indOper = QString::fromLatin1(f.indOper);
                doc.indEmit = QString::fromLatin1(f.indEmit);
                doc.marca = QString::fromLatin1(f.marca);
                doc.chaveOrigem = q.value(0).toInt();
                const QString nota = txt(q, 1);
                doc.descricao = QStringLiteral("A compra %1 (nota \"%2\")").arg(q.value(0).toInt()).arg(nota);
                bool inteiro = !nota.isEmpty();
                for (const QChar c : nota)
                    inteiro = inteiro && c.isDigit();
                const qint64 numero = nota.toLongLong();
                if (!inteiro || numero > std::numeric_limits<qint32>::max())
                    throw Erro(QStringLiteral("%1 tem um número de nota que não é um número inteiro: corrija-o antes de gerar o SPED.")
                                   .arg(doc.descricao));
                doc.codSit = situacao(Origem::Compra, txt(q, 5));
                if (q.value(3).isNull() && doc.codSit == u"00")
                    throw Erro(QStringLiteral("%1 tem um fornecedor (código %2) sem cadastro: cadastre-o antes de gerar o SPED.")
                                   .arg(doc.descricao, q.value(2).isNull() ? QStringLiteral("vazio") : txt(q, 2)));
                doc.participante = q.value(2).isNull() ? nulo() : QVariant(codigoParticipante('1', q.value(2).toLongLong(), doc.descricao));
                doc.numDoc = numero;
                doc.codMod = txt(q, 4);
                doc.ser = txt(q, 6);
                doc.chave = txt(q, 7);
                doc.dtDoc = q.value(8).toDate();
                doc.dtES = q.value(9).toDate();
                doc.indFrt = 2;
                // The amounts in double precision as the source holds them (six decimals); each
                // stored value is rounded half to even to its column.
                const auto v = [&](int i) { return q.value(i).toDouble(); };
                const double total = v(10), desconto = v(11), subtotal = v(12), seguro = v(13), despesas = v(14), frete = v(15);
                const double ipi = v(20), st = v(19), bIcm = v(16), bSt = v(18);
                const double s = subtotal + frete + seguro + despesas - desconto + ipi + st;
                const double dif = total - s;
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
                doc.comItens = itensAdmitidos(Origem::Compra, doc.codSit);
                indice.insert(q.value(0).toInt(), static_cast<int>(docs.size()));
                docs.push_back(doc);
                difs.push_back(dif);
                baseIcm.push_back(bIcm);
                baseSt.push_back(bSt);
                razaoSt.push_back(bSt > 0 ? st / bSt : 0.0);
                basesSt.push_back({});
            },
            [&](const QSqlQuery& q) {
                const int k = indice.value(q.value(0).toInt(), -1);
                if (k < 0 || !docs[k].comItens)
                    return;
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
                it.cstIcms = cstDaEmpresa(txt(q, 7), txt(q, 30));
                it.cfop = txt(q, 8);
                it.bcIcms = c2(v(9));
                it.aliqIcms = c2(v(10));
                it.icms = c2(v(11));
                it.bcSt = c2(v(12));
                it.aliqSt = c2(v(13));
                it.st = v(14) > 0 ? c2(v(14)) : c2(v(12) * razaoSt[k]);
                it.cstIpi = txt(q, 15);
                it.bcIpi = c2(v(16));
                it.aliqIpi = c2(v(17));
                it.ipi = c2(v(18));
                it.cstPis = CstContribuicao(false, txt(q, 19), txt(q, 33), m_cumulativo);
                it.cstCofins = CstContribuicao(false, txt(q, 23), txt(q, 33), m_cumulativo);
                it.bcPis = c2(v(20));
                it.aliqPis = c4(v(21));
                it.pis = c2(v(22));
                it.bcCofins = c2(v(24));
                it.aliqCofins = c4(v(25));
                it.cofins = c2(v(26));
                // The difference D is spread over the items with a substitution base in
                // proportion to their (staged) ICMS base; with no ICMS base on the purchase, in
                // proportion to their substitution base.
                double parte = 0;
                if (baseSt[k] > 0 && it.bcSt > Currency())
                    parte = baseIcm[k] > 0 ? it.bcIcms.toDouble() * (difs[k] / baseIcm[k]) : v(12) * (difs[k] / baseSt[k]);
                it.vlOpr = c2(v(5) + v(18) + v(27) + v(28) + v(29) + v(14) - v(6) + parte);
                docs[k].itens.push_back(it);
            });
        gravarDocumentos(docs);
    }
}

void TDadosSped::ImportaEntradaNFe(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    importarNotas(static_cast<int>(Origem::NFeEntrada), dtini, dtfim, Empresa);
}

void TDadosSped::ImportaSaidaNCFe(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    importarNotas(static_cast<int>(Origem::NFCe), dtini, dtfim, Empresa);
}

void TDadosSped::ImportaSaidaNFe(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    importarNotas(static_cast<int>(Origem::NFeSaida), dtini, dtfim, Empresa);
}

namespace {

// The engine's TRIM takes spaces only; the row-by-row staging trims every white space (tabs,
// line breaks, the no-break space) as Qt does. Equal when the text has no other white space at
// its ends.
bool aparaComoOMotor(const QString& t)
{
    qsizetype i = 0, f = t.size();
    while (i < f && t[i] == u' ')
        ++i;
    while (f > i && t[f - 1] == u' ')
        --f;
    return i == f || (!t[i].isSpace() && !t[f - 1].isSpace());
}

// An amount rounded half away from zero to two decimals (SimpleRoundTo), as the engine's
// CAST rounds; a null is zero.
QString c2(const char* coluna)
{
    return QStringLiteral("CAST(COALESCE(X.%1, 0) AS NUMERIC(18, 2))").arg(QString::fromLatin1(coluna));
}
// A text trimmed, at most `n` characters, a null as an empty text.
QString t(const QString& expressao, int n)
{
    return QStringLiteral("SUBSTRING(COALESCE(TRIM(%1), '') FROM 1 FOR %2)").arg(expressao).arg(n);
}
QString t(const char* coluna, int n) { return t(QStringLiteral("X.") + QString::fromLatin1(coluna), n); }

// TDadosSped::CstContribuicao of the line's code `coluna` (CST_PIS or CST_COF), in the engine.
QString cstContribuicaoSql(bool saida, const char* coluna, bool cumulativo)
{
    const QString linha = QStringLiteral("TRIM(X.%1)").arg(QString::fromLatin1(coluna));
    if (saida) {
        const auto codigo = [](const QString& x) {
            return QStringLiteral("CHAR_LENGTH(%1) = 2 AND ((%1 SIMILAR TO '[0-4][0-9]' AND %1 <> '00') OR %1 = '99')").arg(x);
        };
        return QStringLiteral("CASE WHEN %1 THEN %2 WHEN %3 THEN TRIM(X.PR_CSTS) ELSE '' END")
            .arg(codigo(linha), linha, codigo(QStringLiteral("TRIM(X.PR_CSTS)")));
    }
    const auto codigo = [](const QString& x) { return QStringLiteral("CHAR_LENGTH(%1) = 2 AND %1 SIMILAR TO '[5-9][0-9]'").arg(x); };
    QString fornecedor = QStringLiteral("CASE %1").arg(linha);
    for (const auto& [de, para] : TDadosSped::EntradaDoFornecedor(cumulativo))
        fornecedor += QStringLiteral(" WHEN '%1' THEN '%2'").arg(de, para);
    fornecedor += QStringLiteral(" ELSE '' END");
    return QStringLiteral("CASE WHEN %1 THEN %2 WHEN %3 THEN TRIM(X.PR_CSTE) ELSE %4 END")
        .arg(codigo(linha), linha, codigo(QStringLiteral("TRIM(X.PR_CSTE)")), fornecedor);
}

// Copies the rows of a selection into a work table inside the engine, in the selection's order,
// each value through a variable of its column's type (converted as a plain INSERT of it would
// be). Each row takes the next key as it is written: the first from the numerator, which keeps
// the table's generator above any key written otherwise, the next ones from that generator.
// Counting the rows first to reserve a block of keys cost a second pass over the source. The
// selection's "?" take the values of `p` in order.
void copiarNoMotor(TDados& dados, const QString& tabela, const QStringList& destino, QString selecao, const QVariantList& p)
{
    QStringList entradas { QStringLiteral("B INTEGER = ?") };
    for (qsizetype i = 0, n = 0; (i = selecao.indexOf(u'?', i)) >= 0; ++n) {
        const QString nome = QStringLiteral(":P%1").arg(n);
        selecao.replace(i, 1, nome);
        i += nome.size();
        const int tipo = p[n].typeId();
        entradas << QStringLiteral("P%1 %2 = ?")
                        .arg(n)
                        .arg(tipo == QMetaType::QString ? QStringLiteral("VARCHAR(20)")
                             : tipo == QMetaType::QDate ? QStringLiteral("DATE")
                                                        : QStringLiteral("INTEGER"));
    }
    QStringList variaveis, into;
    for (qsizetype i = 0; i < destino.size(); ++i) {
        variaveis << QStringLiteral("DECLARE V%1 TYPE OF COLUMN %2.%3;").arg(i).arg(tabela, destino[i]);
        into << QStringLiteral(":V%1").arg(i);
    }
    QVariantList valores { dados.Numeradores(tabela, 1).first() };
    valores << p;
    dados.Conexao.executar(QStringLiteral("EXECUTE BLOCK (%1) AS DECLARE K INTEGER; %2 BEGIN K = :B; FOR %3 INTO %4 DO BEGIN "
                                          "IF (K IS NULL) THEN K = GEN_ID(GEN_%5, 1); "
                                          "INSERT INTO %5 (CODIGO, %6) VALUES (:K, %4); K = NULL; END END")
                               .arg(entradas.join(QStringLiteral(", ")), variaveis.join(u' '), selecao, into.join(QStringLiteral(", ")),
                                    tabela, destino.join(QStringLiteral(", "))),
                           valores);
}

} // namespace

void TDadosSped::importarNotas(int qual, const QDate& dtini, const QDate& dtfim, int Empresa)
{
    // NF-e and NFC-e hold their amounts with the columns' decimals; they are stored rounded half
    // away from zero, which leaves them as they are.
    const Origem origem = static_cast<Origem>(qual);
    const Fonte& f = fonteDe(origem);
    QVector<Documento> docs;
    QHash<int, int> indice;
    // A month of coupons is a hundred thousand item lines: they are copied by the engine from
    // the staged documents. The row-by-row staging stays for the texts the engine would trim
    // otherwise.
    const bool itensNoMotor = textosComoOMotor(qual, dtini, dtfim, Empresa);
    if (origem == Origem::NFCe && itensNoMotor && encenarCuponsNoMotor(dtini, dtfim, Empresa)) {
        encenarItensNoMotor(qual, Empresa);
        return;
    }
    const auto c2 = [](const QSqlQuery& q, int i) { return SimpleRoundTo(cur(q, i), 2); };
    const auto aoDocumento = [&](const QSqlQuery& q) {
            Documento doc;
            doc.marca = QString::fromLatin1(f.marca);
            doc.chaveOrigem = q.value(0).toInt();
            doc.indOper = QString::fromLatin1(f.indOper);
            doc.indEmit = QString::fromLatin1(f.indEmit);
            doc.descricao = QStringLiteral("%1 %2 (série %3)").arg(QString::fromUtf8(f.nome), txt(q, 1), txt(q, 6));
            doc.codSit = situacao(origem, txt(q, 5));
            // The participant of a regular document; a model-65 coupon carries its customer
            // when it has one. A participant without a person row is refused by the
            // participants' staging, which runs first.
            if (origem == Origem::NFCe)
                doc.participante = q.value(2).isNull() ? nulo() : QVariant(codigoParticipante(f.prefixo, q.value(2).toLongLong(), doc.descricao));
            else if (doc.codSit != u"00")
                doc.participante = nulo();   // only regular documents name their participant (0150)
            else if (q.value(3).isNull())
                throw Erro(QStringLiteral("%1 tem um destinatário (código %2) sem cadastro: cadastre-o antes de gerar o SPED.")
                               .arg(doc.descricao, q.value(2).isNull() ? QStringLiteral("vazio") : txt(q, 2)));
            else
                doc.participante = codigoParticipante(f.prefixo, q.value(2).toLongLong(), doc.descricao);
            doc.numDoc = q.value(1).toLongLong();
            doc.codMod = txt(q, 4);
            doc.ser = txt(q, 6);
            doc.chave = txt(q, 7);
            doc.dtDoc = q.value(8).toDate();
            doc.dtES = q.value(9).toDate();
            doc.vlDoc = c2(q, 10);
            doc.vlDesc = c2(q, 11);
            doc.vlMerc = c2(q, 12);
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
            doc.comItens = itensAdmitidos(origem, doc.codSit);
            indice.insert(q.value(0).toInt(), static_cast<int>(docs.size()));
            docs.push_back(doc);
        };
    const auto aoItem = [&](const QSqlQuery& q) {
            const int k = indice.value(q.value(0).toInt(), -1);
            if (k < 0 || !docs[k].comItens)
                return;
            Item it;
            it.produto = q.value(1).toInt();
            it.unidade = q.value(2).toString();
            it.descricao = txt(q, 3);
            it.qtd = q.value(4).toDouble();
            it.vlItem = c2(q, 5);
            it.vlDesc = c2(q, 6);
            it.cstIcms = cstDaEmpresa(txt(q, 7), txt(q, 30));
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
            const bool saida = origem != Origem::NFeEntrada;
            it.cstPis = CstContribuicao(saida, txt(q, 19), txt(q, saida ? 32 : 33), m_cumulativo);
            it.cstCofins = CstContribuicao(saida, txt(q, 23), txt(q, saida ? 32 : 33), m_cumulativo);
            it.bcPis = c2(q, 20);
            it.aliqPis = c2(q, 21);
            it.pis = c2(q, 22);
            it.bcCofins = c2(q, 24);
            it.aliqCofins = c2(q, 25);
            it.cofins = c2(q, 26);
            it.vlOpr = it.vlItem + it.ipi + c2(q, 27) + c2(q, 28) + c2(q, 29) + it.st - it.vlDesc;
            docs[k].itens.push_back(it);
        };
    QSqlQuery d = m_dados.Conexao.executar(QString::fromLatin1(f.documentos), { dtini, dtfim, Empresa });
    while (d.next())
        aoDocumento(d);
    const QList<int> chaves = gravarCabecalhos(docs);
    if (itensNoMotor) {
        encenarItensNoMotor(qual, Empresa);
        return;
    }
    QSqlQuery i = m_dados.Conexao.executar(QString::fromLatin1(f.itens), { dtini, dtfim, Empresa });
    while (i.next())
        aoItem(i);
    gravarItens(docs, chaves);
}

void TDadosSped::gravarDocumentos(const QVector<Documento>& docs)
{
    gravarItens(docs, gravarCabecalhos(docs));
}

QList<int> TDadosSped::gravarCabecalhos(const QVector<Documento>& docs)
{
    // A few thousand rows' parameters at a time: a month's rows as variants would weigh several
    // times the documents themselves. Each block's keys follow the last block's.
    QList<int> chaves;
    QVector<QVariantList> cab;
    const auto gravar = [&] {
        chaves << inserir(
            m_dados, QStringLiteral("SPED_C100"),
            QStringLiteral("CODIGO, IND_OPER, IND_EMIT, COD_MOD, COD_SIT, SER, NUM_DOC, CHV_NFE, DT_DOC, DT_E_S, VL_DOC, IND_PGTO, "
                           "VL_DESC, VL_MERC, IND_FRT, VL_SEGURO, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, "
                           "VL_PIS, VL_COFINS, VL_FRETE, FK_PARTICIPANTES, FK_SPED, TABELA, TABELA_CODIGO"),
            cab);
        cab.clear();
    };
    for (const Documento& d : docs) {
        cab.push_back({ 0, d.indOper, d.indEmit, d.codMod, d.codSit, d.ser.left(3), d.numDoc, d.chave.left(50), d.dtDoc, d.dtES,
                        dec(d.vlDoc), QStringLiteral("9"), dec(d.vlDesc), dec(d.vlMerc), d.indFrt, dec(d.vlSeg), dec(d.vlOutDa),
                        dec(d.bcIcms), dec(d.icms), dec(d.bcSt), dec(d.st), dec(d.ipi), dec(d.pis), dec(d.cofins), dec(d.vlFrete),
                        d.participante, CodSped, d.marca, d.chaveOrigem ? QVariant(d.chaveOrigem) : nulo() });
        if (cab.size() == LinhasPorGravacao)
            gravar();
    }
    gravar();
    return chaves;
}

void TDadosSped::gravarItens(const QVector<Documento>& docs, const QList<int>& chaves)
{
    QVector<QVariantList> itens;
    const auto gravar = [&] {
        inserir(m_dados, QStringLiteral("SPED_C170"),
                QStringLiteral("CODIGO, DESCRICAO, QTD, VL_ITEM, VL_DESC, IND_MOV, CFOP, CST_ICMS, VL_BC_ICMS, ALIQ_ICM, VL_ICMS, "
                               "VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST, CST_IPI, VL_BC_IPI, ALIQ_IPI, VL_IPI, CST_PIS, VL_BC_PIS, "
                               "ALIQ_PIS_PERC, VL_PIS, CST_COFINS, VL_BC_COFINS, ALIQ_COFINS_PERC, VL_COFINS, VL_OPR, FK_PRODUTO, "
                               "FK_UNIDADE, FK_C100"),
                itens);
        itens.clear();
    };
    for (qsizetype k = 0; k < docs.size(); ++k)
        for (const Item& i : docs[k].itens) {
            itens.push_back({ 0, i.descricao.left(120), dec(Currency::fromDouble(i.qtd), 4), dec(i.vlItem), dec(i.vlDesc),
                              QStringLiteral("0"), i.cfop.left(4), i.cstIcms.left(3), dec(i.bcIcms), dec(i.aliqIcms), dec(i.icms),
                              dec(i.bcSt), dec(i.aliqSt), dec(i.st), i.cstIpi.left(3), dec(i.bcIpi), dec(i.aliqIpi), dec(i.ipi),
                              i.cstPis.left(3), dec(i.bcPis), dec(i.aliqPis, 4), dec(i.pis), i.cstCofins.left(3), dec(i.bcCofins),
                              dec(i.aliqCofins, 4), dec(i.cofins), dec(i.vlOpr), i.produto, unidadeDaExecucao(i.unidade), chaves[k] });
            if (itens.size() == LinhasPorGravacao)
                gravar();
        }
    gravar();
}


bool TDadosSped::encenarCuponsNoMotor(const QDate& dtini, const QDate& dtfim, int Empresa)
{
    const QVariantList periodo { dtini, dtfim, Empresa };
    // A series or key is plain letters and digits; one with anything else at its ends (which the
    // engine might trim otherwise) sends the coupons through the row-by-row staging.
    if (m_dados.Conexao
            .valor(QStringLiteral("SELECT FIRST 1 1 FROM NFCE_MASTER N WHERE " QSPED_FILTRO_NFCE " AND ((TRIM(N.CHAVE) <> '' AND "
                                  "TRIM(N.CHAVE) NOT SIMILAR TO '([[:ALNUM:]]|[[:ALNUM:]]%[[:ALNUM:]])') OR (TRIM(N.SERIE) <> '' AND "
                                  "TRIM(N.SERIE) NOT SIMILAR TO '([[:ALNUM:]]|[[:ALNUM:]]%[[:ALNUM:]])'))"),
                   periodo)
            .isValid())
        return false;
    // A customer whose code does not fit the participant code is refused naming the first such
    // coupon, as the row-by-row staging does.
    QSqlQuery fora = m_dados.Conexao.executar(
        QStringLiteral("SELECT FIRST 1 CAST(N.NUMERO AS VARCHAR(15)), N.SERIE, N.ID_CLIENTE FROM NFCE_MASTER N WHERE " QSPED_FILTRO_NFCE
                       " AND (N.ID_CLIENTE < 0 OR N.ID_CLIENTE > 147483647) ORDER BY N.NUMERO, N.CODIGO"),
        periodo);
    if (fora.next())
        codigoParticipante('2', fora.value(2).toLongLong(),
                           QStringLiteral("%1 %2 (série %3)").arg(QString::fromUtf8(fonteDe(Origem::NFCe).nome), txt(fora, 0), txt(fora, 1)));
    // The header of importarNotas: the amounts the coupon does not carry are zero. Keys in the
    // order of the row-by-row staging (number, then key).
    const auto v = [](const char* coluna) { return QStringLiteral("CAST(COALESCE(N.%1, 0) AS NUMERIC(18, 2))").arg(QString::fromLatin1(coluna)); };
    QVariantList p { CodSped };
    p << periodo;
    copiarNoMotor(m_dados, QStringLiteral("SPED_C100"),
                  QStringLiteral("IND_OPER, IND_EMIT, COD_MOD, COD_SIT, SER, NUM_DOC, CHV_NFE, DT_DOC, DT_E_S, VL_DOC, IND_PGTO, VL_DESC, "
                                 "VL_MERC, IND_FRT, VL_SEGURO, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, "
                                 "VL_COFINS, VL_FRETE, FK_PARTICIPANTES, FK_SPED, TABELA, TABELA_CODIGO")
                      .split(QStringLiteral(", ")),
                  QStringLiteral("SELECT '1', '0', '65', IIF(N.SITUACAO = 'C', '02', '00'), SUBSTRING(COALESCE(TRIM(N.SERIE), '') FROM 1 FOR 3), "
                                 "COALESCE(N.NUMERO, 0), SUBSTRING(COALESCE(TRIM(N.CHAVE), '') FROM 1 FOR 50), N.DATA_EMISSAO, N.DATA_EMISSAO, "
                                 "%1, '9', %2, %3, 9, 0, 0, %4, %5, 0, 0, 0, %6, %7, 0, IIF(N.ID_CLIENTE IS NULL, NULL, "
                                 "CAST('2' || N.ID_CLIENTE AS INTEGER)), CAST(? AS INTEGER), 'NFCE', N.CODIGO FROM NFCE_MASTER N WHERE "
                                 QSPED_FILTRO_NFCE " ORDER BY N.NUMERO, N.CODIGO")
                      .arg(v("TOTAL"), v("DESCONTO"), v("SUBTOTAL"), v("BASEICMS"), v("TOTALICMS"), v("TOTALICMSPIS"), v("TOTALICMSCOFINS")),
                  p);
    return true;
}

bool TDadosSped::textosComoOMotor(int qual, const QDate& dtini, const QDate& dtfim, int Empresa)
{
    const Fonte& f = fonteDe(static_cast<Origem>(qual));
    if (!f.detalhe)
        return false;
    const QString itens = QString::fromLatin1(f.itens);
    const QString fonte = QStringLiteral("(%1) X (DOC, PRODUTO, UNIDADE, DESCRICAO, QTD, VL_ITEM, DESCONTO, CST, CFOP, BC_ICMS, ALIQ_ICMS, "
                                         "ICMS, BC_ST, ALIQ_ST, ST, CST_IPI, BC_IPI, ALIQ_IPI, IPI, CST_PIS, BC_PIS, ALIQ_PIS, PIS, CST_COF, "
                                         "BC_COF, ALIQ_COF, COF, SEGURO, DESPESA, FRETE, CSOSN, ITEM, PR_CSTS, PR_CSTE)")
                              .arg(itens.left(itens.indexOf(QStringLiteral(" ORDER BY "))));
    const QVariantList periodo { dtini, dtfim, Empresa };
    // The distinct codes of the period's item lines are few: each must trim alike.
    QSqlQuery codigos = m_dados.Conexao.executar(
        QStringLiteral("SELECT DISTINCT X.CST, X.CSOSN, X.CFOP, X.CST_IPI, X.CST_PIS, X.CST_COF, X.PR_CSTS, X.PR_CSTE FROM %1").arg(fonte),
        periodo);
    while (codigos.next())
        for (int c = 0; c < 8; ++c)
            if (!aparaComoOMotor(codigos.value(c).toString()))
                return false;
    // So must the descriptions of their products: those that do not begin and end with a letter
    // or digit are looked at.
    QSqlQuery descricoes = m_dados.Conexao.executar(
        QStringLiteral("SELECT PR.DESCRICAO FROM PRODUTO PR WHERE TRIM(PR.DESCRICAO) <> '' AND TRIM(PR.DESCRICAO) NOT SIMILAR TO "
                       "'([[:ALNUM:]]|[[:ALNUM:]]%[[:ALNUM:]])' AND EXISTS (SELECT 1 FROM %1 WHERE X.PRODUTO = PR.CODIGO)")
            .arg(fonte),
        periodo);
    while (descricoes.next())
        if (!aparaComoOMotor(descricoes.value(0).toString()))
            return false;
    return true;
}

void TDadosSped::encenarItensNoMotor(int qual, int)
{
    const Origem origem = static_cast<Origem>(qual);
    const Fonte& f = fonteDe(origem);
    // The source's item columns, read from the staged documents of the run (their source keys).
    const QString itens = QString::fromLatin1(f.itens);
    const qsizetype de = itens.indexOf(QStringLiteral(" FROM "));
    QString fonte = QStringLiteral("(SELECT C.CODIGO, %1 FROM SPED_C100 C %2 WHERE C.FK_SPED = ? AND C.TABELA = ?%3) X (C100, DOC, "
                                   "PRODUTO, UNIDADE, DESCRICAO, QTD, VL_ITEM, DESCONTO, CST, CFOP, BC_ICMS, ALIQ_ICMS, ICMS, BC_ST, "
                                   "ALIQ_ST, ST, CST_IPI, BC_IPI, ALIQ_IPI, IPI, CST_PIS, BC_PIS, ALIQ_PIS, PIS, CST_COF, BC_COF, "
                                   "ALIQ_COF, COF, SEGURO, DESPESA, FRETE, CSOSN, ITEM, PR_CSTS, PR_CSTE)")
                        .arg(itens.mid(7, de - 7), QString::fromLatin1(f.detalhe),
                             itensAdmitidos(origem, QString()) ? QString() : QStringLiteral(" AND C.COD_SIT = '00'"));
    const QVariantList pFonte { CodSped, QString::fromLatin1(f.marca) };
    const bool saida = origem != Origem::NFeEntrada;
    // Each expression is the row-by-row staging's computation of the column (importarNotas).
    const QString vlOpr = QStringList { c2("VL_ITEM"), c2("IPI"), c2("SEGURO"), c2("DESPESA"), c2("FRETE"), c2("ST") }.join(u'+')
        + u'-' + c2("DESCONTO");
    const QString cst = QStringLiteral("IIF(CAST(? AS INTEGER) = 1, IIF(COALESCE(TRIM(X.CSOSN), '') = '', X.CST, X.CSOSN), "
                                       "IIF(COALESCE(TRIM(X.CST), '') = '', X.CSOSN, X.CST))");
    // The run's unit of the item's own code (compared exactly: the engine's equality ignores
    // trailing spaces), the first in key order, else the run's first unit, else none
    // (unidadeDaExecucao); the run's units are few and bound.
    QString unidade = QStringLiteral("CASE");
    QVariantList pUnidade;
    for (const auto& [codigo, chave] : m_unidades) {
        unidade += QStringLiteral(" WHEN X.UNIDADE = CAST(? AS VARCHAR(20)) AND CHAR_LENGTH(X.UNIDADE) = CAST(? AS INTEGER) THEN CAST(? AS INTEGER)");
        pUnidade << codigo << static_cast<int>(codigo.size()) << chave;
    }
    // A run without units (a month without purchases) has no case to tell apart.
    unidade = m_unidades.isEmpty() ? QStringLiteral("CAST(? AS INTEGER)") : unidade + QStringLiteral(" ELSE CAST(? AS INTEGER) END");
    pUnidade << unidadeDaExecucao(QString());
    const QStringList valores {
        t("DESCRICAO", 120),
        QStringLiteral("COALESCE(X.QTD, 0)"),
        c2("VL_ITEM"),
        c2("DESCONTO"),
        QStringLiteral("'0'"),
        t("CFOP", 4),
        t(cst, 3),
        c2("BC_ICMS"),
        c2("ALIQ_ICMS"),
        c2("ICMS"),
        c2("BC_ST"),
        c2("ALIQ_ST"),
        c2("ST"),
        t("CST_IPI", 3),
        c2("BC_IPI"),
        c2("ALIQ_IPI"),
        c2("IPI"),
        QStringLiteral("SUBSTRING(%1 FROM 1 FOR 3)").arg(cstContribuicaoSql(saida, "CST_PIS", m_cumulativo)),
        c2("BC_PIS"),
        c2("ALIQ_PIS"),
        c2("PIS"),
        QStringLiteral("SUBSTRING(%1 FROM 1 FOR 3)").arg(cstContribuicaoSql(saida, "CST_COF", m_cumulativo)),
        c2("BC_COF"),
        c2("ALIQ_COF"),
        c2("COF"),
        vlOpr,
        QStringLiteral("COALESCE(X.PRODUTO, 0)"),
        unidade,
        QStringLiteral("X.C100"),
    };
    QVariantList p { m_simples ? 1 : 0 };
    p << pUnidade;
    p << pFonte;
    const QStringList destino { QStringLiteral("DESCRICAO"), QStringLiteral("QTD"), QStringLiteral("VL_ITEM"), QStringLiteral("VL_DESC"),
                                QStringLiteral("IND_MOV"), QStringLiteral("CFOP"), QStringLiteral("CST_ICMS"), QStringLiteral("VL_BC_ICMS"),
                                QStringLiteral("ALIQ_ICM"), QStringLiteral("VL_ICMS"), QStringLiteral("VL_BC_ICMS_ST"), QStringLiteral("ALIQ_ST"),
                                QStringLiteral("VL_ICMS_ST"), QStringLiteral("CST_IPI"), QStringLiteral("VL_BC_IPI"), QStringLiteral("ALIQ_IPI"),
                                QStringLiteral("VL_IPI"), QStringLiteral("CST_PIS"), QStringLiteral("VL_BC_PIS"), QStringLiteral("ALIQ_PIS_PERC"),
                                QStringLiteral("VL_PIS"), QStringLiteral("CST_COFINS"), QStringLiteral("VL_BC_COFINS"),
                                QStringLiteral("ALIQ_COFINS_PERC"), QStringLiteral("VL_COFINS"), QStringLiteral("VL_OPR"), QStringLiteral("FK_PRODUTO"),
                                QStringLiteral("FK_UNIDADE"), QStringLiteral("FK_C100") };
    // One pass over the lines in the row-by-row order (document key, then item), each given the
    // next key: a window function numbering them cost more than the copy.
    copiarNoMotor(m_dados, QStringLiteral("SPED_C170"), destino,
                  QStringLiteral("SELECT %1 FROM %2 ORDER BY X.C100, X.ITEM").arg(valores.join(QStringLiteral(", ")), fonte), p);
}

void TDadosSped::REGC190(const QDate&, const QDate&, int)
{
    // Per regular document of models 55 and 65, the items' sums by tax situation, CFOP and rate,
    // summed and written by the engine in one pass (sums of two-decimal amounts: no rounding to
    // do). Keys in the order of the groups.
    copiarNoMotor(m_dados, QStringLiteral("SPED_C190"),
                  { QStringLiteral("FK_C100"), QStringLiteral("CST_ICMS"), QStringLiteral("CFOP"), QStringLiteral("ALIQ_ICMS"),
                    QStringLiteral("VL_OPR"), QStringLiteral("VL_BC_ICMS"), QStringLiteral("VL_ICMS"), QStringLiteral("VL_BC_ICMS_ST"),
                    QStringLiteral("VL_ICMS_ST"), QStringLiteral("VL_IPI") },
                  QStringLiteral("SELECT I.FK_C100, I.CST_ICMS, I.CFOP, COALESCE(I.ALIQ_ICM, 0), COALESCE(SUM(I.VL_OPR), 0), "
                                 "COALESCE(SUM(I.VL_BC_ICMS), 0), COALESCE(SUM(I.VL_ICMS), 0), COALESCE(SUM(I.VL_BC_ICMS_ST), 0), "
                                 "COALESCE(SUM(I.VL_ICMS_ST), 0), COALESCE(SUM(I.VL_IPI), 0) FROM SPED_C170 I JOIN SPED_C100 D ON D.CODIGO = I.FK_C100 "
                                 "WHERE D.FK_SPED = ? AND D.COD_SIT NOT IN ('02', '03', '04') AND D.COD_MOD IN ('55', '65') "
                                 "GROUP BY I.FK_C100, I.CST_ICMS, I.CFOP, I.ALIQ_ICM ORDER BY I.FK_C100, I.CST_ICMS, I.CFOP, I.ALIQ_ICM"),
                  { CodSped });
}

} // namespace quorel
