/*
 * Reads CF-e XML, sale data or a signed document, into the model. Leitor holds the text and the
 * group extracted last, and field and attribute reads refer to that group, so each group's fields
 * must be read before the next extraction. LerXml walks the groups from infCFe to the signature
 * with tables that tie tags to members. It hands the items to LerItens, which swaps Leitor's text
 * for one item at a time, and so LerXml puts the whole document back before it reads the totals.
 */
#include "fiscal/sat/cfe_leitura.h"

#include "base/errors.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/sat/cfe_comum.h"

namespace quorel::cfe {

using namespace leitura;

namespace {

constexpr Currency kVersao007 = Currency::fromRaw(700);
constexpr Currency kVersao008 = Currency::fromRaw(800);

// Numbers are kept with the model's four places.
template <typename G>
constexpr Campo<G> valor(const char* tag, Currency G::*membro)
{
    return moeda(tag, membro, tcDe4);
}

// A value that is no date gives an invalid QDate, which is passed on unchanged. The time below
// falls back to midnight instead.
QDate data(TLeitor& l, const char* tag) { return l.rCampo(tcDatCFe, QString::fromLatin1(tag)).toDateTime().date(); }
QTime hora(TLeitor& l, const char* tag)
{
    const QDateTime dt = l.rCampo(tcHorCFe, QString::fromLatin1(tag)).toDateTime();
    // The time of a null QDateTime would not be a usable one, so a missing hour becomes 00:00.
    return dt.isNull() ? QTime(0, 0) : dt.time();
}

// The item text: from the first "<det nItem=" of the stretch to the end of its first "</det>".
QString proximoItem(const QString& trecho)
{
    const qsizetype inicio = trecho.indexOf(u"<det nItem=");
    const qsizetype fim = trecho.indexOf(u"</det>");
    // An empty result ends the loop in LerItens. It comes when no complete item is left, or when
    // the first end tag stands before the first start tag.
    if (inicio < 0 || fim < 0 || fim < inicio) return {};
    // The 6 is the length of "</det>", so the end tag is part of the item text.
    return trecho.mid(inicio, fim + 6 - inicio);
}

int paraInteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Blanks around the number are accepted, but an empty or other text throws. Nothing here
    // catches it, so it leaves LerItens and LerXml, and the groups read until then stay in the
    // model.
    if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// ---- The groups' tables ----------------------------------------------------------------------

// Identification before the date and time of issue, and after them.
constexpr Campo<Tide> kIdeNumeros[] = {inteiro("cUF", &Tide::cUF), inteiro("cNF", &Tide::cNF), inteiro("mod", &Tide::modelo),
                                       inteiro("nserieSAT", &Tide::nserieSAT), inteiro("nCFe", &Tide::nCFe)};
constexpr Campo<Tide> kIdeAplicativo[] = {inteiro("cDV", &Tide::cDV), texto("CNPJ", &Tide::CNPJ), texto("signAC", &Tide::signAC),
                                          texto("assinaturaQRCODE", &Tide::assinaturaQRCODE),
                                          inteiro("numeroCaixa", &Tide::numeroCaixa)};
// The issuer's texts and codes replace the model's only when the text holds them.
constexpr Campo<TEmit> kEmit[] = {
    cnpjcpf(&TEmit::CNPJ).opcional(),
    texto("xNome", &TEmit::xNome).opcional(),
    texto("xFant", &TEmit::xFant).opcional(),
    texto("IE", &TEmit::IE).opcional(),
    texto("IM", &TEmit::IM).opcional(),
    codigo<&TEmit::cRegTrib, StrToRegTrib>("cRegTrib").opcional(),
    codigo<&TEmit::cRegTribISSQN, StrToRegTribISSQN>("cRegTribISSQN").opcional(),
    codigo<&TEmit::indRatISSQN, StrToindRatISSQN>("indRatISSQN").opcional(),
};
// The CEP is kept as a number, so 01310-100 is held as 1310100, without its leading zero.
constexpr Campo<TenderEmit> kEnderEmit[] = {texto("xLgr", &TenderEmit::xLgr), texto("nro", &TenderEmit::nro),
                                            texto("xCpl", &TenderEmit::xCpl), texto("xBairro", &TenderEmit::xBairro),
                                            texto("xMun", &TenderEmit::xMun), inteiro("CEP", &TenderEmit::CEP)};
// These entries are not marked opcional, so the issuer's rule of keeping the model's value does
// not extend to the customer or to the delivery address.
constexpr Campo<TDest> kDest[] = {cnpjcpf(&TDest::CNPJCPF), texto("xNome", &TDest::xNome)};
constexpr Campo<TEntrega> kEntrega[] = {texto("xLgr", &TEntrega::xLgr), texto("nro", &TEntrega::nro),
                                        texto("xCpl", &TEntrega::xCpl), texto("xBairro", &TEntrega::xBairro),
                                        texto("xMun", &TEntrega::xMun), texto("UF", &TEntrega::UF)};

constexpr Campo<TTotal> kTotal[] = {valor("vCFe", &TTotal::vCFe), valor("vCFeLei12741", &TTotal::vCFeLei12741)};
constexpr Campo<TICMSTot> kICMSTot[] = {valor("vICMS", &TICMSTot::vICMS), valor("vProd", &TICMSTot::vProd),
                                        valor("vDesc", &TICMSTot::vDesc), valor("vPIS", &TICMSTot::vPIS),
                                        valor("vCOFINS", &TICMSTot::vCOFINS), valor("vPISST", &TICMSTot::vPISST),
                                        valor("vCOFINSST", &TICMSTot::vCOFINSST), valor("vOutro", &TICMSTot::vOutro)};
constexpr Campo<TISSQNtot> kISSQNtot[] = {valor("vBC", &TISSQNtot::vBC), valor("vISS", &TISSQNtot::vISS),
                                          valor("vPIS", &TISSQNtot::vPIS), valor("vCOFINS", &TISSQNtot::vCOFINS),
                                          valor("vPISST", &TISSQNtot::vPISST), valor("vCOFINSST", &TISSQNtot::vCOFINSST)};
constexpr Campo<TDescAcrEntr> kDescAcr[] = {valor("vDescSubtot", &TDescAcrEntr::vDescSubtot),
                                            valor("vAcresSubtot", &TDescAcrEntr::vAcresSubtot)};
// The change is a member of the payment collection itself, so this table fills the collection,
// while kMP below fills its items.
constexpr Campo<TMPCollection> kPgto[] = {valor("vTroco", &TMPCollection::vTroco)};
constexpr Campo<TMPCollectionItem> kMP[] = {codigo<&TMPCollectionItem::cMP, StrToCodigoMP>("cMP"), valor("vMP", &TMPCollectionItem::vMP),
                                            inteiro("cAdmC", &TMPCollectionItem::cAdmC)};

// The product fields are split in two tables so that LerItens can read CEST between them, as that
// tag depends on the layout version.
constexpr Campo<TProd> kProd[] = {texto("cProd", &TProd::cProd), texto("cEAN", &TProd::cEAN), texto("xProd", &TProd::xProd),
                                  texto("NCM", &TProd::NCM)};
constexpr Campo<TProd> kProdValores[] = {
    texto("CFOP", &TProd::CFOP), texto("uCom", &TProd::uCom), valor("qCom", &TProd::qCom),
    decimal("vUnCom", &TProd::vUnCom, tcDe10), valor("vProd", &TProd::vProd), valor("vDesc", &TProd::vDesc),
    valor("vOutro", &TProd::vOutro), valor("vItem", &TProd::vItem), valor("vRatDesc", &TProd::vRatDesc),
    valor("vRatAcr", &TProd::vRatAcr)};
constexpr Campo<TImposto> kImposto[] = {valor("vItem12741", &TImposto::vItem12741)};
constexpr Campo<TICMS> kICMS[] = {valor("pICMS", &TICMS::pICMS), valor("vICMS", &TICMS::vICMS)};
constexpr Campo<TPIS> kPIS[] = {codigo<&TPIS::CST, StrToCSTPIS>("CST"), valor("vBC", &TPIS::vBC),
                                valor("pPIS", &TPIS::pPIS), valor("vPIS", &TPIS::vPIS),
                                valor("qBCProd", &TPIS::qBCProd), valor("vAliqProd", &TPIS::vAliqProd)};
// The members vBc and pPis are spelled unlike their tags vBC and pPIS, and unlike the members of
// the other tax types.
constexpr Campo<TPISST> kPISST[] = {valor("vBC", &TPISST::vBc), valor("pPIS", &TPISST::pPis), valor("qBCProd", &TPISST::qBCProd),
                                    valor("vAliqProd", &TPISST::vAliqProd), valor("vPIS", &TPISST::vPIS)};
constexpr Campo<TCOFINS> kCOFINS[] = {codigo<&TCOFINS::CST, StrToCSTCOFINS>("CST"), valor("vBC", &TCOFINS::vBC),
                                      valor("pCOFINS", &TCOFINS::pCOFINS), valor("qBCProd", &TCOFINS::qBCProd),
                                      valor("vAliqProd", &TCOFINS::vAliqProd), valor("vCOFINS", &TCOFINS::vCOFINS)};
constexpr Campo<TCOFINSST> kCOFINSST[] = {valor("vBC", &TCOFINSST::vBC), valor("pCOFINS", &TCOFINSST::pCOFINS),
                                          valor("qBCProd", &TCOFINSST::qBCProd), valor("vAliqProd", &TCOFINSST::vAliqProd),
                                          valor("vCOFINS", &TCOFINSST::vCOFINS)};
// Here cNatOp matters beyond its own tag: a value above zero makes the writer's GerarImposto
// choose ISSQN over ICMS for this item.
constexpr Campo<TISSQN> kISSQN[] = {valor("vDeducISSQN", &TISSQN::vDeducISSQN), valor("vBC", &TISSQN::vBC),
                                    valor("vAliq", &TISSQN::vAliq), valor("vISSQN", &TISSQN::vISSQN),
                                    inteiro("cMunFG", &TISSQN::cMunFG), texto("cListServ", &TISSQN::cListServ),
                                    texto("cServTribMun", &TISSQN::cServTribMun), inteiro("cNatOp", &TISSQN::cNatOp)};

// The observations to the tax authority: each takes its field name from its own start tag.
template <typename Lista>
void lerObservacoes(TLeitor& l, int nivel, const char* tag, Lista& lista, TobsFiscoCollection* copia = nullptr)
{
    const Campos c {l};
    const QString t = QString::fromLatin1(tag);
    // Occurrences count from 1, and the first empty extraction ends the list. Each extraction also
    // makes that observation the current group, which the attribute and text reads below depend
    // on.
    for (int n = 1; !l.rExtrai(nivel, t, {}, n).isEmpty(); ++n) {
        TobsFiscoCollectionItem& obs = lista.New();
        obs.xCampo = l.rAtributo(QStringLiteral("xCampo"));
        obs.xTexto = c.texto("xTexto");
        // A second list, when given, gets an equal entry, filled after the name and text are set.
        if (copia) copia->New() = obs;
    }
}

} // namespace

bool TCFeR::LerXml()
{
    TCFe& cfe = *CFe;
    const Campos c {Leitor};
    // Kept because LerItens replaces the reader's text; it is put back from here after the items.
    const QString documento = Leitor.Arquivo;

    // The quote of the attributes decides how item numbers are cut.
    const QChar aspas = documento.contains(u"versao='") ? u'\'' : u'"';

    // A signed text replaces the model.
    if (documento.contains(u"<nserieSAT>")) cfe.Clear();

    if (!Leitor.rExtrai(1, QStringLiteral("infCFe")).isEmpty()) {
        // Upper case comes first so that the prefix is found in any spelling: "CFe35" becomes
        // "CFE35" and then "35".
        cfe.infCFe.ID = Leitor.rAtributo(QStringLiteral("Id")).toUpper().remove(QStringLiteral("CFE"));
        // A version that cannot be parsed leaves the model's value in place. That value then
        // decides further down where observations are looked for and whether CEST is read.
        if (const auto v = Currency::parse(Leitor.rAtributo(QStringLiteral("versao")))) cfe.infCFe.versao = *v;
        if (const auto v = Currency::parse(Leitor.rAtributo(QStringLiteral("versaoDadosEnt"))))
            cfe.infCFe.versaoDadosEnt = *v;
        bool ok = false;
        const int sb = Leitor.rAtributo(QStringLiteral("versaoSB")).toInt(&ok);
        if (ok) cfe.infCFe.versaoSB = sb;
    }

    // The date, the time and the second table are read from the same ide group, so no other
    // extraction may come between these calls.
    if (lerGrupo(c, 1, "ide", cfe.ide, kIdeNumeros)) {
        Tide& ide = cfe.ide;
        ide.setDEmi(data(Leitor, "dEmi"));
        ide.setHEmi(hora(Leitor, "hEmi"));
        lerCampos(c, ide, kIdeAplicativo);
        bool ok = false;
        ide.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        // A missing or unknown environment code is taken as production.
        if (!ok) ide.tpAmb = TpcnTipoAmbiente::taProducao;
    }

    // The address is nested in emit, so it is looked for at level 2 and just when the issuer's
    // group was found.
    if (lerGrupo(c, 1, "emit", cfe.Emit, kEmit)) lerGrupo(c, 2, "enderEmit", cfe.Emit.EnderEmit, kEnderEmit);
    lerGrupo(c, 1, "dest", cfe.Dest, kDest);
    lerGrupo(c, 1, "entrega", cfe.Entrega, kEntrega);

    LerItens(aspas);
    // The reader still holds the text of the last item here. Without this line the total, payment
    // and signature groups would not be found.
    Leitor.Arquivo = documento;

    if (lerGrupo(c, 1, "total", cfe.Total, kTotal)) {
        lerGrupo(c, 2, "ICMSTot", cfe.Total.ICMSTot, kICMSTot);
        lerGrupo(c, 2, "ISSQNtot", cfe.Total.ISSQNtot, kISSQNtot);
        lerGrupo(c, 2, "DescAcrEntr", cfe.Total.DescAcrEntr, kDescAcr);
    }

    // The payments are added to the same collection that has just received the change.
    if (lerGrupo(c, 1, "pgto", cfe.Pagto, kPgto)) lerLista(c, 2, "MP", cfe.Pagto, kMP);

    // Up to layout 0.07 the observations sit in infAdic and count at both levels; from 0.08 they
    // sit in infCFe.
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        cfe.InfAdic.infCpl = c.texto("infCpl");
        // The last argument has each observation copied to the model's own list too, so callers
        // find them there whatever the layout.
        if (cfe.infCFe.versao <= kVersao007) lerObservacoes(Leitor, 2, "obsFisco", cfe.InfAdic.obsFisco, &cfe.obsFisco);
    }
    if (cfe.infCFe.versao >= kVersao008) lerObservacoes(Leitor, 1, "obsFisco", cfe.obsFisco);

