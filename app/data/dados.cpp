#include "app/data/dados.h"
#include "app/data/segredos_guardados.h"
#include "app/data/contexto.h"

#include "app/data/configuracao_padrao.h"

#include "app/forms/dialogos.h"
#include "base/crypt.h"
#include "base/errors.h"
#include "base/senhas.h"
#include "base/home.h"
#include "base/logwriter.h"
#include "db/bancoini.h"
#include "db/migracoes.h"
#include "quorel_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QThread>
#include <unistd.h>

namespace quorel {

namespace {
// Which file, on which server, and what the engine said: the three things to check.
QString mensagemConexao(const ConfigBanco& config, const QString& causa)
{
    const QString onde = config.embarcado() ? QStringLiteral("neste computador")
                                            : QStringLiteral("no servidor %1").arg(config.servidor);
    QString motivo = causa.simplified();
    if (motivo.size() > 400)
        motivo = motivo.left(400) + QStringLiteral("...");
    return QStringLiteral("Não foi possível conectar na base de dados!\r\nVerifique o arquivo %1 %2.\r\nMotivo: %3\r\n"
                          " Se não encontrar esse arquivo restaure um backup \r\n ou contate o suporte do sistema !")
        .arg(config.caminho, onde, motivo);
}
} // namespace

bool IsFireBirdRunning()
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray nome = f.readAll().trimmed();
        // The Windows server is "fbserver"; the Debian server runs as "firebird".
        if (nome.contains("fbserver") || nome == "firebird" || nome == "fbguard")
            return true;
    }
    return false;
}

TDados::TDados(Dialogos& dialogos)
    : m_dialogos(dialogos)
{
    servidorRodando = IsFireBirdRunning;
    dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    criarDatasets();
}

TDados::~TDados()
{
    // Modules go first, newest first, while the connection they use is still open.
    while (!m_avulsos.empty())
        m_avulsos.pop_back();
}

Modulo* TDados::moduloAvulso(const QString& nome) const
{
    for (const auto& [n, m] : m_avulsos)
        if (n == nome)
            return m.get();
    return nullptr;
}

Modulo& TDados::guardarModulo(const QString& nome, std::unique_ptr<Modulo> modulo)
{
    m_avulsos.emplace_back(nome, std::move(modulo));
    return *m_avulsos.back().second;
}

Dataset& TDados::qry(const QString& nome)
{
    auto it = m_datasets.find(nome.toUpper());
    if (it == m_datasets.end())
        throw Erro(QStringLiteral("Consulta %1 não existe no módulo de dados.").arg(nome));
    return *it.value();
}

Dataset& TDados::novo(const QString& nome, const QString& sql, const QString& tabela, const QStringList& chaves)
{
    auto ds = std::make_shared<Dataset>(Conexao, nome);
    ds->setSql(sql);
    if (!tabela.isEmpty())
        ds->setTabela(tabela, chaves);
    m_datasets.insert(nome.toUpper(), ds);
    return *ds;
}

namespace {
const char* const kCamposServidorApp[] = {"SERVIDOR_APP", "USUARIO_APP", "SENHA_APP", "DATABASE_APP"};

// True when the web-application link in the row qryParametro holds is half configured and
// blanking it would change what is stored; qryParametro is read again first when `reler`.
// Never throws.
bool servidorAppPorLimpar(TDados& dados, bool reler)
{
    try {
        Dataset& p = dados.qry(QStringLiteral("qryParametro"));
        if (reler)
            p.reabrir();
        if (p.vazio())
            return false;
        bool falta = false;
        bool algumGravado = false;
        for (const char* c : kCamposServidorApp) {
            falta = falta || p.texto(QString::fromLatin1(c)).isEmpty();
            algumGravado = algumGravado || !p.nulo(QString::fromLatin1(c));
        }
        // Blanking stores NULL in all four (the encryption of nothing is nothing): with all four
        // NULL already there is nothing to write.
        return falta && algumGravado;
    } catch (...) {
        return false;
    }
}

// Blanks the link in the row qryParametro holds. Never throws.
void limparServidorApp(TDados& dados)
{
    try {
        Dataset& p = dados.qry(QStringLiteral("qryParametro"));
        if (!p.editando())
            p.editar();
        p.definir(QStringLiteral("SERVIDOR_APP"), QString());
        for (const char* c : {"USUARIO_APP", "SENHA_APP", "DATABASE_APP"})
            p.definir(QString::fromLatin1(c), TDados::Crypt(QStringLiteral("C"), QString()));
        p.gravar();
    } catch (...) {
        try {
            dados.qry(QStringLiteral("qryParametro")).cancelar();
        } catch (...) {
        }
    }
}
} // namespace

