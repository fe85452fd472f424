/*
 * Turns documents of millimetre-based drawing operations into PDF output, printed pages or page
 * images. The PDF and printer paths configure the device with the first page's paper, begin a
 * painter, then share one loop that changes page and paper and replays each page's operations. The
 * image path sizes a bitmap itself and replays a single page through the same drawing function.
 * Joining documents writes the paper onto each page, which lets that loop switch size in the
 * middle of a job.
 */
#include "report/pintor.h"

#include "base/errors.h"
#include "report/fontes.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace quorel::relatorio {

namespace {

constexpr double FolgaTexto = 0.4; // mm, as the layout measures

// The size given already has landscape swapped in, so the orientation stays Portrait; turning it
// here would swap it twice. ExactMatch keeps odd sizes from snapping to a nearby standard one, and
// zero margins put the origin at the paper's corner.
QPageLayout layoutPagina(const QSizeF& papel)
{
    const QPageSize tamanho(papel, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(tamanho, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The caller must have set the layout for page 0 and begun the painter, because atual starts from
// that paper and begin() has already opened the first page. Copies come out as whole sets: A4 and
// A5 pages with two copies give A4, A5, A4, A5, with the layout switched back before the second
// set.
void pintarTodas(const Documento& documento, QPagedPaintDevice& dispositivo, QPainter& painter, int copias)
{
    const double dpi = dispositivo.logicalDpiY();
    bool primeira = true;
    QSizeF atual = documento.papelDa(0);
    for (int c = 0; c < copias; ++c)
        for (qsizetype i = 0; i < documento.paginas.size(); ++i) {
            const QSizeF papel = documento.papelDa(i);
            if (papel != atual) {
                dispositivo.setPageLayout(layoutPagina(papel)); // applies from the next page on
                atual = papel;
            }
            if (!primeira)
                dispositivo.newPage();
            primeira = false;
            pintarPagina(painter, documento.paginas[i], dpi);
        }
}

QString xmlTexto(const QString& t)
{
    return t.toHtmlEscaped();
}

// Author and keywords travel in the document's XMP metadata.
QByteArray xmp(const QString& titulo, const InformacaoPdf& info)
{
    // All four values go in through one arg() call, so a "%2" inside a title stays plain text
    // instead of being replaced in a later pass.
    const QString x = QStringLiteral(
                          "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                          "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                          "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' "
                          "xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                          "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                          "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>"
                          "<pdf:Keywords>%3</pdf:Keywords><xmp:CreatorTool>%4</xmp:CreatorTool>"
                          "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>")
                          .arg(xmlTexto(titulo), xmlTexto(info.autor), xmlTexto(info.assunto), xmlTexto(info.criador));
    return x.toUtf8();
}

} // namespace

void pintarPagina(QPainter& painter, const Pagina& pagina, double dpi)
{
    const double k = dpi / 25.4; // device dots per mm
    auto r = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Operacao& op : pagina.operacoes) {
        // Painter state carries over from one operation to the next, so each case that draws with
        // a pen or brush sets its own first.
        switch (op.tipo) {
        case TipoOperacao::Texto: {
            if (op.linhas.isEmpty())
                break;
            painter.setFont(fonteQt(op.fonte));
            painter.setPen(op.cor);
            const double lh = op.alturaLinha * k;
            const QRectF caixa = r(op.caixa).adjusted(FolgaTexto * k, 0, -FolgaTexto * k, 0);
            const double total = lh * op.linhas.size();
            double topo = caixa.top();
            // Text taller than its box gives a negative offset: three 4 mm lines in a 10 mm box
            // start 1 mm above it when centred and 2 mm above when bottom-aligned. TextDontClip
            // keeps the overflow visible.
            if (op.alinhamento & Qt::AlignVCenter)
                topo += (caixa.height() - total) / 2;
            else if (op.alinhamento & Qt::AlignBottom)
                topo += caixa.height() - total;
            const int h = int(op.alinhamento & Qt::AlignHorizontal_Mask);
            for (const QString& linha : op.linhas) {
                // Each line gets a rectangle one line high, so vertical alignment is already
                // settled, and the single-line flag keeps the breaks chosen by the layout.
                painter.drawText(QRectF(caixa.left(), topo, caixa.width(), lh), h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                                 linha);
                topo += lh;
            }
            break;
        }
        case TipoOperacao::Linha:
            // The pen is at least one device dot wide: 0.2 mm at 96 dpi is about 0.76 dots and
            // becomes 1, while at 1200 dpi it stays about 9.4.
            painter.setPen(QPen(Qt::black, std::max(1.0, op.espessura * k)));
            painter.drawLine(QPointF(op.caixa.left() * k, op.caixa.top() * k),
                             QPointF(op.caixa.right() * k, op.caixa.bottom() * k));
            break;
        case TipoOperacao::Retangulo:
            // Zero thickness needs NoPen, since the one-dot minimum would otherwise draw a border.
            painter.setPen(op.espessura > 0 ? QPen(Qt::black, std::max(1.0, op.espessura * k)) : QPen(Qt::NoPen));
            painter.setBrush(op.preenchimento.isValid() ? QBrush(op.preenchimento) : QBrush(Qt::NoBrush));
            painter.drawRect(r(op.caixa));
            painter.setBrush(Qt::NoBrush);
            break;
        case TipoOperacao::Imagem: {
            QRectF alvo = r(op.caixa);
            // The picture is fitted and centred: 200 x 100 pixels in a 40 x 40 mm box become 40 x
            // 20 mm with 10 mm free above and below. Without the flag it is stretched to the box.
            if (op.manterProporcao && !op.imagem.isNull()) {
                QSizeF s = QSizeF(op.imagem.size()).scaled(alvo.size(), Qt::KeepAspectRatio);
                alvo = QRectF(alvo.topLeft() + QPointF((alvo.width() - s.width()) / 2, (alvo.height() - s.height()) / 2), s);
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(alvo, op.imagem);
            break;
        }
        case TipoOperacao::Barras:
            // An outline would widen the bars and narrow the gaps between them.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const QRectF& b : op.barras)
                painter.drawRect(r(b));
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
    painter.restore();
}

QImage imagemPagina(const Documento& documento, qsizetype indice, double dpi)
{
    const double k = dpi / 25.4;
    const QSizeF papel = documento.papelDa(indice);
    // Rounding up keeps the last partial dot of the paper: A4 at 96 dpi gives 794 x 1123 pixels.
    QImage img(QSize(qCeil(papel.width() * k), qCeil(papel.height() * k)), QImage::Format_RGB32);
    // Point-sized fonts scale by the image's own resolution, so it must be set before the painter
    // opens; 96 dpi becomes 3780 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    // An index out of range yields a blank white sheet in the document's paper.
    if (indice >= 0 && indice < documento.paginas.size()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        pintarPagina(p, documento.paginas[indice], dpi);
    }
    return img;
}

Documento juntarDocumentos(const QList<Documento>& documentos)
{
    Documento r;
    for (const Documento& d : documentos) {
        if (r.titulo.isEmpty())
            r.titulo = d.titulo;
        // Documents without pages at the front are overridden here, so the paper comes from the
        // first one that has pages.
        if (r.paginas.isEmpty())
            r.papel = d.papel;
        // Works on a copy of the page, so filling in its paper leaves the source document
        // unchanged.
        for (Pagina p : d.paginas) {
            if (p.papel.isEmpty())
                p.papel = d.papel;
            r.paginas << std::move(p);
        }
    }
    return r;
}

void salvarPdf(const Documento& documento, QIODevice& destino, const InformacaoPdf& info)
{
    QPdfWriter w(&destino);
    w.setResolution(1200);
    w.setPageLayout(layoutPagina(documento.papelDa(0)));
    w.setTitle(info.titulo.isEmpty() ? documento.titulo : info.titulo);
    w.setCreator(info.criador);
    // A custom XMP packet replaces the one Qt would write, so it repeats the title and creator set
    // above.
    if (!info.autor.isEmpty() || !info.assunto.isEmpty())
        w.setDocumentXmpMetadata(xmp(info.titulo.isEmpty() ? documento.titulo : info.titulo, info));
    QPainter p;
    if (!p.begin(&w))
        throw Erro(QStringLiteral("Erro ao gerar PDF: não foi possível escrever o documento"));
    pintarTodas(documento, w, p, 1);
    // Ending the painter writes the rest of the PDF, which must happen before the caller closes
    // the device.
    p.end();
}

void salvarPdf(const Documento& documento, const QString& arquivo, const InformacaoPdf& info)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Erro ao gerar PDF. Arquivo: %1 não pode ser gravado (%2)").arg(arquivo, f.errorString()));
    salvarPdf(documento, f, info);
    f.close();
    // Buffered data may only reach the disk on close, so a full disk can first show up here.
    if (f.error() != QFileDevice::NoError)
        throw Erro(QStringLiteral("Erro ao gerar PDF. Arquivo: %1 não pode ser gravado (%2)").arg(arquivo, f.errorString()));
}

void imprimir(const Documento& documento, QPrinter& impressora)
{
    impressora.setFullPage(true);
    impressora.setPageLayout(layoutPagina(documento.papelDa(0)));
    if (!documento.titulo.isEmpty() && impressora.docName().isEmpty())
        impressora.setDocName(documento.titulo);
    // A printer that makes its own copies gets one set of pages; otherwise they are repeated.
    const bool repetir = impressora.outputFormat() == QPrinter::PdfFormat || !impressora.supportsMultipleCopies();
    // With three copies asked, a PDF-format printer receives the pages three times, while one that
    // makes its own copies receives them once.
    const int copias = repetir ? std::max(1, impressora.copyCount()) : 1;
    QPainter p;
    if (!p.begin(&impressora))
        throw Erro(QStringLiteral("Não foi possível iniciar a impressão em \"%1\"").arg(impressora.printerName()));
    pintarTodas(documento, impressora, p, copias);
    p.end();
}

} // namespace quorel::relatorio
