// The NFC-e receipt and the event receipt on receipt printers: the tag text of each block, the
// whole receipt against reference files, and end to end through the receipt printer of a
// chosen model to bytes, read back by the virtual receipt printer and the QR reader.
#include "notas_teste.h"

#include "devices/printer/posprinter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/impressao/danfe_escpos.h"
#include "testsupport/julgamento_recibo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using quorel::impressao::PadSpace;

namespace {

// Marks a line break inside one buffer entry; separate entries are separate items of the list, so
// the expected texts show which of the two a block used.
const QString CRLF = QStringLiteral("\r\n");

// A receipt printer of a model whose every send is captured.
struct Impressora {
    TVORaPosPrinter pos;
    QByteArray enviado;
    int envios = 0;
    // The callback below keeps this object's address, so an Impressora has to stay where it was
    // built. The default of 48 normal columns goes with 64 columns in the condensed font, the
    // width many expected lines are padded to.
    explicit Impressora(TVORaPosPrinterModelo modelo = TVORaPosPrinterModelo::ppEscPosEpson, int colunas = 48)
    {
        pos.setModelo(modelo);
        pos.ColunasFonteNormal = colunas;
        pos.setPorta(QStringLiteral("NULL"));
        // Bytes pile up in enviado while envios counts the calls, so a test can tell two copies
        // from one long send.
        pos.OnEnviarStringDevice = [this](const QByteArray& b, bool& tratado) {
            enviado += b;
            ++envios;
            tratado = true;
        };
    }
};

// Fixture with an authorised note and a 48-column printer, built anew by GoogleTest for each test,
// so a test may change nota and danfe freely. imp is declared before danfe and so outlives it;
// danfe works with a pointer to imp.pos.
struct Cupom : ::testing::Test {
    Impressora imp;
    TVORaNFeDANFeESCPOS danfe;
    TNFe nota = nfceAutorizada();
    void SetUp() override
    {
        danfe.setPosPrinter(&imp.pos);
        danfe.Sistema = QStringLiteral("Quorel - Sistema de Gestão");
    }
    // The buffer a block leaves, one entry per Add.
    QStringList bloco(const std::function<void()>& gerar)
    {
        // Taken from the printer danfe has at this moment, not from imp, so that a test which has
        // switched to another printer reads the buffer that was really filled.
        TVORaPosBuffer& buffer = danfe.PosPrinter()->Buffer();
        // Cleared before the block so that lines left by an earlier MontarDANFE don't count, and
        // again after it so that the next block starts empty. The lines are copied out in between.
        buffer.Clear();
        gerar();
        QStringList r = buffer.Linhas();
        buffer.Clear();
        return r;
    }
    // Builds the whole receipt from nota as it stands at the time of the call; resumido asks for
    // the form without the items.
    QStringList montar(bool resumido = false)
    {
        return bloco([&] { danfe.MontarDANFE(nota, resumido); });
    }
};

} // namespace

TEST_F(Cupom, CabecalhoEmpilhado)
{
    // This call must come first in tests of single blocks, because the Gerar methods take no note.
    // Later changes to nota show up in their output, so danfe works on the fixture's note itself
    // and not on a copy.
    danfe.MontarDANFE(nota, false); // sets the note
    const QStringList b = bloco([&] { danfe.GerarCabecalho(); });
    EXPECT_EQ(b, QStringList({QStringLiteral("</zera></ce></logo>"), QStringLiteral("</ce><c>CNPJ: 11.222.333/0001-81 <n>MERCEARIA SÃO JOÃO LTDA</n>"), QStringLiteral("<c>RUA DAS FLORES, 100 LOJA 2 CENTRO SÃO PAULO-SP 01001-000"), QStringLiteral("</ce></fn><c>Fone:<n>(11)3333-4444</n> I.E.:110.042.490.114")}));
    // The trade name gets a line of its own, which moves the CNPJ line from index 1 to 2 and the
    // phone line from 3 to 4.
    danfe.ImprimeNomeFantasia = true;
    nota.Emit.EnderEmit.fone.clear();
    // Without the condensed font the <c> tags go and the room shrinks from 64 to 48 columns.
    // "CNPJ: 11.222.333/0001-81 <n>MERCEARIA SÃO JOÃO " has 47 characters with its tag and last
    // blank; "LTDA</n>" would make 55, so it moves to the next line.
    danfe.SuportaCondensado = false;
    const QStringList s = bloco([&] { danfe.GerarCabecalho(); });
    EXPECT_EQ(s.value(1), QStringLiteral("</ce><n>MERCEARIA SÃO JOÃO</n>"));
    // 48 columns without the condensed font: the line is wrapped at the last blank, the tags
    // counting as characters.
    EXPECT_EQ(s.value(2), QStringLiteral("</ce>CNPJ: 11.222.333/0001-81 <n>MERCEARIA SÃO JOÃO ") + CRLF + QStringLiteral("LTDA</n>"));
    // With the phone empty its label goes too, and the state registration gets a blank after its
    // colon that the joint line doesn't have.
    EXPECT_EQ(s.value(4), QStringLiteral("</ce></fn>I.E.: 110.042.490.114"));
}

