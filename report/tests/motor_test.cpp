// Layout of bands into drawing operations, checked without pixels.
#include "base/errors.h"
#include "report/fontes.h"
#include "report/motor.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

using namespace quorel::relatorio;

namespace {

// The type is left at the default, and the tests count on that default being text. Coordinates are
// millimetres relative to the band.
Elemento texto(double x, double y, double w, double h, const QString& t)
{
    Elemento e;
    e.caixa = QRectF(x, y, w, h);
    e.texto = t;
    return e;
}

Banda banda(double altura, QList<Elemento> els)
{
    Banda b;
    b.altura = altura;
    b.elementos = std::move(els);
    return b;
}

// Codes run from 1 to n and each client takes three rows in a row: (i - 1) / 3 + 1 gives 1 for
// rows 1 to 3 and 2 for rows 4 to 6. Row i is worth 10.5 * i, so any total is 10.5 times a sum of
// codes.
ConjuntoDados vendas(int n)
{
    ConjuntoDados cd(QStringLiteral("frxDBRel"), {QStringLiteral("CODIGO"), QStringLiteral("CLIENTE"), QStringLiteral("TOTAL")});
    for (int i = 1; i <= n; ++i)
        cd.adicionar({i, QStringLiteral("CLIENTE %1").arg((i - 1) / 3 + 1), 10.5 * i});
    return cd;
}

// Texts of a page's operations from the given band, in order.
QStringList textos(const Pagina& p, std::optional<TipoBanda> banda = std::nullopt)
{
    // Without a band argument the texts of all bands come back in drawing order, which lets a test
    // compare a whole page with one list.
    QStringList r;
    for (const Operacao& op : p.operacoes)
        if (op.tipo == TipoOperacao::Texto && (!banda || op.banda == *banda))
            r << op.texto();
    return r;
}

// The shared layout has fixed heights: page header 10, title 8, column header 6, row 10, summary 8
// and page footer 6 mm, with 10 mm margins. Tests change single parts of it, and their page counts
// follow from these numbers, so a new height here alters the expected results.
Definicao basica()
{
    Definicao d;
    d.nome = QStringLiteral("Teste");
    d.margens = QMarginsF(10, 10, 10, 10);
    d.cabecalhoPagina = banda(10, {texto(0, 0, 100, 10, QStringLiteral("EMPRESA TESTE"))});
    d.titulo = banda(8, {texto(0, 0, 100, 8, QStringLiteral("RELATÓRIO DE VENDAS"))});
    d.cabecalhoColunas = banda(6, {texto(0, 0, 30, 6, QStringLiteral("Código"))});
    Secao s;
    s.conjunto = QStringLiteral("FRXDBREL"); // names match without regard to case
    s.detalhe = banda(10, {texto(0, 0, 30, 10, QStringLiteral("[frxDBRel.CODIGO]")), texto(30, 0, 40, 10, QStringLiteral("[frxDBRel.TOTAL]"))});
    // Index 1 is the total; the code in element 0 stays unformatted and prints as a plain integer.
    s.detalhe.elementos[1].formato = QStringLiteral(",0.00");
    d.secoes << s;
    d.sumario = banda(8, {texto(0, 0, 60, 8, QStringLiteral("TOTAL>>> [SUM(frxDBRel.TOTAL)]"))});
    // The format applies to the value put into the text, not to the words around it: 8610 becomes
    // "TOTAL>>> 8.610,00".
    d.sumario->elementos[0].formato = QStringLiteral(",0.00");
    // The page total is unknown until the layout is finished, so this expression alone is what
    // makes the engine run twice.
    d.rodapePagina = banda(6, {texto(0, 0, 60, 6, QStringLiteral("Pág.[PAGE#] de [TOTALPAGES#]"))});
    return d;
}

} // namespace

