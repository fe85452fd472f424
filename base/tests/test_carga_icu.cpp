/*
 * Checks which dlopen calls are turned away once cargaIcuAtiva() is true. An ICU library of a
 * version other than the loaded one must fail with the linker's own kind of error text, while the
 * loaded version, other libraries and the program itself open as usual. Both tests first walk the
 * loaded objects to learn the ICU version in the process, so they need the toolkit to have brought
 * one in.
 */
#include "base/icu/carga_icu.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <cstring>
#include <string>

using namespace quorel;

namespace {

// The path of the Unicode common library the toolkit brought in, and its major version.
struct IcuCarregada {
    std::string caminho;
    std::string versao;
};

IcuCarregada icuCarregada()
{
    IcuCarregada r;
    // Visits each loaded object; a return of 1 stops the walk at the first match, and no match
    // leaves both strings empty.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* dados) {
        const char* nome = info->dlpi_name;
        const char* base = nome ? std::strrchr(nome, '/') : nullptr;
        if (base && std::strncmp(base + 1, "libicuuc.so.", 12) == 0) {
            auto& achada = *static_cast<IcuCarregada*>(dados);
            achada.caminho = nome;
            // The prefix has 12 characters after the slash, so the version starts at base + 13;
            // "libicuuc.so.72.1" gives "72", and a name without a further dot is kept whole.
            achada.versao = std::string(base + 13).substr(0, std::string(base + 13).find('.'));
            return 1;
        }
        return 0;
        },
        &r);
    return r;
}

} // namespace

TEST(CargaIcu, OutraVersaoFalhaSemBuscaComOTextoDoLinker)
{
    ASSERT_TRUE(cargaIcuAtiva());
    const IcuCarregada icu = icuCarregada();
    ASSERT_FALSE(icu.versao.empty()) << "the toolkit brings the system's Unicode library in";
    for (const char* nome : {"libicuuc.so.999", "libicui18n.so.7.2", "libicudata.so.79.1", "libicuuc.so.4_0"}) {
        SCOPED_TRACE(nome);
        // Clears any earlier error, so the text read below belongs to this open.
        dlerror();
        EXPECT_EQ(dlopen(nome, RTLD_LAZY), nullptr);
        const char* erro = dlerror();
        ASSERT_NE(erro, nullptr);
        // The one open of a path under a plain file, not the search of the library folders.
        EXPECT_NE(std::strstr(erro, nome), nullptr) << erro;
        EXPECT_NE(std::strstr(erro, "Not a directory"), nullptr) << erro;
    }
}

TEST(CargaIcu, VersaoCarregadaEOutrasBibliotecasPassamIguais)
{
    const IcuCarregada icu = icuCarregada();
    ASSERT_FALSE(icu.versao.empty());
    // RTLD_NOLOAD only finds what is already loaded, which gives the handle that both names below
    // must return.
    void* carregada = dlopen(icu.caminho.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(carregada, nullptr);
    for (const std::string& nome : {"libicuuc.so." + icu.versao, icu.caminho}) {
        SCOPED_TRACE(nome);
        void* h = dlopen(nome.c_str(), RTLD_LAZY);
        EXPECT_EQ(h, carregada) << dlerror();
        if (h)
            dlclose(h);
    }
    // A library of another name, a name that is not a library's and the program itself.
    void* z = dlopen("libz.so.1", RTLD_LAZY);
    EXPECT_NE(z, nullptr) << dlerror();
    EXPECT_NE(dlsym(z, "crc32"), nullptr);
    dlclose(z);
    dlerror();
    EXPECT_EQ(dlopen("libquorel-nao-existe.so.1", RTLD_LAZY), nullptr);
    const char* erro = dlerror();
    ASSERT_NE(erro, nullptr);
    EXPECT_NE(std::strstr(erro, "No such file or directory"), nullptr) << erro;
    void* programa = dlopen(nullptr, RTLD_LAZY);
    EXPECT_NE(programa, nullptr);
    EXPECT_EQ(dlsym(programa, "dlopen"), reinterpret_cast<void*>(&::dlopen));
    dlclose(programa);
}
