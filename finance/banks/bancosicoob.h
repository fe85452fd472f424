#pragma once
// SICOOB (756-0) and its two correspondents, which print Banco do Brasil's or Bradesco's slip
// for SICOOB titles. SICOOB writes and reads its own
// CNAB 400 and CNAB 240 records (P, Q, R and S segments) and keeps, during one CNAB 240
// remittance, the count of segments of the lot and the sum of the values.
#include "finance/banks/banco.h"

#include <span>

namespace quorel::bancos {

class LayoutRegistro;
class Registro;
struct CodigoRemessa;
struct OcorrenciaBanco;

// The return occurrences of SICOOB through Bradesco, which Bic reports too.
std::span<const OcorrenciaBanco> OcorrenciasBradescoSicoob();

class TVORaBancoob : public TVORaBancoClass {
public:
    explicit TVORaBancoob(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_OCORRENCIAS_PROPRIAS;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240_EM_REGISTROS;
    QUOREL_RETORNO_PROPRIO;

    // Segments written in the CNAB 240 lot and the sum of the values of its titles; both start
    // from zero at each header, so an abandoned remittance leaves nothing to the next one.
    qint64 NumeroSequencialRegistroNoLote = 0;
    Currency ValorTotalDocs;

    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoS();
    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutTrailer400();

protected:
    // The CNAB 400 instruction codes, written by the detail and read back as kinds.
    static std::span<const CodigoRemessa> CodigosRemessa400();
    // The movement code of a title's remittance (the same in every segment).
    QString codigoMovimento(TVORaTipoOcorrencia t) const;
    // The our number with its digit as the records carry it ("0000000" alone when all zeros).
    QString nossoNumeroComDigito(const TVORaTitulo& t);
    // Agency, payee code and our number as digits; a value that is not one stops with its name.
    QString digitosObrigatorios(const QString& valor, const char* campo) const;

private:
    // The title's CNAB 240 segments P, Q, R and S, made in lines kept from title to title.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

// SICOOB titles printed under Banco do Brasil (001): the slip is the correspondent's, the files
// are exchanged with SICOOB as 756: its own CNAB 240 (one header, P and Q a title, one trailer).
// CNAB 400 has no layout of its own and is refused, never written empty.
class TVORaBancoBrasilSICOOB : public TVORaBancoClass {
public:
    explicit TVORaBancoBrasilSICOOB(TVORaBanco* AOwner);

    // Agreement (10) and our number (7): the 17 digits the slip and the digit take.
    QString FormataNossoNumero(const TVORaTitulo& t) const;
    QUOREL_CAMPOS_DO_BOLETO;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_OCORRENCIAS_PROPRIAS;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    // The movement codes a remittance writes and reads back, one list for both.
    static std::span<const CodigoRemessa> MovimentosDaRemessa();
    QUOREL_REMESSA_240;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QUOREL_RETORNO_PROPRIO;

    // As Banco do Brasil's: the wallet in front of the shop's number.
    QString NossoNumeroDoNumero(const QString& carteira, const QString& numero) const override { return carteira + numero; }

    static const LayoutRegistro& LayoutHeader240();
    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutTrailer240();

private:
    int m_registros = 0; // segments written since the header
};

// SICOOB titles printed under Bradesco (237), files exchanged as 756: its own CNAB 400 (header,
// a detail a title followed by a message record when the title has more than one message line,
// trailer) and reader. CNAB 240 has no layout of its own and is refused.
class TVORaBancoBradescoSICOOB : public TVORaBancoClass {
public:
    explicit TVORaBancoBradescoSICOOB(TVORaBanco* AOwner);

    // Year of issue (2), agreement (3) and our number (6): 11 digits.
    QString FormataNossoNumero(const TVORaTitulo& t) const;
    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    QUOREL_REMESSA_400;
    QUOREL_RETORNO_PROPRIO;

    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
};

} // namespace quorel::bancos
