#pragma once
// quorel::LogWriter — the tagged log writer (rotating files per tag).
//
// Files: one per tag in the home folder's "Log" subfolder (Home::caminho("Log")), named by the
// original's pattern "%s.%2.2d.%s.log": module name, two-digit file number, tag:
//   Log/Quorel.00.update.log   the current file of tag "update"
//   Log/Quorel.01.update.log   the previous one ... Log/Quorel.04.update.log the oldest.
// The module name is the executable's base name (set by the constructor or setModulo).
// A tag with characters not allowed in file names has them replaced by '_'.
//
// Lines (UTF-8, "\n"-terminated), pattern "%0:s [TID %1:10u][%2:-8s] %3:s [%4:s]":
//   2024-05-01 13:45:12:345 [TID      12345][INFO    ] Versão do Exe - 1.0.0.0 [update]
// time stamp in local time "yyyy-MM-dd hh:mm:ss:zzz", the OS thread id right-aligned in 10,
// the level (DEBUG, INFO, WARNING, ERROR) left-aligned in 8, the message, the tag.
// One line per call: line breaks inside the message ("\r\n", "\n", "\r") become " | ".
//
// Rotation (as the original): after a line is written, when the current file (number 00) is
// larger than limiteKB * 1024 bytes (1000 KB by default), the oldest kept file (number
// maxArquivos-1 = 04) is deleted, 03->04, 02->03, 01->02, 00->01, and the next line starts a
// new 00. At most maxArquivos (5) files per tag exist.
//
// Thread safety: every call takes one mutex and writes synchronously (open in append mode,
// write, close). The original queued lines to a background thread; synchronous writes are
// simpler, keep the order of lines and lose nothing when the program dies. Logging never
// throws: a folder or file that cannot be written makes the call a no-op (reported once
// through qWarning).
#include <QMutex>
#include <QString>

namespace quorel {

class LogWriter {
public:
    enum class Nivel {
        Debug = 0,
        Info = 1,
        Warning = 2,
        Error = 3
    };

    // modulo empty: the executable's base name ("Quorel" when there is no application object).
    // pasta empty: Home::caminho("Log"), resolved at each write (so Home::definir takes effect).
    explicit LogWriter(QString modulo = {}, QString pasta = {});
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // The program's shared instance.
    static LogWriter& padrao();

    void debug(const QString& tag, const QString& mensagem);
    void info(const QString& tag, const QString& mensagem);
    void warn(const QString& tag, const QString& mensagem);
    void error(const QString& tag, const QString& mensagem);
    void escrever(Nivel nivel, const QString& tag, const QString& mensagem);

    // Lines below this level are skipped (default: Debug, everything is written).
    void setNivelMinimo(Nivel nivel);
    void setModulo(const QString& modulo);
    void setPasta(const QString& pasta); // empty: Home::caminho("Log")
    void setLimiteKB(qint64 kb); // default 1000
    void setMaxArquivos(int n); // default 5 (minimum 1)

    // Folder with a trailing '/', and the path of file 'numero' (0 = current) of a tag.
    QString pasta() const;
    QString arquivo(const QString& tag, int numero = 0) const;

    static QString nomeNivel(Nivel nivel);

private:
    QString pastaLocked() const;
    QString arquivoLocked(const QString& tag, int numero) const;
    void rotacionar(const QString& tag);

    mutable QMutex m_mutex;
    QString m_modulo;
    QString m_pasta;
    Nivel m_nivelMinimo = Nivel::Debug;
    qint64 m_limiteKB = 1000;
    int m_maxArquivos = 5;
    bool m_avisou = false;
};

} // namespace quorel
