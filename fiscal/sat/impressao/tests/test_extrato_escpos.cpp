// The CF-e receipt on receipt printers: the tag text of each block for the cases that decide
// it, whole receipts against reference files, and end to end through the receipt printer of a
// chosen model to bytes, read back by the virtual receipt printer and the bar-code reader.
#include "dados_extrato.h"

#include "devices/printer/posprinter.h"
#include "devices/tests/test_posprinter_util.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/sat/impressao/extrato_escpos.h"
#include "fiscal/sat/sat.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/referencias.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A receipt printer of a model and width whose every send is captured, in code page 850.
struct Impressora : PrinterCaptura {
    TVORaPosPrinter& pos = p;
    int envios = 0;
    explicit Impressora(TVORaPosPrinterModelo modelo = TVORaPosPrinterModelo::ppEscPosEpson, int colunas = 48)
        : PrinterCaptura(modelo)
    {
        p.ColunasFonteNormal = colunas;
        p.PaginaDeCodigo = TVORaPosPaginaCodigo::pc850;
        p.OnEnviarStringDevice = [this](const QByteArray& b, bool& tratado) {
            enviado += b;
            ++envios;
            tratado = true;
        };
    }
};

struct Extrato : ::testing::Test {
    Impressora imp;
    TVORaSATExtratoESCPOS extrato;
    cfe::TCFe venda = cfeVenda();
    cfe::TCFeCanc canc = cfeCancelamento(venda);

    void SetUp() override
    {
        extrato.setPosPrinter(&imp.pos);
        extrato.Sistema = QStringLiteral("Quorel - Sistema de Gestão");
        extrato.Site = QStringLiteral("www.quorel.com.br");
        extrato.ImprimeCodigoEan = false;
    }
    void empilhado()
    {
        extrato.ImprimeQRCodeLateral = false;
        extrato.ImprimeLogoLateral = false;
    }
    // The buffer a block leaves, one entry per Add (the documents of the print set first).
    QStringList bloco(const std::function<void()>& gerar, bool cancelamento = false)
    {
        if (cancelamento)
            extrato.MontarCancelamento(venda, canc);
        else
            extrato.MontarExtrato(venda, false);
        TVORaPosBuffer& buffer = extrato.PosPrinter()->Buffer();
        buffer.Clear();
        gerar();
        QStringList r = buffer.Linhas();
        buffer.Clear();
        return r;
    }
    QString receita(bool resumido = false)
    {
        extrato.MontarExtrato(venda, resumido);
        const QString r = textoDoBuffer(extrato.PosPrinter()->Buffer().Linhas());
        extrato.PosPrinter()->Buffer().Clear();
        return r;
    }
    QString receitaCancelamento()
    {
        extrato.MontarCancelamento(venda, canc);
        const QString r = textoDoBuffer(extrato.PosPrinter()->Buffer().Linhas());
        extrato.PosPrinter()->Buffer().Clear();
        return r;
    }
};

QString regiao(int esquerda, int altura, int largura)
{
    return QStringLiteral("<mp_direcao>0</mp_direcao><mp_esquerda>%1</mp_esquerda><mp_topo>0</mp_topo>"
                          "<mp_altura>%2</mp_altura><mp_largura>%3</mp_largura><mp_espaco>0</mp_espaco>"
                          "</mp_configurar>")
        .arg(esquerda)
        .arg(altura)
        .arg(largura);
}

} // namespace

// ---- header -----------------------------------------------------------------------------------

TEST_F(Extrato, CabecalhoEmpilhadoComConsumidor)
{
    empilhado();
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(false); }),
              QStringList({QStringLiteral("</zera></ce></logo>"), QStringLiteral("<n>MERCADO BOM PREÇO</n>"),
                           QStringLiteral("<c>MERCADO BOM PREÇO LTDA"),
                           QStringLiteral("RUA DAS FLORES, 7 LOJA 2 CENTRO SÃO PAULO-SP 01001-000"),
                           QStringLiteral("</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111 IM:123456"),
                           QStringLiteral("</ce><c><n>EXTRATO No. <e>001234</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"),
                           QStringLiteral("</ae><c></linha_simples>"),
                           QStringLiteral("CPF/CNPJ do Consumidor: 123.456.789-09"),
                           QStringLiteral("Razão Social/Nome: JOSÉ DA SILVA"), QStringLiteral("</linha_simples>")}));

    // IM "0" prints no IM; without a trade name its tag pair is still printed.
    venda.Emit.IM = QStringLiteral("0");
    venda.Emit.xFant.clear();
    const QStringList s = bloco([&] { extrato.GerarCabecalho(false); });
    EXPECT_EQ(s[1], QStringLiteral("<n></n>"));
    EXPECT_EQ(s[4], QStringLiteral("</ce><c>CNPJ:11.222.333/0001-81 IE:111111111111"));
}

