// Transactions whose statements are prepared once per connection: the values read and written
// are the driver's, a statement text is prepared once across transactions, and the behaviour of
// Conexao (nesting, conflicts, lost links, errors) is the same as through the driver.
#include "db/conexao.h"
#include "db/dataset.h"
#include "testsupport/testdatabase.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;

namespace {

constexpr auto Preparadas = ModoTransacao::Preparadas;

struct Tipos {
    teste::BancoTeste banco;
    Tipos()
    {
        Conexao& c = banco.conexao();
        c.executar(QStringLiteral(
            "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, PEQ SMALLINT, INT_ INTEGER, GRANDE BIGINT, "
            "DIN NUMERIC(18,2), QTD NUMERIC(18,3), PRECO NUMERIC(15,4), CURTO NUMERIC(9,3), MINI NUMERIC(4,1), "
            "DUPLO DOUBLE PRECISION, REAL_ FLOAT, DIA DATE, HORA TIME, MOMENTO TIMESTAMP, "
            "FLAG CHAR(1) CHARACTER SET WIN1252, CODIGO CHAR(6), NOME VARCHAR(40) CHARACTER SET WIN1252, "
            "UNI VARCHAR(20) CHARACTER SET UTF8, BRUTO VARCHAR(8) CHARACTER SET OCTETS, "
            "FOTO BLOB SUB_TYPE 0, TEXTO BLOB SUB_TYPE 1, ATIVO BOOLEAN)"));
    }
};

// The columns of TIPOS after ID, in order, and a row of values for them.
const char* const Colunas = "PEQ, INT_, GRANDE, DIN, QTD, PRECO, CURTO, MINI, DUPLO, REAL_, DIA, HORA, MOMENTO, FLAG, CODIGO, "
                            "NOME, UNI, BRUTO, FOTO, TEXTO, ATIVO";

QVariantList linhaCheia()
{
    return {-7, 2147483000, Q_INT64_C(9000000000123), QStringLiteral("-1234.56"), QStringLiteral("2.125"),
            QStringLiteral("8.4999"), QStringLiteral("123456.789"), QStringLiteral("-99.5"), 0.1 + 0.2, 1.5,
            QDate(2024, 2, 29), QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(8, 5, 3, 40)),
            QStringLiteral("S"), QStringLiteral("AB"), QStringLiteral("Pão de açúcar – nº 5"), QStringLiteral("ünï €"),
            QByteArray("\x01\x02\xff", 3), QByteArray("\x89PNG\r\n\x00\x1a", 8), QStringLiteral("Observação longa ç"),
            true};
}

QVariantList linhaNula()
{
    QVariantList v;
    for (int i = 0; i < 21; ++i)
        v << QVariant();
    return v;
}

void inserir(Conexao& c, int id, const QVariantList& valores)
{
    QVariantList p {id};
    p += valores;
    c.executar(QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(QLatin1String(Colunas)),
               p);
}

struct Lido {
    QList<QVariantList> linhas;
    QSqlRecord registro;
};

Lido ler(Conexao& c, QSql::NumericalPrecisionPolicy precisao = QSql::LowPrecisionDouble)
{
    Lido l;
    QSqlQuery q = c.executar(QStringLiteral("SELECT ID, %1 FROM TIPOS ORDER BY ID").arg(QLatin1String(Colunas)),
                             [&](QSqlQuery& qq) { qq.setNumericalPrecisionPolicy(precisao); });
    l.registro = q.record();
    while (q.next()) {
        QVariantList v;
        for (int i = 0; i < l.registro.count(); ++i)
            v << q.value(i);
        l.linhas << v;
    }
    return l;
}

