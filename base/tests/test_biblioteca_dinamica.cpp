// Libraries opened on first use: the loader's failures (no library, a missing function, its own
// start refused) are texts, never crashes; and libcurl's calls through it still reach libcurl
// with each option's value of the right type.
#include "base/biblioteca_dinamica.h"
#include "base/libcurl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorel;

namespace {

using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned);

// The expected failure texts spell this file name out again in full, so a change here must be made
// in those strings too.
const char kNaoExiste[] = "libquorel-nao-existe.so.1";

} // namespace

// Each row builds its own loader from a file name and the functions wanted from it, and looks for
// one piece of the reason in erro(). A piece is enough because whatever follows the colon in the
// first row comes from the system.
TEST(BibliotecaDinamica, FalhasDizemQualBibliotecaOuFuncao)
{
    struct Caso {
        const char* arquivo;
        std::vector<const char*> funcoes;
        const char* trecho; // of the reason
    };
    // In the second row crc32 does exist in zlib and only curl_easy_init is absent: one missing
    // name fails the whole load, and the reason must name that one and not the first of the list.
    const Caso casos[] = {
        {kNaoExiste, {"crc32"}, "A biblioteca libquorel-nao-existe.so.1 não pôde ser carregada: "},
        {"libz.so.1", {"crc32", "curl_easy_init"}, "A biblioteca libz.so.1 não tem a função curl_easy_init"},
        {"libz.so.1", {"zlib_nao_tem_esta"}, "não tem a função zlib_nao_tem_esta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.trecho);
        BibliotecaDinamica b(c.arquivo, c.funcoes);
        EXPECT_FALSE(b.carregar());
        EXPECT_FALSE(b.carregar()) << "the second call gives the same answer";
        EXPECT_TRUE(b.erro().contains(QString::fromUtf8(c.trecho))) << b.erro().toStdString();
    }
}

// The number given to funcao is the position in the list passed to the constructor: 0 is adler32
// and 1 is crc32. The caller supplies the type, so a reordered list would call the wrong function
// without a compile error.
TEST(BibliotecaDinamica, FuncoesNaOrdemDosNomes)
{
    BibliotecaDinamica b("libz.so.1", {"adler32", "crc32"});
    ASSERT_TRUE(b.carregar()) << b.erro().toStdString();
    EXPECT_TRUE(b.erro().isEmpty());
    const unsigned char texto[] = "123456789";
    EXPECT_EQ(b.funcao<Crc32>(1)(0, texto, 9), 0xCBF43926ul); // the standard check value
    // Adler-32 has the same signature as CRC-32, so one alias serves both, but its running value
    // starts at 1. The low half can be checked by hand: the codes of "123456789" add up to 477,
    // plus 1 is 478 = 0x1DE.
    EXPECT_EQ(b.funcao<Crc32>(0)(1, texto, 9), 0x091E01DEul);
}

// Eight threads race to open one loader whose start hook refuses. A non-empty text from the hook
// is the refusal; an empty one accepts the library.
TEST(BibliotecaDinamica, AberturaUmaVezEntreLinhasEInicioRecusado)
{
    std::atomic<int> inicios {0};
    BibliotecaDinamica b("libz.so.1", {"crc32"}, [&](const BibliotecaDinamica& aberta) {
        ++inicios;
        // Its functions are usable from the start hook already.
        const unsigned char texto[] = "123456789";
        // The refusal is returned only when the checksum comes out right, so finding that text
        // afterwards also proves that the function worked inside the hook. A wrong checksum would
        // accept the library and make all eight loads succeed.
        return aberta.funcao<Crc32>(0)(0, texto, 9) == 0xCBF43926ul ? QStringLiteral("início recusado") : QString();
    });
    std::vector<std::thread> linhas;
    std::atomic<int> prontas {0};
    for (int i = 0; i < 8; ++i)
        linhas.emplace_back([&] { prontas += b.carregar() ? 1 : 0; });
    // The threads hold references to b and prontas, so they must end before the counters are read
    // and before those locals go away.
    for (std::thread& t : linhas)
        t.join();
    EXPECT_EQ(inicios.load(), 1);
    // The refusal reaches every thread, including the seven that did not run the hook.
    EXPECT_EQ(prontas.load(), 0);
    EXPECT_EQ(b.erro(), QStringLiteral("início recusado"));
}

TEST(BibliotecaDoProcesso, SubstitutaValeEnquantoVive)
{
    BibliotecaDoProcesso p("libz.so.1", {"crc32"});
    {
        BibliotecaDoProcesso::Substituta s(p, kNaoExiste);
        EXPECT_EQ(p.carregada(), nullptr);
        EXPECT_TRUE(p.erro().contains(QString::fromLatin1(kNaoExiste))) << p.erro().toStdString();
        {
            BibliotecaDoProcesso::Substituta outra(p, "libz.so.1");
            EXPECT_NE(p.carregada(), nullptr);
        }
        EXPECT_EQ(p.carregada(), nullptr) << "the stand-in before comes back";
    }
    BibliotecaDinamica* propria = p.carregada();
    ASSERT_NE(propria, nullptr);
    EXPECT_TRUE(p.erro().isEmpty());
    const unsigned char texto[] = "123456789";
    EXPECT_EQ(propria->funcao<Crc32>(0)(0, texto, 9), 0xCBF43926ul);
}

// ---- libcurl through the loader ----

namespace {

// Write callback for libcurl: the data is not null-terminated, so its length is tamanho * n.
// Returning any other count would make libcurl abort the transfer. The target is the QByteArray
// given as CURLOPT_WRITEDATA.
size_t guardar(char* dados, size_t tamanho, size_t n, void* alvo)
{
    static_cast<QByteArray*>(alvo)->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

struct Arquivo {
    QTemporaryDir pasta;
    // Initialised from pasta, which has to stay declared before it.
    QString caminho = pasta.filePath(QStringLiteral("dados.bin"));
    // 5003 bytes in all: resuming at 4998 leaves "xxfim" and at 5001 leaves "im".
    QByteArray conteudo = QByteArray(5000, 'x') + "fim";
    QByteArray url;
    Arquivo()
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            ADD_FAILURE() << "could not write " << caminho.toStdString();
        url = "file://" + QFile::encodeName(caminho);
    }
};

} // namespace

TEST(LibCurl, ChamadasChegamComOTipoDeCadaOpcao)
{
    ASSERT_TRUE(libcurl::disponivel()) << libcurl::erro().toStdString();
    EXPECT_TRUE(libcurl::erro().isEmpty());
    Arquivo a;
    CURL* c = libcurl::easy_init();
    ASSERT_NE(c, nullptr);
    QByteArray recebido;
    // Object (a char array), function, object, long given as an int and as a bool.
    char erro[CURL_ERROR_SIZE] = {};
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_URL, a.url.constData()), CURLE_OK);
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_WRITEFUNCTION, guardar), CURLE_OK);
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_WRITEDATA, &recebido), CURLE_OK);
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_ERRORBUFFER, erro), CURLE_OK);
    // The option reads a long through a variadic call, so the wrapper has to widen this int before
    // libcurl sees it.
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_RESUME_FROM, 4998), CURLE_OK);
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_NOSIGNAL, true), CURLE_OK);
    ASSERT_EQ(libcurl::easy_perform(c), CURLE_OK) << erro;
    EXPECT_EQ(recebido, QByteArray("xxfim"));
    // Starts at a value no transfer reports, so an untouched variable would show.
    curl_off_t baixados = -1;
    ASSERT_EQ(libcurl::easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &baixados), CURLE_OK);
    EXPECT_EQ(baixados, 5);

    // curl_off_t, given as an int: the whole file from a later point, then a bound it passes.
    libcurl::easy_reset(c);
    // guardar appends, so the bytes of the first transfer must go; easy_reset has also dropped the
    // options, which are set again below.
    recebido.clear();
    libcurl::easy_setopt(c, CURLOPT_URL, a.url.constData());
    libcurl::easy_setopt(c, CURLOPT_WRITEFUNCTION, guardar);
    libcurl::easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, 5001), CURLE_OK);
    ASSERT_EQ(libcurl::easy_perform(c), CURLE_OK);
    EXPECT_EQ(recebido, QByteArray("im"));
    // All 64 bits of it: 2^33 cut to 32 would be 0, the whole file.
    ASSERT_EQ(libcurl::easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t {1} << 33), CURLE_OK);
    EXPECT_EQ(libcurl::easy_perform(c), CURLE_BAD_DOWNLOAD_RESUME);

    // A list and a blob (the object behind the pointer is what libcurl copies).
    curl_slist* lista = libcurl::slist_append(nullptr, "X-Um: 1");
    // Appending returns the head of the list, so the second header is found at lista->next.
    lista = libcurl::slist_append(lista, "X-Dois: 2");
    ASSERT_NE(lista, nullptr);
    EXPECT_STREQ(lista->next->data, "X-Dois: 2");
    EXPECT_EQ(libcurl::easy_setopt(c, CURLOPT_HTTPHEADER, lista), CURLE_OK);
    // It need not be a real certificate, since the option is only set and no transfer follows.
    char pem[] = "nada";
    curl_blob blob {pem, sizeof pem, CURL_BLOB_COPY};
    EXPECT_EQ(libcurl::easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob), CURLE_OK);
    // libcurl keeps the pointer to a header list without copying it; freeing it here works because
    // the handle performs nothing more before its cleanup.
    libcurl::slist_free_all(lista);
    EXPECT_STREQ(libcurl::easy_strerror(CURLE_BAD_DOWNLOAD_RESUME), "Couldn't resume download");
    libcurl::easy_cleanup(c);
}

