// The key numerator and the shared look-ups and small writes of TDados over a real database.
#include "app/tests/ambiente.h"
#include "base/crypt.h"
#include "base/errors.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// Fixture for the look-up tests: it takes AmbienteDados as it is and adds the current company, so
// queries that depend on dados.idEmpresa look for rows of company 1. The tests count on tables
// such as CAIXA and CRECEBER being empty at the start of their bodies.
class DadosConsultas : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does to dados can replace the company number
        // written after it.
        AmbienteDados::SetUp();
        dados.idEmpresa = 1;
    }
};

} // namespace

TEST_F(DadosConsultas, NumeradorSobreTabelaVazia)
{
    // With no row there is no highest key to add one to, so numbering starts at 1.
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA"), QStringLiteral("CODIGO")), 1);
}

TEST_F(DadosConsultas, NumeradorSegueOMaiorCodigo)
{
    for (int c : {1, 2, 7})
        sql("INSERT INTO CAIXA (CODIGO) VALUES (?)", {c});
    // The result is the highest key plus one, 7 + 1 = 8. The gap from 3 to 6 is not filled, so a
    // key freed by a deletion below the maximum does not come back.
    EXPECT_EQ(dados.Numerador(QStringLiteral("CAIXA"), QStringLiteral("CODIGO")), 8);
}

TEST_F(DadosConsultas, NumeradorFiltradoOlhaSoOsItensDoPai)
{
    // The keys become 101 to 103, clear of the 200 used below, while ITEM runs from 1 to 3 inside
    // parent 15.
    for (int item : {1, 2, 3})
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM) VALUES (?, 15, ?)", {100 + item, item});
    // Item 9 belongs to another parent. Without the filter the next number would be 10, so this
    // row is what shows that the filter works.
    sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM) VALUES (200, 16, 9)");
    EXPECT_EQ(dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("ITEM"), 15, QStringLiteral("FK_ORCAMENTO"),
                              QStringLiteral("S")),
              4);
    // A parent without items behaves like an empty table: its numbering starts at 1, whatever
    // other parents hold.
    EXPECT_EQ(dados.Numerador(QStringLiteral("ORCAMENTO_ITEM"), QStringLiteral("ITEM"), 99, QStringLiteral("FK_ORCAMENTO"),
                              QStringLiteral("S")),
              1);
}

TEST_F(DadosConsultas, BuscaIcmsPelaColunaDoDestino)
{
    // A new database has every origin (its own migration); this test reads rows of its own.
    sql("DELETE FROM TABELA_ICMS");
    // The table names two of its columns P_I and T_O, so the look-up must translate the codes PI
    // and TO; MG and SP match their columns directly. The four rates differ, so reading a wrong
    // column shows up at once.
    sql("INSERT INTO TABELA_ICMS (ORIGEM, P_I, MG, T_O, SP) VALUES ('SP', 12, 7, 4.5, 18)");
    // The lower-case "sp" must reach the same 18 as SP, and 4.5 checks that a fraction is not
    // lost.
    const std::pair<const char*, const char*> casos[] = {{"PI", "12"}, {"MG", "7"}, {"TO", "4.5"}, {"sp", "18"}};
    for (const auto& [destino, taxa] : casos) {
        SCOPED_TRACE(destino);
        EXPECT_EQ(dados.BuscaIcms(QStringLiteral("N"), QStringLiteral("SP"), QString::fromLatin1(destino)),
                  *Currency::parse(QString::fromLatin1(taxa)));
    }
    // An origin without a row gives 0.
    EXPECT_EQ(dados.BuscaIcms(QStringLiteral("N"), QStringLiteral("RJ"), QStringLiteral("MG")), Currency());
    // A destination that is not a state code never reaches the SQL text.
    for (const char* d : {"XX", "P_I", "SP FROM RDB$DATABASE --", ""}) {
        SCOPED_TRACE(d);
        // "P_I" is refused although such a column exists: what counts is the state code, not the
        // column name. The empty text is refused too instead of giving 0, which is kept for an
        // origin that has no row.
        EXPECT_THROW(dados.BuscaIcms(QStringLiteral("N"), QStringLiteral("SP"), QString::fromLatin1(d)), Erro);
    }
}

