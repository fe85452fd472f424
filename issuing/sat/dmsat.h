#pragma once
// TDMSat: the SAT data module (start-up module "TDMSat"). It owns the SAT component, its two
// receipts (on the receipt printer and on a roll-width page), the receipt printer and the MF-e
// integrator client, and turns the company's fiscal parameters, this computer's terminal row,
// the company row and the installation row into their settings (ConfiguraSAT). Every SAT action
// runs ConfiguraSAT first, so the rows in force at that moment apply.
//
// The activation code is stored enciphered (TDados::Crypt, as the certificate password) and
// deciphered only when the component asks for it; the developer's signature (signAC) is read
// as stored. Neither is kept by the module.
//
// The component signs with libxml2 (XmlSignLib xsLibXml2). The VFP-e messages of a card payment
// (EnviarPagamentoPOS, EnviarPagamentoTEF) carry no demonstration keys: the program holds none.
#include "app/data/contexto.h"
#include "devices/printer/posprinter.h"
#include "fiscal/sat/impressao/extrato_escpos.h"
#include "fiscal/sat/impressao/extrato_fortes.h"
#include "fiscal/sat/integrador.h"
#include "fiscal/sat/sat.h"

#include <QString>

namespace quorel {
class TDados;
}

namespace quorel::issuing {

// The identity the SAT test equipment accepts; sent only in homologation.
inline const QString kCNPJTesteSAT = QStringLiteral("11111111111111");
inline const QString kIETesteSAT = QStringLiteral("111111111111");

class TDMSat : public Modulo {
public:
    explicit TDMSat(TDados& dados);
    ~TDMSat() override;
    TDMSat(const TDMSat&) = delete;
    TDMSat& operator=(const TDMSat&) = delete;

    // Declared before the component, which the receipts and the integrator outlive.
    TVORaPosPrinter VORaPosPrinter1;
    VIZUzOdezidivor VORaIntegrador1;
    sat::TVORaSATExtratoESCPOS VORaSATExtratoESCPOS1;
    sat::TVORaSATExtratoFortes VORaSATExtratoFortes1;
    sat::TVORaSAT VORaSAT1;

    // The full set-up: folders and printer log, model and library, identification, regime,
    // environment, folders, integrator and receipt. Throws "Módulo DF-e ainda não foi
    // configurado, impossível continuar!" without a parameter row (nothing changed then), and
    // a message naming the terminal when this computer has no terminal row. A started
    // component whose driver or library changed is stopped first, so the new one is taken.
    void ConfiguraSAT();
    // A set-up has succeeded in this run.
    bool configurado() const { return m_configurado; }
    // The receipt linked by the terminal's TIPOIMPRESSORA ("1" the page, anything else the
    // receipt printer, which is left active) and the texts both receipts print.
    void ConfiguraImpressoraSAT();
    // The log folder exists and the receipt printer writes its daily log there.
    void DiretoriosDeArquivos();

    // The installation folder followed by "CFe/" and by "CFe/Log/", created when missing.
    static QString PathApp();
    static QString PathLog();

    // Starts the component unless it is already started (an action run before any sale of
    // this run started it).
    void Inicializar();
    // DesInicializar, then Inicializar: the sale closing starts each CF-e on a fresh start.
    void Reiniciar();
    // Asks the device for its state; the reply's return code must be 8000. Otherwise asks once
    // more and, unless that reply is 8000, raises the reply's text.
    void VerificarSAT();

    // The activation code (deciphered) and the developer's signature from the company's
    // parameter row, as the component's events answer them. An activation code that does not
    // decipher raises a message that never shows the stored text.
    QString codigoDeAtivacao() const;
    QString assinaturaAC() const;

    // The readable part of an integrator error answer: when the text holds both "Erro" and
    // "Valor", the Valor of the answer (IntegradorResposta, else an Erro group, else the first
    // one; empty when there is none); otherwise the text itself.
    static QString GetErroMFe(const QString& Texto);
    // A new GUID in braces.
    static QString GetGUID();

    // MF-e payment-validator messages of a card payment. EnviarPagamentoPOS sends a payment
    // request (request key GetGUID, origin "Caixa " + Origem) and returns the validator's
    // answer; EnviarPagamentoTEF sends the status of each card payment made with TEF in the
    // sale. Failures raise GetErroMFe of the integrator's answer.
    QString EnviarPagamentoPOS(const QString& ChaveAcessoValidador, const QString& Estabelecimento, const QString& Origem,
                               double TotalVenda, double TotalIcms, const QString& CNPJ, const QString& SerialPOS);
    void EnviarPagamentoTEF(int Venda);

    TDados& dados() { return m_dados; }

    // The module start-up created, else one of the process's own over `dados`.
    static TDMSat& global(TDados& dados);
    static void registrar();

private:
    QString parametro(const char* coluna) const;

    TDados& m_dados;
    bool m_configurado = false;
};

} // namespace quorel::issuing
