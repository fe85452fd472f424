// Block 1 of the EFD-Contribuições file: the complementary information, written in one pass in
// the layout's order. The PIS registers and their COFINS twins go through the same writers.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// The credits by kind of revenue (1102, 1502) exist for the CSTs of credits shared between
// kinds of revenue: 53 to 56 and 63 to 66.
bool CreditoRateado(int cst) { return (cst >= 53 && cst <= 56) || (cst >= 63 && cst <= 66); }

} // namespace

// Every register of the block hangs from Registro1001, so assigning a fresh one empties all the
// lists at once and puts the scalar fields back to their defaults. The base class clears its own
// state first.
void TBloco_1::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    Registro1001 = TRegistro1001();
}

// ---- New operations ------------------------------------------------------------------------------

#define QUOREL_1_FILHO(REG, PAI)                                                            \
    TRegistro##REG& TBloco_1::Registro##REG##New()                                          \
    {                                                                                       \
        return sped::UltimoPai(Registro1001.Registro##PAI, #REG, #PAI).Registro##REG.New(); \
    }
// Each generated method adds a child under the parent added last, so calls must follow the
// layout's nesting: Registro1010New, Registro1011New twice, Registro1010New, Registro1011New gives
// a first 1010 with two 1011 and a second with one. A child cannot be added later to an earlier
// parent this way.
QUOREL_1_FILHO(1011, 1010)
QUOREL_1_FILHO(1101, 1100)
QUOREL_1_FILHO(1210, 1200)
QUOREL_1_FILHO(1220, 1200)
QUOREL_1_FILHO(1501, 1500)
QUOREL_1_FILHO(1610, 1600)
QUOREL_1_FILHO(1620, 1600)
QUOREL_1_FILHO(1809, 1800)
#undef QUOREL_1_FILHO

TRegistro1102& TBloco_1::Registro1102New()
{
    // Two levels are walked, the last 1100 and then its last 1101, because 1102 hangs from the
    // late credit and not from the control itself.
    TRegistro1100& c = sped::UltimoPai(Registro1001.Registro1100, "1101", "1100");
    // Nothing is appended here: the 1102 is a plain member of its 1101, so a second call returns
    // the same record and new values overwrite the old ones.
    return sped::UltimoPai(c.Registro1101, "1102", "1101").Registro1102;
}

TRegistro1502& TBloco_1::Registro1502New()
{
    // Same walk as for 1102, through the last 1500 and its last 1501; the result is again the
    // embedded member, not a new list item.
    TRegistro1500& c = sped::UltimoPai(Registro1001.Registro1500, "1501", "1500");
    return sped::UltimoPai(c.Registro1501, "1502", "1501").Registro1502;
}

// ---- Checks before the file is started -----------------------------------------------------------

void TBloco_1::ChecarValores() const
{
    const TRegistro1001& r = Registro1001;
    // The condition is the one WriteRegistro1001 uses, so registers that will not be written are
    // not checked either.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    for (qsizetype i = 0; i < r.Registro1010.Count(); ++i) {
        const TListaDona<TRegistro1011>& lista = r.Registro1010[i].Registro1011;
        for (qsizetype k = 0; k < lista.Count(); ++k) {
            const TRegistro1011& d = lista[k];
            // Pointers are paired with the field names so that one loop can check all twelve
            // nullable amounts and still name the one that failed. A nullable field added to 1011
            // needs its own entry here.
            const std::pair<const TNulavel*, const char*> campos[] = {
                {&d.VL_BC_PIS, "VL_BC_PIS"},
                {&d.ALIQ_PIS, "ALIQ_PIS"},
                {&d.VL_PIS, "VL_PIS"},
                {&d.VL_BC_COFINS, "VL_BC_COFINS"},
                {&d.ALIQ_COFINS, "ALIQ_COFINS"},
                {&d.VL_COFINS, "VL_COFINS"},
                {&d.VL_BC_PIS_SUSP, "VL_BC_PIS_SUSP"},
                {&d.ALIQ_PIS_SUSP, "ALIQ_PIS_SUSP"},
                {&d.VL_PIS_SUSP, "VL_PIS_SUSP"},
                {&d.VL_BC_COFINS_SUSP, "VL_BC_COFINS_SUSP"},
                {&d.ALIQ_COFINS_SUSP, "ALIQ_COFINS_SUSP"},
                {&d.VL_COFINS_SUSP, "VL_COFINS_SUSP"},
            };
            for (const auto& [v, nome] : campos)
                ChecarNulavel(*v, "1-011", nome);
        }
    }
    for (qsizetype i = 0; i < r.Registro1100.Count(); ++i)
        for (qsizetype k = 0; k < r.Registro1100[i].Registro1101.Count(); ++k) {
            // The 1102 is checked whatever the CST of its 1101 is, so a bad amount raises even
            // under a CST such as 50, for which no 1102 line would be written.
            const TRegistro1102& c = r.Registro1100[i].Registro1101[k].Registro1102;
            ChecarNulavel(c.VL_CRED_PIS_TRIB_MI, "1-102", "VL_CRED_PIS_TRIB_MI");
            ChecarNulavel(c.VL_CRED_PIS_NT_MI, "1-102", "VL_CRED_PIS_NT_MI");
            ChecarNulavel(c.VL_CRED_PIS_EXP, "1-102", "VL_CRED_PIS_EXP");
        }
    for (qsizetype i = 0; i < r.Registro1500.Count(); ++i)
        for (qsizetype k = 0; k < r.Registro1500[i].Registro1501.Count(); ++k) {
            // COFINS side of the same check, also made without looking at the CST of the 1501.
            const TRegistro1502& c = r.Registro1500[i].Registro1501[k].Registro1502;
            ChecarNulavel(c.VL_CRED_COFINS_TRIB_MI, "1-502", "VL_CRED_COFINS_TRIB_MI");
            ChecarNulavel(c.VL_CRED_COFINS_NT_MI, "1-502", "VL_CRED_COFINS_NT_MI");
            ChecarNulavel(c.VL_CRED_COFINS_EXP, "1-502", "VL_CRED_COFINS_EXP");
        }
}

