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

    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QString MontarCampoCarteira(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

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
    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    QString numeroDoTitulo(const TVORaTitulo& t) const;
    int m_ultimoIndice = -1;
};

} // namespace quorel::bancos
