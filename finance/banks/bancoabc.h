#pragma once
// Banco ABC Brasil (246-2): our number checked by modulus 10 over agency, modality and number; the
// free field is agency, modality (3), operation (7), our number and digit. CNAB 400 remittance in
// the correspondent's frame (033), CNAB 240 remittance (P, Q, R and the invoices' segment Y, lot
// totals by kind of title) and its CNAB 240 reader. The bank gives no CNAB 400 return: reading
// one is refused, never an empty success.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoABCBrasil : public TVORaBancoClass {
public:
    explicit TVORaBancoABCBrasil(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_OCORRENCIAS_PROPRIAS;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240;
    QUOREL_RETORNO_PROPRIO;

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutTrailer400();
    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoY();

    // CNAB 240: the last segment number of the lot.
    int ISequencia = 0;

private:
    // The modality and operation the bar code and files take as they are: checked first.
    void conferirModalidadeOperacao();

    // CNAB 400: the sum of the titles written.
    Currency vTotalTitulos;
    // CNAB 240: titles and their sum by kind of title (simple, linked, pledged, discounted).
    int fpQtd[4] = {};
    Currency fpTotal[4];
};

} // namespace quorel::bancos
