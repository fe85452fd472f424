/*
 * Computes the taxes of one NF-e item in place: calcularImpostosItem runs the steps in a fixed
 * order, and each leaves its results in the item's columns, where later steps read or overwrite
 * them. The own ICMS reads the IPI before the IPI step rewrites it, and the interstate difference
 * reads the ICMS base, so the order is part of the result. On a return the ICMS, IPI, PIS, COFINS,
 * deferral and ST steps leave the stored amounts alone. Products stay exact in DecimalExato until
 * R2 or naColuna rounds them. The last functions turn stored codes into the document's enums.
 */
#include "desks/nfe/calculo_nfe.h"

#include "base/errors.h"
#include "base/logwriter.h"
#include "fiscal/core/tables/tributos_aproximados.h"
#include "desks/nfe/decimal_exato.h"

#include <initializer_list>

namespace quorel::issuing {

namespace {

// The two digits after the goods' origin.
QStringView codigoCst(const ImpostosItemNFe& item)
{
    // "110" gives "10"; a text too short to hold both digits matches none of the codes. The view
    // points into item.cst and must not outlive it.
    return QStringView(item.cst).mid(1, 2);
}

bool codigoEm(const ImpostosItemNFe& item, std::initializer_list<const char*> codigos)
{
    const QStringView c = codigoCst(item);
    for (const char* k : codigos)
        if (c == QLatin1String(k))
            return true;
    return false;
}

// A CSOSN has no origin digit in front, so the whole text is compared.
bool csosnEm(const ImpostosItemNFe& item, std::initializer_list<const char*> codigos)
{
    for (const char* k : codigos)
        if (item.csosn == QLatin1String(k))
            return true;
    return false;
}

// TOTAL + SEGURO + FRETE + OUTROS - DESCONTO of the item.
Currency somaOperacao(const ImpostosItemNFe& i)
{
    return i.total + i.seguro + i.frete + i.outros - i.desconto;
}

// For a final consumer the IPI is part of the ICMS base: an operation of 100 with 5 of IPI gives
// 105, for others 100.
Currency baseComIpi(const ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    return somaOperacao(i) + (ctx.consumidorFinal ? i.valorIpi : Currency());
}

Currency aliquota(const ContextoImpostoNFe& ctx, const QString& origem, const QString& destino)
{
    // Calling an empty std::function would throw std::bad_function_call; this gives the program's
    // own error with a text for the user.
    if (!ctx.aliquota)
        throw Erro(QStringLiteral("Tabela de ICMS indisponível."));
    return ctx.aliquota(origem, destino);
}

} // namespace

// Clears base and value where the rate is 0 and leaves the rate itself. Run first, it keeps an old
// IPI that no longer has a rate out of the ICMS base.
void ZeraImpostos(ImpostosItemNFe& i)
{
    if (i.aliqIcms.isZero())
        i.baseIcms = i.valorIcms = {};
    if (i.aliqPis.isZero())
        i.basePis = i.valorPis = {};
    if (i.aliqCofins.isZero())
        i.baseCofins = i.valorCofins = {};
    if (i.aliqIpi.isZero())
        i.baseIpi = i.valorIpi = {};
}

void Calcula_Icms_Proprio(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    // CST 90 is computed here and again by the reduced-base step, whose result replaces this one.
    if (ctx.devolucao() || !codigoEm(i, {"00", "10", "70", "90"}))
        return;
    // The IPI added for a final consumer is the item's IPI of its previous save: the IPI step
    // comes later in the sequence.
    i.baseIcms = naColuna(baseComIpi(i, ctx), 2);
    // Taken from the base already rounded: 33.33 at 18% is 5.9994, stored as 6.00.
    i.valorIcms = R2((DecimalExato(i.aliqIcms) * i.baseIcms).porCento());
}

void Calcula_ICMS_Proprio_Reducao(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    if (ctx.devolucao() || !(codigoEm(i, {"20", "90"}) || i.csosn == QLatin1String("900")))
        return;
    // reducaoBase is the percentage taken off: 1000 with 33.33 leaves 666.70, and 18% of that is
    // 120.006, stored as 120.01. A reduction of 0 leaves the full base.
    const DecimalExato b = DecimalExato(baseComIpi(i, ctx)) * (DecimalExato::inteiro(1) - DecimalExato(p.reducaoBase).porCento());
    // Both as computed: the value is taken from the unrounded base.
    i.baseIcms = naColuna(b, 2);
    i.valorIcms = naColuna((b * i.aliqIcms).porCento(), 2);
}

namespace {

// Only the item's total counts; freight, insurance, other costs and discount stay out. 250 at
// 1.65% is 4.125, which R2 takes to 4.13, where half to even would give 4.12.
void tributoSobreTotal(const ImpostosItemNFe& i, Currency aliq, Currency& base, Currency& valor)
{
    base = naColuna(i.total, 2);
    valor = R2((DecimalExato(aliq) * i.total).porCento());
}

} // namespace

void Calcula_IPI(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    if (!ctx.devolucao())
        tributoSobreTotal(i, i.aliqIpi, i.baseIpi, i.valorIpi);
}

void Calcula_PIS(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    if (!ctx.devolucao())
        tributoSobreTotal(i, i.aliqPis, i.basePis, i.valorPis);
}

void CalculaCOFINS(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    if (!ctx.devolucao())
        tributoSobreTotal(i, i.aliqCofins, i.baseCofins, i.valorCofins);
}

void Zera_ICMS_Simples_Nacional(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx)
{
    // The rate is cleared too, so a deferral computed later comes out 0 and the final ZeraImpostos
    // removes the base it wrote. The FCP and DIFAL step, which reads baseIcms, finds 0 here.
    if (ctx.finalidade == u'0' && ctx.crt == 1)
        i.aliqIcms = i.baseIcms = i.valorIcms = {};
}

void CalculaLeiTransparecia(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    // Cleared before the checks, so a return or a product without NCM does not keep the estimate
    // of an earlier save.
    i.tribImp = i.tribEst = i.tribFed = i.tribMun = {};
    if (ctx.devolucao() || !p.temNcm)
        return;
    // A stored rate that cannot be computed with leaves the item without its estimate: the
    // document goes on, and the log names the product and the rate.
    QString invalido;
    const auto taxas = fiscal::lerTaxasIbpt(p.ibptNacional, p.ibptImportado, p.ibptEstadual, p.ibptMunicipal, &invalido);
    if (!taxas) {
        LogWriter::padrao().warn(QStringLiteral("nfe"), QStringLiteral("Produto %1: a tabela IBPT tem uma alíquota inválida (%2); "
                                                                       "o item vai sem os tributos aproximados.")
                                                            .arg(p.descricao, invalido));
        return;
    }
    const fiscal::TributosAproximados t = fiscal::tributosAproximados(i.total, p.origem, *taxas);
    i.tribImp = t.importados;
    i.tribFed = t.federal;
    i.tribEst = t.estadual;
    i.tribMun = t.municipal;
}

namespace {

// Writes the rates used next to the amounts, and computes from the rounded columns, so the stored
// figures can be recalculated from each other. Base 1000 with a fund of 2% gives 20.00 for the
// fund.
void difal(ImpostosItemNFe& i, const ContextoImpostoNFe& ctx, Currency base, Currency fcp, Currency aliqDestino, Currency aliqInter)
{
    i.vbcUfDest = naColuna(base, 2);
    i.vfcp = naColuna(fcp, 2);
    i.picmsUfDest = naColuna(aliqDestino, 2);
    i.picmsInter = naColuna(aliqInter, 2);
    i.picmsInterPart = naColuna(ctx.difalDestino, 2);
    i.vfcpUfDest = R2(DecimalExato(i.vfcp).porCento() * i.vbcUfDest);
    // The difference is rounded once and then split: 1000 at 18 less 12 is 60.00, and shares of 60
    // and 40 percent give 36.00 to the destination and 24.00 to the origin.
    const Currency d = R2((DecimalExato(i.picmsUfDest) - i.picmsInter).porCento() * i.vbcUfDest);
    i.vicmsUfDest = R2(DecimalExato(ctx.difalDestino).porCento() * d);
    i.vicmsUfRemet = R2(DecimalExato(ctx.difalOrigem).porCento() * d);
}

} // namespace

void CalculaCombatePobreza(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    i.vbcUfDest = i.vfcp = i.picmsUfDest = i.picmsInter = i.picmsInterPart = i.vfcpUfDest = i.vicmsUfDest = i.vicmsUfRemet = {};
    // All the conditions must hold, including a recipient who is not a contributor ("2"). A
    // product without a fund rate gets neither the fund nor the difference between states.
    if (!ctx.recolheFcp || !ctx.interestadual() || !ctx.consumidorFinal || ctx.isentoDestinatario.trimmed() != QLatin1String("2")
        || !(p.fcp > Currency()))
        return;
    // The destination's own rate is read as a sale from that state to itself; the interstate rate
    // is the one from the company's state.
    if (codigoEm(i, {"00", "10", "20", "51", "70", "90"}) || csosnEm(i, {"101", "102", "103", "201", "202", "203", "900"}))
        difal(i, ctx, i.baseIcms, p.fcp, aliquota(ctx, ctx.ufDestinatario, ctx.ufDestinatario),
              aliquota(ctx, ctx.ufEmpresa, ctx.ufDestinatario));
    // Goods whose ICMS was retained earlier pay only the poverty fund at the destination: both
    // rates equal, so the difference comes out 0.
    if (codigoEm(i, {"60"}) || i.csosn == QLatin1String("500")) {
        // The base is the item's total, not baseIcms. If the item carries both a CST of the block
        // above and CSOSN 500, this result replaces the first.
        const Currency inter = aliquota(ctx, ctx.ufEmpresa, ctx.ufDestinatario);
        difal(i, ctx, i.total, p.fcp, inter, inter);
    }
}

void CalculaDiferimento(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    if (ctx.devolucao() || !codigoEm(i, {"51"}))
        return;
    i.picmsDeferido = i.vicmsDeferido = {};
    const Currency b = R2(somaOperacao(i));
    i.baseIcms = b;
    // Base 1000 at 18% is 180; a deferral of 33.33% takes off 59.994, kept with 4 decimals, and
    // 120.01 remains due. The subtraction uses the exact values, not the stored ones.
    const DecimalExato v = (DecimalExato(b) * i.aliqIcms).porCento();
    const DecimalExato diferido = (DecimalExato(p.icmsDiferido) * v).porCento();
    i.picmsDeferido = naColuna(p.icmsDiferido, 4);
    i.vicmsDeferido = naColuna(diferido, 4);
    i.valorIcms = naColuna(v - diferido, 2);
}

void CalculaST(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    if (ctx.devolucao())
        return;
    // Cleared before the margin and code checks, so an item that no longer has ST does not keep
    // its old base and value.
    i.baseIcmsSt = i.valorIcmsSt = {};
    if (p.mvaNormal.isZero() && p.mva.isZero())
        return;
    if (!(codigoEm(i, {"10", "30", "70", "90"}) || csosnEm(i, {"201", "202", "900"})))
        return;
    // A recipient under the normal regime has its own margin; when that is 0, the general mva
    // serves instead.
    Currency m = ctx.regimeDestinatario.trimmed() == QLatin1String("NORMAL") ? p.mvaNormal : p.mva;
    if (m.isZero())
        m = p.mva;
    // Stays 0 when the chosen margin is not positive, for example when only mvaNormal is filled
    // and the recipient is not NORMAL.
    Currency b;
    // The margin goes on top and the reduction comes off the result: 100 with a margin of 40 gives
    // 140, and with a reduction of 10 as well, 126.
    if (m > Currency())
        b = R2(DecimalExato(somaOperacao(i)) * (DecimalExato::inteiro(1) + DecimalExato(m).porCento())
               * (DecimalExato::inteiro(1) - DecimalExato(p.reducaoBase).porCento()));
    const Currency propria = aliquota(ctx, ctx.ufEmpresa, ctx.ufEmpresa);
    const Currency a = ctx.interestadual() ? aliquota(ctx, ctx.ufEmpresa, ctx.ufDestinatario) : propria;
    i.baseIcmsSt = b;
    i.aliqIcmsSt = naColuna(a, 2);
    DecimalExato valor = (DecimalExato(b) * a).porCento();
    // The credit is the company's own state rate on the item's total: 140 at 18% is 25.20, less
    // 18.00 on a total of 100, leaves 7.20. Without the setting the full 25.20 stands.
    if (ctx.usaCreditoSimples)
        valor = valor - (DecimalExato(propria) * i.total).porCento();
    i.valorIcmsSt = naColuna(valor, 2);
    i.valorIcmsStRet = i.valorIcmsSt;
}

void calcularImpostosItem(ImpostosItemNFe& i, const ProdutoFiscalNFe& p, const ContextoImpostoNFe& ctx)
{
    ZeraImpostos(i);
    Calcula_Icms_Proprio(i, ctx);
    Calcula_ICMS_Proprio_Reducao(i, p, ctx);
    Calcula_IPI(i, ctx);
    Calcula_PIS(i, ctx);
    CalculaCOFINS(i, ctx);
    Zera_ICMS_Simples_Nacional(i, ctx);
    CalculaLeiTransparecia(i, p, ctx);
    CalculaCombatePobreza(i, p, ctx);
    CalculaDiferimento(i, p, ctx);
    CalculaST(i, p, ctx);
    // Needed a second time because the steps write a base even at a rate of 0: PIS without a rate
    // would keep the item's total as its base.
    ZeraImpostos(i);
}

std::optional<TpcnCSTIcms> CSTRegimeNormal(const QString& cst, bool combustivel)
{
    // Code and enumerator are paired one by one, so nothing here depends on the enum's numeric
    // values.
    static const struct {
        const char* codigo;
        TpcnCSTIcms cst;
    } tabela[] = {
        {"00", TpcnCSTIcms::cst00},
        {"10", TpcnCSTIcms::cst10},
        {"20", TpcnCSTIcms::cst20},
        {"30", TpcnCSTIcms::cst30},
        {"40", TpcnCSTIcms::cst40},
        {"41", TpcnCSTIcms::cst41},
        {"45", TpcnCSTIcms::cst45},
        {"50", TpcnCSTIcms::cst50},
        {"51", TpcnCSTIcms::cst51},
        {"60", TpcnCSTIcms::cst60},
        {"70", TpcnCSTIcms::cst70},
        {"80", TpcnCSTIcms::cst80},
        {"81", TpcnCSTIcms::cst81},
        {"90", TpcnCSTIcms::cst90},
    };
    const QStringView codigo = QStringView(cst).mid(1, 2);
    for (const auto& l : tabela)
        if (codigo == QLatin1String(l.codigo))
            return l.cst == TpcnCSTIcms::cst60 && combustivel ? TpcnCSTIcms::cstRep60 : l.cst;
    return std::nullopt;
}

// The whole text must match, so padding or an origin digit in front gives nullopt.
std::optional<TpcnCSOSNIcms> CSTRegimeSimples(const QString& csosn)
{
    static const struct {
        const char* codigo;
        TpcnCSOSNIcms csosn;
    } tabela[] = {
        {"101", TpcnCSOSNIcms::csosn101},
        {"102", TpcnCSOSNIcms::csosn102},
        {"103", TpcnCSOSNIcms::csosn103},
        {"201", TpcnCSOSNIcms::csosn201},
        {"202", TpcnCSOSNIcms::csosn202},
        {"203", TpcnCSOSNIcms::csosn203},
        {"300", TpcnCSOSNIcms::csosn300},
        {"400", TpcnCSOSNIcms::csosn400},
        {"500", TpcnCSOSNIcms::csosn500},
        {"900", TpcnCSOSNIcms::csosn900},
    };
    for (const auto& l : tabela)
        if (csosn == QLatin1String(l.codigo))
            return l.csosn;
    return std::nullopt;
}

TpcnOrigemMercadoria CSTOrigem(int origem)
{
    // The cast relies on the first eight enumerators standing in the order of the codes, from 0. A
    // code of 8 or a negative one falls back to national.
    return origem >= 0 && origem <= 7 ? static_cast<TpcnOrigemMercadoria>(origem) : TpcnOrigemMercadoria::oeNacional;
}

} // namespace quorel::issuing
