// Field-rule XML writer: rendering of every field kind, occurrence and size rules, alerts,
// the text filter, groups and indentation.
#include "testsupport/fontes.h"
#include "testsupport/juizes.h"
#include "fiscal/core/xml/gerador.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorel;

namespace {

struct Resultado {
    QString xml;
    QStringList alertas;
};

Resultado escrever(TpcnTipoCampo tipo, qint16 min, qint16 max, qint16 occ, const ValorCampo& valor,
                   const TGeradorOpcoes& opcoes = TGeradorOpcoes())
{
    TGerador g;
    g.Opcoes = opcoes;
    g.wCampo(tipo, u"X01", u"campo", min, max, occ, valor, u"Campo");
    return {g.ArquivoFormatoXML, g.ListaDeAlertas};
}

const QString kNenhum = QStringLiteral("TAG: ID:X01/campo(Campo) - Nenhum valor informado.");

} // namespace

// --- Rendering by kind --------------------------------------------------------------------------

struct CasoCampo {
    const char* nome;
    TpcnTipoCampo tipo;
    qint16 min, max, occ;
    ValorCampo valor;
    const char16_t* esperado; // XML written
    int alertas;
};

class GeradorCampo : public ::testing::TestWithParam<int> { };

TEST(TGerador, RendersEveryKindUnderItsRule)
{
    const QDateTime momento(QDate(2024, 3, 5), QTime(9, 7, 3, 500));
    const CasoCampo casos[] = {
        {"texto aparado", tcStr, 1, 60, 1, u"  Loja  ", u"<campo>Loja</campo>", 0},
        {"texto opcional em branco", tcStr, 1, 60, 0, u"   ", u"", 0},
        {"texto original não aparado", tcStrOrig, 1, 60, 1, u" a ", u"<campo>a</campo>", 0},
        {"numStr completa zeros", tcNumStr, 8, 8, 1, u"123", u"<campo>00000123</campo>", 0},
        {"inteiro zero obrigatório", tcInt, 1, 5, 1, 0, u"<campo>0</campo>", 0},
        {"inteiro zero opcional", tcInt, 1, 5, 0, 0, u"", 0},
        {"inteiro com mínimo 3", tcInt, 3, 3, 1, 7, u"<campo>007</campo>", 0},
        {"inteiro de texto", tcInt, 1, 9, 1, u" 42 ", u"<campo>42</campo>", 0},
        {"inteiro ilegível vira 0", tcInt, 1, 9, 1, u"abc", u"<campo>0</campo>", 0},
        {"inteiro fora de 32 bits", tcInt, 1, 12, 1, qint64(5000000000), u"<campo>0</campo>", 0},
        {"int64", tcInt64, 1, 12, 1, qint64(5000000000), u"<campo>5000000000</campo>", 0},
        {"data", tcDat, 10, 10, 1, QDate(2024, 3, 5), u"<campo>2024-03-05</campo>", 0},
        {"data zero opcional", tcDat, 10, 10, 0, QDate(1899, 12, 30), u"", 0},
        {"data CF-e", tcDatCFe, 8, 8, 1, QDate(2024, 3, 5), u"<campo>20240305</campo>", 0},
        {"data de vencimento", tcDatVcto, 10, 10, 1, QDate(2024, 3, 5), u"<campo>05/03/2024</campo>", 0},
        {"data e hora sem milissegundos", tcDatHor, 19, 19, 1, momento, u"<campo>2024-03-05T09:07:03</campo>", 0},
        {"data e hora CF-e", tcDatHorCFe, 14, 14, 1, momento, u"<campo>20240305090703</campo>", 0},
        {"hora", tcHor, 8, 8, 1, QTime(14, 5, 9), u"<campo>14:05:09</campo>", 0},
        {"hora CF-e", tcHorCFe, 6, 6, 1, QTime(14, 5, 9), u"<campo>140509</campo>", 0},
        {"meia-noite é vazia", tcHor, 8, 8, 0, QTime(0, 0), u"", 0},
        {"lógico", tcBoolStr, 4, 5, 1, false, u"<campo>false</campo>", 0},
        {"lógico verdadeiro", tcBoolStr, 4, 5, 1, true, u"<campo>true</campo>", 0},
        {"especial só dígitos", tcEsp, 1, 14, 1, u"0123", u"<campo>0123</campo>", 0},
        {"especial com letra", tcEsp, 1, 14, 1, u"12A", u"<campo>12A</campo>", 1},
        {"especial opcional vazio alerta", tcEsp, 1, 14, 0, u"", u"", 1},
        {"decimal 2", tcDe2, 1, 15, 1, 1234.5, u"<campo>1234.50</campo>", 0},
        {"decimal 7", tcDe7, 1, 15, 1, 3.25, u"<campo>3.2500000</campo>", 0},
        {"decimal 1", tcDe1, 1, 15, 1, 3.25, u"<campo>3.3</campo>", 0},
        {"decimal zero obrigatório", tcDe2, 1, 15, 1, 0.0, u"<campo>0.00</campo>", 0},
        {"decimal zero opcional", tcDe2, 1, 15, 0, 0.0, u"", 0},
        {"decimal ilegível", tcDe4, 1, 15, 1, u"abc", u"<campo>0.00</campo>", 0},
        {"decimal de texto", tcDe3, 1, 15, 1, u"2.5", u"<campo>2.500</campo>", 0},
        {"decimal de inteiro", tcDe2, 1, 15, 1, 12, u"<campo>12.00</campo>", 0},
    };
    for (const CasoCampo& c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = escrever(c.tipo, c.min, c.max, c.occ, c.valor);
        EXPECT_EQ(r.xml, QString::fromUtf16(c.esperado));
        EXPECT_EQ(r.alertas.size(), c.alertas) << r.alertas.join(u'\n').toStdString();
    }
}