TEST(Motor, BandasPaginasECabecalhos)
{
    Dados dados;
    dados.adicionar(vendas(40));
    const Definicao d = basica();
    // The engine is used directly here because the number of passes is read from it after gerar().
    Motor m(d, dados);
    const Documento doc = m.gerar();
    // 297 - 10 - 10 - 6 (footer) = 271 mm: page 1 holds 10+8+6 of headings and 24 rows of 10 mm,
    // page 2 holds 10+6 and the remaining 16 rows, then the summary.
    ASSERT_EQ(doc.paginas.size(), 2);
    EXPECT_EQ(m.passadas(), 2) << "\"page n of N\" needs a second pass";
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::Titulo), QStringList {QStringLiteral("RELATÓRIO DE VENDAS")});
    EXPECT_TRUE(textos(doc.paginas[1], TipoBanda::Titulo).isEmpty()) << "the title prints on the first page only";
    EXPECT_EQ(textos(doc.paginas[1], TipoBanda::CabecalhoPagina).size(), 1);
    EXPECT_EQ(textos(doc.paginas[1], TipoBanda::CabecalhoColunas).size(), 1);
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::RodapePagina), QStringList {QStringLiteral("Pág.1 de 2")});
    EXPECT_EQ(textos(doc.paginas[1], TipoBanda::RodapePagina), QStringList {QStringLiteral("Pág.2 de 2")});
    const QStringList det1 = textos(doc.paginas[0], TipoBanda::Detalhe);
    const QStringList det2 = textos(doc.paginas[1], TipoBanda::Detalhe);
    // A row draws two texts, code and total, so half the count is the number of rows.
    EXPECT_EQ(det1.size() / 2, 24);
    EXPECT_EQ(det2.size() / 2, 16);
    // Row 25 opens page 2 because 24 rows of 10 mm use 240 of the 247 mm left under the headings,
    // and the remaining 7 mm cannot hold another.
    EXPECT_EQ(det2.first(), QStringLiteral("25"));
    EXPECT_EQ(det1[1], QStringLiteral("10,50"));
    // 10.5 * (1 + ... + 40) = 8610
    EXPECT_EQ(textos(doc.paginas[1], TipoBanda::Sumario), QStringList {QStringLiteral("TOTAL>>> 8.610,00")});

    // Every detail band sits above the page footer, and the footer at the page bottom.
    for (const Pagina& p : doc.paginas)
        for (const Operacao& op : p.operacoes) {
            // The footer is pinned to 281 mm from the top even on page 2, where the content ends
            // well before it. The small tolerance in the other branch absorbs rounding from adding
            // up heights.
            if (op.banda == TipoBanda::RodapePagina)
                EXPECT_DOUBLE_EQ(op.caixa.top(), 297 - 10 - 6);
            else
                EXPECT_LE(op.caixa.bottom(), 297 - 10 - 6 + 1e-6);
        }
}

TEST(Motor, RegrasDePrimeiraPagina)
{
    Dados dados;
    // Sixty rows are enough for a third page: page 1 takes 25 at most, and page 2 takes 26 in the
    // 265 mm left by its column header. The rules can then be checked on a middle page as well as
    // on the last.
    dados.adicionar(vendas(60));
    Definicao d = basica();
    d.cabecalhoPagina->apenasPrimeiraPagina = true;
    // The two flags are opposites, so page 1 has a header and no footer, and the later pages have
    // a footer and no header.
    d.rodapePagina->excetoPrimeiraPagina = true;
    const Documento doc = gerarRelatorio(d, dados);
    ASSERT_GE(doc.paginas.size(), 3);
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::CabecalhoPagina).size(), 1);
    EXPECT_TRUE(textos(doc.paginas[0], TipoBanda::RodapePagina).isEmpty());
    for (qsizetype i = 1; i < doc.paginas.size(); ++i) {
        EXPECT_TRUE(textos(doc.paginas[i], TipoBanda::CabecalhoPagina).isEmpty());
        EXPECT_EQ(textos(doc.paginas[i], TipoBanda::RodapePagina).size(), 1);
        // Without the page header the column header starts at the top margin.
        for (const Operacao& op : doc.paginas[i].operacoes) {
            if (op.banda == TipoBanda::CabecalhoColunas) {
                EXPECT_DOUBLE_EQ(op.caixa.top(), 10);
            }
        }
    }
}

// A page number alone is known while the page is being laid out, so one pass is enough.
TEST(Motor, SemTotalDePaginasUmaPassada)
{
    Dados dados;
    dados.adicionar(vendas(3));
    Definicao d = basica();
    d.rodapePagina = banda(6, {texto(0, 0, 60, 6, QStringLiteral("Pág.[PAGE#]"))});
    Motor m(d, dados);
    const Documento doc = m.gerar();
    EXPECT_EQ(m.passadas(), 1);
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::RodapePagina), QStringList {QStringLiteral("Pág.1")});
}

