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
    Dataset ds { banco.conexao(), QStringLiteral("qryTx") };
    DuasTelas()
    {
        Conexao& c = banco.conexao();
        c.executar(QStringLiteral("CREATE TABLE TX (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        c.executar(QStringLiteral("INSERT INTO TX (ID, NOME) VALUES (1, 'UM')"));
        c.executar(QStringLiteral("INSERT INTO TX (ID, NOME) VALUES (2, 'DOIS')"));
        ds.setSql(QStringLiteral("SELECT ID, NOME FROM TX ORDER BY ID"));
        ds.setTabela(QStringLiteral("TX"), { QStringLiteral("ID") });
        ds.abrir();
    }
    QVariant nome(int id)
    {
        return outra->valor(QStringLiteral("SELECT NOME FROM TX WHERE ID = ?"), { id });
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
    EXPECT_EQ(t.ds.estado(), Dataset::Estado::Editando);   // nothing reported as saved
    EXPECT_FALSE(t.nome(2).isValid());                       // and nothing written back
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
    try {
        t.banco.conexao().executar(QStringLiteral("UPDATE TX SET NOME = ? WHERE ID = 2"), { QString(30, u'x') });
        ADD_FAILURE() << "the engine took 30 characters into 20";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Um texto informado é maior do que o campo aceita; nada foi gravado."))) << e.mensagem().toStdString();
    }
    const ErroBanco conflito(QStringLiteral("deadlock\nupdate conflicts with concurrent update"));
    EXPECT_TRUE(conflito.mensagem().startsWith(QStringLiteral("Outro terminal gravou o mesmo registro ao mesmo tempo;")));
    EXPECT_TRUE(conflito.conflito());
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
    EXPECT_EQ(nomes, (QStringList { QStringLiteral("DOIS"), QStringLiteral("TRES") }));
}
