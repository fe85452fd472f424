// EFD ICMS/IPI, block C beyond the invoice lines and block D: a filled month compared line by
// line with blocks built by hand, the register checker (field count per register and layout,
// each child after its parent, X990/9900/9999 recounted) over every file written, the layout
// and period variants, the codes, the checks reported while the line is still written, and the
// bad input that stops the run before the target is touched.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/empresa_spedfiscal.h"
#include "bookkeeping/tests/leiaute_spedfiscal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>

using namespace quorel;
using namespace quorel::testes;
using namespace quorel::spedfiscal;
using V = TVORaVersaoLeiauteSPEDFiscal;

namespace {

// A line from its fields (the register code first).
QString L(const QStringList& campos) { return u'|' + campos.join(u'|') + u'|'; }
// A line with n fields after its code has n + 2 bars: one before the code, one after it and one
// after each field. "|C110|INF1|COMPL|" has four bars, so the result is 2. The code is therefore
// left out of the count, as in the campos column of the layout cases.
int camposDe(const QString& linha) { return static_cast<int>(linha.count(u'|')) - 2; }

// A month of the test company written to a temporary folder; every file goes through the checker
// (with the layout when it is one of layout "017" for 2026).
struct Mes {
    // Declared before the writer, so it is destroyed after it: members go in reverse order, and
    // the folder with its contents is removed only once the writer is gone.
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    // The texts in the order they were reported. Repeats are kept, because several tests count how
    // many times one message came out.
    QStringList erros;

    // The defaults give layout 017 and November 2026, the pair for which the field table applies
    // while the state stays PR. A test that changes the profile, the state or the layout does so
    // on the finished object, before anything is written.
    explicit Mes(V versao = V::vlVersao116, QDate inicio = QDate(2026, 11, 1))
    {
        // The handler keeps the address of this object, so a Mes has to stay where it was built.
        // The tests hold it as a local variable and neither copy nor return it.
        s.OnError = [this](const QString& m) { erros << m; };
        s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
        empresaDoMes(s);
        // The period and the layout are set after the company has been filled in, so the
        // constructor's arguments win over whatever values the company brings.
        s.SetDT_INI(inicio);
        // The last day follows from the first: 2026-11-01 has 30 days in its month and gives
        // 2026-11-30, and a start in December gives the 31st. This expects inicio to be the first
        // of a month, as in every case below.
        s.SetDT_FIN(QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
        s.Bloco_0.Registro0000.COD_VER = versao;
    }
    QString caminho() const { return dir.filePath(QStringLiteral("efd.txt")); }
    // Saves, reads the file back from disk and passes the lines to the register checker, so a test
    // that calls this has its counts and parents verified before its own expectations run. An
    // exception from the save passes straight through, which is why the tests of bad input call
    // SaveFileTXT themselves.
    QStringList gravar()
    {
        // Read at the time of writing and not in the constructor, since tests change COD_VER and
        // UF in between. The C177 cases set the state to PE and get no field table, and so does
        // the September 2013 period, although it keeps layout 017.
        const bool do017 = s.Bloco_0.Registro0000.COD_VER == V::vlVersao116 && s.DT_INI().year() == 2026 && s.Bloco_0.Registro0000.UF == u"PR";
        s.SaveFileTXT();
        const QStringList linhas = linhasDoArquivo(caminho());
        conferirContagens(linhas, do017 ? &leiaute017() : nullptr);
        return linhas;
    }
};

// The code is searched with a bar on both sides and at the start of the line. A 9900 line that
// names the register, such as "|9900|C815|1|", begins with another code and is not picked up.
QStringList doRegistro(const QStringList& linhas, const QString& reg)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + reg + u'|')) r << l;
    return r;
}
// Index of the first line that begins with the text, or -1 when there is none. The caller has to
// test for -1 before it uses the index.
qsizetype posicao(const QStringList& linhas, const QString& inicio)
{
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(inicio)) return i;
    return -1;
}
// The block letter is the second character, right after the opening bar, so the result runs from
// X001 to X990 with both included. The 9900 entries for block C have a 9 there and stay out. The
// size test keeps an empty or one-character line from being indexed past its end.
QStringList doBloco(const QStringList& linhas, QChar bloco)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.size() > 1 && l[1] == bloco) r << l;
    return r;
}

