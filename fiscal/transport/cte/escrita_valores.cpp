// Service values, taxes, cargo, carried and previous documents and insurance of the CT-e writer.
#include "fiscal/transport/cte/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::cte {

namespace {

// Keeps just the digits, so a key or number typed with dots, dashes or spaces reaches the XML in
// bare form. Fields given equal minimum and maximum lengths, such as 44 and 44 for access keys,
// depend on this.
QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
QString u(const char* s) { return QString::fromUtf8(s); }
// Pads a field number to three digits: 5 gives "#005" and 279 gives "#279". GerarUnidades needs it
// because its identifiers are computed from a base instead of being written out as literals.
QString id3(int n) { return QStringLiteral("#%1").arg(n, 3, 10, QChar(u'0')); }
// Text made of spaces alone counts as blank too, so a form field holding one space opens no group.
bool vazio(const QString& s) { return s.trimmed().isEmpty(); }
// The two tests differ on negative amounts: -1,00 passes naoZero but not positivo. Choose between
// them with care when deciding whether an optional group opens.
bool positivo(Currency c) { return c.raw() > 0; }
bool naoZero(Currency c) { return c.raw() != 0; }

} // namespace

// Writes the totals first and then the components they are made of. Neither total is computed or
// checked against the sum of the components here, so the caller must have filled vTPrest and vRec
// consistently.
void TCTeW::GerarVPrest()
{
    const TVPrest& v = CTe->vPrest;
    // A group name opens an element and the same name with a leading slash closes it. The calls
    // must stay paired, so an early return belongs before the opening call, as in GerarICMSUFFim
    // and GerarinfTribFed.
    Gerador.wGrupo(u"vPrest", u"#208");
    Gerador.wCampo(tcDe2, u"#209", u"vTPrest", 1, 15, 1, v.vTPrest, u"Valor total da prestação do serviço");
    Gerador.wCampo(tcDe2, u"#210", u"vRec", 1, 15, 1, v.vRec, u"Valor a Receber");
    for (qsizetype k = 0; k < v.Comp.Count(); ++k) {
        const auto& c = v.Comp.Items(k);
        // A named component is written whatever its value (a file's AFRMM of 0,00 stays in its
        // place); one without a name (a blank line of a form) is no component of the layout.
        if (vazio(c.xNome)) continue;
        Gerador.wGrupo(u"Comp", u"#211");
        Gerador.wCampo(tcStr, u"#212", u"xNome", 1, 15, 1, c.xNome, u"Nome do Componente");
        Gerador.wCampo(tcDe2, u"#213", u"vComp", 1, 15, 1, c.vComp, u"Valor do Componente");
        Gerador.wGrupo(u"/Comp");
    }
    Gerador.wGrupo(u"/vPrest");
}

// The call order is the element order in the XML. GerarICMS writes its group on every call, while
// GerarICMSUFFim and GerarinfTribFed decide for themselves whether they have anything to write;
// the latter is also limited here to model 67 from layout 3.00 on.
void TCTeW::GerarImp()
{
    const TImp& i = CTe->imp;
    Gerador.wGrupo(u"imp", u"#214");
    GerarICMS();
    // The number just before the value marks the field as mandatory (1) or optional (0). Both
    // vTotTrib and infAdFisco are optional, unlike the totals in GerarVPrest.
    Gerador.wCampo(tcDe2, u"#250", u"vTotTrib", 1, 15, 0, i.vTotTrib, u"Valor do Componente");
    Gerador.wCampo(tcStr, u"#251", u"infAdFisco", 1, 2000, 0, i.infAdFisco, u"Informações adicionais de interesse do Fisco");
    GerarICMSUFFim();
    if (desde3() && modelo() == 67) GerarinfTribFed();
    Gerador.wGrupo(u"/imp");
}

