/*
 * Fills the TMDFe model from the XML text of a manifest. LerXml checks the identification and the
 * layout version, then visits the groups one after another and delegates road, water, rail and
 * document data to the helpers below. The shared state is Leitor.Grupo: rExtrai moves it to the
 * group it finds, and Campos reads its fields from there. A helper therefore expects Leitor to
 * stand on its group when called, and may leave it somewhere else. Nested lists are mostly walked
 * with a local TLeitor whose Arquivo is the text of the parent group, so its levels start again at
 * 1 and its position survives the moves of Leitor.
 */
#include "fiscal/transport/mdfe/leitura.h"

#include "base/errors.h"
#include "fiscal/core/xml/leitor_campos.h"

namespace quorel::mdfe {

using leitura::atributoApos;
using leitura::Campos;
using leitura::temDigito;

// Needs MDFe pointing to a model and the text in Leitor.Arquivo. The model is not cleared first
// and list items are added with New, so reading twice into one model would double its lists. A
// missing group leaves its part of the model as it was; a missing Id or version raises Erro, and
// otherwise the result is true.
bool TMDFeR::LerXml()
{
    TMDFe& m = *MDFe;
    const Campos c {Leitor};
    // Kept whole because the attributes here and the signature near the end are looked up in the
    // full document, not in the group Leitor happens to stand on.
    const QString documento = Leitor.Arquivo;
    Leitor.Grupo = documento;

    m.infMDFe.Id = atributoApos(documento, QStringLiteral("infMDFe"), QStringLiteral("Id="));
    // One digit is enough to pass. A missing attribute, or a prefix with no key behind it, stops
    // the reading before any group is loaded.
    if (!temDigito(m.infMDFe.Id)) throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
    QString versao = atributoApos(documento, QStringLiteral("infMDFe"), QStringLiteral("versao="));
    versao.replace(u',', u'.');
    bool ok = false;
    m.infMDFe.versao = versao.toDouble(&ok);
    if (!ok) {
        // A failed conversion has just stored 0; -1 marks the version as unreadable for whoever
        // looks at the model after catching the error.
        m.infMDFe.versao = -1;
        throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
    }
    // Decides which fields and groups are looked for from here on: version 1.00 gives false, 3.00
    // gives true. Elements tied to layout 3 are not read from an earlier manifest even if present,
    // and the model keeps its defaults.
    const bool v3 = m.infMDFe.versao >= 3;

    if (!Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
        TIde& i = m.Ide;
        i.cUF = c.inteiro("cUF");
        i.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
        i.tpEmit = StrToTpEmitente(ok, c.texto("tpEmit"));
        // ok only receives the converter's flag here; the value returned is what enters the model.
        if (v3) i.tpTransp = StrToTTransportador(ok, c.texto("tpTransp"));
        i.modelo = c.texto("mod");
        i.serie = c.inteiro("serie");
        i.nMDF = c.inteiro("nMDF");
        i.cMDF = c.inteiroObrigatorio("cMDF");
        i.cDV = c.inteiro("cDV");
        i.modal = StrToModal(ok, c.texto("modal"));
        i.dhEmi = c.dataHoraFuso("dhEmi");
        i.tpEmis = StrToTpEmis(ok, c.texto("tpEmis"));
        i.procEmi = StrToprocEmi(ok, c.texto("procEmi"));
        i.verProc = c.texto("verProc");
        i.UFIni = c.texto("UFIni");
        i.UFFim = c.texto("UFFim");
        i.dhIniViagem = c.dataHoraFuso("dhIniViagem");
        if (v3) {
            i.indCanalVerde = c.flag("indCanalVerde");
            i.indCarregaPosterior = c.flag("indCarregaPosterior");
        }
        // Occurrences count from 1 and the first empty result ends the list, so three loading
        // towns take four calls. The same pattern serves the other lists of this reader.
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infMunCarrega"), {}, n).isEmpty(); ++n) {
            auto& item = i.infMunCarrega.New();
            item.cMunCarrega = c.inteiro("cMunCarrega");
            item.xMunCarrega = c.texto("xMunCarrega");
        }
        // The loop above left Leitor at the loading towns, so ide is selected again before its
        // route states are searched at level 2.
        Leitor.rExtrai(1, QStringLiteral("ide"));
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infPercurso"), {}, n).isEmpty(); ++n)
            i.infPercurso.New().UFPer = c.texto("UFPer");
    }

