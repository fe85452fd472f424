/*
 * Describes each register with a pair of macros, one listing its fields and one listing the
 * registers that hang below it. QSPED_REGISTRO turns a pair into a record type here, and the .cpp
 * expands the same tables into the line writers and many of the New methods, so one edit changes
 * the member and its column together. Order carries meaning: fields follow the line, children
 * follow the writing order, and a child type must be declared before the parent that holds it.
 * C810 and C870 are declared by hand because they own a single detail record instead of lists.
 */
#pragma once
// Block C beyond C100/C170/C190: the complements of an invoice (C101 to C197), the consumer
// summaries and fiscal coupons (C300 to C495), the utility bills (C500 to C690), the
// consolidated documents and electronic coupons (C700 to C897). Each register is one field
// table (type, name, line format); the formats are read by the block's writer.
// Included by spedfiscal.h after the shared enumerations.
#include "bookkeeping/spedfiscal_registro.h"

namespace quorel::spedfiscal {

// Type of OPER in C105. Coded fields are converted to their file code when written, so inserting
// or reordering enumerators here has to be checked against that conversion.
enum class TVORaIndOperST {
    toCombustiveisLubrificantes,
    toLeasingVeiculos
};
// Type of IND_CARGA in C115. The values run from 0 for ttRodoviario to 6 for ttOutros, so a new
// mode placed before ttOutros would shift it.
enum class TVORaTipoTransporte {
    ttRodoviario,
    ttFerroviario,
    ttRodoFerroviario,
    ttAquaviario,
    ttDutoviario,
    ttAereo,
    ttOutros
};
// Type of IND_TIT in C140; the free text DESC_TIT stands beside it in the same record.
enum class TVORaTipoTitulo {
    tcDuplicata,
    tcCheque,
    tcPromissoria,
    tcRecibo,
    tcOutros
};
// Type of IND_VEIC_OPER in C175.
enum class TVORaIndVeicOper {
    tovVendaPConcess,
    tovFaturaDireta,
    tovVendaDireta,
    tovVendaDConcess,
    tovVendaOutros
};
// Used by COD_DA of C112. C176 and C180 also have a COD_DA, but as text, so there the caller
// supplies the code and not an enumerator.
enum class TVORaDoctoArrecada {
    daEstadualArrecadacao,
    daGNRE
};
// Type of COD_DOC_IMP in C120, the document that brought the goods in.
enum class TVORaDoctoImporta {
    diImportacao,
    diSimplificadaImport
};
// Type of IND_MED in C173: the basis of the calculation, kept apart from the kind of product in
// TP_PROD.
enum class TVORaTipoBaseMedicamento {
    bmCalcTabeladoSugerido,
    bmCalcMargemAgregado,
    bmCalcListNegativa,
    bmCalcListaPositiva,
    bmCalcListaNeutra
};
// Type of TP_PROD in C173. Its tp prefix is also used by TVORaIndOper; being scoped enumerations,
// the two cannot be mixed by accident.
enum class TVORaTipoProduto {
    tpSimilar,
    tpGenerico,
    tpMarca
};
// Type of IND_ARM in C174.
enum class TVORaTipoArmaFogo {
    tafPermitido,
    tafRestrito
};
// Type of COD_MOT_RES in C176. tmrNenhum has the value 0, so a value-initialized field means that
// no reason was given. The COD_MOT_REST_COMPL fields of C181, C185 and others are text and do not
// use this type.
enum class TVORaMotivoRessarcimento {
    tmrNenhum,
    tmrVendaOutraUF,
    tmrSaidaInsetaNaoIncidencia,
    tmrPerdaDeterioracao,
    tmrFurtoRoubo,
    tmrExportacao,
    tmrVendaSimpleNacional,
    tmrOutros
};
// Type of FIN_DOCe in C500, with fedcNaoDefinida as value 0. The rule of C500 converts the field
// for each bill except those of model 66, even under layouts that do not write it.
enum class TVORaFinalidadeEmissaoDocumentoEletronico {
    fedcNaoDefinida,
    fedcNormal,
    fedcSubstituicao,
    fedcNormalComAjuste
};
// Type of IND_DEST in C500. There is no "undefined" member: value 0 is already
// iedaContribuinteICMS, so an outgoing bill whose field was merely zeroed claims an ICMS taxpayer.
enum class TVORaIndicadorDestinatarioAcessante {
    iedaContribuinteICMS,
    iedaContribuinteIsentoInscricaoCadastroICMS,
    iedaNaoContribuinte
};

// ---- Invoice complements (under C100, C110, C140, C170, C190, C195) ---------------------------

// The record tables below keep the layout they are written in: the formatter would break their
// macro lists at a different place on every pass.
// clang-format off
#define QSPED_CAMPOS_C101(X) X(Currency, VL_FCP_UF_DEST, M()) X(Currency, VL_ICMS_UF_DEST, M()) X(Currency, VL_ICMS_UF_REM, M())
// A register without children still needs this name, because the generating macros build it from
// the register code. It is an alias without a parameter: the (F) that follows at the point of use
// is taken by QSPED_SEM_FILHOS.
#define QSPED_FILHOS_C101 QSPED_SEM_FILHOS
// An entry such as X(QString, UF, T()) is read in two ways: QSPED_CAMPO_DECL makes it a member of
// the record, and QSPED_CAMPO_ESC writes that member with its format. The UF is checked by the
// rule of C105 before the line is written.
#define QSPED_CAMPOS_C105(X) X(TVORaIndOperST, OPER, C()) X(QString, UF, T())
#define QSPED_FILHOS_C105 QSPED_SEM_FILHOS
// Hangs from C110, so a C110 has to be created first, even when the process reference is the only
// thing to report.
#define QSPED_CAMPOS_C111(X) X(QString, NUM_PROC, T()) X(TVORaOrigemProcesso, IND_PROC, C())
#define QSPED_FILHOS_C111 QSPED_SEM_FILHOS
// COD_DA is the enumeration here; the due date comes before the payment date in the line.
#define QSPED_CAMPOS_C112(X)                                                                                             \
    X(TVORaDoctoArrecada, COD_DA, C()) X(QString, UF, T()) X(QString, NUM_DA, T()) X(QString, COD_AUT, T())              \
    X(Currency, VL_DA, M()) X(QDate, DT_VCTO, D()) X(QDate, DT_PGTO, D())
#define QSPED_FILHOS_C112 QSPED_SEM_FILHOS
// IND_OPER and IND_EMIT describe the referenced document. The direction rules of the .cpp read
// IND_OPER of C100 instead, so the two may differ. CHV_DOCe is the one field tied to a layout
// version.
#define QSPED_CAMPOS_C113(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T())     \
    X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D())                             \
    X(QString, CHV_DOCe, T().ver(V::vlVersao110))
