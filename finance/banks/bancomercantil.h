#pragma once
// Banco Mercantil (389-1): its our-number block with its check digit, bar code and slip boxes,
// and a CNAB 400 remittance of one record per title. It has no CNAB 240 layout of its own: the
// engine refuses such a remittance rather than write generic headers around empty lines.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoMercantil : public TVORaBancoClass {
public:
    explicit TVORaBancoMercantil(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    // Agency, modality, wallet, our number and check digit: 15 characters.
    QString FormataNossoNumero(const TVORaTitulo& t);
    // The instruction code the detail writes for an occurrence kind.
    static QString CodigoInstrucao(TVORaTipoOcorrencia t);

    QUOREL_LAYOUTS_400;

private:
    QString modalidade() const;
};

} // namespace quorel::bancos
