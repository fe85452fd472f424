/*
 * Settles a single title in one payment. abrir reads the title and sets the opening values, the
 * field exits keep interest, discount and their percentages in step and report the new balance to
 * m_proposto, and gravar checks, locks the title and writes payment, cash row and title in one
 * transaction. abrir must succeed before the rest, since the balances and gravar work on the
 * m_conta it loads. mudouValor and concluirBaixa are free functions because the batch settlement
 * uses them too.
 */
#include "finance/baixa_titulo.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// Turns a choice of zero or less into a typed null, so the key column receives NULL and not a key
// of 0.
QVariant chaveOuNula(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}

// parte / base x 100 to two decimals; 0 on a base of 0 (a title already covered).
Currency percentualDe(Currency parte, Currency base)
{
    if (base.isZero())
        return Currency();
    // Rounded to two decimals in the division itself: 5.00 on 200.00 is 500 / 200 = 2.50.
    return dividir(multiplicar(parte, Currency::fromInt(100), Arredondamento::MeioParaCima), base, Arredondamento::MeioParaCima, 2);
}

} // namespace

// Looks only in the current company, so a code belonging to another one counts as not found. On
// false c is left untouched. The LEFT JOIN keeps a title whose person has no row; its name is then
// empty.
bool lerTitulo(TDados& dados, const DescricaoTitulos& d, int codigo, ContaTitulo& c)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT T.CODIGO, T.%2, T.FKEMPRESA, PES.RAZAO, T.DOC, T.SITUACAO, T.DATA, T.DTVENCIMENTO, "
                       "CAST(COALESCE(T.VALOR, 0) AS VARCHAR(30)), CAST(COALESCE(T.JUROS, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(T.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(T.%3, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(T.VL_RESTANTE, 0) AS VARCHAR(30)) "
                       "FROM %1 T LEFT JOIN PESSOA PES ON PES.CODIGO = T.%2 WHERE T.CODIGO = ? AND T.FKEMPRESA = ?")
            .arg(d.titulos, d.pessoa, d.pago),
        {codigo, dados.idEmpresa});
    if (!q.next())
        return false;
    // Starts from a blank record so that nothing of a title read earlier into the same object
    // survives.
    c = ContaTitulo {};
    c.codigo = q.value(0).toInt();
    c.pessoa = q.value(1).toInt();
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
    return true;
}

BaixaTituloLogica::BaixaTituloLogica(TDados& dados, Dialogos& dialogos, const LadoBaixa& lado, ModoCaixa caixa)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lado(lado)
    , m_caixa(caixa)
{
}

// The title is read first: if it is gone, the user is told and the payment's fields stay as they
// were. Otherwise each one is set again, so the same object can be opened on one title after
// another.
bool BaixaTituloLogica::abrir(int titulo, const QDate& hoje)
{
    if (!lerTitulo(m_dados, m_lado.tabelas, titulo, m_conta)) {
        m_dialogos.mensagem(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(titulo), Dialogos::Tipo::Aviso);
        return false;
    }
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT COALESCE(ID_CAIXA_GERAL, 0), COALESCE(CARENCIA_JUROS, 0) "
                                                          "FROM EMPRESA WHERE CODIGO = ?"),
                                           {m_dados.idEmpresa});
    int carencia = 0;
    contaDestino = 0;
    if (e.next()) {
        contaDestino = e.value(0).toInt();
        carencia = e.value(1).toInt();
    }
    plano = 0;
    formaPagamento = 1;
    data = hoje;
    numeroCheque.clear();
    // This is the base of the interest percentage and, except where the side takes it with
    // interest, of the discount percentage.
    valorParcela = m_conta.restante;
    percJuros = juros = percDesconto = desconto = valorPago = Currency();
    m_baixa = 0;
    m_dias = 0;
    if (m_lado.jurosPorAtraso) {
        m_dias = TDados::DiasAtraso(carencia, hoje, m_conta.vencimento);
        // The rate is rounded before the amount is taken from it, so the two fields agree on
        // screen: 1.25 % of 300.00 gives 3.75.
        percJuros = arred2(m_dados.CalculaJuros(m_conta.vencimento, hoje));
        juros = arred2(percentual(percJuros, valorParcela));
    }
    // Reset before the first acompanharPago, and both after the interest is known, because tSaldo
    // already includes it.
    m_proposto.reiniciar();
    acompanharPago();
    campoFoco = QStringLiteral("FKPLANO");
    return true;
}

