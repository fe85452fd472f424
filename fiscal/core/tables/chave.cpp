/*
 * Builds, checks, formats and takes apart the 44-digit access key of Brazilian electronic fiscal
 * documents. Building and reading rest on the same fixed positions, so a change of width in
 * GerarChaveAcesso must be mirrored in the extraction functions and in ValidarChave. The readers
 * first reduce their input to digits and then cut by position; the model at positions 21 and 22
 * decides how the later fields are divided. A key that is too short makes the readers return zero
 * or a short text.
 */
#include "fiscal/core/tables/chave.h"

#include "fiscal/core/xml/validador.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace quorel {

namespace {

constexpr int TamanhoChave = 44;
constexpr int ModeloCFe = 59;
constexpr int ModeloNF3e = 66;

// Only ASCII 0 to 9 count; QChar::isDigit would also accept digits of other scripts, which the
// check digit arithmetic could not use.
QString somenteDigitos(const QString& texto)
{
    // A key is read several times per document, and is nearly always digits alone: shared, not copied.
    if (std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return texto;
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    }
    return digitos;
}

// Characters from position inicio (counted from 1), as the layouts number them.
QString trecho(const QString& texto, int inicio, int tamanho)
{
    // mid clips at the end of the text, so past the end of a short key the piece is empty, and
    // inteiroOuZero reads that as 0.
    return texto.mid(inicio - 1, tamanho);
}

int inteiroOuZero(const QString& texto)
{
    bool ok = false;
    const int valor = texto.toInt(&ok);
    return ok ? valor : 0;
}

// Decimal text left-padded with zeros to the width, or cut to its first characters when longer.
// A negative number keeps its minus sign inside the field, as the key has always been built.
QString campo(qint64 valor, int largura)
{
    return QString::number(valor).rightJustified(largura, QLatin1Char('0'), true);
}

QString campo(const QString& texto, int largura)
{
    return texto.rightJustified(largura, QLatin1Char('0'), true);
}

// Modulus 11 with weights 2 to 9 from the right; a character that is not a digit weighs as 0.
int digitoModulo11(QStringView texto)
{
    // For "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder 5 and the digit 11 - 5 = 6.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        const QChar c = texto[i];
        const int digito = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        soma += digito * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one position, so both become 0.
    return resto < 2 ? 0 : 11 - resto;
}

// Repeated digits and ascending runs, held as numbers without leading zeros: 123456 is the code
// 0123456.
constexpr std::array<int, 20> CodigosInvalidos7 = {
    0, 1111111, 2222222, 3333333, 4444444, 5555555, 6666666, 7777777, 8888888, 9999999,
    1234567, 2345678, 3456789, 4567890, 5678901, 6789012, 7890123, 8901234, 9012345, 123456};

constexpr std::array<int, 20> CodigosInvalidos8 = {
    0, 11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999,
    12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567};

} // namespace

bool ValidarCodigoDFe(int AcDF, int AnDF, int ADigitos)
{
    if (AcDF == AnDF)
        return false;
    const std::array<int, 20>* invalidos = nullptr;
    if (ADigitos == 7)
        invalidos = &CodigosInvalidos7;
    else if (ADigitos == 8)
        invalidos = &CodigosInvalidos8;
    // Other widths have no list, so there only equality with the document number is refused.
    if (invalidos) {
        for (const int codigo : *invalidos) {
            if (codigo == AcDF)
                return false;
        }
    }
    return true;
}

int GerarCodigoDFe(int AnDF, int ADigitos)
{
    const int digitos = qBound(1, ADigitos, 9);
    int limite = 0; // the number made of `digitos` nines; codes are drawn below it
    for (int i = 0; i < digitos; ++i)
        limite = limite * 10 + 9;
    int codigo = 0;
    do {
        // bounded excludes its limit: eight digits draw from 0 to 99999998. The loop can end at
        // every width, since even one digit leaves nine candidates, of which only AnDF is refused.
        codigo = QRandomGenerator::global()->bounded(limite);
    } while (!ValidarCodigoDFe(codigo, AnDF, digitos));
    return codigo;
}

