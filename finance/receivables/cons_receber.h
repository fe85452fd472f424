#pragma once
// The receivables list ("Contas à Receber", TfrmConsReceber): the receivables' side of the one
// list of titles, its register (new and edit) and its own actions: slips (F7) and collection
// messages (F10), booklets (F6), the receipt reprint and the payment statement. Opened from the
// sale screen it runs in cash-register mode: no new, edit, print or delete, and receipts belong
// to the open cash session.
#include "finance/cons_titulos.h"

#include <functional>

namespace quorel::financeiro {

class CadReceberLogica;

class ConsReceberLogica : public ConsTitulosLogica {
public:
    ConsReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {});
    ~ConsReceberLogica();

    // Shown per status tab: F10 on "Atrasadas", F6 on "À Receber"; F7 (the slip) on every tab
    // but "Recebidas", so a receivable just made finds its slip where it is listed.
    bool mostraCobranca() const;
    bool mostraBoletoCarne() const;
    bool mostraBoleto() const;

    bool novo(); // F2
    bool alterar(); // F3
    // F7: the slips of the customer's selected receivables, or of the current one when none is
    // selected (no customer needs choosing first).
    bool boleto();
    bool cobranca(); // F10
    bool podeCarne() const; // F6: the current receivable is open

    // Reports: the booklet of the selected rows (F6), the receipt reprint and the payment
    // statement of the current receivable.
    relatorio::Dados dadosCarne() const;
    bool recibo(int recebimento);
    bool extrato();

    std::function<void(CadReceberLogica&)> abrirCadastro;
    // The slip printing of the chosen receivables (the collection screens' own by default).
    std::function<int(const QList<int>& receber)> imprimirBoletos;
};

} // namespace quorel::financeiro
