// The company register through its logic classes over a real database: the list's searches, the
// editor's checks and save, the four tax-situation rows, the web lookups answered by loopback
// fakes, the logo, and two terminals adding companies at once.
#include "admin/cadastro_empresa.h"
#include "admin/empresa.h"
#include "admin/tests/apoio_configuracao.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "testsupport/espera.h"
#include "testsupport/servidor_empresa.h"

#include <QImage>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

// Services that never reach the network: the registry finds nothing, the CEP finds nothing.
pessoas::ServicosPessoa servicosEmpresaVazios()
{
    pessoas::ServicosPessoa s;
    s.buscaCNPJ = [](const QString&) { return TPessoaCNPJ(); };
    s.buscaCEP = [](const QString&) { return QList<TEnderecoCEP>(); };
    return s;
}

// The registry answered by a loopback service. The service is asked on a worker thread, as the
// window asks it, while this thread goes on serving the loopback service until the answer is in.
pessoas::ServicosPessoa servicosEmpresaDe(const ServidorCNPJ& servidor)
{
    pessoas::ServicosPessoa s = servicosEmpresaVazios();
    // The address is taken out as a string, so the lambda holds no reference to the server object.
    // The server itself must still be running when buscaCNPJ is called.
    const QString endereco = servidor.endereco();
    s.buscaCNPJ = [endereco](const QString& cnpj) {
        auto resposta = std::make_shared<TPessoaCNPJ>();
        auto pronto = std::make_shared<std::atomic<bool>>(false);
        // The lambda copies the two shared pointers, the address and the CNPJ, so the worker
        // touches no local of this frame. It writes the answer first and raises the atomic flag
        // after it, so a raised flag means the answer is complete.
        std::thread t([=] {
            *resposta = ConsultaCNPJWeb(endereco, 5000).BuscaCNPJ(cnpj);
            *pronto = true;
        });
        // This wait has to come before join(). The loopback service is served by this thread, so
        // joining at once would block the thread that must answer, and the request could only end
        // at its 5000 ms timeout.
        const bool chegou = esperarAte([&] { return pronto->load(); });
        // The join runs even when the wait gave up, because destroying a thread that is still
        // joinable ends the program. It also guarantees that the worker has finished writing
        // before the answer is read below.
        t.join();
        EXPECT_TRUE(chegou);
        return *resposta;
    };
    return s;
}

