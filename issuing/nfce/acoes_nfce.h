#pragma once
// The actions of the NFC-e management screen on its listed documents, without a window:
//
//   F2      cancel: the reason asked in a box (closing the box cancels nothing), the
//           cancellation event through TdmNFe::CancelaNFe (the one answer dispatcher records
//           "C" and puts the fiscal stock back), then the sale reversed (CancelaPedido)
//   F3      void a range of numbers at the authority (TdmNFe::Inutilizar), then recorded here
//           (InutilizaNFCe)
//   F4      recover one row, or every row from the selected one down, by protocol consult
//           (TdmNFe::RecuperaNFe: the fiscal stock leaves once, when the row first becomes "T");
//           a row replaced in contingency is resolved instead (cancelled or its number voided,
//           ResolverNFCeSubstituida), never recorded as authorised
//   F6      reprint (TdmNFe::ImprimirNFe)
//   F8      the e-mail dialog filled with the customer's address, subject, text, XML and DANFE
//   Ctrl+E  a WhatsApp message with the DANFE PDF queued in MENSAGEM_ZAP
//
// Each action takes the listed row; what it needs besides (the stored XML) is read again from
// NFCE_MASTER of the company in use.
//
// A cancellation reverses the sale once, in one transaction, putting each line back on its own
// variant (FK_GRADE). Voiding records only rows of model 65 and the same series, and never touches
// a row in "T", "C" or "X": those are reported instead. The DANFE PDF of Ctrl+E and of the month's
// archive is written by gravarDanfeNFCeA4.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace quorel {
class Dialogos;
class EmailLogica;
class TDados;
struct EstornoVenda;
class TVORaNFe;
class RAVOrIViDANFeReport;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;
struct LinhaListaNFCe;

// Writes the A4 DANFE of the first note loaded in `nfe` as a PDF into `pasta`, stamped as
// cancelled when asked, with the approximate taxes given; returns the file written. The
// component's own printer link is restored afterwards.
QString gravarDanfeNFCeA4(TVORaNFe& nfe, const QString& pasta, bool cancelada, Currency tribFed, Currency tribEst, Currency tribMun);
// The same through the printout given (the NF-e DANFE, say).
QString gravarDanfePDF(TVORaNFe& nfe, RAVOrIViDANFeReport& impressora, const QString& pasta, bool cancelada, Currency tribFed,
                       Currency tribEst, Currency tribMun);

class AcoesNFCe {
public:
    AcoesNFCe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe);

    // ---- F2 ------------------------------------------------------------------------------
    // Asks "Justificativa do Cancelamento" (box "Cancelamento") and cancels. True when the
    // document was cancelled ("Cancelamento realizado com sucesso!").
    bool cancelar(const LinhaListaNFCe& linha);
    // The sale's reversal in one transaction: the sale cancelled ('C'), its financial rows
    // removed, serial numbers freed, each line that took stock (not a service order's) back into
    // real stock, into its components' stock and into its variant's stock (FK_GRADE). A sale
    // already cancelled is left alone. Returns what the financial reversal took back, which the
    // success message names.
    EstornoVenda CancelaPedido(int venda);

    // ---- F3 ------------------------------------------------------------------------------
    struct Inutilizacao {
        QString ano, modelo, serie, inicial, final, justificativa;
    };
    // The panel "Inutilizar NFC-e" as F3 opens it: this year, model "65", the listed row's
    // series and number in both number boxes, the standard reason.
    static Inutilizacao painelInutilizacao(const LinhaListaNFCe* linha, const QDate& hoje = QDate::currentDate());
    // "Enviar": the numbers must be whole (a message otherwise, nothing sent); the authority
    // voids the range, then it is recorded ("Inutilizado com sucesso!"). False after a message.
    bool inutilizar(const Inutilizacao& p);
    // The local record of a voided range of a series of model 65 (one transaction): an existing
    // row of that number and series becomes "I" with the key "CHAVE NÃO GERADA" and loses its
    // lines; a number without a row gets a new "I" row. A row already authorised, cancelled or
    // denied is never overwritten: its number is returned (and reported by inutilizar).
    QList<int> InutilizaNFCe(const QString& serie, int inicial, int final);

    // ---- F4 ------------------------------------------------------------------------------
    // After "Deseja Recuperar Todos?": every row from `atual` to the end of `lista`, or only
    // `atual`. An error ends the run and is shown. True when every row asked was recovered.
    bool recuperar(const QList<LinhaListaNFCe>& lista, int atual);

    // ---- F6 ------------------------------------------------------------------------------
    bool imprimir(const LinhaListaNFCe& linha);

    // ---- F8 ------------------------------------------------------------------------------
    // The e-mail dialog's fields for the row: sender name (the trade name), kind "NFCE", the
    // note loaded (model 65), the customer's address, subject "NFC-e nº N", text "SEGUE EM
    // ANEXO XML E DANFE NFC-e nº N", the DANFE's taxes and PDF folder. The note's XML file is
    // also saved by the module's component.
    void prepararEmail(EmailLogica& e, const LinhaListaNFCe& linha);
    bool email(const LinhaListaNFCe& linha, QWidget* pai = nullptr);
    // Shows the dialog filled by `preparar`; unset: the program's "Enviar Email" dialog.
    std::function<void(QWidget*, const std::function<void(EmailLogica&)>&)> abrirEmail;

    // ---- Ctrl+E --------------------------------------------------------------------------
    // The DANFE PDF of the row (written when missing), the number asked ("Digite o numero do
    // whatsapp", proposing the customer's), 11 digits required ("Numero de Celular Inválido!"),
    // then the message queued. False when nothing was queued.
    bool whats(const LinhaListaNFCe& linha);
    // The DANFE PDF of the row in the parameters' PDF folder ("<key>-nfe.pdf"), written when it
    // is not there yet.
    QString pdfDaNota(const LinhaListaNFCe& linha);

private:
    QString xmlDe(int codigo, QString* situacao = nullptr);
    void erro(const std::exception& e);

    TDados& m_dados;
    Dialogos& m_dialogos;
    TdmNFe& m_nfe;
};

} // namespace quorel::issuing
