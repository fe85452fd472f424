/*
 * Runs the open-titles list for receivables and payables with one class, ConsTitulosLogica, and
 * two constant tables that supply each side's SQL fragments, captions, messages and rules. User
 * actions change filtro; montarConsultaTitulos turns it into SQL with bound parameters, and the
 * ListaTitulos base runs that query and reads its rows through lerLinha. Settling, reversing and
 * deleting work on the current row and afterwards reload the list or patch the row in place. abrir
 * must run before the list is used, because it reads the rights and sets the company, period and
 * search column.
 */
#include "finance/cons_titulos.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/lista_titulos_impl.h"
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/cad_pagar.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/liquidacao.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>
#include <algorithm>

namespace quorel::financeiro {

// Every "?" is positional, so each condition is appended together with its parameter and in the
// same order. Person 7 in company 2 gives " AND CR.FKCLIENTE = ? AND CR.FKEMPRESA = ?" with 7, 2
// at the head of the list. Swapping a condition without its parameter would bind the wrong values.
ConsultaTitulos montarConsultaTitulos(const LadoLista& lado, const FiltroTitulos& f)
{
    ConsultaTitulos c;
    if (f.pessoa > 0) {
        c.condicoes += QStringLiteral(" AND %1 = ?").arg(lado.pessoa);
        c.parametros << f.pessoa;
    }
    // The company condition is added whatever the other filters say, so a list never mixes
    // companies.
    c.condicoes += QStringLiteral(" AND %1 = ?").arg(lado.empresa);
    c.parametros << f.empresa;
    // An index outside the side's columns falls to the nearest end: with 13 columns, 20 becomes 12
    // and -1 becomes 0. The lookup below relies on it.
    const int idx = std::clamp(f.idx, 0, int(lado.colunas.size()) - 1);
    const ColunaTitulo& coluna = lado.colunas[std::size_t(idx)];
    const QString texto = f.texto.trimmed();
    condicaoDaColuna(coluna, texto, f.porParte, f.informarPeriodo, f.inicio, f.fim, c);
    // These fragments are fixed SQL without placeholders, so they add no parameter. A value
    // outside the three tabs adds no condition and lists titles of every situation.
    switch (f.situacao) {
    case FiltroTitulos::Abertas:
        c.condicoes += lado.abertas;
        break;
    case FiltroTitulos::Atrasadas:
        c.condicoes += lado.atrasadas;
        break;
    case FiltroTitulos::Baixadas:
        c.condicoes += lado.baixadas;
        break;
    default:
        break;
    }
    // The position is the type tab: tab 2 binds "C". Tab 0 has no letter and must stay excluded by
    // the f.tipo > 0 test, as must any tab from 5 up; both then list all types. A side with an
    // empty tipo expression skips the condition altogether.
    static const char* const tipos[] = {nullptr, "T", "C", "R", "B"};
    if (!lado.tipo.isEmpty() && f.tipo > 0 && f.tipo < int(std::size(tipos))) {
        c.condicoes += QStringLiteral(" AND %1 = ?").arg(lado.tipo);
        c.parametros << QString::fromLatin1(tipos[f.tipo]);
    }
    // A column that searches nothing (the receivables' flag column) keeps the database's order.
    if (*coluna.expressao)
        c.ordem = ordemDaColuna(coluna, f.ordem, lado.chave);
    // A search on the person's name leads with the matching people (in name order); the
    // company's condition drops a person without titles.
    c.de = idx == 5 && !texto.isEmpty() ? lado.deNome : lado.de;
    // The FROM part already ends in a WHERE with a first condition, which is why each fragment can
    // start with " AND". The FROM, the conditions and the parameters also stay in the result
    // separately, because marcarTodos builds its UPDATE from them.
    c.sql = lado.selecao + c.de + c.condicoes + c.ordem;
    return c;
}

ConsTitulosLogica::ConsTitulosLogica(TDados& dados, Dialogos& dialogos, const LadoLista& lado, ModoCaixa caixa)
    : ListaTitulos(dados, dialogos)
    , m_lado(lado)
    , m_caixa(caixa)
{
    // Gives the period switch its side's default from construction on; abrir replaces the whole
    // filter and sets it again.
    filtro.informarPeriodo = lado.informarPeriodo;
}

ConsTitulosLogica::~ConsTitulosLogica() = default;

// Starts the screen afresh: the rights first, then a new filter, then the first load. The date is
// a parameter, so the default period depends on the caller's day and not on the clock.
void ConsTitulosLogica::abrir(const QDate& hoje)
{
    // In cash-register mode neither the menu nor the rights are touched. podeNovo, podeAlterar and
    // excluir test m_caixa.ativo themselves and refuse in that mode.
    if (!m_caixa.ativo) {
        m_dados.aMenu = m_lado.menu;
        m_dados.Habilitacoes(m_dados.aMenu, m_lado.formulario);
        const Direitos d = direitosDaTela(m_dados);
        m_incluir = d.incluir;
        m_editar = d.editar;
        m_excluir = d.excluir;
    }
    // Drops the person, text, situation and type left by an earlier use, so whatever must not stay
    // at its default has to be set again below.
    filtro = FiltroTitulos {};
    filtro.empresa = m_dados.idEmpresa;
    filtro.porParte = pesquisaPorParte();
    filtro.informarPeriodo = m_lado.informarPeriodo;
    // The period runs from the first day of the month to the given day: for 17 March it is 1 to 17
    // March.
    filtro.inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.fim = hoje;
    // Column 1 is the title number on both sides, with ascending order.
    filtro.idx = 1;
    filtro.ordem = QStringLiteral(" ASC");
    // Cleared before the load, since filtrar calls the aoFiltrar hook and a listener may read the
    // captions there.
    m_clicou = false;
    filtrar();
}

QStringList ConsTitulosLogica::titulos() const
{
    QStringList t = m_lado.titulos;
    // Position 9 is the interest column. A side with an alternative caption shows it until the
    // first accepted header click; the payables start with "Juros Recebido" and then change to
    // "Juros".
    if (!m_clicou && !m_lado.jurosAntesDoClique.isEmpty())
        t[9] = m_lado.jurosAntesDoClique;
    return titulosComBusca(t, filtro.idx);
}

QString ConsTitulosLogica::legendaPesquisa() const
{
    // Uses the side's plain captions, not those of titulos(), so neither the search mark nor the
    // alternative interest caption appears here. An index out of range gives an empty name between
    // the marks.
    return QStringLiteral("Localizar <<") + m_lado.titulos.value(filtro.idx) + QStringLiteral(">>");
}

void ConsTitulosLogica::cliqueTitulo(int coluna)
{
    // Column 0 holds the flag and is no search column by click; with 13 columns only 1 to 12 are
    // accepted. A refused click leaves the filter and the interest caption as they were.
    if (coluna < 1 || coluna >= int(m_lado.colunas.size()))
        return;
    m_clicou = true;
    buscarPelaColuna(filtro, coluna);
    filtrar();
}

bool ConsTitulosLogica::aceitaCaractere(QChar c) const
{
    // Clamps the index as montarConsultaTitulos does, so the keys accepted are those of the column
    // that will really be searched.
    return aceitaNaColuna(m_lado.colunas[std::size_t(std::clamp(filtro.idx, 0, int(m_lado.colunas.size()) - 1))].busca, c);
}

void ConsTitulosLogica::setTexto(const QString& texto)
{
    // Text is searched in upper case and cut to the side's limit: 35 characters for payables,
    // while 0 means no limit for receivables.
    filtro.texto = m_lado.tamanhoPesquisa > 0 ? texto.toUpper().left(m_lado.tamanhoPesquisa) : texto.toUpper();
    // A text change runs the query without asking for the totals; filtrar asks for both.
    refazer(false);
}

void ConsTitulosLogica::setSituacao(int aba)
{
    // A tab past the last one counts as the settled tab and a negative one as the first.
    filtro.situacao = std::clamp(aba, 0, int(FiltroTitulos::Baixadas));
    filtrar();
}

void ConsTitulosLogica::setTipo(int aba)
{
    // Stored unchecked because montarConsultaTitulos ignores a tab that has no letter.
    filtro.tipo = aba;
    filtrar();
}

bool ConsTitulosLogica::filtrarPeriodo(const QDate& inicio, const QDate& fim, bool informar)
{
    // When aplicarPeriodo answers false, the list is not queried again and the caller learns it
    // from the result.
    if (!aplicarPeriodo(m_dialogos, filtro, inicio, fim, informar))
        return false;
    filtrar();
    return true;
}

void ConsTitulosLogica::escolherPessoa(int pessoa)
{
    // limparFlags runs for the chosen person before the list is loaded, so the rows shown are read
    // after it. Code 0 stands for everybody and skips the call.
    if (pessoa > 0)
        (m_dados.*m_lado.lote.limparFlags)(pessoa);
    filtro.pessoa = pessoa;
    filtrar();
}

QList<OpcaoCodigo> ConsTitulosLogica::pessoas() const
{
    // The first entry has code 0, which montarConsultaTitulos reads as no person condition; it
    // must not collide with a real person's code.
    QList<OpcaoCodigo> r {{0, m_lado.todasPessoas}};
    r += m_lado.pessoas(m_dados);
    return r;
}

bool ConsTitulosLogica::mostraFlags() const
{
    // Flags belong to the open and overdue tabs only; the tab with all titles and the settled tab
    // hide them.
    return filtro.situacao == FiltroTitulos::Abertas || filtro.situacao == FiltroTitulos::Atrasadas;
}

void ConsTitulosLogica::filtrar()
{
    refazer(true);
}

void ConsTitulosLogica::refazer(bool totais)
{
    // The hook runs only if the base reports success and a listener is set, so a load that fails
    // does not announce new rows.
    if (ListaTitulos::refazer(montarConsultaTitulos(m_lado, filtro), totais, m_lado.somaSaldo, m_lado.somaBaixado) && aoFiltrar)
        aoFiltrar();
}

LinhaTitulo ConsTitulosLogica::lerLinha(const QSqlQuery& q) const
{
    // Fields are read by position, so both sides' selecao must give the same 20 columns in this
    // order; payables fill the type, NFe and seller places with typed NULLs. Adding a column in
    // the middle means changing both SELECTs and these indexes. Amounts arrive as text from a CAST
    // and go through dinheiroDe, not through a floating-point number. The codes are trimmed
    // because other methods compare them with exact letters.
    LinhaTitulo l;
    l.codigo = q.value(0).toInt();
    l.data = q.value(1).toDate();
    l.pessoa = q.value(2).toInt();
    l.doc = q.value(3).toString();
    l.vencimento = q.value(4).toDate();
    l.historico = q.value(5).toString();
    l.dataBaixa = q.value(6).toDate();
    l.situacao = q.value(7).toString().trimmed();
    l.razao = q.value(8).toString();
    l.origem = q.value(9).toInt();
    l.tipo = q.value(10).toString().trimmed();
    l.valor = dinheiroDe(q.value(11));
    l.desconto = dinheiroDe(q.value(12));
    l.juros = dinheiroDe(q.value(13));
    l.baixado = dinheiroDe(q.value(14));
    l.restante = dinheiroDe(q.value(15));
    l.flag = q.value(16).toString().trimmed();
    l.usuario = q.value(17).toInt();
    l.nfe = q.value(18).toInt();
    l.vendedor = q.value(19).toString();
    return l;
}

// Reads the payments of the current title from the database on each call; without a current row
// the list is empty.
QList<BaixaLinha> ConsTitulosLogica::baixas() const
{
    QList<BaixaLinha> r;
    const LinhaTitulo* c = corrente();
    if (!c)
        return r;
    const DescricaoTitulos& d = m_lado.tabelas;
    // The join to the title exists for the company test, so a payment whose title belongs to
    // another company is not returned. The last column is the side's own expression: ID_SUBCAIXA
    // or 0 for receivables, the constant 0 for payables.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT B.CODIGO, B.DATA, CAST(COALESCE(B.VALOR_PARCELA, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(B.JUROS, 0) AS VARCHAR(30)), CAST(COALESCE(B.DESCONTO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(B.VALOR_RECEBIDO, 0) AS VARCHAR(30)), B.NUMERO_CHEQUE, %4 "
                       "FROM %1 B JOIN %2 T ON T.CODIGO = B.%3 WHERE B.%3 = ? AND T.FKEMPRESA = ? ORDER BY B.CODIGO")
            .arg(d.baixas, d.titulos, d.baixaTitulo, m_lado.subcaixa),
        {c->codigo, m_dados.idEmpresa});
    while (q.next()) {
        BaixaLinha l;
        l.codigo = q.value(0).toInt();
        l.data = q.value(1).toDate();
        l.parcela = dinheiroDe(q.value(2));
        l.juros = dinheiroDe(q.value(3));
        l.desconto = dinheiroDe(q.value(4));
        l.valor = dinheiroDe(q.value(5));
        l.cheque = q.value(6).isNull() ? QString() : q.value(6).toString();
        l.subcaixa = q.value(7).toInt();
        r << l;
    }
    return r;
}

