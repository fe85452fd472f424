#pragma once
// Banestes (021-3): an 8-digit our number with two check digits and the ASBACE key (our number,
// account, modality, bank) as the bar code's free field; its own CNAB 240 (segments P, Q, R and
// S for every title, lot totals by kind of wallet) and CNAB 400.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoBanestes : public TVORaBancoClass {
public:
    explicit TVORaBancoBanestes(TVORaBanco* AOwner);

    int fSequencialRegistro = 0;
    int fQuantidadeDesconto = 0, fQuantidadeSimples = 0, fQuantidadeCaucionada = 0;
    Currency fTotalCobrancaDesconto, fTotalCobrancaSimples, fTotalCobrancaCaucionada;

    QString ASBACE() const { return GetASBACE(); }
    void setASBACE(const QString& v) { fASBACE = v; }
    QString GetASBACE() const;
    QString CalcularCampoASBACE(const TVORaTitulo& t);

    void EhObrigatorioAgenciaDV() override { }
    void EhObrigatorioContaDV() override { }
    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;
    QUOREL_REMESSA_240;

    static const LayoutRegistro& LayoutSegmentoP();

private:
    QString fASBACE;
};

} // namespace quorel::bancos
