#pragma once
// Outside judges of the A4 printouts: the PDF's text as pdftotext lays it out, and the bar and
// QR codes zbarimg reads from the pages rendered by pdftoppm at 300 dpi.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorel::teste {

inline QString textoDoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int paginasDoPdf(const QString& pdf)
{
    return int(textoDoPdf(pdf).count(QLatin1Char('\f')));
}

// Every code read on every page, one "TYPE:content" per line (a code repeated on a page is read
// once). With a height, only the top of each page that tall (pixels) is read.
inline QStringList codigosDoPdf(const QString& pdf, int resolucao = 300, int alturaTopo = 0)
{
    QTemporaryDir dir;
    QProcess r;
    QStringList argumentos { QStringLiteral("-r"), QString::number(resolucao), QStringLiteral("-png") };
    if (alturaTopo > 0)
        argumentos << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
                   << QStringLiteral("-W") << QString::number(resolucao * 9) << QStringLiteral("-H") << QString::number(alturaTopo);
    r.start(QStringLiteral("pdftoppm"), argumentos << pdf << dir.filePath(QStringLiteral("p")));
    r.waitForFinished(300000);
    QStringList codigos;
    const QStringList paginas = QDir(dir.path()).entryList({ QStringLiteral("p*.png") }, QDir::Files, QDir::Name);
    for (const QString& pagina : paginas) {
        QProcess z;
        z.start(QStringLiteral("zbarimg"), { QStringLiteral("-q"), dir.filePath(pagina) });
        z.waitForFinished(120000);
        for (const QString& l : QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            codigos << l;
    }
    return codigos;
}

} // namespace quorel::teste
