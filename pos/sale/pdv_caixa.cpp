// The cash session seen from the sale screen: is one open, is it from today, the caption, the
// closed-cash reminder, the opening dialog's work and the start of the closing.
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "pos/sale/pdv.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::pos {

// Finds the operator's open row in CONTAS and keeps its code, lot and opening date in m_dados and
// m_abertura, which the day check and the closing then rely on. SituacaoCaixa or a successful
// AbrePDV must therefore run before FecharCaixa, which acts on the stored idCaixa and Lote.
// Opening runs from AbreCaixaLogica, which writes the session in one transaction, to
// PDVLogica::aposAbrirCaixa, which unlocks the screen and takes the sale. The shared m_tagCaixa
// records which way the cash button works, 1 to open and 2 to close, and m_fechar asks for the
// screen to close.
bool PDVLogica::SituacaoCaixa()
{
    // By operator only: the session follows the operator to any terminal.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA_ABERTURA, LOTE, SITUACAO FROM CONTAS WHERE ID_USUARIO = ? AND SITUACAO = 'A' "
                       "ORDER BY CODIGO"),
        {m_dados.idUsuario});
    // With no open session idCaixa, Lote and m_abertura keep their earlier values, so they mean
    // something only after a true result.
    if (!q.next())
        return false;
    m_dados.idCaixa = q.value(0).toInt();
    m_dados.Lote = q.value(2).toInt();
    m_abertura = q.value(1).toDate();
    return q.value(3).toString().trimmed() == QLatin1String("A");
}

// Lets an up-to-date session through, and otherwise offers the closing. A refusal locks the sale
// and throws, so the caller never reaches the step that opens a sale. The caller has to test
// m_fechar after a normal return, because both a finished and an abandoned closing come back
// without an error.
void PDVLogica::CaixaHoje()
{
    const QDate hoje = QDate::currentDate();
    // A date later than today passes as well, while a null opening date is invalid and is treated
    // like an old session. A session opened on the 10th and seen on the 11th goes on to the
    // question.
    if (m_abertura.isValid() && m_abertura >= hoje) {
        m_dicaProduto = QStringLiteral("Informe o Produto");
        m_tagCaixa = 2;
        return;
    }
    const QString data = m_abertura.toString(QStringLiteral("dd/MM/yyyy"));
    if (m_dialogos.confirmar(QStringLiteral("O caixa dia %1 ainda está aberto! Deseja fechar caixa?").arg(data),
                             QStringLiteral("Confirmação"))) {
        m_tagCaixa = 2;
        FecharCaixa();
        // Left without finalising: the old session stays open and the screen goes on.
        return;
    }
    m_dicaProduto = QStringLiteral("Por Favor, feche o caixa do dia ") + data;
    // The tag stays at 2 and desabilitarVenda leaves btnCaixa alone, so F2 can still close the old
    // session after the refusal.
    m_tagCaixa = 2;
    desabilitarVenda();
    throw Erro(QStringLiteral("Caixa não é de hoje!"));
}

void PDVLogica::MostraCaixa()
{
    if (!m_dados.TerminalCaixa) {
        // A pre-sale station shows no cash session, even when its operator has one elsewhere.
        legendaPreVenda();
        return;
    }
    // Same filter and order as in SituacaoCaixa, so an operator with several open accounts sees
    // the caption of the one whose code went into idCaixa.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT DESCRICAO FROM CONTAS WHERE ID_USUARIO = ? AND SITUACAO = 'A' ORDER BY CODIGO"),
        {m_dados.idUsuario});
    if (!q.next()) {
        m_legenda = m_dados.TerminalCaixa ? QStringLiteral(" ") : QStringLiteral("PV - Pedido de Venda");
        m_paineis[0].clear();
        m_paineis[1].clear();
        m_paineis[3].clear();
        m_vConta.clear();
        return;
    }
    const QString descricao = q.value(0).toString();
    m_legenda = QStringLiteral(" Ponto de Venda | ") + descricao + QStringLiteral(" | Operador: ") + m_dados.vUsuario;
    m_paineis[0] = QStringLiteral("Conta:") + descricao;
    m_paineis[1] = QStringLiteral("Usuário:") + m_dados.vUsuario;
    m_vConta = descricao;
}

