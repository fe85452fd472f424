#include "fiscal/transport/cte/leitura.h"

#include "base/errors.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/leitor_campos.h"

#include <QRegularExpression>

namespace quorel::cte {

using leitura::Campos;

namespace {

const QString s(const char* t) { return QString::fromLatin1(t); }

// The attribute of a group's own start tag, whatever its quotes, its place among the attributes
// and the blanks around "="; empty when the start tag has none.
QString atributoDoGrupo(const QString& grupo, const char* nome)
{
    const qsizetype fim = grupo.indexOf(u'>');
    const QString inicio = fim < 0 ? grupo : grupo.left(fim);
    static const QString padrao = QStringLiteral("(?:^|\\s)%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)')");
    const QRegularExpression re(padrao.arg(QRegularExpression::escape(s(nome))));
    const QRegularExpressionMatch m = re.match(inicio);
    if (!m.hasMatch()) return {};
    return ReverterFiltroTextoXML(m.captured(2).isNull() ? m.captured(3) : m.captured(2));
}

// The text of a group with one of its sub-groups cut out (so the group's own elements are not
// taken from the sub-group's).
QString semSubgrupo(const QString& grupo, const char* sub)
{
    const qsizetype a = grupo.indexOf(u'<' + s(sub));
    if (a < 0) return grupo;
    const QString fecha = QStringLiteral("</") + s(sub) + u'>';
    const qsizetype f = grupo.indexOf(fecha, a);
    if (f < 0) return grupo.left(a);
    return grupo.left(a) + grupo.mid(f + fecha.size());
}

// The group's text before the start tag of a sub-group (the whole text when it has none).
QString antesDe(const QString& grupo, const char* sub)
{
    const qsizetype a = grupo.indexOf(u'<' + s(sub));
    return a < 0 ? grupo : grupo.left(a);
}


// A carried note or other document: the elements its group holds in every layout and place.
void lerInfNF(const Campos& c, TInfNFCollectionItem& i)
{
    bool ok = false;
    i.nRoma = c.texto("nRoma");
    i.nPed = c.texto("nPed");
    i.modelo = StrToModeloNF(ok, c.texto("mod"));
    i.serie = c.texto("serie");
    i.nDoc = c.bruto("nDoc");
    i.dEmi = c.dataDia("dEmi");
    i.vBC = c.moeda("vBC");
    i.vICMS = c.moeda("vICMS");
    i.vBCST = c.moeda("vBCST");
    i.vST = c.moeda("vST");
    i.vProd = c.moeda("vProd");
    i.vNF = c.moeda("vNF");
    i.nCFOP = c.inteiro("nCFOP");
    i.nPeso = c.moeda("nPeso", tcDe3);
    i.PIN = c.texto("PIN");
}

void lerInfOutros(const Campos& c, TInfOutrosCollectionItem& i)
{
    bool ok = false;
    i.tpDoc = StrToTpDocumento(ok, c.texto("tpDoc"));
    i.descOutros = c.texto("descOutros");
    i.nDoc = c.texto("nDoc");
    i.dEmi = c.dataDia("dEmi");
    i.vDocFisc = c.moeda("vDocFisc");
}

} // namespace

void TCTeR::RestaurarPadroes(TCTe& m)
{
    m.infCTe = TInfCTe{};
    m.ide = TIde{};
    m.Compl = TCompl{};
    m.Emit = TEmit{};
    m.toma = TToma{};
    m.rem = TRem{};
    m.exped = TExped{};
    m.receb = TReceb{};
    m.dest = TDest{};
    m.vPrest = TVPrest{};
    m.imp = TImp{};
    m.infCTeNorm = TInfCTeNorm{};
    m.infCteComp = TInfCteComp{};
    m.infCteAnu = TInfCteAnu{};
    m.autXML.Clear();
    m.infRespTec = TinfRespTec{};
    m.infCTeSupl = TinfCTeSupl{};
    m.origem = TEnderEmit{};
    m.destino = TEnderEmit{};
    m.detGTV = TdetGTV{};
    TProcCTe& p = m.procCTe;
    p.tpAmb = TpcnTipoAmbiente::taProducao;
    p.verAplic.clear();
    p.chCTe.clear();
    p.dhRecbto = QDateTime();
    p.nProt.clear();
    p.digVal.clear();
    p.cStat = 0;
    p.xMotivo.clear();
    p.Id.clear();
    p.cMsg = 0;
    p.xMsg.clear();
    m.signature.Clear();
}

bool TCTeR::LerXml()
{
    TCTe& m = *CTe;
    const QString documento = Leitor.Arquivo;
    leitura::RecusarDeclaracoes(documento);
    RestaurarPadroes(m);
    Leitor.Grupo = documento;

    m.infCTe.Id = leitura::atributoApos(documento, QStringLiteral("infCte"), QStringLiteral("Id="));
    if (!leitura::temDigito(m.infCTe.Id)) throw Erro(QStringLiteral("Não encontrei o atributo: Id"));
    QString v = leitura::atributoApos(documento, QStringLiteral("infCte"), QStringLiteral("versao="));
    v.replace(u',', u'.');
    bool ok = false;
    m.infCTe.versao = v.trimmed().toDouble(&ok);
    if (!ok) {
        m.infCTe.versao = -1;
        throw Erro(QStringLiteral("Não encontrei o atributo: versao"));
    }

    LerIde();
    LerCompl();
    LerPartes();
    LerGTV();
    LerValoresEImpostos();
    if (!Leitor.rExtrai(1, QStringLiteral("infCTeNorm")).isEmpty()) LerInfCTeNorm();
    LerFechamento(documento);
    return true;
}

void TCTeR::LerIde()
{
    TCTe& m = *CTe;
    const Campos c{Leitor};
    bool ok = false;
    if (Leitor.rExtrai(1, QStringLiteral("ide")).isEmpty()) return;
    TIde& i = m.ide;
    i.cUF = c.inteiro("cUF");
    i.cCT = c.inteiroObrigatorio("cCT");
    i.CFOP = c.inteiroObrigatorio("CFOP");
    i.natOp = c.texto("natOp");
    if (versao() < 3) i.forPag = StrTotpforPag(ok, c.texto("forPag"));
    i.modelo = c.inteiroObrigatorio("mod");
    i.serie = c.inteiro("serie");
    i.nCT = c.inteiro("nCT");
    i.dhEmi = c.dataHoraFuso("dhEmi");
    i.tpImp = StrToTpImp(ok, c.texto("tpImp"));
    i.tpEmis = StrToTpEmis(ok, c.texto("tpEmis"));
    i.cDV = c.inteiro("cDV");
    i.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
    i.tpCTe = StrTotpCTe(ok, c.texto("tpCTe"));
    i.procEmi = StrToprocEmi(ok, c.texto("procEmi"));
    i.verProc = c.texto("verProc");
    if (versao() >= 3) i.indGlobalizado = c.flag("indGlobalizado");
    i.refCTe = c.texto("refCTE");
    i.cMunEnv = c.inteiro("cMunEnv");
    i.xMunEnv = c.texto("xMunEnv");
    i.UFEnv = c.texto("UFEnv");
    i.modal = StrToTpModal(ok, c.texto("modal"));
    i.tpServ = StrToTpServ(ok, c.texto("tpServ"));
    i.cMunIni = c.inteiro("cMunIni");
    i.xMunIni = c.texto("xMunIni");
    i.UFIni = c.texto("UFIni");
    i.cMunFim = c.inteiro("cMunFim");
    i.xMunFim = c.texto("xMunFim");
    i.UFFim = c.texto("UFFim");
    i.retira = StrToTpRetira(ok, c.texto("retira"));
    i.xDetRetira = c.texto("xDetRetira");
    i.dhCont = c.dataHoraFuso("dhCont");
    i.xJust = c.texto("xJust");
    if (versao() >= 3) i.indIEToma = StrToindIEDest(ok, c.texto("indIEToma"));
    i.dhSaidaOrig = c.dataHoraFuso("dhSaidaOrig");
    i.dhChegadaDest = c.dataHoraFuso("dhChegadaDest");

    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infPercurso"), {}, n).isEmpty(); ++n)
        i.infPercurso.New().UFPer = c.texto("UFPer");

    // The taker by role: toma03 (older layouts), toma3, or toma (CT-e OS and GTV-e), whose code
    // element has the group's own name.
    bool porPapel = false;
    for (const char* grupo : {"toma03", "toma3", "toma"}) {
        const QString g = Leitor.rExtrai(2, s(grupo));
        if (g.isEmpty()) continue;
        porPapel = true;
        if (qstrcmp(grupo, "toma") == 0) {
            TLeitor interno;
            interno.Grupo = g.mid(1);
            i.toma03.Toma = StrToTpTomador(ok, interno.rCampo(tcStr, QStringLiteral("toma")).toString());
        } else {
            i.toma03.Toma = StrToTpTomador(ok, c.texto("toma"));
        }
        break;
    }
    for (const char* grupo : {"toma4", "tomaTerceiro"}) {
        if (Leitor.rExtrai(2, s(grupo)).isEmpty()) continue;
        TToma4& t = i.toma4;
        t.toma = StrToTpTomador(ok, c.texto("toma"));
        // The other party's code stands for the taker unless the document also names one by role.
        if (!porPapel) i.toma03.Toma = t.toma;
        t.CNPJCPF = Leitor.rCampoCNPJCPF();
        t.IE = c.texto("IE");
        t.xNome = c.texto("xNome");
        t.xFant = c.texto("xFant");
        t.fone = c.texto("fone");
        t.email = c.texto("email");
        if (!Leitor.rExtrai(3, QStringLiteral("enderToma")).isEmpty()) LerEndereco(t.enderToma);
        break;
    }
}

void TCTeR::LerEndereco(TEndereco& e)
{
    const Campos c{Leitor};
    leitura::LerLogradouro(c, e);
    e.CEP = c.inteiro("CEP");
    e.cPais = c.inteiro("cPais");
    e.xPais = c.texto("xPais");
}

void TCTeR::LerCompl()
{
    TCompl& k = CTe->Compl;
    const Campos c{Leitor};
    bool ok = false;
    // A document without delivery data has none: the writer's own defaults would otherwise add a
    // delivery group the document never had.
    k.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaoInformado;
    k.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;
    if (Leitor.rExtrai(1, QStringLiteral("compl")).isEmpty()) return;
    k.xCaracAd = c.texto("xCaracAd");
    k.xCaracSer = c.texto("xCaracSer");
    k.xEmi = c.texto("xEmi");
    k.origCalc = c.texto("origCalc");
    k.destCalc = c.texto("destCalc");
    k.xObs = c.texto("xObs");

    if (!Leitor.rExtrai(2, QStringLiteral("fluxo")).isEmpty()) {
        k.fluxo.xOrig = c.texto("xOrig");
        k.fluxo.xDest = c.texto("xDest");
        k.fluxo.xRota = c.texto("xRota");
        for (int n = 1; !Leitor.rExtrai(3, QStringLiteral("pass"), {}, n).isEmpty(); ++n)
            k.fluxo.pass.New().xPass = c.texto("xPass");
    }

    TEntrega& e = k.Entrega;
    if (!Leitor.rExtrai(2, QStringLiteral("Entrega")).isEmpty()) {
        if (!Leitor.rExtrai(3, QStringLiteral("semData")).isEmpty()) {
            e.TipoData = TpcteTipoDataPeriodo::tdSemData;
            e.semData.tpPer = StrToTpDataPeriodo(ok, c.texto("tpPer"));
        }
        if (!Leitor.rExtrai(3, QStringLiteral("comData")).isEmpty()) {
            e.TipoData = TpcteTipoDataPeriodo::tdNaData;
            e.comData.tpPer = StrToTpDataPeriodo(ok, c.texto("tpPer"));
            e.comData.dProg = c.dataDia("dProg");
        }
        if (!Leitor.rExtrai(3, QStringLiteral("noPeriodo")).isEmpty()) {
            e.TipoData = TpcteTipoDataPeriodo::tdNoPeriodo;
            e.noPeriodo.tpPer = StrToTpDataPeriodo(ok, c.texto("tpPer"));
            e.noPeriodo.dIni = c.dataDia("dIni");
            e.noPeriodo.dFim = c.dataDia("dFim");
        }
        if (!Leitor.rExtrai(3, QStringLiteral("semHora")).isEmpty()) {
            e.TipoHora = TpcteTipoHorarioIntervalo::thSemHorario;
            e.semHora.tpHor = StrToTpHorarioIntervalo(ok, c.texto("tpHor"));
        }
        if (!Leitor.rExtrai(3, QStringLiteral("comHora")).isEmpty()) {
            e.TipoHora = TpcteTipoHorarioIntervalo::thNoHorario;
            e.comHora.tpHor = StrToTpHorarioIntervalo(ok, c.texto("tpHor"));
            e.comHora.hProg = c.hora("hProg");
        }
        if (!Leitor.rExtrai(3, QStringLiteral("noInter")).isEmpty()) {
            e.TipoHora = TpcteTipoHorarioIntervalo::thNoIntervalo;
            e.noInter.tpHor = StrToTpHorarioIntervalo(ok, c.texto("tpHor"));
            e.noInter.hIni = c.hora("hIni");
            e.noInter.hFim = c.hora("hFim");
        }
    }

    // Each observation takes its field name from its own start tag.
    auto observacoes = [&](const char* grupo, TObsContCollection& lista) {
        for (int n = 1; !Leitor.rExtrai(2, s(grupo), {}, n).isEmpty(); ++n) {
            auto& o = lista.New();
            o.xCampo = atributoDoGrupo(Leitor.Grupo, "xCampo");
            o.xTexto = c.texto("xTexto");
        }
    };
    observacoes("ObsCont", k.ObsCont);
    observacoes("ObsFisco", k.ObsFisco);
}

void TCTeR::LerPartes()
{
    TCTe& m = *CTe;
    const Campos c{Leitor};
    bool ok = false;

    if (!Leitor.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
        TEmit& e = m.Emit;
        e.CNPJ = Leitor.rCampoCNPJCPF();
        e.IE = c.texto("IE");
        e.IEST = c.texto("IEST");
        e.xNome = c.texto("xNome");
        e.xFant = c.texto("xFant");
        e.CRT = StrToCRTCTe(ok, c.texto("CRT"));
        if (!Leitor.rExtrai(2, QStringLiteral("enderEmit")).isEmpty()) {
            TEnderEmit& d = e.enderEmit;
            leitura::LerLogradouro(c, d);
            d.CEP = c.inteiro("CEP");
            d.fone = c.texto("fone");
        }
    }

    // The CT-e OS taker; the writer gives it in every layout, so it is read in every layout.
    if (!Leitor.rExtrai(1, QStringLiteral("toma")).isEmpty()) {
        TToma& t = m.toma;
        t.CNPJCPF = Leitor.rCampoCNPJCPF();
        t.IE = c.texto("IE");
        t.xNome = c.texto("xNome");
        t.xFant = c.texto("xFant");
        t.fone = c.texto("fone");
        t.email = c.texto("email");
        if (!Leitor.rExtrai(2, QStringLiteral("enderToma")).isEmpty()) LerEndereco(t.enderToma);
    }

    auto local = [&](TLocColeta& l) {
        l.CNPJCPF = Leitor.rCampoCNPJCPF();
        l.xNome = c.texto("xNome");
        leitura::LerLogradouro(c, l);
    };
    // Number and name of a party that also holds a place group: those of the place do not count.
    auto numeroENome = [&](const char* lugar, QString& cnpjcpf, QString& nome) {
        TLeitor antes;
        antes.Grupo = antesDe(Leitor.Grupo, lugar);
        cnpjcpf = antes.rCampoCNPJCPF();
        nome = antes.rCampo(tcStr, QStringLiteral("xNome")).toString();
    };

    if (!Leitor.rExtrai(1, QStringLiteral("rem")).isEmpty()) {
        TRem& r = m.rem;
        numeroENome("locColeta", r.CNPJCPF, r.xNome);
        r.IE = c.texto("IE");
        r.xFant = c.texto("xFant");
        r.fone = c.texto("fone");
        r.email = c.texto("email");
        if (!Leitor.rExtrai(2, QStringLiteral("enderReme")).isEmpty()) LerEndereco(r.enderReme);
        if (!Leitor.rExtrai(2, QStringLiteral("locColeta")).isEmpty()) local(r.locColeta);
        m.infCTeNorm.infDoc.infNFe.Clear();
        if (versao() < 2) LerDocumentosDoRemetente();
    }
    if (!Leitor.rExtrai(1, QStringLiteral("exped")).isEmpty()) {
        TExped& x = m.exped;
        x.CNPJCPF = Leitor.rCampoCNPJCPF();
        x.IE = c.texto("IE");
        x.xNome = c.texto("xNome");
        x.fone = c.texto("fone");
        x.email = c.texto("email");
        if (!Leitor.rExtrai(2, QStringLiteral("enderExped")).isEmpty()) LerEndereco(x.enderExped);
    }
    if (!Leitor.rExtrai(1, QStringLiteral("receb")).isEmpty()) {
        TReceb& x = m.receb;
        x.CNPJCPF = Leitor.rCampoCNPJCPF();
        x.IE = c.texto("IE");
        x.xNome = c.texto("xNome");
        x.fone = c.texto("fone");
        x.email = c.texto("email");
        if (!Leitor.rExtrai(2, QStringLiteral("enderReceb")).isEmpty()) LerEndereco(x.enderReceb);
    }
    if (!Leitor.rExtrai(1, QStringLiteral("dest")).isEmpty()) {
        TDest& d = m.dest;
        numeroENome("locEnt", d.CNPJCPF, d.xNome);
        d.IE = c.texto("IE");
        d.fone = c.texto("fone");
        d.ISUF = c.texto("ISUF");
        d.email = c.texto("email");
        if (!Leitor.rExtrai(2, QStringLiteral("enderDest")).isEmpty()) LerEndereco(d.enderDest);
        if (!Leitor.rExtrai(2, QStringLiteral("locEnt")).isEmpty()) local(d.locEnt);
    }
    // The GTV-e's places of departure and arrival; their phone is read too, so a document
    // written again keeps it.
    auto lugar = [&](const char* grupo, TEnderEmit& e) {
        if (Leitor.rExtrai(1, s(grupo)).isEmpty()) return;
        leitura::LerLogradouro(c, e);
        e.CEP = c.inteiro("CEP");
        e.fone = c.texto("fone");
    };
    lugar("origem", m.origem);
    lugar("destino", m.destino);
}

void TCTeR::LerDocumentosDoRemetente()
{
    TInfDoc& d = CTe->infCTeNorm.infDoc;
    const Campos c{Leitor};
    d.infNF.Clear();
    d.infOutros.Clear();
    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infNFe"), {}, n).isEmpty(); ++n) {
        auto& i = d.infNFe.New();
        i.chave = c.texto("chave");
        i.PIN = c.texto("PIN");
    }
    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infNF"), {}, n).isEmpty(); ++n) lerInfNF(c, d.infNF.New());
    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infOutros"), {}, n).isEmpty(); ++n)
        lerInfOutros(c, d.infOutros.New());
}