TEST_F(Cupom, ConsumidorPorDocumento)
{
    danfe.MontarDANFE(nota, false);
    // This method hands its text back as the return value, so no bloco is needed around it.
    EXPECT_EQ(danfe.GerarInformacoesConsumidor(false),
              QStringLiteral("</ce><c><n>CONSUMIDOR - CPF 123.456.789-09</n> ") + CRLF + QStringLiteral("JOSÉ DA SILVA") + CRLF);
    // The length of the document picks label and mask: the eleven digits of before gave a CPF,
    // these fourteen give a CNPJ, 04252011000110 becoming 04.252.011/0001-10.
    nota.Dest.CNPJCPF = QStringLiteral("04252011000110");
    nota.Dest.EnderDest.xLgr = QStringLiteral("AV BRASIL");
    nota.Dest.EnderDest.nro = QStringLiteral("10");
    nota.Dest.EnderDest.xMun = QStringLiteral("SANTOS");
    nota.Dest.EnderDest.UF = QStringLiteral("SP");
    // The address adds a line of its own after the name. The three blanks between number and city
    // are part of the expected text: code that squeezes blanks together would fail here.
    EXPECT_EQ(danfe.GerarInformacoesConsumidor(false), QStringLiteral("</ce><c><n>CONSUMIDOR - CNPJ 04.252.011/0001-10</n> ") + CRLF + QStringLiteral("JOSÉ DA SILVA") + CRLF + QStringLiteral("<c>AV BRASIL 10   SANTOS SP") + CRLF);
    // The CNPJ is still filled in, so this also shows that the foreign identification wins over
    // it.
    nota.Dest.idEstrangeiro = QStringLiteral("X123");
    EXPECT_TRUE(danfe.GerarInformacoesConsumidor(false).startsWith(QStringLiteral("</ce><c><n>CONSUMIDOR - Id. Estrangeiro X123</n> ")));
    // A default TDest has neither document nor name; the block then shrinks to the fixed text for
    // an unidentified consumer.
    nota.Dest = TDest();
    EXPECT_EQ(danfe.GerarInformacoesConsumidor(false), QStringLiteral("<c>CONSUMIDOR NÃO IDENTIFICADO") + CRLF);
}

TEST_F(Cupom, IdentificacaoProtocoloEVias)
{
    danfe.MontarDANFE(nota, false);
    // The number is padded with zeros to nine digits and the series to three, and the protocol and
    // its date each take a line.
    EXPECT_EQ(danfe.GerarInformacoesIdentificacaoNFCe(false),
              QStringLiteral("</ce><c><n>NFC-e nº 000004242 Série 001 15/07/2026 10:30:00</n>") + CRLF
                  + QStringLiteral("<c><n>Protocolo de Autorização:</n> 135260000123456") + CRLF
                  + QStringLiteral("<c><n>Data de Autorização</n> 15/07/2026 10:30:05") + CRLF + QStringLiteral("</fn>"));
    // Side by side the soft breaks become line breaks.
    EXPECT_TRUE(danfe.GerarInformacoesIdentificacaoNFCe(true).startsWith(
        QStringLiteral("</ce><c><n>NFC-e nº 000004242 Série 001") + CRLF + QStringLiteral("15/07/2026 10:30:00</n>") + CRLF));

    // Without protocol: the copy is named; offline contingency prints no protocol line.
    nota.procNFe.nProt.clear();
    // The date has a line of its own beside the protocol, so both have to be cleared to get the
    // block of a note that is not yet authorised.
    nota.procNFe.dhRecbto = QDateTime();
    nota.Ide.tpEmis = TpcnTipoEmissao::teOffLine;
    danfe.ViaConsumidor = true;
    EXPECT_EQ(danfe.GerarInformacoesIdentificacaoNFCe(false),
              QStringLiteral("</ce><c><n>NFC-e nº 000004242 Série 001 15/07/2026 10:30:00</n> Via ") + CRLF
                  + QStringLiteral("Consumidor") + CRLF + QStringLiteral("</fn>"));
    // In normal emission a missing protocol still prints its label, with nothing after it.
    // Offline, as above, the line is left out altogether.
    nota.Ide.tpEmis = TpcnTipoEmissao::teNormal;
    danfe.ViaConsumidor = false;
    EXPECT_EQ(danfe.GerarInformacoesIdentificacaoNFCe(false),
              QStringLiteral("</ce><c><n>NFC-e nº 000004242 Série 001 15/07/2026 10:30:00</n> Via Empresa") + CRLF
                  + QStringLiteral("<c><n>Protocolo de Autorização:</n> ") + CRLF + QStringLiteral("</fn>"));
}

