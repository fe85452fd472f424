/*
 * Describes the block D registers as macro tables and turns them into record types. Each register
 * has a field table, which gives the C++ type, the member name and the line format together, and a
 * child table, which names the registers below it. QSPED_REGISTROS_D lists the registers, and its
 * expansion with QSPED_REGISTRO generates the records; TRegistroD001 then holds the lists of those
 * that have no parent in the block. The tables check nothing: they state structure and format. The
 * order of a field table is the order of the fields on the line, so moving an entry changes the
 * file.
 */
#pragma once
// Block D registers: freight transport (D100 family), passenger transport (D300 to D420) and
// communication services (D500 to D761), one field table per register (type, name, line format).
// Included by spedfiscal.h after the block C registers.
#include "bookkeeping/spedfiscal_registro.h"

namespace quorel::spedfiscal {

// The enumerators carry no explicit numbers, so they count from 0 in the order written:
// frSemRedespacho is 0 and frNenhum is 4. A new value placed in the middle would renumber those
// after it.
enum class TVORaTipoFreteRedespacho {
    frSemRedespacho,
    frPorContaEmitente,
    frPorContaDestinatario,
    frOutros,
    frNenhum
};
enum class TVORaTipoVeiculo {
    tvEmbarcacao,
    tvEmpuradorRebocador
};
enum class TVORaTipoNavegacao {
    tnInterior,
    tnCabotagem
};
enum class TVORaTipoTarifa {
    tipExp,
    tipEnc,
    tipCI,
    tipOutra
};
enum class TVORaNaturezaFrete {
    nfNegociavel,
    nfNaoNegociavel
};
// Here the empty choice comes first, so a zero value means assNenhum and assComercialIndustrial is
// 1. TVORaTipoFreteRedespacho does the opposite and keeps frNenhum last, so the two types cannot
// share one test for "not given".
enum class TVORaTpAssinante {
    assNenhum,
    assComercialIndustrial,
    assPodrPublico,
    assResidencial,
    assPublico,
    assSemiPublico,
    assOutros
};
// Runs from 0 (recServicoPrestado) to 6 (recTerceiroOutras). There is no enumerator for "not
// given", so a D510 item holding zero reads as a service rendered.
enum class TVORaIndReceita {
    recServicoPrestado,
    recCobrancaDebitos,
    recVendaMerc,
    recServicoPrePago,
    recOutrasProprias,
    recTerceiroCoFaturamento,
    recTerceiroOutras
};
enum class TVORaServicoPrestado {
    spTelefonia,
    spComunicacaoDados,
    spTVAssinatura,
    spAcessoInternet,
    spMultimidia,
    spOutros
};
// Zero is ffcNaoDefinida, which keeps a purpose that was not filled in apart from ffcNormal, whose
// value is 1.
enum class TVORaFinEmissaoFaturaEletronica {
    ffcNaoDefinida,
    ffcNormal,
    ffcSubstituicao,
    ffcAjuste
};
// Unlike TVORaFinEmissaoFaturaEletronica, this type has no undefined value: zero is already normal
// billing, so a field left at zero cannot be told from one set on purpose.
enum class TVORaTipoFaturamentoDocumentoEletronico {
    tfdeFaturamentoNormal,
    tfdeFaturamentoCentralizado,
    tfdeCofaturamento
};
// Zero is fpgPrePago. A D750 record for postpaid service needs IND_PREPAGO set explicitly if its
// field starts at zero.
enum class TVORaIndicadorFormaPagto {
    fpgPrePago,
    fpgPosPago
};

// ---- Freight transport ------------------------------------------------------------------------

// M* amounts are empty when zero on a cancelled document; mark 1 empties the key of a voided number.
// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_CAMPOS_D100(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T())     \
    X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC, T())                      \
    X(QString, CHV_CTE, T().vazioSe(1)) X(QDate, DT_DOC, D()) X(QDate, DT_A_P, D()) X(QString, TP_CT_e, T())             \
    X(QString, CHV_CTE_REF, T()) X(Currency, VL_DOC, Ms()) X(Currency, VL_DESC, Ms()) X(TVORaIndFrt, IND_FRT, C())       \
    X(Currency, VL_SERV, Ms()) X(Currency, VL_BC_ICMS, Ms()) X(Currency, VL_ICMS, Ms()) X(Currency, VL_NT, Ms())         \
    X(QString, COD_INF, T()) X(QString, COD_CTA, T()) X(QString, COD_MUN_ORIG, T().desde(k2018))                         \
    X(QString, COD_MUN_DEST, T().desde(k2018))
