/*
 * Declares the enumerations of the CT-e and the functions that carry them to and from text. Code
 * that writes a document calls the function from value to text, and code that reads one calls its
 * partner and then checks ok, because a failed reading still returns a usable-looking value.
 * Ordinals and codes are separate things: some agree, many do not, so a cast is no substitute for
 * these functions. A service layout leads on to its schema through LayOutToSchema, and from there
 * to the schema's name through SchemaCTeToStr.
 */
#pragma once
// The CT-e code tables: each enumeration to its published code and back (ok tells whether the code
// was known; an unknown code gives the table's first value, letter case is ignored), the print
// texts of the auxiliary document, the service and schema names, the layout version as value,
// text and number, the model prefixes and the CT-e event codes.
#include "fiscal/core/tables/tabelas.h"

#include <QString>

namespace quorel::cte {

// Each value has a service name, through LayOutToServico, and a schema, through LayOutToSchema. A
// new one needs a row in the first and a case in the second.
enum class TLayOutCTe {
    LayCTeRecepcao,
    LayCTeRetRecepcao,
    LayCTeCancelamento,
    LayCTeInutilizacao,
    LayCTeConsulta,
    LayCTeStatusServico,
    LayCTeCadastro,
    LayCTeEvento,
    LayCTeEventoAN,
    LayCTeDistDFeInt,
    LayCTeRecepcaoOS,
    LayCTeRecepcaoSinc,
    LayCTeRecepcaoGTVe
};
// The order is binding: SchemaCTeToStr uses the ordinal as an index into its list of names, so a
// value added here needs its name at the same position there. schErro is the answer for a layout
// without a schema.
enum class TSchemaCTe {
    schErro,
    schCTe,
    schCTeOS,
    schGTVe,
    schcancCTe,
    schInutCTe,
    schEventoCTe,
    schconsReciCTe,
    schconsSitCTe,
    schconsStatServCTe,
    schconsCad,
    schcteModalAereo,
    schcteModalAquaviario,
    schcteModalDutoviario,
    schcteModalFerroviario,
    schcteModalRodoviario,
    schcteMultiModal,
    schevEPECCTe,
    schevCancCTe,
    schevRegMultimodal,
    schevCCeCTe,
    schdistDFeInt,
    schcteModalRodoviarioOS,
    schevPrestDesacordo,
    schevGTV,
    schevCECTe,
    schevCancCECTe
};
// No conversion to or from text is declared for these values.
enum class TStatusVORaCTe {
    stCTeIdle,
    stCTeStatusServico,
    stCTeRecepcao,
    stCTeRetRecepcao,
    stCTeConsulta,
    stCTeCancelamento,
    stCTeInutilizacao,
    stCTeRecibo,
    stCTeCadastro,
    stCTeEmail,
    stCTeCCe,
    stCTeEvento,
    stCTeDistDFeInt,
    stCTeEnvioWebService
};
// The ordinals do not follow the order of the codes: moCTeOS is 1 with code 67, and moGTVe is 2
// with code 64.
enum class TModeloCTe {
    moCTe,
    moCTeOS,
    moGTVe
};
// Stored by the transport screens as the ordinal: 0 = 2.00, 1 = 3.00, 2 = 4.00 (the layout in
// force, which takes every rule of 3.00 plus what its schemas add).
enum class TVersaoCTe {
    // New versions go at the end, or the stored ordinals would change meaning. ve200 is also what
    // the readers return, with ok false, for an unknown version.
    ve200,
    ve300,
    ve400
};
enum class TpcteFormaPagamento {
    fpPago,
    fpAPagar,
    fpOutros
};
enum class TpcteTipoCTe {
    tcNormal,
    tcComplemento,
    tcAnulacao,
    tcSubstituto,
    tcGTVe
};
// Ordinals and codes agree up to tsMultimodal (4) and then part by one: tsTranspPessoas is ordinal
// 5 with code 6, and tsGTV is ordinal 8 with code 9.
enum class TpcteTipoServico {
    tsNormal,
    tsSubcontratacao,
    tsRedespacho,
    tsIntermediario,
    tsMultimodal,
    tsTranspPessoas,
    tsTranspValores,
    tsExcessoBagagem,
    tsGTV
};
// rtSim comes first and has code 0, so converting this value to bool would give the opposite of
// its meaning.
enum class TpcteRetira {
    rtSim,
    rtNao
};
enum class TpcteTomador {
    tmRemetente,
    tmExpedidor,
    tmRecebedor,
    tmDestinatario,
    tmOutros
};
enum class TpcteLotacao {
    ltNao,
    ltSim
};
// The codes are the initials of the Portuguese names, N, L, S and O, so east is L and west is O.
enum class TpcteDirecao {
    drNorte,
    drLeste,
    drSul,
    drOeste
};
enum class TpcteTipoTrafego {
    ttProprio,
    ttMutuo,
    ttRodoferroviario,
    ttRodoviario
};
// tdNaoInformado is written as the letter N, so a field holding this code cannot be treated as a
// number.
enum class TpcteTipoDataPeriodo {
    tdSemData,
    tdNaData,
    tdAteData,
    tdApartirData,
    tdNoPeriodo,
    tdNaoInformado
};
enum class TpcteTipoHorarioIntervalo {
    thSemHorario,
    thNoHorario,
    thAteHorario,
    thApartirHorario,
    thNoIntervalo,
    thNaoInformado
};
// Shares the prefix td with TpcteTipoDataPeriodo. The source file brings both into one scope with
// using enum, so a name used in both would not compile.
enum class TpcteTipoDocumento {
    tdDeclaracao,
    tdDutoviario,
    tdCFeSAT,
    tdNFCe,
    tdOutros
};
// The codes have two digits, with 99 for daOutros.
enum class TpcteTipoDocumentoAnterior {
    daCTRC,
    daCTAC,
    daACT,
    daNF7,
    daNF27,
    daCAN,
    daCTMC,
    daATRE,
    daDTA,
    daCAI,
    daCCPI,
    daCA,
    daTIF,
    daBL,
    daOutros
};
enum class TpcteTipoPropriedade {
    tpProprio,
    tpTerceiro
};
enum class TpcteTrafegoMutuo {
    tmOrigem,
    tmDestino
};
enum class TpcnindNegociavel {
    inNaoNegociavel,
    inNegociavel
};
enum class TpcteTipoVeiculo {
    tvTracao,
    tvReboque
};
enum class TpcteRspSeg {
    rsRemetente,
    rsExpedidor,
    rsRecebedor,
    rsDestinatario,
    rsEmitenteCTe,
    rsTomadorServico
};
enum class TEspecie {
    teNumerario,
    teCheque,
    teMoeda,
    teOutros
};
// The code depends on the layout: imCEEAV is "01" through TpInfManuToStr but "1" through
// TpInfManuToStrV2. Each reader must be paired with its own writer.
enum class TpInfManu {
    imCEEAV,
    imAPCDEA,
    imSAC,
    imAPDENR,
    imAPQI,
    imGSR,
    imNR,
    imAPCC,
    imAAGA,
    imPI965,
    imPI966,
    imPI967,
    imPI968,
    imPI969,
    imPI970,
    imOUTRO
};
enum class TpUniMed {
    umKG,
    umKGG,
    umLitros,
    umTI,
    umUnidades
};
enum class TtpFretamento {
    tfNenhum,
    tfEventual,
    tpContinuo
};
enum class TtpComp {
    tcCustodia,
    tcEmbarque,
    tcTempodeespera,
    tcMalote,
    tcAdValorem,
    tcOutros
};
enum class TtpNumerario {
    tnNacional,
    tnEstrangeiro
};
// The three real regimes have their ordinal as code, 1 to 3; crtNenhum is the fallback for an
// unknown code.
enum class TCRT {
    crtNenhum,
    crtSimplesNacional,
    crtSimplesExcessoReceita,
    crtRegimeNormal
};

// Makes declarations only. The source file defines a macro of the same name with a fourth
// argument, the table, which is why this one is undefined after its last use.
#define QUOREL_CODEC_CTE(Enum, ParaTexto, DeTexto) \
    QString ParaTexto(Enum t);                     \
    Enum DeTexto(bool& ok, const QString& s);

// A pair added here needs its matching line, with a table, in the source file, or callers will
// fail to link.
QUOREL_CODEC_CTE(TpcteFormaPagamento, tpforPagToStr, StrTotpforPag)
QUOREL_CODEC_CTE(TpcteTipoCTe, tpCTePagToStr, StrTotpCTe)
QUOREL_CODEC_CTE(TpcteTipoServico, TpServPagToStr, StrToTpServ)
QUOREL_CODEC_CTE(TpcteRetira, TpRetiraPagToStr, StrToTpRetira)
QUOREL_CODEC_CTE(TpcteTomador, TpTomadorToStr, StrToTpTomador)
QUOREL_CODEC_CTE(TpcteLotacao, TpLotacaoToStr, StrToTpLotacao)
QUOREL_CODEC_CTE(TpcteDirecao, TpDirecaoToStr, StrToTpDirecao)
QUOREL_CODEC_CTE(TpcteTipoTrafego, TpTrafegoToStr, StrToTpTrafego)
QUOREL_CODEC_CTE(TpcteTipoDataPeriodo, TpDataPeriodoToStr, StrToTpDataPeriodo)
QUOREL_CODEC_CTE(TpcteTipoHorarioIntervalo, TpHorarioIntervaloToStr, StrToTpHorarioIntervalo)
QUOREL_CODEC_CTE(TpcteTipoDocumento, TpDocumentoToStr, StrToTpDocumento)
QUOREL_CODEC_CTE(TpcteTipoDocumentoAnterior, TpDocumentoAnteriorToStr, StrToTpDocumentoAnterior)
QUOREL_CODEC_CTE(TpcteTipoPropriedade, TpPropriedadeToStr, StrToTpPropriedade)
QUOREL_CODEC_CTE(TpcteTrafegoMutuo, TrafegoMutuoToStr, StrToTrafegoMutuo)
QUOREL_CODEC_CTE(TpcnindNegociavel, indNegociavelToStr, StrToindNegociavel)
QUOREL_CODEC_CTE(TpcteTipoVeiculo, TpVeiculoToStr, StrToTpVeiculo)
QUOREL_CODEC_CTE(TModeloCTe, ModeloCTeToStr, StrToModeloCTe)
QUOREL_CODEC_CTE(TEspecie, TEspecieToStr, StrToTEspecie)
QUOREL_CODEC_CTE(TpcteRspSeg, TpRspSeguroToStr, StrToTpRspSeguro)
QUOREL_CODEC_CTE(TpInfManu, TpInfManuToStr, StrToTpInfManu)
QUOREL_CODEC_CTE(TpInfManu, TpInfManuToStrV2, StrToTpInfManuV2)
QUOREL_CODEC_CTE(TpUniMed, UniMedToStr, StrToUniMed)
QUOREL_CODEC_CTE(TtpFretamento, TpFretamentoToStr, StrToTpFretamento)
QUOREL_CODEC_CTE(TtpComp, tpCompToStr, StrTotpComp)
QUOREL_CODEC_CTE(TtpNumerario, tpNumerarioToStr, StrTotpNumerario)
QUOREL_CODEC_CTE(TCRT, CRTCTeToStr, StrToCRTCTe)
QUOREL_CODEC_CTE(TVersaoCTe, VersaoCTeToStr, StrToVersaoCTe)
QUOREL_CODEC_CTE(TLayOutCTe, LayOutToServico, ServicoToLayOut)
#undef QUOREL_CODEC_CTE

// Upper-case texts of the printed auxiliary document.
QString tpCTToStrText(TpcteTipoCTe t);
QString tpforPagToStrText(TpcteFormaPagamento t);
QString TpServToStrText(TpcteTipoServico t);
QString TpTomadorToStrText(TpcteTomador t);
QString TpRspSeguroToStrText(TpcteRspSeg t);

// Several layouts can share a schema, so the way back from a schema to a layout is not unique.
TSchemaCTe LayOutToSchema(TLayOutCTe t);
// The schema file's base name: the value's name without "sch" ("CTe", "cancCTe", "Erro").
QString SchemaCTeToStr(TSchemaCTe t);
double VersaoCTeToDbl(TVersaoCTe t);
// Accepts exactly 2, 3 and 4; any other number gives ve200 with ok false.
TVersaoCTe DblToVersaoCTe(bool& ok, double d);
// The modal does not affect the result: ve400 gives "4.00" for all of them.
QString GetVersaoModalCTe(TVersaoCTe versao, TpcteModal modal);
// Gives a name, not the model code: moCTeOS gives "CTeOS" here and "67" through ModeloCTeToStr.
QString ModeloCTeToPrefixo(TModeloCTe t);

// Gives teNaoMapeado with ok false for a code that is not in the CT-e event table. Its signature
// is the one registered with the core, so the two must change together.
TpcnTpEvento StrToTpEventoCTe(bool& ok, const QString& s);
// Registers the event codes with the core under "CTe"; a second call changes nothing.
void RegistrarEventosCTe();

} // namespace quorel::cte
