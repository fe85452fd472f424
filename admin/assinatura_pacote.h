#pragma once
// The update package's signature. Whoever holds the update host, or the network path to it, can
// publish any file and its digest; only the holder of the release key can sign. The package is
// signed with Ed25519 over its bytes (scripts/assinar-pacote.sh), and the signature is published
// beside it as "<address>.sig": the 64 bytes as they are, or their Base64.
//
// The program checks it against the public keys built into it (chavesDeLiberacao: the project's
// release key; the private key is kept outside the repository). No key is ever read from a file,
// the settings or the environment, which someone who can write the installation's folder could
// change; tests hand keys of their own to the model in code (TModelUpdate::chavesPublicas).
#include <QByteArray>
#include <QList>
#include <QString>

namespace quorel {

// Raw 32-byte Ed25519 public keys.
using ChavesPublicas = QList<QByteArray>;

// The release keys built into this program.
ChavesPublicas chavesDeLiberacao();

// Throws Erro (in Portuguese, saying that nothing was installed) unless `assinatura` is a valid
// signature of the file's bytes under one of `chaves`.
void verificarAssinaturaPacote(const QString& arquivo, const QByteArray& assinatura, const ChavesPublicas& chaves);

} // namespace quorel
