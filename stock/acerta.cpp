/*
 * Keeps the stock adjustment screen's list and entry form, for either the real or the fiscal
 * balance depending on m_modo. The list side stores period, type, column and text, and localiza
 * rebuilds the query from them after each change. The entry side opens with novo, is filled by the
 * setters, which do nothing while no entry is open, and ends in gravar or cancelar. Gravar and
 * excluir change the balance through motor() in the same transaction as the ACERTA_ESTOQUE row, so
 * the two move together. The screen redraws through the aoAbrir callback.
 */
#include "stock/acerta.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/data/estoque.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "people/comum.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::estoque {

namespace {

// The note is read as text (a memo column), so the list and the reports print it.
const QString kBase = QStringLiteral(
    "SELECT AE.CODIGO, AE.DATA, AE.E_S, AE.FKPRODUTO, AE.FK_FABRICA, AE.QTD_A, AE.QTD_F, AE.TIPO, AE.UNITARIO, AE.TOTAL, "
    "AE.TRANSACAO, CAST(AE.OBERVACAO AS VARCHAR(8000)) OBERVACAO, PRO.DESCRICAO FROM ACERTA_ESTOQUE AE LEFT JOIN PRODUTO PRO ON PRO.CODIGO = AE.FKPRODUTO "
    "WHERE AE.DATA BETWEEN :DATA1 AND :DATA2 AND AE.%1 > 0 AND PRO.EMPRESA = :EMPRESA /*where*/ /*ordem*/");

// A number typed the Brazilian way ("1.234,5", "2,5", "3"); nothing for anything else.
std::optional<Currency> numeroBR(QString texto)
{
    // Points are dropped as thousands separators only when a comma is present: "1.234,5" becomes
    // "1234.5", whereas "12.5" goes to the parser as typed. Blank text gives nothing, so callers
    // can tell it from zero.
    texto = texto.trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    if (texto.contains(u','))
        texto.remove(u'.').replace(u',', u'.');
    return Currency::parse(texto);
}

// The adjustment stops on an exit above the balance read under the product's lock.
struct SaidaMaiorQueSaldo { };

} // namespace

// The positions are the column numbers used throughout: m_idx, the search cases in localiza, its
// order list and aceitaCaractere all follow this order.
const QStringList& AcertaLogica::titulosBase()
{
    static const QStringList t = {QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                  QStringLiteral("Estoque Atual")};
    return t;
}

const QStringList& AcertaLogica::filtrosTipo()
{
    static const QStringList t = {QStringLiteral("Todos"), QStringLiteral("Ajustes"), QStringLiteral("Perdas\\Extravios")};
    return t;
}

AcertaLogica::AcertaLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_estoque(estoque)
    , m_lista(std::make_unique<Dataset>(dados.Conexao, QStringLiteral("qryAcerta")))
{
    // The list opens on the current month up to today.
    const QDate hoje = QDate::currentDate();
    m_inicio = QDate(hoje.year(), hoje.month(), 1);
    m_fim = hoje;
}

AcertaLogica::~AcertaLogica() = default;

// Looks first for the engine given to the constructor, then for the global one, and only then
// creates its own, once, kept until this object dies. The first two are not owned here. The choice
// is repeated at each call, so a global engine that appears later takes over from the private one.
TDMEstoque& AcertaLogica::motor()
{
    if (m_estoque)
        return *m_estoque;
    if (TDMEstoque* global = TDMEstoque::DMEstoque())
        return *global;
    if (!m_proprio)
        m_proprio = std::make_unique<TDMEstoque>(m_dados);
    return *m_proprio;
}

// The mode comes from the tag in the shared data and decides which balance is used from here on,
// so this belongs before the first load of the list. The rights are copied into m_direitos right
// after Habilitacoes has run for this screen.
void AcertaLogica::carregarDireitos()
{
    setModo(m_dados.aTag);
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmAcerta"));
    m_direitos = direitosDaTela(m_dados);
}

void AcertaLogica::aoMostrar()
{
    m_idx = 0;
    // The direction carries its leading blank because localiza glues it straight onto the column
    // name.
    m_ordem = QStringLiteral(" ASC");
    localiza();
}

QString AcertaLogica::legenda() const
{
    return m_modo == Fiscal ? QStringLiteral("Ajusta Estoque - Fiscal") : QStringLiteral("Ajusta Estoque");
}

