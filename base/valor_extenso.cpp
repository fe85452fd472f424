/*
 * Spells out a money amount in Portuguese words, reais first and then cents. The amount is rounded
 * to whole cents, and the digits of the reais are cut into groups of three from the right. Each
 * group is worded, given its scale name and put in front of the text so far. The sign is dropped,
 * so a negative amount reads like its positive.
 */
#include "base/valor_extenso.h"

namespace quorel {

namespace {

const char* const unidade[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze",
                               "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const centena[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                               "oitocentos", "novecentos"};
// Entries 0 and 1 are empty because values up to 19 come whole from unidade.
const char* const dezena[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
// Indexed by group position from the right; position 4 is the last, which the 15-digit limit below
// guarantees.
const char* const qualificaS[] = {"", "mil", "milhão", "bilhão", "trilhão"};
const char* const qualificaP[] = {"", "mil", "milhões", "bilhões", "trilhões"};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

void acrescentar(QString& saux, const QString& palavra)
{
    if (saux.isEmpty())
        saux = palavra;
    else
        saux += QStringLiteral(" e ") + palavra;
}

} // namespace

QString valorPorExtenso(Currency valor)
{
    if (valor.isZero())
        return QStringLiteral("zero");
    // Cents are the fraction rounded to two places; 0.995 and above carry into the reais.
    const qint64 centavosTotal = (valor.abs().raw() + 50) / 100;
    // An amount of 1234.56 has 123456 cents, so W is "1234" and centavos is 56.
    QString W = QString::number(centavosTotal / 100);
    const qint64 centavos = centavosTotal % 100;
    if (W.size() >= 16)
        return QStringLiteral("Erro: valor superior a 999 trilhões.");

    QString s;
    int i = 0;
    bool umReal = false, tem = false;
    // Below one real W starts as "0", the loop is skipped and s stays empty.
    while (W != QLatin1String("0")) {
        QString G;
        if (W.size() > 3) {
            G = W.right(3);
            W.chop(3);
        } else {
            G = W;
            W = QStringLiteral("0");
        }
        if (G != QLatin1String("000")) {
            QString saux;
            if (G == QLatin1String("100")) {
                saux = QStringLiteral("cem");
            } else {
                const int n = G.toInt();
                // 234 splits into c = 2, d = 3 and un = 4: "duzentos e trinta e quatro".
                const int c = n / 100, r = n % 100, d = r / 10, un = r % 10;
                if (c != 0)
                    saux = u8(centena[c]);
                if (r != 0) {
                    if (r <= 19) {
                        acrescentar(saux, u8(unidade[r]));
                    } else {
                        acrescentar(saux, u8(dezena[d]));
                        if (un != 0)
                            acrescentar(saux, u8(unidade[un]));
                    }
                }
            }
            // The leading group is not padded, so one appears as "1" there and as "001" elsewhere.
            if (G == QLatin1String("1") || G == QLatin1String("001")) {
                if (i == 0)
                    umReal = true;
                else
                    saux += u' ' + u8(qualificaS[i]);
            } else if (i != 0) {
                saux += u' ' + u8(qualificaP[i]);
            }
            // Groups arrive lowest first, hence the prepending: 1234 gives "um mil, duzentos e
            // trinta e quatro".
            s = s.isEmpty() ? saux : saux + QStringLiteral(", ") + s;
        }
        // Stays false when the last six digits are zero, so 2000000 ends in "dois milhões de
        // reais".
        if ((i == 0 || i == 1) && !s.isEmpty())
            tem = true;
        ++i;
    }
    if (!s.isEmpty())
        s += umReal ? QStringLiteral(" real") : tem ? QStringLiteral(" reais")
                                                    : QStringLiteral(" de reais");
    if (centavos != 0) {
        // Without reais there is nothing to join: 0.05 gives just "cinco centavos".
        if (!s.isEmpty())
            s += QStringLiteral(" e ");
        if (centavos == 1) {
            s += QStringLiteral("um centavo");
        } else {
            const int n = int(centavos);
            if (n <= 19) {
                s += u8(unidade[n]);
            } else {
                s += u8(dezena[n / 10]);
                if (n % 10 != 0)
                    s += QStringLiteral(" e ") + u8(unidade[n % 10]);
            }
            s += QStringLiteral(" centavos");
        }
    }
    return s;
}

} // namespace quorel