// Has to follow every change of interest or discount, as those move tSaldo; the four exits for
// them end here. Skipping it would leave m_proposto working from an old balance.
void BaixaTituloLogica::acompanharPago()
{
    m_proposto.acompanhar(valorPago, tSaldo());
}

// What is paid has no paired field, so nothing else is recomputed; m_proposto gets both the field
// and the typed value and does the storing.
void BaixaTituloLogica::sairPago(Currency valor)
{
    m_proposto.digitar(valorPago, valor);
}

QString BaixaTituloLogica::legendaAtraso() const
{
    return QString::number(m_dias) + QStringLiteral(" dias de atraso");
}

QList<OpcaoCodigo> BaixaTituloLogica::planos() const
{
    return m_lado.planos(m_dados);
}

QList<OpcaoCodigo> BaixaTituloLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> BaixaTituloLogica::formas() const
{
    return formasRecebimento(m_dados);
}

Currency BaixaTituloLogica::saldoComJuros() const
{
    return arred2(m_conta.restante + juros);
}

// The most this payment may be, used by the Excede check: 200.00 left plus 10.00 of interest less
// 5.00 of discount is 205.00.
Currency BaixaTituloLogica::tSaldo() const
{
    return arred2(saldoComJuros() - desconto);
}

// Stores the rounded value and tells the caller whether to recompute the pair. With igualMantem,
// merely passing through a field changes nothing: interest of 10.00 on 300.00 shows as 3.33 %, and
// recomputing from that would turn the 10.00 into 9.99. Rounding comes before the comparison, so
// 3.331 also counts as equal to 3.33.
bool mudouValor(Currency& campo, Currency valor, bool igualMantem)
{
    valor = arred2(valor);
    if (igualMantem && valor == campo)
        return false;
    campo = valor;
    return true;
}

