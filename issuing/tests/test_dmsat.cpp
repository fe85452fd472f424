// The SAT data module: the component set up from the terminal, company, parameter and
// installation rows; the activation code and signature; the device-state check.
#include "issuing/tests/apoio_sat_emissao.h"

#include "fiscal/sat/tests/apoio_integrador.h"
#include "fiscal/sat/vfpe.h"

#include <QFile>

using namespace quorel;
using namespace quorel::teste;
using issuing::TDMSat;
using sat::TVORaSATModelo;

namespace {

// Adds nothing to AmbienteSat, so the tests that use it run on that environment as it is and only
// the suite name differs. They share one pattern: change a stored row, call ConfiguraSAT, then
// look at what the module's components hold or what the fake SAT library received. The set-up
// reads the rows at the moment it is called, so a row changed afterwards counts only after another
// ConfiguraSAT.
class ModuloSat : public AmbienteSat { };

// Runs ConfiguraSAT alone, without starting the device, and compares the component with the
// environment's starting rows. The table test below changes those same rows one case at a time, so
// a change to a starting value has to be followed in both tests.
TEST_F(ModuloSat, ConfiguraAPartirDasLinhas)
{
    sat().ConfiguraSAT();
    sat::TVORaSAT& s = sat().VORaSAT1;
    // The type stored in the terminal row has to match the driver's name exactly; the first case
    // of the table below shows what another spelling gives.
    EXPECT_EQ(s.Modelo(), TVORaSATModelo::satDinamico_cdecl);
    EXPECT_EQ(s.NomeDLL(), SatFalso::biblioteca());
    // With a library driver no integrator is attached. Only the MF-e case of the table below
    // expects one.
    EXPECT_EQ(s.Integrador(), nullptr);
    EXPECT_EQ(s.ArqLOG, Home::caminho(QStringLiteral("VORALOG.TXT")));
    const sat::TVORaSATConfig& c = s.Config();
    EXPECT_EQ(c.ide_numeroCaixa, 5); // the cash account open at this terminal
    EXPECT_EQ(c.ide_CNPJ, QStringLiteral("11222333000181")); // the developer's, from the installation row
    EXPECT_EQ(c.emit_CNPJ, kCNPJEmitente);
    EXPECT_EQ(c.emit_IE, QStringLiteral("110042490114"));
    EXPECT_EQ(c.emit_IM, QStringLiteral("12345"));
    EXPECT_EQ(c.emit_cRegTrib, TpcnRegTrib::RTRegimeNormal);
    EXPECT_EQ(c.emit_cRegTribISSQN, TpcnRegTribISSQN::RTISSMicroempresaMunicipal);
    // 0.08 differs on purpose from 0.07, the value the table below expects for an empty or
    // non-numeric version, so this check fails if the stored version is not read.
    EXPECT_DOUBLE_EQ(c.infCFe_versaoDadosEnt, 0.08);
    EXPECT_EQ(c.ide_tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.PaginaDeCodigo, 0);
    EXPECT_EQ(c.XmlSignLib(), xsLibXml2);
    // The three document folders hang under the output folder of the test, while the logs checked
    // further down go under Home. A mix-up of the two roots would show here.
    EXPECT_EQ(s.ConfigArquivos().PastaCFeVenda(), saida.caminho(QStringLiteral("cfe/vendas")));
    EXPECT_EQ(s.ConfigArquivos().PastaCFeCancelamento(), saida.caminho(QStringLiteral("cfe/cancelamentos")));
    EXPECT_EQ(s.ConfigArquivos().PastaEnvio(), saida.caminho(QStringLiteral("cfe/enviados")));
    // The receipt printer of the terminal (TIPOIMPRESSORA 2), left active, its daily log in CFe/Log.
    EXPECT_EQ(s.Extrato(), &sat().VORaSATExtratoESCPOS1);
    // The printer has to be active already when the set-up returns. In the page-printer case below
    // the same component must stay inactive.
    EXPECT_TRUE(sat().VORaPosPrinter1.Ativo());
    EXPECT_EQ(sat().VORaPosPrinter1.ColunasFonteNormal, 48);
    EXPECT_EQ(sat().VORaPosPrinter1.LinhasEntreCupons, 3);
    EXPECT_DOUBLE_EQ(sat().VORaSATExtratoESCPOS1.MargemSuperior, 0.8);
    // Only the start of the path is compared, because the rest of a daily log's name changes with
    // the day.
    EXPECT_TRUE(sat().VORaPosPrinter1.ArqLOG.startsWith(Home::caminho(QStringLiteral("CFe/Log/POSPRINTER_"))));
    EXPECT_EQ(sat().VORaSATExtratoESCPOS1.Sistema, QStringLiteral("Quorel Sistemas"));
    EXPECT_TRUE(sat().VORaSATExtratoESCPOS1.ImprimeCodigoEan);
    EXPECT_FALSE(sat().VORaSATExtratoESCPOS1.ImprimeDescAcrescItem);
    // The folder itself must exist once the set-up has run, not just the path text in ArqLOG.
    EXPECT_TRUE(QDir(TDMSat::PathLog()).exists());
}

// One change to the stored rows against a set-up that started from the defaults above.
struct CasoConfiguracao {
    // Shown by SCOPED_TRACE with a failed expectation, which is how a failure inside a lambda is
    // tied to its case.
    const char* nome;
    // One or more statements separated by semicolons. The loop splits the text at every semicolon,
    // even one inside a quoted value, so a value in a case must not contain one.
    const char* sql;
    // Runs after ConfiguraSAT has returned and while the changed rows are still in place. It gets
    // the module of its own case, so it sees nothing left by an earlier one.
    std::function<void(TDMSat&)> verificar;
};

// Each case has its own transaction and its own module, so the cases are independent and their
// order does not matter. The fresh module counts as much as the rollback: the CRT 0 case expects
// the regime to stay as it was in an untouched component, which is Simples Nacional, while the
// starting row would have set Regime Normal on a shared one.
TEST_F(ModuloSat, TabelaDeConfiguracoes)
{
    const CasoConfiguracao casos[] = {
        {"tipo em outra caixa nao escolhe driver", "UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'SATDINAMICO_CDECL'",
         [](TDMSat& m) {
        // The comparison respects upper and lower case. SATDINAMICO_CDECL is not
        // satDinamico_cdecl, so no driver is chosen, and the set-up still ends without an error.
        EXPECT_EQ(m.VORaSAT1.Modelo(), TVORaSATModelo::satNenhum);
        EXPECT_EQ(m.VORaSAT1.Integrador(), nullptr);
         }},
        {"stdcall", "UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_stdcall'",
         [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Modelo(), TVORaSATModelo::satDinamico_stdcall); }},
        {"MF-e liga o integrador",
         "UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'mfe_Integrador_XML'; "
         "UPDATE VENDAS_PARAMETROS SET MFE_INPUT = '/mfe/in/', MFE_OUTPUT = '/mfe/out/'",
         [](TDMSat& m) {
        EXPECT_EQ(m.VORaSAT1.Modelo(), TVORaSATModelo::mfe_Integrador_XML);
        // The integrator is the module's own component, linked by address, so it has to live as
        // long as the SAT component that points to it.
        EXPECT_EQ(m.VORaSAT1.Integrador(), &m.VORaIntegrador1);
        // The folder is taken as stored, with its closing slash.
        EXPECT_EQ(m.VORaIntegrador1.PastaInput(), QStringLiteral("/mfe/in/"));
        EXPECT_EQ(m.VORaIntegrador1.PastaOutput(), QStringLiteral("/mfe/out/"));
        // No statement of this case sets the timeout, so 10 is what the module ends up with when
        // only the folders are given.
        EXPECT_EQ(m.VORaIntegrador1.Timeout(), 10);
         }},
                           {"versao vazia", "UPDATE VENDAS_PARAMETROS SET CFE_VERSAO = NULL", [](TDMSat& m) { EXPECT_DOUBLE_EQ(m.VORaSAT1.Config().infCFe_versaoDadosEnt, 0.07); }}, {"versao que nao e numero", "UPDATE VENDAS_PARAMETROS SET CFE_VERSAO = 'v8'", [](TDMSat& m) { EXPECT_DOUBLE_EQ(m.VORaSAT1.Config().infCFe_versaoDadosEnt, 0.07); }}, {"producao", "UPDATE VENDAS_PARAMETROS SET AMBIENTE = 0", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().ide_tpAmb, TpcnTipoAmbiente::taProducao); }}, {"ambiente 2 e homologacao", "UPDATE VENDAS_PARAMETROS SET AMBIENTE = 2", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().ide_tpAmb, TpcnTipoAmbiente::taHomologacao); }}, {"CRT 1 Simples", "UPDATE EMPRESA SET CRT = 1", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().emit_cRegTrib, TpcnRegTrib::RTSimplesNacional); }}, {"CRT 0 deixa como estava", "UPDATE EMPRESA SET CRT = 0", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().emit_cRegTrib, TpcnRegTrib::RTSimplesNacional); }}, {"identidade de teste em homologacao", "UPDATE VENDAS_TERMINAIS SET MODELO_SAT_DLL = 'SAT Tanca'", [](TDMSat& m) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // The test identity needs three things at once: a
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // model written as in SAT Tanca, the homologation
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // environment of the starting rows, and an
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // application that is not MF-e. The three cases that
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // follow each break one of these (AMBIENTE 0, sat
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // tanca in small letters, TIPO_APLICATIVO M) and
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // expect the real issuer again.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            EXPECT_EQ(m.VORaSAT1.Config().ide_CNPJ, QStringLiteral("11111111111111"));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // The issuer is replaced together with the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // developer; a test device would otherwise be given
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // a mixed pair of identities.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            EXPECT_EQ(m.VORaSAT1.Config().emit_CNPJ, QStringLiteral("11111111111111"));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // The state registration has twelve digits, not the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // fourteen of the CNPJ, so the two constants are not
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // interchangeable.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            EXPECT_EQ(m.VORaSAT1.Config().emit_IE, QStringLiteral("111111111111"));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        }},
                           {"identidade de teste nunca em producao", "UPDATE VENDAS_TERMINAIS SET MODELO_SAT_DLL = 'SAT Tanca'; UPDATE VENDAS_PARAMETROS SET AMBIENTE = 0", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().emit_CNPJ, kCNPJEmitente); }}, {"modelo com s minusculo", "UPDATE VENDAS_TERMINAIS SET MODELO_SAT_DLL = 'sat tanca'", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().emit_CNPJ, kCNPJEmitente); }}, {"MF-e nunca usa a identidade de teste", "UPDATE VENDAS_TERMINAIS SET MODELO_SAT_DLL = 'SAT Tanca'; UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'M'", [](TDMSat& m) { EXPECT_EQ(m.VORaSAT1.Config().emit_CNPJ, kCNPJEmitente); }}, {"A4: o extrato em pagina na impressora da PORTA", "UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1', PORTA = 'Impressora Escritorio'", [](TDMSat& m) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // Printer type 1 selects the page receipt, where the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // starting row's type 2 selects the ESC/POS one. The
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // SAT component holds one receipt at a time, so this
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // choice replaces the other.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        EXPECT_EQ(m.VORaSAT1.Extrato(), &m.VORaSATExtratoFortes1);
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // For this printer type PORTA is used as the
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // printer's name and reaches the receipt unchanged.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        EXPECT_EQ(m.VORaSATExtratoFortes1.Impressora, QStringLiteral("Impressora Escritorio"));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // This holds because the module is new. One that had
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // been set up before with printer type 2 would have
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        // had its printer activated already.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        EXPECT_FALSE(m.VORaPosPrinter1.Ativo());
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        EXPECT_EQ(m.VORaSATExtratoFortes1.Sistema, QStringLiteral("Quorel Sistemas"));
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                    }},
                           };
    for (const CasoConfiguracao& c : casos) {
        SCOPED_TRACE(c.nome);
        // Opened before the statements run, so that everything the case changes is inside it and
        // the rollback at the end returns the starting rows to the next case.
        Transacao t(dados.Conexao);
        // The MF-e text, for example, gives two commands, and the trimming removes the blank left
        // in front of the second. SkipEmptyParts drops the empty piece after a final semicolon,
        // which would otherwise be run as an empty command.
        for (const QString& comando : QString::fromUtf8(c.sql).split(u';', Qt::SkipEmptyParts))
            dados.Conexao.executar(comando.trimmed());
        // Built over the same data object, and so over the same connection. The changes are not
        // committed yet, and a module on another connection would not see them.
        TDMSat m(dados);
        m.ConfiguraSAT();
        // Has to come before the rollback, in case a check makes the module read the rows again.
        c.verificar(m);
        t.rollback();
    }
}