// The filled month of the block-C golden file (on top of the company's invoice).
void preencherBlocoC(TBloco_C& c)
{
    // Each New call hangs the record under the latest parent of the right kind, so the order of
    // the calls in this function builds the tree. C101 has no invoice created here: it goes under
    // the one the company already has, and without any C100 the call would throw.
    TRegistroC101& c101 = c.RegistroC101New();
    c101.VL_FCP_UF_DEST = dec("1");
    c101.VL_ICMS_UF_DEST = dec("2");
    c101.VL_ICMS_UF_REM = dec("3");
    // C110 has to exist before C113, which is its child and not a direct child of the invoice.
    TRegistroC110& c110 = c.RegistroC110New();
    c110.COD_INF = QStringLiteral("INF1");
    c110.TXT_COMPL = QStringLiteral("COMPL");
    TRegistroC113& c113 = c.RegistroC113New();
    c113.IND_OPER = TVORaIndOper::tpEntradaAquisicao;
    c113.IND_EMIT = TVORaIndEmit::edTerceiros;
    c113.COD_PART = QStringLiteral("F1");
    c113.COD_MOD = QStringLiteral("55");
    c113.SER = QStringLiteral("1");
    c113.NUM_DOC = QStringLiteral("99");
    // Dates come out as day, month and year without separators, so this one is expected as
    // 30102026. It lies before the month being written, and the expected message list shows that
    // this draws no report.
    c113.DT_DOC = QDate(2026, 10, 30);
    c113.CHV_DOCe = QStringLiteral("CHAVE");
    c.RegistroC130New(); // under an incoming invoice: reported, still written
    // Written under the C170 item of the company's invoice. The fields not assigned here are
    // expected empty, except the last one of the line, which comes out as 0,00.
    TRegistroC176& c176 = c.RegistroC176New();
    c176.COD_MOD_ULT_E = QStringLiteral("55");
    c176.NUM_DOC_ULT_E = QStringLiteral("10");
    c176.SER_ULT_E = QStringLiteral("1");
    c176.DT_ULT_E = QDate(2026, 10, 1);
    c176.COD_PART_ULT_E = QStringLiteral("F1");
    // Quantity and unit values of this register take three decimals, unlike the money fields: 2 is
    // written as 2,000, 50 as 50,000 and 55.5 as 55,500.
    c176.QUANT_ULT_E = 2;
    c176.VL_UNIT_ULT_E = 50;
    c176.VL_UNIT_BC_ST = 55.5;
    // Only the first of three fields is set. The expected line is 0,50 followed by two 0,00, so
    // unassigned amounts of this register are written as zeros and not left empty.
    c.RegistroC191New().VL_FCP_OP = dec("0.5");
    TRegistroC195& c195 = c.RegistroC195New();
    c195.COD_OBS = QStringLiteral("OBS1");
    c195.TXT_COMPL = QStringLiteral("TEXTO");
    // Child of the C195 just created. COD_ITEM is left alone and gives an empty field between the
    // description and the base, while the last amount, also left alone, gives 0,00.
    TRegistroC197& c197 = c.RegistroC197New();
    c197.COD_AJ = QStringLiteral("PR10000001");
    c197.DESCR_COMPL_AJ = QStringLiteral("AJUSTE");
    c197.VL_BC_ICMS = dec("100");
    c197.ALIQ_ICMS = dec("18");
    c197.VL_ICMS = dec("18");

    // Opens the second tree of the block: C400 holds C405, which holds C420 with its C425, then
    // C460 with C465 and C470, then C490. Each level needs the one above it to exist first.
    TRegistroC400& ecf = c.RegistroC400New();
    ecf.COD_MOD = QStringLiteral("2D");
    ecf.ECF_MOD = QStringLiteral("ECF-IF");
    ecf.ECF_FAB = QStringLiteral("BE0123");
    ecf.ECF_CX = QStringLiteral("1");
    TRegistroC405& z = c.RegistroC405New();
    z.DT_DOC = QDate(2026, 11, 10);
    // The counters are plain numbers here and are padded to fixed widths in the file: CRO 1
    // becomes 001, CRZ 25 becomes 000025 and NUM_COO_FIN 123 becomes 000000123. The last width
    // depends on the period, as the cases by date show.
    z.CRO = 1;
    z.CRZ = 25;
    z.NUM_COO_FIN = 123;
    z.GT_FIN = dec("1000");
    z.VL_BRT = dec("50");
    TRegistroC420& tot = c.RegistroC420New();
    tot.COD_TOT_PAR = QStringLiteral("T1800");
    tot.VLR_ACUM_TOT = dec("50");
    // Written as 01. A zero would leave the field empty, which a separate case checks.
    tot.NR_TOT = 1;
    // The company is in profile A, where this register is reported as not mandatory. The test
    // expects that message exactly once and the line in its place all the same.
    TRegistroC425& c425 = c.RegistroC425New();
    c425.COD_ITEM = QStringLiteral("001");
    c425.QTD = 1;
    c425.UNID = QStringLiteral("UN");
    c425.VL_ITEM = dec("50");
    TRegistroC460& cf = c.RegistroC460New();
    cf.COD_MOD = QStringLiteral("2D");
    // Padded with zeros to nine digits, giving 000000045, because the period is after October
    // 2013. COD_SIT is not assigned and comes out as 00.
    cf.NUM_DOC = QStringLiteral("45");
    cf.DT_DOC = QDate(2026, 11, 10);
    cf.VL_DOC = dec("50");
    TRegistroC465& c465 = c.RegistroC465New();
    c465.CHV_CFE = QStringLiteral("CHV");
    c465.NUM_CCF = QStringLiteral("7");
    TRegistroC470& c470 = c.RegistroC470New();
    c470.COD_ITEM = QStringLiteral("001");
    c470.QTD = 1;
    c470.UNID = QStringLiteral("UN");
    c470.VL_ITEM = dec("50");
    // One digit on purpose: the expected line has 000, so the writer completes the code to three
    // digits.
    c470.CST_ICMS = QStringLiteral("0");
    c470.CFOP = QStringLiteral("5102");
    c470.ALIQ_ICMS = dec("18");
    // Belongs to the C405 day and not to the coupon, although the C460 was created last. The
    // amounts agree with each other: 50 at 18 percent gives 9.
    TRegistroC490& c490 = c.RegistroC490New();
    c490.CST_ICMS = QStringLiteral("000");
    c490.CFOP = QStringLiteral("5102");
    c490.ALIQ_ICMS = dec("18");
    c490.VL_OPR = dec("50");
    c490.VL_BC_ICMS = dec("50");
    c490.VL_ICMS = dec("9");

    // The energy bill goes straight under C001, next to the invoices and the C400 list. Model 06
    // is in the accepted list of C500, so no model message is expected from this month.
    TRegistroC500& luz = c.RegistroC500New();
    luz.IND_OPER = TVORaIndOper::tpEntradaAquisicao;
    luz.IND_EMIT = TVORaIndEmit::edTerceiros;
    luz.COD_PART = QStringLiteral("F1");
    luz.COD_MOD = QStringLiteral("06");
    luz.SER = QStringLiteral("1");
    luz.COD_CONS = QStringLiteral("01");
    luz.NUM_DOC = QStringLiteral("123");
    luz.DT_DOC = QDate(2026, 11, 3);
    luz.DT_E_S = QDate(2026, 11, 4);
    luz.VL_DOC = dec("200");
    luz.VL_FORN = dec("200");
    luz.VL_BC_ICMS = dec("200");
    luz.VL_ICMS = dec("36");
    // The expected codes for these three lines are 3, 12 and 1, in fields 25, 26 and 28. Field 27,
    // between them, is not assigned and stays empty.
    luz.TP_LIGACAO = TVORaTpLigacao::tlTrifasico;
    luz.COD_GRUPO_TENSAO = TVORaGrupoTensao::gtB3;
    luz.FIN_DOCe = TVORaFinalidadeEmissaoDocumentoEletronico::fedcNormal;
    luz.IND_DEST = TVORaIndicadorDestinatarioAcessante::iedaNaoContribuinte; // incoming: empty
    // An assigned zero and no assignment give different files. OUTRAS_DED is the last field,
    // number 39, and is written as 0,00; ENER_INJET is field 38 and stays empty.
    luz.OUTRAS_DED = 0.0; // ENER_INJET left unassigned
    TRegistroC590& c590 = c.RegistroC590New();
    c590.CST_ICMS = QStringLiteral("000");
    c590.CFOP = QStringLiteral("1253");
    c590.ALIQ_ICMS = dec("18");
    c590.VL_OPR = dec("200");
    c590.VL_BC_ICMS = dec("200");
    c590.VL_ICMS = dec("36");
    // Added with nothing assigned to prove that the line is still written, with both amounts as
    // 0,00.
    c.RegistroC591New();

    TRegistroC800& sat = c.RegistroC800New();
    sat.COD_MOD = QStringLiteral("59");
    // The cancelled situation is written as 02 and leaves the coupon's amounts empty, while the
    // number, the date, the SAT number and the key are kept. NUM_CFE is padded to six digits, so
    // 123 becomes 000123.
    sat.COD_SIT = TVORaCodSit::sdCancelado;
    sat.NUM_CFE = QStringLiteral("123");
    sat.DT_DOC = QDate(2026, 11, 12);
    sat.VL_PIS = 0.0; // a cancelled coupon writes it empty all the same
    sat.NR_SAT = QStringLiteral("900001234");
    sat.CHV_CFE = QStringLiteral("CFE");
    // Two items under one coupon, with a C815 under the first alone. The counts of the two
    // registers then differ, two against one, so a total taken from the wrong list would show in
    // the 9900 lines.
    for (const char* n : {"1", "2"}) {
        TRegistroC810& item = c.RegistroC810New();
        item.NUM_ITEM = QString::fromLatin1(n);
        item.COD_ITEM = QStringLiteral("001");
        item.QTD = 1;
        item.UNID = QStringLiteral("UN");
        item.VL_ITEM = dec("10");
        item.CST_ICMS = QStringLiteral("000");
        item.CFOP = QStringLiteral("5405");
        // Compares the first character of the item number. The C815 has to be created before the
        // second C810, or it would hang on that one and appear after it in the file.
        if (*n == '1') {
            TRegistroC815& st = c.RegistroC815New();
            st.QUANT_CONV = 1;
            st.UNID = QStringLiteral("UN");
            st.VL_UNIT_CONV = 10;
        }
    }
    // Goes back up to the coupon: C850 and C855 are children of C800, and both are written after
    // the last item and its children.
    TRegistroC850& c850 = c.RegistroC850New();
    c850.CST_ICMS = QStringLiteral("000");
    c850.CFOP = QStringLiteral("5405");
    c850.VL_OPR = dec("20");
    TRegistroC855& c855 = c.RegistroC855New();
    c855.COD_OBS = QStringLiteral("OBS2");
    c855.TXT_COMPL = QStringLiteral("TXT");
    // A separate list under C001, with its own children C870 and C890. DOC_INI and DOC_FIN are
    // expected as given, 1 and 50, with no zeros added.
    TRegistroC860& dia = c.RegistroC860New();
    dia.COD_MOD = QStringLiteral("59");
    dia.NR_SAT = QStringLiteral("900001234");
    dia.DT_DOC = QDate(2026, 11, 12);
    dia.DOC_INI = QStringLiteral("1");
    dia.DOC_FIN = QStringLiteral("50");
    TRegistroC870& c870 = c.RegistroC870New();
    c870.COD_ITEM = QStringLiteral("001");
    c870.QTD = 2;
    c870.UNID = QStringLiteral("UN");
    c870.CST_ICMS = QStringLiteral("000");
    c870.CFOP = QStringLiteral("5405");
    TRegistroC890& c890 = c.RegistroC890New();
    c890.CST_ICMS = QStringLiteral("000");
    c890.CFOP = QStringLiteral("5405");
    c890.VL_OPR = dec("20");
}

// Fills block D with four documents, each followed by its children: D100, D500, D695 and D700. The
// company brings nothing of its own here, as the expected block holds only what is created below
// plus D001 and D990. The month needs layout 017, since D700 and D730 are not written under 016.
void preencherBlocoD(TBloco_D& d)
{
    // IND_EMIT and COD_SIT are left alone and come out as 0 and 00. The last two fields, the
    // municipalities, exist only for periods from January 2018 on.
    TRegistroD100& cte = d.RegistroD100New();
    cte.IND_OPER = TVORaIndOper::tpSaidaPrestacao;
    cte.COD_PART = QStringLiteral("C1");
    cte.COD_MOD = QStringLiteral("57");
    cte.SER = QStringLiteral("1");
    cte.NUM_DOC = QStringLiteral("77");
    cte.CHV_CTE = QStringLiteral("CTE");
    cte.DT_DOC = QDate(2026, 11, 8);
    cte.DT_A_P = QDate(2026, 11, 8);
    cte.TP_CT_e = QStringLiteral("0");
    cte.VL_DOC = dec("300");
    // Written as 2 for this month. The code changes with the period: the same value gives 0 in
    // June 2012.
    cte.IND_FRT = TVORaIndFrt::tfPorContaTerceiros;
    cte.VL_SERV = dec("300");
    cte.VL_BC_ICMS = dec("300");
    cte.VL_ICMS = dec("36");
    cte.COD_MUN_ORIG = QStringLiteral("4106902");
    cte.COD_MUN_DEST = QStringLiteral("3550308");
    TRegistroD110& d110 = d.RegistroD110New();
    // Padded to three digits in the file, so 1 becomes 001.
    d110.NUN_ITEM = 1;
    d110.COD_ITEM = QStringLiteral("SRV");
    d110.VL_SERV = dec("300");
    TRegistroD120& d120 = d.RegistroD120New();
    d120.COD_MUN_ORIG = QStringLiteral("4106902");
    d120.COD_MUN_DEST = QStringLiteral("3550308");
    d120.VEIC_ID = QStringLiteral("ABC1234");
    d120.UF_ID = QStringLiteral("PR");
    // Child of D100, although D110 and D120 were created in between, and written after both.
    TRegistroD190& d190 = d.RegistroD190New();
    d190.CST_ICMS = QStringLiteral("000");
    // Given with its dot on purpose: the expected field is 5353, so punctuation is dropped when
    // the line is built. The amounts agree, 300 at 12 percent being 36.
    d190.CFOP = QStringLiteral("5.353");
    d190.ALIQ_ICMS = dec("12");
    d190.VL_OPR = dec("300");
    d190.VL_BC_ICMS = dec("300");
    d190.VL_ICMS = dec("36");

    TRegistroD500& tel = d.RegistroD500New();
    tel.IND_EMIT = TVORaIndEmit::edTerceiros;
    tel.COD_PART = QStringLiteral("F1");
    tel.COD_MOD = QStringLiteral("22");
    // Written as 03. As with the cancelled coupon, the situation leaves the amounts empty, so
    // fields 11 to 22 have nothing in them, and only the subscriber type, written as 6, closes the
    // line.
    tel.COD_SIT = TVORaCodSit::sdCanceladoExtemp;
    tel.SER = QStringLiteral("U");
    tel.NUM_DOC = QStringLiteral("5");
    tel.DT_DOC = QDate(2026, 11, 2);
    tel.DT_A_P = QDate(2026, 11, 2);
    tel.TP_ASSINANTE = TVORaTpAssinante::assOutros;
    TRegistroD530& d530 = d.RegistroD530New();
    // This enumeration writes its last choice as 9 and not as its position. The dates that follow
    // go out in the usual eight digits.
    d530.IND_SERV = TVORaServicoPrestado::spOutros;
    d530.DT_INI_SERV = QDate(2026, 11, 1);
    d530.DT_FIN_SERV = QDate(2026, 11, 30);
    d530.PER_FISCAL = QStringLiteral("112026");
    d530.COD_AREA = QStringLiteral("41");
    d530.TERMINAL = QStringLiteral("33334444");

    TRegistroD695& mestre = d.RegistroD695New();
    mestre.COD_MOD = QStringLiteral("21");
    mestre.SER = QStringLiteral("1");
    // The two order numbers are padded to nine digits, giving 000000042 and 000000099.
    mestre.NRO_ORD_INI = 42;
    mestre.NRO_ORD_FIN = 99;
    mestre.DT_DOC_INI = QDate(2026, 11, 1);
    mestre.DT_DOC_FIN = QDate(2026, 11, 30);
    mestre.NOM_MEST = QStringLiteral("MESTRE");
    mestre.CHV_COD_DIG = QStringLiteral("ABC");
    // D696 hangs on D695 and D697 on D696, so the three have to be created in this order. The tax
    // matches the base: 10 at 18 percent is 1.80.
    TRegistroD696& d696 = d.RegistroD696New();
    d696.CST_ICMS = QStringLiteral("000");
    d696.CFOP = QStringLiteral("5301");
    d696.ALIQ_ICMS = dec("18");
    d696.VL_OPR = dec("10");
    d696.VL_BC_ICMS = dec("10");
    d696.VL_ICMS = dec("1.8");
    TRegistroD697& d697 = d.RegistroD697New();
    d697.UF = QStringLiteral("PR");
    d697.VL_BC_ICMS = dec("10");
    d697.VL_ICMS = dec("1.8");

    TRegistroD700& fat = d.RegistroD700New();
    fat.IND_OPER = TVORaIndOper::tpSaidaPrestacao;
    fat.COD_PART = QStringLiteral("C1");
    fat.COD_MOD = QStringLiteral("62");
    fat.SER = QStringLiteral("1");
    fat.NUM_DOC = QStringLiteral("123");
    fat.DT_DOC = QDate(2026, 11, 9);
    fat.DT_E_S = QDate(2026, 11, 9);
    fat.VL_DOC = dec("80");
    fat.VL_SERV = dec("80");
    fat.VL_BC_ICMS = dec("80");
    fat.VL_ICMS = dec("20");
    fat.CHV_DOCe = QStringLiteral("CHV62");
    // Normal is written as 0 in D700 but as 1 in C500, because the two registers use different
    // enumerations. Leaving this unassigned gives an empty field, not a 0.
    fat.FIN_DOCe = TVORaFinEmissaoFaturaEletronica::ffcNormal;
    fat.COD_MUN_DEST = QStringLiteral("4106902");
    TRegistroD730& d730 = d.RegistroD730New();
    d730.CST_ICMS = QStringLiteral("000");
    d730.CFOP = QStringLiteral("5301");
    d730.ALIQ_ICMS = dec("25");
    d730.VL_OPR = dec("80");
    d730.VL_BC_ICMS = dec("80");
    d730.VL_ICMS = dec("20");
    // Child of the D730 above. The one decimal given here is completed to two in the file: 1,60.
    d.RegistroD731New().VL_FCP_OP = dec("1.6");
}

