// Cheques on an ESC/POS printer with a slip station: the printer is the master side of a
// pseudo-terminal that answers the identity and status requests with the bytes the test sets.
#include "devices/printer/cheques.h"
#include "devices/printer/posprinter.h"
#include "test_device_common.h"
#include "test_posprinter_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;

namespace chequeteste {

using teste::X;

// Slip status replies (DLE EOT 5): waiting for a cheque, not yet at its top; then at its top.
const QByteArray kAguardando = X("68");
const QByteArray kNoTopo = X("48");

struct ImpressoraCheque {
    teste::ImpressoraPty imp;
    TVORaPosPrinter p;
    QList<TVORaPosOperacaoCheque> eventos;
    QStringList log;

    explicit ImpressoraCheque(const QByteArray& recursos = X("08"))
    {
        imp.responder(X("1D 49 42"), QByteArray("_EPSON\0", 7));
        imp.responder(X("1D 49 41"), QByteArray("_1.00\0", 6));
        imp.responder(X("1D 49 43"), QByteArray("_TM-H6000\0", 10));
        imp.responder(X("1D 49 44"), QByteArray("_X1\0", 4));
        imp.responder(X("1D 49 32"), recursos);
        imp.responder(X("10 04 01"), X("16"));
        imp.responder(X("10 04 02"), X("12"));
        imp.responder(X("10 04 04"), X("12"));
        imp.responder(X("10 04 05"), kAguardando);
        imp.responder(X("10 04 08 01"), kAguardando);
        p.setModelo(TVORaPosPrinterModelo::ppEscPosEpson);
        p.setPorta(imp.escravo);
        p.Device().SetDeviceType(TVORaDeviceType::dtSerial);
        p.PausaCheque = [](int) {};
        p.OnAguardarCheque = [this](TVORaPosPrinterStatus, TVORaPosOperacaoCheque op, bool&) { eventos << op; };
        p.OnGravarLog = [this](const QString& l, bool& tratado) {
            log << l;
            tratado = true;
        };
        p.Ativar();
    }
    // Waits until the printer has printed bytes ending with `fim`.
    bool imprimiu(const QByteArray& fim)
    {
        return teste::esperarAte([&] { return imp.impresso().endsWith(fim); });
    }
};

// ESC $ x GS $ y: a page-mode position.
QByteArray posicao(int x, int y)
{
    return X("1B 24") + char(x & 0xFF) + char(x >> 8) + X("1D 24") + char(y & 0xFF) + char(y >> 8);
}

// ESC L, direction bottom to top, default line spacing, the region 540 x 858 dots.
const QByteArray kPaginaCheque = X("1B 4C 1B 54 01 1B 32 1B 57 00 00 00 00 1C 02 5A 03");
// Print the page, leave page mode, eject.
const QByteArray kFimCheque = X("1B 0C 1B 53 0C");

} // namespace chequeteste

using chequeteste::ImpressoraCheque;
using chequeteste::posicao;
using teste::MensagemDeErro;
using teste::X;

TEST(Cheque, TheFieldsOfBank001PrintInPageModeAtTheirPoints)
{
    ImpressoraCheque c;
    c.p.ImprimirCheque(1, *Currency::parse(u"1234.56"), QDate(2026, 3, 5), QStringLiteral("Fulano de Tal"),
                       QStringLiteral("Curitiba"), QStringLiteral("Ref 1"));
    // Each point: (154 - x) x 5.65 and (93 - y) x 6.2 dots, truncated; the payee at x 165 is
    // beyond the cheque's width and takes the least distance, 1 mm.
    const QByteArray pagina = chequeteste::kPaginaCheque + posicao(627, 186) + "#1.234,56#\n"
        + posicao(50, 204) + "#um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos#\n"
        + posicao(5, 297) + "Fulano de Tal\n" + posicao(305, 341) + "Curitiba\n"
        + posicao(474, 341) + "05\n" + posicao(559, 341) + "Mar\x87o\n" + posicao(774, 341) + "2026\n"
        + posicao(5, 514) + "Ref 1\n" + chequeteste::kFimCheque;
    ASSERT_TRUE(c.imprimiu(pagina)) << teste::hex(c.imp.impresso().right(pagina.size()));
    // The cheque is loaded first (no CMC-7 reading asked for): ESC = 1, ESC f 0 50, ESC J 0 ...
    EXPECT_TRUE(c.imp.impresso().contains(X("1B 3D 01 1B 66 00 32 1B 4A 00 1D 28 47 02 00 30 04")));
    EXPECT_TRUE(c.eventos.isEmpty()); // nothing waited for without a reading
    EXPECT_EQ(c.p.ConfigModoPagina.Largura, 540);
}

