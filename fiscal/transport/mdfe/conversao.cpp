/*
 * Converts MDF-e enumerations to their text codes and back through constant tables, one per
 * enumeration. A macro turns each table into a pair of functions, so both directions read the same
 * rows. Hand-written functions cover what a table does not: layout to schema, schema names and the
 * version as a number. The event lookup is also handed to the core during static initialisation,
 * so that shared code can resolve MDF-e events.
 */
#include "fiscal/transport/mdfe/conversao.h"

#include "fiscal/core/xml/conversao.h"

namespace quorel::mdfe {

namespace {

template <typename E>
using L = LinhaTabela<E>;

using enum TTpEmitenteMDFe;
using enum TModalMDFe;
using enum TVersaoMDFe;
using enum TLayOutMDFe;
using enum TSchemaMDFe;
using enum TTransportadorMDFe;
using enum TRspSegMDFe;
using enum TCarga;
using enum TIndPag;
using enum TComp;
using enum TtpValePed;
using enum TcategCombVeic;
using enum TtpAntecip;

constexpr L<TTpEmitenteMDFe> kTpEmitente[] = {{teTransportadora, u"1"}, {teTranspCargaPropria, u"2"}, {teTranspCTeGlobalizado, u"3"}};
constexpr L<TModalMDFe> kModal[] = {{moRodoviario, u"1"}, {moAereo, u"2"}, {moAquaviario, u"3"}, {moFerroviario, u"4"}};
// Row order matters for failed lookups: an unknown version text gives ve100, the first row, with
// ok false. DblToVersaoMDFe falls back to the same value.
constexpr L<TVersaoMDFe> kVersao[] = {{ve100, u"1.00"}, {ve300, u"3.00"}};
// The service name cannot be built from the enumerator: LayMDFeConsulta is "MDFeConsultaProtocolo"
// and LayMDFeEvento is "RecepcaoEvento".
constexpr L<TLayOutMDFe> kLayOut[] = {
    {LayMDFeRecepcao, u"MDFeRecepcao"}, {LayMDFeRetRecepcao, u"MDFeRetRecepcao"}, {LayMDFeConsulta, u"MDFeConsultaProtocolo"}, {LayMDFeStatusServico, u"MDFeStatusServico"}, {LayMDFeEvento, u"RecepcaoEvento"}, {LayMDFeConsNaoEnc, u"MDFeConsNaoEnc"}, {LayMDFeDistDFeInt, u"MDFeDistDFeInt"}, {LayMDFeRecepcaoSinc, u"MDFeRecepcaoSinc"}};
constexpr L<TTransportadorMDFe> kTransportador[] = {{ttNenhum, u"0"}, {ttETC, u"1"}, {ttTAC, u"2"}, {ttCTC, u"3"}};
// The third column is the description that RspSeguroMDFeToStrText returns; the code functions use
// the second.
constexpr L<TRspSegMDFe> kRspSeg[] = {{rsEmitente, u"1", u"EMITENTE"}, {rsTomadorServico, u"2", u"TOMADOR SERVICO"}};
constexpr L<TCarga> kCarga[] = {
    {tcGranelSolido, u"01"}, {tcGranelLiquido, u"02"}, {tcFrigorificada, u"03"}, {tcConteinerizada, u"04"}, {tcCargaGeral, u"05"}, {tcNeogranel, u"06"}, {tcPerigosaGranelSolido, u"07"}, {tcPerigosaGranelLiquido, u"08"}, {tcPerigosaCargaFrigorificada, u"09"}, {tcPerigosaConteinerizada, u"10"}, {tcPerigosaCargaGeral, u"11"}};
constexpr L<TIndPag> kIndPag[] = {{ipVista, u"0"}, {ipPrazo, u"1"}};
constexpr L<TComp> kComp[] = {{tcValePedagio, u"01"}, {tcImpostos, u"02"}, {tcDespesas, u"03"}, {tcOutros, u"99"}};
constexpr L<TIndicador> kAltoDesemp[] = {{TIndicador::tiSim, u"1"}, {TIndicador::tiNao, u""}};
constexpr L<TtpValePed> kValePed[] = {{tvpNenhum, u""}, {tvpTAG, u"01"}, {tvpCupom, u"02"}, {tvpCartao, u"03"}};
// The codes skip numbers, so they cannot be computed from the axle count or the ordinal: five
// axles are "07", six "08", but seven "10".
constexpr L<TcategCombVeic> kCateg[] = {
    {tcNenhum, u""}, {tcVeicCom2Eixos, u"02"}, {tcVeicCom3Eixos, u"04"}, {tcVeicCom4Eixos, u"06"}, {tcVeicCom5Eixos, u"07"}, {tcVeicCom6Eixos, u"08"}, {tcVeicCom7Eixos, u"10"}, {tcVeicCom8Eixos, u"11"}, {tcVeicCom9Eixos, u"12"}, {tcVeicCom10Eixos, u"13"}, {tcVeicComAcima10Eixos, u"14"}};
constexpr L<TtpAntecip> kAntecip[] = {
    {taNenhum, u""}, {taNaoPermiteAntecipar, u"0"}, {taPermiteAntecipar, u"1"}, {taPermiteAnteciparComConfirmacao, u"2"}};
// teNaoMapeado stands first so that an unknown event code yields it, with ok false, instead of a
// real event.
constexpr L<TpcnTpEvento> kEventos[] = {
    {TpcnTpEvento::teNaoMapeado, u"-99999"}, {TpcnTpEvento::teCancelamento, u"110111"}, {TpcnTpEvento::teEncerramento, u"110112"}, {TpcnTpEvento::teInclusaoCondutor, u"110114"}, {TpcnTpEvento::teInclusaoDFe, u"110115"}, {TpcnTpEvento::tePagamentoOperacao, u"110116"}, {TpcnTpEvento::teEncerramentoFisco, u"310112"}, {TpcnTpEvento::teRegistroPassagemBRId, u"510620"}, {TpcnTpEvento::teConfirmaServMDFe, u"110117"}, {TpcnTpEvento::teAlteracaoPagtoServMDFe, u"110118"}};

} // namespace

// The header defines a three-parameter macro of the same name for the declarations and undefines
// it, which is what allows this four-parameter one. A new enumeration needs a table, a line below
// and a matching line in the header.
#define QUOREL_CODEC_MDFE(Enum, ParaTexto, DeTexto, Tabela)         \
    QString ParaTexto(Enum t) { return EnumeradoToStr(t, Tabela); } \
    Enum DeTexto(bool& ok, const QString& s) { return StrToEnumerado(ok, s, Tabela); }

// For example, ModalToStr(moAereo) gives "2", and StrToModal on "2" gives moAereo back with ok
// true.
QUOREL_CODEC_MDFE(TTpEmitenteMDFe, TpEmitenteToStr, StrToTpEmitente, kTpEmitente)
QUOREL_CODEC_MDFE(TModalMDFe, ModalToStr, StrToModal, kModal)
QUOREL_CODEC_MDFE(TVersaoMDFe, VersaoMDFeToStr, StrToVersaoMDFe, kVersao)
QUOREL_CODEC_MDFE(TLayOutMDFe, LayOutToServico, ServicoToLayOut, kLayOut)
QUOREL_CODEC_MDFE(TTransportadorMDFe, TTransportadorToStr, StrToTTransportador, kTransportador)
QUOREL_CODEC_MDFE(TRspSegMDFe, RspSeguroMDFeToStr, StrToRspSeguroMDFe, kRspSeg)
QUOREL_CODEC_MDFE(TCarga, TCargaToStr, StrToTCarga, kCarga)
QUOREL_CODEC_MDFE(TIndPag, TIndPagToStr, StrToTIndPag, kIndPag)
QUOREL_CODEC_MDFE(TComp, TCompToStr, StrToTComp, kComp)
QUOREL_CODEC_MDFE(TIndicador, indAltoDesempToStr, StrToindAltoDesemp, kAltoDesemp)
QUOREL_CODEC_MDFE(TtpValePed, tpValePedToStr, StrTotpValePed, kValePed)
QUOREL_CODEC_MDFE(TcategCombVeic, categCombVeicToStr, StrTocategCombVeic, kCateg)
QUOREL_CODEC_MDFE(TtpAntecip, tpAntecipToStr, StrTotpAntecip, kAntecip)
#undef QUOREL_CODEC_MDFE

QString RspSeguroMDFeToStrText(TRspSegMDFe t)
{
    // For rsTomadorServico this gives "TOMADOR SERVICO", where RspSeguroMDFeToStr gives "2".
    return EnumeradoToDescricao(t, TabelaCodigos<TRspSegMDFe>(kRspSeg));
}

TSchemaMDFe LayOutToSchema(TLayOutMDFe t)
{
    // Both reception layouts carry the same manifest, hence one schema. Every layout has a case
    // and there is no default, so a compiler can warn about a new enumerator left out; schErro is
    // reached just by a value outside the enumeration.
    switch (t) {
    case LayMDFeRecepcao:
    case LayMDFeRecepcaoSinc: return schMDFe;
    case LayMDFeRetRecepcao: return schconsReciMDFe;
    case LayMDFeConsulta: return schconsSitMDFe;
    case LayMDFeStatusServico: return schconsStatServMDFe;
    case LayMDFeEvento: return schEventoMDFe;
    case LayMDFeConsNaoEnc: return schconsMDFeNaoEnc;
    case LayMDFeDistDFeInt: return schdistDFeInt;
    }
    return schErro;
}

QString SchemaMDFeToStr(TSchemaMDFe t)
{
    // Indexed by ordinal, so the names must keep the exact order of TSchemaMDFe: schconsMDFeNaoEnc
    // is ordinal 14 and picks "consMDFeNaoEnc". The argument must be one of the enumerators, and a
    // new one needs its name at the same position.
    static const char* const nomes[] = {
        "Erro", "MDFe", "EventoMDFe", "consReciMDFe", "consSitMDFe", "consStatServMDFe", "mdfeModalAereo",
        "mdfeModalAquaviario", "mdfeModalFerroviario", "mdfeModalRodoviario", "evCancMDFe", "evEncMDFe",
        "evIncCondutorMDFe", "distDFeInt", "consMDFeNaoEnc", "evInclusaoDFeMDFe", "evPagtoOperMDFe",
        "evConfirmaServMDFe", "evAlteracaoPagtoServMDFe"};
    return QString::fromLatin1(nomes[static_cast<int>(t)]);
}

TVersaoMDFe DblToVersaoMDFe(bool& ok, double d)
{
    ok = true;
    // Exact comparison works because 1.0 and 3.0 have exact binary forms. A value such as 3.1
    // matches neither and returns ve100 with ok false, so callers need ok to tell it from a real
    // 1.00.
    if (d == 1.0) return ve100;
    if (d == 3.0) return ve300;
    ok = false;
    return ve100;
}

double VersaoMDFeToDbl(TVersaoMDFe t)
{
    switch (t) {
    case ve100: return 1;
    case ve300: return 3;
    }
    return 0;
}

QString GetVersaoModalMDFe(TVersaoMDFe versao, TModalMDFe)
{
    // The modal is ignored: its version follows the layout's, so each modal under ve300 gets
    // "3.00".
    switch (versao) {
    case ve100: return QStringLiteral("1.00");
    case ve300: return QStringLiteral("3.00");
    }
    return {};
}

TpcnTpEvento StrToTpEventoMDFe(bool& ok, const QString& s)
{
    return StrToEnumerado(ok, s, kEventos);
}

void RegistrarEventosMDFe()
{
    // The initialiser of a function-local static runs once, even with concurrent callers, so
    // repeated calls do not register the function again.
    static const bool registrado = [] {
        RegisterStrToTpEventoDFe(&StrToTpEventoMDFe, QStringLiteral("MDFe"));
        return true;
    }();
    (void)registrado;
}

namespace {
// Registered when the program starts, as the other documents' codes are.
const bool kRegistrado = [] {
    // kEventos is constexpr and therefore already filled when this runs, whatever order the
    // program's other static objects are initialised in.
    RegistrarEventosMDFe();
    return true;
}();
} // namespace

} // namespace quorel::mdfe
