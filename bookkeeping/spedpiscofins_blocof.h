/*
 * Models block F as a tree of plain structs and declares the class that fills it and writes it
 * out. The root is F001; an establishment (F010) under it owns a list for each kind of register it
 * can carry, and detail and process registers sit inside their parent. Callers get a register by
 * reference from the New methods and set its fields directly, so the structs check nothing
 * themselves. Register pairs that differ in a few fields share a base struct. The class reads
 * block 0 through a reference, so that object has to live at least as long as this one.
 */
#pragma once
// Block F of the EFD-Contribuições file, per establishment: the operations that are not
// documents of blocks A, C and D (F100), credits on fixed assets (F120, F130), the credit on
// opening stock (F150), real-estate activity (F200 to F211), revenue of companies on presumed
// profit by cash or accrual (F500 to F569), withholdings (F600), other deductions (F700) and
// credits of merger, split-off or incorporation (F800), with their process references.
#include "bookkeeping/spedpiscofins_codigos.h"
#include "base/listadona.h"

#include <QDate>
#include <QString>

namespace quorel::spedpiscofins {

// A forward declaration is enough because this header holds block 0 by reference; code that reads
// its members has to include the full definition.
class TBloco_0;

// The nature of the revenue withheld (F600); the values are the layout's own digits.
enum class TVORaIndNatRec : quint8 {
    // The values are fixed by hand and jump from 1 to 9, so they can be turned into their digit by
    // a cast but cannot serve as positions in a table of three entries.
    inrNaoCumulativa = 0,
    inrCumulativa = 1,
    inrNenhum = 9
};

// The process reference of every register of this block (F111, F129, F139, F211, F509, F519,
// F559, F569).
using TRegistroF111 = TRegistroProcesso;
using TRegistroF129 = TRegistroF111;
using TRegistroF139 = TRegistroF111;
using TRegistroF211 = TRegistroF111;
using TRegistroF509 = TRegistroF111;
using TRegistroF519 = TRegistroF111;
using TRegistroF559 = TRegistroF111;
using TRegistroF569 = TRegistroF111;

// PIS and COFINS have their own CST, base, rate and amount, and nothing here keeps the two sides
// in step: a caller who sets one must set the other. A register left untouched already carries the
// first operation kind and the normal-rate CST, while DT_OPER starts as a null QDate.
struct TRegistroF100 {
    TVORaIndTpOperacaoReceita IND_OPER = TVORaIndTpOperacaoReceita::indRepCustosDespesasEncargos;
    QString COD_PART, COD_ITEM;
    QDate DT_OPER;
    Currency VL_OPER;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    TVORaIndOrigCred IND_ORIG_CRED = TVORaIndOrigCred::opcMercadoInterno;
    QString COD_CTA, COD_CCUS, DESC_DOC_OPER;
    // The process aliases are one and the same type, so the compiler will not notice an F129 put
    // where an F111 is meant; the list a process is appended to decides which register it becomes.
    TListaDona<TRegistroF111> RegistroF111;
};
// F120 (depreciation) and F130 (acquisition) of a fixed asset share the asset and its PIS and
// COFINS.
struct TCamposBem {
    // Starts at the empty value, unlike the other indicators of the asset, which begin with a real
    // code; a caller claiming a credit has to choose the nature.
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    TVORaIdentBemImob IDENT_BEM_IMOB = TVORaIdentBemImob::iocEdificacoesBenfeitorias;
    TVORaIndOrigCred IND_ORIG_CRED = TVORaIndOrigCred::opcMercadoInterno;
    TVORaIndUtilBemImob IND_UTIL_BEM_IMOB = TVORaIndUtilBemImob::ubiProducaoBensDestinadosVenda;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_CTA, COD_CCUS, DESC_BEM_IMOB;
};
struct TRegistroF120 : TCamposBem {
    // PARC_OPER_NAO_BC_CRED is repeated in F120 and F130 rather than moved to the base, where only
    // what both use under the same role after their own amounts is kept.
    Currency VL_OPER_DEP, PARC_OPER_NAO_BC_CRED;
    TListaDona<TRegistroF129> RegistroF129;
};
struct TRegistroF130 : TCamposBem {
    // Held as text, not as a QDate, because it names a month without a day; the struct does not
    // check its form.
    QString MES_OPER_AQUIS;
    Currency VL_OPER_AQUIS, PARC_OPER_NAO_BC_CRED, VL_BC_CRED;
    TVORaIndNrParc IND_NR_PARC = TVORaIndNrParc::inrIntegral;
    TListaDona<TRegistroF139> RegistroF139;
};
struct TRegistroF150 {
    TVORaNatBcCred NAT_BC_CRED = TVORaNatBcCred::bccVazio;
    // There is one set of base values for both tributes: the PIS and COFINS rates below have no
    // base of their own, so a change here affects both credits.
    Currency VL_TOT_EST, EST_IMP, VL_BC_EST, VL_BC_MEN_EST;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency ALIQ_PIS, VL_CRED_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency ALIQ_COFINS, VL_CRED_COFINS;
    QString DESC_EST, COD_CTA;
};
struct TRegistroF205 {
    // The incurred cost and its base are common to the two tributes, whereas each tribute tracks
    // its own accumulated, earlier, current and future credit.
    Currency VL_CUS_INC_ACUM_ANT, VL_CUS_INC_PER_ESC, VL_CUS_INC_ACUM, VL_EXC_BC_CUS_INC_ACUM, VL_BC_CUS_INC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency ALIQ_PIS, VL_CRED_PIS_ACUM, VL_CRED_PIS_DESC_ANT, VL_CRED_PIS_DESC, VL_CRED_PIS_DESC_FUT;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency ALIQ_COFINS, VL_CRED_COFINS_ACUM, VL_CRED_COFINS_DESC_ANT, VL_CRED_COFINS_DESC, VL_CRED_COFINS_DESC_FUT;
};
struct TRegistroF210 {
    Currency VL_CUS_ORC, VL_EXC, VL_CUS_ORC_AJU, VL_BC_CRED;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency ALIQ_PIS, VL_CRED_PIS_UTIL;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency ALIQ_COFINS, VL_CRED_COFINS_UTIL;
};
struct TRegistroF200 {
    // The indicators of this register are plain text, unlike the enums used elsewhere in the
    // block, so the caller supplies the code itself and a wrong one compiles.
    QString IND_OPER, UNID_IMOB, IDENT_EMP, DESC_UNID_IMOB, NUM_CONT, CPF_CNPJ_ADQU;
    QDate DT_OPER;
    Currency VL_TOT_VEND, VL_REC_ACUM, VL_TOT_REC;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_BC_COFINS, ALIQ_COFINS, VL_COFINS, PERC_REC_RECEB;
    QString IND_NAT_EMP, INF_COMP;
    // Held by value, so it comes into being with its F200 and has no absent state; fields never
    // set keep their defaults.
    TRegistroF205 RegistroF205; // always present: one per real-estate unit
    TListaDona<TRegistroF210> RegistroF210;
    TListaDona<TRegistroF211> RegistroF211;
};
// F500 and F550 (presumed profit, cash and accrual basis) share their line after the revenue,
// which is VL_REC_CAIXA in one and VL_REC_COMP in the other.
struct TCamposF500 {
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    Currency VL_DESC_PIS, VL_BC_PIS, ALIQ_PIS, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_DESC_COFINS, VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    QString COD_MOD;
    // Zero means that no CFOP was given, since the number has no other way to be empty.
    int CFOP = 0;
    QString COD_CTA, INFO_COMPL;
};
struct TRegistroF500 : TCamposF500 {
    Currency VL_REC_CAIXA;
    TListaDona<TRegistroF509> RegistroF509;
};
struct TRegistroF550 : TCamposF500 {
    Currency VL_REC_COMP;
    TListaDona<TRegistroF559> RegistroF559;
};
// F510 and F560: the same by unit of product.
struct TCamposF510 {
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    // The base is a quantity and the rate is per unit, yet both are Currency like the amounts
    // beside them; the compiler cannot catch a quantity assigned to an amount.
    Currency VL_DESC_PIS, QUANT_BC_PIS, ALIQ_PIS_QUANT, VL_PIS;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    Currency VL_DESC_COFINS, QUANT_BC_COFINS, ALIQ_COFINS_QUANT, VL_COFINS;
    QString COD_MOD;
    int CFOP = 0;
    QString COD_CTA, INFO_COMPL;
};
struct TRegistroF510 : TCamposF510 {
    Currency VL_REC_CAIXA;
    TListaDona<TRegistroF519> RegistroF519;
};
struct TRegistroF560 : TCamposF510 {
    Currency VL_REC_COMP;
    TListaDona<TRegistroF569> RegistroF569;
};
// Hangs directly under the establishment, beside F500 and F510 and not inside them, so no link to
// a particular revenue register is kept here.
struct TRegistroF525 {
    Currency VL_REC;
    TVORaInd_Rec IND_REC = TVORaInd_Rec::crCliente;
    QString CNPJ_CPF, NUM_DOC, COD_ITEM;
    Currency VL_REC_DET;
    TVORaCstPis CST_PIS = TVORaCstPis::stpisValorAliquotaNormal;
    TVORaCstCofins CST_COFINS = TVORaCstCofins::stcofinsValorAliquotaNormal;
    QString INFO_COMPL, COD_CTA;
};
struct TRegistroF600 {
    TVORaIndNatRetFonte IND_NAT_RET = TVORaIndNatRetFonte::indRetOrgAutarquiasFundFederais;
    QDate DT_RET;
    Currency VL_BC_RET, VL_RET;
    QString COD_REC;
    TVORaIndNatRec IND_NAT_REC = TVORaIndNatRec::inrNaoCumulativa;
    QString CNPJ;
    Currency VL_RET_PIS, VL_RET_COFINS;
    QString IND_DEC;
};
struct TRegistroF700 {
    TVORaIndOrigemDiversas IND_ORI_DED = TVORaIndOrigemDiversas::indCredPreMed;
    TVORaIndNatDeducao IND_NAT_DED = TVORaIndNatDeducao::indNaoAcumulativa;
    // One operation base serves both deductions, which are otherwise given separately.
    Currency VL_DED_PIS, VL_DED_COFINS, VL_BC_OPER;
    QString CNPJ, INF_COMP;
};
struct TRegistroF800 {
    QString IND_NAT_EVEN;
    QDate DT_EVEN;
    QString CNPJ_SUCED, PA_CONT_CRED;
    TVORaCodCred COD_CRED = TVORaCodCred::ccRTMIAliqBasica;
    Currency VL_CRED_PIS, VL_CRED_COFINS, PER_CRED_CIS;
};
struct TRegistroF010 {
    QString CNPJ;
    TListaDona<TRegistroF100> RegistroF100;
    TListaDona<TRegistroF120> RegistroF120;
    TListaDona<TRegistroF130> RegistroF130;
    TListaDona<TRegistroF150> RegistroF150;
    TListaDona<TRegistroF200> RegistroF200;
    TListaDona<TRegistroF500> RegistroF500;
    TListaDona<TRegistroF510> RegistroF510;
    TListaDona<TRegistroF525> RegistroF525;
    TListaDona<TRegistroF550> RegistroF550;
    TListaDona<TRegistroF560> RegistroF560;
    TListaDona<TRegistroF600> RegistroF600;
    TListaDona<TRegistroF700> RegistroF700;
    TListaDona<TRegistroF800> RegistroF800;
};
// The movement indicator comes from TOpenBlocos; this struct adds just the establishments.
struct TRegistroF001 : TOpenBlocos {
    TListaDona<TRegistroF010> RegistroF010;
};

class TBloco_F : public sped::TVORaSPED {
public:
    // Marked explicit so that a block 0 is never turned into a block F by accident. The reference
    // member also means that a block F cannot be assigned to another.
    explicit TBloco_F(const TBloco_0& bloco0)
        : m_bloco0(bloco0)
    {
    }
    TRegistroF001 RegistroF001;

