// Tag reader: extraction by text search, field conversion by kind, attributes, and a round trip
// of a document-sized tree written by the field-rule writer.
#include "testsupport/fontes.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

// Readable QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace quorel;

using namespace Qt::StringLiterals;

namespace {

// Fixture paths are appended to this root with a leading slash, as in
// ReadsARealAuthorisedDocument, so the root itself needs no slash at its end.
QString compartilhado()
{
    return caminhoFonte();
}

// Builds the expected side of every date comparison. The time defaults to midnight, so
// relogio(2024, 3, 5) is what a date-only kind must give. UTC has no daylight-saving gaps, so an
// hour such as 00:30 on 2018-11-04 stays as given whatever zone the test machine is in.
QDateTime relogio(int a, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, n, s), Qt::UTC);
}

// Sets the two texts that the reader works on. Extraction at level 1 searches Arquivo, while
// rCampo and rAtributo look only in Grupo; filling both lets a test read fields or attributes
// without extracting a group first.
TLeitor leitorDe(const QString& xml)
{
    TLeitor l;
    l.Arquivo = xml;
    l.Grupo = xml;
    return l;
}

} // namespace

// Follows the reader's state from call to call. An extraction leaves its result in Grupo for the
// field reads that come after it and stores it under its level, and an extraction one level deeper
// searches that stored text.
TEST(TLeitor, ExtractsByClosingTagOccurrenceAndExactCase)
{
    TLeitor l = leitorDe(QStringLiteral(
        "<NFe><infNFe versao=\"4.00\" Id=\"NFe123\"><emit><CNPJ>1</CNPJ></emit>"
        "<cobr><dup><nDup>001</nDup></dup><dup><nDup>002</nDup></dup><dup><nDup>003</nDup></dup></cobr>"
        "</infNFe></NFe>"));
    // A group that is not there gives an empty result and also empties Grupo. The field read below
    // therefore gives 0 instead of a value left over from the group read before.
    EXPECT_TRUE(l.rExtrai(1, QStringLiteral("ide")).isEmpty());
    EXPECT_TRUE(l.Grupo.isEmpty());
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 0);

    // Level 1 starts from Arquivo again, so the failed search above does no harm here. The name
    // alone is asked for, and the attributes of the start tag come back as part of the text.
    const QString inf = l.rExtrai(1, QStringLiteral("infNFe"));
    EXPECT_TRUE(inf.startsWith(u"<infNFe versao=\"4.00\" Id=\"NFe123\">"));
    EXPECT_TRUE(inf.endsWith(u"</infNFe>"));
    // The stored text of level 1 is what the level 2 searches run over.
    EXPECT_EQ(l.Nivel(1), inf);

    // Makes <cobr> the new level 1, so the occurrence numbers below count only the three <dup>
    // elements inside it.
    l.rExtrai(1, QStringLiteral("cobr"));
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("dup"), {}, 2), u"<dup><nDup>002</nDup></dup>");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("nDup")).toString(), u"002");
    // There are three <dup> elements, so number 4 gives an empty text. Loops over repeated items
    // rely on this to know where to stop.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("dup"), {}, 4), u"");
    EXPECT_EQ(l.Nivel(2), u"<dup><nDup>002</nDup></dup>"); // a failed extraction keeps its level

    // Tags are exact for extraction, case-insensitive for fields.
    TLeitor m = leitorDe(QStringLiteral("<emit><CNPJ>11222333000181</CNPJ></emit>"));
    EXPECT_TRUE(m.rExtrai(1, QStringLiteral("EMIT")).isEmpty());
    // The extraction that failed above emptied Grupo, so it has to be filled again before a field
    // can be found.
    m.Grupo = m.Arquivo;
    EXPECT_EQ(m.rCampo(tcStr, QStringLiteral("cnpj")).toString(), u"11222333000181");

    // Nested element of the same name: from the outer start tag to the inner closing tag.
    TLeitor n = leitorDe(QStringLiteral("<a><a>x</a></a>"));
    EXPECT_EQ(n.rExtrai(1, QStringLiteral("a")), u"<a><a>x</a>");
    // A start tag with a namespace prefix after the name.
    TLeitor p = leitorDe(QStringLiteral("<x><ret:y>1</ret:y></x>"));
    EXPECT_EQ(p.rExtrai(1, QStringLiteral("x")), u"<x><ret:y>1</ret:y></x>");
    // Level out of range.
    EXPECT_THROW(p.rExtrai(11, QStringLiteral("x")), std::out_of_range);
}

