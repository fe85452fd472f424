/*
 * Forwards the CUPS calls to a client library opened at run time, so the program needs no link
 * against it. Each wrapper asks biblioteca() for the loaded library, picks the function by its
 * FuncaoCups index, casts it to the type that cups.h declares and passes the arguments on. With no
 * library loaded, a wrapper returns a failure value, or does nothing when it returns void.
 */
#include "devices/ports/libcups.h"

namespace quorel::libcups {

namespace {

// The functions looked up, in the order of their names in biblioteca().
enum FuncaoCups : std::size_t {
    GetDests2,
    FreeDests,
    LastErrorString,
    CreateJob,
    StartDocument,
    WriteRequestData,
    FinishDocument,
    CancelJob2
};

} // namespace

BibliotecaDoProcesso& biblioteca()
{
    // A name's position here is its FuncaoCups index: CancelJob2 is 7, so it must be the eighth
    // name. An entry added to one list and not the other would make funcao() cast one function to
    // another's signature.
    static BibliotecaDoProcesso b("libcups.so.2", {"cupsGetDests2", "cupsFreeDests", "cupsLastErrorString", "cupsCreateJob", "cupsStartDocument", "cupsWriteRequestData", "cupsFinishDocument", "cupsCancelJob2"});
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

// The output pointer is cleared first, so without the library the caller gets a count of 0
// together with a null list.
int cupsGetDests2(http_t* http, cups_dest_t** dests)
{
    *dests = nullptr;
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsGetDests2)>(GetDests2)(http, dests) : 0;
}

void cupsFreeDests(int num_dests, cups_dest_t* dests)
{
    if (BibliotecaDinamica* b = biblioteca().carregada())
        b->funcao<decltype(&::cupsFreeDests)>(FreeDests)(num_dests, dests);
}

const char* cupsLastErrorString()
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsLastErrorString)>(LastErrorString)() : "CUPS indisponível";
}

int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options, cups_option_t* options)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    // Job ids start at 1 in CUPS, and 0 is its own answer for a job that was not created.
    return b ? b->funcao<decltype(&::cupsCreateJob)>(CreateJob)(http, name, title, num_options, options) : 0;
}

http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname, const char* format,
                                int last_document)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsStartDocument)>(StartDocument)(http, name, job_id, docname, format, last_document)
             : HTTP_STATUS_ERROR;
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsWriteRequestData)>(WriteRequestData)(http, buffer, length) : HTTP_STATUS_ERROR;
}

ipp_status_t cupsFinishDocument(http_t* http, const char* name)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsFinishDocument)>(FinishDocument)(http, name) : IPP_STATUS_ERROR_INTERNAL;
}

ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge)
{
    BibliotecaDinamica* b = biblioteca().carregada();
    return b ? b->funcao<decltype(&::cupsCancelJob2)>(CancelJob2)(http, name, job_id, purge) : IPP_STATUS_ERROR_INTERNAL;
}

} // namespace quorel::libcups
