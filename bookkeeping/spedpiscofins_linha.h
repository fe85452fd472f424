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
    if (NuloDeclarado(v)) return l.T(QString());
    const double x = NumeroDoVariant(v);
    if (nulo && x == 0) return l.T(QString());
    return casas == 2 ? l.M(x) : l.VL(QVariant(x), casas);
}

// D(k) of the value (D?(k) with `nulo`): exactly k decimals with a comma.
inline sped::Linha& DecimaisDe(sped::Linha& l, const TNulavel& v, int casas, bool nulo = false)
{
    if (NuloDeclarado(v)) return l.T(QString());
    return l.V(NumeroDoVariant(v), casas, nulo);
}

inline QString CstDe(TVORaCstPis c) { return CstPisToStr(c); }
inline QString CstDe(TVORaCstCofins c) { return CstCofinsToStr(c); }

// Cancelled, denied and voided numbers: the documents whose amounts may go empty.
inline bool SemValores(TVORaCodSit s)
{
    return s == TVORaCodSit::sdfCancelado || s == TVORaCodSit::sdfExtCancelado || s == TVORaCodSit::sdfDenegado
        || s == TVORaCodSit::sdfInutilizado;
}

// The PIS or COFINS of a document with the nature of its credit (C501/C505, D501/D505).
template <typename R>
QString LinhaCredito(const TVORaTXTClass& t, const QString& registro, const R& c)
{
    return sped::Linha(t, registro)
        .T(CstDe(c.CST_PIS_COFINS))
        .M(c.VL_ITEM)
        .T(NatBcCredToStr(c.NAT_BC_CRED))
        .M(c.VL_BC)
        .D(c.ALIQ.toDouble(), 4)
        .M(c.VL)
        .T(c.COD_CTA)
        .texto();
}

// The PIS or COFINS of a consolidation (C601/C605, D201/D205).
template <typename R>
QString LinhaContribuicao(const TVORaTXTClass& t, const QString& registro, const R& c)
{
    return sped::Linha(t, registro).T(CstDe(c.CST_PIS_COFINS)).M(c.VL_ITEM).M(c.VL_BC).D(c.ALIQ.toDouble(), 4).M(c.VL).T(c.COD_CTA).texto();
}

// The process references (C489, A111, D111, D509, ...): number and origin.
inline QString LinhaProcesso(const TVORaTXTClass& t, const QString& registro, const TRegistroC188& p)
{
    return sped::Linha(t, registro).T(p.NUM_PROC).T(VORaOrigemProcessoStr(p.IND_PROC)).texto();
}

} // namespace quorel::spedpiscofins
