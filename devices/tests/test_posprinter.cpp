// The receipt printer component: the print pipeline, code pages, buffer, sizes, status and
// identity replies from a loopback "printer", and whole receipts judged by the virtual
// printer and a bar-code reader.
#include "testsupport/fontes.h"
#include "testsupport/espera.h"
#include "test_posprinter_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using M = TVORaPosPrinterModelo;
using S = TVORaPosTipoStatus;

namespace {

QString compartilhado()
{
    return caminhoFonte();
}

// A file that cannot be opened reads as empty, so callers learn of it through their checks on the
// content.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits until the loopback printer has received `n` bytes.
QByteArray aguardar(ImpressoraTCP& imp, qsizetype n)
{
    // The outcome of the wait is not examined: the bytes received so far are returned either way,
    // and the caller's assertion shows what is lacking.
    teste::esperarAte([&] { return imp.recebido().size() >= n; });
    return imp.recebido();
}

// Waits until the loopback printer has received `trecho`.
QByteArray aguardarTrecho(ImpressoraTCP& imp, const QByteArray& trecho)
{
    // Looks anywhere in the stream, so bytes sent earlier, such as a configuration command, do not
    // disturb the search.
    teste::esperarAte([&] { return imp.recebido().contains(trecho); });
    return imp.recebido();
}

} // namespace

TEST(PosPrinterPipeline, BufferCopiesAndEmptyPrints)
{
    PrinterCaptura c;
    // No text and an empty buffer send nothing, not even the initialisation, which therefore still
    // appears with the first real text below.
    EXPECT_TRUE(c.imprimir(QString()).isEmpty());
    c.enviado.clear();
    // The last argument is the number of copies; with zero the text is dropped and nothing goes
    // out.
    c.p.Imprimir(QStringLiteral("x"), false, true, true, 0);
    EXPECT_TRUE(c.enviado.isEmpty());

    // Buffered lines are joined with line feeds and the new text follows the last one directly, so
    // A, B and then C give "A\nBC". Printing empties the buffer.
    c.p.Buffer().Add(QStringLiteral("A"));
    c.p.Buffer().Add(QStringLiteral("B"));
    EXPECT_EQ(c.imprimir(QStringLiteral("C")), X("1B32 1B7402") + "A\nBC"); // first send: initialisation
    EXPECT_TRUE(c.p.Buffer().isEmpty());

    c.enviado.clear();
    // The first flag adds a line feed after the text, and two copies repeat text and line feed
    // together.
    c.p.Imprimir(QStringLiteral("z"), true, true, true, 2);
    EXPECT_EQ(c.enviado, QByteArray("z\nz\n"));

    // CR LF, a lone CR and a lone LF each become one line feed.
    EXPECT_EQ(c.imprimir(QStringLiteral("1\r\n2\r3\n")), QByteArray("1\n2\n3\n"));
    // Tags and page conversion can each be switched off per call.
    c.enviado.clear();
    // With both switches off the tag goes out as plain characters, and é as its single Latin-1
    // byte E9 instead of its code in the printer's page.
    c.p.Imprimir(QStringLiteral("<n>é"), false, false, false, 1);
    EXPECT_EQ(c.enviado, QByteArray("<n>\xE9"));
}

TEST(PosPrinterPipeline, InitialisationOnlyWhenNeeded)
{
    PrinterCaptura c;
    // A reset wipes the printer's settings, so putting the initialisation before it would be
    // wasted. The component stays uninitialised and sends the sequence with the next print.
    c.p.ImprimirCmd(X("1B40")); // exactly the reset: sent alone
    EXPECT_EQ(hex(c.enviado), hex(X("1B40")));
    EXPECT_FALSE(c.p.Inicializada());
    c.enviado.clear();
    // The sequence is recognised even in the middle of a command, so it is not sent a second time
    // and the printer counts as initialised.
    c.p.ImprimirCmd(X("41 1B32 1B7402 42")); // already holds the initialisation
    EXPECT_EQ(hex(c.enviado), hex(X("41 1B32 1B7402 42")));
    EXPECT_TRUE(c.p.Inicializada());
    // Closing and opening again forgets the initialised state: what is behind the port may have
    // been switched off meanwhile.
    c.p.Desativar();
    c.p.Ativar();
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("q"))), hex(X("1B32 1B7402") + "q"));
    // The initialisation follows the current settings: a spacing of 40 is 28 in hexadecimal and
    // turns 1B32 into 1B33 28, and page 1252 is selected with 10 instead of 02.
    c.p.EspacoEntreLinhas = 40;
    c.p.PaginaDeCodigo = TVORaPosPaginaCodigo::pc1252;
    c.enviado.clear();
    c.p.Zerar();
    EXPECT_EQ(hex(c.enviado), hex(X("1B40") + X("1B3328 1B7410")));
}

