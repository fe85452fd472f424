#pragma once
// Banco.ini names the database: section BD, keys IP and Path (and optionally Usuario/Senha).
// The owner writes it; the program only reads it, except for one thing: a Senha written in clear
// is enciphered in place under the installation's key (base/segredo.h) at the next start
// (protegerSenha), so a copy of the file does not give the database password away. Senha is
// read in either form.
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
    // Enciphers [BD] Senha in place when it is written in clear, under the key beside the file;
    // every other byte of the file stays as it was, and the file is left readable by its owner
    // only. True when it rewrote the file. Throws Erro when it cannot.
    static bool protegerSenha(const QString& arquivo);
};

} // namespace quorel
