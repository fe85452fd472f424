// The register and list base on a real table (GRUPO), through a small register and list built
// on it as the real screens are: search, sort, insert, edit and delete with their errors.
#include "app/tests/ambiente.h"
#include "app/tests/grupo_demo.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Drives a ListaLogica, and the CadastroGrupo it opens, over five seeded GRUPO rows. A list
// command runs the callback set in SetUp, which builds a register, opens it for the requested
// operation, lets preencher edit it and then confirms or cancels as confirmar says. The result
// goes back to the list, and the tests check it there and again by SQL. A test sets preencher and
// confirmar before giving the command; aberturas counts how often the callback ran. The two plain
// TEST cases use no database: they check the text of joined conditions and the typing masks.
class BaseForms : public AmbienteDados {
protected:
    void SetUp() override
    {
        // Must come before the first sql call, which needs the test database ready.
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, PESQUISA_POR_PARTE) VALUES (1, 'LOJA', 'LOJA', 'N')");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        // Codes follow the array: FERRAGENS 10, MATERIAL FERROSO 11, TINTAS 12, FERRAMENTAS 13,
        // ADUBOS 14. Tests refer to these numbers directly, so a new name belongs at the end. The
        // names are not in alphabetical order, so sorting by code and by description puts
        // different rows first.
        int codigo = 10;
        for (const char* d : {"FERRAGENS", "MATERIAL FERROSO", "TINTAS", "FERRAMENTAS", "ADUBOS"})
            sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, ATIVO, EMPRESA) VALUES (?, ?, 'S', 1)", {codigo++, QString::fromUtf8(d)});
        configurarListaGrupo(lista);
        // Opens the commands without any rights rows. DireitosDoUsuarioEEmpresaDaLista later
        // replaces this with rights read from PEMISSOES.
        lista.liberarTudo();
        // The register form, answered as a user would: fill and confirm, or cancel.
        lista.setFormCadastro([this](OperacaoCadastro op, const QVariant& chave) {
            // Counted before the register opens, so an opening that throws is counted too.
            ++aberturas;
            // A new register per command: nothing typed in one opening reaches the next, and the
            // list sees just the returned result.
            CadastroGrupo c(dados, dialogos);
            switch (op) {
            case OperacaoCadastro::Inclusao:
                c.incluir();
                break;
            case OperacaoCadastro::Alteracao:
                c.alterar(chave);
                break;
            default:
                c.excluir(chave);
                break;
            }
            // Calling an empty std::function throws, so tests that type nothing can leave
            // preencher unset.
            if (preencher)
                preencher(c);
            // Read at call time through this, so one test can cancel a command and confirm the
            // next.
            return confirmar ? c.confirmar() : c.cancelar();
        });
    }

    // Descriptions in the order the list shows them, so comparing the result checks the sort as
    // well as the filter. Trimming keeps column padding out of the comparison.
    QStringList descricoes()
    {
        QStringList r;
        for (qsizetype i = 0; i < lista.linhas(); ++i)
            r << lista.valor(i, 1).toString().trimmed();
        return r;
    }
    // Writes the company row directly and tells the list nothing; the list has to pick the setting
    // up by itself at the next search.
    void porParte(const char* valor) { sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1", {QString::fromLatin1(valor)}); }

    ListaLogica lista {dados, dialogos};
    std::function<void(CadastroGrupo&)> preencher;
    bool confirmar = true;
    int aberturas = 0;
};

} // namespace

