// Billing, substitution, global and linked-service groups, the complemented and annulled
// references, the downloaders, the technical responsible and the GTV-e detail of the CT-e writer.
#include "fiscal/transport/cte/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::cte {

namespace {

// Writes a set of optional or type-dependent CT-e groups as XML, reading the model behind CTe and
// sending groups and fields to the shared Gerador. Output follows call order, and a group opened
// by name stays open until the same name is passed with a leading slash, so an early return has to
// come before the opening. Most methods test for themselves whether they apply, by document type,
// empty list or blank identifier. GerarInfGlobalizado and GerardetGTV make no such test and leave
// that choice to the caller. GerarautXML also changes the model it reads.
QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
// Text made only of spaces counts as missing, so a padded field cannot open a group or win a
// choice between references below.
bool vazio(const QString& s) { return s.trimmed().isEmpty(); }
// Zero and negative amounts both give false, so neither can open the invoice group on its own.
bool positivo(Currency c) { return c.raw() > 0; }
const char* const kDescChave = "Chave de acesso das NF-e referenciadas";

} // namespace

// Writes the billing group from two independent halves, the invoice and its instalments. Either
// half is enough to open cobr: a model with no invoice data and two dup entries gives cobr holding
// just the two dup groups.
void TCTeW::GerarCobr()
{
    const TCobr& c = CTe->infCTeNorm.cobr;
    const TFat& f = c.fat;
    // One filled value is enough, and then all four invoice fields are passed on. With nFat blank,
    // vOrig at 0 and vLiq at 150.00 the fat group is still written.
    const bool comFatura = !vazio(f.nFat) || positivo(f.vOrig) || positivo(f.vDesc) || positivo(f.vLiq);
    // The test must come before cobr is opened, otherwise a document without billing data would
    // carry an empty group.
    if (!comFatura && c.dup.Count() == 0) return;
    Gerador.wGrupo(u"cobr", u"#384");
    if (comFatura) {
        Gerador.wGrupo(u"fat", u"#385");
        Gerador.wCampo(tcStr, u"#386", u"nFat", 1, 60, 0, f.nFat, u"Número da fatura");
        Gerador.wCampo(tcDe2, u"#387", u"vOrig", 1, 15, 0, f.vOrig, u"Valor Original da Fatura");
        Gerador.wCampo(tcDe2, u"#388", u"vDesc", 1, 15, 0, f.vDesc, u"Valor do desconto");
        Gerador.wCampo(tcDe2, u"#389", u"vLiq", 1, 15, 0, f.vLiq, u"Valor Líquido da Fatura");
        Gerador.wGrupo(u"/fat");
    }
    for (qsizetype k = 0; k < c.dup.Count(); ++k) {
        const auto& d = c.dup.Items(k);
        Gerador.wGrupo(u"dup", u"#390");
        Gerador.wCampo(tcStr, u"#391", u"nDup", 1, 60, 0, d.nDup, u"Número da duplicata");
        Gerador.wCampo(tcDat, u"#392", u"dVenc", 10, 10, 0, d.dVenc.date(), u"Data de vencimento");
        Gerador.wCampo(tcDe2, u"#393", u"vDup", 1, 15, 0, d.vDup, u"Valor da duplicata");
        Gerador.wGrupo(u"/dup");
    }
    Gerador.wGrupo(u"/cobr");
}

