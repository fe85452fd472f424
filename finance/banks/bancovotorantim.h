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

    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QUOREL_REMESSA_240;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // The code the detail writes for a kind (its own table, not the engine's).
    static QString CodigoOcorrenciaRemessa(TVORaTipoOcorrencia t);

    QUOREL_LAYOUTS_400;

private:
    // The our number in the nine places the slip and the bar code have for it.
    QString nossoNumeroNove(const TVORaTitulo& t) const;
};

} // namespace quorel::bancos
