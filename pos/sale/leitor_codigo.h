#pragma once
// Tells a bar-code scanner's burst from typing. A scanner is a keyboard to the computer: it sends
// the code's characters a few milliseconds apart and ends them with Enter, whichever field has the
// focus. A person's keys come far apart (a fast typist's are over 60 ms apart, a scanner's under
// 30). The keys' own timestamps are read, never the clock, so a burst is judged the same on a busy
// machine and tests feed keys with the timestamps they choose. A key without a timestamp (0) says
// nothing of its timing and never makes a burst.
#include <QString>
#include <optional>

namespace quorel::pos {

class LeitorCodigo {
public:
    // The longest gap between two keys of one burst, and between its last key and Enter.
    static constexpr qint64 IntervaloMaximoMs = 40;
    // The shortest code taken for a scan: EAN-8, the shortest retail bar code. Codes are digits.
    static constexpr int TamanhoMinimo = 8;

    // A printable character typed at `ms` into a field whose text was `textoAntes` just before it.
    void caractere(QChar c, qint64 ms, const QString& textoAntes);
    // Any other key (Backspace, arrows, a click) ends what was being gathered.
    void interromper();
    // Enter at `ms`: the scanned code when the characters since the last pause came as a scanner
    // sends them; the gathering starts again either way.
    std::optional<QString> enter(qint64 ms);
    // The field's text before the burst's first character (to give the field back its own text).
    QString textoAntes() const { return m_textoAntes; }

private:
    QString m_codigo;
    QString m_textoAntes;
    qint64 m_ultimo = 0;
    bool m_valido = false;
};

} // namespace quorel::pos