// Builds on the company database of ComEmpresa, which already holds one company with code 1. The
// tests reach the connection, the dialogs and the shared data through that base; this type adds a
// logged user, rights and a ready-made form. User 1 set here is the user whose rights direitos()
// writes.
struct CadastroEmpresa : ComEmpresa {
    CadastroEmpresa() { dados.idUsuario = 1; }
    // The user's rights on a screen.
    void direitos(const char* tela, const char* incluir, const char* editar)
    {
        // Matching on the fixed code 900 makes a second call rewrite the same screen row instead
        // of adding another. The permission row below refers to the screen by that same 900, so
        // the two numbers must stay equal.
        banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, ?, ?, 1) MATCHING (CODIGO)"),
                                 {QString::fromLatin1(tela), QString::fromLatin1(tela)});
        // User 1 must match idUsuario from the constructor. Viewing is granted and deleting
        // refused whatever the arguments, so a test varies only inserting and editing.
        banco.conexao().executar(QStringLiteral("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
                                                "VALUES (900, 1, 'S', ?, ?, 'N') MATCHING (FKTELA, FKUSUARIO)"),
                                 {QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    }
    QVariant valor(const QString& sql, const QVariantList& p = {}) { return banco.conexao().valor(sql, p); }

    // A company being inserted with every required field filled.
    void preencher(EmpresaLogica& l, const QString& cnpj = QStringLiteral("04.252.011/0001-10"))
    {
        // The values go only into the open dataset, so novo() has to come first, and nothing
        // reaches the table until gravar(). Tests override single fields after this call.
        Dataset& e = l.empresa();
        e.definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
        e.definir(QStringLiteral("RAZAO"), QStringLiteral("PADARIA NOVA LTDA"));
        e.definir(QStringLiteral("FANTASIA"), QStringLiteral("PADARIA NOVA"));
        e.definir(QStringLiteral("ENDERECO"), QStringLiteral("RUA A"));
        e.definir(QStringLiteral("NUMERO"), QStringLiteral("10"));
        e.definir(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"));
        e.definir(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"));
        e.definir(QStringLiteral("UF"), QStringLiteral("SP"));
        // The default CNPJ carries its punctuation, as typed on screen; the save is expected to
        // strip it down to digits.
        e.definir(QStringLiteral("CNPJ"), cnpj);
        e.definir(QStringLiteral("IE"), QString());
        e.definir(QStringLiteral("FONE"), QStringLiteral("(11)3333-4444"));
    }
};

} // namespace

// --- codes and the CNPJ rule ---------------------------------------------------------------------

TEST(CodigosEmpresa, ComprimentoDosCodigosEListas)
{
    struct Caso {
        const char* tipo;
        const char* texto;
        bool aceito;
    };
    // The refused rows all have the wrong length: CST and CSOSN take three characters, IPI takes
    // two. So "53" passes for IPI while "053" does not, and for CST it is the other way round with
    // "041" and "41". An empty code passes, since the field may be left blank.
    const Caso casos[] {
        {"CST", "41", false},
        {"CST", "041", true},
        {"CST", "999", true},
        {"CST", "", true},
        {"CST", "0410", false},
        {"CSOSN", "10", false},
        {"CSOSN", "102", true},
        {"IPI", "5", false},
        {"IPI", "53", true},
        {"IPI", "053", false},
    };
    // An accepted code gives back an empty string and a refused one gives the whole message, so
    // isEmpty() is the verdict.
    for (const Caso& c : casos)
        EXPECT_EQ(verificarCodigoImposto(QString::fromLatin1(c.tipo), QString::fromLatin1(c.texto)).isEmpty(), c.aceito)
            << c.tipo << " " << c.texto;

    // The message is a two-line heading ending in \n followed by the code list, whose entries are
    // parted by \r\n. The exact separators count, because the list is split on \r\n just below.
    const QString cst = verificarCodigoImposto(QStringLiteral("CST"), QStringLiteral("41"));
    EXPECT_TRUE(cst.startsWith(QStringLiteral("CST Inválido.\nSegue a lista de CSTs válidos\n000 Tributada integralmente\r\n")));
    EXPECT_TRUE(cst.endsWith(QStringLiteral("\r\n090 Outras")));
    EXPECT_EQ(ListaDescImposto(QStringLiteral("CST")).split(QStringLiteral("\r\n")).size(), 11);
    EXPECT_EQ(ListaDescImposto(QStringLiteral("CSOSN")).split(QStringLiteral("\r\n")).size(), 10);
    // An IPI entry has a tab between code and text, where the CST line checked above has a space.
    const QStringList ipi = ListaDescImposto(QStringLiteral("IPI")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(ipi.size(), 14);
    EXPECT_EQ(ipi.first(), QStringLiteral("00\tEntrada com Recuperação de Crédito"));
    EXPECT_EQ(ipi.last(), QStringLiteral("99\tOutras Saídas"));
    EXPECT_TRUE(verificarCodigoImposto(QStringLiteral("IPI"), QStringLiteral("1")).startsWith(QStringLiteral("IPI Inválido.\nSegue a lista de IPIs válidos\n")));
}

TEST(CodigosEmpresa, RegraDoCNPJ)
{
    // The check digits use weights modulo 11. For 112223330001 the first sum is 102, remainder 3,
    // digit 8; the second sum is 120, remainder 10, digit 1, giving 81. Ending in 82 breaks the
    // second digit and 91 the first. Fourteen zeros satisfy the arithmetic, so they need a refusal
    // of their own. Punctuation is refused too, so callers must strip it before asking.
    const std::pair<const char*, bool> casos[] {
        {"11222333000181", true},
        {"04252011000110", true},
        {"11222333000182", false},
        {"11222333000191", false},
        {"1122233300018", false},
        {"112223330001810", false},
        {"11.222.333/0001-81", false},
        {"00000000000000", false},
        {"11111111111111", false},
        {"1122233300018a", false},
        {"", false},
    };
    for (const auto& [texto, valido] : casos)
        EXPECT_EQ(IsValidCNPJ(QString::fromLatin1(texto)), valido) << texto;
}

// --- company list --------------------------------------------------------------------------------

TEST(ConsEmpresa, PesquisaPorColunaComTextoVinculado)
{
    CadastroEmpresa t;
    // Rows are saved through the controller's query and not through EmpresaLogica, so the editor's
    // required-field checks do not run and the five searched fields are enough. New() prepares the
    // row before the fields are set and gravar() writes it.
    const auto nova = [&t](const char* fantasia, const char* razao, const char* cidade, const char* cnpj, const char* ie) {
        auto q = TControllerEmpresa::CriarQuery(t.dados);
        TControllerEmpresa::New(t.dados, *q);
        q->definir(QStringLiteral("FANTASIA"), QString::fromUtf8(fantasia));
        q->definir(QStringLiteral("RAZAO"), QString::fromUtf8(razao));
        q->definir(QStringLiteral("CIDADE"), QString::fromUtf8(cidade));
        q->definir(QStringLiteral("CNPJ"), QString::fromLatin1(cnpj));
        q->definir(QStringLiteral("IE"), QString::fromLatin1(ie));
        q->gravar();
    };
    // The two rows are built to tell searches apart. ZEBRA starts one trade name and ends the
    // other; "2011" lies inside the first CNPJ; "490114" ends the first IE and is the whole of the
    // second.
    nova("ZEBRA CALCADOS", "ALFA COMERCIO LTDA", "CAMPINAS", "04252011000110", "110042490114");
    nova("BAZAR DA ZEBRA", "BETA LTDA", "SANTOS", "11444777000161", "490114");
    ConsEmpresaLogica l(t.dados, t.dialogos);
    l.aoMostrar();
    // Collects the FANTASIA of the listed rows in list order, not their codes. Walking the list
    // moves its cursor, which is left past the last row.
    const auto codigos = [&l] {
        QStringList r;
        for (l.empresas().primeiro(); !l.empresas().eof(); l.empresas().proximo())
            r << l.empresas().texto(QStringLiteral("FANTASIA"));
        return r;
    };
    // Three rows: the company that comes with the test database and the two just added. The list
    // starts out searching by code, column 0, and marks the searched title with ">>".
    EXPECT_EQ(l.empresas().registros(), 3);
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("F5 | Localizar <<Código>>"));
    EXPECT_EQ(l.pesquisa().titulos().first(), QStringLiteral(">>Código"));

    // By trade name: from the start with the flag "N", anywhere with "S"; ordered by it.
    l.cliqueTitulo(1);
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("F5 | Localizar <<Fantasia>>"));
    EXPECT_EQ(codigos(), (QStringList {"BAZAR DA ZEBRA", "MERCEARIA TESTE", "ZEBRA CALCADOS"}));
    t.banco.conexao().executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N'"));
    // The text is typed in lower case and the stored names are in capitals, so the search must
    // ignore case to find anything.
    l.setTexto(QStringLiteral("zebra"));
    EXPECT_EQ(codigos(), (QStringList {"ZEBRA CALCADOS"}));
    t.banco.conexao().executar(QStringLiteral("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S'"));
    // Setting the same text again has to run the search again under the new flag. Were it skipped
    // as unchanged, only ZEBRA CALCADOS would still be listed.
    l.setTexto(QStringLiteral("zebra"));
    EXPECT_EQ(codigos(), (QStringList {"BAZAR DA ZEBRA", "ZEBRA CALCADOS"}));
    // By company name, ordered by it.
    l.cliqueTitulo(2);
    l.setTexto(QStringLiteral("L"));
    // The names shown are trade names, but the order is that of the company names behind them:
    // ALFA, BETA, MERCEARIA. All three contain an L and none starts with one, so this result also
    // depends on the flag still being "S".
    EXPECT_EQ(codigos(), (QStringList {"ZEBRA CALCADOS", "BAZAR DA ZEBRA", "MERCEARIA TESTE"}));
    // CNPJ and IE always from the start, whatever the flag.
    l.cliqueTitulo(4);
    // With the flag at "S", a search by part would find "2011" inside 04252011000110. No rows
    // proves that this column ignores the flag.
    l.setTexto(QStringLiteral("2011"));
    EXPECT_EQ(l.empresas().registros(), 0);
    l.setTexto(QStringLiteral("0425"));
    EXPECT_EQ(codigos(), (QStringList {"ZEBRA CALCADOS"}));
    l.cliqueTitulo(5);
    // Both IEs end in 490114 but only one starts with it, so a search by part would list two
    // companies here.
    l.setTexto(QStringLiteral("490114"));
    EXPECT_EQ(codigos(), (QStringList {"BAZAR DA ZEBRA"}));
    // Typed text is bound: a quote finds nothing, a letter in the code column too, and no error.
    for (const auto& [coluna, texto] : {std::pair {1, "D'AGUA"}, {0, "A"}, {0, "1' OR '1'='1"}, {3, "%' --"}}) {
        l.cliqueTitulo(coluna);
        EXPECT_NO_THROW(l.setTexto(QString::fromLatin1(texto))) << texto;
        EXPECT_EQ(l.empresas().registros(), 0) << texto;
        // A value written into the statement as a text literal would bring its quotes along.
        // Looking for any quote therefore catches it even for typed text such as "A" that has none
        // of its own.
        EXPECT_FALSE(l.ultimoSql().contains(u'\'')) << texto;
    }
    // Code 2 went to the first company added, after the 1 already in the database. The search must
    // also work normally again after the odd inputs above.
    l.cliqueTitulo(0);
    l.setTexto(QStringLiteral("2"));
    EXPECT_EQ(codigos(), (QStringList {"ZEBRA CALCADOS"}));
}

