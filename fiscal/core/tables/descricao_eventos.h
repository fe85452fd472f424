#pragma once
// The texts of the event types the transport documents (CT-e, MDF-e) describe alike: what an
// event writes as descEvento and the title it prints under. Each family keeps a short table of
// its own (its cancellation title, its own events) looked up before this shared one.
#include "fiscal/core/tables/tabelas.h"

#include <QString>

#include <span>

namespace quorel {

struct DescricaoEvento {
    TpcnTpEvento tipo;
    const char16_t* desc;
    const char16_t* titulo; // null: the same as desc
};

// The family's own row first, then the shared one; null when neither knows the type.
const DescricaoEvento* ProcurarDescricaoEvento(TpcnTpEvento tipo, std::span<const DescricaoEvento> proprias);
// descEvento of the row; empty without one.
QString TextoDescricaoEvento(const DescricaoEvento* d);
// The printed title of the row; "Não Definido" without one.
QString TituloDescricaoEvento(const DescricaoEvento* d);

} // namespace quorel