#define QSPED_FILHOS_C113 QSPED_SEM_FILHOS
// Refers to a coupon by the equipment's ECF_FAB and ECF_CX together with number and date; nothing
// in the table links it to a C400 record.
#define QSPED_CAMPOS_C114(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, ECF_FAB, T()) X(QString, ECF_CX, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D())
#define QSPED_FILHOS_C114 QSPED_SEM_FILHOS
// Two groups with the same four fields in the same order, CNPJ, IE, CPF and municipality, first
// with the suffix _COL and then with _ENTG. Keep both in step when changing one.
#define QSPED_CAMPOS_C115(X)                                                                                             \
    X(TVORaTipoTransporte, IND_CARGA, C()) X(QString, CNPJ_COL, T()) X(QString, IE_COL, T()) X(QString, CPF_COL, T())    \
    X(QString, COD_MUN_COL, T()) X(QString, CNPJ_ENTG, T()) X(QString, IE_ENTG, T()) X(QString, CPF_ENTG, T())           \
    X(QString, COD_MUN_ENTG, T())
#define QSPED_FILHOS_C115 QSPED_SEM_FILHOS
// The counterpart of C114 for SAT coupons, with the serial number and the access key in place of
// the printer data.
#define QSPED_CAMPOS_C116(X)                                                                                             \
    X(QString, COD_MOD, T()) X(QString, NR_SAT, T()) X(QString, CHV_CFE, T()) X(QString, NUM_CFE, T()) X(QDate, DT_DOC, D())
#define QSPED_FILHOS_C116 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C110(X) X(QString, COD_INF, T()) X(QString, TXT_COMPL, T())
// The six references of one complementary text are written in this order below their own C110,
// before the next C110 of the invoice.
#define QSPED_FILHOS_C110(F) F(C111) F(C112) F(C113) F(C114) F(C115) F(C116)
// The member is spelled NUM_DOC__IMP, with two underscores, and callers have to write it so.
#define QSPED_CAMPOS_C120(X)                                                                                             \
    X(TVORaDoctoImporta, COD_DOC_IMP, C()) X(QString, NUM_DOC__IMP, T()) X(Currency, PIS_IMP, M())                       \
    X(Currency, COFINS_IMP, M()) X(QString, NUM_ACDRAW, T())
#define QSPED_FILHOS_C120 QSPED_SEM_FILHOS
// Each withholding is a pair, the base before the amount; VL_SERV_NT stands alone in front.
#define QSPED_CAMPOS_C130(X)                                                                                             \
    X(Currency, VL_SERV_NT, M()) X(Currency, VL_BC_ISSQN, M()) X(Currency, VL_ISSQN, M()) X(Currency, VL_BC_IRRF, M())   \
    X(Currency, VL_IRRF, M()) X(Currency, VL_BC_PREV, M()) X(Currency, VL_PREV, M())
#define QSPED_FILHOS_C130 QSPED_SEM_FILHOS
// One instalment. It belongs to the C140 that was added before it.
#define QSPED_CAMPOS_C141(X) X(QString, NUM_PARC, T()) X(QDate, DT_VCTO, D()) X(Currency, VL_PARC, M())
#define QSPED_FILHOS_C141 QSPED_SEM_FILHOS
// QTD_PARC is an ordinary field given by the caller; the table does not derive it from the number
// of C141 records below.
#define QSPED_CAMPOS_C140(X)                                                                                             \
    X(TVORaIndEmit, IND_EMIT, C()) X(TVORaTipoTitulo, IND_TIT, C()) X(QString, DESC_TIT, T()) X(QString, NUM_TIT, T())   \
    X(int, QTD_PARC, N(2)) X(Currency, VL_TIT, M())
#define QSPED_FILHOS_C140(F) F(C141)
// Shares the participant, vehicle, volume, weight and UF fields with C165, but C165 has others in
// between, so the two cannot use one table.
#define QSPED_CAMPOS_C160(X)                                                                                             \
    X(QString, COD_PART, T()) X(QString, VEIC_ID, T()) X(int, QTD_VOL, N()) X(Currency, PESO_BRT, M())                   \
    X(Currency, PESO_LIQ, M()) X(QString, UF_ID, T())
#define QSPED_FILHOS_C160 QSPED_SEM_FILHOS
// HORA is text and not a time type, so the caller delivers it already in the form the file
// expects.
#define QSPED_CAMPOS_C165(X)                                                                                             \
    X(QString, COD_PART, T()) X(QString, VEIC_ID, T()) X(QString, COD_AUT, T()) X(QString, NR_PASSE, T())                \
    X(QString, HORA, T()) X(QString, TEMPER, T()) X(int, QTD_VOL, N()) X(Currency, PESO_BRT, M())                        \
    X(Currency, PESO_LIQ, M()) X(QString, NOM_MOT, T()) X(QString, CPF, T()) X(QString, UF_ID, T())
#define QSPED_FILHOS_C165 QSPED_SEM_FILHOS
// QTDE is a double while money fields are Currency. Currency with its fixed decimals suits
// amounts; quantities are given their precision by the format.
#define QSPED_CAMPOS_C171(X) X(QString, NUM_TANQUE, T(3)) X(double, QTDE, Vd(3))
#define QSPED_FILHOS_C171 QSPED_SEM_FILHOS
// The rate uses the same type and format as the two amounts around it.
#define QSPED_CAMPOS_C172(X) X(Currency, VL_BC_ISSQN, M()) X(Currency, ALIQ_ISSQN, M()) X(Currency, VL_ISSQN, M())
#define QSPED_FILHOS_C172 QSPED_SEM_FILHOS
// Both dates precede the two enumerations; VL_TAB_MAX closes the line as the one amount.
#define QSPED_CAMPOS_C173(X)                                                                                             \
    X(QString, LOTE_MED, T()) X(double, QTD_ITEM, Vd(3)) X(QDate, DT_FAB, D()) X(QDate, DT_VAL, D())                      \
    X(TVORaTipoBaseMedicamento, IND_MED, C()) X(TVORaTipoProduto, TP_PROD, C()) X(Currency, VL_TAB_MAX, M())
#define QSPED_FILHOS_C173 QSPED_SEM_FILHOS
// One record per weapon: NUM_ARM is a single number, so an item with several weapons needs several
// C174 records.
#define QSPED_CAMPOS_C174(X) X(TVORaTipoArmaFogo, IND_ARM, C()) X(QString, NUM_ARM, T()) X(QString, DESCR_COMPL, T())
#define QSPED_FILHOS_C174 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C175(X)                                                                                             \
    X(TVORaIndVeicOper, IND_VEIC_OPER, C()) X(QString, CNPJ, T()) X(QString, UF, T()) X(QString, CHASSI_VEIC, T())
