// The modal groups, the carried documents and the closing groups of the MDF-e writer.
#include "fiscal/transport/mdfe/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::mdfe {

namespace {
// Reduces a value to its digits so that punctuation does not count against fixed field sizes: an
// RNTRC held as "1234-5678" is passed on as "12345678", eight characters, as the field needs.
QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
// The lambdas further down take their ids, tags and descriptions as const char*, while TGerador is
// fed UTF-16 text, so they convert here. Decoding as UTF-8 keeps accented letters intact.
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

// ---- Modals ----------------------------------------------------------------------------------

void TMDFeW::GerarInfModal()
{
    const TIde& i = MDFe->Ide;
    // The version comes from the document layout and the modal together, so it has to be looked up
    // again if either changes. The attribute is part of the opening text, which is why the closing
    // call at the end names the bare group.
    Gerador.wGrupo(QString(QStringLiteral("infModal versaoModal=\"") + GetVersaoModalMDFe(VersaoDF, i.modal) + u'"'), u"#041");
    // Ide.modal alone decides which modal group is written. Data filled in for another modal is
    // ignored without an alert, and a value outside these four would leave infModal with no child.
    switch (i.modal) {
    case TModalMDFe::moRodoviario: GerarRodo(); break;
    case TModalMDFe::moAereo: GerarAereo(); break;
    case TModalMDFe::moAquaviario: GerarAquav(); break;
    case TModalMDFe::moFerroviario: GerarFerrov(); break;
    }
    Gerador.wGrupo(u"/infModal");
}

// The two layouts read the carrier data from different parts of the model: 3.00 from rodo.infANTT,
// 1.00 from RNTRC, CIOT and valePed directly in rodo. Filling just one set leaves the other layout
// without it. The order of the calls is the order of the elements in the XML, so moving one
// changes the document.
void TMDFeW::GerarRodo()
{
    const Trodo& r = MDFe->rodo;
    Gerador.wGrupo(u"rodo", u"#01");
    if (v3()) {
        const TinfANTT& a = r.infANTT;
        // One filled item is enough to open infANTT. The toll data is judged by its disp list, the
        // same test GerarValePedagio makes, so a categCombVeic without any disp does not open the
        // group.
        if (!a.RNTRC.isEmpty() || a.infCIOT.Count() > 0 || a.valePed.disp.Count() > 0 || a.infContratante.Count() > 0
            || a.infPag.Count() > 0) {
            Gerador.wGrupo(u"infANTT", u"#02");
            Gerador.wCampo(tcStr, u"#02", u"RNTRC", 8, 8, 0, digitos(a.RNTRC),
                           u"Registro Nacional de Transportadores Rodoviários de Carga");
            for (qsizetype k = 0; k < a.infCIOT.Count(); ++k) {
                const auto& c = a.infCIOT.Items(k);
                Gerador.wGrupo(u"infCIOT", u"#04");
                Gerador.wCampo(tcStr, u"#05", u"CIOT", 12, 12, 0, c.CIOT, u"Código Identificador da Operação de Transporte");
                Gerador.wCampoCNPJCPF(u"#06", u"#07", c.CNPJCPF, true, true);
                Gerador.wGrupo(u"/infCIOT");
            }
            // The check runs after the loop and the loop has no cap, so nothing is cut: with 991
            // entries all 991 are in the XML and the excess shows up as an alert. The other count
            // checks work the same way.
            alertaOcorrencias("#04", "infCIOT", a.infCIOT.Count(), 990);
            // Under 3.00 the toll vouchers are a child of infANTT, so this call has to stay before
            // the group closes. The 1.00 call comes after the trailers instead.
            GerarValePedagio(a.valePed, true);
            for (qsizetype k = 0; k < a.infContratante.Count(); ++k) {
                const auto& c = a.infContratante.Items(k);
                Gerador.wGrupo(u"infContratante", u"#15");
                Gerador.wCampo(tcStr, u"#", u"xNome", 2, 60, 0, c.xNome, u"Razão Social ou Nome");
                // A contractor goes out under one identification. A foreign id wins and CNPJCPF is
                // then left out; with both empty the CNPJ/CPF branch runs, so the missing document
                // is handled by the field rules there.
                if (!c.idEstrangeiro.isEmpty())
                    Gerador.wCampo(tcStr, u"#", u"idEstrangeiro", 2, 20, 0, c.idEstrangeiro, u"***");
                else
                    Gerador.wCampoCNPJCPF(u"#16", u"#17", c.CNPJCPF, true, true);
                // The contract needs both a number and a value other than zero. Number "123" with
                // value 0 writes no infContrato at all, rather than a group with one half missing.
                if (!c.infContrato.NroContrato.isEmpty() && c.infContrato.vContratoGlobal != 0) {
                    Gerador.wGrupo(u"infContrato", u"#22");
                    Gerador.wCampo(tcStr, u"#23", u"NroContrato", 1, 20, 1, c.infContrato.NroContrato,
                                   u"Numero do Contrato do Transportador");
                    Gerador.wCampo(tcDe2, u"#24", u"vContratoGlobal", 1, 15, 1, c.infContrato.vContratoGlobal,
                                   u"Valor Global do Contrato");
                    Gerador.wGrupo(u"/infContrato");
                }
                Gerador.wGrupo(u"/infContratante");
            }
            alertaOcorrencias("#15", "infContratante", a.infContratante.Count(), 990);
            // Reads rodo.infANTT.infPag by itself and adds its groups at the current position, so
            // it must run while infANTT is still open.
            GerarInfPag();
            Gerador.wGrupo(u"/infANTT");
        }
    } else {
        // Layout 1.00 has no infANTT group: RNTRC and a single CIOT sit directly under rodo, where
        // 3.00 allows a list of CIOT entries, each with its own CNPJ or CPF.
        Gerador.wCampo(tcStr, u"#02", u"RNTRC", 8, 8, 0, digitos(r.RNTRC),
                       u"Registro Nacional de Transportadores Rodoviários de Carga");
        Gerador.wCampo(tcStr, u"#03", u"CIOT", 12, 12, 0, r.CIOT, u"Código Identificador da Operação de Transporte");
    }
    const TveicTracao& t = r.veicTracao;
    // Passing true makes GerarVeiculo add the drivers and the wheel type, which it fetches from
    // the model itself because they are not among the arguments.
    GerarVeiculo(true, t.cInt, t.placa, t.RENAVAM, t.tara, t.capKG, t.capM3, t.prop, t.tpCar, t.UF, -1);
    for (qsizetype k = 0; k < r.veicReboque.Count(); ++k) {
        const auto& v = r.veicReboque.Items(k);
        GerarVeiculo(false, v.cInt, v.placa, v.RENAVAM, v.tara, v.capKG, v.capM3, v.prop, v.tpCar, v.UF, static_cast<int>(k));
    }
    // Three trailers is the limit. A fourth is still written in full and then reported here.
    alertaOcorrencias("#15", "veicReboque", r.veicReboque.Count(), 3);
    // The 1.00 vouchers come from rodo.valePed, not from infANTT. The false flag keeps out
    // vValePed, tpValePed and categCombVeic, which only 3.00 writes.
    if (!v3()) GerarValePedagio(r.valePed, false);
    Gerador.wCampo(tcStr, u"#45", u"codAgPorto", 1, 16, 0, r.codAgPorto, u"Código de Agendamento no Porto");
    if (v3()) {
        // Each seal gets a lacRodo group of its own, since nLacre holds one number; a list joined
        // into one text would soon break the limit of 20 characters.
        for (qsizetype k = 0; k < r.lacRodo.Count(); ++k) {
            Gerador.wGrupo(u"lacRodo", u"#57");
            Gerador.wCampo(tcStr, u"#58", u"nLacre", 1, 20, 1, r.lacRodo.Items(k).nLacre, u"Número dos Lacres");
            Gerador.wGrupo(u"/lacRodo");
        }
        alertaOcorrencias("#57", "lacRodo", r.lacRodo.Count(), 990);
    }
    Gerador.wGrupo(u"/rodo");
}

// Serves both layouts, with the record and the flag chosen by the caller. The two belong together:
// infANTT.valePed goes with true and rodo.valePed with false, and the flag must agree with
// VersaoDF.
void TMDFeW::GerarValePedagio(const TvalePed& vale, bool versao3)
{
    // Without any disp the whole valePed group is left out, including categCombVeic, even if that
    // is set.
    if (vale.disp.Count() == 0) return;
    Gerador.wGrupo(u"valePed", u"#23");
    for (qsizetype k = 0; k < vale.disp.Count(); ++k) {
        const auto& d = vale.disp.Items(k);
        Gerador.wGrupo(u"disp", u"#24");
        Gerador.wCampo(tcStr, u"#25", u"CNPJForn", 14, 14, 1, d.CNPJForn, u"CNPJ da empresa fornecedora do Vale-Pedágio");
        // CNPJPg in the model can hold a CNPJ or a CPF, and under 3.00 its length picks the tag:
        // 14 characters go out as CNPJPg, any other length as CPFPg. The raw characters are
        // counted, so the model must hold bare digits. Layout 1.00 knows only the CNPJ tag.
        if (!versao3 || d.CNPJPg.size() == 14)
            Gerador.wCampo(tcStr, u"#26", u"CNPJPg", 14, 14, 0, d.CNPJPg, u"CNPJ do responsável pelo pagamento do Vale-Pedágio");
        else
            Gerador.wCampo(tcStr, u"#26", u"CPFPg", 11, 11, 0, d.CNPJPg, u"CNPJ do responsável pelo pagamento do Vale-Pedágio");
        Gerador.wCampo(tcStr, u"#27", u"nCompra", 1, 20, 0, d.nCompra, u"Número do comprovante de compra");
        if (versao3) {
            Gerador.wCampo(tcDe2, u"#20", u"vValePed", 1, 15, 1, d.vValePed, u"Valor do Vale-Pedagio");
            Gerador.wCampo(tcStr, u"#", u"tpValePed", 1, 2, 0, tpValePedToStr(d.tpValePed), u"Tipo de Vale Pedágio");
        }
        Gerador.wGrupo(u"/disp");
    }
    alertaOcorrencias("#24", "disp", vale.disp.Count(), 990);
    // The category belongs to the vehicle combination and not to a voucher, so it is written once,
    // after the last disp.
    if (versao3)
        Gerador.wCampo(tcStr, u"#", u"categCombVeic", 1, 2, 0, categCombVeicToStr(vale.categCombVeic),
                       u"Categoria de Combinação Veicular");
    Gerador.wGrupo(u"/valePed");
}

void TMDFeW::GerarInfPag()
{
    const TinfPagCollection& lista = MDFe->rodo.infANTT.infPag;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const TinfPagCollectionItem& p = lista.Items(k);
        Gerador.wGrupo(u"infPag", u"#");
        Gerador.wCampo(tcStr, u"#", u"xNome", 2, 60, 0, p.xNome, u"Razão Social ou Nome");
        // Same precedence as for the contractor: a foreign id replaces the CNPJ or CPF, so the two
        // never appear together in one payment.
        if (!p.idEstrangeiro.isEmpty())
            Gerador.wCampo(tcStr, u"#", u"idEstrangeiro", 2, 20, 0, p.idEstrangeiro, u"Identificação do Estrangeiro");
        else
            Gerador.wCampoCNPJCPF(u"#", u"#", p.CNPJCPF, true, true);
        for (qsizetype c = 0; c < p.Comp.Count(); ++c) {
            const auto& comp = p.Comp.Items(c);
            Gerador.wGrupo(u"Comp", u"#");
            Gerador.wCampo(tcStr, u"#", u"tpComp", 2, 2, 1, TCompToStr(comp.tpComp), u"Tipo de Componente de Pagamento do Frete");
            Gerador.wCampo(tcDe2, u"#", u"vComp", 1, 15, 1, comp.vComp, u"Valor do Componente de Pagamento do Frete");
            Gerador.wCampo(tcStr, u"#", u"xComp", 2, 60, 0, comp.xComp,
                           u"Descrição do Componente de Pagamento do Frete (Outros)");
            Gerador.wGrupo(u"/Comp");
        }
        // The limit holds for each payment separately, so the check stands inside the outer loop;
        // the number of payments is checked once at the end.
        alertaOcorrencias("#", "Comp", p.Comp.Count(), 990);
        Gerador.wCampo(tcDe2, u"#", u"vContrato", 1, 15, 1, p.vContrato, u"Valor do Contrato");
        Gerador.wCampo(tcStr, u"#", u"indAltoDesemp", 1, 1, 0, indAltoDesempToStr(p.indAltoDesemp));
        Gerador.wCampo(tcStr, u"#", u"indPag", 1, 1, 1, TIndPagToStr(p.indPag), u"Indicador da forma de pagamento");
        Gerador.wCampo(tcDe2, u"#", u"vAdiant", 1, 15, 0, p.vAdiant, u"Valor do Adiantamento");
        // The tag exists only in the affirmative. For any other value it is left out completely;
        // no "0" is written.
        if (p.indAntecipaAdiant == TIndicador::tiSim) Gerador.wCampo(tcStr, u"#", u"indAntecipaAdiant", 1, 1, 1, u"1");
        // Instalments count only for payment in terms. If indPag has another value, entries left
        // in infPrazo are neither written nor counted.
        if (p.indPag == TIndPag::ipPrazo) {
            for (qsizetype c = 0; c < p.infPrazo.Count(); ++c) {
                const auto& pz = p.infPrazo.Items(c);
                Gerador.wGrupo(u"infPrazo", u"#");
                // The field is exactly three characters wide, so the number is padded: instalment
                // 1 becomes "001" and 12 becomes "012". Written as a plain integer, 1 would miss
                // the minimum length.
                Gerador.wCampo(tcStr, u"#", u"nParcela", 3, 3, 1, IntToStrZero(pz.nParcela, 3), u"Numero da Parcela");
                Gerador.wCampo(tcDat, u"#", u"dVenc", 10, 10, 1, pz.dVenc, u"Data de vencimento");
                Gerador.wCampo(tcDe2, u"#", u"vParcela", 1, 15, 1, pz.vParcela, u"Valor da Parcela");
                Gerador.wGrupo(u"/infPrazo");
            }
            alertaOcorrencias("#", "infPrazo", p.infPrazo.Count(), 990);
        }
        Gerador.wCampo(tcStr, u"#", u"tpAntecip", 1, 1, 0, tpAntecipToStr(p.tpAntecip),
                       u"Tipo de Permissão de Antecipação das parcelas");
        const TinfBanc& b = p.infBanc;
        // The group is opened for every payment and takes one way of paying, in this order: PIX
        // key, CNPJ of the payment institution, bank and branch. With a PIX key present the other
        // data is ignored. With nothing filled the last branch runs and hands empty bank and
        // branch codes to the field rules.
        Gerador.wGrupo(u"infBanc", u"#");
        if (!b.PIX.isEmpty()) {
            Gerador.wCampo(tcStr, u"#", u"PIX", 2, 60, 1, b.PIX, u"Chave PIX");
        } else if (!b.CNPJIPEF.isEmpty()) {
            Gerador.wCampo(tcStr, u"#", u"CNPJIPEF", 14, 14, 1, b.CNPJIPEF,
                           u"CNPJ da Instituição de pagamento Eletrônico do Frete");
        } else {
            Gerador.wCampo(tcStr, u"#", u"codBanco", 3, 5, 1, b.codBanco, u"Código do Banco");
            Gerador.wCampo(tcStr, u"#", u"codAgencia", 1, 10, 1, b.codAgencia, u"Código da Agência");
        }
        Gerador.wGrupo(u"/infBanc");
        Gerador.wGrupo(u"/infPag");
    }
    alertaOcorrencias("#", "infPag", lista.Count(), 990);
}