// ---- Writing ---------------------------------------------------------------------------------

void TBloco_1::WriteRegistro1001()
{
    TRegistro1001& r = Registro1001;
    escrever(Linha(*this, QStringLiteral("1001")).N(static_cast<int>(r.IND_MOV)));
    // The opening line goes out in either case; with any indicator other than imComDados it stands
    // alone and whatever the lists hold is left out.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;

    escreverLista(r.Registro1010, QStringLiteral("1010"), [&](const TRegistro1010& p) {
        escrever(Linha(*this, QStringLiteral("1010"))
                     .T(p.NUM_PROC)
                     .T(p.ID_SEC_JUD)
                     .T(p.ID_VARA)
                     .N(p.IND_NAT_ACAO, 2)
                     .T(p.DESC_DEC_JUD)
                     .Dt(p.DT_SENT_JUD));
        // The children are written inside the parent's callback, right after the parent's line.
        // This gives 1010, its 1011s, then the next 1010; a separate loop after this one would
        // detach the children from their proceeding.
        escreverLista(p.Registro1011, QStringLiteral("1011"), [&](const TRegistro1011& d) {
            Linha l(*this, QStringLiteral("1011"));
            l.T(d.REG_REF).T(d.CHAVE_DOC).T(d.COD_PART).T(d.COD_ITEM).Dt(d.DT_OPER).M(d.VL_OPER);
            // Each tribute takes four fields in a fixed order: CST in two digits, base and rate
            // with four decimals, value with two. The lambda appends to the same line l, so the
            // order of the calls below is the order of the fields in the file.
            const auto tributo = [&](int cst, const TNulavel& bc, const TNulavel& aliq, const TNulavel& valor) {
                l.N(cst, 2).VD(bc, 4).VD(aliq, 4).VD(valor, 2);
            };
            // PIS and COFINS come first, then the same pair again from the _SUSP fields. Swapping
            // two calls would still give a line with the right number of fields, but with values
            // in the wrong places.
            tributo(d.CST_PIS, d.VL_BC_PIS, d.ALIQ_PIS, d.VL_PIS);
            tributo(d.CST_COFINS, d.VL_BC_COFINS, d.ALIQ_COFINS, d.VL_COFINS);
            tributo(d.CST_PIS_SUSP, d.VL_BC_PIS_SUSP, d.ALIQ_PIS_SUSP, d.VL_PIS_SUSP);
            tributo(d.CST_COFINS_SUSP, d.VL_BC_COFINS_SUSP, d.ALIQ_COFINS_SUSP, d.VL_COFINS_SUSP);
            escrever(l.T(d.COD_CTA).T(d.COD_CCUS).T(d.DESC_DOC_OPER));
        });
    });
    escreverLista(r.Registro1020, QStringLiteral("1020"), [&](const TRegistro1020& p) {
        escrever(Linha(*this, QStringLiteral("1020")).T(p.NUM_PROC).N(p.IND_NAT_ACAO, 2).Dt(p.DT_DEC_ADM));
    });
    escreverLista(r.Registro1050, QStringLiteral("1050"), [&](const TRegistro1050& a) {
        Linha l(*this, QStringLiteral("1050"));
        l.Dt(a.DT_REF).T(TabCodAjBaseCalcToStr(a.IND_AJ_BC)).T(a.CNPJ, 14);
        // The list order is the field order: the total, then CST 01 to 09, 49 and 99. The total is
        // written as the caller filled it, without being summed from the others.
        for (const Currency* v : {&a.VL_AJ_TOT, &a.VL_AJ_CST01, &a.VL_AJ_CST02, &a.VL_AJ_CST03, &a.VL_AJ_CST04,
                                  &a.VL_AJ_CST05, &a.VL_AJ_CST06, &a.VL_AJ_CST07, &a.VL_AJ_CST08, &a.VL_AJ_CST09,
                                  &a.VL_AJ_CST49, &a.VL_AJ_CST99})
            l.M(*v);
        escrever(l.T(IndicadorApropAjusteToStr(a.IND_APROP)).T(a.NUM_REC).T(a.INFO_COMPL));
    });
    escreverControles(r.Registro1100, QStringLiteral("1100"), QStringLiteral("1101"), QStringLiteral("1102"));
    escreverLista(r.Registro1200, QStringLiteral("1200"), [&](const TRegistro1200& c) {
        // The discounted credit is passed on its own because its field name carries the tribute,
        // VL_CRED_PIS_DESC here and VL_CRED_COFINS_DESC in 1600, while the other fields have equal
        // names in both.
        escreverAnterior(c, QStringLiteral("1200"), c.VL_CRED_PIS_DESC);
        // Base and rate of 1210 go through the mask, where 1610 writes exact decimals.
        escreverLista(c.Registro1210, QStringLiteral("1210"), [&](const TRegistro1210& d) {
            escrever(Linha(*this, QStringLiteral("1210"))
                         .T(d.CNPJ)
                         .T(CstPisToStr(d.CST_PIS))
                         .T(d.COD_PART)
                         .Dt(d.DT_OPER)
                         .M(d.VL_OPER)
                         .M(d.VL_BC_PIS)
                         .M(d.ALIQ_PIS)
                         .M(d.VL_PIS)
                         .T(d.COD_CTA)
                         .T(d.DESC_COMPL));
        });
        // The used credits follow all the 1210 lines of the same 1200, still inside its callback,
        // so they stay under the right contribution.
        escreverUtilizados(c.Registro1220, QStringLiteral("1220"));
    });
    escreverRetencoes(r.Registro1300, QStringLiteral("1300"));
    escreverControles(r.Registro1500, QStringLiteral("1500"), QStringLiteral("1501"), QStringLiteral("1502"));
    escreverLista(r.Registro1600, QStringLiteral("1600"), [&](const TRegistro1600& c) {
        escreverAnterior(c, QStringLiteral("1600"), c.VL_CRED_COFINS_DESC);
        escreverLista(c.Registro1610, QStringLiteral("1610"), [&](const TRegistro1610& d) {
            escrever(Linha(*this, QStringLiteral("1610"))
                         .T(d.CNPJ)
                         .T(CstCofinsToStr(d.CST_COFINS))
                         .T(d.COD_PART)
                         .Dt(d.DT_OPER)
                         .M(d.VL_OPER)
                         .D(d.VL_BC_COFINS.toDouble(), 3)
                         .D(d.ALIQ_COFINS.toDouble(), 4)
                         .M(d.VL_COFINS)
                         .T(d.COD_CTA)
                         .T(d.DESC_COMPL));
        });
        escreverUtilizados(c.Registro1620, QStringLiteral("1620"));
    });
    // 1700 is the same type as 1300, so the register name passed here is all that tells the COFINS
    // withholdings from the PIS ones.
    escreverRetencoes(r.Registro1700, QStringLiteral("1700"));
    escreverLista(r.Registro1800, QStringLiteral("1800"), [&](const TRegistro1800& c) {
        escrever(Linha(*this, QStringLiteral("1800"))
                     .T(c.INC_IMOB)
                     .M(c.REC_RECEB_RET)
                     .M(c.REC_FIN_RET)
                     .M(c.BC_RET)
                     .M(c.ALIQ_RET)
                     .M(c.VL_REC_UNI)
                     .Dt(c.DT_REC_UNI)
                     .T(c.COD_REC));
        escreverLista(c.Registro1809, QStringLiteral("1809"),
                      [&](const TRegistro1809& p) { escrever(LinhaProcesso(*this, QStringLiteral("1809"), p)); });
    });
    // The situation and both CSTs are enums here and go through their conversion functions, unlike
    // the CSTs of 1011, 1101 and 1501, which are plain integers written in two digits.
    escreverLista(r.Registro1900, QStringLiteral("1900"), [&](const TRegistro1900& c) {
        escrever(Linha(*this, QStringLiteral("1900"))
                     .T(c.CNPJ)
                     .T(c.COD_MOD)
                     .T(c.SER)
                     .T(c.SUB_SER)
                     .T(CodSitFToStr(c.COD_SIT))
                     .M(c.VL_TOT_REC)
                     .N(c.QUANT_DOC)
                     .T(CstPisToStr(c.CST_PIS))
                     .T(CstCofinsToStr(c.CST_COFINS))
                     .N(c.CFOP, 4, true)
                     .T(c.INF_COMPL)
                     .T(c.COD_CTA));
    });
}

