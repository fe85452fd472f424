// Quorel: point of sale and back office.
#include "admin/assistente.h"
#include "admin/atualizacao.h"
#include "app/data/contexto.h"
#include "app/forms/dialogos_qt.h"
#include "app/shell/estilo.h"
#include "app/shell/janelas_inicio.h"
#include "app/shell/login.h"
#include "app/shell/principal.h"
#include "app/shell/tradutor.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/fusohorario.h"
#include "base/logwriter.h"
#include "base/memoria.h"
#include "base/segredo.h"
#include "db/bancoini.h"
#include "db/conexao.h"
#include "db/criarbanco.h"
#include "db/estatisticas.h"
#include "db/motor.h"
#include "pos/registro.h"
#include "program/registro.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quorel;

namespace {
void escrever(const QString& texto, std::FILE* saida = stdout)
{
    std::fputs(texto.toUtf8().constData(), saida);
    std::fputc('\n', saida);
    std::fflush(saida);
}

// Without a screen nobody can answer a message box: messages are written out, questions get
// "Não" or nothing, so a failed start ends with its message instead of waiting forever.
class DialogosSemTela : public Dialogos {
public:
    void mensagem(const QString& texto, Tipo, const QString&) override { escrever(QStringLiteral("Quorel: ") + texto, stderr); }
    void mensagemDetalhada(const QString& texto, const QString& detalhe, Tipo tipo) override
    {
        mensagem(texto, tipo, {});
        if (!detalhe.isEmpty())
            escrever(QStringLiteral("Detalhe: ") + detalhe, stderr);
    }
    bool confirmar(const QString& texto, const QString&) override
    {
        escrever(QStringLiteral("Quorel: ") + texto + QStringLiteral(" (sem tela: Não)"), stderr);
        return false;
    }
    std::optional<QString> perguntar(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    std::optional<QString> abrirArquivo(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> salvarArquivo(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

bool semTela()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

// SIGTERM ends the program as the default action would, also while a window waits for an
// answer (the database client library would otherwise take the signal and keep us running).
void aoTerminar(int sinal)
{
    _exit(128 + sinal);
}

void tratarTermino()
{
    struct sigaction acao { };
    acao.sa_handler = aoTerminar;
    sigemptyset(&acao.sa_mask);
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);
    // A server that closes the connection while we write (the authority, a mail server, a
    // printer on the network) makes the write fail with EPIPE, which is reported; the default
    // action of the signal would end the program with the sale half done.
    struct sigaction ignorar { };
    ignorar.sa_handler = SIG_IGN;
    sigemptyset(&ignorar.sa_mask);
    sigaction(SIGPIPE, &ignorar, nullptr);
}

// When the application object goes, Qt's font database frees fontconfig's current configuration,
// asking fontconfig for it first: a run that ends before anything drew text (a start that stops
// once connected, or fails before its first window) made fontconfig read its whole configuration,
// some sixty files, only to free it. An empty configuration put in its place is what is freed
// then; one already read, when a window did draw, is freed by the swap itself.
void dispensarFontesNaSaida()
{
    FcConfig* vazia = FcConfigCreate();
    if (!vazia)
        return;
    FcConfigSetCurrent(vazia); // fontconfig keeps a reference of its own
    FcConfigDestroy(vazia);
}

// --criar-banco: creates the empty database Banco.ini names (embedded engine or server).
int criarBancoDoIni()
{
    const QString ini = BancoIni::caminhoPadrao();
    if (!QFileInfo::exists(ini)) {
        escrever(QStringLiteral("Arquivo de configuração do banco de dados não localizado: %1").arg(ini));
        return 2;
    }
    try {
        const ConfigBanco config = BancoIni::ler(ini);
        // Seconds on a quiet machine, more while the disk is busy: say what is happening.
        escrever(QStringLiteral("Criando o banco de dados %1 e a sua estrutura; aguarde...").arg(config.descricao()));
        criarBanco(config);
    } catch (const Erro& e) {
        escrever(e.mensagem());
        return 1;
    }
    escrever(QStringLiteral("Banco de dados criado."));
    return 0;
}

// Started again by the first-run wizard: the instance that started us may still be letting the
// database go (the embedded engine admits one process at a time). Wait for it, bounded; after
// that the normal start reports whatever still fails.
void esperarBancoLiberado(int limiteMs)
{
    const QString ini = BancoIni::caminhoPadrao();
    if (!QFileInfo::exists(ini))
        return;
    ConfigBanco config;
    try {
        config = BancoIni::ler(ini);
    } catch (const Erro&) {
        return; // the normal start says why
    }
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < limiteMs) {
        try {
            Conexao c;
            c.abrir(config);
            return;
        } catch (const std::exception&) {
            QThread::msleep(250);
        }
    }
}

// --parar-no-login: a check of an installation (and of a restart) without anyone at the screen:
// start-up runs through the company check up to the login window, which says whom it offers.
bool pararNoLogin(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    if (!dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM USUARIOS")).isValid()) {
        escrever(QStringLiteral("Quorel: nenhum usuário cadastrado."));
    } else {
        TfrmAcesso acesso(dados, dialogos, pai);
        acesso.show();
        QCoreApplication::processEvents();
        escrever(QStringLiteral("Quorel: tela de acesso aberta; usuário selecionado: %1")
                     .arg(acesso.CbUsuario()->currentIndex() < 0 ? QStringLiteral("(nenhum)") : acesso.CbUsuario()->currentText()));
    }
    dados.vFechaPrograma = true;
    return false;
}

// The first-run wizard's restart, once this run's windows, threads and connections are gone: the
// database engine is let go last, and the program's own image starts over in this same process,
// with the arguments it was given and "--reiniciado". Only a failed exec returns.
// The program's own file, as the system started it: read before anything runs, so that an update
// that puts a new file under the same name is what the restart finds.
std::string caminhoDoPrograma()
{
    char caminho[4096];
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0)
        return {};
    return std::string(caminho, std::size_t(n));
}

int executarDeNovo(const std::string& programa, const std::vector<std::string>& originais)
{
    liberarMotorDoBanco();
    std::vector<std::string> argumentos;
    for (const std::string& a : originais)
        if (a != "--reiniciado")
            argumentos.push_back(a);
    argumentos.emplace_back("--reiniciado");
    std::vector<char*> argv;
    for (std::string& a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    // Under its own path and name: the system then calls the process by the program's name (what
    // pgrep, pidof and top show), as the first start did. /proc/self/exe would name it "exe".
    if (!programa.empty() && ::access(programa.c_str(), X_OK) == 0)
        ::execv(programa.c_str(), argv.data());
    ::execv("/proc/self/exe", argv.data());
    const int erro = errno;
    escrever(QStringLiteral("Quorel: não foi possível iniciar o sistema novamente (%1). Abra o Quorel outra vez.")
                 .arg(QString::fromLocal8Bit(std::strerror(erro))),
             stderr);
    return 1;
}

int executar(int& argc, char** argv, const QStringList& args);
} // namespace

int main(int argc, char** argv)
{
    const std::string programa = caminhoDoPrograma();
    prepararMemoria();
    fixarFusoHorario();
    tratarTermino();
    QStringList args;
    // As given: the application object takes its own options (-platform...) out of argv.
    std::vector<std::string> originais;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        originais.emplace_back(argv[i]);
    }

