// Code tables shared by every fiscal format. Each table is data: rows in the order that decides
// ties (last match wins both ways) and the fallback (first row) of an unknown code.
#include "fiscal/core/tables/tabelas.h"

namespace quorel {

namespace {

// The fallback row is ipVista and the empty code belongs to ipNenhum, so an empty string reads as
// ipNenhum while an unlisted code such as "7" falls back to ipVista. Moving ipNenhum to the top
// would change what unlisted codes yield.
struct Indpag {
    using enum TpcnIndicadorPagamento;
    // The enumerators are usable unqualified here because of the using enum above, and only inside
    // this struct. Code outside has to spell out the type, as FormaPagamentoToDescricao does with
    // TpcnFormaPagamento::fpOutro.
    static constexpr LinhaTabela<TpcnIndicadorPagamento> linhas[] = {
        {ipVista, u"0"}, {ipPrazo, u"1"}, {ipOutras, u"2"}, {ipNenhum, u""}};
};

struct TpImp {
    using enum TpcnTipoImpressao;
    static constexpr LinhaTabela<TpcnTipoImpressao> linhas[] = {
        {tiSemGeracao, u"0"}, {tiRetrato, u"1"}, {tiPaisagem, u"2"}, {tiSimplificado, u"3"}, {tiNFCe, u"4"}, {tiMsgEletronica, u"5"}};
};

// Codes start at "1", so "0" has no row here, although in TpImp it does. It takes the fallback,
// teNormal, and only the ok flag tells that apart from a real "1".
struct TpEmis {
    using enum TpcnTipoEmissao;
    static constexpr LinhaTabela<TpcnTipoEmissao> linhas[] = {
        {teNormal, u"1"}, {teContingencia, u"2"}, {teSCAN, u"3"}, {teDPEC, u"4"}, {teFSDA, u"5"}, {teSVCAN, u"6"}, {teSVCRS, u"7"}, {teSVCSP, u"8"}, {teOffLine, u"9"}};
};

// With taProducao in the first row, an unlisted code yields the production environment. A caller
// that ignores ok cannot tell this from a genuine "1".
struct TpAmb {
    using enum TpcnTipoAmbiente;
    static constexpr LinhaTabela<TpcnTipoAmbiente> linhas[] = {{taProducao, u"1"}, {taHomologacao, u"2"}};
};

struct ProcEmi {
    using enum TpcnProcessoEmissao;
    static constexpr LinhaTabela<TpcnProcessoEmissao> linhas[] = {
        {peAplicativoContribuinte, u"0"}, {peAvulsaFisco, u"1"}, {peAvulsaContribuinte, u"2"}, {peContribuinteAplicativoFisco, u"3"}};
};

struct TpNF {
    using enum TpcnTipoNFe;
    static constexpr LinhaTabela<TpcnTipoNFe> linhas[] = {{tnEntrada, u"0"}, {tnSaida, u"1"}};
};

struct DestinoOperacao {
    using enum TpcnDestinoOperacao;
    static constexpr LinhaTabela<TpcnDestinoOperacao> linhas[] = {
        {doInterna, u"1"}, {doInterestadual, u"2"}, {doExterior, u"3"}};
};

struct ConsumidorFinal {
    using enum TpcnConsumidorFinal;
    static constexpr LinhaTabela<TpcnConsumidorFinal> linhas[] = {{cfNao, u"0"}, {cfConsumidorFinal, u"1"}};
};

// The codes jump from "5" to "9", so a code must be looked up and never computed from the position
// of its row: pcOutros is the seventh row but is written "9".
struct PresencaComprador {
    using enum TpcnPresencaComprador;
    static constexpr LinhaTabela<TpcnPresencaComprador> linhas[] = {
        {pcNao, u"0"}, {pcPresencial, u"1"}, {pcInternet, u"2"}, {pcTeleatendimento, u"3"}, {pcEntregaDomicilio, u"4"}, {pcPresencialForaEstabelecimento, u"5"}, {pcOutros, u"9"}};
};

// "3" to "8" have no row and fall back to inContribuinte; the value for non-contributors is
// written "9", not "3".
struct IndIEDest {
    using enum TpcnindIEDest;
    static constexpr LinhaTabela<TpcnindIEDest> linhas[] = {
        {inContribuinte, u"1"}, {inIsento, u"2"}, {inNaoContribuinte, u"9"}};
};

// The empty row comes first, so an unlisted code and an empty one both yield ECFModRefVazio. The
// ok flag is what separates the two cases.
struct ECFModRef {
    using enum TpcnECFModRef;
    static constexpr LinhaTabela<TpcnECFModRef> linhas[] = {
        {ECFModRefVazio, u""}, {ECFModRef2B, u"2B"}, {ECFModRef2C, u"2C"}, {ECFModRef2D, u"2D"}};
};

// "4", "7" and "8" are gaps in the numbering. Reading "4" gives the fallback taEmpresaEmitente, so
// the gap does not shift the later codes: taFisco stays "5".
struct TipoAutor {
    using enum TpcnTipoAutor;
    static constexpr LinhaTabela<TpcnTipoAutor> linhas[] = {
        {taEmpresaEmitente, u"1"}, {taEmpresaDestinataria, u"2"}, {taEmpresa, u"3"}, {taFisco, u"5"}, {taRFB, u"6"}, {taOutros, u"9"}};
};

struct IndOperacao {
    using enum TpcnIndOperacao;
    static constexpr LinhaTabela<TpcnIndOperacao> linhas[] = {
        {ioConsultaCSC, u"1"}, {ioNovoCSC, u"2"}, {ioRevogaCSC, u"3"}};
};

// The rows are not in numeric order: tiSim stands first and is therefore the fallback for an
// unlisted code. Sorting them by code would turn that fallback into tiNao.
struct Indicador {
    using enum TIndicador;
    static constexpr LinhaTabela<TIndicador> linhas[] = {{tiSim, u"1"}, {tiNao, u"0"}};
};

// The empty row is last on purpose of the fallback rule: an empty origin reads as oeVazio, while
// an unlisted code reads as oeNacional from the first row.
struct Orig {
    using enum TpcnOrigemMercadoria;
    static constexpr LinhaTabela<TpcnOrigemMercadoria> linhas[] = {
        {oeNacional, u"0"}, {oeEstrangeiraImportacaoDireta, u"1"}, {oeEstrangeiraAdquiridaBrasil, u"2"}, {oeNacionalConteudoImportacaoSuperior40, u"3"}, {oeNacionalProcessosBasicos, u"4"}, {oeNacionalConteudoImportacaoInferiorIgual40, u"5"}, {oeEstrangeiraImportacaoDiretaSemSimilar, u"6"}, {oeEstrangeiraAdquiridaBrasilSemSimilar, u"7"}, {oeNacionalConteudoImportacaoSuperior70, u"8"}, {oeReservadoParaUsoFuturo, u"9"}, {oeVazio, u""}};
};

// The two tables serve different lookups. Reading and writing the code use linhas, where each
// value has its own code. In grupos several values share a group: 102, 103, 300 and 400 all give
// "102" with "10d", and 202 and 203 give "202" with "10f". That makes grupos usable for writing
// only, since "102" read through it would match four rows and end at csosn400.
struct CSOSNIcms {
    using enum TpcnCSOSNIcms;
    static constexpr LinhaTabela<TpcnCSOSNIcms> linhas[] = {
        {csosnVazio, u""}, {csosn101, u"101"}, {csosn102, u"102"}, {csosn103, u"103"}, {csosn201, u"201"}, {csosn202, u"202"}, {csosn203, u"203"}, {csosn300, u"300"}, {csosn400, u"400"}, {csosn500, u"500"}, {csosn900, u"900"}};
    // Suffix of the ICMSSN group name and identifier of its fields.
    static constexpr LinhaTabela<TpcnCSOSNIcms> grupos[] = {
        {csosnVazio, u"", u""}, {csosn101, u"101", u"10c"}, {csosn102, u"102", u"10d"}, {csosn103, u"102", u"10d"}, {csosn201, u"201", u"10e"}, {csosn202, u"202", u"10f"}, {csosn203, u"202", u"10f"}, {csosn300, u"102", u"10d"}, {csosn400, u"102", u"10d"}, {csosn500, u"500", u"10g"}, {csosn900, u"900", u"10h"}};
};

// These codes do not line up with those of ModBCST, even for like-named values: dbiPauta is "1"
// here and dbisPauta is "5" there. A code from one table must not be read with the other.
struct ModBC {
    using enum TpcnDeterminacaoBaseIcms;
    static constexpr LinhaTabela<TpcnDeterminacaoBaseIcms> linhas[] = {
        {dbiMargemValorAgregado, u"0"}, {dbiPauta, u"1"}, {dbiPrecoTabelado, u"2"}, {dbiValorOperacao, u"3"}, {dbiNenhum, u""}};
};

// The rows are not sorted by code: 00, 49, 50 and 99 come first. Lookups go by matching, so the
// order affects only the fallback, ipi00, and the sequence in which the catalogue lists the rows.
struct CSTIPI {
    using enum TpcnCstIpi;
    static constexpr LinhaTabela<TpcnCstIpi> linhas[] = {
        {ipi00, u"00"}, {ipi49, u"49"}, {ipi50, u"50"}, {ipi99, u"99"}, {ipi01, u"01"}, {ipi02, u"02"}, {ipi03, u"03"}, {ipi04, u"04"}, {ipi05, u"05"}, {ipi51, u"51"}, {ipi52, u"52"}, {ipi53, u"53"}, {ipi54, u"54"}, {ipi55, u"55"}};
};

// The code set is the same 33 entries as in CSTCOFINS, but each table is tied to its own
// enumeration, so a new code has to be added to both, together with the row count asserted below.
struct CSTPIS {
    using enum TpcnCstPis;
    static constexpr LinhaTabela<TpcnCstPis> linhas[] = {
        {pis01, u"01"}, {pis02, u"02"}, {pis03, u"03"}, {pis04, u"04"}, {pis05, u"05"}, {pis06, u"06"}, {pis07, u"07"}, {pis08, u"08"}, {pis09, u"09"}, {pis49, u"49"}, {pis50, u"50"}, {pis51, u"51"}, {pis52, u"52"}, {pis53, u"53"}, {pis54, u"54"}, {pis55, u"55"}, {pis56, u"56"}, {pis60, u"60"}, {pis61, u"61"}, {pis62, u"62"}, {pis63, u"63"}, {pis64, u"64"}, {pis65, u"65"}, {pis66, u"66"}, {pis67, u"67"}, {pis70, u"70"}, {pis71, u"71"}, {pis72, u"72"}, {pis73, u"73"}, {pis74, u"74"}, {pis75, u"75"}, {pis98, u"98"}, {pis99, u"99"}};
};

// Mirrors CSTPIS row for row with its own enumeration. The shared static_assert expects 33 rows in
// each, so a row added to one table alone stops the build only until its count is raised; the
// other table needs the same attention.
struct CSTCOFINS {
    using enum TpcnCstCofins;
    static constexpr LinhaTabela<TpcnCstCofins> linhas[] = {
        {cof01, u"01"}, {cof02, u"02"}, {cof03, u"03"}, {cof04, u"04"}, {cof05, u"05"}, {cof06, u"06"}, {cof07, u"07"}, {cof08, u"08"}, {cof09, u"09"}, {cof49, u"49"}, {cof50, u"50"}, {cof51, u"51"}, {cof52, u"52"}, {cof53, u"53"}, {cof54, u"54"}, {cof55, u"55"}, {cof56, u"56"}, {cof60, u"60"}, {cof61, u"61"}, {cof62, u"62"}, {cof63, u"63"}, {cof64, u"64"}, {cof65, u"65"}, {cof66, u"66"}, {cof67, u"67"}, {cof70, u"70"}, {cof71, u"71"}, {cof72, u"72"}, {cof73, u"73"}, {cof74, u"74"}, {cof75, u"75"}, {cof98, u"98"}, {cof99, u"99"}};
};

// Empty and "0" are different answers: empty reads as ispNenhum, "0" as an explicit
// ispPISSTNaoCompoe. Because the empty row is first, an unlisted code also ends at ispNenhum
// rather than at one of the two explicit answers.
struct IndSomaPISST {
    using enum TIndSomaPISST;
    static constexpr LinhaTabela<TIndSomaPISST> linhas[] = {
        {ispNenhum, u""}, {ispPISSTNaoCompoe, u"0"}, {ispPISSTCompoe, u"1"}};
};

// Keeps the same three-way distinction as IndSomaPISST, with the empty row first for the same
// fallback.
struct IndSomaCOFINSST {
    using enum TIndSomaCOFINSST;
    static constexpr LinhaTabela<TIndSomaCOFINSST> linhas[] = {
        {iscNenhum, u""}, {iscCOFINSSTNaoCompoe, u"0"}, {iscCOFINSSTCompoe, u"1"}};
};

// The third column is the text that indProcToDescrStr returns; the code column is what goes
// through the codec pair. Code "9" follows "3", so the codes are not row positions.
struct IndProc {
    using enum TpcnIndicadorProcesso;
    static constexpr LinhaTabela<TpcnIndicadorProcesso> linhas[] = {
        {ipSEFAZ, u"0", u"SEFAZ"}, {ipJusticaFederal, u"1", u"JUSTIÇA FEDERAL"}, {ipJusticaEstadual, u"2", u"JUSTIÇA ESTADUAL"}, {ipSecexRFB, u"3", u"SECEX / RFB"}, {ipOutros, u"9", u"OUTROS"}};
};

// Codes are letters, with the empty row first: an unlisted letter therefore yields
// ISSQNcSitTribVazio and not one of the real tax situations.
struct ISSQNcSitTrib {
    using enum TpcnISSQNcSitTrib;
    static constexpr LinhaTabela<TpcnISSQNcSitTrib> linhas[] = {
        {ISSQNcSitTribVazio, u""}, {ISSQNcSitTribNORMAL, u"N"}, {ISSQNcSitTribRETIDA, u"R"}, {ISSQNcSitTribSUBSTITUTA, u"S"}, {ISSQNcSitTribISENTA, u"I"}};
};

struct IndISS {
    using enum TpcnindISS;
    static constexpr LinhaTabela<TpcnindISS> linhas[] = {
        {iiExigivel, u"1"}, {iiNaoIncidencia, u"2"}, {iiIsencao, u"3"}, {iiExportacao, u"4"}, {iiImunidade, u"5"}, {iiExigSuspDecisaoJudicial, u"6"}, {iiExigSuspProcessoAdm, u"7"}};
};

// "No" is written "2" here, while Indicador writes it "0" and IndRatISSQN writes it "N". A "0" has
// no row in this table and falls back to iiSim, so the yes/no tables cannot stand in for each
// other.
struct IndIncentivo {
    using enum TpcnindIncentivo;
    static constexpr LinhaTabela<TpcnindIncentivo> linhas[] = {{iiSim, u"1"}, {iiNao, u"2"}};
};

// Uses letters where the neighbouring yes/no tables use digits; "1" has no row here and takes the
// fallback irSim.
struct IndRatISSQN {
    using enum TpcnindRatISSQN;
    static constexpr LinhaTabela<TpcnindRatISSQN> linhas[] = {{irSim, u"S"}, {irNao, u"N"}};
};

struct IndRegra {
    using enum TpcnindRegra;
    static constexpr LinhaTabela<TpcnindRegra> linhas[] = {{irArredondamento, u"A"}, {irTruncamento, u"T"}};
};

// Codes are text, so the leading zero is part of them, and the numbering has gaps, for example
// between "05" and "10". The third column supplies the description, except that
// FormaPagamentoToDescricao may replace the one of fpOutro by the text it is handed.
struct FormaPagamento {
    using enum TpcnFormaPagamento;
    static constexpr LinhaTabela<TpcnFormaPagamento> linhas[] = {
        {fpDinheiro, u"01", u"Dinheiro"},
        {fpCheque, u"02", u"Cheque"},
        {fpCartaoCredito, u"03", u"Cartão de Crédito"},
        {fpCartaoDebito, u"04", u"Cartão de Débito"},
        {fpCreditoLoja, u"05", u"Crédito Loja"},
        {fpValeAlimentacao, u"10", u"Vale Alimentação"},
        {fpValeRefeicao, u"11", u"Vale Refeição"},
        {fpValePresente, u"12", u"Vale Presente"},
        {fpValeCombustivel, u"13", u"Vale Combustível"},
        {fpDuplicataMercantil, u"14", u"Duplicata Mercantil"},
        {fpBoletoBancario, u"15", u"Boleto Bancário"},
        {fpDepositoBancario, u"16", u"Deposito Bancário"},
        {fpPagamentoInstantaneo, u"17", u"Pagamento Instantâneo (PIX)"},
        {fpTransfBancario, u"18", u"Transferência Bancária"},
        {fpProgramaFidelidade, u"19", u"Programa Fidelidade"},
        {fpSemPagamento, u"90", u"Sem Pagamento"},
        {fpRegimeEspecial, u"98", u"Regime Especial NFF"},
        {fpOutro, u"99", u"Outro"}};
};

// The empty row is first, so both an absent and an unlisted code end at tiNaoInformado, and
// neither is taken for an integrated payment.
struct TpIntegra {
    using enum TtpIntegra;
    static constexpr LinhaTabela<TtpIntegra> linhas[] = {
        {tiNaoInformado, u""}, {tiPagIntegrado, u"1"}, {tiPagNaoIntegrado, u"2"}};
};

// Overlaps FormaPagamento but is not a copy: it has no rows for "14" and "98", and some
// descriptions differ, such as "Outros" against "Outro" for "99". Merging the two would change the
// printed text and the set of accepted codes.
struct CodigoMP {
    using enum TpcnCodigoMP;
    static constexpr LinhaTabela<TpcnCodigoMP> linhas[] = {
        {mpDinheiro, u"01", u"Dinheiro"},
        {mpCheque, u"02", u"Cheque"},
        {mpCartaodeCredito, u"03", u"Cartão de Crédito"},
        {mpCartaodeDebito, u"04", u"Cartão de Débito"},
        {mpCreditoLoja, u"05", u"Crédito Loja"},
        {mpValeAlimentacao, u"10", u"Vale Alimentação"},
        {mpValeRefeicao, u"11", u"Vale Refeição"},
        {mpValePresente, u"12", u"Vale Presente"},
        {mpValeCombustivel, u"13", u"Vale Combustível"},
        {mpBoletoBancario, u"15", u"Boleto Bancário"},
        {mpDepositoBancario, u"16", u"Depósito Bancário"},
        {mpPagamentoInstantaneo, u"17", u"Pagamento Instantâneo"},
        {mpTransfBancario, u"18", u"Transferência Bancária"},
        {mpProgramaFidelidade, u"19", u"Programa de Fidelidade"},
        {mpSemPagamento, u"90", u"Sem Pagamento"},
        {mpOutros, u"99", u"Outros"}};
};

// Codes are not padded: the first nine have one character and "10" to "13" have two. This differs
// from tables such as TpRodado, where "01" carries its zero.
struct TipoViaTransp {
    using enum TpcnTipoViaTransp;
    static constexpr LinhaTabela<TpcnTipoViaTransp> linhas[] = {
        {tvMaritima, u"1"}, {tvFluvial, u"2"}, {tvLacustre, u"3"}, {tvAerea, u"4"}, {tvPostal, u"5"}, {tvFerroviaria, u"6"}, {tvRodoviaria, u"7"}, {tvConduto, u"8"}, {tvMeiosProprios, u"9"}, {tvEntradaSaidaFicta, u"10"}, {tvCourier, u"11"}, {tvEmMaos, u"12"}, {tvPorReboque, u"13"}};
};

struct TipoIntermedio {
    using enum TpcnTipoIntermedio;
    static constexpr LinhaTabela<TpcnTipoIntermedio> linhas[] = {
        {tiContaPropria, u"1"}, {tiContaOrdem, u"2"}, {tiEncomenda, u"3"}};
};

// The "not applicable" row is first and has a real code, "00", so it doubles as the fallback for
// unlisted codes, and an empty string has no row of its own.
struct TpRodado {
    using enum TpcteTipoRodado;
    static constexpr LinhaTabela<TpcteTipoRodado> linhas[] = {
        {trNaoAplicavel, u"00"}, {trTruck, u"01"}, {trToco, u"02"}, {trCavaloMecanico, u"03"}, {trVAN, u"04"}, {trUtilitario, u"05"}, {trOutros, u"06"}};
};

struct TpCarroceria {
    using enum TpcteTipoCarroceria;
    static constexpr LinhaTabela<TpcteTipoCarroceria> linhas[] = {
        {tcNaoAplicavel, u"00"}, {tcAberta, u"01"}, {tcFechada, u"02"}, {tcGraneleira, u"03"}, {tcPortaContainer, u"04"}, {tcSider, u"05"}};
};

// Only two models have rows, "01" and "04". Any other model number falls back to moNF011AAvulsa,
// so ok has to be checked before the value is used.
struct ModeloNF {
    using enum TpcteModeloNF;
    static constexpr LinhaTabela<TpcteModeloNF> linhas[] = {{moNF011AAvulsa, u"01"}, {moNFProdutor, u"04"}};
};

struct UnidTransp {
    using enum TpcnUnidTransp;
    static constexpr LinhaTabela<TpcnUnidTransp> linhas[] = {
        {utRodoTracao, u"1"}, {utRodoReboque, u"2"}, {utNavio, u"3"}, {utBalsa, u"4"}, {utAeronave, u"5"}, {utVagao, u"6"}, {utOutros, u"7"}};
};

struct UnidCarga {
    using enum TpcnUnidCarga;
    static constexpr LinhaTabela<TpcnUnidCarga> linhas[] = {
        {ucContainer, u"1"}, {ucULD, u"2"}, {ucPallet, u"3"}, {ucOutros, u"4"}};
};

// Numbering starts at "0", unlike UnidTransp and UnidCarga just above, which start at "1". The
// third row is therefore "2", not "3".
struct TpProp {
    using enum TpcteProp;
    static constexpr LinhaTabela<TpcteProp> linhas[] = {
        {tpTACAgregado, u"0"}, {tpTACIndependente, u"1"}, {tpOutros, u"2"}};
};

// The third column holds the short unit text, which is not always the enumerator's name: uUNIDADE
// gives "UND" and uLITROS gives "LT". UnidMedToDescricaoStr reads it with its own loop.
struct UnidMed {
    using enum TUnidMed;
    static constexpr LinhaTabela<TUnidMed> linhas[] = {
        {uM3, u"00", u"M3"}, {uKG, u"01", u"KG"}, {uTON, u"02", u"TON"}, {uUNIDADE, u"03", u"UND"}, {uLITROS, u"04", u"LT"}, {uMMBTU, u"05", u"MMBTU"}};
};

// The third column is the upper-case name that TpModalToStrText returns. The code column keeps its
// leading zero, so the road mode is "01".
struct TpModal {
    using enum TpcteModal;
    static constexpr LinhaTabela<TpcteModal> linhas[] = {
        {mdRodoviario, u"01", u"RODOVIÁRIO"}, {mdAereo, u"02", u"AÉREO"}, {mdAquaviario, u"03", u"AQUAVIÁRIO"}, {mdFerroviario, u"04", u"FERROVIÁRIO"}, {mdDutoviario, u"05", u"DUTOVIÁRIO"}, {mdMultimodal, u"06", u"MULTIMODAL"}};
};

struct TpNavegacao {
    using enum TTipoNavegacao;
    static constexpr LinhaTabela<TTipoNavegacao> linhas[] = {{tnInterior, u"0"}, {tnCabotagem, u"1"}};
};

// The first row is itNaoSomaTotalNFe, so an unlisted code yields the value that leaves the item
// out of the total.
struct IndTot {
    using enum TpcnIndicadorTotal;
    static constexpr LinhaTabela<TpcnIndicadorTotal> linhas[] = {
        {itNaoSomaTotalNFe, u"0"}, {itSomaTotalNFe, u"1"}};
};

// One value has two rows, and their order carries the meaning. Reading "" or "3" gives
// crtRegimeNormal; writing it matches both rows and the last one wins, giving "3". Swapping the
// two would write an empty code instead.
struct CRT {
    using enum TpcnCRT;
    // An empty regime reads as the normal one; the normal regime is always written "3".
    static constexpr LinhaTabela<TpcnCRT> linhas[] = {
        {crtRegimeNormal, u""}, {crtSimplesNacional, u"1"}, {crtSimplesExcessoReceita, u"2"}, {crtRegimeNormal, u"3"}};
};

// RTRegimeNormal has two codes. Both "0" and "3" read as it, and writing takes the last matching
// row, so a document read with "0" is written back with "3". "2" has no row and falls back to
// RTRegimeNormal.
struct RegTrib {
    using enum TpcnRegTrib;
    static constexpr LinhaTabela<TpcnRegTrib> linhas[] = {
        {RTRegimeNormal, u"0"}, {RTSimplesNacional, u"1"}, {RTRegimeNormal, u"3"}};
};

// The "none" value is written "0" rather than left empty. An empty string has no row and reaches
// RTISSNenhum only through the fallback.
struct RegTribISSQN {
    using enum TpcnRegTribISSQN;
    static constexpr LinhaTabela<TpcnRegTribISSQN> linhas[] = {
        {RTISSNenhum, u"0"}, {RTISSMicroempresaMunicipal, u"1"}, {RTISSEstimativa, u"2"}, {RTISSSociedadeProfissionais, u"3"}, {RTISSCooperativa, u"4"}, {RTISSMEI, u"5"}, {RTISSMEEPP, u"6"}};
};

// The empty row is last, so an empty code reads as dbisNaoInformado, but an unlisted one falls
// back to dbisPrecoTabelado.
struct ModBCST {
    using enum TpcnDeterminacaoBaseIcmsST;
    static constexpr LinhaTabela<TpcnDeterminacaoBaseIcmsST> linhas[] = {
        {dbisPrecoTabelado, u"0"}, {dbisListaNegativa, u"1"}, {dbisListaPositiva, u"2"}, {dbisListaNeutra, u"3"}, {dbisMargemValorAgregado, u"4"}, {dbisPauta, u"5"}, {dbisValordaOperacao, u"6"}, {dbisNaoInformado, u""}};
};

// The numbering has gaps after "12" and after "16". A code inside a gap, such as "13", falls back
// to mdiTaxi, a real reason; only an empty code gives mdiNaoInformado. Checking ok is what keeps
// the two apart.
struct MotDesICMS {
    using enum TpcnMotivoDesoneracaoICMS;
    static constexpr LinhaTabela<TpcnMotivoDesoneracaoICMS> linhas[] = {
        {mdiTaxi, u"1"}, {mdiDeficienteFisico, u"2"}, {mdiProdutorAgropecuario, u"3"}, {mdiFrotistaLocadora, u"4"}, {mdiDiplomaticoConsular, u"5"}, {mdiAmazoniaLivreComercio, u"6"}, {mdiSuframa, u"7"}, {mdiVendaOrgaosPublicos, u"8"}, {mdiOutros, u"9"}, {mdiDeficienteCondutor, u"10"}, {mdiDeficienteNaoCondutor, u"11"}, {mdiOrgaoFomento, u"12"}, {mdiOlimpiadaRio2016, u"16"}, {mdiSolicitadoFisco, u"90"}, {mdiNaoInformado, u""}};
};

// The last row has an empty code and an empty description, so a card brand that was not given
// prints as nothing. Unlisted codes do not reach it: they fall back to the first row, bcVisa.
struct BandeiraCartao {
    using enum TpcnBandeiraCartao;
    static constexpr LinhaTabela<TpcnBandeiraCartao> linhas[] = {
        {bcVisa, u"01", u"Visa"},
        {bcMasterCard, u"02", u"MasterCard"},
        {bcAmericanExpress, u"03", u"AmericanExpress"},
        {bcSorocred, u"04", u"Sorocred"},
        {bcDinersClub, u"05", u"Diners Club"},
        {bcElo, u"06", u"Elo"},
        {bcHipercard, u"07", u"Hipercard"},
        {bcAura, u"08", u"Aura"},
        {bcCabal, u"09", u"Cabal"},
        {bcAlelo, u"10", u"Alelo"},
        {bcBanesCard, u"11", u"BanesCard"},
        {bcCalCard, u"12", u"CalCard"},
        {bcCredz, u"13", u"Credz"},
        {bcDiscover, u"14", u"Discover"},
        {bcGoodCard, u"15", u"GoodCard"},
        {bcGreenCard, u"16", u"GreenCard"},
        {bcHiper, u"17", u"Hiper"},
        {bcJcB, u"18", u"JcB"},
        {bcMais, u"19", u"Mais"},
        {bcMaxVan, u"20", u"MaxVan"},
        {bcPolicard, u"21", u"Policard"},
        {bcRedeCompras, u"22", u"RedeCompras"},
        {bcSodexo, u"23", u"Sodexo"},
        {bcValeCard, u"24", u"ValeCard"},
        {bcVerocheque, u"25", u"Verocheque"},
        {bcVR, u"26", u"VR"},
        {bcTicket, u"27", u"Ticket"},
        {bcOutros, u"99", u"Outros"},
        {bcNaoInformado, u"", u""}};
};

// Writing and reading need separate tables because the written codes are not unique. "90" is
// written for cst90, cstICMSOutraUF and cstPart90; read through escrita, last match would always
// give cstPart90. In leitura "90" is cst90 alone, and the variants use "91" and "90part". The
// round trip is thus lossy: cstPart10 is written "10", which reads back as cst10. A new value
// needs a row in both tables, plus one in posicao if it has a group.
struct CSTICMS {
    using enum TpcnCSTIcms;
    // Writing direction: the situation code of the layout, with the printed description.
    static constexpr LinhaTabela<TpcnCSTIcms> escrita[] = {
        {cstVazio, u"", u"VAZIO"},
        {cst00, u"00", u"00 - TRIBUTAÇÃO NORMAL DO ICMS"},
        {cst10, u"10", u"10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
        {cst20, u"20", u"20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS"},
        {cst30, u"30", u"30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
        {cst40, u"40", u"40 - ICMS ISENÇÃO"},
        {cst41, u"41", u"41 - ICMS NÃO TRIBUTADO"},
        {cst45, u"45", u"45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO"},
        {cst50, u"50", u"50 - ICMS SUSPENSÃO"},
        {cst51, u"51", u"51 - ICMS DIFERIDO"},
        {cst60, u"60", u"60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA"},
        {cst70, u"70", u"70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA"},
        {cst80, u"80", u"80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"},
        {cst81, u"81", u"81 - ICMS DEVIDO À OUTRA UF"},
        {cst90, u"90", u"90 - ICMS OUTROS"},
        {cstICMSOutraUF, u"90", u"90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"},
        {cstICMSSN, u"SN", u"90 - SIMPLES NACIONAL"},
        {cstPart10, u"10", u"10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA"},
        {cstPart90, u"90", u"90 - OUTROS - PARTILHA"},
        {cstRep41, u"41", u"41 - NÃO TRIBUTADO - REPASSE"},
        {cstRep60, u"60", u"60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE"},
        {cst02, u"02", u"02 - Tributação monofásica própria sobre combustíveis"},
        {cst15, u"15", u"15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis"},
        {cst53, u"53", u"53 - Tributação monofásica sobre combustíveis com recolhimento diferido"},
        {cst61, u"61", u"61 - Tributação monofásica sobre combustíveis cobrada anteriormente"}};

    // Reading direction: the variants that share a written code have codes of their own.
    static constexpr LinhaTabela<TpcnCSTIcms> leitura[] = {
        {cstVazio, u""}, {cst00, u"00"}, {cst10, u"10"}, {cst20, u"20"}, {cst30, u"30"}, {cst40, u"40"}, {cst41, u"41"}, {cst45, u"45"}, {cst50, u"50"}, {cst51, u"51"}, {cst60, u"60"}, {cst70, u"70"}, {cst80, u"80"}, {cst81, u"81"}, {cst90, u"90"}, {cstICMSOutraUF, u"91"}, {cstICMSSN, u"SN"}, {cstPart10, u"10part"}, {cstPart90, u"90part"}, {cstRep41, u"41rep"}, {cstRep60, u"60rep"}, {cst02, u"02"}, {cst15, u"15"}, {cst53, u"53"}, {cst61, u"61"}};

    // Position identifier of the ICMS group in the NF-e layout; the situations without a group of
    // their own have no row.
    static constexpr LinhaTabela<TpcnCSTIcms> posicao[] = {
        {cst00, u"02"}, {cst10, u"03"}, {cst20, u"04"}, {cst30, u"05"}, {cst40, u"06"}, {cst41, u"06"}, {cst50, u"06"}, {cst51, u"07"}, {cst60, u"08"}, {cst70, u"09"}, {cst80, u"10"}, {cst81, u"11"}, {cst90, u"12"}, {cstPart10, u"10a"}, {cstPart90, u"10a"}, {cstRep41, u"10b"}, {cstRep60, u"10b"}, {cst02, u"13"}, {cst15, u"14"}, {cst53, u"15"}, {cst61, u"16"}};
};

// Both directions must list the same number of situations, so a value added to one table only
// breaks the build. Raise both counts together when adding a row to each.
static_assert(std::size(CSTICMS::escrita) == 25 && std::size(CSTICMS::leitura) == 25);
// 21 is the 25 situations less the four without a position: cstVazio, cst45, cstICMSOutraUF and
// cstICMSSN.
static_assert(std::size(CSTICMS::posicao) == 21);
static_assert(std::size(CSTPIS::linhas) == 33 && std::size(CSTCOFINS::linhas) == 33);
// 28 brands with a code, "01" to "27" and "99", plus the empty row for a brand not given.
static_assert(std::size(BandeiraCartao::linhas) == 29);

} // namespace

// Produces the two conversion functions of one codec from its table arguments. With the Indpag
// entry it yields IndpagToStr, which searches tabEscrita, and StrToIndpag, which searches
// tabLeitura and reports through ok whether the code was found. The writing table comes before the
// reading table; swapping them matters where they differ, as for CSTICMS.
#define QUOREL_CODEC(Enum, ParaTexto, DeTexto, tabEscrita, tabLeitura)  \
    QString ParaTexto(Enum t) { return EnumeradoToStr(t, tabEscrita); } \
    Enum DeTexto(bool& ok, const QString& s) { return StrToEnumerado(ok, s, tabLeitura); }

// One list drives both the routines and the catalogue, so no codec can be left out of either.
#define QUOREL_CODECS(X)                                                                               \
    X(TpcnIndicadorPagamento, IndpagToStr, StrToIndpag, Indpag::linhas, Indpag::linhas)                \
    X(TpcnTipoImpressao, TpImpToStr, StrToTpImp, TpImp::linhas, TpImp::linhas)                         \
    X(TpcnTipoEmissao, TpEmisToStr, StrToTpEmis, TpEmis::linhas, TpEmis::linhas)                       \
    X(TpcnTipoAmbiente, TpAmbToStr, StrToTpAmb, TpAmb::linhas, TpAmb::linhas)                          \
    X(TpcnProcessoEmissao, procEmiToStr, StrToprocEmi, ProcEmi::linhas, ProcEmi::linhas)               \
    X(TpcnTipoNFe, tpNFToStr, StrToTpNF, TpNF::linhas, TpNF::linhas)                                   \
    X(TpcnDestinoOperacao, DestinoOperacaoToStr, StrToDestinoOperacao, DestinoOperacao::linhas,        \
      DestinoOperacao::linhas)                                                                         \
    X(TpcnConsumidorFinal, ConsumidorFinalToStr, StrToConsumidorFinal, ConsumidorFinal::linhas,        \
      ConsumidorFinal::linhas)                                                                         \
    X(TpcnPresencaComprador, PresencaCompradorToStr, StrToPresencaComprador,                           \
      PresencaComprador::linhas, PresencaComprador::linhas)                                            \
    X(TpcnindIEDest, indIEDestToStr, StrToindIEDest, IndIEDest::linhas, IndIEDest::linhas)             \
    X(TpcnECFModRef, ECFModRefToStr, StrToECFModRef, ECFModRef::linhas, ECFModRef::linhas)             \
    X(TpcnTipoAutor, TipoAutorToStr, StrToTipoAutor, TipoAutor::linhas, TipoAutor::linhas)             \
    X(TpcnIndOperacao, IndOperacaoToStr, StrToIndOperacao, IndOperacao::linhas, IndOperacao::linhas)   \
    X(TIndicador, TIndicadorToStr, StrToTIndicador, Indicador::linhas, Indicador::linhas)              \
    X(TpcnOrigemMercadoria, OrigToStr, StrToOrig, Orig::linhas, Orig::linhas)                          \
    X(TpcnCSOSNIcms, CSOSNIcmsToStr, StrToCSOSNIcms, CSOSNIcms::linhas, CSOSNIcms::linhas)             \
    X(TpcnDeterminacaoBaseIcms, modBCToStr, StrTomodBC, ModBC::linhas, ModBC::linhas)                  \
    X(TpcnCstIpi, CSTIPIToStr, StrToCSTIPI, CSTIPI::linhas, CSTIPI::linhas)                            \
    X(TpcnCstPis, CSTPISToStr, StrToCSTPIS, CSTPIS::linhas, CSTPIS::linhas)                            \
    X(TpcnCstCofins, CSTCOFINSToStr, StrToCSTCOFINS, CSTCOFINS::linhas, CSTCOFINS::linhas)             \
    X(TIndSomaPISST, indSomaPISSTToStr, StrToindSomaPISST, IndSomaPISST::linhas, IndSomaPISST::linhas) \
    X(TIndSomaCOFINSST, indSomaCOFINSSTToStr, StrToindSomaCOFINSST, IndSomaCOFINSST::linhas,           \
      IndSomaCOFINSST::linhas)                                                                         \
    X(TpcnIndicadorProcesso, indProcToStr, StrToindProc, IndProc::linhas, IndProc::linhas)             \
    X(TpcnISSQNcSitTrib, ISSQNcSitTribToStr, StrToISSQNcSitTrib, ISSQNcSitTrib::linhas,                \
      ISSQNcSitTrib::linhas)                                                                           \
    X(TpcnindISS, indISSToStr, StrToindISS, IndISS::linhas, IndISS::linhas)                            \
    X(TpcnindIncentivo, indIncentivoToStr, StrToindIncentivo, IndIncentivo::linhas,                    \
      IndIncentivo::linhas)                                                                            \
    X(TpcnindRatISSQN, indRatISSQNToStr, StrToindRatISSQN, IndRatISSQN::linhas, IndRatISSQN::linhas)   \
    X(TpcnindRegra, indRegraToStr, StrToindRegra, IndRegra::linhas, IndRegra::linhas)                  \
    X(TpcnFormaPagamento, FormaPagamentoToStr, StrToFormaPagamento, FormaPagamento::linhas,            \
      FormaPagamento::linhas)                                                                          \
    X(TtpIntegra, tpIntegraToStr, StrTotpIntegra, TpIntegra::linhas, TpIntegra::linhas)                \
    X(TpcnCodigoMP, CodigoMPToStr, StrToCodigoMP, CodigoMP::linhas, CodigoMP::linhas)                  \
    X(TpcnTipoViaTransp, TipoViaTranspToStr, StrToTipoViaTransp, TipoViaTransp::linhas,                \
      TipoViaTransp::linhas)                                                                           \
    X(TpcnTipoIntermedio, TipoIntermedioToStr, StrToTipoIntermedio, TipoIntermedio::linhas,            \
      TipoIntermedio::linhas)                                                                          \
    X(TpcteTipoRodado, TpRodadoToStr, StrToTpRodado, TpRodado::linhas, TpRodado::linhas)               \
    X(TpcteTipoCarroceria, TpCarroceriaToStr, StrToTpCarroceria, TpCarroceria::linhas,                 \
      TpCarroceria::linhas)                                                                            \
    X(TpcteModeloNF, ModeloNFToStr, StrToModeloNF, ModeloNF::linhas, ModeloNF::linhas)                 \
    X(TpcnUnidTransp, UnidTranspToStr, StrToUnidTransp, UnidTransp::linhas, UnidTransp::linhas)        \
    X(TpcnUnidCarga, UnidCargaToStr, StrToUnidCarga, UnidCarga::linhas, UnidCarga::linhas)             \
    X(TpcteProp, TpPropToStr, StrToTpProp, TpProp::linhas, TpProp::linhas)                             \
    X(TUnidMed, UnidMedToStr, StrToUnidMed, UnidMed::linhas, UnidMed::linhas)                          \
    X(TpcteModal, TpModalToStr, StrToTpModal, TpModal::linhas, TpModal::linhas)                        \
    X(TTipoNavegacao, TpNavegacaoToStr, StrToTpNavegacao, TpNavegacao::linhas, TpNavegacao::linhas)    \
    X(TpcnIndicadorTotal, indTotToStr, StrToindTot, IndTot::linhas, IndTot::linhas)                    \
    X(TpcnCRT, CRTToStr, StrToCRT, CRT::linhas, CRT::linhas)                                           \
    X(TpcnRegTrib, RegTribToStr, StrToRegTrib, RegTrib::linhas, RegTrib::linhas)                       \
    X(TpcnRegTribISSQN, RegTribISSQNToStr, StrToRegTribISSQN, RegTribISSQN::linhas,                    \
      RegTribISSQN::linhas)                                                                            \
    X(TpcnDeterminacaoBaseIcmsST, modBCSTToStr, StrTomodBCST, ModBCST::linhas, ModBCST::linhas)        \
    X(TpcnMotivoDesoneracaoICMS, motDesICMSToStr, StrTomotDesICMS, MotDesICMS::linhas,                 \
      MotDesICMS::linhas)                                                                              \
    X(TpcnBandeiraCartao, BandeiraCartaoToStr, StrToBandeiraCartao, BandeiraCartao::linhas,            \
      BandeiraCartao::linhas)                                                                          \
    X(TpcnCSTIcms, CSTICMSToStr, StrToCSTICMS, CSTICMS::escrita, CSTICMS::leitura)

// Expanded outside the unnamed namespace, so the generated functions have external linkage while
// the tables stay private to this translation unit. Of the entries, only the CSTICMS one passes
// different tables for the two directions.
QUOREL_CODECS(QUOREL_CODEC)

QString CSTICMSToStrTagPos(TpcnCSTIcms t) { return EnumeradoToStr(t, CSTICMS::posicao); }
// Takes the text from escrita, because the rows of posicao carry no description. The text has its
// own number, which may differ from the written code: cstICMSSN is written "SN" but described as
// "90 - SIMPLES NACIONAL".
QString CSTICMSToStrTagPosText(TpcnCSTIcms t) { return EnumeradoToDescricao(t, CSTICMS::escrita); }
// Returns the suffix of the shared group, not the code itself: csosn400 gives "102", whereas
// CSOSNIcmsToStr gives "400".
QString CSOSNToStrTagPos(TpcnCSOSNIcms t) { return EnumeradoToStr(t, CSOSNIcms::grupos); }
// In grupos the description column holds the field identifier, which is why a description lookup
// is used here: csosn400 gives "10d" and csosn500 gives "10g".
QString CSOSNToStrID(TpcnCSOSNIcms t) { return EnumeradoToDescricao(t, CSOSNIcms::grupos); }

QString indProcToDescrStr(TpcnIndicadorProcesso t) { return EnumeradoToDescricao(t, IndProc::linhas); }

// Searches by hand instead of using EnumeradoToDescricao so that a value without a row gets a
// visible text of its own.
QString UnidMedToDescricaoStr(TUnidMed t)
{
    // Returns at the first match, unlike the last-match rule of the tables. The result is the same
    // here because each unit has a single row; a second row for a unit would make the two rules
    // disagree.
    for (const auto& linha : UnidMed::linhas) {
        if (linha.valor == t)
            return linha.descricao.toString();
    }
    // Reached for a value outside the table, for instance an integer cast to TUnidMed.
    return QStringLiteral("NÃO DEFINIDO");
}

QString TpModalToStrText(TpcteModal t) { return EnumeradoToDescricao(t, TpModal::linhas); }

// xPag counts only for fpOutro. For fpDinheiro with xPag "abc" the result is still "Dinheiro".
QString FormaPagamentoToDescricao(TpcnFormaPagamento t, const QString& xPag)
{
    // "Other" means carries its own description in the document when the issuer typed one.
    if (t == TpcnFormaPagamento::fpOutro && !xPag.isEmpty())
        return xPag;
    // fpOutro with an empty xPag also arrives here and gets the table text "Outro", so the
    // description is not left blank.
    return EnumeradoToDescricao(t, FormaPagamento::linhas);
}

QString CodigoMPToDescricao(TpcnCodigoMP t) { return EnumeradoToDescricao(t, CodigoMP::linhas); }
// bcNaoInformado gives an empty string, since its row has an empty description.
QString BandeiraCartaoToDescStr(TpcnBandeiraCartao t) { return EnumeradoToDescricao(t, BandeiraCartao::linhas); }

namespace {

// Turns a table into pairs of integer and text, so tables of different enumerations fit one list
// type. Callers name E explicitly, since it cannot be deduced when an array has to be converted to
// TabelaCodigos<E>.
template <typename E>
QList<QPair<int, QString>> linhasPorOrdinal(TabelaCodigos<E> tabela)
{
    QList<QPair<int, QString>> linhas;
    // The cast is there because Qt containers count in the signed qsizetype.
    linhas.reserve(static_cast<qsizetype>(tabela.size()));
    // Copies every row in table order, repeated values included. CRT therefore yields the ordinal
    // of crtRegimeNormal twice, with "" and with "3", and a reader of the catalogue can still
    // apply the last-match and first-row rules.
    for (const auto& linha : tabela)
        linhas.append({static_cast<int>(linha.valor), linha.codigo.toString()});
    return linhas;
}

// The conversion function is a template argument, so each codec gets its own instance with the
// same plain signature, QString(int). That lets the catalogue hold ordinary function pointers with
// no captured state.
template <typename E, QString (*ParaTexto)(E)>
QString paraTextoPorOrdinal(int ordinal)
{
    // The cast checks no range; an ordinal without a row is passed on, and the result is whatever
    // ParaTexto gives for an unmatched value.
    return ParaTexto(static_cast<E>(ordinal));
}

// Counterpart of paraTextoPorOrdinal: hides the enumeration behind an int and hands ok through
// untouched.
template <typename E, E (*DeTexto)(bool&, const QString&)>
int deTextoPorOrdinal(bool& ok, const QString& s)
{
    // When ok comes back false the ordinal is still that of a real value, the fallback row, so it
    // must not be used as an error mark.
    return static_cast<int>(DeTexto(ok, s));
}

// Takes the same five parameters as QUOREL_CODEC so that QUOREL_CODECS can apply either. It
// appends to a variable that must be called catalogo at the point of expansion. The # operator
// turns the function name into the entry's key, such as "IndpagToStr". The initialisers follow the
// field order of DescritorCodec.
#define QUOREL_DESCREVER_CODEC(Enum, ParaTexto, DeTexto, tabEscrita, tabLeitura) \
    catalogo.append(DescritorCodec {QStringLiteral(#ParaTexto),                  \
                                    linhasPorOrdinal<Enum>(tabEscrita),          \
                                    linhasPorOrdinal<Enum>(tabLeitura),          \
                                    &paraTextoPorOrdinal<Enum, &ParaTexto>,      \
                                    &deTextoPorOrdinal<Enum, &DeTexto>});

QList<DescritorCodec> montarCatalogo()
{
    QList<DescritorCodec> catalogo;
    // Expands to one append per codec, in list order, so the entries run from IndpagToStr to
    // CSTICMSToStr.
    QUOREL_CODECS(QUOREL_DESCREVER_CODEC)
    return catalogo;
}

} // namespace

// Hands out a reference to one shared list, so callers must not expect a fresh copy and cannot
// modify it.
const QList<DescritorCodec>& CatalogoCodecs()
{
    // Built on the first call only. Initialisation of a local static is thread-safe in C++, so
    // concurrent first calls still build it once.
    static const QList<DescritorCodec> catalogo = montarCatalogo();
    return catalogo;
}

} // namespace quorel