TEST_F(Extrato, ConsumidorNaoIdentificadoOuAusente)
{
    empilhado();
    venda.Dest = cfe::TDest();
    const QStringList s = bloco([&] { extrato.GerarCabecalho(false); });
    EXPECT_EQ(s.mid(6), QStringList({QStringLiteral("</ae><c></linha_simples>"), QStringLiteral("CPF/CNPJ do Consumidor: CONSUMIDOR NÃO IDENTIFICADO"), QStringLiteral("</linha_simples>")}));
    // Switched off, without document or name: no consumer block and no closing rule.
    extrato.ImprimeCPFNaoInformado = false;
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(false); }).size(), 6);
    // A name alone prints, with its rule; a CNPJ takes its own mask.
    venda.Dest.xNome = QStringLiteral("EMPRESA X");
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(false); }).mid(6),
              QStringList({QStringLiteral("Razão Social/Nome: EMPRESA X"), QStringLiteral("</linha_simples>")}));
    venda.Dest.CNPJCPF = QStringLiteral("04252011000110");
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(false); })[7], QStringLiteral("CPF/CNPJ do Consumidor: 04.252.011/0001-10"));
}

TEST_F(Extrato, CabecalhoComLogoAoLado)
{
    ASSERT_TRUE(extrato.SuportaLogoLateral());
    const QStringList b = bloco([&] { extrato.GerarCabecalho(false); });
    // Half the condensed columns less two (30): trade name, legal name and address wrapped, the
    // trade name in bold; at least 230 dots high.
    // Every occurrence of the trade name is bold, the one inside the legal name too.
    const QString texto = QStringLiteral("<n>MERCADO BOM PREÇO</n>") + CRLF + QStringLiteral("<n>MERCADO BOM PREÇO</n> LTDA") + CRLF
        + QStringLiteral("RUA DAS FLORES, 7 LOJA 2 ") + CRLF + QStringLiteral("CENTRO SÃO PAULO-SP 01001-000");
    ASSERT_GE(b.size(), 2);
    EXPECT_EQ(b[0], QStringLiteral("</zera><mp>") + regiao(0, 248, 290) + QStringLiteral("</logo>"));
    EXPECT_EQ(b[1], regiao(290, 248, 325) + QStringLiteral("</ae><c>") + texto + QStringLiteral("</mp>"));
    // Side by side the consumer goes beside the QR code, not under the header.
    EXPECT_FALSE(b.join(QString()).contains(QStringLiteral("CPF/CNPJ do Consumidor")));

    // A printer told to ignore the logo, or one without page mode, stacks the header.
    imp.pos.ConfigLogo.IgnorarLogo = true;
    EXPECT_FALSE(extrato.SuportaLogoLateral());
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(false); })[0], QStringLiteral("</zera></ce></logo>"));
    Impressora daruma(TVORaPosPrinterModelo::ppEscDaruma, 48);
    extrato.setPosPrinter(&daruma.pos);
    EXPECT_FALSE(extrato.SuportaLogoLateral());
    EXPECT_FALSE(extrato.SuportaQRCodeLateral());
}

TEST_F(Extrato, AmbienteDeTesteECancelamento)
{
    empilhado();
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    const QStringList b = bloco([&] { extrato.GerarCabecalho(true); }, true);
    const QString setas(48, QLatin1Char('>'));
    EXPECT_EQ(b.mid(5), QStringList({QStringLiteral("</ce><c><n>EXTRATO No. <e>000000</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"), QStringLiteral("</ce></fn><n>CANCELAMENTO</n>"), QStringLiteral("<c><n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>"), QStringLiteral("</ce></fn>"), QStringLiteral(" = T E S T E ="), QStringLiteral(" "), setas, setas, setas, QStringLiteral(" "), QStringLiteral("</ae><c></linha_simples>"), QStringLiteral("CPF/CNPJ do Consumidor: 123.456.789-09"), QStringLiteral("Razão Social/Nome: JOSÉ DA SILVA")}));
    // In production the cancellation prints its own number.
    venda.ide.tpAmb = TpcnTipoAmbiente::taProducao;
    EXPECT_EQ(bloco([&] { extrato.GerarCabecalho(true); }, true)[5],
              QStringLiteral("</ce><c><n>EXTRATO No. <e>001235</e> do CUPOM FISCAL ELETRÔNICO - SAT</n>"));
}

// ---- items ------------------------------------------------------------------------------------