#define QSPED_FILHOS_C175 QSPED_SEM_FILHOS
// The first eight fields, up to VL_UNIT_BC_ST, belong to all periods. From CHAVE_NFE_ULT_E onwards
// each one carries desde(k2017), and the last is tied to version 112 as well. A field added to the
// later part needs the same condition, or it would also turn up in the shorter line of earlier
// periods.
#define QSPED_CAMPOS_C176(X)                                                                                             \
    X(QString, COD_MOD_ULT_E, T()) X(QString, NUM_DOC_ULT_E, T()) X(QString, SER_ULT_E, T()) X(QDate, DT_ULT_E, D())    \
    X(QString, COD_PART_ULT_E, T()) X(double, QUANT_ULT_E, Vd(3)) X(double, VL_UNIT_ULT_E, Vd(3))                          \
    X(double, VL_UNIT_BC_ST, Vd(3)) X(QString, CHAVE_NFE_ULT_E, T().desde(k2017)) X(QString, NUM_ITEM_ULT_E, T().desde(k2017)) \
    X(double, VL_UNIT_BC_ICMS_ULT_E, Vn(2).desde(k2017)) X(double, ALIQ_ICMS_ULT_E, Vn(2).desde(k2017))                 \
    X(double, VL_UNIT_LIMITE_BC_ICMS_ULT_E, Vn(2).desde(k2017)) X(double, VL_UNIT_ICMS_ULT_E, Vn(3).desde(k2017))        \
    X(double, ALIQ_ST_ULT_E, Vn(2).desde(k2017)) X(double, VL_UNIT_RES, Vn(3).desde(k2017))                              \
    X(QString, COD_RESP_RET, T().desde(k2017)) X(TVORaMotivoRessarcimento, COD_MOT_RES, C().desde(k2017))                \
    X(QString, CHAVE_NFE_RET, T().desde(k2017)) X(QString, COD_PART_NFE_RET, T().desde(k2017))                           \
    X(QString, SER_NFE_RET, T().desde(k2017)) X(QString, NUM_NFE_RET, T().desde(k2017))                                  \
    X(QString, ITEM_NFE_RET, T().desde(k2017)) X(QString, COD_DA, T().desde(k2017)) X(QString, NUM_DA, T().desde(k2017)) \
    X(Currency, VL_UNIT_RES_FCP_ST, M().desde(k2017).ver(V::vlVersao112))
#define QSPED_FILHOS_C176 QSPED_SEM_FILHOS
// The content of this register changes at version 112: COD_INF_ITEM on one side, the two seal
// fields on the other. All three entries must name the same version, or some layout would get both
// forms or neither. The rule of C177 also limits the register to files of one UF.
#define QSPED_CAMPOS_C177(X)                                                                                             \
    X(QString, COD_INF_ITEM, T().ver(V::vlVersao112)) X(QString, COD_SELO_IPI, T().antes(V::vlVersao112))                \
    X(Currency, QT_SELO_IPI, M().antes(V::vlVersao112))
#define QSPED_FILHOS_C177 QSPED_SEM_FILHOS
// QUANT_PAD is a quantity and so a double; the value per unit beside it is Currency.
#define QSPED_CAMPOS_C178(X) X(QString, CL_ENQ, T()) X(Currency, VL_UNID, M()) X(double, QUANT_PAD, Vd(3))
#define QSPED_FILHOS_C178 QSPED_SEM_FILHOS
// Three amounts about the original or destination state come before the withheld base and tax.
#define QSPED_CAMPOS_C179(X)                                                                                             \
    X(Currency, BC_ST_ORIG_DEST, M()) X(Currency, ICMS_ST_REP, M()) X(Currency, ICMS_ST_COMPL, M()) X(Currency, BC_RET, M()) \
    X(Currency, ICMS_RET, M())
#define QSPED_FILHOS_C179 QSPED_SEM_FILHOS
// The unit values are doubles with six in their format, where Currency members elsewhere use M().
// COD_DA is text here, unlike in C112.
#define QSPED_CAMPOS_C180(X)                                                                                             \
    X(QString, COD_RESP_RET, T()) X(double, QUANT_CONV, Vd(6)) X(QString, UNID, T()) X(double, VL_UNIT_CONV, Vd(6))        \
    X(double, VL_UNIT_ICMS_OP_CONV, Vd(6)) X(double, VL_UNIT_BC_ICMS_ST_CONV, Vd(6)) X(double, VL_UNIT_ICMS_ST_CONV, Vd(6))  \
    X(double, VL_UNIT_FCP_ST_CONV, Vd(6)) X(QString, COD_DA, T()) X(QString, NUM_DA, T())
#define QSPED_FILHOS_C180 QSPED_SEM_FILHOS
// Nine of the unit values are QVariant, from VL_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA to the end, so a
// null can be told from a real zero. VL_UNIT_CONV_SAIDA is a plain double and has no such
// distinction. The stock values precede the operation values, the reverse of C185.
#define QSPED_CAMPOS_C181(X)                                                                                             \
    X(QString, COD_MOT_REST_COMPL, T()) X(double, QUANT_CONV, M()) X(QString, UNID, T()) X(QString, COD_MOD_SAIDA, T())   \
    X(QString, SERIE_SAIDA, T()) X(QString, ECF_FAB_SAIDA, T()) X(QString, NUM_DOC_SAIDA, T())                           \
    X(QString, CHV_DFE_SAIDA, T()) X(QDate, DT_DOC_SAIDA, D()) X(QString, NUM_ITEM_SAIDA, T())                           \
    X(double, VL_UNIT_CONV_SAIDA, Vn(6)) X(QVariant, VL_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA, Vv(6))                          \
    X(QVariant, VL_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA, Vv(6)) X(QVariant, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA, Vv(6))     \
    X(QVariant, VL_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA, Vv(6)) X(QVariant, VL_UNIT_ICMS_OP_CONV_SAIDA, Vv(6))               \
    X(QVariant, VL_UNIT_ICMS_ST_CONV_REST, Vv(6)) X(QVariant, VL_UNIT_FCP_ST_CONV_REST, Vv(6))                           \
    X(QVariant, VL_UNIT_ICMS_ST_CONV_COMPL, Vv(6)) X(QVariant, VL_UNIT_FCP_ST_CONV_COMPL, Vv(6))
