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
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();

private:
    QString m_asbace;
};

} // namespace quorel::bancos
