// Banco do Brasil occurrence and reason tables: data only, read by the lookups below.
#include "finance/banks/bancobrasil.h"
#include "finance/banks/tabelas.h"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace quorel::bancos {

namespace {

// One row pairs a bank code with an occurrence kind. The same tables are searched in both
// directions, by porCodigo and porTipo, so a change to a row affects reading and writing alike.
struct ParCodTipo {
    int codigo;
    TVORaTipoOcorrencia tipo;
};

using ParCodTexto = TextoMotivo;

// Holds one list of reason texts together with the layout and the kinds it serves. It points at
// the rows without owning them, so whatever itens points to must live as long as kListasMotivos.
struct ListaMotivos {
    TVORaLayoutRemessa layout;
    bool segundaTabela; // CNAB 240: replaces the first table's text when it holds the code
    std::initializer_list<TVORaTipoOcorrencia> tipos;
    const ParCodTexto* itens;
    std::size_t quantidade;
};

// The tables' rows are data, in tabelas/brasil.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/brasil.inc"

// Row order matters. CodMotivoRejeicaoToDescricao stops at the first matching list among the first
// tables, but walks through all matching second tables and keeps the last text found. That is why
// motivosBaixa240 has to stay below motivosBaixa: placed above it, its wording of 15 would be
// overwritten.
const ListaMotivos kListasMotivos[] = {
    {c240, false, {toRetornoBaixaAutomatica, toRetornoLiquidado, toRetornoLiquidadoSemRegistro}, kMotivos0, std::size(kMotivos0)},
    {c240, false, {toRetornoConfirmacaoPedidoExclNegativacao, toRetornoExclusaoNegativacao}, kMotivos1, std::size(kMotivos1)},
    {c240, false, {toRetornoConfirmacaoRecebPedidoNegativacao, toRetornoInclusaoNegativacao}, kMotivos2, std::size(kMotivos2)},
    {c240, false, {toRetornoDebitoTarifas}, motivosTarifasCobranca().data(), motivosTarifasCobranca().size()},
    {c240, false, {toRetornoRegistroRecusado}, kMotivos4, std::size(kMotivos4)},
    // The write-offs' second table: the shared texts, 15 worded as CNAB 240 files word it.
    {c240, true, {toRetornoBaixaAutomatica, toRetornoBaixaSolicitada, toRetornoDebitoEmConta}, motivosBaixa().data(), motivosBaixa().size()},
    {c240, true, {toRetornoBaixaAutomatica, toRetornoBaixaSolicitada, toRetornoDebitoEmConta}, motivosBaixa240().data(), motivosBaixa240().size()},
    {c240, true, {toRetornoRegistroConfirmado}, motivosConfirmacaoEntrada().data(), motivosConfirmacaoEntrada().size()},
    {c400, false, {toRetornoComandoRecusado}, motivosComandoRecusado400().data(), motivosComandoRecusado400().size()},
    {c400, false, {toRetornoLiquidado, toRetornoLiquidadoEmCartorio, toRetornoLiquidadoPorConta, toRetornoLiquidadoSaldoRestante, toRetornoLiquidadoSemRegistro}, motivosLiquidacao400().data(), motivosLiquidacao400().size()},
    {c400, false, {toRetornoTipoCobrancaAlterado, toRetornoTituloPagoEmCheque}, motivosTransferenciaCobranca().data(), motivosTransferenciaCobranca().size()},
    // The negativation lists serve both layouts.
    {c400, false, {toRetornoConfirmacaoPedidoExclNegativacao, toRetornoExclusaoNegativacao}, kMotivos1, std::size(kMotivos1)},
    {c400, false, {toRetornoConfirmacaoRecebPedidoNegativacao, toRetornoInclusaoNegativacao}, kMotivos2, std::size(kMotivos2)},
};

// Scans in row order and stops at the first hit, so a repeated code is answered by its earliest
// row. Null means no row, which lets the caller go on to the next table.
template <std::size_t N>
const ParCodTipo* porCodigo(const ParCodTipo (&t)[N], int codigo)
{
    for (const ParCodTipo& p : t)
        if (p.codigo == codigo)
            return &p;
    return nullptr;
}

// Where several codes share one kind, the earliest row decides which code is given back, so
// reordering rows can change the result.
template <std::size_t N>
const ParCodTipo* porTipo(const ParCodTipo (&t)[N], TVORaTipoOcorrencia tipo)
{
    for (const ParCodTipo& p : t)
        if (p.tipo == tipo)
            return &p;
    return nullptr;
}

const char* texto(const ParCodTexto* itens, std::size_t n, int codigo)
{
    for (std::size_t i = 0; i < n; ++i)
        if (itens[i].codigo == codigo)
            return itens[i].texto;
    return nullptr;
}

bool nomeia(const ListaMotivos& l, TVORaTipoOcorrencia tipo)
{
    for (TVORaTipoOcorrencia t : l.tipos)
        if (t == tipo)
            return true;
    return false;
}

// Pads to two digits without ever cutting: 3 becomes "03" and 123 stays "123".
QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

TVORaTipoOcorrencia TVORaBancoBrasil::CodOcorrenciaToTipo(int codigo)
{
    // The local hides the layout constant of the same name, hence the qualified name on the right.
    // Any layout other than c240 is looked up in the 400 tables.
    const bool c240 = Boleto().LayoutRemessa == quorel::bancos::c240;
    if (const ParCodTipo* p = c240 ? porCodigo(kRetorno240, codigo) : porCodigo(kRetorno400, codigo))
        return p->tipo;
    // The common table comes second, so a layout's own row wins when both hold the code.
    if (const ParCodTipo* p = porCodigo(kRetornoComum, codigo))
        return p->tipo;
    return toRetornoOutrasOcorrencias;
}

QString TVORaBancoBrasil::TipoOCorrenciaToCod(TVORaTipoOcorrencia tipo)
{
    const bool c240 = Boleto().LayoutRemessa == quorel::bancos::c240;
    // For the 400 layout this table is asked before kRetorno400, so its code is chosen even when
    // kRetorno400 lists the kind under another one.
    if (const ParCodTipo* p = c240 ? nullptr : porTipo(kCodigo400Proprio, tipo))
        return dois(p->codigo);
    if (const ParCodTipo* p = c240 ? porTipo(kRetorno240, tipo) : porTipo(kRetorno400, tipo))
        return dois(p->codigo);
    if (const ParCodTipo* p = porTipo(kRetornoComum, tipo))
        return dois(p->codigo);
    // A kind the bank does not report has no code of its own: it is never passed off as
    // "02" (entry confirmed), which would settle a title on an occurrence nobody knows.
    return {};
}

QString TVORaBancoBrasil::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia tipo)
{
    // Goes through the code rather than the kind, since the texts are looked up by number and
    // layout. A kind without a code gets the fixed wording, while a code without a text gives an
    // empty string.
    const QString codigo = TipoOCorrenciaToCod(tipo);
    if (codigo.isEmpty())
        return QStringLiteral("Ocorrência não identificada");
    const int n = codigo.toInt();
    const char* t = textoComDesvios({}, textosOcorrenciasModeloBB(Boleto().LayoutRemessa), n);
    return t ? QString::fromUtf8(t) : QString();
}