bool ConsTitulosLogica::podeBaixar() const
{
    const LinhaTitulo* c = corrente();
    // Any situation except "T", settled in full, may take a payment, so a partly paid title ("P")
    // still can.
    return c && c->situacao != QLatin1String("T");
}

bool ConsTitulosLogica::podeEstornar() const
{
    // A title settled in full is reversed too: its payments are what the reversal takes back.
    const LinhaTitulo* c = corrente();
    return c && (c->situacao == QLatin1String("P") || c->situacao == QLatin1String("T"));
}

bool ConsTitulosLogica::podeNovo() const
{
    // In cash-register mode titles are neither created nor edited, whatever the user's rights.
    return !m_caixa.ativo && m_incluir;
}

bool ConsTitulosLogica::podeAlterar() const
{
    return !m_caixa.ativo && m_editar;
}

bool ConsTitulosLogica::alternarFlag(qsizetype i)
{
    // The side decides through flagSoDoUsuario how the base treats a flag set by a user: true for
    // receivables, false for payables.
    return ListaTitulos::alternarFlag(i, m_lado.tabelas.titulos, m_lado.flagSoDoUsuario);
}

// Marks or unmarks by the stored query's conditions rather than by walking the loaded rows, so the
// statement covers every title the filter matches.
void ConsTitulosLogica::marcarTodos(bool marcado)
{
    try {
        m_dados.Conexao.emTransacao([&] {
            // Parameters must follow the text of the UPDATE: first the SET values, then those of
            // the inner SELECT, last the company. With only the company filtered, marking payables
            // as user 4 in company 2 binds "S", 4, 2, 2; receivables bind "S", 2, 2.
            QVariantList p {marcado ? QStringLiteral("S") : QStringLiteral("N")};
            QString colunas = QStringLiteral("FLAG = ?");
            if (m_lado.marcarComUsuario) {
                colunas += QStringLiteral(", FK_USUARIO = ?");
                // Unmarking stores a NULL of integer type, so the title no longer carries a user.
                p << (marcado ? QVariant(m_dados.idUsuario) : QVariant(QMetaType::fromType<int>()));
            }
            p += m_consulta.parametros;
            p << m_dados.idEmpresa;
            m_dados.Conexao.executar(QStringLiteral("UPDATE %1 SET %2 WHERE CODIGO IN (SELECT %3 ").arg(m_lado.tabelas.titulos, colunas, m_lado.chave)
                                         + m_consulta.de + m_consulta.condicoes + QStringLiteral(") AND FKEMPRESA = ?"),
                                     p);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
    }
    // Runs after a failure too, so the screen shows the flags the database really holds.
    filtrar();
}

// Returns false without a message when there is no row, the cash-register mode is on or the right
// is missing. Titles that must stay are refused by throwing Erro, which the caller has to show.
// Supervisor and confirmation come after those checks, so nobody is asked about a title that
// cannot go.
bool ConsTitulosLogica::excluir()
{
    const LinhaTitulo* c = corrente();
    if (!c || m_caixa.ativo || !m_excluir)
        return false;
    const int codigo = c->codigo;
    const DescricaoTitulos& d = m_lado.tabelas;
    // A function and not a stored value because the count is taken twice: before the questions and
    // again inside the transaction.
    const auto temBaixa = [&] {
        return m_dados.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.baixas, d.baixaTitulo), {codigo}).toInt() > 0;
    };
    // The limit differs by side: for receivables an origin of 0 or 1 is still free and 2 came from
    // a sale; for payables any origin above 0 came from a purchase.
    const bool daOrigem = c->origem > m_lado.origemMaxima;
    // Only the order of the messages depends on origemPrimeiro. A payable that has both a purchase
    // and a payment is refused for the purchase, a receivable with a sale and a payment for the
    // payment.
    if (m_lado.origemPrimeiro && daOrigem)
        throw Erro(m_lado.recusaOrigem);
    if (temBaixa())
        throw Erro(m_lado.recusaBaixada);
    if (daOrigem)
        throw Erro(m_lado.recusaOrigem);
    if (!autorizado(supervisor, m_lado.supervisorSempre))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Tem certeza que deseja excluir Lançamento?")))
        return false;
    m_dados.Conexao.emTransacao([&] {
        // A payment taken in between by another terminal keeps the title.
        travarTitulo(m_dados, d, codigo);
        if (temBaixa())
            throw Erro(m_lado.recusaBaixada);
        // The payables' extra condition tests the purchase link once more in the DELETE itself, so
        // a title linked after the row was loaded is not removed and the row count below shows it.
        QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("DELETE FROM %1 WHERE CODIGO = ? AND FKEMPRESA = ?").arg(d.titulos) + m_lado.condicaoExcluir,
                                               {codigo, m_dados.idEmpresa});
        // Zero rows means the title is gone, belongs to another company or fails the extra
        // condition. The "%1" test is needed because only the receivables' text has a place for
        // the code, and QString::arg warns when it finds none.
        if (e.numRowsAffected() != 1)
            throw Erro(m_lado.falhaExcluir.contains(QLatin1String("%1")) ? m_lado.falhaExcluir.arg(codigo) : m_lado.falhaExcluir);
    });
    filtrar();
    return true;
}

