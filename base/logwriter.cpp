/*
 * Builds one formatted line per call and appends it to the current file of its tag, then shifts
 * the tag's numbered files when that file has outgrown the limit. The four level methods go
 * straight to escrever, which formats the line first and then holds m_mutex for the level test,
 * the write and any rotation. The same mutex guards the settings, so a change made by one thread
 * applies from the next line on. The private methods ending in Locked, and rotacionar, expect the
 * caller to hold that mutex.
 */
#include "base/logwriter.h"

#include "base/home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace quorel {
namespace {

// The executable's base name, cached once the application object exists.
QString moduloPadrao()
{
    // Separate from the writer's m_mutex, which is already held when arquivoLocked gets here.
    static QMutex mutex;
    static QString cache;
    QMutexLocker l(&mutex);
    if (!cache.isEmpty())
        return cache;
    if (QCoreApplication::instance()) {
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!nome.isEmpty()) {
            cache = nome;
            return cache;
        }
    }
    // The fallback is not cached, so a call made before the application object exists does not fix
    // this name for the rest of the run.
    return QStringLiteral("Quorel");
}

// An empty path stays empty instead of becoming "/", because pastaLocked takes an empty folder to
// mean the one under Home.
QString comBarra(QString p)
{
    p = QDir::fromNativeSeparators(p);
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString tagParaArquivo(const QString& tag)
{
    // The tag "a/b:c" gives "a_b_c"; an empty tag gives "log". The line itself still shows the tag
    // as it was passed.
    QString t = tag.isEmpty() ? QStringLiteral("log") : tag;
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?' || u == u'"'
            || u == u'<' || u == u'>' || u == u'|')
            c = u'_';
    }
    return t;
}

quint64 idThread()
{
#if defined(Q_OS_LINUX)
    // The kernel's own thread number, the one system tools such as top and ps show.
    return static_cast<quint64>(::gettid());
#else
    return static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThreadId()));
#endif
}

QString umaLinha(const QString& msg)
{
    if (!msg.contains(u'\n') && !msg.contains(u'\r'))
        return msg;
    QString m = msg;
    // The pair goes first: replaced one by one, "a\r\nb" would become "a |  | b" instead of "a |
    // b".
    m.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    m.replace(u'\n', QStringLiteral(" | "));
    m.replace(u'\r', QStringLiteral(" | "));
    return m;
}

} // namespace

LogWriter::LogWriter(QString modulo, QString pasta)
    : m_modulo(std::move(modulo))
    , m_pasta(comBarra(std::move(pasta)))
{
}

LogWriter& LogWriter::padrao()
{
    static LogWriter instancia;
    return instancia;
}

void LogWriter::debug(const QString& tag, const QString& mensagem) { escrever(Nivel::Debug, tag, mensagem); }
void LogWriter::info(const QString& tag, const QString& mensagem) { escrever(Nivel::Info, tag, mensagem); }
void LogWriter::warn(const QString& tag, const QString& mensagem) { escrever(Nivel::Warning, tag, mensagem); }
void LogWriter::error(const QString& tag, const QString& mensagem) { escrever(Nivel::Error, tag, mensagem); }

