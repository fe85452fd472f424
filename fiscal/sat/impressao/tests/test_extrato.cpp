// The receipt base: its defaults, the choice of documents, the two-way link with the SAT
// component, the QR code's content and the texts both layouts print alike.
#include "dados_extrato.h"

#include "fiscal/sat/impressao/extrato_escpos.h"
#include "fiscal/sat/impressao/extrato_fortes.h"
#include "fiscal/sat/sat.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;

TEST(ExtratoBase, PadroesDasTresClasses)
{
    TVORaSATExtratoESCPOS e;
    EXPECT_TRUE(e.ImprimeQRCode);
    EXPECT_TRUE(e.ImprimeMsgOlhoNoImposto);
    EXPECT_TRUE(e.ImprimeCPFNaoInformado);
    EXPECT_TRUE(e.PictureLogo().isNull());
    EXPECT_EQ(e.Filtro, TVORaSATExtratoFiltro::fiNenhum);
    EXPECT_EQ(e.MsgAppQRCode, QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na "
                                             "AppStore (Apple) e PlayStore (Android)"));
    EXPECT_TRUE(e.ImprimeEmUmaLinha);
    EXPECT_TRUE(e.ImprimeDescAcrescItem);
    EXPECT_FALSE(e.ImprimeCodigoEan);
    EXPECT_TRUE(e.ImprimeQRCodeLateral);
    EXPECT_TRUE(e.ImprimeLogoLateral);
    EXPECT_TRUE(e.FormularioContinuo);
    EXPECT_EQ(e.LayOut(), TVORaSATExtratoLayOut::lCompleto);
    EXPECT_EQ(e.ImprimeChaveEmUmaLinha, TAutoSimNao::rAuto);
    EXPECT_EQ(e.PosPrinter(), nullptr);
    // The document-printer base keeps its own margins for the receipt printer.
    EXPECT_EQ(e.MargemInferior, 8.0);

    TVORaSATExtratoFortes f;
    EXPECT_EQ(f.LarguraBobina, 302);
    EXPECT_EQ(f.EspacoFinal, 0);
    EXPECT_EQ(f.LogoWidth, 77);
    EXPECT_EQ(f.LogoHeigth, 50);
    EXPECT_FALSE(f.LogoStretch);
    EXPECT_TRUE(f.LogoAutoSize);
    EXPECT_TRUE(f.LogoCenter);
    EXPECT_TRUE(f.LogoVisible);
    EXPECT_EQ(f.MargemInferior, 4.0);
    EXPECT_EQ(f.MargemSuperior, 2.0);
    EXPECT_EQ(f.MargemEsquerda, 2.0);
    EXPECT_EQ(f.MargemDireita, 2.0);
    EXPECT_EQ(f.LarguraPapel(), 80.0);

    // The logo picture is a copy of what was given.
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    f.setPictureLogo(logo);
    logo.fill(Qt::blue);
    EXPECT_EQ(f.PictureLogo().pixelColor(0, 0), QColor(Qt::red));
}

TEST(ExtratoBase, ConteudoDoQRCodeEmQualquerLocalidade)
{
    const QDateTime emissao(QDate(2024, 5, 10), QTime(14, 5, 9));
    const QString chave = chaveCFe(12, 654321);
    const struct {
        Currency total;
        QString consumidor;
        QString esperado;
    } casos[] = {
        {moeda("10.5"), QString(), chave + QStringLiteral("|20240510140509|10.50||ASSIN")},
        {Currency(), QStringLiteral("   "), chave + QStringLiteral("|20240510140509|0.00||ASSIN")},
        {moeda("1234567.895"), QStringLiteral(" 12345678909 "), chave + QStringLiteral("|20240510140509|1234567.90|12345678909|ASSIN")},
    };
    const QLocale antes;
    for (const QLocale& local : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::German, QLocale::Germany),
                                 QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(local);
        for (const auto& c : casos)
            EXPECT_EQ(TVORaSATExtratoClass::CalcularConteudoQRCode(chave, emissao, c.total, c.consumidor, QStringLiteral("ASSIN")),
                      c.esperado)
                << local.name();
        EXPECT_EQ(TVORaSATExtratoClass::FormatarDataHoraEmissao(QDate(2024, 5, 10), QTime(9, 1, 2)),
                  QStringLiteral("10/05/2024 - 09:01:02"));
        EXPECT_EQ(TVORaSATExtratoClass::FormatarSerieSAT(900004019), QStringLiteral("900.004.019"));
    }
    QLocale::setDefault(antes);

    // The layouts take the sale's own values, and the cancellation's for a cancellation.
    const cfe::TCFe simples = cfeSimples();
    EXPECT_EQ(TVORaSATExtratoClass::ConteudoQRCode(simples),
              chave + QStringLiteral("|20240510140509|10.50||") + assinaturaQRCode('s'));
    const cfe::TCFe venda = cfeVenda();
    const cfe::TCFeCanc canc = cfeCancelamento(venda);
    EXPECT_EQ(TVORaSATExtratoClass::ConteudoQRCode(canc),
              canc.infCFe.ID + QStringLiteral("|20240510091000|92.92|12345678909|") + assinaturaQRCode('c'));
}