void TCTeR::LerGTV()
{
    TdetGTV& g = CTe->detGTV;
    const Campos c{Leitor};
    bool ok = false;
    if (Leitor.rExtrai(1, QStringLiteral("detGTV")).isEmpty()) return;
    g.qCarga = c.decimal("qCarga", tcDe4);
    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infEspecie"), {}, n).isEmpty(); ++n) {
        auto& e = g.infEspecie.New();
        e.tpEspecie = StrToTEspecie(ok, c.texto("tpEspecie"));
        e.vEspecie = c.decimal("vEspecie");
        e.tpNumerario = StrTotpNumerario(ok, c.texto("tpNumerario"));
        e.xMoedaEstr = c.texto("xMoedaEstr");
    }
    for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infVeiculo"), {}, n).isEmpty(); ++n) {
        auto& v = g.infVeiculo.New();
        v.placa = c.texto("placa");
        v.UF = c.texto("UF");
        v.RNTRC = c.texto("RNTRC");
    }
}

void TCTeR::LerValoresEImpostos()
{
    TCTe& m = *CTe;
    const Campos c{Leitor};
    if (!Leitor.rExtrai(1, QStringLiteral("vPrest")).isEmpty()) {
        m.vPrest.vTPrest = c.moeda("vTPrest");
        m.vPrest.vRec = c.moeda("vRec");
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("Comp"), {}, n).isEmpty(); ++n) {
            auto& k = m.vPrest.Comp.New();
            k.xNome = c.texto("xNome");
            k.vComp = c.moeda("vComp");
        }
    }
    if (Leitor.rExtrai(1, QStringLiteral("imp")).isEmpty()) return;
    TImp& i = m.imp;
    i.vTotTrib = c.moeda("vTotTrib");
    i.infAdFisco = c.texto("infAdFisco");
    if (!Leitor.rExtrai(2, QStringLiteral("ICMS")).isEmpty()) LerICMS();
    if (!Leitor.rExtrai(2, QStringLiteral("ICMSUFFim")).isEmpty()) {
        TICMSUFFim& u = i.ICMSUFFim;
        u.vBCUFFim = c.moeda("vBCUFFim");
        u.pFCPUFFim = c.moeda("pFCPUFFim");
        u.pICMSUFFim = c.moeda("pICMSUFFim");
        u.pICMSInter = c.moeda("pICMSInter");
        u.pICMSInterPart = c.moeda("pICMSInterPart");
        u.vFCPUFFim = c.moeda("vFCPUFFim");
        u.vICMSUFFim = c.moeda("vICMSUFFim");
        u.vICMSUFIni = c.moeda("vICMSUFIni");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("infTribFed")).isEmpty()) {
        TinfTribFed& f = i.infTribFed;
        f.vPIS = c.moeda("vPIS");
        f.vCOFINS = c.moeda("vCOFINS");
        f.vIR = c.moeda("vIR");
        f.vINSS = c.moeda("vINSS");
        f.vCSLL = c.moeda("vCSLL");
    }
}

