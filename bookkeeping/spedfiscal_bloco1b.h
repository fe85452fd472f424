/*
 * Describes each register by a pair of macros, QSPED_CAMPOS_ for its fields in line order and
 * QSPED_FILHOS_ for its child registers, and expands the pairs into record types at the end.
 * spedfiscal_bloco1b.cpp runs the same register list through QSPED_ESCRITA, so records and written
 * lines come from one set of tables. Callers add items through the New methods of TBloco_1, parent
 * before child, and escreverRegistros1B then writes the lists held under Registro1001.
 */
#pragma once
// Block 1 registers 1600 to 1980: card and intermediary totals, the used fiscal documents, the
// air transport apportionment, the sub-assessments (1900 family) and the registers of
// Pernambuco (1960 to 1980), one field table per register (type, name, line format).
// Included by spedfiscal.h after the block D registers.
#include "bookkeeping/spedfiscal_registro.h"

namespace quorel::spedfiscal {

// The device a series of fiscal documents was printed on (1700.COD_DISP).
enum class TVORaDispositivo {
    // The values are implicit, from 0 for cdaFormSeguranca to 5 for cdaJogosSoltos, so an entry
    // inserted in the middle renumbers those after it.
    cdaFormSeguranca,
    cdaFSDA,
    cdaNFe,
    cdaFormContinuo,
    cdaBlocos,
    cdaJogosSoltos
};

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_CAMPOS_1600(X) X(QString, COD_PART, T()) X(Currency, TOT_CREDITO, M()) X(Currency, TOT_DEBITO, M())
// Without a parameter list of its own, QSPED_FILHOS_1600(F) becomes QSPED_SEM_FILHOS(F), so a
// register without children is used just like one that has them.
#define QSPED_FILHOS_1600 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1601(X)                                                                                             \
    X(QString, COD_PART_IP, T()) X(QString, COD_PART_IT, T()) X(Currency, TOT_VS, M()) X(Currency, TOT_ISS, M())          \
    X(Currency, TOT_OUTROS, M())
#define QSPED_FILHOS_1601 QSPED_SEM_FILHOS
// Document numbers are left-padded with zeros to their width; a wider one is reported.
#define QSPED_CAMPOS_1700(X)                                                                                             \
    X(TVORaDispositivo, COD_DISP, C()) X(QString, COD_MOD, T(2)) X(QString, SER, T(4)) X(QString, SUB, T(3))              \
    X(QString, NUM_DOC_INI, T(12)) X(QString, NUM_DOC_FIN, T(12)) X(QString, NUM_AUT, T(60))
#define QSPED_FILHOS_1700(F) F(1710)
// Both numbers go through checarNumeracao, as in 1700: " 12 " passes because blanks are trimmed
// first, while "12A" and an empty text are reported.
#define QSPED_CAMPOS_1710(X) X(QString, NUM_DOC_INI, T(12)) X(QString, NUM_DOC_FIN, T(12))
#define QSPED_FILHOS_1710 QSPED_SEM_FILHOS
// IND_RAT shares the Mn format of the amounts, the one B030 uses to leave zeros as empty fields,
// so a zero here gives an empty field too.
#define QSPED_CAMPOS_1800(X)                                                                                             \
    X(Currency, VL_CARGA, Mn()) X(Currency, VL_PASS, Mn()) X(Currency, VL_FAT, Mn()) X(Currency, IND_RAT, Mn())          \
    X(Currency, VL_ICMS_ANT, Mn()) X(Currency, VL_BC_ICMS, Mn()) X(Currency, VL_ICMS_APUR, Mn())                         \
    X(Currency, VL_BC_ICMS_APUR, Mn()) X(Currency, VL_DIF, Mn())
#define QSPED_FILHOS_1800 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1900(X) X(QString, IND_APUR_ICMS, T(1)) X(QString, DESCR_COMPL_OUT_APUR, T())
// Each level keeps its children in its own list. Registro1910New therefore needs an existing 1900
// and adds to the last one.
#define QSPED_FILHOS_1900(F) F(1910)
#define QSPED_CAMPOS_1910(X) X(QDate, DT_INI, D()) X(QDate, DT_FIN, D())
#define QSPED_FILHOS_1910(F) F(1920)
#define QSPED_CAMPOS_1920(X)                                                                                             \
    X(Currency, VL_TOT_TRANSF_DEBITOS_OA, M()) X(Currency, VL_TOT_AJ_DEBITOS_OA, M()) X(Currency, VL_ESTORNOS_CRED_OA, M()) \
    X(Currency, VL_TOT_TRANSF_CREDITOS_OA, M()) X(Currency, VL_TOT_AJ_CREDITOS_OA, M())                                  \
    X(Currency, VL_ESTORNOS_DEB_OA, M()) X(Currency, VL_SLD_CREDOR_ANT_OA, M()) X(Currency, VL_SLD_APURADO_OA, M())      \
    X(Currency, VL_TOT_DED, M()) X(Currency, VL_ICMS_RECOLHER_OA, M()) X(Currency, VL_SLD_CREDOR_TRANSP_OA, M())         \
    X(Currency, DEB_ESP_OA, M())
// These three are siblings under the last 1920 of the last 1910 of the last 1900. Once a new 1920
// is added, later 1921, 1925 and 1926 items go to it and no longer to the earlier one.
#define QSPED_FILHOS_1920(F) F(1921) F(1925) F(1926)
#define QSPED_CAMPOS_1921(X) X(QString, COD_AJ_APUR, T()) X(QString, DESCR_COMPL_AJ, T()) X(Currency, VL_AJ_APUR, M())
#define QSPED_FILHOS_1921(F) F(1922) F(1923)
#define QSPED_CAMPOS_1922(X)                                                                                             \
    X(QString, NUM_DA, T()) X(QString, NUM_PROC, T()) X(QString, IND_PROC, T()) X(QString, PROC, T()) X(QString, TXT_COMPL, T())
#define QSPED_FILHOS_1922 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1923(X)                                                                                             \
    X(QString, COD_PART, T()) X(QString, COD_MOD, T()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC, T()) \
    X(QDate, DT_DOC, D()) X(QString, COD_ITEM, T()) X(Currency, VL_AJ_ITEM, M()) X(QString, CHV_DOCe, T())
#define QSPED_FILHOS_1923 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1925(X) X(QString, COD_INF_ADIC, T()) X(Currency, VL_INF_ADIC, M()) X(QString, DESCR_COMPL_AJ, T())
#define QSPED_FILHOS_1925 QSPED_SEM_FILHOS
// MES_REF is text and must arrive already formatted, unlike DT_VCTO, a QDate that goes through the
// D format.
#define QSPED_CAMPOS_1926(X)                                                                                             \
    X(QString, COD_OR, T()) X(Currency, VL_OR, M()) X(QDate, DT_VCTO, D()) X(QString, COD_REC, T())                      \
    X(QString, NUM_PROC, T()) X(QString, IND_PROC, T()) X(QString, PROC, T()) X(QString, TXT_COMPL, T())                 \
    X(QString, MES_REF, T())
#define QSPED_FILHOS_1926 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1960(X)                                                                                             \
    X(QString, IND_AP, T()) X(Currency, G1_01, M()) X(Currency, G1_02, M()) X(Currency, G1_03, M()) X(Currency, G1_04, M()) \
    X(Currency, G1_05, M()) X(Currency, G1_06, M()) X(Currency, G1_07, M()) X(Currency, G1_08, M())                      \
    X(Currency, G1_09, M()) X(Currency, G1_10, M()) X(Currency, G1_11, M())
#define QSPED_FILHOS_1960 QSPED_SEM_FILHOS
// The order here is the order on the line, not that of the numbers: G3_T stands between G3_07 and
// G3_08.
#define QSPED_CAMPOS_1970(X)                                                                                             \
    X(QString, IND_AP, T()) X(Currency, G3_01, M()) X(Currency, G3_02, M()) X(Currency, G3_03, M()) X(Currency, G3_04, M()) \
    X(Currency, G3_05, M()) X(Currency, G3_06, M()) X(Currency, G3_07, M()) X(Currency, G3_T, M())                       \
    X(Currency, G3_08, M()) X(Currency, G3_09, M())
#define QSPED_FILHOS_1970(F) F(1975)
// No Pernambuco rule is needed for 1975 itself: its items are held by a 1970, whose list is
// skipped when RegraPernambuco refuses it.
#define QSPED_CAMPOS_1975(X) X(Currency, ALIQ_IMP_BASE, M()) X(Currency, G3_10, M()) X(Currency, G3_11, M()) X(Currency, G3_12, M())
#define QSPED_FILHOS_1975 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_1980(X)                                                                                             \
    X(QString, IND_AP, T()) X(Currency, G4_01, M()) X(Currency, G4_02, M()) X(Currency, G4_03, M()) X(Currency, G4_04, M()) \
    X(Currency, G4_05, M()) X(Currency, G4_06, M()) X(Currency, G4_07, M()) X(Currency, G4_08, M())                      \
    X(Currency, G4_09, M()) X(Currency, G4_10, M()) X(Currency, G4_11, M()) X(Currency, G4_12, M())
#define QSPED_FILHOS_1980 QSPED_SEM_FILHOS

// Every register of this part of the block, each child before its parent.
#define QSPED_REGISTROS_1B(R)                                                                                            \
    R(1600) R(1601) R(1710) R(1700) R(1800) R(1922) R(1923) R(1921) R(1925) R(1926) R(1920) R(1910) R(1900) R(1960)      \
    R(1975) R(1970) R(1980)

// A parent's lists name the types of its children, so TRegistro1921 has to exist before
// TRegistro1920. A new register also needs its New method and its code in Registros1B, both kept
// by hand in the .cpp. Any Regra specialisation must stand there before the QSPED_ESCRITA
// expansion that uses it.
QSPED_REGISTROS_1B(QSPED_REGISTRO)

} // namespace quorel::spedfiscal
// clang-format on
