#pragma once
// libxlsxwriter opened on first use (see base/biblioteca_dinamica.h): only a spreadsheet export
// needs it, never the program's start. The header still gives the types and constants.
#include "base/biblioteca_dinamica.h"

#include <xlsxwriter.h>

#include <optional>

namespace quorel::libxlsxwriter {

// The functions the export calls.
struct Funcoes {
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::lxw_strerror) lxw_strerror;
};

// Opens the library if not yet done; nothing when it cannot be used (erro() says why).
std::optional<Funcoes> funcoes();
QString erro();

// The process's libxlsxwriter ("libxlsxwriter.so.4"); a test may stand another file in for it.
BibliotecaDoProcesso& biblioteca();

} // namespace quorel::libxlsxwriter
