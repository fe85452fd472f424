// The MDF-e data module on a real database: the company's parameters into the engine and its
// printer, the wait texts, and the manifest numbering under the series' lock row (raced by
// terminals on connections of their own; on the server too when the suite runs there).
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "testsupport/terminais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <atomic>

using namespace quorel;
using namespace quorel::mdfe;
using namespace quorel::teste;

namespace {

// An empty subclass is enough here: it gives the tests a suite name of their own, while the
// session, the temporary folders and the SQL helpers come from AmbienteMDFe.
class DmMDFeTeste : public AmbienteMDFe { };

} // namespace

TEST_F(DmMDFeTeste, ConfiguraComOsParametrosDaEmpresa)
{
    // The paths are stored with blanks at the front, the back or both, while the checks below
    // expect them bare. A configuration that copied the columns untrimmed would fail here.
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_PATH_MDFE = ?, MDFE_PATH_EVENTO = ?, MDFE_PATH_SALVAR = ?, LOGOMARCA = '/tmp/logo.png', "
        "SSL_TIPO = 5, VISUALIZAR = 'S' WHERE EMPRESA = 1",
        {QString(QStringLiteral("  ") + pastas.filePath(QStringLiteral("mdfe")) + QStringLiteral("  ")),
         QString(pastas.filePath(QStringLiteral("ev")) + QStringLiteral(" ")), QString(QStringLiteral(" ") + pastas.filePath(QStringLiteral("sv")))});
    TDmMDFe dm(dados);
    dm.ConfiguraMDFe();
    // This is a reference into the engine, not a copy, so the checks after the second
    // ConfiguraMDFe() see the new values without fetching it again.
    const TConfiguracoesMDFe& c = dm.VORaMDFe.Configuracoes();
    EXPECT_EQ(c.Arquivos().PathMDFe, pastas.filePath(QStringLiteral("mdfe")));
    EXPECT_EQ(c.Arquivos().PathEvento, pastas.filePath(QStringLiteral("ev")));
    // cleanPath takes out doubled or trailing separators, so the check is about which folder is
    // meant and not about how the path is spelled.
    EXPECT_EQ(QDir::cleanPath(c.Arquivos().PathSalvar()), pastas.filePath(QStringLiteral("sv")));
    EXPECT_TRUE(c.Arquivos().SepararPorCNPJ);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    EXPECT_TRUE(c.Arquivos().EmissaoPathMDFe);
    // The folder of the month exists before the first manifest is written.
    EXPECT_TRUE(QDir(pastas.filePath(QStringLiteral("mdfe"))).exists());
    EXPECT_EQ(c.Certificados().ArquivoPFX(),
              pastaCompartilhada() + QStringLiteral("/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"));
    // The password is stored enciphered and reaches the engine in clear.
    EXPECT_EQ(c.Certificados().Senha(), QByteArray("minhasenha"));
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("SP"));
    // SSL_TIPO = 5, written above, must come out as TLS 1.2.
    EXPECT_EQ(c.WebServices().SSLType(), LT_TLSv1_2);
    EXPECT_TRUE(c.WebServices().Visualizar);
    EXPECT_EQ(c.WebServices().Tentativas(), 1000);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
    EXPECT_EQ(c.Geral().FormaEmissao, TpcnTipoEmissao::teNormal);
    EXPECT_EQ(dm.DAMDFE().Logo, QStringLiteral("/tmp/logo.png"));
    EXPECT_EQ(QDir::cleanPath(dm.DAMDFE().PathPDFArmazenado()), pastas.filePath(QStringLiteral("mdfe-pdf")));
    // The line joins the company's name and telephone with " | ". The separator is fixed text,
    // which is why it is still there further down when the telephone is NULL.
    EXPECT_EQ(dm.DAMDFE().Sistema, QStringLiteral("TRANSPORTES QUOREL LTDA | (11) 3333-4444"));
    EXPECT_EQ(dm.DAMDFE().Site, QStringLiteral("www.quorel.com.br"));
    // The addresses are compared, not the contents: the engine has to print through the module's
    // own DAMDFE object, or the logo and PDF folder set on it would not reach the printed page.
    EXPECT_EQ(dm.VORaMDFe.DAMDFE(), &dm.DAMDFE());

    // Lower-case 's' does not turn viewing on; a company without site or telephone still gets
    // the name and the separator.
    sql("UPDATE VENDAS_PARAMETROS SET VISUALIZAR = 's' WHERE EMPRESA = 1");
    sql("UPDATE EMPRESA SET SITE = NULL, FONE = NULL WHERE CODIGO = 1");
    // The same module is configured a second time, so values from the first run must be
    // overwritten: Visualizar goes from true to false and Site from an address to empty.
    dm.ConfiguraMDFe();
    EXPECT_FALSE(c.WebServices().Visualizar);
    EXPECT_EQ(dm.DAMDFE().Sistema, QStringLiteral("TRANSPORTES QUOREL LTDA | "));
    EXPECT_EQ(dm.DAMDFE().Site, QString());
}

