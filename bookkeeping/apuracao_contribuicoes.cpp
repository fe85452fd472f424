/*
 * Works out the month's PIS and COFINS for the EFD-Contribuições and fills block M, plus the block
 * 1 control of earlier credits. Amounts enter through somar and somarDevolucao, which only add
 * them to maps kept per tribute and keyed by code, rate or both. preencher then runs
 * preencherTributo once per tribute to apply the rates, offset the credits and write the
 * registers. It also leaves the amounts payable, the balances, the notes for the accountant and
 * the use made of each earlier credit. preencherControle reads that use, so preencher must run
 * first.
 */
#include "bookkeeping/apuracao_contribuicoes.h"

#include <QSet>

namespace quorel::spedpiscofins {

namespace {

using Tributo = ApuracaoContribuicoes::Tributo;

// The basic rates: non-cumulative and cumulative, PIS and COFINS.
Currency taxaBasica(const char* t) { return Currency::parse(QString::fromLatin1(t)).value(); }
// Exact comparison of percentages: 1.65 matches for PIS, 1.66 does not and counts as a
// differentiated rate.
bool basicaNaoCumulativa(Tributo t, Currency a) { return a == taxaBasica(t == Tributo::Pis ? "1.65" : "7.6"); }
bool basicaCumulativa(Tributo t, Currency a) { return a == taxaBasica(t == Tributo::Pis ? "0.65" : "3"); }

// For the texts of the notes only, amounts and rates alike: 7.6 becomes 7,60. The registers
// receive the numbers themselves.
QString dinheiroPc(Currency v) { return v.toString(2).replace(u'.', u','); }

// Only a two-character number is a valid code: "05" gives 5, while "5", "AB" and an empty text
// give -1. No range in somar contains -1, so a line with such a code adds nothing.
int codigo(const QString& cst)
{
    bool ok = false;
    const int n = cst.toInt(&ok);
    return ok && cst.size() == 2 ? n : -1;
}

// The first digit of a credit code by the CST of its base: the kind of revenue it belongs to.
QString tipoDoCredito(const QString& cst)
{
    switch (codigo(cst)) {
    case 50:
        return QStringLiteral("1"); // only the taxed internal revenue
    case 51:
        return QStringLiteral("2"); // only the untaxed internal revenue
    case 52:
        return QStringLiteral("3"); // only exports
    // An empty text tells somar that the credit cannot be assigned to one kind of revenue; its
    // base then goes to the pending notes instead of a credit register.
    default:
        return {};
    }
}

// Finds the enumerator whose text equals the code by trying the ordinals 0 to quantos - 1, so the
// enumeration must be contiguous from 0. An unknown text yields the ordinal quantos, one past the
// last one tried, and no error.
template <class E>
E enumeracaoDe(const QString& cst, QString (*texto)(E), int quantos)
{
    for (int i = 0; i < quantos; ++i)
        if (texto(static_cast<E>(i)) == cst)
            return static_cast<E>(i);
    return static_cast<E>(quantos);
}

// The twin registers of the two contributions differ only by the tribute's name in their
// fields: one description of each, the assessment written once over it.
#define QUOREL_CAMPOS_M(NOME, T, CST, TEXTO, CRED, BASE, CONS, REC, CONT, AJBC, NAOTRIB)                    \
    struct NOME {                                                                                           \
        using Cst = CST;                                                                                    \
        static Cst cst(const QString& c) { return enumeracaoDe<CST>(c, TEXTO, 33); }                        \
        static TRegistro##CRED& credito(TBloco_M& m) { return m.Registro##CRED##New(); }                    \
        static void baseCredito(TRegistro##CRED& r, Currency bc, Currency a)                                \
        {                                                                                                   \
            r.VL_BC_##T = bc.toDouble();                                                                    \
            r.ALIQ_##T = a.toDouble();                                                                      \
        }                                                                                                   \
        static void natureza(TBloco_M& m, TVORaNatBcCred nat, const QString& c, Currency bc)                \
        {                                                                                                   \
            TRegistro##BASE& r = m.Registro##BASE##New();                                                   \
            r.NAT_BC_CRED = nat;                                                                            \
            r.CST_##T = cst(c);                                                                             \
            r.VL_BC_##T##_TOT = bc.toDouble();                                                              \
            r.VL_BC_##T##_NC = bc.toDouble();                                                               \
            r.VL_BC_##T = bc.toDouble();                                                                    \
        }                                                                                                   \
        static TRegistro##CONS& consolidacao(TBloco_M& m) { return m.Registro##CONS##New(); }               \
        static TRegistro##REC& receita(TBloco_M& m) { return m.Registro##REC##New(); }                      \
        static TRegistro##CONT& contribuicao(TBloco_M& m) { return m.Registro##CONT##New(); }               \
        static void aliquota(TRegistro##CONT& r, Currency a) { r.ALIQ_##T = a.toDouble(); }                 \
        static void ajustesBase(TRegistro##CONT& r, Currency reducao) { r.VL_AJUS_REDUC_BC_##T = reducao; } \
        static TRegistro##AJBC& ajusteBase(TBloco_M& m) { return m.Registro##AJBC##New(); }                 \
        static void naoTributada(TBloco_M& m, const QString& c, Currency v)                                 \
        {                                                                                                   \
            TRegistro##NAOTRIB& r = m.Registro##NAOTRIB##New();                                             \
            r.CST_##T = cst(c);                                                                             \
            r.VL_TOT_REC = v;                                                                               \
        }                                                                                                   \
    };
// The register numbers are positional: credit, its base by nature, consolidation, amount by
// revenue code, contribution, base adjustment, untaxed revenue. preencherTributo reaches the
// registers through these structs, so a number in the wrong place would send amounts to another
// register.
QUOREL_CAMPOS_M(CamposPis, PIS, TVORaCstPis, CstPisToStr, M100, M105, M200, M205, M210, M215, M400)
QUOREL_CAMPOS_M(CamposCofins, COFINS, TVORaCstCofins, CstCofinsToStr, M500, M505, M600, M605, M610, M615, M800)
#undef QUOREL_CAMPOS_M

} // namespace

// The percentage becomes a factor with four decimals and the product is rounded half up to cents:
// 1.65 gives 0.0165, and a base of 33.33 gives 0.549945, so 0.55. Contributions and credits both
// use it on the total of a code and rate, not line by line, which avoids adding up rounding
// differences.
Currency ApuracaoContribuicoes::valorDaAliquota(Currency base, Currency aliquota)
{
    return multiplicar(base, dividir(aliquota, 100, Arredondamento::MeioParaCima, 4), Arredondamento::MeioParaCima, 2);
}

// Chooses the contribution code from the regime, CST and rate; CST 05 gives 31 in any regime. For
// PIS with CST 01 in the mixed regime, 0.65 gives 51, 1.65 gives 01 and 2.10 gives 02. In a purely
// cumulative regime 1.65 gives 52.
QString ApuracaoContribuicoes::codigoContribuicao(TVORaCodIncTrib regime, Tributo t, const QString& cst, Currency aliquota)
{
    const int c = codigo(cst);
    if (c == 5)
        return QStringLiteral("31");
    // With both regimes in use the rate alone separates them: the basic cumulative rate means
    // cumulative, every other rate non-cumulative.
    const bool naoCumulativa = regime == TVORaCodIncTrib::codEscrOpIncNaoCumulativo
        || (regime == TVORaCodIncTrib::codEscrOpIncAmbos && !basicaCumulativa(t, aliquota));
    if (c == 3)
        return naoCumulativa ? QStringLiteral("03") : QStringLiteral("53");
    if (naoCumulativa)
        return basicaNaoCumulativa(t, aliquota) ? QStringLiteral("01") : QStringLiteral("02");
    return basicaCumulativa(t, aliquota) ? QStringLiteral("51") : QStringLiteral("52");
}

// The CFOP is compared as exact text of four digits, so "1.102" would not be found. Anything
// outside the three sets, an empty text included, counts as another operation with a right to
// credit.
TVORaNatBcCred ApuracaoContribuicoes::naturezaDoCredito(const QString& cfop)
{
    static const QSet<QString> revenda {"1102", "2102", "3102", "1113", "2113", "1117", "2117", "1118", "2118",
                                        "1121", "2121", "1403", "2403", "1652", "2652"};
    static const QSet<QString> insumo {"1101", "2101", "3101", "1111", "2111", "1116", "2116", "1120", "2120",
                                       "1122", "2122", "1401", "2401", "1651", "2651", "1653", "2653"};
    static const QSet<QString> devolucao {"1201", "1202", "1203", "1204", "1410", "1411", "1660", "1661", "1662",
                                          "2201", "2202", "2203", "2204", "2410", "2411", "2660", "2661", "2662",
                                          "3201", "3202"};
    if (revenda.contains(cfop))
        return TVORaNatBcCred::bccAqBensRevenda;
    if (insumo.contains(cfop))
        return TVORaNatBcCred::bccAqBensUtiComoInsumo;
    if (devolucao.contains(cfop))
        return TVORaNatBcCred::bccDevolucaoSujeita;
    return TVORaNatBcCred::bccOutrasOpeComDirCredito;
}

// Sends one amount to the map its CST calls for: contribution, untaxed revenue, credit or pending
// credit. Codes outside these ranges, such as 49, 98 or 99, add nothing. Nothing is rounded or
// written here, so the order of the calls does not matter.
void ApuracaoContribuicoes::somar(Tributo t, const QString& cst, const QString& cfop, Currency receita, Currency base, Currency aliquota)
{
    const int k = indice(t);
    const int c = codigo(cst);
    // CST 05 is taxed only when it has a base; without one it falls to the next branch and its
    // revenue is added as untaxed.
    if ((c >= 1 && c <= 3) || (c == 5 && base > Currency())) {
        if (base <= Currency())
            return; // a taxable code without a base: the staging names it
        // The raw rate is part of the key, so the same code at two rates stays in two entries and
        // later gives two registers.
        Contribuicao& x = m_contribuicao[k][{codigoContribuicao(m_regime, t, cst, aliquota), aliquota.raw()}];
        x.receita += receita;
        x.base += base;
    } else if ((c >= 4 && c <= 9)) {
        m_naoTributada[k][cst] += receita;
    } else if (c >= 50 && c <= 56) {
        const QString tipo = tipoDoCredito(cst);
        // Without a single kind of revenue (CST 53 to 56) or without a rate there is no credit
        // code to form. The base is kept aside and reported, so that it does not vanish silently.
        if (tipo.isEmpty() || aliquota <= Currency()) {
            m_creditoPendente[k][cst] += base;
            return;
        }
        // Kind of revenue plus kind of rate: CST 50 at 1.65 for PIS gives "1" and "01", so 101; at
        // another rate 102. Below that code the bases stay split by nature and CST, as the detail
        // registers need them.
        const QString cod = tipo + (basicaNaoCumulativa(t, aliquota) ? QStringLiteral("01") : QStringLiteral("02"));
        m_credito[k][{cod, aliquota.raw()}].bases[{static_cast<int>(naturezaDoCredito(cfop)), cst}] += base;
    } else if (c >= 60 && c <= 67) {
        // Presumed credits are not calculated either; they only reach the accountant's notes.
        m_creditoPendente[k][cst] += base;
    }
}

// Only the rate is kept, not the CST of the returned sale; preencherTributo looks for the
// contribution it belongs to. In the mixed regime a PIS return at 1.65 is gathered as well, and
// ends as a note if that rate has only code 01 in the month.
void ApuracaoContribuicoes::somarDevolucao(Tributo t, Currency base, Currency aliquota)
{
    if (m_regime == TVORaCodIncTrib::codEscrOpIncNaoCumulativo || base <= Currency())
        return; // in the non-cumulative regime a returned sale is a credit (nature 12)
    m_devolucao[indice(t)][aliquota.raw()] += base;
}

// Writes the block M registers of one tribute, C supplying the register types. Returns must be
// applied before the contributions are valued, and these before the credits, which are limited by
// the non-cumulative total. contribuicoes and devolucoes come by value because they are changed
// here; the sums gathered by somar stay intact.
template <class C>
static void preencherTributo(TBloco_M& m, Tributo t, const QString& nome,
                             const QMap<std::pair<QString, qint64>, Currency>& creditos,
                             const QMap<std::pair<QString, qint64>, QMap<std::pair<int, QString>, Currency>>& bases,
                             QMap<std::pair<QString, qint64>, std::tuple<Currency, Currency, Currency>> contribuicoes,
                             const QMap<QString, Currency>& naoTributadas, QMap<qint64, Currency> devolucoes,
                             const QMap<QString, Currency>& pendentes, Currency& aRecolher, Currency& saldo, QStringList& pendencias,
                             const QDate& periodo, const QList<ApuracaoContribuicoes::CreditoGuardado>& anteriores,
                             QList<Currency>& usadoAgora, QList<ApuracaoContribuicoes::CreditoGuardado>& aoFim)
{
    // Contributions under these codes may be offset by credits; all others, 31 included, go to the
    // cumulative total and are paid without offset.
    static const QSet<QString> naoCumulativos {"01", "02", "03", "04", "32", "71"};
    // The returned sales reduce the base of their rate's contribution (cumulative regime).
    for (auto it = devolucoes.begin(); it != devolucoes.end();) {
        bool usada = false;
        for (auto c = contribuicoes.begin(); c != contribuicoes.end() && !usada; ++c)
            if (c.key().second == it.key() && !naoCumulativos.contains(c.key().first)) {
                // The whole return goes to the first cumulative code with the same rate, in key
                // order, and is not divided if another code shares that rate.
                std::get<2>(c.value()) += it.value();
                usada = true;
            }
        if (usada) {
            it = devolucoes.erase(it);
        } else {
            // No cumulative revenue at this rate to reduce: the amount changes no register and is
            // only reported.
            pendencias << QStringLiteral("%1: vendas devolvidas de R$ %2 à alíquota de %3 % sem receita dessa alíquota no mês; o ajuste fica "
                                         "para o contador.")
                              .arg(nome, dinheiroPc(it.value()), dinheiroPc(Currency::fromRaw(it.key())));
            ++it;
        }
    }
    // The contribution by code and rate.
    Currency naoCumulativa, cumulativa;
    for (auto it = contribuicoes.cbegin(); it != contribuicoes.cend(); ++it) {
        const auto& [receita, base, reducao] = it.value();
        const Currency aliquota = Currency::fromRaw(it.key().second);
        auto& r = C::contribuicao(m);
        // The position in this list is cast to the enumeration, so the order must follow that of
        // TVORaCodCont. Every code codigoContribuicao can return is present, hence indexOf finds
        // it.
        static const QStringList codigos {"01", "02", "03", "04", "31", "32", "51", "52", "53", "54", "70", "71", "72", "99"};
        r.COD_CONT = static_cast<TVORaCodCont>(codigos.indexOf(it.key().first));
        r.VL_REC_BRT = receita;
        r.VL_BC_CONT = base;
        C::ajustesBase(r, reducao);
        // The return lowers the base before the rate is applied: a base of 1000.00 less 200.00
        // returned at 0.65 gives 800.00 and a contribution of 5.20.
        r.VL_BC_CONT_AJUS = base - reducao;
        C::aliquota(r, aliquota);
        r.VL_CONT_APUR = ApuracaoContribuicoes::valorDaAliquota(r.VL_BC_CONT_AJUS, aliquota);
        r.VL_CONT_PER = r.VL_CONT_APUR + r.VL_AJUS_ACRES - r.VL_AJUS_REDUC;
        if (reducao > Currency()) {
            TRegistroM215& a = C::ajusteBase(m);
            a.IND_AJ_BC = TVORaIndAJ::indAjReducao;
            a.VL_AJ_BC = reducao;
            a.COD_AJ_BC = TVORaTabCodAjBaseCalcContrib::tcaDevolucoesVendas;
            a.DESCR_AJ_BC = QStringLiteral("DEVOLUCOES DE VENDAS DO PERIODO");
        }
        (naoCumulativos.contains(it.key().first) ? naoCumulativa : cumulativa) += r.VL_CONT_PER;
    }
    // The credits, used against the non-cumulative contribution in the order of their codes.
    Currency aDescontar = naoCumulativa, descontado;
    // Starts from zero because it refers to a member; a second call of preencher would otherwise
    // add to the old balance.
    saldo = Currency();
    for (auto it = creditos.cbegin(); it != creditos.cend(); ++it) {
        const Currency aliquota = Currency::fromRaw(it.key().second);
        auto& r = C::credito(m);
        r.COD_CRED = it.key().first;
        r.IND_CRED_ORI = TVORaIndCredOri::icoOperProprias;
        C::baseCredito(r, it.value(), aliquota);
        r.VL_CRED = ApuracaoContribuicoes::valorDaAliquota(it.value(), aliquota);
        // No credit is deferred: the adjustments and deferrals are the accountant's.
        r.VL_CRED_DISP = r.VL_CRED + r.VL_AJUS_ACRES - r.VL_AJUS_REDUC;
        // Each credit takes what the ones before it left of the contribution. With 100.00 due and
        // credits of 70.00 and 50.00, the first is used in full, the second gives 30.00, is marked
        // partial and keeps a balance of 20.00. With nothing due the whole credit remains as
        // balance.
        const Currency usado = std::min(r.VL_CRED_DISP, aDescontar);
        aDescontar -= usado;
        descontado += usado;
        r.IND_DESC_CRED = usado == r.VL_CRED_DISP ? TVORaIndDescCred::idcTotal : TVORaIndDescCred::idcParcial;
        r.VL_CRED_DESC = usado.toDouble();
        r.SLD_CRED = r.VL_CRED_DISP - usado;
        saldo += r.SLD_CRED;
        // Only a credit with something left is handed on to later months, under the current
        // period.
        if (r.SLD_CRED > Currency())
            aoFim.push_back({t, periodo, r.COD_CRED, r.VL_CRED_DISP, usado, r.SLD_CRED});
        for (auto b = bases.value(it.key()).cbegin(); b != bases.value(it.key()).cend(); ++b)
            C::natureza(m, static_cast<TVORaNatBcCred>(b.key().first), b.key().second, b.value());
    }
    // Then the earlier months' credits, oldest first.
    Currency descontadoAntes;
    // The list is taken in the order given and not sorted here, so the caller has to supply the
    // oldest credit first. It mixes both tributes; the index i refers to the full list, which is
    // how usadoAgora stays aligned with it.
    for (qsizetype i = 0; i < anteriores.size(); ++i) {
        const ApuracaoContribuicoes::CreditoGuardado& a = anteriores[i];
        if (a.tributo != t)
            continue;
        const Currency usado = std::min(a.saldo, aDescontar);
        aDescontar -= usado;
        descontadoAntes += usado;
        usadoAgora[i] = usado;
        saldo += a.saldo - usado;
        // The credit keeps its original period and amount while its use accumulates: 50.00
        // assessed, 10.00 used before and 25.00 now is passed on as 35.00 used and 15.00 left.
        if (a.saldo - usado > Currency())
            aoFim.push_back({t, a.periodo, a.codigo, a.apurado, a.usado + usado, a.saldo - usado});
    }
    // The consolidation and what is to be paid by revenue code.
    auto& c = C::consolidacao(m);
    // Each amount builds on the ones above it, so the order of these lines counts. With 100.00
    // non-cumulative, 70.00 of this month's credits, 20.00 of earlier ones and 5.20 cumulative,
    // 10.00 plus 5.20 gives 15.20 payable. Withholdings and other deductions are not set in this
    // function.
    c.VL_TOT_CONT_NC_PER = naoCumulativa;
    c.VL_TOT_CRED_DESC = descontado;
    c.VL_TOT_CRED_DESC_ANT = descontadoAntes;
    c.VL_TOT_CONT_NC_DEV = c.VL_TOT_CONT_NC_PER - c.VL_TOT_CRED_DESC - c.VL_TOT_CRED_DESC_ANT;
    c.VL_CONT_NC_REC = c.VL_TOT_CONT_NC_DEV - c.VL_RET_NC - c.VL_OUT_DED_NC;
    c.VL_TOT_CONT_CUM_PER = cumulativa;
    c.VL_CONT_CUM_REC = c.VL_TOT_CONT_CUM_PER - c.VL_RET_CUM - c.VL_OUT_DED_CUM;
    c.VL_TOT_CONT_REC = c.VL_CONT_NC_REC + c.VL_CONT_CUM_REC;
    aRecolher = c.VL_TOT_CONT_REC;
    const bool pis = t == Tributo::Pis;
    // The non-cumulative and the cumulative part have different revenue codes, so each gets its
    // own register, and only when something is payable.
    if (c.VL_CONT_NC_REC > Currency()) {
        auto& r = C::receita(m);
        r.NUM_CAMPO = QStringLiteral("08");
        r.COD_REC = pis ? QStringLiteral("691201") : QStringLiteral("585601");
        r.VL_DEBITO = c.VL_CONT_NC_REC;
    }
    if (c.VL_CONT_CUM_REC > Currency()) {
        auto& r = C::receita(m);
        r.NUM_CAMPO = QStringLiteral("12");
        r.COD_REC = pis ? QStringLiteral("810902") : QStringLiteral("217201");
        r.VL_DEBITO = c.VL_CONT_CUM_REC;
    }
    // The revenue not subject to the contribution.
    for (auto it = naoTributadas.cbegin(); it != naoTributadas.cend(); ++it) {
        // The total per CST is written, but its detail by nature of revenue is not, hence a note
        // for each entry.
        C::naoTributada(m, it.key(), it.value());
        pendencias << QStringLiteral("%1: receita de R$ %2 com CST %3 (%4): a natureza da receita (NAT_REC do %5) não está no "
                                     "cadastro de produtos; o contador a detalha.")
                          .arg(nome, dinheiroPc(it.value()), it.key(), pis ? QStringLiteral("M400") : QStringLiteral("M800"),
                               pis ? QStringLiteral("M410") : QStringLiteral("M810"));
    }
    // These bases enter no register and neither the balance nor the amount payable; the note is
    // their only trace.
    for (auto it = pendentes.cbegin(); it != pendentes.cend(); ++it)
        pendencias << QStringLiteral("%1: base de crédito de R$ %2 com CST %3 não foi apurada (crédito a ratear entre receitas, "
                                     "presumido ou sem alíquota); o contador a apura.")
                          .arg(nome, dinheiroPc(it.value()), it.key());
}

// Can be called again on the same sums: it clears the notes, the closing credits and the use of
// earlier ones before filling them. It does not clear m, whose registers would be added a second
// time.
void ApuracaoContribuicoes::preencher(TBloco_M& m, const QDate& periodo)
{
    pendencias.clear();
    m_aoFim.clear();
    // One zero per earlier credit, at the same index; preencherTributo writes into these slots
    // directly and needs the list at full size.
    m_usadoAgora = QList<Currency>(m_anteriores.size());
    m.RegistroM001New().IND_MOV = TVORaIndMov::imComDados;
    for (const Tributo t : {Tributo::Pis, Tributo::Cofins}) {
        const int k = indice(t);
        QMap<std::pair<QString, qint64>, Currency> creditos;
        QMap<std::pair<QString, qint64>, QMap<std::pair<int, QString>, Currency>> bases;
        for (auto it = m_credito[k].cbegin(); it != m_credito[k].cend(); ++it) {
            // The credit register needs one base per code and rate, so the bases by nature and CST
            // are added up; the split itself is passed along for the detail registers.
            Currency total;
            for (const Currency b : it.value().bases)
                total += b;
            creditos.insert(it.key(), total);
            bases.insert(it.key(), it.value().bases);
        }
        QMap<std::pair<QString, qint64>, std::tuple<Currency, Currency, Currency>> contribuicoes;
        // The third amount is the reduction by returned sales, which starts at zero and is filled
        // by preencherTributo in its own copy.
        for (auto it = m_contribuicao[k].cbegin(); it != m_contribuicao[k].cend(); ++it)
            contribuicoes.insert(it.key(), {it.value().receita, it.value().base, Currency()});
        if (t == Tributo::Pis)
            preencherTributo<CamposPis>(m, t, QStringLiteral("PIS"), creditos, bases, contribuicoes, m_naoTributada[k], m_devolucao[k],
                                        m_creditoPendente[k], m_aRecolher[k], m_saldo[k], pendencias, periodo, m_anteriores,
                                        m_usadoAgora, m_aoFim);
        else
            preencherTributo<CamposCofins>(m, t, QStringLiteral("COFINS"), creditos, bases, contribuicoes, m_naoTributada[k],
                                           m_devolucao[k], m_creditoPendente[k], m_aRecolher[k], m_saldo[k], pendencias, periodo,
                                           m_anteriores, m_usadoAgora, m_aoFim);
    }
}

// Writes one control register for each earlier credit, including those this month did not touch.
// Without earlier credits the block is left as it was received. Credits born this month do not
// appear here; they are in m_aoFim.
void ApuracaoContribuicoes::preencherControle(TBloco_1& b) const
{
    if (m_anteriores.isEmpty())
        return;
    b.Registro1001New().IND_MOV = TVORaIndMov::imComDados;
    for (const Tributo t : {Tributo::Pis, Tributo::Cofins})
        for (qsizetype i = 0; i < m_anteriores.size(); ++i) {
            const CreditoGuardado& a = m_anteriores[i];
            if (a.tributo != t)
                continue;
            // A generic lambda, since the PIS and COFINS registers are separate types with the
            // same field names.
            const auto escrever = [&](auto& r) {
                // Month and year in one number: March 2024 gives 32024 and November 2024 gives
                // 112024, the leading zero being lost in an integer.
                r.PER_APU_CRED = a.periodo.month() * 10000 + a.periodo.year();
                r.ORIG_CRED = 1; // the company's own operations
                r.COD_CRED = a.codigo.toInt();
                r.VL_CRED_APU = a.apurado;
                r.VL_TOT_CRED_APU = r.VL_CRED_APU + r.VL_CRED_EXT_APU;
                r.VL_CRED_DESC_PA_ANT = a.usado;
                // The opening balance is recomputed from the assessed and used amounts, while
                // preencherTributo spends from a.saldo; the two agree only if saldo equals apurado
                // less usado. With 50.00 assessed, 10.00 used before and 25.00 now, 40.00 is
                // available and 15.00 remains, the balance also put in m_aoFim.
                r.SD_CRED_DISP_EFD = r.VL_TOT_CRED_APU - r.VL_CRED_DESC_PA_ANT - r.VL_CRED_PER_PA_ANT - r.VL_CRED_DCOMP_PA_ANT;
                r.VL_CRED_DESC_EFD = m_usadoAgora.value(i);
                r.SLD_CRED_FIM = r.SD_CRED_DISP_EFD - r.VL_CRED_DESC_EFD - r.VL_CRED_PER_EFD - r.VL_CRED_DCOMP_EFD - r.VL_CRED_TRANS
                    - r.VL_CRED_OUT;
            };
            if (t == Tributo::Pis)
                escrever(b.Registro1100New());
            else
                escrever(b.Registro1500New());
        }
}

} // namespace quorel::spedpiscofins
