/*
 * Writes the status and taxpayer registry queries and reads their replies back into fields. Each
 * writer empties its Gerador, opens a root built by raiz, adds the fields, closes the groups and
 * takes its result from the alert list. Each reader resets its fields, then narrows Leitor.Grupo
 * with rExtrai; Campos reads from whichever group is current, so the order of extractions decides
 * what a field gets. A std::exception while reading ends as false.
 */
#include "fiscal/nfe/messages/servicos.h"

#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/nfe/document/nfew_comum.h"

namespace quorel {

using leitura::Campos;

// The complete attribute, name and quotes included, because raiz pastes it into the root tag as it
// stands; a bare URI there would break the tag.
QString NameSpaceNFe() { return QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""); }
QString NameSpaceCTe() { return QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\""); }
QString NameSpaceMDFe() { return QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/mdfe\""); }

namespace {

void iniciar(TGerador& g)
{
    g.ArquivoFormatoXML.clear();
    // GerarXML answers from this list being empty, so one alert left from an earlier run would
    // make a good message come back as false.
    g.ListaDeAlertas.clear();
}

// Root start tag: name, the whole namespace attribute, then the version.
QString raiz(const QString& nome, const QString& nameSpace, const QString& versao)
{
    return nome + u' ' + nameSpace + QStringLiteral(" versao=\"") + versao + u'"';
}

QString dataHoraArquivo() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

// A registry number as the reply gives it, trimmed and left-padded with zeros when short.
QString completar(const QString& numero, int tamanho)
{
    const QString t = numero.trimmed();
    // Empty stays empty, so an absent number does not become a row of zeros. With size 14,
    // "1234567000195" (13 digits) becomes "01234567000195"; longer text is never cut.
    return t.isEmpty() || t.size() >= tamanho ? t : t.rightJustified(tamanho, u'0');
}

} // namespace

// ---- Status ----------------------------------------------------------------------------------

TConsStatServ::TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                             bool AGerarcUF)
    : Versao(AVersao)
    , NameSpace(ANameSpace)
    , tagGrupoMsg(AtagGrupoMsg)
    , GerarcUF(AGerarcUF)
{
}

