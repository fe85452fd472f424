#include "app/data/estoque.h"

#include "app/data/dados.h"
#include "app/data/fontes_estoque.h"
#include "base/dinheiro.h"
#include "base/errors.h"

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace quorel {

namespace {

TDMEstoque* g_estoque = nullptr;

// Nothing a shop stocks comes near a billion units: a larger figure is a typing or unit error.
constexpr qint64 LimiteQuantidade = 999'999'999;

const QString& msgNegativo()
{
    static const QString m = QStringLiteral("Saldo do estoque não pode ser negativo !");
    return m;
}

void validarQuantidade(Quantidade q)
{
    if (q.isNegative() || q > Currency::fromInt(LimiteQuantidade))
        throw Erro(QStringLiteral("Quantidade inválida para o estoque: %1").arg(q.toStringBR(3)));
}

bool letraValida(QChar movimento, QChar tipo)
{
    return (movimento == u'E' || movimento == u'S') && (tipo == u'R' || tipo == u'F');
}

struct Linha {
    int produto = 0;
    int grade = 0;
    Quantidade qtd;
    Currency preco;
};

} // namespace

TDMEstoque::TDMEstoque(TDados& dados)
    : m_dados(dados)
{
    g_estoque = this;
}

TDMEstoque::~TDMEstoque()
{
    if (g_estoque == this)
        g_estoque = nullptr;
}

TDMEstoque* TDMEstoque::DMEstoque()
{
    return g_estoque;
}

void TDMEstoque::registrar()
{
    Contexto::registrar(QStringLiteral("TDMEstoque"), [](Contexto& c) -> std::unique_ptr<Modulo> {
        return std::make_unique<TDMEstoque>(c.Dados());
    });
}

namespace {
// Start-up creates the engine in its place among the modules whenever this unit is linked in.
const bool g_registrado = [] {
    TDMEstoque::registrar();
    return true;
}();
} // namespace

void TDMEstoque::transacao(const std::function<void()>& fn)
{
    Conexao& c = m_dados.Conexao;
    if (c.profundidade() > 0) {
        // The caller's transaction: a conflict belongs to the caller, who runs it all again.
        fn();
        return;
    }
    // Terminals selling the same product at once collide on its row. The update waits while
    // the other transaction is open and fails with a conflict when that one commits; the move
    // then runs again in a fresh transaction. Tries are bounded by time, not by count: with
    // eight terminals on one product a move can lose several rounds in a row, and a cashier's
    // scan must not fail for that. Backoff grows to 100 ms with a random share, so that the
    // losers do not collide again in step.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(PrazoConflitoMs);
    for (int tentativa = 1;; ++tentativa) {
        try {
            // A document's lines run the same few statements over and over: prepared once.
            Transacao t(c, ModoTransacao::Preparadas);
            fn();
            t.commit();
            return;
        } catch (const ErroBanco& e) {
            if (!e.conflito() || std::chrono::steady_clock::now() >= prazo)
                throw;
        }
        const int teto = std::min(100, 2 << std::min(tentativa, 6));
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(1, teto + 1)));
    }
}

// The server has been seen, with eight terminals hammering one product, to run a balance UPDATE
// over a row whose concurrent versions were being undone and report no row: the row was not even
// visible to the rest of that transaction, though it existed, and the move was lost while the
// operation reported success. A row can also be out of a transaction's view for a sound reason
// (the product was registered by another terminal after the transaction began). So an UPDATE
// that finds no row asks what was last committed, outside the transaction's snapshot: a product
// that is there and keeps stock makes it an update conflict, and the whole operation runs again
// in a fresh transaction; a product that is gone, or a service, is skipped as before.
void TDMEstoque::moverSaldo(const QString& sql, const QVariantList& valores, int produto)
{
    Conexao& c = m_dados.Conexao;
    if (c.executar(sql, valores).numRowsAffected() > 0)
        return;
    const QVariant servico = c.valorConfirmado(QStringLiteral("SELECT COALESCE(SERVICO, 'N') FROM PRODUTO WHERE CODIGO = ?"), {produto});
    if (!servico.isValid() || servico.toString().trimmed() != QLatin1String("N"))
        return;
    throw ErroBanco(QStringLiteral("A atualização do saldo do produto %1 não encontrou o registro.").arg(produto),
                    QSqlError(QStringLiteral("Unable to execute query"), QStringLiteral("update conflicts with concurrent update"),
                              QSqlError::StatementError));
}

// --- single moves ----------------------------------------------------------------------------

void TDMEstoque::AtualizaEstoque(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade)
{
    transacao([&] { atualizaEstoque(produto, movimento, tipo, anterior, quantidade); });
}

