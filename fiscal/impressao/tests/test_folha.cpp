// The A4 paginator: page headers and footers by page, bands moved to the next page when they do
// not fit, a band taller than a page cut between its lines, page numbers and the background.
#include "fiscal/impressao/folha.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::impressao;

namespace {

// The text is not wrapped, so the band keeps exactly the height asked for, whatever the font
// measures. The page sums in the tests depend on that.
Banda bandaDeTexto(const QString& texto, double altura)
{
    Banda b(altura);
    b.texto(0, 0, 200, altura, texto, fontePontos(QStringLiteral("Arial"), 8));
    return b;
}

QStringList textos(const relatorio::Pagina& p)
{
    QStringList r;
    for (const relatorio::Operacao& op : p.operacoes)
        if (op.tipo == relatorio::TipoOperacao::Texto)
            r << op.texto();
    return r;
}

} // namespace

// Checks that the room for body bands follows from what the callbacks return for each page, and
// that numbering is filled in at the end.
TEST(PaginadorDFe, CabecalhosRodapesQuebrasENumeracao)
{
    // A page of 297 mm with 10 mm margins: 1043 units of room.
    Paginador p(QSizeF(210, 297), QMarginsF(10, 10, 10, 10));
    // The heading repeats on both pages; the second band exists on page 1 only, so page 2 has more
    // room for items.
    p.abertura = [](int pagina) {
        QList<Banda> r {bandaDeTexto(QStringLiteral("fl. [PAGE#]/[TOTALPAGES#]"), 40)};
        if (pagina == 1)
            r << bandaDeTexto(QStringLiteral("só na primeira"), 100);
        return r;
    };
    p.rodape = [](int pagina) { return pagina == 1 ? QList<Banda> {bandaDeTexto(QStringLiteral("rodapé"), 150)} : QList<Banda> {}; };
    for (int i = 1; i <= 40; ++i)
        p.colocar(bandaDeTexto(QStringLiteral("item %1").arg(i), 30));
    const relatorio::Documento d = p.terminar(QStringLiteral("teste"));
    ASSERT_EQ(d.paginas.size(), 2);
    // Page 1: 1043 - 40 - 100 - 150 = 753 units for items of 30: 25 of them.
    EXPECT_EQ(textos(d.paginas[0]).filter(QStringLiteral("item ")).size(), 25);
    // The 26th item would bring page 1's items to 780 units, more than its room, so items 26 to 40
    // move on.
    EXPECT_EQ(textos(d.paginas[1]).filter(QStringLiteral("item ")).size(), 15);
    // Page 1 was laid out before page 2 existed, so a total of 2 here shows that the placeholders
    // are replaced afterwards.
    EXPECT_TRUE(textos(d.paginas[0]).contains(QStringLiteral("fl. 1/2")));
    EXPECT_TRUE(textos(d.paginas[1]).contains(QStringLiteral("fl. 2/2")));
    EXPECT_TRUE(textos(d.paginas[0]).contains(QStringLiteral("rodapé")));
    EXPECT_FALSE(textos(d.paginas[1]).contains(QStringLiteral("rodapé")));
    EXPECT_FALSE(textos(d.paginas[1]).contains(QStringLiteral("só na primeira")));
    // The footer sits at the foot of the page.
    for (const relatorio::Operacao& op : d.paginas[0].operacoes)
        if (op.texto() == u"rodapé") {
            // 150 units are 39.6875 mm, so the footer starts at 247.3125 mm, although the items
            // above it end higher.
            EXPECT_NEAR(op.caixa.top(), 297 - 10 - mm(150), 1e-6);
        }
}

TEST(PaginadorDFe, BandaMaiorQueAPaginaEhCortadaEntreLinhas)
{
    Paginador p(QSizeF(210, 297), QMarginsF(10, 10, 10, 10));
    QStringList linhas;
    for (int i = 1; i <= 200; ++i)
        linhas << QStringLiteral("linha %1").arg(i);
    Banda b;
    // Wrapping is on so that the box, given height 0, grows to hold all 200 lines; the width
    // leaves each short line whole.
    b.texto(0, 0, 400, 0, linhas.join(QLatin1Char('\n')), fontePontos(QStringLiteral("Arial"), 8), Qt::AlignLeft | Qt::AlignTop, true);
    // The frame is as tall as the text, so the cut has to split a rectangle as well as the lines.
    b.retangulo(0, 0, 400, b.altura());
    p.colocar(b);
    const relatorio::Documento d = p.terminar(QString());
    ASSERT_GE(d.paginas.size(), 2);
    QStringList todas;
    for (const relatorio::Pagina& pg : d.paginas) {
        for (const QString& t : textos(pg))
            todas << t.split(QLatin1Char('\n'));
        for (const relatorio::Operacao& op : pg.operacoes)
            EXPECT_LE(op.caixa.bottom(), 297 - 10 + 1e-6);
    }
    // Equality in order shows that no line is lost, repeated or swapped at a cut.
    EXPECT_EQ(todas, linhas);
}

TEST(PaginadorDFe, FundoConheceAsMarcasDaPagina)
{
    Paginador p(QSizeF(210, 297), QMarginsF(10, 10, 10, 10));
    QList<QHash<QString, double>> vistas;
    p.fundo = [&](int, const QHash<QString, double>& marcas) {
        // The callback runs once as each page closes, so a single entry also means a single page.
        vistas << marcas;
        Banda f;
        f.retangulo(0, 0, 10, 10);
        return f.operacoes();
    };
    Banda a = bandaDeTexto(QStringLiteral("a"), 50);
    a.marca = QStringLiteral("a");
    p.colocar(bandaDeTexto(QStringLiteral("x"), 100));
    p.colocar(a);
    const relatorio::Documento d = p.terminar(QString());
    ASSERT_EQ(vistas.size(), 1);
    // Marks count from the paper's edge: the 10 mm margin is about 37.8 units, and the unmarked
    // band above adds 100, giving about 137.8.
    EXPECT_NEAR(vistas[0].value(QStringLiteral("a")), unidades(10) + 100, 1e-6);
    EXPECT_NEAR(vistas[0].value(QStringLiteral("a:fundo")), unidades(10) + 150, 1e-6);
    // Drawn first, behind everything.
    EXPECT_EQ(d.paginas[0].operacoes.first().tipo, relatorio::TipoOperacao::Retangulo);
}
