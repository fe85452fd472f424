// The CF-e receipt on a roll-width page: the bands each case prints, the logo's place, the
// page, and the way out (printer hook, PDF file named from the title, stream, HTML), judged by
// pdftotext and, for the QR code and both halves of the key, by pdftoppm and zbarimg.
#include "dados_extrato.h"

#include "fiscal/core/tables/chave.h"
#include "testsupport/juizes_pdf.h"
#include "fiscal/sat/impressao/extrato_fortes.h"
#include "fiscal/sat/sat.h"
#include "report/operacoes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;

namespace {

// Every text drawn, one line each, in drawing order.
QStringList textos(const relatorio::Documento& doc)
{
    QStringList r;
    for (const relatorio::Pagina& p : doc.paginas)
        for (const relatorio::Operacao& op : p.operacoes)
            if (op.tipo == relatorio::TipoOperacao::Texto)
                r << op.linhas;
    return r;
}

QString juntos(const relatorio::Documento& doc)
{
    return textos(doc).join(QLatin1Char('\n'));
}

QList<relatorio::Operacao> operacoes(const relatorio::Documento& doc, relatorio::TipoOperacao tipo)
{
    QList<relatorio::Operacao> r;
    for (const relatorio::Pagina& p : doc.paginas)
        for (const relatorio::Operacao& op : p.operacoes)
            if (op.tipo == tipo)
                r << op;
    return r;
}

// Where the test PDFs go: a temporary folder, or QUOREL_PASTA_PDF to keep them for a look.
struct PastaPdf {
    QTemporaryDir tmp;
    QString caminho() const
    {
        const QString fixa = qEnvironmentVariable("QUOREL_PASTA_PDF");
        if (fixa.isEmpty())
            return tmp.path();
        QDir().mkpath(fixa);
        return fixa;
    }
};

struct ExtratoA4 : ::testing::Test {
    TVORaSATExtratoFortes extrato;
    cfe::TCFe venda = cfeVenda();
    cfe::TCFeCanc canc = cfeCancelamento(venda);
    PastaPdf pasta;
    void SetUp() override
    {
        extrato.Sistema = QStringLiteral("Quorel - Sistema de Gestão");
        extrato.Site = QStringLiteral("www.quorel.com.br");
        extrato.setPathPDF(pasta.caminho());
    }
};

QStringList emOrdem(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(ExtratoA4, VendaEmPdfLidaPelosJuizes)
{
    extrato.Filtro = TVORaSATExtratoFiltro::fiPDF;
    extrato.ImprimirExtrato(&venda);
    const QString esperado = pasta.caminho() + QStringLiteral("/CFe-")
        + FormatarChaveAcesso(venda.infCFe.ID).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".pdf");
    EXPECT_EQ(extrato.ArquivoPDF(), esperado);
    ASSERT_TRUE(QFile::exists(esperado));
    EXPECT_EQ(extrato.Stream(), nullptr);

    const QString t = textoDoPdf(esperado);
    SCOPED_TRACE(t.toStdString());
    EXPECT_EQ(paginasDoPdf(esperado), 1);
    for (const QString& trecho : {QStringLiteral("MERCADO BOM PREÇO LTDA"), QStringLiteral("CNPJ:11222333000181 IE:111111111111 IM:123456"),
                                  QStringLiteral("EXTRATO N° 001234 do CUPOM FISCAL ELETRÔNICO - SAT"), QStringLiteral("CAFÉ TORRADO"),
                                  QStringLiteral("5,879"), QStringLiteral("desconto sobre item"), QStringLiteral("-0,80"),
                                  QStringLiteral("Total Bruto de Itens"), QStringLiteral("TOTAL R$"), QStringLiteral("92,92"),
                                  QStringLiteral("Cartão de Crédito"), QStringLiteral("Troco R$"), QStringLiteral("7,08"),
                                  QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional"),
                                  QStringLiteral("ENDEREÇO DE ENTREGA: AV PAULISTA, 1000 AP 12 BELA VISTA"),
                                  QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"), QStringLiteral("Volte sempre"), QStringLiteral("18,10"),
                                  QStringLiteral("N° Série SAT 900.004.019"), QStringLiteral("10/05/2024 - 09:01:02"),
                                  QStringLiteral("123.456.789-09 - JOSÉ DA SILVA"), FormatarChaveAcesso(venda.infCFe.ID),
                                  QStringLiteral("www.quorel.com.br")})
        EXPECT_TRUE(t.contains(trecho)) << trecho.toStdString();
    // Side by side, the SAT line and the message under the QR code are not printed.
    EXPECT_FALSE(t.contains(QStringLiteral("SAT N°:")));
    EXPECT_EQ(emOrdem(codigosDoPdf(esperado)),
              emOrdem({QStringLiteral("CODE-128:") + venda.infCFe.ID.left(22), QStringLiteral("CODE-128:") + venda.infCFe.ID.mid(22),
                       QStringLiteral("QR-Code:") + TVORaSATExtratoClass::ConteudoQRCode(venda)}));
}

TEST_F(ExtratoA4, PaginaDaLarguraDaBobina)
{
    const relatorio::Documento doc = extrato.GerarExtrato(venda, false);
    ASSERT_EQ(doc.paginas.size(), 1);
    EXPECT_EQ(doc.papel.width(), 80.0);
    EXPECT_EQ(doc.titulo, TVORaSATExtratoFortes::Titulo(QStringLiteral("CFe"), venda.infCFe.ID));
    // Nothing is drawn outside the margins.
    for (const relatorio::Operacao& op : doc.paginas[0].operacoes) {
        EXPECT_GE(op.caixa.left(), 2.0 - 1e-6);
        EXPECT_LE(op.caixa.right(), 78.0 + 1e-6);
        EXPECT_LE(op.caixa.bottom(), doc.papel.height() - 4.0 + 1e-6);
    }
    // A narrower roll, the final blank room, and cut pages when the paper is not continuous.
    extrato.LarguraBobina = 219;
    extrato.EspacoFinal = 50;
    const relatorio::Documento estreito = extrato.GerarExtrato(venda, false);
    EXPECT_EQ(estreito.papel.width(), 58.0);
    EXPECT_GT(estreito.papel.height(), doc.papel.height());
    for (int i = 0; i < 40; ++i)
        venda.Det.New() = venda.Det[0];
    extrato.FormularioContinuo = false;
    const relatorio::Documento folhas = extrato.GerarExtrato(venda, false);
    EXPECT_GT(folhas.paginas.size(), 1);
    EXPECT_EQ(folhas.papel.height(), 297.0);
}

TEST_F(ExtratoA4, ResumoOmiteItensMantemORestante)
{
    extrato.ImprimeQRCodeLateral = false;
    const QString completo = juntos(extrato.GerarExtrato(venda, false));
    const QString resumo = juntos(extrato.GerarExtrato(venda, true));
    for (const QString& s : {QStringLiteral("#"), QStringLiteral("CAFÉ TORRADO"), QStringLiteral("desconto sobre item"),
                             QStringLiteral("* Valor Aproximado dos Tributos dos Itens")}) {
        EXPECT_TRUE(completo.contains(s)) << s.toStdString();
        EXPECT_FALSE(resumo.contains(s)) << s.toStdString();
    }
    for (const QString& s : {QStringLiteral("Total Bruto de Itens"), QStringLiteral("Dinheiro"), QStringLiteral("xCampo1-Texto ao fisco"),
                             QStringLiteral("ENDEREÇO DE ENTREGA"), QStringLiteral("Volte sempre"), QStringLiteral("SAT N°: 900.004.019"),
                             QStringLiteral("De olho na nota")})
        EXPECT_TRUE(resumo.contains(s)) << s.toStdString();
}

TEST_F(ExtratoA4, BandasCondicionais)
{
    extrato.ImprimeQRCodeLateral = false;
    // The consumer under the header when the QR code's texts are not beside it.
    QString t = juntos(extrato.GerarExtrato(venda, false));
    EXPECT_TRUE(t.contains(QStringLiteral("CPF/CNPJ Consumidor: 123.456.789-09")));
    EXPECT_TRUE(t.contains(QStringLiteral("Razão Social/Nome: JOSÉ DA SILVA")));
    EXPECT_FALSE(t.contains(QStringLiteral("= T E S T E =")));
    venda.Dest = cfe::TDest();
    t = juntos(extrato.GerarExtrato(venda, false));
    EXPECT_TRUE(t.contains(QStringLiteral("CPF/CNPJ Consumidor: CONSUMIDOR NÃO IDENTIFICADO")));
    EXPECT_FALSE(t.contains(QStringLiteral("Razão Social/Nome")));
    extrato.ImprimeCPFNaoInformado = false;
    EXPECT_FALSE(juntos(extrato.GerarExtrato(venda, false)).contains(QStringLiteral("CPF/CNPJ Consumidor")));

    // The test environment: number 000000 and the test band.
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    t = juntos(extrato.GerarExtrato(venda, false));
    EXPECT_TRUE(t.contains(QStringLiteral("EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT")));
    EXPECT_TRUE(t.contains(QStringLiteral("= T E S T E =")));
    EXPECT_EQ(textos(extrato.GerarExtrato(venda, false)).count(QString(45, QLatin1Char('>'))), 6);

    // Only a subtotal surcharge: the gross total, no item-adjustment line.
    venda.Total.ICMSTot.vDesc = Currency();
    venda.Total.ICMSTot.vOutro = Currency();
    venda.Total.DescAcrEntr.vAcresSubtot = moeda("2");
    venda.Pagto.vTroco = Currency();
    venda.InfAdic.infCpl.clear();
    venda.Total.vCFeLei12741 = Currency();
    venda.Entrega = cfe::TEntrega();
    venda.obsFisco.Clear();
    venda.Emit.cRegTrib = TpcnRegTrib::RTRegimeNormal;
    t = juntos(extrato.GerarExtrato(venda, false));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Bruto de Itens")));
    EXPECT_TRUE(t.contains(QStringLiteral("Acréscimo sobre subtotal\n+2,00")));
    for (const QString& s : {QStringLiteral("Total de descontos"), QStringLiteral("Troco"), QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"),
                             QStringLiteral("ENDEREÇO"), QStringLiteral("Simples Nacional")})
        EXPECT_FALSE(t.contains(s)) << s.toStdString();
}

TEST_F(ExtratoA4, LinhaDoItemPelaLarguraDoMemo)
{
    extrato.ImprimeDescAcrescItem = false;
    QStringList t = textos(extrato.GerarExtrato(venda, false));
    // One line: code, description padded to the room, quantity, unit, price, tax.
    QString linha;
    for (const QString& l : t)
        if (l.startsWith(QStringLiteral("002 ")))
            linha = l;
    EXPECT_TRUE(linha.startsWith(QStringLiteral("002 GASOLINA"))) << linha.toStdString();
    EXPECT_TRUE(linha.endsWith(QStringLiteral("10,53 L X 5,879 (15,00) "))) << linha.toStdString();

    // A code that leaves no room cuts the description to nothing; the line then wraps.
    venda.Det[1].Prod.cProd = QString(45, QLatin1Char('7'));
    t = textos(extrato.GerarExtrato(venda, false));
    EXPECT_FALSE(t.join(QString()).contains(QStringLiteral("GASOLINA")));

    // Two lines: code and description (with the item's text), then the fields spread over the line.
    extrato.ImprimeEmUmaLinha = false;
    venda.Det[0].infAdProd = QStringLiteral("Lote 7;Val 12/2026");
    t = textos(extrato.GerarExtrato(venda, false));
    EXPECT_TRUE(t.contains(QStringLiteral("001 CAFÉ TORRADO 500G-Lote 7")));
    EXPECT_TRUE(t.contains(QStringLiteral("Val 12/2026")));
    QString campos;
    for (const QString& l : t)
        if (l.startsWith(QStringLiteral("2 ")))
            campos = l;
    EXPECT_TRUE(campos.contains(QStringLiteral("UN X 12,90"))) << campos.toStdString();
    EXPECT_TRUE(campos.contains(QStringLiteral("(3,10)"))) << campos.toStdString();
}

TEST_F(ExtratoA4, LogoAoLadoOuEmCima)
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString arquivo = pasta.tmp.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivo));
    extrato.Logo = arquivo;
    extrato.LogoWidth = 100;
    extrato.LogoHeigth = 70;
    auto imagens = [&] { return operacoes(extrato.GerarExtrato(venda, false), relatorio::TipoOperacao::Imagem); };

    // Beside the cliché: at the top left, scaled into its box (100 x 50 units), centred.
    QList<relatorio::Operacao> i = imagens();
    ASSERT_EQ(i.size(), 1);
    const double u = 25.4 / 96;
    EXPECT_NEAR(i[0].caixa.left(), 2.0, 1e-6);
    EXPECT_NEAR(i[0].caixa.width(), 100 * u, 1e-6);
    EXPECT_NEAR(i[0].caixa.height(), 50 * u, 1e-6);
    EXPECT_NEAR(i[0].caixa.top(), 2.0 + 10 * u, 1e-6);
    EXPECT_FALSE(extrato.PictureLogo().isNull());

    // Above it: the logo's box centred on the roll.
    extrato.ImprimeLogoLateral = false;
    i = imagens();
    ASSERT_EQ(i.size(), 1);
    EXPECT_NEAR(i[0].caixa.center().x(), 40.0, 0.01);
    EXPECT_NEAR(i[0].caixa.top(), 2.0, 1e-6);
    // Stretched: the whole box.
    extrato.LogoStretch = true;
    EXPECT_NEAR(imagens()[0].caixa.height(), 70 * u, 1e-6);

    // The picture set on the component shows without a file; a logo switched off never shows;
    // an unreadable file counts as none.
    extrato.Logo.clear();
    EXPECT_EQ(imagens().size(), 1);
    extrato.LogoVisible = false;
    EXPECT_TRUE(imagens().isEmpty());
    TVORaSATExtratoFortes outro;
    outro.Logo = pasta.tmp.filePath(QStringLiteral("nao-existe.png"));
    EXPECT_TRUE(operacoes(outro.GerarExtrato(venda, false), relatorio::TipoOperacao::Imagem).isEmpty());
}

