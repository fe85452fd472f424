#pragma once
// The CF-e of a stored document: the one place where a stored sale (NFCE_MASTER, NFCE_DETALHE and
// the sale's VENDAS_FPG rows) becomes the CF-e of the SAT component, is sent to the device and
// has the device's answer recorded. The SAT management screen sends the documents it lists; the
// sale closing sends the document it has just stored for the sale. Both fill, send and record
// identically and differ only in what EmissaoCFe carries:
//
//   emissaoCFeDoRegistro(dados, nfce)  the listed NFCE_MASTER row: its own customer, CPF, total
//                                      and cash; the cash account stored with the document.
//   emissaoCFeDaVenda(dados, venda)    the sale (VENDAS_MASTER) as the listed row; the cash
//                                      account open at this terminal; the recording also writes
//                                      FK_VENDA and runs the caller's closing of the sale.
//
// The SAT component must be configured (TDMSat::ConfiguraSAT) and started.
//
// Sending is one transaction: the document's row is locked first (two terminals sending the same
// document: the second one finds it sent and sends nothing), the CF-e built from the rows and
// sent, and on 6000 the answer is recorded (with the sale's closing, for the sale) before the
// commit. Any other answer, or a failure before the device accepted, rolls back: the row stays as
// it was and can be sent again. Once the device accepted, the CF-e must not be lost: when the
// caller's closing fails, the CF-e is recorded on its own, so it is never sent twice.
//
// The screen sends the document by its own code (not the first one of its sale); a document
// without payments is paid in cash for its total; the discount the lines carry is not sent again
// on the subtotal. EmitirCFeDaVenda is the payment screen's fiscal hook for a SAT or MF-e
// company: the receipt prints after the recording, and a printer failure is only a warning.
#include "base/currency.h"
#include "fiscal/core/tables/tabelas.h"
#include "issuing/registros_nfce.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace quorel {
class TDados;
namespace cfe {
class TCFe;
}
} // namespace quorel

namespace quorel::issuing {

class TDMSat;

// What the caller lists beside the stored document: the customer compared with the default
// consumer, the CPF typed for the receipt, the total the payments are compared with and the cash
// handed over.
struct LinhaListadaCFe {
    QVariant idCliente;
    QString cpfNota;
    Currency total;
    Currency dinheiro;
};

struct EmissaoCFe {
    int nfce = 0; // NFCE_MASTER.CODIGO of the document
    int venda = 0; // its sale (VENDAS_FPG rows); 0: none
    LinhaListadaCFe listada;
    std::optional<int> numeroCaixa; // the open cash account; none: the document's FK_CAIXA
    bool daVenda = false; // the sale closing: FK_VENDA written with the answer
};

// The management screen: the listed document itself. Throws when the company has no such row.
EmissaoCFe emissaoCFeDoRegistro(TDados& dados, int nfce);
// The sale closing: the sale's stored document (the first of the sale), the sale as the listed
// row and the cash account open at this terminal (TDados::idCaixa).
EmissaoCFe emissaoCFeDaVenda(TDados& dados, int venda);

struct PagamentoCFe {
    QString tipo; // FORMA_PAGAMENTO.TIPO of an active form; empty otherwise
    Currency valor;
};

// Everything the filling reads.
struct FonteCFe {
    MestreNFCe mestre;
    int fkCaixa = 0;
    QList<LinhaNFCe> linhas;
    QVariant clientePadrao; // VENDAS_PARAMETROS.CLIENTE_PADRAO
    QString razaoCliente; // PESSOA.RAZAO of the document's customer
    QList<PagamentoCFe> pagamentos; // the sale's rows by CODIGO
};

FonteCFe lerFonteCFe(TDados& dados, const EmissaoCFe& e);

// Fills the CF-e (fresh from TVORaSAT::InicializaCFe, whose issuer regime it reads) from the rows.
// Throws quorel::Erro with the operator's message on a bar code that is not a GTIN or a tax code
// that is not one ("Código do CST ... inválido para o item ...").
void preencherCFe(const FonteCFe& f, const EmissaoCFe& e, cfe::TCFe& c);

inline const QString kSemProdutoCFe = QStringLiteral(
    "Não Existe Produto Cadastrado Para Venda!\rVá na tela cadastro de produtos\r e marque a opção Permitir Venda");

// Reads the rows and fills the component's CF-e (InicializaCFe first). False, with nothing
// filled, when the document has no line (the caller shows kSemProdutoCFe). Errors of the filling
// are raised again as quorel::Erro with the same message.
bool GerarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e);

// What was recorded of an accepted CF-e.
struct CFeGravado {
    QString chave; // the 44 digits of its Id
    int nCFe = 0;
    QString serieSAT;
    QDateTime emissao;
};

// Locks the row, fills, sends and, on 6000, records the answer ('T', XML, key, numbers, dates)
// and runs `aoGravar` (the sale's closing) in the same transaction, then commits. Throws:
//   "Não Existe Produto ..." when the document has no line;
//   "Ocorreu o seguinte erro ao tentar enviar o CF-e:" ... when the send raised;
//   "%d - %s" (error code, message) when the device answered anything but 6000;
//   a message naming the document when another terminal sent or is sending it.
// Nothing is written on any failure.
CFeGravado EnviarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e, const std::function<void()>& aoGravar = {});

// The recording alone, inside the caller's transaction (EnviarCFe calls it).
CFeGravado GravarCFe(TDados& dados, TDMSat& sat, const EmissaoCFe& e);

// The sale closing's CF-e (F4 of the payment screen for a SAT or MF-e company), after the caller
// has stored the sale's document and configured the SAT component: the component restarted, the
// device's state checked, the CF-e built, sent and recorded with `fecharVenda` (the sale's
// closing) in the same transaction, then the receipt printed. A receipt that fails to print does
// not undo the CF-e: its message goes to `avisoImpressao` (the receipt can be printed again from
// the SAT screen). Errors before the recording are raised, with nothing written.
CFeGravado EmitirCFeDaVenda(TDados& dados, TDMSat& sat, int venda, const std::function<void()>& fecharVenda,
                            const std::function<void(const QString&)>& avisoImpressao = {},
                            const std::function<void(int)>& progresso = {});

} // namespace quorel::issuing
