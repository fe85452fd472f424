// The cash closing summary: the session's movements, the stored summary lines, the checks of the
// counted cash, the closing and its postings, and the report data.
#include "pos/cash/fechamento.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::pos {

namespace {

// A null with integer type, so a missing plan or account is bound as SQL NULL and not as 0.
QVariant nulo() { return QVariant(QMetaType::fromType<int>()); }

// The same text serves as the label of the opening line and as the filter that tells the opening
// from the other supplies, so both sides of that split change together.
const QString kAbertura = QStringLiteral("ABERTURA DE CAIXA");

} // namespace

// One query joins five sources, numbered 1 to 5 in the last column so that ORDER BY keeps them in
// that sequence. Opening and supplies split the same ENTRADA rows by history, and a null history
// falls among the supplies. The first three sources carry a fixed 'D'; receipts and sale payments
// take the type of their payment method. UNION ALL matters: a plain UNION would merge two lines
// with equal text and amounts and lose money.
QList<MovimentoSessao> movimentosDaSessao(TDados& dados, int usuario, int lote)
{
    // Sums are cast to text so they arrive exact. The opening movement is stored with a trailing
    // blank: TRIM compares it whole.
    const QString sql = QStringLiteral(
                            "SELECT CAST('%1' AS VARCHAR(100)), CAST('D' AS CHAR(1)), CAST(COALESCE(SUM(ENTRADA), 0) AS VARCHAR(30)), "
                            "CAST('0' AS VARCHAR(30)), 1 FROM CONTAS_MOVIMENTO "
                            "WHERE ID_USUARIO = ? AND LOTE = ? AND COALESCE(FKVENDA, 0) = 0 AND TRIM(HISTORICO) = '%1' "
                            "UNION ALL "
                            "SELECT CAST('SUPRIMENTO DE CAIXA' AS VARCHAR(100)), CAST('D' AS CHAR(1)), CAST(COALESCE(SUM(ENTRADA), 0) AS VARCHAR(30)), "
                            "CAST('0' AS VARCHAR(30)), 2 FROM CONTAS_MOVIMENTO "
                            "WHERE ID_USUARIO = ? AND LOTE = ? AND COALESCE(FKVENDA, 0) = 0 AND TRIM(COALESCE(HISTORICO, '')) <> '%1' "
                            "UNION ALL "
                            "SELECT CAST(HISTORICO AS VARCHAR(100)), CAST('D' AS CHAR(1)), CAST('0' AS VARCHAR(30)), "
                            "CAST(COALESCE(SUM(SAIDA), 0) AS VARCHAR(30)), 3 FROM CONTAS_MOVIMENTO "
                            "WHERE ID_USUARIO = ? AND LOTE = ? AND COALESCE(FKVENDA, 0) = 0 GROUP BY HISTORICO "
                            "UNION ALL "
                            "SELECT CAST('REC.' || COALESCE(P.RAZAO, '') AS VARCHAR(100)), CAST(F.TIPO AS CHAR(1)), "
                            "CAST(COALESCE(SUM(R.VALOR_RECEBIDO), 0) AS VARCHAR(30)), CAST('0' AS VARCHAR(30)), 4 "
                            "FROM CRRECEBIMENTO R LEFT JOIN CRECEBER C ON C.CODIGO = R.FKRECEBER "
                            "LEFT JOIN PESSOA P ON P.CODIGO = C.FKCLIENTE LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = R.FK_FORMA_PGTO "
                            "WHERE R.FKUSUARIO = ? AND R.ID_SUBCAIXA = ? GROUP BY P.RAZAO, F.TIPO "
                            "UNION ALL "
                            // The payments of the lot's finished sales, net of change. A cancelled or still open sale
                            // counts nothing.
                            "SELECT CAST(F.DESCRICAO AS VARCHAR(100)), CAST(F.TIPO AS CHAR(1)), "
                            "CAST(COALESCE(SUM(FP.VALOR - COALESCE(FP.TROCO, 0)), 0) AS VARCHAR(30)), CAST('0' AS VARCHAR(30)), 5 "
                            "FROM VENDAS_FPG FP JOIN VENDAS_MASTER V ON V.CODIGO = FP.VENDAS_MASTER "
                            "LEFT JOIN FORMA_PAGAMENTO F ON F.CODIGO = FP.ID_FORMA "
                            "WHERE V.FK_USUARIO = ? AND V.LOTE = ? AND V.SITUACAO = 'F' AND FP.VALOR > 0 "
                            "GROUP BY F.DESCRICAO, F.TIPO "
                            "ORDER BY 5, 1, 2")
                            .arg(kAbertura);
    // One operator and lot pair for each of the five SELECTs, in their order; a new branch needs
    // its own pair here.
    QSqlQuery q = dados.Conexao.executar(sql, {usuario, lote, usuario, lote, usuario, lote, usuario, lote, usuario, lote});
    QList<MovimentoSessao> r;
    while (q.next()) {
        // A payment method that is missing or has no type gives an empty tipo, which never counts
        // as cash.
        MovimentoSessao m {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), dinheiroDe(q.value(2)),
                           dinheiroDe(q.value(3))};
        // The first two SELECTs have no GROUP BY, so they return a row even when nothing was
        // moved; this test drops those zero rows, and also the zero SAIDA that the opening yields
        // in the third SELECT.
        if (m.entrada > Currency() || m.saida > Currency())
            r << m;
    }
    return r;
}

