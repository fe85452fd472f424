// Writing an NF-e-sized document (100 items of about 60 fields each) through the field-rule
// writer. Target: under 1 ms per document.
#include "fiscal/core/xml/gerador.h"

#include <benchmark/benchmark.h>

#include <QList>

using namespace quorel;

namespace {

// Builds a list of made-up items once and then writes the same document from it on each timed
// pass, through a single writer that lives for the whole benchmark. Item values come from the item
// number alone, so runs are comparable. The writer holds the text and the alerts between calls, so
// each pass must empty both before its first group. Alerts and size are read after the loop and
// describe the last pass.
struct ItemBench {
    QString cProd, cEAN, xProd, NCM, CEST, CFOP, uCom, xPed, infAdProd;
    double qCom, vUnCom;
    Currency vProd, vFrete, vDesc, vBC, vICMS, vPIS, vCOFINS, vTotTrib;
};

QList<ItemBench> itens(int n)
{
    QList<ItemBench> r;
    for (int i = 1; i <= n; ++i) {
        ItemBench it;
        it.cProd = QStringLiteral("PRD%1").arg(i, 6, 10, QLatin1Char('0'));
        it.cEAN = QStringLiteral("7891000315507");
        it.xProd = QStringLiteral("REFRIGERANTE COLA LATA 350ML SABOR ORIGINAL ITEM %1").arg(i);
        it.NCM = QStringLiteral("22021000");
        it.CEST = QStringLiteral("0300700");
        it.CFOP = QStringLiteral("5405");
        it.uCom = QStringLiteral("UN");
        it.xPed = QStringLiteral("PED-%1").arg(i);
        // Items 4, 8, 12 and so on carry the text, 25 of 100; the others pass a null string, so
        // both cases of the field are measured.
        it.infAdProd = i % 4 == 0 ? QStringLiteral("Lote 123 - validade 12/2025") : QString();
        it.qCom = 1.0 + i * 0.5;
        // The final 1 sits in the tenth decimal place, which gives the tcDe10 fields a digit at
        // the far end: item 1 has 5.4990000001.
        it.vUnCom = 4.4990000001 + i;
        it.vProd = Currency::fromRaw(44990 + i * 10000);
        // The test is inverted: a remainder gives zero. Freight is set on multiples of 3 (33 of
        // 100 items) and the discount below on multiples of 5 (20 of 100).
        it.vFrete = Currency::fromRaw(i % 3 ? 0 : 1500);
        it.vDesc = Currency::fromRaw(i % 5 ? 0 : 2500);
        it.vBC = Currency::fromRaw(44990 + i * 10000);
        // The tax amounts follow the rates written with them, cut to whole raw units: 18% of 44990
        // is 8098.2, hence 8098, and 18% of 10000 is 1800. PIS at 1.65% and COFINS at 7.6% are
        // worked out the same way.
        it.vICMS = Currency::fromRaw(8098 + i * 1800);
        it.vPIS = Currency::fromRaw(742 + i * 165);
        it.vCOFINS = Currency::fromRaw(3419 + i * 760);
        it.vTotTrib = Currency::fromRaw(13000 + i * 2900);
        r.append(it);
    }
    return r;
}

void escreverDocumento(TGerador& g, const QList<ItemBench>& lista)
{
    const QDateTime emissao(QDate(2024, 3, 5), QTime(9, 7, 3));
    // The writer is reused, so without these two resets each pass would append to the previous
    // document, and the time and the byte counter would grow with the number of passes.
    g.ArquivoFormatoXML.resize(0);
    g.ListaDeAlertas.clear();
    // A group name may carry attributes, but its closing call gives only the bare name after a
    // slash. Groups close innermost first, so /infNFe comes before /NFe at the end.
    g.wGrupo(u"NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo(u"infNFe versao=\"4.00\" Id=\"NFe35240311222333000181550010000001231000001234\"");
    g.wGrupo(u"ide", u"B01");
    g.wCampo(tcInt, u"B02", u"cUF", 2, 2, 1, 35, u"Código da UF");
    g.wCampo(tcStr, u"B03", u"cNF", 8, 8, 1, u"00000123", u"Código numérico");
    g.wCampo(tcStr, u"B04", u"natOp", 1, 60, 1, u"VENDA DE MERCADORIA", u"Natureza da operação");
    g.wCampo(tcInt, u"B06", u"mod", 2, 2, 1, 55, u"Modelo");
    g.wCampo(tcInt, u"B07", u"serie", 1, 3, 1, 1, u"Série");
    g.wCampo(tcInt, u"B08", u"nNF", 1, 9, 1, 123, u"Número");
    g.wCampo(tcStr, u"B09", u"dhEmi", 25, 25, 1, u"2024-03-05T09:07:03-03:00", u"Data e hora de emissão");
    // This is the same moment as dhEmi, but given as a QDateTime, so the conversion to text is
    // part of the measured work.
    g.wCampo(tcDatHor, u"B10", u"dhSaiEnt", 19, 19, 0, emissao, u"Data de saída");
    g.wGrupo(u"/ide");
    g.wGrupo(u"emit", u"C01");
    g.wCampoCNPJCPF(u"C02", u"C02a", u"11222333000181");
    g.wCampo(tcStr, u"C03", u"xNome", 2, 60, 1, u"MERCADINHO SAO JOAO LTDA", u"Razão social");
    g.wGrupo(u"/emit");
    for (int n = 0; n < lista.size(); ++n) {
        const ItemBench& it = lista[n];
        // The index starts at 0 and nItem at 1: n = 0 opens item 1 and n = 99 item 100. The name
        // is built during the pass, so that cost is included.
        g.wGrupo(QString(u"det nItem=\"" + QString::number(n + 1) + u'"'), u"H01");
        g.wGrupo(u"prod", u"I01");
        g.wCampo(tcStr, u"I02", u"cProd", 1, 60, 1, it.cProd, u"Código do produto");
        g.wCampo(tcStr, u"I03", u"cEAN", 0, 14, 1, it.cEAN, u"GTIN");
        g.wCampo(tcStr, u"I04", u"xProd", 1, 120, 1, it.xProd, u"Descrição");
        g.wCampo(tcStr, u"I05", u"NCM", 2, 8, 1, it.NCM, u"NCM");
        g.wCampo(tcStr, u"I05c", u"CEST", 7, 7, 0, it.CEST, u"CEST");
        // An empty value is passed on purpose, as are the zero amounts of vSeg, vOutro and vFCP,
        // so fields with nothing to say also count in the time.
        g.wCampo(tcStr, u"I05d", u"indEscala", 1, 1, 0, u"", u"Escala");
        g.wCampo(tcEsp, u"I08", u"CFOP", 4, 4, 1, it.CFOP, u"CFOP");
        g.wCampo(tcStr, u"I09", u"uCom", 1, 6, 1, it.uCom, u"Unidade comercial");
        g.wCampo(tcDe4, u"I10", u"qCom", 1, 15, 1, it.qCom, u"Quantidade comercial");
        g.wCampo(tcDe10, u"I10a", u"vUnCom", 1, 21, 1, it.vUnCom, u"Valor unitário");
        g.wCampo(tcDe2, u"I11", u"vProd", 1, 15, 1, it.vProd, u"Valor do produto");
        g.wCampo(tcStr, u"I12", u"cEANTrib", 0, 14, 1, it.cEAN, u"GTIN tributável");
        g.wCampo(tcStr, u"I13", u"uTrib", 1, 6, 1, it.uCom, u"Unidade tributável");
        g.wCampo(tcDe4, u"I14", u"qTrib", 1, 15, 1, it.qCom, u"Quantidade tributável");
        g.wCampo(tcDe10, u"I14a", u"vUnTrib", 1, 21, 1, it.vUnCom, u"Valor unitário tributável");
        g.wCampo(tcDe2, u"I15", u"vFrete", 1, 15, 0, it.vFrete, u"Frete");
        g.wCampo(tcDe2, u"I16", u"vSeg", 1, 15, 0, Currency(), u"Seguro");
        g.wCampo(tcDe2, u"I17", u"vDesc", 1, 15, 0, it.vDesc, u"Desconto");
        g.wCampo(tcDe2, u"I17a", u"vOutro", 1, 15, 0, Currency(), u"Outras despesas");
        g.wCampo(tcInt, u"I17b", u"indTot", 1, 1, 1, 1, u"Compõe o total");
        g.wCampo(tcStr, u"I60", u"xPed", 1, 15, 0, it.xPed, u"Pedido");
        g.wCampo(tcInt, u"I61", u"nItemPed", 6, 6, 0, n + 1, u"Item do pedido");
        g.wGrupo(u"/prod");
        g.wGrupo(u"imposto", u"M01");
        g.wCampo(tcDe2, u"M02", u"vTotTrib", 1, 15, 0, it.vTotTrib, u"Tributos aproximados");
        g.wGrupo(u"ICMS", u"N01");
        g.wGrupo(u"ICMS00", u"N02");
        // The value is zero here too, but the argument before it is 1, where the item's other zero
        // amounts have 0.
        g.wCampo(tcInt, u"N11", u"orig", 1, 1, 1, 0, u"Origem");
        g.wCampo(tcStr, u"N12", u"CST", 2, 2, 1, u"00", u"CST");
        g.wCampo(tcInt, u"N13", u"modBC", 1, 1, 1, 3, u"Modalidade da BC");
        g.wCampo(tcDe2, u"N15", u"vBC", 1, 15, 1, it.vBC, u"Base de cálculo");
        g.wCampo(tcDe4, u"N16", u"pICMS", 1, 7, 1, 18.0, u"Alíquota");
        g.wCampo(tcDe2, u"N17", u"vICMS", 1, 15, 1, it.vICMS, u"Valor do ICMS");
        g.wCampo(tcDe4, u"N17b", u"pFCP", 1, 7, 0, 0.0, u"Alíquota FCP");
        g.wCampo(tcDe2, u"N17c", u"vFCP", 1, 15, 0, Currency(), u"Valor FCP");
        g.wGrupo(u"/ICMS00");
        g.wGrupo(u"/ICMS");
        g.wGrupo(u"IPI", u"O01");
        g.wCampo(tcStr, u"O06", u"cEnq", 3, 3, 1, u"999", u"Enquadramento");
        g.wGrupo(u"IPINT", u"O08");
        g.wCampo(tcStr, u"O09", u"CST", 2, 2, 1, u"53", u"CST IPI");
        g.wGrupo(u"/IPINT");
        g.wGrupo(u"/IPI");
        g.wGrupo(u"PIS", u"Q01");
        g.wGrupo(u"PISAliq", u"Q02");
        g.wCampo(tcStr, u"Q06", u"CST", 2, 2, 1, u"01", u"CST PIS");
        g.wCampo(tcDe2, u"Q07", u"vBC", 1, 15, 1, it.vBC, u"Base PIS");
        g.wCampo(tcDe4, u"Q08", u"pPIS", 1, 7, 1, 1.65, u"Alíquota PIS");
        g.wCampo(tcDe2, u"Q09", u"vPIS", 1, 15, 1, it.vPIS, u"Valor PIS");
        g.wGrupo(u"/PISAliq");
        g.wGrupo(u"/PIS");
        g.wGrupo(u"COFINS", u"S01");
        g.wGrupo(u"COFINSAliq", u"S02");
        g.wCampo(tcStr, u"S06", u"CST", 2, 2, 1, u"01", u"CST COFINS");
        g.wCampo(tcDe2, u"S07", u"vBC", 1, 15, 1, it.vBC, u"Base COFINS");
        g.wCampo(tcDe4, u"S08", u"pCOFINS", 1, 7, 1, 7.6, u"Alíquota COFINS");
        g.wCampo(tcDe2, u"S11", u"vCOFINS", 1, 15, 1, it.vCOFINS, u"Valor COFINS");
        g.wGrupo(u"/COFINSAliq");
        g.wGrupo(u"/COFINS");
        g.wGrupo(u"/imposto");
        g.wCampo(tcStr, u"V01", u"infAdProd", 1, 500, 0, it.infAdProd, u"Informações adicionais");
        g.wGrupo(u"/det");
    }
    g.wGrupo(u"total", u"W01");
    g.wGrupo(u"ICMSTot", u"W02");
    // The totals are constants, not sums of the items, so changing the item count leaves them as
    // they are.
    g.wCampo(tcDe2, u"W03", u"vBC", 1, 15, 1, Currency::fromRaw(123456789), u"Base");
    g.wCampo(tcDe2, u"W04", u"vICMS", 1, 15, 1, Currency::fromRaw(22222222), u"ICMS");
    g.wCampo(tcDe2, u"W16", u"vNF", 1, 15, 1, Currency::fromRaw(123456789), u"Total");
    g.wGrupo(u"/ICMSTot");
    g.wGrupo(u"/total");
    g.wGrupo(u"/infNFe");
    g.wGrupo(u"/NFe");
}

void BM_GeradorNFe100Itens(benchmark::State& state)
{
    const QList<ItemBench> lista = itens(100);
    TGerador g;
    // Two of these entries are the beginnings of the names of the NFe and infNFe groups opened
    // above, the ones passed without a field id. Keep the spellings in step.
    g.IgnorarTagNivel = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    g.Opcoes.QuebraLinha = QStringLiteral(";");
    for (auto _ : state) {
        escreverDocumento(g, lista);
        benchmark::DoNotOptimize(g.ArquivoFormatoXML.constData());
    }
    // Every pass writes the same input, so the alerts of the last one stand for all. Any alert
    // turns the result into an error, which keeps a field rule broken by the test data from
    // passing unnoticed.
    if (!g.ListaDeAlertas.isEmpty()) state.SkipWithError(g.ListaDeAlertas.first().toStdString().c_str());
    state.counters["bytes"] = static_cast<double>(g.ArquivoFormatoXML.size());
}
BENCHMARK(BM_GeradorNFe100Itens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
