// NF-e writer: totals, transport, billing, payment and the closing groups of infNFe.
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/document/nfe_campos.h"
#include "fiscal/nfe/document/nfew.h"
#include "fiscal/nfe/document/nfew_comum.h"
#include "fiscal/nfe/document/procnfe.h"

namespace quorel {

using namespace nfew_detalhe;
using leitura::escreverCampos;
using leitura::escreverGrupo;
using leitura::escreverLista;

// ICMSTot is written for every document, even with all amounts at zero. The two groups after it
// appear only when they hold a positive amount.
void TNFeW::GerarTotal()
{
    TGerador& g = Gerador;
    g.wGrupo(u"total", u"W01");
    escreverGrupo(g, NFe.Total.ICMSTot, u"ICMSTot", u"/ICMSTot", u"W02", nfe_campos::kICMSTot, versao());
    const Currency zero;
    const TISSQNtot& s = NFe.Total.ISSQNtot;
    // One positive amount among these five brings out the whole group with all the fields its
    // table gives.
    if (s.vServ > zero || s.vBC > zero || s.vISS > zero || s.vPIS > zero || s.vCOFINS > zero)
        escreverGrupo(g, s, u"ISSQNtot", u"/ISSQNtot", u"W17", nfe_campos::kISSQNtot, versao());
    const TretTrib& r = NFe.Total.retTrib;
    // Same rule with seven withholding amounts: a document with just vIRRF at 10.00 gets retTrib,
    // one with all seven at zero does not.
    if (r.vRetPIS > zero || r.vRetCOFINS > zero || r.vRetCSLL > zero || r.vBCIRRF > zero || r.vIRRF > zero
        || r.vBCRetPrev > zero || r.vRetPrev > zero)
        escreverGrupo(g, r, u"retTrib", u"/retTrib", u"W23", nfe_campos::kRetTrib);
    g.wGrupo(u"/total");
}

// ---- transp ---------------------------------------------------------------------------------

void TNFeW::GerarTransp()
{
    // The transp element is opened and closed whatever the data; the methods called from the
    // callback decide for themselves whether they have anything to write.
    Gerador.wGrupo(u"transp", u"X01");
    escreverCampos(Gerador, NFe.Transp, nfe_campos::kTransp, versao(), [this](QLatin1StringView tag) {
        if (tag == QLatin1StringView("transporta"))
            GerarTranspTransporta();
        else if (tag == QLatin1StringView("retTransp"))
            GerarTranspRetTransp();
        else if (tag == QLatin1StringView("veicTransp"))
            GerarTranspVeicTransp();
        else if (tag == QLatin1StringView("reboque"))
            GerarTranspReboque();
        else if (tag == QLatin1StringView("vol"))
            GerarTranspVol();
    });
    Gerador.wGrupo(u"/transp");
}

void TNFeW::GerarTranspTransporta()
{
    const TTransporta& t = NFe.Transp.Transporta;
    // One filled field is enough, so a carrier known just by its state still gets a group.
    if (branco(t.CNPJCPF) && branco(t.xNome) && branco(t.IE) && branco(t.xEnder) && branco(t.xMun) && branco(t.UF))
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"transporta", u"X03");
    escreverCampos(g, t, nfe_campos::kTransporta, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("IE")) {
            // The word is written as text and skips both somenteDigitos and ValidarIE, which are
            // meant for numbered registrations.
            if (t.IE.trimmed() == u"ISENTO") {
                g.wCampo(tcStr, u"X07", u"IE", 2, 14, 0, t.IE, u"Inscrição Estadual");
            } else {
                g.wCampo(tcStr, u"X07", u"IE", 2, 14, 0, somenteDigitos(t.IE), u"Inscrição Estadual");
                // Checked only when the option is on and a registration was given, and against the
                // carrier's own state. The field has already been written, so a failure adds an
                // alert and does not remove it.
                if (Opcoes.ValidarInscricoes() && !t.IE.isEmpty() && !auxiliar::ValidarIE(t.IE, t.UF))
                    g.wAlerta(u"X07", u"IE", u"Inscrição Estadual", kInvalido);
            }
        } else if (!branco(t.CNPJCPF)) {
            // Reached for the callback tag other than IE. A blank CNPJCPF writes neither of the
            // two possible fields.
            g.wCampoCNPJCPF(u"X04", u"X05", t.CNPJCPF, true, true);
        }
    });
    g.wGrupo(u"/transporta");
}

