// EFD-Contribuições, the document blocks beyond the goods documents: block C's retail, utility
// and SAT registers with the before-write handlers, block A (services) and block D (transport
// and communication). Each block is compared with its lines built by hand; every file written
// goes through the register-by-register checker.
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

// minimo() without its C100, so block C holds only what a test adds.
void semDocumentos(TVORaSPEDPisCofins& s, const QDate& inicio = QDate(2023, 3, 1))
{
    // Has to run before the Clear: the next line indexes establishment zero, and that C010 exists
    // because minimo() creates it.
    minimo(s, inicio);
    // Drops the documents but keeps the C010 itself, so a later RegistroC380New or RegistroC500New
    // still finds an establishment to hang from. The SAT case of the rules table relies on this:
    // with nothing else in the block, C990 comes out as 3, for C001, C010 and C990 itself.
    s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC100.Clear();
}

// Fills block C with one group of each kind: receipts, purchases, fiscal printer, utility bills
// and SAT. A New hangs the register under the parent created last, so the order of the calls is
// the tree: RegistroC481New after RegistroC405New belongs to that C405. Each reference is filled
// before the next New. The assignments and the list blocoC in the first test must change together.
void varejoEConsumo(TVORaSPEDPisCofins& s)
{
    TBloco_C& c = s.Bloco_C;
    TRegistroC380& r380 = c.RegistroC380New();
    r380.COD_MOD = QStringLiteral("02");
    r380.DT_DOC_INI = QDate(2023, 3, 1);
    r380.DT_DOC_FIN = QDate(2023, 3, 31);
    // Written with six digits, 000015. The closing number is left unassigned and comes out as an
    // empty field, not as zeros.
    r380.NUM_DOC_INI = 15;
    r380.VL_DOC = dec("150.5");
    TRegistroC381& r381 = c.RegistroC381New();
    r381.COD_ITEM = QStringLiteral("001");
    r381.VL_ITEM = dec("150.5");
    // The base, rate and contribution here take plain numbers and can stay unassigned, unlike
    // VL_ITEM, which takes a dec() amount. In the C381 line the two quantity fields nobody sets
    // are empty, while 0.65 is written with four decimals as 0,6500.
    r381.VL_BC_PIS = 150.5;
    r381.ALIQ_PIS = 0.65;
    r381.VL_PIS = 0.98;
    // Gets an item and a value and none of the five nullable amounts, so the expected C385 line
    // ends in a run of empty fields after 150,50. That sets the unassigned case beside the filled
    // C381.
    TRegistroC385& r385 = c.RegistroC385New();
    r385.COD_ITEM = QStringLiteral("001");
    r385.VL_ITEM = dec("150.5");

    TRegistroC395& r395 = c.RegistroC395New();
    r395.COD_MOD = QStringLiteral("02");
    r395.COD_PART = QStringLiteral("F1");
    r395.SER = QStringLiteral("1");
    r395.NUM_DOC = QStringLiteral("77");
    r395.DT_DOC = QDate(2023, 3, 5);
    r395.VL_DOC = dec("30");
    TRegistroC396& i1 = c.RegistroC396New();
    i1.COD_ITEM = QStringLiteral("001");
    i1.VL_ITEM = dec("30");
    i1.NAT_BC_CRED = TVORaNatBcCred::bccAqBensRevenda;
    i1.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    i1.VL_BC_PIS = dec("30");
    i1.ALIQ_PIS = dec("1.65");
    i1.VL_PIS = dec("0.5");
    i1.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    i1.VL_BC_COFINS = dec("30");
    i1.ALIQ_COFINS = dec("7.6");
    i1.VL_COFINS = dec("2.28");
    c.RegistroC396New().COD_ITEM = QStringLiteral("002"); // bccVazio after a nature

    TRegistroC400& ecf = c.RegistroC400New();
    ecf.COD_MOD = QStringLiteral("2D");
    ecf.ECF_MOD = QStringLiteral("ECF-X");
    ecf.ECF_FAB = QStringLiteral("FAB1");
    // Numbers of the printer registers are padded with zeros to a width of their own: the cash
    // register 1 becomes 001, CRO 1 becomes 001, CRZ 12 becomes 000012 and the final counter 345
    // becomes 000345.
    ecf.ECF_CX = 1;
    TRegistroC405& z = c.RegistroC405New();
    z.DT_DOC = QDate(2023, 3, 10);
    z.CRO = 1;
    z.CRZ = 12;
    z.NUM_COO_FIN = 345;
    z.GT_FIN = dec("1000");
    z.VL_BRT = dec("200");
    TRegistroC481& r481 = c.RegistroC481New(); // five values unassigned
    r481.VL_ITEM = dec("200");
    r481.COD_ITEM = QStringLiteral("001");
    TRegistroC485& r485 = c.RegistroC485New();
    r485.VL_ITEM = dec("200");
    r485.VL_BC_COFINS = 200.0;
    r485.ALIQ_COFINS = 3.0;
    r485.VL_COFINS = 6.0;
    r485.COD_ITEM = QStringLiteral("001");
    // IND_PROC is not set, and the expected line |C489|123|1| shows that the default has the code
    // 1, the same one opJusticaFederal gives in C830. A field without an origin needs opNenhum set
    // explicitly, as C890 does.
    c.RegistroC489New().NUM_PROC = QStringLiteral("123");

    TRegistroC490& r490 = c.RegistroC490New();
    r490.DT_DOC_INI = QDate(2023, 3, 1);
    r490.DT_DOC_FIN = QDate(2023, 3, 31);
    r490.COD_MOD = QStringLiteral("2D");
    TRegistroC491& r491 = c.RegistroC491New();
    r491.COD_ITEM = QStringLiteral("001");
    // CFOP is a number in the C490 group but a string in the SAT registers further down, so the
    // two cannot be filled by the same code.
    r491.CFOP = 5102;
    r491.VL_ITEM = dec("200");
    r491.VL_BC_PIS = 200.0;
    r491.ALIQ_PIS = 0.65;
    r491.VL_PIS = 1.3;
    TRegistroC495& r495 = c.RegistroC495New();
    r495.COD_ITEM = QStringLiteral("001");
    r495.CFOP = 5102;
    r495.VL_ITEM = dec("200");
    TRegistroC499& r499 = c.RegistroC499New();
    r499.NUM_PROC = QStringLiteral("456");
    r499.IND_PROC = TVORaOrigemProcesso::opOutros;

    TRegistroC500& luz = c.RegistroC500New();
    luz.COD_PART = QStringLiteral("F1");
    // Given with one digit and written with two: the expected line has 06 as the model.
    luz.COD_MOD = QStringLiteral("6");
    luz.SER = QStringLiteral("1");
    luz.NUM_DOC = 123;
    luz.DT_DOC = QDate(2023, 3, 2);
    luz.DT_ENT = QDate(2023, 3, 3);
    luz.VL_DOC = dec("500");
    luz.VL_ICMS = dec("90");
    luz.VL_PIS = dec("8.25");
    luz.VL_COFINS = dec("38");
    // The key is set and yet the expected C500 line has no field for it. The rules table shows it
    // written with vlVersao320 and absent with vlVersao310, so the layout version this document
    // carries must be one without the key; raising it would add a field to this line.
    luz.CHV_DOCe = QStringLiteral("CHAVE500");
    TRegistroC501& r501 = c.RegistroC501New();
    r501.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    r501.VL_ITEM = dec("500");
    r501.NAT_BC_CRED = TVORaNatBcCred::bccEnergiaEletricaTermica;
    r501.VL_BC_PIS = dec("500");
    r501.ALIQ_PIS = dec("1.65");
    r501.VL_PIS = dec("8.25");
    // NAT_BC_CRED is set in C501 but not here, so the same credit shows the code 04 in one line
    // and an empty field in the other.
    TRegistroC505& r505 = c.RegistroC505New();
    r505.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    r505.VL_ITEM = dec("500");
    r505.VL_BC_COFINS = dec("500");
    r505.ALIQ_COFINS = dec("7.6");
    r505.VL_COFINS = dec("38");
    TRegistroC509& r509 = c.RegistroC509New();
    r509.NUM_PROC = QStringLiteral("789");
    r509.IND_PROC = TVORaOrigemProcesso::opSecexRFB;

    TRegistroC600& contas = c.RegistroC600New();
    contas.COD_MOD = QStringLiteral("06");
    contas.COD_MUN = 4106902;
    // A one-character series is padded to four, 0001, while C500 writes its series as given. The
    // consumption class 1 becomes 01, and the quantity of bills, 3, goes out as an amount, 3,00.
    contas.SER = QStringLiteral("1");
    contas.COD_CONS = 1;
    contas.QTD_CONS = 3;
    contas.DT_DOC = QDate(2023, 3, 31);
    contas.VL_DOC = dec("300");
    contas.CONS = 12;
    contas.VL_FORN = dec("300");
    contas.VL_PIS = dec("4.95");
    contas.VL_COFINS = dec("22.8");
    TRegistroC601& r601 = c.RegistroC601New();
    // The value and the base take the same amount through one chained assignment; both appear as
    // 300,00 in the C601 line.
    r601.VL_ITEM = r601.VL_BC_PIS = dec("300");
    r601.ALIQ_PIS = dec("1.65");
    r601.VL_PIS = dec("4.95");
    TRegistroC605& r605 = c.RegistroC605New();
    r605.VL_ITEM = r605.VL_BC_COFINS = dec("300");
    r605.ALIQ_COFINS = dec("7.6");
    r605.VL_COFINS = dec("22.8");
    // Assigns a whole register through the reference New returns, in the order NUM_PROC, IND_PROC.
    // It depends on the order in which the struct declares its members, so a member inserted
    // between them would break these short forms here and in block D.
    c.RegistroC609New() = {QStringLiteral("P609"), TVORaOrigemProcesso::opOutros};

    TRegistroC800& cfe = c.RegistroC800New();
    cfe.COD_MOD = QStringLiteral("59");
    cfe.NUM_CFE = 1234;
    cfe.DT_DOC = QDate(2023, 3, 15);
    // VL_CFE is nullable, and the other amounts of C800 stay unassigned. Only 50,00 shows up in
    // the line, with empty fields in the places of the others.
    cfe.VL_CFE = 50.0;
    cfe.CNPJ_CPF = QStringLiteral("12345678909");
    cfe.NR_SAT = QStringLiteral("900001234");
    cfe.CHV_CFE = QStringLiteral("CFE1");
    TRegistroC810& r810 = c.RegistroC810New();
    r810.CFOP = QStringLiteral("5102");
    r810.VL_ITEM = dec("50");
    r810.COD_ITEM = QStringLiteral("001");
    r810.VL_BC_PIS = 50.0;
    r810.ALIQ_PIS = 0.65;
    // 0.65% of 50 is 0.325, given here already rounded to 0.33. COFINS follows the same way: 3% of
    // 50 is 1.50.
    r810.VL_PIS = 0.33;
    r810.VL_BC_COFINS = 50.0;
    r810.ALIQ_COFINS = 3.0;
    r810.VL_COFINS = 1.5;
    TRegistroC820& r820 = c.RegistroC820New(); // taxed by quantity: three decimals in the base
    r820.CFOP = QStringLiteral("5405");
    r820.VL_ITEM = dec("12");
    r820.COD_ITEM = QStringLiteral("002");
    r820.CST_PIS = TVORaCstPis::stpisQtdeAliquotaUnidade;
    // The quantity CST makes the writer take QUANT_BC_PIS and ALIQ_PIS_QUANT for the fields that
    // C810 fills from the value base and the percentage. 2.5 units at 0.1 give 0.25, and at 0.45
    // they give 1.125, entered as 1.13. The line shows 2,500 and 0,1000.
    r820.QUANT_BC_PIS = 2.5;
    r820.ALIQ_PIS_QUANT = 0.1;
    r820.VL_PIS = 0.25;
    r820.CST_COFINS = TVORaCstCofins::stcofinsQtdeAliquotaUnidade;
    r820.QUANT_BC_COFINS = 2.5;
    r820.ALIQ_COFINS_QUANT = 0.45;
    r820.VL_COFINS = 1.13;
    c.RegistroC830New() = {QStringLiteral("P8"), TVORaOrigemProcesso::opJusticaFederal};

    TRegistroC860& sat = c.RegistroC860New();
    sat.COD_MOD = QStringLiteral("59");
    // The SAT number is an integer here and a string in C800. The first and last receipt numbers
    // are padded to six digits, 000001 and 000080.
    sat.NR_SAT = 900001234;
    sat.DT_DOC = QDate(2023, 3, 15);
    sat.DOC_INI = 1;
    sat.DOC_FIM = 80;
    TRegistroC870& r870 = c.RegistroC870New();
    r870.COD_ITEM = QStringLiteral("001");
    r870.CFOP = QStringLiteral("5405");
    r870.VL_ITEM = 10.0;
    // Shows the two treatments of a zero rate side by side in one line. PIS has the CST 05 and its
    // rate field is empty; COFINS keeps the default CST 01 and writes 0,0000. The bases and values
    // that stay zero are written as 0,00 in both cases.
    r870.CST_PIS = TVORaCstPis::stpisValorAliquotaPorST; // a zero rate is left empty
    r870.VL_BC_COFINS = 10.0; // normal CST: the zero rate is written
    r870.VL_COFINS = 0.3;
    TRegistroC880& r880 = c.RegistroC880New();
    r880.COD_ITEM = QStringLiteral("002");
    r880.CFOP = QStringLiteral("5102");
    r880.VL_ITEM = 5.0;
    r880.CST_PIS = TVORaCstPis::stpisQtdeAliquotaUnidade;
    // The same taxation by quantity as in C820, but this register has two decimals throughout:
    // 2,00 and 0,10 where C820 writes 2,500 and 0,1000. The formats are not shared between the two
    // registers.
    r880.QUANT_BC_PIS = 2.0;
    r880.ALIQ_PIS_QUANT = 0.1;
    r880.VL_PIS = 0.2;
    r880.CST_COFINS = TVORaCstCofins::stcofinsQtdeAliquotaUnidade;
    r880.QUANT_BC_COFINS = 2.0;
    r880.ALIQ_COFINS_QUANT = 0.45;
    r880.VL_COFINS = 0.9;
    TRegistroC890& r890 = c.RegistroC890New();
    r890.NUM_PROC = QStringLiteral("111");
    // The one origin that has no code: the field is left empty, |C890|111||, instead of falling
    // back to the default 1.
    r890.IND_PROC = TVORaOrigemProcesso::opNenhum;
}

