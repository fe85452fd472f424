// Block D: the frame (D001, D990) and every register of its tree, written from their field tables.
#include "bookkeeping/spedfiscal_escrita.h"

namespace quorel::spedfiscal {

namespace escrita {

// A freight document: cancelled amounts empty when zero; no key for a voided number.
template <>
struct Regra<TRegistroD100> : RegraPadrao {
    // Runs on the record before it is written and fixes the state the shared context holds for it.
    // Both flags are assigned on every call, not just switched on, so a cancelled document cannot
    // leave its mark on the next one.
    static void antes(Ctx& c, TRegistroD100& r)
    {
        const QString sit = codigoDoCampo(c, "D100", "COD_SIT", r.COD_SIT);
        c.cancelado = situacaoCancelada(sit);
        // Set for status "05" alone, whereas cancelado follows whatever situacaoCancelada accepts,
        // so the two flags can differ.
        c.marcas[1] = sit == u"05";
    }
    // Hands out the addresses of the block's handlers in the order before, write, after. It goes
    // through c.blocoD, so that pointer must be set before the first list is written.
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoD->OnBeforeWriteRegistroD100, &c.blocoD->OnWriteRegistroD100, &c.blocoD->OnAfterWriteRegistroD100};
    }
};
template <>
struct Regra<TRegistroD110> : RegraPadrao {
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoD->OnBeforeWriteRegistroD110, &c.blocoD->OnWriteRegistroD110, &c.blocoD->OnAfterWriteRegistroD110};
    }
};
template <>
struct Regra<TRegistroD500> : RegraPadrao {
    // Only the cancelled state matters here; unlike D100, marcas is left untouched.
    static void antes(Ctx& c, TRegistroD500& r) { c.cancelado = situacaoCancelada(codigoDoCampo(c, "D500", "COD_SIT", r.COD_SIT)); }
};
template <>
struct Regra<TRegistroD510> : RegraPadrao {
    static Eventos eventos(Ctx& c)
    {
        return {&c.blocoD->OnBeforeWriteRegistroD510, &c.blocoD->OnWriteRegistroD510, &c.blocoD->OnAfterWriteRegistroD510};
    }
};
// Consolidated communication bills do not belong to profile A: the file stops there.
template <>
struct Regra<TRegistroD600> : RegraPadrao {
    // The list itself is not looked at: whenever this hook runs, the profile alone decides.
    // WriteRegistroD001 reaches D600 after D001 and the lists from D100 to D500, so the exception
    // interrupts a block that is already begun.
    static void antesDaLista(Ctx& c, const TRegistroD600List&)
    {
        if (c.r0.IND_PERFIL == TVORaIndPerfil::pfPerfilA)
            throw EVORaSPEDFiscalException(
                QStringLiteral("O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA"));
    }
};
// The electronic communication bills exist from layout "017"; before it they stay in their lists.
struct RegraLeiaute017 : RegraPadrao {
    // ComDados tests the same threshold. Change both together, or D001 could announce data for
    // bills that are then held back.
    static bool grava(Ctx& c) { return c.ver() >= V::vlVersao116; }
    static constexpr bool esvazia = true;
};
template <>
struct Regra<TRegistroD700> : RegraLeiaute017 {
    static void antes(Ctx& c, TRegistroD700& r)
    {
        // The comparison ignores surrounding blanks, so " 62 " passes, while the message shows the
        // code exactly as it was filled in.
        c.checar(r.COD_MOD.trimmed().compare(u"62", Qt::CaseInsensitive) == 0,
                 QStringLiteral("Registro D700: O código do modelo \"%1\" não está na lista de valores válidos \"%2\"!")
                     .arg(r.COD_MOD, QStringLiteral("[62]")));
        const QString sit = codigoDoCampo(c, "D700", "COD_SIT", r.COD_SIT);
        // Only "00" and "08" satisfy this check; a status such as "02" does not, even though other
        // documents may carry it.
        c.checar(sit == u"00" || sit == u"08",
                 QStringLiteral("Registro D700: O código da situação do documento fiscal \"%1\" não está na lista de valores "
                                "válidos \"%2\"!")
                     .arg(sit, QStringLiteral("[00, 08]")));
    }
};
// Takes the layout condition from the shared rule but adds no check of model or status, unlike
// D700.
template <>
struct Regra<TRegistroD750> : RegraLeiaute017 {
};

