// The modal envelope and its seven groups, the dangerous goods and the new vehicles of the CT-e writer.
// The modal layouts number their items from "#01" again.
#include "fiscal/transport/cte/escrita.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/validadorutil.h"

namespace quorel::cte {

namespace {

// Writes the transport-mode part of a CT-e. GerarInfModal opens the envelope, picks one mode
// method from the modal code and document model, and closes it again; the mode methods pass their
// fields from the model to the shared Gerador in output order. The layout tests abaixo3, v2,
// desde3 and desde4 decide which fields exist, where they stand and whether they are required.
// GerarVeic, GerarFerroEnv and GerarPeri are called from inside a mode group, so they rely on that
// group being open. Content checks raise alerts after the field is written and do not hold the
// field back.
QString digitos(const QString& s) { return fiscal::detail::apenasDigitos(s); }
QString u(const char* s) { return QString::fromUtf8(s); }
bool vazio(const QString& s) { return s.trimmed().isEmpty(); }

} // namespace

// Serves the carrier in GerarRodo and the vehicle owner in GerarVeic, with the item id passed in
// so that alerts point at the right field. A value such as 12.345-678 is written as 12345678,
// while isento in lower case has no digits and leaves the required field empty.
void TCTeW::wRNTRC(const char* id, const QString& rntrc)
{
    // Only the exact word counts as exempt; anything else is reduced to its digits.
    const QString desc = QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga");
    if (rntrc == u"ISENTO")
        Gerador.wCampo(tcStr, u(id), u"RNTRC", 6, 6, 1, u"ISENTO", desc);
    else
        Gerador.wCampo(tcStr, u(id), u"RNTRC", 8, 8, 1, digitos(rntrc), desc);
}

// Writes a vehicle owner's state registration for both road layouts. There are three outcomes: the
// exact word ISENTO is written as it stands, a blank value writes no tag, and other text is
// written as digits and may be checked against the state.
void TCTeW::wIEProprietario(const char* id, const QString& ie, const QString& uf)
{
    // The exemption has to be tested first, because reducing the word to digits would leave
    // nothing to write. It also skips the validation, which makes no sense without a number.
    if (ie == u"ISENTO") {
        Gerador.wCampo(tcStr, u(id), u"IE", 0, 14, 1, u"ISENTO", u"Inscrição Estadual");
    } else if (!vazio(ie)) {
        Gerador.wCampo(tcStr, u(id), u"IE", 2, 14, 1, digitos(ie), u"Inscrição Estadual");
        // The check runs only when the option is on. It gets the text as stored together with the
        // owner's state, since the registration is judged against that state.
        if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(ie, uf))
            Gerador.wAlerta(u(id), u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
    }
}

// Builds the envelope and delegates its content to one mode method. The modes exclude each other,
// so data stored in the model for another mode is not written.
void TCTeW::GerarInfModal()
{
    const TIde& i = CTe->ide;
    // The version attribute is part of the text passed as the opening name, and its value depends
    // on both the layout version and the mode. The closing call uses the bare name, as an XML end
    // tag carries no attributes.
    Gerador.wGrupo(QString(QStringLiteral("infModal versaoModal=\"") + GetVersaoModalCTe(VersaoDF, i.modal) + u'"'), u"#366");
    // The code text is turned into a number, so a leading zero does not matter: "02" gives 2 and
    // leads to the air group. Text that is not a number gives 0 and falls to the default.
    switch (TpModalToStr(i.modal).toInt()) {
    case 1:
        // Road is the only mode with two groups. Model 67 uses rodoOS, which reads its own part of
        // the model, and other models use rodo.
        if (modelo() == 67)
            GerarRodoOS();
        else
            GerarRodo();
        break;
    case 2: GerarAereo(); break;
    case 3: GerarAquav(); break;
    case 4: GerarFerrov(); break;
    case 5: GerarDuto(); break;
    case 6: GerarMultimodal(); break;
    // An unknown mode adds nothing, but the envelope around it is still opened and closed.
    default: break;
    }
    Gerador.wGrupo(u"/infModal");
}

// Writes the road group. Layouts from 3 on keep only the carrier's RNTRC and the collection
// orders; delivery date, full-load flag, CIOT, toll vouchers, vehicles, seals and drivers belong
// to the older layouts and sit behind abaixo3.
void TCTeW::GerarRodo()
{
    const TRodo& r = CTe->infCTeNorm.rodo;
    Gerador.wGrupo(u"rodo", u"#01");
    wRNTRC("#02", r.RNTRC);
    if (abaixo3()) {
        Gerador.wCampo(tcDat, u"#03", u"dPrev", 10, 10, 1, r.dPrev.date(), u"Data prevista de entrega");
        Gerador.wCampo(tcStr, u"#04", u"lota", 1, 1, 1, TpLotacaoToStr(r.lota), u"Indicador de lotação");
        Gerador.wCampo(tcStr, u"#05", u"CIOT", 12, 12, 0, r.CIOT, u"Código Identificador da Operação de Transporte");
    }
    for (qsizetype k = 0; k < r.occ.Count(); ++k) {
        const auto& o = r.occ.Items(k);
        Gerador.wGrupo(u"occ", u"#06");
        Gerador.wCampo(tcStr, u"#07", u"serie", 1, 3, 0, o.serie, u"Série do Documento Fiscal");
        Gerador.wCampo(tcInt, u"#08", u"nOcc", 1, 6, 1, o.nOcc, u"Número da Ordem de Coleta");
        Gerador.wCampo(tcDat, u"#09", u"dEmi", 10, 10, 1, o.dEmi.date(), u"Data de emissão");
        Gerador.wGrupo(u"emiOcc", u"#10");
        Gerador.wCampoCNPJ(u"#11", o.emiOcc.CNPJ, 1058, true);
        Gerador.wCampo(tcStr, u"#12", u"cInt", 1, 10, 0, o.emiOcc.cInt, u"Código interno do emitente");
        Gerador.wCampo(tcStr, u"#13", u"IE", 2, 14, 1, digitos(o.emiOcc.IE), u"Inscrição Estadual");
        // The field above carries digits only, but the check receives the registration as stored,
        // paired with the state of the order's issuer rather than that of the CT-e.
        if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(o.emiOcc.IE, o.emiOcc.UF))
            Gerador.wAlerta(u"#13", u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#14", u"UF", 2, 2, 1, o.emiOcc.UF, u"Código do UF (Unidade da Federação)");
        // Unlike the registration check, the state check does not depend on an option and runs for
        // every order.
        if (!ValidarUF(o.emiOcc.UF)) Gerador.wAlerta(u"#14", u"UF", u"Sigla da UF", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#15", u"fone", 7, 12, 0, digitos(o.emiOcc.fone), u"Telefone");
        Gerador.wGrupo(u"/emiOcc");
        Gerador.wGrupo(u"/occ");
    }
    alertaOcorrencias("#06", "occ", r.occ.Count(), 10, "Ordens de Coleta associados");
    // The second older-layout block is separate from the first because the collection orders,
    // common to all layouts, have to come between them.
    if (abaixo3()) {
        for (qsizetype k = 0; k < r.valePed.Count(); ++k) {
            const auto& v = r.valePed.Items(k);
            Gerador.wGrupo(u"valePed", u"#16");
            Gerador.wCampo(tcStr, u"#17", u"CNPJForn", 14, 14, 1, v.CNPJForn, u"CNPJ(MF)");
            Gerador.wCampo(tcStr, u"#18", u"nCompra", 1, 20, 1, v.nCompra, u"Número do Comprovante de Compra");
            Gerador.wCampo(tcStr, u"#19", u"CNPJPg", 14, 14, 0, v.CNPJPg, u"CNPJ(MF)");
            Gerador.wCampo(tcDe2, u"#20", u"vValePed", 1, 15, 1, v.vValePed, u"Valor do Vale-Pedagio");
            Gerador.wGrupo(u"/valePed");
        }
        alertaOcorrencias("#16", "valePed", r.valePed.Count(), 990, "Valor do Vale-Pedagio");
        // Vehicles are written only for a full load. With another lota value, entries in veic are
        // left out without an alert.
        if (r.lota == TpcteLotacao::ltSim) GerarVeic();
        for (qsizetype k = 0; k < r.lacRodo.Count(); ++k) {
            Gerador.wGrupo(u"lacRodo", u"#41");
            Gerador.wCampo(tcStr, u"#42", u"nLacre", 1, 20, 1, r.lacRodo.Items(k).nLacre, u"Número dos Lacres");
            Gerador.wGrupo(u"/lacRodo");
        }
        alertaOcorrencias("#41", "lacRodo", r.lacRodo.Count(), 990, "Grupo de lacres");
        // The full-load test is repeated instead of merged with the one above, because the seals
        // are written for any load and stand between the vehicles and the drivers.
        if (r.lota == TpcteLotacao::ltSim) {
            for (qsizetype k = 0; k < r.moto.Count(); ++k) {
                const auto& m = r.moto.Items(k);
                Gerador.wGrupo(u"moto", u"#43");
                Gerador.wCampo(tcStr, u"#44", u"xNome", 2, 60, 1, m.xNome, u"Razão Social ou Nome");
                Gerador.wCampo(tcStr, u"#45", u"CPF", 11, 11, 1, m.CPF, u"CPF");
                Gerador.wGrupo(u"/moto");
            }
            alertaOcorrencias("#43", "moto", r.moto.Count(), 990, "Motoristas");
        }
    }
    Gerador.wGrupo(u"/rodo");
}

// Writes the vehicles of a full-load road transport. It tests neither layout nor load itself and
// relies on GerarRodo, which calls it inside the open rodo group.
void TCTeW::GerarVeic()
{
    const auto& lista = CTe->infCTeNorm.rodo.veic;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& v = lista.Items(k);
        Gerador.wGrupo(u"veic", u"#21");
        Gerador.wCampo(tcStr, u"#22", u"cInt", 1, 10, 0, v.cInt, u"Código interno do Veículo");
        Gerador.wCampo(tcStr, u"#23", u"RENAVAM", 9, 11, 1, v.RENAVAM, u"RENAVAM");
        Gerador.wCampo(tcStr, u"#24", u"placa", 1, 7, 1, v.placa, u"Placa do Veículo");
        Gerador.wCampo(tcInt, u"#25", u"tara", 1, 6, 1, v.tara, u"Tara em KG");
        Gerador.wCampo(tcInt, u"#26", u"capKG", 1, 6, 1, v.capKG, u"Capacidade em KG");
        Gerador.wCampo(tcInt, u"#27", u"capM3", 1, 3, 1, v.capM3, u"Capacidade em M3");
        // Two tags named tpProp appear in this group with different code tables: this one
        // describes the vehicle through TpPropriedadeToStr, the one inside prop describes its
        // owner through TpPropToStr.
        Gerador.wCampo(tcStr, u"#28", u"tpProp", 1, 1, 1, TpPropriedadeToStr(v.tpProp), u"Tipo de Proprietário");
        Gerador.wCampo(tcStr, u"#29", u"tpVeic", 1, 1, 1, TpVeiculoToStr(v.tpVeic), u"Tipo de Veículo");
        Gerador.wCampo(tcStr, u"#30", u"tpRod", 2, 2, 1, TpRodadoToStr(v.tpRod), u"Tipo de Rodado");
        Gerador.wCampo(tcStr, u"#31", u"tpCar", 2, 2, 1, TpCarroceriaToStr(v.tpCar), u"Tipo de Carroceria");
        Gerador.wCampo(tcStr, u"#32", u"UF", 2, 2, 1, v.UF, u"Código do UF (Unidade da Federação)");
        if (!ValidarUF(v.UF)) Gerador.wAlerta(u"#32", u"UF", u"Sigla da UF", u"Conteúdo inválido");
        const TProp& p = v.Prop;
        // Any one of number, RNTRC or name opens the owner group, and then its required fields are
        // passed on even if blank. A registration or state alone does not open it.
        if (!vazio(p.CNPJCPF) || !vazio(p.RNTRC) || !vazio(p.xNome)) {
            Gerador.wGrupo(u"prop", u"#33");
            Gerador.wCampoCNPJCPF(u"#34", u"#35", p.CNPJCPF, true, true);
            wRNTRC("#36", p.RNTRC);
            Gerador.wCampo(tcStr, u"#37", u"xNome", 2, 60, 1, p.xNome, u"Razão Social ou Nome");
            wIEProprietario("#38", p.IE, p.UF);
            Gerador.wCampo(tcStr, u"#39", u"UF", 2, 2, 1, p.UF, u"Código do UF (Unidade da Federação)");
            if (!ValidarUF(p.UF)) Gerador.wAlerta(u"#39", u"UF", u"Sigla da UF", u"Conteúdo inválido");
            Gerador.wCampo(tcStr, u"#40", u"tpProp", 1, 1, 1, TpPropToStr(p.tpProp), u"Tipo de Proprietário");
            Gerador.wGrupo(u"/prop");
        }
        Gerador.wGrupo(u"/veic");
    }
    // At most 4 vehicles are expected. A fifth is still written and only shows up in this check.
    alertaOcorrencias("#21", "veic", lista.Count(), 4, "Veiculos");
}

// Writes the road group for model 67. It holds a single vehicle instead of a list, and either the
// TAF or the state registration number identifies the carrier.
void TCTeW::GerarRodoOS()
{
    const TRodoOS& r = CTe->infCTeNorm.rodoOS;
    Gerador.wGrupo(u"rodoOS", u"#01");
    // The choice is made once and used twice, for the carrier and for the vehicle owner. If the
    // TAF is empty, NroRegEstadual is passed as required even when it is blank too.
    const bool comTAF = !r.TAF.isEmpty();
    if (comTAF)
        Gerador.wCampo(tcStr, u"#02", u"TAF", 12, 12, 1, r.TAF, u"Termo de Autorização de Fretamento");
    else
        Gerador.wCampo(tcStr, u"#03", u"NroRegEstadual", 25, 25, 1, r.NroRegEstadual, u"Número do Registro Estadual");
    const TVeicOS& v = r.veic;
    // The plate decides whether there is a vehicle at all. Without it the RENAVAM, the state and
    // the whole owner group are skipped.
    if (!vazio(v.placa)) {
        Gerador.wGrupo(u"veic", u"#04");
        Gerador.wCampo(tcStr, u"#05", u"placa", 1, 7, 1, v.placa, u"Placa do Veículo");
        Gerador.wCampo(tcStr, u"#06", u"RENAVAM", 9, 11, 0, v.RENAVAM, u"RENAVAM");
        const TPropOS& p = v.prop;
        if (!vazio(p.CNPJCPF) || !vazio(p.xNome)) {
            Gerador.wGrupo(u"prop", u"#07");
            Gerador.wCampoCNPJCPF(u"#08", u"#09", p.CNPJCPF, true, true);
            // The carrier's own TAF decides which registration its vehicle owner shows.
            if (comTAF)
                Gerador.wCampo(tcStr, u"#10", u"TAF", 12, 12, 1, p.TAF, u"Termo de Autorização de Fretamento");
            else
                Gerador.wCampo(tcStr, u"#11", u"NroRegEstadual", 25, 25, 1, p.NroRegEstadual, u"Número do Registro Estadual");
            Gerador.wCampo(tcStr, u"#12", u"xNome", 2, 60, 1, p.xNome, u"Razão Social ou Nome");
            wIEProprietario("#13", p.IE, p.UF);
            Gerador.wCampo(tcStr, u"#14", u"UF", 2, 2, 1, p.UF, u"Código do UF (Unidade da Federação)");
            if (!ValidarUF(p.UF)) Gerador.wAlerta(u"#14", u"UF", u"Sigla da UF", u"Conteúdo inválido");
            Gerador.wCampo(tcStr, u"#15", u"tpProp", 1, 1, 1, TpPropToStr(p.tpProp), u"Tipo de Proprietário");
            Gerador.wGrupo(u"/prop");
        }
        Gerador.wCampo(tcStr, u"#16", u"UF", 2, 2, 0, v.UF, u"Código do UF (Unidade da Federação)");
        // The vehicle's state is optional here, so an empty one must not raise an alert. The
        // owner's state above is required and is checked without this guard.
        if (!v.UF.isEmpty() && !ValidarUF(v.UF)) Gerador.wAlerta(u"#16", u"UF", u"Sigla da UF", u"Conteúdo inválido");
        Gerador.wGrupo(u"/veic");
    }
    const TinfFretamento& f = r.infFretamento;
    // Charter data needs both conditions: a passenger transport service and a charter type other
    // than none. A type left in the model for another service is ignored.
    if (CTe->ide.tpServ == TpcteTipoServico::tsTranspPessoas && f.tpFretamento != TtpFretamento::tfNenhum) {
        Gerador.wGrupo(u"infFretamento", u"#17");
        Gerador.wCampo(tcStr, u"#18", u"tpFretamento", 1, 1, 1, TpFretamentoToStr(f.tpFretamento), u"Tipo de Fretamento");
        // Only an occasional charter has a trip date, and an unset date is skipped rather than
        // formatted. The time zone follows the state found from the issuer code cUF, not the zone
        // of the machine.
        if (f.tpFretamento == TtpFretamento::tfEventual && f.dhViagem.isValid())
            Gerador.wCampo(tcStr, u"#19", u"dhViagem", 25, 25, 0,
                           DataHoraComFuso(f.dhViagem, CodigoParaUF(CTe->ide.cUF)),
                           u"Data / Hora da Viagem");
        Gerador.wGrupo(u"/infFretamento");
    }
    Gerador.wGrupo(u"/rodoOS");
}

// Writes the air group. The tariff and the cargo nature are prepared as local functions because
// their order changes with the layout.
void TCTeW::GerarAereo()
{
    const TAereo& a = CTe->infCTeNorm.aereo;
    Gerador.wGrupo(u"aereo", u"#01");
    Gerador.wCampo(tcInt, u"#02", u"nMinu", 9, 9, 0, a.nMinu, u"Número da Minuta");
    Gerador.wCampo(tcStr, u"#03", u"nOCA", 11, 11, 0, a.nOCA, u"Número Operacional do Conhecimento Aéreo");
    Gerador.wCampo(tcDat, u"#04", u"dPrevAereo", 10, 10, 0, a.dPrevAereo.date(), u"Data prevista de entrega");
    if (v2()) {
        Gerador.wCampo(tcStr, u"#05", u"xLAgEmi", 1, 20, 0, a.xLAgEmi, u"Identificação do Emissor");
        Gerador.wCampo(tcStr, u"#06", u"IdT", 1, 14, 0, a.IdT, u"Identificação Interna do Tomador");
    }
    // Defining the lambda writes nothing; the group appears where the lambda is called below. The
    // tariff has no presence test, so it is written in every layout.
    auto tarifa = [this, &a] {
        Gerador.wGrupo(u"tarifa", u"#07");
        Gerador.wCampo(tcStr, u"#08", u"CL", 1, 2, 1, a.tarifa.CL, u"Classe");
        Gerador.wCampo(tcStr, u"#09", u"cTar", 1, 4, 0, a.tarifa.cTar, u"Código da Tarifa");
        Gerador.wCampo(tcDe2, u"#10", u"vTar", 1, 15, 1, a.tarifa.vTar, u"Valor da Tarifa");
        Gerador.wGrupo(u"/tarifa");
    };
    auto natCarga = [this, &a] {
        const TNatCarga& n = a.natCarga;
        // The cIMP code counts only below layout 3, as it is written only there. In later layouts,
        // testing it would open a natCarga group with nothing inside when cIMP is the sole value
        // filled.
        const bool escrever = abaixo3() ? (!vazio(n.xDime) || n.cinfManu.Count() > 0 || !vazio(n.cIMP))
                                        : (!vazio(n.xDime) || n.cinfManu.Count() > 0);
        if (!escrever) return;
        Gerador.wGrupo(u"natCarga", u"#11");
        Gerador.wCampo(tcStr, u"#12", u"xDime", 5, 14, 0, n.xDime, u"Dimensão");
        for (qsizetype k = 0; k < n.cinfManu.Count(); ++k) {
            const TpInfManu v = n.cinfManu.Items(k).nInfManu;
            // The handling codes have a separate conversion for the older layouts, and the minimum
            // size goes from 1 to 2 digits. The tag simply repeats for each entry, with no group
            // around it.
            if (abaixo3())
                Gerador.wCampo(tcInt, u"#13", u"cInfManu", 1, 2, 0, TpInfManuToStrV2(v).toInt(), u"Informações de Manuseio");
            else
                Gerador.wCampo(tcInt, u"#13", u"cInfManu", 2, 2, 0, TpInfManuToStr(v).toInt(), u"Informações de Manuseio");
        }
        if (abaixo3()) Gerador.wCampo(tcStr, u"#14", u"cIMP", 3, 3, 1, n.cIMP, u"Carga Especial");
        Gerador.wGrupo(u"/natCarga");
    };
    // Layouts below 3 put the tariff first, later ones the cargo nature. The later ones also carry
    // the dangerous goods inside the air group, which is why GerarPeri is called only in that
    // branch.
    if (abaixo3()) {
        tarifa();
        natCarga();
    } else {
        natCarga();
        tarifa();
        GerarPeri();
    }
    Gerador.wGrupo(u"/aereo");
}

// Writes the waterway group: the service values, the ship, up to 3 barges, the voyage, then the
// containers with their seals and documents. Booking, control number and ports exist only in
// layout 2.
void TCTeW::GerarAquav()
{
    const TAquav& a = CTe->infCTeNorm.aquav;
    Gerador.wGrupo(u"aquav", u"#01");
    Gerador.wCampo(tcDe2, u"#02", u"vPrest", 1, 15, 1, a.vPrest, u"Valor da prestação BC do AFRMM");
    Gerador.wCampo(tcDe2, u"#03", u"vAFRMM", 1, 15, 1, a.vAFRMM, u"Valor da AFRMM");
    if (v2()) {
        Gerador.wCampo(tcStr, u"#04", u"nBooking", 1, 10, 0, a.nBooking, u"Número do Booking");
        Gerador.wCampo(tcStr, u"#05", u"nCtrl", 1, 10, 0, a.nCtrl, u"Número de Controle");
    }
    Gerador.wCampo(tcStr, u"#06", u"xNavio", 1, 60, 1, a.xNavio, u"Identificação do Navio");
    for (qsizetype k = 0; k < a.balsa.Count(); ++k) {
        Gerador.wGrupo(u"balsa", u"#07");
        Gerador.wCampo(tcStr, u"#08", u"xBalsa", 1, 60, 1, a.balsa.Items(k).xBalsa, u"Identificador da Balsa");
        Gerador.wGrupo(u"/balsa");
    }
    alertaOcorrencias("#07", "balsa", a.balsa.Count(), 3, "Identificador da Balsa");
    Gerador.wCampo(tcStr, u"#09", u"nViag", 1, 10, 0, a.nViag, u"Número da Viagem");
    Gerador.wCampo(tcStr, u"#10", u"direc", 1, 1, 1, TpDirecaoToStr(a.direc), u"Direção");
    // In layout 2 the navigation type is required and stands here, after the ports. From layout 3
    // on it moves to the end of the group and becomes optional.
    if (v2()) {
        Gerador.wCampo(tcStr, u"#11", u"prtEmb", 1, 60, 0, a.prtEmb, u"Porto de Embarque");
        Gerador.wCampo(tcStr, u"#12", u"prtTrans", 1, 60, 0, a.prtTrans, u"Porto de Transbordo");
        Gerador.wCampo(tcStr, u"#13", u"prtDest", 1, 60, 0, a.prtDest, u"Porto de Destino");
        Gerador.wCampo(tcStr, u"#14", u"tpNav", 1, 1, 1, TpNavegacaoToStr(a.tpNav), u"Tipo de Navegação");
    }
    Gerador.wCampo(tcStr, u"#15", u"irin", 1, 10, 1, a.irin, u"Irin do navio sempre deverá ser informado");
    for (qsizetype k = 0; k < a.detCont.Count(); ++k) {
        const auto& c = a.detCont.Items(k);
        Gerador.wGrupo(u"detCont", u"#16");
        Gerador.wCampo(tcStr, u"#17", u"nCont", 1, 20, 1, c.nCont, u"Identificação do Container");
        for (qsizetype j = 0; j < c.Lacre.Count(); ++j) {
            Gerador.wGrupo(u"lacre", u"#18");
            Gerador.wCampo(tcStr, u"#19", u"nLacre", 1, 20, 1, c.Lacre.Items(j).nLacre, u"Número dos Lacres");
            Gerador.wGrupo(u"/lacre");
        }
        // Seals are counted per container, so two containers with 3 seals each are within the
        // limit.
        alertaOcorrencias("#18", "lacre", c.Lacre.Count(), 3, "Número dos Lacres");
        // The documents group is opened only when the container has at least one paper invoice or
        // NF-e, which avoids an empty infDoc. A container with both kinds gets the paper invoices
        // first, in the same group.
        if (c.infDoc.infNF.Count() > 0 || c.infDoc.infNFe.Count() > 0) {
            Gerador.wGrupo(u"infDoc", u"#20");
            for (qsizetype j = 0; j < c.infDoc.infNF.Count(); ++j) {
                const auto& nf = c.infDoc.infNF.Items(j);
                Gerador.wGrupo(u"infNF", u"#21");
                Gerador.wCampo(tcStr, u"#22", u"serie", 1, 3, 1, nf.serie, u"Série do Documento Fiscal");
                Gerador.wCampo(tcEsp, u"#23", u"nDoc", 1, 20, 1, digitos(nf.nDoc), u"Número da Nota Fiscal");
                Gerador.wCampo(tcDe2, u"#24", u"unidRat", 1, 5, 0, nf.unidRat, u"Quantidade Rateada");
                Gerador.wGrupo(u"/infNF");
            }
            alertaOcorrencias("#21", "infNF", c.infDoc.infNF.Count(), 999, "Informações da Nota Fiscal");
            for (qsizetype j = 0; j < c.infDoc.infNFe.Count(); ++j) {
                const auto& nfe = c.infDoc.infNFe.Items(j);
                Gerador.wGrupo(u"infNFe", u"#25");
                Gerador.wCampo(tcStr, u"#26", u"chave", 44, 44, 1, digitos(nfe.chave), u"Chave de acesso das NF-e referenciadas");
                // The alert receives the key as stored, while the tag above holds only its digits.
                alertaChave("#26", "chave", nfe.chave, "Chave de acesso das NF-e referenciadas");
                Gerador.wCampo(tcDe2, u"#27", u"unidRat", 1, 5, 0, nfe.unidRat, u"Quantidade Rateada");
                Gerador.wGrupo(u"/infNFe");
            }
            alertaOcorrencias("#25", "infNFe", c.infDoc.infNFe.Count(), 999, "Informações da Nota Fiscal");
            Gerador.wGrupo(u"/infDoc");
        }
        Gerador.wGrupo(u"/detCont");
    }
    alertaOcorrencias("#16", "detCont", a.detCont.Count(), 999, "Detalhamento dos Containers");
    // Same model value as the layout 2 tag further up. The two conditions must not both hold, or
    // tpNav would appear twice in the group.
    if (desde3()) Gerador.wCampo(tcStr, u"#28", u"tpNav", 1, 1, 0, TpNavegacaoToStr(a.tpNav), u"Tipo de Navegação");
    Gerador.wGrupo(u"/aquav");
}

// Writes the rail group. The freight value and the railways involved change place with the layout:
// inside trafMut from layout 3 on, directly under ferrov before that.
void TCTeW::GerarFerrov()
{
    const TFerrov& f = CTe->infCTeNorm.ferrov;
    Gerador.wGrupo(u"ferrov", u"#01");
    Gerador.wCampo(tcStr, u"#02", u"tpTraf", 1, 1, 1, TpTrafegoToStr(f.tpTraf), u"Tipo de Tráfego");
    // The mutual traffic group depends on the traffic type alone, not on whether its fields are
    // filled.
    if (f.tpTraf == TpcteTipoTrafego::ttMutuo) {
        Gerador.wGrupo(u"trafMut", u"#03");
        Gerador.wCampo(tcStr, u"#04", u"respFat", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.respFat), u"Responsável pelo Faturamento");
        Gerador.wCampo(tcStr, u"#05", u"ferrEmi", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.ferrEmi), u"Ferrovia Emitente do CTe");
        // From layout 3 on this is the only place that writes vFrete and the railways, so with any
        // other traffic type neither is written, even if the model holds them.
        if (desde3()) {
            Gerador.wCampo(tcDe2, u"#06", u"vFrete", 1, 15, 1, f.vFrete, u"Valor Total do Frete");
            Gerador.wCampo(tcStr, u"#07", u"chCTeFerroOrigem", 44, 44, 0, f.trafMut.chCTeFerroOrigem, u"Chave do DFe");
            alertaChave("#07", "chCTeFerroOrigem", f.trafMut.chCTeFerroOrigem, "Chave do DFe");
            GerarFerroEnv();
        }
        Gerador.wGrupo(u"/trafMut");
    }
    Gerador.wCampo(tcStr, u"#22", u"fluxo", 1, 10, 1, f.fluxo, u"Fluxo Ferroviário");
    // Below layout 3 the freight value and the railways are written for every traffic type,
    // followed by the wagon details. GerarFerroEnv is called here and not above, so the list
    // appears once.
    if (abaixo3()) {
        Gerador.wCampo(tcStr, u"#07", u"idTrem", 1, 7, 0, f.idTrem, u"Identificação do Trem");
        Gerador.wCampo(tcDe2, u"#08", u"vFrete", 1, 15, 1, f.vFrete, u"Valor Total do Frete");
        GerarFerroEnv();
        for (qsizetype k = 0; k < f.detVag.Count(); ++k) {
            const auto& d = f.detVag.Items(k);
            Gerador.wGrupo(u"detVag", u"#23");
            Gerador.wCampo(tcInt, u"#24", u"nVag", 8, 8, 1, d.nVag, u"Identificação do vagão");
            Gerador.wCampo(tcDe2, u"#25", u"cap", 1, 5, 0, d.cap, u"Capacidade em Toneladas");
            Gerador.wCampo(tcStr, u"#26", u"tpVag", 3, 3, 0, d.tpVag, u"Tipo de Vagão");
            Gerador.wCampo(tcDe2, u"#27", u"pesoR", 1, 5, 1, d.pesoR, u"Peso Real em Toneladas");
            Gerador.wCampo(tcDe2, u"#28", u"pesoBC", 1, 5, 1, d.pesoBC, u"Peso Base de Calculo de Frete em Toneladas");
            Gerador.wGrupo(u"/detVag");
        }
        alertaOcorrencias("#23", "detVag", f.detVag.Count(), 990, "Identificação do vagão");
    }
    Gerador.wGrupo(u"/ferrov");
}

