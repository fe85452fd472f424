// Quorel: point of sale and back office.
#include "admin/assistente.h"
#include "admin/atualizacao.h"
#include "app/contexto.h"
#include "app/dialogos_qt.h"
#include "app/estilo.h"
#include "app/estoque.h"
#include "app/janelas_inicio.h"
#include "app/principal.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/bancoini.h"
#include "db/criarbanco.h"
#include "pos/registro.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace quorel;

namespace {
void escrever(const QString& texto)
{
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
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
        criarBanco(BancoIni::ler(ini));
    } catch (const Erro& e) {
        escrever(e.mensagem());
        return 1;
    }
    escrever(QStringLiteral("Banco de dados criado."));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (args.contains(QStringLiteral("--criar-banco"))) {
        QCoreApplication nucleo(argc, argv);
        Home::iniciar(args);
        return criarBancoDoIni();
    }

    QApplication app(argc, argv);
    Home::iniciar(args);
    ConfiguraEstilo(QStringLiteral("Iceberg Classico"));
    QApplication::setApplicationName(QStringLiteral("Quorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorel"));

    registrarPrimeiraExecucao();
    TDMEstoque::registrar();
    pos::registrarPDV();
    DialogosQt dialogos;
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
    if (!contexto.iniciar())
        return 1;

    TfrmPrincipal janela(contexto.Dados(), dialogos);
    janela.show();
    const QString concluida
        = QStringLiteral("Quorel: inicialização concluída (%1).").arg(contexto.Dados().Conexao.config().descricao());
    if (args.contains(QStringLiteral("--sair-apos-iniciar"))) {
        // A check of the installation: the window is created (terminal registered), but nothing
        // waits for input, so the company check, the wizard and the login are skipped.
        escrever(concluida);
        QTimer::singleShot(0, &app, &QApplication::quit);
        return app.exec();
    }
    if (!janela.FormShow())
        return 0; // no company, the wizard restarted the program, or the login was left
    if (args.contains(QStringLiteral("--pdv")))
        return pos::executarPDVSozinho(contexto.Dados(), dialogos, &janela); // the counter on its own
    escrever(concluida);
    return app.exec();
}
