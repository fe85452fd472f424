#pragma once
// Receivables (CRECEBER): the register "Cadastro de Contas à Receber" (TfrmCadReceber) that
// creates a receivable by hand, copies it into monthly instalments and edits an open one.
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

// CRECEBER.TIPO: T "CARTEIRA", C "CHEQUE", R "CARTÃO", B "BOLETO".
const QList<LetraRotulo>& tiposReceber();

// The due date of the next monthly copy: day `dia` of the month after `anterior`, or the last day
// of that month when it has no such day; February takes the 28th for the days 29 to 31, in leap
// years too.
QDate vencimentoCopia(const QDate& anterior, int dia);

class CadReceberLogica {
public:
    CadReceberLogica(TDados& dados, Dialogos& dialogos);
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }

    // A new receivable: today, open, queued for the next remittance, "Nº Parcelas" 1. Its key
    // is taken when it is saved.
    void novo(const QDate& hoje = QDate::currentDate());
    // An existing receivable for a change; "Nº Parcelas" is read-only. False when it is gone.
    bool alterar(int codigo);
    bool inserindo() const { return m_novo; }

    int codigo = 0;
    QDate data;
    QString tipo = QStringLiteral("T");
    QString doc;
    int cliente = 0;
    QDate vencimento;
    QString historico;
    Currency valor;
    int parcelas = 1; // "Nº Parcelas", 1 to 1000
    // A receivable of a sale or an NF-e keeps its value and customer.
    bool valorSomenteLeitura() const { return !m_novo && (m_venda > 0 || m_nfe > 0); }
    bool parcelasSomenteLeitura() const { return !m_novo; }
    QString empresa() const; // the company's trade name

    // "Cliente": customers as razao | cnpj, ordered by that text.
    QList<OpcaoCodigo> clientes() const;

    // "F5 | Gravar": the checks in order, then the receivable and its copies in one transaction.
    // A receivable saved as "BOLETO" gets its slip number (and is queued for the remittance);
    // other kinds are kept as they were typed. True when saved.
    bool gravar(const QDate& hoje = QDate::currentDate());
    QString campoFoco;
    // Esc: "Tem Certeza de que deseja sair do cadastro de contas a receber?".
    bool sair();

    // The keys written by the last save: the receivable, then its copies.
    const QList<int>& gravados() const { return m_gravados; }

private:
    void duplica(int n, const QDate& hoje, QList<int>& gravados);
    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_novo = true;
    int m_venda = 0, m_nfe = 0;
    Currency m_recebido;
    QVariant m_nboleto;
    QList<int> m_gravados;
};

} // namespace quorel::financeiro