// Decimals come from the exact decimal value: Currency exactly, doubles through their shortest
// round-trip text, rounded half away from zero.
TEST(TGerador, RoundsDecimalsHalfAwayFromZeroFromTheExactDecimal)
{
    struct Caso {
        TpcnTipoCampo tipo;
        ValorCampo valor;
        const char16_t* esperado;
    };
    const Caso casos[] = {
        {tcDe2, 1.005, u"1.01"}, // binary 1.00499999999999989...
        {tcDe2, 2.675, u"2.68"},
        {tcDe2, -2.345, u"-2.35"},
        {tcDe2, 0.125, u"0.13"},
        {tcDe3, 1.0005, u"1.001"},
        {tcDe2, -0.004, u"0.00"}, // no sign on a value that rounds to zero
        {tcDe2, 999.995, u"1000.00"}, // carry through the integer part
        {tcDe10, 0.1, u"0.1000000000"},
        {tcDe10, 1e-7, u"0.0000001000"},
        {tcDe10, 0.12345678905, u"0.1234567891"},
        {tcDe2, 1e20, u"100000000000000000000.00"},
        {tcDe4, 0.1 + 0.2, u"0.3000"}, // 0.30000000000000004
        {tcDe4, -0.0, u"0.0000"},
        {tcDe2, -1.5, u"-1.50"},
        {tcDe1, -7.0, u"-7.0"},
        {tcDe10, 28147.4976710655, u"28147.4976710655"}, // just under 2^48 ten-billionths
        {tcDe10, 28147.4976710656, u"28147.4976710656"},
        {tcDe10, -123.45, u"-123.4500000000"},
        {tcDe4, 123456789.1234, u"123456789.1234"},
        {tcDe2, 0.015, u"0.02"}, // binary 0.01499999999999999944...
        {tcDe4, Currency::fromRaw(123456), u"12.3456"},
        {tcDe2, Currency::fromRaw(123450), u"12.35"},
        {tcDe2, Currency::fromRaw(-123450), u"-12.35"},
        {tcDe2, Currency::fromRaw(-49), u"0.00"},
        {tcDe3, Currency::fromRaw(99995), u"10.000"},
        {tcDe8, Currency::fromRaw(15), u"0.00150000"},
        {tcDe10, Currency::fromRaw(-1), u"-0.0001000000"},
        {tcDe2, Currency::fromRaw(9223372036854775807LL), u"922337203685477.58"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.esperado).toStdString());
        const Resultado r = escrever(c.tipo, 1, 30, 1, c.valor);
        EXPECT_EQ(r.xml, u"<campo>" + QString::fromUtf16(c.esperado) + u"</campo>");
    }
}

TEST(TGerador, MoneyRoundsAsTheDecimalTextOfTheSameValue)
{
    // Money is rounded in integers; the decimal-text route of doubles is the reference, exact for
    // amounts of up to fifteen digits. Values ending in 5, 50 and 500 put the ties at every place.
    std::mt19937_64 aleatorio(107);
    std::vector<qint64> valores = {0, 1, -1, 4, 5, -5, 49, 50, -50, 4999, 5000, -5000, 9999, 99995, -99995,
                                   999999999999995LL, -999999999999995LL};
    for (int i = 0; i < 4000; ++i) {
        qint64 v = static_cast<qint64>(aleatorio() % 1000000000000000ULL) / static_cast<qint64>(1 + aleatorio() % 100000);
        if (i % 3 == 0) v = v / 10 * 10 + 5;
        if (i % 7 == 0) v = v / 1000 * 1000 + 500;
        valores.push_back(i % 2 ? -v : v);
    }
    for (const qint64 raw : valores)
        for (const int casas : {0, 1, 2, 3, 4, 5, 8, 10})
            for (const QChar separador : {QChar(u'.'), QChar(u',')}) {
                QString moeda, real;
                gerador_detalhe::formatarMoeda(moeda, raw, casas, separador);
                ASSERT_TRUE(gerador_detalhe::formatarReal(real, static_cast<double>(raw) / 10000.0, casas, separador));
                ASSERT_EQ(moeda, real) << raw << " com " << casas << " casas";
            }
}

TEST(TGerador, DecimalBoundsCoverTheSeparatorUnlessDecimalsAreSuppressed)
{
    // 1 to 15 digits: 16 characters with the separator are accepted, 17 are not.
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, Currency::fromRaw(123456789012345000LL)).alertas.size(), 1); // 17 characters
    EXPECT_TRUE(escrever(tcDe2, 1, 15, 1, 1234567890123.45).alertas.isEmpty()); // 16 characters
    const Resultado longo = escrever(tcDe2, 1, 15, 1, 12345678901234.5); // 17 characters
    ASSERT_EQ(longo.alertas.size(), 1);
    EXPECT_EQ(longo.alertas[0],
              u"TAG: ID:X01/campo(Campo) - Tamanho maior que o máximo permitido [12345678901234.5].");
    EXPECT_EQ(longo.xml, u"<campo>12345678901234.50</campo>");

    TGeradorOpcoes o;
    o.SuprimirDecimais = true;
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, 1234.0, o).xml, u"<campo>1234</campo>");
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, Currency::fromRaw(12340000), o).xml, u"<campo>1234</campo>");
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, 1234.5, o).xml, u"<campo>1234.50</campo>");
    // The same whole value given as text is written the same way, never as 0.
    for (const char* t : {"1234.0", "1234", " 1234.00 ", "-7.0"}) {
        const QString esperado = QString::fromLatin1(t).trimmed().section(u'.', 0, 0);
        EXPECT_EQ(escrever(tcDe2, 1, 15, 1, QString::fromLatin1(t), o).xml,
                  QString(u"<campo>" + esperado + u"</campo>"))
            << t;
    }
    // The bounds stay 1 to 15: 16 characters are too many.
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, 1234567890123.45, o).alertas.size(), 1);
    // Padding to the (raised) minimum.
    EXPECT_EQ(escrever(tcDe2, 6, 15, 1, 1.5).xml, u"<campo>0001.50</campo>");

    o = TGeradorOpcoes();
    o.DecimalChar = u',';
    EXPECT_EQ(escrever(tcDe3, 1, 15, 1, 2.5, o).xml, u"<campo>2,500</campo>");
}

