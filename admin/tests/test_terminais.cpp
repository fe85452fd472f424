// The terminal settings' logic on a real database: which row opens, the saves on moving, F10
// and Esc, new and deleted terminals, the port lists, "Testar SAT" over the stand-in SAT library
// and the TEF log.
#include "admin/teste_sat.h"
#include "admin/terminais.h"
#include "admin/tests/apoio_configuracao.h"
#include "base/home.h"
#include "db/dataset.h"
#include "devices/ports/spoolerdriver.h"
#include "fiscal/sat/tests/satfalso/satfalso.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

const Campo& campoTerminal(const char* coluna)
{
    const Campo* c = campoDe(TerminaisLogica::paginas(), QString::fromLatin1(coluna));
    if (!c)
        throw std::runtime_error(std::string("campo ausente: ") + coluna);
    return *c;
}

struct Terminais : ComEmpresa {
    std::unique_ptr<TerminaisLogica> logica;

    Terminais()
    {
        TerminaisLogica::definirBuscaSeriais([] { return QStringList {QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0")}; });
        TVORaDeviceRaw::DefinirSpooler(
            [] { return QList<ImpressoraSpooler> {{QStringLiteral("Cozinha"), false}, {QStringLiteral("Bar"), true}}; },
            {});
        for (const char* nome : {"CAIXA-01", "BALCAO", "ZETA"})
            sql("INSERT INTO VENDAS_TERMINAIS (NOME, IP, MODELO, VELOCIDADE) VALUES (?, '127.0.0.1', 'EPSON', 9600)",
                {QString::fromLatin1(nome)});
    }
    ~Terminais()
    {
        logica.reset();
        TerminaisLogica::definirBuscaSeriais({});
        TVORaDeviceRaw::DefinirSpooler({}, {});
        definirTesteSAT({});
    }
    TerminaisLogica& abrir()
    {
        logica = std::make_unique<TerminaisLogica>(dados, dialogos);
        logica->abrir();
        return *logica;
    }
    QString atual() { return logica->terminais().texto(QStringLiteral("NOME")); }
    QVariant doTerminal(const char* nome, const char* coluna)
    {
        return lido(QStringLiteral("SELECT %1 FROM VENDAS_TERMINAIS WHERE NOME = ?").arg(QLatin1String(coluna)),
                    {QString::fromLatin1(nome)});
    }
    int linhaDe(const char* nome) { return int(logica->nomes().indexOf(QString::fromLatin1(nome))); }
};

} // namespace

TEST(Terminais, AbreNaLinhaDesteComputadorOuNaPrimeiraSemCriarNada)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    EXPECT_EQ(l.nomes(), (QStringList {QStringLiteral("BALCAO"), QStringLiteral("CAIXA-01"), QStringLiteral("ZETA")}));
    EXPECT_EQ(t.atual(), QStringLiteral("CAIXA-01"));
    EXPECT_TRUE(l.terminais().editando());

    t.dados.nometerminal = QStringLiteral("COMPUTADOR-NOVO");
    t.abrir();
    EXPECT_EQ(t.atual(), QStringLiteral("BALCAO"));
    EXPECT_TRUE(t.logica->terminais().editando());
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COUNT(*) FROM VENDAS_TERMINAIS")).toInt(), 3);
}

TEST(Terminais, GravarExigeVelocidadeSairGravaSemConferir)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    l.definirCampo(campoTerminal("MODELO"), QStringLiteral("DARUMA"));
    l.terminais().definir(QStringLiteral("VELOCIDADE"), QVariant());
    EXPECT_FALSE(l.gravar());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Selecione campo velocidade de impressão!"));
    EXPECT_EQ(t.doTerminal("CAIXA-01", "MODELO").toString(), QStringLiteral("EPSON"));
    EXPECT_TRUE(l.terminais().editando());

    EXPECT_TRUE(l.sair());
    EXPECT_EQ(t.doTerminal("CAIXA-01", "MODELO").toString(), QStringLiteral("DARUMA"));
    EXPECT_TRUE(t.doTerminal("CAIXA-01", "VELOCIDADE").isNull());

