// Event types, the per-family event-code converters, and the schema and situation codes of
// distribution replies.
#include "fiscal/core/tables/tabelas.h"

#include "base/errors.h"

#include <QList>

#include <iterator>
#include <mutex>

namespace quorel {

namespace {

// Codes are not unique across document families: "110112" is both teEncerramento and teCancSubst,
// and "110115" is both teNaoEmbarque and teInclusaoDFe. A code alone cannot pick the event, so
// reading goes through StrToTpEventoDFe with a family name, while writing needs only the value.
struct TpEvento {
    using enum TpcnTpEvento;
    // Row i holds the value of ordinal i: code, then the descriptive identifier (empty for the
    // nine events that have none).
    static constexpr LinhaTabela<TpcnTpEvento> linhas[] = {
        {teNaoMapeado, u"-99999", u"NaoMapeado"},
        {teCCe, u"110110", u"CCe"},
        {teCancelamento, u"110111", u"Cancelamento"},
        {teManifDestConfirmacao, u"210200", u"ManifDestConfirmacao"},
        {teManifDestCiencia, u"210210", u"ManifDestCiencia"},
        {teManifDestDesconhecimento, u"210220", u"ManifDestDesconhecimento"},
        {teManifDestOperNaoRealizada, u"210240", u"ManifDestOperNaoRealizada"},
        {teEncerramento, u"110112", u"Encerramento"},
        {teEPEC, u"110113", u"EPEC"},
        {teInclusaoCondutor, u"110114", u"InclusaoCondutor"},
        {teMultiModal, u"110160", u"MultiModal"},
        {teRegistroPassagem, u"310620", u"RegistroPassagem"},
        {teRegistroPassagemBRId, u"510620", u"RegistroPassagemBRId"},
        {teEPECNFe, u"110140", u"EPECNFe"},
        {teRegistroCTe, u"610600", u"RegistroCTe"},
        {teRegistroPassagemNFeCancelado, u"610501", u"RegistroPassagemNFeCancelado"},
        {teRegistroPassagemNFeRFID, u"610550", u"RegistroPassagemNFeRFID"},
        {teCTeCancelado, u"610601", u"CTeCancelado"},
        {teMDFeCancelado, u"610611", u"MDFeCancelado"},
        {teVistoriaSuframa, u"990900", u"VistoriaSuframa"},
        {tePedProrrog1, u"111500", u"PedProrrog1"},
        {tePedProrrog2, u"111501", u"PedProrrog2"},
        {teCanPedProrrog1, u"111502", u"CanPedProrrog1"},
        {teCanPedProrrog2, u"111503", u"CanPedProrrog2"},
        {teEventoFiscoPP1, u"411500", u"EventoFiscoPP1"},
        {teEventoFiscoPP2, u"411501", u"EventoFiscoPP2"},
        {teEventoFiscoCPP1, u"411502", u"EventoFiscoCPP1"},
        {teEventoFiscoCPP2, u"411503", u"EventoFiscoCPP2"},
        {teRegistroPassagemNFe, u"610500", u"RegistroPassagemNFe"},
        {teConfInternalizacao, u"990910", u"ConfInternalizacao"},
        {teCTeAutorizado, u"000000", u"CTeAutorizado"},
        {teMDFeAutorizado, u"610610", u"MDFeAutorizado"},
        {tePrestDesacordo, u"610110", u"PrestDesacordo"},
        {teGTV, u"110170", u"GTV"},
        {teMDFeAutorizado2, u"310610", u"MDFeAutorizado2"},
        {teNaoEmbarque, u"110115", u"NaoEmbarque"},
        {teMDFeCancelado2, u"310611", u"MDFeCancelado2"},
        {teMDFeAutorizadoComCTe, u"610614", u"MDFeAutorizadoComCTe"},
        {teRegPasNfeProMDFe, u"610510", u"RegPasNfeProMDFe"},
        {teRegPasNfeProMDFeCte, u"610514", u"RegPasNfeProMDFeCte"},
        {teRegPasAutMDFeComCte, u"610554", u"RegPasAutMDFeComCte"},
        {teCancelamentoMDFeAutComCTe, u"610615", u"CancelamentoMDFeAutComCTe"},
        {teAverbacaoExportacao, u"790700", u"AverbacaoExportacao"},
        {teAutCteComplementar, u"240130", u"AutCteComplementar"},
        {teCancCteComplementar, u"240131", u"CancCteComplementar"},
        {teCTeSubstituicao, u"240140", u"CTeSubstituicao"},
        {teCTeAnulacao, u"240150", u"CTeAnulacao"},
        {teLiberacaoEPEC, u"240160", u"LiberacaoEPEC"},
        {teLiberacaoPrazoCanc, u"240170", u"LiberacaoPrazoCanc"},
        {teAutorizadoRedespacho, u"440130", u"AutorizadoRedespacho"},
        {teautorizadoRedespIntermed, u"440140", u"AutorizadoRedespIntermed"},
        {teAutorizadoSubcontratacao, u"440150", u"AutorizadoSubcontratacao"},
        {teautorizadoServMultimodal, u"440160", u"AutorizadoServMultimodal"},
        {teCancSubst, u"110112", u"CancelamentoPorSubstituicao"},
        {teAlteracaoPoltrona, u"110116", u"AlteracaoPoltrona"},
        {teComprEntrega, u"110180", u""},
        {teCancComprEntrega, u"110181", u""},
        {teInclusaoDFe, u"110115", u""},
        {teAutorizadoSubstituicao, u"240140", u""},
        {teAutorizadoAjuste, u"240150", u""},
        {teLiberacaoPrazoCancelado, u"240170", u""},
        {tePagamentoOperacao, u"110116", u""},
        {teExcessoBagagem, u"110117", u"ExcessoBagagem"},
        {teEncerramentoFisco, u"310112", u"EncerramentoFisco"},
        {teComprEntregaNFe, u"110130", u"teComprEntregaNFe"},
        {teCancComprEntregaNFe, u"110131", u"CancComprEntregaNFe"},
        {teAtorInteressadoNFe, u"110150", u"AtorInteressadoNFe"},
        {teComprEntregaCTe, u"610130", u"teComprEntregaCTe"},
        {teCancComprEntregaCTe, u"610131", u"CancComprEntregaCTe"},
        {teConfirmaServMDFe, u"110117", u""},
        {teAlteracaoPagtoServMDFe, u"110118", u""}};
};

// Together with the order check below, this makes the table cover each ordinal from 0 up to the
// count exactly once.
static_assert(std::size(TpEvento::linhas) == QuantidadeTpEvento);

// Runs at compile time, so a misplaced row stops the build instead of giving an event the code of
// its neighbour.
constexpr bool linhasNaOrdemDosValores()
{
    for (std::size_t i = 0; i < std::size(TpEvento::linhas); ++i) {
        if (static_cast<std::size_t>(TpEvento::linhas[i].valor) != i)
            return false;
    }
    return true;
}
// TpcnTpEventoString indexes the table by ordinal and relies on this. A new event must go in the
// same place in the enumeration and in the table.
static_assert(linhasNaOrdemDosValores(), "event rows must follow the order of TpcnTpEvento");

struct SchemaDFe {
    using enum TSchemaDFe;
    // The code column is the value's name: a schema attribute is matched against it.
    static constexpr LinhaTabela<TSchemaDFe> linhas[] = {
        {schresNFe, u"schresNFe"}, {schresEvento, u"schresEvento"}, {schprocNFe, u"schprocNFe"}, {schprocEventoNFe, u"schprocEventoNFe"}, {schresCTe, u"schresCTe"}, {schprocCTe, u"schprocCTe"}, {schprocCTeOS, u"schprocCTeOS"}, {schprocEventoCTe, u"schprocEventoCTe"}, {schresMDFe, u"schresMDFe"}, {schprocMDFe, u"schprocMDFe"}, {schprocEventoMDFe, u"schprocEventoMDFe"}, {schresBPe, u"schresBPe"}, {schprocBPe, u"schprocBPe"}, {schprocEventoBPe, u"schprocEventoBPe"}, {schprocGTVe, u"schprocGTVe"}};
};

// The first row is snAutorizado, so an unlisted code yields "authorised" with ok false. Callers
// have to test ok before acting on the value.
struct SituacaoDFe {
    using enum TSituacaoDFe;
    static constexpr LinhaTabela<TSituacaoDFe> linhas[] = {
        {snAutorizado, u"1"}, {snDenegado, u"2"}, {snCancelado, u"3"}, {snEncerrado, u"4"}};
};

// Family names are upper-cased in the letters a to z only, as they are stored.
QString maiusculasAscii(const QString& texto)
{
    QString resultado = texto;
    // Iterating by non-const reference detaches the copy, so the caller's string stays as it was.
    for (QChar& c : resultado) {
        // Accented letters fall outside the range and stay unchanged, whatever the locale: "nfe"
        // becomes "NFE", but "ç" stays "ç".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return resultado;
}

// Pairs a converter with its family name, stored already upper-cased so that lookups can compare
// with plain equality.
struct ConversorEvento {
    TStrToTpEvento conversor;
    QString nomeDFe;
};

struct RegistroEventos {
    // Guards lista; both registering and looking up hold it while they walk the list.
    std::mutex trava;
    QList<ConversorEvento> lista;
};

RegistroEventos& registroEventos()
{
    // A local static is constructed on first use, so a registration made during the start-up of
    // another translation unit still finds a ready list.
    static RegistroEventos registro;
    return registro;
}

} // namespace

// Returns a view into the static table, so nothing is allocated and the view does not expire with
// the call.
QStringView TpcnTpEventoString(TpcnTpEvento t)
{
    // A negative value becomes a very large index when made unsigned, so the single upper-bound
    // test below rejects both ends. Values out of range give a null view.
    const auto indice = static_cast<std::size_t>(t);
    return indice < std::size(TpEvento::linhas) ? TpEvento::linhas[indice].codigo : QStringView();
}

QString TpEventoToStr(TpcnTpEvento t) { return TpcnTpEventoString(t).toString(); }

QString TpEventoToDescStr(TpcnTpEvento t) { return EnumeradoToDescricao(t, TpEvento::linhas); }

// The first registration of a family wins. Registering "nfe" after "NFe" is ignored without
// notice, because both become "NFE"; a converter cannot be replaced this way.
void RegisterStrToTpEventoDFe(TStrToTpEvento AConvertProcedure, const QString& ADFe)
{
    const QString nome = maiusculasAscii(ADFe);
    auto& registro = registroEventos();
    const std::lock_guard guarda(registro.trava);
    // The search and the append happen under the same lock, so two threads registering one family
    // cannot both add it.
    for (const auto& entrada : registro.lista) {
        if (entrada.nomeDFe == nome)
            return;
    }
    registro.lista.append({AConvertProcedure, nome});
}

// Normalises the family name as registration does, then lets that family's converter interpret the
// code. The converter must have been registered beforehand.
TpcnTpEvento StrToTpEventoDFe(bool& ok, const QString& s, const QString& aDFe)
{
    const QString nome = maiusculasAscii(aDFe);
    // Cleared first so that an unregistered family reports failure; otherwise the converter
    // decides the final value.
    ok = false;
    TStrToTpEvento conversor = nullptr;
    {
        auto& registro = registroEventos();
        // The lock ends with this block, before the converter is called. std::mutex is not
        // recursive, so a converter that used the registry itself would otherwise deadlock.
        const std::lock_guard guarda(registro.trava);
        for (const auto& entrada : registro.lista) {
            if (entrada.nomeDFe == nome)
                conversor = entrada.conversor;
        }
    }
    // Covers a family with no entry and also one registered with a null converter.
    if (!conversor)
        return TpcnTpEvento::teNaoMapeado;
    return conversor(ok, s);
}

// Accepts a schema name with or without the "sch" prefix and ignores everything from the first
// underscore on. "procNFe_abc" is cut to "procNFe", becomes "schprocNFe" and matches schprocNFe.
TSchemaDFe StrToSchemaDFe(const QString& s)
{
    const qsizetype sublinhado = s.indexOf(QLatin1Char('_'));
    QString nome = sublinhado < 0 ? s : s.left(sublinhado);
    // The test is case-sensitive, so "SCHresNFe" gets a second prefix and then matches no row.
    if (!nome.startsWith(QLatin1String("sch"), Qt::CaseSensitive))
        nome.prepend(QLatin1String("sch"));
    bool ok = false;
    const TSchemaDFe valor = StrToEnumerado(ok, nome, SchemaDFe::linhas);
    // Throws instead of returning the fallback row, since an unknown schema would otherwise pass
    // as schresNFe. An empty name ends here too, as "sch". The message quotes the name after
    // trimming and prefixing, not the original input.
    if (!ok)
        throw Erro(QLatin1Char('"') + nome + QStringLiteral("\" não é um valor TSchemaDFe válido."));
    return valor;
}

// Returns the name with its "sch" prefix, which StrToSchemaDFe accepts unchanged.
QString SchemaDFeToStr(TSchemaDFe t) { return EnumeradoToStr(t, SchemaDFe::linhas); }

TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s) { return StrToEnumerado(ok, s, SituacaoDFe::linhas); }

} // namespace quorel
