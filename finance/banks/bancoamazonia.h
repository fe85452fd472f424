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

    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_RETORNO_PROPRIO;
    QUOREL_REMESSA_240;
    // Its trailers count the lines of every item written.
    bool TrailerReleRegistros240() const override { return true; }
    QString CalcularNomeArquivoRemessa() override;

    QString FormataNossoNumero(const TVORaTitulo& t);
    // The two CNAB 400 return forms: agreements of up to six characters, and of seven or more.
    void LerRetorno400Pos6(const LinhasRetorno& ARetorno);
    void LerRetorno400Pos7(const LinhasRetorno& ARetorno);
    // The remainder by 11 of the first eleven characters weighed 7, 8, 9, 2 ... 9, as text.
    static QString Modulo11BB(const QString& texto);
    // The bank's return occurrences, which CrediSIS reports with the same codes and words.
    static const TabelaOcorrencias& Ocorrencias();

    QUOREL_LAYOUTS_240;

private:
    QString tipoInscricaoCedente() const;
};

} // namespace quorel::bancos
