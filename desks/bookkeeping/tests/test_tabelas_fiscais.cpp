// The ICMS rate table and the service list on a real database: the interstate rates a new
// database brings, the search by origin, editing only with the right; the service list's search
// with the typed text bound, the order by title clicks, a new row's code from the generator.
#include "desks/bookkeeping/tabelas_fiscais.h"
#include "desks/bookkeeping/tests/ambiente_fiscal.h"

namespace quorel::teste {
namespace {

// Both helpers read the rows the logic object holds after its last search, not the table. The
// tests use valor() with a SELECT for the database side, so a value kept only in memory or only in
// the table shows up.
class TabelasFiscais : public AmbienteFiscal {
protected:
    QVariant aliquotaIcms(const IcmsLogica& l, const char* origem, const char* destino)
    {
        for (const IcmsLogica::Linha& x : l.linhas())
            if (x.origem == QLatin1String(origem))
                return x.aliquotas.value(IcmsLogica::colunas().indexOf(QString::fromLatin1(destino)));
        return {};
    }
    // Keeps the order of linhas(), so one comparison checks the sort as well as the filter.
    QStringList codigosLcp(const LcpLogica& l)
    {
        QStringList r;
        for (const LcpLogica::Linha& x : l.linhas())
            r << x.codigo;
        return r;
    }
};

TEST_F(TabelasFiscais, BancoNovoTrazAsAliquotasInterestaduais)
{
    // The right to edit must be there for the gravar() calls further down; with "N" they throw, as
    // the next test shows.
    direitosFiscais("MNTabelaICMS", "S");
    IcmsLogica l(dados);
    l.pesquisar(QString());
    // One row for each origin: the 26 states and the Federal District.
    ASSERT_EQ(l.linhas().size(), 27);
    // The origin is a row value and the destination a column name, so Piauí is "PI" on the left
    // and "P_I" on the right. The cases cover the 7 from SP, RS and PR to BA, ES, PI, TO and DF,
    // the 12 of the other pairs of states, and a state's own rate when both sides are the same.
    struct Caso {
        const char *origem, *destino;
        double aliquota;
    } casos[] = {
        {"SP", "MG", 12},
        {"SP", "BA", 7},
        {"SP", "ES", 7},
        {"SP", "P_I", 7},
        {"SP", "SP", 18},
        {"MG", "SP", 12},
        {"RS", "T_O", 7},
        {"ES", "SP", 12},
        {"BA", "SP", 12},
        {"PI", "P_I", 21},
        {"TO", "T_O", 20},
        {"MG", "RJ", 12},
        {"PR", "DF", 7},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(aliquotaIcms(l, c.origem, c.destino).toDouble(), c.aliquota) << c.origem << " -> " << c.destino;
    // These two columns carry an underscore in the table; the title shown to the user is the plain
    // state code.
    EXPECT_EQ(IcmsLogica::titulo(QStringLiteral("P_I")), QStringLiteral("PI"));
    EXPECT_EQ(IcmsLogica::titulo(QStringLiteral("T_O")), QStringLiteral("TO"));
    // The lookup the sale and the NF-e use reads the same table.
    EXPECT_EQ(dados.BuscaIcms(QStringLiteral("ICMS"), QStringLiteral("SP"), QStringLiteral("PI")).toString(2), QStringLiteral("7.00"));

    // The search goes by the start of the origin and ignores case: ES, MS and RS also contain an S
    // and must stay out.
    l.pesquisar(QStringLiteral("s"));
    QStringList origens;
    for (const IcmsLogica::Linha& x : l.linhas())
        origens << x.origem;
    EXPECT_EQ(origens, (QStringList {QStringLiteral("SC"), QStringLiteral("SE"), QStringLiteral("SP")}));
    // In a LIKE pattern an underscore stands for any one character, so passed on as it is it would
    // match origins instead of finding none.
    l.pesquisar(QStringLiteral("_"));
    EXPECT_TRUE(l.linhas().isEmpty()) << "the typed text is a literal, not a pattern";

    // A change is written and committed at once; the lookup sees it.
    l.pesquisar(QStringLiteral("SP"));
    // The search for SP leaves one row, hence row 0. The column is a position in colunas(), which
    // holds only the rates; position 0 is AC, as the checks below show.
    l.gravar(0, static_cast<int>(IcmsLogica::colunas().indexOf(QStringLiteral("MG"))), QStringLiteral("4.00"));
    EXPECT_DOUBLE_EQ(valor("SELECT MG FROM TABELA_ICMS WHERE ORIGEM = 'SP'").toDouble(), 4);
    EXPECT_EQ(dados.BuscaIcms(QStringLiteral("ICMS"), QStringLiteral("SP"), QStringLiteral("MG")).toString(2), QStringLiteral("4.00"));
    // A rate that is not one (not a number, below 0, above 100) is refused; the row keeps its value.
    for (const char* ruim : {"12345678901234567890", "abc", "-1", "100.01"})
        EXPECT_THROW(l.gravar(0, 0, QString::fromLatin1(ruim)), Erro) << ruim;
    // Memory and table are checked apart: a refused value must not stay in the loaded row either.
    EXPECT_DOUBLE_EQ(aliquotaIcms(l, "SP", "AC").toDouble(), 7);
    EXPECT_DOUBLE_EQ(valor("SELECT AC FROM TABELA_ICMS WHERE ORIGEM = 'SP'").toDouble(), 7);
    // An empty QVariant is accepted, unlike the texts above, and is stored as NULL rather than as
    // a rate of 0.
    l.gravar(0, 0, QVariant());
    EXPECT_TRUE(valor("SELECT AC FROM TABELA_ICMS WHERE ORIGEM = 'SP'").isNull()) << "a cleared cell is no rate";
}

TEST_F(TabelasFiscais, SemDireitoDeEditarSoLe)
{
    direitosFiscais("MNTabelaICMS", "N");
    IcmsLogica l(dados);
    EXPECT_FALSE(l.podeEditar());
    l.pesquisar(QStringLiteral("SP"));
    // podeEditar() only informs the screen; gravar() has to refuse by itself when a caller does
    // not ask first.
    EXPECT_THROW(l.gravar(0, 0, QStringLiteral("1")), Erro);
    EXPECT_DOUBLE_EQ(valor("SELECT AC FROM TABELA_ICMS WHERE ORIGEM = 'SP'").toDouble(), 7);
}

TEST_F(TabelasFiscais, ListaDeServicosPesquisaOrdemENovoCodigo)
{
    // Each row serves a check below: "14" is the beginning of "1401", LIMPEZA stands first in one
    // description and in the middle of another, and one description holds a % and belongs to the
    // inactive service.
    sql("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES ('14', 'LIMPEZA DE IMOVEIS', 'S')");
    sql("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES ('1401', 'LUBRIFICACAO, LIMPEZA E REVISAO DE MAQUINAS', 'S')");
    sql("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES ('0701', 'ENGENHARIA', 'S')");
    sql("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES ('0702', 'LIMPADORES 50% DE TUDO', 'N')");
    LcpLogica l(dados, dialogos);
    l.pesquisar(QString());
    // Codes sort as text: as numbers, 14 would come before 701. The inactive 0702 is listed too.
    EXPECT_EQ(codigosLcp(l), (QStringList {QStringLiteral("0701"), QStringLiteral("0702"), QStringLiteral("14"), QStringLiteral("1401")}));
    // The >> marks the column that both sorts the list and receives the typed text; it also
    // decides which characters are accepted.
    EXPECT_EQ(l.tituloColuna(LcpLogica::Codigo), QStringLiteral(">>Código"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    EXPECT_TRUE(l.aceitaCaractere(u'1'));

    l.pesquisar(QStringLiteral("14"));
    // A code is matched whole, so 1401 stays out although it begins with 14.
    EXPECT_EQ(codigosLcp(l), QStringList {QStringLiteral("14")});
    // Spliced into the statement, this text would make the condition true for every row.
    l.pesquisar(QStringLiteral("14' OR '1'='1"));
    EXPECT_TRUE(l.linhas().isEmpty()) << "the typed code is bound, never spliced";

    l.clicarTitulo(LcpLogica::Descricao);
    EXPECT_EQ(l.direcao(), QStringLiteral(" ASC"));
    EXPECT_EQ(l.tituloColuna(LcpLogica::Descricao), QStringLiteral(">>Descrição"));
    EXPECT_EQ(l.tituloColuna(LcpLogica::Codigo), QStringLiteral("Código"));
    EXPECT_TRUE(l.aceitaCaractere(u'A'));
    // A description is matched by its beginning and without regard to case: 1401 has LIMPEZA only
    // in the middle. LIMPADORES sorts before LIMPEZA, so 0702 comes first.
    l.pesquisar(QStringLiteral("limp"));
    EXPECT_EQ(codigosLcp(l), (QStringList {QStringLiteral("0702"), QStringLiteral("14")}));
    l.pesquisar(QStringLiteral("LIMPADORES 50%"));
    EXPECT_EQ(codigosLcp(l), QStringList {QStringLiteral("0702")}) << "a typed % is itself";
    // A second click on the same title turns the direction around. It also drops the text searched
    // before, so all four rows are back.
    l.clicarTitulo(LcpLogica::Descricao);
    EXPECT_EQ(l.direcao(), QStringLiteral(" DESC"));
    EXPECT_EQ(codigosLcp(l), (QStringList {QStringLiteral("1401"), QStringLiteral("14"), QStringLiteral("0702"), QStringLiteral("0701")}));
    // Changing the column starts again at ascending; the DESC of the other column is not carried
    // over.
    l.clicarTitulo(LcpLogica::Codigo);
    EXPECT_EQ(l.direcao(), QStringLiteral(" ASC"));
    EXPECT_EQ(codigosLcp(l).first(), QStringLiteral("0701"));

    // A new row: active, its code from the generator; a blank description is refused.
    l.novo();
    EXPECT_EQ(l.registro.ativo, QStringLiteral("S"));
    l.registro.descricao = QStringLiteral("   ");
    EXPECT_FALSE(l.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    // A refused save leaves the record open, so the description can be corrected and saved without
    // another novo().
    EXPECT_TRUE(l.editando());
    // Takes the generator's first number after novo() has already run, so the clash can only be
    // noticed at the save.
    sql("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES ('9001', 'DIGITADO A MAO', 'S')");
    l.registro.descricao = QStringLiteral("Conserto de bicicletas");
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(l.registro.codigo, QStringLiteral("9002")) << "the generator starts above the law's items and skips a code in use";
    // The description typed in mixed case is stored in capitals.
    EXPECT_EQ(valor("SELECT DESCRICAO || '|' || TRIM(ATIVO) FROM NFSE_LCP WHERE CODIGO = '9002'").toString(),
              QStringLiteral("CONSERTO DE BICICLETAS|S"));
    l.novo();
    l.registro.descricao = QStringLiteral("Outro");
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(l.registro.codigo, QStringLiteral("9003"));

    // A change keeps the code.
    l.pesquisar(QStringLiteral("9002"));
    // The code column is still the chosen one, so the search found exactly one row and index 0 is
    // 9002.
    ASSERT_TRUE(l.alterar(0));
    l.registro.ativo = QStringLiteral("N");
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(valor("SELECT TRIM(ATIVO) FROM NFSE_LCP WHERE CODIGO = '9002'").toString(), QStringLiteral("N"));
    EXPECT_FALSE(l.alterar(5)) << "no current row, nothing to change";
}

} // namespace
} // namespace quorel::teste
