#pragma once
// Texts the layout fixes word for word (the conditions of use of an event, the name of a query
// service): the schema accepts only its own spellings, so the accent filter the settings choose for
// every other text never applies to them, whoever writes the document.
#include "fiscal/core/xml/gerador.h"

namespace quorel {

inline void wCampoFixo(TGerador& g, Rotulo ID, Rotulo TAG, qint16 min, qint16 max, QStringView texto,
                       Rotulo Descricao = {})
{
    struct Restaura {
        bool& opcao;
        bool antes;
        ~Restaura() { opcao = antes; }
    } restaura {g.Opcoes.RetirarAcentos, g.Opcoes.RetirarAcentos};
    g.Opcoes.RetirarAcentos = false;
    g.wCampo(tcStr, ID, TAG, min, max, 1, texto, Descricao);
}

} // namespace quorel