// Must stay below the specialisations above: C++ requires a Regra<T> to be specialised before
// anything uses it for that type.
QSPED_REGISTROS_D(QSPED_ESCRITA)

} // namespace escrita

using namespace escrita;

// ---- Creation ---------------------------------------------------------------------------------

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_NEW_D001(cod) TRegistro##cod& TBloco_D::Registro##cod##New() { return RegistroD001.Registro##cod.New(); }
// For a register one level below a top one. QSPED_NEW_D1(D110, D100) defines RegistroD110New,
// which obtains a D100 through pai and appends to that record's RegistroD110 list. The two strings
// give pai the child and parent codes.
#define QSPED_NEW_D1(cod, p)                                                                                             \
    TRegistro##cod& TBloco_D::Registro##cod##New() { return pai(RegistroD001.Registro##p, #cod, #p).Registro##cod.New(); }
// Arguments run from the register upwards: itself, parent, grandparent. QSPED_NEW_D2(D197, D195,
// D100) goes from D100 to its D195 and appends a D197 there, so the ancestors have to be created
// first.
#define QSPED_NEW_D2(cod, p, avo)                                                                                        \
    TRegistro##cod& TBloco_D::Registro##cod##New()                                                                       \
    {                                                                                                                    \
        return pai(pai(RegistroD001.Registro##avo, #p, #avo).Registro##p, #cod, #p).Registro##cod.New();               \
    }
QSPED_NEW_D001(D100) QSPED_NEW_D001(D300) QSPED_NEW_D001(D350) QSPED_NEW_D001(D400) QSPED_NEW_D001(D500)
QSPED_NEW_D001(D600) QSPED_NEW_D001(D695) QSPED_NEW_D001(D700) QSPED_NEW_D001(D750)
QSPED_NEW_D1(D101, D100) QSPED_NEW_D1(D110, D100) QSPED_NEW_D1(D130, D100) QSPED_NEW_D1(D140, D100)
QSPED_NEW_D1(D150, D100) QSPED_NEW_D1(D160, D100) QSPED_NEW_D1(D170, D100) QSPED_NEW_D1(D180, D100)
QSPED_NEW_D1(D190, D100) QSPED_NEW_D1(D195, D100)
QSPED_NEW_D2(D120, D110, D100) QSPED_NEW_D2(D161, D160, D100) QSPED_NEW_D2(D162, D160, D100) QSPED_NEW_D2(D197, D195, D100)
QSPED_NEW_D1(D301, D300) QSPED_NEW_D1(D310, D300) QSPED_NEW_D1(D355, D350)
QSPED_NEW_D2(D360, D355, D350) QSPED_NEW_D2(D365, D355, D350) QSPED_NEW_D2(D390, D355, D350)
QSPED_NEW_D1(D410, D400) QSPED_NEW_D1(D420, D400) QSPED_NEW_D2(D411, D410, D400)
QSPED_NEW_D1(D510, D500) QSPED_NEW_D1(D530, D500) QSPED_NEW_D1(D590, D500)
QSPED_NEW_D1(D610, D600) QSPED_NEW_D1(D690, D600) QSPED_NEW_D1(D696, D695) QSPED_NEW_D2(D697, D696, D695)
QSPED_NEW_D1(D730, D700) QSPED_NEW_D1(D735, D700) QSPED_NEW_D2(D731, D730, D700) QSPED_NEW_D2(D737, D735, D700)
QSPED_NEW_D1(D760, D750) QSPED_NEW_D2(D761, D760, D750)

TRegistroD370& TBloco_D::RegistroD370New()
{
    // D370 lies one level deeper than the macros reach: D350, D355, D365, D370. The reference
    // matters, since a plain auto would work on a copy of the D355 record.
    auto& d355 = pai(pai(RegistroD001.RegistroD350, "D355", "D350").RegistroD355, "D365", "D355");
    return pai(d355.RegistroD365, "D370", "D365").RegistroD370.New();
}

// ---- Writing ----------------------------------------------------------------------------------

bool TBloco_D::ComDados() const
{
    const TRegistroD001& r = RegistroD001;
    // The electronic communication bills count only where the layout writes them: an older
    // file holding nothing else says it has no data rather than open an empty block.
    const bool faturas = m_bloco0.Registro0000.COD_VER >= V::vlVersao116 &&
                         (!r.RegistroD700.isEmpty() || !r.RegistroD750.isEmpty());
    // Looking at the top lists is enough, because every other register hangs from one of their
    // records. IND_MOV set beforehand to imComDados also counts as data, even with all lists
    // empty.
    return r.IND_MOV == TVORaIndMov::imComDados || !r.RegistroD100.isEmpty() || !r.RegistroD300.isEmpty() ||
           !r.RegistroD350.isEmpty() || !r.RegistroD400.isEmpty() || !r.RegistroD500.isEmpty() ||
           !r.RegistroD600.isEmpty() || !r.RegistroD695.isEmpty() || faturas;
}

void TBloco_D::WriteRegistroD001()
{
    const bool comDados = ComDados();
    // The indicator is only ever raised here. From then on ComDados answers true until
    // LimpaRegistros replaces RegistroD001.
    if (comDados) RegistroD001.IND_MOV = TVORaIndMov::imComDados;
    // A line count of zero means the block is not opened yet, so a repeated call does not write a
    // second D001.
    if (QTD_LIN == 0) {
        GravarLinha(Linha(*this, QStringLiteral("D001")).N(static_cast<int>(RegistroD001.IND_MOV)));
        QTD_LIN = 1;
    }
    // Without data the block still gets its D001, but no list is visited.
    if (!comDados) return;
    Ctx c{*this, m_bloco0.Registro0000, u'D'};
    // Needed before the first escreverLista, because the eventos functions dereference this
    // pointer.
    c.blocoD = this;
    TRegistroD001& r = RegistroD001;
    // The order of these calls is the order of the registers in the file, with each parent's
    // children handled inside its own list.
    escrita::escreverLista(c, r.RegistroD100);
    escrita::escreverLista(c, r.RegistroD300);
    escrita::escreverLista(c, r.RegistroD350);
    escrita::escreverLista(c, r.RegistroD400);
    escrita::escreverLista(c, r.RegistroD500);
    escrita::escreverLista(c, r.RegistroD600);
    escrita::escreverLista(c, r.RegistroD695);
    escrita::escreverLista(c, r.RegistroD700);
    escrita::escreverLista(c, r.RegistroD750);
}

void TBloco_D::WriteRegistroD990() { GravarX990(QStringLiteral("D990"), RegistroD990.QTD_LIN_D); }

void TBloco_D::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    // A fresh D001 drops the whole tree and returns IND_MOV to its initial value, so references
    // obtained from the New methods must not be used afterwards.
    RegistroD001 = TRegistroD001{};
    RegistroD990 = TRegistroD990{};
}

const QStringList& TBloco_D::Registros()
{
    // Built once, on the first call, and shared by all callers. It holds the codes that have a New
    // method, in ascending order, without the frame registers D001 and D990; a register added to
    // the macro lists belongs here too.
    static const QStringList r = {"D100", "D101", "D110", "D120", "D130", "D140", "D150", "D160", "D161", "D162",
                                  "D170", "D180", "D190", "D195", "D197", "D300", "D301", "D310", "D350", "D355",
                                  "D360", "D365", "D370", "D390", "D400", "D410", "D411", "D420", "D500", "D510",
                                  "D530", "D590", "D600", "D610", "D690", "D695", "D696", "D697", "D700", "D730",
                                  "D731", "D735", "D737", "D750", "D760", "D761"};
    return r;
}

} // namespace quorel::spedfiscal
// clang-format on