    if (!Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        Temit& e = m.Emit;
        // The issuer may be a company or a person; the call takes whichever of the two elements is
        // there into the single member.
        e.CNPJCPF = Leitor.rCampoCNPJCPF();
        e.IE = c.texto("IE");
        e.xNome = c.texto("xNome");
        e.xFant = c.texto("xFant");
        if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) {
            TenderEmit& d = e.enderEmit;
            // The shared helper fills the common street address; the three fields after it are
            // read apart because it does not cover them for this address.
            leitura::LerLogradouro(c, d);
            d.CEP = c.inteiro("CEP");
            d.fone = c.texto("fone");
            d.email = c.texto("email");
        }
    }

    if (!Leitor.rExtrai(1, QStringLiteral("infModal")).isEmpty()) {
        // The transport data is chosen by the group found in the XML, not by Ide.modal. LerRodo
        // goes several levels down, which is why infModal is selected again before each of the
        // next kinds is tried.
        if (!Leitor.rExtrai(2, QStringLiteral("rodo")).isEmpty()) LerRodo(v3);
        Leitor.rExtrai(1, QStringLiteral("infModal"));
        if (!Leitor.rExtrai(2, QStringLiteral("aereo")).isEmpty()) {
            Taereo& a = m.aereo;
            a.nac = c.texto("nac");
            a.matr = c.texto("matr");
            a.nVoo = c.texto("nVoo");
            a.cAerEmb = c.texto("cAerEmb");
            a.cAerDes = c.texto("cAerDes");
            a.dVoo = c.data("dVoo");
        }
        Leitor.rExtrai(1, QStringLiteral("infModal"));
        if (!Leitor.rExtrai(2, QStringLiteral("aquav")).isEmpty()) LerAquav();
        Leitor.rExtrai(1, QStringLiteral("infModal"));
        if (!Leitor.rExtrai(2, QStringLiteral("ferrov")).isEmpty()) LerFerrov();
    }

    // Runs with Leitor on the infDoc group, whose text LerInfDoc copies before moving on.
    if (!Leitor.rExtrai(1, QStringLiteral("infDoc")).isEmpty()) LerInfDoc(v3);

    if (v3) {
        for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("seg"), {}, n).isEmpty(); ++n) {
            auto& s = m.seg.New();
            s.nApol = c.texto("nApol");
            // The loop over nAver moves the reader, so the text of this insurance is kept to
            // return to it for infResp.
            const QString textoSeg = Leitor.Grupo;
            for (int a = 1; !Leitor.rExtrai(2, QStringLiteral("nAver"), {}, a).isEmpty(); ++a)
                s.aver.New().nAver = c.texto("nAver");
            Leitor.Grupo = textoSeg;
            // The responsible party and the insurer can each have a CNPJ. Selecting infResp and
            // infSeg separately keeps one from being taken for the other.
            if (!Leitor.rExtrai(2, QStringLiteral("infResp")).isEmpty()) {
                s.respSeg = StrToRspSeguroMDFe(ok, c.texto("respSeg"));
                s.CNPJCPF = Leitor.rCampoCNPJCPF();
            }
            // The occurrence n matters: while reading the second insurance, selecting seg without
            // it would not ask for the second group, and the insurer could come from another one.
            Leitor.rExtrai(1, QStringLiteral("seg"), {}, n);
            if (!Leitor.rExtrai(2, QStringLiteral("infSeg")).isEmpty()) {
                s.xSeg = c.texto("xSeg");
                s.CNPJ = c.texto("CNPJ");
            }
        }
        if (!Leitor.rExtrai(1, QStringLiteral("prodPred")).isEmpty()) {
            TprodPred& p = m.prodPred;
            p.tpCarga = StrToTCarga(ok, c.texto("tpCarga"));
            p.xProd = c.texto("xProd");
            p.cEAN = c.texto("cEAN");
            p.NCM = c.texto("NCM");
            if (!Leitor.rExtrai(2, QStringLiteral("infLotacao")).isEmpty()) {
                // Both places have the same shape, so one lambda reads either. It selects
                // infLotacao again on each call because the previous call ended one level deeper;
                // without that the unloading place would be searched from the loading one. A
                // missing place keeps its defaults.
                auto local = [&](const char* grupo, TinfLocal& l) {
                    Leitor.rExtrai(2, QStringLiteral("infLotacao"));
                    if (Leitor.rExtrai(3, QString::fromLatin1(grupo)).isEmpty()) return;
                    l.CEP = c.inteiro("CEP");
                    // Coordinates ask for six decimals explicitly, where the money fields of this
                    // reader use the default format of decimal.
                    l.latitude = c.decimal("latitude", tcDe6);
                    l.longitude = c.decimal("longitude", tcDe6);
                };
                local("infLocalCarrega", p.infLocalCarrega);
                local("infLocalDescarrega", p.infLocalDescarrega);
            }
        }
    }

    if (!Leitor.rExtrai(1, QStringLiteral("tot")).isEmpty()) {
        Ttot& t = m.tot;
        t.qCTe = c.inteiro("qCTe");
        t.qCT = c.inteiro("qCT");
        t.qNFe = c.inteiro("qNFe");
        t.qNF = c.inteiro("qNF");
        t.qMDFe = c.inteiro("qMDFe");
        t.vCarga = c.decimal("vCarga");
        t.cUnid = StrToUnidMed(ok, c.texto("cUnid"));
        // The cargo quantity is read with four decimals, unlike vCarga just above, which is an
        // amount of money.
        t.qCarga = c.decimal("qCarga", tcDe4);
    }
    for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("lacres"), {}, n).isEmpty(); ++n)
        m.lacres.New().nLacre = c.texto("nLacre");
    for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("autXML"), {}, n).isEmpty(); ++n)
        m.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, QStringLiteral("infAdic")).isEmpty()) {
        m.infAdic.infAdFisco = c.texto("infAdFisco");
        m.infAdic.infCpl = c.texto("infCpl");
    }
    if (!Leitor.rExtrai(1, QStringLiteral("infRespTec")).isEmpty()) leitura::LerRespTec(c, m.infRespTec);

    // Works on the full text, so it does not matter which group the reader was left on.
    leitura::LerAssinatura(documento, m.signature);

    // The QR code text may be wrapped in a CDATA section, since an address with an ampersand
    // cannot stand bare in XML. The model holds the text without the wrapper.
    if (!Leitor.rExtrai(1, QStringLiteral("infMDFeSupl")).isEmpty())
        m.infMDFeSupl.qrCodMDFe = leitura::semCDATA(c.texto("qrCodMDFe"));
    // The protocol accompanies a manifest already processed; for one not yet sent the group is
    // absent and procMDFe stays as it was.
    if (!Leitor.rExtrai(1, QStringLiteral("protMDFe")).isEmpty()) LerProtocolo(Leitor, m.procMDFe);
    return true;
}

