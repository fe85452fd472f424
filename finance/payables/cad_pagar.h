#pragma once
// Payables (CPAGAR): the register "Cadastro de Contas à Pagar" (TfrmCadPagar) that creates a
// payable by hand, copies it into monthly instalments of the same value and edits an open one.
// A new payable and its copies are written by the payables writer of app/data in one
// transaction; a purchase's payable keeps its value and supplier.
#include "base/currency.h"
#include "finance/formas_pagamento.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// The suppliers as razao | cnpj, ordered by that text.
QList<OpcaoCodigo> fornecedores(TDados& dados);

// The due dates of the n - 1 monthly copies of a payable due on `vencimento`: its day in each
// following month, the month's last day when it has no such day, February the 28th for the days
// 29 to 31 (leap years too).
QList<QDate> vencimentosCopias(const QDate& vencimento, int parcelas);

class CadPagarLogica {
public:
    CadPagarLogica(TDados& dados, Dialogos& dialogos);
    // Where the windows over this logic ask and tell.
    Dialogos& dialogos() const { return m_dialogos; }
    TDados& dados() const { return m_dados; }

    // A new payable: today, open, "Nº Parcelas" 1. Its key is taken when it is saved.
    void novo(const QDate& hoje = QDate::currentDate());
    // An existing payable of the current company for a change; "Nº Parcelas" read-only at 1.
    // False when it is gone.
    bool alterar(int codigo);
    bool inserindo() const { return m_novo; }

    int codigo = 0;
    QDate data;
    QString doc;
    int fornecedor = 0;
    QDate vencimento;
    QString historico;
    Currency valor;
    int parcelas = 1; // "Nº Parcelas", 1 to 1000
    // A purchase's payable keeps its value and supplier.
    bool valorSomenteLeitura() const { return !m_novo && m_compra > 0; }
    bool parcelasSomenteLeitura() const { return !m_novo; }
    QString empresa() const; // the company's trade name
    QList<OpcaoCodigo> fornecedores() const;

    // "F5 | Gravar": the checks in order (the refused field in campoFoco), then the payable and
    // its copies in one transaction. True when saved. With no supplier at all it first offers to
    // make one ("Nenhum fornecedor cadastrado..."), and refused says where suppliers are made.
    bool gravar(const QDate& hoje = QDate::currentDate());
    // The people register on a new supplier (set by the window; unset: no register to open): its
    // code, 0 when none was saved.
    std::function<int()> novoFornecedor;
    // F7 "Novo Fornecedor": a supplier made and chosen; false when none was saved.
    bool cadastrarFornecedor();
    QString campoFoco;
    // Esc: "Tem Certeza de que deseja sair do cadastro de contas a pagar?".
    bool sair();
    // The keys written by the last save: the payable, then its copies.
    const QList<int>& gravados() const { return m_gravados; }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_novo = true;
    int m_compra = 0;
    QList<int> m_gravados;
};

} // namespace quorel::financeiro