TEST(Motor, GruposComTotaisPorGrupoESubdetalhes)
{
    Dados dados;
    dados.adicionar(vendas(7)); // clients 1 (rows 1-3), 2 (4-6), 3 (7)
    ConjuntoDados itens(QStringLiteral("frxDBItensV"), {QStringLiteral("FKVENDA"), QStringLiteral("PRODUTO")});
    // The items are added out of sale order on purpose: 1, 4, 1, 4. Each sale must still collect
    // its own, in the order they were added, so sale 1 lists ARROZ and then CAFÉ.
    itens.adicionar({1, QStringLiteral("ARROZ")});
    itens.adicionar({4, QStringLiteral("FEIJÃO")});
    itens.adicionar({1, QStringLiteral("CAFÉ")});
    itens.adicionar({QStringLiteral("4"), QStringLiteral("AÇÚCAR")}); // key as text still links
    dados.adicionar(itens);

    Definicao d;
    Secao s;
    s.conjunto = QStringLiteral("frxDBRel");
    s.detalhe = banda(5, {texto(0, 0, 50, 5, QStringLiteral("V[frxDBRel.CODIGO]"))});
    Grupo g;
    // A change in the value of this expression starts a new group, and the rows already arrive in
    // client order.
    g.expressao = QStringLiteral("[frxDBRel.CLIENTE]");
    // The header shows the group's row count before any of its rows is printed, so the engine has
    // to know where the group ends before it draws the start.
    g.cabecalho = banda(5, {texto(0, 0, 80, 5, QStringLiteral("G:[frxDBRel.CLIENTE] ([COUNT(frxDBRel)])"))});
    g.rodape = banda(5, {texto(0, 0, 80, 5, QStringLiteral("T:[SUM(frxDBRel.TOTAL)]"))});
    s.grupos << g;
    Secao sub;
    sub.conjunto = QStringLiteral("frxDBItensV");
    // For each sale the item rows whose FKVENDA equals the sale's CODIGO are printed below it; a
    // sale with no items, such as 2, prints nothing extra.
    sub.campoMestre = QStringLiteral("CODIGO");
    sub.campoDetalhe = QStringLiteral("FKVENDA");
    // The line number counts within the current sale and starts again at 1 for the next one, as
    // the two item lists in the expected output show.
    sub.detalhe = banda(5, {texto(5, 0, 50, 5, QStringLiteral("  [LINE#]-[frxDBItensV.PRODUTO]"))});
    s.subsecoes << sub;
    s.rodape = banda(5, {texto(0, 0, 80, 5, QStringLiteral("GERAL:[SUM(frxDBRel.TOTAL)]"))});
    d.secoes << s;

    const Documento doc = gerarRelatorio(d, dados);
    ASSERT_EQ(doc.paginas.size(), 1);
    // The group totals are 10.5 * 6 = 63, 10.5 * 15 = 157.50 and 10.5 * 7 = 73.50, and the section
    // footer adds them up to 294. The sums must start afresh for each group without disturbing the
    // overall one. The elements have no format, yet sums print with two decimals.
    const QStringList esperado {
        QStringLiteral("G:CLIENTE 1 (3)"),
        QStringLiteral("V1"),
        QStringLiteral("  1-ARROZ"),
        QStringLiteral("  2-CAFÉ"),
        QStringLiteral("V2"),
        QStringLiteral("V3"),
        QStringLiteral("T:63,00"),
        QStringLiteral("G:CLIENTE 2 (3)"),
        QStringLiteral("V4"),
        QStringLiteral("  1-FEIJÃO"),
        QStringLiteral("  2-AÇÚCAR"),
        QStringLiteral("V5"),
        QStringLiteral("V6"),
        QStringLiteral("T:157,50"),
        QStringLiteral("G:CLIENTE 3 (1)"),
        QStringLiteral("V7"),
        QStringLiteral("T:73,50"),
        QStringLiteral("GERAL:294,00"),
    };
    EXPECT_EQ(textos(doc.paginas[0]), esperado);
}

