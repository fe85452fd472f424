#include "finance/banks/bancoalfa.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

using F = Formato;

const CodigoRemessa kRemessa[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarExclusivoCliente},
    {8, toRemessaAlterarNumeroTituloBeneficiario},
    {9, toRemessaProtestar},
    {10, toRemessaNaoProtestar},
    {18, toRemessaSustarProtestoBaixarTitulo},
    {19, toRemessaSustarProtestoManterCarteira},
    {31, toRemessaAlterarOutrosDados},
};

const OcorrenciaBanco kRetorno[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidação normal"},
    {7, toRetornoLiquidadoPorConta, "07-Liquidação por conta"},
    {9, toRetornoBaixadoViaArquivo, "09-Baixado Automaticamente via Arquivo"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixado conforme instruções da Agência"},
    {11, toRetornoTituloEmSer, "11-Em Ser – Arquivo de títulos pendentes"},
    {12, toRetornoAbatimentoConcedido, "12-Abatimento Concedido"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoLiquidadoEmCartorio, "15-Liquidação em Cartório"},
    {16, toRetornoTituloPagoEmCheque, "16-Título Pago em Cheque – Vinculado"},
    {17, toRetornoLiquidadoAposBaixaOuNaoRegistro, "17-Liquidação após baixa ou Título não registrado"},
    {18, toRetornoAcertoDepositaria, "18-Acerto de Depositária"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirmação Recebimento Instrução de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirmação Recebimento Instrução Sustação de Protesto"},
    {21, toRetornoAcertoControleParticipante, "21-Acerto do Controle do Participante"},
    {22, toRetornoTituloPagamentoCancelado, "22-Título Com Pagamento Cancelado"},
    {23, toRetornoEncaminhadoACartorio, "23-Entrada do Título em Cartório"},
    {24, toRetornoEntradaRejeitaCEPIrregular, "24-Entrada rejeitada por CEP Irregular"},
    {27, toRetornoBaixaRejeitada, "27-Baixa Rejeitada"},
    {28, toRetornoDebitoTarifas, "28-Débito de tarifas/custas"},
    {30, toRetornoAlteracaoOutrosDadosRejeitada, "30-Alteração de Outros Dados Rejeitados"},
    {32, toRetornoInstrucaoRejeitada, "32-Instrução Rejeitada"},
    {33, toRetornoRecebimentoInstrucaoAlterarDados, "33-Confirmação Pedido Alteração Outros Dados"},
    {34, toRetornoRetiradoDeCartorio, "34-Retirado de Cartório e Manutenção Carteira"},
    {35, toRetornoDesagendamentoDebitoAutomatico, "35-Desagendamento do débito automático"},
    {68, toRetornoAcertoDadosRateioCredito, "68-Acerto dos dados do rateio de Crédito"},
    {69, toRetornoCancelamentoDadosRateio, "69-Cancelamento dos dados do rateio"},
};

const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// Entry confirmations read as the Bradesco family words them (motivosRejeicaoComuns), with one of
// the bank's own.
const MotivoBanco kMotivos[] = {
    {toRetornoRegistroConfirmado, 76, "76-Pagador Eletrônico DDA (NOVO)- Esse motivo somente será disponibilizado no arquivo retorno para as empresas cadastradas nessa condição"},
    {toRetornoRegistroRecusado, 2, "02– Código do registro detalhe inválido"},
    {toRetornoRegistroRecusado, 3, "03– Código da ocorrência inválida"},
    {toRetornoRegistroRecusado, 4, "04– Código de ocorrência não permitida para a carteira"},
    {toRetornoRegistroRecusado, 5, "05– Código de ocorrência não numérico"},
    {toRetornoRegistroRecusado, 7, "07– Agência/conta/Digito - |Inválido"},
    {toRetornoRegistroRecusado, 8, "08– Nosso número inválido"},
    {toRetornoRegistroRecusado, 9, "09– Nosso número duplicado"},
    {toRetornoRegistroRecusado, 10, "10– Carteira inválida"},
    {toRetornoRegistroRecusado, 16, "16– Data de vencimento inválida"},
    {toRetornoRegistroRecusado, 18, "18– Vencimento fora do prazo de operação"},
    {toRetornoRegistroRecusado, 20, "20– Valor do Título inválido"},
    {toRetornoRegistroRecusado, 21, "21– Espécie do Título inválida"},
    {toRetornoRegistroRecusado, 22, "22– Espécie não permitida para a carteira"},
    {toRetornoRegistroRecusado, 24, "24– Data de emissão inválida"},
    {toRetornoRegistroRecusado, 38, "38– Prazo para protesto inválido"},
    {toRetornoRegistroRecusado, 44, "44– Agência Cedente não prevista"},
    {toRetornoRegistroRecusado, 50, "50– CEP irregular - Banco Correspondente"},
    {toRetornoRegistroRecusado, 63, "63– Entrada para Título já cadastrado"},
    {toRetornoRegistroRecusado, 65, "65– Título rejeitado na operação - Cevar."},
    {toRetornoRegistroRecusado, 68, "68– Débito não agendado – erro nos dados de remessa"},
    {toRetornoRegistroRecusado, 69, "69– Débito não agendado – Sacado não consta no cadastro de autorizante"},
    {toRetornoRegistroRecusado, 70, "70– Débito não agendado – Cedente não autorizado pelo Sacado"},
    {toRetornoRegistroRecusado, 71, "71– Débito não agendado – Cedente não participa do débito Automático"},
    {toRetornoRegistroRecusado, 72, "72– Débito não agendado – Código de moeda diferente de R$"},
    {toRetornoRegistroRecusado, 73, "73– Débito não agendado – Data de vencimento inválida"},
    {toRetornoRegistroRecusado, 74, "74– Débito não agendado – Conforme seu pedido, Título não registrado"},
    {toRetornoRegistroRecusado, 75, "75– Débito não agendado – Tipo de número de inscrição do debitado inválido"},
    {toRetornoInstrucaoRejeitada, 1, "01- Código do Banco inválido"},
    {toRetornoInstrucaoRejeitada, 2, "02- Código do registro detalhe inválido"},
    {toRetornoInstrucaoRejeitada, 4, "04- Código de ocorrência não permitido para a carteira"},
    {toRetornoInstrucaoRejeitada, 5, "05- Código de ocorrência não numérico"},
    {toRetornoInstrucaoRejeitada, 7, "07- Agência/Conta/dígito inválidos"},
    {toRetornoInstrucaoRejeitada, 8, "08- Nosso número inválido"},
    {toRetornoInstrucaoRejeitada, 10, "10- Carteira inválida"},
    {toRetornoInstrucaoRejeitada, 15, "15- Características da cobrança incompatíveis"},
    {toRetornoInstrucaoRejeitada, 16, "16- Data de vencimento inválida"},
    {toRetornoInstrucaoRejeitada, 17, "17- Data de vencimento anterior a data de emissão"},
    {toRetornoInstrucaoRejeitada, 18, "18- Vencimento fora do prazo de operação"},
    {toRetornoInstrucaoRejeitada, 20, "20- Valor do título inválido"},
    {toRetornoInstrucaoRejeitada, 21, "21- Espécie do Título inválida"},
    {toRetornoInstrucaoRejeitada, 22, "22- Espécie não permitida para a carteira"},
    {toRetornoInstrucaoRejeitada, 24, "24- Data de emissão inválida"},
    {toRetornoInstrucaoRejeitada, 28, "28- Código de desconto via Telebradesco inválido"},
    {toRetornoInstrucaoRejeitada, 29, "29- Valor do desconto maior/igual ao valor do Título"},
    {toRetornoInstrucaoRejeitada, 30, "30- Desconto a conceder não confere"},
    {toRetornoInstrucaoRejeitada, 31, "31- Concessão de desconto - Já existe desconto anterior"},
    {toRetornoInstrucaoRejeitada, 33, "33- Valor do abatimento inválido"},
    {toRetornoInstrucaoRejeitada, 34, "34- Valor do abatimento maior/igual ao valor do Título"},
    {toRetornoInstrucaoRejeitada, 36, "36- Concessão abatimento - Já existe abatimento anterior"},
    {toRetornoInstrucaoRejeitada, 38, "38- Prazo para protesto inválido"},
    {toRetornoInstrucaoRejeitada, 39, "39- Pedido de protesto não permitido para o Título"},
    {toRetornoInstrucaoRejeitada, 40, "40- Título com ordem de protesto emitido"},
    {toRetornoInstrucaoRejeitada, 41, "41- Pedido cancelamento/sustação para Título sem instrução de protesto"},
    {toRetornoInstrucaoRejeitada, 42, "42- Código para baixa/devolução inválido"},
    {toRetornoInstrucaoRejeitada, 45, "45- Nome do Sacado não informado"},
    {toRetornoInstrucaoRejeitada, 46, "46- Tipo/número de inscrição do Sacado inválidos"},
    {toRetornoInstrucaoRejeitada, 47, "47- Endereço do Sacado não informado"},
    {toRetornoInstrucaoRejeitada, 48, "48- CEP Inválido"},
    {toRetornoInstrucaoRejeitada, 50, "50- CEP referente a um Banco correspondente"},
    {toRetornoInstrucaoRejeitada, 53, "53- Tipo de inscrição do sacador avalista inválidos"},
    {toRetornoInstrucaoRejeitada, 60, "60- Movimento para Título não cadastrado"},
    {toRetornoInstrucaoRejeitada, 77, "77- Transferência para desconto não permitido para a carteira"},
    {toRetornoInstrucaoRejeitada, 85, "85- Título com pagamento vinculado"},
    {toRetornoInstrucaoRejeitada, 86, "86- Seu número inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 1, "01- Código do Banco inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 4, "04- Código de ocorrência não permitido para a carteira"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 5, "05- Código da ocorrência não numérico"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 8, "08- Nosso número inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 15, "15- Característica da cobrança incompatível"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 16, "16- Data de vencimento inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 17, "17- Data de vencimento anterior a data de emissão"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 18, "18- Vencimento fora do prazo de operação"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 24, "24- Data de emissão Inválida"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 29, "29- Valor do desconto maior/igual ao valor do Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 30, "30- Desconto a conceder não confere"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 31, "31- Concessão de desconto já existente ( Desconto anterior )"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 33, "33- Valor do abatimento inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 34, "34- Valor do abatimento maior/igual ao valor do Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 38, "38- Prazo para protesto inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 39, "39- Pedido de protesto não permitido para o Título"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 40, "40- Título com ordem de protesto emitido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 42, "42- Código para baixa/devolução inválido"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 60, "60- Movimento para Título não cadastrado"},
    {toRetornoAlteracaoOutrosDadosRejeitada, 85, "85- Título com Pagamento Vinculado."},
    {toRetornoBaixaRejeitada, 4, "04- Codigo de ocorrencia nao permitido para a carteira"},
    {toRetornoBaixaRejeitada, 7, "07- Agencia\\Conta\\Digito invalidos"},
    {toRetornoBaixaRejeitada, 8, "08- Nosso numero invalido"},
    {toRetornoBaixaRejeitada, 10, "10- Carteira invalida"},
    {toRetornoBaixaRejeitada, 15, "15- Carteira\\Agencia\\Conta\\NossoNumero invalidos"},
    {toRetornoBaixaRejeitada, 40, "40- Titulo com ordem de protesto emitido"},
    {toRetornoBaixaRejeitada, 42, "42- Codigo para baixa/devolucao via Telebradesco invalido"},
    {toRetornoBaixaRejeitada, 60, "60- Movimento para titulo nao cadastrado"},
    {toRetornoBaixaRejeitada, 77, "77- Transferencia para desconto nao permitido para a carteira"},
    {toRetornoBaixaRejeitada, 85, "85- Titulo com pagamento vinculado"},
    {toRetornoBaixadoInstAgencia, 0, "00- Baixado conforme instrucoes na agencia"},
    {toRetornoBaixadoInstAgencia, 14, "14- Titulo protestado"},
    {toRetornoBaixadoInstAgencia, 15, "15- Titulo excluido"},
    {toRetornoBaixadoInstAgencia, 16, "16- Titulo baixado pelo banco por decurso de prazo"},
    {toRetornoBaixadoInstAgencia, 20, "20- Titulo baixado e transferido para desconto"},
    {toRetornoBaixadoViaArquivo, 10, "10- Baixa comandada pelo cliente"},
    {toRetornoDebitoTarifas, 3, "03- Tarifa de sustação"},
    {toRetornoDebitoTarifas, 4, "04- Tarifa de protesto"},
    {toRetornoDebitoTarifas, 8, "08- Custas de protesto"},
    {toRetornoDesagendamentoDebitoAutomatico, 81, "81- Tentativas esgotadas, baixado"},
    {toRetornoDesagendamentoDebitoAutomatico, 82, "82- Tentativas esgotadas, pendente"},
    {toRetornoEntradaRejeitaCEPIrregular, 48, "48- CEP invalido"},
    {toRetornoLiquidado, 0, "00- Titulo pago com dinheiro"},
    {toRetornoLiquidado, 15, "15- Titulo pago com cheque"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, 0, "00- Pago com dinheiro"},
    {toRetornoLiquidadoAposBaixaOuNaoRegistro, 15, "15- Pago com cheque"},
    {toRetornoLiquidadoEmCartorio, 0, "00- Pago com dinheiro"},
    {toRetornoLiquidadoEmCartorio, 15, "15- Pago com cheque"},
};

} // namespace

const LayoutRegistro& TVORaBancoAlfa::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Alfa - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {2, 19, F::Brancos, ""},
                                                                                          {37, 1, F::N, "ContaDigito"},
                                                                                          {63, 3, F::Literal, "025"},
                                                                                          {66, 5, F::Zeros, ""},
                                                                                          {83, 10, F::N, "DescontoAntecipacao"},
                                                                                          {93, 1, F::A, "TipoBoleto"},
                                                                                          {94, 1, F::Brancos, ""},
                                                                                          {95, 10, F::A, "Operacao"},
                                                                                          {105, 4, F::Brancos, ""},
                                                                                          {140, 3, F::Zeros, ""},
                                                                                          {157, 4, F::N, "Instrucoes"},
                                                                                          {219, 2, F::N, "TipoSacado"},
                                                                                          {315, 12, F::Brancos, ""},
                                                                                          {335, 15, F::N, "CNPJCPFAvalista"},
                                                                                          {350, 2, F::Brancos, ""},
                                                                                          {352, 43, F::T, "NomeAvalista"},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoAlfa::LayoutMensagem400()
{
    static const LayoutRegistro l("Banco Alfa - mensagem CNAB 400", 400, {
                                                                             {1, 1, F::Literal, "2"},
                                                                             {2, 80, F::T, "Linha2"},
                                                                             {82, 80, F::T, "Linha3"},
                                                                             {162, 80, F::T, "Linha4"},
                                                                             {242, 80, F::T, "Linha5"},
                                                                             {322, 45, F::Brancos, ""},
                                                                             {367, 3, F::N, "Carteira"},
                                                                             {370, 5, F::N, "Agencia"},
                                                                             {375, 7, F::N, "Conta"},
                                                                             {382, 1, F::N, "ContaDigito"},
                                                                             {383, 11, F::N, "NossoNumero"},
                                                                             {394, 1, F::A, "DigitoNossoNumero"},
                                                                             {395, 6, F::N, "Sequencia"},
                                                                         });
    return l;
}

TVORaBancoAlfa::TVORaBancoAlfa(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 2;
    Nome = QStringLiteral("BANCO ALFA S.A.");
    Numero = 25;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 5;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    CodParametroMovimento = QStringLiteral("32");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 7;
}

QString TVORaBancoAlfa::GetLocalPagamento() { return QStringLiteral("Pagável em qualquer Banco, mesmo após o vencimento."); }

QString TVORaBancoAlfa::DefineNumeroDocumentoModulo(const TVORaTitulo& t)
{
    const QString c = t.Carteira().toUpper();
    const bool semCarteira = c == u"11" || c == u"21" || c == u"31" || c == u"41";
    return (semCarteira ? QStringLiteral("00") : t.Carteira()) + padEsquerda(t.NossoNumero(), 11);
}

QString TVORaBancoAlfa::ConverterDigitoModuloFinal()
{
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("0") : QString::number(Modulo.DigitoFinal());
}

void TVORaBancoAlfa::ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t)
{
    if (Cedente().ResponEmissao == tbBancoEmite) {
        nossoNumero = QString(CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), QString()), u'0');
        digito = QStringLiteral("0");
        return;
    }
    nossoNumero = padEsquerda(t.NossoNumero(), 11);
    digito = CalcularDigitoVerificador(t);
}