#define QSPED_FILHOS_C181 QSPED_SEM_FILHOS
// Hangs from the invoice and not from C170, so it names the item itself through NUM_ITEM and
// COD_ITEM; these are not matched against the items by the table. The operation values come before
// the stock values here, which is why C181 has its own table.
#define QSPED_CAMPOS_C185(X)                                                                                             \
    X(QString, NUM_ITEM, T()) X(QString, COD_ITEM, T()) X(QString, CST_ICMS, T()) X(QString, CFOP, T())                  \
    X(QString, COD_MOT_REST_COMPL, T()) X(double, QUANT_CONV, Vd(6)) X(QString, UNID, T()) X(double, VL_UNIT_CONV, Vd(6))  \
    X(QVariant, VL_UNIT_ICMS_NA_OPERACAO_CONV, Vv(6)) X(QVariant, VL_UNIT_ICMS_OP_CONV, Vv(6))                           \
    X(QVariant, VL_UNIT_ICMS_OP_ESTOQUE_CONV, Vv(6)) X(QVariant, VL_UNIT_ICMS_ST_ESTOQUE_CONV, Vv(6))                    \
    X(QVariant, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, Vv(6)) X(QVariant, VL_UNIT_ICMS_ST_CONV_REST, Vv(6))                   \
    X(QVariant, VL_UNIT_FCP_ST_CONV_REST, Vv(6)) X(QVariant, VL_UNIT_ICMS_ST_CONV_COMPL, Vv(6))                          \
    X(QVariant, VL_UNIT_FCP_ST_CONV_COMPL, Vv(6))
#define QSPED_FILHOS_C185 QSPED_SEM_FILHOS
// Also points to its item by number and code. The values of the entry document are plain doubles,
// so a caller cannot leave one unset: a missing value and zero look the same.
#define QSPED_CAMPOS_C186(X)                                                                                             \
    X(QString, NUM_ITEM, T()) X(QString, COD_ITEM, T()) X(QString, CST_ICMS, T()) X(QString, CFOP, T())                  \
    X(QString, COD_MOT_REST_COMPL, T()) X(double, QUANT_CONV, Vd(6)) X(QString, UNID, T())                                \
    X(QString, COD_MOD_ENTRADA, T()) X(QString, SERIE_ENTRADA, T()) X(QString, NUM_DOC_ENTRADA, T())                     \
    X(QString, CHV_DFE_ENTRADA, T()) X(QDate, DT_DOC_ENTRADA, D()) X(QString, NUM_ITEM_ENTRADA, T())                     \
    X(double, VL_UNIT_CONV_ENTRADA, Vd(6)) X(double, VL_UNIT_ICMS_OP_CONV_ENTRADA, Vd(6))                                  \
    X(double, VL_UNIT_BC_ICMS_ST_CONV_ENTRADA, Vd(6)) X(double, VL_UNIT_ICMS_ST_CONV_ENTRADA, Vd(6))                       \
    X(double, VL_UNIT_FCP_ST_CONV_ENTRADA, Vd(6))
#define QSPED_FILHOS_C186 QSPED_SEM_FILHOS
// Three FCP amounts for a C190 line. The similar C591 has no VL_FCP_RET, so the tables are kept
// apart.
#define QSPED_CAMPOS_C191(X) X(Currency, VL_FCP_OP, M()) X(Currency, VL_FCP_ST, M()) X(Currency, VL_FCP_RET, M())
#define QSPED_FILHOS_C191 QSPED_SEM_FILHOS
// The adjustment lines of an observation (C197, C597, C857, C897, D197, D737 share them).
#define QSPED_CAMPOS_AJUSTE(X)                                                                                           \
    X(QString, COD_AJ, T()) X(QString, DESCR_COMPL_AJ, T()) X(QString, COD_ITEM, T()) X(Currency, VL_BC_ICMS, M())       \
    X(Currency, ALIQ_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_OUTROS, M())
// Shared by C195, C595, C855 and C895, the parents of the adjustment lines; a change here alters
// all four.
#define QSPED_CAMPOS_OBS(X) X(QString, COD_OBS, T()) X(QString, TXT_COMPL, T())
// Aliases carry no parameter: QSPED_CAMPOS_C197(X) first becomes QSPED_CAMPOS_AJUSTE and then
// takes the (X). A register that needs a different column must get its own table, since an edit to
// the shared one reaches its other users too.
#define QSPED_CAMPOS_C197 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_C197 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C195 QSPED_CAMPOS_OBS
// Adjustments belong to an observation: a C197 can be created only after a C195 on the same
// invoice.
#define QSPED_FILHOS_C195(F) F(C197)

// ---- Consumer summaries and fiscal coupons ----------------------------------------------------

// The restitution of tax substitution of a summarised item (C330, C380, C430, C480).
#define QSPED_CAMPOS_RESTITUICAO(X)                                                                                      \
    X(QString, COD_MOT_REST_COMPL, T()) X(Currency, QUANT_CONV, M()) X(QString, UNID, T()) X(Currency, VL_UNIT_CONV, M()) \
    X(Currency, VL_UNIT_ICMS_NA_OPERACAO_CONV, M()) X(Currency, VL_UNIT_ICMS_OP_CONV, M())                               \
    X(Currency, VL_UNIT_ICMS_OP_ESTOQUE_CONV, M()) X(Currency, VL_UNIT_ICMS_ST_ESTOQUE_CONV, M())                        \
    X(Currency, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, M()) X(QVariant, VL_UNIT_ICMS_ST_CONV_REST, Vv(6))                      \
    X(QVariant, VL_UNIT_FCP_ST_CONV_REST, Vv(6)) X(QVariant, VL_UNIT_ICMS_ST_CONV_COMPL, Vv(6))                          \
    X(QVariant, VL_UNIT_FCP_ST_CONV_COMPL, Vv(6))
// Appends CST_ICMS and CFOP to the thirteen shared fields, giving fifteen. C380, C430 and C480 use
// this form; C330 uses the short one, as its C320 ancestor already holds both codes.
#define QSPED_CAMPOS_RESTITUICAO_CST(X) QSPED_CAMPOS_RESTITUICAO(X) X(QString, CST_ICMS, T()) X(QString, CFOP, T())

// One record for each cancelled number; a range is not possible, unlike NUM_DOC_INI and
// NUM_DOC_FIN of C300.
#define QSPED_CAMPOS_C310(X) X(QString, NUM_DOC_CANC, T())
#define QSPED_FILHOS_C310 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C330 QSPED_CAMPOS_RESTITUICAO
#define QSPED_FILHOS_C330 QSPED_SEM_FILHOS
// Item totals within one combination of CST, CFOP and rate, the one given by the C320 above.
#define QSPED_CAMPOS_C321(X)                                                                                             \
    X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(QString, UNID, T()) X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M()) \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M())
#define QSPED_FILHOS_C321(F) F(C330)
// The key of the summary, CST, CFOP and rate, comes first and its totals after it.
#define QSPED_CAMPOS_C320(X)                                                                                             \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_C320(F) F(C321)
// Covers a run of notes of one day, from NUM_DOC_INI to NUM_DOC_FIN; cancelled numbers inside the
// run are listed separately in C310.
#define QSPED_CAMPOS_C300(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(QString, SER, T()) X(QString, SUB, T()) X(QString, NUM_DOC_INI, T())                     \
    X(QString, NUM_DOC_FIN, T()) X(QDate, DT_DOC, D()) X(Currency, VL_DOC, M()) X(Currency, VL_PIS, M())                 \
    X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