// Writes the traction vehicle or one trailer in the same field order. The flag chooses the group
// name, the ids used in alerts, whether capKG is required, and whether drivers and wheel type are
// added. Those two are read from MDFe->rodo.veicTracao, so true may be passed only for that
// vehicle.
void TMDFeW::GerarVeiculo(bool tracao, const QString& cInt, const QString& placa, const QString& renavam, int tara,
                          int capKG, int capM3, const Tprop& prop, TpcteTipoCarroceria tpCar, const QString& uf, int)
{
    // The trailer's ids run twenty on from the traction vehicle's.
    auto id = [tracao](int n, const char* sufixo = "") {
        // Gives two digits with a leading zero: id(5) is "#05" for the traction vehicle and "#25"
        // for a trailer, and id(6, "a") is "#06a" or "#26a".
        return QStringLiteral("#%1%2").arg(tracao ? n : n + 20, 2, 10, QLatin1Char('0')).arg(QLatin1StringView(sufixo));
    };
    // Kept in a variable because the closing tag at the end is built from it; opening and closing
    // names cannot drift apart.
    const QString grupo = tracao ? QStringLiteral("veicTracao") : QStringLiteral("veicReboque");
    Gerador.wGrupo(grupo, QStringView(tracao ? u"#04" : u"#24"));
    Gerador.wCampo(tcStr, id(5), u"cInt", 1, 10, 0, cInt, u"Código interno do veículo");
    Gerador.wCampo(tcStr, id(6), u"placa", 1, 7, 1, placa, u"Placa do Veículo");
    Gerador.wCampo(tcStr, id(6, "a"), u"RENAVAM", 9, 11, 0, renavam, u"RENAVAM");
    Gerador.wCampo(tcInt, id(7), u"tara", 1, 6, 1, tara, u"Tara em KG");
    // The two vehicle kinds differ here: the capacity in kg is optional for the traction vehicle
    // and required for a trailer.
    Gerador.wCampo(tcInt, id(8), u"capKG", 1, 6, tracao ? 0 : 1, capKG, u"Capacidade em KG");
    Gerador.wCampo(tcInt, id(9), u"capM3", 1, 3, 0, capM3, u"Capacidade em m3");
    // The owner group depends on document, RNTRC or name; an IE, UF or tpProp alone does not open
    // it. Once open, its fields are passed as required, so an owner with only a name also brings
    // in the rules for the missing rest.
    if (!prop.CNPJCPF.isEmpty() || !prop.RNTRC.isEmpty() || !prop.xNome.isEmpty()) {
        // Owner ids count up from this base: document at base and base + 1, RNTRC at + 2, name at
        // + 3, IE at + 4, UF at + 5, tpProp at + 6. That is 11 to 17 for the traction vehicle and
        // 31 to 37 for a trailer.
        const int base = tracao ? 11 : 31;
        Gerador.wGrupo(u"prop", QStringView(tracao ? u"#32" : u"#30"));
        Gerador.wCampoCNPJCPF(QStringLiteral("#%1").arg(base), QStringLiteral("#%1").arg(base + 1), prop.CNPJCPF, true, true);
        Gerador.wCampo(tcStr, QStringLiteral("#%1").arg(base + 2), u"RNTRC", 8, 8, 1, digitos(prop.RNTRC),
                       u"Registro Nacional de Transportadores Rodoviários de Carga");
        Gerador.wCampo(tcStr, QStringLiteral("#%1").arg(base + 3), u"xNome", 2, 60, 1, prop.xNome, u"Razão Social ou Nome");
        const QString idIE = QStringLiteral("#%1").arg(base + 4);
        // An empty IE and the word ISENTO must skip the digit filter, which would turn ISENTO into
        // an empty text; the minimum length of 0 lets the empty one through. The comparison is
        // exact, so the word must be stored in capitals. Any other IE is cut down to its digits
        // and needs at least two.
        if (prop.IE.isEmpty() || prop.IE == u"ISENTO")
            Gerador.wCampo(tcStr, idIE, u"IE", 0, 14, 1, prop.IE, u"Inscrição Estadual");
        else
            Gerador.wCampo(tcStr, idIE, u"IE", 2, 14, 1, digitos(prop.IE), u"Inscrição Estadual");
        const QString idUF = QStringLiteral("#%1").arg(base + 5);
        Gerador.wCampo(tcStr, idUF, u"UF", 2, 2, 1, prop.UF, u"Código do UF (Unidade da Federação)");
        // The length rule accepts any two letters, so the state code is checked separately. The
        // tag has already been written by then; the alert only adds to the result.
        if (!ValidarUF(prop.UF)) Gerador.wAlerta(idUF, u"UF", u"Sigla da UF", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, QStringLiteral("#%1").arg(base + 6), u"tpProp", 1, 1, 1, TpPropToStr(prop.tpProp),
                       u"Tipo de Proprietário");
        Gerador.wGrupo(u"/prop");
    }
    // Drivers and tpRod belong between the owner and tpCar, which is why they are handled in the
    // middle of the shared code and not by the caller after it.
    if (tracao) {
        const TveicTracao& t = MDFe->rodo.veicTracao;
        for (qsizetype k = 0; k < t.condutor.Count(); ++k) {
            Gerador.wGrupo(u"condutor", u"#18");
            Gerador.wCampo(tcStr, u"#19", u"xNome", 2, 60, 1, t.condutor.Items(k).xNome, u"Razão Social ou Nome");
            Gerador.wCampo(tcStr, u"#20", u"CPF", 11, 11, 1, t.condutor.Items(k).CPF, u"CPF");
            Gerador.wGrupo(u"/condutor");
        }
        alertaOcorrencias("#18", "condutor", t.condutor.Count(), 10);
        Gerador.wCampo(tcStr, u"#21", u"tpRod", 2, 2, 1, TpRodadoToStr(t.tpRod), u"Tipo de Rodado");
    }
    Gerador.wCampo(tcStr, QStringView(tracao ? u"#22" : u"#38"), u"tpCar", 2, 2, 1, TpCarroceriaToStr(tpCar), u"Tipo de Carroceria");
    const QString idUF = tracao ? QStringLiteral("#23") : QStringLiteral("#39");
    Gerador.wCampo(tcStr, idUF, u"UF", 2, 2, 0, uf, u"Código do UF (Unidade da Federação)");
    // The vehicle's own UF is optional, unlike the owner's, so an empty one is not validated and
    // raises no alert here.
    if (!uf.isEmpty() && !ValidarUF(uf)) Gerador.wAlerta(idUF, u"UF", u"Sigla da UF", u"Conteúdo inválido");
    Gerador.wGrupo(QString(u'/' + grupo));
}