TEST_F(ExtratoA4, CancelamentoEmPdfLidoPelosJuizes)
{
    extrato.Filtro = TVORaSATExtratoFiltro::fiPDF;
    TVORaSAT sat;
    extrato.setVORaSAT(&sat);
    sat.CFe() = venda;
    sat.CFeCanc() = canc;
    sat.ImprimirExtratoCancelamento();
    const QString arquivo = extrato.ArquivoPDF();
    EXPECT_TRUE(arquivo.endsWith(TVORaSATExtratoFortes::Titulo(QStringLiteral("CFeCan"), canc.infCFe.ID) + QStringLiteral(".pdf")));
    const QString t = textoDoPdf(arquivo);
    SCOPED_TRACE(t.toStdString());
    for (const QString& trecho : {QStringLiteral("EXTRATO N° 1235 do CUPOM FISCAL ELETRÔNICO - SAT"), QStringLiteral("CANCELAMENTO"),
                                  QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"),
                                  QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"), QStringLiteral("92,92"),
                                  FormatarChaveAcesso(venda.infCFe.ID), FormatarChaveAcesso(canc.infCFe.ID),
                                  QStringLiteral("10/05/2024 - 09:10:00")})
        EXPECT_TRUE(t.contains(trecho)) << trecho.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Dinheiro")));
    // The first halves of the two keys are equal (same state, month, issuer and SAT): the
    // reader reports a code found twice on a page once.
    ASSERT_EQ(venda.infCFe.ID.left(22), canc.infCFe.ID.left(22));
    EXPECT_EQ(emOrdem(codigosDoPdf(arquivo)),
              emOrdem({QStringLiteral("CODE-128:") + venda.infCFe.ID.left(22), QStringLiteral("CODE-128:") + venda.infCFe.ID.mid(22),
                       QStringLiteral("CODE-128:") + canc.infCFe.ID.mid(22),
                       QStringLiteral("QR-Code:") + TVORaSATExtratoClass::ConteudoQRCode(venda),
                       QStringLiteral("QR-Code:") + TVORaSATExtratoClass::ConteudoQRCode(canc)}));

    // A test-environment cancellation prints 000000 and the test band.
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    const QString teste = juntos(extrato.GerarCancelamento(venda, canc));
    EXPECT_TRUE(teste.contains(QStringLiteral("EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT")));
    EXPECT_TRUE(teste.contains(QStringLiteral("= T E S T E =")));
}