TEST_F(Extrato, ItensEmUmaLinhaComAjustesECombustivel)
{
    const QStringList b = bloco([&] { extrato.GerarItens(); });
    ASSERT_EQ(b.size(), 8);
    EXPECT_EQ(b[0], QStringLiteral("</ae><c>#   COD   DESC   QTD   UN   VL UN R$   (VL TR R$)*    VL ITEM R$"));
    EXPECT_EQ(b[1], QStringLiteral("</linha_simples>"));
    // The description takes the room the rest of the line leaves.
    EXPECT_EQ(b[2], QStringLiteral("</ae><c>001 001 CAFÉ TORRADO 500G              2 UN X 12,90 (3,10) 25,80"));
    EXPECT_EQ(b[3], QStringLiteral("</ae><c>desconto sobre item                                        -0,80"));
    EXPECT_EQ(b[4], QStringLiteral(" "));
    // A fuel's unit value has three decimals whatever the masks say.
    EXPECT_EQ(b[5], QStringLiteral("</ae><c>002 002 GASOLINA COMUM             10,53 L X 5,879 (15,00) 61,92"));
    EXPECT_EQ(b[6], QStringLiteral("</ae><c>003 003 PÃO FRANCÊS                         0,35 KG X 15,99 5,60"));
    // The last item gets no gap after its adjustments.
    EXPECT_EQ(b[7], QStringLiteral("</ae><c>acréscimo sobre item                                       +0,40"));
    for (int i : {2, 5, 6})
        EXPECT_EQ(b[i].size() - 8, 64) << b[i];

    // Codes by EAN; a code so long that it leaves no room drops the description.
    extrato.ImprimeCodigoEan = true;
    extrato.ImprimeDescAcrescItem = false;
    venda.Det[1].Prod.cProd = QString(60, QLatin1Char('9'));
    const QStringList e = bloco([&] { extrato.GerarItens(); });
    ASSERT_EQ(e.size(), 5);
    EXPECT_TRUE(e[2].startsWith(QStringLiteral("</ae><c>001 7891000315507 CAFÉ TORRADO")));
    EXPECT_EQ(e[3], QStringLiteral("</ae><c>002 ") + QString(60, QLatin1Char('9')) + QStringLiteral("  10,53 L X 5,879 (15,00) 61,92"));
}

TEST_F(Extrato, ItensEmDuasLinhasRateiosEISSQN)
{
    extrato.ImprimeEmUmaLinha = false;
    venda.Det[0].Prod.vDesc = Currency();
    venda.Det[0].Prod.vRatDesc = moeda("1.25");
    venda.Det[0].Prod.vRatAcr = moeda("0.05");
    venda.Det[1].Imposto.ISSQN.vDeducISSQN = moeda("2");
    venda.Det[1].Imposto.ISSQN.vBC = moeda("59.92");
    venda.Det[2].Prod.vOutro = Currency();
    const QStringList b = bloco([&] { extrato.GerarItens(); });
    ASSERT_EQ(b.size(), 14);
    EXPECT_EQ(b[2], QStringLiteral("</ae><c>001 001 CAFÉ TORRADO 500G"));
    // 48 columns or more: fixed columns, the total against the right edge.
    EXPECT_EQ(b[3], QStringLiteral("</ae><c>2               UN     X 12,90                      (3,10) 25,80"));
    EXPECT_EQ(b[4], QStringLiteral("</ae><c>rateio de desconto sobre subtotal                          -1,25"));
    EXPECT_EQ(b[5], QStringLiteral("</ae><c>rateio de acréscimo sobre subtotal                         +0,05"));
    EXPECT_EQ(b[6], QStringLiteral(" "));
    EXPECT_EQ(b[8], QStringLiteral("</ae><c>10,53           L      X 5,879                     (15,00) 61,92"));
    EXPECT_EQ(b[9], QStringLiteral("</ae><c>dedução para ISSQN                                         -2,00"));
    EXPECT_EQ(b[10], QStringLiteral("</ae><c>base de cálculo ISSQN                                      59,92"));
    EXPECT_EQ(b[11], QStringLiteral(" "));
    EXPECT_EQ(b[13], QStringLiteral("</ae><c>0,35            KG     X 15,99                              5,60"));

    // Under 48 condensed columns the three fields are justified.
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 32);
    extrato.setPosPrinter(&estreita.pos);
    const QStringList e = bloco([&] { extrato.GerarItens(); });
    EXPECT_EQ(e[3], QStringLiteral("</ae><c>2         UN X 12,90          (3,10) 25,80"));
}

// ---- totals, payments, notes -------------------------------------------------------------------

