/*
 * Stores secrets in two ways: passwords the program must read back are encrypted with AES-256-GCM
 * under a random key kept in a file of the installation, and user passwords are kept as salted
 * PBKDF2 digests that can just be compared. The encrypting side gets its key from
 * ChaveInstalacao::daPasta, which creates the file when it is missing and caches what it read in a
 * process-wide table behind a mutex. Each stored text starts with a prefix that tells its format,
 * and texts without it go through the older Crypt. An encrypted text also names its key, so a
 * password brought from another computer gives an error saying which key file is needed.
 */
#include "base/segredo.h"
#include "base/senhas.h"

#include "base/crypt.h"
#include "base/home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorel {

namespace {

// First line of the key file; lerArquivoChave refuses a file that starts with anything else.
constexpr QLatin1StringView kCabecalho("QUOREL-CHAVE-1");
// Sizes in bytes. An encrypted body is nonce, cipher text and tag in that order, so it has at
// least 28 bytes.
constexpr int kNonce = 12;
constexpr int kTag = 16;

QString pastaOuHome(const QString& pasta)
{
    return pasta.isEmpty() ? Home::pasta() : pasta;
}

// The first 4 bytes of the SHA-256, as 8 upper-case hex digits. Stored texts and error messages
// carry this in place of the key, and decifrar counts on exactly 8 digits.
QString idDe(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(4).toHex().toUpper());
}

// Call it before any other system call, which could replace errno.
QString textoErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The key as the file holds it: a header line and the key in Base64.
QByteArray conteudoDoArquivo(const QByteArray& chave)
{
    return QByteArray(kCabecalho.data(), kCabecalho.size()) + '\n' + chave.toBase64() + '\n';
}