void TNFeW::GerarTranspRetTransp()
{
    const TretTransp& r = NFe.Transp.retTransp;
    const Currency zero;
    // Four amounts, the CFOP and the municipality code are alternatives: any one of them opens the
    // group.
    if (!(r.vServ > zero || r.vBCRet > zero || r.pICMSRet > zero || r.vICMSRet > zero || !branco(r.CFOP) || r.cMunFG > 0))
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"retTransp", u"X11");
    escreverCampos(g, r, nfe_campos::kRetTransp, versao(), [&](QLatin1StringView) {
        // The callback ignores its tag because it serves a single field. The code goes out
        // whenever the group is open, so a zero becomes the text "0", and ValidarMunicipio is
        // asked afterwards.
        g.wCampo(tcStr, u"X17", u"cMunFG", 7, 7, 1, QString::number(r.cMunFG), u"Código do Município FG");
        if (!ValidarMunicipio(r.cMunFG)) g.wAlerta(u"X17", u"cMunFG", u"Código do Município FG", kInvalido);
    });
    g.wGrupo(u"/retTransp");
}

namespace {
// Shared by the towing vehicle and the trailers, which have the same fields but different ids. The
// ids argument carries the shift: trailers pass 4, the distance between group ids X18 and X22, and
// the vehicle passes an empty value.
void gerarVeiculo(TGerador& g, const TveicTransp& v, QStringView grupo, QStringView id, leitura::IdsDoGrupo ids)
{
    g.wGrupo(grupo, id);
    leitura::escreverLinhas(
        g, v, nfe_campos::kVeiculo, std::size(nfe_campos::kVeiculo), 0,
        [&](QLatin1StringView) {
        // Working space for idDoGrupo; it has to outlive the wAlerta call that uses the resulting
        // id.
        char16_t idUF[8];
        // An empty state is accepted here; just a filled one that ValidarUF refuses raises the
        // alert.
        if (!v.UF.isEmpty() && !ValidarUF(v.UF))
            g.wAlerta(leitura::idDoGrupo(u"X20", ids, idUF), u"UF", u"Sigla da UF", kInvalido);
        },
        {}, 0, ids);
    // The closing tag is built from the same name that opened the group, so the two cannot drift
    // apart: reboque gives /reboque.
    g.wGrupo(QString(u'/' + grupo.toString()));
}
} // namespace

void TNFeW::GerarTranspVeicTransp()
{
    const TveicTransp& v = NFe.Transp.veicTransp;
    // The group needs a plate, a state or an RNTC; with all three blank it is skipped.
    if (branco(v.placa) && branco(v.UF) && branco(v.RNTC)) return;
    gerarVeiculo(Gerador, v, u"veicTransp", u"X18", {});
}

void TNFeW::GerarTranspReboque()
{
    // Counted before writing, but nothing is cut: a sixth trailer raises the alert and still goes
    // out.
    if (NFe.Transp.Reboque.Count() > 5) alertaMaximo(u"X22", u"reboque", u"Reboque", 5);
    for (const TreboqueCollectionItem& r : NFe.Transp.Reboque)
        gerarVeiculo(Gerador, r, u"reboque", u"X22", {u'X', 4});
}

void TNFeW::GerarTranspVol()
{
    TGerador& g = Gerador;
    // Every entry gets a vol element, with no test for empty data and no maximum. The seals are
    // nested in it through the callback.
    for (const TVolCollectionItem& vol : NFe.Transp.Vol) {
        g.wGrupo(u"vol", u"X26");
        escreverCampos(g, vol, nfe_campos::kVol, versao(), [&](QLatin1StringView) {
            escreverLista(g, vol.Lacres, u"lacres", u"/lacres", u"X33", nfe_campos::kLacre);
        });
        g.wGrupo(u"/vol");
    }
}

// ---- cobr, pag, infIntermed -------------------------------------------------------------------