Dataset& AcertaLogica::lista()
{
    return *m_lista;
}

// Picks the column that the base condition, the quantity search, the sort and excluir work on, so
// they stay on one balance.
QString AcertaLogica::colunaQtd() const
{
    return m_modo == Fiscal ? QStringLiteral("QTD_F") : QStringLiteral("QTD_A");
}

void AcertaLogica::setPeriodo(const QDate& inicio, const QDate& fim)
{
    m_inicio = inicio;
    m_fim = fim;
    localiza();
}

void AcertaLogica::setFiltroTipo(int filtro)
{
    // Clamping keeps the value within the three entries of filtrosTipo: 0 all, 1 adjustments, 2
    // losses. A 7 is taken as 2.
    m_filtro = std::clamp(filtro, 0, 2);
    localiza();
}

void AcertaLogica::setTexto(const QString& texto)
{
    // Upper-cased and cut to 35 characters before it reaches the query; it stays in force until
    // replaced or a title is clicked.
    m_texto = texto.toUpper().left(35);
    localiza();
}

void AcertaLogica::cliqueTitulo(int coluna)
{
    // Refusing other columns keeps m_idx between 0 and 3, which titulos needs to index its list.
    if (coluna < 0 || coluna >= titulosBase().size())
        return;
    // A second click on the same title flips ascending to descending and a third flips it back; a
    // new column starts ascending. The test needs the old m_idx, so it comes before the
    // assignment.
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    // The text was typed for the previous column and would be read differently under the new one,
    // a name as a code for instance.
    m_texto.clear();
    localiza();
}

QStringList AcertaLogica::titulos() const
{
    QStringList t = titulosBase();
    t[m_idx] = QStringLiteral(">>") + t[m_idx];
    return t;
}

QString AcertaLogica::legendaPesquisa() const
{
    return QStringLiteral("F6 | Localizar <<") + titulosBase().value(m_idx) + QStringLiteral(">>");
}

// Says which keys suit the current search column: digits for date and code, digits and comma for
// the balance, anything for the description.
bool AcertaLogica::aceitaCaractere(QChar c) const
{
    if (m_idx == 0 || m_idx == 1)
        return c.isDigit();
    if (m_idx == 3)
        return c.isDigit() || c == u',';
    return true;
}

void AcertaLogica::localiza()
{
    QString where;
    if (m_filtro == 1)
        where += QStringLiteral(" AND AE.TIPO = 'A'");
    else if (m_filtro == 2)
        where += QStringLiteral(" AND AE.TIPO = 'P'");
    QVariant pesquisa;
    const QString t = m_texto.trimmed();
    // Column 0 is the date, which the period already limits, so text adds no condition there.
    if (!t.isEmpty() && m_idx > 0) {
        switch (m_idx) {
        case 1: {
            bool ok = false;
            const qint64 n = t.toLongLong(&ok);
            // Only digits reach here; anything else lists nothing rather than failing.
            where += QStringLiteral(" AND AE.FKPRODUTO = :PESQUISA");
            // A number too long for 64 bits also fails to convert; -1 then stands for a code that
            // matches no product.
            pesquisa = ok ? n : qint64(-1);
            break;
        }
        case 2:
            where += QStringLiteral(" AND PRO.DESCRICAO LIKE :PESQUISA");
            // The description is matched from its start, or anywhere within it when the setting
            // read by pesquisaPorParte is on: "CAF" searches "CAF%" or "%CAF%".
            pesquisa = QString((pessoas::pesquisaPorParte(m_dados) ? QStringLiteral("%") : QString()) + t + u'%');
            break;
        case 3: {
            const std::optional<Currency> n = numeroBR(t);
            where += n ? QStringLiteral(" AND AE.%1 >= :PESQUISA").arg(colunaQtd()) : QStringLiteral(" AND 1 = 0");
            pesquisa = n ? n->toString(4) : QString();
            break;
        }
        default:
            break;
        }
    }
    // The last entry is empty because that column depends on the mode and is filled in on the next
    // line.
    static const QStringList ordens = {QStringLiteral("AE.DATA"), QStringLiteral("AE.FKPRODUTO"), QStringLiteral("PRO.DESCRICAO"),
                                       QString()};
    const QString coluna = m_idx == 3 ? QStringLiteral("AE.") + colunaQtd() : ordens.value(m_idx);
    // The adjustment code breaks ties in the same direction, so rows of one day or one product
    // keep a fixed order and reverse as a whole.
    const QString ordem = QStringLiteral(" ORDER BY ") + coluna + m_ordem + QStringLiteral(", AE.CODIGO") + m_ordem;
    // The mode's column enters the test "> 0". Since gravar writes 0 in the other balance's
    // column, an adjustment shows in one mode's list only. The company test on PRODUTO also drops
    // rows whose product no longer exists.
    const QString base = kBase.arg(colunaQtd());
    Dataset& l = *m_lista;
    l.fechar();
    l.setSql(base);
    l.setWhere(where);
    l.setOrdem(ordem);
    l.setParametro(QStringLiteral("DATA1"), m_inicio);
    l.setParametro(QStringLiteral("DATA2"), m_fim);
    l.setParametro(QStringLiteral("EMPRESA"), m_dados.idEmpresa);
    l.setParametro(QStringLiteral("PESQUISA"), pesquisa);
    // Keeps a readable copy of the statement with both marks replaced; the named parameters stay
    // as names.
    m_ultimoSql = QString(base).replace(QLatin1String("/*where*/"), where).replace(QLatin1String("/*ordem*/"), ordem);
    l.abrir();
    if (aoAbrir)
        aoAbrir();
}