void TDMEstoque::AtualizaGrade(int /*produto*/, int grade, Currency preco, QChar movimento, Quantidade quantidade)
{
    transacao([&] { atualizaGrade(grade, preco, movimento, quantidade); });
}

void TDMEstoque::AtualizaComposicao(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade)
{
    transacao([&] { atualizaComposicao(produto, movimento, tipo, anterior, quantidade); });
}

void TDMEstoque::atualizaEstoque(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade)
{
    const Quantidade delta = quantidade - anterior;
    if (delta.isNegative()) {
        // A product that does not exist is skipped silently, even with a lowered quantity.
        if (m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM PRODUTO WHERE CODIGO = ?"), {produto}).isValid())
            throw Erro(msgNegativo());
        return;
    }
    validarQuantidade(anterior);
    validarQuantidade(quantidade);
    if (!letraValida(movimento, tipo))
        return;
    const QString coluna = tipo == u'R' ? QStringLiteral("QTD_ATUAL") : QStringLiteral("QTD_FISCAL");
    const QString sinal = movimento == u'E' ? QStringLiteral("+") : QStringLiteral("-");
    // One statement: the database applies the difference to the balance it holds, so a move by
    // another terminal in between is never overwritten.
    moverSaldo(QStringLiteral("UPDATE PRODUTO SET %1 = COALESCE(%1, 0) %2 CAST(? AS NUMERIC(18,4)) WHERE CODIGO = ? AND %3")
                   .arg(coluna, sinal, estoque::produtoComSaldo(QString())),
               {delta.toString(4), produto}, produto);
}

void TDMEstoque::atualizaGrade(int grade, Currency preco, QChar movimento, Quantidade quantidade)
{
    validarQuantidade(quantidade);
    if (grade == 0)
        return;
    const bool comPreco = preco > Currency();
    const QString precoTexto = SimpleRoundTo(preco, 2).toString(2);
    if (movimento == u'E' || movimento == u'S') {
        const QString sinal = movimento == u'E' ? QStringLiteral("+") : QStringLiteral("-");
        if (comPreco)
            m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO_GRADE SET QTD = COALESCE(QTD, 0) %1 CAST(? AS NUMERIC(18,4)), "
                                                    "PRECO = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?")
                                         .arg(sinal),
                                     {quantidade.toString(4), precoTexto, grade});
        else
            m_dados.Conexao.executar(
                QStringLiteral("UPDATE PRODUTO_GRADE SET QTD = COALESCE(QTD, 0) %1 CAST(? AS NUMERIC(18,4)) WHERE CODIGO = ?").arg(sinal),
                {quantidade.toString(4), grade});
    } else if (comPreco) {
        m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO_GRADE SET PRECO = CAST(? AS NUMERIC(18,2)) WHERE CODIGO = ?"),
                                 {precoTexto, grade});
    }
}

void TDMEstoque::atualizaComposicao(int produto, QChar movimento, QChar tipo, Quantidade anterior, Quantidade quantidade)
{
    // The components come back only when the product is composed (COMPOSICAO 'S').
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT C.ID_PRODUTO, C.QUANTIDADE FROM PRODUTO_COMPOSICAO C "
                       "JOIN PRODUTO K ON K.CODIGO = C.FK_PRODUTO AND K.COMPOSICAO = 'S' "
                       "WHERE C.FK_PRODUTO = ? ORDER BY C.ID_PRODUTO"),
        {produto});
    QList<std::pair<int, Quantidade>> componentes;
    while (q.next())
        componentes.append({q.value(0).toInt(), dinheiroDe(q.value(1))});
    q.finish();
    if (componentes.isEmpty())
        return;
    validarQuantidade(anterior);
    validarQuantidade(quantidade);
    const Quantidade delta = quantidade - anterior;
    // Every component is checked before the first one moves: a refusal leaves all as they were.
    for (const auto& [componente, fator] : componentes) {
        const bool negativo = fator.isNegative() ? delta > Currency() : (delta.isNegative() && !fator.isZero());
        if (negativo
            && m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM PRODUTO WHERE CODIGO = ?"), {componente}).isValid())
            throw Erro(msgNegativo());
    }
    if (!letraValida(movimento, tipo))
        return;
    const QString coluna = tipo == u'R' ? QStringLiteral("QTD_ATUAL") : QStringLiteral("QTD_FISCAL");
    const QString sinal = movimento == u'E' ? QStringLiteral("+") : QStringLiteral("-");
    // The component's quantity times the line's difference, multiplied exactly by the database.
    const QString sql = QStringLiteral("UPDATE PRODUTO SET %1 = COALESCE(%1, 0) %2 CAST(? AS NUMERIC(18,3)) * CAST(? AS NUMERIC(18,4)) "
                                       "WHERE CODIGO = ? AND %3")
                            .arg(coluna, sinal, estoque::produtoComSaldo(QString()));
    for (const auto& [componente, fator] : componentes)
        moverSaldo(sql, {fator.toString(3), delta.toString(4), componente}, componente);
}