// Picks one child group by SituTrib and writes it inside the common ICMS element. Each branch
// reads its own record, so filling ICMS00 while SituTrib says cst20 writes the values of ICMS20
// and leaves those of ICMS00 out.
void TCTeW::GerarICMS()
{
    using enum TpcnCSTIcms;
    const TICMS& icms = CTe->imp.ICMS;
    const QString descCST = QStringLiteral("Código da situação tributária ");
    const QString descBC = QStringLiteral("Valor da BC do ICMS");
    const QString descAliq = QStringLiteral("Alíquota do imposto");
    const QString descICMS = QStringLiteral("Valor do ICMS");
    const QString descRed = QStringLiteral("Percentual da Redução de BC");
    const QString descCred = QStringLiteral("Valor do Crédito outorgado/presumido");
    Gerador.wGrupo(u"ICMS", u"#215");
    switch (icms.SituTrib) {
    case cst00: {
        const TCST00& g = icms.ICMS00;
        Gerador.wGrupo(u"ICMS00", u"#216");
        // The code written comes from the branch's record, not from SituTrib. The caller has to
        // set both to the same situation, since SituTrib merely selects the group.
        Gerador.wCampo(tcStr, u"#217", u"CST", 2, 2, 1, CSTICMSToStr(g.CST), descCST);
        Gerador.wCampo(tcDe2, u"#218", u"vBC", 1, 15, 1, g.vBC, descBC);
        Gerador.wCampo(tcDe2, u"#219", u"pICMS", 1, 5, 1, g.pICMS, descAliq);
        Gerador.wCampo(tcDe2, u"#220", u"vICMS", 1, 15, 1, g.vICMS, descICMS);
        Gerador.wGrupo(u"/ICMS00");
        break;
    }
    case cst20: {
        const TCST20& g = icms.ICMS20;
        Gerador.wGrupo(u"ICMS20", u"#221");
        Gerador.wCampo(tcStr, u"#222", u"CST", 2, 2, 1, CSTICMSToStr(g.CST), descCST);
        Gerador.wCampo(tcDe2, u"#223", u"pRedBC", 1, 5, 1, g.pRedBC, descRed);
        Gerador.wCampo(tcDe2, u"#224", u"vBC", 1, 15, 1, g.vBC, descBC);
        Gerador.wCampo(tcDe2, u"#225", u"pICMS", 1, 5, 1, g.pICMS, descAliq);
        Gerador.wCampo(tcDe2, u"#226", u"vICMS", 1, 15, 1, g.vICMS, descICMS);
        Gerador.wGrupo(u"/ICMS20");
        break;
    }
    // Three situations share the ICMS45 group, which carries no amounts. Just the CST inside tells
    // them apart, so ICMS45.CST must hold the exact situation: for cst41 the group is still ICMS45
    // and the code written is that of 41.
    case cst40:
    case cst41:
    case cst51:
        Gerador.wGrupo(u"ICMS45", u"#227");
        Gerador.wCampo(tcStr, u"#228", u"CST", 2, 2, 1, CSTICMSToStr(icms.ICMS45.CST), descCST);
        Gerador.wGrupo(u"/ICMS45");
        break;
    case cst60: {
        const TCST60& g = icms.ICMS60;
        Gerador.wGrupo(u"ICMS60", u"#229");
        Gerador.wCampo(tcStr, u"#230", u"CST", 2, 2, 1, CSTICMSToStr(g.CST), descCST);
        Gerador.wCampo(tcDe2, u"#231", u"vBCSTRet", 1, 15, 1, g.vBCSTRet, descBC);
        // Here the tax value comes before the rate, the reverse of the other groups with amounts.
        // Aligning this branch with them would change the element order of ICMS60.
        Gerador.wCampo(tcDe2, u"#232", u"vICMSSTRet", 1, 15, 1, g.vICMSSTRet, descICMS);
        Gerador.wCampo(tcDe2, u"#233", u"pICMSSTRet", 1, 5, 1, g.pICMSSTRet, descAliq);
        Gerador.wCampo(tcDe2, u"#234", u"vCred", 1, 15, 0, g.vCred, descCred);
        Gerador.wGrupo(u"/ICMS60");
        break;
    }
    case cst90: {
        const TCST90& g = icms.ICMS90;
        Gerador.wGrupo(u"ICMS90", u"#235");
        Gerador.wCampo(tcStr, u"#236", u"CST", 2, 2, 1, CSTICMSToStr(g.CST), descCST);
        // The base reduction is optional in this group, whereas ICMS20 marks it mandatory, because
        // a reduced base is what defines that situation.
        Gerador.wCampo(tcDe2, u"#237", u"pRedBC", 1, 5, 0, g.pRedBC, descRed);
        Gerador.wCampo(tcDe2, u"#238", u"vBC", 1, 15, 1, g.vBC, descBC);
        Gerador.wCampo(tcDe2, u"#239", u"pICMS", 1, 5, 1, g.pICMS, descAliq);
        Gerador.wCampo(tcDe2, u"#240", u"vICMS", 1, 15, 1, g.vICMS, descICMS);
        Gerador.wCampo(tcDe2, u"#241", u"vCred", 1, 15, 0, g.vCred, descCred);
        Gerador.wGrupo(u"/ICMS90");
        break;
    }
    // Same content as ICMS90 without the credit, but the amount tags carry the OutraUF suffix and
    // come from a separate record, so the values of ICMS90 are not reused.
    case cstICMSOutraUF: {
        const TICMSOutraUF& g = icms.ICMSOutraUF;
        Gerador.wGrupo(u"ICMSOutraUF", u"#242");
        Gerador.wCampo(tcStr, u"#243", u"CST", 2, 2, 1, CSTICMSToStr(g.CST), descCST);
        Gerador.wCampo(tcDe2, u"#244", u"pRedBCOutraUF", 1, 5, 0, g.pRedBCOutraUF, descRed);
        Gerador.wCampo(tcDe2, u"#245", u"vBCOutraUF", 1, 15, 1, g.vBCOutraUF, descBC);
        Gerador.wCampo(tcDe2, u"#246", u"pICMSOutraUF", 1, 5, 1, g.pICMSOutraUF, descAliq);
        Gerador.wCampo(tcDe2, u"#247", u"vICMSOutraUF", 1, 15, 1, g.vICMSOutraUF, descICMS);
        Gerador.wGrupo(u"/ICMSOutraUF");
        break;
    }
    case cstICMSSN:
        Gerador.wGrupo(u"ICMSSN", u"#248");
        // From layout 3.00 on the group starts with a CST fixed at 90, taken from no record;
        // earlier layouts have indSN alone.
        if (desde3()) Gerador.wCampo(tcStr, u"#248", u"CST", 2, 2, 1, u"90", descCST);
        Gerador.wCampo(tcInt, u"#249", u"indSN", 1, 1, 1, icms.ICMSSN.indSN, u"Indicador de Simples Nacional");
        Gerador.wGrupo(u"/ICMSSN");
        break;
    default: break;
    }
    Gerador.wGrupo(u"/ICMS");
}

