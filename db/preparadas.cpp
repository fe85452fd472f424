/*
 * Runs SQL through the Firebird client API and hands the rows to Qt as a forward-only QSqlResult.
 * SessaoPreparada holds a transaction and a cache of statements keyed by their text, Sentenca owns
 * one prepared statement with its buffers, and ResultadoPreparado borrows a Sentenca for a query.
 * Control goes from prepare() to obter(), from exec() to executar() and vincular(), and from
 * fetchNext() to proxima(). Two fields of Sentenca govern the sharing: ocupada marks it as
 * borrowed, and uso is a number that moves on, so a result holding an old number leaves the
 * statement alone. prepare() and exec() need an open transaction.
 */
#include "db/preparadas.h"

#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>

#include <array>
#include <cmath>
#include <cstring>

namespace quorel {

namespace {

// More statements than this on one connection: the idle ones are let go (texts built from
// data would otherwise grow the cache without bound).
constexpr int LimiteCache = 256;
// Firebird's character set numbers; vincular() writes them in sqlsubtype to tell the engine how to
// read the bytes of a text parameter.
constexpr short CharsetUtf8 = 4;
constexpr short CharsetOctetos = 1;

const QDate& dataBase()
{
    // Firebird counts days from 17 November 1858.
    static const QDate d(1858, 11, 17);
    return d;
}

// The lowest bit of sqltype says whether the value may be null; clearing it leaves the type
// proper, so 449 (a nullable VARCHAR) becomes 448, SQL_VARYING.
int tipoBase(short sqltype)
{
    return sqltype & ~1;
}

// The engine writes the outcome of a call here. Clean-up after a failure uses a second Status,
// because a call on the first would overwrite the error that lancar() is about to report.
struct Status {
    ISC_STATUS_ARRAY v {};
    bool falhou() const { return v[0] == 1 && v[1] != 0; }
};

// Turns a failed status into ErroBanco, the one exception type that ResultadoPreparado catches and
// turns into lastError(). The engine's text is preferred as the message; the context text stands
// in when the engine gave none.
[[noreturn]] void lancar(const Status& s, const QString& contexto, QSqlError::ErrorType tipo = QSqlError::StatementError)
{
    const QSqlError e = erroFirebird(s.v, contexto, tipo);
    throw ErroBanco(e.databaseText().isEmpty() ? e.driverText() : e.databaseText(), e);
}

// Allocates a zeroed descriptor with room for n variables. XSQLDA ends in an array of one element,
// so the size has to come from XSQLDA_LENGTH, and n = 0 still gets one slot. The caller owns the
// memory.
XSQLDA* novoDescritor(int n)
{
    auto* d = static_cast<XSQLDA*>(::operator new(XSQLDA_LENGTH(std::max(n, 1))));
    std::memset(d, 0, XSQLDA_LENGTH(std::max(n, 1)));
    d->version = SQLDA_VERSION1;
    d->sqln = static_cast<ISC_SHORT>(std::max(n, 1));
    return d;
}

struct Descritor {
    XSQLDA* d = nullptr;
    explicit Descritor(int n)
        : d(novoDescritor(n))
    {
    }
    ~Descritor() { ::operator delete(d); }
    // The old contents are lost, so the describe call has to be made again afterwards.
    void redimensionar(int n)
    {
        ::operator delete(d);
        d = novoDescritor(n);
    }
};

// Rounds up to a multiple of 8 so that the next value in a shared buffer starts on a boundary fit
// for a 64-bit integer or a double: 42 becomes 48, and 48 stays 48.
size_t alinhar(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// The Qt type announced for a column, also used for its null values. A negative scale means a
// decimal stored as an integer, announced as Double even though escalado() may return text or an
// integer under another precision policy. A type outside this list gives an invalid QMetaType.
QMetaType tipoQt(const XSQLVAR& v)
{
    switch (tipoBase(v.sqltype)) {
    case SQL_TEXT:
    case SQL_VARYING:
        return QMetaType(QMetaType::QString);
    case SQL_SHORT:
    case SQL_LONG:
        return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64:
        return QMetaType(v.sqlscale < 0 ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// The factor of a column's scale (10 to the power of the negative scale), the very value
// std::pow gives, worked out once per scale: a month's read converts millions of amounts.
double fatorDaEscala(int escala)
{
    static const auto fatores = [] {
        std::array<double, 19> f {};
        for (int i = 0; i < static_cast<int>(f.size()); ++i)
            f[i] = std::pow(10.0, -i);
        return f;
    }();
    // The table covers scales 0 to -18: scale -2 reads fatores[2], which is 0.01. Anything outside
    // it is computed on the spot.
    return escala <= 0 && -escala < static_cast<int>(fatores.size()) ? fatores[-escala] : std::pow(10.0, escala);
}

// A scaled integer under the query's precision policy: a double as the driver gives it, or the
// exact decimal text when the query asks for high precision.
QVariant escalado(qint64 v, int escala, QSql::NumericalPrecisionPolicy precisao)
{
    switch (precisao) {
    case QSql::HighPrecision: {
        const int casas = -escala;
        const bool negativo = v < 0;
        // Negating in unsigned arithmetic keeps the smallest 64-bit integer correct, which has no
        // positive counterpart in qint64.
        const quint64 a = negativo ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
        // The padding guarantees at least one digit before the point. With v = -5 and scale -2,
        // casas is 2, "5" becomes "005", the point goes in at position 1, and the result is
        // "-0.05".
        QString t = QString::number(a).rightJustified(casas + 1, u'0');
        t.insert(t.size() - casas, u'.');
        return negativo ? QStringLiteral("-") + t : t;
    }
    case QSql::LowPrecisionInt32:
        return static_cast<int>(std::llround(static_cast<double>(v) * fatorDaEscala(escala)));
    case QSql::LowPrecisionInt64:
        return static_cast<qlonglong>(std::llround(static_cast<double>(v) * fatorDaEscala(escala)));
    default:
        return static_cast<double>(v) * fatorDaEscala(escala);
    }
}

// Reads a whole BLOB into memory within the given transaction. The id is copied first because the
// API takes a pointer to a non-const one.
QByteArray lerBlob(isc_db_handle* banco, isc_tr_handle* tr, const ISC_QUAD& id)
{
    Status s;
    isc_blob_handle h = 0;
    ISC_QUAD quad = id;
    if (isc_open_blob2(s.v, banco, tr, &h, &quad, 0, nullptr))
        lancar(s, QStringLiteral("Unable to open BLOB"));
    QByteArray dados;
    char buf[16384];
    for (;;) {
        unsigned short lidos = 0;
        const ISC_STATUS r = isc_get_segment(s.v, &h, &lidos, sizeof buf, buf);
        // isc_segment is no failure: the segment was longer than buf and the rest comes with the
        // next call, so the bytes are appended as usual. isc_segstr_eof is the normal end of the
        // loop.
        if (r != 0 && r != isc_segment) {
            if (r == isc_segstr_eof)
                break;
            Status f;
            isc_close_blob(f.v, &h);
            lancar(s, QStringLiteral("Unable to read BLOB"));
        }
        dados.append(buf, lidos);
    }
    isc_close_blob(s.v, &h);
    return dados;
}

// Creates a BLOB in the given transaction and returns its id, ready to be bound as a parameter.
// Empty data writes no segment and still yields a valid, empty BLOB.
ISC_QUAD gravarBlob(isc_db_handle* banco, isc_tr_handle* tr, const QByteArray& dados)
{
    Status s;
    isc_blob_handle h = 0;
    ISC_QUAD id {};
    if (isc_create_blob2(s.v, banco, tr, &h, &id, 0, nullptr))
        lancar(s, QStringLiteral("Unable to create BLOB"));
    // A segment's length travels as an unsigned short, so the data goes in pieces of at most 32768
    // bytes: 70000 bytes become 32768, 32768 and 4464.
    for (qsizetype pos = 0; pos < dados.size(); pos += 32768) {
        const auto n = static_cast<unsigned short>(std::min<qsizetype>(32768, dados.size() - pos));
        if (isc_put_segment(s.v, &h, n, dados.constData() + pos)) {
            Status f;
            isc_cancel_blob(f.v, &h);
            lancar(s, QStringLiteral("Unable to write BLOB"));
        }
    }
    // Closing is what completes the BLOB, so its failure counts as a failed write, unlike the
    // close at the end of lerBlob(), where the data is already in hand.
    if (isc_close_blob(s.v, &h))
        lancar(s, QStringLiteral("Unable to write BLOB"));
    return id;
}

// Numbers in the engine's information replies are little-endian with a variable length;
// isc_vax_integer decodes them whatever the byte order of this machine.
int lerInteiro(const char* p, int tamanho)
{
    return static_cast<int>(isc_vax_integer(p, static_cast<short>(tamanho)));
}

} // namespace

// Joins the messages of the status vector with blanks into the database text and puts the context
// in the driver text. fb_interpret moves p forward and returns 0 when no message is left. An SQL
// code of -1 is left out, so the native error code is then empty.
QSqlError erroFirebird(const ISC_STATUS* status, const QString& contexto, QSqlError::ErrorType tipo)
{
    QString texto;
    const ISC_STATUS* p = status;
    char buf[512];
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!texto.isEmpty())
            texto += u' ';
        texto += QString::fromUtf8(buf);
    }
    const ISC_LONG codigo = isc_sqlcode(status);
    return QSqlError(contexto, texto.trimmed(), tipo, codigo != -1 ? QString::number(codigo) : QString());
}

// --- Sentenca ------------------------------------------------------------------------------------

Sentenca::Sentenca(isc_db_handle* banco, isc_tr_handle* tr, const QString& sql)
    : m_sql(sql)
    , m_banco(banco)
{
    // Allocates, prepares and describes. When a constructor throws, its destructor does not run,
    // so each failure after the allocation drops the handle here; otherwise it would stay
    // allocated in the engine.
    Status s;
    if (isc_dsql_allocate_statement(s.v, banco, &m_stmt))
        lancar(s, QStringLiteral("Could not allocate statement"));
    // A first guess of 16 columns is enough for the prepare call; descrever() asks again with a
    // descriptor of its own and makes room for more.
    Descritor saida(16);
    const QByteArray texto = sql.toUtf8();
    if (isc_dsql_prepare(s.v, tr, &m_stmt, 0, texto.constData(), SQL_DIALECT_V6, saida.d)) {
        Status f;
        isc_dsql_free_statement(f.v, &m_stmt, DSQL_drop);
        m_stmt = 0;
        lancar(s, QStringLiteral("Could not prepare statement"));
    }
    try {
        descrever();
    } catch (...) {
        Status f;
        isc_dsql_free_statement(f.v, &m_stmt, DSQL_drop);
        m_stmt = 0;
        throw;
    }
}

Sentenca::~Sentenca()
{
    liberar(true);
}

// Forgets the handle, and drops it in the engine when the attachment still exists. With anexoVivo
// false no call is made, since the handle died with the attachment. A second call does nothing
// more, which lets the destructor follow an earlier release.
void Sentenca::liberar(bool anexoVivo)
{
    if (m_stmt && anexoVivo) {
        Status s;
        isc_dsql_free_statement(s.v, &m_stmt, DSQL_drop);
    }
    m_stmt = 0;
    m_cursorAberto = false;
}

bool Sentenca::selecao() const
{
    return m_tipo == isc_info_sql_stmt_select || m_tipo == isc_info_sql_stmt_select_for_upd;
}

// Fills what depends on the statement's text alone: its kind, the output buffers and record, and
// the described parameter types. It runs once, from the constructor, and later executions reuse
// the results.
void Sentenca::descrever()
{
    Status s;
    // The statement's kind decides how it runs (cursor, one row of outputs, or nothing back).
    const char pedido[] = {isc_info_sql_stmt_type};
    char resposta[16] {};
    if (isc_dsql_sql_info(s.v, &m_stmt, sizeof pedido, pedido, sizeof resposta, resposta))
        lancar(s, QStringLiteral("Could not get statement info"));
    if (resposta[0] == isc_info_sql_stmt_type) {
        // The reply is an item code in byte 0, a two-byte length in bytes 1 and 2, and then a
        // value of that length.
        const int n = lerInteiro(resposta + 1, 2);
        m_tipo = lerInteiro(resposta + 3, n);
    }

    // Output columns: one buffer holds every value, each with its null indicator.
    Descritor saida(16);
    if (isc_dsql_describe(s.v, &m_stmt, SQL_DIALECT_V6, saida.d))
        lancar(s, QStringLiteral("Could not describe statement"));
    // sqld is the number of columns the statement has and sqln the number the descriptor can hold.
    // With 40 columns and room for 16, the descriptor is enlarged to 40 and the call repeated, as
    // the first one could not describe them all.
    if (saida.d->sqld > saida.d->sqln) {
        const int n = saida.d->sqld;
        saida.redimensionar(n);
        if (isc_dsql_describe(s.v, &m_stmt, SQL_DIALECT_V6, saida.d))
            lancar(s, QStringLiteral("Could not describe statement"));
    }
    const int colunas = saida.d->sqld;
    // The descriptor is copied into a member because saida is freed when this method returns,
    // while executar() and proxima() keep passing the description to the engine.
    m_areaSaida.assign(XSQLDA_LENGTH(std::max(colunas, 1)), 0);
    std::memcpy(m_areaSaida.data(), saida.d, XSQLDA_LENGTH(std::max(colunas, 1)));
    auto* out = reinterpret_cast<XSQLDA*>(m_areaSaida.data());
    size_t total = 0;
    std::vector<size_t> deslocamentos(static_cast<size_t>(colunas));
    for (int i = 0; i < colunas; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        deslocamentos[static_cast<size_t>(i)] = total;
        // sqllen of a VARCHAR leaves out the two-byte length stored before the text, so a sqllen
        // of 40 needs 42 bytes and takes 48 after alignment.
        const size_t tam = static_cast<size_t>(v.sqllen) + (tipoBase(v.sqltype) == SQL_VARYING ? 2 : 0);
        total += alinhar(std::max<size_t>(tam, 1));
    }
    m_indSaida.assign(static_cast<size_t>(std::max(colunas, 1)), 0);
    // Both vectors get their final size before the loop below stores pointers into them. Resizing
    // either one later would leave sqldata and sqlind pointing at freed memory.
    m_valoresSaida.assign(std::max<size_t>(total, 8), 0);
    m_registro.clear();
    for (int i = 0; i < colunas; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        v.sqldata = m_valoresSaida.data() + deslocamentos[static_cast<size_t>(i)];
        v.sqlind = &m_indSaida[static_cast<size_t>(i)];
        QSqlField f(QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(), tipoQt(v),
                    QString::fromUtf8(v.relname, v.relname_length));
        f.setLength(v.sqllen);
        f.setPrecision(std::abs(v.sqlscale));
        f.setRequiredStatus((v.sqltype & 1) == 0 ? QSqlField::Required : QSqlField::Optional);
        // The engine's type, as the driver gives it: readers tell a fixed-length text (padded
        // with blanks to its width) by it.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        f.setSqlType(v.sqltype);
        QT_WARNING_POP
        m_registro.append(f);
    }

    // Input parameters: the described types are kept; each execution sets its own.
    Descritor entrada(16);
    if (isc_dsql_describe_bind(s.v, &m_stmt, SQL_DIALECT_V6, entrada.d))
        lancar(s, QStringLiteral("Could not describe parameters"));
    if (entrada.d->sqld > entrada.d->sqln) {
        const int n = entrada.d->sqld;
        entrada.redimensionar(n);
        if (isc_dsql_describe_bind(s.v, &m_stmt, SQL_DIALECT_V6, entrada.d))
            lancar(s, QStringLiteral("Could not describe parameters"));
    }
    const int parametros = entrada.d->sqld;
    m_areaEntrada.assign(XSQLDA_LENGTH(std::max(parametros, 1)), 0);
    std::memcpy(m_areaEntrada.data(), entrada.d, XSQLDA_LENGTH(std::max(parametros, 1)));
    m_indEntrada.assign(static_cast<size_t>(std::max(parametros, 1)), 0);
    auto* in = reinterpret_cast<XSQLDA*>(m_areaEntrada.data());
    // vincular() overwrites sqltype and sqllen in the input descriptor with those of the values it
    // sends, so the engine's own description is kept apart for the next execution.
    m_tiposDescritos.clear();
    m_tamanhosDescritos.clear();
    for (int i = 0; i < parametros; ++i) {
        m_tiposDescritos.push_back(static_cast<short>(tipoBase(in->sqlvar[i].sqltype)));
        m_tamanhosDescritos.push_back(in->sqlvar[i].sqllen);
    }
}

// Binds in two passes: the first picks a type for each value and adds up the space, the second
// lays the values out in one buffer. The buffer thus gets its size once and the pointers put in
// sqldata stay valid. Both passes must count the same space per value. Too many parameters throw;
// missing ones at the end are sent as null.
void Sentenca::vincular(isc_tr_handle* tr, const QVariantList& parametros)
{
    auto* in = reinterpret_cast<XSQLDA*>(m_areaEntrada.data());
    const int n = in->sqld;
    if (parametros.size() > n)
        throw ErroBanco(QStringLiteral("A instrução espera %1 parâmetros e recebeu %2.").arg(n).arg(parametros.size()),
                        QSqlError(QStringLiteral("Parameter mismatch"), QString(), QSqlError::StatementError));
    // Each value goes in the type that carries it exactly: integers as BIGINT, text (decimals
    // included) as UTF-8 text the engine converts to the column's type, dates as dates.
    struct Valor {
        short tipo = SQL_NULL;
        short subtipo = 0;
        QByteArray bytes;
        qint64 inteiro = 0;
        double real = 0;
        ISC_QUAD blob {};
        bool nulo = true;
    };
    std::vector<Valor> valores(static_cast<size_t>(n));
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        Valor& val = valores[static_cast<size_t>(i)];
        const QVariant& p = i < parametros.size() ? parametros[i] : QVariant();
        const short descrito = m_tiposDescritos[static_cast<size_t>(i)];
        if (p.isNull()) {
            // A null takes the type the engine described, as it has none of its own. SQL_NULL,
            // described for a marker that has no column type, is sent as text instead.
            val.tipo = descrito == SQL_NULL ? SQL_TEXT : descrito;
            total += alinhar(static_cast<size_t>(std::max<int>(m_tamanhosDescritos[static_cast<size_t>(i)], 1)) + 2);
            continue;
        }
        val.nulo = false;
        const int id = p.typeId();
        if (descrito == SQL_BLOB && (id == QMetaType::QByteArray || id == QMetaType::QString)) {
            val.tipo = SQL_BLOB;
            // The BLOB is written now, in the transaction that will run the statement, and the
            // buffer later receives just its id. Strings are stored as UTF-8.
            val.blob = gravarBlob(m_banco, tr, id == QMetaType::QByteArray ? p.toByteArray() : p.toString().toUtf8());
            total += alinhar(sizeof(ISC_QUAD));
            continue;
        }
        switch (id) {
        case QMetaType::Bool:
            if (descrito == SQL_BOOLEAN) {
                val.tipo = SQL_BOOLEAN;
                val.inteiro = p.toBool() ? 1 : 0;
            } else {
                val.tipo = SQL_INT64;
                val.inteiro = p.toBool() ? 1 : 0;
            }
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            val.tipo = SQL_INT64;
            val.inteiro = p.toLongLong();
            break;
        case QMetaType::ULongLong:
            val.tipo = SQL_INT64;
            val.inteiro = static_cast<qint64>(p.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            val.tipo = SQL_DOUBLE;
            val.real = p.toDouble();
            break;
        case QMetaType::QDate:
            val.tipo = SQL_TYPE_DATE;
            // Days since the base date: 18 November 1858 is 1 and 1 January 1970 is 40587.
            // converter() does the reverse with addDays().
            val.inteiro = dataBase().daysTo(p.toDate());
            break;
        case QMetaType::QTime:
            val.tipo = SQL_TYPE_TIME;
            // The engine counts time in ten-thousandths of a second, hence the factor 10 on
            // milliseconds: 01:00 is 3600000 ms and goes as 36000000.
            val.inteiro = static_cast<qint64>(p.toTime().msecsSinceStartOfDay()) * 10;
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = p.toDateTime();
            val.tipo = SQL_TIMESTAMP;
            // A timestamp needs two numbers, so the days go in inteiro and the time of day in
            // real. A day has 864000000 of the engine's time units, which a double holds exactly.
            val.inteiro = dataBase().daysTo(dt.date());
            val.real = static_cast<double>(dt.time().msecsSinceStartOfDay()) * 10;
            break;
        }
        case QMetaType::QByteArray:
            val.tipo = SQL_VARYING;
            // Raw bytes for a text column are marked as octets; for other described types they are
            // marked as UTF-8 text, which the engine can convert.
            val.subtipo = descrito == SQL_TEXT || descrito == SQL_VARYING ? CharsetOctetos : CharsetUtf8;
            val.bytes = p.toByteArray();
            break;
        default:
            if (!p.canConvert<QString>())
                throw ErroBanco(QStringLiteral("Tipo de parâmetro não suportado: %1").arg(QString::fromLatin1(p.typeName())),
                                QSqlError(QStringLiteral("Unsupported parameter type"), QString(), QSqlError::StatementError));
            val.tipo = SQL_VARYING;
            val.subtipo = CharsetUtf8;
            val.bytes = p.toString().toUtf8();
            break;
        }
        // sqllen is a signed short, and the two-byte length comes on top: 32765 + 2 is 32767, the
        // largest value a short holds.
        if (val.tipo == SQL_VARYING && val.bytes.size() > 32765)
            throw ErroBanco(QStringLiteral("Texto longo demais para um parâmetro (%1 bytes).").arg(val.bytes.size()),
                            QSqlError(QStringLiteral("Parameter too long"), QString(), QSqlError::StatementError));
        total += alinhar(val.tipo == SQL_VARYING ? static_cast<size_t>(val.bytes.size()) + 2 : 8);
    }
    // From here on the buffer must not change size, since the loop below stores addresses inside
    // it.
    m_valoresEntrada.assign(std::max<size_t>(total, 8), 0);
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        Valor& val = valores[static_cast<size_t>(i)];
        XSQLVAR& v = in->sqlvar[i];
        char* dado = m_valoresEntrada.data() + pos;
        v.sqldata = dado;
        v.sqlind = &m_indEntrada[static_cast<size_t>(i)];
        // The described scale would be applied to the plain value sent here: the integer 5 for a
        // column with scale -2 would be read as 0.05. Scale 0 makes it 5, and the engine converts
        // it to the column's scale.
        v.sqlscale = 0;
        if (val.nulo) {
            m_indEntrada[static_cast<size_t>(i)] = -1;
            // The added bit declares the value nullable, without which the engine would not look
            // at the indicator, -1 for null and 0 for a value.
            v.sqltype = static_cast<short>(val.tipo | 1);
            v.sqllen = static_cast<short>(std::max<int>(m_tamanhosDescritos[static_cast<size_t>(i)], 1));
            if (val.tipo == SQL_VARYING || val.tipo == SQL_TEXT)
                v.sqlsubtype = CharsetUtf8;
            pos += alinhar(static_cast<size_t>(v.sqllen) + 2);
            continue;
        }
        m_indEntrada[static_cast<size_t>(i)] = 0;
        v.sqltype = static_cast<short>(val.tipo | 1);
        v.sqlsubtype = 0;
        switch (val.tipo) {
        case SQL_BOOLEAN:
            *reinterpret_cast<FB_BOOLEAN*>(dado) = static_cast<FB_BOOLEAN>(val.inteiro);
            v.sqllen = 1;
            pos += 8;
            break;
        case SQL_INT64:
            std::memcpy(dado, &val.inteiro, 8);
            v.sqllen = 8;
            pos += 8;
            break;
        case SQL_DOUBLE:
            std::memcpy(dado, &val.real, 8);
            v.sqllen = 8;
            pos += 8;
            break;
        case SQL_TYPE_DATE: {
            const auto d = static_cast<ISC_DATE>(val.inteiro);
            std::memcpy(dado, &d, sizeof d);
            v.sqllen = sizeof d;
            pos += 8;
            break;
        }
        case SQL_TYPE_TIME: {
            const auto t = static_cast<ISC_TIME>(val.inteiro);
            std::memcpy(dado, &t, sizeof t);
            v.sqllen = sizeof t;
            pos += 8;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts {static_cast<ISC_DATE>(val.inteiro), static_cast<ISC_TIME>(val.real)};
            std::memcpy(dado, &ts, sizeof ts);
            v.sqllen = sizeof ts;
            pos += 8;
            break;
        }
        case SQL_BLOB:
            std::memcpy(dado, &val.blob, sizeof val.blob);
            v.sqllen = sizeof val.blob;
            v.sqlsubtype = 0;
            pos += alinhar(sizeof(ISC_QUAD));
            break;
        default: { // SQL_VARYING
            // A VARCHAR in the buffer is its length in two bytes followed by the text with no
            // terminator. sqllen carries the text's length without those two bytes.
            const auto tam = static_cast<short>(val.bytes.size());
            std::memcpy(dado, &tam, 2);
            std::memcpy(dado + 2, val.bytes.constData(), static_cast<size_t>(tam));
            v.sqllen = tam;
            v.sqlsubtype = val.subtipo;
            pos += alinhar(static_cast<size_t>(tam) + 2);
            break;
        }
        }
    }
}

// Runs the statement once and leaves one of three states: a single row in m_valores, an open
// cursor for proxima(), or neither. A cursor from an earlier run is closed first, because the
// engine refuses to execute a statement whose cursor is open. The precision policy is stored since
// later fetches convert by it.
void Sentenca::executar(isc_tr_handle* tr, const QVariantList& parametros, QSql::NumericalPrecisionPolicy precisao)
{
    if (!m_stmt)
        throw ErroBanco(QStringLiteral("A instrução preparada não existe mais (a conexão foi reaberta)."),
                        QSqlError(QStringLiteral("Statement released"), QString(), QSqlError::StatementError));
    if (m_cursorAberto)
        fecharCursor();
    m_linhaUnica = false;
    m_valores.clear();
    m_precisao = precisao;
    vincular(tr, parametros);
    auto* in = reinterpret_cast<XSQLDA*>(m_areaEntrada.data());
    XSQLDA* entrada = in->sqld > 0 ? in : nullptr;
    auto* out = reinterpret_cast<XSQLDA*>(m_areaSaida.data());
    Status s;
    // Statements of this kind with output columns, such as EXECUTE PROCEDURE with return values,
    // give back their one row with the execution itself. There is no cursor to fetch from, so the
    // row is read into m_valores at once.
    if (m_tipo == isc_info_sql_stmt_exec_procedure && out->sqld > 0) {
        if (isc_dsql_execute2(s.v, tr, &m_stmt, SQL_DIALECT_V6, entrada, out))
            lancar(s, QStringLiteral("Unable to execute query"));
        lerLinha(tr, m_valores);
        m_linhaUnica = true;
        return;
    }
    if (isc_dsql_execute(s.v, tr, &m_stmt, SQL_DIALECT_V6, entrada))
        lancar(s, QStringLiteral("Unable to execute query"));
    if (selecao() && out->sqld > 0) {
        m_cursorAberto = true;
        // A pointer is kept, not the handle's value: proxima() reads the BLOBs of later rows
        // through it, so the caller's handle must outlive the cursor.
        m_trCursor = tr;
    }
}

// Fetches the next row into the shared output buffer and converts it into linha. At the end of the
// rows (status 100) or on an error the cursor is closed; the end returns false and an error
// throws. In both cases linha keeps what it had.
bool Sentenca::proxima(QVariantList& linha)
{
    if (!m_cursorAberto)
        return false;
    Status s;
    auto* out = reinterpret_cast<XSQLDA*>(m_areaSaida.data());
    const ISC_STATUS r = isc_dsql_fetch(s.v, &m_stmt, SQL_DIALECT_V6, out);
    if (r == 100) {
        fecharCursor();
        return false;
    }
    if (r != 0) {
        fecharCursor();
        lancar(s, QStringLiteral("Could not fetch next item"));
    }
    lerLinha(m_trCursor, linha);
    return true;
}

// DSQL_close ends the cursor and keeps the statement prepared for another execution, unlike the
// DSQL_drop in liberar(). Without an open cursor there is no call to the engine.
void Sentenca::fecharCursor()
{
    if (m_cursorAberto && m_stmt) {
        Status s;
        isc_dsql_free_statement(s.v, &m_stmt, DSQL_close);
    }
    m_cursorAberto = false;
}

// Copies the row out of the buffers, BLOB contents included, so linha stays valid after the next
// fetch overwrites them.
void Sentenca::lerLinha(isc_tr_handle* tr, QVariantList& linha)
{
    auto* out = reinterpret_cast<XSQLDA*>(m_areaSaida.data());
    linha.clear();
    linha.reserve(out->sqld);
    for (int i = 0; i < out->sqld; ++i)
        linha.append(converter(i, tr));
}

// Turns the value in the output buffer of column i into a QVariant. The indicator is looked at
// first, because the data area of a null holds nothing meaningful; a null comes back as a null
// variant that still has a type. Numbers are copied with memcpy, and decimals go through
// escalado(): 1234 with scale -2 is 12.34, or the text "12.34" under high precision.
QVariant Sentenca::converter(int i, isc_tr_handle* tr) const
{
    const auto* out = reinterpret_cast<const XSQLDA*>(m_areaSaida.data());
    const XSQLVAR& v = out->sqlvar[i];
    if ((v.sqltype & 1) && *v.sqlind < 0) {
        const QMetaType tipo = tipoQt(v);
        if (tipo.id() == QMetaType::Double) {
            // A missing number with decimals takes the type the precision policy names, as the
            // driver types it.
            switch (m_precisao) {
            case QSql::HighPrecision:
                return QVariant(QMetaType(QMetaType::QString));
            case QSql::LowPrecisionInt32:
                return QVariant(QMetaType(QMetaType::Int));
            case QSql::LowPrecisionInt64:
                return QVariant(QMetaType(QMetaType::LongLong));
            default:
                break;
            }
        }
        return QVariant(tipo);
    }
    const char* p = v.sqldata;
    switch (tipoBase(v.sqltype)) {
    // Text comes as the driver gives it, UTF-8 decoded (the columns of the raw byte set too).
    case SQL_VARYING: {
        short n = 0;
        std::memcpy(&n, p, 2);
        return QString::fromUtf8(p + 2, n);
    }
    case SQL_TEXT:
        // The whole declared width is taken, so the trailing blanks of a CHAR column stay in the
        // string.
        return QString::fromUtf8(p, v.sqllen);
    case SQL_SHORT: {
        short x = 0;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale < 0 ? escalado(x, v.sqlscale, m_precisao) : QVariant(static_cast<int>(x));
    }
    case SQL_LONG: {
        ISC_LONG x = 0;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale < 0 ? escalado(x, v.sqlscale, m_precisao) : QVariant(static_cast<int>(x));
    }
    case SQL_INT64: {
        ISC_INT64 x = 0;
        std::memcpy(&x, p, sizeof x);
        return v.sqlscale < 0 ? escalado(x, v.sqlscale, m_precisao) : QVariant(static_cast<qlonglong>(x));
    }
    case SQL_FLOAT: {
        float x = 0;
        std::memcpy(&x, p, sizeof x);
        return static_cast<double>(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x = 0;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d = 0;
        std::memcpy(&d, p, sizeof d);
        return dataBase().addDays(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t = 0;
        std::memcpy(&t, p, sizeof t);
        // From ten-thousandths of a second back to milliseconds; the last digit is dropped, so
        // 12345 gives 1234 ms.
        return QTime(0, 0).addMSecs(static_cast<int>(t / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts {};
        std::memcpy(&ts, p, sizeof ts);
        return QDateTime(dataBase().addDays(ts.timestamp_date), QTime(0, 0).addMSecs(static_cast<int>(ts.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN*>(p) != 0;
    case SQL_BLOB: {
        ISC_QUAD id {};
        std::memcpy(&id, p, sizeof id);
        return lerBlob(m_banco, tr, id);
    }
    default:
        throw ErroBanco(QStringLiteral("Tipo de coluna não suportado (%1) em %2").arg(v.sqltype).arg(m_sql.left(60)),
                        QSqlError(QStringLiteral("Unsupported column type"), QString(), QSqlError::StatementError));
    }
}

// Adds up the inserted, updated and deleted rows of the last execution; a statement that updated 2
// rows and inserted 1 gives 3. Returns -1 for a select, a released statement or a reply that
// cannot be had.
int Sentenca::linhasAfetadas()
{
    if (!m_stmt || selecao())
        return -1;
    Status s;
    const char pedido[] = {isc_info_sql_records};
    char resposta[64] {};
    if (isc_dsql_sql_info(s.v, &m_stmt, sizeof pedido, pedido, sizeof resposta, resposta) || resposta[0] != isc_info_sql_records)
        return -1;
    int total = 0;
    // After a three-byte header (item code and length) come the counters, each as a code, a
    // two-byte length and a value, up to isc_info_end. The count of selected rows is skipped by
    // the test below.
    const char* p = resposta + 3;
    const char* fim = resposta + sizeof resposta;
    while (p < fim && *p != isc_info_end) {
        const char item = *p++;
        const int n = lerInteiro(p, 2);
        p += 2;
        const int valor = lerInteiro(p, n);
        p += n;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            total += valor;
    }
    return total;
}

// --- SessaoPreparada -----------------------------------------------------------------------------

SessaoPreparada::SessaoPreparada(isc_db_handle banco)
    : m_banco(banco)
{
}

// Makes no call to the engine, as the attachment may be gone by now. To roll back and drop the
// statements properly, liberarTudo() has to run while the attachment is alive.
SessaoPreparada::~SessaoPreparada()
{
    abandonar();
}

void SessaoPreparada::iniciar(bool leitura)
{
    Status s;
    // No parameter block: the same transaction as the driver's (snapshot, read-write, waits
    // for a row another terminal holds). A read-only read-committed one is committed from its
    // start: ending it writes nothing.
    static const char kLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    // A read failure belongs to the transaction in which it happened, so a new one starts with a
    // clear record.
    m_leituraFalhou = false;
    m_falhaLeitura = QSqlError();
    if (leitura ? isc_start_transaction(s.v, &m_tr, 1, &m_banco, short(sizeof kLeitura), kLeitura)
                : isc_start_transaction(s.v, &m_tr, 1, &m_banco, 0, nullptr)) {
        // Zero stands for no transaction: desfazer() then has nothing to roll back.
        m_tr = 0;
        lancar(s, QStringLiteral("Could not start transaction"), QSqlError::TransactionError);
    }
}

// Reads one value in a short transaction of its own, which sees what others have committed even
// when the session's snapshot is older. The first column of the first row is returned, or an
// invalid QVariant when there is no row. The session's own transaction is neither committed nor
// rolled back.
QVariant SessaoPreparada::valorConfirmado(const QString& sql, const QVariantList& parametros)
{
    static const char kLeitura[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    isc_tr_handle tr = 0;
    Status s;
    if (isc_start_transaction(s.v, &tr, 1, &m_banco, short(sizeof kLeitura), kLeitura))
        lancar(s, QStringLiteral("Could not start transaction"), QSqlError::TransactionError);
    QVariant valor;
    std::shared_ptr<Sentenca> sentenca;
    try {
        sentenca = obter(sql);
        // Borrowed for the duration of the call, so that obter() does not give the same statement
        // to someone else.
        sentenca->ocupada = true;
        sentenca->executar(&tr, parametros, QSql::LowPrecisionDouble);
        QVariantList linha;
        if (sentenca->cursor() && sentenca->proxima(linha) && !linha.isEmpty())
            valor = linha.first();
        else if (sentenca->temLinhaUnica() && !sentenca->linhaUnica().isEmpty())
            valor = sentenca->linhaUnica().first();
        // The cursor has to close before this method returns, because the statement keeps a
        // pointer to the local handle tr.
        sentenca->fecharCursor();
        sentenca->ocupada = false;
        ++sentenca->uso;
    } catch (...) {
        if (sentenca) {
            sentenca->fecharCursor();
            sentenca->ocupada = false;
            ++sentenca->uso;
        }
        Status r;
        isc_rollback_transaction(r.v, &tr);
        throw;
    }
    // Read-only and read-committed: ending it writes nothing.
    Status c;
    // The value has already been read, so a failed commit merely falls back to a rollback and does
    // not reach the caller.
    if (isc_commit_transaction(c.v, &tr)) {
        Status r;
        isc_rollback_transaction(r.v, &tr);
    }
    return valor;
}

// Takes back the statements that results still hold, before the transaction ends. Raising uso is
// what cuts those results off: one that borrowed with number 5 finds 6, serve() turns false, and
// it no longer fetches from or closes a statement that may have a new borrower.
void SessaoPreparada::encerrarCursores()
{
    for (auto& lista : m_cache) {
        for (auto& sentenca : lista) {
            if (sentenca->ocupada || sentenca->cursor()) {
                sentenca->fecharCursor();
                sentenca->ocupada = false;
                ++sentenca->uso;
            }
        }
    }
}

// QSqlQuery::next() returns false both at the end of the rows and on an error, so a caller could
// take a cut-off reading for a complete one. Recording the failure here makes confirmar() refuse
// to commit work based on it.
void SessaoPreparada::falhaDeLeitura(const QSqlError& erro)
{
    if (m_leituraFalhou)
        return; // the first failure is the cause; later ones follow from it
    m_leituraFalhou = true;
    m_falhaLeitura = erro;
}

// Commits, unless a read failed during the transaction: then it rolls back and throws the read's
// error. After a normal return the open results are cut off and m_tr is zero.
void SessaoPreparada::confirmar()
{
    if (m_leituraFalhou) {
        const QSqlError erro = m_falhaLeitura;
        desfazer();
        m_leituraFalhou = false;
        throw ErroBanco(erro.databaseText().isEmpty() ? erro.driverText() : erro.databaseText(), erro);
    }
    encerrarCursores();
    Status s;
    // On failure m_tr keeps its handle, so the caller can still end the transaction with
    // desfazer().
    if (isc_commit_transaction(s.v, &m_tr))
        lancar(s, QStringLiteral("Unable to commit transaction"), QSqlError::TransactionError);
    m_tr = 0;
}

// Can be called with no transaction open. The rollback's own status is ignored and the handle is
// forgotten either way. The cached statements stay prepared for the next transaction.
void SessaoPreparada::desfazer()
{
    encerrarCursores();
    if (m_tr) {
        Status s;
        isc_rollback_transaction(s.v, &m_tr);
    }
    m_tr = 0;
}

// Forgets statements and transaction without calling the engine, for an attachment that no longer
// exists. Results may still share ownership of a Sentenca; liberar(false) clears its handle, so a
// later executar() throws instead of using it.
void SessaoPreparada::abandonar()
{
    for (auto& lista : m_cache) {
        for (auto& sentenca : lista) {
            sentenca->liberar(false);
            sentenca->ocupada = false;
            ++sentenca->uso;
        }
    }
    m_cache.clear();
    m_total = 0;
    m_tr = 0;
}

// The counterpart of abandonar() for a live attachment. The order matters: desfazer() closes the
// cursors and ends the transaction first, then the statements are dropped in the engine.
void SessaoPreparada::liberarTudo()
{
    desfazer();
    for (auto& lista : m_cache) {
        for (auto& sentenca : lista) {
            sentenca->liberar(true);
            ++sentenca->uso;
        }
    }
    m_cache.clear();
    m_total = 0;
}

// Returns an idle statement with this exact text, or prepares a new one. Two queries open at once
// with the same text get two statements, which is why the cache keeps a list per text. The caller
// must set ocupada before the next call, or the same statement could be handed out twice.
std::shared_ptr<Sentenca> SessaoPreparada::obter(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        for (auto& s : *it)
            if (!s->ocupada)
                return s;
    }
    // At the limit the idle statements go all at once: with 256 cached and 3 borrowed, 253 are
    // dropped and m_total falls to 3. Borrowed ones stay, so the cache can exceed the limit while
    // more than that are in use.
    if (m_total >= LimiteCache) {
        for (auto i = m_cache.begin(); i != m_cache.end();) {
            i->removeIf([&](const std::shared_ptr<Sentenca>& s) {
                if (s->ocupada)
                    return false;
                s->liberar(true);
                ++s->uso;
                --m_total;
                return true;
            });
            // erase() returns the next position; advancing past an erased entry would use an
            // invalid iterator.
            i = i->isEmpty() ? m_cache.erase(i) : std::next(i);
        }
    }
    // Built before the counters and the cache change, so a text that fails to prepare throws and
    // leaves both as they were.
    auto nova = std::make_shared<Sentenca>(&m_banco, &m_tr, sql);
    ++m_preparos;
    ++m_total;
    m_cache[sql].append(nova);
    return nova;
}

// --- ResultadoPreparado --------------------------------------------------------------------------

ResultadoPreparado::ResultadoPreparado(const QSqlDriver* driver, std::shared_ptr<SessaoPreparada> sessao)
    : QSqlResult(driver)
    , m_sessao(std::move(sessao))
{
}

ResultadoPreparado::~ResultadoPreparado()
{
    soltar();
}

// True while this result is still the borrower: the statement is marked busy and its number is the
// one taken in prepare(). The other methods ask this before touching the statement, since the
// session may have taken it back meanwhile.
bool ResultadoPreparado::serve() const
{
    return m_sentenca && m_sentenca->ocupada && m_sentenca->uso == m_uso;
}

// Returns the statement to the cache with its cursor closed. When serve() is false just the
// reference is dropped, because by then the statement may be serving another result.
void ResultadoPreparado::soltar()
{
    if (serve()) {
        m_sentenca->fecharCursor();
        m_sentenca->ocupada = false;
    }
    m_sentenca.reset();
}

// Borrows a statement for the text from the session. Letting go of the old one first allows the
// same text to get the same statement back. Failures end in lastError() and false, with no
// exception passed on to Qt.
bool ResultadoPreparado::prepare(const QString& sql)
{
    soltar();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_linha.clear();
    m_pendente = false;
    auto sessao = m_sessao.lock();
    if (!sessao || !sessao->aberta()) {
        setLastError(QSqlError(QStringLiteral("Could not prepare statement"), QStringLiteral("Nenhuma transação aberta."),
                               QSqlError::StatementError));
        return false;
    }
    try {
        m_sentenca = sessao->obter(sql);
    } catch (const ErroBanco& e) {
        setLastError(e.erroSql());
        return false;
    }
    m_sentenca->ocupada = true;
    // The new number makes any earlier borrower's copy out of date and is the one this result
    // compares in serve().
    m_uso = ++m_sentenca->uso;
    // A copy, so record() still answers after the statement has gone back to the cache.
    m_registro = m_sentenca->registro();
    return true;
}

// Runs the statement with the bound values. One that returned a single row or no rows goes back to
// the cache straight away; one with a cursor stays borrowed until its rows end, an error, or
// detachFromResultSet(). After a failed execution it also stays borrowed, ready for another
// attempt.
bool ResultadoPreparado::exec()
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_linha.clear();
    m_pendente = false;
    m_afetadas = -1;
    auto sessao = m_sessao.lock();
    if (!serve()) {
        // Run again after its rows were read: the statement goes back to the cache between runs.
        const QString sql = executedQuery();
        if (!prepare(sql))
            return false;
        sessao = m_sessao.lock();
    }
    if (!sessao || !sessao->aberta()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute query"), QStringLiteral("Nenhuma transação aberta."),
                               QSqlError::StatementError));
        return false;
    }
    try {
        m_sentenca->executar(sessao->transacao(), boundValues(), numericalPrecisionPolicy());
        // Read before soltar(), as the count belongs to the statement's last execution and the
        // next borrower may run it again.
        m_afetadas = m_sentenca->linhasAfetadas();
    } catch (const ErroBanco& e) {
        setLastError(e.erroSql());
        return false;
    }
    if (m_sentenca->temLinhaUnica()) {
        m_linha = m_sentenca->linhaUnica();
        // The row is already in m_linha and the statement is about to be given back; this flag
        // makes the first fetchNext() deliver it.
        m_pendente = true;
        setSelect(true);
        soltar();
    } else if (m_sentenca->cursor()) {
        setSelect(true);
    } else {
        setSelect(false);
        soltar();
    }
    setActive(true);
    return true;
}

bool ResultadoPreparado::reset(const QString& sql)
{
    return prepare(sql) && exec();
}

QVariant ResultadoPreparado::data(int i)
{
    return i >= 0 && i < m_linha.size() ? m_linha[i] : QVariant();
}

bool ResultadoPreparado::isNull(int i)
{
    return i < 0 || i >= m_linha.size() || m_linha[i].isNull();
}

// Moves to the next row, whether it is the one kept by exec() or comes from the cursor. At the end
// the row is emptied and the statement returned, while at() stays on the last row delivered. A
// read error also returns false, and it is reported to the session so that confirmar() will not
// commit.
bool ResultadoPreparado::fetchNext()
{
    if (m_pendente) {
        m_pendente = false;
        // at() is negative before the first row, so the first row gets position 0.
        setAt(at() < 0 ? 0 : at() + 1);
        return true;
    }
    if (!serve() || !m_sentenca->cursor()) {
        m_linha.clear();
        return false;
    }
    try {
        if (m_sentenca->proxima(m_linha)) {
            setAt(at() < 0 ? 0 : at() + 1);
            return true;
        }
    } catch (const ErroBanco& e) {
        setLastError(e.erroSql());
        if (auto sessao = m_sessao.lock())
            sessao->falhaDeLeitura(e.erroSql());
    }
    m_linha.clear();
    soltar();
    return false;
}

// There is no way back in a forward-only result, so this works just once, before anything has been
// read.
bool ResultadoPreparado::fetchFirst()
{
    if (at() != QSql::BeforeFirstRow)
        return false;
    return fetchNext();
}

// Accepts the current position, which needs no reading, or the one right after it. At row 3,
// fetch(3) and fetch(4) can succeed, while fetch(2) and fetch(5) return false.
bool ResultadoPreparado::fetch(int i)
{
    if (i == at())
        return at() >= 0;
    if (i != (at() < 0 ? 0 : at() + 1))
        return false; // forward only
    return fetchNext();
}

// Reads forward to the end to find the last row. The copy in ultima is needed because the
// fetchNext() that finds no more rows empties m_linha. With three rows and nothing read yet, the
// position ends at 2; with no rows it stays negative and the result is false.
bool ResultadoPreparado::fetchLast()
{
    if (at() == QSql::AfterLastRow)
        return false;
    QVariantList ultima;
    int posicao = at();
    while (fetchNext()) {
        ultima = m_linha;
        posicao = at();
    }
    if (posicao < 0)
        return false;
    m_linha = ultima;
    setAt(posicao);
    return true;
}

QSqlRecord ResultadoPreparado::record() const
{
    return m_registro;
}

// Reached through QSqlQuery::finish(): the statement becomes available to others before the query
// object is destroyed, and a later exec() borrows one again.
void ResultadoPreparado::detachFromResultSet()
{
    soltar();
}

} // namespace quorel
