#pragma once
// What Safra (own and through Bradesco), Bic, Daycoval and Rendimento share: CNAB 400 files in
// Bradesco's shape ("01REMESSA01COBRANCA" header, one detail per title at the same columns, a
// trailer of blanks and the sequence) with small differences per bank. The check digits, the
// species and payer-kind codes, the trailer that carries the count and the sum of the titles,
// and the reading of a return detail live here once; each bank keeps its own record tables.
#include "base/currency.h"
#include "finance/banks/retorno.h"
#include "finance/banks/tipos.h"

#include <QString>
#include <QStringList>
#include <QDate>
#include <QStringView>

#include <span>

namespace quorel::bancos {

class LayoutRegistro;
class TVORaBancoClass;
class TVORaTitulo;

namespace correspondentes {

// Weighted sum of the digits (weights 2 to `pesoMaximo` from the right, starting again at 2)
// modulo 11. Anything but a digit weighs nothing.
int restoModulo11(QStringView texto, int pesoMaximo);

// A species code by its name ("DM" 01 ...), compared as written or regardless of case; a name
// the table does not hold goes as written (the record refuses one that does not fit).
struct CodigoEspecie {
    const char* nome;
    const char* codigo;
};
QString especie400(const QString& especie, std::span<const CodigoEspecie> tabela, bool ignorarCaixa);
// "DM" 01, "NP" 02, "NS" 03, "RC" 05, "DS" 09: Safra, Safra through Bradesco and Daycoval.
std::span<const CodigoEspecie> especiesSafra();
// "DM" 01, "NP" 02, "NS" 03, "CS" 04, "ND" 11, "DS" 12: Bic and Rendimento (with "OU" 99).
std::span<const CodigoEspecie> especiesBic();

// The payer's kind in two digits: "01" person, "02" company, `outro` for any other.
QString tipoSacado(TVORaPessoa p, const char* outro);

// The title characteristic the family writes at 108: "1" simple, "2" linked. Any other has no
// code and stops the remittance naming it (the record would come out a position short).
QString caracteristicaTitulo(const QString& nomeBanco, TVORaCaracTitulo c);

// Count and sum of the details of the remittance being written, kept by the layout object and
// started afresh by each header: two remittances never mix their totals.
struct Totais400 {
    int quantidade = 0;
    Currency total;
    int numeroRemessa = 0;

    void iniciar(int numero)
    {
        quantidade = 0;
        total = Currency();
        numeroRemessa = numero;
    }
    void somar(Currency valor)
    {
        ++quantidade;
        total += valor;
    }
    // The remittance number in the three places the records give it: its last three digits.
    int numeroTresDigitos() const { return numeroRemessa % 1000; }
};
// The trailer with the count (369-376), the sum in cents (377-391) and the remittance number.
void gerarTrailerComTotais(const Totais400& totais, QStringList& remessa);
const LayoutRegistro& trailerComTotais400();

// How a bank of the family reads the details of its CNAB 400 return.
struct Leitura400 {
    int tamNossoNumero; // our number at 063
    int posMotivo; // reason field
    int tamMotivo;
    bool motivoSoRecusado; // the reason is read only for code 03
    bool motivoZeroConta; // a non-blank reason of zeros is kept
    bool lerOutrosCreditos; // other credits at 280
    bool lerDataCredito; // credit date at 296
};
// Reads every detail ("1") between the header and the trailer into a cleared title list. Codes
// that are not numbers stop the reading naming the line and the field.
void lerDetalhes400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Leitura400& l);
// The header of a return of the family and the payee it names. Another bank's file is refused with
// the file's name, " não é um arquivo de retorno do " and the bank's name; the file's number and
// date are read; the agency and account given are checked against the payee's (none when empty);
// unless the payee is taken from the file, the company code must be the payee's code ("Código da
// Empresa do arquivo inválido."); the payee's kind of person comes from the first detail and, when
// the payee is taken from the file, its CNPJ/CPF (a wrong one stops the reading with the
// validator's message), code and name. Gives the company code.
struct Cabecalho400 {
    int banco; // the number the file must carry at 077-079
    int tamCodigo; // company code at 027, zero-filled to this width
    int posNumeroArquivo;
    int tamNumeroArquivo;
    QString agencia;
    QString conta;
};
QString lerCabecalho400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Cabecalho400& c);

// Agency-digit/account-digit as the payee keeps them: the slip's payee box of the family.
QString codigoCedenteImpresso(const TVORaBancoClass& b);

// A date "ddmmyy" of a return, null when it is zeros or no date.
QDate data6Retorno(LinhaRetorno s);

} // namespace correspondentes
} // namespace quorel::bancos