void AcertaLogica::atualizar()
{
    Dataset& l = *m_lista;
    // The current code has to be read before localiza reopens the list, which loses the position.
    // If the row is no longer listed, the search for it simply finds nothing.
    const QVariant atual = l.ativo() && !l.vazio() ? l.valor(QStringLiteral("CODIGO")) : QVariant();
    localiza();
    if (atual.isValid())
        l.localizar(QStringLiteral("CODIGO"), atual);
    // localiza has already called this, but before the row was found again; the second call shows
    // the restored position.
    if (aoAbrir)
        aoAbrir();
}

// --- entry ------------------------------------------------------------------------------------------

std::optional<AcertaLogica::Produto> AcertaLogica::lerProduto(int codigo) const
{
    // Zero is what the barcode and reference searches return when they find nothing, so it ends
    // here without a query.
    if (codigo <= 0)
        return std::nullopt;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, GRADE, CAST(PR_CUSTO AS VARCHAR(30)), CAST(QTD_ATUAL AS VARCHAR(30)), "
                       "CAST(QTD_FISCAL AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ? AND EMPRESA = ?"),
        {codigo, m_dados.idEmpresa});
    if (!q.next())
        return std::nullopt;
    // Numbers are read as text and parsed to decimals, which avoids a detour through floating
    // point. A null or unreadable value counts as zero.
    const auto dec = [&q](int i) { return Currency::parse(q.value(i).toString()).value_or(Currency()); };
    return Produto {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed() == QLatin1String("S"), dec(3),
                    RoundABNT(dec(4), DecimaisQuantidade), RoundABNT(dec(5), DecimaisQuantidade)};
}

bool AcertaLogica::novo()
{
    if (!podeNovo())
        return false;
    // The entry starts from a blank record, so nothing from an abandoned one carries over.
    m_entrada = Entrada();
    m_grade.clear();
    m_foco.clear();
    m_entrando = true;
    if (aoAbrir)
        aoAbrir();
    return true;
}

void AcertaLogica::escolher(const std::optional<Produto>& p)
{
    m_entrada.descricao = p ? p->descricao : QString();
    // The balance shown belongs to the mode. It is only informative: gravar compares against fresh
    // readings.
    m_entrada.saldo = p ? (m_modo == Fiscal ? p->fiscal : p->real) : Quantidade();
    m_entrada.unitario = p ? p->custo : Currency();
    // The variant panel: real stock only.
    m_entrada.grade = p && p->grade && m_modo == Real;
    // Cleared even when the new product has no variants, or the rows of the previous one would
    // remain and count in totalGrade.
    m_grade.clear();
    if (m_entrada.grade) {
        QSqlQuery g = m_dados.Conexao.executar(
            QStringLiteral("SELECT CODIGO, DESCRICAO, CAST(QTD AS VARCHAR(30)) FROM PRODUTO_GRADE WHERE FK_PRODUTO = ? ORDER BY CODIGO"),
            {p->codigo});
        while (g.next())
            m_grade.append({g.value(0).toInt(), g.value(1).toString(),
                            RoundABNT(Currency::parse(g.value(2).toString()).value_or(Currency()), DecimaisQuantidade)});
    }
    calcularTotal();
}