void compararLeituras(const Lido& driver, const Lido& nativo)
{
    ASSERT_EQ(driver.linhas.size(), nativo.linhas.size());
    ASSERT_EQ(driver.registro.count(), nativo.registro.count());
    for (int c = 0; c < driver.registro.count(); ++c) {
        const QSqlField a = driver.registro.field(c), b = nativo.registro.field(c);
        EXPECT_EQ(a.name(), b.name());
        EXPECT_EQ(a.metaType(), b.metaType()) << a.name().toStdString();
        EXPECT_EQ(a.precision(), b.precision()) << a.name().toStdString();
        // Readers tell a fixed-length text (padded to its width) by the engine's type.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        EXPECT_EQ(a.typeID(), b.typeID()) << a.name().toStdString();
        QT_WARNING_POP
    }
    for (int r = 0; r < driver.linhas.size(); ++r) {
        for (int c = 0; c < driver.registro.count(); ++c) {
            const QVariant& a = driver.linhas[r][c];
            const QVariant& b = nativo.linhas[r][c];
            const std::string onde = QStringLiteral("linha %1 coluna %2").arg(r).arg(driver.registro.fieldName(c)).toStdString();
            EXPECT_EQ(a.typeId(), b.typeId()) << onde << ": " << a.typeName() << " / " << b.typeName();
            EXPECT_EQ(a.isNull(), b.isNull()) << onde;
            EXPECT_EQ(a, b) << onde << ": " << a.toString().toStdString() << " / " << b.toString().toStdString();
        }
    }
}

} // namespace

// What the driver reads, the prepared path reads the same (type, nullness and value), for every
// column type the program uses; and what it writes, the driver reads back as it wrote it itself.
TEST(Preparadas, LeEGravaComoODriver)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    inserir(c, 1, linhaCheia());
    inserir(c, 2, linhaNula());
    {
        Transacao tr(c, Preparadas);
        ASSERT_TRUE(c.transacaoPreparada());
        inserir(c, 11, linhaCheia());
        inserir(c, 12, linhaNula());
        tr.commit();
    }
    for (auto precisao : {QSql::LowPrecisionDouble, QSql::HighPrecision}) {
        const Lido driver = ler(c, precisao);
        ASSERT_EQ(driver.linhas.size(), 4);
        Lido nativo;
        c.emTransacao([&] { nativo = ler(c, precisao); }, 1, Preparadas);
        compararLeituras(driver, nativo);
        // Rows 11 and 12 (written through the prepared path) read as 1 and 2 did.
        for (int col = 1; col < driver.registro.count(); ++col) {
            EXPECT_EQ(driver.linhas[0][col], driver.linhas[2][col]) << driver.registro.fieldName(col).toStdString();
            EXPECT_EQ(driver.linhas[1][col], driver.linhas[3][col]) << driver.registro.fieldName(col).toStdString();
        }
    }
    // Exact decimals both ways.
    EXPECT_EQ(c.valor(QStringLiteral("SELECT CAST(PRECO AS VARCHAR(20)) FROM TIPOS WHERE ID = 11")).toString(), QStringLiteral("8.4999"));
    EXPECT_EQ(c.valor(QStringLiteral("SELECT CAST(DIN AS VARCHAR(20)) FROM TIPOS WHERE ID = 11")).toString(), QStringLiteral("-1234.56"));
}

// A dataset gives a fixed-length text as it was stored, without the blanks that pad it to the
// column's width, whichever way the statement reached the database.
TEST(Preparadas, DatasetDaTextoFixoSemOsBrancos)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    inserir(c, 1, linhaCheia());
    const auto lerFixos = [&c]() -> QString {
        Dataset d(c);
        d.setSql(QStringLiteral("SELECT FLAG, CODIGO FROM TIPOS WHERE ID = :ID"));
        d.setParametro(QStringLiteral("ID"), 1);
        d.abrir();
        return d.texto(QStringLiteral("FLAG")) + u'|' + d.texto(QStringLiteral("CODIGO")) + u'|';
    };
    // The prepared path first: what is known of a statement's columns is kept after its first run.
    QString nativo;
    c.emTransacao([&] { nativo = lerFixos(); }, 1, Preparadas);
    EXPECT_EQ(nativo, QStringLiteral("S|AB|"));
    EXPECT_EQ(lerFixos(), QStringLiteral("S|AB|"));
}