// Without a parameter row the set-up must stop with its message before it touches the component,
// so a failed call leaves the module as it was built.
TEST_F(ModuloSat, SemParametrosNadaMuda)
{
    sql("DELETE FROM VENDAS_PARAMETROS");
    try {
        sat().ConfiguraSAT();
        // FAIL records the failure and returns from the test at once, so the state checks after
        // the catch run only when the error was raised.
        FAIL() << "configurou sem parâmetros";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Módulo DF-e ainda não foi configurado, impossível continuar!"));
    }
    // The terminal row still names a valid driver here. Finding no model shows that the missing
    // parameters are noticed before the terminal's driver is applied.
    EXPECT_EQ(sat().VORaSAT1.Modelo(), TVORaSATModelo::satNenhum);
    EXPECT_FALSE(sat().configurado());
}

// Follows the activation code through its whole path: enciphered in the row, in clear from
// codigoDeAtivacao, in clear as an argument to the library, and absent from the log. The last part
// repeats the set-up with a damaged value.
TEST_F(ModuloSat, CodigoDeAtivacaoCifradoNuncaEmClaro)
{
    // Stored enciphered, answered deciphered to the device, never written in clear to the log.
    EXPECT_NE(valor("SELECT CODIGO_ATIVACAO FROM VENDAS_PARAMETROS").toString(), kAtivacaoSat);
    EXPECT_EQ(sat().codigoDeAtivacao(), kAtivacaoSat);
    EXPECT_EQ(sat().assinaturaAC(), kAssinaturaAC);
    pronto();
    // The answer is scripted before the send, because the fake library replies during the call
    // itself.
    falso.responder("EnviarDadosVenda", SatFalso::respostaVenda(cfeAssinado()));
    // Starting a new CF-e is what puts the signature in it, so signAC can be read only after this
    // call. The sale is filled in afterwards, since starting the document again would discard it.
    sat().VORaSAT1.InicializaCFe();
    EXPECT_EQ(sat().VORaSAT1.CFe().ide.signAC, kAssinaturaAC);
    sat().VerificarSAT();
    preencherVenda(sat().VORaSAT1);
    sat().VORaSAT1.EnviarDadosVenda();
    const auto envio = falso.chamadas("EnviarDadosVenda");
    // Asserted rather than expected, because the next line takes the first element and an empty
    // list has none.
    ASSERT_EQ(envio.size(), 1);
    // The activation code is the first recorded argument and has to arrive deciphered; the stored
    // form would be of no use to the device.
    EXPECT_EQ(QString::fromUtf8(envio.first().argumentos.value(0)), kAtivacaoSat);
    QFile log(Home::caminho(QStringLiteral("VORALOG.TXT")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    // Checked first to prove that this very send was logged. Without it, the next check would also
    // pass on an empty log.
    EXPECT_TRUE(texto.contains("EnviarDadosVenda"));
    EXPECT_FALSE(texto.contains(kAtivacaoSat.toUtf8()));

    // A stored value that does not decipher stops the set-up, and the message never shows it.
    const QString estragado = QStringLiteral("ZZ") + TDados::Crypt(QStringLiteral("C"), kAtivacaoSat).mid(2);
    sql("UPDATE VENDAS_PARAMETROS SET CODIGO_ATIVACAO = ?", {estragado});
    try {
        sat().ConfiguraSAT();
        FAIL() << "aceitou um código ilegível";
    } catch (const Erro& e) {
        // The message has to name the field, so the user knows which value to enter again. The two
        // checks after it make sure that neither the stored text nor the real code goes with it.
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("código de ativação")));
        EXPECT_FALSE(e.mensagem().contains(estragado));
        EXPECT_FALSE(e.mensagem().contains(kAtivacaoSat));
    }
}

