#pragma once
// The month's supplier XML for the accountant (F9 of the purchase list, panel "Gerar PDF / XML"):
// the finished purchases of one month that carry an XML and an access key, each written as
// "<key>-nfe.xml" with its stored text into "Xml_Compra/<month>_<year>/", packed into
// "Xml_Compra/<month>_<year>.zip" (exactly the files of this run, never older ones left in the
// folder) and e-mailed to the accountant with a reading confirmation.
//
// The folder, the archive and the subject ("XML REF.yyyymm") are named after the period's
// month, so archiving March in May still gives March's names. The period must lie inside one
// month of one year.
#include "app/forms/envio_contador.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace quorel::compras {

class ArquivoXmlCompra {
public:
    ArquivoXmlCompra(TDados& dados, Dialogos& dialogos);

    // Opening the panel for the list's period: the accountants' addresses, the company's one
    // first, and the archive path.
    void abrir(const QDate& inicio, const QDate& fim);
    QStringList contadores;
    QString emailContador, arquivo;

    static bool periodoValido(const QDate& inicio, const QDate& fim);
    // "4_2023" for April 2023.
    static QString nomeMes(const QDate& data);
    QString pastaBase() const; // the installation's "Xml_Compra/"
    QString pastaXml() const; // pastaBase() + nomeMes()
    QString assunto() const; // "XML REF." + yyyymm

    // "Gerar" over the period (as typed: "dd/mm/aaaa"). False after a message; true after
    // "Compactação concluída!".
    bool gerar(const QString& inicio, const QString& fim);
    bool gerar(const QDate& inicio, const QDate& fim);
    QStringList xmlsGerados; // what the last run wrote and packed

    // "Enviar E-mail". False after a message.
    bool enviarEmail();

    // Progress (position, maximum).
    std::function<void(int, int)> progresso;
    EnvioMensagem enviarMensagem; // unset: the SMTP sender on a worker thread
    void abandonar() { m_abandonar = true; }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QDate m_inicio;
    std::atomic<bool> m_abandonar {false};
};

} // namespace quorel::compras
