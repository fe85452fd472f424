// Shared helpers of the MDF-e tests.
#include "testsupport/fontes.h"
#include "comum.h"

#include "fiscal/transport/mdfe/escrita.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::mdfe;

namespace mdfe_teste {

// Base folder from which fixture() finds the sample manifest and validar() the schemas.
QString compartilhado()
{
    return caminhoFonte();
}

// Gives an empty text when the sample cannot be opened, so a test should check for that before
// blaming the reader.
QString fixture()
{
    QFile f(compartilhado() + QStringLiteral("/fixtures/xml/mdfe/41190876676436000167580010000500001000437558-mdfe.xml"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString t = QString::fromUtf8(f.readAll());
    // A byte order mark left in front would defeat checks such as startsWith("<?xml").
    if (t.startsWith(u'\xFEFF')) t.remove(0, 1);
    return t;
}

// Runs xmllint against a schema of the MDF-e folder; returns its complaints (empty when valid).
QString validar(const QString& xml, const QString& esquema)
{
    // The folder and the document in it vanish when this function returns. The process is declared
    // later and so destroyed first, which keeps the file in place while xmllint may still need it.
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("sem arquivo");
    f.write(xml.toUtf8());
    // Closing flushes the buffered text to disk before the other program opens the file.
    f.close();
    QProcess p;
    // With --noout the document is not echoed, and --nonet keeps xmllint from fetching anything
    // over the network, so included schemas must be found locally.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), compartilhado() + QStringLiteral("/fixtures/schemas/mdfe/") + esquema, arq});
    // The wait is at most 60 seconds. It also fails when xmllint could not be started, so this
    // message may simply mean that the program is not installed.
    if (!p.waitForFinished(60000)) return QStringLiteral("xmllint não terminou");
    // The exit code decides, because xmllint writes to standard error for a valid document too.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// A signature of the schema's types: the writer has no certificate; the component signs later.
void assinaturaDeTeste(TMDFe& m)
{
    // These are fixed values unrelated to the content: they serve schema checks, but such a
    // document cannot pass xmlsecVerifica.
    m.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    m.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    m.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

// A 3.00 road manifest of a carrier with a CT-e, its transport and cargo units and seals.
void preencher(TMDFe& m, TModalMDFe modal, double versao)
{
    // The arguments set only the version and Ide.modal. The road, air, water and rail groups are
    // all filled whatever they are, so one model serves tests of each modal. Pass a new manifest:
    // the lists grow with New(), and a second call would duplicate their entries.
    m.infMDFe.versao = versao;
    TIde& i = m.Ide;
    i.cUF = 41;
    i.tpAmb = TpcnTipoAmbiente::taHomologacao;
    i.tpEmit = TTpEmitenteMDFe::teTransportadora;
    i.modelo = QStringLiteral("58");
    i.serie = 1;
    i.nMDF = 123;
    i.cMDF = 12345678;
    i.modal = modal;
    // A fixed moment keeps the emission date the same from one run to the next.
    i.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0), Qt::UTC);
    i.tpEmis = StrToTpEmis(QStringLiteral("1"));
    i.procEmi = StrToprocEmi(QStringLiteral("0"));
    i.verProc = QStringLiteral("Quorel 1.0");
    i.UFIni = QStringLiteral("PR");
    i.UFFim = QStringLiteral("SC");
    auto& carrega = i.infMunCarrega.New();
    carrega.cMunCarrega = 4101804;
    carrega.xMunCarrega = QStringLiteral("ARAUCARIA");
    m.Emit.CNPJCPF = QStringLiteral("76676436000167");
    m.Emit.IE = QStringLiteral("10154951-85");
    m.Emit.xNome = QStringLiteral("TRANSPORTES TESTE LTDA");
    TenderEmit& e = m.Emit.enderEmit;
    e.xLgr = QStringLiteral("AV DOS PINHEIRAIS");
    e.nro = QStringLiteral("3451");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 4101804;
    e.xMun = QStringLiteral("ARAUCARIA");
    e.CEP = 83705570;
    e.UF = QStringLiteral("PR");

    // The carrier number is set in both places because version 3.00 has it in infANTT and version
    // 1.00 directly in the road group.
    m.rodo.infANTT.RNTRC = QStringLiteral("12345678");
    m.rodo.RNTRC = QStringLiteral("12345678");
    auto& ciot = m.rodo.infANTT.infCIOT.New();
    ciot.CIOT = QStringLiteral("123456789012");
    ciot.CNPJCPF = QStringLiteral("76676436000167");
    TveicTracao& v = m.rodo.veicTracao;
    v.placa = QStringLiteral("AAA1234");
    v.tara = 15000;
    v.tpRod = StrToTpRodado(QStringLiteral("03"));
    v.tpCar = StrToTpCarroceria(QStringLiteral("02"));
    v.UF = QStringLiteral("PR");
    auto& cond = v.condutor.New();
    cond.xNome = QStringLiteral("MOTORISTA TESTE");
    cond.CPF = QStringLiteral("12345678909");
    m.rodo.lacRodo.New().nLacre = QStringLiteral("L1");

    // The flight date and the train's date-time are left null, meaning no date.
    m.aereo.nac = QStringLiteral("PR");
    m.aereo.matr = QStringLiteral("ABC");
    m.aereo.nVoo = QStringLiteral("12345");
    m.aereo.cAerEmb = QStringLiteral("CWB");
    m.aereo.cAerDes = QStringLiteral("GRU");
    m.aquav.irin = QStringLiteral("IRIN1");
    m.aquav.CNPJAgeNav = QStringLiteral("76676436000167");
    m.aquav.tpEmb = QStringLiteral("01");
    m.aquav.cEmbar = QStringLiteral("E1");
    m.aquav.xEmbar = QStringLiteral("NAVIO");
    m.aquav.nViagem = QStringLiteral("1");
    m.aquav.cPrtEmb = QStringLiteral("BRPNG");
    m.aquav.cPrtDest = QStringLiteral("BRSSZ");
    m.ferrov.xPref = QStringLiteral("T1");
    m.ferrov.xOri = QStringLiteral("CWB");
    m.ferrov.xDest = QStringLiteral("PNG");
    m.ferrov.qVag = 1;
    auto& vag = m.ferrov.vag.New();
    vag.serie = QStringLiteral("ABC");
    vag.nVag = 1;
    vag.TU = 10;

    // One unloading city receives a CT-e, an NF-e and another manifest, so the three kinds of
    // document can be exercised together.
    auto& mun = m.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 4209102;
    mun.xMunDescarga = QStringLiteral("JOINVILLE");
    auto& cte = mun.infCTe.New();
    cte.chCTe = QStringLiteral("41190806117473000150550010000586251016759484");
    auto& ut = cte.infUnidTransp.New();
    ut.tpUnidTransp = StrToUnidTransp(QStringLiteral("1"));
    ut.idUnidTransp = QStringLiteral("AAA1234");
    ut.lacUnidTransp.New().nLacre = QStringLiteral("S1");
    auto& uc = ut.infUnidCarga.New();
    uc.tpUnidCarga = StrToUnidCarga(QStringLiteral("1"));
    uc.idUnidCarga = QStringLiteral("C1");
    uc.lacUnidCarga.New().nLacre = QStringLiteral("S2");
    // The cargo unit's share, 0.5, differs from the 1.5 of the transport unit around it, as do the
    // seals S1 and S2, so a value written at the wrong level shows.
    uc.qtdRat = 0.5;
    ut.qtdRat = 1.5;
    auto& nfe = mun.infNFe.New();
    // These are the same 44 digits as the CT-e key above; a test has to look at the element name
    // to tell the two apart.
    nfe.chNFe = QStringLiteral("41190806117473000150550010000586251016759484");
    auto& transp = mun.infMDFeTransp.New();
    // The same key as in the name of the sample file read by fixture().
    transp.chMDFe = QStringLiteral("41190876676436000167580010000500001000437558");

    auto& s = m.seg.New();
    s.respSeg = TRspSegMDFe::rsEmitente;
    s.xSeg = QStringLiteral("SEGURADORA");
    s.CNPJ = QStringLiteral("76676436000167");
    s.nApol = QStringLiteral("AP1");
    s.aver.New().nAver = QStringLiteral("AV1");
    m.prodPred.xProd = QStringLiteral("SOJA");
    m.prodPred.tpCarga = TCarga::tcGranelSolido;
    // Only the postal codes are given; latitude and longitude stay at 0.
    m.prodPred.infLocalCarrega.CEP = 83705570;
    m.prodPred.infLocalDescarrega.CEP = 89201000;
    m.tot.qCTe = 1;
    m.tot.vCarga = 1000;
    m.tot.cUnid = StrToUnidMed(QStringLiteral("01"));
    m.tot.qCarga = 10;
    m.infRespTec.CNPJ = QStringLiteral("76676436000167");
    m.infRespTec.xContato = QStringLiteral("CONTATO");
    m.infRespTec.email = QStringLiteral("contato@exemplo.com.br");
    m.infRespTec.fone = QStringLiteral("4133334444");
}

// The manifest is not const because the writer stores the access key in it. The text is returned
// even when writing reports failure, so a caller that cares must pass ok or alertas; either may be
// null.
QString escrever(TMDFe& m, bool* ok, QStringList* alertas)
{
    TMDFeW w(m);
    const bool r = w.GerarXml();
    if (ok) *ok = r;
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
}

// Returns an empty text for a valid signature, otherwise what xmlsec1 printed or the reason it did
// not run to the end.
QString xmlsecVerifica(const QString& xml, const QString& elementoId)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("não gravou");
    f.write(xml.toUtf8());
    f.close();
    QProcess p;
    // Merging the channels lets the single readAll below collect standard output and standard
    // error together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without a DTD, xmlsec1 does not know which attribute is an identifier, so --id-attr names Id
    // on the signed element and the signature's reference can be resolved. Hence elementoId is the
    // element's name, not the value of its Id. With --insecure the certificate itself is not
    // verified, which allows test certificates.
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"), elementoId, arq});
    if (!p.waitForFinished(60000)) return QStringLiteral("xmlsec1 não terminou");
    // The exit status is tested as well, because the exit code means nothing after a crash.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

} // namespace mdfe_teste