void TCTeR::LerICMS()
{
    TICMS& i = CTe->imp.ICMS;
    const Campos c{Leitor};
    bool ok = false;
    // A situation group is read only when its CST is one the group carries.
    bool algum = false;
    auto grupo = [&](const char* tag, std::initializer_list<const char*> csts) -> QString {
        if (Leitor.rExtrai(3, s(tag)).isEmpty()) return {};
        algum = true;
        const QString cst = c.texto("CST");
        for (const char* aceito : csts)
            if (cst == QLatin1StringView(aceito)) return cst;
        return {};
    };
    if (!grupo("ICMS00", {"00"}).isEmpty()) {
        i.SituTrib = TpcnCSTIcms::cst00;
        i.ICMS00.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMS00.vBC = c.moeda("vBC");
        i.ICMS00.pICMS = c.moeda("pICMS");
        i.ICMS00.vICMS = c.moeda("vICMS");
    }
    if (!grupo("ICMS20", {"20"}).isEmpty()) {
        i.SituTrib = TpcnCSTIcms::cst20;
        i.ICMS20.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMS20.pRedBC = c.moeda("pRedBC");
        i.ICMS20.vBC = c.moeda("vBC");
        i.ICMS20.pICMS = c.moeda("pICMS");
        i.ICMS20.vICMS = c.moeda("vICMS");
    }
    if (const QString cst = grupo("ICMS45", {"40", "41", "51"}); !cst.isEmpty()) {
        i.SituTrib = cst == u"40" ? TpcnCSTIcms::cst40 : cst == u"41" ? TpcnCSTIcms::cst41 : TpcnCSTIcms::cst51;
        i.ICMS45.CST = StrToCSTICMS(ok, cst);
    }
    if (!grupo("ICMS60", {"60"}).isEmpty()) {
        i.SituTrib = TpcnCSTIcms::cst60;
        i.ICMS60.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMS60.vBCSTRet = c.moeda("vBCSTRet");
        i.ICMS60.vICMSSTRet = c.moeda("vICMSSTRet");
        i.ICMS60.pICMSSTRet = c.moeda("pICMSSTRet");
        i.ICMS60.vCred = c.moeda("vCred");
    }
    if (!grupo("ICMS90", {"90"}).isEmpty()) {
        i.SituTrib = TpcnCSTIcms::cst90;
        i.ICMS90.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMS90.pRedBC = c.moeda("pRedBC");
        i.ICMS90.vBC = c.moeda("vBC");
        i.ICMS90.pICMS = c.moeda("pICMS");
        i.ICMS90.vICMS = c.moeda("vICMS");
        i.ICMS90.vCred = c.moeda("vCred");
    }
    if (!grupo("ICMSOutraUF", {"90"}).isEmpty()) {
        i.SituTrib = TpcnCSTIcms::cstICMSOutraUF;
        i.ICMSOutraUF.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMSOutraUF.pRedBCOutraUF = c.moeda("pRedBCOutraUF");
        i.ICMSOutraUF.vBCOutraUF = c.moeda("vBCOutraUF");
        i.ICMSOutraUF.pICMSOutraUF = c.moeda("pICMSOutraUF");
        i.ICMSOutraUF.vICMSOutraUF = c.moeda("vICMSOutraUF");
    }
    if (!Leitor.rExtrai(3, QStringLiteral("ICMSSN")).isEmpty()) {
        algum = true;
        i.SituTrib = TpcnCSTIcms::cstICMSSN;
        if (versao() >= 3) i.ICMSSN.CST = StrToCSTICMS(ok, c.texto("CST"));
        i.ICMSSN.indSN = c.inteiro("indSN");
    }
    // An ICMS group holding no situation group says no situation: it is not taken for the first.
    if (!algum) i.SituTrib = TpcnCSTIcms::cstVazio;
}