// Writes the railways involved and their addresses into whichever group the caller has open,
// ferrov or trafMut. There is no limit check on the number of entries.
void TCTeW::GerarFerroEnv()
{
    const auto& lista = CTe->infCTeNorm.ferrov.ferroEnv;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& f = lista.Items(k);
        // An entry is skipped only when both number and name are blank. One with just a name is
        // still written, with the CNPJ passed on blank.
        if (vazio(f.CNPJ) && vazio(f.xNome)) continue;
        Gerador.wGrupo(u"ferroEnv", u"#09");
        Gerador.wCampoCNPJ(u"#10", f.CNPJ, 1058, true);
        Gerador.wCampo(tcStr, u"#11", u"cInt", 1, 10, 0, f.cInt, u"Código interno da Ferrovia envolvida");
        // A railway may have no registration: a blank one writes no tag and raises no alert. When
        // present, it is checked against the state of the railway's own address.
        if (!vazio(f.IE)) {
            Gerador.wCampo(tcStr, u"#12", u"IE", 2, 14, 1, digitos(f.IE), u"Inscrição Estadual");
            if (Opcoes.ValidarInscricoes && !auxiliar::ValidarIE(f.IE, f.enderFerro.UF))
                Gerador.wAlerta(u"#12", u"IE", u"Inscrição Estadual", u"Conteúdo inválido");
        }
        Gerador.wCampo(tcStr, u"#13", u"xNome", 2, 60, 1, f.xNome, u"Razão Social ou Nome");
        const TEnderFerro& e = f.enderFerro;
        QString uf, xMun;
        int cMun = 0;
        // The three locals receive the municipality and state to be written, worked out from the
        // stored code, name and state. The tags below must use them instead of e.cMun, e.xMun and
        // e.UF, or the adjustment is lost.
        AjustarMunicipioUF(uf, xMun, cMun, 1058, e.cMun, e.xMun, e.UF);
        Gerador.wGrupo(u"enderFerro", u"#14");
        Gerador.wCampo(tcStr, u"#15", u"xLgr", 2, 255, 1, e.xLgr, u"Logradouro");
        Gerador.wCampo(tcStr, u"#16", u"nro", 1, 60, 0, e.nro, u"Número");
        Gerador.wCampo(tcStr, u"#17", u"xCpl", 1, 60, 0, e.xCpl, u"Complemento (Endereço)");
        Gerador.wCampo(tcStr, u"#18", u"xBairro", 2, 60, 0, e.xBairro, u"Bairro");
        Gerador.wCampo(tcInt, u"#19", u"cMun", 7, 7, 1, cMun, u"Código do Município");
        if (!ValidarMunicipio(e.cMun)) Gerador.wAlerta(u"#19", u"cMun", u"Código do Município", u"Conteúdo inválido");
        Gerador.wCampo(tcStr, u"#20", u"xMun", 2, 60, 1, xMun, u"Nome do Município");
        // Layout 4.00 requires the railway's postal code.
        Gerador.wCampo(tcInt, u"#21", u"CEP", 8, 8, desde4() ? 1 : 0, e.CEP, u"CEP");
        Gerador.wCampo(tcStr, u"#22", u"UF", 2, 2, 1, uf, u"Sigla da UF");
        if (!ValidarUF(uf)) Gerador.wAlerta(u"#22", u"UF", u"Sigla da UF", u"Conteúdo inválido");
        Gerador.wGrupo(u"/enderFerro");
        Gerador.wGrupo(u"/ferroEnv");
    }
}

