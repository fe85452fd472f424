// EFD ICMS/IPI, block 1 from 1600 on and blocks K, B and G: filled months compared line by line
// with blocks built by hand, the register checker (field count per register, each child after
// its parent, X990/9900/9999 recounted) over every file written, the layout, state and period
// variants, the checks reported while the line is still written, the rules of block K that stop
// the run, and the old file kept whole by every failing run.
#include "bookkeeping/spedfiscal.h"
#include "bookkeeping/tests/conferencia_sped.h"
#include "bookkeeping/tests/empresa_spedfiscal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace quorel;
using namespace quorel::testes;
using namespace quorel::spedfiscal;
using V = TVORaVersaoLeiauteSPEDFiscal;

namespace {

// Joins the fields with bars and puts one at each end, so an empty string in the list still keeps
// its place. For example, L({"1710", "15", ""}) gives "|1710|15||". It builds expected lines whose
// zeros or blanks would be hard to count by eye.
QString L(const QStringList& campos) { return u'|' + campos.join(u'|') + u'|'; }
// `n` copies of a field.
QStringList vezes(int n, const QString& campo) { return QStringList(n, campo); }

// The fields after REG of the registers these tests write (layout "017", periods from 2018),
// and the parent each one must follow.
const LeiauteSped& leiaute()
{
    // Built on the first call and kept until the process ends, so the address that Mes::gravar
    // hands to the checker stays valid for all the tests. The tables are filled inside the lambda
    // so that the object itself can be const.
    static const LeiauteSped l = [] {
        LeiauteSped x;
        // Records the field count, which leaves REG itself out, and the parent only when one is
        // given. A register without a parent gets no entry at all in `pai`, rather than an entry
        // with an empty name.
        auto reg = [&](const char* r, int n, const char* pai = "") {
            x.campos[QString::fromLatin1(r)] = n;
            if (*pai) x.pai[QString::fromLatin1(r)] = QString::fromLatin1(pai);
        };
        // A register that a test starts to write in layout "017" needs its line here, with the
        // same count the writer produces. "|1710|000000000015|000000000016|" has two fields after
        // REG, hence 2.
        reg("0000", 14);
        reg("0001", 1);
        reg("0005", 9, "0001");
        reg("0100", 13, "0001");
        reg("0150", 12, "0001");
        reg("0190", 2, "0001");
        reg("0200", 12, "0001");
        reg("0990", 1);
        // The opening and closing registers, and the 9999 that ends the file, carry a single field
        // each: the movement indicator in the X001 lines and a line count in the others. They have
        // no parent entry.
        for (const char* r : {"B001", "B990", "C001", "C990", "D001", "D990", "E001", "E990", "G001", "G990", "H001",
                              "H990", "K001", "K990", "1001", "1990", "9001", "9990", "9999"})
            reg(r, 1);
        reg("9900", 2, "9001");
        reg("C100", 28, "C001");
        reg("C170", 37, "C100");
        reg("C190", 11, "C100");
        reg("E100", 2, "E001");
        reg("E110", 14, "E100");
        reg("1010", 13, "1001");
        reg("1600", 3, "1001");
        reg("1601", 5, "1001");
        reg("1700", 7, "1001");
        reg("1710", 2, "1700");
        reg("1800", 9, "1001");
        reg("1900", 2, "1001");
        reg("1910", 2, "1900");
        reg("1920", 12, "1910");
        reg("1921", 3, "1920");
        reg("1922", 5, "1921");
        reg("1923", 9, "1921");
        reg("1925", 3, "1920");
        reg("1926", 9, "1920");
        reg("1960", 12, "1001");
        reg("1970", 11, "1001");
        reg("1975", 4, "1970");
        reg("1980", 13, "1001");
        reg("K010", 1, "K001");
        reg("K100", 2, "K001");
        // The movement registers of block K hang from the period in K100 and not from the opening
        // K001, so one of them written before any K100 breaks the order.
        reg("K200", 5, "K100");
        reg("K210", 5, "K100");
        reg("K215", 2, "K210");
        // Five fields hold only for periods from 2018 on. With 2017 dates the line has no QTD_DEST
        // and so only four, which is one reason why gravar looks at the year before it uses this
        // table.
        reg("K220", 5, "K100");
        reg("K230", 5, "K100");
        reg("K235", 4, "K230");
        reg("K250", 3, "K100");
        reg("K255", 4, "K250");
        reg("K260", 6, "K100");
        reg("K265", 3, "K260");
        reg("K270", 7, "K100");
        reg("K275", 4, "K270");
        reg("K280", 6, "K100");
        reg("K290", 3, "K100");
        reg("K291", 2, "K290");
        reg("K292", 2, "K290");
        reg("K300", 1, "K100");
        reg("K301", 2, "K300");
        reg("K302", 2, "K300");
        reg("B020", 20, "B001");
        reg("B025", 6, "B020");
        reg("B030", 11, "B001");
        reg("B035", 6, "B030");
        reg("B350", 10, "B001");
        reg("B420", 6, "B001");
        reg("B440", 5, "B001");
        reg("B460", 7, "B001");
        reg("B470", 14, "B001");
        reg("B500", 3, "B001");
        reg("B510", 5, "B500");
        reg("G110", 9, "G001");
        // Nine fields is the form of "017". Layout vlVersao102 adds VL_PARC_APROP at the end, and
        // files in that layout are checked without this table.
        reg("G125", 9, "G110");
        reg("G126", 8, "G125");
        reg("G130", 8, "G125");
        reg("G140", 8, "G130");
        return x;
    }();
    return l;
}

// A month of the test company written to a temporary folder; every file goes through the
// checker (with the layout when it is one of layout "017").
struct Mes {
    // Declared before the component, so it is destroyed after it: the temporary folder is removed
    // only when the writer, which holds a path inside it, is already gone.
    QTemporaryDir dir;
    TVORaSPEDFiscal s;
    QStringList erros;