TEST(TLeitor, EveryFormOfAnEmptyElementIsAnOccurrence)
{
    // Repeated elements mixing full, empty-pair and self-closing forms (with and without a
    // blank or attributes); a loop by item must visit all of them, in order.
    TLeitor l = leitorDe(QStringLiteral(
        "<prod><cEAN/><cEANTrib>9</cEANTrib><cEAN>789</cEAN><cEAN></cEAN><cEAN />"
        "<cEAN tipo=\"x\"/><cEAN tipo=\"y\">123</cEAN></prod>"));
    // The items below are searched inside level 1, so without <prod> the rest of the test would
    // mean nothing; hence ASSERT and not EXPECT.
    ASSERT_FALSE(l.rExtrai(1, QStringLiteral("prod")).isEmpty());
    QStringList vistos;
    // The loop normally leaves through the break at item 7, as there are six occurrences. The
    // limit of 20 only keeps the test from running forever if an empty result never came.
    for (int item = 1; item < 20; ++item) {
        // <cEANTrib> begins with the same letters but is another name and must not be counted. If
        // it were, item 2 would be that element and not the one with 789.
        const QString e = l.rExtrai(2, QStringLiteral("cEAN"), {}, item);
        if (e.isEmpty()) break;
        vistos << e;
        // Grupo is now the extracted element itself, and a field can be read by the name of the
        // element that encloses it.
        const QString valor = l.rCampo(tcStr, QStringLiteral("cEAN")).toString();
        // Only the second and the sixth occurrence hold text; the other four are empty forms and
        // must give an empty value, not the text of a neighbour.
        if (item == 2)
            EXPECT_EQ(valor, u"789");
        else if (item == 6)
            EXPECT_EQ(valor, u"123");
        else
            EXPECT_TRUE(valor.isEmpty()) << item;
    }
    // Comparing the whole list checks number, order and wording at once: each form comes back
    // exactly as written, down to the blank in "<cEAN />".
    EXPECT_EQ(vistos, QStringList({u"<cEAN/>"_s, u"<cEAN>789</cEAN>"_s, u"<cEAN></cEAN>"_s, u"<cEAN />"_s, u"<cEAN tipo=\"x\"/>"_s, u"<cEAN tipo=\"y\">123</cEAN>"_s}));

    // Only self-closing occurrences.
    TLeitor v = leitorDe(QStringLiteral("<g><d/><d/><d/></g>"));
    int n = 0;
    // n grows only after a hit, so it ends as the number of elements found: 1, 2 and 3 succeed, 4
    // comes back empty and n stays 3.
    while (!v.rExtrai(1, QStringLiteral("d"), {}, n + 1).isEmpty())
        ++n;
    EXPECT_EQ(n, 3);
    // A self-closing element nested inside an open one of the same name does not cut it.
    TLeitor w = leitorDe(QStringLiteral("<a x=\"1\"><b/></a>"));
    // The "/>" belongs to <b/>. Taking it for the end of <a> would cut the result short at "<a
    // x="1"><b/>".
    EXPECT_EQ(w.rExtrai(1, QStringLiteral("a")), u"<a x=\"1\"><b/></a>");
}

// The third argument of rCampo names a stop tag: only the text in front of that tag is searched.
// This keeps a field of the outer element apart from one of the same name in a nested element.
TEST(TLeitor, ReadsFieldsAtAnyDepthWithStopTag)
{
    TLeitor l = leitorDe(QStringLiteral(
        "<rem><xNome>A</xNome><locColeta><xNome>B</xNome></locColeta>"
        "<vazio/><vProd moeda=\"BRL\">10.50</vProd></rem>"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xNome"), QStringLiteral("locColeta")).toString(), u"A");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("vazio")).toString(), u"");
    // The attribute in the start tag does not hide the field; the value begins after the closing
    // ">" of that tag.
    EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, QStringLiteral("vProd")).toDouble(), 10.5);

    TLeitor semProprio = leitorDe(QStringLiteral("<rem><locColeta><xNome>B</xNome></locColeta></rem>"));
    // The outer element has no <xNome> of its own here. An empty result is required, since
    // returning B would pass off the nested element's name as the outer one's.
    EXPECT_EQ(semProprio.rCampo(tcStr, QStringLiteral("xNome"), QStringLiteral("locColeta")).toString(), u"");
    // Without the stop tag the first occurrence at any depth is read.
    EXPECT_EQ(semProprio.rCampo(tcStr, QStringLiteral("xNome")).toString(), u"B");

    // Text fields revert the writer's escapes and unwrap CDATA; tcEsp keeps the text as is.
    TLeitor t = leitorDe(QStringLiteral(
        "<g><a> P&amp;G &lt;x&gt; &quot;q&quot; &#39;s&#39; &amp;lt; </a><b><![CDATA[<html>&amp;</html>]]></b>"
        "<c>&amp;amp;</c></g>"));
    // The blanks at both ends are trimmed. Escapes are undone once only, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    EXPECT_EQ(t.rCampo(tcStr, QStringLiteral("a")).toString(), u"P&G <x> \"q\" 's' &lt;");
    // Inside CDATA an escape is plain text, so unwrapping it must leave "&amp;" as it stands.
    EXPECT_EQ(t.rCampo(tcStr, QStringLiteral("b")).toString(), u"<html>&amp;</html>");
    EXPECT_EQ(t.rCampo(tcEsp, QStringLiteral("c")).toString(), u"&amp;amp;");
}