// Cancelled numbers are written before the analytic lines. C321 and C330 do not appear here
// because they are reached through C320 and C321.
#define QSPED_FILHOS_C300(F) F(C310) F(C320)
#define QSPED_CAMPOS_C380 QSPED_CAMPOS_RESTITUICAO_CST
#define QSPED_FILHOS_C380 QSPED_SEM_FILHOS
// The item of a single note, with its own NUM_ITEM, where C321 holds totals without an item
// number.
#define QSPED_CAMPOS_C370(X)                                                                                             \
    X(QString, NUM_ITEM, T(3)) X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(QString, UNID, T())                      \
    X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M())
#define QSPED_FILHOS_C370(F) F(C380)
// The analytic lines without substitution (C390, C490's shape differs).
#define QSPED_CAMPOS_C390(X)                                                                                             \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_C390 QSPED_SEM_FILHOS
// One record for each note, with number and buyer, whereas C300 sums up a range. The series field
// is called SUB_SER here and SUB in C300.
#define QSPED_CAMPOS_C350(X)                                                                                             \
    X(QString, SER, T()) X(QString, SUB_SER, T()) X(QString, NUM_DOC, T()) X(QDate, DT_DOC, D())                         \
    X(QString, CNPJ_CPF, T()) X(Currency, VL_MERC, M()) X(Currency, VL_DOC, M()) X(Currency, VL_DESC, M())               \
    X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
// All items of the note are written before its analytic lines.
#define QSPED_FILHOS_C350(F) F(C370) F(C390)
// The contributions of one C405, that is, of one daily closing.
#define QSPED_CAMPOS_C410(X) X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M())
#define QSPED_FILHOS_C410 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C430 QSPED_CAMPOS_RESTITUICAO_CST
#define QSPED_FILHOS_C430 QSPED_SEM_FILHOS
// COD_ITEM must be present in register 0200; the rule of C425 looks it up when the line is
// written.
#define QSPED_CAMPOS_C425(X)                                                                                             \
    X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(QString, UNID, T()) X(Currency, VL_ITEM, M()) X(Currency, VL_PIS, M()) \
    X(Currency, VL_COFINS, M())
#define QSPED_FILHOS_C425(F) F(C430)
// NR_TOT is a number, while the totaliser code COD_TOT_PAR is text and can hold letters.
#define QSPED_CAMPOS_C420(X)                                                                                             \
    X(QString, COD_TOT_PAR, T()) X(Currency, VLR_ACUM_TOT, M()) X(int, NR_TOT, Nn(2)) X(QString, DESCR_NR_TOT, T())
// The items are grouped by totaliser: a C425 belongs to the last C420 created, so the totalisers
// have to be filled one after the other.
#define QSPED_FILHOS_C420(F) F(C425)
// The access key is text because it has more digits than a 64-bit integer can hold.
#define QSPED_CAMPOS_C465(X) X(QString, CHV_CFE, T()) X(QString, NUM_CCF, T())
#define QSPED_FILHOS_C465 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C480 QSPED_CAMPOS_RESTITUICAO_CST
#define QSPED_FILHOS_C480 QSPED_SEM_FILHOS
// Sold and cancelled quantities are kept apart, so QTD need not be reduced by the caller's
// cancelled part to show it.
#define QSPED_CAMPOS_C470(X)                                                                                             \
    X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(double, QTD_CANC, Vd(3)) X(QString, UNID, T())                       \
    X(Currency, VL_ITEM, M()) X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M())              \
    X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M())
#define QSPED_FILHOS_C470(F) F(C480)
// Coupon numbers are six digits wide before October 2013 and nine from then on.
#define QSPED_CAMPOS_C460(X)                                                                                             \
    X(QString, COD_MOD, T()) X(TVORaCodSit, COD_SIT, C()) X(QString, NUM_DOC, T(6).largura(9, k2013_10))                 \
    X(QDate, DT_DOC, D()) X(Currency, VL_DOC, Mn()) X(Currency, VL_PIS, Mn()) X(Currency, VL_COFINS, Mn())               \
    X(QString, CPF_CNPJ, T()) X(QString, NOM_ADQ, T())
// The key of the electronic coupon comes before the items, and each item is followed by its own
// C480 lines.
#define QSPED_FILHOS_C460(F) F(C465) F(C470)
// The columns of C390 without VL_RED_BC. C850 and C890 are aliases of this table, so a change made
// for C490 also changes the analytic lines of the electronic coupons.
#define QSPED_CAMPOS_C490(X)                                                                                             \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_C490 QSPED_SEM_FILHOS
// NUM_COO_FIN goes from width 6 to 9 at the same k2013_10 date as NUM_DOC of C460; both count
// coupons, so the two entries have to change together.
#define QSPED_CAMPOS_C405(X)                                                                                             \
    X(QDate, DT_DOC, D()) X(int, CRO, N(3)) X(int, CRZ, N(6)) X(qint64, NUM_COO_FIN, N(6).largura(9, k2013_10))          \
    X(Currency, GT_FIN, M()) X(Currency, VL_BRT, M())
// The order within a daily closing: contributions, totalisers, coupons, analytic lines. The New
// methods do not enforce it, so callers may create them in any order.
#define QSPED_FILHOS_C405(F) F(C410) F(C420) F(C460) F(C490)
// ECF_FAB is the field by which LocalizaRegistro recognises a printer already in the list; the
// comparison is exact, so it must be filled in the same form each time.
#define QSPED_CAMPOS_C400(X) X(QString, COD_MOD, T()) X(QString, ECF_MOD, T()) X(QString, ECF_FAB, T()) X(QString, ECF_CX, T())
#define QSPED_FILHOS_C400(F) F(C405)
// Stands directly under C001 and has no children. It repeats neither printer nor date, only the
// item and its totals by rate.
#define QSPED_CAMPOS_C495(X)                                                                                             \
    X(Currency, ALIQ_ICMS, M()) X(QString, COD_ITEM, T()) X(double, QTD, Vd(3)) X(double, QTD_CANC, Vd(3))                 \
    X(QString, UNID, T()) X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M()) X(Currency, VL_CANC, M())                  \
    X(Currency, VL_ACMO, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_ISEN, M())           \
    X(Currency, VL_NT, M()) X(Currency, VL_ICMS_ST, M())
#define QSPED_FILHOS_C495 QSPED_SEM_FILHOS

// ---- Utility bills ----------------------------------------------------------------------------