// Lists direct children alone. D120 hangs from D110, D161 and D162 from D160, and D197 from D195,
// so they appear in the tables of those registers. The place of these macros among themselves does
// not matter, because they are expanded on use; the order that counts is the one in
// QSPED_REGISTROS_D.
#define QSPED_FILHOS_D100(F) F(D101) F(D110) F(D130) F(D140) F(D150) F(D160) F(D170) F(D180) F(D190) F(D195)
// The alias is written without a parameter: QSPED_CAMPOS_D101(X) first becomes
// QSPED_CAMPOS_C101(X) and is then expanded again. D101 thus follows C101 field by field, and an
// edit to that table changes both registers.
#define QSPED_CAMPOS_D101 QSPED_CAMPOS_C101
// A register without children still defines its child table, so that every name in
// QSPED_REGISTROS_D has both macros.
#define QSPED_FILHOS_D101 QSPED_SEM_FILHOS
// NUN_ITEM is the member name that callers use, so a change of spelling here has to be made in the
// callers too.
#define QSPED_CAMPOS_D110(X) X(int, NUN_ITEM, N(3)) X(QString, COD_ITEM, T()) X(Currency, VL_SERV, M()) X(Currency, VL_OUT, M())
#define QSPED_FILHOS_D110(F) F(D120)
#define QSPED_CAMPOS_D120(X) X(QString, COD_MUN_ORIG, T()) X(QString, COD_MUN_DEST, T()) X(QString, VEIC_ID, T()) X(QString, UF_ID, T())
#define QSPED_FILHOS_D120 QSPED_SEM_FILHOS
// UF_ID closes the line, away from VEIC_ID. In D120 and D170 the two stand side by side, so the
// tables cannot be brought to one common order without moving fields on the line.
#define QSPED_CAMPOS_D130(X)                                                                                             \
    X(QString, COD_PART_CONSG, T()) X(QString, COD_PART_RED, T()) X(TVORaTipoFreteRedespacho, IND_FRT_RED, C())          \
    X(QString, COD_MUN_ORIG, T()) X(QString, COD_MUN_DEST, T()) X(QString, VEIC_ID, T()) X(Currency, VL_LIQ_FRT, M())    \
    X(Currency, VL_SEC_CAT, M()) X(Currency, VL_DESP, M()) X(Currency, VL_PEDG, M()) X(Currency, VL_OUT, M())            \
    X(Currency, VL_FRT, M()) X(QString, UF_ID, T())
#define QSPED_FILHOS_D130 QSPED_SEM_FILHOS
// The kind of vessel and the kind of navigation are coded through their enums, while the vessel
// itself and the voyage are text. The freight totals are plain fields like their parts: nothing
// here adds VL_FRT_LIQ and the expenses up to VL_FRT_BRT, so the caller supplies them.
#define QSPED_CAMPOS_D140(X)                                                                                             \
    X(QString, COD_PART_CONSG, T()) X(QString, COD_MUN_ORIG, T()) X(QString, COD_MUN_DEST, T())                          \
    X(TVORaTipoVeiculo, IND_VEIC, C()) X(QString, VEIC_ID, T()) X(TVORaTipoNavegacao, IND_NAV, C()) X(QString, VIAGEM, T()) \
    X(Currency, VL_FRT_LIQ, M()) X(Currency, VL_DESP_PORT, M()) X(Currency, VL_DESP_CAR_DESC, M()) X(Currency, VL_OUT, M()) \
    X(Currency, VL_FRT_BRT, M()) X(Currency, VL_FRT_MM, M())
