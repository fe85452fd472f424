// Municipality lookups over the program's own IBGE table, checked against the official list.
#include "testsupport/fontes.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/municipios.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorel;

namespace {
QString compartilhado()
{
    return caminhoFonte();
}
} // namespace

TEST(Municipios, NameAndCodeLookups)
{
    QString uf = QStringLiteral("lixo");
    EXPECT_EQ(ObterNomeMunicipio(3550308, uf), u"São Paulo");
    EXPECT_EQ(uf, u"SP");
    EXPECT_EQ(ObterNomeMunicipio(5300108, uf), u"Brasília");
    EXPECT_EQ(uf, u"DF");
    EXPECT_EQ(ObterNomeMunicipio(1100015, uf), u"Alta Floresta D'Oeste");
    EXPECT_EQ(uf, u"RO");
    // Not a state prefix, or not in the list: both empty.
    EXPECT_EQ(ObterNomeMunicipio(9999999, uf), u"");
    EXPECT_EQ(uf, u"");
    EXPECT_EQ(ObterNomeMunicipio(3550300, uf), u"");
    EXPECT_EQ(ObterNomeMunicipio(0, uf), u"");

    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("SP")), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("  sao   paulo "), QStringLiteral("sp")), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Florianópolis"), QStringLiteral("SC")), 4205407);
    // Same name in two states.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Bom Jesus"), QStringLiteral("PI")), 2201903);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Bom Jesus"), QStringLiteral("RS")), 4302303);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("RJ")), 0);
    EXPECT_EQ(ObterCodigoMunicipio(QString(), QStringLiteral("SP")), 0);
}

// Every municipality of the official list is in the table with its name and state, and passes
// the code check (the listed exceptions included).
TEST(Municipios, TableMatchesTheOfficialList)
{
    QFile estados(compartilhado() + u"/fixtures/ibge/estados.csv");
    QFile f(compartilhado() + u"/fixtures/ibge/municipios.csv");
    ASSERT_TRUE(estados.open(QIODevice::ReadOnly | QIODevice::Text));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<int, QString> siglas;
    QTextStream e(&estados);
    e.readLine();
    while (!e.atEnd()) {
        const QStringList c = e.readLine().split(u',');
        if (c.size() > 1) siglas.insert(c[0].toInt(), c[1]);
    }
    QTextStream in(&f);
    const QStringList cab = in.readLine().remove(QChar(0xFEFF)).split(u',');
    const int iCod = cab.indexOf(u"codigo_ibge"), iNome = cab.indexOf(u"nome"), iUF = cab.indexOf(u"codigo_uf");
    ASSERT_GE(iCod, 0);
    int linhas = 0;
    while (!in.atEnd()) {
        const QStringList c = in.readLine().split(u',');
        if (c.size() <= iUF) continue;
        ++linhas;
        const int codigo = c[iCod].toInt();
        QString uf;
        EXPECT_EQ(ObterNomeMunicipio(codigo, uf), c[iNome]) << codigo;
        EXPECT_EQ(uf, siglas.value(c[iUF].toInt())) << codigo;
        EXPECT_TRUE(ValidarMunicipio(codigo)) << codigo;
    }
    EXPECT_EQ(linhas, municipios_detalhe::QuantidadeMunicipios);
}
