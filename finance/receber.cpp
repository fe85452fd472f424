/*
 * Holds one receivable for its register: novo or alterar fills the fields, the screen edits them,
 * and gravar checks and writes them. A new receivable may bring further instalments, which duplica
 * inserts in the same transaction, so they are all saved or none is. m_novo decides between insert
 * and update and turns false after a successful save, so saving again updates the same row.
 * Failures end in a message and a false result, with the key put back.
 */
#include "finance/receber.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "finance/valores.h"

#include <QSqlQuery>

namespace quorel::financeiro {

// The letter is what a receivable's type holds and the label is its text. The list is built on the
// first call and lives until the program ends, so the reference stays valid.
const QList<LetraRotulo>& tiposReceber()
{
    static const QList<LetraRotulo> t {{QStringLiteral("T"), QStringLiteral("CARTEIRA")},
                                       {QStringLiteral("C"), QStringLiteral("CHEQUE")},
                                       {QStringLiteral("R"), QStringLiteral("CARTÃO")},
                                       {QStringLiteral("B"), QStringLiteral("BOLETO")}};
    return t;
}

// The next month's due date on the wanted day, or on the month's last day if it is shorter.
// February counts 28 days in leap years too: from 31 January with day 31 it gives 28 February, and
// from there, still with day 31, 31 March. Stepping from the first of the month keeps the day out
// of the month arithmetic.
QDate vencimentoCopia(const QDate& anterior, int dia)
{
    const QDate ancora = QDate(anterior.year(), anterior.month(), 1).addMonths(1);
    const int ultimo = ancora.month() == 2 ? 28 : ancora.daysInMonth();
    return QDate(ancora.year(), ancora.month(), std::min(dia, ultimo));
}

CadReceberLogica::CadReceberLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

// Resets every field, hidden ones included, so nothing of a receivable loaded earlier reaches the
// new one. The due date stays invalid on purpose: gravar refuses it until one is typed.
void CadReceberLogica::novo(const QDate& hoje)
{
    m_novo = true;
    codigo = 0;
    data = hoje;
    tipo = QStringLiteral("T");
    doc.clear();
    cliente = 0;
    vencimento = QDate();
    historico.clear();
    valor = Currency();
    parcelas = 1;
    m_venda = m_nfe = 0;
    m_recebido = Currency();
    m_nboleto = QVariant();
}

bool CadReceberLogica::alterar(int cod)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DATA, TIPO, DOC, FKCLIENTE, DTVENCIMENTO, HISTORICO, CAST(VALOR AS VARCHAR(30)), "
                       "FK_VENDA, FK_NFE, CAST(VRECEBIDO AS VARCHAR(30)), NBOLETO FROM CRECEBER WHERE CODIGO = ? AND FKEMPRESA = ?"),
        {cod, m_dados.idEmpresa});
    // A key that does not exist or belongs to another company returns here with all fields
    // untouched.
    if (!q.next())
        return false;
    m_novo = false;
    codigo = q.value(0).toInt();
    data = q.value(1).toDate();
    // Trimmed because the type is later compared with the bare letter, and a padded "B " would not
    // count as a slip.
    tipo = q.value(2).toString().trimmed();
    doc = q.value(3).toString();
    cliente = q.value(4).toInt();
    vencimento = q.value(5).toDate();
    historico = q.value(6).toString();
    valor = dinheiroDe(q.value(7));
    m_venda = q.value(8).toInt();
    m_nfe = q.value(9).toInt();
    m_recebido = dinheiroDe(q.value(10));
    // Kept as a QVariant so that a missing slip number stays NULL and is not mistaken for 0.
    m_nboleto = q.value(11);
    parcelas = 1;
    return true;
}

QString CadReceberLogica::empresa() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
}

