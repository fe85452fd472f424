#pragma once
// Masks for showing Brazilian document numbers on screens and printouts.
// These never validate and never fail: they pad, cut or pass through whatever
// they get. Kept in quorel::fiscal so they never meet the general-purpose
// helpers of the same names that use other masks.
#include <QString>

namespace quorel::fiscal {

QString FormatarCPF(const QString& AValue);
QString FormatarCNPJ(const QString& AValue);
QString FormatarCAEPF(const QString& AValue);
// Empty stays empty; 14 digits take the CNPJ mask, any other count the CPF one.
QString FormatarCNPJouCPF(const QString& AValue);
QString FormatarPlaca(const QString& AValue);
QString FormatarCheque(const QString& AValue);
QString FormatarPIS(const QString& AValue);
QString FormatarCEP(const QString& AValue);
QString FormatarCEP(qint64 AValue);
QString FormatarSUFRAMA(const QString& AValue);
// "ISENTO" (any case, surrounding spaces) comes back unchanged.
QString FormatarIE(const QString& AValue, const QString& UF);
// Mask of the state's registration for a value of AValue's length; an unknown
// state gives as many "*" as AValue has characters.
QString MascaraIE(const QString& AValue, const QString& UF);
QString FormatarFone(const QString& AValue, const QString& DDDPadrao = QString());
// Fills each "*" of the mask with the value's characters taken from the right;
// "*" left over become "0", other mask characters are copied.
QString FormatarMascaraNumerica(const QString& ANumValue, const QString& Mascara);

} // namespace quorel::fiscal
