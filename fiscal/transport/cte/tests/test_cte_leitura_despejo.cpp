// Every document the CT-e reader is shown here (the shared fixture, the reference documents, the
// fuzzing seeds, a document holding every group in each layout, the filled documents of each model
// and layout, and bad input) dumped member by member and compared with the dump kept beside the
// test: any member a change to the reader reads differently shows as the first differing line.
// QUOREL_REGRAVAR_REFERENCIAS=1 writes the dumps again.
#include "comum.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/transport/cte/leitura.h"
#include "testsupport/despejo.h"
#include "testsupport/fontes.h"
#include "testsupport/referencias.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace quorel {
// This overload sits in quorel while the CT-e ones sit in quorel::cte. A template that calls
// despejar on a value finds the function by argument-dependent lookup, which searches the
// namespace of the value's own type, so a dump function belongs beside the type it takes.
static void despejar(teste::Despejo& d, const TSignature& v)
{
    // The signature is compared as the plain text of these four members; nothing here checks that
    // it is valid. That is enough for a document signed with test data, where the point is whether
    // the reader brings back the same strings.
    d("URI", v.URI);
    d("DigestValue", v.DigestValue);
    d("SignatureValue", v.SignatureValue);
    d("X509Certificate", v.X509Certificate);
}
} // namespace quorel

