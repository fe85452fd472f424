// The shortcuts of the SPED line writers against the routines they stand in for: the layout's
// codes handed over as ASCII, text fields from ASCII, the nullable numbers read in place and the
// per-register counters. Each must give exactly what the slower way gives, for every value.
#include "bookkeeping/sped.h"
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/spedpiscofins_codigos.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <cstring>
#include <limits>

using namespace quorel;
// Qualified (the tests share one unit with those of the other writer, whose names are alike).
namespace pc = quorel::spedpiscofins;

// Every value of each enumeration (and past its end) gives the converter's text as ASCII.
TEST(SpedCamposRapidos, CodigosAsciiComoOsConversores)
{
    for (int i = 0; i < 256; ++i) {
        char buf[4];
        EXPECT_EQ(QString::fromLatin1(pc::CstPisCod(static_cast<pc::TVORaCstPis>(i))), pc::CstPisToStr(static_cast<pc::TVORaCstPis>(i))) << i;
        EXPECT_EQ(QString::fromLatin1(pc::CstCofinsCod(static_cast<pc::TVORaCstCofins>(i))), pc::CstCofinsToStr(static_cast<pc::TVORaCstCofins>(i)))
            << i;
        EXPECT_EQ(QString::fromLatin1(pc::CstIpiCod(static_cast<pc::TVORaCstIpi>(i))), pc::CstIpiToStr(static_cast<pc::TVORaCstIpi>(i))) << i;
        EXPECT_EQ(QString::fromLatin1(pc::CstIcmsCod(static_cast<pc::TVORaCstIcms>(i), buf)), pc::CstIcmsToStr(static_cast<pc::TVORaCstIcms>(i)))
            << i;
    }
    // A field's own table: the code, or an empty field and one message naming register and field.
    static const char* const tabela[] = {"0", "1", "", nullptr};
    for (int i = 0; i < 6; ++i) {
        QStringList rapido, texto;
        TVORaTXTClass a, b;
        a.OnError = [&](const QString& m) { rapido << m; };
        b.OnError = [&](const QString& m) { texto << m; };
        const char* c = pc::CodigoDoCampoCod(a, static_cast<pc::TVORaIndMovFisica>(i), tabela, "C-170", "IND_MOV");
        const QString t = pc::CodigoDoCampo(b, static_cast<pc::TVORaIndMovFisica>(i), tabela, "C-170", "IND_MOV");
        EXPECT_EQ(QString::fromLatin1(c ? c : ""), t) << i;
        EXPECT_EQ(c == nullptr, t.isNull()) << i;
        EXPECT_EQ(rapido, texto) << i;
        EXPECT_EQ(rapido.size(), (i >= 3) ? 1 : 0) << i;
    }
}

// A text field from ASCII is the field T writes from the same text, under every setting a file
// can have: delimiters of one and two characters or none, trimming, removed delimiters.
TEST(SpedCamposRapidos, TextoAsciiComoOTexto)
{
    const char* const textos[] = {"", " ", "0", " 12 ", "\t9\t", "A|B", "||", "C170", "Ação", nullptr};
    for (const QString& delim : {QStringLiteral("|"), QStringLiteral("~|"), QString()})
        for (bool trim : {false, true})
            for (bool substituir : {false, true}) {
                TVORaTXTClass t;
                t.Delimitador = delim;
                t.TrimString = trim;
                t.ReplaceDelimitador = substituir;
                for (const char* x : textos) {
                    const QString comoTexto = x ? QString::fromUtf8(x) : QString();
                    EXPECT_EQ(sped::Linha(t, "R").T(x).texto(), sped::Linha(t, QStringLiteral("R")).T(comoTexto).texto())
                        << "delim '" << delim.toStdString() << "' trim " << trim << " subst " << substituir << " texto '"
                        << (x ? x : "(nulo)") << "'";
                    // A register code given as ASCII opens the line as the same code as text.
                    if (x) {
                        EXPECT_EQ(sped::Linha(t, x).texto(), sped::Linha(t, comoTexto).texto()) << x;
                    }
                }
            }
}