// Called after the payment is committed, so it reports problems in a message and does not let them
// out as exceptions, which would make a finished save look failed. An empty model means the side
// has no receipt and just the success message is shown.
void concluirBaixa(Dialogos& dialogos, const QString& modelo, const std::function<relatorio::Dados()>& dados,
                   const std::function<relatorio::Variaveis()>& variaveis, const MostrarRelatorio& mostrar)
{
    if (modelo.isEmpty()) {
        dialogos.mensagem(QStringLiteral("Baixa de título efetuada com sucesso!"));
        return;
    }
    if (!dialogos.confirmar(QStringLiteral("Baixa de título efetuada com sucesso!\r\nDeseja Imprimir Comprovante?")))
        return;
    try {
        // The receipt's data is read before mostrar is tested, so a reading error is shown even
        // when no viewer is set.
        const relatorio::Dados d = dados();
        if (mostrar)
            mostrar(modelo, d, variaveis());
    } catch (const std::exception& e) {
        dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
}

void BaixaTituloLogica::sairJuros(Currency valor)
{
    if (!mudouValor(juros, valor, m_lado.saidaIgualMantem))
        return;
    // valorParcela excludes interest, so the rate does not feed on itself: 10.00 on 200.00 is 5.00
    // %.
    percJuros = percentualDe(juros, valorParcela);
    acompanharPago();
}

void BaixaTituloLogica::sairPercJuros(Currency valor)
{
    if (!mudouValor(percJuros, valor, m_lado.saidaIgualMantem))
        return;
    juros = arred2(percentual(percJuros, valorParcela));
    acompanharPago();
}

void BaixaTituloLogica::sairDesconto(Currency valor)
{
    if (!mudouValor(desconto, valor, m_lado.saidaIgualMantem))
        return;
    // The base changes the rate shown: with 200.00 owed and 10.00 of interest, a discount of 21.00
    // is 10.00 % of 210.00 but 10.50 % of 200.00.
    percDesconto = percentualDe(desconto, m_lado.descontoSobreComJuros ? saldoComJuros() : valorParcela);
    acompanharPago();
}

void BaixaTituloLogica::sairPercDesconto(Currency valor)
{
    if (!mudouValor(percDesconto, valor, m_lado.saidaIgualMantem))
        return;
    desconto = arred2(percentual(percDesconto, valorParcela));
    acompanharPago();
}

bool BaixaTituloLogica::gravar()
{
    // Both amounts are fixed once, so the checks and the rows written below use the same rounded
    // figures.
    const Currency saldo = tSaldo();
    const Currency pago = arred2(valorPago);
    const auto falhou = [&](ChecagemBaixa::Regra r) {
        switch (r) {
        case ChecagemBaixa::Plano:
            return plano <= 0;
        case ChecagemBaixa::Conta:
            return contaDestino <= 0;
        case ChecagemBaixa::Data:
            return !data.isValid();
        case ChecagemBaixa::Excede:
            return pago > saldo;
        case ChecagemBaixa::Vazio:
            // Paying nothing is accepted when nothing is due: a 50.00 title with a 50.00 discount
            // has a balance of 0 and can be settled without money.
            return saldo > Currency() && pago <= Currency();
        case ChecagemBaixa::DescontoJuros:
            // A discount above the debt would pay the other side back through the books.
            return juros.isNegative() || desconto.isNegative() || desconto > saldoComJuros();
        }
        return false;
    };
    for (const ChecagemBaixa& c : m_lado.checagens)
        if (falhou(c.regra)) {
            // Names the field to correct for whoever shows the form; it is cleared below once all
            // the checks pass.
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    const DescricaoTitulos& d = m_lado.tabelas;
    const bool escolhida = m_lado.formaEscolhida;
    int codigo = 0;
    try {
        m_dados.Conexao.emTransacao([&] {
            // The checks above used the balance read by abrir, which may be old by now. The title
            // is read again under lock, and the tests that follow rely on these figures.
            const TotaisTitulo atual = travarTitulo(m_dados, d, m_conta.codigo);
            if (atual.situacao == QLatin1String("T"))
                throw Erro(QStringLiteral("Conta já baixada!"));
            // What this payment clears of the debt; interest is on top of it.
            const Currency principal = pago - juros + desconto;
            // Example: 205.00 paid with 10.00 of interest and 5.00 of discount clears 200.00. If
            // another payment has left only 150.00, this throws and nothing is kept; clearing
            // exactly what remains passes.
            if (principal > atual.restante)
                throw Erro(QStringLiteral("O saldo da conta mudou em outro terminal: restam R$ %1.").arg(atual.restante.toStringBR(2)));
            Currency taxa;
            if (escolhida) {
                QSqlQuery f = m_dados.Conexao.executar(QStringLiteral("SELECT CAST(COALESCE(TAXA, 0) AS VARCHAR(30)) FROM FORMA_PAGAMENTO "
                                                                      "WHERE CODIGO = ?"),
                                                       {formaPagamento});
                // A payment method without a row counts as having no fee. Sides with a fixed
                // method skip the query and keep a fee of 0.
                taxa = f.next() ? dinheiroDe(f.value(0)) : Currency();
            }
            // Taken after the refusals above, so a title already settled or changed does not get
            // as far as asking for a number.
            codigo = m_dados.Numerador(d.baixas);
            const QVariant subcaixa = escolhida && m_caixa.ativo ? QVariant(m_caixa.lote) : QVariant(QMetaType::fromType<int>());
            QString colunas = QStringLiteral("CODIGO, DATA, %1, FKPLANO, FKCONTA, FK_FORMA_PGTO, %2, VALOR_PARCELA, PERC_JUROS, JUROS, "
                                             "PERC_DESCONTO, DESCONTO, VALOR_RECEBIDO")
                                  .arg(d.baixaTitulo, d.baixaEmpresa);
            QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                            "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                            "CAST(? AS NUMERIC(18,2))");
            // Follows colunas and marcas position by position; the block below extends all three
            // together and must go on doing so.
            QVariantList valores {codigo, data, m_conta.codigo, plano, contaDestino, escolhida ? chaveOuNula(formaPagamento) : QVariant(1),
                                  m_dados.idEmpresa, valorParcela.toString(2), percJuros.toString(2), juros.toString(2),
                                  percDesconto.toString(2), desconto.toString(2), pago.toString(2)};
            if (escolhida) {
                bool chequeOk = false;
                // Empty text, letters or a number too large for an int fail the conversion and are
                // stored as NULL. Leading zeros are lost: 000123 becomes 123.
                const int cheque = numeroCheque.trimmed().toInt(&chequeOk);
                colunas += QStringLiteral(", FKUSUARIO, ID_SUBCAIXA, NUMERO_CHEQUE");
                marcas += QStringLiteral(", ?, ?, ?");
                valores << m_dados.idUsuario << subcaixa << (chequeOk ? QVariant(cheque) : QVariant(QMetaType::fromType<int>()));
            }
            m_dados.Conexao.executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(d.baixas, colunas, marcas), valores);
            // A settlement by discount alone moves no money, so it gets a payment row but no cash
            // row.
            if (pago > Currency()) {
                BaixaCaixa b;
                b.titulo = m_conta.codigo;
                b.baixa = codigo;
                b.data = data;
                b.valor = pago;
                b.taxa = taxa;
                b.conta = contaDestino;
                b.plano = plano;
                b.formaPagamento = escolhida ? formaPagamento : m_dados.buscafpg(QStringLiteral("D"));
                b.nome = m_conta.razao;
                b.empresaTitulo = m_conta.empresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                if (escolhida) {
                    b.planoTaxa = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLANO_TAXA_CARTAO FROM EMPRESA WHERE CODIGO = ?"),
                                                        {m_dados.idEmpresa})
                                      .toInt();
                    b.subcaixa = subcaixa;
                }
                gravarCaixa(m_dados, d, b);
            }
            // Comes after the insert so that the new payment is already in the table, and runs
            // even when nothing was paid, since a discount also reduces the debt.
            recalcularTitulo(m_dados, d, m_conta.codigo, data);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!") + m_lado.fimLinhaErro + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Set only after the transaction succeeds; dadosRecibo uses this key to find the payment to
    // print, so it must come before concluirBaixa.
    m_baixa = codigo;
    concluirBaixa(
        m_dialogos, m_lado.modeloRecibo, [this] { return dadosRecibo(); }, [this] { return variaveisRecibo(); }, mostrarRelatorio);
    return true;
}

// True means the user agreed to leave; nothing is saved or undone here.
bool BaixaTituloLogica::sair()
{
    return m_dialogos.confirmar(m_lado.perguntaSair);
}

relatorio::Dados BaixaTituloLogica::dadosRecibo() const
{
    // A side without a receipt function yields an empty data set, so callers need not test for
    // one.
    return m_lado.dadosRecibo ? m_lado.dadosRecibo(m_dados, m_baixa) : relatorio::Dados {};
}

relatorio::Variaveis BaixaTituloLogica::variaveisRecibo() const
{
    return m_lado.variaveisRecibo ? m_lado.variaveisRecibo(m_dados) : relatorio::Variaveis {};
}

} // namespace quorel::financeiro