void AcertaLogica::setProduto(int codigo)
{
    if (!m_entrando)
        return;
    // The code is kept even when it names no product; the other fields go blank and gravar refuses
    // it later.
    m_entrada.produto = codigo;
    escolher(lerProduto(codigo));
    if (aoAbrir)
        aoAbrir();
}

void AcertaLogica::setCodigoBarras(const QString& texto)
{
    if (!m_entrando)
        return;
    const QString t = texto.trimmed();
    // The first product (by description) whose barcode begins with the text; none gives 0.
    const int codigo = t.isEmpty() ? 0
                                   : m_dados.Conexao
                                         .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE CODBARRA STARTING WITH ? "
                                                               "AND EMPRESA = ? ORDER BY DESCRICAO, CODIGO"),
                                                {t, m_dados.idEmpresa})
                                         .toInt();
    // Goes through setProduto even with 0, so a barcode without a match clears the product chosen
    // before.
    setProduto(codigo);
}

// Unlike the barcode, the reference must match in full; if several products share it, the lowest
// code wins.
void AcertaLogica::setReferencia(const QString& texto)
{
    if (!m_entrando)
        return;
    const int codigo = m_dados.Conexao
                           .valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTO WHERE REFERENCIA = ? AND EMPRESA = ? ORDER BY CODIGO"),
                                  {texto.trimmed(), m_dados.idEmpresa})
                           .toInt();
    setProduto(codigo);
}

void AcertaLogica::setTipo(const QString& tipo)
{
    if (!m_entrando)
        return;
    m_entrada.tipo = tipo;
    // A loss always leaves the stock; an adjustment lets the user say which way.
    m_entrada.es = tipo == QLatin1String("P") ? QStringLiteral("S") : QString();
    if (aoAbrir)
        aoAbrir();
}

void AcertaLogica::setDirecao(const QString& es)
{
    if (m_entrando && direcaoLivre())
        m_entrada.es = es;
}

void AcertaLogica::setQuantidade(const QString& texto)
{
    if (!m_entrando)
        return;
    const std::optional<Currency> n = numeroBR(texto);
    // Accepts more than zero up to 9,999,999. Anything else is stored as zero without a message,
    // and gravar asks for the quantity. A tiny value may round to zero here and meets the same
    // refusal.
    const bool valido = n && *n > Currency() && *n <= Currency::fromInt(9'999'999);
    m_entrada.quantidade = valido ? RoundABNT(*n, DecimaisQuantidade) : Quantidade();
    calcularTotal();
}

void AcertaLogica::calcularTotal()
{
    // Reads the product again, so the cost is the one now in the table. The total is rounded half
    // up to 3 places: 2.5 at 4.333 is 10.8325 and gives 10.833. With no quantity the total is zero
    // but the unit cost stays visible.
    const std::optional<Produto> p = lerProduto(m_entrada.produto);
    if (m_entrada.quantidade > Quantidade() && p) {
        m_entrada.unitario = p->custo;
        m_entrada.total = multiplicar(m_entrada.quantidade, p->custo, Arredondamento::MeioParaCima, 3);
    } else {
        m_entrada.total = Currency();
        if (!p)
            m_entrada.unitario = Currency();
    }
}

void AcertaLogica::setQuantidadeGrade(int linha, Quantidade qtd)
{
    if (linha >= 0 && linha < m_grade.size())
        m_grade[linha].qtd = RoundABNT(qtd, DecimaisQuantidade);
}

Quantidade AcertaLogica::totalGrade() const
{
    // Adds the quantities held in the panel, which are each variant's new balance and not the
    // amount moved.
    Quantidade t;
    for (const LinhaGrade& g : m_grade)
        t += g.qtd;
    return t;
}