// Writes the tax split between the states of origin and destination. The group appears for either
// of two reasons: an amount was filled in, or the operation itself calls for the split even though
// the amounts are zero.
void TCTeW::GerarICMSUFFim()
{
    const TICMSUFFim& f = CTe->imp.ICMSUFFim;
    const TIde& i = CTe->ide;
    // One non-zero value among these six is enough, negative ones included. The interstate rate
    // pICMSInter is not part of the test, so filling that rate alone does not open the group.
    const bool algum = naoZero(f.vBCUFFim) || naoZero(f.pFCPUFFim) || naoZero(f.pICMSUFFim) || naoZero(f.vFCPUFFim)
        || naoZero(f.vICMSUFFim) || naoZero(f.vICMSUFIni);
    // True when the service starts and ends in different states and the taker is not a
    // contributor. From SP to RJ with such a taker, the group is written even if each amount is
    // 0,00; from SP to SP it needs a filled amount.
    const bool partilha = i.UFIni != i.UFFim && i.indIEToma == TpcnindIEDest::inNaoContribuinte;
    if (!algum && !partilha) return;
    Gerador.wGrupo(u"ICMSUFFim", u"#248a");
    // Once the group is open, its seven fields are all marked mandatory, zeros included.
    Gerador.wCampo(tcDe2, u"#", u"vBCUFFim", 1, 15, 1, f.vBCUFFim, u"Valor da BC do ICMS");
    Gerador.wCampo(tcDe2, u"#", u"pFCPUFFim", 1, 5, 1, f.pFCPUFFim, u"Alíquota do imposto");
    Gerador.wCampo(tcDe2, u"#", u"pICMSUFFim", 1, 5, 1, f.pICMSUFFim, u"Alíquota do imposto");
    Gerador.wCampo(tcDe2, u"#", u"pICMSInter", 1, 5, 1, f.pICMSInter, u"Alíquota do imposto");
    Gerador.wCampo(tcDe2, u"#", u"vFCPUFFim", 1, 15, 1, f.vFCPUFFim, u"Alíquota do imposto");
    Gerador.wCampo(tcDe2, u"#", u"vICMSUFFim", 1, 15, 1, f.vICMSUFFim, u"Valor do ICMS");
    Gerador.wCampo(tcDe2, u"#", u"vICMSUFIni", 1, 15, 1, f.vICMSUFIni, u"Valor do ICMS");
    Gerador.wGrupo(u"/ICMSUFFim");
}

// Writes the federal taxes, called by GerarImp for model 67 alone. The group opens when a tax is
// positive or when INSS has to be reported, and in the second case it can open with a zero value.
void TCTeW::GerarinfTribFed()
{
    const TinfTribFed& t = CTe->imp.infTribFed;
    // INSS is due when a company (or a taker abroad) buys passenger or excess-baggage transport.
    const QString numero = digitos(CTe->toma.CNPJCPF.trimmed());
    // The length is taken after the punctuation is removed, so a formatted CNPJ still counts 14
    // digits while a CPF counts 11. Either half is enough: a taker with 11 digits also qualifies
    // if its country code differs from 1058.
    const bool empresa = numero.size() == 14 || CTe->toma.enderToma.cPais != 1058;
    const auto serv = CTe->ide.tpServ;
    const bool informarINSS = empresa && (serv == TpcteTipoServico::tsTranspPessoas || serv == TpcteTipoServico::tsExcessoBagagem);
    // The test uses positivo, so a negative tax does not open the group by itself. It must run
    // before wGrupo, or an empty infTribFed would be left in the XML.
    if (!positivo(t.vPIS) && !positivo(t.vCOFINS) && !positivo(t.vIR) && !positivo(t.vINSS) && !positivo(t.vCSLL)
        && !informarINSS)
        return;
    Gerador.wGrupo(u"infTribFed", u"#125");
    Gerador.wCampo(tcDe2, u"#", u"vPIS", 1, 15, 0, t.vPIS, u"Valor do PIS");
    Gerador.wCampo(tcDe2, u"#", u"vCOFINS", 1, 15, 0, t.vCOFINS, u"Valor do COFINS");
    Gerador.wCampo(tcDe2, u"#", u"vIR", 1, 15, 0, t.vIR, u"Valor do IR");
    // INSS turns mandatory exactly when informarINSS holds. A company buying passenger transport
    // with vINSS at 0,00 therefore gets the field marked 1, while for other takers it stays
    // optional like its neighbours.
    Gerador.wCampo(tcDe2, u"#", u"vINSS", 1, 15, informarINSS ? 1 : 0, t.vINSS, u"Valor do INSS");
    Gerador.wCampo(tcDe2, u"#", u"vCSLL", 1, 15, 0, t.vCSLL, u"Valor do CSLL");
    Gerador.wGrupo(u"/infTribFed");
}