// A statement text is prepared once per connection, however many transactions run it; two
// readings of the same text at once each get their own statement.
TEST(Preparadas, CadaTextoEhPreparadoUmaVezPorConexao)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    const auto operacao = [&](int id) {
        c.emTransacao([&] {
            c.executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (?, ?)"), {id, QStringLiteral("1.10")});
            c.executar(QStringLiteral("UPDATE TIPOS SET DIN = DIN + ? WHERE ID = ?"), {QStringLiteral("0.01"), id});
            EXPECT_EQ(c.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = ?"), {id}).toDouble(), 1.11);
        },
                      5, Preparadas);
    };
    operacao(1);
    const int depoisDaPrimeira = c.preparosNativos();
    EXPECT_EQ(depoisDaPrimeira, 3);
    for (int id = 2; id <= 30; ++id)
        operacao(id);
    EXPECT_EQ(c.preparosNativos(), depoisDaPrimeira);

    // The same query inside its own loop: the outer cursor keeps its place.
    int pares = 0;
    c.emTransacao([&] {
        QSqlQuery fora = c.executar(QStringLiteral("SELECT ID FROM TIPOS WHERE ID <= ? ORDER BY ID"), {3});
        while (fora.next()) {
            QSqlQuery dentro = c.executar(QStringLiteral("SELECT ID FROM TIPOS WHERE ID <= ? ORDER BY ID"), {3});
            while (dentro.next())
                ++pares;
        }
    },
                  1, Preparadas);
    EXPECT_EQ(pares, 9);
}

// Named parameters, rows counted, RETURNING, a query left open when the transaction ends, a
// refused statement that leaves the rest of the transaction standing.
TEST(Preparadas, ComportamentoDasConsultas)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    for (int id = 1; id <= 3; ++id)
        inserir(c, id, linhaCheia());

    QSqlQuery aberta;
    {
        Transacao tr(c, Preparadas);
        QSqlQuery u = c.executar(QStringLiteral("UPDATE TIPOS SET QTD = :Q WHERE ID >= :ID"), [](QSqlQuery& q) {
            q.bindValue(QStringLiteral(":ID"), 2);
            q.bindValue(QStringLiteral(":Q"), QStringLiteral("4.500"));
        });
        EXPECT_EQ(u.numRowsAffected(), 2);
        QSqlQuery r = c.executar(QStringLiteral("UPDATE TIPOS SET QTD = QTD + 1 WHERE ID = ? RETURNING ID, QTD"), {3});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toInt(), 3);
        EXPECT_EQ(r.value(1).toDouble(), 5.5);
        EXPECT_EQ(r.numRowsAffected(), 1);
        EXPECT_FALSE(r.next());
        QSqlQuery nenhuma = c.executar(QStringLiteral("UPDATE TIPOS SET QTD = 0 WHERE ID = ? RETURNING ID"), {99});
        ASSERT_TRUE(nenhuma.next());
        EXPECT_TRUE(nenhuma.value(0).isNull());
        EXPECT_EQ(nenhuma.numRowsAffected(), 0);

        // A duplicate key is refused by itself; what ran before it stays in the transaction.
        try {
            c.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {1});
            ADD_FAILURE() << "chave repetida aceita";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.duplicado()) << e.mensagem().toStdString();
        }
        c.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {4});

        aberta = c.executar(QStringLiteral("SELECT ID FROM TIPOS ORDER BY ID"));
        ASSERT_TRUE(aberta.next());
        tr.commit();
    }
    // Read after its transaction ended, the query has nothing more to give, and its statement
    // serves the next transaction.
    EXPECT_FALSE(aberta.next());
    int linhas = 0;
    c.emTransacao([&] {
        QSqlQuery q = c.executar(QStringLiteral("SELECT ID FROM TIPOS ORDER BY ID"));
        while (q.next())
            ++linhas;
    },
                  1, Preparadas);
    EXPECT_EQ(linhas, 4);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT QTD FROM TIPOS WHERE ID = 3")).toDouble(), 5.5);

    // A statement the engine refuses to prepare says why.
    try {
        c.emTransacao([&] { c.executar(QStringLiteral("SELECT NAO_EXISTE FROM TIPOS")); }, 1, Preparadas);
        ADD_FAILURE();
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("NAO_EXISTE"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(c.profundidade(), 0);
}

// Nested transactions join the outermost one, whatever mode each asks: the outermost decides.
TEST(Preparadas, AninhadaSeJuntaAExterna)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    {
        Transacao externa(c);
        Transacao interna(c, Preparadas);
        EXPECT_FALSE(c.transacaoPreparada());
        c.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (1)"));
        interna.commit();
    } // the outer one was not committed
    {
        Transacao externa(c, Preparadas);
        c.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (2)"));
        {
            Transacao interna(c);
            EXPECT_TRUE(c.transacaoPreparada());
            c.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (3)"));
        } // left without commit: the whole operation is undone
        externa.commit();
    }
    EXPECT_EQ(c.valor(QStringLiteral("SELECT COUNT(*) FROM TIPOS")).toInt(), 0);
}

