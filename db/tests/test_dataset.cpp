// Dataset writes against a row another terminal changed under it.
#include "db/dataset.h"
#include "base/errors.h"
#include "testsupport/testdatabase.h"

#include <gtest/gtest.h>

using namespace quorel;

namespace {
struct DuasTelas {
    teste::BancoTeste banco;
    std::unique_ptr<Conexao> outra = banco.outraConexao();
    Dataset ds {banco.conexao(), QStringLiteral("qryTx")};
    DuasTelas()
    {
        Conexao& c = banco.conexao();
        c.executar(QStringLiteral("CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        c.executar(QStringLiteral("INSERT INTO TX (ID, NOME) VALUES (1, 'UM')"));
        c.executar(QStringLiteral("INSERT INTO TX (ID, NOME) VALUES (2, 'DOIS')"));
        ds.setSql(QStringLiteral("SELECT ID, NOME FROM TX ORDER BY ID"));
        ds.setTabela(QStringLiteral("TX"), {QStringLiteral("ID")});
        ds.abrir();
    }
    QVariant nome(int id)
    {
        return outra->valor(QStringLiteral("SELECT NOME FROM TX WHERE ID = ?"), {id});
    }
};

QString mensagemDe(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}
} // namespace

TEST(Dataset, EdicaoDeRegistroExcluidoPorOutroTerminalEhErroENaoSomeCalada)
{
    DuasTelas t;
    // A plain edit still saves.
    t.ds.editar();
    t.ds.definir(QStringLiteral("NOME"), QStringLiteral("UNO"));
    t.ds.gravar();
    EXPECT_EQ(t.nome(1).toString(), u"UNO");

    // The other terminal deletes row 2 while this one edits it.
    ASSERT_TRUE(t.ds.localizar(QStringLiteral("ID"), 2));
    t.outra->executar(QStringLiteral("DELETE FROM TX WHERE ID = 2"));
    t.ds.editar();
    t.ds.definir(QStringLiteral("NOME"), QStringLiteral("DOS"));
    EXPECT_TRUE(mensagemDe([&] { t.ds.gravar(); }).contains(u"não foi gravado"));
    EXPECT_EQ(t.ds.estado(), Dataset::Estado::Editando); // nothing reported as saved
    EXPECT_FALSE(t.nome(2).isValid()); // and nothing written back
    EXPECT_EQ(t.banco.conexao().profundidade(), 0);
    t.ds.cancelar();

    // Deleting it again is not a silent success either; the row stays in view.
    EXPECT_TRUE(mensagemDe([&] { t.ds.excluir(); }).contains(u"não foi excluído"));
    EXPECT_EQ(t.ds.registros(), 2);
    // Row 1 still deletes.
    ASSERT_TRUE(t.ds.localizar(QStringLiteral("ID"), 1));
    t.ds.excluir();
    EXPECT_EQ(t.ds.registros(), 1);
    EXPECT_FALSE(t.nome(1).isValid());
}

TEST(Dataset, ChaveTrocadaPorOutroTerminalTambemRecusaAGravacao)
{
    DuasTelas t;
    t.outra->executar(QStringLiteral("UPDATE TX SET ID = 10 WHERE ID = 1"));
    t.ds.editar();
    t.ds.definir(QStringLiteral("NOME"), QStringLiteral("X"));
    EXPECT_FALSE(mensagemDe([&] { t.ds.gravar(); }).isEmpty());
    EXPECT_EQ(t.nome(10).toString(), u"UM");
}

// Text longer than its column never reaches the engine: the message is Portuguese and names the
// field, and nothing is written. The column's length counts characters, accented ones included.
TEST(Dataset, TextoMaiorQueAColunaRecusadoComONomeDoCampo)
{
    DuasTelas t;
    t.ds.editar();
    t.ds.definir(QStringLiteral("NOME"), QString(21, u'Á'));
    EXPECT_EQ(mensagemDe([&] { t.ds.gravar(); }), QStringLiteral("O campo NOME aceita no máximo 20 caracteres (o texto informado tem 21)."));
    EXPECT_EQ(t.ds.estado(), Dataset::Estado::Editando);
    EXPECT_EQ(t.nome(1).toString(), u"UM");
    t.ds.definir(QStringLiteral("NOME"), QString(20, u'Á'));
    t.ds.gravar();
    EXPECT_EQ(t.nome(1).toString(), QString(20, u'Á'));
    // A new row the same way.
    t.ds.inserir();
    t.ds.definir(QStringLiteral("ID"), 3);
    t.ds.definir(QStringLiteral("NOME"), QStringLiteral("NOME COLADO COM MAIS DE VINTE LETRAS"));
    EXPECT_TRUE(mensagemDe([&] { t.ds.gravar(); }).startsWith(QStringLiteral("O campo NOME aceita no máximo 20 caracteres")));
    EXPECT_FALSE(t.nome(3).isValid());
    t.ds.cancelar();
    // The engine's own answers reach the operator in Portuguese (its text kept after it, and
    // still recognised as what it is).
    const ErroBanco conflito(QStringLiteral("deadlock\nupdate conflicts with concurrent update"));
    EXPECT_TRUE(conflito.mensagem().startsWith(QStringLiteral("Outro terminal gravou o mesmo registro ao mesmo tempo;")));
    EXPECT_TRUE(conflito.conflito());
}

// A writer that bypasses the dataset (a data module's own INSERT or UPDATE) meets the engine's
// "string right truncation", which names no column: the field is found from the statement and
// the values bound to it, and the operator reads which field and how long it may be. Nothing is
// written. Where no bound value explains it, the general Portuguese answer stays.
TEST(Dataset, TextoLongoNumaEscritaDiretaNomeiaOCampo)
{
    DuasTelas t;
    Conexao& c = t.banco.conexao();
    const QString longo(30, u'É');
    const auto mensagem = [&](const QString& sql, const std::function<void(QSqlQuery&)>& vincular) {
        try {
            c.executar(sql, vincular);
        } catch (const ErroBanco& e) {
            return e.mensagem();
        }
        return QStringLiteral("gravado");
    };
    const auto posicional = [](QVariantList v) { return [v](QSqlQuery& q) { for (const QVariant& x : v) q.addBindValue(x); }; };
    const QString esperado = QStringLiteral("O campo NOME aceita no máximo 20 caracteres (o texto informado tem 30). Nada foi gravado.");
    struct Caso {
        const char* sql;
        std::function<void(QSqlQuery&)> vincular;
        QString mensagem;
    };
    const Caso casos[] = {
        {"UPDATE TX SET NOME = ? WHERE ID = 2", posicional({longo}), esperado},
        {"update tx set ID = ?, nome = ? where ID = ?", posicional({2, longo, 2}), esperado},
        {"INSERT INTO TX (ID, NOME) VALUES (?, ?)", posicional({7, longo}), esperado},
        {"INSERT INTO TX (ID, NOME) VALUES (COALESCE(?, 8), ?)", posicional({8, longo}), esperado},
        {"UPDATE OR INSERT INTO TX (ID, NOME) VALUES (:ID, :NOME) MATCHING (ID)",
         [&](QSqlQuery& q) { q.bindValue(QStringLiteral(":ID"), 9); q.bindValue(QStringLiteral(":NOME"), longo); }, esperado},
        // The long text is made inside the statement: no bound value to blame.
        {"UPDATE TX SET NOME = ? || 'xxxxxxxxxxxxxxxxxxxxxxxx' WHERE ID = 2", posicional({QStringLiteral("AB")}),
         QStringLiteral("Um texto informado é maior do que o campo aceita; nada foi gravado.")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.sql);
        const QString m = mensagem(QString::fromLatin1(k.sql), k.vincular);
        EXPECT_TRUE(m.startsWith(k.mensagem)) << m.toStdString();
    }
    EXPECT_EQ(t.nome(2).toString(), u"DOIS");
    EXPECT_EQ(c.valor(QStringLiteral("SELECT COUNT(*) FROM TX WHERE ID > 2")).toInt(), 0);
    // Inside a transaction the same, and the transaction goes on.
    c.emTransacao([&] {
        EXPECT_TRUE(mensagem(QStringLiteral("UPDATE TX SET NOME = ? WHERE ID = 2"), posicional({longo})).startsWith(esperado));
        c.executar(QStringLiteral("UPDATE TX SET NOME = ? WHERE ID = 2"), {QStringLiteral("CABE")});
    });
    EXPECT_EQ(t.nome(2).toString(), u"CABE");
}

TEST(Dataset, ParametrosPorNomeInteiroComAGrafiaDoTexto)
{
    teste::BancoTeste banco;
    Conexao& c = banco.conexao();
    c.executar(QStringLiteral("CREATE TABLE TY (ID INTEGER NOT NULL PRIMARY KEY, GRUPO INTEGER, NOME VARCHAR(20))"));
    c.executar(QStringLiteral("INSERT INTO TY (ID, GRUPO, NOME) VALUES (1, 10, 'UM')"));
    c.executar(QStringLiteral("INSERT INTO TY (ID, GRUPO, NOME) VALUES (2, 20, 'DOIS')"));
    c.executar(QStringLiteral("INSERT INTO TY (ID, GRUPO, NOME) VALUES (3, 20, 'TRES')"));
    Dataset ds(c);
    // COD must not bind the ":CODIGO" of the text, nor G the ":Grupo"; the text's own spelling
    // (any case) is the one bound; a parameter the text does not name is left out.
    ds.setSql(QStringLiteral("SELECT NOME FROM TY WHERE (ID = :codigo OR ID = :Cod) AND GRUPO = :Grupo ORDER BY ID"));
    ds.setParametro(QStringLiteral("COD"), 3);
    ds.setParametro(QStringLiteral("CODIGO"), 2);
    ds.setParametro(QStringLiteral("G"), 10);
    ds.setParametro(QStringLiteral("GRUPO"), 20);
    ds.setParametro(QStringLiteral("AUSENTE"), 99);
    ds.abrir();
    QStringList nomes;
    for (ds.primeiro(); !ds.eof(); ds.proximo())
        nomes << ds.texto(QStringLiteral("NOME")).trimmed();
    EXPECT_EQ(nomes, (QStringList {QStringLiteral("DOIS"), QStringLiteral("TRES")}));
}