#define QSPED_FILHOS_D140 QSPED_SEM_FILHOS
// VIAGEM is text here as in D140. IND_TFA picks one of the four tariff kinds, whose values run
// from 0 (tipExp) to 3 (tipOutra).
#define QSPED_CAMPOS_D150(X)                                                                                             \
    X(QString, COD_MUN_ORIG, T()) X(QString, COD_MUN_DEST, T()) X(QString, VEIC_ID, T()) X(QString, VIAGEM, T())          \
    X(TVORaTipoTarifa, IND_TFA, C()) X(Currency, VL_PESO_TX, M()) X(Currency, VL_TX_TERR, M()) X(Currency, VL_TX_RED, M()) \
    X(Currency, VL_OUT, M()) X(Currency, VL_TX_ADV, M())
#define QSPED_FILHOS_D150 QSPED_SEM_FILHOS
// TVORaTipoTransporte is not among the enums above, so its declaration has to be visible before
// the tables are expanded at the end of the header. The same holds for shared types such as
// TVORaIndOper and TVORaCodSit.
#define QSPED_CAMPOS_D161(X)                                                                                             \
    X(TVORaTipoTransporte, IND_CARGA, C()) X(QString, CNPJ_COL, T()) X(QString, IE_COL, T()) X(QString, COD_MUN_COL, T()) \
    X(QString, CNPJ_ENTG, T()) X(QString, IE_ENTG, T()) X(QString, COD_MUN_ENTG, T())
#define QSPED_FILHOS_D161 QSPED_SEM_FILHOS
// The two weights use the type and format of the amounts, so PESO_BRT is written with the same
// decimals as VL_DOC. The number of volumes is a whole number and takes the integer format.
#define QSPED_CAMPOS_D162(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, SER, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D()) X(Currency, VL_DOC, M()) \
    X(Currency, VL_MERC, M()) X(int, QTD_VOL, N()) X(Currency, PESO_BRT, M()) X(Currency, PESO_LIQ, M())
#define QSPED_FILHOS_D162 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D160(X)                                                                                             \
    X(QString, DESPACHO, T()) X(QString, CNPJ_CPF_REM, T()) X(QString, IE_REM, T()) X(QString, COD_MUN_ORI, T())          \
    X(QString, CNPJ_CPF_DEST, T()) X(QString, IE_DEST, T()) X(QString, COD_MUN_DEST, T())
// Collection and delivery places (D161) and the documents carried (D162) are separate lists below
// one D160, so their numbers of records are independent of each other.
#define QSPED_FILHOS_D160(F) F(D161) F(D162)
#define QSPED_CAMPOS_D170(X)                                                                                             \
    X(QString, COD_PART_CONSG, T()) X(QString, COD_PART_RED, T()) X(QString, COD_MUN_ORIG, T())                          \
    X(QString, COD_MUN_DEST, T()) X(QString, OTM, T()) X(TVORaNaturezaFrete, IND_NAT_FRT, C()) X(Currency, VL_LIQ_FRT, M()) \
    X(Currency, VL_GRIS, M()) X(Currency, VL_PDG, M()) X(Currency, VL_OUT, M()) X(Currency, VL_FRT, M())                 \
    X(QString, VEIC_ID, T()) X(QString, UF_ID, T())
#define QSPED_FILHOS_D170 QSPED_SEM_FILHOS
// Sequence, taxpayer and document numbers are held as text, so leading zeros survive in the
// record: "001" stays "001", where an int would keep 1.
#define QSPED_CAMPOS_D180(X)                                                                                             \
    X(QString, NUM_SEQ, T()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, CNPJ_EMIT, T()) X(QString, UF_EMIT, T())           \
    X(QString, IE_EMIT, T()) X(QString, COD_MUN_ORIG, T()) X(QString, CNPJ_CPF_TOM, T()) X(QString, UF_TOM, T())         \
    X(QString, IE_TOM, T()) X(QString, COD_MUN_DEST, T()) X(QString, COD_MOD, T()) X(QString, SER, T())                   \
    X(QString, SUB, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D()) X(Currency, VL_DOC, M())
