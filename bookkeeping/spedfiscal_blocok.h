/*
 * Describes the block K registers as macro tables and generates their record types from them. A
 * field table gives the type, member name and format of each field in line order, and a child
 * table gives the registers below. The records hang from K100, the period, which TRegistroK001
 * keeps in a list; K010, K001 and K990 are written by hand. Member names matter beyond this
 * header, because the rules that check each record before it is written read them directly.
 */
#pragma once
// Block K registers (production and stock control), one field table per register (type, name,
// line format). Q is a production quantity (three decimals, six from layout "013" on).
// Included by spedfiscal.h after the block D registers.
#include "bookkeeping/spedfiscal_registro.h"

namespace quorel::spedfiscal {

// The declaration order makes itlSimplificado the zero value. After version 116, itlCompleto is
// the one type with which the registers of the complete layout are written.
enum class TVORaIndTipoLeiaute {
    itlSimplificado,
    itlCompleto,
    itlRestritoSaldoEstoque
};
// With estPropInformantePoder a K200 may leave COD_PART blank; the other two values make it
// mandatory.
enum class TVORaIndEstoque {
    estPropInformantePoder,
    estPropInformanteTerceiros,
    estPropTerceirosInformante
};

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_CAMPOS_K200(X)                                                                                             \
    X(QDate, DT_EST, D()) X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(TVORaIndEstoque, IND_EST, C())                \
    X(QString, COD_PART, T())
#define QSPED_FILHOS_K200 QSPED_SEM_FILHOS
// The two dates and COD_DOC_OS depend on one another: the K210 rule accepts them empty together,
// or checks them as a set.
#define QSPED_CAMPOS_K210(X)                                                                                             \
    X(QDate, DT_INI_OS, D()) X(QDate, DT_FIN_OS, D()) X(QString, COD_DOC_OS, T()) X(QString, COD_ITEM_ORI, T())          \
    X(double, QTD_ORI, Q())
#define QSPED_FILHOS_K210(F) F(K215)
#define QSPED_CAMPOS_K215(X) X(QString, COD_ITEM_DES, T()) X(double, QTD_DES, Q())
#define QSPED_FILHOS_K215 QSPED_SEM_FILHOS
// QTD_DEST is the last field, so a layout without it keeps the positions of the others.
#define QSPED_CAMPOS_K220(X)                                                                                             \
    X(QDate, DT_MOV, D()) X(QString, COD_ITEM_ORI, T()) X(QString, COD_ITEM_DEST, T()) X(double, QTD, Q())               \
    X(double, QTD_DEST, Q().desde(k2018))
#define QSPED_FILHOS_K220 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_K230(X)                                                                                             \
    X(QDate, DT_INI_OP, D()) X(QDate, DT_FIN_OP, D()) X(QString, COD_DOC_OP, T()) X(QString, COD_ITEM, T())              \
    X(double, QTD_ENC, Q())
#define QSPED_FILHOS_K230(F) F(K235)
#define QSPED_CAMPOS_K235(X) X(QDate, DT_SAIDA, D()) X(QString, COD_ITEM, T()) X(double, QTD, Q()) X(QString, COD_INS_SUBST, T())
#define QSPED_FILHOS_K235 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_K250(X) X(QDate, DT_PROD, D()) X(QString, COD_ITEM, T()) X(double, QTD, Q())
#define QSPED_FILHOS_K250(F) F(K255)
#define QSPED_CAMPOS_K255(X) X(QDate, DT_CONS, D()) X(QString, COD_ITEM, T()) X(double, QTD, Q()) X(QString, COD_INS_SUBST, T())
#define QSPED_FILHOS_K255 QSPED_SEM_FILHOS
// The item can go out and come back in one record, so there are two pairs of date and quantity.
// The rule for this register checks DT_SAIDA and leaves DT_RET alone.
#define QSPED_CAMPOS_K260(X)                                                                                             \
    X(QString, COD_OP_OS, T()) X(QString, COD_ITEM, T()) X(QDate, DT_SAIDA, D()) X(double, QTD_SAIDA, Q())               \
    X(QDate, DT_RET, D()) X(double, QTD_RET, Q())
#define QSPED_FILHOS_K260(F) F(K265)
#define QSPED_CAMPOS_K265(X) X(QString, COD_ITEM, T()) X(double, QTD_CONS, Q()) X(double, QTD_RET, Q())
#define QSPED_FILHOS_K265 QSPED_SEM_FILHOS
// A correction has one field for increases and another for decreases, so its direction shows in
// the field used and not in a sign.
#define QSPED_CAMPOS_K270(X)                                                                                             \
    X(QDate, DT_INI_AP, D()) X(QDate, DT_FIN_AP, D()) X(QString, COD_OP_OS, T()) X(QString, COD_ITEM, T())               \
    X(double, QTD_COR_POS, Qn()) X(double, QTD_COR_NEG, Qn()) X(QString, ORIGEM, T())
#define QSPED_FILHOS_K270(F) F(K275)
#define QSPED_CAMPOS_K275(X)                                                                                             \
    X(QString, COD_ITEM, T()) X(double, QTD_COR_POS, Qn()) X(double, QTD_COR_NEG, Qn()) X(QString, COD_INS_SUBST, T())
#define QSPED_FILHOS_K275 QSPED_SEM_FILHOS
// Stock corrections use a fixed three decimals, like the K200 balance, and not the Q format, whose
// decimals grow with the layout.
#define QSPED_CAMPOS_K280(X)                                                                                             \
    X(QDate, DT_EST, D()) X(QString, COD_ITEM, T()) X(double, QTD_COR_POS, Vn(3)) X(double, QTD_COR_NEG, Vn(3))          \
    X(TVORaIndEstoque, IND_EST, C()) X(QString, COD_PART, T())
#define QSPED_FILHOS_K280 QSPED_SEM_FILHOS
// Names the order alone; items and quantities are in the K291 and K292 records below it.
#define QSPED_CAMPOS_K290(X) X(QDate, DT_INI_OP, D()) X(QDate, DT_FIN_OP, D()) X(QString, COD_DOC_OP, T())
#define QSPED_FILHOS_K290(F) F(K291) F(K292)
// Shared by K291, K292, K301 and K302. The common quantity rule reads the member QTD in all four,
// so renaming it here breaks that rule.
#define QSPED_CAMPOS_KITEM(X) X(QString, COD_ITEM, T()) X(double, QTD, Q())
#define QSPED_CAMPOS_K291 QSPED_CAMPOS_KITEM
#define QSPED_FILHOS_K291 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_K292 QSPED_CAMPOS_KITEM
#define QSPED_FILHOS_K292 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_K300(X) X(QDate, DT_PROD, D())
#define QSPED_FILHOS_K300(F) F(K301) F(K302)
#define QSPED_CAMPOS_K301 QSPED_CAMPOS_KITEM
#define QSPED_FILHOS_K301 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_K302 QSPED_CAMPOS_KITEM
#define QSPED_FILHOS_K302 QSPED_SEM_FILHOS
// This period is the reference for the dates of the registers below it, and must itself lie within
// the period of the file.
#define QSPED_CAMPOS_K100(X) X(QDate, DT_INI, D()) X(QDate, DT_FIN, D())
#define QSPED_FILHOS_K100(F) F(K200) F(K210) F(K220) F(K230) F(K250) F(K260) F(K270) F(K280) F(K290) F(K300)

// Every register of the block below K001, each child before its parent.
#define QSPED_REGISTROS_K(R)                                                                                             \
    R(K200) R(K215) R(K210) R(K220) R(K235) R(K230) R(K255) R(K250) R(K265) R(K260) R(K275) R(K270) R(K280) R(K291)      \
    R(K292) R(K290) R(K301) R(K302) R(K300) R(K100)

// Generates the records, K100 last because it holds the lists of the others; TRegistroK001 needs
// it complete.
QSPED_REGISTROS_K(QSPED_REGISTRO)

struct TRegistroK010 { TVORaIndTipoLeiaute IND_TIPO_LEIAUTE = TVORaIndTipoLeiaute::itlSimplificado; };
struct TRegistroK001 {
    // Must be set to imComDados by the caller: otherwise the writer emits the K001 line alone,
    // even if the list has records.
    sped::TVORaIndMov IND_MOV = sped::TVORaIndMov::imSemDados;
    // A single object and not a list, since one layout type applies to the whole block.
    TRegistroK010 RegistroK010;
    TListaDona<TRegistroK100> RegistroK100;
};
struct TRegistroK990 { int QTD_LIN_K = 0; };

} // namespace quorel::spedfiscal
// clang-format on