TEST(PosPrinterPipeline, InactivePrinterAndExternalModel)
{
    TVORaPosPrinter p;
    try {
        p.Imprimir(QStringLiteral("x"));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não está Ativo"));
    }
    p.Buffer().Add(QStringLiteral("perdida"));
    // Even a print that fails for lack of an active port discards the buffer, so old lines do not
    // turn up on a later receipt.
    EXPECT_THROW(p.Imprimir(QString()), EPosPrinterException);
    EXPECT_TRUE(p.Buffer().isEmpty());
    try {
        // The external model cannot be chosen by its number alone; it needs a command set, which
        // setModeloExterno supplies together with the model.
        p.setModelo(M::ppExterno);
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Nenhum Modelo Externo atribuído"));
    }

    TVORaEscPosEpson externo(nullptr);
    externo.ModeloStr = QStringLiteral("MeuModelo");
    p.setModeloExterno(&externo);
    EXPECT_EQ(p.Modelo(), M::ppExterno);
    // The printer refers to the caller's object itself and makes no copy, so that object has to
    // live as long as it is assigned.
    EXPECT_EQ(&p.CommandSet(), &externo);
    // `externo` is declared after `p` and is destroyed first, so it must be detached before the
    // test ends. The model then falls back to plain text.
    p.setModeloExterno(nullptr);
    EXPECT_EQ(p.Modelo(), M::ppTexto);
    EXPECT_EQ(p.CommandSet().ModeloStr, QStringLiteral("Texto"));
}

TEST(PosPrinterPipeline, CodePagesConvertByName)
{
    const QString acao = QStringLiteral("AÇÃO é");
    // Pages 437 and 852 have no Ã and send a question mark (3F) in its place. The DOS pages put é
    // at 82, page 1252 at E9, and UTF-8 takes two bytes. pcNone strips the accents and leaves
    // plain letters.
    const std::pair<TVORaPosPaginaCodigo, QByteArray> casos[] = {
        {TVORaPosPaginaCodigo::pc850, X("41 80 C7 4F 20 82")},
        {TVORaPosPaginaCodigo::pc437, X("41 80 3F 4F 20 82")},
        {TVORaPosPaginaCodigo::pc860, X("41 80 8E 4F 20 82")},
        {TVORaPosPaginaCodigo::pc852, X("41 80 3F 4F 20 82")},
        {TVORaPosPaginaCodigo::pc1252, X("41 C7 C3 4F 20 E9")},
        {TVORaPosPaginaCodigo::pcUTF8, X("41 C387 C383 4F 20 C3A9")},
        {TVORaPosPaginaCodigo::pcNone, QByteArray("ACAO e")},
    };
    for (const auto& [pagina, bytes] : casos) {
        PrinterCaptura c;
        c.p.PaginaDeCodigo = pagina;
        // Takes the initialisation out of the way, so that the comparison sees the converted text
        // alone.
        c.pronta();
        EXPECT_EQ(hex(c.imprimir(acao)), hex(bytes)) << qPrintable(nomePaginaCodigo(pagina));
    }
    // The tag names survive the conversion; the tags' bytes do not pass through it.
    PrinterCaptura c;
    c.p.PaginaDeCodigo = TVORaPosPaginaCodigo::pcUTF8;
    c.pronta();
    // The command byte 20 stays one byte while ç becomes C3 A7: the text is converted, the
    // commands around it are not.
    EXPECT_EQ(hex(c.imprimir(QStringLiteral("<e>ç</e>"))), hex(X("1B2120 C3A7 1B2100")));
}

TEST(PosPrinterPipeline, BufferWatchPrintsWhenFull)
{
    PrinterCaptura c;
    // The limit is the number of lines the buffer may hold, so the second line still waits and the
    // third one sets off the print of all three.
    c.p.LinhasBuffer = 2;
    c.p.Buffer().Add(QStringLiteral("1"));
    c.p.Buffer().Add(QStringLiteral("2"));
    EXPECT_TRUE(c.enviado.isEmpty());
    c.p.Buffer().Add(QStringLiteral("3"));
    EXPECT_EQ(c.enviado, X("1B32 1B7402") + "1\n2\n3");
    EXPECT_TRUE(c.p.Buffer().isEmpty());
}