// The credits of earlier periods (1100, 1500), each followed by the credits found late (1101,
// 1501) and, for the CSTs of shared credits, their split by kind of revenue (1102, 1502).
template <typename C>
void TBloco_1::escreverControles(const TListaDona<C>& lista, const QString& reg, const QString& tardio,
                                 const QString& porReceita)
{
    // Decided at compile time, since the twins have different member names: TRegistro1100 has no
    // Registro1501, so an ordinary if would not compile for it.
    constexpr bool pis = std::is_same_v<C, TRegistro1100>;
    escreverLista(lista, reg, [&](const C& c) {
        Linha l(*this, reg);
        l.N(c.PER_APU_CRED, 6).N(c.ORIG_CRED, 2).T(c.CNPJ_SUC).N(c.COD_CRED, 3);
        // Thirteen amounts in layout order. Totals and balances, SLD_CRED_FIM among them, are
        // written as stored and not worked out from the others.
        for (const Currency* v : {&c.VL_CRED_APU, &c.VL_CRED_EXT_APU, &c.VL_TOT_CRED_APU, &c.VL_CRED_DESC_PA_ANT,
                                  &c.VL_CRED_PER_PA_ANT, &c.VL_CRED_DCOMP_PA_ANT, &c.SD_CRED_DISP_EFD,
                                  &c.VL_CRED_DESC_EFD, &c.VL_CRED_PER_EFD, &c.VL_CRED_DCOMP_EFD, &c.VL_CRED_TRANS,
                                  &c.VL_CRED_OUT, &c.SLD_CRED_FIM})
            l.M(*v);
        escrever(l);
        // The lambda is called on the spot and returns a reference, so the list is picked without
        // being copied and the element type D can be deduced from it.
        const auto& tardios = [&]() -> const auto&
        {
            if constexpr (pis)
                return c.Registro1101;
            else
                return c.Registro1501;
        }
        ();
        using D = std::decay_t<decltype(tardios[0])>;
        // Starts again at zero for each control record, since the count is handed over once per
        // record after its late credits are written.
        int comReceita = 0;
        escreverLista(tardios, tardio, [&](const D& d) {
            escreverExtemporaneo(tardio, d);
            Linha x(*this, porReceita);
            if constexpr (pis) {
                // Leaving here drops the prepared line x without writing it. With CST 50 just the
                // 1101 goes out; with CST 53 the 1101 is followed at once by its 1102.
                if (!CreditoRateado(d.CST_PIS)) return;
                const TRegistro1102& v = d.Registro1102;
                x.VD(v.VL_CRED_PIS_TRIB_MI, 2).VD(v.VL_CRED_PIS_NT_MI, 2).VD(v.VL_CRED_PIS_EXP, 2);
            } else {
                if (!CreditoRateado(d.CST_COFINS)) return;
                const TRegistro1502& v = d.Registro1502;
                x.VD(v.VL_CRED_COFINS_TRIB_MI, 2).VD(v.VL_CRED_COFINS_NT_MI, 2).VD(v.VL_CRED_COFINS_EXP, 2);
            }
            escrever(x);
            ++comReceita;
        });
        // 1102 and 1502 are single members rather than lists, so no escreverLista call is made
        // under their names and their number is reported here. Three late credits with CSTs 50, 53
        // and 66 report 2.
        contar(porReceita, comReceita);
    });
}

