#pragma once
// The defaults of a new company (EMPRESA row), kept as one table: every place that creates a
// company, and the "restore default taxes" action, applies these rows, so a default is written
// in one row and changed in one row. The few values that differ by the way a company is created
// sit in short lists beside the table (empresa_padrao.cpp), each with its reason.
#include "db/dataset.h"

#include <QVariant>
#include <span>

namespace quorel {

struct PadraoEmpresa {
    enum class Tipo {
        Texto, // valor is the text itself (UTF-8)
        Inteiro, // valor holds the integer's digits
        Dinheiro, // valor holds the decimal (Currency: exact value, whatever the column's scale)
        Hoje, // today's date; valor unused
    };
    const char* coluna;
    Tipo tipo;
    const char* valor;
    // One of the default taxes of the company: the "restore default taxes" action writes these
    // columns again.
    bool imposto = false;

    QString nome() const { return QString::fromLatin1(coluna); }
    // The value as the dataset receives it (Dinheiro as its exact decimal text).
    QVariant valorDoCampo() const;
    void aplicar(Dataset& ds) const;
};

// How the new row is being made; selects the short list of values of its own.
enum class NovaEmpresa {
    Cadastro, // the company register and the first-run wizard (TControllerEmpresa)
    Compartilhada // a row inserted through the shared company query TDados::qryEmpresa
};

// The common table, in the order it is applied.
std::span<const PadraoEmpresa> padroesEmpresa();
// Values of one way of creating a company, applied after the common table (they win).
std::span<const PadraoEmpresa> padroesProprios(NovaEmpresa origem);
// What "restore default taxes" writes over the table's tax columns.
std::span<const PadraoEmpresa> impostosRestaurados();

// The tax regime (EMPRESA.CRT): 1 Simples Nacional, 2 Simples Nacional over the gross-revenue
// sub-limit, 3 normal regime. The values that follow from it, so a company never states one regime
// on its documents and another in its defaults: the PIS/COFINS situation defaults and the Simples
// Nacional statement of the NF-e's tax-authority remarks (empty for an unknown code).
std::span<const PadraoEmpresa> padroesDoRegime(int crt);
// The regime and its values written into the row (in insert or edit); an unknown code is refused.
void aplicarRegime(Dataset& empresa, int crt);
// The codes and the captions the wizard and the register offer, in order.
struct RegimeTributario {
    int crt;
    const char* legenda;
};
std::span<const RegimeTributario> regimesTributarios();

// The new-row rule: the common table, then the creator's own list. The row must be in insert or
// edit; CODIGO is left to whoever inserts it.
void aplicarPadroesEmpresa(Dataset& empresa, NovaEmpresa origem);
// The default taxes of the table with the restore's own values over them, then the tax values of
// the row's own regime (row in edit).
void aplicarImpostosRestaurados(Dataset& empresa);

} // namespace quorel