TEST(ParametrosSelecao, CondicoesEmBrancoIgnoradasEUnidasPorAnd)
{
    ParametrosSelecao p;
    EXPECT_EQ(GetCondicaoSQL(p), QString());
    // Blank text is refused with 0 and adds no entry, so it cannot leave an AND with nothing after
    // it.
    EXPECT_EQ(p.Add(QStringLiteral("   ")), 0);
    EXPECT_EQ(p.Count(), 0);
    p.Add(QStringLiteral("ATIVO = 'S'"));
    p.Add(QString());
    p.Add(QStringLiteral("EMPRESA = :EMPRESA"));
    // The first condition gets the AND prefix as well, so the result fits after an existing WHERE.
    // The empty string added between the two leaves no trace.
    EXPECT_EQ(GetCondicaoSQL(p), QStringLiteral("\r\n AND ATIVO = 'S'\r\n AND EMPRESA = :EMPRESA"));
    EXPECT_EQ(sufixoOperacao(OperacaoCadastro::Inclusao), QStringLiteral(" - Inclusão"));
    EXPECT_EQ(sufixoOperacao(OperacaoCadastro::RegistroDefault), QStringLiteral(" - Registro Default"));
}

TEST_F(BaseForms, PesquisaPorParteDoNomeSegueAEmpresa)
{
    // Also sorts by description ascending, which is why the expected names below are in
    // alphabetical order.
    lista.cliqueTitulo(1); // the description column
    struct Caso {
        const char* porParte;
        const char* texto;
        QStringList esperado;
    };
    // With N the text must begin the name; with S it may stand anywhere in it. ROSO occurs only
    // inside MATERIAL FERROSO, so N finds nothing and S finds that row. A text of blanks filters
    // nothing and lists all five.
    const Caso casos[] = {
        {"N", "FERR", {"FERRAGENS", "FERRAMENTAS"}},
        {"S", "FERR", {"FERRAGENS", "FERRAMENTAS", "MATERIAL FERROSO"}},
        {"N", "ROSO", {}},
        {"S", "ROSO", {"MATERIAL FERROSO"}},
        {"N", "   ", {"ADUBOS", "FERRAGENS", "FERRAMENTAS", "MATERIAL FERROSO", "TINTAS"}},
    };
    for (const Caso& c : casos) {
        // Set before setTexto, which runs the search. The first two cases search the same FERR and
        // expect two and then three rows, so setTexto has to query again even when the text has
        // not changed.
        porParte(c.porParte);
        lista.setTexto(QString::fromLatin1(c.texto));
        EXPECT_EQ(descricoes(), c.esperado) << c.porParte << " " << c.texto;
    }
}

TEST_F(BaseForms, TextoDigitadoNuncaViraSql)
{
    lista.cliqueTitulo(1);
    porParte("S");
    const QString ataque = QStringLiteral("X' OR '1'='1");
    lista.setTexto(ataque);
    // Bound as a parameter, the whole text is just a name that no group has. The SQL checks below
    // confirm that it stayed out of the statement and that the :PESQUISA marker stands in its
    // place.
    EXPECT_EQ(lista.linhas(), 0);
    EXPECT_FALSE(lista.ultimoSql().contains(QLatin1String("OR '1'")));
    EXPECT_TRUE(lista.ultimoSql().contains(QLatin1String("DESCRICAO LIKE :PESQUISA")));
    // A quote is an ordinary character of a name.
    sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA) VALUES (30, 'D''AGUA', 1)");
    lista.setTexto(QStringLiteral("D'AG"));
    EXPECT_EQ(descricoes(), QStringList {QStringLiteral("D'AGUA")});

    // The number column compares whole numbers; pasted text finds nothing.
    lista.cliqueTitulo(0);
    // Code 12 is TINTAS.
    lista.setTexto(QStringLiteral("12"));
    EXPECT_EQ(descricoes(), QStringList {QStringLiteral("TINTAS")});
    lista.setTexto(QStringLiteral("1; DELETE FROM GRUPO"));
    EXPECT_EQ(lista.linhas(), 0);
    // Five seeded rows plus D'AGUA: searching for the pasted DELETE changed nothing.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO").toInt(), 6);
    // The code column is the search column here, so letters are turned away while typing and
    // digits pass.
    EXPECT_FALSE(lista.aceitaCaractere(u'A'));
    EXPECT_TRUE(lista.aceitaCaractere(u'7'));
}

