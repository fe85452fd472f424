// The people list on a real database: the first show, the role and status tabs over every
// company, the search by column with the typed text bound, rights, printing, and the shared
// query never reopened under the editor.
#include "app/shell/menu_comandos.h"
#include "people/pessoas.h"
#include "people/tests/ambiente_pessoas.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pessoas;
using namespace quorel::teste;

namespace {

// Runs the people list against a real database and checks which names it shows, in what order, and
// what it hands to the editor and the report. Titles, tabs and typed text each change the search,
// which refills one people query shared with the editor; the tests read their results from that
// query. The user's rights must be stored before the list loads them, so the setup does both in
// that order. While the editor holds the query in insert, a new search has to wait until the
// editor is closed.
class ListaPessoas : public AmbientePessoas {
protected:
    void SetUp() override
    {
        AmbientePessoas::SetUp();
        direitos("MnPessoas", "S", "S");
        lista.carregarDireitos();
    }

    // The names listed, in order.
    QStringList nomes()
    {
        // Reading the names moves the shared query's cursor to the end, so a test that depends on
        // the current person must not call this first.
        QStringList r;
        Dataset& p = pessoas();
        for (p.primeiro(); !p.eof(); p.proximo())
            r << p.texto(QStringLiteral("RAZAO"));
        return r;
    }

    PessoasLogica lista {dados, dialogos};
};

} // namespace

TEST_F(ListaPessoas, RegistroVazioGanhaConsumidorFinalENovosPrimeiro)
{
    lista.aoMostrar();
    ASSERT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 1);
    EXPECT_EQ(valor("SELECT RAZAO FROM PESSOA").toString(), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_EQ(valor("SELECT TIPO FROM PESSOA").toString(), QStringLiteral("FÍSICA"));
    EXPECT_EQ(valor("SELECT CNPJ FROM PESSOA").toString(), QStringLiteral(" "));
    EXPECT_EQ(valor("SELECT CODMUN FROM PESSOA").toInt(), 3550308);
    EXPECT_EQ(lista.pesquisa().ordem(), QStringLiteral(" DESC"));
    EXPECT_EQ(lista.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    EXPECT_EQ(lista.pesquisa().titulos().first(), QStringLiteral(">>Código"));

    // A register that already has people gets none.
    PessoasLogica outra(dados, dialogos);
    outra.aoMostrar();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 1);
}

