#include "db/migracoes.h"

#include "db/conexao.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace quorel {

namespace {
const QRegularExpression& reNome()
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)_([A-Za-z0-9_\\-]+)\\.sql$"));
    return re;
}

bool tabelaExiste(Conexao& c, const QString& tabela)
{
    return c.valor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {tabela}).isValid();
}
} // namespace

QString Migrador::origemPadrao()
{
    return QStringLiteral(":/migracoes");
}

Migrador::Migrador(Conexao& conexao, QString origem)
    : m_conexao(conexao)
    , m_migracoes(listar(origem))
{
}

namespace {
QString lerScript(const Migracao& m)
{
    QFile f(m.caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMigracao(QStringLiteral("Não foi possível ler a migração %1.").arg(m.nome));
    return QString::fromUtf8(f.readAll());
}
} // namespace

QList<Migracao> Migrador::listar(const QString& origem)
{
    QList<Migracao> lista;
    const QDir dir(origem);
    const QStringList arquivos = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& nome : arquivos) {
        const auto m = reNome().match(nome);
        if (!m.hasMatch())
            continue;
        lista.append({m.captured(1).toInt(), nome, QString(), dir.filePath(nome)});
    }
    std::sort(lista.begin(), lista.end(), [](const Migracao& a, const Migracao& b) { return a.numero < b.numero; });
    for (qsizetype i = 1; i < lista.size(); ++i) {
        if (lista[i].numero == lista[i - 1].numero)
            throw ErroMigracao(QStringLiteral("Duas migrações com o número %1.").arg(lista[i].numero));
    }
    return lista;
}

QList<Migracao> Migrador::carregar(const QString& origem)
{
    QList<Migracao> lista = listar(origem);
    for (Migracao& m : lista)
        m.sql = lerScript(m);
    return lista;
}

QStringList Migrador::dividirComandos(const QString& script)
{
    QStringList comandos;
    QString atual;
    QString terminador = QStringLiteral(";");
    static const QRegularExpression reSetTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto fechar = [&]() {
        const QString c = atual.trimmed();
        atual.clear();
        if (c.isEmpty())
            return;
        const auto m = reSetTerm.match(c);
        if (m.hasMatch()) {
            terminador = m.captured(1);
            return;
        }
        comandos.append(c);
    };
    while (i < n) {
        const QChar ch = script.at(i);
        if (ch == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            while (i < n && script.at(i) != u'\n')
                ++i;
            continue;
        }
        if (ch == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype fim = script.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
            atual += u' ';
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == ch) {
                    if (j + 1 < n && script.at(j + 1) == ch) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype ate = std::min(n, j + 1);
            atual += script.mid(i, ate - i);
            i = ate;
            continue;
        }
        if (script.mid(i, terminador.size()) == terminador) {
            i += terminador.size();
            fechar();
            continue;
        }
        // "SET TERM ^ ;" is itself ended by the current terminator.
        atual += ch;
        ++i;
    }
    fechar();
    return comandos;
}

bool Migrador::ehDdl(const QString& comando)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|DECLARE|SET\\s+GENERATOR)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(comando).hasMatch();
}

namespace {
constexpr int kTentativasTrava = 200;

void pausa(int tentativa)
{
    // Spreads terminals that collide while preparing the lock: 10 ms growing to 250 ms, with
    // a random share so that they do not collide again in step.
    const int base = std::min(250, 10 * tentativa);
    QThread::msleep(static_cast<unsigned long>(base / 2 + QRandomGenerator::global()->bounded(base / 2 + 1)));
}

enum class Estado {
    Ausente,
    Utilizavel,
    SoONome
};

// A table can be named in the catalogue without being usable: a start killed while the table
// was being created can leave its name behind. Only the engine's own "Table unknown" counts
// as that; any other error (a dropped link) is passed on, never taken for a missing table.
bool tabelaDesconhecida(const ErroBanco& e)
{
    const QString t = e.erroSql().databaseText() + u' ' + e.mensagem();
    return t.contains(QLatin1String("Table unknown"), Qt::CaseInsensitive);
}

Estado estadoTabela(Conexao& c, const QString& tabela)
{
    if (!tabelaExiste(c, tabela))
        return Estado::Ausente;
    try {
        c.executar(QStringLiteral("SELECT 1 FROM %1 ROWS 1").arg(tabela));
        return Estado::Utilizavel;
    } catch (const ErroBanco& e) {
        if (tabelaDesconhecida(e))
            return Estado::SoONome;
        throw;
    }
}

bool tabelaUtilizavel(Conexao& c, const QString& tabela)
{
    return estadoTabela(c, tabela) == Estado::Utilizavel;
}

// A table created by a run killed before its commit leaves index pages behind under the
// table's internal number, and the engine then refuses to index any new table that gets that
// number ("cannot create index ..."), at every later start. A kill poisons at most the one
// number that was being handed out, and numbers are never handed out twice: so every run that
// has work to do, once it holds the lock, first uses the next number up with a throw-away
// table without indexes, dropped at once. The schema ends up as if nothing had happened. (Repairing after the
// failure is not possible on the same connection: the driver loses the refused transaction
// while the engine keeps it, and its metadata locks, open.)
void consumirNumeroDeTabela(Conexao& c)
{
    const QString descarte = QStringLiteral("QUOREL_DESCARTE_%1").arg(QRandomGenerator::global()->bounded(1000000000u));
    c.executar(QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(descarte));
    c.executar(QStringLiteral("DROP TABLE %1").arg(descarte));
}

// Creates a bookkeeping table; a leftover name without a table is dropped first.
void garantirTabela(Conexao& c, const QString& tabela, const QString& colunas)
{
    const Estado e = estadoTabela(c, tabela);
    if (e == Estado::Utilizavel)
        return;
    if (e == Estado::SoONome)
        c.executar(QStringLiteral("DROP TABLE %1").arg(tabela));
    c.executar(QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, colunas));
}
} // namespace

