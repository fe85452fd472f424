/*
 * Makes CT-e documents for the tests and judges what the writer and reader do with them. preencher
 * builds a model on top of preencherFixture, and escrever turns it into XML and checks the round
 * trip through reescrever. The text can then go to xmllint through validarDocumento, or through
 * achatar into a flat list that temGrupo and valor search. The validators need xmllint to be found
 * by name and the schemas in the shared folder.
 */
#include "testsupport/fontes.h"
#include "comum.h"

#include "base/errors.h"
#include "fiscal/transport/cte/leitura.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace quorel;
using namespace quorel::cte;

namespace cte_teste {

QString compartilhado()
{
    return caminhoFonte();
}

// Only Erro becomes text; an exception of another type goes on to the calling test.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada levantado)");
}

QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString t = QString::fromUtf8(f.readAll());
    if (t.startsWith(u'\xFEFF')) t.remove(0, 1);
    return t;
}

// Failures to run the check also return text. waitForFinished is false when xmllint cannot start
// as well as after 60 seconds, so a machine without the tool fails the test instead of passing it.
QString validar(const QString& xml, const QString& esquema)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("sem arquivo");
    f.write(xml.toUtf8());
    // Closed before the process starts, so that buffered bytes are on disk when xmllint opens the
    // file.
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), compartilhado() + QStringLiteral("/fixtures/schemas/cte/") + esquema, arq});
    if (!p.waitForFinished(60000)) return QStringLiteral("xmllint não terminou");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

QString validarDocumento(const QString& xml, int modelo)
{
    // A model other than 64 and 67 is judged as 57, and the schemas are those of layout 4.00
    // whatever version the document carries.
    const QString esquema = modelo == 64 ? QStringLiteral("GTVe_v4.00.xsd")
        : modelo == 67                   ? QStringLiteral("cteOS_v4.00.xsd")
                                         : QStringLiteral("cte_v4.00.xsd");
    QString erros = validar(xml, esquema);
    // The document schema takes the modal group as it comes; the modal's own schema judges it.
    static const QList<QPair<QString, QString>> modais = {
        {QStringLiteral("rodo"), QStringLiteral("cteModalRodoviario_v4.00.xsd")},
        {QStringLiteral("rodoOS"), QStringLiteral("cteModalRodoviarioOS_v4.00.xsd")},
        {QStringLiteral("aereo"), QStringLiteral("cteModalAereo_v4.00.xsd")},
        {QStringLiteral("aquav"), QStringLiteral("cteModalAquaviario_v4.00.xsd")},
        {QStringLiteral("ferrov"), QStringLiteral("cteModalFerroviario_v4.00.xsd")},
        {QStringLiteral("duto"), QStringLiteral("cteModalDutoviario_v4.00.xsd")},
        {QStringLiteral("multimodal"), QStringLiteral("cteMultiModal_v4.00.xsd")}};
    for (const auto& [tag, xsd] : modais) {
        // The closing bracket keeps rodo from matching rodoOS. The match is literal, so a modal
        // group that is indented or of another version gets no check of its own.
        const QString abre = QStringLiteral("<infModal versaoModal=\"4.00\"><") + tag + u'>';
        const qsizetype i = xml.indexOf(abre);
        if (i < 0) continue;
        // Steps back to the bracket that opens the modal tag: for rodo the match has 35 characters
        // and the tag 6, so the cut starts 29 after i.
        const qsizetype inicio = i + abre.size() - tag.size() - 2;
        const qsizetype fim = xml.indexOf(QStringLiteral("</infModal>"), inicio);
        QString modal = xml.mid(inicio, fim - inicio);
        // Cut out of its document, the group loses the namespace inherited from the root, and the
        // schema would not recognise it. The opening tag, name plus two brackets, is rewritten
        // with xmlns.
        modal.replace(0, tag.size() + 2, u'<' + tag + QStringLiteral(" xmlns=\"") + kNamespaceCTe + QStringLiteral("\">"));
        erros += validar(modal, xsd);
    }
    return erros;
}

