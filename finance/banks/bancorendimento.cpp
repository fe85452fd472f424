#include "finance/banks/bancorendimento.h"

#include "base/errors.h"
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/correspondentes.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;
using namespace correspondentes;

// Codes 07, 11, 41 and 42 are the bank's without a text of their own.
const OcorrenciaBanco kRetorno[] = {
    {2, toRetornoRegistroConfirmado, "02-Entrada Confirmada"},
    {3, toRetornoRegistroRecusado, "03-Entrada Rejeitada"},
    {6, toRetornoLiquidado, "06-Liquidacao Normal"},
    {7, toRetornoLiquidadoParcialmente, ""},
    {9, toRetornoBaixaAutomatica, "09-Baixa Automática"},
    {10, toRetornoBaixadoInstAgencia, "10-Baixa por ter sido liquidado"},
    {11, toRetornoTituloEmSer, ""},
    {12, toRetornoAbatimentoConcedido, "12-Confirma Abatimento"},
    {13, toRetornoAbatimentoCancelado, "13-Abatimento Cancelado"},
    {14, toRetornoVencimentoAlterado, "14-Vencimento Alterado"},
    {15, toRetornoLiquidadoEmCartorio, "15-Baixa Rejeitada"},
    {16, toRetornoBaixadoFrancoPagamento, "16-Instrução Rejeitada"},
    {19, toRetornoRecebimentoInstrucaoProtestar, "19-Confirma Recebimento de Ordem de Protesto"},
    {20, toRetornoRecebimentoInstrucaoSustarProtesto, "20-Confirma Recebimento de Ordem de Sustação"},
    {23, toRetornoEncaminhadoACartorio, "23-Título enviado para cartório"},
    {40, toRetornoBaixaPorProtesto, "40-Tarifa de Entrada (debitada na Liquidação) "},
    {41, toRetornoLiquidadoAposBaixaOuNaoRegistro, ""},
    {42, toRetornoRetiradoDeCartorio, ""},
    {43, toRetornoDespesasProtesto, "43-Baixado por ter sido protestado"},
};
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

const CodigoRemessa kRemessaLida[] = {
    {2, toRemessaBaixar},
    {4, toRemessaConcederAbatimento},
    {5, toRemessaCancelarAbatimento},
    {6, toRemessaAlterarVencimento},
    {7, toRemessaAlterarControleParticipante},
    {8, toRemessaAlterarNumeroControle},
    {9, toRemessaProtestar},
    {10, toRemessaNaoProtestar},
    {18, toRemessaCancelarInstrucaoProtestoBaixa},
    {47, toRemessaAlterarValorTitulo},
};

