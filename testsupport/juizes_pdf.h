#pragma once
// Outside judges of the A4 printouts: the PDF's text as pdftotext lays it out, and the bar and
// QR codes zbarimg reads from the pages rendered by pdftoppm at 300 dpi.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::teste {

inline QString textoDoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int paginasDoPdf(const QString& pdf)
{
    return int(textoDoPdf(pdf).count(QLatin1Char('\f')));
}

// pdfinfo's size of every page in whole points ("595 x 842" for A4, "420 x 595" for A5).
inline QStringList tamanhosDasPaginas(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("999"), pdf});
    p.waitForFinished(60000);
    QStringList r;
    static const QRegularExpression tamanho(QStringLiteral("^Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = tamanho.match(l);
        if (m.hasMatch())
            r << QString::number(m.captured(1).toDouble(), 'f', 0) + QStringLiteral(" x ")
                    + QString::number(m.captured(2).toDouble(), 'f', 0);
    }
    return r;
}

// Every code read on every page, one "TYPE:content" per line (a code repeated on a page is read
// once). With a height, only the top of each page that tall (pixels) is read.
inline QStringList codigosDoPdf(const QString& pdf, int resolucao = 300, int alturaTopo = 0)
{
    QTemporaryDir dir;
    QProcess r;
    QStringList argumentos {QStringLiteral("-r"), QString::number(resolucao), QStringLiteral("-png")};
    if (alturaTopo > 0)
        argumentos << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
                   << QStringLiteral("-W") << QString::number(resolucao * 9) << QStringLiteral("-H") << QString::number(alturaTopo);
    r.start(QStringLiteral("pdftoppm"), argumentos << pdf << dir.filePath(QStringLiteral("p")));
    r.waitForFinished(300000);
    QStringList codigos;
    const QStringList paginas = QDir(dir.path()).entryList({QStringLiteral("p*.png")}, QDir::Files, QDir::Name);
    for (const QString& pagina : paginas) {
        QProcess z;
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(pagina)});
        z.waitForFinished(120000);
        for (const QString& l : QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            codigos << l;
    }
    return codigos;
}

} // namespace quorel::teste