// Terminals that start together on a database that needs migrations take turns: the first
// one holds a row lock of QUOREL_MIGRACOES_TRAVA, on a connection of its own, for the whole
// run; the others block on the same row until it lets go (a rollback, so nothing is ever
// committed to the row), then find the work done. A terminal killed mid-run loses its
// connection and with it the lock.
void Migrador::criarTrava(Conexao& c)
{
    // No key, hence no index: a table number poisoned by a killed run (see
    // consumirNumeroDeTabela) cannot stop this one from being created.
    garantirTabela(c, QStringLiteral("QUOREL_MIGRACOES_TRAVA"), QStringLiteral("ID INTEGER NOT NULL"));
    if (!c.valor(QStringLiteral("SELECT ID FROM QUOREL_MIGRACOES_TRAVA WHERE ID = 1")).isValid())
        c.executar(QStringLiteral("INSERT INTO QUOREL_MIGRACOES_TRAVA (ID) VALUES (1)"));
}

Migrador::Trava::Trava(Conexao& principal)
{
    m_conexao.abrir(principal.config());
    for (int tentativa = 1;; ++tentativa) {
        try {
            // A database the program created has the lock table from birth; only one made
            // elsewhere gets it here, from whichever terminal comes first.
            if (!tabelaUtilizavel(m_conexao, QStringLiteral("QUOREL_MIGRACOES_TRAVA"))
                || !m_conexao.valor(QStringLiteral("SELECT ID FROM QUOREL_MIGRACOES_TRAVA WHERE ID = 1")).isValid())
                criarTrava(m_conexao);
            m_transacao.emplace(m_conexao);
            // Waits here while another terminal holds the row.
            QSqlQuery q = m_conexao.executar(QStringLiteral("UPDATE QUOREL_MIGRACOES_TRAVA SET ID = 1 WHERE ID = 1"));
            if (q.numRowsAffected() == 1)
                return;
            m_transacao.reset();
        } catch (const ErroBanco& e) {
            m_transacao.reset();
            if (tentativa >= kTentativasTrava) {
                throw ErroMigracao(QStringLiteral("Não foi possível reservar o banco de dados para a atualização: %1")
                                       .arg(e.mensagem()));
            }
        }
        pausa(tentativa);
    }
}

Migrador::Trava::~Trava()
{
    m_transacao.reset(); // rollback: the row was never changed
    m_conexao.fechar();
}

void Migrador::criarControle()
{
    garantirTabela(m_conexao, QStringLiteral("QUOREL_MIGRACOES"),
                   QStringLiteral("NUMERO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(120), APLICADA_EM TIMESTAMP"));
    garantirTabela(m_conexao, QStringLiteral("QUOREL_MIGRACOES_PASSOS"),
                   QStringLiteral("NUMERO INTEGER NOT NULL PRIMARY KEY, PASSO INTEGER NOT NULL"));
}

QList<int> Migrador::aplicadas()
{
    // One statement on every start: the table read straight away. Only where the engine does
    // not know it (a new database, or a name left behind by a killed start, as estadoTabela
    // tells them) is nothing applied yet; any other failure is passed on.
    QList<int> r;
    std::optional<QSqlQuery> q;
    try {
        q.emplace(m_conexao.executar(QStringLiteral("SELECT NUMERO FROM QUOREL_MIGRACOES ORDER BY NUMERO")));
    } catch (const ErroBanco& e) {
        if (tabelaDesconhecida(e))
            return r;
        throw;
    }
    while (q->next())
        r.append(q->value(0).toInt());
    return r;
}

