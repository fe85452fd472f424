// The base schema (db/migrations/0001_base.sql) checked against the table catalogue (db/catalogo.tsv):
// it loads into a fresh database through isql, and every local table and column the catalogue
// names exists with a type that holds what the catalogue says it holds.
//
// Self-contained on purpose: isql-fb with the embedded engine, nothing from the program's own
// connection or migration code, so a fault in the schema cannot hide behind them.
#include "testsupport/fontes.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

QString arquivoMigracao()
{
    return caminhoFonte(u"/db/migrations/0001_base.sql");
}

// One row of the catalogue (TABLE, COLUMN, TYPE, NOTES).
struct Linha {
    QString tabela;
    QString coluna;
    QString tipo;
    QString notas;
};

// Both table lists hold a name once, in the order the catalogue first gives it. Remote names are
// upper-cased on the way in; local ones stay as written, so they must already match the engine's
// spelling.
struct Catalogo {
    QStringList tabelasLocais;
    QStringList tabelasRemotas;
    QList<Linha> colunas; // local columns only
};

// Failure is told only through erro, which is left untouched on success: the caller passes an
// empty string and tests it afterwards. On failure the returned catalogue is empty.
Catalogo lerCatalogo(QString* erro)
{
    Catalogo c;
    QFile f(caminhoFonte(u"/db/catalogo.tsv"));
    if (!f.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("cannot read ") + f.fileName();
        return c;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool cabecalho = true;
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        // The first line is dropped whatever it holds, so the catalogue must keep its heading row.
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        if (linha.trimmed().isEmpty())
            continue;
        // Empty fields are kept by the split, so a blank one still holds its position. A line with
        // fewer than four fields is passed over without an error.
        const QStringList campos = linha.split(u'\t');
        if (campos.size() < 4)
            continue;
        QString tabela = campos[0];
        if (tabela.startsWith(QStringLiteral("(remote)"))) {
            // The marker "(remote)" is 8 characters long, so "(remote) clientes" becomes
            // "CLIENTES". Only the table name is kept: the columns of remote tables are never
            // compared with the schema.
            tabela = tabela.mid(8).trimmed().toUpper();
            if (!c.tabelasRemotas.contains(tabela))
                c.tabelasRemotas << tabela;
            continue;
        }
        if (!c.tabelasLocais.contains(tabela))
            c.tabelasLocais << tabela;
        // A "*" in the column field registers the table alone. Column names are upper-cased
        // because the engine stores unquoted names that way, and the lookups by name are
        // case-sensitive.
        if (campos[1] != QStringLiteral("*"))
            c.colunas.append({tabela, campos[1].toUpper(), campos[2], campos[3]});
    }
    return c;
}

// What the engine records about one column.
struct InfoColuna {
    int tipo = 0; // RDB$FIELD_TYPE
    int tamanho = 0; // characters, for CHAR/VARCHAR
    // The engine stores the scale as a negative number; the dictionary query turns its sign, so
    // NUMERIC(18,2) gives 2 here.
    int escala = 0; // decimal places (positive)
    int precisao = 0;
    // For a blob, 0 means bytes and 1 means text.
    int subtipo = 0;
    bool notNull = false;
    bool calculada = false;
    QString padrao; // DEFAULT clause as written
};

// The engine's codes in RDB$FIELD_TYPE. The enum is unscoped so that its names compare directly
// with InfoColuna::tipo. NUMERIC and DECIMAL have no entry: they are stored under a numeric code
// such as fbInteger or fbBigint plus a scale, so the code alone does not tell an integer from a
// decimal.
enum : int {
    fbSmallint = 7,
    fbInteger = 8,
    fbFloat = 10,
    fbDate = 12,
    fbTime = 13,
    fbChar = 14,
    fbBigint = 16,
    fbDouble = 27,
    fbTimestamp = 35,
    fbVarchar = 37,
    fbBlob = 261,
};

