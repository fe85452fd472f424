// The accountants' register and the developer's data through their logic classes over a real
// database; the accountants' list printed through the report layer and read back by pdftotext.
#include "admin/contador.h"
#include "admin/tests/apoio_configuracao.h"
#include "app/shell/relatorios_menu.h"
#include "db/dataset.h"
#include "report/motor.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "testsupport/juizes_pdf.h"

#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

// Runs ContadorLogica and RespTecnicoLogica with scripted dialogs and compares their datasets,
// focus and messages with what the tables hold. The accountant tests seed rows through this
// fixture, then call carregarDireitos() and aoMostrar() before they use the list. The dataset
// returned by contadores() is shared: the tests type into the same record that gravar() saves and
// sair() drops. The print test takes the request made by imprimir() on to a PDF, and the
// concurrent test gives each thread a TDados and a logic object of its own.
struct BaseContadores : ComEmpresa {
    BaseContadores()
    {
        dados.idUsuario = 1;
        // Row 900 is the screen that direitos() refers to through FKTELA, so it is written first.
        // MATCHING makes this an update when the code already exists.
        banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, 'MnContador', 'MnContador', 1) MATCHING (CODIGO)"));
        direitos("S", "S");
    }
    // The upsert is keyed on screen and user, so a second call replaces the flags instead of
    // adding a row. A logic object already in use has to run carregarDireitos() again after a
    // change, as the rights test does.
    void direitos(const char* incluir, const char* editar)
    {
        banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
                                                "VALUES (900, 1, 'S', ?, ?, 'N') MATCHING (FKTELA, FKUSUARIO)"),
                                 {QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    }
    // CRC and e-mail are built from the code (code 2 gives SP-2), so a test can tell which
    // accountant a printed text belongs to. The company is a parameter because some rows must
    // belong to company 2 and stay out of the list.
    void contador(int codigo, const char* nome, int empresa)
    {
        banco.conexao().executar(QStringLiteral("INSERT INTO CONTADOR (CODIGO, NOME, FK_EMPRESA, CRC, EMAIL) VALUES (?, ?, ?, ?, ?)"),
                                 {codigo, QString::fromUtf8(nome), empresa, QStringLiteral("SP-%1").arg(codigo),
                                  QStringLiteral("c%1@contab.com.br").arg(codigo)});
    }
    // Returns the names in the dataset's current order, which is what the sorting checks compare.
    // The walk leaves the cursor at the end, so call localizar() before editing a particular row.
    QStringList nomes(ContadorLogica& l)
    {
        QStringList r;
        Dataset& c = l.contadores();
        for (c.primeiro(); !c.eof(); c.proximo())
            r << c.texto(QStringLiteral("NOME"));
        return r;
    }
    QVariant valor(const QString& sql, const QVariantList& p = {}) { return banco.conexao().valor(sql, p); }
};

} // namespace