// A money field holding zero, as the hand-built lines write it. It separates the amounts that come
// out as zero when unassigned from those that stay empty.
const QString z = QStringLiteral("0,00");

} // namespace

// Fills block C, writes the month and compares each line of the block with one typed by hand. The
// comparison covers the order of the registers, the padding, the empty fields and the closing
// count: C990 holds 33, which includes C001 and C990 themselves. The messages are compared as a
// complete list, so one report more or fewer fails the test.
TEST(SpedFiscalBlocoC, MesPreenchidoIgualAoBlocoMontadoAMao)
{
    Mes m;
    preencherBlocoC(m.s.Bloco_C);
    // The search by serial number respects upper and lower case. It has to run before the month is
    // written, because writing empties the C400 list.
    EXPECT_TRUE(LocalizaRegistro(m.s.Bloco_C.RegistroC001.RegistroC400, QStringLiteral("BE0123")));
    EXPECT_FALSE(LocalizaRegistro(m.s.Bloco_C.RegistroC001.RegistroC400, QStringLiteral("be0123")));
    const QStringList linhas = m.gravar();

    const QStringList esperado = {
        "|C001|0|",
        "|C100|0|1|F1|55|00|1|123|41190806117473000150550010000586251016759484|05112026|06112026|100,00|1|0,00|0,00|"
        "100,00|0|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|||||",
        "|C101|1,00|2,00|3,00|",
        "|C110|INF1|COMPL|",
        L({"C113", "0", "1", "F1", "55", "1", "", "99", "30102026", "CHAVE"}),
        L({"C130", z, z, z, z, z, z, z}),
        QString("|C170|1|001||2,00000|UN|100,00|0,00|0|000|1102||100,00|18,00|18,00|0,00|0,00|0,00||||||")
            + QString(15, u'|'),
        L({"C176", "55", "10", "1", "01102026", "F1", "2,000", "50,000", "55,500", "", "", "", "", "", "", "", "", "",
           "", "", "", "", "", "", "", "", z}),
        "|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
        L({"C191", "0,50", z, z}),
        "|C195|OBS1|TEXTO|",
        L({"C197", "PR10000001", "AJUSTE", "", "100,00", "18,00", "18,00", z}),
        "|C400|2D|ECF-IF|BE0123|1|",
        L({"C405", "10112026", "001", "000025", "000000123", "1000,00", "50,00"}),
        L({"C420", "T1800", "50,00", "01", ""}),
        L({"C425", "001", "1,000", "UN", "50,00", z, z}),
        L({"C460", "2D", "00", "000000045", "10112026", "50,00", "", "", "", ""}),
        "|C465|CHV|7|",
        L({"C470", "001", "1,000", "0,000", "UN", "50,00", "000", "5102", "18,00", z, z}),
        L({"C490", "000", "5102", "18,00", "50,00", "50,00", "9,00", ""}),
        L({"C500", "0", "1", "F1", "06", "00", "1", "", "01", "000000123", "03112026", "04112026", "200,00", z, "200,00",
           z, z, z, "200,00", "36,00", z, z, "", "", "", "3", "12", "", "1", "", "", "", "", "", "", "", "", "", "", z}),
        L({"C590", "000", "1253", "18,00", "200,00", "200,00", "36,00", z, z, z, ""}),
        L({"C591", z, z}),
        L({"C800", "59", "02", "000123", "12112026", "", "", "", "", "900001234", "CFE", "", "", "", "", "", ""}),
        L({"C810", "1", "001", "1,00", "UN", "10,00", "000", "5405"}),
        L({"C815", "", "1,00", "UN", "10,00", "", "", "", "", "", "", "", "", ""}),
        L({"C810", "2", "001", "1,00", "UN", "10,00", "000", "5405"}),
        L({"C850", "000", "5405", z, "20,00", z, z, ""}),
        "|C855|OBS2|TXT|",
        L({"C860", "59", "900001234", "12112026", "1", "50"}),
        L({"C870", "001", "2,00", "UN", "000", "5405"}),
        L({"C890", "000", "5405", z, "20,00", z, z, ""}),
        "|C990|33|",
    };
    const QStringList bloco = doBloco(linhas, u'C');
    // Stops the test when the sizes differ, as the loop below indexes both lists with the same k
    // and would run past the shorter one. The whole block is printed so that the missing or extra
    // line can be found.
    ASSERT_EQ(bloco.size(), esperado.size()) << bloco.join(u'\n').toStdString();
    for (qsizetype k = 0; k < bloco.size(); ++k)
        EXPECT_EQ(bloco[k], esperado[k]) << "linha C " << k + 1;

    // The checks of the month: the C130 direction once, the C425 profile once; nothing else.
    EXPECT_EQ(m.erros,
              QStringList({"O RegistroC130, não deve ser gerado em movimentações de entrada, no PerfilA e no PerfilB, "
                           "conforme ATO COTEPE 09/08",
                           "O RegistroC425, não é obrigatório no PerfilA."}));
    // C815 counted with its own lines (one), never with the C810 count (two).
    EXPECT_TRUE(linhas.contains(u"|9900|C815|1|"));
    EXPECT_TRUE(linhas.contains(u"|9900|C810|2|"));
    // Searched in the joined text, so one test covers both a C880 line and a 9900 entry for it.
    // None was created, so neither may appear.
    EXPECT_FALSE(linhas.join(u'\n').contains(u"|C880|"));
}

// The same comparison for block D, ending in D990 with 14 lines. Unlike block C, this month has to
// pass with no message at all, so a new check that reports on valid data shows up here.
TEST(SpedFiscalBlocoD, MesPreenchidoIgualAoBlocoMontadoAMao)
{
    Mes m;
    preencherBlocoD(m.s.Bloco_D);
    const QStringList linhas = m.gravar();
    const QStringList esperado = {
        "|D001|0|",
        L({"D100", "1", "0", "C1", "57", "00", "1", "", "77", "CTE", "08112026", "08112026", "0", "", "300,00", z, "2",
           "300,00", "300,00", "36,00", z, "", "", "4106902", "3550308"}),
        L({"D110", "001", "SRV", "300,00", z}),
        "|D120|4106902|3550308|ABC1234|PR|",
        L({"D190", "000", "5353", "12,00", "300,00", "300,00", "36,00", z, ""}),
        L({"D500", "0", "1", "F1", "22", "03", "U", "", "5", "02112026", "02112026", "", "", "", "", "", "", "", "", "",
           "", "", "", "6"}),
        "|D530|9|01112026|30112026|112026|41|33334444|",
        "|D695|21|1|000000042|000000099|01112026|30112026|MESTRE|ABC|",
        L({"D696", "000", "5301", "18,00", "10,00", "10,00", "1,80", z, z, z, ""}),
        "|D697|PR|10,00|1,80|",
        L({"D700", "1", "0", "C1", "62", "00", "1", "000000123", "09112026", "09112026", "80,00", z, "80,00", z, z, z,
           "80,00", "20,00", "", "", "", "CHV62", "0", "0", "", "", "", "", "", "", "4106902"}),
        L({"D730", "000", "5301", "25,00", "80,00", "80,00", "20,00", z, ""}),
        "|D731|1,60|",
        "|D990|14|",
    };
    const QStringList bloco = doBloco(linhas, u'D');
    ASSERT_EQ(bloco.size(), esperado.size()) << bloco.join(u'\n').toStdString();
    for (qsizetype k = 0; k < bloco.size(); ++k)
        EXPECT_EQ(bloco[k], esperado[k]) << "linha D " << k + 1;
    EXPECT_TRUE(m.erros.isEmpty()) << m.erros.join(u'\n').toStdString();
}

