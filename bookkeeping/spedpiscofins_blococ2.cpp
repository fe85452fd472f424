// Block C of the EFD-Contribuições file, the registers after the consolidations by item: retail
// summaries (consumer-sale invoices, fiscal printers and their daily reductions), electricity,
// water and gas documents, SAT receipts and the SAT summaries per device and day. They are
// written under each establishment in the layout's order and freed once written, like the rest
// of the block.
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// First period with SAT registers; escreverGruposConsumo compares it with DT_INI.
const QDate k20150501(2015, 5, 1);

// The five nullable values of C481/C485/C491/C495. Without a handler they are written as VD;
// with one, as their numbers with 2, 4, 3 and 4 decimals and the amount through the mask, each
// empty when its flag is set and the value is zero.
void cincoValores(Linha& l, const TNulavel (&v)[5], const bool* nulos)
{
    // Callers must pass the values in one fixed order: value base, percentage, quantity base, rate
    // per unit, amount. The decimals and the flags are matched to them by position, so a swapped
    // pair would compile and be written with the wrong precision.
    static const int casas[5] = {2, 4, 3, 4, 2};
    for (int k = 0; k < 4; ++k) {
        if (nulos)
            DecimaisDe(l, v[k], casas[k], nulos[k]);
        else
            l.VD(v[k], casas[k]);
    }
    // The amount is handled apart from the other four because with a handler it goes through
    // ValorDe instead of DecimaisDe. Its flag is the fifth, nulos[4].
    if (nulos)
        ValorDe(l, v[4], nulos[4]);
    else
        l.VD(v[4], 2);
}

} // namespace

// ---- New operations --------------------------------------------------------------------------

TRegistroC380& TBloco_C::ultimoC380(const char* f) { return sped::UltimoPai(ultimoC010("C380").RegistroC380, f, "C380"); }
// Each lookup starts again from the last establishment, so the groups are independent of one
// another: adding a C500 does not change which C400 or C490 is the last.
TRegistroC395& TBloco_C::ultimoC395(const char* f) { return sped::UltimoPai(ultimoC010("C395").RegistroC395, f, "C395"); }
TRegistroC400& TBloco_C::ultimoC400(const char* f) { return sped::UltimoPai(ultimoC010("C400").RegistroC400, f, "C400"); }
// The one parent here that is three levels deep: the last day of the last C400 of the last
// establishment. After a new C400, a C405 has to be added before any C481 or C485.
TRegistroC405& TBloco_C::ultimoC405(const char* f) { return sped::UltimoPai(ultimoC400("C405").RegistroC405, f, "C405"); }
TRegistroC490& TBloco_C::ultimoC490(const char* f) { return sped::UltimoPai(ultimoC010("C490").RegistroC490, f, "C490"); }
TRegistroC500& TBloco_C::ultimoC500(const char* f) { return sped::UltimoPai(ultimoC010("C500").RegistroC500, f, "C500"); }
TRegistroC600& TBloco_C::ultimoC600(const char* f) { return sped::UltimoPai(ultimoC010("C600").RegistroC600, f, "C600"); }
TRegistroC800& TBloco_C::ultimoC800(const char* f) { return sped::UltimoPai(ultimoC010("C800").RegistroC800, f, "C800"); }
TRegistroC860& TBloco_C::ultimoC860(const char* f) { return sped::UltimoPai(ultimoC010("C860").RegistroC860, f, "C860"); }

