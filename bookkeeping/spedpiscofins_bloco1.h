/*
 * Holds the registers of the block as a tree of plain records under Registro1001 and writes them
 * out as lines. The caller fills the tree through the New methods, which add each child to the
 * last parent added, so filling follows the nesting of the layout. ChecarValores is meant to run
 * before writing, then WriteRegistro1001 writes the opening and the data and WriteRegistro1990
 * closes with the line count. The New methods leave IND_MOV alone: unless it is imComDados, the
 * registers are neither checked nor written. LimpaRegistros empties the tree for another run.
 */
#pragma once
// Block 1 of the EFD-Contribuições file: the complementary information of the period (court
// and administrative proceedings, base adjustments, credits and contributions of earlier
// periods, withholdings, the special real-estate regime and the presumed-profit consolidation).
// PIS registers and their COFINS twins share a shape.
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QDate>
#include <QString>

namespace quorel::spedpiscofins {

// The CST, base, rate and value come four times, for PIS and COFINS and then for both in the _SUSP
// fields. WriteRegistro1001 writes the groups in this order.
struct TRegistro1011 {
    QString REG_REF, CHAVE_DOC, COD_PART, COD_ITEM;
    QDate DT_OPER;
    Currency VL_OPER;
    int CST_PIS = 0;
    // TNulavel lets an amount be absent, which is different from zero; Currency fields such as
    // VL_OPER have no such state. ChecarValores lists these fields by hand, so a new one must be
    // added there as well.
    TNulavel VL_BC_PIS, ALIQ_PIS, VL_PIS;
    int CST_COFINS = 0;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    int CST_PIS_SUSP = 0;
    TNulavel VL_BC_PIS_SUSP, ALIQ_PIS_SUSP, VL_PIS_SUSP;
    int CST_COFINS_SUSP = 0;
    TNulavel VL_BC_COFINS_SUSP, ALIQ_COFINS_SUSP, VL_COFINS_SUSP;
    QString COD_CTA, COD_CCUS, DESC_DOC_OPER;
};
// A court proceeding with its operations; each 1010 line is followed by its own 1011 lines.
struct TRegistro1010 {
    QString NUM_PROC, ID_SEC_JUD, ID_VARA;
    int IND_NAT_ACAO = 0;
    QString DESC_DEC_JUD;
    QDate DT_SENT_JUD;
    // Filled through Registro1011New for the last proceeding, and may stay empty, in which case
    // the 1010 stands alone.
    TListaDona<TRegistro1011> Registro1011;
};
struct TRegistro1020 {
    QString NUM_PROC;
    int IND_NAT_ACAO = 0;
    QDate DT_DEC_ADM;
};
// The two enums start at a valid value, so a record whose caller forgets them still goes out with
// a plausible code instead of an evident gap.
struct TRegistro1050 {
    QDate DT_REF;
    TVORaTabCodAjBaseCalcContrib IND_AJ_BC = TVORaTabCodAjBaseCalcContrib::tcaVendasCanceladas;
    QString CNPJ;
    // VL_AJ_TOT is independent of the amounts by CST: neither the check nor the writer compares it
    // with their sum, so keeping them consistent is up to the caller.
    Currency VL_AJ_TOT, VL_AJ_CST01, VL_AJ_CST02, VL_AJ_CST03, VL_AJ_CST04, VL_AJ_CST05, VL_AJ_CST06, VL_AJ_CST07,
        VL_AJ_CST08, VL_AJ_CST09, VL_AJ_CST49, VL_AJ_CST99;
    TVORaIndicadorApropAjuste IND_APROP = TVORaIndicadorApropAjuste::iaaRefPisCofins;
    QString NUM_REC, INFO_COMPL;
};
// PIS and COFINS twins differ only in the tribute's name within their field names: each pair
// is declared once here, with the tribute pasted into the names.
#define QUOREL_1_CREDITO_RECEITA(NOME, T)                                       \
    struct NOME {                                                               \
        TNulavel VL_CRED_##T##_TRIB_MI, VL_CRED_##T##_NT_MI, VL_CRED_##T##_EXP; \
    };
// The credits by kind of revenue (1102, 1502) of a credit found late.
QUOREL_1_CREDITO_RECEITA(TRegistro1102, PIS)
QUOREL_1_CREDITO_RECEITA(TRegistro1502, COFINS)
#undef QUOREL_1_CREDITO_RECEITA

// A credit found late (1101 for PIS, 1501 for COFINS): the CST is the layout's two digits.
#define QUOREL_1_EXTEMPORANEO(NOME, T, FILHO)                                                          \
    struct NOME {                                                                                      \
        QString COD_PART, COD_ITEM, COD_MOD, SER, SUB_SER;                                             \
        int NUM_DOC = 0;                                                                               \
        QDate DT_OPER;                                                                                 \
        QString CHV_NFE;                                                                               \
        Currency VL_OPER;                                                                              \
        int CFOP = 0;                                                                                  \
        QString NAT_BC_CRED;                                                                           \
        int IND_ORIG_CRED = 0;                                                                         \
        int CST_##T = 0;                                                                               \
        Currency VL_BC_##T, ALIQ_##T, VL_##T;                                                          \
        QString COD_CTA, COD_CCUS, DESC_COMPL;                                                         \
        int PER_ESCRIT = 0;                                                                            \
        QString CNPJ;                                                                                  \
        TRegistro##FILHO Registro##FILHO; /* always present; written for the CSTs of shared credits */ \
    };
QUOREL_1_EXTEMPORANEO(TRegistro1101, PIS, 1102)
QUOREL_1_EXTEMPORANEO(TRegistro1501, COFINS, 1502)
#undef QUOREL_1_EXTEMPORANEO

// The control of credits of earlier periods (1100 for PIS, 1500 for COFINS).
#define QUOREL_1_CONTROLE(NOME, FILHO)                                                                    \
    struct NOME {                                                                                         \
        int PER_APU_CRED = 0, ORIG_CRED = 0;                                                              \
        QString CNPJ_SUC;                                                                                 \
        int COD_CRED = 0;                                                                                 \
        Currency VL_CRED_APU, VL_CRED_EXT_APU, VL_TOT_CRED_APU, VL_CRED_DESC_PA_ANT, VL_CRED_PER_PA_ANT,  \
            VL_CRED_DCOMP_PA_ANT, SD_CRED_DISP_EFD, VL_CRED_DESC_EFD, VL_CRED_PER_EFD, VL_CRED_DCOMP_EFD, \
            VL_CRED_TRANS, VL_CRED_OUT, SLD_CRED_FIM;                                                     \
        TListaDona<TRegistro##FILHO> Registro##FILHO;                                                     \
    };
QUOREL_1_CONTROLE(TRegistro1100, 1101)
QUOREL_1_CONTROLE(TRegistro1500, 1501)
#undef QUOREL_1_CONTROLE

// The deferral detail of a contribution of an earlier period (1210 for PIS, 1610 for COFINS).
#define QUOREL_1_DIFERIMENTO(NOME, T, CST)             \
    struct NOME {                                      \
        QString CNPJ;                                  \
        CST CST_##T {};                                \
        QString COD_PART;                              \
        QDate DT_OPER;                                 \
        Currency VL_OPER, VL_BC_##T, ALIQ_##T, VL_##T; \
        QString COD_CTA, DESC_COMPL;                   \
    };
QUOREL_1_DIFERIMENTO(TRegistro1210, PIS, TVORaCstPis)
QUOREL_1_DIFERIMENTO(TRegistro1610, COFINS, TVORaCstCofins)
#undef QUOREL_1_DIFERIMENTO

// The credits used against it (1220, 1620).
struct TRegistro1220 {
    // One type serves PIS and COFINS, because no field name carries the tribute. The compiler
    // therefore cannot tell a 1220 from a 1620; the list it sits in and the register name given to
    // the writer do.
    int PER_APU_CRED = 0, ORIG_CRED = 0, COD_CRED = 0;
    Currency VL_CRED;
};
using TRegistro1620 = TRegistro1220;

// A contribution of an earlier period (1200 for PIS, 1600 for COFINS).
#define QUOREL_1_ANTERIOR(NOME, T, DIF, CRED)                                                            \
    struct NOME {                                                                                        \
        int PER_APUR_ANT = 0;                                                                            \
        QString NAT_CONT_REC;                                                                            \
        Currency VL_CONT_APUR, VL_CRED_##T##_DESC, VL_CONT_DEV, VL_OUT_DED, VL_CONT_EXT, VL_MUL, VL_JUR; \
        QDate DT_RECOL;                                                                                  \
        TListaDona<TRegistro##DIF> Registro##DIF;                                                        \
        TListaDona<TRegistro##CRED> Registro##CRED;                                                      \
    };
// The two child lists are written one after the other, all details first and then all used
// credits, whatever the order in which the caller added them.
QUOREL_1_ANTERIOR(TRegistro1200, PIS, 1210, 1220)
QUOREL_1_ANTERIOR(TRegistro1600, COFINS, 1610, 1620)
#undef QUOREL_1_ANTERIOR

// Withholdings at source of PIS (1300) and COFINS (1700).
struct TRegistro1300 {
    // PR_REC_RET is written with a width of six and IND_NAT_RET with two. The type also stands for
    // 1700, so a field changed here changes both registers.
    int IND_NAT_RET = 0, PR_REC_RET = 0;
    Currency VL_RET_APU, VL_RET_DED, VL_RET_PER, VL_RET_DCOMP, SLD_RET;
};
using TRegistro1700 = TRegistro1300;
using TRegistro1809 = TRegistroProcesso;
// The proceedings in Registro1809 are written right after the line of the record that owns them.
struct TRegistro1800 {
    QString INC_IMOB;
    // ALIQ_RET is a rate but is kept as Currency and written through the same call as the amounts
    // beside it.
    Currency REC_RECEB_RET, REC_FIN_RET, BC_RET, ALIQ_RET, VL_REC_UNI;
    QDate DT_REC_UNI;
    QString COD_REC;
    TListaDona<TRegistro1809> Registro1809;
};
struct TRegistro1900 {
    QString CNPJ, COD_MOD, SER, SUB_SER;
    // The situation and the two CSTs below default to the regular and normal-rate codes, so
    // records of another kind must set them explicitly.
    TVORaCodSitF COD_SIT = TVORaCodSitF::csffRegular;
    Currency VL_TOT_REC;
    int QUANT_DOC = 0;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    int CFOP = 0;
    QString INF_COMPL, COD_CTA;
};
// The root of the tree. The indicator IND_MOV comes from the base TOpenBlocos and decides whether
// the lists are used at all. The order in the file is set by WriteRegistro1001, not by the order
// of these members, so a new list also needs a step there.
struct TRegistro1001 : TOpenBlocos {
    TListaDona<TRegistro1010> Registro1010;
    TListaDona<TRegistro1020> Registro1020;
    TListaDona<TRegistro1050> Registro1050;
    TListaDona<TRegistro1100> Registro1100;
    TListaDona<TRegistro1200> Registro1200;
    TListaDona<TRegistro1300> Registro1300;
    TListaDona<TRegistro1500> Registro1500;
    TListaDona<TRegistro1600> Registro1600;
    TListaDona<TRegistro1700> Registro1700;
    TListaDona<TRegistro1800> Registro1800;
    TListaDona<TRegistro1900> Registro1900;
};

class TBloco_1 : public sped::TVORaSPED {
public:
    // Public, so the caller can set IND_MOV and fill records directly as well as through the New
    // methods.
    TRegistro1001 Registro1001;

