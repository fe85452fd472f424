#pragma once
// Banco Rendimento (633): slips in the Bradesco family's shape (wallet and our number with a "P"
// digit), a CNAB 400 remittance with its message record "2" and seven-digit detail sequences, and
// its own CNAB 400 return. No CNAB 240: the engine refuses such a remittance before anything is
// written.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoRendimento : public TVORaBancoClass {
public:
    explicit TVORaBancoRendimento(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The fine as a rate of the face value, four decimal places (a fixed fine over the value).
    static QString TaxaMulta(const TVORaTitulo& t);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
};

} // namespace quorel::bancos