// Reads the authority's answer from the group the given reader stands on, without selecting it, so
// the caller must have positioned it first. Each field is assigned whether found or not, and
// values already in p do not survive.
void LerProtocolo(TLeitor& leitor, TProcMDFe& p)
{
    const Campos c {leitor};
    bool ok = false;
    p.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
    p.verAplic = c.texto("verAplic");
    p.chMDFe = c.texto("chMDFe");
    p.dhRecbto = c.dataHoraFuso("dhRecbto");
    p.nProt = c.texto("nProt");
    p.digVal = c.texto("digVal");
    p.cStat = c.inteiro("cStat");
    p.xMotivo = c.texto("xMotivo");
    p.cMsg = c.inteiro("cMsg");
    p.xMsg = c.texto("xMsg");
}

// Expects Leitor on rodo inside infModal. The parts are read in turn: general fields, infANTT, the
// main vehicle, the trailers, then toll vouchers and seals. Since the nested parts move the
// reader, infModal and rodo are selected again between them.
void TMDFeR::LerRodo(bool v3)
{
    TMDFe& m = *MDFe;
    const Campos c {Leitor};
    bool ok = false;
    Trodo& r = m.rodo;
    const QString textoRodo = Leitor.Grupo;
    // The carrier's RNTRC is the first one before any owner's.
    const qsizetype prop = textoRodo.indexOf(u"<prop>");
    {
        // A throwaway reader sees only the text before the first owner. If the carrier has no
        // RNTRC and the owner does, this yields an empty text instead of the owner's number; with
        // no prop in the group the whole text is searched.
        TLeitor antes;
        antes.Grupo = prop >= 0 ? textoRodo.left(prop) : textoRodo;
        r.RNTRC = antes.rCampo(tcStr, QStringLiteral("RNTRC")).toString();
    }
    r.CIOT = c.texto("CIOT");
    r.codAgPorto = c.texto("codAgPorto");

    // The v3 test comes first, so for an earlier layout the search is not made and the reader
    // stays on rodo.
    if (v3 && !Leitor.rExtrai(3, QStringLiteral("infANTT")).isEmpty()) {
        TinfANTT& a = r.infANTT;
        // Saved here for LerInfPag, which runs at the end of this block, when the reader is
        // already inside another list.
        const QString textoANTT = Leitor.Grupo;
        a.RNTRC = c.texto("RNTRC");
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infCIOT"), {}, n).isEmpty(); ++n) {
            auto& item = a.infCIOT.New();
            item.CIOT = c.texto("CIOT");
            item.CNPJCPF = Leitor.rCampoCNPJCPF();
        }
        // Back to infANTT, since the previous list went one level down; the same is done before
        // the list of contractors.
        Leitor.rExtrai(3, QStringLiteral("infANTT"));
        if (!Leitor.rExtrai(4, QStringLiteral("valePed")).isEmpty()) {
            a.valePed.categCombVeic = StrTocategCombVeic(ok, c.texto("categCombVeic"));
            for (int n = 1; !Leitor.rExtrai(5, QStringLiteral("disp"), {}, n).isEmpty(); ++n) {
                auto& d = a.valePed.disp.New();
                d.CNPJForn = c.texto("CNPJForn");
                d.CNPJPg = c.texto("CNPJPg");
                // The payer of the voucher is a company or a person, and both kinds of number end
                // up in CNPJPg.
                if (d.CNPJPg.isEmpty()) d.CNPJPg = c.texto("CPFPg");
                d.nCompra = c.texto("nCompra");
                d.vValePed = c.decimal("vValePed");
                d.tpValePed = StrTotpValePed(ok, c.texto("tpValePed"));
            }
        }
        Leitor.rExtrai(3, QStringLiteral("infANTT"));
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infContratante"), {}, n).isEmpty(); ++n) {
            auto& item = a.infContratante.New();
            item.xNome = c.texto("xNome");
            item.idEstrangeiro = c.texto("idEstrangeiro");
            // A contractor with a foreign identifier has no CNPJ or CPF to look for, so the member
            // stays as New left it.
            if (item.idEstrangeiro.isEmpty()) item.CNPJCPF = Leitor.rCampoCNPJCPF();
            item.infContrato.NroContrato = c.texto("NroContrato");
            item.infContrato.vContratoGlobal = c.decimal("vContratoGlobal");
        }
        LerInfPag(textoANTT);
    }

    // LerInfPag leaves Leitor on a piece of the last payment. The descent is redone from infModal
    // so that the vehicle is searched in rodo and not in what remains there.
    Leitor.Grupo = textoRodo;
    Leitor.rExtrai(1, QStringLiteral("infModal"));
    Leitor.rExtrai(2, QStringLiteral("rodo"));
    QString grupoTracao = Leitor.rExtrai(3, QStringLiteral("veicTracao"));
    // The main vehicle may also come under the name veicPrincipal. The reader is put back on rodo
    // before the second attempt, and both names fill the same veicTracao.
    if (grupoTracao.isEmpty()) {
        Leitor.rExtrai(2, QStringLiteral("rodo"));
        grupoTracao = Leitor.rExtrai(3, QStringLiteral("veicPrincipal"));
    }
    if (!grupoTracao.isEmpty()) {
        TveicTracao& t = r.veicTracao;
        t.tpRod = StrToTpRodado(ok, c.texto("tpRod"));
        // 3 is the level of the vehicle group, which lets LerVeiculo look for the owner at level
        // 4.
        LerVeiculo(3, t.cInt, t.placa, t.RENAVAM, t.tara, t.capKG, t.capM3, t.prop, t.tpCar, t.UF);
        Leitor.Grupo = grupoTracao;
        // Drivers are direct children of the main vehicle, hence level 4; trailers have none, and
        // this loop is not part of LerVeiculo.
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("condutor"), {}, n).isEmpty(); ++n) {
            auto& d = t.condutor.New();
            d.xNome = c.texto("xNome");
            d.CPF = c.texto("CPF");
        }
    }
    Leitor.rExtrai(1, QStringLiteral("infModal"));
    Leitor.rExtrai(2, QStringLiteral("rodo"));
    for (int n = 1; !Leitor.rExtrai(3, QStringLiteral("veicReboque"), {}, n).isEmpty(); ++n) {
        auto& v = r.veicReboque.New();
        LerVeiculo(3, v.cInt, v.placa, v.RENAVAM, v.tara, v.capKG, v.capM3, v.prop, v.tpCar, v.UF);
        // LerVeiculo went down to the owner, so rodo is selected again before the next trailer is
        // counted from it.
        Leitor.rExtrai(1, QStringLiteral("infModal"));
        Leitor.rExtrai(2, QStringLiteral("rodo"));
    }
    // In earlier layouts the toll vouchers hang directly from rodo and go to rodo.valePed; in
    // layout 3 they were read above, inside infANTT, with more fields.
    if (!v3 && !Leitor.rExtrai(3, QStringLiteral("valePed")).isEmpty()) {
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("disp"), {}, n).isEmpty(); ++n) {
            auto& d = r.valePed.disp.New();
            d.CNPJForn = c.texto("CNPJForn");
            d.CNPJPg = c.texto("CNPJPg");
            d.nCompra = c.texto("nCompra");
        }
    }
    // Road seals: kept when read and written again.
    Leitor.rExtrai(1, QStringLiteral("infModal"));
    Leitor.rExtrai(2, QStringLiteral("rodo"));
    // As with the trailers, each seal is an occurrence at level 3 under rodo, and its number is
    // the one field kept.
    if (v3)
        for (int n = 1; !Leitor.rExtrai(3, QStringLiteral("lacRodo"), {}, n).isEmpty(); ++n)
            r.lacRodo.New().nLacre = c.texto("nLacre");
}