TEST(Contador, ListaDaEmpresaPesquisaEOrdem)
{
    BaseContadores t;
    t.contador(1, "CARLOS CONTABIL", 1);
    t.contador(2, "ANA ASSESSORIA CONTABIL", 1);
    t.contador(3, "BRUNO DE OUTRA EMPRESA", 2);
    ContadorLogica l(t.dados, t.dialogos);
    l.carregarDireitos();
    l.aoMostrar();
    // Code order and name order differ on purpose: code 1 sorts after code 2 by name, so the two
    // orderings cannot be confused.
    EXPECT_EQ(t.nomes(l), (QStringList {"CARLOS CONTABIL", "ANA ASSESSORIA CONTABIL"}));
    EXPECT_EQ(l.pesquisa().titulos(), (QStringList {">>Código", "Nome"}));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("F6 | Localizar <<Código>>"));

    // "Nome" twice: descending; "Código" then: ascending again.
    l.cliqueTitulo(1);
    EXPECT_EQ(t.nomes(l), (QStringList {"ANA ASSESSORIA CONTABIL", "CARLOS CONTABIL"}));
    l.cliqueTitulo(1);
    EXPECT_EQ(t.nomes(l), (QStringList {"CARLOS CONTABIL", "ANA ASSESSORIA CONTABIL"}));
    l.cliqueTitulo(0);
    // Names descending and codes ascending give the same two-row list, so the list alone would not
    // show a click that was ignored. The direction is checked as well.
    EXPECT_EQ(l.pesquisa().ordem(), QStringLiteral(" ASC"));
    EXPECT_EQ(t.nomes(l), (QStringList {"CARLOS CONTABIL", "ANA ASSESSORIA CONTABIL"}));

    // The name by its start, or anywhere when the company says so; the other company's never.
    l.cliqueTitulo(1);
    t.banco.conexao().executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N'"));
    // Both names have this word at the end, so a search by the start finds neither. The lower-case
    // text must match upper-case names once the search looks anywhere.
    l.setTexto(QStringLiteral("contabil"));
    EXPECT_TRUE(t.nomes(l).isEmpty());
    t.banco.conexao().executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S'"));
    l.setTexto(QStringLiteral("contabil"));
    EXPECT_EQ(t.nomes(l).size(), 2);
    // This name exists, but in company 2. With the search looking anywhere it would match if the
    // company filter were missing.
    l.setTexto(QStringLiteral("BRUNO"));
    EXPECT_TRUE(t.nomes(l).isEmpty());
    // Bound text: a quote, and a letter in the code column, list nothing without an error.
    l.setTexto(QStringLiteral("D'AVILA"));
    EXPECT_TRUE(t.nomes(l).isEmpty());
    l.cliqueTitulo(0);
    EXPECT_NO_THROW(l.setTexto(QStringLiteral("X")));
    EXPECT_TRUE(t.nomes(l).isEmpty());
    // No quote at all in the statement means the typed text went in as a parameter and not as a
    // literal.
    EXPECT_FALSE(l.ultimoSql().contains(u'\''));
    l.setTexto(QStringLiteral("2"));
    EXPECT_EQ(t.nomes(l), QStringList {"ANA ASSESSORIA CONTABIL"});
}

TEST(Contador, NovoAlterarGravarESair)
{
    BaseContadores t;
    t.contador(5, "ANTIGO", 1);
    ContadorLogica l(t.dados, t.dialogos);
    l.carregarDireitos();
    l.aoMostrar();
    ASSERT_TRUE(l.novo());
    Dataset& c = l.contadores();
    // The highest seeded code is 5, so the new record gets 6. Company and user are already filled
    // in before anything is typed.
    EXPECT_EQ(c.inteiro(QStringLiteral("CODIGO")), 6);
    EXPECT_EQ(c.inteiro(QStringLiteral("FK_EMPRESA")), 1);
    EXPECT_EQ(c.inteiro(QStringLiteral("FK_USUARIO")), 1);
    EXPECT_EQ(l.foco(), QStringLiteral("NOME"));
    // Blanks count as no name. The refused save leaves the record in edit mode, so the next
    // gravar() needs no second novo().
    c.definir(QStringLiteral("NOME"), QStringLiteral("  "));
    EXPECT_FALSE(l.gravar());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Digite o Nome!"));
    EXPECT_EQ(l.foco(), QStringLiteral("NOME"));
    EXPECT_TRUE(l.editando());
    c.definir(QStringLiteral("NOME"), QStringLiteral("NOVO ESCRITORIO"));
    ASSERT_TRUE(l.gravar());
    EXPECT_EQ(t.valor(QStringLiteral("SELECT NOME FROM CONTADOR WHERE CODIGO = 6")).toString(), QStringLiteral("NOVO ESCRITORIO"));

    // Esc drops what was typed.
    ASSERT_TRUE(c.localizar(QStringLiteral("CODIGO"), 5));
    ASSERT_TRUE(l.alterar());
    c.definir(QStringLiteral("NOME"), QStringLiteral("MUDADO"));
    l.sair();
    EXPECT_FALSE(l.editando());
    EXPECT_EQ(t.valor(QStringLiteral("SELECT NOME FROM CONTADOR WHERE CODIGO = 5")).toString(), QStringLiteral("ANTIGO"));

    // Without the rights: no new, no change.
    t.direitos("N", "N");
    l.carregarDireitos();
    EXPECT_FALSE(l.novo());
    EXPECT_FALSE(l.alterar());
}