const MotivoBanco kMotivos[] = {
    {toRetornoRegistroRecusado, 3, "03-CEP inválido – Não temos cobrador – Cobrador não Localizado"},
    {toRetornoRegistroRecusado, 4, "04-Sigla do Estado inválida"},
    {toRetornoRegistroRecusado, 5, "05-Data de Vencimento inválida ou fora do prazo mínimo"},
    {toRetornoRegistroRecusado, 6, "06-Código do Banco inválido"},
    {toRetornoRegistroRecusado, 8, "08-Nome do sacado não informado"},
    {toRetornoRegistroRecusado, 10, "10-Logradouro não informado"},
    {toRetornoRegistroRecusado, 14, "14-Registro em duplicidade"},
    {toRetornoRegistroRecusado, 19, "19-Data de desconto inválida ou maior que a data de vencimento"},
    {toRetornoRegistroRecusado, 20, "20-Campo livre não informado"},
    {toRetornoRegistroRecusado, 21, "21-Título não registrado no sistema"},
    {toRetornoRegistroRecusado, 22, "22-Título baixado ou liquidado"},
    {toRetornoRegistroRecusado, 25, "25-Cedente não cadastrado"},
    {toRetornoRegistroRecusado, 26, "26-Cedente inativo"},
    {toRetornoRegistroRecusado, 27, "27-Instrução não aceita, por não ter sido emitida ordem de protesto ao cartório"},
    {toRetornoRegistroRecusado, 28, "28-Código de movimento inválido"},
    {toRetornoRegistroRecusado, 29, "29-Nosso número inválido"},
    {toRetornoRegistroRecusado, 30, "30-Valor do título inválido"},
    {toRetornoRegistroRecusado, 36, "36-Valor de permanência não numérico"},
    {toRetornoRegistroRecusado, 37, "37-Título já baixado ou liquidado"},
    {toRetornoRegistroRecusado, 38, "38-Valor do abatimento não numérico ou maior que o valor do título"},
    {toRetornoRegistroRecusado, 39, "39-Valor do desconto não numérico"},
    {toRetornoRegistroRecusado, 42, "42-Título já existente em nossos registros. Nosso número não aceito"},
    {toRetornoRegistroRecusado, 43, "43-Título enviado em duplicidade nesse movimento"},
    {toRetornoRegistroRecusado, 44, "44-Título zerado ou em branco"},
    {toRetornoRegistroRecusado, 46, "46-Título enviado fora da faixa de nosso número, estipulada para o cliente"},
    {toRetornoRegistroRecusado, 51, "51-Tipo/número de inscrição sacador/avalista inválido"},
    {toRetornoRegistroRecusado, 52, "52-Sacador/avalista não informado"},
    {toRetornoRegistroRecusado, 53, "53-Prazo de vencimento do título excede ao da contratação"},
    {toRetornoRegistroRecusado, 54, "54-Banco informado não é nosso correspondente"},
    {toRetornoRegistroRecusado, 55, "55-Banco correspondente informado não cobra este CEP"},
    {toRetornoRegistroRecusado, 56, "56-Prazo de vencimento inferior a 15 dias"},
    {toRetornoRegistroRecusado, 57, "57-CEP não pertence à praça do banco correspondente"},
    {toRetornoRegistroRecusado, 58, "58-CPF/CNPJ do sacado inválido"},
    {toRetornoRegistroRecusado, 60, "60-Espécie de documento inválida"},
    {toRetornoRegistroRecusado, 87, "87-Excede Prazo máximo entre emissão e vencimento"},
    {toRetornoLiquidadoEmCartorio, 5, "05-Solicitação de baixa para título já baixado ou liquidado"},
    {toRetornoLiquidadoEmCartorio, 6, "06-Solicitação de baixa para título não registrado no sistema"},
    {toRetornoLiquidadoEmCartorio, 8, "08-Solicitação de baixa para título em float"},
    {toRetornoBaixadoFrancoPagamento, 4, "04-Data de vencimento não numérica ou inválida"},
    {toRetornoBaixadoFrancoPagamento, 5, "05-Data de vencimento anterior à data atual"},
    {toRetornoBaixadoFrancoPagamento, 14, "14-Título já baixado ou liquidado"},
    {toRetornoBaixadoFrancoPagamento, 19, "19-Instrução não aceita para título em cartório"},
    {toRetornoBaixadoFrancoPagamento, 20, "20-Título em cartório"},
    {toRetornoBaixadoFrancoPagamento, 21, "21-Título não registrado no sistema"},
    {toRetornoBaixadoFrancoPagamento, 22, "22-Instrução não aceita para título com protesto"},
    {toRetornoBaixadoFrancoPagamento, 26, "26-Título sem ordem de protesto"},
    {toRetornoBaixadoFrancoPagamento, 27, "27-Instrução não aceita, por não ter sido emitida ordem de protesto ao cartório"},
    {toRetornoBaixadoFrancoPagamento, 28, "28-Código de movimento inválido"},
    {toRetornoBaixadoFrancoPagamento, 29, "29-Nosso número inválido"},
    {toRetornoBaixadoFrancoPagamento, 30, "30-Valor do título inválido"},
    {toRetornoBaixadoFrancoPagamento, 36, "36-Valor de permanência não numérico"},
    {toRetornoBaixadoFrancoPagamento, 37, "37-Título já baixado ou liquidado"},
    {toRetornoBaixadoFrancoPagamento, 38,
     "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + multa"},
    {toRetornoBaixadoFrancoPagamento, 39, "39-Valor do desconto não numérico"},
    {toRetornoBaixadoFrancoPagamento, 40, "40-Valor do desconto maior que o valor do título"},
    {toRetornoBaixadoFrancoPagamento, 44, "44-Título zerado ou em branco"},
    {toRetornoBaixadoFrancoPagamento, 51, "51-Tipo/número de inscrição sacador/avalista inválido"},
    {toRetornoBaixadoFrancoPagamento, 53, "53-Prazo de vencimento do título excede ao da contratação"},
    {toRetornoBaixadoFrancoPagamento, 57, "57-CEP não pertence à praça do banco correspondente"},
    {toRetornoBaixadoFrancoPagamento, 99, "99-Ocorrência desconhecida na remessa"},
};

} // namespace

const LayoutRegistro& TVORaBancoRendimento::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Rendimento - header CNAB 400", kPadraoHeader400, {
                                                                                              {1, 26, F::Literal, "01REMESSA01COBRANCA       "},
                                                                                              {27, 14, F::N, "CodigoCedente"},
                                                                                              {77, 18, F::Literal, "633RENDIMENTO     "},
                                                                                          });
    return l;
}

const LayoutRegistro& TVORaBancoRendimento::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Rendimento - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                                {2, 2, F::N, "TipoSacado"},
                                                                                                {18, 14, F::N, "CodigoCedente"},
                                                                                                {32, 31, F::Brancos, ""},
                                                                                                {63, 11, F::Zeros, ""},
                                                                                                {74, 16, F::Brancos, ""},
                                                                                                {90, 1, F::N, "CodigoMulta"},
                                                                                                {91, 13, F::N, "TaxaMulta"},
                                                                                                {104, 2, F::Literal, "01"},
                                                                                                {108, 1, F::A, "Caracteristica"},
                                                                                                {111, 9, F::A, "NumeroDocumento"},
                                                                                                {120, 1, F::Brancos, ""},
                                                                                                {140, 8, F::Literal, "63300000"},
                                                                                                {150, 1, F::Literal, "N"},
                                                                                                {157, 4, F::Zeros, ""},
                                                                                                {219, 2, F::N, "TipoSacadoDetalhe"},
                                                                                                {394, 7, F::N, "Sequencia"},
                                                                                            });
    return l;
}