void TMDFeR::LerVeiculo(int nivel, QString& cInt, QString& placa, QString& renavam, int& tara, int& capKG, int& capM3,
                        Tprop& prop, TpcteTipoCarroceria& tpCar, QString& uf)
{
    const Campos c {Leitor};
    bool ok = false;
    const QString grupo = Leitor.Grupo;
    cInt = c.texto("cInt");
    placa = c.texto("placa");
    renavam = c.texto("RENAVAM");
    tara = c.inteiro("tara");
    capKG = c.inteiro("capKG");
    capM3 = c.inteiro("capM3");
    tpCar = StrToTpCarroceria(ok, c.texto("tpCar"));
    // The vehicle's own UF follows tpCar; the owner's comes earlier, inside prop. Searching after
    // tpCar finds it whatever the indentation.
    const qsizetype fimCarroceria = grupo.indexOf(u"</tpCar>");
    // With the owner in SP and the vehicle in PR, the first UF in the text is SP; cutting at the
    // end of tpCar leaves PR as the first. If no UF follows, or tpCar is missing, uf keeps its
    // previous value and does not borrow the owner's. Without an owner the first UF is already the
    // right one.
    if (grupo.contains(u"<prop>")) {
        if (fimCarroceria >= 0) {
            TLeitor depois;
            depois.Grupo = grupo.mid(fimCarroceria);
            const QString v = depois.rCampo(tcStr, QStringLiteral("UF")).toString();
            if (!v.isEmpty()) uf = v;
        }
    } else {
        uf = c.texto("UF");
    }
    // Optional group: when the vehicle has no separate owner, prop is left untouched.
    if (!Leitor.rExtrai(nivel + 1, QStringLiteral("prop")).isEmpty()) {
        prop.CNPJCPF = Leitor.rCampoCNPJCPF();
        prop.RNTRC = c.texto("RNTRC");
        prop.xNome = c.texto("xNome");
        prop.IE = c.texto("IE");
        prop.UF = c.texto("UF");
        prop.tpProp = StrToTpProp(ok, c.texto("tpProp"));
    }
    // The caller goes on reading from the vehicle group, so the move to prop is undone.
    Leitor.Grupo = grupo;
}

