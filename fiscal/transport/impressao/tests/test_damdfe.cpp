// The DAMDFE: the document groups of each unloading municipality, the protocol and status
// notices, and the portrait A4 written as PDF from manifests of the shared fixtures, of the
// engine's own writer and reader, and of a long list running over several pages, judged by
// pdftotext (every field, the header again on the next pages, the groups whole), zbarimg (the
// key's Code 128 and the QR code) and pdfinfo (A4), and printed through the MDF-e component.
#include "dacte_teste.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/damdfe_retrato.h"
#include "fiscal/transport/impressao/damdfe_rl.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/escrita.h"
#include "fiscal/transport/mdfe/leitura.h"
#include "report/fontes.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::mdfe;
using quorel::teste::codigosDoPdf;
using quorel::teste::tamanhosDasPaginas;
using quorel::teste::textoDoPdf;

namespace {

// Path of the shared fixture whose file name starts with the 44-digit key. The component test
// repeats that key to check the PDF's name and the decoded bar code, so changing the fixture means
// changing the key and the expected fields there too.
QString fixtureMDFe()
{
    return dacte_teste::compartilhado()
        + QStringLiteral("/fixtures/xml/mdfe/41190876676436000167580010000500001000437558-mdfe.xml");
}

// The reader is bound to m by reference and fills it in LerXml, so m must exist before r and is
// returned once the reading is done. The xml argument is the document's text, not a path:
// manifestoMontado hands over what the writer produced in memory.
TMDFe lerManifesto(const QString& xml)
{
    TMDFe m;
    TMDFeR r(m);
    r.Leitor.Arquivo = xml;
    r.LerXml();
    return m;
}

// A key of the model with a valid check digit.
QString chaveDe(int modelo, int numero)
{
    // The parts add up to 43 digits: 6 for state, year and month, 14 for the CNPJ, 2 for the
    // model, 3 for the series, 9 for the number, 1 for the emission type and 8 for the code.
    // chaveDe(55, 7) therefore carries 000000007 as its number. A model must have two digits and a
    // number nine at the most, since rightJustified pads but does not cut.
    const QString k = QStringLiteral("412612") + QStringLiteral("76676436000167") + QString::number(modelo) + QStringLiteral("001")
        + QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") + QStringLiteral("00000001");
    // GerarDigito hands the check digit back through dv, which becomes the 44th digit of the key.
    int dv = 0;
    GerarDigito(dv, k);
    return k + QString::number(dv);
}

// Names and codes are parallel arrays, picked with the same index, so both must keep the same
// order and length. The several-page test also searches the first four names in this order to find
// where each group starts and ends, which needs them to be distinct.
const char* const Cidades[] = {"JOINVILLE", "BLUMENAU", "ITAJAI", "CRICIUMA", "LAGES"};
const int CodigosCidades[] = {4209102, 4202404, 4208203, 4204608, 4209300};

// A road manifest of own cargo, layout 3.00, authorised in production: a tractor and two
// trailers, two drivers, toll vouchers, an insurer, and `porMunicipio` NF-e in each of
// `municipios` unloading municipalities (the first also carries a paper NF). Written by the
// engine's writer and read back by its reader, as the desk prints it.
TMDFe manifestoMontado(int municipios, int porMunicipio)
{
    // m is the manifest as typed in; what the tests receive is the copy read back from its XML. A
    // field added here reaches the printout only if the writer emits it and the reader takes it
    // in, apart from the few set on the copy at the end.
    TMDFe m;
    m.infMDFe.versao = 3;
    TIde& i = m.Ide;
    i.cUF = 41;
    i.tpAmb = TpcnTipoAmbiente::taProducao;
    i.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    i.modelo = QStringLiteral("58");
    i.serie = 2;
    i.nMDF = 4321;
    i.cMDF = 12345678;
    i.modal = TModalMDFe::moRodoviario;
    i.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 30, 15));
    i.tpEmis = TpcnTipoEmissao::teNormal;
    i.verProc = QStringLiteral("Quorel 1.0");
    i.UFIni = QStringLiteral("PR");
    i.UFFim = QStringLiteral("SC");
    auto& carrega = i.infMunCarrega.New();
    carrega.cMunCarrega = 4101804;
    carrega.xMunCarrega = QStringLiteral("ARAUCARIA");
    m.Emit.CNPJCPF = QStringLiteral("76676436000167");
    m.Emit.IE = QStringLiteral("1015495185");
    m.Emit.xNome = QStringLiteral("TRANSPORTES CURITIBA LTDA");
    TenderEmit& e = m.Emit.enderEmit;
    e.xLgr = QStringLiteral("RUA DAS ARAUCARIAS");
    e.nro = QStringLiteral("77");
    e.xCpl = QStringLiteral("GALPAO 3");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 4101804;
    e.xMun = QStringLiteral("ARAUCARIA");
    e.CEP = 83705570;
    e.UF = QStringLiteral("PR");
    e.fone = QStringLiteral("4133334444");

    m.rodo.infANTT.RNTRC = QStringLiteral("12345678");
    TveicTracao& v = m.rodo.veicTracao;
    v.cInt = QStringLiteral("1");
    v.placa = QStringLiteral("ABC1D23");
    v.tara = 15000;
    v.UF = QStringLiteral("PR");
    v.tpRod = StrToTpRodado(QStringLiteral("03"));
    v.tpCar = StrToTpCarroceria(QStringLiteral("02"));
    auto& c1 = v.condutor.New();
    c1.xNome = QStringLiteral("JOAO DA SILVA");
    c1.CPF = QStringLiteral("12345678909");
    auto& c2 = v.condutor.New();
    c2.xNome = QStringLiteral("PEDRO SOUZA");
    c2.CPF = QStringLiteral("98765432100");
    // The third column is the owner's RNTRC, and an empty one leaves the trailer without an owner.
    // REE4343 thus prints with its owner's 87654321, while RER7878 covers the case with no owner
    // data.
    const char* reboques[][3] = {{"REE4343", "SC", "87654321"}, {"RER7878", "RS", ""}};
    for (const auto& r : reboques) {
        auto& rb = m.rodo.veicReboque.New();
        rb.cInt = QStringLiteral("2");
        rb.placa = QString::fromLatin1(r[0]);
        rb.tara = 7500;
        rb.capKG = 42500;
        rb.UF = QString::fromLatin1(r[1]);
        rb.tpCar = StrToTpCarroceria(QStringLiteral("02"));
        if (*r[2]) {
            rb.prop.CNPJCPF = QStringLiteral("12345678909");
            rb.prop.RNTRC = QString::fromLatin1(r[2]);
            rb.prop.xNome = QStringLiteral("DONO DO REBOQUE");
            rb.prop.UF = QStringLiteral("SC");
            rb.prop.IE = QStringLiteral("ISENTO");
        }
    }
    auto& vale = m.rodo.infANTT.valePed.disp.New();
    vale.CNPJForn = QStringLiteral("11222333000181");
    vale.CNPJPg = QStringLiteral("76676436000167");
    vale.nCompra = QStringLiteral("998877");
    vale.vValePed = 150;

    auto& seg = m.seg.New();
    seg.respSeg = TRspSegMDFe::rsEmitente;
    seg.xSeg = QStringLiteral("SEGURADORA BOA VIAGEM");
    seg.CNPJ = QStringLiteral("11222333000181");
    seg.nApol = QStringLiteral("APOLICE-555");
    seg.aver.New().nAver = QStringLiteral("AVERB-1");

    // One counter runs through all the municipalities, so no NF-e key repeats. Municipality k,
    // counted from zero, gets the numbers k * porMunicipio + 1 to (k + 1) * porMunicipio: with 70
    // each, the second holds 71 to 140. The several-page test rebuilds the keys from this rule.
    int numero = 1;
    for (int k = 0; k < municipios; ++k) {
        auto& mun = m.infDoc.infMunDescarga.New();
        // The remainder keeps the index inside the five cities; a sixth municipality would be
        // JOINVILLE again, and a test that looks groups up by name could no longer tell the two
        // apart.
        mun.cMunDescarga = CodigosCidades[k % 5];
        mun.xMunDescarga = QString::fromLatin1(Cidades[k % 5]);
        if (k == 0) {
            auto& nf = mun.infNF.New();
            nf.CNPJ = QStringLiteral("11222333000181");
            nf.UF = QStringLiteral("PR");
            nf.nNF = 654;
            nf.serie = 3;
            nf.dEmi = QDate(2026, 12, 11);
            nf.vNF = 20;
        }
        for (int n = 0; n < porMunicipio; ++n)
            mun.infNFe.New().chNFe = chaveDe(55, numero++);
    }
    // Counts the NF-e alone, without the paper NF of the first municipality: 4 municipalities of
    // 70 give the 280 that the several-page test looks for.
    m.tot.qNFe = municipios * porMunicipio;
    m.tot.vCarga = 1000;
    m.tot.cUnid = TUnidMed::uKG;
    // Four decimals, so that the printed 12.345,6789 shows both the thousands separator and that
    // no decimal is rounded away.
    m.tot.qCarga = 12345.6789;
    m.prodPred.tpCarga = TCarga::tcCargaGeral;
    m.prodPred.xProd = QStringLiteral("DIVERSOS");
    // Carries both forms of line break, the <br> and the semicolon; the printed observation must
    // turn each of them into a new line.
    m.infAdic.infCpl = QStringLiteral("Entrega agendada<br>Portaria 2;Falar com Ana");
    // CHAVE is a placeholder. The key is known only after the manifest has been written and read
    // back, and it is put in its place further down.
    m.infMDFeSupl.qrCodMDFe = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=CHAVE&tpAmb=1");

    TMDFeW w(m);
    w.VersaoDF = TVersaoMDFe::ve300;
    w.GerarXml();
    TMDFe lido = lerManifesto(w.Gerador.ArquivoFormatoXML);
    // The QR group goes in at signing, the protocol with the authorisation.
    lido.infMDFeSupl.qrCodMDFe = m.infMDFeSupl.qrCodMDFe.replace(QStringLiteral("CHAVE"), impressao::SoDigitos(lido.infMDFe.Id));
    // Status 100 together with a protocol number makes the manifest an authorised one. Tests that
    // need another state overwrite these fields on the copy they receive; the receipt time,
    // 10:31:02, differs from the issue time, 10:30:15, so a mix-up of the two would show.
    lido.procMDFe.cStat = 100;
    lido.procMDFe.nProt = QStringLiteral("941260000012345");
    lido.procMDFe.dhRecbto = QDateTime(QDate(2026, 12, 12), QTime(10, 31, 2));
    return lido;
}

