// The standard records' fields (padrao.h), and the payer's block most CNAB 400 details fill alike.
#include "finance/banks/padrao.h"

#include "finance/banks/boleto.h"
#include "finance/banks/tabelas.h"

namespace quorel::bancos {

using F = Formato;

// Each row gives the first position (counted from 1), the width, the format and then a field name
// or, for Literal, the text itself. Rows must run without gap or overlap: {4, 14} ends at 17, so
// the next starts at 18, and {395, 6} ends at 400. Resizing one field means adjusting its
// neighbours. Carteira stands at two places with different widths, 3 and 1. The literal 033 at 140
// is Santander's number in lista_bancos.h, so a record for another bank has to replace it.
const Campo kCamposDetalhe400[] = {
    {1, 1, F::Literal, "1"},
    {2, 2, F::N, "TipoInscricao"},
    {4, 14, F::N, "CNPJCPF"},
    {18, 2, F::Brancos, ""},
    {20, 1, F::A, "DigitoConta"},
    {21, 1, F::Literal, "0"},
    {22, 3, F::N, "Carteira"},
    {25, 5, F::N, "Agencia"},
    {30, 7, F::N, "Conta"},
    {37, 1, F::A, "DigitoConta"},
    {38, 25, F::A, "SeuNumero"},
    {63, 3, F::Literal, "000"},
    {66, 1, F::A, "CodigoMulta"},
    {67, 4, F::N, "PercentualMulta"},
    {71, 11, F::N, "NossoNumero"},
    {82, 1, F::A, "DigitoNossoNumero"},
    {83, 7, F::Brancos, ""},
    {90, 1, F::A, "CodigoMulta"},
    {91, 13, F::N, "ValorMulta"},
    {104, 2, F::N, "DiasMulta"},
    {106, 2, F::Brancos, ""},
    {108, 1, F::A, "Carteira"},
    {109, 2, F::N, "Ocorrencia"},
    {111, 10, F::A, "NumeroDocumento"},
    {121, 6, F::N, "Vencimento"},
    {127, 13, F::N, "Valor"},
    {140, 3, F::Literal, "033"},
    {143, 5, F::Zeros, ""},
    {148, 2, F::A, "Especie"},
    {150, 1, F::A, "Aceite"},
    {151, 6, F::N, "DataDocumento"},
    {157, 2, F::N, "Instrucao1"},
    {159, 2, F::N, "Instrucao2"},
    {161, 13, F::N, "ValorMora"},
    {174, 6, F::N, "DataDesconto"},
    {180, 13, F::N, "ValorDesconto"},
    {193, 13, F::N, "ValorIOF"},
    {206, 13, F::N, "ValorAbatimento"},
    {219, 2, F::A, "TipoSacado"},
    {221, 14, F::N, "CNPJCPFSacado"},
    {235, 40, F::T, "NomeSacado"},
    {275, 40, F::T, "Endereco"},
    {315, 12, F::T, "Bairro"},
    {327, 8, F::N, "CEP"},
    {335, 15, F::T, "Cidade"},
    {350, 2, F::A, "UF"},
    {352, 30, F::T, "NomeAvalista"},
    {382, 10, F::Brancos, ""},
    {392, 2, F::N, "DiasProtesto"},
    {394, 1, F::Brancos, ""},
    {395, 6, F::N, "Sequencia"},
};
// Pairs the table with the record length its last row must reach. The extern declaration in
// padrao.h gives this constant external linkage; the field array has none and stays private to
// this file.
const LayoutPadrao kPadraoDetalhe400 {400, kCamposDetalhe400};

// The sequence is the literal 000001 because the header opens the file; the detail, message and
// trailer records take theirs from Sequencia. COBRANCA is 8 letters plus 7 blanks, which fills its
// 15 positions exactly.
const Campo kCamposHeader400[] = {
    {1, 11, F::Literal, "01REMESSA01"},
    {12, 15, F::Literal, "COBRANCA       "},
    {27, 4, F::N, "Agencia"},
    {31, 1, F::A, "DigitoAgencia"},
    {32, 8, F::N, "Conta"},
    {40, 1, F::A, "DigitoConta"},
    {41, 6, F::Brancos, ""},
    {47, 30, F::T, "NomeCedente"},
    {77, 3, F::N, "Banco"},
    {80, 15, F::A, "NomeBanco"},
    {95, 6, F::N, "Data"},
    {101, 294, F::Brancos, ""},
    {395, 6, F::Literal, "000001"},
};
const LayoutPadrao kPadraoHeader400 {400, kCamposHeader400};

// Batch 0000 and record type 0 mark the file header. Data has 8 positions here against 6 in the
// CNAB 400 header, so the same date text cannot serve both.
const Campo kCamposHeaderArquivo240[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0000"},
    {8, 1, F::Literal, "0"},
    {9, 9, F::Brancos, ""},
    {18, 1, F::A, "TipoInscricao"},
    {19, 14, F::N, "CNPJCPF"},
    {33, 20, F::A, "Convenio"},
    {53, 5, F::N, "Agencia"},
    {58, 1, F::A, "DigitoAgencia"},
    {59, 12, F::N, "Conta"},
    {71, 1, F::A, "DigitoConta"},
    {72, 1, F::Brancos, ""},
    {73, 30, F::T, "NomeCedente"},
    {103, 30, F::T, "NomeBanco"},
    {133, 10, F::Brancos, ""},
    {143, 1, F::Literal, "1"},
    {144, 8, F::N, "Data"},
    {152, 6, F::N, "Hora"},
    {158, 6, F::N, "NumeroRemessa"},
    {164, 3, F::N, "VersaoArquivo"},
    {167, 5, F::Zeros, ""},
    {172, 69, F::Brancos, ""},
};
const LayoutPadrao kPadraoHeaderArquivo240 {240, kCamposHeaderArquivo240};

// CNPJCPF is 15 wide here and 14 in the file header, which pushes Convenio from 33 to 34 and the
// fields up to NomeCedente one position further. The batch number is the literal 0001, repeated in
// segments P, Q, R and S and in the batch trailer.
const Campo kCamposHeaderLote240[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "1"},
    {9, 1, F::Literal, "R"},
    {10, 2, F::Literal, "01"},
    {12, 2, F::Brancos, ""},
    {14, 3, F::N, "VersaoLote"},
    {17, 1, F::Brancos, ""},
    {18, 1, F::A, "TipoInscricao"},
    {19, 15, F::N, "CNPJCPF"},
    {34, 20, F::A, "Convenio"},
    {54, 5, F::N, "Agencia"},
    {59, 1, F::A, "DigitoAgencia"},
    {60, 12, F::N, "Conta"},
    {72, 1, F::A, "DigitoConta"},
    {73, 1, F::Brancos, ""},
    {74, 30, F::T, "NomeCedente"},
    {104, 80, F::Brancos, ""},
    {184, 8, F::N, "NumeroRemessa"},
    {192, 8, F::N, "Data"},
    {200, 8, F::Zeros, ""},
    {208, 33, F::Brancos, ""},
};
const LayoutPadrao kPadraoHeaderLote240 {240, kCamposHeaderLote240};