// With an opening of 100, a supply of 50, a withdrawal of 30, cash sales of 200 and card sales of
// 80, the result is 100 + 50 - 30 + 200 = 320. The card line is skipped because its type is not
// 'D'.
Currency dinheiroEsperado(const QList<MovimentoSessao>& movimentos)
{
    Currency t;
    for (const MovimentoSessao& m : movimentos)
        if (m.tipo == QLatin1String("D"))
            t += m.entrada - m.saida;
    return t;
}

// --- the summary ---------------------------------------------------------------------------------

ResumoCaixaLogica::ResumoCaixaLogica(TDados& dados, Dialogos& dialogos, int lote, int usuario, int tag, bool vwResumo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lote(lote)
    , m_usuario(usuario)
    , m_tag(tag)
    , m_vw(vwResumo)
{
}

// With tag 1 the stored lines are rebuilt before they are read; with another tag they are only
// read. Both ways end in OpenTabela, so the members reflect the table and not the computed list.
void ResumoCaixaLogica::ExecutaSql()
{
    if (m_tag == 1) {
        // Rebuilt whole or left as it was: the old lines (and any closing line) go with the new
        // ones in one transaction. Only an open session is recomputed: once another terminal
        // finished it, its stored summary is what stays. The account row is the lock shared with
        // the withdrawals and the finishing.
        m_dados.Conexao.emTransacao([&] {
            // Setting SITUACAO to itself changes no data. It takes the row's lock for the rest of
            // the transaction, and its row count tells whether the session is still open with this
            // lot.
            QSqlQuery trava = m_dados.Conexao.executar(
                QStringLiteral("UPDATE CONTAS SET SITUACAO = SITUACAO WHERE CODIGO = ? AND LOTE = ? AND SITUACAO = 'A'"),
                {m_dados.idCaixa, m_lote});
            // This leaves only the lambda: the stored lines stay as they are and OpenTabela below
            // still loads them.
            if (trava.numRowsAffected() != 1)
                return;
            // Read after the lock is held, so a withdrawal that waits on the same row cannot fall
            // between this reading and the inserts.
            const QList<MovimentoSessao> movimentos = movimentosDaSessao(m_dados, m_usuario, m_lote);
            // No filter on FLAG: a closing line left by an earlier printout goes too, and comes
            // back only through gravarFechamento.
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM RESUMO_CAIXA WHERE LOTE = ? AND USUARIO = ?"),
                                     {m_lote, m_usuario});
            for (const MovimentoSessao& m : movimentos) {
                // Amounts are passed as text with four decimals to avoid binary rounding. An empty
                // tipo is stored as NULL, and Calcula leaves such lines out of both of its groups,
                // while TEntrada and TSaida still count them.
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO RESUMO_CAIXA (CODIGO, LOTE, FPG, USUARIO, CAIXA, DATA_HORA, HISTORICO, ENTRADA, "
                                   "SAIDA, TIPO, FLAG, FKEMPRESA) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 'A', ?)"),
                    {m_dados.Numerador(QStringLiteral("RESUMO_CAIXA")), m_lote, m_usuario, m_dados.idCaixa,
                     QDateTime::currentDateTime(), m.historico.left(100), m.entrada.toString(4), m.saida.toString(4),
                     m.tipo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(m.tipo), m_dados.idEmpresa});
            }
        });
    }
    OpenTabela();
}

