// Cresol occurrence, instruction and reason tables: data only. The return occurrences are
// Bradesco's (Cresol SC/RS collects through it, and Cresol kept the same codes).
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

// Reasons are grouped: several kinds share one list of texts.
enum Grupo {
    // Result of grupo() for a kind that has no list of reasons; the lookup then normally ends in
    // the fallback text.
    gNenhum,
    gEntrada,
    gAbatimentoCancelado,
    gAbatimentoConcedido,
    gBaixaAgencia,
    gLiquidacao,
    gBaixaRejeitada,
    gTarifas,
    gDebitoAutomatico,
    gCartorio,
    gCep,
    gLiquidadoCartorio,
    gSacado,
    gProtesto,
    gSustacao,
    gVencimento,
    gNegativacaoRejeitada,
    gNegativacao,
    gNegativacaoInfo,
};

struct Motivo {
    Grupo grupo;
    const char* codigo; // digits match by value ("7" and "07"); letters match as written
    const char* texto;
};

// The tables' rows are data, in tabelas/cresol.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/cresol.inc"

// Chooses the list by occurrence, so one code can have different texts: "07" is looked up under
// gEntrada for a refused instruction and under gLiquidacao for a paid title. A kind added to the
// return table needs a case here, or its reasons come out as not identified.
Grupo grupo(TVORaTipoOcorrencia t)
{
    switch (t) {
    case toRetornoAlteracaoDadosRejeitados:
    case toRetornoAlteracaoOutrosDadosRejeitada:
    case toRetornoComandoRecusado:
    case toRetornoInstrucaoRejeitada:
    case toRetornoRegistroConfirmado:
    case toRetornoRegistroRecusado: return gEntrada;
    case toRetornoAbatimentoCancelado: return gAbatimentoCancelado;
    case toRetornoAbatimentoConcedido: return gAbatimentoConcedido;
    case toRetornoBaixadoInstAgencia: return gBaixaAgencia;
    case toRetornoBaixadoViaArquivo:
    case toRetornoLiquidado:
    case toRetornoLiquidadoAposBaixaOuNaoRegistro: return gLiquidacao;
    case toRetornoBaixaRejeitada: return gBaixaRejeitada;
    case toRetornoDebitoTarifas: return gTarifas;
    case toRetornoDesagendamentoDebitoAutomatico: return gDebitoAutomatico;
    case toRetornoEntradaEmCartorio: return gCartorio;
    case toRetornoEntradaRejeitaCEPIrregular: return gCep;
    case toRetornoLiquidadoEmCartorio: return gLiquidadoCartorio;
    case toRetornoOcorrenciasDoSacado: return gSacado;
    case toRetornoRecebimentoInstrucaoProtestar: return gProtesto;
    case toRetornoRecebimentoInstrucaoSustarProtesto: return gSustacao;
    case toRetornoVencimentoAlterado: return gVencimento;
    case toRetornoEntradaNegativacaoRejeitada:
    case toRetornoExclusaoNegativacaoRejeitada: return gNegativacaoRejeitada;
    case toRetornoExcusaoNegativacaoOutrosMotivos: return gNegativacao;
    case toRetornoOcorrenciaInfOutrosMotivos: return gNegativacaoInfo;
    default: return gNenhum;
    }
}

} // namespace

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoCresolSCRS::TabelaDeOcorrencias() { return {&OcorrenciasBradesco()}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoCresolSCRS::InstrucoesDaRemessa() { return {kRemessaLida, kRemessaEscrita}; }

// Returns the text of the first row in the kind's group whose code matches, so the order of
// kMotivos decides between rows with equal codes.
QString TVORaBancoCresolSCRS::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    const Grupo g = grupo(t);
    const QString c = codigo.trimmed();
    // A blank code is not a number, so it is compared as text and does not match a row "00".
    bool numero = false;
    const int n = c.toInt(&numero);
    for (const Motivo& m : kMotivos) {
        if (m.grupo != g)
            continue;
        const QString linha = QLatin1StringView(m.codigo).toString();
        bool linhaNumero = false;
        const int ln = linha.toInt(&linhaNumero);
        // Given "7", a row "07" matches because both are 7. Given "A1", the row must be exactly
        // "A1"; a numeric code cannot match a lettered row.
        if (numero ? (linhaNumero && ln == n) : linha == c)
            return QString::fromUtf8(m.texto);
    }
    // With no row found the code is still shown: "7" in gEntrada gives "07 - Outros Motivos",
    // while gNenhum and gNegativacaoRejeitada give the "não identificados" wording.
    const bool naoIdentificado = g == gNenhum || g == gNegativacaoRejeitada;
    return padEsquerda(c, 2) + (naoIdentificado ? QStringLiteral(" - Motivos não identificados") : QStringLiteral(" - Outros Motivos"));
}

} // namespace quorel::bancos
