// Spreadsheet and CSV export read back: the xlsx unzipped and its sheet XML checked.
#include "base/errors.h"
#include "report/exportacao.h"
#include "report/libxlsxwriter.h"
#include "report/motor.h"
#include "report/tests/impressao_qt.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel::relatorio;

namespace {

// Boxes start at the band's top and are 5 mm high; only the left edge and width vary. The test
// report repeats left edges 0, 20, 100 and 130 in its column header, rows and total, and the grid
// checks rely on that shared alignment.
Elemento txt(double x, double w, const QString& t, const QString& formato = {})
{
    Elemento e;
    e.caixa = QRectF(x, 0, w, 5);
    e.texto = t;
    e.formato = formato;
    return e;
}

// Builds one report for all the export tests, so grid, xlsx and csv can be checked against the
// same arithmetic: row i is worth 1234.5 * i, and the total is 1234.5 * n * (n + 1) / 2.
Documento relatorio(int linhas)
{
    ConjuntoDados cd(QStringLiteral("frxDBPagar"), {QStringLiteral("DOC"), QStringLiteral("FORNECEDOR"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR")});
    // The supplier name carries a semicolon, double quotes and accents, which test CSV quoting,
    // XML escaping and UTF-8 at once. The day is i % 28 + 1, so it stays within 1 to 28 and is
    // valid for May: row 1 falls on the 2nd, row 28 on the 1st.
    for (int i = 1; i <= linhas; ++i)
        cd.adicionar({i, QStringLiteral("FORNECEDOR; \"%1\" AÇÃO").arg(i), QDate(2026, 5, i % 28 + 1), 1234.5 * i});
    Dados dados;
    dados.adicionar(cd);
    Definicao d;
    Banda cab;
    cab.altura = 8;
    cab.elementos << txt(0, 150, QStringLiteral("RELATÓRIO - CONTAS À PAGAR"));
    cab.elementos[0].fonte.negrito = true;
    d.cabecalhoPagina = cab;
    Banda col;
    col.altura = 5;
    col.elementos << txt(0, 20, QStringLiteral("Doc")) << txt(20, 80, QStringLiteral("Fornecedor")) << txt(100, 30, QStringLiteral("Vencimento"))
                  << txt(130, 40, QStringLiteral("Valor"));
    d.cabecalhoColunas = col;
    Secao s;
    s.conjunto = QStringLiteral("frxDBPagar");
    s.detalhe.altura = 5;
    // Only the value column has a format. The others go out in their type's plain form, which is
    // why the CSV test expects 02/05/2026 for a date without a format here.
    s.detalhe.elementos << txt(0, 20, QStringLiteral("[frxDBPagar.DOC]")) << txt(20, 80, QStringLiteral("[frxDBPagar.FORNECEDOR]"))
                        << txt(100, 30, QStringLiteral("[frxDBPagar.VENCIMENTO]")) << txt(130, 40, QStringLiteral("[frxDBPagar.VALOR]"), QStringLiteral(",0.00"));
    d.secoes << s;
    Banda sum;
    sum.altura = 5;
    // The label sits at x = 100, under the due dates, so the grid must put it in column 2 and
    // leave columns 0 and 1 empty in that row.
    sum.elementos << txt(100, 30, QStringLiteral("TOTAL>>>")) << txt(130, 40, QStringLiteral("[SUM(frxDBPagar.VALOR)]"), QStringLiteral(",0.00"));
    d.sumario = sum;
    Banda rod;
    rod.altura = 5;
    rod.elementos << txt(0, 60, QStringLiteral("Pág.[PAGE#]"));
    d.rodapePagina = rod;
    return gerarRelatorio(d, dados);
}

// Reads one member of the archive through the external unzip program, whose -p option writes the
// content to standard output. If the program or the member is missing the result is empty, and the
// callers' checks then fail.
QByteArray unzip(const QString& zip, const QString& membro)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, membro});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

TEST(Exportacao, GradeUmaTabelaSemRepetirCabecalhos)
{
    const Documento doc = relatorio(80);
    // Repeated headings can only be tested when there is more than one page; 80 rows of 5 mm need
    // 400 mm, more than an A4 sheet holds.
    ASSERT_GE(doc.paginas.size(), 2);
    const Grade g = gradeDoDocumento(doc);
    // One title row, one column-header row, 80 rows, the total.
    ASSERT_EQ(g.size(), 1 + 1 + 80 + 1);
    EXPECT_EQ(g[0][0].texto, QStringLiteral("RELATÓRIO - CONTAS À PAGAR"));
    EXPECT_TRUE(g[0][0].negrito);
    EXPECT_EQ(g[1].size(), 4);
    // Rows 0 and 1 are the title and the column header, so data row i is g[i + 1]. The cell keeps
    // the typed value beside its text, which lets the spreadsheet store numbers instead of
    // strings.
    EXPECT_EQ(g[2][0].valor, QVariant(1));
    // Row 80 is worth 1234.5 * 80 = 98760; the text follows the Brazilian format while the value
    // stays a plain double.
    EXPECT_EQ(g[81][3].texto, QStringLiteral("98.760,00"));
    EXPECT_DOUBLE_EQ(g[81][3].valor.toDouble(), 98760.0);
    EXPECT_EQ(g[82][2].texto, QStringLiteral("TOTAL>>>"));
    // The sum of 1 to 80 is 3240, so the total is 3999780. It covers the rows of all pages, not
    // just those on the last one.
    EXPECT_DOUBLE_EQ(g[82][3].valor.toDouble(), 1234.5 * 80 * 81 / 2);
    for (const auto& linha : g)
        for (const Celula& c : linha)
            EXPECT_FALSE(c.texto.startsWith(QStringLiteral("Pág."))) << "page footers stay out";
}

TEST(Exportacao, XlsxLidoDeVolta)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("pagar.xlsx"));
    // With three rows the sheet has the title in row 1, the headings in row 2, data in rows 3 to 5
    // and the total in row 6. The cell references below depend on this.
    exportarXlsx(relatorio(3), arq);
    const QByteArray folha = unzip(arq, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Text cells hold only an index into the shared string table, so the words have to be looked
    // up in this member and not in the sheet.
    const QByteArray textos = unzip(arq, QStringLiteral("xl/sharedStrings.xml"));
    ASSERT_FALSE(folha.isEmpty());
    // Values as numbers, money with its format, dates as serial days (2026-05-02 = 46144).
    EXPECT_TRUE(folha.contains("<c r=\"D3\" s=\"3\"><v>1234.5</v></c>") || folha.contains("<c r=\"D3\" s=\"3\"><v>1234.5</v>"))
        << folha.toStdString();
    EXPECT_TRUE(folha.contains("<c r=\"A3\"><v>1</v></c>")) << folha.toStdString();
    EXPECT_TRUE(folha.contains("<c r=\"C3\" s=\"2\"><v>46144</v></c>")) << folha.toStdString();
    // 1234.5 * (1 + 2 + 3) = 7407, with the same style index as the money cells above it.
    EXPECT_TRUE(folha.contains("<c r=\"D6\" s=\"3\"><v>7407</v></c>")) << folha.toStdString();
    EXPECT_TRUE(textos.contains("RELATÓRIO - CONTAS À PAGAR")) << textos.toStdString();
    // A double quote inside XML text may be written escaped or as it is, so either form passes.
    EXPECT_TRUE(textos.contains("FORNECEDOR; &quot;2&quot; AÇÃO") || textos.contains("FORNECEDOR; \"2\" AÇÃO")) << textos.toStdString();
}

TEST(Exportacao, CsvLidoDeVolta)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("pagar.csv"));
    exportarCsv(relatorio(2), arq);
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding. It takes three
    // bytes, which are skipped before the text is decoded.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Title, headings, two rows and the total make five lines; the sixth piece is the empty string
    // after the last CRLF, so this also proves that the final line is terminated.
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0], QStringLiteral("RELATÓRIO - CONTAS À PAGAR"));
    EXPECT_EQ(linhas[1], QStringLiteral("Doc;Fornecedor;Vencimento;Valor"));
    // A field that holds the separator or a quote is wrapped in quotes and its inner quotes are
    // doubled. The amount has a decimal comma but needs no quoting, since the separator is a
    // semicolon.
    EXPECT_EQ(linhas[2], QStringLiteral("1;\"FORNECEDOR; \"\"1\"\" AÇÃO\";02/05/2026;1.234,50"));
    // The empty leading cells are still written, which keeps the total under the value column:
    // 1234.5 * (1 + 2) = 3703.50.
    EXPECT_EQ(linhas[4], QStringLiteral(";;TOTAL>>>;3.703,50"));
    EXPECT_EQ(linhas[5], QString());
}