// Two terminals adding accountants at the same moment never take the same code.
TEST(Contador, DoisTerminaisNovoContadorCodigosDiferentes)
{
    BaseContadores t;
    const ConfigBanco config = t.banco.config();
    // Each thread appends to its own list, so the lists need no lock. The failure counter is
    // shared by both and therefore atomic.
    QList<int> codigos[2];
    std::atomic<int> falhas {0};
    // Everything that touches the database is built inside the thread, because a Qt SQL connection
    // may be used only by the thread that created it.
    auto terminal = [&](int n) {
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        ContadorLogica l(dados, d);
        l.carregarDireitos();
        l.aoMostrar();
        for (int i = 0; i < 25; ++i) {
            if (!l.novo()) {
                ++falhas;
                continue;
            }
            // Read before saving, while the new record is certainly the current one.
            const int codigo = l.contadores().valor(QStringLiteral("CODIGO")).toInt();
            l.contadores().definir(QStringLiteral("NOME"), QStringLiteral("T%1 %2").arg(n).arg(i));
            try {
                if (l.gravar())
                    codigos[n] << codigo;
                else
                    ++falhas;
            } catch (...) {
                // An exception leaving a thread function would end the whole process, so it is
                // counted here. sair() then drops the pending record before the next novo().
                ++falhas;
                l.sair();
            }
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    QSet<int> todos;
    for (const auto& l : codigos)
        for (int c : l)
            todos.insert(c);
    // Two threads with 25 records each make 50. A code handed out twice would collapse in the set
    // and leave fewer.
    EXPECT_EQ(todos.size(), 50);
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM CONTADOR")).toInt(), 50);
}

TEST(Contador, ImpressaoDaListaLidaPeloPdftotext)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) não está instalado";
    BaseContadores t;
    ContadorLogica l(t.dados, t.dialogos);
    l.carregarDireitos();
    l.aoMostrar();
    EXPECT_FALSE(l.imprimir());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));

    t.contador(1, "CARLOS CONTABIL", 1);
    t.contador(2, "ANA ASSESSORIA", 1);
    t.contador(3, "BRUNO DE OUTRA EMPRESA", 2);
    l.cliqueTitulo(1);
    RelatorioMenu rel;
    // Replaces the report window with a function that keeps a copy of the request, so the test can
    // generate the report itself from the same file name and variables.
    definirAbridorRelatorio([&rel](TDados&, Dialogos&, const RelatorioMenu& r, QWidget*) { rel = r; });
    ASSERT_TRUE(l.imprimir());
    definirAbridorRelatorio({});
    EXPECT_EQ(rel.arquivo, QStringLiteral("RelContador.fr3"));

    const relatorio::Dados conjuntos = dadosDoRelatorio(t.dados, rel);
    const relatorio::ModeloCarregado modelo = relatorio::carregarModelo(rel.arquivo, conjuntos);
    EXPECT_EQ(modelo.origem, relatorio::ModeloCarregado::Origem::Programa);
    // Variable names are looked up in upper case. An empty optional tells the engine that the
    // request defines no such variable, which differs from a variable holding empty text.
    const relatorio::Documento doc = relatorio::gerarRelatorio(modelo.definicao, conjuntos, [&rel](const QString& n) -> std::optional<QString> {
        if (rel.variaveis.contains(n.toUpper()))
            return rel.variaveis.value(n.toUpper());
        return std::nullopt;
    });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("contadores.pdf"));
    relatorio::salvarPdf(doc, pdf);
    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("CONTADORES")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MERCEARIA TESTE")));
    EXPECT_TRUE(texto.contains(QStringLiteral("c1@contab.com.br")));
    EXPECT_FALSE(texto.contains(QStringLiteral("BRUNO")));
    const qsizetype ana = texto.indexOf(QStringLiteral("ANA ASSESSORIA")), carlos = texto.indexOf(QStringLiteral("CARLOS CONTABIL"));
    // indexOf() gives -1 for a missing name, and -1 would pass the order check below, so both
    // names must be found first.
    ASSERT_GE(ana, 0);
    ASSERT_GE(carlos, 0);
    EXPECT_LT(ana, carlos); // in the list's order (by name)
    EXPECT_TRUE(texto.contains(QStringLiteral("2 contador(es)")));
}

// --- technical responsible -----------------------------------------------------------------------

