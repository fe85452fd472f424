/*
 * Covers the windows that come before the main one: the waiting window of a start whose database
 * server is not up yet, and the splash picture. The waiting cases put fake hooks on TDados in
 * place of the server check, the pause and the window, so DataModuleCreate runs without real
 * delays. The splash cases connect to a test database, change CONFIG directly and then ask
 * SplashLogica which picture it picks. The installation folder set through Home is shared by the
 * whole process, so a test that sets it by hand must also put it back.
 */
#include "app/shell/janelas_inicio.h"
#include "app/tests/ambiente.h"
#include "base/home.h"
#include "testsupport/captura.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorel;

TEST(JanelaEspera, MostradaUmaVezDuranteAEsperaEFechadaDepois)
{
    QTemporaryDir home;
    Home::definir(home.path());
    ConfigBanco c;
    c.servidor = QStringLiteral("localhost");
    c.caminho = home.filePath(QStringLiteral("x.fdb"));
    teste::escreverBancoIni(home.path(), c);
    DialogosRoteiro d;
    TDados dados(d);
    QList<bool> chamadas;
    int verificacoes = 0;
    // Three looks fail and the fourth succeeds, so the wait goes round several times while the
    // window is still asked for only once.
    dados.servidorRodando = [&] { return ++verificacoes >= 4; };
    dados.dormir = [](int) {};
    dados.janelaEspera = [&](bool m) { chamadas << m; };
    dados.DataModuleCreate();
    EXPECT_EQ(chamadas, (QList<bool> {true, false}));

    // Server already running: no window at all.
    chamadas.clear();
    TDados pronto(d);
    pronto.servidorRodando = [] { return true; };
    pronto.janelaEspera = [&](bool m) { chamadas << m; };
    pronto.DataModuleCreate();
    EXPECT_TRUE(chamadas.isEmpty());
    // The temporary folder goes away with this test; later ones must not find Home pointing at it.
    Home::definir(QDir::tempPath());
}

TEST(JanelaEspera, SoOProgramaFechaAJanela)
{
    TfrmConexaoBD janela;
    janela.show();
    janela.close(); // the user's close request is refused
    EXPECT_TRUE(janela.isVisible());
    // The schema built at a start is said in the same window, whole.
    const QString esquema = QStringLiteral("Aguarde...\r\nPreparando a estrutura do banco de dados (versão 880).");
    janela.definirTexto(esquema);
    QCoreApplication::processEvents();
    QLabel* rotulo = nullptr;
    // The label is found by its text, which also proves that definirTexto reached the window.
    for (QLabel* l : janela.findChildren<QLabel*>())
        if (l->text() == esquema)
            rotulo = l;
    ASSERT_NE(rotulo, nullptr);
    // A hint wider than the label would mean the text is cut off on the screen.
    EXPECT_LE(rotulo->sizeHint().width(), rotulo->width());
    teste::capturar(&janela, QStringLiteral("espera-estrutura"));
    // Unlike close(), fechar() gets past the refusal.
    janela.fechar();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(TfrmConexaoBD::texto(), QStringLiteral("Aguarde...\r\nTentando conectar ao Banco de Dados."));
}

namespace {
struct AmbienteSplash : teste::DadosConectados {
    AmbienteSplash()
    {
        conectar();
    }
    QString imagem(const QString& nome)
    {
        QImage i(66, 22, QImage::Format_RGB32);
        i.fill(Qt::blue);
        const QString p = home.filePath(nome);
        i.save(p);
        return p;
    }
};
} // namespace

TEST(Splash, EscolheAImagemConfiguradaDepoisAPadraoDepoisADica)
{
    AmbienteSplash a;
    SplashLogica l(a.dados, a.dialogos);
    EXPECT_TRUE(l.CarregaImagem().isEmpty());
    const QString padrao = a.imagem(QStringLiteral("PDV_SPLASH.png"));
    // Closing the query drops the parameters already read, so the next CarregaImagem sees what
    // CONFIG holds now.
    a.dados.qry(QStringLiteral("qryParametro")).fechar();
    EXPECT_EQ(l.CarregaImagem(), padrao);
    const QString propria = a.imagem(QStringLiteral("logo.png"));
    a.dados.Conexao.executar(QStringLiteral("UPDATE CONFIG SET TELA_ABERTURA = ?"), {propria});
    a.dados.qry(QStringLiteral("qryParametro")).fechar();
    EXPECT_EQ(l.CarregaImagem(), propria);
    // A configured file that no longer exists falls back to the installation's picture.
    a.dados.Conexao.executar(QStringLiteral("UPDATE CONFIG SET TELA_ABERTURA = ?"), {a.home.filePath(QStringLiteral("sumiu.png"))});
    a.dados.qry(QStringLiteral("qryParametro")).fechar();
    EXPECT_EQ(l.CarregaImagem(), padrao);
}

TEST(Splash, DuploCliqueGravaAImagemSalvoQuandoBloqueado)
{
    AmbienteSplash a;
    const QString propria = a.imagem(QStringLiteral("logo.png"));
    SplashLogica l(a.dados, a.dialogos);
    a.dialogos.respostas = {propria};
    EXPECT_EQ(l.escolherImagem(), propria);
    EXPECT_EQ(a.dados.Conexao.valor(QStringLiteral("SELECT TELA_ABERTURA FROM CONFIG")).toString(), propria);

    a.dados.Conexao.executar(QStringLiteral("UPDATE CONFIG SET BLOQUEAR_PERSONALIZACAO = 'S', TELA_ABERTURA = NULL"));
    a.dados.qry(QStringLiteral("qryParametro")).fechar();
    a.dialogos.respostas = {propria};
    EXPECT_TRUE(l.escolherImagem().isEmpty());
    EXPECT_TRUE(a.dados.Conexao.valor(QStringLiteral("SELECT TELA_ABERTURA FROM CONFIG")).isNull());
    // The scripted answer is still queued, so no file dialog used it up.
    EXPECT_EQ(a.dialogos.respostas.size(), 1) << "a blocked window asks for nothing";

    // The window itself: hint without a picture, closes by itself after three seconds.
    TfrmSplash janela(a.dados, a.dialogos);
    janela.show();
    EXPECT_TRUE(janela.rotulo()->isVisible());
    EXPECT_EQ(janela.rotulo()->text(), TfrmSplash::dica());
    EXPECT_TRUE(janela.timer()->isActive());
    // Only the armed timer is checked; the test does not wait the 3000 ms.
    EXPECT_EQ(janela.timer()->interval(), 3000);
}