TEST_F(Cupom, MensagensDeHomologacaoEContingencia)
{
    danfe.MontarDANFE(nota, false);
    // An authorised note from the production environment needs no notice. In Qt a null QString
    // equals an empty one, so either result passes.
    EXPECT_EQ(danfe.GerarMensagemContingencia(QLatin1Char('=')), QString());
    nota.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    nota.Ide.tpEmis = TpcnTipoEmissao::teOffLine;
    nota.procNFe.nProt.clear();
    // Kept apart because the notice of the test environment depends on tpAmb alone: it comes back
    // unchanged below, when the contingency part has gone.
    const QString homologacao = QStringLiteral("</ce><c><n>EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL</n>") + CRLF;
    // The character passed in fills the pending line to 64 columns: the text with a blank on each
    // side takes 25, leaving 39, split as 19 on the left and 20 on the right.
    EXPECT_EQ(danfe.GerarMensagemContingencia(QLatin1Char('=')),
              homologacao + QStringLiteral("</ce></fn><e><n>EMITIDA EM CONTINGÊNCIA</n></e>") + CRLF
                  + QStringLiteral("<c><n>=================== Pendente de autorização ====================</n>") + CRLF);
    // Side by side: half the width, no highlight character.
    EXPECT_EQ(danfe.GerarMensagemContingencia(QChar(0)),
              QStringLiteral("</ce><c><n>EMITIDA EM AMBIENTE DE ") + CRLF
                  + QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL</n>") + CRLF + QStringLiteral("</ce></fn><n>EMITIDA EM CONTINGÊNCIA</n>") + CRLF
                  + QStringLiteral("</ce><c><n>Pendente de autorização</n>") + CRLF);
    // Authorised afterwards: no contingency notice.
    nota.procNFe.nProt = QStringLiteral("135260000123456");
    // tpEmis still says offline here; the protocol alone switches the contingency part off.
    EXPECT_EQ(danfe.GerarMensagemContingencia(QLatin1Char(' ')), homologacao);
    // A narrow printer prints the notice in its normal font.
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    danfe.setPosPrinter(&estreita.pos);
    // The protocol was set again for the check before; left in place, it would suppress the very
    // notice looked for here.
    nota.procNFe.nProt.clear();
    EXPECT_TRUE(danfe.GerarMensagemContingencia(QLatin1Char(' ')).contains(QStringLiteral("</ce></fn><n>EMITIDA EM CONTINGÊNCIA</n>")));
}

TEST_F(Cupom, ItensEmDuasLinhasComDescontoEFrete)
{
    danfe.MontarDANFE(nota, false);
    // Gives the second item a freight besides the discount it already has, so that its net value
    // is 8,49 - 0,49 + 2,00 = 10,00.
    nota.Det[1].Prod.vFrete = c("2");
    const QStringList b = bloco([&] { danfe.GerarDetalhesProdutosServicos(); });
    // The heading, two lines for each of the two items, and the discount and freight lines make
    // seven. ASSERT stops the test here on another count, because the indexes below would run past
    // the end of the list.
    ASSERT_EQ(b.size(), 7);
    // Twenty blanks over six separators: three each, the last two one more.
    EXPECT_EQ(b[0], QStringLiteral("</ae><c>#   Código   Descrição   Qtde   Un    Valor unit.    Valor total"));
    EXPECT_EQ(b[1], QStringLiteral("</ae><c>001 1001 ARROZ TIPO 1 5KG"));
    // 48 columns or more: fixed columns, the total at the right edge.
    EXPECT_EQ(b[2], QStringLiteral("</ae><c>2               UN     X 25,90                             51,80"));
    EXPECT_EQ(b[3], QStringLiteral("</ae><c>002 1002 FEIJÃO CARIOCA 1KG"));
    EXPECT_EQ(b[4], QStringLiteral("</ae><c>1               UN     X 8,49                               8,49"));
    // Discount and freight: the net value only on the last of the two lines.
    EXPECT_EQ(b[5], QStringLiteral("</ae><c>Desconto           -0,49                                        "));
    EXPECT_EQ(b[6], QStringLiteral("</ae><c>Frete           +2,00                                      10,00"));

    // Under 48 columns the three fields are justified.
    danfe.SuportaCondensado = false;
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    danfe.setPosPrinter(&estreita.pos);
    // With the freight gone the discount is the last adjustment line, so it now carries the net
    // value: 8,49 - 0,49 = 8,00.
    nota.Det[1].Prod.vFrete = Currency();
    const QStringList e = bloco([&] { danfe.GerarDetalhesProdutosServicos(); });
    EXPECT_EQ(e[2], QStringLiteral("</ae>2             UN X 25,90             51,80"));
    EXPECT_EQ(e[5], QStringLiteral("</ae>Desconto           -0,49              8,00"));
}

