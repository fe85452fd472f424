/*
 * Defines the enumerations used in fiscal documents and declares the routines that turn them into
 * text and back. One macro line per enumeration yields a writer, a reader that reports success
 * through ok, and a shorter reader that drops that flag. Event codes take another path, because
 * reading them depends on a converter registered for the document family. Distribution schemas and
 * situations have readers of their own, and a catalogue at the end exposes the codecs through
 * plain integers so that generic code can walk them.
 */
#pragma once
// Enumerations that the fiscal XML formats carry as codes, and their codecs.
//
// Each codec is a pair of routines over one code table (see conversao.h): `XxxToStr(t)` writes the
// published code of a value and `StrToXxx(ok, s)` reads a code back, giving the table's first value
// with ok = false for a code it does not know. Codecs never raise.
#include "fiscal/core/xml/conversao.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace quorel {

// ---------------------------------------------------------------------------------------------
// Enumerations with a code table (values numbered from 0 in declaration order, one byte each).

enum class TpcnIndicadorPagamento : std::uint8_t {
    // An ordinal is only a position in the list, not the code written to the XML: cst20 of
    // TpcnCSTIcms, for instance, has ordinal 2. Go through the codec to get a code instead of
    // casting the value to a number.
    ipVista,
    ipPrazo,
    ipOutras,
    ipNenhum
};
enum class TpcnTipoImpressao : std::uint8_t {
    tiSemGeracao,
    tiRetrato,
    tiPaisagem,
    tiSimplificado,
    tiNFCe,
    tiMsgEletronica
};
enum class TpcnTipoEmissao : std::uint8_t {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
enum class TpcnTipoAmbiente : std::uint8_t {
    taProducao,
    taHomologacao
};
enum class TpcnProcessoEmissao : std::uint8_t {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco
};
enum class TpcnTipoNFe : std::uint8_t {
    tnEntrada,
    tnSaida
};
enum class TpcnDestinoOperacao : std::uint8_t {
    doInterna,
    doInterestadual,
    doExterior
};
// Here the negative answer comes first, so cfNao is 0. TIndicador and the other Sim/Nao
// enumerations below run the other way round.
enum class TpcnConsumidorFinal : std::uint8_t {
    cfNao,
    cfConsumidorFinal
};
enum class TpcnPresencaComprador : std::uint8_t {
    pcNao,
    pcPresencial,
    pcInternet,
    pcTeleatendimento,
    pcEntregaDomicilio,
    pcPresencialForaEstabelecimento,
    pcOutros
};
enum class TpcnindIEDest : std::uint8_t {
    inContribuinte,
    inIsento,
    inNaoContribuinte
};
enum class TpcnECFModRef : std::uint8_t {
    ECFModRefVazio,
    ECFModRef2B,
    ECFModRef2C,
    ECFModRef2D
};
enum class TpcnTipoAutor : std::uint8_t {
    taEmpresaEmitente,
    taEmpresaDestinataria,
    taEmpresa,
    taFisco,
    taRFB,
    taOutros
};
enum class TpcnIndOperacao : std::uint8_t {
    ioConsultaCSC,
    ioNovoCSC,
    ioRevogaCSC
};
// tiSim is 0 and tiNao is 1, so a cast to bool would turn yes into no. Compare with the named
// values instead.
enum class TIndicador : std::uint8_t {
    tiSim,
    tiNao
};
// The empty value comes last, at ordinal 10, so a value-initialised variable holds oeNacional and
// not oeVazio. Code that needs "not filled in" has to assign oeVazio itself.
enum class TpcnOrigemMercadoria : std::uint8_t {
    oeNacional,
    oeEstrangeiraImportacaoDireta,
    oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40,
    oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar,
    oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo,
    oeVazio
};
// csosnVazio takes ordinal 0, which makes a value-initialised variable start out empty, unlike
// TpcnOrigemMercadoria above.
enum class TpcnCSOSNIcms : std::uint8_t {
    csosnVazio,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900
};
// The names resemble those of TpcnDeterminacaoBaseIcmsST, but the order differs: dbiPauta is 1
// while dbisPauta is 5. A cast from one enumeration to the other would pick the wrong method.
enum class TpcnDeterminacaoBaseIcms : std::uint8_t {
    dbiMargemValorAgregado,
    dbiPauta,
    dbiPrecoTabelado,
    dbiValorOperacao,
    dbiNenhum
};
// The order is not numeric: 00, 49, 50 and 99 come first and ipi01 follows at ordinal 4. Range
// tests such as "between ipi01 and ipi05" hold for that run, but ipi49 compares lower than ipi01.
enum class TpcnCstIpi : std::uint8_t {
    ipi00,
    ipi49,
    ipi50,
    ipi99,
    ipi01,
    ipi02,
    ipi03,
    ipi04,
    ipi05,
    ipi51,
    ipi52,
    ipi53,
    ipi54,
    ipi55
};
// Ordinals run without gaps although the numbers in the names jump: pis09 is 8, pis49 is 9 and
// pis60 is 17. The number in a name therefore cannot be computed from the ordinal.
enum class TpcnCstPis : std::uint8_t {
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99
};
// This list has the same suffixes in the same order as TpcnCstPis, so cofNN and pisNN share an
// ordinal. Inserting a value into only one of them would end that match.
enum class TpcnCstCofins : std::uint8_t {
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99
};
// Three states, not two: ispNenhum says that no choice was made, which differs from
// ispPISSTNaoCompoe. A test for "not ispPISSTCompoe" lumps both together. TIndSomaCOFINSST follows
// the same scheme.
enum class TIndSomaPISST : std::uint8_t {
    ispNenhum,
    ispPISSTNaoCompoe,
    ispPISSTCompoe
};
enum class TIndSomaCOFINSST : std::uint8_t {
    iscNenhum,
    iscCOFINSSTNaoCompoe,
    iscCOFINSSTCompoe
};
// ipOutros here and ipOutras in TpcnIndicadorPagamento differ by one letter. Both enumerations are
// scoped, so the compiler rejects one where the other is expected.
enum class TpcnIndicadorProcesso : std::uint8_t {
    ipSEFAZ,
    ipJusticaFederal,
    ipJusticaEstadual,
    ipSecexRFB,
    ipOutros
};
enum class TpcnISSQNcSitTrib : std::uint8_t {
    ISSQNcSitTribVazio,
    ISSQNcSitTribNORMAL,
    ISSQNcSitTribRETIDA,
    ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
enum class TpcnindISS : std::uint8_t {
    iiExigivel,
    iiNaoIncidencia,
    iiIsencao,
    iiExportacao,
    iiImunidade,
    iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
// As in TIndicador, yes is 0 and no is 1. The same holds for TpcnindRatISSQN below.
enum class TpcnindIncentivo : std::uint8_t {
    iiSim,
    iiNao
};
enum class TpcnindRatISSQN : std::uint8_t {
    irSim,
    irNao
};
enum class TpcnindRegra : std::uint8_t {
    irArredondamento,
    irTruncamento
};
// Keep this list apart from TpcnCodigoMP. The two agree up to ordinal 8, then fpDuplicataMercantil
// shifts the rest: fpBoletoBancario is 10 but mpBoletoBancario is 9.
enum class TpcnFormaPagamento : std::uint8_t {
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja,
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpDepositoBancario,
    fpPagamentoInstantaneo,
    fpTransfBancario,
    fpProgramaFidelidade,
    fpSemPagamento,
    fpRegimeEspecial,
    fpOutro
};
// "Not informed" is the ordinary ordinal 0 here, and so also what value-initialisation gives.
// Other enumerations in this header use 255 for it.
enum class TtpIntegra : std::uint8_t {
    tiNaoInformado,
    tiPagIntegrado,
    tiPagNaoIntegrado
};
// There is no counterpart for fpDuplicataMercantil or fpRegimeEspecial of TpcnFormaPagamento, so a
// conversion between the two needs a case for each of them and must go by name, not by cast.
enum class TpcnCodigoMP : std::uint8_t {
    mpDinheiro,
    mpCheque,
    mpCartaodeCredito,
    mpCartaodeDebito,
    mpCreditoLoja,
    mpValeAlimentacao,
    mpValeRefeicao,
    mpValePresente,
    mpValeCombustivel,
    mpBoletoBancario,
    mpDepositoBancario,
    mpPagamentoInstantaneo,
    mpTransfBancario,
    mpProgramaFidelidade,
    mpSemPagamento,
    mpOutros
};
enum class TpcnTipoViaTransp : std::uint8_t {
    tvMaritima,
    tvFluvial,
    tvLacustre,
    tvAerea,
    tvPostal,
    tvFerroviaria,
    tvRodoviaria,
    tvConduto,
    tvMeiosProprios,
    tvEntradaSaidaFicta,
    tvCourier,
    tvEmMaos,
    tvPorReboque
};
enum class TpcnTipoIntermedio : std::uint8_t {
    tiContaPropria,
    tiContaOrdem,
    tiEncomenda
};
// trNaoAplicavel is ordinal 0, so an untouched, value-initialised field says "not applicable".
// TpcteTipoCarroceria starts the same way.
enum class TpcteTipoRodado : std::uint8_t {
    trNaoAplicavel,
    trTruck,
    trToco,
    trCavaloMecanico,
    trVAN,
    trUtilitario,
    trOutros
};
enum class TpcteTipoCarroceria : std::uint8_t {
    tcNaoAplicavel,
    tcAberta,
    tcFechada,
    tcGraneleira,
    tcPortaContainer,
    tcSider
};
enum class TpcteModeloNF : std::uint8_t {
    moNF011AAvulsa,
    moNFProdutor
};
enum class TpcnUnidTransp : std::uint8_t {
    utRodoTracao,
    utRodoReboque,
    utNavio,
    utBalsa,
    utAeronave,
    utVagao,
    utOutros
};
enum class TpcnUnidCarga : std::uint8_t {
    ucContainer,
    ucULD,
    ucPallet,
    ucOutros
};
enum class TpcteProp : std::uint8_t {
    tpTACAgregado,
    tpTACIndependente,
    tpOutros
};
enum class TUnidMed : std::uint8_t {
    uM3,
    uKG,
    uTON,
    uUNIDADE,
    uLITROS,
    uMMBTU
};
enum class TpcteModal : std::uint8_t {
    mdRodoviario,
    mdAereo,
    mdAquaviario,
    mdFerroviario,
    mdDutoviario,
    mdMultimodal
};
enum class TTipoNavegacao : std::uint8_t {
    tnInterior,
    tnCabotagem
};

// The value that counts towards the total is 0. A value-initialised item is therefore included,
// and a cast to bool would reverse the meaning.
enum class TpcnIndicadorTotal : std::uint8_t {
    itSomaTotalNFe,
    itNaoSomaTotalNFe
};
enum class TpcnCRT : std::uint8_t {
    crtSimplesNacional,
    crtSimplesExcessoReceita,
    crtRegimeNormal
};
// Coarser than TpcnCRT, with two regimes instead of three. Ordinal 1 is the normal regime here but
// crtSimplesExcessoReceita there, so map by name.
enum class TpcnRegTrib : std::uint8_t {
    RTSimplesNacional,
    RTRegimeNormal
};
// RTISSNenhum stands last, at ordinal 6. "None" has to be set explicitly, since
// value-initialisation yields RTISSMicroempresaMunicipal.
enum class TpcnRegTribISSQN : std::uint8_t {
    RTISSMicroempresaMunicipal,
    RTISSEstimativa,
    RTISSSociedadeProfissionais,
    RTISSCooperativa,
    RTISSMEI,
    RTISSMEEPP,
    RTISSNenhum
};
enum class TpcnDeterminacaoBaseIcmsST : std::uint8_t {
    dbisPrecoTabelado,
    dbisListaNegativa,
    dbisListaPositiva,
    dbisListaNeutra,
    dbisMargemValorAgregado,
    dbisPauta,
    dbisValordaOperacao,
    // An explicit 255, the largest value one byte holds, breaks the run of ordinals that ends at
    // 6. An array indexed by ordinal would need 256 entries, and a loop from 0 upwards does not
    // meet this value without crossing a gap.
    dbisNaoInformado = 255
};
enum class TpcnMotivoDesoneracaoICMS : std::uint8_t {
    mdiTaxi,
    mdiDeficienteFisico,
    mdiProdutorAgropecuario,
    mdiFrotistaLocadora,
    mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio,
    mdiSuframa,
    mdiVendaOrgaosPublicos,
    mdiOutros,
    mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor,
    mdiOrgaoFomento,
    mdiOlimpiadaRio2016,
    mdiSolicitadoFisco,
    // Outside the run again: the last regular ordinal is 13. New reasons can be added before this
    // line without moving it.
    mdiNaoInformado = 255
};
enum class TpcnBandeiraCartao : std::uint8_t {
    bcVisa,
    bcMasterCard,
    bcAmericanExpress,
    bcSorocred,
    bcDinersClub,
    bcElo,
    bcHipercard,
    bcAura,
    bcCabal,
    bcAlelo,
    bcBanesCard,
    bcCalCard,
    bcCredz,
    bcDiscover,
    bcGoodCard,
    bcGreenCard,
    bcHiper,
    bcJcB,
    bcMais,
    bcMaxVan,
    bcPolicard,
    bcRedeCompras,
    bcSodexo,
    bcValeCard,
    bcVerocheque,
    bcVR,
    bcTicket,
    bcOutros,
    // The regular ordinals end at 27 with bcOutros, which means a brand outside the list, whereas
    // this value means that no brand was given.
    bcNaoInformado = 255
};
// The first fourteen values ascend by number, then come the special variants and, from ordinal 21,
// cst02, cst15, cst53 and cst61. Comparing two values with < therefore says nothing about their
// codes: cst02 is greater than cst90.
enum class TpcnCSTIcms : std::uint8_t {
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    // The Part and Rep variants write the same code as their plain namesake. After writing
    // cstPart10 as "10", the text alone no longer shows whether cst10 or cstPart10 was meant, so
    // writing and reading back can lose the variant.
    cstPart10,
    cstPart90,
    cstRep41,
    cstVazio,
    cstICMSOutraUF,
    cstICMSSN,
    cstRep60,
    cst02,
    cst15,
    cst53,
    cst61
};

// Event types shared by the NF-e, CT-e and MDF-e families (71 values).
enum class TpcnTpEvento : std::uint8_t {
    // Zero is reserved for "no known event", so a value-initialised variable does not pass for a
    // real event.
    teNaoMapeado,
    teCCe,
    teCancelamento,
    teManifDestConfirmacao,
    teManifDestCiencia,
    teManifDestDesconhecimento,
    teManifDestOperNaoRealizada,
    teEncerramento,
    teEPEC,
    teInclusaoCondutor,
    teMultiModal,
    teRegistroPassagem,
    teRegistroPassagemBRId,
    teEPECNFe,
    teRegistroCTe,
    teRegistroPassagemNFeCancelado,
    teRegistroPassagemNFeRFID,
    teCTeCancelado,
    teMDFeCancelado,
    teVistoriaSuframa,
    tePedProrrog1,
    tePedProrrog2,
    teCanPedProrrog1,
    teCanPedProrrog2,
    teEventoFiscoPP1,
    teEventoFiscoPP2,
    teEventoFiscoCPP1,
    teEventoFiscoCPP2,
    teRegistroPassagemNFe,
    teConfInternalizacao,
    teCTeAutorizado,
    teMDFeAutorizado,
    tePrestDesacordo,
    teGTV,
    teMDFeAutorizado2,
    teNaoEmbarque,
    teMDFeCancelado2,
    teMDFeAutorizadoComCTe,
    teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe,
    teAverbacaoExportacao,
    teAutCteComplementar,
    teCancCteComplementar,
    teCTeSubstituicao,
    teCTeAnulacao,
    teLiberacaoEPEC,
    teLiberacaoPrazoCanc,
    teAutorizadoRedespacho,
    teautorizadoRedespIntermed,
    teAutorizadoSubcontratacao,
    teautorizadoServMultimodal,
    teCancSubst,
    teAlteracaoPoltrona,
    teComprEntrega,
    teCancComprEntrega,
    teInclusaoDFe,
    teAutorizadoSubstituicao,
    teAutorizadoAjuste,
    teLiberacaoPrazoCancelado,
    tePagamentoOperacao,
    teExcessoBagagem,
    teEncerramentoFisco,
    teComprEntregaNFe,
    teCancComprEntregaNFe,
    teAtorInteressadoNFe,
    teComprEntregaCTe,
    teCancComprEntregaCTe,
    teConfirmaServMDFe,
    teAlteracaoPagtoServMDFe
};
// Kept by hand: teNaoMapeado is ordinal 0 and teAlteracaoPagtoServMDFe is 70, which makes 71.
// Adding an event means raising this number and adding its code at the same position in the code
// table, because that table is indexed by ordinal.
inline constexpr int QuantidadeTpEvento = 71;

// Schema of a document inside a distribution reply, and the situation it reports.
enum class TSchemaDFe : std::uint8_t {
    // The name after "sch" repeats the start of the schema file name, before the version:
    // "procNFe_v4.00.xsd" belongs to schprocNFe. Since SchemaDFeToStr returns these names as text,
    // renaming a value also means checking whoever uses that text.
    schresNFe,
    schresEvento,
    schprocNFe,
    schprocEventoNFe,
    schresCTe,
    schprocCTe,
    schprocCTeOS,
    schprocEventoCTe,
    schresMDFe,
    schprocMDFe,
    schprocEventoMDFe,
    schresBPe,
    schprocBPe,
    schprocEventoBPe,
    schprocGTVe
};
// This enumeration can only be read: a StrTo routine is declared below, but no writer.
enum class TSituacaoDFe : std::uint8_t {
    snAutorizado,
    snDenegado,
    snCancelado,
    snEncerrado
};

// ---------------------------------------------------------------------------------------------
// Enumerations of the same family that no layout carries as a code.

enum class TDetFormato : std::uint8_t {
    // Values from here to the codec section have no text form in this header. Anything that stores
    // them has to choose its own representation, and stored ordinals would change meaning if the
    // lists were reordered.
    tdetInteger,
    tdetMascara
};
enum class TpcnTagAssinatura : std::uint8_t {
    taSempre,
    taNunca,
    taSomenteSeAssinada,
    taSomenteParaNaoAssinada
};
enum class TpcnPercentualTributos : std::uint8_t {
    ptValorProdutos,
    ptValorNF,
    ptPersonalizado
};
enum class TPosRecibo : std::uint8_t {
    prCabecalho,
    prRodape,
    prEsquerda
};
enum class TPosReciboLayout : std::uint8_t {
    prlPadrao,
    prlBarra
};
enum class TpcnImprimeDescAcrescItem : std::uint8_t {
    idaiSempre,
    idaiNunca,
    idaiComValor
};
enum class TpcnTamanhoPapel : std::uint8_t {
    tpA4,
    tpA4_2vias,
    tpA5
};
// Yes is 0 and no is 1 here too, so test against iirSim and not for a nonzero value.
enum class TpcnindISSRet : std::uint8_t {
    iirSim,
    iirNao
};
enum class TImprimirUnidQtdeValor : std::uint8_t {
    iuComercial,
    iuTributavel,
    iuComercialETributavel
};
// The two middle values depend on the environment, so a decision based on this setting also needs
// the TpcnTipoAmbiente of the document.
enum class TForcarGeracaoTag : std::uint8_t {
    fgtNunca,
    fgtSomenteProducao,
    fgtSomenteHomologacao,
    fgtSempre
};

// ---------------------------------------------------------------------------------------------
// Codecs.

#define QUOREL_DECLARAR_CODEC(Enum, ParaTexto, DeTexto) \
    QString ParaTexto(Enum t);                          \
    Enum DeTexto(bool& ok, const QString& s);           \
    inline Enum DeTexto(const QString& s)               \
    {                                                   \
        bool ignorado = false;                          \
        return DeTexto(ignorado, s);                    \
    }

// Each line declares a writer and a reader and defines an inline reader that takes only the text.
// That short form discards ok, so its caller cannot tell an unknown code from a genuine first row
// of the table; use the two-argument form wherever the input may be wrong. No semicolon follows,
// because the expansion ends with a function body.
QUOREL_DECLARAR_CODEC(TpcnIndicadorPagamento, IndpagToStr, StrToIndpag)
QUOREL_DECLARAR_CODEC(TpcnTipoImpressao, TpImpToStr, StrToTpImp)
QUOREL_DECLARAR_CODEC(TpcnTipoEmissao, TpEmisToStr, StrToTpEmis)
QUOREL_DECLARAR_CODEC(TpcnTipoAmbiente, TpAmbToStr, StrToTpAmb)
QUOREL_DECLARAR_CODEC(TpcnProcessoEmissao, procEmiToStr, StrToprocEmi)
QUOREL_DECLARAR_CODEC(TpcnTipoNFe, tpNFToStr, StrToTpNF)
QUOREL_DECLARAR_CODEC(TpcnDestinoOperacao, DestinoOperacaoToStr, StrToDestinoOperacao)
QUOREL_DECLARAR_CODEC(TpcnConsumidorFinal, ConsumidorFinalToStr, StrToConsumidorFinal)
QUOREL_DECLARAR_CODEC(TpcnPresencaComprador, PresencaCompradorToStr, StrToPresencaComprador)
QUOREL_DECLARAR_CODEC(TpcnindIEDest, indIEDestToStr, StrToindIEDest)
QUOREL_DECLARAR_CODEC(TpcnECFModRef, ECFModRefToStr, StrToECFModRef)
QUOREL_DECLARAR_CODEC(TpcnTipoAutor, TipoAutorToStr, StrToTipoAutor)
QUOREL_DECLARAR_CODEC(TpcnIndOperacao, IndOperacaoToStr, StrToIndOperacao)
QUOREL_DECLARAR_CODEC(TIndicador, TIndicadorToStr, StrToTIndicador)
QUOREL_DECLARAR_CODEC(TpcnOrigemMercadoria, OrigToStr, StrToOrig)
QUOREL_DECLARAR_CODEC(TpcnCSOSNIcms, CSOSNIcmsToStr, StrToCSOSNIcms)
QUOREL_DECLARAR_CODEC(TpcnDeterminacaoBaseIcms, modBCToStr, StrTomodBC)
QUOREL_DECLARAR_CODEC(TpcnCstIpi, CSTIPIToStr, StrToCSTIPI)
QUOREL_DECLARAR_CODEC(TpcnCstPis, CSTPISToStr, StrToCSTPIS)
QUOREL_DECLARAR_CODEC(TpcnCstCofins, CSTCOFINSToStr, StrToCSTCOFINS)
QUOREL_DECLARAR_CODEC(TIndSomaPISST, indSomaPISSTToStr, StrToindSomaPISST)
QUOREL_DECLARAR_CODEC(TIndSomaCOFINSST, indSomaCOFINSSTToStr, StrToindSomaCOFINSST)
QUOREL_DECLARAR_CODEC(TpcnIndicadorProcesso, indProcToStr, StrToindProc)
QUOREL_DECLARAR_CODEC(TpcnISSQNcSitTrib, ISSQNcSitTribToStr, StrToISSQNcSitTrib)
QUOREL_DECLARAR_CODEC(TpcnindISS, indISSToStr, StrToindISS)
QUOREL_DECLARAR_CODEC(TpcnindIncentivo, indIncentivoToStr, StrToindIncentivo)
QUOREL_DECLARAR_CODEC(TpcnindRatISSQN, indRatISSQNToStr, StrToindRatISSQN)
QUOREL_DECLARAR_CODEC(TpcnindRegra, indRegraToStr, StrToindRegra)
QUOREL_DECLARAR_CODEC(TpcnFormaPagamento, FormaPagamentoToStr, StrToFormaPagamento)
QUOREL_DECLARAR_CODEC(TtpIntegra, tpIntegraToStr, StrTotpIntegra)
QUOREL_DECLARAR_CODEC(TpcnCodigoMP, CodigoMPToStr, StrToCodigoMP)
QUOREL_DECLARAR_CODEC(TpcnTipoViaTransp, TipoViaTranspToStr, StrToTipoViaTransp)
QUOREL_DECLARAR_CODEC(TpcnTipoIntermedio, TipoIntermedioToStr, StrToTipoIntermedio)
QUOREL_DECLARAR_CODEC(TpcteTipoRodado, TpRodadoToStr, StrToTpRodado)
QUOREL_DECLARAR_CODEC(TpcteTipoCarroceria, TpCarroceriaToStr, StrToTpCarroceria)
QUOREL_DECLARAR_CODEC(TpcteModeloNF, ModeloNFToStr, StrToModeloNF)
QUOREL_DECLARAR_CODEC(TpcnUnidTransp, UnidTranspToStr, StrToUnidTransp)
QUOREL_DECLARAR_CODEC(TpcnUnidCarga, UnidCargaToStr, StrToUnidCarga)
QUOREL_DECLARAR_CODEC(TpcteProp, TpPropToStr, StrToTpProp)
QUOREL_DECLARAR_CODEC(TUnidMed, UnidMedToStr, StrToUnidMed)
QUOREL_DECLARAR_CODEC(TpcteModal, TpModalToStr, StrToTpModal)
QUOREL_DECLARAR_CODEC(TTipoNavegacao, TpNavegacaoToStr, StrToTpNavegacao)
QUOREL_DECLARAR_CODEC(TpcnIndicadorTotal, indTotToStr, StrToindTot)
QUOREL_DECLARAR_CODEC(TpcnCRT, CRTToStr, StrToCRT)
QUOREL_DECLARAR_CODEC(TpcnRegTrib, RegTribToStr, StrToRegTrib)
QUOREL_DECLARAR_CODEC(TpcnRegTribISSQN, RegTribISSQNToStr, StrToRegTribISSQN)
QUOREL_DECLARAR_CODEC(TpcnDeterminacaoBaseIcmsST, modBCSTToStr, StrTomodBCST)
QUOREL_DECLARAR_CODEC(TpcnMotivoDesoneracaoICMS, motDesICMSToStr, StrTomotDesICMS)
QUOREL_DECLARAR_CODEC(TpcnBandeiraCartao, BandeiraCartaoToStr, StrToBandeiraCartao)
// The ICMS situation reads with a table of its own: variants that share a written code ("10",
// "41", "60", "90") are told apart on reading by "10part", "41rep", "60rep", "90part" and "91".
QUOREL_DECLARAR_CODEC(TpcnCSTIcms, CSTICMSToStr, StrToCSTICMS)

// Position identifiers of the ICMS and ICMSSN groups of the NF-e layout.
QString CSTICMSToStrTagPos(TpcnCSTIcms t);
// The position and identifier routines go one way only. No reader is declared for their results,
// so keep the enumeration value if it is needed later.
QString CSOSNToStrTagPos(TpcnCSOSNIcms t);
QString CSOSNToStrID(TpcnCSOSNIcms t);

// Printed descriptions (no reading direction).
QString CSTICMSToStrTagPosText(TpcnCSTIcms t);
// The code from indProcToStr is what StrToindProc reads back; this description is for display and
// should not be stored in its place.
QString indProcToDescrStr(TpcnIndicadorProcesso t);
// UnidMedToStr gives the code for the document, this one the wording for people.
QString UnidMedToDescricaoStr(TUnidMed t);
QString TpModalToStrText(TpcteModal t);
// xPag may be omitted and is then an empty string. The default argument is not part of the
// function's type, so a pointer to this routine still needs both arguments.
QString FormaPagamentoToDescricao(TpcnFormaPagamento t, const QString& xPag = QString());
QString CodigoMPToDescricao(TpcnCodigoMP t);
QString BandeiraCartaoToDescStr(TpcnBandeiraCartao t);

// ---------------------------------------------------------------------------------------------
// Event types.

// The six-digit code of each event type, indexed by the value's ordinal. Seven codes stand twice
// (the families reuse them for different events), so a code is read back only through the
// converter of a document family.
QStringView TpcnTpEventoString(TpcnTpEvento t);
// Writing needs no document family, since each value has one code. Reading goes through
// StrToTpEventoDFe, so the family's converter must be registered first; until then any code of
// that family gives teNaoMapeado with ok = false.
QString TpEventoToStr(TpcnTpEvento t);
// Descriptive identifier, used as a folder name for saved events; empty for the values that have none.
QString TpEventoToDescStr(TpcnTpEvento t);

using TStrToTpEvento = TpcnTpEvento (*)(bool& ok, const QString& s);

// Registers the event-code converter of a document family ("NFe", "CTe", "MDFe"). The family is
// kept upper-cased; the first registration of a family stays.
void RegisterStrToTpEventoDFe(TStrToTpEvento AConvertProcedure, const QString& ADFe);
// Reads an event code with the converter of the family aDFe (any letter case); teNaoMapeado with
// ok = false when the family has no converter.
TpcnTpEvento StrToTpEventoDFe(bool& ok, const QString& s, const QString& aDFe);

// ---------------------------------------------------------------------------------------------
// Distribution replies.

// The schema attribute of a distributed document ("procNFe_v4.00.xsd", "resEvento_1.01.xsd") to
// its value. Raises Erro for a schema that is no TSchemaDFe value.
TSchemaDFe StrToSchemaDFe(const QString& s);
// Gives the name without the schema version, so the original file name cannot be rebuilt from it.
QString SchemaDFeToStr(TSchemaDFe t); // the value's name, such as "schprocNFe"
// Declared without the macro, so there is no short form and the caller has to supply ok. Unlike
// StrToSchemaDFe, it has a flag for reporting failure.
TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s);

// ---------------------------------------------------------------------------------------------
// Catalogue of every codec above, by ordinal, for code that must treat all tables alike (the
// generic table checks, pickers that list the codes of a field).

struct DescritorCodec {
    // Serves to identify a codec in the list, for example in the message of a failed check.
    QString nome; // name of the writing routine, such as "TpAmbToStr"
    // Match rows by the ordinal in the pair and not by their position: an ordinal may be 255, far
    // beyond the number of rows.
    QList<QPair<int, QString>> escrita; // (ordinal, code) rows of the writing table, in order
    // For the ICMS situation the two lists differ, since reading knows texts such as "10part"
    // where writing gives "10". A check that writes a value and reads it back must allow for this.
    QList<QPair<int, QString>> leitura; // rows of the reading table (the same unless noted)
    // Plain int stands in for the enumeration type, which lets a single struct describe codecs of
    // different enumerations. The compiler can no longer catch a mix-up, so pass only ordinals
    // taken from this descriptor's own rows.
    QString (*paraTexto)(int ordinal); // the writing routine
    // Check ok before using the result: an unknown code also yields an ordinal, that of the first
    // row.
    int (*deTexto)(bool& ok, const QString& s); // the reading routine, giving an ordinal
};

// Returns a constant reference, so callers can walk the list without copying it and cannot change
// it. A new codec needs an entry here as well, or the generic checks will not see it.
const QList<DescritorCodec>& CatalogoCodecs();

} // namespace quorel
