#pragma once
// A prepared report written as PDF and read back with pdftotext, the way a reader sees the page.
#include "report/pintor.h"
#include "report/registro.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorel::teste {

// The whole text of the report's PDF (layout kept), or "" when it could not be read.
inline QString textoDoPdf(const relatorio::Documento& doc)
{
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/r.pdf");
    relatorio::salvarPdf(doc, pdf);
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        QFile::copy(pdf, captura + QLatin1Char('/') + doc.titulo + QStringLiteral(".pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace quorel::teste