TEST(ExtratoBase, TextosComunsAosDoisLeiautes)
{
    EXPECT_EQ(TVORaSATExtratoClass::FormatarSerieSAT(4019), QStringLiteral("000.004.019"));
    // No date prints the platform's day 0, as the device's empty fields read.
    EXPECT_EQ(TVORaSATExtratoClass::FormatarDataHoraEmissao(QDate(), QTime()), QStringLiteral("30/12/1899 - 00:00:00"));
    EXPECT_EQ(TVORaSATExtratoClass::Chave(QStringLiteral("CFe") + chaveCFe(1, 2)), chaveCFe(1, 2));
    EXPECT_EQ(TVORaSATExtratoClass::NumeroExtrato(true, 1234), QStringLiteral("000000"));
    EXPECT_EQ(TVORaSATExtratoClass::NumeroExtrato(false, 1234), QStringLiteral("001234"));
    EXPECT_EQ(TVORaSATExtratoClass::TextoQuantidade(moeda("2"), QStringLiteral(",0.00")), QStringLiteral("2"));
    EXPECT_EQ(TVORaSATExtratoClass::TextoQuantidade(moeda("1234.5"), QStringLiteral(",0.000")), QStringLiteral("1.234,500"));

    // Notes to the tax authority: the Simples Nacional note first, then each observation once,
    // whichever of the two lists (layout 0.07 or 0.08) holds it.
    cfe::TCFe c = cfeVenda();
    cfe::TobsFiscoCollectionItem& antiga = c.InfAdic.obsFisco.New();
    antiga = c.obsFisco[0];
    cfe::TobsFiscoCollectionItem& so007 = c.InfAdic.obsFisco.New();
    so007.xCampo = QStringLiteral("Lei");
    so007.xTexto = QStringLiteral("8.137/90");
    EXPECT_EQ(TVORaSATExtratoClass::ObservacoesFisco(c),
              QStringList({QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional"),
                           QStringLiteral("xCampo1-Texto ao fisco"), QStringLiteral("Lei-8.137/90")}));
    c.Emit.cRegTrib = TpcnRegTrib::RTRegimeNormal;
    c.obsFisco.Clear();
    c.InfAdic.obsFisco.Clear();
    EXPECT_TRUE(TVORaSATExtratoClass::ObservacoesFisco(c).isEmpty());
}

TEST(ExtratoBase, PastaDoPDFComSeparador)
{
    TVORaSATExtratoFortes f;
    f.setPathPDF(QStringLiteral("D:\\Docs"));
    EXPECT_EQ(f.PathPDF(), QStringLiteral("D:/Docs/"));
    f.UsaSeparadorPathPDF = true;
    EXPECT_EQ(f.PathPDF(), QStringLiteral("D:/Docs/SAT/"));
    EXPECT_EQ(f.GetSeparadorPathPDF(QStringLiteral("/tmp/x/")), QStringLiteral("/tmp/x/SAT"));
}

