#include "base/fusohorario.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace quorel;

namespace {

// Puts TZ back as the test run had it, whatever the test did.
struct GuardaTz {
    GuardaTz()
    {
        if (const char* v = std::getenv("TZ"))
            valor = v, tinha = true;
    }
    ~GuardaTz()
    {
        if (tinha)
            ::setenv("TZ", valor.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::string valor;
    bool tinha = false;
};

} // namespace

// Without TZ the system's zone is fixed by its file, the same zone as before; a TZ that was
// given (even empty, which means UTC) is never replaced.
TEST(FusoHorario, FixaOArquivoDoSistemaSoQuandoNaoHaTz)
{
    GuardaTz guarda;
    ::unsetenv("TZ");
    ::tzset();
    const QDateTime instante = QDateTime::fromSecsSinceEpoch(1765670400); // a fixed moment
    const int deslocamentoAntes = instante.toLocalTime().offsetFromUtc();
    fixarFusoHorario();
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(instante.toLocalTime().offsetFromUtc(), deslocamentoAntes);

    for (const char* dado : {"America/Manaus", ""}) {
        ::setenv("TZ", dado, 1);
        fixarFusoHorario();
        EXPECT_STREQ(std::getenv("TZ"), dado);
    }
}
