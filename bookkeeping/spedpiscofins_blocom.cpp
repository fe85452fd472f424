// Block M of the EFD-Contribuições file: the assessment of PIS/Pasep and then of COFINS, written
// in one pass. The twins share every writer below; what differs (the tribute's fields, the
// code converter of the CST) is handed in by the caller.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// These tables are handed to CodigoDoCampo together with the enum value of the field, so the order
// of their entries has to follow the order of the enumerators.
const char* const kIndCredOri[] = {"0", "1"};
const char* const kIndDescCred[] = {"0", "1"};
const char* const kIndAj[] = {"0", "1"};
// The adjustment codes of this block: the CPRB values that follow have no code here.
const char* const kCodAj[] = {"01", "02", "03", "04", "05", "06"};
const char* const kNatCredDesc[] = {"01", "02", "03", "04"};

// The two overloads let the shared templates write cst(x) and have the type of the argument pick
// the converter.
QString cst(TVORaCstPis v) { return CstPisToStr(v); }
QString cst(TVORaCstCofins v) { return CstCofinsToStr(v); }

// "M110" gives "M-110", the register's name in the messages.
QByteArray nomeNaMensagem(const QString& reg) { return (reg.left(1) + u'-' + reg.mid(1)).toLatin1(); }

} // namespace

// Writing this block frees nothing, so the whole tree stays in memory until this call, and a
// second write without it would send the same registers out again.
void TBloco_M::LimpaRegistros()
{
    TVORaSPED::LimpaRegistros();
    RegistroM001 = TRegistroM001();
}

// Finds the first register that matches on all three keys, so that a caller can add to it instead
// of creating a duplicate. The comparison is exact: the same CST with accounts "1" and "2" means
// two registers, and an empty account matches only an empty one. The result is nullptr when there
// is none; otherwise it points into the list, which keeps ownership, so it must not be used after
// LimpaRegistros.
TRegistroM400* TRegistroM001::LocalizaRegistroM400(TVORaCstPis ACST_PIS, const QString& ACOD_CTA, const QString& ADESC_COMPL)
{
    for (qsizetype i = 0; i < RegistroM400.Count(); ++i) {
        TRegistroM400& r = RegistroM400[i];
        if (r.CST_PIS == ACST_PIS && r.COD_CTA == ACOD_CTA && r.DESC_COMPL == ADESC_COMPL) return &r;
    }
    return nullptr;
}

// The COFINS twin of LocalizaRegistroM400; the keys of the two should change together, or the
// tributes would group their revenue differently.
TRegistroM800* TRegistroM001::LocalizaRegistroM800(TVORaCstCofins ACST_COFINS, const QString& ACOD_CTA,
                                                   const QString& ADESC_COMPL)
{
    for (qsizetype i = 0; i < RegistroM800.Count(); ++i) {
        TRegistroM800& r = RegistroM800[i];
        if (r.CST_COFINS == ACST_COFINS && r.COD_CTA == ACOD_CTA && r.DESC_COMPL == ADESC_COMPL) return &r;
    }
    return nullptr;
}

// ---- New operations: each appends under the last parent ------------------------------------------

