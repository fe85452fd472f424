// The ICMS group chosen by regime and situation code: one table of cases, each written in a whole
// document that the official schema judges (where the layout version and the group are valid ones).
#include "documentos.h"

#include "fiscal/nfe/document/nfew.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Fills the ICMS group of one item, lets TNFeW write the whole document and compares the XML with
// what each table row expects. The rows come from casos(); each sets regime and situation codes,
// then runs its preparar on a fresh document to fill values through proprio and st or to change
// writer options. The test checks the name of the inner group, its children in exact order and
// some literal texts, and asks the schema for a verdict on rows that allow it. Amounts passed to m
// must parse, because the result is dereferenced at once.
Currency m(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Rows initialise this by position, so moving a field shifts the meaning of every row. The last
// three fields have defaults, and a row that needs a later one must spell out those before it, as
// with the empty {} for trechos ahead of 3.10.
struct CasoICMS {
    const char* nome;
    TpcnCRT crt;
    TpcnCSTIcms cst;
    // Both codes are set in every row, so the one that must not decide can be given a misleading
    // value: the first row has csosn102 under the normal regime and still expects ICMS00, while
    // "SN 102 ignora a CST" does the reverse.
    TpcnCSOSNIcms csosn;
    // Runs after the codes are set and the writer exists, so it can change the tax group, any
    // other part of the document and the writer's options.
    std::function<void(TICMS&, TNFe&, TNFeW&)> preparar;
    QString grupo; // the inner group written
    // Compared as a whole list, so a missing, extra or reordered child fails the row.
    QStringList campos; // its children, in order
    // Searched for in the whole document rather than in the group alone, so each text should be
    // specific enough not to match somewhere else.
    QStringList trechos = {}; // texts the group must hold
    // The layout changes the number format as well as the fields: a rate of 18 is expected as
    // 18.0000 in 4.00 and as 18.00 in 2.00.
    double versao = 4.0;
    // Must be false for any other layout version, since the test validates against the 4.00 schema
    // alone. Some 4.00 rows turn it off too, such as the one for code 45, whose inner group has no
    // suffix.
    bool esquema = true; // judged by the schema (4.00 and a group the layout knows)
};

// Stands in for rows that leave the group at its defaults; calling an empty std::function would
// throw instead.
void nada(TICMS&, TNFe&, TNFeW&) { }

// The issuer's own tax: 18% of 100 gives 18. The names expected for these four fields are in
// kProprio, so a change here must be matched there.
void proprio(TICMS& i)
{
    i.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
    i.vBC = m("100");
    i.pICMS = m("18");
    i.vICMS = m("18");
}

// Tax substitution figures that follow from proprio: 100 plus a 40% margin is 140, 18% of 140 is
// 25.20, and taking off the 18.00 of own tax leaves 7.20.
void st(TICMS& i)
{
    i.modBCST = TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    i.pMVAST = m("40");
    i.vBCST = m("140");
    i.pICMSST = m("18");
    i.vICMSST = m("7.20");
}

// Rows with a base reduction cannot use this list, because pRedBC is written between modBC and vBC
// in ICMS20 and ICMS70; they spell the names out.
const QStringList kProprio = {u"modBC"_s, u"vBC"_s, u"pICMS"_s, u"vICMS"_s};
// Holds the names of the five fields that st fills, in the order they are written.
const QStringList kST = {u"modBCST"_s, u"pMVAST"_s, u"vBCST"_s, u"pICMSST"_s, u"vICMSST"_s};

// Takes the first list by value, so appending to it leaves kProprio and kST unchanged for the
// other rows.
QStringList mais(QStringList a, const QStringList& b)
{
    a += b;
    return a;
}

using enum TpcnCSTIcms;
using enum TpcnCSOSNIcms;
using enum TpcnCRT;

// The table is built on the first call and lives until the program ends, so the reference returned
// stays valid. Rows do not depend on each other, and a new one can go anywhere.
const QList<CasoICMS>& casos()
{
    static const QList<CasoICMS> lista = {
        {"00", crtRegimeNormal, cst00, csosn102, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); }, u"ICMS00"_s, mais({u"orig"_s, u"CST"_s}, kProprio), {u"<pICMS>18.0000</pICMS>"_s}},
        {"00 com FCP só no valor", crtRegimeNormal, cst00, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); i.vFCP = m("2"); }, u"ICMS00"_s, mais(mais({u"orig"_s, u"CST"_s}, kProprio), {u"pFCP"_s, u"vFCP"_s}), {u"<pFCP>0.0000</pFCP>"_s}},
        {"00 regime normal com excesso", crtSimplesExcessoReceita, cst00, csosn101,
         [](TICMS& i, TNFe&, TNFeW&) { proprio(i); }, u"ICMS00"_s, mais({u"orig"_s, u"CST"_s}, kProprio)},
        {"00 em leiaute 2.00", crtRegimeNormal, cst00, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); }, u"ICMS00"_s, mais({u"orig"_s, u"CST"_s}, kProprio), {u"<pICMS>18.00</pICMS>"_s}, 2.0, false},
        {"10 com FCP, FCP-ST e ST desonerado", crtRegimeNormal, cst10, csosnVazio,
         [](TICMS& i, TNFe&, TNFeW&) {
        proprio(i);
        st(i);
        i.vBCFCP = m("100");
        i.pFCP = m("2");
        i.vFCP = m("2");
        // The fund's share on substitution follows the same subtraction as st: 2% of 140 is 2.80,
        // less the 2.00 already in vFCP, which leaves 0.80.
        i.vBCFCPST = m("140");
        i.pFCPST = m("2");
        i.vFCPST = m("0.80");
        i.vICMSSTDeson = m("3");
        i.motDesICMSST = TpcnMotivoDesoneracaoICMS::mdiOutros;
         },
         u"ICMS10"_s,
         mais(mais(mais({u"orig"_s, u"CST"_s}, kProprio), {u"vBCFCP"_s, u"pFCP"_s, u"vFCP"_s}),
              mais(kST, {u"vBCFCPST"_s, u"pFCPST"_s, u"vFCPST"_s, u"vICMSSTDeson"_s, u"motDesICMSST"_s}))},
        {"20 desonerado", crtRegimeNormal, cst20, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) {
             proprio(i);
             // The reduction is there to bring out pRedBC in its place; vBC stays at 100, as the
             // row checks names and not a recomputed base.
             i.pRedBC = m("33.33");
             i.vICMSDeson = m("4");
             i.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiOutros;
         },
         u"ICMS20"_s,
         {u"orig"_s, u"CST"_s, u"modBC"_s, u"pRedBC"_s, u"vBC"_s, u"pICMS"_s, u"vICMS"_s, u"vICMSDeson"_s, u"motDesICMS"_s}},
        {"30", crtRegimeNormal, cst30, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { st(i); }, u"ICMS30"_s, mais({u"orig"_s, u"CST"_s}, kST)},
        {"40 sem desoneração", crtRegimeNormal, cst40, csosnVazio, nada, u"ICMS40"_s, {u"orig"_s, u"CST"_s}},
        {"41 desonerado", crtRegimeNormal, cst41, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.vICMSDeson = m("5"); i.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiSuframa; }, u"ICMS40"_s, {u"orig"_s, u"CST"_s, u"vICMSDeson"_s, u"motDesICMS"_s}, {u"<CST>41</CST>"_s}},
        {"40 em 3.10 com desoneração zero", crtRegimeNormal, cst40, csosnVazio, nada, u"ICMS40"_s, {u"orig"_s, u"CST"_s}, {}, 3.10, false},
        {"50 em 2.00 com ICMS", crtRegimeNormal, cst50, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.vICMS = m("3"); i.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiOutros; }, u"ICMS40"_s, {u"orig"_s, u"CST"_s, u"vICMS"_s, u"motDesICMS"_s}, {u"<motDesICMS>9</motDesICMS>"_s}, 2.0, false},
        {"51 sem modalidade", crtRegimeNormal, cst51, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) {
             proprio(i);
             // Without a modality the modBC element is left out, while pRedBC is still expected
             // although nothing sets it.
             i.modBC = TpcnDeterminacaoBaseIcms::dbiNenhum;
             i.vICMSOp = m("18");
             // Full deferral: 100% of the 18.00 in vICMSOp goes to vICMSDif, so vICMS is zero and
             // must still be written.
             i.pDif = m("100");
             i.vICMSDif = m("18");
             i.vICMS = Currency();
         },
         u"ICMS51"_s,
         {u"orig"_s, u"CST"_s, u"pRedBC"_s, u"vBC"_s, u"pICMS"_s, u"vICMSOp"_s, u"pDif"_s, u"vICMSDif"_s, u"vICMS"_s}},
        {"60 zerado sem forçar", crtRegimeNormal, cst60, csosnVazio, nada, u"ICMS60"_s, {u"orig"_s, u"CST"_s}},
        {"60 zerado forçando a 938", crtRegimeNormal, cst60, csosnVazio, [](TICMS&, TNFe&, TNFeW& w) { w.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre; }, u"ICMS60"_s, {u"orig"_s, u"CST"_s, u"vBCSTRet"_s, u"pST"_s, u"vICMSSubstituto"_s, u"vICMSSTRet"_s}, {u"<vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"_s}},
        {"60 forçando a 938 só em produção, documento de homologação", crtRegimeNormal, cst60, csosnVazio, [](TICMS&, TNFe& n, TNFeW& w) {
             // The option forces the tags for production only and the document is set to the test
             // environment, so nothing beyond orig and CST may appear.
             w.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteProducao;
             n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
         },
         u"ICMS60"_s,
         {u"orig"_s, u"CST"_s}},
        {"60 não consumidor final ignora a 906", crtRegimeNormal, cst60, csosnVazio, [](TICMS&, TNFe& n, TNFeW& w) {
             // The force option is at its strongest here, yet a buyer who is not a final consumer
             // switches it off. The row after this one leaves indFinal alone and expects the four
             // Efet fields.
             w.Opcoes.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
             n.Ide.indFinal = TpcnConsumidorFinal::cfNao;
         },
         u"ICMS60"_s,
         {u"orig"_s, u"CST"_s}},
        {"60 consumidor final forçando a 906", crtRegimeNormal, cst60, csosnVazio, [](TICMS&, TNFe&, TNFeW& w) { w.Opcoes.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre; }, u"ICMS60"_s, {u"orig"_s, u"CST"_s, u"pRedBCEfet"_s, u"vBCEfet"_s, u"pICMSEfet"_s, u"vICMSEfet"_s}},
        {"60 abaixo de 2.00", crtRegimeNormal, cst60, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.vBCST = m("10"); i.vICMSST = m("1.8"); }, u"ICMS60"_s, {u"orig"_s, u"CST"_s, u"vBCST"_s, u"vICMSST"_s}, {}, 1.10, false},
        {"70 desonerado", crtRegimeNormal, cst70, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) {
             proprio(i);
             st(i);
             // Brings pRedBC in between modBC and vBC, while the relief fields set below come out
             // after the whole substitution block.
             i.pRedBC = m("10");
             i.vICMSDeson = m("2");
             i.motDesICMS = TpcnMotivoDesoneracaoICMS::mdiOutros;
         },
         u"ICMS70"_s, mais(mais({u"orig"_s, u"CST"_s, u"modBC"_s, u"pRedBC"_s, u"vBC"_s, u"pICMS"_s, u"vICMS"_s}, kST), {u"vICMSDeson"_s, u"motDesICMS"_s})},
        {"90 zerado", crtRegimeNormal, cst90, csosnVazio, nada, u"ICMS90"_s, {u"orig"_s, u"CST"_s}},
        {"90 com próprio e ST", crtRegimeNormal, cst90, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); st(i); }, u"ICMS90"_s, mais(mais({u"orig"_s, u"CST"_s}, kProprio), kST), {u"<pMVAST>40.00</pMVAST>"_s}},
        {"Part 10 com UF e base própria zero", crtRegimeNormal, cstPart10, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); st(i); i.pRedBC = m("10"); i.UFST = u"RJ"_s; }, u"ICMSPart"_s, {u"orig"_s, u"CST"_s, u"modBC"_s, u"vBC"_s, u"pRedBC"_s, u"pICMS"_s, u"vICMS"_s, u"modBCST"_s, u"pMVAST"_s, u"vBCST"_s, u"pICMSST"_s, u"vICMSST"_s, u"pBCOp"_s, u"UFST"_s}, {u"<CST>10</CST>"_s, u"<pRedBC>10.00</pRedBC>"_s, u"<pBCOp>0.0000</pBCOp><UFST>RJ</UFST>"_s}},
        {"Part 90 sem UF nem base própria", crtRegimeNormal, cstPart90, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); }, u"ICMSPart"_s, mais({u"orig"_s, u"CST"_s}, kProprio), {u"<CST>90</CST>"_s}, 4.0, false},
        {"ST repasse 41", crtRegimeNormal, cstRep41, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.vBCSTRet = m("50"); i.vICMSSTRet = m("9"); }, u"ICMSST"_s, {u"orig"_s, u"CST"_s, u"vBCSTRet"_s, u"vICMSSTRet"_s, u"vBCSTDest"_s, u"vICMSSTDest"_s}, {u"<CST>41</CST>"_s}},
        {"ST repasse 60 em 4.00", crtRegimeNormal, cstRep60, csosnVazio, nada, u"ICMSST"_s, {u"orig"_s, u"CST"_s, u"vBCSTRet"_s, u"vICMSSTRet"_s, u"vBCSTDest"_s, u"vICMSSTDest"_s}, {u"<CST>60</CST>"_s}},
        {"ST repasse 60 em 3.10", crtRegimeNormal, cstRep60, csosnVazio, nada, u"ICMS60"_s, {u"orig"_s, u"CST"_s, u"vBCSTRet"_s, u"vICMSSTRet"_s, u"vBCSTDest"_s, u"vICMSSTDest"_s}, {}, 3.10, false},
        {"45 só com cabeçalho em grupo sem sufixo", crtRegimeNormal, cst45, csosnVazio, nada, u"ICMS"_s, {u"orig"_s, u"CST"_s}, {u"<ICMS><ICMS><orig>0</orig><CST>45</CST></ICMS></ICMS>"_s}, 4.0, false},
        {"monofásico 02", crtRegimeNormal, cst02, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.qBCMono = m("100"); i.adRemICMS = m("1.2"); i.vICMSMono = m("120"); }, u"ICMS02"_s, {u"orig"_s, u"CST"_s, u"qBCMono"_s, u"adRemICMS"_s, u"vICMSMono"_s}, {u"<adRemICMS>1.2000</adRemICMS>"_s}},
        {"monofásico 15 no Simples Nacional", crtSimplesNacional, cst15, csosn102, [](TICMS& i, TNFe&, TNFeW&) {
             // The regime is Simples Nacional with CSOSN 102, yet the group follows the CST: the
             // single-phase code wins. The quantities are not set and so are not expected.
             i.adRemICMS = m("1.2");
             i.vICMSMono = m("12");
             i.adRemICMSReten = m("0.5");
             i.vICMSMonoReten = m("5");
             // Any non-zero reduction brings out both pRedAdRem and motRedAdRem. The next row uses
             // -1 and expects them too, so a test for greater than zero would break it.
             i.pRedAdRem = m("10");
             i.motRedAdRem = TmotRedAdRem::motOutros;
         },
         u"ICMS15"_s,
         {u"orig"_s, u"CST"_s, u"adRemICMS"_s, u"vICMSMono"_s, u"adRemICMSReten"_s, u"vICMSMonoReten"_s, u"pRedAdRem"_s, u"motRedAdRem"_s},
         {u"<pRedAdRem>10.00</pRedAdRem><motRedAdRem>9</motRedAdRem>"_s}},
        {"monofásico 15 com redução negativa", crtRegimeNormal, cst15, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.pRedAdRem = m("-1"); }, u"ICMS15"_s, {u"orig"_s, u"CST"_s, u"adRemICMS"_s, u"vICMSMono"_s, u"adRemICMSReten"_s, u"vICMSMonoReten"_s, u"pRedAdRem"_s, u"motRedAdRem"_s}, {}, 4.0, false},
        {"monofásico 53", crtRegimeNormal, cst53, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.qBCMonoDif = m("10"); i.adRemICMSDif = m("1"); i.vICMSMonoDif = m("10"); }, u"ICMS53"_s, {u"orig"_s, u"CST"_s, u"vICMSMonoDif"_s, u"qBCMonoDif"_s, u"adRemICMSDif"_s}},
        {"monofásico 61", crtRegimeNormal, cst61, csosnVazio, [](TICMS& i, TNFe&, TNFeW&) { i.adRemICMSRet = m("1"); i.vICMSMonoRet = m("10"); }, u"ICMS61"_s, {u"orig"_s, u"CST"_s, u"adRemICMSRet"_s, u"vICMSMonoRet"_s}},
        {"SN 101", crtSimplesNacional, cst00, csosn101, [](TICMS& i, TNFe&, TNFeW&) { i.pCredSN = m("2.56"); i.vCredICMSSN = m("0.27"); }, u"ICMSSN101"_s, {u"orig"_s, u"CSOSN"_s, u"pCredSN"_s, u"vCredICMSSN"_s}, {u"<CSOSN>101</CSOSN>"_s}},
        {"SN 102 ignora a CST", crtSimplesNacional, cst00, csosn102, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); }, u"ICMSSN102"_s, {u"orig"_s, u"CSOSN"_s}},
        {"SN 300 no grupo 102", crtSimplesNacional, cst00, csosn300, nada, u"ICMSSN102"_s, {u"orig"_s, u"CSOSN"_s}, {u"<CSOSN>300</CSOSN>"_s}},
        {"SN 201", crtSimplesNacional, cst00, csosn201, [](TICMS& i, TNFe&, TNFeW&) { st(i); i.pCredSN = m("2"); i.vCredICMSSN = m("1"); }, u"ICMSSN201"_s, mais(mais({u"orig"_s, u"CSOSN"_s}, kST), {u"pCredSN"_s, u"vCredICMSSN"_s})},
        {"SN 203 no grupo 202", crtSimplesNacional, cst00, csosn203, [](TICMS& i, TNFe&, TNFeW&) { st(i); }, u"ICMSSN202"_s, mais({u"orig"_s, u"CSOSN"_s}, kST)},
        {"SN 500 retido", crtSimplesNacional, cst00, csosn500, [](TICMS& i, TNFe&, TNFeW&) { i.vBCSTRet = m("50"); i.pST = m("18"); i.vICMSSTRet = m("9"); }, u"ICMSSN500"_s, {u"orig"_s, u"CSOSN"_s, u"vBCSTRet"_s, u"pST"_s, u"vICMSSTRet"_s}},
        {"SN 900 zerado", crtSimplesNacional, cst00, csosn900, nada, u"ICMSSN900"_s, {u"orig"_s, u"CSOSN"_s}},
        {"SN 900 com próprio e crédito", crtSimplesNacional, cst00, csosn900, [](TICMS& i, TNFe&, TNFeW&) { proprio(i); i.pCredSN = m("2"); i.vCredICMSSN = m("2"); }, u"ICMSSN900"_s, mais(mais({u"orig"_s, u"CSOSN"_s}, kProprio), {u"pCredSN"_s, u"vCredICMSSN"_s})},
    };
    return lista;
}

} // namespace