// Coordinates the part of the document that exists for normal and substitute CT-es. The helpers
// run in element order, and model and layout decide which of them take part, so moving a call
// moves its element.
void TCTeW::GerarInfCTeNorm()
{
    const TIde& i = CTe->ide;
    const TInfCTeNorm& n = CTe->infCTeNorm;
    // Other kinds of CT-e leave before the group is opened, so they get no infCTeNorm at all.
    if (i.tpCTe != TpcteTipoCTe::tcNormal && i.tpCTe != TpcteTipoCTe::tcSubstituto) return;
    const int mod = modelo();
    Gerador.wGrupo(u"infCTeNorm", u"#252");
    // Model 67 takes the service branch from layout 3.00 on. Below that it goes through the cargo
    // branch, as the other models do in each layout: 67 in 2.00 writes infCarga, 67 in 3.00 writes
    // infServico.
    if (abaixo3() || mod != 67) {
        GerarinfCarga();
        // Layout 4.00 has no empty document group: it needs at least one document.
        const TInfDoc& d = n.infDoc;
        const bool semDocumentos = d.infNF.Count() == 0 && d.infNFe.Count() == 0 && d.infOutros.Count() == 0;
        // Two kinds of service write no document group whatever the lists hold. For the rest,
        // three empty lists suppress it in 4.00 but still give an empty infDoc in 3.00.
        if (i.tpServ != TpcteTipoServico::tsIntermediario && i.tpServ != TpcteTipoServico::tsMultimodal
            && !(desde4() && semDocumentos))
            GerarinfDoc();
        if (n.docAnt.emiDocAnt.Count() > 0) GerarDocAnt();
        // In this branch insurance belongs to layout 2.00 alone, hence the exact comparison; the
        // service branch writes it without a version test.
        if (VersaoDF == TVersaoCTe::ve200) GerarInfSeg();
    } else {
        GerarinfServico();
        GerarinfDocRef();
        GerarInfSeg();
    }
    // Model 57 gets the modal data on each call. Model 67 gets it just for road transport that is
    // not transport of valuables: a road passenger service has it, a road valuables service does
    // not.
    if (mod == 57 || (mod == 67 && i.modal == TpcteModal::mdRodoviario && i.tpServ != TpcteTipoServico::tsTranspValores))
        GerarInfModal();
    if (mod == 57) {
        if (v2()) GerarPeri();
        GerarVeicNovos();
        // Billing precedes the substitution data in this model and follows it in model 67 below.
        // Merging the two branches into one sequence would change the element order for one of the
        // models.
        GerarCobr();
        GerarInfCTeSub();
        if (desde3()) {
            // The blank test stands here, before the call, so a note made of spaces writes no
            // infGlobalizado.
            if (!vazio(n.infGlobalizado.xObs)) GerarInfGlobalizado();
            GerarInfServVinc();
        }
    } else if (mod == 67) {
        GerarInfCTeSub();
        if (i.tpServ == TpcteTipoServico::tsTranspValores) {
            // The reference to a cancelled CT-e is written for transport of valuables alone. The
            // field receives the digits, while alertaChave gets the key as it was typed.
            Gerador.wCampo(tcEsp, u"#", u"refCTeCanc", 44, 44, 0, digitos(n.refCTeCanc), u"Chave do CTe");
            alertaChave("#", "refCTeCanc", n.refCTeCanc, "Chave de acesso das NF-e referenciadas");
        }
        GerarCobr();
        GerarInfGTVe();
    }
    Gerador.wGrupo(u"/infCTeNorm");
}

void TCTeW::GerarinfServico()
{
    const TinfServico& s = CTe->infCTeNorm.infServico;
    Gerador.wGrupo(u"infServico", u"#132");
    Gerador.wCampo(tcStr, u"#133", u"xDescServ", 1, 30, 1, s.xDescServ, u"Descrição do Serviço");
    // A zero or negative quantity leaves out the whole infQ group, not just its field, so a
    // service without a measured load carries the description alone.
    if (positivo(s.qCarga)) {
        Gerador.wGrupo(u"infQ", u"#134");
        Gerador.wCampo(tcDe4, u"#135", u"qCarga", 1, 15, 1, s.qCarga, u"Quantidade de Carga");
        Gerador.wGrupo(u"/infQ");
    }
    Gerador.wGrupo(u"/infServico");
}

