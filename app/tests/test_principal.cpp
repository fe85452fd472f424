/*
 * Drives the logic behind the main window, from creation and loading to exit, against a test
 * database and without the window itself. `Base` supplies a connected TDados, scripted dialogs and
 * a Servicos whose callbacks take the place of the login window, the wizard and the update
 * service. A typical test inserts a company and a user, calls FormCreate() and then
 * CarregaSistema(), and checks the returned state, the getters and the tables. Changing the data
 * or the login fields and loading again on the same object plays a user switch.
 */
#include "testsupport/espera.h"
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/tests/ambiente.h"
#include "base/logwriter.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// The login callback captures `this`, so a copy of this struct would still log in with the fields
// of the original; each test keeps its `Base` in place. Because the fields are read when the
// callback runs, a test can change `login` and `senha` between two loads.
struct Base : teste::DadosConectados {
    QString login = QStringLiteral("ANA");
    QString senha = QStringLiteral("123");
    int empresaLogin = 1;
    int logins = 0;
    PrincipalLogica::Servicos servicos;

    Base()
    {
        conectar();
        // The real login logic, as the login window runs it.
        servicos.login = [this](TDados& d, Dialogos& g, QWidget*) {
            // Counted so that a test can show the load stopped before login was reached.
            ++logins;
            LoginLogica l(d, g);
            l.carregar();
            // The callback then returns false, which lets the load go on; a callback returning
            // true makes CarregaSistema() end with PrimeiroUsuario.
            l.acessar(login, senha, empresaLogin);
            return false;
        };
    }
    Conexao& c() { return banco.conexao(); }
    // `fantasia` also fills RAZAO. USA_PDV starts at 'S' and the other switches at 'N', which are
    // the values the checks on usaPdv() and visibilidadeEmpresa() start from.
    void empresa(int codigo, const QString& fantasia)
    {
        c().executar(QStringLiteral("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, TIPO, CNPJ, USA_PDV, VENDA_SEMENTE, "
                                    "LOJA_ROUPA, MULTI_IDIOMA) VALUES (?, ?, ?, 'JURÍDICA', '11222333000181', 'S', 'N', 'N', 'N')"),
                     {codigo, fantasia, fantasia});
    }
    // The password is stored as TDados::Crypt returns it, while `senha` in the fixture holds the
    // plain text, so a successful login covers that step too.
    void usuario(int codigo, const QString& nome, const QString& s)
    {
        c().executar(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, SENHA, ECAIXA, ATIVO, SUPERVISOR) VALUES (?, ?, ?, 'C', 'S', 'N')"),
                     {codigo, nome, TDados::Crypt(QStringLiteral("C"), s)});
    }
    // One user's view right on one menu item.
    void direito(int usuario, const QString& tela, const QString& ver)
    {
        c().executar(QStringLiteral("UPDATE PEMISSOES SET VISUALIZAR = ? WHERE FKUSUARIO = ? AND FKTELA = "
                                    "(SELECT CODIGO FROM TELAS WHERE TELA = ?)"),
                     {ver, usuario, tela});
    }
    int contar(const QString& sql) { return c().valor(sql).toInt(); }
};

// Separators get no row in TELAS. Counting the rest of tabelaMenu() keeps the expected totals
// right when the menu grows; the comparison adds 0 or 1 per entry.
int itensNaoSeparadores()
{
    int n = 0;
    for (const EntradaMenu& e : tabelaMenu())
        n += e.legenda != QLatin1String("-");
    return n;
}

} // namespace

TEST(Principal, SemEmpresaLimpaTerminaisAbreOAssistenteEEncerra)
{
    Base t;
    // Terminals left over from before: without a company the load empties this table.
    t.c().executar(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME) VALUES ('CAIXA1')"));
    t.c().executar(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME) VALUES ('CAIXA2')"));
    int assistentes = 0;
    // Returning without adding a company or setting vFechaPrograma is what counts as cancelling.
    t.servicos.assistente = [&](TDados&, Dialogos&, QWidget*) { ++assistentes; }; // cancelled
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    EXPECT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::Encerrar);
    EXPECT_EQ(assistentes, 1);
    EXPECT_EQ(t.logins, 0);
    EXPECT_TRUE(t.dados.vFechaPrograma);
    EXPECT_EQ(t.dialogos.mensagens(), QStringList {QStringLiteral("Não existe empresa cadastrada, sistema será finalizado!")});
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS_TERMINAIS")), 0);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS")), 0) << "nothing else is changed";

    // A finished wizard starts the program again: this instance ends without the message.
    Base f;
    // Plays a wizard that ran to its end: the company now exists and vFechaPrograma asks this
    // instance to close.
    f.servicos.assistente = [&](TDados& d, Dialogos&, QWidget*) {
        f.empresa(1, QStringLiteral("NOVA"));
        d.vFechaPrograma = true;
    };
    PrincipalLogica q(f.dados, f.dialogos, f.servicos);
    // False although the company was just created, because the flag says this instance must not
    // continue.
    EXPECT_FALSE(q.CriaEmpresa());
    EXPECT_TRUE(f.dialogos.mensagens().isEmpty());
    EXPECT_EQ(f.logins, 0);
}

