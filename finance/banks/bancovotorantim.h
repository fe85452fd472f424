#pragma once
// Banco Votorantim (655-6): agreement, "500" and the last nine digits of the our number make the
// free field; its own CNAB 400 header, detail, trailer and reader. It has no CNAB 240: every
// operation of that format is refused before anything is written.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoVotorantim : public TVORaBancoClass {
public:
    explicit TVORaBancoVotorantim(TVORaBanco* AOwner);

    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    // The code the detail writes for a kind (its own table, not the engine's).
    static QString CodigoOcorrenciaRemessa(TVORaTipoOcorrencia t);

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400();

private:
    // The our number in the nine places the slip and the bar code have for it.
    QString nossoNumeroNove(const TVORaTitulo& t) const;
};

} // namespace quorel::bancos