    if (args.contains(QStringLiteral("--criar-banco"))) {
        QCoreApplication nucleo(argc, argv);
        Home::iniciar(args);
        return criarBancoDoIni();
    }

    const int codigo = executar(argc, argv, args);
    if (!reinicioPadrao().pedido)
        return codigo;
    return executarDeNovo(programa, originais);
}

namespace {
int executar(int& argc, char** argv, const QStringList& args)
{
    prepararLocalBrasileiro();
    QApplication app(argc, argv);
    Home::iniciar(args);
    carregarTraducoesQt();
    ConfiguraEstilo(QStringLiteral("Iceberg Classico"));
    QApplication::setApplicationName(QStringLiteral("Quorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorel"));

    if (args.contains(QStringLiteral("--reiniciado")))
        esperarBancoLiberado(30000);
    // The installation's key, beside Banco.ini, is made on the first run, so that a second
    // terminal can be given a copy before it stores anything of its own. Banco.ini is read first:
    // one that holds a password under the shop's key waits for that key's copy (the start says
    // where it goes), and a key made here would only stand in its way.
    try {
        if (BancoIni::segredoQueFaltaChave(BancoIni::caminhoPadrao()).isEmpty())
            ChaveInstalacao::daPasta(Home::pasta());
    } catch (const Erro& e) {
        LogWriter::padrao().error(QStringLiteral("conexao"), e.mensagem());
    }

    registrarTudo();
    const bool soAteLogin = args.contains(QStringLiteral("--parar-no-login"));
    if (soAteLogin)
        PrincipalLogica::servicosPadrao().login = pararNoLogin;
    DialogosQt comTela;
    DialogosSemTela semTelaDialogos;
    Dialogos& dialogos = semTela() ? static_cast<Dialogos&>(semTelaDialogos) : comTela;
    if (semTela()) {
        // The wizard needs someone at the screen: without one the start ends with its message.
        PrincipalLogica::servicosPadrao().assistente = [](TDados&, Dialogos& g, QWidget*) {
            g.mensagem(QStringLiteral("O assistente de configuração precisa de uma tela gráfica."), Dialogos::Tipo::Aviso);
        };
    }
    Contexto contexto(dialogos);
    // After our own migrations, every connect brings the database to the program's version from
    // the update service (when one is configured in Banco.ini).
    contexto.Dados().aoConectar = [](TDados& dados) {
        TFDaoUpdate(dados, ConfigAtualizacao::ler(BancoIni::caminhoPadrao()));
    };
    std::unique_ptr<TfrmConexaoBD> espera;
    contexto.Dados().janelaEspera = [&espera](bool mostrar) {
        if (mostrar) {
            espera = std::make_unique<TfrmConexaoBD>();
            espera->show();
        } else if (espera) {
            espera->fechar();
        }
    };
    // A schema built or brought up at this start (a new server database, a new version) shows
    // what is happening, step by step, in the same window.
    std::unique_ptr<TfrmConexaoBD> esquema;
    if (!semTela()) {
        contexto.Dados().avisoEsquema = [&esquema](const QString& texto) {
            if (texto.isEmpty()) {
                if (esquema)
                    esquema->fechar();
                return;
            }
            if (!esquema) {
                esquema = std::make_unique<TfrmConexaoBD>();
                esquema->show();
            }
            esquema->definirTexto(texto);
            QCoreApplication::processEvents();
        };
    }
    const bool iniciou = contexto.iniciar();
    tratarTermino(); // the database client may have taken the signals while connecting
    if (!iniciou) {
        dispensarFontesNaSaida();
        return 1;
    }
    // A measure of start-up: connected, migrated and the start-up modules made, then out. The
    // line is the moment measured (letting the engine go at the end is no part of the start).
    if (args.contains(QStringLiteral("--sair-apos-conectar"))) {
        escrever(QStringLiteral("Quorel: conectado (%1).").arg(contexto.Dados().Conexao.config().descricao()));
        dispensarFontesNaSaida();
        return 0;
    }
    TfrmPrincipal janela(contexto.Dados(), dialogos);
    // The whole work area, as a counter's screen expects (the window works from 1024x768 up).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        janela.setGeometry(tela->availableGeometry()); // also without a window manager
    janela.showMaximized();
    const QString concluida
        = QStringLiteral("Quorel: inicialização concluída (%1).").arg(contexto.Dados().Conexao.config().descricao());
    if (args.contains(QStringLiteral("--sair-apos-iniciar"))) {
        // A check of the installation: the window is created (terminal registered), but nothing
        // waits for input, so the company check, the wizard and the login are skipped.
        escrever(concluida);
        QTimer::singleShot(0, &app, &QApplication::quit);
        return app.exec();
    }
    // The first terminal of the day works the index statistics out again, in the background, once
    // someone is in (its own connection and the engine's work on every index are no part of the
    // first window); closing the program stops it after the index in hand.
    std::optional<EstatisticasEmSegundoPlano> estatisticas;
    if (!janela.FormShow()) {
        // No company, the wizard asked for the restart, or the login was left. Without a screen
        // only a failed start gets here (the check up to the login excepted).
        if (reinicioPadrao().pedido)
            return 0;
        return semTela() && !soAteLogin ? 1 : 0;
    }
    estatisticas.emplace(contexto.Dados().Conexao.config());
    if (args.contains(QStringLiteral("--pdv")))
        return pos::executarPDVSozinho(contexto.Dados(), dialogos, &janela); // the counter on its own
    escrever(concluida);
    return app.exec();
}
} // namespace
