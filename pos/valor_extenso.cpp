#include "pos/valor_extenso.h"

#include <QStringList>

namespace quorel::pos {

namespace {

const char* const unidades[] = { "", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove" };
const char* const dezenas[] = { "", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa" };
const char* const centenas[] = { "", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos" };

// 1..999 in words.
QString grupo(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(centenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << QString::fromUtf8(dezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf8(unidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(unidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

// A whole number (below 10^15) in words, groups of three digits with their scale words.
QString inteiro(qint64 n)
{
    static const char* const singular[] = { "", "mil", "milhão", "bilhão", "trilhão" };
    static const char* const plural[] = { "", "mil", "milhões", "bilhões", "trilhões" };
    QList<int> grupos; // least significant first
    while (n > 0) {
        grupos << int(n % 1000);
        n /= 1000;
    }
    int menor = 0; // the lowest group that is not zero
    while (grupos[menor] == 0)
        ++menor;
    QStringList partes;
    for (int i = int(grupos.size()) - 1; i >= 0; --i) {
        const int g = grupos[i];
        if (g == 0)
            continue;
        QString t;
        if (i == 1 && g == 1)
            t = QStringLiteral("mil");
        else {
            t = grupo(g);
            if (i > 0)
                t += QLatin1Char(' ') + QString::fromUtf8(g == 1 ? singular[i] : plural[i]);
        }
        // The last group joins with " e " when it is below a hundred or a round hundred
        // ("mil e cem", "mil e vinte", "um milhão e mil"); otherwise groups follow each other
        // with a space ("mil duzentos e trinta").
        if (!partes.isEmpty())
            partes.last() += i == menor && (g < 100 || g % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        partes << t;
    }
    return partes.join(QString());
}

} // namespace

QString valorPorExtenso(Currency valor)
{
    // Two places, half away from zero, as the amount is printed beside the words.
    const qint64 centavosTotal = (valor.abs().raw() + 50) / 100;
    const qint64 reais = centavosTotal / 100;
    const int centavos = int(centavosTotal % 100);
    // Money holds at most fifteen whole digits, so this only guards a wider type in the future.
    if (reais >= 1'000'000'000'000'000LL)
        return QStringLiteral("Erro: valor superior a 999 trilhões.");
    if (reais == 0 && centavos == 0)
        return QStringLiteral("zero");
    QString r;
    if (reais > 0) {
        r = inteiro(reais);
        if (reais == 1)
            r += QStringLiteral(" real");
        else if (reais % 1'000'000 == 0)
            r += QStringLiteral(" de reais"); // "um milhão de reais", "dois bilhões de reais"
        else
            r += QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!r.isEmpty())
            r += QStringLiteral(" e ");
        r += centavos == 1 ? QStringLiteral("um centavo") : grupo(centavos) + QStringLiteral(" centavos");
    }
    return r;
}

} // namespace quorel::pos
