/*
 * Builds in-memory fiscal notes for the tests and inspects the XML produced from them.
 * documentoBase fills a whole note and takes its single item from novoItem, so the totals it
 * writes by hand must agree with that item's figures. validarEsquema passes a text to the external
 * xmllint program through a temporary file, while trecho, itemXml and filhos cut out or list parts
 * of a text for comparison. No state is kept between calls.
 */
#include "testsupport/fontes.h"
#include "documentos.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace quorel::teste {

namespace {
QString compartilhado()
{
    return caminhoFonte();
}
// The parse result is dereferenced without a check, so pass only literals that are valid amounts.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }
} // namespace

// Only the item is added: the note's totals and payment stay as they were, so a test that adds a
// second item has to adjust Total.ICMSTot itself when the sums matter.
TDetCollectionItem& novoItem(TNFe& nfe, int nItem)
{
    TDetCollectionItem& d = nfe.Det.New();
    TProd& p = d.Prod;
    p.nItem = nItem;
    p.cProd = QStringLiteral("P%1").arg(nItem);
    p.xProd = QStringLiteral("Produto de teste %1").arg(nItem);
    p.NCM = QStringLiteral("21069090");
    p.CFOP = QStringLiteral("5.102");
    p.uCom = p.uTrib = QStringLiteral("UN");
    p.qCom = p.qTrib = c("2");
    p.vUnCom = p.vUnTrib = 5.25;
    // The amounts are fixed results, not computed: 2 x 5.25 = 10.50; ICMS 18% of that is 1.89; PIS
    // 1.65% is 0.17325, kept as 0.17; COFINS 7.6% is 0.798, kept as 0.80. Changing the quantity or
    // price means changing them all.
    p.vProd = c("10.50");
    p.IndTot = TpcnIndicadorTotal::itSomaTotalNFe;
    TICMS& icms = d.Imposto.ICMS;
    icms.CST = TpcnCSTIcms::cst00;
    icms.modBC = TpcnDeterminacaoBaseIcms::dbiValorOperacao;
    icms.vBC = c("10.50");
    icms.pICMS = c("18");
    icms.vICMS = c("1.89");
    d.Imposto.PIS.CST = TpcnCstPis::pis01;
    d.Imposto.PIS.vBC = c("10.50");
    d.Imposto.PIS.pPIS = c("1.65");
    d.Imposto.PIS.vPIS = c("0.17");
    d.Imposto.COFINS.CST = TpcnCstCofins::cof01;
    d.Imposto.COFINS.vBC = c("10.50");
    d.Imposto.COFINS.pCOFINS = c("7.6");
    d.Imposto.COFINS.vCOFINS = c("0.80");
    return d;
}

