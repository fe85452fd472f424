// Blocks B and G: their frames and registers, written from their field tables. Block B has
// children only for a company of the Federal District; block G checks its items against 0200
// and has no shape of its own in layouts "001" and "002".
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal {

namespace escrita {

// The documents and series are dropped once written.
template <>
struct Regra<TRegistroB020> : RegraPadrao {
    static constexpr bool esvazia = true;
};
template <>
struct Regra<TRegistroB030> : RegraPadrao {
    static constexpr bool esvazia = true;
};
// The monthly credit share exists from layout "004".
template <>
struct Regra<TRegistroG126> : RegraPadrao {
    static bool grava(Ctx& c) { return c.ver() >= V::vlVersao103; }
};
template <>
struct Regra<TRegistroG140> : RegraPadrao {
    static void antes(Ctx& c, TRegistroG140& r)
    {
        c.checar(LocalizaRegistro(c.bloco0->Registro0001.Registro0200, r.COD_ITEM),
                 QStringLiteral("(G-G140) ITENS: O código do item \"%1\" não existe no registro 0200!").arg(r.COD_ITEM));
    }
};

QSPED_REGISTROS_B(QSPED_ESCRITA)
QSPED_REGISTROS_G(QSPED_ESCRITA)

} // namespace escrita

using namespace escrita;

// ---- Block B ----------------------------------------------------------------------------------

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_NEW_B001(cod) TRegistro##cod& TBloco_B::Registro##cod##New() { return RegistroB001.Registro##cod.New(); }
#define QSPED_NEW_B1(cod, p)                                                                                             \
    TRegistro##cod& TBloco_B::Registro##cod##New() { return pai(RegistroB001.Registro##p, #cod, #p).Registro##cod.New(); }
QSPED_NEW_B001(B020) QSPED_NEW_B001(B030) QSPED_NEW_B001(B350) QSPED_NEW_B001(B420) QSPED_NEW_B001(B440)
QSPED_NEW_B001(B460) QSPED_NEW_B001(B470) QSPED_NEW_B001(B500)
QSPED_NEW_B1(B025, B020) QSPED_NEW_B1(B035, B030) QSPED_NEW_B1(B510, B500)

void TBloco_B::WriteRegistroB001()
{
    TRegistroB001& r = RegistroB001;
    if (QTD_LIN == 0) {
        GravarLinha(Linha(*this, QStringLiteral("B001")).N(static_cast<int>(r.IND_MOV)));
        QTD_LIN = 1;
    }
    if (m_bloco0.Registro0000.UF.trimmed() != u"DF") {
        r.IND_MOV = TVORaIndMov::imSemDados;
        return;
    }
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    Ctx c{*this, m_bloco0.Registro0000, u'B'};
    c.bloco0 = &m_bloco0;
    escrita::escreverLista(c, r.RegistroB020);
    escrita::escreverLista(c, r.RegistroB030);
    escrita::escreverLista(c, r.RegistroB350);
    escrita::escreverLista(c, r.RegistroB420);
    escrita::escreverLista(c, r.RegistroB440);
    escrita::escreverLista(c, r.RegistroB460);
    escrita::escreverLista(c, r.RegistroB470);
    escrita::escreverLista(c, r.RegistroB500);
}

void TBloco_B::WriteRegistroB990() { GravarX990(QStringLiteral("B990"), RegistroB990.QTD_LIN_B); }

void TBloco_B::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroB001 = TRegistroB001{};
    RegistroB990 = TRegistroB990{};
}

const QStringList& TBloco_B::Registros()
{
    static const QStringList r = {"B020", "B025", "B030", "B035", "B350", "B420", "B440", "B460", "B470", "B500", "B510"};
    return r;
}

// ---- Block G ----------------------------------------------------------------------------------

TRegistroG110& TBloco_G::RegistroG110New() { return RegistroG001.RegistroG110.New(); }
TRegistroG125& TBloco_G::RegistroG125New() { return pai(RegistroG001.RegistroG110, "G125", "G110").RegistroG125.New(); }
namespace {
TRegistroG125& ultimoG125(TRegistroG001& r, const char* filho)
{
    return pai(pai(r.RegistroG110, "G125", "G110").RegistroG125, filho, "G125");
}
} // namespace
TRegistroG126& TBloco_G::RegistroG126New() { return ultimoG125(RegistroG001, "G126").RegistroG126.New(); }
TRegistroG130& TBloco_G::RegistroG130New() { return ultimoG125(RegistroG001, "G130").RegistroG130.New(); }
TRegistroG140& TBloco_G::RegistroG140New()
{
    return pai(ultimoG125(RegistroG001, "G130").RegistroG130, "G140", "G130").RegistroG140.New();
}

void TBloco_G::WriteRegistroG001()
{
    TRegistroG001& r = RegistroG001;
    const bool comDados = r.IND_MOV == TVORaIndMov::imComDados;
    // Without G110 and G125 the credits written would hang from nothing: refused, not guessed.
    if (comDados && !r.RegistroG110.isEmpty() && m_bloco0.Registro0000.COD_VER < V::vlVersao102)
        throw EVORaSPEDFiscalException(
            QStringLiteral("(G-G001) O bloco G só pode ser gerado a partir da versão 003 do leiaute; o arquivo está na "
                           "versão %1!")
                .arg(CodVerToStr(m_bloco0.Registro0000.COD_VER)));
    GravarLinha(Linha(*this, QStringLiteral("G001")).N(static_cast<int>(r.IND_MOV)));
    if (comDados) {
        Ctx c{*this, m_bloco0.Registro0000, u'G'};
        c.bloco0 = &m_bloco0;
        escrita::escreverLista(c, r.RegistroG110);
    }
    ++QTD_LIN;
}

void TBloco_G::WriteRegistroG990() { GravarX990(QStringLiteral("G990"), RegistroG990.QTD_LIN_G); }

void TBloco_G::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroG001 = TRegistroG001{};
    RegistroG990 = TRegistroG990{};
}

const QStringList& TBloco_G::Registros()
{
    static const QStringList r = {"G110", "G125", "G126", "G130", "G140"};
    return r;
}

} // namespace quorel::spedfiscal
// clang-format on