// The fields that the layout version and the period add or take away: the register's line has
// the count of its table (-1: no line at all, and no 9900 entry).
TEST(SpedFiscalBlocos2, CamposPorLeiauteEPeriodo)
{
    // One row per combination: the layout, the first day of the month and the state select the
    // rules, the function creates the records, and the last two columns name the register to look
    // at and its number of fields.
    struct Caso {
        const char* nome;
        // The number in the enumerator runs one behind the layout code used in the case names:
        // vlVersao109 is layout 010, vlVersao111 is 012 and vlVersao116 is 017.
        V versao;
        QDate inicio;
        const char* uf;
        std::function<void(TVORaSPEDFiscal&)> preencher;
        const char* registro;
        int campos;
    };
    // C110 comes first because C113 cannot be created without it. Neither gets any values, as the
    // number of fields does not depend on them.
    auto c113 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC110New(); s.Bloco_C.RegistroC113New(); };
    auto c176 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC176New(); };
    auto c177 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC177New(); };
    auto c191 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC191New(); };
    auto c500 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC500New().COD_MOD = QStringLiteral("06"); };
    // Serves the rows for both C855 and C857, which are children of C800. Under layout 016 both
    // disappear, and under 017 the C855 line is back with its two fields.
    auto c855 = [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New(); s.Bloco_C.RegistroC855New(); s.Bloco_C.RegistroC857New(); };
    auto d100 = [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD100New(); };
    auto d700 = [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD700New().COD_MOD = QStringLiteral("62"); s.Bloco_D.RegistroD730New(); };
    auto d750 = [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD750New(); };
    const QDate y2026(2026, 11, 1);
    // The rows stand on both sides of each limit. For C176, December 2016 gives 8 fields and
    // January 2017 gives 25 under layout 012 but 26 under 013, so period and layout both count.
    // For D100 the layout stays at 017 and the date alone moves the count from 22 to 24.
    const Caso casos[] = {
        {"C113 leiaute 010", V::vlVersao109, y2026, "PR", c113, "C113", 8},
        {"C113 leiaute 011", V::vlVersao110, y2026, "PR", c113, "C113", 9},
        {"C176 antes de 2017", V::vlVersao111, QDate(2016, 12, 1), "PR", c176, "C176", 8},
        {"C176 2017 leiaute 012", V::vlVersao111, QDate(2017, 1, 1), "PR", c176, "C176", 25},
        {"C176 2017 leiaute 013", V::vlVersao112, QDate(2017, 1, 1), "PR", c176, "C176", 26},
        {"C177 leiaute 012 em PE", V::vlVersao111, y2026, "PE", c177, "C177", 2},
        {"C177 leiaute 013 em PE", V::vlVersao112, y2026, "PE", c177, "C177", 1},
        {"C177 fora de PE", V::vlVersao116, y2026, "PR", c177, "C177", -1},
        {"C191 leiaute 012", V::vlVersao111, y2026, "PR", c191, "C191", -1},
        {"C191 leiaute 013", V::vlVersao112, y2026, "PR", c191, "C191", 3},
        {"C500 leiaute 013", V::vlVersao112, y2026, "PR", c500, "C500", 26},
        {"C500 leiaute 014", V::vlVersao113, y2026, "PR", c500, "C500", 32},
        {"C500 leiaute 015", V::vlVersao114, y2026, "PR", c500, "C500", 32},
        {"C500 leiaute 016", V::vlVersao115, y2026, "PR", c500, "C500", 39},
        {"C855 leiaute 016", V::vlVersao115, y2026, "PR", c855, "C855", -1},
        {"C857 leiaute 016", V::vlVersao115, y2026, "PR", c855, "C857", -1},
        {"C855 leiaute 017", V::vlVersao116, y2026, "PR", c855, "C855", 2},
        {"D100 dezembro de 2017", V::vlVersao116, QDate(2017, 12, 1), "PR", d100, "D100", 22},
        {"D100 janeiro de 2018", V::vlVersao116, QDate(2018, 1, 1), "PR", d100, "D100", 24},
        {"D700 leiaute 016", V::vlVersao115, y2026, "PR", d700, "D700", -1},
        {"D730 leiaute 016", V::vlVersao115, y2026, "PR", d700, "D730", -1},
        {"D700 leiaute 017", V::vlVersao116, y2026, "PR", d700, "D700", 30},
        {"D750 leiaute 016", V::vlVersao115, y2026, "PR", d750, "D750", -1},
        {"D750 leiaute 017", V::vlVersao116, y2026, "PR", d750, "D750", 15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mes m(c.versao, c.inicio);
        // Replaces the state set with the company, before the records are created and before
        // gravar decides whether the field table applies. C177 is the register that depends on it:
        // with PR in this column no line is expected.
        m.s.Bloco_0.Registro0000.UF = QString::fromLatin1(c.uf);
        c.preencher(m.s);
        const QStringList linhas = m.gravar();
        const QStringList doReg = doRegistro(linhas, QString::fromLatin1(c.registro));
        // The entry is matched with its total, "|9900|C191|1|", which works because each function
        // creates the register under test once.
        const bool naListaDo9900 = linhas.join(u'\n').contains(QStringLiteral("|9900|%1|").arg(QString::fromLatin1(c.registro)));
        if (c.campos < 0) {
            EXPECT_TRUE(doReg.isEmpty()) << doReg.join(u'\n').toStdString();
            EXPECT_FALSE(naListaDo9900);
        } else {
            // Required before first(), which must not be called on an empty list. A failed ASSERT
            // leaves the whole test function, so the remaining rows do not run; the trace gives
            // the name of the row that stopped it.
            ASSERT_EQ(doReg.size(), 1);
            EXPECT_EQ(camposDe(doReg.first()), c.campos) << doReg.first().toStdString();
            EXPECT_TRUE(naListaDo9900);
        }
    }

    // The electronic communication bills wait in their lists under an older layout; written,
    // the lists are emptied.
    for (const V versao : {V::vlVersao115, V::vlVersao116}) {
        Mes m(versao);
        m.s.Bloco_D.RegistroD700New().COD_MOD = QStringLiteral("62");
        m.s.Bloco_D.RegistroD750New();
        // The block is written by hand, without SaveFileTXT, so that the lists can be inspected
        // right after their own block has gone out.
        m.s.IniciaGeracao();
        m.s.WriteBloco_D();
        // Layout 017 writes the two bills and leaves no record in the lists. Layout 016 skips
        // them, and each list still holds its single record.
        const int restantes = versao == V::vlVersao116 ? 0 : 1;
        EXPECT_EQ(m.s.Bloco_D.RegistroD001.RegistroD700.Count(), restantes);
        EXPECT_EQ(m.s.Bloco_D.RegistroD001.RegistroD750.Count(), restantes);
        // Ends the generation started above, since this part of the test never completes a file.
        m.s.CancelaGeracao();
    }
    // Alone under an older layout they open no block with data: nothing of them would follow.
    Mes antigo(V::vlVersao115);
    // These records are in memory but have no place in layout 016, so D001 has to say 1, no data,
    // and D990 counts just the two lines of the empty block.
    antigo.s.Bloco_D.RegistroD700New().COD_MOD = QStringLiteral("62");
    antigo.s.Bloco_D.RegistroD750New();
    EXPECT_EQ(doBloco(antigo.gravar(), u'D'), QStringList({"|D001|1|", "|D990|2|"}));
    Mes atual;
    // The counterpart under layout 017: a D750 by itself is enough for D001 to say 0, block with
    // data. value(0) gives an empty string if the block is missing, so the comparison fails
    // instead of indexing out of range.
    atual.s.Bloco_D.RegistroD750New();
    EXPECT_EQ(doBloco(atual.gravar(), u'D').value(0), u"|D001|0|");
}

