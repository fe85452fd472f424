// EFD-Contribuições, the assessment side and the remaining blocks: F (other operations, asset
// credits, presumed profit), I (financial institutions, in portions), M (PIS/Pasep and COFINS
// assessment), P (contribution on gross revenue) and 1 (complementary information). Each block
// is compared with its lines built by hand; every file written goes through the
// register-by-register checker.
#include "bookkeeping/spedpiscofins.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/spedpiscofins_teste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::spedpiscofins;
using namespace quorel::testes;

namespace {

// Takes the register code out of each line. A line starts with a bar, so section 0 is the empty
// text before it and section 1 is the code: "|F010|11222333000181|" gives "F010". The order of the
// file is kept, which lets a test compare the positions of two registers.
QStringList registrosDe(const QStringList& linhas)
{
    QStringList r;
    for (const QString& l : linhas)
        r << l.section(u'|', 1, 1);
    return r;
}

// A month with blocks 0 and C only (block C holds its establishment and no document).
void mes(TVORaSPEDPisCofins& s, const QDate& inicio = QDate(2023, 3, 1))
{
    // The establishment read by index 0 on the next line has to exist already, so minimo must run
    // first. Clearing the C100 list afterwards drops the documents and leaves the establishment in
    // place.
    minimo(s, inicio);
    s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100.Clear();
}

// Fourteen digits, the full width of the field, so it comes out in the expected lines exactly as
// written here. The padding and cutting of other lengths is tested with separate values.
const QString kCnpj = QStringLiteral("11222333000181");

// Fills block F with one of nearly each register. A New hangs the register under the parent
// created last, so the order of the calls is the tree: F111 has to follow F100, F129 its F120 and
// F211 its F210. Moving a child call up makes it raise the missing parent message. The expected
// lines of the first test follow these values, so a change here has to be made there too.
void outrasOperacoes(TVORaSPEDPisCofins& s)
{
    TBloco_F& f = s.Bloco_F;
    f.RegistroF001New().IND_MOV = TVORaIndMov::imComDados;
    f.RegistroF010New().CNPJ = kCnpj;
    // New returns a reference to the register kept inside the block, so the assignments below fill
    // the stored one. The two CST fields are left alone and the expected line has 01 in both: an
    // unassigned CST goes out as the first code, not as an empty field.
    TRegistroF100& a = f.RegistroF100New();
    a.IND_OPER = TVORaIndTpOperacaoReceita::indRepReceitaAuferida;
    a.COD_PART = QStringLiteral("F1");
    a.COD_ITEM = QStringLiteral("001");
    a.DT_OPER = QDate(2023, 3, 10);
    a.VL_OPER = a.VL_BC_PIS = a.VL_BC_COFINS = dec("1000");
    a.ALIQ_PIS = dec("1.65");
    a.VL_PIS = dec("16.5");
    a.ALIQ_COFINS = dec("7.6");
    a.VL_COFINS = dec("76");
    a.COD_CTA = QStringLiteral("3.1");
    a.DESC_DOC_OPER = QStringLiteral("ALUGUEL");
    // The origin of the process is not assigned and comes out as 1. The other process registers of
    // this block name their origin, except F509, which relies on the same default.
    f.RegistroF111New().NUM_PROC = QStringLiteral("P1");
    TRegistroF120& d = f.RegistroF120New();
    d.NAT_BC_CRED = TVORaNatBcCred::bccMaqCredDepreciacao;
    d.IDENT_BEM_IMOB = TVORaIdentBemImob::iocMaquinas;
    // The contribution is base times percentage: 500 at 1.65% is 8.25 and 500 at 7.6% is 38. The
    // amounts are typed in, not computed by the component, so a new base needs new amounts by
    // hand.
    d.VL_OPER_DEP = d.VL_BC_PIS = d.VL_BC_COFINS = dec("500");
    d.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    d.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    d.ALIQ_PIS = dec("1.65");
    d.VL_PIS = dec("8.25");
    d.ALIQ_COFINS = dec("7.6");
    d.VL_COFINS = dec("38");
    d.DESC_BEM_IMOB = QStringLiteral("TORNO");
    f.RegistroF129New() = {QStringLiteral("P2"), TVORaOrigemProcesso::opOutros};
    TRegistroF130& q = f.RegistroF130New();
    q.NAT_BC_CRED = TVORaNatBcCred::bccMaqCredAquisicao;
    q.IDENT_BEM_IMOB = TVORaIdentBemImob::iocVeiculos;
    q.IND_ORIG_CRED = TVORaIndOrigCred::opcImportacao;
    q.IND_UTIL_BEM_IMOB = TVORaIndUtilBemImob::ubiOutros;
    q.MES_OPER_AQUIS = QStringLiteral("012023");
    // An acquisition of 1200 credited over 12 months gives a monthly base of 100, and 100 at 1.65%
    // and 7.6% gives 1.65 and 7.60. That is why the rate and the amount can share one assignment
    // below.
    q.VL_OPER_AQUIS = q.VL_BC_CRED = dec("1200");
    q.IND_NR_PARC = TVORaIndNrParc::inr12Meses;
    q.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    q.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    q.VL_BC_PIS = q.VL_BC_COFINS = dec("100");
    q.ALIQ_PIS = q.VL_PIS = dec("1.65");
    q.ALIQ_COFINS = q.VL_COFINS = dec("7.6");
    q.DESC_BEM_IMOB = QStringLiteral("CAMINHAO");
    f.RegistroF139New() = {QStringLiteral("P12"), TVORaOrigemProcesso::opJusticaFederal};
    TRegistroF150& e = f.RegistroF150New();
    e.NAT_BC_CRED = TVORaNatBcCred::bccEstoqueAberturaBens;
    // The opening stock is credited in twelfths: 3000 / 12 = 250 a month. At 0.65% that is 1.625,
    // entered already rounded as 1.63, and at 3% it is 7.50.
    e.VL_TOT_EST = e.VL_BC_EST = dec("3000");
    e.VL_BC_MEN_EST = dec("250");
    e.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    e.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    e.ALIQ_PIS = dec("0.65");
    e.VL_CRED_PIS = dec("1.63");
    e.ALIQ_COFINS = dec("3");
    e.VL_CRED_COFINS = dec("7.5");
    e.DESC_EST = QStringLiteral("ESTOQUE");
    // The sale is 200000 and 50000 of it was received, hence the 25 in PERC_REC_RECEB; the bases
    // are the amount received, so 50000 at 1.65% is 825 and at 7.6% is 3800. No F205 is created
    // here, yet the expected block has one made of zeros right after the F200.
    TRegistroF200& i = f.RegistroF200New();
    i.IND_OPER = i.UNID_IMOB = QStringLiteral("01");
    i.IDENT_EMP = QStringLiteral("ED1");
    i.DESC_UNID_IMOB = QStringLiteral("APTO 1");
    i.NUM_CONT = QStringLiteral("C1");
    i.CPF_CNPJ_ADQU = QStringLiteral("12345678909");
    i.DT_OPER = QDate(2023, 3, 15);
    i.VL_TOT_VEND = dec("200000");
    i.VL_TOT_REC = i.VL_BC_PIS = i.VL_BC_COFINS = dec("50000");
    i.ALIQ_PIS = dec("1.65");
    i.VL_PIS = dec("825");
    i.ALIQ_COFINS = dec("7.6");
    i.VL_COFINS = dec("3800");
    i.PERC_REC_RECEB = dec("25");
    i.IND_NAT_EMP = QStringLiteral("1");
    TRegistroF210& o = f.RegistroF210New();
    o.VL_CUS_ORC = o.VL_CUS_ORC_AJU = o.VL_BC_CRED = dec("1000");
    o.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    o.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    o.ALIQ_PIS = dec("1.65");
    o.VL_CRED_PIS_UTIL = dec("16.5");
    o.ALIQ_COFINS = dec("7.6");
    o.VL_CRED_COFINS_UTIL = dec("76");
    f.RegistroF211New() = {QStringLiteral("P3"), TVORaOrigemProcesso::opSecexRFB};
    TRegistroF500& c = f.RegistroF500New();
    c.VL_REC_CAIXA = c.VL_BC_PIS = c.VL_BC_COFINS = dec("800");
    c.ALIQ_PIS = dec("0.65");
    c.VL_PIS = dec("5.2");
    c.ALIQ_COFINS = dec("3");
    c.VL_COFINS = dec("24");
    c.COD_MOD = QStringLiteral("55");
    // An assigned CFOP is written in its four digits. F510 below leaves its CFOP at zero and gets
    // 0000, while F500 with zero gets an empty field; the table of cases checks both.
    c.CFOP = 5102;
    f.RegistroF509New().NUM_PROC = QStringLiteral("P4");
    // Here the contribution comes from a quantity and a value per unit, not from a percentage: 50
    // units at 0.10 give 5.00 and at 0.50 give 25.00. F560 further down does the same with 12.5
    // units, giving 1.25 and 6.25, but writes its quantity with three decimals where F510 uses
    // two.
    TRegistroF510& u = f.RegistroF510New();
    u.VL_REC_CAIXA = dec("100");
    u.CST_PIS = TVORaCstPis::stpisQtdeAliquotaUnidade;
    u.CST_COFINS = TVORaCstCofins::stcofinsQtdeAliquotaUnidade;
    u.QUANT_BC_PIS = u.QUANT_BC_COFINS = dec("50");
    u.ALIQ_PIS_QUANT = dec("0.1");
    u.VL_PIS = dec("5");
    u.ALIQ_COFINS_QUANT = dec("0.5");
    u.VL_COFINS = dec("25");
    f.RegistroF519New() = {QStringLiteral("P5"), TVORaOrigemProcesso::opOutros};
    TRegistroF525& r = f.RegistroF525New();
    r.VL_REC = r.VL_REC_DET = dec("800");
    r.IND_REC = TVORaInd_Rec::crDocumentoFiscal;
    r.CNPJ_CPF = QStringLiteral("12345678909");
    r.NUM_DOC = QStringLiteral("10");
    TRegistroF550& k = f.RegistroF550New();
    k.VL_REC_COMP = k.VL_BC_PIS = k.VL_BC_COFINS = dec("300");
    k.ALIQ_PIS = dec("0.65");
    k.VL_PIS = dec("1.95");
    k.ALIQ_COFINS = dec("3");
    k.VL_COFINS = dec("9");
    // The number is shorter than the field on purpose: the process registers under F500, F510,
    // F550 and F560 are filled with zeros on the left to 20 characters, so "123" becomes seventeen
    // zeros and 123. F111, F129, F139 and F211 keep the number as it is. In this register opNenhum
    // is written as 0.
    f.RegistroF559New() = {QStringLiteral("123"), TVORaOrigemProcesso::opNenhum};
    TRegistroF560& n = f.RegistroF560New();
    n.VL_REC_COMP = dec("60");
    n.CST_PIS = TVORaCstPis::stpisQtdeAliquotaUnidade;
    n.CST_COFINS = TVORaCstCofins::stcofinsQtdeAliquotaUnidade;
    n.QUANT_BC_PIS = n.QUANT_BC_COFINS = dec("12.5");
    n.ALIQ_PIS_QUANT = dec("0.1");
    n.VL_PIS = dec("1.25");
    n.ALIQ_COFINS_QUANT = dec("0.5");
    n.VL_COFINS = dec("6.25");
    f.RegistroF569New() = {QStringLiteral("P6"), TVORaOrigemProcesso::opSecexRFB};
    TRegistroF600& w = f.RegistroF600New();
    w.IND_NAT_RET = TVORaIndNatRetFonte::indRetPesJuridicasDireitoPri;
    w.DT_RET = QDate(2023, 3, 20);
    w.VL_BC_RET = dec("1000");
    w.VL_RET = dec("15");
    w.COD_REC = QStringLiteral("5952");
    w.IND_NAT_REC = TVORaIndNatRec::inrCumulativa;
    w.CNPJ = QStringLiteral("76676436000167");
    w.VL_RET_PIS = dec("6.5");
    w.VL_RET_COFINS = dec("30");
    w.IND_DEC = QStringLiteral("0");
    TRegistroF700& x = f.RegistroF700New();
    x.IND_ORI_DED = TVORaIndOrigemDiversas::indOutrasDeducoes;
    x.IND_NAT_DED = TVORaIndNatDeducao::indAcumulativa;
    x.VL_DED_PIS = dec("10");
    x.VL_DED_COFINS = dec("46");
    x.INF_COMP = QStringLiteral("AJ");
    TRegistroF800& v = f.RegistroF800New();
    v.IND_NAT_EVEN = QStringLiteral("01");
    v.DT_EVEN = QDate(2023, 3, 1);
    v.CNPJ_SUCED = QStringLiteral("76676436000167");
    v.PA_CONT_CRED = QStringLiteral("022023");
    v.COD_CRED = TVORaCodCred::ccRTMIImportacao;
    v.VL_CRED_PIS = dec("10");
    v.VL_CRED_COFINS = dec("46");
    v.PER_CRED_CIS = dec("100");
}

void instituicaoFinanceira(TVORaSPEDPisCofins& s)
{
    TBloco_I& b = s.Bloco_I;
    b.RegistroI001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroI010& e = b.RegistroI010New();
    e.CNPJ = kCnpj;
    // A number in the field and two digits in the file: 1 is written 01. The texts of I200 below
    // are widened too, "4" to 04 and "101" to 00101.
    e.IND_ATIV = 1;
    TRegistroI100& r = b.RegistroI100New();
    r.VL_REC = 5000;
    r.VL_TOT_DED_GER = 100;
    // Revenue less the general deduction: 5000 - 100 = 4900, the base of both contributions. At
    // 0.65% it gives 31.85 and at 4% it gives 196.
    r.VL_BC_PIS = r.VL_BC_COFINS = 4900;
    r.ALIQ_PIS = 0.65;
    r.VL_PIS = 31.85;
    r.ALIQ_COFINS = 4;
    r.VL_COFINS = 196;
    b.RegistroI199New() = {QStringLiteral("P9"), TVORaOrigemProcesso::opNenhum};
    TRegistroI200& d = b.RegistroI200New();
    d.NUM_CAMPO = QStringLiteral("4");
    d.COD_DET = QStringLiteral("101");
    d.DET_VALOR = 100;
    d.COD_CTA = QStringLiteral("3.3");
    b.RegistroI299New().NUM_PROC = QStringLiteral("P10");
    TRegistroI300& c = b.RegistroI300New();
    c.COD_COMP = QStringLiteral("C1");
    c.DET_VALOR = 100;
    c.COD_CTA = QStringLiteral("3.3");
    b.RegistroI399New() = {QStringLiteral("P11"), TVORaOrigemProcesso::opSecexRFB};
}

// Fills the assessment block, PIS/Pasep from M100 to M410 and COFINS from M500 to M810. Some
// registers are left partly or wholly empty so that the expected lines show the difference between
// an amount written as 0,00 and a nullable one written as an empty field.
void apuracao(TVORaSPEDPisCofins& s)
{
    TBloco_M& m = s.Bloco_M;
    m.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroM100& c = m.RegistroM100New();
    c.COD_CRED = QStringLiteral("101");
    // The bases and rates given as doubles are nullable fields: unassigned they give an empty
    // field. The quantity and its rate are left out, which accounts for the two empty fields after
    // 1,6500 in the expected M100. The decimal amounts left out are written as 0,00.
    c.VL_BC_PIS = 1000.0;
    c.ALIQ_PIS = 1.65;
    c.VL_CRED = c.VL_CRED_DISP = dec("16.5");
    c.VL_CRED_DESC = 16.5;
    TRegistroM105& b = m.RegistroM105New();
    b.NAT_BC_CRED = TVORaNatBcCred::bccAqBensRevenda;
    b.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    b.VL_BC_PIS_TOT = b.VL_BC_PIS_NC = b.VL_BC_PIS = 1000.0;
    TRegistroM110& a = m.RegistroM110New();
    a.IND_AJ = TVORaIndAJ::indAjAcressimo;
    a.VL_AJ = dec("2");
    a.COD_AJ = TVORaCodAj::codAjEstorno;
    a.NUM_DOC = QStringLiteral("D1");
    a.DESCR_AJ = QStringLiteral("ESTORNO");
    a.DT_REF = QDate(2023, 3, 31);
    TRegistroM115& d = m.RegistroM115New();
    d.DET_VALOR_AJ = dec("2");
    d.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    // The base is worked back from the adjustment: 121.21 at 1.65% is 1.999965, the 2.00 adjusted.
    // M225 and M625 are built the same way, with 303.03 at 1.65% for 5.00 and 39.47 at 7.6% for
    // 3.00.
    d.DET_BC_CRED = dec("121.21");
    d.DET_ALIQ = dec("1.65");
    d.DT_OPER_AJ = QDate(2023, 3, 5);
    d.DESC_AJ = QStringLiteral("X");
    m.RegistroM115New().CST_PIS = TVORaCstPis::stpisNenhum; // no CST: an empty field
    TRegistroM200& t = m.RegistroM200New();
    t.VL_TOT_CONT_NC_PER = t.VL_CONT_NC_REC = t.VL_TOT_CONT_REC = dec("100");
    TRegistroM205& p = m.RegistroM205New();
    p.NUM_CAMPO = QStringLiteral("12");
    // Four digits that the writer widens to six, 006912. M605 does the same with 5856.
    p.COD_REC = QStringLiteral("6912");
    p.VL_DEBITO = dec("100");
    TRegistroM210& k = m.RegistroM210New();
    // 10000 at 1.65% gives the 165 contributed, and the COFINS register M610 repeats the base at
    // 7.6% for 760.
    k.VL_REC_BRT = k.VL_BC_CONT = k.VL_BC_CONT_AJUS = dec("10000");
    k.ALIQ_PIS = 1.65;
    k.VL_CONT_APUR = k.VL_CONT_PER = dec("165");
    k.VL_CONT_DIFER_ANT = 0.0; // assigned zero: written, unlike the unassigned VL_CONT_DIFER
    m.RegistroM211New().VL_BC_CONT = dec("1"); // not a cooperative: never written
    TRegistroM215& j = m.RegistroM215New();
    j.VL_AJ_BC = dec("50");
    j.DESCR_AJ_BC = QStringLiteral("CANCEL");
    j.DT_REF = QDate(2023, 3, 31);
    j.CNPJ = kCnpj;
    m.RegistroM220New().VL_AJ = dec("5");
    TRegistroM225& g = m.RegistroM225New();
    g.DET_VALOR_AJ = dec("5");
    g.DET_BC_CRED = dec("303.03");
    g.DET_ALIQ = dec("1.65");
    TRegistroM230& h = m.RegistroM230New();
    h.CNPJ = QStringLiteral("76676436000167");
    h.VL_VEND = dec("1000");
    h.VL_NAO_RECEB = dec("500");
    // The deferral follows what was not received: 500 at 1.65% is 8.25, and in M630 500 at 7.6% is
    // 38. M300 and M700 use the same two amounts as contributions deferred in an earlier period.
    h.VL_CONT_DIF = dec("8.25");
    h.COD_CRED = QStringLiteral("101");
    TRegistroM300& r = m.RegistroM300New();
    r.VL_CONT_APUR_DIFER = r.VL_CONT_DIFER_ANT = dec("8.25");
    r.PER_APUR = QStringLiteral("022023");
    r.DT_RECEB = QDate(2023, 3, 10);
    TRegistroM350& folha = m.RegistroM350New();
    // 20000 of payroll at 1% is 200. The total also decides whether the line exists: M350 goes out
    // when VL_TOT_FOL is above zero.
    folha.VL_TOT_FOL = folha.VL_TOT_BC = dec("20000");
    folha.ALIQ_PIS_FOL = dec("1");
    folha.VL_TOT_CONT_FOL = dec("200");
    TRegistroM400& n = m.RegistroM400New();
    n.CST_PIS = TVORaCstPis::stpisAliquotaZero;
    n.VL_TOT_REC = dec("500");
    n.COD_CTA = QStringLiteral("3.2");
    TRegistroM410& nd = m.RegistroM410New();
    nd.NAT_REC = QStringLiteral("101");
    nd.VL_REC = dec("500");
    nd.COD_CTA = QStringLiteral("3.2");

    TRegistroM500& cc = m.RegistroM500New();
    cc.COD_CRED = QStringLiteral("101");
    cc.VL_BC_COFINS = 1000.0;
    cc.ALIQ_COFINS = 7.6;
    cc.QUANT_BC_COFINS = 12.5;
    cc.VL_CRED = cc.VL_CRED_DISP = cc.SLD_CRED = dec("76");
    cc.VL_CRED_DIFER = dec("12.5");
    cc.IND_DESC_CRED = TVORaIndDescCred::idcParcial;
    TRegistroM505& cb = m.RegistroM505New();
    cb.NAT_BC_CRED = TVORaNatBcCred::bccEstoqueAberturaBens;
    cb.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    // A quantity keeps three decimals, so 3.5 is written 3,500. The three base amounts and the
    // quantity base beside it are not assigned and stay empty.
    cb.QUANT_BC_COFINS_TOT = 3.5;
    cb.DESC_CRED = QStringLiteral("D");
    TRegistroM510& ca = m.RegistroM510New();
    ca.VL_AJ = dec("1");
    ca.COD_AJ = TVORaCodAj::codAjLegTributaria;
    TRegistroM515& cd = m.RegistroM515New();
    cd.DET_VALOR_AJ = dec("1");
    cd.CST_COFINS = TVORaCstCofins::stcofinsNenhum;
    m.RegistroM600New(); // nothing filled: a line of zeros all the same
    TRegistroM605& cp = m.RegistroM605New();
    cp.NUM_CAMPO = QStringLiteral("12");
    cp.COD_REC = QStringLiteral("5856");
    cp.VL_DEBITO = dec("760");
    TRegistroM610& ck = m.RegistroM610New();
    ck.VL_REC_BRT = ck.VL_BC_CONT = ck.VL_BC_CONT_AJUS = dec("10000");
    ck.ALIQ_COFINS = 7.6;
    ck.VL_CONT_APUR = ck.VL_CONT_PER = dec("760");
    auto& cj = m.RegistroM615New();
    cj.VL_AJ_BC = dec("20");
    cj.DESCR_AJ_BC = QStringLiteral("DEVOL");
    m.RegistroM620New().VL_AJ = dec("3");
    auto& cu = m.RegistroM625New();
    cu.DET_VALOR_AJ = dec("3");
    cu.DET_BC_CRED = dec("39.47");
    cu.DET_ALIQ = dec("7.6");
    TRegistroM630& ch = m.RegistroM630New();
    ch.CNPJ = QStringLiteral("76676436000167");
    ch.VL_VEND = dec("1000");
    ch.VL_NAO_RECEB = dec("500");
    ch.VL_CONT_DIF = dec("38");
    ch.COD_CRED = QStringLiteral("101");
    TRegistroM700& cr = m.RegistroM700New();
    cr.COD_CONT = TVORaCodCont::ccAcumAliqBasica;
    cr.VL_CONT_APUR_DIFER = cr.VL_CONT_DIFER_ANT = dec("38");
    cr.NAT_CRED_DESC = TVORaNatCredDesc::ncdPresAgroindustria;
    cr.PER_APUR = QStringLiteral("022023");
    TRegistroM800& cn = m.RegistroM800New();
    cn.CST_COFINS = TVORaCstCofins::stcofinsAliquotaZero;
    cn.VL_TOT_REC = dec("500");
    cn.COD_CTA = QStringLiteral("3.2");
    TRegistroM810& cnd = m.RegistroM810New();
    cnd.NAT_REC = QStringLiteral("101");
    cnd.VL_REC = dec("500");
    cnd.COD_CTA = QStringLiteral("3.2");
}

// Fills block P, the contribution on gross revenue, and the 0145 register of block 0. The order of
// the calls differs from the order in the file on purpose, to show that the writer goes by the
// tree and not by the order of creation.
void receitaBruta(TVORaSPEDPisCofins& s)
{
    s.Bloco_0.Registro0145New().COD_INC_TRIB = QStringLiteral("1");
    TBloco_P& p = s.Bloco_P;
    p.RegistroP001New().IND_MOV = TVORaIndMov::imComDados;
    // A consolidation filled before any establishment still comes after them all.
    TRegistroP200& c = p.RegistroP200New();
    c.PER_REF = QStringLiteral("032023");
    c.VL_TOT_CONT_APU = c.VL_TOT_CONT_DEV = dec("120");
    c.COD_REC = QStringLiteral("2985");
    // Both P210 go under the P200 created above, in the order of creation. The first has its
    // optional fields empty, the second has them filled, so both shapes of the line are covered.
    TRegistroP210& a = p.RegistroP210New();
    a.IND_AJ = QStringLiteral("0");
    a.VL_AJ = dec("1");
    a.COD_AJ = QStringLiteral("01");
    TRegistroP210& b = p.RegistroP210New();
    b.IND_AJ = QStringLiteral("1");
    b.VL_AJ = dec("2");
    b.COD_AJ = QStringLiteral("02");
    b.NUM_DOC = QStringLiteral("N");
    b.DESCR_AJ = QStringLiteral("D");
    b.DT_REF = QDate(2023, 3, 31);
    TRegistroP010& e = p.RegistroP010New();
    e.REG = QStringLiteral("XXXX"); // the code written is the register's own
    e.CNPJ = kCnpj;
    TRegistroP100& r = p.RegistroP100New();
    r.DT_INI = QDate(2023, 3, 1);
    r.DT_FIM = QDate(2023, 3, 31);
    r.VL_REC_TOT_EST = dec("10000");
    r.COD_ATIV_ECON = QStringLiteral("47113");
    // 8000 at 1.5% is 120, the amount that the consolidation in P200 carries as contribution due.
    r.VL_REC_ATIV_ESTAB = r.VL_BC_CONT = dec("8000");
    r.ALIQ_CONT = dec("1.5");
    r.VL_CONT_APU = dec("120");
    TRegistroP110& d = p.RegistroP110New();
    d.NUM_CAMPO = QStringLiteral("09");
    d.COD_DET = QStringLiteral("D1");
    d.DET_VALOR = dec("10");
    TRegistroP199& j = p.RegistroP199New();
    j.NUM_PROC = QStringLiteral("P7");
    j.IND_PROC = QStringLiteral("1");
}

// Fills block 1 with the PIS/Pasep registers and their COFINS counterparts, plus the single
// registers 1800 and 1900. Codes and periods are integers in several of them, so the expected
// lines also check the padding: 1 becomes 01 and 22023 becomes 022023.
void complementares(TVORaSPEDPisCofins& s)
{
    TBloco_1& b = s.Bloco_1;
    b.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistro1010& j = b.Registro1010New();
    j.NUM_PROC = QStringLiteral("PJ1");
    j.ID_SEC_JUD = QStringLiteral("SJ");
    j.ID_VARA = QStringLiteral("V1");
    j.IND_NAT_ACAO = 1;
    j.DESC_DEC_JUD = QStringLiteral("DEC");
    j.DT_SENT_JUD = QDate(2023, 1, 10);
    TRegistro1011& o = b.Registro1011New();
    o.REG_REF = QStringLiteral("C170");
    o.CHAVE_DOC = QStringLiteral("K");
    o.COD_PART = QStringLiteral("F1");
    o.COD_ITEM = QStringLiteral("001");
    o.DT_OPER = QDate(2023, 3, 2);
    o.VL_OPER = dec("100");
    o.CST_PIS = o.CST_COFINS = 1;
    o.ALIQ_PIS = 1.65; // base left unassigned: an empty field
    o.VL_PIS = 1.65;
    o.VL_BC_COFINS = 100.0;
    o.ALIQ_COFINS = 7.6;
    o.VL_COFINS = 7.6;
    TRegistro1020& a = b.Registro1020New();
    a.NUM_PROC = QStringLiteral("PA1");
    a.IND_NAT_ACAO = 2;
    a.DT_DEC_ADM = QDate(2023, 2, 1);
    TRegistro1050& aj = b.Registro1050New();
    aj.DT_REF = QDate(2023, 3, 31);
    aj.IND_AJ_BC = TVORaTabCodAjBaseCalcContrib::tcaICMSaRecolher;
    // Twelve digits, so the writer has to complete it: 00222333000181 in the file.
    aj.CNPJ = QStringLiteral("222333000181");
    aj.VL_AJ_TOT = aj.VL_AJ_CST01 = dec("10");
    aj.IND_APROP = TVORaIndicadorApropAjuste::iaaUnicaPISPasep;
    TRegistro1100& c = b.Registro1100New();
    c.PER_APU_CRED = 22023; // five digits: padded to six
    c.ORIG_CRED = 1;
    c.COD_CRED = 101;
    c.VL_CRED_APU = c.SLD_CRED_FIM = dec("50");
    TRegistro1101& x = b.Registro1101New();
    x.COD_PART = QStringLiteral("F1");
    // 300 at 1.65% gives 4.95. The CST is an integer in this register, and 53 is one of the values
    // that make the writer send out the 1102 below.
    x.COD_ITEM = QStringLiteral("001");
    x.COD_MOD = QStringLiteral("55");
    x.SER = QStringLiteral("1");
    x.NUM_DOC = 77;
    x.DT_OPER = QDate(2023, 2, 10);
    x.VL_OPER = x.VL_BC_PIS = dec("300");
    x.CFOP = 1102;
    x.NAT_BC_CRED = QStringLiteral("01");
    x.CST_PIS = 53;
    x.ALIQ_PIS = dec("1.65");
    x.VL_PIS = dec("4.95");
    x.PER_ESCRIT = 22023;
    b.Registro1102New().VL_CRED_PIS_TRIB_MI = 2.5;
    // This second 1101 becomes the parent of the next 1102. Both 1101 are written, and the 1102
    // holding 9.0 is dropped together with its count, which the count line "|9900|1102|1|"
    // confirms.
    b.Registro1101New().CST_PIS = 52; // no 1102 for this CST, whatever it holds
    b.Registro1102New().VL_CRED_PIS_EXP = 9.0;
    TRegistro1200& ant = b.Registro1200New();
    ant.PER_APUR_ANT = 22023;
    ant.NAT_CONT_REC = QStringLiteral("01");
    ant.VL_CONT_APUR = ant.VL_CONT_DEV = dec("100");
    ant.DT_RECOL = QDate(2023, 3, 25);
    TRegistro1210& dif = b.Registro1210New();
    dif.CNPJ = kCnpj;
    dif.VL_OPER = dif.VL_BC_PIS = dec("100");
    dif.ALIQ_PIS = dif.VL_PIS = dec("1.65");
    TRegistro1220& u = b.Registro1220New();
    u.PER_APU_CRED = 12023;
    u.ORIG_CRED = 1;
    u.COD_CRED = 201;
    u.VL_CRED = dec("10");
    TRegistro1300& ret = b.Registro1300New();
    ret.IND_NAT_RET = 3;
    ret.PR_REC_RET = 22023;
    ret.VL_RET_APU = dec("10");
    // The balance is what was withheld less what was deducted: 10 - 5 = 5. The COFINS register
    // 1700 has 46 - 23 = 23.
    ret.VL_RET_DED = ret.SLD_RET = dec("5");
    TRegistro1500& cc = b.Registro1500New();
    cc.PER_APU_CRED = 22023;
    cc.ORIG_CRED = 1;
    cc.COD_CRED = 101;
    // CST 66 is the upper end of the second range that brings the detail register, so the empty
    // 1502 created next is written, with its three fields blank.
    b.Registro1501New().CST_COFINS = 66;
    b.Registro1502New(); // never assigned: three empty fields
    b.Registro1600New();
    TRegistro1610& cd = b.Registro1610New();
    cd.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    cd.VL_OPER = cd.VL_BC_COFINS = dec("100");
    cd.ALIQ_COFINS = cd.VL_COFINS = dec("7.6");
    auto& cu = b.Registro1620New();
    cu.PER_APU_CRED = 12023;
    cu.ORIG_CRED = 1;
    cu.COD_CRED = 301;
    cu.VL_CRED = dec("7.6");
    auto& rc = b.Registro1700New();
    rc.IND_NAT_RET = 3;
    rc.PR_REC_RET = 22023;
    rc.VL_RET_APU = dec("46");
    rc.VL_RET_DED = rc.SLD_RET = dec("23");
    TRegistro1800& im = b.Registro1800New();
    im.INC_IMOB = QStringLiteral("I1");
    im.REC_RECEB_RET = im.BC_RET = dec("1000");
    im.ALIQ_RET = dec("4");
    im.VL_REC_UNI = dec("40");
    im.DT_REC_UNI = QDate(2023, 3, 20);
    im.COD_REC = QStringLiteral("4095");
    // In this register opNenhum comes out as an empty field, unlike F559 and I199, where it is
    // written as 0.
    b.Registro1809New() = {QStringLiteral("P8"), TVORaOrigemProcesso::opNenhum};
    TRegistro1900& p = b.Registro1900New();
    p.CNPJ = kCnpj;
    p.COD_MOD = QStringLiteral("65");
    p.SER = QStringLiteral("1");
    p.COD_SIT = TVORaCodSitF::csfCancelado;
    p.VL_TOT_REC = dec("50");
    p.QUANT_DOC = 3;
}

} // namespace