// True means that the operator agreed to open a session; the opening itself is left to the caller.
bool PDVLogica::TimerCaixaFechadoTimer()
{
    // Disarmed before the question, so the reminder runs once for each time FormShow arms it.
    m_timer = false;
    if (!m_dados.TerminalCaixa || m_fechar || SituacaoCaixa())
        return false;
    return m_dialogos.confirmar(QStringLiteral("O caixa está FECHADO! Deseja abrir caixa?"), QStringLiteral("Confirmação"));
}

// Expects AbrePDV to have stored the new lot and account already.
void PDVLogica::aposAbrirCaixa()
{
    m_caixaAberto = true;
    habilitacampos(true);
    m_dicaProduto = QStringLiteral("Informe o Produto");
    m_tagCaixa = 2;
    MostraCaixa();
    // The sale is taken only once a session is open, so that it carries the session's lot.
    AbreVendaDoModo();
}

// Counts by the lot in m_dados, so it covers the current session only and not what earlier
// sessions of the same account left pending.
int PDVLogica::nfcePendentesDoCaixa()
{
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT COUNT(*) FROM NFCE_MASTER N JOIN VENDAS_MASTER V ON V.CODIGO = N.FK_VENDA "
                              "WHERE V.LOTE = ? AND V.FKEMPRESA = ? AND N.SITUACAO = 'O'"),
               {m_dados.Lote, m_dados.idEmpresa})
        .toInt();
}

// Warns about pending documents without blocking, then lets the resumoCaixa callback decide, and
// only after its consent writes the closing.
void PDVLogica::FecharCaixa()
{
    // Documents issued in contingency must reach the authority within 24 hours: the operator is
    // told before the session goes, and where to send them.
    if (const int pendentes = nfcePendentesDoCaixa(); pendentes > 0)
        m_dialogos.mensagem(QStringLiteral("Atenção! %1 NFC-e deste caixa emitida(s) em contingência ainda não foi(ram) "
                                           "autorizada(s) pela SEFAZ.\r\nElas devem ser transmitidas em até 24 horas da emissão: "
                                           "menu Fiscal > NFC-e, aba \"Contingência\" (Ctrl+P), F5 Transmitir.")
                                .arg(pendentes),
                            Dialogos::Tipo::Aviso);
    // Cleared before the callback runs, so one that throws cannot leave a consent from an earlier
    // attempt behind. A callback that is not set counts as a refusal.
    vPodeFecharCaixa = false;
    vPodeFecharCaixa = resumoCaixa ? resumoCaixa() : false;
    if (!vPodeFecharCaixa)
        return;
    m_dados.Conexao.emTransacao([&] {
        // The open sale stays open for the next session, without the rows this one wrote for it.
        const int venda = BuscaNumeroVenda();
        // Zero or less means that there is no open sale, and both steps on its rows are skipped.
        if (venda > 0)
            m_dados.EstornaFinanceiro(venda);
        QSqlQuery u = m_dados.Conexao.executar(QStringLiteral("UPDATE CONTAS SET ID_USUARIO = NULL, DATA_ABERTURA = NULL, "
                                                              "SITUACAO = 'F', LOTE = 0 WHERE CODIGO = ?"),
                                               {m_dados.idCaixa});
        // Exactly one account must change. If the stored code matches no row, the throw leaves the
        // transaction before the movement rows are deleted.
        if (u.numRowsAffected() != 1)
            throw Erro(QStringLiteral("Caixa %1 não encontrado!").arg(m_dados.idCaixa));
        if (venda > 0)
            m_dados.Conexao.executar(QStringLiteral("DELETE FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?"), {venda});
    });
    // Changed only after the transaction has returned, so a failed closing leaves the screen
    // believing, rightly, that the session is open. m_fechar also silences the closed-cash
    // reminder.
    m_caixaAberto = false;
    m_tagCaixa = 1;
    m_fechar = true;
}

