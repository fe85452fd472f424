// Block C of the EFD-Contribuições file: establishments (C010) and their goods documents, the
// consolidations of sales and purchases by item and the SAT summaries. The block can be written
// in portions: every write adds what was filled since the previous one and frees it.
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/spedpiscofins_linha.h"

namespace quorel::spedpiscofins {

using sped::Linha;

namespace {

// Start of the period from which escreverC100 uses the newer payment code; it is compared with
// DT_INI.
const QDate k20120701(2012, 7, 1);

// Shared by C120 and C199, which both state the kind of import document. A change here reaches
// both registers.
const char* const kDoctoImporta[] = {"0", "1"};

} // namespace

void TBloco_C::LimpaRegistros()
{
    // The base class state and the record tree have to be reset together: the write method
    // compares the counts of lines and establishments with the contents of the tree. Assigning a
    // fresh C001 drops all the levels below it, so references obtained from the New methods end
    // here.
    TVORaSPED::LimpaRegistros();
    RegistroC001 = TRegistroC001();
}

// ---- New operations: each appends under the last parent ------------------------------------------

TRegistroC010& TBloco_C::ultimoC010(const char* filho) { return sped::UltimoPai(RegistroC001.RegistroC010, filho, "C010"); }
// C100, C180 and C190 are siblings under the establishment, and each keeps its own "last" record.
// Adding a C180 therefore does not close the current C100: a C170 added afterwards still goes to
// the last C100 of the same establishment. A new C010 does change the parent of everything that
// follows, since all three lookups start from it.
TRegistroC100& TBloco_C::ultimoC100(const char* filho) { return sped::UltimoPai(ultimoC010("C100").RegistroC100, filho, "C100"); }
TRegistroC180& TBloco_C::ultimoC180(const char* filho) { return sped::UltimoPai(ultimoC010("C180").RegistroC180, filho, "C180"); }
TRegistroC190& TBloco_C::ultimoC190(const char* filho) { return sped::UltimoPai(ultimoC010("C190").RegistroC190, filho, "C190"); }

// The caller sets the hierarchy by the order of its calls. C100, C170, C170, C100, C170 gives two
// items to the first document and one to the second. Once a portion has been written the lists
// under the establishment are empty, so a child such as C170 needs a new C100 first, while a new
// C100 can still go under the establishment already written.
TRegistroC100& TBloco_C::RegistroC100New() { return ultimoC010("C100").RegistroC100.New(); }
TRegistroC110& TBloco_C::RegistroC110New() { return ultimoC100("C110").RegistroC110.New(); }
TRegistroC111& TBloco_C::RegistroC111New() { return ultimoC100("C111").RegistroC111.New(); }
TRegistroC120& TBloco_C::RegistroC120New() { return ultimoC100("C120").RegistroC120.New(); }
TRegistroC170& TBloco_C::RegistroC170New() { return ultimoC100("C170").RegistroC170.New(); }
TRegistroC175& TBloco_C::RegistroC175New() { return ultimoC100("C175").RegistroC175.New(); }
TRegistroC180& TBloco_C::RegistroC180New() { return ultimoC010("C180").RegistroC180.New(); }
TRegistroC181& TBloco_C::RegistroC181New() { return ultimoC180("C181").RegistroC181.New(); }
TRegistroC185& TBloco_C::RegistroC185New() { return ultimoC180("C185").RegistroC185.New(); }
TRegistroC188& TBloco_C::RegistroC188New() { return ultimoC180("C188").RegistroC188.New(); }
TRegistroC190& TBloco_C::RegistroC190New() { return ultimoC010("C190").RegistroC190.New(); }
TRegistroC191& TBloco_C::RegistroC191New() { return ultimoC190("C191").RegistroC191.New(); }
TRegistroC195& TBloco_C::RegistroC195New() { return ultimoC190("C195").RegistroC195.New(); }
TRegistroC198& TBloco_C::RegistroC198New() { return ultimoC190("C198").RegistroC198.New(); }
TRegistroC199& TBloco_C::RegistroC199New() { return ultimoC190("C199").RegistroC199.New(); }

// ---- Writing ---------------------------------------------------------------------------------

void TBloco_C::WriteRegistroC001()
{
    // One call writes one portion. It either continues the last establishment or writes the ones
    // added since the previous call, and the recorded counts decide which, so the caller passes
    // nothing to tell a first call from a later one.
    TRegistroC001& r = RegistroC001;
    if (QTD_LIN == 0) {
        escrever(Linha(*this, QStringLiteral("C001")).N(static_cast<int>(r.IND_MOV)));
    }
    // A block marked as having no data ends with its opening line, even if establishments were
    // filled in.
    if (r.IND_MOV != TVORaIndMov::imComDados) return;
    // C010 records are kept after writing, unlike the documents under them, so their recorded
    // count is also the index of the first new one. With none written and two in the list the loop
    // runs over 0 and 1. If the next call finds the same two, escritos equals total and the branch
    // below continues the second one.
    const int escritos = Contagem(QStringLiteral("C010"));
    const int total = static_cast<int>(r.RegistroC010.Count());
    if (escritos >= total) {
        // Nothing new at establishment level: the documents added go under the last one written.
        if (total == 0)
            throw EVORaSPEDException(
                QStringLiteral("(C-001) O bloco C foi marcado com dados, mas não há nenhum estabelecimento (C010)!"));
        // No second C010 line is written here: in the file, the new documents simply follow those
        // of the same establishment.
        escreverGrupos(r.RegistroC010[total - 1]);
        return;
    }
    static const char* const kEscri[] = {"1", "2"};
    for (int i = escritos; i < total; ++i) {
        TRegistroC010& e = r.RegistroC010[i];
        // The check belongs to the establishment's own line, so it runs once for each one and not
        // again when a later portion adds documents to it.
        Check(funChecaCNPJ(e.CNPJ), QStringLiteral("(C-010) ESTABELECIMENTO: O CNPJ \"%1\" digitado é inválido!").arg(e.CNPJ));
        escrever(Linha(*this, QStringLiteral("C010"))
                     .T(e.CNPJ, 14)
                     .T(CodigoDoCampo(*this, e.IND_ESCRI, kEscri, "C-010", "IND_ESCRI")));
        escreverGrupos(e);
    }
    // Only the new establishments are added to the count. Adding total would count the earlier
    // ones again and make the next portion skip records.
    contar(QStringLiteral("C010"), total - escritos);
}

// Writes and frees what hangs from one establishment. The sequence of the groups here is their
// sequence in the file, whatever order the caller filled them in. It runs both for a new
// establishment and for one continued by a later portion, so it must cope with lists that are
// empty.
void TBloco_C::escreverGrupos(TRegistroC010& e)
{
    for (qsizetype i = 0; i < e.RegistroC100.Count(); ++i)
        escreverC100(e.RegistroC100[i]);
    // The count has to be taken before Clear, which brings Count to zero.
    contar(QStringLiteral("C100"), static_cast<int>(e.RegistroC100.Count()));
    // Emptying the list is what keeps the next portion from writing these documents again; there
    // is no mark on the records themselves.
    e.RegistroC100.Clear();

    for (qsizetype i = 0; i < e.RegistroC180.Count(); ++i)
        escreverC180(e.RegistroC180[i]);
    contar(QStringLiteral("C180"), static_cast<int>(e.RegistroC180.Count()));
    e.RegistroC180.Clear();

    for (qsizetype i = 0; i < e.RegistroC190.Count(); ++i)
        escreverC190(e.RegistroC190[i]);
    contar(QStringLiteral("C190"), static_cast<int>(e.RegistroC190.Count()));
    e.RegistroC190.Clear();

    // The remaining registers follow the same pattern of writing and then clearing. Retail goes
    // first because its codes, C380 to C499, come before C500 to C890 in the file.
    escreverGruposVarejo(e);
    escreverGruposConsumo(e);
}

void TBloco_C::escreverC100(TRegistroC100& r)
{
    // Cancelled, denied and voided numbers carry no dates, participant or amounts.
    const bool vazio = SemValores(r.COD_SIT);
    // The record itself is changed, not just the line, so after this block the rest of the method
    // needs no special case for these fields. The amounts are set to zero here and vazio is also
    // passed with each of them below.
    if (vazio) {
        r.DT_DOC = QDate();
        r.DT_E_S = QDate();
        r.COD_PART.clear();
        r.IND_PGTO = TVORaIndPgto::tpNenhum;
        r.IND_FRT = TVORaIndFrt::tfNenhum;
        // These are the same sixteen amounts written below. One added to the line has to be added
        // here too, or a cancelled document would still carry it.
        for (Currency* v : {&r.VL_DOC, &r.VL_DESC, &r.VL_ABAT_NT, &r.VL_MERC, &r.VL_FRT, &r.VL_SEG, &r.VL_OUT_DA,
                            &r.VL_BC_ICMS, &r.VL_ICMS, &r.VL_BC_ICMS_ST, &r.VL_ICMS_ST, &r.VL_IPI, &r.VL_PIS,
                            &r.VL_COFINS, &r.VL_PIS_ST, &r.VL_COFINS_ST})
            *v = Currency();
        // A voided number loses its key as well; for the other statuses the key given by the
        // caller is written.
        if (r.COD_SIT == TVORaCodSit::sdfInutilizado) r.CHV_NFE.clear();
    }
    // Before July 2012 "without payment" had the code 9.
    const char* const semPagamento = sped::Desde(DT_INI, k20120701) ? "2" : "9";
    // Not static, unlike the other tables: one entry depends on this block's period, and a static
    // array would keep the choice made by the first call for every later one.
    const char* const kPgto[] = {"0", "1", semPagamento, ""};
    static const char* const kEmit[] = {"0", "1"};
    Linha l(*this, QStringLiteral("C100"));
    l.T(IndTipoOperToStr(r.IND_OPER))
        .T(CodigoDoCampo(*this, r.IND_EMIT, kEmit, "C-100", "IND_EMIT"))
        .T(r.COD_PART)
        .T(r.COD_MOD)
        .T(CodSitToStr(r.COD_SIT))
        .T(r.SER)
        .T(r.NUM_DOC)
        .T(r.CHV_NFE)
        .Dt(r.DT_DOC)
        .Dt(r.DT_E_S)
        .M(r.VL_DOC, vazio)
        .T(CodigoDoCampo(*this, r.IND_PGTO, kPgto, "C-100", "IND_PGTO"))
        .M(r.VL_DESC, vazio)
        .M(r.VL_ABAT_NT, vazio)
        .M(r.VL_MERC, vazio)
        .T(IndFrtToStr(r.IND_FRT));
    // Continues the line in field order, so the sequence of the pointers matters here, while in
    // the list that zeroes the amounts it does not.
    for (const Currency* v : {&r.VL_FRT, &r.VL_SEG, &r.VL_OUT_DA, &r.VL_BC_ICMS, &r.VL_ICMS, &r.VL_BC_ICMS_ST,
                              &r.VL_ICMS_ST, &r.VL_IPI, &r.VL_PIS, &r.VL_COFINS, &r.VL_PIS_ST, &r.VL_COFINS_ST})
        l.M(*v, vazio);
    // The document goes out before its children, which belong to it only by coming after it in the
    // file.
    escrever(l);

    escreverLista(r.RegistroC110, QStringLiteral("C110"), [&](const TRegistroC110& c) {
        escrever(Linha(*this, QStringLiteral("C110")).T(c.COD_INF).T(c.TXT_COMPL));
    });
    escreverLista(r.RegistroC111, QStringLiteral("C111"), [&](const TRegistroC111& c) {
        escrever(Linha(*this, QStringLiteral("C111")).T(c.NUM_PROC).T(VORaOrigemProcessoStr(c.IND_PROC)));
    });
    escreverLista(r.RegistroC120, QStringLiteral("C120"), [&](const TRegistroC120& c) {
        escrever(Linha(*this, QStringLiteral("C120"))
                     .T(CodigoDoCampo(*this, c.COD_DOC_IMP, kDoctoImporta, "C-120", "COD_DOC_IMP"))
                     .T(c.NUM_DOC__IMP)
                     .M(c.PIS_IMP)
                     .M(c.COFINS_IMP)
                     .T(c.NUM_ACDRAW, 20));
    });
    // Items have a method of their own and a plain loop, so their count is registered by hand
    // after it.
    for (qsizetype i = 0; i < r.RegistroC170.Count(); ++i)
        escreverC170(r.RegistroC170[i]);
    contar(QStringLiteral("C170"), static_cast<int>(r.RegistroC170.Count()));
    // PIS and then COFINS, each with both ways of calculating: a value base with a percentage, and
    // a quantity base with a rate per unit. The two halves have the same shape and should be
    // changed together.
    escreverLista(r.RegistroC175, QStringLiteral("C175"), [&](const TRegistroC175& c) {
        escrever(Linha(*this, QStringLiteral("C175"))
                     .T(c.CFOP, 4)
                     .VL(c.VL_OPR)
                     .VL(c.VL_DESC)
                     .T(CstPisToStr(c.CST_PIS))
                     .VL(c.VL_BC_PIS)
                     .VL(c.ALIQ_PIS, 4, 8)
                     .VL(c.QUANT_BC_PIS, 3)
                     .VL(c.ALIQ_PIS_QUANT, 4)
                     .VL(c.VL_PIS)
                     .T(CstCofinsToStr(c.CST_COFINS))
                     .VL(c.VL_BC_COFINS)
                     .VL(c.ALIQ_COFINS, 4, 8)
                     .VL(c.QUANT_BC_COFINS, 3)
                     .VL(c.ALIQ_COFINS_QUANT, 4)
                     .VL(c.VL_COFINS)
                     .T(c.COD_CTA)
                     .T(c.INFO_COMPL));
    });
}

void TBloco_C::escreverC170(const TRegistroC170& r)
{
    static const char* const kMov[] = {"0", "1"};
    static const char* const kApur[] = {"0", "1", ""};
    // Room for three characters and the terminator. The buffer is declared here, in the caller, so
    // that it is still alive when the returned text is added to the line.
    char icms[4];
    Linha l(*this, "C170");
    l.T(r.NUM_ITEM)
        .T(r.COD_ITEM)
        .T(r.DESCR_COMPL)
        .VD(r.QTD, 5)
        .T(r.UNID)
        .M(r.VL_ITEM)
        .M(r.VL_DESC)
        .T(CodigoDoCampoCod(*this, r.IND_MOV, kMov, "C-170", "IND_MOV"))
        .T(CstIcmsCod(r.CST_ICMS, icms))
        .T(r.CFOP, 4)
        .T(r.COD_NAT)
        .M(r.VL_BC_ICMS)
        .M(r.ALIQ_ICMS)
        .M(r.VL_ICMS)
        .M(r.VL_BC_ICMS_ST)
        .M(r.ALIQ_ST)
        .M(r.VL_ICMS_ST)
        .T(CodigoDoCampoCod(*this, r.IND_APUR, kApur, "C-170", "IND_APUR"))
        .T(CstIpiCod(r.CST_IPI))
        .T(r.COD_ENQ)
        .M(r.VL_BC_IPI, true)
        .M(r.ALIQ_IPI, true)
        .M(r.VL_IPI, true)
        .T(CstPisCod(r.CST_PIS))
        .VD(r.VL_BC_PIS, 2)
        .VD(r.ALIQ_PIS_PERC, 4)
        .VD(r.QUANT_BC_PIS, 3)
        .VD(r.ALIQ_PIS_R, 4);
    // The contributions are amounts of the value: unassigned is zero, null a missing amount.
    ValorDe(l, r.VL_PIS);
    // The COFINS half repeats the PIS half field by field, with the same decimals: 2 for the base,
    // 4 for the percentage, 3 for the quantity and 4 for the rate per unit.
    l.T(CstCofinsCod(r.CST_COFINS))
        .VD(r.VL_BC_COFINS, 2)
        .VD(r.ALIQ_COFINS_PERC, 4)
        .VD(r.QUANT_BC_COFINS, 3)
        .VD(r.ALIQ_COFINS_R, 4);
    ValorDe(l, r.VL_COFINS);
    escrever(l.T(r.COD_CTA));
}

void TBloco_C::consolidacao(const QString& reg, const QString& COD_MOD, const QDate& inicio, const QDate& fim,
                            const QString& COD_ITEM, const QString& COD_NCM, const QString& EX_IPI,
                            const Currency& VL_TOT_ITEM)
{
    // C180 and C190 open with the same fields, only their period fields have different names, so
    // each caller passes its own dates. A change to this line alters both registers.
    escrever(Linha(*this, reg).T(COD_MOD, 2).Dt(inicio).Dt(fim).T(COD_ITEM).T(COD_NCM).T(EX_IPI).M(VL_TOT_ITEM));
}

void TBloco_C::escreverC180(const TRegistroC180& r)
{
    consolidacao(QStringLiteral("C180"), r.COD_MOD, r.DT_DOC_INI, r.DT_DOC_FIN, r.COD_ITEM, r.COD_NCM, r.EX_IPI, r.VL_TOT_ITEM);
    // Works for C181 and C185 because it only needs members with the same names in both. The tax
    // code is the exception: both call it CST_PIS_COFINS, but it is converted by a different
    // function for each tax, so it arrives already as text.
    auto detalhe = [this](const QString& reg, const QString& cst, const auto& c) {
        escrever(Linha(*this, reg)
                     .T(cst)
                     .T(c.CFOP, 4)
                     .M(c.VL_ITEM)
                     .VL(c.VL_DESC)
                     .VL(c.VL_BC)
                     .VD(c.ALIQ, 4)
                     .VL(c.QUANT_BC, 3)
                     .VD(c.ALIQ_QUANT, 4)
                     .VL(c.VL)
                     .T(c.COD_CTA));
    };
    for (qsizetype i = 0; i < r.RegistroC181.Count(); ++i)
        detalhe(QStringLiteral("C181"), CstPisToStr(r.RegistroC181[i].CST_PIS_COFINS), r.RegistroC181[i]);
    contar(QStringLiteral("C181"), static_cast<int>(r.RegistroC181.Count()));
    for (qsizetype i = 0; i < r.RegistroC185.Count(); ++i)
        detalhe(QStringLiteral("C185"), CstCofinsToStr(r.RegistroC185[i].CST_PIS_COFINS), r.RegistroC185[i]);
    contar(QStringLiteral("C185"), static_cast<int>(r.RegistroC185.Count()));
    escreverLista(r.RegistroC188, QStringLiteral("C188"), [&](const TRegistroC188& c) {
        escrever(Linha(*this, QStringLiteral("C188")).T(c.NUM_PROC).T(VORaOrigemProcessoStr(c.IND_PROC)));
    });
}

void TBloco_C::escreverC190(const TRegistroC190& r)
{
    // The consolidation line goes first, then PIS, COFINS, processes and import documents, each
    // list complete before the next begins.
    consolidacao(QStringLiteral("C190"), r.COD_MOD, r.DT_REF_INI, r.DT_REF_FIN, r.COD_ITEM, r.COD_NCM, r.EX_IPI, r.VL_TOT_ITEM);
    // C191 (PIS) and C195 (COFINS): the same fields; C195's value is a currency.
    auto detalhe = [this](const QString& reg, const QString& cst, const auto& c) {
        Linha l(*this, reg);
        l.T(c.CNPJ_CPF_PART).T(cst).N(c.CFOP, 4).M(c.VL_ITEM).VL(c.VL_DESC).VL(c.VL_BC, 2, 2).VD(c.ALIQ, 4);
        l.VL(c.QUANT_BC, 2, 3).VD(c.ALIQ_QUANT, 4);
        // The branch is chosen when the lambda is compiled for each record type. With an ordinary
        // if, both calls would have to compile for both types of VL. The test sees the member's
        // declared type, so a change of that type in the record also changes the way it is
        // written.
        if constexpr (std::is_same_v<std::decay_t<decltype(c.VL)>, Currency>)
            l.M(c.VL);
        else
            l.VL(c.VL);
        escrever(l.T(c.COD_CTA));
    };
    escreverLista(r.RegistroC191, QStringLiteral("C191"),
                  [&](const TRegistroC191& c) { detalhe(QStringLiteral("C191"), CstPisToStr(c.CST_PIS_COFINS), c); });
    // Same fields as C191, but the code is converted with the COFINS function.
    escreverLista(r.RegistroC195, QStringLiteral("C195"),
                  [&](const TRegistroC195& c) { detalhe(QStringLiteral("C195"), CstCofinsToStr(c.CST_PIS_COFINS), c); });
    escreverLista(r.RegistroC198, QStringLiteral("C198"), [&](const TRegistroC198& c) {
        escrever(Linha(*this, QStringLiteral("C198")).T(c.NUM_PROC).T(VORaOrigemProcessoStr(c.IND_PROC)));
    });
    escreverLista(r.RegistroC199, QStringLiteral("C199"), [&](const TRegistroC199& c) {
        escrever(Linha(*this, QStringLiteral("C199"))
                     .T(CodigoDoCampo(*this, c.COD_DOC_IMP, kDoctoImporta, "C-199", "COD_DOC_IMP"))
                     .T(c.NUM_DOC__IMP)
                     .M(c.VL_PIS_IMP)
                     .M(c.VL_COFINS_IMP)
                     .T(c.NUM_ACDRAW));
    });
}

void TBloco_C::WriteRegistroC990()
{
    // The total includes the closing line, hence the increment before the line is built: 99 lines
    // before it give 100. It has to come after the last portion, because lines added later would
    // not be in the total.
    ++QTD_LIN;
    linha(Linha(*this, QStringLiteral("C990")).N(QTD_LIN));
}

} // namespace quorel::spedpiscofins
