/*
 * Replaces the program's files with a newer signed package fetched through libcurl.
 * AtualizaSistema leads the chain: it compares the remote file's date with the terminal's
 * DT_VERSAO, fetches the signature, downloads the package, checks signature and digest, calls
 * instalar and last records the date. TransferenciaPacote does the transfers, each on a new handle
 * built from ConfigPacote. instalar unpacks into a work folder, judges the contents there and
 * swaps the files in by renames that it can undo. Failures travel as exceptions up to
 * AtualizaSistema, which turns them into a result and a message.
 */
#include "admin/atualizador.h"

#include "admin/atualizacao.h"
#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "base/errors.h"
#include "base/senhas.h"
#include "base/home.h"
#include "base/libcurl.h"
#include "base/logwriter.h"
#include "db/bancoini.h"
#include "db/conexao.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <zip.h>
#include <cstdio>
#include <memory>
#include <mutex>

namespace quorel {

namespace {
const QString kTagAtualizador = QStringLiteral("update");

void infoAtualizador(const QString& t) { LogWriter::padrao().info(kTagAtualizador, t); }
void erroAtualizador(const QString& t) { LogWriter::padrao().error(kTagAtualizador, t); }

// --- libcurl --------------------------------------------------------------------------------

struct FechaCurlPacote {
    // unique_ptr calls this for a handle that is not null, so the transfer is released on every
    // way out, exceptions included.
    void operator()(CURL* c) const { libcurl::easy_cleanup(c); }
};
using CurlPacote = std::unique_ptr<CURL, FechaCurlPacote>;

// Common set-up for every transfer: the scheme is judged first, then limits and credentials are
// set. A refused address throws before any connection is made. Callers add only what their own
// request needs.
CurlPacote abrirCurlPacote(const ConfigPacote& config, const QString& endereco)
{
    const QUrl url(endereco.trimmed());
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != u"ftp" && esquema != u"ftps" && esquema != u"https"))
        throw Erro(QStringLiteral("Endereço de atualização inválido: %1 (use https:// ou ftps://)").arg(endereco));
    if (esquema == u"ftp" && !config.ftpSemCriptografia)
        throw Erro(QStringLiteral("O endereço de atualização %1 usa ftp:// sem criptografia: a senha e o pacote passariam em "
                                  "claro pela rede. Use https:// ou ftps://; se o servidor não tiver outro meio, informe "
                                  "PacoteFtpSemCriptografia=S na seção [Atualizacao] do Banco.ini. Nada foi baixado.")
                       .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    CurlPacote c(libcurl::easy_init());
    if (!c) {
        const QString motivo = libcurl::erro();
        throw Erro(QStringLiteral("Não foi possível iniciar a transferência.")
                   + (motivo.isEmpty() ? QString() : u' ' + motivo));
    }
    // libcurl copies string options, so the temporary bytes may go once the call returns; the same
    // holds for the user and password below.
    libcurl::easy_setopt(c.get(), CURLOPT_URL, url.toEncoded().constData());
    // Redirects and other schemes never reach a file the configuration did not name.
    libcurl::easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, config.ftpSemCriptografia ? "ftp,ftps,https" : "ftps,https");
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads; this code also runs on a worker.
    libcurl::easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    libcurl::easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled host ends the transfer instead of holding the worker forever.
    libcurl::easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second during 120 seconds counts as stalled. The total time has no
    // limit, so a slow link can still finish a large package.
    libcurl::easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 120L);
    // An HTTP status of 400 or more becomes an error; otherwise a "not found" page would be stored
    // as the package or read as its signature.
    libcurl::easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    // Without a configured user, any credentials written in the address itself still apply.
    if (!config.usuario.isEmpty()) {
        const QByteArray u = config.usuario.toUtf8();
        const QByteArray s = config.senha.toUtf8();
        libcurl::easy_setopt(c.get(), CURLOPT_USERNAME, u.constData());
        libcurl::easy_setopt(c.get(), CURLOPT_PASSWORD, s.constData());
    }
    return c;
}

