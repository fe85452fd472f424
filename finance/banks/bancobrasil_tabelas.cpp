// Banco do Brasil occurrence and reason tables: data only, read by the lookups below.
#include "finance/banks/bancobrasil.h"
#include "finance/banks/tabelas.h"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace quorel::bancos {

namespace {

struct ParCodTipo {
    int codigo;
    TVORaTipoOcorrencia tipo;
};

using ParCodTexto = TextoMotivo;

struct ListaMotivos {
    TVORaLayoutRemessa layout;
    bool segundaTabela; // CNAB 240: replaces the first table's text when it holds the code
    std::initializer_list<TVORaTipoOcorrencia> tipos;
    const ParCodTexto* itens;
    std::size_t quantidade;
};

const ParCodTipo kRetorno240[] = {
    {3, toRetornoRegistroRecusado},
    {4, toRetornoTransferenciaCarteiraEntrada},
    {5, toRetornoTransferenciaCarteiraBaixa},
    {15, toRetornoBaixadoFrancoPagamento},
    {17, toRetornoLiquidadoSemRegistro},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto},
    {24, toRetornoRetiradoDeCartorio},
    {25, toRetornoBaixaPorProtesto},
    {26, toRetornoInstrucaoRejeitada},
    {27, toRetornoAlteracaoUsoCedente},
    {28, toRetornoDebitoTarifas},
    {29, toRetornoOcorrenciasDoSacado},
    {30, toRetornoAlteracaoDadosRejeitados},
    {50, toRetornoChequePendenteCompensacao},
    {85, toRetornoInclusaoNegativacao},
    {86, toRetornoExclusaoNegativacao},
};

const ParCodTipo kRetorno400[] = {
    {3, toRetornoComandoRecusado},
    {5, toRetornoLiquidadoSemRegistro},
    {7, toRetornoLiquidadoPorConta},
    {8, toRetornoLiquidadoSaldoRestante},
    {10, toRetornoBaixaSolicitada},
    {15, toRetornoLiquidadoEmCartorio},
    {16, toRetornoConfirmacaoAlteracaoJurosMora},
    {20, toRetornoDebitoEmConta},
    {21, toRetornoNomeSacadoAlterado},
    {22, toRetornoEnderecoSacadoAlterado},
    {24, toRetornoProtestoSustado},
    {25, toRetornoJurosDispensados},
    {28, toRetornoManutencaoTituloVencido},
    {31, toRetornoDescontoConcedido},
    {32, toRetornoDescontoCancelado},
    {33, toRetornoDescontoRetificado},
    {34, toRetornoAlterarDataDesconto},
    {35, toRetornoRecebimentoInstrucaoAlterarJuros},
    {36, toRetornoRecebimentoInstrucaoDispensarJuros},
    {37, toRetornoDispensarIndexador},
    {38, toRetornoDispensarPrazoLimiteRecebimento},
    {39, toRetornoAlterarPrazoLimiteRecebimento},
    {46, toRetornoChequePendenteCompensacao},
    {72, toRetornoTipoCobrancaAlterado},
    {85, toRetornoInclusaoNegativacao},
    {86, toRetornoExclusaoNegativacao},
    {96, toRetornoDespesasProtesto},
    {97, toRetornoProtestoSustado},
    {98, toRetornoDebitoCustasAntecipadas},
};

const ParCodTipo kRetornoComum[] = {
    {2, toRetornoRegistroConfirmado},
    {6, toRetornoLiquidado},
    {9, toRetornoBaixaAutomatica},
    {11, toRetornoTituloEmSer},
    {12, toRetornoAbatimentoConcedido},
    {13, toRetornoAbatimentoCancelado},
    {14, toRetornoVencimentoAlterado},
    {19, toRetornoRecebimentoInstrucaoProtestar},
    {23, toRetornoEntradaEmCartorio},
    {44, toRetornoChequeDevolvido},
};

// A kind goes back to the code it is read from, but for these two of CNAB 400.
const ParCodTipo kCodigo400Proprio[] = {
    {8, toRetornoLiquidadoPorConta},
    {97, toRetornoDespesasSustacaoProtesto},
};

const ParCodTipo kRemessa[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarControleParticipante},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {11, toRemessaDispensarJuros},
    {12, toRemessaAlterarNomeEnderecoSacado},
    {31, toRemessaOutrasOcorrencias},
    {32, toRemessaCancelarDesconto},
    {40, toRemessaAlterarModalidade},
};