    // Despite its name it creates nothing: it returns the one existing 1001 with its present
    // contents. LimpaRegistros is what empties it.
    TRegistro1001& Registro1001New() { return Registro1001; }
    TRegistro1010& Registro1010New() { return Registro1001.Registro1010.New(); }
    // Needs a 1010 added beforehand, as do the other child methods with their own parents, since
    // the record goes into the last one.
    TRegistro1011& Registro1011New();
    TRegistro1020& Registro1020New() { return Registro1001.Registro1020.New(); }
    TRegistro1050& Registro1050New() { return Registro1001.Registro1050.New(); }
    TRegistro1100& Registro1100New() { return Registro1001.Registro1100.New(); }
    TRegistro1101& Registro1101New();
    TRegistro1102& Registro1102New(); // the single 1102 of the last 1101
    TRegistro1200& Registro1200New() { return Registro1001.Registro1200.New(); }
    TRegistro1210& Registro1210New();
    TRegistro1220& Registro1220New();
    TRegistro1300& Registro1300New() { return Registro1001.Registro1300.New(); }
    TRegistro1500& Registro1500New() { return Registro1001.Registro1500.New(); }
    TRegistro1501& Registro1501New();
    TRegistro1502& Registro1502New(); // the single 1502 of the last 1501
    TRegistro1600& Registro1600New() { return Registro1001.Registro1600.New(); }
    TRegistro1610& Registro1610New();
    // Goes into the last 1600 and returns the same type as Registro1220New, so mixing up the two
    // calls would compile and place a COFINS credit under PIS.
    TRegistro1620& Registro1620New();
    TRegistro1700& Registro1700New() { return Registro1001.Registro1700.New(); }
    TRegistro1800& Registro1800New() { return Registro1001.Registro1800.New(); }
    TRegistro1809& Registro1809New();
    TRegistro1900& Registro1900New() { return Registro1001.Registro1900.New(); }