void TCTeR::LerInfCTeNorm()
{
    TInfCTeNorm& n = CTe->infCTeNorm;
    const Campos c{Leitor};
    bool ok = false;
    n.refCTeCanc = c.texto("refCTeCanc");
    if (!Leitor.rExtrai(2, QStringLiteral("infServico")).isEmpty()) {
        n.infServico.xDescServ = c.texto("xDescServ");
        n.infServico.qCarga = c.moeda("qCarga", tcDe4);
    }
    n.infDocRef.Clear();
    for (int k = 1; !Leitor.rExtrai(2, QStringLiteral("infDocRef"), {}, k).isEmpty(); ++k) {
        auto& d = n.infDocRef.New();
        d.nDoc = c.bruto("nDoc");
        d.serie = c.texto("serie");
        d.subserie = c.texto("subserie");
        d.dEmi = c.dataDia("dEmi");
        d.vDoc = c.moeda("vDoc");
        d.chBPe = c.texto("chBPe");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("infCarga")).isEmpty()) {
        TInfCarga& g = n.infCarga;
        g.vCarga = c.moeda("vCarga");
        g.proPred = c.texto("proPred");
        g.xOutCat = c.texto("xOutCat");
        g.vCargaAverb = c.moeda("vCargaAverb");
        for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infQ"), {}, k).isEmpty(); ++k) {
            auto& q = g.infQ.New();
            const int unidade = c.inteiroObrigatorio("cUnid");
            if (unidade < 0 || unidade > 5)
                throw Erro(QStringLiteral("Unidade de medida inválida em cUnid: %1 (esperado de 00 a 05)")
                               .arg(c.texto("cUnid")));
            q.cUnid = static_cast<TUnidMed>(unidade);
            q.tpMed = c.texto("tpMed");
            q.qCarga = c.moeda("qCarga", tcDe4);
        }
    }
    if (!Leitor.rExtrai(2, QStringLiteral("infDoc")).isEmpty()) LerInfDoc();
    if (!Leitor.rExtrai(2, QStringLiteral("docAnt")).isEmpty()) LerDocAnt();

    n.seg.Clear();
    for (int k = 1; !Leitor.rExtrai(2, QStringLiteral("seg"), {}, k).isEmpty(); ++k) {
        auto& g = n.seg.New();
        g.respSeg = StrToTpRspSeguro(ok, c.texto("respSeg"));
        g.xSeg = c.texto("xSeg");
        g.nApol = c.texto("nApol");
        g.nAver = c.texto("nAver");
        g.vCarga = c.moeda("vCarga");
    }

    if (!Leitor.rExtrai(2, QStringLiteral("rodo")).isEmpty()) LerRodo();
    if (!Leitor.rExtrai(2, QStringLiteral("rodoOS")).isEmpty()) LerRodoOS();
    if (!Leitor.rExtrai(2, QStringLiteral("aereo")).isEmpty()) LerAereo();
    if (!Leitor.rExtrai(2, QStringLiteral("aquav")).isEmpty()) LerAquav();
    if (!Leitor.rExtrai(2, QStringLiteral("ferrov")).isEmpty()) LerFerrov();
    if (!Leitor.rExtrai(2, QStringLiteral("duto")).isEmpty()) {
        n.duto.vTar = c.moeda("vTar", tcDe6);
        n.duto.dIni = c.dataDia("dIni");
        n.duto.dFim = c.dataDia("dFim");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("multimodal")).isEmpty()) {
        TMultimodal& mm = n.multimodal;
        mm.COTM = c.texto("COTM");
        mm.indNegociavel = StrToindNegociavel(ok, c.texto("indNegociavel"));
        mm.xSeg = c.texto("xSeg");
        mm.CNPJ = c.texto("CNPJ");
        mm.nApol = c.texto("nApol");
        mm.nAver = c.texto("nAver");
    }

    n.peri.Clear();
    for (int k = 1; !Leitor.rExtrai(2, QStringLiteral("peri"), {}, k).isEmpty(); ++k) {
        auto& p = n.peri.New();
        p.nONU = c.texto("nONU");
        p.xNomeAE = c.texto("xNomeAE");
        p.xClaRisco = c.texto("xClaRisco");
        p.grEmb = c.texto("grEmb");
        p.qTotProd = c.texto("qTotProd");
        p.qVolTipo = c.texto("qVolTipo");
        p.pontoFulgor = c.texto("pontoFulgor");
        p.qTotEmb = c.texto("qTotEmb");
        p.uniAP = StrToUniMed(ok, c.texto("uniAP"));
    }
    n.veicNovos.Clear();
    for (int k = 1; !Leitor.rExtrai(2, QStringLiteral("veicNovos"), {}, k).isEmpty(); ++k) {
        auto& v = n.veicNovos.New();
        v.chassi = c.texto("chassi");
        v.cCor = c.texto("cCor");
        v.xCor = c.texto("xCor");
        v.cMod = c.texto("cMod");
        v.vUnit = c.moeda("vUnit");
        v.vFrete = c.moeda("vFrete");
    }
    if (!Leitor.rExtrai(2, QStringLiteral("cobr")).isEmpty()) {
        TCobr& b = n.cobr;
        b.fat.nFat = c.texto("nFat");
        b.fat.vOrig = c.moeda("vOrig");
        b.fat.vDesc = c.moeda("vDesc");
        b.fat.vLiq = c.moeda("vLiq");
        for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("dup"), {}, k).isEmpty(); ++k) {
            auto& d = b.dup.New();
            d.nDup = c.texto("nDup");
            d.dVenc = c.dataDia("dVenc");
            d.vDup = c.moeda("vDup");
        }
    }
    n.infGTVe.Clear();
    for (int k = 1; !Leitor.rExtrai(2, QStringLiteral("infGTVe"), {}, k).isEmpty(); ++k) {
        auto& g = n.infGTVe.New();
        g.chCTe = c.texto("chCTe");
        for (int j = 1; !Leitor.rExtrai(3, QStringLiteral("Comp"), {}, j).isEmpty(); ++j) {
            auto& p = g.Comp.New();
            p.tpComp = StrTotpComp(ok, c.texto("tpComp"));
            p.vComp = c.moeda("vComp");
            p.xComp = c.texto("xComp");
        }
    }
    if (!Leitor.rExtrai(2, QStringLiteral("infCteSub")).isEmpty()) LerInfCteSub();
    if (!Leitor.rExtrai(2, QStringLiteral("infGlobalizado")).isEmpty()) n.infGlobalizado.xObs = c.texto("xObs");
    if (!Leitor.rExtrai(2, QStringLiteral("infServVinc")).isEmpty())
        for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infCTeMultimodal"), {}, k).isEmpty(); ++k)
            n.infServVinc.infCTeMultimodal.New().chCTeMultimodal = c.texto("chCTeMultimodal");
}