// Writes the reference to the replaced CT-e, for substitution documents only. The substituted key
// is common to all layouts; what follows it depends on the layout version and on which reference
// the model holds, and just one of the annulled, NF-e, paper invoice or CT-e references is
// written.
void TCTeW::GerarInfCTeSub()
{
    if (CTe->ide.tpCTe != TpcteTipoCTe::tcSubstituto) return;
    const TInfCteSub& s = CTe->infCTeNorm.infCteSub;
    const double versao = CTe->infCTe.versao;
    Gerador.wGrupo(u"infCteSub", u"#394");
    Gerador.wCampo(tcEsp, u"#395", u"chCte", 44, 44, 1, digitos(s.chCte), u"Chave do CTe");
    alertaChave("#395", "chCte", s.chCte, kDescChave);
    // Layout 4.00 keeps only the substituted key (and, for a CT-e, the taker-change flag): the
    // taker-reference groups of the older layouts do not exist there.
    if (!desde4()) {
        // Layout 2 looks at the key inside tomaNaoICMS, layouts from 3 on at refCteAnu directly
        // under the group. A version below 3 other than 2 takes the annulled branch even with a
        // blank key. For example, version 2 with tomaNaoICMS.refCteAnu blank goes to tomaICMS, and
        // version 3 with refCteAnu filled does not.
        const bool anulado = (versao < 3 && (versao != 2 || !vazio(s.tomaNaoICMS.refCteAnu)))
            || (versao >= 3 && !vazio(s.refCteAnu));
        if (anulado) {
            // The two branches read different model fields: outside layout 2 the key comes from
            // s.refCteAnu and has no wrapper, while layout 2 takes s.tomaNaoICMS.refCteAnu and
            // wraps it in its own group.
            if (versao != 2) {
                Gerador.wCampo(tcEsp, u"#372", u"refCteAnu", 44, 44, 1, digitos(s.refCteAnu), u"Chave do CTe");
                alertaChave("#372", "refCteAnu", s.refCteAnu, kDescChave);
            } else {
                Gerador.wGrupo(u"tomaNaoICMS", u"#408");
                Gerador.wCampo(tcEsp, u"#409", u"refCteAnu", 44, 44, 1, digitos(s.tomaNaoICMS.refCteAnu), u"Chave do CTe");
                alertaChave("#409", "refCteAnu", s.tomaNaoICMS.refCteAnu, kDescChave);
                Gerador.wGrupo(u"/tomaNaoICMS");
            }
        } else {
            const TTomaICMS& t = s.tomaICMS;
            Gerador.wGrupo(u"tomaICMS", u"#396");
            // Order sets the priority: an NF-e key wins over a paper invoice, which is recognised
            // by its issuer's CNPJ or CPF. The CT-e key is the fallback and is passed as a
            // required field even when it is blank.
            if (!vazio(t.refNFe)) {
                Gerador.wCampo(tcEsp, u"#397", u"refNFe", 44, 44, 1, digitos(t.refNFe), u"Chave do DFe");
                alertaChave("#397", "refNFe", t.refNFe, kDescChave);
            } else if (!vazio(t.refNF.CNPJCPF)) {
                const TRefNF& r = t.refNF;
                Gerador.wGrupo(u"refNF", u"#398");
                Gerador.wCampoCNPJCPF(u"#399", u"#400", r.CNPJCPF, true, true);
                Gerador.wCampo(tcStr, u"#401", u"mod", 2, 2, 1, r.modelo, u"Modelo");
                Gerador.wCampo(tcInt, u"#402", u"serie", 1, 3, 1, r.serie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcInt, u"#403", u"subserie", 1, 3, 0, r.subserie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcInt, u"#404", u"nro", 1, 6, 1, r.nro, u"Número do Documento Fiscal");
                Gerador.wCampo(tcDe2, u"#405", u"valor", 1, 15, 1, r.valor, u"Valor do documento");
                Gerador.wCampo(tcDat, u"#406", u"dEmi", 10, 10, 1, r.dEmi.date(), u"Data de emissão");
                Gerador.wGrupo(u"/refNF");
            } else {
                Gerador.wCampo(tcEsp, u"#407", u"refCte", 44, 44, 1, digitos(t.refCte), u"Chave do CTe");
                alertaChave("#407", "refCte", t.refCte, kDescChave);
            }
            Gerador.wGrupo(u"/tomaICMS");
        }
    }
    // This stands outside the older-layout block because the flag also exists in 4.00, except for
    // model 67. It is written only when the answer is yes, so a missing tag stands for no.
    if (versao >= 3 && s.indAlteraToma == TIndicador::tiSim && !(desde4() && modelo() == 67))
        Gerador.wCampo(tcStr, u"#385", u"indAlteraToma", 1, 1, 0, TIndicadorToStr(TIndicador::tiSim),
                       u"Indicador de alteração de Tomador");
    Gerador.wGrupo(u"/infCteSub");
}

// There is no check here that the document is a global one: each call writes the group, with xObs
// as a required text of 15 to 256 characters. The caller has to make that decision.
void TCTeW::GerarInfGlobalizado()
{
    Gerador.wGrupo(u"infGlobalizado", u"#386");
    Gerador.wCampo(tcStr, u"#387", u"xObs", 15, 256, 1, CTe->infCTeNorm.infGlobalizado.xObs, u"Observações Gerais");
    Gerador.wGrupo(u"/infGlobalizado");
}