// --- documents -----------------------------------------------------------------------------------

bool TDMEstoque::empresaTemEstoqueFiscal()
{
    if (m_dados.temQry(QStringLiteral("qryEmpresa"))) {
        Dataset& e = m_dados.qry(QStringLiteral("qryEmpresa"));
        if (e.ativo() && !e.vazio() && !e.eof() && e.temCampo(QStringLiteral("EXIBE_ESTOQUE_FISCAL")))
            return e.texto(QStringLiteral("EXIBE_ESTOQUE_FISCAL")).trimmed() == QLatin1String("S");
    }
    return m_dados.Conexao
               .valor(QStringLiteral("SELECT EXIBE_ESTOQUE_FISCAL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
               .toString()
               .trimmed()
        == QLatin1String("S");
}

namespace {
QList<Linha> lerLinhas(Conexao& c, const QString& sql, int chave)
{
    QSqlQuery q = c.executar(sql, {chave});
    QList<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.produto = q.value(0).toInt();
        l.grade = q.value(1).toInt();
        l.qtd = dinheiroDe(q.value(2));
        l.preco = dinheiroDe(q.value(3));
        linhas.append(l);
    }
    return linhas;
}

// The lines of one document that a source's move takes, as the stock sources say.
QList<Linha> linhasDaFonte(Conexao& c, const estoque::FonteEstoque* f, int chave)
{
    QList<Linha> linhas;
    if (!f)
        return linhas;
    QSqlQuery q = c.executar(estoque::sqlLinhasDoDocumento(*f), {chave});
    while (q.next()) {
        Linha l;
        l.produto = q.value(0).toInt();
        l.qtd = dinheiroDe(q.value(1));
        linhas.append(l);
    }
    return linhas;
}

const estoque::FonteEstoque* fonteDoMotor(const QString& documento, estoque::Saldo saldo)
{
    const estoque::FonteEstoque* f = estoque::fonteDoDocumento(documento, saldo);
    if (!f)
        throw Erro(QStringLiteral("Tipo de documento inválido para o estoque: %1").arg(documento));
    return f;
}

} // namespace

void TDMEstoque::estoqueCompra(int compra, const QString& fiscal, QChar movimento)
{
    transacao([&] {
        if (fiscal.trimmed() == QLatin1String("S") && empresaTemEstoqueFiscal())
            for (const Linha& l : linhasDaFonte(m_dados.Conexao, fonteDoMotor(QStringLiteral("COMPRA"), estoque::Saldo::Fiscal), compra))
                atualizaEstoque(l.produto, movimento, u'F', {}, l.qtd);
        for (const Linha& l : linhasDaFonte(m_dados.Conexao, fonteDoMotor(QStringLiteral("COMPRA"), estoque::Saldo::Real), compra))
            atualizaEstoque(l.produto, movimento, u'R', {}, l.qtd);
    });
}

void TDMEstoque::AddEstoqueCompra(int compra, const QString& fiscal)
{
    estoqueCompra(compra, fiscal, u'E');
}

void TDMEstoque::RemoveEstoqueCompra(int compra, const QString& fiscal)
{
    estoqueCompra(compra, fiscal, u'S');
}

void TDMEstoque::gradeCompra(int compra, QChar movimento, bool comPreco)
{
    transacao([&] {
        const auto linhas = lerLinhas(m_dados.Conexao,
                                      QStringLiteral("SELECT FK_PRODUTO, FK_GRADE, QTD, PRECO, NULL FROM COMPRA_GRADE "
                                                     "WHERE FK_COMPRA = ? AND QTD > 0 ORDER BY CODIGO"),
                                      compra);
        for (const Linha& l : linhas)
            atualizaGrade(l.grade, comPreco ? l.preco : Currency(), movimento, l.qtd);
    });
}

void TDMEstoque::AddEstoqueGRadeCompra(int compra)
{
    gradeCompra(compra, u'E', true);
}

void TDMEstoque::RemoveEstoqueGRadeCompra(int compra)
{
    gradeCompra(compra, u'S', false);
}

void TDMEstoque::ApagaCompra_GRade(int compra)
{
    transacao([&] {
        m_dados.Conexao.executar(QStringLiteral("DELETE FROM COMPRA_GRADE WHERE FK_COMPRA = ? AND QTD = 0"), {compra});
    });
}

void TDMEstoque::EstoqueDevCompra(int devolucao)
{
    transacao([&] {
        const auto linhas = lerLinhas(m_dados.Conexao,
                                      QStringLiteral("SELECT ID_PRODUTO, 0, QTD_DEVOLVIDA, 0, NULL FROM DEVOLUCAO_COMPRA_D "
                                                     "WHERE FK_DEVOLUCAO_COMPRA_M = ? AND QTD_DEVOLVIDA > 0 ORDER BY CODIGO"),
                                      devolucao);
        for (const Linha& l : linhas) {
            atualizaEstoque(l.produto, u'S', u'R', {}, l.qtd);
            // The returned kit leaves the stock while its components come back in, as the shop
            // has always kept it.
            atualizaComposicao(l.produto, u'E', u'R', {}, l.qtd);
        }
    });
}

void TDMEstoque::EstoqueGRadeDevCompra(int devolucao)
{
    transacao([&] {
        const auto linhas = lerLinhas(m_dados.Conexao,
                                      QStringLiteral("SELECT FK_PRODUTO, FK_GRADE, QTD_DEVOLVIDA, 0, NULL FROM DEVOLUCAO_COMPRA_GRADE "
                                                     "WHERE FK_DEVOLUCAO = ? AND QTD_DEVOLVIDA > 0 ORDER BY CODIGO"),
                                      devolucao);
        for (const Linha& l : linhas)
            atualizaGrade(l.grade, {}, u'S', l.qtd);
    });
}

void TDMEstoque::ApagaDevolucao_GRade(int devolucao)
{
    transacao([&] {
        m_dados.Conexao.executar(
            QStringLiteral("DELETE FROM DEVOLUCAO_COMPRA_GRADE WHERE FK_DEVOLUCAO = ? AND QTD_DEVOLVIDA = 0"), {devolucao});
    });
}

void TDMEstoque::EstoqueGradeOS(int os, QChar movimento)
{
    transacao([&] {
        const auto linhas = lerLinhas(m_dados.Conexao,
                                      QStringLiteral("SELECT FK_PRODUTO, FK_GRADE, QTD, 0, NULL FROM OS_DETALHE "
                                                     "WHERE FK_OS_MASTER = ? AND FK_GRADE > 0 ORDER BY CODIGO"),
                                      os);
        for (const Linha& l : linhas)
            atualizaGrade(l.grade, {}, movimento, l.qtd);
    });
}

void TDMEstoque::CancelaOS(int os)
{
    transacao([&] {
        for (const Linha& l : linhasDaFonte(m_dados.Conexao, fonteDoMotor(QStringLiteral("OS"), estoque::Saldo::Real), os)) {
            atualizaEstoque(l.produto, u'E', u'R', {}, l.qtd);
            atualizaComposicao(l.produto, u'E', u'R', {}, l.qtd);
        }
    });
}

void TDMEstoque::AtualizaEstoqueFiscal(const QString& tabela, int documento, const QString& fiscal, QChar movimento)
{
    if (fiscal.trimmed() != QLatin1String("S"))
        return;
    const estoque::FonteEstoque* f = fonteDoMotor(tabela, estoque::Saldo::Fiscal);
    transacao([&] {
        for (const Linha& l : linhasDaFonte(m_dados.Conexao, f, documento))
            atualizaEstoque(l.produto, movimento, u'F', {}, l.qtd);
    });
}

void TDMEstoque::AtualizaEstoqueReal(const QString& tabela, int documento, int venda, QChar movimento)
{
    // A document made from a sale leaves the real stock to the sale, which already moved it.
    if (venda >= 1)
        return;
    const estoque::FonteEstoque* f = fonteDoMotor(tabela, estoque::Saldo::Real);
    transacao([&] {
        for (const Linha& l : linhasDaFonte(m_dados.Conexao, f, documento))
            atualizaEstoque(l.produto, movimento, u'R', {}, l.qtd);
    });
}

int TDMEstoque::InsereProdutoFabricado(int produto, QChar movimento, int fabrica, const QString& textoTransacao,
                                       Quantidade qtdFiscal, Quantidade qtdReal)
{
    validarQuantidade(qtdFiscal);
    validarQuantidade(qtdReal);
    int codigo = 0;
    transacao([&] {
        codigo = m_dados.Numerador(QStringLiteral("ACERTA_ESTOQUE"), QStringLiteral("CODIGO"));
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, DATA, E_S, QTD_F, QTD_A, "
                                                "TRANSACAO, FK_FABRICA) VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,3)), "
                                                "CAST(? AS NUMERIC(18,3)), ?, ?)"),
                                 {codigo, produto, QDate::currentDate(), QString(movimento), qtdFiscal.toString(3),
                                  qtdReal.toString(3), textoTransacao.left(40), fabrica});
    });
    return codigo;
}

} // namespace quorel
