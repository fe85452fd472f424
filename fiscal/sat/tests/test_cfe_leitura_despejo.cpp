// Every CF-e the reader is shown here (a signed CF-e holding every group, in each layout and
// quote, sale data read over a signed one, codes out of their tables, bad input) dumped member by
// member and compared with the dump kept beside the test: any member a change to the reader reads
// differently shows as the first differing line. QUOREL_REGRAVAR_REFERENCIAS=1 writes them again.
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_leitura.h"

#include "testsupport/despejo.h"
#include "testsupport/fontes.h"
#include "testsupport/referencias.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorel {
// Reads CF-e XML into a TCFe, writes the result out as labelled entries and compares that text
// with a stored one. A case is a list of texts: despejoDe hands it to teste::despejoDaLeitura, the
// despejar overloads list the members, and compararComReferencia returns the difference, empty
// when both agree. Overload resolution picks the despejar for a member by its type, so nested
// groups need no dispatch code. Labels and their order are part of the stored text, so renaming or
// moving an entry changes the dump even when the reader has not changed.
static void despejar(teste::Despejo& d, const TSignature& v)
{
    d("URI", v.URI);
    d("DigestValue", v.DigestValue);
    d("SignatureValue", v.SignatureValue);
    d("X509Certificate", v.X509Certificate);
}
} // namespace quorel