QString GerarChaveAcesso(int AUF, const QDate& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int AtpEmi, int ACodigo, int AModelo, int ASiteAutorizador)
{
    int codigo = ACodigo;
    if (codigo == -1)
        codigo = 0;
    // 0 and -1 ask for a random code, -2 and below force a code of zeros, and a positive code goes
    // in without passing through ValidarCodigoDFe.
    if (codigo == 0)
        codigo = GerarCodigoDFe(ANumero, 8);
    else if (codigo <= -2)
        codigo = 0;

    // An empty date is the day count zero: 30 December 1899.
    const QDate data = ADataEmissao.isValid() ? ADataEmissao : QDate(1899, 12, 30);

    QString chave;
    chave.reserve(TamanhoChave);
    chave += campo(AUF, 2);
    chave += campo(data.year() % 100, 2) + campo(data.month(), 2);
    // An 11-digit CPF gains three leading zeros here, which is why ExtrairCNPJCPFChaveAcesso reads
    // it from position 10 instead of 7.
    chave += campo(somenteDigitos(ACNPJ), 14);
    chave += campo(AModelo, 2);
    chave += campo(ASerie, 3);
    chave += campo(ANumero, 9);
    chave += campo(AtpEmi, 1);
    // Both branches fill positions 36 to 43: eight digits of code, or one of site and seven of
    // code, so the key keeps its length.
    if (ASiteAutorizador == -1)
        chave += campo(codigo, 8);
    else
        chave += campo(ASiteAutorizador, 1) + campo(codigo, 7);
    // Must come last, because the check digit is computed over the 43 characters already in place.
    chave += QString::number(digitoModulo11(chave));
    return chave;
}

QString GerarChaveAcesso(int AUF, const QDateTime& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int AtpEmi, int ACodigo, int AModelo, int ASiteAutorizador)
{
    return GerarChaveAcesso(AUF, ADataEmissao.date(), ACNPJ, ASerie, ANumero, AtpEmi, ACodigo, AModelo,
                            ASiteAutorizador);
}

bool GerarDigito(int& Digito, const QString& chave)
{
    const QString digitos = somenteDigitos(chave);
    Digito = 0;
    if (digitos.size() < TamanhoChave - 1)
        return false;
    Digito = digitoModulo11(QStringView(digitos).left(TamanhoChave - 1));
    // A complete key still gets its digit computed from the first 43, but the result is false:
    // callers must pass exactly 43 digits to get true.
    return digitos.size() == TamanhoChave - 1;
}

bool ValidarAAMM(const QString& AAMM)
{
    // The digit comparison matters because toInt accepts a sign: "24+1" would otherwise pass as
    // month 1.
    if (AAMM.size() != 4 || somenteDigitos(AAMM) != AAMM)
        return false;
    const int mes = AAMM.right(2).toInt();
    return mes >= 1 && mes <= 12;
}

bool ValidarChave(const QString& chave)
{
    const QString digitos = somenteDigitos(chave);
    if (digitos.size() != TamanhoChave)
        return false;
    int digito = 0;
    // The last digit is cut off first, since GerarDigito returns true for 43 digits only.
    if (!GerarDigito(digito, digitos.left(TamanhoChave - 1)) || digito != digitos.back().unicode() - '0')
        return false;
    if (!ValidarCodigoUF(digitos.left(2).toInt()))
        return false;
    if (!ValidarAAMM(digitos.mid(2, 4)))
        return false;
    const QString emitente = ExtrairCNPJCPFChaveAcesso(digitos);
    // The length tells which document was extracted; both validators return a message, and an
    // empty one means valid.
    const QString mensagem = emitente.size() == 11 ? fiscal::ValidarCPF(emitente) : fiscal::ValidarCNPJ(emitente);
    return mensagem.isEmpty();
}

QString FormatarChaveAcesso(const QString& AValue)
{
    const QString digitos = somenteDigitos(AValue);
    QString resultado;
    resultado.reserve(digitos.size() + digitos.size() / 4);
    for (qsizetype i = 0; i < digitos.size(); i += 4) {
        // The blank goes before each group except the first, so none trails: 44 digits become 11
        // groups and 54 characters.
        if (i > 0)
            resultado += QLatin1Char(' ');
        resultado += QStringView(digitos).mid(i, 4);
    }
    return resultado;
}

