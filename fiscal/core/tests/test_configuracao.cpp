// The fiscal settings tree: defaults and setter rules, back-end presets and their forwarding to
// the facade, document folders, INI persistence with enciphered passwords.
#include "apoio_componente.h"
#include "fiscal/core/tests/ini_referencia.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::teste;

// One ownerless tree is carried through the whole test, so the order counts: the defaults are read
// before any setter runs, and later checks build on values left by earlier ones.
TEST(Configuracao, ValoresIniciaisERegrasDosSetters)
{
    TConfiguracoes c;
    TWebServicesConf& ws = c.WebServices();
    EXPECT_EQ(ws.UF(), u"SP");
    EXPECT_EQ(ws.UFCodigo(), 35);
    // Ambiente is a plain field, and its numeric code is worked out when asked for: 2 for
    // homologation here, 1 once production is assigned further down, with no setter in between.
    EXPECT_EQ(ws.Ambiente, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(ws.AmbienteCodigo(), 2);
    EXPECT_EQ(ws.Tentativas(), 5);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
    EXPECT_EQ(ws.TimeOut(), 5000);
    EXPECT_EQ(ws.SSLType(), LT_TLSv1_2);
    EXPECT_EQ(ws.QuebradeLinha, u"|");
    EXPECT_EQ(c.Geral().SSLLib(), libNone);
    EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 1);
    // Assigned directly too, so the emission code must follow on the next read: 1 by default, 9
    // for the off-line form.
    c.Geral().FormaEmissao = TpcnTipoEmissao::teOffLine;
    EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 9);
    ws.Ambiente = TpcnTipoAmbiente::taProducao;
    EXPECT_EQ(ws.AmbienteCodigo(), 1);

    // Only an exact abbreviation is taken.
    ws.setUF(QStringLiteral("sp"));
    // An unknown abbreviation is refused without an error. Both the abbreviation and its code keep
    // their former values, so the pair cannot drift apart: still SP and 35.
    ws.setUF(QStringLiteral("XX"));
    EXPECT_EQ(ws.UF(), u"SP");
    EXPECT_EQ(ws.UFCodigo(), 35);
    ws.setUF(QStringLiteral("CE"));
    EXPECT_EQ(ws.UFCodigo(), 23);

    // Zero and negative counts end as 5, the initial number of attempts, while 7 is taken as
    // given. A caller never gets an error for a bad count.
    const struct {
        int dado, esperado;
    } tentativas[] = {{0, 5}, {-3, 5}, {7, 7}};
    for (const auto& t : tentativas) {
        ws.setTentativas(t.dado);
        EXPECT_EQ(ws.Tentativas(), t.esperado) << t.dado;
    }
    // An interval of 200 is too short and leaves 1000 in force; 2500 is taken unchanged.
    ws.setIntervaloTentativas(200);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
    ws.setIntervaloTentativas(2500);
    EXPECT_EQ(ws.IntervaloTentativas(), 2500u);

    // A format with none of the markers would lose the message itself, so the default stays. The
    // marker %MSG% alone is enough for a format to be accepted.
    c.Geral().setFormatoAlerta(QStringLiteral("sem marcadores"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), u"TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    c.Geral().setFormatoAlerta(QStringLiteral("%MSG%"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), u"%MSG%");

    // Outer and inner blanks go and letters become capitals: "  3a 4B  5c " is kept as "3A4B5C",
    // so a number pasted in groups compares equal to a compact one.
    c.Certificados().setNumeroSerie(QStringLiteral("  3a 4B  5c "));
    EXPECT_EQ(c.Certificados().NumeroSerie(), u"3A4B5C");

    // The two flags are tied in both directions. Turning the day on turns the month on, and
    // turning the month off turns the day off, so a day folder never stands without its month.
    TArquivosConf& a = c.Arquivos();
    a.setSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    a.setSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorDia());

    c.Certificados().setSenha("segredo");
    EXPECT_EQ(c.Certificados().Senha(), "segredo");
}