// --- Occurrence, size and alerts ----------------------------------------------------------------

TEST(TGerador, RequiredEmptyFieldIsWrittenShortAndAlertsWithoutValue)
{
    Resultado r = escrever(tcStr, 1, 60, 1, u"   ");
    EXPECT_EQ(r.xml, u"<campo/>");
    EXPECT_EQ(r.alertas, QStringList {kNenhum});

    TGeradorOpcoes o;
    o.TagVaziaNoFormatoResumido = false;
    EXPECT_EQ(escrever(tcStr, 1, 60, 1, u"", o).xml, u"<campo></campo>");
    // Minimum 0: written empty, no alert.
    r = escrever(tcStr, 0, 60, 1, u"");
    EXPECT_EQ(r.xml, u"<campo/>");
    EXPECT_TRUE(r.alertas.isEmpty());
    // Negative occurrence: nothing at all, not even for a broken value.
    r = escrever(tcEsp, 1, 2, -1, u"abcdef");
    EXPECT_TRUE(r.xml.isEmpty());
    EXPECT_TRUE(r.alertas.isEmpty());
}

TEST(TGerador, SizeAlertsCarryTheValueAndTheFieldIsStillWritten)
{
    const QString texto(61, u'a');
    Resultado r = escrever(tcStr, 1, 60, 1, texto);
    EXPECT_EQ(r.xml, u"<campo>" + texto + u"</campo>");
    ASSERT_EQ(r.alertas.size(), 1);
    EXPECT_EQ(r.alertas[0], u"TAG: ID:X01/campo(Campo) - Tamanho maior que o máximo permitido [" + texto + u"].");

    r = escrever(tcStr, 3, 60, 0, u"ab");
    EXPECT_EQ(r.alertas, QStringList {u"TAG: ID:X01/campo(Campo) - Tamanho menor que o mínimo permitido [ab]."_qs});
    // Integers and decimals are never "empty" when required.
    EXPECT_TRUE(escrever(tcInt, 1, 3, 1, 0).alertas.isEmpty());
    EXPECT_TRUE(escrever(tcDe2, 1, 13, 1, 0.0).alertas.isEmpty());
    // tcEsp: the content alert comes first, then the rule alert.
    r = escrever(tcEsp, 14, 14, 1, u"");
    EXPECT_EQ(r.alertas, (QStringList {u"TAG: ID:X01/campo(Campo) - Conteúdo inválido."_qs, kNenhum}));
}

TEST(TGerador, AlertLinesFollowTheTemplateAndThePathOfOpenGroups)
{
    TGerador g;
    g.wGrupo(u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo(u"emit", u"C01");
    g.wCampo(tcStr, u" C03 ", u"xNome", 2, 60, 1, u"", u" Razão Social ");
    ASSERT_EQ(g.ListaDeAlertas.size(), 1);
    EXPECT_EQ(g.ListaDeAlertas[0],
              u"TAG:<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><emit> ID:C03/xNome(Razão Social) - Nenhum valor informado.");
    EXPECT_EQ(g.IDNivel, u"C01");

    g.Opcoes.FormatoAlerta = QStringLiteral("%MSG% em %TAG% (%ID%): %DESCRICAO% @%TAGNIVEL%");
    g.wAlerta(u"C02", u"CNPJ", u"CNPJ", u"Conteúdo inválido");
    g.wAlerta(u"C02", u"CNPJ", u"CNPJ", u"   "); // blank message adds nothing
    ASSERT_EQ(g.ListaDeAlertas.size(), 2);
    EXPECT_EQ(g.ListaDeAlertas[1],
              u"Conteúdo inválido em CNPJ (C02): CNPJ @<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><emit>");
}

TEST(TGerador, SomenteValidarGivesTheSameAlertsAndNoXml)
{
    auto rodar = [](bool somenteValidar) {
        TGerador g;
        g.Opcoes.SomenteValidar = somenteValidar;
        g.wCampo(tcStr, u"A", u"a", 1, 3, 1, u"abcd");
        g.wCampo(tcStr, u"B", u"b", 1, 3, 1, u"");
        g.wCampo(tcEsp, u"C", u"c", 1, 3, 0, u"x");
        g.wCampoCNPJCPF(u"D1", u"D2", u"123");
        return g;
    };
    const TGerador normal = rodar(false);
    const TGerador validar = rodar(true);
    EXPECT_FALSE(normal.ArquivoFormatoXML.isEmpty());
    EXPECT_TRUE(validar.ArquivoFormatoXML.isEmpty());
    EXPECT_EQ(normal.ListaDeAlertas, validar.ListaDeAlertas);
    EXPECT_EQ(normal.ListaDeAlertas.size(), 4);
}

// --- CNPJ and CPF --------------------------------------------------------------------------------

TEST(TGerador, CnpjCpfPicksTheElementByLengthAndChecksDigits)
{
    {
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"111.444.777-35");
        EXPECT_EQ(g.ArquivoFormatoXML, u"<CPF>11144477735</CPF>");
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    }
    {
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"11.222.333/0001-81");
        EXPECT_EQ(g.ArquivoFormatoXML, u"<CNPJ>11222333000181</CNPJ>");
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    }
    { // 12 digits, padded to 14: a CNPJ whose digits do not check.
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"123456789012");
        EXPECT_EQ(g.ArquivoFormatoXML, u"<CNPJ>00123456789012</CNPJ>");
        EXPECT_EQ(g.ListaDeAlertas, QStringList {u"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido."_qs});
    }
    { // 12 digits without padding: written as they are, plus the length alert.
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"123456789012", true, false);
        EXPECT_EQ(g.ArquivoFormatoXML, u"<CNPJ>123456789012</CNPJ>");
        EXPECT_EQ(g.ListaDeAlertas, (QStringList {u"TAG: ID:C02/CNPJ(CNPJ) - Conteúdo inválido."_qs, u"TAG: ID:C02-C02a/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."_qs}));
    }
    { // A short CPF is padded to 11 and checked.
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"123");
        EXPECT_EQ(g.ArquivoFormatoXML, u"<CPF>00000000123</CPF>");
        EXPECT_EQ(g.ListaDeAlertas, QStringList {u"TAG: ID:C02a/CPF(CPF) - Conteúdo inválido."_qs});
    }
    { // Empty and optional: nothing written, nothing to say.
        TGerador g;
        g.wCampoCNPJCPF(u"C02", u"C02a", u"", false);
        EXPECT_TRUE(g.ArquivoFormatoXML.isEmpty());
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    }
}

