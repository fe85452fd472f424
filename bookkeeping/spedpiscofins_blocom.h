/*
 * Holds the period's assessment as a tree of plain registers rooted in RegistroM001, and declares
 * the class that is filled through that tree and then writes it. Registers that can repeat sit in
 * lists and single ones are held by value, so a child's place in the tree is its only link to its
 * parent; no register stores a parent's key. Filling therefore goes from parent to child, and
 * writing comes after it. The PIS/Pasep and COFINS branches hang side by side from the same root;
 * some twins are separate types made by a macro, others one type under two names.
 */
#pragma once
// Block M of the EFD-Contribuições file: the assessment of the period. PIS/Pasep (M100 to M410)
// and COFINS (M500 to M810) have twin registers that differ only in the tribute's name within
// their field names; each pair is declared once with the tribute pasted in.
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QDate>
#include <QString>

namespace quorel::spedpiscofins {

// A forward declaration is enough because the class below keeps only a reference; code that uses
// members of TBloco_0 has to include its header itself.
class TBloco_0;

// M115/M515 (detail of a credit adjustment) and M225/M625 (of a contribution adjustment).
#define QUOREL_M_DETALHE(NOME, T, CST)        \
    struct NOME {                             \
        Currency DET_VALOR_AJ;                \
        CST CST_##T {};                       \
        Currency DET_BC_CRED, DET_ALIQ;       \
        QDate DT_OPER_AJ;                     \
        QString DESC_AJ, COD_CTA, INFO_COMPL; \
    };
// With T = PIS the pasted field is CST_PIS, of type TVORaCstPis. Its empty braces set it to the
// enum's value 0, which CstPisToStr turns into "01" and not into a blank, so a detail whose CST
// was never set looks like one with CST 01.
QUOREL_M_DETALHE(TRegistroM115, PIS, TVORaCstPis)
QUOREL_M_DETALHE(TRegistroM225, PIS, TVORaCstPis)
QUOREL_M_DETALHE(TRegistroM515, COFINS, TVORaCstCofins)
QUOREL_M_DETALHE(TRegistroM625, COFINS, TVORaCstCofins)
#undef QUOREL_M_DETALHE

// M110/M510 (adjustment of a credit) and M220/M620 (of the contribution).
#define QUOREL_M_AJUSTE(NOME, FILHO)                       \
    struct NOME {                                          \
        TVORaIndAJ IND_AJ = TVORaIndAJ::indAjReducao;      \
        Currency VL_AJ;                                    \
        TVORaCodAj COD_AJ = TVORaCodAj::codAjAcaoJudicial; \
        QString NUM_DOC, DESCR_AJ;                         \
        QDate DT_REF;                                      \
        TListaDona<TRegistro##FILHO> Registro##FILHO;      \
    };
QUOREL_M_AJUSTE(TRegistroM110, M115)
QUOREL_M_AJUSTE(TRegistroM220, M225)
QUOREL_M_AJUSTE(TRegistroM510, M515)
QUOREL_M_AJUSTE(TRegistroM620, M625)
#undef QUOREL_M_AJUSTE

// M105/M505: the base of a credit by nature.
#define QUOREL_M_BASE(NOME, T, CST)                                                                             \
    struct NOME {                                                                                               \
        TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;                                                  \
        CST CST_##T {};                                                                                         \
        TNulavel VL_BC_##T##_TOT, VL_BC_##T##_CUM, VL_BC_##T##_NC, VL_BC_##T, QUANT_BC_##T##_TOT, QUANT_BC_##T; \
        QString DESC_CRED;                                                                                      \
    };
QUOREL_M_BASE(TRegistroM105, PIS, TVORaCstPis)
QUOREL_M_BASE(TRegistroM505, COFINS, TVORaCstCofins)
#undef QUOREL_M_BASE

// M100/M500: a credit of the period. The deferred credit is VL_CRED_DIF in M100 and
// VL_CRED_DIFER in M500.
#define QUOREL_M_CREDITO(NOME, T, DIF, BASE, AJUSTE)                       \
    struct NOME {                                                          \
        QString COD_CRED;                                                  \
        TVORaIndCredOri IND_CRED_ORI = TVORaIndCredOri::icoOperProprias;   \
        TNulavel VL_BC_##T, ALIQ_##T, QUANT_BC_##T, ALIQ_##T##_QUANT;      \
        Currency VL_CRED, VL_AJUS_ACRES, VL_AJUS_REDUC, DIF, VL_CRED_DISP; \
        TVORaIndDescCred IND_DESC_CRED = TVORaIndDescCred::idcTotal;       \
        TNulavel VL_CRED_DESC;                                             \
        Currency SLD_CRED;                                                 \
        TListaDona<TRegistro##BASE> Registro##BASE;                        \
        TListaDona<TRegistro##AJUSTE> Registro##AJUSTE;                    \
    };
QUOREL_M_CREDITO(TRegistroM100, PIS, VL_CRED_DIF, M105, M110)
QUOREL_M_CREDITO(TRegistroM500, COFINS, VL_CRED_DIFER, M505, M510)
#undef QUOREL_M_CREDITO

// M205/M605: the contribution to be paid by revenue code.
struct TRegistroM205 {
    // Both codes are text, so leading zeros survive. TRegistroM605 is an alias, not a copy: a
    // field changed here changes in both registers, and a function cannot be overloaded on the
    // two.
    QString NUM_CAMPO, COD_REC;
    Currency VL_DEBITO;
};
using TRegistroM605 = TRegistroM205;
// M211/M611: the base of a cooperative.
struct TRegistroM211 {
    // The table behind IndTipCoopToStr has no blank entry, so the default is already a real kind
    // of cooperative. Set it whenever the register is used.
    TVORaIndTipCoop IND_TIP_COOP = TVORaIndTipCoop::itcProdAgropecuaria;
    // The struct only stores the four amounts; it does not derive VL_BC_CONT from the others, so
    // the caller supplies a consistent set.
    Currency VL_BC_CONT_ANT_EXC_COOP, VL_EXC_COOP_GER, VL_EXC_ESP_COOP, VL_BC_CONT;
};
using TRegistroM611 = TRegistroM211;
// M215/M615: an adjustment of the contribution base.
struct TRegistroM215 {
    // An adjustment left at its default is a reduction. The caller must set the indicator for an
    // increase.
    TVORaIndAJ IND_AJ_BC = TVORaIndAJ::indAjReducao;
    Currency VL_AJ_BC;
    // The converter for this enum raises outside its five codes and has no blank, so there is no
    // way to express "no code" here.
    TVORaTabCodAjBaseCalcContrib COD_AJ_BC = TVORaTabCodAjBaseCalcContrib::tcaVendasCanceladas;
    QString NUM_DOC, DESCR_AJ_BC;
    // An unset date is a null QDate, for which isValid() is false.
    QDate DT_REF;
    QString COD_CTA, CNPJ, INFO_COMPL;
};
using TRegistroM615 = TRegistroM215;
// M230/M630: the amounts deferred.
struct TRegistroM230 {
    QString CNPJ;
    Currency VL_VEND, VL_NAO_RECEB, VL_CONT_DIF, VL_CRED_DIF;
    // Text, as in M100, so the compiler does not limit it to a list of known credit codes.
    QString COD_CRED;
};
using TRegistroM630 = TRegistroM230;

// M210/M610: the contribution of the period by contribution code.
#define QUOREL_M_CONTRIBUICAO(NOME, T, COOP, AJBC, AJUSTE, DIFER)                                     \
    struct NOME {                                                                                     \
        TVORaCodCont COD_CONT = TVORaCodCont::ccNaoAcumAliqBasica;                                    \
        Currency VL_REC_BRT, VL_BC_CONT, VL_AJUS_ACRES_BC_##T, VL_AJUS_REDUC_BC_##T, VL_BC_CONT_AJUS; \
        TNulavel ALIQ_##T, QUANT_BC_##T, ALIQ_##T##_QUANT;                                            \
        Currency VL_CONT_APUR, VL_AJUS_ACRES, VL_AJUS_REDUC;                                          \
        TNulavel VL_CONT_DIFER, VL_CONT_DIFER_ANT;                                                    \
        Currency VL_CONT_PER;                                                                         \
        TRegistro##COOP Registro##COOP; /* always present; written for a cooperative only */          \
        TListaDona<TRegistro##AJBC> Registro##AJBC;                                                   \
        TListaDona<TRegistro##AJUSTE> Registro##AJUSTE;                                               \
        TListaDona<TRegistro##DIFER> Registro##DIFER;                                                 \
    };
// The two pairs of adjustment totals are easy to mix up: those with _BC_ in the name, such as
// VL_AJUS_ACRES_BC_PIS, concern the base, which M215 details, while VL_AJUS_ACRES and
// VL_AJUS_REDUC concern the contribution, which M220 details. Rates and quantities are TNulavel so
// that "not given" stays distinct from zero.
QUOREL_M_CONTRIBUICAO(TRegistroM210, PIS, M211, M215, M220, M230)
QUOREL_M_CONTRIBUICAO(TRegistroM610, COFINS, M611, M615, M620, M630)
#undef QUOREL_M_CONTRIBUICAO

// M200/M600: the consolidation of the contribution of the period.
#define QUOREL_M_CONSOLIDACAO(NOME, REC, CONT)                                                               \
    struct NOME {                                                                                            \
        Currency VL_TOT_CONT_NC_PER, VL_TOT_CRED_DESC, VL_TOT_CRED_DESC_ANT, VL_TOT_CONT_NC_DEV, VL_RET_NC,  \
            VL_OUT_DED_NC, VL_CONT_NC_REC, VL_TOT_CONT_CUM_PER, VL_RET_CUM, VL_OUT_DED_CUM, VL_CONT_CUM_REC, \
            VL_TOT_CONT_REC;                                                                                 \
        TListaDona<TRegistro##REC> Registro##REC;                                                            \
        TListaDona<TRegistro##CONT> Registro##CONT;                                                          \
    };
QUOREL_M_CONSOLIDACAO(TRegistroM200, M205, M210)
QUOREL_M_CONSOLIDACAO(TRegistroM600, M605, M610)
#undef QUOREL_M_CONSOLIDACAO

// M300/M700: contribution deferred in earlier periods.
struct TRegistroM300 {
    // The same enum and default as in M210, so a code means the same in both registers.
    TVORaCodCont COD_CONT = TVORaCodCont::ccNaoAcumAliqBasica;
    Currency VL_CONT_APUR_DIFER;
    TVORaNatCredDesc NAT_CRED_DESC = TVORaNatCredDesc::ncdAliqBasica;
    Currency VL_CRED_DESC_DIFER, VL_CONT_DIFER_ANT;
    // The period is free text while the receipt date is a real date; the struct does not check the
    // period's form, so the caller has to deliver it ready to write.
    QString PER_APUR;
    QDate DT_RECEB;
};
using TRegistroM700 = TRegistroM300;
// M350: PIS/Pasep on the payroll (no COFINS twin).
struct TRegistroM350 {
    // ALIQ_PIS_FOL is a Currency, whereas the rates of M100 and M210 are TNulavel; code shared
    // between them must allow for both types.
    Currency VL_TOT_FOL, VL_EXC_BC, VL_TOT_BC, ALIQ_PIS_FOL, VL_TOT_CONT_FOL;
};

// M410/M810: the detail by nature of the revenue not subject to the contribution.
struct TRegistroM410 {
    // Together with COD_CTA and DESC_COMPL this is the key by which the parent's look-up finds a
    // detail; VL_REC is no part of it.
    QString NAT_REC;
    Currency VL_REC;
    QString COD_CTA, DESC_COMPL;
};
using TRegistroM810 = TRegistroM410;
// M400/M800: that revenue by CST, with the look-up of a detail by its keys.
#define QUOREL_M_NAO_TRIBUTADA(NOME, T, CST, FILHO)                                                           \
    struct NOME {                                                                                             \
        CST CST_##T {};                                                                                       \
        Currency VL_TOT_REC;                                                                                  \
        QString COD_CTA, DESC_COMPL;                                                                          \
        TListaDona<TRegistro##FILHO> Registro##FILHO;                                                         \
        TRegistro##FILHO* LocalizaRegistro##FILHO(const QString& ANAT_REC, const QString& ACOD_CTA,           \
                                                  const QString& ADESC_COMPL)                                 \
        {                                                                                                     \
            for (qsizetype i = 0; i < Registro##FILHO.Count(); ++i) {                                         \
                TRegistro##FILHO& r = Registro##FILHO[i];                                                     \
                if (r.NAT_REC == ANAT_REC && r.COD_CTA == ACOD_CTA && r.DESC_COMPL == ADESC_COMPL) return &r; \
            }                                                                                                 \
            return nullptr;                                                                                   \
        }                                                                                                     \
    };