// Fills the five blocks in one component and compares them whole, line by line. Since a list
// comparison fails on a missing, extra or moved line, this test also fixes the order of the
// registers and the closing counts.
TEST(SpedPisCofinsApuracao, BlocosIguaisAosMontadosAMao)
{
    const Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        mes(s);
        outrasOperacoes(s);
        instituicaoFinanceira(s);
        apuracao(s);
        receitaBruta(s);
        complementares(s);
    });
    EXPECT_EQ(g.erros, QStringList());
    // The closing line counts itself and the opening line: 24 registers plus F001 and F990 make
    // 26. Note the decimals, which change from field to field: the base of F100 has four, that of
    // F120 has two, and the quantity of F560 has three.
    const QStringList blocoF = {
        "|F001|0|",
        "|F010|11222333000181|",
        "|F100|1|F1|001|10032023|1000,00|01|1000,0000|1,6500|16,50|01|1000,0000|7,6000|76,00||0|3.1||ALUGUEL|",
        "|F111|P1|1|",
        "|F120|09|04|0|1|500,00|0,00|50|500,00|1,6500|8,25|50|500,00|7,6000|38,00|||TORNO|",
        "|F129|P2|9|",
        "|F130|10|06|1|9|012023|1200,00||1200,00|2|50|100,00|1,6500|1,65|50|100,00|7,6000|7,60|||CAMINHAO|",
        "|F139|P12|1|",
        "|F150|18|3000,00|0,00|3000,00|250,00|50|0,6500|1,63|50|3,0000|7,50|ESTOQUE||",
        "|F200|01|01|ED1|APTO 1|C1|12345678909|15032023|200000,00|0,00|50000,00|01|50000,00|1,6500|825,00|01|50000,00|"
        "7,6000|3800,00|25,00|1||",
        "|F205|0,00|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|",
        "|F210|1000,00|0,00|1000,00|1000,00|50|1,6500|16,50|50|7,6000|76,00|",
        "|F211|P3|3|",
        "|F500|800,00|01|0,00|800,00|0,6500|5,20|01|0,00|800,00|3,0000|24,00|55|5102|||",
        "|F509|000000000000000000P4|1|",
        "|F510|100,00|03|0,00|50,00|0,10|5,00|03|0,00|50,00|0,50|25,00||0000|||",
        "|F519|000000000000000000P5|9|",
        "|F525|800,00|04|12345678909|10||800,00|01|01|||",
        "|F550|300,00|01|0,00|300,00|0,6500|1,95|01|0,00|300,00|3,0000|9,00|||||",
        "|F559|00000000000000000123|0|",
        "|F560|60,00|03|0,00|12,500|0,1000|1,25|03|0,00|12,500|0,5000|6,25|||||",
        "|F569|000000000000000000P6|3|",
        "|F600|03|20032023|1000,0000|15,00|5952|1|76676436000167|6,50|30,00|0|",
        "|F700|99|1|10,00|46,00|0,00||AJ|",
        "|F800|01|01032023|76676436000167|022023|108|10,00|46,00|100,00|",
        "|F990|26|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'F'), blocoF);
    const QStringList blocoI = {
        "|I001|0|",
        "|I010|11222333000181|01||",
        "|I100|5000,00|01|100,00|0,00|4900,00|0,65|31,85|4900,00|4,00|196,00||",
        "|I199|P9|0|",
        "|I200|04|00101|100,00|3.3||",
        "|I299|P10|1|",
        "|I300|C1|100,00|3.3||",
        "|I399|P11|3|",
        "|I990|9|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'I'), blocoI);
    // The M211 created by the filler is absent and so is any M611, because the company is not a
    // cooperative. Neither enters the 32 of the closing line. M600 was created and left empty, so
    // its twelve amounts are zeros.
    const QStringList blocoM = {
        "|M001|0|",
        "|M100|101|0|1000,00|1,6500|||16,50|0,00|0,00|0,00|16,50|0|16,50|0,00|",
        "|M105|01|50|1000,00||1000,00|1000,00||||",
        "|M110|1|2,00|06|D1|ESTORNO|31032023|",
        "|M115|2,00|50|121,21|1,65|05032023|X|||",
        "|M115|0,00||0,00|0,00|||||",
        "|M200|100,00|0,00|0,00|0,00|0,00|0,00|100,00|0,00|0,00|0,00|0,00|100,00|",
        "|M205|12|006912|100,00|",
        "|M210|01|10000,00|10000,00|0,00|0,00|10000,00|1,6500|||165,00|0,00|0,00||0,00|165,00|",
        "|M215|0|50,00|01||CANCEL|31032023||11222333000181||",
        "|M220|0|5,00|01||||",
        "|M225|5,00|01|303,03|1,65|||||",
        "|M230|76676436000167|1000,00|500,00|8,25|0,00|101|",
        "|M300|01|8,25|01|0,00|8,25|022023|10032023|",
        "|M350|20000,00|0,00|20000,00|1,00|200,00|",
        "|M400|06|500,00|3.2||",
        "|M410|101|500,00|3.2||",
        "|M500|101|0|1000,00|7,6000|12,500||76,00|0,00|0,00|12,50|76,00|1||76,00|",
        "|M505|18|50|||||3,500||D|",
        "|M510|0|1,00|03||||",
        "|M515|1,00||0,00|0,00|||||",
        "|M600|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M605|12|005856|760,00|",
        "|M610|01|10000,00|10000,00|0,00|0,00|10000,00|7,6000|||760,00|0,00|0,00|||760,00|",
        "|M615|0|20,00|01||DEVOL|||||",
        "|M620|0|3,00|01||||",
        "|M625|3,00|01|39,47|7,60|||||",
        "|M630|76676436000167|1000,00|500,00|38,00|0,00|101|",
        "|M700|51|38,00|04|0,00|38,00|022023||",
        "|M800|06|500,00|3.2||",
        "|M810|101|500,00|3.2||",
        "|M990|32|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'M'), blocoM);
    // P200 was created first and stands after the P010 tree. The opening and closing lines are
    // part of the 9.
    const QStringList blocoP = {
        "|P001|0|",
        "|P010|11222333000181|",
        "|P100|01032023|31032023|10000,00|47113|8000,00|0,00|8000,00|1,50|120,00|||",
        "|P110|09|D1|10,00||",
        "|P199|P7|1|",
        "|P200|032023|120,00|0,00|0,00|120,00|2985|",
        "|P210|0|1,00|01||||",
        "|P210|1|2,00|02|N|D|31032023|",
        "|P990|9|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'P'), blocoP);
    const QStringList bloco1 = {
        "|1001|0|",
        "|1010|PJ1|SJ|V1|01|DEC|10012023|",
        "|1011|C170|K|F1|001|02032023|100,00|01||1,6500|1,65|01|100,0000|7,6000|7,60|00||||00|||||||",
        "|1020|PA1|02|01022023|",
        "|1050|31032023|21|00222333000181|10,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|02|||",
        "|1100|022023|01||101|50,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|50,00|",
        "|1101|F1|001|55|1||77|10022023||300,00|1102|01|0|53|300,000|1,6500|4,95||||022023||",
        "|1102|2,50|||",
        "|1101||||||0|||0,00|0000||0|52|0,000|0,0000|0,00||||000000||",
        "|1200|022023|01|100,00|0,00|100,00|0,00|0,00|0,00|0,00|25032023|",
        "|1210|11222333000181|01|||100,00|100,00|1,65|1,65|||",
        "|1220|012023|01|201|10,00|",
        "|1300|03|022023|10,00|5,00|0,00|0,00|5,00|",
        "|1500|022023|01||101|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|1501||||||0|||0,00|0000||0|66|0,000|0,0000|0,00||||000000||",
        "|1502||||",
        "|1600|000000||0,00|0,00|0,00|0,00|0,00|0,00|0,00||",
        "|1610||50|||100,00|100,000|7,6000|7,60|||",
        "|1620|012023|01|301|7,60|",
        "|1700|03|022023|46,00|23,00|0,00|0,00|23,00|",
        "|1800|I1|1000,00|0,00|1000,00|4,00|40,00|20032023|4095|",
        "|1809|P8||",
        "|1900|11222333000181|65|1||02|50,00|3|01|01||||",
        "|1990|24|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'1'), bloco1);
    // Block order and the count lines: the process references of the presumed-profit registers
    // are counted like F559; 1102 counts only the line written; I stands between F and M.
    QStringList aberturas;
    // An opening line has 001 right after the letter of the block: in "|F001|0|" the three
    // characters from position 2 are 001 and the one at position 1 is F. The list therefore holds
    // the blocks in file order, including A and D, which the fillers of this test do not touch.
    for (const QString& l : g.linhas)
        if (l.mid(2, 3) == u"001") aberturas << l.mid(1, 1);
    // Block 1 comes after P, and 9 closes the file; sorting the letters would give another order.
    EXPECT_EQ(aberturas, (QStringList {"0", "A", "C", "D", "F", "I", "M", "P", "1", "9"}));
    for (const char* r : {"|9900|F509|1|", "|9900|F519|1|", "|9900|F569|1|", "|9900|F559|1|", "|9900|F205|1|",
                          "|9900|1102|1|", "|9900|1101|2|", "|9900|1502|1|", "|9900|M115|2|", "|9900|M200|1|",
                          "|9900|M600|1|", "|9900|M350|1|", "|9900|I399|1|", "|9900|P210|2|", "|9900|F139|1|",
                          "|9900|M615|1|", "|9900|M625|1|", "|9900|1620|1|", "|9900|1700|1|"})
        EXPECT_TRUE(g.linhas.contains(QString::fromLatin1(r))) << r;
    // The prefix has no count after it, so a count line for these registers is caught whatever
    // number it carries, zero included.
    for (const char* r : {"|9900|M211|", "|9900|M611|"})
        EXPECT_TRUE(g.linhas.filter(QString::fromLatin1(r)).isEmpty()) << r;
}

// The rules that depend on the period, the regime, the layout version, the company or one value.
TEST(SpedPisCofinsApuracao, RegrasDosCamposEmTabela)
{
    // One row is one generated file and one line looked up in it. The name goes to the failure
    // trace, the first day of the period and the filler build the file, and the last two fields
    // say which line to look for and what it must be.
    struct Caso {
        const char* nome;
        QDate inicio;
        std::function<void(TVORaSPEDPisCofins&)> preencher;
        QString inicioDaLinha;
        QString esperado; // empty: no line starting so is written
    };
    // Opens block F with one establishment and hands the block back for the case to go on. The
    // return type has to be spelled out as a reference: with a deduced type the block would be
    // returned as a copy, and what the case fills would not reach the component.
    auto comF = [](TVORaSPEDPisCofins& s) -> TBloco_F& {
        s.Bloco_F.RegistroF001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_F.RegistroF010New().CNPJ = kCnpj;
        return s.Bloco_F;
    };
    // Creates the presumed profit registers, leaving their amounts at zero, and F600. The same
    // filler runs for December 2011 and January 2012, so the only difference between the two sets
    // of rows is the period: F500, F510, F525 and F559 depend on it, F560 and F600 are there in
    // 2011 already.
    auto presumido = [comF](TVORaSPEDPisCofins& s) {
        TBloco_F& f = comF(s);
        f.RegistroF500New();
        f.RegistroF510New();
        f.RegistroF525New();
        f.RegistroF550New();
        f.RegistroF559New().NUM_PROC = QStringLiteral("1");
        f.RegistroF560New();
        f.RegistroF600New();
    };
    auto imobiliaria = [comF](TVORaCodIncTrib regime) {
        // The inner function keeps its own copies of comF and of the regime, because it is called
        // long after the outer one has returned. The regime is set over whatever the month put in
        // 0110, which works because the month is filled first.
        return [comF, regime](TVORaSPEDPisCofins& s) {
            s.Bloco_0.Registro0001.Registro0110.COD_INC_TRIB = regime;
            comF(s).RegistroF200New();
        };
    };
    auto comM = [](TVORaSPEDPisCofins& s) -> TBloco_M& {
        s.Bloco_M.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
        return s.Bloco_M;
    };
    // Gives the three adjustment fields of M610 distinct values, 1, 2 and 3, so the line shows
    // whether they are present and in which order. With the older version the line has 13 fields
    // and these values do not appear; with 3.20 it has 16 and they stand after the base.
    auto contribuicao = [comM](TVORaCodVer versao) {
        return [comM, versao](TVORaSPEDPisCofins& s) {
            s.Bloco_0.Registro0000.COD_VER = versao;
            TRegistroM610& c = comM(s).RegistroM610New();
            c.VL_AJUS_ACRES_BC_COFINS = dec("1");
            c.VL_AJUS_REDUC_BC_COFINS = dec("2");
            c.VL_BC_CONT_AJUS = dec("3");
        };
    };
    // Creates the M211 in both cases and changes the nature of the company, so that what decides
    // is the nature and not the presence of the register. itcConsumo is written as 02.
    auto cooperativa = [comM](TVORaIndNatPJ natureza) {
        return [comM, natureza](TVORaSPEDPisCofins& s) {
            s.Bloco_0.Registro0000.IND_NAT_PJ = natureza;
            comM(s).RegistroM210New();
            s.Bloco_M.RegistroM211New().IND_TIP_COOP = TVORaIndTipCoop::itcConsumo;
        };
    };
    // The contribution is set to 5 whatever the total, to show that it does not bring the line by
    // itself. The totals are 0, -1 and 0.01, one on each side of the limit and the limit itself.
    auto folha = [comM](const char* total) {
        return [comM, total](TVORaSPEDPisCofins& s) {
            TRegistroM350& f = comM(s).RegistroM350New();
            f.VL_TOT_FOL = dec(total);
            f.VL_TOT_CONT_FOL = dec("5");
        };
    };
    auto base = [comM](TVORaNatBcCred natureza) {
        return [comM, natureza](TVORaSPEDPisCofins& s) {
            comM(s).RegistroM100New();
            s.Bloco_M.RegistroM105New().NAT_BC_CRED = natureza;
        };
    };
    // The 1102 holds a value whatever the CST, so its absence can come from the CST alone. The
    // rows take both ends of the two accepted ranges, 53 to 56 and 63 to 66, and their neighbours
    // 52, 57, 62 and 67.
    auto creditoTardio = [](int cst) {
        return [cst](TVORaSPEDPisCofins& s) {
            s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
            s.Bloco_1.Registro1100New();
            s.Bloco_1.Registro1101New().CST_PIS = cst;
            s.Bloco_1.Registro1102New().VL_CRED_PIS_NT_MI = 1.0;
        };
    };
    auto comI = [](TVORaSPEDPisCofins& s) -> TBloco_I& {
        s.Bloco_I.RegistroI001New().IND_MOV = TVORaIndMov::imComDados;
        return s.Bloco_I;
    };
    auto f800 = [comF](TVORaCodCred codigo) {
        return [comF, codigo](TVORaSPEDPisCofins& s) { comF(s).RegistroF800New().COD_CRED = codigo; };
    };
    // The month used by the rows in which the period is not what is being tested.
    const QDate marco(2023, 3, 1);
    // Two kinds of row need care when adding others. An empty expected text means the line must be
    // absent, so a mistyped prefix would pass. A short prefix such as "|I" or "|P" matches several
    // lines of the block, and the one compared is the opening line.
    const QList<Caso> casos = {
        {"presumido antes de 2012: F500 não vai", QDate(2011, 12, 1), presumido, "|F500|", ""},
        {"presumido antes de 2012: F510 não vai", QDate(2011, 12, 1), presumido, "|F510|", ""},
        {"presumido antes de 2012: F525 não vai", QDate(2011, 12, 1), presumido, "|F525|", ""},
        {"presumido antes de 2012: F559 não vai", QDate(2011, 12, 1), presumido, "|F559|", ""},
        {"presumido antes de 2012: F560 vai", QDate(2011, 12, 1), presumido, "|F560|",
         "|F560|0,00|01|0,00|0,000|0,0000|0,00|01|0,00|0,000|0,0000|0,00|||||"},
        {"presumido antes de 2012: F600 vai", QDate(2011, 12, 1), presumido, "|F600|",
         "|F600|01||0,0000|0,00||0||0,00|0,00||"},
        {"presumido a partir de 2012: F500 com CFOP zero vazio", QDate(2012, 1, 1), presumido, "|F500|",
         "|F500|0,00|01|0,00|0,00|0,0000|0,00|01|0,00|0,00|0,0000|0,00|||||"},
        {"presumido a partir de 2012: F510 com CFOP zero 0000", QDate(2012, 1, 1), presumido, "|F510|",
         "|F510|0,00|01|0,00|0,00|0,00|0,00|01|0,00|0,00|0,00|0,00||0000|||"},
        {"presumido a partir de 2012: F525", QDate(2012, 1, 1), presumido, "|F525|", "|F525|0,00|01||||0,00|01|01|||"},
        {"F559 preenche o processo com zeros", QDate(2012, 1, 1), presumido, "|F559|", "|F559|00000000000000000001|1|"},
        {"regime cumulativo: sem F205", marco, imobiliaria(TVORaCodIncTrib::codEscrOpIncCumulativo), "|F205|", ""},
        {"regime não cumulativo: F205 de zeros", marco, imobiliaria(TVORaCodIncTrib::codEscrOpIncNaoCumulativo),
         "|F205|", "|F205|0,00|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|"},
        {"ambos os regimes: F205", marco, imobiliaria(TVORaCodIncTrib::codEscrOpIncAmbos), "|F205|",
         "|F205|0,00|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|01|0,0000|0,00|0,00|0,00|0,00|"},
        {"CNPJ de 12 dígitos completado", marco, [comF](TVORaSPEDPisCofins& s) { comF(s).RegistroF001.RegistroF010[0].CNPJ = "222333000181"; },
         "|F010|", "|F010|00222333000181|"},
        {"CNPJ de 15 caracteres cortado", marco, [comF](TVORaSPEDPisCofins& s) { comF(s).RegistroF001.RegistroF010[0].CNPJ = "112223330001819"; },
         "|F010|", "|F010|11222333000181|"},
        {"F600 sem natureza da receita", marco,
         [comF](TVORaSPEDPisCofins& s) { comF(s).RegistroF600New().IND_NAT_REC = TVORaIndNatRec::inrNenhum; }, "|F600|",
         "|F600|01||0,0000|0,00||||0,00|0,00||"},
        {"F800 importação", marco, f800(TVORaCodCred::ccRTMIImportacao), "|F800|", "|F800|||||108|0,00|0,00|0,00|"},
        {"F800 atividade imobiliária", marco, f800(TVORaCodCred::ccRTMIAtivImobiliaria), "|F800|", "|F800|||||109|0,00|0,00|0,00|"},
        {"F800 outros da exportação", marco, f800(TVORaCodCred::ccREOutros), "|F800|", "|F800|||||399|0,00|0,00|0,00|"},
        {"M610 antes do leiaute 3.10: 13 campos", marco, contribuicao(TVORaCodVer::vlVersao202), "|M610|",
         "|M610|01|0,00|0,00||||0,00|0,00|0,00|||0,00|"},
        {"M610 no leiaute 3.20: 16 campos", marco, contribuicao(TVORaCodVer::vlVersao320), "|M610|",
         "|M610|01|0,00|0,00|1,00|2,00|3,00||||0,00|0,00|0,00|||0,00|"},
        {"M211 de uma cooperativa", marco, cooperativa(TVORaIndNatPJ::indNatPJSocCooperativa), "|M211|",
         "|M211|02|0,00|0,00|0,00|0,00|"},
        {"M611 de uma cooperativa, não preenchido", marco,
         [cooperativa](TVORaSPEDPisCofins& s) {
        // Reuses the cooperative filler for the nature and block M, then adds an M610 without
        // creating its M611. The writer still sends one out, with zeros, as it does with F205.
        cooperativa(TVORaIndNatPJ::indNatPJSocCooperativa)(s);
        s.Bloco_M.RegistroM610New();
         },
         "|M611|", "|M611|01|0,00|0,00|0,00|0,00|"},
        {"M211 de outra empresa não vai", marco, cooperativa(TVORaIndNatPJ::indNatPJSocEmpresariaGeral), "|M211|", ""},
        {"M350 sem folha não vai", marco, folha("0"), "|M350|", ""},
        {"M350 com folha negativa não vai", marco, folha("-1"), "|M350|", ""},
        {"M350 com folha", marco, folha("0.01"), "|M350|", "|M350|0,01|0,00|0,00|0,00|5,00|"},
        {"M105 sem natureza", marco, base(TVORaNatBcCred::bccVazio), "|M105|", "|M105||01||||||||"},
        {"M105 estoque de abertura", marco, base(TVORaNatBcCred::bccEstoqueAberturaBens), "|M105|", "|M105|18|01||||||||"},
        {"M100 sem valores atribuídos", marco, [comM](TVORaSPEDPisCofins& s) { comM(s).RegistroM100New(); }, "|M100|",
         "|M100||0|||||0,00|0,00|0,00|0,00|0,00|0||0,00|"},
        {"1101 CST 53 tem 1102", marco, creditoTardio(53), "|1102|", "|1102||1,00||"},
        {"1101 CST 56 tem 1102", marco, creditoTardio(56), "|1102|", "|1102||1,00||"},
        {"1101 CST 63 tem 1102", marco, creditoTardio(63), "|1102|", "|1102||1,00||"},
        {"1101 CST 66 tem 1102", marco, creditoTardio(66), "|1102|", "|1102||1,00||"},
        {"1101 CST 52 sem 1102", marco, creditoTardio(52), "|1102|", ""},
        {"1101 CST 57 sem 1102", marco, creditoTardio(57), "|1102|", ""},
        {"1101 CST 62 sem 1102", marco, creditoTardio(62), "|1102|", ""},
        {"1101 CST 67 sem 1102", marco, creditoTardio(67), "|1102|", ""},
        {"1900 com CFOP", marco,
         [](TVORaSPEDPisCofins& s) {
        s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_1.Registro1900New().CFOP = 5102;
         },
         "|1900|", "|1900|||||00|0,00|0|01|01|5102|||"},
                      {"I010 sem CNPJ: catorze zeros", marco, [comI](TVORaSPEDPisCofins& s) { comI(s).RegistroI010New(); }, "|I010|", "|I010|00000000000000|00||"}, {"I sem estabelecimento", marco, [comI](TVORaSPEDPisCofins& s) { comI(s); }, "|I", "|I001|0|"}, {"P sem dados não escreve o que foi criado", marco, [](TVORaSPEDPisCofins& s) {
                                                                                                                                                                                                                                                                         // The opening register is not marked with data, and
                                                                                                                                                                                                                                                                         // that mark rules: the two registers created here
                                                                                                                                                                                                                                                                         // are ignored and the block says 1, without data.
                                                                                                                                                                                                                                                                         s.Bloco_P.RegistroP010New();
                                                                                                                                                                                                                                                                         s.Bloco_P.RegistroP200New();
                                                                                                                                                                                                                                                                     },
                                                                                                                                                                                                                                                                     "|P", "|P001|1|"},
                      {"1 com dados e nada preenchido", marco, [](TVORaSPEDPisCofins& s) { s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados; }, "|1990|", "|1990|2|"}, {"F com dados e sem estabelecimento", marco, [](TVORaSPEDPisCofins& s) { s.Bloco_F.RegistroF001New().IND_MOV = TVORaIndMov::imComDados; }, "|F990|", "|F990|2|"},
                      };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a new component. The month goes first and the case after it, so a
        // case can replace what the month filled, such as the regime, the layout version or the
        // nature of the company.
        const Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
            mes(s, c.inicio);
            c.preencher(s);
        });
        EXPECT_EQ(linhaDe(g.linhas, c.inicioDaLinha), c.esperado);
    }
}

// Blocks marked with data and left empty, and blocks marked without data that hold registers.
TEST(SpedPisCofinsApuracao, BlocosVaziosESemDados)
{
    // Nothing is filled under the opening of block M, yet the two totals M200 and M600 have to be
    // there with zeros, and the closing line counts them: 1 + 2 + 1 = 4.
    Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        mes(s);
        s.Bloco_M.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
    });
    // Twelve amounts, each with its bar in front, and the bar that ends the line. Both totals have
    // the same number of fields, so one text serves for the two.
    const QString zeros = QStringLiteral("|0,00").repeated(12) + u'|';
    EXPECT_EQ(doBloco(g.linhas, u'M'), (QStringList {"|M001|0|", "|M200" + zeros, "|M600" + zeros, "|M990|4|"}));

    // Without data nothing below the opening line is written nor counted, whatever was filled.
    g = gerar([](TVORaSPEDPisCofins& s) {
        mes(s);
        outrasOperacoes(s);
        instituicaoFinanceira(s);
        apuracao(s);
        receitaBruta(s);
        complementares(s);
        // The marks are changed after the fillers run because each filler sets its own block to
        // with data. Doing it before would be undone.
        for (TVORaIndMov* m : {&s.Bloco_F.RegistroF001.IND_MOV, &s.Bloco_I.RegistroI001.IND_MOV,
                               &s.Bloco_M.RegistroM001.IND_MOV, &s.Bloco_P.RegistroP001.IND_MOV,
                               &s.Bloco_1.Registro1001.IND_MOV})
            *m = TVORaIndMov::imSemDados;
    });
    // Every block of the layout is in the file: one without data is its two lines.
    for (const QChar b : {u'F', u'I', u'M', u'P', u'1'})
        EXPECT_EQ(doBloco(g.linhas, b), (QStringList {u'|' + QString(b) + u"001|1|", u'|' + QString(b) + u"990|2|"}));
    // The lookahead lets the count lines of the opening and closing registers through and catches
    // those of other registers: "|9900|F001|1|" does not match, "|9900|F010|1|" would.
    EXPECT_TRUE(g.linhas.filter(QRegularExpression(QStringLiteral("^\\|9900\\|[FIMP1](?!001|990)"))).isEmpty());
}

