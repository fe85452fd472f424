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
    QUOREL_REMESSA_240;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // Message lines 1 and 2 (group 1, 80 characters) or 3 to 7 (any other group, 200).
    QString MontaInstrucoesCNAB240(const TVORaTitulo& t, int grupo) const;

    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoS();

private:
    // The titles' sum since the header, in fixed-point money: a float would lose cents over a
    // long file.
    Currency fValorTotalDocs;
};

} // namespace quorel::bancos