void TCTeR::LerInfDoc()
{
    TInfDoc& d = CTe->infCTeNorm.infDoc;
    const Campos c{Leitor};
    // Cargo units of one carried document (the current group): transport units with their own
    // cargo units, or, when it has none, cargo units directly in the document.
    auto unidades = [&](auto& item) {
        const QString texto = Leitor.Grupo;
        if (leitura::LerUnidadesTransporte(Leitor, item.infUnidTransp, texto) == 0)
            leitura::LerUnidadesCarga(Leitor, item.infUnidCarga, texto);
    };
    d.infNF.Clear();
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infNF"), {}, k).isEmpty(); ++k) {
        auto& i = d.infNF.New();
        lerInfNF(c, i);
        i.dPrev = c.dataDia("dPrev");
        unidades(i);
    }
    d.infNFe.Clear();
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infNFe"), {}, k).isEmpty(); ++k) {
        auto& i = d.infNFe.New();
        i.chave = c.texto("chave");
        i.PIN = c.texto("PIN");
        i.dPrev = c.dataDia("dPrev");
        unidades(i);
    }
    d.infOutros.Clear();
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("infOutros"), {}, k).isEmpty(); ++k) {
        auto& i = d.infOutros.New();
        lerInfOutros(c, i);
        i.dPrev = c.dataDia("dPrev");
        unidades(i);
    }
}