// Fills block A with a regular service invoice that has its full set of children, followed by a
// cancelled one with a single item. As in block C, the children attach to the A100 created last,
// so the second A100 must come after the first one's A170.
void servicos(TVORaSPEDPisCofins& s)
{
    TBloco_A& a = s.Bloco_A;
    // Without this mark the block goes out as |A001|1| and what is created below it is not
    // written, as the case without data in the rules table shows. Block D needs the same on its
    // D001.
    a.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
    a.RegistroA010New().CNPJ = QStringLiteral("11222333000181");
    TRegistroA100& n = a.RegistroA100New();
    n.IND_OPER = TVORaIndOper::itoPrestado;
    n.COD_PART = QStringLiteral("F1");
    n.SER = QStringLiteral("A");
    n.NUM_DOC = QStringLiteral("101");
    n.CHV_NFSE = QStringLiteral("NFSE101");
    n.DT_DOC = QDate(2023, 3, 10);
    n.DT_EXE_SERV = QDate(2023, 3, 9);
    n.VL_DOC = 1000.0;
    n.IND_PGTO = TVORaIndPgto::tpPrazo;
    n.VL_BC_PIS = n.VL_BC_COFINS = 1000.0;
    n.VL_PIS = 6.5;
    n.VL_COFINS = 30.0;
    // Zeros assigned on purpose: in a regular document they are written as 0,00. The cancelled
    // document below has its zero amounts left empty, so the two A100 lines together show both
    // sides of the rule.
    n.VL_PIS_RET = n.VL_COFINS_RET = 0.0;
    n.VL_ISS = 50.0;
    TRegistroA110& inf = a.RegistroA110New();
    inf.COD_INF = QStringLiteral("1");
    inf.TXT_COMPL = QStringLiteral("TEXTO");
    // The process origin is left at its default and comes out as 1.
    a.RegistroA111New().NUM_PROC = QStringLiteral("P1");
    TRegistroA120& imp = a.RegistroA120New();
    imp.VL_TOT_SERV = imp.VL_BC_PIS = imp.VL_BC_COFINS = 1000.0;
    imp.VL_PIS_IMP = 16.5;
    imp.VL_COFINS_IMP = 76.0;
    imp.DT_PAG_PIS = imp.DT_PAG_COFINS = QDate(2023, 3, 20);
    imp.LOC_EXE_SERV = TVORaLocalExecServico::lesExecutExterior;
    TRegistroA170& it = a.RegistroA170New();
    it.NUM_ITEM = 1;
    it.COD_ITEM = QStringLiteral("S01");
    it.DESCR_COMPL = QStringLiteral("CONSULTORIA");
    it.VL_ITEM = 1000.0;
    it.NAT_BC_CRED = TVORaNatBcCred::bccAqServUtiComoInsumo;
    it.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    it.VL_BC_PIS = it.VL_BC_COFINS = 1000.0;
    // Block A writes its rates with two decimals, 1,65, whereas the item registers of blocks C and
    // D such as C501 and D101 write 1,6500.
    it.ALIQ_PIS = 1.65;
    it.VL_PIS = 16.5;
    it.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    it.ALIQ_COFINS = 7.6;
    it.VL_COFINS = 76.0;
    it.COD_CTA = QStringLiteral("3.1");

    // A cancelled document: key, dates, payment and the zero amounts go empty.
    TRegistroA100& c = a.RegistroA100New();
    c.IND_EMIT = TVORaIndEmit::iedfTerceiro;
    c.COD_PART = QStringLiteral("F1");
    c.COD_SIT = TVORaCodSit::sdfCancelado;
    c.SER = QStringLiteral("A");
    c.NUM_DOC = QStringLiteral("102");
    c.CHV_NFSE = QStringLiteral("NFSE102");
    c.DT_DOC = QDate(2023, 3, 11);
    // An item under the cancelled document. The emptying of zeros applies to the A100 line and not
    // to its children: this A170 still shows 0,00 for its amounts and 01 for both CST fields.
    TRegistroA170& vazio = a.RegistroA170New();
    vazio.NUM_ITEM = 1;
    vazio.COD_ITEM = QStringLiteral("S02");
    // The default origin is written as 0, seen in the first item. This value leaves the field
    // empty.
    vazio.IND_ORIG_CRED = TVORaIndOrigCred::opcVazio;
}