// The nullable numbers read in place give what the variant's own conversion gives, for random
// values of every numeric type; null, absent and non-numeric variants keep their rules.
TEST(SpedCamposRapidos, NumeroDoVariantComoAConversao)
{
    quint64 semente = 0xD1B54A32D192ED03ull;
    const auto sorteio = [&]() {
        semente ^= semente << 13;
        semente ^= semente >> 7;
        semente ^= semente << 17;
        return semente;
    };
    for (int i = 0; i < 100000; ++i) {
        const quint64 a = sorteio();
        const quint64 b = sorteio();
        QVariant v;
        switch (a % 8) {
        case 0: {
            double d;
            const quint64 bits = b;
            std::memcpy(&d, &bits, sizeof d);
            v = (a >> 8) % 2 ? d : static_cast<double>(static_cast<qint64>(b % 2000001) - 1000000) / 100.0;
            break;
        }
        case 1: v = static_cast<int>(b); break;
        case 2: v = static_cast<uint>(b); break;
        case 3: v = static_cast<qlonglong>(b); break;
        case 4: v = static_cast<qulonglong>(b); break;
        case 5: {
            float f;
            const quint32 bits = static_cast<quint32>(b);
            std::memcpy(&f, &bits, sizeof f);
            v = f;
            break;
        }
        case 6: v = QVariant::fromValue(static_cast<short>(b)); break;
        default: v = QVariant::fromValue(static_cast<ushort>(b)); break;
        }
        const double esperado = v.toDouble();
        const double lido = NumeroDoVariant(v);
        if (std::isnan(esperado)) {
            ASSERT_TRUE(std::isnan(lido)) << i;
        } else {
            ASSERT_EQ(std::memcmp(&lido, &esperado, sizeof lido), 0) << i << " tipo " << v.typeName();
        }
    }
    EXPECT_EQ(NumeroDoVariant(QVariant()), 0.0);
    EXPECT_FALSE(LerNulavel(QVariant()).atribuido);
    const NumeroNulavel nulo = LerNulavel(QVariant(QMetaType::fromType<double>()));
    EXPECT_TRUE(nulo.atribuido && nulo.nulo);
    const NumeroNulavel numero = LerNulavel(QVariant(1.65));
    EXPECT_TRUE(numero.atribuido && !numero.nulo && numero.valor == 1.65);
    EXPECT_THROW(NumeroDoVariant(QVariant(QMetaType::fromType<double>())), EVORaTXTClassErro);
    EXPECT_THROW(NumeroDoVariant(QVariant(QStringLiteral("1"))), EVORaTXTClassErro);
    EXPECT_THROW(NumeroDoVariant(QVariant(true)), EVORaTXTClassErro);
}

// The per-type counts kept by packed code agree with a map of the codes' texts, for random mixes
// of codes given as text and as ASCII, codes of other lengths, blanks and accents.
TEST(SpedCamposRapidos, ContagemPorCodigoComoUmMapa)
{
    const QStringList codigos = {QStringLiteral("C170"), QStringLiteral("C100"), QStringLiteral("0000"), QStringLiteral("9900"),
                                 QStringLiteral("C17"), QStringLiteral("C1700"), QString(), QStringLiteral("C 70"),
                                 QStringLiteral("Ç170"), QStringLiteral("c170"), QStringLiteral("1001"), QStringLiteral("K010")};
    quint32 semente = 777;
    const auto sorteio = [&](quint32 n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    for (int rodada = 0; rodada < 50; ++rodada) {
        sped::ContagemRegistros c;
        QMap<QString, int> esperado;
        for (int i = 0; i < 200; ++i) {
            const QString& r = codigos.at(static_cast<qsizetype>(sorteio(static_cast<quint32>(codigos.size()))));
            const int n = static_cast<int>(sorteio(5)) - 1;
            const QByteArray ascii = r.toLatin1();
            if (sorteio(2) == 0 && QString::fromLatin1(ascii) == r)
                c.somar(ascii.constData(), n);
            else
                c.somar(r, n);
            esperado[r] += n;
        }
        for (const QString& r : codigos)
            ASSERT_EQ(c.valor(r), esperado.value(r)) << rodada << " " << r.toStdString();
        c.clear();
        for (const QString& r : codigos)
            ASSERT_EQ(c.valor(r), 0);
    }
}
