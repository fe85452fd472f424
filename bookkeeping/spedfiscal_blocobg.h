/*
 * Holds the field and child tables of both blocks, expands them into record types, and declares
 * the opening (001) and closing (990) records that frame each block. Callers set IND_MOV and fill
 * the lists through the New methods, parent before child. WriteRegistroB001 or WriteRegistroG001
 * then writes the opening line and walks the lists, the matching 990 method closes the block, and
 * LimpaRegistros replaces both frame records with fresh ones. Block B hangs eight lists from its
 * opening record, whereas everything in block G hangs from G110.
 */
#pragma once
// Block B (the service tax of the Federal District) and block G (ICMS credits on fixed assets)
// registers, one field table per register (type, name, line format). A field limited to some
// layout versions says so in its format (ver: from that version; antes: before it).
// Included by spedfiscal.h after the block D registers.
#include "bookkeeping/spedfiscal_registro.h"

namespace quorel::spedfiscal {

// Used by B460.IND_DED. The values are implicit, from 0 for tidCompensacaoISS to 3 for tidOutros,
// so the order of the entries is part of their meaning.
enum class TVORaIndicadorDeducao {
    tidCompensacaoISS,
    tidBeneficioFiscal,
    tidDecisaoAdministrativa,
    tidOutros
};
// Used by B460.IND_PROC, numbered from 0 to 3 by position.
enum class TVORaIndicadorProcesso {
    tipSefin,
    tipJusticaFederal,
    tipJusticaEstadual,
    tipOutros
};
// Used by B460.IND_OBR, numbered from 0 to 2 by position.
enum class TVORaIndicadorObrigacao {
    tioISSProprio,
    tioISSSubstituto,
    tioISSUniprofissionais
};
// Used by G125.TIPO_MOV. Positions run from 0 for mbcSI to 8 for mbcOT, so new entries belong at
// the end if the existing values are to stay.
enum class TVORaMovimentoBens {
    mbcSI,
    mbcIM,
    mbcIA,
    mbcCI,
    mbcMC,
    mbcBA,
    mbcAT,
    mbcPE,
    mbcOT
};

// ---- Block B ----------------------------------------------------------------------------------

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_CAMPOS_B020(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T())     \
    X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T()) X(QString, NUM_DOC, T()) X(QString, CHV_NFE, T())                  \
    X(QDate, DT_DOC, D()) X(QString, COD_MUN_SERV, T()) X(Currency, VL_CONT, M()) X(Currency, VL_MAT_TERC, M())          \
    X(Currency, VL_SUB, M()) X(Currency, VL_ISNT_ISS, M()) X(Currency, VL_DED_BC, M()) X(Currency, VL_BC_ISS, M())       \
    X(Currency, VL_BC_ISS_RT, M()) X(Currency, VL_ISS_RT, M()) X(Currency, VL_ISS, M()) X(QString, COD_INF_OBS, T())
// The B020 list is emptied once written, and its B025 items go with it. A B025 added after that
// needs a new B020 first, since RegistroB025New attaches to the last B020 in the list.
#define QSPED_FILHOS_B020(F) F(B025)
// The share of each service in a document (B025 under B020, B035 under B030).
#define QSPED_CAMPOS_ISS_SERVICO(X)                                                                                      \
    X(Currency, VL_CONT_P, M()) X(Currency, VL_BC_ISS_P, M()) X(Currency, ALIQ_ISS, M()) X(Currency, VL_ISS_P, M())      \
    X(Currency, VL_ISNT_ISS_P, M()) X(QString, COD_SERV, T())
// B025 and B035 share one field table but remain separate types. A change to
// QSPED_CAMPOS_ISS_SERVICO alters the lines of both.
#define QSPED_CAMPOS_B025 QSPED_CAMPOS_ISS_SERVICO
#define QSPED_FILHOS_B025 QSPED_SEM_FILHOS
// A series of consumer documents: its zero amounts are empty fields.
#define QSPED_CAMPOS_B030(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, SER, T()) X(QString, NUM_DOC_INI, T()) X(QString, NUM_DOC_FIN, T())              \
    X(QDate, DT_DOC, D()) X(Currency, QTD_CANC, M()) X(Currency, VL_CONT, Mn()) X(Currency, VL_ISNT_ISS, Mn())           \
    X(Currency, VL_BC_ISS, Mn()) X(Currency, VL_ISS, Mn()) X(QString, COD_INF_OBS, T())
