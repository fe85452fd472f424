// NF-e writer: the item taxes other than ICMS, the returned-goods share and item observations.
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfe_campos_itens.h"
#include "fiscal/nfe/document/nfew_comum.h"
#include "fiscal/nfe/document/procnfe.h"

namespace quorel {

using namespace nfew_detalhe;
using leitura::Campo;
using leitura::escreverCampos;
using leitura::FormaTaxa;

void TNFeW::GerarDetImpostoIPI(int i)
{
    if (!modelo55()) return;
    TIPI& ipi = NFe.Det[i].Imposto.IPI;
    using enum TpcnCstIpi;
    const bool tributado = ipi.CST == ipi00 || ipi.CST == ipi49 || ipi.CST == ipi50 || ipi.CST == ipi99;
    if (!tributado && !Opcoes.GerarTagIPIparaNaoTributado()) return;
    const Currency zero;
    // Never filled in: nothing to write.
    if (ipi.cEnq.isEmpty() && ipi.CST == ipi00 && ipi.vBC == zero && ipi.qUnid == zero && ipi.vUnid == zero
        && ipi.pIPI == zero && ipi.vIPI == zero)
        return;

    TGerador& g = Gerador;
    g.wGrupo(u"IPI", u"O01");
    if (v() < 400)
        g.wCampo(tcStr, u"O02", u"clEnq", 1, 5, 0, ipi.clEnq, u"Classe de enquadramento do IPI para Cigarros e Bebidas");
    g.wCampo(tcStr, u"O03", u"CNPJProd", 14, 14, 0, ipi.CNPJProd, u"CNPJ do produtor da mercadoria, quando diferente do emitente");
    g.wCampo(tcStr, u"O04", u"cSelo", 1, 60, 0, ipi.cSelo, u"Código do selo");
    g.wCampo(tcInt, u"O05", u"qSelo", 1, 12, 0, ipi.qSelo, u"Quantidade de selo de controle");
    if (ipi.cEnq.isEmpty()) ipi.cEnq = QStringLiteral("999");
    g.wCampo(tcStr, u"O06", u"cEnq", 3, 3, 1, ipi.cEnq, u"Código de Enquadramento Legal do IPI");
    if (tributado) {
        const bool percentual = ipi.vBC + ipi.pIPI > zero;
        const bool unidade = ipi.qUnid + ipi.vUnid > zero;
        if (percentual && unidade)
            g.wAlerta(u"O07", u"IPITrib", u"IPI Tributável",
                      u"As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
        g.wGrupo(u"IPITrib", u"O07");
        g.wCampo(tcStr, u"O09", u"CST", 2, 2, 1, CSTIPIToStr(ipi.CST), u"Código da situação tributária ");
        if (!unidade) {
            g.wCampo(tcDe2, u"O10", u"vBC", 1, 15, 1, ipi.vBC, u"Valor da BC do ICMS");
            taxa(u"O13", u"pIPI", ipi.pIPI, u"Alíquota do IPI");
        } else {
            g.wCampo(tcDe4, u"O11", u"qUnid", 1, 16, 1, ipi.qUnid,
                     u"Quantidade total na unidade padrão para tributação (somente para os produtos tributados por unidade)");
            g.wCampo(tcDe4, u"O12", u"vUnid", 1, 15, 1, ipi.vUnid, u"Valor por Unidade Tributável");
        }
        g.wCampo(tcDe2, u"O14", u"vIPI", 1, 15, 1, ipi.vIPI, u"Valor do Imposto sobre Produtos Industrializados");
        g.wGrupo(u"/IPITrib");
    } else {
        g.wGrupo(u"IPINT", u"O08");
        g.wCampo(tcStr, u"O09", u"CST", 2, 2, 1, CSTIPIToStr(ipi.CST), u"Código da situação tributária ");
        g.wGrupo(u"/IPINT");
    }
    g.wGrupo(u"/IPI");
}

void TNFeW::GerarDetImpostoII(int i)
{
    const TII& ii = NFe.Det[i].Imposto.II;
    const Currency zero;
    const bool valores = ii.vBc > zero || ii.vDespAdu > zero || ii.vII > zero || ii.vIOF > zero;
    if (!valores && !NFe.Det[i].Prod.CFOP.trimmed().startsWith(u'3')) return;
    leitura::escreverGrupo(Gerador, ii, u"II", u"/II", u"P01", nfe_campos::kII);
}

namespace {

// The shape shared by PIS and COFINS: names and ids of one of the two.
struct Contribuicao {
    QStringView grupo, idGrupo;
    QStringView aliq, idAliq, qtde, idQtde, nt, idNT, outr, idOutr;
    QStringView idCST, idvBC, tagP, idP, descP, idQ, idVAliq, tagV, idV, descV;
    QStringView alerta, descAlerta;
    // The closing tags, ready for every item.
    QStringView fimGrupo, fimAliq, fimQtde, fimNT, fimOutr;
};

const Contribuicao kPIS {u"PIS", u"Q01", u"PISAliq", u"Q02", u"PISQtde", u"Q03", u"PISNT", u"Q04", u"PISOutr", u"Q05",
                         u"Q06", u"Q07", u"pPIS", u"Q08", u"Alíquota do PIS (em percentual)", u"Q10", u"Q11", u"vPIS",
                         u"Q09", u"Valor do PIS",
                         u"As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
                         u"Grupo PIS outras operações",
                         u"/PIS", u"/PISAliq", u"/PISQtde", u"/PISNT", u"/PISOutr"};
const Contribuicao kCOFINS {u"COFINS", u"S01", u"COFINSAliq", u"S02", u"COFINSQtde", u"S03", u"COFINSNT", u"S04",
                            u"COFINSOutr", u"S05", u"S06", u"S07", u"pCOFINS", u"S08",
                            u"Alíquota da COFINS (em percentual)", u"S09", u"S10", u"vCOFINS", u"S11", u"Valor do COFINS",
                            u"As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
                            u"Grupo PIS outras operações",
                            u"/COFINS", u"/COFINSAliq", u"/COFINSQtde", u"/COFINSNT", u"/COFINSOutr"};

// The position of a situation code in the shared order 01..09, 49..99 (PIS and COFINS alike).
enum class FaixaCST {
    Aliq,
    Qtde,
    NT,
    Outr
};
FaixaCST faixa(int ordinal)
{
    if (ordinal <= 1) return FaixaCST::Aliq;
    if (ordinal == 2) return FaixaCST::Qtde;
    if (ordinal <= 8) return FaixaCST::NT;
    return FaixaCST::Outr;
}

} // namespace

// One algorithm for PIS and COFINS over their own names.
static void gerarContribuicao(TGerador& g, const Contribuicao& c, int modelo, int ordinalCST,
                              const QString& cst, Currency vBC, Currency p, Currency valor, Currency qBCProd,
                              Currency vAliqProd, TpcnTipoCampo tipoTaxa, qint16 maxTaxa)
{
    const Currency zero;
    const FaixaCST f = faixa(ordinalCST);
    // An NFC-e item with nothing to say for a taxed or zero-rate code is left out.
    const bool tudoZero = vBC == zero && p == zero && valor == zero && qBCProd == zero && vAliqProd == zero;
    const bool pulavel = ordinalCST <= 2 || (ordinalCST >= 10 && ordinalCST <= 31);
    if (modelo == 65 && tudoZero && pulavel) return;

    auto campoCST = [&] { g.wCampo(tcStr, c.idCST, u"CST", 2, 2, 1, cst, u"Código da situação tributária "); };
    auto percentual = [&] {
        g.wCampo(tcDe2, c.idvBC, u"vBC", 1, 15, 1, vBC, u"Valor da BC do ICMS");
        g.wCampo(tipoTaxa, c.idP, c.tagP, 1, maxTaxa, 1, p, c.descP);
        g.wCampo(tcDe2, c.idV, c.tagV, 1, 15, 1, valor, c.descV);
    };
    auto unidade = [&] {
        g.wCampo(tcDe4, c.idQ, u"qBCProd", 1, 16, 1, qBCProd, u"BC da CIDE");
        g.wCampo(tcDe4, c.idVAliq, u"vAliqProd", 1, 15, 1, vAliqProd, u"Valor da alíquota (em reais)");
        g.wCampo(tcDe2, c.idV, c.tagV, 1, 15, 1, valor, c.descV);
    };

    g.wGrupo(c.grupo, c.idGrupo);
    switch (f) {
    case FaixaCST::Aliq:
        g.wGrupo(c.aliq, c.idAliq);
        campoCST();
        percentual();
        g.wGrupo(c.fimAliq);
        break;
    case FaixaCST::Qtde:
        g.wGrupo(c.qtde, c.idQtde);
        campoCST();
        unidade();
        g.wGrupo(c.fimQtde);
        break;
    case FaixaCST::NT:
        g.wGrupo(c.nt, c.idNT);
        campoCST();
        g.wGrupo(c.fimNT);
        break;
    case FaixaCST::Outr: {
        const bool temUnidade = qBCProd + vAliqProd > zero;
        if (vBC + p > zero && temUnidade) g.wAlerta(c.idOutr, c.outr, c.descAlerta, c.alerta);
        g.wGrupo(c.outr, c.idOutr);
        campoCST();
        if (temUnidade)
            unidade();
        else
            percentual();
        g.wGrupo(c.fimOutr);
        break;
    }
    }
    g.wGrupo(c.fimGrupo);
}

void TNFeW::GerarDetImpostoPIS(int i)
{
    const TPIS& p = NFe.Det[i].Imposto.PIS;
    gerarContribuicao(Gerador, kPIS, NFe.Ide.modelo, static_cast<int>(p.CST), CSTPISToStr(p.CST), p.vBC, p.pPIS,
                      p.vPIS, p.qBCProd, p.vAliqProd, tipoTaxa(), maxTaxa());
}

void TNFeW::GerarDetImpostoCOFINS(int i)
{
    const TCOFINS& c = NFe.Det[i].Imposto.COFINS;
    gerarContribuicao(Gerador, kCOFINS, NFe.Ide.modelo, static_cast<int>(c.CST), CSTCOFINSToStr(c.CST), c.vBC,
                      c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd, tipoTaxa(), maxTaxa());
}

namespace {

// PIS and COFINS under tax substitution: the group once for a rate on a base and once for a value
// per unit, each when present (both together is an error, reported and written). Its table writes
// the base and rate when they are present, the quantity and value per unit otherwise: the second
// group is written from a copy without the base and rate.
template <typename G, std::size_t N>
void gerarSubstituicao(TGerador& g, const G& st, bool percentual, bool unidade, G porUnidade,
                       const Campo<G> (&tabela)[N], Rotulo grupo, Rotulo fim, Rotulo id, Rotulo descricao, QStringView alerta,
                       double versao, FormaTaxa taxa)
{
    if (percentual && unidade) g.wAlerta(id, grupo, descricao, alerta);
    if (percentual) {
        g.wGrupo(grupo, id);
        escreverCampos(g, st, tabela, versao, nullptr, taxa);
        g.wGrupo(fim);
    }
    if (unidade) {
        g.wGrupo(grupo, id);
        escreverCampos(g, porUnidade, tabela, versao, nullptr, taxa);
        g.wGrupo(fim);
    }
}

} // namespace

void TNFeW::GerarDetImpostoPISST(int i)
{
    const TPISST& p = NFe.Det[i].Imposto.PISST;
    const Currency zero;
    if (!(p.vBc > zero || p.pPis > zero || p.qBCProd > zero || p.vAliqProd > zero || p.vPIS > zero)) return;
    TPISST porUnidade = p;
    porUnidade.vBc = porUnidade.pPis = zero;
    gerarSubstituicao(Gerador, p, nfe_campos::conferencias::percentualPISST(p), p.qBCProd + p.vAliqProd > zero,
                      porUnidade, nfe_campos::kPISST, u"PISST", u"/PISST", u"R01", u"Grupo PIS outras operações",
                      u"As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
                      versao(), FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetImpostoCOFINSST(int i)
{
    const TCOFINSST& c = NFe.Det[i].Imposto.COFINSST;
    const Currency zero;
    if (!(c.vBC > zero || c.pCOFINS > zero || c.qBCProd > zero || c.vAliqProd > zero || c.vCOFINS > zero)) return;
    TCOFINSST porUnidade = c;
    porUnidade.vBC = porUnidade.pCOFINS = zero;
    gerarSubstituicao(Gerador, c, nfe_campos::conferencias::percentualCOFINSST(c), c.qBCProd + c.vAliqProd > zero,
                      porUnidade, nfe_campos::kCOFINSST, u"COFINSST", u"/COFINSST", u"T01",
                      u"Grupo de COFINS Substituição Tributária",
                      u"As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
                      versao(), FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetImpostoISSQN(int i)
{
    const TISSQN& s = NFe.Det[i].Imposto.ISSQN;
    const Currency zero;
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
    leitura::escreverGrupo(Gerador, NFe.Det[i].Imposto.ICMSUFDest, u"ICMSUFDest", u"/ICMSUFDest", u"NA01",
                           nfe_campos::kICMSUFDest, versao(), FormaTaxa {tipoTaxa(), maxTaxa()});
}

void TNFeW::GerarDetDevol(int i)
{
    const TDetCollectionItem& d = NFe.Det[i];
    TGerador& g = Gerador;
    g.wGrupo(u"impostoDevol", u"U50");
    g.wCampo(tcDe2, u"U51", u"pDevol", 1, 5, 1, d.pDevol, u"Percentual da Mercadoria Devolvida");
    g.wGrupo(u"IPI", u"U60");
    g.wCampo(tcDe2, u"U61", u"vIPIDevol", 1, 15, 1, d.vIPIDevol, u"Valor do IPI Devolvido");
    g.wGrupo(u"/IPI");
    g.wGrupo(u"/impostoDevol");
}

void TNFeW::GerarDetObsItem(int i)
{
    const TDetCollectionItem& d = NFe.Det[i];
    if (d.obsCont.xTexto.isEmpty() && d.obsFisco.xTexto.isEmpty()) return;
    TGerador& g = Gerador;
    auto obs = [&g](const TobsItem& o, QStringView grupo, QStringView id, QStringView idAlerta, QStringView idTexto) {
        if (o.xTexto.isEmpty()) return;
        g.wGrupo(QString(grupo.toString() + QStringLiteral(" xCampo=\"") + EscaparTextoXML(o.xCampo) + u'"'), id);
        const QString campo = o.xCampo.trimmed();
        if (campo.size() > 20)
            g.wAlerta(idAlerta, u"xCampo", u"Identificação do Campo", u"Tamanho maior que o máximo permitido");
        else if (campo.isEmpty())
            g.wAlerta(idAlerta, u"xCampo", u"Identificação do Campo", u"Nenhum valor informado");
        g.wCampo(tcStr, idTexto, u"xTexto", 1, 60, 1, o.xTexto, u"Conteúdo do Campo");
        g.wGrupo(QString(u'/' + grupo.toString()));
    };
    g.wGrupo(u"obsItem", u"VA01");
    obs(d.obsCont, u"obsCont", u"VA02", u"VA03", u"VA04");
    obs(d.obsFisco, u"obsFisco", u"VA05", u"VA06", u"VA07");
    g.wGrupo(u"/obsItem");
}

} // namespace quorel