TEST_F(DmMDFeTeste, VersaoEAmbienteDosParametros)
{
    // One module serves the whole table, so the order of the cases matters: the version that a
    // case leaves in the engine is the starting point of the next one.
    TDmMDFe dm(dados);
    TConfiguracoesMDFe& c = dm.VORaMDFe.Configuracoes();
    // A null pointer in versao or ambiente stands for SQL NULL in the column.
    struct Caso {
        const char* versao;
        const char* ambiente;
        TVersaoMDFe versaoEsperada;
        TpcnTipoAmbiente ambienteEsperado;
    } casos[] = {
        {"1", "0", TVersaoMDFe::ve300, TpcnTipoAmbiente::taProducao},
        {"0", "1", TVersaoMDFe::ve100, TpcnTipoAmbiente::taHomologacao},
        // Any other version leaves the previous one; only 0 is production (an unfilled or unknown
        // environment never issues real documents).
        {"2", "2", TVersaoMDFe::ve100, TpcnTipoAmbiente::taHomologacao},
        {"1", nullptr, TVersaoMDFe::ve300, TpcnTipoAmbiente::taHomologacao},
        {nullptr, "0", TVersaoMDFe::ve300, TpcnTipoAmbiente::taProducao},
    };
    // Traced through the version column: 1 gives ve300, 0 gives ve100, 2 is unknown and keeps
    // ve100, 1 gives ve300 again, and NULL keeps that ve300. Moving a row changes what the rows
    // after it should expect.
    for (const Caso& k : casos) {
        // The missing value is bound as a null QVariant of integer type, so the column receives
        // NULL and not 0, which for AMBIENTE would mean production.
        sql("UPDATE VENDAS_PARAMETROS SET MDFE_VERSAO = ?, AMBIENTE = ? WHERE EMPRESA = 1",
            {k.versao ? QVariant(QString::fromLatin1(k.versao).toInt()) : QVariant(QMetaType(QMetaType::Int)),
             k.ambiente ? QVariant(QString::fromLatin1(k.ambiente).toInt()) : QVariant(QMetaType(QMetaType::Int))});
        dm.ConfiguraMDFe();
        // The fallback text is needed because a null const char* must not be streamed into the
        // failure message.
        EXPECT_EQ(c.Geral().VersaoDF, k.versaoEsperada) << (k.versao ? k.versao : "null");
        EXPECT_EQ(c.WebServices().Ambiente, k.ambienteEsperado) << (k.ambiente ? k.ambiente : "null");
    }
}