    // Prepares a run that can be written at once, by default November 2026 in layout "017" for PR.
    // Tests that depend on the state, the layout or the period pass their own values and then fill
    // only the block they look at.
    explicit Mes(V versao = V::vlVersao116, QDate inicio = QDate(2026, 11, 1), const QString& uf = QStringLiteral("PR"))
    {
        // The callback keeps the address of this object, so a Mes must stay where it was built. It
        // is set before the company is filled, and messages pile up in the order they are
        // reported, which some tests compare exactly.
        s.OnError = [this](const QString& m) { erros << m; };
        s.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
        empresaDoMes(s);
        // Period, layout and state are set after empresaDoMes, so the values asked for by the test
        // win over anything the shared company puts there.
        s.SetDT_INI(inicio);
        // The last day follows from the first month alone: 2026-11-01 gives 2026-11-30. A test
        // therefore always covers one whole month, whatever its start.
        s.SetDT_FIN(QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
        s.Bloco_0.Registro0000.COD_VER = versao;
        s.Bloco_0.Registro0000.UF = uf;
    }
    QString caminho() const { return dir.filePath(QStringLiteral("efd.txt")); }
    // Runs the component, reads the file back and has the checker recount it before the test sees
    // the lines. Every test that writes through here gets the structure checked as well, even when
    // it compares only one block.
    QStringList gravar()
    {
        // Read before the run, because a run empties the component's registers. The year matters
        // as well as the layout: the table gives K220 five fields, which the writer produces only
        // for periods from 2018.
        const bool do017 = s.Bloco_0.Registro0000.COD_VER == V::vlVersao116 && s.DT_INI().year() >= 2018;
        s.SaveFileTXT();
        const QStringList linhas = linhasDoArquivo(caminho());
        conferirContagens(linhas, do017 ? &leiaute() : nullptr);
        return linhas;
    }
    // The file of an earlier run, which a failing run must leave as it was.
    void arquivoAnterior()
    {
        // ASSERT_TRUE returns from the function it stands in, which is why this helper and the one
        // below return void. The file is flushed and closed when `f` goes out of scope, before the
        // component opens the same path.
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ARQUIVO DO MES ANTERIOR\r\n");
    }
    void conferirArquivoAnterior()
    {
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The whole content is compared byte by byte, including the line end, so a run that
        // truncated the file, appended to it or rewrote it would fail here.
        EXPECT_EQ(f.readAll(), "ARQUIVO DO MES ANTERIOR\r\n");
        // The folder must hold the old file and nothing else. Hidden files are listed too, so a
        // provisional file left behind by the failed run is found whatever its name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"efd.txt"}));
    }
};

// Picks lines by the character after the first bar and keeps their order. The 9900 lines that
// count a block's registers start with 9, so "|9900|1921|2|" is not taken for block 1.
QStringList doBloco(const QStringList& linhas, QChar bloco)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.size() > 1 && l[1] == bloco) r << l;
    return r;
}
// The messages of one block (the test company's block 0 reports its own for other states).
QStringList doBlocoErros(const QStringList& erros, QChar bloco)
{
    // A message starts like "(1-1700) ...", so the block is the character after the parenthesis.
    // Messages in any other form are dropped, which means a test using this filter says nothing
    // about them.
    QStringList r;
    for (const QString& e : erros)
        if (e.startsWith(u'(') && e.size() > 1 && e[1] == bloco) r << e;
    return r;
}
qsizetype posicaoDe(const QStringList& linhas, const QString& inicio)
{
    // Gives the index of the first line with that prefix, or -1. The closing bar belongs in the
    // prefix, and a caller that indexes from the result has to rule out -1 first.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(inicio)) return i;
    return -1;
}
int entrada9900(const QStringList& linhas, const QString& reg)
{
    // Splitting at the bars leaves an empty section 0, so in "|9900|1921|2|" the register is
    // section 2 and the count section 3. A register without a 9900 line gives 0, the same as a
    // written count of zero would.
    for (const QString& l : linhas)
        if (l.startsWith(QStringLiteral("|9900|") + reg + u'|')) return l.section(u'|', 3, 3).toInt();
    return 0;
}

// A raising call must give exactly this message.
void esperarErro(const std::function<void()>& f, const char* mensagem)
{
    // Covers both ways to fail: a call that returns normally is reported with the expected text,
    // and a raised Erro with another text shows both. An exception of an unrelated type is left to
    // escape and fails the test by itself.
    try {
        f();
        ADD_FAILURE() << "sem erro: " << mensagem;
    } catch (const Erro& e) {
        // The literals contain accented letters in UTF-8, so they are decoded as such before the
        // comparison.
        EXPECT_EQ(e.mensagem(), QString::fromUtf8(mensagem));
    }
}

// ---- Block 1 from 1600 on ---------------------------------------------------------------------

void preencherBloco1(TBloco_1& b)
{
    // The calls build a tree through their order alone: each New hangs the register from the
    // latest parent created. Moving a line can therefore change which parent a child gets, and
    // with it the order of the lines in the file.
    TRegistro1600& r1600 = b.Registro1600New();
    r1600.COD_PART = QStringLiteral("F1");
    r1600.TOT_CREDITO = dec("10");
    TRegistro1601& r1601 = b.Registro1601New();
    r1601.COD_PART_IP = QStringLiteral("F1");
    r1601.COD_PART_IT = QStringLiteral("F2");
    r1601.TOT_VS = dec("1");
    r1601.TOT_ISS = dec("2");
    r1601.TOT_OUTROS = dec("3");
    TRegistro1700& r1700 = b.Registro1700New();
    r1700.COD_DISP = TVORaDispositivo::cdaNFe;
    r1700.COD_MOD = QStringLiteral("55");
    r1700.SER = QStringLiteral("1");
    // The blanks around the number are deliberate. It is expected as 000000000012 and with no
    // message, so trimming has to come before both the digit check and the padding with zeros.
    r1700.NUM_DOC_INI = QStringLiteral(" 12 ");
    r1700.NUM_DOC_FIN = QStringLiteral("20");
    TRegistro1710& r1710 = b.Registro1710New();
    r1710.NUM_DOC_INI = QStringLiteral("15");
    r1710.NUM_DOC_FIN = QStringLiteral("16");
    // Left without a single value, so that the line shows how this register writes unset fields:
    // nine blanks, while 1960 and its neighbours write 0,00.
    b.Registro1800New();
    b.Registro1900New().DESCR_COMPL_OUT_APUR = QStringLiteral("OUTRA");
    TRegistro1910& r1910 = b.Registro1910New();
    r1910.DT_INI = QDate(2026, 11, 1);
    r1910.DT_FIN = QDate(2026, 11, 30);
    b.Registro1920New().VL_TOT_TRANSF_DEBITOS_OA = dec("1");
    // First of two adjustments under the same 1920. The 1922 and 1923 created next belong to this
    // one because the second 1921 does not exist yet.
    TRegistro1921& aj = b.Registro1921New();
    aj.COD_AJ_APUR = QStringLiteral("AJ1");
    aj.DESCR_COMPL_AJ = QStringLiteral("D1");
    aj.VL_AJ_APUR = dec("5");
    TRegistro1922& r1922 = b.Registro1922New();
    r1922.NUM_DA = QStringLiteral("DA");
    r1922.IND_PROC = QStringLiteral("0");
    TRegistro1923& r1923 = b.Registro1923New();
    r1923.COD_PART = QStringLiteral("F1");
    r1923.NUM_DOC = QStringLiteral("123");
    r1923.DT_DOC = QDate(2026, 11, 5);
    r1923.VL_AJ_ITEM = dec("5");
    // Created after the children of AJ1, so it is written after them and has none of its own. Its
    // value is not set and comes out as 0,00.
    b.Registro1921New().COD_AJ_APUR = QStringLiteral("AJ2");
    // A child of 1920, not of the 1921 just created. It is written after both adjustments and
    // their children, although a 1921 is the latest register at this point.
    TRegistro1925& r1925 = b.Registro1925New();
    r1925.COD_INF_ADIC = QStringLiteral("INF");
    r1925.VL_INF_ADIC = dec("7");
    TRegistro1926& r1926 = b.Registro1926New();
    r1926.COD_OR = QStringLiteral("001");
    r1926.VL_OR = dec("8");
    r1926.DT_VCTO = QDate(2026, 12, 10);
    r1926.MES_REF = QStringLiteral("112026");
    // From here on come the registers that are written only for PE. Tests in other states use the
    // same filling to show that these are left out.
    b.Registro1960New().IND_AP = QStringLiteral("1");
    b.Registro1970New().IND_AP = QStringLiteral("1");
    b.Registro1975New().ALIQ_IMP_BASE = dec("12");
    b.Registro1980New().IND_AP = QStringLiteral("1");
}