TEST(Motor, GrupoEmNovaPagina)
{
    Dados dados;
    dados.adicionar(vendas(7));
    Definicao d;
    Secao s;
    s.conjunto = QStringLiteral("frxDBRel");
    s.detalhe = banda(5, {texto(0, 0, 50, 5, QStringLiteral("[frxDBRel.CODIGO]"))});
    Grupo g;
    g.expressao = QStringLiteral("[frxDBRel.CLIENTE]");
    g.novaPagina = true;
    g.cabecalho = banda(5, {texto(0, 0, 80, 5, QStringLiteral("[frxDBRel.CLIENTE]"))});
    s.grupos << g;
    d.secoes << s;
    const Documento doc = gerarRelatorio(d, dados);
    // Three clients give three pages and not four: the first group must not open a new page in
    // front of itself and leave a blank one.
    ASSERT_EQ(doc.paginas.size(), 3);
    EXPECT_EQ(textos(doc.paginas[2]), (QStringList {QStringLiteral("CLIENTE 3"), QStringLiteral("7")}));
}

TEST(Motor, TextoQueCresceEmpurraABandaEEsticaAsCaixas)
{
    ConjuntoDados cd(QStringLiteral("obs"), {QStringLiteral("TEXTO")});
    cd.adicionar({QStringLiteral("curto")});
    // Sixty words cannot fit on one 60 mm line, while the first row does; the same layout is thus
    // seen both at rest and grown.
    cd.adicionar({QString(QStringLiteral("palavra ")).repeated(60).trimmed()});
    Dados dados;
    dados.adicionar(cd);
    Definicao d;
    Secao s;
    s.conjunto = QStringLiteral("obs");
    Elemento t = texto(0, 0, 60, 5, QStringLiteral("[obs.TEXTO]"));
    t.cresce = true;
    Elemento caixa;
    caixa.tipo = TipoElemento::Retangulo;
    caixa.caixa = QRectF(0, 0, 60, 5);
    caixa.esticar = true;
    // Each row draws the text and then the box, so operations 0 and 1 belong to the short row, 2
    // and 3 to the long one. The index checks below depend on this order.
    s.detalhe = banda(5, {t, caixa});
    d.secoes << s;
    const Documento doc = gerarRelatorio(d, dados);
    const auto& ops = doc.paginas[0].operacoes;
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[0].linhas.size(), 1);
    // The short row keeps its designed 5 mm, so growth in one row does not carry over to another.
    EXPECT_DOUBLE_EQ(ops[1].caixa.height(), 5);
    const Operacao& longo = ops[2];
    EXPECT_GT(longo.linhas.size(), 3);
    // Lines are wrapped to the box width less 0.8 mm, and the extra 0.01 allows for rounding in
    // the measurement.
    for (const QString& l : longo.linhas)
        EXPECT_LE(Medidor::largura(longo.fonte, l), 60 - 0.8 + 0.01) << l.toStdString();
    // Wrapping breaks at spaces and drops just the space at the break, so joining the lines with
    // single spaces must give the source text back.
    EXPECT_EQ(longo.linhas.join(QLatin1Char(' ')), cd.valor(1, QStringLiteral("TEXTO")).toString()) << "no word lost";
    // A grown box is as tall as its lines need, with no padding added.
    EXPECT_NEAR(longo.caixa.height(), longo.linhas.size() * longo.alturaLinha, 1e-9);
    EXPECT_DOUBLE_EQ(ops[3].caixa.height(), longo.caixa.height()) << "the box stretches with the band";
    EXPECT_DOUBLE_EQ(ops[2].caixa.top(), ops[1].caixa.bottom()) << "the next row starts below the grown band";
}

