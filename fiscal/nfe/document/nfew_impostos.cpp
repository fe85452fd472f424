// NF-e writer: the item taxes other than ICMS, the returned-goods share and item observations.
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfe_campos.h"
#include "fiscal/nfe/document/nfe_campos_itens.h"
#include "fiscal/nfe/document/nfew_comum.h"
#include "fiscal/nfe/document/procnfe.h"

namespace quorel {

using namespace nfew_detalhe;
using leitura::Campo;
using leitura::escreverCampos;
using leitura::FormaTaxa;

// Relies on the earlier steps in order: the model gate, the blank test, then the default cEnq. The
// item is taken by non-const reference because that default is stored in the model, so anything
// reading the item after the write sees "999" too.
void TNFeW::GerarDetImpostoIPI(int i)
{
    // IPI belongs to model 55 alone here; for an NFC-e the item is left as it is, its empty cEnq
    // included.
    if (!modelo55()) return;
    TIPI& ipi = NFe.Det[i].Imposto.IPI;
    using enum TpcnCstIpi;
    // These four codes lead to IPITrib and every other code to IPINT, so an item gets one nested
    // group or the other, never both.
    const bool tributado = ipi.CST == ipi00 || ipi.CST == ipi49 || ipi.CST == ipi50 || ipi.CST == ipi99;
    if (!tributado && !Opcoes.GerarTagIPIparaNaoTributado()) return;
    const Currency zero;
    // Never filled in: nothing to write.
    if (ipi.cEnq.isEmpty() && ipi.CST == ipi00 && ipi.vBC == zero && ipi.qUnid == zero && ipi.vUnid == zero
        && ipi.pIPI == zero && ipi.vIPI == zero)
        return;

    // Must stay below the blank test: filled in earlier, cEnq would never be empty there and an
    // untouched item would get an IPI group. An untaxed code with an empty cEnq passes that test,
    // since only ipi00 counts as blank, and is written with 999.
    if (ipi.cEnq.isEmpty()) ipi.cEnq = QStringLiteral("999");
    TGerador& g = Gerador;
    g.wGrupo(u"IPI", u"O01");
    // The nested group is written from inside the table walk, when its own tag comes up, so the
    // table's row order decides where it lands among the other IPI elements.
    escreverCampos(g, ipi, nfe_campos::kIPI, versao(), [&](QLatin1StringView tag) {
        if (tributado && tag == QLatin1StringView("IPITrib")) {
            // The alert does not stop the writing: the group follows with whatever its table
            // selects, and the broken rule shows up in the alert list.
            if (ipi.vBC + ipi.pIPI > zero && nfe_campos::conferencias::porUnidadeIPI(ipi))
                g.wAlerta(u"O07", u"IPITrib", u"IPI Tributável",
                          u"As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
            leitura::escreverGrupo(g, ipi, u"IPITrib", u"/IPITrib", u"O07", nfe_campos::kIPITrib, 0,
                                   FormaTaxa {tipoTaxa(), maxTaxa()});
        } else if (!tributado && tag == QLatin1StringView("IPINT")) {
            leitura::escreverGrupo(g, ipi, u"IPINT", u"/IPINT", u"O08", nfe_campos::kIPINT);
        }
    });
    g.wGrupo(u"/IPI");
}

// Any value above zero brings the group in, and so does a CFOP starting with 3 (entries from
// abroad) even when all values are zero. With everything at zero, "3102" still gets a II group
// while "5102" gets none.
void TNFeW::GerarDetImpostoII(int i)
{
    const TII& ii = NFe.Det[i].Imposto.II;
    const Currency zero;
    const bool valores = ii.vBc > zero || ii.vDespAdu > zero || ii.vII > zero || ii.vIOF > zero;
    if (!valores && !NFe.Det[i].Prod.CFOP.trimmed().startsWith(u'3')) return;
    leitura::escreverGrupo(Gerador, ii, u"II", u"/II", u"P01", nfe_campos::kII);
}

namespace {

// The groups of PIS or COFINS: the tax's and those of its forms.
struct Contribuicao {
    // The initialisers below are positional: for each group a start tag, an id and an end tag. All
    // of these labels share one type, so a swapped pair would still compile and produce a
    // mismatched element.
    Rotulo grupo, idGrupo, fimGrupo;
    Rotulo aliq, idAliq, fimAliq, qtde, idQtde, fimQtde, nt, idNT, fimNT, outr, idOutr, fimOutr;
    QStringView alerta;
};

const Contribuicao kGruposPIS {u"PIS", u"Q01", u"/PIS", u"PISAliq", u"Q02", u"/PISAliq", u"PISQtde", u"Q03", u"/PISQtde",
                               u"PISNT", u"Q04", u"/PISNT", u"PISOutr", u"Q05", u"/PISOutr",
                               u"As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
const Contribuicao kGruposCOFINS {
    u"COFINS", u"S01", u"/COFINS", u"COFINSAliq", u"S02", u"/COFINSAliq", u"COFINSQtde", u"S03", u"/COFINSQtde",
    u"COFINSNT", u"S04", u"/COFINSNT", u"COFINSOutr", u"S05", u"/COFINSOutr",
    u"As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

// One algorithm for PIS and COFINS over their own groups and tables (the table chooses the form's
// elements by the code and the values).
template <typename G, std::size_t N>
void gerarContribuicao(TGerador& g, const Contribuicao& c, int modelo, const G& imposto, Currency vBC, Currency p,
                       Currency valor, const Campo<G> (&tabela)[N], FormaTaxa taxa)
{
    using nfe_campos::conferencias::FaixaCST;
    const Currency zero;
    // The underlying value of the enumerator, not the digits of the code. The ranges tested below
    // depend on that numbering, so inserting or reordering enumerators would shift which codes may
    // be skipped.
    const int ordinalCST = static_cast<int>(imposto.CST);
    // An NFC-e item with nothing to say for a taxed or zero-rate code is left out.
    const bool tudoZero = vBC == zero && p == zero && valor == zero && imposto.qBCProd == zero && imposto.vAliqProd == zero;
    // With all values at zero in an NFC-e, values 0 to 2 and 10 to 31 are skipped, while 3 to 9
    // and those above 31 still get their group. Model 55 never skips.
    const bool pulavel = ordinalCST <= 2 || (ordinalCST >= 10 && ordinalCST <= 31);
    if (modelo == 65 && tudoZero && pulavel) return;

    const FaixaCST f = nfe_campos::conferencias::faixa(ordinalCST);
    g.wGrupo(c.grupo, c.idGrupo);
    // One filled field on each side is enough: vBC 100 with no rate and qBCProd 5 with no unit
    // value gives 100 > 0 and 5 > 0, hence the alert. The other forms are not tested for this mix.
    if (f == FaixaCST::Outr && vBC + p > zero && imposto.qBCProd + imposto.vAliqProd > zero)
        g.wAlerta(c.idOutr, c.outr, u"Grupo PIS outras operações", c.alerta);
    switch (f) {
    case FaixaCST::Aliq: g.wGrupo(c.aliq, c.idAliq); break;
    case FaixaCST::Qtde: g.wGrupo(c.qtde, c.idQtde); break;
    case FaixaCST::NT: g.wGrupo(c.nt, c.idNT); break;
    case FaixaCST::Outr: g.wGrupo(c.outr, c.idOutr); break;
    }
    escreverCampos(g, imposto, tabela, 0, nullptr, taxa);
    // Indexed by the value of f, so the order here must follow the declaration of FaixaCST;
    // otherwise a group would be closed with another form's end tag.
    const Rotulo fim[] = {c.fimAliq, c.fimQtde, c.fimNT, c.fimOutr};
    g.wGrupo(fim[static_cast<int>(f)]);
    g.wGrupo(c.fimGrupo);
}

} // namespace

void TNFeW::GerarDetImpostoPIS(int i)
{
    const TPIS& p = NFe.Det[i].Imposto.PIS;
    // The base, rate and value are passed apart because their member names differ between the two
    // taxes; the shared algorithm reads only the equally named qBCProd, vAliqProd and CST from the
    // object itself.
    gerarContribuicao(Gerador, kGruposPIS, NFe.Ide.modelo, p, p.vBC, p.pPIS, p.vPIS, nfe_campos::kPIS,
                      FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetImpostoCOFINS(int i)
{
    const TCOFINS& c = NFe.Det[i].Imposto.COFINS;
    gerarContribuicao(Gerador, kGruposCOFINS, NFe.Ide.modelo, c, c.vBC, c.pCOFINS, c.vCOFINS, nfe_campos::kCOFINS,
                      FormaTaxa {tipoTaxa(), maxTaxa()});
}

namespace {

// PIS and COFINS under tax substitution: the group once for a rate on a base and once for a value
// per unit, each when present (both together is an error, reported and written). Its table writes
// the base and rate when they are present, the quantity and value per unit otherwise: the second
// group is written from a copy without the base and rate. Nothing when it has no value at all.
template <typename G>
struct Substituicao {
    // Pointers to members, since the two types spell these fields differently (vBc and vBC, pPis
    // and pCOFINS). The quantity and the value per unit have the same name in both and are read
    // directly.
    Currency G::*base;
    Currency G::*aliquota;
    Currency G::*valor;
    bool (*percentual)(const G&);
    Rotulo grupo, fim, id, descricao;
    QStringView alerta;
};

const Substituicao<TPISST> kSubstituicaoPIS {
    &TPISST::vBc, &TPISST::pPis, &TPISST::vPIS, nfe_campos::conferencias::percentualPISST, u"PISST", u"/PISST", u"R01",
    u"Grupo PIS outras operações",
    u"As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};
const Substituicao<TCOFINSST> kSubstituicaoCOFINS {
    &TCOFINSST::vBC, &TCOFINSST::pCOFINS, &TCOFINSST::vCOFINS, nfe_campos::conferencias::percentualCOFINSST, u"COFINSST",
    u"/COFINSST", u"T01", u"Grupo de COFINS Substituição Tributária",
    u"As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"};

template <typename G, std::size_t N>
void gerarSubstituicao(TGerador& g, const G& st, const Substituicao<G>& s, const Campo<G> (&tabela)[N], double versao,
                       FormaTaxa taxa)
{
    const Currency zero;
    // The member access in s.base binds before the pointer-to-member operator, so st.*s.base reads
    // the field of st that s.base points to.
    if (!(st.*s.base > zero || st.*s.aliquota > zero || st.qBCProd > zero || st.vAliqProd > zero || st.*s.valor > zero))
        return;
    const bool percentual = s.percentual(st);
    const bool unidade = st.qBCProd + st.vAliqProd > zero;
    // Reported once, before either group. With base 100, rate 2, quantity 5 and unit value 0.30,
    // the alert is raised, then one group is written from st and a second from the copy below.
    if (percentual && unidade) g.wAlerta(s.id, s.grupo, s.descricao, s.alerta);
    if (percentual) {
        g.wGrupo(s.grupo, s.id);
        escreverCampos(g, st, tabela, versao, nullptr, taxa);
        g.wGrupo(s.fim);
    }
    if (unidade) {
        // The copy keeps the model intact: st is the item's own data, and clearing its base and
        // rate in place would lose them for any later use.
        G porUnidade = st;
        porUnidade.*s.base = porUnidade.*s.aliquota = zero;
        g.wGrupo(s.grupo, s.id);
        escreverCampos(g, porUnidade, tabela, versao, nullptr, taxa);
        g.wGrupo(s.fim);
    }
}

} // namespace

void TNFeW::GerarDetImpostoPISST(int i)
{
    gerarSubstituicao(Gerador, NFe.Det[i].Imposto.PISST, kSubstituicaoPIS, nfe_campos::kPISST, versao(),
                      FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetImpostoCOFINSST(int i)
{
    gerarSubstituicao(Gerador, NFe.Det[i].Imposto.COFINSST, kSubstituicaoCOFINS, nfe_campos::kCOFINSST, versao(),
                      FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetImpostoISSQN(int i)
{
    const TISSQN& s = NFe.Det[i].Imposto.ISSQN;
    const Currency zero;
    // The municipality code or the service list code alone is enough to bring the group in, even
    // with every amount at zero.
    if (!(s.vBC > zero || s.vAliq > zero || s.vISSQN > zero || s.cMunFG > 0 || !s.cListServ.isEmpty())) return;
    TGerador& g = Gerador;
    g.wGrupo(u"ISSQN", u"U01");
    escreverCampos(
        g, s, nfe_campos::kISSQN, versao(),
        [&](QLatin1StringView) {
        // The list item, once written, when the options ask for it: from 3.10 written "dd.dd",
        // its four digits are tested.
        if (!Opcoes.ValidarListaServicos() || s.cListServ.isEmpty()) return;
        const QString codigo = v() < 310 ? s.cListServ : s.cListServ.left(2) + s.cListServ.mid(3, 2);
        bool ok = false;
        const int n = codigo.toInt(&ok);
        if (!ValidarCListServ(ok ? n : 0))
            g.wAlerta(u"U06", u"cListServ", u"Lista Prestação de Serviços", kInvalido);
        },
        FormaTaxa {tipoTaxa(), maxTaxa()});
    g.wGrupo(u"/ISSQN");
}

void TNFeW::GerarDetImpostoICMSUFDest(int i)
{
    // There is no test for empty values at this point, unlike the ISSQN group above.
    leitura::escreverGrupo(Gerador, NFe.Det[i].Imposto.ICMSUFDest, u"ICMSUFDest", u"/ICMSUFDest", u"NA01",
                           nfe_campos::kICMSUFDest, versao(), FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetDevol(int i)
{
    const TDetCollectionItem& d = NFe.Det[i];
    TGerador& g = Gerador;
    g.wGrupo(u"impostoDevol", u"U50");
    escreverCampos(g, d, nfe_campos::kImpostoDevol);
    // Shares its tag name with the item's IPI tax but not its source: the fields come from the
    // item itself under id U60, not from Imposto.IPI.
    leitura::escreverGrupo(g, d, u"IPI", u"/IPI", u"U60", nfe_campos::kIPIDevol);
    g.wGrupo(u"/impostoDevol");
}

void TNFeW::GerarDetObsItem(int i)
{
    const TDetCollectionItem& d = NFe.Det[i];
    // Only the texts count. An observation with other fields filled but no text is left out, and
    // without either text no empty obsItem is written.
    if (d.obsCont.xTexto.isEmpty() && d.obsFisco.xTexto.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"obsItem", u"VA01");
    // Both observations use the same field table; the last argument tells the contributor's from
    // the tax authority's, and the contributor's goes first.
    if (!d.obsCont.xTexto.isEmpty())
        leitura::escreverGrupoComAtributos(g, d.obsCont, u"obsCont", u"/obsCont", u"VA02", nfe_campos::kObs, EscaparTextoXML, 0,
                                           nfe_campos::observacao::kItemContribuinte);
    if (!d.obsFisco.xTexto.isEmpty())
        leitura::escreverGrupoComAtributos(g, d.obsFisco, u"obsFisco", u"/obsFisco", u"VA05", nfe_campos::kObs, EscaparTextoXML,
                                           0, nfe_campos::observacao::kItemFisco);
    g.wGrupo(u"/obsItem");
}

} // namespace quorel