#define QSPED_FILHOS_D180 QSPED_SEM_FILHOS
// The CFOP is written without blanks, brackets, commas, hyphens, dots or slashes ("5.353" as 5353).
#define QSPED_CAMPOS_D190(X)                                                                                             \
    X(QString, CST_ICMS, T()) X(QString, CFOP, T().cfopLimpo()) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())          \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_D190 QSPED_SEM_FILHOS
// D737 uses this same adjustment table, so a field added to QSPED_CAMPOS_AJUSTE appears in both
// registers.
#define QSPED_CAMPOS_D197 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_D197 QSPED_SEM_FILHOS
// D195 is the observation line and D197 the adjustments below it. The pair D735 and D737 repeats
// the arrangement for D700 with the same two tables.
#define QSPED_CAMPOS_D195 QSPED_CAMPOS_OBS
#define QSPED_FILHOS_D195(F) F(D197)

// ---- Passenger transport ----------------------------------------------------------------------

#define QSPED_CAMPOS_D300(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC_INI, T())                      \
    X(QString, NUM_DOC_FIN, T()) X(QString, CST_ICMS, T()) X(QString, CFOP, T()) X(Currency, ALIQ_ICMS, M())             \
    X(QDate, DT_DOC, D()) X(Currency, VL_OPR, M()) X(Currency, VL_DESC, M()) X(Currency, VL_SERV, M())                   \
    X(Currency, VL_SEG, M()) X(Currency, VL_OUT_DESP, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M())        \
    X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T()) X(QString, COD_CTA, T())
// A D300 stands for a run of documents, from NUM_DOC_INI to NUM_DOC_FIN, and the cancelled ones
// inside it are listed one per D301. For a run 100 to 150 in which 120 was cancelled, one D301
// carries 120.
#define QSPED_FILHOS_D300(F) F(D301) F(D310)
#define QSPED_CAMPOS_D301(X) X(QString, NUM_DOC_CANC, T())
#define QSPED_FILHOS_D301 QSPED_SEM_FILHOS
// Splits the service by municipality of origin. D420 reuses the table below D400, so its fields
// serve both parents.
#define QSPED_CAMPOS_D310(X) X(QString, COD_MUN_ORIG, T()) X(Currency, VL_SERV, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M())
#define QSPED_FILHOS_D310 QSPED_SEM_FILHOS
// Same fields as C400. The children differ, however: the child table below is D350's own and leads
// to D355.
#define QSPED_CAMPOS_D350 QSPED_CAMPOS_C400
#define QSPED_FILHOS_D350(F) F(D355)
// NUM_COO_FIN is 64 bits wide while the two counters CRO and CRZ are plain ints, so code that
// copies the number should not narrow it.
#define QSPED_CAMPOS_D355(X)                                                                                             \
    X(QDate, DT_DOC, D()) X(int, CRO, N(3)) X(int, CRZ, N(6)) X(qint64, NUM_COO_FIN, N(6)) X(Currency, GT_FIN, M())      \
    X(Currency, VL_BRT, M())
// D365 has a child of its own, which makes D350, D355, D365, D370 the deepest chain in the block:
// four levels.
#define QSPED_FILHOS_D355(F) F(D360) F(D365) F(D390)
#define QSPED_CAMPOS_D360 QSPED_CAMPOS_C410
#define QSPED_FILHOS_D360 QSPED_SEM_FILHOS
// NR_TOT is text although it reads like a number, and DESCR_NR_TOT goes with it. The accumulated
// total is broken down by municipality in the D370 records below.
#define QSPED_CAMPOS_D365(X) X(QString, COD_TOT_PAR, T()) X(Currency, VLR_ACUM_TOT, M()) X(QString, NR_TOT, T()) X(QString, DESCR_NR_TOT, T())
#define QSPED_FILHOS_D365(F) F(D370)
// D310 with a ticket count added. QTD_BILH stands between VL_SERV and VL_BC_ICMS, so the D310
// table cannot be reused with the count appended at the end.
#define QSPED_CAMPOS_D370(X)                                                                                             \
    X(QString, COD_MUN_ORIG, T()) X(Currency, VL_SERV, M()) X(int, QTD_BILH, N()) X(Currency, VL_BC_ICMS, M())           \
    X(Currency, VL_ICMS, M())
