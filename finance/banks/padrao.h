#pragma once
// The records most banks write alike, each field in the place and under the name most banks give
// it: the CNAB 240 file and batch headers and trailers and the segments P, Q, R, S and Y, and the
// common CNAB 400 header, detail, message record and trailer. A bank's record that follows one of
// them is built from it with only the bank's departures (LayoutRegistro's second constructor): its
// number, its literals, and the fields it moves, resizes or leaves blank. A record no standard fits
// (return records, a bank's own companion records) keeps a table of its own.
#include "finance/banks/boleto.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

// CNAB 400 detail (record 1)
extern const LayoutPadrao kPadraoDetalhe400;
// CNAB 400 remittance header
extern const LayoutPadrao kPadraoHeader400;
// CNAB 240 file header (record type 0)
extern const LayoutPadrao kPadraoHeaderArquivo240;
// CNAB 240 batch header (record type 1)
extern const LayoutPadrao kPadraoHeaderLote240;
// CNAB 400 message record (record 2)
extern const LayoutPadrao kPadraoMensagem400;
// CNAB 240 segment P: the title, its dates, values and instructions
extern const LayoutPadrao kPadraoSegmentoP;
// CNAB 240 segment Q: the payer and the guarantor
extern const LayoutPadrao kPadraoSegmentoQ;
// CNAB 240 segment R: second and third discounts and the fine
extern const LayoutPadrao kPadraoSegmentoR;
// CNAB 240 segment S: messages printed on the slip
extern const LayoutPadrao kPadraoSegmentoS;
// CNAB 240 segment Y: optional data (the PIX key)
extern const LayoutPadrao kPadraoSegmentoY;
// CNAB 400 trailer (record 9)
extern const LayoutPadrao kPadraoTrailer400;
// CNAB 240 file trailer (record type 9)
extern const LayoutPadrao kPadraoTrailerArquivo240;
// CNAB 240 batch trailer (record type 5)
extern const LayoutPadrao kPadraoTrailerLote240;

// The payer's name and address as most CNAB 400 details carry them (the address as street and
// number, the CEP as its eight digits), in the standard detail's fields and order. Inline, so the
// field names are the caller's literals, as the record's quick lookup expects.
inline Registro& enderecoSacado400(Registro& r, const TVORaSacado& s)
{
    return r.set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF);
}

} // namespace quorel::bancos