TEST_F(Cupom, ItensEmUmaLinhaComTextoAdicional)
{
    danfe.setImprimeEmUmaLinha(true);
    // Leaves out the discount line of the second item, so that the heading and one entry for each
    // item make the three entries expected below.
    danfe.ImprimeDescAcrescItem = false;
    // The semicolon is the break inside the item's text: it becomes a line break when the text is
    // printed with the item.
    nota.Det[0].infAdProd = QStringLiteral("Lote 7;Validade 12/2026");
    danfe.MontarDANFE(nota, false);
    const QStringList b = bloco([&] { danfe.GerarDetalhesProdutosServicos(); });
    ASSERT_EQ(b.size(), 3);
    // The description fills the room the line leaves; what follows its first break goes under it.
    EXPECT_EQ(b[1], QStringLiteral("</ae><c>001 1001 ARROZ TIPO 1 5KG                     2 UN X 25,90 51,80") + CRLF + QStringLiteral("         Lote 7") + CRLF + QStringLiteral("Validade 12/2026"));
    // The gap between description and quantity is what remains of 64 columns: 27 characters on the
    // left and 16 on the right leave 21 blanks.
    EXPECT_EQ(b[2], QStringLiteral("</ae><c>002 1002 FEIJÃO CARIOCA 1KG                     1 UN X 8,49 8,49"));
    // mid(8) drops the leading "</ae><c>", which takes up no paper, so that the printed characters
    // alone are measured against the 64 condensed columns.
    for (const QString& l : b[2].mid(8).split(CRLF))
        EXPECT_EQ(l.size(), 64) << l;

    // Printed apart: the item's text on a line of its own after the item.
    danfe.setImprimeEmUmaLinha(false);
    danfe.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
    const QStringList s = bloco([&] { danfe.GerarDetalhesProdutosServicos(); });
    // Index 3 follows the heading and the two lines of the first item. Printed apart, the text
    // keeps its semicolon instead of being broken at it.
    EXPECT_EQ(s[3], QStringLiteral("<c>Lote 7;Validade 12/2026"));
}

TEST_F(Cupom, TotaisPagamentosETroco)
{
    danfe.MontarDANFE(nota, false);
    // The amounts have to agree: 60,29 less the discount of 0,49 is 59,80. Expanded characters are
    // twice as wide, so the last line is laid out over 32 columns, half of the 64.
    EXPECT_EQ(bloco([&] { danfe.GerarInformacoesTotais(); }),
              QStringList({QStringLiteral("<c>Qtde. total de itens                                         002"),
                           QStringLiteral("<c>Valor total R$                                             60,29"),
                           QStringLiteral("<c>Desconto total                                             -0,49"),
                           QStringLiteral("</ae><c><e>Valor a Pagar R$           59,80</e>")}));
    // Without adjustments only the expanded total.
    nota.Total.ICMSTot.vDesc = Currency();
    // Clearing the discount changes the label from "Valor a Pagar" to "Valor total" and the amount
    // to 60,29, the sum before the discount, although no other field of the note was touched.
    EXPECT_EQ(bloco([&] { danfe.GerarInformacoesTotais(); }),
              QStringList({QStringLiteral("<c>Qtde. total de itens                                         002"),
                           QStringLiteral("</ae><c><e>Valor total R$             60,29</e>")}));
    // By default the payment name and the card brand, without the authorisation.
    const QString cartao = FormaPagamentoToDescricao(TpcnFormaPagamento::fpCartaoCredito) + QLatin1Char(' ')
        + BandeiraCartaoToDescStr(TpcnBandeiraCartao::bcVisa) + QLatin1Char(' ');
    const QStringList p = bloco([&] { danfe.GerarPagamentos(); });
    // The heading, two payments and the change; the payment by card is the second of the two.
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0], QStringLiteral("<c>FORMA DE PAGAMENTO                                 VALOR PAGO R$"));
    // The bar marks the place where PadSpace opens the gap, so the amount ends at column 64. Name
    // and brand come from the same tables the receipt uses, which keeps the test independent of
    // their wording.
    EXPECT_EQ(p[2], QStringLiteral("<c>") + PadSpace(cartao + QStringLiteral("|20,00"), 64));
    EXPECT_EQ(p[3], QStringLiteral("<c>Troco R$                                                   10,20"));
    // No change in the note: the printer's own.
    nota.pag.vTroco = Currency();
    danfe.vTroco = c("5");
    EXPECT_EQ(bloco([&] { danfe.GerarPagamentos(); }).last(),
              QStringLiteral("<c>Troco R$                                                    5,00"));
}

