/*
 * Hands out a table of function pointers taken from a shared library opened at run time.
 * biblioteca() keeps the one instance with its symbol names, and funcoes() fills the table from
 * it.
 */
#include "report/libxlsxwriter.h"

namespace quorel::libxlsxwriter {

BibliotecaDoProcesso& biblioteca()
{
    // In the order of Funcoes' members.
    static BibliotecaDoProcesso b("libxlsxwriter.so.4",
                                  {"workbook_new", "workbook_add_worksheet", "workbook_add_format", "workbook_close",
                                   "format_set_bold", "format_set_num_format", "worksheet_write_number",
                                   "worksheet_write_datetime", "worksheet_write_string", "worksheet_set_column",
                                   "lxw_strerror"});
    return b;
}

std::optional<Funcoes> funcoes()
{
    const BibliotecaDinamica* b = biblioteca().carregada();
    if (!b)
        return std::nullopt;
    // The index pairs each pointer with the name at the same position in biblioteca(), so both
    // orders must change together; after a swap the code would still compile but call the wrong
    // function.
    std::size_t i = 0;
    const auto proxima = [&]<class F>(F& f) { f = b->funcao<F>(i++); };
    Funcoes r {};
    proxima(r.workbook_new);
    proxima(r.workbook_add_worksheet);
    proxima(r.workbook_add_format);
    proxima(r.workbook_close);
    proxima(r.format_set_bold);
    proxima(r.format_set_num_format);
    proxima(r.worksheet_write_number);
    proxima(r.worksheet_write_datetime);
    proxima(r.worksheet_write_string);
    proxima(r.worksheet_set_column);
    proxima(r.lxw_strerror);
    return r;
}

QString erro()
{
    return biblioteca().erro();
}

} // namespace quorel::libxlsxwriter
