// The standard slip layout and its print component: file names of every export, one page per
// title, the stream only for PDF, and the pages judged from outside (pdftotext for the texts,
// zbarimg for the Interleaved 2 of 5 bar code and the PIX QR code after pdftoppm).
#include "apoio.h"
#include "base/home.h"
#include "finance/banks/boleto_fortes.h"
#include "report/pintor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

// Runs an outside program and gives its standard output as text. A program that does not start or
// needs more than 120 seconds gives an empty string, so a missing tool shows up later as a failed
// text comparison. The exit code and standard error are not looked at.
QString rodar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A payee, its print component and `titulos` titles, linked and ready to export. `fc` points to
// `b`, so `b` is declared first: members are destroyed in reverse order, and the component goes
// while the slip is still there.
struct Conjunto {
    TVORaBoleto b;
    TVORaBoletoFCFortes fc;
    explicit Conjunto(int titulos)
    {
        teste::configurarBB(b);
        fc.setVORaBoleto(&b);
        fc.MostrarPreview = false;
        for (int i = 1; i <= titulos; ++i) {
            TVORaTitulo& t = teste::novoTitulo(b, i);
            // Title 1 becomes NF-121/1 and title 2 NF-122/1; the individual file names expected
            // below are the digits of these numbers.
            t.NumeroDocumento = QStringLiteral("NF-12%1/1").arg(i);
            t.LocalPagamento = QStringLiteral("PAGAVEL EM QUALQUER BANCO");
            t.Mensagem = {QStringLiteral("NAO RECEBER APOS 30 DIAS")};
        }
    }
};

} // namespace