TEST_F(BaseForms, TituloEscolheAColunaEAlternaAOrdem)
{
    lista.AbrirConsulta();
    // Before any click the first column is the search column: it carries the >> mark, names the
    // search label and orders the rows, so code 10 comes first.
    EXPECT_EQ(lista.titulos(), (QStringList {QStringLiteral(">>Código"), QStringLiteral("Descrição"), QStringLiteral("Ativo")}));
    EXPECT_EQ(lista.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_EQ(lista.valor(0, 0).toInt(), 10);

    // Choosing a new column starts ascending; clicking the same one again flips the order, and a
    // third click flips it back.
    lista.cliqueTitulo(1);
    EXPECT_EQ(lista.vOrdem(), QStringLiteral(" ASC"));
    EXPECT_EQ(lista.titulos()[1], QStringLiteral(">>Descrição"));
    EXPECT_EQ(lista.titulos()[0], QStringLiteral("Código"));
    EXPECT_EQ(lista.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Descrição>>"));
    EXPECT_EQ(descricoes().first(), QStringLiteral("ADUBOS"));
    lista.cliqueTitulo(1);
    EXPECT_EQ(lista.vOrdem(), QStringLiteral(" DESC"));
    EXPECT_EQ(descricoes().first(), QStringLiteral("TINTAS"));
    lista.cliqueTitulo(1);
    EXPECT_EQ(lista.vOrdem(), QStringLiteral(" ASC"));
    // Another column starts ascending again, and the search text is cleared.
    lista.setTexto(QStringLiteral("FERR"));
    // Flips the description column to DESC first. The ASC expected after the next click therefore
    // proves a reset, not an order carried over.
    lista.cliqueTitulo(1);
    lista.cliqueTitulo(0);
    EXPECT_EQ(lista.vOrdem(), QStringLiteral(" ASC"));
    EXPECT_TRUE(lista.texto().isEmpty());
    EXPECT_EQ(lista.linhas(), 5);
    // The order names only the column table's expressions.
    EXPECT_TRUE(lista.ultimoSql().endsWith(QLatin1String(" ORDER BY CODIGO ASC")));
    // The list has columns 0 to 2; a click outside them is ignored and column 0 stays chosen.
    lista.cliqueTitulo(7);
    EXPECT_EQ(lista.idx(), 0);
}

TEST_F(BaseForms, IncluirAlterarEExcluirPeloCadastro)
{
    lista.AbrirConsulta();
    // Insert: the key comes from the numerator, the list reopens on the new row.
    preencher = [](CadastroGrupo& c) { c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("SEMENTES")); };
    ASSERT_TRUE(lista.novo());
    const int novo = valor("SELECT CODIGO FROM GRUPO WHERE DESCRICAO = 'SEMENTES'").toInt();
    // 14 is the highest seeded code. The exact number is left open, since the numerator chooses
    // it.
    EXPECT_GT(novo, 14);
    EXPECT_EQ(lista.chave(lista.linhaAtual()).toInt(), novo);
    // The callback typed just the description, so the company, equal to dados.idEmpresa, and the
    // active flag were filled in by the insertion.
    EXPECT_EQ(valor("SELECT EMPRESA FROM GRUPO WHERE CODIGO = ?", {novo}).toInt(), 1);
    EXPECT_EQ(valor("SELECT ATIVO FROM GRUPO WHERE CODIGO = ?", {novo}).toString().trimmed(), QStringLiteral("S"));

    // Edit the current row.
    preencher = [](CadastroGrupo& c) { c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("SEMENTES E GRÃOS")); };
    // Works on the current row, which the insertion left on the new group, so no localizar is
    // needed first.
    ASSERT_TRUE(lista.alterar());
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {novo}).toString(), QStringLiteral("SEMENTES E GRÃOS"));
    EXPECT_EQ(lista.chave(lista.linhaAtual()).toInt(), novo);

    // Delete shows the record read-only: cancelling keeps it, confirming removes it.
    preencher = [](CadastroGrupo& c) {
        // These checks run while the register is open, before it is confirmed or cancelled, and
        // again on the second attempt.
        EXPECT_TRUE(c.somenteLeitura());
        EXPECT_EQ(c.legenda(QStringLiteral("Grupos")), QStringLiteral("Grupos - Exclusão"));
        c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("IGNORADO"));
    };
    confirmar = false;
    EXPECT_FALSE(lista.excluir());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO WHERE CODIGO = ?", {novo}).toInt(), 1);
    confirmar = true;
    // excluir acts on the current row, so the group is selected again before the confirmed
    // attempt.
    lista.localizar(novo);
    EXPECT_TRUE(lista.excluir());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO WHERE CODIGO = ?", {novo}).toInt(), 0);
    EXPECT_EQ(lista.linhas(), 5);
    // One insertion, one edit and two deletions; the cancelled deletion opened the register too.
    EXPECT_EQ(aberturas, 4);
}