// As in the rest of the block, the order of the calls sets the hierarchy. C380, C381, C385, C380,
// C381 gives the first summary one detail of each tax and the second only a PIS one. A write
// empties these lists, so the next portion has to begin with a new parent.
TRegistroC380& TBloco_C::RegistroC380New() { return ultimoC010("C380").RegistroC380.New(); }
TRegistroC381& TBloco_C::RegistroC381New() { return ultimoC380("C381").RegistroC381.New(); }
TRegistroC385& TBloco_C::RegistroC385New() { return ultimoC380("C385").RegistroC385.New(); }
TRegistroC395& TBloco_C::RegistroC395New() { return ultimoC010("C395").RegistroC395.New(); }
TRegistroC396& TBloco_C::RegistroC396New() { return ultimoC395("C396").RegistroC396.New(); }
TRegistroC400& TBloco_C::RegistroC400New() { return ultimoC010("C400").RegistroC400.New(); }
TRegistroC405& TBloco_C::RegistroC405New() { return ultimoC400("C405").RegistroC405.New(); }
// C481 and C485 hang from the day (C405), so the sequence for a device is C400, C405, then its
// details, and a new C405 for the next day.
TRegistroC481& TBloco_C::RegistroC481New() { return ultimoC405("C481").RegistroC481.New(); }
TRegistroC485& TBloco_C::RegistroC485New() { return ultimoC405("C485").RegistroC485.New(); }
// Despite its number, C489 hangs from C400 and not from C405. It can be added before or after the
// days of the device and is written after all of them.
TRegistroC489& TBloco_C::RegistroC489New() { return ultimoC400("C489").RegistroC489.New(); }
TRegistroC490& TBloco_C::RegistroC490New() { return ultimoC010("C490").RegistroC490.New(); }
TRegistroC491& TBloco_C::RegistroC491New() { return ultimoC490("C491").RegistroC491.New(); }
TRegistroC495& TBloco_C::RegistroC495New() { return ultimoC490("C495").RegistroC495.New(); }
TRegistroC499& TBloco_C::RegistroC499New() { return ultimoC490("C499").RegistroC499.New(); }
TRegistroC500& TBloco_C::RegistroC500New() { return ultimoC010("C500").RegistroC500.New(); }
TRegistroC501& TBloco_C::RegistroC501New() { return ultimoC500("C501").RegistroC501.New(); }
TRegistroC505& TBloco_C::RegistroC505New() { return ultimoC500("C505").RegistroC505.New(); }
TRegistroC509& TBloco_C::RegistroC509New() { return ultimoC500("C509").RegistroC509.New(); }
TRegistroC600& TBloco_C::RegistroC600New() { return ultimoC010("C600").RegistroC600.New(); }
TRegistroC601& TBloco_C::RegistroC601New() { return ultimoC600("C601").RegistroC601.New(); }
TRegistroC605& TBloco_C::RegistroC605New() { return ultimoC600("C605").RegistroC605.New(); }
TRegistroC609& TBloco_C::RegistroC609New() { return ultimoC600("C609").RegistroC609.New(); }
TRegistroC800& TBloco_C::RegistroC800New() { return ultimoC010("C800").RegistroC800.New(); }
TRegistroC810& TBloco_C::RegistroC810New() { return ultimoC800("C810").RegistroC810.New(); }
TRegistroC820& TBloco_C::RegistroC820New() { return ultimoC800("C820").RegistroC820.New(); }
TRegistroC830& TBloco_C::RegistroC830New() { return ultimoC800("C830").RegistroC830.New(); }
TRegistroC860& TBloco_C::RegistroC860New() { return ultimoC010("C860").RegistroC860.New(); }
// The details C870 and C880 and the processes C890 all go under the last C860, that is, under one
// device and day.
TRegistroC870& TBloco_C::RegistroC870New() { return ultimoC860("C870").RegistroC870.New(); }
TRegistroC880& TBloco_C::RegistroC880New() { return ultimoC860("C880").RegistroC880.New(); }
TRegistroC890& TBloco_C::RegistroC890New() { return ultimoC860("C890").RegistroC890.New(); }

// ---- Writing ---------------------------------------------------------------------------------

