// The companion registers (groups, brands, units, CFOP) on a real database: rights, bound
// searches, saves and their checks, deletions where the register allows them.
#include "stock/cadastros.h"
#include "stock/tests/ambiente_estoque.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

// Holds the data and helpers the register tests share. Each test opens a logic object through
// abrir, drives it as the screen would, with search texts, title clicks and saves, and then reads
// the result from its list or by SQL. Answers to questions are queued in dialogos.confirmacoes,
// and the messages shown are read back from dialogos.
class Cadastros : public AmbienteEstoque {
protected:
    void SetUp() override
    {
        // The base set-up comes before the inserts because they already go through its database.
        AmbienteEstoque::SetUp();
        // The codes 1, 12 and 21 share the digit 1, so a search for "1" that lists one row proves
        // an exact match. Group 12 belongs to company 2 and 21 is inactive, yet both are expected
        // in the unfiltered list.
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (1, 1, 'BEBIDAS', 'S')");
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (12, 2, 'LIMPEZA', 'S')");
        sql("INSERT INTO GRUPO (CODIGO, EMPRESA, DESCRICAO, ATIVO) VALUES (21, 1, 'BEBIDAS QUENTES', 'N')");
        // Both names contain COLA and neither starts with it, so only a search by any part can
        // find them.
        sql("INSERT INTO MARCA (CODIGO, DESCRICAO, ATIVO) VALUES (1, 'COCA COLA', 'S')");
        sql("INSERT INTO MARCA (CODIGO, DESCRICAO, ATIVO) VALUES (2, 'PEPSI COLA', 'S')");
        // UN and UND share their first letters for the symbol search. KG has UNIDADE inside its
        // description but not at the start, which tells a search from the start from one by any
        // part.
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UN', 'UNIDADE')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UND', 'UNIDADE DUPLA')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('KG', 'QUILO UNIDADE')");
    }
    // The order matters: the rights are written first, carregarDireitos then reads them for that
    // menu item, and aoMostrar does what showing the screen does, including the first listing. The
    // caller owns the object returned.
    std::unique_ptr<CadastroAuxiliarLogica> abrir(TipoAuxiliar tipo, const char* incluir = "S", const char* editar = "S")
    {
        const DefinicaoAuxiliar& d = definicaoAuxiliar(tipo);
        // The CFOP definition has no menu item of its own, so a fixed one is used for it. The
        // temporary byte array behind constData lives until the call ends, so the pointer must not
        // be stored.
        direitos(d.menu.isEmpty() ? "MNCFOP1" : d.menu.toLatin1().constData(), incluir, editar);
        auto l = std::make_unique<CadastroAuxiliarLogica>(dados, dialogos, tipo);
        l->carregarDireitos();
        l->aoMostrar();
        return l;
    }
    // Reads the codes in list order, trimmed so that padding does not count. The walk moves the
    // list's own cursor, so a caller that needs a certain row has to position it again.
    static QStringList codigos(CadastroAuxiliarLogica& l)
    {
        QStringList r;
        Dataset& ds = l.lista();
        for (ds.primeiro(); !ds.eof(); ds.proximo())
            r << ds.texto(QStringLiteral("CODIGO")).trimmed();
        return r;
    }
};

} // namespace

// The two rights are tested crosswise: the group register may only include, the brand register may
// only alter. A mix-up between them would fail on both.
TEST_F(Cadastros, DireitosDeIncluirEAlterar)
{
    auto l = abrir(TipoAuxiliar::Grupo, "S", "N");
    // Opening a register that has a menu item puts that item in dados.aMenu; the CFOP case at the
    // end shows the opposite.
    EXPECT_EQ(dados.aMenu, QStringLiteral("MNGrupo"));
    EXPECT_TRUE(l->podeNovo());
    EXPECT_FALSE(l->podeAlterar());
    EXPECT_FALSE(l->alterar()) << "F3 and the double click do nothing without the right";
    EXPECT_FALSE(l->editando());
    auto sem = abrir(TipoAuxiliar::Marca, "N", "S");
    EXPECT_FALSE(sem->podeNovo());
    EXPECT_FALSE(sem->novo());
    EXPECT_TRUE(sem->alterar());
    sem->cancelar();
    // The CFOP register has no new rows for anyone, and keeps the caller's menu item.
    dados.aMenu = QStringLiteral("MNCFOP");
    CadastroAuxiliarLogica cfop(dados, dialogos, TipoAuxiliar::Cfop);
    cfop.carregarDireitos();
    EXPECT_EQ(dados.aMenu, QStringLiteral("MNCFOP"));
    EXPECT_FALSE(cfop.novo());
}