namespace {

// The twelve leading fields have the same names in 1101 and 1501, so one template serves both. It
// returns the line it was given, which lets the caller chain the tribute's fields straight on.
template <typename R>
Linha& inicioExtemporaneo(Linha& l, const R& d)
{
    return l.T(d.COD_PART)
        .T(d.COD_ITEM)
        .T(d.COD_MOD)
        .T(d.SER)
        .T(d.SUB_SER)
        .N(d.NUM_DOC)
        .Dt(d.DT_OPER)
        .T(d.CHV_NFE)
        .M(d.VL_OPER)
        .N(d.CFOP, 4)
        .T(d.NAT_BC_CRED)
        .N(d.IND_ORIG_CRED);
}

// Closing fields common to both twins; to be called after the tribute's four fields, as they come
// last in the line.
template <typename R>
void fimExtemporaneo(Linha& l, const R& d)
{
    l.T(d.COD_CTA).T(d.COD_CCUS).T(d.DESC_COMPL).N(d.PER_ESCRIT, 6).T(d.CNPJ);
}

} // namespace

// The overload is chosen by the type of d, which is how the template escreverControles reaches the
// right CST, base, rate and value names. Base goes out with three decimals and rate with four.
void TBloco_1::escreverExtemporaneo(const QString& reg, const TRegistro1101& d)
{
    Linha l(*this, reg);
    inicioExtemporaneo(l, d).N(d.CST_PIS, 2).D(d.VL_BC_PIS.toDouble(), 3).D(d.ALIQ_PIS.toDouble(), 4).M(d.VL_PIS);
    fimExtemporaneo(l, d);
    escrever(l);
}

