#pragma once
// Citibank (745-5): slips and a CNAB 240 remittance of segments P and Q. Its returns are read by
// the engine's generic readers; a CNAB 400 remittance has no layout and is refused.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoCitiBank : public TVORaBancoClass {
public:
    explicit TVORaBancoCitiBank(TVORaBanco* AOwner);

    void EhObrigatorioAgenciaDV() override { }
    void EhObrigatorioContaDV() override { }
    QUOREL_CAMPOS_DO_BOLETO;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    // No CNAB 400 layout of its own: refused before anything is written.
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QUOREL_REMESSA_240;

    // Face value of the titles written since the last trailer (and since the header: an
    // abandoned remittance leaves nothing to the next one).
    Currency ValorTotalDocs;

    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    int m_ultimaPosicao = -1; // the title last written, to find the next one at once
};

} // namespace quorel::bancos