// Writes the pipeline group, the smallest of the modes. The tariff is optional, while both period
// dates are required and lose their time of day.
void TCTeW::GerarDuto()
{
    const TDuto& d = CTe->infCTeNorm.duto;
    Gerador.wGrupo(u"duto", u"#01");
    // The tariff uses the six-decimal type, unlike the two-decimal one of the air tariff, so small
    // unit prices keep their precision.
    Gerador.wCampo(tcDe6, u"#02", u"vTar", 1, 15, 0, d.vTar, u"Valor da Tarifa");
    Gerador.wCampo(tcDat, u"#03", u"dIni", 10, 10, 1, d.dIni.date(), u"Data inicial");
    Gerador.wCampo(tcDat, u"#04", u"dFim", 10, 10, 1, d.dFim.date(), u"Data final");
    Gerador.wGrupo(u"/duto");
}

// Writes the multimodal group: the operator's certificate and the negotiable flag in every layout,
// and the insurance from layout 3 on.
void TCTeW::GerarMultimodal()
{
    const TMultimodal& m = CTe->infCTeNorm.multimodal;
    Gerador.wGrupo(u"multimodal", u"#01");
    Gerador.wCampo(tcStr, u"#02", u"COTM", 1, 255, 1, m.COTM,
                   u"Número do Certificado do Operador de Transporte Multimodal");
    Gerador.wCampo(tcStr, u"#03", u"indNegociavel", 1, 1, 1, indNegociavelToStr(m.indNegociavel), u"Indicador Negociável");
    // The insurer's name is the switch for the whole insurance group. With xSeg empty, a filled
    // policy or endorsement number is not written.
    if (desde3() && !m.xSeg.isEmpty()) {
        Gerador.wGrupo(u"seg", u"#04");
        Gerador.wGrupo(u"infSeg", u"#05");
        Gerador.wCampo(tcStr, u"#06", u"xSeg", 1, 30, 0, m.xSeg, u"Nome da Seguradora");
        Gerador.wCampoCNPJ(u"#07", m.CNPJ, 1058, true);
        Gerador.wGrupo(u"/infSeg");
        // The insurer's name and CNPJ sit in infSeg, which has to be closed first because the
        // policy numbers belong directly under seg.
        Gerador.wCampo(tcStr, u"#08", u"nApol", 1, 20, 0, m.nApol, u"Número da Apólice");
        Gerador.wCampo(tcStr, u"#09", u"nAver", 1, 20, 0, m.nAver, u"Número da Averbação");
        Gerador.wGrupo(u"/seg");
    }
    Gerador.wGrupo(u"/multimodal");
}