// One component, two files: every count starts again after a file, so the second file is the
// first one over again.
TEST(SpedPisCofinsApuracao, SegundoArquivoIgualAoPrimeiro)
{
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    // Captures the component by reference and runs twice on it. The registers are emptied by the
    // first file, so the second needs the whole content again, the marks of data included.
    auto preencher = [&] {
        mes(s);
        outrasOperacoes(s);
        instituicaoFinanceira(s);
        apuracao(s);
        receitaBruta(s);
        complementares(s);
    };
    preencher();
    s.SaveFileTXT();
    // Both files have the same path, so the first has to be read into memory before the second one
    // replaces it.
    const QStringList primeiro = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    // The state after a save is checked in four places: the count of a register, the line count of
    // a block, the mark of data, back to without data, and a list of registers. Any of them
    // carried over would show up as different totals or repeated lines in the second file.
    EXPECT_EQ(s.Bloco_M.Contagem(QStringLiteral("M105")), 0);
    EXPECT_EQ(s.Bloco_I.QTD_LIN, 0);
    EXPECT_EQ(s.Bloco_F.RegistroF001.IND_MOV, TVORaIndMov::imSemDados);
    EXPECT_EQ(s.Bloco_1.Registro1001.Registro1100.Count(), 0);
    preencher();
    s.SaveFileTXT();
    const QStringList segundo = linhasDoArquivo(dir.filePath(QStringLiteral("efd.txt")));
    conferir(segundo);
    EXPECT_EQ(segundo, primeiro);
}