TEST(ConsEmpresa, DireitosEAlterarComListaVazia)
{
    CadastroEmpresa t;
    ConsEmpresaLogica l(t.dados, t.dialogos);
    // Records what the list asks to be opened: whether it is a new company, and the code. No
    // window is created.
    QList<std::pair<bool, QVariant>> abertos;
    l.setAbridor([&abertos](bool novo, const QVariant& codigo) { abertos.append({novo, codigo}); });
    // No rights read yet: both refused.
    EXPECT_FALSE(l.novo());
    EXPECT_FALSE(l.alterar());
    t.direitos("MnEmpresa", "N", "S");
    // The rights are loaded after the table is written; the permission row has no effect on this
    // object before that.
    l.carregarDireitos();
    EXPECT_FALSE(l.podeNovo());
    EXPECT_TRUE(l.podeAlterar());
    l.aoMostrar();
    EXPECT_FALSE(l.novo());
    ASSERT_TRUE(l.alterar());
    // A single entry also shows that the three refused calls before it never reached the opener.
    // The size is asserted because the next lines index the list.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_FALSE(abertos[0].first);
    EXPECT_EQ(abertos[0].second.toInt(), 1);
    // An empty list opens nothing.
    l.setTexto(QStringLiteral("999"));
    // The right to edit is still granted, so this refusal comes from the list alone: no company
    // has code 999 and there is no row to open.
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(abertos.size(), 1);
}

// --- editor: save --------------------------------------------------------------------------------

TEST(EditorEmpresa, ChecagensNaOrdemComMensagemEFoco)
{
    CadastroEmpresa t;
    // The order of this table is the order in which gravar() must check the fields; the loop below
    // depends on it.
    const std::pair<const char*, const char*> ordem[] {
        {"RAZAO", "Digite a Razão!"},
        {"FANTASIA", "Digite o Nome Fantasia!"},
        {"ENDERECO", "Digite o Endereço!"},
        {"NUMERO", "Digite o Número!"},
        {"BAIRRO", "Digite o Bairro!"},
        {"CIDADE", "Digite o Cidade!"},
        {"CNPJ", "Digite o CNPJ!"},
        {"FONE", "Digite o Telefone!"},
    };
    // Each field blank in turn with the earlier ones filled: its message, its focus, nothing saved.
    for (int i = 0; i < int(std::size(ordem)); ++i) {
        EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
        l.novo();
        // All fields are filled, then field i and those after it are set to two spaces. For i = 2
        // everything from ENDERECO to FONE is blank, yet only the address message may appear. That
        // proves two rules: checking stops at the first blank field, and spaces count as blank.
        t.preencher(l);
        for (int j = i; j < int(std::size(ordem)); ++j)
            l.empresa().definir(QString::fromLatin1(ordem[j].first), QStringLiteral("  "));
        // The dialogs are shared by all rounds, so earlier messages are dropped to compare with
        // exactly one.
        t.dialogos.registros.clear();
        EXPECT_FALSE(l.gravar());
        EXPECT_EQ(t.dialogos.mensagens(), QStringList {QString::fromUtf8(ordem[i].second)});
        EXPECT_EQ(l.foco(), QString::fromLatin1(ordem[i].first));
        EXPECT_TRUE(l.inserindo());
    }
    // The one row is the company that was there from the start; eight refused inserts added
    // nothing.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt(), 1);
}