void TCTeW::GerarinfDocRef()
{
    const auto& lista = CTe->infCTeNorm.infDocRef;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& d = lista.Items(k);
        Gerador.wGrupo(u"infDocRef", u"#136");
        // Each referenced document is identified in one of two ways. A filled BP-e key goes out
        // alone; without it, number, series, date and value describe the document, and anything
        // typed in those fields is ignored when the key is present.
        if (!d.chBPe.isEmpty()) {
            Gerador.wCampo(tcStr, u"#137", u"chBPe", 44, 44, 1, digitos(d.chBPe), u"Chave do BP-e");
        } else {
            Gerador.wCampo(tcEsp, u"#137", u"nDoc", 1, 20, 1, digitos(d.nDoc), u"Número da Nota Fiscal");
            Gerador.wCampo(tcStr, u"#138", u"serie", 1, 3, 0, d.serie, u"Série do Documento Fiscal");
            Gerador.wCampo(tcStr, u"#139", u"subserie", 1, 3, 0, d.subserie, u"Série do Documento Fiscal");
            Gerador.wCampo(tcDat, u"#140", u"dEmi", 10, 10, 1, d.dEmi.date(), u"Data de emissão");
            Gerador.wCampo(tcDe2, u"#141", u"vDoc", 1, 15, 0, d.vDoc, u"Valor Total do DF-e");
        }
        alertaChave("#137", "chBPe", d.chBPe, "Chave do BP-e");
        Gerador.wGrupo(u"/infDocRef");
    }
    // The count goes to the check once, after the loop, and the loop itself does not cut the list:
    // with 991 entries, all 991 are in the XML and 991 is compared against 990. The other repeated
    // groups follow the same pattern.
    alertaOcorrencias("#136", "infDocRef", lista.Count(), 990, "Informações de quantidades da Carga");
}

// Writes the value and nature of the cargo and then its measurements, one infQ per unit of
// measure. The quantity has four decimals, unlike the money fields, which have two.
void TCTeW::GerarinfCarga()
{
    const TInfCarga& c = CTe->infCTeNorm.infCarga;
    Gerador.wGrupo(u"infCarga", u"#253");
    Gerador.wCampo(tcDe2, u"#254", u"vCarga", 1, 15, 1, c.vCarga, u"Valor total da mercadoria");
    Gerador.wCampo(tcStr, u"#255", u"proPred", 1, 60, 1, c.proPred, u"Produto predominante");
    Gerador.wCampo(tcStr, u"#256", u"xOutCat", 1, 30, 0, c.xOutCat, u"Outras características da carga");
    for (qsizetype k = 0; k < c.infQ.Count(); ++k) {
        const auto& q = c.infQ.Items(k);
        Gerador.wGrupo(u"infQ", u"#257");
        Gerador.wCampo(tcStr, u"#258", u"cUnid", 2, 2, 1, UnidMedToStr(q.cUnid), u"Código da unidade de medida");
        Gerador.wCampo(tcStr, u"#259", u"tpMed", 1, 20, 1, q.tpMed, u"Tipo da Medida");
        Gerador.wCampo(tcDe4, u"#260", u"qCarga", 1, 15, 1, q.qCarga, u"Quantidade");
        Gerador.wGrupo(u"/infQ");
    }
    alertaOcorrencias("#257", "infQ", c.infQ.Count(), 990, "Informações de quantidades da Carga");
    // The insured cargo value exists from layout 3.00 on and comes after the measurements, so it
    // cannot be moved up beside vCarga.
    if (desde3()) Gerador.wCampo(tcDe2, u"#250", u"vCargaAverb", 1, 15, 0, c.vCargaAverb, u"Valor total da mercadoria");
    Gerador.wGrupo(u"/infCarga");
}

