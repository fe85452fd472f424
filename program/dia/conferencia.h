#pragma once
// The simulated shop's books, rebuilt from outside the program and compared with what the
// program holds. Nothing here trusts the program's tables or reuses its code: the expected books
// come from the processes' ledgers (razao.h: what each terminal rang up and was told, what the
// back office did and was answered) and from the authority's own records (the simulator's request
// log and its store of authorised documents with their XML); the database and the month's tax
// files are only read to be compared with them.
//
// Each check is a name and a function that returns how many things it looked at and the rows
// that differ; conferirMes writes one table and then the rows of every difference. A check may be
// held back (its differences shown, the run not failed by them) only by name, when the fault it
// finds is known and still open.
//
// What the books are, in short:
//   sales          each sale of a terminal's ledger: its lines as the screen showed them (a sale
//                  taken up again after a kill by the lines the screen showed then, which must be
//                  the ones the ledger knew, give or take the one line whose answer was lost), its
//                  payment, total, change and NFC-e; against VENDAS_*, CONTAS_MOVIMENTO and the
//                  NFC-e rows, and the NFC-e's lines against the authorised XML
//   drawers        each session: the float, supplies, withdrawals and the cash of the closed sales
//                  net of change, as the terminal counted them; against the closing and the cash book
//   stock          each product and variant: the opening stock, the sales (kits with their
//                  components), returns, purchases, adjustments and orders of the ledgers (real),
//                  and the lines of the authorised documents in the authority's store (fiscal)
//   money          each account of the cash book, receivables and payables per person
//   documents      every document against its own lines (sale, NFC-e, NF-e, purchase, service
//                  order: each line quantity x price within the cent, the total its lines plus
//                  charges less discounts) and its money (a closed sale against its payments and
//                  drawer rows, a settled title against its settlements and their cash rows), each
//                  drawer session's rows against the terminal and the closing, each purchase line
//                  against what the back office typed; from the database alone, so that a row
//                  changed with nothing else adjusted shows
//   tax files      SPED Fiscal C190 and C100, EFD-Contribuições' PIS/COFINS and Sintegra records 50
//                  and 61 of the month (54 for cancelled NF-e), against the authorised documents and
//                  the purchases; and the three files through the tests' outside judge of them
//                  (testsupport/validador_sped.h), every rule of the layouts it knows
#include "base/currency.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorel {
class TDados;
}

namespace quorel::dia {

// One item of a document the authority holds.
struct ItemAutoridade {
    QString cProd, cEAN, cfop, cst, cstPis, cstCofins;
    Currency qtd, vProd, vDesc, vOutro, vFrete, vSeg, vBC, pICMS, vICMS, vBCPis, pPis, vPis, vBCCofins, pCofins, vCofins;
};

struct DocumentoAutoridade {
    QString chave;
    int modelo = 0, serie = 0, numero = 0;
    int status = 0; // 100 authorised, 101 cancelled afterwards
    QDate emissao;
    int tpEmis = 1;
    Currency vNF;
    QList<ItemAutoridade> itens;
};

// What the authority holds: keys it authorised and cancelled (from its request log) and the
// documents of its store.
struct RegistrosAutoridade {
    QHash<QString, int> autorizadas; // key -> number, authorised (100/150)
    QSet<QString> canceladas; // keys with a registered cancellation (135/155)
    QHash<int, QSet<QString>> chavesPorNumero; // NFC-e number -> authorised keys
    QHash<QString, QList<int>> cartas; // key -> sequences of registered correction letters
    QHash<QString, DocumentoAutoridade> documentos; // key -> the stored document

    // Reads the JSON lines of the log (requests.jsonl).
    static RegistrosAutoridade doLog(const QByteArray& jsonl);
    void acrescentar(const QJsonArray& entradas);
    // The simulator's state folder: its log and its store (store.sqlite3); throws Erro when the
    // store cannot be read.
    static RegistrosAutoridade daPasta(const QString& pasta);
    // Reads the items, totals and dates of an authorised XML into `d`.
    static void lerXml(const QByteArray& xml, DocumentoAutoridade& d);
};

struct FontesConferencia {
    TDados& dados;
    QList<QJsonObject> razao; // every ledger line of every process
    RegistrosAutoridade autoridade;
    // Opening stock of a product (real and fiscal) and of a variant.
    std::function<Currency(int produto)> estoqueInicial;
    std::function<Currency(int variante)> estoqueInicialVariante;
    // The tax files to check (SPED Fiscal, EFD-Contribuições, Sintegra); empty: the paths the
    // back office's ledger says it wrote.
    QStringList arquivosFiscais;
    // The books worked out from the ledgers on the first check, for the others (cleared when the
    // ledgers or the authority's records are changed).
    std::shared_ptr<void> livros;
};

// Every ledger line of a folder's *.jsonl files (file by file, in name order).
QList<QJsonObject> lerRazoes(const QString& pasta);

struct ResultadoConferencia {
    int conferidos = 0;
    QStringList diferencas;
};

struct Conferencia {
    QString nome;
    std::function<ResultadoConferencia(FontesConferencia&)> conferir;
};

QList<Conferencia> conferenciasDoMes();

// Runs every check and writes one table (and then the rows of every difference, at most
// `limite` per check) to `saida`. True when no check outside `seguradas` found a difference.
bool conferirMes(FontesConferencia& f, QString* saida, const QStringList& seguradas = {}, int limite = 30);

} // namespace quorel::dia