// The air group is the same in both layouts. The flight date is the one optional field; the others
// are passed as required, so gaps in them turn into alerts and do not stop the writing.
void TMDFeW::GerarAereo()
{
    const Taereo& a = MDFe->aereo;
    Gerador.wGrupo(u"aereo", u"#01");
    Gerador.wCampo(tcStr, u"#02", u"nac", 1, 4, 1, a.nac, u"Marca da Nacionalidade da Aeronave");
    Gerador.wCampo(tcStr, u"#03", u"matr", 1, 6, 1, a.matr, u"Marca da Matricula da Aeronave");
    Gerador.wCampo(tcStr, u"#04", u"nVoo", 5, 9, 1, a.nVoo, u"Número do Vôo");
    Gerador.wCampo(tcStr, u"#05", u"cAerEmb", 3, 4, 1, a.cAerEmb, u"Aeródromo de Embarque");
    Gerador.wCampo(tcStr, u"#06", u"cAerDes", 3, 4, 1, a.cAerDes, u"Aeródromo de Destino");
    Gerador.wCampo(tcDat, u"#07", u"dVoo", 10, 10, 0, a.dVoo, u"Data do Vôo");
    Gerador.wGrupo(u"/aereo");
}

// Writes the water modal: vessel and voyage first, then the lists of terminals, convoy vessels and
// empty units, each followed by its own count check. Layout 3.00 adds fields and one whole list in
// between, so the position of each version test matters.
void TMDFeW::GerarAquav()
{
    const Taquav& a = MDFe->aquav;
    Gerador.wGrupo(u"aquav", u"#01");
    // The layouts identify this group differently: 3.00 by the ship's irin, 1.00 by the CNPJ of
    // the shipping agency. The model has a field for each, and only the one for the current layout
    // is read.
    if (v3())
        Gerador.wCampo(tcStr, u"#03", u"irin", 1, 10, 1, a.irin, u"Irin do navio sempre deverá ser informado");
    else
        Gerador.wCampo(tcStr, u"#02", u"CNPJAgeNav", 14, 14, 1, a.CNPJAgeNav, u"CNPJ da Agência de Navegação");
    Gerador.wCampo(tcStr, u"#04", u"tpEmb", 2, 2, 1, a.tpEmb, u"Tipo de Embarcação");
    Gerador.wCampo(tcStr, u"#05", u"cEmbar", 1, 10, 1, a.cEmbar, u"Código da Embarcação");
    Gerador.wCampo(tcStr, u"#06", u"xEmbar", 1, 60, 1, a.xEmbar, u"Nome da Embarcação");
    // The model calls this nViagem but the element is nViag. The tag text is what the layout
    // fixes, so it must not be adjusted to the field name.
    Gerador.wCampo(tcStr, u"#07", u"nViag", 1, 10, 1, a.nViagem, u"Número da Viagem");
    Gerador.wCampo(tcStr, u"#08", u"cPrtEmb", 1, 5, 1, a.cPrtEmb, u"Código do Porto de Embarque");
    Gerador.wCampo(tcStr, u"#09", u"cPrtDest", 1, 5, 1, a.cPrtDest, u"Código do Porto de Destino");
    if (v3()) {
        Gerador.wCampo(tcStr, u"#10", u"prtTrans", 1, 60, 0, a.prtTrans, u"Porto de Transbordo");
        Gerador.wCampo(tcStr, u"#11", u"tpNav", 1, 1, 0, TpNavegacaoToStr(a.tpNav), u"Tipo de Navegação");
    }
    for (qsizetype k = 0; k < a.infTermCarreg.Count(); ++k) {
        Gerador.wGrupo(u"infTermCarreg", u"#12");
        Gerador.wCampo(tcStr, u"#13", u"cTermCarreg", 1, 8, 1, a.infTermCarreg.Items(k).cTermCarreg,
                       u"Código do Terminal de Carregamento");
        Gerador.wCampo(tcStr, u"#13", u"xTermCarreg", 1, 60, 1, a.infTermCarreg.Items(k).xTermCarreg,
                       u"Nome do Terminal de Carregamento");
        Gerador.wGrupo(u"/infTermCarreg");
    }
    // Loading and unloading terminals are counted apart, five of each, so a voyage with five of
    // both raises no alert.
    alertaOcorrencias("#12", "infTermCarreg", a.infTermCarreg.Count(), 5);
    for (qsizetype k = 0; k < a.infTermDescarreg.Count(); ++k) {
        Gerador.wGrupo(u"infTermDescarreg", u"#14");
        Gerador.wCampo(tcStr, u"#15", u"cTermDescarreg", 1, 8, 1, a.infTermDescarreg.Items(k).cTermDescarreg,
                       u"Código do Terminal de Descarregamento");
        Gerador.wCampo(tcStr, u"#15", u"xTermDescarreg", 1, 60, 1, a.infTermDescarreg.Items(k).xTermDescarreg,
                       u"Nome do Terminal de Descarregamento");
        Gerador.wGrupo(u"/infTermDescarreg");
    }
    alertaOcorrencias("#14", "infTermDescarreg", a.infTermDescarreg.Count(), 5);
    for (qsizetype k = 0; k < a.infEmbComb.Count(); ++k) {
        Gerador.wGrupo(u"infEmbComb", u"#16");
        Gerador.wCampo(tcStr, u"#17", u"cEmbComb", 1, 10, 1, a.infEmbComb.Items(k).cEmbComb, u"Código da Embarcação do comboio");
        // Both layouts list the convoy vessels; only the barge identification inside each entry is
        // new in 3.00.
        if (v3()) Gerador.wCampo(tcStr, u"#18", u"xBalsa", 1, 60, 1, a.infEmbComb.Items(k).xBalsa, u"Identificador da Balsa");
        Gerador.wGrupo(u"/infEmbComb");
    }
    alertaOcorrencias("#16", "infEmbComb", a.infEmbComb.Count(), 30);
    for (qsizetype k = 0; k < a.infUnidCargaVazia.Count(); ++k) {
        Gerador.wGrupo(u"infUnidCargaVazia", u"#019");
        Gerador.wCampo(tcStr, u"#020", u"idUnidCargaVazia", 1, 20, 1, a.infUnidCargaVazia.Items(k).idUnidCargaVazia,
                       u"Identificação da Unidade de Carga");
        Gerador.wCampo(tcStr, u"#021", u"tpUnidCargaVazia", 1, 1, 1, UnidCargaToStr(a.infUnidCargaVazia.Items(k).tpUnidCargaVazia),
                       u"Tipo de Unidade de Carga");
        Gerador.wGrupo(u"/infUnidCargaVazia");
    }
    alertaOcorrencias("#19", "infUnidCargaVazia", a.infUnidCargaVazia.Count(), 999);
    // Empty transport units exist only in 3.00. The count check is inside the branch too, so under
    // 1.00 a filled list is neither written nor reported.
    if (v3()) {
        for (qsizetype k = 0; k < a.infUnidTranspVazia.Count(); ++k) {
            Gerador.wGrupo(u"infUnidTranspVazia", u"#022");
            Gerador.wCampo(tcStr, u"#023", u"idUnidTranspVazia", 1, 20, 1, a.infUnidTranspVazia.Items(k).idUnidTranspVazia,
                           u"Identificação da Unidade de Transporte");
            Gerador.wCampo(tcStr, u"#024", u"tpUnidTranspVazia", 1, 1, 1,
                           UnidTranspToStr(a.infUnidTranspVazia.Items(k).tpUnidTranspVazia), u"Tipo de Unidade de Transporte");
            Gerador.wGrupo(u"/infUnidTranspVazia");
        }
        alertaOcorrencias("#22", "infUnidTranspVazia", a.infUnidTranspVazia.Count(), 999);
    }
    Gerador.wGrupo(u"/aquav");
}