// Block I in portions: each write sends out what was added since the last one and frees the
// revenue written. Revenue added under the establishment written last goes out with the next
// portion, also when that portion brings new establishments.
TEST(SpedPisCofinsApuracao, BlocoIEmEtapas)
{
    // Adds one I100 with one I200 under the establishment created last. The value identifies the
    // revenue in the file, so the list compared at the end tells which portion each line came
    // from.
    auto receita = [](TVORaSPEDPisCofins& s, double valor) {
        s.Bloco_I.RegistroI100New().VL_REC = valor;
        s.Bloco_I.RegistroI200New().DET_VALOR = valor;
    };
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    mes(s);
    s.Bloco_I.RegistroI001New().IND_MOV = TVORaIndMov::imComDados;
    s.Bloco_I.RegistroI010New().CNPJ = kCnpj;
    receita(s, 1);
    receita(s, 2);
    // In portions the generation is started by hand and the block is then written as many times as
    // needed. The argument says whether this is the last portion: with false the block stays open
    // and Gravado stays false, with true the I990 is written.
    s.IniciaGeracao();
    s.WriteBloco_I(false);
    EXPECT_FALSE(s.Bloco_I.Gravado);
    // The establishment is still at index 0 after the write; what was freed is its list of
    // revenue. Keeping it lets the next portion add revenue to the same establishment without
    // writing I010 again.
    EXPECT_EQ(s.Bloco_I.RegistroI001.RegistroI010[0].RegistroI100.Count(), 0); // freed once written
    // The written revenue is gone: its children have no parent any more.
    esperarMensagens({{[&] { s.Bloco_I.RegistroI200New(); },
                       "O registro I200 deve ser filho do registro I100, e não existe nenhum I100 pai!"},
                      {[&] { s.Bloco_I.RegistroI399New(); },
                       "O registro I200 deve ser filho do registro I100, e não existe nenhum I100 pai!"}});
    receita(s, 3); // same establishment
    s.WriteBloco_I(false);
    receita(s, 4); // still the first establishment ...
    // From this line on the new establishment is the parent, so the revenue of 4 stays with the
    // first and that of 5 goes to the second.
    s.Bloco_I.RegistroI010New().CNPJ = QStringLiteral("76676436000167"); // ... and a new one in the same portion
    receita(s, 5);
    s.WriteBloco_I(true);
    EXPECT_TRUE(s.Bloco_I.Gravado);
    // The counts run over the three portions, not over what is still in memory: 2 + 1 + 2 revenues
    // make 5 I100, although the first ones were freed long before.
    EXPECT_EQ(s.Bloco_I.Contagem(QStringLiteral("I010")), 2);
    EXPECT_EQ(s.Bloco_I.Contagem(QStringLiteral("I100")), 5);
    EXPECT_EQ(s.Bloco_I.Contagem(QStringLiteral("I200")), 5);
    // The closing block needs the totals of the registers written, so it comes after the last
    // portion of block I.
    s.WriteBloco_9();
    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    conferir(linhas);
    QStringList registros;
    // Puts the value next to the code for I100 alone, as in "I100:3,00", so the comparison covers
    // both the order of the registers and which revenue is in each place.
    for (const QString& l : doBloco(linhas, u'I'))
        registros << l.section(u'|', 1, 1) + (l.startsWith(u"|I100|") ? u':' + l.section(u'|', 2, 2) : QString());
    // The first I010 appears once even though its revenue came in three portions, and the 4,00
    // added before the second establishment stands before it. The lines are 1 + 2 + 5 + 5 + 1 =
    // 14, the number in I990.
    EXPECT_EQ(registros, (QStringList {"I001", "I010", "I100:1,00", "I200", "I100:2,00", "I200", "I100:3,00", "I200", "I100:4,00", "I200", "I010", "I100:5,00", "I200", "I990"}));
    EXPECT_EQ(linhaDe(linhas, QStringLiteral("|I990|")), u"|I990|14|");
    EXPECT_TRUE(linhas.contains(u"|9900|I100|5|"));
    EXPECT_TRUE(linhas.contains(u"|9900|I010|2|"));
    EXPECT_EQ(registrosDe(linhas).indexOf(QStringLiteral("I001")), registrosDe(linhas).indexOf(QStringLiteral("F990")) + 1);
}