#define QSPED_CAMPOS_C510(X)                                                                                             \
    X(QString, NUM_ITEM, T(3)) X(QString, COD_ITEM, T()) X(QString, COD_CLASS, T(4)) X(double, QTD, Vd(3))                \
    X(QString, UNID, T()) X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M()) X(QString, CST_ICMS, T(3))                 \
    X(QString, CFOP, T(4)) X(Currency, VL_BC_ICMS, M()) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_ICMS, M())            \
    X(Currency, VL_BC_ICMS_ST, M()) X(Currency, ALIQ_ST, M()) X(Currency, VL_ICMS_ST, M()) X(TVORaIndRec, IND_REC, C())   \
    X(QString, COD_PART, T()) X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
// Although C510 has no children, its ICMS values are not summed into C590 by these tables; the
// caller fills both.
#define QSPED_FILHOS_C510 QSPED_SEM_FILHOS
// The analytic lines with substitution (C590, C790 and D590's neighbours share the shape).
#define QSPED_CAMPOS_ANALITICO_ST(X)                                                                                     \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_BC_ICMS_ST, M()) X(Currency, VL_ICMS_ST, M())  \
    X(Currency, VL_RED_BC, M()) X(QString, COD_OBS, T())
// The FCP amounts of one C590 line, two where C191 has three.
#define QSPED_CAMPOS_C591(X) X(Currency, VL_FCP_OP, M()) X(Currency, VL_FCP_ST, M())
#define QSPED_FILHOS_C591 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C590 QSPED_CAMPOS_ANALITICO_ST
// C591 depends on the C590 line above it, so the analytic line must exist first.
#define QSPED_FILHOS_C590(F) F(C591)
// The same seven columns as C197, below C595 in place of C195.
#define QSPED_CAMPOS_C597 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_C597 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C595 QSPED_CAMPOS_OBS
#define QSPED_FILHOS_C595(F) F(C597)
// FIN_DOCe is left empty for model "66" and IND_DEST for an incoming bill (marks 1 and 2).
#define QSPED_CAMPOS_C500(X)                                                                                             \
    X(TVORaIndOper, IND_OPER, C()) X(TVORaIndEmit, IND_EMIT, C()) X(QString, COD_PART, T()) X(QString, COD_MOD, T(2))    \
    X(TVORaCodSit, COD_SIT, C()) X(QString, SER, T()) X(QString, SUB, T()) X(QString, COD_CONS, T())                     \
    X(QString, NUM_DOC, T(9)) X(QDate, DT_DOC, D()) X(QDate, DT_E_S, D()) X(Currency, VL_DOC, M())                       \
    X(Currency, VL_DESC, M()) X(Currency, VL_FORN, M()) X(Currency, VL_SERV_NT, M()) X(Currency, VL_TERC, M())           \
    X(Currency, VL_DA, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_BC_ICMS_ST, M())       \
    X(Currency, VL_ICMS_ST, M()) X(QString, COD_INF, T()) X(Currency, VL_PIS, Mn()) X(Currency, VL_COFINS, Mn())         \
    X(TVORaTpLigacao, TP_LIGACAO, C()) X(TVORaGrupoTensao, COD_GRUPO_TENSAO, C())                                        \
    X(QString, CHV_DOCe, T().ver(V::vlVersao113))                                                                        \
    X(TVORaFinalidadeEmissaoDocumentoEletronico, FIN_DOCe, C().ver(V::vlVersao113).vazioSe(1))                           \
    X(QString, CHV_DOCe_REF, T().ver(V::vlVersao113))                                                                    \
    X(TVORaIndicadorDestinatarioAcessante, IND_DEST, C().ver(V::vlVersao113).vazioSe(2))                                 \
    X(QString, COD_MUN_DEST, T().ver(V::vlVersao113)) X(QString, COD_CTA, T().ver(V::vlVersao113))                       \
    X(QString, COD_MOD_DOC_REF, T().ver(V::vlVersao115)) X(QString, HASH_DOC_REF, T().ver(V::vlVersao115))               \
    X(QString, SER_DOC_REF, T().ver(V::vlVersao115)) X(QString, NUM_DOC_REF, T().ver(V::vlVersao115))                    \
    X(QString, MES_DOC_REF, T().ver(V::vlVersao115)) X(QVariant, ENER_INJET, Mv().ver(V::vlVersao115))                   \
    X(QVariant, OUTRAS_DED, Mv().ver(V::vlVersao115))
// Items, then analytic lines, then observations. C591 and C597 are missing here because C590 and
// C595 own them.
#define QSPED_FILHOS_C500(F) F(C510) F(C590) F(C595)
// Like C310 below C300, it holds one cancelled number per record.
#define QSPED_CAMPOS_C601(X) X(QString, NUM_DOC_CANC, T())
#define QSPED_FILHOS_C601 QSPED_SEM_FILHOS
// Starts with COD_CLASS and then the item code, the reverse of C510, and has no item number
// because it adds up several bills.
#define QSPED_CAMPOS_C610(X)                                                                                             \
    X(QString, COD_CLASS, T(4)) X(QString, COD_ITEM, T()) X(double, QTD, M()) X(QString, UNID, T())                      \
    X(Currency, VL_ITEM, M()) X(Currency, VL_DESC, M()) X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4))                \
    X(Currency, ALIQ_ICMS, M()) X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_BC_ICMS_ST, M())   \
    X(Currency, VL_ICMS_ST, M()) X(Currency, VL_PIS, M()) X(Currency, VL_COFINS, M()) X(QString, COD_CTA, T())
#define QSPED_FILHOS_C610 QSPED_SEM_FILHOS
// Holds the same ten fields as QSPED_CAMPOS_ANALITICO_ST in another order: VL_RED_BC comes before
// the two ST amounts here and after them there. Replacing this table with the shared one would put
// three amounts in the wrong columns.
#define QSPED_CAMPOS_C690(X)                                                                                             \
    X(QString, CST_ICMS, T(3)) X(QString, CFOP, T(4)) X(Currency, ALIQ_ICMS, M()) X(Currency, VL_OPR, M())               \
    X(Currency, VL_BC_ICMS, M()) X(Currency, VL_ICMS, M()) X(Currency, VL_RED_BC, M()) X(Currency, VL_BC_ICMS_ST, M())   \
    X(Currency, VL_ICMS_ST, M()) X(QString, COD_OBS, T())
