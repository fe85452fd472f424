#include "finance/payables/baixa_pagar_lote.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/receivables/liquidacao.h"

#include <QSet>
#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// The selected payables of a supplier in the current company, by due date, then number: the
// order the money reaches them.
const QString& sqlSelecionadasPagar()
{
    static const QString s = QStringLiteral(
        "SELECT CP.CODIGO, CP.DOC, CP.DATA, CP.DTVENCIMENTO, CAST(COALESCE(CP.VL_RESTANTE, 0) AS VARCHAR(30)) FROM CPAGAR CP "
        "WHERE CP.FLAG = 'S' AND CP.FKFORNECE = ? AND CP.FKEMPRESA = ? ORDER BY CP.DTVENCIMENTO, CP.CODIGO");
    return s;
}

// parte / base x 100, rounded to two decimals; 0 on a base of 0.
Currency percentualLote(Currency parte, Currency base)
{
    if (base.isZero())
        return Currency();
    return dividir(multiplicar(arred2(parte), Currency::fromInt(100), Arredondamento::MeioParaCima), arred2(base),
                   Arredondamento::MeioParaCima, 2);
}

Currency truncar2(Currency v)
{
    return Truncar(v, 2);
}

} // namespace

BaixaPagarLoteLogica::BaixaPagarLoteLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool BaixaPagarLoteLogica::preparar(int fornecedor, const QDate& hoje)
{
    m_fornecedor = fornecedor;
    m_selecionadas.clear();
    m_pagamentos.clear();
    QSqlQuery q = m_dados.Conexao.executar(sqlSelecionadasPagar(), { fornecedor, m_dados.idEmpresa });
    Currency soma;
    while (q.next()) {
        SelecionadaPagar s;
        s.codigo = q.value(0).toInt();
        s.doc = q.value(1).toString();
        s.data = q.value(2).toDate();
        s.vencimento = q.value(3).toDate();
        s.restante = dinheiroDe(q.value(4));
        soma += s.restante;
        m_selecionadas << s;
    }
    q.finish();
    if (m_selecionadas.size() < 2) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    m_nome = m_dados.PegaNomePessoa(fornecedor);
    codigo = m_dados.Numerador(QStringLiteral("CPPAGAMENTO_LOTE"));
    data = hoje;
    plano = formaPagamento = 0;
    conta = m_dados.Conexao.valor(QStringLiteral("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa }).toInt();
    saldo = arred2(soma);
    jurosPerc = jurosValor = descontoPerc = descontoValor = totalPago = Currency();
    totais();
    return true;
}

QList<OpcaoCodigo> BaixaPagarLoteLogica::planos() const
{
    return planosDebito(m_dados);
}

QList<OpcaoCodigo> BaixaPagarLoteLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> BaixaPagarLoteLogica::formas() const
{
    return formasRecebimento(m_dados);
}

void BaixaPagarLoteLogica::totais()
{
    totalComJuros = arred2(saldo + jurosValor);
    totalFinal = arred2(totalComJuros - descontoValor);
}

void BaixaPagarLoteLogica::sairJurosPerc(Currency valor)
{
    jurosPerc = arred2(valor);
    jurosValor = arred2(percentual(saldo, jurosPerc));
    totais();
}

void BaixaPagarLoteLogica::sairJurosValor(Currency valor)
{
    jurosValor = arred2(valor);
    jurosPerc = percentualLote(jurosValor, saldo);
    totais();
}

void BaixaPagarLoteLogica::sairDescontoPerc(Currency valor)
{
    descontoPerc = arred2(valor);
    descontoValor = truncar2(percentual(truncar2(saldo), truncar2(descontoPerc)));
    totais();
}

void BaixaPagarLoteLogica::sairDescontoValor(Currency valor)
{
    descontoValor = arred2(valor);
    descontoPerc = percentualLote(descontoValor, saldo);
    totais();
}

void BaixaPagarLoteLogica::sairTotalPago(Currency valor)
{
    totalPago = arred2(valor);
    descontoValor = truncar2(percentual(truncar2(saldo), truncar2(descontoPerc)));
    totais();
}

bool BaixaPagarLoteLogica::gravar()
{
    struct Checagem {
        bool falhou;
        const char* mensagem;
    };
    const Checagem checagens[] = {
        { plano <= 0, "Preencha Plano de Contas" },
        { conta <= 0, "Preencha Contas" },
        { formaPagamento <= 0, "Preencha Forma de Pagamento" },
        { totalPago > totalFinal, "Valor Pago não pode ser maior que Valor à Pagar!" },
        { totalPago < jurosValor, "Valor Pago não pode ser menor que o Juros!" },
        { totalPago <= Currency(), "Informe o Valor Pago!" },
        { jurosValor.isNegative() || descontoPerc.isNegative() || descontoPerc > Currency::fromInt(100), "Desconto ou juros inválido!" },
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    const DescricaoTitulos& d = descricaoPagar();
    QList<int> pagamentos;
    try {
        m_dados.Conexao.emTransacao(
            [&] {
            pagamentos.clear();
            // The payables as they are now, locked: another terminal's payment in between
            // would make this spread pay what is no longer owed.
            QList<int> codigos;
            {
                QSqlQuery q = m_dados.Conexao.executar(sqlSelecionadasPagar(), { m_fornecedor, m_dados.idEmpresa });
                while (q.next())
                    codigos << q.value(0).toInt();
            }
            QList<TituloLote> titulos;
            Currency soma;
            for (int c : codigos) {
                const TotaisTitulo t = travarTitulo(m_dados, d, c);
                titulos << TituloLote { c, t.restante };
                soma += t.restante;
            }
            QList<int> preparados;
            for (const SelecionadaPagar& s : m_selecionadas)
                preparados << s.codigo;
            if (codigos != preparados || arred2(soma) != saldo)
                throw Erro(QStringLiteral("As contas selecionadas mudaram em outro terminal: abra a baixa em lote novamente."));
            codigo = m_dados.Numerador(QStringLiteral("CPPAGAMENTO_LOTE"));
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CPPAGAMENTO_LOTE (CODIGO, DATA, FK_PLANO, FK_FPG, FK_CONTA, SALDO, JUROS_PERC, JUROS_VALOR, "
                               "TOTAL_C_JUROS, DESCONTO_PERC, DESCONTO_VALOR, TOTAL_FINAL, TOTAL_PAGO, FK_EMPRESA, FK_USUARIO) "
                               "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                               "CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                               "CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), ?, ?)"),
                { codigo, data, plano, formaPagamento, conta, saldo.toString(2), jurosPerc.toString(2), jurosValor.toString(2),
                  totalComJuros.toString(2), descontoPerc.toString(2), descontoValor.toString(2), totalFinal.toString(2),
                  totalPago.toString(2), m_dados.idEmpresa, m_dados.idUsuario });
            const QList<ParteLote> partes = distribuirLote(titulos, totalPago, jurosValor, descontoPerc);
            const QList<int> chaves = m_dados.Numeradores(QStringLiteral("CPPAGAMENTO"), int(partes.size()));
            // Batch rows keep the discount rate as a fraction (10 % is 0.10), as they are read.
            const QString fracao = arred2(dividir(descontoPerc, qint64(100), Arredondamento::MeioParaCima)).toString(2);
            QSet<int> alcancadas;
            for (qsizetype i = 0; i < partes.size(); ++i) {
                const ParteLote& p = partes[i];
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CPPAGAMENTO (CODIGO, FKFORNECEDOR, FK_LOTE, FKPAGAR, DATA, FKPLANO, FKUSUARIO, FKKEMPRESA, "
                                   "FKCONTA, FK_FORMA_PGTO, VALOR_PARCELA, JUROS, PERC_JUROS, DESCONTO, PERC_DESCONTO, VALOR_RECEBIDO) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                   "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))"),
                    { chaves[i], m_fornecedor, codigo, p.codigo, data, plano, m_dados.idUsuario, m_dados.idEmpresa, conta,
                      formaPagamento, p.parte.toString(2), p.juros.toString(2), p.percJuros.toString(2), p.desconto.toString(2),
                      fracao, p.valor.toString(2) });
                pagamentos << chaves[i];
                alcancadas.insert(p.codigo);
            }
            for (const TituloLote& t : titulos)
                if (alcancadas.contains(t.codigo))
                    recalcularTitulo(m_dados, d, t.codigo, data);
            for (qsizetype i = 0; i < partes.size(); ++i) {
                BaixaCaixa b;
                b.titulo = partes[i].codigo;
                b.baixa = chaves[i];
                // The outflow is booked on the day the batch is written.
                b.data = QDate::currentDate();
                b.valor = partes[i].valor;
                b.conta = conta;
                b.plano = plano;
                b.formaPagamento = formaPagamento;
                b.nome = m_nome;
                b.empresaTitulo = m_dados.idEmpresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                b.lote = true;
                gravarCaixa(m_dados, d, b);
            }
            m_dados.limpaFlagCP(m_fornecedor);
            },
            // Every statement repeats once per payable: prepared once.
            5, ModoTransacao::Preparadas);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_pagamentos = pagamentos;
    m_dialogos.mensagem(QStringLiteral("Baixa de título efetuada com sucesso!"));
    return true;
}

} // namespace quorel::financeiro
