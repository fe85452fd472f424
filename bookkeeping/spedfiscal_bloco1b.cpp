// Block 1 registers 1600 to 1980, written from their field tables after 1500: the checks of the
// used fiscal documents (1700, 1710) and the registers of Pernambuco from layout "013".
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal {

namespace escrita {

namespace {
// At least one digit and nothing but digits, once the blanks around are gone.
bool numeracao(const QString& v)
{
    const QString t = v.trimmed();
    if (t.isEmpty()) return false;
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9') return false;
    return true;
}

// Each failed check names the register, the kind of document and the field, with the value as
// it was given.
void checarNumeracao(Ctx& c, const char* registro, const char* documento,
                     std::initializer_list<std::pair<const QString*, const char*>> campos)
{
    for (const auto& [valor, campo] : campos)
        c.checar(numeracao(*valor), QStringLiteral("(1-%1) %2: Numeração incorreta \"%3\" para %4").arg(QLatin1StringView(registro), QString::fromUtf8(documento), *valor, QString::fromUtf8(campo)));
}
} // namespace

template <>
struct Regra<TRegistro1700> : RegraPadrao {
    static void antes(Ctx& c, TRegistro1700& r)
    {
        checarNumeracao(c, "1700", "Documento Fiscal",
                        {{&r.NUM_DOC_INI, "Documento Inicial"}, {&r.NUM_DOC_FIN, "Documento Final"}, {&r.NUM_AUT, "Número Autorização"}});
    }
};
template <>
struct Regra<TRegistro1710> : RegraPadrao {
    static void antes(Ctx& c, TRegistro1710& r)
    {
        checarNumeracao(c, "1710", "Documento Fiscal Cancelado",
                        {{&r.NUM_DOC_INI, "Documento Inicial"}, {&r.NUM_DOC_FIN, "Documento Final"}});
    }
};
// The registers of Pernambuco exist from layout "013"; elsewhere their lists are left alone.
struct RegraPernambuco : RegraPadrao {
    static bool grava(Ctx& c) { return c.ver() >= V::vlVersao112 && c.r0.UF.trimmed() == u"PE"; }
};
template <>
struct Regra<TRegistro1960> : RegraPernambuco {
};
template <>
struct Regra<TRegistro1970> : RegraPernambuco {
};
template <>
struct Regra<TRegistro1980> : RegraPernambuco {
};

QSPED_REGISTROS_1B(QSPED_ESCRITA)

} // namespace escrita

using namespace escrita;

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_NEW_1001(cod) TRegistro##cod& TBloco_1::Registro##cod##New() { return Registro1001.Registro##cod.New(); }
QSPED_NEW_1001(1600) QSPED_NEW_1001(1601) QSPED_NEW_1001(1700) QSPED_NEW_1001(1800) QSPED_NEW_1001(1900)
QSPED_NEW_1001(1960) QSPED_NEW_1001(1970) QSPED_NEW_1001(1980)

TRegistro1710& TBloco_1::Registro1710New() { return pai(Registro1001.Registro1700, "1710", "1700").Registro1710.New(); }
TRegistro1910& TBloco_1::Registro1910New() { return pai(Registro1001.Registro1900, "1910", "1900").Registro1910.New(); }
TRegistro1975& TBloco_1::Registro1975New() { return pai(Registro1001.Registro1970, "1975", "1970").Registro1975.New(); }

// The 1900 family hangs from the last item of every level; a missing level names its parent.
namespace {
TRegistro1910& ultimo1910(TRegistro1001& r, const char* filho)
{
    return pai(pai(r.Registro1900, "1910", "1900").Registro1910, filho, "1910");
}
TRegistro1920& ultimo1920(TRegistro1001& r, const char* filho)
{
    return pai(ultimo1910(r, "1920").Registro1920, filho, "1920");
}
TRegistro1921& ultimo1921(TRegistro1001& r, const char* filho)
{
    return pai(ultimo1920(r, "1921").Registro1921, filho, "1921");
}
} // namespace

TRegistro1920& TBloco_1::Registro1920New() { return ultimo1910(Registro1001, "1920").Registro1920.New(); }
TRegistro1921& TBloco_1::Registro1921New() { return ultimo1920(Registro1001, "1921").Registro1921.New(); }
TRegistro1925& TBloco_1::Registro1925New() { return ultimo1920(Registro1001, "1925").Registro1925.New(); }
TRegistro1926& TBloco_1::Registro1926New() { return ultimo1920(Registro1001, "1926").Registro1926.New(); }
TRegistro1922& TBloco_1::Registro1922New() { return ultimo1921(Registro1001, "1922").Registro1922.New(); }
TRegistro1923& TBloco_1::Registro1923New() { return ultimo1921(Registro1001, "1923").Registro1923.New(); }

void TBloco_1::escreverRegistros1B()
{
    Ctx c{*this, m_bloco0.Registro0000, u'1'};
    TRegistro1001& r = Registro1001;
#define QSPED_ESCREVE_1001(cod) escrita::escreverLista(c, r.Registro##cod);
    QSPED_FILHOS_1001B(QSPED_ESCREVE_1001)
#undef QSPED_ESCREVE_1001
}

const QStringList& TBloco_1::Registros1B()
{
    static const QStringList r = {"1600", "1601", "1700", "1710", "1800", "1900", "1910", "1920", "1921",
                                  "1922", "1923", "1925", "1926", "1960", "1970", "1975", "1980"};
    return r;
}

} // namespace quorel::spedfiscal
// clang-format on
