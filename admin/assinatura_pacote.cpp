/*
 * Checks that a downloaded update package was signed by the holder of a known Ed25519 key.
 * verificarAssinaturaPacote brings the published signature to its 64 raw bytes, opens the package
 * and tries each key in turn; the first match returns, and running out of keys throws. The helpers
 * report failure through an empty array or false, and only the entry point turns that into an Erro
 * for the operator.
 */
#include "admin/assinatura_pacote.h"

#include "base/errors.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace quorel {

namespace {

struct FechaChave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FechaContexto {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

constexpr qsizetype kTamanhoAssinatura = 64;
constexpr qsizetype kTamanhoChave = 32;

// The signature as published: 64 raw bytes, or their Base64 (a line of text).
QByteArray assinaturaPublicada(const QByteArray& publicada)
{
    // Length alone decides the form, and it is tested before trimming, since raw signature bytes
    // may happen to look like white space. The Base64 of 64 bytes takes 88 characters, so the two
    // forms cannot be confused.
    if (publicada.size() == kTamanhoAssinatura)
        return publicada;
    const auto b64 = QByteArray::fromBase64Encoding(publicada.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return b64 && b64.decoded.size() == kTamanhoAssinatura ? b64.decoded : QByteArray();
}

bool confere(const uchar* dados, qint64 tamanho, const QByteArray& assinatura, const QByteArray& chave)
{
    // EVP_Ed25519 keys have a fixed size; a key of another length counts as no match, and the
    // caller goes on to the next one.
    if (chave.size() != kTamanhoChave)
        return false;
    std::unique_ptr<EVP_PKEY, FechaChave> k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                                        reinterpret_cast<const uchar*>(chave.constData()),
                                                                        size_t(chave.size())));
    std::unique_ptr<EVP_MD_CTX, FechaContexto> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 hashes internally. OpenSSL answers 1 for a
    // match, while 0 and negative values both mean failure, hence the comparison with 1.
    return k && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar*>(assinatura.constData()), size_t(assinatura.size()), dados,
                            size_t(tamanho))
        == 1;
}

} // namespace

ChavesPublicas chavesDeLiberacao()
{
    // The project's release key (Ed25519). Its private half never enters the repository.
    return {QByteArray::fromBase64("F1CjX4AUpQkXIcvbjgVeBljPeKJVXRlkM1YtHcd+O/s=")};
}

void verificarAssinaturaPacote(const QString& arquivo, const QByteArray& assinatura, const ChavesPublicas& chaves)
{
    if (assinatura.isEmpty())
        throw Erro(QStringLiteral("O pacote de atualização não tem assinatura publicada: nada foi instalado."));
    const QByteArray bruta = assinaturaPublicada(assinatura);
    if (bruta.isEmpty())
        throw Erro(QStringLiteral("A assinatura publicada do pacote de atualização é ilegível: nada foi instalado."));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    // Ed25519 signs the whole message at once: the package is read through a mapping, not copied.
    const qint64 tamanho = f.size();
    QByteArray lido;
    const uchar* dados = tamanho > 0 ? f.map(0, tamanho) : nullptr;
    if (!dados && tamanho > 0) {
        lido = f.readAll();
        dados = reinterpret_cast<const uchar*>(lido.constData());
    }
    // An empty file has no mapping, so it is verified as zero bytes behind a valid pointer.
    static const uchar vazio = 0;
    for (const QByteArray& chave : chaves) {
        if (confere(dados ? dados : &vazio, tamanho, bruta, chave))
            return;
    }
    throw Erro(QStringLiteral("A assinatura do pacote de atualização não confere com a chave do Quorel: o pacote pode ter sido "
                              "alterado ou publicado por outra pessoa. Nada foi instalado."));
}

} // namespace quorel