// Fills block D with one group for each kind of transport or communication document. It opens the
// block by itself and touches no other block, so it can be combined freely with the two functions
// above. The list blocoD in the first test mirrors it line by line.
void transporteEComunicacao(TVORaSPEDPisCofins& s)
{
    TBloco_D& d = s.Bloco_D;
    d.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
    d.RegistroD010New().CNPJ = QStringLiteral("11222333000181");
    TRegistroD100& ct = d.RegistroD100New();
    ct.IND_OPER = QStringLiteral("0");
    ct.IND_EMIT = TVORaIndEmit::iedfTerceiro;
    ct.COD_PART = QStringLiteral("F1");
    ct.COD_MOD = QStringLiteral("57");
    ct.SER = QStringLiteral("1");
    ct.NUM_DOC = QStringLiteral("555");
    ct.CHV_CTE = QStringLiteral("CTE555");
    ct.DT_DOC = QDate(2023, 3, 4);
    ct.DT_A_P = QDate(2023, 3, 5);
    ct.TP_CT_e = QStringLiteral("0");
    ct.VL_DOC = ct.VL_SERV = ct.VL_BC_ICMS = dec("120");
    // The code written depends on the period: 2 in this document of March 2023, but 0 before July
    // 2012. The rules table covers both sides of the change.
    ct.IND_FRT = TVORaIndFrt::tfPorContaTerceiros;
    ct.VL_ICMS = dec("14.4");
    ct.COD_CTA = QStringLiteral("4.1");
    TRegistroD101& p = d.RegistroD101New();
    // Written as 2, and nfcOutras in the D105 below as 9. Only the D101 gets a credit nature, so
    // the matching field of the D105 is empty.
    p.IND_NAT_FRT = TVORaNaturezaFrtContratado::nfcCompraGeraCred;
    p.VL_ITEM = p.VL_BC_PIS = dec("120");
    p.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    p.NAT_BC_CRED = TVORaNatBcCred::bccAtTransporteSubcontratacao;
    p.ALIQ_PIS = dec("1.65");
    p.VL_PIS = dec("1.98");
    TRegistroD105& f = d.RegistroD105New();
    f.IND_NAT_FRT = TVORaNaturezaFrtContratado::nfcOutras;
    f.VL_ITEM = f.VL_BC_COFINS = dec("120");
    f.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    f.ALIQ_COFINS = dec("7.6");
    f.VL_COFINS = dec("9.12");
    TRegistroD111& proc = d.RegistroD111New();
    proc.NUM_PROC = QStringLiteral("P9");
    proc.IND_PROC = TVORaOrigemProcesso::opOutros;
    TRegistroD100& cancelado = d.RegistroD100New();
    cancelado.IND_OPER = QStringLiteral("1");
    cancelado.COD_MOD = QStringLiteral("57");
    // A cancelled transport document empties its amounts but, unlike a cancelled A100, still
    // writes its date: 06032023 is in the expected line. The freight code 9 is kept too.
    cancelado.COD_SIT = TVORaCodSit::sdfCancelado;
    cancelado.SER = QStringLiteral("1");
    cancelado.NUM_DOC = QStringLiteral("556");
    cancelado.DT_DOC = QDate(2023, 3, 6);
    cancelado.IND_FRT = TVORaIndFrt::tfSemCobrancaFrete;

    TRegistroD200& bil = d.RegistroD200New();
    bil.COD_MOD = QStringLiteral("07");
    bil.COD_SIT = TVORaCodSit::sdfComplementar;
    bil.SER = QStringLiteral("U");
    // Document numbers have nine digits in D200, 000000001 to 000000250, and six in D300, 000001
    // to 000099. The widths belong to the register, not to the kind of field.
    bil.NUM_DOC_INI = 1;
    bil.NUM_DOC_FIN = 250;
    bil.CFOP = 5357;
    bil.DT_REF = QDate(2023, 3, 31);
    bil.VL_DOC = dec("2500");
    TRegistroD201& b1 = d.RegistroD201New();
    b1.VL_ITEM = b1.VL_BC_PIS = dec("2500");
    b1.ALIQ_PIS = dec("0.65");
    b1.VL_PIS = dec("16.25");
    TRegistroD205& b5 = d.RegistroD205New();
    b5.VL_ITEM = b5.VL_BC_COFINS = dec("2500");
    b5.ALIQ_COFINS = dec("3");
    b5.VL_COFINS = dec("75");
    d.RegistroD209New() = {QStringLiteral("P209"), TVORaOrigemProcesso::opSecexRFB};

    TRegistroD300& r300 = d.RegistroD300New();
    r300.COD_MOD = QStringLiteral("13");
    r300.SER = QStringLiteral("1");
    r300.NUM_DOC_INI = 1;
    r300.NUM_DOC_FIN = 99;
    r300.CFOP = 5357;
    r300.DT_REF = QDate(2023, 3, 31);
    r300.VL_DOC = r300.VL_BC_PIS = r300.VL_BC_COFINS = dec("990");
    r300.ALIQ_PIS = dec("0.65");
    // 0.65% of 990 is 6.435, entered as 6.44. D300 carries both contributions in its own line
    // instead of in child registers, so it has no pair like D201 and D205.
    r300.VL_PIS = dec("6.44");
    r300.ALIQ_COFINS = dec("3");
    r300.VL_COFINS = dec("29.7");
    d.RegistroD309New() = {QStringLiteral("P309"), TVORaOrigemProcesso::opJusticaFederal};

    TRegistroD350& r350 = d.RegistroD350New();
    r350.COD_MOD = QStringLiteral("2E");
    r350.ECF_MOD = QStringLiteral("ECF-X");
    r350.ECF_FAB = QStringLiteral("FAB1");
    r350.DT_DOC = QDate(2023, 3, 31);
    r350.CRO = 1;
    r350.CRZ = 30;
    r350.NUM_COO_FIN = 1500;
    r350.GT_FIN = dec("12345.6");
    r350.VL_BRT = dec("800");
    // Only the PIS side is filled. The COFINS half of the line is the default CST 01 followed by
    // empty fields, since its nullable amounts were never assigned.
    r350.VL_BC_PIS = 800.0;
    r350.ALIQ_PIS = 1.65;
    r350.VL_PIS = 5.2;
    d.RegistroD359New() = {QStringLiteral("P359"), TVORaOrigemProcesso::opNenhum};

    TRegistroD500& tel = d.RegistroD500New();
    tel.IND_EMIT = TVORaIndEmit::iedfTerceiro;
    tel.COD_PART = QStringLiteral("F1");
    tel.COD_MOD = QStringLiteral("21");
    tel.COD_SIT = TVORaCodSit::sdfEspecial;
    tel.SER = QStringLiteral("U");
    tel.NUM_DOC = 123;
    tel.DT_DOC = QDate(2023, 3, 7);
    tel.DT_A_P = QDate(2023, 3, 8);
    tel.VL_DOC = tel.VL_SERV = tel.VL_BC_ICMS = dec("300");
    tel.VL_ICMS = dec("75");
    tel.VL_PIS = dec("4.95");
    tel.VL_COFINS = dec("22.8");
    TRegistroD501& t1 = d.RegistroD501New();
    t1.CST_PIS = TVORaCstPis::stpisOperCredExcRecTribMercInt;
    t1.VL_ITEM = t1.VL_BC_PIS = dec("300");
    t1.ALIQ_PIS = dec("1.65");
    t1.VL_PIS = dec("4.95");
    TRegistroD505& t5 = d.RegistroD505New();
    t5.CST_COFINS = TVORaCstCofins::stcofinsOperCredExcRecTribMercInt;
    t5.VL_ITEM = t5.VL_BC_COFINS = dec("300");
    t5.NAT_BC_CRED = TVORaNatBcCred::bccAqServUtiComoInsumo;
    t5.ALIQ_COFINS = dec("7.6");
    t5.VL_COFINS = dec("22.8");
    d.RegistroD509New() = {QStringLiteral("P509"), TVORaOrigemProcesso::opOutros};

    TRegistroD600& cons = d.RegistroD600New();
    cons.COD_MOD = QStringLiteral("22");
    cons.COD_MUN = 4106902;
    cons.SER = QStringLiteral("U");
    // Padded to 001. The other numbers of D600 have widths of their own: the 40 consumers become
    // 0000000040 and the municipality is written as its seven digits.
    cons.SUB = 1;
    cons.IND_REC = TVORaIndRec::irOutras;
    cons.QTD_CONS = 40;
    cons.DT_DOC_INI = QDate(2023, 3, 1);
    cons.DT_DOC_FIN = QDate(2023, 3, 31);
    cons.VL_DOC = cons.VL_SERV = dec("4000");
    cons.VL_PIS = dec("26");
    cons.VL_COFINS = dec("120");
    // D601 and D605 are not symmetrical when nothing is assigned. The expected D601 line has 0,00
    // as its PIS value, while the COFINS value of D605 is empty. An explicit null does empty the
    // D601 field, as the test of null amounts checks.
    d.RegistroD601New().COD_CLASS = 101; // every variant unassigned
    d.RegistroD605New().COD_CLASS = 101;
    d.RegistroD609New().NUM_PROC = QStringLiteral("P6");
    // The reference returned by the New above was not kept, so the register is reached again by
    // its path: first establishment, first D600, first D609.
    d.RegistroD001.RegistroD010[0].RegistroD600[0].RegistroD609[0].IND_PROC = TVORaOrigemProcesso::opNenhum;
}

} // namespace

