#pragma once
// The finance screens' place in the program: the menu items they answer and the dialogs the
// registers open.
#include <functional>

class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// Registers "MNFPG" (payment methods), "MNContas" (money accounts), "MNPlano" (chart of accounts)
// "MNFichadeCliente" (customer running accounts) and "MnCR" (receivables).
void registrarTelasFinanceiro();

// The register dialogs (shown modally by the menu command).
QWidget* criarTelaFormasPagamento(TDados& dados, Dialogos& dialogos, QWidget* pai);
QWidget* criarTelaContas(TDados& dados, Dialogos& dialogos, QWidget* pai);
QWidget* criarTelaPlano(TDados& dados, Dialogos& dialogos, QWidget* pai);

// The sale screen's "Receber Parcela": the receivables list shown modally in cash-register mode,
// its receipts tied to the cash session `lote`.
void abrirReceberCaixa(TDados& dados, Dialogos& dialogos, int lote, QWidget* pai);

// The people register on a new supplier, opened from the payable register (a new shop has none):
// the new supplier's code, 0 when none was saved. The register stands above this folder, so the
// program's wiring hands it in; unset, the payable register tells where suppliers are made.
using CadastroFornecedor = std::function<int(TDados&, Dialogos&, QWidget* pai)>;
void definirCadastroFornecedor(CadastroFornecedor cadastro);
const CadastroFornecedor& cadastroFornecedor();

} // namespace quorel::financeiro
