#pragma once
// The business-rule tests: notes that break no rule, the settings and clock they are checked
// with, and the table of one-change cases each rule family is tested by.
#include "documentos.h"
#include "fiscal/nfe/document/regras_negocio.h"

#include <QStringList>

namespace quorel::teste {

// The clock of the tests: a minute after the valid notes were issued.
TParametrosRegrasNegocio parametrosRegras();

// A note of the model given (55 or 65, layout 4.00) that breaks no rule under parametrosRegras().
TNFe notaValida(int modelo);
// Writes infNFe.ID from the fields the key is made of, as the writer does.
void regerarChave(TNFe& n);

// One change to a valid note (and, when the rule compares with them, to the settings) and the
// exact rejections it must bring, in order.
struct CasoRegra {
    const char* nome;
    int modelo;
    void (*mudar)(TNFe&, TParametrosRegrasNegocio&);
    QStringList esperado;
    // The key is rewritten after the change unless the case is about the key itself.
    bool manterChave = false;
};

// Runs every case and reports each mismatch under the case's name.
void conferirCasos(const std::vector<CasoRegra>& casos);

Currency dinheiro(const char* texto);

} // namespace quorel::teste
