#pragma once
// Balances worked out again from the documents, instead of trusting the running balances the
// stock engine keeps on PRODUTO, from the stock sources the engine itself reads its documents'
// lines from (app/data/fontes_estoque.h): what moved stock counts once, what did not (an NF-e not
// yet authorised, a batch-imported purchase) does not, and a cancelled document nets to zero.
// TfrmAcertaSaldo (real or fiscal mode) and TfrmZeraNegativo without their windows. Services keep
// no balance: the engine never moves theirs, and neither does a rebuild.
//
// A run is one grouped pass over the documents (never a query per product) and one transaction:
// a run that fails leaves every balance as it was.
#include "app/data/fontes_estoque.h"
#include "base/currency.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace estoque {

// Product -> entries minus exits, for every product with at least one movement.
QHash<int, Quantidade> saldosDocumentos(TDados& dados, bool fiscal);

// Progress of a long run: step done, out of total.
using Progresso = std::function<void(int feito, int total)>;

// A balance the rebuild put right: what the product held and what its documents say.
struct SaldoCorrigido {
    int produto = 0;
    QString descricao;
    Quantidade antes, depois;
};

class AcertaSaldoLogica {
public:
    enum Modo {
        Real = 1,
        Fiscal = 2
    };
    AcertaSaldoLogica(TDados& dados, Dialogos& dialogos, int modo = Real);
    int modo() const { return m_modo; }
    QString legenda() const; // "Estoque - Ajusta Saldo" / "Estoque - Ajusta Saldo Fiscal"
    // "Executar": every product of the company that keeps stock gets its balance of the mode from
    // the documents (0 without any), in one transaction. Returns the number of products whose
    // balance changed; `corrigidos` lists them, by code.
    int executar();
    const QList<SaldoCorrigido>& corrigidos() const { return m_corrigidos; }
    Progresso progresso;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_modo;
    QList<SaldoCorrigido> m_corrigidos;
};

class ZeraNegativoLogica {
public:
    ZeraNegativoLogica(TDados& dados, Dialogos& dialogos);
    // "Executar": an entry adjustment for every product of the company whose real document
    // balance is negative, bringing it to zero, and its QTD_ATUAL set to 0; one transaction.
    // Returns the products zeroed (none: no message, nothing written).
    int executar();
    Progresso progresso;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
};

} // namespace estoque
} // namespace quorel