TEST_F(Extrato, TotaisConformeOsAjustes)
{
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(false); }),
              QStringList({QStringLiteral("</ae><c> "),
                           QStringLiteral("Total Bruto de Itens                                       93,32"),
                           QStringLiteral("Total de descontos/acréscimos sobre item                   -0,40"),
                           QStringLiteral("</ae></fn><e>TOTAL R$           92,92</e>")}));
    // Item adjustments of +1,50 net.
    venda.Total.ICMSTot.vDesc = moeda("0.50");
    venda.Total.ICMSTot.vOutro = moeda("2");
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(false); })[2],
              QStringLiteral("Total de descontos/acréscimos sobre item                   +1,50"));
    // Only a subtotal discount: the gross total and the discount, no item-adjustment line.
    venda.Total.ICMSTot.vDesc = Currency();
    venda.Total.ICMSTot.vOutro = Currency();
    venda.Total.DescAcrEntr.vDescSubtot = moeda("3");
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(false); }),
              QStringList({QStringLiteral("</ae><c> "),
                           QStringLiteral("Total Bruto de Itens                                       93,32"),
                           QStringLiteral("Desconto sobre subtotal                                    -3,00"),
                           QStringLiteral("</ae></fn><e>TOTAL R$           92,92</e>")}));
    venda.Total.DescAcrEntr.vDescSubtot = Currency();
    venda.Total.DescAcrEntr.vAcresSubtot = moeda("1");
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(false); })[2],
              QStringLiteral("Acréscimo sobre subtotal                                   +1,00"));
    // No adjustment at all: the total alone.
    venda.Total.DescAcrEntr.vAcresSubtot = Currency();
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(false); }).size(), 2);
    // The cancellation: the sale's total in bold.
    EXPECT_EQ(bloco([&] { extrato.GerarTotais(true); }, true),
              QStringList({QStringLiteral("</ae></fn><n>TOTAL R$</n> 92,92")}));
}

TEST_F(Extrato, PagamentosTrocoObservacoesEEntrega)
{
    EXPECT_EQ(bloco([&] { extrato.GerarPagamentos(); }),
              QStringList({QStringLiteral("</ae></fn> "), QStringLiteral("Dinheiro                                   50,00"),
                           QStringLiteral("Cartão de Crédito                          50,00"),
                           QStringLiteral("Troco R$                                    7,08")}));
    venda.Pagto.vTroco = Currency();
    EXPECT_EQ(bloco([&] { extrato.GerarPagamentos(); }).size(), 3);

    EXPECT_EQ(bloco([&] { extrato.GerarObsFisco(); }),
              QStringList({QStringLiteral("</ae><c> "), QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional"),
                           QStringLiteral("xCampo1-Texto ao fisco")}));
    venda.Emit.cRegTrib = TpcnRegTrib::RTRegimeNormal;
    venda.obsFisco.Clear();
    EXPECT_TRUE(bloco([&] { extrato.GerarObsFisco(); }).isEmpty());

    EXPECT_EQ(bloco([&] { extrato.GerarDadosEntrega(); }),
              QStringList({QStringLiteral("</ae><c> "),
                           QStringLiteral("<n>ENDEREÇO DE ENTREGA:</n> AV PAULISTA , 1000 AP 12 BELA VISTA SÃO ") + CRLF
                               + QStringLiteral("PAULO-SP")}));
    venda.Entrega = cfe::TEntrega();
    venda.Entrega.UF = QStringLiteral("SP");
    EXPECT_TRUE(bloco([&] { extrato.GerarDadosEntrega(); }).isEmpty());
}

TEST_F(Extrato, ObservacoesDoContribuinte)
{
    empilhado();
    const QString tributos = QStringLiteral("<c>Valor aproximado dos tributos deste cupom R$        <n>18,10</n>");
    EXPECT_EQ(bloco([&] { extrato.GerarObsContribuinte(false); }),
              QStringList({QStringLiteral("</ae></fn> "), QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"),
                           QStringLiteral("<c>Pedido 123") + CRLF + QStringLiteral("Volte sempre"),
                           QStringLiteral("<c>*Valor aproximado dos tributos do item"), tributos,
                           QStringLiteral("(conforme Lei Fed. 12.741/2012)")}));
    // The summary, and the side-by-side layout, leave the item note out.
    EXPECT_FALSE(bloco([&] { extrato.GerarObsContribuinte(true); }).contains(QStringLiteral("<c>*Valor aproximado dos tributos do item")));
    extrato.ImprimeQRCodeLateral = true;
    EXPECT_EQ(bloco([&] { extrato.GerarObsContribuinte(false); }).size(), 5);
    // Nothing to say: no block.
    venda.InfAdic.infCpl = QStringLiteral("  ");
    extrato.ImprimeMsgOlhoNoImposto = false;
    EXPECT_TRUE(bloco([&] { extrato.GerarObsContribuinte(false); }).isEmpty());
}

// ---- footer: key, bar codes, QR code ----------------------------------------------------------

TEST_F(Extrato, RodapeEmpilhado)
{
    empilhado();
    const QString chave = venda.infCFe.ID;
    const QStringList b = bloco([&] { extrato.GerarRodape(false); });
    EXPECT_EQ(b, QStringList({QStringLiteral("</fn></linha_simples>"), QStringLiteral("</ce></fn>SAT No. <n>900.004.019</n>"), QStringLiteral("10/05/2024 - 09:01:02"), QStringLiteral("</ce><c>") + FormatarChaveAcesso(chave), QStringLiteral("<code128c>") + chave + QStringLiteral("</code128c>"), QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>") + TVORaSATExtratoClass::ConteudoQRCode(venda) + QStringLiteral("</qrcode>"), QStringLiteral("</ce><c>Consulte o QR Code pelo aplicativo  \"De olho na nota\", ") + CRLF + QStringLiteral("disponível na AppStore (Apple) e PlayStore (Android)")}));
    // Without the QR code the footer ends with the bar code.
    extrato.ImprimeQRCode = false;
    EXPECT_EQ(bloco([&] { extrato.GerarRodape(false); }).size(), 5);
}

