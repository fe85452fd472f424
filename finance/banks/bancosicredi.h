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
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    QString TipoDescontoToString(TVORaTipoDesconto t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    QString CompOcorrenciaOutrosDadosToDescricao(TVORaComplementoOcorrenciaOutrosDados c) override;
    QString CompOcorrenciaOutrosDadosToCodigo(TVORaComplementoOcorrenciaOutrosDados c) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void GerarRegistroTrailler400(QStringList& ARemessa) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;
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
    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutSegmentoY();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    // Modulus 11, weights 2 to 9 from the right; remainders 0 and 1 give 0.
    int modulo11(const QString& texto);
    // The title's CNAB 240 segments P, Q, R and, with a PIX key, Y, made in lines kept from title
    // to title; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

} // namespace quorel::bancos
