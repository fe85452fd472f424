// The salesperson and price-table registers on a real database: the search by the chosen column
// and its direction, the company's rows only, the name checks, keys from the generator, and the
// list's report.
#include "app/shell/menu_comandos.h"
#include "db/dataset.h"
#include "sales/cadastros.h"
#include "sales/tests/ambiente_vendas.h"

namespace quorel::teste {
namespace {

using vendas::CadastroVendasLogica;

// Price tables whose code order (1, 2, 3) differs from their description order (1, 3, 2), so a
// change of sort column shows in the codes alone. Table 4 belongs to company 2 and also starts
// with ATACADO, so it would turn up in a search for "ata" without the company filter.
class Cadastros : public AmbienteVendas {
protected:
    void SetUp() override
    {
        AmbienteVendas::SetUp();
        sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (1, 'ATACADO', 5, 1, 'S')");
        sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (2, 'CARTAO', 150.5, 1, 'S')");
        sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (3, 'BOLETO', 2.25, 1, 'S')");
        sql("INSERT INTO TABELA_PRECO (CODIGO, DESCRICAO, ACRESCIMO, FKEMPRESA, ATIVO) VALUES (4, 'ATACADO OUTRA', 9, 2, 'S')");
    }
    // Returns the codes in the order listed, walking the logic's own dataset and leaving its
    // cursor past the last row.
    static QList<int> codigos(CadastroVendasLogica& l)
    {
        QList<int> r;
        Dataset& d = l.registros();
        for (d.primeiro(); !d.eof(); d.proximo())
            r << d.inteiro(QStringLiteral("CODIGO"));
        return r;
    }
};

TEST_F(Cadastros, PesquisaPorColunaDirecaoEEmpresa)
{
    CadastroVendasLogica t(dados, dialogos, vendas::cadastroTabelaPreco());
    t.aoMostrar();
    EXPECT_EQ(codigos(t), (QList<int> {1, 2, 3}));
    EXPECT_EQ(t.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));
    // "Descrição" twice: Z to A; a third time: A to Z.
    t.cliqueTitulo(1);
    // ATACADO, BOLETO, CARTAO: the first click on another column sorts it upwards.
    EXPECT_EQ(codigos(t), (QList<int> {1, 3, 2}));
    t.cliqueTitulo(1);
    EXPECT_EQ(codigos(t), (QList<int> {2, 3, 1}));
    t.cliqueTitulo(1);
    EXPECT_EQ(codigos(t), (QList<int> {1, 3, 2}));
    EXPECT_EQ(t.pesquisa().titulos(), (QStringList {QStringLiteral("Código"), QStringLiteral(">>Descrição"), QStringLiteral("Acréscimo")}));
    // coluna is the title's position: 0 code, 1 description, 2 surcharge. A code must match
    // exactly and a description is matched without regard to case, with % taken literally. A
    // surcharge lists the rows at or above the number: "5" finds 5 and 150.5 but not 2.25, while
    // "2,25" finds all three. Text that is not a number lists nothing.
    struct Caso {
        int coluna;
        const char* texto;
        QList<int> esperado;
    } casos[] = {
        {1, "ata", {1}},
        {1, "%", {}},
        {1, "'; DROP TABLE X", {}},
        {0, "2", {2}},
        {0, "4", {}},
        {2, "5", {1, 2}},
        {2, "150,5", {2}},
        {2, "2,25", {1, 2, 3}},
        {2, "ABC", {}},
        {2, "1,,5", {}},
    };
    // The cases share one object, and clicking the column already chosen reverses its direction.
    // The order therefore depends on the case before, so both lists are sorted and only their
    // contents compared.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        t.cliqueTitulo(k.coluna);
        t.setTexto(QString::fromUtf8(k.texto));
        QList<int> r = codigos(t), e = k.esperado;
        std::sort(r.begin(), r.end());
        std::sort(e.begin(), e.end());
        EXPECT_EQ(r, e);
    }
    // Letters are refused on the code column only.
    t.cliqueTitulo(0);
    EXPECT_FALSE(t.aceitaCaractere(u'A'));
    EXPECT_TRUE(t.aceitaCaractere(u'7'));
    t.cliqueTitulo(1);
    EXPECT_TRUE(t.aceitaCaractere(u'A'));
}

