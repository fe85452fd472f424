#pragma once
// The ASBACE key of the state banks: a 25-digit free field closed by two control digits, a
// modulus 10 (weights 2 and 1) and a modulus 11 (weights 2 to 7) that raises the first when it
// would leave a remainder of 1. Banrisul also closes its our number with the same two digits.
#include "finance/banks/retorno.h"
#include "finance/banks/tipos.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace quorel::bancos {

// The two control digits of a key of digits, weighed from its last character. A key holding
// anything but digits is a programming error here: each bank refuses its unfit fields by name
// before composing the key (exigirDigitos).
QString digitosASBACE(QStringView chave);

// Stops a key or record built on a value that is not what the layout weighs: `valor` must be
// digits only and, when `tamanho` is above 0, exactly that many. The message names the bank, the
// field and the value as it came.
void exigirDigitos(const QString& banco, const char* campo, const QString& valor, int tamanho = 0);

struct MotivoBanco;
struct TabelaOcorrencias;
class LayoutRegistro;
class TVORaBancoClass;

// The return occurrences Banese and Banestes share; those of the credit split and the automatic
// debit (29, 33, 34, 35) are read in CNAB 240 and, when `rateioTambemEm` is c400, in CNAB 400 too.
const TabelaOcorrencias& ocorrenciasEstaduais(TVORaLayoutRemessa rateioTambemEm);
// The rejection texts Banese and Banestes share (codes 1 to 68); empty for another code.
QString rejeicaoEstadual(int codigo);
// Their settlement (1 to 8, under toRetornoLiquidado), write-off (9 to 15, under toRetornoBaixado)
// and fee (under toRetornoTarifaOcorrencias) reasons.
std::span<const MotivoBanco> motivosEstaduais();
class TVORaTitulo;

// Banese and Banestes write the same CNAB 400 header and detail and read the same return; what
// differs is carried here.
struct Estadual400 {
    QString codigoConta; // the 11 digits of the payee's account both records carry
    QString instrucao; // the remittance instruction of the title (each bank's own codes)
    QString codigoMora; // position 161
};

const LayoutRegistro& layoutHeaderEstadual400();
const LayoutRegistro& layoutDetalheEstadual400();
void gerarHeaderEstadual400(TVORaBancoClass& banco, const QString& codigoConta, QStringList& remessa);
void gerarDetalheEstadual400(TVORaBancoClass& banco, TVORaTitulo& t, const Estadual400& e, QStringList& remessa);

// The return both read: `posMotivos` and `qtdMotivos` place the reason codes; with
// `recebidoLiquido` the amount paid goes to ValorPago and the amount received is it less the
// collection expense (else the amount paid is the amount received).
void lerRetornoEstadual400(TVORaBancoClass& banco, const LinhasRetorno& linhas, int posMotivos, int qtdMotivos,
                           bool recebidoLiquido);

} // namespace quorel::bancos