TEST_F(Extrato, ChaveEmUmaOuDuasLinhasDeBarras)
{
    empilhado();
    const QString chave = venda.infCFe.ID;
    const QString c1 = QStringLiteral("<code128c>") + chave + QStringLiteral("</code128c>");
    const QStringList c2 = {QStringLiteral("<code128c>") + chave.left(22) + QStringLiteral("</code128c>"),
                            QStringLiteral("<code128c>") + chave.mid(22) + QStringLiteral("</code128c>")};
    auto barras = [](const QStringList& l) {
        QStringList r;
        for (const QString& s : l)
            if (s.startsWith(QStringLiteral("<code128")))
                r << s;
        return r;
    };
    // 48 columns: room for the whole key.
    EXPECT_EQ(barras(bloco([&] { extrato.GerarRodape(false); })), QStringList {c1});
    extrato.ImprimeChaveEmUmaLinha = TAutoSimNao::rNao;
    EXPECT_EQ(barras(bloco([&] { extrato.GerarRodape(false); })), c2);

    // 42 columns: the sale's key in two lines, the cancellation's in one.
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    extrato.setPosPrinter(&estreita.pos);
    extrato.ImprimeChaveEmUmaLinha = TAutoSimNao::rAuto;
    EXPECT_EQ(barras(bloco([&] { extrato.GerarRodape(false); })), c2);
    const QString cc = canc.infCFe.ID;
    EXPECT_EQ(barras(bloco([&] { extrato.GerarDadosCancelamento(); }, true)),
              QStringList {QStringLiteral("<code128c>") + cc + QStringLiteral("</code128c>")});
    extrato.ImprimeChaveEmUmaLinha = TAutoSimNao::rSim;
    EXPECT_EQ(barras(bloco([&] { extrato.GerarRodape(false); })), QStringList {c1});

    // A printer without Code 128 C: plain Code 128 in two lines of 22 digits.
    Impressora diebold(TVORaPosPrinterModelo::ppEscDiebold, 48);
    extrato.setPosPrinter(&diebold.pos);
    extrato.ImprimeChaveEmUmaLinha = TAutoSimNao::rAuto;
    EXPECT_EQ(barras(bloco([&] { extrato.GerarRodape(false); })),
              QStringList({QStringLiteral("<code128>") + chave.left(22) + QStringLiteral("</code128>"),
                           QStringLiteral("<code128>") + chave.mid(22) + QStringLiteral("</code128>")}));

    // 32 columns (42 condensed): the grouped key is too wide and prints as digits in two halves.
    Impressora pequena(TVORaPosPrinterModelo::ppEscPosEpson, 32);
    extrato.setPosPrinter(&pequena.pos);
    const QStringList p = bloco([&] { extrato.GerarRodape(false); });
    EXPECT_EQ(p.mid(3, 2), QStringList({chave.left(22), chave.mid(22)}));
}

TEST_F(Extrato, QRCodeAoLadoEmModoPagina)
{
    ASSERT_TRUE(extrato.SuportaQRCodeLateral());
    const QString q = TVORaSATExtratoClass::ConteudoQRCode(venda);
    const QStringList b = bloco([&] { extrato.GerarRodape(false); });
    ASSERT_EQ(b.size(), 5);
    EXPECT_EQ(b[0], QStringLiteral(" "));
    // The QR code (422 characters: 632 dots high) sits centred in its region of 290 dots, the
    // texts in the region beside it, wrapped to 30 columns; the twelve lines of text (744
    // dots) make both regions taller than the code.
    ASSERT_EQ(q.size(), 422);
    ASSERT_EQ(TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(q), 632);
    EXPECT_EQ(b[3], QStringLiteral("<mp>") + regiao(0, 744, 290) + QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>") + q + QStringLiteral("</qrcode>"));
    const QStringList lado = {QStringLiteral("<n>Consumidor:</n> 123.456.789-09 - "), QStringLiteral("JOSÉ DA SILVA"),
                              QStringLiteral("<n>No.Série do SAT:</n>900.004.019"), QStringLiteral("10/05/2024 - 09:01:02"),
                              QString(), QStringLiteral("Consulte o QR Code pelo "), QStringLiteral("aplicativo  \"De olho na nota\", "),
                              QStringLiteral("disponível na AppStore (Apple) "), QStringLiteral("e PlayStore (Android)"), QString(),
                              QStringLiteral("*Valor aproximado dos tributos "), QStringLiteral("do item")};
    EXPECT_EQ(b[4], regiao(290, 744, 325) + QStringLiteral("</ce><c>") + lado.join(CRLF) + CRLF + QStringLiteral("</mp>"));

    // No consumer: "NÃO IDENTIFICADO", or no consumer line at all when switched off.
    venda.Dest = cfe::TDest();
    EXPECT_TRUE(bloco([&] { extrato.GerarRodape(false); })[4].contains(QStringLiteral("<n>Consumidor:</n> NÃO IDENTIFICADO")));
    extrato.ImprimeCPFNaoInformado = false;
    EXPECT_FALSE(bloco([&] { extrato.GerarRodape(false); })[4].contains(QStringLiteral("Consumidor:")));

    // A QR content of 600 characters cannot go side by side: nothing is left in the buffer.
    venda.ide.assinaturaQRCODE = QString(600, QLatin1Char('A'));
    try {
        extrato.MontarExtrato(venda, false);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("QRCode muito grande"));
    }
    EXPECT_TRUE(imp.pos.Buffer().isEmpty());
}

