// The tax steps, the apportioning and the status rules as tables of cases, without a database.
#include "base/errors.h"
#include "desks/nfe/calculo_nfe.h"
#include "desks/nfe/rateio_nfe.h"
#include "desks/nfe/regras_nfe.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;

namespace {

// Each literal must be text that parse accepts, with a point as the decimal separator, because the
// result is dereferenced without a check.
Currency V(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// SP internal 18, SP to RJ 12, RJ internal 20; any other destination is not a column.
Currency tabelaIcms(const QString& origem, const QString& destino)
{
    // The destination picks the column and the origin picks the rate in it, so SP to SP gives 18
    // and another origin to SP gives 7.
    if (destino == QLatin1String("SP"))
        return origem == QLatin1String("SP") ? V("18") : V("7");
    if (destino == QLatin1String("RJ"))
        return origem == QLatin1String("RJ") ? V("20") : V("12");
    // The message carries the destination, which is how a test further down finds "XX" in the text
    // of the error.
    throw Erro(QStringLiteral("Campo '%1' não encontrado.").arg(destino));
}

// The baseline is a taxpayer inside SP with CRT 3, for which own ICMS is computed. A test changes
// just the fields it is about, so a new default here can shift the expected numbers of several
// tests at once.
ContextoImpostoNFe contexto()
{
    ContextoImpostoNFe c;
    c.ufEmpresa = QStringLiteral("SP");
    c.ufDestinatario = QStringLiteral("SP");
    c.isentoDestinatario = QStringLiteral("0");
    c.regimeDestinatario = QStringLiteral("SIMPLES");
    c.crt = 3;
    // This is a share in percent, not a rate: the whole interstate difference goes to the
    // destination unless a test sets another split.
    c.difalDestino = V("100");
    // The calculation gets its rates through this callable, which is what lets the tests run
    // without a database.
    c.aliquota = tabelaIcms;
    return c;
}

// Only the code, the total and the ICMS rate are filled. The other rates and amounts keep their
// defaults, so a test that needs PIS or IPI sets it on the returned item.
ImpostosItemNFe item(const char* cst, const char* total, const char* aliqIcms)
{
    ImpostosItemNFe i;
    i.cst = QString::fromLatin1(cst);
    i.total = V(total);
    i.aliqIcms = V(aliqIcms);
    return i;
}

} // namespace

// For a final consumer the IPI already on the item joins the ICMS base: 100 + 10 = 110, and 18% of
// that is 19.80. The IPI itself stays 10% of 100 in both cases; taken on the enlarged base it
// would be 11.
TEST(CalculoNFe, IcmsProprioComEsemIpiDoConsumidorFinal)
{
    struct Caso {
        const char* nome;
        bool consumidorFinal;
        const char* ipiAnterior;
        const char* base;
        const char* valor;
    } casos[] = {
        {"contribuinte", false, "10", "100", "18"},
        {"consumidor final soma o IPI do salvamento anterior", true, "10", "110", "19.8"},
    };
    for (const Caso& k : casos) {
        ContextoImpostoNFe c = contexto();
        c.consumidorFinal = k.consumidorFinal;
        ImpostosItemNFe i = item("000", "100", "18");
        // This amount is on the item before the calculation runs, standing for what an earlier
        // save left there.
        i.valorIpi = V(k.ipiAnterior);
        i.aliqIpi = V("10");
        calcularImpostosItem(i, {}, c);
        EXPECT_EQ(i.baseIcms, V(k.base)) << k.nome;
        EXPECT_EQ(i.valorIcms, V(k.valor)) << k.nome;
        EXPECT_EQ(i.valorIpi, V("10")) << k.nome;
    }
}

TEST(CalculoNFe, PassosPorCodigoEFinalidade)
{
    ProdutoFiscalNFe st;
    // The margin is given to every case, so where the ST comes out 0 the cause is the code, the
    // CRT or the purpose and not a missing margin. For code 10 it gives 100 + 40% = 140, and 18%
    // of 140 is 25.20.
    st.mva = V("40");
    struct Caso {
        const char* nome;
        const char* cst;
        // Among the values used here, '0' is a normal NF-e, '1' a complementary one and '3' a
        // devolution.
        QChar finalidade;
        int crt;
        const char* baseIcms;
        const char* valorIcms;
        const char* baseSt;
        const char* valorSt;
    } casos[] = {
        // Origin 1, code 00: own ICMS and no ST; origin 1, code 10: both.
        {"CST 100", "100", u'0', 3, "100", "18", "0", "0"},
        {"CST 110", "110", u'0', 3, "100", "18", "140", "25.2"},
        // Simples Nacional issuing a NORMAL NF-e: ICMS 0 whatever the CST; COMPLEMENTAR keeps it.
        {"Simples NORMAL", "000", u'0', 1, "0", "0", "0", "0"},
        {"Simples COMPLEMENTAR", "000", u'1', 1, "100", "18", "0", "0"},
        // A devolution keeps what was typed (the item starts with base 55 and value 9.90).
        {"devolução", "000", u'3', 3, "55", "9.9", "0", "0"},
        // 40 and 60 compute no own ICMS.
        {"CST 040", "040", u'0', 3, "0", "0", "0", "0"},
    };
    for (const Caso& k : casos) {
        ContextoImpostoNFe c = contexto();
        c.finalidade = k.finalidade;
        c.crt = k.crt;
        ImpostosItemNFe i = item(k.cst, "100", "18");
        // The typed amounts differ from what the calculation would give (100 and 18), so finding
        // 55 and 9.90 afterwards shows that the step was skipped and not repeated with the same
        // result.
        if (k.finalidade == u'3') {
            i.baseIcms = V("55");
            i.valorIcms = V("9.9");
        }
        calcularImpostosItem(i, st, c);
        EXPECT_EQ(i.baseIcms, V(k.baseIcms)) << k.nome;
        EXPECT_EQ(i.valorIcms, V(k.valorIcms)) << k.nome;
        EXPECT_EQ(i.baseIcmsSt, V(k.baseSt)) << k.nome;
        EXPECT_EQ(i.valorIcmsSt, V(k.valorSt)) << k.nome;
        // The retained amount mirrors the ST value in each case, including those where it is 0.
        EXPECT_EQ(i.valorIcmsStRet, i.valorIcmsSt) << k.nome;
    }
}

// Each tax depends on its own rate. ICMS has rate 0, so its base is cleared although code 00 would
// compute it, while PIS on the same item gets base 100 and 1.65% of it.
TEST(CalculoNFe, AliquotaZeroLimpaBaseEValorMesmoComCst00)
{
    ImpostosItemNFe i = item("000", "100", "0");
    i.aliqPis = V("1.65");
    calcularImpostosItem(i, {}, contexto());
    EXPECT_EQ(i.baseIcms, Currency());
    EXPECT_EQ(i.valorIcms, Currency());
    EXPECT_EQ(i.basePis, V("100"));
    EXPECT_EQ(i.valorPis, V("1.65"));
    // No COFINS rate was set, so its base is cleared in the same way instead of showing 100 beside
    // a value of 0.
    EXPECT_EQ(i.baseCofins, Currency());
}

TEST(CalculoNFe, BaseReduzidaGuardadaComoCalculadaMeioParaPar)
{
    // 33.33 x (1 - 33.33%) = 22.221111 -> base 22.22; 22.221111 x 12% = 2.66653... -> 2.67 (from the
    // unrounded base, not 22.22 x 12% = 2.6664 -> 2.67 by chance: use a rate that tells them apart).
    ProdutoFiscalNFe p;
    // The reduction is the percentage taken off the base, so 66.67% of the total remains taxable.
    p.reducaoBase = V("33.33");
    ImpostosItemNFe i = item("020", "33.33", "12");
    calcularImpostosItem(i, p, contexto());
    EXPECT_EQ(i.baseIcms, V("22.22"));
    EXPECT_EQ(i.valorIcms, V("2.67"));
    // Half to even where a value is kept as computed: 0.125 stays 0.12, 0.135 becomes 0.14.
    ImpostosItemNFe par = item("020", "1.25", "10");
    // An empty product means no reduction. The base is then the plain total, and the result
    // depends on the rounding alone.
    calcularImpostosItem(par, {}, contexto());
    EXPECT_EQ(par.valorIcms, V("0.12"));
    ImpostosItemNFe impar = item("020", "1.35", "10");
    calcularImpostosItem(impar, {}, contexto());
    EXPECT_EQ(impar.valorIcms, V("0.14"));
    // R2 rounds half away from zero: 1.25 x 10% = 0.125 -> 0.13 for own ICMS of code 00.
    ImpostosItemNFe r2 = item("000", "1.25", "10");
    // The same 0.125 that gave 0.12 under code 020 gives 0.13 under code 000. The two codes round
    // by different rules, so sharing one rounding helper between them would break one of these
    // checks.
    calcularImpostosItem(r2, {}, contexto());
    EXPECT_EQ(r2.valorIcms, V("0.13"));
}

// The ST base is the total raised by the margin, and the rate comes from the state table. With
// margin 40 inside SP that is 140 x 18% = 25.20; with the normal-regime margin of 50 it is 150 x
// 18% = 27.00.
TEST(CalculoNFe, SubstituicaoMargemRegimeECreditoSimples)
{
    struct Caso {
        const char* nome;
        const char* regime;
        const char* mva;
        // A value of 0 here means that no separate margin is stored, and the calculation falls
        // back to the ordinary one even for a recipient in the normal regime.
        const char* mvaNormal;
        // When set, the item's own ICMS is taken off the ST: 25.20 - 18.00 = 7.20.
        bool credito;
        const char* ufDest;
        const char* baseSt;
        // The ST rate is a result, not an input. The item carries 18 in every case, yet the sale
        // to RJ ends with 12, the SP to RJ entry of tabelaIcms, and without a margin the rate is
        // cleared along with base and value.
        const char* aliqSt;
        const char* valorSt;
    } casos[] = {
        {"regime NORMAL usa MVA_NORMAL", "NORMAL", "40", "50", false, "SP", "150", "18", "27"},
        {"regime NORMAL sem MVA_NORMAL usa MVA", "NORMAL", "40", "0", false, "SP", "140", "18", "25.2"},
        {"SIMPLES usa MVA", "SIMPLES", "40", "50", false, "SP", "140", "18", "25.2"},
        {"crédito do Simples deduz a própria", "SIMPLES", "40", "0", true, "SP", "140", "18", "7.2"},
        {"interestadual usa a alíquota entre estados", "SIMPLES", "40", "0", false, "RJ", "140", "12", "16.8"},
        {"sem margem não há ST", "SIMPLES", "0", "0", false, "SP", "0", "0", "0"},
    };
    for (const Caso& k : casos) {
        ContextoImpostoNFe c = contexto();
        c.regimeDestinatario = QString::fromLatin1(k.regime);
        c.usaCreditoSimples = k.credito;
        c.ufDestinatario = QString::fromLatin1(k.ufDest);
        ProdutoFiscalNFe p;
        p.mva = V(k.mva);
        p.mvaNormal = V(k.mvaNormal);
        ImpostosItemNFe i = item("010", "100", "18");
        calcularImpostosItem(i, p, c);
        EXPECT_EQ(i.baseIcmsSt, V(k.baseSt)) << k.nome;
        EXPECT_EQ(i.aliqIcmsSt, V(k.aliqSt)) << k.nome;
        EXPECT_EQ(i.valorIcmsSt, V(k.valorSt)) << k.nome;
    }
}

// The difference is the internal rate of RJ less the interstate rate, 20 - 12 = 8% of 100, shared
// 80/20 into 6.40 and 1.60. The fund is a separate 2% of the same base and is not part of the
// split.
TEST(CalculoNFe, FcpEDifalSoParaNaoContribuinteDeOutroEstado)
{
    ProdutoFiscalNFe p;
    p.fcp = V("2");
    struct Caso {
        const char* nome;
        // "2" marks the recipient as a non-taxpayer and "0" as a taxpayer. The other settings stay
        // the same, so this field alone turns fund and difference off in the second case.
        const char* isento;
        const char* cst;
        const char* vfcp;
        const char* dest;
        const char* remet;
    } casos[] = {
        // base 100: fund 2% = 2.00; (20 - 12)% of 100 = 8.00 split 80/20.
        {"não contribuinte", "2", "000", "2", "6.4", "1.6"},
        {"contribuinte não paga", "0", "000", "0", "0", "0"},
        // Retained earlier: only the fund, the difference comes out 0.
        {"CST 60 só o fundo", "2", "060", "2", "0", "0"},
    };
    for (const Caso& k : casos) {
        ContextoImpostoNFe c = contexto();
        c.ufDestinatario = QStringLiteral("RJ");
        c.consumidorFinal = true;
        c.recolheFcp = true;
        c.isentoDestinatario = QString::fromLatin1(k.isento);
        // The two shares add up to 100. They replace the baseline, where the destination takes the
        // whole difference.
        c.difalDestino = V("80");
        c.difalOrigem = V("20");
        ImpostosItemNFe i = item(k.cst, "100", "12");
        calcularImpostosItem(i, p, c);
        EXPECT_EQ(i.vfcpUfDest, V(k.vfcp)) << k.nome;
        EXPECT_EQ(i.vicmsUfDest, V(k.dest)) << k.nome;
        EXPECT_EQ(i.vicmsUfRemet, V(k.remet)) << k.nome;
    }
}

TEST(CalculoNFe, DiferimentoEIbpt)
{
    ProdutoFiscalNFe p;
    // The deferral percentage has four decimal places, and the check on picmsDeferido below makes
    // sure that they are kept.
    p.icmsDiferido = V("33.3333");
    p.temNcm = true;
    // The IBPT rates are text as stored, with a point as the decimal separator. They are
    // percentages of the item total, so 13.45 on 100 gives 13.45.
    p.ibptNacional = QStringLiteral("13.45");
    p.ibptEstadual = QStringLiteral("18");
    // A null rate counts as 0 and does not spoil the others: the federal and state amounts are
    // still computed.
    p.ibptMunicipal = QString();
    ImpostosItemNFe i = item("051", "100", "18");
    calcularImpostosItem(i, p, contexto());
    // v = 18.00; deferred 33.3333% of it = 5.999994 (4 places: 6.0000); ICMS = 12.000006 -> 12.00.
    EXPECT_EQ(i.baseIcms, V("100"));
    EXPECT_EQ(i.picmsDeferido, V("33.3333"));
    EXPECT_EQ(i.vicmsDeferido, V("6"));
    EXPECT_EQ(i.valorIcms, V("12"));
    EXPECT_EQ(i.tribFed, V("13.45"));
    EXPECT_EQ(i.tribImp, Currency());
    EXPECT_EQ(i.tribEst, V("18"));
    EXPECT_EQ(i.tribMun, Currency());
    // Imported goods take the imported federal rate alone.
    ProdutoFiscalNFe importado = p;
    importado.origem = 2;
    importado.ibptImportado = QStringLiteral("15.45");
    // This runs again on an item that already has its amounts. The national 13.45 has to be
    // cleared, or the item would show a national and an imported federal amount together.
    CalculaLeiTransparecia(i, importado, contexto());
    EXPECT_EQ(i.tribFed, Currency());
    EXPECT_EQ(i.tribImp, V("15.45"));
    EXPECT_EQ(i.tribEst, V("18"));
    // A devolution clears the IBPT amounts.
    ContextoImpostoNFe dev = contexto();
    dev.finalidade = u'3';
    CalculaLeiTransparecia(i, p, dev);
    EXPECT_EQ(i.tribFed, Currency());
}

// Two kinds of bad data are treated differently. An unreadable IBPT rate costs the item its
// estimate and nothing else, while a state without an ICMS rate raises an error, since the tax
// itself cannot be computed.
TEST(CalculoNFe, EntradaRuimNomeiaProdutoOuEstado)
{
    // A stored IBPT rate that is not a rate leaves the item without its estimate; the rest of the
    // item's taxes are computed.
    ProdutoFiscalNFe p;
    p.descricao = QStringLiteral("PARAFUSO");
    p.temNcm = true;
    p.ibptNacional = QStringLiteral("13,4x");
    // The state rate is readable, yet the sum below must be 0: one bad rate drops the whole
    // estimate, not just its own part.
    p.ibptEstadual = QStringLiteral("18");
    ImpostosItemNFe i = item("000", "100", "18");
    calcularImpostosItem(i, p, contexto());
    EXPECT_EQ(i.valorIcms, V("18"));
    EXPECT_EQ(i.tribFed + i.tribImp + i.tribEst + i.tribMun, Currency());
    ContextoImpostoNFe c = contexto();
    c.ufDestinatario = QStringLiteral("XX");
    ProdutoFiscalNFe st;
    // With code 010 and a margin, the ST step has to look up a rate for the destination, and "XX"
    // has none.
    st.mva = V("40");
    ImpostosItemNFe s = item("010", "100", "18");
    try {
        calcularImpostosItem(s, st, c);
        // Without this line the test would pass silently if the calculation returned normally.
        ADD_FAILURE() << "um estado fora da tabela passou";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("XX"))) << e.mensagem().toStdString();
    }
}

