#pragma once
// Transfers between money accounts ("Transferência entre contas", TfrmTransferencia): the
// origin's balance at the date checked, then an outflow from the origin ("TS") and an inflow
// into the destination ("TE"), both "TRF." + their own key and both carrying the outflow's key in
// TRANSFERENCIA, written together in one transaction. The origin's CONTAS row is updated first as
// the lock: two terminals moving money out of one account at once check its balance one after
// the other, so they cannot overdraw it. The rows are written directly, never through the cash
// book's dataset, whose mirror rule for TRANSFERENCIA = 1 would add a third row to the first
// transfer of an empty cash book.
#include "base/currency.h"
#include "finance/formas_pagamento.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// The balance of an account at a date: ENTRADA - SAIDA of its cash-book rows on or before it, of
// every company.
Currency saldoConta(TDados& dados, int conta, const QDate& data);

class TransferenciaLogica {
public:
    TransferenciaLogica(TDados& dados, Dialogos& dialogos);

    // Accounts with CODIGO >= 0 that are not register drawers (TIPO 'S'), by name; the
    // destinations leave the origin out.
    QList<OpcaoCodigo> origens() const;
    QList<OpcaoCodigo> destinos() const;

    int origem = 0, destino = 0; // 0: none chosen
    QDate data = QDate::currentDate(); // "Data de Emissão"
    QString valor = QStringLiteral("0,00"); // "Valor" as typed (comma as decimal separator)
    // Digits and the comma only.
    static bool aceitaCaractere(QChar c) { return c.isDigit() || c == u','; }

    enum class Fim {
        Fecha, // the screen closes (not confirmed, or done)
        Fica, // a check refused or the write failed: the screen stays open
    };
    // "F2 | Transferir": the question, the checks in order, then both rows in one transaction.
    Fim transferir();
    bool transferido() const { return m_saida > 0; }
    int codigoSaida() const { return m_saida; }
    int codigoEntrada() const { return m_entrada; }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_saida = 0, m_entrada = 0;
};

} // namespace quorel::financeiro