TEST(PosPrinterPipeline, LogLinesAndHandledSends)
{
    QTemporaryDir dir;
    PrinterCaptura c;
    c.p.ArqLOG = dir.filePath(QStringLiteral("impressora.log"));
    c.imprimir(QStringLiteral("<n>x"));
    const QString log = QString::fromUtf8(lerArquivo(c.p.ArqLOG));
    EXPECT_TRUE(log.contains(QStringLiteral("Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM")));
    // Control bytes are written to the log by name, so ESC shows as [ESC] and the file stays
    // readable.
    EXPECT_TRUE(log.contains(QStringLiteral("TraduzirTag(<n>) -> [ESC]!")));
    EXPECT_TRUE(log.contains(QStringLiteral("OnEnviarStringDevice(")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("-- "))) << qPrintable(log.left(40));
    QStringList linhas;
    // Setting `tratado` tells the component that the handler has dealt with the line.
    c.p.OnGravarLog = [&](const QString& l, bool& tratado) {
        linhas << l;
        tratado = true;
    };
    c.p.PularLinhas(2);
    // value(0) gives an empty string when no line came, so the check fails cleanly instead of
    // reading past the list.
    EXPECT_EQ(linhas.value(0), QStringLiteral("PularLinhas(2)"));
    // The earlier print is still in `enviado`, so just the tail is compared: two skipped lines are
    // two pairs of space and line feed.
    EXPECT_EQ(c.enviado.right(4), X("200A200A"));
}

TEST(PosPrinterSizes, ColumnsHeightsAndQrSizes)
{
    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.ColunasFonteNormal = 42;
    // Condensed type fits four characters where normal type fits three, so 42 columns give 56;
    // expanded type is twice as wide and gives 21.
    EXPECT_EQ(p.ColunasFonteCondensada(), 56);
    EXPECT_EQ(p.ColunasFonteExpandida(), 21);
    EXPECT_EQ(p.Colunas(), 42);
    p.setModelo(M::ppTexto);
    // The plain text model has no condensed font, so its width stays at 42.
    EXPECT_EQ(p.ColunasFonteCondensada(), 42);

    EXPECT_EQ(p.CalcularAlturaTexto(3), 186);
    p.EspacoEntreLinhas = 30;
    // With a spacing of 30 a line counts as 32 dots, so three take 96. The inverse divides by the
    // same 32: 80 / 32 is 2.5 and 112 / 32 is 3.5.
    EXPECT_EQ(p.CalcularAlturaTexto(3), 96);
    EXPECT_EQ(p.CalcularLinhasAltura(80), 2); // 2.5 rounds to even
    EXPECT_EQ(p.CalcularLinhasAltura(112), 4); // 3.5 rounds to even

    // The height grows in steps with the symbol's capacity: 19 characters still fit in 248 dots
    // and the 20th moves up to 280. The longest text accepted has 599 characters; one more throws.
    EXPECT_EQ(TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(19, QLatin1Char('a'))), 248);
    EXPECT_EQ(TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(20, QLatin1Char('a'))), 280);
    EXPECT_EQ(TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(599, QLatin1Char('a'))), 696);
    try {
        TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(QString(600, QLatin1Char('a')));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("QRCode muito grande"));
    }
}

TEST(PosPrinterOperations, LogoDrawerCutAndTags)
{
    PrinterCaptura c;
    c.pronta();
    c.p.ConfigLogo.KeyCode1 = 48;
    c.p.ConfigLogo.KeyCode2 = 49;
    // An argument of -1 means "use the configured value": key codes 48 and 49 appear as 30 31,
    // followed by the two scale factors.
    c.p.ImprimirLogo(-1, -1, -1, -1);
    EXPECT_EQ(hex(c.enviado), hex(X("1D284C 0600 3045 30 31 01 01")));
    c.enviado.clear();
    // The given values replace the first key code (50 is 32 in hexadecimal) and one factor; the
    // two -1 arguments keep theirs.
    c.p.ImprimirLogo(50, -1, 2, -1);
    EXPECT_EQ(hex(c.enviado), hex(X("1D284C 0600 3045 32 31 02 01")));
    // A key code passed as an argument is also stored in the configuration, so later calls with -1
    // use it.
    EXPECT_EQ(c.p.ConfigLogo.KeyCode1, 50);

    c.enviado.clear();
    // Drawer 2 is sent as index 01, followed by the pulse times 50 (32) and 200 (C8). The cut with
    // `true` ends in 01, the partial cut.
    c.p.AbrirGaveta(2);
    c.p.CortarPapel(true);
    EXPECT_EQ(hex(c.enviado), hex(X("1B700132C8 1D5601")));

    c.enviado.clear();
    c.p.ImprimirTags();
    EXPECT_TRUE(c.enviado.contains("<ce> - Bloco - Texto Centralizado"));
    // The tag list begins with a reset, so the initialisation is sent again although the printer
    // was ready before, and the condensed font follows.
    EXPECT_TRUE(c.enviado.startsWith(X("1B40 1B32 1B7402 1B2101")));
    EXPECT_TRUE(c.enviado.endsWith(X("1D5600")));
}

TEST(PosPrinterOperations, WriteOnlyPortsAnswerWithoutAsking)
{
    QTemporaryDir dir;
    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.setPorta(QStringLiteral("FILE:") + dir.filePath(QStringLiteral("saida.prn")));
    // A file port cannot answer, so the status is this one flag and nothing is sent to ask for
    // more.
    EXPECT_EQ(p.LerStatusImpressora(3), TVORaPosPrinterStatus {S::stApenasEscrita});
    try {
        p.LerInfoImpressora();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Leitura de Informações não disponível na porta: dtFile"));
    }
    // The yes/no questions do not throw as LerInfoImpressora does: -1 stands for "not known",
    // apart from 0 for no and 1 for yes.
    EXPECT_EQ(p.TemGuilhotina(), -1);
    EXPECT_EQ(p.TemCheque(), -1);
}

