#pragma once
// The month's NF-e for the accountant (F12 of the NF-e browser, page "Finalizar Mês Fiscal"):
// the browser's period checked (one month of one year; "Período Inválido"), refused while the
// company has NF-e of the period open, in duplicity or in contingency; then the XML file and the
// DANFE PDF of every transmitted and cancelled NF-e (a cancelled one from its cancellation XML
// when stored, stamped as cancelled, the federal tax burden being TRIB_IMP + TRIB_FED), the
// archive report "Lista NF-e Ref.<yyyymm>.pdf", and "<yyyymm>.zip" holding exactly the XML files
// exported; on request the ZIP and the report are e-mailed to the accountant with the subject
// "XML E DANFE NF-e REF.<yyyymm>". The month in every name is the period's.
#include "app/forms/envio_contador.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace quorel::issuing {

class ConsNFeLogica;
class TdmNFe;

class FechamentoMesNFe {
public:
    FechamentoMesNFe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, ConsNFeLogica& tela);

    // F12: the fields proposed (the accountant's address, the ZIP and the report folder) and the
    // addresses of the accountants' register.
    void abrir();
    QString emailContador, arquivo, caminhoRelatorio;
    QStringList contadores;

    QString mes() const; // "yyyyMM" of the period's start
    QString pastaEmpresa() const; // the NF-e folder + "/" + the company's CNPJ digits
    QString nomeRelatorio() const; // "Lista NF-e Ref." + mes() + ".pdf"
    QString assuntoEmail() const; // "XML E DANFE NF-e REF." + mes()

    // "Gerar". False after a message; true after "Compactação concluída!".
    bool gerar();
    QStringList xmlsGerados, pdfsGerados;
    // "Enviar E-mail". False after a message.
    bool enviarEmail();

    std::function<void(int, int)> progresso;
    EnvioMensagem enviarMensagem; // unset: the SMTP sender on a worker thread

private:
    void exportarRelatorio();
    QString pastaRelatorio() const; // the folder typed, or the company's folder + the month

    TDados& m_dados;
    Dialogos& m_dialogos;
    TdmNFe& m_nfe;
    ConsNFeLogica& m_tela;
    std::atomic<bool> m_abandonar {false};
};

} // namespace quorel::issuing