// pilha holds the open elements and gives each line its path. A start tag adds the bare path, and
// the end tag adds the text to it if no line came in between: a holding b with text x gives a,
// then a/b=x. An empty leaf becomes a/b= and so differs from a group.
QStringList achatar(const QString& xml)
{
    QStringList r;
    QStringList pilha;
    QXmlStreamReader x(xml);
    QString texto;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            pilha.append(x.name().toString());
            const QString caminho = pilha.join(u'/');
            r.append(caminho);
            // Attributes in name order: their order in a tag carries no meaning.
            QStringList atributos;
            for (const auto& a : x.attributes())
                if (a.name() != u"xmlns") atributos.append(caminho + u'@' + a.name().toString() + u'=' + a.value().toString());
            atributos.sort();
            r.append(atributos);
            // Text is dropped at each tag, so white space between elements is not credited to a
            // later one; pieces the reader delivers apart are joined.
            texto.clear();
        } else if (x.isCharacters()) {
            texto += x.text().toString();
        } else if (x.isEndElement()) {
            if (!texto.trimmed().isEmpty() || r.last() == pilha.join(u'/')) {
                const QString caminho = pilha.join(u'/');
                if (r.last() == caminho) r.last() = caminho + u'=' + texto.trimmed();
            }
            texto.clear();
            pilha.removeLast();
        }
    }
    // An error ends the loop just as the end of the document does; this line keeps a shortened
    // list from looking complete.
    if (x.hasError()) r.append(QStringLiteral("ERRO: ") + x.errorString());
    return r;
}

bool temGrupo(const QStringList& plano, const QString& caminho)
{
    for (const QString& l : plano) {
        // Reduces the line to its path, so a/b=x and a/b@c=1 both count as a/b. The slash before
        // the suffix below prevents matches on half a name.
        const QString p = l.section(u'=', 0, 0).section(u'@', 0, 0);
        if (p == caminho || p.endsWith(u'/' + caminho)) return true;
    }
    return false;
}

QString valor(const QStringList& plano, const QString& caminho)
{
    for (const QString& l : plano) {
        const qsizetype igual = l.indexOf(u'=');
        // The @ is looked for only before the first equals sign, so an e-mail address in the text
        // does not pass for an attribute. Later equals signs, such as base64 padding, stay in the
        // value.
        if (igual < 0 || l.left(igual).contains(u'@')) continue;
        const QString p = l.left(igual);
        if (p == caminho || p.endsWith(u'/' + caminho)) return l.mid(igual + 1);
    }
    return QStringLiteral("<ausente>");
}