// Two terminals add to one balance in prepared transactions: every add survives the conflicts.
TEST(Preparadas, ConflitoEntreTerminaisEhRepetido)
{
    Tipos t;
    Conexao& a = t.banco.conexao();
    a.executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (1, 0)"));
    std::atomic<int> falhas {0};
    auto somar = [&](Conexao& c) {
        for (int i = 0; i < 25; ++i) {
            try {
                c.emTransacao([&] {
                    const double v = c.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble();
                    c.executar(QStringLiteral("UPDATE TIPOS SET DIN = ? WHERE ID = 1"), {QString::number(v + 1)});
                },
                              60, Preparadas);
            } catch (const ErroBanco&) {
                ++falhas;
            }
        }
    };
    std::thread th([&] {
        auto b = t.banco.outraConexao();
        somar(*b);
    });
    somar(a);
    th.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 50.0);
}

// A row that fails while it is fetched (here a division by zero worked out for the third row)
// ends QSqlQuery::next() as the last row would. The operation must not go on as if the list were
// whole: its transaction refuses to commit with the engine's error, and nothing it wrote is kept.
// In both transaction modes that run on prepared statements.
TEST(Preparadas, LinhaQueFalhaNaLeituraImpedeOCommit)
{
    Tipos t;
    Conexao& c = t.banco.conexao();
    for (int id = 1; id <= 4; ++id)
        c.executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (?, 0)"), {id});
    for (const ModoTransacao modo : {Preparadas, ModoTransacao::Leitura}) {
        SCOPED_TRACE(modo == Preparadas ? "Preparadas" : "Leitura");
        int lidas = 0;
        try {
            Transacao tr(c, modo);
            QSqlQuery q = c.executar(QStringLiteral("SELECT ID, 10 / (3 - ID) FROM TIPOS ORDER BY ID"));
            while (q.next())
                ++lidas;
            if (modo == Preparadas)
                c.executar(QStringLiteral("UPDATE TIPOS SET DIN = ? WHERE ID = 1"), {lidas});
            tr.commit();
            ADD_FAILURE() << "commit aceito depois de uma leitura que falhou";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("zero"), Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_EQ(lidas, 2);
        EXPECT_EQ(c.profundidade(), 0);
        EXPECT_EQ(c.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 0.0);
    }
    // The next operation on the same connection starts clean.
    c.emTransacao([&] { c.executar(QStringLiteral("UPDATE TIPOS SET DIN = 5 WHERE ID = 1")); }, 1, Preparadas);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 5.0);
}