// The three-digit code is the origin digit followed by the two-digit tax code, so "160" maps to 60
// and "290" to 90. The flag switches "060" to its cstRep60 variant. A code outside the table gives
// an empty result, which callers must check before use.
TEST(CalculoNFe, CodigosParaODocumento)
{
    EXPECT_EQ(CSTRegimeNormal(QStringLiteral("000"), false), TpcnCSTIcms::cst00);
    EXPECT_EQ(CSTRegimeNormal(QStringLiteral("160"), false), TpcnCSTIcms::cst60);
    EXPECT_EQ(CSTRegimeNormal(QStringLiteral("060"), true), TpcnCSTIcms::cstRep60);
    EXPECT_EQ(CSTRegimeNormal(QStringLiteral("290"), false), TpcnCSTIcms::cst90);
    EXPECT_FALSE(CSTRegimeNormal(QStringLiteral("099"), false).has_value());
    EXPECT_EQ(CSTRegimeSimples(QStringLiteral("500")), TpcnCSOSNIcms::csosn500);
    EXPECT_FALSE(CSTRegimeSimples(QStringLiteral("999")).has_value());
    EXPECT_EQ(CSTOrigem(7), TpcnOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar);
    EXPECT_EQ(CSTOrigem(8), TpcnOrigemMercadoria::oeNacional);
}

