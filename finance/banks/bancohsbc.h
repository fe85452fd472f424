#pragma once
// HSBC (399-9): wallets "CSB" (also "1") and "CNR" (also "2"). The wallet decides the size of
// the our number, its digits, the slip's texts and the bar code's free field (CNR with the due
// date as a Julian date). CNAB 400 remittance and return of its own, and its own CNAB 240
// return reader; the bank has no CNAB 240 remittance layout.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoHSBC : public TVORaBancoClass {
public:
    explicit TVORaBancoHSBC(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    // The day of the year in three digits and the year's last digit ("0015" for 01/01/2025);
    // "0000" for no date.
    static QString DataToJuliano(const QDate& data);
    // Modulus 11 with weights 2 to 9 over the digits; remainders 0 and 1 give "0".
    QString CalcularDigito(const QString& digitos);

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400();
};

} // namespace quorel::bancos
