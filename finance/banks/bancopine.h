#pragma once
// Banco Pine (643-2), and Pine's titles collected through Bradesco (237, correspondent 643). Pine's
// CNAB 400 remittance (detail, message, guarantor "5" and invoice "4" records) and reader serve
// both; the Bradesco variant changes the our number, the wallet code, the bar code and what it
// reads of the our number. Neither writes CNAB 240: the engine refuses such a remittance.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoPine : public TVORaBancoClass {
public:
    explicit TVORaBancoPine(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    // The free field: agency, wallet, operation, our number and digit.
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The 27 places of the our number in the detail (063-089).
    virtual QString CalcularNossoNumero(const TVORaTitulo& t);
    // The wallet code of the detail (108).
    virtual QString CalcularCarteira(const TVORaTitulo& t);
    // The our number of a return detail into its title.
    virtual void LerNossoNumero(LinhaRetorno linha, TVORaTitulo& t, TextosRetorno& textos);

    // The movement code the detail writes for a kind.
    static QString CodigoMovimento(TVORaTipoOcorrencia t);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutAvalista400();
    static const LayoutRegistro& LayoutNotasFiscais400();

protected:
    // Pine's collection through another bank: the slip is paid at that bank's network and the
    // guarantor record is not sent.
    bool fCorrespondente = false;
};

class TVORaBancoPineBradesco : public TVORaBancoPine {
public:
    explicit TVORaBancoPineBradesco(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    // Bradesco's free field: agency, wallet, our number, account and "0".
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString CalcularNossoNumero(const TVORaTitulo& t) override;
    QString CalcularCarteira(const TVORaTitulo& t) override;
    void LerNossoNumero(LinhaRetorno linha, TVORaTitulo& t, TextosRetorno& textos) override;
};

} // namespace quorel::bancos