// The steps share state and their order matters: each call moves the number on, giving 1, 2, 3,
// 500 and 732 as the settings and slips change.
TEST_F(DadosConsultas, NumeroDoBoleto)
{
    // No slip and no setting.
    EXPECT_EQ(dados.RetornoNumeroBoleto(), 1);
    // A number handed out is never handed out again, even when it was not used.
    EXPECT_EQ(dados.RetornoNumeroBoleto(), 2);
    // A configured 0 counts as no setting, so the run goes on from the last number handed out, 2,
    // to 3.
    sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, NUMERO_BOLETO) VALUES (1, 0)");
    EXPECT_EQ(dados.RetornoNumeroBoleto(), 3);
    // The configured first number itself, not plus one.
    sql("UPDATE CBR_CONFIG SET NUMERO_BOLETO = 500");
    EXPECT_EQ(dados.RetornoNumeroBoleto(), 500);
    // Once slips exist, the next after the highest; receivables of other kinds do not count.
    sql("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (1, 'B', 731)");
    // This row is of type D. If it counted, the next number would be 9001.
    sql("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (2, 'D', 9000)");
    // The setting of 500 is still there, but the highest slip decides once there is one: 731 + 1 =
    // 732.
    EXPECT_EQ(dados.RetornoNumeroBoleto(), 732);
}