TEST_F(Extrato, FechamentoCreditoECorte)
{
    EXPECT_EQ(bloco([&] { extrato.GerarFechamento(); }),
              QStringList({QStringLiteral("</linha_simples>"),
                           QStringLiteral("</ce><c>Quorel - Sistema de Gestão - www.quorel.com.br"), QStringLiteral("</corte>"),
                           QStringLiteral("</reset>")}));
    extrato.Sistema = QStringLiteral("   ");
    extrato.Site.clear();
    imp.pos.CortaPapel = false;
    EXPECT_EQ(bloco([&] { extrato.GerarFechamento(); }),
              QStringList({QStringLiteral("</pular_linhas>"), QStringLiteral("</reset>")}));
}

// ---- whole receipts ---------------------------------------------------------------------------

TEST_F(Extrato, ReceitasInteirasContraAsReferencias)
{
    EXPECT_EQ(referencia(QStringLiteral("venda_lateral_48.txt"), receita()), QString());
    empilhado();
    EXPECT_EQ(referencia(QStringLiteral("venda_empilhada_48.txt"), receita()), QString());

    // The summary: no item lines and no item-tax note, the rest as the full receipt.
    const QString resumido = receita(true);
    EXPECT_EQ(referencia(QStringLiteral("venda_resumida_48.txt"), resumido), QString());
    EXPECT_FALSE(resumido.contains(QStringLiteral("CAFÉ")));
    EXPECT_FALSE(resumido.contains(QStringLiteral("*Valor aproximado dos tributos do item")));
    EXPECT_TRUE(resumido.contains(QStringLiteral("Cartão de Crédito")));

    // The cancellation: the sale's total in bold and no payment block; two keys and QR codes.
    extrato.ImprimeQRCodeLateral = true;
    extrato.ImprimeLogoLateral = true;
    const QString lateral = receitaCancelamento();
    EXPECT_EQ(referencia(QStringLiteral("cancelamento_lateral_48.txt"), lateral), QString());
    EXPECT_FALSE(lateral.contains(QStringLiteral("Dinheiro")));
    EXPECT_EQ(lateral.count(QStringLiteral("<qrcode>")), 2);

    // A test-environment cancellation on a 42-column printer, one-line items off.
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    extrato.setPosPrinter(&estreita.pos);
    empilhado();
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    EXPECT_EQ(referencia(QStringLiteral("cancelamento_teste_42.txt"), receitaCancelamento()), QString());
}

TEST_F(Extrato, TextoParaOMFe)
{
    extrato.ImprimeQRCode = true;
    const QString texto = extrato.GerarImpressaoFiscalMFe(&venda);
    EXPECT_EQ(referencia(QStringLiteral("mfe.txt"), QString(texto).replace(CRLF, QStringLiteral("\n"))), QString());
    EXPECT_FALSE(texto.contains(QLatin1Char('<')));
    EXPECT_FALSE(texto.contains(QStringLiteral("qrcode")));
    // No page-mode region numbers left over from the logo beside the header.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("\r\nMERCADO BOM PREÇO\r\n")));
    EXPECT_TRUE(extrato.ImprimeLogoLateral);
    // Without the QR code the consumer prints under the header, as in the stacked receipt.
    EXPECT_TRUE(texto.contains(QStringLiteral("CPF/CNPJ do Consumidor: 123.456.789-09")));
    EXPECT_TRUE(extrato.ImprimeQRCode);
    EXPECT_TRUE(imp.pos.Buffer().isEmpty());
    EXPECT_TRUE(imp.enviado.isEmpty());

    // The linked component's CF-e; none loaded, or none at all.
    TVORaSAT sat;
    extrato.setVORaSAT(&sat);
    for (int i = 0; i < 2; ++i) {
        try {
            extrato.GerarImpressaoFiscalMFe(nullptr);
            FAIL();
        } catch (const EVORaSATErro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Nenhum CFe carregado na memória"));
        }
        extrato.setVORaSAT(nullptr);
    }
    sat.CFe() = venda;
    extrato.setVORaSAT(&sat);
    EXPECT_EQ(extrato.GerarImpressaoFiscalMFe(nullptr), texto);
    // A QR signature too long for a printed code does not matter to the text.
    sat.CFe().ide.assinaturaQRCODE = QString(700, QLatin1Char('A'));
    EXPECT_EQ(extrato.GerarImpressaoFiscalMFe(nullptr), texto);
    extrato.setPosPrinter(nullptr);
    try {
        extrato.GerarImpressaoFiscalMFe(nullptr);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente PosPrinter não associado"));
    }
    EXPECT_TRUE(extrato.ImprimeQRCode);
    EXPECT_TRUE(extrato.ImprimeLogoLateral);
}