// As with B020, the series are dropped after writing, together with their B035 items.
#define QSPED_FILHOS_B030(F) F(B035)
#define QSPED_CAMPOS_B035 QSPED_CAMPOS_ISS_SERVICO
#define QSPED_FILHOS_B035 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_B350(X)                                                                                             \
    X(QString, COD_CTD, T()) X(QString, CTA_ISS, T()) X(QString, CTA_COSIF, T(8)) X(Currency, QTD_OCOR, M())             \
    X(QString, COD_SERV, T(4)) X(Currency, VL_CONT, M()) X(Currency, VL_BC_ISS, M()) X(Currency, ALIQ_ISS, M())          \
    X(Currency, VL_ISS, M()) X(QString, COD_INF_OBS, T())
#define QSPED_FILHOS_B350 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_B420(X)                                                                                             \
    X(Currency, VL_CONT, M()) X(Currency, VL_BC_ISS, M()) X(Currency, ALIQ_ISS, M()) X(Currency, VL_ISNT_ISS, M())       \
    X(Currency, VL_ISS, M()) X(QString, COD_SERV, T())
#define QSPED_FILHOS_B420 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_B440(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(QString, COD_PART, T()) X(Currency, VL_CONT_RT, M()) X(Currency, VL_BC_ISS_RT, M()) \
    X(Currency, VL_ISS_RT, M())
#define QSPED_FILHOS_B440 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_B460(X)                                                                                             \
    X(TVORaIndicadorDeducao, IND_DED, C()) X(Currency, VL_DED, M()) X(QString, NUM_PROC, T())                            \
    X(TVORaIndicadorProcesso, IND_PROC, C()) X(QString, PROC, T()) X(QString, COD_INF_OBS, T())                          \
    X(TVORaIndicadorObrigacao, IND_OBR, C())
#define QSPED_FILHOS_B460 QSPED_SEM_FILHOS
// Totals and balances are independent fields filled by the caller; the table does not derive one
// from another.
#define QSPED_CAMPOS_B470(X)                                                                                             \
    X(Currency, VL_CONT, M()) X(Currency, VL_MAT_TERC, M()) X(Currency, VL_MAT_PROP, M()) X(Currency, VL_SUB, M())       \
    X(Currency, VL_ISNT, M()) X(Currency, VL_DED_BC, M()) X(Currency, VL_BC_ISS, M()) X(Currency, VL_BC_ISS_RT, M())     \
    X(Currency, VL_ISS, M()) X(Currency, VL_ISS_RT, M()) X(Currency, VL_DED, M()) X(Currency, VL_ISS_REC, M())           \
    X(Currency, VL_ISS_ST, M()) X(Currency, VL_ISS_REC_UNI, M())
#define QSPED_FILHOS_B470 QSPED_SEM_FILHOS
// QTD_PROF is a count but is held as Currency and written in the amount format M, like QTD_OCOR in
// B350.
#define QSPED_CAMPOS_B500(X) X(Currency, VL_REC, M()) X(Currency, QTD_PROF, M()) X(Currency, VL_OR, M())
#define QSPED_FILHOS_B500(F) F(B510)
// CPF is text, so leading zeros survive; a numeric type would lose them.
#define QSPED_CAMPOS_B510(X)                                                                                             \
    X(QString, IND_PROF, T()) X(QString, IND_ESC, T()) X(QString, IND_SOC, T()) X(QString, CPF, T()) X(QString, NOME, T())
#define QSPED_FILHOS_B510 QSPED_SEM_FILHOS

// Children come before parents so that each type exists when its parent's list names it. This is
// not the order of the file, which WriteRegistroB001 sets through its sequence of escreverLista
// calls.
#define QSPED_REGISTROS_B(R)                                                                                             \
    R(B025) R(B020) R(B035) R(B030) R(B350) R(B420) R(B440) R(B460) R(B470) R(B510) R(B500)

QSPED_REGISTROS_B(QSPED_REGISTRO)

struct TRegistroB001 {
    // Starts as "no data", so filling the lists is not enough: WriteRegistroB001 reaches them only
    // when this is imComDados and the UF in 0000 is DF.
    sped::TVORaIndMov IND_MOV = sped::TVORaIndMov::imSemDados;
    // The B001 line is written only while QTD_LIN is 0, so a later call can write further B020
    // documents without opening the block again.
    TListaDona<TRegistroB020> RegistroB020;
    TListaDona<TRegistroB030> RegistroB030;
    TListaDona<TRegistroB350> RegistroB350;
    TListaDona<TRegistroB420> RegistroB420;
    TListaDona<TRegistroB440> RegistroB440;
    TListaDona<TRegistroB460> RegistroB460;
    TListaDona<TRegistroB470> RegistroB470;
    TListaDona<TRegistroB500> RegistroB500;
};
// Passed to GravarX990 with the closing line; LimpaRegistros brings it back to 0 through this
// initialiser.
struct TRegistroB990 { int QTD_LIN_B = 0; };

