#pragma once
// Banco da Amazônia (003-5). The payee's agreement number steers the our number (its width and
// whether a check digit is shown) and the CNAB 400 return form; the wallet "001" is handled apart
// everywhere. Writes its own CNAB 240 remittance and reads its CNAB 240 and CNAB 400 returns; it
// has no CNAB 400 remittance and says so.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;
struct TabelaOcorrencias;

class TVORaBancoAmazonia : public TVORaBancoClass {
public:
    explicit TVORaBancoAmazonia(TVORaBanco* AOwner);

    QString CalcularDigitoVerificador(const TVORaTitulo& t) override;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void GerarRegistroTrailler400(QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    QString GerarRegistroTrailler240(QStringList& ARemessa) override;
    // Its trailers count the lines of every item written.
    bool TrailerReleRegistros240() const override { return true; }
    void LerRetorno240(const LinhasRetorno& ARetorno) override;
    QString CalcularNomeArquivoRemessa() override;

    QString FormataNossoNumero(const TVORaTitulo& t);
    // The two CNAB 400 return forms: agreements of up to six characters, and of seven or more.
    void LerRetorno400Pos6(const LinhasRetorno& ARetorno);
    void LerRetorno400Pos7(const LinhasRetorno& ARetorno);
    // The remainder by 11 of the first eleven characters weighed 7, 8, 9, 2 ... 9, as text.
    static QString Modulo11BB(const QString& texto);
    // The bank's return occurrences, which CrediSIS reports with the same codes and words.
    static const TabelaOcorrencias& Ocorrencias();

    static const LayoutRegistro& LayoutHeaderArquivo240();
    static const LayoutRegistro& LayoutHeaderLote240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
    static const LayoutRegistro& LayoutTrailerLote240();
    static const LayoutRegistro& LayoutTrailerArquivo240();

private:
    QString tipoInscricaoCedente() const;
};

} // namespace quorel::bancos