// A field is the first start tag of its name in any case and the first closing tag in any case,
// whichever case each has; a name with a prefix or a blank is a name of its own; a group edited
// in place or assigned anew is read as it now stands.
TEST(TLeitor, FieldsByNameInAnyCaseAndTextAsItStands)
{
    struct Caso {
        const char16_t* xml;
        const char16_t* tag;
        const char16_t* valor;
    };
    // In the first row <VPROD> stands ahead of <vProd>, which matches the asked name exactly.
    // Position decides and not the better match, so the value is 2.
    const Caso casos[] = {
        {u"<g><VPROD>2</VPROD><vProd>1</vProd></g>", u"vProd", u"2"},
        // The first start and the first closing tag come from different cases of the name.
        {u"<g><vprod>3</VPROD><VPROD>4</vprod></g>", u"VPROD", u"3"},
        {u"<g><ns:a>x</ns:a><a>y</a></g>", u"ns:a", u"x"},
        {u"<g><ns:a>x</ns:a><a>y</a></g>", u"a", u"y"},
        {u"<g><a b>z</a b><a>w</a></g>", u"a b", u"z"},
        // A name of closing tags only is never opened.
        {u"<g><//a>q</a></g>", u"/a", u""},
    };
    // Each row gets a reader of its own, so nothing found for one text can carry over to the next.
    for (const Caso& c : casos) {
        TLeitor l = leitorDe(QString::fromUtf16(c.xml));
        EXPECT_EQ(l.rCampo(tcStr, QString::fromUtf16(c.tag)).toString(), QString::fromUtf16(c.valor)) << QString::fromUtf16(c.xml).toStdString();
        // The same row is read through the second lookup, which takes the name as a view; both
        // must give the same value.
        EXPECT_EQ(l.rCampoNome(tcStr, QStringView(c.tag)).toString(), QString::fromUtf16(c.valor)) << QString::fromUtf16(c.xml).toStdString();
    }

    TLeitor l = leitorDe(u"<det><prod><x>1</x></prod></det>"_s);
    EXPECT_EQ(l.rExtrai(1, u"det"_s), l.Arquivo);
    EXPECT_EQ(l.rExtrai(2, u"prod"_s), u"<prod><x>1</x></prod>");
    EXPECT_EQ(l.rCampo(tcInt, u"x"_s).toInt(), 1);
    // Changes Grupo after a field has already been read from it. <x> now begins further on and <y>
    // is new, so a position remembered from the first read would give a wrong value instead of 22.
    l.Grupo.replace(u"<x>1</x>"_s, u"<y>5</y><x>22</x>"_s);
    EXPECT_EQ(l.rCampo(tcInt, u"x"_s).toInt(), 22);
    EXPECT_EQ(l.rCampo(tcInt, u"y"_s).toInt(), 5);
    // The edit touched Grupo alone. The stored level 1 still has the text as extracted, so x is 1
    // again and y, which is absent there, reads as 0.
    l.Grupo = l.Nivel(1);
    EXPECT_EQ(l.rCampo(tcInt, u"x"_s).toInt(), 1);
    EXPECT_EQ(l.rCampo(tcInt, u"y"_s).toInt(), 0);
}

TEST(TLeitor, ConvertsContentByKind)
{
    // The type held by esperado is part of the expectation, because it is compared as well. Rows
    // must therefore be written with the exact type: 5 for an int, qint64(...) for the wide
    // integer, 0.0 for a decimal.
    struct Caso {
        TpcnTipoCampo tipo;
        const char16_t* conteudo;
        QVariant esperado;
    };
    // Integer kinds go by the digits: "-5" gives 5 and "1.234" gives 1234, while a number above
    // 2147483647 does not fit tcInt and gives 0. In decimals the last separator is the decimal
    // one, so "1.234,56" and "1,234.56" are both 1234.56. Date-times keep the clock time as
    // written and leave the "-03:00" offset unapplied. A time alone is placed on 1899-12-30.
    const Caso casos[] = {
        {tcInt, u"-5", 5},
        {tcInt, u"1.234", 1234},
        {tcInt, u"", 0},
        {tcInt, u"99999999999", 0},
        {tcInt64, u"99999999999", qint64(99999999999)},
        {tcDe2, u"1.234,56", 1234.56},
        {tcDe2, u"1,234.56", 1234.56},
        {tcDe2, u"1,5", 1.5},
        {tcDe2, u"abc", 0.0},
        {tcDe10, u"0.1234567891", 0.1234567891},
        {tcDat, u"2024-03-05", relogio(2024, 3, 5)},
        {tcDatCFe, u"20240305", relogio(2024, 3, 5)},
        {tcDatVcto, u"05/03/2024", relogio(2024, 3, 5)},
        {tcDatHor, u"2019-05-10T14:30:00-03:00", relogio(2019, 5, 10, 14, 30)},
        {tcDatHor, u"10/05/2019 14:30:00", relogio(2019, 5, 10, 14, 30)},
        {tcDatHor, u"10/05/201914:30:07", relogio(2019, 5, 10, 14, 30, 7)},
        {tcDatHor, u"2019-05-10T14:30", relogio(2019, 5, 10, 14, 30)},
        {tcDatHor, u"2018-11-04T00:30:00", relogio(2018, 11, 4, 0, 30)}, // a local clock gap: kept as written
        {tcDatHorCFe, u"20240305090703", relogio(2024, 3, 5, 9, 7, 3)},
        {tcHor, u"14:05:09", relogio(1899, 12, 30, 14, 5, 9)},
        {tcHorCFe, u"140509", relogio(1899, 12, 30, 14, 5, 9)},
        {tcDat, u"", QDateTime()},
    };
    for (const Caso& c : casos) {
        const QString conteudo = QString::fromUtf16(c.conteudo);
        SCOPED_TRACE(conteudo.toStdString());
        TLeitor l = leitorDe(u"<g><v>" + conteudo + u"</v></g>");
        const QVariant v = l.rCampo(c.tipo, QStringLiteral("v"));
        // QVariant can find numbers of different types equal, such as 5 and 5.0, so the type is
        // checked on its own before the value.
        EXPECT_EQ(v.metaType(), c.esperado.metaType());
        // Decimals are compared with the small tolerance of EXPECT_DOUBLE_EQ, as parsed text need
        // not match the literal to the last bit. Integers and dates must be exactly equal.
        if (c.esperado.metaType() == QMetaType::fromType<double>())
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble());
        else
            EXPECT_EQ(v, c.esperado);
    }
}