// Throws unless the transfer succeeded. libcurl may leave the error buffer untouched, so callers
// must hand it over zeroed: an empty buffer falls back to the general text for the code.
void verificarCurl(CURLcode r, const QString& endereco, const char* bufferErro)
{
    if (r != CURLE_OK) {
        const QString detalhe = bufferErro && *bufferErro ? QString::fromUtf8(bufferErro)
                                                          : QString::fromUtf8(libcurl::easy_strerror(r));
        // User and password are cut from the address, because this text ends up in the log and in
        // the message shown.
        throw Erro(QStringLiteral("Falha ao acessar %1: %2").arg(QUrl(endereco).toDisplayString(QUrl::RemoveUserInfo), detalhe));
    }
}

void executarCurl(CURL* c, const QString& endereco, const char* bufferErro)
{
    verificarCurl(libcurl::easy_perform(c), endereco, bufferErro);
}

// The package's file and how much of it may arrive.
struct DestinoPacote {
    // Borrowed from baixar, which keeps the file open for the whole transfer.
    QFile* arquivo;
    // In bytes; a negative value means no limit.
    qint64 limite;
    // libcurl reports a refused chunk merely as a write error; this flag lets baixar tell "too
    // large" from a disk failure.
    bool excedeu = false;
};

size_t paraArquivoPacote(char* dados, size_t tamanho, size_t n, void* alvo)
{
    auto* d = static_cast<DestinoPacote*>(alvo);
    // Counts what really arrives, for hosts that declare no size. With a limit of 1000 and 990
    // bytes in the file, a chunk of 10 still fits, and one of 16 would make 1006 and is refused.
    if (d->limite >= 0 && d->arquivo->size() + qint64(tamanho * n) > d->limite) {
        // Returning less than was handed over ends the transfer here.
        d->excedeu = true;
        return 0;
    }
    // A failed write returns -1, which as size_t differs from the count handed over, so libcurl
    // ends the transfer; a short write does the same.
    return size_t(d->arquivo->write(dados, qint64(tamanho * n)));
}

// One decimal unless the size is a whole number of megabytes: 104857600 gives "100" and 1572864
// gives "1,5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1).replace(u'.', u',');
}

// Gathers a small answer in a QByteArray: the signature, the digest or the headers of a date
// request. The cap of 64 KB applies to the sum of all chunks, and returning 0 makes libcurl fail
// the transfer.
size_t paraMemoriaPacote(char* dados, size_t tamanho, size_t n, void* alvo)
{
    auto* b = static_cast<QByteArray*>(alvo);
    // The digest file is a line: anything large is not one.
    if (b->size() + qsizetype(tamanho * n) > 64 * 1024)
        return 0;
    b->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

// libcurl passes the total first, while the callback wants the received count first. The total is
// 0 as long as the size is unknown. Returning anything but 0 would abort the transfer.
int aoProgredirPacote(void* alvo, curl_off_t total, curl_off_t recebidos, curl_off_t, curl_off_t)
{
    const auto* f = static_cast<const std::function<void(qint64, qint64)>*>(alvo);
    if (f && *f)
        (*f)(qint64(recebidos), qint64(total));
    return 0;
}
// The execute bits the package records for its entries (an archive made on a Unix system keeps
// each file's mode), by the entry's path inside the folder.
QHash<QString, QFile::Permissions> execucaoNoPacote(const QString& pacote)
{
    QHash<QString, QFile::Permissions> r;
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(pacote).constData(), ZIP_RDONLY, &erro);
    // An archive that cannot be opened gives an empty table, which simply adds no permissions.
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        const char* nome = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // Only entries marked as Unix carry a file mode in these attributes; for the others the
        // bits mean something else.
        if (!nome || zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &sistema, &atributos) != 0
            || sistema != ZIP_OPSYS_UNIX)
            continue;
        // The mode is in the upper 16 bits. Octal 0755 sets all three execute tests below; 0644
        // sets none, and the entry is left out.
        const zip_uint32_t modo = atributos >> 16;
        QFile::Permissions p;
        if (modo & 0100)
            p |= QFile::ExeOwner | QFile::ExeUser;
        if (modo & 0010)
            p |= QFile::ExeGroup;
        if (modo & 0001)
            p |= QFile::ExeOther;
        // Slashes and path are brought to the form instalar uses for its relative paths, or the
        // lookup there would miss.
        if (p)
            r.insert(QDir::cleanPath(QString::fromUtf8(nome).replace(u'\\', u'/')), p);
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return r;
}