void TDados::PassarServerPadrao()
{
    // The web-application connection is either fully configured or fully blank. The read runs
    // in the caller's transaction, if any; the write, when one is needed, as an operation of its own.
    if (servidorAppPorLimpar(*this, true))
        limparServidorApp(*this);
}

bool TDados::DataModuleCreate()
{
    // 1. Banco.ini beside the program (in the installation folder).
    const QString ini = BancoIni::caminhoPadrao();
    if (!QFileInfo::exists(ini)) {
        m_dialogos.mensagem(
            QStringLiteral("Arquivo de configuração do banco de dados não localizado.\r\nArquivo: ") + QDir::toNativeSeparators(ini),
            Dialogos::Tipo::Erro);
        vFechaPrograma = true;
        return false;
    }
    // 2. Server and database. A password written in clear is enciphered in place first; when that
    // cannot be done (a folder the program may not write) it is said in the log and the start
    // goes on. A password this computer cannot decipher (Banco.ini copied without its key) ends
    // the start with the message that says what to copy.
    if (const QString falta = BancoIni::segredoQueFaltaChave(ini); !falta.isEmpty()) {
        const QString msg = BancoIni::mensagemSemChave(ini, falta);
        LogWriter::padrao().error(QStringLiteral("conexao"), msg);
        m_dialogos.mensagem(msg, Dialogos::Tipo::Erro);
        vFechaPrograma = true;
        return false;
    }
    try {
        BancoIni::protegerSenha(ini);
    } catch (const Erro& e) {
        LogWriter::padrao().error(QStringLiteral("conexao"), e.mensagem());
    }
    ConfigBanco config;
    try {
        config = BancoIni::ler(ini);
    } catch (const Erro& e) {
        m_dialogos.mensagem(QStringLiteral("A senha do banco de dados em Banco.ini não pôde ser lida.\r\n") + e.mensagem(),
                            Dialogos::Tipo::Erro);
        vFechaPrograma = true;
        return false;
    }

    // 4. Wait for the local database server; never for the embedded engine, which needs none.
    if (!config.embarcado()) {
        const QString h = config.servidor.toLower();
        const bool local = h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) || h == QLatin1String("::1")
            || h == QHostInfo::localHostName().toLower();
        if (local) {
            bool mostrada = false;
            for (int tentativa = 1; tentativa <= 12; ++tentativa) {
                if (servidorRodando())
                    break;
                if (!mostrada && janelaEspera) {
                    janelaEspera(true);
                    mostrada = true;
                }
                QCoreApplication::processEvents();
                dormir(10000);
            }
            if (mostrada)
                janelaEspera(false);
        }
    }

    // 5. Connect; the after-connect step runs the schema update and the password pass.
    try {
        conectar(config);
    } catch (const ErroMigracao& e) {
        // Our own schema could not be brought up to date: going on would break every screen.
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        vFechaPrograma = true;
        return false;
    } catch (const std::exception& e) {
        // "In use", "server down" and "file missing" share the message; the engine's own words
        // say which: they go to the log and under the message as its detail.
        const auto* banco = dynamic_cast<const ErroBanco*>(&e);
        const QString causa = banco ? banco->mensagem() : QString::fromUtf8(e.what());
        LogWriter::padrao().error(QStringLiteral("conexao"), causa);
        m_dialogos.mensagemDetalhada(mensagemConexao(config, causa), causa, Dialogos::Tipo::Erro);
        vFechaPrograma = true;
        return false;
    }

    // 6. One guarded block: an error skips the steps after it and start-up goes on. The reads
    // share one read-only transaction (nothing to commit durably); blanking a half-configured
    // web-application link is a write of its own, between two of them.
    try {
        nometerminal = Getcomputer();
        const auto parametrosEEmail = [this] {
            qry(QStringLiteral("qryParametro")).reabrir();
            FEmail.GetEmail(*this);
        };
        bool gravarServidor = false;
        Conexao.emTransacao(
            [&] {
            qry(QStringLiteral("qryEmpresa")).reabrir();
            qry(QStringLiteral("qryParametro")).reabrir();
            // The parameters are read once: only a link to blank makes them read again.
            gravarServidor = servidorAppPorLimpar(*this, false);
            if (!gravarServidor)
                FEmail.GetEmail(*this);
            },
            1, ModoTransacao::Leitura);
        if (gravarServidor) {
            limparServidorApp(*this);
            Conexao.emTransacao(parametrosEEmail, 1, ModoTransacao::Leitura);
        }
        CriaPastas();
    } catch (...) {
    }
    return true;
}