// The preset name and the three back ends are kept consistent both ways: a preset sets the back
// ends, and a change to a back end recalculates the preset name.
TEST(Configuracao, PresetsDeBibliotecasERecalculo)
{
    TConfiguracoes c;
    TGeralConf& g = c.Geral();
    g.setSSLLib(libWinCrypt);
    EXPECT_EQ(g.SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(g.SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(g.SSLXmlSignLib(), xsLibXml2);
    // One back end that departs from the preset turns the name into libCustom. Putting it back
    // makes the three match again, and libWinCrypt is recognised without being asked for.
    g.setSSLHttpLib(httpIndy);
    EXPECT_EQ(g.SSLLib(), libCustom);
    g.setSSLHttpLib(httpWinHttp);
    EXPECT_EQ(g.SSLLib(), libWinCrypt);
    // Choosing libCustom sets no back end: the former three stay. Although they still match
    // libWinCrypt, the name remains libCustom, because an explicit choice is not recalculated.
    g.setSSLLib(libCustom);
    EXPECT_EQ(g.SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(g.SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(g.SSLLib(), libCustom);
    // From libCustom a preset can be taken again, and it overwrites the back ends left behind.
    g.setSSLLib(libOpenSSL);
    EXPECT_EQ(g.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(g.SSLHttpLib(), httpOpenSSL);
}

TEST(Configuracao, SettersRepassamOValorAoFacadeDoComponente)
{
    homeTeste();
    ComponenteTeste comp;
    TConfiguracoes& c = comp.Configuracoes();
    // Both references point into the same component. Values are set on the tree and read on the
    // facade, with no call in between to pass them on.
    TDFeSSL& ssl = comp.SSL();
    c.Geral().setSSLLib(libOpenSSL);
    EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(ssl.SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);

    // Each setting gets a value of its own, so a setter that forwarded to the wrong facade field
    // would show up in the checks below.
    c.WebServices().setProxyHost(QStringLiteral("proxy.loja"));
    c.WebServices().setProxyPort(QStringLiteral("3128"));
    c.WebServices().setProxyUser(QStringLiteral("caixa"));
    c.WebServices().setProxyPass(QStringLiteral("pw"));
    c.WebServices().setTimeOut(1234);
    c.WebServices().setTimeOutPorThread(true);
    c.WebServices().setSSLType(LT_TLSv1_3);
    EXPECT_EQ(ssl.ProxyHost, u"proxy.loja");
    EXPECT_EQ(ssl.ProxyPort, u"3128");
    EXPECT_EQ(ssl.ProxyUser, u"caixa");
    EXPECT_EQ(ssl.ProxyPass, u"pw");
    EXPECT_EQ(ssl.TimeOut, 1234);
    EXPECT_TRUE(ssl.TimeOutPorThread);
    EXPECT_EQ(ssl.SSLType, LT_TLSv1_3);

    // The facade receives the normalised number, not the typed one: "ab cd" arrives as "ABCD".
    c.Certificados().setNumeroSerie(QStringLiteral("ab cd"));
    EXPECT_EQ(ssl.NumeroSerie(), u"ABCD");
    // The certificate sources are alternatives: the bytes replace the serial number.
    const QByteArray pfx = lerArquivo(certFixture("cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    // The bytes go first and the password after them; neither setter needs the other to have run.
    // The certificate is put to use below, when its CNPJ is asked for.
    c.Certificados().setDadosPFX(pfx);
    c.Certificados().setSenha("minhasenha");
    EXPECT_EQ(ssl.DadosPFX(), pfx);
    EXPECT_EQ(ssl.NumeroSerie(), u"");
    EXPECT_EQ(ssl.Senha(), "minhasenha");
    // Reading the CNPJ out of the certificate shows that the forwarded bytes and password work
    // together, not merely that they were stored.
    EXPECT_EQ(ssl.CertCNPJ(), u"06157250000116");
}

// Default folders depend on the owner: with a component they lie under the program's home, and
// without one there is nothing to derive them from.
TEST(Configuracao, PastasPadraoDoProgramaComDelimitador)
{
    // The home is settled before the component is built, because the component fixes its services
    // file path while it is being made.
    const QString home = homeTeste();
    ComponenteTeste comp;
    TArquivosConf& a = comp.Configuracoes().Arquivos();
    EXPECT_EQ(a.PathSalvar(), home + u"Docs/");
    EXPECT_EQ(a.PathSchemas(), home + u"Schemas/");
    EXPECT_EQ(a.IniServicos(), home + u"VORaServicos.ini"); // fixed when the component was made
    // The setter adds the missing delimiter, so "/tmp/x" reads back as "/tmp/x/" and callers can
    // append a name directly.
    a.setPathSalvar(QStringLiteral("/tmp/x"));
    EXPECT_EQ(a.PathSalvar(), u"/tmp/x/");

    // Without an owner the save folder is empty rather than some guessed place.
    TConfiguracoes semDono;
    EXPECT_EQ(semDono.Arquivos().PathSalvar(), u"");
}

// Gives each test a fresh temporary directory, an ownerless tree and a fixed moment, 15 March
// 2024. Expected names such as 202403 therefore do not depend on the day the test runs.
class PastasDeDocumentos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TConfiguracoes c;
    // Ends in a slash, and names a subfolder that the fixture does not create, so its existence
    // after a call shows that GetPath made it.
    QString base() const { return dir.path() + u"/Docs/"; }
    const QDateTime data {QDate(2024, 3, 15), QTime(10, 0)};
};

// Follows how GetPath builds its folder list: it is filled from the switches that are on when the
// list is empty, then reused until somebody clears it.
TEST_F(PastasDeDocumentos, OrdemPadraoELiteral)
{
    TArquivosConf& a = c.Arquivos();
    // Nothing on: the base itself, created.
    EXPECT_EQ(a.GetPath(base(), QStringLiteral("NFe"), {}, {}, data), base());
    EXPECT_TRUE(QDir(base()).exists());

    a.SepararPorCNPJ = true;
    a.setSepararPorMes(true);
    // Cleared so that the next call builds the order from the switches just turned on.
    a.OrdenacaoPath.clear();
    // The CNPJ is reduced to its digits before it becomes a folder: 06.157.250/0001-16 gives
    // 06157250000116. The month folder follows it.
    const QString r = a.GetPath(base(), QStringLiteral("NFe"), QStringLiteral("06.157.250/0001-16"), {}, data);
    EXPECT_EQ(r, base() + u"06157250000116/202403");
    EXPECT_TRUE(QDir(r).exists());
    // The order once filled stays: the literal switched on later is not added.
    a.AdicionarLiteral = true;
    EXPECT_EQ(a.GetPath(base(), QStringLiteral("NFe"), QStringLiteral("06157250000116"), {}, data),
              base() + u"06157250000116/202403");
    // With the list empty again the literal is picked up, and it takes the last place, after the
    // CNPJ and the month.
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPath(base(), QStringLiteral("NFe"), QStringLiteral("06157250000116"), {}, data),
              base() + u"06157250000116/202403/NFe");
    // A base already ending in the literal does not get it twice.
    a.SepararPorCNPJ = false;
    a.setSepararPorMes(false);
    a.OrdenacaoPath.clear();
    // The literal is still on from above, yet the result is the base as given, without a second
    // NFe and without an added slash.
    EXPECT_EQ(a.GetPath(base() + u"NFe", QStringLiteral("NFe"), {}, {}, data), base() + u"NFe");
}

TEST_F(PastasDeDocumentos, PartesDaData)
{
    TArquivosConf& a = c.Arquivos();
    // The month's form depends on the year switch. Alone it carries the year, 202403; below a year
    // folder it is just 03. The day is a further level in either case: 2024/03/15 or 202403/15.
    const struct {
        bool ano, mes, dia;
        const char16_t* esperado;
    } casos[] = {
        {true, false, false, u"2024"},
        {false, true, false, u"202403"},
        {true, true, true, u"2024/03/15"},
        {false, true, true, u"202403/15"},
    };
    for (const auto& k : casos) {
        a.SepararPorAno = k.ano;
        // Month before day: turning the month off also clears the day, so the reverse order could
        // undo the day just set.
        a.setSepararPorMes(k.mes);
        a.setSepararPorDia(k.dia);
        // The order filled in the previous round would otherwise be used again, and this row's
        // switches would have no effect.
        a.OrdenacaoPath.clear();
        EXPECT_EQ(a.GetPath(base(), {}, {}, {}, data), base() + QString::fromUtf16(k.esperado)) << QString::fromUtf16(k.esperado).toStdString();
    }
}

TEST_F(PastasDeDocumentos, CNPJVazioUsaOCertificadoQuandoHaComponente)
{
    // Without an owner nothing is appended.
    c.Arquivos().SepararPorCNPJ = true;
    // An empty CNPJ with no component to supply one adds no level, not even an empty one.
    EXPECT_EQ(c.Arquivos().GetPath(base(), {}, {}, {}, data), base());

    homeTeste();
    ComponenteTeste comp;
    TConfiguracoes& cc = comp.Configuracoes();
    // The library must be chosen first: the default is libNone, and the CNPJ used as the folder
    // has to be read from the certificate through a back end.
    cc.Geral().setSSLLib(libOpenSSL);
    cc.Certificados().setDadosPFX(lerArquivo(certFixture("cert_cnpj_06157250000116_senha_minhasenha.pfx")));
    cc.Certificados().setSenha("minhasenha");
    cc.Arquivos().SepararPorCNPJ = true;
    EXPECT_EQ(cc.Arquivos().GetPath(base(), {}, {}, {}, data), base() + u"06157250000116");
}

// Downloads use the issuer's name as a folder of their own, and the same rule carries over to
// downloaded events.
TEST_F(PastasDeDocumentos, DownloadSeparadoPeloNomeDoEmitente)
{
    TArquivosConf& a = c.Arquivos();
    a.setPathSalvar(base());
    a.DownloadDFe.SepararPorNome = true;
    a.AdicionarLiteral = true;
    // Blanks and punctuation are dropped from the name, so "Padaria & Cia. Ltda" becomes
    // "PadariaCiaLtda". The literal for downloads, Down, closes the path.
    const QString r = a.GetPathDownload(QStringLiteral("Padaria & Cia. Ltda"), {}, {}, data);
    EXPECT_EQ(r, base() + u"PadariaCiaLtda/Down");
    // No download folder was given here, and after the call it holds the save folder.
    EXPECT_EQ(a.DownloadDFe.PathDownload, base());
    // Only the start is compared: below the issuer's name comes Evento, then a part that depends
    // on the event type.
    const QString ev = a.GetPathDownloadEvento(TpcnTpEvento::teCCe, QStringLiteral("X"), {}, {}, data);
    EXPECT_TRUE(ev.startsWith(base() + u"X/Evento/")) << qPrintable(ev);
    EXPECT_TRUE(QDir(ev).exists());
}

TEST(ConfiguracaoIni, GravaELeTodasAsChavesESenhasCifradas)
{
    QTemporaryDir dir;
    // The key file is a static setting, shared by all trees. It is pointed at the temporary
    // directory before any password is written, so the test neither reads nor replaces a key
    // outside it.
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    TConfiguracoes origem(nullptr, QStringLiteral("NFe"));
    origem.Geral().setSSLLib(libOpenSSL);
    origem.Geral().IdentarXML = true;
    origem.WebServices().setUF(QStringLiteral("MG"));
    origem.WebServices().Ambiente = TpcnTipoAmbiente::taProducao;
    origem.WebServices().setProxyHost(QStringLiteral("proxy"));
    origem.WebServices().setProxyPass(QStringLiteral("senhaProxy"));
    origem.WebServices().setTimeOut(9000);
    origem.WebServices().setTentativas(8);
    origem.Certificados().setSenha("senhaCertificado");
    // The length is given because the data starts with a zero byte, at which a C string would end.
    // All 5 bytes must survive being stored as text.
    origem.Certificados().setDadosPFX(QByteArray("\x00\x01pfx", 5));
    origem.Arquivos().setPathSalvar(dir.path());
    // Also turns the month on, which is why both switches are expected after reading.
    origem.Arquivos().setSepararPorDia(true);
    origem.Arquivos().DownloadDFe.SepararPorNome = true;
    origem.RespTec().IdCSRT = 3;
    origem.RespTec().CSRT = QStringLiteral("TOKEN");

    TMemIniFile ini(dir.filePath(QStringLiteral("conf.ini")));
    // Fills the INI object in memory only; UpdateFile puts it on disk. The check for passwords
    // then reads the raw bytes of that file.
    origem.GravarIni(ini);
    ini.UpdateFile();
    const QByteArray texto = lerArquivo(ini.FileName());
    // No password in clear, nor merely encoded.
    for (const QByteArray& segredo : {QByteArray("senhaProxy"), QByteArray("senhaCertificado")}) {
        EXPECT_FALSE(texto.contains(segredo));
        EXPECT_FALSE(texto.contains(segredo.toBase64()));
    }

    // A new INI object and a new tree, so that every value checked below can only have come
    // through the file.
    TMemIniFile lido;
    lido.LoadFromFile(ini.FileName());
    TConfiguracoes destino(nullptr, QStringLiteral("NFe"));
    destino.LerIni(lido);
    EXPECT_EQ(destino.Geral().SSLLib(), libOpenSSL);
    EXPECT_TRUE(destino.Geral().IdentarXML);
    EXPECT_EQ(destino.WebServices().UF(), u"MG");
    EXPECT_EQ(destino.WebServices().Ambiente, TpcnTipoAmbiente::taProducao);
    EXPECT_EQ(destino.WebServices().ProxyPass(), u"senhaProxy");
    EXPECT_EQ(destino.WebServices().TimeOut(), 9000);
    EXPECT_EQ(destino.WebServices().Tentativas(), 8);
    EXPECT_EQ(destino.Certificados().Senha(), "senhaCertificado");
    EXPECT_EQ(destino.Certificados().DadosPFX(), QByteArray("\x00\x01pfx", 5));
    EXPECT_TRUE(destino.Arquivos().SepararPorDia());
    EXPECT_TRUE(destino.Arquivos().SepararPorMes());
    EXPECT_TRUE(destino.Arquivos().DownloadDFe.SepararPorNome);
    EXPECT_EQ(destino.RespTec().IdCSRT, 3);
    EXPECT_EQ(destino.RespTec().CSRT, u"TOKEN");

    // A given key replaces the installation's secret; the wrong key reads nothing.
    origem.ChaveCryptINI = "chave-da-loja";
    // The passwords are enciphered again under the given key, this time into an INI that stays in
    // memory.
    TMemIniFile comChave;
    origem.GravarIni(comChave);
    TConfiguracoes outra(nullptr, QStringLiteral("NFe"));
    outra.ChaveCryptINI = "outra-chave";
    outra.LerIni(comChave);
    // A password that cannot be deciphered is read as empty, without an error and without passing
    // on garbage. The same tree reads it properly once the key is right.
    EXPECT_EQ(outra.Certificados().Senha(), "");
    outra.ChaveCryptINI = "chave-da-loja";
    outra.LerIni(comChave);
    EXPECT_EQ(outra.Certificados().Senha(), "senhaCertificado");

    // A missing password key empties the password.
    comChave.DeleteKey(QStringLiteral("DFe"), QStringLiteral("Senha"));
    // The tree still holds the password from the previous read, so an empty result shows that
    // reading overwrites it instead of keeping the old one.
    outra.LerIni(comChave);
    EXPECT_EQ(outra.Certificados().Senha(), "");
}

TEST(ConfiguracaoIni, SemSessaoSoAsChavesComuns)
{
    QTemporaryDir dir;
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    TConfiguracoes c;
    TMemIniFile ini;
    c.GravarIni(ini);
    // The exact list shows that a tree made without a session name writes no section for one.
    EXPECT_EQ(ini.Sections(), (QStringList {QStringLiteral("DFe"), QStringLiteral("Proxy")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DFe"), QStringLiteral("UF"), {}), u"SP");
}

TEST(Configuracao, LerParamsDeArquivo)
{
    QTemporaryDir dir;
    TConfiguracoes c;
    const QString ausente = dir.filePath(QStringLiteral("nao.ini"));
    // The error names the path that was not found, and the check after it shows that the failed
    // call left the parameters untouched.
    EXPECT_EQ(mensagemDe([&] { c.LerParams(ausente); }), u"Arquivo de Parâmetro não encontrado: " + ausente);
    EXPECT_TRUE(c.WebServices().Params.isEmpty());
    QFile f(dir.filePath(QStringLiteral("s.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[NFe_SP_H]\r\nNFeStatusServico_4.00=https://a\r\n");
    f.close();
    c.LerParams(f.fileName());
    // The lines are kept as they are, section header included. The CRLF endings are removed, and
    // the last one leaves no empty entry behind.
    EXPECT_EQ(c.WebServices().Params, (QStringList {QStringLiteral("[NFe_SP_H]"), QStringLiteral("NFeStatusServico_4.00=https://a")}));
}

TEST(Configuracao, AssignCopiaOsGrupos)
{
    TConfiguracoes a, b;
    // Every value set here differs from its default, so in the copy a default means "not copied"
    // and anything else means "copied".
    a.Geral().setSSLLib(libOpenSSL);
    a.Geral().IdentarXML = true;
    a.WebServices().setUF(QStringLiteral("RS"));
    a.Certificados().setSenha("x");
    a.Certificados().VerificarValidade = false;
    a.Arquivos().SepararPorAno = true;
    a.Arquivos().setSepararPorMes(true);
    a.Arquivos().OrdenacaoPath.append(TOrdenacaoPathItem {opIE});
    b.Assign(a);
    EXPECT_EQ(b.Geral().SSLLib(), libOpenSSL);
    EXPECT_FALSE(b.Geral().IdentarXML); // not copied
    EXPECT_EQ(b.WebServices().UF(), u"RS");
    EXPECT_EQ(b.Certificados().Senha(), "x");
    EXPECT_TRUE(b.Certificados().VerificarValidade); // not copied
    EXPECT_FALSE(b.Arquivos().SepararPorAno); // not copied
    EXPECT_TRUE(b.Arquivos().SepararPorMes());
    // Asserted rather than expected, since reading the first item of an empty list below would be
    // invalid.
    ASSERT_EQ(b.Arquivos().OrdenacaoPath.size(), 1);
    EXPECT_EQ(b.Arquivos().OrdenacaoPath.first().Item, opIE);
}

// Every key of the core tree read from a file and written back as it was; a copy of the tree
// (Assign) writes the same, but for the settings that stay with their own tree.
TEST(ConfiguracaoIni, IdaEVoltaDeTodasAsChavesECopia)
{
    QTemporaryDir dir;
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    // The function builds a fresh tree each time it is called. Two lists of differing keys come
    // back, one for the file read and written again, one for the copy.
    const auto [lida, copia] = teste::idaEVoltaECopia([] { return std::make_unique<TConfiguracoes>(nullptr, QStringLiteral("NFe")); });
    EXPECT_EQ(lida, QStringList());
    // The same three settings that AssignCopiaOsGrupos shows as left out. A new setting forgotten
    // by Assign would appear here as a fourth key.
    EXPECT_EQ(copia, (QStringList {"DFe/VerificarValidade", "NFe/IdentarXML", "NFe/SepararPorAno"}));
}

// What the tree writes, from its defaults, from every key, as a copy and from a file edited by
// hand, is what it wrote while each setting had hand-written lines of its own (fiscal/core/tests/
// ini_referencia.h).
TEST(ConfiguracaoIni, EscreveComoOsArquivosDeReferencia)
{
    // The result lists the differences, so an empty list means that the written text agrees with
    // the reference.
    EXPECT_EQ(teste::diferencasDaReferencia(QStringLiteral("nucleo"), [] { return std::make_unique<TConfiguracoes>(nullptr, QStringLiteral("NFe")); }), QStringList());
}