// pdftotext lays runs of blanks out as it measures them: compared with single blanks.
QString umBranco(QString t)
{
    // Blanks and tabs are squeezed, but line ends and form feeds stay. A text can still be split
    // into pages afterwards, and an expected string that pdftotext breaks over two lines will not
    // be found.
    static const QRegularExpression brancos(QStringLiteral("[ \\t]+"));
    return t.replace(brancos, QStringLiteral(" "));
}

// pdftotext closes each page with a form feed, so the split leaves an empty piece after the last
// one: "a\fb\f" gives three pieces and two pages. One blank piece at the end is dropped; a blank
// page in the middle still counts.
QStringList paginasDoTexto(const QString& t)
{
    QStringList p = t.split(QLatin1Char('\f'));
    if (!p.isEmpty() && p.last().trimmed().isEmpty())
        p.removeLast();
    return p;
}

// Every drawing inside the paper's printable area, every text line as wide as its box at the
// most, and no two text boxes of a page over one another: nothing cut, nothing on top of
// something else.
void conferirArrumacao(const relatorio::Documento& d, const QMarginsF& margens)
{
    // Boxes are measured in millimetres on a sheet of 210 by 297. With a right margin of 5 a box
    // may reach 205.01, the hundredth being there for floating-point rounding.
    for (qsizetype p = 0; p < d.paginas.size(); ++p) {
        const QList<relatorio::Operacao>& ops = d.paginas[p].operacoes;
        // Starts empty on each page, since boxes on different pages may share the same place. Each
        // text is compared with those drawn before it on the page, so a pair is looked at once.
        QList<std::pair<QRectF, QString>> textos;
        for (const relatorio::Operacao& op : ops) {
            EXPECT_GE(op.caixa.left(), margens.left() - 0.01) << p;
            EXPECT_LE(op.caixa.right(), 210 - margens.right() + 0.01) << p << " " << op.texto().toStdString();
            EXPECT_LE(op.caixa.bottom(), 297 - margens.bottom() + 0.01) << p << " " << op.texto().toStdString();
            // Lines, panels, images and blank texts have had their edges checked by now and go no
            // further: a frame or a filled panel may lie under a text, and only text over text
            // counts as a clash.
            if (op.tipo != relatorio::TipoOperacao::Texto || op.texto().trimmed().isEmpty())
                continue;
            for (const QString& l : op.linhas)
                EXPECT_LE(relatorio::Medidor::largura(op.fonte, l), op.caixa.width() + 0.01)
                    << "página " << p + 1 << ": " << l.toStdString();
            // The height that counts is that of the lines really drawn, not of the box: three
            // lines of 4 mm in a box of 20 mm occupy 12 mm, and another text may use the rest.
            const QRectF ocupado(op.caixa.topLeft(), QSizeF(op.caixa.width(), op.linhas.size() * op.alturaLinha));
            // Two texts clash when they share more than 0.05 in height and in width at once.
            // Neighbours that merely touch along an edge pass, and boxes that are apart intersect
            // in an empty rectangle.
            for (const auto& [outro, texto] : textos)
                EXPECT_FALSE(ocupado.intersected(outro).height() > 0.05 && ocupado.intersected(outro).width() > 0.05)
                    << "página " << p + 1 << ": " << op.texto().toStdString() << " sobre " << texto.toStdString();
            textos << std::pair {ocupado, op.texto()};
        }
    }
}

