#pragma once
// C6 Bank (336), Pefisa (174) and Fibra (224): one hook-style family on the engine. C6 writes its
// CNAB 400 header, detail and message record; Pefisa is built like C6 with a 710-character detail
// carrying payee, e-mail, discounts and partial payment; Fibra, after Pefisa, writes its own
// header and detail with invoice records (type 4), a message record and the type 5 record. The
// our-number digit of all three is modulus 11 with weights 2 to 7 over wallet and number, "P"
// for remainder 1. The returns are the engine's generic readers with each layout's tables.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;
class Registro;

class TVORaBancoC6 : public TVORaBancoClass {
public:
    explicit TVORaBancoC6(TVORaBanco* AOwner);

    QString ConverterDigitoModuloFinal() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    // The fine as a percentage of the document (a fixed fine over its value).
    static double ConverterMultaPercentual(const TVORaTitulo& t);

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();

protected:
    // The detail's first 400 characters, which Pefisa writes with its own columns.
    QString detalhe400(TVORaTitulo& t, const QString& conta, const QString& nossoNumero, const QString& aceite,
                       int sequencia);
    // The columns every detail of the family writes alike, by name: payee, title, amounts, payer.
    void camposDoDetalhe(Registro& r, TVORaTitulo& t, const QString& aceite, int sequencia);
};

class TVORaBancoPefisa : public TVORaBancoC6 {
public:
    explicit TVORaBancoPefisa(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    void EhObrigatorioAgenciaDV() override;
    QUOREL_OCORRENCIAS_PROPRIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    static QString ConverterTipoPagamento(TTipo_Pagamento t);
    // An amount or percentage as the bank reads it: shortest decimal form with a decimal comma,
    // whatever the machine's locale ("150,5", "0").
    static QString valorDecimal(Currency v);

    static const LayoutRegistro& LayoutComplemento710();
};

class TVORaBancoFibra : public TVORaBancoPefisa {
public:
    explicit TVORaBancoFibra(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QString DefineEspecieDoc(const TVORaTitulo& t) override;
    void EhObrigatorioContaDV() override;
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) override;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    static QString DefineCarteira(const TVORaTitulo& t);
    static QString DefineCarteiraRemessa(const TVORaTitulo& t);
    static QString DefineTipoMulta(const TVORaTitulo& t);
    // The invoice records (type 4), three invoices each, appended to the remittance.
    void GerarRegistrosNFe(const TVORaTitulo& t, QStringList& ARemessa);

    static const LayoutRegistro& LayoutHeader400Fibra();
    static const LayoutRegistro& LayoutDetalhe400Fibra();
    static const LayoutRegistro& LayoutNFe400();
    static const LayoutRegistro& LayoutMensagem400Fibra();
    static const LayoutRegistro& LayoutAvalista400();
};

} // namespace quorel::bancos
