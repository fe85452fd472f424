#pragma once
// The commission instalments of a seed or salt order (TfrmFichaPedido, "Ficha de Cliente |
// Parcelas", without its window): the order's commission total split into instalments for the
// supplier's running account (PESSOA_CONTA, linked by FKPEDIDO), adjusted, then concluded.
//
// The instalments live in the dialog until it concludes: concluding writes them, replacing the
// order's earlier rows, in one transaction; cancelling leaves the account as it was.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class Dialogos;
class TDados;

namespace vendas {

struct ParcelaComissao {
    QDate data; // "Data  de Crédito"
    Currency valor;
};

class FichaPedidoLogica {
public:
    // `documento`: "SEMENTE" or "SAL"; `pessoa`: the order's supplier.
    FichaPedidoLogica(TDados& dados, Dialogos& dialogos, Currency total, int pedido, int pessoa, QString documento);

    // On show: the order's rows already in the account.
    void abrir();
    // F2: "Parcelas" and "Intervalo" as typed; the question, then the instalments (the rounding
    // difference on the first). Nothing is written yet.
    bool gerar(const QString& parcelas, const QString& intervalo, const QDate& hoje = QDate::currentDate());
    // F3: the question, then the list emptied.
    bool excluir();
    // The grid's edits.
    QList<ParcelaComissao> parcelas;
    Currency totalParcelas() const;
    Currency total() const { return m_total; }
    // F5: the sum must equal the total (or the list be empty); the rows written in one
    // transaction. True when concluded: the order may be finished.
    bool concluir();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    Currency m_total;
    int m_pedido, m_pessoa;
    QString m_documento;
};

} // namespace vendas
} // namespace quorel