// Compares the block as a whole, so a missing, extra or misplaced line fails as much as a wrong
// field does.
TEST(SpedFiscalBloco1, MesPreenchidoIgualAoBlocoMontadoAMao)
{
    Mes m(V::vlVersao116, QDate(2026, 11, 1), QStringLiteral("PE"));
    preencherBloco1(m.s.Bloco_1);
    const QStringList linhas = m.gravar();
    const QString z = QStringLiteral("0,00");
    // 1010 is expected with thirteen "N" although preencherBloco1 does not create it. The closing
    // 1990 counts every line of the block including 1001 and itself: the list has 21 entries,
    // hence 21.
    const QStringList esperado = {
        "|1001|0|",
        L(QStringList {"1010"} + vezes(13, "N")),
        "|1600|F1|10,00|0,00|",
        "|1601|F1|F2|1,00|2,00|3,00|",
        L({"1700", "02", "55", "0001", "000", "000000000012", "000000000020", QString(60, u'0')}),
        "|1710|000000000015|000000000016|",
        "|1800||||||||||",
        "|1900|0|OUTRA|",
        "|1910|01112026|30112026|",
        L(QStringList {"1920", "1,00"} + vezes(11, z)),
        "|1921|AJ1|D1|5,00|",
        "|1922|DA||0|||",
        "|1923|F1||||123|05112026||5,00||",
        "|1921|AJ2||0,00|",
        "|1925|INF|7,00||",
        "|1926|001|8,00|10122026||||||112026|",
        L(QStringList {"1960", "1"} + vezes(11, z)),
        L(QStringList {"1970", "1"} + vezes(10, z)),
        L(QStringList {"1975", "12,00"} + vezes(3, z)),
        L(QStringList {"1980", "1"} + vezes(12, z)),
        "|1990|21|",
    };
    EXPECT_EQ(doBloco(linhas, u'1'), esperado);
    // The count in 9900 runs over the whole file and not per parent: AJ1 and AJ2 make two.
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("1921")), 2);
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("1975")), 1);
    // The empty authorisation number is reported (the value as given) and written as zeros.
    EXPECT_EQ(doBlocoErros(m.erros, u'1'), QStringList({"(1-1700) Documento Fiscal: Numeração incorreta \"\" para Número Autorização"}));
}

// The registers of Pernambuco need the state and layout "013"; elsewhere no line and no count.
TEST(SpedFiscalBloco1, RegistrosDePernambucoPorEstadoEVersao)
{
    // The rows sit on both sides of each condition: another state with the newest layout, then PE
    // with the last layout before the registers exist, with the first one that has them, and with
    // the newest.
    const struct {
        const char* uf;
        V versao;
        bool escritos;
    } casos[] = {
        {"SP", V::vlVersao116, false},
        {"PE", V::vlVersao111, false},
        {"PE", V::vlVersao112, true},
        {"PE", V::vlVersao116, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + CodVerToStr(c.versao).toStdString());
        Mes m(c.versao, QDate(2026, 11, 1), QString::fromLatin1(c.uf));
        preencherBloco1(m.s.Bloco_1);
        const QStringList linhas = m.gravar();
        const QStringList bloco = doBloco(linhas, u'1');
        // Right after the 1900 family when written.
        const qsizetype p1926 = posicaoDe(bloco, QStringLiteral("|1926|"));
        // Stops here when 1926 is missing. A result of -1 would otherwise make the checks below
        // read from the start of the block and fail with misleading lines.
        ASSERT_GT(p1926, 0);
        if (c.escritos) {
            EXPECT_TRUE(bloco[p1926 + 1].startsWith(u"|1960|1|"));
            EXPECT_TRUE(bloco[p1926 + 2].startsWith(u"|1970|1|"));
            EXPECT_TRUE(bloco[p1926 + 3].startsWith(u"|1975|12,00|"));
            EXPECT_TRUE(bloco[p1926 + 4].startsWith(u"|1980|1|"));
        } else {
            // Without the state's registers the closing line follows 1926 directly, so neither
            // 1960 nor any of the others slipped in between.
            EXPECT_TRUE(bloco[p1926 + 1].startsWith(u"|1990|"));
        }
        // The single message is the one about the empty authorisation number. The registers left
        // out for another state or an older layout are skipped without a report.
        EXPECT_EQ(doBlocoErros(m.erros, u'1').size(), 1);
        EXPECT_EQ(entrada9900(linhas, QStringLiteral("1975")), c.escritos ? 1 : 0);
        EXPECT_EQ(m.s.Bloco_1.Contagem(QStringLiteral("1960")), 0); // cleared with the run
    }
}

// The numbering checks of 1700/1710 report and go on; a number wider than its field is reported
// before it is cut.
TEST(SpedFiscalBloco1, NumeracaoELarguraAvisamEALinhaEGravada)
{
    // The default state is PR, so nothing from the registers of PE gets into this block.
    Mes m;
    TRegistro1700& r = m.s.Bloco_1.Registro1700New();
    r.COD_MOD = QStringLiteral("55");
    r.NUM_DOC_INI = QStringLiteral("12A");
    // Thirteen digits for a field of twelve. The cut drops the end and not the beginning:
    // 1234567890123 becomes 123456789012.
    r.NUM_DOC_FIN = QStringLiteral("1234567890123");
    // A blank inside the number is not trimmed, unlike those at its ends. The value is reported
    // and then padded as it stands: 57 zeros and the three characters "1 2" fill the 60 positions.
    r.NUM_AUT = QStringLiteral("1 2");
    TRegistro1710& c = m.s.Bloco_1.Registro1710New();
    // The sign counts as a wrong character but is still written. Padding puts the zeros in front
    // of it, which gives ten zeros and then "-5".
    c.NUM_DOC_INI = QStringLiteral("-5");
    c.NUM_DOC_FIN = QStringLiteral("7");
    const QStringList linhas = doBloco(m.gravar(), u'1');
    // Index 2 because 1001 and 1010 come first. COD_DISP was not set and gives 00, while the empty
    // series and subseries come out as zeros of their own widths.
    EXPECT_EQ(linhas[2], L({"1700", "00", "55", "0000", "000", "00000000012A", "123456789012", QString(57, u'0') + "1 2"}));
    EXPECT_EQ(linhas[3], u"|1710|0000000000-5|000000000007|");
    // Compares the complete list, so block 0 must report nothing for this company. The order is
    // fixed too: both numbering messages of 1700 come before the one about its width, and 1710
    // follows its parent.
    EXPECT_EQ(m.erros, QStringList({
                           "(1-1700) Documento Fiscal: Numeração incorreta \"12A\" para Documento Inicial",
                           "(1-1700) Documento Fiscal: Numeração incorreta \"1 2\" para Número Autorização",
                           "(1-1700) O campo NUM_DOC_FIN aceita 12 caracteres e o valor \"1234567890123\" tem 13: foi cortado!",
                           "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"-5\" para Documento Inicial",
                       }));
}

// ---- Block K ----------------------------------------------------------------------------------

