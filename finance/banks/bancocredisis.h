#pragma once
// CrediSIS (097-3). The 20-character our-number field carries the bank, the check digit, the
// agency, the agreement and the six-digit number; the agreement's length chooses the CNAB 400
// record (type 1 up to six characters, type 7 from seven) and the return form. Writes and reads its
// own CNAB 400 (detail and fine record 5; the trailer is the engine's) and CNAB 240 (P, Q and R a
// title) records.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoCredisis : public TVORaBancoClass {
public:
    explicit TVORaBancoCredisis(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_OCORRENCIAS_PROPRIAS;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoCarteira(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QUOREL_REMESSA_240;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // The our number as the CNAB 400 detail carries it: agreement and number. A number its place
    // cannot hold whole is refused naming the title: cut, two titles would share it.
    QString FormataNossoNumero(const TVORaTitulo& t);
    // The two CNAB 400 return forms: agreements of up to six characters, and of seven or more.
    void LerRetorno400Pos6(const LinhasRetorno& ARetorno);
    void LerRetorno400Pos7(const LinhasRetorno& ARetorno);

    static const LayoutRegistro& LayoutHeader400();
    static const LayoutRegistro& LayoutDetalhe400Tipo1();
    static const LayoutRegistro& LayoutDetalhe400Tipo7();
    static const LayoutRegistro& LayoutMulta400();
    QUOREL_LAYOUTS_240;

private:
    QString numeroDoTitulo(const TVORaTitulo& t) const;
    int m_ultimoIndice = -1;
};

} // namespace quorel::bancos
