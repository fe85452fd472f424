#pragma once
// Banco Alfa (025-2): a layout on the engine's hooks. Its our number (wallet and 11 digits, modulus
// 11 up to weight 7), the bar code's free field, its own CNAB 400 detail and message record; the
// CNAB 400 header, trailer and return reader are the engine's with this bank's values. It writes
// no CNAB 240 detail, so the engine refuses such a remittance.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoAlfa : public TVORaBancoClass {
public:
    explicit TVORaBancoAlfa(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QString DefineNumeroDocumentoModulo(const TVORaTitulo& t) override;
    QString ConverterDigitoModuloFinal() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    int DefineTamanhoAgenciaRemessa() override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    static const LayoutRegistro& LayoutDetalhe400();
    static const LayoutRegistro& LayoutMensagem400();

private:
    // The our number as the number the slip prints (ten places); one above 2147483647 is refused.
    QString nossoNumeroDez(const QString& nossoNumero) const;
};

} // namespace quorel::bancos