TEST(PosPrinterOperations, PortControlReopensAndReinitialisesEachSend)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("saida.prn"));
    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.setPorta(QStringLiteral("FILE:") + arquivo);
    p.ControlePorta = true;
    p.Imprimir(QStringLiteral("a"));
    // With port control the printer counts as active while its device is closed between sends.
    // Code that needs the real state of the port has to ask Device().
    EXPECT_TRUE(p.Ativo());
    EXPECT_FALSE(p.Device().Ativo());
    p.Imprimir(QStringLiteral("b"));
    // A file port starts its file anew at each opening: what is left is the last send,
    // initialised again.
    EXPECT_EQ(hex(lerArquivo(arquivo)), hex(X("1B32 1B7402") + "b"));
}

TEST(PosPrinterStatus, EpsonRepliesDecodeAndBlockPrinting)
{
    ImpressoraTCP imp;
    // In this reply bit 04 is the drawer sensor. 12 has it clear, which reads as open, and 16 in
    // the next test has it set.
    imp.responder(X("100401"), X("12")); // drawer sensor low: drawer open
    // 36 is 12 plus 04 for the cover and 20 for the paper end; in the paper reply below, 1E is 12
    // plus 0C for paper running low.
    imp.responder(X("100402"), X("36")); // cover open, paper end stop
    imp.responder(X("100404"), X("1E")); // paper near end
    // The lengths are explicit because the closing zero byte belongs to the reply. The decoder
    // drops it and the leading underscore, leaving EPSON.
    imp.responder(X("1D4942"), QByteArray("_EPSON\0", 7));
    imp.responder(X("1D4941"), QByteArray("_1.05\0", 6));
    imp.responder(X("1D4943"), QByteArray("_TM-T20\0", 8));
    imp.responder(X("1D4944"), QByteArray("_X5B1\0", 6));
    // Bit 02 reports the cutter. The cheque unit would be bit 08, which is clear, hence
    // Guilhotina=1 and Cheque=0 below.
    imp.responder(X("1D4932"), X("02"));

    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.setPorta(imp.porta());
    const TVORaPosPrinterStatus st = p.LerStatusImpressora(1);
    EXPECT_EQ(nomesStatus(st), QStringLiteral("stPoucoPapel, stSemPapel, stGavetaAberta, stTampaAberta"));
    EXPECT_FALSE(p.Ativo()); // restored

    // The same reply 12 now reads as a closed drawer, since some drawers wire the sensor the other
    // way round.
    p.ConfigGaveta.SinalInvertido = true;
    EXPECT_FALSE(p.LerStatusImpressora(1).contem(S::stGavetaAberta));

    EXPECT_EQ(p.LerInfoImpressora(), QStringLiteral("Fabricante=EPSON\nFirmware=1.05\nModelo=TM-T20\nSerial=X5B1\n"
                                                    "Guilhotina=1\nCheque=0\n MICR=0\nAutenticacao=0"));

    p.Ativar();
    EXPECT_EQ(p.TemGuilhotina(), 1);
    EXPECT_EQ(p.TemCheque(), 0);
    // From here on Imprimir asks for the status first and refuses to print on a blocking
    // condition. This printer is out of paper as well; the message names the open cover.
    p.VerificarImpressora = true;
    p.Buffer().Add(QStringLiteral("linha"));
    try {
        p.Imprimir(QStringLiteral("x"));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Impressora com Tampa Aberta"));
    }
    // The refusal drops the buffered line but leaves the printer active, and nothing of the text
    // reaches the paper.
    EXPECT_TRUE(p.Buffer().isEmpty());
    EXPECT_TRUE(p.Ativo());
    EXPECT_FALSE(imp.impresso().contains("linha"));
}