constexpr QFile::Permissions kExecucao = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

// The version a package's manifest names ("Versao=1.2.3.4"); empty when it names none.
QString versaoDoManifesto(const QString& arquivo)
{
    // Only the first 4096 bytes are looked at, and the first line starting with "versao=", in any
    // case, decides. If its value is malformed the result is empty, and later lines are not tried.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> linhas = f.read(4096).split('\n');
    for (const QByteArray& linha : linhas) {
        const QByteArray l = linha.trimmed();
        if (!l.toLower().startsWith("versao="))
            continue;
        const QString v = QString::fromLatin1(l.mid(7)).trimmed();
        static const QRegularExpression formato(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
        return formato.match(v).hasMatch() ? v : QString();
    }
    return {};
}
} // namespace

ConfigPacote ConfigPacote::ler(const QString& bancoIni)
{
    ConfigPacote c;
    QSettings ini(bancoIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Atualizacao"));
    c.endereco = ini.value(QStringLiteral("Pacote")).toString().trimmed();
    c.usuario = ini.value(QStringLiteral("PacoteUsuario")).toString();
    const QString senha = ini.value(QStringLiteral("PacoteSenha")).toString();
    const QString semCriptografia = ini.value(QStringLiteral("PacoteFtpSemCriptografia")).toString().trimmed().toUpper();
    // Plain ftp needs an explicit yes: a missing key or any other word leaves it refused by
    // abrirCurlPacote.
    c.ftpSemCriptografia = semCriptografia == u"S" || semCriptografia == u"SIM" || semCriptografia == u"TRUE" || semCriptografia == u"1";
    try {
        // Typed in clear, in the old cipher or under the key (the start enciphers the first two).
        c.senha = segredo::decifrarDigitado(senha, QFileInfo(bancoIni).absolutePath());
    } catch (const std::exception& e) {
        LogWriter::padrao().error(QStringLiteral("update"), QString::fromUtf8(e.what()));
        // As with the update database, a password that cannot be deciphered leaves the rest of the
        // settings in use, with an empty password.
        c.senha.clear();
    }
    return c;
}

// An empty text means there is nothing to warn about; an https or ftps address gives that even
// with PacoteFtpSemCriptografia=S.
QString ConfigPacote::avisoSemCriptografia() const
{
    if (QUrl(endereco.trimmed()).scheme().toLower() != u"ftp")
        return {};
    return QStringLiteral("Atenção: a atualização usa ftp:// sem criptografia (PacoteFtpSemCriptografia=S); a senha do servidor "
                          "de atualizações passa em claro pela rede.");
}

TransferenciaPacote::TransferenciaPacote(ConfigPacote config)
    : m_config(std::move(config))
{
}

// Asks for the file's modification time without fetching its contents, so checking for an update
// costs no download. NOBODY drops the body, and FILETIME must be set before the transfer for the
// date to be available afterwards.
QDateTime TransferenciaPacote::dataRemota(const QString& endereco) const
{
    CurlPacote c = abrirCurlPacote(m_config, endereco);
    char bufferErro[CURL_ERROR_SIZE] = {};
    libcurl::easy_setopt(c.get(), CURLOPT_ERRORBUFFER, bufferErro);
    libcurl::easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    libcurl::easy_setopt(c.get(), CURLOPT_FILETIME, 1L);
    // Without a body the FTP transfer still hands over the file's headers as data; they are
    // kept here instead of reaching the process's standard output.
    QByteArray cabecalhos;
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, paraMemoriaPacote);
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEDATA, &cabecalhos);
    executarCurl(c.get(), endereco, bufferErro);
    curl_off_t quando = -1;
    // libcurl gives -1 when the host sent no date. Without one, new cannot be told from old, so
    // this is an error and not a guess.
    if (libcurl::easy_getinfo(c.get(), CURLINFO_FILETIME_T, &quando) != CURLE_OK || quando < 0)
        throw Erro(QStringLiteral("O servidor de atualizações não informou a data do arquivo %1.")
                       .arg(QUrl(endereco).fileName()));
    return QDateTime::fromSecsSinceEpoch(qint64(quando)).toLocalTime();
}

