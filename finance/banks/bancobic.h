#pragma once
// Bic (files as "BICBANCO", 320) collected through Bradesco's number 237: slips with the modality
// and payee code in the our number, a CNAB 400 remittance of two detail records per title with a
// check digit of its own, and the engine's generic CNAB 400 return reader with Bradesco's reason
// texts. No CNAB 240: the engine refuses such a remittance before anything is written.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoBic : public TVORaBancoClass {
public:
    explicit TVORaBancoBic(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    // The check digit the remittance writes after the our number (modality and our number).
    QString CalcularDigitoVerificadorArquivo(const TVORaTitulo& t);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutDetalhe400Avalista();
};

} // namespace quorel::bancos