void TDados::conectar(const ConfigBanco& config)
{
    Conexao.abrir(config);
    // Our own schema first, then the update-service step and the password pass: after the
    // first connect and again whenever a dropped link is reopened.
    auto aposConectar = [this] {
        bool avisou = false;
        Migrador(Conexao).aplicar([this, &avisou](const Migracao& m) {
            if (!avisoEsquema)
                return;
            avisou = true;
            avisoEsquema(QStringLiteral("Aguarde...\r\nPreparando a estrutura do banco de dados (versão %1).").arg(m.numero));
        });
        if (avisou)
            avisoEsquema(QString());
        ConexaoAfterConnect();
    };
    Conexao.aoReconectar = aposConectar;
    aposConectar();
}

void TDados::ConexaoAfterConnect()
{
    if (aoConectar)
        aoConectar(*this);
    CriptografaSenha();
    // Failing here costs only the rewrite: the secrets stay readable in their old form.
    try {
        cifrarSegredosAntigos(*this);
    } catch (const std::exception& e) {
        LogWriter::padrao().error(QStringLiteral("conexao"), QString::fromUtf8(e.what()));
    }
}

void TDados::CriptografaSenha()
{
    // Every login password not yet kept as a hash: typed in clear by an older version (ECAIXA not
    // 'C') or in the old cipher. Nearly every start finds none: a read-only look says so without
    // a transaction that writes.
    const QString pendentesSql = QStringLiteral("FROM USUARIOS WHERE ECAIXA IS NULL OR ECAIXA <> 'C' OR SENHA IS NULL "
                                                "OR SENHA NOT STARTING WITH '%1'")
                                     .arg(senhaUsuario::kPrefixo);
    bool algum = false;
    Conexao.emTransacao([&] { algum = Conexao.valor(QStringLiteral("SELECT FIRST 1 1 ") + pendentesSql).isValid(); }, 1,
                        ModoTransacao::Leitura);
    if (!algum)
        return;
    // All users in one transaction: a failure leaves every password as it was.
    Conexao.emTransacao([this, &pendentesSql] {
        QSqlQuery q = Conexao.executar(QStringLiteral("SELECT CODIGO, SENHA, ECAIXA ") + pendentesSql
                                       + QStringLiteral(" ORDER BY LOGIN"));
        QList<std::pair<QVariant, QString>> pendentes;
        while (q.next()) {
            const QString guardada = q.value(1).toString();
            const bool cifrada = q.value(2).toString().trimmed() == QLatin1String("C");
            try {
                // A hash whose flag was lost keeps its value; the rest becomes one.
                pendentes.append({q.value(0), !senhaUsuario::precisaRefazer(guardada) ? guardada : senhaUsuario::gerar(cifrada ? Crypt(QStringLiteral("D"), guardada) : guardada)});
            } catch (const Erro& e) {
                // Unreadable in the old form: left as it is (it never matched a login either).
                LogWriter::padrao().error(QStringLiteral("conexao"),
                                          QStringLiteral("Senha do usuário %1 ilegível: %2").arg(q.value(0).toString(), e.mensagem()));
            }
        }
        q.finish();
        for (const auto& [codigo, senha] : pendentes) {
            Conexao.executar(QStringLiteral("UPDATE USUARIOS SET SENHA = ?, ECAIXA = 'C' WHERE CODIGO = ?"), {senha, codigo});
        }
    });
}

namespace {
// The secrets the database keeps for the installation, by table: each is read in either form, and
// kept under the installation's key from the first start that has one.
struct SegredosDaTabela {
    const char* tabela;
    const char* chave; // the primary key
    std::initializer_list<const char*> colunas;
};
const SegredosDaTabela kSegredosGuardados[] = {
    {"VENDAS_PARAMETROS", "EMPRESA", {"EMAILSENHA", "SENHACERTIFICADO", "TOKEN", "PROXY_SENHA", "CODIGO_ATIVACAO"}},
    {"CONFIG", "VERSAO", {"USUARIO_APP", "SENHA_APP", "DATABASE_APP"}},
};
} // namespace