// --- opening dialog ------------------------------------------------------------------------------

AbreCaixaLogica::AbreCaixaLogica(TDados& dados, Dialogos& dialogos, PDVLogica* pdv)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_pdv(pdv)
{
}

// Offers active accounts of type 'S' that are closed or have never been opened, a null SITUACAO
// being the latter. The list can be out of date by the time one is picked, so AbrePDV checks the
// state again.
QList<AbreCaixaLogica::Conta> AbreCaixaLogica::contas() const
{
    QList<Conta> r;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE (TIPO = 'S') AND ((SITUACAO IS NULL) OR (SITUACAO = 'F')) "
                       "AND (ATIVO = 'S') ORDER BY DESCRICAO"));
    while (q.next())
        r << Conta {q.value(0).toInt(), q.value(1).toString()};
    return r;
}

// Preselects an account only when there is no choice to make. None or several give -1, which
// AbrePDV treats as nothing selected.
int AbreCaixaLogica::contaInicial() const
{
    const QList<Conta> c = contas();
    return c.size() == 1 ? c.first().codigo : -1;
}

QString AbreCaixaLogica::semCaixa()
{
    return QStringLiteral("Nenhum caixa disponível para abrir.\r\nCadastre em Administrativo > Contas uma conta do tipo "
                          "\"SUBCAIXA\", ativa, ou feche o caixa aberto em outro terminal.");
}

// Besides digits and the comma it lets through backspace, tab, line ends and Escape (27), so
// editing and leaving the field still work. A minus sign or a point cannot be typed.
bool AbreCaixaLogica::teclaAceita(QChar c)
{
    return c.isDigit() || c == u',' || c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(27);
}

int AbreCaixaLogica::novoLote()
{
    // Lots are unique across accounts, companies and terminals: the generator is kept at or
    // above every lot already written, then each opening takes the next value atomically.
    const qint64 maior = qMax(
        m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(MAX(LOTE), 0) FROM CONTAS_MOVIMENTO")).toLongLong(),
        m_dados.Conexao.valor(QStringLiteral("SELECT COALESCE(MAX(LOTE), 0) FROM CONTAS")).toLongLong());
    // A step of 0 reads the generator without moving it. With 50 here and 57 as the highest lot
    // written, the next step adds 7 and the last call returns 58. Two terminals catching up at
    // once can only overshoot, which leaves a gap but no repeated lot. Firebird generators ignore
    // rollback, so a failed opening also uses up its number.
    const qint64 atual = m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_LOTE_CAIXA, 0) FROM RDB$DATABASE")).toLongLong();
    if (atual < maior)
        m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_LOTE_CAIXA, %1) FROM RDB$DATABASE").arg(maior - atual));
    return m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_LOTE_CAIXA, 1) FROM RDB$DATABASE")).toInt();
}