// Writes the package to arquivo, replacing what was there. A failed transfer leaves no partial
// file behind. A negative limite lifts the size bound.
void TransferenciaPacote::baixar(const QString& endereco, const QString& arquivo,
                                 const std::function<void(qint64, qint64)>& progresso, qint64 limite) const
{
    CurlPacote c = abrirCurlPacote(m_config, endereco);
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
    char bufferErro[CURL_ERROR_SIZE] = {};
    DestinoPacote destino {&f, limite};
    libcurl::easy_setopt(c.get(), CURLOPT_ERRORBUFFER, bufferErro);
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, paraArquivoPacote);
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEDATA, &destino);
    // A size the host declares beyond the bound refuses the file before a byte of it arrives.
    if (limite >= 0)
        libcurl::easy_setopt(c.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limite));
    libcurl::easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, aoProgredirPacote);
    // Only the address of the caller's function is kept; that is enough because the transfer ends
    // before this method returns.
    libcurl::easy_setopt(c.get(), CURLOPT_XFERINFODATA, &progresso);
    libcurl::easy_setopt(c.get(), CURLOPT_NOPROGRESS, progresso ? 0L : 1L);
    // executarCurl is not used here: before the error is thrown, the partial file must go and an
    // excess of size needs its own message.
    const CURLcode r = libcurl::easy_perform(c.get());
    if (r != CURLE_OK) {
        f.close();
        f.remove();
        if (destino.excedeu || r == CURLE_FILESIZE_EXCEEDED)
            throw Erro(QStringLiteral("O pacote de atualização %1 passa de %2 MB: o download foi interrompido e nada foi "
                                      "instalado.")
                           .arg(QUrl(endereco).fileName(), megabytes(limite)));
        // r is known to be a failure at this point, so this call throws.
        verificarCurl(r, endereco, bufferErro);
    }
    // A full disk may show only when buffered bytes are written out; without this check a cut file
    // would pass as a finished download.
    if (!f.flush())
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
}

// For the small files beside the package. An answer above the 64 KB cap of paraMemoriaPacote
// arrives as an exception, not as shortened bytes.
QByteArray TransferenciaPacote::ler(const QString& endereco) const
{
    CurlPacote c = abrirCurlPacote(m_config, endereco);
    QByteArray b;
    char bufferErro[CURL_ERROR_SIZE] = {};
    libcurl::easy_setopt(c.get(), CURLOPT_ERRORBUFFER, bufferErro);
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, paraMemoriaPacote);
    libcurl::easy_setopt(c.get(), CURLOPT_WRITEDATA, &b);
    executarCurl(c.get(), endereco, bufferErro);
    return b;
}

// --- the model ----------------------------------------------------------------------------------

TModelUpdate::TModelUpdate(Conexao& conexao, ConfigPacote config, QString pasta, QString terminal)
    : m_conexao(conexao)
    , m_config(std::move(config))
    , m_pasta(QDir::cleanPath(std::move(pasta)))
    , m_terminal(std::move(terminal))
{
    // The version that instalar requires a package to exceed.
    versaoAtual = TDados::GetBuildInfo();
}

QString TModelUpdate::mensagemNaoConfigurado()
{
    return QStringLiteral("Nenhum endereço de atualização configurado: informe-o em Banco.ini, seção [Atualizacao], "
                          "chave Pacote.");
}