    TerminaisLogica& outra = t.abrir();
    outra.definirCampo(campoTerminal("VELOCIDADE"), QStringLiteral("38400"));
    outra.definirCampo(campoTerminal("L3"), 2);
    EXPECT_TRUE(outra.gravar());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Dados gravado com sucesso!"));
    EXPECT_EQ(t.doTerminal("CAIXA-01", "VELOCIDADE").toInt(), 38400);
    EXPECT_EQ(t.doTerminal("CAIXA-01", "L3").toInt(), 2);
    // The print service reads L3 as the horizontal factor and L4 as the vertical one.
    EXPECT_EQ(campoTerminal("L3").legenda(), QStringLiteral("Fator X"));
    EXPECT_EQ(campoTerminal("L4").legenda(), QStringLiteral("Fator Y"));
}

TEST(Terminais, MudarDeTerminalGravaOQueFoiAlterado)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    l.definirCampo(campoTerminal("PORTA"), QStringLiteral("RAW:Bar"));
    l.definirCampo(campoTerminal("BALANCA_STOPBITS"), QStringLiteral("1"));
    l.irPara(t.linhaDe("ZETA"));
    EXPECT_EQ(t.atual(), QStringLiteral("ZETA"));
    EXPECT_TRUE(l.terminais().editando());
    EXPECT_EQ(t.doTerminal("CAIXA-01", "PORTA").toString(), QStringLiteral("RAW:Bar"));
    EXPECT_EQ(t.doTerminal("CAIXA-01", "BALANCA_STOPBITS").toString(), QStringLiteral("1"));
    EXPECT_EQ(textoDaOpcao(campoTerminal("BALANCA_STOPBITS").opcoes, t.doTerminal("CAIXA-01", "BALANCA_STOPBITS")),
              QStringLiteral("1,5"));
}

TEST(Terminais, NovoTerminalPeloNomeNaListaComImpressoraA4)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    l.novo();
    EXPECT_TRUE(l.novaLinha());
    EXPECT_EQ(l.valorCampo(campoTerminal("TIPOIMPRESSORA")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(l.valorCampo(campoTerminal("MODELO")).isNull());
    // Without a name it is not saved, and says why.
    EXPECT_FALSE(l.sair());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Informe o nome do terminal!"));
    l.definirNome(QStringLiteral("ADEGA"));
    l.definirCampo(campoTerminal("VELOCIDADE"), QStringLiteral("9600"));
    EXPECT_TRUE(l.gravar());
    EXPECT_EQ(t.doTerminal("ADEGA", "TIPOIMPRESSORA").toString().trimmed(), QStringLiteral("1"));
    // Saved, it takes its place by name.
    EXPECT_EQ(l.nomes().first(), QStringLiteral("ADEGA"));
    EXPECT_EQ(t.atual(), QStringLiteral("ADEGA"));
    // A saved terminal's name is its key: the list does not change it.
    EXPECT_THROW(l.definirNome(QStringLiteral("OUTRO")), Erro);
    // A name taken by another terminal is refused by the database, and said.
    l.novo();
    l.definirNome(QStringLiteral("ZETA"));
    EXPECT_FALSE(l.sair());
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Registro Duplicado!!!"));
}

TEST(Terminais, ExcluirPerguntaEApagaSoComSim)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    t.dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.excluir());
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Deseja realmente excluir terminal?"));
    EXPECT_EQ(t.lido(QStringLiteral("SELECT COUNT(*) FROM VENDAS_TERMINAIS")).toInt(), 3);
    // This computer's own row may go: the next start registers it again.
    t.dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.excluir());
    EXPECT_FALSE(t.doTerminal("CAIXA-01", "NOME").isValid());
    EXPECT_EQ(l.nomes(), (QStringList {QStringLiteral("BALCAO"), QStringLiteral("ZETA")}));
    EXPECT_TRUE(l.terminais().editando());
}