void TCTeR::LerDocAnt()
{
    TDocAnt& a = CTe->infCTeNorm.docAnt;
    const Campos c{Leitor};
    bool ok = false;
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("emiDocAnt"), {}, k).isEmpty(); ++k) {
        auto& e = a.emiDocAnt.New();
        e.CNPJCPF = Leitor.rCampoCNPJCPF();
        e.IE = c.texto("IE");
        e.UF = c.texto("UF");
        e.xNome = c.texto("xNome");
        for (int j = 1; !Leitor.rExtrai(4, QStringLiteral("idDocAnt"), {}, j).isEmpty(); ++j) {
            auto& id = e.idDocAnt.New();
            for (int p = 1; !Leitor.rExtrai(5, QStringLiteral("idDocAntPap"), {}, p).isEmpty(); ++p) {
                auto& pap = id.idDocAntPap.New();
                pap.tpDoc = StrToTpDocumentoAnterior(ok, c.texto("tpDoc"));
                pap.serie = c.texto("serie");
                pap.subser = c.texto("subser");
                pap.nDoc = c.texto("nDoc");
                pap.dEmi = c.dataDia("dEmi");
            }
            for (int p = 1; !Leitor.rExtrai(5, QStringLiteral("idDocAntEle"), {}, p).isEmpty(); ++p) {
                auto& ele = id.idDocAntEle.New();
                if (versao() < 3)
                    ele.chave = c.texto("chave");
                else
                    ele.chCTe = c.texto("chCTe");
            }
        }
    }
}

void TCTeR::LerRodo()
{
    TRodo& r = CTe->infCTeNorm.rodo;
    TInfDoc& docs = CTe->infCTeNorm.infDoc;
    const Campos c{Leitor};
    bool ok = false;
    r.RNTRC = c.texto("RNTRC");
    r.dPrev = c.dataDia("dPrev");
    r.lota = StrToTpLotacao(ok, c.texto("lota"));
    r.CIOT = c.texto("CIOT");
    if (versao() < 2) {
        for (qsizetype k = 0; k < docs.infNF.Count(); ++k) docs.infNF[k].dPrev = r.dPrev;
        for (qsizetype k = 0; k < docs.infNFe.Count(); ++k) docs.infNFe[k].dPrev = r.dPrev;
        for (qsizetype k = 0; k < docs.infOutros.Count(); ++k) docs.infOutros[k].dPrev = r.dPrev;
    }
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("occ"), {}, k).isEmpty(); ++k) {
        auto& o = r.occ.New();
        o.serie = c.texto("serie");
        o.nOcc = c.inteiro("nOcc");
        o.dEmi = c.dataDia("dEmi");
        if (!Leitor.rExtrai(4, QStringLiteral("emiOcc")).isEmpty()) {
            o.emiOcc.CNPJ = c.texto("CNPJ");
            o.emiOcc.cInt = c.texto("cInt");
            o.emiOcc.IE = c.texto("IE");
            o.emiOcc.UF = c.texto("UF");
            o.emiOcc.fone = c.texto("fone");
        }
    }
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("valePed"), {}, k).isEmpty(); ++k) {
        auto& v = r.valePed.New();
        v.CNPJForn = c.texto("CNPJForn");
        v.nCompra = c.texto("nCompra");
        v.CNPJPg = c.texto("CNPJPg");
        v.vValePed = c.moeda("vValePed");
    }
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("veic"), {}, k).isEmpty(); ++k) {
        auto& v = r.veic.New();
        v.cInt = c.texto("cInt");
        v.RENAVAM = c.texto("RENAVAM");
        v.placa = c.texto("placa");
        v.tara = c.inteiro("tara");
        v.capKG = c.inteiro("capKG");
        v.capM3 = c.inteiro("capM3");
        v.tpProp = StrToTpPropriedade(ok, c.texto("tpProp"));
        v.tpVeic = StrToTpVeiculo(ok, c.texto("tpVeic"));
        v.tpRod = StrToTpRodado(ok, c.texto("tpRod"));
        v.tpCar = StrToTpCarroceria(ok, c.texto("tpCar"));
        {
            TLeitor proprio;
            proprio.Grupo = semSubgrupo(Leitor.Grupo, "prop");
            v.UF = proprio.rCampo(tcStr, QStringLiteral("UF")).toString();
        }
        if (!Leitor.rExtrai(4, QStringLiteral("prop")).isEmpty()) {
            TProp& p = v.Prop;
            p.CNPJCPF = Leitor.rCampoCNPJCPF();
            p.RNTRC = c.texto("RNTRC");
            p.xNome = c.texto("xNome");
            p.IE = c.texto("IE");
            p.UF = c.texto("UF");
            p.tpProp = StrToTpProp(ok, c.texto("tpProp"));
        }
    }
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("lacRodo"), {}, k).isEmpty(); ++k)
        r.lacRodo.New().nLacre = c.texto("nLacre");
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("moto"), {}, k).isEmpty(); ++k) {
        auto& mo = r.moto.New();
        mo.xNome = c.texto("xNome");
        mo.CPF = c.texto("CPF");
    }
}