TEST(Principal, CriacaoRegistraOTerminalEAsConfiguracoesDaEmpresa)
{
    Base t;
    // The company comes before FormCreate(), since the VENDAS_PARAMETROS row checked below belongs
    // to company 1.
    t.empresa(1, QStringLiteral("LOJA A"));
    int manutencoes = 0;
    t.servicos.carregaTabelas = [&](TDados&) { ++manutencoes; };
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    EXPECT_TRUE(t.dados.vRetaguarda);
    EXPECT_FALSE(t.dados.vFechaPrograma);
    EXPECT_EQ(manutencoes, 1);
    // The terminal is registered under the computer name, so the query uses the same Getcomputer()
    // value.
    EXPECT_EQ(t.c().valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_TERMINAIS WHERE NOME = ?"), {TDados::Getcomputer()}).toInt(), 1);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM VENDAS_PARAMETROS WHERE EMPRESA = 1")), 1);
}

TEST(Principal, CargaRegistraTelasAplicaDireitosTituloEPaineis)
{
    Base t;
    t.empresa(1, QStringLiteral("LOJA A"));
    t.usuario(1, QStringLiteral("ANA"), QStringLiteral("123"));
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    // ASSERT stops the test here, because the checks below depend on a finished load; the dialog
    // messages are printed to tell why it failed.
    ASSERT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::Pronta) << t.dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS")), itensNaoSeparadores());
    // PAI is the zero-based position of the menu-bar menu, so MNEstoque is the third one, and
    // MNProdutos below it carries the same 2.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS WHERE TELA = 'MNEstoque' AND NIVEL = 0 AND PAI = 2")), 1);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS WHERE TELA = 'MNProdutos' AND NIVEL = 1 AND PAI = 2")), 1);
    // The only user gets every right.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM PEMISSOES WHERE FKUSUARIO = 1 AND VISUALIZAR = 'S'")), itensNaoSeparadores());
    EXPECT_TRUE(p.podeVer(QStringLiteral("MNEstoque")));
    EXPECT_TRUE(p.podeVer(QStringLiteral("MNProdutos")));
    EXPECT_TRUE(p.vLiberaProduto);

    const QStringList paineis = p.paineis();
    // The panels are read by position from here on, so a shorter list must stop the test first.
    ASSERT_EQ(paineis.size(), 7);
    EXPECT_EQ(paineis[0], QStringLiteral("Quorel"));
    EXPECT_EQ(paineis[1], QStringLiteral("Usuário: ANA"));
    EXPECT_TRUE(paineis[2].startsWith(QStringLiteral("IP: ")));
    EXPECT_TRUE(paineis[3].startsWith(QStringLiteral("Atualizado em: ")));
    EXPECT_EQ(paineis[4], QStringLiteral("Versão:") + TDados::GetBuildInfo());
    EXPECT_EQ(p.legendaFiscal(), QStringLiteral("NFC-e")) << "TIPO_APLICATIVO NULL";
    EXPECT_TRUE(p.usaPdv());
    EXPECT_FALSE(p.visibilidadeEmpresa().value(QStringLiteral("MNPedidodeSementes")));
    // Loading also records on the terminal's row which company was logged in to.
    EXPECT_EQ(t.c().valor(QStringLiteral("SELECT EMPRESA_ATIVA FROM VENDAS_TERMINAIS WHERE NOME = ?"), {TDados::Getcomputer()}).toInt(), 1);

    // The caption: configured title, blank title, title of spaces.
    t.c().executar(QStringLiteral("UPDATE CONFIG SET TITULO_SISTEMA = NULL, SUB_TITULO_SISTEMA = 'Gestão'"));
    // The caption uses the configuration as last read, so ConfiguraSistema() has to run after each
    // UPDATE of CONFIG.
    p.ConfiguraSistema();
    // Without a title the subtitle is dropped as well: 'Gestão' is set, yet only the separator and
    // the company name remain.
    EXPECT_EQ(p.TituloEmpresa(QString()), QStringLiteral(" | LOJA A"));
    t.c().executar(QStringLiteral("UPDATE CONFIG SET TITULO_SISTEMA = '   '"));
    p.ConfiguraSistema();
    // A title made of spaces counts as blank and gives the same caption as NULL.
    EXPECT_EQ(p.TituloEmpresa(QString()), QStringLiteral(" | LOJA A"));
    t.c().executar(QStringLiteral("UPDATE CONFIG SET TITULO_SISTEMA = 'Sistema X'"));
    p.ConfiguraSistema();
    // With a title configured, the argument has no effect on the caption.
    EXPECT_EQ(p.TituloEmpresa(QStringLiteral("ignorada")), QStringLiteral("Sistema X | Gestão | LOJA A"));

    // Company switches and the fiscal caption follow the data at the next load (a user switch).
    t.c().executar(QStringLiteral("UPDATE EMPRESA SET USA_PDV = 'N', VENDA_SEMENTE = 'S'"));
    t.c().executar(QStringLiteral("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'S'"));
    ASSERT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::Pronta);
    EXPECT_FALSE(p.usaPdv());
    EXPECT_EQ(p.legendaFiscal(), QStringLiteral("SAT"));
    // VENDA_SEMENTE = 'S' also brings up MNPedidodeSal. MNTipodeTecido stays hidden, as the update
    // left the remaining switches at 'N'.
    EXPECT_TRUE(p.visibilidadeEmpresa().value(QStringLiteral("MNPedidodeSal")));
    EXPECT_FALSE(p.visibilidadeEmpresa().value(QStringLiteral("MNTipodeTecido")));
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS")), itensNaoSeparadores()) << "same rows again";
}