// The column marked >> is the one searched and sorted by. A click on another title moves the mark
// and lists upwards, and a second click on the same title turns the direction round.
TEST_F(Cadastros, PesquisasVinculadas)
{
    auto g = abrir(TipoAuxiliar::Grupo);
    EXPECT_EQ(g->vOrdem(), QStringLiteral(" ASC")) << "the show's title click turns asc into ASC";
    EXPECT_EQ(g->titulos(), (QStringList {">>Código", "Descrição"}));
    EXPECT_EQ(g->legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_EQ(codigos(*g), (QStringList {"1", "12", "21"})) << "groups of every company";
    g->setTexto(QStringLiteral("1"));
    EXPECT_EQ(codigos(*g), QStringList {"1"}) << "the code is a whole number, not a prefix";
    // This is the filter for typed keys. It refuses a letter while the group code is searched, but
    // the unit symbol below is text and takes one.
    EXPECT_FALSE(g->aceitaCaractere(u'A'));
    // Text that is no number (pasted) lists nothing, without a database error.
    for (const char* t : {"A", ",", "1'; DROP TABLE GRUPO; --"}) {
        g->setTexto(QString::fromLatin1(t));
        EXPECT_TRUE(codigos(*g).isEmpty()) << t;
    }
    g->cliqueTitulo(1);
    EXPECT_EQ(g->titulos(), (QStringList {"Código", ">>Descrição"}));
    g->setTexto(QStringLiteral("QUENTES"));
    EXPECT_TRUE(codigos(*g).isEmpty()) << "PESQUISA_POR_PARTE 'N': from the start only";
    g->setTexto(QStringLiteral("BEB"));
    EXPECT_EQ(codigos(*g), (QStringList {"1", "21"}));
    // The apostrophe must reach the database as part of the value; the search finds nothing and
    // raises no error.
    g->setTexto(QStringLiteral("O'BRIEN"));
    EXPECT_TRUE(codigos(*g).isEmpty());
    // The setting changes while the screen is open, and the next search already follows it, so it
    // is read per search and not kept from the opening.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    g->setTexto(QStringLiteral("QUENTES"));
    EXPECT_EQ(codigos(*g), QStringList {"21"}) << "by any part";
    g->cliqueTitulo(1);
    EXPECT_EQ(g->vOrdem(), QStringLiteral(" DESC"));
    EXPECT_TRUE(g->texto().isEmpty()) << "a title click clears the text";
    // Descending by description: LIMPEZA (12), BEBIDAS QUENTES (21), BEBIDAS (1).
    EXPECT_EQ(codigos(*g), (QStringList {"12", "21", "1"}));
    g->cliqueTitulo(1);
    EXPECT_EQ(g->vOrdem(), QStringLiteral(" ASC"));

    auto m = abrir(TipoAuxiliar::Marca);
    m->cliqueTitulo(1);
    m->setTexto(QStringLiteral("COLA"));
    EXPECT_EQ(codigos(*m), (QStringList {"1", "2"})) << "brands by any part too";

    // Units: the symbol from its start, the description always from its start.
    auto u = abrir(TipoAuxiliar::Unidade);
    EXPECT_EQ(u->titulos(), (QStringList {">>Sigla", "Descrição"}));
    EXPECT_TRUE(u->aceitaCaractere(u'U'));
    u->setTexto(QStringLiteral("U"));
    EXPECT_EQ(codigos(*u), (QStringList {"UN", "UND"}));
    u->cliqueTitulo(1);
    // PESQUISA_POR_PARTE is still 'S' from the update above, so this also shows that the unit
    // description does not follow that setting.
    u->setTexto(QStringLiteral("UNIDADE"));
    EXPECT_EQ(codigos(*u), (QStringList {"UN", "UND"})) << "not KG, whose name only contains it";
}

TEST_F(Cadastros, CfopSituacaoNaProximaPesquisa)
{
    sql("UPDATE CFOP SET ATIVO = 'N' WHERE CODIGO = 5102");
    auto c = abrir(TipoAuxiliar::Cfop);
    EXPECT_EQ(c->vOrdem(), QStringLiteral(" ASC"));
    // localizar moves the list to the row it finds, so this check also changes the current row.
    const auto tem = [&](int codigo) { return c->lista().localizar(QStringLiteral("CODIGO"), codigo); };
    EXPECT_TRUE(tem(5102));
    c->setSituacao(1);
    EXPECT_TRUE(tem(5102)) << "the tab is read at the next search";
    // An empty text is still a search, and it is what applies the tab chosen above: the inactive
    // 5102 drops out and the active 5405 stays.
    c->setTexto(QString());
    EXPECT_FALSE(tem(5102));
    EXPECT_TRUE(tem(5405));
    c->setSituacao(2);
    c->setTexto(QStringLiteral("5102"));
    EXPECT_EQ(codigos(*c), QStringList {"5102"});
    // Edit: the type list stores the letter other screens select by.
    const CampoAuxiliar* tipo = nullptr;
    // The field is looked up by its name, so the order of the fields in the definition may change
    // without touching the test.
    for (const CampoAuxiliar& f : c->definicao().campos)
        if (f.campo == QLatin1String("TIPO"))
            tipo = &f;
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->legendas, (QStringList {"ENTRADA", "SAÍDA"}));
    EXPECT_EQ(tipo->valores, (QStringList {"E", "S"}));
    // The search left 5102 as the only row, so it is the row edited even though codigos has walked
    // the list to its end.
    ASSERT_TRUE(c->alterar());
    // legendas and valores run in parallel: index 1 is shown as SAÍDA and stored as "S".
    c->lista().definir(QStringLiteral("TIPO"), tipo->valores[1]);
    c->lista().definir(QStringLiteral("ATIVO"), QStringLiteral("S"));
    EXPECT_TRUE(c->gravar());
    // The first S is the TIPO just chosen and the second is ATIVO, set back from 'N'.
    EXPECT_EQ(valor("SELECT TIPO || ATIVO FROM CFOP WHERE CODIGO = 5102").toString(), QStringLiteral("SS"));
    // Esc on the edit page asks; No keeps the row in edit.
    ASSERT_TRUE(c->alterar());
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(c->sair());
    EXPECT_TRUE(c->editando());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair da tela?"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(c->sair());
    EXPECT_FALSE(c->editando());
}