namespace quorel::cfe {
// clang-format off
// Declared first: a group dumps its sub-groups through these.
static void despejar(teste::Despejo& d, const DataHoraEmissao& v);
static void despejar(teste::Despejo& d, const TInfCFe& v);
// Tide needs its own overload although it is also a DataHoraEmissao: without it, a Tide would
// still bind to the base overload and compile, and its dump would shrink to the two dates.
static void despejar(teste::Despejo& d, const Tide& v);
static void despejar(teste::Despejo& d, const TenderEmit& v);
static void despejar(teste::Despejo& d, const TEmit& v);
static void despejar(teste::Despejo& d, const TDest& v);
static void despejar(teste::Despejo& d, const TEntrega& v);
static void despejar(teste::Despejo& d, const TobsFiscoDetCollectionItem& v);
static void despejar(teste::Despejo& d, const TobsFiscoCollectionItem& v);
static void despejar(teste::Despejo& d, const TProd& v);
static void despejar(teste::Despejo& d, const TICMS& v);
static void despejar(teste::Despejo& d, const TPIS& v);
static void despejar(teste::Despejo& d, const TPISST& v);
static void despejar(teste::Despejo& d, const TCOFINS& v);
static void despejar(teste::Despejo& d, const TCOFINSST& v);
static void despejar(teste::Despejo& d, const TISSQN& v);
static void despejar(teste::Despejo& d, const TImposto& v);
static void despejar(teste::Despejo& d, const TDetCollectionItem& v);
static void despejar(teste::Despejo& d, const TICMSTot& v);
static void despejar(teste::Despejo& d, const TISSQNtot& v);
static void despejar(teste::Despejo& d, const TDescAcrEntr& v);
static void despejar(teste::Despejo& d, const TTotal& v);
static void despejar(teste::Despejo& d, const TMPCollectionItem& v);
static void despejar(teste::Despejo& d, const TMPCollection& v);
static void despejar(teste::Despejo& d, const TInfAdic& v);
static void despejar(teste::Despejo& d, const TCFe& v);

static void despejar(teste::Despejo& d, const DataHoraEmissao& v) { d("dEmi", v.dEmi()); d("hEmi", v.hEmi()); }
static void despejar(teste::Despejo& d, const TInfCFe& v)
{
    d("versao", v.versao); d("versaoDadosEnt", v.versaoDadosEnt); d("versaoSB", v.versaoSB); d("ID", v.ID);
}
static void despejar(teste::Despejo& d, const Tide& v)
{
    // The cast selects the base overload; passing v as it is would call this same function without
    // end. As the call is direct and gives no label, dEmi and hEmi come out among the other ide
    // entries, not as a group of their own.
    despejar(d, static_cast<const DataHoraEmissao&>(v)); d("cUF", v.cUF); d("cNF", v.cNF); d("modelo", v.modelo);
    d("nserieSAT", v.nserieSAT); d("nCFe", v.nCFe); d("cDV", v.cDV); d("tpAmb", v.tpAmb); d("CNPJ", v.CNPJ);
    d("signAC", v.signAC); d("assinaturaQRCODE", v.assinaturaQRCODE); d("numeroCaixa", v.numeroCaixa);
}
static void despejar(teste::Despejo& d, const TenderEmit& v)
{
    d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl); d("xBairro", v.xBairro); d("xMun", v.xMun); d("CEP", v.CEP);
}
static void despejar(teste::Despejo& d, const TEmit& v)
{
    d("CNPJ", v.CNPJ); d("xNome", v.xNome); d("xFant", v.xFant); d("EnderEmit", v.EnderEmit); d("IE", v.IE);
    d("IM", v.IM); d("cRegTrib", v.cRegTrib); d("cRegTribISSQN", v.cRegTribISSQN); d("indRatISSQN", v.indRatISSQN);
}
static void despejar(teste::Despejo& d, const TDest& v) { d("CNPJCPF", v.CNPJCPF); d("xNome", v.xNome); }
static void despejar(teste::Despejo& d, const TEntrega& v)
{
    d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl); d("xBairro", v.xBairro); d("xMun", v.xMun); d("UF", v.UF);
}
static void despejar(teste::Despejo& d, const TobsFiscoDetCollectionItem& v)
{
    d("xCampoDet", v.xCampoDet); d("xTextoDet", v.xTextoDet);
}
static void despejar(teste::Despejo& d, const TobsFiscoCollectionItem& v) { d("xCampo", v.xCampo); d("xTexto", v.xTexto); }
static void despejar(teste::Despejo& d, const TProd& v)
{
    d("cProd", v.cProd); d("cEAN", v.cEAN); d("EhCombustivel", v.EhCombustivel); d("xProd", v.xProd); d("NCM", v.NCM);
    d("CEST", v.CEST); d("CFOP", v.CFOP); d("uCom", v.uCom); d("qCom", v.qCom); d("vUnCom", v.vUnCom);
    d("vProd", v.vProd); d("indRegra", v.indRegra); d("vDesc", v.vDesc); d("vOutro", v.vOutro); d("vItem", v.vItem);
    d("vRatDesc", v.vRatDesc); d("vRatAcr", v.vRatAcr); d("obsFiscoDet", v.obsFiscoDet);
}
static void despejar(teste::Despejo& d, const TICMS& v)
{
    d("orig", v.orig); d("CST", v.CST); d("CSOSN", v.CSOSN); d("pICMS", v.pICMS); d("vICMS", v.vICMS);
}
static void despejar(teste::Despejo& d, const TPIS& v)
{
    // Both ways of stating the tax are dumped, vBC with pPIS and qBCProd with vAliqProd, whichever
    // the document used. A value the reader puts in the wrong pair therefore shows up.
    d("CST", v.CST); d("vBC", v.vBC); d("pPIS", v.pPIS); d("vPIS", v.vPIS); d("qBCProd", v.qBCProd);
    d("vAliqProd", v.vAliqProd);
}
static void despejar(teste::Despejo& d, const TPISST& v)
{
    // The labels follow the spelling of this type's members, vBc and pPis, not the vBC and pPIS of
    // TPIS. Making them uniform would alter the dump.
    d("vBc", v.vBc); d("pPis", v.pPis); d("qBCProd", v.qBCProd); d("vAliqProd", v.vAliqProd); d("vPIS", v.vPIS);
}
static void despejar(teste::Despejo& d, const TCOFINS& v)
{
    // vAliqProd comes before qBCProd here, the reverse of TPIS. The order is kept because the
    // comparison goes by the text.
    d("CST", v.CST); d("vBC", v.vBC); d("pCOFINS", v.pCOFINS); d("vCOFINS", v.vCOFINS); d("vAliqProd", v.vAliqProd);
    d("qBCProd", v.qBCProd);
}
static void despejar(teste::Despejo& d, const TCOFINSST& v)
{
    d("vBC", v.vBC); d("pCOFINS", v.pCOFINS); d("qBCProd", v.qBCProd); d("vAliqProd", v.vAliqProd);
    d("vCOFINS", v.vCOFINS);
}
static void despejar(teste::Despejo& d, const TISSQN& v)
{
    d("vDeducISSQN", v.vDeducISSQN); d("vBC", v.vBC); d("vAliq", v.vAliq); d("vISSQN", v.vISSQN); d("cMunFG", v.cMunFG);
    d("cListServ", v.cListServ); d("cServTribMun", v.cServTribMun); d("cNatOp", v.cNatOp);
    d("indIncFisc", v.indIncFisc);
}
static void despejar(teste::Despejo& d, const TImposto& v)
{
    d("vItem12741", v.vItem12741); d("ICMS", v.ICMS); d("PIS", v.PIS); d("PISST", v.PISST); d("COFINS", v.COFINS);
    d("COFINSST", v.COFINSST); d("ISSQN", v.ISSQN);
}
static void despejar(teste::Despejo& d, const TDetCollectionItem& v)
{
    d("nItem", v.nItem); d("Prod", v.Prod); d("Imposto", v.Imposto); d("infAdProd", v.infAdProd);
}
static void despejar(teste::Despejo& d, const TICMSTot& v)
{
    d("vICMS", v.vICMS); d("vProd", v.vProd); d("vDesc", v.vDesc); d("vPIS", v.vPIS); d("vCOFINS", v.vCOFINS);
    d("vPISST", v.vPISST); d("vCOFINSST", v.vCOFINSST); d("vOutro", v.vOutro);
}
static void despejar(teste::Despejo& d, const TISSQNtot& v)
{
    d("vBC", v.vBC); d("vISS", v.vISS); d("vPIS", v.vPIS); d("vCOFINS", v.vCOFINS); d("vPISST", v.vPISST);
    d("vCOFINSST", v.vCOFINSST);
}
static void despejar(teste::Despejo& d, const TDescAcrEntr& v)
{
    d("vDescSubtot", v.vDescSubtot); d("vAcresSubtot", v.vAcresSubtot);
}
static void despejar(teste::Despejo& d, const TTotal& v)
{
    d("ICMSTot", v.ICMSTot); d("vCFe", v.vCFe); d("ISSQNtot", v.ISSQNtot); d("DescAcrEntr", v.DescAcrEntr);
    d("vCFeLei12741", v.vCFeLei12741);
}
static void despejar(teste::Despejo& d, const TMPCollectionItem& v) { d("cMP", v.cMP); d("vMP", v.vMP); d("cAdmC", v.cAdmC); }
static void despejar(teste::Despejo& d, const TMPCollection& v)
{
    // Seen as its list base, the collection is dumped item by item under "itens"; passed as
    // TMPCollection it would select this overload again and never finish. vTroco belongs to the
    // collection and not to an item, so it gets its own entry.
    d("itens", static_cast<const TListaDona<TMPCollectionItem>&>(v)); d("vTroco", v.vTroco);
}
static void despejar(teste::Despejo& d, const TInfAdic& v) { d("infCpl", v.infCpl); d("obsFisco", v.obsFisco); }
static void despejar(teste::Despejo& d, const TCFe& v)
{
    // Settings such as IdentarXML and RetirarAcentos are dumped next to the document's groups, so
    // a read that disturbs them is noticed too. obsFisco appears here and again inside InfAdic,
    // which shows which of the two lists the reader filled.
    d("IdentarXML", v.IdentarXML); d("infCFe", v.infCFe); d("ide", v.ide); d("Emit", v.Emit); d("Dest", v.Dest);
    d("Entrega", v.Entrega); d("Det", v.Det); d("NomeArquivo", v.NomeArquivo); d("RetirarAcentos", v.RetirarAcentos);
    d("RetirarEspacos", v.RetirarEspacos); d("TamanhoIdentacao", v.TamanhoIdentacao); d("Total", v.Total);
    d("Pagto", v.Pagto); d("InfAdic", v.InfAdic); d("obsFisco", v.obsFisco); d("signature", v.signature);
    d("AjustarTagNro", v.AjustarTagNro);
}
// clang-format on
} // namespace quorel::cfe

