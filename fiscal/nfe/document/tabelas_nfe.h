#pragma once
// Enumerations that only the NF-e and NFC-e carry, and their codecs.
//
// Same rules as the shared tables (fiscal/core/xml/conversao.h): rows in order, the last matching row
// wins, reading ignores letter case, an unknown code reads as the first row with ok = false, and a
// value without a row writes as an empty text. Nothing here raises.
#include "fiscal/core/tables/tabelas.h"

#include <QString>

#include <cstdint>

namespace quorel {

enum class TpcnFinalidadeNFe : std::uint8_t {
    fnNormal,
    fnComplementar,
    fnAjuste,
    fnDevolucao
};
enum class TLayOut : std::uint8_t {
    LayNfeRecepcao,
    LayNfeRetRecepcao,
    LayNfeCancelamento,
    LayNfeInutilizacao,
    LayNfeConsulta,
    LayNfeStatusServico,
    LayNfeCadastro,
    LayNFeCCe,
    LayNFeEvento,
    LayNFeEventoAN,
    LayNFeConsNFeDest,
    LayNFeDownloadNFe,
    LayNfeAutorizacao,
    LayNfeRetAutorizacao,
    LayAdministrarCSCNFCe,
    LayDistDFeInt,
    LayNFCeEPEC
};
enum class TSchemaNFe : std::uint8_t {
    schErro,
    schNfe,
    schcancNFe,
    schInutNFe,
    schEnvCCe,
    schEnvEventoCancNFe,
    schEnvConfRecebto,
    schEnvEPEC,
    schconsReciNFe,
    schconsSitNFe,
    schconsStatServ,
    schconsCad,
    schenvEvento,
    schconsNFeDest,
    schdownloadNFe,
    schretEnviNFe,
    schadmCscNFCe,
    schdistDFeInt,
    scheventoEPEC,
    schCancSubst,
    schPedProrrog1,
    schPedProrrog2,
    schCanPedProrrog1,
    schCanPedProrrog2,
    schManifDestConfirmacao,
    schManifDestCiencia,
    schManifDestDesconhecimento,
    schManifDestOperNaoRealizada,
    schCompEntrega,
    schCancCompEntrega,
    schAtorInteressadoNFe
};
enum class TpcnModeloDF : std::uint8_t {
    moNFe,
    moNFCe
};
enum class TpcnVersaoDF : std::uint8_t {
    ve200,
    ve300,
    ve310,
    ve400
};
enum class TpcnVersaoQrCode : std::uint8_t {
    veqr000,
    veqr100,
    veqr200
};
enum class TpcnTipoOperacao : std::uint8_t {
    toVendaConcessionaria,
    toFaturamentoDireto,
    toVendaDireta,
    toOutros
};
enum class TpcnCondicaoVeiculo : std::uint8_t {
    cvAcabado,
    cvInacabado,
    cvSemiAcabado
};
enum class TpcnTipoArma : std::uint8_t {
    taUsoPermitido,
    taUsoRestrito
};
enum class TpcnIndEscala : std::uint8_t {
    ieRelevante,
    ieNaoRelevante,
    ieNenhum
};
enum class TpcnModalidadeFrete : std::uint8_t {
    mfContaEmitente,
    mfContaDestinatario,
    mfContaTerceiros,
    mfProprioRemetente,
    mfProprioDestinatario,
    mfSemFrete
};
enum class TAutorizacao : std::uint8_t {
    taNaoPermite,
    taPermite
};
enum class TindIntermed : std::uint8_t {
    iiSemOperacao,
    iiOperacaoSemIntermediador,
    iiOperacaoComIntermediador
};
enum class TtpAto : std::uint8_t {
    taNenhum,
    taTermoAcordo,
    taRegimeEspecial,
    taAutorizacaoEspecifica
};
enum class TindImport : std::uint8_t {
    iiNacional,
    iiImportado
};
enum class TmotRedAdRem : std::uint8_t {
    motTranspColetivo,
    motOutros
};

// Declared without a code table.
enum class TStatusVORaNFe : std::uint8_t {
    stIdle,
    stNFeStatusServico,
    stNFeRecepcao,
    stNFeRetRecepcao,
    stNFeConsulta,
    stNFeCancelamento,
    stNFeInutilizacao,
    stNFeRecibo,
    stNFeCadastro,
    stNFeEmail,
    stNFeCCe,
    stNFeEvento,
    stConsNFeDest,
    stDownloadNFe,
    stAdmCSCNFCe,
    stDistDFeInt,
    stEnvioWebService
};
enum class TpcnInformacoesDePagamento : std::uint8_t {
    eipNunca,
    eipAdicionais,
    eipQuadro
};

QUOREL_DECLARAR_CODEC(TpcnFinalidadeNFe, FinNFeToStr, StrToFinNFe)
QUOREL_DECLARAR_CODEC(TpcnModeloDF, ModeloDFToStr, StrToModeloDF)
QUOREL_DECLARAR_CODEC(TpcnTipoOperacao, tpOPToStr, StrTotpOP)
QUOREL_DECLARAR_CODEC(TpcnCondicaoVeiculo, condVeicToStr, StrTocondVeic)
QUOREL_DECLARAR_CODEC(TpcnTipoArma, tpArmaToStr, StrTotpArma)
QUOREL_DECLARAR_CODEC(TpcnIndEscala, IndEscalaToStr, StrToIndEscala)
QUOREL_DECLARAR_CODEC(TpcnModalidadeFrete, modFreteToStr, StrTomodFrete)
QUOREL_DECLARAR_CODEC(TAutorizacao, AutorizacaoToStr, StrToAutorizacao)
QUOREL_DECLARAR_CODEC(TindIntermed, IndIntermedToStr, StrToIndIntermed)
QUOREL_DECLARAR_CODEC(TtpAto, tpAtoToStr, StrTotpAto)
QUOREL_DECLARAR_CODEC(TindImport, indImportToStr, StrToindImport)
QUOREL_DECLARAR_CODEC(TmotRedAdRem, motRedAdRemToStr, StrTomotRedAdRem)
QUOREL_DECLARAR_CODEC(TLayOut, LayOutToServico, ServicoToLayOut)

QString VersaoDFToStr(TpcnVersaoDF t);
QString VersaoQrCodeToStr(TpcnVersaoQrCode t);
double VersaoDFToDbl(TpcnVersaoDF t);
// By ranges starting at 3, 3.10 and 4 (each threshold opens its range); ok is always true.
TpcnVersaoDF DblToVersaoDF(bool& ok, double d);
double VersaoQrCodeToDbl(TpcnVersaoQrCode t);
// "NFCe" for moNFCe, "NFe" otherwise.
QString ModeloDFToPrefixo(TpcnModeloDF t);

// Schema of the request of a web-service layout.
TSchemaNFe LayOutToSchema(TLayOut t);
// The value's name without its three-letter prefix ("Nfe", "consSitNFe", "Erro").
QString SchemaNFeToStr(TSchemaNFe t);
// Schema name of an event's detail ("e110111"); empty for a value that is no event.
QString SchemaEventoToStr(TSchemaNFe t);

// NF-e event codes; registered under the family "NFe" once at start-up.
TpcnTpEvento StrToTpEventoNFe(bool& ok, const QString& s);
// Makes sure the registration has been done (it also runs when the library is loaded).
void RegistrarConversorEventoNFe();

// Printed texts of the auxiliary document.
QString VeiculosRestricaoStr(int iRestricao);
QString VeiculosCorDENATRANStr(const QString& sCorDENATRAN);
QString VeiculosCondicaoStr(TpcnCondicaoVeiculo condVeic);
QString VeiculosVinStr(const QString& sVin);
QString VeiculosEspecieStr(int iEspecie);
QString VeiculosTipoStr(int iTipoVeic);
QString VeiculosCombustivelStr(const QString& sTpComb);
QString VeiculosTipoOperStr(TpcnTipoOperacao TtpOP);
QString ArmaTipoStr(TpcnTipoArma TtpArma);
QString modFreteToDesStr(TpcnModalidadeFrete t, TpcnVersaoDF versao);

} // namespace quorel