TEST_F(Cupom, TributosAproximados)
{
    danfe.MontarDANFE(nota, false);
    EXPECT_EQ(bloco([&] { danfe.GerarTotalTributos(); }),
              QStringList({QStringLiteral("<c>Tributos Totais Incidentes(Lei Federal 12.741/12): R$ 12,34")}));
    danfe.ImprimeTributos = TpcnTributos::trbSeparadamente;
    // In the separate form the total is the sum of these three fields of the printing component,
    // 5,00 + 6,00 + 0,50 = 11,50, and not the 12,34 of the note.
    danfe.vTribFed = c("5");
    danfe.vTribEst = c("6");
    danfe.vTribMun = c("0.5");
    EXPECT_EQ(bloco([&] { danfe.GerarTotalTributos(); }),
              QStringList({QStringLiteral("<c>Tributos Incidentes Lei Federal 12.741/12 - Total R$ 11,50 ") + CRLF
                           + QStringLiteral("Federal R$ 5,00 Estadual R$ 6,00 Municipal R$ 0,50")}));
    danfe.ImprimeTributos = TpcnTributos::trbNenhum;
    // With trbNenhum the block adds no entry at all, not even an empty line.
    EXPECT_TRUE(bloco([&] { danfe.GerarTotalTributos(); }).isEmpty());
}

TEST_F(Cupom, ReciboCompletoEResumidoContraAsReferencias)
{
    // An empty result means that receipt and reference file agree; otherwise EXPECT_EQ prints the
    // text that came back.
    EXPECT_EQ(compararReferencia(QStringLiteral("nfce_completa_48.txt"), textoDoBuffer(montar())), QString());
    const QStringList resumido = montar(true);
    // The short form drops the items but keeps their count in the totals.
    EXPECT_FALSE(textoDoBuffer(resumido).contains(QStringLiteral("ARROZ")));
    EXPECT_TRUE(textoDoBuffer(resumido).contains(QStringLiteral("Qtde. total de itens")));

    // 42 columns without condensed font, test environment, offline contingency, one-line items.
    Impressora estreita(TVORaPosPrinterModelo::ppEscBematech, 42);
    danfe.setPosPrinter(&estreita.pos);
    danfe.SuportaCondensado = false;
    danfe.setImprimeEmUmaLinha(true);
    // The note is changed in place from here on, so the comparison with the authorised receipt has
    // to come before this.
    nota.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    nota.Ide.tpEmis = TpcnTipoEmissao::teOffLine;
    nota.procNFe.nProt.clear();
    nota.procNFe.dhRecbto = QDateTime();
    danfe.Site = QStringLiteral("www.quorel.com.br");
    EXPECT_EQ(compararReferencia(QStringLiteral("nfce_contingencia_42.txt"), textoDoBuffer(montar())), QString());
}