// Receives the text of infANTT because Leitor has moved by the time it is called. The local reader
// antt counts the payments while Leitor.Grupo is pointed at each one, since c reads through
// Leitor. On return Leitor stays on the last piece read, and LerRodo repositions it.
void TMDFeR::LerInfPag(const QString& textoANTT)
{
    const Campos c {Leitor};
    bool ok = false;
    TLeitor antt;
    antt.Arquivo = textoANTT;
    for (int n = 1; !antt.rExtrai(1, QStringLiteral("infPag"), {}, n).isEmpty(); ++n) {
        const QString textoPag = antt.Grupo;
        Leitor.Grupo = textoPag;
        auto& p = MDFe->rodo.infANTT.infPag.New();
        p.xNome = c.texto("xNome");
        p.idEstrangeiro = c.texto("idEstrangeiro");
        // Mirrors the choice made when payments are written: a foreign identifier excludes CNPJ
        // and CPF.
        if (p.idEstrangeiro.isEmpty()) p.CNPJCPF = Leitor.rCampoCNPJCPF();
        p.vContrato = c.decimal("vContrato");
        // Read here because the manifest carries the flag; the payment events do not, and
        // CopiarInfPag preserves it for that reason.
        p.indAltoDesemp = StrToindAltoDesemp(ok, c.texto("indAltoDesemp"));
        p.indPag = StrToTIndPag(ok, c.texto("indPag"));
        p.vAdiant = c.decimal("vAdiant");
        // Written only as "1"; absent means the payment is not anticipated. The model's default
        // (yes, for a new manifest) must not turn an absent element into a declaration.
        p.indAntecipaAdiant = IndicadorAntecipacao(c.texto("indAntecipaAdiant"));
        p.tpAntecip = StrTotpAntecip(ok, c.texto("tpAntecip"));
        // A second local reader over this payment alone, so its components and instalments are
        // counted without mixing in those of the next payment. From the first component on Leitor
        // no longer stands on the payment, so new payment fields belong above this line.
        TLeitor pag;
        pag.Arquivo = textoPag;
        for (int k = 1; !pag.rExtrai(1, QStringLiteral("Comp"), {}, k).isEmpty(); ++k) {
            Leitor.Grupo = pag.Grupo;
            auto& comp = p.Comp.New();
            comp.tpComp = StrToTComp(ok, c.texto("tpComp"));
            comp.vComp = c.decimal("vComp");
            comp.xComp = c.texto("xComp");
        }
        // indPag is already loaded, and instalments are accepted only for payment by term, as in
        // the events.
        if (p.indPag == TIndPag::ipPrazo) {
            for (int k = 1; !pag.rExtrai(1, QStringLiteral("infPrazo"), {}, k).isEmpty(); ++k) {
                Leitor.Grupo = pag.Grupo;
                auto& pz = p.infPrazo.New();
                pz.nParcela = c.inteiro("nParcela");
                pz.dVenc = c.data("dVenc");
                pz.vParcela = c.decimal("vParcela");
            }
        }
        if (!pag.rExtrai(1, QStringLiteral("infBanc")).isEmpty()) {
            Leitor.Grupo = pag.Grupo;
            p.infBanc.PIX = c.texto("PIX");
            // PIX comes first, then the payment institution, then bank and branch; a later way is
            // read only while the earlier ones are empty.
            if (p.infBanc.PIX.isEmpty()) p.infBanc.CNPJIPEF = c.texto("CNPJIPEF");
            if (p.infBanc.PIX.isEmpty() && p.infBanc.CNPJIPEF.isEmpty()) {
                p.infBanc.codBanco = c.texto("codBanco");
                p.infBanc.codAgencia = c.texto("codAgencia");
            }
        }
    }
}

