#pragma once
// "Contas Receber | Parcelas" (TfrmCRParcela): a sale payment that creates receivables split into
// instalments, adjusted in a grid, with bank slips or a payment booklet. The instalments of one
// payment are the receivables of the sale with the payment's letter and method, so a second
// payment of the same letter (store credit and slip, say) never touches the first one's.
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

struct ParcelaVenda {
    int codigo = 0;
    QString doc;
    QDate vencimento;
    Currency valor;
};

class ParcelasLogica {
public:
    ParcelasLogica(TDados& dados, Dialogos& dialogos);
    Dialogos& dialogos() { return m_dialogos; }

    // What the caller sets before the dialog shows.
    QString eOpcao; // 'Q' cheque, 'F' store credit (slips and others too), 'C' credit, 'E' debit card
    int idVenda = 0;
    int idForma = 0;
    int idCliente = 0;
    int idvendedor = 0;
    Currency vValor;
    QDate data_vencimento; // handed in by some callers, not used: due dates count from today
    QString total; // "Total ": the amount as "0.00"
    QString parcelas; // "Parcelas": the method's instalments
    QString intervalo; // "Intervalo": days between instalments

    // Opening: the payment's instalments, then Generate (which asks first).
    void abrir(const QDate& hoje = QDate::currentDate());
    // F2 "Gerar": "Deseja Gerar Parcelas?", the instalment count and interval checked, the
    // payment's instalments replaced by new ones (the first absorbs the rounding).
    bool gerar(const QDate& hoje = QDate::currentDate());
    // A payment that takes no instalments (a debit card, a card method of one instalment): its
    // one receivable, due after the interval, written without the dialog; the closing goes on.
    void lancarUnica(const QDate& hoje = QDate::currentDate());
    // F3 "Excluir": "Tem certeza de que deseja excluir parcelas?", then the instalments go (their
    // bank remittance is cancelled).
    bool excluir();
    // F4 "Cancelar": the sale closing does not go on.
    void cancelar();
    // F5 "Boleto": the total checked, then the slips of the instalments (numbered first).
    bool boletos();
    // F6 "Carnê": the total checked; the booklet's data ("frxDBReceber", "frxDBEmpresa").
    bool checarCarne();
    relatorio::Dados dadosCarne() const;
    // F7 "Concluir": the total checked, then the closing goes on.
    bool concluir();
    // The total check before F5, F6 and F7 (true when it passes).
    bool ChecaParcela();

    const QList<ParcelaVenda>& linhas() const { return m_linhas; }
    Currency totalParcelas() const;
    // A grid edit of an instalment (due date and value), written at once.
    void definirParcela(int linha, const QDate& vencimento, Currency valor);

    // True once "Concluir" ran; False after "Cancelar" or when the dialog was left.
    bool vChamaImpressao = false;

    // The bank slips of the instalments (by key). Set by the program (the slip printing).
    std::function<void(const QList<int>&)> imprimirBoletos;

    // CRECEBER.TIPO for the payment's letter: 'C' cheque, 'T' store credit, 'R' cards.
    static QString tipoReceber(const QString& opcao);

private:
    void carregar();
    void apagar();
    void gravar(int n, int dias, const QDate& hoje);
    int lerInteiro(const QString& texto) const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    QList<ParcelaVenda> m_linhas;
};

} // namespace pos
} // namespace quorel