TEST_F(Cupom, QRCodeAoLadoEmModoPagina)
{
    danfe.ImprimeQRCodeLateral = true;
    danfe.ImprimeLogoLateral = true;
    // Checked first because the reference below describes the side-by-side layout; without page
    // mode the comparison would just report a long list of differences.
    ASSERT_TRUE(danfe.FazerImpressaoLateral());
    EXPECT_EQ(compararReferencia(QStringLiteral("nfce_lateral_48.txt"), textoDoBuffer(montar())), QString());
    // A model that cannot print page mode never uses the side-by-side layout.
    Impressora daruma(TVORaPosPrinterModelo::ppEscDaruma, 48);
    danfe.setPosPrinter(&daruma.pos);
    // ImprimeQRCodeLateral is still on: the wish alone isn't enough, the printer set at the moment
    // has a say too. The receipt then falls back to the stacked layout, without the <mp> tag.
    EXPECT_FALSE(danfe.FazerImpressaoLateral());
    EXPECT_FALSE(textoDoBuffer(montar()).contains(QStringLiteral("<mp>")));
    // A QR content of 600 characters cannot go side by side: nothing is left in the buffer.
    danfe.setPosPrinter(&imp.pos);
    nota.infNFeSupl.qrCode = QString(600, QLatin1Char('A'));
    try {
        // Called directly and not through montar, so that an empty buffer after the failure is the
        // work of MontarDANFE and not of the fixture.
        danfe.MontarDANFE(nota, false);
        // Reached when no exception came. The try block is used instead of EXPECT_THROW because
        // the message is compared as well.
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("QRCode muito grande"));
    }
    EXPECT_TRUE(imp.pos.Buffer().isEmpty());
}

TEST_F(Cupom, FalhasAntesDeImprimir)
{
    TVORaNFeDANFeESCPOS semImpressora;
    try {
        // The note is given here, so the missing printer is the one thing that can stop this call.
        semImpressora.ImprimirDANFE(&nota);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente PosPrinter não associado"));
    }
    try {
        // Without a note as argument the notes would have to come from a TVORaNFe, and none is
        // attached yet.
        danfe.ImprimirDANFE();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VORaNFe não atribuído"));
    }
    try {
        // The note is there but no event; a cancellation receipt can't be made from the note
        // alone.
        danfe.ImprimirDANFECancelado(&nota);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo de Evento não informado!"));
    }
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    try {
        // The component is attached now but its list of notes is empty, so the last of the four
        // checks fails on the note.
        danfe.ImprimirEVENTO();
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
    }
    // None of the failed calls on danfe may have sent a byte to the printer.
    EXPECT_TRUE(imp.enviado.isEmpty());
}

TEST_F(Cupom, ImprimeCopiasPeloComponenteEResumidoVoltaAoNormal)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    // The assignment puts a copy of the note in the list, so later changes to the fixture's nota
    // would not reach what is printed here.
    nfe.NotasFiscais().Add().NFe() = nota;
    danfe.setNumCopias(2);
    nfe.NotasFiscais().Imprimir();
    EXPECT_EQ(imp.envios, 2);
    const QByteArray primeira = imp.enviado.left(imp.enviado.size() / 2);
    // Twice the first half equals the whole just when both copies have the same bytes. This
    // catches a second copy that starts from a printer state or a buffer left over from the first.
    EXPECT_EQ(imp.enviado, primeira + primeira);
    EXPECT_TRUE(imp.pos.Buffer().isEmpty());
    // Without this the item names of the full receipts would still be in enviado and the check for
    // their absence would fail.
    imp.enviado.clear();
    danfe.setNumCopias(1);
    nfe.NotasFiscais().ImprimirResumido();
    // The short form works by switching ImprimeItens off for a while; the next ordinary receipt
    // needs it on again.
    EXPECT_TRUE(danfe.ImprimeItens);
    // The words searched for in raw bytes are plain ASCII, so the code page of the printer doesn't
    // matter to the search.
    EXPECT_FALSE(imp.enviado.contains("ARROZ"));
    EXPECT_TRUE(imp.enviado.contains("Qtde. total de itens"));
}

// ---- events -----------------------------------------------------------------------------------

