// The cash book list: bound search clauses, balances, and the rules that keep entries written by
// other documents out of the hands of this screen.
#include "pos/cash/caixa_livro.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QHash>
#include <QSqlQuery>

namespace quorel::pos {

namespace {

const QString CR = QStringLiteral("\r");

Currency dinheiro(const QVariant& v)
{
    // A null amount, such as a sum over no rows, counts as zero. Others are rounded to cents,
    // which also removes the tail a double can bring: 12.3449 becomes 12.34.
    return v.isNull() ? Currency() : SimpleRoundTo(Currency::fromDouble(v.toDouble()), -2);
}

// periodo reads the dates back with this same format, so the two must change together.
QString textoData(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The point of sale's cash accounts are kept by the cash sessions only.
bool contaSubCaixa(TDados& d, int conta)
{
    // The query returns a row only when the account exists and is of type S, so an unknown account
    // gives false.
    return d.Conexao.valor(QStringLiteral("SELECT TIPO FROM CONTAS WHERE TIPO = 'S' AND CODIGO = ?"), {conta}).isValid();
}

// Indexed by m_idx, so the order must match the column numbers and titulosSimples. localiza adds
// the direction right after the text, which is why nothing follows the column name.
const char* const ordens[] = {" ORDER BY LC.CODIGO", " ORDER BY LC.EMISSAO", " ORDER BY LC.DOC", " ORDER BY LC.HISTORICO",
                              " ORDER BY TP.DESCRICAO", " ORDER BY CT.DESCRICAO", " ORDER BY LC.ENTRADA",
                              " ORDER BY LC.SAIDA"};

// Left joins keep entries that have no plan or account. CT is the entry's own account, while CT1
// is the second one, shown as conta2.
const QString juncoes = QStringLiteral(" LEFT JOIN PLANO TP ON TP.CODIGO = LC.FKPLANO LEFT JOIN CONTAS CT ON CT.CODIGO = LC.FKCONTA"
                                       " LEFT JOIN CONTAS CT1 ON CT1.CODIGO = LC.FK_CONTA1");

} // namespace

CaixaLivroLogica::CaixaLivroLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QList<CaixaLivroLogica::Conta> CaixaLivroLogica::contas() const
{
    // Code 0 heads the list and means no account filter, as clausulas tests for it.
    QList<Conta> r {{0, QStringLiteral("<todas as contas>")}};
    // COALESCE is needed for accounts without a type: in SQL, NULL <> 'S' is not true, and they
    // would drop out. Accounts with no company are offered to all companies.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE COALESCE(TIPO, '') <> 'S' AND (EMPRESA = ? OR EMPRESA IS NULL) "
                       "ORDER BY DESCRICAO"),
        {m_dados.idEmpresa});
    while (q.next())
        r << Conta {q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

void CaixaLivroLogica::FormCreate(const QDate& hoje)
{
    // The leading space matters: this text is appended directly to an ORDER BY clause and compared
    // as a whole in DBGrid1TitleClick.
    m_ordem = QStringLiteral(" ASC");
    // The period starts as the current month so far: opened on the 15th, it runs from the 1st to
    // the 15th.
    maskInicio = textoData(QDate(hoje.year(), hoje.month(), 1));
    maskFim = textoData(hoje);
    conta = 0;
    // The rights for this screen have to be loaded into TDados before direitosDaTela can read
    // them.
    m_dados.Habilitacoes(m_dados.aMenu, QStringLiteral("TfrmCaixa"));
    m_direitos = direitosDaTela(m_dados);
    // Only "S" turns the flag on; null or anything else leaves it off. localiza works out the
    // earlier balance in both cases.
    m_ocultarSaldo = m_dados.Conexao.valor(QStringLiteral("SELECT OCULTAR_SALDO_ANTERIOR FROM EMPRESA WHERE CODIGO = ?"),
                                           {m_dados.idEmpresa})
                         .toString()
                         .trimmed()
        == QLatin1String("S");
}

// Goes through the same path as a title click, so it also clears the search and loads the list. If
// the code column is already the current one, this counts as a repeated click and turns " ASC"
// into " DESC".
void CaixaLivroLogica::FormShow() { DBGrid1TitleClick(Codigo); }

QStringList CaixaLivroLogica::titulosSimples()
{
    return {QStringLiteral("Código"), QStringLiteral("Emissão"), QStringLiteral("Documento"), QStringLiteral("Histórico"),
            QStringLiteral("Plano de Contas"), QStringLiteral("Contas"), QStringLiteral("Entrada"), QStringLiteral("Saída")};
}

QStringList CaixaLivroLogica::titulos() const
{
    QStringList t = titulosSimples();
    // The mark is two characters long, and parametro removes it again by cutting two characters.
    t[m_idx] = QStringLiteral(">>") + t[m_idx];
    return t;
}

QString CaixaLivroLogica::legendaPesquisa() const
{
    return QStringLiteral("Localizar <<") + titulosSimples().at(m_idx) + QStringLiteral(">>");
}

void CaixaLivroLogica::DBGrid1TitleClick(int coluna)
{
    // m_idx is used as an index into ordens and the titles without a further check, so a number
    // outside the columns must be stopped here.
    if (coluna < Codigo || coluna > Saida)
        return;
    // The text was meant for the previous column and could make no sense for the new one, such as
    // a name searched as an amount.
    edtLoc.clear();
    // Compared with the old m_idx, so it must come before the assignment below. Clicking Entrada
    // twice gives " ASC" and then " DESC"; moving on to Saida starts at " ASC" again.
    m_ordem = coluna == m_idx && m_ordem == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_idx = coluna;
    localiza();
}

bool CaixaLivroLogica::periodo(QDate& inicio, QDate& fim) const
{
    inicio = QDate::fromString(maskInicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
    fim = QDate::fromString(maskFim.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // When both dates are bad the message names the start; the end is named only if the start is
    // good.
    const QString& ruim = !inicio.isValid() ? maskInicio : maskFim;
    if (!inicio.isValid() || !fim.isValid()) {
        m_dialogos.mensagem(QStringLiteral("'%1' não é uma data válida").arg(ruim.trimmed()), Dialogos::Tipo::Aviso);
        return false;
    }
    return true;
}

CaixaLivroLogica::Consulta CaixaLivroLogica::clausulas() const
{
    // Builds the filter shared by the earlier balance, the sums and the list, so that the three
    // agree. Each question mark added to escopo needs its value added to parametros at the same
    // moment, since they are matched by position.
    Consulta c;
    c.escopo = QStringLiteral(" AND LC.EMPRESA = ?");
    c.parametros << m_dados.idEmpresa;
    if (conta != 0) {
        c.escopo += QStringLiteral(" AND LC.FKCONTA = ?");
        c.parametros << conta;
    }
    const QString texto = edtLoc.trimmed().toUpper();
    const bool porParte = m_dados.Conexao.valor(QStringLiteral("SELECT PESQUISA_POR_PARTE FROM EMPRESA WHERE CODIGO = ?"),
                                                {m_dados.idEmpresa})
                              .toString()
                              .trimmed()
        == QLatin1String("S");
    // With the company's setting on, "luz" becomes "%LUZ%" and is found anywhere in the text.
    // Otherwise it becomes "LUZ%" and must stand at the beginning.
    const QString prefixo = porParte ? QStringLiteral("%") : QString();
    auto como = [&](const char* coluna) {
        c.escopo += QStringLiteral(" AND %1 LIKE ?").arg(QLatin1String(coluna));
        c.parametros << QString(prefixo + texto + QStringLiteral("%"));
    };
    auto minimo = [&](const char* coluna) {
        // "10,5" binds 10.50; what cannot be an amount matches nothing.
        const std::optional<Currency> v = Currency::parse(texto);
        if (!v) {
            // Tells localiza to run no query at all; the list comes out empty and the balances
            // zero.
            c.vazia = true;
            return;
        }
        // The amount is a lower limit: "10,5" lists entries of 10.50 and above, not just equal
        // ones.
        c.escopo += QStringLiteral(" AND %1 >= ?").arg(QLatin1String(coluna));
        c.parametros << SimpleRoundTo(*v, -2).toString(2);
    };
    // "Histórico" always filters: with no text only entries that have a history are listed.
    if (texto.isEmpty() && m_idx != Historico)
        return c;
    switch (m_idx) {
    case Codigo:
        // The code is compared as text, so "12" finds 12, 120 and 1234. The search by part is not
        // applied here: the digits must be the first ones.
        c.escopo += QStringLiteral(" AND CAST(LC.CODIGO AS VARCHAR(11)) LIKE ?");
        c.parametros << QString(texto + QStringLiteral("%"));
        break;
    case Documento: como("LC.DOC"); break;
    // With no text the pattern is a bare "%", or "%%" when searching by part, which a null history
    // still fails to match.
    case Historico: como("LC.HISTORICO"); break;
    case Plano:
        como("TP.DESCRICAO");
        // The condition names a joined table, so the balance and sum queries need the joins too,
        // or the alias would be unknown to them.
        c.precisaJuncoes = true;
        break;
    case Contas:
        como("CT.DESCRICAO");
        c.precisaJuncoes = true;
        break;
    case Entrada: minimo("LC.ENTRADA"); break;
    case Saida: minimo("LC.SAIDA"); break;
    // The date column has no search of its own: text typed while it is selected filters nothing,
    // and the period does the work.
    default: break;
    }
    return c;
}

bool CaixaLivroLogica::localiza()
{
    QDate inicio, fim;
    if (!periodo(inicio, fim))
        return false;
    const Consulta c = clausulas();
    // Everything is gathered in local variables and copied to the members at the end. A bad date
    // or a failing query therefore leaves the previous list, balances and period in place.
    QList<LinhaCaixa> linhas;
    Currency anterior, entradas, saidas;
    if (!c.vazia) {
        // The balance and the sums read the cash book alone unless the search names a joined
        // description: the joins are to unique keys and change no sum.
        const QString origem = QStringLiteral(" FROM CAIXA LC") + (c.precisaJuncoes ? juncoes : QString());
        // The dates go first because their question marks stand before those of escopo in the
        // statement.
        QVariantList p {inicio};
        p << c.parametros;
        // Everything before the period under the same filters, in minus out: 100.00 received and
        // 30.00 paid earlier give 70.00.
        anterior = dinheiro(m_dados.Conexao.valor(
            QStringLiteral("SELECT COALESCE(SUM(LC.ENTRADA - LC.SAIDA), 0)") + origem + QStringLiteral(" WHERE LC.EMISSAO < ?") + c.escopo, p));
        p = {inicio, fim};
        p << c.parametros;
        QSqlQuery s = m_dados.Conexao.executar(QStringLiteral("SELECT COALESCE(SUM(LC.ENTRADA), 0), COALESCE(SUM(LC.SAIDA), 0)") + origem
                                                   + QStringLiteral(" WHERE LC.EMISSAO BETWEEN ? AND ?") + c.escopo,
                                               p);
        if (s.next()) {
            entradas = dinheiro(s.value(0));
            saidas = dinheiro(s.value(1));
        }
        // Ends this result before the next query runs on the same connection.
        s.finish();
        QString ordem = QString::fromLatin1(ordens[m_idx]) + m_ordem;
        // Many entries share a date, so the code settles their order. The direction applies to the
        // date alone: with " DESC" the newest day comes first, yet codes still rise within it.
        if (m_idx == Emissao)
            ordem += QStringLiteral(", LC.CODIGO");
        // The list shows the descriptions, so it joins the tables whatever the search. The values
        // are read below by position, so a column added to the middle of the SELECT shifts all the
        // indexes after it.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT LC.CODIGO, LC.EMISSAO, LC.DOC, LC.HISTORICO, TP.DESCRICAO, CT.DESCRICAO, CT1.DESCRICAO, LC.ENTRADA, "
                           "LC.SAIDA, LC.FKCONTA, LC.FKPLANO, LC.FPG, LC.FKCOMPRA, LC.FKVENDA, LC.FKRECEBER, LC.FKPAGAR, "
                           "LC.TRANSFERENCIA, LC.BLOQUEADO, LC.RESUMO_CAIXA, LC.TIPO_MOVIMENTO FROM CAIXA LC")
                + juncoes + QStringLiteral(" WHERE LC.EMISSAO BETWEEN ? AND ?") + c.escopo + ordem,
            p);
        while (q.next()) {
            LinhaCaixa l;
            l.codigo = q.value(0).toInt();
            l.emissao = q.value(1).toDate();
            l.doc = q.value(2).toString().trimmed();
            l.historico = q.value(3).toString().trimmed();
            l.plano = q.value(4).toString().trimmed();
            l.conta = q.value(5).toString().trimmed();
            l.conta2 = q.value(6).toString().trimmed();
            l.entrada = dinheiro(q.value(7));
            l.saida = dinheiro(q.value(8));
            // A null reference becomes 0 here. The change and delete checks rely on it: a number
            // above 0 means another document wrote the entry.
            l.fkconta = q.value(9).toInt();
            l.fkplano = q.value(10).toInt();
            l.fpg = q.value(11).toInt();
            l.fkcompra = q.value(12).toInt();
            l.fkvenda = q.value(13).toInt();
            l.fkreceber = q.value(14).toInt();
            l.fkpagar = q.value(15).toInt();
            l.transferencia = q.value(16).toInt();
            l.bloqueado = q.value(17).toString().trimmed();
            l.resumoCaixa = q.value(18).toString().trimmed();
            l.tipoMovimento = q.value(19).toString().trimmed();
            linhas << l;
        }
    }
    m_linhas = std::move(linhas);
    m_saldoAnterior = anterior;
    m_entradas = entradas;
    m_saidas = saidas;
    m_inicio = inicio;
    m_fim = fim;
    // The first row becomes current, or -1 when there is none. A caller that wants to keep its
    // place must restore it afterwards, as btnAtualizarClick does.
    atual = m_linhas.isEmpty() ? -1 : 0;
    return true;
}

int CaixaLivroLogica::codigoAtual() const
{
    const LinhaCaixa* l = corrente();
    // 0 stands for no current row.
    return l ? l->codigo : 0;
}

bool CaixaLivroLogica::btnAtualizarClick()
{
    // Taken before localiza, which replaces the rows and moves to the first. If the entry is no
    // longer listed, the first row stays current.
    const int codigo = codigoAtual();
    if (!localiza())
        return false;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].codigo == codigo)
            atual = i;
    return true;
}

