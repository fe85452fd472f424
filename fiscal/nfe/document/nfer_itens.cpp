// The item stage of the NF-e reader: products, their specific groups and the item taxes.
#include "fiscal/nfe/document/nfe_campos.h"
#include "fiscal/nfe/document/nfe_campos_itens.h"
#include "fiscal/nfe/document/nfer.h"

namespace quorel {

using namespace nfe_campos;

namespace {

// The item stage reads each item as a document of its own: the reader of the whole document is
// set aside meanwhile, and put back when the stage ends, error or not, with what it had indexed
// of the document.
struct LeitorDosItens {
    TLeitor& l;
    TLeitor documento;
    explicit LeitorDosItens(TLeitor& leitor)
        : l(leitor)
        , documento(std::move(leitor))
    {
        l = TLeitor();
        l.FloatIsIntString = documento.FloatIsIntString;
    }
    ~LeitorDosItens() { l = std::move(documento); }
    LeitorDosItens(const LeitorDosItens&) = delete;
    LeitorDosItens& operator=(const LeitorDosItens&) = delete;
};

// Whether the group holds the element with no content at all ("<cEAN></cEAN>" or "<cEAN/>").
bool presenteVazio(const QString& grupo, QStringView tag)
{
    const QString t = tag.toString();
    return grupo.contains(QString(u'<' + t + QStringLiteral("></") + t + u'>'))
        || grupo.contains(QString(u'<' + t + QStringLiteral("/>")));
}

// The position of the tag (a text starting with '<') in t from de, -1 when absent: a scan for
// '<' with the rest compared in place, cheaper at the items' sizes than the library's search.
qsizetype procurarTag(QStringView t, QStringView tag, qsizetype de)
{
    const char16_t* p = t.utf16();
    const char16_t* q = tag.utf16();
    const qsizetype m = tag.size();
    for (qsizetype i = de, fim = t.size() - m; i <= fim; ++i) {
        if (p[i] != u'<') continue;
        qsizetype k = 1;
        while (k < m && p[i + k] == q[k])
            ++k;
        if (k == m) return i;
    }
    return -1;
}

} // namespace

void TNFeR::LerDet()
{
    // The tag reader finds an element by its first closing tag, so each item is cut out as a
    // text of its own and read as a small document: searches never scan the other items, and an
    // item is found whatever its nItem and position.
    NFe.Det.Clear();
    const QString& doc = Leitor.Arquivo;
    const qsizetype inicio = doc.indexOf(QLatin1StringView("<det nItem="));
    const qsizetype total = doc.indexOf(QLatin1StringView("<total"));
    if (inicio < 0 || total < 0 || total < inicio) return;
    QString itens = doc.mid(inicio, total - inicio);
    if (itens.contains(QLatin1StringView("\r\n"))) itens.remove(QLatin1StringView("\r\n"));
    LeitorDosItens leitor {Leitor};

    static constexpr QStringView kAbre(u"<det nItem=");
    static constexpr QStringView kFecha(u"</det>");
    qsizetype de = 0;
    while (true) {
        const qsizetype a = procurarTag(itens, kAbre, de);
        if (a < 0) break;
        const qsizetype f = procurarTag(itens, kFecha, a);
        if (f < 0) break;
        const QString item = itens.mid(a, f + kFecha.size() - a);
        de = f + kFecha.size();

        Leitor.Arquivo = item;
        Leitor.Grupo = item;
        const int nItem = Campos::inteiroEstrito(Leitor.rAtributo(QStringLiteral("nItem=")), u"det/nItem");
        if (Leitor.rExtrai(1, QStringLiteral("det")).isEmpty()) Leitor.Grupo = item;
        TDetCollectionItem& d = NFe.Det.New();
        d.Prod.nItem = nItem;
        m_contexto = QStringLiteral("item ") + QString::number(nItem);
        LerItem(d);
        m_contexto.clear();
    }
}

void TNFeR::LerItem(TDetCollectionItem& d)
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerCampos(c, d, kDet);
    LerProd(d.Prod);
    LerImposto(d);

    if (lerGrupo(c, 2, "impostoDevol", d, kImpostoDevol)) lerGrupo(c, 3, "IPI", d, kIPIDevol);
    if (!Leitor.rExtrai(2, QStringLiteral("obsItem")).isEmpty())
        lerGrupos(c, 3, 0, SubGrupo {"obsCont", d.obsCont, kObs}, SubGrupo {"obsFisco", d.obsFisco, kObs});
}

void TNFeR::LerProd(TProd& p)
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    if (Leitor.rExtrai(2, QStringLiteral("prod")).isEmpty()) return;
    lerCampos(c, p, kProd, m_versao);
    p.cEANVazio = p.cEAN.isEmpty() && presenteVazio(Leitor.Grupo, u"cEAN");
    p.cEANTribVazio = p.cEANTrib.isEmpty() && presenteVazio(Leitor.Grupo, u"cEANTrib");
    {
        // Read as a number, so that "1.00" is the code 1.
        const QString bruto = c.bruto(u"indTot");
        const QString codigo = QString::number(static_cast<int>(c.decimal(u"indTot", tcDe2)));
        p.IndTot = c.converter(StrToindTot, u"indTot", codigo, !bruto.trimmed().isEmpty());
    }

    p.NVE.Clear();
    lerLista(c, 3, "NVE", p.NVE, kNVE);
    p.DI.Clear();
    lerLista(c, 3, "DI", p.DI, kDI, 0, [&](TDICollectionItem& di) { lerLista(c, 4, "adi", di.adi, kAdi); });
    p.detExport.Clear();
    lerLista(c, 3, "detExport", p.detExport, kDetExport, 0,
             [&](TdetExportCollectionItem& e) { lerGrupo(c, 4, "exportInd", e, kExportInd); });
    p.rastro.Clear();
    lerLista(c, 3, "rastro", p.rastro, kRastro);
    lerGrupo(c, 3, "veicProd", p.veicProd, kVeicProd, m_versao);
    p.med.Clear();
    lerLista(c, 3, "med", p.med, kMed);
    p.arma.Clear();
    lerLista(c, 3, "arma", p.arma, kArma);
    if (!Leitor.rExtrai(3, QStringLiteral("comb")).isEmpty()) LerComb(p.comb);
}