TEST_F(Cupom, ReciboDeCancelamentoECartaDeCorrecao)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nota;
    eventoCancelamento(nfe.EventoNFe(), nota);
    // The note supplies the heading, consumer and QR code, the event component what happened to
    // the note; MontarEvento needs both.
    const QStringList cancelamento = bloco([&] { danfe.MontarEvento(nota, nfe.EventoNFe()); });
    EXPECT_EQ(compararReferencia(QStringLiteral("evento_cancelamento_48.txt"), textoDoBuffer(cancelamento)), QString());
    EXPECT_TRUE(cancelamento.contains(QStringLiteral("</fn></ae>Evento:    110111")));
    EXPECT_TRUE(cancelamento.contains(QStringLiteral("Descrição: Cancelamento")));
    EXPECT_TRUE(cancelamento.contains(QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>")));

    // The same event component is used again. The correction has to end up at index 0, in place of
    // the cancellation, for the checks below to hold.
    eventoCartaCorrecao(nfe.EventoNFe(), nota);
    // The note itself remains in its own environment: the line about the environment follows the
    // reply to the event.
    nfe.EventoNFe().Evento[0].RetInfEvento.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // A note total of zero leaves out the document value line instead of printing 0,00.
    nota.Total.ICMSTot.vNF = Currency();
    // Without the date the protocol number stands alone, followed by the blank that would separate
    // the two.
    nota.procNFe.dhRecbto = QDateTime();
    const QStringList cce = bloco([&] { danfe.MontarEvento(nota, nfe.EventoNFe()); });
    EXPECT_TRUE(cce.contains(QStringLiteral("</fn></ce><n>CORREÇÃO</n>")));
    EXPECT_TRUE(cce.contains(QStringLiteral("Ambiente:  HOMOLOGAÇÃO - SEM VALOR FISCAL")));
    EXPECT_FALSE(textoDoBuffer(cce).contains(QStringLiteral("Valor Documento")));
    EXPECT_TRUE(textoDoBuffer(cce).contains(QStringLiteral("<c>135260000123456 </fn>↵")));

    // Neither justification nor correction: no observation block.
    nfe.EventoNFe().Evento[0].InfEvento.detEvento.xCorrecao.clear();
    const QString sem = textoDoBuffer(bloco([&] { danfe.MontarEvento(nota, nfe.EventoNFe()); }));
    EXPECT_FALSE(sem.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_FALSE(sem.contains(QStringLiteral("CORREÇÃO")));
    // An empty event list is no error: header, consumer, QR block and footer.
    nfe.EventoNFe().Evento.Clear();
    const QStringList vazio = bloco([&] { danfe.MontarEvento(nota, nfe.EventoNFe()); });
    EXPECT_FALSE(textoDoBuffer(vazio).contains(QStringLiteral("EVENTO")));
    EXPECT_TRUE(textoDoBuffer(vazio).contains(QStringLiteral("Consulta via leitor de QR Code")));
}

TEST_F(Cupom, ReimpressaoDeNotaCanceladaSaiComoCancelamento)
{
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nota;
    eventoCancelamento(nfe.EventoNFe(), nota);
    // Together with the cancellation event loaded above, this flag makes the ordinary
    // ImprimirDANFE print the event receipt in place of the sale.
    danfe.Cancelada = true;
    danfe.ImprimirDANFE(&nota);
    EXPECT_TRUE(imp.enviado.contains("JUSTIFICATIVA"));
    EXPECT_FALSE(imp.enviado.contains("ARROZ"));
}

// ---- end to end: bytes of a printer model, judged by the virtual receipt printer -------------

namespace {

// Joins the lines so that one search covers the whole receipt. A text the printer broke over two
// lines is not found, so the tests look for pieces that fit on one.
QString conteudo(const QStringList& linhas)
{
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(Cupom, BytesDoModeloLidosPelaImpressoraVirtual)
{
    QTemporaryDir dir;
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nota;
    // Must match the "cp850" handed to julgarRecibo, or the accented letters would be read back as
    // other characters.
    imp.pos.PaginaDeCodigo = TVORaPosPaginaCodigo::pc850;
    danfe.ImprimirDANFE(&nota);
    const ReciboJulgado j = julgarRecibo(imp.enviado, dir.path(), 48, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    const QString todo = conteudo(j.linhas);
    // Adds the whole receipt to the message of each check that fails after this line.
    SCOPED_TRACE(todo.toStdString());
    EXPECT_TRUE(todo.contains(QStringLiteral("CNPJ: 11.222.333/0001-81 MERCEARIA SÃO JOÃO LTDA")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor")));
    EXPECT_TRUE(todo.contains(QStringLiteral("001 1001 ARROZ TIPO 1 5KG")));
    // The virtual printer writes double-width text between these braces, which proves that <e>
    // became a printer command and wasn't just dropped.
    EXPECT_TRUE(todo.contains(QStringLiteral("{DW:Valor a Pagar R$           59,80}")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Troco R$                                                   10,20")));
    EXPECT_TRUE(todo.contains(FormatarChaveAcesso(chaveDe(nota))));
    EXPECT_TRUE(todo.contains(QStringLiteral("CONSUMIDOR - CPF 123.456.789-09")));
    EXPECT_TRUE(todo.contains(QStringLiteral("[QR: ") + nota.infNFeSupl.qrCode + QLatin1Char(']')));
    EXPECT_TRUE(todo.contains(QStringLiteral("----- CUT -----")));
    // The check on the QR line above sees the content as the printer received it; this one
    // compares what the reader got out of the code.
    EXPECT_EQ(j.codigos.trimmed(), nota.infNFeSupl.qrCode);
}

TEST_F(Cupom, ContingenciaEmImpressoraDe42ColunasPelaImpressoraVirtual)
{
    QTemporaryDir dir;
    Impressora estreita(TVORaPosPrinterModelo::ppEscPosEpson, 42);
    danfe.setPosPrinter(&estreita.pos);
    estreita.pos.PaginaDeCodigo = TVORaPosPaginaCodigo::pc850;
    danfe.SuportaCondensado = false;
    nota.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    nota.Ide.tpEmis = TpcnTipoEmissao::teOffLine;
    nota.procNFe.nProt.clear();
    danfe.ImprimirDANFE(&nota);
    const ReciboJulgado j = julgarRecibo(estreita.enviado, dir.path(), 42, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    const QString todo = conteudo(j.linhas);
    SCOPED_TRACE(todo.toStdString());
    // Up to "SEM" the notice has 40 characters and "VALOR" would take it to 46, so on 42 columns
    // it breaks there; hence the shortened text. It is expected at two places of the receipt.
    EXPECT_EQ(todo.count(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM")), 2);
    EXPECT_TRUE(todo.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
    // Filled to 42 columns: 25 for the text with its blanks, then 8 signs on the left and 9 on the
    // right.
    EXPECT_TRUE(todo.contains(QStringLiteral("======== Pendente de autorização =========")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Via Empresa")));
    EXPECT_FALSE(todo.contains(QStringLiteral("Protocolo de Autorização")));
    // The paper width is checked on what was really printed. Lines that begin with a bracket are
    // markers such as the one for the QR code, whose content is longer than the paper.
    for (const QString& l : j.linhas)
        if (!l.startsWith(QLatin1Char('['))) {
            EXPECT_LE(l.size(), 42) << l.toStdString();
        }
    EXPECT_EQ(j.codigos.trimmed(), nota.infNFeSupl.qrCode);
}

TEST_F(Cupom, CancelamentoPelaImpressoraVirtual)
{
    QTemporaryDir dir;
    TVORaNFe nfe;
    danfe.SetVORaNFe(&nfe);
    nfe.NotasFiscais().Add().NFe() = nota;
    eventoCancelamento(nfe.EventoNFe(), nota);
    imp.pos.PaginaDeCodigo = TVORaPosPaginaCodigo::pc850;
    // Takes the path through the TVORaNFe, which finds the printing component attached to it and
    // passes on its own notes and events.
    nfe.ImprimirEvento();
    const ReciboJulgado j = julgarRecibo(imp.enviado, dir.path(), 48, "cp850");
    ASSERT_TRUE(j.ok) << j.erro.toStdString();
    const QString todo = conteudo(j.linhas);
    SCOPED_TRACE(todo.toStdString());
    EXPECT_TRUE(todo.contains(QStringLiteral("Nota Fiscal para Consumidor Final")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Número: 000004242 Série: 001")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Valor Documento: R$ 59,80")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Status:    Evento registrado e vinculado a NF-e")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Venda cancelada a pedido do cliente")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Consulta via leitor de QR Code")));
    // The event receipt carries the QR code of the sale it refers to.
    EXPECT_EQ(j.codigos.trimmed(), nota.infNFeSupl.qrCode);
}

TEST_F(Cupom, ResumidoVoltaAImprimirItensMesmoQuandoFalhaERelatorioLivre)
{
    danfe.ImprimeQRCodeLateral = true;
    // With the side-by-side layout on, content of this length makes the receipt fail while it is
    // being built, after the items were switched off.
    nota.infNFeSupl.qrCode = QString(700, QLatin1Char('A'));
    EXPECT_THROW(danfe.ImprimirDANFEResumido(&nota), Erro);
    // The flag has to come back on the way out of an exception too, or the next full receipt would
    // be printed without its items.
    EXPECT_TRUE(danfe.ImprimeItens);
    EXPECT_TRUE(imp.enviado.isEmpty());

    // The component is still usable after the failure, and a free report needs neither a note nor
    // a TVORaNFe.
    danfe.ImprimirRelatorio({QStringLiteral("FECHAMENTO DO CAIXA"), QStringLiteral("</linha_simples>")}, 1, false, true);
    EXPECT_TRUE(imp.enviado.contains("FECHAMENTO DO CAIXA"));
}
