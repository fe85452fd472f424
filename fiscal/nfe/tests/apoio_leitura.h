#pragma once
// Helpers of the reader, event and service-message tests: the shared fixtures and schemas.
#include "testsupport/fontes.h"
#include "documentos.h"
#include "testsupport/juizes.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace quorel::teste {

inline QString pastaCompartilhada()
{
    return caminhoFonte();
}

inline QString caminhoFixture(const QString& relativo) { return pastaCompartilhada() + u"/fixtures/" + relativo; }

// The fixture's text (UTF-8); empty when it cannot be read.
inline QString lerFixture(const QString& relativo)
{
    QFile f(caminhoFixture(relativo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The schema judge's messages; empty when it accepts the text, or when xmllint is not installed
// and the test is run by hand (under the test command, which installs it, its absence is said).
inline QString juizEsquema(const QString& xml, const QString& esquema)
{
    if (xmllintDisponivel()) return validarEsquema(xml, esquema);
    return juizes::obrigatorios() ? QStringLiteral("xmllint ausente: o comando de testes o instala") : QString();
}

// A date-time as the readers keep it: the wall clock of the text, whatever the zone.
inline QString relogio(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace quorel::teste