QList<OpcaoCodigo> CadReceberLogica::clientes() const
{
    QList<OpcaoCodigo> r;
    // The COALESCE calls matter: joining a NULL name or CNPJ would make the whole text NULL.
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, TEXTO FROM (SELECT CODIGO, CAST(COALESCE(RAZAO, '') || ' | ' || COALESCE(CNPJ, '') "
                       "AS VARCHAR(200)) TEXTO FROM PESSOA WHERE CLI = 'S') ORDER BY TEXTO"));
    while (q.next())
        r << OpcaoCodigo {q.value(0).toInt(), q.value(1).toString()};
    return r;
}

bool CadReceberLogica::gravar(const QDate& hoje)
{
    struct Checagem {
        bool falhou;
        const char* mensagem;
        const char* campo;
    };
    // All conditions are evaluated here, but only the first failure is reported, so the order of
    // the entries is the order in which the user is told. Each names its column, which campoFoco
    // hands to the screen.
    const Checagem checagens[] = {
        {cliente <= 0, "Digite o Cliente!", "FKCLIENTE"},
        {doc.trimmed().isEmpty(), "Digite o Documento!", "DOC"},
        {!vencimento.isValid(), "Digite a data de vencimento!", "DTVENCIMENTO"},
        {valor <= Currency(), "Digite o Valor!", "VALOR"},
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    // Each instalment is a row of its own, so the count is bounded before anything is written.
    if (parcelas < 1 || parcelas > 1000) {
        campoFoco = QStringLiteral("PARCELAS");
        m_dialogos.mensagem(QStringLiteral("O número de parcelas deve estar entre 1 e 1000!"), Dialogos::Tipo::Aviso);
        return false;
    }
    const bool boleto = tipo == QLatin1String("B");
    // The insert overwrites codigo inside the transaction; this copy restores it if the save
    // fails.
    const int antes = codigo;
    QList<int> gravados;
    try {
        m_dados.Conexao.emTransacao([&] {
            gravados.clear();
            // A saved slip is queued for the next remittance (again, when it is an edited slip).
            QVariant nboleto = m_nboleto;
            // A slip takes a new number only if it has none, so an edited slip keeps its own.
            if (boleto && (nboleto.isNull() || !nboleto.isValid()))
                nboleto = m_dados.RetornoNumeroBoleto();
            // A missing number is bound as a typed integer NULL. A number already there is kept
            // even when the type is no longer a slip.
            if (!boleto && (nboleto.isNull() || !nboleto.isValid()))
                nboleto = QVariant(QMetaType::fromType<int>());
            // Used by the insert only, where nothing has been received yet and it equals the
            // value.
            const QString restante = sqlDinheiro(valor - m_recebido);
            if (m_novo) {
                codigo = m_dados.Numerador(QStringLiteral("CRECEBER"));
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, HISTORICO, DESCONTO, JUROS, "
                                   "VRECEBIDO, VL_RESTANTE, SITUACAO, FKEMPRESA, FKCONTA, TIPO, NBOLETO, REMESSA, REMESSA_REENVIAR) "
                                   "VALUES (?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, ?, 0, 0, 0, CAST(? AS NUMERIC(18,2)), 'A', ?, 0, ?, ?, "
                                   "'N', 'S')"),
                    {codigo, data, cliente, doc.left(15), sqlDinheiro(valor), vencimento, historico.left(50), restante,
                     m_dados.idEmpresa, tipo, nboleto});
            } else {
                // A receivable of a sale or an NF-e keeps its value and customer.
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE CRECEBER SET DATA = ?, FKCLIENTE = CASE WHEN COALESCE(FK_VENDA, 0) > 0 OR "
                                   "COALESCE(FK_NFE, 0) > 0 THEN FKCLIENTE ELSE ? END, DOC = ?, "
                                   "VALOR = CASE WHEN COALESCE(FK_VENDA, 0) > 0 OR COALESCE(FK_NFE, 0) > 0 THEN VALOR "
                                   "ELSE CAST(? AS NUMERIC(18,2)) END, DTVENCIMENTO = ?, HISTORICO = ?, TIPO = ?, NBOLETO = ?, "
                                   "ID_CBR_REMESSA_UUID = CASE WHEN ? = 'B' THEN NULL ELSE ID_CBR_REMESSA_UUID END, "
                                   "REMESSA = CASE WHEN ? = 'B' THEN 'N' ELSE REMESSA END, "
                                   "REMESSA_REENVIAR = CASE WHEN ? = 'B' THEN 'S' ELSE REMESSA_REENVIAR END WHERE CODIGO = ? AND FKEMPRESA = ?"),
                    {data, cliente, doc.left(15), sqlDinheiro(valor), vencimento, historico.left(50), tipo, nboleto, tipo, tipo,
                     tipo, codigo, m_dados.idEmpresa});
                // No row matched, so the exception undoes the transaction and nothing is saved.
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(codigo));
                // Computed from the stored columns, not from the screen, because the update may
                // have kept the old VALOR and payments may have come in since loading. A value of
                // 100.00 with 30.00 received leaves 70.00.
                m_dados.Conexao.executar(QStringLiteral("UPDATE CRECEBER SET VL_RESTANTE = VALOR - COALESCE(VRECEBIDO, 0) WHERE CODIGO = ?"),
                                         {codigo});
            }
            gravados << codigo;
            // Instalments are made for new receivables only; editing one never multiplies it.
            if (m_novo)
                duplica(parcelas, hoje, gravados);
            m_nboleto = nboleto;
        });
    } catch (const std::exception& e) {
        codigo = antes;
        const auto* erro = dynamic_cast<const Erro*>(&e);
        const auto* banco = dynamic_cast<const ErroBanco*>(&e);
        m_dialogos.mensagem(erro ? erro->mensagem() : banco ? banco->mensagem()
                                                            : QString::fromUtf8(e.what()),
                            Dialogos::Tipo::Erro);
        return false;
    }
    // Taken over only once the transaction has succeeded, so a failed save leaves the previous
    // list of keys and the object still marked as new.
    m_gravados = gravados;
    m_novo = false;
    return true;
}