// The device's state is read from the return code of its reply, and a busy device is asked once
// more before VerificarSAT gives up.
TEST_F(ModuloSat, EstadoDoSatPeloCodigoDeRetorno)
{
    pronto();
    // A session number that holds "8000" does not make a busy device ready.
    sat().VORaSAT1.OnGetNumeroSessao = [](int& n) { n = 180001; };
    // With the session number above the reply reads 180001|08098|..., and its first field contains
    // 8000. Only the second field may decide, so searching the whole text for the ready code would
    // accept this busy device.
    falso.responder("ConsultarSAT", "{sessao}|08098|Em processamento. Tente mais tarde||");
    try {
        sat().VerificarSAT();
        FAIL() << "aceitou um SAT ocupado";
    } catch (const Erro& e) {
        // The device's own fields are passed on in the message, code first.
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("08098|Em processamento")));
    }
    // Two questions from a single VerificarSAT: the first one and one repeat.
    EXPECT_EQ(falso.chamadas("ConsultarSAT").size(), 2);

    // Busy at the first question and ready at the second: the action goes on.
    falso.limparRoteiro();
    // The two replies are given in the order they were scripted, busy first.
    falso.responder("ConsultarSAT", "{sessao}|08098|Em processamento||");
    falso.responder("ConsultarSAT", "{sessao}|08000|SAT em operacao");
    EXPECT_NO_THROW(sat().VerificarSAT());
    EXPECT_EQ(falso.chamadas("ConsultarSAT").size(), 4);
}