TEST_F(BaseForms, CadastroDevolveChaveEFalhasDeixamORegistroAberto)
{
    CadastroGrupo c(dados, dialogos);
    c.incluir();
    EXPECT_EQ(c.legenda(QStringLiteral("Grupo")), QStringLiteral("Grupo - Inclusão"));
    EXPECT_FALSE(c.modificado());
    // A check of the derived register refuses, with the base's message; nothing is written.
    try {
        c.confirmar();
        // Reached when confirmar does not throw; without it a wrongly accepted save would pass
        // unnoticed.
        FAIL() << "saved without a description";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Ocorreu o erro abaixo no processo, favor contactar suporte!\n\n"
                                               "Informe a descrição do grupo."));
    }
    // The refused record is still in edit state, so the same object can be corrected and confirmed
    // again below.
    EXPECT_TRUE(c.dtsDefault().editando());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO").toInt(), 5);

    // A key typed by hand that exists already.
    c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("REPETIDO"));
    // Replaces the insertion's own key with the one FERRAGENS already holds.
    c.definir(QStringLiteral("CODIGO"), 10);
    EXPECT_TRUE(c.modificado());
    try {
        c.confirmar();
        FAIL() << "duplicate key saved";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().endsWith(QLatin1String("Registro Duplicado!!!"))) << e.mensagem().toStdString();
    }
    // Corrected, the same open record saves and hands back its key.
    c.definir(QStringLiteral("CODIGO"), 77);
    const RetornoCadastro r = c.confirmar();
    EXPECT_TRUE(r.Alterado);
    // The key handed back is the typed 77, so a caller can find the row by it.
    EXPECT_EQ(r.Identificador.toInt(), 77);

    // Esc asks "Deseja Sair da Tela?"; No keeps the form, Yes drops the edits.
    CadastroGrupo e(dados, dialogos);
    e.alterar(77);
    e.definir(QStringLiteral("DESCRICAO"), QStringLiteral("OUTRO"));
    // Answers are taken in order: the first sair gets No and returns false, the second gets Yes
    // and returns true.
    dialogos.confirmacoes = {false, true};
    EXPECT_FALSE(e.sair());
    EXPECT_TRUE(e.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
    EXPECT_FALSE(e.retorno().Alterado);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = 77").toString(), QStringLiteral("REPETIDO"));
}