// A New without its parent raises the parent message and creates nothing.
TEST(SpedPisCofinsApuracao, NovoSemPai)
{
    // Each pair is a call and the message it must raise. When more than one level is missing the
    // message names the highest one: M115 without any M100 complains about M110 and M100, not
    // about M115 and M110. The same goes for F205, M625 and 1502.
    TVORaSPEDPisCofins s;
    esperarMensagens({
        {[&] { s.Bloco_M.RegistroM105New(); }, "O registro M105 deve ser filho do registro M100, e não existe nenhum M100 pai!"},
        {[&] { s.Bloco_M.RegistroM115New(); }, "O registro M110 deve ser filho do registro M100, e não existe nenhum M100 pai!"},
        {[&] { s.Bloco_M.RegistroM211New(); }, "O registro M211 deve ser filho do registro M210, e não existe nenhum M210 pai!"},
        {[&] { s.Bloco_M.RegistroM625New(); }, "O registro M620 deve ser filho do registro M610, e não existe nenhum M610 pai!"},
        {[&] { s.Bloco_M.RegistroM810New(); }, "O registro M810 deve ser filho do registro M800, e não existe nenhum M800 pai!"},
        {[&] { s.Bloco_F.RegistroF100New(); }, "O registro F100 deve ser filho do registro F010, e não existe nenhum F010 pai!"},
        {[&] { s.Bloco_F.RegistroF205New(); }, "O registro F200 deve ser filho do registro F010, e não existe nenhum F010 pai!"},
        {[&] { s.Bloco_I.RegistroI100New(); }, "O registro I100 deve ser filho do registro I010, e não existe nenhum I010 pai!"},
        {[&] { s.Bloco_P.RegistroP100New(); }, "O registro P100 deve ser filho do registro P010, e não existe nenhum P010 pai!"},
        {[&] { s.Bloco_P.RegistroP210New(); }, "O registro P210 deve ser filho do registro P200, e não existe nenhum P200 pai!"},
        {[&] { s.Bloco_1.Registro1011New(); }, "O registro 1011 deve ser filho do registro 1010, e não existe nenhum 1010 pai!"},
        {[&] { s.Bloco_1.Registro1502New(); }, "O registro 1501 deve ser filho do registro 1500, e não existe nenhum 1500 pai!"},
    });
    // Creates the first level of four trees, so the calls below fail one level further down. F205
    // and M115, which complained about their parent in the first round, now name themselves.
    s.Bloco_F.RegistroF010New();
    s.Bloco_M.RegistroM100New();
    s.Bloco_1.Registro1100New();
    s.Bloco_P.RegistroP010New();
    esperarMensagens({
        {[&] { s.Bloco_F.RegistroF111New(); }, "O registro F111 deve ser filho do registro F100, e não existe nenhum F100 pai!"},
        {[&] { s.Bloco_F.RegistroF569New(); }, "O registro F569 deve ser filho do registro F560, e não existe nenhum F560 pai!"},
        {[&] { s.Bloco_F.RegistroF205New(); }, "O registro F205 deve ser filho do registro F200, e não existe nenhum F200 pai!"},
        {[&] { s.Bloco_M.RegistroM115New(); }, "O registro M115 deve ser filho do registro M110, e não existe nenhum M110 pai!"},
        {[&] { s.Bloco_1.Registro1102New(); }, "O registro 1102 deve ser filho do registro 1101, e não existe nenhum 1101 pai!"},
        {[&] { s.Bloco_P.RegistroP199New(); }, "O registro P199 deve ser filho do registro P100, e não existe nenhum P100 pai!"},
    });
    const TRegistroF010& f = s.Bloco_F.RegistroF001.RegistroF010[0];
    // The sum is zero only when the three lists are empty, so no parent was created on the way to
    // a failing call. The lines below check the same in the other blocks, including the trees
    // where no parent was created at all.
    EXPECT_EQ(f.RegistroF100.Count() + f.RegistroF200.Count() + f.RegistroF560.Count(), 0);
    EXPECT_EQ(s.Bloco_M.RegistroM001.RegistroM100[0].RegistroM110.Count(), 0);
    EXPECT_EQ(s.Bloco_M.RegistroM001.RegistroM800.Count(), 0);
    EXPECT_EQ(s.Bloco_1.Registro1001.Registro1100[0].Registro1101.Count(), 0);
    EXPECT_EQ(s.Bloco_1.Registro1001.Registro1010.Count(), 0);
    EXPECT_EQ(s.Bloco_I.RegistroI001.RegistroI010.Count(), 0);
}