TEST_F(DmMDFeTeste, TrocaDeEmpresaReconfiguraTudoESenhaIlegivelNaoMudaNada)
{
    // UPDATE OR INSERT with MATCHING works whether or not company 2 already has a parameter row.
    // The password goes in through Crypt, since the module expects it enciphered.
    sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, MDFE_SERIE, AMBIENTE, UF, CAMINHO_CERTIFICADO, SENHACERTIFICADO, MDFE_PATH_PDF) "
        "VALUES (2, 3, 0, 'PR', ?, ?, '/outro/pdf') MATCHING (EMPRESA)",
        {QString(pastaCompartilhada() + QStringLiteral("/fixtures/certs/cert_cpf_90483926086_minhasenha.pfx")),
         TDados::Crypt(QStringLiteral("C"), QStringLiteral("minhasenha"))});
    sql("UPDATE EMPRESA SET RAZAO = 'FILIAL CURITIBA LTDA', FONE = '4133334444' WHERE CODIGO = 2");
    TDmMDFe dm(dados);
    dm.ConfiguraMDFe();
    // Changing the company on the session is all it takes: ConfiguraMDFe() looks at idEmpresa on
    // each call and keeps nothing of company 1 from the first one.
    dados.idEmpresa = 2;
    dm.ConfiguraMDFe();
    const TConfiguracoesMDFe& c = dm.VORaMDFe.Configuracoes();
    const QString outro = pastaCompartilhada() + QStringLiteral("/fixtures/certs/cert_cpf_90483926086_minhasenha.pfx");
    EXPECT_EQ(c.Certificados().ArquivoPFX(), outro);
    EXPECT_EQ(c.Certificados().Senha(), QByteArray("minhasenha"));
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("PR"));
    EXPECT_EQ(c.WebServices().Ambiente, TpcnTipoAmbiente::taProducao);
    EXPECT_EQ(dm.DAMDFE().Sistema, QStringLiteral("FILIAL CURITIBA LTDA | 4133334444"));
    EXPECT_EQ(serieMDFe(dados), 3);

    // The bad password is stored together with a different certificate path. If configuring
    // applied the path before it found the password unreadable, the last check would see the new
    // file instead of the old one.
    sql("UPDATE VENDAS_PARAMETROS SET SENHACERTIFICADO = 'nao-cifrada', CAMINHO_CERTIFICADO = ? WHERE EMPRESA = 2",
        {QString(pastaCompartilhada() + QStringLiteral("/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"))});
    // ADD_FAILURE records the failure without throwing, so the handler below does not swallow it.
    // An exception of another type is not caught here and fails the test by itself.
    try {
        dm.ConfiguraMDFe();
        ADD_FAILURE() << "senha ilegível aceita";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("senha do certificado"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(c.Certificados().ArquivoPFX(), outro);
}

TEST_F(DmMDFeTeste, TextosDaJanelaDeEspera)
{
    TDmMDFe dm(dados);
    QStringList mostrados;
    int escondida = 0;
    dm.mostrarEspera = [&](const QString& t) { mostrados << t; };
    dm.esconderEspera = [&] { ++escondida; };
    using S = TStatusVORaMDFe;
    // Ten statuses go in and six texts come out, in the order of the first six. The last four show
    // no text, and the hide callback runs once over the whole list.
    for (S s : {S::stMDFeStatusServico, S::stMDFeRecepcao, S::stMDFeRetRecepcao, S::stMDFeConsulta, S::stMDFeRecibo, S::stMDFeEvento,
                S::stMDFeEmail, S::stMDFeDistDFeInt, S::stMDFeEnvioWebService, S::stMDFeIdle})
        dm.VORaMDFe.SetStatus(s);
    EXPECT_EQ(mostrados,
              (QStringList {"Verificando Status do servico...", "Enviando dados do MDFe...", "Recebendo dados do MDFe...",
                            "Consultando MDFe...", "Consultando Recibo de Lote...", "Enviando Evento de MDFe..."}));
    EXPECT_EQ(escondida, 1);
    EXPECT_EQ(situacaoMDFe(QStringLiteral("E")), QStringLiteral("ENCERRADO"));
    EXPECT_EQ(situacaoMDFe(QStringLiteral("D")), QStringLiteral("DUPLICIDADE"));
    // An unknown letter gives an empty text, not the letter itself.
    EXPECT_EQ(situacaoMDFe(QStringLiteral("X")), QString());
}

TEST_F(DmMDFeTeste, NumeracaoPorEmpresaESerie)
{
    // Asking for the next number reserves nothing: the first numerarMDFe() below still receives 1.
    EXPECT_EQ(proximoNumeroMDFe(dados, 1), 1);
    // Builds the writer that numerarMDFe() calls with the number it chose. The inner lambda copies
    // codigo, empresa and serie because it runs after gravar has returned, when the parameters are
    // gone.
    auto gravar = [&](int codigo, int empresa, int serie) {
        return [this, codigo, empresa, serie](int numero) {
            sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, ID_MUNICIPIO) VALUES (?, ?, ?, ?, 'A', '0')",
                {codigo, empresa, serie, numero});
        };
    };
    EXPECT_EQ(numerarMDFe(dados, 1, gravar(1, 1, 1)), 1);
    EXPECT_EQ(numerarMDFe(dados, 1, gravar(2, 1, 1)), 2);
    // Another series starts again at 1; another company's rows do not count.
    EXPECT_EQ(numerarMDFe(dados, 2, gravar(3, 1, 2)), 1);
    // Company 2 uses the same series with number 900. If the company were left out of the search,
    // the next number for company 1 would be 901 instead of 3.
    sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, ID_MUNICIPIO) VALUES (4, 2, 1, 900, 'A', '0')");
    EXPECT_EQ(proximoNumeroMDFe(dados, 1), 3);
    EXPECT_EQ(valor("SELECT ULTIMO FROM MDFE_NUMERACAO WHERE FK_EMPRESA = 1 AND SERIE = 1").toInt(), 2);
    // A failed write gives the number back: nothing of the step stays.
    EXPECT_ANY_THROW(numerarMDFe(dados, 1, [](int) { throw Erro(QStringLiteral("falhou")); }));
    // The failed call would have used 3. The counter row still says 2, so the next manifest gets 3
    // and the series has no gap.
    EXPECT_EQ(valor("SELECT ULTIMO FROM MDFE_NUMERACAO WHERE FK_EMPRESA = 1 AND SERIE = 1").toInt(), 2);
    EXPECT_EQ(proximoNumeroMDFe(dados, 1), 3);
    // The index refuses a number used twice in a company's series, whoever writes it.
    EXPECT_ANY_THROW(sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, ID_MUNICIPIO) VALUES (5, 1, 1, 2, 'A', '0')"));
    // Number 2 is free in series 3, so this insert must go through; sql() throws when the database
    // refuses, which would fail the test.
    sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, ID_MUNICIPIO) VALUES (6, 1, 3, 2, 'A', '0')");
}

