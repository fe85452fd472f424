#pragma once
// Banrisul (041-8): an 8-digit our number closed by the ASBACE control digits, the same digits
// closing the bar code's free field; its own CNAB 240 (segments numbered when the trailer is
// built) and CNAB 400 (a trailer with the sum of the titles), both written and read here.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBanrisul : public TVORaBancoClass {
public:
    explicit TVORaBanrisul(TVORaBanco* AOwner);

    int FiQtdSegmentoR = 0;
    // The sum of the titles of the CNAB 400 remittance being written.
    Currency aTotal;

    static QString CalculaDigitosChaveASBACE(const QString& chave);

    void EhObrigatorioAgenciaDV() override { }
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_RETORNO_PROPRIO;
    QUOREL_REMESSA_240;
    // Its trailer numbers the segments and sums the titles from the records written.
    bool TrailerReleRegistros240() const override { return true; }

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();

private:
    bool novo() const { return LayoutVersaoArquivo >= 103; }
};

} // namespace quorel::bancos