TEST(TGerador, CnpjOfAPartyDependsOnItsCountry)
{
    TGerador g;
    g.wCampoCNPJ(u"E02", u"11.222.333/0001-81", 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, u"<CNPJ>11222333000181</CNPJ>");
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());

    TGerador estrangeiro;
    estrangeiro.wCampoCNPJ(u"E02", u"123", 1600, true);
    estrangeiro.wCampoCPF(u"E03", u"123", 1600, false);
    EXPECT_EQ(estrangeiro.ArquivoFormatoXML, u"<CNPJ/><CPF/>");
    EXPECT_TRUE(estrangeiro.ListaDeAlertas.isEmpty());

    TGerador vazio; // Brazil, empty and optional: not written, but the number is invalid.
    vazio.wCampoCNPJ(u"E02", u"", 1058, false);
    EXPECT_TRUE(vazio.ArquivoFormatoXML.isEmpty());
    ASSERT_FALSE(vazio.ListaDeAlertas.isEmpty());
    for (const QString& a : vazio.ListaDeAlertas)
        EXPECT_TRUE(a.contains(u"Conteúdo inválido")) << a.toStdString();

    TGerador cpf;
    cpf.wCampoCPF(u"E03", u"111.444.777-36", 1058, true);
    EXPECT_EQ(cpf.ArquivoFormatoXML, u"<CPF>11144477736</CPF>");
    EXPECT_EQ(cpf.ListaDeAlertas, QStringList {u"TAG: ID:E03/CPF(CPF) - Conteúdo inválido."_qs});
}

// --- Text filter ------------------------------------------------------------------------------------

TEST(TGerador, TextFilterUnaccentsEscapesAndCollapsesBlanks)
{
    Resultado r = escrever(tcStr, 1, 200, 1, u"Pão & Café   <Ação> \"Zé\" d'Água ÀÉÎÕÜÇÑ ×÷Øß");
    EXPECT_EQ(r.xml, u"<campo>Pao &amp; Cafe &lt;Acao&gt; &quot;Ze&quot; d&#39;Agua AEIOUCN x/0B</campo>");

    // Characters outside printable ASCII become blanks (then collapse); tabs too.
    EXPECT_EQ(FiltrarTextoXML(true, u"a\tb€c\u0001d ™ e"_qs), u"a b c d e");
    // Without unaccenting, Windows-1252 letters stay and characters outside it are lost.
    EXPECT_EQ(FiltrarTextoXML(true, u"Ação €5 ő"_qs, false), u"Ação €5 ?");
    // Line breaks become the replacement text, after CR LF and CR are made line feeds.
    EXPECT_EQ(FiltrarTextoXML(true, u"linha 1\r\nlinha 2\rlinha 3\n"_qs, true, true, u";"_qs), u"linha 1;linha 2;linha 3;");
    EXPECT_EQ(FiltrarTextoXML(true, u"a\nb"_qs, true, true, u""_qs), u"ab");
    EXPECT_EQ(FiltrarTextoXML(true, u" a\nb "_qs, true, true, u"\n"_qs), u"a\nb");
    EXPECT_EQ(FiltrarTextoXML(true, u"a\nb"_qs, true, false), u"a\nb");
    // A blank text is not touched by the line-break replacement.
    EXPECT_EQ(FiltrarTextoXML(true, u"\n"_qs, true, true, u";"_qs), u"");
    // Keeping blanks.
    EXPECT_EQ(FiltrarTextoXML(false, u"a   b"_qs), u"a   b");

    // ParseTextoXML off writes the content as given.
    TGerador g;
    g.wCampo(tcStr, u"X", u"x", 0, 50, 1, u"<b>já</b>", u"", false);
    EXPECT_EQ(g.ArquivoFormatoXML, u"<x><b>já</b></x>");
    // The writer's line-break text.
    TGerador q;
    q.Opcoes.QuebraLinha = QStringLiteral(";");
    q.wCampo(tcStr, u"Z", u"infCpl", 0, 500, 1, u"primeira\r\nsegunda");
    EXPECT_EQ(q.ArquivoFormatoXML, u"<infCpl>primeira;segunda</infCpl>");
}