TEST(SpedPisCofinsBlocos, BlocosIguaisAosMontadosAMao)
{
    // semDocumentos() comes first because varejoEConsumo() needs the C010 it leaves in place. The
    // other two create their own openings, so their order does not matter to the result: each
    // block is compared separately.
    const Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        semDocumentos(s);
        varejoEConsumo(s);
        servicos(s);
        transporteEComunicacao(s);
    });
    // Checked before the lines: a document meant to be correct must raise no message, otherwise a
    // line could match and the content still be reported as faulty.
    EXPECT_EQ(g.erros, QStringList());
    // The closing register counts itself and the opening one. The ten strings of this list, from
    // A001 to A990, give |A990|10|; adding a line here means raising that number as well. The
    // lists of blocks C and D work the same way, with 34 and 24.
    const QStringList blocoA = {
        "|A001|0|",
        "|A010|11222333000181|",
        "|A100|1|0|F1|00|A||101|NFSE101|10032023|09032023|1000,00|1|0,00|1000,00|6,50|1000,00|30,00|0,00|0,00|50,00|",
        "|A110|1|TEXTO|",
        "|A111|P1|1|",
        "|A120|1000,00|1000,00|16,50|20032023|1000,00|76,00|20032023|1|",
        "|A170|1|S01|CONSULTORIA|1000,00|0,00|03|0|50|1000,00|1,65|16,50|50|1000,00|7,60|76,00|3.1||",
        "|A100|0|1|F1|02|A||102||||||||||||||",
        "|A170|1|S02||0,00|0,00|||01|0,00|0,00|0,00|01|0,00|0,00|0,00|||",
        "|A990|10|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'A'), blocoA);
    const QStringList blocoC = {
        "|C001|0|",
        "|C010|11222333000181|1|",
        "|C380|02|01032023|31032023|000015||150,50|0,00|",
        "|C381|01|001|150,50|150,50|0,6500|||0,98||",
        "|C385|01|001|150,50|||||||",
        "|C395|02|F1|1||77|05032023|30,00|",
        "|C396|001|30,00|0,00|01|50|30,00|1,6500|0,50|50|30,00|7,6000|2,28||",
        "|C396|002|0,00|0,00||01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||",
        "|C400|2D|ECF-X|FAB1|001|",
        "|C405|10032023|001|000012|000345|1000,00|200,00|",
        "|C481|01|200,00||||||001||",
        "|C485|01|200,00|200,00|3,0000|||6,00|001||",
        "|C489|123|1|",
        "|C490|01032023|31032023|2D|",
        "|C491|001|01|5102|200,00|200,00|0,6500|||1,30||",
        "|C495|001|01|5102|200,00|||||||",
        "|C499|456|9|",
        "|C500|F1|06|00|1|000|000000123|02032023|03032023|500,00|90,00||8,25|38,00|",
        "|C501|50|500,00|04|500,00|1,6500|8,25||",
        "|C505|50|500,00||500,00|7,6000|38,00||",
        "|C509|789|3|",
        "|C600|06|4106902|0001|000|01|3,00|0,00|31032023|300,00|0,00|12,00|300,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|4,95|22,80|",
        "|C601|01|300,00|300,00|1,6500|4,95||",
        "|C605|01|300,00|300,00|7,6000|22,80||",
        "|C609|P609|9|",
        "|C800|59|00|001234|15032023|50,00|||12345678909|900001234|CFE1|||||||",
        "|C810|5102|50,00|001|01|50,00|0,6500|0,33|01|50,00|3,0000|1,50||",
        "|C820|5405|12,00|002|03|2,500|0,1000|0,25|03|2,500|0,4500|1,13||",
        "|C830|P8|1|",
        "|C860|59|900001234|15032023|000001|000080|",
        "|C870|001|5405|10,00|0,00|05|0,00||0,00|01|10,00|0,0000|0,30||",
        "|C880|002|5102|5,00|03|2,00|0,10|0,20|03|2,00|0,45|0,90||",
        "|C890|111||",
        "|C990|34|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'C'), blocoC);
    const QStringList blocoD = {
        "|D001|0|",
        "|D010|11222333000181|",
        "|D100|0|1|F1|57|00|1||555|CTE555|04032023|05032023|0||120,00|0,00|2|120,00|120,00|14,40|0,00||4.1|",
        "|D101|2|120,00|50|14|120,00|1,6500|1,98||",
        "|D105|9|120,00|50||120,00|7,6000|9,12||",
        "|D111|P9|9|",
        "|D100|1|0||57|02|1||556||06032023||||||9|||||||",
        "|D200|07|06|U||000000001|000000250|5357|31032023|2500,00|0,00|",
        "|D201|01|2500,00|2500,00|0,6500|16,25||",
        "|D205|01|2500,00|2500,00|3,0000|75,00||",
        "|D209|P209|3|",
        "|D300|13|1|000|000001|000099|5357|31032023|990,00|0,00|01|990,00|0,6500|6,44|01|990,00|3,0000|29,70||",
        "|D309|P309|1|",
        "|D350|2E|ECF-X|FAB1|31032023|001|000030|001500|12345,60|800,00|01|800,00|1,6500|||5,20|01|||||||",
        "|D359|P359||",
        "|D500|0|1|F1|21|08|U|000|000000123|07032023|08032023|300,00|0,00|300,00|0,00|0,00|0,00|300,00|75,00||4,95|22,80|",
        "|D501|50|300,00||300,00|1,6500|4,95||",
        "|D505|50|300,00|03|300,00|7,6000|22,80||",
        "|D509|P509|9|",
        "|D600|22|4106902|U|001|9|0000000040|01032023|31032023|4000,00|0,00|4000,00|0,00|0,00|0,00|0,00|0,00|26,00|120,00|",
        "|D601|0101|||01|||0,00||",
        "|D605|0101|||01|||||",
        "|D609|P6||",
        "|D990|24|",
    };
    EXPECT_EQ(doBloco(g.linhas, u'D'), blocoD);
    // Every register written has its 9900 row, the SAT receipts included.
    for (const char* r : {"|9900|C800|1|", "|9900|C810|1|", "|9900|C820|1|", "|9900|C830|1|", "|9900|A100|2|", "|9900|A170|2|", "|9900|D100|2|",
                          "|9900|D010|1|", "|9900|C396|2|", "|9900|D609|1|", "|9900|C609|1|",
                          "|9900|D209|1|", "|9900|D309|1|", "|9900|D359|1|", "|9900|D509|1|"})
        EXPECT_TRUE(g.linhas.contains(QString::fromLatin1(r))) << r;
}

// The field rules that depend on the period, the layout version or one value, as a table.
TEST(SpedPisCofinsBlocos, RegrasDosCamposEmTabela)
{
    // One row builds a document starting at inicio, lets preencher add registers, and compares the
    // line that begins with inicioDaLinha. The beginning needs its closing bar where a register
    // code has to match in full, as in |C500|.
    struct Caso {
        const char* nome;
        QDate inicio;
        std::function<void(TVORaSPEDPisCofins&)> preencher;
        QString inicioDaLinha;
        QString esperado; // empty: no line starting so is written
    };
    // Returns the filler for one kind of freight, capturing it by value because the filler runs
    // later, from the table. Third-party freight gives the code 0 in June 2012 and 2 in July 2012;
    // freight paid by the issuer gives 1 in June 2012.
    auto transporte = [](TVORaIndFrt frete) {
        return [frete](TVORaSPEDPisCofins& s) {
            s.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
            s.Bloco_D.RegistroD010New();
            TRegistroD100& d = s.Bloco_D.RegistroD100New();
            d.COD_MOD = QStringLiteral("57");
            d.IND_FRT = frete;
        };
    };
    auto c500 = [](TVORaCodVer versao) {
        return [versao](TVORaSPEDPisCofins& s) {
            // Overrides the version minimo() left, so it has to run after it; the loop below calls
            // semDocumentos() before the filler. It is the layout version, not the period, that
            // decides about the key: both rows use the same month.
            s.Bloco_0.Registro0000.COD_VER = versao;
            TRegistroC500& r = s.Bloco_C.RegistroC500New();
            r.COD_MOD = QStringLiteral("06");
            r.CHV_DOCe = QStringLiteral("CHAVE");
        };
    };
    // Creates both SAT groups with little more than a model. The C870 hangs from the C860, so in a
    // period without SAT registers the parent and the child must disappear together.
    auto sat = [](TVORaSPEDPisCofins& s) {
        s.Bloco_C.RegistroC800New().COD_MOD = QStringLiteral("59");
        s.Bloco_C.RegistroC860New().COD_MOD = QStringLiteral("59");
        s.Bloco_C.RegistroC870New();
    };
    const QDate marco(2023, 3, 1);
    const QList<Caso> casos = {
        {"C500 com a chave a partir do leiaute 3.2.0", marco, c500(TVORaCodVer::vlVersao320), "|C500|",
         "|C500||06|00||000|000000000|||0,00|0,00||0,00|0,00|CHAVE|"},
        {"C500 sem a chave antes", marco, c500(TVORaCodVer::vlVersao310), "|C500|",
         "|C500||06|00||000|000000000|||0,00|0,00||0,00|0,00|"},
        {"frete de terceiros antes de julho de 2012", QDate(2012, 6, 1), transporte(TVORaIndFrt::tfPorContaTerceiros),
         "|D100|", "|D100||0||57|00|||||||||0,00|0,00|0|0,00|0,00|0,00|0,00|||"},
        {"frete de terceiros a partir de julho de 2012", QDate(2012, 7, 1), transporte(TVORaIndFrt::tfPorContaTerceiros),
         "|D100|", "|D100||0||57|00|||||||||0,00|0,00|2|0,00|0,00|0,00|0,00|||"},
        {"frete do emitente antes de julho de 2012", QDate(2012, 6, 1), transporte(TVORaIndFrt::tfPorContaEmitente),
         "|D100|", "|D100||0||57|00|||||||||0,00|0,00|1|0,00|0,00|0,00|0,00|||"},
        {"SAT a partir de maio de 2015", QDate(2015, 5, 1), sat, "|C870|", "|C870||0000|0,00|0,00|01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||"},
        {"SAT antes de maio de 2015: C800 não vai", QDate(2015, 4, 1), sat, "|C800|", ""},
        {"SAT antes de maio de 2015: C860 não vai", QDate(2015, 4, 1), sat, "|C860|", ""},
        {"A sem dados não escreve o que foi criado", marco,
         [](TVORaSPEDPisCofins& s) {
        // IND_MOV is not touched, so the block still counts as having no data even though an
        // establishment and a document exist. The mark decides, not the presence of registers.
        s.Bloco_A.RegistroA010New();
        s.Bloco_A.RegistroA100New();
         },
         "|A", "|A001|1|"},
        {"D sem dados: D001 e D990", marco, [](TVORaSPEDPisCofins& s) { s.Bloco_D.RegistroD010New(); }, "|D990|", "|D990|2|"},
        {"C600 com série de um caractere", marco,
         [](TVORaSPEDPisCofins& s) {
        TRegistroC600& r = s.Bloco_C.RegistroC600New();
        // The series 1 becomes 0001. The model and the municipality are not set and are filled
        // with zeros, 00 and 0000000, while the date that was not set is an empty field.
        r.SER = QStringLiteral("1");
        r.QTD_CONS = 3;
        r.COD_CONS = 1;
         },
         "|C600|", "|C600|00|0000000|0001|000|01|3,00|0,00||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
                      };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
            // The period must be in place before the filler runs, and minimo() would otherwise
            // build the document for March 2023. Each row gets its own component, so nothing
            // passes from one row to the next.
            semDocumentos(s, c.inicio);
            c.preencher(s);
        });
        EXPECT_EQ(linhaDe(g.linhas, c.inicioDaLinha), c.esperado);
    }
    // The SAT registers of a month before May 2015 are neither written nor counted.
    const Gerado antes = gerar([&](TVORaSPEDPisCofins& s) {
        // C001 still says 0, with data, because the C010 remains. Only the SAT registers go, and
        // the total of 3 shows they were not added to the count either.
        semDocumentos(s, QDate(2015, 4, 1));
        sat(s);
    });
    EXPECT_EQ(doBloco(antes.linhas, u'C'), (QStringList {"|C001|0|", "|C010|11222333000181|1|", "|C990|3|"}));
}