const ParCodTexto kMotivos0[] = {
    {1, "01-Por saldo"},
    {2, "02-Parcial"},
    {3, "03-No proprio banco"},
    {4, "04-Compensacao eletronica"},
    {5, "05-Compensacao convencional"},
    {6, "06-Por meio eletronico"},
    {7, "07-Apos feriado local"},
    {8, "08-Em cartorio"},
    {9, "09-Comandada banco"},
    {10, "10-Comandada cliente arquivo"},
    {11, "11-Comandada cliente on-line"},
    {12, "12-Decurso prazo - cliente"},
    {13, "13-Decurso prazo - banco"},
    {30, "30-Liquidação no Guichê de Caixa em cheque"},
    {99, "99-Liquidado por agendamento"},
};

const ParCodTexto kMotivos1[] = {
    {1, "01-Exclusão cancelada"},
    {2, "02-Negativação excluída no agente negativador"},
    {3, "03-Negativação excluída - devolução pelos correios"},
    {4, "04-Negativação excluída - data de ocorrência decursada"},
    {5, "05-Negativação excluída - determinação judicial"},
    {6, "06-Negativação excluída - contestação do interessado"},
    {7, "07-Negativação excluída - carta não retornou do correio"},
    {8, "08-Exclusão negativação recusada - registro inexistente"},
    {15, "09-Exclusão negativação recusada - motivos diversos"},
};

const ParCodTexto kMotivos2[] = {
    {1, "01-Negativação aceita no BB"},
    {2, "02-Negativação aceita no agente negativador"},
    {3, "03-Inclusão cancelada"},
    {4, "04-Negativação recusada - pagador menor de idade"},
    {5, "05-Negativação recusada - espécie do boleto não permitida"},
    {6, "06-Negativação recusada - beneficiário não é PJ"},
    {7, "07-Negativação recusada - moeda do boleto não é Real"},
    {8, "08-Negativação recusada - endereço do pagador inválido"},
    {9, "09-Negativação recusada pelo agente negativado"},
    {10, "10-Negativação recusada - situação do boleto não permite NGTV"},
    {11, "11-Negativação recusada - cadastro do benef. desatualizado"},
    {12, "12-Negativação recusada - boleto inexistente"},
    {13, "13-Negativação recusada - pagador não identificado"},
    {14, "14-Recusa de tarifação de negativação"},
    {15, "15-Negativação recusada - motivos diversos"},
};