// Shared by the three kinds of document in GerarinfDoc, whose unit groups differ just in field
// numbers. T is the first number of the transport units and C that of the cargo units written
// outside one. With T = 279 and C = 291, the numbers run from 279 to 296, and the next group,
// infNFe, starts at 297.
void TCTeW::GerarUnidades(const TListaDona<TinfUnidTranspCollectionItem>& transp, const TinfUnidCargaCollection& carga,
                          int T, int C)
{
    // Writes one group per seal, with the number field one identifier after the group. The closing
    // tag is built from the same argument as the opening one, so the two cannot drift apart.
    auto lacres = [this](const TLacreCollection& lista, const char* grupo, int idGrupo) {
        for (qsizetype k = 0; k < lista.Count(); ++k) {
            Gerador.wGrupo(u(grupo), id3(idGrupo));
            Gerador.wCampo(tcStr, id3(idGrupo + 1), u"nLacre", 1, 20, 1, lista.Items(k).nLacre, u"Número dos Lacres");
            Gerador.wGrupo(QString(QStringLiteral("/") + u(grupo)));
        }
    };
    // Serves both nested and free cargo units. Seals take base + 3 and base + 4, so the prorated
    // quantity falls on base + 5, the value both callers pass: T + 10 for base T + 5, and C + 5
    // for base C.
    auto unidadeCarga = [&](const TinfUnidCargaCollectionItem& c, int base, int idQtd) {
        Gerador.wGrupo(u"infUnidCarga", id3(base));
        Gerador.wCampo(tcStr, id3(base + 1), u"tpUnidCarga", 1, 1, 1, UnidCargaToStr(c.tpUnidCarga), u"Tipo de Unidade de Carga");
        Gerador.wCampo(tcStr, id3(base + 2), u"idUnidCarga", 1, 20, 1, c.idUnidCarga, u"Identificação da Unidade de Carga");
        lacres(c.lacUnidCarga, "lacUnidCarga", base + 3);
        Gerador.wCampo(tcDe2, id3(idQtd), u"qtdRat", 1, 5, 0, c.qtdRat, u"Quantidade Rateada");
        Gerador.wGrupo(u"/infUnidCarga");
    };
    for (qsizetype k = 0; k < transp.Count(); ++k) {
        const auto& t = transp.Items(k);
        Gerador.wGrupo(u"infUnidTransp", id3(T));
        Gerador.wCampo(tcStr, id3(T + 1), u"tpUnidTransp", 1, 1, 1, UnidTranspToStr(t.tpUnidTransp),
                       u"Tipo de Unidade de Transporte");
        Gerador.wCampo(tcStr, id3(T + 2), u"idUnidTransp", 1, 20, 1, t.idUnidTransp, u"Identificação da Unidade de Transporte");
        lacres(t.lacUnidTransp, "lacUnidTransp", T + 3);
        // Cargo units carried inside this transport unit have to be written before its own qtdRat
        // and closing tag. With T = 279 they start at 284, and the transport unit's quantity takes
        // 290.
        for (qsizetype j = 0; j < t.infUnidCarga.Count(); ++j)
            unidadeCarga(t.infUnidCarga.Items(j), T + 5, T + 10);
        Gerador.wCampo(tcDe2, id3(T + 11), u"qtdRat", 1, 5, 0, t.qtdRat, u"Quantidade Rateada");
        Gerador.wGrupo(u"/infUnidTransp");
    }
    // These units belong directly to the document, without a transport unit around them, which is
    // why they use the C numbers.
    for (qsizetype k = 0; k < carga.Count(); ++k)
        unidadeCarga(carga.Items(k), C, C + 5);
}