TEST(RateioNFe, SobrasVaoAoMaiorItemENumeracaoRecomeca)
{
    struct Caso {
        const char* nome;
        std::vector<const char*> totais;
        const char* subtotal;
        const char* desconto;
        std::vector<const char*> esperados;
    } casos[] = {
        {"3.33 + 3.33 + 3.34", {"33.33", "33.33", "33.34"}, "100", "10", {"3.33", "3.33", "3.34"}},
        {"iguais: o primeiro leva a sobra", {"10", "10", "10"}, "30", "1", {"0.34", "0.33", "0.33"}},
        {"subtotal 0: tudo ao maior", {"0", "0"}, "0", "5", {"5", "0"}},
        {"desconto 0 zera o que havia", {"50", "50"}, "100", "0", {"0", "0"}},
    };
    for (const Caso& k : casos) {
        std::vector<ItemRateio> itens;
        for (const char* t : k.totais) {
            ItemRateio i;
            i.total = V(t);
            // The items start with a wrong discount and a wrong number, so the checks show that
            // both are overwritten. This matters most for discount 0, where old shares must not
            // survive.
            i.parcela.desconto = V("99");
            i.item = 7;
            itens.push_back(i);
        }
        ValoresRateio cab;
        cab.desconto = V(k.desconto);
        ratearItens(itens, V(k.subtotal), cab);
        for (std::size_t n = 0; n < itens.size(); ++n) {
            EXPECT_EQ(itens[n].parcela.desconto, V(k.esperados[n])) << k.nome << " item " << n;
            EXPECT_EQ(itens[n].item, static_cast<int>(n) + 1) << k.nome;
        }
    }
}