// Writes one trem group for the train as a whole and then a vag group per wagon, in model order.
void TMDFeW::GerarFerrov()
{
    const Tferrov& f = MDFe->ferrov;
    Gerador.wGrupo(u"ferrov", u"#01");
    Gerador.wGrupo(u"trem", u"#02");
    Gerador.wCampo(tcStr, u"#03", u"xPref", 1, 10, 1, f.xPref, u"Prefixo do Trem");
    // Uses wDataHora and not wCampo because the text of a date-time depends on the layout; writing
    // it directly would give both layouts the same form.
    wDataHora("#04", "dhTrem", 0, f.dhTrem, "Data e Hora de liberação do Trem na origem", true);
    Gerador.wCampo(tcStr, u"#05", u"xOri", 1, 3, 1, f.xOri, u"Origem do Trem");
    Gerador.wCampo(tcStr, u"#06", u"xDest", 1, 3, 1, f.xDest, u"Destino do Trem");
    // Taken as stored in the model. It is not derived from the vag list or compared with it, so
    // whoever fills the model must keep the two consistent.
    Gerador.wCampo(tcInt, u"#07", u"qVag", 1, 3, 1, f.qVag, u"Quantidade de vagões carregados");
    Gerador.wGrupo(u"/trem");
    for (qsizetype k = 0; k < f.vag.Count(); ++k) {
        const auto& v = f.vag.Items(k);
        Gerador.wGrupo(u"vag", u"#08");
        if (MDFe->infMDFe.versao >= 3) {
            Gerador.wCampo(tcDe3, u"#09", u"pesoBC", 1, 7, 1, v.pesoBC, u"****");
            Gerador.wCampo(tcDe3, u"#10", u"pesoR", 1, 7, 1, v.pesoR, u"****");
            Gerador.wCampo(tcStr, u"#11", u"tpVag", 1, 3, 0, v.tpVag, u"****");
        }
        Gerador.wCampo(tcStr, u"#12", u"serie", 3, 3, 1, v.serie, u"Número de série");
        Gerador.wCampo(tcInt, u"#13", u"nVag", 1, 8, 1, v.nVag, u"Número de Identificação do vagão");
        Gerador.wCampo(tcInt, u"#14", u"nSeq", 1, 3, 0, v.nSeq, u"Sequência do vagão na composição");
        Gerador.wCampo(tcDe3, u"#15", u"TU", 1, 7, 1, v.TU, u"Tonelada Útil");
        Gerador.wGrupo(u"/vag");
    }
    alertaOcorrencias("#08", "vag", f.vag.Count(), 990);
    Gerador.wGrupo(u"/ferrov");
}

