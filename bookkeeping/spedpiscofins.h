/*
 * Declares the data tree of the file and the classes that fill and write it. Register structs are
 * plain values nested by ownership: a parent holds its children in TListaDona lists, or by value
 * when there is just one. Each block class keeps the opening register as the root of its tree,
 * offers New operations that descend to the last parent, and writes the tree between its opening
 * and closing lines. TVORaSPEDPisCofins owns all the blocks, gives blocks C, F and M a reference
 * to block 0, and runs them in file order.
 */
#pragma once
// TVORaSPEDPisCofins: writes the EFD-Contribuições file (monthly PIS/Pasep and COFINS
// bookkeeping). The caller fills the registers of each block through the block writers' New
// operations (each appends under the last parent and raises when there is none), sets the
// opening register of every block it fills to imComDados, sets the period and the file and
// calls SaveFileTXT. Blocks are written in the order 0, A, C, D, F, I (from 2014), M, P, 1, 9;
// a block without data is its two lines. Every X990, 9900 and 9999 is the lines actually
// written; amounts always carry the decimal comma; the file is renamed over the target only
// when complete. Messages of the content checks go to OnError and never stop the file.
#include "bookkeeping/sped.h"
#include "bookkeeping/spedpiscofins_bloco1.h"
#include "bookkeeping/spedpiscofins_blocof.h"
#include "bookkeeping/spedpiscofins_blocoi.h"
#include "bookkeeping/spedpiscofins_blocom.h"
#include "bookkeeping/spedpiscofins_blocop.h"
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QDate>
#include <QString>

#include <memory>

