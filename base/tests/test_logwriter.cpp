/*
 * Runs LogWriter against real files and checks what it leaves on disk. The fixture makes a
 * temporary folder the Home folder before each test body builds its writer, so the logs land in
 * Log under it, and it puts the former Home back afterwards. The tests write through the level
 * methods, then read the files back as lines to check format, tag handling, filtering, rotation
 * and writes from several threads. Small size limits keep most rotation tests short, and their
 * expected counts follow from log lines of fixed length.
 */
#include "base/home.h"
#include "base/logwriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

using namespace quorel;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder.
// TearDown runs before m_dir is destroyed, so Home no longer points at the folder when it is
// removed.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Read before definir replaces it, since Home is shared by the whole process and TearDown
        // needs the old value.
        m_homeAnterior = Home::pasta();
        Home::definir(m_dir.path());
    }
    void TearDown() override { Home::definir(m_homeAnterior); }

    QString log(const QString& nome) const { return m_dir.path() + QStringLiteral("/Log/") + nome; }

    // Returns the file's lines, or an empty list if it cannot be opened, so a missing log counts
    // as zero lines. Text ending in a newline splits into one extra empty item: "a\nb\n" gives
    // three, and dropping the last leaves two.
    static QStringList linhas(const QString& caminho)
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList r = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }

    QTemporaryDir m_dir;
    QString m_homeAnterior;
};

} // namespace

TEST_F(LogWriterTest, FileNameAndLineFormat)
{
    LogWriter w(QStringLiteral("Quorel"));
    w.info(QStringLiteral("update"), QStringLiteral("Versão do Exe - 1.0.0.0"));
    w.warn(QStringLiteral("update"), QStringLiteral("aviso"));
    w.error(QStringLiteral("update"), QStringLiteral("ERRO: falhou"));
    w.debug(QStringLiteral("update"), QStringLiteral("detalhe"));
    const QString arq = log(QStringLiteral("Quorel.00.update.log"));
    EXPECT_EQ(w.arquivo(QStringLiteral("update")), arq);
    EXPECT_EQ(w.pasta(), m_dir.path() + QStringLiteral("/Log/"));
    const QStringList l = linhas(arq);
    // Fatal on a mismatch, because the loop below indexes l[0] to l[3].
    ASSERT_EQ(l.size(), 4);
    // "%0:s [TID %1:10u][%2:-8s] %3:s [%4:s]"
    const QRegularExpression re(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \[TID [ \d]{9}\d\]\[(.{8})\] (.*) \[update\]$)"));
    // Same order as the four calls above. Level names are padded to eight characters, which the
    // pattern captures with their trailing spaces.
    const char* niveis[] = {"INFO    ", "WARNING ", "ERROR   ", "DEBUG   "};
    const char* msgs[] = {"Versão do Exe - 1.0.0.0", "aviso", "ERRO: falhou", "detalhe"};
    for (int i = 0; i < 4; ++i) {
        const auto m = re.match(l[i]);
        ASSERT_TRUE(m.hasMatch()) << l[i].toStdString();
        EXPECT_EQ(m.captured(1), QString::fromUtf8(niveis[i]));
        EXPECT_EQ(m.captured(2), QString::fromUtf8(msgs[i]));
    }
}

TEST_F(LogWriterTest, OneLinePerCallAndTags)
{
    LogWriter w(QStringLiteral("Quorel"));
    // The CRLF pair must become a single " | ", not two, and the lone LF one as well, so that one
    // call stays one line in the file.
    w.info(QStringLiteral("update"), QStringLiteral("Erro\r\nEntre em contato com o suporte!\nfim"));
    w.info(QStringLiteral("log"), QStringLiteral("Imprime comanda 12"));
    // The slash and colon in the tag turn into underscores in the file name; a slash kept as it is
    // would name a subfolder.
    w.info(QStringLiteral("a/b:c"), QStringLiteral("x"));
    const QStringList l = linhas(log(QStringLiteral("Quorel.00.update.log")));
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].contains(QStringLiteral("] Erro | Entre em contato com o suporte! | fim [update]")));
    EXPECT_EQ(linhas(log(QStringLiteral("Quorel.00.log.log"))).size(), 1);
    EXPECT_TRUE(QFile::exists(log(QStringLiteral("Quorel.00.a_b_c.log"))));
}