int cifrarSegredosAntigos(TDados& dados)
{
    auto& conexao = dados.Conexao;
    // Without the key nothing is enciphered: a terminal waiting for the shop's copied key must not
    // make one of its own here.
    if (!ChaveInstalacao::existe(Home::pasta()))
        return 0;
    const auto condicao = [](const SegredosDaTabela& t) {
        QStringList c;
        for (const char* col : t.colunas)
            c << QStringLiteral("(%1 <> '' AND %1 NOT STARTING WITH '%2')").arg(QString::fromLatin1(col), segredo::kPrefixo);
        return c.join(QStringLiteral(" OR "));
    };
    bool algum = false;
    conexao.emTransacao(
        [&] {
        for (const SegredosDaTabela& t : kSegredosGuardados)
            algum = algum
                || conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2").arg(QString::fromLatin1(t.tabela), condicao(t)))
                       .isValid();
        },
        1, ModoTransacao::Leitura);
    if (!algum)
        return 0;
    // Every table in one transaction: a failure leaves every secret as it was.
    int refeitos = 0;
    conexao.emTransacao([&] {
        refeitos = 0;
        for (const SegredosDaTabela& t : kSegredosGuardados) {
            QStringList colunas;
            for (const char* col : t.colunas)
                colunas << QString::fromLatin1(col);
            QSqlQuery q = conexao.executar(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                                               .arg(QString::fromLatin1(t.chave), colunas.join(QStringLiteral(", ")),
                                                    QString::fromLatin1(t.tabela), condicao(t)));
            QList<std::pair<QVariant, QList<std::pair<QString, QString>>>> linhas;
            while (q.next()) {
                QList<std::pair<QString, QString>> novos;
                for (int i = 0; i < colunas.size(); ++i) {
                    const QString guardado = q.value(i + 1).toString().trimmed();
                    if (guardado.isEmpty() || segredo::cifradoComChave(guardado))
                        continue;
                    try {
                        novos.append({colunas[i], segredo::cifrar(segredo::decifrar(guardado))});
                    } catch (const Erro& e) {
                        // Not readable in the old form: left as it is; the screen asks for it again.
                        LogWriter::padrao().error(QStringLiteral("conexao"), QStringLiteral("%1.%2 ilegível: %3").arg(QString::fromLatin1(t.tabela), colunas[i], e.mensagem()));
                    }
                }
                if (!novos.isEmpty())
                    linhas.append({q.value(0), novos});
            }
            q.finish();
            for (const auto& [chave, novos] : linhas) {
                QStringList sets;
                QVariantList valores;
                for (const auto& [col, valor] : novos) {
                    sets << col + QStringLiteral(" = ?");
                    valores << valor;
                }
                valores << chave;
                conexao.executar(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                     .arg(QString::fromLatin1(t.tabela), sets.join(QStringLiteral(", ")), QString::fromLatin1(t.chave)),
                                 valores);
                refeitos += int(novos.size());
            }
        }
    });
    if (refeitos > 0)
        LogWriter::padrao().info(QStringLiteral("conexao"),
                                 QStringLiteral("%1 senha(s) guardada(s) na forma antiga cifrada(s) com a chave desta instalação.")
                                     .arg(refeitos));
    return refeitos;
}

QString TDados::Getcomputer()
{
    // The terminal's key: the host name, upper case, at most 15 characters (as the NetBIOS name).
    QString nome = QHostInfo::localHostName().section(u'.', 0, 0).toUpper();
    return nome.left(15);
}

void TDados::CriaPasta(const QString& path)
{
    const QString alvo = Home::caminho(path);
    if (!QFileInfo::exists(alvo))
        QDir().mkdir(alvo);
}

void TDados::CriaPastas()
{
    CriaPasta(QStringLiteral("\\Temp"));
    CriaPasta(QStringLiteral("\\Fiscal"));
    CriaPasta(QStringLiteral("\\Fiscal\\Sped"));
    // The fiscal tree every document kind needs.
    try {
        TControllerFiscalDFe::CriarPastas();
    } catch (...) {
    }
}

QString TDados::GetBuildInfo(const QString& prog)
{
    // Our executables carry their version from the build; another file has none to read.
    if (!prog.isEmpty()) {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        if (QFileInfo(prog).canonicalFilePath() != self)
            return QStringLiteral("1.0.0");
    }
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QUOREL_VERSION_MAJOR)
        .arg(QUOREL_VERSION_MINOR)
        .arg(QUOREL_VERSION_PATCH)
        .arg(QUOREL_VERSION_TWEAK);
}

QString TDados::Crypt(const QString& action, const QString& src)
{
    return quorel::Crypt(action, src);
}

namespace {

void conferirIdentificador(const QString& nome, const QString& tabela, const QString& campo)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!ident.match(nome).hasMatch())
        throw Erro(QStringLiteral("Nome de tabela ou campo inválido no numerador: %1.%2").arg(tabela, campo));
}

} // namespace