TEST_F(DadosConsultas, UpdateTipoBoletoNumeraSoQuemNaoTemNumero)
{
    // Row 1 already has a number, row 2 supplies the highest slip number, and row 3 has none and
    // is the one to be numbered.
    sql("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (1, 'D', 42)");
    sql("INSERT INTO CRECEBER (CODIGO, TIPO, NBOLETO) VALUES (2, 'B', 731)");
    sql("INSERT INTO CRECEBER (CODIGO, TIPO) VALUES (3, 'D')");
    // A row with a number is left alone as a whole: even its type stays D, so calling this does
    // not turn it into a slip.
    dados.UpdateTipoBoleto(1);
    QSqlQuery r = dados.Conexao.executar(QStringLiteral("SELECT TIPO, NBOLETO FROM CRECEBER WHERE CODIGO = 1"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString().trimmed(), QStringLiteral("D"));
    EXPECT_EQ(r.value(1).toInt(), 42);

    // Without a number the row becomes type B and takes the next one, 731 + 1 = 732.
    dados.UpdateTipoBoleto(3);
    r = dados.Conexao.executar(QStringLiteral("SELECT TIPO, NBOLETO FROM CRECEBER WHERE CODIGO = 3"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString().trimmed(), QStringLiteral("B"));
    EXPECT_EQ(r.value(1).toInt(), 732);
    // A second call keeps the number given.
    dados.UpdateTipoBoleto(3);
    EXPECT_EQ(valor("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = 3").toInt(), 732);
}

// Checks how a phone typed by hand becomes the address stored in the queue, and that each argument
// lands in its own column.
TEST_F(DadosConsultas, MensagemZapNaFila)
{
    const std::pair<const char*, const char*> casos[] = {
        {"(91) 98765-4321", "5591987654321@c.us"},
        {"91 3333.4444", "559133334444@c.us"},
        {"(11)9/8765,4321", "5511987654321@c.us"},
    };
    for (const auto& [fone, esperado] : casos) {
        SCOPED_TRACE(fone);
        // Emptying the queue each round makes the row read below the one just inserted, and lets
        // the last next() show that one call adds one row.
        sql("DELETE FROM MENSAGEM_ZAP");
        dados.InsereMensagemZap(QStringLiteral("/tmp/nota.pdf"), QString::fromLatin1(fone), QStringLiteral("NFE"),
                                QStringLiteral("LOJA PA"), QStringLiteral("MARIA"), QString(), QStringLiteral("Sua nota"));
        QSqlQuery r = dados.Conexao.executar(
            QStringLiteral("SELECT FONE, STATUS, ORIGEM, EMPRESA, NOME, ANEXO, MENSAGEM, DATA, CODIGO FROM MENSAGEM_ZAP"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toString(), QString::fromLatin1(esperado));
        EXPECT_EQ(r.value(1).toString(), QStringLiteral("PENDENTES"));
        EXPECT_EQ(r.value(2).toString(), QStringLiteral("NFE"));
        EXPECT_EQ(r.value(3).toString(), QStringLiteral("LOJA PA"));
        EXPECT_EQ(r.value(4).toString(), QStringLiteral("MARIA"));
        EXPECT_EQ(r.value(5).toString(), QStringLiteral("/tmp/nota.pdf"));
        EXPECT_EQ(r.value(6).toString(), QStringLiteral("Sua nota"));
        EXPECT_EQ(r.value(7).toDate(), QDate::currentDate());
        // The caller passes no key, so the insert has to come up with one.
        EXPECT_GT(r.value(8).toInt(), 0);
        EXPECT_FALSE(r.next());
    }
}

TEST_F(DadosConsultas, ChecaNfceDaVenda)
{
    // The four notes separate the two conditions: situation T and a number other than 0. Sale 12
    // meets both, sale 13 has T but number 0, and sales 10 and 11 have other situations.
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (1, 10, 'O', 55)");
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (2, 11, 'G', 56)");
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (3, 12, 'T', 1234)");
    sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, SITUACAO, NUMERO) VALUES (4, 13, 'T', 0)");
    const struct {
        int venda;
        bool tem;
        int numero;
    } casos[] = {{10, false, 0}, {11, false, 0}, {12, true, 1234}, {13, false, 0}, {99, false, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.venda);
        // Starting from -1 shows that the number is written even when the answer is false: it must
        // become 0.
        int numero = -1;
        EXPECT_EQ(dados.checanfce(c.venda, &numero), c.tem);
        EXPECT_EQ(numero, c.numero);
    }
    // The pointer may be left out. The shared qryConsulta then still stands on the note found, and
    // the number can be read from there.
    ASSERT_TRUE(dados.checanfce(12));
    EXPECT_EQ(dados.qry(QStringLiteral("qryConsulta")).inteiro(QStringLiteral("NUMERO")), 1234);
}

TEST_F(DadosConsultas, BuscasSimples)
{
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA) VALUES (5, 'ARROZ 5KG', '7891234567895')");
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, EMAIL1) VALUES (8, 'JOSE DA SILVA', 'jose@exemplo.com.br')");
    // The city may already be in the table; a plain INSERT would then fail on the duplicate key.
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, CODUF, DESCRICAO, UF) VALUES (3550308, 35, 'SAO PAULO', 'SP') MATCHING (CODIGO)");
    sql("INSERT INTO PLANO (CODIGO, DESCRICAO) VALUES (3, 'TRANSFERENCIA')");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (4, 'CARTAO', 'C')");
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA) VALUES (1, 120, 1, 1)");
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA) VALUES (2, 900, 2, 1)");
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, FKEMPRESA) VALUES (3, 800, 1, 2)");

    EXPECT_EQ(dados.BuscaDescricaoProduto(5), QStringLiteral("ARROZ 5KG"));
    EXPECT_EQ(dados.BuscaDescricaoProduto(6), QString());
    EXPECT_EQ(dados.BuscaDescricaoProdutoBarra(QStringLiteral("7891234567895")), QStringLiteral("ARROZ 5KG"));
    // The quotes have to be compared as part of the barcode. Spliced into the statement, they
    // would make its condition true and return ARROZ 5KG.
    EXPECT_EQ(dados.BuscaDescricaoProdutoBarra(QStringLiteral("' OR '1'='1")), QString());
    EXPECT_EQ(dados.PegaNomePessoa(8), QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(dados.PegaNomePessoa(9), QString());
    EXPECT_EQ(dados.buscaemailPessoa(8), QStringLiteral("jose@exemplo.com.br"));
    EXPECT_EQ(dados.BuscaCodigoIbge(QStringLiteral("SAO PAULO"), QStringLiteral("SP")), 3550308);
    // The city name must match in full; a beginning of it gives 0.
    EXPECT_EQ(dados.BuscaCodigoIbge(QStringLiteral("SAO PAUL"), QStringLiteral("SP")), 0);
    EXPECT_TRUE(dados.BuscaPlanoConta(3));
    EXPECT_FALSE(dados.BuscaPlanoConta(4));
    EXPECT_EQ(dados.buscafpg(QStringLiteral("C")), 4);
    EXPECT_EQ(dados.buscafpg(QStringLiteral("Z")), 0);
    // Company comes first and series second, so 900 of series 2 is left out for company 1. The
    // result is the number already stored, not the next one, and 0 when the company has no note.
    EXPECT_EQ(dados.GeraNumeroNFe(1, 1), 120);
    EXPECT_EQ(dados.GeraNumeroNFe(2, 1), 800);
    EXPECT_EQ(dados.GeraNumeroNFe(3, 1), 0);

    const QString sqlBarra = QStringLiteral("select codigo from produto where codbarra = :barra");
    EXPECT_EQ(dados.buscacodigoProduto(sqlBarra, QStringLiteral("7891234567895")), 5);
    // Unlike the look-ups above, a missing product is an error here. The try block is used because
    // the message is checked too, and ADD_FAILURE covers the case where nothing is thrown.
    try {
        dados.buscacodigoProduto(sqlBarra, QStringLiteral("000"));
        ADD_FAILURE() << "produto inexistente encontrado";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Produto não encontrado!"));
    }
}