// Writes the carried documents by kind: paper invoices, then NF-es, then others. The group opens
// even if the three lists are empty; GerarInfCTeNorm is what prevents that for layout 4.00.
void TCTeW::GerarinfDoc()
{
    const TInfDoc& d = CTe->infCTeNorm.infDoc;
    Gerador.wGrupo(u"infDoc", u"#261");
    for (qsizetype k = 0; k < d.infNF.Count(); ++k) {
        const auto& nf = d.infNF.Items(k);
        Gerador.wGrupo(u"infNF", u"#262");
        Gerador.wCampo(tcStr, u"#263", u"nRoma", 1, 20, 0, nf.nRoma, u"Numero do Romaneio");
        Gerador.wCampo(tcStr, u"#264", u"nPed", 1, 20, 0, nf.nPed, u"Numero do Pedido");
        Gerador.wCampo(tcStr, u"#265", u"mod", 2, 2, 1, ModeloNFToStr(nf.modelo), u"Modelo");
        Gerador.wCampo(tcStr, u"#266", u"serie", 1, 3, 1, nf.serie, u"Série do Documento Fiscal");
        Gerador.wCampo(tcEsp, u"#267", u"nDoc", 1, 20, 1, digitos(nf.nDoc), u"Número da Nota Fiscal");
        Gerador.wCampo(tcDat, u"#268", u"dEmi", 10, 10, 1, nf.dEmi.date(), u"Data de emissão");
        Gerador.wCampo(tcDe2, u"#269", u"vBC", 1, 15, 1, nf.vBC, u"BC do ICMS");
        Gerador.wCampo(tcDe2, u"#270", u"vICMS", 1, 15, 1, nf.vICMS, u"Valor do ICMS");
        Gerador.wCampo(tcDe2, u"#271", u"vBCST", 1, 15, 1, nf.vBCST, u"Valor da BC do ICMS ST");
        Gerador.wCampo(tcDe2, u"#272", u"vST", 1, 15, 1, nf.vST, u"Valor TOTAL Icms substituição Tributária");
        Gerador.wCampo(tcDe2, u"#273", u"vProd", 1, 15, 1, nf.vProd, u"Valor Total Bruto dos Produtos ou Serviços");
        Gerador.wCampo(tcDe2, u"#274", u"vNF", 1, 15, 1, nf.vNF, u"Valor Total do DF-e");
        Gerador.wCampo(tcInt, u"#275", u"nCFOP", 4, 4, 1, nf.nCFOP, u"CFOP");
        Gerador.wCampo(tcDe3, u"#276", u"nPeso", 1, 15, 0, nf.nPeso, u"Peso");
        Gerador.wCampo(tcStr, u"#277", u"PIN", 2, 9, 0, nf.PIN, u"Inscrição na SUFRAMA");
        // The check needs the option on and a PIN filled in, since the PIN is optional. It comes
        // after the field is written, so an invalid PIN stays in the XML and adds an alert.
        if (Opcoes.ValidarInscricoes && !vazio(nf.PIN) && !ValidarISUF(nf.PIN))
            Gerador.wAlerta(u"#277", u"PIN", u"Inscrição na SUFRAMA", u"Conteúdo inválido");
        Gerador.wCampo(tcDat, u"#278", u"dPrev", 10, 10, 0, nf.dPrev.date(), u"Data prevista de entrega");
        GerarUnidades(nf.infUnidTransp, nf.infUnidCarga, 279, 291);
        Gerador.wGrupo(u"/infNF");
    }
    alertaOcorrencias("#262", "infNF", d.infNF.Count(), 990, "Informações da Nota Fiscal");
    for (qsizetype k = 0; k < d.infNFe.Count(); ++k) {
        const auto& nfe = d.infNFe.Items(k);
        Gerador.wGrupo(u"infNFe", u"#297");
        Gerador.wCampo(tcEsp, u"#298", u"chave", 44, 44, 1, digitos(nfe.chave), u"Chave de acesso das NF-e referenciadas");
        alertaChave("#298", "chave", nfe.chave, "Chave de acesso das NF-e referenciadas");
        Gerador.wCampo(tcStr, u"#299", u"PIN", 2, 9, 0, nfe.PIN, u"Inscrição na SUFRAMA");
        if (Opcoes.ValidarInscricoes && !vazio(nfe.PIN) && !ValidarISUF(nfe.PIN))
            Gerador.wAlerta(u"#299", u"PIN", u"Inscrição na SUFRAMA", u"Conteúdo inválido");
        Gerador.wCampo(tcDat, u"#300", u"dPrev", 10, 10, 0, nfe.dPrev.date(), u"Data prevista de entrega");
        // The numbers continue where each kind ends: cargo units from 313 finish at 318 and
        // infOutros opens at 319. There, 326 and 338 finish at 343, just before docAnt at 344. A
        // new field in one group would shift these bases.
        GerarUnidades(nfe.infUnidTransp, nfe.infUnidCarga, 301, 313);
        Gerador.wGrupo(u"/infNFe");
    }
    alertaOcorrencias("#297", "infNFe", d.infNFe.Count(), 990, "Informações da Nota Fiscal Eletrônica");
    for (qsizetype k = 0; k < d.infOutros.Count(); ++k) {
        const auto& o = d.infOutros.Items(k);
        Gerador.wGrupo(u"infOutros", u"#319");
        Gerador.wCampo(tcStr, u"#320", u"tpDoc", 2, 2, 1, TpDocumentoToStr(o.tpDoc), u"Tipo de documento originário");
        Gerador.wCampo(tcStr, u"#321", u"descOutros", 1, 100, 0, o.descOutros, u"Descrição");
        // Unlike the invoice number above, this one is written as typed and optional, so letters
        // in it survive. Of this group's own fields, the document type alone is mandatory.
        Gerador.wCampo(tcStr, u"#322", u"nDoc", 1, 20, 0, o.nDoc, u"Número");
        Gerador.wCampo(tcDat, u"#323", u"dEmi", 10, 10, 0, o.dEmi.date(), u"Data de emissão");
        Gerador.wCampo(tcDe2, u"#324", u"vDocFisc", 1, 15, 0, o.vDocFisc, u"Valor do documento");
        Gerador.wCampo(tcDat, u"#325", u"dPrev", 10, 10, 0, o.dPrev.date(), u"Data prevista de entrega");
        GerarUnidades(o.infUnidTransp, o.infUnidCarga, 326, 338);
        Gerador.wGrupo(u"/infOutros");
    }
    alertaOcorrencias("#319", "infOutros", d.infOutros.Count(), 990, "informações dos demais documentos");
    Gerador.wGrupo(u"/infDoc");
}

