// Cash supply and withdrawal: checks, the session movement with its cash-book row, the voucher.
#include "pos/cash/suprimento.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/cash/fechamento.h"
#include "pos/printing/impressao.h"

#include <QDateTime>
#include <QSqlQuery>

namespace quorel::pos {

namespace {

// A typed null: it binds as SQL NULL, where a plain 0 would be stored as an account number.
QVariant nulo() { return QVariant(QMetaType::fromType<int>()); }

// Shared by the early check and the one under the lock, so both refusals read the same. The point
// becomes a decimal comma: 1234.50 is shown as 1234,50.
QString mensagemSaldo(Currency saldo)
{
    return QStringLiteral("Saldo do caixa insuficiente!\rSaldo:") + saldo.toString(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// The database, dialogs and printer are kept as references and must outlive this object. A supply
// starts with its history filled in; a withdrawal starts empty and the operator has to type one.
SuprimentoSangriaLogica::SuprimentoSangriaLogica(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao,
                                                 const QString& vTipo)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_impressao(impressao)
    , m_tipo(vTipo)
{
    if (!retirada())
        historico = QStringLiteral("SUPRIMENTO DE CAIXA");
}

// The order must match the values of Destino, because the dialog turns the chosen position into
// the enum.
QStringList SuprimentoSangriaLogica::destinos()
{
    return {QStringLiteral("SANGRIA P/ CAIXA GERAL"), QStringLiteral("RETIRADA DE DINHEIRO")};
}

QString SuprimentoSangriaLogica::legenda() const
{
    return retirada() ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
}

QList<SuprimentoSangriaLogica::Plano> SuprimentoSangriaLogica::planos() const
{
    QList<Plano> r;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO, DESCRICAO, DC FROM PLANO ORDER BY DESCRICAO"));
    while (q.next())
        r << Plano {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
    return r;
}

// Computed from the session's movements at each call and never cached. A withdrawal asks twice:
// before saving, and again inside the transaction, where the answer is binding.
Currency SuprimentoSangriaLogica::saldo() const
{
    // The cash that is in the drawer: the same figure the closing summary expects.
    return dinheiroEsperado(movimentosDaSessao(m_dados, m_dados.idUsuario, m_dados.Lote));
}

// Turns the typed text into an amount with two decimals. Empty text gives zero, which the caller
// reports as a missing amount; text that is not a number throws Erro. An amount of 0.004 rounds to
// zero and is refused the same way.
Currency SuprimentoSangriaLogica::quantia() const
{
    const QString t = valor.trimmed();
    if (t.isEmpty())
        return {};
    const std::optional<Currency> v = Currency::parse(t);
    if (!v)
        throw Erro(QStringLiteral("'%1' não é um valor válido").arg(t));
    return SimpleRoundTo(*v, -2);
}

// Checks in the order history, account type, amount and balance, stopping at the first failure
// with one message. The history is trimmed and put in upper case in the public field itself, so
// the stored text is the normalised one.
bool SuprimentoSangriaLogica::btnGravarClick()
{
    historico = historico.trimmed().toUpper();
    if (historico.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe o HISTÓRICO!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (plano < 0) {
        m_dialogos.mensagem(QStringLiteral("Selecione Tipo de Conta!"), Dialogos::Tipo::Aviso);
        return false;
    }
    Currency v;
    try {
        v = quantia();
    } catch (const Erro& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
        return false;
    }
    if (v <= Currency()) {
        m_dialogos.mensagem(QStringLiteral("Informe o VALOR!"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        if (retirada()) {
            const Currency s = saldo();
            // The whole balance may be taken: with 100,00 in the drawer, 100,00 passes and 100,01
            // is refused. This check gives an early answer; gravar() repeats it under the lock.
            if (v > s) {
                m_dialogos.mensagem(mensagemSaldo(s), Dialogos::Tipo::Aviso);
                return false;
            }
        }
        gravar(v);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
        return false;
    }
    // From here on the result is true whether the voucher is declined, printed or failed.
    // Returning false would keep the dialog open and invite a second save of the same movement.
    if (m_dialogos.confirmar(QStringLiteral("Deseja imprimir comprovante?"), QStringLiteral("Confirmação"))) {
        // The movement is stored whatever happens to the paper; the operator is told when the
        // voucher did not print.
        try {
            if (!Imprime())
                m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!"), Dialogos::Tipo::Aviso);
        } catch (const std::exception& e) {
            m_dialogos.mensagem(QStringLiteral("Erro ao imprimir!\r\n") + QString::fromUtf8(e.what()), Dialogos::Tipo::Aviso);
        }
    }
    return true;
}

void SuprimentoSangriaLogica::gravar(Currency v)
{
    // The chart item is checked before anything is written: the movement and its cash-book row
    // are stored together or not at all.
    if (!m_dados.Conexao.valor(QStringLiteral("SELECT CODIGO FROM PLANO WHERE CODIGO = ?"), {plano}).isValid())
        throw Erro(QStringLiteral("Plano de contas não foi encontrado!"));
    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"),
                                           {m_dados.idEmpresa});
    // Without a company row, or without a general account set in it, the cash-book row is stored
    // with a null FKCONTA.
    const QVariant geral = e.next() && !e.value(0).isNull() ? e.value(0) : nulo();
    e.finish();

    // Date and time are read once, so both rows carry the same moment even if the clock passes
    // midnight meanwhile.
    const QDate hoje = QDate::currentDate();
    const QTime agora = QTime::currentTime();
    // One side holds the amount and the other is zero. The voucher later relies on this to choose
    // its block.
    const Currency entrada = retirada() ? Currency() : v;
    const Currency saida = retirada() ? v : Currency();
    int movimento = 0, lancamento = 0;
    m_dados.Conexao.emTransacao([&] {
        // The session's account row is the lock: two terminals of the operator withdrawing at
        // once take turns, and the second sees the first's withdrawal in the balance. A session
        // closed meanwhile takes no more money.
        QSqlQuery trava = m_dados.Conexao.executar(
            QStringLiteral("UPDATE CONTAS SET SITUACAO = SITUACAO WHERE CODIGO = ? AND LOTE = ? AND SITUACAO = 'A'"),
            {m_dados.idCaixa, m_dados.Lote});
        // The update assigns SITUACAO to itself, so it changes no data; its row count is the test.
        // No match means the account is not open under this LOTE, and the exception stops the work
        // before any insert.
        if (trava.numRowsAffected() != 1)
            throw Erro(QStringLiteral("O caixa está fechado!"));
        // The balance is read again now that the row is held, since another terminal may have
        // withdrawn after the first check.
        if (retirada()) {
            const Currency s = saldo();
            if (v > s)
                throw Erro(mensagemSaldo(s));
        }
        movimento = m_dados.Numerador(QStringLiteral("CONTAS_MOVIMENTO"));
        m_dados.Conexao.executar(
            QStringLiteral("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, DATA, HORA, ENTRADA, SAIDA, TROCA, "
                           "FKVENDA, LOTE, ID_USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
            {movimento, m_dados.idCaixa, historico.left(50), hoje, agora, entrada.toString(2), saida.toString(2), m_dados.Lote,
             m_dados.idUsuario});
        // The general cash account's side: money withdrawn to it comes in; money taken out of the
        // business leaves it; a supply leaves it towards the drawer.
        Currency caixaEntrada, caixaSaida;
        // For an amount of 50,00, a withdrawal to the general account writes SAIDA 50,00 in the
        // session and ENTRADA 50,00 here. A withdrawal of money from the business writes SAIDA in
        // both. A supply writes ENTRADA in the session and SAIDA here.
        if (retirada() && destino == Destino::CaixaGeral)
            caixaEntrada = v;
        else
            caixaSaida = v;
        // Ties the cash-book row to its session movement: movement 123 gives RET.123 or SUP.123.
        const QString doc = (retirada() ? QStringLiteral("RET.") : QStringLiteral("SUP.")) + QString::number(movimento);
        lancamento = m_dados.Numerador(QStringLiteral("CAIXA"));
        m_dados.Conexao.executar(
            QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, "
                           "ID_USUARIO, FKPLANO, FKCONTA, TIPO_MOVIMENTO, FKVENDA, TRANSFERENCIA, FPG) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'VA', 0, 0, ?)"),
            {lancamento, hoje, agora, hoje, m_dados.idEmpresa, doc, historico.left(50), caixaEntrada.toString(2),
             caixaSaida.toString(2), m_dados.idUsuario, plano, geral, m_dados.buscafpg(QStringLiteral("D"))});
    });
    // Kept only once the transaction has returned. An exception skips these lines, so the voucher
    // cannot describe a movement that was rolled back.
    m_movimento = movimento;
    m_lancamento = lancamento;
    m_data = hoje;
    m_entrada = entrada;
    m_saida = saida;
    m_historicoGravado = historico;
}

// Builds the voucher from the values gravar() kept, not from the editable fields, so later typing
// does not alter it. Company data and the line width are read from the database at each call.
QStringList SuprimentoSangriaLogica::comprovante() const
{
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE FROM EMPRESA WHERE CODIGO = ?"),
        {m_dados.idEmpresa});
    // Seven empty strings to start with, so a missing company row prints blanks instead of
    // indexing past the end.
    QStringList emp(7);
    if (e.next())
        for (int i = 0; i < 7; ++i)
            emp[i] = e.value(i).toString();
    e.finish();
    int colunas = m_dados.Conexao.valor(QStringLiteral("SELECT COLUNAS FROM VENDAS_TERMINAIS WHERE NOME = ?"),
                                        {m_dados.nometerminal})
                      .toInt();
    // A terminal that is not registered, or has no width set, yields 0 and falls back to 42
    // columns.
    if (colunas <= 0)
        colunas = 42;
    // The title centred in the line, asterisks on both sides.
    const QString titulo = legenda();
    // With 42 columns, SANGRIA has 7 letters: 35 are left, 17 asterisks go before and 18 after, so
    // the odd one falls on the right. The lower bound of 0 covers a title wider than the line.
    const int antes = qMax(0, (colunas - int(titulo.size())) / 2);
    const int depois = qMax(0, colunas - int(titulo.size()) - antes);
    const QString faixa = QString(antes, QLatin1Char('*')) + titulo + QString(depois, QLatin1Char('*'));

    QStringList l;
    l << QStringLiteral("<n>") + emp[0].trimmed() + QStringLiteral("</n>")
      << emp[1].trimmed() + QLatin1Char(',') + emp[2].trimmed()
      << emp[3].trimmed() + QStringLiteral(" - ") + emp[4].trimmed() + QLatin1Char('-') + emp[5].trimmed()
      << QStringLiteral("Fone: ") + emp[6].trimmed() << QStringLiteral("</linha_simples>")
      << QStringLiteral("<n>") + faixa + QStringLiteral("</n>") << QStringLiteral("</linha_simples>")
      << QString(QStringLiteral("Data....:") + m_data.toString(QStringLiteral("dd/MM/yyyy"))).left(33)
      << QStringLiteral("Hora....:") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
      << QStringLiteral("Usuario.:") + m_dados.vUsuario << QStringLiteral("Caixa...:") + vConta
      << QStringLiteral("</linha_simples>");
    // At most one of these two blocks prints, because gravar() leaves the opposite side at zero.
    if (m_entrada > Currency())
        l << QStringLiteral("<n>SUPRIMENTO DE DINHEIRO NO CAIXA</n>")
          << QString(QStringLiteral("Valor R$:") + m_entrada.toStringBR(2)).left(36);
    if (m_saida > Currency())
        l << QStringLiteral("<n>Ref.....:") + m_historicoGravado.left(36) + QStringLiteral("</n>")
          << QString(QStringLiteral("Valor R$:") + m_saida.toStringBR(2)).left(36);
    l << QStringLiteral("</linha_simples>") << QStringLiteral("Declaro ter recebido o valor acima, ")
      << QStringLiteral("<ce> Assinatura </CE>") << QStringLiteral("</linha_dupla>")
      << QStringLiteral("Relatório emitido em ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
      << QStringLiteral("</corte>");
    return l;
}

// Needs a movement recorded by gravar() first. Exceptions from building or printing the voucher
// pass to btnGravarClick(), which reports them without undoing the movement.
bool SuprimentoSangriaLogica::Imprime()
{
    return m_impressao.imprimirTrabalho(comprovante(), QStringLiteral("Suprimento.txt"));
}

} // namespace quorel::pos