// Wraps the linked multimodal keys in a single infServVinc group and writes nothing when the list
// is empty. The keys go out as stored, without the reduction to digits used for the reference
// groups.
void TCTeW::GerarInfServVinc()
{
    const auto& lista = CTe->infCTeNorm.infServVinc.infCTeMultimodal;
    if (lista.Count() == 0) return;
    Gerador.wGrupo(u"infServVinc", u"#388");
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        Gerador.wGrupo(u"infCTeMultimodal", u"#389");
        Gerador.wCampo(tcStr, u"#390", u"chCTeMultimodal", 44, 44, 1, lista.Items(k).chCTeMultimodal,
                       u"Chave do CT-e Multimodal");
        Gerador.wGrupo(u"/infCTeMultimodal");
    }
    // The loop does not stop at 999. Every entry is written first and the total is then handed to
    // the occurrence check.
    alertaOcorrencias("#389", "infCTeMultimodal", lista.Count(), 999, "Informações do CT-e Multimodal");
    Gerador.wGrupo(u"/infServVinc");
}

// Writes one infGTVe group per entry, with no group around the list, so an empty list leaves no
// tag behind. Each entry carries its key followed by its own list of value components.
void TCTeW::GerarInfGTVe()
{
    const auto& lista = CTe->infCTeNorm.infGTVe;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& g = lista.Items(k);
        Gerador.wGrupo(u"infGTVe", u"#");
        Gerador.wCampo(tcStr, u"#", u"chCTe", 44, 44, 1, g.chCTe, u"Chave do CTe");
        for (qsizetype j = 0; j < g.Comp.Count(); ++j) {
            const auto& c = g.Comp.Items(j);
            Gerador.wGrupo(u"Comp", u"#");
            Gerador.wCampo(tcStr, u"#", u"tpComp", 1, 1, 1, tpCompToStr(c.tpComp), u"Tipo de Componente");
            Gerador.wCampo(tcDe2, u"#", u"vComp", 1, 15, 1, c.vComp, u"Valor do Componente");
            Gerador.wCampo(tcStr, u"#", u"xComp", 1, 15, 0, c.xComp, u"Descrição do Componente");
            Gerador.wGrupo(u"/Comp");
        }
        Gerador.wGrupo(u"/infGTVe");
    }
    alertaOcorrencias("#", "infGTVe", lista.Count(), 999, "Informações do GTVe");
}

// Writes the key of the complemented CT-e, for complement documents only. The tag name depends on
// the layout: chave in layout 2, chCTe in the others.
void TCTeW::GerarInfCTeComp()
{
    if (CTe->ide.tpCTe != TpcteTipoCTe::tcComplemento) return;
    const QString& chave = CTe->infCteComp.chave;
    Gerador.wGrupo(u"infCteComp", u"#410");
    Gerador.wCampo(tcEsp, u"#411", QStringView(v2() ? u"chave" : u"chCTe"), 44, 44, 1, digitos(chave), u"Chave do CTe");
    alertaChave("#411", "chave", chave, kDescChave);
    Gerador.wGrupo(u"/infCteComp");
}

// Writes the key and issue date of the annulled CT-e, for annulment documents only. The stored
// date and time is cut to its date part.
void TCTeW::GerarInfCTeAnu()
{
    if (CTe->ide.tpCTe != TpcteTipoCTe::tcAnulacao) return;
    const TInfCteAnu& a = CTe->infCteAnu;
    Gerador.wGrupo(u"infCteAnu", u"#412");
    Gerador.wCampo(tcEsp, u"#413", u"chCte", 44, 44, 1, digitos(a.chCTe), u"Chave do CTe");
    alertaChave("#413", "chCte", a.chCTe, kDescChave);
    Gerador.wCampo(tcDat, u"#414", u"dEmi", 10, 10, 1, a.dEmi.date(), u"Data de emissão");
    Gerador.wGrupo(u"/infCteAnu");
}

// Filters the download list in the model and then writes what is left. The change outlives the
// call: later readers of autXML see the shorter list, and a second run drops nothing more as long
// as the parties stay the same.
void TCTeW::GerarautXML()
{
    TCTe& m = *CTe;
    TautXMLCollection& lista = m.autXML;
    // Both sides are compared as trimmed text, not as digits. A party without a number adds an
    // empty text here, so a blank list entry matches it and is dropped as well.
    const QString partes[] = {m.rem.CNPJCPF.trimmed(), m.dest.CNPJCPF.trimmed(), m.exped.CNPJCPF.trimmed(),
                              m.receb.CNPJCPF.trimmed(), m.toma.CNPJCPF.trimmed()};
    // An entry naming a party of the document is dropped from the model: that party receives the
    // document anyway.
    TautXMLCollection restantes;
    // Kept entries are copied to a second list, which avoids removing items from the list being
    // walked and preserves their order.
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const QString numero = lista.Items(k).CNPJCPF.trimmed();
        bool repetido = false;
        for (const QString& p : partes)
            repetido = repetido || numero == p;
        if (!repetido) restantes.New() = lista.Items(k);
    }
    lista = std::move(restantes);
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        Gerador.wGrupo(u"autXML", u"#415");
        Gerador.wCampoCNPJCPF(u"#416", u"#417", lista.Items(k).CNPJCPF, true, true);
        Gerador.wGrupo(u"/autXML");
    }
    // The count is taken after the filter, so ten outside entries plus one naming the sender are
    // checked as 10, not 11.
    alertaOcorrencias("#415", "autXML", lista.Count(), 10, "Autorizados para download do XML do DF-e");
}