// ---- Carried documents ----------------------------------------------------------------------

void TMDFeW::GerarUnidadesTransporte(const TinfUnidTranspCTeCollection& lista)
{
    // Shared by all five document kinds in GerarInfDoc, in both layouts. The nesting is transport
    // unit, then its load units, each level with its own seals. The ids are fixed, so an alert
    // from here names the field but not the document it belongs to. An empty list writes nothing.
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& t = lista.Items(k);
        Gerador.wGrupo(u"infUnidTransp", u"#051");
        Gerador.wCampo(tcStr, u"#052", u"tpUnidTransp", 1, 1, 1, UnidTranspToStr(t.tpUnidTransp), u"Tipo de Unidade de Transporte");
        Gerador.wCampo(tcStr, u"#053", u"idUnidTransp", 1, 20, 1, t.idUnidTransp, u"Identificação da Unidade de Transporte");
        for (qsizetype l = 0; l < t.lacUnidTransp.Count(); ++l) {
            Gerador.wGrupo(u"lacUnidTransp", u"#054");
            Gerador.wCampo(tcStr, u"#055", u"nLacre", 1, 20, 1, t.lacUnidTransp.Items(l).nLacre, u"Número dos Lacres");
            Gerador.wGrupo(u"/lacUnidTransp");
        }
        for (qsizetype c = 0; c < t.infUnidCarga.Count(); ++c) {
            const auto& carga = t.infUnidCarga.Items(c);
            Gerador.wGrupo(u"infUnidCarga", u"#056");
            Gerador.wCampo(tcStr, u"#057", u"tpUnidCarga", 1, 1, 1, UnidCargaToStr(carga.tpUnidCarga), u"Tipo de Unidade de Carga");
            Gerador.wCampo(tcStr, u"#058", u"idUnidCarga", 1, 20, 1, carga.idUnidCarga, u"Identificação da Unidade de Carga");
            for (qsizetype l = 0; l < carga.lacUnidCarga.Count(); ++l) {
                Gerador.wGrupo(u"lacUnidCarga", u"#059");
                Gerador.wCampo(tcStr, u"#060", u"nLacre", 1, 20, 1, carga.lacUnidCarga.Items(l).nLacre, u"Número dos Lacres");
                Gerador.wGrupo(u"/lacUnidCarga");
            }
            // The prorated quantity appears at two levels: here for one load unit, and once more
            // after the loop for the whole transport unit. Both are written as stored; the parts
            // are not summed or compared with the total.
            Gerador.wCampo(tcDe2, u"#061", u"qtdRat", 1, 5, 0, carga.qtdRat, u"Quantidade Rateada");
            Gerador.wGrupo(u"/infUnidCarga");
        }
        Gerador.wCampo(tcDe2, u"#062", u"qtdRat", 1, 5, 0, t.qtdRat, u"Quantidade Rateada");
        Gerador.wGrupo(u"/infUnidTransp");
    }
}