QString TVORaBancoAlfa::nossoNumeroDez(const QString& nossoNumero) const
{
    // The slip's ten places take any our number up to 2147483647; a larger one would be printed
    // as another title's or as zeros, so it stops the slip naming the field.
    bool ok = false;
    const qint64 n = paraInteiro(soDigitos(nossoNumero), &ok);
    if (n > 2147483647)
        throw Erro(QStringLiteral("%1: Nosso Número \"%2\" acima de 2147483647 não cabe no boleto.").arg(Nome, nossoNumero));
    return padEsquerda(QString::number(ok ? n : 0), 10);
}

QString TVORaBancoAlfa::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    const TVORaCedente& c = Cedente();
    exigirDigitos(Nome, "Agência", c.Agencia());
    exigirDigitos(Nome, "Carteira", t.Carteira());
    return numeroNoCampo(Nome, "Agência", c.Agencia(), 4) + numeroNoCampo(Nome, "Carteira", t.Carteira(), 2)
        + nossoNumeroDez(nn) + dv + numeroNoCampo(Nome, "Conta", soDigitos(c.Conta()) + soDigitos(c.ContaDigito), 7)
        + u'0';
}

QString TVORaBancoAlfa::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return nossoNumeroDez(t.NossoNumero()) + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoAlfa::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    bool ok = false;
    const qint64 agencia = paraInteiro(c.Agencia(), &ok);
    return padEsquerda(QString::number(ok ? agencia : 0), 4) + u'/'
        + padEsquerda(QString::number(paraInteiro(soDigitos(c.Conta()))), 7) + c.ContaDigito;
}

