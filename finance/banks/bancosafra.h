#pragma once
// Banco Safra (422-7): slips with its own free field, CNAB 400 and CNAB 240 remittances and
// returns of its own. Safra through Bradesco (slips on 237, files on 422 as correspondent) writes
// and reads CNAB 400 only; a CNAB 240 remittance is refused by the engine before anything is
// written. Both count and sum the titles of a CNAB 400 remittance in the object, restarted by
// each header.
#include "finance/banks/banco.h"
#include "finance/banks/correspondentes.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoSafra : public TVORaBancoClass {
public:
    explicit TVORaBancoSafra(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240;
    QUOREL_RETORNO_PROPRIO;

    // The remittance code of an occurrence kind in CNAB 400 and in CNAB 240.
    static QString CodigoRemessa400(TVORaTipoOcorrencia t);
    static QString CodigoRemessa240(TVORaTipoOcorrencia t);
    // The CNAB 240 species code: a name or one of the codes; any other stops the remittance.
    static QString EspecieCnab240(const QString& especie);
    // The nine places the bank knows a title by: the payee's eight-digit sequence and its check
    // digit, on the slip, in the bar code and in both files. A ninth significant digit typed is
    // refused naming the title, never cut (it would be another title).
    QString NossoNumeroComDigito(const TVORaTitulo& t);

    QUOREL_LAYOUTS_400;
    QUOREL_LAYOUTS_240;

private:
    correspondentes::Totais400 m_totais;
    // CNAB 240: the last segment's sequence and the count and sum of each title characteristic.
    int m_sequencia = 0;
    int m_quantidade[4] = {};
    Currency m_valor[4];
};

class TVORaBancoSafraBradesco : public TVORaBancoClass {
public:
    explicit TVORaBancoSafraBradesco(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QUOREL_REMESSA_400;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    static QString CodigoRemessa400(TVORaTipoOcorrencia t);

    static const LayoutRegistro& LayoutDetalhe400();

private:
    correspondentes::Totais400 m_totais;
};

// The reason texts both Safra layouts word alike (codes 1 to 99 and 115): Safra's own layout in
// capitals, through Bradesco without accents; a code the table does not hold is its three digits
// and " - Outros Motivos".
QString motivoSafra(int codigo, bool proprio);

} // namespace quorel::bancos