// The stored total is 100 + 10 + 5 - 2 + 7 + 3 + 1 - 4 = 120. The live total receives just the
// subtotal and the IPI besides the header amounts, so it leaves out the ST and the exempted ICMS:
// 100 + 10 + 7 + 3 + 1 - 4 = 117.
TEST(RateioNFe, TotaisEDescontoDoCabecalho)
{
    SomasItensNFe s;
    s.subtotal = V("100");
    s.valorIpi = V("10");
    s.valorIcmsSt = V("5");
    s.desoneracao = V("2");
    ValoresRateio c;
    c.frete = V("7");
    c.seguro = V("3");
    c.outros = V("1");
    c.desconto = V("4");
    EXPECT_EQ(totalNFe(s, c), V("120"));
    EXPECT_EQ(totalAoVivo(s.subtotal, s.valorIpi, c), V("117"));
    // 12.5% of 33.33 is 4.16625, kept as 4.17.
    EXPECT_EQ(descontoDoPercentual(V("12.5"), V("33.33")), V("4.17"));
    EXPECT_EQ(percentualDoDesconto(V("1"), V("3")), V("33.33"));
    // A base of 0 gives 0 percent instead of a division by zero.
    EXPECT_EQ(percentualDoDesconto(V("1"), Currency()), Currency());
}