// Each call starts a process of its own, so nothing passes from one call to the next except what
// was committed to the database file. The object itself holds only two paths.
class Isql {
public:
    explicit Isql(QString banco)
        : m_banco(std::move(banco))
    {
        // The search path comes first, then the usual fixed location. If neither has the program
        // the path stays empty, which is what disponivel() reports.
        m_programa = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (m_programa.isEmpty() && QFile::exists(QStringLiteral("/usr/bin/isql-fb")))
            m_programa = QStringLiteral("/usr/bin/isql-fb");
    }
    bool disponivel() const { return !m_programa.isEmpty(); }

    // Runs a script; returns stdout+stderr, sets ok when isql ended well and reported nothing.
    QString rodar(const QStringList& argumentos, const QByteArray& entrada, bool* ok) const
    {
        QProcess p;
        // Errors and results must arrive in one text, because success is judged below by searching
        // that text for error messages.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_programa, argumentos);
        if (!p.waitForStarted(10000)) {
            *ok = false;
            // The message takes the place of the output, so callers can append it to their own
            // error text as they would what isql printed.
            return QStringLiteral("isql-fb did not start");
        }
        p.write(entrada);
        // isql reads statements until its input ends. Without closing the channel it would keep
        // waiting for more and the call would last until the timeout.
        p.closeWriteChannel();
        p.waitForFinished(240000);
        // The exit code is not enough: without -bail, isql goes on to the next statement after one
        // fails, so the text is searched too. It follows that a query whose result contained
        // either phrase would be counted as failed.
        const QString saida = QString::fromUtf8(p.readAll());
        *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            && !saida.contains(QStringLiteral("Statement failed"))
            && !saida.contains(QStringLiteral("SQLSTATE"));
        return saida;
    }

