// Unicred occurrence, reason and movement-complement tables: data only, read through the shared
// lookups.
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancounicred.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <initializer_list>

namespace quorel::bancos {

namespace {

// ---------------------------------------------------------------- Unicred RS (and SC)

struct TextoPorCodigo {
    int codigo;
    const char* texto;
};

struct TextoPorSigla {
    const char* sigla;
    const char* texto;
};

// The tables' rows are data, in tabelas/unicred.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/unicred.inc"

// Only the third of the three groups has rows here; the other two are left empty.
const TabelaOcorrencias kOcorrenciasRS {{}, {}, kRetornoRS};

// The kinds whose CNAB 400 reasons Unicred words as the Bradesco family does (motivosRejeicaoComuns),
// and its departures from them: the codes it does not word.
const std::initializer_list<TVORaTipoOcorrencia> kTiposComuns400RS = {toRetornoAlteracaoOutrosDadosRejeitada, toRetornoBaixaRejeitada,
                                                                      toRetornoBaixadoViaArquivo, toRetornoLiquidado,
                                                                      toRetornoLiquidadoEmCartorio};

// ---------------------------------------------------------------- Unicred ES

const TabelaOcorrencias kOcorrenciasES {{}, {}, kRetornoES};

} // namespace

// ---------------------------------------------------------------- Unicred RS

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoUnicredRS::TabelaDeOcorrencias() { return {&kOcorrenciasRS}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoUnicredRS::InstrucoesDaRemessa() { return {CodigosRemessaLidosBradesco(), {}}; }

QString TVORaBancoUnicredRS::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    // The two tables are turned into spans explicitly because both sides of the conditional must
    // have one type, and arrays of different lengths do not.
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kRemessa240RS)
                                                        : std::span<const CodigoRemessa>(kRemessa400RS),
                         t);
}

// The table depends first on the file layout and then, for CNAB 400, on the kind of occurrence.
// The CNAB 240 test returns in every case, so the CNAB 400 tables are never tried for such a file.
QString TVORaBancoUnicredRS::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    if (Boleto().LayoutRemessa == c240) {
        // CNAB 240 reasons are named only for entries confirmed and refused.
        if (t != toRetornoRegistroConfirmado && t != toRetornoRegistroRecusado)
            return {};
        return motivoRejeicao({kMotivos240RS}, t, codigo);
    }
    // For these kinds the departures are listed ahead of the shared Bradesco wording; the other
    // kinds use Unicred's own table alone.
    if (std::find(kTiposComuns400RS.begin(), kTiposComuns400RS.end(), t) != kTiposComuns400RS.end())
        return motivoRejeicao({kDesvios400RS, motivosRejeicaoComuns()}, t, codigo);
    return motivoRejeicao({kMotivos400RS}, t, codigo);
}

// ---------------------------------------------------------------- Unicred ES

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoUnicredES::TabelaDeOcorrencias() { return {&kOcorrenciasES}; }

TVORaBancoClass::CodigosDeRemessa TVORaBancoUnicredES::InstrucoesDaRemessa() { return {kRemessaLidaES, {}}; }

// CNAB 240 uses the very table of Unicred RS, so a change to its rows reaches both classes; only
// the CNAB 400 codes are separate.
QString TVORaBancoUnicredES::TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t)
{
    return codigoRemessa(Boleto().LayoutRemessa == c240 ? std::span<const CodigoRemessa>(kRemessa240RS)
                                                        : std::span<const CodigoRemessa>(kRemessa400ES),
                         t);
}

// The occurrence kind is ignored: one list serves all of them and the first row with the code
// wins. An unlisted code gives a fixed text, never an empty one, unlike CodComplementoMovimento.
QString TVORaBancoUnicredES::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int codigo)
{
    for (const TextoPorCodigo& m : kMotivosES)
        if (m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    return QStringLiteral("XX – Evento Não Mapeado");
}

QString TVORaBancoUnicredES::CodComplementoMovimento(const QString& codigo)
{
    // Compared as text before any conversion, so only exactly "00" is answered here; "0" goes on
    // to the numeric table.
    if (codigo == QLatin1String("00"))
        return QStringLiteral("00 - Sem Complemento a informar");
    bool numero = false;
    // Conversion makes leading zeros irrelevant: "07" and "7" both look for 7. A code that is a
    // number but is not listed returns empty without trying the letter codes.
    const int n = codigo.toInt(&numero);
    if (numero) {
        for (const TextoPorCodigo& c : kComplementoNumerico)
            if (c.codigo == n)
                return QString::fromUtf8(c.texto);
        return {};
    }
    // Letter codes are compared exactly, case included.
    for (const TextoPorSigla& c : kComplementoAlfa)
        if (codigo == QLatin1StringView(c.sigla))
            return QString::fromUtf8(c.texto);
    return {};
}

} // namespace quorel::bancos