// Covers the cases where the reader raises Erro instead of falling back to a zero or an empty
// value as it does for "abc" in a decimal field.
TEST(TLeitor, UnreadableKindsAndBadDatesRaise)
{
    TLeitor l = leitorDe(QStringLiteral("<g><ativo>true</ativo><d>2019-05-10</d><x>2019-02-30</x></g>"));
    try {
        // The content "true" is readable text, but this kind is refused by the reader. The message
        // carries the tag name in upper case, followed by the content that was found.
        l.rCampo(tcBoolStr, QStringLiteral("ativo"));
        // Reached only when nothing was thrown. FAIL records the failure and leaves the test, and
        // the handler below sees nothing of it.
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Tag <ATIVO> com conteúdo inválido. true");
    }
    // The field is not in the group at all and the call still raises, so this kind cannot be used
    // even for an optional field.
    EXPECT_THROW(l.rCampo(tcNumStr, QStringLiteral("ausente")), Erro);
    EXPECT_THROW(l.rCampo(tcDatHor, QStringLiteral("d")), Erro); // no time
    EXPECT_THROW(l.rCampo(tcDat, QStringLiteral("x")), Erro); // no such day
}

TEST(TLeitor, ReadsAttributesInEitherQuoting)
{
    TLeitor l = leitorDe(QStringLiteral("<nfeProc versao=\"4.00\"><infProt Id=\"ID1\"/></nfeProc>"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")), u"4.00");
    // The name may be given with or without its equals sign; both forms find the same attribute.
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao=")), u"4.00");
    // Blanks around the equals sign and single quotes are both allowed in XML and must not change
    // the value.
    TLeitor s = leitorDe(QStringLiteral("<nfeProc versao = '4.00'/>"));
    EXPECT_EQ(s.rAtributo(QStringLiteral("versao")), u"4.00");
    TLeitor v = leitorDe(QStringLiteral("<nfeProc versao=\"\"/>"));
    EXPECT_EQ(v.rAtributo(QStringLiteral("versao")), u"");
    // An absent attribute compares equal to an empty text, just as the present but empty one above
    // does, so this comparison does not tell the two apart.
    EXPECT_EQ(l.rAtributo(QStringLiteral("ausente")), u"");
    // A name made of blanks must find nothing, although the group does contain blanks.
    EXPECT_EQ(l.rAtributo(QStringLiteral("  ")), u"");

    // With a tag: an attribute found before the tag is searched again from the tag on.
    TLeitor t = leitorDe(QStringLiteral("<a Id=\"A\"><infNFe Id=\"NFe1\" versao=\"4.00\"/></a>"));
    // Without a tag the first Id in Grupo is taken, which is the one of the outer element. Naming
    // the tag, as in the next check, is the way to reach an inner one.
    EXPECT_EQ(t.rAtributo(QStringLiteral("Id")), u"A");
    EXPECT_EQ(t.rAtributo(QStringLiteral("Id"), QStringLiteral("infNFe")), u"NFe1");
    // Escapes are reverted.
    TLeitor e = leitorDe(QStringLiteral("<a x=\"P&amp;G\"/>"));
    EXPECT_EQ(e.rAtributo(QStringLiteral("x")), u"P&G");
}

TEST(TLeitor, CnpjCpfAndGroupStack)
{
    // CNPJ is preferred, and CPF is read only when CNPJ is absent or blank.
    EXPECT_EQ(leitorDe(QStringLiteral("<d><CPF>11144477735</CPF></d>")).rCampoCNPJCPF(), u"11144477735");
    EXPECT_EQ(leitorDe(QStringLiteral("<d><CNPJ>11222333000181</CNPJ><CPF>1</CPF></d>")).rCampoCNPJCPF(),
              u"11222333000181");
    // Three blanks count as no CNPJ at all; otherwise the blank text would be returned and the CPF
    // missed.
    EXPECT_EQ(leitorDe(QStringLiteral("<d><CNPJ>   </CNPJ><CPF>11144477735</CPF></d>")).rCampoCNPJCPF(), u"11144477735");

    TLeitor l = leitorDe(QStringLiteral("<a><b>1</b></a>"));
    l.Grupo = QStringLiteral("outro");
    // Nothing has been stored yet, so restoring falls back to the whole of Arquivo and the text
    // "outro" is lost.
    l.GroupRestore(true);
    EXPECT_EQ(l.Grupo, l.Arquivo);
    l.Grupo = QStringLiteral("guardado");
    // Puts the current Grupo on the stack. One store serves one restore: the first restore below
    // brings back "guardado" and the second finds nothing left.
    l.GroupStore();
    l.Grupo = QStringLiteral("x");
    l.GroupRestore(true);
    EXPECT_EQ(l.Grupo, u"guardado");
    l.Grupo = QStringLiteral("x");
    l.GroupRestore(true); // stack now empty
    EXPECT_EQ(l.Grupo, l.Arquivo);

    // Positions count from 1, and overlapping matches are seen: the last "aa" in "aaaa" starts at
    // the third character. That leaves 0 free to mean not found.
    EXPECT_EQ(TLeitor::PosLast(u"aa", u"aaaa"), 3);
    EXPECT_EQ(TLeitor::PosLast(u">", u"abc"), 0);
}

TEST(TLeitor, HookTakesOverConversion)
{
    // The hook is a global and not a member of the reader, so it applies to every reader. It takes
    // over a field by setting both valor and tratado; when it leaves tratado alone, the reader
    // converts the content itself. The tag arrives in upper case, so "especial" must be compared
    // as "ESPECIAL".
    OnLeitorLerValorCampo = [](TpcnTipoCampo, const QString& tag, const QString& conteudo, QVariant& valor, bool& tratado) {
        if (tag == u"ESPECIAL") {
            // Makes the concatenation a plain QString before it is stored in the QVariant, which
            // the reader hands back as the value.
            valor = QString(conteudo + u'!');
            tratado = true;
        }
    };
    TLeitor l = leitorDe(QStringLiteral("<g><especial>x</especial><n>7</n></g>"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("especial")).toString(), u"x!");
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("n")).toInt(), 7);
    // Takes the global hook away again, since later tests in the same process would otherwise
    // still run through it. The checks above are EXPECT and not ASSERT, so a failed one does not
    // skip this line.
    OnLeitorLerValorCampo = nullptr;
}