// Writes the dangerous goods, one peri group per entry, in one of two shapes. In this namespace's
// air method it runs inside the open aereo group for the later layouts; it adds no wrapper of its
// own.
void TCTeW::GerarPeri()
{
    const TPeriCollection& lista = CTe->infCTeNorm.peri;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& p = lista.Items(k);
        // The shapes share only the UN number and the product quantity. Older layouts describe the
        // product by name, risk class and packing; later ones give the packages and put the
        // quantity with its unit in infTotAP. The item ids differ too, because the later shape
        // belongs to the modal numbering.
        if (abaixo3()) {
            Gerador.wGrupo(u"peri", u"#369");
            Gerador.wCampo(tcStr, u"#370", u"nONU", 1, 4, 1, p.nONU, u"Número ONU/UN");
            Gerador.wCampo(tcStr, u"#371", u"xNomeAE", 1, 150, 1, p.xNomeAE, u"Nome apropriado para embarque do produto");
            Gerador.wCampo(tcStr, u"#372", u"xClaRisco", 1, 40, 1, p.xClaRisco, u"Classe e Risco secundário");
            Gerador.wCampo(tcStr, u"#373", u"grEmb", 1, 6, 0, p.grEmb, u"Grupo de Embalagem");
            Gerador.wCampo(tcStr, u"#374", u"qTotProd", 1, 20, 1, p.qTotProd, u"Quantidade total por produto");
            Gerador.wCampo(tcStr, u"#375", u"qVolTipo", 1, 60, 0, p.qVolTipo, u"Quantidade e tipo de volumes");
            Gerador.wCampo(tcStr, u"#375", u"pontoFulgor", 1, 6, 0, p.pontoFulgor, u"Ponto de Fulgor");
        } else {
            Gerador.wGrupo(u"peri", u"#12");
            Gerador.wCampo(tcStr, u"#13", u"nONU", 1, 4, 1, p.nONU, u"Número ONU/UN");
            Gerador.wCampo(tcStr, u"#14", u"qTotEmb", 1, 20, 1, p.qTotEmb, u"Quantidade Total de Embalagens");
            Gerador.wGrupo(u"infTotAP", u"#15");
            Gerador.wCampo(tcStr, u"#16", u"qTotProd", 1, 20, 1, p.qTotProd, u"Quantidade total por produto");
            Gerador.wCampo(tcStr, u"#17", u"uniAP", 1, 1, 1, UniMedToStr(p.uniAP), u"Unidade de Medida");
            Gerador.wGrupo(u"/infTotAP");
        }
        // Both branches open peri themselves with their own id, and this one call closes it for
        // either. A new branch must leave the group open in the same way.
        Gerador.wGrupo(u"/peri");
    }
    alertaOcorrencias("#369", "peri", lista.Count(), 990, "Produtos Perigosos");
}