TEST_F(LogWriterTest, MinimumLevel)
{
    LogWriter w(QStringLiteral("Q"));
    // The minimum is inclusive: the warning itself is written along with the error, while debug
    // and info are dropped.
    w.setNivelMinimo(LogWriter::Nivel::Warning);
    w.debug(QStringLiteral("t"), QStringLiteral("no"));
    w.info(QStringLiteral("t"), QStringLiteral("no"));
    w.warn(QStringLiteral("t"), QStringLiteral("yes"));
    w.error(QStringLiteral("t"), QStringLiteral("yes"));
    EXPECT_EQ(linhas(log(QStringLiteral("Q.00.t.log"))).size(), 2);
}

TEST_F(LogWriterTest, RotatesAbove1000KB)
{
    LogWriter w(QStringLiteral("Quorel"));
    const QString msg(1000, u'x');
    const QString f0 = log(QStringLiteral("Quorel.00.update.log"));
    const QString f1 = log(QStringLiteral("Quorel.01.update.log"));
    int n = 0;
    // The cap of 2000 ends the loop if rotation never happens; about half as many lines are enough
    // to pass the limit.
    while (!QFile::exists(f1) && n < 2000) {
        w.info(QStringLiteral("update"), msg);
        ++n;
    }
    ASSERT_TRUE(QFile::exists(f1)) << "no rotation after " << n << " lines";
    const qint64 limite = 1000 * 1024;
    // Every line here has the same length, so the division gives the exact size of one line,
    // newline included.
    const qint64 tamanhoLinha = QFileInfo(f1).size() / linhas(f1).size();
    // Rotation happens after the line that takes the file above 1000 KB: the rotated file is
    // above the limit by less than one line, and the new current file does not exist yet.
    EXPECT_GT(QFileInfo(f1).size(), limite);
    EXPECT_LE(QFileInfo(f1).size(), limite + tamanhoLinha);
    EXPECT_FALSE(QFile::exists(f0));
    // With lines of 1061 bytes, 965 fit within 1024000 bytes and the 966th goes over, so n is 965
    // + 1.
    EXPECT_EQ(n, limite / tamanhoLinha + 1);
    w.info(QStringLiteral("update"), QStringLiteral("depois"));
    ASSERT_EQ(linhas(f0).size(), 1);
    EXPECT_TRUE(linhas(f0)[0].contains(QStringLiteral("] depois [update]")));
}

