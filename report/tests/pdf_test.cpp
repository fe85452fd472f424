// PDF and printer output judged by outside tools: pdftotext, pdfinfo, pdftoppm and zbarimg.
#include "base/errors.h"
#include "report/motor.h"
#include "report/pintor.h"
#include "report/tests/impressao_qt.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel::relatorio;

namespace {

// pdfinfo's "Name:   value" lines, without the padding.
QString campoPdfinfo(const QString& saida, const QString& chave)
{
    // The colon is part of the match, so "Pages" is not confused with "Page size". From "Pages:
    // 2" the result is "2", and a key that is not there gives an empty string.
    for (const QString& l : saida.split(QLatin1Char('\n')))
        if (l.startsWith(chave + QLatin1Char(':')))
            return l.mid(chave.size() + 1).trimmed();
    return {};
}

QString rodar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    // A tool that cannot be started or runs for over a minute yields this marker text instead of
    // its output, so the failed comparison names the program.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 não terminou>").arg(programa);
    return QString::fromUtf8(p.readAllStandardOutput());
}

Elemento el(TipoElemento tipo, QRectF caixa, QString texto)
{
    Elemento e;
    e.tipo = tipo;
    e.caixa = caixa;
    e.texto = std::move(texto);
    return e;
}

// A product list with a bar code per row and a QR code in the summary.
Definicao definicaoEtiquetas()
{
    // The tests reach into this layout by position: element 1 of the detail band must remain the
    // bar code, since they overwrite its symbology.
    Definicao d;
    d.nome = QStringLiteral("Produtos");
    Banda cab;
    cab.altura = 12;
    Elemento t = el(TipoElemento::Texto, {0, 0, 190, 12}, QStringLiteral("LISTA DE PRODUTOS - AÇÃO"));
    t.fonte.tamanho = 14;
    t.fonte.negrito = true;
    // A box of zero height gives a horizontal line, placed at 11.5 mm so that it stays inside the
    // 12 mm band.
    cab.elementos << t << el(TipoElemento::Linha, {0, 11.5, 190, 0}, {});
    d.cabecalhoPagina = cab;
    Secao s;
    s.conjunto = QStringLiteral("frxDBProduto");
    s.detalhe.altura = 30;
    s.detalhe.elementos << el(TipoElemento::Texto, {0, 0, 80, 8}, QStringLiteral("[frxDBProduto.DESCRICAO]"));
    Elemento barras = el(TipoElemento::CodigoBarras, {90, 2, 70, 20}, QStringLiteral("[frxDBProduto.CODIGO]"));
    // The symbology can be an expression like the content. The datasets of these tests have no
    // such column, so each test sets a fixed name before generating.
    barras.simbologia = QStringLiteral("[frxDBProduto.SIMBOLOGIA]");
    s.detalhe.elementos << barras;
    d.secoes << s;
    Banda sum;
    sum.altura = 50;
    // The field lies between plain text and an accented word, so one code tests substitution and
    // UTF-8 together.
    sum.elementos << el(TipoElemento::QRCode, {10, 5, 40, 40}, QStringLiteral("https://exemplo.com.br/consulta?chave=[frxDBProduto.CODIGO]&ação=1"));
    d.sumario = sum;
    Banda rod;
    rod.altura = 6;
    rod.elementos << el(TipoElemento::Texto, {0, 0, 190, 6}, QStringLiteral("Pág.[PAGE#] de [TOTALPAGES#]"));
    d.rodapePagina = rod;
    return d;
}

} // namespace

