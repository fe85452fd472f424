#pragma once
// BTG Pactual (208): CNAB 240 only. Its own file and lot headers, segments P, Q and, when the
// title needs them, R (fine, first two message lines) and S (message lines three to seven), and
// trailers carrying the lot's count of segments and the sum of its titles; the engine's generic
// reader reads its returns with this layout's occurrence date and tables. CNAB 400 is refused.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoBTGPactual : public TVORaBancoClass {
public:
    explicit TVORaBancoBTGPactual(TVORaBanco* AOwner);

    QString ConverterDigitoModuloFinal() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    LinhaRetorno DefineDataOcorrencia(LinhaRetorno linha) override;
    void EhObrigatorioAgenciaDV() override;
    void EhObrigatorioContaDV() override;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // Message lines 1 and 2 (group 1, 80 characters) or 3 to 7 (any other group, 200).
    QString MontaInstrucoesCNAB240(const TVORaTitulo& t, int grupo) const;

    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutSegmentoS();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    // The titles' sum since the header, in fixed-point money: a float would lose cents over a
    // long file.
    Currency fValorTotalDocs;
};

} // namespace quorel::bancos
