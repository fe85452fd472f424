#pragma once
// Banco.ini names the database: section BD, keys IP and Path (and optionally Usuario/Senha).
// It is only ever read.
#include <QString>

namespace quorel {

struct ConfigBanco {
    QString servidor;      // host name or address; empty = embedded engine
    QString caminho;       // database file on that host
    QString usuario = QStringLiteral("sysdba");
    QString senha = QStringLiteral("plovertix");
    bool embarcado() const { return servidor.isEmpty(); }
    // Text shown to the user and written to logs: "host:path" or just the path.
    QString descricao() const;
};

class BancoIni {
public:
    static QString caminhoPadrao(); // Banco.ini in the installation folder
    // Reads the file. The caller checks that it exists first (the message differs).
    // IP present and empty -> embedded; IP missing -> "localhost"; Path missing -> the default path.
    static ConfigBanco ler(const QString& arquivo);
    static QString caminhoBancoPadrao(); // where a missing Path points
};

} // namespace quorel