int Migrador::versaoBanco()
{
    const QList<int> a = aplicadas();
    return a.isEmpty() ? 0 : a.last();
}

int Migrador::versaoPrograma() const
{
    return m_migracoes.isEmpty() ? 0 : m_migracoes.last().numero;
}

void Migrador::verificarVersao(int versao) const
{
    if (versao > versaoPrograma()) {
        throw ErroMigracao(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova do que esta "
                                          "versão do Quorel conhece (%2).\nAtualize o Quorel antes de usar este banco.")
                               .arg(versao)
                               .arg(versaoPrograma()));
    }
}

bool Migrador::pendentes(const QList<int>& feitas) const
{
    for (const Migracao& m : m_migracoes) {
        if (!feitas.contains(m.numero))
            return true;
    }
    return false;
}

void Migrador::aplicar(const std::function<void(const Migracao&)>& aoIniciar)
{
    // An up-to-date database (every ordinary start) is only read: no lock, no DDL, and the
    // reads share one read-only transaction (nothing to commit durably).
    {
        QList<int> feitas;
        m_conexao.emTransacao([&] { feitas = aplicadas(); }, 1, ModoTransacao::Leitura);
        verificarVersao(feitas.isEmpty() ? 0 : feitas.last());
        if (!pendentes(feitas))
            return;
    }
    std::optional<Trava> trava;
    try {
        trava.emplace(m_conexao);
        consumirNumeroDeTabela(m_conexao);
        criarControle();
    } catch (const ErroBanco& e) {
        throw ErroMigracao(QStringLiteral("Não foi possível preparar o controle de versões do banco de dados: %1")
                               .arg(e.mensagem()));
    }
    // Read again under the lock: another terminal may have done the work while this one waited.
    const QList<int> feitas = aplicadas();
    verificarVersao(feitas.isEmpty() ? 0 : feitas.last());
    for (const Migracao& m : std::as_const(m_migracoes)) {
        if (feitas.contains(m.numero))
            continue;
        if (aoIniciar)
            aoIniciar(m);
        aplicarUma(m);
    }
}

void Migrador::aplicarUma(const Migracao& m)
{
    const QStringList comandos = dividirComandos(m.sql.isEmpty() ? lerScript(m) : m.sql);
    const QVariant feito = m_conexao.valor(QStringLiteral("SELECT PASSO FROM QUOREL_MIGRACOES_PASSOS WHERE NUMERO = ?"),
                                           {m.numero});
    int proximo = feito.isValid() ? feito.toInt() + 1 : 0;

    auto gravarPasso = [&](int passo) {
        m_conexao.executar(QStringLiteral("UPDATE OR INSERT INTO QUOREL_MIGRACOES_PASSOS (NUMERO, PASSO) "
                                          "VALUES (?, ?) MATCHING (NUMERO)"),
                           {m.numero, passo});
    };

    while (proximo < comandos.size()) {
        // A DDL statement is a step of its own; consecutive DML statements form one step. Each
        // step commits together with its record, so a start killed at any moment leaves every
        // step either done and recorded or not done at all.
        const bool ddl = ehDdl(comandos.at(proximo));
        int fim = proximo;
        while (!ddl && fim + 1 < comandos.size() && !ehDdl(comandos.at(fim + 1)))
            ++fim;
        int atual = proximo;
        try {
            Transacao t(m_conexao);
            for (; atual <= fim; ++atual)
                m_conexao.executar(comandos.at(atual));
            gravarPasso(fim);
            t.commit();
        } catch (const ErroBanco& e) {
            throw ErroMigracao(QStringLiteral("Falha ao atualizar o banco de dados na migração %1, comando %2:\n%3\n\n"
                                              "Nenhuma parte deste passo foi gravada; a atualização continuará daqui "
                                              "na próxima vez que o Quorel for aberto.")
                                   .arg(m.nome)
                                   .arg(atual + 1)
                                   .arg(e.mensagem()));
        }
        proximo = fim + 1;
    }
    try {
        Transacao t(m_conexao);
        m_conexao.executar(QStringLiteral("INSERT INTO QUOREL_MIGRACOES (NUMERO, NOME, APLICADA_EM) "
                                          "VALUES (?, ?, CURRENT_TIMESTAMP)"),
                           {m.numero, m.nome});
        m_conexao.executar(QStringLiteral("DELETE FROM QUOREL_MIGRACOES_PASSOS WHERE NUMERO = ?"), {m.numero});
        t.commit();
    } catch (const ErroBanco& e) {
        throw ErroMigracao(QStringLiteral("Falha ao registrar a migração %1: %2").arg(m.nome, e.mensagem()));
    }
}

} // namespace quorel