// LocalizaRegistroM410 scans the list from the start and returns the first detail whose three
// texts all match, or nullptr. QString's == is case-sensitive and compares text, not numbers, so
// "101" does not find "0101", but a null and an empty string count as equal. The pointer refers to
// the element inside the list: change it freely, for example to add to VL_REC, but do not delete
// it. Nothing here prevents duplicate keys, so a caller who wants one detail per key looks it up
// before adding.
QUOREL_M_NAO_TRIBUTADA(TRegistroM400, PIS, TVORaCstPis, M410)
QUOREL_M_NAO_TRIBUTADA(TRegistroM800, COFINS, TVORaCstCofins, M810)
#undef QUOREL_M_NAO_TRIBUTADA

struct TRegistroM001 : TOpenBlocos {
    // The base TOpenBlocos supplies IND_MOV, the indicator that says whether the block has data.
    TListaDona<TRegistroM100> RegistroM100;
    // Held by value: there is one consolidation per tribute, and it exists even when nothing has
    // been filled in.
    TRegistroM200 RegistroM200;
    TListaDona<TRegistroM300> RegistroM300;
    TRegistroM350 RegistroM350;
    TListaDona<TRegistroM400> RegistroM400;
    TListaDona<TRegistroM500> RegistroM500;
    TRegistroM600 RegistroM600;
    TListaDona<TRegistroM700> RegistroM700;
    TListaDona<TRegistroM800> RegistroM800;
    // The first revenue register with these keys (texts compared exactly), or none.
    TRegistroM400* LocalizaRegistroM400(TVORaCstPis ACST_PIS, const QString& ACOD_CTA, const QString& ADESC_COMPL);
    // Its key has the CST where the detail look-up has NAT_REC. The result may be null, so test it
    // before use.
    TRegistroM800* LocalizaRegistroM800(TVORaCstCofins ACST_COFINS, const QString& ACOD_CTA, const QString& ADESC_COMPL);
};