QString TVORaBancoBrasil::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia tipo, int codigo)
{
    const TVORaLayoutRemessa layout = Boleto().LayoutRemessa;
    QString r;
    // Separates two cases: a kind with no first table gets the generic text, but a kind whose
    // first table lacks the code gets an empty one.
    bool listado = false;
    for (const ListaMotivos& l : kListasMotivos) {
        if (l.layout != layout || l.segundaTabela || !nomeia(l, tipo))
            continue;
        listado = true;
        const char* t = texto(l.itens, l.quantidade, codigo);
        r = t ? QString::fromUtf8(t) : QString();
        break;
    }
    // Code 7 starts here as "07 - Outros Motivos". On a c240 toRetornoBaixaSolicitada, which has
    // second tables alone, that text stays unless one of them holds 7.
    if (!listado)
        r = dois(codigo) + QStringLiteral(" - Outros Motivos");
    // There is no break in this pass: each later table holding the code replaces the text, and one
    // without it leaves the text alone.
    for (const ListaMotivos& l : kListasMotivos) {
        if (l.layout != layout || !l.segundaTabela || !nomeia(l, tipo))
            continue;
        if (const char* t = texto(l.itens, l.quantidade, codigo))
            r = QString::fromUtf8(t);
    }
    return r;
}

TVORaTipoOcorrencia TVORaBancoBrasil::CodOcorrenciaToTipoRemessa(int codigo)
{
    if (const ParCodTipo* p = porCodigo(kRemessa, codigo))
        return p->tipo;
    // An unlisted remittance code is taken as a plain registration.
    return toRemessaRegistrar;
}

} // namespace quorel::bancos
