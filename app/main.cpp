// Quorel: point of sale and back office.
#include "app/contexto.h"
#include "app/dialogos_qt.h"
#include "app/estilo.h"
#include "base/errors.h"
#include "base/home.h"
#include "db/bancoini.h"
#include "db/criarbanco.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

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

    DialogosQt dialogos;
    Contexto contexto(dialogos);
    if (!contexto.iniciar())
        return 1;

    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Quorel"));
    janela.setCentralWidget(new QLabel(QStringLiteral("Quorel"), &janela));
    janela.statusBar()->showMessage(contexto.Dados().nometerminal + QStringLiteral(" - ")
                                    + contexto.Dados().Conexao.config().descricao());
    janela.resize(1024, 700);
    janela.show();

    escrever(QStringLiteral("Quorel: inicialização concluída (%1).").arg(contexto.Dados().Conexao.config().descricao()));
    if (args.contains(QStringLiteral("--sair-apos-iniciar")))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
