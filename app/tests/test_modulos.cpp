// Modules made without an application context belong to the TDados they were made for.
#include "app/data/contexto.h"
#include "app/forms/dialogos.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorel::teste {
namespace {

struct Sonda : Modulo {
    explicit Sonda(TDados& d)
        : dados(&d)
    {
        ++vivos;
    }
    ~Sonda() override { --vivos; }
    TDados* dados;
    static inline int vivos = 0;
};

TEST(ModulosAvulsos, UmPorTDadosEMorremComEle)
{
    DialogosRoteiro dialogos;
    {
        std::optional<TDados> a(std::in_place, dialogos);
        Sonda& s = moduloDe<Sonda>(*a, QStringLiteral("Sonda"));
        EXPECT_EQ(&moduloDe<Sonda>(*a, QStringLiteral("Sonda")), &s);
        EXPECT_EQ(s.dados, &*a);
        EXPECT_EQ(Sonda::vivos, 1);

        // Another TDados gets its own module; the first one's is not handed over.
        TDados b(dialogos);
        EXPECT_NE(&moduloDe<Sonda>(b, QStringLiteral("Sonda")), &s);
        EXPECT_EQ(Sonda::vivos, 2);

        // A TDados made again in the same place starts without modules.
        a.reset();
        EXPECT_EQ(Sonda::vivos, 1);
        a.emplace(dialogos);
        EXPECT_EQ(a->moduloAvulso(QStringLiteral("Sonda")), nullptr);
        EXPECT_EQ(moduloDe<Sonda>(*a, QStringLiteral("Sonda")).dados, &*a);
        EXPECT_EQ(Sonda::vivos, 2);
    }
    EXPECT_EQ(Sonda::vivos, 0);
}

} // namespace
} // namespace quorel::teste
