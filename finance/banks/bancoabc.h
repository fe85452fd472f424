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
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    void GerarRegistroTrailler400(QStringList& ARemessa) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400();
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutTrailer400();
    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutSegmentoY();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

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
