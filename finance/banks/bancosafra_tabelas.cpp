// Safra occurrence, instruction and reason tables (own layout and through Bradesco): data only,
// read through the shared lookups.
#include "finance/banks/bancosafra.h"
#include "finance/banks/boleto.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/safra.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/safra.inc"

// A kind neither table names has no code and reads "Ocorrência não identificada": it is never
// passed off as an entry confirmed, which would settle nothing a title awaits.
const TabelaOcorrencias kOcorrenciasSafra {{}, {}, kRetornoSafra};
// Just the third list of each table, the return side, is filled; the first two stay empty. The
// CNAB 400 remittance codes are looked up directly in kRemessaSafra and kRemessaSafraBradesco by
// the functions below.
const TabelaOcorrencias kOcorrenciasSafraBradesco {{}, {}, kRetornoSafraBradesco};

// Reasons 1 to 99, in the words of the bank's table (accents kept; the layout through Bradesco
// writes them without).
const char* const kMotivos[] = {
    "Moeda Inválida",
    "Moeda Inválida para Carteira",
    "Carteira Três Inválida para Tipo de Moeda",
    "Tipo de Cobrança Inválido",
    "Código da Ocorrência Inválido",
    "Tipo de Número de Inscrição Inválido",
    "Número de Inscrição Inválido",
    "Agência Inválida",
    "Conta Corrente Inválida",
    "Nome do Sacado Inválido",
    "Nosso Número Fora da Faixa",
    "Endereço do Sacado Inválido",
    "CEP Fora de Faixa da Cidade",
    "Cidade Inválida",
    "Unidade da Federação Inválida",
    "CEP Inválido",
    "Data de Vencimento Inválida",
    "Data de Emissão Inválida",
    "Vencimento Anterior à Emissão",
    "Espécie de Documento Inválida",
    "Aceite Inválido",
    "Valor de Juros Inválido",
    "Data de Desconto Inválida",
    "Valor do Desconto Inválido",
    "Valor do IOF Inválido",
    "Valor do Abatimento Inválido",
    "Instrução de Cobrança Inválida",
    "Prazo de Protesto Inválido",
    "Nosso Número Com Dígito de Controle Errado",
    "Número do Documento Inválido",
    "Seu Número Inválido",
    "Nome do Sacador Avalista Inválido",
    "Inscrição do Sacador Avalista Inválida",
    "Título Já Cadastrado",
    "Título Não Cadastrado",
    "Desconto Maior que o Valor do Título",
    "Abatimento Maior que o Valor do Título",
    "Vencimento Alterado para Data Anterior",
    "Pedido de Protesto Não Permitido para o Título",
    "Título Com Ordem de Protesto Emitida",
    "Título Já Protestado",
    "Título Já Liquidado",
    "Ocorrência Não Permitida para Título em Cartório",
    "Valor do Título Não Numérico ou Zerado",
    "Data de Multa Inválida",
    "Percentual de Multa Inválido",
    "Código de Multa Inválido",
    "Data de Juros Inválida",
    "Código de Juros Inválido",
    "Data de Baixa Inválida",
    "Prazo de Baixa Inválido",
    "Carteira Inválida",
    "Título de Carteira Não Registrada",
    "Agência Cobradora Inválida",
    "Banco Cobrador Inválido",
    "Praça de Cobrança Não Atendida",
    "Sacado Igual ao Cedente",
    "Instrução Já Comandada",
    "Instrução Não Permitida para a Carteira",
    "Alteração de Vencimento Não Permitida",
    "Alteração de Valor Não Permitida",
    "Alteração de Seu Número Não Permitida",
    "Concessão de Abatimento Já Existente",
    "Cancelamento de Abatimento Inexistente",
    "Sustação de Protesto Não Permitida",
    "Título em Processo de Baixa",
    "Título em Cartório",
    "Cedente Bloqueado",
    "Conta Corrente Bloqueada",
    "Contrato de Cobrança Inexistente",
    "Cliente Não Cadastrado",
    "Cliente Sem Carteira Cadastrada",
    "Modalidade de Cobrança Inválida",
    "Número do Borderô Inválido",
    "Data do Borderô Inválida",
    "Tipo de Registro Inválido",
    "Sequência do Registro Inválida",
    "Registro Header Inválido",
    "Registro Trailer Inválido",
    "Título Já Baixado",
    "Data de Desconto Posterior ao Vencimento",
    "Desconto Não Permitido para a Carteira",
    "Valor Mínimo para Protesto Não Atingido",
    "E-mail do Sacado Inválido",
    "Telefone do Sacado Inválido",
    "Mensagem Inválida",
    "Número de Parcelas Inválido",
    "Quantidade de Moeda Inválida",
    "Valor da Moeda Inválido",
    "Cotação da Moeda Inválida",
    "Emissão do Boleto Pelo Banco Não Permitida",
    "Distribuição do Boleto Inválida",
    "Título Vendor Sem Equalização",
    "Taxa de Equalização Inválida",
    "Data de Equalização Inválida",
    "Débito Automático Não Permitido",
    "Conta de Débito Inválida",
    "Inclusão de Segunda Moeda Inválida",
    "Inclusão de Terceira Moeda Inválida",
};
// motivoSafra reads reason n at index n - 1 and admits 1 to 99, so this count keeps the index
// inside the array. It says nothing of the order: a text moved or swapped changes the meaning of
// its code with the count still at 99.
static_assert(std::size(kMotivos) == 99);

} // namespace