TEST(PosPrinterStatus, PortControlKeepsThePortOpenThroughTheNestedIdentityQuery)
{
    // A printer with a cheque unit: reading the status asks for the identity in the middle
    // of its own queries, and the port must stay open until the whole reading is done.
    ImpressoraTCP imp;
    imp.responder(X("100401"), X("16")); // drawer closed
    imp.responder(X("100402"), X("12"));
    imp.responder(X("100404"), X("12"));
    imp.responder(X("100405"), X("12")); // slip: paper inserted
    imp.responder(X("10040801"), X("12"));
    imp.responder(X("1D4942"), QByteArray("_EPSON\0", 7));
    imp.responder(X("1D4941"), QByteArray("_1.05\0", 6));
    imp.responder(X("1D4943"), QByteArray("_TM-H6000\0", 10));
    imp.responder(X("1D4944"), QByteArray("_X5B1\0", 6));
    // 0A is 02 for the cutter plus 08 for the cheque unit. The second bit makes the status reading
    // go on to the slip queries above.
    imp.responder(X("1D4932"), X("0A")); // cutter and cheque unit

    // Runs once from an inactive and once from an active printer, because the reading has to give
    // back the state it found.
    for (const bool ativo : {false, true}) {
        TVORaPosPrinter p;
        p.setModelo(M::ppEscPosEpson);
        p.setPorta(imp.porta());
        p.ControlePorta = true;
        if (ativo)
            p.Ativar();
        const TVORaPosPrinterStatus st = p.LerStatusImpressora(1);
        // A port closed by the inner query would leave the remaining status requests unanswered
        // and show up as a reading error.
        EXPECT_FALSE(st.contem(S::stErroLeitura)) << qPrintable(nomesStatus(st));
        EXPECT_EQ(p.TemCheque(), 1);
        EXPECT_TRUE(imp.recebido().contains(X("10040801"))); // the cheque unit was asked too
        EXPECT_EQ(p.Ativo(), ativo);
        EXPECT_FALSE(p.Device().Ativo()); // and the port is closed once the reading ends
    }
}

TEST(PosPrinterStatus, BrandRepliesDecode)
{
    struct Caso {
        M modelo;
        std::vector<std::pair<QByteArray, QByteArray>> respostas;
        const char* esperado;
    };
    const Caso casos[] = {
        // busy + offline; paper near end, paper out, drawer closed, cover closed
        {M::ppEscBematech, {{X("1DF831"), X("18 B6 00 00 00")}}, "stPoucoPapel, stSemPapel, stImprimindo, stOffLine"},
        // online, paper out, drawer open, cover closed, paper near end
        {M::ppEscVox, {{X("05"), X("1F")}}, "stPoucoPapel, stSemPapel, stGavetaAberta"},
        {M::ppEscDaruma, {{X("05"), X("19")}, {X("1D05"), X("D0")}, {X("1BC7"), T("1\r")}, {X("1BC3"), T("2000\r")}, {X("1BE5"), T("0\r")}}, "stErro, stGavetaAberta, stImprimindo"},
        {M::ppEscPosStar, {{X("1D7201"), X("04")}, {X("1D7202"), X("01")}}, "stSemPapel, stGavetaAberta"},
    };
    for (const Caso& c : casos) {
        // A fresh printer for each model is needed: Vox and Daruma both ask with 05 but expect
        // different replies.
        ImpressoraTCP imp;
        for (const auto& [q, r] : c.respostas)
            imp.responder(q, r);
        TVORaPosPrinter p;
        p.setModelo(c.modelo);
        p.setPorta(imp.porta());
        EXPECT_EQ(nomesStatus(p.LerStatusImpressora(1)), QString::fromLatin1(c.esperado))
            << qPrintable(nomeModelo(c.modelo));
    }
}

TEST(PosPrinterStatus, GarbageAndSilenceNeverHangTheCaller)
{
    // Bematech answers one byte where five are due; Epson answers nothing to the identity
    // queries its status reading needs.
    ImpressoraTCP imp;
    imp.responder(X("1DF831"), X("FF"));
    imp.responder(X("100401"), X("FF"));
    imp.responder(X("100402"), X("00"));
    imp.responder(X("100404"), X("00"));
    imp.responder(X("1D4942"), X("FFFEFD")); // never terminated
    QElapsedTimer t;
    t.start();
    TVORaPosPrinter b;
    b.setModelo(M::ppEscBematech);
    b.setPorta(imp.porta());
    // A reply that is too short is reported as a reading error alone; the one byte that came is
    // not decoded into flags.
    EXPECT_EQ(b.LerStatusImpressora(2), TVORaPosPrinterStatus {S::stErroLeitura});

    TVORaPosPrinter e;
    e.setModelo(M::ppEscPosEpson);
    e.setPorta(imp.porta());
    // The FF reply has its offline bit set, so even odd bytes are decoded as they come. The
    // identity that cannot be read does not turn the status into an error.
    const TVORaPosPrinterStatus st = e.LerStatusImpressora(1);
    EXPECT_FALSE(st.contem(S::stErroLeitura));
    EXPECT_TRUE(st.contem(S::stOffLine));
    EXPECT_EQ(e.TemCheque(), -1); // the identity could not be read
    // Covers both printers and their waits for silent replies; the bound is wide so that a slow
    // machine passes and a hang does not.
    EXPECT_LT(t.elapsed(), 20000);
}