TEST_F(ExtratoA4, StreamSempreRecebePdf)
{
    QTemporaryDir vazia;
    extrato.setPathPDF(vazia.path());
    extrato.Filtro = TVORaSATExtratoFiltro::fiHTML;
    QBuffer destino;
    destino.open(QIODevice::ReadWrite);
    destino.write("lixo anterior");
    extrato.ImprimirExtratoResumido(&destino, &venda);
    EXPECT_TRUE(destino.data().startsWith("%PDF"));
    EXPECT_EQ(extrato.Filtro, TVORaSATExtratoFiltro::fiHTML);
    EXPECT_EQ(extrato.Stream(), nullptr);
    EXPECT_TRUE(extrato.ArquivoPDF().isEmpty());
    EXPECT_TRUE(QDir(vazia.path()).entryList(QDir::Files).isEmpty());

    const QString arquivo = pasta.tmp.filePath(QStringLiteral("stream.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    extrato.ImprimirExtratoCancelamento(&f, &venda, &canc);
    f.close();
    EXPECT_TRUE(textoDoPdf(arquivo).contains(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO")));

    EXPECT_THROW(extrato.ImprimirExtrato(static_cast<QIODevice*>(nullptr), &venda), EVORaSATErro);
    EXPECT_EQ(extrato.Filtro, TVORaSATExtratoFiltro::fiHTML);
}

TEST_F(ExtratoA4, NomeDoArquivoEHtml)
{
    // A name without folder goes to PathPDF, its extension by the filter.
    extrato.Filtro = TVORaSATExtratoFiltro::fiPDF;
    extrato.setNomeDocumento(QStringLiteral("recibo"));
    extrato.ImprimirExtrato(&venda);
    EXPECT_EQ(extrato.ArquivoPDF(), pasta.caminho() + QStringLiteral("/recibo.pdf"));
    EXPECT_TRUE(QFile::exists(extrato.ArquivoPDF()));
    // A name with a folder that does not exist yet: the folder is created.
    extrato.setNomeDocumento(pasta.tmp.filePath(QStringLiteral("sub/pasta/cupom.pdf")));
    extrato.ImprimirExtrato(&venda);
    EXPECT_TRUE(QFile::exists(pasta.tmp.filePath(QStringLiteral("sub/pasta/cupom.pdf"))));

    // HTML: the same pages as pictures.
    extrato.setNomeDocumento(QString());
    extrato.setPathPDF(pasta.tmp.path());
    extrato.Filtro = TVORaSATExtratoFiltro::fiHTML;
    extrato.ImprimirExtrato(&venda);
    EXPECT_TRUE(extrato.ArquivoPDF().endsWith(TVORaSATExtratoFortes::Titulo(QStringLiteral("CFe"), venda.infCFe.ID) + QStringLiteral(".html")));
    QFile html(extrato.ArquivoPDF());
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray h = html.readAll();
    EXPECT_TRUE(h.startsWith("<!DOCTYPE html>"));
    EXPECT_EQ(h.count("<img"), 1);
    EXPECT_TRUE(h.contains("src=\"data:image/png;base64,"));
}

TEST_F(ExtratoA4, ImpressoraRecebeAsPaginas)
{
    QList<relatorio::Documento> impressos;
    extrato.OnImprimirDocumento = [&](const relatorio::Documento& d) { impressos << d; };
    extrato.MostraPreview = false;
    TVORaSAT sat;
    sat.setExtrato(&extrato);
    sat.CFe() = venda;
    sat.ImprimirExtratoResumido();
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].papel.width(), 80.0);
    EXPECT_FALSE(juntos(impressos[0]).contains(QStringLiteral("CAFÉ")));
    EXPECT_TRUE(extrato.ArquivoPDF().isEmpty());
    // The printer's settings: the copies asked for.
    extrato.setNumCopias(3);
    extrato.Impressora = QStringLiteral("Termica");
    EXPECT_EQ(extrato.AjustesImpressao().NumCopias, 3);
    EXPECT_EQ(extrato.AjustesImpressao().Impressora, QStringLiteral("Termica"));
}

TEST_F(ExtratoA4, EmpilhadoComLogoEmAmbienteDeTeste)
{
    // The QR code centred with the message under it, the SAT line above the key, the consumer
    // under the header, the logo above the cliché.
    QImage logo(160, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 80; ++y)
            if ((x / 20 + y / 20) % 2 == 0)
                logo.setPixelColor(x, y, Qt::black);
    extrato.setPictureLogo(logo);
    extrato.ImprimeQRCodeLateral = false;
    extrato.ImprimeLogoLateral = false;
    extrato.Filtro = TVORaSATExtratoFiltro::fiPDF;
    extrato.setNomeDocumento(QStringLiteral("empilhado-teste"));
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    extrato.ImprimirExtrato(&venda);
    const QString arquivo = extrato.ArquivoPDF();
    const QString t = textoDoPdf(arquivo);
    SCOPED_TRACE(t.toStdString());
    // pdftotext joins the spaced letters of the test band.
    for (const QString& trecho : {QStringLiteral("EXTRATO N° 000000 do CUPOM FISCAL ELETRÔNICO - SAT"), QStringLiteral("=TESTE="),
                                  QStringLiteral("CPF/CNPJ Consumidor: 123.456.789-09"), QStringLiteral("SAT N°: 900.004.019"),
                                  QStringLiteral("* Valor Aproximado dos Tributos dos Itens"), QStringLiteral("De olho na nota")})
        EXPECT_TRUE(t.contains(trecho)) << trecho.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("N° Série SAT")));
    EXPECT_EQ(emOrdem(codigosDoPdf(arquivo)),
              emOrdem({QStringLiteral("CODE-128:") + venda.infCFe.ID.left(22), QStringLiteral("CODE-128:") + venda.infCFe.ID.mid(22),
                       QStringLiteral("QR-Code:") + TVORaSATExtratoClass::ConteudoQRCode(venda)}));
}

#include "report/ui/visualizacao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

TEST_F(ExtratoA4, ImprimirMostraAVisualizacao)
{
    // Printing with the preview on opens the report layer's preview on the roll-width page; Esc
    // leaves it.
    int paginas = 0;
    QString titulo;
    QTimer::singleShot(0, [&] {
        auto* j = qobject_cast<relatorio::JanelaVisualizacao*>(QApplication::activeModalWidget());
        if (!j)
            return;
        j->resize(1024, 768);
        QApplication::processEvents();
        paginas = j->paginas();
        titulo = j->documento().titulo;
        // QUOREL_CAPTURA_TELA names a folder where the window is saved as a picture.
        if (qEnvironmentVariableIsSet("QUOREL_CAPTURA_TELA"))
            j->grab().save(qEnvironmentVariable("QUOREL_CAPTURA_TELA") + QStringLiteral("/extrato_cfe_visualizacao.png"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(j, &esc);
    });
    extrato.ImprimirExtrato(&venda);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(titulo, TVORaSATExtratoFortes::Titulo(QStringLiteral("CFe"), venda.infCFe.ID));
}
