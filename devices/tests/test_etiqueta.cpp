// Label printers: the component's job assembly and the commands of each language, checked
// against the languages' own command forms, and whole jobs printed to a file port.
#include "devices/labels/etiqueta.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace quorel;
using enum TVORaETQModelo;
using O = TVORaETQOrientacao;
using B = TVORaETQBarraExibeCodigo;

namespace {

// Kept as a QByteArray rather than a plain literal so that it can start a chain of + with
// literals; two adjacent const char* values would not concatenate.
const QByteArray kStx("\x02");

// A component on a file port, set as the label screens set it.
struct Impressora {
    // Declared before the component on purpose: members are destroyed in reverse order, so etq
    // goes first and the temporary directory is removed only afterwards.
    QTemporaryDir dir;
    TVORaETQ etq;
    QString arquivo;

    // The model is chosen before any setting is made, because ETQ() reaches the settings of the
    // current language and a change of model carries only some of them over. The port comes last.
    // The component is left inactive; the tests print or load images without calling Ativar
    // themselves.
    explicit Impressora(TVORaETQModelo modelo, TVORaETQUnidade unidade = TVORaETQUnidade::etqMilimetros)
    {
        arquivo = dir.filePath(QStringLiteral("etiqueta.prn"));
        etq.SetModelo(modelo);
        etq.ETQ().Unidade = unidade;
        etq.ETQ().Temperatura = 15;
        etq.ETQ().Velocidade = -1;
        etq.ETQ().LimparMemoria = true;
        etq.SetPorta(QStringLiteral("FILE:") + arquivo);
    }
    // Reopens the file at each call, so it returns everything written up to that moment. A file
    // that cannot be opened, for instance because nothing was printed yet, reads as empty instead
    // of failing.
    QByteArray Enviado() const
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Looks at the command most recently queued, which is how the tests check a single command
    // without printing. The empty check is needed because back() on an empty list is undefined,
    // and a finished job empties the list.
    QByteArray Ultimo() const { return etq.ListaCmd().isEmpty() ? QByteArray() : etq.ListaCmd().back(); }
};

// A monochrome BMP of the given rows (each row's bytes, top first).
QByteArray bmpMono(int largura, const QList<QByteArray>& linhas)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 16 gives (16 + 31) / 32 = 1, so 4
    // bytes, of which only 2 carry pixels.
    const int porLinha = ((largura + 31) / 32) * 4;
    const int altura = static_cast<int>(linhas.size());
    QByteArray pixels;
    // Rows are stored bottom first in a BMP with a positive height, so the list, which is given
    // top first, is walked backwards.
    for (int y = altura - 1; y >= 0; --y)
        pixels += linhas[y].leftJustified(porLinha, '\0');
    // These copy the integer's bytes as they lie in memory, so the result is little-endian, as BMP
    // requires, only on a little-endian host.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The fields must add up to the 40 bytes announced in the first one: nine 32-bit values and
    // two 16-bit ones, the planes and the bits per pixel, both 1.
    QByteArray dib = le32(40) + le32(quint32(largura)) + le32(quint32(altura)) + le16(1) + le16(1) + le32(0)
        + le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(2) + le32(0);
    // The length is given because the literal contains zero bytes and would otherwise be cut at
    // the first. Index 0 is black and index 1 is white, so a set bit in a row is a white pixel.
    const QByteArray paleta = QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8);
    // The pixels start after the 14-byte file header, the 40-byte info header and the 8-byte
    // palette, at offset 62. A picture of two 4-byte rows therefore makes a file of 70 bytes.
    const quint32 inicio = 14 + 40 + 8;
    return "BM" + le32(inicio + quint32(pixels.size())) + le32(0) + le32(inicio) + dib + paleta + pixels;
}

// Builds the smallest useful PCX: the fixed 128-byte header with one bit per pixel and one plane,
// then a single run. In that run 0xC1 means "repeat once" and 0xFF is the repeated byte. The total
// of 130 bytes is the size the EPL2 test expects in its GM command.
QByteArray pcxMono()
{
    QByteArray h(128, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    h[65] = 1;
    return h + QByteArray("\xC1\xFF", 2);
}

} // namespace