// One field of one register: codes of the enumerations, widths by period, values emptied by
// the document's situation.
TEST(SpedFiscalBlocos2, CodigosLargurasESituacao)
{
    // Each row looks at a single field of a single line. The layout is 017 for the whole table, so
    // a difference between two rows comes from the period or from the values given.
    struct Caso {
        const char* nome;
        QDate inicio;
        std::function<void(TVORaSPEDFiscal&)> preencher;
        const char* registro;
        int campo; // 1 = first field after REG
        const char* esperado;
    };
    const QDate y2026(2026, 11, 1);
    // Builds a filling function for one situation and one freight code. The inner lambda copies
    // both, because the parameters of the outer one no longer exist when the case is run.
    auto d100 = [](TVORaCodSit sit, TVORaIndFrt frt) {
        return [sit, frt](TVORaSPEDFiscal& s) {
            TRegistroD100& d = s.Bloco_D.RegistroD100New();
            d.COD_SIT = sit;
            d.IND_FRT = frt;
            // Set for every situation, so that an empty key in the file can come only from the
            // writer. A voided number drops it, while a denied document keeps it.
            d.CHV_CTE = QStringLiteral("CHAVE");
        };
    };
    // Neighbouring rows often differ in one detail. In C800 a null PIS gives an empty field and an
    // assigned zero gives 0,00. In C500 the purpose is written for model 06 and left empty for 66.
    // A missing date is empty in D300, D355, D400 and D410, but 30121899 in a regular C800.
    // Numbers that are too wide lose digits at the end: 1234567 becomes 123456 in D355.
    const Caso casos[] = {
        {"C111 outros", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC110New(); s.Bloco_C.RegistroC111New().IND_PROC = TVORaOrigemProcesso::opOutros; }, "C111", 2, "9"},
        {"C115 outros", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC110New(); s.Bloco_C.RegistroC115New().IND_CARGA = TVORaTipoTransporte::ttOutros; }, "C115", 1, "9"},
        {"C140 outros", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC140New().IND_TIT = TVORaTipoTitulo::tcOutros; }, "C140", 2, "99"},
        {"C405 COO antes de out/2013", QDate(2013, 9, 1), [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New().NUM_COO_FIN = 123; }, "C405", 4, "000123"},
        {"C405 COO desde out/2013", QDate(2013, 10, 1), [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New().NUM_COO_FIN = 123; }, "C405", 4, "000000123"},
        {"C460 número desde out/2013", QDate(2013, 10, 1), [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New(); s.Bloco_C.RegistroC460New().NUM_DOC = QStringLiteral("1234567"); }, "C460", 3, "001234567"},
        {"C420 totalizador zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New(); s.Bloco_C.RegistroC420New().NR_TOT = 0; }, "C420", 3, ""},
        {"C420 totalizador 5", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New(); s.Bloco_C.RegistroC420New().NR_TOT = 5; }, "C420", 3, "05"},
        {"C410 PIS zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC405New(); s.Bloco_C.RegistroC410New(); }, "C410", 1, "0,00"},
        {"C500 modelo 66 sem finalidade", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_C.RegistroC500New(); r.COD_MOD = QStringLiteral("66"); r.FIN_DOCe = TVORaFinalidadeEmissaoDocumentoEletronico::fedcNormal; }, "C500", 28, ""},
        {"C500 modelo 06 com finalidade", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_C.RegistroC500New(); r.COD_MOD = QStringLiteral("06"); r.FIN_DOCe = TVORaFinalidadeEmissaoDocumentoEletronico::fedcNormal; }, "C500", 28, "1"},
        {"C500 saída não contribuinte", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_C.RegistroC500New(); r.COD_MOD = QStringLiteral("06"); r.IND_OPER = TVORaIndOper::tpSaidaPrestacao; r.IND_DEST = TVORaIndicadorDestinatarioAcessante::iedaNaoContribuinte; }, "C500", 30, "9"},
        {"C500 modelo 6 completado", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC500New().COD_MOD = QStringLiteral("6"); }, "C500", 4, "06"},
        {"C500 energia injetada zero", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_C.RegistroC500New(); r.COD_MOD = QStringLiteral("06"); r.ENER_INJET = 0.0; }, "C500", 38, "0,00"},
        {"C800 regular com PIS nulo", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New().VL_PIS = QVariant(QMetaType::fromType<double>()); }, "C800", 6, ""},
        {"C800 regular com PIS zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New().VL_PIS = 0.0; }, "C800", 6, "0,00"},
        {"C800 regular sem data", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New(); }, "C800", 4, "30121899"},
        {"C800 SAT completado", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New().NR_SAT = QStringLiteral("1234"); }, "C800", 9, "000001234"},
        {"C185 FCP zero com seis casas", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC185New().VL_UNIT_FCP_ST_CONV_COMPL = 0.0; }, "C185", 17, "0,000000"},
        {"C181 variante nula", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC181New(); }, "C181", 12, ""},
        {"D100 cancelado sem valor", y2026, d100(TVORaCodSit::sdCancelado, TVORaIndFrt::tfPorContaEmitente), "D100", 14, ""},
        {"D100 regular valor zero", y2026, d100(TVORaCodSit::sdRegular, TVORaIndFrt::tfPorContaEmitente), "D100", 14, "0,00"},
        {"D100 inutilizado sem chave", y2026, d100(TVORaCodSit::sdDoctoNumInutilizada, TVORaIndFrt::tfPorContaEmitente), "D100", 9, ""},
        {"D100 denegado com chave", y2026, d100(TVORaCodSit::sdDoctoDenegado, TVORaIndFrt::tfPorContaEmitente), "D100", 9, "CHAVE"},
        {"D100 frete terceiros jun/2012", QDate(2012, 6, 1), d100(TVORaCodSit::sdRegular, TVORaIndFrt::tfPorContaTerceiros), "D100", 16, "0"},
        {"D100 frete terceiros jul/2012", QDate(2012, 7, 1), d100(TVORaCodSit::sdRegular, TVORaIndFrt::tfPorContaTerceiros), "D100", 16, "2"},
        {"D100 próprio destinatário jun/2012", QDate(2012, 6, 1), d100(TVORaCodSit::sdRegular, TVORaIndFrt::tfProprioPorContaDestinatario), "D100", 16, "2"},
        {"D100 sem frete", y2026, d100(TVORaCodSit::sdRegular, TVORaIndFrt::tfNenhum), "D100", 16, ""},
        {"D110 item 7", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD100New(); s.Bloco_D.RegistroD110New().NUN_ITEM = 7; }, "D110", 1, "007"},
        {"D355 CRO", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD350New(); s.Bloco_D.RegistroD355New().CRO = 5; }, "D355", 2, "005"},
        {"D355 CRZ zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD350New(); s.Bloco_D.RegistroD355New(); }, "D355", 3, "000000"},
        {"D300 sem data", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD300New(); }, "D300", 9, ""},
        {"D355 sem data", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD350New(); s.Bloco_D.RegistroD355New(); }, "D355", 1, ""},
        {"D355 COO de sete dígitos", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD350New(); s.Bloco_D.RegistroD355New().NUM_COO_FIN = 1234567; }, "D355", 4, "123456"},
        {"D400 sem data", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD400New(); }, "D400", 7, ""},
        {"D410 sem data", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD400New(); s.Bloco_D.RegistroD410New(); }, "D410", 6, ""},
        {"D510 CFOP cortado", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); s.Bloco_D.RegistroD510New().CFOP = QStringLiteral("5307X"); }, "D510", 9, "5307"},
        {"D370 bilhetes zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD350New(); s.Bloco_D.RegistroD355New(); s.Bloco_D.RegistroD365New(); s.Bloco_D.RegistroD370New(); }, "D370", 3, "0"},
        {"D400 cancelado com zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD400New().COD_SIT = TVORaCodSit::sdCancelado; }, "D400", 8, "0,00"},
        {"D500 regular PIS zero vazio", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); }, "D500", 20, ""},
        {"D500 regular valor zero", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); }, "D500", 11, "0,00"},
        {"D500 sem assinante", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); }, "D500", 23, ""},
        {"D510 receita de terceiros", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); s.Bloco_D.RegistroD510New().IND_REC = TVORaIndReceita::recTerceiroOutras; }, "D510", 15, "9"},
        {"D510 CST completado", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD500New(); s.Bloco_D.RegistroD510New().CST_ICMS = QStringLiteral("90"); }, "D510", 8, "090"},
        {"D700 finalidade não definida", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD700New().COD_MOD = QStringLiteral("62"); }, "D700", 22, ""},
        {"D700 substituição", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_D.RegistroD700New(); r.COD_MOD = QStringLiteral("62"); r.FIN_DOCe = TVORaFinEmissaoFaturaEletronica::ffcSubstituicao; }, "D700", 22, "3"},
        {"D700 terceiros", y2026, [](TVORaSPEDFiscal& s) { auto& r = s.Bloco_D.RegistroD700New(); r.COD_MOD = QStringLiteral("6"); r.IND_EMIT = TVORaIndEmit::edTerceiros; }, "D700", 2, "1"},
        {"D700 modelo completado", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD700New().COD_MOD = QStringLiteral("6"); }, "D700", 4, "06"},
        {"D750 pós-pago", y2026, [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD750New().IND_PREPAGO = TVORaIndicadorFormaPagto::fpgPosPago; }, "D750", 5, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Layout 017 is used even for 2012 and 2013, which isolates the effect of the date. In
        // those years gravar passes no field table, so the checker does not hold the lines to the
        // counts of 2026.
        Mes m(V::vlVersao116, c.inicio);
        c.preencher(m.s);
        const QStringList doReg = doRegistro(m.gravar(), QString::fromLatin1(c.registro));
        ASSERT_EQ(doReg.size(), 1);
        // Splitting at the bars gives an empty part 0 before the first bar and the code as part 1,
        // so field n is part n + 1. For C405 the fourth field is part 5, where 123 is 000123 in
        // September 2013 and 000000123 a month later.
        EXPECT_EQ(doReg.first().section(u'|', c.campo + 1, c.campo + 1), QString::fromUtf8(c.esperado)) << doReg.first().toStdString();
    }
}