// The adjustment codes of block P's gross-revenue contribution have no code in the adjustments
// of block M: each is reported naming the register, and the line goes out with the field empty.
TEST(SpedPisCofinsApuracao, AjusteSemCodigoEhAvisado)
{
    // Four registers take a code that has no place in the layout, each under a parent created just
    // before it. The last M620 has a valid code, to show that the second adjustment of the same
    // parent is judged on its own.
    const Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        mes(s);
        TBloco_M& m = s.Bloco_M;
        m.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
        m.RegistroM100New();
        m.RegistroM110New().COD_AJ = TVORaCodAj::codAjCPRBAdocaoRegCaixa;
        m.RegistroM210New();
        m.RegistroM220New().COD_AJ = TVORaCodAj::codAjCPRBDiferValRecPer;
        m.RegistroM500New();
        m.RegistroM510New().COD_AJ = TVORaCodAj::codAjCPRBAdicValDifPerAnt;
        m.RegistroM610New();
        m.RegistroM620New().COD_AJ = TVORaCodAj::codAjCPRBAdocaoRegCaixa;
        m.RegistroM620New().COD_AJ = TVORaCodAj::codAjEstorno; // a code of the layout: no word
    });
    // The messages come in the order of the file, and the number in them is the value of the
    // enumeration. The register is shown as the block letter, a hyphen and the three digits. The
    // generation goes on to the end in spite of them.
    EXPECT_EQ(g.erros, (QStringList {
                           "(M-110) O campo COD_AJ tem o valor 6, que não possui código no leiaute!",
                           "(M-220) O campo COD_AJ tem o valor 7, que não possui código no leiaute!",
                           "(M-510) O campo COD_AJ tem o valor 8, que não possui código no leiaute!",
                           "(M-620) O campo COD_AJ tem o valor 6, que não possui código no leiaute!",
                       }));
    // The code is the field after the amount. It is blank but its bars are kept, so the fields
    // after it do not move.
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|M110|")), u"|M110|0|0,00|||||");
    EXPECT_TRUE(g.linhas.contains(u"|M620|0|0,00|06||||"));
}

