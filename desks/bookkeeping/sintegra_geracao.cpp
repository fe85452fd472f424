#include "desks/bookkeeping/sintegra_geracao.h"

#include "app/data/dados.h"
#include "app/data/fontes_estoque.h"
#include "app/forms/dialogos.h"
#include "base/home.h"
#include "base/textcodec.h"
#include "desks/bookkeeping/pasta_fiscal.h"
#include "bookkeeping/sintegra.h"
#include "db/conexao.h"
#include "fiscal/core/tables/cst_icms.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorel {

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The branches of each selection run one by one (the rows of a UNION ALL, in the same order):
// the purchase's and the NF-e's columns differ in type, which a union would have to cast.

// Purchases and issued NF-e of records 50, 53 and 54 (series 920, the consumer series, goes to 61).
const char* const kCompras = " FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR"
                             " WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO = '55' AND C.EMPRESA = ?";
const char* const kNFe = " FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE JOIN PESSOA P ON P.CODIGO = M.ID_CLIENTE"
                         " JOIN CFOP F ON F.CODIGO = D.CFOP"
                         " WHERE M.DATA_EMISSAO BETWEEN ? AND ? AND M.SITUACAO = '2' AND M.FKEMPRESA = ? AND F.TIPO IN ('E', 'S')";
// The same selections without the document's person, for the sums of records 50 and 53 (the
// person is joined once per document, after the items are added up), and the join back from
// those sums to the document and its person.
const char* const kComprasSemFornecedor = " FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA"
                                          " WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO = '55' AND C.EMPRESA = ?";
const char* const kNFeSemCliente = " FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE JOIN CFOP F ON F.CODIGO = D.CFOP"
                                   " WHERE M.DATA_EMISSAO BETWEEN ? AND ? AND M.SITUACAO = '2' AND M.FKEMPRESA = ? AND F.TIPO IN ('E', 'S')";
// The operation's value of a purchase line, the record's total: the purchase screens keep its
// parts (the item, its IPI, freight, insurance, expenses and ST, less the discount), never the
// whole, which only a database from before them may hold, and then it is taken as it is.
const char* const kValorOperacaoCompra = "COALESCE(I.VL_OPERACAO, COALESCE(I.VL_ITEM, 0) + COALESCE(I.VL_IPI, 0) + COALESCE(I.FRETE1, 0)"
                                         " + COALESCE(I.SEGURO, 0) + COALESCE(I.DESPESA, 0) + COALESCE(I.VL_ST, 0) - COALESCE(I.DESCONTO, 0))";
// Record 50 of the NF-e also lists the documents cancelled, denied or voided after they were
// numbered (their status says which), every value and the rate zeroed; records 53 and 54 list
// only the authorised ones.
const char* const kNFe50SemCliente = " FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE JOIN CFOP F ON F.CODIGO = D.CFOP"
                                     " WHERE M.DATA_EMISSAO BETWEEN ? AND ? AND M.SITUACAO IN ('2', '3', '5', '6') AND M.FKEMPRESA = ?"
                                     " AND F.TIPO IN ('E', 'S')";
const char* const kCompraDeVolta = " JOIN COMPRA C ON C.ID = I.DOCUMENTO JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR";
const char* const kNFeDeVolta = " JOIN NFE_MASTER M ON M.CODIGO = I.DOCUMENTO JOIN PESSOA P ON P.CODIGO = M.ID_CLIENTE";
// The document's columns of records 50 and 53, before the CFOP and the rate.
const char* const kColunasCompra = "P.CNPJ, P.UF, P.IE, C.DTENTRADA AS DATA, C.MODELO, C.SERIE, C.NR_NOTA AS NUMERO";
const char* const kColunasNFe = "P.CNPJ, P.UF, P.IE, M.DATA_EMISSAO AS DATA, M.MODELO, M.SERIE, M.NUMERO";

const char* const kSemSerie920C = " AND C.SERIE <> '920'";
const char* const kSemSerie920M = " AND M.SERIE <> '920'";

const char* const kNFCe = " FROM NFCE_DETALHE D JOIN NFCE_MASTER M ON M.CODIGO = D.FKVENDA"
                          " WHERE M.DATA_EMISSAO BETWEEN ? AND ? AND (M.SITUACAO = 'T' OR (M.SITUACAO = 'O' AND"
                          " COALESCE(TRIM(M.CHAVE), '') <> '')) AND M.FKEMPRESA = ?";
const char* const kNFe920 = " FROM NFE_DETALHE D JOIN NFE_MASTER M ON M.CODIGO = D.FKNFE"
                            " WHERE M.DATA_EMISSAO BETWEEN ? AND ? AND M.SITUACAO = '2' AND M.SERIE = '920' AND M.FKEMPRESA = ?";

QString sqlSintegra(std::initializer_list<const char*> partes)
{
    QString s;
    for (const char* p : partes)
        s += QString::fromLatin1(p);
    return s;
}

// The sums of records 50 and 53: per person, date, model, series, number, CFOP, rate and status.
// The items are added up per document, CFOP and rate first, on those narrow keys, and only the
// documents' sums meet the wide keys (names, registrations, numbers) of the record's grouping:
// sorting every item of the month on the wide keys was most of the file's time. The outer
// grouping is the record's own, so the lines come in the same order, and NUMERIC sums are exact
// whatever way they are added up.
struct SomaPorDocumento {
    const char* colunas; // the document's columns, up to its number
    const char* documento; // the item's document key
    const char* cfop; // the item's CFOP
    QString aliquota; // the item's rate of this record
    const char* situacao; // the document's status column
    const char* itens; // the items' selection (FROM ... WHERE), without the person
    const char* deVolta; // the join from the sums back to the document and its person

