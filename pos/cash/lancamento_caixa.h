#pragma once
// "Lançamento Financeiro": a manual income ("RD") or expense ("DD") of the cash book. The chart
// item decides which side may be typed; the account, chart item and payment method are required.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class LancamentoCaixaLogica {
public:
    LancamentoCaixaLogica(TDados& dados, Dialogos& dialogos);

    struct Opcao {
        int codigo = 0;
        QString descricao;
    };
    QList<Opcao> planos() const; // the chart of accounts, by description
    QList<Opcao> contas() const; // accounts that are not a point of sale's, by description
    QList<Opcao> formas() const; // payment methods other than store credit ('F') and 'N'
    QString empresa() const; // the company's trade name

    // A new row: today, the company, no document, both sides 0.
    void novo(const QDate& hoje = QDate::currentDate());
    // The stored entry, for editing. False when it no longer exists.
    bool abrir(int codigo);

    // The row being edited (codigo 0 until a new one is stored).
    int codigo = 0;
    QString emissao; // "dd/MM/yyyy"
    int fkplano = 0, fkconta = 0, fpg = 0; // 0 = none chosen
    QString historico, documento;
    QString entrada = QStringLiteral("0,00"), saida = QStringLiteral("0,00");

    // Leaving "Plano de Contas": 'C' zeroes and locks "Saida", 'D' zeroes and locks "Entrada".
    void planoSaiu();
    // The chosen chart item's credit/debit letter ("" when none).
    QString Operacao() const;
    bool entradaSomenteLeitura = false, saidaSomenteLeitura = false;

    // Which field the screen should focus after a refused save.
    enum class Campo {
        Nenhum,
        Emissao,
        Plano,
        Conta,
        Forma,
        Entrada,
        Saida
    };
    Campo foco = Campo::Nenhum;

    // "F5 | Gravar": the required fields, then the row in one transaction. True when stored.
    bool btnGravarClick();
    // Esc: true when the user confirms leaving (nothing is stored).
    bool sair();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QDate m_cadastro;
};

} // namespace pos
} // namespace quorel