void assinaturaDeTeste(TCTe& m)
{
    m.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    m.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    m.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

namespace {

void endereco(TEndereco& e, const char* lgr, const char* nro, const char* cpl, const char* bairro, int cMun,
              const char* mun, int cep, const char* uf)
{
    e.xLgr = QString::fromUtf8(lgr);
    e.nro = QString::fromUtf8(nro);
    e.xCpl = QString::fromUtf8(cpl);
    e.xBairro = QString::fromUtf8(bairro);
    e.cMun = cMun;
    e.xMun = QString::fromUtf8(mun);
    e.CEP = cep;
    e.UF = QString::fromUtf8(uf);
    e.cPais = 1058;
    e.xPais = QStringLiteral("Brasil");
}

} // namespace

// Expects a new model: fields not named here keep what they had, and infQ.New() appends, so
// filling twice would give two quantities.
void preencherFixture(TCTe& m)
{
    m.infCTe.versao = 3;
    TIde& i = m.ide;
    i.cUF = 43;
    i.cCT = 4;
    i.CFOP = 6353;
    i.natOp = QStringLiteral("SERV. TRANSPORTE");
    i.modelo = 57;
    i.serie = 1;
    i.nCT = 4;
    i.dhEmi = QDateTime(QDate(2012, 1, 6), QTime(17, 25, 56));
    i.tpImp = TpcnTipoImpressao::tiRetrato;
    i.tpEmis = TpcnTipoEmissao::teNormal;
    i.tpAmb = TpcnTipoAmbiente::taHomologacao;
    i.tpCTe = TpcteTipoCTe::tcNormal;
    i.procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    i.verProc = QStringLiteral("104");
    i.cMunEnv = 4213609;
    i.xMunEnv = QStringLiteral("PORTO UNIAO");
    i.UFEnv = QStringLiteral("SC");
    i.modal = TpcteModal::mdRodoviario;
    i.tpServ = TpcteTipoServico::tsNormal;
    i.cMunIni = 4213609;
    i.xMunIni = QStringLiteral("PORTO UNIAO");
    i.UFIni = QStringLiteral("SC");
    i.cMunFim = 4128203;
    i.xMunFim = QStringLiteral("UNIAO DA VITORIA");
    i.UFFim = QStringLiteral("PR");
    i.retira = TpcteRetira::rtNao;
    i.indIEToma = TpcnindIEDest::inNaoContribuinte;
    i.toma03.Toma = TpcteTomador::tmRemetente;
    m.Compl.xEmi = QStringLiteral("MASTER");
    m.Compl.xObs = QStringLiteral("NOTA FISCAL DE PRODUTOR RURAL N. 253-254-255");
    // The delivery schedule is left out of the fixture: "not informed".
    m.Compl.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaoInformado;
    m.Compl.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;

    m.Emit.CNPJ = QStringLiteral("78408960000182");
    m.Emit.IE = QStringLiteral("251079554");
    m.Emit.xNome = QStringLiteral("KERBER E CIA. LTDA.");
    m.Emit.xFant = QStringLiteral("PEDREIRA");
    TEnderEmit& e = m.Emit.enderEmit;
    e.xLgr = QStringLiteral("ESTRADA VELHA DE PALMAS");
    e.nro = QStringLiteral("S/N");
    e.xCpl = QStringLiteral("CAIXA POSTAL 268");
    e.xBairro = QStringLiteral("RIO DA AREIA");
    e.cMun = 4213609;
    e.xMun = QStringLiteral("PORTO UNIAO");
    e.CEP = 89400000;
    e.UF = QStringLiteral("SC");
    e.fone = QStringLiteral("4235224933");

    // Generic, because the parties are of different types that share these field names.
    auto kerber = [](auto& p) {
        p.CNPJCPF = QStringLiteral("78408960000182");
        p.IE = QStringLiteral("251079554");
        p.xNome = QStringLiteral("KERBER E CIA. LTDA.");
        p.fone = QStringLiteral("4235224933");
    };
    auto hobi = [](auto& p) {
        p.CNPJCPF = QStringLiteral("81639791000104");
        p.IE = QStringLiteral("3010264714");
        p.xNome = QStringLiteral("HOBI E CIA LTDA. - MATRIZ");
        p.fone = QStringLiteral("4235211922");
    };
    kerber(m.rem);
    m.rem.xFant = QStringLiteral("PEDREIRA");
    m.rem.email = QStringLiteral("pedreira@kerberecia.com.br");
    endereco(m.rem.enderReme, "ESTRADA VELHA DE PALMAS", "S/N", "CAIXA POSTAL 268", "RIO DA AREIA", 4213609, "PORTO UNIAO",
             89400000, "SC");
    kerber(m.exped);
    endereco(m.exped.enderExped, "ESTRADA VELHA DE PALMAS", "S/N", "CAIXA POSTAL 268", "RIO DA AREIA", 4213609,
             "PORTO UNIAO", 89400000, "SC");
    hobi(m.receb);
    endereco(m.receb.enderReceb, "AUTO VIA JOAO REOLON", "02105", "", "CENTRO", 4128203, "UNIAO DA VITORIA", 84600000, "PR");
    hobi(m.dest);
    endereco(m.dest.enderDest, "AUTO VIA JOAO REOLON", "02105", "", "CENTRO", 4128203, "UNIAO DA VITORIA", 84600000, "PR");

    // Raw values carry four implied decimals and have to agree: 23000000 is 2300.00, 120000 is 12
    // percent, and the tax is 276.00, raw 2760000. Changing one calls for changing the others.
    m.vPrest.vTPrest = Currency::fromRaw(23000000);
    m.vPrest.vRec = Currency::fromRaw(23000000);
    m.imp.ICMS.SituTrib = TpcnCSTIcms::cst00;
    m.imp.ICMS.ICMS00.CST = TpcnCSTIcms::cst00;
    m.imp.ICMS.ICMS00.vBC = Currency::fromRaw(23000000);
    m.imp.ICMS.ICMS00.pICMS = Currency::fromRaw(120000);
    m.imp.ICMS.ICMS00.vICMS = Currency::fromRaw(2760000);
    TInfCarga& c = m.infCTeNorm.infCarga;
    c.vCarga = Currency::fromRaw(1743800);
    c.proPred = QStringLiteral("Pedra Brita");
    c.xOutCat = QStringLiteral("Pedra Brita a Granel");
    auto& q = c.infQ.New();
    q.cUnid = TUnidMed::uM3;
    q.tpMed = QStringLiteral("TON");
    q.qCarga = Currency::fromRaw(93000);
    m.infCTeNorm.rodo.RNTRC = QStringLiteral("04150238");
}

// The fixture comes first because it sets layout 3 and model 57, which would undo the arguments if
// it ran later. Models 67 and 64 then add groups of their own to this base.
void preencher(TCTe& m, int modelo, double versao)
{
    preencherFixture(m);
    m.infCTe.versao = versao;
    TIde& i = m.ide;
    i.modelo = modelo;
    i.cCT = 12345678;
    i.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0));
    i.indIEToma = TpcnindIEDest::inContribuinte;
    m.Emit.CRT = modelo == 64 ? TCRT::crtNenhum : TCRT::crtRegimeNormal;
    auto& nfe = m.infCTeNorm.infDoc.infNFe.New();
    nfe.chave = QStringLiteral("43120178408960000182550010000000041000000047");
    // The payer becomes a full party in toma, where the fixture only points to the sender through
    // toma03. infServico and rodoOS are filled beside the cargo and rodo data already there.
    if (modelo == 67) {
        i.tpServ = TpcteTipoServico::tsTranspPessoas;
        i.UFIni = QStringLiteral("SC");
        i.UFFim = QStringLiteral("PR");
        i.infPercurso.New().UFPer = QStringLiteral("PR");
        m.toma.CNPJCPF = QStringLiteral("81639791000104");
        m.toma.IE = QStringLiteral("3010264714");
        m.toma.xNome = QStringLiteral("HOBI E CIA LTDA. - MATRIZ");
        endereco(m.toma.enderToma, "AUTO VIA JOAO REOLON", "02105", "", "CENTRO", 4128203, "UNIAO DA VITORIA", 84600000,
                 "PR");
        m.infCTeNorm.infServico.xDescServ = QStringLiteral("FRETAMENTO");
        m.infCTeNorm.infServico.qCarga = Currency::fromRaw(10000);
        TRodoOS& r = m.infCTeNorm.rodoOS;
        r.TAF = QStringLiteral("123456789012");
        r.veic.placa = QStringLiteral("AAA1234");
        r.veic.UF = QStringLiteral("SC");
        r.infFretamento.tpFretamento = TtpFretamento::tfEventual;
        r.infFretamento.dhViagem = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0));
    }
    if (modelo == 64) {
        i.tpCTe = TpcteTipoCTe::tcGTVe;
        i.tpServ = TpcteTipoServico::tsGTV;
        i.dhSaidaOrig = QDateTime(QDate(2026, 12, 12), QTime(11, 0, 0));
        i.dhChegadaDest = QDateTime(QDate(2026, 12, 12), QTime(15, 0, 0));
        // New objects wipe the two parties the fixture filled. The origin below is taken from the
        // issuer's address, so Emit must be filled by then.
        m.exped = TExped();
        m.receb = TReceb();
        m.origem = m.Emit.enderEmit;
        m.destino.xLgr = QStringLiteral("AUTO VIA JOAO REOLON");
        m.destino.nro = QStringLiteral("02105");
        m.destino.xBairro = QStringLiteral("CENTRO");
        m.destino.cMun = 4128203;
        m.destino.xMun = QStringLiteral("UNIAO DA VITORIA");
        m.destino.UF = QStringLiteral("PR");
        auto& esp = m.detGTV.infEspecie.New();
        esp.tpEspecie = TEspecie::teNumerario;
        esp.vEspecie = 15000;
        esp.tpNumerario = TtpNumerario::tnNacional;
        m.detGTV.qCarga = 2;
        auto& v = m.detGTV.infVeiculo.New();
        v.placa = QStringLiteral("AAA1234");
        v.UF = QStringLiteral("SC");
    }
    m.infRespTec.CNPJ = QStringLiteral("78408960000182");
    m.infRespTec.xContato = QStringLiteral("SUPORTE");
    m.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
    m.infRespTec.fone = QStringLiteral("4235224933");
    // The schemas used here are those of 4.00, so that layout gets a signature; older ones keep
    // its defaults.
    if (versao >= 4) assinaturaDeTeste(m);
}