    QString sql(const char* filtro, std::initializer_list<std::pair<QString, const char*>> somas) const
    {
        QString internas, externas;
        for (const auto& [coluna, nome] : somas) {
            const QString n = QString::fromLatin1(nome);
            internas += QStringLiteral(", SUM(") + coluna + QStringLiteral(") AS ") + n;
            externas += QStringLiteral(", SUM(I.") + n + QStringLiteral(") AS ") + n;
        }
        return QStringLiteral("SELECT ") + QString::fromLatin1(colunas) + QStringLiteral(", I.CFOP, I.ALIQ, ") + QString::fromLatin1(situacao)
            + externas + QStringLiteral(" FROM (SELECT ") + QString::fromLatin1(documento) + QStringLiteral(" AS DOCUMENTO, ")
            + QString::fromLatin1(cfop) + QStringLiteral(", ") + aliquota + QStringLiteral(" AS ALIQ") + internas
            + QString::fromLatin1(itens) + QString::fromLatin1(filtro) + QStringLiteral(" GROUP BY 1, 2, 3) I") + QString::fromLatin1(deVolta)
            + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
    }
};

// The books' split of a line's value in records 50 and 61: its own ICMS base, the part exempt or
// not taxed, the other part (cst_icms.h: one rule for every tax file, in code and in the engine's
// sums). A purchase line of an untaxed situation keeps no base, ICMS nor rate of its own, whatever
// was stored for it, as in SPED.
struct ValoresDaLinha {
    QString total, base, icms, aliquota, acrescimos, isenta;
    QString isentas() const { return SqlIsentasForaDaBase(isenta, total, base, acrescimos); }
    QString outras() const { return SqlOutrasForaDaBase(isenta, total, base, acrescimos); }
};
ValoresDaLinha valoresDaCompra()
{
    const QString semBase = SqlSemBaseIcmsPropria(QStringLiteral("I.CST_ICM"));
    return {QString::fromLatin1(kValorOperacaoCompra),
            QStringLiteral("IIF(%1, 0, COALESCE(I.BASE_ICMS, 0))").arg(semBase),
            QStringLiteral("IIF(%1, 0, I.VL_ICMS)").arg(semBase),
            QStringLiteral("IIF(%1, 0, I.ALIQ_ICMS)").arg(semBase),
            QStringLiteral("COALESCE(I.VL_IPI, 0) + COALESCE(I.VL_ST, 0)"),
            SqlForaDaBaseIsentaOuNaoTributada(QStringLiteral("I.CST_ICM"), QStringLiteral("I.CSOSN"))};
}

// The NF-e status as the record's status: 2 normal, 3 cancelled, 5 voided, 6 denied. The column
// is a CHAR(1) that the engine hands over padded to its width in bytes.
QString situacaoSintegra(const QString& situacao)
{
    const QString s = situacao.trimmed();
    if (s == u'3')
        return QStringLiteral("S");
    if (s == u'5')
        return QStringLiteral("4");
    if (s == u'6')
        return QStringLiteral("2");
    return QStringLiteral("N");
}

// A row of a selection read by column name. Each name is looked up in the selection's columns
// once, not once per row: a month's item lines are read fifteen columns at a time.
class Linha {
public:
    explicit Linha(const QSqlQuery& q)
        : m_q(q)
    {
    }
    QVariant value(const char* campo) const { return m_q.value(indice(campo)); }
    // The column's position in the selection (-1 when absent), for rows read by position.
    int indice(const char* campo) const
    {
        for (const auto& [nome, i] : m_indices)
            if (nome == campo)
                return i;
        const int i = static_cast<int>(m_q.record().indexOf(QString::fromLatin1(campo)));
        m_indices.emplace_back(campo, i);
        return i;
    }
    QVariant value(int i) const { return m_q.value(i); }

private:
    const QSqlQuery& m_q;
    mutable std::vector<std::pair<const char*, int>> m_indices; // by the literal's address
};

QString campoTexto(const Linha& q, const char* campo)
{
    return q.value(campo).toString();
}
double campoNumero(const Linha& q, const char* campo)
{
    return q.value(campo).toDouble();
}
QString colunaData(const Linha& q, const char* campo)
{
    return q.value(campo).toDate().toString(kFormatoData);
}

// Where record 54's columns are in its selection, found once per selection.
struct Colunas54 {
    int cnpj, modelo, serie, numero, cfop, cst, csosn, item, produto, qtd, valor, base, baseSt, ipi, aliq;
    explicit Colunas54(const Linha& q)
        : cnpj(q.indice("CNPJ"))
        , modelo(q.indice("MODELO"))
        , serie(q.indice("SERIE"))
        , numero(q.indice("NUMERO"))
        , cfop(q.indice("CFOP"))
        , cst(q.indice("CST"))
        , csosn(q.indice("CSOSN"))
        , item(q.indice("ITEM"))
        , produto(q.indice("PRODUTO"))
        , qtd(q.indice("QTD"))
        , valor(q.indice("VALOR"))
        , base(q.indice("BASE"))
        , baseSt(q.indice("BASE_ST"))
        , ipi(q.indice("IPI"))
        , aliq(q.indice("ALIQ"))
    {
    }
};

// Record 50 of the purchases added up from the record-54 pass: both read the same items of the
// same documents, and sorting every item of the month for the engine's sums was the largest share
// of the file's time after reading the items. The amounts are NUMERIC(18,6), handed over as
// doubles (the driver's value x 10^scale); each is taken back to its exact units, kept only when
// it gives the driver's double again, and the sums are exact integers made into doubles as the
// driver makes the engine's sums. A value that cannot be taken back exactly (past a billion)
// leaves the sums to the engine. The documents' order and their grouping on the record's wide
// keys are the engine's (a ranked read of the month's documents, a few thousand rows); within a
// group the CFOP and rate follow the engine's order too: nulls first, the CFOP's UTF-8 bytes
// compared as the engine compares text (the shorter padded with spaces), the rate by value.
class SomasCompras50 {
public:
    static constexpr int kEscala = -6;
    struct Chave {
        QString cfop;
        bool cfopNulo = true;
        QByteArray cfopBytes;
        double aliq = 0;
        bool aliqNula = true;
    };
    struct Soma {
        Chave chave;
        qint64 total = 0, base = 0, valor = 0, isentas = 0, outras = 0;
    };