bool ConsTitulosLogica::baixar()
{
    // A title settled in full is not settled again; the side may say where its payment is undone.
    if (const LinhaTitulo* c = corrente(); c && c->situacao == QLatin1String("T") && !m_lado.jaBaixada.isEmpty()) {
        m_dialogos.mensagem(m_lado.jaBaixada, Dialogos::Tipo::Aviso);
        return false;
    }
    // Asked before the logic object is built, so a refusal leaves the list untouched.
    if (!baixaPermitida())
        return false;
    BaixaTituloLogica b(m_dados, m_dialogos, m_lado.baixa, m_caixa);
    b.mostrarRelatorio = mostrarRelatorio;
    // If the title cannot be opened, the list is read again, since the row shown may no longer
    // match the database.
    if (!b.abrir(corrente()->codigo)) {
        filtrar();
        return false;
    }
    // The hook shows the settlement screen over this local object, so it must finish before
    // returning. The result is read from b afterwards: true only when a payment code above 0 was
    // recorded.
    if (abrirBaixa)
        abrirBaixa(b);
    filtrar();
    return b.baixa() > 0;
}

bool ConsTitulosLogica::baixarLote()
{
    // A batch belongs to one person, so the entry for everybody (0) is refused before anything
    // else is checked.
    if (filtro.pessoa <= 0) {
        m_dialogos.mensagem(m_lado.escolhaPessoa, Dialogos::Tipo::Aviso);
        return false;
    }
    if (!baixaPermitida())
        return false;
    BaixaLoteLogica l(m_dados, m_dialogos, m_lado.lote, m_caixa);
    l.mostrarRelatorio = mostrarRelatorio;
    if (!l.preparar(filtro.pessoa))
        return false;
    if (abrirLote)
        abrirLote(l);
    filtrar();
    // True only if the batch recorded at least one payment; closing the screen without settling
    // gives false, though the list is reloaded either way.
    return !l.baixas().isEmpty();
}

