#pragma once
// The e-mail dialog filled for one issued document (NF-e or NFC-e) of a list: sender name, kind,
// the document loaded into the dialog's own component, recipient, subject and message, and the
// DANFE of the kind with the row's tax burden and the PDF folder. Loading and writing the XML
// and the PDF beside it stay with each list, as do the texts.
#include "base/currency.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorel {
class Dialogos;
class EmailLogica;
class TDados;
} // namespace quorel

namespace quorel::issuing {

struct DocumentoEmail {
    bool nfce = false; // the NFC-e's A4 DANFE and model; otherwise the NF-e's
    int numero = 0;
    QString xml, email, assunto, mensagem, pastaPdf;
    Currency tribFed, tribEst, tribMun;
};

void preencherEmailDocumento(TDados& dados, int empresa, EmailLogica& e, const DocumentoEmail& d);

using AbrirEmail = std::function<void(QWidget*, const std::function<void(EmailLogica&)>&)>;
// `abrir` when set (tests), else the modal e-mail dialog.
void abrirEmailDocumento(TDados& dados, Dialogos& dialogos, QWidget* pai, const AbrirEmail& abrir,
                         const std::function<void(EmailLogica&)>& preparar);

} // namespace quorel::issuing
