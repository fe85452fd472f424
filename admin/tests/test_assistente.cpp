/*
 * Exercises the company set-up wizard at three levels: its logic object alone, the real dialog
 * driven through its widgets, and the main window of a first run. A local HTTP server plays the
 * CNPJ registry, and the lookup ends through the event loop, so a test has to pump events before
 * it reads what the lookup left behind. The pages are passed in a fixed order (CNPJ, contact,
 * user, final), and the database is written at the finish. Most checks on the result therefore
 * read the rows back with SQL, while refusals are read from the scripted dialogs that record each
 * message instead of showing it.
 */
#include "admin/assistente.h"
#include "app/tests/ambiente.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"
#include "testsupport/servidor_empresa.h"

#include "app/shell/principal.h"

#include <QComboBox>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QKeyEvent>
#include <QThread>
#include <signal.h>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include "base/senhas.h"

#include <gtest/gtest.h>

using namespace quorel;

namespace {

// The check digits are right: the first twelve digits give a weighted sum of 102, remainder 3 by
// 11, so 11 - 3 = 8; with the 8 added the sum is 120, remainder 10, so 1. Changing a digit here
// would stop the lookups the tests wait for.
const QString kCnpj = QStringLiteral("11.222.333/0001-81");

// Common ground of the tests: a connected database, the registry server and the lookup service
// that asks it. Each test builds its own, so rows and recorded requests do not carry over.
struct Base : teste::DadosConectados {
    teste::ServidorCNPJ servidor;
    // Has to stay declared after `servidor`: members are initialised in order of declaration, and
    // the address is taken from the server while this one is being built.
    ConsultaCNPJWeb servico {servidor.endereco(), 5000};
    Base()
    {
        conectar();
        // Set before a lookup can start, so that the server has a company to answer with from the
        // first request on.
        servidor.corpo = teste::ServidorCNPJ::resposta();
    }
    // The table name is joined into the text because SQL takes no parameter in place of an
    // identifier; the callers pass literals.
    int contar(const char* tabela) { return banco.conexao().valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela)).toInt(); }
};

// Runs the event loop until `pronto` holds; the lookup's answer arrives through it. The guard is
// long; a check that something does NOT happen passes `[] { return false; }` and its own span.
bool esperar(const std::function<bool()>& pronto, int guardaMs = teste::limiteDeEsperaMs())
{
    return teste::esperarAte(pronto, guardaMs);
}

// Types a CNPJ and waits for its lookup to end. For an incomplete number no lookup starts, so the
// wait is over at once and the helper can be called for each partial text. A failed ASSERT leaves
// this helper but not the calling test.
void consultar(AssistenteLogica& a, const QString& cnpj)
{
    a.alterarCNPJ(cnpj);
    ASSERT_TRUE(esperar([&] { return !a.consultando(); })) << "the lookup never came back";
}

// Through the contact and user pages with good data.
void contatoEUsuario(AssistenteLogica& a, const QString& senha = QStringLiteral("segredo"), int regime = 1)
{
    // Expects the wizard to be on the contact page already. The formatter turns the spaced number
    // into (11)3333-4444, the form later looked for in EMPRESA.
    a.definirContato(AssistenteLogica::formatarTelefone(QStringLiteral("11 3333 4444")), QStringLiteral("loja@exemplo.com.br"));
    // Must come before avancar(): the contact page refuses to go on without a regime of 1 to 3.
    a.definirRegime(regime);
    ASSERT_TRUE(a.avancar());
    a.definirUsuario(QStringLiteral("ADMIN"), senha, senha);
    ASSERT_TRUE(a.avancar());
    // The user page is the last that asks for data; from here finalizar() can be called.
    ASSERT_EQ(a.pagina(), AssistenteLogica::Pagina::Final);
}

} // namespace

// Types the number character by character, as a user would, so that a lookup started too early
// would show up as an extra request or as a visible panel.
TEST(Assistente, CnpjDigitadoConsultaSoNoDecimoQuartoDigitoValido)
{
    Base t;
    AssistenteLogica a(t.dados, t.dialogos, t.servico);
    a.abrir();
    QString digitado;
    for (const QChar c : kCnpj) {
        digitado += c;
        consultar(a, digitado);
        // The 18 characters include four of punctuation, and the 14th digit is the last character;
        // the 17 shorter texts must leave the panel and the button hidden.
        if (digitado != kCnpj) {
            EXPECT_FALSE(a.painelVisivel());
            EXPECT_FALSE(a.avancarVisivel());
        }
    }
    // One request for the whole typing: the partial texts sent none.
    EXPECT_EQ(t.servidor.caminhos.size(), 1);
    EXPECT_TRUE(a.painelVisivel());
    EXPECT_TRUE(a.avancarVisivel());
    EXPECT_FALSE(a.digitacaoManual());
    EXPECT_EQ(a.empresa().razao, QStringLiteral("PADARIA PAO QUENTE LTDA"));
    EXPECT_EQ(a.empresa().cidade, QStringLiteral("SÃO PAULO"));

    // Deleting a digit hides the panel and "Avançar" again; a wrong check digit never looks up.
    a.alterarCNPJ(kCnpj.chopped(1));
    EXPECT_FALSE(a.painelVisivel());
    // The logic refuses by itself and does not rely on the button being hidden.
    EXPECT_FALSE(a.avancar());
    a.alterarCNPJ(QStringLiteral("11.222.333/0001-82"));
    EXPECT_FALSE(a.paginaCompleta());
    // A CPF can never complete the page.
    a.alterarCNPJ(QStringLiteral("529.982.247-25"));
    EXPECT_FALSE(a.paginaCompleta());
    // Still the single request from the complete number: neither the shortened text, the wrong
    // check digit nor the CPF added one.
    EXPECT_EQ(t.servidor.caminhos.size(), 1);
}