TEST(Principal, UsuarioRestritoVeSoOQuePode)
{
    Base t;
    t.empresa(1, QStringLiteral("LOJA A"));
    t.usuario(1, QStringLiteral("ANA"), QStringLiteral("123"));
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    ASSERT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::Pronta);
    // A second user: every screen starts without rights; she gets Estoque but not Produtos.
    t.usuario(2, QStringLiteral("BIA"), QStringLiteral("xyz"));
    // BIA is added after the first load gave ANA her rights, so her new rows start at 'N'. The
    // call must precede the grants, because direito() updates rows that already exist.
    t.dados.AjustaPermissoes();
    t.direito(2, QStringLiteral("MNEstoque"), QStringLiteral("S"));
    t.direito(2, QStringLiteral("MNGrupo"), QStringLiteral("S"));
    // The login callback reads these fields on the next load, which makes that load a switch from
    // ANA to BIA.
    t.login = QStringLiteral("BIA");
    t.senha = QStringLiteral("xyz");
    ASSERT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::Pronta);
    EXPECT_EQ(t.dados.vUsuario, QStringLiteral("BIA"));
    EXPECT_TRUE(p.podeVer(QStringLiteral("MNEstoque")));
    EXPECT_TRUE(p.podeVer(QStringLiteral("MNGrupo")));
    EXPECT_FALSE(p.podeVer(QStringLiteral("MNProdutos")));
    EXPECT_FALSE(p.podeVer(QStringLiteral("MnAdministrativo")));
    // Follows the missing right on MNProdutos; with ANA's full rights the same flag was true in
    // the test above.
    EXPECT_FALSE(p.vLiberaProduto);
    EXPECT_EQ(p.paineis()[1], QStringLiteral("Usuário: BIA"));
}

TEST(Principal, SemUsuarioOFormularioDoPrimeiroUsuarioParaACarga)
{
    Base t;
    t.empresa(1, QStringLiteral("LOJA A"));
    // Plays a login that found no user and opened the form for the first one.
    t.servicos.login = [](TDados&, Dialogos&, QWidget*) { return true; };
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    EXPECT_EQ(p.CarregaSistema(), PrincipalLogica::Carga::PrimeiroUsuario);
    // The panels are filled later in the load than the login, so they are still empty.
    EXPECT_TRUE(p.paineis().isEmpty());
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM TELAS")), 0) << "no screens or rights before a user exists";
}