TEST(Motor, FonteDiminuiAteCaber)
{
    ConjuntoDados cd(QStringLiteral("c"), {QStringLiteral("NOME")});
    cd.adicionar({QStringLiteral("NOME")});
    cd.adicionar({QStringLiteral("RAZÃO SOCIAL MUITO COMPRIDA DE UMA EMPRESA QUALQUER LTDA")});
    Dados dados;
    dados.adicionar(cd);
    Definicao d;
    Secao s;
    s.conjunto = QStringLiteral("c");
    Elemento t = texto(0, 0, 40, 6, QStringLiteral("[c.NOME]"));
    t.fonte.tamanho = 12;
    // A minimum size is what turns shrinking on for this element; the fitted size is stored in the
    // operation, so the painter need not work it out again.
    t.fonteMinima = 5;
    s.detalhe = banda(6, {t});
    d.secoes << s;
    const Documento doc = gerarRelatorio(d, dados);
    const auto& ops = doc.paginas[0].operacoes;
    EXPECT_DOUBLE_EQ(ops[0].fonte.tamanho, 12) << "a text that fits keeps its size";
    EXPECT_LT(ops[1].fonte.tamanho, 12);
    EXPECT_GE(ops[1].fonte.tamanho, 5);
    // Shrinking ends for one of two reasons: the text fits in the 39.2 mm available, or the size
    // has reached the minimum of 5 and the text may still be too wide.
    EXPECT_TRUE(ops[1].fonte.tamanho == 5 || Medidor::largura(ops[1].fonte, ops[1].texto()) <= 40 - 0.8);
    Fonte maior = ops[1].fonte;
    maior.tamanho += 1;
    EXPECT_GT(Medidor::largura(maior, ops[1].texto()), 40 - 0.8) << "one point more would not fit: shrunk no further than needed";
}

TEST(Motor, DiminuirFonteNuncaAbaixoDeUm)
{
    Fonte f;
    f.tamanho = 8;
    // A minimum of 0 does not let the font vanish: 500 letters never fit in 10 mm, and the search
    // still stops at 1 point. The text "ok" fits from the start and keeps its 8 points.
    EXPECT_DOUBLE_EQ(diminuirFonteSeNecessario(f, QString(500, QLatin1Char('W')), 10, 0), 1);
    EXPECT_DOUBLE_EQ(diminuirFonteSeNecessario(f, QStringLiteral("ok"), 10, 0), 8);
}

TEST(Motor, EspacejarPreencheSemPassar)
{
    Fonte f;
    f.nome = QStringLiteral("Courier New");
    f.tamanho = 10;
    // The bar marks the place where spaces are put in, pushing the left part and the right part to
    // the two ends of the width.
    const QString r = espacejarTextoGrafico(QStringLiteral("TOTAL|R$ 10,00"), 60, f);
    EXPECT_FALSE(r.contains(QLatin1Char('|')));
    EXPECT_TRUE(r.startsWith(QStringLiteral("TOTAL ")));
    EXPECT_TRUE(r.endsWith(QStringLiteral("R$ 10,00")));
    // The two checks together fix the number of spaces: the result stays below 60 mm, and one more
    // space would reach or pass it.
    EXPECT_LT(Medidor::largura(f, r), 60);
    EXPECT_GE(Medidor::largura(f, r + QLatin1Char(' ')), 60);
}

TEST(Motor, ConjuntoAusenteEVariaveis)
{
    Definicao d = basica();
    Dados vazio;
    // The section names a dataset that was not supplied, which is an error, unlike a dataset that
    // is present but has no rows.
    EXPECT_THROW(gerarRelatorio(d, vazio), quorel::Erro);

    Dados dados;
    dados.adicionar(ConjuntoDados(QStringLiteral("frxDBRel"), {QStringLiteral("CODIGO"), QStringLiteral("TOTAL")}));
    // The three names have no dataset prefix, so they are put to the function passed to
    // gerarRelatorio, which receives them without brackets.
    d.titulo = banda(8, {texto(0, 0, 100, 8, QStringLiteral("[TITULO] | [PARAMETRO] | [DESCONHECIDA]"))});
    const Documento doc = gerarRelatorio(d, dados, [](const QString& nome) -> std::optional<QString> {
        if (nome == u"PARAMETRO")
            return QStringLiteral("PERÍODO DE 01/05/2026 ATÉ 31/05/2026");
        if (nome == u"TITULO")
            return QStringLiteral("5 PRODUTOS MAIS VENDIDOS");
        // A name that nobody knows prints as nothing and does not stop the report, hence the
        // expected title that ends right after its last separator.
        return std::nullopt;
    });
    ASSERT_EQ(doc.paginas.size(), 1) << "an empty dataset still gives its page";
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::Titulo),
              QStringList {QStringLiteral("5 PRODUTOS MAIS VENDIDOS | PERÍODO DE 01/05/2026 ATÉ 31/05/2026 | ")});
    // A sum over no rows is zero and still goes through the format.
    EXPECT_EQ(textos(doc.paginas[0], TipoBanda::Sumario), QStringList {QStringLiteral("TOTAL>>> 0,00")});
}