// ---- Block G ----------------------------------------------------------------------------------

#define QSPED_CAMPOS_G110(X)                                                                                             \
    X(QDate, DT_INI, D()) X(QDate, DT_FIN, D()) X(QString, MODO_CIAP, T().antes(V::vlVersao103))                         \
    X(Currency, SALDO_IN_ICMS, M()) X(Currency, SALDO_FN_ICMS, M().antes(V::vlVersao103)) X(Currency, SOM_PARC, M())     \
    X(Currency, VL_TRIB_EXP, M()) X(Currency, VL_TOTAL, M()) X(double, IND_PER_SAI, Vd(8)) X(Currency, ICMS_APROP, M())  \
    X(Currency, SOM_ICMS_OC, M())
#define QSPED_FILHOS_G110(F) F(G125)
// VL_PARC_APROP ends where G126 begins: this field is limited to layouts before vlVersao103, and
// the rule for G126 lets it through from vlVersao103 on, with a VL_PARC_APROP of its own.
#define QSPED_CAMPOS_G125(X)                                                                                             \
    X(QString, COD_IND_BEM, T()) X(QDate, DT_MOV, D()) X(TVORaMovimentoBens, TIPO_MOV, C())                              \
    X(Currency, VL_IMOB_ICMS_OP, M()) X(Currency, VL_IMOB_ICMS_ST, M()) X(Currency, VL_IMOB_ICMS_FRT, M())                \
    X(Currency, VL_IMOB_ICMS_DIF, M()) X(int, NUM_PARC, N(3)) X(Currency, VL_PARC_PASS, M())                             \
    X(Currency, VL_PARC_APROP, M().antes(V::vlVersao103))
// G126 and G130 are siblings, and both attach to the last G125 of the last G110.
#define QSPED_FILHOS_G125(F) F(G126) F(G130)
// IND_PER_SAI is a double with its own format Vd(8), as in G110, and not a Currency amount.
#define QSPED_CAMPOS_G126(X)                                                                                             \
    X(QDate, DT_INI, D()) X(QDate, DT_FIN, D()) X(int, NUM_PARC, N(3)) X(Currency, VL_PARC_PASS, M())                    \
    X(Currency, VL_TRIB_OC, M()) X(Currency, VL_TOTAL, M()) X(double, IND_PER_SAI, Vd(8)) X(Currency, VL_PARC_APROP, M())
#define QSPED_FILHOS_G126 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_G130(X)                                                                                             \
    X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T()) X(QString, SERIE, T())             \
    X(QString, NUM_DOC, T()) X(QString, CHV_NFE_CTE, T()) X(QDate, DT_DOC, D()) X(QString, NUM_DA, T().ver(V::vlVersao113))
#define QSPED_FILHOS_G130(F) F(G140)
// COD_ITEM must match an item of register 0200, which the G140 rule looks up through c.bloco0;
// WriteRegistroG001 sets that pointer before it writes the lists. Before vlVersao113 only NUM_ITEM
// and COD_ITEM apply, as the six fields after them carry that version limit.
#define QSPED_CAMPOS_G140(X)                                                                                             \
    X(QString, NUM_ITEM, T(3)) X(QString, COD_ITEM, T()) X(double, QTDE, M().ver(V::vlVersao113))                        \
    X(QString, UNID, T().ver(V::vlVersao113)) X(double, VL_ICMS_OP_APLICADO, M().ver(V::vlVersao113))                    \
    X(double, VL_ICMS_ST_APLICADO, M().ver(V::vlVersao113)) X(double, VL_ICMS_FRT_APLICADO, M().ver(V::vlVersao113))     \
    X(double, VL_ICMS_DIF_APLICADO, M().ver(V::vlVersao113))
#define QSPED_FILHOS_G140 QSPED_SEM_FILHOS

#define QSPED_REGISTROS_G(R) R(G140) R(G130) R(G126) R(G125) R(G110)

QSPED_REGISTROS_G(QSPED_REGISTRO)

struct TRegistroG001 {
    // The G110 list is written only when this is imComDados; otherwise the block consists of its
    // frame lines.
    sped::TVORaIndMov IND_MOV = sped::TVORaIndMov::imSemDados;
    // With data to write, any G110 below vlVersao102 makes WriteRegistroG001 throw before the G001
    // line is written. Fields marked antes(vlVersao103), such as MODO_CIAP, therefore appear in
    // layout "003" alone.
    TListaDona<TRegistroG110> RegistroG110;
};
struct TRegistroG990 { int QTD_LIN_G = 0; };

} // namespace quorel::spedfiscal
// clang-format on