void TCTeR::LerRodoOS()
{
    TRodoOS& r = CTe->infCTeNorm.rodoOS;
    const Campos c{Leitor};
    bool ok = false;
    {
        TLeitor proprio;
        proprio.Grupo = semSubgrupo(Leitor.Grupo, "veic");
        r.TAF = proprio.rCampo(tcStr, QStringLiteral("TAF")).toString();
        r.NroRegEstadual = proprio.rCampo(tcStr, QStringLiteral("NroRegEstadual")).toString();
    }
    if (!Leitor.rExtrai(3, QStringLiteral("veic")).isEmpty()) {
        TVeicOS& v = r.veic;
        v.placa = c.texto("placa");
        v.RENAVAM = c.texto("RENAVAM");
        TLeitor proprio;
        proprio.Grupo = semSubgrupo(Leitor.Grupo, "prop");
        v.UF = proprio.rCampo(tcStr, QStringLiteral("UF")).toString();
        if (!Leitor.rExtrai(4, QStringLiteral("prop")).isEmpty()) {
            TPropOS& p = v.prop;
            p.CNPJCPF = Leitor.rCampoCNPJCPF();
            p.TAF = c.texto("TAF");
            p.NroRegEstadual = c.texto("NroRegEstadual");
            p.xNome = c.texto("xNome");
            p.IE = c.texto("IE");
            p.UF = c.texto("UF");
            p.tpProp = StrToTpProp(ok, c.texto("tpProp"));
        }
    }
    if (!Leitor.rExtrai(3, QStringLiteral("infFretamento")).isEmpty()) {
        r.infFretamento.tpFretamento = StrToTpFretamento(ok, c.texto("tpFretamento"));
        r.infFretamento.dhViagem = c.dataHoraFuso("dhViagem");
    }
}

void TCTeR::LerAereo()
{
    TAereo& a = CTe->infCTeNorm.aereo;
    const Campos c{Leitor};
    bool ok = false;
    a.nMinu = c.inteiro("nMinu");
    a.nOCA = c.texto("nOCA");
    a.dPrevAereo = c.dataDia("dPrevAereo");
    a.xLAgEmi = c.texto("xLAgEmi");
    a.IdT = c.texto("IdT");
    if (!Leitor.rExtrai(3, QStringLiteral("tarifa")).isEmpty()) {
        a.tarifa.CL = c.texto("CL");
        a.tarifa.cTar = c.texto("cTar");
        a.tarifa.vTar = c.moeda("vTar");
    }
    if (!Leitor.rExtrai(3, QStringLiteral("natCarga")).isEmpty()) {
        a.natCarga.xDime = c.texto("xDime");
        a.natCarga.cIMP = c.texto("cIMP");
        for (int k = 1; !Leitor.rExtrai(4, QStringLiteral("cInfManu"), {}, k).isEmpty(); ++k) {
            const QString codigo = c.texto("cInfManu");
            a.natCarga.cinfManu.New().nInfManu =
                versao() < 3 ? StrToTpInfManuV2(ok, codigo) : StrToTpInfManu(ok, codigo);
        }
    }
}

void TCTeR::LerAquav()
{
    TAquav& a = CTe->infCTeNorm.aquav;
    const Campos c{Leitor};
    bool ok = false;
    a.vPrest = c.moeda("vPrest");
    a.vAFRMM = c.moeda("vAFRMM");
    a.nBooking = c.texto("nBooking");
    a.nCtrl = c.texto("nCtrl");
    a.xNavio = c.texto("xNavio");
    a.nViag = c.texto("nViag");
    a.direc = StrToTpDirecao(ok, c.texto("direc"));
    a.prtEmb = c.texto("prtEmb");
    a.prtTrans = c.texto("prtTrans");
    a.prtDest = c.texto("prtDest");
    a.tpNav = StrToTpNavegacao(ok, c.texto("tpNav"));
    a.irin = c.texto("irin");
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("balsa"), {}, k).isEmpty(); ++k)
        a.balsa.New().xBalsa = c.texto("xBalsa");
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("detCont"), {}, k).isEmpty(); ++k) {
        auto& d = a.detCont.New();
        d.nCont = c.texto("nCont");
        for (int j = 1; !Leitor.rExtrai(4, QStringLiteral("lacre"), {}, j).isEmpty(); ++j)
            d.Lacre.New().nLacre = c.texto("nLacre");
        if (!Leitor.rExtrai(4, QStringLiteral("infDoc")).isEmpty()) {
            for (int j = 1; !Leitor.rExtrai(5, QStringLiteral("infNF"), {}, j).isEmpty(); ++j) {
                auto& nf = d.infDoc.infNF.New();
                nf.serie = c.texto("serie");
                nf.nDoc = c.texto("nDoc");
                nf.unidRat = c.decimal("unidRat");
            }
            for (int j = 1; !Leitor.rExtrai(5, QStringLiteral("infNFe"), {}, j).isEmpty(); ++j) {
                auto& nfe = d.infDoc.infNFe.New();
                nfe.chave = c.texto("chave");
                nfe.unidRat = c.decimal("unidRat");
            }
        }
    }
}