// Replaces the lines in memory with the stored ones and derives the expected cash from them. It
// has to follow each write to RESUMO_CAIXA, since the window, the checks and the report read these
// members.
void ResumoCaixaLogica::OpenTabela()
{
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, HISTORICO, TIPO, FLAG, CAST(ENTRADA AS VARCHAR(30)), CAST(SAIDA AS VARCHAR(30)) "
                       "FROM RESUMO_CAIXA WHERE LOTE = ? AND USUARIO = ? ORDER BY FLAG, HISTORICO, CODIGO"),
        {m_lote, m_usuario});
    while (q.next())
        m_linhas << Linha {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                           q.value(3).toString().trimmed(), dinheiroDe(q.value(4)), dinheiroDe(q.value(5))};
    // Only 'A' lines count. The closing line is also of type 'D', so with 320 expected and 310
    // counted, including it would turn the expected cash into 10.
    m_dinheiro = {};
    for (const Linha& l : m_linhas)
        if (l.tipo == QLatin1String("D") && l.flag == QLatin1String("A"))
            m_dinheiro += l.entrada - l.saida;
}

// Has to run before the checks and the report are used, because it loads the lines and the
// expected cash. If the loading throws, the display flags below are not reached and keep their
// values, false on a first call.
void ResumoCaixaLogica::FormShow()
{
    try {
        ExecutaSql();
    } catch (const std::exception& e) {
        throw Erro(QString::fromUtf8(e.what()));
    }
    // Anything but 'S', a null included, selects the blind closing.
    const bool exibe = m_dados.Conexao
                           .valor(QStringLiteral("SELECT EXIBE_RESUMO_CAIXA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
                           .toString()
                           .trimmed()
        == QLatin1String("S");
    if (m_tag == 1) {
        mostraContado = true;
        mostraFinalizar = true;
        // A blind closing shows no amounts: the operator counts without knowing what is expected.
        mostraTotais = exibe;
        // Print and receipt exclude each other here, which lets both share the F2 key.
        mostraImprimir = exibe;
        mostraRecibo = !exibe;
    } else {
        mostraContado = false;
        mostraTotais = true;
        mostraImprimir = true;
        mostraRecibo = false;
        mostraFinalizar = false;
    }
    // Applied last so that it overrides either branch. mostraTotais is left alone, so a look from
    // the sale screen still follows the company's setting.
    if (m_vw) {
        mostraFinalizar = mostraRecibo = mostraImprimir = mostraContado = false;
    }
}

Currency ResumoCaixaLogica::TEntrada() const
{
    Currency t;
    for (const Linha& l : m_linhas)
        t += l.entrada;
    return t;
}

// The closing line counts here as money out. With 430 in, 30 withdrawn and 310 counted, the total
// out is 340 and TTotal gives 90: the 80 in cards plus the 10 not found in the drawer.
Currency ResumoCaixaLogica::TSaida() const
{
    Currency t;
    for (const Linha& l : m_linhas)
        t += l.saida;
    return t;
}

// The figure of the last OpenTabela; it does not query the database.
Currency ResumoCaixaLogica::Dinheiro() const
{
    return m_dinheiro;
}

// Rejects negative amounts as well as unreadable text, and rounds to cents. Empty text gives zero
// without an error here; whether zero is acceptable is left to checar.
Currency ResumoCaixaLogica::lerContado(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    const std::optional<Currency> v = Currency::parse(t);
    if (!v || v->isNegative())
        throw Erro(QStringLiteral("'%1' não é um valor válido").arg(t));
    return SimpleRoundTo(*v, -2);
}

// Counted cash with nothing expected is refused in both uses. The opposite case is refused only
// when finalising: with 320 expected and 0 counted a printout passes, but the closing does not.
// Zero on both sides passes, so a session without cash can be closed.
void ResumoCaixaLogica::checar(Currency contado, bool finalizar) const
{
    if (m_dinheiro.isZero() && !contado.isZero())
        throw Erro(QStringLiteral("Atenção! Total em dinheiro no caixa é zero!!"));
    if (finalizar && !m_dinheiro.isZero() && contado.isZero())
        throw Erro(QStringLiteral("Atenção! Informe o total em dinheiro no caixa!!"));
}

// Deleting before inserting keeps at most one 'B' line however often the operator prints. The two
// statements need a transaction around them, which both callers open; otherwise a failed insert
// would lose the earlier closing line.
void ResumoCaixaLogica::gravarFechamento(Currency contado)
{
    m_dados.Conexao.executar(QStringLiteral("DELETE FROM RESUMO_CAIXA WHERE LOTE = ? AND USUARIO = ? AND FLAG = 'B'"),
                             {m_lote, m_usuario});
    // The counted cash goes to SAIDA with type 'D', as if it left the drawer. Calcula depends on
    // this to get the difference from the cash lines alone.
    m_dados.Conexao.executar(
        QStringLiteral("INSERT INTO RESUMO_CAIXA (CODIGO, LOTE, FPG, USUARIO, CAIXA, DATA_HORA, HISTORICO, ENTRADA, SAIDA, "
                       "TIPO, FLAG, FKEMPRESA) VALUES (?, ?, ?, ?, ?, ?, 'FECHAMENTO DE CAIXA', 0, ?, 'D', 'B', ?)"),
        {m_dados.Numerador(QStringLiteral("RESUMO_CAIXA")), m_lote, m_dados.buscafpg(QStringLiteral("D")), m_usuario,
         m_dados.idCaixa, QDateTime::currentDateTime(), SimpleRoundTo(contado, -2).toString(4), m_dados.idEmpresa});
    m_contado = SimpleRoundTo(contado, -2);
}

// The session stays open and nothing is posted to CAIXA, so this can be repeated with another
// amount. The reload brings the new closing line into the report data without changing the
// expected cash.
void ResumoCaixaLogica::prepararImpressao(Currency contado)
{
    checar(contado, false);
    m_dados.Conexao.emTransacao([&] { gravarFechamento(contado); });
    OpenTabela();
}

// The check comes before the transaction, so a refused amount touches no row. Inside it the
// account is closed first, and only the caller that changed the row goes on to write the closing
// line and the postings.
void ResumoCaixaLogica::Finalizar(Currency contado)
{
    checar(contado, true);
    const Currency esperado = m_dinheiro;
    m_dados.Conexao.emTransacao([&] {
        // The session's account is closed in the same transaction as the postings: a second
        // terminal finishing the same session at the same moment waits for this one, then finds
        // the session closed and posts nothing twice.
        QSqlQuery u = m_dados.Conexao.executar(
            QStringLiteral("UPDATE CONTAS SET SITUACAO = 'F' WHERE CODIGO = ? AND LOTE = ? AND SITUACAO = 'A'"),
            {m_dados.idCaixa, m_lote});
        // No row changed means the account is no longer open with this lot. Throwing here comes
        // before the closing line and the postings are written.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("Este caixa já foi fechado!"));
        gravarFechamento(contado);
        GeraCaixa(esperado, contado);
    });
    OpenTabela();
    // Reached only when the transaction and the reload succeeded.
    m_finalizado = true;
}

// Runs inside the transaction of Finalizar. With 320 expected and 310 counted it posts 320 in and
// 10 out, a net of 310; with 325 counted it posts 320 in and 5 in.
void ResumoCaixaLogica::GeraCaixa(Currency esperado, Currency contado)
{
    // The general cash account receives what the drawer should hold; a shortage (or surplus) is a
    // separate line, so the account ends with the counted cash and the difference stays on the
    // books.
    if (esperado.isZero() && contado.isZero())
        return;
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT ID_PLANO_VENDA, ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const bool tem = e.next();
    const QVariant plano = tem && !e.value(0).isNull() ? e.value(0) : nulo();
    const QVariant conta = tem && !e.value(1).isNull() ? e.value(1) : nulo();
    // Releases the result set before the inserts run on the same connection.
    e.finish();
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QVariant fpg = m_dados.buscafpg(QStringLiteral("D"));
    const QString doc = QStringLiteral("CX.") + QString::number(m_dados.idCaixa);
    // The history is cut to 50 characters. In the closing text the fixed parts and the time take
    // 38, so account name and operator have 12 between them before the time starts to be cut.
    const auto lancar = [&](const QString& historico, Currency entrada, Currency saida) {
        m_dados.Conexao.executar(
            QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, EMPRESA, TIPO_MOVIMENTO, DOC, HISTORICO, "
                           "ENTRADA, SAIDA, ID_USUARIO, FKPLANO, FKCONTA, RESUMO_CAIXA, TRANSFERENCIA, FPG) "
                           "VALUES (?, ?, ?, ?, ?, 'VA', ?, ?, ?, ?, ?, ?, ?, 'S', 0, ?)"),
            {m_dados.Numerador(QStringLiteral("CAIXA")), hoje, agora, hoje, m_dados.idEmpresa, doc, historico.left(50),
             entrada.toString(2), saida.toString(2), m_dados.idUsuario, plano, conta, fpg});
    };
    // A negative expected amount is posted as a positive SAIDA: -50 gives 0 in and 50 out, never a
    // negative ENTRADA.
    if (!esperado.isZero())
        lancar(QStringLiteral("FECHAMENTO DO CX:") + vConta + QLatin1Char('-') + m_dados.vUsuario + QLatin1Char('-') + quando,
               esperado > Currency() ? esperado : Currency(), esperado > Currency() ? Currency() : -esperado);
    // Negative is a shortage and goes out with its sign turned; positive is a surplus and comes
    // in; an exact count adds no second line.
    const Currency diferenca = contado - esperado;
    if (diferenca < Currency())
        lancar(QStringLiteral("QUEBRA DE CAIXA CX:") + vConta + QLatin1Char('-') + m_dados.vUsuario, {}, -diferenca);
    else if (diferenca > Currency())
        lancar(QStringLiteral("SOBRA DE CAIXA CX:") + vConta + QLatin1Char('-') + m_dados.vUsuario, diferenca, {});
}

// Sums the table directly, not the loaded lines. With 350 in cash, 30 withdrawn and 310 counted,
// totalD is 340 - 350 = -10, a shortage. Without a closing line it is the expected cash with its
// sign reversed, here -320. A group without lines keeps its zeros.
TotaisResumo ResumoCaixaLogica::Calcula() const
{
    TotaisResumo t;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CASE WHEN TIPO = 'D' THEN 1 ELSE 2 END, CAST(COALESCE(SUM(ENTRADA), 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(SUM(SAIDA), 0) AS VARCHAR(30)) FROM RESUMO_CAIXA "
                       "WHERE LOTE = ? AND USUARIO = ? AND TIPO IS NOT NULL GROUP BY 1"),
        {m_lote, m_usuario});
    while (q.next()) {
        const Currency ent = dinheiroDe(q.value(1)), sai = dinheiroDe(q.value(2));
        if (q.value(0).toInt() == 1) {
            t.entradaD = ent;
            t.saidaD = sai;
            // Once closed the cash lines carry the counted cash as money out: the balance is the
            // surplus (positive) or shortage (negative).
            t.totalD = sai - ent;
        } else {
            t.entradaT = ent;
            t.saidaT = sai;
            t.totalT = ent - sai;
        }
    }
    return t;
}

