// Stored secrets as the program reads them back (a column of the database, Banco.ini's Senha):
// the installation-key form, the old fixed-key form, anything else. A fixed key is written to a
// folder of the fuzzer's own, so the seeds are real cipher texts under it. A value that does not
// decipher raises quorel::Erro; nothing may crash, and a value that deciphers must encipher back
// to one that reads the same.
#include "base/errors.h"
#include "base/segredo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QString pastaChave;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir pasta;
    pastaChave = pasta.path();
    QByteArray chave;
    for (int i = 1; i <= 32; ++i)
        chave.append(char(i));
    QFile f(QDir(pastaChave).filePath(quorel::ChaveInstalacao::nomeArquivo()));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write("QUOREL-CHAVE-1\n" + chave.toBase64() + "\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString guardado = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString claro;
    try {
        claro = quorel::segredo::decifrar(guardado, pastaChave);
    } catch (const quorel::Erro&) {
        return 0;
    }
    if (quorel::segredo::decifrar(quorel::segredo::cifrar(claro, pastaChave), pastaChave) != claro)
        std::abort();
    return 0;
}