TEST_F(BaseForms, RegistroExcluidoEmOutroTerminal)
{
    // Both registers load row 11 while it still exists. Once it is gone, each confirmation has to
    // raise an error instead of reporting a save or deletion that touched no row.
    CadastroGrupo edicao(dados, dialogos);
    edicao.alterar(11);
    CadastroGrupo exclusao(dados, dialogos);
    exclusao.excluir(11);
    // The other terminal deletes it first.
    banco.outraConexao()->executar(QStringLiteral("DELETE FROM GRUPO WHERE CODIGO = 11"));
    edicao.definir(QStringLiteral("DESCRICAO"), QStringLiteral("NOVO NOME"));
    EXPECT_THROW(edicao.confirmar(), Erro);
    EXPECT_THROW(exclusao.confirmar(), Erro);
    // A key that no longer exists fails on opening, before anything can be typed.
    EXPECT_THROW(CadastroGrupo(dados, dialogos).alterar(11), Erro);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM GRUPO WHERE CODIGO = 11").toInt(), 0);

    // A list still showing the row: editing it says why and drops the row from the list.
    sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA) VALUES (11, 'MATERIAL FERROSO', 1)");
    lista.AbrirConsulta();
    ASSERT_TRUE(lista.localizar(11));
    // Deleted through a second connection after the list loaded, so the list still shows the row
    // when alterar is called.
    banco.outraConexao()->executar(QStringLiteral("DELETE FROM GRUPO WHERE CODIGO = 11"));
    EXPECT_THROW(lista.alterar(), Erro);
    // Five rows less the deleted one: the list was reloaded although the command threw.
    EXPECT_EQ(lista.linhas(), 4);
    EXPECT_FALSE(lista.localizar(11));
}

TEST_F(BaseForms, DireitosDoUsuarioEEmpresaDaLista)
{
    // The screen records itself as the menu item's form and reads the user's rights.
    sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MNGrupo', 'Grupo', 1, 2)");
    sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 1, 'S', 'N', 'S', 'N')");
    // Names the menu item whose TELAS row carregarDireitos looks up. That row receives the form
    // name and leads to the user's rights: no insert, edit allowed, no delete.
    dados.aMenu = QStringLiteral("MNGrupo");
    lista.carregarDireitos(QStringLiteral("TfrmGrupos"));
    EXPECT_EQ(valor("SELECT GRUPO FROM TELAS WHERE CODIGO = 1").toString(), QStringLiteral("TfrmGrupos"));
    lista.AbrirConsulta();
    EXPECT_FALSE(lista.podeNovo());
    EXPECT_TRUE(lista.podeAlterar());
    EXPECT_FALSE(lista.podeExcluir());
    EXPECT_FALSE(lista.novo());
    EXPECT_FALSE(lista.excluir());
    EXPECT_EQ(aberturas, 0) << "a refused command opens no register";

    // Scoped to the company: another company's groups stay out.
    sql("INSERT INTO GRUPO (CODIGO, DESCRICAO, EMPRESA) VALUES (40, 'OUTRA LOJA', 2)");
    lista.setCampoEmpresa(QStringLiteral("EMPRESA"));
    lista.AbrirConsulta();
    // The filter takes company 1 from dados.idEmpresa; group 40 belongs to company 2.
    EXPECT_EQ(lista.linhas(), 5);
    EXPECT_FALSE(descricoes().contains(QStringLiteral("OUTRA LOJA")));
    // An empty list leaves nothing to edit.
    lista.cliqueTitulo(1);
    lista.setTexto(QStringLiteral("NADA DISSO"));
    EXPECT_EQ(lista.linhaAtual(), -1);
    // The user has the edit right here, so it is the lack of a current row that closes the
    // command.
    EXPECT_FALSE(lista.podeAlterar());
}