TEST(Terminais, PortasSeriaisFilasDoSpoolerEDispositivosFixos)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    const QStringList esperado {QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("RAW:Cozinha"),
                                QStringLiteral("RAW:Bar"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                                QStringLiteral("/dev/usb/lp0"), QStringLiteral("/dev/usb/lp1")};
    EXPECT_EQ(l.portas(), esperado);
    for (const char* c : {"PORTA", "CAMINHO_COZINHA", "CAMINHO_BAR"})
        EXPECT_EQ(l.opcoesDinamicas(campoTerminal(c)), esperado) << c;
    // Any text may be typed, up to the column's width: a file port holds a path as long as Linux
    // allows (4096 bytes), and a longer text is refused with the field's name, nothing kept.
    l.definirCampo(campoTerminal("CAMINHO_COZINHA"), QStringLiteral("TCP:192.168.0.50:9100"));
    const QString arquivo = QStringLiteral("file:/home/loja/") + QString(4070, u'p') + QStringLiteral("/impressão.prn");
    l.definirCampo(campoTerminal("PORTA"), arquivo);
    try {
        l.definirCampo(campoTerminal("CAMINHO_BAR"), QString(4201, u'x'));
        ADD_FAILURE() << "um caminho além da largura da coluna foi aceito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O campo \"Caminho Bar\" aceita no máximo 4200 caracteres."));
    }
    EXPECT_TRUE(l.sair());
    EXPECT_EQ(t.doTerminal("CAIXA-01", "CAMINHO_COZINHA").toString(), QStringLiteral("TCP:192.168.0.50:9100"));
    EXPECT_EQ(t.doTerminal("CAIXA-01", "PORTA").toString(), arquivo);
    EXPECT_TRUE(t.doTerminal("CAIXA-01", "CAMINHO_BAR").toString().size() < 4201);
}

TEST(Terminais, TestarSATComABibliotecaDeTesteUsaOQueEstaGravadoDesteComputador)
{
    Terminais t;
    SatFalso falso;
    t.sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, AMBIENTE, TIPO_APLICATIVO, CODIGO_ATIVACAO) VALUES (1, 1, 'S', ?) "
          "MATCHING (EMPRESA)",
          {TDados::Crypt(QStringLiteral("C"), QStringLiteral("12345678"))});
    // The SAT set-up also readies the terminal's receipt printing: this one prints on A4.
    t.sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_cdecl', CAMINHO_SAT_DLL = ?, TIPOIMPRESSORA = '1' "
          "WHERE NOME = 'CAIXA-01'",
          {SatFalso::biblioteca()});
    t.sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satDinamico_cdecl', CAMINHO_SAT_DLL = ? WHERE NOME = 'BALCAO'",
          {SatFalso::bibliotecaSemExtrairLogs()});
    TerminaisLogica& l = t.abrir();
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("SAT/MFE Inicializado"));

    // The path changed on the screen and not saved is not what is tested.
    t.dialogos.respostas = {SatFalso::bibliotecaSemExtrairLogs()};
    ASSERT_TRUE(l.acaoCampo(campoTerminal("CAMINHO_SAT_DLL")));
    EXPECT_EQ(t.dialogos.registros.last().texto, QStringLiteral("Selecione DLL"));
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("SAT/MFE Inicializado"));

    // Moving to another terminal saves it; the test is still this computer's.
    l.irPara(t.linhaDe("ZETA"));
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("SAT/MFE não Inicializado"));
    EXPECT_FALSE(t.dialogos.detalhes.last().isEmpty());

    // No SAT driver chosen: it does not start.
    t.sql("UPDATE VENDAS_TERMINAIS SET TIPO_SAT_DLL = 'satNenhum' WHERE NOME = 'CAIXA-01'");
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("SAT/MFE não Inicializado"));

    // Without the company's fiscal parameters the set-up itself refuses.
    t.sql("DELETE FROM VENDAS_PARAMETROS");
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("Módulo DF-e ainda não foi configurado, impossível continuar!"));

    // The SAT data module takes the test over when it registers its own.
    definirTesteSAT([](TDados&) { return ResultadoTesteSAT {true, {}}; });
    l.testarSAT();
    EXPECT_EQ(t.dialogos.mensagens().last(), QStringLiteral("SAT/MFE Inicializado"));
}

TEST(Terminais, LogDoTEFAbertoPeloAplicativoPadrao)
{
    Terminais t;
    TerminaisLogica& l = t.abrir();
    QStringList abertos;
    l.abrirNoAplicativo = [&abertos](const QString& a) {
        abertos << a;
        return true;
    };
    l.definirCampo(campoTerminal("TEF_LOG"), QStringLiteral("tef.log"));
    l.abrirLogTEF();
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(t.dialogos.mensagens().last().startsWith(QStringLiteral("Arquivo de log do TEF não encontrado:")));

    // A name without a folder is in the program's folder.
    QFile f(Home::caminho(QStringLiteral("tef.log")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(l.acaoCampo(campoTerminal("TEF_LOG")));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first(), Home::caminho(QStringLiteral("tef.log")));
    // A name with its folder is taken as it is.
    l.definirCampo(campoTerminal("TEF_LOG"), f.fileName());
    l.abrirLogTEF();
    EXPECT_EQ(abertos.last(), f.fileName());
}
