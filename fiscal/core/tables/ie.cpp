// State registration (inscrição estadual) check of the document validator.
// Each state fills a rule record (length, the rule of every position, the
// routine, modulus and weight row of each check digit); one routine then
// checks the characters position by position and computes the digits.
#include "fiscal/core/xml/validador.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::fiscal {

using namespace detail;

namespace {

// Position rules with a meaning of their own.
constexpr QStringView c0_9 = u"0-9";
// Not matched as text: the position takes any digit, and the marker tells the scan in ValidarIE to
// keep that digit for the comparison with the computed one.
constexpr QStringView cDVX = u"DVX";
constexpr QStringView cDVY = u"DVY";

// Weight rows; column c is the c-th position counted from the right of the
// 14-character field the registration is right-aligned in.
constexpr int cPesos[14][14] = {
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5},
    {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7},
    {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0},
    {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
};

// What one state demands of a registration. xTP and yTP are rows of cPesos counted from 1, and a
// yTP of 0 means there is no second check digit. FatorG replaces a computed digit of 10 and FatorF
// one of 11; FatorF also enters the sum of routine "C".
struct RegraIE {
    int Tamanho = 0;
    QString vDigitos[14]; // element 0 is the rightmost position of the field
    // Letters are tested one by one: at most one of A, B and C changes the sum, in that order of
    // preference, and E takes the modulus less the remainder. Without E the digit is the remainder
    // itself; "D" is tested nowhere and just marks that case.
    QString xROT = QStringLiteral("E");
    int xMD = 11;
    int xTP = 1;
    QString yROT;
    int yMD = 0;
    int yTP = 0;
    int FatorF = 0;
    int FatorG = 0;

    // Rules of the registration's positions, given from its left.
    void posicoes(std::initializer_list<QString> daEsquerda)
    {
        Tamanho = int(daEsquerda.size());
        // The list is written as the number is read but stored backwards, so that element 0 lines
        // up with the first weight column. It may hold at most 14 rules, the size of vDigitos.
        int elemento = Tamanho - 1;
        for (const QString& r : daEsquerda)
            vDigitos[elemento--] = r;
    }
    void digitoX(const QString& rot, int md, int tp)
    {
        xROT = rot;
        xMD = md;
        xTP = tp;
    }
    void digitoY(const QString& rot, int md, int tp)
    {
        yROT = rot;
        yMD = md;
        yTP = tp;
    }
};

// Matches one character against one rule: empty wants the blank that fills the field on the left,
// commas list the choices ("7,8"), a hyphen gives a range by its first and third characters
// ("1-9"), and a single character must be equal.
bool confereRegra(QChar c, const QString& regra)
{
    if (regra.isEmpty())
        return c == u' ';
    if (regra == c0_9 || regra == cDVX || regra == cDVY)
        return ehDigito(c);
    if (regra.contains(u','))
        return regra.split(u',').contains(QString(c));
    if (regra.contains(u'-'))
        return regra.size() >= 3 && c >= regra.at(0) && c <= regra.at(2);
    return regra.size() == 1 && c == regra.at(0);
}

} // namespace

