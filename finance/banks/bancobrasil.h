#pragma once
// Banco do Brasil (001-9): our number and its digit, the bar code's free field, the CNAB 240
// and CNAB 400 records and return readers, and the bank's occurrence and reason tables.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;
class Registro;
class TextoCurto;

class TVORaBancoBrasil : public TVORaBancoClass {
public:
    explicit TVORaBancoBrasil(TVORaBanco* AOwner);

    // "S" segments (payer e-mail) written since the last CNAB 240 header.
    int QtMsg = 0;

    void EhObrigatorioAgenciaDV() override;
    void EhObrigatorioContaDV() override;
    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_OCORRENCIAS_PROPRIAS;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoCarteira(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240_EM_REGISTROS;
    int AcrescentarTransacao400(TVORaTitulo& t, int registros, QByteArray& arquivo, bool semAcentos) override;
    QUOREL_RETORNO_PROPRIO;

    // Segments P, Q, R and (e-mail titles) S of one title, in file order; returns how many. The
    // records are the thread's own, made again for the next title: read them before the next call.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
    // The detail and, for an entry, the fine record of a title, numbered on from `antes` records.
    int RegistrosTransacao400(TVORaTitulo& t, int antes, const Registro* (&registros)[2]);
    QString FormataNossoNumero(const TVORaTitulo& t);
    // The our number's field of a segment T, as the agreement's length places it.
    LinhaRetorno NossoNumeroSemFormatacaoLerRetorno(const QString& convenio, const QString& carteira,
                                                    LinhaRetorno linha);
    void LerRetorno400Pos6(const LinhasRetorno& ARetorno);
    void LerRetorno400Pos7(const LinhasRetorno& ARetorno);

    // The record tables, shared by the writer, the readers and the tests.
    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    // The shop's collection numbers a Banco do Brasil title with its wallet in front.
    QString NossoNumeroDoNumero(const QString& carteira, const QString& numero) const override { return carteira + numero; }

    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutSegmentoS();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();
    static const LayoutRegistro& LayoutRetornoSegmentoT();
    static const LayoutRegistro& LayoutRetornoSegmentoU();
    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400Convenio6();
    static const LayoutRegistro& LayoutDetalhe400Convenio7();
    static const LayoutRegistro& LayoutMulta400();
    static const LayoutRegistro& LayoutRetornoHeader400();
    static const LayoutRegistro& LayoutRetornoDetalhe400Convenio6();
    static const LayoutRegistro& LayoutRetornoDetalhe400Convenio7();

private:
    int tamanhoConvenio() const;
    // FormataNossoNumero's text made in r; false (r to be dropped) when it does not fit there.
    bool formarNossoNumero(const TVORaTitulo& t, TextoCurto& r);
    int m_sequenciaLote = 0;
    // While a return is read: the agreement's length without blanks, found once for the file
    // rather than for each title's our number (-1: not reading).
    qsizetype m_convenioDoRetorno = -1;
    friend struct ConvenioDoRetorno;
};

} // namespace quorel::bancos
