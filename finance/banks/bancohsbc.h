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
    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // The day of the year in three digits and the year's last digit ("0015" for 01/01/2025);
    // "0000" for no date.
    static QString DataToJuliano(const QDate& data);
    // Modulus 11 with weights 2 to 9 over the digits; remainders 0 and 1 give "0".
    QString CalcularDigito(const QString& digitos);

    QUOREL_LAYOUTS_400;
};

} // namespace quorel::bancos
