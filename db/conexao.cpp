#include "db/conexao.h"

#include <QAtomicInt>
#include <QThread>

namespace quorel {

namespace {
QAtomicInt g_sequencia;

QString textoErro(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t.trimmed();
}
} // namespace

ErroBanco::ErroBanco(QString mensagem, QSqlError erro)
    : m_mensagem(std::move(mensagem))
    , m_erro(std::move(erro))
    , m_utf8(m_mensagem.toUtf8())
{
}

bool ErroBanco::conflito() const
{
    const QString t = m_erro.databaseText() + u' ' + m_erro.text() + u' ' + m_mensagem;
    // isc_update_conflict, isc_deadlock and the lock conflict of a concurrent update.
    return t.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

Conexao::Conexao()
    : m_nome(QStringLiteral("quorel-%1").arg(g_sequencia.fetchAndAddOrdered(1)))
{
}

Conexao::~Conexao()
{
    fechar();
}

void Conexao::abrir(const ConfigBanco& config)
{
    fechar();
    m_config = config;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nome);
    if (!m_db.isValid())
        throw ErroBanco(QStringLiteral("O driver do Firebird (QIBASE) não está instalado."));
    if (config.embarcado()) {
        // The embedded engine would report a missing file only deep inside the client library;
        // say it plainly and never let a mistyped path become a new, empty database.
        m_db.setDatabaseName(config.caminho);
    } else {
        m_db.setHostName(config.servidor);
        m_db.setDatabaseName(config.caminho);
    }
    m_db.setUserName(config.usuario);
    m_db.setPassword(config.senha);
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!m_db.open()) {
        const QSqlError e = m_db.lastError();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
        throw ErroBanco(QStringLiteral("Falha ao conectar em %1: %2").arg(config.descricao(), textoErro(e)), e);
    }
}

void Conexao::fechar()
{
    if (m_db.isValid()) {
        if (m_profundidade > 0)
            m_db.rollback();
        m_profundidade = 0;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
}

bool Conexao::aberta() const
{
    return m_db.isValid() && m_db.isOpen();
}

QSqlQuery Conexao::query() const
{
    return QSqlQuery(m_db);
}

QSqlQuery Conexao::executar(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ErroBanco(textoErro(q.lastError()), q.lastError());
    for (const QVariant& p : parametros)
        q.addBindValue(p);
    if (!q.exec())
        throw ErroBanco(textoErro(q.lastError()), q.lastError());
    return q;
}

QVariant Conexao::valor(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q = executar(sql, parametros);
    if (q.next())
        return q.value(0);
    return {};
}

void Conexao::iniciarTransacao()
{
    if (m_profundidade == 0) {
        if (!m_db.transaction())
            throw ErroBanco(textoErro(m_db.lastError()), m_db.lastError());
        m_condenada = false;
    }
    ++m_profundidade;
}

void Conexao::encerrarTransacao(bool confirmar)
{
    if (m_profundidade <= 0)
        return;
    if (!confirmar)
        m_condenada = true;
    if (--m_profundidade > 0)
        return;
    if (m_condenada) {
        m_db.rollback();
        m_condenada = false;
        return;
    }
    if (!m_db.commit()) {
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        throw ErroBanco(textoErro(e), e);
    }
}

void Conexao::emTransacao(const std::function<void()>& fn, int tentativas)
{
    for (int i = 1;; ++i) {
        try {
            Transacao t(*this);
            fn();
            t.commit();
            return;
        } catch (const ErroBanco& e) {
            // Only the outermost transaction can be retried: an inner one belongs to its caller.
            if (m_profundidade > 0 || !e.conflito() || i >= tentativas)
                throw;
            QThread::msleep(static_cast<unsigned long>(20 * i));
        }
    }
}

Transacao::Transacao(Conexao& conexao)
    : m_conexao(conexao)
    , m_externa(conexao.profundidade() == 0)
{
    m_conexao.iniciarTransacao();
}

Transacao::~Transacao()
{
    if (!m_encerrada) {
        try {
            m_conexao.encerrarTransacao(false);
        } catch (...) {
        }
    }
}

void Transacao::commit()
{
    if (m_encerrada)
        return;
    m_encerrada = true;
    m_conexao.encerrarTransacao(true);
}

void Transacao::rollback()
{
    if (m_encerrada)
        return;
    m_encerrada = true;
    m_conexao.encerrarTransacao(false);
}

} // namespace quorel