TEST_F(Cadastros, GravarComSeusAvisos)
{
    auto g = abrir(TipoAuxiliar::Grupo);
    ASSERT_TRUE(g->novo());
    Dataset& l = g->lista();
    const int codigo = static_cast<int>(l.inteiro(QStringLiteral("CODIGO")));
    EXPECT_GT(codigo, 21) << "the generator stays above the highest key";
    EXPECT_EQ(l.texto(QStringLiteral("ATIVO")), QStringLiteral("S"));
    EXPECT_EQ(l.inteiro(QStringLiteral("EMPRESA")), 1);
    // A missing field makes gravar return false with a message and the field to focus. The row
    // stays in insert, so the user can complete it and save again.
    EXPECT_FALSE(g->gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    EXPECT_EQ(g->focoErro(), QStringLiteral("DESCRICAO"));
    EXPECT_EQ(l.estado(), Dataset::Estado::Inserindo);
    // The blanks and the lower case are deliberate: the row has to be stored as FRIOS.
    l.definir(QStringLiteral("DESCRICAO"), QStringLiteral("  frios "));
    EXPECT_TRUE(g->gravar());
    EXPECT_EQ(valor("SELECT DESCRICAO FROM GRUPO WHERE CODIGO = ?", {codigo}).toString(), QStringLiteral("FRIOS"));
    // The shared list's current row is the group just saved: the product screen takes it.
    EXPECT_EQ(dados.qry(QStringLiteral("qryGrupo")).inteiro(QStringLiteral("CODIGO")), codigo);

    // Units: the symbol first, then the description; a repeated symbol is refused and stays.
    auto u = abrir(TipoAuxiliar::Unidade);
    ASSERT_TRUE(u->novo());
    EXPECT_FALSE(u->gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite a Sigla !"));
    EXPECT_EQ(u->focoErro(), QStringLiteral("CODIGO"));
    // Once the symbol is filled, the next save complains about the description, so the missing
    // fields are reported one at a time in this order.
    u->lista().definir(QStringLiteral("CODIGO"), QStringLiteral("cx"));
    EXPECT_FALSE(u->gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    u->lista().definir(QStringLiteral("DESCRICAO"), QStringLiteral("caixa"));
    EXPECT_TRUE(u->gravar());
    EXPECT_EQ(valor("SELECT DESCRICAO FROM UNIDADE WHERE CODIGO = 'CX'").toString(), QStringLiteral("CAIXA"));
    ASSERT_TRUE(u->novo());
    u->lista().definir(QStringLiteral("CODIGO"), QStringLiteral("KG"));
    u->lista().definir(QStringLiteral("DESCRICAO"), QStringLiteral("OUTRO QUILO"));
    // Unlike a missing field, a repeated key arrives as an Erro exception, so callers of gravar
    // have to handle both ways of failing.
    try {
        u->gravar();
        ADD_FAILURE() << "a repeated symbol must be refused";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Já existe registro com o código KG!"));
    }
    EXPECT_TRUE(u->editando());
    u->cancelar();
    // The three seeded units plus CX; the refused second KG left nothing behind.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE"), 4);
}

TEST_F(Cadastros, ExclusaoSoOndeORegistroPermite)
{
    auto g = abrir(TipoAuxiliar::Grupo);
    EXPECT_FALSE(g->excluir()) << "Ctrl+Del is ignored in the group register";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GRUPO"), 3);
    auto u = abrir(TipoAuxiliar::Unidade);
    // excluir works on the current row, so the list is placed on UND first.
    u->lista().localizar(QStringLiteral("CODIGO"), QStringLiteral("UND"));
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(u->excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE WHERE CODIGO = 'UND'"), 1);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(u->excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM UNIDADE WHERE CODIGO = 'UND'"), 0);
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Excluir registro?"));
}

TEST_F(Cadastros, ImprimirListaVazia)
{
    auto m = abrir(TipoAuxiliar::Marca);
    m->cliqueTitulo(1);
    m->setTexto(QStringLiteral("NENHUMA"));
    int mostrados = 0;
    // The callback stands in for the report window and counts the calls. The final count of 1
    // covers both prints: had the empty list opened a report, it would be 2.
    m->mostrarRelatorio = [&](const PedidoRelatorio&) { ++mostrados; };
    EXPECT_FALSE(m->imprimir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));
    m->setTexto(QString());
    EXPECT_TRUE(m->imprimir());
    EXPECT_EQ(mostrados, 1);
}

// Two terminals saving the same brand at the same moment, round after round: the second one's
// save meets the first's in an update conflict and runs again instead of failing; neither sees an
// error, and the row ends with one of the two names. QUOREL_CORRIDAS sets the rounds.
TEST_F(Cadastros, DoisTerminaisGravamAMesmaMarcaSemErro)
{
    // The number of rounds has to be at least 1, because the last names are read at the end and
    // last() needs an element. A value that is no number reads as 0.
    const int rodadas = qEnvironmentVariableIsSet("QUOREL_CORRIDAS") ? qEnvironmentVariableIntValue("QUOREL_CORRIDAS") : 8;
    direitos("MnMarca", "S", "S");
    const ConfigBanco config = banco.config();
    // Both threads meet here twice a round: before the edit, so that the saves collide, and after
    // it, so that neither starts the next round early. A thread that left the loop would keep the
    // other waiting.
    std::barrier juntos(2);
    // Each thread writes only to its own index and the lists are read after the joins, so they
    // need no lock.
    QStringList erros[2];
    QStringList ultimos[2];
    auto terminal = [&](int t) {
        // Each terminal has its own dialogs, connection and logic object, as two separate programs
        // would; only the database is shared.
        DialogosRoteiro d;
        TDados outro(d);
        outro.conectar(config);
        outro.idEmpresa = 1;
        outro.idUsuario = 1;
        CadastroAuxiliarLogica l(outro, d, TipoAuxiliar::Marca);
        l.carregarDireitos();
        l.aoMostrar();
        for (int r = 0; r < rodadas; ++r) {
            Dataset& ds = l.lista();
            // The empty body is intended: the loop header walks to the brand with code 1, or to
            // the end if it is not there.
            for (ds.primeiro(); !ds.eof() && ds.inteiro(QStringLiteral("CODIGO")) != 1; ds.proximo()) {
            }
            const QString nome = QStringLiteral("MARCA DO TERMINAL %1 RODADA %2").arg(t).arg(r);
            ultimos[t] << nome;
            juntos.arrive_and_wait();
            // Exceptions are caught inside the round so that the thread still reaches the second
            // barrier. cancelar then drops the open edit before the next round begins.
            try {
                if (!l.alterar())
                    erros[t] << QStringLiteral("F3 recusado");
                ds.definir(QStringLiteral("DESCRICAO"), nome);
                if (!l.gravar())
                    erros[t] << QStringLiteral("gravar recusado");
            } catch (const std::exception& e) {
                erros[t] << QString::fromUtf8(e.what());
                l.cancelar();
            }
            // A message on the screen counts as an error too. The record is cleared afterwards so
            // that one message is not counted again in later rounds.
            erros[t] << d.mensagens();
            d.registros.clear();
            juntos.arrive_and_wait();
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    a.join();
    b.join();
    EXPECT_TRUE(erros[0].isEmpty()) << erros[0].join(u'|').toStdString();
    EXPECT_TRUE(erros[1].isEmpty()) << erros[1].join(u'|').toStdString();
    const QString final = valor("SELECT DESCRICAO FROM MARCA WHERE CODIGO = 1").toString();
    // Either save of the last round may be the later one, so both names are accepted but no name
    // from an earlier round is.
    EXPECT_TRUE(final == ultimos[0].last() || final == ultimos[1].last()) << final.toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCA"), 2);
}
