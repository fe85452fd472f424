#pragma once
// Banco Original (212-7): our number checked by modulus 10 over agency, wallet and number; the
// free field is agency, wallet, operation, our number and digit; its own CNAB 400 header, detail
// with a message record of the informative lines, and reader. No CNAB 240 of its own: the
// engine refuses such a remittance.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoOriginal : public TVORaBancoClass {
public:
    explicit TVORaBancoOriginal(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    // Agency, wallet, operation, our number and digit, each as the payee and title keep them.
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // "090", agency (4), agency digit (1) and operation (7): the payee's code in the files.
    QString MontarConvenio();
    void MontarRegistroMensagem400(const TVORaTitulo& t, QStringList& ARemessa);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
};

} // namespace quorel::bancos