// Adds the n - 1 further rows; the first instalment is the row gravar has just inserted.
// Exceptions pass through to gravar, which undoes that row as well.
void CadReceberLogica::duplica(int n, const QDate& hoje, QList<int>& gravados)
{
    if (n <= 1)
        return;
    // The typed value is each instalment's, not a total to divide; copies carry the type chosen
    // on screen and get their slip numbers when their slips are printed.
    const int dia = vencimento.day();
    QDate anterior = vencimento;
    for (int i = 1; i < n; ++i) {
        // The day comes from the first due date, the month from the previous copy. Three
        // instalments from 31 January fall on 31 January, 28 February and 31 March; taking the day
        // from the previous copy would leave them stuck on the 28th.
        const QDate venc = vencimentoCopia(anterior, dia);
        const int c = m_dados.Numerador(QStringLiteral("CRECEBER"));
        // Copies are dated hoje, while the first row carries the date on the screen, and their
        // open amount is the full value.
        m_dados.Conexao.executar(
            QStringLiteral("INSERT INTO CRECEBER (CODIGO, DATA, FKEMPRESA, VALOR, TIPO, REMESSA, REMESSA_REENVIAR, DESCONTO, JUROS, "
                           "VRECEBIDO, VL_RESTANTE, SITUACAO, DOC, FKCLIENTE, HISTORICO, DTVENCIMENTO) "
                           "VALUES (?, ?, ?, CAST(? AS NUMERIC(18,2)), ?, 'N', 'S', 0, 0, 0, CAST(? AS NUMERIC(18,2)), 'A', ?, ?, ?, ?)"),
            {c, hoje, m_dados.idEmpresa, sqlDinheiro(valor), tipo, sqlDinheiro(valor), doc.left(15), cliente, historico.left(50),
             venc});
        gravados << c;
        anterior = venc;
    }
}

bool CadReceberLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de contas a receber?"));
}

} // namespace quorel::financeiro