    // Returns the one root that already exists: despite its name it neither adds nor resets
    // anything, so calling it again keeps what was filled.
    TRegistroF001& RegistroF001New() { return RegistroF001; }
    TRegistroF010& RegistroF010New() { return RegistroF001.RegistroF010.New(); }
    TRegistroF100& RegistroF100New();
    TRegistroF111& RegistroF111New();
    TRegistroF120& RegistroF120New();
    TRegistroF129& RegistroF129New();
    TRegistroF130& RegistroF130New();
    TRegistroF139& RegistroF139New();
    TRegistroF150& RegistroF150New();
    TRegistroF200& RegistroF200New();
    TRegistroF205& RegistroF205New(); // the single F205 of the last F200
    TRegistroF210& RegistroF210New();
    TRegistroF211& RegistroF211New();
    TRegistroF500& RegistroF500New();
    TRegistroF509& RegistroF509New();
    TRegistroF510& RegistroF510New();
    TRegistroF519& RegistroF519New();
    TRegistroF525& RegistroF525New();
    TRegistroF550& RegistroF550New();
    TRegistroF559& RegistroF559New();
    TRegistroF560& RegistroF560New();
    TRegistroF569& RegistroF569New();
    TRegistroF600& RegistroF600New();
    TRegistroF700& RegistroF700New();
    TRegistroF800& RegistroF800New();

    void WriteRegistroF001();
    void WriteRegistroF990();
    void LimpaRegistros() override;

private:
    TRegistroF010& ultimoF010(const char* filho);
    void escreverF010(const TRegistroF010& e);
    void escreverImobiliaria(const TRegistroF010& e);
    void escreverPresumido(const TRegistroF010& e);
    // One writer can serve every process list because their aliases name one type; the register's
    // code therefore has to be passed along.
    void escreverProcessos(const TListaDona<TRegistroF111>& lista, const char* registro);
    const TBloco_0& m_bloco0;
};

} // namespace quorel::spedpiscofins