// GoogleTest builds a new fixture for each test, so options set on damdfe in one test do not reach
// the next. Within a test they persist from one printing to another, and a case that changes an
// option for itself has to put it back.
struct Damdfe : ::testing::Test {
    QTemporaryDir dir;
    TVORaMDFeDAMDFeRL damdfe;
    void SetUp() override
    {
        // The temporary folder disappears with the fixture. Setting QUOREL_PASTA_PDF sends the
        // files to a folder that stays, for looking at them after the run.
        damdfe.setPathPDF(qEnvironmentVariable("QUOREL_PASTA_PDF", dir.path()));
        damdfe.MargemSuperior = damdfe.MargemInferior = damdfe.MargemEsquerda = damdfe.MargemDireita = 5;
    }
    // The path comes from the printer's own state, so ArquivoPDF keeps naming this file until the
    // next printing replaces it.
    QString pdf(const TMDFe& m)
    {
        damdfe.ImprimirDAMDFePDF(&m);
        return damdfe.ArquivoPDF();
    }
};

} // namespace

// Documents fill the left column, then the right, and an empty line closes the group: three NF-e
// give a pair, a single one and the empty line; two give a pair and the empty line. A single
// document gets no padding after it.
TEST(DocumentosDoMunicipio, DuasColunasEALinhaQueFecha)
{
    TMDFe m;
    m.Emit.CNPJCPF = QStringLiteral("76676436000167");
    auto& a = m.infDoc.infMunDescarga.New();
    a.xMunDescarga = QStringLiteral("JOINVILLE");
    for (int n = 1; n <= 3; ++n)
        a.infNFe.New().chNFe = chaveDe(55, n);
    auto& b = m.infDoc.infMunDescarga.New();
    b.xMunDescarga = QStringLiteral("LAGES");
    for (int n = 4; n <= 5; ++n)
        b.infNFe.New().chNFe = chaveDe(55, n);
    // The left column is 68 characters wide: 14 for the kind and 54 for the key, which is 44
    // digits in eleven groups with ten blanks between them. Nine blanks follow, so the right
    // column starts at character 77.
    auto nfe = [](int n) -> QString { return QStringLiteral("NF-e          ") + FormatarChaveAcesso(chaveDe(55, n)); };
    const QString nove(9, QLatin1Char(' '));
    EXPECT_EQ(LinhasMunicipioDescarga(m, a, false), (QStringList {nfe(1) + nove + nfe(2), nfe(3), QString()}));
    EXPECT_EQ(LinhasMunicipioDescarga(m, b, false), (QStringList {nfe(4) + nove + nfe(5), QString()}));
    // With the last argument true the municipality's name comes as a line of its own before the
    // documents, ending in a blank.
    EXPECT_EQ(LinhasMunicipioDescarga(m, b, true).first(), QStringLiteral("Município de Descarregamento: LAGES "));

    // Every kind, in its order: CT-e, CT (the manifest issuer's CNPJ), NF-e, NF (its own CNPJ),
    // transported MDF-e; a short entry on the left still puts the right one in its column.
    auto& c = m.infDoc.infMunDescarga.New();
    auto& ct = c.infCT.New();
    ct.serie = 1;
    ct.nCT = QStringLiteral("321");
    auto& nf = c.infNF.New();
    nf.CNPJ = QStringLiteral("11222333000181");
    nf.serie = 3;
    nf.nNF = 654;
    c.infMDFeTransp.New().chMDFe = chaveDe(58, 800);
    // Added last and still expected first: the printed order follows the kind of document, not the
    // order in which the lists were filled.
    c.infCTe.New().chCTe = chaveDe(57, 900);
    const QStringList l = LinhasMunicipioDescarga(m, c, false);
    // Four documents make two full lines and the closing empty one. An assertion that stops the
    // test, because the lines are indexed right after it.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], QStringLiteral("CT-e          ") + FormatarChaveAcesso(chaveDe(57, 900)) + nove + QStringLiteral("CT            76.676.436/0001-67 - 1-321"));
    // This entry has 40 characters, 14 for the kind and 26 for the CNPJ, series and number, so 28
    // blanks must be added to reach the column's 68 before the gap.
    const QString nfPapel = QStringLiteral("NF            11.222.333/0001-81 - 3-654");
    EXPECT_EQ(l[1], nfPapel.leftJustified(68, QLatin1Char(' ')) + nove + QStringLiteral("MDF-e         ") + FormatarChaveAcesso(chaveDe(58, 800)));
    // The column heads stand over the columns.
    const QString cab = CabecalhoDocumentos();
    EXPECT_EQ(cab.indexOf(QStringLiteral("Tp Doc.")), 68 + 9);
    EXPECT_EQ(cab.indexOf(QStringLiteral("CNPJ/CPF Emitente")), 14);
}

