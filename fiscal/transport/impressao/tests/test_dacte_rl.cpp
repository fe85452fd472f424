// The DACTE printer: PDF files named by the key, one job for several CT-e each numbered from
// page 1, the stream, each issuer's own PDF folder, a folder that cannot be written, and the
// event printout for each type.
#include "dacte_teste.h"

#include "fiscal/impressao/textos.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/impressao/dacte_evento.h"
#include "fiscal/transport/impressao/dacte_rl.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace dacte_teste;
using quorel::teste::codigosDoPdf;
using quorel::teste::tamanhosDasPaginas;
using quorel::teste::textoDoPdf;

namespace {

// Fixture with a printer bound to two lists of the test's own. The printer reads them through
// callbacks, so a test can fill or clear them after SetUp and the next print sees the change.
// GoogleTest builds a fresh instance for each test, so paper size, document name and handlers set
// in one do not reach another.
struct Impressora : ::testing::Test {
    QTemporaryDir dir;
    TVORaCTeDACTeRL dacte;
    QList<TCTe> carregados;
    TEventoCTe lote;
    void SetUp() override
    {
        dacte.setPathPDF(dir.path());
        // The printer gets pointers into carregados, not copies. They hold only until that list is
        // next changed, so a test must not add to it or clear it while a print is running.
        dacte.CTesCarregados = [this] {
            QList<const TCTe*> r;
            for (const TCTe& c : carregados)
                r << &c;
            return r;
        };
        dacte.LoteEventos = [this] { return &lote; };
    }
    // Number and key must change together: the printed number comes from nCT (5 gives
    // 000.000.005), while the file name comes from the key in Id, which has "CTe" in front.
    TCTe segundo()
    {
        TCTe c = cteAutorizado();
        c.ide.nCT = 5;
        c.infCTe.Id = QStringLiteral("CTe") + chaveValida(57, 5);
        return c;
    }
    // Adds a registered event to the batch and returns it, so the test can fill in the details its
    // type needs. The CT-e is tied to the event only by chave; whether one with that key is loaded
    // is up to the test.
    TInfEventoCollectionItem& evento(TpcnTpEvento tipo, const QString& chave)
    {
        TInfEventoCollectionItem& e = lote.Evento.New();
        e.InfEvento.tpEvento = tipo;
        e.InfEvento.chCTe = chave;
        e.InfEvento.nSeqEvento = 1;
        // The sequence is fixed at 1 and the Id ends in 01 to match, so two events of the same
        // type and key would get the same Id.
        e.InfEvento.Id = QStringLiteral("ID") + QString::number(int(tipo)) + chave + QStringLiteral("01");
        e.InfEvento.dhEvento = QDateTime(QDate(2012, 1, 7), QTime(9, 0, 0));
        e.RetInfEvento.cStat = 135;
        e.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a CT-e");
        e.RetInfEvento.nProt = QStringLiteral("143120000099999");
        // Five seconds later than dhEvento, so the printout shows which of the two times it used:
        // the registration reads 09:00:05, the event itself 09:00:00.
        e.RetInfEvento.dhRegEvento = QDateTime(QDate(2012, 1, 7), QTime(9, 0, 5));
        return e;
    }
};

} // namespace

TEST_F(Impressora, PdfDeCadaCTeCarregadoPelaChave)
{
    carregados << cteAutorizado() << segundo();
    QStringList gravados;
    // Called once for each file written, so the list records both the paths and their order.
    dacte.OnPDFGravado = [&](const TCTe&, const QString& arquivo) { gravados << arquivo; };
    dacte.ImprimirDACTePDF();
    const QString primeiro = dir.filePath(QStringLiteral("43120178408960000182570010000000041000000047-cte.pdf"));
    const QString ultimo = dir.filePath(chaveValida(57, 5) + QStringLiteral("-cte.pdf"));
    // The files come out in the order of loading, and ArquivoPDF is left with the path of the last
    // one only.
    EXPECT_EQ(gravados, (QStringList {primeiro, ultimo}));
    EXPECT_EQ(dacte.ArquivoPDF(), ultimo);
    const QString t = textoDoPdf(primeiro);
    EXPECT_TRUE(t.contains(QStringLiteral("000.000.004")));
    EXPECT_TRUE(textoDoPdf(ultimo).contains(QStringLiteral("000.000.005")));
    // A name of the printer's own replaces the key's, its folder the printer's.
    QTemporaryDir outra;
    dacte.setNomeDocumento(outra.filePath(QStringLiteral("conhecimento")));
    dacte.ImprimirDACTePDF(&carregados.first());
    // The given name has no extension: ".pdf" is added, but not the "-cte" that follows a key. The
    // file lands in the folder of the name, although setPathPDF still points to dir.
    EXPECT_EQ(dacte.ArquivoPDF(), outra.filePath(QStringLiteral("conhecimento.pdf")));
    EXPECT_TRUE(QFile::exists(dacte.ArquivoPDF()));
}

