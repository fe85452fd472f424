#pragma once
// Receipt bytes judged by the virtual receipt printer of the shared tools (and its picture by the
// bar-code reader), as a shop would see them on paper.
#include "testsupport/fontes.h"
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorel::teste {

// The project's folder, where the receipt printer lives in tools/escpos-render.
inline QString pastaCompartilhada()
{
    return caminhoFonte();
}

struct ReciboJulgado {
    bool ok = false;
    QString erro;
    QStringList linhas; // the transcript, one printed line each
    QString codigos; // what zbarimg read from the picture
};

inline ReciboJulgado julgarRecibo(const QByteArray& bytes, const QString& pasta, int colunas = 42,
                                  const char* codepage = "cp850")
{
    ReciboJulgado j;
    const QString bin = pasta + QStringLiteral("/recibo.bin"), png = pasta + QStringLiteral("/recibo.png"),
                  txt = pasta + QStringLiteral("/recibo.txt");
    QFile f(bin);
    if (!f.open(QIODevice::WriteOnly)) {
        j.erro = QStringLiteral("não gravou ") + bin;
        return j;
    }
    f.write(bytes);
    f.close();
    QProcess render;
    render.start(pastaCompartilhada() + QStringLiteral("/tools/escpos-render/escpos-render"),
                 {QStringLiteral("--width"), QString::number(colunas), QStringLiteral("--codepage"),
                  QString::fromLatin1(codepage), QStringLiteral("--png"), png, QStringLiteral("--text"), txt, bin});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        j.erro = QString::fromUtf8(render.readAllStandardError());
        return j;
    }
    QFile t(txt);
    t.open(QIODevice::ReadOnly);
    j.linhas = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    zbar.waitForFinished(60000);
    j.codigos = QString::fromUtf8(zbar.readAllStandardOutput());
    j.ok = true;
    return j;
}

} // namespace quorel::teste