TNFe documentoBase(int modelo)
{
    TNFe n;
    n.infNFe.setVersao(4.0);
    TIde& ide = n.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("Venda de mercadoria");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 4242;
    ide.dEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 30, 0));
    ide.tpNF = TpcnTipoNFe::tnSaida;
    ide.idDest = TpcnDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? TpcnTipoImpressao::tiNFCe : TpcnTipoImpressao::tiRetrato;
    ide.tpEmis = TpcnTipoEmissao::teNormal;
    ide.tpAmb = TpcnTipoAmbiente::taProducao;
    ide.finNFe = TpcnFinalidadeNFe::fnNormal;
    ide.indFinal = TpcnConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TpcnPresencaComprador::pcPresencial;
    ide.procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Quorel 1.0");

    TEmit& e = n.Emit;
    e.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    e.xNome = QStringLiteral("Mercearia São João Ltda");
    e.xFant = QStringLiteral("Mercearia & Cia");
    e.EnderEmit.xLgr = QStringLiteral("Rua das Flores");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xBairro = QStringLiteral("Centro");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("São Paulo");
    e.EnderEmit.UF = QStringLiteral("SP");
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.fone = QStringLiteral("(11) 3333-4444");
    e.IE = QStringLiteral("110.042.490.114");
    e.CRT = TpcnCRT::crtRegimeNormal;

    // Only model 55 gets a recipient. It is in RJ while the issuer is in SP, so idDest changes
    // from internal to interstate; a test that moves the recipient to SP must set it back, as
    // nfeHomologacao does.
    if (modelo == 55) {
        TDest& d = n.Dest;
        d.CNPJCPF = QStringLiteral("123.456.789-09");
        d.xNome = QStringLiteral("José da Silva");
        d.EnderDest.xLgr = QStringLiteral("Avenida Brasil");
        d.EnderDest.nro = QStringLiteral("2000");
        d.EnderDest.xBairro = QStringLiteral("Jardim América");
        d.EnderDest.cMun = 3304557;
        d.EnderDest.xMun = QStringLiteral("Rio de Janeiro");
        d.EnderDest.UF = QStringLiteral("RJ");
        d.EnderDest.CEP = 20040002;
        d.indIEDest = TpcnindIEDest::inNaoContribuinte;
        ide.idDest = TpcnDestinoOperacao::doInterestadual;
    }

    novoItem(n, 1);
    // Repeats the figures of the one item. vNF equals vProd because ICMS, PIS and COFINS are not
    // added on top of the price.
    TICMSTot& t = n.Total.ICMSTot;
    t.vBC = c("10.50");
    t.vICMS = c("1.89");
    t.vProd = c("10.50");
    t.vPIS = c("0.17");
    t.vCOFINS = c("0.80");
    t.vNF = c("10.50");
    n.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& p = n.pag.New();
    p.tPag = TpcnFormaPagamento::fpDinheiro;
    // Paid 20 for a note of 10.50, which leaves the 9.50 of change set below; alter one and the
    // other must follow.
    p.vPag = c("20");
    n.pag.vTroco = c("9.50");
    n.infRespTec.CNPJ = QStringLiteral("11222333000181");
    n.infRespTec.xContato = QStringLiteral("Suporte Quorel");
    n.infRespTec.email = QStringLiteral("suporte@quorel.com.br");
    n.infRespTec.fone = QStringLiteral("1133334444");
    return n;
}

// The values are constants, unrelated to the note's content, so they serve a schema check but not
// a signature verification.
void assinaturaFicticia(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
    nfe.signature.SignatureValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==");
    nfe.signature.X509Certificate = QStringLiteral("MIIBAAAAAAAA");
}

bool xmllintDisponivel() { return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty(); }

// Does not look for xmllint first; juizEsquema asks xmllintDisponivel before calling it. The
// temporary folder and its file are removed on return.
QString validarEsquema(const QString& xml, const QString& esquema)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("não gravou o arquivo temporário");
    f.write(xml.toUtf8());
    // Closing flushes the text to disk before the other process opens it.
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
             compartilhado() + u"/fixtures/schemas/nfe/" + esquema, arquivo});
    // Waits up to 60 seconds. A program that could not be started also ends here, with the same
    // message as one that ran too long.
    if (!p.waitForFinished(60000)) return QStringLiteral("xmllint não terminou");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// Plain text search, not XML parsing: the closing text is sought only after the opening one, and
// the first match ends the piece, so nested elements of the same name are cut short. In
// "<a>1</a>", p is 0 and q is 4, giving 8 characters.
QString trecho(const QString& xml, const QString& abre, const QString& fecha, qsizetype de)
{
    const qsizetype p = xml.indexOf(abre, de);
    if (p < 0) return {};
    const qsizetype q = xml.indexOf(fecha, p + abre.size());
    if (q < 0) return {};
    return xml.mid(p, q + fecha.size() - p);
}

QString itemXml(const QString& xml, int nItem)
{
    // The closing quote in the pattern keeps item 1 from matching item 10.
    return trecho(xml, QStringLiteral("<det nItem=\"%1\">").arg(nItem), QStringLiteral("</det>"));
}

QStringList filhos(const QString& xml, const QString& grupo)
{
    QXmlStreamReader r(xml);
    QStringList nomes;
    // Depth relative to the group: -1 before it is found, 0 directly inside it, higher within a
    // child. For <g><a><b/></a><c/></g> the result is a, c, since b is met at depth 1.
    int profundidade = -1;
    // Malformed text also ends the loop, and the names gathered so far are returned without any
    // error.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (profundidade < 0 && r.name() == grupo) {
                profundidade = 0;
                continue;
            }
            if (profundidade >= 0) {
                if (profundidade == 0) nomes << r.name().toString();
                ++profundidade;
            }
        } else if (r.isEndElement() && profundidade >= 0) {
            // At depth 0 this is the group's own end tag; stopping here leaves later groups of the
            // same name unread.
            if (profundidade == 0) break;
            --profundidade;
        }
    }
    return nomes;
}

} // namespace quorel::teste