TEST(Pdf, TextoPaginasECodigosLidosDeVolta)
{
    // The symbology is data too: each row picks its own.
    Definicao d = definicaoEtiquetas();
    d.secoes[0].detalhe.elementos[1].simbologia.clear();
    ConjuntoDados cd(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    cd.adicionar({QStringLiteral("7891234567895"), QStringLiteral("ARROZ TIPO 1")});
    Dados dados;
    dados.adicionar(cd);

    struct Caso {
        QString simbologia, conteudo, esperado;
    };
    // EAN13 gets 12 digits and must add the check digit itself: the digits in odd places add up to
    // 36, those in even places to 33, and 36 + 3 * 33 = 135 needs 5 more to reach a multiple of
    // ten, giving 7891234567895. I2OF5 codes digits in pairs, so its 14 need no padding.
    const QList<Caso> casos {
        {QStringLiteral("CODE128"), QStringLiteral("QUOREL-123/abc"), QStringLiteral("CODE-128:QUOREL-123/abc")},
        {QStringLiteral("I2OF5"), QStringLiteral("12345678901234"), QStringLiteral("I2/5:12345678901234")},
        {QStringLiteral("EAN13"), QStringLiteral("789123456789"), QStringLiteral("EAN-13:7891234567895")},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.simbologia.toStdString());
        ConjuntoDados um(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
        um.adicionar({c.conteudo, QStringLiteral("PRODUTO ÚNICO")});
        Dados dd;
        dd.adicionar(um);
        Definicao def = definicaoEtiquetas();
        def.secoes[0].detalhe.elementos[1].simbologia = c.simbologia;
        const QString pdf = dir.filePath(c.simbologia + QStringLiteral(".pdf"));
        salvarPdf(gerarRelatorio(def, dd), pdf);
        const QString base = dir.filePath(c.simbologia);
        // With -singlefile only the first page is converted and the image is named without a page
        // number, so the path checked next is known in advance. One row and the summary fit on
        // that page, which puts both codes in the picture.
        rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
        ASSERT_TRUE(QFile::exists(base + QStringLiteral(".png")));
        const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), base + QStringLiteral(".png")});
        EXPECT_TRUE(lido.contains(c.esperado)) << lido.toStdString();
        EXPECT_TRUE(lido.contains(QStringLiteral("QR-Code:https://exemplo.com.br/consulta?chave=") + c.conteudo.left(3)))
            << lido.toStdString();
        // Read as raw bytes: the UTF-8 of the content survives (zbar guesses other charsets otherwise).
        QProcess bruto;
        // The other symbologies are switched off so that the raw output holds the QR content
        // alone.
        bruto.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), QStringLiteral("-Sqrcode.enable"), QStringLiteral("-Scode128.disable"), QStringLiteral("-Si25.disable"), QStringLiteral("-Sean13.disable"), base + QStringLiteral(".png")});
        bruto.waitForFinished(60000);
        EXPECT_TRUE(bruto.readAllStandardOutput().contains(QStringLiteral("&ação=1").toUtf8()));
    }
}

TEST(Pdf, TextoEPaginasConferidosPeloPoppler)
{
    ConjuntoDados cd(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    // The last row is number 25; finding it in the extracted text later shows that the list was
    // not cut short over its pages.
    for (int i = 0; i < 25; ++i)
        cd.adicionar({QStringLiteral("%1").arg(1000 + i), QStringLiteral("PRODUTO Nº %1 - FEIJÃO").arg(i + 1)});
    Dados dados;
    dados.adicionar(cd);
    Definicao d = definicaoEtiquetas();
    d.secoes[0].detalhe.elementos[1].simbologia = QStringLiteral("CODE128");
    const Documento doc = gerarRelatorio(d, dados);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    InformacaoPdf info;
    info.titulo = QStringLiteral("Lista de produtos");
    info.autor = QStringLiteral("Quorel");
    info.assunto = QStringLiteral("Número: 000.000.001; Destinatário: JOSÉ");
    salvarPdf(doc, pdf, info);

    const QString meta = rodar(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_EQ(campoPdfinfo(meta, QStringLiteral("Pages")), QString::number(doc.paginas.size()));
    EXPECT_EQ(campoPdfinfo(meta, QStringLiteral("Title")), QStringLiteral("Lista de produtos"));
    // A4 is 210 x 297 mm, which at 72 points per inch comes to 595.3 x 841.9, shown here rounded.
    EXPECT_EQ(campoPdfinfo(meta, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    // The final dash sends the text to standard output, where rodar picks it up.
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("LISTA DE PRODUTOS - AÇÃO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("PRODUTO Nº 25 - FEIJÃO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pág.1 de %1").arg(doc.paginas.size())));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pág.%1 de %1").arg(doc.paginas.size())));
    EXPECT_EQ(texto.count(QStringLiteral("LISTA DE PRODUTOS")), doc.paginas.size()) << "the page header on every page";

    // The stream form gives the same document.
    QBuffer buffer;
    // The stream is opened by the caller, and salvarPdf writes into it as it stands.
    buffer.open(QIODevice::WriteOnly);
    salvarPdf(doc, buffer, info);
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
    EXPECT_GT(buffer.data().size(), 1000);
}

TEST(Pdf, ArquivoQueNaoPodeSerGravado)
{
    Documento doc;
    // One blank page is enough, because the error comes from the path and not from the content.
    // The message must name the file that could not be written.
    doc.paginas << Pagina();
    try {
        salvarPdf(doc, QStringLiteral("/proc/nao/existe.pdf"));
        FAIL() << "no error";
    } catch (const quorel::Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao gerar PDF. Arquivo: /proc/nao/existe.pdf")));
    }
}

TEST(Pdf, ConteudoInvalidoDeCodigoDeBarras)
{
    ConjuntoDados cd(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    cd.adicionar({QStringLiteral("ABC"), QStringLiteral("X")});
    Dados dados;
    dados.adicionar(cd);
    // The letters ABC cannot be coded by the two digit-only symbologies, and PDF999 is not a known
    // name. The error has to come while the report is generated, before there is any output to
    // paint.
    for (const char* simb : {"EAN13", "I2OF5", "PDF999"}) {
        Definicao d = definicaoEtiquetas();
        d.secoes[0].detalhe.elementos[1].simbologia = QString::fromLatin1(simb);
        EXPECT_THROW(gerarRelatorio(d, dados), quorel::Erro) << simb;
    }
}

TEST(Pdf, ImpressoraEmArquivoRepeteAsCopias)
{
    ConjuntoDados cd(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    for (int i = 0; i < 12; ++i)
        cd.adicionar({QStringLiteral("%1").arg(i), QStringLiteral("ITEM %1").arg(i)});
    Dados dados;
    dados.adicionar(cd);
    Definicao d = definicaoEtiquetas();
    d.secoes[0].detalhe.elementos[1].simbologia = QStringLiteral("CODE128");
    const Documento doc = gerarRelatorio(d, dados);
    ASSERT_EQ(doc.paginas.size(), 2);

    QTemporaryDir dir;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    // A PDF has no printer behind it to repeat the sheets, so imprimir must write the copies out
    // itself: 2 pages * 2 copies = 4.
    impressora.setCopyCount(2);
    imprimir(doc, impressora);
    const QString meta = rodar(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("impresso.pdf"))});
    EXPECT_EQ(campoPdfinfo(meta, QStringLiteral("Pages")), QStringLiteral("4"));
    const QString texto = rodar(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("impresso.pdf")), QStringLiteral("-")});
    // Rows count from 0, so ITEM 11 is the last of the twelve and appears once per copy. A shorter
    // text such as ITEM 1 would also match 10 and 11.
    EXPECT_EQ(texto.count(QStringLiteral("ITEM 11")), 2);
}