QString LogWriter::nomeNivel(Nivel nivel)
{
    switch (nivel) {
    case Nivel::Debug:
        return QStringLiteral("DEBUG");
    case Nivel::Info:
        return QStringLiteral("INFO");
    case Nivel::Warning:
        return QStringLiteral("WARNING");
    case Nivel::Error:
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}

void LogWriter::setNivelMinimo(Nivel nivel)
{
    QMutexLocker l(&m_mutex);
    m_nivelMinimo = nivel;
}

void LogWriter::setModulo(const QString& modulo)
{
    QMutexLocker l(&m_mutex);
    m_modulo = modulo;
}

void LogWriter::setPasta(const QString& pasta)
{
    QMutexLocker l(&m_mutex);
    m_pasta = comBarra(pasta);
}

void LogWriter::setLimiteKB(qint64 kb)
{
    QMutexLocker l(&m_mutex);
    // With a limit of 0 the file would rotate after every line.
    m_limiteKB = kb < 1 ? 1 : kb;
}

void LogWriter::setMaxArquivos(int n)
{
    QMutexLocker l(&m_mutex);
    // With 99 files the highest number is 98, so the two digits in the file name suffice. With 1,
    // just file 00 exists.
    m_maxArquivos = n < 1 ? 1 : (n > 99 ? 99 : n);
}

QString LogWriter::pasta() const
{
    QMutexLocker l(&m_mutex);
    return pastaLocked();
}

QString LogWriter::arquivo(const QString& tag, int numero) const
{
    QMutexLocker l(&m_mutex);
    return arquivoLocked(tag, numero);
}

// Reads m_pasta without locking: QMutex is not recursive, so calling pasta() from a method that
// holds the lock would hang.
QString LogWriter::pastaLocked() const
{
    if (!m_pasta.isEmpty())
        return m_pasta;
    return comBarra(Home::caminho(QStringLiteral("Log")));
}

QString LogWriter::arquivoLocked(const QString& tag, int numero) const
{
    // "%s.%2.2d.%s.log"
    const QString modulo = m_modulo.isEmpty() ? moduloPadrao() : m_modulo;
    return pastaLocked() % modulo % u'.' % QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0')) % u'.'
        % tagParaArquivo(tag) % QStringLiteral(".log");
}

void LogWriter::rotacionar(const QString& tag)
{
    // As the original: delete the last of the set, shift the others up by one, 00 -> 01.
    QFile::remove(arquivoLocked(tag, m_maxArquivos - 1));
    // From the highest number down, since QFile::rename does not overwrite: with 5 files, 03 moves
    // to the 04 just deleted, then 02 to 03, then 01 to 02, which leaves 01 free for the current
    // file.
    for (int i = m_maxArquivos - 2; i >= 1; --i) {
        const QString de = arquivoLocked(tag, i);
        if (QFile::exists(de))
            QFile::rename(de, arquivoLocked(tag, i + 1));
    }
    if (m_maxArquivos > 1)
        QFile::rename(arquivoLocked(tag, 0), arquivoLocked(tag, 1));
    else
        QFile::remove(arquivoLocked(tag, 0));
}

void LogWriter::escrever(Nivel nivel, const QString& tag, const QString& mensagem)
{
    // The line is built outside the lock; only the file work is serialised.
    const QString nomeNv = nomeNivel(nivel);
    const QString linha = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"))
        % QStringLiteral(" [TID ") % QStringLiteral("%1").arg(idThread(), 10) % QStringLiteral("][")
        % nomeNv.leftJustified(8) % QStringLiteral("] ") % umaLinha(mensagem) % QStringLiteral(" [") % tag
        % QStringLiteral("]\n");
    const QByteArray bytes = linha.toUtf8();

    QMutexLocker l(&m_mutex);
    // Tested under the lock because setNivelMinimo may run in another thread.
    if (nivel < m_nivelMinimo)
        return;
    const QString pasta = pastaLocked();
    QDir().mkpath(pasta);
    const QString nome = arquivoLocked(tag, 0);
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Reported once per writer, so that an unwritable folder does not produce a warning for
        // each line.
        if (!m_avisou) {
            m_avisou = true;
            qWarning("LogWriter: não foi possível abrir %s: %s", qPrintable(nome), qPrintable(f.errorString()));
        }
        return;
    }
    f.write(bytes);
    // The size includes the line just written, so a file can pass the limit by up to one line: at
    // 1000 KB it rotates once it holds more than 1,024,000 bytes.
    const qint64 tamanho = f.size();
    f.close();
    if (tamanho > m_limiteKB * 1024)
        rotacionar(tag);
}

} // namespace quorel