// Expects Leitor on aquav. The single fields are read first, while the reader still covers the
// whole group; the lists that follow move it.
void TMDFeR::LerAquav()
{
    const Campos c {Leitor};
    bool ok = false;
    Taquav& a = MDFe->aquav;
    const QString texto = Leitor.Grupo;
    a.CNPJAgeNav = c.texto("CNPJAgeNav");
    a.irin = c.texto("irin");
    a.tpEmb = c.texto("tpEmb");
    a.cEmbar = c.texto("cEmbar");
    a.xEmbar = c.texto("xEmbar");
    // The element is nViag although the member is nViagem; renaming one to match the other would
    // lose the value.
    a.nViagem = c.texto("nViag");
    a.cPrtEmb = c.texto("cPrtEmb");
    a.cPrtDest = c.texto("cPrtDest");
    a.prtTrans = c.texto("prtTrans");
    a.tpNav = StrToTpNavegacao(ok, c.texto("tpNav"));
    TLeitor l;
    l.Arquivo = texto;
    // Walks one list: for each occurrence it points Leitor at the group and calls the filler,
    // which adds an item and reads its fields through c. The search runs on l, which holds the
    // whole aquav text, so the five lists do not depend on one another's order.
    auto lista = [&](const char* grupo, auto&& preencher) {
        for (int n = 1; !l.rExtrai(1, QString::fromLatin1(grupo), {}, n).isEmpty(); ++n) {
            Leitor.Grupo = l.Grupo;
            preencher();
        }
    };
    lista("infTermCarreg", [&] {
        auto& i = a.infTermCarreg.New();
        i.cTermCarreg = c.texto("cTermCarreg");
        i.xTermCarreg = c.texto("xTermCarreg");
    });
    lista("infTermDescarreg", [&] {
        auto& i = a.infTermDescarreg.New();
        i.cTermDescarreg = c.texto("cTermDescarreg");
        i.xTermDescarreg = c.texto("xTermDescarreg");
    });
    lista("infEmbComb", [&] {
        auto& i = a.infEmbComb.New();
        i.cEmbComb = c.texto("cEmbComb");
        i.xBalsa = c.texto("xBalsa");
    });
    lista("infUnidCargaVazia", [&] {
        auto& i = a.infUnidCargaVazia.New();
        i.idUnidCargaVazia = c.texto("idUnidCargaVazia");
        i.tpUnidCargaVazia = StrToUnidCarga(ok, c.texto("tpUnidCargaVazia"));
    });
    lista("infUnidTranspVazia", [&] {
        auto& i = a.infUnidTranspVazia.New();
        i.idUnidTranspVazia = c.texto("idUnidTranspVazia");
        i.tpUnidTranspVazia = StrToUnidTransp(ok, c.texto("tpUnidTranspVazia"));
    });
}