using namespace quorel;
using namespace quorel::cfe;

namespace cfe_despejo {

// One folder holds both the source XML and the .txt dumps the cases are compared with.
QString pasta() { return caminhoFonte(u"/fiscal/sat/tests/leitura"); }

QString todos()
{
    QFile f(pasta() + QStringLiteral("/cfe-todos-os-grupos.xml"));
    // A function that returns a value can't use ASSERT_TRUE, so a failed open is recorded and the
    // run goes on with an empty text, which then makes the comparisons differ as well.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The signed CF-e with stretches replaced.
QString todosCom(std::initializer_list<std::pair<const char*, const char*>> trocas)
{
    // The file is read afresh for each call, so one case's replacements never reach another.
    QString t = todos();
    // Replacements run in the order given, each over the result of the one before. In
    // "itens-fora-de-ordem" items 1, 2, 3 first become 7, 2, 3 and then 7, 2, 1; with the two
    // pairs swapped, the original 1 and the renumbered 3 would both end as 7.
    for (const auto& [de, para] : trocas) {
        const QString a = QString::fromUtf8(de);
        // Without this check, a stretch no longer found in the XML would leave the document as it
        // was, and the case would quietly test the plain CF-e.
        EXPECT_TRUE(t.contains(a)) << de;
        // Every occurrence is replaced, so the stretch must be specific enough. versao="0.08" does
        // not touch versaoDadosEnt="0.08", because there the name runs on before the equals sign;
        // the 0.07 and 0.06 cases change the layout version alone.
        t.replace(a, QString::fromUtf8(para));
    }
    return t;
}

// Several texts are read one after another over the same document, which is what lets a case show
// what a second read leaves of the first.
QString despejoDe(const QStringList& textos) { return teste::despejoDaLeitura<TCFeR, TCFe>(textos, "CFe"); }

} // namespace cfe_despejo

using namespace cfe_despejo;

TEST(CFeLeituraDespejo, CadaDocumentoLeOsMesmosValores)
{
    // A small unsigned sale: no Id or versao, one item, a name made of a single space and an ICMS
    // group without rate or value. The amounts agree, 3.0000 x 0.75 = 2.25, the value paid. Read
    // over the signed CF-e, it shows which earlier values remain where it says nothing.
    const QString venda = QStringLiteral(
        "<CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>16716114000172</CNPJ><signAC>OUTRA</signAC>"
        "<numeroCaixa>002</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><xNome> </xNome><IE>222222222222</IE>"
        "<indRatISSQN>S</indRatISSQN></emit><det nItem=\"1\"><prod><cProd>009</cProd><xProd>Pao</xProd>"
        "<qCom>3.0000</qCom><vUnCom>0.75</vUnCom><indRegra>A</indRegra></prod><imposto><ICMS><ICMS40><Orig>0</Orig>"
        "<CST>40</CST></ICMS40></ICMS></imposto></det><pgto><MP><cMP>04</cMP><vMP>2.25</vMP></MP></pgto></infCFe></CFe>");
    // nome serves twice, as the trace text and as the reference's file name without ".txt", so
    // renaming a case means renaming its file.
    struct Caso {
        const char* nome;
        QStringList textos;
    };
    // The erro- cases break one value each: a word as item number, a letter inside the date, a
    // letter inside the time. What the reader makes of them is stated only in their reference
    // files, as it is for unknown codes and for the empty text.
    const Caso casos[] = {
        {"todos-v008", {todos()}},
        {"todos-v008-aspas-simples",
         {todosCom({{"Id=\"CFe35261211222333000181590009000040190001234567\" versao=\"0.08\" versaoDadosEnt=\"0.08\" versaoSB=\"010203\"",
                     "Id='CFe35261211222333000181590009000040190001234567' versao='0.08' versaoDadosEnt='0.08' versaoSB='010203'"},
                    {"nItem=\"1\"", "nItem='1'"},
                    {"nItem=\"2\"", "nItem='2'"},
                    {"nItem=\"3\"", "nItem='3'"}})}},
        {"todos-v007", {todosCom({{"versao=\"0.08\"", "versao=\"0.07\""}})}},
        {"todos-v006", {todosCom({{"versao=\"0.08\"", "versao=\"0.06\""}})}},
        {"itens-fora-de-ordem", {todosCom({{"nItem=\"1\"", "nItem=\"7\""}, {"nItem=\"3\"", "nItem=\"1\""}})}},
        {"codigos-fora-das-tabelas",
         {todosCom({{"<tpAmb>2</tpAmb>", "<tpAmb>9</tpAmb>"}, {"<Orig>1</Orig>", "<Orig>X</Orig>"}, {"<CST>00</CST>", "<CST>77</CST>"}, {"<cRegTrib>3</cRegTrib>", "<cRegTrib>8</cRegTrib>"}, {"<cMP>01</cMP>", "<cMP>55</cMP>"}, {"<indIncFisc>1</indIncFisc>", "<indIncFisc>7</indIncFisc>"}})}},
        {"venda-sobre-o-assinado", {todos(), venda}},
        {"venda-sozinha", {venda}},
        {"erro-numero-do-item", {todosCom({{"nItem=\"2\"", "nItem=\"dois\""}})}},
        {"erro-data", {todosCom({{"<dEmi>20261212</dEmi>", "<dEmi>2026A212</dEmi>"}})}},
        {"erro-hora", {todosCom({{"<hEmi>143015</hEmi>", "<hEmi>14h3015</hEmi>"}})}},
        {"vazio", {QString()}},
    };
    for (const Caso& c : casos) {
        // All cases fail on the same EXPECT line, so the trace is what tells them apart.
        SCOPED_TRACE(c.nome);
        // A null QString means nothing to report here as well, since only isEmpty is tested.
        const QString diferenca = teste::compararComReferencia(pasta(), QString::fromLatin1(c.nome) + QStringLiteral(".txt"), despejoDe(c.textos));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    }
}