// The filter's quick test (eight characters at a time) agrees with the filter itself: a text is
// "simple" exactly when filtering leaves it as it is, whatever character sits at whatever place
// of the first blocks, in texts shorter than a block (four to seven characters go as one block of
// their first four and last four), of whole blocks and ending in part of one (whose last characters
// are looked at again with the block that ends the text).
TEST(TGerador, PlainTextTestAgreesWithTheFilterAtEveryPlace)
{
    const QString inteira = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const char16_t estranhos[] = {u'&', u'<', u'>', u'"', u'\'', u' ', u'\t', u'\n', 0x7F, 0x1F, u'~', u'!', u'é', 0x20AC, 0xD83D};
    for (const qsizetype tamanho : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 19, 20}) {
        const QString base = inteira.left(tamanho);
        for (const bool retirar : {true, false}) {
            for (const char16_t c : estranhos) {
                for (qsizetype i = 0; i < base.size(); ++i) {
                    QString t = base;
                    t[i] = QChar(c);
                    EXPECT_EQ(gerador_detalhe::textoSimples(t, retirar), FiltrarTextoXML(retirar, t) == t)
                        << "caractere " << int(c) << " na posição " << i << " de " << tamanho;
                }
            }
            // Two blanks side by side, on either side of a block's edge too; blanks one apart.
            for (qsizetype i = 1; i + 2 < base.size(); ++i) {
                QString t = base;
                t[i] = t[i + 1] = u' ';
                EXPECT_EQ(gerador_detalhe::textoSimples(t, retirar), FiltrarTextoXML(retirar, t) == t)
                    << "brancos em " << i << " de " << tamanho;
                t = base;
                t[i] = u' ';
                if (i + 2 < base.size() - 1) t[i + 2] = u' ';
                EXPECT_TRUE(gerador_detalhe::textoSimples(t, retirar)) << "brancos separados em " << i << " de " << tamanho;
            }
        }
    }
}

// Optional fields with nothing to write are left out before any work; what comes of them must be
// what the whole rule gives: nothing written, and an alert only where the text of zero breaks the
// field's size.
TEST(TGerador, OptionalEmptyFieldsAreLeftOutWithTheSameAlerts)
{
    struct Caso {
        TpcnTipoCampo tipo;
        qint16 min, max;
        ValorCampo valor;
        int alertas;
    };
    const Caso casos[] = {
        {tcStr, 1, 60, QString(), 0},
        {tcStrOrig, 3, 60, u"", 0},
        {tcStr, 3, 60, ValorCampo(), 0},
        {tcStr, 1, 60, u"   ", 0}, // blanks alone: trimmed to nothing by the rule itself
        {tcDe2, 1, 15, Currency(), 0},
        {tcDe2, 6, 15, Currency(), 0}, // "0.00" padded to the minimum, still nothing to write
        {tcDe2, 1, 2, Currency(), 1}, // "0.00" is longer than the field allows
        {tcDe4, 1, 4, Currency(), 1},
        {tcDe10, 1, 11, Currency(), 0},
        {tcDe1, 1, 1, Currency(), 1},
    };
    for (const Caso& c : casos) {
        const Resultado r = escrever(c.tipo, c.min, c.max, 0, c.valor);
        EXPECT_TRUE(r.xml.isEmpty()) << c.tipo << ' ' << c.min << ' ' << c.max;
        EXPECT_EQ(r.alertas.size(), c.alertas) << c.tipo << ' ' << c.min << ' ' << c.max;
    }
    // Zero money with decimals suppressed goes the whole way: "0" fits, nothing is written.
    TGeradorOpcoes o;
    o.SuprimirDecimais = true;
    EXPECT_TRUE(escrever(tcDe2, 1, 15, 0, Currency(), o).xml.isEmpty());
    // Required, the same values are written.
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, Currency()).xml, u"<campo>0.00</campo>");
    EXPECT_EQ(escrever(tcStr, 0, 60, 1, QString()).xml, u"<campo/>");
}

// --- Groups, prefix, indentation ---------------------------------------------------------------------

TEST(TGerador, GroupsKeepThePathAndIndentation)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    g.wGrupo(u"NFe");
    g.wGrupo(u"infNFe versao=\"4.00\"");
    g.wCampo(tcStr, u"B01", u"natOp", 1, 60, 1, u"Venda");
    g.wCampo(tcStr, u"B02", u"vazio", 0, 60, 1, u"", u"", true, u"a=\"1\"");
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.wCampo(tcStr, u"B03", u"vazio", 0, 60, 1, u"", u"", true, u"a=\"1\"");
    g.wGrupo(u"/infNFe");
    g.wGrupo(u"/NFe");
    EXPECT_EQ(g.ArquivoFormatoXML,
              u"<NFe>\r\n"
              u"   <infNFe versao=\"4.00\">\r\n"
              u"      <natOp>Venda</natOp>\r\n"
              u"      <vazio a=\"1\"/>\r\n"
              u"      <vazio a=\"1\"></vazio>\r\n"
              u"   </infNFe>\r\n"
              u"</NFe>\r\n");
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
    // The group whose opening tag carried attributes stays in the path.
    EXPECT_EQ(g.TagNivel(), u"<infNFe versao=\"4.00\">");
}