void TNFeR::LerComb(TComb& k)
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    lerCampos(c, k, kComb);
    k.ICMSCons.UFcons = k.UFcons;
    k.origComb.Clear();
    lerLista(c, 4, "origComb", k.origComb, kOrigComb);
    lerGrupos(c, 4, 0, SubGrupo {"CIDE", k.CIDE, kCIDE}, SubGrupo {"encerrante", k.encerrante, kEncerrante},
              SubGrupo {"ICMSComb", k.ICMS, kICMSComb}, SubGrupo {"ICMSInter", k.ICMSInter, kICMSInter},
              SubGrupo {"ICMSCons", k.ICMSCons, kICMSCons});
}

void TNFeR::LerImposto(TDetCollectionItem& d)
{
    const Campos c {Leitor, &Avisos, &m_contexto};
    TImposto& im = d.Imposto;
    if (Leitor.rExtrai(2, QStringLiteral("imposto")).isEmpty()) return;
    lerCampos(c, im, kImposto);

    if (!Leitor.rExtrai(3, QStringLiteral("ICMS")).isEmpty()) LerICMS(im.ICMS);
    lerGrupo(c, 3, "ICMSUFDest", im.ICMSUFDest, kICMSUFDest);
    if (lerGrupo(c, 3, "IPI", im.IPI, kIPI)) {
        TIPI& ipi = im.IPI;
        ipi.CST = NFe.Ide.tpNF == TpcnTipoNFe::tnEntrada ? TpcnCstIpi::ipi53 : TpcnCstIpi::ipi03;
        lerGrupo(c, 3, "IPITrib", ipi, kIPITrib);
        lerGrupo(c, 3, "IPINT", ipi, kIPINT);
    }
    lerGrupos(c, 3, 0, SubGrupo {"II", im.II, kII}, SubGrupo {"PIS", im.PIS, kPIS}, SubGrupo {"PISST", im.PISST, kPISST},
              SubGrupo {"COFINS", im.COFINS, kCOFINS}, SubGrupo {"COFINSST", im.COFINSST, kCOFINSST},
              SubGrupo {"ISSQN", im.ISSQN, kISSQN});
}

void TNFeR::LerICMS(TICMS& icms)
{
    // The variant element (one per CST or CSOSN) is not selected by name: each field comes from
    // whichever variant is present.
    lerCampos(Campos {Leitor, &Avisos, &m_contexto}, icms, kICMS);

    // Two variants share their written CST with an ordinary one and are told apart by element.
    if (!Leitor.rExtrai(4, QStringLiteral("ICMSPart")).isEmpty()) {
        if (icms.CST == TpcnCSTIcms::cst10)
            icms.CST = TpcnCSTIcms::cstPart10;
        else if (icms.CST == TpcnCSTIcms::cst90)
            icms.CST = TpcnCSTIcms::cstPart90;
    } else if (!Leitor.rExtrai(4, QStringLiteral("ICMSST")).isEmpty()) {
        if (icms.CST == TpcnCSTIcms::cst41)
            icms.CST = TpcnCSTIcms::cstRep41;
        else if (icms.CST == TpcnCSTIcms::cst60)
            icms.CST = TpcnCSTIcms::cstRep60;
    }
}

// The groups the item part enters, the variants it reads through (their fields are the item
// tables' rows) and the elements it reads by hand; the product's groups are the places its table
// marks.
void TNFeR::NomesItens(QSet<QString>& nomes)
{
    static const char* const grupos[] = {
        "det",
        "prod",
        "adi",
        "exportInd",
        "obsItem",
        "xCampo",
        "impostoDevol",
        "imposto",
        "ICMS",
        "ICMS00",
        "ICMS02",
        "ICMS10",
        "ICMS15",
        "ICMS20",
        "ICMS30",
        "ICMS40",
        "ICMS51",
        "ICMS53",
        "ICMS60",
        "ICMS61",
        "ICMS70",
        "ICMS90",
        "ICMSPart",
        "ICMSST",
        "ICMSSN101",
        "ICMSSN102",
        "ICMSSN201",
        "ICMSSN202",
        "ICMSSN500",
        "ICMSSN900",
        // written from the operation's own values, never stored
        "vICMSMonoOp",
        "ICMSUFDest",
        "IPI",
        "II",
        "PIS",
        "PISAliq",
        "PISQtde",
        "PISNT",
        "PISOutr",
        "PISST",
        "COFINS",
        "COFINSAliq",
        "COFINSQtde",
        "COFINSNT",
        "COFINSOutr",
        "COFINSST",
        "ISSQN",
    };
    for (const char* g : grupos)
        nomes.insert(QString::fromLatin1(g));
    nomesDasTabelas(nomes, kProd, kNVE, kDI, kAdi, kDetExport, kExportInd, kRastro, kVeicProd, kMed, kArma, kComb, kOrigComb, kCIDE, kEncerrante, kICMSComb, kICMSInter, kICMSCons, kObs, kICMSUFDest, kIPI, kIPITrib, kIPINT, kII, kPIS, kPISST, kCOFINS, kCOFINSST, kISSQN, kICMS, kImpostoDevol, kIPIDevol, kDet, kImposto);
}

} // namespace quorel