// Writes the new vehicles being carried, one group per entry, with no layout or mode test. Every
// field is required, so an incomplete entry is still written with all its fields passed on. An
// empty list writes no group.
void TCTeW::GerarVeicNovos()
{
    const TVeicNovosCollection& lista = CTe->infCTeNorm.veicNovos;
    for (qsizetype k = 0; k < lista.Count(); ++k) {
        const auto& v = lista.Items(k);
        Gerador.wGrupo(u"veicNovos", u"#377");
        Gerador.wCampo(tcStr, u"#378", u"chassi", 17, 17, 1, v.chassi, u"Número do chassi");
        Gerador.wCampo(tcStr, u"#379", u"cCor", 1, 4, 1, v.cCor, u"Cor do Veículo");
        Gerador.wCampo(tcStr, u"#380", u"xCor", 1, 40, 1, v.xCor, u"Descrição da Cor");
        Gerador.wCampo(tcStr, u"#381", u"cMod", 1, 6, 1, v.cMod, u"Modelo do Veículo");
        Gerador.wCampo(tcDe2, u"#382", u"vUnit", 1, 15, 1, v.vUnit, u"Valor Unitário do Veículo");
        Gerador.wCampo(tcDe2, u"#383", u"vFrete", 1, 15, 1, v.vFrete, u"Frete Unitário");
        Gerador.wGrupo(u"/veicNovos");
    }
    // The whole list has been written by now; 990 is the expected maximum, not a point where the
    // loop stops.
    alertaOcorrencias("#377", "veicNovos", lista.Count(), 990, "Veículos Novos");
}

} // namespace quorel::cte