// One item of every register of the block in the November 2026 period.
void preencherBlocoK(TBloco_K& k)
{
    // The month built here satisfies the rules of the block, and the test of the broken rules
    // relies on that: it changes one detail per case and expects exactly that rule to answer. A
    // new register must keep the month valid.
    k.RegistroK001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroK100& p = k.RegistroK100New();
    p.DT_INI = QDate(2026, 11, 1);
    p.DT_FIN = QDate(2026, 11, 30);
    TRegistroK200& e = k.RegistroK200New();
    // Must equal DT_FIN of the K100 above; the day before is already refused.
    e.DT_EST = QDate(2026, 11, 30);
    e.COD_ITEM = QStringLiteral("001");
    // The same 1.5 is used here and in K210, where it is written with another number of decimals:
    // 1,500 in this register and 1,500000 in that one.
    e.QTD = 1.5;
    TRegistroK210& os = k.RegistroK210New();
    os.DT_INI_OS = QDate(2026, 11, 2);
    os.DT_FIN_OS = QDate(2026, 11, 3);
    os.COD_DOC_OS = QStringLiteral("OS1");
    os.COD_ITEM_ORI = QStringLiteral("001");
    os.QTD_ORI = 1.5;
    TRegistroK215& des = k.RegistroK215New();
    des.COD_ITEM_DES = QStringLiteral("002");
    des.QTD_DES = 0.25;
    TRegistroK220& mov = k.RegistroK220New();
    mov.DT_MOV = QDate(2026, 11, 4);
    mov.COD_ITEM_ORI = QStringLiteral("001");
    mov.COD_ITEM_DEST = QStringLiteral("002");
    mov.QTD = 2;
    mov.QTD_DEST = 3;
    TRegistroK230& op = k.RegistroK230New();
    // With a document number given, the start date is required. The end date may stay empty, and
    // is then written as a blank field.
    op.DT_INI_OP = QDate(2026, 11, 5);
    op.COD_DOC_OP = QStringLiteral("OP1");
    op.COD_ITEM = QStringLiteral("003");
    op.QTD_ENC = 10;
    TRegistroK235& ins = k.RegistroK235New();
    // The same day as DT_INI_OP of the order, which is the earliest date accepted for this item.
    ins.DT_SAIDA = QDate(2026, 11, 5);
    ins.COD_ITEM = QStringLiteral("001");
    ins.QTD = 4;
    TRegistroK250& ter = k.RegistroK250New();
    ter.DT_PROD = QDate(2026, 11, 6);
    ter.COD_ITEM = QStringLiteral("003");
    ter.QTD = 5;
    // Only the quantity is filled. The missing date and item are accepted here and leave blank
    // fields in the line.
    k.RegistroK255New().QTD = 6;
    TRegistroK260& rep = k.RegistroK260New();
    rep.COD_OP_OS = QStringLiteral("R1");
    rep.DT_SAIDA = QDate(2026, 11, 7);
    rep.QTD_SAIDA = 1;
    k.RegistroK265New().QTD_CONS = 1;
    TRegistroK270& cor = k.RegistroK270New();
    cor.COD_ITEM = QStringLiteral("003");
    cor.QTD_COR_NEG = 2;
    cor.ORIGEM = QStringLiteral("1");
    // A negative correction goes through as -1,000000. The rule that a quantity must be above zero
    // is tested for K291, K292, K301 and K302 only.
    k.RegistroK275New().QTD_COR_POS = -1;
    TRegistroK280& est = k.RegistroK280New();
    // The corrected stock has to be older than the period, so the last day of October is the
    // latest date allowed for a K100 that starts on 1 November.
    est.DT_EST = QDate(2026, 10, 31);
    est.COD_ITEM = QStringLiteral("001");
    est.QTD_COR_POS = 1;
    // Document and both dates are empty together, which is accepted. Filling any one of the three
    // alone stops the run.
    k.RegistroK290New().COD_DOC_OP = QString();
    k.RegistroK291New().QTD = 1;
    k.RegistroK292New().QTD = 2;
    k.RegistroK300New().DT_PROD = QDate(2026, 11, 8);
    k.RegistroK301New().QTD = 3;
    k.RegistroK302New().QTD = 4;
}

TEST(SpedFiscalBlocoK, MesPreenchidoIgualAoBlocoMontadoAMao)
{
    Mes m;
    preencherBlocoK(m.s.Bloco_K);
    const QStringList linhas = m.gravar();
    // K010 appears with 0 although preencherBlocoK never creates it. Unset values differ by
    // register: the last quantity of K260 is 0,000000, while the correction not used in K270, K275
    // and K280 stays blank.
    const QStringList esperado = {
        "|K001|0|",
        "|K010|0|",
        "|K100|01112026|30112026|",
        "|K200|30112026|001|1,500|0||",
        "|K210|02112026|03112026|OS1|001|1,500000|",
        "|K215|002|0,250000|",
        "|K220|04112026|001|002|2,000000|3,000000|",
        "|K230|05112026||OP1|003|10,000000|",
        "|K235|05112026|001|4,000000||",
        "|K250|06112026|003|5,000000|",
        "|K255|||6,000000||",
        "|K260|R1||07112026|1,000000||0,000000|",
        "|K265||1,000000|0,000000|",
        "|K270||||003||2,000000|1|",
        "|K275||-1,000000|||",
        "|K280|31102026|001|1,000||0||",
        "|K290||||",
        "|K291||1,000000|",
        "|K292||2,000000|",
        "|K300|08112026|",
        "|K301||3,000000|",
        "|K302||4,000000|",
        "|K990|23|",
    };
    EXPECT_EQ(doBloco(linhas, u'K'), esperado);
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("K010")), 1);
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("K302")), 1);
}