// A null amount is a missing one: an empty field in every register that holds nullable amounts,
// with a before-write handler or without, never a stopped file. The same field holding a number
// is written, which shows the position checked is the right one.
TEST(SpedPisCofinsBlocos, NuloEhCampoVazioEmTodoRegistro)
{
    // Each row puts the value it receives into one nullable field and says where that field sits.
    // The loop calls it twice, with a null and with 1.5.
    struct Caso {
        const char* nome;
        std::function<void(TVORaSPEDPisCofins&, const QVariant&)> preencher;
        const char* inicioDaLinha;
        int campo; // position of the field in the line, REG being 1
    };
    // The return type has to be written out: without it the lambda would return a copy of the A100
    // and the amount would be set on a temporary, never on the document.
    auto servico = [](TVORaSPEDPisCofins& s) -> TRegistroA100& {
        s.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_A.RegistroA010New();
        return s.Bloco_A.RegistroA100New();
    };
    auto transporte = [](TVORaSPEDPisCofins& s) {
        s.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_D.RegistroD010New();
    };
    const QList<Caso> casos = {
        {"A100", [&](TVORaSPEDPisCofins& s, const QVariant& v) { servico(s).VL_DOC = v; }, "|A100|", 12},
        {"A100 cancelado", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             TRegistroA100& d = servico(s);
             d.COD_SIT = TVORaCodSit::sdfCancelado;
             // A cancelled document empties its zero amounts, not the ones that hold a value. With
             // 1.5 the field must be written even here, so this row keeps the emptying from
             // growing into dropping amounts of any size.
             d.VL_ISS = v;
         },
         "|A100|", 21},
        {"A120", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             servico(s);
             s.Bloco_A.RegistroA120New().VL_PIS_IMP = v;
         },
         "|A120|", 4},
        {"A170", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             servico(s);
             s.Bloco_A.RegistroA170New().ALIQ_PIS = v;
         },
         "|A170|", 11},
        {"C170", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             // semDocumentos() removed the documents of block C, so this row has to create the
             // C100 its C170 hangs from.
             TRegistroC100& n = s.Bloco_C.RegistroC100New();
             n.IND_OPER = TVORaIndTipoOper::tpSaidaPrestacao;
             n.COD_MOD = QStringLiteral("65");
             n.NUM_DOC = QStringLiteral("10");
             n.DT_DOC = QDate(2023, 3, 10);
             s.Bloco_C.RegistroC170New().VL_COFINS = v;
         },
         "|C170|", 36},
        {"C381", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC380New();
             s.Bloco_C.RegistroC381New().VL_BC_PIS = v;
         },
         "|C381|", 5},
        {"C485 sem manipulador", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC400New();
             s.Bloco_C.RegistroC405New();
             s.Bloco_C.RegistroC485New().VL_COFINS = v;
         },
         "|C485|", 8},
        {"C491 com manipulador", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC490New();
             s.Bloco_C.RegistroC491New().VL_PIS = v;
             // The handler does nothing, but its presence changes how the line is written: with
             // one set, unassigned values come out as zeros instead of empty fields. A null has to
             // stay empty on that path too.
             s.Bloco_C.OnBeforeWriteRegistroC491 = [](TRegistroC491&, bool&, bool&, bool&, bool&, bool&) {};
         },
         "|C491|", 10},
        {"C495 com manipulador que marca o campo", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC490New();
             s.Bloco_C.RegistroC495New().QUANT_BC_COFINS = v;
             // Marks the quantity as one to be left empty when zero. The mark must not hide a real
             // number: with 1.5 the field is still expected to be filled.
             s.Bloco_C.OnBeforeWriteRegistroC495 = [](TRegistroC495&, bool&, bool&, bool& q, bool&, bool&) { q = true; };
         },
         "|C495|", 8},
        {"C800", [](TVORaSPEDPisCofins& s, const QVariant& v) { s.Bloco_C.RegistroC800New().VL_CFE = v; }, "|C800|", 6},
        {"C820", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC800New();
             s.Bloco_C.RegistroC820New().QUANT_BC_COFINS = v;
         },
         "|C820|", 10},
        {"C870", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC860New();
             s.Bloco_C.RegistroC870New().VL_ITEM = v;
         },
         "|C870|", 4},
        {"C880", [](TVORaSPEDPisCofins& s, const QVariant& v) {
             s.Bloco_C.RegistroC860New();
             s.Bloco_C.RegistroC880New().QUANT_BC_PIS = v;
         },
         "|C880|", 6},
        {"D350", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             transporte(s);
             TRegistroD350& r = s.Bloco_D.RegistroD350New();
             // The model matters here because the loop accepts no message at all. D350 reports a
             // model outside its list, as the test of messages shows with 2D.
             r.COD_MOD = QStringLiteral("2E");
             r.VL_BC_PIS = v;
         },
         "|D350|", 12},
        {"D601", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             transporte(s);
             s.Bloco_D.RegistroD600New().COD_MOD = QStringLiteral("22");
             s.Bloco_D.RegistroD601New().VL_PIS = v;
         },
         "|D601|", 8},
        {"D605", [&](TVORaSPEDPisCofins& s, const QVariant& v) {
             transporte(s);
             s.Bloco_D.RegistroD600New().COD_MOD = QStringLiteral("22");
             s.Bloco_D.RegistroD605New().VL_COFINS = v;
         },
         "|D605|", 8},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // QVariant::fromValue(nullptr) is a value that was assigned and is null, which is not the
        // same as a field never assigned: D601 writes 0,00 for the latter. The null comes first
        // and the 1.5 second, each in a fresh document.
        for (const QVariant& valor : {QVariant::fromValue(nullptr), QVariant(1.5)}) {
            const Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
                semDocumentos(s);
                c.preencher(s, valor);
            });
            EXPECT_EQ(g.erros, QStringList());
            const QString linha = linhaDe(g.linhas, QString::fromLatin1(c.inicioDaLinha));
            // Stops here if the register is missing. Otherwise an empty line would make the next
            // check pass for the null without showing anything.
            ASSERT_FALSE(linha.isEmpty());
            // The line begins with a bar, so section 0 is the empty text before it and section 1
            // is the register code; that is why the positions count from 1. The field must be
            // empty exactly when the value is null. For A100 field 12 is VL_DOC.
            EXPECT_EQ(linha.section(u'|', c.campo, c.campo).isEmpty(), valor.isNull()) << linha.toStdString();
        }
    }
}

