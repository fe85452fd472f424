#pragma once
// Bradesco (237-2) and the banks that write Bradesco's records with Bradesco's tables
// (MoneyPlus, 274-7). Bradesco relies on the engine's generic headers, trailers and return
// readers and supplies its detail records, the our-number digit (with its "P"), the bar code's
// free field and its occurrence and reason tables.
#include "finance/banks/banco.h"

#include <span>

namespace quorel::bancos {

class LayoutRegistro;
class Registro;
struct TabelaOcorrencias;

struct CodigoRemessa;

// Bradesco's return occurrences, which the banks collecting through Bradesco report too.
const TabelaOcorrencias& OcorrenciasBradesco();
// Bradesco's CNAB 400 instruction codes read back into kinds, which Unicred and Uniprime share.
std::span<const CodigoRemessa> CodigosRemessaLidosBradesco();
// The instruction codes Bradesco writes in its CNAB 400 detail, which Uniprime and Rendimento write
// too.
std::span<const CodigoRemessa> CodigosRemessa400Bradesco();

class TVORaBancoBradesco : public TVORaBancoClass {
public:
    explicit TVORaBancoBradesco(TVORaBanco* AOwner);

    QString ConverterDigitoModuloFinal() override;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;

    // The fine as a percentage: a fixed fine (MultaValorFixo) over the face value.
    double ConverterMultaPercentual(const TVORaTitulo& t) const;

    // The record tables, shared by the writers and the tests.
    static const LayoutRegistro& LayoutDetalhe400();
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();

protected:
    // What a bank writing Bradesco's records does differently in CNAB 240.
    struct Variante240 {
        bool sempreSegmentoR = false; // R even without second/third discount or fine
        bool avalistaEDescontos = true; // guarantor in Q, second and third discounts in R
    };
    Variante240 m_variante240;

private:
    // The title's CNAB 240 segments (P, Q and, when it needs one, R), made in lines kept from title
    // to title; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

// MoneyPlus: Bradesco's records and tables under its own number and name; the engine's message
// record and our-number rule, and a CNAB 240 detail of always three segments.
class TVORaBancoBradescoMoneyPlus : public TVORaBancoBradesco {
public:
    explicit TVORaBancoBradescoMoneyPlus(TVORaBanco* AOwner);

    void ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t) override;
    QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro) override;
};

} // namespace quorel::bancos