TEST(Pdf, DocumentosJuntosNumaSoSaidaComNumeracaoPropria)
{
    // Each call lays out a complete report with its own orientation, so its page numbers and
    // totals are settled before anything is joined.
    auto doc = [](int linhas, bool paisagem) {
        ConjuntoDados cd(QStringLiteral("frxDBProduto"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
        for (int i = 0; i < linhas; ++i)
            cd.adicionar({QStringLiteral("%1").arg(i), QStringLiteral("ITEM %1").arg(i)});
        Dados dados;
        dados.adicionar(cd);
        Definicao d = definicaoEtiquetas();
        d.secoes[0].detalhe.elementos[1].simbologia = QStringLiteral("CODE128");
        d.paisagem = paisagem;
        return gerarRelatorio(d, dados);
    };
    // Twelve rows take two portrait pages; the single row with its summary needs about 98 mm and
    // fits on one landscape page.
    const Documento junto = juntarDocumentos({doc(12, false), doc(1, true)});
    ASSERT_EQ(junto.paginas.size(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("junto.pdf"));
    salvarPdf(junto, pdf);
    // Giving the same first and last page limits the text to that page, so a footer cannot be
    // found on the wrong one.
    auto pagina = [&](int n) {
        return rodar(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    };
    EXPECT_TRUE(pagina(1).contains(QStringLiteral("Pág.1 de 2")));
    EXPECT_TRUE(pagina(2).contains(QStringLiteral("Pág.2 de 2")));
    EXPECT_TRUE(pagina(3).contains(QStringLiteral("Pág.1 de 1"))) << "the second document numbers its own pages";
    const QString tamanhos = rodar(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), pdf});
    // Width and height swap between pages 2 and 3, which shows that the paper is set for each page
    // and not once for the file. The pattern allows decimals, since the tool may print 595.28
    // instead of 595.
    EXPECT_TRUE(tamanhos.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+595(\\.\\d+)? x 842"))))
        << tamanhos.toStdString();
    EXPECT_TRUE(tamanhos.contains(QRegularExpression(QStringLiteral("Page\\s+3 size:\\s+842(\\.\\d+)? x 595"))))
        << "each keeps its paper: " << tamanhos.toStdString();
}
