#include "finance/payables/baixa_pagar.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/receivables/liquidacao.h"

#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// parte / base x 100 to two decimals; 0 on a base of 0 (a payable already covered).
Currency percentualDe(Currency parte, Currency base)
{
    if (base.isZero())
        return Currency();
    return dividir(multiplicar(parte, Currency::fromInt(100), Arredondamento::MeioParaCima), base, Arredondamento::MeioParaCima, 2);
}

} // namespace

bool lerContaPagar(TDados& dados, int codigo, ContaPagar& c)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT CP.CODIGO, CP.FKFORNECE, CP.FKEMPRESA, PES.RAZAO, CP.DOC, CP.SITUACAO, CP.DATA, CP.DTVENCIMENTO, "
                       "CAST(COALESCE(CP.VALOR, 0) AS VARCHAR(30)), CAST(COALESCE(CP.JUROS, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(CP.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CP.VLPAGO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(CP.VL_RESTANTE, 0) AS VARCHAR(30)), COALESCE(CP.FK_COMPRA, 0) "
                       "FROM CPAGAR CP LEFT JOIN PESSOA PES ON PES.CODIGO = CP.FKFORNECE WHERE CP.CODIGO = ? AND CP.FKEMPRESA = ?"),
        { codigo, dados.idEmpresa });
    if (!q.next())
        return false;
    c = ContaPagar {};
    c.codigo = q.value(0).toInt();
    c.fornecedor = q.value(1).toInt();
    c.empresa = q.value(2).toInt();
    c.razao = q.value(3).toString();
    c.doc = q.value(4).toString();
    c.situacao = q.value(5).toString().trimmed();
    c.emissao = q.value(6).toDate();
    c.vencimento = q.value(7).toDate();
    c.valor = dinheiroDe(q.value(8));
    c.juros = dinheiroDe(q.value(9));
    c.desconto = dinheiroDe(q.value(10));
    c.pago = dinheiroDe(q.value(11));
    c.restante = dinheiroDe(q.value(12));
    c.compra = q.value(13).toInt();
    return true;
}

BaixaPagarLogica::BaixaPagarLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool BaixaPagarLogica::abrir(int pagar, const QDate& hoje)
{
    if (!lerContaPagar(m_dados, pagar, m_conta)) {
        m_dialogos.mensagem(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(pagar), Dialogos::Tipo::Aviso);
        return false;
    }
    contaDestino = m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(ID_CAIXA_GERAL, 0) FROM EMPRESA WHERE CODIGO = ?"),
                                         { m_dados.idEmpresa })
                       .toInt();
    plano = 0;
    data = hoje;
    valorParcela = m_conta.restante;
    percJuros = juros = percDesconto = desconto = valorPago = Currency();
    m_pagamento = 0;
    m_proposto.reiniciar();
    acompanharPago();
    campoFoco = QStringLiteral("FKPLANO");
    return true;
}

void BaixaPagarLogica::acompanharPago()
{
    m_proposto.acompanhar(valorPago, tSaldo());
}

void BaixaPagarLogica::sairPago(Currency valor)
{
    m_proposto.digitar(valorPago, valor);
}

QList<OpcaoCodigo> BaixaPagarLogica::planos() const
{
    return planosDebito(m_dados);
}

QList<OpcaoCodigo> BaixaPagarLogica::contas() const
{
    return contasDestino(m_dados);
}

Currency BaixaPagarLogica::saldoComJuros() const
{
    return arred2(m_conta.restante + juros);
}

Currency BaixaPagarLogica::tSaldo() const
{
    return arred2(saldoComJuros() - desconto);
}

void BaixaPagarLogica::sairPercJuros(Currency valor)
{
    percJuros = arred2(valor);
    juros = arred2(percentual(valorParcela, percJuros));
    acompanharPago();
}

void BaixaPagarLogica::sairJuros(Currency valor)
{
    juros = arred2(valor);
    percJuros = percentualDe(juros, valorParcela);
    acompanharPago();
}

void BaixaPagarLogica::sairPercDesconto(Currency valor)
{
    percDesconto = arred2(valor);
    desconto = arred2(percentual(valorParcela, percDesconto));
    acompanharPago();
}

void BaixaPagarLogica::sairDesconto(Currency valor)
{
    desconto = arred2(valor);
    percDesconto = percentualDe(desconto, valorParcela);
    acompanharPago();
}

bool BaixaPagarLogica::gravar()
{
    const Currency saldo = tSaldo();
    const Currency pago = arred2(valorPago);
    struct Checagem {
        bool falhou;
        const char* mensagem;
        const char* campo;
    };
    const Checagem checagens[] = {
        { plano <= 0, "Digite o TIPO DE CONTA!", "FKPLANO" },
        { !data.isValid(), "Digite DATA DE  PAGAMENTO!", "DATA" },
        { pago > saldo, "VALOR PAGO não pode ser maior que valor da conta!", "VALOR_RECEBIDO" },
        { contaDestino <= 0, "Configure a conta caixa no cadastro de empresa!", "FKCONTA" },
        { saldo > Currency() && pago <= Currency(), "Digite o valor Pago!", "VALOR_RECEBIDO" },
        // A discount above the debt would pay the supplier back through the books.
        { juros.isNegative() || desconto.isNegative() || desconto > saldoComJuros(), "Desconto ou juros inválido!", "DESCONTO" },
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    const DescricaoTitulos& d = descricaoPagar();
    int codigo = 0;
    try {
        m_dados.Conexao.emTransacao([&] {
            const TotaisTitulo atual = travarTitulo(m_dados, d, m_conta.codigo);
            if (atual.situacao == QLatin1String("T"))
                throw Erro(QStringLiteral("Conta já baixada!"));
            // What this payment clears of the debt; interest is on top of it.
            const Currency principal = pago - juros + desconto;
            if (principal > atual.restante)
                throw Erro(QStringLiteral("O saldo da conta mudou em outro terminal: restam R$ %1.").arg(atual.restante.toStringBR(2)));
            codigo = m_dados.Numerador(QStringLiteral("CPPAGAMENTO"));
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CPPAGAMENTO (CODIGO, FKPAGAR, DATA, FKPLANO, FKKEMPRESA, FKCONTA, FK_FORMA_PGTO, "
                               "VALOR_PARCELA, PERC_JUROS, JUROS, PERC_DESCONTO, DESCONTO, VALOR_RECEBIDO) "
                               "VALUES (?, ?, ?, ?, ?, ?, 1, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                               "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))"),
                { codigo, m_conta.codigo, data, plano, m_dados.idEmpresa, contaDestino, valorParcela.toString(2), percJuros.toString(2),
                  juros.toString(2), percDesconto.toString(2), desconto.toString(2), pago.toString(2) });
            if (pago > Currency()) {
                BaixaCaixa b;
                b.titulo = m_conta.codigo;
                b.baixa = codigo;
                b.data = data;
                b.valor = pago;
                b.conta = contaDestino;
                b.plano = plano;
                b.formaPagamento = m_dados.buscafpg(QStringLiteral("D"));
                b.nome = m_conta.razao;
                b.empresaTitulo = m_conta.empresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                gravarCaixa(m_dados, d, b);
            }
            recalcularTitulo(m_dados, d, m_conta.codigo, data);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r\n") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_pagamento = codigo;
    m_dialogos.mensagem(QStringLiteral("Baixa de título efetuada com sucesso!"));
    return true;
}

bool BaixaPagarLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da baixa de contas a pagar?"));
}

} // namespace quorel::financeiro