TEST(TLeitor, LoadsFilesByTheirEncodingLineByLine)
{
    QTemporaryDir dir;
    // Writes the exact bytes given and returns the path. The QFile is destroyed on return, which
    // closes and flushes it, so the reader opens a complete file. The directory is removed when
    // the test ends.
    auto gravar = [&](const char* nome, const QByteArray& bytes) {
        const QString caminho = dir.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return caminho;
    };
    TLeitor l;
    // The bytes C3 A7 and C3 A3 are "ç" and "ã" in UTF-8. The single line feed becomes CR LF, and
    // the last line gets an ending although the file has none.
    EXPECT_TRUE(l.CarregarArquivo(gravar("utf8.xml", "<a>Ma\xC3\xA7\xC3\xA3</a>\n<b/>")));
    EXPECT_EQ(l.Arquivo, u"<a>Maçã</a>\r\n<b/>\r\n");
    // The byte order mark must not become part of the text, and a line that already ends in CR LF
    // must not get a second ending.
    l.CarregarArquivo(gravar("bom.xml", "\xEF\xBB\xBF<a>\xC3\xA9</a>\r\n"));
    EXPECT_EQ(l.Arquivo, u"<a>é</a>\r\n");
    // E9 opens a three-byte UTF-8 sequence that the following bytes do not complete, so the file
    // is not UTF-8. Read as Windows-1252, E9 is "é" and 80 is "€".
    l.CarregarArquivo(gravar("ansi.xml", "<a>\xE9\x80</a>"));
    EXPECT_EQ(l.Arquivo, u"<a>é€</a>\r\n");
    // A missing file raises, so a caller cannot mistake it for an empty document.
    EXPECT_THROW(l.CarregarArquivo(dir.filePath(QStringLiteral("nao-existe.xml"))), Erro);

    QBuffer b;
    b.setData("<x>\xC3\xA7</x>");
    // The stream has to be open before it is passed on. Unlike the loading by path above, this one
    // leaves the text without an added line ending.
    b.open(QIODevice::ReadOnly);
    l.CarregarArquivo(b);
    EXPECT_EQ(l.Arquivo, u"<x>ç</x>");
}