// Writes the technical responsible, with the CNPJ as the switch: when it is empty the contact data
// is ignored too.
void TCTeW::GerarinfRespTec()
{
    const TinfRespTec& r = CTe->infRespTec;
    if (r.CNPJ.isEmpty()) return;
    Gerador.wGrupo(u"infRespTec", u"#081");
    Gerador.wCampoCNPJ(u"#82", r.CNPJ, 1058, true);
    Gerador.wCampo(tcStr, u"#083", u"xContato", 2, 60, 1, r.xContato, u"Nome do Contato");
    Gerador.wCampo(tcStr, u"#084", u"email", 6, 60, 1, r.email, u"Endereço de Email");
    Gerador.wCampo(tcStr, u"#085", u"fone", 7, 12, 1, r.fone, u"Telefone");
    // The identifier and the hash go out as a pair or not at all, so both the number and the code
    // must be configured. The hash is computed from CSRT and ChaveCTe, which means the document
    // key has to be final before this method runs.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        Gerador.wCampo(tcInt, u"#086", u"idCSRT", 3, 3, 1, IdCSRT,
                       u"Identificador CSRT - Código de Segurança do Responsável Técnico");
        Gerador.wCampo(tcStr, u"#087", u"hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, ChaveCTe),
                       u"Hash do CSRT - Código de Segurança do Responsável Técnico");
    }
    Gerador.wGrupo(u"/infRespTec");
}

// Writes the GTV-e detail in a fixed order: the valuables by kind, the total quantity, then the
// vehicles. The group and qCarga are written even when both lists are empty.
void TCTeW::GerardetGTV()
{
    const TdetGTV& d = CTe->detGTV;
    Gerador.wGrupo(u"detGTV", u"#137");
    for (qsizetype k = 0; k < d.infEspecie.Count(); ++k) {
        const auto& e = d.infEspecie.Items(k);
        Gerador.wGrupo(u"infEspecie", u"#138");
        Gerador.wCampo(tcStr, u"#139", u"tpEspecie", 1, 1, 1, TEspecieToStr(e.tpEspecie), u"Tipo de Espécie");
        Gerador.wCampo(tcDe2, u"#140", u"vEspecie", 1, 15, 1, e.vEspecie, u"Valor em Espécie");
        Gerador.wCampo(tcStr, u"#141", u"tpNumerario", 1, 1, 1, tpNumerarioToStr(e.tpNumerario), u"Tipo de Numerário");
        Gerador.wCampo(tcStr, u"#142", u"xMoedaEstr", 2, 60, 0, e.xMoedaEstr, u"Nome da Moeda Estrangeira");
        Gerador.wGrupo(u"/infEspecie");
    }
    alertaOcorrencias("#138", "infEspecie", d.infEspecie.Count(), 999, "");
    Gerador.wCampo(tcDe4, u"#143", u"qCarga", 1, 15, 1, d.qCarga, u"Quantidade de Carga");
    for (qsizetype k = 0; k < d.infVeiculo.Count(); ++k) {
        const auto& v = d.infVeiculo.Items(k);
        Gerador.wGrupo(u"infVeiculo", u"#144");
        Gerador.wCampo(tcStr, u"#145", u"placa", 1, 7, 1, v.placa, u"Placa do Veículo");
        Gerador.wCampo(tcStr, u"#146", u"UF", 2, 2, 0, v.UF, u"Sigla da UF");
        Gerador.wCampo(tcStr, u"#147", u"RNTRC", 8, 8, 0, v.RNTRC, u"Registro Nacional de Transportadores Rodoviários de Carga");
        Gerador.wGrupo(u"/infVeiculo");
    }
    alertaOcorrencias("#148", "infVeiculo", d.infVeiculo.Count(), 999, "");
    Gerador.wGrupo(u"/detGTV");
}

} // namespace quorel::cte