// Writes the dangerous goods of one document. The id parameter only labels the count alert: CT-e
// passes "#89", NF-e and MDF-e pass "#369". The fields inside use the same ids for all of them.
void TMDFeW::GerarPeri(const TPeriCTeCollection& lista, const char* idAlerta)
{
    // Leaves before the count check as well, so under 1.00 any goods listed here have no effect on
    // the XML or on the alerts.
    if (!v3()) return;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& p = lista.Items(k);
        Gerador.wGrupo(u"peri", u"#89");
        Gerador.wCampo(tcStr, u"#90", u"nONU", 1, 4, 1, p.nONU, u"Número ONU/UN");
        Gerador.wCampo(tcStr, u"#91", u"xNomeAE", 1, 150, 1, p.xNomeAE, u"Nome apropriado para embarque do produto");
        Gerador.wCampo(tcStr, u"#92", u"xClaRisco", 1, 40, 1, p.xClaRisco, u"Classe e Risco secundário");
        Gerador.wCampo(tcStr, u"#93", u"grEmb", 1, 6, 0, p.grEmb, u"Grupo de Embalagem");
        Gerador.wCampo(tcStr, u"#94", u"qTotProd", 1, 20, 1, p.qTotProd, u"Quantidade total por produto");
        Gerador.wCampo(tcStr, u"#95", u"qVolTipo", 1, 60, 0, p.qVolTipo, u"Quantidade e tipo de volumes");
        Gerador.wGrupo(u"/peri");
    }
    alertaOcorrencias(idAlerta, "peri", lista.Count(), 990);
}