// Expects Leitor on ferrov at level 2, since trem is looked for at level 3.
void TMDFeR::LerFerrov()
{
    const Campos c {Leitor};
    Tferrov& f = MDFe->ferrov;
    // Copied before trem is selected, because the wagons are its siblings and would not be found
    // in its text.
    const QString texto = Leitor.Grupo;
    if (!Leitor.rExtrai(3, QStringLiteral("trem")).isEmpty()) {
        f.xPref = c.texto("xPref");
        f.dhTrem = c.dataHoraFuso("dhTrem");
        f.xOri = c.texto("xOri");
        f.xDest = c.texto("xDest");
        f.qVag = c.inteiro("qVag");
    }
    TLeitor l;
    l.Arquivo = texto;
    for (int n = 1; !l.rExtrai(1, QStringLiteral("vag"), {}, n).isEmpty(); ++n) {
        Leitor.Grupo = l.Grupo;
        auto& v = f.vag.New();
        // The wagon's weights and TU are read with three decimals, not the default format.
        v.pesoBC = c.decimal("pesoBC", tcDe3);
        v.pesoR = c.decimal("pesoR", tcDe3);
        v.tpVag = c.texto("tpVag");
        v.serie = c.texto("serie");
        v.nVag = c.inteiro("nVag");
        v.nSeq = c.inteiro("nSeq");
        v.TU = c.decimal("TU", tcDe3);
    }
}