QByteArray lerArquivoChave(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroChaveInstalacao(QStringLiteral("Não foi possível ler a chave desta instalação (%1): %2").arg(arquivo, f.errorString()));
    // A key file is two short lines, so 4096 bytes are ample and a wrong, huge file is not loaded
    // whole.
    const QList<QByteArray> linhas = f.read(4096).split('\n');
    // Trimming lets a copy with "\r\n" line ends pass. When the header does not match, the empty
    // result counts as decoded without error, and it is the size test below that refuses it.
    const auto chave = linhas.size() >= 2 && linhas[0].trimmed() == QByteArrayView(kCabecalho.data(), kCabecalho.size())
        ? QByteArray::fromBase64Encoding(linhas[1].trimmed(), QByteArray::AbortOnBase64DecodingErrors)
        : QByteArray::FromBase64Result {};
    if (!chave || chave.decoded.size() != ChaveInstalacao::kBytes)
        throw ErroChaveInstalacao(QStringLiteral("O arquivo de chave desta instalação está danificado: %1. Copie-o de novo do "
                                                 "terminal onde as senhas foram gravadas.")
                                      .arg(arquivo));
    // Only the program's user may read it; a copy made with wider rights is closed again.
    struct stat st { };
    // Mode 0644 leaves 044 under the mask, so the file is set to 0600; mode 0600 leaves 0 and is
    // not touched.
    if (::stat(QFile::encodeName(arquivo).constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(QFile::encodeName(arquivo).constData(), 0600);
    return *chave;
}

// Writes a new random key to a file of its own and links it to the final name: the name appears
// whole or not at all, and of two processes creating it, the second finds the first's.
void criarArquivoChave(const QString& pasta, const QString& arquivo)
{
    QByteArray chave(ChaveInstalacao::kBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), int(chave.size())) != 1)
        throw ErroChaveInstalacao(QStringLiteral("Não foi possível gerar a chave desta instalação."));
    if (!QDir().mkpath(pasta))
        throw ErroChaveInstalacao(QStringLiteral("Não foi possível criar a pasta %1 para a chave desta instalação.").arg(pasta));
    // In the same folder as the final file, because a hard link cannot cross file systems. Process
    // id and random number keep two creators from picking the same name.
    const QByteArray temporario = QFile::encodeName(QStringLiteral("%1/.%2.%3.%4")
                                                        .arg(pasta, ChaveInstalacao::nomeArquivo())
                                                        .arg(::getpid())
                                                        .arg(QRandomGenerator::global()->generate()));
    // O_EXCL refuses a name that already exists, and the mode given here keeps the key from other
    // users from the moment the file is created.
    const int fd = ::open(temporario.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ErroChaveInstalacao(QStringLiteral("Não foi possível gravar a chave desta instalação em %1: %2").arg(pasta, textoErrno()));
    const QByteArray conteudo = conteudoDoArquivo(chave);
    // A partial write counts as a failure. The contents are synced before the link, so the final
    // name cannot survive a power cut pointing at a key that was not written.
    const bool gravou = ::write(fd, conteudo.constData(), size_t(conteudo.size())) == conteudo.size() && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray destino = QFile::encodeName(arquivo);
    // link() fails where rename() would replace the file, so an existing key is not overwritten.
    // EEXIST counts as success: the other process's key stands and this one is dropped, which is
    // why the caller reads the key back from the file.
    const bool ligou = gravou && (::link(temporario.constData(), destino.constData()) == 0 || errno == EEXIST);
    // Copied now because unlink may change errno.
    const QString motivo = textoErrno();
    ::unlink(temporario.constData());
    if (!ligou)
        throw ErroChaveInstalacao(QStringLiteral("Não foi possível gravar a chave desta instalação em %1: %2").arg(arquivo, motivo));
    // The name itself reaches the disk before any secret is written under the key.
    const int dir = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Keys already read, by file, with the file's change time: a key copied over the file is seen.
struct CacheChaves {
    // daPasta holds it from the look at the file to the insertion, so two threads of this process
    // do not both create or read the key.
    QMutex trava;
    struct Item {
        QByteArray bytes;
        qint64 mudanca = 0;
        qint64 tamanho = 0;
    };
    QHash<QString, Item> itens;
};

CacheChaves& cache()
{
    static CacheChaves c;
    return c;
}

// Frees the cipher context on each way out, including the throws.
struct FechaCifra {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cifra = std::unique_ptr<EVP_CIPHER_CTX, FechaCifra>;

// Prefix, key id and '$'. Besides opening the stored text, these bytes enter the GCM tag as
// additional data, so changing them makes decryption fail.
QByteArray cabecalhoCifrado(const ChaveInstalacao& chave)
{
    return QByteArray(segredo::kPrefixo.data(), segredo::kPrefixo.size()) + chave.id().toLatin1() + '$';
}

} // namespace

// The id is computed from the member, as the parameter has been moved from by then; m_bytes
// therefore has to be declared before m_id.
ChaveInstalacao::ChaveInstalacao(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_id(idDe(m_bytes))
{
}

QString ChaveInstalacao::arquivoNaPasta(const QString& pasta)
{
    return QDir(pastaOuHome(pasta)).filePath(nomeArquivo());
}

bool ChaveInstalacao::existe(const QString& pasta)
{
    return QFileInfo::exists(arquivoNaPasta(pasta));
}

ChaveInstalacao ChaveInstalacao::daPasta(const QString& pastaDada)
{
    // Absolute, so that the cache entry does not depend on how the folder was written.
    const QString pasta = QDir(pastaOuHome(pastaDada)).absolutePath();
    const QString arquivo = arquivoNaPasta(pasta);
    CacheChaves& c = cache();
    QMutexLocker trava(&c.trava);
    QFileInfo info(arquivo);
    if (!info.exists()) {
        criarArquivoChave(pasta, arquivo);
        // QFileInfo caches what it read, and would go on saying that the file is missing.
        info.refresh();
    }
    // The time of the last status change, not of the contents: a copy that keeps the old
    // modification time still alters this one.
    const qint64 mudanca = info.metadataChangeTime().toMSecsSinceEpoch();
    const auto it = c.itens.constFind(arquivo);
    if (it != c.itens.cend() && it->mudanca == mudanca && it->tamanho == info.size())
        return ChaveInstalacao(it->bytes);
    const QByteArray bytes = lerArquivoChave(arquivo);
    // The time was taken before the read. If lerArquivoChave corrected the file's mode, the change
    // time has moved on and the next call reads the file once more.
    c.itens.insert(arquivo, {bytes, mudanca, info.size()});
    return ChaveInstalacao(bytes);
}

namespace segredo {

bool cifradoComChave(const QString& guardado)
{
    return guardado.startsWith(kPrefixo);
}

QString cifrar(const QString& claro, const QString& pasta)
{
    // No password stays an empty text, and no key file is created for it.
    if (claro.isEmpty())
        return {};
    const ChaveInstalacao chave = ChaveInstalacao::daPasta(pasta);
    const QByteArray cabecalho = cabecalhoCifrado(chave);
    const QByteArray texto = claro.toUtf8();
    // A 5-byte password takes 12 + 5 + 16 = 33 bytes, which Base64 turns into 44 characters after
    // the header.
    QByteArray corpo(kNonce + texto.size() + kTag, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(corpo.data());
    if (RAND_bytes(nonce, kNonce) != 1)
        throw Erro(QStringLiteral("Não foi possível cifrar a senha: gerador aleatório indisponível."));
    Cifra ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int fim = 0;
    // The order matters: the cipher is chosen first so that the nonce length can be set before key
    // and nonce are given. An update with a null output adds the header as authenticated data, the
    // next one encrypts the text, and the tag can be read once the final step is done.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.bytes().constData()), nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(cabecalho.constData()), int(cabecalho.size())) == 1
        && EVP_EncryptUpdate(ctx.get(), nonce + kNonce, &n, reinterpret_cast<const unsigned char*>(texto.constData()), int(texto.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), nonce + kNonce + n, &fim) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, nonce + kNonce + texto.size()) == 1;
    if (!ok)
        throw Erro(QStringLiteral("Não foi possível cifrar a senha."));
    return QString::fromLatin1(cabecalho + corpo.toBase64());
}

QString decifrar(const QString& guardado, const QString& pasta)
{
    if (guardado.isEmpty())
        return {};
    if (!cifradoComChave(guardado))
        return Crypt(QStringLiteral("D"), guardado);
    const QString id = guardado.mid(kPrefixo.size(), 8);
    // After the prefix come 8 id digits and a '$', so 9 more characters are the minimum; this is
    // also what makes the index within range.
    if (guardado.size() < kPrefixo.size() + 9 || guardado[kPrefixo.size() + 8] != u'$')
        throw Erro(QStringLiteral("A senha gravada está danificada e não pode ser lida."));
    // Checked before daPasta, which would create a new key here, one that could not open this
    // password.
    if (!ChaveInstalacao::existe(pasta))
        throw ErroChaveInstalacao(QStringLiteral("Esta senha foi gravada com a chave de instalação %1, e este computador não tem o "
                                                 "arquivo de chave (%2). Copie o arquivo %3 do terminal onde ela foi gravada, ou "
                                                 "informe a senha novamente.")
                                      .arg(id, ChaveInstalacao::arquivoNaPasta(pasta), ChaveInstalacao::nomeArquivo()));
    const ChaveInstalacao chave = ChaveInstalacao::daPasta(pasta);
    // Without this comparison a foreign key would end in the general "damaged" error of a failed
    // tag, and the user would not learn which file to copy.
    if (chave.id() != id)
        throw ErroChaveInstalacao(QStringLiteral("Esta senha foi gravada com a chave de instalação %1, e este computador tem a chave "
                                                 "%2. Copie o arquivo %3 do terminal onde ela foi gravada, ou informe a senha "
                                                 "novamente.")
                                      .arg(id, chave.id(), ChaveInstalacao::nomeArquivo()));
    // Equal to the start of the stored text, since prefix, id and '$' have been checked; its
    // length is where the Base64 begins.
    const QByteArray cabecalho = cabecalhoCifrado(chave);
    const auto corpo = QByteArray::fromBase64Encoding(guardado.mid(cabecalho.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!corpo || corpo.decoded.size() < kNonce + kTag)
        throw Erro(QStringLiteral("A senha gravada está danificada e não pode ser lida."));
    const auto* nonce = reinterpret_cast<const unsigned char*>(corpo.decoded.constData());
    const int tamanho = int(corpo.decoded.size()) - kNonce - kTag;
    QByteArray texto(tamanho, Qt::Uninitialized);
    QByteArray tag = corpo.decoded.right(kTag);
    Cifra ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int fim = 0;
    // The tag has to be set before the final step, which compares it. Until that step succeeds the
    // decrypted bytes are unverified, so texto is used after the test of ok.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.bytes().constData()), nonce) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(cabecalho.constData()), int(cabecalho.size())) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(texto.data()), &n, nonce + kNonce, tamanho) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(texto.data()) + n, &fim) == 1;
    if (!ok)
        throw Erro(QStringLiteral("A senha gravada está danificada ou foi alterada e não pode ser lida."));
    return QString::fromUtf8(texto);
}

// For values that may be encrypted or plain. Errors in a text with the current prefix reach the
// caller; a text in neither encrypted form is returned as it came.
QString decifrarDigitado(const QString& guardado, const QString& pasta)
{
    if (cifradoComChave(guardado))
        return decifrar(guardado, pasta);
    // "80" and at least one pair of upper-case hex digits: "80A1" fits, while "80", "80A" and
    // "80a1" do not. Plain text can have this shape too, so when Crypt refuses it the text is
    // returned unchanged.
    static const QRegularExpression formaAntiga(QStringLiteral("^80([0-9A-F]{2})+$"));
    if (formaAntiga.match(guardado).hasMatch()) {
        try {
            return Crypt(QStringLiteral("D"), guardado);
        } catch (const Erro&) {
        }
    }
    return guardado;
}

} // namespace segredo

namespace senhaUsuario {

namespace {
// The iteration count is written into each stored text and read back from there, so another value
// here affects new passwords and leaves the old ones valid. The digest size is not stored:
// changing it would make confere refuse the existing ones.
constexpr int kIteracoes = 60000;
constexpr int kSal = 16;
constexpr int kResumo = 32;

QByteArray derivar(const QString& senha, const QByteArray& sal, int iteracoes)
{
    const QByteArray texto = senha.toUtf8();
    QByteArray r(kResumo, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(texto.constData(), int(texto.size()), reinterpret_cast<const unsigned char*>(sal.constData()),
                          int(sal.size()), iteracoes, EVP_sha256(), kResumo, reinterpret_cast<unsigned char*>(r.data()))
        != 1)
        throw Erro(QStringLiteral("Não foi possível calcular o resumo da senha."));
    return r;
}
} // namespace

QString gerar(const QString& senha)
{
    QByteArray sal(kSal, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kSal) != 1)
        throw Erro(QStringLiteral("Não foi possível gravar a senha: gerador aleatório indisponível."));
    // Base64 contains no '$', so confere can split at it: count, 24 characters of salt, 44 of
    // digest. The fresh salt makes two users with the same password get different texts.
    return QStringLiteral("%1%2$%3$%4")
        .arg(kPrefixo)
        .arg(kIteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(derivar(senha, sal, kIteracoes).toBase64()));
}

// True for an empty text as well. confere chooses its branch with this same test, so the two
// cannot disagree about which format a text has.
bool precisaRefazer(const QString& guardada)
{
    return !guardada.startsWith(kPrefixo);
}

bool confere(const QString& digitada, const QString& guardada)
{
    if (precisaRefazer(guardada)) {
        // The old cipher, compared cipher text to cipher text as before; a text it cannot take
        // (codes 0 and 255 up) never matches.
        try {
            return Crypt(QStringLiteral("C"), digitada) == guardada && Crypt(QStringLiteral("D"), guardada) == digitada;
        } catch (const Erro&) {
            return false;
        }
    }
    const QStringList partes = guardada.mid(kPrefixo.size()).split(u'$');
    bool ok = false;
    const int iteracoes = partes.value(0).toInt(&ok);
    // Tested before the parts are indexed. The upper bound keeps a damaged count from holding the
    // program in the derivation for a very long time.
    if (partes.size() != 3 || !ok || iteracoes < 1 || iteracoes > 10000000)
        return false;
    const auto sal = QByteArray::fromBase64Encoding(partes[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto resumo = QByteArray::fromBase64Encoding(partes[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The comparison below reads kResumo bytes from both sides, so a digest of another length has
    // to stop here.
    if (!sal || !resumo || resumo.decoded.size() != kResumo)
        return false;
    const QByteArray calculado = derivar(digitada, sal.decoded, iteracoes);
    // Takes the same time wherever the first difference lies, which an ordinary comparison does
    // not.
    return CRYPTO_memcmp(calculado.constData(), resumo.decoded.constData(), kResumo) == 0;
}

} // namespace senhaUsuario

} // namespace quorel