QString motivoSafra(int codigo, bool proprio)
{
    // Three digits are the least width, filled with zeros on the left: 7 gives "007" and 115 stays
    // "115".
    const QString numero = QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0'));
    // Tested before the range below, which would otherwise turn 115 into "Outros Motivos". Its two
    // texts are written whole, number included, because they differ in more than capitals and
    // accents.
    if (codigo == 115)
        return proprio ? QStringLiteral("115 - ESPÉCIE DOC INVÁLIDO PARA MODAL/RAMO DE ATIVIDADE (RESERVADO CTO)")
                       : QStringLiteral("115-Especie Doc Invalido Para Modal/Ramo de Atividade (Reservador Cto)");
    // Zero, negatives and 100 upwards have no text in the array. The result is the same for both
    // layouts: 120 gives "120 - Outros Motivos", with neither capitals nor accents touched.
    if (codigo < 1 || codigo > 99)
        return numero + QStringLiteral(" - Outros Motivos");
    // Code 1 is at index 0. The texts are UTF-8 and are decoded as such, so that the accents are
    // whole letters when they are removed or put in capitals below.
    const QString texto = QString::fromUtf8(kMotivos[codigo - 1]);
    // Code 1 through Bradesco reads "001-Moeda Invalida": a bare hyphen for the whole range, the
    // table's own capitals kept.
    if (!proprio)
        return numero + u'-' + removerAcentos(texto);
    // Codes up to 12 take a bare hyphen and the later ones a spaced hyphen: 12 gives "012-ENDEREÇO
    // DO SACADO INVÁLIDO", 13 gives "013 - CEP FORA DE FAIXA DA CIDADE".
    return numero + (codigo <= 12 ? QStringLiteral("-") : QStringLiteral(" - ")) + texto.toUpper();
}

// The address handed over is that of a constant with static storage, so it stays valid for as long
// as the program runs.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSafra::TabelaDeOcorrencias() { return {&kOcorrenciasSafra}; }
QString TVORaBancoSafra::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Reasons are worded for a refused registration alone; with another kind the same code gives
    // an empty text.
    return t == toRetornoRegistroRecusado ? motivoSafra(codigo, true) : QString();
}
// This reading and CodigoRemessa400 use the same rows in opposite directions, so a row changed in
// kRemessaSafra affects both.
TVORaTipoOcorrencia TVORaBancoSafra::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessaSafra, codigo); }
QString TVORaBancoSafra::CodigoRemessa400(TVORaTipoOcorrencia t) { return codigoRemessa(kRemessaSafra, t); }
// CNAB 240 takes its codes from Santander's CNAB 240 table, so a change made there for Santander
// changes Safra's remittance too.
QString TVORaBancoSafra::CodigoRemessa240(TVORaTipoOcorrencia t) { return codigoRemessa(codigosRemessaSantander(c240), t); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoSafraBradesco::TabelaDeOcorrencias() { return {&kOcorrenciasSafraBradesco}; }
QString TVORaBancoSafraBradesco::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int codigo)
{
    // The kind is not looked at: through Bradesco a reason gets its text whatever the occurrence,
    // unlike Safra's own layout above.
    return motivoSafra(codigo, false);
}
TVORaTipoOcorrencia TVORaBancoSafraBradesco::CodOcorrenciaToTipoRemessa(int codigo)
{
    // Reading a code back looks at the first nine rows, while CodigoRemessa400 below searches the
    // whole table. The order of the rows therefore matters: one inserted among the first nine
    // pushes the ninth out of this lookup, and the table may not have fewer than nine.
    return tipoRemessa(std::span(kRemessaSafraBradesco).first(9), codigo);
}
QString TVORaBancoSafraBradesco::CodigoRemessa400(TVORaTipoOcorrencia t) { return codigoRemessa(kRemessaSafraBradesco, t); }

} // namespace quorel::bancos