TEST(RespTecnico, ChecagensNaOrdemECancelarMantem)
{
    ComEmpresa t;
    t.banco.conexao().executar(QStringLiteral("UPDATE CONFIG SET TITULO_SISTEMA = 'ANTIGO', CNPJ = '11222333000181'"));
    Dataset& p = t.dados.qry(QStringLiteral("qryParametro"));
    // The UPDATE went straight to the table, so the dataset is read again. Otherwise cancelling
    // could bring back values older than 'ANTIGO'.
    p.reabrir();
    RespTecnicoLogica l(t.dados, t.dialogos);
    l.aoMostrar();
    ASSERT_TRUE(p.editando());
    // Fills a complete valid record, so each case below breaks exactly one field and the message
    // can come from that field alone.
    const auto preencher = [&p] {
        p.definir(QStringLiteral("TITULO_SISTEMA"), QStringLiteral("QUOREL"));
        p.definir(QStringLiteral("SUB_TITULO_SISTEMA"), QStringLiteral("Gestão"));
        p.definir(QStringLiteral("EMPRESA"), QStringLiteral("SOFT LTDA"));
        p.definir(QStringLiteral("CNPJ"), QStringLiteral("04.252.011/0001-10"));
        p.definir(QStringLiteral("EMAIL_SUPORTE"), QStringLiteral("suporte@soft.com.br"));
        p.definir(QStringLiteral("FONE1"), QStringLiteral("11999998888"));
        p.definir(QStringLiteral("CONTATO"), QStringLiteral("JOAO"));
    };
    struct Caso {
        const char* campo;
        const char* valor;
        const char* mensagem; // empty: the validator's message
    };
    // The first CNPJ has 13 digits and fails on length. The second has 14 but ends in 1 where the
    // valid number ends in 0, so it passes the length check and fails on the check digits.
    const Caso casos[] {
        {"CNPJ", "0425201100011", "Tamanho do CPF/CNPJ Inválido!"},
        {"CNPJ", "04252011000111", ""},
        {"TITULO_SISTEMA", "", "Informe o Título do Sistema!"},
        {"SUB_TITULO_SISTEMA", " ", "Informe o Sub Título do Sistema!"},
        {"EMPRESA", "", "Informe o nome da SoftHouse!"},
        {"CNPJ", "", "Informe o CNPJ da SoftHouse!"},
        {"EMAIL_SUPORTE", "", "Informe o Email da SoftHouse!"},
        {"FONE1", "", "Informe o Fone da SoftHouse!"},
        {"CONTATO", "", "Informe o Contato da SoftHouse!"},
    };
    for (const Caso& c : casos) {
        preencher();
        p.definir(QString::fromLatin1(c.campo), QString::fromLatin1(c.valor));
        // Emptied in each round, so that a count of one proves the refused save showed a single
        // message.
        t.dialogos.registros.clear();
        EXPECT_FALSE(l.gravar()) << c.campo;
        ASSERT_EQ(t.dialogos.mensagens().size(), 1) << c.campo;
        if (*c.mensagem)
            EXPECT_EQ(t.dialogos.mensagens().first(), QString::fromUtf8(c.mensagem));
        else
            EXPECT_FALSE(t.dialogos.mensagens().first().isEmpty());
        EXPECT_EQ(l.foco(), QString::fromLatin1(c.campo));
        EXPECT_TRUE(p.editando());
    }
    // Esc on the form asks; "Esc | Cancelar" keeps the previous values.
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.sair());
    EXPECT_TRUE(p.editando());
    l.cancelar();
    EXPECT_EQ(p.texto(QStringLiteral("TITULO_SISTEMA")), QStringLiteral("ANTIGO"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT TITULO_SISTEMA FROM CONFIG")).toString(), QStringLiteral("ANTIGO"));

    l.aoMostrar();
    preencher();
    ASSERT_TRUE(l.gravar()) << t.dialogos.mensagens().join(u'|').toStdString();
    // The CNPJ was typed with punctuation and is stored as digits: 04.252.011/0001-10 becomes
    // 04252011000110.
    EXPECT_EQ(t.lido(QStringLiteral("SELECT CNPJ FROM CONFIG")).toString(), QStringLiteral("04252011000110"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT TITULO_SISTEMA FROM CONFIG")).toString(), QStringLiteral("QUOREL"));
    EXPECT_FALSE(RespTecnicoLogica::estilos().isEmpty());
}
