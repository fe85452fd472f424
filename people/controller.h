#pragma once
// TControllerPessoa: creates and completes people without a screen. It keeps no state; every
// method works on the query it is given (a query over PESSOA, usually TDados' shared one).
// Callers: the supplier import of an NF-e file (the issuer becomes a supplier) and the test-data
// generator (legal persons looked up on the web from a list of CNPJs).
#include "people/servicos.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace quorel {

class Dataset;
class TDados;
struct TEmit;

namespace pessoas {

struct TControllerPessoa {
    // Starts an insert on Query with the defaults below.
    static void New(TDados& dados, Dataset& Query);
    // New-person defaults: the next code, active, "FÍSICA", not a customer (CLI 'N'), no role,
    // "SIMPLES", non-contributor, the company's state and city, registered today.
    static void LoadDefaults(TDados& dados, Dataset& Query);
    // Posts Query when it is being inserted or edited (the post commits).
    static void Post(Dataset& Query);
    static void Cancel(Dataset& Query);
    // Whether the rows the shared people query holds now have this exact CNPJ (the query moves
    // to that row).
    static bool Exists(TDados& dados, const QString& CNPJ);
    // Completes the row being inserted from the registry lookup and the tax authority's
    // registry consult. Throws "Não é possivel buscar informações de pessoas físicas!" for a
    // type other than "JURÍDICA"; errors of the lookups are raised again with their text.
    static bool ConsultaCNPJ(TDados& dados, Dataset& Query, const QString& CNPJ, const ServicosPessoa& servicos);
    // Creates and posts a supplier from an NF-e issuer; a database error propagates.
    static bool ImportaFromXML(TDados& dados, Dataset& Query, const TEmit& Emit);
    // Deletes every person with a code above 1, then reopens the shared people query.
    static void EmptyTable(TDados& dados);

    // The test-data generator: reads Tabelas/CNPJ.csv of the installation folder (a header line,
    // then one CNPJ per line, up to the first empty line), registers each CNPJ not yet in the
    // shared query through the lookups and waits `pausaMs` after each person created (the
    // registry service limits how often it may be asked). Qtde <= 0: no limit. A missing file
    // does nothing; a line that fails is skipped (its row cancelled). Returns how many people
    // were created. `dormir` waits (tests pass one that records instead of sleeping).
    struct OpcoesTeste {
        int pausaMs = 60001;
        std::function<void(int)> dormir;
    };
    static int Teste_Cadastra(TDados& dados, Dataset& Query, int Qtde, bool Limpa, const ServicosPessoa& servicos,
                              const OpcoesTeste& opcoes);
};

// The issuer group of an NF-e (a document, an nfeProc or a batch): the parts a supplier is
// made of. Parsed without network, entities or DTD; throws Erro when there is no issuer.
TEmit lerEmitenteNFe(const QByteArray& xml);

} // namespace pessoas
} // namespace quorel
