#pragma once
// Banco do Nordeste (004-3): CNAB 400 only. Its own bar code (agency, account, our number with
// its digit and the operation type of the wallet), header, detail, trailer and return reader,
// whose rejections are flag columns rather than codes.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoNordeste : public TVORaBancoClass {
public:
    explicit TVORaBancoNordeste(TVORaBanco* AOwner);

    int Sequencia = 1;

    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoCarteira(const TVORaTitulo& t) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The bank's kind of operation for a wallet ("01" is "21"); other wallets as they are.
    static QString CarteiraToTipoOperacao(const QString& carteira);
    // The rejection a flag column (280 to 356) of a return detail stands for; empty for others.
    static QString MotivoRejeicaoColuna(int coluna);

    QUOREL_LAYOUTS_400;
};

} // namespace quorel::bancos