    bool criarBanco(QString* saida) const
    {
        bool ok = false;
        // The statement goes in through standard input with no database argument, since there is
        // none to attach to yet.
        const QByteArray sql = "CREATE DATABASE '" + m_banco.toUtf8()
            + "' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET UTF8;\n";
        *saida = rodar({QStringLiteral("-q")}, sql, &ok);
        // Success also requires the file to be at the path later calls will open.
        if (!ok || !QFile::exists(m_banco))
            return false;
        // A throw-away database: without forced writes each DDL commit does not wait for the disk.
        const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        // Only speed depends on this step. If gfix is missing, or does not do its work, the
        // database is still usable and the result is still true.
        if (!gfix.isEmpty()) {
            QProcess p;
            p.start(gfix, {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"), QStringLiteral("masterkey"), m_banco});
            p.waitForFinished(30000);
        }
        return true;
    }

    bool rodarArquivo(const QString& arquivo, QString* saida) const
    {
        // With -bail the load stops at the first refused statement, so the output ends near the
        // cause instead of listing the errors that follow from it. The script comes from -i, hence
        // the empty standard input.
        bool ok = false;
        *saida = rodar({QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                        QStringLiteral("masterkey"), QStringLiteral("-i"), arquivo, m_banco},
                       QByteArray(), &ok);
        return ok;
    }

    // One text value per result row (the query must select a single text expression).
    std::optional<QStringList> linhas(const QString& sql, QString* saida) const
    {
        bool ok = false;
        // The closing semicolon is added here, so sql comes without one. It may hold several
        // statements separated by semicolons; they run in the same session, and the COMMIT makes
        // what they wrote permanent for later calls.
        const QByteArray script = "SET HEADING OFF;\nSET LIST OFF;\n" + sql.toUtf8() + ";\nCOMMIT;\n";
        *saida = rodar({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                        QStringLiteral("SYSDBA"), QStringLiteral("-password"), QStringLiteral("masterkey"), m_banco},
                       script, &ok);
        // No value means the run failed; an empty list means it worked and gave no rows. Callers
        // must keep the two apart.
        if (!ok)
            return std::nullopt;
        QStringList r;
        // isql pads values to the column's width and puts blank lines around the rows, hence the
        // trimming. As a result a row holding an empty text disappears, and a value with a line
        // break in it becomes several entries.
        for (const QString& l : saida->split(u'\n')) {
            const QString t = l.trimmed();
            if (!t.isEmpty())
                r << t;
        }
        return r;
    }

private:
    QString m_banco;
    QString m_programa;
};

// The schema is built once for the whole suite: loading ~140 tables takes a few seconds.
class SchemaBase : public ::testing::Test {
protected:
    // Everything the tests share. An empty erro means that the database was built and the
    // dictionary read; otherwise the remaining members may be unfilled, and isql may be null.
    struct Estado {
        QTemporaryDir dir;
        std::unique_ptr<Isql> isql;
        Catalogo catalogo;
        QString erro;
        QSet<QString> tabelas; // user tables
        QHash<QString, InfoColuna> colunas; // "TABLE.COLUMN"
        QSet<QString> geradores;
        QHash<QString, QStringList> chaves; // table -> primary-key columns
    };
    // Owned by the suite: created before its first test, deleted after its last. All tests read
    // the same database, so a row or generator value one of them commits is seen by those that run
    // later.
    static inline Estado* s = nullptr;

    // The steps depend on each other, so the first that fails records its reason in erro and ends
    // the preparation. SetUp then makes each test fail with that reason.
    static void SetUpTestSuite()
    {
        s = new Estado;
        s->catalogo = lerCatalogo(&s->erro);
        if (!s->erro.isEmpty())
            return;
        const QString banco = s->dir.filePath(QStringLiteral("schema.fdb"));
        s->isql = std::make_unique<Isql>(banco);
        if (!s->isql->disponivel()) {
            // A machine without isql makes the tests fail rather than skip, so the schema cannot
            // go unchecked unnoticed.
            s->erro = QStringLiteral("isql-fb not found");
            return;
        }
        QString saida;
        if (!s->isql->criarBanco(&saida)) {
            s->erro = QStringLiteral("creating the database failed:\n") + saida;
            return;
        }
        if (!s->isql->rodarArquivo(arquivoMigracao(), &saida)) {
            s->erro = QStringLiteral("the migration did not load:\n") + saida;
            return;
        }
        lerDicionario();
    }

    static void TearDownTestSuite()
    {
        // Deleting the state also deletes the temporary directory with the database in it.
        delete s;
        s = nullptr;
    }

    static void lerDicionario()
    {
        QString saida;
        // Names are trimmed because the dictionary pads them with blanks. Only system relations
        // are filtered out, so a view added to the schema would be counted as a table here.
        const auto tabelas = s->isql->linhas(QStringLiteral(
                                                 "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                                             &saida);
        // One line per column, ten fields joined by "|", read by position below: a change in their
        // order must be made in both places. COALESCE is needed because joining a NULL makes the
        // whole line NULL. The default comes last since it is free text that may itself contain
        // the separator. Type and size come from RDB$FIELDS, where the engine keeps the domain
        // behind each column.
        const auto colunas = s->isql->linhas(QStringLiteral(
                                                 "SELECT TRIM(RF.RDB$RELATION_NAME) || '|' || TRIM(RF.RDB$FIELD_NAME) || '|' || F.RDB$FIELD_TYPE"
                                                 " || '|' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || '|' || COALESCE(-F.RDB$FIELD_SCALE, 0)"
                                                 " || '|' || COALESCE(F.RDB$FIELD_PRECISION, 0) || '|' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0)"
                                                 " || '|' || COALESCE(RF.RDB$NULL_FLAG, 0) || '|' || IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1)"
                                                 " || '|' || COALESCE(CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(400)), '')"
                                                 " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                                                 " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                                                 " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
                                             &saida);
        const auto geradores = s->isql->linhas(QStringLiteral(
                                                   "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                                               &saida);
        // One line per key column, in no fixed order, so the columns of a composite key may be
        // listed differently from their declaration.
        const auto chaves = s->isql->linhas(QStringLiteral(
                                                "SELECT TRIM(RC.RDB$RELATION_NAME) || '|' || TRIM(S.RDB$FIELD_NAME)"
                                                " FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME"
                                                " WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                                            &saida);
        // One failed query is enough to give up: a partly filled dictionary would make the tests
        // report tables or columns as missing when they were only not read.
        if (!tabelas || !colunas || !geradores || !chaves) {
            s->erro = QStringLiteral("reading the dictionary failed:\n") + saida;
            return;
        }
        for (const QString& t : *tabelas)
            s->tabelas.insert(t);
        for (const QString& l : *colunas) {
            const QStringList c = l.split(u'|');
            // A line with fewer than ten fields is not a column record; the rest of a default
            // written over several lines can arrive like that.
            if (c.size() < 10)
                continue;
            InfoColuna i;
            i.tipo = c[2].toInt();
            i.tamanho = c[3].toInt();
            i.escala = c[4].toInt();
            i.precisao = c[5].toInt();
            i.subtipo = c[6].toInt();
            i.notNull = c[7].toInt() != 0;
            i.calculada = c[8].toInt() != 0;
            // Puts back the separators a default contained: if it held "|", the split cut it into
            // fields 9, 10 and so on.
            i.padrao = c.mid(9).join(u'|');
            s->colunas.insert(c[0] + u'.' + c[1], i);
        }
        for (const QString& g : *geradores)
            s->geradores.insert(g);
        for (const QString& l : *chaves) {
            const QStringList c = l.split(u'|');
            if (c.size() == 2)
                s->chaves[c[0]] << c[1];
        }
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use s->isql
        // and the dictionary without checking them.
        ASSERT_TRUE(s->erro.isEmpty()) << s->erro.toStdString();
    }

    // The catalogue may name engine tables, which the dictionary query leaves out; without this
    // test they would be reported as missing.
    static bool ehSistema(const QString& tabela) { return tabela.startsWith(QStringLiteral("RDB$")); }

    static bool ehChave(const Linha& l)
    {
        // The type field may hold several phrases separated by "|", and one of them naming a key
        // is enough: "integer | key part" counts.
        for (const QString& alt : l.tipo.split(u'|')) {
            const QString a = alt.trimmed().toLower();
            if (a.startsWith(QStringLiteral("key")) || a.contains(QStringLiteral("key part")))
                return true;
        }
        return false;
    }

    static bool naoGravada(const Linha& l)
    {
        // The match is case-sensitive and the second phrase includes its colon, so a note saying
        // "not stored" without one leaves the column expected in the schema.
        return l.notas.contains(QStringLiteral("never stored")) || l.notas.contains(QStringLiteral("not stored:"));
    }

    // The scale has to be looked at because a NUMERIC(9,2) has the code of an INTEGER; with scale
    // 2 it is not an integer here.
    static bool ehInteiro(int tipo, int escala) { return (tipo == fbSmallint || tipo == fbInteger || tipo == fbBigint) && escala == 0; }

    // Text query with an isql of its own; fails the test on error.
    static QStringList consultar(const QString& sql)
    {
        QString saida;
        const auto r = s->isql->linhas(sql, &saida);
        // This does not stop the test, and a failure gives an empty list, so callers check the
        // size before taking an element.
        EXPECT_TRUE(r.has_value()) << saida.toStdString();
        return r.value_or(QStringList());
    }
};

TEST_F(SchemaBase, CriaTodasAsTabelasLocaisEApenasElas)
{
    // A floor against a catalogue that was misread: with few or no tables the loops below would
    // pass without checking much.
    ASSERT_GT(s->catalogo.tabelasLocais.size(), 100);
    QStringList faltando;
    QSet<QString> esperadas;
    for (const QString& t : s->catalogo.tabelasLocais) {
        if (ehSistema(t))
            continue;
        esperadas.insert(t);
        if (!s->tabelas.contains(t))
            faltando << t;
    }
    EXPECT_TRUE(faltando.isEmpty()) << "missing tables: " << faltando.join(u' ').toStdString();

    QStringList sobrando;
    // The comparison the other way round: a table the schema creates must also be in the
    // catalogue, so adding one means updating both.
    for (const QString& t : std::as_const(s->tabelas))
        if (!esperadas.contains(t))
            sobrando << t;
    EXPECT_TRUE(sobrando.isEmpty()) << "tables not in the catalogue: " << sobrando.join(u' ').toStdString();

    // Tables of the remote services are not created locally, unless a local table shares the name.
    for (const QString& r : s->catalogo.tabelasRemotas) {
        if (!esperadas.contains(r)) {
            EXPECT_FALSE(s->tabelas.contains(r)) << r.toStdString();
        }
    }
}

TEST_F(SchemaBase, CriaTodasAsColunasDoCatalogo)
{
    ASSERT_GT(s->catalogo.colunas.size(), 1000);
    QStringList faltando;
    QStringList gravadasIndevidamente;
    for (const Linha& l : std::as_const(s->catalogo.colunas)) {
        if (ehSistema(l.tabela))
            continue;
        const QString nome = l.tabela + u'.' + l.coluna;
        // For these the test is reversed: the column must not exist. One the engine computes is
        // listed in the dictionary like any other and would be reported too.
        if (naoGravada(l)) {
            if (s->colunas.contains(nome))
                gravadasIndevidamente << nome;
            continue;
        }
        if (!s->colunas.contains(nome))
            faltando << nome;
    }
    EXPECT_TRUE(faltando.isEmpty()) << faltando.size() << " missing columns: " << faltando.join(u' ').toStdString();
    EXPECT_TRUE(gravadasIndevidamente.isEmpty())
        << "screen-calculated values stored: " << gravadasIndevidamente.join(u' ').toStdString();
}

TEST_F(SchemaBase, ChavesPrimariasSeguemOCatalogoENotNullSoNasChaves)
{
    QHash<QString, QStringList> chavesCatalogo;
    for (const Linha& l : std::as_const(s->catalogo.colunas))
        if (!ehSistema(l.tabela) && ehChave(l))
            chavesCatalogo[l.tabela] << l.coluna;

    // Checks one direction only: each key column of the catalogue must be in the primary key,
    // while further columns in that key are not refused here.
    for (auto it = chavesCatalogo.cbegin(); it != chavesCatalogo.cend(); ++it) {
        const QStringList& chaves = s->chaves.value(it.key());
        for (const QString& c : it.value())
            EXPECT_TRUE(chaves.contains(c)) << it.key().toStdString() << "." << c.toStdString() << " not in the primary key";
    }
    // Rows are filled in steps: only key columns refuse NULL.
    for (auto it = s->colunas.cbegin(); it != s->colunas.cend(); ++it) {
        if (!it.value().notNull)
            continue;
        // The map's key is "TABLE.COLUMN"; section 0 is the table and everything after the first
        // dot is the column.
        const QString tabela = it.key().section(u'.', 0, 0);
        const QString coluna = it.key().section(u'.', 1);
        EXPECT_TRUE(s->chaves.value(tabela).contains(coluna)) << it.key().toStdString() << " is NOT NULL outside the key";
    }
    // The special keys: the terminal row is found by the computer name, the ICMS table by the origin state.
    EXPECT_EQ(s->chaves.value(QStringLiteral("VENDAS_TERMINAIS")), QStringList {QStringLiteral("NOME")});
    EXPECT_EQ(s->colunas.value(QStringLiteral("VENDAS_TERMINAIS.NOME")).tipo, fbVarchar);
    // Comparing whole lists also proves that the key has no second column.
    EXPECT_EQ(s->chaves.value(QStringLiteral("TABELA_ICMS")), QStringList {QStringLiteral("ORIGEM")});
}

TEST_F(SchemaBase, CadaChaveInteiraTemSeuGerador)
{
    for (auto it = s->chaves.cbegin(); it != s->chaves.cend(); ++it) {
        // A composite key is not handed out by a generator of its own, so it is passed over.
        if (it.value().size() != 1)
            continue;
        const InfoColuna c = s->colunas.value(it.key() + u'.' + it.value().first());
        // Text keys, such as VENDAS_TERMINAIS.NOME, are given by the program or the user and need
        // no generator.
        if (!ehInteiro(c.tipo, c.escala)) {
            continue;
        }
        EXPECT_TRUE(s->geradores.contains(QStringLiteral("GEN_") + it.key())) << "no GEN_" << it.key().toStdString();
    }
    for (const QString& g : std::as_const(s->geradores)) {
        // Fatal because the next line cuts the 4-character prefix blindly: GEN_VENDAS_MASTER must
        // leave VENDAS_MASTER, the name of a table.
        ASSERT_TRUE(g.startsWith(QStringLiteral("GEN_"))) << g.toStdString();
        EXPECT_TRUE(s->tabelas.contains(g.mid(4))) << g.toStdString() << " names no table";
    }
    // Generators start empty and hand out increasing numbers.
    const QStringList v = consultar(QStringLiteral(
        "SELECT NEXT VALUE FOR GEN_VENDAS_MASTER || '|' || NEXT VALUE FOR GEN_VENDAS_MASTER FROM RDB$DATABASE"));
    // Generators stand outside transactions, so the two numbers stay used in the shared database:
    // a later test asking this one for its next value would get 3.
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v.first(), QStringLiteral("1|2"));
}

// The largest text size and decimal scale any phrase of the catalogue states for a column.
struct Declarado {
    int tamanhoTexto = 0;
    // Starts at -1 because 0 is a scale the catalogue can state; for the text size, 0 serves as
    // "none stated".
    int escala = -1;
    bool memo = false;
    bool data = false;
    bool hora = false;
    bool carimbo = false;
};

// Reads the phrases separated by "|" one by one and gathers them into one result, keeping the
// largest numbers: "text 20 | varchar(40)" gives 40. Flags from different phrases can be set
// together, and the caller decides which one rules.
Declarado declarado(const QString& tipo)
{
    // Takes the first number after a text word, with or without brackets: "key text 20" gives 20
    // and "varchar(40)" gives 40. The number must be followed by a blank, a comma or the end,
    // otherwise the phrase states no size.
    static const QRegularExpression texto(
        QStringLiteral(R"(^(?:key\s+)?(?:text|varchar|string|char|fixed)\b[^0-9]*?\(?\s*(\d+)\s*\)?(?:\s|,|$))"));
    // A phrase that is only a size, such as "(30)", counts as a text size as well.
    static const QRegularExpression soTamanho(QStringLiteral(R"(^\((\d+)\)$)"));
    // Captures the second number, the decimal places: "decimal(15,4)" gives 4 and "numeric 18,2"
    // gives 2.
    static const QRegularExpression decimal(
        QStringLiteral(R"(^(?:decimal|numeric|num|dec)\s*\(?\s*\d+\s*,\s*(\d+)\s*\)?)"));
    Declarado d;
    for (const QString& alt : tipo.split(u'|')) {
        // Lower-cased here because the patterns above are written in lower case and are
        // case-sensitive.
        const QString a = alt.trimmed().toLower();
        if (a.contains(QStringLiteral("decimal")) && a.startsWith(QStringLiteral("text")))
            continue; // "text (decimal point)": a text holding a number
        if (auto m = texto.match(a); m.hasMatch())
            d.tamanhoTexto = std::max(d.tamanhoTexto, m.captured(1).toInt());
        else if (auto m2 = soTamanho.match(a); m2.hasMatch())
            d.tamanhoTexto = std::max(d.tamanhoTexto, m2.captured(1).toInt());
        if (auto m = decimal.match(a); m.hasMatch())
            d.escala = std::max(d.escala, m.captured(1).toInt());
        if (a == QStringLiteral("memo") || a.contains(QStringLiteral("blob")))
            d.memo = true;
        if (a.startsWith(QStringLiteral("date")))
            d.data = true;
        // Must be tested before "time", since "timestamp" begins with the same letters and would
        // otherwise be taken for a time of day.
        if (a.startsWith(QStringLiteral("timestamp")))
            d.carimbo = true;
        else if (a.startsWith(QStringLiteral("time")))
            d.hora = true;
    }
    return d;
}

TEST_F(SchemaBase, TiposComportamOQueOCatalogoDeclara)
{
    int conferidas = 0;
    for (const Linha& l : std::as_const(s->catalogo.colunas)) {
        // A missing column is left to the test that looks for all of them. Computed columns are
        // skipped because their type follows from their expression, not from a declaration.
        const auto it = s->colunas.constFind(l.tabela + u'.' + l.coluna);
        if (it == s->colunas.cend() || it->calculada)
            continue;
        const std::string nome = QString(l.tabela + u'.' + l.coluna).toStdString();
        const Declarado d = declarado(l.tipo);
        const InfoColuna& c = *it;
        // A memo phrase outranks a text size: if the catalogue gives both for one column, it must
        // be a blob and the size is not compared.
        if (d.memo) {
            EXPECT_EQ(c.tipo, fbBlob) << nome;
            // Pictures and key files are bytes: a text blob would transliterate them.
            static const QRegularExpression bytes(QStringLiteral(R"(\b(pictures?|photo|bitmap|logo|bytes)\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (bytes.match(l.notas).hasMatch() || l.tipo.contains(QStringLiteral("picture"))
                || l.coluna == QStringLiteral("FOTO")) {
                EXPECT_EQ(c.subtipo, 0) << nome << " holds bytes but is a text blob";
            } else {
                EXPECT_EQ(c.subtipo, 1) << nome;
            }
            ++conferidas;
        } else if (d.tamanhoTexto > 0) {
            EXPECT_TRUE(c.tipo == fbVarchar || c.tipo == fbChar) << nome << " type " << c.tipo;
            // Wider is accepted, narrower is not: for a declared 40, VARCHAR(60) passes and
            // VARCHAR(30) would cut values. Sizes are in characters, not bytes.
            EXPECT_GE(c.tamanho, d.tamanhoTexto) << nome;
            ++conferidas;
        }
        // Checked in addition to the text size, not instead of it, so one column can add two to
        // the count.
        if (d.escala >= 0) {
            EXPECT_GE(c.escala, d.escala) << nome;
            ++conferidas;
        }
        // A timestamp phrase rules over date and time. When the phrases name both a date and a
        // time but no timestamp, the type is left unchecked.
        if (d.carimbo) {
            EXPECT_EQ(c.tipo, fbTimestamp) << nome;
        } else if (d.data && !d.hora) {
            EXPECT_EQ(c.tipo, fbDate) << nome;
        } else if (d.hora && !d.data) {
            EXPECT_EQ(c.tipo, fbTime) << nome;
        }
    }
    EXPECT_GT(conferidas, 1000); // the phrases were understood, not skipped
}

TEST_F(SchemaBase, FlagsSaoUmaLetraComOPadraoDeclarado)
{
    // Applied to the notes in their original case: "default" in lower case, then a capital S or N
    // in single or double quotes.
    static const QRegularExpression padrao(QStringLiteral(R"(default\s+['"]([SN])['"])"));
    for (const Linha& l : std::as_const(s->catalogo.colunas)) {
        const QString t = l.tipo.toLower();
        if (!t.contains(QStringLiteral("flag")) && !t.contains(QStringLiteral("'s'/'n'")))
            continue;
        const auto it = s->colunas.constFind(l.tabela + u'.' + l.coluna);
        // Fatal because the iterator is read right below; a flag column missing from the schema
        // ends the test here.
        ASSERT_NE(it, s->colunas.cend()) << l.tabela.toStdString() << "." << l.coluna.toStdString();
        const std::string nome = QString(l.tabela + u'.' + l.coluna).toStdString();
        EXPECT_EQ(it->tipo, fbChar) << nome;
        EXPECT_EQ(it->tamanho, 1) << nome;
        // Where every note agrees on the default letter, the column carries it.
        QSet<QString> letras;
        for (auto m = padrao.globalMatch(l.notas); m.hasNext();)
            letras.insert(m.next().captured(1));
        // The set merges repeats: 'S' noted twice leaves one letter and is checked, while 'S' and
        // 'N' together, or no default at all, leave the column's default unchecked.
        if (letras.size() == 1) {
            // Compared with the clause exactly as the schema's source has it, so "default 'S'" in
            // lower case or with a second blank would fail although it means the same.
            EXPECT_EQ(it->padrao, QString(QStringLiteral("DEFAULT '") + *letras.cbegin() + u'\'')) << nome;
        }
    }
}

TEST_F(SchemaBase, TabelaIcmsTemUmaColunaPorEstadoDeDestino)
{
    const QStringList estados = QStringLiteral(
                                    "AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE P_I PR RJ RN RO RR RS SC SE SP T_O")
                                    .split(u' ');
    for (const QString& uf : estados) {
        const auto it = s->colunas.constFind(QStringLiteral("TABELA_ICMS.") + uf);
        ASSERT_NE(it, s->colunas.cend()) << uf.toStdString();
        // A scale of at least 2 also rules out a plain integer column, whose scale is 0.
        EXPECT_GE(it->escala, 2) << uf.toStdString();
    }
    // The list above uses P_I and T_O; the plain spellings must not exist beside them, or one
    // state would have two columns.
    EXPECT_FALSE(s->colunas.contains(QStringLiteral("TABELA_ICMS.PI")));
    EXPECT_FALSE(s->colunas.contains(QStringLiteral("TABELA_ICMS.TO")));
}

TEST_F(SchemaBase, LinhaGravadaAosPoucosRecebePadroesECalculados)
{
    // A company row written with its key only: the flags take their defaults, accents survive.
    const QStringList r = consultar(QStringLiteral(
        "INSERT INTO EMPRESA (CODIGO) VALUES (1);\n"
        "INSERT INTO LAUDO (CODIGO) VALUES (1);\n"
        "INSERT INTO CONTAS_MOVIMENTO (CODIGO, ENTRADA, SAIDA, TROCA) VALUES (1, 100.50, 30.25, 5);\n"
        "INSERT INTO VENDAS_FPG (CODIGO, VALOR, TROCO) VALUES (1, 50, 7.5);\n"
        "INSERT INTO VENDAS_TERMINAIS (NOME) VALUES ('CAIXA-01');\n"
        "SELECT E.USA_PDV || '|' || E.FARMACIA || '|' || L.INSETOS || '|' || CM.SALDO || '|' || F.TOTAL"
        " FROM EMPRESA E, LAUDO L, CONTAS_MOVIMENTO CM, VENDAS_FPG F"));
    // The INSERTs print no rows, so only the SELECT's line is expected. Its four tables are joined
    // without a condition, which gives one row only while each holds one. The rows are committed
    // to the shared database, so another test must not insert the same keys.
    ASSERT_EQ(r.size(), 1);
    const QStringList v = r.first().split(u'|');
    // Also catches a missing default: a NULL in any of the five would make the whole joined text
    // NULL, leaving one field instead of five.
    ASSERT_EQ(v.size(), 5) << r.first().toStdString();
    EXPECT_EQ(v[0], QStringLiteral("S"));
    EXPECT_EQ(v[1], QStringLiteral("N"));
    // The accented letter passes only if the script was loaded, and this query read, in the same
    // character set as the text was written.
    EXPECT_EQ(v[2], QStringLiteral("NÃO"));
    // Computed by the engine from the inserted row: 100.50 - 30.25 - 5 = 65.25, so TROCA is
    // subtracted as SAIDA is.
    EXPECT_DOUBLE_EQ(v[3].toDouble(), 65.25);
    // The amount less the change: 50 - 7.5 = 42.5.
    EXPECT_DOUBLE_EQ(v[4].toDouble(), 42.5);
}

} // namespace