TEST(PosPrinterStatus, DarumaConfiguresItselfFromItsIdentity)
{
    ImpressoraTCP imp;
    imp.responder(X("1BC7"), QByteArray("3.10\r"));
    imp.responder(X("1BC3"), QByteArray("20001\r"));
    // The reply holds 40 characters before the carriage return: 12, then 27 zeros, then a 2. That
    // last digit is what appears as CodPage=2 at the end of the test.
    imp.responder(X("1BE5"), QByteArray("000000001000") + QByteArray(27, '0') + "2\r");
    TVORaPosPrinter p;
    p.setModelo(M::ppEscDaruma);
    p.setPorta(imp.porta());
    // The caller's 40 columns are overwritten on activation by what the printer reports; 48 then
    // gives 64 condensed columns.
    p.ColunasFonteNormal = 40;
    p.Ativar();
    EXPECT_EQ(p.ColunasFonteNormal, 48);
    EXPECT_EQ(p.ColunasFonteCondensada(), 64);
    p.Imprimir(QStringLiteral("ok"));
    // The command has 40 positions like the reply above. Just the 31st carries a value, and the
    // others are filled with X.
    const QByteArray cfg = X("1BC6") + QByteArray(30, 'X') + "0" + QByteArray(9, 'X');
    const QByteArray esperado = cfg + X("1B32") + "ok";
    // Imprimir may return before the loopback thread has read the bytes, so the test waits for the
    // whole expected run and not for a count.
    const QByteArray r = aguardarTrecho(imp, esperado);
    EXPECT_TRUE(r.contains(esperado)) << hex(r);
    EXPECT_TRUE(p.CommandSet().Info.contains(QStringLiteral("CodPage=2")));
}

// ---------------------------------------------------------------- end to end

namespace {

// A receipt that brings together alignment, rules, font changes, accents, both kinds of code and
// the cut. The EAN-13 is given with 12 digits; the component has to add the check digit.
const char* const kNfce = "</zera></ce><e><n>MERCADO EXEMPLO LTDA</n></e>\n"
                          "CNPJ 12.345.678/0001-95\n"
                          "</ae></linha_simples>\n"
                          "<c>Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica</c>\n"
                          "%ITENS%"
                          "</linha_dupla>\n"
                          "<ad><n>TOTAL R$ 123,45</n></ad>\n"
                          "</ce><ean13>789123456789</ean13>\n"
                          "<qrcode>https://www.sefaz.exemplo.gov.br/nfce/qrcode?p=35240512345678000195650010000000011000000015|2|1|1|ABCDEF</qrcode>\n"
                          "</ae>AÇÃO: obrigado pela preferência\n"
                          "</corte_total>";

QString receitaNfce()
{
    QString itens;
    // Item numbers are padded to three digits, so the list runs from "001 PRODUTO 1" to "045
    // PRODUTO 45", the two ends that conferirRecibo looks for.
    for (int i = 1; i <= 45; ++i)
        itens += QStringLiteral("%1 PRODUTO %2 UN 1,000 x 2,50 <n>2,50</n>\n").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    // The template is UTF-8; decoding it as Latin-1 would split each accented letter into two
    // characters before the page conversion.
    return QString::fromUtf8(kNfce).replace(QStringLiteral("%ITENS%"), itens);
}

// `ok` starts false and is set as the last step of julgar, so an early return cannot pass for a
// finished judgement.
struct Julgamento {
    bool ok = false;
    QStringList linhas;
    QString codigos;
};

// Runs the virtual printer on the bytes and the bar-code reader on its picture.
Julgamento julgar(const QByteArray& bytes, const QString& pasta, const char* codepage)
{
    Julgamento j;
    const QString bin = pasta + QStringLiteral("/r.bin"), png = pasta + QStringLiteral("/r.png"),
                  txt = pasta + QStringLiteral("/r.txt");
    QFile f(bin);
    if (!f.open(QIODevice::WriteOnly))
        return j;
    f.write(bytes);
    // The renderer is a separate process that opens the file itself, so the buffered bytes have to
    // be on disk first.
    f.close();
    QProcess render;
    render.start(compartilhado() + QStringLiteral("/tools/escpos-render/escpos-render"),
                 {QStringLiteral("--codepage"), QString::fromLatin1(codepage), QStringLiteral("--png"), png,
                  QStringLiteral("--text"), txt, bin});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        // The FAIL and ASSERT macros return without a value and do not compile in a function that
        // returns one, so the failure is added by hand.
        ADD_FAILURE() << render.readAllStandardError().constData();
        return j;
    }
    j.linhas = QString::fromUtf8(lerArquivo(txt)).split(QLatin1Char('\n'));
    QProcess zbar;
    // --raw prints the bare content without the symbol type, and -q leaves out the summary. If
    // nothing is read, `codigos` stays empty and the caller's checks fail.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    zbar.waitForFinished(60000);
    j.codigos = QString::fromUtf8(zbar.readAllStandardOutput());
    j.ok = true;
    return j;
}