TEST_F(BaseForms, ConsultaComFalhaDizOMotivo)
{
    // The marker is where the filter goes, so text without it is refused when set, not when the
    // query runs.
    EXPECT_THROW(lista.setSqlPadrao(QStringLiteral("SELECT * FROM GRUPO")), Erro) << "no /*where*/ marker";
    // This text has the marker and is accepted; the unknown table shows up when the query is
    // opened.
    lista.setSqlPadrao(QStringLiteral("SELECT CODIGO, DESCRICAO FROM GRUPO_INEXISTENTE /*where*/"));
    try {
        lista.AbrirConsulta();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Ocorreu o erro abaixo ao executar o processo escolhido.\n")));
    }
    // Refresh keeps quiet.
    EXPECT_NO_THROW(lista.atualizar());
    // Without /*ordem*/ the order follows the filter; a base with its own WHERE takes AND.
    lista.setSqlPadrao(QStringLiteral("SELECT CODIGO, DESCRICAO, ATIVO FROM GRUPO WHERE ATIVO = 'S' /*where*/"), true);
    lista.cliqueTitulo(1);
    lista.setTexto(QStringLiteral("TIN"));
    EXPECT_EQ(descricoes(), QStringList {QStringLiteral("TINTAS")});
    // ESCAPE names the backslash as the character that makes a following % or _ literal in a LIKE
    // pattern.
    EXPECT_TRUE(lista.ultimoSql().contains(QLatin1String("WHERE ATIVO = 'S' \r\n AND DESCRICAO LIKE :PESQUISA ESCAPE '\\' ORDER BY DESCRICAO ASC")))
        << lista.ultimoSql().toStdString();
}

TEST(Mascaras, DocumentosFormatadosAoDigitarComOCursorNoLugar)
{
    struct Caso {
        MascaraEdicao mascara;
        const char* digitado;
        const char* texto;
        int cursor;
    };
    // Characters other than digits are dropped before formatting, so the stray A in the second
    // case changes nothing. CPFCNPJ picks its layout by digit count: nine digits take the CPF
    // form, twelve the CNPJ form. Both end in a separator, and the caret stops before it, at 11 of
    // 12 and 15 of 16.
    const Caso casos[] = {
        {MascaraEdicao::CNPJ, "11222333000181", "11.222.333/0001-81", 18},
        {MascaraEdicao::CNPJ, "11.222.333/0001-8A1", "11.222.333/0001-81", 18},
        {MascaraEdicao::CPF, "12345678909", "123.456.789-09", 14},
        {MascaraEdicao::CEP, "01310100", "01310-100", 9},
        {MascaraEdicao::CPFCNPJ, "123456789", "123.456.789-", 11},
        {MascaraEdicao::CPFCNPJ, "112223330001", "11.222.333/0001-", 15},
    };
    for (const Caso& c : casos) {
        const TextoMascarado m = mascarar(c.mascara, QString::fromLatin1(c.digitado));
        EXPECT_EQ(m.texto, QString::fromLatin1(c.texto)) << c.digitado;
        EXPECT_EQ(m.cursor, c.cursor) << c.digitado;
    }
    // The caret stays before a separator the formatter put at the end.
    for (int n = 1; n <= 14; ++n) {
        const TextoMascarado m = mascarar(MascaraEdicao::CNPJ, QStringLiteral("11222333000181").left(n));
        const int tamanho = static_cast<int>(m.texto.size());
        // Lengths that end in a separator: 2 digits give "11." with size 3, 5 digits give 7, 8
        // give 11 and 12 give 16. The caret is then one less than the length; otherwise it is at
        // the end.
        EXPECT_EQ(m.cursor, (tamanho == 3 || tamanho == 7 || tamanho == 11 || tamanho == 16) ? tamanho - 1 : tamanho) << n;
    }
    // A tall form on the smallest screen starts at its corner.
    EXPECT_TRUE(abreNoCanto(QSize(800, 600), 540));
    // At 800 x 600 the limit is a height of 540; a larger screen does not use the corner even for
    // a 700 high form.
    EXPECT_FALSE(abreNoCanto(QSize(800, 600), 539));
    EXPECT_FALSE(abreNoCanto(QSize(1024, 768), 700));
    EXPECT_EQ(formatarCampo(FormatoCampo::CPFCNPJ, QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(formatarCampo(FormatoCampo::Nenhum, QStringLiteral("X")), QStringLiteral("X"));
}