// Five lines of 69 positions start at 3, 72, 141, 210 and 279 and end at 347; blanks then fill up
// to the sequence number at 395.
const Campo kCamposMensagem400[] = {
    {1, 1, F::Literal, "2"},
    {2, 1, F::Brancos, ""},
    {3, 69, F::T, "Linha1"},
    {72, 69, F::T, "Linha2"},
    {141, 69, F::T, "Linha3"},
    {210, 69, F::T, "Linha4"},
    {279, 69, F::T, "Linha5"},
    {348, 47, F::Brancos, ""},
    {395, 6, F::N, "Sequencia"},
};
const LayoutPadrao kPadraoMensagem400 {400, kCamposMensagem400};

// Positions 1 to 17 follow one pattern in segments P, Q, R and S, where only the segment letter at
// 14 differs, so a change there belongs in all four. Money fields are 15 wide against 13 in the
// CNAB 400 detail, and NossoNumero is one text field of 20 with no separate digit field.
const Campo kCamposSegmentoP[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "3"},
    {9, 5, F::N, "Sequencia"},
    {14, 1, F::Literal, "P"},
    {15, 1, F::Brancos, ""},
    {16, 2, F::N, "Movimento"},
    {18, 5, F::N, "Agencia"},
    {23, 1, F::A, "DigitoAgencia"},
    {24, 12, F::N, "Conta"},
    {36, 1, F::A, "DigitoConta"},
    {37, 1, F::Brancos, ""},
    {38, 20, F::A, "NossoNumero"},
    {58, 1, F::A, "Carteira"},
    {59, 1, F::Literal, "1"},
    {60, 1, F::Brancos, ""},
    {61, 2, F::A, "Emissao"},
    {63, 15, F::A, "NumeroDocumento"},
    {78, 8, F::N, "Vencimento"},
    {86, 15, F::N, "Valor"},
    {101, 5, F::Zeros, ""},
    {106, 1, F::Brancos, ""},
    {107, 2, F::A, "Especie"},
    {109, 1, F::A, "Aceite"},
    {110, 8, F::N, "DataDocumento"},
    {118, 1, F::A, "CodigoMora"},
    {119, 8, F::N, "DataMora"},
    {127, 15, F::N, "ValorMora"},
    {142, 1, F::A, "CodigoDesconto"},
    {143, 8, F::N, "DataDesconto"},
    {151, 15, F::N, "ValorDesconto"},
    {166, 15, F::N, "ValorIOF"},
    {181, 15, F::N, "ValorAbatimento"},
    {196, 25, F::A, "SeuNumero"},
    {221, 1, F::A, "CodigoProtesto"},
    {222, 2, F::N, "DiasProtesto"},
    {224, 1, F::A, "CodigoBaixa"},
    {225, 3, F::N, "DiasBaixa"},
    {228, 2, F::Literal, "09"},
    {230, 10, F::Zeros, ""},
    {240, 1, F::Brancos, ""},
};
const LayoutPadrao kPadraoSegmentoP {240, kCamposSegmentoP};