// Widths assume 48 columns. The CNPJ line has 23 characters, and half of the remaining 25 gives 12
// spaces. TOTAL has 15, which would leave 33 spaces, but six bytes of bold commands are counted as
// text, hence 27.
void conferirRecibo(const Julgamento& j)
{
    ASSERT_TRUE(j.ok);
    const QString todo = j.linhas.join(QLatin1Char('\n'));
    // Attaches the whole rendered receipt to any failure below, including those whose check prints
    // nothing of its own.
    SCOPED_TRACE(todo.toStdString());
    EXPECT_TRUE(todo.contains(QStringLiteral("{DW:MERCADO EXEMPLO LTDA}"))) << qPrintable(todo);
    // centred by the alignment command still in force
    EXPECT_TRUE(j.linhas.contains(QString(12, QLatin1Char(' ')) + QStringLiteral("CNPJ 12.345.678/0001-95")));
    EXPECT_TRUE(j.linhas.contains(QString(48, QLatin1Char('-'))));
    EXPECT_TRUE(j.linhas.contains(QStringLiteral("001 PRODUTO 1 UN 1,000 x 2,50 2,50")));
    EXPECT_TRUE(j.linhas.contains(QStringLiteral("045 PRODUTO 45 UN 1,000 x 2,50 2,50")));
    EXPECT_TRUE(j.linhas.contains(QString(48, QLatin1Char('='))));
    // the bold bytes count in the right-alignment padding
    EXPECT_TRUE(j.linhas.contains(QString(27, QLatin1Char(' ')) + QStringLiteral("TOTAL R$ 123,45")));
    EXPECT_TRUE(j.linhas.contains(QStringLiteral("AÇÃO: obrigado pela preferência")));
    // The check digit of 789123456789: 36 from the odd places plus three times 33 from the even
    // ones is 135, and 5 more reach the next ten.
    EXPECT_TRUE(todo.contains(QStringLiteral("[BARCODE EAN-13: 7891234567895]"))) << qPrintable(todo);
    EXPECT_TRUE(todo.contains(QStringLiteral("[QR: https://www.sefaz.exemplo.gov.br/nfce/qrcode?p=")));
    EXPECT_TRUE(todo.contains(QStringLiteral("----- CUT -----")));
    // The text above shows what the commands asked for; this shows that the drawn bars can really
    // be scanned.
    EXPECT_TRUE(j.codigos.contains(QStringLiteral("7891234567895"))) << qPrintable(j.codigos);
    EXPECT_TRUE(j.codigos.contains(QStringLiteral(
        "https://www.sefaz.exemplo.gov.br/nfce/qrcode?p=35240512345678000195650010000000011000000015|2|1|1|ABCDEF")))
        << qPrintable(j.codigos);
}

} // namespace

TEST(PosPrinterEndToEnd, TaggedReceiptToFilePortReadsBack)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("cupom.prn"));
    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.setPorta(QStringLiteral("FILE:") + arquivo);
    p.ConfigBarras.MostrarCodigo = true;
    p.Ativar();
    p.Imprimir(receitaNfce());
    // Closes the file port before the file is read back.
    p.Desativar();
    // The renderer must be told the page the printer used, here the default 850, or the accented
    // lines would not match.
    conferirRecibo(julgar(lerArquivo(arquivo), dir.path(), "cp850"));
}

TEST(PosPrinterEndToEnd, SameReceiptOverLoopbackTcpForEveryEscPosBrand)
{
    // Brands whose bar-code and QR commands are the ESC/POS ones the virtual printer knows.
    const std::pair<M, const char*> modelos[] = {{M::ppEscPosEpson, "cp1252"},
                                                 {M::ppEscGPrinter, "cp850"},
                                                 {M::ppEscSunmi, "cp860"},
                                                 {M::ppEscPosStar, "cp437"}};
    // The one name serves both sides: "cp1252" goes to the renderer as it is and becomes "pc1252"
    // to set the component's page.
    for (const auto& [modelo, codepage] : modelos) {
        SCOPED_TRACE(qPrintable(nomeModelo(modelo)));
        QTemporaryDir dir;
        ImpressoraTCP imp;
        TVORaPosPrinter p;
        p.setModelo(modelo);
        p.PaginaDeCodigo = paginaCodigoPorNome(QString::fromLatin1(codepage).replace(QLatin1String("cp"), QLatin1String("pc")));
        p.setPorta(imp.porta());
        p.Ativar();
        QString texto = receitaNfce();
        // The letter would be printed as a question mark, so the text is changed beforehand and
        // the accents that do exist are still checked.
        if (modelo == M::ppEscPosStar) // no "Ã" in code page 437
            texto.replace(QStringLiteral("AÇÃO"), QStringLiteral("AÇAO"));
        p.Imprimir(texto);
        p.Desativar();
        // The loopback printer may still be reading when Desativar returns, so the bytes are
        // awaited by count.
        const QByteArray bytes = aguardar(imp, 2300);
        ASSERT_GT(bytes.size(), 2300);
        const Julgamento j = julgar(bytes, dir.path(), codepage);
        // conferirRecibo looks for the line with "AÇÃO", which this model's text no longer has, so
        // a shorter set of checks is used.
        if (modelo == M::ppEscPosStar) {
            EXPECT_TRUE(j.linhas.contains(QStringLiteral("AÇAO: obrigado pela preferência")));
            EXPECT_TRUE(j.codigos.contains(QStringLiteral("7891234567895")));
        } else {
            conferirRecibo(j);
        }
    }
}