void TNFeW::GerarCobr()
{
    const TCobr& c = NFe.Cobr;
    const Currency zero;
    const bool fat = !branco(c.Fat.nFat) || c.Fat.vOrig > zero || c.Fat.vDesc > zero || c.Fat.vLiq > zero;
    // The invoice and the instalments are independent: cobr may hold fat alone, dup alone or both,
    // and is skipped when there is neither.
    if (!fat && c.Dup.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"cobr", u"Y01");
    if (fat) {
        g.wGrupo(u"fat", u"Y02");
        // The && is evaluated before the conditional, so kFatObrigatoria needs the option and
        // version 400 together. With the option on at 310 the last argument is still 0.
        leitura::escreverLinhas(g, c.Fat, nfe_campos::kFat, std::size(nfe_campos::kFat), versao(), nullptr, {},
                                Opcoes.CamposFatObrigatorios && v() >= 400 ? nfe_campos::cobranca::kFatObrigatoria : 0);
        g.wGrupo(u"/fat");
    }
    escreverLista(g, c.Dup, u"dup", u"/dup", u"Y07", nfe_campos::kDup, versao());
    if (c.Dup.Count() > 120) alertaMaximo(u"Y07", u"dup", u"Numero do item", 120);
    g.wGrupo(u"/cobr");
}

// The nesting differs by layout. Two payments at 400 give one pag holding two detPag; at 310 they
// give two separate pag elements. With an empty list, 400 still writes pag around the kTroco
// fields and 310 writes nothing.
void TNFeW::Gerarpag()
{
    TGerador& g = Gerador;
    const bool v4 = v() >= 400;
    if (v4) g.wGrupo(u"pag", u"YA01");
    for (const TpagCollectionItem& p : NFe.pag) {
        if (v4)
            g.wGrupo(u"detPag", u"YA01a");
        else
            g.wGrupo(u"pag", u"YA01");
        escreverCampos(g, p, nfe_campos::kPag, versao(), [&](QLatin1StringView) {
            const bool cartao = p.tPag == TpcnFormaPagamento::fpCartaoCredito || p.tPag == TpcnFormaPagamento::fpCartaoDebito;
            // The card group needs a credit or debit payment and also a CNPJ or a stated
            // tpIntegra. Its fields come from the same payment entry p.
            if (cartao && (!p.CNPJ.isEmpty() || p.tpIntegra != TtpIntegra::tiNaoInformado))
                escreverGrupo(g, p, u"card", u"/card", u"YA04", nfe_campos::kCartao);
        });
        g.wGrupo(v4 ? u"/detPag" : u"/pag");
    }
    if (v4) {
        // Read from the list object itself, not from a payment, so it is written once, after the
        // last detPag and before pag closes.
        escreverCampos(g, NFe.pag, nfe_campos::kTroco);
        g.wGrupo(u"/pag");
    }
    if (NFe.pag.Count() > 100) alertaMaximo(u"YA01", u"pag", {}, 100);
}

void TNFeW::GerarInfIntermed()
{
    const TinfIntermed& i = NFe.infIntermed;
    // Either field alone brings out the group.
    if (branco(i.CNPJ) && branco(i.idCadIntTran)) return;
    escreverGrupo(Gerador, i, u"infIntermed", u"/infIntermed", u"YB01", nfe_campos::kIntermed);
}

// ---- infAdic, exporta, compra, cana, infRespTec ---------------------------------------------------

void TNFeW::GerarInfAdic()
{
    const TInfAdic& a = NFe.InfAdic;
    if (branco(a.infAdFisco) && branco(a.infCpl) && a.obsCont.isEmpty() && a.obsFisco.isEmpty() && a.procRef.isEmpty())
        return;
    TGerador& g = Gerador;
    g.wGrupo(u"infAdic", u"Z01");
    // Serves both observation lists, which share an item type and the kObs table; qual tells the
    // table which kind is being written. Over ten entries raise an alert, yet all are written.
    // EscaparTextoXML is handed over for the attribute text.
    auto observacoes = [&](const TLista<TobsContCollectionItem>& lista, QStringView grupo, QStringView fim, QStringView id,
                           QStringView descricao, quint32 qual) {
        if (lista.Count() > 10) alertaMaximo(id, grupo, descricao, 10);
        for (const TobsContCollectionItem& o : lista)
            leitura::escreverGrupoComAtributos(g, o, grupo, fim, id, nfe_campos::kObs, EscaparTextoXML, 0, qual);
    };
    escreverCampos(g, a, nfe_campos::kInfAdic, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("obsCont")) {
            observacoes(a.obsCont, u"obsCont", u"/obsCont", u"Z04", u"Observações de interesse do contribuite",
                        nfe_campos::observacao::kContribuinte);
        } else if (tag == QLatin1StringView("obsFisco")) {
            observacoes(a.obsFisco, u"obsFisco", u"/obsFisco", u"Z07", u"Observações de interesse do fisco",
                        nfe_campos::observacao::kFisco);
        } else {
            // Takes any tag other than the two observation lists, which is where the referenced
            // processes are written.
            escreverLista(g, a.procRef, u"procRef", u"/procRef", u"Z10", nfe_campos::kProcRef);
            if (a.procRef.Count() > 100) alertaMaximo(u"Z10", u"procRef", {}, 100);
        }
    });
    g.wGrupo(u"/infAdic");
}