// Terminals on connections of their own numbering at the same moment never share a number.
TEST_F(DmMDFeTeste, TerminaisNumerandoAoMesmoTempo)
{
    constexpr int Terminais = 4, PorTerminal = 3;
    // The settings are copied out once so that the terminals can open their own connections
    // without touching the fixture's session.
    const ConfigBanco config = dados.Conexao.config();
    // Atomic because the reader that counts here works alongside the terminals.
    std::atomic<int> repetidosVistos {0};
    const QStringList erros = correrTerminais(
        config, Terminais,
        [&](Conexao&, int) {
        // The terminal ignores the connection handed to it and opens a full TDados session. The
        // dialogs are declared first because the session is built on them and must be destroyed
        // before them.
        DialogosRoteiro d;
        TDados td(d);
        td.conectar(config);
        td.idEmpresa = 1;
        td.idUsuario = 1;
        for (int k = 0; k < PorTerminal; ++k)
            numerarMDFe(td, 1, [&](int numero) {
                // The row's code comes from a general counter and the manifest number from the
                // argument; the two are independent, so gaps in the codes say nothing about the
                // numbering.
                const int codigo = td.Numerador(QStringLiteral("MDFE_MASTER"));
                td.Conexao.executar(QStringLiteral("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, "
                                                   "ID_MUNICIPIO, DATA) VALUES (?, 1, 1, ?, 'A', '0', CURRENT_DATE)"),
                                    {codigo, numero});
            });
        },
        // Another terminal reading meanwhile never sees a number twice.
        [&](Conexao& c) {
        // The difference is 0 while the numbers are distinct. With 1, 2, 2 it would be 3 - 2 = 1.
        if (c.valor(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT NUMERO_MDFE) FROM MDFE_MASTER")).toInt() != 0)
            ++repetidosVistos;
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(repetidosVistos, 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_MASTER").toInt(), Terminais * PorTerminal);
    // Twelve rows, twelve distinct numbers, lowest 1 and highest 12 can only be the run from 1 to
    // 12, so these four checks together rule out both repeats and gaps.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO_MDFE) FROM MDFE_MASTER").toInt(), Terminais * PorTerminal);
    EXPECT_EQ(valor("SELECT MIN(NUMERO_MDFE) FROM MDFE_MASTER").toInt(), 1);
    EXPECT_EQ(valor("SELECT MAX(NUMERO_MDFE) FROM MDFE_MASTER").toInt(), Terminais * PorTerminal);
    // The counter row must end on the last number handed out, or the next manifest would repeat
    // one or skip some.
    EXPECT_EQ(valor("SELECT ULTIMO FROM MDFE_NUMERACAO WHERE FK_EMPRESA = 1 AND SERIE = 1").toInt(), Terminais * PorTerminal);
}