TEST(Etiqueta, SemLinguagemNadaEImplementado)
{
    // No SetModelo call is made, so the component still has its undefined language, which refuses
    // every command tried here. The message must name both the command and the language.
    TVORaETQ etq;
    try {
        etq.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QStringLiteral("x"));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Metodo: ComandoImprimirTexto não implementada em: Não Definida");
    }
    EXPECT_THROW(etq.ImprimirLinha(0, 0, 1, 1), Erro);
}

TEST(Etiqueta, ConversaoDeUnidades)
{
    TVORaETQ etq;
    TVORaETQClass& l = etq.ETQ();
    l.Unidade = TVORaETQUnidade::etqMilimetros;
    EXPECT_EQ(l.ConverterUnidade(TVORaETQUnidade::etqMilimetros, 17), 17);
    // Converting 10 mm gives 80 dots, that is 8 dots per millimetre at the resolution the
    // component starts with.
    EXPECT_EQ(l.ConverterUnidade(TVORaETQUnidade::etqDots, 10), 80);
    l.Unidade = TVORaETQUnidade::etqPolegadas;
    l.DPI = TVORaETQDPI::dpi300;
    // One inch is exactly the DPI value, so this shows that the conversion follows the DPI setting
    // and not a fixed factor.
    EXPECT_EQ(l.ConverterUnidade(TVORaETQUnidade::etqDots, 1), 300);
}

// Switching language keeps the resolution, speed, temperature, advance and memory clearing, while
// the cutter, back feed and code page return to their initial values. A setting added to the
// language class has to fall on one side or the other.
TEST(Etiqueta, TrocaDeLinguagemGuardaSoParteDosAjustes)
{
    TVORaETQ etq;
    etq.SetModelo(etqZPLII);
    TVORaETQClass& z = etq.ETQ();
    z.DPI = TVORaETQDPI::dpi300;
    z.Unidade = TVORaETQUnidade::etqDots;
    z.Velocidade = 3;
    z.Temperatura = 12;
    z.Avanco = 5;
    z.LimparMemoria = false;
    z.Guilhotina = true;
    z.BackFeed = TVORaETQBackFeed::bfOn;
    z.PaginaDeCodigo = TVORaETQPaginaCodigo::pce850;
    etq.SetModelo(etqZPLII); // same value: nothing changes
    // The cutter flag is one of the settings that a real switch loses, so its survival shows that
    // setting the same model does nothing.
    EXPECT_TRUE(etq.ETQ().Guilhotina);
    etq.SetModelo(etqEpl2);
    // The settings are fetched again through ETQ() after the switch; the reference z was taken
    // from the previous language and is not used from here on.
    const TVORaETQClass& e = etq.ETQ();
    EXPECT_EQ(e.ModeloStr, u"EPL2");
    EXPECT_EQ(e.DPI, TVORaETQDPI::dpi300);
    EXPECT_EQ(e.Velocidade, 3);
    EXPECT_EQ(e.Temperatura, 12);
    EXPECT_EQ(e.Avanco, 5);
    EXPECT_FALSE(e.LimparMemoria);
    EXPECT_FALSE(e.Guilhotina);
    EXPECT_EQ(e.BackFeed, TVORaETQBackFeed::bfNone);
    EXPECT_EQ(e.PaginaDeCodigo, TVORaETQPaginaCodigo::pceNone);

    Impressora p(etqPpla);
    // The model can change only while the component is inactive, so activation alone is enough to
    // make the next call fail.
    p.etq.Ativar();
    try {
        p.etq.SetModelo(etqZPLII);
        FAIL();
    } catch (const Erro& e2) {
        EXPECT_EQ(e2.mensagem(), u"Não é possível mudar o Modelo com VORaETQ Ativo");
    }
}

