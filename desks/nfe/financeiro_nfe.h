#pragma once
// The money side of an NF-e of the editor ("Pagamento" page): its instalments in CRECEBER, its
// cash part (NFE_MASTER.DINHEIRO), the one cash-book row of an authorised NF-e, and the bank
// slips of its instalments.
//
// Generating instalments is one transaction: the replaced instalments (with the remittance of
// every one of them that a remittance carries), the NF-e's cash-book rows, the new instalments
// and the cash part. It is refused while any instalment of the NF-e has been paid, in part or in
// full. Each instalment's VL_RESTANTE is its own value.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QByteArray;

namespace quorel {
class Dialogos;
class TDados;
namespace relatorio {
class Documento;
}
} // namespace quorel

namespace quorel::issuing {

// One instalment as the "Pagamento" grid shows it.
struct ParcelaNFe {
    int codigo = 0;
    QString doc;
    QDate vencimento;
    Currency valor;
};

// Whether the NF-e has a cash-book row.
bool ExisteCaixa(TDados& dados, int nfe);
// The cash-book row of an authorised NF-e: written once (nothing when it has one). Joins the
// caller's transaction.
void GeraCaixa(TDados& dados, int nfe);

class FinanceiroNFe {
public:
    FinanceiroNFe(TDados& dados, Dialogos& dialogos);

    QList<ParcelaNFe> parcelas(int nfe);
    // "Gerar": the refusals in order, "Deseja Gerar Parcelas?", then `quantidade` instalments
    // (the text typed in "Parcelas"; empty counts as 1). True when instalments were written.
    bool gerarParcelas(int nfe, const QString& quantidade, const QDate& hoje = QDate::currentDate());
    // Changes an instalment typed in the grid (due date and value).
    void alterarParcela(int codigo, const QDate& vencimento, Currency valor);
    // The instalments agree with the NF-e's total (none also passes); otherwise the message and
    // false.
    bool ChecaParcela(int nfe);
    // "Boleto": the slips of the NF-e's instalments, printed, and the offer to e-mail them.
    // Returns the number of slips.
    int boletos(int nfe);

    // How the slips are shown and mailed (ImpressaoBoletos's hooks); tests keep the document.
    std::function<void(const relatorio::Documento&)> mostrarBoletos;
    std::function<QString(const QString& email, const QString& nome, const QByteArray& pdf)> enviarBoletos;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
};

} // namespace quorel::issuing
