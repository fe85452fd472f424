#pragma once
// The CUPS client opened on first use (see base/biblioteca_dinamica.h), so the program's start
// loads none of its dependencies. The header still gives the types and constants; the calls the
// spooler makes are these, each failing as the spooler would when the library is missing
// (no queues, no job, an error status) while erro() says why in Portuguese.
#include "base/biblioteca_dinamica.h"

#include <cups/cups.h>

namespace quorel::libcups {

// Opens the CUPS client if not yet done; true when it is usable.
bool disponivel();
// Why it cannot be used; empty when it can.
QString erro();

int cupsGetDests2(http_t* http, cups_dest_t** dests);
void cupsFreeDests(int num_dests, cups_dest_t* dests);
const char* cupsLastErrorString();
int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options, cups_option_t* options);
http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname, const char* format,
                                int last_document);
http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length);
ipp_status_t cupsFinishDocument(http_t* http, const char* name);
ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge);

// The process's CUPS client ("libcups.so.2"); a test may stand another file in for it.
BibliotecaDoProcesso& biblioteca();

} // namespace quorel::libcups