TEST(TGerador, ItemGroupsAreCutFromThePathAndIgnoredTagsStayOut)
{
    TGerador g;
    g.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    g.wGrupo(u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo(u"infNFe versao=\"4.00\" Id=\"NFe1\"");
    EXPECT_EQ(g.TagNivel(), u"");
    g.wGrupo(u"det nItem=\"1\"");
    g.wGrupo(u"prod");
    EXPECT_EQ(g.TagNivel(), u"<det nItem=\"1\"><prod>");
    g.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1, u"");
    EXPECT_EQ(g.ListaDeAlertas.last(), u"TAG:<det nItem=\"1\"><prod> ID:I04/xProd() - Nenhum valor informado.");
    g.wGrupo(u"/prod");
    EXPECT_EQ(g.TagNivel(), u"<det nItem=\"1\">");
    g.wGrupo(u"/det");
    EXPECT_EQ(g.TagNivel(), u"");

    g.IgnorarTagIdentacao = QStringLiteral("|pag|");
    const int antes = g.Opcoes.NivelIdentacao;
    g.wGrupo(u"pag");
    EXPECT_EQ(g.Opcoes.NivelIdentacao, antes); // down one for the list, up one for the opening
}

TEST(TGerador, ClosingAGroupCutsTheFirstWholeNameOfThePath)
{
    TGerador g;
    g.IgnorarTagNivel = QStringLiteral("|NFe xmlns|obsCont|");
    // A name that only begins like an ignored entry stays in the path.
    g.wGrupo(u"NFref");
    g.wGrupo(u"ICMSTot");
    g.wGrupo(u"ICMS");
    g.wGrupo(u"vol esp=\"1\"");
    g.wGrupo(u"vol");
    g.wGrupo(u"ICMS");
    EXPECT_EQ(g.TagNivel(), u"<NFref><ICMSTot><ICMS><vol esp=\"1\"><vol><ICMS>");
    // Not the longer name that holds it, nor the tag carrying attributes: the first whole "<name>".
    g.wGrupo(u"/ICMS");
    EXPECT_EQ(g.TagNivel(), u"<NFref><ICMSTot><vol esp=\"1\"><vol><ICMS>");
    g.wGrupo(u"/vol");
    EXPECT_EQ(g.TagNivel(), u"<NFref><ICMSTot><vol esp=\"1\"><ICMS>");
    g.wGrupo(u"/Tot");
    EXPECT_EQ(g.TagNivel(), u"<NFref><ICMSTot><vol esp=\"1\"><ICMS>");
    g.wGrupo(u"/ICMSTot");
    g.wGrupo(u"/ICMS");
    g.wGrupo(u"/NFref");
    EXPECT_EQ(g.TagNivel(), u"<vol esp=\"1\">");
    EXPECT_EQ(g.ArquivoFormatoXML,
              u"<NFref><ICMSTot><ICMS><vol esp=\"1\"><vol><ICMS></ICMS></vol></Tot></ICMSTot></ICMS></NFref>");
}

// The first whole "<name>" of the path goes, wherever its '<' falls: behind groups with long
// attributes, at the end of the path, beside names of the same length that differ in one character.
TEST(TGerador, ClosingAGroupFindsItsNameAnywhereInThePath)
{
    struct Caso {
        std::vector<const char16_t*> abertos;
        const char16_t* fechado;
        const char16_t* caminho; // after the group is closed
    };
    const Caso casos[] = {
        {{u"ICMS10", u"ICMS20"}, u"/ICMS20", u"<ICMS10>"},
        {{u"ICMS20", u"ICMS10"}, u"/ICMS20", u"<ICMS10>"},
        {{u"xICMS", u"ICMSx", u"ICMS"}, u"/ICMS", u"<xICMS><ICMSx>"},
        {{u"a"}, u"/a", u""},
        {{u"b", u"a"}, u"/a", u"<b>"},
        {{u"abcdef", u"xy"}, u"/xy", u"<abcdef>"},
        {{u"abcdefg", u"xy"}, u"/xy", u"<abcdefg>"},
        {{u"abcdefgh", u"xy", u"z"}, u"/xy", u"<abcdefgh><z>"},
        {{u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"", u"infNFe versao=\"4.00\" Id=\"NFe3520\"",
          u"emit", u"enderEmit"},
         u"/enderEmit",
         u"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe3520\"><emit>"},
        {{u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"", u"emit", u"enderEmit"}, u"/emit", u"<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><enderEmit>"},
        {{u"total", u"ICMSTot"}, u"/ICMSTo", u"<total><ICMSTot>"},
        {{u"total", u"ICMSTot"}, u"/CMSTot", u"<total><ICMSTot>"},
    };
    for (const Caso& c : casos) {
        TGerador g;
        for (const char16_t* t : c.abertos)
            g.wGrupo(t);
        g.wGrupo(c.fechado);
        EXPECT_EQ(g.TagNivel(), QStringView(c.caminho)) << QString::fromUtf16(c.fechado).toStdString();
    }
}