    // One item of record 54's selection: its document, CFOP, rate and the record's amounts (the
    // base, ICMS and rate as the record takes them), the IPI and ST charged on it, and whether the
    // part of its value outside the base is exempt or other.
    void somar(qlonglong documento, const QVariant& cfop, const QVariant& aliq, const QVariant& total, const QVariant& base,
               const QVariant& icms, const QVariant& ipi, const QVariant& valorSt, bool isenta)
    {
        if (!m_exatas)
            return;
        qint64 t = 0, b = 0, v = 0, ip = 0, st = 0;
        if (!unidades(total, t) || !unidades(base, b) || !unidades(icms, v) || !unidades(ipi, ip) || !unidades(valorSt, st)) {
            m_exatas = false;
            return;
        }
        const ValorForaDaBase<qint64> fora = RepartirForaDaBase<qint64>(isenta, t, b, ip + st);
        // The items of a document come one after another: its sums are looked up once for them.
        if (!m_ultimo || documento != m_documentoUltimo) {
            m_ultimo = &m_documentos[documento];
            m_documentoUltimo = documento;
        }
        std::vector<Soma>& doc = *m_ultimo;
        Soma* s = nullptr;
        for (Soma& x : doc)
            if (mesma(x.chave, cfop, aliq)) {
                s = &x;
                break;
            }
        if (!s) {
            Chave c;
            c.cfopNulo = cfop.isNull();
            c.cfop = cfop.toString();
            c.cfopBytes = c.cfop.toUtf8();
            c.aliqNula = aliq.isNull();
            c.aliq = aliq.toDouble();
            doc.push_back({std::move(c)});
            s = &doc.back();
        }
        s->total += t;
        s->base += b;
        s->valor += v;
        s->isentas += fora.isentas;
        s->outras += fora.outras;
    }
    bool exatas() const { return m_exatas; }

    // The lines of one group of documents (equal on the record's keys), in the engine's order.
    std::vector<Soma> grupo(const std::vector<qlonglong>& documentos) const
    {
        std::vector<Soma> r;
        for (const qlonglong d : documentos) {
            const auto it = m_documentos.find(d);
            if (it == m_documentos.end())
                continue;
            for (const Soma& x : it->second) {
                Soma* s = nullptr;
                for (Soma& y : r)
                    if (ordem(x.chave, y.chave) == 0) {
                        s = &y;
                        break;
                    }
                if (!s) {
                    r.push_back(x);
                    continue;
                }
                s->total += x.total;
                s->base += x.base;
                s->valor += x.valor;
                s->isentas += x.isentas;
                s->outras += x.outras;
            }
        }
        std::sort(r.begin(), r.end(), [](const Soma& a, const Soma& b) { return ordem(a.chave, b.chave) < 0; });
        return r;
    }

