// The rejection reasons that HSBC, Banco do Nordeste and Bradesco read from their returns,
// and the lookups every bank's occurrence tables go through.
#include "finance/banks/tabelas.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cstring>

namespace quorel::bancos {

namespace {

// Texts kept letter for letter as the banks word them, prefixes and slips included.
const MotivoBanco kMotivosComuns[] = {
    {toRetornoAlteracaoOutrosDadosRejeitada, 1, "01-Código do Banco inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 4, "04-Código de ocorrência não permitido para a carteira"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 5, "05-Código da ocorrência não numérico"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 8, "08-Nosso número inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 15, "15-Característica da cobrança incompatível"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 16, "16-Data de vencimento inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 17, "17-Data de vencimento anterior a data de emissão"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 18, "18-Vencimento fora do prazo de operação"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 24, "24-Data de emissão Inválida"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 26, "26-Código de juros de mora inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 27, "27-Valor/taxa de juros de mora inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 28, "28-Código de desconto inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 29, "29-Valor do desconto maior/igual ao valor do Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 30, "30-Desconto a conceder não confere"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 31, "31-Concessão de desconto já existente ( Desconto anterior )"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 32, "32-Valor do IOF inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 33, "33-Valor do abatimento inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 34, "34-Valor do abatimento maior/igual ao valor do Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 38, "38-Prazo para protesto inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 39, "39-Pedido de protesto não permitido para o Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 40, "40-Título com ordem de protesto emitido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 42, "42-Código para baixa/devolução inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 46, "46-Tipo/número de inscrição do sacado inválidos"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 48, "48-Cep Inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 53, "53-Tipo/Número de inscrição do sacador/avalista inválidos"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 54, "54-Sacador/avalista não informado"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 57, "57-Código da multa inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 58, "58-Data da multa inválida"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 60, "60-Movimento para Título não cadastrado"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 79, "79-Data de Juros de mora Inválida"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 80, "80-Data do desconto inválida"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 85, "85-Título com Pagamento Vinculado."},
    {toRetornoAlteracaoOutrosDadosRejeitada, 88, "88-E-mail Sacado não lido no prazo 5 dias"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 91, "91-E-mail sacado não recebido"},
    {toRetornoBaixadoInstAgencia, 0, "00-Baixado conforme instrucoes na agencia"},
    {toRetornoBaixadoInstAgencia, 14, "14-Titulo protestado"},
    {toRetornoBaixadoInstAgencia, 15, "15-Titulo excluido"},
    {toRetornoBaixadoInstAgencia, 16, "16-Titulo baixado pelo banco por decurso de prazo"},
    {toRetornoBaixadoInstAgencia, 20, "20-Titulo baixado e transferido para desconto"},
    {toRetornoBaixadoViaArquivo, 0, "00-Ocorrencia aceita"},
    {toRetornoBaixadoViaArquivo, 10, "10=Baixa comandada pelo cliente"},
    {toRetornoBaixaRejeitada, 4, "04-Codigo de ocorrencia nao permitido para a carteira"},
    {toRetornoBaixaRejeitada, 7, "07-Agencia\\Conta\\Digito invalidos"},
    {toRetornoBaixaRejeitada, 8, "08-Nosso numero invalido"},
    {toRetornoBaixaRejeitada, 10, "10-Carteira invalida"},
    {toRetornoBaixaRejeitada, 15, "15-Carteira\\Agencia\\Conta\\NossoNumero invalidos"},
    {toRetornoBaixaRejeitada, 40, "40-Titulo com ordem de protesto emitido"},
    {toRetornoBaixaRejeitada, 42, "42-Codigo para baixa/devolucao via Telebradesco invalido"},
    {toRetornoBaixaRejeitada, 60, "60-Movimento para titulo nao cadastrado"},
    {toRetornoBaixaRejeitada, 77, "70-Transferencia para desconto nao permitido para a carteira"},
    {toRetornoBaixaRejeitada, 85, "85-Titulo com pagamento vinculado"},
    {toRetornoComandoRecusado, 1, "01-Código do Banco inválido"},
    {toRetornoComandoRecusado, 2, "02-Código do registro detalhe inválido"},
    {toRetornoComandoRecusado, 4, "04-Código de ocorrência não permitido para a carteira"},
    {toRetornoComandoRecusado, 5, "05-Código de ocorrência não numérico"},
    {toRetornoComandoRecusado, 7, "07-Agência/Conta/dígito inválidos"},
    {toRetornoComandoRecusado, 8, "08-Nosso número inválido"},
    {toRetornoComandoRecusado, 10, "10-Carteira inválida"},
    {toRetornoComandoRecusado, 15, "15-Características da cobrança incompatíveis"},
    {toRetornoComandoRecusado, 16, "16-Data de vencimento inválida"},
    {toRetornoComandoRecusado, 17, "17-Data de vencimento anterior a data de emissão"},
    {toRetornoComandoRecusado, 18, "18-Vencimento fora do prazo de operação"},
    {toRetornoComandoRecusado, 20, "20-Valor do título inválido"},
    {toRetornoComandoRecusado, 21, "21-Espécie do Título inválida"},
    {toRetornoComandoRecusado, 22, "22-Espécie não permitida para a carteira"},
    {toRetornoComandoRecusado, 24, "24-Data de emissão inválida"},
    {toRetornoComandoRecusado, 28, "28-Código de desconto via Telebradesco inválido"},
    {toRetornoComandoRecusado, 29, "29-Valor do desconto maior/igual ao valor do Título"},
    {toRetornoComandoRecusado, 30, "30-Desconto a conceder não confere"},
    {toRetornoComandoRecusado, 31, "31-Concessão de desconto - Já existe desconto anterior"},
    {toRetornoComandoRecusado, 33, "33-Valor do abatimento inválido"},
    {toRetornoComandoRecusado, 34, "34-Valor do abatimento maior/igual ao valor do Título"},
    {toRetornoComandoRecusado, 36, "36-Concessão abatimento - Já existe abatimento anterior"},
    {toRetornoComandoRecusado, 38, "38-Prazo para protesto inválido"},
    {toRetornoComandoRecusado, 39, "39-Pedido de protesto não permitido para o Título"},
    {toRetornoComandoRecusado, 40, "40-Título com ordem de protesto emitido"},
    {toRetornoComandoRecusado, 41, "41-Pedido cancelamento/sustação para Título sem instrução de protesto"},
    {toRetornoComandoRecusado, 42, "42-Código para baixa/devolução inválido"},
    {toRetornoComandoRecusado, 45, "45-Nome do Sacado não informado"},
    {toRetornoComandoRecusado, 46, "46-Tipo/número de inscrição do Sacado inválidos"},
    {toRetornoComandoRecusado, 47, "47-Endereço do Sacado não informado"},
    {toRetornoComandoRecusado, 48, "48-CEP Inválido"},
    {toRetornoComandoRecusado, 50, "50-CEP referente a um Banco correspondente"},
    {toRetornoComandoRecusado, 53, "53-Tipo de inscrição do sacador avalista inválidos"},
    {toRetornoComandoRecusado, 60, "60-Movimento para Título não cadastrado"},
    {toRetornoComandoRecusado, 85, "85-Título com pagamento vinculado"},
    {toRetornoComandoRecusado, 86, "86-Seu número inválido"},
    {toRetornoComandoRecusado, 94, "94-Título Penhorado – Instrução Não Liberada pela Agência"},
    {toRetornoDebitoTarifas, 2, "02-Tarifa de permanência título cadastrado"},
    {toRetornoDebitoTarifas, 3, "03-Tarifa de sustação"},
    {toRetornoDebitoTarifas, 4, "04-Tarifa de protesto"},
    {toRetornoDebitoTarifas, 5, "05-Tarifa de outras instrucoes"},
    {toRetornoDebitoTarifas, 6, "06-Tarifa de outras ocorrências"},
    {toRetornoDebitoTarifas, 8, "08-Custas de protesto"},
    {toRetornoDebitoTarifas, 12, "12-Tarifa de registro"},
    {toRetornoDebitoTarifas, 13, "13-Tarifa titulo pago no Bradesco"},
    {toRetornoDebitoTarifas, 14, "14-Tarifa titulo pago compensacao"},
    {toRetornoDebitoTarifas, 15, "15-Tarifa título baixado não pago"},
    {toRetornoDebitoTarifas, 16, "16-Tarifa alteracao de vencimento"},
    {toRetornoDebitoTarifas, 17, "17-Tarifa concessão abatimento"},
    {toRetornoDebitoTarifas, 18, "18-Tarifa cancelamento de abatimento"},
    {toRetornoDebitoTarifas, 19, "19-Tarifa concessão desconto"},
    {toRetornoDebitoTarifas, 20, "20-Tarifa cancelamento desconto"},
    {toRetornoDebitoTarifas, 21, "21-Tarifa título pago cics"},
    {toRetornoDebitoTarifas, 22, "22-Tarifa título pago Internet"},
    {toRetornoDebitoTarifas, 23, "23-Tarifa título pago term. gerencial serviços"},
    {toRetornoDebitoTarifas, 24, "24-Tarifa título pago Pág-Contas"},
    {toRetornoDebitoTarifas, 25, "25-Tarifa título pago Fone Fácil"},
    {toRetornoDebitoTarifas, 26, "26-Tarifa título Déb. Postagem"},
    {toRetornoDebitoTarifas, 27, "27-Tarifa impressão de títulos pendentes"},
    {toRetornoDebitoTarifas, 28, "28-Tarifa título pago BDN"},
    {toRetornoDebitoTarifas, 29, "29-Tarifa título pago Term. Multi Funcao"},
    {toRetornoDebitoTarifas, 30, "30-Impressão de títulos baixados"},
    {toRetornoDebitoTarifas, 31, "31-Impressão de títulos pagos"},
    {toRetornoDebitoTarifas, 32, "32-Tarifa título pago Pagfor"},
    {toRetornoDebitoTarifas, 33, "33-Tarifa reg/pgto – guichê caixa"},
    {toRetornoDebitoTarifas, 34, "34-Tarifa título pago retaguarda"},
    {toRetornoDebitoTarifas, 35, "35-Tarifa título pago Subcentro"},
    {toRetornoDebitoTarifas, 36, "36-Tarifa título pago Cartao de Credito"},
    {toRetornoDebitoTarifas, 37, "37-Tarifa título pago Comp Eletrônica"},
    {toRetornoDebitoTarifas, 38, "38-Tarifa título Baix. Pg. Cartorio"},
    {toRetornoDebitoTarifas, 39, "39-Tarifa título baixado acerto BCO"},
    {toRetornoDebitoTarifas, 40, "40-Baixa registro em duplicidade"},
    {toRetornoDebitoTarifas, 41, "41-Tarifa título baixado decurso prazo"},
    {toRetornoDebitoTarifas, 42, "42-Tarifa título baixado Judicialmente"},
    {toRetornoDebitoTarifas, 43, "43-Tarifa título baixado via remessa"},
    {toRetornoDebitoTarifas, 44, "44-Tarifa título baixado rastreamento"},
    {toRetornoDebitoTarifas, 45, "45-Tarifa título baixado conf. Pedido"},
    {toRetornoDebitoTarifas, 46, "46-Tarifa título baixado protestado"},
    {toRetornoDebitoTarifas, 47, "47-Tarifa título baixado p/ devolucao"},
    {toRetornoDebitoTarifas, 48, "48-Tarifa título baixado franco pagto"},
    {toRetornoDebitoTarifas, 49, "49-Tarifa título baixado SUST/RET/CARTÓRIO"},
    {toRetornoDebitoTarifas, 50, "50-Tarifa título baixado SUS/SEM/REM/CARTÓRIO"},
    {toRetornoDebitoTarifas, 51, "51-Tarifa título transferido desconto"},
    {toRetornoDebitoTarifas, 52, "52-Cobrado baixa manual"},
    {toRetornoDebitoTarifas, 53, "53-Baixa por acerto cliente"},
    {toRetornoDebitoTarifas, 54, "54-Tarifa baixa por contabilidade"},
    {toRetornoDebitoTarifas, 55, "55-BIFAX"},
    {toRetornoDebitoTarifas, 56, "56-Consulta informações via internet"},
    {toRetornoDebitoTarifas, 57, "57-Arquivo retorno via internet"},
    {toRetornoDebitoTarifas, 58, "58-Tarifa emissão Papeleta"},
    {toRetornoDebitoTarifas, 59, "59-Tarifa fornec papeleta semi preenchida"},
    {toRetornoDebitoTarifas, 60, "60-Acondicionador de papeletas (RPB)S"},
    {toRetornoDebitoTarifas, 61, "61-Acond. De papelatas (RPB)s PERSONAL"},
    {toRetornoDebitoTarifas, 62, "62-Papeleta formulário branco"},
    {toRetornoDebitoTarifas, 63, "63-Formulário A4 serrilhado"},
    {toRetornoDebitoTarifas, 64, "64-Fornecimento de softwares transmiss"},
    {toRetornoDebitoTarifas, 65, "65-Fornecimento de softwares consulta"},
    {toRetornoDebitoTarifas, 66, "66-Fornecimento Micro Completo"},
    {toRetornoDebitoTarifas, 67, "67-Fornecimento MODEN"},
    {toRetornoDebitoTarifas, 68, "68-Fornecimento de máquina FAX"},
    {toRetornoDebitoTarifas, 69, "69-Fornecimento de maquinas oticas"},
    {toRetornoDebitoTarifas, 70, "70-Fornecimento de Impressoras"},
    {toRetornoDebitoTarifas, 71, "71-Reativação de título"},
    {toRetornoDebitoTarifas, 72, "72-Alteração de produto negociado"},
    {toRetornoDebitoTarifas, 73, "73-Tarifa emissao de contra recibo"},
    {toRetornoDebitoTarifas, 74, "74-Tarifa emissao 2ª via papeleta"},
    {toRetornoDebitoTarifas, 75, "75-Tarifa regravação arquivo retorno"},
    {toRetornoDebitoTarifas, 76, "76-Arq. Títulos a vencer mensal"},
    {toRetornoDebitoTarifas, 77, "77-Listagem auxiliar de crédito"},
    {toRetornoDebitoTarifas, 78, "78-Tarifa cadastro cartela instrução permanente"},
    {toRetornoDebitoTarifas, 79, "79-Canalização de Crédito"},
    {toRetornoDebitoTarifas, 80, "80-Cadastro de Mensagem Fixa"},
    {toRetornoDebitoTarifas, 81, "81-Tarifa reapresentação automática título"},
    {toRetornoDebitoTarifas, 82, "82-Tarifa registro título déb. Automático"},
    {toRetornoDebitoTarifas, 83, "83-Tarifa Rateio de Crédito"},
    {toRetornoDebitoTarifas, 84, "84-Emissão papeleta sem valor"},
    {toRetornoDebitoTarifas, 85, "85-Sem uso"},
    {toRetornoDebitoTarifas, 86, "86-Cadastro de reembolso de diferença"},
    {toRetornoDebitoTarifas, 87, "87-Relatório fluxo de pagto"},
    {toRetornoDebitoTarifas, 88, "88-Emissão Extrato mov. Carteira"},
    {toRetornoDebitoTarifas, 89, "89-Mensagem campo local de pagto"},
    {toRetornoDebitoTarifas, 90, "90-Cadastro Concessionária serv. Publ."},
    {toRetornoDebitoTarifas, 91, "91-Classif. Extrato Conta Corrente"},
    {toRetornoDebitoTarifas, 92, "92-Contabilidade especial"},
    {toRetornoDebitoTarifas, 93, "93-Realimentação pagto"},
    {toRetornoDebitoTarifas, 94, "94-Repasse de Créditos"},
    {toRetornoDebitoTarifas, 95, "95-Tarifa reg. pagto Banco Postal"},
    {toRetornoDebitoTarifas, 96, "96-Tarifa reg. Pagto outras mídias"},
    {toRetornoDebitoTarifas, 97, "97-Tarifa Reg/Pagto – Net Empresa"},
    {toRetornoDebitoTarifas, 98, "98-Tarifa título pago vencido"},
    {toRetornoDebitoTarifas, 99, "99-TR Tít. Baixado por decurso prazo"},
    {toRetornoDebitoTarifas, 100, "100-Arquivo Retorno Antecipado"},
    {toRetornoDebitoTarifas, 101, "101-Arq retorno Hora/Hora"},
    {toRetornoDebitoTarifas, 102, "102-TR. Agendamento Déb Aut"},
    {toRetornoDebitoTarifas, 103, "103-TR. Tentativa cons Déb Aut"},
    {toRetornoDebitoTarifas, 104, "104-TR Crédito on-line"},
    {toRetornoDebitoTarifas, 105, "105-TR. Agendamento rat. Crédito"},
    {toRetornoDebitoTarifas, 106, "106-TR Emissão aviso rateio"},
    {toRetornoDebitoTarifas, 107, "107-Extrato de protesto"},
    {toRetornoDebitoTarifas, 110, "110-Tarifa reg/pagto Bradesco Expresso"},
    {toRetornoDesagendamentoDebitoAutomatico, 81, "81-Tentativas esgotadas, baixado"},
    {toRetornoDesagendamentoDebitoAutomatico, 82, "82-Tentativas esgotadas, pendente"},
    {toRetornoDesagendamentoDebitoAutomatico, 83, "83-Cancelado pelo Sacado e Mantido Pendente, conforme negociação"},
    {toRetornoDesagendamentoDebitoAutomatico, 84, "84-Cancelado pelo sacado e baixado, conforme negociação"},
    {toRetornoEntradaRejeitaCEPIrregular, 48, "48-CEP invalido"},
    {toRetornoLiquidado, 0, "00-Titulo pago com dinheiro"},
    {toRetornoLiquidado, 15, "15-Titulo pago com cheque"},
    {toRetornoLiquidado, 42, "42-Rateio nao efetuado"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, 0, "00-Pago com dinheiro"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, 15, "15-Pago com cheque"},
    {toRetornoLiquidadoEmCartorio, 0, "00-Pago com dinheiro"},
    {toRetornoLiquidadoEmCartorio, 15, "15-Pago com cheque"},
    {toRetornoOcorrenciasDoSacado, 78, "78-Sacado alega que faturamento e indevido"},
    {toRetornoOcorrenciasDoSacado, 116, "116-Sacado aceita/reconhece o faturamento"},
    {toRetornoRegistroConfirmado, 0, "00-Ocorrencia aceita"},
    {toRetornoRegistroConfirmado, 1, "01-Codigo de banco inválido"},
    {toRetornoRegistroConfirmado, 4, "04-Cod. movimentacao nao permitido p/ a carteira"},
    {toRetornoRegistroConfirmado, 15, "15-Caracteristicas de Cobranca Imcompativeis"},
    {toRetornoRegistroConfirmado, 17, "17-Data de vencimento anterior a data de emissão"},
    {toRetornoRegistroConfirmado, 21, "21-Espécie do Título inválido"},
    {toRetornoRegistroConfirmado, 24, "24-Data da emissão inválida"},
    {toRetornoRegistroConfirmado, 38, "38-Prazo para protesto inválido"},
    {toRetornoRegistroConfirmado, 39, "39-Pedido para protesto não permitido para título"},
    {toRetornoRegistroConfirmado, 43, "43-Prazo para baixa e devolução inválido"},
    {toRetornoRegistroConfirmado, 45, "45-Nome do Sacado inválido"},
    {toRetornoRegistroConfirmado, 46, "46-Tipo/num. de inscrição do Sacado inválidos"},
    {toRetornoRegistroConfirmado, 47, "47-Endereço do Sacado não informado"},
    {toRetornoRegistroConfirmado, 48, "48-CEP invalido"},
    {toRetornoRegistroConfirmado, 50, "50-CEP referente a Banco correspondente"},
    {toRetornoRegistroConfirmado, 53, "53-Nº de inscrição do Sacador/avalista inválidos (CPF/CNPJ)"},
    {toRetornoRegistroConfirmado, 54, "54-Sacador/avalista não informado"},
    {toRetornoRegistroConfirmado, 67, "67-Débito automático agendado"},
    {toRetornoRegistroConfirmado, 68, "68-Débito não agendado - erro nos dados de remessa"},
    {toRetornoRegistroConfirmado, 69, "69-Débito não agendado - Sacado não consta no cadastro de autorizante"},
    {toRetornoRegistroConfirmado, 70, "70-Débito não agendado - Cedente não autorizado pelo Sacado"},
    {toRetornoRegistroConfirmado, 71, "71-Débito não agendado - Cedente não participa da modalidade de débito automático"},
    {toRetornoRegistroConfirmado, 72, "72-Débito não agendado - Código de moeda diferente de R$"},
    {toRetornoRegistroConfirmado, 73, "73-Débito não agendado - Data de vencimento inválida"},
    {toRetornoRegistroConfirmado, 75, "75-Débito não agendado - Tipo do número de inscrição do sacado debitado inválido"},
    {toRetornoRegistroConfirmado, 86, "86-Seu número do documento inválido"},
    {toRetornoRegistroConfirmado, 89, "89-Email sacado nao enviado - Titulo com debito automatico"},
    {toRetornoRegistroConfirmado, 90, "90-Email sacado nao enviado - Titulo com cobranca sem registro"},
    {toRetornoRegistroRecusado, 2, "02-Codigo do registro detalhe invalido"},
    {toRetornoRegistroRecusado, 3, "03-Codigo da Ocorrencia Invalida"},
    {toRetornoRegistroRecusado, 4, "04-Codigo da Ocorrencia nao permitida para a carteira"},
    {toRetornoRegistroRecusado, 5, "05-Codigo de Ocorrencia nao numerico"},
    {toRetornoRegistroRecusado, 7, "Agencia\\Conta\\Digito invalido"},
    {toRetornoRegistroRecusado, 8, "Nosso numero invalido"},
    {toRetornoRegistroRecusado, 9, "Nosso numero duplicado"},
    {toRetornoRegistroRecusado, 10, "Carteira invalida"},
    {toRetornoRegistroRecusado, 13, "Idetificacao da emissao do boleto invalida"},
    {toRetornoRegistroRecusado, 16, "Data de vencimento invalida"},
    {toRetornoRegistroRecusado, 18, "Vencimento fora do prazo de operacao"},
    {toRetornoRegistroRecusado, 20, "Valor do titulo invalido"},
    {toRetornoRegistroRecusado, 21, "Especie do titulo invalida"},
    {toRetornoRegistroRecusado, 22, "Especie nao permitida para a carteira"},
    {toRetornoRegistroRecusado, 24, "Data de emissao invalida"},
    {toRetornoRegistroRecusado, 28, "Codigo de desconto invalido"},
    {toRetornoRegistroRecusado, 38, "Prazo para protesto invalido"},
    {toRetornoRegistroRecusado, 44, "Agencia cedente nao prevista"},
    {toRetornoRegistroRecusado, 45, "Nome cedente nao informado"},
    {toRetornoRegistroRecusado, 46, "Tipo/numero inscricao sacado invalido"},
    {toRetornoRegistroRecusado, 47, "Endereco sacado nao informado"},
    {toRetornoRegistroRecusado, 48, "CEP invalido"},
    {toRetornoRegistroRecusado, 50, "CEP irregular - Banco correspondente"},
    {toRetornoRegistroRecusado, 63, "Entrada para titulo ja cadastrado"},
    {toRetornoRegistroRecusado, 65, "Limite excedido"},
    {toRetornoRegistroRecusado, 66, "Numero autorizacao inexistente"},
    {toRetornoRegistroRecusado, 68, "Debito nao agendado - Erro nos dados da remessa"},
    {toRetornoRegistroRecusado, 69, "Debito nao agendado - Sacado nao consta no cadastro de autorizante"},
    {toRetornoRegistroRecusado, 70, "Debito nao agendado - Cedente nao autorizado pelo sacado"},
    {toRetornoRegistroRecusado, 71, "Debito nao agendado - Cedente nao participa de debito automatico"},
    {toRetornoRegistroRecusado, 72, "Debito nao agendado - Codigo de moeda diferente de R$"},
    {toRetornoRegistroRecusado, 73, "Debito nao agendado - Data de vencimento invalida"},
    {toRetornoRegistroRecusado, 74, "Debito nao agendado - Conforme seu pedido titulo nao registrado"},
    {toRetornoRegistroRecusado, 75, "Debito nao agendado - Tipo de numero de inscricao de debitado invalido"},
};

const CodigoRemessa kRemessaComum[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {19, toRemessaCancelarInstrucaoProtesto},
    {31, toRemessaOutrasOcorrencias},
};

const TextoMotivo kTarifasCobranca[] = {
    {1, "01-Tarifa de Extrato de Posição"},
    {2, "02-Tarifa de Manutenção de Título Vencido"},
    {3, "03-Tarifa de Sustação"},
    {4, "04-Tarifa de Protesto"},
    {5, "05-Tarifa de Outras Instruções"},
    {6, "06-Tarifa de Outras Ocorrências"},
    {7, "07-Tarifa de Envio de Duplicata ao Sacado"},
    {8, "08-Custas de Protesto"},
    {9, "09-Custas de Sustação de Protesto"},
    {10, "10-Custas de Cartório Distribuidor"},
    {11, "11-Custas de Edital"},
    {12, "12-Tarifa Sobre Devolução de Título Vencido"},
    {13, "13-Tarifa Sobre Registro Cobrada na Baixa/Liquidação"},
    {14, "14-Tarifa Sobre Reapresentação Automática"},
    {15, "15-Tarifa Sobre Rateio de Crédito"},
    {16, "16-Tarifa Sobre Informações Via Fax"},
    {17, "17-Tarifa Sobre Prorrogação de Vencimento"},
    {18, "18-Tarifa Sobre Alteração de Abatimento/Desconto"},
    {19, "19-Tarifa Sobre Arquivo mensal (Em Ser)"},
    {20, "20-Tarifa Sobre Emissão de Bloqueto Pré-Emitido pelo Banco"},
};

const TextoMotivo kLiquidacao400[] = {
    {1, "01-Liquidação normal"},
    {2, "02-Liquidação parcial"},
    {3, "03-Liquidação por saldo"},
    {4, "04-Liquidação com cheque a compensar"},
    {5, "05-Liquidação de título sem registro (carteira 7 tipo 4)"},
    {7, "07-Liquidação na apresentação"},
    {9, "09-Liquidação em cartório"},
};

const TextoMotivo kConfirmacaoEntrada[] = {
    {0, "00-Por meio magnético"},
    {11, "11-Por via convencional"},
    {16, "16-Por alteração do código do cedente"},
    {17, "17-Por alteração da variação"},
    {18, "18-Por alteração de carteira"},
};

const TextoMotivo kBaixa[] = {
    {0, "00-Solicitada pelo cliente"},
    {14, "14-Protestado"},
    {15, "15-Protestado"},
    {18, "18-Por alteração de carteira"},
    {19, "19-Débito automático"},
    {31, "31-Liquidado anteriormente"},
    {32, "32-Habilitado em processo"},
    {33, "33-Incobrável por nosso intermédio"},
    {34, "34-Transferido para créditos em liquidação"},
    {46, "46-Por alteração da variação"},
    {47, "47-Por alteração da variação"},
    {51, "51-Acerto"},
    {90, "90-Baixa automática"},
};

const TextoMotivo kBaixa240[] = {{15, "15-Título Excluído"}};

const TextoMotivo kComandoRecusado400[] = {
    {1, "01-Identificação inválida"},
    {2, "02-Variação da carteira inválida"},
    {3, "03-Valor dos juros por um dia inválido"},
    {4, "04-Valor do desconto inválido"},
    {5, "05-Espécie de título inválida para carteira"},
    {6, "06-Espécie de valor variável inválido"},
    {7, "07-Prefixo da agência usuária inválido"},
    {8, "08-Valor do título/apólice inválido"},
    {9, "09-Data de vencimento inválida"},
    {10, "10-Fora do prazo"},
    {11, "11-Inexistência de margem para desconto"},
    {12, "12-O Banco não tem agência na praça do sacado"},
    {13, "13-Razões cadastrais"},
    {14, "14-Sacado interligado com o sacador"},
    {15, "15-Título sacado contra orgão do Poder Público"},
    {16, "16-Título preenchido de forma irregular"},
    {17, "17-Título rasurado"},
    {18, "18-Endereço do sacado não localizado ou incompleto"},
    {19, "19-Código do cedente inválido"},
    {20, "20-Nome/endereco do cliente não informado /ECT/"},
    {21, "21-Carteira inválida"},
    {22, "22-Quantidade de valor variável inválida"},
    {23, "23-Faixa nosso número excedida"},
    {24, "24-Valor do abatimento inválido"},
    {25, "25-Novo número do título dado pelo cedente inválido"},
    {26, "26-Valor do IOF de seguro inválido"},
    {27, "27-Nome do sacado/cedente inválido ou não informado"},
    {28, "28-Data do novo vencimento inválida"},
    {29, "29-Endereco não informado"},
    {30, "30-Registro de título já liquidado"},
    {31, "31-Numero do bordero inválido"},
    {32, "32-Nome da pessoa autorizada inválido"},
    {33, "33-Nosso número já existente"},
    {34, "34-Numero da prestação do contrato inválido"},
    {35, "35-Percentual de desconto inválido"},
    {36, "36-Dias para fichamento de protesto inválido"},
    {37, "37-Data de emissão do título inválida"},
    {38, "38-Data do vencimento anterior a data da emissão do título"},
    {39, "39-Comando de alteração indevido para a carteira"},
    {40, "40-Tipo de moeda inválido"},
    {41, "41-Abatimento não permitido"},
    {42, "42-CEP do sacado inválido /ECT/"},
    {43, "43-Codigo de unidade variavel incompativel com a data emissão do título"},
    {44, "44-Dados para debito ao sacado inválidos"},
    {45, "45-Carteira"},
    {46, "46-Convenio encerrado"},
    {47, "47-Título tem valor diverso do informado"},
    {48, "48-Motivo de baixa inválido para a carteira"},
    {49, "49-Abatimento a cancelar não consta do título"},
    {50, "50-Comando incompativel com a carteira"},
    {51, "51-Codigo do convenente inválido"},
    {52, "52-Abatimento igual ou maior que o valor do título"},
    {53, "53-Título já se encontra situação pretendida"},
    {54, "54-Título fora do prazo admitido para a conta 1"},
    {55, "55-Novo vencimento fora dos limites da carteira"},
    {56, "56-Título não pertence ao convenente"},
    {57, "57-Variação incompativel com a carteira"},
    {58, "58-Impossivel a transferencia para a carteira indicada"},
    {59, "59-Título vencido em transferencia para a carteira 51"},
    {60, "60-Título com prazo superior a 179 dias em transferencia para carteira 51"},
    {61, "61-Título já foi fichado para protesto"},
    {62, "62-Alteração da situação de debito inválida para o codigo de responsabilidade"},
    {63, "63-DV do nosso número inválido"},
    {64, "64-Título não passivel de debito/baixa - situação anormal"},
    {65, "65-Título com ordem de não protestar-não pode ser encaminhado a cartorio"},
    {66, "66-Número do documento do sacado (CNPJ/CPF) inválido"},
    {67, "66-Título/carne rejeitado"},
    {68, "68-Código/Data/Percentual de multa inválido"},
    {69, "69-Valor/Percentual de Juros Inválido"},
    {70, "70-Título já se encontra isento de juros"},
    {71, "71-Código de Juros Inválido"},
    {72, "72-Prefixo da Ag. cobradora inválido"},
    {73, "73–Numero do controle do participante inválido"},
    {74, "74–Cliente não cadastrado no CIOPE (Desconto/Vendor)"},
    {75, "75–Qtde. de dias do prazo limite p/ recebimento de título vencido inválido"},
    {76, "76–Titulo excluído automaticamente por decurso deprazo CIOPE (Desconto/Vendor)"},
    {77, "77–Titulo vencido transferido para a conta 1 – Carteira vinculada"},
    {80, "80-Nosso número inválido"},
    {81, "81-Data para concessão do desconto inválida"},
    {82, "82-CEP do sacado inválido"},
    {83, "83-Carteira/variação não localizada no cedente"},
    {84, "84-Título não localizado na existencia"},
    {99, "99-Outros motivos"},
};

const TextoMotivo kTransferenciaCobranca[] = {
    {0, "00-Transferência de título de cobrança simples para descontada ou vice-versa"},
    {52, "52-Reembolso de título vendor ou descontado"},
};

QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

const OcorrenciaBanco* porCodigo(std::span<const OcorrenciaBanco> l, int codigo)
{
    for (const OcorrenciaBanco& o : l)
        if (o.codigo == codigo)
            return &o;
    return nullptr;
}

const OcorrenciaBanco* porTipo(std::span<const OcorrenciaBanco> l, TVORaTipoOcorrencia tipo)
{
    for (const OcorrenciaBanco& o : l)
        if (o.tipo == tipo && o.texto)
            return &o;
    return nullptr;
}

const TextoMotivo kRejeicao240[] = {
    {1, "01-Código do Banco Inválido"},
    {2, "02-Código do Registro Detalhe Inválido"},
    {3, "03-Código do Segmento Inválido"},
    {4, "04-Código de Movimento Não Permitido para Carteira"},
    {5, "05-Código de Movimento Inválido"},
    {6, "06-Tipo/Número de Inscrição do Cedente Inválidos"},
    {7, "07-Agência/Conta/DV Inválido"},
    {8, "08-Nosso Número Inválido"},
    {9, "09-Nosso Número Duplicado"},
    {10, "10-Carteira Inválida"},
    {11, "11-Forma de Cadastramento do Título Inválido"},
    {12, "12-Tipo de Documento Inválido"},
    {13, "13-Identificação da Emissão do Bloqueto Inválida"},
    {14, "14-Identificação da Distribuição do Bloqueto Inválida"},
    {15, "15-Características da Cobrança Incompatíveis"},
    {16, "16-Data de Vencimento Inválida"},
    {17, "17-Data de Vencimento Anterior a Data de Emissão"},
    {18, "18-Vencimento Fora do Prazo de Operação"},
    {19, "19-Título a Cargo de Bancos Correspondentes com Vencimento Inferior a XX Dias"},
    {20, "20-Valor do Título Inválido"},
    {21, "21-Espécie do Título Inválida"},
    {22, "22-Espécie do Título Não Permitida para a Carteira"},
    {23, "23-Aceite Inválido"},
    {24, "24-Data da Emissão Inválida"},
    {25, "25-Data da Emissão Posterior a Data de Entrada"},
    {26, "26-Código de Juros de Mora Inválido"},
    {27, "27-Valor/Taxa de Juros de Mora Inválido"},
    {28, "28-Código do Desconto Inválido"},
    {29, "29-Valor do Desconto Maior ou Igual ao Valor do Título"},
    {30, "30-Desconto a Conceder Não Confere"},
    {31, "31-Concessão de Desconto - Já Existe Desconto Anterior"},
    {32, "32-Valor do IOF Inválido"},
    {33, "33-Valor do Abatimento Inválido"},
    {34, "34-Valor do Abatimento Maior ou Igual ao Valor do Título"},
    {35, "35-Valor a Conceder Não Confere"},
    {36, "36-Concessão de Abatimento - Já Existe Abatimento Anterior"},
    {37, "37-Código para Protesto Inválido"},
    {38, "38-Prazo para Protesto Inválido"},
    {39, "39-Pedido de Protesto Não Permitido para o Título"},
    {40, "40-Título com Ordem de Protesto Emitida"},
    {41, "41-Pedido de Cancelamento/Sustação para Títulos sem Instrução de Protesto"},
    {42, "42-Código para Baixa/Devolução Inválido"},
    {43, "43-Prazo para Baixa/Devolução Inválido"},
    {44, "44-Código da Moeda Inválido"},
    {45, "45-Nome do Sacado Não Informado"},
    {46, "46-Tipo/Número de Inscrição do Sacado Inválidos"},
    {47, "47-Endereço do Sacado Não Informado"},
    {48, "48-CEP Inválido"},
    {49, "49-CEP Sem Praça de Cobrança (Não Localizado)"},
    {50, "50-CEP Referente a um Banco Correspondente"},
    {51, "51-CEP incompatível com a Unidade da Federação"},
    {52, "52-Unidade da Federação Inválida"},
    {53, "53-Tipo/Número de Inscrição do Sacador/Avalista Inválidos"},
    {54, "54-Sacador/Avalista Não Informado"},
    {55, "55-Nosso número no Banco Correspondente Não Informado"},
    {56, "56-Código do Banco Correspondente Não Informado"},
    {57, "57-Código da Multa Inválido"},
    {58, "58-Data da Multa Inválida"},
    {59, "59-Valor/Percentual da Multa Inválido"},
    {60, "60-Movimento para Título Não Cadastrado"},
    {61, "61-Alteração da Agência Cobradora/DV Inválida"},
    {62, "62-Tipo de Impressão Inválido"},
    {63, "63-Entrada para Título já Cadastrado"},
    {64, "64-Número da Linha Inválido"},
    {65, "65-Código do Banco para Débito Inválido"},
    {66, "66-Agência/Conta/DV para Débito Inválido"},
    {67, "67-Dados para Débito incompatível com a Identificação da Emissão do Bloqueto"},
    {68, "68-Débito Automático Agendado"},
    {69, "69-Débito Não Agendado - Erro nos Dados da Remessa"},
    {70, "70-Débito Não Agendado - Sacado Não Consta do Cadastro de Autorizante"},
    {71, "71-Débito Não Agendado - Cedente Não Autorizado pelo Sacado"},
    {72, "72-Débito Não Agendado - Cedente Não Participa da Modalidade Débito Automático"},
    {73, "73-Débito Não Agendado - Código de Moeda Diferente de Real (R$)"},
    {74, "74-Débito Não Agendado - Data Vencimento Inválida"},
    {75, "75-Débito Não Agendado, Conforme seu Pedido, Título Não Registrado"},
    {76, "76-Débito Não Agendado, Tipo/Num. Inscrição do Debitado, Inválido"},
    {77, "77-Transferência para Desconto Não Permitida para a Carteira do Título"},
    {78, "78-Data Inferior ou Igual ao Vencimento para Débito Automático"},
    {79, "79-Data Juros de Mora Inválido"},
    {80, "80-Data do Desconto Inválida"},
    {81, "81-Tentativas de Débito Esgotadas - Baixado"},
    {82, "82-Tentativas de Débito Esgotadas - Pendente"},
    {83, "83-Limite Excedido"},
    {84, "84-Número Autorização Inexistente"},
    {85, "85-Título com Pagamento Vinculado"},
    {86, "86-Seu Número Inválido"},
    {87, "87-e-mail/SMS enviado"},
    {88, "88-e-mail Lido"},
    {89, "89-e-mail/SMS devolvido - endereço de e-mail ou número do celular incorreto"},
    {90, "90-e-mail devolvido - caixa postal cheia"},
    {91, "91-e-mail/número do celular do Sacado não informado"},
    {92, "92-Sacado optante por Bloqueto Eletrônico - e-mail não enviado"},
    {93, "93-Código para emissão de Bloqueto não permite envio de e-mail"},
    {94, "94-Código da Carteira inválido para envio e-mail."},
    {95, "95-Contrato não permite o envio de e-mail"},
};

const TextoMotivo kLiquidacao240[] = {
    {1, "01-Por Saldo"},
    {2, "02-Por Conta"},
    {3, "03-Liquidação no Guichê de Caixa em Dinheiro"},
    {4, "04-Compensação Eletrônica"},
    {5, "05-Compensação Convencional"},
    {6, "06-Por Meio Eletrônico"},
    {7, "07-Após Feriado Local"},
    {8, "08-Em Cartório"},
    {9, "09-Comandada Banco"},
    {10, "10-Comandada Cliente Arquivo"},
    {11, "11-Comandada Cliente On-line"},
    {12, "12-Decurso Prazo - Cliente"},
    {13, "13-Decurso Prazo - Banco"},
    {14, "14-Protestado"},
    {15, "15-Título Excluído"},
    {30, "30-Liquidação no Guichê de Caixa em Cheque"},
    {31, "31-Liquidação em banco correspondente"},
    {32, "32-Liquidação Terminal de Auto-Atendimento"},
    {33, "33-Liquidação na Internet (Home banking)"},
    {34, "34-Liquidado Office Banking"},
    {35, "35-Liquidado Correspondente em Dinheiro"},
    {36, "36-Liquidado Correspondente em Cheque"},
    {37, "37-Liquidado por meio de Central de Atendimento (Telefone)"},
};

const CodigoRemessa kRemessa400ModeloBB[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {32, toRemessaCancelarDesconto},
    {6, toRemessaAlterarVencimento},
    {9, toRemessaProtestar},
    {10, toRemessaCancelarInstrucaoProtestoBaixa},
    {10, toRemessaCancelarInstrucaoProtesto},
    {11, toRemessaDispensarJuros},
    {12, toRemessaAlterarNomeEnderecoSacado},
    {8, toRemessaAlterarNumeroControle},
    {31, toRemessaOutrasOcorrencias},
    {7, toRemessaAlterarControleParticipante},
    {40, toRemessaAlterarModalidade},
};

} // namespace

std::span<const MotivoBanco> motivosRejeicaoComuns() { return kMotivosComuns; }
std::span<const CodigoRemessa> codigosRemessa400ModeloBB(bool comModalidade)
{
    const std::span<const CodigoRemessa> lista(kRemessa400ModeloBB);
    return comModalidade ? lista : lista.first(lista.size() - 1);
}
std::span<const TextoMotivo> motivosTarifasCobranca() { return kTarifasCobranca; }
std::span<const TextoMotivo> motivosLiquidacao400() { return kLiquidacao400; }
std::span<const TextoMotivo> motivosConfirmacaoEntrada() { return kConfirmacaoEntrada; }
std::span<const TextoMotivo> motivosBaixa() { return kBaixa; }
std::span<const TextoMotivo> motivosBaixa240() { return kBaixa240; }
std::span<const TextoMotivo> motivosLiquidacao240() { return kLiquidacao240; }
std::span<const TextoMotivo> motivosRejeicao240() { return kRejeicao240; }
std::span<const TextoMotivo> motivosComandoRecusado400() { return kComandoRecusado400; }
std::span<const TextoMotivo> motivosTransferenciaCobranca() { return kTransferenciaCobranca; }

QString textoMotivo(std::span<const MotivosPorTipo> grupos, TVORaLayoutRemessa layout, TVORaTipoOcorrencia tipo,
                    int codigo)
{
    const char* texto = nullptr;
    const MotivosPorTipo* primeiro = nullptr;
    for (const MotivosPorTipo& g : grupos) {
        if (!(layout == c240 ? g.em240 : g.em400) || std::find(g.tipos.begin(), g.tipos.end(), tipo) == g.tipos.end())
            continue;
        if (!primeiro)
            primeiro = &g;
        if (const char* t = textoComDesvios(g.textos, g.comum, codigo))
            texto = t;
    }
    if (!texto && primeiro)
        texto = primeiro->semTexto;
    return texto ? QString::fromUtf8(texto) : QString();
}

const char* textoComDesvios(std::span<const TextoMotivo> desvios, std::span<const TextoMotivo> comum, int codigo)
{
    for (const TextoMotivo& m : desvios)
        if (m.codigo == codigo)
            return m.texto;
    for (const TextoMotivo& m : comum)
        if (m.codigo == codigo)
            return m.texto;
    return nullptr;
}

std::span<const CodigoRemessa> codigosRemessaComuns() { return kRemessaComum; }

TVORaTipoOcorrencia MemoriaDoRetorno::tipo(int codigo)
{
    if (codigo < 0 || codigo >= 100)
        return m_banco.CodOcorrenciaToTipo(codigo);
    const auto k = static_cast<std::size_t>(codigo);
    if (!m_tipoSabido[k]) {
        m_tipos[k] = m_banco.CodOcorrenciaToTipo(codigo);
        m_tipoSabido[k] = true;
    }
    return m_tipos[k];
}

QString MemoriaDoRetorno::descricaoMotivo(TVORaTipoOcorrencia tipo, int codigo)
{
    for (const Descricao& d : m_descricoes)
        if (d.tipo == tipo && d.codigo == codigo)
            return d.texto;
    m_descricoes.push_back({tipo, codigo, textoPermanente(m_banco.CodMotivoRejeicaoToDescricao(tipo, codigo))});
    return m_descricoes.back().texto;
}

void MemoriaDoRetorno::acrescentarMotivo(TVORaTitulo& t, QStringView codigo, int numero)
{
    acrescentarMotivo(t, codigo, descricaoMotivo(t.OcorrenciaOriginal.Tipo, numero));
}

void MemoriaDoRetorno::acrescentarMotivo(TVORaTitulo& t, QStringView codigo, const QString& descricao)
{
    const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
    if (!t.MotivoRejeicaoComando.isEmpty()) {
        t.MotivoRejeicaoComando.append(codigo.toString());
        t.DescricaoMotivoRejeicaoComando.append(descricao);
        return;
    }
    for (const Listas& l : m_listas) {
        if (l.tipo == tipo && l.codigo == codigo) {
            t.MotivoRejeicaoComando = l.codigos;
            t.DescricaoMotivoRejeicaoComando = l.descricoes;
            return;
        }
    }
    const QString texto = textoPermanente(codigo.toString());
    m_listas.push_back({tipo, texto, QStringList {texto}, QStringList {textoPermanente(descricao)}});
    t.MotivoRejeicaoComando = m_listas.back().codigos;
    t.DescricaoMotivoRejeicaoComando = m_listas.back().descricoes;
}

QString MemoriaDoRetorno::doisDigitos(int n)
{
    if (n < 0 || n > 99)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    static const std::array<QString, 100> k = [] {
        std::array<QString, 100> r;
        for (int i = 0; i < 100; ++i)
            r[static_cast<std::size_t>(i)] = textoPermanente(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        return r;
    }();
    return k[static_cast<std::size_t>(n)];
}

void lerValoresRetorno400(LinhaRetorno l, TVORaTitulo& t)
{
    t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
    t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
    t.ValorIOF = lerValorFixo<13>(l, 215);
    t.ValorAbatimento = lerValorFixo<13>(l, 228);
    t.ValorDesconto = lerValorFixo<13>(l, 241);
    t.ValorRecebido = lerValorFixo<13>(l, 254);
    t.ValorMoraJuros = lerValorFixo<13>(l, 267);
}

TVORaTipoOcorrencia TabelaOcorrencias::tipo(TVORaLayoutRemessa layout, int codigo, TVORaTipoOcorrencia desconhecido) const
{
    if (const OcorrenciaBanco* o = porCodigo(doLayout(layout), codigo))
        return o->tipo;
    if (const OcorrenciaBanco* o = porCodigo(comum, codigo))
        return o->tipo;
    return desconhecido;
}

QString TabelaOcorrencias::codigo(TVORaLayoutRemessa layout, TVORaTipoOcorrencia t) const
{
    if (const OcorrenciaBanco* o = porTipo(doLayout(layout), t))
        return dois(o->codigo);
    if (const OcorrenciaBanco* o = porTipo(comum, t))
        return dois(o->codigo);
    return {};
}

QString TabelaOcorrencias::descricao(TVORaLayoutRemessa layout, TVORaTipoOcorrencia t) const
{
    const OcorrenciaBanco* o = porTipo(doLayout(layout), t);
    if (!o)
        o = porTipo(comum, t);
    if (!o)
        return QStringLiteral("Ocorrência não identificada");
    if (o->texto == kTextoDoCodigo)
        return QString::fromUtf8(textoComDesvios({}, layout == c240 ? textos240 : textos400, o->codigo));
    return QString::fromUtf8(o->texto);
}

QString codigoRemessa(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia tipo)
{
    for (const CodigoRemessa& c : lista)
        if (c.tipo == tipo)
            return dois(c.codigo);
    return QStringLiteral("01");
}

TVORaTipoOcorrencia tipoRemessa(std::span<const CodigoRemessa> lista, int codigo)
{
    for (const CodigoRemessa& c : lista)
        if (c.codigo == codigo)
            return c.tipo;
    return toRemessaRegistrar;
}

QString motivoRejeicao(std::initializer_list<std::span<const MotivoBanco>> listas, TVORaTipoOcorrencia tipo, int codigo)
{
    for (std::span<const MotivoBanco> l : listas)
        for (const MotivoBanco& m : l)
            if (m.tipo == tipo && m.codigo == codigo)
                return m.texto ? QString::fromUtf8(m.texto) : dois(codigo).left(2) + QStringLiteral(" - Outros Motivos");
    return dois(codigo).left(2) + QStringLiteral(" - Outros Motivos");
}

int especieCnab240(const QString& especie)
{
    static const char* const kEspecies[] = {"CH", "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE",
                                            "NCI", "NCR", "NP", "NPR", "TM", "TS", "NS", "RC", "FAT",
                                            "ND", "AP", "ME", "PC", "NF", "DD", "CPR"};
    for (std::size_t i = 0; i < std::size(kEspecies); ++i)
        if (especie == QLatin1StringView(kEspecies[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

int posicaoNaLista(const TListadeBoletos& lista, const TVORaTitulo& t, int& ultima)
{
    const int proxima = ultima + 1;
    if (proxima >= 0 && proxima < lista.Count() && lista.Objects(proxima) == &t)
        return ultima = proxima;
    return ultima = lista.IndexOf(&t);
}

QString cep8(const QString& cep) { return cep8Curto(cep).toString(); }

TextoCurto cep8Curto(const QString& cep)
{
    // The digits alone, "0" ahead of them up to 8, the first 8 of them.
    char16_t digitos[8];
    qsizetype n = 0;
    for (const QChar ch : cep)
        if (ch >= u'0' && ch <= u'9' && n < 8)
            digitos[n++] = ch.unicode();
    TextoCurto r;
    r.encher(u'0', 8 - n);
    r.acrescentar(QStringView(digitos, n));
    return r;
}

namespace {

// A return line's field whose value the layout cannot take: named by line, field and positions.
[[noreturn]] void recusarCampoDoRetorno(int linha, const char* campo, int inicio, QStringView valor, const char* motivo,
                                        const QString& banco)
{
    throw Erro(QStringLiteral("Linha %1 do arquivo de retorno, campo %2 (posições %3 a %4): \"%5\" %6. O arquivo não "
                              "segue o layout do %7.")
                   .arg(linha)
                   .arg(QString::fromLatin1(campo))
                   .arg(inicio)
                   .arg(inicio + valor.size() - 1)
                   .arg(valor.toString(), QString::fromUtf8(motivo), banco));
}

[[noreturn]] void recusarCampoDoRetorno(int linha, const char* campo, int inicio, LinhaRetorno valor, const char* motivo,
                                        const QString& banco)
{
    recusarCampoDoRetorno(linha, campo, inicio, QStringView(valor.toString()), motivo, banco);
}

} // namespace

int lerCodigoRetorno(QStringView valor, int linha, const char* campo, int inicio, const QString& banco)
{
    if (valor.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = paraInteiro(valor, &ok);
    if (!ok || n < 0 || n > 999999)
        recusarCampoDoRetorno(linha, campo, inicio, valor, "não é um número", banco);
    return static_cast<int>(n);
}

int lerCodigoRetornoDosBytes(LinhaRetorno valor, int linha, const char* campo, int inicio, const QString& banco)
{
    if (valor.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = paraInteiro(valor, &ok);
    if (!ok || n < 0 || n > 999999)
        return lerCodigoRetorno(QStringView(valor.toString()), linha, campo, inicio, banco); // names the field
    return static_cast<int>(n);
}

QString tipoPessoa400(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("01");
    case pJuridica: return QStringLiteral("02");
    default: return QStringLiteral("00");
    }
}

QString variacaoCarteira400(qint64 carteira, TVORaCaracTitulo caracteristica)
{
    if (carteira == 11 || carteira == 17) {
        switch (caracteristica) {
        case tcVinculada: return QStringLiteral("02VIN");
        case tcDescontada: return QStringLiteral("04DSC");
        case tcVendor: return QStringLiteral("08VDR");
        default: break;
        }
    }
    return QString(5, u' ');
}

QString codigoEmissao240(const QString& nomeBanco, TVORaResponEmissao emissao, const TVORaTitulo& t)
{
    switch (emissao) {
    case tbCliEmite: return QStringLiteral("22");
    case tbBancoEmite: return QStringLiteral("11");
    case tbBancoReemite: return QStringLiteral("41");
    case tbBancoNaoReemite: return QStringLiteral("52");
    case tbBancoPreEmite: break;
    }
    throw Erro(QStringLiteral("%1: a emissão do boleto \"pré-emitido pelo banco\" não tem código no arquivo CNAB 240 "
                              "(título %2).")
                   .arg(nomeBanco, t.NumeroDocumento));
}

LarguraNossoNumero::LarguraNossoNumero(TVORaBanco* banco, int largura)
    : m_banco(banco)
    , m_anterior(banco->TamanhoMaximoNossoNum())
{
    m_banco->setTamanhoMaximoNossoNum(largura);
}

LarguraNossoNumero::~LarguraNossoNumero() { m_banco->setTamanhoMaximoNossoNum(m_anterior); }

void lerRetorno400PorForma(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno400& f)
{
    TVORaBoleto& b = banco.Boleto();
    LarguraNossoNumero largura(banco.VORaBanco, f.largura);
    const LinhaRetorno h = ARetorno.first();
    banco.ConferirBancoRetorno(posicao(h, 77, 3));
    const QString agencia = posicao(h, 27, 4).trimmed().toString();
    const QString digitoAgencia = posicao(h, 31, 1).toString();
    const QString conta = posicao(h, 32, 8).trimmed().toString();
    const QString digitoConta = posicao(h, 40, 1).toString();
    const QString codigo = posicao(h, f.posCodigo, f.tamCodigo).toString();
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 101, 7)));
    banco.ValidarDadosRetorno(agencia, conta, QString(), false);

    TVORaCedente& c = b.Cedente;
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setAgencia(agencia);
        c.AgenciaDigito = digitoAgencia;
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        c.CodigoCedente = codigo;
        c.Convenio = codigo;
    }

    lerDetalhesRetorno400(banco, ARetorno, f);
}

namespace {

// The amounts of a detail, where the reading takes them and named as a refusal names them.
struct CampoDoDetalhe {
    const char* nome;
    int inicio, tamanho;
};
constexpr CampoDoDetalhe kValoresDoDetalhe[] = {
    {"ValorDocumento", 153, 13},
    {"ValorDespesaCobranca", 182, 7},
    {"ValorOutrasDespesas", 189, 13},
    {"ValorIOF", 215, 13},
    {"ValorAbatimento", 228, 13},
    {"ValorDesconto", 241, 13},
    {"ValorRecebido", 254, 13},
    {"ValorMoraJuros", 267, 13},
    {"ValorOutrosCreditos", 280, 13},
};
enum ValorDoDetalhe {
    vDocumento,
    vDespesaCobranca,
    vOutrasDespesas,
    vIOF,
    vAbatimento,
    vDesconto,
    vRecebido,
    vMora,
    vOutrosCreditos,
    kQuantosValores
};
static_assert(std::size(kValoresDoDetalhe) == kQuantosValores);

// Whether a field that is not digits alone or blanks alone (those lerValorDeDoisBlocos reads) is an
// amount still: digits in one run with blanks only around them, or blank in the wider sense (a tab,
// a no-break space).
bool valorEntreBrancos(LinhaRetorno v)
{
    int trechos = 0;
    bool antesDigito = false;
    for (qsizetype k = 0; k < v.size(); ++k) {
        const unsigned char c = v.byte(k);
        const bool digito = c >= '0' && c <= '9';
        if (!digito && c != ' ')
            return v.trimmed().isEmpty();
        trechos += digito && !antesDigito;
        antesDigito = digito;
    }
    return trechos <= 1;
}

// The amounts and dates of a detail, each read once for the check a form asks (see
// FormaRetorno400) and for its title alike. The check comes before the title is made, so a
// refused file leaves no half-read title behind; it refuses, in this order, a missing occurrence
// code, an amount that is not one, a date that is not one and an IOF, rebate or discount above
// the face value.
struct LeituraDoDetalhe {
    Currency valores[kQuantosValores];
    QDate ocorrencia, vencimento, credito;
    bool temCredito = false;

    LeituraDoDetalhe(LinhaRetorno l, const FormaRetorno400& f, int linha, const QString& banco)
    {
        const bool conferir = f.recusarValoresImpossiveis;
        if (conferir) {
            const LinhaRetorno codigo = posicao(l, 109, 2);
            if (!(codigo.size() == 2 && codigo.byte(0) - unsigned('0') <= 9 && codigo.byte(1) - unsigned('0') <= 9)
                && codigo.trimmed().isEmpty())
                recusarCampoDoRetorno(linha, "Ocorrencia", 109, codigo, "não tem código de ocorrência", banco);
        }
        for (int k = 0; k < kQuantosValores; ++k) {
            const CampoDoDetalhe& c = kValoresDoDetalhe[k];
            const int inicio = k == vRecebido ? f.posRecebido : c.inicio;
            const LinhaRetorno v = posicao(l, inicio, c.tamanho);
            if (lerValorDeDoisBlocos(v, valores[k]))
                continue;
            if (conferir && !valorEntreBrancos(v))
                recusarCampoDoRetorno(linha, c.nome, inicio, v, "não é um valor", banco);
            valores[k] = lerValorDosBytes(v);
        }
        const LinhaRetorno diaOcorrencia = posicao(l, 111, 6), diaVencimento = posicao(l, 147, 6),
                           diaCredito = posicao(l, 176, 6);
        ocorrencia = lerData6(diaOcorrencia);
        vencimento = lerData6(diaVencimento);
        // A credit day of zeros or blanks is none: no date worked out.
        temCredito = paraInteiro(diaCredito) != 0;
        if (temCredito)
            credito = lerData6(diaCredito);
        if (!conferir)
            return;
        const auto data = [&](const QDate& d, LinhaRetorno v, const char* nome, int inicio) {
            if (!d.isValid() && paraInteiro(v) != 0 && !v.trimmed().isEmpty())
                recusarCampoDoRetorno(linha, nome, inicio, v, "não é uma data", banco);
        };
        data(ocorrencia, diaOcorrencia, "DataOcorrencia", 111);
        data(vencimento, diaVencimento, "Vencimento", 147);
        if (temCredito)
            data(credito, diaCredito, "DataCredito", 176);
        // A face value the title has: none of these can go past it.
        const Currency face = valores[vDocumento];
        if (face > Currency()) {
            for (const int k : {vIOF, vAbatimento, vDesconto}) {
                const CampoDoDetalhe& c = kValoresDoDetalhe[k];
                if (valores[k] > face)
                    recusarCampoDoRetorno(
                        linha, c.nome, c.inicio, posicao(l, c.inicio, c.tamanho),
                        QStringLiteral("passa do valor do título (%1)").arg(formatarReais(face)).toUtf8().constData(), banco);
            }
        }
    }
};

// Whether a line's first character is one of the kinds of detail (Latin-1 characters) the form reads.
bool tipoDeDetalhe(const char* tipos, QChar c)
{
    for (const char* p = tipos; *p; ++p)
        if (c.unicode() == static_cast<unsigned char>(*p))
            return true;
    return false;
}

} // namespace

void lerDetalhesRetorno400(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno400& f)
{
    TVORaBoleto& b = banco.Boleto();
    const QString& nomeBanco = banco.Nome;
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(banco);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (l.isEmpty() || !tipoDeDetalhe(f.detalhes, l.at(0)))
            continue;
        const LeituraDoDetalhe lido(l, f, i + 1, nomeBanco);
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, f.posSeuNumero, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        const int ocorrencia = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, nomeBanco);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        if ((ocorrencia >= 5 && ocorrencia <= 8) || ocorrencia == 15 || ocorrencia == 46) {
            const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
            t.CodigoLiquidacao = f.liquidacaoDoisCaracteres
                ? textos.texto(posicao(l, 109, 2))
                : memoria.porCodigo(3000 + ocorrencia, QStringView(), [ocorrencia](QStringView) { return QString::number(ocorrencia); });
            t.CodigoLiquidacaoDescricao = memoria.porCodigo(2000 + static_cast<int>(tipo), QStringView(), [&](QStringView) {
                return banco.TipoOcorrenciaToDescricao(tipo);
            });
        }
        if (ocorrencia >= 2 && ocorrencia <= 10) {
            // A blank reason is none; anything else must be a number.
            const LinhaRetorno motivo = posicao(l, f.posMotivo, 2);
            if (!motivo.trimmed().isEmpty()) {
                const int n = lerCodigoRetorno(motivo, i + 1, "MotivoRejeicao", f.posMotivo, nomeBanco);
                memoria.acrescentarMotivo(t, CampoCurto(motivo), n);
            }
        }
        t.DataOcorrencia = lido.ocorrencia;
        t.setVencimento(lido.vencimento);
        t.setValorDocumento(lido.valores[vDocumento]);
        t.ValorIOF = lido.valores[vIOF];
        t.ValorAbatimento = lido.valores[vAbatimento];
        t.ValorDesconto = lido.valores[vDesconto];
        t.ValorRecebido = lido.valores[vRecebido];
        t.ValorMoraJuros = lido.valores[vMora];
        t.ValorOutrosCreditos = lido.valores[vOutrosCreditos];
        t.setCarteira(QStringView(CampoCurto(posicao(l, 107, 2))));
        t.setNossoNumero(posicao(l, f.posNossoNumero, f.tamNossoNumero), textos);
        t.ValorDespesaCobranca = lido.valores[vDespesaCobranca];
        t.ValorOutrasDespesas = lido.valores[vOutrasDespesas];
        if (lido.temCredito)
            t.DataCredito = lido.credito;
    }
}

void lerCabecalhoRetorno240(TVORaBancoClass& banco, LinhaRetorno h, int tamConvenio)
{
    TVORaBoleto& b = banco.Boleto();
    banco.ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    TVORaCedente& c = b.Cedente;
    if (!b.LeCedenteRetorno && cnpj != soDigitos(c.CNPJCPF()))
        throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
    if (b.LeCedenteRetorno) {
        QString convenio = posicao(h, 33, tamConvenio).toString();
        qsizetype z = 0;
        while (z < convenio.size() && convenio.at(z) == u'0')
            ++z;
        c.Nome = posicao(h, 73, 30).trimmed().toString();
        c.setCNPJCPF(cnpj);
        c.Convenio = convenio.mid(z).trimmed();
        c.setAgencia(posicao(h, 53, 5).trimmed().toString());
        c.AgenciaDigito = posicao(h, 58, 1).trimmed().toString();
        c.setConta(posicao(h, 59, 12).trimmed().toString());
        c.ContaDigito = posicao(h, 71, 1).trimmed().toString();
    }
    c.TipoInscricao = posicao(h, 18, 1) == u"1" ? pFisica : pJuridica;
}

void lerSegmentosTU(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno240& f)
{
    TVORaBoleto& b = banco.Boleto();
    const auto data = [](LinhaRetorno l, int p) -> QDate {
        const LinhaRetorno v = posicao(l, p, 8);
        return v == u"00000000" ? QDate() : lerData8(v);
    };
    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(banco);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->SeuNumero = textos.texto(posicao(l, 106, 25));
        t->NumeroDocumento = textos.texto(posicao(l, 59, 15));
        t->setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
        if (posicao(l, 74, 8) != u"00000000")
            t->setVencimento(data(l, 74));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->setNossoNumero(posicao(l, f.posNossoNumero, f.tamNossoNumero), textos);
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, banco.Nome));
        if (!motivosEmBranco(l, 214, 5))
            for (int p = 214; p <= 222; p += 2) {
                const LinhaRetorno codigo = posicao(l, p, 2);
                if (codigo.emBranco())
                    continue;
                const int n = lerCodigoRetorno(codigo, i + 1, "MotivoRejeicao", p, banco.Nome);
                memoria.acrescentarMotivo(*t, QStringView(CampoCurto(codigo)), n);
            }
    };
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento == 'U') {
            t->ValorMoraJuros = lerValorFixo<15>(l, 18);
            t->ValorDesconto = lerValorFixo<15>(l, 33);
            t->ValorAbatimento = lerValorFixo<15>(l, 48);
            t->ValorIOF = lerValorFixo<15>(l, 63);
            if (f.pagoECreditado) {
                t->ValorPago = lerValorFixo<15>(l, 78);
                t->ValorRecebido = lerValorFixo<15>(l, 93);
            } else {
                t->ValorRecebido = lerValorFixo<15>(l, 78);
            }
            if (f.outrasDespesas) {
                t->ValorOutrasDespesas = lerValorFixo<15>(l, 108);
                t->ValorOutrosCreditos = lerValorFixo<15>(l, 123);
            } else {
                t->ValorOutrosCreditos = lerValorFixo<15>(l, 108);
            }
            t->DataOcorrencia = data(l, 138);
            t->DataCredito = data(l, 146);
        }
    };
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

void recusarSemCodigo(const QString& nomeBanco, const char* campo, const char* valor)
{
    throw Erro(QStringLiteral("%1: o layout do banco não tem código para %2 \"%3\"; a remessa não foi gerada.")
                   .arg(nomeBanco, QString::fromUtf8(campo), QString::fromUtf8(valor)));
}

void recusarNaoImplementado(const char* oQue, const QString& nomeBanco, int numeroBanco)
{
    throw Erro(QStringLiteral("%1 não implementado para o banco %2 (%3).")
                   .arg(QLatin1StringView(oQue), nomeBanco)
                   .arg(numeroBanco, 3, 10, QLatin1Char('0')));
}

} // namespace quorel::bancos
