// The shared helper routines: formatters, masks, tax letters, text fixes, ZIP, daily log.
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/textcodec.h"
#include "db/dataset.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace quorel;
using namespace quorel::rotinas;

namespace {

// One input and the text expected from it, both UTF-8, so accented cases can be written directly
// in the source.
struct CasoRotina {
    const char* entrada;
    const char* esperado;
};

// Runs one text function over a table of cases. The function arrives as std::function, so a plain
// routine and a lambda that fixes extra arguments both fit. EXPECT keeps going after a mismatch,
// and the name and input in the message tell which row failed.
void conferir(const char* nome, const std::function<QString(const QString&)>& f, std::initializer_list<CasoRotina> casos)
{
    for (const CasoRotina& c : casos)
        EXPECT_EQ(f(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << nome << "(\"" << c.entrada << "\")";
}

} // namespace

TEST(Rotinas, MascarasFixasMostramPosicoesVaziasComSublinhado)
{
    // Punctuation in the input is dropped before the mask is filled, so formatted text comes back
    // unchanged. Positions without a digit show "_", as in "123" giving "123.___.___-__", and
    // digits beyond the eleventh are cut.
    conferir("FormataCPF", FormataCPF,
             {{"12345678909", "123.456.789-09"}, {"123.456.789-09", "123.456.789-09"}, {"123", "123.___.___-__"}, {"123456789091234", "123.456.789-09"}});
    conferir("FormataCnpj", FormataCnpj,
             {{"11222333000181", "11.222.333/0001-81"}, {"11.222.333/0001-81", "11.222.333/0001-81"}, {"1122", "11.22_.___/____-__"}});
    conferir("FormataTelefone", FormataTelefone,
             {{"4733334444", "(47)3333-4444"}, {"(47)3333-4444", "(47)3333-4444"}, {"47", "(47)____-____"}});
    conferir("FormataCelular", FormataCelular,
             {{"47999998888", "(47)99999-8888"}, {"(47)99999-8888", "(47)99999-8888"}});
}

TEST(Rotinas, FormatMaskTextLeOCaractereEmBrancoDaMascara)
{
    // The mask has three fields split by ";": the pattern, whether the input carries the literals,
    // and the character for blanks. Here "12" fills two of the five positions and "*" stands in
    // the other three, around the literal hyphen.
    EXPECT_EQ(FormatMaskText(QStringLiteral("000\\-00;0;*"), QStringLiteral("12")), QStringLiteral("12*-**"));
    // With the save-literals field set, the input carries the literals.
    EXPECT_EQ(FormatMaskText(QStringLiteral("000\\-00;1;_"), QStringLiteral("123-45")), QStringLiteral("123-45"));
}

TEST(Rotinas, LetrasDeTributacaoPorCstECsosn)
{
    // The last two digits decide the letter: "260" gives F just as "060" does. Codes too short to
    // have three digits, the empty one included, end in T.
    const std::initializer_list<std::pair<const char*, char>> cst = {
        {"000", 'T'},
        {"010", 'T'},
        {"020", 'T'},
        {"030", 'I'},
        {"040", 'I'},
        {"041", 'N'},
        {"050", 'T'},
        {"051", 'T'},
        {"060", 'F'},
        {"070", 'T'},
        {"090", 'T'},
        {"260", 'F'},
        {"5", 'T'},
        {"", 'T'},
    };
    for (const auto& [codigo, letra] : cst)
        EXPECT_EQ(CstToTributacao(QString::fromLatin1(codigo)), QChar::fromLatin1(letra)) << codigo;
    const std::initializer_list<std::pair<const char*, char>> csosn = {
        {"101", 'T'},
        {"102", 'T'},
        {"103", 'T'},
        {"201", 'T'},
        {"202", 'T'},
        {"300", 'I'},
        {"400", 'N'},
        {"500", 'F'},
        {"900", 'T'},
    };
    for (const auto& [codigo, letra] : csosn)
        EXPECT_EQ(CsosnToTributacao(QString::fromLatin1(codigo)), QChar::fromLatin1(letra)) << codigo;
}

TEST(Rotinas, FormatadoresDeDigitacao)
{
    // These formatters follow the typing, so partial input must look right too. The CNPJ separator
    // waits for the next digit ("11" stays, "112" becomes "11.2"), while the CPF one comes as soon
    // as its group is full ("123" becomes "123.").
    conferir("FormatarCNPJ", FormatarCNPJ,
             {{"11", "11"}, {"112", "11.2"}, {"11222", "11.222"}, {"112223", "11.222.3"}, {"112223330", "11.222.333/0"}, {"11222333000181", "11.222.333/0001-81"}, {"11.222.333/0001-81", "11.222.333/0001-81"}});
    conferir("FormatarCPF", FormatarCPF,
             {{"12", "12"}, {"123", "123."}, {"12345", "123.45"}, {"123456", "123.456."}, {"123456789", "123.456.789-"}, {"12345678909", "123.456.789-09"}});
    // The hyphen appears from the sixth digit on; nine digits are too many for a CEP and come back
    // untouched.
    conferir("FormatarCEP", FormatarCEP, {{"89010", "89010"}, {"890100", "89010-0"}, {"89010-000", "89010-000"}, {"890100001", "890100001"}});
    conferir("FormatarCNAE", FormatarCNAE, {{"4711302", "4711-3/02"}, {"4711-3/02", "4711-3/02"}});
    // Missing digits turn into blanks while the separators keep their places: "03001" gives
    // "03.001." and two blanks.
    conferir("FormatarCEST", FormatarCEST, {{"0300100", "03.001.00"}, {"03001", "03.001.  "}});
    conferir("FormatarNCM", FormatarNCM, {{"22030000", "22.03.00.0.0"}, {"2203000", "22.03.00.0"}, {"2203", "22.03.  . . "}});
    // The length picks the layout: seven digits split 3-4, eight split 4-4, ten and eleven start
    // with the area code in parentheses. Other short lengths put the hyphen after the fifth digit
    // or at the end.
    conferir("FormatarFone", FormatarFone,
             {{"3333444", "333-3444"}, {"33334444", "3333-4444"}, {"4733334444", "(47)3333-4444"}, {"47999998888", "(47)99999-8888"}, {"123456", "12345-6"}, {"123", "123-"}});
    // Eleven digits take the CPF layout and fourteen the CNPJ one; fifteen are grouped 3.3.3/4-2.
    // Thirteen match no layout, so they get one blank on the right and no punctuation.
    conferir("FormatarCNPJCPF", FormatarCNPJCPF,
             {{"12345678909", "123.456.789-09"}, {"11222333000181", "11.222.333/0001-81"}, {"112223330001812", "112.223.330/0018-12"}, {"1122233300018", "1122233300018 "}, {"12", "12            "}});
    // Lengths between two layouts are filled with blanks up to the next one: three digits grow to
    // eight, nine digits to eleven.
    conferir("FormatarTCCC", FormatarTCCC,
             {{"12345678", "12345-678"}, {"12345678901", "123.456.789-01"}, {"11222333000181", "11.222.333/0001-81"}, {"123456789012345", "123.456.789/0123-45"}, {"123", "123     "}, {"123456789", "123456789  "}});
}

TEST(Rotinas, InscricaoEstadualPorEstado)
{
    struct C {
        const char* ie;
        const char* uf;
        const char* esperado;
    };
    // Each state has its own grouping. The rows also fix the odd lengths: nine digits for SP stop
    // after the third dot, twenty for SC are cut to the thirteen its mask holds, and the unknown
    // state XX yields just the first four.
    for (const C& c : std::initializer_list<C> {
             {"110042490114", "SP", "110.042.490.114"},
             {"110042490", "SP", "110.042.490."},
             {"13000000001", "MT", "1300000000-1"},
             {"159999995", "PA", "15-999999-5"},
             {"0623079040081", "MG", "062.307.904/0081"},
             {"12345678", "BA", "123456-78"},
             {"0100482300112", "AC", "01.004.823/001-12"},
             {"123456789", "XX", "1234"},
             {"12345678901234567890", "SC", "123.456.7890123"},
         })
        EXPECT_EQ(FormatarInscEstadual(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf)), QString::fromLatin1(c.esperado))
            << c.uf << " " << c.ie;
}

TEST(Rotinas, TextoENumerosSimples)
{
    // The width is a minimum: text already longer than it is returned whole, not cut.
    EXPECT_EQ(ZeroEsquerda(QStringLiteral("123"), 2), QStringLiteral("123"));
    EXPECT_EQ(ZeroEsquerda(QStringLiteral("123"), 5), QStringLiteral("00123"));
    EXPECT_EQ(SomenteNumero(QStringLiteral("a1-2.3/4 ")), QStringLiteral("1234"));
    // The column is half of the free space, rounded down: (10 - 3) / 2 = 3. Text wider than the
    // line gives a negative column, (10 - 12) / 2 = -1, which callers have to expect.
    EXPECT_EQ(ColPrintCenter(QStringLiteral("ABC"), 10), 3);
    EXPECT_EQ(ColPrintCenter(QStringLiteral("ABCDEFGHIJKL"), 10), -1);
    // Unlike ZeroEsquerda, this one forces the exact width, cutting longer text as well as filling
    // shorter text on the right.
    EXPECT_EQ(PreencherDir(QStringLiteral("ABCDEF"), u'*', 4), QStringLiteral("ABCD"));
    EXPECT_EQ(PreencherDir(QStringLiteral("AB"), u'0', 4), QStringLiteral("AB00"));
    EXPECT_EQ(RemoveChar(QStringLiteral("1.234.5"), u'.'), QStringLiteral("12345"));
    // Without a second argument the parentheses, the blank and the hyphen all go, leaving the
    // digits.
    EXPECT_EQ(RemoveChar(QStringLiteral("(47) 3333-4444")), QStringLiteral("4733334444"));
    // The raw value counts ten-thousandths, so 12345678 is 1234.5678 and rounds to 1.234,57.
    EXPECT_EQ(FormatFloatV(Currency::fromRaw(12345678)), QStringLiteral("1.234,57"));
    EXPECT_EQ(FormatFloatV(-0.5), QStringLiteral("-0,50"));
    // The double nearest to 1.005 lies slightly below it, so rounding the bare binary value would
    // give 1,00. The expected 1,01 follows the decimal number as written.
    EXPECT_EQ(FormatFloatV(1.005), QStringLiteral("1,01"));
    EXPECT_EQ(FormatFloatV(1234567.0), QStringLiteral("1.234.567,00"));

    // True puts the blanks on the left, false on the right; text beyond the width is kept whole.
    EXPECT_EQ(TDados::Alinha(QStringLiteral("ABC"), 5, true), QStringLiteral("  ABC"));
    EXPECT_EQ(TDados::Alinha(QStringLiteral("ABC"), 5, false), QStringLiteral("ABC  "));
    EXPECT_EQ(TDados::Alinha(QStringLiteral("ABCDEF"), 5, true), QStringLiteral("ABCDEF"));
    EXPECT_EQ(TDados::Spaces(3), QStringLiteral("   "));
    // Empty text passes as a number. A caller that needs at least one digit must test for that
    // itself; signs and decimal commas are refused.
    EXPECT_TRUE(TDados::EhNumero(QString()));
    EXPECT_TRUE(TDados::EhNumero(QStringLiteral("0123")));
    EXPECT_FALSE(TDados::EhNumero(QStringLiteral("12,3")));
    EXPECT_FALSE(TDados::EhNumero(QStringLiteral("-1")));
    EXPECT_EQ(TDados::iff(true, 1, 2), 1);
    EXPECT_EQ(TDados::iff(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}

TEST(Rotinas, TruncarCortaSemArredondar)
{
    struct C {
        int casas;
        const char* valor;
        const char* esperado;
    };
    // From one to four places are honoured; 0 and 5 behave as 2, so 1.999 gives 1.9900 for both.
    // Negative values are cut towards zero: -1.999 becomes -1.9900, not -2.
    for (const C& c : std::initializer_list<C> {{2, "1.999", "1.9900"}, {5, "1.999", "1.9900"}, {0, "1.999", "1.9900"}, {1, "1.99", "1.9000"}, {3, "2.3459", "2.3450"}, {4, "2.3459", "2.3459"}, {2, "-1.999", "-1.9900"}}) {
        const Currency v = *Currency::parse(QString::fromLatin1(c.valor));
        EXPECT_EQ(TDados::Truncar(c.casas, v).toString(4), QString::fromLatin1(c.esperado)) << c.casas << " " << c.valor;
    }
    EXPECT_DOUBLE_EQ(TDados::Truncar(2, 1.999), 1.99);
    // In doubles 0.7 * 3 is 2.0999999999999996, and a bare cut at three places would give 2.099.
    // The result has to be 2.1.
    EXPECT_DOUBLE_EQ(TDados::Truncar(3, 0.7 * 3), 2.1);
    // A value too large to handle and NaN both give zero instead of an error.
    EXPECT_DOUBLE_EQ(TDados::Truncar(4, 1e300), 0.0);
    EXPECT_DOUBLE_EQ(TDados::Truncar(2, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(Rotinas, DatasEmSql)
{
    // The literal is month first and brings its own quotes, so the caller must not add any: 5
    // March 2024 is '03/05/2024'.
    EXPECT_EQ(DataToSQL(QDate(2024, 3, 5)), QStringLiteral("'03/05/2024'"));
    EXPECT_EQ(DataHoraToSQL(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("'03/05/2024 14:07:09'"));
    // Two dates count as missing: the null QDate and 30 December 1899, day zero of Delphi dates.
    // Qt considers the second one valid, so a check with isValid() alone would let it through.
    for (const QDate& zero : {QDate(), QDate(1899, 12, 30)}) {
        try {
            DataToSQL(zero);
            ADD_FAILURE() << "a missing date must be refused";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Erro, data não informada"));
        }
    }
}

TEST(Rotinas, AcentosECodificacaoCorrigida)
{
    EXPECT_EQ(NoAccent(QStringLiteral("AÇÃO Ótima à vírgula ü ñ")), QStringLiteral("ACAO Otima a virgula u n"));
    // A character with no plain equivalent turns into "?", while the ordinal signs become ordinary
    // letters.
    EXPECT_EQ(NoAccent(QStringLiteral("€ 5")), QStringLiteral("? 5"));
    EXPECT_EQ(NoAccent(QStringLiteral("ª º")), QStringLiteral("a o"));

    // The damaged inputs are UTF-8 read as a single-byte code page, where one accented letter
    // shows up as "Ã" plus another character. The second byte of "í" is an invisible soft hyphen,
    // hence the escape. Text is also trimmed and put in upper case, and a slash with its blanks
    // becomes a hyphen. A genuine "ã", as in "Pão", must survive.
    conferir("CorrigeCodificacao", [](const QString& t) { return CorrigeCodificacao(t, false); },
             {{"  tinta / parede ", "TINTA-PAREDE"},
              {"JOSÃ©", "JOSÉ"},
              {"MÃ\u00ADDIA", "MÍDIA"},
              {"CAMINHÃ³ES", "CAMINHÓES"},
              {"JOSÃ?", "JOSÉ"},
              {"maçã / verde", "MAÇÃ-VERDE"},
              // A plain A before a hyphen is part of the name, not a damaged letter.
              {"coca-cola", "COCA-COLA"},
              {"Pão de açúcar", "PÃO DE AÇÚCAR"}});
    // With true the accents are removed as well, after the repair: "JOSÃ©" becomes "JOSÉ" and then
    // "JOSE".
    EXPECT_EQ(CorrigeCodificacao(QStringLiteral("Pão de açúcar / JOSÃ©"), true), QStringLiteral("PAO DE ACUCAR-JOSE"));
}

namespace {
// Builds an archive from name and content pairs, in the order given; a name ending in "/" becomes
// a folder entry and its content is ignored. The ASSERT macros return from this helper alone, so
// the calling test is marked as failed but keeps running.
void criarZip(const QString& caminho, const QList<std::pair<QByteArray, QByteArray>>& entradas)
{
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : entradas) {
        if (nome.endsWith('/')) {
            ASSERT_GE(zip_dir_add(z, nome.constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // libzip reads the buffer at close time: keep a copy alive until then.
        auto* copia = static_cast<char*>(malloc(static_cast<size_t>(dados.size()) + 1));
        // The extra byte in the allocation keeps it from being zero for an empty entry, where
        // malloc may return null.
        memcpy(copia, dados.constData(), static_cast<size_t>(dados.size()));
        // The final 1 hands the buffer to libzip, which frees it when done; freeing it here too
        // would be a double free.
        zip_source_t* s = zip_source_buffer(z, copia, static_cast<zip_uint64_t>(dados.size()), 1);
        ASSERT_NE(s, nullptr);
        ASSERT_GE(zip_file_add(z, nome.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0);
    }
    // The archive is written to disk at this point, so write errors surface here and not in the
    // calls that add entries.
    ASSERT_EQ(zip_close(z), 0);
}

// A file that cannot be opened yields a marker text, so a missing file is not mistaken for an
// empty one.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
} // namespace

TEST(Rotinas, ZipExtraiTodasAsEntradasComSubpastas)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("xmls.zip"));
    // The single different byte pins a position: content that was shifted or filled with the wrong
    // block would not compare equal.
    QByteArray grande(300000, 'x');
    grande[1234] = 'y';
    criarZip(zip, {{"nota.xml", "<NFe/>"}, {"Schemas/", {}}, {"Schemas/leiaute.xsd", "<xs:schema/>"}, {"acentuação.txt", "ção"}, {"grande.bin", grande}});
    // Neither "saida" nor "nova" exists yet, so extraction has to create both levels.
    const QString destino = dir.filePath(QStringLiteral("saida/nova"));
    EXPECT_TRUE(ZipFileDecompress(zip, destino));
    EXPECT_EQ(ler(destino + QStringLiteral("/nota.xml")), QByteArray("<NFe/>"));
    EXPECT_EQ(ler(destino + QStringLiteral("/Schemas/leiaute.xsd")), QByteArray("<xs:schema/>"));
    EXPECT_EQ(ler(destino + QStringLiteral("/acentuação.txt")), QByteArray("ção"));
    EXPECT_EQ(ler(destino + QStringLiteral("/grande.bin")), grande);
}

TEST(Rotinas, ZipAusenteDanificadoOuComCaminhoParaForaRecusa)
{
    QTemporaryDir dir;
    const QString ausente = dir.filePath(QStringLiteral("nao.zip"));
    try {
        ZipFileDecompress(ausente, dir.path());
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não encontrei: ") + ausente);
    }

    const QString lixo = dir.filePath(QStringLiteral("lixo.zip"));
    {
        // The inner block closes the file, which flushes the text to disk before the archive is
        // opened for reading.
        QFile f(lixo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto nao e um zip");
    }
    EXPECT_THROW(ZipFileDecompress(lixo, dir.filePath(QStringLiteral("a"))), Erro);

    const QString malicioso = dir.filePath(QStringLiteral("mau.zip"));
    // The acceptable entry comes first on purpose: code that wrote each file while still checking
    // names would leave ok.txt behind. From the folder b/c the second name resolves to b/fora.txt,
    // the path tested below.
    criarZip(malicioso, {{"ok.txt", "1"}, {"../fora.txt", "2"}});
    const QString destino = dir.filePath(QStringLiteral("b/c"));
    EXPECT_THROW(ZipFileDecompress(malicioso, destino), Erro);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b/fora.txt"))));
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/ok.txt"))) << "nothing is written before every name is checked";
}

// An archive of some 70 KB whose member inflates to 70 MB: refused by its declared size, with
// the failure's own type, before anything lands in the folder.
TEST(Rotinas, ZipQueInflaAlemDoLimiteERecusadoSemDeixarArquivos)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("bomba.zip"));
    // The big member is 73,400,320 bytes against a limit of 67,108,864. The small one precedes it,
    // so a partial extraction would show as a leftover nota.xml.
    criarZip(zip, {{"nota.xml", "<NFe/>"}, {"enorme.xml", QByteArray(70 * 1024 * 1024, ' ')}});
    // Proves that the file itself is small, so the refusal comes from the expanded size and not
    // from the size on disk.
    EXPECT_LT(QFileInfo(zip).size(), 1024 * 1024);
    const QString destino = dir.filePath(QStringLiteral("saida"));
    try {
        ZipFileDecompress(zip, destino);
        ADD_FAILURE() << "o membro de 70 MB foi extraído";
    } catch (const ErroLimiteDescompactacao& e) {
        // The limit travels in the exception as a byte count, while the message gives it in MB and
        // names both the member and the archive.
        EXPECT_EQ(e.limite(), 64 * 1024 * 1024);
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo compactado grande demais: enorme.xml em %1 passaria de 64 MB "
                                               "descompactado; nada foi extraído")
                                    .arg(zip));
    }
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/nota.xml")));
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/enorme.xml")));
}

TEST(Rotinas, LogDiarioAcrescentaLinhasNoArquivoDoDia)
{
    QTemporaryDir dir;
    // The home folder is shared state and the log path hangs from it, so it has to be set before
    // the first line is logged.
    Home::definir(dir.path());
    TLog::instancia().Logar(QStringLiteral("primeira ação"));
    TLog::instancia().Logar(QStringLiteral("segunda"));
    const QDate hoje = QDate::currentDate();
    // Day and month take two digits with a leading zero: 5 March 2024 gives "05 _ 03 _
    // 2024_LOG.Txt".
    const QString esperado = dir.path() + QStringLiteral("/Log/")
        + QStringLiteral("%1 _ %2 _ %3_LOG.Txt").arg(hoje.day(), 2, 10, QChar(u'0')).arg(hoje.month(), 2, 10, QChar(u'0')).arg(hoje.year());
    EXPECT_EQ(QDir::cleanPath(TLog::arquivo()), QDir::cleanPath(esperado));
    // The log is stored in the ANSI code page with CRLF endings, so it is decoded before the
    // accents are compared. The split skips the empty piece after the last line ending.
    const QStringList linhas = deAnsi(ler(esperado)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    static const QRegularExpression formato(QStringLiteral("^#>_ \\d\\d:\\d\\d:\\d\\d\\|primeira ação$"));
    EXPECT_TRUE(formato.match(linhas[0]).hasMatch()) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("|segunda")));

    // A log folder that cannot be created is reported.
    QFile bloqueio(dir.filePath(QStringLiteral("home-arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // The home now points at a regular file, under which no Log folder can be created.
    Home::definir(bloqueio.fileName());
    EXPECT_THROW(TLog::instancia().Logar(QStringLiteral("x")), Erro);
    // The temporary folder is deleted when this test ends, so the shared home is moved to a folder
    // that still exists for whatever runs next.
    Home::definir(QDir::tempPath());
}

TEST(Rotinas, GuidNovoACadaChamada)
{
    const QString a = TUtil::instancia().GetGUID();
    const QString b = TUtil::instancia().GetGUID();
    // The form is braces around upper-case hexadecimal groups of 8-4-4-4-12; lower-case digits
    // would fail.
    static const QRegularExpression forma(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(forma.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(RotinasBanco, GetMaximoEAtualizarTabela)
{
    teste::BancoTeste banco;
    Conexao& c = banco.conexao();
    TDB& db = TDB::instancia();
    // The result is the highest code plus one, that is, the next one to use; a table without rows
    // gives 1.
    EXPECT_EQ(db.GetMaximo(c, QStringLiteral("PRODUTO_GRADE"), QStringLiteral("CODIGO")), 1);
    // Codes 3 and 8 go to product 1 and code 20 to product 2, so the filtered and unfiltered
    // maximum differ.
    for (int i : {3, 8, 20})
        c.executar(QStringLiteral("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO) VALUES (?, ?)"), {i, i < 10 ? 1 : 2});
    EXPECT_EQ(db.GetMaximo(c, QStringLiteral("PRODUTO_GRADE"), QStringLiteral("CODIGO")), 21);
    // The table name is accepted in lower case with blanks around it. Among the rows of product 1
    // the highest code is 8, hence 9; the filter value is bound as a parameter.
    EXPECT_EQ(db.GetMaximo(c, QStringLiteral(" produto_grade "), QStringLiteral("CODIGO"), QStringLiteral("FK_PRODUTO = ?"), {1}), 9);
    // Names are put into the SQL text and cannot be bound, so a blank one or one that is not a
    // plain identifier is refused with the same message before anything runs.
    for (const auto& [tabela, campo] : {std::pair {" ", "CODIGO"}, std::pair {"PRODUTO_GRADE", ""},
                                        std::pair {"PRODUTO_GRADE; DROP TABLE X", "CODIGO"}}) {
        try {
            db.GetMaximo(c, QString::fromLatin1(tabela), QString::fromLatin1(campo));
            ADD_FAILURE() << tabela;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Erro com a função Máximo, paramentros informados."));
        }
    }
    try {
        // A well-formed name passes that check and fails in the database instead, which is
        // reported with a different prefix.
        db.GetMaximo(c, QStringLiteral("NAO_EXISTE"), QStringLiteral("CODIGO"));
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro com a função Máximo, erro na execução :\r\n")))
            << e.mensagem().toStdString();
    }

    Dataset ds(c);
    ds.setSql(QStringLiteral("SELECT CODIGO, FK_PRODUTO FROM PRODUTO_GRADE ORDER BY CODIGO"));
    ds.abrir();
    // Moves from the first row, code 3, to the second, code 8.
    ds.proximo();
    ASSERT_EQ(ds.valor(QStringLiteral("CODIGO")).toInt(), 8);
    // Code 1 sorts ahead of the others and pushes code 8 from second to third place. Returning by
    // row number would land on code 3, so the refresh has to find the row again by its key.
    c.executar(QStringLiteral("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO) VALUES (1, 1)"));
    AtualizarTabela(ds, QStringLiteral("CODIGO"));
    EXPECT_EQ(ds.registros(), 4);
    EXPECT_EQ(ds.valor(QStringLiteral("CODIGO")).toInt(), 8) << "back on the row it stood on";
    // A third argument names the key value to stand on after the refresh, in place of the current
    // row's.
    AtualizarTabela(ds, QStringLiteral("CODIGO"), 20);
    EXPECT_EQ(ds.valor(QStringLiteral("CODIGO")).toInt(), 20);
}
