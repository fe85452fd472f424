// ZIP extraction and compression.
#include "app/data/rotinas.h"

#include "base/descompactar.h"
#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <zip.h>

namespace quorel::rotinas {

namespace {
struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaArquivo {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString erroZip(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// What one archive of documents may hold once extracted. The archives a shop opens hold fiscal
// documents and reports (a few MB each); a member beyond the bound, or an archive whose members
// add up past the total, is a damaged or hostile file whose few kilobytes would fill the disk.
constexpr qint64 kLimiteMembro = 64LL * 1024 * 1024;
constexpr qint64 kLimiteArquivo = 512LL * 1024 * 1024;

// The budget of one member, or of the whole archive, whose refusal names the member being read.
OrcamentoDescompactacao orcamentoZip(const QString& arquivoZip, const QString* membro, qint64 limite)
{
    return OrcamentoDescompactacao(limite, [arquivoZip, membro, limite] {
        return QStringLiteral("Arquivo compactado grande demais: %1 em %2 passaria de %3 MB descompactado; nada foi extraído")
            .arg(*membro, arquivoZip)
            .arg(limite / (1024 * 1024));
    });
}
} // namespace

bool ZipFileDecompress(const QString& arquivoZip, const QString& pasta)
{
    if (!QFileInfo::exists(arquivoZip))
        throw Erro(QStringLiteral("Não encontrei: ") + arquivoZip);
    int codigo = 0;
    std::unique_ptr<zip_t, FechaZip> z(zip_open(QFile::encodeName(arquivoZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, codigo);
        const QString motivo = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw Erro(QStringLiteral("Arquivo compactado inválido: %1 (%2)").arg(arquivoZip, motivo));
    }
    const QDir destino(pasta);
    const QString raiz = QDir::cleanPath(destino.absolutePath());
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);

    // Every name is checked before the first byte is written: an entry such as "../x" or
    // "/etc/x" would otherwise write outside the chosen folder.
    QList<std::pair<zip_uint64_t, QString>> entradas;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nome = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nome)
            throw Erro(QStringLiteral("Arquivo compactado inválido: %1 (%2)").arg(arquivoZip, erroZip(z.get())));
        const QString relativo = QString::fromUtf8(nome).replace(u'\\', u'/');
        const QString alvo = QDir::cleanPath(raiz + u'/' + relativo);
        if (relativo.startsWith(u'/') || QDir::isAbsolutePath(relativo) || !QString(alvo + u'/').startsWith(QString(raiz + u'/')))
            throw Erro(QStringLiteral("Arquivo compactado com caminho inválido: %1").arg(relativo));
        entradas.append({static_cast<zip_uint64_t>(i), relativo});
    }

    // The sizes the archive declares are checked first; the bytes actually read are counted too,
    // since a header can lie.
    QString emLeitura;
    {
        OrcamentoDescompactacao declarado = orcamentoZip(arquivoZip, &emLeitura, kLimiteArquivo);
        for (const auto& [indice, relativo] : std::as_const(entradas)) {
            emLeitura = relativo;
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(z.get(), indice, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
                OrcamentoDescompactacao membro = orcamentoZip(arquivoZip, &emLeitura, kLimiteMembro);
                membro.consumir(qint64(st.size));
                declarado.consumir(qint64(st.size));
            }
        }
    }

    if (!QDir().mkpath(raiz))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(raiz));
    OrcamentoDescompactacao extraido = orcamentoZip(arquivoZip, &emLeitura, kLimiteArquivo);
    QStringList gravados; // removed again when the archive turns out too big
    for (const auto& [indice, relativo] : entradas) {
        const QString alvo = QDir::cleanPath(raiz + u'/' + relativo);
        if (relativo.endsWith(u'/')) {
            QDir().mkpath(alvo);
            continue;
        }
        QDir().mkpath(QFileInfo(alvo).absolutePath());
        std::unique_ptr<zip_file_t, FechaArquivo> f(zip_fopen_index(z.get(), indice, 0));
        if (!f)
            throw Erro(QStringLiteral("Não foi possível ler %1 de %2: %3").arg(relativo, arquivoZip, erroZip(z.get())));
        QFile saida(alvo);
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(alvo, saida.errorString()));
        char buf[65536];
        emLeitura = relativo;
        OrcamentoDescompactacao membro = orcamentoZip(arquivoZip, &emLeitura, kLimiteMembro);
        for (;;) {
            const zip_int64_t lidos = zip_fread(f.get(), buf, sizeof buf);
            if (lidos < 0)
                throw Erro(QStringLiteral("Não foi possível ler %1 de %2: %3")
                               .arg(relativo, arquivoZip, QString::fromUtf8(zip_file_strerror(f.get()))));
            if (lidos == 0)
                break;
            if (membro.excederia(lidos) || extraido.excederia(lidos)) {
                saida.remove();
                for (const QString& g : std::as_const(gravados))
                    QFile::remove(g);
                membro.consumir(lidos);
                extraido.consumir(lidos);
            }
            membro.consumir(lidos);
            extraido.consumir(lidos);
            if (saida.write(buf, lidos) != lidos)
                throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(alvo, saida.errorString()));
        }
        gravados.append(alvo);
    }
    return true;
}

void ZipFileCompress(const QStringList& arquivos, const QString& arquivoZip)
{
    // Written to a temporary file beside the target and renamed over it at the end: a failure
    // never leaves half an archive under the final name.
    if (arquivos.isEmpty())
        throw Erro(QStringLiteral("Nenhum arquivo para compactar em %1").arg(arquivoZip));
    const QString temporario = arquivoZip + QStringLiteral(".parcial");
    QFile::remove(temporario);
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(temporario).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!z)
        throw Erro(QStringLiteral("Não foi possível criar o arquivo compactado %1").arg(arquivoZip));
    std::unique_ptr<zip_t, FechaZip> guarda(z);
    for (const QString& caminho : arquivos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler %1: %2").arg(caminho, f.errorString()));
        const QByteArray bytes = f.readAll();
        // libzip frees the copy once the archive is written (or discarded).
        void* copia = std::malloc(std::size_t(qMax<qsizetype>(bytes.size(), 1)));
        if (!copia)
            throw Erro(QStringLiteral("Memória insuficiente para compactar %1").arg(caminho));
        std::memcpy(copia, bytes.constData(), std::size_t(bytes.size()));
        zip_source_t* fonte = zip_source_buffer(z, copia, zip_uint64_t(bytes.size()), 1);
        if (!fonte) {
            std::free(copia);
            throw Erro(QStringLiteral("Não foi possível compactar %1: %2").arg(caminho, erroZip(z)));
        }
        const QByteArray nome = QFileInfo(caminho).fileName().toUtf8();
        const zip_int64_t indice = zip_file_add(z, nome.constData(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            zip_source_free(fonte);
            throw Erro(QStringLiteral("Não foi possível compactar %1: %2").arg(caminho, erroZip(z)));
        }
        zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) != 0)
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2").arg(arquivoZip, erroZip(z)));
    guarda.release();
    QFile::remove(arquivoZip);
    if (!QFile::rename(temporario, arquivoZip)) {
        QFile::remove(temporario);
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo compactado %1").arg(arquivoZip));
    }
}

} // namespace quorel::rotinas
