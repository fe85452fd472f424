#pragma once
// The payables (CPAGAR) a document creates: one writer for every screen that makes them, so a
// payable is always written the same way (an open title: nothing paid, its remainder its value).
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class TDados;

struct TituloPagar {
    QDate data; // DATA: when it was written
    int fornecedor = 0; // FKFORNECE
    QString doc; // DOC, at most 15 characters
    QDate vencimento; // DTVENCIMENTO
    QString historico; // HISTORICO, cut to 50 characters
    Currency valor; // VALOR, two decimals (half away from zero)
    int empresa = 0; // FKEMPRESA
    int compra = 0; // FK_COMPRA (0: none)
};

// Writes the titles, in order, each with a key of the CPAGAR generator; SITUACAO 'A', DESCONTO,
// JUROS and VLPAGO 0, VL_RESTANTE = VALOR, FK_USUARIO the logged-in user. Runs in the caller's
// transaction (or commits at once without one). Returns the keys, in order. A title with no
// supplier, no due date or a value not above zero is refused (Erro) before anything is written.
QList<int> gravarTitulosPagar(TDados& dados, const QList<TituloPagar>& titulos);

} // namespace quorel
