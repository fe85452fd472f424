#pragma once
// Banese (047-7): a 9-digit our number whose check digit weighs the agency too, and the ASBACE
// key (agency, account, our number, bank) as the bar code's free field; its own CNAB 240 (P, Q
// and R for every title; returns with segment W and settlement channels) and CNAB 400.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoBanese : public TVORaBancoClass {
public:
    explicit TVORaBancoBanese(TVORaBanco* AOwner);

    Currency ValorTotalDocs;
    int QtRegLote = 0;
    int RegLote = 0;
    // The key of the last bar code built, in groups of four.
    QString ASBACE() const { return GetASBACE(); }
    QString GetASBACE() const;

    QString CalcularCampoASBACE(const TVORaTitulo& t);
    static QString CodigoLiquidacao_Descricao(int codigo);

    void EhObrigatorioAgenciaDV() override { }
    void EhObrigatorioContaDV() override { }
    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;
    QUOREL_REMESSA_240;

    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();

private:
    QString m_asbace;
};

} // namespace quorel::bancos
