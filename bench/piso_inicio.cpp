// The start-up bench's floor (bench_inicio.cpp, BM_PisoQtEFirebird): Qt's application created and
// the database of the Banco.ini in the given folder attached, a line written to say so (the moment
// the bench times, as the program's own "connected" line), then out. Nothing else of the
// program's start is in it; what the program does first to make its whole run cheaper (the heap
// laid out, the clock's zone fixed) it does as well, so that it never pays more than the program
// for the same application and attach.
#include "base/fusohorario.h"
#include "base/memoria.h"
#include "db/bancoini.h"
#include "db/conexao.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    quorel::prepararMemoria();
    quorel::fixarFusoHorario();
    QApplication app(argc, argv);
    quorel::Conexao conexao;
    conexao.abrir(quorel::BancoIni::ler(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Banco.ini")));
    if (!conexao.aberta())
        return 1;
    std::puts("conectado");
    std::fflush(stdout);
    return 0;
}
