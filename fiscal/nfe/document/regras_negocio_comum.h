#pragma once
// Inside the business-rule check: the pass's state, the terms the rules are written in, and the
// shape of a rule row (code, text, condition) that both halves of the check use.
#include "base/currency.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/regras_negocio.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorel::regras {

// A date-time as the wall clock shows it, in milliseconds from 30 December 1899 (the day count
// zero); a value not set is zero. Comparing wall clocks keeps the check free of the machine's
// zone: the note's times and "now" are both the issuer's local times.
qint64 relogio(const QDateTime& d);
// The date part only, in the same unit.
qint64 dataDe(const QDateTime& d);
constexpr qint64 kMinuto = 60 * 1000;
constexpr qint64 kDia = 24 * 60 * kMinuto;

// Set: not empty once trimmed. Filled: not empty as it stands (the rules that look at the raw text).
inline bool definido(const QString& s) { return !s.trimmed().isEmpty(); }
inline bool preenchido(const QString& s) { return !s.isEmpty(); }
QString digitos(const QString& s);
// The first two characters of the code's decimal text as a number (a state's prefix).
int prefixoUF(int codigoMunicipio);
// Same CNPJ or CPF, whether written with its punctuation or not.
bool mesmoDocumento(const QString& a, const QString& b);

struct Contexto {
    const TNFe& nfe;
    const TParametrosRegrasNegocio& param;
    qint64 agora = 0;
    qint64 t5 = 0;
    bool nfce = false;
    bool nfe55 = false;
    double versao = 0;
    QStringList& mensagens;

    bool versao400() const { return versao >= 4.0 - 1e-9; }
};

// A rule of the document: fires when the condition holds.
struct Regra {
    int codigo;
    const char16_t* texto; // the text after "NNN-"
    bool (*condicao)(const Contexto&);
};

// A rule looked at once per element of a group (an item, an instalment, a payment...).
template <typename E>
struct RegraDe {
    int codigo;
    const char16_t* texto;
    bool (*condicao)(const Contexto&, const E&);
};

QString mensagem(int codigo, const char16_t* texto);

template <std::size_t N>
void avaliar(const Contexto& c, const Regra (&tabela)[N])
{
    for (const Regra& r : tabela)
        if (r.condicao(c))
            c.mensagens << mensagem(r.codigo, r.texto);
}

// sufixo: what follows the text (the item number and "]" for item rules).
template <typename E, std::size_t N>
void avaliar(const Contexto& c, const RegraDe<E> (&tabela)[N], const E& elemento, const QString& sufixo = {})
{
    for (const RegraDe<E>& r : tabela)
        if (r.condicao(c, elemento))
            c.mensagens << mensagem(r.codigo, r.texto) + sufixo;
}

// The two halves of the pass, in the order they run.
void regrasDocumento(const Contexto& c);
void regrasItensTotaisPagamentos(const Contexto& c);

} // namespace quorel::regras