// The smallest block, the quantities by layout, K010 only from "017", K220 by period.
TEST(SpedFiscalBlocoK, VersoesEPeriodos)
{
    {
        // One K100 with one K200 is enough. The total of 5 includes the K010 that the layout adds
        // by itself.
        Mes m;
        m.s.Bloco_K.RegistroK001New().IND_MOV = TVORaIndMov::imComDados;
        TRegistroK100& p = m.s.Bloco_K.RegistroK100New();
        p.DT_INI = QDate(2026, 11, 1);
        p.DT_FIN = QDate(2026, 11, 30);
        TRegistroK200& e = m.s.Bloco_K.RegistroK200New();
        e.DT_EST = p.DT_FIN;
        e.COD_ITEM = QStringLiteral("001");
        e.QTD = 1;
        EXPECT_EQ(doBloco(m.gravar(), u'K'),
                  QStringList({"|K001|0|", "|K010|0|", "|K100|01112026|30112026|", "|K200|30112026|001|1,000|0||", "|K990|5|"}));
    }
    // Two limits are tested apart. Going from vlVersao111 to vlVersao112 in the same month changes
    // K210 and K220 from three decimals to six; going from 2017 to 2018 in the same layout adds
    // QTD_DEST. K200 keeps three throughout.
    const struct {
        V versao;
        QDate inicio;
        const char* k200;
        const char* k210;
        const char* k220;
        bool k010;
    } casos[] = {
        {V::vlVersao111, QDate(2017, 6, 1), "1,500", "1,500", "|K220|05062017|001|002|2,000|", false},
        {V::vlVersao112, QDate(2017, 6, 1), "1,500", "1,500000", "|K220|05062017|001|002|2,000000|", false},
        {V::vlVersao112, QDate(2018, 1, 1), "1,500", "1,500000", "|K220|05012018|001|002|2,000000|3,000000|", false},
        {V::vlVersao116, QDate(2018, 1, 1), "1,500", "1,500000", "|K220|05012018|001|002|2,000000|3,000000|", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(CodVerToStr(c.versao).toStdString() + " " + c.inicio.toString(Qt::ISODate).toStdString());
        Mes m(c.versao, c.inicio);
        TBloco_K& k = m.s.Bloco_K;
        k.RegistroK001New().IND_MOV = TVORaIndMov::imComDados;
        // Set in every case, also where the layout has no K010, to show that the layout decides
        // whether the line is written. With this value the line reads "|K010|1|".
        k.RegistroK010New().IND_TIPO_LEIAUTE = TVORaIndTipoLeiaute::itlCompleto;
        TRegistroK100& p = k.RegistroK100New();
        p.DT_INI = c.inicio;
        p.DT_FIN = QDate(c.inicio.year(), c.inicio.month(), c.inicio.daysInMonth());
        TRegistroK200& e = k.RegistroK200New();
        e.DT_EST = p.DT_FIN;
        e.QTD = 1.5;
        k.RegistroK210New().QTD_ORI = 1.5;
        TRegistroK220& mov = k.RegistroK220New();
        // Four days after the start stays inside the period in each case: 2017-06-01 gives
        // 05062017 in the line.
        mov.DT_MOV = c.inicio.addDays(4);
        mov.COD_ITEM_ORI = QStringLiteral("001");
        mov.COD_ITEM_DEST = QStringLiteral("002");
        mov.QTD = 2;
        // Filled in the 2017 cases as well, where it must not reach the file.
        mov.QTD_DEST = 3;
        const QStringList bloco = doBloco(m.gravar(), u'K');
        EXPECT_EQ(bloco.contains(u"|K010|1|"), c.k010);
        // K010 moves everything after it down by one, hence the two indexes. In
        // "|K200|30062017||1,500|0||" the quantity is section 4, since section 0 is the empty text
        // before the first bar.
        EXPECT_EQ(bloco[c.k010 ? 3 : 2].section(u'|', 4, 4), QString::fromLatin1(c.k200));
        EXPECT_EQ(bloco[c.k010 ? 4 : 3].section(u'|', 6, 6), QString::fromLatin1(c.k210));
        EXPECT_EQ(bloco[c.k010 ? 5 : 4], QString::fromLatin1(c.k220));
        EXPECT_FALSE(m.s.Bloco_K.ValidacaoVersaoeLeiaute());
    }
    // Before 2016 the block is not in the file; nothing filled gives its frame.
    Mes antes(V::vlVersao109, QDate(2015, 12, 1));
    EXPECT_TRUE(doBloco(antes.gravar(), u'K').isEmpty());
    Mes vazio(V::vlVersao110, QDate(2016, 1, 1));
    // An empty block opens with 1 in place of 0 and has only its two frame lines.
    EXPECT_EQ(doBloco(vazio.gravar(), u'K'), QStringList({"|K001|1|", "|K990|2|"}));
}

// Each broken rule stops the run with its message, before the target is touched; the same
// component then writes a clean file (nothing of the failed run is carried).
TEST(SpedFiscalBlocoK, RegraQuebradaParaAGeracaoSemTocarNoArquivo)
{
    struct Caso {
        const char* nome;
        // Damages the valid month after it has been filled. It works on the registers through
        // their lists because the references used for filling are gone by then.
        std::function<void(TBloco_K&)> estragar;
        const char* mensagem;
        bool fiscal = false; // the order's rules raise the writer's own exception
    };
    // Most rows change one field, so that no other rule can answer first. The text is compared
    // whole, including its punctuation, because some messages end in a full stop and others do
    // not.
    const Caso casos[] = {
        {"K100 antes do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].DT_INI = QDate(2026, 10, 31); },
         "A data inicial está fora do periodo do EFD!"},
        {"K100 depois do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].DT_FIN = QDate(2026, 12, 1); },
         "A data final está fora do periodo do EFD!"},
        {"estoque um dia antes", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK200[0].DT_EST = QDate(2026, 11, 29); },
         "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100"},
        {"estoque de terceiro sem participante",
         [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK200[0].IND_EST = TVORaIndEstoque::estPropTerceirosInformante; },
         "O campo COD_PART será obrigatório conforme informação do campo IND_EST"},
        {"OS sem início", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK210[0].DT_INI_OS = QDate(); },
         "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS", true},
        {"OS sem documento", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK210[0].COD_DOC_OS.clear(); },
         "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS.", true},
        {"OS começa depois do período", [](TBloco_K& k) {
             // Both dates move together. With only the start moved to December, the order would
             // also end before it begins, and the rule about that could raise instead of the one
             // meant here.
             auto& os = k.RegistroK001.RegistroK100[0].RegistroK210[0];
             os.DT_INI_OS = QDate(2026, 12, 1);
             os.DT_FIN_OS = QDate(2026, 12, 2);
         },
         "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100.", true},
        {"OS termina depois do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK210[0].DT_FIN_OS = QDate(2026, 12, 1); }, "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100", true},
        {"OS termina antes de começar", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK210[0].DT_INI_OS = QDate(2026, 11, 5); }, "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS", true},
        {"movimento fora do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK220[0].DT_MOV = QDate(2026, 12, 1); }, "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
        {"ordem sem início", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK230[0].DT_INI_OP = QDate(); }, "O campo DT_INI_OS será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
        {"ordem sem documento", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK230[0].COD_DOC_OP.clear(); }, "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS"},
        {"insumo antes da ordem", [](TBloco_K& k) {
             // One day before the order starts on 5 November, yet still inside the K100 period, so
             // only the comparison with DT_INI_OP can refuse it.
             k.RegistroK001.RegistroK100[0].RegistroK230[0].RegistroK235[0].DT_SAIDA = QDate(2026, 11, 4);
         },
         "A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230"},
        {"produção de terceiro fora do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK250[0].DT_PROD = QDate(2026, 10, 31); }, "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
        {"reprocessamento depois do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK260[0].DT_SAIDA = QDate(2026, 12, 1); }, "A data de saída deve ser menor ou igual a DT_FIN do Registro K100"},
        {"correção do próprio período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK280[0].DT_EST = QDate(2026, 11, 1); }, "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro K100"},
        {"produção conjunta sem início", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK290[0].COD_DOC_OP = QStringLiteral("P1"); }, "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
        {"produção conjunta sem documento", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK290[0].DT_FIN_OP = QDate(2026, 11, 9); }, "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
        {"produção conjunta só com início", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK290[0].DT_INI_OP = QDate(2026, 11, 9); }, "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP"},
        {"K291 zero", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK290[0].RegistroK291[0].QTD = 0; }, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K291"},
        {"K292 negativa", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK290[0].RegistroK292[0].QTD = -1; }, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K292"},
        {"K300 fora do período", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK300[0].DT_PROD = QDate(2026, 12, 1); }, "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
        {"K301 negativa", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK300[0].RegistroK301[0].QTD = -0.001; }, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K301"},
        {"K302 zero", [](TBloco_K& k) { k.RegistroK001.RegistroK100[0].RegistroK300[0].RegistroK302[0].QTD = 0; }, "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K302"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Mes m;
        m.s.LinhasBuffer = 2; // blocks 0 to H already appended to the provisional file when K fails
        // Written before the run, so that there is something to lose if the target were opened too
        // early.
        m.arquivoAnterior();
        preencherBlocoK(m.s.Bloco_K);
        c.estragar(m.s.Bloco_K);
        try {
            m.s.SaveFileTXT();
            ADD_FAILURE() << "gravou";
        } catch (const EVORaSPEDFiscalException& e) {
            // The handler for the writer's own exception comes before the one for Erro, so the
            // type is checked along with the text. A case with the wrong `fiscal` flag fails in
            // whichever handler it lands.
            EXPECT_TRUE(c.fiscal);
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        } catch (const Erro& e) {
            EXPECT_FALSE(c.fiscal);
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        m.conferirArquivoAnterior();
        // Everything was cleared: the next run of the same component carries nothing over.
        EXPECT_EQ(m.s.Bloco_K.RegistroK001.RegistroK100.Count(), 0);
        EXPECT_TRUE(m.s.Bloco_K.Conteudo.isEmpty());
        // The failed run cleared the company as well as block K, so both are filled again before
        // the second run of the same component.
        empresaDoMes(m.s);
        preencherBlocoK(m.s.Bloco_K);
        const QStringList bloco = doBloco(m.gravar(), u'K');
        // The same 23 lines as in the test of the full month. A register left over from the failed
        // run would raise this number, and a counter not reset would show in K990 below.
        EXPECT_EQ(bloco.size(), 23);
        EXPECT_EQ(bloco.last(), u"|K990|23|");
    }
}

// The cases the rules let through, and the parent messages of the creations.
TEST(SpedFiscalBlocoK, CasosAceitosEPais)
{
    Mes m;
    TBloco_K& k = m.s.Bloco_K;
    preencherBlocoK(k);
    // The reference is used only until the run, which empties the list it points into.
    auto& p = k.RegistroK001.RegistroK100[0];
    p.RegistroK200[0].IND_EST = TVORaIndEstoque::estPropInformantePoder; // no participant needed
    auto& os = p.RegistroK210[0];
    // Clearing the document alone would stop the run, because the dates would then ask for it.
    // With all three empty the register describes no order, and the line keeps only item and
    // quantity.
    os.COD_DOC_OS.clear();
    os.DT_INI_OS = QDate();
    os.DT_FIN_OS = QDate();
    p.RegistroK280[0].DT_EST = QDate(2026, 10, 31); // the day before the period
    const QStringList bloco = doBloco(m.gravar(), u'K');
    EXPECT_TRUE(bloco.contains(u"|K210||||001|1,500000|"));
    EXPECT_TRUE(bloco.contains(u"|K275||-1,000000|||"));

    TVORaSPEDFiscal s;
    esperarErro([&] { s.Bloco_K.RegistroK200New(); }, "O registro K200 deve ser filho do registro K100, e não existe nenhum K100 pai!");
    // With no K100 at all, the search for a parent already fails one level up, so the message
    // speaks of K290 and K100 and not of K291.
    esperarErro([&] { s.Bloco_K.RegistroK291New(); }, "O registro K290 deve ser filho do registro K100, e não existe nenhum K100 pai!");
    // From here the period exists, so each call below fails at its direct parent instead. `s` is a
    // bare component: creating registers needs neither company nor file.
    s.Bloco_K.RegistroK100New();
    for (const auto& [criar, mensagem] : std::initializer_list<std::pair<std::function<void()>, const char*>> {
             {[&] { s.Bloco_K.RegistroK215New(); }, "O registro K215 deve ser filho do registro K210, e não existe nenhum K210 pai!"},
             {[&] { s.Bloco_K.RegistroK235New(); }, "O registro K235 deve ser filho do registro K230, e não existe nenhum K230 pai!"},
             {[&] { s.Bloco_K.RegistroK255New(); }, "O registro K255 deve ser filho do registro K250, e não existe nenhum K250 pai!"},
             {[&] { s.Bloco_K.RegistroK265New(); }, "O registro K265 deve ser filho do registro K260, e não existe nenhum K260 pai!"},
             {[&] { s.Bloco_K.RegistroK275New(); }, "O registro K275 deve ser filho do registro K270, e não existe nenhum K270 pai!"},
             {[&] { s.Bloco_K.RegistroK292New(); }, "O registro K292 deve ser filho do registro K290, e não existe nenhum K290 pai!"},
             {[&] { s.Bloco_K.RegistroK301New(); }, "O registro K301 deve ser filho do registro K300, e não existe nenhum K300 pai!"},
         })
        esperarErro(criar, mensagem);

    // A clean-up between two runs leaves every counter at zero.
    Mes dois;
    preencherBlocoK(dois.s.Bloco_K);
    dois.gravar();
    EXPECT_EQ(dois.s.Bloco_K.Contagem(QStringLiteral("K100")), 0);
    // The line counter of the block and the movement indicator go back to their starting values
    // too; otherwise an empty second month would open with 0 instead of 1.
    EXPECT_EQ(dois.s.Bloco_K.QTD_LIN, 0);
    EXPECT_EQ(dois.s.Bloco_K.RegistroK001.IND_MOV, TVORaIndMov::imSemDados);
}

// ---- Block B ----------------------------------------------------------------------------------

void preencherBlocoB(TBloco_B& b)
{
    b.RegistroB001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroB020& d = b.RegistroB020New();
    d.IND_OPER = TVORaIndOper::tpSaidaPrestacao;
    d.COD_MOD = QStringLiteral("03");
    // The cancelled status gives code 02 and does not suppress the amounts: VL_ISS is still
    // expected as 5,00.
    d.COD_SIT = TVORaCodSit::sdCancelado;
    d.NUM_DOC = QStringLiteral("7");
    d.DT_DOC = QDate(2026, 11, 3);
    d.COD_MUN_SERV = QStringLiteral("5300108");
    d.VL_ISS = dec("5");
    // Two B025 under the same document, each with a different field filled, so the expected lines
    // show the amounts and the service code separately.
    b.RegistroB025New().VL_CONT_P = dec("60");
    b.RegistroB025New().COD_SERV = QStringLiteral("0107");
    TRegistroB500& u = b.RegistroB500New();
    u.VL_REC = dec("1000");
    u.QTD_PROF = dec("2");
    TRegistroB510& prof = b.RegistroB510New();
    prof.IND_PROF = QStringLiteral("0");
    prof.CPF = QStringLiteral("12345678909");
    prof.NOME = QStringLiteral("FULANO");
}

TEST(SpedFiscalBlocoB, DistritoFederalIgualAoBlocoMontadoAMao)
{
    // The state must be DF, since the registers below the opening line are written only there.
    Mes m(V::vlVersao116, QDate(2026, 11, 1), QStringLiteral("DF"));
    preencherBlocoB(m.s.Bloco_B);
    const QStringList linhas = m.gravar();
    const QString z = QStringLiteral("0,00");
    // The documents with their children come before the B500 family. The total of 7 counts the
    // B025 twice and both frame lines.
    EXPECT_EQ(doBloco(linhas, u'B'),
              QStringList({
                  "|B001|0|",
                  L(QStringList {"B020", "1", "0", "", "03", "02", "", "7", "", "03112026", "5300108"} + vezes(8, z) + QStringList {"5,00", ""}),
                  "|B025|60,00|0,00|0,00|0,00|0,00||",
                  "|B025|0,00|0,00|0,00|0,00|0,00|0107|",
                  "|B500|1000,00|2,00|0,00|",
                  "|B510|0|||12345678909|FULANO|",
                  "|B990|7|",
              }));
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("B025")), 2);
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("B510")), 1);

    // The documents and series are gone once written; the other lists stay until the clean-up
    // that ends the run.
    Mes passo(V::vlVersao116, QDate(2026, 11, 1), QStringLiteral("DF"));
    preencherBlocoB(passo.s.Bloco_B);
    passo.s.Bloco_B.RegistroB030New();
    // Drives the run by hand and stops right after the block, because SaveFileTXT would also do
    // the final clean-up and hide which lists the writing itself empties.
    passo.s.IniciaGeracao();
    passo.s.WriteBloco_B();
    EXPECT_EQ(passo.s.Bloco_B.RegistroB001.RegistroB020.Count(), 0);
    EXPECT_EQ(passo.s.Bloco_B.RegistroB001.RegistroB030.Count(), 0);
    EXPECT_EQ(passo.s.Bloco_B.RegistroB001.RegistroB500.Count(), 1);
    // The counter outlives the list it counted, since the 9900 lines at the end of the file still
    // need it.
    EXPECT_EQ(passo.s.Bloco_B.Contagem(QStringLiteral("B020")), 1);
    passo.s.CancelaGeracao();
    // No earlier file was placed in this folder, so the path may exist only if the cancelled run
    // had created it.
    EXPECT_FALSE(QFile::exists(passo.caminho()));
}

