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
    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QUOREL_REMESSA_240;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // The 17 digits: account with its digit (8), sequence (9). A part that has no digit, or more
    // significant digits than its width, is refused naming it: cut, two titles would share a number.
    QString FormataNossoNumero(const TVORaTitulo& t);
    // The protest (or negativation) date and days of the title about to be written in CNAB 240.
    void DefineDataProtestoNegativacao(const TVORaTitulo& t);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMulta400();
    QUOREL_LAYOUTS_240;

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