TEST(Principal, SairPerguntaEAtualizaOTerminal)
{
    Base t;
    t.empresa(1, QStringLiteral("LOJA A"));
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    // No login runs in this test, so the company is set by hand; Sair() writes it to
    // EMPRESA_ATIVA.
    t.dados.idEmpresa = 1;
    // The first answer refuses: the program stays open and the terminal's row is untouched. The
    // second accepts, and both effects appear.
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(p.Sair());
    EXPECT_FALSE(t.dados.vFechaPrograma);
    EXPECT_TRUE(t.c().valor(QStringLiteral("SELECT EMPRESA_ATIVA FROM VENDAS_TERMINAIS")).isNull());
    t.dialogos.confirmacoes = {true};
    EXPECT_TRUE(p.Sair());
    EXPECT_TRUE(t.dados.vFechaPrograma);
    EXPECT_EQ(t.c().valor(QStringLiteral("SELECT EMPRESA_ATIVA FROM VENDAS_TERMINAIS")).toInt(), 1);
    // One record for each of the two questions, and no other dialog in between.
    ASSERT_EQ(t.dialogos.registros.size(), 2);
    EXPECT_EQ(t.dialogos.registros[0].texto, QStringLiteral("Deseja Sair do Sistema?"));
}

TEST(Principal, AtualizacaoSemServicoDizQueNaoHaServicoEAFalhaDizPorque)
{
    Base t;
    t.empresa(1, QStringLiteral("LOJA A"));
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    p.FormCreate();
    // Updates the row that FormCreate() registered for this terminal; the version date reported
    // below is read from it.
    t.c().executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET DT_VERSAO = '01/03/2024'"));
    QStringList textos;
    p.AtualizaSistema([&](const QString& s) { textos << s; });
    EXPECT_EQ(textos, (QStringList {QStringLiteral("Buscando Atualizações"), QStringLiteral("Nenhum serviço de atualização configurado nesta instalação."), QStringLiteral("Data da versão: 01/03/2024")}));
    QFile log(LogWriter::padrao().arquivo(QStringLiteral("update")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    // trimmed() removes the final line break, which would otherwise add an empty element and spoil
    // the count of one line.
    const QList<QByteArray> linhas = log.readAll().trimmed().split('\n');
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].endsWith("[update]"));

    // A service's texts come in order; an error says why the search stopped, and the program
    // goes on (no message box at start-up).
    t.servicos.atualizaSistema = [](const std::function<void(const QString&)>& f) {
        // Reports a text before throwing, to show that progress already passed on is kept and the
        // error text follows it.
        f(QStringLiteral("Baixando"));
        throw std::runtime_error("sem conexão");
    };
    PrincipalLogica q(t.dados, t.dialogos, t.servicos);
    textos.clear();
    q.AtualizaSistema([&](const QString& s) { textos << s; });
    EXPECT_EQ(textos, (QStringList {QStringLiteral("Buscando Atualizações"), QStringLiteral("Baixando"), QStringLiteral("A busca de atualizações falhou: sem conexão")}));
    // The failure is reported through the callback alone, so start-up is not held up by a dialog.
    EXPECT_TRUE(t.dialogos.mensagens().isEmpty());
}

TEST(Principal, MensageiroSoIniciaQuandoOProgramaExiste)
{
    Base t;
    PrincipalLogica p(t.dados, t.dialogos, t.servicos);
    // The program file does not exist in the home folder yet, so nothing is started and the result
    // is false.
    EXPECT_FALSE(p.iniciarMensageiro());
    const QString marca = t.home.filePath(QStringLiteral("iniciado"));
    QFile prog(t.home.filePath(PrincipalLogica::programaMensageiro()));
    ASSERT_TRUE(prog.open(QIODevice::WriteOnly));
    prog.write("#!/bin/sh\ntouch \"" + marca.toUtf8() + "\"\n");
    // Closing flushes the script to disk; Linux also refuses to execute a file that is still open
    // for writing.
    prog.close();
    // A new file has no execute permission by default, and without it the system would not start
    // the script.
    prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(p.iniciarMensageiro());
    // The program runs in a process of its own and may finish after the call returns, so the test
    // polls for the file.
    EXPECT_TRUE(teste::esperarAte([&] { return QFile::exists(marca); }));
}
