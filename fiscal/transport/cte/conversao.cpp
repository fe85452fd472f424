/*
 * Converts the CT-e enumerations to their codes and back by looking them up in constant tables,
 * one row per value. The QUOREL_CODEC_CTE macro makes a writer and a reader over one table, and
 * the printed texts come from a third column that some of those tables carry. Schema names,
 * version numbers and model prefixes do not use the tables; they come from switches, comparisons
 * and an array indexed by ordinal. The event codes are only read here, and their reader is handed
 * to the core while the program starts, before main runs.
 */
#include "fiscal/transport/cte/conversao.h"

#include "fiscal/core/xml/conversao.h"

namespace quorel::cte {

namespace {

// A row holds the enumeration value, its code and, in some tables, a printed text. Row order
// matters in one respect: the first row is what a reader returns for an unknown code, so a new row
// belongs after it.
template <typename E>
using L = LinhaTabela<E>;

using enum TLayOutCTe;
using enum TSchemaCTe;
using enum TModeloCTe;
using enum TVersaoCTe;
using enum TpcteFormaPagamento;
using enum TpcteTipoCTe;
using enum TpcteTipoServico;
using enum TpcteRetira;
using enum TpcteLotacao;
using enum TpcteDirecao;
using enum TpcteTipoTrafego;
using enum TpcteTipoDataPeriodo;
using enum TpcteTipoHorarioIntervalo;
using enum TpcteTipoDocumento;
using enum TpcteTipoDocumentoAnterior;
using enum TpcteTipoPropriedade;
using enum TpcnindNegociavel;
using enum TpcteTipoVeiculo;
using enum TpcteRspSeg;
using enum TEspecie;
using enum TpInfManu;
using enum TpUniMed;
using enum TtpFretamento;
using enum TtpComp;
using enum TtpNumerario;
using enum TCRT;

// An unknown code such as "7" reads as fpPago with ok false, so a caller that ignores ok would
// take the freight as paid.
constexpr L<TpcteFormaPagamento> kForPag[] = {{fpPago, u"0", u"PAGO"}, {fpAPagar, u"1", u"A PAGAR"}, {fpOutros, u"2", u"OUTROS"}};
// The third column is the wording returned by tpCTToStrText: tcSubstituto is written as "3" and
// printed as "SUBSTITUTO".
constexpr L<TpcteTipoCTe> kTpCTe[] = {{tcNormal, u"0", u"NORMAL"},
                                      {tcComplemento, u"1", u"COMPLEMENTO"},
                                      {tcAnulacao, u"2", u"ANULAÇÃO"},
                                      {tcSubstituto, u"3", u"SUBSTITUTO"},
                                      {tcGTVe, u"4", u"GTVe"}};
// There is no code 5: passenger transport is 6.
constexpr L<TpcteTipoServico> kTpServ[] = {
    {tsNormal, u"0", u"NORMAL"}, {tsSubcontratacao, u"1", u"SUBCONTRATAÇÃO"}, {tsRedespacho, u"2", u"REDESPACHO"}, {tsIntermediario, u"3", u"REDESP. INTERMEDIÁRIO"}, {tsMultimodal, u"4", u"VINC. A MULTIMODAL"}, {tsTranspPessoas, u"6", u"TRANSP. PESSOAS"}, {tsTranspValores, u"7", u"TRANSP. VALORES"}, {tsExcessoBagagem, u"8", u"EXCESSO BAGAGEM"}, {tsGTV, u"9", u"GTV"}};
// Here 0 means yes and 1 means no, the reverse of kLotacao, so the two must not be swapped or
// replaced by a cast from bool.
constexpr L<TpcteRetira> kRetira[] = {{rtSim, u"0"}, {rtNao, u"1"}};
// The values are qualified because TpcteTomador is not among the using enum lines above; the same
// goes for TpcteTrafegoMutuo and TpcnTpEvento.
constexpr L<TpcteTomador> kTomador[] = {{TpcteTomador::tmRemetente, u"0", u"REMETENTE"},
                                        {TpcteTomador::tmExpedidor, u"1", u"EXPEDIDOR"},
                                        {TpcteTomador::tmRecebedor, u"2", u"RECEBEDOR"},
                                        {TpcteTomador::tmDestinatario, u"3", u"DESTINATARIO"},
                                        {TpcteTomador::tmOutros, u"4", u"OUTROS"}};
// Here 0 is no and 1 is yes, so an unknown code falls back to ltNao.
constexpr L<TpcteLotacao> kLotacao[] = {{ltNao, u"0"}, {ltSim, u"1"}};
constexpr L<TpcteDirecao> kDirecao[] = {{drNorte, u"N"}, {drLeste, u"L"}, {drSul, u"S"}, {drOeste, u"O"}};
constexpr L<TpcteTipoTrafego> kTrafego[] = {{ttProprio, u"0"}, {ttMutuo, u"1"}, {ttRodoferroviario, u"2"}, {ttRodoviario, u"3"}};
// "Not informed" has the letter N as its code and is distinct from tdSemData, code 0. An unknown
// code falls back to tdSemData, not to tdNaoInformado.
constexpr L<TpcteTipoDataPeriodo> kDataPeriodo[] = {{tdSemData, u"0"}, {tdNaData, u"1"}, {tdAteData, u"2"}, {tdApartirData, u"3"}, {tdNoPeriodo, u"4"}, {tdNaoInformado, u"N"}};
// Follows the same pattern as kDataPeriodo: 0 to 4 for the kinds of time, N for not informed, and
// thSemHorario as the fallback.
constexpr L<TpcteTipoHorarioIntervalo> kHorario[] = {{thSemHorario, u"0"}, {thNoHorario, u"1"}, {thAteHorario, u"2"}, {thApartirHorario, u"3"}, {thNoIntervalo, u"4"}, {thNaoInformado, u"N"}};
// The codes are two-character texts and unrelated to the ordinals: tdCFeSAT is the third value
// (ordinal 2) but is written as "59". The leading zero of "00" is part of the code.
constexpr L<TpcteTipoDocumento> kDocumento[] = {{tdDeclaracao, u"00"}, {tdDutoviario, u"10"}, {tdCFeSAT, u"59"}, {tdNFCe, u"65"}, {tdOutros, u"99"}};
// Codes 00 to 13 follow the ordinals, but daOutros has ordinal 14 and code 99, so formatting the
// ordinal as two digits would be wrong for the last row.
constexpr L<TpcteTipoDocumentoAnterior> kDocAnterior[] = {
    {daCTRC, u"00"}, {daCTAC, u"01"}, {daACT, u"02"}, {daNF7, u"03"}, {daNF27, u"04"}, {daCAN, u"05"}, {daCTMC, u"06"}, {daATRE, u"07"}, {daDTA, u"08"}, {daCAI, u"09"}, {daCCPI, u"10"}, {daCA, u"11"}, {daTIF, u"12"}, {daBL, u"13"}, {daOutros, u"99"}};
constexpr L<TpcteTipoPropriedade> kPropriedade[] = {{tpProprio, u"P"}, {tpTerceiro, u"T"}};
// Codes start at 1 while ordinals start at 0: tmDestino has ordinal 1 and code 2.
constexpr L<TpcteTrafegoMutuo> kTrafMutuo[] = {{TpcteTrafegoMutuo::tmOrigem, u"1"}, {TpcteTrafegoMutuo::tmDestino, u"2"}};
constexpr L<TpcnindNegociavel> kNegociavel[] = {{inNaoNegociavel, u"0"}, {inNegociavel, u"1"}};
constexpr L<TpcteTipoVeiculo> kVeiculo[] = {{tvTracao, u"0"}, {tvReboque, u"1"}};
// Read in this order (GTV-e before CT-e OS); no code repeats, so the order decides nothing.
constexpr L<TModeloCTe> kModelo[] = {{moCTe, u"57"}, {moGTVe, u"64"}, {moCTeOS, u"67"}};
constexpr L<TEspecie> kEspecie[] = {{teNumerario, u"1"}, {teCheque, u"2"}, {teMoeda, u"3"}, {teOutros, u"4"}};
constexpr L<TpcteRspSeg> kRspSeg[] = {
    {rsRemetente, u"0", u"REMETENTE"}, {rsExpedidor, u"1", u"EXPEDIDOR"}, {rsRecebedor, u"2", u"RECEBEDOR"}, {rsDestinatario, u"3", u"DESTINATARIO"}, {rsEmitenteCTe, u"4", u"EMITENTE"}, {rsTomadorServico, u"5", u"TOMADOR SERVICO"}};
// The two-digit codes of the later layouts. The values imPI965 to imPI970 (10 to 15) have a row
// only here and none in kInfManuV2, so the table must be chosen by layout version before writing.
constexpr L<TpInfManu> kInfManu[] = {
    {imCEEAV, u"01"}, {imAPCDEA, u"02"}, {imSAC, u"03"}, {imAPDENR, u"04"}, {imAPQI, u"05"}, {imGSR, u"06"}, {imNR, u"07"}, {imAPCC, u"08"}, {imAAGA, u"09"}, {imPI965, u"10"}, {imPI966, u"11"}, {imPI967, u"12"}, {imPI968, u"13"}, {imPI969, u"14"}, {imPI970, u"15"}, {imOUTRO, u"99"}};
// Layout 2.00 knew only nine handling codes and "others".
constexpr L<TpInfManu> kInfManuV2[] = {{imCEEAV, u"1"}, {imAPCDEA, u"2"}, {imSAC, u"3"}, {imAPDENR, u"4"}, {imAPQI, u"5"}, {imGSR, u"6"}, {imNR, u"7"}, {imAPCC, u"8"}, {imAAGA, u"9"}, {imOUTRO, u"99"}};
constexpr L<TpUniMed> kUniMed[] = {{umKG, u"1"}, {umKGG, u"2"}, {umLitros, u"3"}, {umTI, u"4"}, {umUnidades, u"5"}};
// tfNenhum stands first so that an unknown code reads as no charter type instead of a real one.
constexpr L<TtpFretamento> kFretamento[] = {{tfNenhum, u""}, {tfEventual, u"1"}, {tpContinuo, u"2"}};
constexpr L<TtpComp> kComp[] = {{tcCustodia, u"1"}, {tcEmbarque, u"2"}, {tcTempodeespera, u"3"}, {tcMalote, u"4"}, {tcAdValorem, u"5"}, {TtpComp::tcOutros, u"6"}};
constexpr L<TtpNumerario> kNumerario[] = {{tnNacional, u"1"}, {tnEstrangeiro, u"2"}};
// crtNenhum stands first for the same reason as tfNenhum: an unknown code, say "9", must not turn
// into one of the actual tax regimes.
constexpr L<TCRT> kCRT[] = {{crtNenhum, u""}, {crtSimplesNacional, u"1"}, {crtSimplesExcessoReceita, u"2"}, {crtRegimeNormal, u"3"}};
// The text keeps its two decimals, so ve300 is written as "3.00". An unknown version reads as
// ve200 with ok false, the same fallback as DblToVersaoCTe.
constexpr L<TVersaoCTe> kVersao[] = {{ve200, u"2.00"}, {ve300, u"3.00"}, {ve400, u"4.00"}};
// The service names cannot be derived from the value names: LayCTeConsulta is
// "CTeConsultaProtocolo" and LayCTeEvento is "RecepcaoEvento", with no CTe in it.
constexpr L<TLayOutCTe> kLayOut[] = {
    {LayCTeRecepcao, u"CTeRecepcao"}, {LayCTeRetRecepcao, u"CTeRetRecepcao"}, {LayCTeCancelamento, u"CTeCancelamento"}, {LayCTeInutilizacao, u"CTeInutilizacao"}, {LayCTeConsulta, u"CTeConsultaProtocolo"}, {LayCTeStatusServico, u"CTeStatusServico"}, {LayCTeCadastro, u"CTeConsultaCadastro"}, {LayCTeEvento, u"RecepcaoEvento"}, {LayCTeEventoAN, u"RecepcaoEventoAN"}, {LayCTeDistDFeInt, u"CTeDistribuicaoDFe"}, {LayCTeRecepcaoOS, u"CTeRecepcaoOS"}, {LayCTeRecepcaoSinc, u"CTeRecepcaoSinc"}, {LayCTeRecepcaoGTVe, u"CTeRecepcaoGTVe"}};
// teNaoMapeado must stay the first row, since it is what StrToTpEventoCTe returns for a code
// missing from this table. No writer is generated from it, so these rows serve reading only.
constexpr L<TpcnTpEvento> kEventos[] = {
    {TpcnTpEvento::teNaoMapeado, u"-99999"}, {TpcnTpEvento::teCCe, u"110110"}, {TpcnTpEvento::teCancelamento, u"110111"}, {TpcnTpEvento::teEPEC, u"110113"}, {TpcnTpEvento::teMultiModal, u"110160"}, {TpcnTpEvento::teGTV, u"110170"}, {TpcnTpEvento::teComprEntrega, u"110180"}, {TpcnTpEvento::teCancComprEntrega, u"110181"}, {TpcnTpEvento::tePrestDesacordo, u"610110"}, {TpcnTpEvento::teMDFeAutorizado2, u"310610"}, {TpcnTpEvento::teMDFeCancelado2, u"310611"}};

} // namespace

// Both functions take the same table, so a row added or changed there affects writing and reading
// together. The table is an argument of its own because one enumeration can have two of them, as
// TpInfManu does.
#define QUOREL_CODEC_CTE(Enum, ParaTexto, DeTexto, Tabela)          \
    QString ParaTexto(Enum t) { return EnumeradoToStr(t, Tabela); } \
    Enum DeTexto(bool& ok, const QString& s) { return StrToEnumerado(ok, s, Tabela); }

// For example, this line defines tpforPagToStr, where fpAPagar gives "1", and StrTotpforPag, where
// "1" gives fpAPagar.
QUOREL_CODEC_CTE(TpcteFormaPagamento, tpforPagToStr, StrTotpforPag, kForPag)
QUOREL_CODEC_CTE(TpcteTipoCTe, tpCTePagToStr, StrTotpCTe, kTpCTe)
QUOREL_CODEC_CTE(TpcteTipoServico, TpServPagToStr, StrToTpServ, kTpServ)
QUOREL_CODEC_CTE(TpcteRetira, TpRetiraPagToStr, StrToTpRetira, kRetira)
QUOREL_CODEC_CTE(TpcteTomador, TpTomadorToStr, StrToTpTomador, kTomador)
QUOREL_CODEC_CTE(TpcteLotacao, TpLotacaoToStr, StrToTpLotacao, kLotacao)
QUOREL_CODEC_CTE(TpcteDirecao, TpDirecaoToStr, StrToTpDirecao, kDirecao)
QUOREL_CODEC_CTE(TpcteTipoTrafego, TpTrafegoToStr, StrToTpTrafego, kTrafego)
QUOREL_CODEC_CTE(TpcteTipoDataPeriodo, TpDataPeriodoToStr, StrToTpDataPeriodo, kDataPeriodo)
QUOREL_CODEC_CTE(TpcteTipoHorarioIntervalo, TpHorarioIntervaloToStr, StrToTpHorarioIntervalo, kHorario)
QUOREL_CODEC_CTE(TpcteTipoDocumento, TpDocumentoToStr, StrToTpDocumento, kDocumento)
QUOREL_CODEC_CTE(TpcteTipoDocumentoAnterior, TpDocumentoAnteriorToStr, StrToTpDocumentoAnterior, kDocAnterior)
QUOREL_CODEC_CTE(TpcteTipoPropriedade, TpPropriedadeToStr, StrToTpPropriedade, kPropriedade)
QUOREL_CODEC_CTE(TpcteTrafegoMutuo, TrafegoMutuoToStr, StrToTrafegoMutuo, kTrafMutuo)
QUOREL_CODEC_CTE(TpcnindNegociavel, indNegociavelToStr, StrToindNegociavel, kNegociavel)
QUOREL_CODEC_CTE(TpcteTipoVeiculo, TpVeiculoToStr, StrToTpVeiculo, kVeiculo)
QUOREL_CODEC_CTE(TModeloCTe, ModeloCTeToStr, StrToModeloCTe, kModelo)
QUOREL_CODEC_CTE(TEspecie, TEspecieToStr, StrToTEspecie, kEspecie)
QUOREL_CODEC_CTE(TpcteRspSeg, TpRspSeguroToStr, StrToTpRspSeguro, kRspSeg)
QUOREL_CODEC_CTE(TpInfManu, TpInfManuToStr, StrToTpInfManu, kInfManu)
QUOREL_CODEC_CTE(TpInfManu, TpInfManuToStrV2, StrToTpInfManuV2, kInfManuV2)
QUOREL_CODEC_CTE(TpUniMed, UniMedToStr, StrToUniMed, kUniMed)
QUOREL_CODEC_CTE(TtpFretamento, TpFretamentoToStr, StrToTpFretamento, kFretamento)
QUOREL_CODEC_CTE(TtpComp, tpCompToStr, StrTotpComp, kComp)
QUOREL_CODEC_CTE(TtpNumerario, tpNumerarioToStr, StrTotpNumerario, kNumerario)
QUOREL_CODEC_CTE(TCRT, CRTCTeToStr, StrToCRTCTe, kCRT)
QUOREL_CODEC_CTE(TVersaoCTe, VersaoCTeToStr, StrToVersaoCTe, kVersao)
QUOREL_CODEC_CTE(TLayOutCTe, LayOutToServico, ServicoToLayOut, kLayOut)
#undef QUOREL_CODEC_CTE

QString tpCTToStrText(TpcteTipoCTe t)
{
    // Only kTpCTe, kForPag, kTpServ, kTomador and kRspSeg have the third column that this lookup
    // needs; another table must be given its texts before it is used this way.
    return EnumeradoToDescricao(t, kTpCTe);
}
QString tpforPagToStrText(TpcteFormaPagamento t) { return EnumeradoToDescricao(t, kForPag); }
QString TpServToStrText(TpcteTipoServico t) { return EnumeradoToDescricao(t, kTpServ); }
QString TpTomadorToStrText(TpcteTomador t) { return EnumeradoToDescricao(t, kTomador); }
QString TpRspSeguroToStrText(TpcteRspSeg t) { return EnumeradoToDescricao(t, kRspSeg); }

TSchemaCTe LayOutToSchema(TLayOutCTe t)
{
    // There is no default label, so a compiler can warn when a new layout is left out. Synchronous
    // and batch reception share one schema, as do both event services, while CT-e OS and GTV-e
    // each have their own.
    switch (t) {
    case LayCTeRecepcao:
    case LayCTeRecepcaoSinc: return schCTe;
    case LayCTeRetRecepcao: return schconsReciCTe;
    case LayCTeCancelamento: return schcancCTe;
    case LayCTeInutilizacao: return schInutCTe;
    case LayCTeConsulta: return schconsSitCTe;
    case LayCTeStatusServico: return schconsStatServCTe;
    case LayCTeCadastro: return schconsCad;
    case LayCTeEvento:
    case LayCTeEventoAN: return schEventoCTe;
    case LayCTeDistDFeInt: return schdistDFeInt;
    case LayCTeRecepcaoOS: return schCTeOS;
    case LayCTeRecepcaoGTVe: return schGTVe;
    }
    // Reached only by a value outside the enumeration, for instance one cast from a stored
    // integer.
    return schErro;
}

QString SchemaCTeToStr(TSchemaCTe t)
{
    // The position in this array is the ordinal in TSchemaCTe, so both lists must keep the same
    // order: schcteModalRodoviario is ordinal 15 and finds "cteModalRodoviario" at index 15. A
    // name inserted on one side only shifts all those after it.
    static const char* const nomes[] = {
        "Erro", "CTe", "CTeOS", "GTVe", "cancCTe", "InutCTe", "EventoCTe", "consReciCTe", "consSitCTe",
        "consStatServCTe", "consCad", "cteModalAereo", "cteModalAquaviario", "cteModalDutoviario",
        "cteModalFerroviario", "cteModalRodoviario", "cteMultiModal", "evEPECCTe", "evCancCTe", "evRegMultimodal",
        "evCCeCTe", "distDFeInt", "cteModalRodoviarioOS", "evPrestDesacordo", "evGTV", "evCECTe", "evCancCECTe"};
    // Converting to an unsigned type turns a negative value into a huge one, so the single upper
    // bound below rejects both ends and gives a null string.
    const auto i = static_cast<std::size_t>(t);
    return i < std::size(nomes) ? QString::fromLatin1(nomes[i]) : QString();
}

double VersaoCTeToDbl(TVersaoCTe t)
{
    switch (t) {
    case ve200: return 2;
    case ve300: return 3;
    case ve400: return 4;
    }
    return 0;
}

TVersaoCTe DblToVersaoCTe(bool& ok, double d)
{
    // ok is set on success too, so the caller need not initialise it.
    ok = true;
    // Exact comparison works because 2, 3 and 4 have exact binary forms. Nothing is rounded: 3.1
    // or 2.99 leaves ok false.
    if (d == 2.0) return ve200;
    if (d == 3.0) return ve300;
    if (d == 4.0) return ve400;
    ok = false;
    return ve200;
}

QString GetVersaoModalCTe(TVersaoCTe versao, TpcteModal)
{
    // Every modal layout follows the version of the document.
    switch (versao) {
    case ve200: return QStringLiteral("2.00");
    case ve300: return QStringLiteral("3.00");
    case ve400: return QStringLiteral("4.00");
    }
    // A value outside the enumeration gives a null string.
    return {};
}

QString ModeloCTeToPrefixo(TModeloCTe t)
{
    switch (t) {
    case moCTeOS: return QStringLiteral("CTeOS");
    case moGTVe: return QStringLiteral("GTVe");
    // Covers moCTe and also any value outside the enumeration, so the prefix is never empty.
    default: return QStringLiteral("CTe");
    }
}

TpcnTpEvento StrToTpEventoCTe(bool& ok, const QString& s)
{
    return StrToEnumerado(ok, s, kEventos);
}

void RegistrarEventosCTe()
{
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // the core receives the reader a single time however often this function is called.
    static const bool registrado = [] {
        RegisterStrToTpEventoDFe(&StrToTpEventoCTe, QStringLiteral("CTe"));
        return true;
    }();
    (void)registrado;
}

namespace {
// Registered when the program starts, as the other documents' codes are.
const bool kRegistrado = [] {
    // Runs during static initialisation, so the core's registration must already work at that
    // stage; kEventos does, being a compile-time constant. If a linker drops this object from a
    // static library, this does not run, and an explicit call to RegistrarEventosCTe does the
    // work.
    RegistrarEventosCTe();
    return true;
}();
} // namespace

} // namespace quorel::cte