TEST(Cheque, TheBankOfTheCmc7LineReplacesTheOneAskedForOnceTheChequeIsIn)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("VORaPosCheque.ini"));
    teste::EscreverArquivo(ini, "[Cheque]\nDimensao=160,80\nBancoPadrao=1\n[001]\nValor=40,60\n[237]\nNome=BRADESCO\n"
                                "Valor=50,70\nExtenso=150,60\n");

    ImpressoraCheque c;
    c.p.Cheques().SetFileName(ini);
    c.imp.responder(X("1C 62"), QByteArray("_@<23767190<0180036455>202000012345:\0", 38));
    c.p.OnAguardarCheque = [&](TVORaPosPrinterStatus, TVORaPosOperacaoCheque op, bool&) {
        c.eventos << op;
        if (op == TVORaPosOperacaoCheque::agcImpressao)
            c.imp.responder(X("10 04 05"), chequeteste::kNoTopo); // the operator puts the cheque in
    };
    c.p.ImprimirCheque(1, *Currency::parse(u"10"), QDate(2026, 12, 1), QStringLiteral("Beltrano"), QStringLiteral("Recife"),
                       QString(), true, 7);
    ASSERT_TRUE(c.imprimiu(chequeteste::kFimCheque));
    EXPECT_TRUE(c.imp.impresso().contains(QByteArray(posicao(621, 62) + "#10,00#\n" + posicao(56, 124) + "#dez reais#\n")));
    EXPECT_TRUE(c.log.contains(QStringLiteral("   Usando CodBanco 237, lido do CMC7")));
    QList<TVORaPosOperacaoCheque> esperado {TVORaPosOperacaoCheque::agcImpressao};
    for (int i = 0; i < 10; ++i)
        esperado << TVORaPosOperacaoCheque::agcSleep;
    esperado << TVORaPosOperacaoCheque::agcConcluido;
    EXPECT_EQ(c.eventos, esperado);
    // Loading with the reading: ESC f 0 70 for seven seconds, then the MICR read.
    EXPECT_TRUE(c.imp.impresso().contains(X("1B 3D 01 1B 66 00 46 1B 4A 00 1C 28 66")));
}

TEST(Cheque, ALineWithoutItsThirtyDigitsLeavesTheBankAskedFor)
{
    ImpressoraCheque c;
    c.p.Cheques().SetFileName(QString());
    c.imp.responder(X("1C 62"), QByteArray("_@<2376719<0180036455>202000012345:\0", 37));
    c.p.OnAguardarCheque = [&](TVORaPosPrinterStatus, TVORaPosOperacaoCheque op, bool&) {
        if (op == TVORaPosOperacaoCheque::agcImpressao)
            c.imp.responder(X("10 04 05"), chequeteste::kNoTopo);
    };
    c.p.ImprimirCheque(999, *Currency::parse(u"1"), QDate(2026, 1, 2), QStringLiteral("X"), QStringLiteral("Y"), QString(),
                       true, 5);
    ASSERT_TRUE(c.imprimiu(chequeteste::kFimCheque));
    EXPECT_TRUE(c.imp.impresso().contains(QByteArray(posicao(627, 186) + "#1,00#\n"))); // bank 001's point
    EXPECT_TRUE(c.log.contains(QStringLiteral("   Banco 999 nao encontrado, usando Banco: 1")));
    EXPECT_FALSE(c.log.join(QLatin1Char('\n')).contains(QStringLiteral("lido do CMC7")));
}

TEST(Cheque, ACancelInTheFirstEventEjectsTheChequeAndPrintsNothing)
{
    ImpressoraCheque c;
    c.p.OnAguardarCheque = [&](TVORaPosPrinterStatus st, TVORaPosOperacaoCheque op, bool& cancelar) {
        EXPECT_TRUE(st.contem(TVORaPosTipoStatus::stAguardandoSlip));
        c.eventos << op;
        cancelar = true;
    };
    c.p.ImprimirTextoCheque(20, 30, QStringLiteral("texto"), true, 5);
    ASSERT_TRUE(c.imprimiu(X("10 05 03 18 1B 53 1C 61 32 0C"))); // the eject command
    EXPECT_EQ(c.eventos, (QList<TVORaPosOperacaoCheque> {TVORaPosOperacaoCheque::agcImpressao, TVORaPosOperacaoCheque::agcCancelado}));
    EXPECT_FALSE(c.imp.impresso().contains("texto"));
    EXPECT_FALSE(c.imp.impresso().contains(X("1B 4C")));
}