TEST(EditorEmpresa, DocumentosValidadosPeloTipo)
{
    CadastroEmpresa t;
    struct Caso {
        const char* tipo;
        const char* cnpj;
        const char* ie;
        bool grava;
        // The field that must hold the focus after gravar(); empty when the save is accepted.
        const char* foco;
    };
    // Each refusal has a close accepted neighbour. The CNPJ ending in 11 differs from the valid
    // one only in its last digit, and IE "123" is refused for JURÍDICA but accepted for FÍSICA.
    // The second and third rows save the same CNPJ into one database, so a repeated CNPJ is no
    // reason for refusal.
    const Caso casos[] {
        {"JURÍDICA", "11111111111111", "", true, ""}, // the placeholder CNPJ is not checked
        {"JURÍDICA", "04.252.011/0001-10", "111111111111", true, ""}, // nor the placeholder IE
        {"JURÍDICA", "04.252.011/0001-10", "110042490114", true, ""},
        {"JURÍDICA", "04.252.011/0001-11", "", false, "CNPJ"},
        {"JURÍDICA", "04.252.011/0001-10", "123", false, "IE"},
        {"FÍSICA", "529.982.247-25", "123", true, ""}, // a CPF, and no IE check
        {"FÍSICA", "04252011000110", "", false, "CNPJ"}, // a CNPJ is no CPF
    };
    for (const Caso& c : casos) {
        EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
        l.novo();
        t.preencher(l, QString::fromLatin1(c.cnpj));
        // TIPO and IE replace what preencher() put there, so they must be set after it. The type
        // is read as UTF-8 because of its accent; read as Latin-1, the Í would turn into two
        // characters and the type would not be recognised.
        l.empresa().definir(QStringLiteral("TIPO"), QString::fromUtf8(c.tipo));
        l.empresa().definir(QStringLiteral("IE"), QString::fromLatin1(c.ie));
        t.dialogos.registros.clear();
        EXPECT_EQ(l.gravar(), c.grava) << c.cnpj << " " << c.ie << " " << t.dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(l.foco(), QString::fromLatin1(c.foco)) << c.cnpj;
        if (!c.grava) {
            EXPECT_EQ(t.dialogos.mensagens().size(), 1);
            EXPECT_TRUE(l.inserindo());
        } else {
            EXPECT_TRUE(t.dialogos.mensagens().isEmpty());
            const QVariant codigo = l.empresa().valor(QStringLiteral("CODIGO"));
            // The row is looked up by the new code, since saved cases pile up in the same table.
            // The stored document has digits only: 529.982.247-25 must come back as 52998224725.
            EXPECT_EQ(t.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {codigo}).toString(),
                      QString::fromLatin1(c.cnpj).remove(u'.').remove(u'/').remove(u'-'));
        }
    }
}