TEST(Etiqueta, TrabalhoPplaGravadoNaPortaArquivo)
{
    Impressora p(etqPpla);
    // Without a code page the accents are dropped, so "Açúcar" is sent as "Acucar".
    p.etq.ImprimirTexto(O::orNormal, QStringLiteral("2"), 1, 1, 10, 5, QStringLiteral("Açúcar"));
    p.etq.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barEAN13, 2, 2, 20, 5, QStringLiteral("7891234567895"), 10,
                         B::becSIM);
    // No label was explicitly started or finished, so Imprimir itself adds the opening and closing
    // commands around the two queued fields.
    p.etq.Imprimir(1, 0);
    // Positions go out in tenths of a millimetre with four digits: 10 and 5 become 0100 and 0050
    // in the text field, after orientation 1, font 2 and multipliers 1 and 1. The bar code carries
    // its height of 10 mm as 100, then 0200 and 0050. The temperature of 15 gives H15, while the
    // speed of -1 sends no command. An advance of 0 is written as f220.
    EXPECT_EQ(p.Enviado(), kStx + "L\r" + kStx + "V0\r" + kStx + "m\r" + kStx + "Q\rH15\rD11\r" + "121100001000050Acucar\r" + "1F2210002000050" + "7891234567895\r" + "Q0001\rE\r" + kStx + "f220\r" + kStx + "Q");
    EXPECT_TRUE(p.etq.ListaCmd().isEmpty());
    EXPECT_FALSE(p.etq.EtqInicializada());
}

TEST(Etiqueta, DuasEtiquetasNumTrabalho)
{
    Impressora p(etqZPLII, TVORaETQUnidade::etqDots);
    p.etq.IniciarEtiqueta();
    p.etq.ImprimirTexto(O::orNormal, QStringLiteral("0"), 20, 30, 0, 0, QStringLiteral("A"));
    // Finishing the label closes it with its own copy count, ^PQ3, but keeps the job open, so a
    // second label can be queued behind it.
    p.etq.FinalizarEtiqueta(3, 0);
    p.etq.IniciarEtiqueta();
    p.etq.ImprimirTexto(O::orNormal, QStringLiteral("0"), 20, 30, 0, 0, QStringLiteral("B"));
    // Imprimir finishes the label still open; its copy count of 0 is sent as ^PQ1.
    p.etq.Imprimir(0, 0);
    // This opening block is repeated for each label, because each ^XA to ^XZ pair stands alone.
    // The ^MCY after the last ^XZ is sent once for the whole job.
    const QByteArray inicio = "^XA\r\n^MMT\r\n^MCY\r\n~SD15\r\n^PON\r\n";
    EXPECT_EQ(p.Enviado(), inicio + "^FO0,0^A0N,30,20^FDA^FS\r\n^PQ3\r\n^XZ\r\n" + inicio + "^FO0,0^A0N,30,20^FDB^FS\r\n^PQ1\r\n^XZ\r\n^MCY");
}

