#pragma once
// Banco.ini names the database: section BD, keys IP and Path (and optionally Usuario/Senha).
// The owner writes it; the program only reads it, except for one thing: a password written in
// clear ([BD] Senha, [Atualizacao] Senha and PacoteSenha), or in the old cipher (the two update
// passwords), is enciphered in place under the installation's key (base/segredo.h) at the next
// start (protegerSenha), so a copy of the file does not give it away. Each is read in any form.
#include <QString>

namespace quorel {

struct ConfigBanco {
    QString servidor; // host name or address; empty = embedded engine
    QString caminho; // database file on that host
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
    // Nothing is done, and no key made, while the file holds a password under a key this folder
    // does not have (segredoQueFaltaChave).
    static bool protegerSenha(const QString& arquivo);
    // "[section] key" of the first password of the file written under an installation key when
    // the folder has no key file; empty otherwise.
    static QString segredoQueFaltaChave(const QString& arquivo);
    // What to tell the user then: which password, and the full path where the copied key goes.
    static QString mensagemSemChave(const QString& arquivo, const QString& segredo);
};

} // namespace quorel