// Follows one component through several exports, because each one may leave a changed name, filter
// or index behind for the next.
TEST(ImpressaoBoleto, NomesDosArquivosDeCadaSaida)
{
    QTemporaryDir dir;
    Conjunto c(3);
    const QString base = dir.filePath(QStringLiteral("boleto.txt"));
    c.fc.setNomeArquivo(base);
    c.fc.GerarPDF();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("boleto.pdf"))));
    EXPECT_EQ(c.fc.NomeArquivo(), dir.filePath(QStringLiteral("boleto.pdf"))) << "the name keeps its .pdf";
    EXPECT_EQ(c.fc.Filtro, TVORaBoletoFCClass::fiNenhum) << "the filter comes back";
    EXPECT_FALSE(c.fc.MostrarPreview);

    // The first export left the name ending in .pdf, so the base is set again. The argument counts
    // from zero: 1 is the second title, whose digits are added to the base after an underscore.
    c.fc.setNomeArquivo(base);
    c.fc.GerarPDF(1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("boleto_1221.pdf")))) << "the digits of NF-122/1";
    EXPECT_EQ(c.fc.NomeArquivo(), base) << "the individual name is not kept";
    // Back at -1, the index no longer limits the next export to a single title.
    EXPECT_EQ(c.fc.IndiceImprimirIndividual, -1);
    // With no base name there is no underscore either: the digits of NF-121/1 alone, in the home
    // folder.
    EXPECT_EQ(c.fc.GetNomeArquivoPdfIndividual(QString(), 0), Home::pasta() + QStringLiteral("1211.pdf"));

    // Two titles as JPEG: one file per page, numbered from 001; no .jpg file.
    Conjunto dois(2);
    // A folder of its own, so that the listing below holds nothing but the exported pages. It must
    // exist before GerarJPG runs.
    dois.fc.setNomeArquivo(dir.filePath(QStringLiteral("fotos/boleto")));
    QDir().mkpath(dir.filePath(QStringLiteral("fotos")));
    dois.fc.GerarJPG();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("fotos"))).entryList(QDir::Files),
              (QStringList {QStringLiteral("boleto001.jpeg"), QStringLiteral("boleto002.jpeg")}));
    QImage pagina(dir.filePath(QStringLiteral("fotos/boleto001.jpeg")));
    EXPECT_GT(pagina.height(), pagina.width()) << "an A4 portrait page";

    dois.fc.setNomeArquivo(dir.filePath(QStringLiteral("pagina.x")));
    dois.fc.GerarHTML();
    QFile html(dir.filePath(QStringLiteral("pagina.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // Each page is embedded in the HTML as one PNG, so two titles give two images.
    EXPECT_EQ(html.readAll().count("data:image/png;base64,"), 2);

    // The stream only for PDF; without a component or titles, the component's messages.
    QBuffer buf;
    // The same buffer serves the refused call and the good one: its data can start with %PDF only
    // if the refusal wrote nothing.
    buf.open(QIODevice::WriteOnly);
    c.fc.Filtro = TVORaBoletoFCClass::fiHTML;
    EXPECT_EQ(mensagemDe([&] { c.fc.Imprimir(buf); }), QStringLiteral("Impressão por Stream apenas para o Filtro PDF."));
    c.fc.Filtro = TVORaBoletoFCClass::fiNenhum;
    c.fc.GerarPDF(buf);
    EXPECT_TRUE(buf.data().startsWith("%PDF"));
    TVORaBoletoFCFortes solto;
    EXPECT_EQ(mensagemDe([&] { solto.Imprimir(); }), QStringLiteral("Componente não está associado a VORaBoleto"));
    // Declared after `solto` and so destroyed before it; by then setVORaBoleto(nullptr) has cut
    // the link.
    TVORaBoleto vazio;
    solto.setVORaBoleto(&vazio);
    EXPECT_EQ(mensagemDe([&] { solto.GerarPDF(); }), QStringLiteral("Lista de Boletos está vazia"));
    EXPECT_EQ(vazio.VORaBoletoFC, &solto) << "the link is mutual";
    solto.setVORaBoleto(nullptr);
    EXPECT_EQ(vazio.VORaBoletoFC, nullptr);
}

// Looks at the drawing operations of documento() directly, with no file exported.
TEST(ImpressaoBoleto, UmaPaginaPorTituloEIndiceIndividual)
{
    Conjunto c(3);
    EXPECT_EQ(c.fc.documento().paginas.size(), 3);
    c.fc.IndiceImprimirIndividual = 1;
    // Kept in a variable because the loop below walks a list inside it; looping over a member of a
    // temporary document could leave that list dangling.
    const relatorio::Documento um = c.fc.documento();
    ASSERT_EQ(um.paginas.size(), 1);
    QStringList textos;
    for (const auto& op : um.paginas[0].operacoes)
        textos << op.texto();
    EXPECT_TRUE(textos.contains(QStringLiteral("José da Silva 2"))) << "only the second title";
    EXPECT_TRUE(textos.contains(QStringLiteral("001-9")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Recibo do Pagador")));
    EXPECT_FALSE(textos.contains(QStringLiteral("Comprovante de Entrega")));
    EXPECT_FALSE(textos.contains(QStringLiteral("CIP"))) << "the CIP box is Bradesco's";
    c.fc.LayOut = TVORaBoletoFCClass::lPadraoEntrega;
    // Emptied so that texts of the previous layout cannot satisfy the checks on this one.
    textos.clear();
    const relatorio::Documento entrega = c.fc.documento();
    for (const auto& op : entrega.paginas[0].operacoes)
        textos << op.texto();
    EXPECT_TRUE(textos.contains(QStringLiteral("Comprovante de Entrega")));
    // The sentence may be drawn in several pieces, so they are joined and their spaces collapsed
    // before the search.
    EXPECT_TRUE(textos.join(u' ').simplified().contains(QStringLiteral("Não existe nº. indicado")));
    EXPECT_EQ(c.fc.TituloRelatorio(), QStringLiteral("Boleto - Banco do Brasil Ag:") + c.b.Cedente.Agencia() + QStringLiteral("-5 Conta:") + c.b.Cedente.Conta() + QStringLiteral("-0"));
}

// "Espécie" holds the currency as a payer reads it: the bank's code of the real ("9"), often typed
// in the settings' "Moeda", prints as "R$", as a blank one does; another text prints as typed.
TEST(ImpressaoBoleto, EspecieDaMoedaImpressaComoReal)
{
    // Builds a new slip for each call, so no currency text carries over to the next, and returns
    // the texts of its only page.
    const auto textos = [](const QString& especie) {
        Conjunto c(1);
        c.b.ListadeBoletos[0].EspecieMod() = especie;
        const relatorio::Documento doc = c.fc.documento();
        QStringList r;
        for (const auto& op : doc.paginas[0].operacoes)
            r << op.texto();
        return r;
    };
    const QStringList vazio = textos(QString());
    // Without this, the equal counts below would also hold if "R$" were printed nowhere.
    ASSERT_GT(vazio.count(QStringLiteral("R$")), 0);
    for (const QString& codigo : {QStringLiteral("9"), QStringLiteral(" 9 "), QStringLiteral("09")}) {
        const QStringList t = textos(codigo);
        EXPECT_EQ(t.count(QStringLiteral("R$")), vazio.count(QStringLiteral("R$"))) << codigo.toStdString();
        // The list is searched for a whole text equal to the code, so a 9 inside a longer number
        // does not count.
        EXPECT_FALSE(t.contains(codigo.trimmed())) << codigo.toStdString();
    }
    EXPECT_TRUE(textos(QStringLiteral("US$")).contains(QStringLiteral("US$")));
}

TEST(ImpressaoBoleto, PdfLidoPorFerramentasDeFora)
{
    QTemporaryDir dir;
    Conjunto c(2);
    c.fc.LayOut = TVORaBoletoFCClass::lPadraoPIX;
    TVORaTitulo& t = c.b.ListadeBoletos[0];
    t.QrCode().PIXQRCodeDinamico(QStringLiteral("pix.exemplo.com.br/qr/v2/9d36b84f"), QStringLiteral("TX123"));
    // An empty payload would reduce the last check to the bare "QR-Code:" prefix.
    ASSERT_FALSE(t.QrCode().emv.isEmpty());
    const QString barras = c.b.Banco().MontarCodigoBarras(t);
    const QString linha = c.b.Banco().MontarLinhaDigitavel(barras, &t);
    ASSERT_EQ(barras.size(), 44);
    c.fc.setNomeArquivo(dir.filePath(QStringLiteral("pix")));
    c.fc.GerarPDF();
    const QString pdf = dir.filePath(QStringLiteral("pix.pdf"));
    // When the variable names a folder, the PDF is copied there, since the temporary directory is
    // deleted at the end. QFile::copy does not overwrite a file that already exists.
    if (const QString captura = qEnvironmentVariable("QUOREL_CAPTURA"); !captura.isEmpty())
        QFile::copy(pdf, captura + QStringLiteral("/i66-boleto-pix.pdf"));
    // The -layout option pads columns with spaces; simplified() reduces each run to one, so that
    // the typed line can be found as a single text.
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Ficha de Compensação")));
    EXPECT_TRUE(texto.contains(QStringLiteral("NAO RECEBER APOS 30 DIAS")));
    EXPECT_EQ(texto.count(QStringLiteral("Pague esta cobrança com PIX")), 1) << "only the title with a PIX payload";
    // Page 1 only, the one with the PIX payload, at 300 dpi; -singlefile keeps the name p1.png
    // without a page number.
    rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("p1"))});
    const QString lidos = rodar(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(QStringLiteral("p1.png"))});
    EXPECT_TRUE(lidos.contains(QStringLiteral("I2/5:") + barras)) << lidos.toStdString();
    EXPECT_TRUE(lidos.contains(QStringLiteral("QR-Code:") + t.QrCode().emv)) << lidos.toStdString();
}
