#pragma once
// Secrets this installation stores (the certificate's password, the CSC token, the e-mail, proxy
// and web-application credentials, the SAT activation code, the database password in Banco.ini)
// enciphered under a key of this installation, so that a copied database or backup, with any copy
// of the program, does not give them away.
//
// The key: 32 random bytes in the file "Quorel.chave" beside Banco.ini (the home folder), readable
// by the program's user only (0600), created on the first run. A second terminal of the same shop
// gets a copy of that file, deliberately (README); a backup of the database does not carry it.
//
// Cipher text: "$QC1$" + the key's id (8 hexadecimal digits of its SHA-256) + "$" + Base64 of
// nonce (12 bytes) + AES-256-GCM of the UTF-8 text + tag (16 bytes); the prefix and id are
// authenticated too. Any text round-trips. A plain text of n characters takes at most
// kTamanhoCifradoBase + 4 n characters (tamanhoCifrado).
//
// Reading keeps every value stored before: a value without the prefix is the old stored-credential
// cipher (base/crypt.h) and is read with it, with its own errors. A value of the new form whose
// key is not here (no file, or another installation's) throws ErroChaveInstalacao saying so; a
// damaged or altered one throws Erro.
#include "base/errors.h"

#include <QByteArray>
#include <QString>

namespace quorel {

// The installation's key is missing, unreadable or not the one a secret was written under.
class ErroChaveInstalacao : public Erro {
public:
    using Erro::Erro;
};

class ChaveInstalacao {
public:
    static constexpr qsizetype kBytes = 32;
    static QString nomeArquivo() { return QStringLiteral("Quorel.chave"); }
    static QString arquivoNaPasta(const QString& pasta);

    // The key of the folder's file; created (random, mode 0600) when there is none. Two processes
    // creating it at once end with the same key. Throws ErroChaveInstalacao.
    static ChaveInstalacao daPasta(const QString& pasta);
    // True when the folder has a key file (never created here).
    static bool existe(const QString& pasta);

    const QByteArray& bytes() const { return m_bytes; }
    // 8 hexadecimal digits naming the key in cipher texts and messages (never the key itself).
    QString id() const { return m_id; }

private:
    explicit ChaveInstalacao(QByteArray bytes);
    QByteArray m_bytes;
    QString m_id;
};

namespace segredo {

inline constexpr QLatin1StringView kPrefixo("$QC1$");
// Prefix, id and separator (14) plus the nonce and tag's share of Base64 (40).
inline constexpr int kTamanhoCifradoBase = 54;

// Longest cipher text of a plain text of `caracteres` characters, and the longest plain text a
// column of `largura` characters holds (0 when none).
constexpr int tamanhoCifrado(int caracteres) { return kTamanhoCifradoBase + 4 * caracteres; }
constexpr int maximoEmColuna(int largura) { return largura > kTamanhoCifradoBase ? (largura - kTamanhoCifradoBase) / 4 : 0; }

bool cifradoComChave(const QString& guardado);

// Enciphers under the key of `pasta` (the home folder when empty), creating it when needed. The
// empty text stays empty.
QString cifrar(const QString& claro, const QString& pasta = {});
// Reads a stored secret: the new form under the key of `pasta` (the home folder when empty), the
// old cipher otherwise. The empty text stays empty.
QString decifrar(const QString& guardado, const QString& pasta = {});

} // namespace segredo

} // namespace quorel
