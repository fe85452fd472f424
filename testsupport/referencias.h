#pragma once
// Reference files ("golden" files) that generated text must match line for line: a test compares
// its output with tests/golden/<name> of its folder; QUOREL_REGRAVAR_REFERENCIAS=1 rewrites them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace quorel::teste {

// An empty result means equal, else the first line that differs, readable.
inline QString compararComReferencia(const QString& pasta, const QString& nome, const QString& texto)
{
    const QString arquivo = pasta + QLatin1Char('/') + nome;
    if (qEnvironmentVariableIntValue("QUOREL_REGRAVAR_REFERENCIAS") == 1) {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("não gravou ") + arquivo;
        f.write(texto.toUtf8());
        return QString();
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("referência ausente: ") + arquivo;
    const QStringList esperado = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList obtido = texto.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(esperado.size(), obtido.size()); ++i) {
        const QString a = esperado.value(i), b = obtido.value(i);
        if (a != b)
            return QStringLiteral("%1, linha %2:\n  esperado: %3\n  obtido:   %4").arg(nome).arg(i + 1).arg(a, b);
    }
    return QString();
}

// A receipt printer's buffer as one readable text: entries one per line, their inner CR LF as "↵".
inline QString textoDoBuffer(const QStringList& entradas)
{
    QStringList r;
    for (QString e : entradas)
        r << e.replace(QLatin1String("\r\n"), QStringLiteral("↵"));
    return r.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace quorel::teste
