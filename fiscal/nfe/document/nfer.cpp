/*
 * Turns the XML text in Leitor.Arquivo into a filled TNFe. LerXml resets the state, takes
 * identifier and version from the infNFe start tag, then runs the steps that read the groups; the
 * version is passed to some tables and picks the payment layout. A step selects a group in the
 * shared Leitor and lets a field table copy its elements into the model, so what is read depends
 * on the selection made just before. Level 1 starts from the document again, deeper levels search
 * inside the level above. Unknown codes reach Avisos only where a step hands that list to Campos.
 */
#include "fiscal/nfe/document/nfer.h"

#include "base/errors.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/nfe/document/nfe_campos.h"

#include <QSet>

namespace quorel {

using namespace leitura;
using namespace nfe_campos;

namespace {

// The version text as a number; both separators accepted; -1 when it is not one.
double versaoNumero(QString t)
{
    // "4.00" and "4,00" both give 4.0. Blank text, "abc" and also a literal "-1" give -1, which
    // LerXml treats as a missing version.
    t = t.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && !t.isEmpty() ? v : -1;
}

// The groups this part of the reader enters, and the few elements it reads by hand (the others,
// and the sub-groups whose places the tables mark, are its tables' rows: nfe_campos.h).
constexpr const char* kGrupos[] = {
    "nfeProc",
    "NFe",
    "infNFe",
    "protNFe",
    "infProt",
    "infNFeSupl",
    "ide",
    "NFref",
    "refNF",
    "refNFP",
    "refECF",
    "emit",
    "avulsa",
    "dest",
    "enderDest",
    "retirada",
    "entrega",
    "autXML",
    "total",
    "ICMSTot",
    "ISSQNtot",
    "retTrib",
    "transp",
    "cobr",
    "fat",
    "dup",
    "pag",
    "detPag",
    "infIntermed",
    "infAdic",
    "exporta",
    "compra",
    "cana",
    "infRespTec",
    "mod",
};

} // namespace

void TNFeR::NomesGerais(QSet<QString>& nomes)
{
    for (const char* g : kGrupos)
        nomes.insert(QString::fromLatin1(g));
    nomesDasTabelas(nomes, kIde, kNFref, kRefNF, kRefNFP, kRefECF, kEmit, kEndereco<TenderEmit>, kAvulsa, kDest, kLocal, kICMSTot, kISSQNtot, kRetTrib, kTransp, kTransporta, kRetTransp, kVeiculo, kVol, kLacre, kFat, kDup, kPag, kTroco, kCartao, kInfAdic, kObs, kProcRef, kIntermed, kExporta, kCompra, kCana, kForDia, kDeduc, kRespTec, kSupl, kProtocolo);
}

// The reader keeps a reference, not a copy: the TNFe must outlive it, and LerXml overwrites
// whatever the model held.
TNFeR::TNFeR(TNFe& nfe)
    : NFe(nfe)
{
}

// When a step throws, the model stays partly filled: the reset has already happened and the groups
// read so far remain.
bool TNFeR::LerXml()
{
    // Nothing of a previous document may survive into this one.
    NFe = TNFe();
    Avisos.clear();
    m_contexto.clear();
    m_versao = 2.0;

    Leitor.Grupo = Leitor.Arquivo;

    // infNFe's start tag holds the identifier and the version.
    {
        const qsizetype p = Leitor.Arquivo.indexOf(QLatin1StringView("<infNFe"));
        const qsizetype f = p < 0 ? -1 : Leitor.Arquivo.indexOf(u'>', p);
        TLeitor inicio;
        // A separate TLeitor holding just this tag keeps the search away from the Id of other
        // elements and leaves Leitor's selection alone. Without infNFe the group is empty, so the
        // Id check below throws.
        inicio.Grupo = p < 0 ? QString() : Leitor.Arquivo.mid(p, f < 0 ? -1 : f - p + 1);
        const QString id = inicio.rAtributo(QStringLiteral("Id="));
        if (!temDigito(id)) throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
        NFe.infNFe.ID = id;
        const double versao = versaoNumero(inicio.rAtributo(QStringLiteral("versao=")));
        if (versao == -1) throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
        NFe.infNFe.setVersao(versao);
        // The model keeps the number as written while the gates need a usable one: "0.00" stores 0
        // but reads the document as 2.00.
        m_versao = versao > 0 ? versao : 2.0;
    }

    LerIde();
    LerEmit();
    LerAvulsa();
    LerDest();
    LerLocais();
    LerautXML();
    LerDet();
    LerTotal();
    LerTransp();
    LerCobr();
    LerPag();
    LerInfAdic();
    LerOutrosGrupos();
    LerAssinatura();
    LerProtocolo();
    // Runs last so that its lines follow the unknown-code warnings of the whole pass.
    ListarNaoLidos();
    return true;
}

void TNFeR::LerIde()
{
    if (Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerCampos(c, NFe.Ide, kIde, m_versao);
    // Once ide has been read cNF is never 0: a value such as 00000000 becomes -2.
    if (NFe.Ide.cNF == 0) NFe.Ide.cNF = -2;
    LerNFref();
}

void TNFeR::LerNFref()
{
    // Selecting ide again makes the level 2 search for NFref start from it, whatever group the
    // table read left selected.
    Leitor.rExtrai(1, QStringLiteral("ide"));
    const Campos c {Leitor, &Avisos, &m_contexto};
    NFe.Ide.NFref.Clear();
    lerLista(c, 2, "NFref", NFe.Ide.NFref, kNFref, m_versao, [&](TNFrefCollectionItem& r) {
        // Presence is judged by content, so an empty refNF element counts as absent.
        const bool ehNF = !c.bruto(u"refNF").trimmed().isEmpty();
        const bool ehNFP = !c.bruto(u"refNFP").trimmed().isEmpty();
        if (ehNF) lerCampos(c, r.RefNF, kRefNF);
        if (ehNFP) {
            lerCampos(c, r.RefNFP, kRefNFP);
            // Goes through an integer, so "04" is stored as "4", replacing whatever the table put
            // there.
            r.RefNFP.modelo = QString::number(c.inteiro(u"mod"));
        }
        // The model of a referenced NF or producer's NF is no receipt-printer model: only a
        // referenced receipt is checked against that table.
        const QString modECF = c.texto(u"mod");
        if (ehNF || ehNFP) {
            bool ok = false;
            // The codec is called directly and ok is ignored, so an unknown model gives the
            // fallback value without a line in Avisos.
            r.RefECF.modelo = StrToECFModRef(ok, modECF);
        } else {
            // The last argument is false when there is no mod, as in a reference by access key, so
            // that case adds no warning.
            r.RefECF.modelo = c.converter(StrToECFModRef, u"NFref/refECF/mod", modECF, !modECF.trimmed().isEmpty());
        }
        lerCampos(c, r.RefECF, kRefECF);
    });
}

// Reads the currently selected group, so the caller must select the address element first. Each
// country default is applied on its own, only when that field came out 0 or empty.
void TNFeR::LerEndereco(TenderEmit& e)
{
    lerCampos(Campos {Leitor}, e, kEndereco<TenderEmit>);
    if (e.cPais == 0) e.cPais = 1058;
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
}

void TNFeR::LerEmit()
{
    if (Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) return;
    lerCampos(Campos {Leitor, &Avisos, &m_contexto}, NFe.Emit, kEmit);
    Leitor.rExtrai(1, QStringLiteral("emit"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) LerEndereco(NFe.Emit.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    lerGrupo(Campos {Leitor}, 1, "avulsa", NFe.Avulsa, kAvulsa);
}

void TNFeR::LerDest()
{
    if (!lerGrupo(Campos {Leitor, &Avisos, &m_contexto}, 1, "dest", NFe.Dest, kDest, m_versao)) {
        // A document without dest, common in an NFC-e, has no indicator to read, so the buyer is
        // set as a non-contributor instead of keeping the enum's initial value.
        NFe.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
        return;
    }
    Leitor.rExtrai(1, QStringLiteral("dest"));
    if (!Leitor.rExtrai(2, QStringLiteral("enderDest")).isEmpty()) LerEndereco(NFe.Dest.EnderDest);
}

void TNFeR::LerLocais()
{
    const Campos c {Leitor};
    // The address fields sit directly in retirada and entrega, with no element of their own, so a
    // second table reads the group that lerGrupo has just selected.
    if (lerGrupo(c, 1, "retirada", NFe.Retirada, kLocal)) lerCampos(c, NFe.Retirada, kEndereco<TLocal>);
    if (lerGrupo(c, 1, "entrega", NFe.Entrega, kLocal)) lerCampos(c, NFe.Entrega, kEndereco<TLocal>);
}

void TNFeR::LerautXML()
{
    NFe.autXML.Clear();
    lerLista(Campos {Leitor}, 1, "autXML", NFe.autXML, kAutXML);
}

void TNFeR::LerTotal()
{
    if (Leitor.rExtrai(1, QStringLiteral("total")).isEmpty()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerGrupo(c, 2, "ICMSTot", NFe.Total.ICMSTot, kICMSTot);
    lerGrupo(c, 2, "ISSQNtot", NFe.Total.ISSQNtot, kISSQNtot, m_versao);
    lerGrupo(c, 2, "retTrib", NFe.Total.retTrib, kRetTrib);
}

void TNFeR::LerTransp()
{
    if (Leitor.rExtrai(1, QStringLiteral("transp")).isEmpty()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    TTransp& t = NFe.Transp;
    lerCampos(c, t, kTransp);
    lerGrupo(c, 2, "transporta", t.Transporta, kTransporta);
    // Once retTransp is present its municipality is mandatory: blank or non-numeric text such as
    // "12a" throws and ends the whole pass.
    if (lerGrupo(c, 2, "retTransp", t.retTransp, kRetTransp))
        t.retTransp.cMunFG = Campos::inteiroEstrito(c.texto(u"cMunFG"), u"retTransp/cMunFG");
    lerGrupo(c, 2, "veicTransp", t.veicTransp, kVeiculo);
    t.Reboque.Clear();
    lerLista(c, 2, "reboque", t.Reboque, kVeiculo);
    t.Vol.Clear();
    // The 0 only fills the version argument so the callback can follow. The callback runs for each
    // vol while it is the level 2 group, which keeps the seals at level 3 with their own volume.
    lerLista(c, 2, "vol", t.Vol, kVol, 0, [&](TVolCollectionItem& v) { lerLista(c, 3, "lacres", v.Lacres, kLacre); });
}

void TNFeR::LerCobr()
{
    if (Leitor.rExtrai(1, QStringLiteral("cobr")).isEmpty()) return;
    const Campos c {Leitor};
    // cobr only decides whether to look: fat and dup are then sought by name at level 1, not
    // inside the extracted cobr.
    lerGrupo(c, 1, "fat", NFe.Cobr.Fat, kFat);
    NFe.Cobr.Dup.Clear();
    lerLista(c, 1, "dup", NFe.Cobr.Dup, kDup);
}

void TNFeR::LerPag()
{
    // Below 3.00 nothing is read. In 3.10 pag itself repeats, so two pag elements give two
    // entries; from 4.00 one pag carries the change and wraps the detPag elements, which become
    // the entries.
    if (!desde300()) return;
    const Campos c {Leitor, &Avisos, &m_contexto};
    NFe.pag.Clear();
    const char* elemento = "pag";
    if (desde400()) {
        if (!Leitor.rExtrai(1, QStringLiteral("pag")).isEmpty()) lerCampos(c, NFe.pag, kTroco);
        elemento = "detPag";
    }
    // The card fields belong to the payment entry itself, so the card table fills p directly.
    lerLista(c, 1, elemento, NFe.pag, kPag, 0, [&](TpagCollectionItem& p) { lerGrupo(c, 2, "card", p, kCartao); });
}

void TNFeR::LerInfAdic()
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    TInfAdic& a = NFe.InfAdic;
    if (!lerGrupo(c, 1, "infAdic", a, kInfAdic)) return;
    a.obsCont.Clear();
    lerLista(c, 2, "obsCont", a.obsCont, kObs);
    a.obsFisco.Clear();
    lerLista(c, 2, "obsFisco", a.obsFisco, kObs);
    a.procRef.Clear();
    lerLista(c, 2, "procRef", a.procRef, kProcRef);
}

void TNFeR::LerOutrosGrupos()
{
    const Campos c {Leitor};
    lerGrupo(c, 1, "infIntermed", NFe.infIntermed, kIntermed);
    lerGrupo(c, 1, "exporta", NFe.exporta, kExporta);
    lerGrupo(c, 1, "compra", NFe.compra, kCompra);
    if (lerGrupo(c, 1, "cana", NFe.cana, kCana)) {
        TCana& k = NFe.cana;
        k.fordia.Clear();
        lerLista(c, 2, "forDia", k.fordia, kForDia);
        // Selects the whole cana again so that the deduc search does not depend on what the forDia
        // pass left selected.
        Leitor.rExtrai(1, QStringLiteral("cana"));
        k.deduc.Clear();
        lerLista(c, 2, "deduc", k.deduc, kDeduc);
    }
    lerGrupo(c, 1, "infRespTec", NFe.infRespTec, kRespTec);
}

void TNFeR::LerAssinatura()
{
    // Only the document's own signature: the protocol that follows in an nfeProc is unsigned,
    // but a reply may carry more signatures after it.
    Leitor.Grupo = Leitor.Arquivo;
    const Campos c {Leitor};
    // An unsigned document falls back to the full text, since the failed extraction may not leave
    // a usable group for the reads below.
    if (Leitor.rExtrai(1, QStringLiteral("Signature")).isEmpty()) Leitor.Grupo = Leitor.Arquivo;
    NFe.signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
    lerCampos(c, NFe.signature, kAssinatura);
    // infNFeSupl lies outside infNFe and Signature; level 1 finds it despite the current
    // selection. The QR code is usually wrapped in CDATA, hence the extra pass over its text.
    if (lerGrupo(c, 1, "infNFeSupl", NFe.infNFeSupl, kSupl)) NFe.infNFeSupl.qrCode = semCDATA(NFe.infNFeSupl.qrCode);
}

void TNFeR::LerProtocolo()
{
    if (Leitor.rExtrai(1, QStringLiteral("protNFe")).isEmpty()) return;
    TProcNFe& p = NFe.procNFe;
    {
        const qsizetype i = Leitor.Grupo.indexOf(QLatin1StringView("<infProt"));
        const qsizetype f = i < 0 ? -1 : Leitor.Grupo.indexOf(u'>', i);
        TLeitor inicio;
        // Copies the start tag with its closing bracket: from 10 to 40 that is 31 characters.
        // Unlike the document's Id, a missing one here is accepted. Leitor stays on protNFe, which
        // the table read below needs.
        inicio.Grupo = f < 0 ? QString() : Leitor.Grupo.mid(i, f - i + 1);
        p.IdProt = inicio.rAtributo(QStringLiteral("Id="));
    }
    lerCampos(Campos {Leitor, &Avisos, &m_contexto}, p, kProtocolo);
}

} // namespace quorel