bool CaixaLivroLogica::btnNovoClick()
{
    if (!m_direitos.incluir)
        return false;
    // Code 0 asks for a new entry, where btnAlterarClick passes the code of an existing one.
    if (abrirLancamento)
        abrirLancamento(0);
    // The list is read again whether or not something was saved, and the cursor returns to the row
    // it was on before.
    btnAtualizarClick();
    return true;
}

bool CaixaLivroLogica::btnAlterarClick()
{
    if (!m_direitos.editar)
        return false;
    const LinhaCaixa* l = corrente();
    // Shows the reason and returns false, so each rule below is a single return. The first rule
    // that applies gives the message.
    auto recusa = [&](const QString& m) {
        m_dialogos.mensagem(m, Dialogos::Tipo::Aviso);
        return false;
    };
    const QString naoPode = CR + QStringLiteral("Não pode ser alterado por esta tela!") + CR;
    // Must stay ahead of the other rules, which read the row through l.
    if (!l)
        return recusa(QStringLiteral("Não exite lançamento para ser alterado!"));
    if (l->bloqueado == QLatin1String("S"))
        return recusa(QStringLiteral("Não é possivel alterar lançamento automático!"));
    if (l->transferencia > 0)
        return recusa(QStringLiteral("Não é possivel alterar Transferência!"));
    if (l->fkcompra > 0)
        return recusa(QStringLiteral("Lançamento gerado pela COMPRA Nº") + QString::number(l->fkcompra) + naoPode
                      + QStringLiteral("É necessário alterar a Compra!"));
    if (l->fkvenda > 0)
        return recusa(QStringLiteral("Lançamento gerado pela VENDA Nº") + QString::number(l->fkvenda) + naoPode
                      + QStringLiteral("É necessário alterar a Venda!"));
    if (l->fkreceber > 0)
        return recusa(QStringLiteral("Lançamento gerado pelo CONTAS RECEBER Nº") + QString::number(l->fkreceber) + naoPode
                      + QStringLiteral("É necessário alterar o Recebimento!"));
    if (l->fkpagar > 0) {
        // For these entries fkpagar holds the code of a payment, not of the bill. The bill's
        // number, which the message shows, is looked up through that payment.
        const QVariant pagar = m_dados.Conexao.valor(QStringLiteral("SELECT FKPAGAR FROM CPPAGAMENTO WHERE CODIGO = ?"), {l->fkpagar});
        return recusa(QStringLiteral("Lançamento gerado pelo CONTAS PAGAR Nº") + pagar.toString() + naoPode
                      + QStringLiteral("É necessário alterar o Pagamento!"));
    }
    // This rule needs a query, so it comes after those that the loaded row can answer.
    if (contaSubCaixa(m_dados, l->fkconta))
        return recusa(QStringLiteral("Conta é SubCaixa!") + CR + QStringLiteral("Não é permitido inserir dados manualmente nesta conta!"));
    // A supervisor goes straight on. Anyone else needs the supervisor callback to be set and to
    // return true; without a callback the change is refused.
    if (!m_dados.eSupervisor && !(supervisor && supervisor()))
        return false;
    // The refresh below replaces the rows that l points into, so the code is copied and l is not
    // used after this.
    const int codigo = l->codigo;
    if (abrirLancamento)
        abrirLancamento(codigo);
    btnAtualizarClick();
    return true;
}