const ParCodTexto kMotivos4[] = {
    {1, "01-Codigo do banco invalido"},
    {2, "02-Codigo do registro detalhe invalido"},
    {3, "03-Codigo do segmento invalido"},
    {4, "04-Codigo do movimento nao permitido para carteira"},
    {5, "05-Codigo de movimento invalido"},
    {6, "06-Tipo/numero de inscricao do cedente Invalidos"},
    {7, "07-Agencia/Conta/DV invalido"},
    {8, "08-Nosso numero invalido"},
    {9, "09-Nosso numero duplicado"},
    {10, "10-Carteira invalida"},
    {11, "11-Forma de cadastramento do titulo invalido"},
    {12, "12-Tipo de documento invalido"},
    {13, "13-Identificacao da emissao do bloqueto invalida"},
    {14, "14-Identificacao da distribuicao do bloqueto invalida"},
    {15, "15-Caracteristicas da cobranca incompativeis"},
    {16, "16-Data de vencimento invalida"},
    {17, "17-Data de vencimento anterior a data de emissao"},
    {18, "18-Vencimento fora do prazo de operacao"},
    {19, "19-Titulo a cargo de Bancos Correspondentes com vencimento inferior XX dias"},
    {20, "20-Valor do titulo invalido"},
    {21, "21-Especie do titulo invalida"},
    {22, "22-Especie nao permitida para a carteira"},
    {23, "23-Aceite invalido"},
    {24, "24-Data da emissao invalida"},
    {25, "25-Data da emissao posterior a data"},
    {26, "26-Codigo de juros de mora invalido"},
    {27, "27-Valor/Taxa de juros de mora invalido"},
    {28, "28-Codigo do desconto invalido"},
    {29, "29-Valor do desconto maior ou igual ao valor do titulo "},
    {30, "30-Desconto a conceder nao confere"},
    {31, "31-Concessao de desconto - ja existe desconto anterior"},
    {32, "32-Valor do IOF invalido"},
    {33, "33-Valor do abatimento invalido"},
    {34, "34-Valor do abatimento maior ou igual ao valor do titulo"},
    {35, "35-Abatimento a conceder nao confere"},
    {36, "36-Concessao de abatimento - ja existe abatimento anterior"},
    {37, "37-Codigo para protesto invalido"},
    {38, "38-Prazo para protesto invalido"},
    {39, "39-Pedido de protesto nao permitido para o titulo"},
    {40, "40-Titulo com ordem de protesto emitida"},
    {41, "41-Pedido de cancelamento/sustacao para titulos sem instrucao de protesto"},
    {42, "42-Codigo para baixa/devolucao invalido"},
    {43, "43-Prazo para baixa/devolucao invalido"},
    {44, "44-Codigo da moeda invalido"},
    {45, "45-Nome do sacado nao informado"},
    {46, "46-Tipo/numero de inscricao do sacado invalidos"},
    {47, "47-Endereco do sacado nao informado"},
    {48, "48-CEP invalido"},
    {49, "49-CEP sem praca de cobranca /nao localizado"},
    {50, "50-CEP referente a um Banco Correspondente"},
    {51, "51-CEP incompativel com a unidade da federacao"},
    {52, "52-Unidade da federacao invalida"},
    {53, "53-Tipo/numero de inscricao do sacador/avalista invalidos"},
    {54, "54-Sacador/Avalista nao informado"},
    {55, "55-Nosso numero no Banco Correspondente nao informado"},
    {56, "56-Codigo do Banco Correspondente nao informado"},
    {57, "57-Codigo da multa invalido"},
    {58, "58-Data da multa invalida"},
    {59, "59-Valor/Percentual da multa invalido"},
    {60, "60-Movimento para titulo nao cadastrado"},
    {61, "61-Alteracao da agencia cobradora/dv invalida"},
    {62, "62-Tipo de impressao invalido"},
    {63, "63-Entrada para titulo ja cadastrado"},
    {64, "64-Numero da linha invalido"},
    {65, "65-Codigo do banco para debito invalido"},
    {66, "66-Agencia/conta/DV para debito invalido"},
    {67, "67-Dados para debito incompativel com a identificacao da emissao do bloqueto"},
    {88, "88-Arquivo em duplicidade"},
    {99, "99-Contrato inexistente"},
    {101, "Rejeição da alteração do número controle do participante"},
    {102, "Rejeição da alteração dos dados do Pagador"},
    {103, "Rejeição da alteração dos dados do Sacador/avalista"},
    {104, "Pagador DDA"},
    {105, "Registro Rejeitado – Título já Liquidado"},
    {106, "Código do Convenente Inválido ou Encerrado"},
    {107, "Título já se encontra na situação Pretendida"},
    {108, "Valor do Abatimento inválido para cancelamento"},
    {109, "Não autoriza pagamento parcial"},
};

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

template <std::size_t N>
const ParCodTipo* porCodigo(const ParCodTipo (&t)[N], int codigo)
{
    for (const ParCodTipo& p : t)
        if (p.codigo == codigo)
            return &p;
    return nullptr;
}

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

QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

TVORaTipoOcorrencia TVORaBancoBrasil::CodOcorrenciaToTipo(int codigo)
{
    const bool c240 = Boleto().LayoutRemessa == quorel::bancos::c240;
    if (const ParCodTipo* p = c240 ? porCodigo(kRetorno240, codigo) : porCodigo(kRetorno400, codigo))
        return p->tipo;
    if (const ParCodTipo* p = porCodigo(kRetornoComum, codigo))
        return p->tipo;
    return toRetornoOutrasOcorrencias;
}

QString TVORaBancoBrasil::TipoOCorrenciaToCod(TVORaTipoOcorrencia tipo)
{
    const bool c240 = Boleto().LayoutRemessa == quorel::bancos::c240;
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
    bool listado = false;
    for (const ListaMotivos& l : kListasMotivos) {
        if (l.layout != layout || l.segundaTabela || !nomeia(l, tipo))
            continue;
        listado = true;
        const char* t = texto(l.itens, l.quantidade, codigo);
        r = t ? QString::fromUtf8(t) : QString();
        break;
    }
    if (!listado)
        r = dois(codigo) + QStringLiteral(" - Outros Motivos");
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
    return toRemessaRegistrar;
}

} // namespace quorel::bancos