TEST_F(Impressora, VariosCTeNumJobCadaUmDesdeAPagina1)
{
    TCTe longo = segundo();
    // Thirty NF-e keys are more than the first page holds, which forces a continuation page and
    // makes this CT-e two pages long.
    for (int i = 1; i <= 30; ++i)
        longo.infCTeNorm.infDoc.infNFe.New().chave = chaveValida(55, 2000 + i);
    // The short CT-e goes first on purpose: if numbering ran through the whole job, the long one
    // would start at 2/3 instead of 1/2.
    carregados << cteAutorizado() << longo;
    QList<relatorio::Documento> jobs;
    // The handler receives the finished document, so the test can count the jobs and read their
    // pages without a PDF.
    dacte.OnImprimirDocumento = [&](const relatorio::Documento& d) { jobs << d; };
    dacte.ImprimirDACTe();
    ASSERT_EQ(jobs.size(), 1);
    const QStringList p = textos(jobs.first());
    // One page from the first CT-e and two from the second. The check must stop the test on
    // failure, because the lines below index the list directly.
    ASSERT_EQ(p.size(), 3);
    EXPECT_TRUE(p[0].contains(QStringLiteral("1/1")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("1/2")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("2/2")));
    // Nothing loaded and nothing given: no job.
    carregados.clear();
    // The job kept from the first print has to go, or the check for an empty list would fail even
    // when nothing new was printed.
    jobs.clear();
    dacte.ImprimirDACTe();
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_F(Impressora, StreamGuardaOUltimo)
{
    carregados << cteAutorizado() << segundo();
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("s.pdf")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The device already holds 500000 bytes and stands at their end when the printer gets it. What
    // is read back must still be a PDF of the last CT-e, with neither the filler nor the first
    // CT-e showing in it.
    f.write(QByteArray(500000, 'x'));
    dacte.ImprimirDACTePDF(f);
    // Closing flushes what is buffered, so the text is read from the complete file by its name.
    f.close();
    const QString t = textoDoPdf(f.fileName());
    EXPECT_TRUE(t.contains(QStringLiteral("000.000.005")));
    EXPECT_FALSE(t.contains(QStringLiteral("000.000.004")));
}

namespace {

// Page sizes in whole points, 72 to the inch: 210 x 297 mm is 595 x 842, and 148 x 210 mm is 420 x
// 595. The A5 height therefore equals the A4 width.
const QString A4 = QStringLiteral("595 x 842");
const QString A5 = QStringLiteral("420 x 595");

} // namespace

TEST_F(Impressora, MeiaFolhaA5)
{
    // The page sizes are read with an outside tool. Without it the whole test is skipped,
    // including the checks further down that do not need it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) não está instalado";
    TCTe longo = segundo();
    for (int i = 1; i <= 30; ++i)
        longo.infCTeNorm.infDoc.infNFe.New().chave = chaveValida(55, 2000 + i);
    carregados << cteAutorizado() << longo;
    const QString chave = QStringLiteral("43120178408960000182570010000000041000000047");
    struct Caso {
        TpcnTamanhoPapel papel;
        QString tamanho;
    };
    // Each pass prints to the same file names, since the keys do not change, and so replaces the
    // files of the pass before. The two-copy A4 choice must give the same sheet as plain A4.
    for (const Caso& k : {Caso {TpcnTamanhoPapel::tpA5, A5}, Caso {TpcnTamanhoPapel::tpA4_2vias, A4}, Caso {TpcnTamanhoPapel::tpA4, A4}}) {
        SCOPED_TRACE(k.tamanho.toStdString());
        dacte.TamanhoPapel = k.papel;
        dacte.ImprimirDACTePDF();
        const QString primeiro = dir.filePath(chave + QStringLiteral("-cte.pdf"));
        // The first CT-e fits on one page in every size. ArquivoPDF, used for the next check, is
        // the long one because it was loaded last.
        EXPECT_EQ(tamanhosDasPaginas(primeiro), QStringList {k.tamanho});
        // The long list keeps the portrait's page plan: page 1 and one continuation page.
        EXPECT_EQ(tamanhosDasPaginas(dacte.ArquivoPDF()), (QStringList {k.tamanho, k.tamanho}));
    }

    // The half sheet carries the portrait's captions and values, read back from the PDF, and its
    // reduced bar code still reads as the key.
    dacte.TamanhoPapel = TpcnTamanhoPapel::tpA5;
    dacte.ImprimirDACTePDF(&carregados.first());
    // When the variable names a folder, a copy of the half sheet is kept there to be looked at.
    // QFile::copy does not replace an existing file, so an earlier copy stays as it was. The
    // result has no effect on the test.
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        QFile::copy(dacte.ArquivoPDF(), captura + QStringLiteral("/dacte-a5.pdf"));
    const QString t = textoDoPdf(dacte.ArquivoPDF());
    // The key is printed in groups of four digits, 44 digits in 11 groups, so it has to be
    // searched for with its spaces. The bar code below carries it without them.
    for (const char* s : {"DACTE", "MODAL", "RODOVIÁRIO", "000.000.004", "4312 0178 4089 6000 0182 5700 1000 0000 0410 0000 0047",
                          "PROTOCOLO DE AUTORIZAÇÃO DE USO", "REMETENTE", "DESTINATÁRIO", "VALOR TOTAL DO SERVIÇO",
                          "DOCUMENTOS ORIGINÁRIOS", "DECLARO QUE RECEBI OS VOLUMES"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    const QStringList codigos = codigosDoPdf(dacte.ArquivoPDF(), 600);
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:") + chave)) << codigos.join(u' ').toStdString();

    // One job of several CT-e prints every page on the half sheet, each CT-e from its page 1.
    QList<relatorio::Documento> jobs;
    dacte.OnImprimirDocumento = [&](const relatorio::Documento& d) { jobs << d; };
    dacte.ImprimirDACTe();
    ASSERT_EQ(jobs.size(), 1);
    // The short CT-e gives page 0 and the long one pages 1 and 2, which is why 1/2 is looked for
    // at index 1.
    ASSERT_EQ(jobs.first().paginas.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(jobs.first().papelDa(i), QSizeF(148, 210)) << i;
    const QStringList p = textos(jobs.first());
    EXPECT_TRUE(p[1].contains(QStringLiteral("1/2")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("2/2")));
    // Everything stays inside the half sheet.
    for (const relatorio::Pagina& pagina : jobs.first().paginas)
        for (const relatorio::Operacao& op : pagina.operacoes) {
            // Boxes are measured in the page's own millimetres, so the limits are simply the 148 x
            // 210 sheet. Only the right and bottom edges are compared.
            EXPECT_LE(op.caixa.right(), 148.0);
            EXPECT_LE(op.caixa.bottom(), 210.0);
        }

    // The stream always carries the A4 portrait.
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("s.pdf")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // TamanhoPapel is still tpA5 at this point, so getting an A4 page shows that the stream does
    // not follow the setting.
    dacte.ImprimirDACTePDF(f, &carregados.first());
    f.close();
    EXPECT_EQ(tamanhosDasPaginas(f.fileName()), QStringList {A4});
}

TEST_F(Impressora, CadaEmitenteNaSuaPastaDePdf)
{
    TVORaCTe componente;
    dacte.SetVORaCTE(&componente);
    // The folder rules are read from the component's configuration, which is why the printer is
    // attached to it first. UsaSeparadorPathPDF is set on the printer itself and lets these rules
    // add to its PDF path.
    componente.Configuracoes().Arquivos().EmissaoPathCTe = true;
    componente.Configuracoes().Arquivos().AdicionarLiteral = true;
    componente.Configuracoes().Arquivos().SepararPorCNPJ = true;
    dacte.UsaSeparadorPathPDF = true;
    TCTe outro = segundo();
    // Only the issuer's CNPJ changes; the key stays as segundo() made it. The second path must
    // therefore take its folder from this field.
    outro.Emit.CNPJ = QStringLiteral("81639791000104");
    carregados << cteAutorizado() << outro;
    QStringList gravados;
    dacte.OnPDFGravado = [&](const TCTe&, const QString& arquivo) { gravados << arquivo; };
    dacte.ImprimirDACTePDF();
    // Stops here unless both files were reported, since the next lines index the list.
    ASSERT_EQ(gravados.size(), 2);
    EXPECT_TRUE(gravados[0].contains(QStringLiteral("78408960000182"))) << gravados[0].toStdString();
    EXPECT_TRUE(gravados[1].contains(QStringLiteral("81639791000104"))) << gravados[1].toStdString();
    EXPECT_TRUE(QFile::exists(gravados[1]));
}

TEST_F(Impressora, PastaQueNaoSeGravaNaoDeixaArquivo)
{
    const TCTe c = cteAutorizado();
    // Prints and returns the text of the Erro thrown, or an empty string if nothing was thrown. An
    // empty string fails the startsWith checks, so a print that wrongly succeeds is caught too.
    auto mensagem = [&] {
        try {
            dacte.ImprimirDACTePDF(&c);
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return QString();
    };
    // A folder that cannot be made (a file stands where it would go).
    QFile arquivo(dir.filePath(QStringLiteral("ocupado")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // "ocupado" is a plain file, so no folder can be made below it whatever rights the user
    // running the test has.
    dacte.setPathPDF(dir.filePath(QStringLiteral("ocupado/pdf")));
    EXPECT_TRUE(mensagem().startsWith(QStringLiteral("Erro ao gerar PDF. Diretório: "))) << mensagem().toStdString();
    // The file cannot take its place (a folder of that name): the message, and nothing written
    // beside it.
    QTemporaryDir d;
    // This time the folder exists and only the final name is taken, so the failure comes at a
    // later step and the message names the file instead of the directory.
    QDir(d.path()).mkdir(QStringLiteral("43120178408960000182570010000000041000000047-cte.pdf"));
    dacte.setPathPDF(d.path());
    EXPECT_TRUE(mensagem().startsWith(QStringLiteral("Erro ao gerar PDF. Arquivo: "))) << mensagem().toStdString();
    // Hidden files are listed as well, so a temporary left behind under a dotted name would be
    // found. The folder blocking the name is not counted, because the filter asks for files only.
    EXPECT_TRUE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Impressora, EventosComOCTeDaMesmaChave)
{
    carregados << cteAutorizado();
    const QString chave = QStringLiteral("43120178408960000182570010000000041000000047");
    TInfEventoCollectionItem& canc = evento(TpcnTpEvento::teCancelamento, chave);
    canc.InfEvento.detEvento.nProt = QStringLiteral("143120000012345");
    canc.InfEvento.detEvento.xJust = QStringLiteral("VALORES ERRADOS NA PRESTACAO");
    // No loaded CT-e has this key. The event must still be printed, only without the data that
    // would come from the document.
    evento(TpcnTpEvento::teCCe, chaveValida(57, 99));
    dacte.ImprimirEVENTOPDF();
    // After events, ArquivoPDF holds the path of each file, joined by line breaks in batch order,
    // unlike the DACTE printing, which leaves only the last path.
    const QStringList arquivos = dacte.ArquivoPDF().split(impressao::QuebraDeLinha());
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_TRUE(arquivos[0].endsWith(QStringLiteral("-procEventoCTe.pdf")));
    const QString t = textoDoPdf(arquivos[0]);
    for (const char* s : {"CANCELAMENTO", "Não possui valor fiscal, simples representação do evento indicado abaixo.",
                          "CONHECIMENTO DE TRANSPORTE ELETRÔNICO - CT-e", "EMITENTE", "KERBER E CIA. LTDA.", "TOMADOR DO SERVIÇO",
                          "Protocolo do CTe Cancelado: 143120000012345", "Motivo do Cancelamento", "VALORES ERRADOS NA PRESTACAO",
                          "135 - Evento registrado e vinculado a CT-e", "07/01/2012 09:00:05"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n"
                                                      << t.toStdString();
    // The bar code carries the key of the CT-e the event belongs to, not the longer Id of the
    // event.
    EXPECT_TRUE(codigosDoPdf(arquivos[0]).contains(QStringLiteral("CODE-128:") + chave));
    // The correction letter's CT-e is not loaded: no document, issuer or taker.
    const QString t2 = textoDoPdf(arquivos[1]);
    EXPECT_TRUE(t2.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
    EXPECT_FALSE(t2.contains(QStringLiteral("EMITENTE")));
    // Each event its own job.
    int jobs = 0;
    dacte.OnImprimirDocumento = [&](const relatorio::Documento&) { ++jobs; };
    // Two events give two calls, whereas ImprimirDACTe puts several CT-e into a single job.
    dacte.ImprimirEVENTO();
    EXPECT_EQ(jobs, 2);
}

// Builds the event report directly, with no printer, and runs one event through a table of types.
// The same filled event serves each case, so what differs between the printouts comes from the
// type and the environment alone.
TEST(EventoImpresso, CadaTipoComSuasCondicoes)
{
    RAVOrIViReport config;
    // One row of the table: the type and environment to set, then the title the text must start
    // with, the legend of the conditions box, fragments that must appear, and whether the
    // homologation warning is expected.
    struct Caso {
        TpcnTpEvento tipo;
        TpcnTipoAmbiente ambiente;
        const char* titulo;
        const char* legenda;
        QStringList linhas;
        bool homologacao;
    };
    TInfEventoCollectionItem e;
    TDetEvento& d = e.InfEvento.detEvento;
    d.nProt = QStringLiteral("P1"), d.xJust = QStringLiteral("J1"), d.xRegistro = QStringLiteral("R1"), d.nDoc = QStringLiteral("D1");
    d.xOBS = QStringLiteral("OBS1"), d.xNome = QStringLiteral("N1"), d.nProtCE = QStringLiteral("CE1");
    // The raw value counts ten-thousandths: 12345000 / 10000 = 1234.5, printed as 1234,50 in the
    // EPEC case.
    d.vICMS = Currency::fromRaw(12345000), d.UFIni = QStringLiteral("PR"), d.UFFim = QStringLiteral("SP");
    // Printed with six decimals and a decimal comma, so -23.5 becomes -23,500000.
    d.latitude = -23.5, d.longitude = -46.25;
    TInfGTVCollectionItem& g = d.infGTV.New();
    g.nDoc = QStringLiteral("G1"), g.id = QStringLiteral("ID1");
    // Three corrections show how the items are laid out: the fields come out as one block, xObs1
    // to xObs3 on successive lines, and the values as another, rather than item by item.
    for (int i = 1; i <= 3; ++i) {
        TInfCorrecaoCollectionItem& c = d.infCorrecao.New();
        c.nroItemAlterado = i, c.grupoAlterado = QStringLiteral("ide"), c.campoAlterado = QStringLiteral("xObs%1").arg(i);
        c.valorAlterado = QStringLiteral("V%1").arg(i);
    }
    e.InfEvento.chCTe = QStringLiteral("CHAVE");
    // The fragments include the padding before the colons, so a change in the report's alignment
    // fails here. The last two rows share a type and differ only in environment, which isolates
    // the homologation warning.
    const QList<Caso> casos {
        {TpcnTpEvento::teCCe, TpcnTipoAmbiente::taProducao, "CARTA DE CORREÇÃO ELETRÔNICA", "CONDIÇÕES DE USO", {QStringLiteral("III - a data de emissão ou de saída."), QStringLiteral("xObs1\nxObs2\nxObs3"), QStringLiteral("V1\nV2\nV3")}, false},
        {TpcnTpEvento::teCancelamento, TpcnTipoAmbiente::taProducao, "CANCELAMENTO", "DESCRIÇÃO", {QStringLiteral("Protocolo do CTe Cancelado: P1"), QStringLiteral("Chave do CTe Cancelado    : CHAVE")}, false},
        {TpcnTpEvento::teEPEC, TpcnTipoAmbiente::taProducao, "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", "DESCRIÇÃO", {QStringLiteral("Valor do ICMS      : 1234,50"), QStringLiteral("UF de inicio/fim da prestação: PR / SP")}, false},
        {TpcnTpEvento::teMultiModal, TpcnTipoAmbiente::taProducao, "REGISTROS DO MULTIMODAL", "DESCRIÇÃO", {QStringLiteral("Registro : R1"), QStringLiteral("Documento: D1")}, false},
        {TpcnTpEvento::tePrestDesacordo, TpcnTipoAmbiente::taProducao, "PRESTAÇÃO DE SERVIÇO EM DESACORDO", "JUSTIFICATIVA", {QStringLiteral("OBS1")}, false},
        {TpcnTpEvento::teGTV, TpcnTipoAmbiente::taProducao, "INFORMAÇÕES DA GTV", "INFORMAÇÕES DO GTV", {QStringLiteral("Documento    : G1"), QStringLiteral("Identificador: ID1")}, false},
        {TpcnTpEvento::teComprEntrega, TpcnTipoAmbiente::taProducao, "COMPROVANTE DE ENTREGA", "DESCRIÇÃO", {QStringLiteral("Latitude : -23,500000"), QStringLiteral("Longitude: -46,250000"), QStringLiteral("Nome     : N1")}, false},
        {TpcnTpEvento::teCancComprEntrega, TpcnTipoAmbiente::taProducao, "CANCELAMENTO DO COMPROVANTE DE ENTREGA", "DESCRIÇÃO", {QStringLiteral("Protocolo do Evento Cancelado: CE1")}, false},
        {TpcnTpEvento::teEncerramento, TpcnTipoAmbiente::taProducao, "CARTA DE CORREÇÃO ELETRÔNICA", "", {}, false},
        {TpcnTpEvento::teEncerramento, TpcnTipoAmbiente::taHomologacao, "CARTA DE CORREÇÃO ELETRÔNICA", "", {}, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.titulo);
        e.InfEvento.tpEvento = k.tipo;
        e.InfEvento.tpAmb = k.ambiente;
        // A new report for each case, as the event is changed in place between them. The null
        // pointer stands for no CT-e, hence no EMITENTE block in any case.
        TfrmCTeDAEventoRLRetrato f(config, e, nullptr);
        const QString t = textos(f.Gerar()).join(QLatin1Char('\n'));
        EXPECT_TRUE(t.startsWith(QString::fromUtf8(k.titulo)));
        EXPECT_EQ(f.LegendaCondicoes(), QString::fromUtf8(k.legenda));
        for (const QString& l : k.linhas)
            EXPECT_TRUE(t.contains(l)) << l.toStdString() << "\n"
                                       << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")), k.homologacao);
        // The line break is part of the search: the title CARTA DE CORREÇÃO ELETRÔNICA has a space
        // after the word, so only the caption standing alone on its line matches. It belongs to
        // the correction letter only.
        EXPECT_EQ(t.contains(QStringLiteral("CORREÇÃO\n")), k.tipo == TpcnTpEvento::teCCe);
        EXPECT_FALSE(t.contains(QStringLiteral("EMITENTE")));
    }
}

// The printer attached to a component, with no callbacks set: the CT-e come from the component's
// own list, and the path of the PDF is written back to the item it was made from.
TEST(ImpressoraLigada, CTeDoComponenteEChaveDeContingencia)
{
    QTemporaryDir dir;
    TVORaCTe componente;
    TVORaCTeDACTeRL dacte;
    dacte.SetVORaCTE(&componente);
    dacte.setPathPDF(dir.path());
    ASSERT_TRUE(componente.Conhecimentos().LoadFromFile(
        compartilhado() + QStringLiteral("/fixtures/xml/cte/43120178408960000182570010000000041000000047-cte.xml")));
    // Printed in FS-DA contingency without a protocol: the key comes from the component.
    TCTe& c = componente.Conhecimentos()[0].CTe();
    c.ide.tpEmis = TpcnTipoEmissao::teFSDA;
    dacte.ImprimirDACTePDF();
    const QString arquivo = dir.filePath(QStringLiteral("43120178408960000182570010000000041000000047-cte.pdf"));
    EXPECT_EQ(dacte.ArquivoPDF(), arquivo);
    EXPECT_EQ(componente.Conhecimentos()[0].NomeArqPDF, arquivo);
    const QString chave = TVORaCTe::GerarChaveContingencia(c);
    // The contingency key has 36 digits, against 44 for the access key. Checking its length first
    // makes sure the bar code is compared with a full key and not an empty string.
    ASSERT_EQ(chave.size(), 36);
    EXPECT_TRUE(codigosDoPdf(arquivo).contains(QStringLiteral("CODE-128:") + chave));
    EXPECT_TRUE(textoDoPdf(arquivo).contains(QStringLiteral("DADOS DO CT-E")));
}