// Walks the refusals of the contact page and then of the user page. In the contact table each row
// breaks one rule and keeps the other fields good, so the message can be traced to that rule.
TEST(Assistente, ContatoEUsuarioRecusamComAsMensagensNaOrdem)
{
    Base t;
    AssistenteLogica a(t.dados, t.dialogos, t.servico);
    a.abrir();
    consultar(a, kCnpj);
    ASSERT_TRUE(a.avancar());

    struct Caso {
        const char* fone;
        const char* email;
        int regime;
        const char* mensagem;
    };
    // The third row has nine digits, one short of the ten of a landline with area code. The last
    // two rows try the codes just outside the accepted range, 0 and 4.
    const Caso contatos[] = {{"(11)3333-4444", "sem-arroba", 1, "Por favor, informe um Email válido."},
                             {"(11)3333-4444", "", 1, "Por favor, informe um Email válido."},
                             {"113333444", "loja@exemplo.com.br", 1, "Por favor, informe um Telefone válido."},
                             // The regime is asked, never assumed: no choice, or a code that is none.
                             {"(11)3333-4444", "loja@exemplo.com.br", 0, "Informe o Regime Tributário da empresa (consulte seu contador)."},
                             {"(11)3333-4444", "loja@exemplo.com.br", 4, "Informe o Regime Tributário da empresa (consulte seu contador)."}};
    for (const Caso& c : contatos) {
        // Without clearing, messages from earlier rows would stay in the list and the exact
        // comparison below would fail.
        t.dialogos.registros.clear();
        a.definirContato(QString::fromLatin1(c.fone), QString::fromLatin1(c.email));
        a.definirRegime(c.regime);
        EXPECT_FALSE(a.avancar());
        EXPECT_EQ(a.pagina(), AssistenteLogica::Pagina::Contato);
        // Compares the whole list, so a second message for the same refusal fails too. The message
        // is read as UTF-8 because it has accents; the inputs are plain ASCII.
        EXPECT_EQ(t.dialogos.mensagens(), QStringList {QString::fromUtf8(c.mensagem)});
    }
    a.definirContato(QStringLiteral("(11)3333-4444"), QStringLiteral("loja@exemplo.com.br"));
    // A different regime from the usual default of 1, so that the check after going back can tell
    // a kept choice from a preset one.
    a.definirRegime(3);
    ASSERT_TRUE(a.avancar());

    const QString diferentes = QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!");
    // The rows fix the order of the checks. With everything empty the login is asked for first,
    // and a login of blanks counts as empty. A missing confirmation gets the message for a missing
    // password; the one about differing passwords needs both to be filled in.
    const std::tuple<const char*, const char*, const char*, QString> usuarios[] = {
        {"", "", "", QStringLiteral("Digite o usuário!")},
        {"   ", "abc", "abc", QStringLiteral("Digite o usuário!")},
        {"ADMIN", "", "abc", QStringLiteral("Digite a senha!")},
        {"ADMIN", "abc", "", QStringLiteral("Digite a senha!")},
        {"ADMIN", "abc", "abd", diferentes},
    };
    for (const auto& [login, senha, confirma, mensagem] : usuarios) {
        t.dialogos.registros.clear();
        a.definirUsuario(QString::fromLatin1(login), QString::fromLatin1(senha), QString::fromLatin1(confirma));
        EXPECT_FALSE(a.avancar());
        EXPECT_EQ(t.dialogos.mensagens(), QStringList {mensagem});
    }
    // Going back keeps what was typed.
    a.voltar();
    EXPECT_EQ(a.pagina(), AssistenteLogica::Pagina::Contato);
    // The e-mail was typed in lower case; the logic keeps it in capitals, which is also how it is
    // saved.
    EXPECT_EQ(a.email(), QStringLiteral("LOJA@EXEMPLO.COM.BR"));
    EXPECT_EQ(a.regime(), 3);
}

// The regime asked on the contact page decides every default that depends on it: the regime the
// documents state, the PIS/COFINS situations and the Simples Nacional remark of the NF-e; a new
// product's ICMS situations come in their pairs (CST 000 with CSOSN 102), so each regime's
// documents read the code of its own list.
TEST(Assistente, RegimeEscolhidoDecideOsPadroesQueDependemDele)
{
    // One regime and what EMPRESA must hold after the finish. For example, regime 3 expects 50 for
    // entries, 01 for exits and no Simples remark.
    struct Caso {
        int crt;
        const char* cstEntrada;
        const char* cstSaida;
        bool declaraSimples;
    };
    for (const Caso& c : {Caso {1, "98", "99", true}, Caso {2, "98", "99", true}, Caso {3, "50", "01", false}}) {
        SCOPED_TRACE(c.crt);
        // A fresh database for each regime: the query below reads the first row of EMPRESA, which
        // has to be the one just written.
        Base t;
        AssistenteLogica a(t.dados, t.dialogos, t.servico);
        // The finish calls this hook; an empty one lets the test go on in the same process.
        a.reiniciar = [] {};
        a.abrir();
        consultar(a, kCnpj);
        ASSERT_TRUE(a.avancar());
        contatoEUsuario(a, QStringLiteral("segredo"), c.crt);
        // On failure the recorded dialog messages are printed, since they carry the reason for the
        // refusal.
        ASSERT_TRUE(a.finalizar()) << t.dialogos.mensagens().join(u'|').toStdString();
        QSqlQuery e = t.banco.conexao().executar(
            QStringLiteral("SELECT CRT, CST_ICMS, CSOSN, CST_ENTRADA, CST_SAIDA, OBSFISCO FROM EMPRESA"));
        ASSERT_TRUE(e.next());
        EXPECT_EQ(e.value(0).toInt(), c.crt);
        // These two are the same for the three regimes, unlike the two situations below, which
        // change with the regime.
        EXPECT_EQ(e.value(1).toString(), QStringLiteral("000"));
        EXPECT_EQ(e.value(2).toString(), QStringLiteral("102"));
        // Trimmed so that blanks padding a fixed-width column do not count as a difference.
        EXPECT_EQ(e.value(3).toString().trimmed(), QString::fromLatin1(c.cstEntrada));
        EXPECT_EQ(e.value(4).toString().trimmed(), QString::fromLatin1(c.cstSaida));
        EXPECT_EQ(e.value(5).toString().contains(QStringLiteral("OPTANTE PELO SIMPLES NACIONAL")), c.declaraSimples)
            << e.value(5).toString().toStdString();
    }
}