namespace quorel::cte {
// clang-format off
// Declared first: a group dumps its sub-groups through these.
static void despejar(teste::Despejo& d, const TInfCTe& v);
// With these declarations in place the definitions below can stand in any order, and a group may
// name a sub-group defined after it. The functions are static, so they belong to this test alone.
// A new group type needs a declaration here, a definition below, and a line in the group that
// holds it, or nothing reaches it.
static void despejar(teste::Despejo& d, const TEnderEmit& v);
static void despejar(teste::Despejo& d, const TEndereco& v);
static void despejar(teste::Despejo& d, const TToma03& v);
static void despejar(teste::Despejo& d, const TToma4& v);
static void despejar(teste::Despejo& d, const TinfPercursoCollectionItem& v);
static void despejar(teste::Despejo& d, const TIde& v);
static void despejar(teste::Despejo& d, const TObsContCollectionItem& v);
static void despejar(teste::Despejo& d, const TPassCollectionItem& v);
static void despejar(teste::Despejo& d, const TFluxo& v);
static void despejar(teste::Despejo& d, const TSemData& v);
static void despejar(teste::Despejo& d, const TComData& v);
static void despejar(teste::Despejo& d, const TNoPeriodo& v);
static void despejar(teste::Despejo& d, const TSemHora& v);
static void despejar(teste::Despejo& d, const TComHora& v);
static void despejar(teste::Despejo& d, const TNoInter& v);
static void despejar(teste::Despejo& d, const TEntrega& v);
static void despejar(teste::Despejo& d, const TCompl& v);
static void despejar(teste::Despejo& d, const TEmit& v);
static void despejar(teste::Despejo& d, const TToma& v);
static void despejar(teste::Despejo& d, const TLocColeta& v);
static void despejar(teste::Despejo& d, const TRem& v);
static void despejar(teste::Despejo& d, const TExped& v);
static void despejar(teste::Despejo& d, const TReceb& v);
static void despejar(teste::Despejo& d, const TDest& v);
static void despejar(teste::Despejo& d, const TCompCollectionItem& v);
static void despejar(teste::Despejo& d, const TVPrest& v);
static void despejar(teste::Despejo& d, const TCST00& v);
static void despejar(teste::Despejo& d, const TCST20& v);
static void despejar(teste::Despejo& d, const TCST45& v);
static void despejar(teste::Despejo& d, const TCST60& v);
static void despejar(teste::Despejo& d, const TCST90& v);
static void despejar(teste::Despejo& d, const TICMSOutraUF& v);
static void despejar(teste::Despejo& d, const TICMSSN& v);
static void despejar(teste::Despejo& d, const TICMS& v);
static void despejar(teste::Despejo& d, const TICMSUFFim& v);
static void despejar(teste::Despejo& d, const TinfTribFed& v);
static void despejar(teste::Despejo& d, const TImp& v);
static void despejar(teste::Despejo& d, const TInfQCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfCarga& v);
static void despejar(teste::Despejo& d, const TLacreCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfUnidCargaCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfUnidTranspCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfNFCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfNFeCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfOutrosCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfDoc& v);
static void despejar(teste::Despejo& d, const TIdDocAntPapCollectionItem& v);
static void despejar(teste::Despejo& d, const TIdDocAntEleCollectionItem& v);
static void despejar(teste::Despejo& d, const TIdDocAntCollectionItem& v);
static void despejar(teste::Despejo& d, const TEmiDocAntCollectionItem& v);
static void despejar(teste::Despejo& d, const TDocAnt& v);
static void despejar(teste::Despejo& d, const TSegCollectionItem& v);
static void despejar(teste::Despejo& d, const TPeriCollectionItem& v);
static void despejar(teste::Despejo& d, const TVeicNovosCollectionItem& v);
static void despejar(teste::Despejo& d, const TFat& v);
static void despejar(teste::Despejo& d, const TDupCollectionItem& v);
static void despejar(teste::Despejo& d, const TCobr& v);
static void despejar(teste::Despejo& d, const TRefNF& v);
static void despejar(teste::Despejo& d, const TTomaICMS& v);
static void despejar(teste::Despejo& d, const TTomaNaoICMS& v);
static void despejar(teste::Despejo& d, const TInfCteSub& v);
static void despejar(teste::Despejo& d, const TinfGlobalizado& v);
static void despejar(teste::Despejo& d, const TinfCTeMultimodalCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfServVinc& v);
static void despejar(teste::Despejo& d, const TinfServico& v);
static void despejar(teste::Despejo& d, const TinfDocRefCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfGTVeCompCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfGTVeCollectionItem& v);
static void despejar(teste::Despejo& d, const TEmiOCC& v);
static void despejar(teste::Despejo& d, const TOccCollectionItem& v);
static void despejar(teste::Despejo& d, const TValePedCollectionItem& v);
static void despejar(teste::Despejo& d, const TProp& v);
static void despejar(teste::Despejo& d, const TVeicCollectionItem& v);
static void despejar(teste::Despejo& d, const TMotoCollectionItem& v);
static void despejar(teste::Despejo& d, const TRodo& v);
static void despejar(teste::Despejo& d, const TPropOS& v);
static void despejar(teste::Despejo& d, const TVeicOS& v);
static void despejar(teste::Despejo& d, const TinfFretamento& v);
static void despejar(teste::Despejo& d, const TRodoOS& v);
static void despejar(teste::Despejo& d, const TTarifa& v);
static void despejar(teste::Despejo& d, const TpInfManuCollectionItem& v);
static void despejar(teste::Despejo& d, const TNatCarga& v);
static void despejar(teste::Despejo& d, const TAereo& v);
static void despejar(teste::Despejo& d, const TBalsaCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfNFAquavCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfNFeAquavCollectionItem& v);
static void despejar(teste::Despejo& d, const TInfDocAquav& v);
static void despejar(teste::Despejo& d, const TdetContCollectionItem& v);
static void despejar(teste::Despejo& d, const TAquav& v);
static void despejar(teste::Despejo& d, const TTrafMut& v);
static void despejar(teste::Despejo& d, const TEnderFerro& v);
static void despejar(teste::Despejo& d, const TFerroEnvCollectionItem& v);
static void despejar(teste::Despejo& d, const TDetVagCollectionItem& v);
static void despejar(teste::Despejo& d, const TFerrov& v);
static void despejar(teste::Despejo& d, const TDuto& v);
static void despejar(teste::Despejo& d, const TMultimodal& v);
static void despejar(teste::Despejo& d, const TInfCTeNorm& v);
static void despejar(teste::Despejo& d, const TInfCteComp& v);
static void despejar(teste::Despejo& d, const TInfCteAnu& v);
static void despejar(teste::Despejo& d, const TautXMLCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfRespTec& v);
static void despejar(teste::Despejo& d, const TinfCTeSupl& v);
static void despejar(teste::Despejo& d, const TinfEspecieCollectionItem& v);
static void despejar(teste::Despejo& d, const TinfVeiculoCollectionItem& v);
static void despejar(teste::Despejo& d, const TdetGTV& v);
static void despejar(teste::Despejo& d, const TProcCTe& v);
static void despejar(teste::Despejo& d, const TCTe& v);

// From here on each member is written twice, once as a label and once as v.member. The compiler
// checks the second but not the first, so a mistyped label shows only as a difference from the
// kept dump, or goes into that dump when it is written again. The order of the calls matters in
// the same way: moving a line changes the text compared without any change in the reader.
static void despejar(teste::Despejo& d, const TInfCTe& v) { d("Id", v.Id); d("versao", v.versao); }
static void despejar(teste::Despejo& d, const TEnderEmit& v)
{
    d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl); d("xBairro", v.xBairro); d("cMun", v.cMun);
    d("xMun", v.xMun); d("CEP", v.CEP); d("UF", v.UF); d("fone", v.fone);
}
// This address has a country but no fone. The groups that carry a phone beside such an address,
// such as TRem, TExped, TReceb, TDest and both taker groups, dump it themselves. TEnderEmit is the
// other way round: it dumps fone, and TEmit does not.
static void despejar(teste::Despejo& d, const TEndereco& v)
{
    d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl); d("xBairro", v.xBairro); d("cMun", v.cMun);
    d("xMun", v.xMun); d("CEP", v.CEP); d("UF", v.UF); d("cPais", v.cPais); d("xPais", v.xPais);
}
// The label copies the member's own spelling, here with a capital T, while TToma4 below has it in
// lower case. Making the two alike would alter the dump text with no change in what was read.
static void despejar(teste::Despejo& d, const TToma03& v) { d("Toma", v.Toma); }
// This taker carries its own identification and address, where TToma03 holds a single value. TToma
// further down has nearly the same members but no toma code, and it hangs directly from the
// document instead of from ide.
static void despejar(teste::Despejo& d, const TToma4& v)
{
    d("toma", v.toma); d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("xFant", v.xFant);
    d("fone", v.fone); d("enderToma", v.enderToma); d("email", v.email);
}
static void despejar(teste::Despejo& d, const TinfPercursoCollectionItem& v) { d("UFPer", v.UFPer); }
// Both toma03 and toma4 are dumped whatever the document carried. A taker that the reader puts in
// the wrong one of the two therefore changes the dump in two places, instead of disappearing from
// a test that looked at the expected group alone.
static void despejar(teste::Despejo& d, const TIde& v)
{
    d("cUF", v.cUF); d("cCT", v.cCT); d("CFOP", v.CFOP); d("natOp", v.natOp); d("forPag", v.forPag);
    d("modelo", v.modelo); d("serie", v.serie); d("nCT", v.nCT); d("dhEmi", v.dhEmi); d("tpImp", v.tpImp);
    d("tpEmis", v.tpEmis); d("cDV", v.cDV); d("tpAmb", v.tpAmb); d("tpCTe", v.tpCTe); d("procEmi", v.procEmi);
    d("verProc", v.verProc); d("indGlobalizado", v.indGlobalizado); d("refCTe", v.refCTe); d("cMunEnv", v.cMunEnv);
    d("xMunEnv", v.xMunEnv); d("UFEnv", v.UFEnv); d("modal", v.modal); d("tpServ", v.tpServ); d("cMunIni", v.cMunIni);
    d("xMunIni", v.xMunIni); d("UFIni", v.UFIni); d("cMunFim", v.cMunFim); d("xMunFim", v.xMunFim); d("UFFim", v.UFFim);
    d("retira", v.retira); d("xDetRetira", v.xDetRetira); d("indIEToma", v.indIEToma); d("dhSaidaOrig", v.dhSaidaOrig);
    d("dhChegadaDest", v.dhChegadaDest); d("toma03", v.toma03); d("toma4", v.toma4); d("infPercurso", v.infPercurso);
    d("dhCont", v.dhCont); d("xJust", v.xJust);
}
static void despejar(teste::Despejo& d, const TObsContCollectionItem& v) { d("xCampo", v.xCampo); d("xTexto", v.xTexto); }
static void despejar(teste::Despejo& d, const TPassCollectionItem& v) { d("xPass", v.xPass); }
static void despejar(teste::Despejo& d, const TFluxo& v)
{
    d("xOrig", v.xOrig); d("pass", v.pass); d("xDest", v.xDest); d("xRota", v.xRota);
}
static void despejar(teste::Despejo& d, const TSemData& v) { d("tpPer", v.tpPer); }
static void despejar(teste::Despejo& d, const TComData& v) { d("tpPer", v.tpPer); d("dProg", v.dProg); }
static void despejar(teste::Despejo& d, const TNoPeriodo& v) { d("tpPer", v.tpPer); d("dIni", v.dIni); d("dFim", v.dFim); }
static void despejar(teste::Despejo& d, const TSemHora& v) { d("tpHor", v.tpHor); }
static void despejar(teste::Despejo& d, const TComHora& v) { d("tpHor", v.tpHor); d("hProg", v.hProg); }
static void despejar(teste::Despejo& d, const TNoInter& v) { d("tpHor", v.tpHor); d("hIni", v.hIni); d("hFim", v.hFim); }
// TipoData and TipoHora are dumped next to the three date groups and the three hour groups they
// stand beside. A reader that fills the right group but sets the wrong kind, or the reverse, is
// seen either way. The test covers the six groups with three cases: the full document has
// noPeriodo with noInter, and two edited copies have the others.
static void despejar(teste::Despejo& d, const TEntrega& v)
{
    d("TipoData", v.TipoData); d("TipoHora", v.TipoHora); d("semData", v.semData); d("comData", v.comData);
    d("noPeriodo", v.noPeriodo); d("semHora", v.semHora); d("comHora", v.comHora); d("noInter", v.noInter);
}
// Entrega and fluxo are groups with overloads of their own above, while xObs and the other plain
// members end here. ObsCont and ObsFisco stay as separate lines, so an observation that moved from
// one list to the other would show.
static void despejar(teste::Despejo& d, const TCompl& v)
{
    d("xCaracAd", v.xCaracAd); d("xCaracSer", v.xCaracSer); d("xEmi", v.xEmi); d("fluxo", v.fluxo);
    d("Entrega", v.Entrega); d("origCalc", v.origCalc); d("destCalc", v.destCalc); d("xObs", v.xObs);
    d("ObsCont", v.ObsCont); d("ObsFisco", v.ObsFisco);
}
static void despejar(teste::Despejo& d, const TEmit& v)
{
    d("CNPJ", v.CNPJ); d("IE", v.IE); d("IEST", v.IEST); d("xNome", v.xNome); d("xFant", v.xFant);
    d("enderEmit", v.enderEmit); d("CRT", v.CRT);
}
static void despejar(teste::Despejo& d, const TToma& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("xFant", v.xFant); d("fone", v.fone);
    d("enderToma", v.enderToma); d("email", v.email);
}
static void despejar(teste::Despejo& d, const TLocColeta& v)
{
    d("CNPJCPF", v.CNPJCPF); d("xNome", v.xNome); d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl);
    d("xBairro", v.xBairro); d("cMun", v.cMun); d("xMun", v.xMun); d("UF", v.UF);
}
// TRem, TExped, TReceb and TDest look alike but are kept as four functions because their members
// differ: xFant and locColeta are dumped for TRem alone among them, ISUF and locEnt for TDest
// alone. The address label differs in each as well, from enderReme to enderDest.
static void despejar(teste::Despejo& d, const TRem& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("xFant", v.xFant); d("fone", v.fone);
    d("enderReme", v.enderReme); d("email", v.email); d("locColeta", v.locColeta);
}
static void despejar(teste::Despejo& d, const TExped& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("fone", v.fone); d("enderExped", v.enderExped);
    d("email", v.email);
}
static void despejar(teste::Despejo& d, const TReceb& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("fone", v.fone); d("enderReceb", v.enderReceb);
    d("email", v.email);
}
static void despejar(teste::Despejo& d, const TDest& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("xNome", v.xNome); d("fone", v.fone); d("ISUF", v.ISUF);
    d("enderDest", v.enderDest); d("email", v.email); d("locEnt", v.locEnt);
}
static void despejar(teste::Despejo& d, const TCompCollectionItem& v) { d("xNome", v.xNome); d("vComp", v.vComp); }
// Comp here leads to items with xNome and vComp. TinfGTVeCollectionItem uses the same label for
// items with tpComp, vComp and xComp. The overload is chosen by the member's type, not by its
// label, so the two never mix.
static void despejar(teste::Despejo& d, const TVPrest& v) { d("vTPrest", v.vTPrest); d("vRec", v.vRec); d("Comp", v.Comp); }
static void despejar(teste::Despejo& d, const TCST00& v)
{
    d("CST", v.CST); d("vBC", v.vBC); d("pICMS", v.pICMS); d("vICMS", v.vICMS);
}
static void despejar(teste::Despejo& d, const TCST20& v)
{
    d("CST", v.CST); d("pRedBC", v.pRedBC); d("vBC", v.vBC); d("pICMS", v.pICMS); d("vICMS", v.vICMS);
}
static void despejar(teste::Despejo& d, const TCST45& v) { d("CST", v.CST); }
// The member order of this group is not that of its neighbours: the rate pICMSSTRet comes after
// the amount vICMSSTRet, where TCST00, TCST20 and TCST90 dump pICMS before vICMS. The kept dumps
// follow this order, so leave it when tidying.
static void despejar(teste::Despejo& d, const TCST60& v)
{
    d("CST", v.CST); d("vBCSTRet", v.vBCSTRet); d("vICMSSTRet", v.vICMSSTRet); d("pICMSSTRet", v.pICMSSTRet);
    d("vCred", v.vCred);
}
static void despejar(teste::Despejo& d, const TCST90& v)
{
    d("CST", v.CST); d("pRedBC", v.pRedBC); d("vBC", v.vBC); d("pICMS", v.pICMS); d("vICMS", v.vICMS);
    d("vCred", v.vCred);
}
static void despejar(teste::Despejo& d, const TICMSOutraUF& v)
{
    d("CST", v.CST); d("pRedBCOutraUF", v.pRedBCOutraUF); d("vBCOutraUF", v.vBCOutraUF);
    d("pICMSOutraUF", v.pICMSOutraUF); d("vICMSOutraUF", v.vICMSOutraUF);
}
static void despejar(teste::Despejo& d, const TICMSSN& v) { d("CST", v.CST); d("indSN", v.indSN); }
// SituTrib is dumped together with the seven tax groups, not just the one it selects. This is what
// gives the odd ICMS cases of the test their value: with CST 20 written inside ICMS00, the dump
// records which situation was chosen and which group received the vBC of 1.00.
static void despejar(teste::Despejo& d, const TICMS& v)
{
    d("SituTrib", v.SituTrib); d("ICMS00", v.ICMS00); d("ICMS20", v.ICMS20); d("ICMS45", v.ICMS45);
    d("ICMS60", v.ICMS60); d("ICMS90", v.ICMS90); d("ICMSOutraUF", v.ICMSOutraUF); d("ICMSSN", v.ICMSSN);
}
static void despejar(teste::Despejo& d, const TICMSUFFim& v)
{
    d("vBCUFFim", v.vBCUFFim); d("pFCPUFFim", v.pFCPUFFim); d("pICMSUFFim", v.pICMSUFFim);
    d("pICMSInter", v.pICMSInter); d("pICMSInterPart", v.pICMSInterPart); d("vFCPUFFim", v.vFCPUFFim);
    d("vICMSUFFim", v.vICMSUFFim); d("vICMSUFIni", v.vICMSUFIni);
}
static void despejar(teste::Despejo& d, const TinfTribFed& v)
{
    d("vPIS", v.vPIS); d("vCOFINS", v.vCOFINS); d("vIR", v.vIR); d("vINSS", v.vINSS); d("vCSLL", v.vCSLL);
}
// ICMS and ICMSUFFim are separate members of the same parent, so the shared tax values do not hide
// one another: TICMS dumps the seven situation groups, TICMSUFFim its own eight amounts and rates.
static void despejar(teste::Despejo& d, const TImp& v)
{
    d("ICMS", v.ICMS); d("vTotTrib", v.vTotTrib); d("infAdFisco", v.infAdFisco); d("ICMSUFFim", v.ICMSUFFim);
    d("infTribFed", v.infTribFed);
}
static void despejar(teste::Despejo& d, const TInfQCollectionItem& v)
{
    d("cUnid", v.cUnid); d("tpMed", v.tpMed); d("qCarga", v.qCarga);
}
static void despejar(teste::Despejo& d, const TInfCarga& v)
{
    d("vCarga", v.vCarga); d("proPred", v.proPred); d("xOutCat", v.xOutCat); d("infQ", v.infQ);
    d("vCargaAverb", v.vCargaAverb);
}
static void despejar(teste::Despejo& d, const TLacreCollectionItem& v) { d("nLacre", v.nLacre); }
static void despejar(teste::Despejo& d, const TinfUnidCargaCollectionItem& v)
{
    d("tpUnidCarga", v.tpUnidCarga); d("idUnidCarga", v.idUnidCarga); d("lacUnidCarga", v.lacUnidCarga);
    d("qtdRat", v.qtdRat);
}
// Cargo units occur at two depths: inside a transport unit, here, and directly under a fiscal
// document, as in TInfNFCollectionItem. One path through the dump is infNF, infUnidTransp,
// infUnidCarga, lacUnidCarga. Since qtdRat exists at both unit levels, a value read at the wrong
// depth changes the dump.
static void despejar(teste::Despejo& d, const TinfUnidTranspCollectionItem& v)
{
    d("tpUnidTransp", v.tpUnidTransp); d("idUnidTransp", v.idUnidTransp); d("lacUnidTransp", v.lacUnidTransp);
    d("infUnidCarga", v.infUnidCarga); d("qtdRat", v.qtdRat);
}
static void despejar(teste::Despejo& d, const TInfNFCollectionItem& v)
{
    d("nRoma", v.nRoma); d("nPed", v.nPed); d("modelo", v.modelo); d("serie", v.serie); d("nDoc", v.nDoc);
    d("dEmi", v.dEmi); d("vBC", v.vBC); d("vICMS", v.vICMS); d("vBCST", v.vBCST); d("vST", v.vST); d("vProd", v.vProd);
    d("vNF", v.vNF); d("nCFOP", v.nCFOP); d("nPeso", v.nPeso); d("PIN", v.PIN); d("dPrev", v.dPrev);
    d("infUnidTransp", v.infUnidTransp); d("infUnidCarga", v.infUnidCarga);
}
static void despejar(teste::Despejo& d, const TInfNFeCollectionItem& v)
{
    d("chave", v.chave); d("PIN", v.PIN); d("dPrev", v.dPrev); d("infUnidTransp", v.infUnidTransp);
    d("infUnidCarga", v.infUnidCarga);
}
static void despejar(teste::Despejo& d, const TInfOutrosCollectionItem& v)
{
    d("tpDoc", v.tpDoc); d("descOutros", v.descOutros); d("nDoc", v.nDoc); d("dEmi", v.dEmi); d("vDocFisc", v.vDocFisc);
    d("dPrev", v.dPrev); d("infUnidTransp", v.infUnidTransp); d("infUnidCarga", v.infUnidCarga);
}
// The three lists are kept apart although their items share members such as dPrev and the unit
// lists. An item read into the wrong list changes two of these lines at once.
static void despejar(teste::Despejo& d, const TInfDoc& v)
{
    d("infNF", v.infNF); d("infNFe", v.infNFe); d("infOutros", v.infOutros);
}
static void despejar(teste::Despejo& d, const TIdDocAntPapCollectionItem& v)
{
    d("tpDoc", v.tpDoc); d("serie", v.serie); d("subser", v.subser); d("nDoc", v.nDoc); d("dEmi", v.dEmi);
}
// The two key members are dumped side by side, so the dump also records which of them the reader
// filled for a given layout and not just that some key was found.
static void despejar(teste::Despejo& d, const TIdDocAntEleCollectionItem& v) { d("chave", v.chave); d("chCTe", v.chCTe); }
// Earlier documents are the deepest plain chain here: docAnt, emiDocAnt, idDocAnt, and then either
// the paper list or the electronic one. Both lists are dumped, so an entry that lands in the wrong
// kind is visible.
static void despejar(teste::Despejo& d, const TIdDocAntCollectionItem& v)
{
    d("idDocAntPap", v.idDocAntPap); d("idDocAntEle", v.idDocAntEle);
}
static void despejar(teste::Despejo& d, const TEmiDocAntCollectionItem& v)
{
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("UF", v.UF); d("xNome", v.xNome); d("idDocAnt", v.idDocAnt);
}
static void despejar(teste::Despejo& d, const TDocAnt& v) { d("emiDocAnt", v.emiDocAnt); }
static void despejar(teste::Despejo& d, const TSegCollectionItem& v)
{
    d("respSeg", v.respSeg); d("xSeg", v.xSeg); d("nApol", v.nApol); d("nAver", v.nAver); d("vCarga", v.vCarga);
}
static void despejar(teste::Despejo& d, const TPeriCollectionItem& v)
{
    d("nONU", v.nONU); d("xNomeAE", v.xNomeAE); d("xClaRisco", v.xClaRisco); d("grEmb", v.grEmb);
    d("qTotProd", v.qTotProd); d("qVolTipo", v.qVolTipo); d("pontoFulgor", v.pontoFulgor); d("qTotEmb", v.qTotEmb);
    d("uniAP", v.uniAP);
}
static void despejar(teste::Despejo& d, const TVeicNovosCollectionItem& v)
{
    d("chassi", v.chassi); d("cCor", v.cCor); d("xCor", v.xCor); d("cMod", v.cMod); d("vUnit", v.vUnit);
    d("vFrete", v.vFrete);
}
static void despejar(teste::Despejo& d, const TFat& v)
{
    d("nFat", v.nFat); d("vOrig", v.vOrig); d("vDesc", v.vDesc); d("vLiq", v.vLiq);
}
static void despejar(teste::Despejo& d, const TDupCollectionItem& v)
{
    d("nDup", v.nDup); d("dVenc", v.dVenc); d("vDup", v.vDup);
}
static void despejar(teste::Despejo& d, const TCobr& v) { d("fat", v.fat); d("dup", v.dup); }
static void despejar(teste::Despejo& d, const TRefNF& v)
{
    d("CNPJCPF", v.CNPJCPF); d("modelo", v.modelo); d("serie", v.serie); d("subserie", v.subserie); d("nro", v.nro);
    d("valor", v.valor); d("dEmi", v.dEmi);
}
static void despejar(teste::Despejo& d, const TTomaICMS& v)
{
    d("refNFe", v.refNFe); d("refNF", v.refNF); d("refCte", v.refCte);
}
static void despejar(teste::Despejo& d, const TTomaNaoICMS& v) { d("refCteAnu", v.refCteAnu); }
// refCteAnu exists both here and inside tomaNaoICMS. Dumping each in its own place shows where the
// reader stored the key, which a check on the key's value alone would miss.
static void despejar(teste::Despejo& d, const TInfCteSub& v)
{
    d("chCte", v.chCte); d("refCteAnu", v.refCteAnu); d("tomaICMS", v.tomaICMS); d("tomaNaoICMS", v.tomaNaoICMS);
    d("indAlteraToma", v.indAlteraToma);
}
static void despejar(teste::Despejo& d, const TinfGlobalizado& v) { d("xObs", v.xObs); }
static void despejar(teste::Despejo& d, const TinfCTeMultimodalCollectionItem& v) { d("chCTeMultimodal", v.chCTeMultimodal); }
static void despejar(teste::Despejo& d, const TinfServVinc& v) { d("infCTeMultimodal", v.infCTeMultimodal); }
static void despejar(teste::Despejo& d, const TinfServico& v) { d("xDescServ", v.xDescServ); d("qCarga", v.qCarga); }
static void despejar(teste::Despejo& d, const TinfDocRefCollectionItem& v)
{
    d("nDoc", v.nDoc); d("serie", v.serie); d("subserie", v.subserie); d("dEmi", v.dEmi); d("vDoc", v.vDoc);
    d("chBPe", v.chBPe);
}
static void despejar(teste::Despejo& d, const TinfGTVeCompCollectionItem& v)
{
    d("tpComp", v.tpComp); d("vComp", v.vComp); d("xComp", v.xComp);
}
static void despejar(teste::Despejo& d, const TinfGTVeCollectionItem& v) { d("chCTe", v.chCTe); d("Comp", v.Comp); }
static void despejar(teste::Despejo& d, const TEmiOCC& v)
{
    d("CNPJ", v.CNPJ); d("cInt", v.cInt); d("IE", v.IE); d("UF", v.UF); d("fone", v.fone);
}
static void despejar(teste::Despejo& d, const TOccCollectionItem& v)
{
    d("serie", v.serie); d("nOcc", v.nOcc); d("dEmi", v.dEmi); d("emiOcc", v.emiOcc);
}
static void despejar(teste::Despejo& d, const TValePedCollectionItem& v)
{
    d("CNPJForn", v.CNPJForn); d("nCompra", v.nCompra); d("CNPJPg", v.CNPJPg); d("vValePed", v.vValePed);
}
static void despejar(teste::Despejo& d, const TProp& v)
{
    d("CNPJCPF", v.CNPJCPF); d("RNTRC", v.RNTRC); d("xNome", v.xNome); d("IE", v.IE); d("UF", v.UF);
    d("tpProp", v.tpProp);
}
static void despejar(teste::Despejo& d, const TVeicCollectionItem& v)
{
    d("cInt", v.cInt); d("RENAVAM", v.RENAVAM); d("placa", v.placa); d("tara", v.tara); d("capKG", v.capKG);
    d("capM3", v.capM3); d("tpProp", v.tpProp); d("tpVeic", v.tpVeic); d("tpRod", v.tpRod); d("tpCar", v.tpCar);
    d("UF", v.UF); d("Prop", v.Prop);
}
static void despejar(teste::Despejo& d, const TMotoCollectionItem& v) { d("xNome", v.xNome); d("CPF", v.CPF); }
static void despejar(teste::Despejo& d, const TRodo& v)
{
    d("RNTRC", v.RNTRC); d("dPrev", v.dPrev); d("lota", v.lota); d("CIOT", v.CIOT); d("occ", v.occ);
    d("valePed", v.valePed); d("veic", v.veic); d("lacRodo", v.lacRodo); d("moto", v.moto);
}
// The owner of a TVeicOS vehicle is not a TProp: it has TAF and NroRegEstadual and no RNTRC. The
// label that leads here is prop in lower case, while TVeicCollectionItem has Prop.
static void despejar(teste::Despejo& d, const TPropOS& v)
{
    d("CNPJCPF", v.CNPJCPF); d("TAF", v.TAF); d("NroRegEstadual", v.NroRegEstadual); d("xNome", v.xNome); d("IE", v.IE);
    d("UF", v.UF); d("tpProp", v.tpProp);
}
static void despejar(teste::Despejo& d, const TVeicOS& v)
{
    d("placa", v.placa); d("RENAVAM", v.RENAVAM); d("prop", v.prop); d("UF", v.UF);
}
static void despejar(teste::Despejo& d, const TinfFretamento& v)
{
    d("tpFretamento", v.tpFretamento); d("dhViagem", v.dhViagem);
}
// The label veic is shared with TRodo, but there it leads to items with tara, capKG and the other
// load data, and here to a vehicle with four members. Keep the two road groups separate, since
// TInfCTeNorm dumps both for any document.
static void despejar(teste::Despejo& d, const TRodoOS& v)
{
    d("TAF", v.TAF); d("NroRegEstadual", v.NroRegEstadual); d("veic", v.veic); d("infFretamento", v.infFretamento);
}
static void despejar(teste::Despejo& d, const TTarifa& v) { d("CL", v.CL); d("cTar", v.cTar); d("vTar", v.vTar); }
static void despejar(teste::Despejo& d, const TpInfManuCollectionItem& v) { d("nInfManu", v.nInfManu); }
static void despejar(teste::Despejo& d, const TNatCarga& v)
{
    d("xDime", v.xDime); d("cinfManu", v.cinfManu); d("cIMP", v.cIMP);
}
static void despejar(teste::Despejo& d, const TAereo& v)
{
    d("nMinu", v.nMinu); d("nOCA", v.nOCA); d("dPrevAereo", v.dPrevAereo); d("xLAgEmi", v.xLAgEmi); d("IdT", v.IdT);
    d("tarifa", v.tarifa); d("natCarga", v.natCarga);
}
static void despejar(teste::Despejo& d, const TBalsaCollectionItem& v) { d("xBalsa", v.xBalsa); }
// These waterway items have members of their own: the note has three and the electronic one is a
// chave with unidRat. They share the labels infNF and infNFe with the lists of TInfDoc, whose
// items are far larger, so copying lines between the two sets does not compile.
static void despejar(teste::Despejo& d, const TInfNFAquavCollectionItem& v)
{
    d("serie", v.serie); d("nDoc", v.nDoc); d("unidRat", v.unidRat);
}
static void despejar(teste::Despejo& d, const TInfNFeAquavCollectionItem& v) { d("chave", v.chave); d("unidRat", v.unidRat); }
static void despejar(teste::Despejo& d, const TInfDocAquav& v) { d("infNF", v.infNF); d("infNFe", v.infNFe); }
static void despejar(teste::Despejo& d, const TdetContCollectionItem& v)
{
    d("nCont", v.nCont); d("Lacre", v.Lacre); d("infDoc", v.infDoc);
}
static void despejar(teste::Despejo& d, const TAquav& v)
{
    d("vPrest", v.vPrest); d("vAFRMM", v.vAFRMM); d("nBooking", v.nBooking); d("nCtrl", v.nCtrl); d("xNavio", v.xNavio);
    d("balsa", v.balsa); d("nViag", v.nViag); d("direc", v.direc); d("prtEmb", v.prtEmb); d("prtTrans", v.prtTrans);
    d("prtDest", v.prtDest); d("tpNav", v.tpNav); d("irin", v.irin); d("detCont", v.detCont);
}
static void despejar(teste::Despejo& d, const TTrafMut& v)
{
    d("respFat", v.respFat); d("ferrEmi", v.ferrEmi); d("chCTeFerroOrigem", v.chCTeFerroOrigem);
}
// This is a third form of address, with neither the fone of TEnderEmit nor the country of
// TEndereco. An address type can replace another here only if its member list matches, because the
// dump text follows that list.
static void despejar(teste::Despejo& d, const TEnderFerro& v)
{
    d("xLgr", v.xLgr); d("nro", v.nro); d("xCpl", v.xCpl); d("xBairro", v.xBairro); d("cMun", v.cMun);
    d("xMun", v.xMun); d("CEP", v.CEP); d("UF", v.UF);
}
static void despejar(teste::Despejo& d, const TFerroEnvCollectionItem& v)
{
    d("CNPJ", v.CNPJ); d("cInt", v.cInt); d("IE", v.IE); d("xNome", v.xNome); d("enderFerro", v.enderFerro);
}
static void despejar(teste::Despejo& d, const TDetVagCollectionItem& v)
{
    d("nVag", v.nVag); d("cap", v.cap); d("tpVag", v.tpVag); d("pesoR", v.pesoR); d("pesoBC", v.pesoBC);
}
static void despejar(teste::Despejo& d, const TFerrov& v)
{
    d("tpTraf", v.tpTraf); d("trafMut", v.trafMut); d("fluxo", v.fluxo); d("idTrem", v.idTrem); d("vFrete", v.vFrete);
    d("ferroEnv", v.ferroEnv); d("detVag", v.detVag);
}
static void despejar(teste::Despejo& d, const TDuto& v) { d("vTar", v.vTar); d("dIni", v.dIni); d("dFim", v.dFim); }
static void despejar(teste::Despejo& d, const TMultimodal& v)
{
    d("COTM", v.COTM); d("indNegociavel", v.indNegociavel); d("xSeg", v.xSeg); d("CNPJ", v.CNPJ); d("nApol", v.nApol);
    d("nAver", v.nAver);
}
// The seven transport groups, from rodo to multimodal, are all passed on whatever the document's
// modal is. The full document fills many groups at once, and a reader that left data in a group
// belonging to another modal would show here.
static void despejar(teste::Despejo& d, const TInfCTeNorm& v)
{
    d("infCarga", v.infCarga); d("infDoc", v.infDoc); d("docAnt", v.docAnt); d("seg", v.seg); d("rodo", v.rodo);
    d("rodoOS", v.rodoOS); d("aereo", v.aereo); d("aquav", v.aquav); d("ferrov", v.ferrov); d("duto", v.duto);
    d("multimodal", v.multimodal); d("peri", v.peri); d("veicNovos", v.veicNovos); d("cobr", v.cobr);
    d("infCteSub", v.infCteSub); d("infGlobalizado", v.infGlobalizado); d("infServVinc", v.infServVinc);
    d("infServico", v.infServico); d("infDocRef", v.infDocRef); d("refCTeCanc", v.refCTeCanc); d("infGTVe", v.infGTVe);
}
static void despejar(teste::Despejo& d, const TInfCteComp& v) { d("chave", v.chave); }
static void despejar(teste::Despejo& d, const TInfCteAnu& v) { d("chCTe", v.chCTe); d("dEmi", v.dEmi); }
static void despejar(teste::Despejo& d, const TautXMLCollectionItem& v) { d("CNPJCPF", v.CNPJCPF); }
static void despejar(teste::Despejo& d, const TinfRespTec& v)
{
    d("CNPJ", v.CNPJ); d("xContato", v.xContato); d("email", v.email); d("fone", v.fone); d("idCSRT", v.idCSRT);
    d("hashCSRT", v.hashCSRT);
}
static void despejar(teste::Despejo& d, const TinfCTeSupl& v) { d("qrCodCTe", v.qrCodCTe); }
static void despejar(teste::Despejo& d, const TinfEspecieCollectionItem& v)
{
    d("tpEspecie", v.tpEspecie); d("vEspecie", v.vEspecie); d("tpNumerario", v.tpNumerario);
    d("xMoedaEstr", v.xMoedaEstr);
}
static void despejar(teste::Despejo& d, const TinfVeiculoCollectionItem& v)
{
    d("placa", v.placa); d("UF", v.UF); d("RNTRC", v.RNTRC);
}
static void despejar(teste::Despejo& d, const TdetGTV& v)
{
    d("infEspecie", v.infEspecie); d("qCarga", v.qCarga); d("infVeiculo", v.infVeiculo);
}
// tpAmb is dumped here and in TIde, and chCTe names a key in several groups. They are independent
// members, so each is dumped where it lives. The three path members are part of the text too: a
// path that depended on the machine would make the kept dumps fail elsewhere.
static void despejar(teste::Despejo& d, const TProcCTe& v)
{
    d("PathCTe", v.PathCTe); d("PathRetConsReciCTe", v.PathRetConsReciCTe); d("PathRetConsSitCTe", v.PathRetConsSitCTe);
    d("tpAmb", v.tpAmb); d("verAplic", v.verAplic); d("chCTe", v.chCTe); d("dhRecbto", v.dhRecbto); d("nProt", v.nProt);
    d("digVal", v.digVal); d("cStat", v.cStat); d("xMotivo", v.xMotivo); d("Id", v.Id); d("Versao", v.Versao);
    d("cMsg", v.cMsg); d("xMsg", v.xMsg); d("XML_CTe", v.XML_CTe); d("XML_prot", v.XML_prot);
}
// This is the root of the walk: a group takes part in the comparison only if it is named here or
// in a group reached from here. A member added to the model and not to these functions is left out
// without any error, so a change in how it is read would pass unnoticed. The signature member is
// the one that leads to the overload in quorel.
static void despejar(teste::Despejo& d, const TCTe& v)
{
    d("infCTe", v.infCTe); d("ide", v.ide); d("Compl", v.Compl); d("Emit", v.Emit); d("toma", v.toma); d("rem", v.rem);
    d("exped", v.exped); d("receb", v.receb); d("dest", v.dest); d("vPrest", v.vPrest); d("imp", v.imp);
    d("infCTeNorm", v.infCTeNorm); d("infCteComp", v.infCteComp); d("infCteAnu", v.infCteAnu); d("autXML", v.autXML);
    d("infRespTec", v.infRespTec); d("infCTeSupl", v.infCTeSupl); d("origem", v.origem); d("destino", v.destino);
    d("detGTV", v.detGTV); d("procCTe", v.procCTe); d("signature", v.signature);
}
// clang-format on
} // namespace quorel::cte

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace cte_despejo {

QString pasta() { return caminhoFonte(u"/fiscal/transport/cte/tests/leitura"); }

// The texts are passed as a list so that one case can give several documents in a chosen order;
// most cases give a list of one. Every comparison in this test gets its text from this function,
// so the written documents and the bad input are dumped in the same way as the good ones.
QString despejoDe(const QStringList& textos) { return teste::despejoDaLeitura<TCTeR, TCTe>(textos, "CTe"); }

// Gives the full document under another layout version, with the groups themselves untouched. It
// therefore asks what the reader does with the same elements in each version, including elements
// that the version may not define.
QString todos(const char* versao = "4.00")
{
    QString t = lerArquivo(pasta() + QStringLiteral("/todos-os-grupos.xml"));
    // The search text includes the end of the Id, so that a versao attribute elsewhere in the file
    // is left alone. With "1.04" the match becomes 000047" versao="1.04". QString::replace does
    // nothing when it finds no match, so the file must keep Id and versao adjacent, in this order
    // and with one space between them.
    return t.replace(QStringLiteral("000047\" versao=\"4.00\""), QStringLiteral("000047\" versao=\"%1\"").arg(QLatin1StringView(versao)));
}

// The document holding every group with one stretch replaced.
QString todosCom(const char* de, const char* para)
{
    // This starts from the 4.00 text, so a case built on it cannot ask for another version.
    QString t = todos();
    const QString a = QString::fromUtf8(de);
    // Without this check a stretch that no longer matched the file, even by one space, would leave
    // the document as it was, and the case would go on comparing the unedited text. The
    // expectation does not stop the function; it reports the stretch and the unchanged text is
    // still returned. When the stretch occurs more than once, each occurrence is replaced.
    EXPECT_TRUE(t.contains(a)) << de;
    return t.replace(a, QString::fromUtf8(para));
}

// Wraps a few groups in the smallest document the cases need, so that a dump shows the effect of
// those groups and little else. An empty grupos gives an infCte with its two attributes and no
// content, which the DOCTYPE case uses to keep the declaration as the one unusual thing in it.
QString corpo(const char* grupos, const char* versao = "4.00")
{
    // Both values go in through a single arg call, which substitutes them in one pass. With two
    // chained calls, a percent sign followed by a digit in the first value put in could be taken
    // as a place marker by the second.
    return QStringLiteral("<CTe><infCte Id=\"CTe43120178408960000182570010000000041000000044\" versao=\"%1\">%2</infCte></CTe>")
        .arg(QLatin1StringView(versao), QString::fromUtf8(grupos));
}

// Builds a document with the writer, so these cases run model, writer and reader in turn. Their
// dumps can change because of the reader, but also because of the writer or of the data that
// preencher supplies; look at those as well before writing the dumps again.
QString escrito(int modelo, double versao)
{
    TCTe m;
    preencher(m, modelo, versao);
    // The signature is put in the model before the writer runs, because the XML is produced from
    // what the model holds at that moment. Added after GerarXml, it could not be in the text
    // returned.
    assinaturaDeTeste(m);
    TCTeW w(m);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

} // namespace cte_despejo

using namespace cte_despejo;

TEST(CTeLeituraDespejo, CadaDocumentoLeOsMesmosValores)
{
    // This is a copy, not a reference: the configuration is shared by the whole process and the
    // next lines change it, so the old values must be kept apart to be put back at the end.
    const TTimeZoneConf anterior = TimeZoneConf();
    // A fixed zone keeps the results independent of the computer running the test. The written
    // documents need it as much as the ones read from disk, so it is set before any document is
    // built or read.
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(QStringLiteral("-03:00"));

    // Here "referencia" means XML documents used as input, not the kept dumps, which are in
    // pasta(). The final slash is part of the string because the cases append the bare file name.
    const QString referencia = caminhoFonte(u"/fiscal/transport/cte/tests/referencia/");
    const QString sementes = caminhoFonte(u"/fuzz/sementes/cte_leitura/");
    struct Caso {
        const char* nome;
        std::function<QStringList()> documentos;
    };
    // Names must be unique, since two cases with the same name would share one dump file, and
    // renaming a case means renaming its file. The lambdas with [&] refer to the two folder
    // strings above, which outlive the loop that calls them; the rest capture nothing.
    const Caso casos[] = {
        {"fixture", [] { return QStringList {lerArquivo(compartilhado() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"))}; }},
        {"referencia-rodoviario-v200", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("cte-rodoviario-v200.xml"))}; }},
        {"referencia-aereo-substituto-v300", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("cte-aereo-substituto-v300.xml"))}; }},
        {"referencia-cteos-v300", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("cteos-rodoviario-v300.xml"))}; }},
        {"referencia-gtve-v300", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("gtve-v300.xml"))}; }},
        {"referencia-lote-v400", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("enviCTe-v400.xml"))}; }},
        {"referencia-inutilizacao", [&] { return QStringList {lerArquivo(referencia + QStringLiteral("inutCTe-v300.xml"))}; }},
        {"semente-documento", [&] { return QStringList {lerArquivo(sementes + QStringLiteral("documento.xml"))}; }},
        {"semente-evento", [&] { return QStringList {lerArquivo(sementes + QStringLiteral("evento.xml"))}; }},
        {"todos-v104", [] { return QStringList {todos("1.04")}; }},
        {"todos-v200", [] { return QStringList {todos("2.00")}; }},
        {"todos-v300", [] { return QStringList {todos("3.00")}; }},
        {"todos-v400", [] { return QStringList {todos("4.00")}; }},
        {"todos-e-depois-a-fixture", [] {
             // The order is the point of this case: the document with every group goes first and
             // the much plainer fixture second. Whatever the first left behind would appear in the
             // dump as data the fixture does not have. The case named fixture, with the same file
             // alone, is the one to compare it with.
             return QStringList {todos(), lerArquivo(compartilhado() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml"))};
         }},
        {"entrega-sem-data-sem-hora", [] {
             // The period and the hour range are replaced as one stretch, because the two literals
             // are joined by the compiler. That requires the two elements to follow each other in
             // the file with no space or line break between them. The new text has code 0 in both
             // and no date or hour at all.
             return QStringList {todosCom("<noPeriodo><tpPer>4</tpPer><dIni>2026-01-08</dIni><dFim>2026-01-09</dFim></noPeriodo>"
                                          "<noInter><tpHor>4</tpHor><hIni>08:00:00</hIni><hFim>12:30:00</hFim></noInter>",
                                          "<semData><tpPer>0</tpPer></semData><semHora><tpHor>0</tpHor></semHora>")};
         }},
        {"entrega-com-data-com-hora", [] {
             // The same stretch now becomes a single date, 2026-01-20 with tpPer 2, and a single
             // hour, 09:15:00 with tpHor 1. The codes change along with the elements, so the kind
             // and the group agree in this document.
             return QStringList {todosCom("<noPeriodo><tpPer>4</tpPer><dIni>2026-01-08</dIni><dFim>2026-01-09</dFim></noPeriodo>"
                                          "<noInter><tpHor>4</tpHor><hIni>08:00:00</hIni><hFim>12:30:00</hFim></noInter>",
                                          "<comData><tpPer>2</tpPer><dProg>2026-01-20</dProg></comData>"
                                          "<comHora><tpHor>1</tpHor><hProg>09:15:00</hProg></comHora>")};
         }},
        {"tomador-por-papel-e-terceiro", [] {
             // The result carries two takers: toma3 with role 1, complete in itself, followed by a
             // tomaTerceiro that takes over the content of the old toma4. This first replacement
             // changes the opening tag only, so at this point the text is not yet well formed.
             QString t = todosCom("<toma4><toma>4</toma>", "<toma3><toma>1</toma></toma3><tomaTerceiro><toma>4</toma>");
             // Renames the closing tag to match the opening one changed above; without it the XML
             // would end tomaTerceiro with the wrong name and the case would test a syntax error
             // instead of two takers. The e-mail is part of the search text to tie the match to
             // this one group.
             return QStringList {t.replace(QStringLiteral("<email>toma4@exemplo.com.br</email></toma4>"),
                                           QStringLiteral("<email>toma4@exemplo.com.br</email></tomaTerceiro>"))};
         }},
        {"tomador-03", [] { return QStringList {corpo("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>57</mod><toma03><toma>3</toma></toma03></ide>", "2.00")}; }},
        {"tomador-da-cteos", [] { return QStringList {corpo("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>67</mod><toma><toma>2</toma></toma></ide>")}; }},
        {"icms-so-45-cst-51", [] { return QStringList {corpo("<imp><ICMS><ICMS45><CST>51</CST></ICMS45></ICMS></imp>")}; }},
        {"icms-cst-fora-do-grupo", [] { return QStringList {corpo("<imp><ICMS><ICMS00><CST>20</CST><vBC>1.00</vBC></ICMS00></ICMS></imp>")}; }},
        {"icms-sem-situacao", [] { return QStringList {corpo("<imp><ICMS></ICMS><vTotTrib>1.00</vTotTrib></imp>")}; }},
        {"icms-sn-v200", [] { return QStringList {corpo("<imp><ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS></imp>", "2.00")}; }},
        {"erro-cunid", [] { return QStringList {corpo("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>57</mod></ide><infCTeNorm><infCarga><vCarga>1.00</vCarga><infQ><cUnid>07</cUnid></infQ></infCarga></infCTeNorm>")}; }},
        {"erro-cct", [] { return QStringList {corpo("<ide><cUF>43</cUF><cCT>X1</cCT></ide>")}; }},
        {"erro-hora-vazia", [] { return QStringList {corpo("<compl><xObs>o</xObs><Entrega><comHora><tpHor>1</tpHor><hProg></hProg></comHora></Entrega></compl>")}; }},
        {"erro-data", [] { return QStringList {corpo("<ide><cCT>1</cCT><CFOP>5353</CFOP><mod>57</mod><dhEmi>2026-02-30T10:00:00-03:00</dhEmi></ide>")}; }},
        {"erro-doctype", [] { return QStringList {QStringLiteral("<!DOCTYPE CTe [<!ENTITY x \"y\">]>") + corpo("")}; }},
        {"erro-sem-versao", [] { return QStringList {QStringLiteral("<CTe><infCte Id=\"CTe1\"/></CTe>")}; }},
        {"erro-sem-id", [] { return QStringList {QStringLiteral("<CTe><infCte versao=\"4.00\"><ide/></infCte></CTe>")}; }},
    };
    // The cases whose names start with erro go through the same comparison as the rest. What is
    // expected of them is whatever their kept dump says, so a change in how bad input is reported
    // shows as a difference too, not just a change from failing to succeeding.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty result means that the dump and the file agree; otherwise it holds the text to
        // show.
        const QString diferenca = teste::compararComReferencia(pasta(), QString::fromLatin1(c.nome) + QStringLiteral(".txt"), despejoDe(c.documentos()));
        // A failed EXPECT lets the loop go on, so one run lists every case that differs instead of
        // stopping at the first.
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    }
    // Three models by three versions give nine documents. They are apart from the table because
    // their names are built from the numbers and their text comes from the writer.
    for (int modelo : {57, 67, 64})
        for (double versao : {2.0, 3.0, 4.0}) {
            // Model 57 with version 2.0 gives escrito-57-v2.txt. The cast drops the fraction,
            // which is harmless for these three versions, but adding one such as 3.1 would give it
            // the same file as 3.0.
            const QString nome = QStringLiteral("escrito-%1-v%2.txt").arg(modelo).arg(int(versao));
            SCOPED_TRACE(nome.toStdString());
            const QString diferenca = teste::compararComReferencia(pasta(), nome, despejoDe({escrito(modelo, versao)}));
            EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
        }
    // Puts back the zone found at the start, for the tests that run later in the same process.
    // This relies on the body reaching its end, so keep to EXPECT above: a failed ASSERT returns
    // at once and would leave the manual -03:00 in force.
    TimeZoneConf().Assign(anterior);
}