// COFINS twin of the overload above; a change to the field order or decimals of one usually has to
// be made in both.
void TBloco_1::escreverExtemporaneo(const QString& reg, const TRegistro1501& d)
{
    Linha l(*this, reg);
    inicioExtemporaneo(l, d).N(d.CST_COFINS, 2).D(d.VL_BC_COFINS.toDouble(), 3).D(d.ALIQ_COFINS.toDouble(), 4).M(d.VL_COFINS);
    fimExtemporaneo(l, d);
    escrever(l);
}

// Writes just the parent line of 1200 or 1600. The detail and the used credits are left to the
// caller, which must write them straight afterwards.
template <typename R>
void TBloco_1::escreverAnterior(const R& c, const QString& reg, const Currency& VL_CRED_DESC)
{
    escrever(Linha(*this, reg)
                 .N(c.PER_APUR_ANT, 6)
                 .T(c.NAT_CONT_REC)
                 .M(c.VL_CONT_APUR)
                 .M(VL_CRED_DESC)
                 .M(c.VL_CONT_DEV)
                 .M(c.VL_OUT_DED)
                 .M(c.VL_CONT_EXT)
                 .M(c.VL_MUL)
                 .M(c.VL_JUR)
                 .Dt(c.DT_RECOL));
}

// Takes both 1220 and 1620, which are one type, so reg decides the name on the lines and must
// match the list passed.
void TBloco_1::escreverUtilizados(const TListaDona<TRegistro1220>& lista, const QString& reg)
{
    escreverLista(lista, reg, [&](const TRegistro1220& c) {
        escrever(Linha(*this, reg).N(c.PER_APU_CRED, 6).N(c.ORIG_CRED, 2).N(c.COD_CRED, 3).M(c.VL_CRED));
    });
}

void TBloco_1::escreverRetencoes(const TListaDona<TRegistro1300>& lista, const QString& reg)
{
    escreverLista(lista, reg, [&](const TRegistro1300& c) {
        escrever(Linha(*this, reg)
                     .N(c.IND_NAT_RET, 2)
                     .N(c.PR_REC_RET, 6)
                     .M(c.VL_RET_APU)
                     .M(c.VL_RET_DED)
                     .M(c.VL_RET_PER)
                     .M(c.VL_RET_DCOMP)
                     .M(c.SLD_RET));
    });
}

void TBloco_1::WriteRegistro1990()
{
    // The closing line counts itself, so the increment comes before the number is read: with 7
    // lines so far, 1990 reports 8. It has to be the last line of the block, and a second call
    // would raise the count again.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("1990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