TEST(Cheque, PrintersWithoutTheUnitOrTheReaderSaySo)
{
    ImpressoraCheque c(X("00"));
    EXPECT_EQ(MensagemDeErro([&] { c.p.ImprimirCheque(1, Currency(), QDate(2026, 1, 1), {}, {}, {}); }),
              QStringLiteral("Sem Impressora de Cheques"));
    EXPECT_EQ(MensagemDeErro([&] { c.p.LerCMC7(false, 5); }), QStringLiteral("Sem leitor MICR"));

    // A port that cannot be read cannot tell: the cheque prints (at x 160 on a cheque 154 wide,
    // the least distance, 5 dots), and reading is refused.
    QTemporaryDir dir;
    TVORaPosPrinter p;
    p.setModelo(TVORaPosPrinterModelo::ppEscPosEpson);
    p.setPorta(QStringLiteral("FILE:") + dir.filePath(QStringLiteral("cheque.prn")));
    p.Ativar();
    p.ImprimirTextoCheque(160, 10, QStringLiteral("x"));
    QFile f(dir.filePath(QStringLiteral("cheque.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith(QByteArray(chequeteste::kPaginaCheque + posicao(5, 514) + "x\n" + chequeteste::kFimCheque)));
    EXPECT_EQ(MensagemDeErro([&] { p.LerCMC7(false, 5); }),
              QStringLiteral("Leitura de Informações não disponível na porta: dtFile"));
}

TEST(Cheque, LayoutsFromTheBuiltInTableOrTheFileBesideTheProgram)
{
    TVORaPosCheques embutida;
    embutida.SetFileName(QString());
    const TVORaPosCheque* bb = embutida.FindPosCheque(999, true);
    ASSERT_NE(bb, nullptr);
    EXPECT_EQ(bb->CodBanco, 1);
    EXPECT_EQ(bb->Nome, QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(bb->Extenso, QPoint(145, 60));
    EXPECT_EQ(embutida.FindPosCheque(999, false), nullptr);
    EXPECT_EQ(embutida.Dimensao, QPoint(154, 93));

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cheques.ini"));
    teste::EscreverArquivo(ini, "; only the size\n[Cheque]\nDimensao=170\n[abc]\nValor=1,1\n");
    TVORaPosCheques soCheque;
    soCheque.SetFileName(ini);
    const TVORaPosCheque* padrao = soCheque.FindPosCheque(341, true);
    ASSERT_NE(padrao, nullptr);
    EXPECT_EQ(padrao->CodBanco, 0);
    EXPECT_EQ(padrao->Nome, QStringLiteral("PADRAO"));
    EXPECT_EQ(padrao->Valor, QPoint(43, 63));
    EXPECT_EQ(soCheque.BancoPadrao, 0);
    EXPECT_EQ(soCheque.Dimensao, QPoint(170, 0)); // no comma: the whole text is x

    const QString falta = dir.filePath(QStringLiteral("nada.ini"));
    EXPECT_EQ(MensagemDeErro([&] { soCheque.SetFileName(falta); }), QStringLiteral("Arquivo: %1 não encontrado").arg(falta));
    TVORaPosCheques semTabela;
    semTabela.SetFileName(QString());
    semTabela.ResourceName = QStringLiteral("OutraTabela");
    EXPECT_EQ(MensagemDeErro([&] { semTabela.Load(); }), QStringLiteral("Erro ao carregar Posições de Cheques"));
}

TEST(Cheque, Cmc7LinesHoldThirtyDigits)
{
    struct Caso {
        const char* linha;
        bool valida;
        int banco;
    };
    for (const Caso c : {Caso {"<23767190<0180036455>202000012345:", true, 237},
                         Caso {"001 0001 9 018 000123 5 2 0000012345 6", true, 1},
                         Caso {"<2376719<0180036455>202000012345:", false, 0}, // 29 digits
                         Caso {"<23767190<0180036455>2020000123456:", false, 0}, // 31 digits
                         Caso {"<2376?190<0180036455>202000012345:", false, 0}, // a digit the reader missed
                         Caso {"", false, 0}}) {
        TVORaCMC7 cmc7;
        EXPECT_EQ(cmc7.Carregar(QString::fromLatin1(c.linha)), c.valida) << c.linha;
        if (c.valida) {
            EXPECT_EQ(cmc7.Banco(), c.banco) << c.linha;
        }
    }
    TVORaCMC7 cmc7;
    ASSERT_TRUE(cmc7.Carregar(QStringLiteral("<23767190<0180036455>202000012345:")));
    EXPECT_EQ(cmc7.Agencia(), QStringLiteral("6719"));
    EXPECT_EQ(cmc7.Numero(), QStringLiteral("003645"));
    EXPECT_EQ(cmc7.Conta(), QStringLiteral("0200001234"));
}