// The listener is optional and is called on the thread that runs the update, so one that touches
// the window must pass the text on to the window's thread itself.
void TModelUpdate::evento(const QString& t)
{
    if (FEvento)
        FEvento(t);
}

// Lies inside the program's folder, which normally keeps the swap on one volume, where a rename
// moves no data. AtualizaSistema and instalar delete it whole, so nothing lasting may be put here.
QString TModelUpdate::pastaTrabalho() const
{
    return m_pasta + QStringLiteral("/.atualizacao");
}

// Tries ISO first, the form gravarDataVersao writes, then two day-first forms. An empty or
// unreadable text becomes 1000 days before agora, so a package published since then counts as
// newer.
QDateTime TModelUpdate::lerDataVersao(const QString& texto, const QDateTime& agora)
{
    const QString t = texto.trimmed();
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm"));
    return d.isValid() ? d : agora.addDays(-1000);
}

// A failed query is logged and leaves the text empty, which lerDataVersao turns into an old date:
// the check for an update goes on.
QDateTime TModelUpdate::dataLocal()
{
    QString texto;
    try {
        texto = m_conexao.valor(QStringLiteral("SELECT DT_VERSAO FROM VENDAS_TERMINAIS WHERE NOME = ?"), {m_terminal})
                    .toString();
    } catch (const std::exception& e) {
        erroAtualizador(QStringLiteral("DT_VERSAO não lido: ") + QString::fromUtf8(e.what()));
    }
    return lerDataVersao(texto);
}

void TModelUpdate::verificarResumo(const QString& arquivo, const QByteArray& publicado) const
{
    // The published line may hold just the digest or the digest followed by a file name, parted by
    // a space or a tab; only the first word is taken, in lower case to match toHex.
    const QByteArray esperado = publicado.trimmed().split(' ').value(0).split('\t').value(0).trimmed().toLower();
    // SHA-256 has 32 bytes, hence 64 hex digits. fromHex skips characters that are not hex, so the
    // round trip through toHex exposes them. A digest that could not be fetched arrives empty and
    // is refused here too.
    if (esperado.size() != 64 || QByteArray::fromHex(esperado).toHex() != esperado)
        throw Erro(QStringLiteral("O pacote de atualização não tem resumo SHA-256 válido publicado: nada foi instalado."));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, f.errorString()));
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Reads the file piece by piece, so a large package is not loaded into memory at once.
    h.addData(&f);
    if (h.result().toHex() != esperado)
        throw Erro(QStringLiteral("O pacote de atualização não confere com o resumo SHA-256 publicado: nada foi instalado."));
}