#define QSPED_FILHOS_C690 QSPED_SEM_FILHOS
// CONS and QTD_CONS are different columns, and COD_CONS is a third; the fields are told apart by
// name alone, so check the position when editing. VL_PIS and VL_COFINS close the line, as C600 has
// no account code, which sits in C610.
#define QSPED_CAMPOS_C600(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(QString, COD_MUN, T(7)) X(QString, SER, T(4)) X(QString, SUB, T(3))                      \
    X(QString, COD_CONS, T(2)) X(Currency, QTD_CONS, M()) X(Currency, QTD_CANC, M()) X(QDate, DT_DOC, D())               \
    X(Currency, VL_DOC, M()) X(Currency, VL_DESC, M()) X(Currency, CONS, M()) X(Currency, VL_FORN, M())                  \
    X(Currency, VL_SERV_NT, M()) X(Currency, VL_TERC, M()) X(Currency, VL_DA, M()) X(Currency, VL_BC_ICMS, M())          \
    X(Currency, VL_ICMS, M()) X(Currency, VL_BC_ICMS_ST, M()) X(Currency, VL_ICMS_ST, M()) X(Currency, VL_PIS, M())      \
    X(Currency, VL_COFINS, M())
// The cancelled numbers come first, as in C300, followed by items and analytic lines.
#define QSPED_FILHOS_C600(F) F(C601) F(C610) F(C690)

// ---- Consolidated documents and electronic coupons --------------------------------------------

#define QSPED_CAMPOS_C791(X) X(QString, UF, T()) X(Currency, VL_BC_ICMS_ST, M()) X(Currency, VL_ICMS_ST, M())
#define QSPED_FILHOS_C791 QSPED_SEM_FILHOS
// The same shape as C590; its child C791 splits the ST amounts by UF.
#define QSPED_CAMPOS_C790 QSPED_CAMPOS_ANALITICO_ST
#define QSPED_FILHOS_C790(F) F(C791)
// Covers a span of order numbers and of dates. The numbers are qint64, whereas the document
// numbers of C300 are text.
#define QSPED_CAMPOS_C700(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(QString, SER, T(4)) X(qint64, NRO_ORD_INI, N(9)) X(qint64, NRO_ORD_FIN, N(9))            \
    X(QDate, DT_DOC_INI, D()) X(QDate, DT_DOC_FIN, D()) X(QString, NOM_MEST, T()) X(QString, CHV_COD_DIG, T())
#define QSPED_FILHOS_C700(F) F(C790)
// The tax-substitution detail of a coupon item (C815 under C810, C880 under C870).
#define QSPED_CAMPOS_C815(X)                                                                                             \
    X(QString, COD_MOT_REST_COMPL, T()) X(double, QUANT_CONV, M()) X(QString, UNID, T()) X(double, VL_UNIT_CONV, M())    \
    X(QVariant, VL_UNIT_ICMS_NA_OPERACAO_CONV, Mv()) X(QVariant, VL_UNIT_ICMS_OP_CONV, Mv())                             \
    X(QVariant, VL_UNIT_ICMS_OP_ESTOQUE_CONV, Mv()) X(QVariant, VL_UNIT_ICMS_ST_ESTOQUE_CONV, Mv())                      \
    X(QVariant, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, Mv()) X(QVariant, VL_UNIT_ICMS_ST_CONV_REST, Vv(6))                    \
    X(QVariant, VL_UNIT_FCP_ST_CONV_REST, Vv(6)) X(QVariant, VL_UNIT_ICMS_ST_CONV_COMPL, Vv(6))                          \
    X(QVariant, VL_UNIT_FCP_ST_CONV_COMPL, Vv(6))
#define QSPED_FILHOS_C815 QSPED_SEM_FILHOS
// C815 and C880 are separate types with identical columns, so a new column for one reaches the
// other, and both are written by escreverUnico.
#define QSPED_CAMPOS_C880 QSPED_CAMPOS_C815
#define QSPED_FILHOS_C880 QSPED_SEM_FILHOS
// Carries the item number and value that C870 lacks, since it describes a line of one coupon and
// not a summary.
#define QSPED_CAMPOS_C810(X)                                                                                             \
    X(QString, NUM_ITEM, T()) X(QString, COD_ITEM, T()) X(double, QTD, M()) X(QString, UNID, T()) X(Currency, VL_ITEM, M()) \
    X(QString, CST_ICMS, T()) X(QString, CFOP, T())
#define QSPED_FILHOS_C810(F)
// Resolves in two steps, C850 to C490 and then to its columns, so C490 must remain a macro with
// one parameter.
#define QSPED_CAMPOS_C850 QSPED_CAMPOS_C490
#define QSPED_FILHOS_C850 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C857 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_C857 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C855 QSPED_CAMPOS_OBS
#define QSPED_FILHOS_C855(F) F(C857)
// A cancelled coupon writes its date and zero amounts empty (Ds, Ms).
#define QSPED_CAMPOS_C800(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(TVORaCodSit, COD_SIT, C()) X(QString, NUM_CFE, T(6)) X(QDate, DT_DOC, Ds())              \
    X(Currency, VL_CFE, Ms()) X(QVariant, VL_PIS, Mv()) X(QVariant, VL_COFINS, Mv()) X(QString, CNPJ_CPF, T())           \
    X(QString, NR_SAT, T(9)) X(QString, CHV_CFE, T()) X(Currency, VL_DESC, Ms()) X(Currency, VL_MERC, Ms())              \
    X(Currency, VL_OUT_DA, Ms()) X(Currency, VL_ICMS, Ms()) X(QVariant, VL_PIS_ST, Mv()) X(QVariant, VL_COFINS_ST, Mv())
// C815 and C857 are reached through C810 and C855. Under layouts older than version 116 the rule
// of C855 holds the observations back.
#define QSPED_FILHOS_C800(F) F(C810) F(C850) F(C855)
// The item summary of a C860, without item number or amounts: quantity, unit and the two tax codes
// are all it has.
#define QSPED_CAMPOS_C870(X)                                                                                             \
    X(QString, COD_ITEM, T()) X(double, QTD, M()) X(QString, UNID, T()) X(QString, CST_ICMS, T()) X(QString, CFOP, T())
// Empty for the same reason as in C810; the single C880 is written by the Reg of C870.
#define QSPED_FILHOS_C870(F)
#define QSPED_CAMPOS_C890 QSPED_CAMPOS_C490
#define QSPED_FILHOS_C890 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C897 QSPED_CAMPOS_AJUSTE
#define QSPED_FILHOS_C897 QSPED_SEM_FILHOS
#define QSPED_CAMPOS_C895 QSPED_CAMPOS_OBS
#define QSPED_FILHOS_C895(F) F(C897)
// One SAT device on one day, from DOC_INI to DOC_FIN; both ends are text.
#define QSPED_CAMPOS_C860(X)                                                                                             \
    X(QString, COD_MOD, T(2)) X(QString, NR_SAT, T()) X(QDate, DT_DOC, D()) X(QString, DOC_INI, T()) X(QString, DOC_FIN, T())
// The same pattern as C800: items, analytic lines, observations, with the details below each one.
#define QSPED_FILHOS_C860(F) F(C870) F(C890) F(C895)