TEST(TLeitor, ReadsARealAuthorisedDocument)
{
    TLeitor l;
    l.CarregarArquivo(compartilhado() + u"/fixtures/xml/nfe/42210775277525000178550030000266631762885493-procNFe.xml");
    l.Grupo = l.Arquivo;
    ASSERT_FALSE(l.rExtrai(1, QStringLiteral("nfeProc")).isEmpty());
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")), u"4.00");
    // Takes <infNFe> at level 1 although it lies deeper, because that level searches the whole
    // file at any depth. It replaces <nfeProc> as the stored text, so the level 2 groups below are
    // looked up inside it.
    ASSERT_FALSE(l.rExtrai(1, QStringLiteral("infNFe")).isEmpty());
    EXPECT_EQ(l.rAtributo(QStringLiteral("Id")), u"NFe42210775277525000178550030000266631762885493");
    ASSERT_FALSE(l.rExtrai(2, QStringLiteral("ide")).isEmpty());
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 42);
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("natOp")).toString(), u"Compras");
    EXPECT_EQ(l.rCampo(tcDatHor, QStringLiteral("dhEmi")).toDateTime(), relogio(2021, 7, 22, 15, 5, 23));
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cMunFG")).toInt(), 4202404);
    ASSERT_FALSE(l.rExtrai(2, QStringLiteral("emit")).isEmpty());
    EXPECT_EQ(l.rCampoCNPJCPF(), u"75277525000178");
    int itens = 0;
    // The text searched for includes the attribute, such as det nItem="1", and a closing tag never
    // repeats attributes. The name of the closing tag is therefore given separately as "det". The
    // loop stops at the first item number that is not found.
    while (!l.rExtrai(2, QStringLiteral("det nItem=\"") + QString::number(itens + 1) + u'"', QStringLiteral("det"),
                      itens + 1)
                .isEmpty())
        ++itens;
    EXPECT_GT(itens, 0);
}

// --- Round trip ------------------------------------------------------------------------------

namespace {

// Expected values of one item, used both for writing it and for checking it. The Currency amounts
// may have more places than the tcDe2 fields keep, so the checks round them to two places first.
struct Item {
    QString codigo, descricao, ncm, cfop, unidade, gtin;
    double quantidade; // four places
    double valorUnitario; // ten places
    Currency valorProduto;
    Currency baseIcms;
    double aliquota;
    Currency valorIcms;
    int cst;
};

// Depends on n alone, so the writing loop and the reading loop can each build the same item
// without sharing a list. Item 1, for example, has code P00001, quantity 1.75 and unit price
// 4.1234567891.
Item itemDeTeste(int n)
{
    Item i;
    i.codigo = QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0'));
    // Holds each character that needs escaping in XML, together with an accented letter and "º",
    // which the writer's filter changes.
    i.descricao = QStringLiteral("Produto nº %1 & cia <teste> \"quoted\" d'água").arg(n);
    // Pads the number to four digits, so the code has eight in all, the maximum passed to the
    // writer for NCM: item 7 gives 22020007.
    i.ncm = QStringLiteral("2202%1").arg(n % 10000, 4, 10, QLatin1Char('0'));
    i.cfop = QStringLiteral("5102");
    i.unidade = QStringLiteral("UN");
    i.gtin = n % 3 == 0 ? QStringLiteral("SEM GTIN") : QStringLiteral("7891000315507");
    // Steps of a quarter are exact in binary and need two decimal places at most, so the four
    // places of tcDe4 lose nothing.
    i.quantidade = 1.5 + n * 0.25;
    i.valorUnitario = 3.1234567891 + n;
    i.valorProduto = Currency::fromRaw(12345 + n * 1000);
    // Odd items have no tax base, in line with the cst of 40 they get below; even items have cst 0
    // and an amount. The optional fields are thus tried both with a value and with zero.
    i.baseIcms = Currency::fromRaw(n % 2 ? 0 : 100000 + n);
    i.aliquota = 18.0;
    i.valorIcms = Currency::fromRaw(18000 + n);
    i.cst = n % 2 ? 40 : 0;
    return i;
}

} // namespace