TEST(LibCurl, SemABibliotecaCadaChamadaFalhaComoTransferenciaQueNaoComecou)
{
    // Replaces the library behind all the libcurl wrappers until the end of the test, when the
    // destructor restores it for later tests.
    BibliotecaDoProcesso::Substituta s(libcurl::biblioteca(), kNaoExiste);
    EXPECT_FALSE(libcurl::disponivel());
    EXPECT_TRUE(libcurl::erro().startsWith(QStringLiteral("A biblioteca libquorel-nao-existe.so.1 não pôde ser carregada: ")))
        << libcurl::erro().toStdString();
    EXPECT_EQ(libcurl::easy_init(), nullptr);
    EXPECT_EQ(libcurl::slist_append(nullptr, "X: 1"), nullptr);
    // A handle from before (any pointer: it never reaches a library) gets failures only.
    int qualquer = 0;
    CURL* h = &qualquer;
    EXPECT_EQ(libcurl::easy_setopt(h, CURLOPT_URL, "file:///dev/null"), CURLE_FAILED_INIT);
    EXPECT_EQ(libcurl::easy_setopt(h, CURLOPT_TIMEOUT, 1L), CURLE_FAILED_INIT);
    EXPECT_EQ(libcurl::easy_perform(h), CURLE_FAILED_INIT);
    long codigo = 0;
    EXPECT_EQ(libcurl::easy_getinfo(h, CURLINFO_RESPONSE_CODE, &codigo), CURLE_FAILED_INIT);
    EXPECT_NE(libcurl::easy_strerror(CURLE_FAILED_INIT), nullptr);
    // These three return nothing to check: the point is that they come back without touching the
    // int posing as a handle.
    libcurl::easy_reset(h);
    libcurl::easy_cleanup(h);
    libcurl::slist_free_all(nullptr);
}