// The input's punctuation is dropped and the digits are grouped by their count: 10 digits give 4+4
// after the area code, 11 give 5+4. So "11 98765.4321" becomes 11987654321 and then
// (11)98765-4321, and a number already formatted comes out unchanged.
TEST(Assistente, TelefoneFormatadoPelaQuantidadeDeDigitos)
{
    EXPECT_EQ(AssistenteLogica::formatarTelefone(QStringLiteral("1133334444")), QStringLiteral("(11)3333-4444"));
    EXPECT_EQ(AssistenteLogica::formatarTelefone(QStringLiteral("(11) 3333-4444")), QStringLiteral("(11)3333-4444"));
    EXPECT_EQ(AssistenteLogica::formatarTelefone(QStringLiteral("11 98765.4321")), QStringLiteral("(11)98765-4321"));
}

TEST(Assistente, FinalizarGravaEmpresaUsuarioEImpostosEReinicia)
{
    Base t;
    t.banco.conexao().executar(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME) VALUES ('OUTRO')"));
    AssistenteLogica a(t.dados, t.dialogos, t.servico);
    // Counts the calls instead of restarting, which shows that the finish asks for the restart
    // exactly once.
    int reinicios = 0;
    a.reiniciar = [&] { ++reinicios; };
    a.abrir();
    consultar(a, kCnpj);
    ASSERT_TRUE(a.avancar());
    contatoEUsuario(a);
    EXPECT_EQ(t.contar("EMPRESA"), 0) << "nothing is written before the finish";
    ASSERT_TRUE(a.finalizar()) << t.dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(reinicios, 1);
    // The flag the rest of the program reads to know that this run has to end.
    EXPECT_TRUE(t.dados.vFechaPrograma);
    EXPECT_FALSE(a.finalizar()) << "finishing twice is not possible";

    QSqlQuery e = t.banco.conexao().executar(QStringLiteral(
        "SELECT CODIGO, TIPO, CNPJ, IE, RAZAO, FANTASIA, FONE, EMAIL, CST_ICMS, CST_ENTRADA, FUNDACAO FROM EMPRESA"));
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toInt(), 1);
    EXPECT_EQ(e.value(1).toString(), QStringLiteral("JURÍDICA"));
    EXPECT_EQ(e.value(2).toString(), kCnpj) << "the CNPJ as typed";
    // Qt compares a null and an empty string as equal, so this passes whether the column holds
    // NULL or an empty text. The state registration may be left out, as it was here.
    EXPECT_EQ(e.value(3).toString(), QString());
    EXPECT_EQ(e.value(4).toString(), QStringLiteral("PADARIA PAO QUENTE LTDA"));
    EXPECT_EQ(e.value(5).toString(), QStringLiteral("PÃO QUENTE"));
    EXPECT_EQ(e.value(6).toString(), QStringLiteral("(11)3333-4444"));
    EXPECT_EQ(e.value(7).toString(), QStringLiteral("LOJA@EXEMPLO.COM.BR"));
    EXPECT_EQ(e.value(8).toString(), QStringLiteral("000"));
    // Follows from the regime: contatoEUsuario() chose 1 by default, and 1 gives 98 for entries.
    EXPECT_EQ(e.value(9).toString(), QStringLiteral("98"));
    EXPECT_EQ(e.value(10).toDate(), QDate::currentDate());
    EXPECT_FALSE(e.next());
    // The default tax rows are written together with the company and tied to its code, 1.
    EXPECT_EQ(t.banco.conexao().valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = 1")).toInt(), 4);

    QSqlQuery u = t.banco.conexao().executar(QStringLiteral("SELECT LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR FROM USUARIOS"));
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.value(0).toString(), QStringLiteral("ADMIN"));
    // The password is not stored as typed. The column holds a prefixed value that only confere()
    // can match against the typed text, so comparing the strings directly would not work.
    EXPECT_TRUE(u.value(1).toString().startsWith(senhaUsuario::kPrefixo)) << u.value(1).toString().toStdString();
    EXPECT_TRUE(senhaUsuario::confere(QStringLiteral("segredo"), u.value(1).toString()));
    EXPECT_NE(u.value(1).toString(), QStringLiteral("segredo"));
    EXPECT_EQ(u.value(2).toString().trimmed(), QStringLiteral("C"));
    EXPECT_EQ(u.value(3).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(u.value(4).toString().trimmed(), QStringLiteral("S")) << "the owner authorises the first discount";
    EXPECT_FALSE(u.next());
    // The first sale needs no row typed by hand: a drawer to open, the default customer and
    // salesperson of the settings (code 1).
    const auto v = [&t](const char* s) { return t.banco.conexao().valor(QString::fromUtf8(s)).toString(); };
    // Read from the right of the bar: type S, active S, situation F.
    EXPECT_EQ(v("SELECT DESCRICAO || '|' || TIPO || ATIVO || SITUACAO FROM CONTAS WHERE TIPO = 'S'"), QStringLiteral("CAIXA 01|SSF"));
    EXPECT_EQ(v("SELECT RAZAO || '|' || CLI || ATIVO FROM PESSOA WHERE CODIGO = 1"), QStringLiteral("CONSUMIDOR FINAL|SS"));
    EXPECT_EQ(v("SELECT NOME || '|' || ATIVO FROM VENDEDORES WHERE CODIGO = 1"), QStringLiteral("VENDEDOR|S"));
}