// The payer's document takes 15 positions here and 14 in the CNAB 400 detail. The guarantor has a
// type and a document too, where that detail carries only the name.
const Campo kCamposSegmentoQ[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "3"},
    {9, 5, F::N, "Sequencia"},
    {14, 1, F::Literal, "Q"},
    {15, 1, F::Brancos, ""},
    {16, 2, F::N, "Movimento"},
    {18, 1, F::A, "TipoSacado"},
    {19, 15, F::N, "CNPJCPFSacado"},
    {34, 40, F::T, "NomeSacado"},
    {74, 40, F::T, "Endereco"},
    {114, 15, F::T, "Bairro"},
    {129, 8, F::N, "CEP"},
    {137, 15, F::T, "Cidade"},
    {152, 2, F::A, "UF"},
    {154, 1, F::A, "TipoAvalista"},
    {155, 15, F::N, "CNPJCPFAvalista"},
    {170, 40, F::T, "NomeAvalista"},
    {210, 3, F::Literal, "000"},
    {213, 28, F::Brancos, ""},
};
const LayoutPadrao kPadraoSegmentoQ {240, kCamposSegmentoQ};

// Position 42 is a literal 0 where position 18 has TipoDesconto2, so the third discount has date
// and value fields but no type field; a bank that needs one must replace the literal.
const Campo kCamposSegmentoR[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "3"},
    {9, 5, F::N, "Sequencia"},
    {14, 1, F::Literal, "R"},
    {15, 1, F::Brancos, ""},
    {16, 2, F::N, "Movimento"},
    {18, 1, F::A, "TipoDesconto2"},
    {19, 8, F::N, "DataDesconto2"},
    {27, 15, F::N, "ValorDesconto2"},
    {42, 1, F::Literal, "0"},
    {43, 8, F::N, "DataDesconto3"},
    {51, 15, F::N, "ValorDesconto3"},
    {66, 1, F::A, "CodigoMulta"},
    {67, 8, F::N, "DataMulta"},
    {75, 15, F::N, "ValorMulta"},
    {90, 10, F::Brancos, ""},
    {100, 40, F::T, "Mensagem1"},
    {140, 40, F::T, "Mensagem2"},
    {180, 20, F::Brancos, ""},
    {200, 16, F::Zeros, ""},
    {216, 1, F::Brancos, ""},
    {217, 12, F::Zeros, ""},
    {229, 2, F::Brancos, ""},
    {231, 1, F::Literal, "0"},
    {232, 9, F::Brancos, ""},
};
const LayoutPadrao kPadraoSegmentoR {240, kCamposSegmentoR};