    // The double the driver gives for a NUMERIC(18,6) of these units.
    static double valor(qint64 unidades) { return static_cast<double>(unidades) * std::pow(10.0, kEscala); }

private:
    static bool unidades(const QVariant& v, qint64& r)
    {
        r = 0;
        if (v.isNull())
            return true;
        const double d = v.toDouble();
        if (!(std::fabs(d) < 1e9))
            return false;
        r = std::llround(static_cast<long double>(d) * 1e6L);
        return valor(r) == d;
    }
    // Text compared as the engine compares it: the shorter padded with spaces.
    static int compararTexto(const QByteArray& a, const QByteArray& b)
    {
        const qsizetype n = std::max(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
            const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }
    static int ordem(const Chave& a, const Chave& b)
    {
        if (a.cfopNulo != b.cfopNulo)
            return a.cfopNulo ? -1 : 1;
        if (!a.cfopNulo)
            if (const int c = compararTexto(a.cfopBytes, b.cfopBytes))
                return c;
        if (a.aliqNula != b.aliqNula)
            return a.aliqNula ? -1 : 1;
        if (!a.aliqNula && a.aliq != b.aliq)
            return a.aliq < b.aliq ? -1 : 1;
        return 0;
    }
    // Text equal as the engine compares it: the same once trailing spaces are cut.
    static QStringView semBrancosFinais(QStringView t)
    {
        while (!t.isEmpty() && t.back() == u' ')
            t.chop(1);
        return t;
    }
    static bool mesma(const Chave& c, const QVariant& cfop, const QVariant& aliq)
    {
        if (c.cfopNulo != cfop.isNull() || c.aliqNula != aliq.isNull())
            return false;
        if (!c.aliqNula && c.aliq != aliq.toDouble())
            return false;
        if (c.cfopNulo)
            return true;
        const QString t = cfop.toString();
        return t == c.cfop || semBrancosFinais(t) == semBrancosFinais(c.cfop);
    }

    std::unordered_map<qlonglong, std::vector<Soma>> m_documentos;
    std::vector<Soma>* m_ultimo = nullptr; // the sums of the document of the last item (the map's nodes stay put)
    qlonglong m_documentoUltimo = 0;
    bool m_exatas = true;
};

QString mensagemSintegra(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    if (const auto* banco = dynamic_cast<const ErroBanco*>(&e))
        return banco->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

SintegraLogica::SintegraLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QStringList SintegraLogica::convenios()
{
    return {QStringLiteral("1 - Convênio 57/95 Versão 31/99 Alt. 30/02"), QStringLiteral("2 - Convênio 57/95 Versão 69/02 Alt. 142/02  "),
            QStringLiteral("3 - Convênio 57/95 Alt. 76/03")};
}

QStringList SintegraLogica::naturezas()
{
    return {QStringLiteral("1 - Interestaduais - Somente operações sujeitas ao regime de Substituição Tributária"),
            QStringLiteral("2 - Interestaduais - Operações com ou sem Substituição Tributária"),
            QStringLiteral("3 - Totalidade das operações do informante")};
}

QStringList SintegraLogica::finalidades()
{
    return {QStringLiteral("1 - Normal"), QStringLiteral("2 - Retificação Total de Arquivo"), QStringLiteral("5 - Desfazimento de Arquivo")};
}

void SintegraLogica::aoMostrar(const QDate& hoje)
{
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CNPJ, IE FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    if (q.next()) {
        const Linha l(q);
        cnpj = campoTexto(l, "CNPJ");
        ie = campoTexto(l, "IE").trimmed().isEmpty() ? QStringLiteral("ISENTO") : campoTexto(l, "IE");
    }
    const PeriodoFiscal p = periodoFiscalPadrao(hoje);
    inicial = p.inicio.toString(kFormatoData);
    final_ = p.fim.toString(kFormatoData);
    dataInventario = QDate(hoje.year(), 1, 1).addDays(-1).toString(kFormatoData);
}

void SintegraLogica::aoSairInicial(const QDate& hoje)
{
    const QDate de = QDate::fromString(inicial.trimmed(), kFormatoData);
    if (de.isValid())
        final_ = mesAteHoje(de, hoje).fim.toString(kFormatoData);
}

bool SintegraLogica::gerar(const QDate& hoje)
{
    m_foco = Foco::Nenhum;
    const QDate de = QDate::fromString(inicial.trimmed(), kFormatoData);
    const QDate ate = QDate::fromString(final_.trimmed(), kFormatoData);
    const QString erro = QStringLiteral("Erro");
    if (!de.isValid() || !ate.isValid()) {
        m_dialogos.mensagem(QStringLiteral("Intervalo de datas inválido."), Dialogos::Tipo::Erro, erro);
        m_foco = Foco::Inicial;
        return false;
    }
    if (de > ate) {
        m_dialogos.mensagem(QStringLiteral("Data Final não pode ser menor que a inicial"), Dialogos::Tipo::Erro, erro);
        m_foco = Foco::Final;
        return false;
    }
    if (ate > hoje) {
        m_dialogos.mensagem(QStringLiteral("Data Final não pode ser maior que a data atual"), Dialogos::Tipo::Erro, erro);
        m_foco = Foco::Final;
        return false;
    }
    // Without the inventory its selection still runs, on a date nothing precedes: no rows.
    QDate inventario(1001, 1, 1);
    if (gerarInventario) {
        inventario = QDate::fromString(dataInventario.trimmed(), kFormatoData);
        if (!inventario.isValid()) {
            m_dialogos.mensagem(QStringLiteral("Data do inventário inválida."), Dialogos::Tipo::Erro, erro);
            return false;
        }
    }
    m_arquivoSintegra.limpar();
    m_contagem = {};
    try {
        {
            // The selections in one read-only transaction whose statements are prepared once per
            // connection: preparing them anew was most of the time of a small month.
            Transacao leitura(m_dados.Conexao, ModoTransacao::Leitura);
            montar(de, ate, inventario);
            leitura.commit();
        }
        const QString pasta = pastaArquivosFiscais();
        const QString nome = QDir(pasta).filePath(de.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt"));
        if (!substituir(nome)) {
            m_dialogos.mensagem(QStringLiteral("Nenhum arquivo foi gravado."), Dialogos::Tipo::Informacao, QStringLiteral("Informação"));
            return false;
        }
        QSaveFile f(nome);
        if (!f.open(QIODevice::WriteOnly))
            throw Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(nome, f.errorString()));
        // The lines are already the file's bytes, written block by block as they are.
        for (const QByteArray& bloco : m_arquivoSintegra.blocos())
            if (f.write(bloco) != bloco.size())
                throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nome, f.errorString()));
        if (!f.commit())
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nome, f.errorString()));
        m_arquivo = nome;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao gerar arquivo do sintegra!\rErro: ") + mensagemSintegra(e), Dialogos::Tipo::Erro, erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Geração concluída\rArquivo gravado em %1").arg(m_arquivo), Dialogos::Tipo::Informacao,
                        QStringLiteral("Informação"));
    return true;
}