#define QSPED_FILHOS_D370 QSPED_SEM_FILHOS
// Carries both ICMS and ISSQN. The ISSQN base, rate and value sit between VL_OPR and the ICMS
// base, which leaves ALIQ_ICMS far from the amounts it applies to; keep that order, since it is
// the order on the line.
#define QSPED_CAMPOS_D390(X)                                                                                             \
    X(QString, CST_ICMS, T()) X(QString, CFOP, T()) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())                 \
    X(Currency, VL_BC_ISSQN, M()) X(Currency, ALIQ_ISSQN, M()) X(Currency, VL_ISSQN, M()) X(Currency, VL_BC_ICMS, M())   \
    X(Currency, VL_ICMS, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_D390 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D400(X)                                                                                             \
    X(QString, COD_PART, T()) X(QString, COD_MOD, T()) X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T())                 \
    X(QString, SUB, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D()) X(Currency, VL_DOC, M())                         \
    X(Currency, VL_DESC, M()) X(Currency, VL_SERV, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M())           \
    X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
// D410 summarises runs of documents and D420 splits the values by municipality; both hang directly
// from D400, not one from the other.
#define QSPED_FILHOS_D400(F) F(D410) F(D420)
// Close to D300 but not equal: DT_DOC comes before CST_ICMS instead of after ALIQ_ICMS, and there
// are no insurance, other expense or base reduction amounts. An alias to QSPED_CAMPOS_D300 would
// therefore shift the line.
#define QSPED_CAMPOS_D410(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC_INI, T())                      \
    X(QString, NUM_DOC_FIN, T()) X(QDate, DT_DOC, D()) X(QString, CST_ICMS, T()) X(QString, CFOP, T())                   \
    X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M()) X(Currency, VL_DESC, M()) X(Currency, VL_SERV, M())             \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M())
#define QSPED_FILHOS_D410(F) F(D411)
// Cancelled numbers within the run of a D410, one per record, in the same form as those of D300.
#define QSPED_CAMPOS_D411 QSPED_CAMPOS_D301
#define QSPED_FILHOS_D411 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D420 QSPED_CAMPOS_D310
#define QSPED_FILHOS_D420 QSPED_SEM_FILHOS

// ---- Communication services -------------------------------------------------------------------

#define QSPED_CAMPOS_D500(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T())     \
    X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC, T())                      \
    X(QDate, DT_DOC, D()) X(QDate, DT_A_P, D()) X(Currency, VL_DOC, Ms()) X(Currency, VL_DESC, Ms())                     \
    X(Currency, VL_SERV, Ms()) X(Currency, VL_SERV_NT, Ms()) X(Currency, VL_TERC, Ms()) X(Currency, VL_DA, Ms())         \
    X(Currency, VL_BC_ICMS, Ms()) X(Currency, VL_ICMS, Ms()) X(QString, COD_INF, T()) X(Currency, VL_PIS, Mn())          \
    X(Currency, VL_COFINS, Mn()) X(QString, COD_CTA, T()) X(TVORaTpAssinante, TP_ASSINANTE, C())
// D590 holds the totals by CST, CFOP and rate, beside the items in D510 and not below them. D510
// and D590 are filled separately, and no table here derives one from the other.
#define QSPED_FILHOS_D500(F) F(D510) F(D530) F(D590)
// NUM_ITEM is text here, whereas D110 counts its items in an int. COD_PART belongs to the item and
// follows IND_REC, so it is a separate value from the COD_PART of the parent D500. QTD shares the
// Currency type and format of the amounts.
#define QSPED_CAMPOS_D510(X)                                                                                             \
    X(QString, NUM_ITEM, T()) X(QString, COD_ITEM, T()) X(QString, COD_CLASS, T()) X(Currency, QTD, M())                 \
    X(QString, UNID, T()) X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M()) X(QString, CST_ICMS, T(3))                 \
    X(QString, CFOP, T(4)) X(Currency, VL_BC_ICMS, M()) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_ICMS, M())            \
    X(Currency, VL_BC_ICMS_UF, M()) X(Currency, VL_ICMS_UF, M()) X(TVORaIndReceita, IND_REC, C())                        \
    X(QString, COD_PART, T()) X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