template <typename L, typename E, typename F>
void TBloco_C::escreverComNulos(L& lista, const QString& reg, const E& evento, F&& campos)
{
    // Nothing is written or counted for a parent without these records, and no handler is called.
    if (lista.isEmpty()) return;
    // Set once per parent: what a handler leaves set stays set for the next line.
    bool nulos[5] = {false, false, false, false, false};
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        // The handler runs before the line is built, so what it sets applies to this very line.
        // The flags follow the order of cincoValores: nulos[1] is the percentage and nulos[4] the
        // amount. If it sets nulos[1] for the first record and leaves it alone for the second, the
        // second is written with it set too. A handler that decides line by line has to assign all
        // five each time.
        if (evento) evento(lista[i], nulos[0], nulos[1], nulos[2], nulos[3], nulos[4]);
        Linha l(*this, reg);
        // The null pointer tells cincoValores that there is no handler. Passing the array with all
        // its flags false would not be the same, because the values would then take the other way
        // of being formatted.
        campos(l, lista[i], evento ? nulos : nullptr);
        escrever(l);
    }
    // Counted once for the whole list, under the same code used for the lines.
    contar(reg, static_cast<int>(lista.Count()));
}

void TBloco_C::escreverGruposVarejo(TRegistroC010& e)
{
    // Builds the writer of process lines for a given register. The inner lambda keeps its own copy
    // of reg, because the parameter is gone once the outer one returns and a reference to it would
    // dangle. It takes a TRegistroC188, so the lists given to it must hold that type or one that
    // converts to it.
    auto processo = [this](const QString& reg) {
        return [this, reg](const TRegistroC188& p) { escrever(LinhaProcesso(*this, reg, p)); };
    };

    // Each summary is written with its PIS details and then its COFINS details before the next
    // summary begins. The same nesting is used for the groups below: the inner lists are written
    // inside the lambda of their parent.
    escreverLista(e.RegistroC380, QStringLiteral("C380"), [&](TRegistroC380& r) {
        escrever(Linha(*this, QStringLiteral("C380"))
                     .T(r.COD_MOD, 2)
                     .Dt(r.DT_DOC_INI)
                     .Dt(r.DT_DOC_FIN)
                     .N(r.NUM_DOC_INI, 6, true)
                     .N(r.NUM_DOC_FIN, 6, true)
                     .M(r.VL_DOC)
                     .M(r.VL_DOC_CANC));
        // The two taxes differ only in the names of their fields and in the conversion of the
        // code, so the callers convert the code and line the values up in the order used by
        // cincoValores. The braced list is a temporary that lives until the call ends, long enough
        // for the line to be written.
        auto detalhe = [this](const QString& reg, const QString& cst, const QString& COD_ITEM, const Currency& VL_ITEM,
                              const TNulavel(&v)[5], const QString& COD_CTA) {
            escrever(Linha(*this, reg)
                         .T(cst)
                         .T(COD_ITEM)
                         .M(VL_ITEM)
                         .VL(v[0])
                         .VD(v[1], 4)
                         .VL(v[2], 2, 3)
                         .VD(v[3], 4)
                         .VL(v[4])
                         .T(COD_CTA));
        };
        escreverLista(r.RegistroC381, QStringLiteral("C381"), [&](const TRegistroC381& c) {
            detalhe(QStringLiteral("C381"), CstPisToStr(c.CST_PIS), c.COD_ITEM, c.VL_ITEM,
                    {c.VL_BC_PIS, c.ALIQ_PIS, c.QUANT_BC_PIS, c.ALIQ_PIS_QUANT, c.VL_PIS}, c.COD_CTA);
        });
        escreverLista(r.RegistroC385, QStringLiteral("C385"), [&](const TRegistroC385& c) {
            detalhe(QStringLiteral("C385"), CstCofinsToStr(c.CST_COFINS), c.COD_ITEM, c.VL_ITEM,
                    {c.VL_BC_COFINS, c.ALIQ_COFINS, c.QUANT_BC_COFINS, c.ALIQ_COFINS_QUANT, c.VL_COFINS}, c.COD_CTA);
        });
    });
    // Cleared only after the whole list is out, since the details live inside these records. The
    // same step closes every group of this method and lets a later portion start from empty lists.
    e.RegistroC380.Clear();

    escreverLista(e.RegistroC395, QStringLiteral("C395"), [&](TRegistroC395& r) {
        escrever(Linha(*this, QStringLiteral("C395"))
                     .T(r.COD_MOD)
                     .T(r.COD_PART)
                     .T(r.SER)
                     .T(r.SUB_SER)
                     .T(r.NUM_DOC)
                     .Dt(r.DT_DOC)
                     .M(r.VL_DOC));
        escreverLista(r.RegistroC396, QStringLiteral("C396"), [&](const TRegistroC396& c) {
            // The two rates are converted to double and given four decimals, while the amounts
            // beside them stay as currency. The item carries both taxes in one line, unlike C381
            // and C385, where each has its own.
            escrever(Linha(*this, QStringLiteral("C396"))
                         .T(c.COD_ITEM)
                         .M(c.VL_ITEM)
                         .M(c.VL_DESC)
                         .T(NatBcCredToStr(c.NAT_BC_CRED))
                         .T(CstPisToStr(c.CST_PIS))
                         .M(c.VL_BC_PIS)
                         .D(c.ALIQ_PIS.toDouble(), 4)
                         .M(c.VL_PIS)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .M(c.VL_BC_COFINS)
                         .D(c.ALIQ_COFINS.toDouble(), 4)
                         .M(c.VL_COFINS)
                         .T(c.COD_CTA));
        });
    });
    e.RegistroC395.Clear();

    escreverLista(e.RegistroC400, QStringLiteral("C400"), [&](TRegistroC400& r) {
        escrever(Linha(*this, QStringLiteral("C400")).T(r.COD_MOD).T(r.ECF_MOD).T(r.ECF_FAB).N(r.ECF_CX, 3));
        // The days of the device are nested in its lambda, and their details one level further in.
        // The file therefore reads device, day, PIS details, COFINS details, next day.
        escreverLista(r.RegistroC405, QStringLiteral("C405"), [&](TRegistroC405& z) {
            escrever(Linha(*this, QStringLiteral("C405"))
                         .Dt(z.DT_DOC)
                         .N(z.CRO, 3)
                         .N(z.CRZ, 6)
                         .N(z.NUM_COO_FIN, 6)
                         .M(z.GT_FIN)
                         .M(z.VL_BRT));
            // The handler is a member of the block and may be unset; escreverComNulos tests it for
            // each record. C481, C485, C491 and C495 each have their own, so setting one leaves
            // the formatting of the other three as it was.
            escreverComNulos(z.RegistroC481, QStringLiteral("C481"), OnBeforeWriteRegistroC481,
                             [](Linha& l, const TRegistroC481& c, const bool* nulos) {
                l.T(CstPisToStr(c.CST_PIS)).M(c.VL_ITEM);
                cincoValores(l, {c.VL_BC_PIS, c.ALIQ_PIS, c.QUANT_BC_PIS, c.ALIQ_PIS_QUANT, c.VL_PIS}, nulos);
                // Here the item and the account come after the five values, while in C491 and C495
                // the item opens the line. The shared helper covers only the five values for that
                // reason.
                l.T(c.COD_ITEM).T(c.COD_CTA);
            });
            escreverComNulos(z.RegistroC485, QStringLiteral("C485"), OnBeforeWriteRegistroC485,
                             [](Linha& l, const TRegistroC485& c, const bool* nulos) {
                l.T(CstCofinsToStr(c.CST_COFINS)).M(c.VL_ITEM);
                cincoValores(l,
                             {c.VL_BC_COFINS, c.ALIQ_COFINS, c.QUANT_BC_COFINS, c.ALIQ_COFINS_QUANT, c.VL_COFINS},
                             nulos);
                l.T(c.COD_ITEM).T(c.COD_CTA);
            });
        });
        // Outside the loop over the days, so the processes follow the last day and its details.
        escreverLista(r.RegistroC489, QStringLiteral("C489"), processo(QStringLiteral("C489")));
    });
    e.RegistroC400.Clear();

    // The consolidation by period carries nearly the same details as C405, but without a device or
    // a day above them: C491 and C495 hang directly from C490 and add the CFOP.
    escreverLista(e.RegistroC490, QStringLiteral("C490"), [&](TRegistroC490& r) {
        escrever(Linha(*this, QStringLiteral("C490")).Dt(r.DT_DOC_INI).Dt(r.DT_DOC_FIN).T(r.COD_MOD));
        escreverComNulos(r.RegistroC491, QStringLiteral("C491"), OnBeforeWriteRegistroC491,
                         [](Linha& l, const TRegistroC491& c, const bool* nulos) {
            l.T(c.COD_ITEM).T(CstPisToStr(c.CST_PIS)).N(c.CFOP, 4).M(c.VL_ITEM);
            cincoValores(l, {c.VL_BC_PIS, c.ALIQ_PIS, c.QUANT_BC_PIS, c.ALIQ_PIS_QUANT, c.VL_PIS}, nulos);
            l.T(c.COD_CTA);
        });
        escreverComNulos(r.RegistroC495, QStringLiteral("C495"), OnBeforeWriteRegistroC495,
                         [](Linha& l, const TRegistroC495& c, const bool* nulos) {
            // The mirror of C491 for COFINS. The fields before and after the five values have to
            // stay in the same positions in both.
            l.T(c.COD_ITEM).T(CstCofinsToStr(c.CST_COFINS)).N(c.CFOP, 4).M(c.VL_ITEM);
            cincoValores(l, {c.VL_BC_COFINS, c.ALIQ_COFINS, c.QUANT_BC_COFINS, c.ALIQ_COFINS_QUANT, c.VL_COFINS},
                         nulos);
            l.T(c.COD_CTA);
        });
        escreverLista(r.RegistroC499, QStringLiteral("C499"), processo(QStringLiteral("C499")));
    });
    e.RegistroC490.Clear();
}