TEST(SpedFiscalBlocoB, EstadoPeriodoEFormatos)
{
    // Elsewhere than DF: the opening line keeps the value it had, nothing else, no child count.
    {
        Mes m(V::vlVersao116, QDate(2026, 11, 1), QStringLiteral("GO"));
        preencherBlocoB(m.s.Bloco_B);
        const QStringList linhas = m.gravar();
        EXPECT_EQ(doBloco(linhas, u'B'), QStringList({"|B001|0|", "|B990|2|"}));
        // The 9900 count has to agree with the lines really written, so a register skipped because
        // of the state must not be counted either.
        EXPECT_EQ(entrada9900(linhas, QStringLiteral("B020")), 0);
    }
    // The last month before the block exists, with DF and a filled block, so that only the period
    // can keep it out. The next case is the first month, which gives the frame even in another
    // state.
    Mes antes(V::vlVersao112, QDate(2018, 12, 1), QStringLiteral("DF"));
    preencherBlocoB(antes.s.Bloco_B);
    EXPECT_TRUE(doBloco(antes.gravar(), u'B').isEmpty());
    Mes vazio(V::vlVersao113, QDate(2019, 1, 1));
    EXPECT_EQ(doBloco(vazio.gravar(), u'B'), QStringList({"|B001|1|", "|B990|2|"}));

    Mes m(V::vlVersao116, QDate(2026, 11, 1), QStringLiteral("DF"));
    TBloco_B& b = m.s.Bloco_B;
    b.RegistroB001New().IND_MOV = TVORaIndMov::imComDados;
    b.RegistroB030New().COD_MOD = QStringLiteral("3B");
    b.RegistroB035New().ALIQ_ISS = dec("2");
    TRegistroB350& cta = b.RegistroB350New();
    // Nine characters in a field of eight: the last one is cut and the value reported. COD_SERV
    // below goes the other way and is padded from 7 to 0007.
    cta.CTA_COSIF = QStringLiteral("123456789");
    cta.COD_SERV = QStringLiteral("7");
    // An empty register still gets its fixed widths, 00000000 and 0000, and no message. The single
    // report expected at the end therefore comes from the register before it.
    b.RegistroB350New();
    b.RegistroB420New();
    b.RegistroB440New().COD_PART = QStringLiteral("F1");
    TRegistroB460& ded = b.RegistroB460New();
    // The three codes come from separate enumerations and are expected in the line as 9, 9 and 2.
    ded.IND_DED = TVORaIndicadorDeducao::tidOutros;
    ded.IND_PROC = TVORaIndicadorProcesso::tipOutros;
    ded.IND_OBR = TVORaIndicadorObrigacao::tioISSUniprofissionais;
    // Not compared with a text here; gravar still checks its place and its fourteen fields.
    b.RegistroB470New();
    const QStringList linhas = m.gravar();
    const QStringList bloco = doBloco(linhas, u'B');
    EXPECT_EQ(bloco[1], u"|B030|3B|||||0,00||||||");
    EXPECT_EQ(bloco[2], u"|B035|0,00|0,00|2,00|0,00|0,00||");
    EXPECT_EQ(bloco[3], u"|B350|||12345678|0,00|0007|0,00|0,00|0,00|0,00||");
    EXPECT_EQ(bloco[4], u"|B350|||00000000|0,00|0000|0,00|0,00|0,00|0,00||");
    // Index 7 follows from the registers created above: the opening, B030, B035, two B350, B420
    // and B440 take 0 to 6.
    EXPECT_EQ(bloco[7], u"|B460|9|0,00||9|||2|");
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("B350")), 2);
    EXPECT_EQ(entrada9900(linhas, QStringLiteral("B035")), 1);
    EXPECT_EQ(doBlocoErros(m.erros, u'B'), QStringList({"(B-B350) O campo CTA_COSIF aceita 8 caracteres e o valor \"123456789\" tem 9: foi cortado!"}));

    TVORaSPEDFiscal s;
    esperarErro([&] { s.Bloco_B.RegistroB025New(); }, "O registro B025 deve ser filho do registro B020, e não existe nenhum B020 pai!");
    esperarErro([&] { s.Bloco_B.RegistroB035New(); }, "O registro B035 deve ser filho do registro B030, e não existe nenhum B030 pai!");
    esperarErro([&] { s.Bloco_B.RegistroB510New(); }, "O registro B510 deve ser filho do registro B500, e não existe nenhum B500 pai!");
}