TEST_F(LogWriterTest, KeepsAtMostFiveFiles)
{
    LogWriter w(QStringLiteral("Quorel"));
    w.setLimiteKB(1); // rotate after every ~1 KB, to keep the test quick
    const QString msg(300, u'y');
    int seq = 0;
    // The zero-padded sequence number keeps line length constant and lets the check below detect
    // gaps. At 366 bytes a line, the third brings a file to 1098 bytes and rotates it; 200 lines
    // make 66 rotations and leave two lines in 00.
    for (; seq < 200; ++seq)
        w.info(QStringLiteral("update"), QStringLiteral("%1 ").arg(seq, 4, 10, QLatin1Char('0')) + msg);
    const QStringList arquivos = QDir(m_dir.path() + QStringLiteral("/Log")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(arquivos,
              QStringList({QStringLiteral("Quorel.00.update.log"), QStringLiteral("Quorel.01.update.log"),
                           QStringLiteral("Quorel.02.update.log"), QStringLiteral("Quorel.03.update.log"),
                           QStringLiteral("Quorel.04.update.log")}));
    // Newest lines in 00 (or 01 right after a rotation), oldest kept in 04; order is preserved.
    QStringList todas;
    // Higher numbers hold older lines, so going from 04 down to 00 rebuilds the order of writing.
    for (int i = 4; i >= 0; --i)
        todas += linhas(log(QStringLiteral("Quorel.%1.update.log").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_FALSE(todas.isEmpty());
    const QRegularExpression re(QStringLiteral(R"(\] (\d{4}) y)"));
    int anterior = -1;
    for (const QString& l : todas) {
        const int s = re.match(l).captured(1).toInt();
        // The first kept line may have any number, as older ones were dropped; from there each
        // must be the previous plus one. Here the run goes from 186 to 199.
        EXPECT_EQ(s, anterior < 0 ? s : anterior + 1);
        anterior = s;
    }
    EXPECT_EQ(anterior, 199);
    EXPECT_LT(todas.size(), 200); // the oldest were dropped
    // Each rotated file is just above the limit.
    for (int i = 1; i <= 4; ++i)
        EXPECT_GT(QFileInfo(log(QStringLiteral("Quorel.%1.update.log").arg(i, 2, 10, QLatin1Char('0')))).size(), 1024);
}

TEST_F(LogWriterTest, MaxFilesConfigurable)
{
    LogWriter w(QStringLiteral("M"));
    w.setLimiteKB(1);
    // Four lines are exactly 1024 bytes, which is not yet above the limit. Stopping right after a
    // rotation, at 50 lines, would leave no 00 file and the count would be one.
    w.setMaxArquivos(2);
    // lines of 256 bytes: the fifth takes the file above 1 KB; 52 lines end with two in 00
    for (int i = 0; i < 52; ++i)
        w.info(QStringLiteral("t"), QString(200, u'z'));
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/Log")).entryList(QDir::Files).size(), 2);
}

TEST_F(LogWriterTest, ThreadSafe)
{
    LogWriter w(QStringLiteral("T"));
    w.setLimiteKB(64);
    const int nThreads = 8, porThread = 400;
    std::vector<QThread*> threads;
    for (int t = 0; t < nThreads; ++t) {
        // The writer is shared by reference, so it must outlive the threads, while t is copied
        // because the loop variable changes while they run.
        threads.push_back(QThread::create([&w, t] {
            for (int i = 0; i < porThread; ++i)
                w.info(QStringLiteral("mt"), QStringLiteral("thread %1 linha %2 ").arg(t).arg(i) + QString(100, u'm'));
        }));
    }
    for (QThread* th : threads)
        th->start();
    // Waiting for every thread completes the files before they are read, and a QThread must have
    // finished before it is deleted.
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    int total = 0;
    // Anchored at both ends with an exact run of 100 m's, so a line cut short or mixed with
    // another fails to match.
    const QRegularExpression re(QStringLiteral(R"(^\S+ \S+ \[TID [ \d]+\]\[INFO    \] thread \d linha \d+ m{100} \[mt\]$)"));
    for (int i = 0; i < 5; ++i) {
        for (const QString& l : linhas(log(QStringLiteral("T.%1.mt.log").arg(i, 2, 10, QLatin1Char('0'))))) {
            EXPECT_TRUE(re.match(l).hasMatch()) << l.toStdString();
            ++total;
        }
    }
    // 3200 lines of ~180 bytes (~560 KB) with 64 KB files: rotation runs under contention and
    // the oldest lines are dropped; every kept line must be whole (no interleaving).
    EXPECT_GT(total, 0);
    EXPECT_LE(total, nThreads * porThread);
}

TEST_F(LogWriterTest, ThreadSafeNoLoss)
{
    LogWriter w(QStringLiteral("T"));
    const int nThreads = 8, porThread = 250;
    std::vector<QThread*> threads;
    for (int t = 0; t < nThreads; ++t) {
        threads.push_back(QThread::create([&w, t] {
            for (int i = 0; i < porThread; ++i)
                w.info(QStringLiteral("nl"), QStringLiteral("t%1 i%2").arg(t).arg(i));
        }));
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    // 2000 lines of roughly 64 bytes come to about 128 KB, far below the default 1000 KB, so
    // nothing rotates and 00 must hold every line.
    EXPECT_EQ(linhas(log(QStringLiteral("T.00.nl.log"))).size(), nThreads * porThread);
}

TEST_F(LogWriterTest, PadraoUsesHome)
{
    LogWriter& p = LogWriter::padrao();
    // Both calls must return the same object, not two writers with equal settings.
    EXPECT_EQ(&p, &LogWriter::padrao());
    p.info(QStringLiteral("update"), QStringLiteral("padrao"));
    const QString arq = p.arquivo(QStringLiteral("update"));
    EXPECT_TRUE(arq.startsWith(m_dir.path() + QStringLiteral("/Log/")));
    // Module name: the executable's base name.
    EXPECT_TRUE(QFileInfo(arq).fileName().startsWith(QStringLiteral("quorel_base_tests.00.")));
    EXPECT_EQ(linhas(arq).size(), 1);
}

TEST_F(LogWriterTest, UnwritableFolderDoesNotThrow)
{
    QFile bloqueio(m_dir.path() + QStringLiteral("/arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // The folder given here is used in place of the one under Home. Its parent is a regular file,
    // so it cannot be created, whatever rights the user running the test has.
    LogWriter w(QStringLiteral("X"), m_dir.path() + QStringLiteral("/arquivo/sub")); // a file in the way
    EXPECT_NO_THROW(w.info(QStringLiteral("t"), QStringLiteral("m")));
}