TEST(TLeitor, ReadsBackEveryFieldTheWriterWrote)
{
    const int kItens = 60;
    const QDateTime emissao(QDate(2024, 3, 5), QTime(9, 7, 3), Qt::UTC);
    TGerador g;
    g.wTexto(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // wGrupo takes the name together with its attributes and opens the group; a name with a
    // leading slash closes it. The test closes groups in the reverse order of opening.
    g.wGrupo(u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo(u"infNFe versao=\"4.00\" Id=\"NFe35240311222333000181650010000001231000001234\"");
    g.wGrupo(u"ide", u"B01");
    g.wCampo(tcInt, u"B02", u"cUF", 2, 2, 1, 35);
    g.wCampo(tcStr, u"B04", u"natOp", 1, 60, 1, u"VENDA AO CONSUMIDOR");
    g.wCampo(tcInt, u"B07", u"serie", 1, 3, 1, 1);
    g.wCampo(tcInt, u"B08", u"nNF", 1, 9, 1, 123);
    g.wCampo(tcDatHor, u"B09", u"dhEmi", 19, 19, 1, emissao);
    // A null date in an optional field. It must cause no alert in the writer, and it reads back as
    // a null date further down.
    g.wCampo(tcDat, u"B10", u"dSaiEnt", 10, 10, 0, QDate());
    g.wCampo(tcInt, u"B12", u"cMunFG", 7, 7, 1, 3550308);
    g.wGrupo(u"/ide");
    g.wGrupo(u"emit", u"C01");
    // Given with punctuation; it reads back as the fourteen bare digits.
    g.wCampoCNPJCPF(u"C02", u"C02a", u"11.222.333/0001-81");
    g.wCampo(tcStr, u"C03", u"xNome", 2, 60, 1, u"Mercadinho São João & Filhos");
    g.wGrupo(u"enderEmit", u"C05");
    g.wCampo(tcStr, u"C06", u"xLgr", 2, 60, 1, u"Rua   das Flores");
    g.wCampo(tcStr, u"C07", u"nro", 1, 60, 1, u"100");
    g.wGrupo(u"/enderEmit");
    g.wCampo(tcStr, u"C17", u"IE", 2, 14, 1, u"ISENTO");
    g.wGrupo(u"/emit");
    for (int n = 1; n <= kItens; ++n) {
        const Item it = itemDeTeste(n);
        g.wGrupo(QString(u"det nItem=\"" + QString::number(n) + u'"'), u"H01");
        g.wGrupo(u"prod", u"I01");
        g.wCampo(tcStr, u"I02", u"cProd", 1, 60, 1, it.codigo);
        g.wCampo(tcStr, u"I03", u"cEAN", 0, 14, 1, it.gtin);
        g.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1, it.descricao);
        g.wCampo(tcStr, u"I05", u"NCM", 2, 8, 1, it.ncm);
        g.wCampo(tcEsp, u"I08", u"CFOP", 4, 4, 1, it.cfop);
        g.wCampo(tcStr, u"I09", u"uCom", 1, 6, 1, it.unidade);
        g.wCampo(tcDe4, u"I10", u"qCom", 1, 15, 1, it.quantidade);
        g.wCampo(tcDe10, u"I10a", u"vUnCom", 1, 21, 1, it.valorUnitario);
        g.wCampo(tcDe2, u"I11", u"vProd", 1, 15, 1, it.valorProduto);
        g.wCampo(tcDe2, u"I17", u"vDesc", 1, 15, 0, Currency());
        g.wCampo(tcInt, u"I17b", u"indTot", 1, 1, 1, 1);
        g.wGrupo(u"/prod");
        g.wGrupo(u"imposto", u"M01");
        g.wGrupo(u"ICMS", u"N01");
        // The name of this group depends on the item, so the closing call below has to repeat the
        // same condition for the tags to match.
        g.wGrupo(QStringView(it.cst == 0 ? u"ICMS00" : u"ICMS40"), u"N02");
        g.wCampo(tcInt, u"N11", u"orig", 1, 1, 1, 0);
        g.wCampo(tcStr, u"N12", u"CST", 2, 2, 1, it.cst == 0 ? u"00" : u"40");
        g.wCampo(tcDe2, u"N15", u"vBC", 1, 15, 0, it.baseIcms);
        // Items with cst 40 pass zero here and in the next field, although itemDeTeste gives them
        // a rate and an amount. The checks further down expect zero for them too.
        g.wCampo(tcDe4, u"N16", u"pICMS", 1, 7, 0, it.cst == 0 ? it.aliquota : 0.0);
        g.wCampo(tcDe2, u"N17", u"vICMS", 1, 15, 0, it.cst == 0 ? it.valorIcms : Currency());
        g.wGrupo(QStringView(it.cst == 0 ? u"/ICMS00" : u"/ICMS40"));
        g.wGrupo(u"/ICMS");
        g.wGrupo(u"/imposto");
        g.wGrupo(u"/det");
    }
    g.wGrupo(u"infAdic", u"Z01");
    g.wCampo(tcStr, u"Z03", u"infCpl", 1, 5000, 0, u"Obrigado pela preferência");
    g.wGrupo(u"/infAdic");
    g.wGrupo(u"/infNFe");
    g.wGrupo(u"/NFe");
    // An alert means that the writer objected to one of the values, and then comparing what is
    // read back would prove little. The failure message lists the alerts.
    ASSERT_TRUE(g.ListaDeAlertas.isEmpty()) << g.ListaDeAlertas.join(u'\n').toStdString();

    TLeitor l;
    QBuffer b;
    // The text passes through UTF-8 bytes and the stream loader, so encoding and decoding are part
    // of the round trip.
    b.setData(g.ArquivoFormatoXML.toUtf8());
    b.open(QIODevice::ReadOnly);
    l.CarregarArquivo(b);
    ASSERT_FALSE(l.rExtrai(1, QStringLiteral("infNFe")).isEmpty());
    EXPECT_EQ(l.rAtributo(QStringLiteral("Id")), u"NFe35240311222333000181650010000001231000001234");
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")), u"4.00");
    ASSERT_FALSE(l.rExtrai(2, QStringLiteral("ide")).isEmpty());
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 35);
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("natOp")).toString(), u"VENDA AO CONSUMIDOR");
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("serie")).toInt(), 1);
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("nNF")).toInt(), 123);
    EXPECT_EQ(l.rCampo(tcDatHor, QStringLiteral("dhEmi")).toDateTime(), emissao);
    EXPECT_TRUE(l.rCampo(tcDat, QStringLiteral("dSaiEnt")).toDateTime().isNull());
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cMunFG")).toInt(), 3550308);
    ASSERT_FALSE(l.rExtrai(2, QStringLiteral("emit")).isEmpty());
    EXPECT_EQ(l.rCampoCNPJCPF(), u"11222333000181");
    // The writer's filter took the accents and the repeated blanks away; escapes come back.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xNome"), QStringLiteral("enderEmit")).toString(),
              u"Mercadinho Sao Joao & Filhos");
    // <IE> comes after the nested address group. The stop tag used for xNome above must not be
    // given here, or the search would end before reaching it.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("IE")).toString(), u"ISENTO");
    ASSERT_FALSE(l.rExtrai(3, QStringLiteral("enderEmit")).isEmpty());
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xLgr")).toString(), u"Rua das Flores");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("nro")).toString(), u"100");

    int n = 0;
    while (true) {
        // Level 2 is searched inside the stored <infNFe> each time, so the deeper extractions of
        // the previous pass do not disturb the count. Occurrence n + 1 is tried first and n rises
        // only after a hit.
        const QString det = l.rExtrai(2, QStringLiteral("det"), {}, n + 1);
        if (det.isEmpty()) break;
        ++n;
        SCOPED_TRACE(n);
        const Item it = itemDeTeste(n);
        // Ties the position of an element to the number written in it, so a skipped or repeated
        // element shows up at once.
        EXPECT_TRUE(det.startsWith(u"<det nItem=\"" + QString::number(n) + u"\">"));
        ASSERT_FALSE(l.rExtrai(3, QStringLiteral("prod")).isEmpty());
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("cProd")).toString(), it.codigo);
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("cEAN")).toString(), it.gtin);
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xProd")).toString(),
                  // "º" is not a letter of the filter: it becomes a blank, then blanks collapse.
                  QStringLiteral("Produto n %1 & cia <teste> \"quoted\" d'agua").arg(n));
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("NCM")).toString(), it.ncm);
        EXPECT_EQ(l.rCampo(tcEsp, QStringLiteral("CFOP")).toString(), it.cfop);
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("uCom")).toString(), it.unidade);
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe4, QStringLiteral("qCom")).toDouble(), it.quantidade);
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe10, QStringLiteral("vUnCom")).toDouble(), it.valorUnitario);
        // The field holds two places only, so the original amount is rounded in the same way.
        // Turning the double back into Currency allows an exact comparison.
        EXPECT_EQ(Currency::fromDouble(l.rCampo(tcDe2, QStringLiteral("vProd")).toDouble()),
                  SimpleRoundTo(it.valorProduto, 2));
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, QStringLiteral("vDesc")).toDouble(), 0.0);
        EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("indTot")).toInt(), 1);
        // <imposto> is a sibling of <prod>. It can still be found although Grupo is now <prod>,
        // because level 3 searches the <det> stored at level 2.
        ASSERT_FALSE(l.rExtrai(3, QStringLiteral("imposto")).isEmpty());
        ASSERT_FALSE(l.rExtrai(4, QStringLiteral("ICMS")).isEmpty());
        EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("orig")).toInt(), 0);
        // Read as text, since a numeric kind would turn "00" into 0.
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("CST")).toString(), it.cst == 0 ? u"00" : u"40");
        EXPECT_EQ(Currency::fromDouble(l.rCampo(tcDe2, QStringLiteral("vBC")).toDouble()),
                  SimpleRoundTo(it.baseIcms, 2));
        EXPECT_DOUBLE_EQ(l.rCampo(tcDe4, QStringLiteral("pICMS")).toDouble(), it.cst == 0 ? 18.0 : 0.0);
        EXPECT_EQ(Currency::fromDouble(l.rCampo(tcDe2, QStringLiteral("vICMS")).toDouble()),
                  it.cst == 0 ? SimpleRoundTo(it.valorIcms, 2) : Currency());
    }
    // Without this check a loop that ended early, or never found an item, would pass.
    EXPECT_EQ(n, kItens);
    // The last search of the loop found nothing and left Grupo empty, so the whole document is put
    // back before the closing field is read.
    l.Grupo = l.Arquivo;
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("infCpl")).toString(), u"Obrigado pela preferencia");
}
