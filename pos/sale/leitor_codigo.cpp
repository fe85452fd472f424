/*
 * Gathers characters into a run and decides at Enter, by spacing, length and digits alone, whether
 * it was a scan; every key must be reported in order.
 */
#include "pos/sale/leitor_codigo.h"

namespace quorel::pos {

void LeitorCodigo::caractere(QChar c, qint64 ms, const QString& textoAntes)
{
    // A gap of 40 ms continues the run; 41 ms, or a missing or earlier timestamp, starts a new
    // one.
    const bool continua = !m_codigo.isEmpty() && ms > 0 && m_ultimo > 0 && ms >= m_ultimo
        && ms - m_ultimo <= IntervaloMaximoMs;
    if (!continua) {
        m_codigo.clear();
        m_textoAntes = textoAntes;
        m_valido = ms > 0;
    }
    m_codigo += c;
    m_ultimo = ms;
    if (!c.isDigit())
        m_valido = false;
}

void LeitorCodigo::interromper()
{
    m_codigo.clear();
    m_valido = false;
    m_ultimo = 0;
}

std::optional<QString> LeitorCodigo::enter(qint64 ms)
{
    const bool rajada = m_valido && m_codigo.size() >= TamanhoMinimo && ms > 0 && ms >= m_ultimo
        && ms - m_ultimo <= IntervaloMaximoMs;
    const QString codigo = m_codigo;
    interromper();
    if (!rajada)
        return std::nullopt;
    return codigo;
}

} // namespace quorel::pos