TEST_F(Extrato, FalhasAntesDeImprimirECopias)
{
    TVORaSATExtratoESCPOS sem;
    try {
        sem.ImprimirExtrato(&venda);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente PosPrinter não associado"));
    }
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    for (const auto& chamada : std::initializer_list<std::function<void()>> {
             [&] { extrato.ImprimirExtrato(&destino, &venda); }, [&] { extrato.ImprimirExtratoResumido(&destino, &venda); },
             [&] { extrato.ImprimirExtratoCancelamento(&destino, &venda, &canc); }}) {
        try {
            chamada();
            ADD_FAILURE();
        } catch (const EVORaSATErro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Este componente de impressão não da suporte a impressão em Stream"));
        }
    }
    EXPECT_TRUE(imp.enviado.isEmpty());
    EXPECT_TRUE(destino.data().isEmpty());

    extrato.setNumCopias(2);
    extrato.ImprimirExtrato(&venda);
    EXPECT_EQ(imp.envios, 2);
    EXPECT_EQ(imp.enviado.left(imp.enviado.size() / 2), imp.enviado.mid(imp.enviado.size() / 2));
    EXPECT_TRUE(imp.pos.Buffer().isEmpty());
}

// ---- end to end: bytes of a printer model, judged by the virtual receipt printer -------------