// The lists of ignored tags are parsed once and kept: a list replaced by another of the same
// length, or changed through the writer's own copy, is read again (the groups noted before it under
// the list they were noted under); entries starting beyond ASCII, and tags sharing only their first
// character with an entry, are told apart as before.
TEST(TGerador, IgnoredTagListsAreReadAgainWhenTheyChange)
{
    // The path asked for before the list changes, and only after it (the groups noted under the
    // first list are read under it all the same).
    for (const bool antes : {true, false}) {
        TGerador g;
        g.IgnorarTagNivel = QStringLiteral("|abc|");
        g.wGrupo(u"abc");
        g.wGrupo(u"xyz");
        if (antes) {
            EXPECT_EQ(g.TagNivel(), u"<xyz>");
        }
        g.IgnorarTagNivel = QStringLiteral("|xyz|");
        g.wGrupo(u"abc");
        g.wGrupo(u"xyz");
        EXPECT_EQ(g.TagNivel(), u"<xyz><abc>") << antes;
    }

    TGerador h;
    h.IgnorarTagNivel = QString::fromLatin1("|qq|");
    h.wGrupo(u"qq");
    h.IgnorarTagNivel[1] = u'r'; // same buffer size, other text
    h.wGrupo(u"rq");
    h.wGrupo(u"qq");
    EXPECT_EQ(h.TagNivel(), u"<qq>");

    TGerador k;
    k.IgnorarTagNivel = QStringLiteral("|?xml|observ|ação|");
    for (const char16_t* tag : {u"?xml version=\"1.0\"", u"observacao", u"ação x", u"?x", u"obs", u"açúcar", u"/observ"})
        k.wGrupo(tag);
    EXPECT_EQ(k.TagNivel(), u"<?x><obs><açúcar>");
}

// The path is worked out from the groups noted only when it is asked for: a copy keeps the path as
// it stood, a text emptied from outside keeps the path (only DefinirTagNivel starts another).
TEST(TGerador, ThePathWorkedOutLaterIsThePathOfEachStep)
{
    TGerador h;
    h.wGrupo(u"NFe");
    h.wGrupo(u"det nItem=\"1\"");
    h.wGrupo(u"prod");
    const CaminhoDeGrupos noProduto = h.Caminho();
    h.wGrupo(u"/prod");
    h.wGrupo(u"/det");
    h.wGrupo(u"total");
    EXPECT_EQ(noProduto.Texto(), u"<NFe><det nItem=\"1\"><prod>");
    EXPECT_EQ(h.TagNivel(), u"<NFe><total>");
    TGerador k;
    k.DefinirCaminho(noProduto);
    k.wGrupo(u"/prod");
    EXPECT_EQ(k.TagNivel(), u"<NFe><det nItem=\"1\">");
    EXPECT_EQ(noProduto.Texto(), u"<NFe><det nItem=\"1\"><prod>");

    TGerador m;
    m.wGrupo(u"a");
    m.ArquivoFormatoXML.resize(0);
    m.wGrupo(u"b");
    EXPECT_EQ(m.TagNivel(), u"<a><b>");
    m.wGrupo(u"c");
    m.DefinirTagNivel({});
    m.wGrupo(u"d");
    EXPECT_EQ(m.TagNivel(), u"<d>");
}

// Text is written in place only into the writer's own buffer: a copy taken while writing keeps its
// text. The text stays terminated for whoever reads it as UTF-16, the path too after a group is cut.
TEST(TGerador, CopiesTakenWhileWritingKeepTheirTextAndTheTextStaysTerminated)
{
    TGerador g;
    g.ArquivoFormatoXML = QString(64, u'z');
    g.ArquivoFormatoXML.resize(0);
    {
        QString sala(64, u'z');
        sala.resize(0);
        g.DefinirTagNivel(sala);
    }
    g.wGrupo(u"a");
    EXPECT_EQ(g.ArquivoFormatoXML.utf16()[3], u'\0');
    EXPECT_EQ(g.TagNivel().utf16()[3], u'\0');
    const QString copia = g.ArquivoFormatoXML;
    const QString caminho = g.TagNivel();
    g.wGrupo(u"b");
    g.wCampo(tcStr, u"X", u"c", 0, 10, 1, u"texto");
    EXPECT_EQ(g.ArquivoFormatoXML.utf16()[g.ArquivoFormatoXML.size()], u'\0');
    EXPECT_EQ(g.TagNivel().utf16()[g.TagNivel().size()], u'\0');
    const QString caminhoAberto = g.TagNivel(); // shared when the group is cut from the path
    g.wGrupo(u"/a");
    EXPECT_EQ(caminhoAberto, u"<a><b>");
    EXPECT_EQ(g.TagNivel(), u"<b>");
    EXPECT_EQ(g.TagNivel().utf16()[g.TagNivel().size()], u'\0');
    g.wGrupo(u"/b");
    EXPECT_EQ(g.TagNivel(), u"");
    EXPECT_EQ(g.TagNivel().utf16()[0], u'\0');
    EXPECT_EQ(copia, u"<a>");
    EXPECT_EQ(caminho, u"<a>");
    EXPECT_EQ(g.ArquivoFormatoXML, u"<a><b><c>texto</c></a></b>");
    EXPECT_EQ(g.ArquivoFormatoXML.utf16()[g.ArquivoFormatoXML.size()], u'\0');

    // Past the room of the buffer, field after field.
    TGerador h;
    QString esperado;
    for (int i = 0; i < 200; ++i) {
        const QString valor = QString(i % 23, u'v');
        h.wCampo(tcStr, u"X", u"f", 0, 30, 1, valor);
        esperado += valor.isEmpty() ? QStringLiteral("<f/>") : QStringLiteral("<f>") + valor + QStringLiteral("</f>");
    }
    EXPECT_EQ(h.ArquivoFormatoXML, esperado);
}