TEST(RegrasNFe, SituacoesCodigoDeBarrasECfop)
{
    EXPECT_EQ(rotuloSituacaoNFe(u'7'), QStringLiteral("CONTINGÊNCIA"));
    // An unknown status has an empty label and raises no error.
    EXPECT_EQ(rotuloSituacaoNFe(u'9'), QString());
    struct Caso {
        QChar s;
        // These flags drive what the user may do in a status. Of the five tested, '1' alone may be
        // saved and edited, '7' alone transmitted, and '3' and '4' allow none of the four actions.
        bool gravar, transmitir, imprimir, editar;
    } casos[] = {
        {u'1', true, false, false, true},
        {u'2', false, false, true, false},
        {u'3', false, false, false, false},
        {u'4', false, false, false, false},
        {u'7', false, true, true, false},
    };
    for (const Caso& k : casos) {
        const PermissoesSituacao p = permissoesSituacao(k.s, 0);
        EXPECT_EQ(p.gravar, k.gravar) << QString(k.s).toStdString();
        EXPECT_EQ(p.transmitir, k.transmitir) << QString(k.s).toStdString();
        EXPECT_EQ(p.imprimir, k.imprimir) << QString(k.s).toStdString();
        EXPECT_EQ(p.editar, k.editar) << QString(k.s).toStdString();
    }
    EXPECT_FALSE(permissoesSituacao(u'1', 5).dinheiro);

    // The text is an optional quantity, "*" and the code. The decimal separator is the comma:
    // "2,5*" gives 2.5, while "2.5*" and "AB*" are not quantities and fall back to 1 with the code
    // still read. Spaces around either part are dropped.
    struct Barra {
        const char* texto;
        const char* qtd;
        const char* codigo;
    } barras[] = {
        {"2,5*7891234567895", "2.5", "7891234567895"},
        {"7891234567895", "1", "7891234567895"},
        {"AB*789", "1", "789"},
        {"2.5*789", "1", "789"},
        {" 3 * 789 ", "3", "789"},
    };
    for (const Barra& b : barras) {
        const TextoCodigoBarras t = lerCodigoBarras(QString::fromLatin1(b.texto));
        EXPECT_EQ(t.quantidade, V(b.qtd)) << b.texto;
        EXPECT_EQ(t.codigo, QString::fromLatin1(b.codigo)) << b.texto;
    }

    // The grid's letter-by-letter search: keys in order, "\b" for Backspace.
    struct Letras {
        // Typing "ca\bb" goes C, CA, C, CB. Letters are stored in upper case, accented ones too,
        // and the punctuation listed below is ignored.
        const char* teclas;
        const char* texto;
    } letras[] = {
        {"caf", "CAF"},
        {"ca\bb", "CB"},
        {"\b\ba", "A"},
        {"x\"',<>\\^_`|~y", "XY"},
        {"12 3", "12 3"},
        {"é", "É"},
    };
    for (const Letras& l : letras) {
        LetrasPesquisa p;
        for (const QChar c : QString::fromUtf8(l.teclas))
            p.tecla(c == u'\b', c == u'\b' ? QString() : QString(c));
        EXPECT_EQ(p.texto(), QString::fromUtf8(l.texto)) << l.teclas;
    }
    LetrasPesquisa vazia;
    EXPECT_FALSE(vazia.tecla(true, QString())) << "Backspace on nothing changes nothing";
    EXPECT_FALSE(vazia.tecla(false, QStringLiteral("~")));
    // The return value tells whether the search text changed, so a caller can skip a new search
    // after an ignored key.
    EXPECT_TRUE(vazia.tecla(false, QStringLiteral("a")));

    // The company's state is fixed as SP, so the last argument alone decides whether the operation
    // stays inside the state.
    const auto cf = [](int cfop, QChar mov, const char* dest) {
        return cfopAoEscolherDestinatario(cfop, mov, QStringLiteral("SP"), QString::fromLatin1(dest));
    };
    // With movement 'S' and a recipient in SP, 6102 becomes 5102, and a code that already starts
    // with 5 stays as it is.
    EXPECT_EQ(cf(6102, u'S', "SP").cfop, 5102);
    EXPECT_EQ(cf(5405, u'S', "SP").cfop, 5405);
    EXPECT_EQ(cf(5102, u'S', "RJ").cfop, 5102);
    EXPECT_EQ(cf(1102, u'E', "SP").cfop, 6102);
    // The movement is returned with the CFOP because both can change: entry code 1102 comes back
    // as 6102 with movement 'S', and the caller has to store the pair.
    EXPECT_EQ(cf(1102, u'E', "SP").movimento, u'S');
    EXPECT_EQ(cf(6108, u'E', "RJ").cfop, 6108);
    EXPECT_TRUE(documentoEhCpf(QStringLiteral("529.982.247-25")));
    EXPECT_FALSE(documentoEhCpf(QStringLiteral("11.222.333/0001-81")));
}
