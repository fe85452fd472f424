// The A4 printouts: the portrait DANFE (header, status texts, blocks, item table over pages,
// additional information and its continuation), the A4 event printout and the NFC-e on A4,
// written as PDF and judged by pdftotext and zbarimg.
#include "testsupport/juizes_pdf.h"
#include "notas_teste.h"

#include "base/home.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfce_a4.h"
#include "fiscal/nfe/impressao/danfe_evento_rl.h"
#include "fiscal/nfe/impressao/danfe_retrato.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "report/pintor.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

// The texts of every page, page by page.
QStringList textosDasPaginas(const relatorio::Documento& d)
{
    // One entry goes out for each page, even for a page without text, so index p here matches
    // d.paginas[p]. Texts keep their drawing order and are joined by a newline, which lets a test
    // look for a caption and its value as "caption\nvalue".
    QStringList r;
    for (const relatorio::Pagina& p : d.paginas) {
        QStringList t;
        for (const relatorio::Operacao& op : p.operacoes)
            if (op.tipo == relatorio::TipoOperacao::Texto)
                t << op.texto();
        r << t.join(QLatin1Char('\n'));
    }
    return r;
}

// Googletest builds a fresh fixture for each test, so settings changed on danfe do not reach the
// next test. Within one test they persist, which is why some tests set a property back before
// going on.
struct A4 : ::testing::Test {
    // Deleted with its contents when the fixture is destroyed, so paths returned by pdf() are good
    // only until the test ends.
    QTemporaryDir dir;
    TVORaNFeDANFeRL danfe;
    void SetUp() override
    {
        // QUOREL_PASTA_PDF keeps the PDFs somewhere to be looked at.
        if (qEnvironmentVariableIsSet("QUOREL_PASTA_PDF")) {
            // This governs the temporary directory alone. PDFs written to the folder named by the
            // variable stay there after the run.
            dir.setAutoRemove(true);
            pasta = qEnvironmentVariable("QUOREL_PASTA_PDF");
        } else {
            pasta = dir.path();
        }
        // Has to be set before the first printing, as the tests compare the resulting path with a
        // file name inside pasta.
        danfe.setPathPDF(pasta);
        // Gives the user name a known value, which the first test then looks for as MARIA in the
        // printed text.
        danfe.Usuario = QStringLiteral("MARIA");
    }
    // The folder the PDFs really go to. Expected paths are built from it and not from dir, so the
    // tests also hold when the environment variable redirects the output.
    QString pasta;
    // Prints one note and returns where it went. ArquivoPDF() describes the latest printing, and
    // with a single note it is a plain path; after several notes it is a list, as
    // ArquivosPdfNomesEFluxo shows.
    QString pdf(const TNFe& n)
    {
        danfe.ImprimirDANFEPDF(&n);
        return danfe.ArquivoPDF();
    }
};

} // namespace

TEST_F(A4, DanfeDeUmaNotaAutorizadaLidoDeVolta)
{
    // Three items fit on one page, which is what makes "fl. 1/1" the right page mark below.
    const TNFe n = nfeCompleta(3);
    const QString arquivo = pdf(n);
    EXPECT_EQ(arquivo, QDir(pasta).filePath(chaveDe(n) + QStringLiteral("-nfe.pdf")));
    // Reads the finished file back with an outside program, so fonts, encoding and accents are
    // tested along with the layout.
    const QString t = textoDoPdf(arquivo);
    // Adds the whole extracted text to the message of any check that fails from here on.
    SCOPED_TRACE(t.toStdString());
    // Each entry must occur as one unbroken run of text. The number is filled to nine digits and
    // the series to three, so note 1234 of series 1 reads "Nº 000001234" and "SÉRIE 001".
    for (const char* legenda : {"RECEBEMOS DE MERCEARIA SÃO JOÃO LTDA", "DATA DE RECEBIMENTO", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR",
                                "DANFE", "DOCUMENTO AUXILIAR DA", "NOTA FISCAL ELETRÔNICA", "Nº 000001234", "SÉRIE 001", "fl. 1/1",
                                "CHAVE DE ACESSO", "Consulta de autenticidade no portal nacional da NF-e",
                                "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135260000123456 15/07/2026 10:30:05", "NATUREZA DE OPERAÇÃO",
                                "VENDA DE MERCADORIA", "DESTINATÁRIO / REMETENTE", "04.252.011/0001-10", "GALPÃO 3",
                                "FATURA", "DADOS DA FATURA", "DUPLICATAS", "14/08/2026", "CÁLCULO DO IMPOSTO",
                                "VALOR TOTAL DA NOTA", "65,50", "TRANSPORTADOR / VOLUMES TRANSPORTADOS", "TRANSPORTES RÁPIDOS LTDA",
                                "120,500", "110,250", "DADOS DO PRODUTO / SERVIÇOS", "P00002", "PRODUTO DE TESTE NÚMERO 3",
                                "DADOS ADICIONAIS", "INFORMAÇÕES COMPLEMENTARES", "DOCUMENTO EMITIDO POR ME OU EPP",
                                "RESERVADO AO FISCO", "DATA / HORA DA IMPRESSÃO:", "MARIA"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(legenda))) << legenda;
    // The page shows the key in its formatted form, whereas the bar code checked at the end
    // carries the bare key.
    EXPECT_TRUE(t.contains(FormatarChaveAcesso(chaveDe(n))));
    EXPECT_FALSE(t.contains(QStringLiteral("NF-E NÃO ENVIADA")));
    // The key's bar code (Code 128 set C) read from the page at 300 dpi.
    EXPECT_TRUE(codigosDoPdf(arquivo).contains(QStringLiteral("CODE-128:") + chaveDe(n)));
}