// Each row gets its own document and writer, and SCOPED_TRACE puts the row's name on any failure
// inside the loop.
TEST(NFeICMS, GroupAndFieldsByRegimeAndSituationCode)
{
    // Asked once, before the loop. Without the tool the schema checks are skipped without a
    // failure and the other comparisons still run.
    const bool juiz = xmllintDisponivel();
    for (const CasoICMS& c : casos()) {
        SCOPED_TRACE(c.nome);
        TNFe n = documentoBase(55);
        assinaturaFicticia(n);
        n.infNFe.setVersao(c.versao);
        n.Emit.CRT = c.crt;
        TICMS& icms = n.Det[0].Imposto.ICMS;
        // Drops whatever the base document put in the group; leftovers would add children to the
        // rows that expect only orig and the code.
        icms = TICMS();
        icms.CST = c.cst;
        icms.CSOSN = c.csosn;
        // Built before preparar because some rows set its Opcoes. Values filled in afterwards
        // still reach the XML, so the writer works on n itself and not on an earlier copy.
        TNFeW w(n);
        c.preparar(icms, n, w);
        w.GerarXml();
        const QString xml = w.Gerador.ArquivoFormatoXML;
        // Comparing with a list of one also proves that no second group was written beside the
        // expected one.
        EXPECT_EQ(filhos(xml, u"ICMS"_s), QStringList {c.grupo});
        const QString icmsXml = trecho(xml, u"<ICMS>"_s, u"</imposto>"_s);
        // Skips the six characters of <ICMS>, so the search starts inside the outer element. For
        // code 45 the inner group is called ICMS as well, and without the skip the outer one would
        // be found first.
        EXPECT_EQ(filhos(icmsXml.mid(6), c.grupo), c.campos);
        for (const QString& t : c.trechos)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString() << "\n"
                                         << icmsXml.toStdString();
        if (c.esquema && juiz) {
            // An empty string means the schema accepted the document; otherwise the text returned
            // shows up in the failure.
            EXPECT_EQ(validarEsquema(xml, u"nfe_v4.00.xsd"_s), QString()) << icmsXml.toStdString();
        }
    }
}
