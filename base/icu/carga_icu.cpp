#include "base/icu/carga_icu.h"

#include <dlfcn.h>
#include <link.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Dlopen = void* (*)(const char*, int) noexcept;

Dlopen dlopenReal()
{
    static const Dlopen real = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    return real;
}

// "libicuuc.so.72.1" -> "72", "libicuuc.so.4_0" -> "4"; empty when the name is not a versioned Unicode library.
std::string versaoIcu(const char* base)
{
    if (std::strncmp(base, "libicu", 6) != 0)
        return {};
    const char* so = std::strstr(base, ".so.");
    if (!so)
        return {};
    const char* v = so + 4;
    const char* fim = v;
    while (*fim >= '0' && *fim <= '9')
        ++fim;
    if (fim == v || (*fim != '\0' && *fim != '.' && *fim != '_'))
        return {};
    for (const char* p = fim; *p; ++p) // "72.1", "4_0": digits, dots and underscores after the major
        if (*p != '.' && *p != '_' && (*p < '0' || *p > '9'))
            return {};
    return std::string(v, fim);
}

const char* nomeBase(const char* caminho)
{
    const char* barra = std::strrchr(caminho, '/');
    return barra ? barra + 1 : caminho;
}

// The major versions of the Unicode libraries in the process, read once: they come in with the
// toolkit's own libraries, before any plugin asks for a name.
const std::vector<std::string>& versoesCarregadas()
{
    static const std::vector<std::string> versoes = [] {
        std::vector<std::string> v;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* dados) {
            auto& lista = *static_cast<std::vector<std::string>*>(dados);
            if (info->dlpi_name && *info->dlpi_name) {
                std::string versao = versaoIcu(nomeBase(info->dlpi_name));
                if (!versao.empty() && std::find(lista.begin(), lista.end(), versao) == lista.end())
                    lista.push_back(std::move(versao));
            }
            return 0;
            },
            &v);
        return v;
    }();
    return versoes;
}

bool recusar(const char* nome)
{
    if (!nome || std::strchr(nome, '/'))
        return false;
    const std::string versao = versaoIcu(nome);
    if (versao.empty())
        return false;
    const auto& carregadas = versoesCarregadas();
    return !carregadas.empty() && std::find(carregadas.begin(), carregadas.end(), versao) == carregadas.end();
}

// A path under a file that is not a folder fails at its one open, without the search, and leaves
// the linker's error text naming the library asked for.
[[gnu::noinline]] void* falhar(const char* nome, int modo)
{
    const std::string caminho = std::string("/dev/null/") + nome;
    return dlopenReal()(caminho.c_str(), modo);
}

} // namespace

extern "C" [[gnu::visibility("default")]] void* dlopen(const char* nome, int modo) noexcept
{
    if (recusar(nome)) [[unlikely]]
        return falhar(nome, modo);
    return dlopenReal()(nome, modo); // a jump: the C library reads its caller from the return address
}

namespace quorel {

bool cargaIcuAtiva()
{
    // The process-wide lookup, the one every library's call is bound through.
    return dlsym(RTLD_DEFAULT, "dlopen") == reinterpret_cast<void*>(&::dlopen);
}

} // namespace quorel