// Handlers of C481, C485, C491 and C495: which zero values go empty, the flags kept from one
// line to the next of the same parent, the second name of each handler and what a handler that
// raises leaves on disk.
TEST(SpedPisCofinsBlocos, ManipuladoresAntesDeEscrever)
{
    // Builds a printer reduction with the given number of C481 items, coded 1, 2 and so on. Their
    // five nullable amounts stay unassigned, so what appears in those fields comes from the
    // handler path. The codes let a handler tell the items apart.
    auto reducao = [](TVORaSPEDPisCofins& s, int itens) {
        semDocumentos(s);
        s.Bloco_C.RegistroC400New().COD_MOD = QStringLiteral("2D");
        s.Bloco_C.RegistroC405New();
        for (int i = 0; i < itens; ++i) {
            TRegistroC481& r = s.Bloco_C.RegistroC481New();
            r.COD_ITEM = QString::number(i + 1);
            r.VL_ITEM = dec("10");
        }
    };
    auto c481 = [](const Gerado& g) { return g.linhas.filter(QRegularExpression(QStringLiteral("^\\|C481\\|"))); };

    // A handler that sets no flag: the five values as zeros with their decimals.
    int chamadas = 0;
    Gerado g = gerar([&](TVORaSPEDPisCofins& s) {
        reducao(s, 1);
        // The handler is assigned under one name and found under the other two checked below, so
        // the names lead to the same handler. Assigning a second one would replace it, not add to
        // it. A single item must therefore give a single call.
        s.Bloco_C.OnAfterWriteRegistroC481 = [&](TRegistroC481&, bool&, bool&, bool&, bool&, bool&) { ++chamadas; };
        EXPECT_TRUE(static_cast<bool>(s.Bloco_C.OnBeforeWriteRegistroC481));
        EXPECT_TRUE(static_cast<bool>(s.EventsBloco_C.OnBeforeWriteRegistroC481));
    });
    EXPECT_EQ(chamadas, 1);
    // The zeros carry the decimals of their fields: two for the base, four for the rate, three for
    // the quantity, four for the rate by quantity and two for the contribution. Without a handler
    // the same unassigned values are empty fields, as in the first test.
    EXPECT_EQ(c481(g), QStringList {"|C481|01|10,00|0,00|0,0000|0,000|0,0000|0,00|1||"});

    // Set on the first line and left alone: still set on the second, and seen as set.
    QList<bool> vistos;
    // Records the flag as it arrives, before changing it, and sets the base and value flags only
    // for item 1. The flags are references kept by the writer between lines, so a handler that
    // wants a line treated differently must also clear them.
    g = gerar([&](TVORaSPEDPisCofins& s) {
        reducao(s, 2);
        s.EventsBloco_C.OnBeforeWriteRegistroC481 = [&](TRegistroC481& r, bool& base, bool&, bool&, bool&, bool& valor) {
            vistos << base;
            if (r.COD_ITEM == u"1") base = valor = true;
        };
    });
    // False on the first call and true on the second, although the second call sets nothing. The
    // lines agree: base and value are empty for both items, and the three fields without a flag
    // show zeros.
    EXPECT_EQ(vistos, (QList<bool> {false, true}));
    EXPECT_EQ(c481(g), (QStringList {"|C481|01|10,00||0,0000|0,000|0,0000||1||", "|C481|01|10,00||0,0000|0,000|0,0000||2||"}));

    // Set on the first line and cleared on the second; the handler may change the register;
    // a null value is an empty field, a value that is not zero is written in full.
    g = gerar([&](TVORaSPEDPisCofins& s) {
        reducao(s, 2);
        // Changes the second item by its path, after reducao() created it. The null is set in the
        // register, not by a flag.
        s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC400[0].RegistroC405[0].RegistroC481[1].ALIQ_PIS = QVariant::fromValue(nullptr);
        // Assigns the base flag on each call, true for item 1 and false for item 2, so nothing is
        // carried over. Item 1 has an empty base and the rate 0,0000; item 2 has 0,00 as base and
        // an empty rate, from the null. The 0.5 and the account set here reach the line, so the
        // handler must run before the fields are read.
        s.Bloco_C.OnBeforeWriteRegistroC481 = [](TRegistroC481& r, bool& base, bool&, bool&, bool&, bool&) {
            base = r.COD_ITEM == u"1";
            r.VL_PIS = 0.5;
            r.COD_CTA = QStringLiteral("CTA");
        };
    });
    EXPECT_EQ(c481(g), (QStringList {"|C481|01|10,00||0,0000|0,000|0,0000|0,50|1|CTA|", "|C481|01|10,00|0,00||0,000|0,0000|0,50|2|CTA|"}));

    // The four handlers, each on its own register; the flags start false again for a new parent.
    g = gerar([&](TVORaSPEDPisCofins& s) {
        reducao(s, 1);
        // A zero assigned explicitly. The flag set by the C485 handler empties it just as it would
        // an unassigned value.
        s.Bloco_C.RegistroC485New().VL_COFINS = 0.0;
        // Two C490 parents with one C491 and one C495 each, so the lines of the second parent tell
        // whether the flags were carried across.
        for (int k = 0; k < 2; ++k) {
            s.Bloco_C.RegistroC490New().COD_MOD = QStringLiteral("2D");
            s.Bloco_C.RegistroC491New().CFOP = 5102;
            s.Bloco_C.RegistroC495New().CFOP = 5102;
        }
        s.Bloco_C.OnBeforeWriteRegistroC485 = [](TRegistroC485&, bool&, bool&, bool&, bool&, bool& valor) { valor = true; };
        // The counter lives inside the handler, which is why the lambda is mutable. It sets the
        // flag on the first call alone; the second C491 belongs to another C490 and is expected
        // with 0,00 in its base. Were the flags kept between parents, that field would be empty.
        s.Bloco_C.OnBeforeWriteRegistroC491 = [n = 0](TRegistroC491&, bool& base, bool&, bool&, bool&, bool&) mutable {
            if (n++ == 0) base = true; // first C490 only: the second starts with the flags clear
        };
        s.Bloco_C.OnBeforeWriteRegistroC495 = [](TRegistroC495&, bool&, bool&, bool& quant, bool&, bool&) { quant = true; };
    });
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|C485|")), u"|C485|01|0,00|0,00|0,0000|0,000|0,0000||||");
    EXPECT_EQ(g.linhas.filter(QRegularExpression(QStringLiteral("^\\|C491\\|"))),
              (QStringList {"|C491||01|5102|0,00||0,0000|0,000|0,0000|0,00||", "|C491||01|5102|0,00|0,00|0,0000|0,000|0,0000|0,00||"}));
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|C495|")), u"|C495||01|5102|0,00|0,00|0,0000||0,0000|0,00||");

    // Handlers survive the clearing after a file: the same component writes the next month
    // with them. One that raises stops the run: no half-written file is left behind, neither at
    // the target (the old file goes when a generation starts) nor aside.
    QTemporaryDir dir;
    const QString alvo = dir.filePath(QStringLiteral("efd.txt"));
    TVORaSPEDPisCofins s;
    s.SetArquivo(alvo);
    s.LinhasBuffer = 2; // block 0 already on disk aside when the handler raises
    int vezes = 0;
    // Refuses item 2 and accepts item 1. The first document has item 1 only and passes; the second
    // one fails after a C481 has already been handled.
    s.Bloco_C.OnBeforeWriteRegistroC481 = [&](TRegistroC481& r, bool&, bool&, bool&, bool&, bool&) {
        ++vezes;
        if (r.COD_ITEM == u"2") throw EVORaSPEDException(QStringLiteral("Item recusado"));
    };
    // Fills the component again for each file, because the registers are cleared after a save. The
    // handler is set once and is not touched between the two runs.
    reducao(s, 1);
    s.SaveFileTXT();
    // Kept for the end of the test, where the file on disk is compared with it after the run that
    // fails.
    const QStringList primeiro = linhasDoArquivo(alvo);
    conferir(primeiro);
    EXPECT_EQ(linhaDe(primeiro, QStringLiteral("|C481|")), u"|C481|01|10,00|0,00|0,0000|0,000|0,0000|0,00|1||");
    reducao(s, 2);
    // A try block instead of EXPECT_THROW because the text matters as well: the message raised in
    // the handler must arrive unchanged, caught here as an Erro.
    try {
        s.SaveFileTXT();
        ADD_FAILURE() << "o manipulador devia parar o arquivo";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Item recusado");
    }
    // One call in the first file and two in the second: item 1 passes and item 2 raises. A higher
    // number would mean that lines were handled again after the failure.
    EXPECT_EQ(vezes, 3);
    // The file of the first run stays as it was; nothing of the failed one is left.
    EXPECT_EQ(arquivosEm(dir), QStringList({"efd.txt"}));
    EXPECT_EQ(linhasDoArquivo(alvo), primeiro);
    EXPECT_EQ(s.Bloco_C.RegistroC001.RegistroC010.Count(), 0); // registers cleared after the failure
}