bool TConsStatServ::GerarXML()
{
    iniciar(Gerador);
    const QString nome = QStringLiteral("consStatServ") + tagGrupoMsg;
    Gerador.wGrupo(raiz(nome, NameSpace, Versao));
    Gerador.wCampo(tcStr, u"FP03", u"tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), u"Identificação do Ambiente");
    if (GerarcUF) Gerador.wCampo(tcInt, u"FP04", u"cUF", 2, 2, 1, cUF, u"Código do UF (Unidade da Federação)");
    Gerador.wCampo(tcStr, u"FP05", u"xServ", 6, 6, 1, u"STATUS", u"Descrição do serviço");
    Gerador.wGrupo(QString(u'/' + nome));
    return Gerador.ListaDeAlertas.isEmpty();
}

// The name comes from the local clock at each call, to the second, so keep the result if the same
// name is needed again.
QString TConsStatServ::ObterNomeArquivo() const { return dataHoraArquivo() + QStringLiteral("-ped-sta.xml"); }

TRetConsStatServ::TRetConsStatServ(const QString& AtagGrupoMsg)
    : tagGrupoMsg(AtagGrupoMsg)
{
}

bool TRetConsStatServ::LerXml()
{
    versao.clear();
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    cStat = cUF = tMed = 0;
    xMotivo.clear();
    dhRecbto = dhRetorno = QDateTime();
    xObs.clear();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        // On success this leaves the root element in Grupo, where the reads below look. The suffix
        // given to the constructor must match the reply's, or the root is not found.
        if (Leitor.rExtrai(1, QStringLiteral("retConsStatServ") + tagGrupoMsg).isEmpty()) return false;
        const Campos c {Leitor};
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        verAplic = c.texto(u"verAplic");
        cStat = c.inteiro(u"cStat");
        xMotivo = c.texto(u"xMotivo");
        cUF = c.inteiro(u"cUF");
        dhRecbto = c.dataHora(u"dhRecbto");
        tMed = c.inteiro(u"tMed");
        dhRetorno = c.dataHora(u"dhRetorno");
        xObs = c.texto(u"xObs");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Registry --------------------------------------------------------------------------------

bool TConsCad::GerarXML()
{
    iniciar(Gerador);
    // The registry query lives in the NF-e layout for every family.
    Gerador.wGrupo(raiz(QStringLiteral("ConsCad"), NameSpaceNFe(), Versao));
    Gerador.wGrupo(u"infCons");
    Gerador.wCampo(tcStr, u"GP04", u"xServ", 8, 8, 1, u"CONS-CAD", u"Descrição do serviço");
    Gerador.wCampo(tcStr, u"GP05", u"UF", 2, 2, 1, UF, u"Sigla da UF");
    // An identifier earlier in the chain hides the later ones: with IE and CNPJ both filled, only
    // IE is sent. The caller fills at least one, since with all three empty none is written.
    if (!IE.isEmpty())
        Gerador.wCampo(tcStr, u"GP06", u"IE", 2, 14, 1, IE, u"Inscrição Estadual");
    else if (!CNPJ.isEmpty())
        Gerador.wCampoCNPJCPF(u"GP07", u"CNPJ", CNPJ);
    else if (!CPF.isEmpty())
        Gerador.wCampoCNPJCPF(u"GP08", u"CPF", CPF);
    Gerador.wGrupo(u"/infCons");
    Gerador.wGrupo(u"/ConsCad");
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsCad::LerXML()
{
    versao.clear();
    verAplic.clear();
    cStat = cUF = 0;
    xMotivo.clear();
    UF.clear();
    IE.clear();
    CNPJ.clear();
    CPF.clear();
    dhCons = QDateTime();
    InfCad.Clear();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        // Read while Grupo is still the whole reply, because the next extraction narrows it to
        // infCons, which leaves the root's attribute outside. It stays filled even when infCons is
        // missing and the result is false.
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        if (Leitor.rExtrai(1, QStringLiteral("infCons")).isEmpty()) return false;
        const QString infCons = Leitor.Grupo;
        const Campos c {Leitor};
        // The query's own identifiers: only what comes before the first registry entry, so an
        // entry's CNPJ never stands in for an absent one of the query.
        const qsizetype primeiro = infCons.indexOf(QLatin1StringView("<infCad"));
        Leitor.Grupo = primeiro < 0 ? infCons : infCons.left(primeiro);
        CNPJ = completar(c.texto(u"CNPJ"), 14);
        CPF = completar(c.texto(u"CPF"), 11);
        verAplic = c.texto(u"verAplic");
        cStat = c.inteiro(u"cStat");
        xMotivo = c.texto(u"xMotivo");
        UF = c.texto(u"UF");
        IE = c.texto(u"IE");
        dhCons = c.dataHora(u"dhCons");
        cUF = c.inteiro(u"cUF");
        // Entries count from 1 and the first empty extraction ends the loop. Level 2 still
        // searches the infCons found at level 1, whatever was cut from Grupo above. Each hit
        // becomes the current group for c, so the query's own fields must be read before this
        // loop.
        for (int i = 1; !Leitor.rExtrai(2, QStringLiteral("infCad"), {}, i).isEmpty(); ++i) {
            TInfCadCollectionItem& e = InfCad.New();
            e.IE = c.texto(u"IE");
            e.CNPJ = completar(c.texto(u"CNPJ"), 14);
            e.CPF = completar(c.texto(u"CPF"), 11);
            e.UF = c.texto(u"UF");
            e.cSit = c.inteiro(u"cSit");
            e.indCredNFe = c.inteiro(u"indCredNFe");
            e.indCredCTe = c.inteiro(u"indCredCTe");
            e.xNome = c.texto(u"xNome");
            e.xFant = c.texto(u"xFant");
            e.xRegApur = c.texto(u"xRegApur");
            e.CNAE = c.inteiro(u"CNAE");
            e.dIniAtiv = c.dataDia(u"dIniAtiv");
            e.dUltSit = c.dataDia(u"dUltSit");
            e.dBaixa = c.dataDia(u"dBaixa");
            e.IEUnica = c.texto(u"IEUnica");
            e.IEAtual = c.texto(u"IEAtual");
            e.xLgr = c.texto(u"xLgr");
            e.nro = c.texto(u"nro");
            e.xCpl = c.texto(u"xCpl");
            e.xBairro = c.texto(u"xBairro");
            e.cMun = c.inteiro(u"cMun");
            e.xMun = c.texto(u"xMun");
            e.CEP = c.inteiro(u"CEP");
        }
        // Callers can read a first entry without checking the list, but a count of 1 does not
        // prove that a taxpayer was found. A false result skips this step, so the list may then be
        // empty.
        if (InfCad.isEmpty()) InfCad.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorel
