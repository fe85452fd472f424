/*
 * Translates between state abbreviations and numeric codes by searching one of two parallel arrays
 * and reading the other at the index found. The public functions share two index searches and
 * differ in what they return for an unknown value and in whether they accept the national codes.
 */
#include "fiscal/core/tables/estados.h"

namespace quorel {

const std::array<QStringView, QuantidadeUF> DFeUF = {
    u"AC", u"AL", u"AP", u"AM", u"BA", u"CE", u"DF", u"ES", u"GO", u"MA", u"MT", u"MS", u"MG", u"PA",
    u"PB", u"PR", u"PE", u"PI", u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC", u"SP", u"SE", u"TO"};

// Must keep the order of DFeUF: index 24 is "SP" there and 35 here, and a shifted entry would give
// a wrong code with no error.
const std::array<int, QuantidadeUF> DFeUFCodigo = {
    12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15,
    25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17};

namespace {

// Codes of the national environment, accepted in access keys and read back as the Federal District.
constexpr int CodigoAmbienteNacional = 90;
constexpr int CodigoAmbienteNacionalRFB = 91;

int indiceDaUF(const QString& UF)
{
    for (int i = 0; i < QuantidadeUF; ++i) {
        if (DFeUF[static_cast<std::size_t>(i)] == UF)
            return i;
    }
    return -1;
}

int indiceDoCodigo(int codigo)
{
    for (int i = 0; i < QuantidadeUF; ++i) {
        if (DFeUFCodigo[static_cast<std::size_t>(i)] == codigo)
            return i;
    }
    return -1;
}

} // namespace

bool ValidarCodigoUF(int Codigo)
{
    return indiceDoCodigo(Codigo) >= 0 || Codigo == CodigoAmbienteNacional || Codigo == CodigoAmbienteNacionalRFB;
}

bool ValidarUF(const QString& UF)
{
    return indiceDaUF(UF) >= 0 || UF == QLatin1String("EX");
}

int UFparaCodigo(const QString& UF)
{
    const int i = indiceDaUF(UF);
    return i < 0 ? 0 : DFeUFCodigo[static_cast<std::size_t>(i)];
}

QString CodigoParaUF(int codigo)
{
    // Tested before the search because the table has neither code. The way back is not symmetric:
    // 90 gives "DF", and "DF" gives 53.
    if (codigo == CodigoAmbienteNacional || codigo == CodigoAmbienteNacionalRFB)
        return QStringLiteral("DF");
    const int i = indiceDoCodigo(codigo);
    return i < 0 ? QString() : DFeUF[static_cast<std::size_t>(i)].toString();
}

int UFtoCUF(const QString& UF)
{
    const int i = indiceDaUF(UF);
    return i < 0 ? -1 : DFeUFCodigo[static_cast<std::size_t>(i)];
}

QString CUFtoUF(int CUF)
{
    const int i = indiceDoCodigo(CUF);
    return i < 0 ? QString() : DFeUF[static_cast<std::size_t>(i)].toString();
}

} // namespace quorel
