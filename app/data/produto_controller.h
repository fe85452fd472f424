#pragma once
// TControllerProduto: the product record without a screen. Every operation works on the product
// dataset it is given (a query over PRODUTO whose parameter "id" is the product key): a new
// product with the defaults of the company in use, its post and cancel, the company's tax
// presets, the catalogue lookup by GTIN, groups, brands and units found by name or created, and
// the stock-entry record (ACERTA_ESTOQUE) of a product created with stock or whose stock was
// changed on the product itself. The product screens, the supplier import and the developer's
// test-data window create products through it.
//
// It sits in app/, below people/, stock/ and fiscal/, because the supplier import and the test-data
// window create products too. A group or brand is created while holding its register's row of
// QUOREL_TRAVA_CADASTRO (SELECT ... WITH LOCK through Conexao::valorTravado, which reports a
// refused lock instead of reading "no row"), so two terminals asking for the same new name end with
// one row; a unit's symbol is its own key.
#include "app/web/consulta_gtin.h"
#include "base/currency.h"

#include <QString>
#include <functional>

namespace quorel {

class Dataset;
class TDados;

struct TControllerProduto {
    // The product with its group's description, for the parameter "id".
    static QString sqlProduto();

    // Closes Query, opens it with no row, inserts one and gives it the defaults.
    static void New(TDados& dados, Dataset& Query);
    // Every default of a new product, the company's columns read now. The code is taken once
    // from the key numerator (a record that has one keeps it, so calling this twice changes
    // nothing); group and brand "DIVERSOS" and unit "UN" are created when missing.
    static void LoadDefaults(TDados& dados, Dataset& Query);
    // Posts the record (committing, unless the caller holds a transaction) and records its code
    // in TDados::vCodProduto.
    static void Post(TDados& dados, Dataset& Query);
    // Drops the edit or insert; TDados::vCodProduto becomes 0. A record in browse mode is left
    // as it is, and so is vCodProduto.
    static void Cancel(TDados& dados, Dataset& Query);
    // The record checks live in the product screen.
    static bool DataIsValid(Dataset&) { return true; }

    // Copies the current company's tax preset of a tax-situation letter ('T', 'F', 'I', 'N') into
    // the record (put in edit mode when needed); an unknown letter changes nothing. An empty or
    // non-numeric CFOP outside the state gives 5102.
    static void CarregaDadosTributacao(TDados& dados, Dataset& Query, const QString& Tributacao);

    // Fills the record from the catalogue's answer for the GTIN: false, changing nothing, when the
    // answer has no name. The group and brand come from the answer's category and brand (empty
    // ones give "DIVERSOS"); the description only when the record has none.
    static bool ConsultaGtin(TDados& dados, Dataset& Query, const QString& Gtin, const TProdutoGTIN& produto);
    // The same, asking the catalogue service (with the picture).
    static bool ConsultaGtin(TDados& dados, Dataset& Query, const QString& Gtin);

    // The code of the group (brand) of that name, created when missing: an empty name is
    // "DIVERSOS"; the name is compared normalised (upper case, no accents, " / " as "-").
    static int VerificaGrupo(TDados& dados, const QString& sNome);
    static int VerificaMarca(TDados& dados, const QString& sNome);
    // The unit whose symbol begins with sSigla (any case), or a new unit sSigla named sNome.
    // Empty sSigla is "UN", empty sNome "UNIDADE".
    static QString VerificaUnidade(TDados& dados, const QString& sNome, const QString& sSigla);

    // The ACERTA_ESTOQUE row documenting the stock the record now holds (it never moves a
    // balance): "NOVO" with ESTOQUE_INICIAL > 0 records QTD_ATUAL as an entry; any other operation
    // records QTD_ATUAL - EstoqueAnterior as an entry ('E') or an exit ('S'); no difference, no
    // row. Joins the caller's transaction.
    static void AcertaEstoque(TDados& dados, Dataset& Query, const QString& Operacao, Quantidade EstoqueAnterior);

    // Developer tool: deletes the products of the company in use with their variants,
    // components, serials and stock corrections. Groups and brands are shared by the companies
    // and stay.
    static void EmptyTable(TDados& dados);

    struct OpcoesTeste {
        // GTIN -> the catalogue's record (empty when it failed).
        std::function<TProdutoGTIN(const QString& gtin)> busca;
        // A number in [0, 1) for the cost, minimum and stock figures.
        std::function<double()> sorteio;
    };
    // Developer tool: reads Tabelas/GTIN.csv of the installation folder (a header line, then one
    // GTIN per line, up to the first empty line) and registers each GTIN the catalogue knows with
    // the defaults, its code as reference, a purchase price from 1 to 50 with 25% expenses, 45%
    // margin, a wholesale price 35% above the cost from 10 units, the tax preset of its tax
    // situation, a minimum stock from 1 to 50 and a stock from 1 to 100 recorded as its initial
    // stock. Qtde <= 0: no limit. A missing file does nothing; a line that fails is skipped, its
    // row cancelled. Returns how many products were created.
    static int Teste_Cadastra(TDados& dados, Dataset& Query, int Qtde, bool Limpa, const OpcoesTeste& opcoes);
};

} // namespace quorel