void TBloco_C::escreverGruposConsumo(TRegistroC010& e)
{
    // Same helper as in escreverGruposVarejo: reg is copied into the returned lambda because that
    // outlives the parameter.
    auto processo = [this](const QString& reg) {
        return [this, reg](const TRegistroC188& p) { escrever(LinhaProcesso(*this, reg, p)); };
    };
    // The document key closes C500 from layout 3.2.0 on.
    const bool comChave = m_bloco0.Registro0000.COD_VER >= TVORaCodVer::vlVersao320;
    escreverLista(e.RegistroC500, QStringLiteral("C500"), [&](TRegistroC500& r) {
        Linha l(*this, QStringLiteral("C500"));
        l.T(r.COD_PART)
            .T(r.COD_MOD, 2)
            .T(CodSitToStr(r.COD_SIT))
            .T(r.SER)
            .N(r.SUB, 3)
            .N(r.NUM_DOC, 9)
            .Dt(r.DT_DOC)
            .Dt(r.DT_ENT)
            .M(r.VL_DOC)
            .M(r.VL_ICMS)
            .T(r.COD_INF)
            .M(r.VL_PIS)
            .M(r.VL_COFINS);
        // In older layouts the field is left out altogether instead of being written empty. That
        // works because it is the last one: no other field changes position. A field added to C500
        // has to respect this order.
        if (comChave) l.T(r.CHV_DOCe);
        escrever(l);
        // PIS credits, COFINS credits and processes follow their document, in the order of their
        // codes. The first two share LinhaCredito, so a change there reaches both C501 and C505.
        escreverLista(r.RegistroC501, QStringLiteral("C501"), [&](const TRegistroC501& c) { escrever(LinhaCredito(*this, QStringLiteral("C501"), c)); });
        escreverLista(r.RegistroC505, QStringLiteral("C505"), [&](const TRegistroC505& c) { escrever(LinhaCredito(*this, QStringLiteral("C505"), c)); });
        escreverLista(r.RegistroC509, QStringLiteral("C509"), processo(QStringLiteral("C509")));
    });
    e.RegistroC500.Clear();

    escreverLista(e.RegistroC600, QStringLiteral("C600"), [&](TRegistroC600& r) {
        // The three counts go through the amount format (12 is "12,00").
        Linha l(*this, QStringLiteral("C600"));
        // The fields follow one another by position, so the counts stay where they are between the
        // codes, the date and the amounts, although they are whole numbers in the record.
        l.T(r.COD_MOD, 2)
            .N(r.COD_MUN, 7)
            .T(r.SER, 4)
            .N(r.SUB, 3)
            .N(r.COD_CONS, 2)
            .M(Currency::fromInt(r.QTD_CONS))
            .M(Currency::fromInt(r.QTD_CANC))
            .Dt(r.DT_DOC)
            .M(r.VL_DOC)
            .M(r.VL_DESC)
            .M(Currency::fromInt(r.CONS));
        // The rest of the line, in field order; the sequence of the pointers fixes the columns.
        for (const Currency* v : {&r.VL_FORN, &r.VL_SERV_NT, &r.VL_TERC, &r.VL_DA, &r.VL_BC_ICMS, &r.VL_ICMS,
                                  &r.VL_BC_ICMS_ST, &r.VL_ICMS_ST, &r.VL_PIS, &r.VL_COFINS})
            l.M(*v);
        escrever(l);
        // C601 and C605 also share one builder, LinhaContribuicao, and differ only in the register
        // code and the record passed to it.
        escreverLista(r.RegistroC601, QStringLiteral("C601"), [&](const TRegistroC601& c) { escrever(LinhaContribuicao(*this, QStringLiteral("C601"), c)); });
        escreverLista(r.RegistroC605, QStringLiteral("C605"), [&](const TRegistroC605& c) { escrever(LinhaContribuicao(*this, QStringLiteral("C605"), c)); });
        escreverLista(r.RegistroC609, QStringLiteral("C609"), processo(QStringLiteral("C609")));
    });
    e.RegistroC600.Clear();

    // SAT receipts and their summaries exist in the layout from May 2015 on; before that they
    // stay with their establishment and are freed with it.
    if (!sped::Desde(DT_INI, k20150501)) return;

    // Writes each receipt followed by its items taxed by value, its items taxed by quantity and
    // its processes. An item taxed by quantity belongs in C820, because C810 has no field for a
    // quantity base.
    escreverLista(e.RegistroC800, QStringLiteral("C800"), [&](TRegistroC800& r) {
        escrever(Linha(*this, QStringLiteral("C800"))
                     .T(r.COD_MOD, 2)
                     .T(CodSitToStr(r.COD_SIT))
                     .N(r.NUM_CFE, 6)
                     .Dt(r.DT_DOC)
                     .VL(r.VL_CFE)
                     .VL(r.VL_PIS)
                     .VL(r.VL_COFINS)
                     .T(r.CNPJ_CPF)
                     .T(r.NR_SAT)
                     .T(r.CHV_CFE)
                     .VL(r.VL_DESC)
                     .VL(r.VL_MERC)
                     .VL(r.VL_OUT_DA)
                     .VL(r.VL_ICMS)
                     .VL(r.VL_PIS_ST)
                     .VL(r.VL_COFINS_ST));
        escreverLista(r.RegistroC810, QStringLiteral("C810"), [&](const TRegistroC810& c) {
            escrever(Linha(*this, QStringLiteral("C810"))
                         .T(c.CFOP, 4)
                         .M(c.VL_ITEM)
                         .T(c.COD_ITEM)
                         .T(CstPisToStr(c.CST_PIS))
                         .VL(c.VL_BC_PIS)
                         .VD(c.ALIQ_PIS, 4)
                         .VL(c.VL_PIS)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .VL(c.VL_BC_COFINS)
                         .VD(c.ALIQ_COFINS, 4)
                         .VL(c.VL_COFINS)
                         .T(c.COD_CTA));
        });
        // Items taxed by quantity: the base keeps its three decimals whatever the currency mask.
        escreverLista(r.RegistroC820, QStringLiteral("C820"), [&](const TRegistroC820& c) {
            // Same positions as C810, with the quantity and the rate per unit in place of the
            // value base and the percentage.
            escrever(Linha(*this, QStringLiteral("C820"))
                         .T(c.CFOP, 4)
                         .M(c.VL_ITEM)
                         .T(c.COD_ITEM)
                         .T(CstPisToStr(c.CST_PIS))
                         .VD(c.QUANT_BC_PIS, 3)
                         .VD(c.ALIQ_PIS_QUANT, 4)
                         .VL(c.VL_PIS)
                         .T(CstCofinsToStr(c.CST_COFINS))
                         .VD(c.QUANT_BC_COFINS, 3)
                         .VD(c.ALIQ_COFINS_QUANT, 4)
                         .VL(c.VL_COFINS)
                         .T(c.COD_CTA));
        });
        escreverLista(r.RegistroC830, QStringLiteral("C830"), processo(QStringLiteral("C830")));
    });
    e.RegistroC800.Clear();

    // One summary for each SAT device and day, with the range of receipts it covers. The details
    // below carry the totals by item, again split between taxation by value (C870) and by quantity
    // (C880).
    escreverLista(e.RegistroC860, QStringLiteral("C860"), [&](TRegistroC860& s) {
        escrever(Linha(*this, QStringLiteral("C860"))
                     .T(s.COD_MOD, 2)
                     .N(s.NR_SAT, 9)
                     .Dt(s.DT_DOC)
                     .N(s.DOC_INI, 6)
                     .N(s.DOC_FIM, 6));
        escreverLista(s.RegistroC870, QStringLiteral("C870"), [&](const TRegistroC870& c) {
            // A rate of zero under substitution (CST 05) is left empty.
            Linha l(*this, QStringLiteral("C870"));
            l.T(c.COD_ITEM).T(c.CFOP, 4);
            ValorDe(l, c.VL_ITEM);
            ValorDe(l, c.VL_DESC);
            l.T(CstPisToStr(c.CST_PIS));
            ValorDe(l, c.VL_BC_PIS);
            // The flag only matters when the rate is zero. Under CST 05 a rate of 0 leaves the
            // field empty, while a rate of 1.65 is still written; with another code a rate of 0 is
            // written as a number.
            DecimaisDe(l, c.ALIQ_PIS, 4, c.CST_PIS == TVORaCstPis::stpisValorAliquotaPorST);
            ValorDe(l, c.VL_PIS);
            l.T(CstCofinsToStr(c.CST_COFINS));
            ValorDe(l, c.VL_BC_COFINS);
            // Tested against the COFINS code, not the PIS one, so in the same line one rate can be
            // empty and the other written.
            DecimaisDe(l, c.ALIQ_COFINS, 4, c.CST_COFINS == TVORaCstCofins::stcofinsValorAliquotaPorST);
            ValorDe(l, c.VL_COFINS);
            escrever(l.T(c.COD_CTA));
        });
        // The quantity counterpart of C870. It has no discount field, so the tax code comes right
        // after the item's value.
        escreverLista(s.RegistroC880, QStringLiteral("C880"), [&](const TRegistroC880& c) {
            Linha l(*this, QStringLiteral("C880"));
            l.T(c.COD_ITEM).T(c.CFOP, 4);
            ValorDe(l, c.VL_ITEM);
            l.T(CstPisToStr(c.CST_PIS));
            // Three decimals for the quantity and four for the rate per unit. No flag is raised
            // here, whatever the tax code, unlike the percentages of C870.
            ValorDe(l, c.QUANT_BC_PIS, false, 3);
            ValorDe(l, c.ALIQ_PIS_QUANT, false, 4);
            ValorDe(l, c.VL_PIS);
            l.T(CstCofinsToStr(c.CST_COFINS));
            ValorDe(l, c.QUANT_BC_COFINS, false, 3);
            ValorDe(l, c.ALIQ_COFINS_QUANT, false, 4);
            ValorDe(l, c.VL_COFINS);
            escrever(l.T(c.COD_CTA));
        });
        escreverLista(s.RegistroC890, QStringLiteral("C890"), processo(QStringLiteral("C890")));
    });
    // Reached only when the period allows SAT registers. In earlier periods the records stay in
    // the establishment until LimpaRegistros replaces the tree.
    e.RegistroC860.Clear();
}

} // namespace quorel::spedpiscofins