// Block A in portions: documents freed once written, a new establishment between two writes,
// the counts over every portion.
TEST(SpedPisCofinsBlocos, BlocoAEmEtapas)
{
    // Adds one document with one item to the establishment created last. The number identifies the
    // document in the sequence checked at the end.
    auto documento = [](TVORaSPEDPisCofins& s, const char* numero) {
        TRegistroA100& d = s.Bloco_A.RegistroA100New();
        d.NUM_DOC = QString::fromLatin1(numero);
        d.VL_DOC = 10.0;
        s.Bloco_A.RegistroA170New().NUM_ITEM = 1;
    };
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    minimo(s);
    s.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
    s.Bloco_A.RegistroA010New().CNPJ = QStringLiteral("11222333000181");
    documento(s, "1");
    documento(s, "2");
    // Starts the file before the first portion; the portions that follow are written into this
    // same generation.
    s.IniciaGeracao();
    // False leaves the block open: no A990 yet, and Gravado stays false. The call with true
    // further down closes it.
    s.WriteBloco_A(false);
    EXPECT_FALSE(s.Bloco_A.Gravado);
    // The documents are gone but the establishment is still there, as indexing it shows. Document
    // 3 can therefore hang from it without a new A010.
    EXPECT_EQ(s.Bloco_A.RegistroA001.RegistroA010[0].RegistroA100.Count(), 0); // freed once written
    documento(s, "3"); // same establishment
    s.WriteBloco_A(false);
    s.Bloco_A.RegistroA010New().CNPJ = QStringLiteral("76676436000167");
    documento(s, "4");
    s.WriteBloco_A(true);
    EXPECT_TRUE(s.Bloco_A.Gravado);
    // The counts add up over the three portions, although the registers themselves were freed
    // after each. They cannot be obtained from the lists, which are empty by then.
    EXPECT_EQ(s.Bloco_A.Contagem(QStringLiteral("A010")), 2);
    EXPECT_EQ(s.Bloco_A.Contagem(QStringLiteral("A100")), 4);
    EXPECT_EQ(s.Bloco_A.Contagem(QStringLiteral("A170")), 4);
    // The file is read right after this call, so block 9 must complete it and leave it at its
    // target.
    s.WriteBloco_9();
    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    conferir(linhas);
    QStringList registros;
    // Reduces each line to its register code and, for A100, adds the document number from field 8,
    // so that the order of the documents can be read in the sequence.
    for (const QString& l : doBloco(linhas, u'A'))
        registros << l.section(u'|', 1, 1) + (l.startsWith(u"|A100|") ? u':' + l.section(u'|', 8, 8) : QString());
    // A010 appears once per establishment: document 3, written in the second portion, follows
    // document 2 without a repeated A010. The twelve entries match the total in A990.
    EXPECT_EQ(registros, (QStringList {"A001", "A010", "A100:1", "A170", "A100:2", "A170", "A100:3", "A170", "A010", "A100:4", "A170", "A990"}));
    EXPECT_EQ(linhaDe(linhas, QStringLiteral("|A990|")), u"|A990|12|");
    EXPECT_TRUE(linhas.contains(u"|9900|A100|4|"));
    EXPECT_TRUE(linhas.contains(u"|9900|A010|2|"));
}

// Content faults go to OnError naming the register and the line is written; a value without a
// code in the register is reported, never written empty without a word.
TEST(SpedPisCofinsBlocos, MensagensNaoParamOArquivo)
{
    const Gerado g = gerar([](TVORaSPEDPisCofins& s) {
        semDocumentos(s, QDate(2012, 6, 1));
        s.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_A.RegistroA010New().CNPJ = QStringLiteral("11111111111112");
        // A situation that exists in the enumeration but has no code for A100. The message carries
        // its number in the enumeration, 1, and the field is left empty.
        s.Bloco_A.RegistroA100New().COD_SIT = TVORaCodSit::sdfExtRegular;
        s.Bloco_A.RegistroA010New(); // empty CNPJ: no report
        s.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
        s.Bloco_D.RegistroD010New().CNPJ = QStringLiteral("11111111111112");
        // One valid model, one outside the list and one empty. Since the freight has no code in
        // this period, the first document gives one message and the other two give two each, with
        // the model reported before the freight.
        for (const char* modelo : {"57", "99", ""}) {
            TRegistroD100& d = s.Bloco_D.RegistroD100New();
            d.COD_MOD = QString::fromLatin1(modelo);
            d.IND_FRT = TVORaIndFrt::tfProprioPorContaEmitente; // no code before July 2012
        }
        TRegistroD200& b = s.Bloco_D.RegistroD200New();
        b.COD_MOD = QStringLiteral("8B");
        b.COD_SIT = TVORaCodSit::sdfCancelado;
        s.Bloco_D.RegistroD300New().COD_MOD = QStringLiteral("1"); // found within the list: passes
        s.Bloco_D.RegistroD350New().COD_MOD = QStringLiteral("2D");
        // Model 21 is accepted and 55 is reported. The next D500 has no model at all, so it adds
        // two messages, one for the empty model and one for the situation.
        for (const char* modelo : {"21", "55"})
            s.Bloco_D.RegistroD500New().COD_MOD = QString::fromLatin1(modelo);
        s.Bloco_D.RegistroD500New().COD_SIT = TVORaCodSit::sdfDenegado;
        s.Bloco_D.RegistroD600New().COD_MOD = QStringLiteral("22");
    });
    // The whole list is compared, so the order counts too: block A before block D, and within a
    // block the order in which the registers are written. A new check in the component changes
    // this list if it reports on one of these documents.
    const QStringList esperadas = {
        "(A-010) ESTABELECIMENTO: O CNPJ \"11111111111112\" digitado é inválido!",
        "(A-100) O campo COD_SIT tem o valor 1, que não possui código no leiaute!",
        "(D-010) ESTABELECIMENTO: O CNPJ \"11111111111112\" digitado é inválido!",
        "(D-100) O campo IND_FRT tem o valor 3, que não possui código no leiaute!",
        "(D-100) O Modelo do Documento \"99\" é inválido!",
        "(D-100) O campo IND_FRT tem o valor 3, que não possui código no leiaute!",
        "(D-100) O Modelo do Documento \"\" é inválido!",
        "(D-100) O campo IND_FRT tem o valor 3, que não possui código no leiaute!",
        "(D-200) O campo COD_SIT tem o valor 2, que não possui código no leiaute!",
        "(D-350) O Modelo do Documento \"2D\" é inválido!",
        "(D-500) O Modelo do Documento \"55\" é inválido!",
        "(D-500) O Modelo do Documento \"\" é inválido!",
        "(D-500) O campo COD_SIT tem o valor 4, que não possui código no leiaute!",
    };
    EXPECT_EQ(g.erros, esperadas);
    // The lines are written all the same, with the field that has no code left empty.
    EXPECT_EQ(g.linhas.filter(QRegularExpression(QStringLiteral("^\\|D100\\|"))).size(), 3);
    // Field 5 of A100 is the situation, and so is field 3 of D200 in the next check. Both must be
    // empty rather than hold a code that means something else.
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|A100|")).section(u'|', 5, 5), QString());
    EXPECT_EQ(linhaDe(g.linhas, QStringLiteral("|D200|")).section(u'|', 3, 3), QString());
}

