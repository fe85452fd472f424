/*
 * Forwards calls to function pointers held by one shared BibliotecaDoProcesso. A wrapper asks
 * carregada() for the library, picks the entry by its FuncaoCurl position, casts it to libcurl's
 * own signature and calls it; a null library becomes that wrapper's failure result. A handle comes
 * from easy_init(), takes its options through setopt(), runs in easy_perform() and ends in
 * easy_cleanup().
 */
#include "base/libcurl.h"

#include <cstdarg>

namespace quorel::libcurl {

namespace {

// The functions looked up, in the order of their names in biblioteca().
enum FuncaoCurl : std::size_t {
    GlobalInit,
    EasyInit,
    EasyCleanup,
    EasyReset,
    EasyPerform,
    EasyStrerror,
    EasySetopt,
    EasyGetinfo,
    SlistAppend,
    SlistFreeAll
};

// libcurl's global set-up, once for the process, before any handle: it is not thread-safe,
// and the first transfer may start on any worker.
QString iniciarCurlGlobal(const BibliotecaDinamica& b)
{
    // An empty result means success; other codes are turned into text through b itself, the
    // library received here.
    const CURLcode r = b.funcao<CURLcode (*)(long)>(GlobalInit)(CURL_GLOBAL_DEFAULT);
    if (r == CURLE_OK)
        return {};
    return QStringLiteral("A biblioteca de transferências (libcurl) não pôde ser iniciada: %1")
        .arg(QString::fromUtf8(b.funcao<const char* (*)(CURLcode)>(EasyStrerror)(r)));
}

} // namespace

BibliotecaDoProcesso& biblioteca()
{
    // Position alone ties a name to its enum value: EasyPerform is 4, so it must stay the fifth
    // name. A change to one list without the other would call a function through the wrong
    // signature.
    static BibliotecaDoProcesso b("libcurl.so.4",
                                  {"curl_global_init", "curl_easy_init", "curl_easy_cleanup", "curl_easy_reset",
                                   "curl_easy_perform", "curl_easy_strerror", "curl_easy_setopt",
                                   "curl_easy_getinfo", "curl_slist_append", "curl_slist_free_all"},
                                  iniciarCurlGlobal);
    return b;
}

bool disponivel()
{
    return biblioteca().carregada() != nullptr;
}

QString erro()
{
    return biblioteca().erro();
}

CURL* easy_init()
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<CURL* (*)()>(EasyInit)() : nullptr;
}

void easy_cleanup(CURL* h)
{
    // No handle, nothing to free: and no reason to open the library at exit.
    if (!h)
        return;
    if (BibliotecaDinamica* b = biblioteca().carregada())
        b->funcao<void (*)(CURL*)>(EasyCleanup)(h);
}

void easy_reset(CURL* h)
{
    if (!h)
        return;
    if (BibliotecaDinamica* b = biblioteca().carregada())
        b->funcao<void (*)(CURL*)>(EasyReset)(h);
}

CURLcode easy_perform(CURL* h)
{
    // A null handle fails here without opening the library.
    BibliotecaDinamica* b = h ? biblioteca().carregada() : nullptr;
    return b ? b->funcao<CURLcode (*)(CURL*)>(EasyPerform)(h) : CURLE_FAILED_INIT;
}

const char* easy_strerror(CURLcode codigo)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<const char* (*)(CURLcode)>(EasyStrerror)(codigo) : "libcurl indisponível";
}

// On failure the result is null and the old list still belongs to the caller, so keep its pointer
// until the result is checked.
curl_slist* slist_append(curl_slist* lista, const char* texto)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<curl_slist* (*)(curl_slist*, const char*)>(SlistAppend)(lista, texto) : nullptr;
}

// libcurl does not copy a list given as an option, so free it only after the transfers that use
// it.
void slist_free_all(curl_slist* lista)
{
    if (!lista)
        return;
    if (BibliotecaDinamica* b = biblioteca().carregada())
        b->funcao<void (*)(curl_slist*)>(SlistFreeAll)(lista);
}

CURLcode easy_getinfo(CURL* h, CURLINFO info, void* valor)
{
    BibliotecaDinamica* b = h ? biblioteca().carregada() : nullptr;
    // The cast keeps the "..." because libcurl's function is variadic, and some platforms pass
    // such arguments differently.
    return b ? b->funcao<CURLcode (*)(CURL*, CURLINFO, ...)>(EasyGetinfo)(h, info, valor) : CURLE_FAILED_INIT;
}

CURLcode detalhe::setopt(CURL* h, int numero, ...)
{
    const auto opcao = static_cast<CURLoption>(numero);
    BibliotecaDinamica* b = h ? biblioteca().carregada() : nullptr;
    if (!b)
        return CURLE_FAILED_INIT;
    const auto setopt = b->funcao<CURLcode (*)(CURL*, CURLoption, ...)>(EasySetopt);
    va_list args;
    va_start(args, numero);
    // The ranges are tested in ascending order, so the first match decides: CURLOPT_TIMEOUT (13)
    // is read as long, CURLOPT_URL (10002) as a pointer, CURLOPT_WRITEFUNCTION (20011) as a
    // function. The type read must be the one the caller passed, which is why easy_setopt() widens
    // whole numbers first.
    CURLcode r;
    if (opcao < CURLOPTTYPE_OBJECTPOINT)
        r = setopt(h, opcao, va_arg(args, long));
    else if (opcao < CURLOPTTYPE_FUNCTIONPOINT)
        r = setopt(h, opcao, va_arg(args, void*));
    else if (opcao < CURLOPTTYPE_OFF_T)
        r = setopt(h, opcao, va_arg(args, void (*)()));
    else if (opcao < CURLOPTTYPE_BLOB)
        r = setopt(h, opcao, va_arg(args, curl_off_t));
    else
        r = setopt(h, opcao, va_arg(args, curl_blob*));
    va_end(args);
    return r;
}

} // namespace quorel::libcurl