// Groups the carried documents by unloading municipality. The issuer type decides what is read: a
// carrier lists CT-e and paper CT; own cargo or a globalized CT-e lists NF-e and paper NF. The
// water modal adds MDF-e on top, whatever the issuer type. Lists that do not fit are skipped
// without an alert, so a wrong tpEmit shows up as missing documents.
void TMDFeW::GerarInfDoc()
{
    const TIde& ide = MDFe->Ide;
    const bool transportadora = ide.tpEmit == TTpEmitenteMDFe::teTransportadora;
    // An issuer with a globalized CT-e is treated like own cargo here: it lists the NF-e, and its
    // infCTe entries are not read.
    const bool cargaPropria = ide.tpEmit == TTpEmitenteMDFe::teTranspCargaPropria
        || ide.tpEmit == TTpEmitenteMDFe::teTranspCTeGlobalizado;
    const auto& municipios = MDFe->infDoc.infMunDescarga;
    Gerador.wGrupo(u"infDoc", u"#040");
    for (qsizetype k = 0; k < municipios.Count(); ++k) {
        const auto& m = municipios.Items(k);
        Gerador.wGrupo(u"infMunDescarga", u"#045");
        Gerador.wCampo(tcInt, u"#046", u"cMunDescarga", 7, 7, 1, m.cMunDescarga, u"Código do Município");
        // Seven digits are enough for the length rule, so whether the number is a real
        // municipality code needs this separate check.
        if (!ValidarMunicipio(m.cMunDescarga))
            Gerador.wAlerta(u"#045", u"cMunDescarga", u"Código do Município", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#046", u"xMunDescarga", 2, 60, 1, m.xMunDescarga, u"Nome do Município");
        // Shared by the CT-e, NF-e and MDF-e keys. Filtering to digits also removes a prefix:
        // "CTe" followed by 44 digits becomes the 44 digits the field demands. The key is written
        // first and validated afterwards, so a bad key still appears in the XML. An empty key
        // skips the second check and is left to the field rule, which avoids two alerts for one
        // gap.
        auto chave = [this](const char* id, const char* tag, const QString& valor, const char* descricao) {
            const QString d = digitos(valor);
            Gerador.wCampo(tcEsp, u(id), u(tag), 44, 44, 1, d, u(descricao));
            if (!d.isEmpty() && !ValidarChave(d)) Gerador.wAlerta(u(id), u(tag), u(descricao), u"Conteúdo inválido");
        };
        if (transportadora) {
            for (qsizetype c = 0; c < m.infCTe.Count(); ++c) {
                const auto& d = m.infCTe.Items(c);
                Gerador.wGrupo(u"infCTe", u"#048");
                chave("#049", "chCTe", d.chCTe, "Chave de acesso do CT-e referenciado");
                Gerador.wCampo(tcStr, u"#050", u"SegCodBarra", 36, 36, 0, d.SegCodBarra, u"Segundo código de barras");
                if (v3()) Gerador.wCampo(tcStr, u"#050", u"indReentrega", 1, 1, 0, d.indReentrega, u"Indicador de reentrega");
                GerarUnidadesTransporte(d.infUnidTransp);
                GerarPeri(d.peri, "#89");
                // Partial delivery needs the 3.00 layout, the air modal and at least one quantity
                // other than zero. Once the group is open both quantities are written, so a total
                // of 10 with a partial quantity of 0 still gives both tags.
                if (v3() && ide.modal == TModalMDFe::moAereo
                    && (d.infEntregaParcial.qtdTotal != 0 || d.infEntregaParcial.qtdParcial != 0)) {
                    Gerador.wGrupo(u"infEntregaParcial", u"#96");
                    Gerador.wCampo(tcDe4, u"#97", u"qtdTotal", 1, 15, 1, d.infEntregaParcial.qtdTotal, u"Quantidade Total");
                    Gerador.wCampo(tcDe4, u"#98", u"qtdParcial", 1, 15, 1, d.infEntregaParcial.qtdParcial, u"Quantidade Parcial");
                    Gerador.wGrupo(u"/infEntregaParcial");
                }
                Gerador.wGrupo(u"/infCTe");
            }
            // Counted per municipality, not per document: two municipalities with 6000 CT-e each
            // pass, although together they have 12000.
            alertaOcorrencias("#048", "infCTe", m.infCTe.Count(), 10000);
            // These documents have no access key, so they are identified by number, series and
            // date and carry their own value. They also have no redelivery mark and no dangerous
            // goods.
            for (qsizetype c = 0; c < m.infCT.Count(); ++c) {
                const auto& d = m.infCT.Items(c);
                Gerador.wGrupo(u"infCT", u"#051");
                Gerador.wCampo(tcStr, u"#052", u"nCT", 1, 20, 1, d.nCT, u"Número do CT");
                Gerador.wCampo(tcInt, u"#053", u"serie", 1, 3, 1, d.serie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcInt, u"#054", u"subser", 1, 2, 1, d.subser, u"Subsérie do CT");
                Gerador.wCampo(tcDat, u"#055", u"dEmi", 10, 10, 1, d.dEmi, u"Data de emissão");
                Gerador.wCampo(tcDe2, u"#056", u"vCarga", 1, 15, 1, d.vCarga, u"Valor do documento");
                GerarUnidadesTransporte(d.infUnidTransp);
                Gerador.wGrupo(u"/infCT");
            }
            alertaOcorrencias("#051", "infCT", m.infCT.Count(), 10000);
        }
        if (cargaPropria) {
            for (qsizetype c = 0; c < m.infNFe.Count(); ++c) {
                const auto& d = m.infNFe.Items(c);
                Gerador.wGrupo(u"infNFe", u"#057");
                chave("#058", "chNFe", d.chNFe, "Chave de acesso das NF-e referenciadas");
                Gerador.wCampo(tcStr, u"#059", u"SegCodBarra", 36, 36, 0, d.SegCodBarra, u"Segundo código de barras");
                if (v3()) Gerador.wCampo(tcStr, u"#050", u"indReentrega", 1, 1, 0, d.indReentrega, u"Indicador de reentrega");
                GerarUnidadesTransporte(d.infUnidTransp);
                GerarPeri(d.peri, "#369");
                Gerador.wGrupo(u"/infNFe");
            }
            alertaOcorrencias("#057", "infNFe", m.infNFe.Count(), 10000);
            for (qsizetype c = 0; c < m.infNF.Count(); ++c) {
                const auto& d = m.infNF.Items(c);
                Gerador.wGrupo(u"infNF", u"#060");
                Gerador.wCampoCNPJ(u"#061", d.CNPJ, 1058, true);
                Gerador.wCampo(tcStr, u"#062", u"UF", 2, 2, 1, d.UF, u"Inscrição Estadual");
                Gerador.wCampo(tcStr, u"#063", u"nNF", 1, 20, 1, QString::number(d.nNF), u"Número do Documento Fiscal");
                Gerador.wCampo(tcInt, u"#064", u"serie", 1, 3, 1, d.serie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcDat, u"#065", u"dEmi", 10, 10, 1, d.dEmi, u"Data de emissão");
                Gerador.wCampo(tcDe2, u"#066", u"vNF", 1, 15, 1, d.vNF, u"Valor do documento");
                Gerador.wCampo(tcInt, u"#067", u"PIN", 2, 9, 0, d.PIN, u"PIN SUFRAMA");
                GerarUnidadesTransporte(d.infUnidTransp);
                Gerador.wGrupo(u"/infNF");
            }
            alertaOcorrencias("#060", "infNF", m.infNF.Count(), 10000);
        }
        // A test of its own and not an else branch, because water transport can list MDF-e next to
        // the documents chosen by issuer type.
        if (ide.modal == TModalMDFe::moAquaviario) {
            for (qsizetype c = 0; c < m.infMDFeTransp.Count(); ++c) {
                const auto& d = m.infMDFeTransp.Items(c);
                Gerador.wGrupo(u"infMDFeTransp", u"#057");
                chave("#058", "chMDFe", d.chMDFe, "Chave de acesso das NF-e referenciadas");
                if (v3()) Gerador.wCampo(tcStr, u"#050", u"indReentrega", 1, 1, 0, d.indReentrega, u"Indicador de reentrega");
                GerarUnidadesTransporte(d.infUnidTransp);
                GerarPeri(d.peri, "#369");
                Gerador.wGrupo(u"/infMDFeTransp");
            }
            alertaOcorrencias("#057", "infMDFeTransp", m.infMDFeTransp.Count(), 10000);
        }
        Gerador.wGrupo(u"/infMunDescarga");
    }
    // Here the municipalities themselves are counted. infDoc is opened and closed even when there
    // are none.
    alertaOcorrencias("#045", "infMunDescarga", municipios.Count(), 1000);
    Gerador.wGrupo(u"/infDoc");
}

// ---- Insurance, product, seals, parties, notes, technical responsible ------------------------

void TMDFeW::GerarInfSeg()
{
    // Writes one seg group per policy: who is responsible, the insurer, the policy number and the
    // endorsements. An empty list writes nothing.
    const auto& lista = MDFe->seg;
    const TTpEmitenteMDFe tpEmit = MDFe->Ide.tpEmit;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& s = lista.Items(k);
        Gerador.wGrupo(u"seg", u"#118");
        Gerador.wGrupo(u"infResp", u"#119");
        Gerador.wCampo(tcStr, u"#120", u"respSeg", 1, 1, 1, RspSeguroMDFeToStr(s.respSeg), u"Responsável pelo Seguro");
        // The document number is written only if the service taker is responsible. For any other
        // responsible party a CNPJCPF left in the model is ignored.
        if (s.respSeg == TRspSegMDFe::rsTomadorServico) Gerador.wCampoCNPJCPF(u"#121", u"#122", s.CNPJCPF, false, true);
        Gerador.wGrupo(u"/infResp");
        // For a carrier or a globalized CT-e the insurer group is always opened, so a missing name
        // or CNPJ reaches the field rules. Other issuers get it only with both values filled: a
        // name without a CNPJ writes no infSeg and raises nothing here.
        if (tpEmit == TTpEmitenteMDFe::teTransportadora || tpEmit == TTpEmitenteMDFe::teTranspCTeGlobalizado
            || (!s.xSeg.isEmpty() && !s.CNPJ.isEmpty())) {
            Gerador.wGrupo(u"infSeg", u"#123");
            Gerador.wCampo(tcStr, u"#124", u"xSeg", 1, 30, 1, s.xSeg, u"Nome da Seguradora");
            Gerador.wCampoCNPJ(u"#125", s.CNPJ, 1058, true);
            Gerador.wGrupo(u"/infSeg");
        }
        Gerador.wCampo(tcStr, u"#126", u"nApol", 1, 20, 0, s.nApol, u"Número da Apólice");
        // nAver is a plain repeated element without a group around it, so the number of tags
        // equals the number of entries that the field rules let through. The limit applies to each
        // policy.
        for (qsizetype a = 0; a < s.aver.Count(); ++a)
            Gerador.wCampo(tcStr, u"#127", u"nAver", 1, 40, 0, s.aver.Items(a).nAver, u"Número da Averbação");
        alertaOcorrencias("#369", "nAver", s.aver.Count(), 990);
        Gerador.wGrupo(u"/seg");
    }
    alertaOcorrencias("#118", "seg", lista.Count(), 990, "Informações de seguro da carga");
}