// Takes the code of the payment to reverse, not of the title; the title is the current row. The
// order is: row, payment, cash register, confirmation, then the transaction.
bool ConsTitulosLogica::estornar(int baixa)
{
    const LinhaTitulo* c = corrente();
    if (!c) {
        m_dialogos.mensagem(QStringLiteral("Não existem contas a serem estornadas"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Kept as a copy because the rows may be reloaded while the code is still needed for the
    // messages and for finding the row again.
    const int titulo = c->codigo;
    const DescricaoTitulos& d = m_lado.tabelas;
    if (baixa <= 0) {
        // It never ends in silence: it says what is missing.
        const bool escolher = !m_lado.escolherBaixa.isEmpty()
            && m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM %1 WHERE %2 = ?").arg(d.baixas, d.baixaTitulo), {titulo}).isValid();
        m_dialogos.mensagem(escolher ? m_lado.escolherBaixa : m_lado.semBaixa.arg(titulo), Dialogos::Tipo::Aviso);
        return false;
    }
    // A cash register may reverse only payments of its own batch: with batch 15 open, a payment
    // whose subcaixa is 14 is refused before the confirmation.
    if (m_caixa.ativo) {
        const int sub = m_dados.Conexao.valor(QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = ?").arg(m_lado.subcaixa, d.baixas), {baixa}).toInt();
        if (sub != m_caixa.lote) {
            m_dialogos.mensagem(QStringLiteral("Recebimento não foi feita por este caixa!"), Dialogos::Tipo::Aviso);
            return false;
        }
    }
    if (!m_dialogos.confirmar(m_lado.perguntaEstorno))
        return false;
    // Filled by estornarBaixa inside the transaction and read only after it succeeded, to tell the
    // user what happened in the cash book.
    QList<CaixaEstornado> estornado;
    try {
        // The payment's cash-book rows go with it (money that never moved stays).
        m_dados.Conexao.emTransacao([&] { estornarBaixa(m_dados, d, titulo, baixa, m_lado.manterDataNoEstorno, &estornado); });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(m_lado.erroEstorno + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        // The reversal failed, so the rows are read again before the user tries once more.
        filtrar();
        return false;
    }
    QString msg = QStringLiteral("Estorno de título efetuado com sucesso!");
    if (const QString caixa = textoEstornoBaixa(estornado); !caixa.isEmpty())
        msg += QStringLiteral("\n\n") + caixa;
    m_dialogos.mensagem(msg);
    // Receivables reload, so a reversed title may leave the current tab. Payables keep their rows:
    // on the settled tab a reload would drop the title, whose situation is no longer "T".
    if (m_lado.releAposEstorno) {
        filtrar();
        return true;
    }
    // The loaded rows stay: the reversed one is read again, and the footer's sums with it.
    somarDeNovo(m_lado.somaSaldo, m_lado.somaBaixado);
    // Patches the row from the database instead of computing the new amounts here. The payment
    // date is not copied, which fits manterDataNoEstorno being true on the side that comes this
    // way.
    for (LinhaTitulo& l : m_linhas)
        if (l.codigo == titulo) {
            ContaTitulo conta;
            // If the title can no longer be read, the row keeps its old values.
            if (lerTitulo(m_dados, d, titulo, conta)) {
                l.situacao = conta.situacao;
                l.baixado = conta.pago;
                l.juros = conta.juros;
                l.desconto = conta.desconto;
                l.restante = conta.restante;
            }
        }
    return true;
}

relatorio::Dados ConsTitulosLogica::dadosRelatorio() const
{
    return dadosDaLista(m_lado.colunasRelatorio, m_lado.conjuntoRelatorio);
}

relatorio::Variaveis ConsTitulosLogica::variaveisRelatorio() const
{
    // The search column's caption without the ">>" in front of it.
    const QString parametro = parametroRelatorio(m_lado.situacoes, filtro.situacao, titulos().value(filtro.idx).mid(2));
    const QString usuario = m_dados.vUsuario;
    const QString saldo = m_totalSaldo.toString(2);
    const bool caixa = m_lado.variaveisDoCaixa;
    // Everything is captured by value, so the function keeps the caption, user and balance of this
    // moment even if the list is filtered again or destroyed. Names match in any case, and an
    // unknown name gives nullopt. CAIXA and USUARIO are answered for receivables only.
    return [parametro, usuario, saldo, caixa](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("PARAMETRO"), Qt::CaseInsensitive) == 0)
            return parametro;
        if (nome.compare(QLatin1String("SALDO"), Qt::CaseInsensitive) == 0)
            return saldo;
        if (caixa && nome.compare(QLatin1String("CAIXA"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CAIXA GERAL");
        if (caixa && nome.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0)
            return usuario;
        return std::nullopt;
    };
}

// --- the two sides --------------------------------------------------------------------------------

namespace {

QList<OpcaoCodigo> clientes(TDados& dados)
{
    // COALESCE is needed because joining text with NULL gives NULL: a person without CNPJ still
    // shows the name followed by " | ". The inner SELECT gives the joined text a name that the
    // outer one can sort by.
    return opcoesDaConsulta(dados, QStringLiteral("SELECT CODIGO, TEXTO FROM (SELECT CODIGO, CAST(COALESCE(RAZAO, '') || ' | ' || "
                                                  "COALESCE(CNPJ, '') AS VARCHAR(200)) TEXTO FROM PESSOA WHERE CODIGO >= 0 AND "
                                                  "(CLI = 'S' OR PARC = 'S' OR ADM = 'S')) ORDER BY TEXTO"));
}

} // namespace

const LadoLista& ladoListaReceber()
{
    // Built once, on the first call, and shared from then on. The fields are named in the struct's
    // declaration order, as C++ requires. titulos and colunas are parallel lists of 13: position 5
    // must remain the person's name, because montarConsultaTitulos tests that index, and position
    // 9 the interest. situacoes follows the order of the filter's tabs.
    static const LadoLista lado {
        .tabelas = descricaoReceber(),
        .baixa = ladoBaixaReceber(),
        .lote = ladoLoteReceber(),
        .menu = QStringLiteral("MnCR"),
        .formulario = QStringLiteral("TfrmConsReceber"),
        .titulos = {QStringLiteral(" "), QStringLiteral("Número"), QStringLiteral("Emissão"), QStringLiteral("Histórico"),
                    QStringLiteral("Documento"), QStringLiteral("Cliente"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                    QStringLiteral("Desconto"), QStringLiteral("Juros"), QStringLiteral("Vl.Recebido"), QStringLiteral("Recebido Em"),
                    QStringLiteral("Saldo")},
        .colunas = {{"", BuscaColuna::Nenhuma, false}, {"cr.CODIGO", BuscaColuna::Numero, false}, {"cr.DATA", BuscaColuna::Periodo, true}, {"cr.HISTORICO", BuscaColuna::Texto, false}, {"cr.DOC", BuscaColuna::Texto, false}, {"PESSOA.RAZAO", BuscaColuna::Texto, false}, {"cr.DTVENCIMENTO", BuscaColuna::Periodo, true}, {"CR.VALOR", BuscaColuna::Valor, false}, {"CR.DESCONTO", BuscaColuna::Valor, false}, {"CR.JUROS", BuscaColuna::Valor, false}, {"CR.VRECEBIDO", BuscaColuna::Valor, false}, {"CR.DATA_RECEBIMENTO", BuscaColuna::Periodo, false}, {"CR.VL_RESTANTE", BuscaColuna::Valor, false}},
        .jurosAntesDoClique = {},
        .situacoes = {QStringLiteral("Todos"), QStringLiteral("À Receber"), QStringLiteral("Atrasadas"), QStringLiteral("Recebidas")},
        .selecao = QStringLiteral("SELECT CR.CODIGO, CR.DATA, CR.FKCLIENTE, CR.DOC, CR.DTVENCIMENTO, CR.HISTORICO, CR.DATA_RECEBIMENTO, "
                                  "CR.SITUACAO, PESSOA.RAZAO, CR.FK_VENDA, CR.TIPO, CAST(COALESCE(CR.VALOR, 0) AS VARCHAR(30)), "
                                  "CAST(COALESCE(CR.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CR.JUROS, 0) AS VARCHAR(30)), "
                                  "CAST(COALESCE(CR.VRECEBIDO, 0) AS VARCHAR(30)), CAST(COALESCE(CR.VL_RESTANTE, 0) AS VARCHAR(30)), CR.FLAG, "
                                  "CR.FK_USUARIO, CR.FK_NFE, VED.NOME "),
        .de = QStringLiteral("FROM CRECEBER CR LEFT JOIN PESSOA ON PESSOA.CODIGO = CR.FKCLIENTE "
                             "LEFT JOIN VENDEDORES VED ON VED.CODIGO = CR.ID_VENDEDOR WHERE 1 = 1"),
        // Only receivables that have a customer: the customers lead and their receivables come
        // by index.
        .deNome = QStringLiteral("FROM PESSOA LEFT JOIN CRECEBER CR ON CR.FKCLIENTE = PESSOA.CODIGO "
                                 "LEFT JOIN VENDEDORES VED ON VED.CODIGO = CR.ID_VENDEDOR WHERE 1 = 1"),
        .pessoa = QStringLiteral("CR.FKCLIENTE"),
        .empresa = QStringLiteral("CR.FKEMPRESA"),
        .chave = QStringLiteral("CR.CODIGO"),
        .somaSaldo = QStringLiteral("CR.VL_RESTANTE"),
        .somaBaixado = QStringLiteral("CR.VRECEBIDO"),
        .abertas = QStringLiteral(" AND CR.SITUACAO <> 'T'"),
        .atrasadas = QStringLiteral(" AND CR.DTVENCIMENTO < CURRENT_DATE AND NOT (CR.SITUACAO = 'T')"),
        .baixadas = QStringLiteral(" AND CR.SITUACAO = 'T'"),
        .tipo = QStringLiteral("CR.TIPO"),
        .tamanhoPesquisa = 0,
        .informarPeriodo = false,
        .todasPessoas = QStringLiteral(" <todos os clientes>"),
        .pessoas = clientes,
        .flagSoDoUsuario = true,
        .marcarComUsuario = false,
        .subcaixa = QStringLiteral("COALESCE(ID_SUBCAIXA, 0)"),
        .origemMaxima = 1,
        .origemPrimeiro = false,
        .recusaOrigem = QStringLiteral("Lançamento do Contas a Receber foi feito pela Venda!\r\nNão pode ser excluido por aqui!"),
        .recusaBaixada = QStringLiteral("Não é possivel excluir conta baixada!"),
        .supervisorSempre = true,
        .condicaoExcluir = {},
        .falhaExcluir = QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal."),
        .jaBaixada = {},
        .escolhaPessoa = QStringLiteral("Selecione o Cliente!"),
        .semBaixa = QStringLiteral("A conta %1 não tem recebimento a estornar!"),
        .escolherBaixa = QStringLiteral("Selecione na aba \"Desdobramentos de Parcelas\" o recebimento a estornar!"),
        .perguntaEstorno = QStringLiteral("Tem certeza que deseja ESTORNAR parcela recebida?"),
        .erroEstorno = QStringLiteral("Erro ao Baixar parcela!\r"),
        .manterDataNoEstorno = false,
        .releAposEstorno = true,
        .colunasRelatorio = QStringLiteral("CR.CODIGO, CR.DATA, PESSOA.RAZAO, CR.DOC, CR.HISTORICO, CR.DTVENCIMENTO, CR.VALOR, CR.DESCONTO, "
                                           "CR.JUROS, CR.VRECEBIDO, CR.DATA_RECEBIMENTO, CR.VL_RESTANTE, CR.SITUACAO"),
        .conjuntoRelatorio = QStringLiteral("frxDBReceber"),
        .variaveisDoCaixa = true,
    };
    return lado;
}

const LadoLista& ladoListaPagar()
{
    // The same positions hold here as for receivables. The empty tipo turns the type filter off,
    // and informarPeriodo starts the list with the period switched on. marcarComUsuario makes
    // marcarTodos store who marked a title.
    static const LadoLista lado {
        .tabelas = descricaoPagar(),
        .baixa = ladoBaixaPagar(),
        .lote = ladoLotePagar(),
        .menu = QStringLiteral("MNCP"),
        .formulario = QStringLiteral("TfrmConsPagar"),
        .titulos = {QStringLiteral("..."), QStringLiteral("Número"), QStringLiteral("Emissão"), QStringLiteral("Histórico"),
                    QStringLiteral("Documento"), QStringLiteral("Fornecedor"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                    QStringLiteral("Desconto"), QStringLiteral("Juros"), QStringLiteral("Vl.Pago"), QStringLiteral("Pago Em"),
                    QStringLiteral("Saldo")},
        // Column 0 is the flag column: it searches by number.
        .colunas = {{"CP.CODIGO", BuscaColuna::NumeroInicial, false}, {"CP.CODIGO", BuscaColuna::NumeroInicial, false}, {"CP.DATA", BuscaColuna::Periodo, true}, {"CP.HISTORICO", BuscaColuna::Texto, false}, {"CP.DOC", BuscaColuna::Texto, false}, {"PESSOA.RAZAO", BuscaColuna::Texto, false}, {"CP.DTVENCIMENTO", BuscaColuna::Periodo, true}, {"CP.VALOR", BuscaColuna::Valor, false}, {"CP.DESCONTO", BuscaColuna::Valor, false}, {"CP.JUROS", BuscaColuna::Valor, false}, {"CP.VLPAGO", BuscaColuna::Valor, false}, {"CP.DATA_PAGAMENTO", BuscaColuna::Periodo, false}, {"CP.VL_RESTANTE", BuscaColuna::Valor, false}},
        .jurosAntesDoClique = QStringLiteral("Juros Recebido"),
        .situacoes = {QStringLiteral("Todos"), QStringLiteral("À Pagar"), QStringLiteral("Atrasadas"), QStringLiteral("Pagas")},
        .selecao = QStringLiteral("SELECT CP.CODIGO, CP.DATA, CP.FKFORNECE, CP.DOC, CP.DTVENCIMENTO, CP.HISTORICO, CP.DATA_PAGAMENTO, "
                                  "CP.SITUACAO, PESSOA.RAZAO, COALESCE(CP.FK_COMPRA, 0), CAST(NULL AS VARCHAR(1)), CAST(COALESCE(CP.VALOR, 0) AS VARCHAR(30)), "
                                  "CAST(COALESCE(CP.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CP.JUROS, 0) AS VARCHAR(30)), "
                                  "CAST(COALESCE(CP.VLPAGO, 0) AS VARCHAR(30)), CAST(COALESCE(CP.VL_RESTANTE, 0) AS VARCHAR(30)), CP.FLAG, "
                                  "CP.FK_USUARIO, CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(1)) "),
        .de = QStringLiteral("FROM CPAGAR CP LEFT JOIN PESSOA ON PESSOA.CODIGO = CP.FKFORNECE WHERE CP.CODIGO > 0"),
        .deNome = QStringLiteral("FROM PESSOA JOIN CPAGAR CP ON CP.FKFORNECE = PESSOA.CODIGO WHERE CP.CODIGO > 0"),
        .pessoa = QStringLiteral("CP.FKFORNECE"),
        .empresa = QStringLiteral("CP.FKEMPRESA"),
        .chave = QStringLiteral("CP.CODIGO"),
        .somaSaldo = QStringLiteral("CP.VL_RESTANTE"),
        .somaBaixado = QStringLiteral("CP.VLPAGO"),
        .abertas = QStringLiteral(" AND CP.SITUACAO <> 'T'"),
        .atrasadas = QStringLiteral(" AND CP.DTVENCIMENTO < CURRENT_DATE AND CP.SITUACAO <> 'T'"),
        .baixadas = QStringLiteral(" AND CP.SITUACAO = 'T'"),
        .tipo = {},
        .tamanhoPesquisa = 35,
        .informarPeriodo = true,
        .todasPessoas = QStringLiteral("<todas os fornecedores>"),
        .pessoas = fornecedores,
        .flagSoDoUsuario = false,
        .marcarComUsuario = true,
        .subcaixa = QStringLiteral("0"),
        .origemMaxima = 0,
        .origemPrimeiro = true,
        .recusaOrigem = QStringLiteral("Lançamento do Contas a Pagar foi feito pela compra!\r\nNão pode ser excluido por aqui!"),
        .recusaBaixada = QStringLiteral("Existe parcela paga!\r\nNão é possivel excluir título!"),
        .supervisorSempre = false,
        .condicaoExcluir = QStringLiteral(" AND COALESCE(FK_COMPRA, 0) = 0"),
        .falhaExcluir = QStringLiteral("Lançamento do Contas a Pagar foi feito pela compra!\r\nNão pode ser excluido por aqui!"),
        // What undoes a payment is said where F7 was pressed.
        .jaBaixada = QStringLiteral("Conta já baixada!\nPara desfazer um pagamento: F8 | Estornar, na aba \"Desdobramentos de Parcelas\"."),
        .escolhaPessoa = QStringLiteral("Selecione o fornecedor!"),
        .semBaixa = QStringLiteral("A conta %1 não tem pagamento a estornar!"),
        .escolherBaixa = {},
        .perguntaEstorno = QStringLiteral("Tem certeza que deseja ESTORNAR parcela paga?"),
        .erroEstorno = QStringLiteral("Erro ao Estornar parcela!\r\n"),
        // The date of the last payment stays as it was; the payable stays listed on its tab.
        .manterDataNoEstorno = true,
        .releAposEstorno = false,
        .colunasRelatorio = QStringLiteral("CP.CODIGO, CP.DATA, PESSOA.RAZAO, CP.DOC, CP.HISTORICO, CP.DTVENCIMENTO, CP.VALOR, CP.DESCONTO, "
                                           "CP.JUROS, CP.VLPAGO, CP.DATA_PAGAMENTO, CP.VL_RESTANTE, CP.SITUACAO"),
        .conjuntoRelatorio = QStringLiteral("frxDBPagar"),
        .variaveisDoCaixa = false,
    };
    return lado;
}

} // namespace quorel::financeiro
// Emits the template's members for this row type here, where lista_titulos_impl.h supplies their
// bodies. It stands outside the namespace, so both names are fully qualified.
template class quorel::financeiro::ListaTitulos<quorel::financeiro::LinhaTitulo>;
