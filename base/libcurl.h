#pragma once
// libcurl opened on first use (see biblioteca_dinamica.h), so the program's start loads none of
// its dependencies. libcurl's header still gives the types and constants; the calls are these.
// The first one opens the library and runs its global initialisation, once for the process.
// Without the library every call fails as a transfer that could not start: easy_init() gives
// nullptr, the others CURLE_FAILED_INIT (or nothing), and erro() says why in Portuguese.
#include "base/biblioteca_dinamica.h"

#include <QString>

#include <curl/curl.h>

#include <type_traits>

namespace quorel::libcurl {

// Opens libcurl if not yet done; true when it is usable.
bool disponivel();
// Why libcurl cannot be used; empty when it can.
QString erro();

CURL* easy_init();
void easy_cleanup(CURL* c);
void easy_reset(CURL* c);
CURLcode easy_perform(CURL* c);
const char* easy_strerror(CURLcode codigo);
curl_slist* slist_append(curl_slist* lista, const char* texto);
void slist_free_all(curl_slist* lista);
// The value's pointer as libcurl's own getinfo takes it (the info's type decides which).
CURLcode easy_getinfo(CURL* c, CURLINFO info, void* valor);

namespace detalhe {
// The value read by the option's type range (long, object, function, curl_off_t, blob), as
// libcurl's numbering of the options defines them, and passed on as that type. The option comes
// as its number: va_start after an enum parameter is undefined (the enum may be promoted).
CURLcode setopt(CURL* c, int opcao, ...);
} // namespace detalhe

// A whole number goes as long, or as curl_off_t to the options of that range (an int or an
// enum passed through the variable arguments as it is would leave the upper half to chance).
template <class T>
CURLcode easy_setopt(CURL* c, CURLoption opcao, T valor)
{
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (opcao >= CURLOPTTYPE_OFF_T && opcao < CURLOPTTYPE_BLOB)
            return detalhe::setopt(c, opcao, static_cast<curl_off_t>(valor));
        return detalhe::setopt(c, opcao, static_cast<long>(valor));
    } else {
        return detalhe::setopt(c, opcao, valor);
    }
}

// The process's libcurl ("libcurl.so.4"); a test may stand another file in for it.
BibliotecaDoProcesso& biblioteca();

} // namespace quorel::libcurl