#define QSPED_FILHOS_D510 QSPED_SEM_FILHOS
// PER_FISCAL is text beside two real dates, so the caller composes the period itself.
#define QSPED_CAMPOS_D530(X)                                                                                             \
    X(TVORaServicoPrestado, IND_SERV, C()) X(QDate, DT_INI_SERV, D()) X(QDate, DT_FIN_SERV, D())                         \
    X(QString, PER_FISCAL, T()) X(QString, COD_AREA, T()) X(QString, TERMINAL, T())
#define QSPED_FILHOS_D530 QSPED_SEM_FILHOS
// The analytic lines of communication bills (D590, D696 share them).
#define QSPED_CAMPOS_ANALITICO_UF(X)                                                                                     \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_BC_ICMS_UF, M()) X(Currency, VL_ICMS_UF, M())  \
    X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
#define QSPED_CAMPOS_D590 QSPED_CAMPOS_ANALITICO_UF
#define QSPED_FILHOS_D590 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D600(X)
#define QSPED_FILHOS_D600(F) F(D610) F(D690)
#define QSPED_CAMPOS_D610(X)
#define QSPED_FILHOS_D610 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D690(X)
#define QSPED_FILHOS_D690 QSPED_SEM_FILHOS
// Describes a range twice, by order number and by date. The totals of that range come below it in
// D696, and their split by state in D697.
#define QSPED_CAMPOS_D695(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, SER, T()) X(qint64, NRO_ORD_INI, N(9)) X(qint64, NRO_ORD_FIN, N(9))              \
    X(QDate, DT_DOC_INI, D()) X(QDate, DT_DOC_FIN, D()) X(QString, NOM_MEST, T()) X(QString, CHV_COD_DIG, T())
#define QSPED_FILHOS_D695(F) F(D696)
#define QSPED_CAMPOS_D696 QSPED_CAMPOS_ANALITICO_UF
// Sharing a field table does not mean sharing children: D590 has the same fields as D696 but ends
// there, while D696 goes on to D697.
#define QSPED_FILHOS_D696(F) F(D697)
#define QSPED_CAMPOS_D697(X) X(QString, UF, T(2)) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M())
#define QSPED_FILHOS_D697 QSPED_SEM_FILHOS
// The fields from COD_MOD_DOC_REF to MES_DOC_REF identify a referenced document and are all text.
// The table does not tie them to FIN_DOCe, so filling them for a substitution is up to the caller.
// PIS and COFINS take the Mn() format, as in D500 and D750, while the other amounts use M().
#define QSPED_CAMPOS_D700(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T(2))    \
    X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T()) X(QString, NUM_DOC, T(9)) X(QDate, DT_DOC, D())                    \
    X(QDate, DT_E_S, D()) X(Currency, VL_DOC, M()) X(Currency, VL_DESC, M()) X(Currency, VL_SERV, M())                   \
    X(Currency, VL_SERV_NT, M()) X(Currency, VL_TERC, M()) X(Currency, VL_DA, M()) X(Currency, VL_BC_ICMS, M())          \
    X(Currency, VL_ICMS, M()) X(QString, COD_INF, T()) X(Currency, VL_PIS, Mn()) X(Currency, VL_COFINS, Mn())            \
    X(QString, CHV_DOCe, T()) X(TVORaFinEmissaoFaturaEletronica, FIN_DOCe, C())                                          \
    X(TVORaTipoFaturamentoDocumentoEletronico, TIP_FAT, C()) X(QString, COD_MOD_DOC_REF, T())                            \
    X(QString, CHV_DOCe_REF, T()) X(QString, HASH_DOC_REF, T()) X(QString, SER_DOC_REF, T()) X(QString, NUM_DOC_REF, T()) \
    X(QString, MES_DOC_REF, T()) X(QString, COD_MUN_DEST, T())