TEST(EditorEmpresa, GravaPadroesERecarregaAEmpresaCompartilhada)
{
    CadastroEmpresa t;
    // This dataset is the one shared under the name qryEmpresa, separate from the editor's own. It
    // is opened and placed on company 1 beforehand, so that the reload done by the save can be
    // observed.
    Dataset& compartilhada = t.dados.qry(QStringLiteral("qryEmpresa"));
    compartilhada.reabrir();
    ASSERT_TRUE(compartilhada.localizar(QStringLiteral("CODIGO"), 1));

    // The company in use, edited: every screen sees the new name at once.
    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
    l.alterar(1);
    l.empresa().definir(QStringLiteral("FANTASIA"), QStringLiteral("MERCEARIA RENOVADA"));
    // These fields are required by gravar(), but only their being blank is checked, so "X" is
    // enough.
    for (const char* c : {"ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "FONE"})
        l.empresa().definir(QString::fromLatin1(c), QStringLiteral("X"));
    // Both fields are emptied so that the save must fill them in: they are stored as seven and
    // fourteen zeros, not as null or empty text.
    l.empresa().definir(QStringLiteral("CNAE"), QString());
    l.empresa().definir(QStringLiteral("CNPJ_REPRESENTANTE"), QString());
    l.empresa().definir(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
    ASSERT_TRUE(l.gravar()) << t.dialogos.mensagens().join(u'|').toStdString();
    // The test does not reopen the shared dataset, so the new name can only be there because
    // gravar() reloaded it. It must also still stand on company 1 and not on some other row.
    EXPECT_EQ(compartilhada.texto(QStringLiteral("FANTASIA")), QStringLiteral("MERCEARIA RENOVADA"));
    EXPECT_EQ(compartilhada.inteiro(QStringLiteral("CODIGO")), 1);
    QSqlQuery q = t.banco.conexao().executar(QStringLiteral("SELECT CNAE, CNPJ_REPRESENTANTE, CNPJ FROM EMPRESA WHERE CODIGO = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0000000"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("00000000000000"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("11222333000181"));

    // Leaving the trade name blank copies the company name; the line of business never touches CRT.
    EmpresaLogica m(t.dados, t.dialogos, servicosEmpresaVazios());
    m.alterar(1);
    // CRT is set before RAMO_SISTEMA, so if choosing the line of business changed CRT, the 3 read
    // back after the save would be gone.
    m.empresa().definir(QStringLiteral("CRT"), 3);
    m.empresa().definir(QStringLiteral("FANTASIA"), QStringLiteral(" "));
    m.saiuDaFantasia();
    EXPECT_EQ(m.empresa().texto(QStringLiteral("FANTASIA")), QStringLiteral("MERCEARIA TESTE LTDA"));
    m.empresa().definir(QStringLiteral("RAMO_SISTEMA"), QStringLiteral("2"));
    ASSERT_TRUE(m.gravar());
    EXPECT_EQ(t.valor(QStringLiteral("SELECT CRT FROM EMPRESA WHERE CODIGO = 1")).toInt(), 3);
    EXPECT_EQ(t.valor(QStringLiteral("SELECT RAMO_SISTEMA FROM EMPRESA WHERE CODIGO = 1")).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(ramosDoSistema().size(), 4);
}

// --- editor: tax-situation rows ------------------------------------------------------------------

TEST(EditorEmpresa, QuatroSituacoesCriadasUmaVezEGravadasComAEmpresa)
{
    CadastroEmpresa t;
    // Counts the rows stored in the database, as against situacoes(), which holds the editor's
    // rows in memory. The test compares the two at each stage.
    const auto linhas = [&t](int empresa) {
        return t.valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ?"), {empresa}).toInt();
    };
    {
        EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
        l.novo();
        t.preencher(l);
        l.abrirSituacoes();
        ASSERT_EQ(l.situacoes().size(), 4);
        QStringList siglas;
        for (const auto& s : l.situacoes())
            siglas << s.value(QStringLiteral("SIGLA")).toString();
        EXPECT_EQ(siglas, (QStringList {"T", "F", "I", "N"}));
        EXPECT_EQ(l.situacoes()[1].value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("SUBSTITUIÇÃO TRIBUTARIA"));
        // Rows made for a new company come without tax codes; the user has to type them or restore
        // the defaults.
        EXPECT_TRUE(l.situacoes()[0].value(QStringLiteral("CST_DENTRO")).isNull());
        // novo() has already given the company its code, which is how the rows can be counted for
        // it before anything is saved.
        const int codigo = l.empresa().valor(QStringLiteral("CODIGO")).toInt();
        EXPECT_EQ(linhas(codigo), 0); // nothing written before the save

        // A row that cannot be written (a CFOP longer than its column): neither the company nor
        // any row is saved, and everything stays as typed for another try.
        l.definirSituacao(0, QStringLiteral("CFOP_DENTRO"), QStringLiteral("510299"));
        // A valid value typed in another row alongside the bad one. It must survive the failed
        // save in memory, yet not be stored.
        l.definirSituacao(2, QStringLiteral("CST_DENTRO"), QStringLiteral("040"));
        t.dialogos.registros.clear();
        // The database error has to come back as false and one message, not as an exception. The
        // company and its four rows succeed or fail together: a company stored without its rows
        // would show up in the count below.
        EXPECT_FALSE(l.gravar());
        EXPECT_EQ(t.dialogos.mensagens().size(), 1);
        EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE CODIGO = ?"), {codigo}).toInt(), 0);
        EXPECT_EQ(linhas(codigo), 0);
        // The dataset must still be inserting after the failure, or the second attempt would have
        // no new company to write.
        EXPECT_TRUE(l.inserindo());
        EXPECT_EQ(l.empresa().texto(QStringLiteral("RAZAO")), QStringLiteral("PADARIA NOVA LTDA"));
        EXPECT_EQ(l.situacoes()[2].value(QStringLiteral("CST_DENTRO")).toString(), QStringLiteral("040"));

        // Only the wrong CFOP is corrected. The second save must write all the rest as it was
        // typed the first time.
        l.definirSituacao(0, QStringLiteral("CFOP_DENTRO"), QStringLiteral("5102"));
        ASSERT_TRUE(l.gravar()) << t.dialogos.mensagens().join(u'|').toStdString();
        EXPECT_EQ(linhas(codigo), 4);
        EXPECT_EQ(t.valor(QStringLiteral("SELECT CST_DENTRO FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = ? AND SIGLA = 'I'"), {codigo})
                      .toString(),
                  QStringLiteral("040"));

        // Opened again for that company: its rows, none created.
        EmpresaLogica m(t.dados, t.dialogos, servicosEmpresaVazios());
        m.alterar(codigo);
        m.abrirSituacoes();
        EXPECT_EQ(m.situacoes().size(), 4);
        // Saving the reopened company must update its four rows; inserting them again would make
        // the count 8.
        ASSERT_TRUE(m.gravar());
        EXPECT_EQ(linhas(codigo), 4);
    }
}

TEST(EditorEmpresa, RestauraERepassaUsamAsLinhasGravadas)
{
    CadastroEmpresa t;
    {
        auto q = TControllerEmpresa::CriarQuery(t.dados);
        // COD selects the company, so it is set before the query is handed to ConfigDefault.
        q->setParametro(QStringLiteral("COD"), 1);
        TControllerEmpresa::ConfigDefault(t.dados, *q);
    }
    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
    l.alterar(1);
    l.abrirSituacoes();
    l.definirSituacao(0, QStringLiteral("CST_DENTRO"), QStringLiteral("090"));
    // The restore replaces the typed "090" in place, so there are still four rows. It reaches
    // beyond the rows as well: CST_ENTRADA belongs to the company record.
    l.restauraPadroes();
    EXPECT_EQ(l.situacoes()[0].value(QStringLiteral("CST_DENTRO")).toString(), QStringLiteral("000"));
    EXPECT_EQ(l.situacoes()[1].value(QStringLiteral("CFOP_DENTRO")).toString(), QStringLiteral("5405"));
    EXPECT_EQ(l.empresa().texto(QStringLiteral("CST_ENTRADA")), QStringLiteral("98"));
    EXPECT_EQ(l.situacoes().size(), 4);

    // "Repassa para todos": declined, nothing; accepted, the products' update runs and the rows
    // are read again from the database (the unsaved edit is gone).
    int repasses = 0;
    // The update of the products is replaced by a counter, so the test sees whether it would run
    // and how often.
    l.repassar = [&repasses] { ++repasses; };
    // Database and editor are made to differ: "020" is stored and "051" is typed. The value seen
    // later tells where it came from: "051" means the rows were left alone, "020" that they were
    // read again.
    t.banco.conexao().executar(QStringLiteral("UPDATE PRODUTO_IMPOSTOS_PADRAO SET CST_DENTRO = '020' WHERE EMPRESA = 1 AND SIGLA = 'T'"));
    l.definirSituacao(0, QStringLiteral("CST_DENTRO"), QStringLiteral("051"));
    // Answers for the next question are set in advance; false stands for declining.
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.repassaParaTodos());
    EXPECT_EQ(repasses, 0);
    EXPECT_EQ(l.situacoes()[0].value(QStringLiteral("CST_DENTRO")).toString(), QStringLiteral("051"));
    t.dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.repassaParaTodos());
    EXPECT_EQ(repasses, 1);
    EXPECT_EQ(l.situacoes()[0].value(QStringLiteral("CST_DENTRO")).toString(), QStringLiteral("020"));
    EXPECT_TRUE(t.dialogos.registros.last().texto == QStringLiteral("Tem certeza que ATUALIZAR TODOS OS PRODUTOS?"));
}

// --- editor: lookups -----------------------------------------------------------------------------

TEST(EditorEmpresa, ConsultaDeCNPJPeloServico)
{
    CadastroEmpresa t;
    ServidorCNPJ servidor;
    servidor.corpo = ServidorCNPJ::resposta();
    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaDe(servidor));
    l.novo();
    // A person: only the message, the service is not asked.
    l.empresa().definir(QStringLiteral("TIPO"), QStringLiteral("FÍSICA"));
    l.empresa().definir(QStringLiteral("CNPJ"), QStringLiteral("04252011000110"));
    l.consultarCNPJ();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Não é possivel buscar informações de pessoas físicas!"));
    EXPECT_TRUE(servidor.caminhos.isEmpty());
    // An invalid CNPJ: the validator's message, nothing asked.
    l.empresa().definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    l.empresa().definir(QStringLiteral("CNPJ"), QStringLiteral("04.252.011/0001-11"));
    // An explicit lookup lets the validator's error out to the caller. The automatic lookup,
    // tested below, stays quiet about the same bad number.
    EXPECT_THROW(l.consultarCNPJ(), Erro);
    EXPECT_TRUE(servidor.caminhos.isEmpty());

    l.empresa().definir(QStringLiteral("CNPJ"), QStringLiteral("04.252.011/0001-10"));
    l.consultarCNPJ();
    ASSERT_EQ(servidor.caminhos.size(), 1);
    // The punctuation is removed before the request; only the fourteen digits go into the path.
    EXPECT_TRUE(servidor.caminhos[0].endsWith(QStringLiteral("/04252011000110")));
    Dataset& e = l.empresa();
    EXPECT_EQ(e.texto(QStringLiteral("RAZAO")), QStringLiteral("PADARIA PAO QUENTE LTDA"));
    EXPECT_EQ(e.texto(QStringLiteral("FANTASIA")), QStringLiteral("PÃO QUENTE"));
    EXPECT_EQ(e.texto(QStringLiteral("ENDERECO")), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(e.texto(QStringLiteral("CIDADE")), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(e.texto(QStringLiteral("CEP")), QStringLiteral("01001000"));
    EXPECT_EQ(e.texto(QStringLiteral("CNAE")), QStringLiteral("1091102"));
    // 35 is the IBGE code of the state of São Paulo.
    EXPECT_EQ(e.valor(QStringLiteral("ID_UF")).toInt(), 35);

    // Found nothing: name and address empty, CNAE "0000000", and the save stops at the name.
    servidor.status = 404;
    servidor.corpo = "{}";
    // The same editor still holds the data of the first lookup, so empty fields here prove that a
    // failed search clears the earlier company instead of leaving its name beside another result.
    l.consultarCNPJ();
    EXPECT_TRUE(e.texto(QStringLiteral("RAZAO")).isEmpty());
    EXPECT_TRUE(e.texto(QStringLiteral("ENDERECO")).isEmpty());
    EXPECT_TRUE(e.texto(QStringLiteral("EMAIL")).isEmpty());
    EXPECT_EQ(e.texto(QStringLiteral("CNAE")), QStringLiteral("0000000"));
    EXPECT_FALSE(l.gravar());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Digite a Razão!"));
}

TEST(EditorEmpresa, ConsultaAutomaticaNoDecimoQuartoDigitoSoEmEmpresaNova)
{
    CadastroEmpresa t;
    ServidorCNPJ servidor;
    // The trade name is left empty in this answer, so FANTASIA must take the company name instead.
    servidor.corpo = ServidorCNPJ::resposta("LOJA AUTOMATICA LTDA", "");
    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaDe(servidor));
    int mudancas = 0;
    l.aoMudar = [&mudancas] { ++mudancas; };
    l.novo();
    l.empresa().definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    // Thirteen digits and an invalid fourteenth: nothing asked.
    l.alterarCNPJ(QStringLiteral("04.252.011/0001-1"));
    l.alterarCNPJ(QStringLiteral("04.252.011/0001-11"));
    EXPECT_FALSE(l.consultando());
    l.alterarCNPJ(QStringLiteral("04.252.011/0001-10"));
    // The lookup is already running when alterarCNPJ() returns and its answer comes later, which
    // is why the test must wait before reading the fields.
    EXPECT_TRUE(l.consultando());
    ASSERT_TRUE(esperarAte([&] { return mudancas == 1; }));
    EXPECT_EQ(l.empresa().texto(QStringLiteral("RAZAO")), QStringLiteral("LOJA AUTOMATICA LTDA"));
    EXPECT_EQ(l.empresa().texto(QStringLiteral("FANTASIA")), QStringLiteral("LOJA AUTOMATICA LTDA"));
    EXPECT_TRUE(t.dialogos.mensagens().isEmpty());

    // The same in an existing company: nothing until F2.
    EmpresaLogica m(t.dados, t.dialogos, servicosEmpresaDe(servidor));
    m.alterar(1);
    m.alterarCNPJ(QStringLiteral("04.252.011/0001-10"));
    EXPECT_FALSE(m.consultando());
    EXPECT_EQ(m.empresa().texto(QStringLiteral("RAZAO")), QStringLiteral("MERCEARIA TESTE LTDA"));
    // The count is still the one request made for l. Neither the incomplete and invalid numbers
    // nor the existing company asked the service.
    EXPECT_EQ(servidor.caminhos.size(), 1);

    // A service that fails quietly; an answer for a text changed meanwhile is dropped.
    servidor.status = 500;
    servidor.corpo = "<html>erro interno</html>";
    EmpresaLogica n(t.dados, t.dialogos, servicosEmpresaDe(servidor));
    n.novo();
    n.empresa().definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    n.alterarCNPJ(QStringLiteral("04252011000110"));
    // The end of the lookup is the sign to wait for here: a failure shows no message and fills no
    // field.
    ASSERT_TRUE(esperarAte([&] { return !n.consultando(); }));
    EXPECT_TRUE(t.dialogos.mensagens().isEmpty());
    EXPECT_TRUE(n.empresa().texto(QStringLiteral("RAZAO")).isEmpty());
    servidor.status = 200;
    servidor.corpo = ServidorCNPJ::resposta("LOJA AUTOMATICA LTDA", "");
    n.alterarCNPJ(QStringLiteral("04252011000110"));
    // Dropping to thirteen digits abandons the lookup just started. consultando() must turn false
    // at once, although the request may already be on its way.
    n.alterarCNPJ(QStringLiteral("0425201100011"));
    EXPECT_FALSE(n.consultando());
    // The three requests are the one made for l, the one that failed with status 500 and the
    // abandoned one. Waiting for the third makes sure the service really was asked.
    ASSERT_TRUE(esperarAte([&] { return servidor.caminhos.size() == 3; }));
    // Events queued for this thread are handled before the check, so that a late answer gets its
    // chance to arrive; otherwise the name might be empty only because nothing had been delivered
    // yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(n.empresa().texto(QStringLiteral("RAZAO")).isEmpty());
}

TEST(EditorEmpresa, ConsultaDeCEP)
{
    CadastroEmpresa t;
    pessoas::ServicosPessoa s = servicosEmpresaVazios();
    // Both variables are captured by reference, so the test changes the service's behaviour
    // between calls: a non-empty falha makes it throw, otherwise it returns resposta.
    QList<TEnderecoCEP> resposta;
    QString falha;
    s.buscaCEP = [&](const QString&) {
        if (!falha.isEmpty())
            throw Erro(falha);
        return resposta;
    };
    EmpresaLogica l(t.dados, t.dialogos, s);
    l.alterar(1);
    Dataset& e = l.empresa();
    e.definir(QStringLiteral("CEP"), QStringLiteral("01001000"));

    l.consultarCEP();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Nenhum Endereço encontrado"));
    EXPECT_TRUE(e.texto(QStringLiteral("ENDERECO")).isEmpty());

    falha = QStringLiteral("Não foi possível consultar o CEP: tempo esgotado");
    l.consultarCEP();
    // The service's error is caught inside consultarCEP() and its text shown unchanged, so the
    // caller sees no exception.
    EXPECT_EQ(t.dialogos.mensagens().last(), falha);
    EXPECT_TRUE(e.texto(QStringLiteral("ENDERECO")).isEmpty());

    falha.clear();
    TEnderecoCEP a;
    // The street type and name are separate in the answer and are joined with a space, then put in
    // capitals with accents kept: "Praça" and "da Sé" become "PRAÇA DA SÉ". The state "sp" becomes
    // "SP" as well.
    a.Tipo_Logradouro = QStringLiteral("Praça");
    a.Logradouro = QStringLiteral("da Sé");
    a.Bairro = QStringLiteral("Sé");
    a.Municipio = QStringLiteral("São Paulo");
    a.UF = QStringLiteral("sp");
    a.IBGE_Municipio = QStringLiteral("3550308");
    resposta = {a};
    l.consultarCEP();
    EXPECT_EQ(e.texto(QStringLiteral("ENDERECO")), QStringLiteral("PRAÇA DA SÉ"));
    EXPECT_EQ(e.texto(QStringLiteral("BAIRRO")), QStringLiteral("SÉ"));
    EXPECT_EQ(e.texto(QStringLiteral("CIDADE")), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(e.texto(QStringLiteral("UF")), QStringLiteral("SP"));
    EXPECT_EQ(e.valor(QStringLiteral("ID_UF")).toInt(), 35);

    // The installation's own service with none configured: F2 says so and nothing changes.
    EmpresaLogica m(t.dados, t.dialogos);
    m.alterar(1);
    m.empresa().definir(QStringLiteral("CEP"), QStringLiteral("01001000"));
    m.consultarCEP();
    EXPECT_TRUE(t.dialogos.mensagens().last().contains(QStringLiteral("não configurado")));
    EXPECT_TRUE(m.empresa().texto(QStringLiteral("ENDERECO")).isEmpty());
}

TEST(EditorEmpresa, LogoBMPOuMensagemMantendoOAntigo)
{
    CadastroEmpresa t;
    QTemporaryDir dir;
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    const QString bmp = dir.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(imagem.save(bmp, "BMP"));
    // The name has the right extension but the content is plain text, so the file can only be
    // refused by trying to read it as an image.
    const QString ruim = dir.filePath(QStringLiteral("ruim.bmp"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma imagem");
    // Closing writes the buffered bytes to disk before the editor opens the file.
    f.close();

    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
    l.alterar(1);
    ASSERT_TRUE(l.carregarLogo(bmp));
    // This is the value in the editor's dataset; the test never saves it. Both failures below, an
    // unreadable file and a missing one, must leave exactly these bytes in place.
    const QByteArray gravado = l.empresa().valor(QStringLiteral("LOGOMARCA")).toByteArray();
    EXPECT_FALSE(gravado.isEmpty());
    for (const QString& arquivo : {ruim, dir.filePath(QStringLiteral("nao_existe.bmp"))}) {
        t.dialogos.registros.clear();
        EXPECT_FALSE(l.carregarLogo(arquivo));
        EXPECT_EQ(t.dialogos.mensagens().size(), 1);
        EXPECT_EQ(l.empresa().valor(QStringLiteral("LOGOMARCA")).toByteArray(), gravado);
    }
    l.limparLogo();
    // Clearing gives null, not an empty array of bytes.
    EXPECT_TRUE(l.empresa().valor(QStringLiteral("LOGOMARCA")).isNull());
}

TEST(EditorEmpresa, SairCancelaSoComConfirmacao)
{
    CadastroEmpresa t;
    EmpresaLogica l(t.dados, t.dialogos, servicosEmpresaVazios());
    l.alterar(1);
    l.empresa().definir(QStringLiteral("FANTASIA"), QStringLiteral("OUTRA"));
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.sair());
    // Declining keeps the dataset in editing, so the user can go on with the change.
    EXPECT_TRUE(l.empresa().editando());
    t.dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.sair());
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
    // Read from the table: the typed "OUTRA" was discarded on leaving and never stored.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = 1")).toString(), QStringLiteral("MERCEARIA TESTE"));
}

// Two terminals adding a company at the same moment get two codes, and both companies are kept.
TEST(EditorEmpresa, DoisTerminaisNovaEmpresaCodigosDiferentes)
{
    CadastroEmpresa t;
    const ConfigBanco config = t.banco.config();
    // Each thread appends only to its own list, so the lists need no lock. The failure counter is
    // shared by both threads and is therefore atomic.
    QList<int> codigos[2];
    std::atomic<int> falhas {0};
    auto terminal = [&](int n) {
        // Each terminal makes its dialogs, data and connection inside its own thread, since a Qt
        // database connection may only be used by the thread that created it.
        DialogosRoteiro d;
        TDados dados(d);
        dados.conectar(config);
        dados.idEmpresa = 1;
        for (int i = 0; i < 15; ++i) {
            EmpresaLogica l(dados, d, servicosEmpresaVazios());
            l.novo();
            Dataset& e = l.empresa();
            e.definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
            for (const char* c : {"RAZAO", "FANTASIA", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "FONE"})
                e.definir(QString::fromLatin1(c), QStringLiteral("T%1 %2").arg(n).arg(i));
            // The placeholder CNPJ passes without a check and may repeat, so all the companies can
            // share it.
            e.definir(QStringLiteral("CNPJ"), QStringLiteral("11111111111111"));
            // Opening the rows makes each save write the company and four more rows, so the two
            // terminals also compete over the second table.
            l.abrirSituacoes();
            // Failures are only counted here and judged after both threads have ended.
            if (l.gravar())
                codigos[n] << e.valor(QStringLiteral("CODIGO")).toInt();
            else
                ++falhas;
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
    // Two terminals with 15 companies each make 30 codes; a code handed out twice would make the
    // set smaller.
    EXPECT_EQ(todos.size(), 30);
    // 31 is the company already there plus the 30 new ones.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt(), 31);
    // 30 new companies with four rows each give 120; company 1 is left out of the count.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA > 1")).toInt(), 120);
}
