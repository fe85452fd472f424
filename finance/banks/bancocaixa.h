#pragma once
// Caixa Econômica Federal (104-0) in its two collection systems. Both classes write every record
// themselves and read their own returns.
//
// TVORaCaixaEconomica: registered collection, wallets "RG" and "SR"; the wallet and who issues
// the slip give the modality (11, 14, 21, 24) that opens the 17-digit our number. CNAB 240 with
// segments P, Q, R and S (S only for titles with messages) and a return read from T, U and W;
// CNAB 400 with a message record after a title that has messages.
//
// TVORaCaixaEconomicaSICOB: the older system, wallets "SR", "CS", "CR" and "DE"; 15-digit our
// numbers for agreements starting with 870, a payee field "1234.870.00000123-3" with its own
// digit. CNAB 240 (P, Q, R) and CNAB 400 whose detail starts with "7" for a long agreement.
#include "finance/banks/banco.h"

#include <span>

namespace quorel::bancos {

class LayoutRegistro;
class Registro;
struct CodigoRemessa;

class TVORaCaixaEconomica : public TVORaBancoClass {
public:
    explicit TVORaCaixaEconomica(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    QString DefineAceiteImpressao(const TVORaTitulo& t) override;
    void EhObrigatorioAgenciaDV() override { }
    QUOREL_CAMPOS_DO_BOLETO;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240_EM_REGISTROS;
    QUOREL_RETORNO_PROPRIO;

    // "11", "14", "21" or "24": the wallet digit and the issuer digit.
    QString RetornaModalidade(const TVORaTitulo& t) const;
    int RetornaCodCarteira(const QString& carteira, const TVORaTitulo& t) const;
    QString ConverteModalidadeEmCodCarteira(int modalidade) const;
    // The modality followed by the 15 digits of the our number.
    QString FormataNossoNumero(const TVORaTitulo& t) const;
    // Six digits, or seven with the layout versions 107/67 (or file version 7).
    QString DefineCodigoCedente(const TVORaCedente& c) const;
    QString CalcularDVCedente(const TVORaTitulo& t);
    static QString CodigoLiquidacao_Descricao(int codigo);

    // Segments of the CNAB 240 lot and the face value of its titles. Both start from zero at each
    // header as well as after the trailer: a remittance that failed halfway never shifts the
    // sequence or the totals of the next one.
    int QtRegLote = 0;
    Currency ValorTotalDocs;

    QUOREL_LAYOUTS_240;
    static const LayoutRegistro& LayoutSegmentoS12();
    static const LayoutRegistro& LayoutSegmentoS3();
    static const LayoutRegistro& LayoutRetornoT();
    static const LayoutRegistro& LayoutRetornoU();
    QUOREL_LAYOUTS_400;
    static const LayoutRegistro& LayoutMensagem400();
    static const LayoutRegistro& LayoutRetorno400();

private:
    // A check digit with weights 9 down to 2 from the right: the remainder itself, 10 giving 0.
    QString restoModulo11(const QString& texto);
    // The title's CNAB 240 segments (P, Q, R and, with messages, S), made in lines kept from title
    // to title; gives how many.
    int RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240]) override;
};

class TVORaCaixaEconomicaSICOB : public TVORaBancoClass {
public:
    explicit TVORaCaixaEconomicaSICOB(TVORaBanco* AOwner);

    QString GetLocalPagamento() override;
    void EhObrigatorioAgenciaDV() override { }
    QUOREL_CAMPOS_DO_BOLETO;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) override;
    QUOREL_TABELA_DE_OCORRENCIAS;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) override;
    QString MontarCodigoBarras(const TVORaTitulo& t) override;
    QUOREL_REMESSA_400;
    QUOREL_REMESSA_240;
    QUOREL_RETORNO_PROPRIO;

    QString FormataNossoNumero(const TVORaTitulo& t) const;
    QString CalcularDVCedente(const TVORaTitulo& t, bool comAgencia);
    QString CalcularDVAgCD(bool curto);
    static int RetornaCodCarteira(const QString& carteira);
    // The instruction codes of the CNAB 400 detail, read back as kinds.
    static std::span<const CodigoRemessa> CodigosRemessa();

    QUOREL_LAYOUTS_240;
    QUOREL_LAYOUTS_400;

private:
    QString digitoModulo11(const QString& texto, bool pesosDescendo);
    int m_ultimaPosicao = -1; // the title last written, to find the next one at once
};

class Registro;
// The title's and payer's fields both Caixa CNAB 400 details carry alike, in the detail's order,
// with the kind of document, discount date and CEP each works out.
Registro& titulo400Caixa(Registro& d, const TVORaTitulo& t, int especie, const QString& dataDesconto, const QString& cep);

// The texts the two Caixa classes put in OrientacoesBanco: the customer-service lines and the
// bank's address, as Caixa asks them printed on the slip.
QString orientacoesCaixa(bool enderecoEmLinhaPropria);

} // namespace quorel::bancos