TEST(Etiqueta, Ppla)
{
    Impressora p(etqPpla);
    auto& e = p.etq;
    e.ImprimirTexto(O::orNormal, QStringLiteral("2"), 1, 1, 0, 0, QStringLiteral("X"));
    EXPECT_EQ(p.Ultimo(), "121100000000000X");
    // The limit comes from the four-digit position field: 999 mm is 9990 tenths and fits, while
    // 1000 mm would be 10000 and need a fifth digit.
    EXPECT_NO_THROW(e.ImprimirLinha(999, 0, 1, 1));
    EXPECT_THROW(e.ImprimirLinha(1000, 0, 1, 1), Erro);
    e.ETQ().Unidade = TVORaETQUnidade::etqDots;
    // Multipliers above 9 continue as letters, so 10 is A and 23 is N. Font 9 takes its sub-font
    // as three digits, 012. The position of 80 dots is converted to 10 mm and sent as 0100.
    e.ImprimirTexto(O::orNormal, QStringLiteral("9"), 10, 23, 80, 0, QStringLiteral("X"), 12);
    EXPECT_EQ(p.Ultimo(), "19AN01201000000X");
    try {
        e.ImprimirTexto(O::orNormal, QStringLiteral("1"), 24, 1, 0, 0, QStringLiteral("X"));
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Informe um valor entre 0 e 24");
    }
    e.ETQ().Unidade = TVORaETQUnidade::etqMilimetros;
    // Reverse mode is sent only when it changes.
    e.ImprimirTexto(O::orNormal, QStringLiteral("1"), 1, 1, 0, 0, QStringLiteral("R1"), 0, true);
    // The mode command travels in the same list entry as the text, in front of it. The language
    // remembers the last mode between calls, so the order of these three texts matters: on, still
    // on, off.
    EXPECT_TRUE(p.Ultimo().startsWith("A5\r\n1"));
    e.ImprimirTexto(O::orNormal, QStringLiteral("1"), 1, 1, 0, 0, QStringLiteral("R2"), 0, true);
    EXPECT_TRUE(p.Ultimo().startsWith("11"));
    e.ImprimirTexto(O::orNormal, QStringLiteral("1"), 1, 1, 0, 0, QStringLiteral("N"), 0, false);
    EXPECT_TRUE(p.Ultimo().startsWith("A1\r\n"));

    e.ImprimirBarras(O::orNormal, QStringLiteral("e"), QStringLiteral("2"), QStringLiteral("2"), 0, 0, QStringLiteral("1"), 1,
                     B::becSIM);
    // The case of the code letter tells the printer whether to print the digits: upper case shows
    // them and lower case hides them, whatever case the caller passed.
    EXPECT_EQ(p.Ultimo().at(1), 'E');
    e.ImprimirBarras(O::orNormal, QStringLiteral("e"), QStringLiteral("2"), QStringLiteral("2"), 0, 0, QStringLiteral("1"), 1,
                     B::becNAO);
    EXPECT_EQ(p.Ultimo().at(1), 'e');
    EXPECT_THROW(e.ImprimirBarras(O::orNormal, QStringLiteral("U"), QStringLiteral("2"), QStringLiteral("2"), 0, 0,
                                  QStringLiteral("1")),
                 Erro);
    // This overload takes a bar code type and must translate it to a PPLA letter; a type without a
    // translation raises an error instead of sending a wrong code.
    try {
        e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barSTANDARD, 2, 2, 0, 0, QStringLiteral("1"));
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Código barSTANDARDnão suportado por: PPLA");
    }
    e.ImprimirQRCode(0, 0, QStringLiteral("X"), 4, 1, 2);
    // The module width of 4 appears twice, as 44, and error level 1 becomes M.
    EXPECT_EQ(p.Ultimo(), "1W1D4400000000000"
                          "2,MA,X");

    e.ETQ().Temperatura = 0;
    e.ETQ().Velocidade = 5;
    // The speed causes the failure, not the temperature: with the speed back at -1, the same
    // temperature of 0 prints further down.
    EXPECT_THROW(e.Imprimir(), Erro);
    EXPECT_TRUE(e.ListaCmd().isEmpty()); // a failed job leaves nothing behind
    e.ETQ().Velocidade = -1;
    try {
        // 780 is the first value past the accepted range.
        e.Imprimir(1, 780);
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Avanço de Etiquetas deve ser de 0 a 779");
    }
    // The copy count has four digits in the Q command, so 10000 does not fit; 0 copies, in the
    // next call, is sent as Q0001.
    EXPECT_THROW(e.Imprimir(10000, 0), Erro);
    e.Imprimir(0, 0);
    const QByteArray job = p.Enviado();
    EXPECT_FALSE(job.contains("\rH")); // temperature 0 sends no H line
    EXPECT_TRUE(job.contains(QByteArray("Q0001\rE\r" + kStx + "f220")));
}