void TMDFeW::GerarProdPred()
{
    const TprodPred& p = MDFe->prodPred;
    // The product description decides on the whole group: without it, cargo type, NCM and
    // locations are not written even if filled.
    if (p.xProd.isEmpty()) return;
    Gerador.wGrupo(u"prodPred", u"#");
    Gerador.wCampo(tcStr, u"#", u"tpCarga", 2, 2, 1, TCargaToStr(p.tpCarga), u"Tipo de Carga");
    Gerador.wCampo(tcStr, u"#", u"xProd", 1, 120, 1, p.xProd, u"Descrição do Produto ou Serviço");
    Gerador.wCampo(tcStr, u"#", u"cEAN", 0, 14, 0, p.cEAN, u"Código de Barra do Item");
    Gerador.wCampo(tcStr, u"#", u"NCM", 2, 8, 0, p.NCM, u"Código NCM");
    // Zero stands for "not informed" in all three values. One coordinate other than zero is
    // enough, so a point on the equator with latitude 0 and longitude -51 counts as filled, while
    // 0/0 without a CEP counts as blank.
    auto preenchido = [](const TinfLocal& l) { return l.CEP > 0 || l.latitude != 0 || l.longitude != 0; };
    // One filled end is enough to open infLotacao, and then the groups for loading and unloading
    // are both written.
    if (preenchido(p.infLocalCarrega) || preenchido(p.infLocalDescarrega)) {
        auto local = [this](const char* grupo, const TinfLocal& l) {
            Gerador.wGrupo(u(grupo), u"#");
            // A CEP takes precedence, and coordinates stored next to it are dropped. Without a CEP
            // both coordinates are written together, even if one of them is 0, because half a
            // position would be useless.
            if (l.CEP > 0) {
                Gerador.wCampo(tcInt, u"#", u"CEP", 8, 8, 1, l.CEP, u"CEP");
            } else if (l.latitude != 0 || l.longitude != 0) {
                Gerador.wCampo(tcDe6, u"#", u"latitude", 1, 10, 1, l.latitude, u"Latitude");
                Gerador.wCampo(tcDe6, u"#", u"longitude", 1, 11, 1, l.longitude, u"Longitude");
            }
            Gerador.wGrupo(QString(u'/' + u(grupo)));
        };
        Gerador.wGrupo(u"infLotacao", u"#");
        local("infLocalCarrega", p.infLocalCarrega);
        local("infLocalDescarrega", p.infLocalDescarrega);
        Gerador.wGrupo(u"/infLotacao");
    }
    Gerador.wGrupo(u"/prodPred");
}

// Seals of the document as a whole, one group each. Numbers may have up to 60 characters here,
// while the seals of the road modal and of the units stop at 20, so the limits cannot be shared.
void TMDFeW::GerarLacres()
{
    const auto& l = MDFe->lacres;
    for (qsizetype k = 0; k < l.Count(); ++k) {
        Gerador.wGrupo(u"lacres", u"#076");
        Gerador.wCampo(tcStr, u"#077", u"nLacre", 1, 60, 1, l.Items(k).nLacre, u"Número dos Lacres");
        Gerador.wGrupo(u"/lacres");
    }
    alertaOcorrencias("#076", "lacres", l.Count(), 990, "Grupo de lacres");
}

// Each party allowed to access the XML gets its own group with a CNPJ or CPF. The limit is ten; an
// eleventh entry is written and then reported.
void TMDFeW::GerarautXML()
{
    const auto& l = MDFe->autXML;
    for (qsizetype k = 0; k < l.Count(); ++k) {
        Gerador.wGrupo(u"autXML", u"#140");
        Gerador.wCampoCNPJCPF(u"#141", u"#142", l.Items(k).CNPJCPF, true, true);
        Gerador.wGrupo(u"/autXML");
    }
    alertaOcorrencias("#140", "autXML", l.Count(), 10);
}

void TMDFeW::GerarInfAdic()
{
    const TinfAdic& a = MDFe->infAdic;
    // Only when both texts are empty is the group dropped. With one of them filled the other is
    // passed as optional, so its absence breaks no rule.
    if (a.infAdFisco.isEmpty() && a.infCpl.isEmpty()) return;
    Gerador.wGrupo(u"infAdic", u"#078");
    Gerador.wCampo(tcStr, u"#079", u"infAdFisco", 1, 2000, 0, a.infAdFisco, u"Informações adicionais de interesse do Fisco");
    Gerador.wCampo(tcStr, u"#080", u"infCpl", 1, 2000, 0, a.infCpl, u"Informações complementares de interesse do contribuinte");
    Gerador.wGrupo(u"/infAdic");
}

// Must run after the access key of this document has been computed, because the hash below is
// built from m_chave; with the key of an earlier call it would belong to another document.
void TMDFeW::GerarinfRespTec()
{
    const TinfRespTec& r = MDFe->infRespTec;
    if (r.CNPJ.isEmpty()) return;
    Gerador.wGrupo(u"infRespTec", u"#081");
    Gerador.wCampoCNPJ(u"#82", r.CNPJ, 1058, true);
    Gerador.wCampo(tcStr, u"#083", u"xContato", 2, 60, 1, r.xContato, u"Nome do Contato");
    Gerador.wCampo(tcStr, u"#084", u"email", 6, 60, 1, r.email, u"Endereço de Email");
    Gerador.wCampo(tcStr, u"#085", u"fone", 7, 12, 1, r.fone, u"Telefone");
    // IdCSRT and CSRT are set on the writer, not in the model, and go out as a pair: an id without
    // the code, or the code with id 0, writes neither tag while the contact data stays.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        Gerador.wCampo(tcInt, u"#086", u"idCSRT", 3, 3, 1, IdCSRT,
                       u"Identificador CSRT - Código de Segurança do Responsável Técnico");
        // Only the hash goes into the XML at this point; the code itself is just an input to it. A
        // new access key therefore always needs a new hash.
        Gerador.wCampo(tcStr, u"#087", u"hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, m_chave),
                       u"Hash do CSRT - Código de Segurança do Responsável Técnico");
    }
    Gerador.wGrupo(u"/infRespTec");
}

} // namespace quorel::mdfe