// ---- Block G ----------------------------------------------------------------------------------

void preencherBlocoG(TBloco_G& g, const QString& item = QStringLiteral("001"))
{
    // Fills more than any single layout writes. MODO_CIAP, SALDO_FN_ICMS and VL_PARC_APROP show up
    // only in the old form, while NUM_DA and the quantity of the item show up only in the new one.
    g.RegistroG001New().IND_MOV = TVORaIndMov::imComDados;
    TRegistroG110& ap = g.RegistroG110New();
    ap.DT_INI = QDate(2026, 11, 1);
    ap.DT_FIN = QDate(2026, 11, 30);
    ap.MODO_CIAP = QStringLiteral("C");
    ap.SALDO_IN_ICMS = dec("100");
    ap.SALDO_FN_ICMS = dec("90");
    // Given as a plain fraction and written with eight decimals: 0.5 becomes 0,50000000.
    ap.IND_PER_SAI = 0.5;
    TRegistroG125& bem = g.RegistroG125New();
    bem.COD_IND_BEM = QStringLiteral("BEM1");
    bem.DT_MOV = QDate(2026, 11, 2);
    bem.TIPO_MOV = TVORaMovimentoBens::mbcCI;
    bem.VL_IMOB_ICMS_OP = dec("48");
    // Padded to three digits in the file, so 7 is expected as 007.
    bem.NUM_PARC = 7;
    bem.VL_PARC_APROP = dec("1");
    TRegistroG126& parc = g.RegistroG126New();
    parc.NUM_PARC = 7;
    parc.IND_PER_SAI = 0.25;
    TRegistroG130& nf = g.RegistroG130New();
    nf.IND_EMIT = TVORaIndEmit::edTerceiros;
    nf.COD_PART = QStringLiteral("F1");
    nf.COD_MOD = QStringLiteral("55");
    nf.NUM_DOC = QStringLiteral("9");
    nf.NUM_DA = QStringLiteral("DA1");
    TRegistroG140& it = g.RegistroG140New();
    it.NUM_ITEM = QStringLiteral("1");
    // The default code exists in register 0200 of the test company, so it passes the item check.
    // Another code lets a test trigger that report without repeating the filling.
    it.COD_ITEM = item;
    it.QTDE = 2;
    it.UNID = QStringLiteral("UN");
}