// Checks go to OnError with their texts and the lines are written all the same.
TEST(SpedFiscalBlocos2, ChecagensAvisamEALinhaEGravada)
{
    {
        SCOPED_TRACE("valores mais largos que o campo");
        // September 2013 is the last month in which the C460 number has six positions. From
        // October on it has nine, 1234567 would fit, and there would be nothing to cut.
        Mes m(V::vlVersao116, QDate(2013, 9, 1));
        m.s.Bloco_C.RegistroC400New();
        m.s.Bloco_C.RegistroC405New();
        m.s.Bloco_C.RegistroC460New().NUM_DOC = QStringLiteral("1234567");
        m.s.Bloco_C.RegistroC800New().NUM_CFE = QStringLiteral("1234567");
        m.s.Bloco_D.RegistroD100New();
        // An integer is cut as text, in the same way as the string numbers: 1234 has four
        // characters for three positions and is written as 123, keeping the leading digits.
        m.s.Bloco_D.RegistroD110New().NUN_ITEM = 1234;
        const QStringList linhas = m.gravar();
        // The numbers are the third field in C460 and C800, hence part 4, and the first field in
        // D110, hence part 2. In all three the beginning is kept and the end is lost.
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C460")).value(0).section(u'|', 4, 4), u"123456");
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C800")).value(0).section(u'|', 4, 4), u"123456");
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("D110")).value(0).section(u'|', 2, 2), u"123");
        EXPECT_TRUE(m.erros.contains(u"(C-C800) O campo NUM_CFE aceita 6 caracteres e o valor \"1234567\" tem 7: foi cortado!"));
        EXPECT_TRUE(m.erros.contains(u"(C-C460) O campo NUM_DOC aceita 6 caracteres e o valor \"1234567\" tem 7: foi cortado!"))
            << m.erros.join(u'\n').toStdString();
        EXPECT_TRUE(m.erros.contains(u"(D-D110) O campo NUN_ITEM aceita 3 caracteres e o valor \"1234\" tem 4: foi cortado!"));
    }
    {
        SCOPED_TRACE("perfis, itens e modelos");
        Mes m;
        // Profile B brings out the messages of C350 and C370, and the state set next brings out
        // the one about C425 for Bahia. With a state other than PR, gravar leaves the field table
        // out of the check.
        m.s.Bloco_0.Registro0000.IND_PERFIL = TVORaIndPerfil::pfPerfilB;
        m.s.Bloco_0.Registro0000.UF = QStringLiteral("BA");
        m.s.Bloco_0.Registro0000.IE = QString();
        // Gives two C350 with two C370 each: two and four lines in the file, but one C350 message
        // and two C370 messages, as the reports go by list and not by line.
        for (int k = 0; k < 2; ++k) {
            m.s.Bloco_C.RegistroC350New();
            m.s.Bloco_C.RegistroC370New();
            m.s.Bloco_C.RegistroC370New();
        }
        m.s.Bloco_C.RegistroC400New();
        m.s.Bloco_C.RegistroC405New();
        m.s.Bloco_C.RegistroC420New();
        m.s.Bloco_C.RegistroC425New().COD_ITEM = QStringLiteral("001");
        // The first C425 uses an item that is registered in 0200 and the second one does not, so
        // exactly one item message is expected for two lines.
        m.s.Bloco_C.RegistroC425New().COD_ITEM = QStringLiteral("SEM-CADASTRO");
        // Goes under the company's invoice, the latest C100 at this point, even though other trees
        // were started in the meantime.
        m.s.Bloco_C.RegistroC105New().UF = QStringLiteral("XX");
        TRegistroC500& c500 = m.s.Bloco_C.RegistroC500New();
        // Model 66 is outside the list that C500 checks, so it is reported, but the record still
        // goes to the file.
        c500.COD_MOD = QStringLiteral("66");
        c500.COD_CONS = QStringLiteral("01");
        TRegistroD700& d700 = m.s.Bloco_D.RegistroD700New();
        // Model and situation are both outside the lists of D700. Two separate messages are
        // expected for the one line, so the first problem does not hide the second.
        d700.COD_MOD = QStringLiteral("63");
        d700.COD_SIT = TVORaCodSit::sdCancelado;
        const QStringList linhas = m.gravar();
        // The reports do not remove anything: the number of lines equals the number of records
        // created for each of these registers.
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C350")).size(), 2);
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C370")).size(), 4);
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C425")).size(), 2);
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("D700")).size(), 1);
        EXPECT_EQ(doRegistro(linhas, QStringLiteral("C105")).size(), 1);
        const QStringList esperadas = {
            "O RegistroC350, não deve ser gerado em movimentações de saída, no PerfilB, conforme ATO COTEPE 09/08",
            "O RegistroC370, não deve ser gerado em movimentações de saída, no PerfilB, conforme ATO COTEPE 09/08",
            "(C-C425) ITENS: O código do item \"SEM-CADASTRO\" não existe no registro 0200!",
            "(C-C105) UF DESTINO: A UF \"XX\" informada é inválida!",
            "A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar o registro C425.",
            "Registro C500 : O código do modelo \"66\" não está na lista de valores válidos \"[06, 28, 29]\" !",
            "Registro D700: O código do modelo \"63\" não está na lista de valores válidos \"[62]\"!",
            "Registro D700: O código da situação do documento fiscal \"02\" não está na lista de valores válidos \"[00, 08]\"!",
        };
        // One C350 message for the list; the C370 one for each C350 holding items.
        for (const QString& e : esperadas)
            EXPECT_EQ(m.erros.count(e), e == esperadas[1] ? 2 : 1) << e.toStdString() << "\n"
                                                                   << m.erros.join(u'\n').toStdString();
    }
}