// Expects a package whose signature and digest were already checked. Everything up to the
// permissions works on the unpacked copy, so a refusal leaves the program's files untouched; only
// the swap after that changes them, and it is undone if a step fails.
void TModelUpdate::instalar(const QString& pacote)
{
    const QString trabalho = pastaTrabalho();
    const QString novo = trabalho + QStringLiteral("/novo");
    const QString anterior = trabalho + QStringLiteral("/anterior");
    // A file left over in novo would be listed below as if this package had brought it.
    QDir(novo).removeRecursively();
    QDir(anterior).removeRecursively();
    infoAtualizador(QStringLiteral("Descompactando ") + pacote);
    // Names are checked (and a damaged archive refused) before a byte is written.
    rotinas::ZipFileDecompress(pacote, novo);

    QStringList arquivos;
    // Hidden files are listed as well, so they go through the same path check. Folders are not
    // listed: the swap creates the ones it needs.
    QDirIterator it(novo, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << QDir(novo).relativeFilePath(it.next());
    if (arquivos.isEmpty())
        throw Erro(QStringLiteral("O pacote de atualização está vazio: nada foi instalado."));
    // Always throws, so the code after each check runs only for a package that passed it.
    const auto recusar = [&novo](const QString& motivo) {
        QDir(novo).removeRecursively();
        throw Erro(motivo);
    };
    // The version the package's own signed bytes name: never one the program already has or passed.
    const QString versao = versaoDoManifesto(novo + u'/' + nomeManifesto());
    if (versao.isEmpty())
        recusar(QStringLiteral("O pacote de atualização não informa sua versão (arquivo %1): nada foi instalado.")
                    .arg(nomeManifesto()));
    if (compararVersoes(versao, versaoAtual) <= 0)
        recusar(QStringLiteral("O pacote de atualização é da versão %1, e este programa já está na versão %2: só uma versão "
                               "mais nova é instalada. Nada foi instalado.")
                    .arg(versao, versaoAtual));
    // The manifest has served its purpose and is not installed; with it gone, a package that held
    // nothing else counts as empty below.
    arquivos.removeAll(nomeManifesto());
    // The shop's files (which database, which key, its documents and backups) are never a
    // package's to change: only the program's own paths are installed.
    for (const QString& rel : std::as_const(arquivos)) {
        // The case is ignored because on some file systems BANCO.INI and Banco.ini are the same
        // file.
        if (rel.compare(QStringLiteral("Banco.ini"), Qt::CaseInsensitive) == 0
            || rel.compare(ChaveInstalacao::nomeArquivo(), Qt::CaseInsensitive) == 0)
            recusar(QStringLiteral("O pacote de atualização traz o arquivo %1, que pertence a esta instalação: nada foi "
                                   "instalado.")
                        .arg(rel));
        if (!caminhoDoPrograma(rel))
            recusar(QStringLiteral("O pacote de atualização traz o arquivo %1, que não é do programa (os dados da loja "
                                   "nunca vêm num pacote): nada foi instalado.")
                        .arg(rel));
    }
    if (arquivos.isEmpty())
        recusar(QStringLiteral("O pacote de atualização está vazio: nada foi instalado."));
    infoAtualizador(QStringLiteral("Pacote da versão %1 (programa na versão %2)").arg(versao, versaoAtual));
    arquivos.sort();
    // The extraction writes plain files: a program that was executable must stay so, or the next
    // start finds nothing it can run. A replaced file passes its execute bits on; the package's
    // own record adds its entries'.
    const QHash<QString, QFile::Permissions> execucao = execucaoNoPacote(pacote);
    for (const QString& rel : std::as_const(arquivos)) {
        const QString encenado = novo + u'/' + rel;
        const QString vivo = m_pasta + u'/' + rel;
        QFile::Permissions p = QFile::permissions(encenado) | execucao.value(rel);
        // Bits are only added, and from the old file only the execute ones: an unpacked 0644 file
        // that replaces a 0755 program becomes 0755.
        if (QFileInfo::exists(vivo))
            p |= QFile::permissions(vivo) & kExecucao;
        QFile::setPermissions(encenado, p);
    }

    // Each step of the swap, undone in reverse when a later one fails.
    struct Passo {
        QString de, para;
    };
    QList<Passo> feitos;
    const auto mover = [&feitos](const QString& de, const QString& para) {
        QDir().mkpath(QFileInfo(para).absolutePath());
        // QFile::rename does not overwrite, so whatever holds the target name must be moved away
        // first. A step is recorded only after it succeeded, which keeps the undo list to moves
        // that really happened.
        if (!QFile::rename(de, para))
            throw Erro(QStringLiteral("Não foi possível substituir %1.").arg(para));
        feitos.append({de, para});
    };
    try {
        for (const QString& rel : std::as_const(arquivos)) {
            const QString vivo = m_pasta + u'/' + rel;
            if (QFileInfo::exists(vivo)) {
                // Matched by bare file name, in whatever folder. Windows lets a running program's
                // file be renamed but not deleted, so the old one stays beside the new: "pdv"
                // becomes "pdv(a)", and an older "pdv(a)" goes to anterior. Other replaced files
                // go to anterior and vanish with the work folder.
                if (executaveis.contains(QFileInfo(rel).fileName(), Qt::CaseInsensitive)) {
                    evento(QStringLiteral("Atualizando %1.").arg(QFileInfo(rel).completeBaseName()));
                    // The "(a)" of an earlier installation gives way; it comes back if this swap fails.
                    const QString guardado = vivo + QStringLiteral("(a)");
                    if (QFileInfo::exists(guardado))
                        mover(guardado, anterior + u'/' + rel + QStringLiteral("(a)"));
                    mover(vivo, guardado);
                    infoAtualizador(QStringLiteral("EXE %1 alterado").arg(QFileInfo(rel).fileName()));
                } else {
                    mover(vivo, anterior + u'/' + rel);
                }
            }
            mover(novo + u'/' + rel, vivo);
        }
    } catch (...) {
        // The order matters: after "pdv" to "pdv(a)" and the new file to "pdv", the new file must
        // leave the name before the old one can take it back.
        for (auto p = feitos.crbegin(); p != feitos.crend(); ++p)
            QFile::rename(p->para, p->de);
        QDir(trabalho).removeRecursively();
        throw;
    }
    // Drops the download and the replaced files together; from here on the swap can no longer be
    // undone.
    QDir(trabalho).removeRecursively();
}

bool TModelUpdate::caminhoDoPrograma(const QString& relativo) const
{
    // Cleaning comes first, so "bin/../Banco.ini" is judged as the "Banco.ini" it really names.
    const QString rel = QDir::cleanPath(relativo);
    // Absolute paths and paths that climb out of the program's folder are refused.
    if (rel.isEmpty() || rel.startsWith(u'/') || rel == u".." || rel.startsWith(QStringLiteral("../")))
        return false;
    static const QStringList pastas {QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("plugins"),
                                     QStringLiteral("share"), QStringLiteral("translations"), QStringLiteral("Relatorio")};
    const qsizetype barra = rel.indexOf(u'/');
    // The first folder decides, however deep the file lies: "share/a/b.txt" passes, "Backup/b.txt"
    // does not.
    if (barra >= 0)
        return pastas.contains(rel.left(barra), Qt::CaseInsensitive);
    // A file at the top of the folder: a program or a library, never the shop's texts and settings.
    static const QStringList proprios {QStringLiteral("PDV_SPLASH.png")};
    // The ".so." test accepts libraries with a version suffix: "libx.so.3" passes, while
    // "notas.txt" at the top is refused.
    return executaveis.contains(rel, Qt::CaseInsensitive) || proprios.contains(rel, Qt::CaseInsensitive)
        || rel.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) || rel.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive)
        || rel.endsWith(QStringLiteral(".so")) || rel.contains(QStringLiteral(".so."));
}

