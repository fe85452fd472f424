#pragma once
// The tax authority's reception rules that a note can be checked against before it is sent: the
// document as a whole (identification, parties, transport, model-specific groups, invoice and
// downloaders) and then its items, totals and payments. Every rule whose condition holds is
// reported with the authority's code and text; nothing stops at the first one.
//
// The check reads the note's model, three settings and the clock, all passed in, and changes
// nothing.
#include "fiscal/core/tabelas.h"

#include <QDateTime>
#include <QStringList>

namespace quorel {

class TNFe;

struct TParametrosRegrasNegocio {
    // The configured state's IBGE code (the state whose web services receive the note).
    int UFCodigo = 0;
    TpcnTipoAmbiente Ambiente = TpcnTipoAmbiente::taProducao;
    TpcnTipoEmissao FormaEmissao = TpcnTipoEmissao::teNormal;
    // Now, as the wall clock of the configured time zone; T5 (five minutes on) is taken from it.
    QDateTime Agora;
};

// The rejections of the note, one line each ("NNN-Rejeição: ..."; item rules end in
// "[nItem: n]"), in the order the rules fired. Empty when the note breaks no rule.
QStringList RegrasdeNegociosNFe(const TNFe& ANFe, const TParametrosRegrasNegocio& AParametros);

// "Erro(s) nas Regras de negócios da nota: <nNF>" followed by each rejection, every line ended by
// CR LF; empty when there is none.
QString TextoRegrasdeNegocios(int nNF, const QStringList& ARejeicoes);

} // namespace quorel
