// Variants of a product and the component rows of a sold kit.
#include "pos/sale/variantes.h"

#include "app/data/dados.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::pos {

namespace {

// The queries here cast their amounts to VARCHAR, so the values reach Currency as decimal text and
// never pass through a double. NULL and unreadable text become zero.
Currency decimal(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::parse(v.toString()).value_or(Currency());
}

} // namespace

GradeLogica::GradeLogica(TDados& dados)
    : m_dados(dados)
{
}

// aoMover must be set before this call, or the report of the first row is lost. The old rows and
// cursor go first, so a product without variants leaves an empty list and a cursor of -1.
void GradeLogica::abrir(int produto)
{
    m_variantes.clear();
    m_atual = -1;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, CAST(QTD AS VARCHAR(30)), CAST(PRECO AS VARCHAR(30)) FROM PRODUTO_GRADE "
                       "WHERE FK_PRODUTO = ? ORDER BY DESCRICAO, CODIGO"),
        {produto});
    while (q.next())
        m_variantes << Variante {q.value(0).toInt(), q.value(1).toString(), decimal(q.value(2)), decimal(q.value(3))};
    if (!m_variantes.isEmpty()) {
        m_atual = 0;
        moveu();
    }
}

// The pointer leads into m_variantes, so it must not be kept across another abrir, which refills
// that list.
const Variante* GradeLogica::varianteAtual() const
{
    return m_atual >= 0 && m_atual < m_variantes.size() ? &m_variantes[m_atual] : nullptr;
}

void GradeLogica::moveu()
{
    // Calling an empty std::function throws, so a missing aoMover is skipped here for every
    // caller.
    if (aoMover && varianteAtual())
        aoMover(*varianteAtual());
}

void GradeLogica::mover(int passo)
{
    // std::clamp needs its upper bound not below the lower one, and an empty list would make it
    // -1.
    if (m_variantes.isEmpty())
        return;
    const int novo = std::clamp(m_atual + passo, 0, static_cast<int>(m_variantes.size()) - 1);
    // A step past either end is clamped back to the same row and reports nothing, so the preview
    // does not run again.
    if (novo == m_atual)
        return;
    m_atual = novo;
    moveu();
}

void GradeLogica::setAtual(int linha)
{
    // A table without a current cell reports row -1, which is dropped here. Dropping the current
    // row as well keeps a double click from reporting the same variant twice.
    if (linha < 0 || linha >= m_variantes.size() || linha == m_atual)
        return;
    m_atual = linha;
    moveu();
}

void GradeLogica::confirmar()
{
    // Within this class only this line writes idGrade, so leaving without confirming keeps the 0
    // it starts with.
    idGrade = varianteAtual() ? varianteAtual()->codigo : 0;
}

QList<Componente> componentesDoKit(TDados& dados, int kit)
{
    QList<Componente> r;
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT ID_PRODUTO, CAST(QUANTIDADE AS VARCHAR(30)) FROM PRODUTO_COMPOSICAO WHERE FK_PRODUTO = ?"), {kit});
    while (q.next())
        r << Componente {q.value(0).toInt(), decimal(q.value(1))};
    return r;
}

int InsereComposicao(TDados& dados, int itemCodigo)
{
    QSqlQuery i = dados.Conexao.executar(
        QStringLiteral("SELECT D.ID_PRODUTO, CAST(D.QTD AS VARCHAR(30)), P.COMPOSICAO FROM VENDAS_DETALHE D "
                       "JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.CODIGO = ?"),
        {itemCodigo});
    // A missing item and a product that is not a kit both end here with 0 rows. Trimming lets a
    // flag padded with blanks still match.
    if (!i.next() || i.value(2).toString().trimmed() != QLatin1String("S"))
        return 0;
    const int kit = i.value(0).toInt();
    const Quantidade qtd = decimal(i.value(1));
    i.finish();
    // Reading the components already written is what makes a second call harmless: it skips them
    // and returns 0 when nothing is new.
    QList<int> escritos;
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT ID_PRODUTO FROM VENDAS_COMPOSICAO WHERE FK_VENDA_DETALHE = ?"),
                                         {itemCodigo});
    while (e.next())
        escritos << e.value(0).toInt();
    e.finish();
    int n = 0;
    for (const Componente& c : componentesDoKit(dados, kit)) {
        if (escritos.contains(c.produto))
            continue;
        // Quantities keep three decimals: the product of two of them is rounded to the column.
        const Quantidade total = multiplicar(qtd, c.quantidade, Arredondamento::MeioParaCima, DecimaisQuantidade);
        // The quantity goes out as text with exactly three decimals, matching the rounding above:
        // 1.5 kits with 0.333 of a component make 0.4995, stored as 0.500.
        dados.Conexao.executar(QStringLiteral("INSERT INTO VENDAS_COMPOSICAO (CODIGO, FK_VENDA_DETALHE, ID_PRODUTO, QTD, "
                                              "QTD_DEVOLVIDA) VALUES (?, ?, ?, ?, 0)"),
                               {dados.Numerador(QStringLiteral("VENDAS_COMPOSICAO")), itemCodigo, c.produto, total.toString(3)});
        ++n;
    }
    return n;
}

} // namespace quorel::pos
