#pragma once
// The originating documents of a CT-e as the DACTE lists them: two documents a row, the left
// column taking the even-counted ones, in one order over paper notes, NF-e, other documents and
// then, per previous issuer, its paper and its electronic documents.
#include "fiscal/transport/cte/cte.h"
#include "fiscal/transport/impressao/quadros.h"

#include <QList>
#include <QString>

namespace quorel::cte {

using impressao::itens;

struct TLinhaDocumentos {
    QString TIPO_1, CNPJCPF_1, DOCUMENTO_1;
    QString TIPO_2, CNPJCPF_2, DOCUMENTO_2;
};

// The rows, each text cut to its field's size (type 15, CNPJ/CPF or key 70, document 43).
QList<TLinhaDocumentos> DocumentosOriginarios(const TCTe& cte);

// The column titles of the list, decided once from what the CT-e carries.
struct TTitulosDocumentos {
    QString cnpjcpf;
    QString serie;
};
TTitulosDocumentos TitulosDocumentos(const TCTe& cte);

// One side of a row as printed: the type padded to 33, the CNPJ/CPF to 20 (a key to 54), then
// the document; empty when the side has no type.
QString TextoDocumento(const QString& tipo, const QString& cnpjcpf, const QString& documento);

} // namespace quorel::cte