TEST_F(DadosConsultas, DeletaRemessaCancelaEApagaOArquivo)
{
    const QString arquivo = home.filePath(QStringLiteral("CB0101.REM"));
    {
        // The inner block closes the file before DeletaRemessa removes it; some platforms refuse
        // to delete an open file.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("remessa");
    }
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID) VALUES (1, 1, 'abc')");
    sql("INSERT INTO CBR_REMESSA (ID_CBR_REMESSA, ID_EMPRESA, ID_CBR_REMESSA_UUID) VALUES (2, 1, 'def')");
    // The row is found by its UUID and marked S, not deleted; the second row shows that others
    // stay as they were.
    dados.DeletaRemessa(arquivo, QStringLiteral("abc"));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(valor("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 1").toString().trimmed(), QStringLiteral("S"));
    EXPECT_TRUE(valor("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 2").isNull());
    // A file already gone is skipped.
    EXPECT_NO_THROW(dados.DeletaRemessa(arquivo, QStringLiteral("def")));
    // The cancellation is stored even though there was no file to remove.
    EXPECT_EQ(valor("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 2").toString().trimmed(), QStringLiteral("S"));
}

TEST_F(DadosConsultas, ServidorDoAplicativoWebOuCompletoOuEmBranco)
{
    // Incomplete: everything becomes blank.
    sql("UPDATE CONFIG SET SERVIDOR_APP = 'app.exemplo.com.br', SENHA_APP = ?",
        {Crypt(QStringLiteral("C"), QStringLiteral("x"))});
    // Server and password are filled but user and database are not, so the set counts as
    // incomplete and the two filled ones are cleared as well.
    dados.PassarServerPadrao();
    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT COALESCE(SERVIDOR_APP, ''), COALESCE(USUARIO_APP, ''), COALESCE(SENHA_APP, ''), "
                       "COALESCE(DATABASE_APP, '') FROM CONFIG"));
    ASSERT_TRUE(r.next());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.value(i).toString(), QString()) << i;
    // The call must not leave the shared dataset in edit, or the next user of it would find a
    // change half done.
    EXPECT_FALSE(dados.qry(QStringLiteral("qryParametro")).editando());

    // Complete: left as it is.
    const QString u = Crypt(QStringLiteral("C"), QStringLiteral("u"));
    sql("UPDATE CONFIG SET SERVIDOR_APP = 'app', USUARIO_APP = ?, SENHA_APP = ?, DATABASE_APP = ?", {u, u, u});
    dados.PassarServerPadrao();
    EXPECT_EQ(valor("SELECT SERVIDOR_APP FROM CONFIG").toString(), QStringLiteral("app"));
    // The comparison is with the stored cipher text itself, so deciphering and enciphering it
    // again on the way would be noticed.
    EXPECT_EQ(valor("SELECT SENHA_APP FROM CONFIG").toString(), u);

    // No settings row at all: nothing to do, no error.
    sql("DELETE FROM CONFIG");
    EXPECT_NO_THROW(dados.PassarServerPadrao());
}
