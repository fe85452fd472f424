#pragma once
// The 44-digit access key of the electronic fiscal documents.
//
//   positions  1-2  state code (cUF)          23-25  series
//              3-6  year and month, "YYMM"     26-34  document number
//              7-20 issuer CNPJ (a CPF is      35     kind of issue (tpEmis)
//                   written as 000 + 11 digits) 36-43  numeric code (cNF)
//             21-22 model                      44     check digit (modulus 11)
//
// The CF-e (model 59) key, which the SAT unit builds, keeps the unit's serial number at 23-31,
// the number at 32-37 and a 6-digit code at 38-43; model 66 carries a 7-digit code at 37-43.
// None of these routines raises: bad input gives false, 0 or an empty text.
#include "fiscal/core/tables/estados.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quorel {

// Builds a key. ACodigo -1 or 0 draws a random numeric code (GerarCodigoDFe); -2 or less writes
// 00000000. ASiteAutorizador -1 writes the code with 8 digits; otherwise that digit goes to
// position 36 followed by a 7-digit code. Fields longer than their width are cut to their first
// digits; the inputs are not validated.
QString GerarChaveAcesso(int AUF, const QDate& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int AtpEmi, int ACodigo, int AModelo = 55, int ASiteAutorizador = -1);
QString GerarChaveAcesso(int AUF, const QDateTime& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int AtpEmi, int ACodigo, int AModelo = 55, int ASiteAutorizador = -1);

// A random numeric code of ADigitos digits that the tax authority accepts for document AnDF.
int GerarCodigoDFe(int AnDF, int ADigitos = 8);
// False when the code equals the document number, is one digit repeated or is an ascending run.
bool ValidarCodigoDFe(int AcDF, int AnDF, int ADigitos = 8);

// Check digit of the first 43 digits of chave (other characters are ignored). True only when
// chave holds exactly 43 digits; with more, Digito is still computed from the first 43.
bool GerarDigito(int& Digito, const QString& chave);
// Check digit, state code, month and issuer number of a key given with or without punctuation.
bool ValidarChave(const QString& chave);
// "YYMM" with a month from 01 to 12.
bool ValidarAAMM(const QString& AAMM);

// "3518 0834 1287 ..." : groups of four digits separated by one blank.
QString FormatarChaveAcesso(const QString& AValue);
// "000.047.428": the number padded to nine digits in three groups.
QString FormatarNumeroDocumentoFiscal(const QString& AValue);

// Taking a key apart. Punctuation and prefixes ("NFe", blanks) are ignored; a field that is
// missing reads as 0 (or an empty text).
QString ExtrairModeloChaveAcesso(const QString& AChave);
int ExtrairUFChaveAcesso(const QString& AChave);
int ExtrairSerieChaveAcesso(const QString& AChave);
int ExtrairNumeroChaveAcesso(const QString& AChave);
int ExtrairCodigoChaveAcesso(const QString& AChave);
int ExtrairTipoEmissaoChaveAcesso(const QString& AChave);
int ExtrairDigitoChaveAcesso(const QString& AChave);
QString ExtrairCNPJCPFChaveAcesso(const QString& AChave);

} // namespace quorel