// The children of the registers of the base block: C100 (before its items, between items and
// analytic lines, after them), C170 and C001 (after the invoices), in writing order.
#define QSPED_FILHOS_C100_1(F) F(C101) F(C105) F(C110) F(C120) F(C130) F(C140) F(C160) F(C165)
// Written by stage 2 of escreverComplementosC100, after the items of the invoice. They name their
// item by number, so they need not be nested in C170.
#define QSPED_FILHOS_C100_2(F) F(C185) F(C186)
// Stage 3, once the analytic lines are out; the C197 lines follow inside their C195.
#define QSPED_FILHOS_C100_3(F) F(C195)
// Joins the three stages for uses in which the position does not matter, such as generating the
// New methods. A register put into one stage is thereby included here.
#define QSPED_FILHOS_C100(F) QSPED_FILHOS_C100_1(F) QSPED_FILHOS_C100_2(F) QSPED_FILHOS_C100_3(F)
// The order in which the complements follow their C170 line. Whether one is written at all is up
// to its rule: C177 depends on the UF of the file.
#define QSPED_FILHOS_C170(F) F(C171) F(C172) F(C173) F(C174) F(C175) F(C176) F(C177) F(C178) F(C179) F(C180) F(C181)
// escreverListasC001 repeats this order by hand, so a change here must be made there as well.
#define QSPED_FILHOS_C001(F) F(C300) F(C350) F(C400) F(C495) F(C500) F(C600) F(C700) F(C800) F(C860)

// The registers of this file, every child before its parent.
#define QSPED_REGISTROS_C2(R)                                                                                            \
    R(C101) R(C105) R(C111) R(C112) R(C113) R(C114) R(C115) R(C116) R(C110) R(C120) R(C130) R(C141) R(C140) R(C160)       \
    R(C165) R(C171) R(C172) R(C173) R(C174) R(C175) R(C176) R(C177) R(C178) R(C179) R(C180) R(C181) R(C185) R(C186)       \
    R(C191) R(C197) R(C195) R(C310) R(C330) R(C321) R(C320) R(C300) R(C380) R(C370) R(C390) R(C350) R(C410) R(C430)       \
    R(C425) R(C420) R(C465) R(C480) R(C470) R(C460) R(C490) R(C405) R(C400) R(C495) R(C510) R(C591) R(C590) R(C597)       \
    R(C595) R(C500) R(C601) R(C610) R(C690) R(C600) R(C791) R(C790) R(C700) R(C815) R(C880) R(C850) R(C857) R(C855)       \
    R(C800) R(C890) R(C897) R(C895) R(C860)

// A parent holds lists of its children, so their types must be known first: C330, C321, C320, C300
// reads from the innermost outwards. C810, C800, C870 and C860 are left for the end because two of
// them are declared by hand.
QSPED_REGISTRO(C101) QSPED_REGISTRO(C105) QSPED_REGISTRO(C111) QSPED_REGISTRO(C112) QSPED_REGISTRO(C113)
QSPED_REGISTRO(C114) QSPED_REGISTRO(C115) QSPED_REGISTRO(C116) QSPED_REGISTRO(C110) QSPED_REGISTRO(C120)
QSPED_REGISTRO(C130) QSPED_REGISTRO(C141) QSPED_REGISTRO(C140) QSPED_REGISTRO(C160) QSPED_REGISTRO(C165)
QSPED_REGISTRO(C171) QSPED_REGISTRO(C172) QSPED_REGISTRO(C173) QSPED_REGISTRO(C174) QSPED_REGISTRO(C175)
QSPED_REGISTRO(C176) QSPED_REGISTRO(C177) QSPED_REGISTRO(C178) QSPED_REGISTRO(C179) QSPED_REGISTRO(C180)
QSPED_REGISTRO(C181) QSPED_REGISTRO(C185) QSPED_REGISTRO(C186) QSPED_REGISTRO(C191) QSPED_REGISTRO(C197)
QSPED_REGISTRO(C195) QSPED_REGISTRO(C310) QSPED_REGISTRO(C330) QSPED_REGISTRO(C321) QSPED_REGISTRO(C320)
QSPED_REGISTRO(C300) QSPED_REGISTRO(C380) QSPED_REGISTRO(C370) QSPED_REGISTRO(C390) QSPED_REGISTRO(C350)
QSPED_REGISTRO(C410) QSPED_REGISTRO(C430) QSPED_REGISTRO(C425) QSPED_REGISTRO(C420) QSPED_REGISTRO(C465)
QSPED_REGISTRO(C480) QSPED_REGISTRO(C470) QSPED_REGISTRO(C460) QSPED_REGISTRO(C490) QSPED_REGISTRO(C405)
QSPED_REGISTRO(C400) QSPED_REGISTRO(C495) QSPED_REGISTRO(C510) QSPED_REGISTRO(C591) QSPED_REGISTRO(C590)
QSPED_REGISTRO(C597) QSPED_REGISTRO(C595) QSPED_REGISTRO(C500) QSPED_REGISTRO(C601) QSPED_REGISTRO(C610)
QSPED_REGISTRO(C690) QSPED_REGISTRO(C600) QSPED_REGISTRO(C791) QSPED_REGISTRO(C790) QSPED_REGISTRO(C700)
QSPED_REGISTRO(C815) QSPED_REGISTRO(C880) QSPED_REGISTRO(C850) QSPED_REGISTRO(C857) QSPED_REGISTRO(C855)
QSPED_REGISTRO(C890) QSPED_REGISTRO(C897) QSPED_REGISTRO(C895)

// The coupon items carry their single substitution detail, written only when created.
struct TRegistroC810 {
    // Expands the field table into members with the types given in it, in the same way for the
    // generated records, so a column is added in QSPED_CAMPOS_C810 and not here.
    QSPED_CAMPOS_C810(QSPED_CAMPO_DECL)
    TRegistroUnico<TRegistroC815> RegistroC815;
};
using TRegistroC810List = TListaDona<TRegistroC810>;
// Can come only now, since C800 holds a TRegistroC810List.
QSPED_REGISTRO(C800)
struct TRegistroC870 {
    // As in C810, the detail is a TRegistroUnico, so an item summary has at most one C880.
    QSPED_CAMPOS_C870(QSPED_CAMPO_DECL)
    TRegistroUnico<TRegistroC880> RegistroC880;
};
using TRegistroC870List = TListaDona<TRegistroC870>;
// Placed after TRegistroC870List, which it contains.
QSPED_REGISTRO(C860)

// Whether a C400 of the list has that printer serial number.
bool LocalizaRegistro(const TRegistroC400List& lista, const QString& ECF_FAB);

} // namespace quorel::spedfiscal
// clang-format on