QString FormatarNumeroDocumentoFiscal(const QString& AValue)
{
    // "1234" becomes "000001234" and then "000.001.234"; a text longer than nine characters keeps
    // only its first nine.
    const QString numero = campo(AValue.trimmed(), 9);
    return numero.left(3) + QLatin1Char('.') + numero.mid(3, 3) + QLatin1Char('.') + numero.mid(6, 3);
}

// Every extraction works on the digits of the key, so a key copied with blanks, dots or its
// element prefix ("NFe...") is read the same as the bare 44 digits.

QString ExtrairModeloChaveAcesso(const QString& AChave)
{
    return trecho(somenteDigitos(AChave), 21, 2);
}

int ExtrairUFChaveAcesso(const QString& AChave)
{
    return inteiroOuZero(trecho(somenteDigitos(AChave), 1, 2));
}

int ExtrairSerieChaveAcesso(const QString& AChave)
{
    const QString digitos = somenteDigitos(AChave);
    // Model 59 divides positions 23 to 43 differently: nine digits here, six of number from 32 and
    // six of code from 38.
    if (inteiroOuZero(trecho(digitos, 21, 2)) == ModeloCFe)
        return inteiroOuZero(trecho(digitos, 23, 9));
    return inteiroOuZero(trecho(digitos, 23, 3));
}

int ExtrairNumeroChaveAcesso(const QString& AChave)
{
    const QString digitos = somenteDigitos(AChave);
    if (inteiroOuZero(trecho(digitos, 21, 2)) == ModeloCFe)
        return inteiroOuZero(trecho(digitos, 32, 6));
    return inteiroOuZero(trecho(digitos, 26, 9));
}

int ExtrairCodigoChaveAcesso(const QString& AChave)
{
    const QString digitos = somenteDigitos(AChave);
    const int modelo = inteiroOuZero(trecho(digitos, 21, 2));
    if (modelo == ModeloCFe)
        return inteiroOuZero(trecho(digitos, 38, 6));
    // In this model position 36 is the authorizing site, written by GerarChaveAcesso when
    // ASiteAutorizador is given, so the code starts one later.
    if (modelo == ModeloNF3e)
        return inteiroOuZero(trecho(digitos, 37, 7));
    return inteiroOuZero(trecho(digitos, 36, 8));
}

int ExtrairTipoEmissaoChaveAcesso(const QString& AChave)
{
    const QString digitos = somenteDigitos(AChave);
    // Model 59 has no emission type field; position 35 belongs to its number, so reading it would
    // return an unrelated digit.
    if (inteiroOuZero(trecho(digitos, 21, 2)) == ModeloCFe)
        return 0;
    return inteiroOuZero(trecho(digitos, 35, 1));
}

int ExtrairDigitoChaveAcesso(const QString& AChave)
{
    // Takes the last digit present whatever the length, without checking it against the others;
    // text without digits gives 0.
    return inteiroOuZero(somenteDigitos(AChave).right(1));
}

QString ExtrairCNPJCPFChaveAcesso(const QString& AChave)
{
    const QString digitos = somenteDigitos(AChave);
    const QString cpf = trecho(digitos, 10, 11);
    const QString cnpj = trecho(digitos, 7, 14);
    const int modelo = inteiroOuZero(trecho(digitos, 21, 2));
    const int tipoEmissao = ExtrairTipoEmissaoChaveAcesso(digitos);
    const int serie = ExtrairSerieChaveAcesso(digitos);
    switch (modelo) {
    // Under emission type 3 the series is not consulted: position 30, the fifth digit of the
    // number field, decides instead.
    case 55:
    case 65:
        // Issuers without a CNPJ (a farmer issuing with a CPF) use the series 910 to 969.
        if (tipoEmissao == 3)
            return trecho(digitos, 30, 1) == QLatin1String("2") ? cpf : cnpj;
        return (serie >= 910 && serie <= 969) ? cpf : cnpj;
    case 57:
        return tipoEmissao == 3 ? cpf : cnpj;
    case 58:
        return (serie >= 920 && serie <= 969) ? cpf : cnpj;
    // Other models always yield the 14-digit field, so a CPF stored there would come back with its
    // leading zeros.
    default:
        return cnpj;
    }
}

} // namespace quorel
