/*
 * Cuts a text into documents by searching for tags, without parsing the XML, and empties streams
 * for rewriting.
 */
#include "fiscal/core/lista_documentos.h"

#include <QBuffer>
#include <QFileDevice>

namespace quorel {

QStringList DividirDocumentos(const QString& ATexto, const QString& AFechamento, const QString& AAbertura,
                              const QStringList& AEnvelopes)
{
    QStringList pecas;
    QString resto = ATexto;
    while (resto.contains(AFechamento)) {
        const qsizetype n = resto.indexOf(AFechamento);
        qsizetype fim = n + AFechamento.size();
        // The first envelope in list order that qualifies wins, not the nearest.
        for (const QString& envelope : AEnvelopes) {
            const qsizetype p = resto.indexOf(envelope, n);
            if (p < 0)
                continue;
            // Searched from the closing tag on, so this document's own opening is not counted.
            const qsizetype proxima = resto.indexOf(AAbertura, n);
            if (proxima < 0 || proxima > p) {
                fim = p + envelope.size();
                break;
            }
        }
        pecas << resto.left(fim);
        resto = resto.mid(fim).trimmed();
    }
    // Text after the last closing tag is dropped; with no closing tag the list is empty.
    return pecas;
}

void EsvaziarStream(QIODevice& AStream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->buffer().clear();
        // Clearing the array does not move the device's position.
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    } else {
        AStream.seek(0);
    }
}

} // namespace quorel