// Structural faults: a New without its parent creates nothing; a value that is not a number, or
// a block marked with data that has no establishment, stops the file and leaves none.
TEST(SpedPisCofinsBlocos, FalhasEstruturaisNaoDeixamArquivo)
{
    // Each block gets an establishment and nothing below it, so a call in the list fails for want
    // of the direct parent it names and not for want of the 010.
    TVORaSPEDPisCofins s;
    s.Bloco_C.RegistroC010New();
    s.Bloco_A.RegistroA010New();
    s.Bloco_D.RegistroD010New();
    // Pairs a call with the message it must raise. A message names the missing parent, not the
    // establishment or the block.
    const QList<std::pair<std::function<void()>, const char*>> semPai = {
        {[&] { s.Bloco_C.RegistroC381New(); }, "O registro C381 deve ser filho do registro C380, e não existe nenhum C380 pai!"},
        {[&] { s.Bloco_C.RegistroC405New(); }, "O registro C405 deve ser filho do registro C400, e não existe nenhum C400 pai!"},
        {[&] {
        // Creates the C400 so that C485 fails one level deeper, for lack of a C405. The case of
        // C405 above must come first: from here on a C400 exists and that call would succeed.
        s.Bloco_C.RegistroC400New();
        s.Bloco_C.RegistroC485New();
         },
         "O registro C485 deve ser filho do registro C405, e não existe nenhum C405 pai!"},
        {[&] { s.Bloco_C.RegistroC495New(); }, "O registro C495 deve ser filho do registro C490, e não existe nenhum C490 pai!"},
        {[&] { s.Bloco_C.RegistroC505New(); }, "O registro C505 deve ser filho do registro C500, e não existe nenhum C500 pai!"},
        {[&] { s.Bloco_C.RegistroC609New(); }, "O registro C609 deve ser filho do registro C600, e não existe nenhum C600 pai!"},
        {[&] { s.Bloco_C.RegistroC810New(); }, "O registro C810 deve ser filho do registro C800, e não existe nenhum C800 pai!"},
        {[&] { s.Bloco_C.RegistroC880New(); }, "O registro C880 deve ser filho do registro C860, e não existe nenhum C860 pai!"},
        {[&] { s.Bloco_A.RegistroA170New(); }, "O registro A170 deve ser filho do registro A100, e não existe nenhum A100 pai!"},
        {[&] { s.Bloco_D.RegistroD101New(); }, "O registro D101 deve ser filho do registro D100, e não existe nenhum D100 pai!"},
        {[&] { s.Bloco_D.RegistroD359New(); }, "O registro D359 deve ser filho do registro D350, e não existe nenhum D350 pai!"},
        {[&] { s.Bloco_D.RegistroD605New(); }, "O registro D605 deve ser filho do registro D600, e não existe nenhum D600 pai!"},
    };
    esperarMensagens(semPai);
    TVORaSPEDPisCofins vazio;
    // Without an establishment the New raises too, and the count below shows that it does not
    // create an A010 to make up for it.
    EXPECT_THROW(vazio.Bloco_A.RegistroA100New(), Erro);
    EXPECT_THROW(vazio.Bloco_D.RegistroD500New(), Erro);
    EXPECT_EQ(vazio.Bloco_A.RegistroA001.RegistroA010.Count(), 0);
    // The failed calls left nothing behind: asking for an A170 did not create an A100, nor D101 a
    // D100, nor C485 a C405. The last path can be indexed because the C400 was really created by
    // its case.
    EXPECT_EQ(s.Bloco_A.RegistroA001.RegistroA010[0].RegistroA100.Count(), 0);
    EXPECT_EQ(s.Bloco_D.RegistroD001.RegistroD010[0].RegistroD100.Count(), 0);
    EXPECT_EQ(s.Bloco_C.RegistroC001.RegistroC010[0].RegistroC400[0].RegistroC405.Count(), 0);

    const char* const semNumero = "Parâmetro \"Value\" não possui um valor numérico.";
    struct Falha {
        std::function<void(TVORaSPEDPisCofins&)> estragar;
        const char* mensagem;
    };
    // Returns the A100 by reference so that a row can spoil a field of the document itself. The
    // block is marked with data because otherwise it would not be written and the faulty value
    // never read.
    auto comA = [](TVORaSPEDPisCofins& c) -> TRegistroA100& {
        c.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados;
        c.Bloco_A.RegistroA010New();
        return c.Bloco_A.RegistroA100New();
    };
    auto comD = [](TVORaSPEDPisCofins& c) {
        c.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados;
        c.Bloco_D.RegistroD010New();
    };
    const QList<Falha> falhas = {
        {[&](TVORaSPEDPisCofins& c) { comA(c).VL_DOC = QStringLiteral("abc"); }, semNumero},
        {[&](TVORaSPEDPisCofins& c) {
        comA(c);
        // A text with a decimal comma does not count as a number: amounts given as text in the
        // Brazilian format are refused, not converted.
        c.Bloco_A.RegistroA170New().ALIQ_PIS = QStringLiteral("1,65");
         },
         semNumero},
        {[&](TVORaSPEDPisCofins& c) {
        comD(c);
        c.Bloco_D.RegistroD350New().VL_BC_PIS = QStringLiteral("x");
         },
         semNumero},
                       {[&](TVORaSPEDPisCofins& c) {
        comD(c);
        c.Bloco_D.RegistroD600New();
        c.Bloco_D.RegistroD601New().VL_PIS = QStringLiteral("x");
                        },
                        semNumero},
        {[&](TVORaSPEDPisCofins& c) {
        c.Bloco_C.RegistroC860New();
        c.Bloco_C.RegistroC870New().VL_ITEM = QStringLiteral("x");
         },
         semNumero},
        {[&](TVORaSPEDPisCofins& c) {
        c.Bloco_C.RegistroC490New();
        c.Bloco_C.RegistroC491New().VL_PIS = QStringLiteral("x");
        // The empty handler puts the line on the handler path, where the same faulty value must
        // stop the file with the same message.
        c.Bloco_C.OnBeforeWriteRegistroC491 = [](TRegistroC491&, bool&, bool&, bool&, bool&, bool&) {};
         },
         semNumero},
        {[](TVORaSPEDPisCofins& c) { c.Bloco_A.RegistroA001New().IND_MOV = TVORaIndMov::imComDados; }, "(A-001) O bloco A foi marcado com dados, mas não há nenhum estabelecimento (A010)!"}, {[](TVORaSPEDPisCofins& c) { c.Bloco_D.RegistroD001New().IND_MOV = TVORaIndMov::imComDados; }, "(D-001) O bloco D foi marcado com dados, mas não há nenhum estabelecimento (D010)!"},
        };
    for (const Falha& f : falhas) {
        // A directory and a component for each fault, so a file found there can only come from
        // this row.
        QTemporaryDir dir;
        TVORaSPEDPisCofins c;
        c.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
        c.LinhasBuffer = 2; // earlier blocks already appended aside when the fault comes
        semDocumentos(c, QDate(2023, 3, 1));
        f.estragar(c);
        falhaSemArquivo(c, dir, f.mensagem);
        // After a failure the registers are cleared as they are after a success, so the component
        // can be filled again from the start. Checked on blocks A and D, where most of the faults
        // were placed.
        EXPECT_EQ(c.Bloco_A.RegistroA001.RegistroA010.Count(), 0);
        EXPECT_EQ(c.Bloco_D.RegistroD001.RegistroD010.Count(), 0);
    }
}

// The retail and SAT groups follow the block's portions: written under the establishment they
// belong to, freed once written, counted over every portion.
TEST(SpedPisCofinsBlocos, GruposDoBlocoCEmEtapas)
{
    QTemporaryDir dir;
    TVORaSPEDPisCofins s;
    s.SetArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    semDocumentos(s);
    s.Bloco_C.RegistroC400New().COD_MOD = QStringLiteral("2D");
    // The two portions use different reduction numbers, 1 and 2, with otherwise equal content.
    s.Bloco_C.RegistroC405New().CRZ = 1;
    s.Bloco_C.RegistroC481New();
    s.IniciaGeracao();
    s.WriteBloco_C(false);
    // This reference is used again after the block is closed, so the test also relies on the
    // establishment staying in place when its groups are freed.
    const TRegistroC010& e = s.Bloco_C.RegistroC001.RegistroC010[0];
    EXPECT_EQ(e.RegistroC400.Count(), 0);
    s.Bloco_C.RegistroC400New().COD_MOD = QStringLiteral("2D"); // same establishment, next portion
    s.Bloco_C.RegistroC405New().CRZ = 2;
    s.Bloco_C.RegistroC481New();
    s.Bloco_C.RegistroC860New().COD_MOD = QStringLiteral("59");
    s.Bloco_C.RegistroC880New();
    s.WriteBloco_C(true);
    // The closing portion frees its groups as well, not only the ones before it. C860 had been
    // filled just before this write.
    EXPECT_EQ(e.RegistroC860.Count(), 0);
    s.WriteBloco_9();
    const QStringList linhas = linhasDoArquivo(dir.filePath(QStringLiteral("etapas.txt")));
    conferir(linhas);
    QStringList registros;
    for (const QString& l : doBloco(linhas, u'C'))
        registros << l.section(u'|', 1, 1);
    // C010 is written once, and the C400 of the second portion follows the first without it. The
    // SAT group comes last.
    EXPECT_EQ(registros, (QStringList {"C001", "C010", "C400", "C405", "C481", "C400", "C405", "C481", "C860", "C880", "C990"}));
    // Two C481, one from each portion, and one C880 from the last: block 9 takes its counts from
    // all the portions.
    EXPECT_TRUE(linhas.contains(u"|9900|C481|2|"));
    EXPECT_TRUE(linhas.contains(u"|9900|C880|1|"));
}