TEST(Motor, TextoMaiorQueAPaginaContinuaNasSeguintes)
{
    QStringList linhas;
    // Each line has its own number, so a line that is lost, repeated or out of order where the
    // pages break shows up in the final comparison.
    for (int i = 1; i <= 150; ++i)
        linhas << QStringLiteral("Linha %1 da observação").arg(i);
    ConjuntoDados cd(QStringLiteral("os"), {QStringLiteral("OBS")});
    cd.adicionar({linhas.join(QLatin1Char('\n'))});
    cd.adicionar({QStringLiteral("depois")});
    Dados dados;
    dados.adicionar(cd);
    Definicao d = basica();
    d.secoes.clear();
    Secao s;
    s.conjunto = QStringLiteral("os");
    Elemento t = texto(2, 0, 150, 5, QStringLiteral("[os.OBS]"));
    t.cresce = true;
    t.fonte.tamanho = 10;
    Elemento moldura;
    moldura.tipo = TipoElemento::Retangulo;
    moldura.caixa = QRectF(0, 0, 160, 5);
    moldura.esticar = true;
    // The frame comes first and the text is drawn over it. Both must be split at the page break,
    // so that each page gets its own piece of the frame.
    s.detalhe = banda(5, {moldura, t});
    d.secoes << s;
    // The summary adds up a field of frxDBRel, which is not among the data of this test, so it has
    // to go along with the original section.
    d.sumario.reset();

    const Documento doc = gerarRelatorio(d, dados);
    ASSERT_GE(doc.paginas.size(), 3);
    QStringList lidas;
    for (const Pagina& p : doc.paginas) {
        bool moldurada = false;
        for (const Operacao& op : p.operacoes) {
            if (op.banda != TipoBanda::RodapePagina) {
                EXPECT_LE(op.caixa.bottom(), 297 - 10 - 6 + 1e-6) << "nothing under the page footer";
            }
            // The 150 mm box is wide enough for each short line to stay whole, so the drawn lines
            // can be compared one to one with the source.
            if (op.banda == TipoBanda::Detalhe && op.tipo == TipoOperacao::Texto)
                lidas << op.linhas;
            moldurada = moldurada || (op.banda == TipoBanda::Detalhe && op.tipo == TipoOperacao::Retangulo);
        }
        EXPECT_TRUE(moldurada) << "the frame goes on with the text";
    }
    EXPECT_EQ(lidas, linhas + QStringList {QStringLiteral("depois")}) << "every line once, in order";
    // The marker %1 stands twice in the pattern and one arg() call fills both, giving for example
    // "Pág.3 de 3". The total must count the pages added by the split.
    EXPECT_EQ(textos(doc.paginas.last(), TipoBanda::RodapePagina).first(),
              QStringLiteral("Pág.%1 de %1").arg(doc.paginas.size()));
}

TEST(Motor, ElementoQueNaoCabeEmPaginaNenhumaNaoTravaOMotor)
{
    ConjuntoDados cd(QStringLiteral("x"), {QStringLiteral("A")});
    cd.adicionar({1});
    cd.adicionar({2});
    Dados dados;
    dados.adicionar(cd);
    Definicao d;
    Secao s;
    s.conjunto = QStringLiteral("x");
    Elemento alto;
    alto.tipo = TipoElemento::Retangulo;
    alto.caixa = QRectF(0, 0, 50, 400); // taller than the paper
    s.detalhe = banda(400, {alto});
    d.secoes << s;
    // Getting back from this call is the main check: an element that fits on no page must not make
    // the engine open new pages for ever. Each 400 mm row needs a page of its own, hence at least
    // two.
    const Documento doc = gerarRelatorio(d, dados);
    EXPECT_GE(doc.paginas.size(), 2);
}