TEST(Etiqueta, PplaCarregaBmpComoHex)
{
    Impressora p(etqPpla);
    QString nome = QStringLiteral("logo-1.bmp");
    const QByteArray bmp = bmpMono(16, {QByteArray("\x0F\xF0", 2), QByteArray("\xAA\x55", 2)});
    // The name is an in-out argument: it comes back as the printer will know it, in upper case
    // with the hyphen and the dot removed, so "logo-1.bmp" becomes LOGO1BMP.
    p.etq.CarregarImagem(bmp, nome, true, QStringLiteral("BMP"));
    EXPECT_EQ(nome, u"LOGO1BMP");
    const QByteArray enviado = p.Enviado();
    EXPECT_TRUE(enviado.startsWith(QByteArray(kStx + "IAFLOGO1BMP\r8002"))) << enviado.toStdString();
    const QList<QByteArray> linhas = enviado.split('\r');
    ASSERT_GE(linhas.size(), 4);
    // Each row is one record: 80, the byte count 02 for 16 pixels, and the two bytes as four hex
    // digits, 8 characters in all. The first element of the split holds the header with the name,
    // and FFFF ends the image.
    EXPECT_EQ(linhas[1].size(), 8);
    EXPECT_EQ(linhas[2].size(), 8);
    EXPECT_EQ(linhas[3], "FFFF");
    EXPECT_NE(linhas[1], linhas[2]);
    EXPECT_THROW(p.etq.CarregarImagem(QByteArray("nao"), nome, true, QStringLiteral("BMP")), Erro);
    // The bytes are a valid BMP here, so it is the declared type alone that is refused.
    EXPECT_THROW(p.etq.CarregarImagem(bmp, nome, true, QStringLiteral("JPG")), Erro);
}

TEST(Etiqueta, ZplII)
{
    Impressora p(etqZPLII);
    auto& e = p.etq;
    e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 20, 30, 10, 5, QStringLiteral("ABC"));
    // Millimetres become dots at 8 per millimetre. The call gives the vertical position first but
    // ^FO wants the horizontal one first, so 10 and 5 come out as 40,80. The font size is likewise
    // turned round, height 30 before width 20.
    EXPECT_EQ(p.Ultimo(), "^FO40,80^A0N,30,20^FDABC^FS");
    // Only a backslash or a caret makes the text need hex escapes, and ^FH is added just in those
    // cases. The caret is 5E in hex, so "A^B" is sent as A\5EB; the percent sign passes as it is.
    struct {
        QString texto;
        QByteArray campo;
    } campos[] = {{QStringLiteral("50%"), "^FD50%^FS"},
                  {QStringLiteral("C:\\X"), "^FH\\^FDC:\\5CX^FS"},
                  {QStringLiteral("A^B"), "^FH\\^FDA\\5EB^FS"}};
    for (const auto& c : campos) {
        e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, c.texto);
        EXPECT_TRUE(p.Ultimo().endsWith(c.campo)) << p.Ultimo().toStdString();
    }
    e.ETQ().PaginaDeCodigo = TVORaETQPaginaCodigo::pce1252;
    e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QStringLiteral("é"));
    // With code page 1252 the letter is the byte E9 and is sent escaped; without a code page it
    // falls back to a plain e.
    EXPECT_TRUE(p.Ultimo().endsWith("^FH\\^FD\\E9^FS"));
    e.ETQ().PaginaDeCodigo = TVORaETQPaginaCodigo::pceNone;
    e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QStringLiteral("é"));
    EXPECT_TRUE(p.Ultimo().endsWith("^FDe^FS"));

    e.ImprimirQRCode(0, 0, QStringLiteral("X"), 4, 0, 2);
    EXPECT_EQ(p.Ultimo(), "^FO0,0^BQN,2,4,^FDLA,X^FS");
    e.ETQ().Unidade = TVORaETQUnidade::etqDots;
    e.ImprimirLinha(0, 0, 40, 3);
    EXPECT_EQ(p.Ultimo(), "^FO0,0^GB40,3,3,B,0^FS");
    e.ImprimirCaixa(0, 0, 40, 30, 2, 3, 12);
    // The two thicknesses, 2 and 3, share the single thickness value that ^GB has, and 3 is sent.
    // The rounding of 12 is cut to 8, the highest ^GB accepts.
    EXPECT_EQ(p.Ultimo(), "^FO0,0^GB40,30,3,B,8^FS^FS");
    e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barEAN13, 3, 2, 0, 0, QStringLiteral("789"), 50, B::becSIM);
    // ^BY receives the narrow bar, 2, and the height; the wide bar of 3 is not sent for this code.
    EXPECT_EQ(p.Ultimo(), "^FO0,0^BY2,,50^BEN,50,Y,N^FD789^FS");
    EXPECT_THROW(e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 32001, 0, QStringLiteral("x")), Erro);
    EXPECT_THROW(e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QString(256, u'x')), Erro);

    TVORaETQClass& z = e.ETQ();
    z.Temperatura = 0;
    EXPECT_EQ(z.ComandoTemperatura(), "~SD00");
    z.Temperatura = 31;
    EXPECT_THROW(z.ComandoTemperatura(), Erro);
    z.Velocidade = 1;
    // A speed of 1 is raised to the lowest accepted value, 2, whereas 13 is refused with an error,
    // so the two ends behave differently.
    EXPECT_EQ(z.ComandoVelocidade(), "^PR2");
    z.Velocidade = 13;
    try {
        z.ComandoVelocidade();
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Velocidade deve ser de 2 a 12 ");
    }
    EXPECT_THROW(z.ComandoCopias(1000), Erro);
    // 31C3 is the well-known check value of the CRC-16 with polynomial 1021 and initial value 0
    // for the text "123456789".
    EXPECT_EQ(CrcZB64("123456789"), "31C3");
}