TEST_F(Cadastros, NovoGravaComChaveDoGeradorEConfereONome)
{
    // The same steps run for both registers. Their name and company columns differ (NOME and
    // EMPRESA, DESCRICAO and FKEMPRESA), so the fields and the SQL come from the description.
    for (const vendas::DescricaoCadastro* d : {&vendas::cadastroVendedores(), &vendas::cadastroTabelaPreco()}) {
        SCOPED_TRACE(d->tabela.toStdString());
        // The dialogs are shared by both passes and the whole message list is compared below, so
        // the first pass's message must go.
        dialogos.registros.clear();
        CadastroVendasLogica l(dados, dialogos, *d);
        l.aoMostrar();
        ASSERT_TRUE(l.novo());
        Dataset& r = l.registros();
        EXPECT_EQ(r.texto(QStringLiteral("ATIVO")), QStringLiteral("S"));
        EXPECT_EQ(r.inteiro(d->campoEmpresa), 1);
        // A name of spaces counts as empty. The refused record stays in edit, and the same one is
        // corrected and posted further down.
        r.definir(d->campoNome, QStringLiteral("   "));
        EXPECT_FALSE(l.gravar());
        EXPECT_EQ(dialogos.mensagens(), QStringList {d->mensagemNome});
        EXPECT_TRUE(l.editando());
        // Another terminal took the next key meanwhile: the post takes a new one.
        const int outra = dados.Numerador(d->tabela);
        dados.Conexao.executar(
            QStringLiteral("INSERT INTO %1 (CODIGO, %2, %3) VALUES (?, 'OUTRO TERMINAL', 1)").arg(d->tabela, d->campoNome, d->campoEmpresa),
            {outra});
        r.definir(d->campoNome, QStringLiteral("novo registro"));
        ASSERT_TRUE(l.gravar());
        // Two rows prove that neither post overwrote the other. The name typed in small letters is
        // looked for in capitals, so this also checks the conversion.
        EXPECT_EQ(dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN ('NOVO REGISTRO', 'OUTRO TERMINAL')")
                                          .arg(d->tabela, d->campoNome))
                      .toInt(),
                  2);
    }
    // Salespeople: the commissions start at 0; another company's are never listed.
    EXPECT_EQ(valor("SELECT CAST(CMA AS INTEGER) || '/' || CAST(CMP AS INTEGER) FROM VENDEDORES WHERE NOME = 'NOVO REGISTRO'").toString(),
              QStringLiteral("0/0"));
    CadastroVendasLogica v(dados, dialogos, vendas::cadastroVendedores());
    v.aoMostrar();
    EXPECT_FALSE(codigos(v).contains(3));
    // "Nome" twice: Z to A.
    v.cliqueTitulo(1);
    v.cliqueTitulo(1);
    // OUTRO TERMINAL sorts after ANA PAULA, BRUNO and NOVO REGISTRO, so it leads from Z to A. The
    // row comes from the loop's pass over the salespeople.
    EXPECT_EQ(codigos(v).first(), valor("SELECT CODIGO FROM VENDEDORES WHERE NOME = 'OUTRO TERMINAL'").toInt());
}

TEST_F(Cadastros, SemDireitosNovoEAlterarNaoFazemNada)
{
    direitos("TfrmVendedor", "N", "N");
    CadastroVendasLogica v(dados, dialogos, vendas::cadastroVendedores());
    // Reads the rights row written above, so it has to come after direitos.
    v.carregarDireitos();
    v.aoMostrar();
    EXPECT_FALSE(v.podeIncluir);
    EXPECT_FALSE(v.novo());
    // Salespeople 1 and 2 are listed, so the refusal comes from the missing right and not from an
    // empty list.
    EXPECT_FALSE(v.alterar());
    EXPECT_FALSE(v.editando());
}

TEST_F(Cadastros, ImpressaoDaListaComOsRegistrosListados)
{
    QList<RelatorioMenu> abertos;
    // Replaces the report opener with one that only records the request, so no window is needed
    // and the queries can be inspected.
    definirAbridorRelatorio([&](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { abertos << r; });
    CadastroVendasLogica t(dados, dialogos, vendas::cadastroTabelaPreco());
    t.aoMostrar();
    t.cliqueTitulo(1);
    t.setTexto(QStringLiteral("A"));
    ASSERT_TRUE(t.imprimir());
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].arquivo, QStringLiteral("RelTabelaPreco"));
    ASSERT_EQ(abertos[0].consultas.size(), 2);
    EXPECT_EQ(abertos[0].consultas[1].dataset, QStringLiteral("frxDBTabela"));
    // Only ATACADO begins with A; CARTAO merely contains it and is left out. The report's query is
    // tied to the codes on the list, so it prints what the search shows.
    EXPECT_TRUE(abertos[0].consultas[1].sql.contains(QStringLiteral("CODIGO IN (1)"))) << abertos[0].consultas[1].sql.toStdString();
    // Nothing listed: the message and no report.
    t.setTexto(QStringLiteral("ZZZ"));
    EXPECT_FALSE(t.imprimir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));
    EXPECT_EQ(abertos.size(), 1);
    // The opener holds abertos by reference and outlives this test's scope, so it is removed
    // before the list is destroyed.
    definirAbridorRelatorio({});
}

} // namespace
} // namespace quorel::teste