// Reports through fsMsgErro and returns nothing. Once the state's rules have been applied, fsDocto
// is replaced by the padded and trimmed number, and fsDigitoCalculado keeps the last digit
// computed. The early exits leave fsDocto as it was and their messages without the state's prefix.
void TVORaValidador::ValidarIE()
{
    QString Docto = fsDocto;

    // 1. Exempt parties carry "ISENTO" whatever their state.
    if (maiusculasAscii(aparar(Docto)) == u"ISENTO")
        return;

    // 2-3. The state, used exactly as given.
    if (fsComplemento.isEmpty()) {
        fsMsgErro = QStringLiteral("Informe a UF no campo Complemento");
        return;
    }
    if (!ufValida(fsComplemento))
        return;

    // 4. Digits only, but a "P" may open the registration (SP rural producers).
    bool caracteresOk = Docto.size() >= 2 && (ehDigito(Docto.at(0)) || Docto.at(0) == u'P');
    for (qsizetype i = 1; caracteresOk && i < Docto.size(); ++i)
        caracteresOk = ehDigito(Docto.at(i));
    if (!caracteresOk) {
        fsMsgErro = QStringLiteral("Caracteres inválidos na Inscrição Estadual");
        return;
    }

    // 5. Rules of the state.
    const QString D = c0_9.toString();
    const QString X = cDVX.toString();
    const QString Y = cDVY.toString();
    const QString E = QStringLiteral("E");
    RegraIE r;
    const QString& uf = fsComplemento;
    const qsizetype len = Docto.size();

    if (uf == u"AC") {
        if (len == 9) {
            r.posicoes({"0", "1", D, D, D, D, D, D, X});
            r.digitoX(E, 11, 1);
        } else {
            r.posicoes({"0", "1", D, D, D, D, D, D, D, D, D, X, Y});
            r.digitoX(E, 11, 2);
            r.digitoY(E, 11, 1);
        }
    } else if (uf == u"AL") {
        r.posicoes({"2", "4", D, D, D, D, D, D, X});
        r.digitoX(QStringLiteral("BD"), 11, 1);
    } else if (uf == u"AP") {
        r.posicoes({"0", "3", D, D, D, D, D, D, X});
        // These are text comparisons, which follow numeric order only while both sides have the
        // same number of digits. Inside this range the sum gets 5 + 4 x 1 = 9 and a computed 11
        // becomes 1; below it the sum gets 5 and an 11 becomes 0.
        if (Docto >= u"030170010" && Docto <= u"030190229") {
            r.digitoX(QStringLiteral("CE"), 11, 1);
            r.FatorF = 1;
        } else if (Docto >= u"030190230") {
            r.digitoX(E, 11, 1);
        } else {
            r.digitoX(QStringLiteral("CE"), 11, 1);
        }
    } else if (uf == u"AM" || uf == u"ES" || uf == u"SC" || uf == u"SE") {
        r.posicoes({D, D, D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"BA") {
        // Padded here, whatever fsAjustarTamanho says, because the modulus is chosen by the second
        // digit of the nine-digit form.
        if (len < 9)
            Docto = ajustarZeros(Docto, 9);
        // The last digit, X, is computed first. Row 2 gives no weight to the last two places, so X
        // doesn't depend on Y; row 3 then counts X with weight 2 and skips Y itself.
        r.posicoes({D, D, D, D, D, D, D, Y, X});
        const int modulo = QStringLiteral("0123458").contains(Docto.at(1)) ? 10 : 11;
        r.digitoX(E, modulo, 2);
        r.digitoY(E, modulo, 3);
    } else if (uf == u"CE") {
        r.posicoes({"0", D, D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"DF") {
        r.posicoes({"0", "7,8", D, D, D, D, D, D, D, D, D, X, Y});
        r.digitoX(E, 11, 2);
        r.digitoY(E, 11, 1);
    } else if (uf == u"GO") {
        r.posicoes({"1,2", D, D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
        const int LPrefixo = Docto.left(2).toInt(); // not a number reads as 0
        // A prefix such as 12 passes the position rule "1,2" and is refused only here. The message
        // doesn't stop the later tests, which may replace it with their own.
        if (!(LPrefixo == 10 || LPrefixo == 11 || (LPrefixo >= 20 && LPrefixo <= 29)))
            fsMsgErro = QStringLiteral("Prefixo IE Inválido 10 ou 11 / 20 a 29");
        // In this range a computed 10 is written as 1 instead of 0.
        if (Docto >= u"101031050" && Docto <= u"101199979")
            r.FatorG = 1;
    } else if (uf == u"MA") {
        r.posicoes({"1", "2", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"MT") {
        if (len == 9)
            Docto = ajustarZeros(Docto, 11);
        r.posicoes({D, D, D, D, D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"MS") {
        r.posicoes({"2", "8", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"MG") {
        r.posicoes({D, D, D, D, D, D, D, D, D, D, D, X, Y});
        // Routine A adds the tens of each product to the sum, which amounts to adding the
        // product's digits: 7 x 2 = 14 counts as 14 + 1 = 15, and modulo 10 that equals 1 + 4 = 5.
        r.digitoX(QStringLiteral("AE"), 10, 10);
        r.digitoY(E, 11, 11);
    } else if (uf == u"PA") {
        r.posicoes({"1", "5", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"PB") {
        r.posicoes({"1", "6", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"PR") {
        r.posicoes({D, D, D, D, D, D, D, D, X, Y});
        r.digitoX(E, 11, 9);
        r.digitoY(E, 11, 8);
    } else if (uf == u"PE") {
        if (len == 14) {
            r.posicoes({"1", "8", "1-9", D, D, D, D, D, D, D, D, D, D, X});
            r.digitoX(E, 11, 7);
            r.FatorF = 1;
        } else {
            // Row 14 skips both check digits to find X, and row 7 skips only the last place, so Y
            // is computed over X as well.
            r.posicoes({D, D, D, D, D, D, D, X, Y});
            r.digitoX(E, 11, 14);
            r.digitoY(E, 11, 7);
        }
    } else if (uf == u"PI") {
        r.posicoes({"1", "9", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"RJ") {
        r.posicoes({"1,7,8,9", D, D, D, D, D, D, X});
        r.digitoX(E, 11, 8);
    } else if (uf == u"RN") {
        if (len == 9) {
            r.posicoes({"2", "0", D, D, D, D, D, D, X});
            r.digitoX(QStringLiteral("BD"), 11, 1);
        } else {
            r.posicoes({"2", "0", D, D, D, D, D, D, D, X});
            r.digitoX(QStringLiteral("BD"), 11, 11);
        }
    } else if (uf == u"RS") {
        r.posicoes({D, D, D, D, D, D, D, D, D, X});
        r.digitoX(E, 11, 1);
    } else if (uf == u"RO") {
        if (len == 9) {
            r.posicoes({"1-9", D, D, D, D, D, D, D, X});
            // Row 4 has weights only for the five digits before the check digit; the first three
            // don't count.
            r.digitoX(E, 11, 4);
        } else {
            r.posicoes({D, D, D, D, D, D, D, D, D, D, D, D, D, X});
            r.digitoX(E, 11, 1);
        }
        r.FatorF = 1;
    } else if (uf == u"RR") {
        r.posicoes({"2", "4", D, D, D, D, D, D, X});
        // The weights run 1 to 8 from the left and the remainder is the digit: for 24000000 the
        // sum is 2 x 1 + 4 x 2 = 10, and 10 modulo 9 gives 1.
        r.digitoX(QStringLiteral("D"), 9, 5);
    } else if (uf == u"SP") {
        if (Docto.startsWith(u'P')) {
            r.posicoes({"P", D, D, D, D, D, D, D, D, X, D, D, D});
            // Row 12 serves both SP layouts, since X stands fourth from the right in each and the
            // eight digits before it fall on the same weights.
            r.digitoX(QStringLiteral("D"), 11, 12);
        } else {
            r.posicoes({D, D, D, D, D, D, D, D, X, D, D, Y});
            r.digitoX(QStringLiteral("D"), 11, 12);
            r.digitoY(QStringLiteral("D"), 11, 13);
        }
    } else if (uf == u"TO") {
        if (len == 11) {
            // Row 6 gives weight 0 to the third and fourth digits, so they are tested by their
            // lists but don't enter the sum.
            r.posicoes({"2", "9", "0,9", "1,2,3,9", D, D, D, D, D, D, X});
            r.digitoX(E, 11, 6);
        } else {
            r.posicoes({D, D, D, D, D, D, D, D, X});
            r.digitoX(E, 11, 1);
        }
    }
    // "EX": no rule; the length test below refuses every registration.

    // 6. Optional zero padding to the state's length (never for a state
    // without a length, which would only erase the registration).
    if (fsAjustarTamanho && r.Tamanho > 0)
        Docto = ajustarZeros(Docto, r.Tamanho);

    // 7. Length.
    bool OK = r.Tamanho > 0 && Docto.size() == r.Tamanho;
    if (!OK)
        fsMsgErro = QStringLiteral("Tamanho inválido: Esperado %1 caracteres, mas foram digitados somente %2 caracteres.")
                        .arg(r.Tamanho)
                        .arg(Docto.size());

    // 8-9. Position by position, from the left of the 14-character field.
    int DVX = 0;
    int DVY = 0;
    if (OK) {
        const QString campo = QString(14 - Docto.size(), u' ') + Docto;
        for (int I = 13; I >= 0 && OK; --I) {
            const QChar c = campo.at(13 - I);
            const QString& regra = r.vDigitos[I];
            if (!confereRegra(c, regra)) {
                OK = false;
                // Counts from the registration's own first character: with nine digits, I = 8
                // gives 13 - 8 - 5 + 1 = 1.
                const int posicao = int(13 - I - (14 - Docto.size())) + 1;
                fsMsgErro = QStringLiteral("Dígito %1 deveria ser %2 ").arg(posicao).arg(regra);
            } else if (regra == cDVX) {
                DVX = valorDigito(c);
            } else if (regra == cDVY) {
                DVY = valorDigito(c);
            }
        }

        // 10. Check digits: X first, then Y where the state has one.
        QChar Passo = u'X';
        QString rot = r.xROT;
        int md = r.xMD;
        int tp = r.xTP;
        // Runs once for X and once more when the state has a Y row. A wrong X ends it, so Y is not
        // computed then.
        while (OK && tp > 0) {
            int SOMA = 0;
            int SOMAq = 0;
            for (int col = 1; col <= 14; ++col) {
                const QChar c = campo.at(14 - col);
                // Skips the blanks on the left and the "P" of a rural producer, which have no
                // digit value.
                if (!ehDigito(c))
                    continue;
                const int produto = valorDigito(c) * cPesos[tp - 1][col - 1];
                SOMA += produto;
                if (rot.contains(u'A'))
                    SOMAq += produto / 10;
            }
            if (rot.contains(u'A'))
                SOMA += SOMAq;
            else if (rot.contains(u'B'))
                SOMA *= 10;
            else if (rot.contains(u'C'))
                SOMA += 5 + 4 * r.FatorF;

            // With E, a remainder of 0 gives 11 and a remainder of 1 gives 10 under modulus 11,
            // neither of them a single digit, hence the two replacements below. For SC 100000002
            // the sum is 1 x 9 = 9, and 11 - 9 gives 2.
            const int resto = SOMA % md;
            int DV = rot.contains(u'E') ? md - resto : resto;
            if (DV == 10)
                DV = r.FatorG;
            else if (DV == 11)
                DV = r.FatorF;

            OK = DV == (Passo == u'X' ? DVX : DVY);
            fsDigitoCalculado = QString::number(DV);
            if (!OK) {
                fsMsgErro = QStringLiteral("Dígito verificador inválido.");
                if (fsExibeDigitoCorreto)
                    fsMsgErro += QStringLiteral(".. Calculado: ") + fsDigitoCalculado;
            }

            if (Passo == u'X') {
                Passo = u'Y';
                rot = r.yROT;
                md = r.yMD;
                tp = r.yTP;
            } else {
                tp = 0;
            }
        }
    }

    // 11-12.
    fsDocto = aparar(Docto);
    // Failures of prefix, length, position and check digit all arrive here, so the state is named
    // in one place.
    if (!fsMsgErro.isEmpty())
        fsMsgErro = QStringLiteral("Insc.Estadual inválida para ") + fsComplemento + u' ' + fsMsgErro;
}

} // namespace quorel::fiscal