class TBloco_M : public sped::TVORaSPED {
public:
    // Marked explicit so that a TBloco_0 is never silently converted into a block M.
    explicit TBloco_M(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    // Public, so callers can also read and fill the tree directly, without the New methods.
    TRegistroM001 RegistroM001;

    // Despite its name this creates and clears nothing: it returns the one root with whatever it
    // already holds. The same goes for RegistroM200New, RegistroM350New and RegistroM600New, so a
    // second call yields the same object, not a second register.
    TRegistroM001& RegistroM001New() { return RegistroM001; }
    TRegistroM100& RegistroM100New() { return RegistroM001.RegistroM100.New(); }
    // An M105 exists only in the list of an M100, and the call has no argument to name that
    // parent. Add the M100 first, then its children, before going on to the next M100.
    TRegistroM105& RegistroM105New();
    TRegistroM110& RegistroM110New();
    // Two levels deep: the M115 belongs to an M110, which in turn belongs to an M100, so both must
    // be there first.
    TRegistroM115& RegistroM115New();
    TRegistroM200& RegistroM200New() { return RegistroM001.RegistroM200; }
    // Needs no earlier call, because its parent M200 is always present.
    TRegistroM205& RegistroM205New() { return RegistroM001.RegistroM200.RegistroM205.New(); }
    TRegistroM210& RegistroM210New() { return RegistroM001.RegistroM200.RegistroM210.New(); }
    // The M211 is a value inside its M210, not an entry of a list, so each M210 has exactly one.
    TRegistroM211& RegistroM211New();
    TRegistroM215& RegistroM215New();
    TRegistroM220& RegistroM220New();
    // The deepest path of the block: M200, M210, M220, M225. Only the M200 is there from the
    // start.
    TRegistroM225& RegistroM225New();
    TRegistroM230& RegistroM230New();
    TRegistroM300& RegistroM300New() { return RegistroM001.RegistroM300.New(); }
    TRegistroM350& RegistroM350New() { return RegistroM001.RegistroM350; }
    TRegistroM400& RegistroM400New() { return RegistroM001.RegistroM400.New(); }
    TRegistroM410& RegistroM410New();
    TRegistroM500& RegistroM500New() { return RegistroM001.RegistroM500.New(); }
    TRegistroM505& RegistroM505New();
    TRegistroM510& RegistroM510New();
    TRegistroM515& RegistroM515New();
    TRegistroM600& RegistroM600New() { return RegistroM001.RegistroM600; }
    // Returns the same type as RegistroM205New; only the list it lands in makes it a COFINS
    // register.
    TRegistroM605& RegistroM605New() { return RegistroM001.RegistroM600.RegistroM605.New(); }
    TRegistroM610& RegistroM610New() { return RegistroM001.RegistroM600.RegistroM610.New(); }
    TRegistroM611& RegistroM611New();
    TRegistroM615& RegistroM615New();
    TRegistroM620& RegistroM620New();
    TRegistroM625& RegistroM625New();
    TRegistroM630& RegistroM630New();
    TRegistroM700& RegistroM700New() { return RegistroM001.RegistroM700.New(); }
    TRegistroM800& RegistroM800New() { return RegistroM001.RegistroM800.New(); }
    TRegistroM810& RegistroM810New();

    // M001 and, with data, the PIS/Pasep registers and then the COFINS ones.
    void WriteRegistroM001();
    void WriteRegistroM990();
    void LimpaRegistros() override;
    // Every nullable amount holds a number (or nothing); raises naming the register otherwise.
    void ChecarValores() const;

private:
    // A template because M200 and M600 are distinct types whose lists have different member names.
    // The register codes are passed as text, since a type carries no code of its own.
    template <typename C>
    void escreverConsolidacao(const C& r, const QString& reg, const QString& receita, const QString& contribuicao,
                              const QString& cooperativa, const QString& ajusteBase, const QString& ajuste,
                              const QString& detalhe, const QString& diferido);
    // Serves M110, M220, M510 and M620, which share their field names except for the list of
    // details; the flag separates credit adjustments from those of the contribution.
    template <typename A>
    void escreverAjustes(const TListaDona<A>& lista, const QString& reg, const QString& detalhe, bool credito);
    // No template is needed: TRegistroM700 is an alias of TRegistroM300, so both lists have this
    // very type and reg alone tells them apart.
    void escreverDiferidos(const TListaDona<TRegistroM300>& lista, const QString& reg);
    template <typename R>
    void escreverNaoTributadas(const TListaDona<R>& lista, const QString& reg, const QString& detalhe);
    // Not owned: the TBloco_0 given to the constructor must outlive this object. A reference
    // member also means that a TBloco_M cannot be assigned from another.
    const TBloco_0& m_bloco0;
};

} // namespace quorel::spedpiscofins