const LayoutRegistro& TVORaBancoRendimento::LayoutMensagem400()
{
    static const LayoutRegistro l("Banco Rendimento - mensagens CNAB 400", 400, {
                                                                                    {1, 2, F::Literal, "20"},
                                                                                    {3, 80, F::T, "Mensagem2"},
                                                                                    {83, 80, F::T, "Mensagem3"},
                                                                                    {163, 80, F::T, "Mensagem4"},
                                                                                    {243, 80, F::T, "Mensagem5"},
                                                                                    {323, 72, F::Brancos, ""},
                                                                                    {395, 6, F::N, "Sequencia"},
                                                                                });
    return l;
}

TVORaBancoRendimento::TVORaBancoRendimento(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 633;
    Digito = 2;
    Nome = QStringLiteral("RENDIMENTO");
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

QString TVORaBancoRendimento::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return familia_cresol::digitoNossoNumero(t.Carteira(), t.NossoNumero());
}

QString TVORaBancoRendimento::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    return familia_cresol::campoLivre(*this, t, false);
}

QString TVORaBancoRendimento::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoRendimento::MontarCampoCodigoCedente(const TVORaTitulo&) { return codigoCedenteImpresso(*this); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoRendimento::TabelaDeOcorrencias() { return {&kOcorrencias}; }
TVORaBancoClass::CodigosDeRemessa TVORaBancoRendimento::InstrucoesDaRemessa() { return {kRemessaLida, CodigosRemessa400Bradesco()}; }

QString TVORaBancoRendimento::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    if (t != toRetornoRegistroRecusado && t != toRetornoLiquidadoEmCartorio && t != toRetornoBaixadoFrancoPagamento)
        return {};
    for (const MotivoBanco& m : kMotivos)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    return QStringLiteral("%1 - Outros Motivos").arg(codigo, 3, 10, QLatin1Char('0'));
}

QString TVORaBancoRendimento::TaxaMulta(const TVORaTitulo& t)
{
    double taxa = t.PercentualMulta;
    if (t.MultaValorFixo) {
        const double valor = t.ValorDocumento().toDouble();
        taxa = valor == 0 ? 0 : t.PercentualMulta / valor * 100.0;
    }
    return QString::number(std::llround(taxa * 10000.0));
}

void TVORaBancoRendimento::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", c.CodigoCedente).set("NomeCedente", c.Nome).set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoRendimento::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString tipo = tipoSacado(s.Pessoa, "04");
    const int diasProtesto = t.DataProtesto().isValid() && t.Vencimento().isValid() && t.DataProtesto() > t.Vencimento()
        ? diasCorridos(t.Vencimento(), t.DataProtesto())
        : 0;
    const int antes = static_cast<int>(ARemessa.size());
    Registro r(LayoutDetalhe400());
    r.set("TipoSacado", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("CodigoMulta", t.PercentualMulta > 0 ? "2" : "0")
        .set("TaxaMulta", TaxaMulta(t))
        .set("Caracteristica", caracteristicaTitulo(Nome, t.CaracTitulo))
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie400(t.EspecieDoc.trimmed() == u"OU" ? QStringLiteral("99") : t.EspecieDoc, especiesBic(), false))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacadoDetalhe", tipo)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", antes + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // Lines two to five of the message go in a record of their own; the first is not sent.
    if (t.Mensagem.size() > 1) {
        Registro m(LayoutMensagem400());
        m.set("Mensagem2", t.Mensagem.value(1))
            .set("Mensagem3", t.Mensagem.value(2))
            .set("Mensagem4", t.Mensagem.value(3))
            .set("Mensagem5", t.Mensagem.value(4))
            .set("Sequencia", antes + 2);
        ARemessa.append(maiusculasAscii(m.montar()));
    }
}

void TVORaBancoRendimento::LerRetorno400(const LinhasRetorno& ARetorno)
{
    lerCabecalho400(*this, ARetorno, {Numero, 14, 109, 5, {}, {}});
    TVORaBoleto& b = Boleto();
    if (b.LeCedenteRetorno) {
        const LinhaRetorno h = ARetorno.at(0);
        b.Cedente.setAgencia(posicao(h, 27, TamanhoAgencia).trimmed().toString());
        b.Cedente.setConta(posicao(h, 31, TamanhoConta).trimmed().toString());
    }
    lerDetalhes400(*this, ARetorno, {9, 378, 8, false, false, true, true});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoRendimento)

} // namespace quorel::bancos
