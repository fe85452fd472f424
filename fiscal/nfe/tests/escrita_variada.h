#pragma once
// The text compared by the varied-writing test: the XML of a varied document and its alerts, and
// the separator between the recorded documents.
#include "notas_variadas.h"

#include "fiscal/nfe/document/nfew.h"

namespace quorel::teste {

constexpr unsigned kNotasVariadas = 30;
inline const QString kSeparadorNotas = QStringLiteral("\n=====\n");

// Odd seeds are written indented, even ones on one line.
inline QString escritaVariada(unsigned semente)
{
    TNFe n = notaVariada(semente);
    TNFeW w(n);
    w.Gerador.Opcoes.IdentarXML = semente % 2 == 1;
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML + u'\n' + w.Gerador.ListaDeAlertas.join(u'\n');
}

} // namespace quorel::teste