#define QSPED_FILHOS_D700(F) F(D730) F(D735)
// The analytic lines of the electronic communication bills (D730, D760).
#define QSPED_CAMPOS_ANALITICO_FCP(X)                                                                                    \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
// This table has eight fields and the one of D590 has ten: VL_BC_ICMS_UF and VL_ICMS_UF are absent
// here. The two analytic tables are therefore not interchangeable.
#define QSPED_CAMPOS_D730 QSPED_CAMPOS_ANALITICO_FCP
#define QSPED_FILHOS_D730(F) F(D731)
// The FCP amount travels in this child line and not in D730 itself, whose table has no field for
// it.
#define QSPED_CAMPOS_D731(X) X(Currency, VL_FCP_OP, M())
#define QSPED_FILHOS_D731 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_D735 QSPED_CAMPOS_OBS
#define QSPED_FILHOS_D735(F) F(D737)
#define QSPED_CAMPOS_D737 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_D737 QSPED_SEM_FILHOS
// There is no document number or participant, so a record stands for a model, series and day
// together with the form of payment. QTD_CONS is held as Currency like the amounts, not as an
// integer count.
#define QSPED_CAMPOS_D750(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(QString, SER, T()) X(QDate, DT_DOC, D()) X(Currency, QTD_CONS, M())                      \
    X(TVORaIndicadorFormaPagto, IND_PREPAGO, C()) X(Currency, VL_DOC, M()) X(Currency, VL_SERV, M())                     \
    X(Currency, VL_SERV_NT, M()) X(Currency, VL_TERC, M()) X(Currency, VL_DESC, M()) X(Currency, VL_DA, M())             \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_PIS, Mn()) X(Currency, VL_COFINS, Mn())
#define QSPED_FILHOS_D750(F) F(D760)
#define QSPED_CAMPOS_D760 QSPED_CAMPOS_ANALITICO_FCP
#define QSPED_FILHOS_D760(F) F(D761)
// The FCP line below D760, with the same single field as the one below D730.
#define QSPED_CAMPOS_D761 QSPED_CAMPOS_D731
#define QSPED_FILHOS_D761 QSPED_SEM_FILHOS

// Every register of the block, each child before its parent.
#define QSPED_REGISTROS_D(R)                                                                                             \
    R(D101) R(D120) R(D110) R(D130) R(D140) R(D150) R(D161) R(D162) R(D160) R(D170) R(D180) R(D190) R(D197) R(D195)       \
    R(D100) R(D301) R(D310) R(D300) R(D360) R(D370) R(D365) R(D390) R(D355) R(D350) R(D411) R(D410) R(D420) R(D400)       \
    R(D510) R(D530) R(D590) R(D500) R(D610) R(D690) R(D600) R(D697) R(D696) R(D695) R(D731) R(D730) R(D737) R(D735)       \
    R(D700) R(D761) R(D760) R(D750)

// Generates the record types, so the lists in TRegistroD001 have to come after this point. A new
// register needs both of its macros, an entry in its parent's child table and a place in
// QSPED_REGISTROS_D ahead of that parent, as D120 stands ahead of D110 and D110 ahead of D100. A
// register without a parent also needs a list in TRegistroD001.
QSPED_REGISTROS_D(QSPED_REGISTRO)

struct TRegistroD001 {
    // Starts as "no data". Nothing in this struct ties the flag to the lists, so it is a value
    // separate from whether they hold records.
    sped::TVORaIndMov IND_MOV = sped::TVORaIndMov::imSemDados;
    // Just the registers without a parent get a list here. The others are reached through their
    // parent, as a D190 is through its D100.
    TListaDona<TRegistroD100> RegistroD100;
    TListaDona<TRegistroD300> RegistroD300;
    TListaDona<TRegistroD350> RegistroD350;
    TListaDona<TRegistroD400> RegistroD400;
    TListaDona<TRegistroD500> RegistroD500;
    TListaDona<TRegistroD600> RegistroD600;
    TListaDona<TRegistroD695> RegistroD695;
    TListaDona<TRegistroD700> RegistroD700;
    TListaDona<TRegistroD750> RegistroD750;
};
// Written by hand like TRegistroD001: the closing record holds a line count that starts at 0, and
// has neither a field table nor children.
struct TRegistroD990 { int QTD_LIN_D = 0; };

} // namespace quorel::spedfiscal
// clang-format on