// The round trip runs even when GerarXml returns false, so documents with alerts must survive it
// too. ADD_FAILURE does not stop the test, and the caller still gets the text.
QString escrever(TCTe& m, bool* ok, QStringList* alertas)
{
    TCTeW w(m);
    const bool r = w.GerarXml();
    if (ok) *ok = r;
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    // Every document the writer produces in these tests must read back to a model that is
    // written again byte for byte.
    const QString xml = w.Gerador.ArquivoFormatoXML;
    const QString outra = reescrever(xml);
    if (outra != xml) ADD_FAILURE() << "releitura difere:\n"
                                    << primeiraDiferenca(xml, outra).toStdString();
    return xml;
}

// The result of LerXml is not looked at: data left unread shows up as a difference in escrever,
// and a raised error reaches the test. lido is declared first because the reader keeps a pointer
// to it.
QString reescrever(const QString& xml)
{
    TCTe lido;
    TCTeR r(lido);
    r.Leitor.Arquivo = xml;
    r.LerXml();
    TCTeW w(lido);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// Finds the first unequal character or, when one text begins the other, the end of the shorter.
// The window is 240 characters, half of them before that point: a difference at 500 shows 380 to
// 619, and one at 50 shows the text from its start.
QString primeiraDiferenca(const QString& a, const QString& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype de = std::max<qsizetype>(0, i - 120);
    return QStringLiteral("esperado: ...") + a.mid(de, 240) + QStringLiteral("\nobtido:  ...") + b.mid(de, 240);
}

} // namespace cte_teste