// Quantities keep their three decimals whatever the currency mask; the amounts follow the mask.
TEST(SpedPisCofinsApuracao, QuantidadeComTresCasasEmQualquerMascara)
{
    // The three masks are the usual one with two decimals and two that write amounts without a
    // separator. The result for the quantities is the same in the three runs; only the base amount
    // of M500 changes.
    for (const char* mascara : {"#0.00", "", "#"}) {
        SCOPED_TRACE(mascara);
        const Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
            mes(s);
            s.SetCurMascara(QString::fromLatin1(mascara));
            TBloco_M& m = s.Bloco_M;
            m.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
            TRegistroM100& p = m.RegistroM100New();
            p.QUANT_BC_PIS = 1234.5;
            p.ALIQ_PIS_QUANT = 0.1;
            TRegistroM500& c = m.RegistroM500New();
            // Four decimals, one more than the field holds, so the rounding shows: 12.3456 is
            // written 12,346.
            c.QUANT_BC_COFINS = 12.3456;
            c.VL_BC_COFINS = 100.0;
        });
        // Without decimals in the mask the two decimals are implied: 100 is written 10000 instead
        // of 100,00. The first comparison looks at the first character, which is the terminator in
        // an empty text.
        const bool implicitas = *mascara == '\0' || QByteArray(mascara) == "#";
        // Section 1 is the register code, so 6 and 7 are the quantity and its rate. The rate keeps
        // four decimals under the three masks as well.
        EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|M100|")).section(u'|', 6, 7), u"1234,500|0,1000");
        EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|M500|")).section(u'|', 4, 6),
                  implicitas ? u"10000||12,346" : u"100,00||12,346");
    }
}

