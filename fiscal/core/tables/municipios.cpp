/*
 * Looks up municipalities in a constant table, from code to name and state, and from name and
 * state back to code. The first direction is a binary search in BuscarMunicipio; the second scans
 * the table and compares names through chaveNome, so case, accents and spacing make no difference.
 */
#include "fiscal/core/tables/municipios.h"

#include "fiscal/core/tables/estados.h"

#include <algorithm>

namespace quorel {

using municipios_detalhe::QuantidadeMunicipios;
using municipios_detalhe::TabelaMunicipios;

namespace {

// Upper case, accents dropped, blanks collapsed and trimmed: the form names are compared in.
QString chaveNome(const QString& nome)
{
    static constexpr char kSemAcento[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    QString r;
    r.reserve(nome.size());
    bool branco = false;
    // Composing first joins a letter and its combining accent into one character, which kSemAcento
    // can then be indexed by.
    for (QChar ch : nome.normalized(QString::NormalizationForm_C)) {
        char16_t c = ch.unicode();
        if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7 && c != 0xD8 && c != 0xF8)
            c = static_cast<char16_t>(kSemAcento[c - 0xC0]);
        if (c <= 0x20) {
            // The blank is only remembered here and written when another character follows, so
            // none is left at either end.
            branco = !r.isEmpty();
            continue;
        }
        if (branco) r.append(u' ');
        branco = false;
        r.append(QChar(c).toUpper());
    }
    return r;
}

} // namespace

std::optional<MunicipioIBGE> BuscarMunicipio(int codigo)
{
    const MunicipioIBGE* fim = TabelaMunicipios + QuantidadeMunicipios;
    // The binary search needs the table sorted by ascending codigo.
    const MunicipioIBGE* p = std::lower_bound(TabelaMunicipios, fim, codigo,
                                              [](const MunicipioIBGE& m, int c) { return m.codigo < c; });
    // lower_bound stops at the first row not below codigo, which may belong to another
    // municipality.
    if (p == fim || p->codigo != codigo) return std::nullopt;
    return *p;
}

QString ObterNomeMunicipio(int AcMun, QString& AxUF, const QString& /*APathArqMun*/, bool /*AGerarException*/)
{
    // Cleared before the checks, so a failed lookup leaves no old state behind.
    AxUF.clear();
    if (!ValidarCodigoUF(AcMun / 100000) || AcMun < 1000000 || AcMun > 9999999) return {};
    const auto m = BuscarMunicipio(AcMun);
    if (!m) return {};
    AxUF = QString::fromLatin1(m->uf);
    return QString::fromUtf8(m->nome);
}

int ObterCodigoMunicipio(const QString& AxMun, const QString& AxUF, const QString& /*APathArqMun*/)
{
    const QString uf = AxUF.trimmed().toUpper();
    const QString alvo = chaveNome(AxMun);
    if (alvo.isEmpty()) return 0;
    for (int i = 0; i < QuantidadeMunicipios; ++i) {
        const MunicipioIBGE& m = TabelaMunicipios[i];
        if (QLatin1StringView(m.uf) != uf) continue;
        if (chaveNome(QString::fromUtf8(m.nome)) == alvo) return m.codigo;
    }
    return 0;
}

} // namespace quorel