bool SintegraLogica::substituir(const QString& nome)
{
    // The name says only the month, and every company's tax files share one folder: a file of the
    // month already there is this company's earlier run (replaced, as a new run of the month
    // should be) unless its header names another company, or it is no Sintegra file at all.
    QFile existente(nome);
    if (!existente.open(QIODevice::ReadOnly))
        return true;
    const QByteArray cabecalho = existente.read(16);
    existente.close();
    const std::vector<QByteArray>& blocos = m_arquivoSintegra.blocos();
    const QByteArray deste = blocos.empty() ? QByteArray() : blocos.front().left(16);
    if (cabecalho == deste)
        return true;
    const QString arquivo = QDir::toNativeSeparators(nome);
    const bool outraEmpresa = cabecalho.size() == 16 && cabecalho.startsWith("10")
        && std::all_of(cabecalho.begin() + 2, cabecalho.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
    const QString pergunta = outraEmpresa
        ? QStringLiteral("O arquivo %1 já existe e é o Sintegra de outra empresa (CNPJ %2).\r"
                         "Substituí-lo pelo desta empresa? O da outra empresa se perde: para guardar os dois, mova-o antes de gerar.")
              .arg(arquivo, QString::fromLatin1(cabecalho.mid(2)))
        : QStringLiteral("O arquivo %1 já existe e não é um Sintegra desta empresa.\rSubstituí-lo?").arg(arquivo);
    return m_dialogos.confirmar(pergunta, QStringLiteral("Sintegra"));
}

void SintegraLogica::montar(const QDate& de, const QDate& ate, const QDate& inventario)
{
    TConexao& c = m_dados.Conexao;
    const int empresa = m_dados.idEmpresa;
    const QVariantList periodo {de, ate, empresa};
    const auto cada = [&c](const QString& texto, const QVariantList& p, const std::function<void(const Linha&)>& fazer) {
        QSqlQuery q = c.executar(texto, p);
        const Linha linha(q);
        int n = 0;
        while (q.next()) {
            fazer(linha);
            ++n;
        }
        return n;
    };

    QSqlQuery empresaSel = c.executar(QStringLiteral("SELECT CNPJ, IE, RAZAO, UF, CIDADE, FONE, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, "
                                                     "RESPONSAVEL_EMPRESA FROM EMPRESA WHERE CODIGO = ?"),
                                      {empresa});
    if (!empresaSel.next())
        throw Erro(QStringLiteral("Empresa %1 não encontrada.").arg(empresa));
    const Linha e(empresaSel);
    const QString uf = campoTexto(e, "UF");
    m_arquivoSintegra.acrescentar(GeraReg10(campoTexto(e, "CNPJ"), ie, campoTexto(e, "RAZAO"), uf, campoTexto(e, "CIDADE"), campoTexto(e, "FONE"), QString::number(convenio + 1),
                                            QString::number(natureza + 1), finalidades().value(finalidade).left(1), de, ate));
    m_arquivoSintegra.acrescentar(GeraReg11(campoTexto(e, "ENDERECO"), campoTexto(e, "NUMERO"), campoTexto(e, "COMPLEMENTO"), campoTexto(e, "BAIRRO"), campoTexto(e, "CEP"),
                                            campoTexto(e, "RESPONSAVEL_EMPRESA"), campoTexto(e, "FONE")));

    // Record 50: one line per document, CFOP, rate and status.
    const auto ieOuIsento = [](const QString& v) { return v.trimmed().isEmpty() ? QStringLiteral("ISENTO") : v; };
    const auto linha50 = [&](bool compra) {
        return [&, compra](const Linha& q) {
            m_arquivoSintegra.acrescentar(GerarReg50(campoTexto(q, "CNPJ"), ieOuIsento(campoTexto(q, "IE")), colunaData(q, "DATA"), campoTexto(q, "UF"), campoTexto(q, "MODELO"),
                                                     campoTexto(q, "SERIE"), campoTexto(q, "NUMERO"), campoTexto(q, "CFOP"), compra ? QStringLiteral("T") : QStringLiteral("P"),
                                                     campoNumero(q, "TOTAL"), campoNumero(q, "BASE"), campoNumero(q, "VALOR"), campoNumero(q, "ISENTAS"), campoNumero(q, "OUTRAS"), campoNumero(q, "ALIQ"),
                                                     compra ? QStringLiteral("N") : situacaoSintegra(campoTexto(q, "SITUACAO"))));
        };
    };
    // Record 54 of the purchases is read before record 50 (its lines kept aside, already the
    // file's bytes) so that record 50 of the purchases is added up from the same pass; the lines
    // still go to the file in the record order. A failed item line leaves record 50 to the
    // engine, so the memo holds what it held before the failure, then the failure is reported.
    std::set<qlonglong> produtos75;
    const auto anotar75 = [&produtos75](const QVariant& codigo) {
        if (!codigo.isNull())
            produtos75.insert(codigo.toLongLong());
    };
    // Record 54: one line per item. The discount is in the item value already.
    // The products of records 54 and 61R (and of the inventory's movements) make record 75: they
    // are noted as their lines go by, so the month's items are not read a second time for it.
    // Each row's columns are read once, by position (a month has a hundred thousand items).
    // A purchase line of an untaxed situation has no base nor rate of its own (ValoresDaLinha).
    struct Item54 {
        QVariant cfop, base, aliq;
        QString cst, csosn;
        bool semBase;
    };
    const auto linha54 = [&](ArquivoSintegra& destino, const Linha& q, const Colunas54& k, bool compra) {
        const QString cst = q.value(k.cst).toString(), csosn = q.value(k.csosn).toString();
        const bool semBase = compra && SemBaseIcmsPropria(cst);
        const QVariant produto = q.value(k.produto), cfop = q.value(k.cfop);
        const QVariant base = semBase ? QVariant(0.0) : q.value(k.base), aliq = semBase ? QVariant(0.0) : q.value(k.aliq);
        anotar75(produto);
        destino.acrescentarReg54(q.value(k.cnpj).toString(), q.value(k.modelo).toString(), q.value(k.serie).toString(),
                                 q.value(k.numero).toString(), cfop.toString(), cst, csosn, q.value(k.item).toString(), produto.toString(),
                                 q.value(k.qtd).toDouble(), q.value(k.valor).toDouble(), 0, base.toDouble(), q.value(k.baseSt).toDouble(),
                                 q.value(k.ipi).toDouble(), aliq.toDouble());
        return Item54 {cfop, base, aliq, cst, csosn, semBase};
    };
    SomasCompras50 somas50;
    ArquivoSintegra itensCompras;
    std::exception_ptr falhaItens;
    int itens54 = 0;
    try {
        itens54 = cada(sqlSintegra({"SELECT P.CNPJ, C.MODELO, C.SERIE, C.NR_NOTA AS NUMERO, I.CFOP, I.CST_ICM AS CST, I.CSOSN, I.ITEM, "
                                    "I.FK_PRODUTO AS PRODUTO, I.QTD, I.VL_ITEM AS VALOR, I.BASE_ICMS AS BASE, I.BASE_ST, I.VL_IPI AS IPI, "
                                    "I.ALIQ_ICMS AS ALIQ, C.ID AS DOCUMENTO, ",
                                    kValorOperacaoCompra,
                                    " AS TOTAL50, I.VL_ICMS AS ICMS50, I.VL_ST AS ST50", kCompras, kSemSerie920C}),
                       periodo, [&, k = std::optional<Colunas54>(), documento = -1, total = -1, icms = -1, st = -1](const Linha& q) mutable {
                           if (!k) {
                               k.emplace(q);
                               documento = q.indice("DOCUMENTO");
                               total = q.indice("TOTAL50");
                               icms = q.indice("ICMS50");
                               st = q.indice("ST50");
                           }
                           const Item54 i = linha54(itensCompras, q, *k, true);
                           somas50.somar(q.value(documento).toLongLong(), i.cfop, i.aliq, q.value(total), i.base,
                                         i.semBase ? QVariant(0.0) : q.value(icms), q.value(k->ipi), q.value(st),
                                         ForaDaBaseIsentaOuNaoTributada(i.cst, i.csosn));
                       });
    } catch (...) {
        falhaItens = std::current_exception();
    }

    const ValoresDaLinha valoresCompra = valoresDaCompra();
    const SomaPorDocumento compras50 {kColunasCompra, "I.FK_COMPRA", "I.CFOP", valoresCompra.aliquota, "C.STATUS AS SITUACAO", kComprasSemFornecedor,
                                      kCompraDeVolta};
    const SomaPorDocumento nfe50 {kColunasNFe, "D.FKNFE", "D.CFOP", QStringLiteral("IIF(M.SITUACAO = '2', D.ALIQ_ICMS, 0)"), "M.SITUACAO",
                                  kNFe50SemCliente, kNFeDeVolta};
    // Documents keyed alike whose keys differ in their trailing spaces are one group to the
    // engine, which writes whichever text it meets first: those groups are left to the engine.
    bool somasDoItens = !falhaItens && somas50.exatas() && !somasDoBanco;
    if (somasDoItens) {
        // The month's documents in the record's order, ranked on its keys (equal keys, one rank).
        QSqlQuery q = c.executar(QStringLiteral("SELECT C.ID, ") + QString::fromLatin1(kColunasCompra)
                                     + QStringLiteral(", DENSE_RANK() OVER (ORDER BY P.CNPJ, P.UF, P.IE, C.DTENTRADA, C.MODELO, C.SERIE, "
                                                      "C.NR_NOTA, C.STATUS) AS GRUPO FROM COMPRA C JOIN PESSOA P ON P.CODIGO = C.FORNECEDOR "
                                                      "WHERE C.DTENTRADA BETWEEN ? AND ? AND C.STATUS = 'F' AND C.MODELO = '55' AND C.EMPRESA = ?")
                                     + QString::fromLatin1(kSemSerie920C) + QStringLiteral(" ORDER BY GRUPO, C.ID"),
                                 periodo);
        const Linha l(q);
        ArquivoSintegra linhas50;
        int r50 = 0;
        std::vector<qlonglong> documentos;
        QStringList chaves; // the group's CNPJ, IE, date, UF, model, series and number
        qlonglong grupo = -1;
        const auto fecharGrupo = [&]() {
            for (const SomasCompras50::Soma& x : somas50.grupo(documentos)) {
                linhas50.acrescentar(GerarReg50(chaves[0], ieOuIsento(chaves[1]), chaves[2], chaves[3], chaves[4], chaves[5], chaves[6], x.chave.cfop,
                                                QStringLiteral("T"), SomasCompras50::valor(x.total), SomasCompras50::valor(x.base),
                                                SomasCompras50::valor(x.valor), SomasCompras50::valor(x.isentas), SomasCompras50::valor(x.outras),
                                                x.chave.aliq, QStringLiteral("N")));
                ++r50;
            }
            documentos.clear();
        };
        try {
            while (somasDoItens && q.next()) {
                const qlonglong g = l.value("GRUPO").toLongLong();
                const QStringList doc {campoTexto(l, "CNPJ"), campoTexto(l, "IE"), colunaData(l, "DATA"), campoTexto(l, "UF"),
                                       campoTexto(l, "MODELO"), campoTexto(l, "SERIE"), campoTexto(l, "NUMERO")};
                if (g != grupo) {
                    fecharGrupo();
                    grupo = g;
                    chaves = doc;
                } else if (doc != chaves) {
                    somasDoItens = false;
                }
                documentos.push_back(l.value("ID").toLongLong());
            }
            if (somasDoItens)
                fecharGrupo();
        } catch (...) {
            // A line refused: the lines before it are the engine's too.
            m_arquivoSintegra.acrescentar(std::move(linhas50));
            throw;
        }
        if (somasDoItens) {
            m_arquivoSintegra.acrescentar(std::move(linhas50));
            m_contagem.r50 = r50;
        }
    }
    m_somouDosItens = somasDoItens;
    if (!somasDoItens)
        m_contagem.r50 = cada(compras50.sql(kSemSerie920C, {{valoresCompra.total, "TOTAL"}, {valoresCompra.base, "BASE"}, {valoresCompra.icms, "VALOR"}, {valoresCompra.isentas(), "ISENTAS"}, {valoresCompra.outras(), "OUTRAS"}}),
                              periodo, linha50(true));
    // The NF-e line's total is the document's share of it: the operation's value with the IPI and
    // the ST charged on it, as the document's total counts them.
    // Its base and rate are the document's as authorised.
    const ValoresDaLinha nfe {QStringLiteral("D.VL_OPERACAO + COALESCE(D.VALOR_IPI, 0) + COALESCE(D.VALOR_ICMS_ST, 0)"),
                              QStringLiteral("COALESCE(D.BASE_ICMS, 0)"), QStringLiteral("D.VALOR_ICMS"), QStringLiteral("D.ALIQ_ICMS"),
                              QStringLiteral("COALESCE(D.VALOR_IPI, 0) + COALESCE(D.VALOR_ICMS_ST, 0)"),
                              SqlForaDaBaseIsentaOuNaoTributada(QStringLiteral("D.CST"), QStringLiteral("D.CSOSN"))};
    const auto autorizada = [](const QString& v) { return QStringLiteral("IIF(M.SITUACAO = '2', %1, 0)").arg(v); };
    m_contagem.r50 += cada(nfe50.sql(kSemSerie920M, {{autorizada(nfe.total), "TOTAL"}, {autorizada(QStringLiteral("D.BASE_ICMS")), "BASE"}, {autorizada(nfe.icms), "VALOR"}, {autorizada(nfe.isentas()), "ISENTAS"}, {autorizada(nfe.outras()), "OUTRAS"}}),
                           periodo, linha50(false));

    // Record 53: the documents with tax substitution, whatever their series.
    const auto linha53 = [&](bool compra) {
        return [&, compra](const Linha& q) {
            m_arquivoSintegra.acrescentar(GerarReg53(campoTexto(q, "CNPJ"), campoTexto(q, "IE"), colunaData(q, "DATA"), campoTexto(q, "UF"), campoTexto(q, "MODELO"),
                                                     campoTexto(q, "SERIE"), campoTexto(q, "NUMERO"), campoTexto(q, "CFOP"), compra ? QStringLiteral("T") : QStringLiteral("P"),
                                                     campoNumero(q, "BASE"), campoNumero(q, "VALOR"), 0,
                                                     compra ? QStringLiteral("N") : situacaoSintegra(campoTexto(q, "SITUACAO")), QString()));
        };
    };
    const SomaPorDocumento compras53 {kColunasCompra, "I.FK_COMPRA", "I.CFOP", "I.ALIQ_ST", "C.STATUS AS SITUACAO", kComprasSemFornecedor,
                                      kCompraDeVolta};
    const SomaPorDocumento nfe53 {kColunasNFe, "D.FKNFE", "D.CFOP", "D.ALIQ_ICMS_ST", "M.SITUACAO", kNFeSemCliente, kNFeDeVolta};
    m_contagem.r53 = cada(compras53.sql(" AND C.TOTAL_ST > 0", {{"I.BASE_ST", "BASE"}, {"I.VL_ST", "VALOR"}}), periodo, linha53(true))
        + cada(nfe53.sql(" AND M.VALOR_ICMS_ST > 0", {{"D.BASE_ICMS_ST", "BASE"}, {"D.VALOR_ICMS_ST", "VALOR"}}), periodo, linha53(false));

    m_arquivoSintegra.acrescentar(std::move(itensCompras));
    if (falhaItens)
        std::rethrow_exception(falhaItens);
    m_contagem.r54 = itens54
        + cada(sqlSintegra({"SELECT P.CNPJ, M.MODELO, M.SERIE, M.NUMERO, D.CFOP, D.CST, D.CSOSN, D.ITEM, D.ID_PRODUTO AS PRODUTO, D.QTD, "
                            "D.VL_OPERACAO AS VALOR, D.BASE_ICMS AS BASE, D.BASE_ICMS_ST AS BASE_ST, D.VALOR_IPI AS IPI, D.ALIQ_ICMS AS ALIQ",
                            kNFe, kSemSerie920M}),
               periodo, [&, k = std::optional<Colunas54>()](const Linha& q) mutable {
                   if (!k)
                       k.emplace(q);
                   linha54(m_arquivoSintegra, q, *k, false);
               });

    // Record 61: the consumer documents per day, model, series and rate, their value split as the
    // books split it (ValoresDaLinha; nothing is charged on top of a consumer's goods).
    const auto linha61 = [&](const Linha& q) {
        m_arquivoSintegra.acrescentar(GerarReg61(q.value("DATA").toDate(), campoTexto(q, "MODELO"), QStringLiteral("D"), campoTexto(q, "SERIE"),
                                                 campoTexto(q, "MENOR"), campoTexto(q, "MAIOR"), campoNumero(q, "TOTAL"), campoNumero(q, "BASE"), campoNumero(q, "VALOR"),
                                                 campoNumero(q, "ISENTAS"), campoNumero(q, "OUTRAS"), campoNumero(q, "ALIQ")));
    };
    const auto somas61 = [](const char* total) {
        const ValoresDaLinha v {QStringLiteral("COALESCE(%1, 0)").arg(QString::fromLatin1(total)), QStringLiteral("COALESCE(D.BASE_ICMS, 0)"),
                                QStringLiteral("D.VALOR_ICMS"), QStringLiteral("D.ALIQ_ICMS"), QStringLiteral("0"),
                                SqlForaDaBaseIsentaOuNaoTributada(QStringLiteral("D.CST"), QStringLiteral("D.CSOSN"))};
        return QStringLiteral("SELECT M.DATA_EMISSAO AS DATA, M.MODELO, M.SERIE, D.ALIQ_ICMS AS ALIQ, MIN(M.NUMERO) AS MENOR, MAX(M.NUMERO) AS MAIOR, "
                              "SUM(%1) AS TOTAL, SUM(D.BASE_ICMS) AS BASE, SUM(D.VALOR_ICMS) AS VALOR, SUM(%2) AS ISENTAS, SUM(%3) AS OUTRAS")
            .arg(QString::fromLatin1(total), v.isentas(), v.outras());
    };
    const QString grupo61 = QStringLiteral(" GROUP BY 1, 2, 3, 4");
    m_contagem.r61 = cada(somas61("D.TOTAL") + QString::fromLatin1(kNFCe) + grupo61, periodo, linha61)
        + cada(somas61("D.VL_OPERACAO") + QString::fromLatin1(kNFe920) + grupo61, periodo, linha61);

    // Record 61R: per product, day and rate (each line carries the month only).
    const auto linha61R = [&](const Linha& q) {
        anotar75(q.value("PRODUTO"));
        m_arquivoSintegra.acrescentar(GerarReg61R(q.value("DATA").toDate().toString(QStringLiteral("MMyyyy")), campoTexto(q, "PRODUTO"),
                                                  campoNumero(q, "QTD"), campoNumero(q, "VALOR"), campoNumero(q, "BASE"), campoNumero(q, "ALIQ")));
    };
    const char* const grupo61R = " GROUP BY M.DATA_EMISSAO, D.ID_PRODUTO, PR.DESCRICAO, PR.UNIDADE, D.ALIQ_ICMS";
    const char* const produto = " JOIN PRODUTO PR ON PR.CODIGO = D.ID_PRODUTO";
    const auto comProduto = [produto](const char* origem) {
        // The product join goes between the FROM's joins and the WHERE.
        QString s = QString::fromLatin1(origem);
        return s.insert(s.indexOf(QStringLiteral(" WHERE")), QString::fromLatin1(produto));
    };
    const QString campos61R = QStringLiteral("SELECT M.DATA_EMISSAO AS DATA, D.ID_PRODUTO AS PRODUTO, D.ALIQ_ICMS AS ALIQ, SUM(D.QTD) AS QTD, "
                                             "SUM(%1) AS VALOR, SUM(D.BASE_ICMS) AS BASE");
    m_contagem.r61R = cada(campos61R.arg(QStringLiteral("D.VALOR_ITEM")) + comProduto(kNFCe) + QString::fromLatin1(grupo61R), periodo, linha61R)
        + cada(campos61R.arg(QStringLiteral("D.TOTAL")) + comProduto(kNFe920) + QString::fromLatin1(grupo61R), periodo, linha61R);

    // Record 74: the fiscal balance of each product at the inventory date, positive ones only, as
    // the inventory book counts it (the fiscal stock sources: finished fiscal purchases by their
    // quantity, authorised NFC-e, the NF-e lines an authorisation moved whose CFOP moves goods,
    // fiscal adjustments), every document dated up to the inventory date.
    const auto [fontes, paramInventario] = estoque::posicional(
        estoque::sqlSaldosEstoque(estoque::Saldo::Fiscal, QStringLiteral("{D} <= :DATA"), QStringLiteral("{E} = :EMPRESA")),
        {{QStringLiteral("DATA"), inventario}, {QStringLiteral("EMPRESA"), empresa}});
    const int r74 = cada(QStringLiteral("SELECT X.CODIGO, PR.DESCRICAO, PR.PR_CUSTO, SUM(X.QTD) AS SALDO FROM (") + fontes
                             + QStringLiteral(") X JOIN PRODUTO PR ON PR.CODIGO = X.CODIGO GROUP BY X.CODIGO, PR.DESCRICAO, PR.PR_CUSTO "
                                              "HAVING SUM(X.QTD) > 0 ORDER BY PR.DESCRICAO"),
                         paramInventario, [&](const Linha& q) {
                             if (gerarInventario)
                                 m_arquivoSintegra.acrescentar(GerarReg74(inventario, q.value("CODIGO").toInt(), campoNumero(q, "SALDO"),
                                                                          campoNumero(q, "PR_CUSTO"), QStringLiteral("1"), QStringLiteral("0"), QString(), uf));
                         });
    m_contagem.r74 = gerarInventario ? r74 : 0;

    // Record 75: every product of the lines above, in code order. Those of records 54 and 61R were
    // noted on the way (61R reads only products that exist, and so does this record); those of the
    // inventory's movements are the engine's, a distinct list.
    cada(QStringLiteral("SELECT DISTINCT Y.CODIGO FROM (") + fontes + QStringLiteral(") Y"), paramInventario,
         [&](const Linha& q) { anotar75(q.value("CODIGO")); });
    const auto linha75 = [&](const Linha& q) {
        m_arquivoSintegra.acrescentar(GerarReg75(de, ate, campoTexto(q, "CODIGO"), campoTexto(q, "NCM"), campoTexto(q, "DESCRICAO"), campoTexto(q, "UNIDADE"), 0, 0, 0, 0));
    };
    // The products are read by their codes, a block of codes at a time in ascending order (the
    // engine takes at most 1,500 values in a list), each block in code order: the whole in order.
    constexpr int kCodigosPorLeitura = 1'000;
    QVariantList codigos;
    QString marcas;
    const auto lerProdutos = [&]() {
        if (codigos.isEmpty())
            return;
        m_contagem.r75 += cada(QStringLiteral("SELECT PR.CODIGO, PR.DESCRICAO, PR.UNIDADE, PR.NCM FROM PRODUTO PR WHERE PR.CODIGO IN (") + marcas
                                   + QStringLiteral(") ORDER BY PR.CODIGO"),
                               codigos, linha75);
        codigos.clear();
        marcas.clear();
    };
    for (const qlonglong codigo : produtos75) {
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        codigos << codigo;
        if (codigos.size() == kCodigosPorLeitura)
            lerProdutos();
    }
    lerProdutos();

    m_arquivoSintegra.acrescentarReg90(GerarReg90(campoTexto(e, "CNPJ"), campoTexto(e, "IE"), m_contagem.r50, 0, m_contagem.r53, m_contagem.r54, m_contagem.r61,
                                                  m_contagem.r61R, m_contagem.r74, m_contagem.r75));
}

} // namespace quorel