TEST(SpedFiscalBlocoG, FormasPorVersaoIgualAoBlocoMontadoAMao)
{
    // Three forms of the same data. vlVersao111 shortens G130 and G140, and vlVersao102 also drops
    // G126, which brings the total from 7 to 6, and gives G110 and G125 their extra fields.
    const struct {
        V versao;
        QStringList esperado;
    } casos[] = {
        {V::vlVersao116,
         {"|G001|0|", "|G110|01112026|30112026|100,00|0,00|0,00|0,00|0,50000000|0,00|0,00|",
          "|G125|BEM1|02112026|CI|48,00|0,00|0,00|0,00|007|0,00|",
          "|G126|||007|0,00|0,00|0,00|0,25000000|0,00|", "|G130|1|F1|55||9|||DA1|",
          "|G140|001|001|2,00|UN|0,00|0,00|0,00|0,00|", "|G990|7|"}},
        {V::vlVersao111,
         {"|G001|0|", "|G110|01112026|30112026|100,00|0,00|0,00|0,00|0,50000000|0,00|0,00|",
          "|G125|BEM1|02112026|CI|48,00|0,00|0,00|0,00|007|0,00|",
          "|G126|||007|0,00|0,00|0,00|0,25000000|0,00|", "|G130|1|F1|55||9|||", "|G140|001|001|", "|G990|7|"}},
        {V::vlVersao102,
         {"|G001|0|", "|G110|01112026|30112026|C|100,00|90,00|0,00|0,00|0,00|0,50000000|0,00|0,00|",
          "|G125|BEM1|02112026|CI|48,00|0,00|0,00|0,00|007|0,00|1,00|", "|G130|1|F1|55||9|||", "|G140|001|001|",
          "|G990|6|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(CodVerToStr(c.versao).toStdString());
        Mes m(c.versao);
        preencherBlocoG(m.s.Bloco_G);
        const QStringList linhas = m.gravar();
        EXPECT_EQ(doBloco(linhas, u'G'), c.esperado);
        // Compares enumeration values, so it relies on the layouts being declared from oldest to
        // newest.
        EXPECT_EQ(entrada9900(linhas, QStringLiteral("G126")), c.versao >= V::vlVersao103 ? 1 : 0);
        EXPECT_EQ(entrada9900(linhas, QStringLiteral("G140")), 1);
        // Also shows that fields a layout does not have are left out silently, even when they are
        // filled.
        EXPECT_TRUE(m.erros.isEmpty()) << m.erros.join(u'\n').toStdString();
    }
    // The last month before the block exists, followed by the first one, both in the same layout,
    // so the difference comes from the period alone.
    Mes antes(V::vlVersao102, QDate(2010, 12, 1));
    EXPECT_TRUE(doBloco(antes.gravar(), u'G').isEmpty());
    Mes vazio(V::vlVersao102, QDate(2011, 1, 1));
    EXPECT_EQ(doBloco(vazio.gravar(), u'G'), QStringList({"|G001|1|", "|G990|2|"}));
}

// The item check and the widths report and still write; layouts without G110 are refused.
TEST(SpedFiscalBlocoG, ChecagensLargurasEVersoesSemBlocoG)
{
    Mes m;
    preencherBlocoG(m.s.Bloco_G, QStringLiteral("999"));
    // Changed after the filling and through the lists, as each register is owned by its parent's
    // list.
    m.s.Bloco_G.RegistroG001.RegistroG110[0].RegistroG125[0].NUM_PARC = 1234;
    m.s.Bloco_G.RegistroG001.RegistroG110[0].RegistroG125[0].RegistroG130[0].RegistroG140[0].NUM_ITEM = QStringLiteral("1001");
    const QStringList bloco = doBloco(m.gravar(), u'G');
    EXPECT_TRUE(bloco[2].contains(u"|CI|48,00|0,00|0,00|0,00|123|")); // reported, then cut
    EXPECT_TRUE(bloco[5].startsWith(u"|G140|100|999|"));
    // The item check of G140 reports before the width of NUM_ITEM, and both come after the
    // parent's message. Neither stops the run, so the unknown code 999 is in the file as well.
    EXPECT_EQ(m.erros, QStringList({
                           "(G-G125) O campo NUM_PARC aceita 3 caracteres e o valor \"1234\" tem 4: foi cortado!",
                           "(G-G140) ITENS: O código do item \"999\" não existe no registro 0200!",
                           "(G-G140) O campo NUM_ITEM aceita 3 caracteres e o valor \"1001\" tem 4: foi cortado!",
                       }));

    for (const V versao : {V::vlVersao100, V::vlVersao101}) {
        // January 2011 is a month in which the block is due, so the refusal can only come from the
        // layout. The filled block is not dropped silently: the run stops, and the old file stays.
        Mes antigo(versao, QDate(2011, 1, 1));
        antigo.arquivoAnterior();
        preencherBlocoG(antigo.s.Bloco_G);
        esperarErro([&] { antigo.s.SaveFileTXT(); },
                    versao == V::vlVersao100
                        ? "(G-G001) O bloco G só pode ser gerado a partir da versão 003 do leiaute; o arquivo está na versão 001!"
                        : "(G-G001) O bloco G só pode ser gerado a partir da versão 003 do leiaute; o arquivo está na versão 002!");
        antigo.conferirArquivoAnterior();
    }

    TVORaSPEDFiscal s;
    esperarErro([&] { s.Bloco_G.RegistroG125New(); }, "O registro G125 deve ser filho do registro G110, e não existe nenhum G110 pai!");
    // Without a G110 the search stops at the outermost level, so the message names G125 although a
    // G140 was asked for. Once G110 and G125 exist, the same call names G130.
    esperarErro([&] { s.Bloco_G.RegistroG140New(); }, "O registro G125 deve ser filho do registro G110, e não existe nenhum G110 pai!");
    s.Bloco_G.RegistroG110New();
    esperarErro([&] { s.Bloco_G.RegistroG126New(); }, "O registro G126 deve ser filho do registro G125, e não existe nenhum G125 pai!");
    esperarErro([&] { s.Bloco_G.RegistroG130New(); }, "O registro G130 deve ser filho do registro G125, e não existe nenhum G125 pai!");
    s.Bloco_G.RegistroG125New();
    esperarErro([&] { s.Bloco_G.RegistroG140New(); }, "O registro G140 deve ser filho do registro G130, e não existe nenhum G130 pai!");
}

// ---- Parents of block 1 and the file written aside --------------------------------------------

TEST(SpedFiscalBloco1, PaisDaFamilia1900)
{
    TVORaSPEDFiscal s;
    TBloco_1& b = s.Bloco_1;
    // Walks down the family, creating one level at a time, so each call fails at exactly the level
    // that is still missing.
    esperarErro([&] { b.Registro1710New(); }, "O registro 1710 deve ser filho do registro 1700, e não existe nenhum 1700 pai!");
    esperarErro([&] { b.Registro1975New(); }, "O registro 1975 deve ser filho do registro 1970, e não existe nenhum 1970 pai!");
    esperarErro([&] { b.Registro1910New(); }, "O registro 1910 deve ser filho do registro 1900, e não existe nenhum 1900 pai!");
    b.Registro1900New();
    esperarErro([&] { b.Registro1920New(); }, "O registro 1920 deve ser filho do registro 1910, e não existe nenhum 1910 pai!");
    b.Registro1910New();
    esperarErro([&] { b.Registro1926New(); }, "O registro 1926 deve ser filho do registro 1920, e não existe nenhum 1920 pai!");
    b.Registro1920New();
    esperarErro([&] { b.Registro1923New(); }, "O registro 1923 deve ser filho do registro 1921, e não existe nenhum 1921 pai!");
    // The failed request for a 1923 must not have created the 1921 it was missing. The list under
    // the 1920 is still empty.
    EXPECT_EQ(b.Registro1001.Registro1900[0].Registro1910[0].Registro1920[0].Registro1921.Count(), 0);
}

// The old file stays whole when a run fails after it started, and is replaced when a run
// succeeds (the other writer's case is in test_sped_arquivo.cpp).
TEST(SpedArquivoAoLado, ArquivoAnteriorIntactoQuandoAGeracaoFalha)
{
    Mes m;
    m.arquivoAnterior();
    // A value outside the enumeration has no code to write, which makes the run fail in block D
    // and not in a check made before it starts.
    m.s.Bloco_D.RegistroD100New().IND_FRT = static_cast<TVORaIndFrt>(-1);
    EXPECT_THROW(m.s.SaveFileTXT(), EVORaSPEDFiscalException);
    m.conferirArquivoAnterior();
    // The failed run left the component usable. It is filled again and replaces the old file,
    // whose text did not start with a 0000 line.
    empresaDoMes(m.s);
    const QStringList linhas = m.gravar();
    EXPECT_TRUE(linhas.first().startsWith(u"|0000|"));
}

} // namespace