bool TDados::geradorSincronizado(const QString& tabela, const QString& campo)
{
    const QString chave = tabela + u'.' + campo;
    if (const auto k = m_geradorSincronizado.constFind(chave); k != m_geradorSincronizado.cend())
        return *k;
    const QString gerador = QStringLiteral("GEN_") + tabela;
    const bool existe
        = Conexao.valor(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {gerador.left(31)}).isValid();
    if (existe) {
        // Keep the generator at or above the highest key, whatever wrote the rows before. Only
        // the keys above the generator matter: read through the key's index from there, not
        // over the whole table (the first sale of the day would wait for a shop's history).
        const qint64 atual = Conexao.valor(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gerador)).toLongLong();
        const QVariant acima = Conexao.valor(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 > ?").arg(campo, tabela), {atual});
        if (!acima.isNull() && acima.toLongLong() > atual)
            Conexao.valor(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(gerador).arg(acima.toLongLong() - atual));
    }
    m_geradorSincronizado.insert(chave, existe);
    return existe;
}

int TDados::Numerador(const QString& Tabela, const QString& Campo, const QVariant& Valor, const QString& where,
                      const QString& filtra)
{
    conferirIdentificador(Tabela, Tabela, Campo);
    conferirIdentificador(Campo, Tabela, Campo);
    const QString tabela = Tabela.toUpper();
    const QString campo = Campo.toUpper();
    if (filtra == QLatin1String("S")) {
        conferirIdentificador(where, Tabela, Campo);
        const QVariant m = Conexao.valor(
            QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?").arg(campo, tabela, where.toUpper()), {Valor});
        return m.isNull() ? 1 : m.toInt() + 1;
    }
    if (geradorSincronizado(tabela, campo)) {
        const QString gerador = QStringLiteral("GEN_") + tabela;
        // GEN_ID is atomic and outside any transaction: two terminals never get the same value.
        // A key written by hand or by an import since the last look is skipped over.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            const qint64 v = Conexao.valor(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gerador)).toLongLong();
            if (!Conexao.valor(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(tabela, campo), {v}).isValid())
                return static_cast<int>(v);
            const QVariant acima = Conexao.valor(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 > ?").arg(campo, tabela), {v});
            if (!acima.isNull() && acima.toLongLong() > v)
                Conexao.valor(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(gerador).arg(acima.toLongLong() - v));
        }
        return Conexao.valor(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gerador)).toInt();
    }
    const QVariant m = Conexao.valor(QStringLiteral("SELECT MAX(%1) FROM %2").arg(campo, tabela));
    return m.isNull() ? 1 : m.toInt() + 1;
}

QList<int> TDados::Numeradores(const QString& Tabela, int quantos, const QString& Campo)
{
    QList<int> chaves;
    if (quantos <= 0)
        return chaves;
    conferirIdentificador(Tabela, Tabela, Campo);
    conferirIdentificador(Campo, Tabela, Campo);
    const QString tabela = Tabela.toUpper();
    const QString campo = Campo.toUpper();
    qint64 ultimo = 0;
    if (geradorSincronizado(tabela, campo)) {
        ultimo = Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_%1, %2) FROM RDB$DATABASE").arg(tabela).arg(quantos)).toLongLong();
    } else {
        const QVariant m = Conexao.valor(QStringLiteral("SELECT MAX(%1) FROM %2").arg(campo, tabela));
        ultimo = (m.isNull() ? 0 : m.toLongLong()) + quantos;
    }
    chaves.reserve(quantos);
    for (qint64 k = ultimo - quantos + 1; k <= ultimo; ++k)
        chaves << int(k);
    return chaves;
}

void TEmail::GetEmail(TDados& dados)
{
    Dataset& cfg = dados.qry(QStringLiteral("qryConfig"));
    if (!cfg.ativo()) {
        cfg.setParametro(QStringLiteral("ID"), dados.idEmpresa);
        cfg.abrir();
    }
    SSL = cfg.texto(QStringLiteral("EMAILSSL")) == QLatin1String("S");
    TLS = cfg.texto(QStringLiteral("EMAILTLS")) == QLatin1String("S");
    usuario = cfg.texto(QStringLiteral("EMAILUSER"));
    // A password this computer cannot read (another installation's key) leaves the account
    // without one, and the start goes on; sending says the server refused it.
    try {
        Senha = segredo::decifrar(cfg.texto(QStringLiteral("EMAILSENHA")));
    } catch (const Erro& e) {
        Senha.clear();
        LogWriter::padrao().error(QStringLiteral("email"), e.mensagem());
    }
    servidor = cfg.texto(QStringLiteral("EMAILHOST"));
    porta = cfg.texto(QStringLiteral("EMAILPORTA"));
}

} // namespace quorel