// Nests three levels: the issuer of earlier transport documents, its document sets, and inside
// each set the paper documents followed by the electronic ones. Each level checks its count after
// its own loop.
void TCTeW::GerarDocAnt()
{
    const TDocAnt& d = CTe->infCTeNorm.docAnt;
    Gerador.wGrupo(u"docAnt", u"#344");
    for (qsizetype k = 0; k < d.emiDocAnt.Count(); ++k) {
        const auto& e = d.emiDocAnt.Items(k);
        Gerador.wGrupo(u"emiDocAnt", u"#345");
        Gerador.wCampoCNPJCPF(u"#346", u"#347", e.CNPJCPF, true, true);
        // The word ISENTO has to bypass digitos, which would reduce it to nothing. Other
        // registrations are cut to their digits and need at least two characters.
        if (e.IE.trimmed() == u"ISENTO")
            Gerador.wCampo(tcStr, u"#348", u"IE", 0, 14, 1, e.IE, u"Inscrição Estadual");
        else
            Gerador.wCampo(tcStr, u"#348", u"IE", 2, 14, 1, digitos(e.IE), u"Inscrição Estadual");
        // The registration check obeys the option, but the state check below runs regardless of
        // it. The registration is checked against the issuer's state, so e.UF must be filled as
        // well.
        if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(e.IE, e.UF))
            Gerador.wAlerta(u"#348", u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#349", u"UF", 2, 2, 1, e.UF, u"Sigla da UF");
        if (!ValidarUF(e.UF)) Gerador.wAlerta(u"#349", u"UF", u"Sigla da UF", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#350", u"xNome", 2, 60, 1, e.xNome, u"Razão Social ou Nome");
        for (qsizetype j = 0; j < e.idDocAnt.Count(); ++j) {
            const auto& id = e.idDocAnt.Items(j);
            Gerador.wGrupo(u"idDocAnt", u"#351");
            for (qsizetype p = 0; p < id.idDocAntPap.Count(); ++p) {
                const auto& pap = id.idDocAntPap.Items(p);
                Gerador.wGrupo(u"idDocAntPap", u"#352");
                Gerador.wCampo(tcStr, u"#353", u"tpDoc", 2, 2, 1, TpDocumentoAnteriorToStr(pap.tpDoc), u"Tipo do Documento Fiscal");
                Gerador.wCampo(tcStr, u"#354", u"serie", 1, 3, 1, pap.serie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcStr, u"#355", u"subser", 1, 2, 0, pap.subser, u"Série do Documento Fiscal");
                Gerador.wCampo(tcStr, u"#356", u"nDoc", 1, 30, 1, pap.nDoc, u"Número do Documento Fiscal");
                Gerador.wCampo(tcDat, u"#357", u"dEmi", 10, 10, 1, pap.dEmi.date(), u"Data de emissão");
                Gerador.wGrupo(u"/idDocAntPap");
            }
            alertaOcorrencias("#352", "idDocAntPap", id.idDocAntPap.Count(), 990, "Documentos de transporte anterior de Papel");
            for (qsizetype p = 0; p < id.idDocAntEle.Count(); ++p) {
                const auto& ele = id.idDocAntEle.Items(p);
                Gerador.wGrupo(u"idDocAntEle", u"#358");
                // Tag and source field both change with the layout: chave from ele.chave below
                // 3.00, chCTe from ele.chCTe afterwards. Neither falls back on the other, so the
                // caller must fill the one its layout uses.
                if (abaixo3()) {
                    Gerador.wCampo(tcStr, u"#359", u"chave", 44, 44, 1, digitos(ele.chave), u"Chave do CTe");
                    alertaChave("#359", "chave", ele.chave, "Chave de acesso do CT-e referenciado");
                } else {
                    Gerador.wCampo(tcStr, u"#359", u"chCTe", 44, 44, 1, digitos(ele.chCTe), u"Chave do CTe");
                    alertaChave("#359", "chCTe", ele.chCTe, "Chave de acesso do CT-e referenciado");
                }
                Gerador.wGrupo(u"/idDocAntEle");
            }
            alertaOcorrencias("#358", "idDocAntEle", id.idDocAntEle.Count(), 990, "Documentos de transporte anterior eletrônicos");
            Gerador.wGrupo(u"/idDocAnt");
        }
        // The limit is 2 sets per issuer, much lower than the 990 used for the lists around it,
        // and the count restarts with each issuer.
        alertaOcorrencias("#351", "idDocAnt", e.idDocAnt.Count(), 2, "Documentos de transporte anterior", "02");
        Gerador.wGrupo(u"/emiDocAnt");
    }
    alertaOcorrencias("#345", "emiDocAnt", d.emiDocAnt.Count(), 990, "Emissor do documento anterior");
    Gerador.wGrupo(u"/docAnt");
}

// The seg elements sit directly in infCTeNorm with no group around them, so an empty list writes
// nothing. GerarInfCTeNorm decides which models and layouts come here.
void TCTeW::GerarInfSeg()
{
    const TSegCollection& lista = CTe->infCTeNorm.seg;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& s = lista.Items(k);
        Gerador.wGrupo(u"seg", u"#360");
        Gerador.wCampo(tcStr, u"#361", u"respSeg", 1, 1, 1, TpRspSeguroToStr(s.respSeg), u"Responsável pelo Seguro");
        Gerador.wCampo(tcStr, u"#362", u"xSeg", 1, 30, 0, s.xSeg, u"Nome da Seguradora");
        Gerador.wCampo(tcStr, u"#363", u"nApol", 1, 20, 0, s.nApol, u"Número da Apólice");
        // The endorsement number and the insured value belong to model 57; other models keep the
        // insurer and policy data alone.
        if (modelo() == 57) {
            Gerador.wCampo(tcStr, u"#364", u"nAver", 1, 20, 0, s.nAver, u"Número da Averbação");
            Gerador.wCampo(tcDe2, u"#365", u"vCarga", 1, 15, 0, s.vCarga, u"Valor da mercadoria para efeito de averbação");
        }
        Gerador.wGrupo(u"/seg");
    }
    alertaOcorrencias("#360", "seg", lista.Count(), 990, "Informações de seguro da carga");
}

} // namespace quorel::cte