TEST(PosPrinterStatus, BrandIdentityRepliesDecode)
{
    struct Caso {
        M modelo;
        std::vector<std::pair<QByteArray, QByteArray>> respostas;
        const char* esperado;
    };
    // The expected text fixes the order of the keys too: Sunmi lists the firmware first, Bematech
    // the model. Sunmi's replies have no leading underscore, unlike Epson's, and Datecs pads its
    // fields with spaces that must not appear in the result.
    const Caso casos[] = {
        {M::ppEscBematech,
         {{X("1DF92700"), T("MP-4200 TH")}, {X("1DF92701"), T("SN123")}, {X("1DF92703"), T("1.2")}, {X("1DF831"), X("00 90 00 00 00")}},
         "Modelo=MP-4200 TH\nSerial=SN123\nFirmware=1.2\nGuilhotina=1"},
        {M::ppEscSunmi,
         {{X("1D4941"), QByteArray("2.0\0", 4)}, {X("1D4942"), QByteArray("SUNMI\0", 6)}, {X("1D4943"), QByteArray("NT311\0", 6)}, {X("1D4944"), QByteArray("N1\0", 3)}},
         "Firmware=2.0\nFabricante=SUNMI\nModelo=NT311\nSerial=N1\nGuilhotina=1"},
        {M::ppCustomPos,
         {{X("1D4903"), T("1.01")}, {X("1D4901"), X("8E")}, {X("1D49FF"), X("0229")}, {X("1D4902"), X("02")}},
         "Fabricante=CUSTOM\nFirmware=1.01\nModelo=Q3X\nGuilhotina=1"},
        {M::ppEscDatecs,
         {{X("1B5A"), T("EP-55                 01A")}, {X("1B4E"), T(" 77 ")}},
         "Fabricante=Datecs\nModelo=EP-55\nFirmware=01A\nSerial=77\nGuilhotina=0"},
    };
    for (const Caso& c : casos) {
        ImpressoraTCP imp;
        for (const auto& [q, r] : c.respostas)
            imp.responder(q, r);
        TVORaPosPrinter p;
        p.setModelo(c.modelo);
        p.setPorta(imp.porta());
        EXPECT_EQ(p.LerInfoImpressora(), QString::fromLatin1(c.esperado)) << qPrintable(nomeModelo(c.modelo));
    }
}

TEST(PosPrinterEndToEnd, ImagesAndLogosReachThePaper)
{
    QTemporaryDir dir;
    // A 40 x 24 picture, dark on its left half.
    QImage img(40, 24, QImage::Format_RGB32);
    // QImage does not initialise its pixels, so the white half has to be painted as well.
    img.fill(Qt::white);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    const QString bmp = dir.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(img.save(bmp, "BMP"));

    const QString arquivo = dir.filePath(QStringLiteral("img.prn"));
    TVORaPosPrinter p;
    p.setModelo(M::ppEscPosEpson);
    p.setPorta(QStringLiteral("FILE:") + arquivo);
    p.Ativar();
    p.ImprimirImagemArquivo(bmp); // raster graphics (two key codes configured)
    p.Imprimir(QStringLiteral("\n<bmp>") + bmp + QStringLiteral("</bmp>\n"));
    // With the second key code at zero the same call changes its method and sends the picture in
    // column slices.
    p.ConfigLogo.KeyCode1 = 1;
    p.ConfigLogo.KeyCode2 = 0;
    p.ImprimirImagemArquivo(bmp); // column slices
    // Storing must come before printing: the renderer knows the logo just from this stream, so
    // both commands go into the same file.
    p.GravarLogoArquivo(bmp); // legacy stored logo ...
    p.ImprimirLogo(); // ... printed from the same stream
    p.Desativar();

    const Julgamento j = julgar(lerArquivo(arquivo), dir.path(), "cp850");
    ASSERT_TRUE(j.ok);
    // raster, <bmp> block, column slices and the stored logo, each at the picture's size
    EXPECT_EQ(j.linhas.count(QStringLiteral("[IMAGE 40x24]")), 4) << j.linhas.join(QLatin1Char('\n')).toStdString();
    try {
        // The printer is inactive by now, yet the error names the file: its existence is checked
        // before the state of the port.
        p.ImprimirImagemArquivo(dir.filePath(QStringLiteral("falta.bmp")));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo: ") + dir.filePath(QStringLiteral("falta.bmp")) + QStringLiteral(" não encontrado"));
    }
}