#define QUOREL_M_FILHO(REG, PAI, LISTA)                                \
    TRegistro##REG& TBloco_M::Registro##REG##New()                     \
    {                                                                  \
        return sped::UltimoPai(LISTA, #REG, #PAI).Registro##REG.New(); \
    }
// The first argument is the child, the second the parent's name and the third the list in which
// the last parent is looked up. This line yields RegistroM105New, which appends to the
// RegistroM105 list of the last M100. Children two levels down look up twice: M115 takes the last
// M100 and then the last M110 inside it, so an M110 under an earlier M100 is not considered. M200
// and M600 are single members, not lists, which is why their children need no lookup at that
// level.
QUOREL_M_FILHO(M105, M100, RegistroM001.RegistroM100)
QUOREL_M_FILHO(M110, M100, RegistroM001.RegistroM100)
QUOREL_M_FILHO(M115, M110, sped::UltimoPai(RegistroM001.RegistroM100, "M110", "M100").RegistroM110)
QUOREL_M_FILHO(M215, M210, RegistroM001.RegistroM200.RegistroM210)
QUOREL_M_FILHO(M220, M210, RegistroM001.RegistroM200.RegistroM210)
QUOREL_M_FILHO(M225, M220, sped::UltimoPai(RegistroM001.RegistroM200.RegistroM210, "M220", "M210").RegistroM220)
QUOREL_M_FILHO(M230, M210, RegistroM001.RegistroM200.RegistroM210)
QUOREL_M_FILHO(M410, M400, RegistroM001.RegistroM400)
QUOREL_M_FILHO(M505, M500, RegistroM001.RegistroM500)
QUOREL_M_FILHO(M510, M500, RegistroM001.RegistroM500)
QUOREL_M_FILHO(M515, M510, sped::UltimoPai(RegistroM001.RegistroM500, "M510", "M500").RegistroM510)
QUOREL_M_FILHO(M615, M610, RegistroM001.RegistroM600.RegistroM610)
QUOREL_M_FILHO(M620, M610, RegistroM001.RegistroM600.RegistroM610)
QUOREL_M_FILHO(M625, M620, sped::UltimoPai(RegistroM001.RegistroM600.RegistroM610, "M620", "M610").RegistroM620)
QUOREL_M_FILHO(M630, M610, RegistroM001.RegistroM600.RegistroM610)
QUOREL_M_FILHO(M810, M800, RegistroM001.RegistroM800)
#undef QUOREL_M_FILHO

TRegistroM211& TBloco_M::RegistroM211New()
{
    // M211 is a single member of its M210, so there is no New at the end: calling this again for
    // the same M210 returns the same object with the values already set.
    return sped::UltimoPai(RegistroM001.RegistroM200.RegistroM210, "M211", "M210").RegistroM211;
}

TRegistroM611& TBloco_M::RegistroM611New()
{
    // Follows the same rule as RegistroM211New, on the COFINS side of the tree.
    return sped::UltimoPai(RegistroM001.RegistroM600.RegistroM610, "M611", "M610").RegistroM611;
}

// ---- Checks before the file is started -----------------------------------------------------------

void TBloco_M::ChecarValores() const
{
    // Walks the tree without changing it. The fields listed are the nullable ones that the line
    // writers of these registers pass to VL or VD; amounts written with M are not nullable and are
    // left out. A nullable field added to a register has to be listed here too, on both the PIS
    // and the COFINS side, or it will be written unchecked.
    const TRegistroM001& r = RegistroM001;
    // Uses the same condition as WriteRegistroM001: without movement the tree below is not
    // written, so there is nothing to check.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    using Campos = std::initializer_list<std::pair<const TNulavel*, const char*>>;
    // The fields are passed as pointers, which avoids copying them and lets each be paired with
    // its name. The list exists only for the duration of the call and must not be kept.
    auto checar = [](const char* registro, Campos campos) {
        for (const auto& [v, nome] : campos)
            ChecarNulavel(*v, registro, nome);
    };
    for (qsizetype i = 0; i < r.RegistroM100.Count(); ++i) {
        const TRegistroM100& c = r.RegistroM100[i];
        // The register is spelled with a hyphen, the same form nomeNaMensagem gives to the
        // messages of the writers.
        checar("M-100", {{&c.VL_BC_PIS, "VL_BC_PIS"}, {&c.ALIQ_PIS, "ALIQ_PIS"}, {&c.QUANT_BC_PIS, "QUANT_BC_PIS"}, {&c.ALIQ_PIS_QUANT, "ALIQ_PIS_QUANT"}, {&c.VL_CRED_DESC, "VL_CRED_DESC"}});
        for (qsizetype k = 0; k < c.RegistroM105.Count(); ++k) {
            const TRegistroM105& b = c.RegistroM105[k];
            checar("M-105", {{&b.VL_BC_PIS_TOT, "VL_BC_PIS_TOT"}, {&b.VL_BC_PIS_CUM, "VL_BC_PIS_CUM"}, {&b.VL_BC_PIS_NC, "VL_BC_PIS_NC"}, {&b.VL_BC_PIS, "VL_BC_PIS"}, {&b.QUANT_BC_PIS_TOT, "QUANT_BC_PIS_TOT"}, {&b.QUANT_BC_PIS, "QUANT_BC_PIS"}});
        }
    }
    for (qsizetype i = 0; i < r.RegistroM200.RegistroM210.Count(); ++i) {
        const TRegistroM210& c = r.RegistroM200.RegistroM210[i];
        checar("M-210", {{&c.ALIQ_PIS, "ALIQ_PIS"}, {&c.QUANT_BC_PIS, "QUANT_BC_PIS"}, {&c.ALIQ_PIS_QUANT, "ALIQ_PIS_QUANT"}, {&c.VL_CONT_DIFER, "VL_CONT_DIFER"}, {&c.VL_CONT_DIFER_ANT, "VL_CONT_DIFER_ANT"}});
    }
    // From here on the COFINS registers repeat the checks above with their own field names.
    for (qsizetype i = 0; i < r.RegistroM500.Count(); ++i) {
        const TRegistroM500& c = r.RegistroM500[i];
        checar("M-500", {{&c.VL_BC_COFINS, "VL_BC_COFINS"}, {&c.ALIQ_COFINS, "ALIQ_COFINS"}, {&c.QUANT_BC_COFINS, "QUANT_BC_COFINS"}, {&c.ALIQ_COFINS_QUANT, "ALIQ_COFINS_QUANT"}, {&c.VL_CRED_DESC, "VL_CRED_DESC"}});
        for (qsizetype k = 0; k < c.RegistroM505.Count(); ++k) {
            const TRegistroM505& b = c.RegistroM505[k];
            checar("M-505", {{&b.VL_BC_COFINS_TOT, "VL_BC_COFINS_TOT"}, {&b.VL_BC_COFINS_CUM, "VL_BC_COFINS_CUM"}, {&b.VL_BC_COFINS_NC, "VL_BC_COFINS_NC"}, {&b.VL_BC_COFINS, "VL_BC_COFINS"}, {&b.QUANT_BC_COFINS_TOT, "QUANT_BC_COFINS_TOT"}, {&b.QUANT_BC_COFINS, "QUANT_BC_COFINS"}});
        }
    }
    for (qsizetype i = 0; i < r.RegistroM600.RegistroM610.Count(); ++i) {
        const TRegistroM610& c = r.RegistroM600.RegistroM610[i];
        checar("M-610", {{&c.ALIQ_COFINS, "ALIQ_COFINS"}, {&c.QUANT_BC_COFINS, "QUANT_BC_COFINS"}, {&c.ALIQ_COFINS_QUANT, "ALIQ_COFINS_QUANT"}, {&c.VL_CONT_DIFER, "VL_CONT_DIFER"}, {&c.VL_CONT_DIFER_ANT, "VL_CONT_DIFER_ANT"}});
    }
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

// The line of a credit (M100, M500) after the tribute's fields were put in by the caller. The
// quantity base keeps three decimals whatever the mask: it is a quantity, not an amount.
template <typename C>
QString linhaCredito(const TVORaSPED& t, TVORaTXTClass& avisos, const QString& reg, const C& r, const TNulavel& VL_BC,
                     const TNulavel& ALIQ, const TNulavel& QUANT_BC, const TNulavel& ALIQ_QUANT, const Currency& VL_CRED_DIF)
{
    // Kept in a local variable so that the buffer behind constData() lives until the line is
    // complete.
    const QByteArray nome = nomeNaMensagem(reg);
    // The order of the calls is the order of the columns, so a call moved or dropped shifts every
    // field after it. Callers pass the same block as t and as avisos: one role is formatting the
    // line, the other is receiving the warnings. VL_CRED_DIF comes as an argument because the
    // field has another name in M500, VL_CRED_DIFER, and the template could not name both.
    return Linha(t, reg)
        .T(r.COD_CRED)
        .T(CodigoDoCampo(avisos, r.IND_CRED_ORI, kIndCredOri, nome.constData(), "IND_CRED_ORI"))
        .VL(VL_BC)
        .VD(ALIQ, 4)
        .VD(QUANT_BC, 3)
        .VD(ALIQ_QUANT, 4)
        .M(r.VL_CRED)
        .M(r.VL_AJUS_ACRES)
        .M(r.VL_AJUS_REDUC)
        .M(VL_CRED_DIF)
        .M(r.VL_CRED_DISP)
        .T(CodigoDoCampo(avisos, r.IND_DESC_CRED, kIndDescCred, nome.constData(), "IND_DESC_CRED"))
        .VL(r.VL_CRED_DESC)
        .M(r.SLD_CRED)
        .texto();
}

template <typename B, typename CST>
QString linhaBase(const TVORaSPED& t, const QString& reg, const B& b, CST codigo, const TNulavel& TOT, const TNulavel& CUM,
                  const TNulavel& NC, const TNulavel& BC, const TNulavel& QUANT_TOT, const TNulavel& QUANT)
{
    // The six values share one type, so swapping two arguments in a call still compiles and merely
    // puts them in the wrong columns. The order is total, cumulative part, non-cumulative part and
    // base, followed by the total quantity and the base quantity.
    return Linha(t, reg)
        .T(NatBcCredToStr(b.NAT_BC_CRED))
        .T(cst(codigo))
        .VL(TOT)
        .VL(CUM)
        .VL(NC)
        .VL(BC)
        .VD(QUANT_TOT, 3)
        .VD(QUANT, 3)
        .T(b.DESC_CRED)
        .texto();
}

} // namespace

// Writes the adjustments of credits (M110, M510) and of contributions (M220, M620), each followed
// at once by its details, because in the file a child belongs to the parent line before it.
template <typename A>
void TBloco_M::escreverAjustes(const TListaDona<A>& lista, const QString& reg, const QString& detalhe, bool credito)
{
    const QByteArray nome = nomeNaMensagem(reg);
    escreverLista(lista, reg, [&](const A& a) {
        escrever(Linha(*this, reg)
                     .T(CodigoDoCampo(*this, a.IND_AJ, kIndAj, nome.constData(), "IND_AJ"))
                     .M(a.VL_AJ)
                     .T(CodigoDoCampo(*this, a.COD_AJ, kCodAj, nome.constData(), "COD_AJ"))
                     .T(a.NUM_DOC)
                     .T(a.DESCR_AJ)
                     .Dt(a.DT_REF));
        // Each adjustment type has a details list under a different name, and if constexpr
        // compiles only the branch whose member exists. Any type not named here lands in the last
        // branch, so a fifth one needs a branch of its own. The const auto& return type keeps the
        // list from being copied.
        const auto& detalhes = [&]() -> const auto&
        {
            if constexpr (std::is_same_v<A, TRegistroM110>)
                return a.RegistroM115;
            else if constexpr (std::is_same_v<A, TRegistroM220>)
                return a.RegistroM225;
            else if constexpr (std::is_same_v<A, TRegistroM510>)
                return a.RegistroM515;
            else
                return a.RegistroM625;
        }
        ();
        using D = std::decay_t<decltype(detalhes[0])>;
        // D is taken from the type of detalhes[0]; decltype does not evaluate the expression, so
        // an empty list is not accessed.
        escreverLista(detalhes, detalhe, [&](const D& d) {
            QString codigo;
            // Chosen by whether the detail has a CST_PIS field and not by its register, so PIS and
            // COFINS details need no separate writers.
            if constexpr (requires { d.CST_PIS; })
                codigo = cst(d.CST_PIS);
            else
                codigo = cst(d.CST_COFINS);
            Linha l(*this, detalhe);
            l.M(d.DET_VALOR_AJ);
            // The detail of a credit adjustment carries the CST in two places, empty when none.
            if (credito)
                l.T(codigo, 2, true);
            else
                l.T(codigo);
            ValorK(l, d.DET_BC_CRED, 3);
            ValorK(l, d.DET_ALIQ, 4, 8);
            escrever(l.Dt(d.DT_OPER_AJ).T(d.DESC_AJ).T(d.COD_CTA).T(d.INFO_COMPL));
        });
    });
}

void TBloco_M::WriteRegistroM001()
{
    TRegistroM001& r = RegistroM001;
    // Unlike block I, which is written in portions, M001 goes out on every call, so this method is
    // meant to run once per file.
    escrever(Linha(*this, QStringLiteral("M001")).N(static_cast<int>(r.IND_MOV)));
    if (r.IND_MOV != TVORaIndMov::imComDados) return;

    // PIS/Pasep
    escreverLista(r.RegistroM100, QStringLiteral("M100"), [&](const TRegistroM100& c) {
        escrever(linhaCredito(*this, *this, QStringLiteral("M100"), c, c.VL_BC_PIS, c.ALIQ_PIS, c.QUANT_BC_PIS,
                              c.ALIQ_PIS_QUANT, c.VL_CRED_DIF));
        escreverLista(c.RegistroM105, QStringLiteral("M105"), [&](const TRegistroM105& b) {
            escrever(linhaBase(*this, QStringLiteral("M105"), b, b.CST_PIS, b.VL_BC_PIS_TOT, b.VL_BC_PIS_CUM, b.VL_BC_PIS_NC,
                               b.VL_BC_PIS, b.QUANT_BC_PIS_TOT, b.QUANT_BC_PIS));
        });
        escreverAjustes(c.RegistroM110, QStringLiteral("M110"), QStringLiteral("M115"), true);
    });
    // The nine register names are all strings, so their order is not checked by the compiler; it
    // has to follow the parameters: consolidation, revenue, contribution, cooperative, base
    // adjustment, adjustment, detail and deferral.
    escreverConsolidacao(r.RegistroM200, QStringLiteral("M200"), QStringLiteral("M205"), QStringLiteral("M210"),
                         QStringLiteral("M211"), QStringLiteral("M215"), QStringLiteral("M220"), QStringLiteral("M225"),
                         QStringLiteral("M230"));
    escreverDiferidos(r.RegistroM300, QStringLiteral("M300"));
    // The payroll contribution is declared only when there is a payroll.
    if (const TRegistroM350& f = r.RegistroM350; f.VL_TOT_FOL > Currency()) {
        escrever(Linha(*this, QStringLiteral("M350"))
                     .M(f.VL_TOT_FOL)
                     .M(f.VL_EXC_BC)
                     .M(f.VL_TOT_BC)
                     .M(f.ALIQ_PIS_FOL)
                     .M(f.VL_TOT_CONT_FOL));
        // M350 is a single member and does not pass through escreverLista, so it is counted by
        // hand.
        contar(QStringLiteral("M350"));
    }
    escreverNaoTributadas(r.RegistroM400, QStringLiteral("M400"), QStringLiteral("M410"));

    // COFINS
    escreverLista(r.RegistroM500, QStringLiteral("M500"), [&](const TRegistroM500& c) {
        // The calls below mirror the PIS half register by register; a change of order or content
        // above normally needs its twin here.
        escrever(linhaCredito(*this, *this, QStringLiteral("M500"), c, c.VL_BC_COFINS, c.ALIQ_COFINS, c.QUANT_BC_COFINS,
                              c.ALIQ_COFINS_QUANT, c.VL_CRED_DIFER));
        escreverLista(c.RegistroM505, QStringLiteral("M505"), [&](const TRegistroM505& b) {
            escrever(linhaBase(*this, QStringLiteral("M505"), b, b.CST_COFINS, b.VL_BC_COFINS_TOT, b.VL_BC_COFINS_CUM,
                               b.VL_BC_COFINS_NC, b.VL_BC_COFINS, b.QUANT_BC_COFINS_TOT, b.QUANT_BC_COFINS));
        });
        escreverAjustes(c.RegistroM510, QStringLiteral("M510"), QStringLiteral("M515"), true);
    });
    escreverConsolidacao(r.RegistroM600, QStringLiteral("M600"), QStringLiteral("M605"), QStringLiteral("M610"),
                         QStringLiteral("M611"), QStringLiteral("M615"), QStringLiteral("M620"), QStringLiteral("M625"),
                         QStringLiteral("M630"));
    escreverDiferidos(r.RegistroM700, QStringLiteral("M700"));
    escreverNaoTributadas(r.RegistroM800, QStringLiteral("M800"), QStringLiteral("M810"));
}

template <typename C>
void TBloco_M::escreverConsolidacao(const C& r, const QString& reg, const QString& receita, const QString& contribuicao,
                                    const QString& cooperativa, const QString& ajusteBase, const QString& ajuste,
                                    const QString& detalhe, const QString& diferido)
{
    Linha l(*this, reg);
    // The list order is the column order: seven non-cumulative amounts, four cumulative ones and
    // the grand total. PIS and COFINS use the same names for these twelve fields, so no branch is
    // needed.
    for (const Currency* v : {&r.VL_TOT_CONT_NC_PER, &r.VL_TOT_CRED_DESC, &r.VL_TOT_CRED_DESC_ANT, &r.VL_TOT_CONT_NC_DEV,
                              &r.VL_RET_NC, &r.VL_OUT_DED_NC, &r.VL_CONT_NC_REC, &r.VL_TOT_CONT_CUM_PER, &r.VL_RET_CUM,
                              &r.VL_OUT_DED_CUM, &r.VL_CONT_CUM_REC, &r.VL_TOT_CONT_REC})
        l.M(*v);
    // Written whenever the block has movement, even with every amount at zero, because the
    // consolidation is a member that cannot be absent.
    escrever(l);
    contar(reg);

    // Decided at compile time: M200 means PIS, and whatever else the template is given is treated
    // as COFINS.
    constexpr bool pis = std::is_same_v<C, TRegistroM200>;
    const auto& receitas = [&]() -> const auto&
    {
        if constexpr (pis)
            return r.RegistroM205;
        else
            return r.RegistroM605;
    }
    ();
    // The lambda takes the PIS type for both tributes, so M605 has to remain usable as an M205;
    // the same holds for M615 as M215 and M630 as M230 further down.
    escreverLista(receitas, receita, [&](const TRegistroM205& d) {
        escrever(Linha(*this, receita).T(d.NUM_CAMPO, 2).T(d.COD_REC, 6).M(d.VL_DEBITO));
    });

    // Block 0 is read at the time of writing, so its register 0000 must be filled before this
    // runs. The comparison also relies on the version enumerators standing in ascending order.
    const bool leiaute310 = m_bloco0.Registro0000.COD_VER >= TVORaCodVer::vlVersao310;
    const bool cooperativaPJ = m_bloco0.Registro0000.IND_NAT_PJ == TVORaIndNatPJ::indNatPJSocCooperativa;
    const auto& contribuicoes = [&]() -> const auto&
    {
        if constexpr (pis)
            return r.RegistroM210;
        else
            return r.RegistroM610;
    }
    ();
    using K = std::decay_t<decltype(contribuicoes[0])>;
    escreverLista(contribuicoes, contribuicao, [&](const K& c) {
        Linha x(*this, contribuicao);
        x.T(CodContToStr(c.COD_CONT)).M(c.VL_REC_BRT).M(c.VL_BC_CONT);
        if constexpr (pis) {
            // These three columns sit between the base and the rate. With them the line has 15
            // values and ALIQ_PIS is the seventh; before that layout it has 12 and the rate is the
            // fourth. The COFINS branch has to keep the same shape.
            if (leiaute310) x.M(c.VL_AJUS_ACRES_BC_PIS).M(c.VL_AJUS_REDUC_BC_PIS).M(c.VL_BC_CONT_AJUS);
            x.VD(c.ALIQ_PIS, 4).VD(c.QUANT_BC_PIS, 3).VD(c.ALIQ_PIS_QUANT, 4);
        } else {
            if (leiaute310) x.M(c.VL_AJUS_ACRES_BC_COFINS).M(c.VL_AJUS_REDUC_BC_COFINS).M(c.VL_BC_CONT_AJUS);
            x.VD(c.ALIQ_COFINS, 4).VD(c.QUANT_BC_COFINS, 3).VD(c.ALIQ_COFINS_QUANT, 4);
        }
        x.M(c.VL_CONT_APUR).M(c.VL_AJUS_ACRES).M(c.VL_AJUS_REDUC).VL(c.VL_CONT_DIFER).VL(c.VL_CONT_DIFER_ANT).M(c.VL_CONT_PER);
        escrever(x);

        // For a cooperative, one such line follows each contribution, even if its M211 was never
        // filled. For other companies, values set in it are not written.
        if (cooperativaPJ) {
            // The explicit reference return type avoids copying the register, and treats the M611
            // of COFINS as an M211.
            const TRegistroM211& k = [&]() -> const TRegistroM211& {
                if constexpr (pis)
                    return c.RegistroM211;
                else
                    return c.RegistroM611;
            }();
            escrever(Linha(*this, cooperativa)
                         .T(IndTipCoopToStr(k.IND_TIP_COOP))
                         .M(k.VL_BC_CONT_ANT_EXC_COOP)
                         .M(k.VL_EXC_COOP_GER)
                         .M(k.VL_EXC_ESP_COOP)
                         .M(k.VL_BC_CONT));
            contar(cooperativa);
        }
        const auto& ajustesBase = [&]() -> const auto&
        {
            if constexpr (pis)
                return c.RegistroM215;
            else
                return c.RegistroM615;
        }
        ();
        escreverLista(ajustesBase, ajusteBase, [&](const TRegistroM215& a) {
            escrever(Linha(*this, ajusteBase)
                         .T(IndAJToStr(a.IND_AJ_BC))
                         .M(a.VL_AJ_BC)
                         .T(TabCodAjBaseCalcToStr(a.COD_AJ_BC))
                         .T(a.NUM_DOC)
                         .T(a.DESCR_AJ_BC)
                         .Dt(a.DT_REF)
                         .T(a.COD_CTA)
                         .T(a.CNPJ)
                         .T(a.INFO_COMPL));
        });
        // The final false marks these as contribution adjustments, so their details write the CST
        // in the plain form and not in the fixed form used for credits.
        if constexpr (pis)
            escreverAjustes(c.RegistroM220, ajuste, detalhe, false);
        else
            escreverAjustes(c.RegistroM620, ajuste, detalhe, false);
        const auto& diferidos = [&]() -> const auto&
        {
            if constexpr (pis)
                return c.RegistroM230;
            else
                return c.RegistroM630;
        }
        ();
        escreverLista(diferidos, diferido, [&](const TRegistroM230& d) {
            escrever(Linha(*this, diferido)
                         .T(d.CNPJ)
                         .M(d.VL_VEND)
                         .M(d.VL_NAO_RECEB)
                         .M(d.VL_CONT_DIF)
                         .M(d.VL_CRED_DIF)
                         .T(d.COD_CRED));
        });
    });
}

void TBloco_M::escreverDiferidos(const TListaDona<TRegistroM300>& lista, const QString& reg)
{
    // Declared outside the lambda so that the name is built once for the whole list; M300 and M700
    // each get their own in the messages.
    const QByteArray nome = nomeNaMensagem(reg);
    escreverLista(lista, reg, [&](const TRegistroM300& d) {
        escrever(Linha(*this, reg)
                     .T(CodContToStr(d.COD_CONT))
                     .M(d.VL_CONT_APUR_DIFER)
                     .T(CodigoDoCampo(*this, d.NAT_CRED_DESC, kNatCredDesc, nome.constData(), "NAT_CRED_DESC"))
                     .M(d.VL_CRED_DESC_DIFER)
                     .M(d.VL_CONT_DIFER_ANT)
                     .T(d.PER_APUR)
                     .Dt(d.DT_RECEB));
    });
}

// Serves M400 with M410 and M800 with M810. The parents are distinct types with a CST each,
// whereas the details are handled as M410 in both cases.
template <typename R>
void TBloco_M::escreverNaoTributadas(const TListaDona<R>& lista, const QString& reg, const QString& detalhe)
{
    escreverLista(lista, reg, [&](const R& r) {
        QString codigo;
        // Tests for the field itself, so the register type picks the matching cst overload without
        // a parameter from the caller.
        if constexpr (requires { r.CST_PIS; })
            codigo = cst(r.CST_PIS);
        else
            codigo = cst(r.CST_COFINS);
        escrever(Linha(*this, reg).T(codigo).M(r.VL_TOT_REC).T(r.COD_CTA).T(r.DESC_COMPL));
        const auto& detalhes = [&]() -> const auto&
        {
            if constexpr (std::is_same_v<R, TRegistroM400>)
                return r.RegistroM410;
            else
                return r.RegistroM810;
        }
        ();
        escreverLista(detalhes, detalhe, [&](const TRegistroM410& d) {
            escrever(Linha(*this, detalhe).T(d.NAT_REC).M(d.VL_REC).T(d.COD_CTA).T(d.DESC_COMPL));
        });
    });
}

void TBloco_M::WriteRegistroM990()
{
    // Incremented first so that M990 is included in its own total: with 40 lines before it, the
    // value is 41. Call it after WriteRegistroM001, or the total would miss that method's lines.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("M990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
