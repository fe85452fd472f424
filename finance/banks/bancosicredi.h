#pragma once
// Sicredi (748-X). Writes and reads its own CNAB 400 records (the detail with its companions:
// messages, informative text, guarantor, second discount and PIX) and CNAB 240 records (P, Q, R
// and, for a payee with a PIX key, Y); its our number carries the
// year and the generation code, and its reasons come as letters as well as numbers.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;
class Registro;

class TVORaBancoSicredi : public TVORaBancoClass {
public:
    explicit TVORaBancoSicredi(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QString DefineDataDesconto(const TVORaTitulo& t, const QString& formato) override;
    QUOREL_CAMPOS_DO_BOLETO;
    QString TipoDescontoToString(TVORaTipoDesconto t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    QString CompOcorrenciaOutrosDadosToDescricao(TVORaComplementoOcorrenciaOutrosDados c) override;
    QString CompOcorrenciaOutrosDadosToCodigo(TVORaComplementoOcorrenciaOutrosDados c) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240_EM_REGISTROS;
    QUOREL_RETORNO_PROPRIO;
    QString CalcularNomeArquivoRemessa() override;

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400A();
    static const LayoutRegistro& LayoutDetalhe400C();
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutInformativo400();
    static const LayoutRegistro& LayoutAvalista400();
    static const LayoutRegistro& LayoutDesconto2_400();
    static const LayoutRegistro& LayoutPix400();
    static const LayoutRegistro& LayoutTrailer400();
    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoY();

private:
    // Modulus 11, weights 2 to 9 from the right; remainders 0 and 1 give 0.
    int modulo11(const QString& texto);
    // The title's CNAB 240 segments P, Q, R and, with a PIX key, Y, made in lines kept from title
    // to title; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

} // namespace quorel::bancos