// Checks the entry, naming in m_foco the field to return to when it refuses, then repeats the
// balance check under a lock and writes. An Erro thrown inside passes to the caller; in that case,
// as after a refusal, the entry stays open with its values.
bool AcertaLogica::gravar()
{
    m_foco.clear();
    if (!m_entrando)
        return false;
    // This is a reference, not a copy: it follows m_entrada and is blank once the entry is reset
    // at the end.
    const Entrada& e = m_entrada;
    const auto parar = [this](const QString& texto, const char* foco) {
        m_dialogos.mensagem(texto);
        m_foco = QString::fromLatin1(foco);
        return false;
    };
    // A code (or barcode) that names no product of the company stops here: the row would move
    // nothing and stand in the list as if it had.
    const std::optional<Produto> p = lerProduto(e.produto);
    if (!p)
        return parar(QStringLiteral("Informe o produto!"), "FKPRODUTO");
    if (e.es.isEmpty())
        return parar(QStringLiteral("Informe tipo de movimentação!"), "E_S");
    if (e.tipo.isEmpty())
        return parar(QStringLiteral("Informe tipo de movimentação!"), "TIPO");
    if (e.tipo == QLatin1String("P") && e.observacao.trimmed().isEmpty())
        return parar(QStringLiteral("Em caso de Perda\\Extravio é necessário que seja informada a observação!"), "OBERVACAO");
    // A row of no quantity belongs to no balance: no list would show it again.
    if (e.quantidade <= Quantidade())
        return parar(QStringLiteral("Informe a quantidade!"), "QTD");
    const QString mensagemSaida = QStringLiteral("Quantidade de saída não pode ser maior que estoque atual!");
    // This early check spares a transaction in the common case but does not decide: the balance
    // may change before the lock is taken.
    if (e.es == QLatin1String("S") && e.quantidade > (m_modo == Fiscal ? p->fiscal : p->real))
        return parar(mensagemSaida, "QTD");

    const bool real = m_modo == Real;
    const QChar tipoSaldo = real ? u'R' : u'F';
    try {
        m_dados.Conexao.emTransacao([&] {
            // The balance under the product's lock: another terminal's exit waits for this one.
            const QVariant lido = m_dados.Conexao.valorTravado(
                QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ? WITH LOCK")
                    .arg(real ? QStringLiteral("QTD_ATUAL") : QStringLiteral("QTD_FISCAL")),
                {e.produto});
            // The product can disappear between the first reading and the lock.
            if (!lido.isValid())
                throw Erro(QStringLiteral("Informe o produto!"));
            const Quantidade saldo = RoundABNT(Currency::parse(lido.toString()).value_or(Currency()), 3);
            // Thrown before anything is written. The empty type lets the catch below tell this
            // case from other errors and answer with the same message as the early check.
            if (e.es == QLatin1String("S") && e.quantidade > saldo)
                throw SaidaMaiorQueSaldo {};
            if (real && e.grade) {
                const bool bloqueia = m_dados.Conexao
                                          .valor(QStringLiteral("SELECT BLOQUEAR_ESTOQUE_NEGATIVO FROM EMPRESA WHERE CODIGO = ?"),
                                                 {m_dados.idEmpresa})
                                          .toString()
                                          .trimmed()
                    == QLatin1String("S");
                // With a balance of 10 and an entry of 5 the variants must add up to 15; for an
                // exit of 5, to 5. The comparison counts only when the company blocks negative
                // stock.
                const Quantidade esperado = e.es == QLatin1String("E") ? saldo + e.quantidade
                    : e.es == QLatin1String("S")                       ? saldo - e.quantidade
                                                                       : Quantidade();
                if (bloqueia && totalGrade() != esperado)
                    throw Erro(QStringLiteral("Quantidade em Grade é Diferente de Estoque Atual!!"));
                // Writes the panel's figures as the new balances, replacing the old ones. The sum
                // test comes first, so a mismatch leaves them untouched.
                for (const LinhaGrade& g : std::as_const(m_grade))
                    m_dados.Conexao.executar(QStringLiteral("UPDATE PRODUTO_GRADE SET QTD = ? WHERE CODIGO = ? AND FK_PRODUTO = ?"),
                                             {g.qtd.toString(3), g.codigo, e.produto});
            }
            // Taking the first character needs a direction that is not empty, which the checks
            // above guarantee.
            motor().AtualizaEstoque(e.produto, e.es.at(0), tipoSaldo, Quantidade(), e.quantidade);
            // Uses the cost read at the start of gravar with the same rounding as calcularTotal,
            // so the stored total does not depend on what the form last showed.
            const Currency total = multiplicar(e.quantidade, p->custo, Arredondamento::MeioParaCima, 3);
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, DATA, QTD_A, QTD_F, TIPO, OBERVACAO, "
                               "UNITARIO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m_dados.Numerador(QStringLiteral("ACERTA_ESTOQUE")), e.produto, e.es, QDate::currentDate(),
                 real ? e.quantidade.toString(3) : QStringLiteral("0"), real ? QStringLiteral("0") : e.quantidade.toString(3),
                 e.tipo, e.observacao.trimmed().isEmpty() ? QVariant() : QVariant(e.observacao.trimmed()),
                 RoundABNT(p->custo, 3).toString(3), total.toString(3)});
        });
    } catch (const SaidaMaiorQueSaldo&) {
        return parar(mensagemSaida, "QTD");
    }
    // Reached only after the transaction returned without an exception. The entry is closed before
    // localiza, whose callback lets the screen see the final state.
    m_entrando = false;
    m_entrada = Entrada();
    m_grade.clear();
    localiza();
    return true;
}