TEST(DecisoesDoDamdfe, ProtocoloEAvisos)
{
    // One row of the table: the state of the manifest and the printer's settings first, then the
    // two notices, the protocol line and whether that line is printed inverted.
    struct Caso {
        const char* nome;
        TpcnTipoAmbiente amb;
        TpcnTipoEmissao emis;
        int cStat;
        const char* nProt;
        bool cancelada, encerrado;
        const char* protocoloProprio;
        const char* aviso1;
        const char* aviso2;
        const char* protocolo; // the start of the protocol line
        bool invertido;
    };
    const auto P = TpcnTipoAmbiente::taProducao, H = TpcnTipoAmbiente::taHomologacao;
    const auto N = TpcnTipoEmissao::teNormal, C = TpcnTipoEmissao::teContingencia;
    // The rows fix which rule wins. Not sent goes before homologation and silences the second
    // notice even with both flags set. Status 101 beats Encerrado and 110 beats Cancelada, while
    // under status 100 Encerrado beats Cancelada. The printer's own protocol text replaces the
    // manifest's in normal emission but is ignored in contingency.
    const Caso casos[] = {
        {"não enviado", H, N, 0, "", false, false, "", "MDF-E NÃO ENVIADO PARA SEFAZ", "", "", false},
        {"não enviado e cancelado à força", P, N, 0, "", true, true, "", "MDF-E NÃO ENVIADO PARA SEFAZ", "", "", false},
        {"homologação", H, N, 100, "941", false, false, "", "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "", "941   12/12/2026 10:31:02", false},
        {"autorizado", P, N, 100, "941", false, false, "", "", "", "941   12/12/2026 10:31:02", false},
        {"protocolo do impressor", P, N, 100, "941", false, false, "PROTO PROPRIO", "", "", "PROTO PROPRIO", false},
        {"cancelado 101 com encerrado", P, N, 101, "941", false, true, "", "", "MDF-e CANCELADO", "941", false},
        {"autorizado com encerrado", P, N, 100, "941", false, true, "", "", "MDF-e ENCERRADO", "941", false},
        {"cancelada forçada", P, N, 100, "941", true, false, "", "", "MDF-e CANCELADO", "941", false},
        {"cancelada e encerrado: o último vale", P, N, 100, "941", true, true, "", "", "MDF-e ENCERRADO", "941", false},
        {"denegado", P, N, 110, "941", true, false, "", "", "MDF-e DENEGADO", "941", false},
        {"contingência autorizada", P, C, 100, "941", false, false, "PROTO PROPRIO", "", "", "941   12/12/2026", false},
        {"contingência sem protocolo", P, C, 0, "", false, false, "PROTO PROPRIO", "MDF-E NÃO ENVIADO PARA SEFAZ", "",
         "EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (12/12/2026 10:30)", true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Built again for each row, so nothing carries over. The builder's receipt time remains in
        // place, which is where 10:31:02 comes from; the 168-hour text shows 10:30 because it uses
        // the time of issue.
        TMDFe m = manifestoMontado(1, 1);
        m.Ide.tpAmb = k.amb;
        m.Ide.tpEmis = k.emis;
        m.procMDFe.cStat = k.cStat;
        m.procMDFe.nProt = QString::fromLatin1(k.nProt);
        TVORaMDFeDAMDFeRL d;
        d.Cancelada = k.cancelada;
        d.Encerrado = k.encerrado;
        d.Protocolo = QString::fromUtf8(k.protocoloProprio);
        // The layout is asked for its decisions directly, without writing a PDF, so this test
        // needs none of the external tools. The printer's flags and the manifest's fields are set
        // before it is built.
        const TfrlDAMDFeRLRetrato f(d, m);
        EXPECT_EQ(f.PrimeiroAviso(), QString::fromUtf8(k.aviso1));
        EXPECT_EQ(f.SegundoAviso(), QString::fromUtf8(k.aviso2));
        // Compared by its start, so a row may give just the number. Rows with an empty protocolo
        // ask nothing about the wording of the line.
        EXPECT_TRUE(f.LinhaProtocolo().startsWith(QString::fromUtf8(k.protocolo))) << f.LinhaProtocolo().toStdString();
        EXPECT_EQ(f.ProtocoloInvertido(), k.invertido);
    }
    // Without a receipt time nothing follows the blanks; the observation's breaks.
    TMDFe m = manifestoMontado(1, 1);
    m.procMDFe.dhRecbto = QDateTime();
    TVORaMDFeDAMDFeRL d;
    const TfrlDAMDFeRLRetrato f(d, m);
    EXPECT_EQ(f.LinhaProtocolo(), QStringLiteral("941260000012345   "));
    EXPECT_EQ(f.Observacao(), QStringLiteral("Entrega agendada\r\nPortaria 2\r\nFalar com Ana"));
}

TEST_F(Damdfe, FixturePeloComponenteEmPdfLidoEDecodificado)
{
    // The PDF is judged by outside programs; where one is missing the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "pdftotext ou zbarimg não está instalado";
    TVORaMDFe componente;
    damdfe.SetVORaMDFe(&componente);
    // Linking is done from the printer's side, and the component must then give back this same
    // object; the list's printing below depends on it.
    ASSERT_EQ(componente.DAMDFE(), &damdfe);
    ASSERT_TRUE(componente.Manifestos().LoadFromFile(fixtureMDFe()));
    componente.Manifestos().ImprimirPDF();
    const QString chave = QStringLiteral("41190876676436000167580010000500001000437558");
    EXPECT_EQ(damdfe.ArquivoPDF(), QDir(damdfe.PathPDF()).filePath(chave + QStringLiteral("-mdfe.pdf")));
    ASSERT_TRUE(QFile::exists(damdfe.ArquivoPDF()));
    // A4 in points: 210 by 297 mm at 72 points to the inch round to 595 by 842.
    EXPECT_EQ(tamanhosDasPaginas(damdfe.ArquivoPDF()), QStringList {QStringLiteral("595 x 842")});
    const QString t = umBranco(textoDoPdf(damdfe.ArquivoPDF()));
    for (const char* s : {"DAMDFE", "Documento Auxiliar de Manifesto Eletrônico", "de Documentos Fiscais", "SUL DEFENSIVOS AGRICOLAS LTDA",
                          "AV. DOS PINHEIRAIS, JARDIM CONDOR, 3451", "ARAUCARIA - PR CEP: 83705-570",
                          "CNPJ: 76.676.436/0001-67 IE: 1015495185", "TEL.: (41)2117-2288", "MODELO", "SÉRIE", "NÚMERO", "FOLHA",
                          "DATA E HORA DE EMISSÃO", "UF Carrega", "UF Descar.", "58", "001", "000.050.000", "01/01",
                          "16/08/2019 15:00:00", "PR", "SC", "MODAL RODOVIÁRIO DE CARGA", "QTDE CT-e", "QTDE NF-e",
                          "PESO TOTAL (Kg)", "10,0000", "Controle do Fisco", "Chave de acesso",
                          "4119 0876 6764 3600 0167 5800 1000 0500 0010 0043 7558", "Consulte em:",
                          "Protocolo de autorização de uso", "Veículo", "Placa", "RNTRC", "AAA-1234 - PR", "REE-4343 - AC",
                          "RER-7878 - RS", "12345678", "Condutor", "CPF", "Nome", "037.206.779-40", "MAURICIO ROBERTO MOLLER",
                          "Vale Pedágio", "Responsável pelo Seguro -", "Relação dos Documentos Fiscais Eletrônicos",
                          "Tp. Doc.", "CNPJ/CPF Emitente", "Série/Nro. Documento", "Tp Doc.",
                          "NF-e 4119 0806 1174 7300 0150 5500 1000 0586 2510 1675 9484", "Observação",
                          "Distancia: 12 KM Passar por: BR105", "MDF-E NÃO ENVIADO PARA SEFAZ", "DATA / HORA DA IMPRESSÃO:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n"
                                                      << t.toStdString();
    // The trailers carry no owner: the manifest's RNTRC for each of the three vehicles.
    EXPECT_EQ(t.count(QStringLiteral("12345678 ")) + t.count(QStringLiteral("12345678\n")), 3);
    // No QR code without the group: the key's bar code only.
    EXPECT_EQ(codigosDoPdf(damdfe.ArquivoPDF()), QStringList {QStringLiteral("CODE-128:") + chave});

    // Printing goes through the component too: the list, and one manifest.
    QList<relatorio::Documento> jobs;
    // The handler receives the finished Documento, which lets the test look at the job itself. It
    // keeps a reference to jobs and stays set on the printer, so nothing may be printed once jobs
    // has gone out of scope.
    damdfe.OnImprimirDocumento = [&](const relatorio::Documento& d) { jobs << d; };
    componente.Manifestos().Imprimir();
    componente.Manifestos()[0].Imprimir();
    // One job for the list and one for the single manifest; checked before the first of them is
    // indexed.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_TRUE(dacte_teste::textos(jobs[0]).join(u'\n').contains(QStringLiteral("000.050.000")));
    // Unlinked, the component says so.
    damdfe.SetVORaMDFe(nullptr);
    EXPECT_EQ(componente.DAMDFE(), nullptr);
    EXPECT_THROW(componente.Manifestos().Imprimir(), Erro);
}

TEST_F(Damdfe, VariasPaginasComCabecalhoRepetidoEGruposInteiros)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "pdftotext ou zbarimg não está instalado";
    // Enough to overflow one page: the first municipality has 70 NF-e and a paper NF, 36 lines in
    // two columns, the other three 35 each. With a name line and a closing line for each group
    // that makes 149 lines.
    const TMDFe m = manifestoMontado(4, 70);
    // The names have to be printed, as they are the marks by which the groups are told apart
    // further down.
    damdfe.ExibirMunicipioDescarregamento = true;
    damdfe.Usuario = QStringLiteral("ANA");
    // The layout is checked on the drawing operations before any PDF exists, against the margins
    // the printer arrives at by itself rather than the raw 5 of the fixture.
    conferirArrumacao(damdfe.GerarDAMDFe(m), TDFeReportFortes::AjustarMargem(damdfe));
    const QString arquivo = pdf(m);
    const QString chave = impressao::SoDigitos(m.infMDFe.Id);
    EXPECT_TRUE(arquivo.endsWith(chave + QStringLiteral("-mdfe.pdf")));
    // With QUOREL_CAPTURA set, a copy is kept in that folder. QFile::copy does not overwrite, so
    // an older damdfe.pdf there has to be removed first to get a new one.
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        QFile::copy(arquivo, captura + QStringLiteral("/damdfe.pdf"));
    const QStringList paginas = paginasDoTexto(textoDoPdf(arquivo));
    ASSERT_GE(paginas.size(), 2);
    ASSERT_LE(paginas.size(), 3);
    // Page numbers have two digits, and the fixed zero holds because the page count was just
    // limited to three: the first of three pages reads 01/03.
    const QString total = QStringLiteral("/0") + QString::number(paginas.size());
    EXPECT_EQ(tamanhosDasPaginas(arquivo), QStringList(paginas.size(), QStringLiteral("595 x 842")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {arquivo});
    // Waits up to a minute, because the output can be read whole only after pdfinfo has ended.
    info.waitForFinished(60000);
    EXPECT_TRUE(umBranco(QString::fromUtf8(info.readAllStandardOutput())).contains(QStringLiteral("Title: DAMDFe - MDFe nº 000.004.321")));
    for (qsizetype p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString t = umBranco(paginas[p]);
        // The manifest header and the document heads on every page.
        for (const char* s : {"DAMDFE", "TRANSPORTES CURITIBA LTDA", "000.004.321", "002", "12/12/2026 10:30:15",
                              "Relação dos Documentos Fiscais Eletrônicos", "Série/Nro. Documento"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_TRUE(t.contains(QStringLiteral("0") + QString::number(p + 1) + total));
        // The identification, road band and observation on the first page only.
        for (const char* s : {"Controle do Fisco", "Condutor", "Observação", "DATA / HORA DA IMPRESSÃO"})
            EXPECT_EQ(t.contains(QString::fromUtf8(s)), p == 0) << s;
    }
    const QString t = umBranco(paginas.join(u'\n'));
    for (const char* s : {"RUA DAS ARAUCARIAS, CENTRO, 77", "GALPAO 3", "TEL.: (41)3333-4444", "MODAL RODOVIÁRIO DE CARGA",
                          "QTDE NF-e", "280", "12.345,6789", "941260000012345 12/12/2026 10:31:02", "ABC-1D23 - PR",
                          "REE-4343 - SC", "RER-7878 - RS", "87654321", "123.456.789-09", "JOAO DA SILVA", "987.654.321-00",
                          "PEDRO SOUZA", "Responsável CNPJ", "Fornecedor CNPJ", "N. Comprovante", "76.676.436/0001-67",
                          "11.222.333/0001-81", "998877", "Responsável pelo Seguro - EMITENTE", "Nome da Seguradora",
                          "SEGURADORA BOA VIAGEM", "Número da Apólice", "APOLICE-555", "NF 11.222.333/0001-81 - 3-654", "Entrega agendada", "Portaria 2", "Falar com Ana", "- ANA",
                          "Emitido pelo Quorel"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(t.contains(QStringLiteral("MDF-E NÃO ENVIADO")));
    EXPECT_FALSE(t.contains(QStringLiteral("HOMOLOGAÇÃO")));
    // Every document printed once, each municipality's group whole and in order: its name, then
    // its documents before the next name.
    qsizetype anterior = -1;
    for (int k = 0; k < 4; ++k) {
        const qsizetype nome = t.indexOf(QStringLiteral("Município de Descarregamento: ") + QString::fromLatin1(Cidades[k]));
        ASSERT_GT(nome, anterior) << Cidades[k];
        anterior = nome;
        // A group reaches to the next municipality's name, and the last one to the end of the
        // text. Page headers repeated in between do no harm, since only the place of each document
        // is compared.
        const qsizetype proximo = k < 3 ? t.indexOf(QStringLiteral("Município de Descarregamento: ") + QString::fromLatin1(Cidades[k + 1]))
                                        : t.size();
        for (int n = k * 70 + 1; n <= (k + 1) * 70; ++n) {
            const QString doc = FormatarChaveAcesso(chaveDe(55, n));
            EXPECT_EQ(t.count(doc), 1) << n;
            const qsizetype onde = t.indexOf(doc);
            EXPECT_TRUE(onde > nome && onde < proximo) << n;
        }
    }
    EXPECT_EQ(t.count(QStringLiteral("NF 11.222.333/0001-81 - 3-654")), 1);
    // The key's bar code and the QR code, read from the rendered pages.
    const QStringList codigos = codigosDoPdf(arquivo);
    // Looked up in the list instead of compared with it whole, as this manifest carries two kinds
    // of code and several pages.
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:") + chave)) << codigos.join(u' ').toStdString();
    EXPECT_TRUE(codigos.contains(QStringLiteral("QR-Code:") + m.infMDFeSupl.qrCodMDFe)) << codigos.join(u' ').toStdString();
}

TEST_F(Damdfe, OpcoesEModais)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext não está instalado";
    // Without the document list: no heads, no documents, one page.
    TMDFe m = manifestoMontado(3, 70);
    // The option is a set of bits. Asking for the total value alone leaves out the document list,
    // so 210 NF-e that would need more pages fit on one.
    damdfe.ImprimeDadosExtras = unsigned(TDadosExtrasMDFe::deValorTotal);
    QString t = umBranco(textoDoPdf(pdf(m)));
    EXPECT_EQ(paginasDoTexto(textoDoPdf(damdfe.ArquivoPDF())).size(), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("Relação dos Documentos")));
    EXPECT_FALSE(t.contains(FormatarChaveAcesso(chaveDe(55, 1))));
    // Back to the full set, because the printer is the same for the cases that follow.
    damdfe.ImprimeDadosExtras = DadosExtrasTodos;

    // A contingency manifest not yet authorised: the 168-hour text, white on a black panel.
    m = manifestoMontado(1, 2);
    m.Ide.tpEmis = TpcnTipoEmissao::teContingencia;
    // Emptying the whole protocol group matters: a contingency manifest that still had its status
    // and number would print the normal protocol line, as the table of decisions shows.
    m.procMDFe = TProcMDFe();
    t = umBranco(textoDoPdf(pdf(m)));
    // pdftotext puts the column beside between the memo's lines.
    EXPECT_TRUE(t.contains(QStringLiteral("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em")));
    EXPECT_TRUE(t.contains(QStringLiteral("168 horas após esta Emissão (12/12/2026 10:30)")));
    // Colours do not survive in extracted text, so the panel and the white lettering are looked
    // for among the drawing operations of the first page.
    const relatorio::Documento d = damdfe.GerarDAMDFe(m);
    bool painel = false, claro = false;
    for (const relatorio::Operacao& op : d.paginas[0].operacoes) {
        painel |= op.tipo == relatorio::TipoOperacao::Retangulo && op.preenchimento == QColor(Qt::black);
        claro |= op.tipo == relatorio::TipoOperacao::Texto && op.cor == QColor(Qt::white)
            && op.linhas.join(u' ') == QStringLiteral("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após "
                                                      "esta Emissão (12/12/2026 10:30)");
    }
    EXPECT_TRUE(painel);
    EXPECT_TRUE(claro);

    // Transported MDF-e count in place of the NF-e one, and the weight in tonnes.
    m = manifestoMontado(1, 2);
    // The builder's NF-e count of 2 stays filled in, so this shows that a transported MDF-e count
    // takes the place of the other even when both exist.
    m.tot.qMDFe = 2;
    m.tot.cUnid = TUnidMed::uTON;
    m.tot.qCarga = 12.5;
    t = umBranco(textoDoPdf(pdf(m)));
    EXPECT_TRUE(t.contains(QStringLiteral("QTDE MDF-e")));
    EXPECT_FALSE(t.contains(QStringLiteral("QTDE NF-e")));
    EXPECT_TRUE(t.contains(QStringLiteral("PESO TOTAL (Ton)")));
    EXPECT_TRUE(t.contains(QStringLiteral("12,5000")));

    // Air and rail print no modal band; water prints its band on every page.
    struct Caso {
        TModalMDFe modal;
        const char* titulo;
    };
    for (const Caso& k : {Caso {TModalMDFe::moAereo, "MODAL AÉREO DE CARGA"}, Caso {TModalMDFe::moFerroviario, "MODAL FERROVIÁRIO DE CARGA"}}) {
        m = manifestoMontado(1, 2);
        // The road data are still in the manifest; only the modal changes. The absence of vehicles
        // and drivers therefore shows that the band follows the modal and not whatever data happen
        // to be filled in.
        m.Ide.modal = k.modal;
        t = umBranco(textoDoPdf(pdf(m)));
        EXPECT_TRUE(t.contains(QString::fromUtf8(k.titulo)));
        for (const char* s : {"Veículo", "Condutor", "Vale Pedágio", "Embarcação"})
            EXPECT_FALSE(t.contains(QString::fromUtf8(s))) << k.titulo << " " << s;
    }
    // Three municipalities of 70 NF-e run past one page, which is needed to see the water band
    // repeated.
    m = manifestoMontado(3, 70);
    m.Ide.modal = TModalMDFe::moAquaviario;
    m.aquav.cEmbar = QStringLiteral("EMB01");
    m.aquav.xEmbar = QStringLiteral("BALSA DO SUL");
    auto& tc = m.aquav.infTermCarreg.New();
    tc.cTermCarreg = QStringLiteral("T1");
    tc.xTermCarreg = QStringLiteral("TERMINAL PARANAGUA");
    auto& td = m.aquav.infTermDescarreg.New();
    td.cTermDescarreg = QStringLiteral("T9");
    td.xTermDescarreg = QStringLiteral("TERMINAL ITAJAI");
    conferirArrumacao(damdfe.GerarDAMDFe(m), TDFeReportFortes::AjustarMargem(damdfe));
    const QStringList paginas = paginasDoTexto(textoDoPdf(pdf(m)));
    ASSERT_GE(paginas.size(), 2);
    for (const QString& p : paginas) {
        const QString tp = umBranco(p);
        for (const char* s : {"MODAL AQUAVIÁRIO DE CARGA"})
            EXPECT_EQ(tp.contains(QString::fromUtf8(s)), &p == &paginas.first());
        for (const char* s : {"Código da Embarcação", "EMB01", "Nome da Embarcação", "BALSA DO SUL", "Nome do Terminal de Carregamento",
                              "TERMINAL PARANAGUA", "Nome do Terminal de Descarregamento", "TERMINAL ITAJAI"})
            EXPECT_TRUE(tp.contains(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(tp.contains(QStringLiteral("Condutor")));
    }
}

TEST_F(Damdfe, VariosManifestosNumJobCadaUmDesdeAFolha1ELogo)
{
    TVORaMDFe componente;
    damdfe.SetVORaMDFe(&componente);
    QList<relatorio::Documento> jobs;
    damdfe.OnImprimirDocumento = [&](const relatorio::Documento& d) { jobs << d; };
    // Nothing loaded: no job, nothing said.
    componente.Manifestos().Imprimir();
    EXPECT_TRUE(jobs.isEmpty());

    componente.Manifestos().Add().MDFe() = manifestoMontado(4, 70);
    componente.Manifestos().Add().MDFe() = manifestoMontado(1, 3);
    // Both manifests come out of the builder with the same number, so the second gets another, by
    // which its page is recognised in the shared job.
    componente.Manifestos()[1].MDFe().Ide.nMDF = 4322;
    // A logo of the shop: beside the issuer's data, or filling the block.
    QImage logo(200, 120, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString arquivoLogo = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    damdfe.Logo = arquivoLogo;
    damdfe.Site = QStringLiteral("www.curitibalog.com.br");
    damdfe.Email = QStringLiteral("fiscal@curitibalog.com.br");
    componente.Manifestos().Imprimir();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().titulo, QStringLiteral("Manifesto Eletrônico de Documentos Fiscais - MDF-e"));
    const QStringList p = dacte_teste::textos(jobs.first());
    // At least two pages for the long manifest and one for the short. The short one is taken to be
    // the last page, so the n - 1 before it belong to the first manifest and are numbered among
    // themselves: with four pages in all, 01/03 to 03/03 and then 01/01.
    ASSERT_GE(p.size(), 3);
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n - 1; ++i) {
        EXPECT_TRUE(p[i].contains(QStringLiteral("0%1/0%2").arg(i + 1).arg(n - 1))) << i;
        EXPECT_TRUE(p[i].contains(QStringLiteral("000.004.321")));
    }
    EXPECT_TRUE(p.last().contains(QStringLiteral("01/01")));
    EXPECT_TRUE(p.last().contains(QStringLiteral("000.004.322")));
    EXPECT_TRUE(p.first().contains(QStringLiteral("TRANSPORTES CURITIBA LTDA")));
    // The two blanks between site and e-mail can be checked exactly, since these texts come from
    // the document itself and not through pdftotext.
    EXPECT_TRUE(p.first().contains(QStringLiteral("www.curitibalog.com.br  fiscal@curitibalog.com.br")));
    auto imagens = [](const relatorio::Pagina& pg) {
        return std::count_if(pg.operacoes.begin(), pg.operacoes.end(),
                             [](const relatorio::Operacao& op) { return op.tipo == relatorio::TipoOperacao::Imagem; });
    };
    // The one image is the logo; the bar code and the QR code on the same page must not come as
    // Imagem operations.
    EXPECT_EQ(imagens(jobs.first().paginas.first()), 1);
    const relatorio::Documento separado = damdfe.GerarDAMDFe(componente.Manifestos()[0].MDFe());
    conferirArrumacao(separado, TDFeReportFortes::AjustarMargem(damdfe));
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        TDFeReportFortes::SalvarPDF(separado, captura + QStringLiteral("/damdfe-logo.pdf"));

    // Filling the block, the logo takes the place of the issuer's name and data.
    damdfe.ExpandeLogoMarca = true;
    // The short manifest is used here, as its single page is enough to see the issuer's name gone
    // and the logo still drawn once.
    const relatorio::Documento expandido = damdfe.GerarDAMDFe(componente.Manifestos()[1].MDFe());
    EXPECT_EQ(imagens(expandido.paginas.first()), 1);
    EXPECT_FALSE(dacte_teste::textos(expandido).first().contains(QStringLiteral("TRANSPORTES CURITIBA LTDA")));
}

TEST_F(Damdfe, NomesEPastasDoPdf)
{
    TVORaMDFe componente;
    damdfe.SetVORaMDFe(&componente);
    // Replaces the folder of the fixture's setup, even one given by QUOREL_PASTA_PDF: the test
    // counts the PDF files it finds, and leftovers of other runs would spoil the count.
    damdfe.setPathPDF(dir.path());
    componente.Configuracoes().Arquivos().SepararPorCNPJ = true;
    componente.Configuracoes().Arquivos().EmissaoPathMDFe = true;
    damdfe.UsaSeparadorPathPDF = true;
    // Each loaded manifest in its issuer's folder, ArquivoPDF the last one.
    componente.Manifestos().Add().MDFe() = manifestoMontado(1, 2);
    // The reference is taken from the last Add, and no manifest is added while it is in use.
    TMDFe& outro = componente.Manifestos().Add().MDFe();
    outro = manifestoMontado(1, 2);
    outro.Emit.CNPJCPF = QStringLiteral("81639791000104");
    // Two manifests from the builder share one key and so one file name; another number gives the
    // second its own. The key made by chaveDe still holds the first issuer's CNPJ, so
    // 81639791000104 can appear in the path only through the issuer's folder.
    outro.infMDFe.Id = QStringLiteral("MDFe") + chaveDe(58, 4322);
    componente.Manifestos().ImprimirPDF();
    const QString nomePrimeiro = impressao::SoDigitos(componente.Manifestos()[0].MDFe().infMDFe.Id) + QStringLiteral("-mdfe.pdf");
    QStringList achados;
    // Searched through the subfolders, because with the separators on the files lie below the
    // printer's folder and not directly in it.
    for (QDirIterator it(damdfe.PathPDFArmazenado(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        achados << it.next();
    ASSERT_EQ(achados.size(), 2) << achados.join(u' ').toStdString();
    for (const QString& a : achados)
        if (a.endsWith(nomePrimeiro)) {
            // The slashes matter: the CNPJ is also part of the key in the file name, and without
            // them the check would pass with no issuer's folder at all.
            EXPECT_TRUE(a.contains(QStringLiteral("/76676436000167/"))) << a.toStdString();
        }
    EXPECT_TRUE(damdfe.ArquivoPDF().contains(QStringLiteral("81639791000104"))) << damdfe.ArquivoPDF().toStdString();
    EXPECT_TRUE(damdfe.ArquivoPDF().endsWith(chaveDe(58, 4322) + QStringLiteral("-mdfe.pdf")));
    EXPECT_TRUE(QFile::exists(damdfe.ArquivoPDF()));
    // A name of the printer's own replaces the key's, its folder the printer's.
    QTemporaryDir outra;
    damdfe.UsaSeparadorPathPDF = false;
    // The name is given with its folder and without an extension; the folder is used in place of
    // the printer's own, and .pdf is added.
    damdfe.setNomeDocumento(outra.filePath(QStringLiteral("manifesto")));
    componente.Manifestos()[0].ImprimirPDF();
    EXPECT_EQ(damdfe.ArquivoPDF(), outra.filePath(QStringLiteral("manifesto.pdf")));
    EXPECT_TRUE(QFile::exists(damdfe.ArquivoPDF()));
    // Nothing loaded: no file, an empty name.
    componente.Manifestos().Clear();
    componente.Manifestos().ImprimirPDF();
    EXPECT_TRUE(damdfe.ArquivoPDF().isEmpty());
    // The event printout has no layout of its own.
    EXPECT_THROW(damdfe.ImprimirEVENTO(), Erro);
}