QString TVORaBancoAlfa::DefineEspecieDoc(const TVORaTitulo& t)
{
    static const std::pair<const char*, const char*> k[] = {{"DM", "01"}, {"NP", "02"}, {"RC", "03"}, {"NS", "04"}, {"CH", "05"}};
    const QString e = t.EspecieDoc.trimmed();
    for (const auto& [sigla, codigo] : k)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return QStringLiteral("99");
}

int TVORaBancoAlfa::DefineTamanhoAgenciaRemessa()
{
    TamanhoAgencia = 5;
    return 5;
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoAlfa::TabelaDeOcorrencias() { return {&kOcorrencias, c400}; }

QString TVORaBancoAlfa::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    if (t == toRetornoRegistroConfirmado)
        return motivoRejeicao({kMotivos, motivosRejeicaoComuns()}, t, codigo);
    return motivoRejeicao({kMotivos}, t, codigo);
}

TVORaBancoClass::CodigosDeRemessa TVORaBancoAlfa::InstrucoesDaRemessa() { return {kRemessa, kRemessa}; }

void TVORaBancoAlfa::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    Registro r(LayoutDetalhe400());
    r.set("Carteira", paraInteiro(t.Carteira()))
        .set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("ContaDigito", aparado(c.ContaDigito))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("DescontoAntecipacao", centavosCurto(t.ValorDescontoAntDia))
        .set("TipoBoleto", DefineTipoBoleto(t))
        .set("Operacao", c.Operacao)
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", DefineEspecieDoc(t))
        .set("Aceite", DefineAceite(t))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", DefineDataDesconto(t, QStringLiteral("ddMMyy")))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("CEP", cep8Curto(s.CEP))
        .setSoDigitos("CNPJCPFAvalista", s.SacadoAvalista.CNPJCPF)
        .set("NomeAvalista", s.Avalista())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

QString TVORaBancoAlfa::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // The first line of the message goes on the slip only; lines two to five make the record.
    if (t.Mensagem.size() < 2)
        return {};
    const auto linha = [&t](int i) { return i < t.Mensagem.size() ? removerAcentos(t.Mensagem.at(i)) : QString(); };
    const TVORaCedente& c = Cedente();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    Registro r(LayoutMensagem400());
    r.set("Linha2", linha(1))
        .set("Linha3", linha(2))
        .set("Linha4", linha(3))
        .set("Linha5", linha(4))
        .set("Carteira", paraInteiro(t.Carteira()))
        .set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("ContaDigito", paraInteiro(soDigitos(c.ContaDigito)))
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("Sequencia", nRegistro + 1);
    return r.montar();
}

void TVORaBancoAlfa::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // The return keeps a four-digit agency where the remittance writes five; the width goes back
    // however the reading ends.
    struct Voltar {
        TVORaBancoAlfa* b;
        ~Voltar() { b->DefineTamanhoAgenciaRemessa(); }
    } voltar {this};
    TamanhoAgencia = 4;
    TVORaBancoClass::LerRetorno400(ARetorno);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoAlfa)

} // namespace quorel::bancos