// Returns false when the user prefers to stay, and the open entry is then untouched.
bool AcertaLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
        return false;
    cancelar();
    return true;
}

void AcertaLogica::cancelar()
{
    m_entrando = false;
    m_entrada = Entrada();
    m_grade.clear();
    if (aoAbrir)
        aoAbrir();
}

bool AcertaLogica::excluir()
{
    Dataset& l = *m_lista;
    if (m_entrando || !l.ativo() || l.vazio())
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Excluir registro?"), QStringLiteral("Confirmação")))
        return false;
    // The values are taken from the row before the transaction, because localiza later replaces
    // the list's contents.
    const QVariant codigo = l.valor(QStringLiteral("CODIGO"));
    const int produto = static_cast<int>(l.inteiro(QStringLiteral("FKPRODUTO")));
    const QString es = l.texto(QStringLiteral("E_S")).trimmed();
    const Quantidade qtd = RoundABNT(l.dinheiro(colunaQtd()), DecimaisQuantidade);
    // The undo is the same quantity in the opposite direction: an exit of 3 comes back as an entry
    // of 3.
    const QChar oposto = es == QLatin1String("E") ? u'S' : u'E';
    m_dados.Conexao.emTransacao([&] {
        // Deleting first makes the row count the proof that this terminal owns the undo; the
        // balance moves only afterwards.
        const QSqlQuery d = m_dados.Conexao.executar(QStringLiteral("DELETE FROM ACERTA_ESTOQUE WHERE CODIGO = ?"), {codigo});
        // Another terminal deleted it and took its move back already: nothing to take back again.
        if (d.numRowsAffected() == 0)
            throw Erro(QStringLiteral("Este ajuste já foi excluído em outro terminal."));
        motor().AtualizaEstoque(produto, oposto, m_modo == Fiscal ? u'F' : u'R', Quantidade(), qtd);
    });
    localiza();
    return true;
}

QString AcertaLogica::parametroRelatorio() const
{
    QString p = QStringLiteral("PERÍODO DE ") + m_inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ATÉ ")
        + m_fim.toString(QStringLiteral("dd/MM/yyyy"));
    // The search text is added only when there is one, so an unfiltered report shows just the
    // period.
    if (!m_texto.trimmed().isEmpty())
        p += QStringLiteral(" | FILTRO:") + m_texto.trimmed();
    return p;
}

PedidoRelatorio AcertaLogica::pedidoRelatorio()
{
    PedidoRelatorio r;
    // The loss filter has its own template; all and adjustments share the other.
    r.modelo = m_filtro == 2 ? QStringLiteral("RelAcerta-Perdas.fr3") : QStringLiteral("RelAcerta.fr3");
    r.dados.adicionar(conjuntoEmpresa(m_dados));
    // The rows come from the list as it stands, so the report follows the filter and order on the
    // screen. The check for an empty list is in imprimir, not here.
    r.dados.adicionar(relatorio::conjuntoDeDataset(QStringLiteral("frxDBAcerta"), *m_lista));
    r.variaveis.insert(QStringLiteral("PARAMETRO"), parametroRelatorio());
    return r;
}

bool AcertaLogica::imprimir()
{
    if (!m_lista->ativo() || m_lista->vazio()) {
        m_dialogos.mensagem(QStringLiteral("Informações não encontradas!"));
        return false;
    }
    const PedidoRelatorio r = pedidoRelatorio();
    if (mostrarRelatorio)
        mostrarRelatorio(r);
    // True means there was something to print, even when no callback is set to show it.
    return true;
}

} // namespace quorel::estoque