// Five messages of 40 characters run from 19 to 218.
const Campo kCamposSegmentoS[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "3"},
    {9, 5, F::N, "Sequencia"},
    {14, 1, F::Literal, "S"},
    {15, 1, F::Brancos, ""},
    {16, 2, F::N, "Movimento"},
    {18, 1, F::Literal, "3"},
    {19, 40, F::T, "Mensagem1"},
    {59, 40, F::T, "Mensagem2"},
    {99, 40, F::T, "Mensagem3"},
    {139, 40, F::T, "Mensagem4"},
    {179, 40, F::T, "Mensagem5"},
    {219, 22, F::Brancos, ""},
};
const LayoutPadrao kPadraoSegmentoS {240, kCamposSegmentoS};

// Positions 1 to 8 are blank here, where the other segments carry bank, batch and record type, and
// so is everything from 18 on. A bank's record built from this one has to supply both that opening
// and its optional data.
const Campo kCamposSegmentoY[] = {
    {1, 8, F::Brancos, ""},
    {9, 5, F::N, "Sequencia"},
    {14, 1, F::Literal, "Y"},
    {15, 1, F::Brancos, ""},
    {16, 2, F::N, "Movimento"},
    {18, 176, F::Brancos, ""},
    {194, 47, F::Brancos, ""},
};
const LayoutPadrao kPadraoSegmentoY {240, kCamposSegmentoY};

// Sequencia continues the numbering that the header starts at 000001.
const Campo kCamposTrailer400[] = {
    {1, 1, F::Literal, "9"},
    {2, 393, F::Brancos, ""},
    {395, 6, F::N, "Sequencia"},
};
const LayoutPadrao kPadraoTrailer400 {400, kCamposTrailer400};

// The batch count is the literal 000001, which holds only while the file carries the single batch
// 0001.
const Campo kCamposTrailerArquivo240[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "9999"},
    {8, 1, F::Literal, "9"},
    {9, 9, F::Brancos, ""},
    {18, 6, F::Literal, "000001"},
    {24, 6, F::N, "QtdRegistros"},
    {30, 6, F::Zeros, ""},
    {36, 205, F::Brancos, ""},
};
const LayoutPadrao kPadraoTrailerArquivo240 {240, kCamposTrailerArquivo240};

// QtdRegistros has the same name in the file trailer but counts only this batch here, so the two
// need separate values. ValorTotal is 17 wide, two more than a title's Valor in segment P, which
// leaves room for the sum.
const Campo kCamposTrailerLote240[] = {
    {1, 3, F::N, "Banco"},
    {4, 4, F::Literal, "0001"},
    {8, 1, F::Literal, "5"},
    {9, 9, F::Brancos, ""},
    {18, 6, F::N, "QtdRegistros"},
    {24, 6, F::N, "QtdTitulos"},
    {30, 17, F::N, "ValorTotal"},
    {47, 69, F::Zeros, ""},
    {116, 125, F::Brancos, ""},
};
const LayoutPadrao kPadraoTrailerLote240 {240, kCamposTrailerLote240};

Registro& enderecoSacado400(Registro& r, const TVORaSacado& s)
{
    return r.set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF);
}

} // namespace quorel::bancos
