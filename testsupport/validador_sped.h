#pragma once
// An outside judge of the two SPED files, for the tests: it reads a file as the tax authority's
// validator reads it and knows nothing of our writers. Its tables are typed from the published
// layouts (EFD ICMS/IPI and EFD-Contribuições), never taken from the writers' own tables:
//
// - every line is "|REG|...|", every register known to the layout, with its number of fields;
// - the registers come in the order and hierarchy of the layout (a child follows its parent,
//   siblings keep the layout's order, a single register is not repeated);
// - the block openers say whether the block has data, and X990, 0990, 9900, 9990 and 9999
//   count what the file holds;
// - the participants, items and units the documents name are in block 0;
// - a cancelled, denied or voided document has no item lines;
// - the arithmetic the validator applies: in EFD ICMS/IPI each C190 is the sum of its C170 by
//   CST, CFOP and rate, each C100 the sum of its C190, E110 the sum of the month's C190 and of its
//   adjustments, and E116 what E110 leaves to pay; in EFD-Contribuições each line's PIS and
//   COFINS is its base times its rate, the M210/M610 bases are the bases of the lines that feed
//   them (by rate), M105/M505 the bases of the credit lines (by CST), M400/M800 the revenue of the
//   lines not subject to the contributions (by CST), M200/M600 the sums of their M210/M610 and of
//   the credits used, M205/M605 what M200/M600 leave to pay, 1100/1500 their own balances.
//
// Amounts are compared to the cent (a product of base and rate within one cent).
//
// The Sintegra file (the ICMS agreement 57/95) is judged the same way, its positions typed from
// the agreement's manual: every line 126 wide, the record types in the manual's order, record 90's
// counts, the valor contábil of records 50 and 61 split whole into base, exempt or not taxed and
// other, no ICMS base on an item of an untaxed situation (54), and the items' bases (54) adding
// up to the base of their document's record 50.
#include <QString>
#include <QStringList>

namespace quorel::testes {

enum class ArquivoSped {
    Fiscal,
    Contribuicoes
};

// The faults found, each naming the line; empty when the file passes.
QStringList validarSped(const QStringList& linhas, ArquivoSped leiaute);
// The same for a file on disk: single-byte code page, every line ended by CR LF, no byte-order mark.
QStringList validarArquivoSped(const QString& caminho, ArquivoSped leiaute);

// The faults of a Sintegra file's lines, each naming the line; empty when the file passes.
QStringList validarSintegra(const QStringList& linhas);
// The same for a file on disk (single-byte code page, every line ended by CR LF).
QStringList validarArquivoSintegra(const QString& caminho);

// A number of a field as the files write it ("1234,56"); 0 for an empty field.
long double numeroSped(const QString& campo);

} // namespace quorel::testes
