#pragma once
// The month's NFC-e for the accountant (F11 of the management screen, page "Gerar PDF / XML"):
// the period checked (inside one month, no document left in "D", "G" or "O"), the XML file and
// the A4 DANFE PDF of every authorised and cancelled document (a cancelled one from its
// cancellation XML when stored, stamped as cancelled), the NFC-e list report as PDF, the
// period's XML files packed into "<yyyymm>.zip" (exactly the files exported, no others) and, on
// request, the ZIP and the report ("Lista NFC-e<yyyymm>.pdf") e-mailed to the accountant. Files
// go under the NF-e folder, per CNPJ; names and subject follow the period's month; every query is
// scoped to the company in use.
#include "app/forms/envio_contador.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace quorel::issuing {

class NFCeLogica;
class TdmNFe;

class ArquivoMensal {
public:
    // `tela` gives the period, the selected status tab and the report's data.
    ArquivoMensal(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, NFCeLogica& tela);

    // F11: the period's diverging totals rebuilt, the authorised documents whose total still
    // differs from their lines refused ("Recupere as NFC-e:" and their numbers), then the
    // fields proposed. False when the page is not to be shown.
    bool abrir();
    QString emailContador, arquivo, caminhoRelatorio;
    QStringList contadores;

    // The period's month ("yyyyMM" of the start date), the folders and names of the table.
    QString mes() const;
    QString pastaEmpresa() const; // the NF-e folder + "/" + the company's CNPJ digits
    QString nomeRelatorio() const; // "Lista NFC-e" + mes() + ".pdf"
    QString assuntoEmail() const; // "XML E DANFE NFC-e REF." + mes()
    // The two dates in one month of one year.
    static bool periodoValido(const QDate& inicio, const QDate& fim);

    // "Gerar". False after a message; true after "Compactação concluída!".
    bool gerar();
    // The XML files written by the last "Gerar" (what the ZIP holds) and the PDFs.
    QStringList xmlsGerados, pdfsGerados;

    // "Enviar E-mail". False after a message.
    bool enviarEmail();

    // Progress (position, maximum) of the documents and of the e-mail.
    std::function<void(int, int)> progresso;
    EnvioMensagem enviarMensagem; // unset: the SMTP sender on a worker thread

private:
    void exportarRelatorio();
    QString pastaRelatorio() const; // the folder typed, or the company's folder + the month

    TDados& m_dados;
    Dialogos& m_dialogos;
    TdmNFe& m_nfe;
    NFCeLogica& m_tela;
    std::atomic<bool> m_abandonar {false};
};

} // namespace quorel::issuing
