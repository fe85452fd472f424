// Code tables of the NF-e and NFC-e alone, as data.
#include "fiscal/nfe/document/tabelas_nfe.h"

#include <cmath>
#include <mutex>

namespace quorel {

namespace {

// Converts between the enums of the NF-e and NFC-e and the codes, version numbers and printed
// texts that stand for them. The structs hold constexpr rows of enumerator, code and, in some, a
// printed text, and using enum keeps the enumerator names inside each struct. The functions after
// them pass these rows to shared lookups, while versions, schemas and the numbered vehicle lists
// go through switches, comparisons or an index. The tables never change at run time; the one
// lasting effect is the registration of the event-type parser, made once during static
// initialisation.
struct FinNFe {
    using enum TpcnFinalidadeNFe;
    static constexpr LinhaTabela<TpcnFinalidadeNFe> linhas[] = {
        {fnNormal, u"1"}, {fnComplementar, u"2"}, {fnAjuste, u"3"}, {fnDevolucao, u"4"}};
};
struct ModeloDF {
    using enum TpcnModeloDF;
    static constexpr LinhaTabela<TpcnModeloDF> linhas[] = {{moNFe, u"55"}, {moNFCe, u"65"}};
};
struct TpOP {
    using enum TpcnTipoOperacao;
    // The third field is the printed text used by VeiculosTipoOperStr; the second is the code used
    // by tpOPToStr and StrTotpOP. Both sit in one row, so a changed code must be changed in its
    // text too.
    static constexpr LinhaTabela<TpcnTipoOperacao> linhas[] = {
        {toVendaConcessionaria, u"1", u"1-VENDA CONCESSIONÁRIA"},
        {toFaturamentoDireto, u"2", u"2-FAT. DIRETO CONS. FINAL"},
        {toVendaDireta, u"3", u"3-VENDA DIRETA"},
        {toOutros, u"0", u"0-OUTROS"}};
};
struct CondVeic {
    using enum TpcnCondicaoVeiculo;
    static constexpr LinhaTabela<TpcnCondicaoVeiculo> linhas[] = {
        {cvAcabado, u"1", u"1-ACABADO"}, {cvInacabado, u"2", u"2-INACABADO"}, {cvSemiAcabado, u"3", u"3-SEMI-ACABADO"}};
};
struct TpArma {
    using enum TpcnTipoArma;
    static constexpr LinhaTabela<TpcnTipoArma> linhas[] = {
        {taUsoPermitido, u"0", u"0-USO PERMITIDO"}, {taUsoRestrito, u"1", u"1-USO RESTRITO"}};
};
struct IndEscala {
    using enum TpcnIndEscala;
    static constexpr LinhaTabela<TpcnIndEscala> linhas[] = {{ieRelevante, u"S"}, {ieNaoRelevante, u"N"}, {ieNenhum, u""}};
};
struct ModFrete {
    using enum TpcnModalidadeFrete;
    // The codes jump from 4 to 9, so a row's position is not its code. These rows serve
    // modFreteToStr and StrTomodFrete; the two text tables below serve only modFreteToDesStr.
    static constexpr LinhaTabela<TpcnModalidadeFrete> linhas[] = {
        {mfContaEmitente, u"0"}, {mfContaDestinatario, u"1"}, {mfContaTerceiros, u"2"}, {mfProprioRemetente, u"3"}, {mfProprioDestinatario, u"4"}, {mfSemFrete, u"9"}};
    // Printed texts: up to layout 3.10, and from 4.00.
    static constexpr LinhaTabela<TpcnModalidadeFrete> textos310[] = {
        {mfContaEmitente, u"0", u"0 - EMITENTE"}, {mfContaDestinatario, u"1", u"1 - DEST/REM"}, {mfContaTerceiros, u"2", u"2 - TERCEIROS"}, {mfProprioRemetente, u"3", u"3 - PROP/REMT"}, {mfProprioDestinatario, u"4", u"4 - PROP/DEST"}, {mfSemFrete, u"9", u"9 - SEM FRETE"}};
    // Differs from textos310 in codes 0 and 1 alone: EMITENTE becomes REMETENTE and DEST/REM
    // becomes DESTINATARIO. A new freight mode needs a row in all three tables.
    static constexpr LinhaTabela<TpcnModalidadeFrete> textos400[] = {
        {mfContaEmitente, u"0", u"0 - REMETENTE"}, {mfContaDestinatario, u"1", u"1 - DESTINATARIO"}, {mfContaTerceiros, u"2", u"2 - TERCEIROS"}, {mfProprioRemetente, u"3", u"3 - PROP/REMT"}, {mfProprioDestinatario, u"4", u"4 - PROP/DEST"}, {mfSemFrete, u"9", u"9 - SEM FRETE"}};
};
struct Autorizacao {
    using enum TAutorizacao;
    static constexpr LinhaTabela<TAutorizacao> linhas[] = {{taNaoPermite, u"0"}, {taPermite, u"1"}};
};
struct IndIntermed {
    using enum TindIntermed;
    static constexpr LinhaTabela<TindIntermed> linhas[] = {
        {iiSemOperacao, u""}, {iiOperacaoSemIntermediador, u"0"}, {iiOperacaoComIntermediador, u"1"}};
};
struct TpAto {
    using enum TtpAto;
    // Codes are kept as text, so the leading zero of 08 is part of what tpAtoToStr works with.
    static constexpr LinhaTabela<TtpAto> linhas[] = {
        {taNenhum, u""}, {taTermoAcordo, u"08"}, {taRegimeEspecial, u"10"}, {taAutorizacaoEspecifica, u"12"}};
};
struct IndImport {
    using enum TindImport;
    static constexpr LinhaTabela<TindImport> linhas[] = {{iiNacional, u"0"}, {iiImportado, u"1"}};
};
struct MotRedAdRem {
    using enum TmotRedAdRem;
    static constexpr LinhaTabela<TmotRedAdRem> linhas[] = {{motTranspColetivo, u"1"}, {motOutros, u"9"}};
};
struct LayOut {
    using enum TLayOut;
    // LayNFeCCe, LayNFeEvento and LayNFeEventoAN share the text RecepcaoEvento. That text alone
    // therefore cannot tell ServicoToLayOut which of the three was meant, and a round trip through
    // the service name may not return the starting value.
    static constexpr LinhaTabela<TLayOut> linhas[] = {
        {LayNfeRecepcao, u"NfeRecepcao"}, {LayNfeRetRecepcao, u"NfeRetRecepcao"}, {LayNfeCancelamento, u"NfeCancelamento"}, {LayNfeInutilizacao, u"NfeInutilizacao"}, {LayNfeConsulta, u"NfeConsultaProtocolo"}, {LayNfeStatusServico, u"NfeStatusServico"}, {LayNfeCadastro, u"NfeConsultaCadastro"}, {LayNFeCCe, u"RecepcaoEvento"}, {LayNFeEvento, u"RecepcaoEvento"}, {LayNFeEventoAN, u"RecepcaoEvento"}, {LayNFeConsNFeDest, u"NfeConsultaDest"}, {LayNFeDownloadNFe, u"NfeDownloadNF"}, {LayNfeAutorizacao, u"NfeAutorizacao"}, {LayNfeRetAutorizacao, u"NfeRetAutorizacao"}, {LayAdministrarCSCNFCe, u"AdministrarCSCNFCe"}, {LayDistDFeInt, u"NFeDistribuicaoDFe"}, {LayNFCeEPEC, u"EventoEPEC"}};
};
struct VersaoDF {
    using enum TpcnVersaoDF;
    static constexpr LinhaTabela<TpcnVersaoDF> linhas[] = {
        {ve200, u"2.00"}, {ve300, u"3.00"}, {ve310, u"3.10"}, {ve400, u"4.00"}};
};
struct VersaoQrCode {
    using enum TpcnVersaoQrCode;
    static constexpr LinhaTabela<TpcnVersaoQrCode> linhas[] = {{veqr000, u"0"}, {veqr100, u"1"}, {veqr200, u"2"}};
};
struct SchemaEvento {
    using enum TSchemaNFe;
    // Covers only the schemas of single events. The digits after the e are the event codes of
    // TpEventoNFe: schEnvCCe has e110110 and teCCe has 110110. General schemas such as schNfe or
    // schenvEvento have no row here.
    static constexpr LinhaTabela<TSchemaNFe> linhas[] = {
        {schEnvCCe, u"e110110"}, {schcancNFe, u"e110111"}, {schCancSubst, u"e110112"}, {schEnvEPEC, u"e110140"}, {schPedProrrog1, u"e111500"}, {schPedProrrog2, u"e111501"}, {schCanPedProrrog1, u"e111502"}, {schCanPedProrrog2, u"e111503"}, {schManifDestConfirmacao, u"e210200"}, {schManifDestCiencia, u"e210210"}, {schManifDestDesconhecimento, u"e210220"}, {schManifDestOperNaoRealizada, u"e210240"}, {schCompEntrega, u"e110130"}, {schCancCompEntrega, u"e110131"}, {schAtorInteressadoNFe, u"e110150"}};
};
// Names of TSchemaNFe values, in declaration order.
constexpr QStringView kNomesSchema[] = {
    u"schErro", u"schNfe", u"schcancNFe", u"schInutNFe", u"schEnvCCe", u"schEnvEventoCancNFe",
    u"schEnvConfRecebto", u"schEnvEPEC", u"schconsReciNFe", u"schconsSitNFe", u"schconsStatServ", u"schconsCad",
    u"schenvEvento", u"schconsNFeDest", u"schdownloadNFe", u"schretEnviNFe", u"schadmCscNFCe", u"schdistDFeInt",
    u"scheventoEPEC", u"schCancSubst", u"schPedProrrog1", u"schPedProrrog2", u"schCanPedProrrog1",
    u"schCanPedProrrog2", u"schManifDestConfirmacao", u"schManifDestCiencia", u"schManifDestDesconhecimento",
    u"schManifDestOperNaoRealizada", u"schCompEntrega", u"schCancCompEntrega", u"schAtorInteressadoNFe"};
// SchemaNFeToStr indexes the list by enum value, so a missing name would shift the ones after it.
// The check ties the length to the last enumerator named here, but it sees only the count: two
// swapped names still compile. A value added after schAtorInteressadoNFe needs a new name and a
// new last enumerator in this line.
static_assert(std::size(kNomesSchema) == static_cast<std::size_t>(TSchemaNFe::schAtorInteressadoNFe) + 1);

struct TpEventoNFe {
    using enum TpcnTpEvento;
    // Similar names carry different codes: teComprEntrega is 110180, teComprEntregaNFe is 110130
    // and teComprEntregaCTe is 610130.
    static constexpr LinhaTabela<TpcnTpEvento> linhas[] = {
        {teNaoMapeado, u"-99999"}, {teCCe, u"110110"}, {teCancelamento, u"110111"}, {teCancSubst, u"110112"}, {teEPECNFe, u"110140"}, {tePedProrrog1, u"111500"}, {tePedProrrog2, u"111501"}, {teCanPedProrrog1, u"111502"}, {teCanPedProrrog2, u"111503"}, {teManifDestConfirmacao, u"210200"}, {teManifDestCiencia, u"210210"}, {teManifDestDesconhecimento, u"210220"}, {teManifDestOperNaoRealizada, u"210240"}, {teRegistroCTe, u"610600"}, {teMDFeAutorizadoComCTe, u"610614"}, {teAverbacaoExportacao, u"790700"}, {teVistoriaSuframa, u"990900"}, {teConfInternalizacao, u"990910"}, {teComprEntrega, u"110180"}, {teRegPasAutMDFeComCte, u"610554"}, {teRegPasNfeProMDFe, u"610510"}, {teCancelamentoMDFeAutComCTe, u"610615"}, {teMDFeAutorizado, u"610610"}, {teComprEntregaNFe, u"110130"}, {teCancComprEntregaNFe, u"110131"}, {teAtorInteressadoNFe, u"110150"}, {teComprEntregaCTe, u"610130"}, {teCancComprEntregaCTe, u"610131"}, {teCTeCancelado, u"610601"}};
};
// Pins the number of rows, so adding or dropping an event stops the build until this figure is
// changed as well. It does not compare the table with the enum.
static_assert(std::size(TpEventoNFe::linhas) == 29);

// A number-indexed printed list: the text of n, or n (or the source text) followed by 'outro'.
QString textoPorNumero(int n, std::initializer_list<QStringView> textos, int primeiro, const QString& origem,
                       QStringView outro)
{
    // Turns the number into a position: with primeiro 1, n = 3 gives i = 2, the third text. The
    // digits inside the texts are not read, so the order of the list alone decides the match.
    const int i = n - primeiro;
    if (i >= 0 && i < static_cast<int>(textos.size())) return (textos.begin() + i)->toString();
    // Reached below and above the list. The two parts are joined with nothing between them, so
    // source 20 with NÃO DEFINIDA gives 20NÃO DEFINIDA.
    return origem + outro.toString();
}

// Folds unreadable text into 0, which lies below the lists that start at 1. Callers thus reach the
// undefined text without a separate error path, and 02 and 2 both give 2.
int inteiroOuZero(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Defines both directions from one table, so writing and reading cannot drift apart. Tables needed
// in one direction only, such as VersaoDF and TpEventoNFe, have hand-written functions instead.
#define QUOREL_CODEC_NFE(Enum, ParaTexto, DeTexto, Tabela)                  \
    QString ParaTexto(Enum t) { return EnumeradoToStr(t, Tabela::linhas); } \
    Enum DeTexto(bool& ok, const QString& s) { return StrToEnumerado(ok, s, Tabela::linhas); }

QUOREL_CODEC_NFE(TpcnFinalidadeNFe, FinNFeToStr, StrToFinNFe, FinNFe)
QUOREL_CODEC_NFE(TpcnModeloDF, ModeloDFToStr, StrToModeloDF, ModeloDF)
QUOREL_CODEC_NFE(TpcnTipoOperacao, tpOPToStr, StrTotpOP, TpOP)
QUOREL_CODEC_NFE(TpcnCondicaoVeiculo, condVeicToStr, StrTocondVeic, CondVeic)
QUOREL_CODEC_NFE(TpcnTipoArma, tpArmaToStr, StrTotpArma, TpArma)
QUOREL_CODEC_NFE(TpcnIndEscala, IndEscalaToStr, StrToIndEscala, IndEscala)
QUOREL_CODEC_NFE(TpcnModalidadeFrete, modFreteToStr, StrTomodFrete, ModFrete)
QUOREL_CODEC_NFE(TAutorizacao, AutorizacaoToStr, StrToAutorizacao, Autorizacao)
QUOREL_CODEC_NFE(TindIntermed, IndIntermedToStr, StrToIndIntermed, IndIntermed)
QUOREL_CODEC_NFE(TtpAto, tpAtoToStr, StrTotpAto, TpAto)
QUOREL_CODEC_NFE(TindImport, indImportToStr, StrToindImport, IndImport)
QUOREL_CODEC_NFE(TmotRedAdRem, motRedAdRemToStr, StrTomotRedAdRem, MotRedAdRem)
QUOREL_CODEC_NFE(TLayOut, LayOutToServico, ServicoToLayOut, LayOut)

#undef QUOREL_CODEC_NFE

QString VersaoDFToStr(TpcnVersaoDF t)
{
    return EnumeradoToStr(t, VersaoDF::linhas);
}
QString VersaoQrCodeToStr(TpcnVersaoQrCode t) { return EnumeradoToStr(t, VersaoQrCode::linhas); }

double VersaoDFToDbl(TpcnVersaoDF t)
{
    switch (t) {
    case TpcnVersaoDF::ve200: return 2.00;
    case TpcnVersaoDF::ve300: return 3.00;
    case TpcnVersaoDF::ve310: return 3.10;
    case TpcnVersaoDF::ve400: return 4.00;
    }
    // Reached only by a value outside the four enumerators. The switch has no default, which lets
    // compilers warn when a new version is left out.
    return 0;
}

// Picks the highest version not above d, so values between versions are accepted: 3.05 gives
// ve300, 3.5 gives ve310 and 9 gives ve400. Anything below 3, negative numbers included, gives
// ve200. As ok is set to true on every path, it does not tell the caller that d was no exact
// version.
TpcnVersaoDF DblToVersaoDF(bool& ok, double d)
{
    ok = true;
    // Compared in hundredths so that 3.10 read from text lands on its own range.
    if (!(d == d)) return TpcnVersaoDF::ve200;
    // Rounds to a thousandth of a hundredth, which absorbs binary error without pulling in nearby
    // versions. 3.0999999 becomes 310 and gives ve310, while 3.0999 stays 309.99 and gives ve300.
    const double c = std::round(d * 100.0 * 1000.0) / 1000.0;
    // The tests must run from highest to lowest; with the 300 test first, 4.00 would stop at
    // ve300.
    if (c >= 400) return TpcnVersaoDF::ve400;
    if (c >= 310) return TpcnVersaoDF::ve310;
    if (c >= 300) return TpcnVersaoDF::ve300;
    return TpcnVersaoDF::ve200;
}

// Takes the number from the enumerator's integer value, not from the VersaoQrCode table, so
// renumbering or reordering the enum changes the result.
double VersaoQrCodeToDbl(TpcnVersaoQrCode t) { return static_cast<double>(static_cast<int>(t)); }

QString ModeloDFToPrefixo(TpcnModeloDF t)
{
    // Every value other than moNFCe gives NFe.
    return t == TpcnModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

// Several layouts can share one schema, so the mapping has no inverse. The three event layouts all
// give the envelope schenvEvento; the schema of the single event is named through
// SchemaEventoToStr.
TSchemaNFe LayOutToSchema(TLayOut t)
{
    using enum TLayOut;
    switch (t) {
    case LayNfeRecepcao:
    case LayNfeAutorizacao: return TSchemaNFe::schNfe;
    case LayNfeRetRecepcao: return TSchemaNFe::schconsReciNFe;
    case LayNfeCancelamento: return TSchemaNFe::schcancNFe;
    case LayNfeInutilizacao: return TSchemaNFe::schInutNFe;
    case LayNfeConsulta: return TSchemaNFe::schconsSitNFe;
    case LayNfeStatusServico: return TSchemaNFe::schconsStatServ;
    case LayNfeCadastro: return TSchemaNFe::schconsCad;
    case LayNFeCCe:
    case LayNFeEvento:
    case LayNFeEventoAN: return TSchemaNFe::schenvEvento;
    case LayNFeConsNFeDest: return TSchemaNFe::schconsNFeDest;
    case LayNFeDownloadNFe: return TSchemaNFe::schdownloadNFe;
    case LayNfeRetAutorizacao: return TSchemaNFe::schretEnviNFe;
    case LayAdministrarCSCNFCe: return TSchemaNFe::schadmCscNFCe;
    case LayDistDFeInt: return TSchemaNFe::schdistDFeInt;
    case LayNFCeEPEC: return TSchemaNFe::scheventoEPEC;
    }
    // Only a value outside the enumerators listed above gets here, and schErro marks it.
    return TSchemaNFe::schErro;
}

QString SchemaNFeToStr(TSchemaNFe t)
{
    const auto i = static_cast<std::size_t>(t);
    // Drops the three letters sch, so schcancNFe gives cancNFe. A negative value becomes very
    // large in the unsigned cast, fails the same bound check and gives an empty string.
    return i < std::size(kNomesSchema) ? kNomesSchema[i].mid(3).toString() : QString();
}

QString SchemaEventoToStr(TSchemaNFe t) { return EnumeradoToStr(t, SchemaEvento::linhas); }

TpcnTpEvento StrToTpEventoNFe(bool& ok, const QString& s) { return StrToEnumerado(ok, s, TpEventoNFe::linhas); }

// Runs from the initialiser of kRegistrado and may also be called directly. The parser it hands
// over reads only constexpr rows, which are ready before any dynamic initialisation.
void RegistrarConversorEventoNFe()
{
    static std::once_flag feito;
    // However many calls arrive, the registration completes once, and threads arriving meanwhile
    // wait for it. If it throws, the flag stays unset and the next call tries again.
    std::call_once(feito, [] { RegisterStrToTpEventoDFe(&StrToTpEventoNFe, QStringLiteral("NFe")); });
}

namespace {
// Registration at start-up, as soon as the library is part of the program.
[[maybe_unused]] const bool kRegistrado = (RegistrarConversorEventoNFe(), true);
} // namespace

// A switch instead of textoPorNumero, because the codes jump from 4 to 9. Unlisted numbers keep
// their digits: 7 gives 7NÃO DEFINIDO.
QString VeiculosRestricaoStr(int iRestricao)
{
    switch (iRestricao) {
    case 0: return QStringLiteral("0-NÃO HÁ");
    case 1: return QStringLiteral("1-ALIENAÇÃO FIDUCIÁRIA");
    case 2: return QStringLiteral("2-RESERVA DE DOMICÍLIO");
    case 3: return QStringLiteral("3-RESERVA DE DOMÍNIO");
    case 4: return QStringLiteral("4-PENHOR DE VEÍCULOS");
    case 9: return QStringLiteral("9-OUTRAS");
    default: return QString::number(iRestricao) + QStringLiteral("NÃO DEFINIDO");
    }
}

QString VeiculosCorDENATRANStr(const QString& sCorDENATRAN)
{
    // Passes the original text as the fallback prefix, so an unreadable colour such as X shows as
    // XNÃO DEFINIDA and not as 0.
    return textoPorNumero(inteiroOuZero(sCorDENATRAN),
                          {u"01-AMARELO", u"02-AZUL", u"03-BEGE", u"04-BRANCA", u"05-CINZA", u"06-DOURADA",
                           u"07-GRENÁ", u"08-LARANJA", u"09-MARROM", u"10-PRATA", u"11-PRETA", u"12-ROSA",
                           u"13-ROXA", u"14-VERDE", u"15-VERMELHA", u"16-FANTASIA"},
                          1, sCorDENATRAN, u"NÃO DEFINIDA");
}

QString VeiculosCondicaoStr(TpcnCondicaoVeiculo condVeic) { return EnumeradoToDescricao(condVeic, CondVeic::linhas); }

QString VeiculosVinStr(const QString& sVin)
{
    // Compares exactly: a lower-case r or a padded R counts as undefined. Unlike the numbered
    // lists, the fallback leaves out the received text.
    if (sVin == u"R") return QStringLiteral("R-REMARCADO");
    if (sVin == u"N") return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}

QString VeiculosEspecieStr(int iEspecie)
{
    return textoPorNumero(iEspecie,
                          {u"01-PASSAGEIRO", u"02-CARGA", u"03-MISTO", u"04-CORRIDA", u"05-TRAÇÃO",
                           u"06-ESPECIAL", u"07-COLEÇÃO"},
                          1, QString::number(iEspecie), u"NÃO DEFINIDA");
}

QString VeiculosTipoStr(int iTipoVeic)
{
    // Covers 1 to 26 without gaps; 27 gives 27NÃO DEFINIDO. A new type can only be appended, since
    // an insertion would move the texts after it.
    return textoPorNumero(iTipoVeic,
                          {u"01-BICICLETA", u"02-CICLOMOTOR", u"03-MOTONETA", u"04-MOTOCICLETA", u"05-TRICICLO",
                           u"06-AUTOMÓVEL", u"07-MICROONIBUS", u"08-ONIBUS", u"09-BONDE", u"10-REBOQUE",
                           u"11-SEMI-REBOQUE", u"12-CHARRETE", u"13-CAMIONETA", u"14-CAMINHÃO", u"15-CARROÇA",
                           u"16-CARRO DE MÃO", u"17-CAMINHÃO TRATOR", u"18-TRATOR DE RODAS",
                           u"19-TRATOR DE ESTEIRAS", u"20-TRATOR MISTO", u"21-QUADRICICLO",
                           u"22-CHASSI/PLATAFORMA", u"23-CAMINHONETE", u"24-SIDE-CAR", u"25-UTILITÁRIO",
                           u"26-MOTOR-CASA"},
                          1, QString::number(iTipoVeic), u"NÃO DEFINIDO");
}

QString VeiculosCombustivelStr(const QString& sTpComb)
{
    // Code 16 lands at index 15, ÁLCOOL/GASOLINA. As with the colours, the received text is kept
    // for codes outside 1 to 18.
    return textoPorNumero(inteiroOuZero(sTpComb),
                          {u"01-ÁLCOOL", u"02-GASOLINA", u"03-DIESEL", u"04-GASOGÊNIO", u"05-GÁS METANO",
                           u"06-ELETRICO/F INTERNA", u"07-ELETRICO/F EXTERNA", u"08-GASOLINA/GNC",
                           u"09-ÁLCOOL/GNC", u"10-DIESEL / GNC", u"11-VIDE CAMPO OBSERVAÇÃO", u"12-ÁLCOOL/GNV",
                           u"13-GASOLINA/GNV", u"14-DIESEL/GNV", u"15-GÁS NATURAL VEICULAR",
                           u"16-ÁLCOOL/GASOLINA", u"17-GASOLINA/ÁLCOOL/GNV", u"18-GASOLINA/ELÉTRICO"},
                          1, sTpComb, u"NÃO DEFINIDO");
}

QString VeiculosTipoOperStr(TpcnTipoOperacao TtpOP) { return EnumeradoToDescricao(TtpOP, TpOP::linhas); }

QString ArmaTipoStr(TpcnTipoArma TtpArma) { return EnumeradoToDescricao(TtpArma, TpArma::linhas); }

QString modFreteToDesStr(TpcnModalidadeFrete t, TpcnVersaoDF versao)
{
    // Only ve400 selects the newer texts; every other version uses textos310. A version added
    // after ve400 would print the older wording until this test includes it.
    return versao == TpcnVersaoDF::ve400 ? EnumeradoToDescricao(t, ModFrete::textos400)
                                         : EnumeradoToDescricao(t, ModFrete::textos310);
}

} // namespace quorel
