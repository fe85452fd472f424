// The start-up bench's floor (bench_inicio.cpp, BM_PisoQtEFirebird): Qt's application created and
// the database of the Banco.ini in the given folder attached, then out. Nothing else of the
// program's start is in it.
#include "db/bancoini.h"
#include "db/conexao.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    quorel::Conexao conexao;
    conexao.abrir(quorel::BancoIni::ler(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Banco.ini")));
    return conexao.aberta() ? 0 : 1;
}
