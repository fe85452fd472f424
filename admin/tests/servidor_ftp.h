#pragma once
// What the updater's tests share: a loopback FTP host (Debian's pyftpdlib, servidor_ftp.py) that
// serves a folder read-only to one account on a free port, packages built in memory and signed
// with a key made for the test, and files written with a chosen modification time.
#include "testsupport/fontes.h"
#include "testsupport/espera.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace quorel::teste {

using EntradasPacote = QList<std::pair<QByteArray, QByteArray>>;

// A ZIP of `entradas` (name, bytes), built in `pasta` and returned as bytes; `modos` gives an
// entry the Unix mode an archiver on such a system records (0755 for a program).
inline QByteArray zipEmMemoria(const EntradasPacote& entradas, const QString& pasta,
                               const QHash<QByteArray, quint32>& modos = {})
{
    const QString caminho = pasta + QStringLiteral("/montagem.zip");
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z)
        return {};
    for (const auto& [nome, dados] : entradas) {
        auto* copia = static_cast<char*>(std::malloc(std::size_t(dados.size()) + 1));
        std::memcpy(copia, dados.constData(), std::size_t(dados.size()));
        zip_source_t* s = zip_source_buffer(z, copia, zip_uint64_t(dados.size()), 1);
        const zip_int64_t indice = zip_file_add(z, nome.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice >= 0 && modos.contains(nome))
            zip_file_set_external_attributes(z, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(0100000 | modos.value(nome)) << 16);
    }
    zip_close(z);
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    f.close();
    QFile::remove(caminho);
    return b;
}

inline void gravarArquivoDatado(const QString& caminho, const QByteArray& bytes, const QDateTime& data = {})
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    // The buffered bytes must reach the file first: flushing them later (on close) would stamp
    // the file with the current time again and undo the date set here.
    ASSERT_TRUE(f.flush());
    if (data.isValid()) {
        ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
    }
}

// An Ed25519 key pair made inside the test: the release key's private half is never in the
// repository, so tests sign with their own and hand its public half to the updater.
struct ChaveAssinaturaTeste {
    EVP_PKEY* chave = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ChaveAssinaturaTeste() = default;
    ChaveAssinaturaTeste(const ChaveAssinaturaTeste&) = delete;
    ChaveAssinaturaTeste& operator=(const ChaveAssinaturaTeste&) = delete;
    ~ChaveAssinaturaTeste() { EVP_PKEY_free(chave); }
    QByteArray publica() const
    {
        QByteArray r(32, Qt::Uninitialized);
        size_t n = size_t(r.size());
        EVP_PKEY_get_raw_public_key(chave, reinterpret_cast<unsigned char*>(r.data()), &n);
        return r;
    }
    QByteArray assinar(const QByteArray& dados) const
    {
        QByteArray r(64, Qt::Uninitialized);
        size_t n = size_t(r.size());
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, chave);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(r.data()), &n, reinterpret_cast<const unsigned char*>(dados.constData()),
                       size_t(dados.size()));
        EVP_MD_CTX_free(ctx);
        return r;
    }
};

// The loopback FTP host: a folder served read-only to one account.
struct ServidorFtp {
    ChaveAssinaturaTeste chave; // what the publisher signs with
    QTemporaryDir raiz;
    QProcess processo;
    int porta = 0;
    static QString usuario() { return QStringLiteral("loja"); }
    static QString senha() { return QStringLiteral("s3nha|ftp"); }
    ServidorFtp()
    {
        processo.start(QStringLiteral("/usr/bin/python3"),
                       {caminhoFonte(u"/admin/tests/servidor_ftp.py"), raiz.path(), usuario(), senha()});
        if (!processo.waitForStarted())
            return;
        QByteArray saida;
        esperarAte([&] {
            processo.waitForReadyRead(50);
            saida += processo.readAllStandardOutput();
            return saida.contains('\n') || processo.state() == QProcess::NotRunning;
        });
        porta = saida.trimmed().toInt();
    }
    ~ServidorFtp()
    {
        processo.kill();
        processo.waitForFinished();
    }
    QString endereco(const QString& arquivo = QStringLiteral("update.zip")) const
    {
        return QStringLiteral("ftp://127.0.0.1:%1/pub/%2").arg(porta).arg(arquivo);
    }
    // Publishes the package with its digest (or a given digest text, or none) and its signature
    // by `chave` (or given signature bytes, or none).
    void publicar(const QByteArray& pacote, const QDateTime& data, const std::optional<QByteArray>& resumo = {},
                  bool comResumo = true, const std::optional<QByteArray>& assinatura = {}, bool comAssinatura = true)
    {
        gravarArquivoDatado(raiz.path() + QStringLiteral("/pub/update.zip"), pacote, data);
        const QString arquivoAssinatura = raiz.path() + QStringLiteral("/pub/update.zip.sig");
        QFile::remove(arquivoAssinatura);
        if (comAssinatura)
            gravarArquivoDatado(arquivoAssinatura, assinatura.value_or(chave.assinar(pacote)));
        const QString arquivoResumo = raiz.path() + QStringLiteral("/pub/update.zip.sha256");
        QFile::remove(arquivoResumo);
        if (comResumo)
            gravarArquivoDatado(arquivoResumo,
                                resumo.value_or(QCryptographicHash::hash(pacote, QCryptographicHash::Sha256).toHex()
                                                + "  update.zip\n"));
    }
};

} // namespace quorel::teste