TEST(Etiqueta, ZplIICarregaEApagaImagens)
{
    Impressora p(etqZPLII);
    QString nome = QStringLiteral("logo.bmp");
    const QByteArray bmp = bmpMono(8, {QByteArray("\xF0", 1)});
    p.etq.CarregarImagem(bmp, nome, true, QString());
    EXPECT_EQ(nome, u"LOGO.GRF");
    // The row F0 becomes 0F because a set bit is white in this BMP but prints black in ZPL. The
    // two numbers are the total size and the bytes per row, both 1 for an 8 by 1 picture. An
    // existing image of that name is deleted first.
    EXPECT_EQ(p.Enviado(), "^IDR:LOGO.GRF^FS~DGR:LOGO.GRF,1,1,0F");
    p.etq.ApagarImagem(QStringLiteral("*"));
    EXPECT_TRUE(p.Enviado().endsWith("^XA^IDR:*.*^FS^XZ"));

    Impressora esc(etqEscLabel);
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    png.save(&buf, "PNG");
    QString n2 = QStringLiteral("foto.png");
    esc.etq.CarregarImagem(bytes, n2, true, QString());
    // EscLabel receives the PNG file byte for byte, with its size in front, instead of converted
    // pixels.
    EXPECT_EQ(esc.Enviado(), "^IDR:FOTO.PNG^FS~DYR:FOTO.PNG,B,P," + QByteArray::number(bytes.size()) + ",0," + bytes);
}

TEST(Etiqueta, EscLabel)
{
    Impressora p(etqEscLabel, TVORaETQUnidade::etqDots);
    p.etq.DefinirDimensoes(400, 240, 24, 0);
    p.etq.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QStringLiteral("A"));
    p.etq.Imprimir(1000, 0); // beyond ZPL II's limit, within EscLabel's
    const QByteArray job = p.Enviado();
    // The dimensions of 400, 240 and 24 are sent in the label's opening block, so DefinirDimensoes
    // has to be called before the job is printed.
    EXPECT_TRUE(job.startsWith("^XA\r\n^S(CLM,D,W\r\n^MMT\r\n^S(CLS,P,400\r\n^S(CLS,L,240\r\n^S(CLS,C,24\r\n^MCY\r\n"
                               "^S(CLR,R,200\r\n^S(CLR,P,200\r\n^S(CLR,Z,200\r\n^PON\r\n"))
        << job.toStdString();
    EXPECT_TRUE(job.contains("^FO0,0^A0N,1,1^F(C0,0,0,255,D,255,255,255,0,D^FDA^FS"));
    EXPECT_TRUE(job.contains("^PQ1000"));
}