// Returns true only when the session has been written; every refusal or failure inside the try is
// shown to the operator and gives false.
bool AbreCaixaLogica::AbrePDV(int conta, const QString& valor)
{
    // FormShow sets this name, so the opening works only while the sale screen is the current one.
    if (m_dados.tela != QLatin1String("PDV"))
        return false;
    if (conta < 0) {
        m_dialogos.mensagem(contas().isEmpty() ? semCaixa() : QStringLiteral("Selecione caixa!"), Dialogos::Tipo::Aviso);
        return false;
    }
    QString texto = valor.trimmed();
    // A blank field opens the session with no float.
    if (texto.isEmpty())
        texto = QStringLiteral("0");
    try {
        const std::optional<Currency> lido = Currency::parse(texto);
        if (!lido || lido->isNegative())
            throw Erro(QStringLiteral("'%1' não é um valor válido").arg(texto));
        // Rounded before the amount is compared with zero, so 0.004 becomes 0.00 and needs neither
        // an account plan nor a general cash entry.
        const Currency quantia = SimpleRoundTo(*lido, -2);
        const QVariant descricao = m_dados.Conexao.valor(
            QStringLiteral("SELECT DESCRICAO FROM CONTAS WHERE CODIGO = ? AND TIPO = 'S'"), {conta});
        if (!descricao.isValid())
            throw Erro(QStringLiteral("Caixa %1 não encontrado!").arg(conta));
        QSqlQuery e = m_dados.Conexao.executar(
            QStringLiteral("SELECT ID_PLANO_ABERTURA, ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
        const bool temEmpresa = e.next();
        const QVariant plano = temEmpresa ? e.value(0) : QVariant();
        const QVariant geral = temEmpresa ? e.value(1) : QVariant();
        // Releases the finished query before the transaction begins.
        e.finish();
        // Checked before anything is written: the session opens whole or not at all.
        if (quantia > Currency() && plano.isNull())
            throw Erro(QStringLiteral("Plano de contas não foi encontrado!"));

        // Declared outside the lambda so that the lot can be copied to m_dados once the
        // transaction is over.
        int lote = 0;
        m_dados.Conexao.emTransacao([&] {
            lote = novoLote();
            const QDate hoje = QDate::currentDate();
            const QTime agora = QTime::currentTime();
            // The WHERE clause repeats the closed test, so when two terminals pick the same
            // account the second one changes no row and stops before any movement is inserted.
            QSqlQuery u = m_dados.Conexao.executar(
                QStringLiteral("UPDATE CONTAS SET DATA_ABERTURA = CURRENT_DATE, SITUACAO = 'A', LOTE = ?, ID_USUARIO = ? "
                               "WHERE CODIGO = ? AND (SITUACAO IS NULL OR SITUACAO = 'F')"),
                {lote, m_dados.idUsuario, conta});
            if (u.numRowsAffected() != 1)
                throw Erro(QStringLiteral("Este caixa já foi aberto em outro terminal!"));
            // Written even for a zero float. Its FKVENDA is 0, so the closing, which deletes
            // movements by a sale number above zero, does not remove it.
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, DATA, HORA, ENTRADA, SAIDA, "
                               "TROCA, FKVENDA, LOTE, ID_USUARIO) VALUES (?, ?, 'ABERTURA DE CAIXA ', ?, ?, ?, 0, 0, 0, ?, ?)"),
                {m_dados.Numerador(QStringLiteral("CONTAS_MOVIMENTO")), conta, hoje, agora, quantia.toString(2), lote,
                 m_dados.idUsuario});
            // The float leaves the company's general cash account.
            if (quantia > Currency()) {
                // The fixed prefix takes 19 of the 50 characters, so at most 31 of the description
                // remain.
                const QString historico = QString(QStringLiteral("ABERTURA DE CAIXA -") + descricao.toString()).left(50);
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, EMPRESA, DOC, HISTORICO, "
                                   "ENTRADA, SAIDA, ID_USUARIO, FKPLANO, FKCONTA, TIPO_MOVIMENTO, FKVENDA, TRANSFERENCIA, FPG) "
                                   "VALUES (?, ?, ?, ?, ?, 'ABRE', ?, 0, ?, ?, ?, ?, 'VA', 0, 0, ?)"),
                    {m_dados.Numerador(QStringLiteral("CAIXA")), hoje, agora, hoje, m_dados.idEmpresa, historico,
                     quantia.toString(2), m_dados.idUsuario, plano, geral.isValid() ? geral : QVariant(QMetaType::fromType<int>()),
                     m_dados.buscafpg(QStringLiteral("D"))});
            }
        });
        // Set after the transaction, so a failed opening does not point m_dados at a session that
        // was never written.
        m_dados.Lote = lote;
        m_dados.idCaixa = conta;
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QStringLiteral("Erro ao abrir caixa!\r\n") + QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
        return false;
    }
    // Outside the try because the session already exists: an error while the sale is being
    // prepared must not be reported as a failed opening. Without a sale screen there is nothing to
    // refresh.
    if (m_pdv)
        m_pdv->aposAbrirCaixa();
    return true;
}

bool AbreCaixaLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Deseja Sair da Tela?"), QStringLiteral("Confirmação"));
}

} // namespace quorel::pos