// The profile and direction checks of the registers under an invoice and of the summaries: each
// message once for its parent, and every line written all the same.
TEST(SpedFiscalBlocos2, AvisosDePerfilEMovimentacaoEmCadaRegistro)
{
    using P = TVORaIndPerfil;
    // The message texts with places to fill in: %1 is the register and %2, where present, the
    // profile. They are compared whole, so accents, commas and spaces count.
    const QString saidaAeB = QStringLiteral("O Registro%1, não deve ser gerado em movimentações de saída, no PerfilA e no PerfilB, conforme ATO COTEPE 09/08");
    const QString entradaAeB = QStringLiteral("O Registro%1, não deve ser gerado em movimentações de entrada, no PerfilA e no PerfilB, conforme ATO COTEPE 09/08");
    const QString saidaOuC = QStringLiteral("O Registro%1, não deve ser gerado em movimentações de saída ou PerfilC, conforme ATO COTEPE 09/08");
    const QString saidaNo = QStringLiteral("O Registro%1, não deve ser gerado em movimentações de saída, no %2, conforme ATO COTEPE 09/08");
    // The space before the comma after %2 belongs to the expected text. Removing it makes the
    // comparisons for C510 and the C600 group fail.
    const QString nenhuma = QStringLiteral("O Registro%1, não deve ser gerado em movimentações de entrada nem saída, no %2 , conforme ATO COTEPE 09/08");
    // Adds an outgoing invoice that becomes the latest C100, so the registers created next hang on
    // it. Without it they would go under the company's invoice, which is an incoming one.
    auto notaDeSaida = [](TBloco_C& c) {
        TRegistroC100& n = c.RegistroC100New();
        n.IND_OPER = TVORaIndOper::tpSaidaPrestacao;
        n.COD_MOD = QStringLiteral("01");
    };
    struct Caso {
        const char* nome;
        P perfil;
        std::function<void(TBloco_C&)> preencher;
        QStringList registros; // each written once
        QStringList mensagens; // each reported once
    };
    // Covers both directions and all three profiles. Import and refund registers are reported
    // under an outgoing invoice, services and transport under an incoming one, and the summaries
    // by the profile that should not have them. C181 shows up twice: once for the direction and
    // once for profile C alone, on an incoming invoice.
    const Caso casos[] = {
        {"importação numa nota de saída", P::pfPerfilA, [&](TBloco_C& c) { notaDeSaida(c); c.RegistroC120New(); c.RegistroC120New(); }, {"C120"}, {saidaAeB.arg("C120")}},
        {"serviços e transporte numa nota de entrada", P::pfPerfilA, [](TBloco_C& c) { c.RegistroC160New(); c.RegistroC165New(); }, {"C160", "C165"}, {entradaAeB.arg("C160"), entradaAeB.arg("C165")}},
        {"ressarcimento numa nota de saída", P::pfPerfilA, [&](TBloco_C& c) { notaDeSaida(c); c.RegistroC170New(); c.RegistroC180New(); c.RegistroC181New(); }, {"C180", "C181"}, {saidaOuC.arg("C180"), saidaOuC.arg("C181")}},
        {"ressarcimento no perfil C", P::pfPerfilC, [](TBloco_C& c) { c.RegistroC181New(); }, {"C181"}, {saidaOuC.arg("C181")}},
        {"resumo diário no perfil A", P::pfPerfilA, [](TBloco_C& c) { c.RegistroC300New(); c.RegistroC310New(); c.RegistroC320New(); c.RegistroC321New(); }, {"C300", "C310", "C320", "C321"}, {saidaNo.arg("C300", "PerfilA"), saidaNo.arg("C310", "PerfilA"), saidaNo.arg("C320", "PerfilA"), saidaNo.arg("C321", "PerfilA")}},
        {"nota de venda a consumidor no perfil B", P::pfPerfilB, [](TBloco_C& c) { c.RegistroC350New(); c.RegistroC390New(); }, {"C350", "C390"}, {saidaNo.arg("C350", "PerfilB"), saidaNo.arg("C390", "PerfilB")}},
        {"cupons no perfil B", P::pfPerfilB, [](TBloco_C& c) { c.RegistroC400New(); c.RegistroC405New(); c.RegistroC460New(); c.RegistroC465New(); c.RegistroC470New(); }, {"C460", "C465", "C470"}, {saidaNo.arg("C460", "PerfilB"), saidaNo.arg("C465", "PerfilB"), saidaNo.arg("C470", "PerfilB")}},
        {"itens da conta de energia no perfil B", P::pfPerfilB, [](TBloco_C& c) {
             // The bill itself has accepted codes, so the row is about the C510 item below it and
             // the profile.
             TRegistroC500& r = c.RegistroC500New();
             r.COD_MOD = QStringLiteral("06");
             r.COD_CONS = QStringLiteral("01");
             c.RegistroC510New();
         },
         {"C510"},
         {nenhuma.arg("C510", "PerfilB")}},
        {"consolidação no perfil A", P::pfPerfilA, [](TBloco_C& c) { c.RegistroC600New(); c.RegistroC601New(); c.RegistroC610New(); c.RegistroC690New(); }, {"C600", "C601", "C610", "C690"}, {nenhuma.arg("C600", "PerfilA"), nenhuma.arg("C601", "PerfilA"), nenhuma.arg("C610", "PerfilA"), nenhuma.arg("C690", "PerfilA")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mes m;
        m.s.Bloco_0.Registro0000.IND_PERFIL = c.perfil;
        c.preencher(m.s.Bloco_C);
        const QStringList linhas = m.gravar();
        // Looks for presence and not for a number, since the first case puts two C120 lines under
        // one invoice. That pair is also what shows the message comes once per parent.
        for (const QString& r : c.registros)
            EXPECT_FALSE(doRegistro(linhas, r).isEmpty()) << r.toStdString();
        for (const QString& e : c.mensagens)
            EXPECT_EQ(m.erros.count(e), 1) << e.toStdString() << "\n"
                                           << m.erros.join(u'\n').toStdString();
    }
    // The same registers where they belong: no message.
    Mes semAviso;
    // Profile B accepts the C300 and C600 summaries added below, which are reported in profile A.
    semAviso.s.Bloco_0.Registro0000.IND_PERFIL = TVORaIndPerfil::pfPerfilB;
    // Turns the company's own invoice into an outgoing one, so that C160 and C165 find the
    // direction they need.
    semAviso.s.Bloco_C.RegistroC001.RegistroC100[0].IND_OPER = TVORaIndOper::tpSaidaPrestacao;
    semAviso.s.Bloco_C.RegistroC160New();
    semAviso.s.Bloco_C.RegistroC165New();
    // A second invoice with IND_OPER left at its initial value, which is incoming. C120 and C180
    // need that direction and must be created after this line, or they would hang on the outgoing
    // invoice above.
    semAviso.s.Bloco_C.RegistroC100New().COD_MOD = QStringLiteral("01"); // incoming
    semAviso.s.Bloco_C.RegistroC120New();
    semAviso.s.Bloco_C.RegistroC170New();
    semAviso.s.Bloco_C.RegistroC180New();
    semAviso.s.Bloco_C.RegistroC300New();
    semAviso.s.Bloco_C.RegistroC600New();
    semAviso.gravar();
    // Only the messages with this phrase have to be absent. Reports of other kinds, which nearly
    // empty records may cause, do not matter here.
    EXPECT_TRUE(semAviso.erros.filter(u"não deve ser gerado").isEmpty()) << semAviso.erros.join(u'\n').toStdString();
}

// The lists hung on C001 after the invoices go out in their order, each emptied once written and
// counted: a block written in two portions has each document once, and the 9900 lines both.
TEST(SpedFiscalBlocos2, ListasDoC001NaOrdemEEsvaziadas)
{
    Mes m;
    TBloco_C& c = m.s.Bloco_C;
    // Called once per portion. It works through a reference to the block, so the second call fills
    // the same lists that the first portion has just emptied.
    auto preencher = [&c] {
        c.RegistroC860New(); // filled against the writing order
        c.RegistroC800New();
        c.RegistroC700New();
        c.RegistroC600New();
        TRegistroC500& luz = c.RegistroC500New();
        luz.COD_MOD = QStringLiteral("06");
        luz.COD_CONS = QStringLiteral("01");
        c.RegistroC495New();
        c.RegistroC400New();
        c.RegistroC350New();
        c.RegistroC300New();
    };
    // The order in the file, which is the reverse of the order of creation above. It comes from
    // the writer and not from the calls.
    const QStringList ordem = {"C300", "C350", "C400", "C495", "C500", "C600", "C700", "C800", "C860"};
    auto listasVazias = [&c] {
        const TRegistroC001& r = c.RegistroC001;
        return r.RegistroC300.isEmpty() && r.RegistroC350.isEmpty() && r.RegistroC400.isEmpty() && r.RegistroC495.isEmpty() && r.RegistroC500.isEmpty() && r.RegistroC600.isEmpty() && r.RegistroC700.isEmpty() && r.RegistroC800.isEmpty() && r.RegistroC860.isEmpty();
    };
    // The generation is opened by hand, block 0 goes first and block C follows in pieces.
    // SaveFileTXT at the end completes the file from there.
    m.s.IniciaGeracao();
    m.s.WriteBloco_0();
    for (int parte = 1; parte <= 2; ++parte) {
        SCOPED_TRACE(parte);
        preencher();
        // False keeps the block open, so the next portion continues it. The file has one C001 at
        // the start and one C990 after the second portion.
        m.s.WriteBloco_C(false);
        EXPECT_TRUE(listasVazias());
        // The counters add up over the portions while the lists are emptied: 1 after the first
        // round and 2 after the second. Counting what is left in the lists at the end would give
        // 0.
        for (const QString& r : ordem)
            EXPECT_EQ(c.Contagem(r), parte) << r.toStdString();
    }
    m.s.SaveFileTXT();
    const QStringList linhas = linhasDoArquivo(m.caminho());
    conferirContagens(linhas, &leiaute017());
    QStringList regs;
    for (const QString& l : doBloco(linhas, u'C'))
        regs << l.section(u'|', 1, 1);
    // The company's invoice, with its item and summary, appears in the first portion alone. It was
    // written and removed there, so the second portion consists of just the nine lists.
    const QStringList porcao = QStringList({"C100", "C170", "C190"}) + ordem;
    EXPECT_EQ(regs, QStringList({"C001"}) + porcao + ordem + QStringList({"C990"}));
    for (const QString& r : ordem)
        EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|%1|2|").arg(r))) << r.toStdString();
}

// Bad input stops the run with a message naming block, register and field, and leaves the old
// file as it was;
// a creation without parent gives the parent message.
TEST(SpedFiscalBlocos2, EntradaInvalidaNaoGravaArquivo)
{
    // The message is compared as a whole, so the text also fixes which block, register and field
    // the writer names.
    struct Caso {
        const char* nome;
        std::function<void(TVORaSPEDFiscal&)> preencher;
        const char* mensagem;
    };
    // The enumeration values are forced with casts that the types do not define. The row with
    // layout 013 has only 26 fields in C500, so FIN_DOCe, field 28, is not written there, and its
    // value is checked all the same. The last row differs from the others: D600 in profile A is
    // not bad data but still throws, where the similar C registers only report.
    const Caso casos[] = {
        {"situação fora do tipo", [](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC800New().COD_SIT = static_cast<TVORaCodSit>(42); },
         "(C-C800) Campo COD_SIT: TVORaCodSit com valor inválido."},
        {"texto num campo numérico", [](TVORaSPEDFiscal& s) {
             // C800 and C810 are needed as parents before C815 can be created. They stay empty, so
             // the text in the numeric field is what the message has to name.
             s.Bloco_C.RegistroC800New();
             s.Bloco_C.RegistroC810New();
             s.Bloco_C.RegistroC815New().VL_UNIT_ICMS_OP_CONV = QStringLiteral("dez");
         },
         "(C-C815) Campo VL_UNIT_ICMS_OP_CONV: o valor \"dez\" não é um número!"},
        {"finalidade fora do tipo mesmo sem o campo no leiaute", [](TVORaSPEDFiscal& s) {
             s.Bloco_0.Registro0000.COD_VER = V::vlVersao112;
             auto& r = s.Bloco_C.RegistroC500New();
             r.COD_MOD = QStringLiteral("06");
             r.FIN_DOCe = static_cast<TVORaFinalidadeEmissaoDocumentoEletronico>(9);
         },
         "(C-C500) Campo FIN_DOCe: TVORaFinalidadeEmissaoDocumentoEletronico com valor inválido."},
        {"frete fora do tipo", [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD100New().IND_FRT = static_cast<TVORaIndFrt>(-1); }, "(D-D100) Campo IND_FRT: TVORaIndFrt com valor inválido."},
        {"operação do documento referenciado fora do tipo", [](TVORaSPEDFiscal& s) {
             s.Bloco_C.RegistroC110New();
             s.Bloco_C.RegistroC113New().IND_OPER = static_cast<TVORaIndOper>(5);
         },
         "(C-C113) Campo IND_OPER: TVORaIndOper com valor inválido."},
        {"estoque fora do tipo no bloco K", [](TVORaSPEDFiscal& s) {
             // Block K has to be opened as having data and needs its K100 period before K200. The
             // other fields of the record get proper values, which leaves IND_EST as the one at
             // fault.
             s.Bloco_K.RegistroK001New().IND_MOV = TVORaIndMov::imComDados;
             TRegistroK100& p = s.Bloco_K.RegistroK100New();
             p.DT_INI = QDate(2026, 11, 1);
             p.DT_FIN = QDate(2026, 11, 30);
             TRegistroK200& e = s.Bloco_K.RegistroK200New();
             e.DT_EST = p.DT_FIN;
             e.IND_EST = static_cast<TVORaIndEstoque>(7);
             e.COD_PART = QStringLiteral("F1");
         },
         "(K-K200) Campo IND_EST: TVORaIndEstoque com valor inválido."},
        {"movimento do bem fora do tipo no bloco G", [](TVORaSPEDFiscal& s) {
             // The same setup for block G: G001 with data, then G110 as parent of the G125 that
             // carries the bad value.
             s.Bloco_G.RegistroG001New().IND_MOV = TVORaIndMov::imComDados;
             s.Bloco_G.RegistroG110New();
             s.Bloco_G.RegistroG125New().TIPO_MOV = static_cast<TVORaMovimentoBens>(99);
         },
         "(G-G125) Campo TIPO_MOV: TVORaMovimentoBens com valor inválido."},
        {"D600 no perfil A", [](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD600New(); s.Bloco_D.RegistroD610New(); }, "O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mes m;
        {
            // An older file is put at the target path, so the test can tell whether it was
            // touched. The inner scope closes it before the writer starts.
            QFile anterior(m.caminho());
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
            anterior.write("ARQUIVO DO MES ANTERIOR\r\n");
        }
        c.preencher(m.s);
        try {
            // Called directly, since gravar would go on to read and check a file that must not
            // exist in a new form. Reaching the next line counts as a failure.
            m.s.SaveFileTXT();
            ADD_FAILURE() << "gravou";
        } catch (const EVORaSPEDFiscalException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // The old file stays until a complete one replaces it; nothing half-written is left.
        QFile anterior(m.caminho());
        ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
        EXPECT_EQ(anterior.readAll(), "ARQUIVO DO MES ANTERIOR\r\n");
        // Hidden files are listed too, so a temporary file left next to the target would be
        // noticed whatever its name.
        EXPECT_EQ(QDir(m.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"efd.txt"}));
    }

    // The same D600 in profile B: the register code alone on each line.
    Mes b;
    b.s.Bloco_0.Registro0000.IND_PERFIL = TVORaIndPerfil::pfPerfilB;
    b.s.Bloco_D.RegistroD600New();
    b.s.Bloco_D.RegistroD610New();
    b.s.Bloco_D.RegistroD690New();
    const QStringList linhas = b.gravar();
    // Skips D001 and takes the next three lines. No field follows the code, so each consists of
    // the code between two bars.
    EXPECT_EQ(doBloco(linhas, u'D').mid(1, 3), QStringList({"|D600|", "|D610|", "|D690|"}));

    // The error can name an ancestor instead of the register asked for, as the search starts from
    // the top of the tree. A D370 with no D350 is reported as D355 lacking its parent, and C815
    // with no C800 as C810 lacking its parent.
    const struct {
        std::function<void(TVORaSPEDFiscal&)> criar;
        const char* mensagem;
    } semPai[] = {
        {[](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD110New(); }, "O registro D110 deve ser filho do registro D100, e não existe nenhum D100 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD100New(); s.Bloco_D.RegistroD120New(); }, "O registro D120 deve ser filho do registro D110, e não existe nenhum D110 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_D.RegistroD370New(); }, "O registro D355 deve ser filho do registro D350, e não existe nenhum D350 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC105New(); }, "O registro C105 deve ser filho do registro C100, e não existe nenhum C100 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC321New(); }, "O registro C321 deve ser filho de um registro C320 filho de um registro C300, e não existe nenhum C300 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC300New(); s.Bloco_C.RegistroC321New(); }, "O registro C321 deve ser filho do registro C320, e não existe nenhum C320 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC300New(); s.Bloco_C.RegistroC330New(); }, "O registro C330 deve ser filho do registro C321 filho de um registro C320, e não existe nenhum C320 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC300New(); s.Bloco_C.RegistroC320New(); s.Bloco_C.RegistroC330New(); }, "O registro C330 deve ser filho do registro C321, e não existe nenhum C321 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC815New(); }, "O registro C810 deve ser filho do registro C800, e não existe nenhum C800 pai!"},
        {[](TVORaSPEDFiscal& s) { s.Bloco_C.RegistroC400New(); s.Bloco_C.RegistroC470New(); }, "O registro C460 deve ser filho do registro C405, e não existe nenhum C405 pai!"},
    };
    for (const auto& c : semPai) {
        // A bare object and not a Mes: the company's invoice would serve as C100 parent, and the
        // C105 row would no longer fail. The exception comes from the New call itself, so no file
        // or period is needed.
        TVORaSPEDFiscal s;
        try {
            c.criar(s);
            ADD_FAILURE() << "criou " << c.mensagem;
        } catch (const EVORaSPEDFiscalException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

// The write events, the lists of C001 emptied once written (a block written in portions has no
// repeats), the comma whatever the process's separator.
TEST(SpedFiscalBlocos2, EventosPorcoesESeparador)
{
    Mes m;
    // Holds for the whole process, so it has to be set back after the save. Any value written with
    // a point instead of a comma would show in the comparisons below.
    SetSeparadorDecimalProcesso(u'.');
    int antes = 0;
    // The text left in l by this event becomes a line of its own before the register, and the
    // closing bar is added to it: "X" is found in the file as "X|".
    m.s.Bloco_D.OnBeforeWriteRegistroD100 = [&](QString& l) { ++antes; l = QStringLiteral("X"); };
    // This event receives the finished line and changes it in place, so it adds nothing to the
    // file. The model goes from 57 to 67.
    m.s.Bloco_D.OnWriteRegistroD100 = [](QString& l) { l.replace(QStringLiteral("|57|"), QStringLiteral("|67|")); };
    m.s.Bloco_C.OnBeforeWriteRegistroC470 = [](QString& l) { l = QStringLiteral("ANTES C470"); };
    m.s.Bloco_D.OnAfterWriteRegistroD110 = [](QString& l) { l = QStringLiteral("DEPOIS D110"); };
    // Puts a 7 in front of the first field, so item 1 is read back as 71. The number of bars stays
    // the same, and the line still passes the field count.
    m.s.Bloco_D.OnWriteRegistroD510 = [](QString& l) { l.replace(QStringLiteral("|D510|"), QStringLiteral("|D510|7")); };
    TRegistroD100& d = m.s.Bloco_D.RegistroD100New();
    d.COD_MOD = QStringLiteral("57");
    d.VL_DOC = dec("1.5");
    m.s.Bloco_D.RegistroD110New().NUN_ITEM = 1;
    m.s.Bloco_D.RegistroD500New();
    m.s.Bloco_D.RegistroD510New().NUM_ITEM = QStringLiteral("1");

    m.s.IniciaGeracao();
    m.s.WriteBloco_0();
    // Each round builds a complete C400 tree and writes it with the block left open. If the list
    // were not emptied, the first coupon would come out again in the second round and C400 would
    // have three lines instead of two.
    for (int parte = 0; parte < 2; ++parte) {
        m.s.Bloco_C.RegistroC400New();
        m.s.Bloco_C.RegistroC405New();
        m.s.Bloco_C.RegistroC460New();
        m.s.Bloco_C.RegistroC470New().VL_ITEM = dec("2.25");
        m.s.WriteBloco_C(false);
        EXPECT_TRUE(m.s.Bloco_C.RegistroC001.RegistroC400.isEmpty());
    }
    // Writes what is still pending, including block D, which is why the D100 event has run exactly
    // once at this point.
    m.s.SaveFileTXT();
    // Goes back to the comma before the comparisons, so the tests that follow in the same process
    // do not inherit the point.
    SetSeparadorDecimalProcesso(u',');

    QStringList linhas = linhasDoArquivo(m.caminho());
    EXPECT_EQ(antes, 1);
    const qsizetype x = linhas.indexOf(QStringLiteral("X|"));
    ASSERT_GE(x, 0);
    // The extra line stands directly before its D100. In the next two checks the model is field 4,
    // part 5, and the document value is field 14, part 15, written as 1,50 although the separator
    // in force was a point.
    EXPECT_EQ(linhas[x + 1].section(u'|', 1, 1), u"D100");
    EXPECT_EQ(linhas[x + 1].section(u'|', 5, 5), u"67");
    EXPECT_EQ(linhas[x + 1].section(u'|', 15, 15), u"1,50");
    // Once for each portion, as each one wrote a single C470.
    EXPECT_EQ(linhas.count(QStringLiteral("ANTES C470|")), 2);
    const QStringList c470 = doRegistro(linhas, QStringLiteral("C470"));
    ASSERT_EQ(c470.size(), 2);
    EXPECT_EQ(c470[0].section(u'|', 6, 6), u"2,25");
    EXPECT_EQ(doRegistro(linhas, QStringLiteral("C400")).size(), 2);
    const qsizetype d110 = posicao(linhas, QStringLiteral("|D110|"));
    ASSERT_GE(d110, 0);
    EXPECT_EQ(linhas.value(d110 + 1), u"DEPOIS D110|");
    EXPECT_EQ(doRegistro(linhas, QStringLiteral("D510")).value(0).section(u'|', 2, 2), u"71");
    // The extra lines are not register lines: without them the file passes the checker.
    linhas.removeAll(QStringLiteral("X|"));
    linhas.removeAll(QStringLiteral("ANTES C470|"));
    linhas.removeAll(QStringLiteral("DEPOIS D110|"));
    conferirContagens(linhas, &leiaute017());

    // Nor does the program's locale bring its separators or digit grouping into the file.
    for (const QLocale& local : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Portuguese, QLocale::Brazil),
                                 QLocale(QLocale::German, QLocale::Switzerland)}) {
        SCOPED_TRACE(local.name().toStdString());
        // Set before the month is created and kept until it has been written, so filling,
        // formatting and saving all run under this locale.
        QLocale::setDefault(local);
        Mes n;
        n.s.Bloco_D.RegistroD100New().VL_DOC = dec("1234.5");
        TRegistroC176& c176 = n.s.Bloco_C.RegistroC176New();
        // Large enough to be grouped: a locale that separates thousands would write something like
        // 12.345,678 for the second value. The file must have 12345,678, with a comma and no
        // grouping.
        c176.QUANT_ULT_E = 1234.5;
        c176.VL_UNIT_RES = 12345.678;
        const QStringList l = n.gravar();
        // Goes back to the C locale before the comparisons, so a failed expectation does not leave
        // a foreign locale behind for the next round.
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(doRegistro(l, QStringLiteral("D100")).value(0).section(u'|', 15, 15), u"1234,50");
        EXPECT_EQ(doRegistro(l, QStringLiteral("C176")).value(0).section(u'|', 7, 7), u"1234,500");
        EXPECT_EQ(doRegistro(l, QStringLiteral("C176")).value(0).section(u'|', 17, 17), u"12345,678");
        // This line comes from the company's own invoice and not from the values above, so amounts
        // filled in elsewhere are covered as well. VL_OPR is field 4, hence part 5.
        EXPECT_EQ(doRegistro(l, QStringLiteral("C190")).value(0).section(u'|', 5, 5), u"100,00");
    }
}
