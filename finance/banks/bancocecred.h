#pragma once
// Banco Cecred (085-1), the layout of the Ailos cooperative system. The our number is the payee's
// account with its digit (8) and the title's sequence (9); the free field carries the agreement,
// that account, the sequence and the wallet. Writes and reads its own CNAB 400 records (the
// detail and, for a title with a fine, record 5; the trailer is the engine's) and CNAB 240 records
// (P, Q and, with a fine, R).
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoCecred : public TVORaBancoClass {
public:
    explicit TVORaBancoCecred(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QString DefineCodigoProtesto(const TVORaTitulo& t) override;
    void EhObrigatorioContaDV() override;
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    // The 17 digits: account with its digit (8), sequence (9). A part that has no digit, or more
    // significant digits than its width, is refused naming it: cut, two titles would share a number.
    QString FormataNossoNumero(const TVORaTitulo& t);
    // The protest (or negativation) date and days of the title about to be written in CNAB 240.
    void DefineDataProtestoNegativacao(const TVORaTitulo& t);

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400();
    static const LayoutRegistro& LayoutMulta400();
    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    QString contaNossoNumero() const;
    QString sequenciaNossoNumero(const TVORaTitulo& t) const;

    // Per CNAB 240 file: started by the header, advanced by each title, written by the trailer.
    Currency fValorTotalDocs;
    QDate fDataProtestoNegativacao;
    QString fDiasProtestoNegativacao;
    int fCountRegR = 0;
    int fSequencia = 0; // the last segment's number in the lot
};

} // namespace quorel::bancos