TEST(Etiqueta, Epl2)
{
    Impressora p(etqEpl2, TVORaETQUnidade::etqDots);
    auto& e = p.etq;
    e.ImprimirTexto(O::orNormal, QStringLiteral("3"), 1, 1, 80, 40, QStringLiteral("ABC"));
    EXPECT_EQ(p.Ultimo(), "A40,80,0,3,1,1,N,\"ABC\"");
    e.ImprimirTexto(O::orNormal, QStringLiteral("0"), 1, 1, 0, 0, QStringLiteral("C:\\X"));
    // Font 0 is replaced by font 3, and the backslash is doubled because EPL2 uses it as the
    // escape character.
    EXPECT_EQ(p.Ultimo(), "A0,0,0,3,1,1,N,\"C:\\\\X\"");
    e.ImprimirTexto(O::orNormal, QStringLiteral("5"), 1, 1, 0, 0, QStringLiteral("abc"));
    // Font 5 receives its text in upper case.
    EXPECT_TRUE(p.Ultimo().endsWith(",5,1,1,N,\"ABC\""));
    e.ImprimirTexto(O::orNormal, QStringLiteral("1"), 1, 1, 0, 0, QStringLiteral("\"A\"B"));
    // Text that already begins with a quotation mark is passed on unchanged, neither quoted again
    // nor escaped.
    EXPECT_TRUE(p.Ultimo().endsWith(",N,\"A\"B"));
    EXPECT_THROW(e.ImprimirTexto(O::orNormal, QStringLiteral("6"), 1, 1, 0, 0, QStringLiteral("x")), Erro);

    try {
        e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barEAN13, 4, 1, 0, 0, QStringLiteral("789"), 50);
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Barra Fina para o Cod.Barras E30 deve ser de 2 a 4");
    }
    e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barEAN13, 4, 2, 0, 0, QStringLiteral("789"), 50, B::becSIM);
    // The call gives the wide bar first, 4 then 2, while the command wants the narrow one first.
    // The B after the height asks for readable digits.
    EXPECT_EQ(p.Ultimo(), "B0,0,0,E30,2,4,50,B,\"789\"");
    EXPECT_THROW(e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barCODE39, 4, 1, 0, 0, QStringLiteral("1")), Erro);
    // The smallest narrow bar depends on the code: 1 is refused for EAN-13 and Code 39 but
    // accepted for Code 128.
    EXPECT_NO_THROW(e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barCODE128, 4, 1, 0, 0, QStringLiteral("1")));
    try {
        e.ImprimirBarras(O::orNormal, TVORaTipoCodBarra::barCODE128, 2, 3, 0, 0, QStringLiteral("1"));
        FAIL();
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), u"Barra Fina deve ser inferior ou Igual a Barra Larga");
    }
    e.ImprimirCaixa(10, 10, 100, 50, 2, 3);
    // EPL2 wants the opposite corner and not the size, so a box at 10,10 measuring 100 by 50 ends
    // at 110,60.
    EXPECT_EQ(p.Ultimo(), "X10,10,3,110,60");

    TVORaETQClass& l = e.ETQ();
    l.Velocidade = 0;
    // Zero is a real speed in EPL2; only the negative value means that no command is sent.
    EXPECT_EQ(l.ComandoVelocidade(), "S0");
    l.Velocidade = -1;
    EXPECT_TRUE(l.ComandoVelocidade().isEmpty());
    l.Temperatura = 16;
    EXPECT_THROW(l.ComandoTemperatura(), Erro);
    l.Temperatura = 10;

    const QString arquivo = p.dir.filePath(QStringLiteral("logo.pcx"));
    {
        // The block ends the life of the QFile, which closes and flushes it before CarregarImagem
        // opens the same path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pcxMono());
    }
    QString nome = QStringLiteral("logo");
    e.CarregarImagem(arquivo, nome);
    EXPECT_EQ(nome, u"LOGO");
    EXPECT_EQ(p.Enviado(), "GK\"LOGO\"\nGK\"LOGO\"\nGM\"LOGO\"130\n" + pcxMono());
    try {
        e.CarregarImagem(p.dir.filePath(QStringLiteral("falta.pcx")), nome);
        FAIL();
    } catch (const Erro& x) {
        EXPECT_TRUE(x.mensagem().endsWith(u"falta.pcx não encontrado"));
    }
}