    // 1001 and, with data, every register in the layout's order.
    void WriteRegistro1001();
    // Call it once, after WriteRegistro1001, because the total it writes includes its own line.
    void WriteRegistro1990();
    void LimpaRegistros() override;
    // Every nullable amount holds a number (or nothing); raises naming the register otherwise.
    void ChecarValores() const;

private:
    // Member templates defined in the .cpp, which is enough because they are private and used just
    // there; a call from another source file would not link.
    template <typename C>
    void escreverControles(const TListaDona<C>& lista, const QString& reg, const QString& tardio,
                           const QString& porReceita);
    // The two overloads differ only in the record type, so escreverControles can make one call for
    // both tributes.
    void escreverExtemporaneo(const QString& reg, const TRegistro1101& r);
    void escreverExtemporaneo(const QString& reg, const TRegistro1501& r);
    // VL_CRED_DESC is the one amount whose name differs between 1200 and 1600; the caller passes
    // the field of the same record as r.
    template <typename R>
    void escreverAnterior(const R& r, const QString& reg, const Currency& VL_CRED_DESC);
    void escreverUtilizados(const TListaDona<TRegistro1220>& lista, const QString& reg);
    // Serves 1300 and 1700 alike, with reg naming the register on each line.
    void escreverRetencoes(const TListaDona<TRegistro1300>& lista, const QString& reg);
};

} // namespace quorel::spedpiscofins