// Without libxlsxwriter the export says why, and leaves no file behind.
TEST(Exportacao, XlsxSemABibliotecaDizPorQue)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("pagar.xlsx"));
    // This has to be in place before the export runs, because it points the library loading at a
    // name that does not exist.
    quorel::BibliotecaDoProcesso::Substituta sem(quorel::libxlsxwriter::biblioteca(), "libquorel-nao-existe.so.4");
    try {
        exportarXlsx(relatorio(1), arq);
        FAIL() << "exported without the library";
    } catch (const quorel::Erro& e) {
        // Only the start of the message is compared: what follows the last colon is the reason for
        // the load failure, which can differ between systems.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao exportar planilha. Arquivo: %1 não pode ser criado: "
                                                           "A biblioteca libquorel-nao-existe.so.4 não pôde ser carregada: ")
                                                .arg(arq)))
            << e.mensagem().toStdString();
    }
    EXPECT_FALSE(QFile::exists(arq));
}

TEST(Exportacao, DestinoInvalido)
{
    // Nothing can be created under /proc, even by root, so both exports fail here whatever user
    // runs the tests.
    EXPECT_THROW(exportarCsv(relatorio(1), QStringLiteral("/proc/nao/existe.csv")), quorel::Erro);
    EXPECT_THROW(exportarXlsx(relatorio(1), QStringLiteral("/proc/nao/existe.xlsx")), quorel::Erro);
}
