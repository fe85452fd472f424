#pragma once
// TControllerProduto: creates products without a screen, on the query it is given. Today its only
// caller is the test-data generator, which fills an empty database with products looked up on the
// product catalogue from a list of bar codes.
#include "app/consulta_gtin.h"

#include <QString>
#include <functional>

namespace quorel {

class Dataset;
class TDados;

struct TControllerProduto {
    // The query the generator works on: the product with its group's description.
    static QString sqlProduto();
    // Starts an insert on Query: the next code, the company in use, active, unit "UN".
    static void New(TDados& dados, Dataset& Query);
    static void Post(Dataset& Query);
    static void Cancel(Dataset& Query);
    // Deletes the products of the company in use (a product a sale or purchase still refers to
    // stops it, with the database's reason, and nothing is deleted).
    static void EmptyTable(TDados& dados);
    // Completes the row being inserted from the catalogue's record; false when the catalogue
    // knows nothing of the GTIN.
    static bool ConsultaGtin(Dataset& Query, const QString& GTIN, const TProdutoGTIN& produto);

    struct OpcoesTeste {
        // GTIN -> the catalogue's record (empty when it failed).
        std::function<TProdutoGTIN(const QString& gtin)> busca;
        // A number in [0, 1) for the cost and stock figures.
        std::function<double()> sorteio;
    };
    // Reads Tabelas/GTIN.csv of the installation folder (a header line, then one GTIN per line,
    // up to the first empty line) and registers each GTIN the catalogue knows, with its code as
    // reference, unit "UN", a cost between 1,00 and 100,00, a price 30% above it and a stock
    // between 1 and 100. Qtde <= 0: no limit. A missing file does nothing; a line that fails is
    // skipped, its row cancelled. Returns how many products were created.
    static int Teste_Cadastra(TDados& dados, Dataset& Query, int Qtde, bool Limpa, const OpcoesTeste& opcoes);
};

} // namespace quorel
