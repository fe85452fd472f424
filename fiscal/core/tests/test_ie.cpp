// State registrations: every state's form is rebuilt here from its published
// description (characters and weights read from the left of the number), so
// the check is judged by a second, independent reading of the rules.
#include "fiscal/core/xml/validador.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

using namespace quorel::fiscal;

namespace {

// Decodes the literal as UTF-8, so accented text such as "inválida" compares equal to the
// validator's messages.
QString S(const char* s) { return QString::fromUtf8(s); }

// How one check digit is worked out. In calcular, A, B and C choose what is done to the weighted
// sum, and E chooses modulo minus remainder; without E the remainder itself is the digit, so D
// needs no test of its own.
struct Digito {
    const char* rotina = ""; // letters A, B, C, D, E
    int modulo = 0;
    // Must be as long as the form's position list, because calcular indexes it without a bounds
    // check. A check digit has weight 0 in its own row, so its current value does not enter its
    // own sum.
    std::vector<int> pesos; // one per position from the left; 0 = not weighed
};

// One accepted layout of a state's number. A state with two layouts has two entries with the same
// uf, told apart by length.
struct FormaIE {
    const char* uf;
    // Rule of each position from the left: "d" any digit, "X"/"Y" check
    // digits, otherwise the rule text ("0", "7,8", "1-9", "P").
    std::vector<const char*> posicoes;
    Digito x;
    Digito y;
    // Digit used when the calculation gives 11, which happens with modulus 11 and routine E when
    // the remainder is 0. PE's 14-digit form and both RO forms set it to 1.
    int fatorF = 0;
    // Digit used when the calculation gives 10. The table leaves it at 0; calcular raises it to 1
    // for one range of GO numbers.
    int fatorG = 0;
};

// Placeholder for forms with a single check digit. Its modulo of 0 is never divided by, because
// those forms have no "Y" position and gerar skips the digit.
const Digito semY {};

// The table that drives the generated test. Positions and weights line up index by index. Where
// there are two check digits, Y's weights cover X, so X has to be settled first; BA writes Y
// before X in the number, but the dependency is the same.
std::vector<FormaIE> formas()
{
    const std::vector<int> p98765432 = {9, 8, 7, 6, 5, 4, 3, 2, 0};
    // The commonest rule here. For 27123456-3 the sum is 18+56+7+12+15+16+15+12 = 151, the
    // remainder by 11 is 8, and 11 - 8 gives the digit 3.
    const Digito e11_9 {"E", 11, p98765432};
    return {
        {"AC", {"0", "1", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"AC", {"0", "1", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X", "Y"}, {"E", 11, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0, 0}}, {"E", 11, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0}}},
        {"AL", {"2", "4", "d", "d", "d", "d", "d", "d", "X"}, {"BD", 11, p98765432}, semY},
        {"AP", {"0", "3", "d", "d", "d", "d", "d", "d", "X"}, {"CE", 11, p98765432}, semY}, // routine by range
        {"AM", {"d", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"BA", {"d", "d", "d", "d", "d", "d", "d", "Y", "X"}, {"E", 0, {8, 7, 6, 5, 4, 3, 2, 0, 0}}, {"E", 0, {9, 8, 7, 6, 5, 4, 3, 0, 2}}}, // modulus by the second digit
        {"CE", {"0", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"DF", {"0", "7,8", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X", "Y"}, {"E", 11, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0, 0}}, {"E", 11, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0}}},
        {"ES", {"d", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"GO", {"1,2", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY}, // prefix and FatorG by range
        {"MA", {"1", "2", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"MT", {"d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0}}, semY},
        {"MS", {"2", "8", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"MG", {"d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X", "Y"}, {"AE", 10, {1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 0, 0}}, {"E", 11, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0}}},
        {"PA", {"1", "5", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"PB", {"1", "6", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"PR", {"d", "d", "d", "d", "d", "d", "d", "d", "X", "Y"}, {"E", 11, {3, 2, 7, 6, 5, 4, 3, 2, 0, 0}}, {"E", 11, {4, 3, 2, 7, 6, 5, 4, 3, 2, 0}}},
        {"PE", {"1", "8", "1-9", "d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2, 0}}, semY, 1, 0},
        {"PE", {"d", "d", "d", "d", "d", "d", "d", "X", "Y"}, {"E", 11, {8, 7, 6, 5, 4, 3, 2, 0, 0}}, {"E", 11, p98765432}},
        {"PI", {"1", "9", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"RJ", {"1,7,8,9", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {2, 7, 6, 5, 4, 3, 2, 0}}, semY},
        {"RN", {"2", "0", "d", "d", "d", "d", "d", "d", "X"}, {"BD", 11, p98765432}, semY},
        {"RN", {"2", "0", "d", "d", "d", "d", "d", "d", "d", "X"}, {"BD", 11, {10, 9, 8, 7, 6, 5, 4, 3, 2, 0}}, semY},
        {"RS", {"d", "d", "d", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {2, 9, 8, 7, 6, 5, 4, 3, 2, 0}}, semY},
        {"RO", {"1-9", "d", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {0, 0, 0, 6, 5, 4, 3, 2, 0}}, semY, 1, 0},
        {"RO", {"d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0}}, semY, 1, 0},
        {"RR", {"2", "4", "d", "d", "d", "d", "d", "d", "X"}, {"D", 9, {1, 2, 3, 4, 5, 6, 7, 8, 0}}, semY},
        {"SC", {"d", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"SE", {"d", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
        {"SP", {"P", "d", "d", "d", "d", "d", "d", "d", "d", "X", "d", "d", "d"}, {"D", 11, {0, 1, 3, 4, 5, 6, 7, 8, 10, 0, 0, 0, 0}}, semY},
        {"SP", {"d", "d", "d", "d", "d", "d", "d", "d", "X", "d", "d", "Y"}, {"D", 11, {1, 3, 4, 5, 6, 7, 8, 10, 0, 0, 0, 0}}, {"D", 11, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0}}},
        {"TO", {"2", "9", "0,9", "1,2,3,9", "d", "d", "d", "d", "d", "d", "X"}, {"E", 11, {9, 8, 0, 0, 7, 6, 5, 4, 3, 2, 0}}, semY},
        {"TO", {"d", "d", "d", "d", "d", "d", "d", "d", "X"}, e11_9, semY},
    };
}

// Expands a position rule into the characters it accepts: "7,8" becomes "78" and "1-9" becomes
// "123456789". A rule with one fixed character, including "P", comes back unchanged.
QString permitidos(const char* regra)
{
    const QString r = S(regra);
    if (r == u"d" || r == u"X" || r == u"Y")
        return S("0123456789");
    // Has to come before the range test: "7,8" is also three characters long, and a list may have
    // more than two entries, as in "1,2,3,9".
    if (r.contains(u','))
        return QString(r).remove(u',');
    if (r.size() == 3 && r.at(1) == u'-') {
        QString s;
        for (QChar c = r.at(0); c <= r.at(2); c = QChar(c.unicode() + 1))
            s += c;
        return s;
    }
    return r;
}

bool tem(const char* rotina, char letra) { return std::strchr(rotina, letra) != nullptr; }

// The digit the rule gives for a number; `numero` holds the check-digit
// positions already filled (BA's second digit weighs its first).
int calcular(const FormaIE& f, const Digito& d, const QString& numero)
{
    // The table's values are copied into locals because the BA, AP and GO rules below may replace
    // them for this one number.
    int modulo = d.modulo;
    const char* rotina = d.rotina;
    int fatorF = f.fatorF;
    int fatorG = f.fatorG;
    const QString uf = S(f.uf);
    // A second digit of 0 to 5 or 8 selects modulus 10; 6, 7 and 9 select 11. The number must
    // already be padded to nine digits: 612345-57 is read as 061234557, so its second digit is 6.
    // Its X sum is 92, remainder 4, digit 7; Y then sums to 127, remainder 6, digit 5.
    if (uf == u"BA")
        modulo = QStringLiteral("0123458").contains(numero.at(1)) ? 10 : 11;
    // Text comparison orders these numbers correctly because both sides have nine digits. Below
    // 030170010 the table's CE applies with fatorF 0: 030123459 sums to 74, plus 5 is 79,
    // remainder 2, digit 9. The middle range adds 9 instead of 5 and turns a result of 11 into 1.
    // From 030190230 on nothing is added.
    if (uf == u"AP") {
        if (numero >= u"030170010" && numero <= u"030190229")
            fatorF = 1;
        else if (numero >= u"030190230")
            rotina = "E";
    }
    // Within these inclusive limits a result of 10 becomes 1; elsewhere in GO it becomes 0.
    if (uf == u"GO" && numero >= u"101031050" && numero <= u"101199979")
        fatorG = 1;

    int soma = 0;
    int dezenas = 0;
    for (int i = 0; i < numero.size(); ++i) {
        // Passes over SP's leading "P", whose character code must not enter the sum. The index
        // still advances, so the weights stay aligned.
        if (!numero.at(i).isDigit())
            continue;
        const int produto = (numero.at(i).unicode() - '0') * d.pesos[size_t(i)];
        soma += produto;
        // Sum of the tens digits of the products, used by routine A alone. For MG's
        // 062.307.904/0081 the products add up to 50 and the tens of 12 and 18 add 2; 52 leaves
        // remainder 2 by 10, so X is 8.
        dezenas += produto / 10;
    }
    // At most one of A, B and C takes effect. An example of B is AL's 240000048: the sum 58
    // becomes 580, and its remainder by 11 is 8, the digit itself under D.
    if (tem(rotina, 'A'))
        soma += dezenas;
    else if (tem(rotina, 'B'))
        soma *= 10;
    else if (tem(rotina, 'C'))
        soma += 5 + 4 * fatorF;
    const int resto = soma % modulo;
    // With E the value runs from 1 to modulo, with D from 0 to modulo - 1. It can therefore reach
    // 10 or 11, which do not fit in one digit and are mapped below.
    int dv = tem(rotina, 'E') ? modulo - resto : resto;
    if (dv == 10)
        dv = fatorG;
    else if (dv == 11)
        dv = fatorF;
    return dv;
}

// Returns the zero-based index of a marker, or -1 if the form lacks it, which is how callers learn
// that there is no second check digit. strcmp is needed because comparing the pointers would not
// compare the text.
int posicaoDe(const FormaIE& f, const char* marca)
{
    for (size_t i = 0; i < f.posicoes.size(); ++i)
        if (std::strcmp(f.posicoes[i], marca) == 0)
            return int(i);
    return -1;
}

// A valid registration of the form; `inicio` fixes its first characters.
QString gerar(const FormaIE& f, QRandomGenerator& rng, const QString& inicio = QString())
{
    // Builds the number at full length first, with random digits standing in the check positions,
    // so that they can be overwritten by index afterwards. Characters taken from inicio are not
    // checked against the position rules; the caller must supply a fitting start.
    QString n;
    for (size_t i = 0; i < f.posicoes.size(); ++i) {
        if (qsizetype(i) < inicio.size()) {
            n += inicio.at(qsizetype(i));
            continue;
        }
        const QString p = permitidos(f.posicoes[i]);
        n += p.at(int(rng.bounded(int(p.size()))));
    }
    // The range rules of AP and GO read the whole text, check digit included:
    // take the candidate digit that agrees with itself.
    for (const auto& [marca, digito] : {std::pair {"X", &f.x}, std::pair {"Y", &f.y}}) {
        // X is handled before Y because Y's sum reads the final X.
        const int pos = posicaoDe(f, marca);
        if (pos < 0)
            continue;
        // Each candidate is put in place and the rule is asked again, until the answer equals the
        // candidate. Had none agreed, 9 would be left there, so the test recomputes X before
        // relying on the number.
        for (int c = 0; c <= 9; ++c) {
            n[pos] = QChar(u'0' + c);
            if (calcular(f, *digito, n) == c)
                break;
        }
    }
    return n;
}

// Common start of the per-state messages, with the space that separates it from the detail.
QString prefixo(const FormaIE& f) { return S("Insc.Estadual inválida para ") + S(f.uf) + u' '; }

// GO needs this besides its position rule: "1,2" in the first place also admits 12 to 19, which
// the validator rejects by prefix.
bool prefixoGOValido(const QString& n)
{
    const int p = n.left(2).toInt();
    return p == 10 || p == 11 || (p >= 20 && p <= 29);
}

} // namespace

// Thousands of numbers per form: valid ones pass, and each broken check digit
// or fixed position is reported with the exact message.
TEST(InscricaoEstadual, FormasDeTodosOsEstados)
{
    // The fixed seed makes the same numbers come up in each run, so a failure can be reproduced.
    QRandomGenerator rng(1109);
    for (const FormaIE& f : formas()) {
        // The length is part of the trace because the two forms of one state share the same uf.
        SCOPED_TRACE(std::string(f.uf) + " " + std::to_string(f.posicoes.size()));
        // An empty start leaves the whole number to the position rules. The lists below replace it
        // where purely random numbers would seldom land near a range limit.
        QStringList inicios = {QString()};
        // These starts cover both sides of the range limits: "030170" straddles 030170010 and
        // "030190" straddles the step from 030190229 to 030190230, while the others fall clearly
        // below, between or above.
        if (S(f.uf) == u"AP")
            inicios = {S("03000"), S("030170"), S("030180"), S("0301900"), S("030190"), S("0302"), S("031")};
        // Besides ordinary prefixes, "1010310" spans the lower limit 101031050 and "10119" the
        // upper limit 101199979, with "10110" inside the range.
        if (S(f.uf) == u"GO")
            inicios = {S("10"), S("11"), S("20"), S("25"), S("29"), S("1010310"), S("10110"), S("10119")};
        int validados = 0;
        for (const QString& inicio : inicios) {
            for (int k = 0; k < 150; ++k) {
                const QString n = gerar(f, rng, inicio);
                if (S(f.uf) == u"GO" && !prefixoGOValido(n))
                    continue;
                const int px = posicaoDe(f, "X");
                // a number whose check digit computes to itself only by the
                // fallback of the generator is not valid: skip those
                if (calcular(f, f.x, n) != n.at(px).unicode() - '0')
                    continue;
                // An assertion rather than an expectation, since the broken variants below are
                // derived from n and would mean nothing if n itself were refused.
                ASSERT_EQ(ValidarIE(n, S(f.uf)).toStdString(), "") << n.toStdString();
                ++validados;

                // wrong first check digit
                QString errado = n;
                // Adds 1 to 9 modulo 10, so the digit is sure to change: 7 with a draw of 4
                // becomes 12 and then 2.
                errado[px] = QChar(u'0' + (n.at(px).unicode() - '0' + 1 + int(rng.bounded(9))) % 10);
                // The rule is applied again to the altered text because AP and GO choose their
                // factors from the whole number. In two-digit forms Y no longer matches either,
                // yet the expected digit is X's: the first check digit is the one reported.
                if (calcular(f, f.x, errado) != errado.at(px).unicode() - '0') {
                    TVORaValidador v;
                    v.setTipoDocto(docInscEst);
                    v.setExibeDigitoCorreto(true);
                    v.setComplemento(S(f.uf));
                    v.setDocumento(errado);
                    EXPECT_FALSE(v.Validar());
                    EXPECT_EQ(v.MsgErro(), prefixo(f) + S("Dígito verificador inválido... Calculado: ") + QString::number(calcular(f, f.x, errado)))
                        << errado.toStdString();
                    // The same failure through ValidarIE gives the short message, without the
                    // calculated digit.
                    EXPECT_EQ(ValidarIE(errado, S(f.uf)), prefixo(f) + S("Dígito verificador inválido."));
                }

                // wrong second check digit
                const int py = posicaoDe(f, "Y");
                if (py >= 0) {
                    QString erradoY = n;
                    erradoY[py] = QChar(u'0' + (n.at(py).unicode() - '0' + 1 + int(rng.bounded(9))) % 10);
                    // Makes sure that X still holds, so the failure can come from Y alone.
                    if (calcular(f, f.x, erradoY) == erradoY.at(px).unicode() - '0') {
                        EXPECT_EQ(ValidarIE(erradoY, S(f.uf)), prefixo(f) + S("Dígito verificador inválido."))
                            << erradoY.toStdString();
                    }
                }

                // a fixed position broken
                for (size_t i = 0; i < f.posicoes.size(); ++i) {
                    const QString p = permitidos(f.posicoes[i]);
                    // A position open to all ten digits has no wrong digit to try. "P" is left out
                    // because a digit there would turn the number into SP's other form, which
                    // expects 12 characters and reports a length error instead.
                    if (p.size() == 10 || p == u"P")
                        continue;
                    QString fora;
                    for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
                        if (!p.contains(c))
                            fora += c;
                    // The check digits are not recomputed, so they are often wrong too; the
                    // expected message shows that the position error takes precedence. It counts
                    // positions from 1 and quotes the rule as written, "7,8" and not "78".
                    QString quebrado = n;
                    quebrado[qsizetype(i)] = fora.at(int(rng.bounded(int(fora.size()))));
                    EXPECT_EQ(ValidarIE(quebrado, S(f.uf)), prefixo(f) + S("Dígito ") + QString::number(i + 1) + S(" deveria ser ") + S(f.posicoes[i]) + u' ')
                        << quebrado.toStdString();
                }
            }
        }
        // Guards against a loop that passes because nearly everything was skipped. A form with one
        // start makes 150 attempts, so at least 141 must be confirmed.
        EXPECT_GT(validados, 140);
    }
}

// Registration numbers as published in the states' own examples.
TEST(InscricaoEstadual, ExemplosPublicados)
{
    // Pairs of state and number, many with their punctuation, so these cases also cover the
    // removal of dots, hyphens and slashes. BA's have eight digits and rely on padding to nine.
    const char* validos[][2] = {
        {"AC", "01.004.823/001-12"},
        {"AL", "240000048"},
        {"AP", "030123459"},
        {"BA", "123456-63"},
        {"BA", "612345-57"},
        {"CE", "06000001-5"},
        {"DF", "07300001001-09"},
        {"GO", "10.987.654-7"},
        {"MA", "120000385"},
        {"MT", "0013000001-9"},
        {"MG", "062.307.904/0081"},
        {"PA", "15-999999-5"},
        {"PR", "123.45678-50"},
        {"PE", "0321418-40"},
        {"PE", "18.1.001.0000004-9"},
        {"RJ", "99.999.99-3"},
        {"RN", "20.040.040-1"},
        {"RN", "20.0.040.040-0"},
        {"RS", "224/3658792"},
        {"RO", "101.62521-3"},
        {"RO", "0000000062521-3"},
        {"RR", "24006628-1"},
        {"SC", "251.040.852"},
        {"SP", "110.042.490.114"},
        {"SP", "P-01100424.3/002"},
        {"SE", "27123456-3"},
        {"TO", "29010227836"},
    };
    for (const auto& v : validos)
        EXPECT_EQ(ValidarIE(S(v[1]), S(v[0])).toStdString(), "") << v[0] << " " << v[1];
}

TEST(InscricaoEstadual, IsentoEEstado)
{
    // Includes "EX", an empty state and an unknown one: exemption must be accepted before the
    // state is looked at. Case and surrounding spaces do not matter.
    const QStringList ufs = {S("AC"), S("AL"), S("AP"), S("AM"), S("BA"), S("CE"), S("DF"), S("ES"), S("GO"), S("MA"),
                             S("MT"), S("MS"), S("MG"), S("PA"), S("PB"), S("PR"), S("PE"), S("PI"), S("RJ"), S("RN"),
                             S("RS"), S("RO"), S("RR"), S("SC"), S("SP"), S("SE"), S("TO"), S("EX"), S(""), S("zz")};
    for (const QString& uf : ufs) {
        EXPECT_EQ(ValidarIE(S("ISENTO"), uf), S(""));
        EXPECT_EQ(ValidarIE(S("  isento "), uf), S(""));
        EXPECT_EQ(ValidarIE(S("Isento"), uf), S(""));
    }
    EXPECT_EQ(ValidarIE(S("110042490114"), S("")), S("Informe a UF no campo Complemento"));
    // The state, unlike "ISENTO", is matched exactly: lower case or a leading space makes it
    // unknown, and the message repeats it as given, hence the two spaces in the next case.
    EXPECT_EQ(ValidarIE(S("110042490114"), S("sp")), S("UF inválido: sp"));
    EXPECT_EQ(ValidarIE(S("110042490114"), S(" SP")), S("UF inválido:  SP"));
    EXPECT_EQ(ValidarIE(S("110042490114"), S("XX")), S("UF inválido: XX"));
    EXPECT_EQ(ValidarIE(S(""), S("SP")), S("Inscrição Estadual não pode ser vazio."));
    // abroad: nothing but "ISENTO" passes
    EXPECT_EQ(ValidarIE(S("110042490114"), S("EX")),
              S("Insc.Estadual inválida para EX Tamanho inválido: Esperado 0 caracteres, mas foram digitados somente 12 "
                "caracteres."));
    TVORaValidador v;
    v.setTipoDocto(docInscEst);
    v.setAjustarTamanho(true);
    v.setComplemento(S("EX"));
    v.setDocumento(S("123"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.DoctoValidado(), S("123")); // padding to no length does not erase it
}

TEST(InscricaoEstadual, Caracteres)
{
    // The character test comes before the length test. Inner spaces are not treated as
    // punctuation, and a single character fails here even when it is a digit, while AL's "2404"
    // below gets as far as the length message.
    EXPECT_EQ(ValidarIE(S("11004249011A"), S("SP")), S("Caracteres inválidos na Inscrição Estadual"));
    EXPECT_EQ(ValidarIE(S("A10042490114"), S("SP")), S("Caracteres inválidos na Inscrição Estadual"));
    EXPECT_EQ(ValidarIE(S("110 042 490 114"), S("SP")), S("Caracteres inválidos na Inscrição Estadual"));
    EXPECT_EQ(ValidarIE(S("7"), S("SP")), S("Caracteres inválidos na Inscrição Estadual"));
    EXPECT_EQ(ValidarIE(S("P"), S("SP")), S("Caracteres inválidos na Inscrição Estadual"));
    // a leading "P" outside SP passes the character test and fails position 1
    EXPECT_EQ(ValidarIE(S("P80000001"), S("MS")), S("Insc.Estadual inválida para MS Dígito 1 deveria ser 2 "));
    // Where the table here says "d", the validator's message writes "0-9".
    EXPECT_EQ(ValidarIE(S("P23456789"), S("SC")), S("Insc.Estadual inválida para SC Dígito 1 deveria ser 0-9 "));
}

TEST(InscricaoEstadual, TamanhosEFormas)
{
    // The wording keeps "somente" even when too many characters were typed. The explicit return
    // type yields a real QString even if Qt is set to build concatenations lazily.
    auto msgTamanho = [](const char* uf, int esperado, int digitado) -> QString {
        return S("Insc.Estadual inválida para ") + S(uf) + S(" Tamanho inválido: Esperado ") + QString::number(esperado)
            + S(" caracteres, mas foram digitados somente ") + QString::number(digitado) + S(" caracteres.");
    };
    // For SP the first character decides the expected length: 12 normally, 13 after a leading "P".
    EXPECT_EQ(ValidarIE(S("11004249011"), S("SP")), msgTamanho("SP", 12, 11));
    EXPECT_EQ(ValidarIE(S("1100424901140"), S("SP")), msgTamanho("SP", 12, 13));
    EXPECT_EQ(ValidarIE(S("P0110042430"), S("SP")), msgTamanho("SP", 13, 11));
    EXPECT_EQ(ValidarIE(S("2404"), S("AL")), msgTamanho("AL", 9, 4));
    // From here the cases fix which length is named when a state has two forms and neither
    // matches: 13 for AC, 9 for PE and TO, 14 for RO, 10 for RN.
    EXPECT_EQ(ValidarIE(S("010048230011"), S("AC")), msgTamanho("AC", 13, 12));
    EXPECT_EQ(ValidarIE(S("1810010000004"), S("PE")), msgTamanho("PE", 9, 13));
    EXPECT_EQ(ValidarIE(S("01300000190"), S("PE")), msgTamanho("PE", 9, 11));
    EXPECT_EQ(ValidarIE(S("2901022783"), S("TO")), msgTamanho("TO", 9, 10));
    EXPECT_EQ(ValidarIE(S("10162521"), S("RO")), msgTamanho("RO", 14, 8));
    EXPECT_EQ(ValidarIE(S("20040040"), S("RN")), msgTamanho("RN", 10, 8));
    EXPECT_EQ(ValidarIE(S("123456789012345"), S("MG")), msgTamanho("MG", 13, 15));
    EXPECT_EQ(ValidarIE(S("12345678901234567890"), S("BA")), msgTamanho("BA", 9, 20));

    // MT: nine digits are checked as eleven; ten need AjustarTamanho
    EXPECT_EQ(ValidarIE(S("130000019"), S("MT")), S(""));
    EXPECT_EQ(ValidarIE(S("0130000019"), S("MT")), msgTamanho("MT", 11, 10));
    TVORaValidador v;
    v.setTipoDocto(docInscEst);
    v.setComplemento(S("MT"));
    v.setAjustarTamanho(true);
    // One zero is added in front to reach eleven digits. The sum is then 9+24+2 = 35, remainder 2,
    // and 11 - 2 gives the final 9.
    v.setDocumento(S("0130000019"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("00130000019"));

    // BA: shorter numbers are always taken with leading zeros; the padded form stays
    v.setAjustarTamanho(false);
    v.setComplemento(S("BA"));
    v.setDocumento(S("123456-63"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("012345663"));

    // SP: punctuated rural-producer number
    v.setComplemento(S("SP"));
    // The punctuation goes but the "P" stays and counts towards the 13 characters.
    v.setDocumento(S("P-01100424.3/002"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("P011004243002"));

    // AjustarTamanho pads to the state's length and cuts longer numbers
    v.setAjustarTamanho(true);
    v.setComplemento(S("RS"));
    v.setDocumento(S("2243658792"));
    EXPECT_TRUE(v.Validar());
    v.setComplemento(S("RJ"));
    // Nine digits for an eight-digit state: the cut drops the last one, leaving 99999993, whose
    // sum 261 has remainder 8 and so digit 3.
    v.setDocumento(S("999999930"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("99999993"));
}

TEST(InscricaoEstadual, PrefixoDeGoias)
{
    // 12 passes position 1 ("1,2") but is no valid prefix; find one with a right digit
    QString n;
    // A wrong check digit would hide the prefix message, so the right one is found by trying all
    // ten until that complaint disappears. For 12345678 the sum is 156, remainder 2, digit 9. The
    // result of Validar is ignored because the prefix makes even the right candidate fail.
    for (int c = 0; c <= 9 && n.isEmpty(); ++c) {
        const QString tentativa = S("12345678") + QString::number(c);
        TVORaValidador v;
        v.setTipoDocto(docInscEst);
        v.setComplemento(S("GO"));
        v.setDocumento(tentativa);
        v.Validar();
        if (!v.MsgErro().contains(S("Dígito verificador")))
            n = tentativa;
    }
    ASSERT_FALSE(n.isEmpty());
    EXPECT_EQ(ValidarIE(n, S("GO")), S("Insc.Estadual inválida para GO Prefixo IE Inválido 10 ou 11 / 20 a 29"));
    // a later message replaces the prefix one
    EXPECT_EQ(ValidarIE(S("1234567"), S("GO")),
              S("Insc.Estadual inválida para GO Tamanho inválido: Esperado 9 caracteres, mas foram digitados somente 7 "
                "caracteres."));
    EXPECT_EQ(ValidarIE(S("109876547"), S("GO")), S(""));
}

TEST(InscricaoEstadual, MensagensDePosicaoEDigito)
{
    // One digit away from 283115947, which satisfies the MS rule. The change also upsets the check
    // digit, which would now have to be 0, but the position is what gets reported.
    EXPECT_EQ(ValidarIE(S("293115947"), S("MS")), S("Insc.Estadual inválida para MS Dígito 2 deveria ser 8 "));
    EXPECT_EQ(ValidarIE(S("183115947"), S("MS")), S("Insc.Estadual inválida para MS Dígito 1 deveria ser 2 "));
    EXPECT_EQ(ValidarIE(S("0930000100109"), S("DF")), S("Insc.Estadual inválida para DF Dígito 2 deveria ser 7,8 "));
    EXPECT_EQ(ValidarIE(S("18010010000049"), S("PE")), S("Insc.Estadual inválida para PE Dígito 3 deveria ser 1-9 "));

    TVORaValidador v;
    v.setTipoDocto(docInscEst);
    v.setExibeDigitoCorreto(true);
    v.setComplemento(S("SP"));
    // The sum for the 9th digit is 164, whose remainder by 11 is 10, and that becomes 0; the
    // number has 1 there.
    v.setDocumento(S("110042491114")); // first computed digit (the 9th) is 0
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), S("Insc.Estadual inválida para SP Dígito verificador inválido... Calculado: 0"));
    EXPECT_EQ(v.DigitoCalculado(), S("0"));
    // The same validator is used again. Here the 9th digit is right and the last one is wrong: its
    // sum is 125, remainder 4, so the message must now show the second digit's value.
    v.setDocumento(S("110042490115"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), S("Insc.Estadual inválida para SP Dígito verificador inválido... Calculado: 4"));
}