// Names match in any letter case. The fixed ones are answered first because each remaining name,
// even an unknown one, costs a query in Calcula. An unknown name gives nullopt, which differs from
// an amount of zero.
std::optional<QString> ResumoCaixaLogica::variavel(const QString& nome) const
{
    const QString n = nome.toUpper();
    if (n == QLatin1String("CAIXA"))
        return vConta;
    if (n == QLatin1String("USUARIO"))
        return m_dados.vUsuario;
    // The amount last written by gravarFechamento through this object; it is not read back from a
    // stored closing line.
    if (n == QLatin1String("VALOR"))
        return m_contado.toStringBR(2);
    if (n == QLatin1String("PARAMETROS"))
        return QStringLiteral("DATA: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" | USUÁRIO: ")
            + m_dados.vUsuario + QStringLiteral(" | CAIXA: ") + QString::number(m_dados.idCaixa);
    const TotaisResumo t = Calcula();
    const QHash<QString, Currency> totais {{QStringLiteral("ENTRADAD"), t.entradaD}, {QStringLiteral("SAIDAD"), t.saidaD}, {QStringLiteral("TOTALD"), t.totalD}, {QStringLiteral("ENTRADAT"), t.entradaT}, {QStringLiteral("SAIDAT"), t.saidaT}, {QStringLiteral("TOTALT"), t.totalT}};
    if (totais.contains(n))
        return totais.value(n).toStringBR(2);
    return std::nullopt;
}

// Uses the lines loaded by the last OpenTabela, so a closing line must be written and reloaded
// before printing.
relatorio::Dados ResumoCaixaLogica::dadosRelatorio() const
{
    relatorio::Dados d;
    relatorio::ConjuntoDados resumo(QStringLiteral("frxDBResumo"),
                                    {QStringLiteral("CODIGO"), QStringLiteral("LOTE"), QStringLiteral("USUARIO"),
                                     QStringLiteral("HISTORICO"), QStringLiteral("TIPO"), QStringLiteral("FLAG"),
                                     QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("TENTRADA"),
                                     QStringLiteral("TSAIDA"), QStringLiteral("TTOTAL")});
    // The session totals are repeated on each row, so a layout can take them from whichever row it
    // is on. Amounts become doubles only here, for display.
    for (const Linha& l : m_linhas)
        resumo.adicionar({l.codigo, m_lote, m_usuario, l.historico, l.tipo, l.flag, l.entrada.toDouble(), l.saida.toDouble(),
                          TEntrada().toDouble(), TSaida().toDouble(), TTotal().toDouble()});
    d.adicionar(std::move(resumo));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e));
    return d;
}

} // namespace quorel::pos
