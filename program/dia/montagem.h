#pragma once
// Builds the simulated shop on a new database (loja.h): the company set up for NFC-e and NF-e in
// homologation (Belo Horizonte, Minas Gerais, a state with offline contingency) with the
// certificate the tax-authority simulator issued, its CSC, the payment methods, the terminals
// with their operators and session accounts, the products with their opening stock (an inventory
// adjustment each), kits, variants and taxes, the customers with credit and the firms; and what
// the back office works with: its user and rights, the suppliers, the bank account, the chart of
// accounts, the bank of the slips, the accountant. Everything in one transaction.
#include <QString>

namespace quorel {
class TDados;
}

namespace quorel::dia {

struct OpcoesMontagem {
    int terminais = 4;
    QString pfx, senhaPfx; // the company's certificate
    QString csc; // the company's CSC (token 1)
    QString schemas; // the published NF-e schemas
    QString pastaSaida; // where the terminals' printers and the fiscal files go
};

// The company's CNPJ; the simulator must issue the certificate for it.
QString cnpjLoja();

void montarLoja(TDados& dados, const OpcoesMontagem& o);

} // namespace quorel::dia