// A nullable amount holding text stops the run before anything is written: the file already on
// disk stays as it was and no partial file is left beside it.
TEST(SpedPisCofinsApuracao, ValorQueNaoEhNumeroNaoTocaNoArquivo)
{
    // Each case puts a text into one nullable field and gives the message that names the register,
    // the field and the text found. A comma as decimal separator is among the texts refused:
    // "12,5" is not read as 12.5.
    struct Caso {
        std::function<void(TVORaSPEDPisCofins&)> estragar;
        const char* mensagem;
    };
    const QList<Caso> casos = {
        {[](TVORaSPEDPisCofins& s) { s.Bloco_M.RegistroM100New().QUANT_BC_PIS = QStringLiteral("12,5"); },
         "(M-100) O campo QUANT_BC_PIS deve conter um número, mas contém \"12,5\"!"},
        {[](TVORaSPEDPisCofins& s) {
        // M505 cannot be created without an M500, and the parent is left clean so that the fault
        // found is the one in the child.
        s.Bloco_M.RegistroM500New();
        s.Bloco_M.RegistroM505New().VL_BC_COFINS_NC = QStringLiteral("x");
         },
         "(M-505) O campo VL_BC_COFINS_NC deve conter um número, mas contém \"x\"!"},
        {[](TVORaSPEDPisCofins& s) { s.Bloco_M.RegistroM610New().VL_CONT_DIFER_ANT = QStringLiteral("abc"); },
         "(M-610) O campo VL_CONT_DIFER_ANT deve conter um número, mas contém \"abc\"!"},
        {[](TVORaSPEDPisCofins& s) {
        s.Bloco_1.Registro1010New();
        s.Bloco_1.Registro1011New().ALIQ_COFINS_SUSP = QStringLiteral("7,6");
         },
         "(1-011) O campo ALIQ_COFINS_SUSP deve conter um número, mas contém \"7,6\"!"},
                      {[](TVORaSPEDPisCofins& s) {
        s.Bloco_1.Registro1500New();
        s.Bloco_1.Registro1501New().CST_COFINS = 50; // a 1502 not written is checked all the same
        s.Bloco_1.Registro1502New().VL_CRED_COFINS_EXP = QStringLiteral("-");
                       },
                       "(1-502) O campo VL_CRED_COFINS_EXP deve conter um número, mas contém \"-\"!"},
        };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("efd.txt"));
        {
            // The inner block closes the file when the object goes out of scope, so the old
            // content is on disk and the file is free before the generation starts.
            QFile antigo(alvo);
            ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
            antigo.write("ARQUIVO ANTERIOR\r\n");
        }
        TVORaSPEDPisCofins s;
        s.SetArquivo(alvo);
        // With a larger buffer a line written before the fault was found could stay in memory and
        // the test would not notice it. With one line, writing ahead of the check would leave a
        // trace in the folder.
        s.LinhasBuffer = 1; // every line would reach the disk at once
        mes(s);
        s.Bloco_M.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_1.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
        // The case runs after the two openings, so blocks M and 1 are marked with data whichever
        // of them it spoils.
        c.estragar(s);
        try {
            s.SaveFileTXT();
            // Reached when the save returns normally. It records the failure without throwing, so
            // the checks on the file below still run.
            ADD_FAILURE() << "a geração devia parar";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        QFile antigo(alvo);
        ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
        EXPECT_EQ(antigo.readAll(), QByteArray("ARQUIVO ANTERIOR\r\n"));
        // The folder is new for each case, so its whole content is known: the old file and no
        // other.
        EXPECT_EQ(arquivosEm(dir), QStringList {QStringLiteral("efd.txt")});
    }
    // Null and unassigned values are no fault: empty fields.
    const Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        mes(s);
        s.Bloco_M.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
        // A null that has a type, which is not the same as a field never assigned. Both give an
        // empty field, here the fourth section of the line, the base.
        s.Bloco_M.RegistroM100New().VL_BC_PIS = QVariant(QMetaType::fromType<double>());
    });
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|M100|")).section(u'|', 4, 4), QString());
}

// The look-ups of the revenue not subject to the contributions compare texts exactly and return
// the first match.
TEST(SpedPisCofinsApuracao, LocalizaReceitasNaoTributadas)
{
    // The block is built on its own, without the component and without writing a file; it only
    // needs a block 0 to be constructed with.
    const TBloco_0 bloco0;
    TBloco_M m {bloco0};
    TRegistroM400& a = m.RegistroM400New();
    a.CST_PIS = TVORaCstPis::stpisAliquotaZero;
    a.COD_CTA = QStringLiteral("3.2.a");
    TRegistroM410& d = m.RegistroM410New();
    d.NAT_REC = QStringLiteral("101");
    d.COD_CTA = QStringLiteral("x");
    // The pointer is compared with the address of the register New returned, so the search hands
    // back the stored register and not a copy. The three keys must match: below, a capital letter
    // in the account or another CST is enough to find nothing.
    EXPECT_EQ(m.RegistroM001.LocalizaRegistroM400(TVORaCstPis::stpisAliquotaZero, QStringLiteral("3.2.a"), QString()), &a);
    EXPECT_EQ(m.RegistroM001.LocalizaRegistroM400(TVORaCstPis::stpisAliquotaZero, QStringLiteral("3.2.A"), QString()), nullptr);
    EXPECT_EQ(m.RegistroM001.LocalizaRegistroM400(TVORaCstPis::stpisIsentaContribuicao, QStringLiteral("3.2.a"), QString()),
              nullptr);
    EXPECT_EQ(a.LocalizaRegistroM410(QStringLiteral("101"), QStringLiteral("x"), QString()), &d);
    // A space in the last key against an empty field: the texts are not trimmed before they are
    // compared.
    EXPECT_EQ(a.LocalizaRegistroM410(QStringLiteral("101"), QStringLiteral("x"), QStringLiteral(" ")), nullptr);
    // Two registers with equal keys, to show that the first created wins. The reference to the
    // first is still used after the second is created, so adding to the list must not move the
    // registers already there.
    TRegistroM800& c1 = m.RegistroM800New();
    TRegistroM800& c2 = m.RegistroM800New();
    c1.CST_COFINS = c2.CST_COFINS = TVORaCstCofins::stcofinsAliquotaZero;
    EXPECT_EQ(m.RegistroM001.LocalizaRegistroM800(TVORaCstCofins::stcofinsAliquotaZero, QString(), QString()), &c1);
    // The new M810 belongs to the M800 created last, c2. The search on c1 finds nothing because it
    // looks at its own children, not at those of the whole block.
    m.RegistroM810New().NAT_REC = QStringLiteral("9");
    EXPECT_EQ(c2.LocalizaRegistroM810(QStringLiteral("9"), QString(), QString()), &c2.RegistroM810[0]);
    EXPECT_EQ(c1.LocalizaRegistroM810(QStringLiteral("9"), QString(), QString()), nullptr);
}
