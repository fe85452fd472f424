#pragma once
// "Enviar Email": the one dialog through which the program e-mails documents, and what it shares
// with every other e-mail of the application.
//
// EmailLogica is the dialog without its window: the caller's settings (vNome, vTipo,
// vTituloAnexo, AnexaArquivo, eNotaFiscal, eCTe), the typed address, subject, message and
// attachment list, the mail component configured from the company's e-mail account
// (TDados::FEmail, from VENDAS_PARAMETROS), the NF-e component whose first document it sends with
// its XML and DANFE, and the CT-e component whose first document it sends with its XML (and the
// DACTE of the printer linked to VORaCTe(), when one is). A screen that sends a note loads its XML
// into VORaNFe() (a CT-e into VORaCTe().Conhecimentos()) before showing the dialog:
//
//     abrirDialogoEmail(dados, dialogos, this, [&](EmailLogica& e) {
//         e.vNome = fantasia; e.vTipo = "NFCE"; e.eNotaFiscal = true;
//         e.VORaNFe().NotasFiscais().LoadFromString(xml);
//         e.email = cliente; e.assunto = "NFC-e " + numero; e.mensagem = "...";
//     });
//
// Any other e-mail of the program (the month's closing to the accountant, bank slips) sends
// through the SMTP sender of base/email with the account of contaSmtp(dados.FEmail).
#include "base/email/smtp.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace quorel {

class Dialogos;
class TDados;
class TVORaMail;
class TVORaNFe;
class TVORaNFeDANFeRL;
class TVORaNFeDANFCeFortesA4;
struct TEmail;
namespace cte {
class TVORaCTe;
class TVORaCTeDACTEClass;
} // namespace cte

// The company's e-mail account as the SMTP sender takes it: server, port, login (the user in
// lower case), deciphered password, SSL (TLS from the first byte) and TLS (STARTTLS).
email::ContaSmtp contaSmtp(const TEmail& conta);

class EmailLogica {
public:
    EmailLogica(TDados& dados, Dialogos& dialogos);
    ~EmailLogica();
    EmailLogica(const EmailLogica&) = delete;
    EmailLogica& operator=(const EmailLogica&) = delete;

    // ---- Set by the caller ----
    QString vNome; // the sender's display name (the company's trade name)
    QString vTipo; // "NFE": the A4 NF-e DANFE; anything else ("NFCE", "SPED"...): the A4 NFC-e one
    QString vTituloAnexo; // the title of every file attached
    int vNumero = 0;
    QString vCaminho, vEmail, vXml; // kept for the callers; the dialog does not use them
    bool AnexaArquivo = false; // send the message with the listed files
    bool eNotaFiscal = false; // send the first document loaded in VORaNFe()
    bool eCTe = false; // send the first document loaded in VORaCTe()

    // ---- The fields ----
    QString email, assunto, mensagem;
    QStringList anexos; // full file names

    TVORaNFe& VORaNFe() { return *m_nfe; }
    cte::TVORaCTe& VORaCTe() { return *m_cte; }
    // The DACTE printer linked to VORaCTe(); nullptr when the program registered none.
    cte::TVORaCTeDACTEClass* DacteCTe() { return m_dacte.get(); }
    TVORaMail& Mail() { return *m_mail; }
    TVORaNFeDANFeRL& DanfeNFe() { return *m_danfeNFe; }
    TVORaNFeDANFCeFortesA4& DanfeNFCe() { return *m_danfeNFCe; }

    // On show: the company's settings row read again, and the DANFE layout chosen by vTipo.
    void aoMostrar();

    // "Adicionar Anexo": a file picked from the program's folder joins the list.
    void adicionarAnexo();
    // "Excluir Anexo": after "Deseja Excluir Anexo?", the entry leaves the list.
    void excluirAnexo(int indice);

    enum class Campo {
        Nenhum,
        Email,
        Assunto,
        Mensagem
    };
    // "F5| Enviar": the checks, then the e-mail(s). True when sent ("E-mail Enviado com Sucesso!"
    // was shown and the dialog closes); false after a message, with campoComErro naming the
    // field to focus (Nenhum when the send itself failed: the dialog stays as it was).
    bool enviar();
    Campo campoComErro = Campo::Nenhum;
    bool enviando() const { return m_enviando; }
    // Ends a send in progress (Esc while it runs).
    void abandonar();

    // Progress of the send: the step's ordinal (0 to 12) and its caption ("Enviar Email: ...";
    // empty keeps the previous one). Called on the dialog's thread.
    std::function<void(int ordinal, const QString& legenda)> aoProgredir;
    // "Enviando Email ..." while the NF-e or CT-e component sends, empty when it is idle again.
    std::function<void(const QString& texto)> aoStatus;

    // How the mail goes out; by default on a worker thread while the dialog keeps working
    // (email::enviarAguardando). Tests may send on the calling thread.
    void definirEnvioNoMesmoThread(bool sim);

private:
    void configurarMail();
    QString razaoSocial() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<TVORaMail> m_mail;
    std::unique_ptr<TVORaNFe> m_nfe;
    std::unique_ptr<cte::TVORaCTe> m_cte;
    std::unique_ptr<cte::TVORaCTeDACTEClass> m_dacte;
    std::unique_ptr<TVORaNFeDANFeRL> m_danfeNFe;
    std::unique_ptr<TVORaNFeDANFCeFortesA4> m_danfeNFCe;
    bool m_enviando = false;
};

// The A4 DACTE printer the dialog links to its CT-e component, so a CT-e goes with its DACTE PDF.
// The transport printouts are a room beside this one: the program hands their maker in at start-up.
// With none registered a CT-e goes with its XML alone.
using FabricaDACTEEmail = std::function<std::unique_ptr<cte::TVORaCTeDACTEClass>()>;
void registrarDACTEEmail(FabricaDACTEEmail fabrica);

// Shows the dialog modally; `preparar` fills it before it shows.
void abrirDialogoEmail(TDados& dados, Dialogos& dialogos, QWidget* pai,
                       const std::function<void(EmailLogica&)>& preparar);

// Registers the dialog as the e-mail opener of the menu commands ("Enviar Sped").
void registrarEmail();

} // namespace quorel
