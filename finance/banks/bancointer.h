#pragma once
// Banco Inter (077) and Banco BS2 (218): CNAB 400 only, with records of their own (header, one
// detail a title, trailer) and their own reader. BS2 takes Inter's tables with its differences:
// the our-number digit, the free field, the file name and its records. Both refuse CNAB 240 in
// both directions.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoInter : public TVORaBancoClass {
public:
    explicit TVORaBancoInter(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_OCORRENCIAS_PROPRIAS;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    QUOREL_RETORNO_PROPRIO;
    QString CalcularNomeArquivoRemessa() override;

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutTrailer400();

protected:
    // The header's bank number at 077-079 must be this bank's, else the file is another bank's.
    void conferirCabecalho400(LinhaRetorno cabecalho);
};

class TVORaBancoBS2 : public TVORaBancoInter {
public:
    explicit TVORaBancoBS2(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_CAMPOS_DO_BOLETO;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    QString CalcularNomeArquivoRemessa() override;

    static const LayoutRegistro& LayoutHeader400BS2();
    static const LayoutRegistro& LayoutDetalhe400BS2();
    static const LayoutRegistro& LayoutTrailer400BS2();
};

} // namespace quorel::bancos
