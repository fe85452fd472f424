/*
 * Turns a font description into a Qt font and measures text with it. Measurements go through one
 * cached metrics object per font, taken against a tiny image that exists only to set the
 * resolution. Medidor converts between those pixels and millimetres, and the shrinking and padding
 * functions search for a fit by calling Medidor::largura again and again, which the cache keeps
 * affordable.
 */
#include "report/fontes.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <memory>

namespace quorel::relatorio {

namespace {

// Measures at the PDF writer's resolution, so fitting decides what the page shows.
constexpr int DpiMedida = 1200;
// One pixel is about 0.0212 mm, so a box 100 mm wide is about 4724 pixels.
constexpr double MmPorPixel = 25.4 / DpiMedida;

const QImage& superficie()
{
    static const QImage img = [] {
        // Nothing is drawn on it. QImage takes its resolution in dots per metre, and 1200 / 0.0254
        // rounds to 47244.
        QImage i(1, 1, QImage::Format_Mono);
        const int dpm = qRound(DpiMedida / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QString chave(const Fonte& f)
{
    // Underlining is not in the key, so fonts that differ only in it share one entry.
    return f.nome + QLatin1Char('|') + QString::number(f.tamanho) + QLatin1Char(f.negrito ? 'b' : '-')
        + QLatin1Char(f.italico ? 'i' : '-');
}

const QFontMetricsF& metricas(const Fonte& f)
{
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    static QMutex mutex;
    // The lock covers the lookup and the creation. The returned reference outlives it because
    // entries are never removed and the metrics sit on the heap, where a rehash of the table does
    // not move them.
    QMutexLocker trava(&mutex);
    auto& m = cache[chave(f)];
    if (!m)
        m = std::make_shared<QFontMetricsF>(fonteQt(f), &superficie());
    return *m;
}

} // namespace

QString familiaSubstituta(const QString& nome)
{
    const QString n = nome.trimmed().toLower();
    if (n.isEmpty() || n == u"arial" || n == u"helvetica" || n == u"sans" || n == u"sans-serif")
        return QStringLiteral("Liberation Sans");
    if (n.startsWith(u"times"))
        return QStringLiteral("Liberation Serif");
    if (n.startsWith(u"courier"))
        return QStringLiteral("Liberation Mono");
    // Still reachable after the test for "arial", which compares the whole name and not a prefix.
    if (n == u"arial narrow")
        return QStringLiteral("Liberation Sans Narrow");
    return nome;
}

QFont fonteQt(const Fonte& fonte)
{
    QFont f(familiaSubstituta(fonte.nome));
    // Qt does not accept a point size of 0 or less, so such a font is set to 1 point.
    f.setPointSizeF(fonte.tamanho > 0 ? fonte.tamanho : 1.0);
    f.setBold(fonte.negrito);
    f.setItalic(fonte.italico);
    f.setUnderline(fonte.sublinhado);
    // Unhinted outlines keep widths proportional to the size on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Without kerning, a width does not depend on which letters stand side by side.
    f.setKerning(false);
    return f;
}

double Medidor::largura(const Fonte& fonte, const QString& texto)
{
    return metricas(fonte).horizontalAdvance(texto) * MmPorPixel;
}

double Medidor::alturaLinha(const Fonte& fonte)
{
    return metricas(fonte).lineSpacing() * MmPorPixel;
}

QStringList Medidor::quebrar(const Fonte& fonte, const QString& texto, double largura)
{
    const QFontMetricsF& fm = metricas(fonte);
    // The width is turned into pixels once, with a hundredth of a pixel to spare so that rounding
    // does not break a text exactly as wide as its box.
    const double limite = largura / MmPorPixel + 0.01;
    QStringList linhas;
    QString normal = texto;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragrafo : normal.split(QLatin1Char('\n'))) {
        // A paragraph that fits keeps its blanks as they are, and an empty one gives an empty
        // line, so the result has at least one line.
        if (fm.horizontalAdvance(paragrafo) <= limite) {
            linhas << paragrafo;
            continue;
        }
        QString atual;
        const QStringList palavras = paragrafo.split(QLatin1Char(' '));
        for (const QString& palavra : palavras) {
            const QString tentativa = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
            if (fm.horizontalAdvance(tentativa) <= limite) {
                atual = tentativa;
                continue;
            }
            if (!atual.isEmpty())
                linhas << atual;
            // A word wider than the box is cut where it stops fitting.
            QString resto = palavra;
            while (fm.horizontalAdvance(resto) > limite && resto.size() > 1) {
                // At least one character is taken per turn, even if it is wider than the box, so
                // the loop ends. The tail that fits starts the next line and may be joined by the
                // following words.
                qsizetype n = 1;
                while (n < resto.size() && fm.horizontalAdvance(resto.left(n + 1)) <= limite)
                    ++n;
                linhas << resto.left(n);
                resto = resto.mid(n);
            }
            atual = resto;
        }
        linhas << atual;
    }
    return linhas;
}

double diminuirFonteSeNecessario(const Fonte& fonte, const QString& texto, double largura, double minimo)
{
    minimo = std::max(1.0, minimo);
    QString umaLinha = texto;
    umaLinha.remove(QLatin1Char('\r'));
    umaLinha.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Fonte f = fonte;
    while (f.tamanho > minimo && Medidor::largura(f, umaLinha) > largura)
        f.tamanho = std::max(minimo, f.tamanho - 1.0);
    return f.tamanho;
}

namespace {

// Pads the text to n characters by spreading blanks over its "|" marks, from the left.
QString espalhar(const QString& texto, qsizetype n)
{
    QStringList partes = texto.split(QLatin1Char('|'));
    qsizetype base = 0;
    for (const QString& p : partes)
        base += p.size();
    const qsizetype vaos = partes.size() - 1;
    if (vaos <= 0)
        return partes.join(QString()).leftJustified(n, QLatin1Char(' '));
    // "AB|CD|E" padded to 10 has 5 characters and lacks 5 blanks over 2 gaps: the first gets 3 and
    // the second 2.
    const qsizetype falta = std::max<qsizetype>(0, n - base);
    QString r;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        r += partes[i];
        if (i < vaos)
            r += QString(falta / vaos + (i < falta % vaos ? 1 : 0), QLatin1Char(' '));
    }
    return r;
}

} // namespace

QString espacejarTextoGrafico(const QString& texto, double largura, const Fonte& fonte)
{
    // The length counts the marks too, so the first attempt already puts one blank at each of
    // them. If that reaches the width, it is returned as it is.
    qsizetype n = texto.size();
    QString anterior = espalhar(texto, n);
    if (Medidor::largura(fonte, anterior) >= largura)
        return anterior;
    for (;;) {
        const QString proximo = espalhar(texto, n + 1);
        // The cap on n ends the search when adding blanks does not reach the width.
        if (Medidor::largura(fonte, proximo) >= largura || n > 10000)
            return anterior;
        anterior = proximo;
        ++n;
    }
}

} // namespace quorel::relatorio