TEST(Assistente, SemRespostaDoServicoAEmpresaEDigitadaAMao)
{
    Base t;
    // Port 0 lets the system pick a free port. The listener is closed at the end of the block, so
    // the number is one where nothing answers and the lookup fails without leaving the machine.
    quint16 porta = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        porta = s.serverPort();
    }
    ConsultaCNPJWeb fora(QStringLiteral("http://127.0.0.1:%1").arg(porta), 3000);
    AssistenteLogica a(t.dados, t.dialogos, fora);
    a.reiniciar = [] {};
    a.abrir();
    consultar(a, kCnpj);
    // A failed lookup still opens the panel, now with fields to fill in and a notice, so that
    // set-up can go on without the registry.
    ASSERT_TRUE(a.painelVisivel());
    ASSERT_TRUE(a.digitacaoManual());
    EXPECT_FALSE(a.aviso().isEmpty());

    AssistenteLogica::DadosEmpresa d;
    // The steps build on one another through the shared `d`: each fills in what the step before
    // was refused for and leaves the next gap. Their order is therefore part of the test. An empty
    // expected message means that some message must come, whatever its text.
    const std::pair<std::function<void()>, QString> faltas[] = {
        {[&] {}, QStringLiteral("Informe a Razão Social!")},
        {[&] { d.razao = QStringLiteral("Mercado Boa Vista Ltda"); }, QStringLiteral("Informe a Cidade!")},
        {[&] { d.cidade = QStringLiteral("Campinas"); d.uf = QStringLiteral("XX"); }, QStringLiteral("Informe uma UF válida!")},
        {[&] { d.uf = QStringLiteral("sp"); d.ie = QStringLiteral("123"); }, QString()},
    };
    for (const auto& [preencher, mensagem] : faltas) {
        preencher();
        t.dialogos.registros.clear();
        // Handed over again after each change, as the window does with its fields, before the page
        // is tried once more.
        a.definirEmpresa(d);
        EXPECT_FALSE(a.avancar());
        ASSERT_EQ(t.dialogos.mensagens().size(), 1);
        if (!mensagem.isEmpty())
            EXPECT_EQ(t.dialogos.mensagens().first(), mensagem);
        else
            EXPECT_FALSE(t.dialogos.mensagens().first().isEmpty()) << "the state registration is checked for the state";
    }
    d.ie = QStringLiteral("110.042.490.114"); // a valid registration of São Paulo
    a.definirEmpresa(d);
    ASSERT_TRUE(a.avancar()) << t.dialogos.mensagens().join(u'|').toStdString();
    contatoEUsuario(a);
    ASSERT_TRUE(a.finalizar());
    QSqlQuery e = t.banco.conexao().executar(QStringLiteral("SELECT RAZAO, FANTASIA, CIDADE, UF, ID_CIDADE, IE, CNAE FROM EMPRESA"));
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toString(), QStringLiteral("MERCADO BOA VISTA LTDA"));
    // No trade name was given, so the company name fills its column.
    EXPECT_EQ(e.value(1).toString(), QStringLiteral("MERCADO BOA VISTA LTDA"));
    EXPECT_EQ(e.value(2).toString(), QStringLiteral("CAMPINAS"));
    // Typed as "sp": the state is accepted in either case and saved in capitals.
    EXPECT_EQ(e.value(3).toString(), QStringLiteral("SP"));
    // Nobody typed this code; it is found from the city and the state, so a misspelt city would
    // show here.
    EXPECT_EQ(e.value(4).toInt(), 3509502);
    EXPECT_EQ(e.value(5).toString(), QStringLiteral("110.042.490.114"));
    EXPECT_EQ(e.value(6).toString(), QStringLiteral("0000000"));
}