void TCTeR::LerFerrov()
{
    TFerrov& f = CTe->infCTeNorm.ferrov;
    const Campos c{Leitor};
    bool ok = false;
    f.tpTraf = StrToTpTrafego(ok, c.texto("tpTraf"));
    f.fluxo = c.texto("fluxo");
    f.idTrem = c.texto("idTrem");
    const bool v3 = versao() >= 3;
    if (!v3) f.vFrete = c.moeda("vFrete");
    auto envolvidas = [&](int nivel) {
        for (int k = 1; !Leitor.rExtrai(nivel, QStringLiteral("ferroEnv"), {}, k).isEmpty(); ++k) {
            auto& e = f.ferroEnv.New();
            e.CNPJ = c.texto("CNPJ");
            e.cInt = c.texto("cInt");
            e.IE = c.texto("IE");
            e.xNome = c.texto("xNome");
            if (!Leitor.rExtrai(nivel + 1, QStringLiteral("enderFerro")).isEmpty()) {
                leitura::LerLogradouro(c, e.enderFerro);
                e.enderFerro.CEP = c.inteiro("CEP");
            }
        }
    };
    if (!Leitor.rExtrai(3, QStringLiteral("trafMut")).isEmpty()) {
        f.trafMut.respFat = StrToTrafegoMutuo(ok, c.texto("respFat"));
        f.trafMut.ferrEmi = StrToTrafegoMutuo(ok, c.texto("ferrEmi"));
        if (v3) {
            f.vFrete = c.moeda("vFrete");
            f.trafMut.chCTeFerroOrigem = c.texto("chCTeFerroOrigem");
            envolvidas(4);
        }
    }
    if (v3) return;
    envolvidas(3);
    for (int k = 1; !Leitor.rExtrai(3, QStringLiteral("detVag"), {}, k).isEmpty(); ++k) {
        auto& d = f.detVag.New();
        d.nVag = c.inteiro("nVag");
        d.cap = c.moeda("cap");
        d.tpVag = c.texto("tpVag");
        d.pesoR = c.moeda("pesoR");
        d.pesoBC = c.moeda("pesoBC");
    }
}

void TCTeR::LerInfCteSub()
{
    TInfCteSub& sub = CTe->infCTeNorm.infCteSub;
    const Campos c{Leitor};
    bool ok = false;
    sub.chCte = c.texto("chCte");
    if (versao() >= 3) sub.refCteAnu = c.texto("refCteAnu");
    if (const QString altera = c.texto("indAlteraToma"); !altera.isEmpty())
        sub.indAlteraToma = StrToTIndicador(ok, altera);
    if (!Leitor.rExtrai(3, QStringLiteral("tomaICMS")).isEmpty()) {
        TTomaICMS& t = sub.tomaICMS;
        t.refNFe = c.texto("refNFe");
        t.refCte = c.texto("refCte");
        if (!Leitor.rExtrai(4, QStringLiteral("refNF")).isEmpty()) {
            TRefNF& r = t.refNF;
            r.CNPJCPF = Leitor.rCampoCNPJCPF();
            r.modelo = c.texto("mod");
            r.serie = c.inteiro("serie");
            r.subserie = c.inteiro("subserie");
            r.nro = c.inteiro("nro");
            r.valor = c.moeda("valor");
            r.dEmi = c.dataDia("dEmi");
        }
    }
    if (!Leitor.rExtrai(3, QStringLiteral("tomaNaoICMS")).isEmpty())
        sub.tomaNaoICMS.refCteAnu = c.texto("refCteAnu");
}

void TCTeR::LerFechamento(const QString& documento)
{
    TCTe& m = *CTe;
    const Campos c{Leitor};
    if (!Leitor.rExtrai(1, QStringLiteral("infCteComp")).isEmpty())
        m.infCteComp.chave = versao() < 3 ? c.texto("chave") : c.texto("chCTe");
    if (!Leitor.rExtrai(1, QStringLiteral("infCteAnu")).isEmpty()) {
        m.infCteAnu.chCTe = c.texto("chCte");
        m.infCteAnu.dEmi = c.dataDia("dEmi");
    }
    for (int n = 1; !Leitor.rExtrai(1, QStringLiteral("autXML"), {}, n).isEmpty(); ++n)
        m.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, QStringLiteral("infRespTec")).isEmpty()) leitura::LerRespTec(c, m.infRespTec);

    // The document's own signature: the protocol may carry the authority's, which is not it.
    const QString semProtocolo = semSubgrupo(documento, "protCTe");
    if (semProtocolo.contains(u"<Signature")) leitura::LerAssinatura(semProtocolo, m.signature);

    if (!Leitor.rExtrai(1, QStringLiteral("infCTeSupl")).isEmpty())
        m.infCTeSupl.qrCodCTe = leitura::semCDATA(c.texto("qrCodCTe"));
    if (!Leitor.rExtrai(1, QStringLiteral("protCTe")).isEmpty()) LerProtocolo(Leitor, m.procCTe);
}

void LerProtocolo(TLeitor& leitor, TProcCTe& p)
{
    const Campos c{leitor};
    bool ok = false;
    p.Id = leitura::atributoApos(leitor.Grupo, QStringLiteral("infProt"), QStringLiteral("Id="));
    p.tpAmb = StrToTpAmb(ok, c.texto("tpAmb"));
    p.verAplic = c.texto("verAplic");
    p.chCTe = c.texto("chCTe");
    p.dhRecbto = c.dataHoraFuso("dhRecbto");
    p.nProt = c.texto("nProt");
    p.digVal = c.texto("digVal");
    p.cStat = c.inteiro("cStat");
    p.xMotivo = c.texto("xMotivo");
    p.cMsg = c.inteiro("cMsg");
    p.xMsg = c.texto("xMsg");
}

} // namespace quorel::cte