namespace quorel::spedpiscofins {

using sped::EVORaSPEDException;
using sped::TBlocoSoMoldura;
using sped::TVORaSPED;

// ---- Block 0 ---------------------------------------------------------------------------------

struct TRegistro0000 {
    // Enumerated fields start at a definite code, here and in the registers below. One the caller
    // forgets therefore holds a real choice, not an unset state, and cannot be told from a
    // deliberate one.
    TVORaCodVer COD_VER = TVORaCodVer::vlVersao100;
    TVORaTipoEscrit TIPO_ESCRIT = TVORaTipoEscrit::tpEscrOriginal;
    TVORaIndSitEsp IND_SIT_ESP = TVORaIndSitEsp::indSitAbertura;
    QString NUM_REC_ANTERIOR;
    // Overwritten by periodoDoArquivo with the period given to the component, so dates set here by
    // the caller do not last.
    QDate DT_INI, DT_FIN;
    QString NOME, CNPJ, UF;
    int COD_MUN = 0;
    QString SUFRAMA;
    TVORaIndNatPJ IND_NAT_PJ = TVORaIndNatPJ::indNatPJSocEmpresariaGeral;
    TVORaIndAtiv IND_ATIV = TVORaIndAtiv::indAtivIndustrial;
};
struct TRegistro0035 {
    QString COD_SCP, DESC_SCP, INF_COMP;
};
struct TRegistro0100 {
    QString NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUM, COMPL, BAIRRO, FONE, FAX, EMAIL;
    int COD_MUN = 0;
};
struct TRegistro0111 {
    // REC_BRU_TOTAL is a field of its own: the struct does not add the other four amounts into it.
    Currency REC_BRU_NCUM_TRIB_MI, REC_BRU_NCUM_NT_MI, REC_BRU_NCUM_EXP, REC_BRU_CUM, REC_BRU_TOTAL;
};
struct TRegistro0110 {
    TVORaCodIncTrib COD_INC_TRIB = TVORaCodIncTrib::codEscrOpIncNaoCumulativo;
    TVORaIndAproCred IND_APRO_CRED = TVORaIndAproCred::indMetodoApropriacaoDireta;
    TVORaCodTipoCont COD_TIPO_CONT = TVORaCodTipoCont::codIndTipoConExclAliqBasica;
    TVORaIndRegCum IND_REG_CUM = TVORaIndRegCum::codRegimeCaixa;
    // Held by value, so it exists as soon as the 0110 does, and repeated calls of Registro0111New
    // return this same object instead of adding another.
    TRegistro0111 Registro0111;
};
struct TRegistro0120 {
    QString MES_DISPENSA, INF_COMP;
};
struct TRegistro0145 {
    QString COD_INC_TRIB;
    Currency VL_REC_TOT, VL_REC_ATIV, VL_REC_DEMAIS_ATIV;
    QString INFO_COMPL;
};
struct TRegistro0150 {
    QString COD_PART, NOME, COD_PAIS, CNPJ, CPF, IE;
    int COD_MUN = 0;
    QString SUFRAMA, ENDERECO, NUM, COMPL, BAIRRO;
};
struct TRegistro0190 {
    QString UNID, DESCR;
};
struct TRegistro0205 {
    QString DESCR_ANT_ITEM;
    QDate DT_INI, DT_FIM;
    QString COD_ANT_ITEM;
};
struct TRegistro0206 {
    QString COD_COMB;
};
struct TRegistro0208 {
    // Each 0200 contains a 0208 whether the item needs one or not; this starting value gives an
    // unfilled one a state of its own.
    TVORaIndCodIncidencia COD_TAB = TVORaIndCodIncidencia::codIndiTabNaoTem;
    QString COD_GRU, MARCA_COM;
};
struct TRegistro0200 {
    QString COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM, UNID_INV;
    TVORaTipoItem TIPO_ITEM = TVORaTipoItem::tiMercadoriaRevenda;
    QString COD_NCM, EX_IPI, COD_GEN, COD_LST;
    // TNulavel can be without a value, which Currency cannot express. An item with no rate thus
    // stays distinct from an item whose rate is 0. The same choice between the two types recurs in
    // the amounts of the other registers.
    TNulavel ALIQ_ICMS;
    // An item can have many 0205, hence the list, but holds one 0206 and one 0208, which are
    // reused by each call of their New operation.
    TListaDona<TRegistro0205> Registro0205;
    TRegistro0206 Registro0206;
    TRegistro0208 Registro0208;
};
struct TRegistro0400 {
    QString COD_NAT, DESCR_NAT;
};
struct TRegistro0450 {
    QString COD_INF, TXT;
};
struct TRegistro0140 {
    QString COD_EST, NOME, CNPJ, UF, IE;
    int COD_MUN = 0;
    QString IM, SUFRAMA;
    // Always present in memory, so its existence says nothing about whether it was filled. What
    // WriteBloco_P looks at is the count of 0145 kept by block 0.
    TRegistro0145 Registro0145;
    // These tables belong to one establishment. A participant, unit or item used by two
    // establishments has to be added under both, because a search in the list of one does not see
    // the other.
    TListaDona<TRegistro0150> Registro0150;
    TListaDona<TRegistro0190> Registro0190;
    TListaDona<TRegistro0200> Registro0200;
    TListaDona<TRegistro0400> Registro0400;
    TListaDona<TRegistro0450> Registro0450;
};
struct TRegistro0500 {
    QDate DT_ALT;
    TVORaNaturezaConta COD_NAT_CC = TVORaNaturezaConta::ncgAtivo;
    TVORaIndCTA IND_CTA = TVORaIndCTA::indCTASintetica;
    QString NIVEL, COD_CTA, NOME_CTA, COD_CTA_REF, CNPJ_EST;
};
struct TRegistro0600 {
    QDate DT_ALT;
    QString COD_CCUS, CCUS;
};
struct TRegistro0900 {
    // Every total starts at 0 and is paired with a nullable NRB amount, so a block without an NRB
    // part can leave that one absent while its total is still a number.
    double REC_TOTAL_BLOCO_A = 0;
    TNulavel REC_NRB_BLOCO_A;
    double REC_TOTAL_BLOCO_C = 0;
    TNulavel REC_NRB_BLOCO_C;
    double REC_TOTAL_BLOCO_D = 0;
    TNulavel REC_NRB_BLOCO_D;
    double REC_TOTAL_BLOCO_F = 0;
    TNulavel REC_NRB_BLOCO_F;
    double REC_TOTAL_BLOCO_I = 0;
    TNulavel REC_NRB_BLOCO_I;
    double REC_TOTAL_BLOCO_1 = 0;
    TNulavel REC_NRB_BLOCO_1;
    // The totals of the period are set separately; the struct does not sum the blocks above.
    double REC_TOTAL_PERIODO = 0;
    TNulavel REC_TOTAL_NRB_PERIODO;
};
// The members follow the file order of the registers, the same as in kRegistros0. Accounts (0500)
// and cost centres (0600) hang here and not under an 0140, so all establishments share them.
struct TRegistro0001 : TOpenBlocos {
    TListaDona<TRegistro0035> Registro0035;
    TListaDona<TRegistro0100> Registro0100;
    // By value: a file has one 0110, and its New operation returns this object with whatever was
    // already set in it.
    TRegistro0110 Registro0110;
    TListaDona<TRegistro0120> Registro0120;
    TListaDona<TRegistro0140> Registro0140;
    TListaDona<TRegistro0500> Registro0500;
    TListaDona<TRegistro0600> Registro0600;
    std::unique_ptr<TRegistro0900> Registro0900; // absent until Registro0900New
};

// Searches of the block-0 lists (an item with that key exists). For participants a key of 14
// characters is a CNPJ, of 11 a CPF, any other the participant's code.
bool LocalizaRegistro(const TListaDona<TRegistro0150>& lista, const QString& chave);
// In this overload and those below the key is a single field, whatever its length. The element
// type of the list alone selects the overload, so passing another list compares the key with
// another field.
bool LocalizaRegistro(const TListaDona<TRegistro0190>& lista, const QString& UNID);
bool LocalizaRegistro(const TListaDona<TRegistro0200>& lista, const QString& COD_ITEM);
bool LocalizaRegistro(const TListaDona<TRegistro0400>& lista, const QString& COD_NAT);
bool LocalizaRegistro(const TListaDona<TRegistro0500>& lista, const QString& COD_CTA);

// ---- Block C (establishments and goods documents) ----------------------------------------------

struct TRegistroC110 {
    QString COD_INF, TXT_COMPL;
};
struct TRegistroC111 {
    QString NUM_PROC;
    TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opJusticaFederal;
};
struct TRegistroC120 {
    TVORaDoctoImporta COD_DOC_IMP = TVORaDoctoImporta::diImportacao;
    QString NUM_DOC__IMP;
    Currency PIS_IMP, COFINS_IMP;
    QString NUM_ACDRAW;
};
struct TRegistroC170 {
    QString NUM_ITEM, COD_ITEM, DESCR_COMPL;
    TNulavel QTD;
    QString UNID;
    Currency VL_ITEM, VL_DESC;
    // A physical movement indicator, of another type than the IND_MOV of the opening registers,
    // which says whether a block has data.
    TVORaIndMovFisica IND_MOV = TVORaIndMovFisica::mfSim;
    TVORaCstIcms CST_ICMS = TVORaCstIcms::sticmsNenhum;
    QString CFOP, COD_NAT;
    // The ICMS and IPI amounts are Currency, so one left alone is 0, while the PIS and COFINS
    // amounts below can be absent.
    Currency VL_BC_ICMS, ALIQ_ICMS, VL_ICMS, VL_BC_ICMS_ST, ALIQ_ST, VL_ICMS_ST;
    TVORaApuracaoIPI IND_APUR = TVORaApuracaoIPI::iaMensal;
    TVORaCstIpi CST_IPI = TVORaCstIpi::stipiEntradaRecuperacaoCredito;
    QString COD_ENQ;
    Currency VL_BC_IPI, ALIQ_IPI, VL_IPI;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // Holds two ways to reach VL_PIS: base with a percentage, as 1000.00 at 1.65% giving 16.50, or
    // quantity with a rate per unit, as 200 units at 0.05 giving 10.00. The fields are nullable so
    // that the pair not used stays absent. The struct computes nothing; the caller sets VL_PIS
    // too.
    TNulavel VL_BC_PIS, ALIQ_PIS_PERC, QUANT_BC_PIS, ALIQ_PIS_R, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS_PERC, QUANT_BC_COFINS, ALIQ_COFINS_R, VL_COFINS;
    QString COD_CTA;
};
struct TRegistroC175 {
    QString CFOP;
    TNulavel VL_OPR, VL_DESC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // The same two pairs as in C170 under other names: ALIQ_PIS is the percentage there called
    // ALIQ_PIS_PERC, and ALIQ_PIS_QUANT the rate per unit there called ALIQ_PIS_R.
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA, INFO_COMPL;
};
struct TRegistroC100 {
    TVORaIndTipoOper IND_OPER = TVORaIndTipoOper::tpEntradaAquisicao;
    TVORaEmitente IND_EMIT = TVORaEmitente::edEmissaoPropria;
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER, NUM_DOC, CHV_NFE;
    QDate DT_DOC, DT_E_S;
    Currency VL_DOC;
    TVORaIndPgto IND_PGTO = TVORaIndPgto::tpVista;
    Currency VL_DESC, VL_ABAT_NT, VL_MERC;
    TVORaIndFrt IND_FRT = TVORaIndFrt::tfPorContaEmitente;
    // Totals of the document as the caller gives them. Nothing in the struct ties them to the sum
    // of the C170 items below.
    Currency VL_FRT, VL_SEG, VL_OUT_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_IPI, VL_PIS, VL_COFINS,
        VL_PIS_ST, VL_COFINS_ST;
    // A document owns its children, so freeing it after it is written frees them too; references
    // obtained from their New operations end with it.
    TListaDona<TRegistroC110> RegistroC110;
    TListaDona<TRegistroC111> RegistroC111;
    TListaDona<TRegistroC120> RegistroC120;
    TListaDona<TRegistroC170> RegistroC170;
    TListaDona<TRegistroC175> RegistroC175;
};
// C181 (PIS) and C185 (COFINS) of a C180 share the shape.
template <typename CST>
struct TRegistroC18x {
    // Initialised to the zero value of whichever enumeration is used, not to a named code as in
    // C170, so the caller should set it explicitly.
    CST CST_PIS_COFINS {};
    QString CFOP;
    Currency VL_ITEM;
    // VL is the contribution itself: PIS in a C181 and COFINS in a C185. Shared field names let
    // one routine handle both.
    TNulavel VL_DESC, VL_BC, ALIQ, QUANT_BC, ALIQ_QUANT, VL;
    QString COD_CTA;
};
using TRegistroC181 = TRegistroC18x<TVORaCstPis>;
using TRegistroC185 = TRegistroC18x<TVORaCstCofins>;
using TRegistroC188 = TRegistroProcesso;
struct TRegistroC180 {
    QString COD_MOD;
    QDate DT_DOC_INI, DT_DOC_FIN;
    QString COD_ITEM, COD_NCM, EX_IPI;
    Currency VL_TOT_ITEM;
    TListaDona<TRegistroC181> RegistroC181;
    TListaDona<TRegistroC185> RegistroC185;
    TListaDona<TRegistroC188> RegistroC188;
};
// C191 (PIS) and C195 (COFINS) of a C190 share the shape; C195's VL_COFINS is a currency.
template <typename CST, typename VALOR>
struct TRegistroC19x {
    QString CNPJ_CPF_PART;
    CST CST_PIS_COFINS {};
    // A number here but text in C18x: the same code is set as 5102 here and as "5102" there.
    int CFOP = 0;
    Currency VL_ITEM;
    TNulavel VL_DESC, VL_BC, ALIQ, QUANT_BC, ALIQ_QUANT;
    // The type differs between the two uses. A C191 can leave its contribution absent, while an
    // untouched C195 already holds 0, so code shared by both must not test them for absence in the
    // same way.
    VALOR VL {};
    QString COD_CTA;
};
using TRegistroC191 = TRegistroC19x<TVORaCstPis, TNulavel>;
using TRegistroC195 = TRegistroC19x<TVORaCstCofins, Currency>;
using TRegistroC198 = TRegistroC188;
struct TRegistroC199 {
    TVORaDoctoImporta COD_DOC_IMP = TVORaDoctoImporta::diImportacao;
    QString NUM_DOC__IMP;
    // The amounts correspond to PIS_IMP and COFINS_IMP of C120, but the names differ, so this
    // stays a separate struct and not an alias like C198.
    Currency VL_PIS_IMP, VL_COFINS_IMP;
    QString NUM_ACDRAW;
};
struct TRegistroC190 {
    QString COD_MOD;
    QDate DT_REF_INI, DT_REF_FIN;
    QString COD_ITEM, COD_NCM, EX_IPI;
    Currency VL_TOT_ITEM;
    TListaDona<TRegistroC191> RegistroC191;
    TListaDona<TRegistroC195> RegistroC195;
    TListaDona<TRegistroC198> RegistroC198;
    TListaDona<TRegistroC199> RegistroC199;
};
// C381 (PIS) and C385 (COFINS) of a C380.
struct TRegistroC381 {
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    QString COD_ITEM;
    Currency VL_ITEM;
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    QString COD_CTA;
};
struct TRegistroC385 {
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    QString COD_ITEM;
    Currency VL_ITEM;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA;
};
// Consolidation of consumer-sale invoices (model 02).
struct TRegistroC380 {
    QString COD_MOD;
    QDate DT_DOC_INI, DT_DOC_FIN;
    // The first and last number of the range of documents consolidated.
    int NUM_DOC_INI = 0, NUM_DOC_FIN = 0;
    Currency VL_DOC, VL_DOC_CANC;
    TListaDona<TRegistroC381> RegistroC381;
    TListaDona<TRegistroC385> RegistroC385;
};
struct TRegistroC396 {
    QString COD_ITEM;
    Currency VL_ITEM, VL_DESC;
    // Starts at the empty code, unlike CST_PIS beside it, so a missing credit nature can be told
    // from a chosen one.
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // Plain Currency and no quantity fields: in this register the tax is given by value and
    // percentage, and an amount left alone is 0, not absent.
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
// Consumer-sale invoice of a purchase that gives credit.
struct TRegistroC395 {
    QString COD_MOD, COD_PART, SER, SUB_SER, NUM_DOC;
    QDate DT_DOC;
    Currency VL_DOC;
    TListaDona<TRegistroC396> RegistroC396;
};
// C481 (PIS) and C485 (COFINS) by item of a daily reduction.
struct TRegistroC481 {
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_ITEM;
    // There are two ways for one of these to end up empty in the line: it has no value, or it is
    // zero and the before-write handler set the flag that matches it.
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    QString COD_ITEM, COD_CTA;
};
struct TRegistroC485 {
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_ITEM;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_ITEM, COD_CTA;
};
struct TRegistroC405 {
    QDate DT_DOC;
    // Counters of the fiscal printer, kept as numbers; 0 is also what an unfilled one holds.
    int CRO = 0, CRZ = 0, NUM_COO_FIN = 0;
    Currency GT_FIN, VL_BRT;
    TListaDona<TRegistroC481> RegistroC481;
    TListaDona<TRegistroC485> RegistroC485;
};
using TRegistroC489 = TRegistroC188;
// A fiscal printer of the establishment.
struct TRegistroC400 {
    QString COD_MOD, ECF_MOD, ECF_FAB;
    int ECF_CX = 0;
    // The daily reductions belong to one printer. Their C481 and C485 sit one level further down,
    // so a C481 needs a C010, a C400 and a C405 before it.
    TListaDona<TRegistroC405> RegistroC405;
    TListaDona<TRegistroC489> RegistroC489;
};
// C491 (PIS) and C495 (COFINS) by item of a C490.
struct TRegistroC491 {
    QString COD_ITEM;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // Sales are split by CFOP here, which C481 does not do: one item sold under two codes needs
    // two C491.
    int CFOP = 0;
    Currency VL_ITEM;
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    QString COD_CTA;
};
struct TRegistroC495 {
    QString COD_ITEM;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    int CFOP = 0;
    Currency VL_ITEM;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA;
};
using TRegistroC499 = TRegistroC188;
// Period consolidation of the fiscal-printer documents.
struct TRegistroC490 {
    QDate DT_DOC_INI, DT_DOC_FIN;
    QString COD_MOD;
    TListaDona<TRegistroC491> RegistroC491;
    TListaDona<TRegistroC495> RegistroC495;
    TListaDona<TRegistroC499> RegistroC499;
};
// C501 (PIS) and C505 (COFINS) of an electricity, water or gas document (and D501/D505).
struct TRegistroC501 {
    // D501 is an alias of this struct, and D505 of the next one. A field added or retyped here
    // changes the communication documents of block D as well.
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_ITEM;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    QString COD_CTA;
};
struct TRegistroC505 {
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_ITEM;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
using TRegistroC509 = TRegistroC188;
struct TRegistroC500 {
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER;
    // Numbers, not text as in C395: a document number such as "000123" is held as 123.
    int SUB = 0, NUM_DOC = 0;
    QDate DT_DOC, DT_ENT;
    Currency VL_DOC, VL_ICMS;
    QString COD_INF;
    Currency VL_PIS, VL_COFINS;
    QString CHV_DOCe; // written from layout 3.2.0 on
    TListaDona<TRegistroC501> RegistroC501;
    TListaDona<TRegistroC505> RegistroC505;
    TListaDona<TRegistroC509> RegistroC509;
};
// C601 (PIS) and C605 (COFINS) of a consolidation of issued bills (and D201/D205).
struct TRegistroC601 {
    // D201 is this same type, so a change made for utility bills also reaches the transport
    // tickets.
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_ITEM, VL_BC_PIS, ALIQ_PIS, VL_PIS;
    QString COD_CTA;
};
struct TRegistroC605 {
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_ITEM, VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
using TRegistroC609 = TRegistroC188;
struct TRegistroC600 {
    QString COD_MOD;
    int COD_MUN = 0;
    QString SER;
    int SUB = 0, COD_CONS = 0, QTD_CONS = 0, QTD_CANC = 0;
    QDate DT_DOC;
    Currency VL_DOC, VL_DESC;
    int CONS = 0;
    Currency VL_FORN, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, VL_PIS, VL_COFINS;
    TListaDona<TRegistroC601> RegistroC601;
    TListaDona<TRegistroC605> RegistroC605;
    TListaDona<TRegistroC609> RegistroC609;
};
// A SAT electronic receipt (model 59) and its items.
struct TRegistroC810 {
    QString CFOP;
    Currency VL_ITEM;
    QString COD_ITEM;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
// Counterpart of C810 for tax by quantity. It has no monetary base, just a quantity and a rate per
// unit, so an item goes into one list or the other according to how it is taxed.
struct TRegistroC820 {
    QString CFOP;
    Currency VL_ITEM;
    QString COD_ITEM;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA;
};
using TRegistroC830 = TRegistroC188;
struct TRegistroC800 {
    QString COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    int NUM_CFE = 0;
    QDate DT_DOC;
    TNulavel VL_CFE, VL_PIS, VL_COFINS;
    // NR_SAT is text in this register and a number in C860; converting between the two drops
    // leading zeros.
    QString CNPJ_CPF, NR_SAT, CHV_CFE;
    TNulavel VL_DESC, VL_MERC, VL_OUT_DA, VL_ICMS, VL_PIS_ST, VL_COFINS_ST;
    TListaDona<TRegistroC810> RegistroC810;
    TListaDona<TRegistroC820> RegistroC820;
    TListaDona<TRegistroC830> RegistroC830;
};
// Items of a SAT summary: C870 with percentage rates, C880 with rates per unit.
struct TRegistroC870 {
    QString COD_ITEM, CFOP;
    TNulavel VL_ITEM, VL_DESC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
struct TRegistroC880 {
    QString COD_ITEM, CFOP;
    // Has no VL_DESC, which C870 does have.
    TNulavel VL_ITEM;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA;
};
using TRegistroC890 = TRegistroC188;
// SAT receipts of one device and day (from May 2015).
struct TRegistroC860 {
    QString COD_MOD;
    int NR_SAT = 0;
    QDate DT_DOC;
    // Range of receipts covered by this summary of one device and day.
    int DOC_INI = 0, DOC_FIM = 0;
    TListaDona<TRegistroC870> RegistroC870;
    TListaDona<TRegistroC880> RegistroC880;
    TListaDona<TRegistroC890> RegistroC890;
};
struct TRegistroC010 {
    QString CNPJ;
    // States how the establishment keeps its books. Nothing in the struct ties it to the lists
    // below, so the caller must fill those that fit the choice.
    TVORaIndEscrituracao IND_ESCRI = TVORaIndEscrituracao::IndEscriConsolidado;
    // The lists stand in the file order of their registers, as in kRegistrosC.
    TListaDona<TRegistroC100> RegistroC100;
    TListaDona<TRegistroC180> RegistroC180;
    TListaDona<TRegistroC190> RegistroC190;
    TListaDona<TRegistroC380> RegistroC380;
    TListaDona<TRegistroC395> RegistroC395;
    TListaDona<TRegistroC400> RegistroC400;
    TListaDona<TRegistroC490> RegistroC490;
    TListaDona<TRegistroC500> RegistroC500;
    TListaDona<TRegistroC600> RegistroC600;
    TListaDona<TRegistroC800> RegistroC800;
    TListaDona<TRegistroC860> RegistroC860;
};
struct TRegistroC001 : TOpenBlocos {
    TListaDona<TRegistroC010> RegistroC010;
};

// Before-write handlers of C481, C485, C491 and C495: the register about to be written and five
// flags, in the order base, rate, quantity base, rate per unit, contribution, each saying that
// value is written empty when it is zero. The flags start false for each parent's list and keep
// what the handler left for the next line of the same list.
using TWriteRegistroC481Event = std::function<void(TRegistroC481& AC481, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                                                   bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC485Event = std::function<void(TRegistroC485& AC485, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS, bool& ANullQUANT_BC_COFINS,
                                                   bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;
using TWriteRegistroC491Event = std::function<void(TRegistroC491& AC491, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                                                   bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC495Event = std::function<void(TRegistroC495& AC495, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS, bool& ANullQUANT_BC_COFINS,
                                                   bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;

// ---- Block writers ---------------------------------------------------------------------------

class TBloco_0 : public TVORaSPED {
public:
    TBloco_0() { CriaRegistros(); }
    TRegistro0000 Registro0000;
    TRegistro0001 Registro0001;

    // Creates nothing in spite of New: it returns the member, and values set earlier stay.
    // Registro0001New, Registro0110New and Registro0111New work the same way.
    TRegistro0000& Registro0000New() { return Registro0000; }
    TRegistro0001& Registro0001New() { return Registro0001; }
    TRegistro0035& Registro0035New() { return Registro0001.Registro0035.New(); }
    TRegistro0100& Registro0100New() { return Registro0001.Registro0100.New(); }
    TRegistro0110& Registro0110New() { return Registro0001.Registro0110; }
    TRegistro0111& Registro0111New() { return Registro0001.Registro0110.Registro0111; }
    TRegistro0120& Registro0120New() { return Registro0001.Registro0120.New(); }
    TRegistro0140& Registro0140New() { return Registro0001.Registro0140.New(); }
    // From here to Registro0450New the register goes under an establishment, so Registro0140New
    // has to come first.
    TRegistro0145& Registro0145New();
    TRegistro0150& Registro0150New();
    TRegistro0190& Registro0190New();
    TRegistro0200& Registro0200New();
    // Goes under the last 0200, like 0206 and 0208. The children of an item must be filled before
    // the next item is added, or they would land on the wrong one.
    TRegistro0205& Registro0205New();
    TRegistro0206& Registro0206New();
    TRegistro0208& Registro0208New();
    TRegistro0400& Registro0400New();
    TRegistro0450& Registro0450New();
    TRegistro0500& Registro0500New() { return Registro0001.Registro0500.New(); }
    TRegistro0600& Registro0600New() { return Registro0001.Registro0600.New(); }
    TRegistro0900& Registro0900New();

    void WriteRegistro0000();
    // Also writes the registers below the opening one, since WriteBloco_0 calls nothing else
    // between this and WriteRegistro0990.
    void WriteRegistro0001();
    void WriteRegistro0990();
    // Virtual because the component clears its blocks through pointers to TVORaSPED.
    void LimpaRegistros() override;

private:
    void CriaRegistros();
    // Returns the parent for a New operation; filho names the child register being added.
    TRegistro0140& ultimo0140(const char* filho);
    TRegistro0200& ultimo0200(const char* filho);
    void escrever0140(TRegistro0140& r);
};

class TBloco_C : public TVORaSPED {
public:
    // Keeps a reference to block 0, not a copy, so block 0 must outlive this object and later
    // additions to it are visible here.
    explicit TBloco_C(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroC001 RegistroC001;

    TRegistroC001& RegistroC001New() { return RegistroC001; }
    TRegistroC010& RegistroC010New() { return RegistroC001.RegistroC010.New(); }
    TRegistroC100& RegistroC100New();
    // Goes under the last C100. When a block is written in portions the documents already written
    // are gone, so after a write a new C100 is needed before its children can be added.
    TRegistroC110& RegistroC110New();
    TRegistroC111& RegistroC111New();
    TRegistroC120& RegistroC120New();
    TRegistroC170& RegistroC170New();
    TRegistroC175& RegistroC175New();
    TRegistroC180& RegistroC180New();
    TRegistroC181& RegistroC181New();
    TRegistroC185& RegistroC185New();
    TRegistroC188& RegistroC188New();
    TRegistroC190& RegistroC190New();
    TRegistroC191& RegistroC191New();
    TRegistroC195& RegistroC195New();
    TRegistroC198& RegistroC198New();
    TRegistroC199& RegistroC199New();
    TRegistroC380& RegistroC380New();
    TRegistroC381& RegistroC381New();
    TRegistroC385& RegistroC385New();
    TRegistroC395& RegistroC395New();
    TRegistroC396& RegistroC396New();
    TRegistroC400& RegistroC400New();
    TRegistroC405& RegistroC405New();
    // Descends from the last C010 to its last C400 and that one's last C405. Adding another
    // printer or reduction moves the target, so finish the items of one day first.
    TRegistroC481& RegistroC481New();
    TRegistroC485& RegistroC485New();
    TRegistroC489& RegistroC489New();
    TRegistroC490& RegistroC490New();
    TRegistroC491& RegistroC491New();
    TRegistroC495& RegistroC495New();
    TRegistroC499& RegistroC499New();
    TRegistroC500& RegistroC500New();
    TRegistroC501& RegistroC501New();
    TRegistroC505& RegistroC505New();
    TRegistroC509& RegistroC509New();
    TRegistroC600& RegistroC600New();
    TRegistroC601& RegistroC601New();
    TRegistroC605& RegistroC605New();
    TRegistroC609& RegistroC609New();
    TRegistroC800& RegistroC800New();
    TRegistroC810& RegistroC810New();
    TRegistroC820& RegistroC820New();
    TRegistroC830& RegistroC830New();
    TRegistroC860& RegistroC860New();
    TRegistroC870& RegistroC870New();
    TRegistroC880& RegistroC880New();
    TRegistroC890& RegistroC890New();

    // The handlers live on the block and survive LimpaRegistros. The "after" names are the same
    // handlers under a second name: nothing runs after a line.
    TWriteRegistroC481Event OnBeforeWriteRegistroC481;
    TWriteRegistroC485Event OnBeforeWriteRegistroC485;
    TWriteRegistroC491Event OnBeforeWriteRegistroC491;
    TWriteRegistroC495Event OnBeforeWriteRegistroC495;
    // A reference, not a second slot: assigning to this name replaces the before-write handler.
    // The reference members also keep the block from being assigned to another.
    TWriteRegistroC481Event& OnAfterWriteRegistroC481 = OnBeforeWriteRegistroC481;
    TWriteRegistroC485Event& OnAfterWriteRegistroC485 = OnBeforeWriteRegistroC485;
    TWriteRegistroC491Event& OnAfterWriteRegistroC491 = OnBeforeWriteRegistroC491;
    TWriteRegistroC495Event& OnAfterWriteRegistroC495 = OnBeforeWriteRegistroC495;

    // Writes C001 on the first call, then the establishments and documents added since the
    // previous call, and frees the documents written.
    void WriteRegistroC001();
    // Comes after the last portion, since its line count has to cover every line of the block.
    void WriteRegistroC990();
    void LimpaRegistros() override;

private:
    TRegistroC010& ultimoC010(const char* filho);
    TRegistroC100& ultimoC100(const char* filho);
    TRegistroC180& ultimoC180(const char* filho);
    TRegistroC190& ultimoC190(const char* filho);
    void escreverGrupos(TRegistroC010& r);
    void escreverC100(TRegistroC100& r);
    void escreverC170(const TRegistroC170& r);
    // The head line of the consolidations by item (C180 of sales, C190 of purchases).
    void consolidacao(const QString& reg, const QString& COD_MOD, const QDate& inicio, const QDate& fim,
                      const QString& COD_ITEM, const QString& COD_NCM, const QString& EX_IPI, const Currency& VL_TOT_ITEM);
    void escreverC180(const TRegistroC180& r);
    void escreverC190(const TRegistroC190& r);
    // The retail summaries, utility documents and SAT registers under one establishment.
    TRegistroC380& ultimoC380(const char* filho);
    TRegistroC395& ultimoC395(const char* filho);
    TRegistroC400& ultimoC400(const char* filho);
    TRegistroC405& ultimoC405(const char* filho);
    TRegistroC490& ultimoC490(const char* filho);
    TRegistroC500& ultimoC500(const char* filho);
    TRegistroC600& ultimoC600(const char* filho);
    TRegistroC800& ultimoC800(const char* filho);
    TRegistroC860& ultimoC860(const char* filho);
    void escreverGruposVarejo(TRegistroC010& e);
    void escreverGruposConsumo(TRegistroC010& e);
    template <typename L, typename E, typename F>
    void escreverComNulos(L& lista, const QString& reg, const E& evento, F&& linha);
    // Const: block C can consult the registers of block 0 but not alter them.
    const TBloco_0& m_bloco0;
};

// Publishes the four before-write handlers of block C: every property is the block's own.
class TEventsBloco_C {
public:
    // Binds references to the members of the block, so the block must be constructed first and
    // outlive this object.
    explicit TEventsBloco_C(TBloco_C& dono)
        : OnBeforeWriteRegistroC481(dono.OnBeforeWriteRegistroC481)
        , OnBeforeWriteRegistroC485(dono.OnBeforeWriteRegistroC485)
        , OnBeforeWriteRegistroC491(dono.OnBeforeWriteRegistroC491)
        , OnBeforeWriteRegistroC495(dono.OnBeforeWriteRegistroC495)
    {
    }
    // Setting a handler here sets it on the block directly; there is nothing to copy back before
    // writing.
    TWriteRegistroC481Event& OnBeforeWriteRegistroC481;
    TWriteRegistroC485Event& OnBeforeWriteRegistroC485;
    TWriteRegistroC491Event& OnBeforeWriteRegistroC491;
    TWriteRegistroC495Event& OnBeforeWriteRegistroC495;
};

// ---- Block A (service documents) -------------------------------------------------------------

struct TRegistroA110 {
    QString COD_INF, TXT_COMPL;
};
using TRegistroA111 = TRegistroC188;
struct TRegistroA120 {
    // PIS and COFINS have separate bases, amounts and payment dates, so the two may be paid on
    // different days.
    TNulavel VL_TOT_SERV, VL_BC_PIS, VL_PIS_IMP;
    QDate DT_PAG_PIS;
    TNulavel VL_BC_COFINS, VL_COFINS_IMP;
    QDate DT_PAG_COFINS;
    TVORaLocalExecServico LOC_EXE_SERV = TVORaLocalExecServico::lesExecutPais;
};
struct TRegistroA170 {
    int NUM_ITEM = 0;
    QString COD_ITEM, DESCR_COMPL;
    TNulavel VL_ITEM, VL_DESC;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    TVORaIndOrigCred IND_ORIG_CRED = TVORaIndOrigCred::opcMercadoInterno;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // Base and percentage alone: service items have no variant by quantity, unlike C170.
    TNulavel VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    // Codes of the account and cost centre, the fields of the same names in 0500 and 0600 of block
    // 0.
    QString COD_CTA, COD_CCUS;
};
struct TRegistroA100 {
    TVORaIndOper IND_OPER = TVORaIndOper::itoContratado;
    TVORaIndEmit IND_EMIT = TVORaIndEmit::iedfProprio;
    QString COD_PART;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER, SUB, NUM_DOC, CHV_NFSE;
    QDate DT_DOC, DT_EXE_SERV;
    TNulavel VL_DOC;
    TVORaIndPgto IND_PGTO = TVORaIndPgto::tpVista;
    // Nullable, where C100 uses Currency: a service document can leave out a withheld amount
    // instead of stating 0.
    TNulavel VL_DESC, VL_BC_PIS, VL_PIS, VL_BC_COFINS, VL_COFINS, VL_PIS_RET, VL_COFINS_RET, VL_ISS;
    TListaDona<TRegistroA110> RegistroA110;
    TListaDona<TRegistroA111> RegistroA111;
    TListaDona<TRegistroA120> RegistroA120;
    TListaDona<TRegistroA170> RegistroA170;
};
struct TRegistroA010 {
    QString CNPJ;
    TListaDona<TRegistroA100> RegistroA100;
};
struct TRegistroA001 : TOpenBlocos {
    TListaDona<TRegistroA010> RegistroA010;
};

// Block A can be written in portions like block C: each write adds what was filled since the
// previous one and frees the documents written.
class TBloco_A : public TVORaSPED {
public:
    TRegistroA001 RegistroA001;

    TRegistroA001& RegistroA001New() { return RegistroA001; }
    TRegistroA010& RegistroA010New() { return RegistroA001.RegistroA010.New(); }
    // Needs an establishment added before it. The registers A110 to A170 in turn go under the last
    // A100, which is gone once a portion has been written.
    TRegistroA100& RegistroA100New();
    TRegistroA110& RegistroA110New();
    TRegistroA111& RegistroA111New();
    TRegistroA120& RegistroA120New();
    TRegistroA170& RegistroA170New();

    void WriteRegistroA001();
    void WriteRegistroA990();
    // Resets the block for another file; the component then marks it as without data.
    void LimpaRegistros() override;

private:
    // Finds the establishment that receives the next document; filho is the code of the child
    // asked for.
    TRegistroA010& ultimoA010(const char* filho);
    TRegistroA100& ultimoA100(const char* filho);
    void escreverA100(TRegistroA010& e);
};

// ---- Block D (transport and communication documents) -------------------------------------------

// The PIS (D101) and COFINS (D105) of a freight document.
struct TRegistroD101 {
    // A freight document can hold several D101 and D105, each with its own nature of freight,
    // which is why the indicator is here and not in D100.
    TVORaNaturezaFrtContratado IND_NAT_FRT = TVORaNaturezaFrtContratado::nfcVendaOnusEstVendedor;
    Currency VL_ITEM;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    QString COD_CTA;
};
struct TRegistroD105 {
    TVORaNaturezaFrtContratado IND_NAT_FRT = TVORaNaturezaFrtContratado::nfcVendaOnusEstVendedor;
    Currency VL_ITEM;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
using TRegistroD111 = TRegistroC188;
struct TRegistroD100 {
    // Text in this register, while D500 uses the TVORaIndOper enumeration; the caller must supply
    // the code itself.
    QString IND_OPER;
    TVORaIndEmit IND_EMIT = TVORaIndEmit::iedfProprio;
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    // SUB and NUM_DOC are text here and keep leading zeros; D300 and D500 hold them as numbers,
    // where "001" becomes 1.
    QString SER, SUB, NUM_DOC, CHV_CTE;
    QDate DT_DOC, DT_A_P;
    QString TP_CT_e, CHV_CTE_REF;
    Currency VL_DOC, VL_DESC;
    TVORaIndFrt IND_FRT = TVORaIndFrt::tfPorContaEmitente;
    Currency VL_SERV, VL_BC_ICMS, VL_ICMS, VL_NT;
    QString COD_INF, COD_CTA;
    TListaDona<TRegistroD101> RegistroD101;
    TListaDona<TRegistroD105> RegistroD105;
    TListaDona<TRegistroD111> RegistroD111;
};
// The PIS (D201) and COFINS (D205) of a consolidation of transport tickets: the shape of C601/C605.
using TRegistroD201 = TRegistroC601;
using TRegistroD205 = TRegistroC605;
using TRegistroD209 = TRegistroC188;
struct TRegistroD200 {
    QString COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER, SUB;
    // The range of tickets consolidated and their single CFOP: tickets under another code need a
    // D200 of their own.
    int NUM_DOC_INI = 0, NUM_DOC_FIN = 0, CFOP = 0;
    QDate DT_REF;
    Currency VL_DOC, VL_DESC;
    TListaDona<TRegistroD201> RegistroD201;
    TListaDona<TRegistroD205> RegistroD205;
    TListaDona<TRegistroD209> RegistroD209;
};
using TRegistroD309 = TRegistroC188;
struct TRegistroD300 {
    QString COD_MOD, SER;
    int SUB = 0, NUM_DOC_INI = 0, NUM_DOC_FIN = 0, CFOP = 0;
    QDate DT_REF;
    Currency VL_DOC, VL_DESC;
    // PIS and COFINS are fields of the register itself, not child lists as in D200, so one D300
    // carries a single tax treatment of each kind.
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
    TListaDona<TRegistroD309> RegistroD309;
};
using TRegistroD359 = TRegistroC188;
struct TRegistroD350 {
    QString COD_MOD, ECF_MOD, ECF_FAB;
    QDate DT_DOC;
    int CRO = 0, CRZ = 0, NUM_COO_FIN = 0;
    Currency GT_FIN, VL_BRT;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // Both by percentage and by quantity, as in C481, but without a before-write handler: to leave
    // one of these out, leave it without a value.
    TNulavel VL_BC_PIS, ALIQ_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_CTA;
    TListaDona<TRegistroD359> RegistroD359;
};
// The PIS (D501) and COFINS (D505) of a communication document: the shape of C501/C505.
using TRegistroD501 = TRegistroC501;
using TRegistroD505 = TRegistroC505;
using TRegistroD509 = TRegistroC188;
struct TRegistroD500 {
    TVORaIndOper IND_OPER = TVORaIndOper::itoContratado;
    TVORaIndEmit IND_EMIT = TVORaIndEmit::iedfProprio;
    QString COD_PART, COD_MOD;
    TVORaCodSit COD_SIT = TVORaCodSit::sdfRegular;
    QString SER;
    int SUB = 0, NUM_DOC = 0;
    QDate DT_DOC, DT_A_P;
    Currency VL_DOC, VL_DESC, VL_SERV, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS;
    QString COD_INF;
    Currency VL_PIS, VL_COFINS;
    TListaDona<TRegistroD501> RegistroD501;
    TListaDona<TRegistroD505> RegistroD505;
    TListaDona<TRegistroD509> RegistroD509;
};
// D601 (PIS) and D605 (COFINS) of a consolidation of communication bills.
struct TRegistroD601 {
    // The item class is what separates the D601 of one bill summary. D605 has the same field, so
    // the PIS and COFINS of one class are two registers to be filled in step.
    int COD_CLASS = 0;
    TNulavel VL_ITEM, VL_DESC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TNulavel VL_BC_PIS, ALIQ_PIS, VL_PIS;
    QString COD_CTA;
};
struct TRegistroD605 {
    int COD_CLASS = 0;
    TNulavel VL_ITEM, VL_DESC;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    TNulavel VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA;
};
using TRegistroD609 = TRegistroC188;
struct TRegistroD600 {
    QString COD_MOD;
    int COD_MUN = 0;
    QString SER;
    int SUB = 0;
    TVORaIndRec IND_REC = TVORaIndRec::irPropServPrestados;
    int QTD_CONS = 0;
    // A summary covers a span of dates, where C600 has a single date.
    QDate DT_DOC_INI, DT_DOC_FIN;
    Currency VL_DOC, VL_DESC, VL_SERV, VL_SERV_NT, VL_TERC, VL_DA, VL_BC_ICMS, VL_ICMS, VL_PIS, VL_COFINS;
    TListaDona<TRegistroD601> RegistroD601;
    TListaDona<TRegistroD605> RegistroD605;
    TListaDona<TRegistroD609> RegistroD609;
};
struct TRegistroD010 {
    QString CNPJ;
    // The first four lists are the transport registers and the last two the communication ones,
    // the split that the two private write methods follow.
    TListaDona<TRegistroD100> RegistroD100;
    TListaDona<TRegistroD200> RegistroD200;
    TListaDona<TRegistroD300> RegistroD300;
    TListaDona<TRegistroD350> RegistroD350;
    TListaDona<TRegistroD500> RegistroD500;
    TListaDona<TRegistroD600> RegistroD600;
};
struct TRegistroD001 : TOpenBlocos {
    TListaDona<TRegistroD010> RegistroD010;
};

// Block D is written in one pass per establishment: transport registers, then communication.
class TBloco_D : public TVORaSPED {
public:
    TRegistroD001 RegistroD001;

    TRegistroD001& RegistroD001New() { return RegistroD001; }
    TRegistroD010& RegistroD010New() { return RegistroD001.RegistroD010.New(); }
    TRegistroD100& RegistroD100New();
    // Goes under the last D100, as D105 and D111 do; fill them before adding the next document.
    TRegistroD101& RegistroD101New();
    TRegistroD105& RegistroD105New();
    TRegistroD111& RegistroD111New();
    TRegistroD200& RegistroD200New();
    TRegistroD201& RegistroD201New();
    TRegistroD205& RegistroD205New();
    TRegistroD209& RegistroD209New();
    TRegistroD300& RegistroD300New();
    // The process reference goes under the last D300, and D359 under the last D350, so the two
    // kinds of document can be filled in turns without mixing their children.
    TRegistroD309& RegistroD309New();
    TRegistroD350& RegistroD350New();
    TRegistroD359& RegistroD359New();
    TRegistroD500& RegistroD500New();
    TRegistroD501& RegistroD501New();
    TRegistroD505& RegistroD505New();
    TRegistroD509& RegistroD509New();
    TRegistroD600& RegistroD600New();
    TRegistroD601& RegistroD601New();
    TRegistroD605& RegistroD605New();
    TRegistroD609& RegistroD609New();

    void WriteRegistroD001();
    void WriteRegistroD990();
    void LimpaRegistros() override;

private:
    TRegistroD010& ultimoD010(const char* filho);
    // Takes the establishment as const, unlike escreverA100, so the documents stay in memory after
    // they are written until LimpaRegistros.
    void escreverTransporte(const TRegistroD010& e);
    void escreverComunicacao(const TRegistroD010& e);
    // "(D-100) O Modelo do Documento ..." when the model is not found within the register's list of models.
    void checarModelo(const char* registro, const QString& COD_MOD, const char* modelos);
};

// The closing block: 9001, one 9900 per register type written, 9990 and 9999.
class TBloco_9 : public TVORaSPED {
public:
    // The sole register kept. The rest of the block is derived from the other blocks, so the
    // component writes it through escreverBloco9.
    TOpenBlocos Registro9001;
};

class TVORaSPEDPisCofins : public sped::TVORaSPEDComponente {
public:
    TVORaSPEDPisCofins();
    ~TVORaSPEDPisCofins() override;

    // An empty folder stays empty (and the next generation raises); any other gets a trailing
    // separator. A file name with a folder part also sets the folder.
    void SetPath(const QString& valor) override;
    // Stored as given; unlike the path, it is neither trimmed nor completed.
    void SetDelimitador(const QString& valor) { m_delimitador = valor; }
    void SetCurMascara(const QString& valor) { m_curMascara = valor; }

    // The order of these members matters: C++ builds them as declared, so Bloco_0 exists before
    // blocks C, F and M take a reference to it, and Bloco_C before EventsBloco_C binds to its
    // handlers.
    TBloco_0 Bloco_0;
    TBloco_A Bloco_A;
    TBloco_C Bloco_C {Bloco_0};
    TBloco_D Bloco_D;
    TBloco_F Bloco_F {Bloco_0};
    TBloco_I Bloco_I;
    TBloco_M Bloco_M {Bloco_0};
    TBloco_P Bloco_P;
    TBloco_1 Bloco_1;
    TBloco_9 Bloco_9;
    TEventsBloco_C EventsBloco_C {Bloco_C};

    // Needed before any WriteBloco is called directly; SaveFileTXT calls it by itself. For a large
    // block C: IniciaGeracao, fill some documents, WriteBloco_C(false), fill more and write again
    // as often as needed, then SaveFileTXT to write the rest.
    void IniciaGeracao();
    // Gives up a generation begun (a block written in portions): the file aside is removed and
    // the registers cleared; the target is left as it was.
    void CancelaGeracao();
    // A generation already open is continued, not restarted, and then ChecarValores is not run.
    void SaveFileTXT();
    // Clears the data but does not end an open generation; CancelaGeracao does both.
    void LimpaRegistros();
    void WriteBloco_0();
    void WriteBloco_A(bool FechaBloco = true);
    void WriteBloco_C(bool FechaBloco = true);
    // Takes no FechaBloco: the block is closed in the same call, so all its registers must be
    // filled before it or any later block is asked for.
    void WriteBloco_D();
    void WriteBloco_F();
    // Block I can also be written in portions, like A and C (FechaBloco false leaves it open).
    void WriteBloco_I(bool FechaBloco = true);
    void WriteBloco_M();
    // Writes nothing of block P when it is marked as having data but block 0 counted no 0145.
    void WriteBloco_P();
    void WriteBloco_1();
    void WriteBloco_9();

protected:
    QList<TVORaSPED*> blocos() override;
    [[noreturn]] void falha(const QString& mensagem) const override;
    // Brings the period of the component into the 0000 of block 0, which the base class does not
    // know.
    void periodoDoArquivo(const QDate& inicio, const QDate& fim) override;

private:
    // Run at construction and after each clearing, so a block counts as empty until the caller
    // raises its indicator again.
    void IniciaDados();
    // The nullable amounts of the blocks filled are checked before the file is started.
    void ChecarValores() const;
};

} // namespace quorel::spedpiscofins
