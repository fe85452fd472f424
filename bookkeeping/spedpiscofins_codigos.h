/*
 * Gives the coded register fields one-byte scoped enum types and turns their values into layout
 * text, either through a named converter or through a block's own table in CodigoDoCampoCod. No
 * enumerator declared here has an explicit number, so a value is just its position counted from
 * zero, and a table indexed by it depends on the order of declaration. A member that is moved, or
 * inserted in the middle, shifts the positions after it, so the tables have to change with it.
 * Register code reads the field, converts it and hands the text to the line builder.
 */
#pragma once
// The register conventions of the EFD-Contribuições file (monthly PIS/Pasep and COFINS
// bookkeeping): the enumerations that type its coded fields and the converters that give the
// layout's codes. They live in their own namespace so they never clash with the EFD ICMS/IPI
// ones. Six converters raise for a value outside their table; the others give a position-based
// code or an empty text.
#include "bookkeeping/sped.h"

#include <QString>
#include <QVariant>

namespace quorel::spedpiscofins {

// A nullable number of a register: unassigned (an invalid variant), null, or a number.
using TNulavel = QVariant;

// Declared from the oldest layout to the newest, so vlVersao310 (position 5) compares greater than
// vlVersao202 (position 4). Add a newer version at the end to keep both the comparison and the
// existing positions.
enum class TVORaCodVer : quint8 {
    vlVersao100,
    vlVersao101,
    vlVersao200,
    vlVersao201,
    vlVersao202,
    vlVersao310,
    vlVersao320
};
using sped::TVORaIndMov;
// The base of every opening register (0001, A001, C001, ..., 9001).
struct TOpenBlocos {
    // An opening register whose indicator nobody touches says that the block has data, so code
    // that opens an empty block has to change it.
    TVORaIndMov IND_MOV = TVORaIndMov::imComDados;
};

enum class TVORaTipoEscrit : quint8 {
    tpEscrOriginal,
    tpEscrRetificadora
};
// indNenhum stands last, at 5, so a zeroed field reads as indSitAbertura and not as "none". A
// register that holds this type needs an explicit default or an assignment.
enum class TVORaIndSitEsp : quint8 {
    indSitAbertura,
    indSitCisao,
    indSitFusao,
    indSitIncorporacao,
    indSitEncerramento,
    indNenhum
};
// The SCP forms sit three places after their plain ones: general company 0 and 3, cooperative 1
// and 4. The payroll-only entity at 2 has no SCP form, and the "none" value is last, at 6.
enum class TVORaIndNatPJ : quint8 {
    indNatPJSocEmpresariaGeral,
    indNatPJSocCooperativa,
    indNatPJEntExclusivaFolhaSal,
    indNatPJSocEmpresariaGeralSCP,
    indNatPJSocCooperativaSCP,
    indNatPJSocContaParticante,
    indNatPJNenhum
};
enum class TVORaIndAtiv : quint8 {
    indAtivIndustrial,
    indAtivPrestadorServico,
    indAtivComercio,
    indAtivoFincanceira,
    indAtivoImobiliaria,
    indAtivoOutros
};
enum class TVORaCodIncTrib : quint8 {
    codEscrOpIncNaoCumulativo,
    codEscrOpIncCumulativo,
    codEscrOpIncAmbos
};
enum class TVORaIndAproCred : quint8 {
    indMetodoApropriacaoDireta,
    indMetodoDeRateioProporcional
};
enum class TVORaCodTipoCont : quint8 {
    codIndTipoConExclAliqBasica,
    codIndTipoAliqEspecificas
};
enum class TVORaIndRegCum : quint8 {
    codRegimeCaixa,
    codRegimeCompetEscritConsolidada,
    codRegimeCompetEscritDetalhada
};
// Position and layout code agree up to tiOutrosInsumos, at 10, but tiOutras sits at 11 while the
// layout's code for it is 99. Printing the number in place of a table entry would therefore fail
// on the last member.
enum class TVORaTipoItem : quint8 {
    tiMercadoriaRevenda,
    tiMateriaPrima,
    tiEmbalagem,
    tiProdutoProcesso,
    tiProdutoAcabado,
    tiSubproduto,
    tiProdutoIntermediario,
    tiMaterialConsumo,
    tiAtivoImobilizado,
    tiServicos,
    tiOutrosInsumos,
    tiOutras
};
// The EFD ICMS/IPI namespace has a type of this same name that holds tpEntradaAquisicao; here that
// member belongs to TVORaIndTipoOper. Where both namespaces are opened with a using directive the
// bare name is ambiguous and must be qualified.
enum class TVORaIndOper : quint8 {
    itoContratado,
    itoPrestado
};
enum class TVORaIndEmit : quint8 {
    iedfProprio,
    iedfTerceiro
};
enum class TVORaIndPgto : quint8 {
    tpVista,
    tpPrazo,
    tpSemPagamento,
    tpNenhum
};
// The empty value takes position 0, so the credit natures count from 1 (bccAqBensRevenda) to 18
// (bccEstoqueAberturaBens) and a zeroed field means "no nature". LinhaCredito writes this field
// between the item value and the tax base.
enum class TVORaNatBcCred : quint8 {
    bccVazio,
    bccAqBensRevenda,
    bccAqBensUtiComoInsumo,
    bccAqServUtiComoInsumo,
    bccEnergiaEletricaTermica,
    bccAluguelPredios,
    bccAluguelMaqEquipamentos,
    bccArmazenagemMercadoria,
    bccConArrendamentoMercantil,
    bccMaqCredDepreciacao,
    bccMaqCredAquisicao,
    bccAmortizacaoDepreciacaoImoveis,
    bccDevolucaoSujeita,
    bccOutrasOpeComDirCredito,
    bccAtTransporteSubcontratacao,
    bccAtImobCustoIncorrido,
    bccAtImobCustoOrcado,
    bccAtPresServ,
    bccEstoqueAberturaBens
};
enum class TVORaIndOrigCred : quint8 {
    opcMercadoInterno,
    opcImportacao,
    opcVazio
};
enum class TVORaIdentBemImob : quint8 {
    iocEdificacoesBenfeitorias,
    iocInstalacoes,
    iocMaquinas,
    iocEquipamentos,
    iocVeiculos,
    iocOutros
};
enum class TVORaIndUtilBemImob : quint8 {
    ubiProducaoBensDestinadosVenda,
    ubiPrestacaoServicos,
    ubiLocacaoTerceiros,
    ubiOutros
};
// Not sorted by length: inr6Meses is at 4, after inr48Meses at 3. Comparing two values with < says
// nothing about which has more instalments.
enum class TVORaIndNrParc : quint8 {
    inrIntegral,
    inr12Meses,
    inr24Meses,
    inr48Meses,
    inr6Meses,
    inrOutra
};
enum class TVORaIndTipoOper : quint8 {
    tpEntradaAquisicao,
    tpSaidaPrestacao
};
enum class TVORaEmitente : quint8 {
    edEmissaoPropria,
    edTerceiros
};
enum class TVORaIndFrt : quint8 {
    tfPorContaEmitente,
    tfPorContaDestinatario,
    tfPorContaTerceiros,
    tfProprioPorContaEmitente,
    tfProprioPorContaDestinatario,
    tfSemCobrancaFrete,
    tfNenhum
};
// The codes skip numbers: position 1, opSecexRFB, is written "3", and position 2, opOutros, is
// written "9". Go through a converter, never through the number of the enumerator.
enum class TVORaOrigemProcesso : quint8 {
    opJusticaFederal,
    opSecexRFB,
    opOutros,
    opNenhum
};
enum class TVORaDoctoImporta : quint8 {
    diImportacao,
    diSimplificadaImport
};
// "Yes" is 0 and "no" is 1, the reverse of a bool. Casting true to this type gives mfNao, so
// choose the member with a condition.
enum class TVORaIndMovFisica : quint8 {
    mfSim,
    mfNao
};
enum class TVORaApuracaoIPI : quint8 {
    iaMensal,
    iaDecendial,
    iaVazio
};
// SemValores accepts positions 2 to 5 by name (cancelled, late cancelled, denied, voided) and lets
// their amounts go empty. A new situation without amounts has to be added to that test too,
// because it does not look at a range.
enum class TVORaCodSit : quint8 {
    sdfRegular,
    sdfExtRegular,
    sdfCancelado,
    sdfExtCancelado,
    sdfDenegado,
    sdfInutilizado,
    sdfComplementar,
    sdfExtComplementar,
    sdfEspecial
};
// A shorter list than TVORaCodSit, with other positions: csfCancelado is 1 here, while 1 there is
// sdfExtRegular. A cast between the two would turn a cancelled document into a regular one, so map
// them member by member.
enum class TVORaCodSitF : quint8 {
    csffRegular,
    csfCancelado,
    csfOutros
};
enum class TVORaNaturezaFrtContratado : quint8 {
    nfcVendaOnusEstVendedor,
    nfcVendaOnusAdquirente,
    nfcCompraGeraCred,
    nfcCompraNaoGeraCred,
    nfcTransfAcabadosPJ,
    nfcTransfNaoAcabadosPJ,
    nfcOutras
};
enum class TVORaNaturezaConta : quint8 {
    ncgAtivo,
    ncgPassivo,
    ncgLiquido,
    ncgResultado,
    ncgCompensacao,
    ncgOutras
};
// After sticmsNenhum at 0 come nine groups of eleven, one for each goods origin from 0 to 8, with
// the tax situations in the same order in all of them: 00, 10, 20, 30, 40, 41, 50, 51, 60, 70, 90.
// For a position p from 1 to 99, (p - 1) / 11 is the origin and the remainder picks the situation.
// csticms541 is at 61: 60 / 11 gives origin 5 and remainder 5, which is 41. Inserting one member
// breaks this regularity for those after it.
enum class TVORaCstIcms : quint8 {
    sticmsNenhum,
    sticmsTributadaIntegralmente,
    sticmsTributadaComCobracaPorST,
    sticmsComReducao,
    sticmsIsentaComCobracaPorST,
    sticmsIsenta,
    sticmsNaoTributada,
    sticmsSuspensao,
    sticmsDiferimento,
    sticmsCobradoAnteriormentePorST,
    sticmsComReducaoPorST,
    sticmsOutros,
    sticmsEstrangeiraImportacaoDiretaTributadaIntegralmente,
    sticmsEstrangeiraImportacaoDiretaTributadaComCobracaPorST,
    sticmsEstrangeiraImportacaoDiretaComReducao,
    sticmsEstrangeiraImportacaoDiretaIsentaComCobracaPorST,
    sticmsEstrangeiraImportacaoDiretaIsenta,
    sticmsEstrangeiraImportacaoDiretaNaoTributada,
    sticmsEstrangeiraImportacaoDiretaSuspensao,
    sticmsEstrangeiraImportacaoDiretaDiferimento,
    sticmsEstrangeiraImportacaoDiretaCobradoAnteriormentePorST,
    sticmsEstrangeiraImportacaoDiretaComReducaoPorST,
    sticmsEstrangeiraImportacaoDiretaOutros,
    sticmsEstrangeiraAdqMercIntTributadaIntegralmente,
    sticmsEstrangeiraAdqMercIntTributadaComCobracaPorST,
    sticmsEstrangeiraAdqMercIntComReducao,
    sticmsEstrangeiraAdqMercIntIsentaComCobracaPorST,
    sticmsEstrangeiraAdqMercIntIsenta,
    sticmsEstrangeiraAdqMercIntNaoTributada,
    sticmsEstrangeiraAdqMercIntSuspensao,
    sticmsEstrangeiraAdqMercIntDiferimento,
    sticmsEstrangeiraAdqMercIntCobradoAnteriormentePorST,
    sticmsEstrangeiraAdqMercIntComReducaoPorST,
    sticmsEstrangeiraAdqMercIntOutros,
    // From here the names carry the code itself, origin digit first, but the position is still a
    // different number: csticms300 is at 34.
    csticms300,
    csticms310,
    csticms320,
    csticms330,
    csticms340,
    csticms341,
    csticms350,
    csticms351,
    csticms360,
    csticms370,
    csticms390,
    csticms400,
    csticms410,
    csticms420,
    csticms430,
    csticms440,
    csticms441,
    csticms450,
    csticms451,
    csticms460,
    csticms470,
    csticms490,
    csticms500,
    csticms510,
    csticms520,
    csticms530,
    csticms540,
    csticms541,
    csticms550,
    csticms551,
    csticms560,
    csticms570,
    csticms590,
    csticms600,
    csticms610,
    csticms620,
    csticms630,
    csticms640,
    csticms641,
    csticms650,
    csticms651,
    csticms660,
    csticms670,
    csticms690,
    csticms700,
    csticms710,
    csticms720,
    csticms730,
    csticms740,
    csticms741,
    csticms750,
    csticms751,
    csticms760,
    csticms770,
    csticms790,
    csticms800,
    csticms810,
    csticms820,
    csticms830,
    csticms840,
    csticms841,
    csticms850,
    csticms851,
    csticms860,
    csticms870,
    csticms890,
    // The Simples Nacional members take positions 100 to 109, outside the groups of eleven. The
    // same division would give 100 an origin of 9, which does not exist, so they have to be told
    // apart first.
    sticmsSimplesNacionalTributadaComPermissaoCredito,
    sticmsSimplesNacionalTributadaSemPermissaoCredito,
    sticmsSimplesNacionalIsencaoPorFaixaReceitaBruta,
    sticmsSimplesNacionalTributadaComPermissaoCreditoComST,
    sticmsSimplesNacionalTributadaSemPermissaoCreditoComST,
    sticmsSimplesNacionalIsencaoPorFaixaReceitaBrutaComST,
    sticmsSimplesNacionalImune,
    sticmsSimplesNacionalNaoTributada,
    sticmsSimplesNacionalCobradoAnteriormentePorST,
    sticmsSimplesNacionalOutros
};
// stpisNenhum is last, at 33, unlike in TVORaCstIcms, where "none" comes first. A zeroed PIS field
// therefore means stpisValorAliquotaNormal, a taxed operation.
enum class TVORaCstPis : quint8 {
    stpisValorAliquotaNormal,
    stpisValorAliquotaDiferenciada,
    stpisQtdeAliquotaUnidade,
    stpisMonofaticaAliquotaZero,
    stpisValorAliquotaPorST,
    stpisAliquotaZero,
    stpisIsentaContribuicao,
    stpisSemIncidenciaContribuicao,
    stpisSuspensaoContribuicao,
    stpisOutrasOperacoesSaida,
    stpisOperCredExcRecTribMercInt,
    stpisOperCredExcRecNaoTribMercInt,
    stpisOperCredExcRecExportacao,
    stpisOperCredRecTribNaoTribMercInt,
    stpisOperCredRecTribMercIntEExportacao,
    stpisOperCredRecNaoTribMercIntEExportacao,
    stpisOperCredRecTribENaoTribMercIntEExportacao,
    stpisCredPresAquiExcRecTribMercInt,
    stpisCredPresAquiExcRecNaoTribMercInt,
    stpisCredPresAquiExcExcRecExportacao,
    stpisCredPresAquiRecTribNaoTribMercInt,
    stpisCredPresAquiRecTribMercIntEExportacao,
    stpisCredPresAquiRecNaoTribMercIntEExportacao,
    stpisCredPresAquiRecTribENaoTribMercIntEExportacao,
    stpisOutrasOperacoes_CredPresumido,
    stpisOperAquiSemDirCredito,
    stpisOperAquiComIsensao,
    stpisOperAquiComSuspensao,
    stpisOperAquiAliquotaZero,
    stpisOperAqui_SemIncidenciaContribuicao,
    stpisOperAquiPorST,
    stpisOutrasOperacoesEntrada,
    stpisOutrasOperacoes,
    stpisNenhum
};
// Mirrors TVORaCstPis member for member, so the same situation has the same position in both, from
// 0 to 33. Change the two lists together to keep that match.
enum class TVORaCstCofins : quint8 {
    stcofinsValorAliquotaNormal,
    stcofinsValorAliquotaDiferenciada,
    stcofinsQtdeAliquotaUnidade,
    stcofinsMonofaticaAliquotaZero,
    stcofinsValorAliquotaPorST,
    stcofinsAliquotaZero,
    stcofinsIsentaContribuicao,
    stcofinsSemIncidenciaContribuicao,
    stcofinsSuspensaoContribuicao,
    stcofinsOutrasOperacoesSaida,
    stcofinsOperCredExcRecTribMercInt,
    stcofinsOperCredExcRecNaoTribMercInt,
    stcofinsOperCredExcRecExportacao,
    stcofinsOperCredRecTribNaoTribMercInt,
    stcofinsOperCredRecTribMercIntEExportacao,
    stcofinsOperCredRecNaoTribMercIntEExportacao,
    stcofinsOperCredRecTribENaoTribMercIntEExportacao,
    stcofinsCredPresAquiExcRecTribMercInt,
    stcofinsCredPresAquiExcRecNaoTribMercInt,
    stcofinsCredPresAquiExcExcRecExportacao,
    stcofinsCredPresAquiRecTribNaoTribMercInt,
    stcofinsCredPresAquiRecTribMercIntEExportacao,
    stcofinsCredPresAquiRecNaoTribMercIntEExportacao,
    stcofinsCredPresAquiRecTribENaoTribMercIntEExportacao,
    stcofinsOutrasOperacoes_CredPresumido,
    stcofinsOperAquiSemDirCredito,
    stcofinsOperAquiComIsensao,
    stcofinsOperAquiComSuspensao,
    stcofinsOperAquiAliquotaZero,
    stcofinsOperAqui_SemIncidenciaContribuicao,
    stcofinsOperAquiPorST,
    stcofinsOutrasOperacoesEntrada,
    stcofinsOutrasOperacoes,
    stcofinsNenhum
};
// Entries fill 0 to 6 and exits 7 to 13 in the same order, so an exit is its entry plus 7:
// stipiEntradaIsenta is 2 and stipiSaidaIsenta is 9. stipiVazio follows at 14.
enum class TVORaCstIpi : quint8 {
    stipiEntradaRecuperacaoCredito,
    stipiEntradaTributradaZero,
    stipiEntradaIsenta,
    stipiEntradaNaoTributada,
    stipiEntradaImune,
    stipiEntradaComSuspensao,
    stipiOutrasEntradas,
    stipiSaidaTributada,
    stipiSaidaTributadaZero,
    stipiSaidaIsenta,
    stipiSaidaNaoTributada,
    stipiSaidaImune,
    stipiSaidaComSuspensao,
    stipiOutrasSaidas,
    stipiVazio
};
// A reduced list whose positions do not match TVORaCstPis: the other-exits member is 5 here and 9
// there. Converting between them takes an explicit mapping, not a cast.
enum class TVORaCstPisCofins : quint8 {
    stpiscofinsOperTribuComAliqBasica,
    stpiscofinsOperTribuAliqZero,
    stpiscofinsOperIsentaContribuicao,
    stpiscofinsOperSemIncidenciaContribuicao,
    stpiscofinsOperComSuspensaoContribuicao,
    stpiscofinsOutrasOperacoesSaida,
    stpiscofinsOutrasDespesas,
    stpiscofinsNenhum
};
enum class TVORaLocalExecServico : quint8 {
    lesExecutPais,
    lesExecutExterior
};
// With "no table" at 0, the position equals the Roman numeral of the table: codIndTabIX is 9 and
// codIndiTabXII is 12.
enum class TVORaIndCodIncidencia : quint8 {
    codIndiTabNaoTem,
    codIndTabI,
    codIndTabII,
    codIndTabIII,
    codIndTabIV,
    codIndTabV,
    codIndTabVI,
    codIndTabVII,
    codIndTabVIII,
    codIndTabIX,
    codIndTabX,
    codIndTabXI,
    codIndiTabXII
};
enum class TVORaIndCTA : quint8 {
    indCTASintetica,
    indCTAnalitica
};
enum class TVORaIndEscrituracao : quint8 {
    IndEscriConsolidado,
    IndEscriIndividualizado
};
enum class TVORaIndAJ : quint8 {
    indAjReducao,
    indAjAcressimo
};
// The three CPRB reasons come after the catch-all codAjOutrasSituacaoes, which is at 4, so the
// last member is not the "other" case.
enum class TVORaCodAj : quint8 {
    codAjAcaoJudicial,
    codAjProAdministrativo,
    codAjLegTributaria,
    codAjEspRTI,
    codAjOutrasSituacaoes,
    codAjEstorno,
    codAjCPRBAdocaoRegCaixa,
    codAjCPRBDiferValRecPer,
    codAjCPRBAdicValDifPerAnt
};
enum class TVORaNatCredDesc : quint8 {
    ncdAliqBasica,
    ncdAliqDiferenciada,
    ncdAliqUnidProduto,
    ncdPresAgroindustria
};
// The three revenue groups are uneven: RTMI has nine members, RNTMI eight and RE nine, since real
// estate exists in the first alone and the PCR credit in the last alone. A fixed offset between
// groups fails: imports are at 6, 15 and 24, but the "others" are at 8, 16 and 25.
enum class TVORaCodCred : quint8 {
    ccRTMIAliqBasica,
    ccRTMIAliqDiferenciada,
    ccRTMIAliqUnidProduto,
    ccRTMIEstAbertura,
    ccRTMIAquiEmbalagem,
    ccRTMIPreAgroindustria,
    ccRTMIImportacao,
    ccRTMIAtivImobiliaria,
    ccRTMIOutros,
    ccRNTMIAliqBasica,
    ccRNTMIAliqDiferenciada,
    ccRNTMIAliqUnidProduto,
    ccRNTMIEstAbertura,
    ccRNTMIAquiEmbalagem,
    ccRNTMIPreAgroindustria,
    ccRNTMIImportacao,
    ccRNTMIOutros,
    ccREAliqBasica,
    ccREAliqDiferenciada,
    ccREAliqUnidProduto,
    ccREEstAbertura,
    ccREAquiEmbalagem,
    ccREPreAgroindustria,
    ccREPreAgroindustriaPCR,
    ccREImportacao,
    ccREOutros
};
enum class TVORaIndTipCoop : quint8 {
    itcProdAgropecuaria,
    itcConsumo,
    itcCredito,
    itcEletRural,
    itcTransCargas,
    itcMedicos,
    itcOutras
};
enum class TVORaIndCredOri : quint8 {
    icoOperProprias,
    icoEvenFusaoCisao
};
enum class TVORaIndRec : quint8 {
    irPropServPrestados,
    irPropCobDebitos,
    irPropServPrePagAnterior,
    irPropServPrePagAtual,
    irPropServOutrosComunicacao,
    irCFaturamento,
    irServAFaturar,
    irNaoAcumulativa,
    irTerceiros,
    irOutras
};
enum class TVORaIndDescCred : quint8 {
    idcTotal,
    idcParcial
};
// Shares the cc prefix with TVORaCodCred, which works because both enums are scoped. The
// cumulative rates at 6 to 9 repeat the order of the non-cumulative ones at 0 to 3.
enum class TVORaCodCont : quint8 {
    ccNaoAcumAliqBasica,
    ccNaoAcumAliqDiferenciada,
    ccNaoAcumAliqUnidProduto,
    ccNaoAcumAliqBasicaAtivImobiliaria,
    ccApuradaPorST,
    ccApuradaPorSTManaus,
    ccAcumAliqBasica,
    ccAcumAliqDiferenciada,
    ccAcumAliqUnidProduto,
    ccAcumAliqBasicaAtivImobiliaria,
    ccApuradaAtivImobiliaria,
    ccApuradaSCPNaoCumulativa,
    ccApuradaSCPCumulativa,
    ccPISPasepSalarios
};
enum class TVORaIndNatRetFonte : quint8 {
    indRetOrgAutarquiasFundFederais,
    indRetEntAdmPublicaFederal,
    indRetPesJuridicasDireitoPri,
    indRecolhimentoSociedadeCoop,
    indRetFabricanteMaqVeiculos,
    indOutrasRetencoes
};
enum class TVORaIndOrigemDiversas : quint8 {
    indCredPreMed,
    indCredAdmRegCumulativoBeb,
    indContribSTZFM,
    indSTNaoOCFatoGeradorPres,
    indOutrasDeducoes
};
enum class TVORaIndNatDeducao : quint8 {
    indNaoAcumulativa,
    indAcumulativa
};
enum class TVORaIndTpOperacaoReceita : quint8 {
    indRepCustosDespesasEncargos,
    indRepReceitaAuferida,
    indRepReceitaNaoAuferida
};
// A different type from TVORaIndRec, from which its name differs by one underscore. The enums do
// not convert to each other, so a mix-up fails to compile.
enum class TVORaInd_Rec : quint8 {
    crCliente,
    crAdministradora,
    crTituloDeCredito,
    crDocumentoFiscal,
    crItemVendido,
    crOutros
};
enum class TVORaTabCodAjBaseCalcContrib : quint8 {
    tcaVendasCanceladas,
    tcaDevolucoesVendas,
    tcaICMSaRecolher,
    tcaOutrVlrsDecJudicial,
    tcaOutrVlrsSemDecJudicial
};
enum class TVORaIndicadorApropAjuste : quint8 {
    iaaRefPisCofins,
    iaaUnicaPISPasep,
    iaaRefUnicaCofins
};

// A process reference (C111, A111, F111, I199, 1809, ...): its number and origin.
struct TRegistroProcesso {
    QString NUM_PROC;
    TVORaOrigemProcesso IND_PROC = TVORaOrigemProcesso::opJusticaFederal;
};

// The process-origin codes, indexed by TVORaOrigemProcesso: "1", "3", "9" and empty.
QString VORaOrigemProcessoStr(TVORaOrigemProcesso v);

// Each of these takes the enum by value and returns its own string, so the result may outlive the
// register it came from.
QString CodVerToStr(TVORaCodVer v);
QString CodSitToStr(TVORaCodSit v);
QString CodSitFToStr(TVORaCodSitF v);
QString NatBcCredToStr(TVORaNatBcCred v);
QString IndTpOperacaoReceitaToStr(TVORaIndTpOperacaoReceita v);
// Takes the same type as VORaOrigemProcessoStr above; LinhaProcesso calls that one, so a change
// made here alone does not reach the process lines it writes.
QString OrigemProcessoToStr(TVORaOrigemProcesso v);
QString IndAJToStr(TVORaIndAJ v);
QString CodContToStr(TVORaCodCont v);
QString IndTipCoopToStr(TVORaIndTipCoop v);
QString TabCodAjBaseCalcToStr(TVORaTabCodAjBaseCalcContrib v);
QString IndicadorApropAjusteToStr(TVORaIndicadorApropAjuste v);
QString IndOrigCredToStr(TVORaIndOrigCred v);
QString IdentBemImobToStr(TVORaIdentBemImob v);
QString IndUtilBemImobToStr(TVORaIndUtilBemImob v);
QString IndNrParcToStr(TVORaIndNrParc v);
QString CstPisToStr(TVORaCstPis v);
QString CstCofinsToStr(TVORaCstCofins v);
QString CstPisCofinsToStr(TVORaCstPisCofins v);
QString CstIcmsToStr(TVORaCstIcms v);
QString CstIpiToStr(TVORaCstIpi v);
// The same codes as ASCII, for the line builder (no string per field): "" where the converters
// above give an empty text. The ICMS code is composed in `buf`.
const char* CstPisCod(TVORaCstPis v);
const char* CstCofinsCod(TVORaCstCofins v);
const char* CstIpiCod(TVORaCstIpi v);
// The parameter is a reference to an array of exactly four chars, room for three digits and the
// terminator; a plain pointer or another size does not compile. A code composed there lasts as
// long as the caller's array and is overwritten by the next call that uses it.
const char* CstIcmsCod(TVORaCstIcms v, char (&buf)[4]);
QString IndTipoOperToStr(TVORaIndTipoOper v);
QString IndFrtToStr(TVORaIndFrt v);

// A field code from a block's own table (`codigos`, indexed by the value). A value outside the
// table, or whose entry is null, has no code: the field is written empty and the writer's OnError
// is told the register ("C-100") and the field.
// The code as ASCII, null when it has none (the line builder writes null as an empty field).
template <typename E, std::size_t N>
const char* CodigoDoCampoCod(TVORaTXTClass& escritor, E valor, const char* const (&codigos)[N], const char* registro,
                             const char* campo)
{
    // The position becomes an unsigned index, so a single upper bound is enough in the test that
    // follows.
    const auto i = static_cast<std::size_t>(valor);
    // The bound is tested first, so the table is not read past its end: with six entries, value 6
    // stops at i < N. An entry of "" is not null and passes as a valid empty code, without an
    // error; use a null entry for a value that must be reported.
    if (i < N && codigos[i]) return codigos[i];
    // The message shows the position of the value, since there is no code to show. If Check
    // returns instead of throwing, the null below leaves the field empty and the line goes on.
    escritor.Check(false, QStringLiteral("(%1) O campo %2 tem o valor %3, que não possui código no leiaute!").arg(QString::fromLatin1(registro), QString::fromLatin1(campo), QString::number(i)));
    return nullptr;
}
// The same lookup for callers that need a QString; reporting is left to CodigoDoCampoCod, so a bad
// value is told once.
template <typename E, std::size_t N>
QString CodigoDoCampo(TVORaTXTClass& escritor, E valor, const char* const (&codigos)[N], const char* registro,
                      const char* campo)
{
    const char* c = CodigoDoCampoCod(escritor, valor, codigos, registro, campo);
    // A null pointer gives a null QString, which is also empty, so a missing code and a "" entry
    // look the same to a test with isEmpty().
    return c ? QString::fromLatin1(c) : QString();
}

} // namespace quorel::spedpiscofins
