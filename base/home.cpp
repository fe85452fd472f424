/*
 * Resolves the base folder into one function-local static and builds paths on it. iniciar() clears
 * that value, then the first usable argument sets it or pasta() works it out.
 */
#include "base/home.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace quorel {
namespace {
QString& pastaAtual()
{
    static QString pasta;
    return pasta;
}

QString comBarra(QString p)
{
    p = QDir::fromNativeSeparators(p);
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}
} // namespace

QString Home::pasta()
{
    // The first answer is kept: without QUOREL_HOME, a call made before the application object
    // exists fixes the working directory until definir() or iniciar() replaces it.
    if (pastaAtual().isEmpty()) {
        const QString env = qEnvironmentVariable("QUOREL_HOME");
        if (!env.isEmpty())
            pastaAtual() = comBarra(QDir(env).absolutePath());
        else if (QCoreApplication::instance())
            pastaAtual() = comBarra(QCoreApplication::applicationDirPath());
        else
            pastaAtual() = comBarra(QDir::currentPath());
    }
    return pastaAtual();
}

void Home::definir(const QString& pasta)
{
    pastaAtual() = comBarra(QDir(pasta).absolutePath());
}

void Home::iniciar(const QStringList& argumentos)
{
    pastaAtual().clear();
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos.at(i);
        // A final "--home" with nothing after it is passed over.
        if (a == u"--home" && i + 1 < argumentos.size()) {
            definir(argumentos.at(i + 1));
            return;
        }
        if (a.startsWith(u"--home=")) {
            definir(a.mid(7));
            return;
        }
    }
    pasta();
}

QString Home::caminho(const QString& relativo)
{
    QString r = relativo;
    r.replace(u'\\', u'/');
    // Leading slashes go because pasta() already ends in one.
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    return pasta() + r;
}

} // namespace quorel