// Expects Leitor on infDoc. Works from the outside in: doc counts the unloading towns, mun counts
// the documents of one town, and each document is read through Leitor. The five kinds of document
// are searched independently in the text of the town, so their order in the XML does not matter.
void TMDFeR::LerInfDoc(bool v3)
{
    const Campos c {Leitor};
    const QString textoInfDoc = Leitor.Grupo;
    TLeitor doc;
    doc.Arquivo = textoInfDoc;
    for (int n = 1; !doc.rExtrai(1, QStringLiteral("infMunDescarga"), {}, n).isEmpty(); ++n) {
        const QString textoMun = doc.Grupo;
        Leitor.Grupo = textoMun;
        auto& m = MDFe->infDoc.infMunDescarga.New();
        // The town's own fields come first, while Leitor still covers the town; the document loops
        // then move it.
        m.cMunDescarga = c.inteiro("cMunDescarga");
        m.xMunDescarga = c.texto("xMunDescarga");
        TLeitor mun;
        mun.Arquivo = textoMun;
        for (int k = 1; !mun.rExtrai(1, QStringLiteral("infCTe"), {}, k).isEmpty(); ++k) {
            // The document's text is copied because the transport units and the dangerous goods
            // are each searched in it after Leitor has moved. The simple fields are read before
            // those calls for the same reason.
            const QString t = mun.Grupo;
            Leitor.Grupo = t;
            auto& d = m.infCTe.New();
            d.chCTe = c.texto("chCTe");
            d.SegCodBarra = c.texto("SegCodBarra");
            if (v3) d.indReentrega = c.texto("indReentrega");
            leitura::LerUnidadesTransporte(Leitor, d.infUnidTransp, t);
            if (v3) {
                LerPeri(d.peri, t);
                // LerPeri has left Leitor elsewhere, so the partial delivery is found again from
                // the document text. Of the five kinds only the CT-e is checked for it, and
                // without the group the quantities keep their defaults.
                TLeitor p;
                p.Arquivo = t;
                if (!p.rExtrai(1, QStringLiteral("infEntregaParcial")).isEmpty()) {
                    Leitor.Grupo = p.Grupo;
                    d.infEntregaParcial.qtdTotal = c.decimal("qtdTotal", tcDe4);
                    d.infEntregaParcial.qtdParcial = c.decimal("qtdParcial", tcDe4);
                }
            }
        }
        // These documents are identified by number and series instead of an access key, and take
        // neither the redelivery mark nor dangerous goods in any layout.
        for (int k = 1; !mun.rExtrai(1, QStringLiteral("infCT"), {}, k).isEmpty(); ++k) {
            const QString t = mun.Grupo;
            Leitor.Grupo = t;
            auto& d = m.infCT.New();
            d.nCT = c.texto("nCT");
            d.serie = c.inteiro("serie");
            d.subser = c.inteiro("subser");
            d.dEmi = c.data("dEmi");
            d.vCarga = c.decimal("vCarga");
            leitura::LerUnidadesTransporte(Leitor, d.infUnidTransp, t);
        }
        for (int k = 1; !mun.rExtrai(1, QStringLiteral("infNFe"), {}, k).isEmpty(); ++k) {
            const QString t = mun.Grupo;
            Leitor.Grupo = t;
            auto& d = m.infNFe.New();
            d.chNFe = c.texto("chNFe");
            d.SegCodBarra = c.texto("SegCodBarra");
            if (v3) d.indReentrega = c.texto("indReentrega");
            leitura::LerUnidadesTransporte(Leitor, d.infUnidTransp, t);
            // Dangerous goods are read for documents with a key, and only from layout 3 on.
            if (v3) LerPeri(d.peri, t);
        }
        for (int k = 1; !mun.rExtrai(1, QStringLiteral("infNF"), {}, k).isEmpty(); ++k) {
            const QString t = mun.Grupo;
            Leitor.Grupo = t;
            auto& d = m.infNF.New();
            d.CNPJ = c.texto("CNPJ");
            d.UF = c.texto("UF");
            d.nNF = c.inteiroObrigatorio("nNF");
            d.serie = c.inteiro("serie");
            d.dEmi = c.data("dEmi");
            d.vNF = c.decimal("vNF");
            d.PIN = c.inteiro("PIN");
            leitura::LerUnidadesTransporte(Leitor, d.infUnidTransp, t);
        }
        // A manifest carried as a document has a key like the invoices but no second bar code, so
        // SegCodBarra is not read.
        for (int k = 1; !mun.rExtrai(1, QStringLiteral("infMDFeTransp"), {}, k).isEmpty(); ++k) {
            const QString t = mun.Grupo;
            Leitor.Grupo = t;
            auto& d = m.infMDFeTransp.New();
            d.chMDFe = c.texto("chMDFe");
            if (v3) d.indReentrega = c.texto("indReentrega");
            leitura::LerUnidadesTransporte(Leitor, d.infUnidTransp, t);
            if (v3) LerPeri(d.peri, t);
        }
    }
}

// Adds to lista one item for each peri group in the text given, and nothing when there is none. It
// moves Leitor.Grupo without restoring it, so callers read the document's own fields beforehand.
void TMDFeR::LerPeri(TPeriCTeCollection& lista, const QString& textoDocumento)
{
    const Campos c {Leitor};
    TLeitor doc;
    doc.Arquivo = textoDocumento;
    for (int n = 1; !doc.rExtrai(1, QStringLiteral("peri"), {}, n).isEmpty(); ++n) {
        Leitor.Grupo = doc.Grupo;
        auto& p = lista.New();
        p.nONU = c.texto("nONU");
        p.xNomeAE = c.texto("xNomeAE");
        p.xClaRisco = c.texto("xClaRisco");
        p.grEmb = c.texto("grEmb");
        // Both quantities stay as text, exactly as they come, so no number format is imposed on
        // them.
        p.qTotProd = c.texto("qTotProd");
        p.qVolTipo = c.texto("qVolTipo");
    }
}

} // namespace quorel::mdfe