TEST(TGerador, PrefixGoesBeforeEveryTag)
{
    TGerador g;
    g.Prefixo = QStringLiteral("ns:");
    g.wGrupo(u"grupo");
    g.wCampo(tcInt, u"A", u"n", 1, 2, 1, 5);
    g.wCampo(tcStr, u"B", u"v", 1, 2, 1, u"");
    g.wGrupo(u"/grupo");
    EXPECT_EQ(g.ArquivoFormatoXML, u"<ns:grupo><ns:n>5</ns:n><ns:v/></ns:grupo>");
    EXPECT_EQ(g.ListaDeAlertas, QStringList {u"TAG:<ns:grupo> ID:B/ns:v() - Nenhum valor informado."_qs});
}

TEST(TGerador, TextAndFileOutput)
{
    TGerador g;
    g.wTexto(u"<protNFe versao=\"4.00\">já</protNFe>");
    g.wTexto("<x/>");
    EXPECT_EQ(g.ArquivoFormatoXML, u"<protNFe versao=\"4.00\">já</protNFe><x/>");

    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("saida.xml"));
    EXPECT_TRUE(g.SalvarArquivo(caminho, fgXML));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<protNFe versao=\"4.00\">j\xE1</protNFe><x/>\r\n"));
}

TEST(TGerador, ValuesFromVariants)
{
    EXPECT_EQ(escrever(tcDe2, 1, 15, 1, QVariant(2.675)).xml, u"<campo>2.68</campo>");
    EXPECT_EQ(escrever(tcDe4, 1, 15, 1, QVariant::fromValue(Currency::fromRaw(12345))).xml, u"<campo>1.2345</campo>");
    EXPECT_EQ(escrever(tcInt, 1, 15, 1, QVariant(42)).xml, u"<campo>42</campo>");
    EXPECT_EQ(escrever(tcStr, 1, 15, 1, QVariant(QStringLiteral("ok"))).xml, u"<campo>ok</campo>");
    EXPECT_EQ(escrever(tcDat, 1, 15, 1, QVariant(QDate(2020, 1, 2))).xml, u"<campo>2020-01-02</campo>");
    EXPECT_EQ(escrever(tcStr, 0, 15, 0, QVariant()).xml, u"");
    // A date-time is written from its own fields, never converted between zones.
    const QDateTime utc(QDate(2020, 1, 2), QTime(23, 30, 0), Qt::UTC);
    EXPECT_EQ(escrever(tcDatHor, 1, 30, 1, utc).xml, u"<campo>2020-01-02T23:30:00</campo>");
}

// --- Output judged by the official schemas --------------------------------------------------------

namespace {
QString compartilhado()
{
    return caminhoFonte();
}

// Runs xmllint against a schema of the NF-e package; returns its messages when it refuses.
QString validarEsquema(const QString& xml, const QString& esquema)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml.toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
             compartilhado() + u"/fixtures/schemas/nfe/" + esquema, arquivo});
    if (!p.waitForFinished(60000)) return QStringLiteral("xmllint não terminou");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}
} // namespace

TEST(TGerador, MessagesWrittenFieldByFieldPassTheOfficialSchemas)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) QUOREL_JUIZ_AUSENTE() << "xmllint ausente";
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    {
        TGerador g;
        g.wTexto(declaracao);
        g.wGrupo(u"consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"");
        g.wCampo(tcInt, u"FP03", u"tpAmb", 1, 1, 1, 2, u"Identificação do Ambiente");
        g.wCampo(tcInt, u"FP04", u"cUF", 2, 2, 1, 35, u"Código da UF");
        g.wCampo(tcStr, u"FP05", u"xServ", 6, 6, 1, u"STATUS", u"Serviço solicitado");
        g.wGrupo(u"/consStatServ");
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
        EXPECT_EQ(validarEsquema(g.ArquivoFormatoXML, QStringLiteral("consStatServ_v4.00.xsd")), QString());
    }
    {
        TGerador g;
        g.Opcoes.IdentarXML = true;
        g.wTexto(declaracao);
        g.wGrupo(u"consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"");
        g.wCampo(tcInt, u"EP03", u"tpAmb", 1, 1, 1, 2);
        g.wCampo(tcStr, u"EP04", u"xServ", 9, 9, 1, u"CONSULTAR");
        g.wCampo(tcEsp, u"EP05", u"chNFe", 44, 44, 1, u"35180834128745000152550010000474281920007498");
        g.wGrupo(u"/consSitNFe");
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
        EXPECT_EQ(validarEsquema(g.ArquivoFormatoXML, QStringLiteral("consSitNFe_v4.00.xsd")), QString());
    }
    {
        TGerador g;
        g.wTexto(declaracao);
        g.wGrupo(u"distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"");
        g.wCampo(tcInt, u"A03", u"tpAmb", 1, 1, 1, 2);
        g.wCampo(tcInt, u"A04", u"cUFAutor", 2, 2, 1, 35);
        g.wCampoCNPJCPF(u"A05", u"A06", u"11.222.333/0001-81");
        g.wGrupo(u"distNSU");
        g.wCampo(tcNumStr, u"A08", u"ultNSU", 15, 15, 1, u"123");
        g.wGrupo(u"/distNSU");
        g.wGrupo(u"/distDFeInt");
        EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
        EXPECT_TRUE(g.ArquivoFormatoXML.contains(u"<ultNSU>000000000000123</ultNSU>"));
        EXPECT_EQ(validarEsquema(g.ArquivoFormatoXML, QStringLiteral("distDFeInt_v1.01.xsd")), QString());
    }
}
