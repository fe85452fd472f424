#pragma once
// Unicred: three layouts of one family. Unicred RS (091-4) keeps the engine's headers, trailers
// and readers and feeds them through the Define hooks, writing its own details (segments P, Q and
// R, the CNAB 400 detail). Unicred ES (136-8) derives from it with its own headers, details,
// readers (19-digit our numbers in CNAB 240) and the movement-complement texts. Unicred SC collects
// under bank 237 with that bank's free field, species codes and CNAB 400 detail.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoUnicredRS : public TVORaBancoClass {
public:
    explicit TVORaBancoUnicredRS(TVORaBanco* AOwner);

    QString DefineNumeroDocumentoModulo(const TVORaTitulo& t) override;
    QString ConverterDigitoModuloFinal() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString DefineCodigoMoraJuros(const TVORaTitulo& t) override;
    QString DefineCodigoDesconto(const TVORaTitulo& t) override;
    QString DefineCodigoMulta(const TVORaTitulo& t) override;
    int DefineTamanhoContaRemessa() override;
    QString DefineCodBeneficiarioHeader() override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;

    // Characters 2 and 3 of the wallet zero-filled to three ("21" and "021" give 21).
    static QString Carteira2(const TVORaTitulo& t);

    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutDetalhe400();

protected:
    // The segment P this layout writes (the width of its our number).
    virtual const LayoutRegistro& layoutSegmentoP() const;
    // What Unicred ES writes differently in the same three segments.
    struct Variante240 {
        bool documentoSC = false; // payee in SC: document number right-aligned in 15
        bool moraIsentaZerada = false; // interest code 5 writes no interest amount
        bool protestoPeloCodigo = false; // protest code from the negativation code
        bool multaTruncada = false; // fixed fine truncated to the cent, not rounded
    };
    Variante240 m_variante240;
    // The fine amount of segment R, in cents (15 digits).
    QString valorMulta240(const TVORaTitulo& t) const;
};

class TVORaBancoUnicredES : public TVORaBancoUnicredRS {
public:
    explicit TVORaBancoUnicredES(TVORaBanco* AOwner);

    QString DefineNumeroDocumentoModulo(const TVORaTitulo& t) override;
    int DefinePosicaoNossoNumeroRetorno() override;
    LinhaRetorno DefineSeuNumeroRetorno(LinhaRetorno linha) override;
    QString DefinerCnpjCPFRetorno240(LinhaRetorno linha) override;
    LinhaRetorno DefineNumeroDocumentoRetorno(LinhaRetorno linha) override;
    void DefineRejeicaoComplementoRetorno(LinhaRetorno linha, TVORaTitulo& t, MemoriaDoRetorno& memoria) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    static QString CodMultaToStr(TVORaCodigoMulta c);
    static QString CodJurosToStr(TVORaCodigoJuros c, Currency valor);
    static QString CodDescontoToStr(TVORaCodigoDesconto c);
    // The text of a movement-complement code ("A5", "12", "00"); empty for a code outside the tables.
    static QString CodComplementoMovimento(const QString& codigo);

    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutDetalhe400ES();

private:
    // The bank name the headers write: "UNICRED" for the lot version 944.
    QString nomeNosHeaders() const;
};

class TVORaBancoUnicredSC : public TVORaBancoUnicredRS {
public:
    explicit TVORaBancoUnicredSC(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    static const LayoutRegistro& LayoutDetalhe400SC();
    // Unicred's segment P with the eleven-digit our number and its digit at 038-049.
    static const LayoutRegistro& LayoutSegmentoPSC();

protected:
    const LayoutRegistro& layoutSegmentoP() const override;
};

} // namespace quorel::bancos
