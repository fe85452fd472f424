/*
 * Splits a purchase amount into instalments and an optional cash down payment, and holds the
 * result in memory until the caller collects it. iniciar resets the state, gerar builds the
 * instalments, definirParcela edits them and concluir checks the whole. Only an accepted concluir
 * raises the two outcome flags, and titulos returns nothing until then. The typed fields stay
 * text; sairEntrada turns the down payment into the amount left to split, and both gerar and
 * concluir call it first.
 */
#include "stock/purchases/parcelas_compra.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"

namespace quorel::compras {

namespace {

// A whole number typed into "Parcelas" or "Intervalo"; nothing (or not a number) is 0.
int lerInteiroDigitado(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    // "12" gives 12, while an empty text or "1,5" gives 0, which gerar refuses with its own
    // message.
    return ok ? v : 0;
}

} // namespace

CPParcelaLogica::CPParcelaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Everything from an earlier purchase goes here, the instalments and the acceptance included, so
// one object can serve several purchases.
void CPParcelaLogica::iniciar(int compra, int fornecedor, int empresa, const QString& nomeFornecedor, Currency valor)
{
    m_compra = compra;
    m_fornecedor = fornecedor;
    m_empresa = empresa;
    m_nome = nomeFornecedor;
    m_subTotal = m_total = SimpleRoundTo(valor, 2);
    parcelas = QStringLiteral("1");
    intervalo = QStringLiteral("1");
    entrada = QStringLiteral("0,00");
    m_entradaAceita = Currency();
    m_linhas.clear();
    vPodeFecharCompra = vChamaImpressao = false;
}

// Empty text is a valid zero; nullopt means unreadable or negative. The callers turn nullopt into
// zero, so such a text counts as no down payment.
std::optional<Currency> CPParcelaLogica::lerEntrada() const
{
    const QString t = entrada.trimmed();
    if (t.isEmpty())
        return Currency();
    const std::optional<Currency> v = Currency::parse(t);
    if (!v || v->isNegative())
        return std::nullopt;
    return SimpleRoundTo(*v, 2);
}

void CPParcelaLogica::sairEntrada()
{
    const Currency e = lerEntrada().value_or(Currency());
    m_total = m_subTotal - e;
    // The thousands dot is taken out of the rewritten text: 1.234,50 is shown as 1234,50.
    entrada = e.toStringBR(2).remove(u'.');
}

bool CPParcelaLogica::gerar(const QDate& hoje)
{
    sairEntrada();
    const int n = lerInteiroDigitado(parcelas);
    if (n <= 0) {
        m_dialogos.mensagem(QStringLiteral("Digite o numero de parcelas "), Dialogos::Tipo::Aviso);
        return false;
    }
    const int dias = lerInteiroDigitado(intervalo);
    if (dias <= 0) {
        m_dialogos.mensagem(QStringLiteral("Digite o intervalo entre parcelas "), Dialogos::Tipo::Aviso);
        return false;
    }
    // The old instalments go only after both checks pass, so a refused count or interval leaves
    // the list untouched.
    m_linhas.clear();
    if (m_total <= Currency())
        return true; // everything paid in cash: the down payment alone
    // 100,00 in 3 gives 33,33 each, 99,99 together; the missing 0,01 is added to the first one
    // below.
    const Currency parcela = dividir(m_total, qint64(n), Arredondamento::MeioParaCima, 2);
    Currency soma;
    for (int i = 1; i <= n; ++i) {
        // With an interval of 30 the due dates fall 30, 60 and 90 days after hoje; purchase 57
        // numbers its documents 57/1, 57/2, 57/3.
        m_linhas.append({QStringLiteral("%1/%2").arg(m_compra).arg(i), hoje.addDays(qint64(dias) * i), parcela});
        soma += parcela;
    }
    // The first instalment absorbs the rounding, so they add up to the total.
    m_linhas.first().valor = SimpleRoundTo(m_linhas.first().valor + (m_total - soma), 2);
    return true;
}

void CPParcelaLogica::excluir()
{
    m_linhas.clear();
}

// A row out of range is ignored and an invalid date keeps the old one. The value is not judged
// here; concluir does that.
void CPParcelaLogica::definirParcela(int linha, const QString& doc, const QDate& vencimento, Currency valor)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    ParcelaCompra& p = m_linhas[linha];
    p.doc = doc.trimmed().left(15);
    if (vencimento.isValid())
        p.vencimento = vencimento;
    p.valor = SimpleRoundTo(valor, 2);
}

Currency CPParcelaLogica::totalParcelas() const
{
    Currency soma;
    for (const ParcelaCompra& p : m_linhas)
        soma += p.valor;
    return SimpleRoundTo(soma, 2);
}

bool CPParcelaLogica::concluir()
{
    // Lowered before the checks, so every refusal below leaves both flags false.
    vPodeFecharCompra = vChamaImpressao = false;
    sairEntrada();
    const Currency e = lerEntrada().value_or(Currency());
    if (e > m_subTotal) {
        m_dialogos.mensagem(QStringLiteral("A entrada não pode ser maior que o total da compra!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (e > Currency()
        && m_dados.Conexao.valor(QStringLiteral("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), {m_empresa}).toInt() <= 0) {
        // A cash payment must land in an account the cash book shows.
        m_dialogos.mensagem(QStringLiteral("Informe o caixa geral da empresa para lançar a entrada!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (m_total > Currency()) {
        if (m_linhas.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Gere as parcelas!"), Dialogos::Tipo::Aviso);
            return false;
        }
        if (totalParcelas() != SimpleRoundTo(m_total, 2)) {
            m_dialogos.mensagem(QStringLiteral("Total das parcelas difere do Total das Compras!"), Dialogos::Tipo::Aviso);
            return false;
        }
        // The sum alone is not enough: 150,00 and -50,00 add up to 100,00.
        for (const ParcelaCompra& p : m_linhas)
            if (p.valor <= Currency() || !p.vencimento.isValid()) {
                m_dialogos.mensagem(QStringLiteral("Informe o vencimento e o valor de cada parcela!"), Dialogos::Tipo::Aviso);
                return false;
            }
    }
    m_entradaAceita = e;
    vPodeFecharCompra = vChamaImpressao = true;
    return true;
}

void CPParcelaLogica::cancelar()
{
    vPodeFecharCompra = vChamaImpressao = false;
}

QList<TituloPagar> CPParcelaLogica::titulos(const QDate& hoje) const
{
    QList<TituloPagar> r;
    // A purchase paid entirely in cash is accepted too, but produces no payables.
    if (!vPodeFecharCompra || m_total <= Currency())
        return r;
    for (const ParcelaCompra& p : m_linhas)
        r.append({hoje, m_fornecedor, p.doc, p.vencimento, QStringLiteral("REF.COMPRA Nº") + QString::number(m_compra), p.valor,
                  m_empresa, m_compra});
    return r;
}

} // namespace quorel::compras