    detalhe::lerAssinatura(Leitor, cfe.signature);
    // A normal return gives true, even when groups were absent. An item number that is no integer
    // is reported by an exception, not by this result.
    return true;
}

// Cuts the items out of the document one at a time and lets Leitor work on the text of one item,
// so extraction by level does not meet the groups of other items. On return Leitor still holds the
// last item's text, and the caller has to restore it.
void TCFeR::LerItens(QChar aspas)
{
    TCFe& cfe = *CFe;
    const Campos c {Leitor};
    const QString documento = Leitor.Arquivo;
    const qsizetype inicio = documento.indexOf(u"<det nItem=");
    const qsizetype fim = documento.indexOf(u"<total");
    // The search for items is limited to the text between the first det and the total group.
    // Without an item, or without a total after it, the stretch is empty and the loop does not
    // run.
    QString trecho = (inicio >= 0 && fim > inicio) ? documento.mid(inicio, fim - inicio) : QString();
    QString itemTexto = proximoItem(trecho);
    int indice = 0;
    const bool comCEST = cfe.infCFe.versao >= kVersao008;

    while (itemTexto.contains(u"<det nItem=")) {
        Leitor.Arquivo = QStringLiteral("Item ") + itemTexto;
        // The 7 covers nItem= and its opening quote. In <det nItem="12"> the name starts at 5, so
        // the number starts at 12, the closing quote is at 14, and two characters are taken.
        const qsizetype abre = itemTexto.indexOf(u"nItem=") + 7;
        const qsizetype fecha = itemTexto.indexOf(aspas, abre);
        // A missing closing quote or an empty number gives an empty text here, which paraInteiro
        // then refuses.
        const QString numeroTexto = fecha > abre ? itemTexto.mid(abre, fecha - abre) : QString();
        // The current item has to leave the stretch before the next search, or proximoItem would
        // find it again and the loop would not end.
        trecho.remove(trecho.indexOf(itemTexto), itemTexto.size());
        // From here on itemTexto is the next item. The current one lives on in Leitor.Arquivo, so
        // the rest of the loop must read through Leitor.
        itemTexto = proximoItem(trecho);
        const int numero = paraInteiro(numeroTexto);

        // The start tag is searched with its number and the document's own kind of quote, while
        // the end tag has no attribute and is therefore passed apart.
        Leitor.rExtrai(1, QString(QStringLiteral("det nItem=") + aspas + QString::number(numero) + aspas),
                       QStringLiteral("det"));
        cfe.Det.New();
        TDetCollectionItem& item = cfe.Det.Items(indice);
        item.nItem = numero;
        item.infAdProd = c.texto("infAdProd");

        // The nested groups are read after infAdProd because each extraction changes the current
        // group, and infAdProd is a direct child of det.
        if (lerGrupo(c, 2, "prod", item.Prod, kProd)) {
            TProd& p = item.Prod;
            if (comCEST) p.CEST = c.texto("CEST");
            lerCampos(c, p, kProdValores);
            // Fuel is the item sold by truncation.
            p.indRegra = c.texto("indRegra") == u"T" ? TpcnindRegra::irTruncamento : TpcnindRegra::irArredondamento;
            // The writer goes the opposite way and derives indRegra from this flag, so setting it
            // here lets an item that was read be written with the same rule.
            p.EhCombustivel = p.indRegra == TpcnindRegra::irTruncamento;
            for (int n = 1; !Leitor.rExtrai(3, QStringLiteral("obsFiscoDet"), {}, n).isEmpty(); ++n) {
                TobsFiscoDetCollectionItem& obs = p.obsFiscoDet.New();
                obs.xCampoDet = Leitor.rAtributo(QStringLiteral("xCampoDet"));
                obs.xTextoDet = c.texto("xTextoDet");
            }
        }

        if (lerGrupo(c, 2, "imposto", item.Imposto, kImposto)) {
            TImposto& imp = item.Imposto;
            bool ok = false;
            // Codes outside their tables read as no origin and no situation.
            if (lerGrupo(c, 3, "ICMS", imp.ICMS, kICMS)) {
                imp.ICMS.orig = StrToOrig(ok, c.texto("Orig"));
                // An unknown origin becomes the national one, whereas an unknown CST below becomes
                // the empty value.
                if (!ok) imp.ICMS.orig = TpcnOrigemMercadoria::oeNacional;
                imp.ICMS.CST = StrToCSTICMS(ok, c.texto("CST"));
                if (!ok) imp.ICMS.CST = TpcnCSTIcms::cstVazio;
                // Read as text first to tell a missing code from a given one. A given code is then
                // read as a number and turned back into text, which drops leading zeros before the
                // lookup.
                const QString csosn = c.texto("CSOSN");
                imp.ICMS.CSOSN = csosn.isEmpty() ? TpcnCSOSNIcms::csosnVazio
                                                 : StrToCSOSNIcms(ok, QString::number(c.inteiro("CSOSN")));
            }
            // Each tax group is looked for on its own. One that is absent leaves the new item's
            // values as they were.
            lerGrupo(c, 3, "PIS", imp.PIS, kPIS);
            lerGrupo(c, 3, "PISST", imp.PISST, kPISST);
            lerGrupo(c, 3, "COFINS", imp.COFINS, kCOFINS);
            lerGrupo(c, 3, "COFINSST", imp.COFINSST, kCOFINSST);
            // The incentive code is also taken as a number and turned back into text before it is
            // looked up.
            if (lerGrupo(c, 3, "ISSQN", imp.ISSQN, kISSQN))
                imp.ISSQN.indIncFisc = StrToindIncentivo(ok, QString::number(c.inteiro("indIncFisc")));
        }
        ++indice;
    }
}

} // namespace quorel::cfe
