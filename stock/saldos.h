#pragma once
// Balances worked out again from the documents, instead of trusting the running balances the
// stock engine keeps on PRODUTO:
//
// - the movement sources: one table of every document kind that moves real stock, read by the
//   real rebuild, the zeroing of negatives and the product history alike, so the three always
//   agree (a return counts once it is finished; a cancelled document nets to zero);
// - TfrmAcertaSaldo (real or fiscal mode) and TfrmZeraNegativo without their windows.
//
// A run is one grouped pass over the documents (never a query per product) and one transaction:
// a run that fails leaves every balance as it was.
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

// One kind of document line that moves stock. The texts are SQL fragments over the source's
// tables; `tipo` is the kind the history prints.
// NF-e lines with their CFOP. The line keeps the CFOP as text and the CFOP table as a number: the
// line's text (when it is a number) is converted so the table's key finds it at once. Converting
// the table's side instead leaves the engine reading the whole CFOP table for every line (half a
// minute over 100,000 lines).
#define QUOREL_SQL_NFE_COM_CFOP                                                                                    \
    "NFE_DETALHE I JOIN NFE_MASTER M ON M.CODIGO = I.FKNFE JOIN CFOP C ON C.CODIGO = "                          \
    "IIF(TRIM(I.CFOP) SIMILAR TO '[0-9]{1,4}', CAST(TRIM(I.CFOP) AS INTEGER), NULL)"

struct FonteMovimento {
    const char* tipo;
    const char* tabelas;  // FROM ... JOIN ...
    const char* produto;  // the product column
    const char* data;     // the document's date
    const char* numero;   // the document's number
    const char* entrada;  // quantity in (0 when none)
    const char* saida;    // quantity out
    const char* condicao; // which rows count
};
const QList<FonteMovimento>& fontesReais();
const QList<FonteMovimento>& fontesFiscais();

// The union of the sources with the columns TIPO, CODIGO (product), DATA, NUMERO, QTDRENTRADA,
// QTDRSAIDA; `filtro` (on the source's own columns, with ? parameters repeated per branch by
// the caller) is added to every branch.
QString sqlMovimentos(const QList<FonteMovimento>& fontes, const QString& filtroProduto = {},
                      const QString& filtroData = {});

// Product -> entries minus exits, for every product with at least one movement.
QHash<int, Quantidade> saldosDocumentos(TDados& dados, bool fiscal);

// Progress of a long run: step done, out of total.
using Progresso = std::function<void(int feito, int total)>;

class AcertaSaldoLogica {
public:
    enum Modo { Real = 1, Fiscal = 2 };
    AcertaSaldoLogica(TDados& dados, Dialogos& dialogos, int modo = Real);
    int modo() const { return m_modo; }
    QString legenda() const; // "Estoque - Ajusta Saldo" / "Estoque - Ajusta Saldo Fiscal"
    // "Executar": every product of the company gets its balance of the mode from the documents
    // (0 without any), in one transaction. Returns the number of products whose balance changed.
    int executar();
    Progresso progresso;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_modo;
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