TEST_F(A4, TextosDeSituacaoEContingencia)
{
    // One row pairs the state of a note with the two texts the form must choose for it.
    struct Caso {
        int cStat;
        TpcnTipoEmissao tipo;
        // Set on the component and not on the note, so a note whose own status is still 100 can be
        // printed as cancelled.
        bool cancelada;
        const char* status;
        const char* legenda;
    };
    // The rows fix how the text is chosen. Status 135 and the Cancelada flag both give "NF-e
    // CANCELADA", 205 gives the denied text, and 539, which has no text of its own, shows the
    // reason in xMotivo. With status 0 the emission type decides: a normal note is reported as not
    // sent, while FS-DA and DPEC give no status and change the protocol caption.
    const Caso casos[] = {
        {100, TpcnTipoEmissao::teNormal, false, "", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {0, TpcnTipoEmissao::teNormal, false, "NF-E NÃO ENVIADA PARA SEFAZ", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {205, TpcnTipoEmissao::teNormal, false, "NF-e DENEGADA", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {135, TpcnTipoEmissao::teNormal, false, "NF-e CANCELADA", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {100, TpcnTipoEmissao::teNormal, true, "NF-e CANCELADA", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {0, TpcnTipoEmissao::teFSDA, false, "", "DADOS DA NF-E"},
        {0, TpcnTipoEmissao::teDPEC, false, "", "NÚMERO DE REGISTRO DO EPEC"},
        {539, TpcnTipoEmissao::teNormal, false, "Rejeição: Duplicidade", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
    };
    for (const Caso& c : casos) {
        // A new note for each row, because the lines below overwrite its protocol and
        // identification.
        TNFe n = nfeCompleta(1);
        n.procNFe.cStat = c.cStat;
        // Set in every row, not just for 539, so the other rows also prove that the reason is not
        // printed when a status text of its own applies.
        n.procNFe.xMotivo = QStringLiteral("Rejeição: Duplicidade");
        n.Ide.tpEmis = c.tipo;
        // A note issued in contingency has no protocol yet, but carries the date and the reason of
        // the contingency, which the FS-DA row then expects on the page.
        if (c.tipo != TpcnTipoEmissao::teNormal) {
            n.procNFe.nProt.clear();
            n.Ide.dhCont = QDateTime(QDate(2026, 7, 15), QTime(9, 0));
            n.Ide.xJust = QStringLiteral("Sem comunicação com a SEFAZ do estado");
        }
        // Assigned in each round, true or false, so a cancelled row cannot affect the one after
        // it.
        danfe.Cancelada = c.cancelada;
        // The form is built directly, without a PDF, to reach the texts it chose before they are
        // drawn.
        TfrlDANFeRLRetrato form(danfe, n);
        EXPECT_EQ(form.TextoStatus(), QString::fromUtf8(c.status)) << c.cStat;
        EXPECT_EQ(form.LegendaProtocolo(), QString::fromUtf8(c.legenda)) << c.cStat;
        const QString pagina = textosDasPaginas(form.Gerar()).join(QLatin1Char('\n'));
        if (c.tipo == TpcnTipoEmissao::teFSDA) {
            // In FS-DA the protocol frame holds the formatted contingency key in place of a
            // protocol number.
            EXPECT_EQ(form.ValorProtocolo(), FormatarChaveAcesso(GerarChaveContingencia(n)));
            EXPECT_TRUE(pagina.contains(QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos")));
            EXPECT_TRUE(pagina.contains(QStringLiteral("Data / Hora da entrada em contingência: 15/07/2026 09:00:00 Motivo "
                                                       "contingência: Sem comunicação com a SEFAZ do estado")));
        }
        // The cancelled or denied note has its grey band over the item table.
        const bool faixa = c.cancelada || c.cStat == 205 || c.cStat == 135;
        // Rows without a status text have nothing to count. For the rest the number of occurrences
        // tells where the text was drawn: 205 expects two, the notice and the band, while 539
        // expects the notice alone.
        if (!QString::fromUtf8(c.status).isEmpty()) {
            EXPECT_EQ(pagina.count(QString::fromUtf8(c.status)), faixa ? 2 : 1) << c.cStat;
        }
    }
    // The last row left it false already; this keeps the notes below independent of the order of
    // the table.
    danfe.Cancelada = false;

    // A note never sent: the notice in the key frame, readable on the page, no protocol.
    TNFe naoEnviada = nfeCompleta(1);
    // Replaces the whole protocol, not just the status, so number, date and reason are gone too.
    naoEnviada.procNFe = TProcNFe();
    const QString texto = textoDoPdf(pdf(naoEnviada));
    EXPECT_TRUE(texto.contains(QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ"))) << texto.toStdString();
    // For the unsent row of the table LegendaProtocolo() still returns this caption, so its
    // absence here shows that the page leaves the frame's caption out.
    EXPECT_FALSE(texto.contains(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Consulta de autenticidade")));

    // An FS-DA note: the second bar code holds the 36-digit contingency key.
    TNFe fsda = nfeCompleta(1);
    fsda.Ide.tpEmis = TpcnTipoEmissao::teFSDA;
    // The emission type is part of the access key, so changing tpEmis alone would leave the two in
    // disagreement. The sixth argument is 5 here, where the notes rebuilt in other tests pass 1.
    fsda.infNFe.ID = QStringLiteral("NFe") + GerarChaveAcesso(35, fsda.Ide.dEmi, fsda.Emit.CNPJCPF, 1, 1234, 5, 12345678, 55);
    fsda.procNFe.cStat = 0;
    // Both Code 128 symbols come from the same PDF, so the two checks below need the page to carry
    // them together.
    const QStringList codigos = codigosDoPdf(pdf(fsda));
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:") + GerarChaveContingencia(fsda))) << codigos.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:") + chaveDe(fsda)));
}

TEST_F(A4, TrezentosItensPaginadosCadaUmUmaVez)
{
    const TNFe n = nfeCompleta(300);
    const QString arquivo = pdf(n);
    const QString t = textoDoPdf(arquivo);
    // pdftotext ends each page with a form feed, so counting them gives the number of pages.
    const int paginas = int(t.count(QLatin1Char('\f')));
    // An ASSERT, because the checks on porPagina[1] further down need a second page to exist.
    ASSERT_GE(paginas, 5);
    for (int p = 1; p <= paginas; ++p)
        EXPECT_TRUE(t.contains(QStringLiteral("fl. %1/%2").arg(p).arg(paginas))) << p;
    for (int i = 1; i <= 300; ++i) {
        // Filled with zeros to five digits, so item 7 is P00007. With a plain P7 the count would
        // also find P70 or P700, and "exactly once" could not be tested.
        const QString codigo = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(t.count(codigo), 1) << codigo.toStdString();
    }
    // Later pages: the continuation heading, no footers.
    const QStringList porPagina = t.split(QLatin1Char('\f'));
    // Index 0 is page 1. The last form feed leaves one empty entry at the end of the list, which
    // these checks do not touch.
    EXPECT_TRUE(porPagina[0].contains(QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")));
    // The first page's heading is contained in this longer one, so only the prefix CONTINUAÇÃO
    // tells the two kinds of page apart.
    EXPECT_TRUE(porPagina[1].contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
    EXPECT_FALSE(porPagina[1].contains(QStringLiteral("DADOS ADICIONAIS")));
    EXPECT_FALSE(porPagina[1].contains(QStringLiteral("RECEBEMOS DE")));
    // The header with the key is repeated on later pages, although the receipt stub and the footer
    // are not.
    EXPECT_TRUE(porPagina[1].contains(QStringLiteral("CHAVE DE ACESSO")));
}

TEST_F(A4, DadosAdicionaisLongosContinuamNaSegundaPagina)
{
    TNFe n = nfeCompleta(2);
    QStringList linhas;
    for (int i = 1; i <= 30; ++i)
        linhas << QStringLiteral("Linha %1 das informações complementares da nota com texto bem comprido para ocupar espaço").arg(i);
    // The semicolon separates phrases inside the single infCpl field. Thirty long phrases are more
    // than the box on page 1 can hold.
    n.InfAdic.infCpl = linhas.join(QLatin1Char(';'));
    // The split between box and continuation can be read from the form before Gerar() is called,
    // as the checks below do.
    TfrlDANFeRLRetrato form(danfe, n);
    EXPECT_FALSE(form.InformacoesContinuacao().isEmpty());
    // Cut at a word: nothing lost, nothing repeated.
    const QString junto = form.InformacoesNoQuadro() + QLatin1Char(' ') + form.InformacoesContinuacao();
    // Blanks and line breaks are taken out on both sides, since cutting and joining changes them.
    // What is left must be identical, so a lost or doubled letter at the cut fails the test. The
    // reference is the text the component composes, not infCpl by itself.
    EXPECT_EQ(QString(junto).remove(QRegularExpression(QStringLiteral("\\s"))),
              QString(danfe.ManterInformacoesDadosAdicionais(n)).remove(QRegularExpression(QStringLiteral("\\s"))));
    const QStringList paginas = textosDasPaginas(form.Gerar());
    // Two items fit on page 1, so the second page exists for the continuation alone; the ASSERT
    // also protects the indexes below.
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Linha 30 das informações")));
    // The word "das" after the number keeps "Linha 1" from matching "Linha 10" to "Linha 19".
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Linha 1 das informações")));

    // With the automatic expansion everything stays in the box on page 1.
    danfe.ExpandirDadosAdicionaisAuto = true;
    // A second form is built after the setting changes, and the same note now has to give an empty
    // continuation.
    TfrlDANFeRLRetrato expandido(danfe, n);
    EXPECT_TRUE(expandido.InformacoesContinuacao().isEmpty());
}

TEST_F(A4, BlocosQueAparecemPorRegra)
{
    TNFe n = nfeCompleta(2);
    // 61 instalments: 60 printed.
    n.Cobr.Dup.Clear();
    // Numbers run from D001 to D061. The limit is tested at its edge: D060 must be on the page and
    // D061 must not.
    for (int i = 1; i <= 61; ++i) {
        // New() appends an entry and returns a reference to it. Taking it as a copy would leave
        // the entry in the list blank.
        auto& d = n.Cobr.Dup.New();
        d.nDup = QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
        d.dVenc = QDateTime(QDate(2026, 8, 1), QTime());
        d.vDup = c("1");
    }
    // Asks for the payments in a frame of their own, which is what makes the 17 entries below
    // visible.
    danfe.ExibeCampoDePagamento = TpcnInformacoesDePagamento::eipQuadro;
    n.pag.Clear();
    // Seventeen is one more than the frame holds, so the last payment has to be dropped.
    for (int i = 0; i < 17; ++i) {
        auto& p = n.pag.New();
        p.tPag = TpcnFormaPagamento::fpOutro;
        p.xPag = QStringLiteral("PAGAMENTO COM DESCRIÇÃO LONGA %1").arg(i);
        p.vPag = c("1");
    }
    // Pickup data is filled in and delivery data is not, so exactly one of the two place blocks
    // should be printed.
    n.Retirada.xLgr = QStringLiteral("RUA DA RETIRADA");
    n.Retirada.xNome = QStringLiteral("DEPÓSITO CENTRAL");
    // The tax regime decides the heading of the tax code column: for Simples Nacional it becomes
    // CSOSN / CST, broken over two lines.
    n.Emit.CRT = TpcnCRT::crtSimplesNacional;
    // The form is a temporary, which is fine here because the texts are copied into a string
    // before the statement ends.
    const QString t = textosDasPaginas(TfrlDANFeRLRetrato(danfe, n).Gerar()).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("D060")));
    EXPECT_FALSE(t.contains(QStringLiteral("D061")));
    // 16 of the 17 payments, each description cut to 22 characters.
    EXPECT_EQ(t.count(QStringLiteral("PAGAMENTO COM DESCRIÇÃ")), 16);
    // "PAGAMENTO COM DESCRIÇÃ" is 9 + 1 + 3 + 1 + 8 = 22 characters, so the final O and the word
    // LONGA fall outside the cut.
    EXPECT_FALSE(t.contains(QStringLiteral("LONGA")));
    EXPECT_TRUE(t.contains(QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA")));
    EXPECT_FALSE(t.contains(QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA")));
    EXPECT_TRUE(t.contains(QStringLiteral("CSOSN\n/ CST")));

    // Layout 4.00 without an invoice number: no invoice block; no approximate-tax cell at 0.
    n.Cobr.Fat.nFat.clear();
    // The zero total hides the cell; setting it to 3 afterwards brings the cell back, which shows
    // that the amount decides and not some other difference between the notes.
    n.Total.ICMSTot.vTotTrib = Currency();
    const QString s = textosDasPaginas(TfrlDANFeRLRetrato(danfe, n).Gerar()).join(QLatin1Char('\n'));
    EXPECT_FALSE(s.contains(QStringLiteral("DADOS DA FATURA")));
    EXPECT_FALSE(s.contains(QStringLiteral("VALOR APROX. DOS TRIBUTOS")));
    n.Total.ICMSTot.vTotTrib = c("3");
    EXPECT_TRUE(textosDasPaginas(TfrlDANFeRLRetrato(danfe, n).Gerar()).join(QLatin1Char('\n')).contains(QStringLiteral("VALOR APROX. DOS TRIBUTOS")));

    // The discount column by rule: hidden, the quantity heading widens to its long form.
    n = nfeCompleta(1);
    // The same note is printed with two settings, so a difference between the two outputs can only
    // come from the rule for the discount column.
    danfe.ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiComValor;
    const QString semDesconto = textosDasPaginas(TfrlDANFeRLRetrato(danfe, n).Gerar()).join(QLatin1Char('\n'));
    // Only the tax block's and the invoice's discount are left.
    EXPECT_EQ(semDesconto.count(QStringLiteral("DESCONTO")), 2);
    EXPECT_TRUE(semDesconto.contains(QStringLiteral("QUANTIDADE")));
    EXPECT_TRUE(semDesconto.contains(QStringLiteral("VALOR TOTAL")));
    danfe.ImprimeDescAcrescItem = TpcnImprimeDescAcrescItem::idaiSempre;
    const QString comDesconto = textosDasPaginas(TfrlDANFeRLRetrato(danfe, n).Gerar()).join(QLatin1Char('\n'));
    EXPECT_TRUE(comDesconto.contains(QStringLiteral("QUANT.")));
    // One more than before: the added occurrence is the heading of the item table's column.
    EXPECT_EQ(comDesconto.count(QStringLiteral("DESCONTO")), 3);
}

TEST_F(A4, VariosDocumentosNumaSoImpressaoCadaUmComSuaNumeracao)
{
    TVORaNFe nfe;
    // Ties the printer to the component that holds the notes, so that NotasFiscais().Imprimir()
    // ends up in danfe.
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nfeCompleta(1);
    nfe.NotasFiscais().Add().NFe() = nfeCompleta(150);
    nfe.NotasFiscais().Add().NFe() = nfeCompleta(2);
    QList<relatorio::Documento> trabalhos;
    // With this handler the finished document comes to the test. The preview test further down
    // leaves it unset and gets a window.
    danfe.OnImprimirDocumento = [&](const relatorio::Documento& d) { trabalhos << d; };
    nfe.NotasFiscais().Imprimir();
    // Three notes make one print job, unlike events, which give one document apiece in the
    // cancellation test.
    ASSERT_EQ(trabalhos.size(), 1);
    const QStringList paginas = textosDasPaginas(trabalhos.first());
    // The first and the third note take one page each and the 150 items at least two, hence four
    // or more.
    ASSERT_GE(paginas.size(), 4);
    EXPECT_TRUE(paginas.first().contains(QStringLiteral("fl. 1/1")));
    // The second note starts again at 1. Its total depends on the layout, so only the beginning of
    // the mark is compared.
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("fl. 1/")));
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("fl. 1/1")));

    // No note loaded: nothing printed, no failure.
    trabalhos.clear();
    nfe.NotasFiscais().Clear();
    // Called without a note, it works on the notes loaded in the component, which are none at this
    // point.
    danfe.ImprimirDANFE();
    EXPECT_TRUE(trabalhos.isEmpty());
}

TEST_F(A4, ArquivosPdfNomesEFluxo)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    const TNFe a = nfeCompleta(1);
    TNFe b = nfeCompleta(1);
    b.Ide.nNF = 1235;
    // The file name comes from the key, not from nNF. Without a new key both notes would be
    // written to the same path and the check for two files would mean nothing.
    b.infNFe.ID = QStringLiteral("NFe") + GerarChaveAcesso(35, b.Ide.dEmi, b.Emit.CNPJCPF, 1, 1235, 1, 12345678, 55);
    nfe.NotasFiscais().Add().NFe() = a;
    nfe.NotasFiscais().Add().NFe() = b;
    nfe.NotasFiscais().ImprimirPDF();
    const QString pa = QDir(pasta).filePath(chaveDe(a) + QStringLiteral("-nfe.pdf")), pb = QDir(pasta).filePath(chaveDe(b) + QStringLiteral("-nfe.pdf"));
    // After several notes ArquivoPDF() holds their paths in printing order, separated by CR LF. A
    // caller has to split it before opening a file.
    EXPECT_EQ(danfe.ArquivoPDF(), pa + QStringLiteral("\r\n") + pb);
    EXPECT_TRUE(QFile::exists(pa));
    EXPECT_TRUE(QFile::exists(pb));
    // One name for the call: the second note replaces the first.
    danfe.setNomeDocumento(QStringLiteral("danfe"));
    nfe.NotasFiscais().ImprimirPDF();
    // The list has an entry for each note printed and not for each file on disk, so the same path
    // is there twice.
    EXPECT_EQ(danfe.ArquivoPDF(), QDir(pasta).filePath(QStringLiteral("danfe.pdf")) + QStringLiteral("\r\n") + QDir(pasta).filePath(QStringLiteral("danfe.pdf")));
    // Number 1235 belongs to the second note, which shows that the later printing is the one left
    // in the file.
    EXPECT_TRUE(textoDoPdf(QDir(pasta).filePath(QStringLiteral("danfe.pdf"))).contains(QStringLiteral("Nº 000001235")));
    danfe.setNomeDocumento(QString());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Leaves 13 bytes in the buffer and the position after them. Data starting with %PDF then
    // proves that the PDF is not appended to what the stream held.
    buffer.write("lixo anterior");
    nfe.NotasFiscais().Items(0).ImprimirPDF(buffer);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    try {
        // The cast makes the null argument a stream, so the call goes to the overload that writes
        // to a device.
        danfe.ImprimirDANFEPDF(static_cast<QIODevice*>(nullptr), &a);
        // Reached only when nothing was thrown, so a silent return counts as a failure too.
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("AStream precisa estar definido"));
    }
    try {
        danfe.ImprimirDANFEResumidoPDF();
        FAIL();
    } catch (const EVORaNFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ImprimirDANFEResumidoPDF não implementado em: TVORaNFeDANFeRL"));
    }
    // The PDF carries the note's number and recipient in its information.
    const relatorio::InformacaoPdf info = TVORaNFeDANFeRL::InformacaoPDF(a, QStringLiteral("DANFE - Nota fiscal nº "));
    // In the document information the number is filled to nine digits and grouped by points, while
    // the page shows it without points.
    EXPECT_EQ(info.titulo, QStringLiteral("DANFE - Nota fiscal nº 000.001.234"));
    EXPECT_TRUE(info.assunto.startsWith(QStringLiteral("Número:000.001.234; Data de emissão: 15/07/2026; Destinatário: DISTRIBUIDORA")));

    // Landscape accepts the EAN setting, yet printing in it throws here. Keep the order of these
    // lines: the EAN flag is set while landscape is active, and going back to portrait must turn
    // it off by itself.
    danfe.SetTipoDANFE(TpcnTipoImpressao::tiPaisagem);
    danfe.SetExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    EXPECT_THROW(danfe.ImprimirDANFEPDF(&a), EVORaNFeException);
    danfe.SetTipoDANFE(TpcnTipoImpressao::tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
}

TEST_F(A4, DocumentosReaisDasFixturas)
{
    // Real documents are read from the shared fixtures folder, so the layout is also tried on data
    // that the helpers did not build.
    const QString fixturas = pastaCompartilhada() + QStringLiteral("/fixtures/xml/nfe/");
    const QStringList arquivos = {QStringLiteral("42210775277525000178550030000266631762885493-procNFe.xml"),
                                  QStringLiteral("35180834128745000152550010000474281920007498-nfe.xml"),
                                  QStringLiteral("NFe35200159594315000157550010000000012062777161.xml"),
                                  QStringLiteral("2017protocoled.xml")};
    for (const QString& nome : arquivos) {
        QFile f(fixturas + nome);
        // ASSERT ends the whole test at the first file that cannot be opened, so the documents
        // after it are not tried.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        TNFe n;
        ASSERT_TRUE(n.SetXMLString(QString::fromUtf8(f.readAll()))) << nome.toStdString();
        const QString arquivo = pdf(n);
        const QString t = textoDoPdf(arquivo);
        SCOPED_TRACE(nome.toStdString());
        EXPECT_TRUE(t.contains(FormatarChaveAcesso(chaveDe(n))));
        // Worked out from the parsed number, filled to nine digits, so the check does not depend
        // on which note the file holds.
        EXPECT_TRUE(t.contains(QStringLiteral("Nº ") + QString::number(n.Ide.nNF).rightJustified(9, QLatin1Char('0'))));
        // A prefix is enough and still matches when a long name is broken onto a second line.
        EXPECT_TRUE(t.contains(n.Emit.xNome.left(20))) << n.Emit.xNome.toStdString();
        // Reading Det[0] needs at least one item.
        if (n.Det.Count() > 0) {
            EXPECT_TRUE(t.contains(n.Det[0].Prod.cProd.left(10)));
        }
        EXPECT_TRUE(t.contains(impressao::Dinheiro(n.Total.ICMSTot.vNF.toDouble())));
        EXPECT_TRUE(codigosDoPdf(arquivo).contains(QStringLiteral("CODE-128:") + chaveDe(n)));
    }
}

// ---- event printout ---------------------------------------------------------------------------

TEST_F(A4, CartaDeCorrecaoComESemANota)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    const TNFe n = nfeCompleta(1);
    // Loaded so that the event printout can find the note and take the emitter and the recipient
    // from it.
    nfe.NotasFiscais().Add().NFe() = n;
    // Fills the component's event list with a correction letter for this note, so the printing
    // call below needs no arguments.
    eventoCartaCorrecao(nfe.EventoNFe(), n);
    danfe.ImprimirEVENTOPDF();
    const QString arquivo = danfe.ArquivoPDF();
    // The file is named after the digits of the event's id, not after the note's key, so several
    // events of one note do not collide.
    EXPECT_TRUE(arquivo.endsWith(impressao::SoDigitos(nfe.EventoNFe().Evento[0].InfEvento.id) + QStringLiteral("-procEventoNFe.pdf")));
    const QString t = textoDoPdf(arquivo);
    SCOPED_TRACE(t.toStdString());
    // The number is grouped by points here, 000.001.234, and the issue date is shortened to month
    // and year, 07/26.
    for (const char* s : {"CARTA DE CORREÇÃO ELETRÔNICA", "Não possui valor fiscal. Simples representação do evento indicado abaixo.",
                          "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", "NOTA FISCAL ELETRÔNICA", "000.001.234", "07/26",
                          "ORGAO", "PRODUÇÃO", "110110", "Carta de Correcao", "135 - Evento registrado e vinculado a NF-e",
                          "135260000999888", "15/07/2026 11:15:30", "EMITENTE", "MERCEARIA SÃO JOÃO LTDA",
                          "DESTINATÁRIO / REMETENTE", "DISTRIBUIDORA BOA VISTA", "CONDIÇÕES DE USO", "CORREÇÃO",
                          "Onde se lê CAIXA leia-se FARDO", "Peso bruto 121,0 kg"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // The reason block belongs to the cancellation; a correction letter has the CORREÇÃO block in
    // its place.
    EXPECT_FALSE(t.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_TRUE(codigosDoPdf(arquivo).contains(QStringLiteral("CODE-128:") + chaveDe(n)));

    // The clauses of the conditions of use each on a line of their own.
    TfrlDANFeEventoRLRetrato form(danfe, nfe.EventoNFe().Evento[0], &n);
    // Split at CR LF, the separator used in the conditions text, to count the clauses as lines.
    const QStringList clausulas = form.CondicoesDeUso().split(QStringLiteral("\r\n"));
    EXPECT_GE(clausulas.size(), 4);
    EXPECT_TRUE(std::any_of(clausulas.begin(), clausulas.end(), [](const QString& l) { return l.startsWith(QStringLiteral("I ")); }));

    // Without the note: no emitter or recipient.
    nfe.NotasFiscais().Clear();
    // A null note is a valid argument: the blocks that need it are left out and the event itself
    // still prints.
    const QString semNota = textosDasPaginas(danfe.GerarEvento(nfe.EventoNFe().Evento[0], nullptr)).join(QLatin1Char('\n'));
    EXPECT_FALSE(semNota.contains(QStringLiteral("EMITENTE")));
    EXPECT_TRUE(semNota.contains(QStringLiteral("CORREÇÃO")));
}

TEST_F(A4, CancelamentoEParesDeEventosComNotas)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    const TNFe n = nfeCompleta(1);
    TNFe outra = nfeCompleta(1);
    outra.Ide.nNF = 999;
    // The event helper works from the note, so the second note needs a number and a key of its own
    // to be told apart from the first.
    outra.infNFe.ID = QStringLiteral("NFe") + GerarChaveAcesso(35, outra.Ide.dEmi, outra.Emit.CNPJCPF, 1, 999, 1, 12345678, 55);
    nfe.NotasFiscais().Add().NFe() = n;
    eventoCancelamento(nfe.EventoNFe(), n);
    {
        // The helper fills a whole event list, so the second event is made in a separate one and
        // then assigned to a new entry. The block also frees the name segundo, which is used again
        // below for the text.
        TEventoNFe segundo;
        eventoCancelamento(segundo, outra);
        nfe.EventoNFe().Evento.New() = segundo.Evento[0];
    }
    QList<relatorio::Documento> trabalhos;
    danfe.OnImprimirDocumento = [&](const relatorio::Documento& d) { trabalhos << d; };
    nfe.ImprimirEvento();
    // Each event becomes a document of its own, in the order of the list.
    ASSERT_EQ(trabalhos.size(), 2);
    const QString primeiro = textosDasPaginas(trabalhos[0]).join(QLatin1Char('\n'));
    const QString segundo = textosDasPaginas(trabalhos[1]).join(QLatin1Char('\n'));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("CANCELAMENTO DE NF-E")));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("Venda cancelada a pedido do cliente")));
    EXPECT_FALSE(primeiro.contains(QStringLiteral("CONDIÇÕES DE USO")));
    EXPECT_TRUE(primeiro.contains(QStringLiteral("EMITENTE")));
    // The second event's note is not loaded: printed without emitter and recipient.
    EXPECT_FALSE(segundo.contains(QStringLiteral("EMITENTE")));
    // This note is not loaded, so its number can only come from the event. 999 is filled to nine
    // digits and grouped like the others.
    EXPECT_TRUE(segundo.contains(QStringLiteral("000.000.999")));

    // Cancellation by substitution: the substituting key on the line after the reason.
    nfe.EventoNFe().Evento[0].InfEvento.tpEvento = TpcnTpEvento::teCancSubst;
    // Supplies the key of the substituting note. The event keeps its reason, so both have to be
    // printed, one under the other.
    nfe.EventoNFe().Evento[0].InfEvento.detEvento.chNFeRef = chaveDe(outra);
    const QString subst = textosDasPaginas(danfe.GerarEvento(nfe.EventoNFe().Evento[0], &n)).join(QLatin1Char('\n'));
    EXPECT_TRUE(subst.contains(QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO")));
    EXPECT_TRUE(subst.contains(QStringLiteral("Venda cancelada a pedido do cliente\n") + chaveDe(outra)));
    // An event in homologation.
    nfe.EventoNFe().Evento[0].InfEvento.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // The change is made on the same event, so this is a substitution in the test environment, and
    // the environment text now carries the warning.
    EXPECT_TRUE(textosDasPaginas(danfe.GerarEvento(nfe.EventoNFe().Evento[0], &n))
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")));
}

// ---- NFC-e on A4 ------------------------------------------------------------------------------

TEST_F(A4, NFCeEmA4ComQRCodeEStub)
{
    // A separate component from the fixture's danfe. It shares no settings with it, so the folder
    // has to be given again.
    TVORaNFeDANFCeFortesA4 a4;
    a4.setPathPDF(pasta);
    a4.ImprimeNomeFantasia = true;
    // The federal and state tax amounts come from the component and not from the note; together
    // they produce the tax sentence checked further down.
    a4.vTribFed = c("1");
    a4.vTribEst = c("2");
    TNFe n = nfceAutorizada();
    // As a number the code loses its leading zero. It must be filled to eight digits before the
    // hyphen goes in: 1001000 becomes 01001-000.
    n.Emit.EnderEmit.CEP = 1001000; // a postal code beginning with 0
    a4.ImprimirDANFEPDF(&n);
    // The NFC-e uses the same file ending as the NF-e; only the key in front differs.
    EXPECT_EQ(a4.ArquivoPDF(), QDir(pasta).filePath(chaveDe(n) + QStringLiteral("-nfe.pdf")));
    const QString t = textoDoPdf(a4.ArquivoPDF());
    SCOPED_TRACE(t.toStdString());
    // The amounts belong together: two units at 25,90 make 51,80, and the subtotal 60,29 less the
    // discount 0,49 gives the total 59,80. Unlike on the DANFE, the note number is not filled with
    // zeros: 4242 reads 4.242.
    for (const char* s : {"RECEBEMOS DE MERCEARIA SÃO JOÃO LTDA", "NFC-e", "Nº 4.242", "Série 001", "MERCEARIA SÃO JOÃO",
                          "CNPJ: 11.222.333/0001-81", "Inscrição Estadual: 110042490114", "01001-000", "TEL: (11)3333-4444",
                          "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica",
                          "Não permite aproveitamento de crédito de ICMS", "Produto", "Descrição do Produto", "Vlr.Unitário",
                          "ARROZ TIPO 1 5KG", "R$ 25,90", "R$ 51,80", "Quantidade Total de Itens:", "Subtotal :", "R$ 60,29",
                          "Valor Desconto :", "R$ 0,49", "VALOR TOTAL :", "R$ 59,80", "Forma de Pagamento", "Valor Pago",
                          "Troco :", "R$ 10,20", "Informação dos Tributos Totais (Lei Federal 12.741/2012 ) R$ 12,34",
                          "ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE", "Volte sempre!", "ÁREA DE MENSAGEM FISCAL",
                          "Número 4.242 Série 001 Emissão 15/07/2026 10:30:00",
                          "Consulte pela Chave de Acesso em https://www.nfce.fazenda.sp.gov.br/consulta", "CHAVE DE ACESSO",
                          "CONSUMIDOR", "CNPJ/CPF/ID Estrangeiro -123.456.789-09 JOSÉ DA SILVA", "Consulta via leitor de QR Code",
                          "Protocolo de Autorização: 135260000123456 15/07/2026 10:30:05"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Two blanks between "e" and the state value (pdftotext would close them up).
    EXPECT_TRUE(textosDasPaginas(a4.Gerar(n, false)).join(QLatin1Char('\n')).contains(QStringLiteral("Tributos aproxidamente R$: 1,00 Federal e  2,00 Estadual")));
    EXPECT_TRUE(t.contains(FormatarChaveAcesso(chaveDe(n))));
    // The QR code must hold the note's qrCode text unchanged, since a reader opens exactly what is
    // encoded.
    EXPECT_TRUE(codigosDoPdf(a4.ArquivoPDF()).contains(QStringLiteral("QR-Code:") + n.infNFeSupl.qrCode));

    // No consumer: no stub, unidentified consumer.
    n.Dest = TDest();
    const QString semConsumidor = textosDasPaginas(a4.Gerar(n, false)).join(QLatin1Char('\n'));
    EXPECT_FALSE(semConsumidor.contains(QStringLiteral("RECEBEMOS DE")));
    EXPECT_TRUE(semConsumidor.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
}

TEST_F(A4, NFCeEmA4RegrasDeTotaisTributosESituacao)
{
    TVORaNFeDANFCeFortesA4 a4;
    a4.setPathPDF(pasta);
    TNFe n = nfceAutorizada();
    n.Total.ICMSTot.vFrete = c("5");
    // With no change recorded in the note, the value given on the component is printed, here 3,50.
    // Clearing the note's value is what makes this path visible.
    n.pag.vTroco = Currency();
    a4.vTroco = c("3.5");
    // The second argument of Gerar() chooses the form: false prints the item rows, true gives the
    // summary without them.
    QString t = textosDasPaginas(a4.Gerar(n, false)).join(QLatin1Char('\n'));
    // Caption and value are separate lines in the collected text, so the newline ties R$ 0,00 to
    // this caption and not to another.
    EXPECT_TRUE(t.contains(QStringLiteral("Valor Acréscimo :\nR$ 0,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Valor Frete :\nR$ 5,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Troco :\nR$ 3,50")));
    // With no tax amount set the line is empty, and the amounts set next bring it into being.
    EXPECT_TRUE(a4.LinhaTributos(n).isEmpty());
    a4.vTribFed = c("1");
    a4.vTribEst = c("2");
    a4.vTribMun = c("3");
    // The word "e" stands before the last amount. With a municipal value it moves there and a
    // comma follows Federal; in the earlier test, without one, it stood before the state amount.
    EXPECT_EQ(a4.LinhaTributos(n), QStringLiteral("Tributos aproxidamente R$: 1,00 Federal,  2,00 Estadual e  3,00 municipal"));
    // Changes the single sentence into separate captions and values, which the next two checks
    // look for.
    a4.ImprimeTributos = TpcnTributos::trbSeparadamente;
    t = textosDasPaginas(a4.Gerar(n, false)).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Você pagou aproximadamente : ")));
    EXPECT_TRUE(t.contains(QStringLiteral("pelos produtos/serviços :\nR$ 58,80")));

    // Summary: the items left out, the count kept.
    EXPECT_FALSE(textosDasPaginas(a4.Gerar(n, true)).join(QLatin1Char('\n')).contains(QStringLiteral("ARROZ")));

    // Never sent: the key gives way to the notice, in red.
    n.procNFe.cStat = 0;
    const relatorio::Documento d = a4.Gerar(n, false);
    // Stays false when the notice is not drawn at all, so one check covers both its presence and
    // its colour.
    bool vermelho = false;
    for (const relatorio::Operacao& op : d.paginas[0].operacoes)
        if (op.texto() == QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"))
            vermelho = op.cor == QColor(Qt::red);
    EXPECT_TRUE(vermelho);

    // A cancelled NFC-e prints as such and its PDF is named after the key with "-cancelado".
    n.procNFe.cStat = 100;
    QList<relatorio::Documento> trabalhos;
    a4.OnImprimirDocumento = [&](const relatorio::Documento& doc) { trabalhos << doc; };
    // Prints as cancelled although the status is 100 and the flag was not set by the caller. The
    // flag must be false afterwards, or the next note would come out cancelled as well.
    a4.ImprimirDANFECancelado(&n);
    ASSERT_EQ(trabalhos.size(), 1);
    EXPECT_TRUE(textosDasPaginas(trabalhos[0]).join(QLatin1Char('\n')).contains(QStringLiteral("NF-e CANCELADA")));
    EXPECT_FALSE(a4.Cancelada);
    // The PDF call takes the state from the component, so the flag is raised by hand around it and
    // lowered again.
    a4.Cancelada = true;
    a4.ImprimirDANFEPDF(&n);
    a4.Cancelada = false;
    // Read after the flag was lowered: the path is the one stored by the printing and is not
    // worked out again from the current settings.
    EXPECT_EQ(a4.ArquivoPDF(), QDir(pasta).filePath(chaveDe(n) + QStringLiteral("-cancelado-nfe.pdf")));
    EXPECT_TRUE(QFile::exists(a4.ArquivoPDF()));

    // Has neither a component nor a note, which is an error. A linked component with an empty
    // list, tested earlier, just prints nothing.
    TVORaNFeDANFCeFortesA4 solto;
    try {
        solto.ImprimirDANFE();
        FAIL();
    } catch (const EVORaNFeException& e) {
        // The message holds a soft hyphen, which most editors do not show; the escape keeps it
        // visible. The escape takes exactly four hexadecimal digits, so the d that follows is
        // still a letter of the word.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VORaNFe não atribuí\u00ADdo"));
    }
}

// ---- settings that move things on the page ----------------------------------------------------

namespace {

// The first drawing operation of a kind on a page, and its box in layout units.
const relatorio::Operacao* operacao(const relatorio::Pagina& p, relatorio::TipoOperacao tipo, const QString& texto = {})
{
    // An empty texto accepts any operation of the kind; otherwise the whole text must be equal.
    // The result points into the page, so the document has to outlive it, and it is null when
    // nothing matches.
    for (const relatorio::Operacao& op : p.operacoes)
        if (op.tipo == tipo && (texto.isEmpty() || op.texto() == texto))
            return &op;
    return nullptr;
}

QString figura(const QTemporaryDir& dir, const QString& nome, const QColor& cor)
{
    // A small picture of one colour, saved in the format given by the name's extension. The file
    // lasts as long as dir does.
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(cor);
    const QString arquivo = dir.filePath(nome);
    img.save(arquivo);
    return arquivo;
}

} // namespace

TEST_F(A4, CanhotoNoRodapeEmBarraELogo)
{
    // Enough items for a second page, which is needed to show that the stub at the foot belongs to
    // the first page alone.
    const TNFe n = nfeCompleta(150);
    danfe.PosCanhoto = TPosRecibo::prRodape;
    const relatorio::Documento d = danfe.GerarDANFE(n);
    ASSERT_GE(d.paginas.size(), 2);
    const relatorio::Operacao* recebemos = nullptr;
    const relatorio::Operacao* dados = operacao(d.paginas[0], relatorio::TipoOperacao::Texto, QStringLiteral("DADOS ADICIONAIS"));
    // The stub's sentence goes on with the emitter's name, so it is looked up by its beginning;
    // operacao() compares whole texts and would not find it.
    for (const relatorio::Operacao& op : d.paginas[0].operacoes)
        if (op.texto().startsWith(QStringLiteral("RECEBEMOS DE")))
            recebemos = &op;
    // Both pointers are read below, so the test stops here if either text was not drawn.
    ASSERT_TRUE(recebemos && dados);
    // At the foot of page 1, below the additional information; not on page 2.
    EXPECT_GT(recebemos->caixa.top(), dados->caixa.top());
    // An A4 page is 297 mm high, so a top beyond 250 places the stub in the last part of the page.
    EXPECT_GT(recebemos->caixa.top(), 250.0);
    EXPECT_FALSE(textosDasPaginas(d)[1].contains(QStringLiteral("RECEBEMOS DE")));

    // Bar layout: the stub carries the key's bar code too.
    danfe.PosCanhoto = TPosRecibo::prCabecalho;
    danfe.PosCanhotoLayout = TPosReciboLayout::prlBarra;
    const TNFe curta = nfeCompleta(1);
    // The scan below covers 300 pixel rows at 300 dpi, which is one inch or 25.4 mm. The key's
    // usual bar code lies lower and cannot satisfy it.
    const QString arquivo = pdf(curta);
    // The top 25 mm of the page hold the stub only.
    EXPECT_TRUE(codigosDoPdf(arquivo, 300, 300).contains(QStringLiteral("CODE-128:") + chaveDe(curta)));
    int barras = 0;
    // The document is held: a range over a part of a temporary would read freed memory.
    const relatorio::Documento comBarras = danfe.GerarDANFE(curta);
    for (const relatorio::Operacao& op : comBarras.paginas[0].operacoes)
        barras += op.tipo == relatorio::TipoOperacao::Barras && op.conteudo == chaveDe(curta);
    // One bar code in the stub and one in the header, both with the same key.
    EXPECT_EQ(barras, 2);
    danfe.PosCanhotoLayout = TPosReciboLayout::prlPadrao;

    // A logo from a file beside the emitter; above the name with LogoemCima.
    QTemporaryDir tmp;
    danfe.Logo = figura(tmp, QStringLiteral("logo.png"), Qt::blue);
    // Kept in a variable because img points into it and is still read after the second document is
    // made.
    const relatorio::Documento comLogo = danfe.GerarDANFE(curta);
    const relatorio::Operacao* img = operacao(comLogo.paginas[0], relatorio::TipoOperacao::Imagem);
    ASSERT_TRUE(img);
    danfe.LogoemCima = true;
    const relatorio::Documento logoEmCima = danfe.GerarDANFE(curta);
    const relatorio::Operacao* acima = operacao(logoEmCima.paginas[0], relatorio::TipoOperacao::Imagem);
    ASSERT_TRUE(acima);
    // The two layouts are compared with each other and not with fixed positions, so the check
    // survives small moves of the frame.
    EXPECT_LT(acima->caixa.top(), img->caixa.top());
    EXPECT_GT(acima->caixa.width(), img->caixa.width());
    // An unreadable logo leaves the area empty and printing goes on.
    danfe.Logo = QStringLiteral("não é uma figura");
    // The result is only compared with null inside this statement, so here a temporary document
    // does no harm.
    EXPECT_EQ(operacao(danfe.GerarDANFE(curta).paginas[0], relatorio::TipoOperacao::Imagem), nullptr);
}

TEST_F(A4, MarcaDaguaEntreCabecalhoDosItensEDadosAdicionais)
{
    QTemporaryDir tmp;
    // The watermark is given as a file path, like the logo. With no logo set, it is the one
    // picture on the page.
    danfe.MarcadAgua = figura(tmp, QStringLiteral("marca.png"), QColor(220, 220, 220));
    const relatorio::Documento d = danfe.GerarDANFE(nfeCompleta(150));
    ASSERT_GE(d.paginas.size(), 2);
    // Behind everything (drawn first) on every page.
    for (const relatorio::Pagina& p : d.paginas)
        EXPECT_EQ(p.operacoes.first().tipo, relatorio::TipoOperacao::Imagem);
    const relatorio::Operacao* itens = operacao(d.paginas[0], relatorio::TipoOperacao::Texto, QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"));
    const relatorio::Operacao* dados = operacao(d.paginas[0], relatorio::TipoOperacao::Texto, QStringLiteral("DADOS ADICIONAIS"));
    ASSERT_TRUE(itens && dados);
    // Being drawn first, the watermark is the first operation of the page.
    const double centro = d.paginas[0].operacoes.first().caixa.center().y();
    // The centre must lie halfway between the tops of the two headings: with tops at 100 and 240
    // it would be at 170, give or take 1.
    EXPECT_NEAR(centro, (itens->caixa.top() + dados->caixa.top()) / 2, 1.0);
    // Later pages: 300 units below the top margin.
    EXPECT_NEAR(d.paginas[1].operacoes.first().caixa.top(), danfe.MargemSuperior + impressao::mm(300), 0.01);
}

TEST_F(A4, FontesDoComponente)
{
    danfe.Fonte().Nome = TNomeFonte::nfCourierNew;
    danfe.Fonte().Negrito = true;
    const relatorio::Documento d = danfe.GerarDANFE(nfeCompleta(2));
    // A set, so the comparison at the end demands exactly these two families: one stray font
    // anywhere on the page fails the test.
    QSet<QString> familias;
    bool valorNegrito = false;
    for (const relatorio::Operacao& op : d.paginas[0].operacoes) {
        if (op.tipo != relatorio::TipoOperacao::Texto)
            continue;
        familias << op.fonte.nome;
        // A field's value stands for the bold setting here, and its size is tested with it: bold
        // has to come without changing the 7 points.
        if (op.texto() == QStringLiteral("VENDA DE MERCADORIA"))
            valorNegrito = op.fonte.negrito && op.fonte.tamanho == 7;
    }
    // Everything in Courier except the item rows, which keep their Arial.
    EXPECT_EQ(familias, QSet<QString>({QStringLiteral("Courier New"), QStringLiteral("Arial")}));
    EXPECT_TRUE(valorNegrito);

    danfe.Fonte().Nome = TNomeFonte::nfTimesNewRoman;
    // Switches the ISSQN block on for this note; its title and one of its captions prove that it
    // is drawn.
    danfe.ExibeDadosISSQN = true;
    const QString t = textosDasPaginas(danfe.GerarDANFE(nfeCompleta(1))).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("CÁLCULO DO ISSQN")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR TOTAL DOS SERVIÇOS")));
}

TEST_F(A4, PastaDoPdfPorDocumento)
{
    TVORaNFe nfe;
    // Asks for a folder by CNPJ and one by model. They apply to PDFs only together with
    // UsaSeparadorPathPDF, set below on the printer.
    nfe.Configuracoes().Arquivos().SepararPorCNPJ = true;
    nfe.Configuracoes().Arquivos().SepararPorModelo = true;
    danfe.SetVORaNFe(&nfe);
    danfe.UsaSeparadorPathPDF = true;
    const TNFe n = nfeCompleta(1);
    nfe.NotasFiscais().Add().NFe() = n;
    nfe.NotasFiscais().ImprimirPDF();
    // The order is the base folder, then the CNPJ, then the model. The folders are new, so the
    // printing has to create them before it writes.
    EXPECT_EQ(danfe.ArquivoPDF(), QDir(pasta).filePath(QStringLiteral("11222333000181/NFe/") + chaveDe(n) + QStringLiteral("-nfe.pdf")));
    EXPECT_TRUE(QFile::exists(danfe.ArquivoPDF()));
}

// ---- the preview ------------------------------------------------------------------------------

#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

TEST_F(A4, ImprimirMostraAVisualizacaoDoRelatorio)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nfeCompleta(100);
    // Stays 0 if the preview is not found, which makes the page checks at the end fail.
    int paginas = 0;
    QString rotulo;
    // Has to be queued before Imprimir(), which does not return while the modal window is open.
    // The timer fires inside the window's own event loop. The references stay valid because the
    // lambda runs before this function ends.
    QTimer::singleShot(0, [&] {
        // Null when no modal window is open or when it is of another class; nothing is then read
        // from it.
        auto* j = qobject_cast<relatorio::JanelaVisualizacao*>(QApplication::activeModalWidget());
        if (!j)
            return;
        // A known size, with the events handled, lets the window finish its layout before pages
        // are counted and turned.
        j->resize(1024, 768);
        QApplication::processEvents();
        paginas = j->paginas();
        QKeyEvent pgdn(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        // sendEvent delivers at once, so the key event may live on the stack.
        QApplication::sendEvent(j, &pgdn);
        QApplication::processEvents();
        // The label must be read before Escape closes the window.
        rotulo = j->textoPagina();
        // QUOREL_CAPTURA_TELA names a folder where the window is saved as a picture.
        if (qEnvironmentVariableIsSet("QUOREL_CAPTURA_TELA"))
            j->grab().save(qEnvironmentVariable("QUOREL_CAPTURA_TELA") + QStringLiteral("/danfe_visualizacao.png"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Closes the preview, which lets Imprimir() return and the test go on.
        QApplication::sendEvent(j, &esc);
    });
    nfe.NotasFiscais().Imprimir();
    // The window must show as many pages as a document generated anew from the same note.
    EXPECT_EQ(paginas, danfe.GerarDANFE(nfe.NotasFiscais().Items(0).NFe()).paginas.size());
    EXPECT_GE(paginas, 3);
    EXPECT_TRUE(rotulo.contains(QLatin1Char('2'))) << rotulo.toStdString();
}

TEST_F(A4, FormularioContinuoHomologacaoERodape)
{
    TNFe n = nfeCompleta(1);
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // The semicolon separates phrases, and each one must become a line of the item's extra row.
    n.Det[0].infAdProd = QStringLiteral("Lote 7;Validade 12/2026");
    danfe.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
    // With both the system and the user empty, the printing line must disappear altogether, and
    // the default system name must not step in for the empty one.
    danfe.Sistema.clear();
    danfe.Usuario.clear();
    QString t = textosDasPaginas(danfe.GerarDANFE(n)).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM\nVALOR FISCAL"))) << t.toStdString();
    // The item's text on its own row, one line per phrase.
    EXPECT_TRUE(t.contains(QStringLiteral("Lote 7\nValidade 12/2026")));
    EXPECT_FALSE(t.contains(QStringLiteral("DATA / HORA DA IMPRESSÃO")));
    EXPECT_FALSE(t.contains(RAVOrIViReport::SistemaPadrao()));

    // Pre-printed continuous paper: the fixed texts are left out, the data still print.
    danfe.FormularioContinuo = true;
    // The same note is printed again, so what is gone now was left out because of the continuous
    // form.
    t = textosDasPaginas(danfe.GerarDANFE(n)).join(QLatin1Char('\n'));
    EXPECT_FALSE(t.contains(QStringLiteral("DOCUMENTO AUXILIAR DA")));
    EXPECT_FALSE(t.contains(QStringLiteral("RECEBEMOS DE")));
    EXPECT_FALSE(t.contains(QStringLiteral("IDENTIFICAÇAO DO EMITENTE")));
    // Number and key are data and not part of the pre-printed form, so they must still be there.
    EXPECT_TRUE(t.contains(QStringLiteral("Nº 000001234")));
    EXPECT_TRUE(t.contains(FormatarChaveAcesso(chaveDe(n))));
}

TEST_F(A4, LinhaDeHomologacaoInteiraDentroDaPagina)
{
    TNFe n = nfeCompleta(1);
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    const QString arquivo = pdf(n);
    // The words as the PDF judge places them on the first page, rendered at 150 dpi (pixels).
    QProcess p;
    // The option -bbox gives the words with their coordinates, -f 1 -l 1 keep to the first page,
    // and the last hyphen sends the result to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
    // Also false when the program could not be started, so the test stops here and does not read
    // an empty output.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pagina(QStringLiteral("<page width=\"([0-9.]+)\""));
    // Five groups: left, top, right, bottom and the word itself.
    static const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QRegularExpressionMatch m = pagina.match(html);
    ASSERT_TRUE(m.hasMatch()) << html.left(400).toStdString();
    // The page's width is given in points, the words' boxes in pixels of the resolution asked.
    const double largura = m.captured(1).toDouble() * 150.0 / 72.0;
    struct Palavra {
        QString texto;
        double esquerda, direita, altura;
    };
    QList<Palavra> palavras;
    for (auto it = palavra.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        // Groups 1 and 3 are the left and right edges; the height is the bottom, group 4, less the
        // top, group 2.
        palavras.append({w.captured(5), w.captured(1).toDouble(), w.captured(3).toDouble(),
                         w.captured(4).toDouble() - w.captured(2).toDouble()});
    }
    // The line is the page's tallest text among its words: the same words in smaller print
    // elsewhere are not it.
    const QStringList linha = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL").split(u' ');
    // HOMOLOGAÇÃO serves as the measure, because it belongs to the line wanted; the tallest
    // occurrence gives the height of the large print.
    double alta = 0;
    for (const Palavra& w : palavras)
        if (w.texto == QStringLiteral("HOMOLOGAÇÃO"))
            alta = std::max(alta, w.altura);
    // Without this stop, a word not found would leave the height at 0 and let words of any size
    // through below.
    ASSERT_GT(alta, 0.0);
    QStringList achadas;
    for (const Palavra& w : palavras) {
        // Boxes may differ a little within one line, so 90 percent of the height is enough: at 40
        // pixels, a word of 36 still counts.
        if (!linha.contains(w.texto) || w.altura < 0.9 * alta)
            continue;
        achadas << w.texto;
        EXPECT_GE(w.esquerda, 0.0) << w.texto.toStdString();
        EXPECT_LE(w.direita, largura) << w.texto.toStdString() << " passa da borda da página";
    }
    // A word cut off by the edge would be read incomplete and not match, so every word of the line
    // must have been found whole, the hyphen included.
    for (const QString& w : linha)
        EXPECT_TRUE(achadas.contains(w)) << w.toStdString() << " não aparece inteira";
}

TEST_F(A4, AlturaDasDuplicatasPorLinhas)
{
    TNFe n = nfeCompleta(1);
    n.Cobr.Dup.Clear();
    // Only the number is filled in; how many instalments there are is what sets the height.
    for (int i = 0; i < 5; ++i)
        n.Cobr.Dup.New().nDup = QString::number(i);
    const relatorio::Documento d = danfe.GerarDANFE(n);
    // Five instalments take two lines: a frame 40 high, right under the title.
    const relatorio::Operacao* titulo = operacao(d.paginas[0], relatorio::TipoOperacao::Texto, QStringLiteral("DUPLICATAS"));
    ASSERT_TRUE(titulo);
    // A rectangle has no text to search by, so the frame is recognised by its place: its top lies
    // 11 layout units under the top of the title. The tolerance of 1e-6 allows for rounding in the
    // conversion.
    bool achou = false;
    for (const relatorio::Operacao& op : d.paginas[0].operacoes)
        if (op.tipo == relatorio::TipoOperacao::Retangulo && qAbs(op.caixa.top() - (titulo->caixa.top() + impressao::mm(11))) < 1e-6)
            achou = qAbs(op.caixa.height() - impressao::mm(40)) < 1e-6;
    EXPECT_TRUE(achou);
}

TEST_F(A4, EventoEpecEPdfEmFluxo)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    const TNFe n = nfeCompleta(1);
    eventoCancelamento(nfe.EventoNFe(), n);
    // A reference, so the cancellation made by the helper is turned into an EPEC event in place,
    // inside the component's list.
    TInfEvento& e = nfe.EventoNFe().Evento[0].InfEvento;
    e.tpEvento = TpcnTpEvento::teEPECNFe;
    e.detEvento.dest.CNPJCPF = QStringLiteral("04252011000110");
    e.detEvento.vNF = c("1234.5");
    e.detEvento.vICMS = c("222.21");
    const QString t = textosDasPaginas(danfe.GerarEvento(nfe.EventoNFe().Evento[0], &n)).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCRIÇÃO")));
    // The captions are filled to 16 characters so that the colons line up; "Valor do ICMS ST" is
    // exactly that long. The ICMS ST value is not set here and is printed as 0,00.
    EXPECT_TRUE(t.contains(QStringLiteral("Destinatário    : 04252011000110\nValor da Nota   : 1.234,50\nValor do ICMS   : 222,21\n"
                                          "Valor do ICMS ST: 0,00")));
    // The event was made as a cancellation, so this also shows that its type decides the blocks
    // and not the data left in it.
    EXPECT_FALSE(t.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_FALSE(t.contains(QStringLiteral("CORREÇÃO")));

    // The stream form with a note: the event of that note.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The note passed along selects the event to write, so the stream receives the printout of
    // that event.
    danfe.ImprimirEVENTOPDF(&buffer, &n);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    // A null stream is refused with an exception, as it is when printing the note itself.
    EXPECT_THROW(danfe.ImprimirEVENTOPDF(static_cast<QIODevice*>(nullptr), &n), EVORaNFeException);
}