// ConfiguraSAT may be called while the device is started. The test changes first the library and
// then the driver type, each time on a started component, and expects no error.
TEST_F(ModuloSat, TrocaDeDriverComOSatIniciado)
{
    pronto();
    // If the component were not started here, the rest would only test an ordinary set-up.
    ASSERT_TRUE(sat().VORaSAT1.Inicializado());
    // The terminal now names another library: the started component is stopped and takes it.
    sql("UPDATE VENDAS_TERMINAIS SET CAMINHO_SAT_DLL = ?", {SatFalso::bibliotecaSemUltimaSessao()});
    EXPECT_NO_THROW(sat().ConfiguraSAT());
    EXPECT_EQ(sat().VORaSAT1.NomeDLL(), SatFalso::bibliotecaSemUltimaSessao());
    // The set-up stops the component and does not start it again. That is left to the caller,
    // which has to call Inicializar before using the device.
    EXPECT_FALSE(sat().VORaSAT1.Inicializado());
    sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_stdcall'");
    // Started again so that the change of driver type also meets a running component, as the
    // change of library did.
    sat().Inicializar();
    EXPECT_NO_THROW(sat().ConfiguraSAT());
    EXPECT_EQ(sat().VORaSAT1.Modelo(), TVORaSATModelo::satDinamico_stdcall);
    sat().Inicializar();
    // The component starts with the new driver type too, so the two changes leave it usable.
    EXPECT_TRUE(sat().VORaSAT1.Inicializado());
}

