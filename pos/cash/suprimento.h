#pragma once
// Cash supply ("suprimento") and withdrawal ("sangria") during an open cash session: the dialog's
// logic. Each recorded operation writes one movement of the session (CONTAS_MOVIMENTO) and its
// counterpart on the company's general cash account (CAIXA), in one transaction, and can print a
// signed voucher on the receipt printer.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class TDMImpressao;

class SuprimentoSangriaLogica {
public:
    // vTipo: "1" withdrawal, "2" supply.
    SuprimentoSangriaLogica(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao, const QString& vTipo);

    struct Plano {
        int codigo = 0;
        QString descricao, dc;
    };
    // Destinations of a withdrawal, in the order of the list.
    enum class Destino {
        CaixaGeral = 0,
        RetiradaDinheiro = 1
    };
    static QStringList destinos(); // "SANGRIA P/ CAIXA GERAL", "RETIRADA DE DINHEIRO"

    bool retirada() const { return m_tipo == QLatin1String("1"); }
    QString legenda() const; // "SANGRIA" / "SUPRIMENTO"
    // The chart of accounts, by description.
    QList<Plano> planos() const;

    // The row being edited.
    QString historico;
    QString valor; // as typed
    int plano = -1; // -1: none chosen
    Destino destino = Destino::CaixaGeral;
    // The session's account name (TDados::vConta of the sale screen), printed on the voucher.
    QString vConta;

    // "F10 | Gravar": the checks, then the movement and the cash-book row in one transaction, then
    // the voucher question. True when the dialog may close; false after a message (nothing
    // written).
    bool btnGravarClick();

    // The cash in the drawer now: what a withdrawal may take.
    Currency saldo() const;

    // The voucher of the recorded movement, in the receipt tag language.
    QStringList comprovante() const;
    // Writes "Suprimento.txt" and prints the voucher; false when the printer is not active.
    bool Imprime();

    int movimento() const { return m_movimento; }
    int lancamento() const { return m_lancamento; }

private:
    Currency quantia() const;
    void gravar(Currency quantia);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMImpressao& m_impressao;
    QString m_tipo;
    int m_movimento = 0;
    int m_lancamento = 0;
    QDate m_data;
    Currency m_entrada, m_saida;
    QString m_historicoGravado;
};

} // namespace pos
} // namespace quorel