TEST(ExtratoBase, EscolhaDosDocumentos)
{
    TVORaSATExtratoClass e;
    cfe::TCFe venda = cfeVenda();
    cfe::TCFeCanc canc = cfeCancelamento(venda);
    // Without documents and without a SAT component.
    for (const auto& chamada : std::initializer_list<std::function<void()>> {
             [&] { e.ImprimirExtrato(nullptr); }, [&] { e.ImprimirExtratoResumido(nullptr); },
             [&] { e.ImprimirExtratoCancelamento(nullptr, nullptr); }, [&] { e.ImprimirExtratoCancelamento(&venda, nullptr); }}) {
        try {
            chamada();
            ADD_FAILURE() << "sem componente";
        } catch (const EVORaSATErro&) {
            ADD_FAILURE() << "deve ser uma exceção comum";
        } catch (const Erro& erro) {
            EXPECT_EQ(erro.mensagem(), QStringLiteral("Componente VORaSAT não atribuído"));
        }
    }
    // Documents given are kept, with the layout of the call.
    e.ImprimirExtratoResumido(&venda);
    EXPECT_EQ(e.CFe(), &venda);
    EXPECT_EQ(e.LayOut(), TVORaSATExtratoLayOut::lResumido);
    e.ImprimirExtratoCancelamento(&venda, &canc);
    EXPECT_EQ(e.CFeCanc(), &canc);
    EXPECT_EQ(e.LayOut(), TVORaSATExtratoLayOut::lCancelamento);

    // None given: the linked component's.
    TVORaSAT sat;
    e.setVORaSAT(&sat);
    e.ImprimirExtratoCancelamento(nullptr, nullptr);
    EXPECT_EQ(e.CFe(), &sat.CFe());
    EXPECT_EQ(e.CFeCanc(), &sat.CFeCanc());
    e.ImprimirExtrato(nullptr);
    EXPECT_EQ(e.CFe(), &sat.CFe());
    EXPECT_EQ(e.LayOut(), TVORaSATExtratoLayOut::lCompleto);

    // A stream is the target of its own call only.
    QBuffer destino;
    e.ImprimirExtrato(&destino, &venda);
    EXPECT_EQ(e.Stream(), &destino);
    EXPECT_EQ(e.LayOut(), TVORaSATExtratoLayOut::lCompleto);
    e.ImprimirExtratoResumido(&venda);
    EXPECT_EQ(e.Stream(), nullptr);
}

namespace {

// A receipt that records what the component asks of it.
struct ExtratoAnotado : TVORaSATExtratoClass {
    QStringList chamadas;
    void ImprimirExtrato(cfe::TCFe* c) override
    {
        TVORaSATExtratoClass::ImprimirExtrato(c);
        chamadas << QStringLiteral("completo ") + CFe()->infCFe.ID;
    }
    void ImprimirExtratoResumido(cfe::TCFe* c) override
    {
        TVORaSATExtratoClass::ImprimirExtratoResumido(c);
        chamadas << QStringLiteral("resumido ") + CFe()->infCFe.ID;
    }
    void ImprimirExtratoCancelamento(cfe::TCFe* c, cfe::TCFeCanc* k) override
    {
        TVORaSATExtratoClass::ImprimirExtratoCancelamento(c, k);
        chamadas << QStringLiteral("cancelamento ") + CFeCanc()->infCFe.ID;
    }
};

} // namespace

TEST(ExtratoBase, LigacaoNosDoisSentidos)
{
    auto sat = std::make_unique<TVORaSAT>();
    ExtratoAnotado e;
    e.setVORaSAT(sat.get());
    EXPECT_EQ(sat->Extrato(), &e);
    // The same component again changes nothing.
    e.setVORaSAT(sat.get());
    EXPECT_EQ(sat->Extrato(), &e);

    // The component prints through the receipt linked to it.
    sat->CFe() = cfeVenda();
    sat->CFeCanc() = cfeCancelamento(sat->CFe());
    sat->ImprimirExtrato();
    sat->ImprimirExtratoResumido();
    sat->ImprimirExtratoCancelamento();
    EXPECT_EQ(e.chamadas, QStringList({QStringLiteral("completo ") + sat->CFe().infCFe.ID, QStringLiteral("resumido ") + sat->CFe().infCFe.ID, QStringLiteral("cancelamento ") + sat->CFeCanc().infCFe.ID}));

    // Another component takes the receipt from the first.
    TVORaSAT outro;
    e.setVORaSAT(&outro);
    EXPECT_EQ(sat->Extrato(), nullptr);
    EXPECT_EQ(outro.Extrato(), &e);
    // Linked from the component's side, the receipt follows.
    sat->setExtrato(&e);
    EXPECT_EQ(e.VORaSAT(), sat.get());
    EXPECT_EQ(outro.Extrato(), nullptr);
    // None: the component is left without a receipt.
    e.setVORaSAT(nullptr);
    EXPECT_EQ(sat->Extrato(), nullptr);
    EXPECT_THROW(sat->ImprimirExtrato(), EVORaSATErro);

    // Whichever goes away first clears the other's link.
    e.setVORaSAT(sat.get());
    sat.reset();
    EXPECT_EQ(e.VORaSAT(), nullptr);
    {
        ExtratoAnotado curto;
        curto.setVORaSAT(&outro);
    }
    EXPECT_EQ(outro.Extrato(), nullptr);
}
