/*
 * Reads the four tax-burden rates of a table row from text and applies them to a line's value.
 * Text passes through lerTaxaIbpt, called by lerTaxasIbpt once per column, so a TaxasIbpt filled
 * there holds percentages from 0 to 100. tributosAproximados then takes those rates with an origin
 * code, chooses the federal rate through origemNacionalIbpt and computes each share in parcela.
 * The functions keep no state between calls.
 */
#include "fiscal/core/tables/tributos_aproximados.h"

namespace quorel::fiscal {

namespace {

// value x rate / 100 at two places, half away from zero: value x rate rounded to whole units is
// the same rounding one hundredth further, and the division by 100 is then exact.
Currency parcela(Currency valor, Currency taxa)
{
    if (taxa.isZero())
        return {};
    // 19.90 at 13.45 gives 267.655, rounded to 268, and 268 / 100 is 2.68.
    return dividir(multiplicar(valor, taxa, Arredondamento::MeioParaCima, 0), qint64(100), Arredondamento::MeioParaCima, 2);
}

} // namespace

std::optional<Currency> lerTaxaIbpt(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Currency();
    // Signs, exponents, inner spaces and letters are refused before Currency::parse sees the text.
    // "1.234,5" fails on two separators and "," on having no digit.
    int separadores = 0, digitos = 0;
    for (const QChar c : t) {
        if (c == u'.' || c == u',')
            ++separadores;
        else if (c >= u'0' && c <= u'9')
            ++digitos;
        else
            return std::nullopt;
    }
    if (separadores > 1 || digitos == 0)
        return std::nullopt;
    QString decimal = t;
    decimal.replace(u',', u'.');
    const std::optional<Currency> v = Currency::parse(decimal);
    if (!v || v->isNegative() || *v > Currency::fromInt(100))
        return std::nullopt;
    return v;
}

std::optional<TaxasIbpt> lerTaxasIbpt(const QString& nacional, const QString& importados, const QString& estadual,
                                      const QString& municipal, QString* campoInvalido)
{
    struct Campo {
        const char* nome;
        const QString& texto;
        Currency TaxasIbpt::*destino;
    };
    const Campo campos[] = {{"NACIONALFEDERAL", nacional, &TaxasIbpt::nacional},
                            {"IMPORTADOSFEDERAL", importados, &TaxasIbpt::importados},
                            {"ESTADUAL", estadual, &TaxasIbpt::estadual},
                            {"MUNICIPAL", municipal, &TaxasIbpt::municipal}};
    TaxasIbpt t;
    for (const Campo& c : campos) {
        const std::optional<Currency> v = lerTaxaIbpt(c.texto);
        if (!v) {
            // The multi-argument arg() replaces both markers in one pass, so a '%' in the refused
            // text is kept as it stands. On success *campoInvalido is not touched.
            if (campoInvalido)
                *campoInvalido = QStringLiteral("%1 = \"%2\"").arg(QLatin1String(c.nome), c.texto.trimmed());
            return std::nullopt;
        }
        t.*c.destino = *v;
    }
    return t;
}

bool origemNacionalIbpt(int origem)
{
    switch (origem) {
    case 1:
    case 2:
    case 6:
    case 7:
        return false;
    default:
        return true;
    }
}

int origemDe(const QString& texto)
{
    bool ok = false;
    // " 2 " gives 2, while "", "abc" and "9" give 0.
    const int origem = texto.trimmed().toInt(&ok);
    return ok && origem >= 0 && origem <= 8 ? origem : 0;
}

TributosAproximados tributosAproximados(Currency valor, int origem, const TaxasIbpt& taxas)
{
    TributosAproximados r;
    if (origemNacionalIbpt(origem))
        r.federal = parcela(valor, taxas.nacional);
    else
        r.importados = parcela(valor, taxas.importados);
    r.estadual = parcela(valor, taxas.estadual);
    r.municipal = parcela(valor, taxas.municipal);
    return r;
}

} // namespace quorel::fiscal