bool CaixaLivroLogica::btnExcluirClick()
{
    if (!m_direitos.excluir)
        return false;
    const LinhaCaixa* l = corrente();
    const QString naoPode = QStringLiteral("Não pode ser excluida por esta tela!") + CR;
    // Filled by the first rule that matches and tested once after the chain. The missing entry and
    // the purchase return earlier with a warning; the rules collected here are shown as an error.
    QString recusa;
    if (!l) {
        m_dialogos.mensagem(QStringLiteral("Não exite lançamento para ser excluído!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (l->fkcompra > 0) {
        m_dialogos.mensagem(QStringLiteral("Lançamento gerado pela COMPRA Nº") + QString::number(l->fkcompra) + CR + naoPode
                                + QStringLiteral("É necessário Cancelar a Compra!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    if (l->fkvenda > 0)
        recusa = QStringLiteral("Lançamento gerado pela VENDA Nº") + QString::number(l->fkvenda) + CR + naoPode
            + QStringLiteral("É necessário Cancelar a Venda!");
    else if (l->fkreceber > 0)
        recusa = QStringLiteral("Lançamento gerado pelo CONTAS RECEBER,") + CR + QStringLiteral("\n") + naoPode
            + QStringLiteral("É necessário Cancelar o Recebimento!");
    else if (l->fkpagar > 0)
        recusa = QStringLiteral("Lançamento gerado pelo CONTAS PAGAR ") + CR + QStringLiteral("\n") + naoPode
            + QStringLiteral("É necessário Cancelar o Pagamento!");
    else if (l->resumoCaixa == QLatin1String("S"))
        recusa = QStringLiteral("Resumo caixa não pode ser apagado!");
    // What may not be changed may not be deleted either: an automatic entry would vanish from
    // the document that wrote it, and a point of sale's account would no longer match its
    // session.
    else if (l->bloqueado == QLatin1String("S"))
        recusa = QStringLiteral("Não é possivel excluir lançamento automático!");
    else if (contaSubCaixa(m_dados, l->fkconta))
        recusa = QStringLiteral("Conta é SubCaixa!") + CR + QStringLiteral("Não é permitido excluir dados manualmente nesta conta!");
    // Refusals come before the supervisor and the confirmation, so nobody is asked to approve a
    // deletion that cannot happen.
    if (!recusa.isEmpty()) {
        m_dialogos.mensagem(recusa, Dialogos::Tipo::Erro);
        return false;
    }
    if (!m_dados.eSupervisor && !(supervisor && supervisor()))
        return false;
    if (!m_dialogos.confirmar(QStringLiteral("Deseja realmente excluir conta?"), QStringLiteral("Confirmação")))
        return false;
    // Copied before anything can reload the list, since l points into m_linhas.
    const int codigo = l->codigo, transferencia = l->transferencia;
    try {
        m_dados.Conexao.emTransacao([&] {
            // A transfer is deleted by its number, not its code, so all entries of the company
            // that carry the number go together and no half of it is left behind. Other entries go
            // singly by code.
            QSqlQuery d = transferencia > 0
                ? m_dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE TRANSFERENCIA = ? AND EMPRESA = ?"),
                                           {transferencia, m_dados.idEmpresa})
                : m_dados.Conexao.executar(QStringLiteral("DELETE FROM CAIXA WHERE CODIGO = ?"), {codigo});
            // No row deleted means the entry has disappeared since the list was read, for instance
            // from another terminal. The throw leaves the transaction and ends in the message
            // below.
            if (d.numRowsAffected() < 1)
                throw Erro(QStringLiteral("O lançamento %1 não existe mais!").arg(codigo));
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        // Reads the list again so that an entry that is already gone leaves the screen too.
        btnAtualizarClick();
        return false;
    }
    localiza();
    return true;
}

QString CaixaLivroLogica::nomeTipo(const QString& tipo)
{
    static const QHash<QString, QString> nomes {
        {QStringLiteral("D"), QStringLiteral("DINHEIRO")},
        {QStringLiteral("Q"), QStringLiteral("CHEQUE")},
        {QStringLiteral("F"), QStringLiteral("CRÉDITO LOJA")},
        {QStringLiteral("X"), QStringLiteral("DEPÓSITO")},
        {QStringLiteral("C"), QStringLiteral("CARTÃO DE CRÉDITO")},
        {QStringLiteral("E"), QStringLiteral("CARTÃO DE DÉBITO")},
        {QStringLiteral("B"), QStringLiteral("BOLETO BANCÁRIO")},
        {QStringLiteral("R"), QStringLiteral("VALE REFEIÇÃO")},
        {QStringLiteral("O"), QStringLiteral("VALE COMBUSTIVEL")},
        {QStringLiteral("P"), QStringLiteral("VALE PRESENTE")},
        {QStringLiteral("V"), QStringLiteral("CONVÊNIO")},
        {QStringLiteral("T"), QStringLiteral("OUTROS")},
    };
    // A letter that is not in the table, or an empty one, gives an empty name.
    return nomes.value(tipo.trimmed());
}

QList<ResumoTipo> CaixaLivroLogica::resumoPorTipo() const
{
    // The whole company's period by payment-method type, whatever account or search is chosen;
    // a date that does not convert counts as today.
    QDate inicio = QDate::fromString(maskInicio.trimmed(), QStringLiteral("dd/MM/yyyy"));
    QDate fim = QDate::fromString(maskFim.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!inicio.isValid())
        inicio = QDate::currentDate();
    if (!fim.isValid())
        fim = QDate::currentDate();
    QList<ResumoTipo> r;
    // The left join keeps entries without a payment method; they come out as one group with an
    // empty type and name. Several methods of the same type are added up in one row.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT FPG.TIPO, SUM(CX.ENTRADA), SUM(CX.SAIDA) FROM CAIXA CX LEFT JOIN FORMA_PAGAMENTO FPG ON FPG.CODIGO = CX.FPG "
                       "WHERE CX.EMISSAO BETWEEN ? AND ? AND CX.EMPRESA = ? GROUP BY 1 ORDER BY 1"),
        {inicio, fim, m_dados.idEmpresa});
    while (q.next()) {
        const QString tipo = q.value(0).toString().trimmed();
        r << ResumoTipo {tipo, nomeTipo(tipo), dinheiro(q.value(1)), dinheiro(q.value(2))};
    }
    return r;
}

QString CaixaLivroLogica::titulo() const
{
    // Reads the accounts from the database at each call. Code 0 gives "<todas as contas>", and an
    // account that is not offered gives an empty title.
    for (const Conta& c : contas())
        if (c.codigo == conta)
            return c.descricao;
    return {};
}

QString CaixaLivroLogica::parametro() const
{
    // Uses the dates as they stand in the fields now, not the period of the last search. With the
    // text "LUZ" and the date column, the dates are followed by " | FILTRO:LUZ | ORDENADO:
    // Emissão".
    QString p = QStringLiteral("PERÍODO DE ") + maskInicio + QStringLiteral(" ATÉ ") + maskFim + QStringLiteral(" ");
    if (!edtLoc.trimmed().isEmpty())
        p += QStringLiteral(" | FILTRO:") + edtLoc.trimmed();
    // The ordering column's title as the grid shows it, without its ">>" mark.
    return p + QStringLiteral(" | ORDENADO: ") + titulos().at(m_idx).mid(2);
}

relatorio::Dados CaixaLivroLogica::dadosRelatorio() const
{
    relatorio::Dados d;
    // The values added below are matched to these names by position, so both lists must change
    // together. The rows are those of the last localiza, while the summary by type is queried anew
    // from the date fields.
    relatorio::ConjuntoDados caixa(
        QStringLiteral("frxDBCaixa"),
        {QStringLiteral("CODIGO"), QStringLiteral("EMISSAO"), QStringLiteral("DOC"), QStringLiteral("HISTORICO"),
         QStringLiteral("VIRTUAL_PLANO"), QStringLiteral("VIRTUAL_CONTA"), QStringLiteral("VIRTUAL_CONTA2"), QStringLiteral("ENTRADA"),
         QStringLiteral("SAIDA"), QStringLiteral("TIPO_MOVIMENTO"), QStringLiteral("TENTRADA"), QStringLiteral("TSAIDA")});
    for (const LinhaCaixa& l : m_linhas)
        caixa.adicionar({l.codigo, l.emissao, l.doc, l.historico, l.plano, l.conta, l.conta2, l.entrada.toDouble(), l.saida.toDouble(),
                         l.tipoMovimento, m_entradas.toDouble(), m_saidas.toDouble()});
    d.adicionar(std::move(caixa));
    // A set of its own with a single row, so the earlier balance is there even when the period has
    // no entries.
    relatorio::ConjuntoDados saldo(QStringLiteral("frxDBSaldo"), {QStringLiteral("SALDO")});
    saldo.adicionar({m_saldoAnterior.toDouble()});
    d.adicionar(std::move(saldo));
    const QList<ResumoTipo> resumo = resumoPorTipo();
    Currency te, ts;
    // The totals need a pass of their own, because each summary row carries them. Rows of 100 in
    // and 40 out and of 50 in and 0 out both get 150, 40 and a balance of 110.
    for (const ResumoTipo& r : resumo) {
        te += r.entrada;
        ts += r.saida;
    }
    relatorio::ConjuntoDados tipos(QStringLiteral("frxDBResumo"),
                                   {QStringLiteral("TIPO_MOVIMENTO"), QStringLiteral("VIRTUAL_MOVIMENTO"), QStringLiteral("ENTRADA"),
                                    QStringLiteral("SAIDA"), QStringLiteral("TENTRADA"), QStringLiteral("TSAIDA"), QStringLiteral("TSALDO")});
    for (const ResumoTipo& r : resumo)
        tipos.adicionar({r.tipo, r.nome, r.entrada.toDouble(), r.saida.toDouble(), te.toDouble(), ts.toDouble(), (te - ts).toDouble()});
    d.adicionar(std::move(tipos));
    // The whole company row goes along, with its fields taken from the query itself.
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

std::optional<QString> CaixaLivroLogica::variavel(const QString& nome) const
{
    if (nome == QLatin1String("TITULO"))
        return titulo();
    if (nome == QLatin1String("PARAMETRO"))
        return parametro();
    if (nome == QLatin1String("SALDO"))
        return saldo().toStringBR(2);
    // No value, as opposed to an empty text, tells the caller that the name is not one of those
    // answered here.
    return std::nullopt;
}

} // namespace quorel::pos
