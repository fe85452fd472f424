#pragma once
// The stored NFC-e (and SAT CF-e) documents: a master row in NFCE_MASTER and one line per item in
// NFCE_DETALHE (FKVENDA = the master's CODIGO). The sale closing writes them, the management
// screen lists, recalculates and resends them, and every answer of the tax authority is recorded
// in the master's status letter (SITUACAO).
//
// Keys come from TDados::Numerador (generators, never MAX()+1); the line's TOTAL is computed by
// the database (VALOR_ITEM - VDESCONTO + OUTROS) and never written.
//
// SITUACAO holds one of the seven letters of situacoesNFCe (a check constraint since migration
// 0340), which is also the one table of their labels, tabs and report labels.
#include "base/currency.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorel {
class TDados;
}

namespace quorel::issuing {

// One status letter of NFCE_MASTER.SITUACAO: the list's label, the management screen's tab and
// the reports' label.
struct SituacaoNFCe {
    QChar letra;
    QString rotulo;
    QString aba;
    QString rotuloRelatorio;
};

// The seven letters, in the order of the management screen's tabs: "G" recorded (batch
// coupon), "O" stored by the sale closing and not authorised yet (offline contingency
// included), "T" authorised, "D" duplicate, "C" cancelled, "I" voided, "X" denied.
const QList<SituacaoNFCe>& situacoesNFCe();
// The letter's entry; nullptr for a letter that is none of the seven.
const SituacaoNFCe* situacaoNFCe(const QString& letra);
// Rows in "D", "O" or "G" may be sent again.
bool podeReenviarNFCe(const QString& letra);
// A month can be archived only when none of its rows is in "D", "G" or "O".
bool impedeArquivamentoNFCe(const QString& letra);

// The key of a number voided before it had one.
inline const QString kChaveNaoGerada = QStringLiteral("CHAVE NÃO GERADA");

// The text without blanks, round brackets, commas, dashes, points and slashes (CPF, CNPJ, IE,
// telephone and postal code as typed become their digits).
QString DigitosDoTexto(const QString& texto);

// The company in use: the row qryEmpresa stands on, else the session's company.
int empresaEmUso(TDados& dados);

struct MestreNFCe {
    int codigo = 0;
    int numero = 0;
    QString serie, modelo, cnf, chave, cpfNota, observacoes, situacao;
    int fkEmpresa = 0;
    QVariant idCliente; // NULL when the row names no customer
    int fkVenda = 0;
    Currency subtotal, desconto, outros, total, dinheiro, troco;
    Currency baseIcms, totalIcms, totalPis, totalCofins;
    Currency tribFed, tribEst, tribMun, tribImp;
};

struct LinhaNFCe {
    int item = 0;
    int idProduto = 0;
    QString codBarra, descricao, unidade, ncm, cfop, cest, cst, csosn, cstPis, cstCofins;
    Currency qtd, preco, valorItem, vDesconto, outros, total;
    Currency baseIcms, aliqIcms, valorIcms;
    Currency basePis, aliqPis, valorPis;
    Currency baseCofins, aliqCofins, valorCofins;
    Currency tribFed, tribEst, tribMun, tribImp;
};

// The master row of the company in use with this code. Throws "NFC-e de código N não
// encontrada." when there is none.
MestreNFCe lerMestreNFCe(TDados& dados, int codigo);
// The master row of a sale (FK_VENDA), of the company in use; throws "Nenhuma NFC-e gravada
// para a venda N." when there is none.
MestreNFCe lerMestreNFCeDaVenda(TDados& dados, int venda);
// The lines of a master row, by line number, with the product's description.
QList<LinhaNFCe> lerLinhasNFCe(TDados& dados, int codigoMestre);

} // namespace quorel::issuing
