#include "db/conexao.h"

#include "db/preparadas.h"

#include <QAtomicInt>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>

#include <algorithm>
#include <functional>

#include <ibase.h>

namespace quorel {

namespace {
QAtomicInt g_sequencia;
QAtomicInteger<quint64> g_geracaoEsquema;

bool leitura(const QString& sql)
{
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

// The client library's handle of the driver's attachment (0 when there is none). Qt's driver
// hands over the handle's value as an unsigned integer; a pointer to it is accepted too.
isc_db_handle handleAnexo(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid())
        return 0;
    if (qstrcmp(h.typeName(), "isc_db_handle*") == 0) {
        const isc_db_handle* p = *static_cast<isc_db_handle* const*>(h.constData());
        return p ? *p : 0;
    }
    if (h.metaType().sizeOf() == sizeof(isc_db_handle) && (h.typeId() == QMetaType::UInt || h.typeId() == QMetaType::Int))
        return static_cast<isc_db_handle>(h.toUInt());
    return 0;
}

// --- text longer than its column ----------------------------------------------------------------

// A value expression of a write and where it starts in the statement's text.
struct Expressao {
    QString coluna;
    QString texto;
    qsizetype inicio = 0;
};

// Walks `sql` from `de` to `ate` outside quoted text, telling `visita` each character and the
// depth of parentheses around it (a ')' counts as outside its own pair); a visit returning false
// stops the walk. Where the walk stopped, or `ate`.
qsizetype percorrer(const QString& sql, qsizetype de, qsizetype ate, const std::function<bool(qsizetype, QChar, int)>& visita)
{
    int nivel = 0;
    ate = std::min(ate, sql.size());
    for (qsizetype i = de; i < ate; ++i) {
        const QChar ch = sql.at(i);
        if (ch == u'\'' || ch == u'"') {
            const qsizetype fim = sql.indexOf(ch, i + 1);
            if (fim < 0)
                return ate;
            i = fim;
            continue;
        }
        if (ch == u')')
            --nivel;
        if (!visita(i, ch, nivel))
            return i;
        if (ch == u'(')
            ++nivel;
    }
    return ate;
}

// The pieces of a column list, a VALUES list or a SET list: `sql` from `de` to `ate` cut at its
// top-level commas.
QList<std::pair<qsizetype, qsizetype>> pedacos(const QString& sql, qsizetype de, qsizetype ate)
{
    QList<std::pair<qsizetype, qsizetype>> r;
    qsizetype inicio = de;
    percorrer(sql, de, ate, [&](qsizetype i, QChar ch, int nivel) {
        if (ch == u',' && nivel == 0) {
            r.append({inicio, i});
            inicio = i + 1;
        }
        return true;
    });
    r.append({inicio, ate});
    return r;
}

// Where the parenthesis opened just before `de` closes (the text's end when it never does).
qsizetype fechamento(const QString& sql, qsizetype de)
{
    return percorrer(sql, de, sql.size(), [](qsizetype, QChar ch, int nivel) { return !(ch == u')' && nivel < 0); });
}

// The columns an INSERT (or UPDATE OR INSERT) ... (columns) VALUES (...) or an UPDATE ... SET
// writes, each with its value expression; the table in `tabela`. Empty for any other statement.
QList<Expressao> expressoesDaEscrita(const QString& sql, QString& tabela)
{
    static const QRegularExpression insert(QStringLiteral("^\\s*(?:UPDATE\\s+OR\\s+)?INSERT\\s+INTO\\s+\"?([\\w$]+)\"?\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valores(QStringLiteral("\\G\\s*VALUES\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+\"?([\\w$]+)\"?\\s+SET\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression onde(QStringLiteral("\\b(WHERE|RETURNING|ROWS|PLAN|ORDER)\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto limpo = [&sql](std::pair<qsizetype, qsizetype> p) {
        return sql.mid(p.first, p.second - p.first).trimmed().remove(u'"').toUpper();
    };
    QList<Expressao> r;
    if (const auto m = insert.match(sql); m.hasMatch()) {
        tabela = m.captured(1).toUpper();
        const qsizetype fimColunas = fechamento(sql, m.capturedEnd());
        const auto colunas = pedacos(sql, m.capturedEnd(), fimColunas);
        const auto v = valores.match(sql, fimColunas + 1);
        if (!v.hasMatch())
            return {};
        const auto exprs = pedacos(sql, v.capturedEnd(), fechamento(sql, v.capturedEnd()));
        for (qsizetype i = 0; i < std::min(colunas.size(), exprs.size()); ++i)
            r.append({limpo(colunas[i]), sql.mid(exprs[i].first, exprs[i].second - exprs[i].first), exprs[i].first});
    } else if (const auto u = update.match(sql); u.hasMatch()) {
        tabela = u.captured(1).toUpper();
        qsizetype fim = sql.size();
        for (auto it = onde.globalMatch(sql, u.capturedEnd()); it.hasNext();) {
            const auto w = it.next();
            // a keyword at the top level (not inside a sub-select of a value)
            const QString antes = sql.mid(u.capturedEnd(), w.capturedStart() - u.capturedEnd());
            if (antes.count(u'(') == antes.count(u')')) {
                fim = w.capturedStart();
                break;
            }
        }
        for (const auto& p : pedacos(sql, u.capturedEnd(), fim)) {
            const qsizetype igual = sql.indexOf(u'=', p.first);
            if (igual < 0 || igual >= p.second)
                continue;
            r.append({limpo({p.first, igual}), sql.mid(igual + 1, p.second - igual - 1), igual + 1});
        }
    }
    return r;
}

// How many positional placeholders come before `ate` (quoted text skipped).
int marcadoresAntes(const QString& sql, qsizetype ate)
{
    int n = 0;
    percorrer(sql, 0, ate, [&n](qsizetype, QChar ch, int) {
        n += ch == u'?' ? 1 : 0;
        return true;
    });
    return n;
}
} // namespace

QString mensagemTextoLongo(const QString& campo, int maximo, qsizetype informado)
{
    return QStringLiteral("O campo %1 aceita no máximo %2 caracteres (o texto informado tem %3).").arg(campo).arg(maximo).arg(informado);
}

namespace {
// The engine refused a write for a text longer than its column ("string right truncation", which
// names no column): the column is found from the statement and the values bound to it, against
// the catalogue. Empty when it cannot be told (a text built inside the statement, say).
QString campoTruncado(Conexao& c, const QString& sql, const QSqlQuery& q)
{
    QString tabela;
    const QList<Expressao> exprs = expressoesDaEscrita(sql, tabela);
    if (exprs.isEmpty())
        return {};
    QHash<QString, int> tamanhos;
    try {
        tamanhos = c.tamanhosDeTexto(tabela);
    } catch (const ErroBanco&) {
        return {};
    }
    static const QRegularExpression nomeado(QStringLiteral("^:([\\w$]+)$"));
    for (const Expressao& e : exprs) {
        const QString t = e.texto.trimmed();
        QVariant valor;
        if (t == u"?")
            valor = q.boundValue(marcadoresAntes(sql, e.inicio));
        else if (const auto m = nomeado.match(t); m.hasMatch())
            valor = q.boundValue(u':' + m.captured(1));
        else
            continue;
        const int maximo = tamanhos.value(e.coluna, 0);
        if (maximo > 0 && valor.typeId() == QMetaType::QString && valor.toString().size() > maximo)
            return mensagemTextoLongo(e.coluna, maximo, valor.toString().size());
    }
    return {};
}

QString textoErro(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t.trimmed();
}
} // namespace

namespace {
// The engine's answers an operator can meet in daily work, said in Portuguese; the engine's own
// text follows in parentheses (the checks below read it there too).
QString emPortugues(const QString& mensagem, const QSqlError& erro)
{
    const QString t = erro.databaseText() + u' ' + erro.text() + u' ' + mensagem;
    const auto tem = [&t](const char* s) { return t.contains(QLatin1String(s), Qt::CaseInsensitive); };
    QString aviso;
    if (tem("update conflicts with concurrent update") || tem("deadlock") || tem("lock conflict"))
        aviso = QStringLiteral("Outro terminal gravou o mesmo registro ao mesmo tempo; nada foi gravado. Repita a operação.");
    else if (tem("string right truncation"))
        aviso = QStringLiteral("Um texto informado é maior do que o campo aceita; nada foi gravado. Encurte o texto e repita a operação.");
    // A message that already names the field (a text longer than its column) stays as it is.
    if (aviso.isEmpty() || mensagem.startsWith(aviso) || mensagem.startsWith(QLatin1String("O campo ")))
        return mensagem;
    return aviso + QStringLiteral(" (") + mensagem + u')';
}
} // namespace

ErroBanco::ErroBanco(QString mensagem, QSqlError erro)
    : m_mensagem(emPortugues(mensagem, erro))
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

ErroBanco ErroBanco::transacaoPerdida(QSqlError erro)
{
    ErroBanco e(QStringLiteral("A conexão com o banco de dados caiu no meio da operação; nada dela foi gravado. "
                               "Repita a operação."),
                std::move(erro));
    e.m_perdida = true;
    return e;
}

ErroBanco ErroBanco::leituraPerdida(QSqlError erro)
{
    ErroBanco e(QStringLiteral("A conexão com o banco de dados caiu durante uma leitura; os dados não puderam ser lidos. "
                               "Repita a operação."),
                std::move(erro));
    e.m_perdida = true;
    return e;
}

bool ErroBanco::linkCaiu() const
{
    if (m_perdida)
        return true;
    const QString t = m_erro.databaseText() + u' ' + m_erro.text() + u' ' + m_mensagem;
    static const char* const sinais[] = {
        "connection shutdown",
        "connection lost",
        "error reading data from the connection",
        "error writing data to the connection",
        "unable to complete network request",
        "connection rejected by remote interface",
    };
    for (const char* s : sinais)
        if (t.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

bool ErroBanco::duplicado() const
{
    const QString t = m_erro.databaseText() + u' ' + m_erro.text() + u' ' + m_mensagem;
    return t.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("attempt to store duplicate value"), Qt::CaseInsensitive);
}

quint64 geracaoDoEsquema()
{
    return g_geracaoEsquema.loadAcquire();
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
    const bool caiu = m_caiu;
    if (m_db.isValid()) {
        if (caiu)
            cortarLinkMorto();
        if (m_profundidade > 0)
            desfazerNoBanco();
        // The prepared statements go before the attachment they live on.
        descartarSessao(m_db.isOpen() && !caiu);
        m_profundidade = 0;
        m_nativa = false;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
    m_caiu = m_perdida = false;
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
    return executar(sql, [&parametros](QSqlQuery& q) {
        for (const QVariant& p : parametros)
            q.addBindValue(p);
    });
}

QSqlQuery Conexao::executar(const QString& sql, const std::function<void(QSqlQuery&)>& vincular)
{
    garantirLink();
    try {
        return executarUmaVez(sql, vincular);
    } catch (const ErroBanco& e) {
        if (m_reconectando || e.conflito() || e.duplicado() || !(e.linkCaiu() || !linkVivo()))
            throw;
        m_caiu = true;
        if (m_profundidade > 0) {
            // The server rolled the transaction back with the link: the operation fails as a
            // whole, and the connection is reopened once the outermost transaction has ended.
            m_perdida = true;
            throw ErroBanco::transacaoPerdida(e.erroSql());
        }
        // A statement of its own: its commit comes after the execution, so a failure reported
        // by the execution left nothing committed and the statement may run again. A failed
        // commit may or may not have reached the server: only a read is repeated then.
        const bool antesDoCommit = !e.erroSql().driverText().contains(QLatin1String("commit"), Qt::CaseInsensitive);
        reconectar();
        if (!antesDoCommit && !leitura(sql))
            throw;
        return executarUmaVez(sql, vincular);
    }
}

QSqlQuery Conexao::executarUmaVez(const QString& sql, const std::function<void(QSqlQuery&)>& vincular)
{
    if (m_perdida)
        throw ErroBanco::transacaoPerdida();
    // In a prepared transaction the statement comes from the session's cache, run in its
    // transaction; the QSqlQuery the caller gets behaves the same.
    QSqlQuery q = m_nativa && m_profundidade > 0 ? QSqlQuery(new ResultadoPreparado(m_db.driver(), m_sessao)) : QSqlQuery(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ErroBanco(textoErro(q.lastError()), q.lastError());
    if (vincular)
        vincular(q);
    if (!q.exec()) {
        const QSqlError erro = q.lastError();
        if (textoErro(erro).contains(QLatin1String("string right truncation"), Qt::CaseInsensitive)) {
            const QString campo = campoTruncado(*this, sql, q);
            if (!campo.isEmpty())
                throw ErroBanco(campo + QStringLiteral(" Nada foi gravado."), erro);
        }
        throw ErroBanco(textoErro(erro), erro);
    }
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|EXECUTE\\s+BLOCK)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(sql).hasMatch())
        g_geracaoEsquema.fetchAndAddOrdered(1);
    return q;
}

QHash<QString, int> Conexao::tamanhosDeTexto(const QString& tabela)
{
    static QMutex trava;
    static QHash<QString, QHash<QString, int>> cache;
    const QString chave = m_db.databaseName() + u'|' + QString::number(geracaoDoEsquema()) + u'|' + tabela.toUpper();
    {
        QMutexLocker l(&trava);
        const auto it = cache.constFind(chave);
        if (it != cache.constEnd())
            return *it;
    }
    QHash<QString, int> r;
    QSqlQuery q = executar(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
                                          "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                          "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$FIELD_TYPE IN (14, 37)"),
                           {tabela.toUpper()});
    while (q.next())
        r.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toInt());
    QMutexLocker l(&trava);
    cache.insert(chave, r);
    return r;
}

SessaoPreparada* Conexao::sessao()
{
    if (!m_sessao) {
        if (!m_db.isValid() || !m_db.isOpen())
            return nullptr;
        const isc_db_handle banco = handleAnexo(m_db);
        if (!banco)
            return nullptr;
        m_sessao = std::make_shared<SessaoPreparada>(banco);
    }
    return m_sessao.get();
}

void Conexao::descartarSessao(bool anexoVivo)
{
    if (!m_sessao)
        return;
    m_preparosAnteriores += m_sessao->preparos();
    if (anexoVivo)
        m_sessao->liberarTudo();
    else
        m_sessao->abandonar();
    m_sessao.reset();
}

int Conexao::preparosNativos() const
{
    return m_preparosAnteriores + (m_sessao ? m_sessao->preparos() : 0);
}

bool Conexao::linkVivo()
{
    // The driver does not always say why a statement failed when the attachment is gone (an
    // empty error is common): ask the server for the attachment's id, which needs a live link.
    if (!m_db.isValid() || !m_db.isOpen())
        return false;
    isc_db_handle banco = handleAnexo(m_db);
    if (!banco)
        return m_db.driver()->handle().isValid(); // not a Firebird attachment: nothing to ask
    ISC_STATUS_ARRAY status {};
    const char item = isc_info_attachment_id;
    char resposta[32];
    isc_database_info(status, &banco, 1, &item, sizeof resposta, resposta);
    return !(status[0] == 1 && status[1] != 0);
}

void Conexao::garantirLink()
{
    if (m_caiu && m_profundidade == 0 && !m_reconectando)
        reconectar();
}

// A server that dropped an attachment (a restart, an administrator removing it) does not always
// answer a later rollback or detach on it: the client would wait on the socket with no limit. The
// link is known dead here, so the client closes its end first and both calls fail at once. The
// embedded engine has no socket to wait on.
void Conexao::cortarLinkMorto()
{
    if (m_config.embarcado() || !m_db.isValid() || !m_db.isOpen())
        return;
    isc_db_handle banco = handleAnexo(m_db);
    if (!banco)
        return;
    ISC_STATUS_ARRAY status {};
    fb_cancel_operation(status, &banco, fb_cancel_abort);
}

void Conexao::reconectar()
{
    m_reconectando = true;
    try {
        // The old attachment is gone, and its statements with it.
        descartarSessao(false);
        m_nativa = false;
        cortarLinkMorto();
        m_db.close();
        if (!m_db.open()) {
            const QSqlError e = m_db.lastError();
            throw ErroBanco(QStringLiteral("Sem conexão com o banco de dados (%1): %2").arg(m_config.descricao(), textoErro(e)),
                            e);
        }
        m_caiu = false;
        ++m_reconexoes;
        if (aoReconectar)
            aoReconectar();
    } catch (...) {
        m_reconectando = false;
        throw;
    }
    m_reconectando = false;
}

QVariant Conexao::valor(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q = executar(sql, parametros);
    if (q.next())
        return q.value(0);
    return {};
}

QVariant Conexao::valorConfirmado(const QString& sql, const QVariantList& parametros)
{
    if (!(m_nativa && m_profundidade > 0 && m_sessao))
        return valor(sql, parametros);
    return m_sessao->valorConfirmado(sql, parametros);
}

QVariant Conexao::valorTravado(const QString& sql, const QVariantList& parametros)
{
    QSqlQuery q = executar(sql, parametros);
    if (q.next())
        return q.value(0);
    conferirLeitura(q);
    return {};
}

void Conexao::conferirLeitura(const QSqlQuery& q)
{
    const QSqlError erro = q.lastError();
    if (!erro.isValid())
        return;
    const ErroBanco e(textoErro(erro), erro);
    if (m_reconectando || e.conflito() || !(e.linkCaiu() || !linkVivo()))
        throw e;
    m_caiu = true;
    if (m_profundidade > 0) {
        m_perdida = true;
        throw ErroBanco::transacaoPerdida(erro);
    }
    throw ErroBanco::leituraPerdida(erro);
}

void Conexao::iniciarTransacao(ModoTransacao modo)
{
    if (m_profundidade == 0) {
        garantirLink();
        m_nativa = false;
        if (modo != ModoTransacao::Driver && sessao()) {
            const bool leitura = modo == ModoTransacao::Leitura;
            try {
                m_sessao->iniciar(leitura);
            } catch (const ErroBanco& e) {
                if (m_reconectando || !(e.linkCaiu() || !linkVivo()))
                    throw;
                // Nothing has run yet: open the link again and start over.
                reconectar();
                if (!sessao())
                    throw;
                m_sessao->iniciar(leitura);
            }
            m_nativa = true;
        } else if (!m_db.transaction()) {
            const ErroBanco e(textoErro(m_db.lastError()), m_db.lastError());
            if (m_reconectando || !(e.linkCaiu() || !linkVivo()))
                throw e;
            // Nothing has run yet: open the link again and start over.
            reconectar();
            if (!m_db.transaction())
                throw ErroBanco(textoErro(m_db.lastError()), m_db.lastError());
        }
        m_condenada = false;
        m_perdida = false;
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
    if (m_perdida) {
        // The transaction died with the link: nothing to commit, and a commit must not pass
        // for a save. The rollback only lets the driver forget the dead transaction (it would
        // refuse to start another one).
        desfazerNoBanco();
        m_perdida = false;
        m_condenada = false;
        if (confirmar)
            throw ErroBanco::transacaoPerdida();
        return;
    }
    if (m_condenada) {
        desfazerNoBanco();
        m_condenada = false;
        return;
    }
    confirmarNoBanco();
}

void Conexao::confirmarNoBanco()
{
    QSqlError e;
    if (m_nativa) {
        try {
            m_sessao->confirmar();
            return;
        } catch (const ErroBanco& falha) {
            e = falha.erroSql();
        }
    } else if (m_db.commit()) {
        return;
    } else {
        e = m_db.lastError();
    }
    desfazerNoBanco();
    ErroBanco erro(textoErro(e), e);
    if (erro.linkCaiu())
        m_caiu = true; // whether the commit reached the server is unknown: not retried
    throw erro;
}

void Conexao::desfazerNoBanco()
{
    if (m_nativa) {
        m_nativa = false;
        if (!m_sessao)
            return;
        // On an attachment the server has already dropped, a rollback can wait on the server for
        // many minutes: the server undid the transaction with the link, so the session only
        // forgets it (and its statements) and the next operation opens the link again.
        if (m_caiu)
            descartarSessao(false);
        else
            m_sessao->desfazer();
        return;
    }
    // The driver forgets its transaction only through a rollback, which must not wait on a dead
    // link (see cortarLinkMorto).
    if (m_caiu)
        cortarLinkMorto();
    m_db.rollback();
}

void Conexao::emTransacao(const std::function<void()>& fn, int tentativas, ModoTransacao modo)
{
    for (int i = 1;; ++i) {
        try {
            Transacao t(*this, modo);
            fn();
            t.commit();
            return;
        } catch (const ErroBanco& e) {
            // Only the outermost transaction can be retried: an inner one belongs to its caller.
            // A transaction lost with the link committed nothing, so it is run again on the
            // reopened connection, like an update conflict.
            if (m_profundidade > 0 || !(e.conflito() || e.perdida()) || i >= tentativas)
                throw;
            if (e.perdida())
                continue;
            // A random share of the pause: two terminals that met here do not wake in step and
            // meet again on the next round.
            const int pausa = 20 * i;
            QThread::msleep(static_cast<unsigned long>(pausa / 2 + QRandomGenerator::global()->bounded(pausa)));
        }
    }
}

Transacao::Transacao(Conexao& conexao, ModoTransacao modo)
    : m_conexao(conexao)
    , m_externa(conexao.profundidade() == 0)
{
    m_conexao.iniciarTransacao(modo);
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