namespace {

QString todo(const ReciboJulgado& j)
{
    return j.linhas.join(QLatin1Char('\n'));
}

QStringList codigos(const ReciboJulgado& j)
{
    QStringList r = j.codigos.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.sort();
    return r;
}

// With QUOREL_PASTA_PDF set, the virtual printer's picture of the receipt is kept there for a look.
void guardarFigura(const QTemporaryDir& dir, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("QUOREL_PASTA_PDF");
    if (pasta.isEmpty())
        return;
    QDir().mkpath(pasta);
    QFile::remove(pasta + u'/' + nome);
    QFile::copy(dir.filePath(QStringLiteral("recibo.png")), pasta + u'/' + nome);
}

QStringList ordenados(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(Extrato, VendaPeloComponenteLidaPelaImpressoraVirtual)
{
    QTemporaryDir dir;
    empilhado();
    TVORaSAT sat;
    sat.setExtrato(&extrato);
    sat.CFe() = venda;
    sat.ImprimirExtrato();
    const ReciboJulgado j = julgarRecibo(imp.enviado, dir.path(), 48, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    guardarFigura(dir, QStringLiteral("escpos-venda.png"));
    const QString t = todo(j);
    SCOPED_TRACE(t.toStdString());
    for (const QString& linha : {QStringLiteral("MERCADO BOM PREÇO"), QStringLiteral("CNPJ:11.222.333/0001-81 IE:111111111111 IM:123456"),
                                 QStringLiteral("EXTRATO No. {DW:001234} do CUPOM FISCAL ELETRÔNICO - SAT"),
                                 QStringLiteral("CPF/CNPJ do Consumidor: 123.456.789-09"),
                                 QStringLiteral("002 002 GASOLINA COMUM             10,53 L X 5,879 (15,00) 61,92"),
                                 QStringLiteral("{DW:TOTAL R$           92,92}"),
                                 QStringLiteral("Troco R$                                    7,08"),
                                 QStringLiteral("ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional"),
                                 QStringLiteral("SAT No. 900.004.019"), QStringLiteral("10/05/2024 - 09:01:02"),
                                 FormatarChaveAcesso(venda.infCFe.ID), QStringLiteral("----- CUT -----")})
        EXPECT_TRUE(t.contains(linha)) << linha.toStdString();
    // The reader finds the key's bar code and the QR code's content.
    EXPECT_EQ(codigos(j), ordenados({venda.infCFe.ID, TVORaSATExtratoClass::ConteudoQRCode(venda)}));
    for (const QString& l : j.linhas) {
        if (!l.startsWith(QLatin1Char('[')) && !l.startsWith(QLatin1Char('{'))) {
            EXPECT_LE(l.size(), 64) << l.toStdString();
        }
    }
}

TEST_F(Extrato, ChaveEmDuasLinhasNaImpressoraSemCode128C)
{
    // An ESC/POS printer whose model lacks Code 128 C (the virtual printer reads the standard
    // Code 128 command; the brands without 128 C send it in commands of their own).
    struct SemCode128C : TVORaEscPosEpson {
        explicit SemCode128C(TVORaPosPrinter* p)
            : TVORaEscPosEpson(p)
        {
            TagsNaoSuportadas << QStringLiteral("<code128c>");
        }
    };
    QTemporaryDir dir;
    empilhado();
    SemCode128C modelo(&imp.pos);
    imp.pos.setModeloExterno(&modelo);
    venda.ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    extrato.ImprimirExtratoResumido(&venda);
    imp.pos.setModeloExterno(nullptr);
    const ReciboJulgado j = julgarRecibo(imp.enviado, dir.path(), 48, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    guardarFigura(dir, QStringLiteral("escpos-resumo-teste.png"));
    const QString t = todo(j);
    SCOPED_TRACE(t.toStdString());
    EXPECT_TRUE(t.contains(QStringLiteral(" = T E S T E =")));
    EXPECT_TRUE(t.contains(QString(48, QLatin1Char('>'))));
    EXPECT_FALSE(t.contains(QStringLiteral("CAFÉ")));
    EXPECT_EQ(codigos(j), ordenados({venda.infCFe.ID.left(22), venda.infCFe.ID.mid(22), TVORaSATExtratoClass::ConteudoQRCode(venda)}));
}

TEST_F(Extrato, CancelamentoLidoPelaImpressoraVirtual)
{
    QTemporaryDir dir;
    empilhado();
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    extrato.setPosPrinter(&estreita.pos);
    // The cancellation's key goes in one bar code whatever the columns: at 42 columns (512
    // dots) it fits with bars one dot wide.
    estreita.pos.ConfigBarras.LarguraLinha = 1;
    TVORaSAT sat;
    extrato.setVORaSAT(&sat);
    sat.CFe() = venda;
    sat.CFeCanc() = canc;
    sat.ImprimirExtratoCancelamento();
    const ReciboJulgado j = julgarRecibo(estreita.enviado, dir.path(), 42, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    guardarFigura(dir, QStringLiteral("escpos-cancelamento-42.png"));
    const QString t = todo(j);
    SCOPED_TRACE(t.toStdString());
    EXPECT_TRUE(t.contains(QStringLiteral("CANCELAMENTO")));
    EXPECT_TRUE(t.contains(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO")));
    EXPECT_TRUE(t.contains(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCEL")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL R$ 92,92")));
    EXPECT_TRUE(t.contains(QStringLiteral("10/05/2024 - 09:10:00")));
    EXPECT_FALSE(t.contains(QStringLiteral("Dinheiro")));
    // The sale's key in two lines at 42 columns, the cancellation's in one; both QR codes.
    EXPECT_EQ(codigos(j), ordenados({venda.infCFe.ID.left(22), venda.infCFe.ID.mid(22), canc.infCFe.ID, TVORaSATExtratoClass::ConteudoQRCode(canc), TVORaSATExtratoClass::ConteudoQRCode(venda)}));
}

TEST_F(Extrato, LadoALadoEmModoPaginaNaListaDeComandos)
{
    // The virtual printer draws standard mode only: the side-by-side receipt is judged by the
    // commands it receives.
    QTemporaryDir dir;
    extrato.ImprimirExtrato(&venda);
    QFile bin(dir.filePath(QStringLiteral("r.bin")));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(imp.enviado);
    bin.close();
    QProcess render;
    render.start(pastaCompartilhada() + QStringLiteral("/tools/escpos-render/escpos-render"),
                 {QStringLiteral("--width"), QStringLiteral("48"), QStringLiteral("--codepage"), QStringLiteral("cp850"),
                  QStringLiteral("--json"), dir.filePath(QStringLiteral("r.json")), bin.fileName()});
    ASSERT_TRUE(render.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QFile json(dir.filePath(QStringLiteral("r.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject r = QJsonDocument::fromJson(json.readAll()).object();
    QStringList comandos;
    for (const QJsonValue& c : r.value(QStringLiteral("commands")).toArray())
        comandos << c.toObject().value(QStringLiteral("name")).toString();
    // Two page-mode blocks (logo and header, QR code and its texts), each with two regions.
    EXPECT_EQ(comandos.count(QStringLiteral("ESC L")), 2) << comandos.join(u' ').toStdString();
    EXPECT_EQ(comandos.count(QStringLiteral("ESC W")), 4);
    EXPECT_EQ(comandos.count(QStringLiteral("ESC 0x0C")), 2);
    EXPECT_EQ(comandos.count(QStringLiteral("ESC S")), 2);
    EXPECT_TRUE(comandos.contains(QStringLiteral("GS ( k")));
    EXPECT_TRUE(comandos.contains(QStringLiteral("GS k")));
    QStringList naoDesenhados;
    for (const QJsonValue& c : r.value(QStringLiteral("unsupported")).toArray())
        naoDesenhados << c.toObject().value(QStringLiteral("name")).toString();
    EXPECT_TRUE(naoDesenhados.contains(QStringLiteral("ESC L")));
}