// GetErroMFe and GetGUID are static and need no rows, so this test uses neither the environment
// nor a database.
TEST(ModuloSatSemBanco, ErroDoIntegradorEGuid)
{
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    // In the first text the answer's value is wanted and not the 12 of Identificador, though that
    // Valor comes first. The second takes the value inside Erro. The third is an integrator answer
    // with no value to show and gives an empty text. The last two are not integrator answers, one
    // plain text and one with another root, and come back unchanged.
    const Caso casos[] = {
        {"<Integrador><Identificador><Valor>12</Valor></Identificador><IntegradorResposta><Codigo>EE</Codigo>"
         "<Valor>Erro na chave de acesso</Valor></IntegradorResposta></Integrador>",
         "Erro na chave de acesso"},
        {"<Integrador><Identificador><Valor>12</Valor></Identificador><Erro><Valor>Chave de acesso inválida</Valor></Erro>"
         "</Integrador>",
         "Chave de acesso inválida"},
        {"<Integrador><Erro>sem valor</Erro><Valores/></Integrador>", ""},
        {"Tempo esgotado aguardando o integrador", "Tempo esgotado aguardando o integrador"},
        {"<Valor>42</Valor>", "<Valor>42</Valor>"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TDMSat::GetErroMFe(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
    // 38 characters are 32 hexadecimal digits, 4 hyphens and the 2 braces, which are part of the
    // returned text.
    const QString g = TDMSat::GetGUID();
    EXPECT_TRUE(g.startsWith(u'{') && g.endsWith(u'}') && g.size() == 38) << g.toStdString();
    // Each call makes a new identifier; none is kept between calls.
    EXPECT_NE(g, TDMSat::GetGUID());
}

// Exchanges files with a played integrator in three rounds: a payment that is answered, a payment
// answered with an error, and the status of a stored card payment.
TEST_F(ModuloSat, PagamentoDoValidadorPeloIntegrador)
{
    PastasIntegrador pastas;
    pastas.ligar(sat().VORaIntegrador1);
    QStringList pedidos;
    // The test answers from inside the call: the component runs this hook while it waits, and the
    // hook handles the request in the same thread. Without it, nobody would answer and the call
    // could only time out.
    pastas.aCadaPausa = [&] {
        pastas.atender([&](int s, const QString& xml) -> QString {
            pedidos << xml;
            // The answer carries s, the number of the request being answered, so that the
            // component can match the two.
            return respostaIntegrador(s, QStringLiteral("<IDPagamento>77</IDPagamento><StatusPagamento>Pendente</StatusPagamento>"));
        });
    };
    const QString r = sat().EnviarPagamentoPOS(QStringLiteral("CHAVE-VALIDADOR"), QStringLiteral("1"), QStringLiteral("7"),
                                               42.0, 5.4, kCNPJEmitente, QStringLiteral("POS-1"));
    ASSERT_EQ(pedidos.size(), 1);
    // The cash register is passed as 7 and is written in the request as Caixa 7.
    EXPECT_TRUE(pedidos.first().contains(QStringLiteral("Caixa 7")));
    EXPECT_TRUE(pedidos.first().contains(QStringLiteral("CHAVE-VALIDADOR")));
    EXPECT_TRUE(r.contains(QStringLiteral("<IDPagamento>77</IDPagamento>")));

    // An error answer is raised with its readable part.
    pastas.aCadaPausa = [&] {
        // This hook does not store the request, so pedidos still holds only the first payment. The
        // error is written out by hand with the request's own number in Identificador.
        pastas.atender([&](int s, const QString&) -> QString {
            return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>")
                + QString::number(s)
                + QStringLiteral("</Valor></Identificador><IntegradorResposta><Codigo>EE</Codigo><Valor>Erro: Validador "
                                 "fora do ar</Valor></IntegradorResposta></Integrador>");
        });
    };
    try {
        sat().EnviarPagamentoPOS(QStringLiteral("K"), QStringLiteral("1"), QStringLiteral("7"), 1, 0, kCNPJEmitente,
                                 QStringLiteral("POS-1"));
        FAIL() << "aceitou a resposta de erro";
    } catch (const Erro& e) {
        // The exact text of Valor is expected, without the code EE or any XML around it, just as
        // in the first row of the GetErroMFe table.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro: Validador fora do ar"));
    }

    // The status of each card payment made with TEF in the sale.
    sql("UPDATE VENDAS_FPG SET FEZ_TEF = 'S', CODIGOAUTORIZACAO = 'A123', BIN = '411111', REDE = 'CIELO', PARCELAS = 1, "
        "ID_FILA = 9, TIPO_TEF = 'C', ULTIMOSQUATRODIGITOS = '1234', VALORPAGAMENTO = 42 WHERE VENDAS_MASTER = 100");
    // Replaces the hook that answers with an error, which would otherwise make the next call fail
    // too.
    pastas.aCadaPausa = [&] {
        pastas.atender([&](int s, const QString& xml) -> QString {
            pedidos << xml;
            return respostaIntegrador(s, QStringLiteral("<retorno>ok</retorno>"));
        });
    };
    // The request of the first round is still in the list and would make the count below 2.
    pedidos.clear();
    // The argument is the code of the sale, the same 100 as in the update above, and the card data
    // come from its payment row.
    sat().EnviarPagamentoTEF(100);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos.first().contains(QStringLiteral("CIELO")));
    EXPECT_TRUE(pedidos.first().contains(kAssinaturaAC));
}

} // namespace