void TNFeW::GerarExporta()
{
    const TExporta& e = NFe.exporta;
    // The pair of fields that counts depends on the layout. A document at 400 with just UFembarq
    // filled writes no exporta, because from 310 on UFSaidaPais and xLocExporta are the ones
    // looked at.
    const bool vazio = v() < 310 ? branco(e.UFembarq) && branco(e.xLocEmbarq) : branco(e.UFSaidaPais) && branco(e.xLocExporta);
    if (vazio) return;
    escreverGrupo(Gerador, e, u"exporta", u"/exporta", u"ZA01", nfe_campos::kExporta, versao());
}

void TNFeW::GerarCompra()
{
    const TCompra& c = NFe.compra;
    // An order number, contract or commitment text alone is enough; the group is skipped when all
    // three are blank.
    if (branco(c.xNEmp) && branco(c.xPed) && branco(c.xCont)) return;
    escreverGrupo(Gerador, c, u"compra", u"/compra", u"ZB01", nfe_campos::kCompra);
}

void TNFeW::GerarCana()
{
    const TCana& c = NFe.cana;
    // Daily supplies or deductions open the group even without a harvest or a reference.
    if (branco(c.safra) && branco(c.ref) && c.fordia.isEmpty() && c.deduc.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"cana", u"ZC01");
    escreverCampos(g, c, nfe_campos::kCana, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("forDia")) {
            // The same as more than 31: 31 days pass and the 32nd raises the alert, with 31
            // reported as the maximum.
            if (c.fordia.Count() >= 32)
                alertaMaximo(u"ZC04", u"forDia", u"Grupo de Fornecimento diário de cana", 31);
            for (const TForDiaCollectionItem& f : c.fordia)
                leitura::escreverGrupoComAtributos(g, f, u"forDia", u"/forDia", u"ZC04", nfe_campos::kForDia, EscaparTextoXML);
        } else {
            // Ten deductions pass; from the eleventh on there is an alert, and the full list is
            // still written.
            if (c.deduc.Count() > 10)
                alertaMaximo(u"ZC10", u"deduc", u"Grupo de Deduções – Taxas e Contribuições", 10);
            escreverLista(g, c.deduc, u"deduc", u"/deduc", u"ZC10", nfe_campos::kDeduc);
        }
    });
    g.wGrupo(u"/cana");
}

void TNFeW::GerarinfRespTec()
{
    const TinfRespTec& r = NFe.infRespTec;
    // The CNPJ is the key to the whole group: without it the CSRT fields are not written either.
    if (r.CNPJ.isEmpty()) return;
    TGerador& g = Gerador;
    g.wGrupo(u"infRespTec", u"#081");
    escreverCampos(g, r, nfe_campos::kRespTec, versao(), [&](QLatin1StringView tag) {
        if (tag == QLatin1StringView("CNPJ")) {
            // The id and the hash go out together or not at all, so a CSRT without its IdCSRT is
            // left out silently. The hash is computed from ChaveNFe, which must therefore be set
            // before this method runs.
            g.wCampoCNPJ(u"#82", r.CNPJ, 1058, true);
        } else if (IdCSRT != 0 && !CSRT.isEmpty()) {
            g.wCampo(tcInt, u"#086", u"idCSRT", 2, 2, 1, IdCSRT,
                     u"Identificador CSRT - Código de Segurança do Responsável Técnico");
            g.wCampo(tcStr, u"#087", u"hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, ChaveNFe),
                     u"Hash do CSRT - Código de Segurança do Responsável Técnico");
        }
    });
    g.wGrupo(u"/infRespTec");
}

} // namespace quorel