// The finish is one unit: company, taxes and user are saved together or not at all. After a
// failure the wizard keeps its data and can finish again.
TEST(Assistente, FalhaAoGravarDesfazTudoEPermiteTentarDeNovo)
{
    Base t;
    // The user insert fails once: the company written before it must go too.
    t.banco.conexao().executar(QStringLiteral("CREATE EXCEPTION E_TESTE 'usuario recusado'"));
    // The exception has to exist before the trigger that raises it can be created. Failing on
    // USUARIOS puts the error after the insert into EMPRESA, which is the case where a rollback
    // matters.
    t.banco.conexao().executar(QStringLiteral(
        "CREATE TRIGGER T_TESTE FOR USUARIOS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"));
    AssistenteLogica a(t.dados, t.dialogos, t.servico);
    int reinicios = 0;
    a.reiniciar = [&] { ++reinicios; };
    a.abrir();
    consultar(a, kCnpj);
    ASSERT_TRUE(a.avancar());
    contatoEUsuario(a);
    EXPECT_FALSE(a.finalizar());
    EXPECT_EQ(t.dialogos.mensagens().size(), 1);
    EXPECT_EQ(t.contar("EMPRESA"), 0);
    EXPECT_EQ(t.contar("PRODUTO_IMPOSTOS_PADRAO"), 0);
    // Staying on the final page, with no restart asked and the closing flag down, is what lets the
    // user simply press the button again.
    EXPECT_EQ(a.pagina(), AssistenteLogica::Pagina::Final);
    EXPECT_EQ(reinicios, 0);
    EXPECT_FALSE(t.dados.vFechaPrograma);

    t.banco.conexao().executar(QStringLiteral("DROP TRIGGER T_TESTE"));
    // Called again with nothing retyped; the checks below show that the data of the first attempt
    // was still there.
    ASSERT_TRUE(a.finalizar());
    EXPECT_EQ(t.contar("EMPRESA"), 1);
    EXPECT_EQ(t.contar("USUARIOS"), 1);
    EXPECT_EQ(t.banco.conexao().valor(QStringLiteral("SELECT LOGIN FROM USUARIOS")).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(t.banco.conexao().valor(QStringLiteral("SELECT RAZAO FROM EMPRESA")).toString(), QStringLiteral("PADARIA PAO QUENTE LTDA"));
    EXPECT_EQ(reinicios, 1);
}

// Goes as far as the final page, where everything is known, and then lets the object be destroyed.
// The inner block makes the destructor run before the tables are counted.
TEST(Assistente, CancelarNaoGravaNada)
{
    Base t;
    {
        AssistenteLogica a(t.dados, t.dialogos, t.servico);
        a.abrir();
        consultar(a, kCnpj);
        ASSERT_TRUE(a.avancar());
        contatoEUsuario(a);
    } // closed without "Finalizar"
    EXPECT_EQ(t.contar("EMPRESA"), 0);
    EXPECT_EQ(t.contar("USUARIOS"), 0);
}

// The stamp follows the executable's date: once for each newer file, never on a plain restart.
// The scale prefix typed before any product uses it survives every start.
TEST(Assistente, ExecuteMarcaADataUmaVezPorExecutavelEGuardaOPrefixo)
{
    Base t;
    Conexao& c = t.banco.conexao();
    c.executar(QStringLiteral("INSERT INTO VENDAS_PARAMETROS (EMPRESA, PREFIXO_BALANCA) VALUES (1, '2')"));
    // Dated a day back, so that the stamp, which is set at the time of the run, is later than the
    // file.
    const QDateTime programa = QDateTime::currentDateTime().addDays(-1);
    // The constructor does the work; no further call is needed.
    TfrmExecute primeiro(t.dados, programa);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT PREFIXO_BALANCA FROM VENDAS_PARAMETROS")).toString().trimmed(), QStringLiteral("2"));
    const QDateTime marcada = c.valor(QStringLiteral("SELECT DATA_ATUALIZACAO FROM CONFIG")).toDateTime();
    ASSERT_TRUE(marcada.isValid());
    EXPECT_GE(marcada, programa);

    // The same executable started again: nothing changes.
    TfrmExecute segundo(t.dados, programa);
    // Equal to the last stamp, not merely valid: a rewrite would have put a later time here.
    EXPECT_EQ(c.valor(QStringLiteral("SELECT DATA_ATUALIZACAO FROM CONFIG")).toDateTime(), marcada);
    EXPECT_EQ(c.valor(QStringLiteral("SELECT PREFIXO_BALANCA FROM VENDAS_PARAMETROS")).toString().trimmed(), QStringLiteral("2"));

    // A newer executable (its file dated after the stamp) is stamped once more.
    c.executar(QStringLiteral("UPDATE CONFIG SET DATA_ATUALIZACAO = ?"), {marcada.addSecs(-3600)});
    // With a first stamp of 12:00, the stored one is now 11:00 and this file is from 11:59. The
    // file is newer than the stamp and must be stamped again, yet lies in the past, so the new
    // stamp can be later than it.
    TfrmExecute novo(t.dados, marcada.addSecs(-60));
    EXPECT_GT(c.valor(QStringLiteral("SELECT DATA_ATUALIZACAO FROM CONFIG")).toDateTime(), marcada.addSecs(-60));
}

// The real window: typing the CNPJ shows the company, the pages go on, "Finalizar" saves.
TEST(Assistente, JanelaDoAssistente)
{
    Base t;
    TFEmpresaReduzido f(t.dados, t.dialogos, t.servico);
    int reinicios = 0;
    f.logica().reiniciar = [&] { ++reinicios; };
    // The checks with isVisible() need the window shown, because a child of a hidden window counts
    // as not visible.
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Bem vindo ao Quorel."));
    EXPECT_EQ(f.subtitulo()->text(), QStringLiteral("Por favor, informe o CNPJ e clique em avançar."));
    EXPECT_FALSE(f.btnAvancar()->isVisible());
    EXPECT_FALSE(f.btnVoltar()->isVisible());
    f.campo(QStringLiteral("edtCNPJ"))->setText(kCnpj);
    // True right after setText(): the lookup starts within the change signal, before the event
    // loop runs again.
    EXPECT_TRUE(f.painelEspera()->isVisible()) << "the wait shows while the registry is asked";
    ASSERT_TRUE(esperar([&] { return !f.logica().consultando(); }));
    EXPECT_FALSE(f.painelEspera()->isVisible());
    EXPECT_TRUE(f.btnAvancar()->isVisible());
    EXPECT_EQ(f.campo(QStringLiteral("edtRazao"))->text(), QStringLiteral("PADARIA PAO QUENTE LTDA"));
    // Data from the registry is locked; it opens for typing when the lookup fails or is abandoned.
    EXPECT_TRUE(f.campo(QStringLiteral("edtRazao"))->isReadOnly());
    f.btnAvancar()->click();
    EXPECT_EQ(f.subtitulo()->text(),
              QStringLiteral("Por favor, confirme o e-mail e telefone de contato da sua empresa e clique em \"Avançar\"."));
    // Filled in from the registry's answer; the user just confirms it.
    EXPECT_EQ(f.campo(QStringLiteral("edtEmail"))->text(), QStringLiteral("CONTATO@PAOQUENTE.COM.BR"));
    f.campo(QStringLiteral("edtFone"))->setText(QStringLiteral("11987654321"));
    // This click is refused because no regime has been chosen. The message goes to the scripted
    // dialogs, so no modal box stops the test.
    f.btnAvancar()->click();
    EXPECT_EQ(f.paginas()->currentIndex(), 1) << "the regime is asked before going on";
    // Qt gives a widget the focus only within an active window, and not every platform activates
    // the window shown here.
    EXPECT_TRUE(f.regime()->hasFocus() || !f.isActiveWindow());
    // Picked by its code and not by its row, so the order of the list can change.
    f.regime()->setCurrentIndex(f.regime()->findData(3));
    teste::capturar(&f, QStringLiteral("assistente-regime"));
    f.btnAvancar()->click();
    EXPECT_EQ(f.paginas()->currentIndex(), 2);
    EXPECT_EQ(f.campo(QStringLiteral("edtSenha"))->maxLength(), 10);
    EXPECT_EQ(f.campo(QStringLiteral("edtSenha"))->echoMode(), QLineEdit::Password);
    f.btnExibir()->click();
    EXPECT_EQ(f.btnExibir()->text(), QStringLiteral("Ocultar"));
    // The one button changes both fields: it was clicked for the password and the confirmation
    // follows.
    EXPECT_EQ(f.campo(QStringLiteral("edtConfirma"))->echoMode(), QLineEdit::Normal);
    f.btnExibir()->click();
    EXPECT_EQ(f.btnExibir()->text(), QStringLiteral("Exibir"));
    f.campo(QStringLiteral("edtLogin"))->setText(QStringLiteral("GERENTE"));
    f.campo(QStringLiteral("edtSenha"))->setText(QStringLiteral("1234"));
    f.campo(QStringLiteral("edtConfirma"))->setText(QStringLiteral("1234"));
    f.btnAvancar()->click();
    ASSERT_EQ(f.paginas()->currentIndex(), 3);
    EXPECT_TRUE(f.btnFinalizar()->isVisible());
    // Typed as bare digits two pages earlier; the summary shows the formatted number.
    EXPECT_EQ(f.campo(QStringLiteral("finFone"))->text(), QStringLiteral("(11)98765-4321"));
    EXPECT_EQ(f.campo(QStringLiteral("finUsuario"))->text(), QStringLiteral("GERENTE"));
    EXPECT_TRUE(f.campo(QStringLiteral("finRegime"))->text().startsWith(QStringLiteral("3 - Regime Normal")));
    // The last page says what comes before the first NFC-e, the IBPT table first.
    auto* passos = f.findChild<QLabel*>(QStringLiteral("lblProximosPassos"));
    // Stops here when the label is not found, since the next lines use the pointer.
    ASSERT_NE(passos, nullptr);
    EXPECT_TRUE(passos->isVisible());
    EXPECT_TRUE(passos->text().contains(QStringLiteral("Fiscal > IBPT")));
    teste::capturar(&f, QStringLiteral("assistente-final"));
    f.btnFinalizar()->click();
    EXPECT_EQ(reinicios, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(t.contar("EMPRESA"), 1);
}

// Enter alone goes through the wizard: field after field, and from a page's last field to the
// next page, up to "Finalizar"; a refused page stays where it is.
TEST(Assistente, EnterPercorreOAssistente)
{
    Base t;
    TFEmpresaReduzido f(t.dados, t.dialogos, t.servico);
    int reinicios = 0;
    f.logica().reiniciar = [&] { ++reinicios; };
    // Shown through the helper and asserted because the test depends on the keyboard focus, which
    // a window that is not ready does not have.
    ASSERT_TRUE(teste::exibir(&f));
    QLineEdit* cnpj = f.campo(QStringLiteral("edtCNPJ"));
    cnpj->setFocus();
    teste::tecla(cnpj, Qt::Key_Return);
    EXPECT_EQ(f.paginas()->currentIndex(), 0) << "nothing to go on with before the CNPJ";
    cnpj->setText(kCnpj);
    ASSERT_TRUE(esperar([&] { return !f.logica().consultando(); }));
    teste::tecla(cnpj, Qt::Key_Return);
    // The company came from the registry: only the state registration is left to type.
    QLineEdit* ie = f.campo(QStringLiteral("edtIE"));
    EXPECT_TRUE(ie->hasFocus());
    // The registration is left empty, and Enter still goes on: the page does not require it.
    teste::tecla(ie, Qt::Key_Return);
    ASSERT_EQ(f.paginas()->currentIndex(), 1);
    QLineEdit* fone = f.campo(QStringLiteral("edtFone"));
    fone->setFocus();
    fone->setText(QStringLiteral("11987654321"));
    teste::tecla(fone, Qt::Key_Return);
    EXPECT_EQ(f.paginas()->currentIndex(), 1) << "the telephone is not the page's last field";
    EXPECT_TRUE(f.campo(QStringLiteral("edtEmail"))->hasFocus());
    teste::tecla(f.campo(QStringLiteral("edtEmail")), Qt::Key_Return);
    EXPECT_EQ(f.paginas()->currentIndex(), 1) << "the e-mail is followed by the regime";
    EXPECT_TRUE(f.regime()->hasFocus());
    f.regime()->setCurrentIndex(f.regime()->findData(1));
    teste::tecla(f.regime(), Qt::Key_Return);
    ASSERT_EQ(f.paginas()->currentIndex(), 2);
    QLineEdit* login = f.campo(QStringLiteral("edtLogin"));
    EXPECT_TRUE(login->hasFocus()) << "the new page's first field takes the focus";
    // The confirmation differs from the password on purpose, so that the first pass through the
    // page ends in a refusal.
    const struct {
        const char* campo;
        const char* texto;
    } usuario[] = {{"edtLogin", "GERENTE"}, {"edtSenha", "1234"}, {"edtConfirma", "4321"}};
    for (const auto& u : usuario) {
        QLineEdit* c = f.campo(QString::fromLatin1(u.campo));
        // Checked before typing: the focus must have come from Enter in the field before, since
        // the loop does not set it.
        EXPECT_TRUE(c->hasFocus()) << u.campo;
        c->setText(QString::fromLatin1(u.texto));
        teste::tecla(c, Qt::Key_Return);
    }
    EXPECT_EQ(f.paginas()->currentIndex(), 2) << "passwords that differ keep the page";
    QLineEdit* confirma = f.campo(QStringLiteral("edtConfirma"));
    confirma->setFocus();
    confirma->setText(QStringLiteral("1234"));
    teste::tecla(confirma, Qt::Key_Return);
    ASSERT_EQ(f.paginas()->currentIndex(), 3);
    // Sent to the dialog itself, as the final page has no field to type in.
    teste::tecla(&f, Qt::Key_Return);
    EXPECT_EQ(reinicios, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(t.contar("EMPRESA"), 1);
}

// A registry that takes the connection and never answers: the window goes on taking input (a
// click acts at once, nothing is queued for later), shows that it waits, and the wait can be
// abandoned; the late end of the lookup changes nothing afterwards.
TEST(Assistente, ConsultaPenduradaNaoTravaEPodeSerAbandonada)
{
    Base t;
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> presos;
    // Takes each connection and sends nothing. The sockets belong to the server object, which
    // deletes them with itself.
    QObject::connect(&mudo, &QTcpServer::newConnection, [&] { presos << mudo.nextPendingConnection(); });
    // The limit of 1500 ms sets the other times in this test: typing must return within 1000 ms,
    // which a blocking lookup could not do, and the waits of 2500 and 1800 ms outlast it.
    ConsultaCNPJWeb lento(QStringLiteral("http://127.0.0.1:%1").arg(mudo.serverPort()), 1500);
    TFEmpresaReduzido f(t.dados, t.dialogos, lento);
    f.show();
    QElapsedTimer relogio;
    relogio.start();
    f.campo(QStringLiteral("edtCNPJ"))->setText(kCnpj);
    EXPECT_LT(relogio.elapsed(), 1000) << "typing the 14th digit must not wait for the registry";
    ASSERT_TRUE(f.logica().consultando());
    EXPECT_TRUE(f.painelEspera()->isVisible());
    EXPECT_FALSE(f.btnAvancar()->isVisible());
    // Waits until the request is really on its way, so that what is abandoned below is a lookup in
    // progress.
    ASSERT_TRUE(esperar([&] { return !presos.isEmpty(); })) << "the registry was never asked";

    // A click while waiting acts now: the lookup is abandoned and the data is typed by hand.
    f.btnAbandonar()->click();
    EXPECT_FALSE(f.logica().consultando());
    EXPECT_TRUE(f.logica().digitacaoManual());
    EXPECT_FALSE(f.campo(QStringLiteral("edtRazao"))->isReadOnly());
    EXPECT_FALSE(f.painelEspera()->isVisible());
    EXPECT_TRUE(f.btnAvancar()->isVisible());
    f.campo(QStringLiteral("edtRazao"))->setText(QStringLiteral("Mercado Boa Vista"));

    // The abandoned lookup ends (its time limit) without touching what was typed.
    esperar([] { return false; }, 2500);
    // The lookup's limit has passed during the wait, so its late failure has had the chance to
    // overwrite the typed name and did not.
    EXPECT_TRUE(f.logica().digitacaoManual());
    EXPECT_EQ(f.campo(QStringLiteral("edtRazao"))->text(), QStringLiteral("Mercado Boa Vista"));
    EXPECT_EQ(f.result(), 0) << "nothing closed the wizard";
    EXPECT_TRUE(f.isVisible());

    // Esc while waiting abandons the lookup; it does not cancel the wizard.
    f.campo(QStringLiteral("edtCNPJ"))->setText(kCnpj.chopped(1));
    // The text has to change for a lookup to start: setText() with the same text emits no change
    // signal. Hence the digit taken away and put back.
    f.campo(QStringLiteral("edtCNPJ"))->setText(kCnpj);
    ASSERT_TRUE(f.logica().consultando());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    EXPECT_FALSE(f.logica().consultando());
    EXPECT_TRUE(f.isVisible());
    // Lets the second lookup reach its limit while the window and the service still exist.
    esperar([] { return false; }, 1800);
}

// An answer that comes back for a CNPJ typed before is dropped: only the text on screen counts.
TEST(Assistente, RespostaDeUmCnpjAnteriorEDescartada)
{
    Base t;
    AssistenteLogica a(t.dados, t.dialogos, t.servico);
    a.abrir();
    // No event is processed between the two calls, so the answer to the first cannot arrive before
    // the text has changed.
    a.alterarCNPJ(kCnpj);
    a.alterarCNPJ(kCnpj.chopped(1)); // deleted a digit before the answer came
    esperar([&] { return t.servidor.caminhos.size() == 1; });
    // The first wait gives the request time to reach the server, this one gives the answer time to
    // come back. Checking sooner would prove nothing, as there would be no answer to drop yet.
    esperar([] { return false; }, 300);
    EXPECT_FALSE(a.consultando());
    EXPECT_FALSE(a.painelVisivel());
    EXPECT_TRUE(a.empresa().razao.isEmpty());
}

// The first run as the shop owner meets it, offscreen on a database with no company: the main
// window opens the wizard, "Finalizar" commits, lets the database go and asks the program for its
// restart, which the program carries out in its own process once this run has ended (the real
// program's restart under a wrapper is the program's first-run test).
TEST(Assistente, FinalizarGravaLiberaOBancoEPedeOReinicio)
{
    teste::ServidorCNPJ servidor;
    servidor.corpo = teste::ServidorCNPJ::resposta();
    teste::BancoTeste banco;
    banco.conexao().fechar(); // the program has one connection: the data module's
    QTemporaryDir home;
    // The program finds its Banco.ini through the home directory, so this comes before the file is
    // written and before DataModuleCreate() reads it.
    Home::definir(home.path());
    teste::escreverBancoIni(home.path(), banco.config());
    {
        // QSettings writes its pending values at the latest when destroyed; the block makes sure
        // the address is on disk before the data module starts.
        QSettings ini(home.filePath(QStringLiteral("Banco.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Servicos/CNPJ"), servidor.endereco());
    }
    // One object for the whole process, cleared here and again at the end so that a request does
    // not pass from one test to another.
    Reinicio& reinicio = reinicioPadrao();
    reinicio = {};

    DialogosRoteiro dialogos;
    TDados dados(dialogos);
    ASSERT_TRUE(dados.DataModuleCreate()) << dialogos.mensagens().join(u'|').toStdString();
    registrarPrimeiraExecucao();
    TfrmPrincipal janela(dados, dialogos);
    janela.show();

    // The operator, page by page, as soon as the wizard is on screen.
    QStringList passos;
    QTimer operador;
    // FormShow() does not return while the wizard is open, so the operator has to act from a
    // timer, which the dialog's own event loop keeps firing.
    QObject::connect(&operador, &QTimer::timeout, [&] {
        auto* f = qobject_cast<TFEmpresaReduzido*>(QApplication::activeModalWidget());
        // Does nothing until the wizard is the active modal window and no lookup is running; the
        // next tick tries again.
        if (!f || f->logica().consultando())
            return;
        switch (f->paginas()->currentIndex()) {
        case 0:
            // This page takes at least two ticks: one types the CNPJ and starts the lookup, a
            // later one, when the button has appeared, goes on.
            if (f->campo(QStringLiteral("edtCNPJ"))->text().isEmpty()) {
                f->campo(QStringLiteral("edtCNPJ"))->setText(kCnpj);
            } else if (f->btnAvancar()->isVisible()) {
                passos << QStringLiteral("cnpj");
                f->btnAvancar()->click();
            }
            break;
        case 1:
            f->campo(QStringLiteral("edtFone"))->setText(QStringLiteral("1133334444"));
            f->regime()->setCurrentIndex(f->regime()->findData(1));
            // Noted before the click. A page that refused would be handled again at the next tick
            // and appear twice in the list, which the exact comparison at the end would show.
            passos << QStringLiteral("contato");
            f->btnAvancar()->click();
            break;
        case 2:
            f->campo(QStringLiteral("edtLogin"))->setText(QStringLiteral("GERENTE"));
            f->campo(QStringLiteral("edtSenha"))->setText(QStringLiteral("1234"));
            f->campo(QStringLiteral("edtConfirma"))->setText(QStringLiteral("1234"));
            passos << QStringLiteral("usuario");
            f->btnAvancar()->click();
            break;
        case 3:
            passos << QStringLiteral("finalizar");
            f->btnFinalizar()->click();
            break;
        }
    });
    operador.start(30);
    // Blocks until the wizard has closed; the timer above does all the work meanwhile.
    EXPECT_FALSE(janela.FormShow()) << "this instance ends after the finish";
    operador.stop();
    EXPECT_EQ(passos, (QStringList {QStringLiteral("cnpj"), QStringLiteral("contato"), QStringLiteral("usuario"), QStringLiteral("finalizar")}))
        << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(dados.vFechaPrograma);
    EXPECT_FALSE(dados.Conexao.aberta()) << "the database is let go before the program starts again";
    EXPECT_TRUE(reinicio.pedido);

    // What the next run finds: the company and its owner, committed.
    Conexao outra;
    // A connection of its own sees only what was committed, so finding the rows proves that the
    // finish did not leave them in an open transaction.
    outra.abrir(banco.config());
    EXPECT_EQ(outra.valor(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")).toInt(), 1);
    EXPECT_EQ(outra.valor(QStringLiteral("SELECT SUPERVISOR FROM USUARIOS WHERE LOGIN = 'GERENTE'")).toString().trimmed(),
              QStringLiteral("S"));
    outra.fechar();
    reinicio = {};
    // The temporary home is deleted with `home`; later tests must not be left pointing to it.
    Home::definir(QDir::tempPath());
}
