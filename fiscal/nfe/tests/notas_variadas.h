/*
 * Turns a seed into a whole fiscal document by drawing every choice from a single random
 * generator. notaVariada() starts from the base document, draws the header, then builds each item
 * with its product, ICMS, IPI, import tax and contributions, and ends with totals and payment. The
 * helpers share one SorteioNota by reference, so each continues the sequence where the last one
 * stopped. Adding, removing or reordering a draw therefore changes everything drawn after it, and
 * with it the text compared with the recording.
 */
#pragma once
// Documents of many shapes from a seed, for comparing the writer's whole text with a recorded one:
// every ICMS situation and Simples Nacional code, IPI, import tax, PIS and COFINS by percentage,
// quantity, exemption and others, texts with accents, the five XML specials, blanks and line
// breaks, amounts from a cent to billions, quantities and unit prices with many places.
// The sequence of choices is fixed for a seed (std::mt19937 is the same everywhere).
#include "fiscal/nfe/tests/documentos.h"

#include <QString>

#include <array>
#include <random>

namespace quorel::teste {

// Wraps the generator so that each choice is a plain function of its next numbers. Keep draws that
// depend on order in separate statements: C++ does not fix the order in which operands or
// arguments are evaluated.
class SorteioNota {
public:
    explicit SorteioNota(unsigned semente)
        : m_gerador(semente)
    {
    }
    // A plain remainder is used because the results of the standard distribution classes may
    // differ between libraries, while the generator's numbers do not. n must not be zero.
    unsigned ate(unsigned n) { return static_cast<unsigned>(m_gerador() % n); }
    bool moeda() { return ate(2) == 1; }
    // An amount up to 'max' reais, mostly in cents; a few are zero, and some have four places,
    // half a cent among them (rounded away from zero, negative ones too).
    Currency valor(qint64 max = 100000)
    {
        // This early return uses one draw, where the other paths use three.
        if (ate(8) == 0) return Currency();
        // Gives 1 to max * 100 cents. The product is narrowed to 32 bits, so max must stay below
        // about 42.9 million; the largest used here, 10000000, gives 1000000000.
        const qint64 centavos = static_cast<qint64>(m_gerador() % static_cast<unsigned>(max * 100)) + 1;
        const qint64 raw = centavos * 100;
        // Raw units are ten-thousandths, so 12.34 is 123400. The first three cases make it
        // 12.3450, 12.3449 and 12.3451, at and on either side of half a cent, and the fourth makes
        // it -12.3450. The other four outcomes in eight leave whole cents.
        switch (ate(8)) {
        case 0: return Currency::fromRaw(raw + 50);
        case 1: return Currency::fromRaw(raw + 49);
        case 2: return Currency::fromRaw(raw + 51);
        case 3: return Currency::fromRaw(-(raw + 50));
        default: return Currency::fromRaw(raw);
        }
    }
    // Four places, as quantities and rates are kept.
    Currency quatroCasas(qint64 max = 1000)
    {
        // The result runs from 0.0001 to max and is not zero, so a field that may be absent is
        // given an empty Currency by the caller instead. max * 10000 must fit in 32 bits.
        return Currency::fromRaw(static_cast<qint64>(m_gerador() % static_cast<unsigned>(max * 10000)) + 1);
    }
    template <typename T, std::size_t N>
    T um(const std::array<T, N>& opcoes) { return opcoes[ate(N)]; }

private:
    std::mt19937 m_gerador;
};

// Takes one draw and appends i, which ties the text to its place in the document. The suffix also
// turns the trailing blanks of the third text into inner ones, while its leading blanks stay at
// the start.
inline QString textoVariado(SorteioNota& s, int i)
{
    static const std::array<const char16_t*, 10> textos = {
        u"Café com açúcar",
        u"Parafuso & porca <M8> \"inox\"",
        u"  espaços   à   toa  ",
        u"Óleo d'oliva extra-virgem",
        u"linha um\r\nlinha dois\rtrês\nquatro",
        u"ÀÉÎÕÜ çÇ ñÑ ý ÿ ß æ ø",
        u"Preço €5 — “aspas” ‘simples’ … ©®",
        u"tab\there",
        u"REFRIGERANTE COLA LATA 350ML",
        u"x",
    };
    return QString::fromUtf16(textos[s.ate(textos.size())]) + QStringLiteral(" %1").arg(i);
}

// Fills the bases, rates and amounts whichever situation is drawn, so choosing the fields that
// belong to a code is left to the writer under test.
inline void preencherIcms(SorteioNota& s, TICMS& m, bool simples)
{
    using enum TpcnCSTIcms;
    using enum TpcnCSOSNIcms;
    static const std::array<TpcnCSTIcms, 13> csts = {cst00, cst10, cst20, cst30, cst40, cst41, cst50,
                                                     cst51, cst60, cst70, cst90, cst02, cst61};
    static const std::array<TpcnCSOSNIcms, 10> csosns = {csosn101, csosn102, csosn103, csosn201, csosn202,
                                                         csosn203, csosn300, csosn400, csosn500, csosn900};
    // The number is cast straight to the enum, so the enum's numeric values are part of what a
    // seed means. The same holds for the two base-determination fields below.
    m.orig = static_cast<TpcnOrigemMercadoria>(s.ate(9));
    // Both branches take exactly one draw, so the regime by itself does not shift the numbers used
    // for the fields below.
    if (simples) {
        m.CST = cstVazio;
        m.CSOSN = s.um(csosns);
    } else {
        m.CST = s.um(csts);
    }
    m.modBC = static_cast<TpcnDeterminacaoBaseIcms>(s.ate(4));
    m.vBC = s.valor();
    m.pICMS = s.quatroCasas(30);
    m.vICMS = s.valor(5000);
    m.pRedBC = s.moeda() ? s.quatroCasas(100) : Currency();
    m.modBCST = static_cast<TpcnDeterminacaoBaseIcmsST>(s.ate(7));
    m.pMVAST = s.moeda() ? s.quatroCasas(80) : Currency();
    m.vBCST = s.valor();
    m.pICMSST = s.quatroCasas(25);
    m.vICMSST = s.valor(3000);
    m.vBCSTRet = s.valor();
    m.vICMSSTRet = s.valor(500);
    m.pST = s.quatroCasas(30);
    m.vICMSSubstituto = s.valor(200);
    m.vBCFCP = s.moeda() ? s.valor() : Currency();
    // Tests the base and not the coin, since valor() can itself give zero or a negative amount. A
    // base of -12.345 stays in the note with rate and amount at zero, and no draws are spent on
    // them.
    m.pFCP = m.vBCFCP > Currency() ? s.quatroCasas(2) : Currency();
    m.vFCP = m.vBCFCP > Currency() ? s.valor(50) : Currency();
    m.vBCFCPST = s.moeda() ? s.valor() : Currency();
    m.pFCPST = m.vBCFCPST > Currency() ? s.quatroCasas(2) : Currency();
    m.vFCPST = m.vBCFCPST > Currency() ? s.valor(50) : Currency();
    m.vICMSDeson = s.ate(4) == 0 ? s.valor(100) : Currency();
    // The reason is set even when the relieved amount above is zero, and takes no draw.
    m.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiFrotistaLocadora;
    m.vICMSOp = s.valor(400);
    m.pDif = s.quatroCasas(100);
    m.vICMSDif = s.valor(100);
    m.pCredSN = s.quatroCasas(5);
    m.vCredICMSSN = s.valor(30);
    m.qBCMono = s.quatroCasas(5000);
    m.adRemICMS = s.quatroCasas(3);
    m.vICMSMono = s.valor(800);
    m.qBCMonoRet = s.quatroCasas(5000);
    m.adRemICMSRet = s.quatroCasas(3);
    m.vICMSMonoRet = s.valor(800);
}

inline void preencherContribuicoes(SorteioNota& s, TImposto& imp)
{
    using enum TpcnCstPis;
    static const std::array<TpcnCstPis, 9> csts = {pis01, pis02, pis03, pis04, pis06, pis49, pis50, pis99, pis70};
    imp.PIS.CST = s.um(csts);
    imp.PIS.vBC = s.valor();
    imp.PIS.pPIS = s.quatroCasas(10);
    imp.PIS.vPIS = s.valor(300);
    // One coin serves both contributions, so PIS and COFINS get a quantity and a rate per unit
    // together or not at all.
    const bool porUnidade = s.moeda();
    imp.PIS.qBCProd = porUnidade ? s.quatroCasas(500) : Currency();
    imp.PIS.vAliqProd = porUnidade ? s.quatroCasas(2) : Currency();
    // COFINS repeats the PIS situation through its number, which needs both enums to give matching
    // codes the same value.
    imp.COFINS.CST = static_cast<TpcnCstCofins>(static_cast<int>(imp.PIS.CST));
    imp.COFINS.vBC = imp.PIS.vBC;
    imp.COFINS.pCOFINS = s.quatroCasas(10);
    imp.COFINS.vCOFINS = s.valor(900);
    imp.COFINS.qBCProd = imp.PIS.qBCProd;
    imp.COFINS.vAliqProd = porUnidade ? s.quatroCasas(3) : Currency();
}

// A document of 1 to 12 items, NF-e or NFC-e, regular regime or Simples Nacional, by the seed.
inline TNFe notaVariada(unsigned semente)
{
    SorteioNota s(semente);
    const int modelo = s.moeda() ? 55 : 65;
    TNFe n = documentoBase(modelo);
    n.Ide.nNF = static_cast<int>(1 + s.ate(999999));
    n.Ide.natOp = textoVariado(s, 0);
    n.Ide.dEmiFuso = QStringLiteral("-03:00"); // the same text in any time zone
    // Drawn once, ahead of the items, because the issuer's regime decides whether every item
    // carries a CSOSN or a CST.
    const bool simples = s.ate(3) == 0;
    if (simples) n.Emit.CRT = TpcnCRT::crtSimplesNacional;
    n.Emit.xNome = textoVariado(s, 1);
    n.Det.Clear();
    const int itens = 1 + static_cast<int>(s.ate(12));
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem& d = novoItem(n, i);
        TProd& p = d.Prod;
        p.xProd = textoVariado(s, i);
        // The codes differ in form: 13 digits, the same with a wrong check digit, 8 digits, one
        // with a hyphen, and 12 digits. For the first, the weighted sum is 73, so the check digit
        // is 7 and the ending 8 is wrong.
        static const std::array<const char*, 5> gtins = {"7891000315507", "7891000315508", "96385074",
                                                         "789-1000315507", "036000291452"};
        if (s.ate(3) == 0) p.cEAN = p.cEANTrib = QString::fromLatin1(s.um(gtins));
        // A separate draw that can replace only the taxable unit's code, so the two codes may
        // differ, or just this one may be set here.
        if (s.ate(4) == 0) p.cEANTrib = QString::fromLatin1(s.um(gtins));
        static const std::array<const char*, 5> cfops = {"5102", "5.405", "6102", "3102", "5929"};
        p.CFOP = QString::fromLatin1(s.um(cfops));
        if (s.moeda()) p.CEST = QStringLiteral("03.007.00");
        p.qCom = s.quatroCasas(s.moeda() ? 5 : 100000);
        p.qTrib = s.moeda() ? p.qCom : s.quatroCasas(50);
        static const std::array<double, 8> unitarios = {1.0 / 3.0, 0.1, 1e-7, 123456.789012345, 5.25, 0.000049999,
                                                        99999999.99, 2.5e-10};
        p.vUnCom = s.um(unitarios);
        p.vUnTrib = s.moeda() ? p.vUnCom : s.um(unitarios) * 3;
        // One item in ten gets 9999999999.9999, far beyond the million that valor() is allowed
        // here.
        p.vProd = s.ate(10) == 0 ? Currency::fromRaw(99999999999999) : s.valor(1000000);
        if (s.moeda()) p.vFrete = s.valor(100);
        if (s.moeda()) p.vDesc = s.valor(10);
        if (s.ate(4) == 0) p.vOutro = s.valor(10);
        if (s.ate(3) == 0) p.xPed = QStringLiteral("PED-%1").arg(i);
        if (s.ate(4) == 0) d.infAdProd = textoVariado(s, 100 + i);
        preencherIcms(s, d.Imposto.ICMS, simples);
        // The model is tested first, so an NFC-e spends no draw on the IPI coin.
        if (modelo == 55 && s.moeda()) {
            TIPI& ipi = d.Imposto.IPI;
            static const std::array<TpcnCstIpi, 5> csts = {TpcnCstIpi::ipi00, TpcnCstIpi::ipi50, TpcnCstIpi::ipi99,
                                                           TpcnCstIpi::ipi01, TpcnCstIpi::ipi53};
            ipi.CST = s.um(csts);
            ipi.cEnq = s.moeda() ? QStringLiteral("999") : QString();
            ipi.vBC = s.valor();
            ipi.pIPI = s.quatroCasas(20);
            ipi.vIPI = s.valor(500);
            if (s.ate(4) == 0) {
                ipi.qUnid = s.quatroCasas(100);
                ipi.vUnid = s.quatroCasas(10);
            }
        }
        // Of the codes listed above only 3102 begins with 3, the group for goods entering from
        // abroad, so about one item in five gets import tax.
        if (p.CFOP.startsWith(u'3')) {
            d.Imposto.II.vBc = s.valor();
            d.Imposto.II.vDespAdu = s.valor(100);
            d.Imposto.II.vII = s.valor(1000);
            d.Imposto.II.vIOF = s.valor(10);
        }
        preencherContribuicoes(s, d.Imposto);
        d.Imposto.vTotTrib = s.valor(100);
    }
    TICMSTot& t = n.Total.ICMSTot;
    // The totals are drawn on their own and are not sums of the items, so these documents serve to
    // compare text and not to check arithmetic.
    t.vBC = s.valor(10000000);
    t.vICMS = s.valor(100000);
    t.vProd = s.valor(10000000);
    t.vNF = t.vProd;
    // Only the payment is tied to the note's total, with no change due. The base document must
    // already hold one payment for this index to exist.
    n.pag[0].vPag = t.vNF;
    n.pag.vTroco = Currency();
    if (s.ate(3) == 0) n.InfAdic.infCpl = textoVariado(s, 999);
    return n;
}

} // namespace quorel::teste
