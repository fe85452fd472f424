// A 20-page tabular report of 2,000 rows: layout alone, and layout written to PDF.
#include "report/motor.h"
#include "report/pintor.h"

#include <QBuffer>
#include <QDate>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace quorel::relatorio;

namespace {

// Coordinates and sizes share the unit of the page margins. The default height of 2.5 matches the
// detail band, so a taller band's element has to reset it, as the title does. Callers pass only
// the horizontal alignment; vertical centring is added here.
Elemento texto(double x, double w, const QString& t, Qt::Alignment a = Qt::AlignLeft, const QString& formato = {})
{
    Elemento e;
    e.caixa = QRectF(x, 0, w, 2.5);
    e.texto = t;
    e.fonte.tamanho = 6;
    e.alinhamento = a | Qt::AlignVCenter;
    e.formato = formato;
    e.fonteMinima = 4;
    return e;
}

struct Cenario {
    Definicao definicao;
    Dados dados;
};

// Builds the same input on each call, with nothing random, so runs can be compared.
Cenario cenario()
{
    Cenario c;
    // The set's name and field names are what the section and the bracketed expressions refer to,
    // so rename them together. Each row below gives its values in this field order.
    ConjuntoDados cd(QStringLiteral("frxDBRel"), {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR"), QStringLiteral("QTD"), QStringLiteral("TOTAL")});
    // Dates wrap within 2026: row 1 is 2 January, row 365 is 1 January again. TOTAL reaches
    // 24,680.00 on the last row and sums to 24,692,340.00.
    for (int i = 1; i <= 2000; ++i)
        cd.adicionar({i, QDate(2026, 1, 1).addDays(i % 365), QStringLiteral("CLIENTE NÚMERO %1 DA SILVA").arg(i),
                      QStringLiteral("VENDEDOR %1").arg(i % 17), i % 9 + 1, 12.34 * i});
    c.dados.adicionar(cd);
    Definicao& d = c.definicao;
    d.margens = QMarginsF(10, 10, 10, 10);
    Banda cab;
    cab.altura = 10;
    Elemento titulo = texto(0, 190, QStringLiteral("HISTÓRICO DE VENDAS"));
    titulo.caixa.setHeight(10);
    titulo.fonte.tamanho = 12;
    cab.elementos << titulo;
    d.cabecalhoPagina = cab;
    Banda col;
    col.altura = 5;
    // Each column starts where the previous one ends (0, 15, 35, 105, 145, 160) and the last ends
    // at 190, the width of the title. The detail elements repeat these positions and must move
    // with them.
    col.elementos << texto(0, 15, QStringLiteral("Código")) << texto(15, 20, QStringLiteral("Data")) << texto(35, 70, QStringLiteral("Cliente"))
                  << texto(105, 40, QStringLiteral("Vendedor")) << texto(145, 15, QStringLiteral("Qtd"), Qt::AlignRight)
                  << texto(160, 30, QStringLiteral("Total"), Qt::AlignRight);
    d.cabecalhoColunas = col;
    Secao s;
    s.conjunto = QStringLiteral("frxDBRel");
    s.detalhe.altura = 2.5;
    s.detalhe.elementos << texto(0, 15, QStringLiteral("[frxDBRel.CODIGO]")) << texto(15, 20, QStringLiteral("[frxDBRel.DATA]"))
                        << texto(35, 70, QStringLiteral("[frxDBRel.CLIENTE]")) << texto(105, 40, QStringLiteral("[frxDBRel.VENDEDOR]"))
                        << texto(145, 15, QStringLiteral("[frxDBRel.QTD]"), Qt::AlignRight)
                        << texto(160, 30, QStringLiteral("[frxDBRel.TOTAL]"), Qt::AlignRight, QStringLiteral(",0.00"));
    d.secoes << s;
    Banda sum;
    sum.altura = 5;
    // The label spans the first five columns, so the sum falls under the TOTAL column.
    sum.elementos << texto(0, 160, QStringLiteral("TOTAL>>>")) << texto(160, 30, QStringLiteral("[SUM(frxDBRel.TOTAL)]"), Qt::AlignRight, QStringLiteral(",0.00"));
    d.sumario = sum;
    Banda rod;
    rod.altura = 5;
    // The page count in this text is known only once all rows are placed.
    rod.elementos << texto(0, 190, QStringLiteral("Pág.[PAGE#] de [TOTALPAGES#]"), Qt::AlignRight);
    d.rodapePagina = rod;
    return c;
}

void BM_Relatorio2000LinhasLayout(benchmark::State& state)
{
    // Built outside the loop, so preparing the rows is not timed.
    const Cenario c = cenario();
    qsizetype paginas = 0;
    for (auto _ : state) {
        const Documento doc = gerarRelatorio(c.definicao, c.dados);
        paginas = doc.paginas.size();
        benchmark::DoNotOptimize(paginas);
    }
    state.counters["paginas"] = double(paginas);
}
BENCHMARK(BM_Relatorio2000LinhasLayout)->Unit(benchmark::kMillisecond);

void BM_Relatorio2000LinhasPdf(benchmark::State& state)
{
    const Cenario c = cenario();
    qsizetype paginas = 0, bytes = 0;
    // Layout is timed here too; the difference from the layout benchmark is roughly the cost of
    // the PDF.
    for (auto _ : state) {
        const Documento doc = gerarRelatorio(c.definicao, c.dados);
        // A new memory buffer per pass keeps the disk out of the timing and makes the byte count
        // that of one PDF.
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        salvarPdf(doc, b);
        paginas = doc.paginas.size();
        bytes = b.data().size();
    }
    state.counters["paginas"] = double(paginas);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Relatorio2000LinhasPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
