#pragma once
// Decompression of data from outside under a bound. A few kilobytes of deflate can hold
// gigabytes, so whatever inflates data the program did not make counts the bytes it produces
// against a budget and stops, with ErroLimiteDescompactacao, before the budget is passed: one
// budget per member (a document, a file of an archive) and one for the whole (an answer of the
// authority, an archive), each with the message that names what was refused.
//
// inflarLimitado is the one inflate of outside data (the distribution service's documents);
// the archive reader (app/data/rotinas.h) counts what libzip hands it against the same budgets.
#include "base/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace quorel {

class OrcamentoDescompactacao {
public:
    // `recusa` builds the refusal's message when the budget is passed (it may read what the
    // caller knows by then).
    OrcamentoDescompactacao(qint64 limite, std::function<QString()> recusa);

    // Counts `bytes` more; throws ErroLimiteDescompactacao when the total passes the limit.
    void consumir(qint64 bytes);
    // True when `bytes` more would pass the limit (a size declared before anything is read).
    bool excederia(qint64 bytes) const { return bytes > m_limite - m_usado; }
    [[noreturn]] void recusar() const;

    qint64 usado() const { return m_usado; }
    qint64 limite() const { return m_limite; }

private:
    qint64 m_limite;
    qint64 m_usado = 0;
    std::function<QString()> m_recusa;
};

// zlib's window bits: a raw deflate stream, a zlib stream, a gzip member.
enum class FormatoDeflate {
    Cru = -15,
    Zlib = 15,
    Gzip = 31
};

// Inflates one stream, counting what it produces against `membro` and, when given, `total`.
// A damaged or incomplete stream throws Erro(mensagemInvalido).
QByteArray inflarLimitado(QByteArrayView dados, FormatoDeflate formato, OrcamentoDescompactacao& membro,
                          OrcamentoDescompactacao* total, const QString& mensagemInvalido);

} // namespace quorel