// Stores the moment of installation, not the package's own date, so a package published after it
// counts as newer on the next check. A terminal without a row is only logged, since the files are
// already in place by then.
void TModelUpdate::gravarDataVersao()
{
    Transacao t(m_conexao);
    const int linhas = m_conexao
                           .executar(QStringLiteral("UPDATE VENDAS_TERMINAIS SET DT_VERSAO = ? WHERE NOME = ?"),
                                     {QDateTime::currentDateTime().toString(Qt::ISODate), m_terminal})
                           .numRowsAffected();
    t.commit();
    if (linhas == 0)
        erroAtualizador(QStringLiteral("Terminal %1 não cadastrado: DT_VERSAO não gravado.").arg(m_terminal));
}

// Runs one complete check and, if needed, the installation. Failures caught here come back as
// Falhou, with their text in m_mensagem, and the work folder is removed.
TModelUpdate::Resultado TModelUpdate::AtualizaSistema()
{
    m_mensagem.clear();
    if (!m_config.configurado()) {
        m_mensagem = mensagemNaoConfigurado();
        infoAtualizador(m_mensagem);
        return Resultado::NaoConfigurado;
    }
    const QString trabalho = pastaTrabalho();
    const QString temporario = trabalho + QStringLiteral("/update.zip");
    try {
        const TransferenciaPacote ftp(m_config);
        if (const QString aviso = m_config.avisoSemCriptografia(); !aviso.isEmpty()) {
            erroAtualizador(aviso);
            evento(aviso);
        }
        evento(QStringLiteral("Conectando-se ao servidor de atualizações"));
        evento(QStringLiteral("Verificando se há atualizações."));
        const QDateTime remota = ftp.dataRemota(m_config.endereco);
        const QDateTime local = dataLocal();
        // An equal date counts as up to date. Nothing has been downloaded or created on disk at
        // this point.
        if (remota <= local) {
            m_mensagem = mensagemAtualizada();
            return Resultado::JaAtualizada;
        }
        infoAtualizador(QStringLiteral("Data EXE: %1 - Data do Arquivo Remoto: %2")
                            .arg(local.toString(Qt::ISODate), remota.toString(Qt::ISODate)));
        evento(QStringLiteral("Realizando download da versão mais recente."));
        QDir(trabalho).removeRecursively();
        if (!QDir().mkpath(trabalho))
            throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(trabalho));
        // The signature first: an unsigned package is never downloaded.
        QByteArray assinatura;
        // A failed fetch is logged and leaves the signature empty, so a missing signature and an
        // empty one end in the same refusal below.
        try {
            assinatura = ftp.ler(m_config.endereco + QStringLiteral(".sig"));
        } catch (const std::exception& e) {
            erroAtualizador(QString::fromUtf8(e.what()));
        }
        if (assinatura.trimmed().isEmpty())
            throw Erro(QStringLiteral("O pacote de atualização não tem assinatura publicada: nada foi baixado nem instalado."));
        ftp.baixar(m_config.endereco, temporario, progresso, tamanhoMaximo);
        infoAtualizador(QStringLiteral("Arquivo: ") + temporario + QStringLiteral(" baixado."));
        // Signature and digest both come before instalar, the step that opens the archive.
        verificarAssinaturaPacote(temporario, assinatura, chavesPublicas);
        QByteArray resumo;
        // As with the signature, a failed fetch leaves this empty, and verificarResumo then
        // refuses the package.
        try {
            resumo = ftp.ler(m_config.endereco + QStringLiteral(".sha256"));
        } catch (const std::exception& e) {
            erroAtualizador(QString::fromUtf8(e.what()));
        }
        verificarResumo(temporario, resumo);
        instalar(temporario);
        // Recorded only after the installation: a failed one keeps the old date, so the next run
        // tries again.
        gravarDataVersao();
        infoAtualizador(QStringLiteral("Versão Atualizada"));
        m_mensagem = QStringLiteral("Atualização instalada: a nova versão vale a partir da próxima abertura do sistema.");
        evento(QStringLiteral("Desconectando."));
        return Resultado::Instalada;
    } catch (const std::exception& e) {
        QDir(trabalho).removeRecursively();
        m_mensagem = QString::fromUtf8(e.what());
        erroAtualizador(m_mensagem);
        return Resultado::Falhou;
    }
}

// Entry point for a worker thread. Settings and the connection are handled outside
// AtualizaSistema, so an exception from opening the database reaches the caller.
void atualizarEmSegundoPlano(const std::function<void(const QString&)>& evento, const ChavesPublicas& chaves)
{
    const QString ini = BancoIni::caminhoPadrao();
    const ConfigPacote config = ConfigPacote::ler(ini);
    if (!config.configurado()) {
        infoAtualizador(TModelUpdate::mensagemNaoConfigurado());
        return;
    }
    // A connection of this worker's own: the window's thread keeps using the shared one.
    Conexao conexao;
    conexao.abrir(BancoIni::ler(ini));
    TModelUpdate m(conexao, config, Home::pasta(), TDados::Getcomputer());
    // The running program's own file name joins the list, so it is accepted at the top of the
    // folder and its old file is kept as "(a)".
    m.executaveis << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m.FEvento = evento;
    m.chavesPublicas = chaves;
    // The result is not passed on: the outcome shows in the log, and the progress texts go to
    // evento.
    m.AtualizaSistema();
}

} // namespace quorel
