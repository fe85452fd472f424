#pragma once
// Field kinds of the EFD-Contribuições registers that read a nullable number as a plain one:
// an unassigned value counts as zero, a null one is an empty field (a caller's missing amount
// never stops the file) and anything that is not a number raises the formatter's error.
#include "bookkeeping/spedfiscal_linha.h"
#include "bookkeeping/spedpiscofins.h"

namespace quorel::spedpiscofins {

inline bool NuloDeclarado(const TNulavel& v) { return v.isValid() && v.isNull(); }

// V of the value (V? with `nulo`); `casas` counts only with an empty or "#" mask.
inline sped::Linha& ValorDe(sped::Linha& l, const TNulavel& v, bool nulo = false, int casas = 2)
{
    // One reading of the variant: declared null, unassigned (zero) or the number.
    const NumeroNulavel n = LerNulavel(v);
    if (n.nulo) return l.T(QString());
    const double x = n.valor;
    if (nulo && x == 0) return l.T(QString());
    return casas == 2 ? l.M(x) : l.VL(QVariant(x), casas);
}

// D(k) of the value (D?(k) with `nulo`): exactly k decimals with a comma.
inline sped::Linha& DecimaisDe(sped::Linha& l, const TNulavel& v, int casas, bool nulo = false)
{
    const NumeroNulavel n = LerNulavel(v);
    if (n.nulo) return l.T(QString());
    return l.V(n.valor, casas, nulo);
}

// V(k) of an amount with a field size: both count only with an empty or "#" mask; under a
// mask with decimals the amount is written by the mask.
inline sped::Linha& ValorK(sped::Linha& l, double v, int casas, int tamanho = 0)
{
    return l.VL(QVariant(v), casas, tamanho);
}
inline sped::Linha& ValorK(sped::Linha& l, const Currency& v, int casas, int tamanho = 0)
{
    return ValorK(l, v.toDouble(), casas, tamanho);
}

// The PIS and COFINS of a register by amount (F120, F130, F200, D300): CST, base, rate with four
// exact decimals and value of each.
template <typename R>
sped::Linha& TributosDe(sped::Linha& l, const R& r)
{
    return l.T(CstPisToStr(r.CST_PIS))
        .M(r.VL_BC_PIS)
        .D(r.ALIQ_PIS.toDouble(), 4)
        .M(r.VL_PIS)
        .T(CstCofinsToStr(r.CST_COFINS))
        .M(r.VL_BC_COFINS)
        .D(r.ALIQ_COFINS.toDouble(), 4)
        .M(r.VL_COFINS);
}

// A nullable amount must be unassigned, null or a number. Checked before a file is started, so
// that a value that cannot be written never costs the caller the file already on disk.
inline void ChecarNulavel(const TNulavel& v, const char* registro, const char* campo)
{
    if (VariantAusente(v)) return;
    const int tipo = v.metaType().id();
    const bool numero = tipo == QMetaType::Int || tipo == QMetaType::UInt || tipo == QMetaType::LongLong
        || tipo == QMetaType::ULongLong || tipo == QMetaType::Double || tipo == QMetaType::Float
        || tipo == QMetaType::Short || tipo == QMetaType::UShort;
    if (!numero)
        throw EVORaSPEDException(QStringLiteral("(%1) O campo %2 deve conter um número, mas contém \"%3\"!")
                                     .arg(QString::fromLatin1(registro), QString::fromLatin1(campo), v.toString()));
}

// Cancelled, denied and voided numbers: the documents whose amounts may go empty.
inline bool SemValores(TVORaCodSit s)
{
    return s == TVORaCodSit::sdfCancelado || s == TVORaCodSit::sdfExtCancelado || s == TVORaCodSit::sdfDenegado
        || s == TVORaCodSit::sdfInutilizado;
}

// The PIS or COFINS of a document with the nature of its credit (C501/C505, D501/D505) and of
// a consolidation (C601/C605, D201/D205).
inline QString LinhaCredito(const TVORaTXTClass& t, const QString& registro, const QString& cst, const Currency& VL_ITEM,
                            TVORaNatBcCred NAT_BC_CRED, const Currency& VL_BC, const Currency& ALIQ, const Currency& VL,
                            const QString& COD_CTA)
{
    return sped::Linha(t, registro).T(cst).M(VL_ITEM).T(NatBcCredToStr(NAT_BC_CRED)).M(VL_BC).D(ALIQ.toDouble(), 4).M(VL).T(COD_CTA).texto();
}
inline QString LinhaCredito(const TVORaTXTClass& t, const QString& registro, const TRegistroC501& c)
{
    return LinhaCredito(t, registro, CstPisToStr(c.CST_PIS), c.VL_ITEM, c.NAT_BC_CRED, c.VL_BC_PIS, c.ALIQ_PIS, c.VL_PIS, c.COD_CTA);
}
inline QString LinhaCredito(const TVORaTXTClass& t, const QString& registro, const TRegistroC505& c)
{
    return LinhaCredito(t, registro, CstCofinsToStr(c.CST_COFINS), c.VL_ITEM, c.NAT_BC_CRED, c.VL_BC_COFINS, c.ALIQ_COFINS,
                        c.VL_COFINS, c.COD_CTA);
}
inline QString LinhaContribuicao(const TVORaTXTClass& t, const QString& registro, const QString& cst, const Currency& VL_ITEM,
                                 const Currency& VL_BC, const Currency& ALIQ, const Currency& VL, const QString& COD_CTA)
{
    return sped::Linha(t, registro).T(cst).M(VL_ITEM).M(VL_BC).D(ALIQ.toDouble(), 4).M(VL).T(COD_CTA).texto();
}
inline QString LinhaContribuicao(const TVORaTXTClass& t, const QString& registro, const TRegistroC601& c)
{
    return LinhaContribuicao(t, registro, CstPisToStr(c.CST_PIS), c.VL_ITEM, c.VL_BC_PIS, c.ALIQ_PIS, c.VL_PIS, c.COD_CTA);
}
inline QString LinhaContribuicao(const TVORaTXTClass& t, const QString& registro, const TRegistroC605& c)
{
    return LinhaContribuicao(t, registro, CstCofinsToStr(c.CST_COFINS), c.VL_ITEM, c.VL_BC_COFINS, c.ALIQ_COFINS, c.VL_COFINS,
                             c.COD_CTA);
}

// The process references (C489, A111, D111, D509, ...): number and origin.
inline QString LinhaProcesso(const TVORaTXTClass& t, const QString& registro, const TRegistroC188& p)
{
    return sped::Linha(t, registro).T(p.NUM_PROC).T(VORaOrigemProcessoStr(p.IND_PROC)).texto();
}

} // namespace quorel::spedpiscofins