// valorConfirmado reads what was last committed, outside the open transaction's snapshot, and
// leaves that transaction as it was: what it wrote stays its own until it commits.
TEST(Preparadas, ValorConfirmadoLeForaDaFotografiaDaTransacao)
{
    Tipos t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    a.emTransacao([&] {
        a.executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (1, 3)"));
        b->executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (2, 4)"));
        EXPECT_FALSE(a.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = ?"), {2}).isValid());
        EXPECT_EQ(a.valorConfirmado(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = ?"), {2}).toDouble(), 4.0);
        EXPECT_FALSE(a.valorConfirmado(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = ?"), {1}).isValid());
        EXPECT_EQ(a.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = ?"), {1}).toDouble(), 3.0);
        EXPECT_THROW(a.valorConfirmado(QStringLiteral("SELECT NADA FROM TIPOS")), ErroBanco);
        a.executar(QStringLiteral("UPDATE TIPOS SET DIN = 5 WHERE ID = 1"));
    },
                  1, Preparadas);
    EXPECT_EQ(b->valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 5.0);
}

// A read transaction sees what another terminal committed while it was open, refuses to write,
// and leaves the connection ready for the next operation.
TEST(Preparadas, LeituraVeOQueOutrosGravaramENaoGrava)
{
    Tipos t;
    Conexao& a = t.banco.conexao();
    a.executar(QStringLiteral("INSERT INTO TIPOS (ID, DIN) VALUES (1, 0)"));
    auto b = t.banco.outraConexao();
    a.emTransacao([&] {
        EXPECT_EQ(a.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 0.0);
        b->executar(QStringLiteral("UPDATE TIPOS SET DIN = 7 WHERE ID = 1"));
        EXPECT_EQ(a.valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 7.0);
    },
                  1, ModoTransacao::Leitura);
    EXPECT_THROW(a.emTransacao([&] { a.executar(QStringLiteral("UPDATE TIPOS SET DIN = 9 WHERE ID = 1")); }, 1, ModoTransacao::Leitura),
                 ErroBanco);
    EXPECT_EQ(a.profundidade(), 0);
    a.emTransacao([&] { a.executar(QStringLiteral("UPDATE TIPOS SET DIN = DIN + 1 WHERE ID = 1")); }, 1, Preparadas);
    EXPECT_EQ(b->valor(QStringLiteral("SELECT DIN FROM TIPOS WHERE ID = 1")).toDouble(), 8.0);
}

// The link drops in the middle of a prepared transaction: nothing of it is written, emTransacao
// runs it again on the reopened link (its statements prepared there anew), and a commit of the
// dead transaction is never taken for a save.
TEST(Preparadas, LinkCaiNoMeioDaTransacao)
{
    Tipos t;
    Conexao& a = t.banco.conexao();
    auto b = t.banco.outraConexao();
    const auto derrubar = [&] {
        const qint64 id = a.valor(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
        b->executar(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});
    };
    int vezes = 0;
    a.emTransacao([&] {
        ++vezes;
        a.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {1});
        if (vezes == 1)
            derrubar();
        a.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {2});
    },
                  5, Preparadas);
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(b->valor(QStringLiteral("SELECT COUNT(*) FROM TIPOS")).toInt(), 2);
    EXPECT_EQ(a.reconexoes(), 1);

    {
        Transacao tr(a, Preparadas);
        a.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {3});
        derrubar();
        EXPECT_THROW(a.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {4}), ErroBanco);
        try {
            tr.commit();
            ADD_FAILURE() << "a lost transaction was reported as committed";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.perdida());
        }
    }
    EXPECT_EQ(a.profundidade(), 0);
    // The next operation has its link back and its statements prepared on it.
    a.emTransacao([&] { a.executar(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (?)"), {5}); }, 5, Preparadas);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(ID) FROM (SELECT ID FROM TIPOS ORDER BY ID)")).toString(), QStringLiteral("1,2,5"));
}