// Clicking the title already in use reverses the order, while another title starts ascending.
// Since the list opens on the code, descending, the first click gives ANA before BRUNO. The role
// and status tabs combine: inactive customers show only CARLA, and suppliers of any status only
// DIEGO.
TEST_F(ListaPessoas, OrdemPorTituloEAbasDePapelESituacaoEmTodasAsEmpresas)
{
    pessoa(0, "ZERO NUNCA APARECE", "000.000.000-00");
    pessoa(1, "ANA", "111.444.777-35", 1, "S", "S");
    pessoa(2, "BRUNO", "529.982.247-25", 2, "S", "S");
    pessoa(3, "CARLA INATIVA", "", 1, "S", "N");
    pessoa(4, "DIEGO FORNECEDOR", "", 2, "N", "S", "S");
    lista.aoMostrar();
    EXPECT_EQ(nomes(), (QStringList {"BRUNO", "ANA"})); // customers, active, newest first, both companies
    lista.cliqueTitulo(0);
    EXPECT_EQ(lista.pesquisa().ordem(), QStringLiteral(" ASC"));
    EXPECT_EQ(nomes(), (QStringList {"ANA", "BRUNO"}));
    lista.setSituacao(1);
    EXPECT_EQ(nomes(), QStringList {"CARLA INATIVA"});
    lista.setSituacao(2);
    lista.setPapel(2); // suppliers
    EXPECT_EQ(nomes(), QStringList {"DIEGO FORNECEDOR"});
    lista.setPapel(6); // everyone, never the row with code 0
    EXPECT_EQ(nomes(), (QStringList {"ANA", "BRUNO", "CARLA INATIVA", "DIEGO FORNECEDOR"}));
    lista.cliqueTitulo(1); // another column starts ascending
    EXPECT_EQ(lista.pesquisa().ordem(), QStringLiteral(" ASC"));
    EXPECT_EQ(lista.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Nome/Razão>>"));
    lista.cliqueTitulo(1);
    EXPECT_EQ(nomes().first(), QStringLiteral("DIEGO FORNECEDOR"));
}

TEST_F(ListaPessoas, PesquisaPeloInicioOuPorParteSemSqlDoTextoDigitado)
{
    pessoa(1, "MARIA", "");
    pessoa(2, "ANA MARIA", "");
    pessoa(3, "D'AVILA", "");
    lista.aoMostrar();
    lista.setPapel(6);
    lista.cliqueTitulo(1);
    lista.setTexto(QStringLiteral("ma"));
    EXPECT_EQ(nomes(), QStringList {"MARIA"});
    // The setting is changed while the list is open, and the next search already follows it: ANA
    // MARIA now matches as well, although the name does not begin with the text.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    lista.setTexto(QStringLiteral("MA"));
    EXPECT_EQ(nomes(), (QStringList {"ANA MARIA", "MARIA"}));
    // A quote is a value like any other.
    lista.setTexto(QStringLiteral("D'A"));
    EXPECT_EQ(nomes(), QStringList {"D'AVILA"});
    // The typed text must not appear in the statement itself, which shows that it travels as a
    // bound value. That is why the quote in D'A needs no special handling.
    EXPECT_FALSE(lista.ultimoSql().contains(QStringLiteral("D'A")));
    // Sorted by code only digits can be typed, and a code finds its person.
    lista.cliqueTitulo(0);
    EXPECT_FALSE(lista.pesquisa().aceitaCaractere(u'A'));
    EXPECT_TRUE(lista.pesquisa().aceitaCaractere(u'7'));
    lista.setTexto(QStringLiteral("2"));
    EXPECT_EQ(nomes(), QStringList {"ANA MARIA"});
}

TEST_F(ListaPessoas, SemDireitoDeIncluirNaoHaNovo)
{
    // Changing the stored right is not enough; the list keeps what it loaded, so the rights are
    // loaded again. Without the right to include, no insert may be started on the shared query.
    direitos("MnPessoas", "N", "S");
    lista.carregarDireitos();
    EXPECT_FALSE(lista.podeNovo());
    EXPECT_FALSE(lista.prepararNovo());
    EXPECT_FALSE(pessoas().editando());
    EXPECT_EQ(dados.aMenu, QStringLiteral("MnPessoas"));
}

TEST_F(ListaPessoas, NovoComPadroesDaLista)
{
    pessoa(7, "ANA", "");
    lista.aoMostrar();
    ASSERT_TRUE(lista.prepararNovo());
    Dataset& p = pessoas();
    EXPECT_EQ(p.estado(), Dataset::Estado::Inserindo);
    EXPECT_EQ(p.texto(QStringLiteral("REGIME_TRIBUTARIO")), QStringLiteral("SIMPLES"));
    EXPECT_EQ(p.texto(QStringLiteral("CLI")), QStringLiteral("S"));
    EXPECT_EQ(p.texto(QStringLiteral("LABORATORIO")), QStringLiteral("N"));
    EXPECT_EQ(p.texto(QStringLiteral("UF")), QStringLiteral("SP"));
    EXPECT_EQ(p.valor(QStringLiteral("EMPRESA")).toInt(), 1);
    // The new code must lie above the 7 already in use, or the insert would clash with an existing
    // person.
    EXPECT_GT(p.valor(QStringLiteral("CODIGO")).toInt(), 7);
    // The insert is dropped so that the shared query is not left in edit mode.
    p.cancelar();
}

// A search started while the editor holds the shared query in insert waits for it, and the
// last search started is the one shown afterwards.
TEST_F(ListaPessoas, PesquisaNaoReabreAConsultaSobOEditor)
{
    pessoa(1, "ANA", "");
    pessoa(2, "BRUNO", "");
    lista.aoMostrar();
    ASSERT_TRUE(lista.prepararNovo());
    pessoas().definir(QStringLiteral("RAZAO"), QStringLiteral("EM EDIÇÃO"));
    lista.cliqueTitulo(1);
    // Two searches are now asked for during the insert, one by the title click and one by this
    // text. Neither may run yet, since reopening the query would throw away the name being typed.
    lista.setTexto(QStringLiteral("B"));
    EXPECT_TRUE(lista.pendente());
    EXPECT_EQ(pessoas().estado(), Dataset::Estado::Inserindo);
    EXPECT_EQ(pessoas().texto(QStringLiteral("RAZAO")), QStringLiteral("EM EDIÇÃO"));
    pessoas().cancelar();
    // The insert is cancelled before the list is told that the editor closed, because only then
    // may the query be reopened. The waiting search runs once with the latest title and text,
    // giving just BRUNO.
    lista.editorFechado();
    EXPECT_FALSE(lista.pendente());
    EXPECT_EQ(nomes(), QStringList {"BRUNO"});
}

TEST_F(ListaPessoas, AtualizarVoltaAPessoaAtual)
{
    pessoa(1, "ANA", "");
    pessoa(2, "BRUNO", "");
    pessoa(3, "CARLA", "");
    lista.aoMostrar();
    // The list opens newest first, with CARLA on top, so landing on code 2 after the refresh shows
    // that the position was found again and not merely reset to the first row.
    ASSERT_TRUE(pessoas().localizar(QStringLiteral("CODIGO"), 2));
    sql("UPDATE PESSOA SET RAZAO = 'BRUNO ALTERADO' WHERE CODIGO = 2");
    lista.atualizar();
    EXPECT_EQ(pessoas().texto(QStringLiteral("RAZAO")), QStringLiteral("BRUNO ALTERADO"));
}

TEST_F(ListaPessoas, ImprimirListaVaziaAvisaECheiaAbreORelatorio)
{
    pessoa(1, "ANA", "");
    lista.aoMostrar();
    // No person has this code, so the list is empty and printing stops with a message instead of
    // opening a report.
    lista.setTexto(QStringLiteral("999"));
    EXPECT_FALSE(lista.imprimir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));

    RelatorioMenu aberto;
    // The report opener is replaced by one that only stores the request, so the test can inspect
    // it without a window.
    definirAbridorRelatorio([&aberto](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { aberto = r; });
    lista.setTexto(QString());
    ASSERT_TRUE(lista.imprimir());
    // The opener holds a reference to the local variable above, so it is removed before that
    // variable goes out of scope.
    definirAbridorRelatorio({});
    EXPECT_EQ(aberto.arquivo, QStringLiteral("RelPessoas"));
    EXPECT_EQ(aberto.variaveis.value(QStringLiteral("PARAMETRO")),
              QStringLiteral("TIPO:Clientes | SITUAÇÃO:Ativos | ORDENADO: Código"));
    ASSERT_EQ(aberto.consultas.size(), 2);
    EXPECT_EQ(aberto.consultas[1].dataset, QStringLiteral("frxDBClientes"));
    // The report reads exactly the rows listed.
    auto q = dados.Conexao.executar(aberto.consultas[1].sql);
    QStringList lidos;
    while (q.next())
        lidos << q.value(QStringLiteral("RAZAO")).toString();
    EXPECT_EQ(lidos, QStringList {"ANA"});
}
