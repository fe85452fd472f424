// Scales: every model's reply parsing from scripted bytes, and whole readings over a real
// pseudo-terminal whose peer answers as a scale, answers garbage or stays silent.
#include "testsupport/balanca_pty.h"
#include "testsupport/espera.h"
#include "devices/scales/balanca.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace quorel;
using enum TVORaBALModelo;

namespace {

// Wraps a literal so that it can be joined with + to other pieces. The length is taken up to the
// first zero byte, so a reply containing one cannot be built this way.
QByteArray B(const char* s) { return QByteArray(s); }
// Keeping the control bytes in constants of their own also avoids an escape trap: in a literal
// such as \x0201250 the digits would be read as part of the escape. They have to stay above
// kCasos, whose initializer uses them.
const QByteArray STX("\x02"), ETX("\x03"), CR("\r"), LF("\n"), SOH("\x01");

// The parser raises: the read turns it into -9.
constexpr double kFalhaNaLeitura = -99;

// One reply fed straight to the parser, with no port involved; nota appears in the failure trace.
struct Caso {
    TVORaBALModelo modelo;
    QByteArray resposta;
    // A weight or a status code: -1 goes with unstable, -2 with negative, -9 with a reply that is
    // empty or unreadable, -10 with overload. A value below zero is not a code in itself, as the
    // Toledo 2090 row with r expects -1.25. Plain digits are scaled by the model: 01250 / 1000 =
    // 1.25 for Filizola, 12345 / 100 = 123.45 for Digitron.
    double esperado;
    const char* nota;
};

// Scripted replies and their outcomes, from the protocols' frames.
const std::vector<Caso> kCasos = {
    {balNenhum, STX + "01250" + ETX, 0, "generic without positions"},
    {balFilizola, STX + "01250" + ETX, 1.25, "Filizola grams"},
    {balFilizola, STX + "IIIII" + ETX, -1, "Filizola unstable"},
    {balFilizola, B("01250\r"), 1.25, "Filizola without STX reads from the start"},
    {balFilizola, STX + "NNNNN" + ETX, -2, "Filizola negative"},
    {balFilizola, STX + "SSSSS" + ETX, -10, "Filizola overload"},
    {balFilizola, QByteArray(), 0, "Filizola empty"},
    {balRinnert, B("+001,250") + ETX, 1.25, "Rinnert"},
    {balMuller, B("+001.250"), 1250, "Muller without ETX keeps digits"},
    {balDigitron, QByteArray(), -9, "Digitron empty"},
    {balDigitron, STX + "12345" + ETX, 123.45, "Digitron divisor 100"},
    {balDigitron, STX + "XXXXX" + ETX, -9, "Digitron garbage"},
    {balDigitron_UL, B("D@012345"), 123.45, "Digitron UL drops D then @"},
    {balToledo2090, B("xx\r") + STX + " x 0001250 0000", 1.25, "Toledo 2090 line of 16"},
    {balToledo2090, B("xx\r") + STX + " r 0001250 0000", -1.25, "Toledo 2090 r negates"},
    {balToledo2090, B("xx\r") + STX + " x 0001250 00000", 12.5, "Toledo 2090 line of 17, divisor 100"},
    {balToledo2090, B("xx\r") + STX + " s 0001250 0000", -10, "Toledo 2090 s overload"},
    {balToledo2090, STX + " x 0001250 0000", kFalhaNaLeitura, "Toledo 2090 one line"},
    {balLucasTec, B("  1,000 kg L   0,200 kg T   1,200 kg B "), 1.2, "LucasTec B"},
    {balLucasTec, B("  1,000 kg L   1,200 kg T   0,200 kg B "), -2, "LucasTec B below T"},
    {balLider, SOH + "01.250E" + STX, 1.25, "Lider E"},
    {balLider, SOH + "01.250I" + STX, -1, "Lider I"},
    {balAFTS, B("x052.100xx"), 1.25, "AFTS reversed"},
    {balMicheletti, B("xxx001.250"), 1.25, "Micheletti"},
    {balAlfa, B("xxxx001250"), 12.5, "Alfa divisor 100"},
    {balCapital, B("E 1.25 X\r"), 1.25, "Capital: the character before CR is left out"},
    {balToledo2180, B("`001.250"), 1.25, "Toledo 2180"},
    {balUrano, B("PESO L: 1,250 kg"), 1.25, "Urano"},
    {balUranoPOP, B("PESO L: 1,250 kg"), 1.25, "Urano POP"},
    {balMagna, B("\tP 1250kg\r"), 1.25, "Magna"},
    {balMagellan, STX + "01250" + ETX, 1.25, "Magellan short"},
    {balMarelCG62XL, STX + B("0123456789012 1.250    "), 1.25, "Marel"},
    {balToledo9091_8530_8540, STX + B("xx001250"), 1250, "Toledo 9091 integer"},
    {balToledo9091_8530_8540, B("001250"), -9, "Toledo 9091 without STX"},
    {balWeightechWT1000, QByteArray(25, '1'), -1, "WT1000 unstable"},
    {balWeightechWT3000_ABS, B("0      001.250  "), 1.25, "WT3000 ABS"},
    {balToledo2090N, STX + B("xs 001250001000") + ETX, 0, "2090N s with tare"},
    {balToledo2090N, STX + B("xs 001250000000") + ETX, -10, "2090N s without tare"},
    {balToledo2090N, STX + B("xx 001250000000") + ETX, -1, "2090N x without tare"},
    {balToledoBCS21, STX + B("S+  1.250"), 1.25, "BCS21 without CR"},
    {balToledoBCS21, STX + B("S-  1.250\r"), -2, "BCS21 negative"},
    {balPrecision, STX + B("x001250\r"), 1.25, "Precision"},
    {balPrecision, B("A001250\r"), -1, "Precision status without STX"},
    {balLibratekWT3000IR, B("OL,GS,-  0.000kg"), -2, "WT3000IR overload negative"},
    {balLibratekWT3000IR, B("XX,GS,+  0.000kg"), -9, "WT3000IR unknown"},
    {balWeightechWT27R_ETH, B("W  kg    001250"), 1250, "WT27R integer in kg"},
    {balWeightechWT27R_ETH, B("W  g     001250"), 1.25, "WT27R grams"},
    {balWeightechWT27R_ETH, B("W  kg    999999"), -10, "WT27R overload"},
    {balLenkeLK2500, STX + B("001250 MP\r"), -1, "Lenke unstable"},
    {balLenkeLK2500, STX + B("001250 xx\r"), 1.25, "Lenke"},
    {balWeighTRUTest, B("[12.5]"), 12.5, "TRU-Test"},
    {balWeighTRUTest, B("U"), -1, "TRU-Test unstable"},
};

} // namespace

TEST(Balanca, CadaModeloInterpretaSuasRespostas)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(std::string(c.nota) + " [" + c.resposta.toStdString() + "]");
        // A new object for each row, because a model can carry its divisor from one reply to the
        // next, as the Toledo test below shows; a shared one would make the results depend on the
        // order of the table.
        TVORaBAL bal;
        bal.SetModelo(c.modelo);
        // The exact comparison of doubles holds because the row stores this very constant.
        if (c.esperado == kFalhaNaLeitura)
            EXPECT_THROW(bal.InterpretarRepostaPeso(c.resposta), Erro);
        else
            EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(c.resposta), c.esperado);
    }
}

namespace {

// The scale on a pseudo-terminal the counter's tests share.
using BalancaFalsa = teste::BalancaPty;

// Has to run while the scale is inactive, since an active one refuses a different model.
void ligar(TVORaBAL& bal, const BalancaFalsa& f, TVORaBALModelo modelo)
{
    bal.SetModelo(modelo);
    bal.SetPorta(f.escravo);
    // Set explicitly, since the path of a pseudo-terminal does not identify itself as a serial
    // port.
    bal.Device().SetDeviceType(TVORaDeviceType::dtSerial);
}

} // namespace

TEST(Balanca, ModeloGenericoPorPosicoes)
{
    // Counted from 1, characters 2 to 6 are the five after the first. In the second row they are a
    // blank and 1,25: the comma already marks the decimals, so the value is not divided by 1000 as
    // 01250 is. Text that is no number gives 0 here, not -9.
    struct {
        QByteArray resposta;
        double esperado;
    } casos[] = {
        {STX + "01250" + ETX, 1.25},
        {B("x 1,250 "), 1.25},
        {B("xIIIII"), -1},
        {B("xNNNNN"), -2},
        {B("xSSSSS"), -10},
        {B("xABCDE"), 0},
        {B("x     "), 0},
    };
    TVORaBAL bal;
    EXPECT_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), 0); // no positions
    bal.SetPosIni(2);
    bal.SetPosFim(6);
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(c.resposta), c.esperado) << c.resposta.toStdString();
    // The positions survive a change of model.
    bal.SetModelo(balMarte);
    EXPECT_EQ(bal.PosIni(), 2);
    EXPECT_EQ(bal.PosFim(), 6);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), 1.25);
    EXPECT_EQ(bal.ModeloStr(), u"Marte");
}

TEST(Balanca, ToledoReconheceOsCincoQuadros)
{
    TVORaBAL bal;
    bal.SetModelo(balToledo);
    // A cast to a reference throws std::bad_cast if the model object is of another class, so a
    // wrong type ends the test here.
    auto& toledo = dynamic_cast<TVORaBALToledo&>(bal.BAL());
    // Protocol A: CR at p + 21; the 9th character's bit 3 clear.
    QByteArray a = STX + "x001250" + QByteArray(13, '0') + CR;
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(a), 1.25);
    EXPECT_EQ(toledo.Protocolo(), "Protocolo A");
    QByteArray aDuasCasas = a;
    // Index 8 is the first character after the six digits. With its bit 3 set the divisor becomes
    // 100, so 001250 reads as 12.5 instead of 1.25.
    aDuasCasas[8] = '8'; // 0x38: bit 3 set
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(aDuasCasas), 12.5);
    EXPECT_DOUBLE_EQ(bal.InterpretarRepostaPeso(STX + "01250" + ETX), 12.5); // the divisor stays 100
    EXPECT_EQ(toledo.Protocolo(), "Protocolo B");

    // A second object is needed because the first one now divides by 100; here the same protocol B
    // frame gives 1.25 again.
    TVORaBAL outra;
    outra.SetModelo(balToledo);
    EXPECT_DOUBLE_EQ(outra.InterpretarRepostaPeso(STX + "01250" + ETX), 1.25);
    EXPECT_DOUBLE_EQ(outra.InterpretarRepostaPeso(STX + "1,250kg" + CR), 1.25);
    EXPECT_EQ(dynamic_cast<TVORaBALToledo&>(outra.BAL()).Protocolo(), "Protocolo C");
    // P03: STX, status, three more, the six digits, then up to the CR 16 characters on.
    EXPECT_DOUBLE_EQ(outra.InterpretarRepostaPeso(STX + "0xx001250xxxxxx" + CR), 1.25);
    // Eth: "02" after the STX and ETX at p + 60.
    const QByteArray eth = STX + "02xxx001250" + QByteArray(48, 'x') + ETX + "resto";
    EXPECT_DOUBLE_EQ(outra.InterpretarRepostaPeso(eth), 1.25);
    // The stored reply stops just before the ETX: 1 + 11 + 48 = 60 bytes, without the text that
    // followed.
    EXPECT_EQ(outra.UltimaResposta(), STX + "02xxx001250" + QByteArray(48, 'x'));

    // Each field is placed between STX and ETX and read by the same object, so a status must not
    // disturb the reading after it.
    struct {
        QByteArray campo;
        double esperado;
    } estados[] = {{"+III,III", -1}, {"-III,III", -2}, {"+SSS,SSS", -10}, {"E", -11}, {"C", -12}, {"", 0},
                   // A negative weight is reported as such, never as a positive weight.
                   {"-001250", -2}};
    for (const auto& e : estados)
        EXPECT_DOUBLE_EQ(outra.InterpretarRepostaPeso(STX + e.campo + ETX), e.esperado) << e.campo.toStdString();
    EXPECT_EQ(outra.InterpretarRepostaPeso({}), 0);
}

TEST(Balanca, SeparadorDeUmModeloNaoVazaParaOutro)
{
    TVORaBAL tru;
    tru.SetModelo(balWeighTRUTest);
    EXPECT_DOUBLE_EQ(tru.InterpretarRepostaPeso("[12.5]"), 12.5);
    EXPECT_EQ(tru.BAL().SeparadorDecimal(), ',');
    TVORaBAL saturno;
    saturno.SetModelo(balSaturno);
    // The bytes B0 to B5 are ASCII digits with the top bit set, so the reply stands for 01.250.
    // The E is joined separately because inside the literal it would be taken as one more hex
    // digit of the last escape.
    const QByteArray r = QByteArray("\xB0\xB1.\xB2\xB5\xB0") + "E";
    EXPECT_DOUBLE_EQ(saturno.InterpretarRepostaPeso(r), 1.25);

    TVORaBAL magellan;
    magellan.SetModelo(balMagellan);
    // The 8 at index 8 selects the divisor 100. This first result is not checked; what counts is
    // that the next, short frame gives 12.5, where a new Magellan object gives 1.25.
    QByteArray protocoloA(21, '0');
    protocoloA[8] = '8';
    magellan.InterpretarRepostaPeso(protocoloA);
    EXPECT_DOUBLE_EQ(magellan.InterpretarRepostaPeso(STX + "01250" + ETX), 12.5);
}

// Setting the model it already has is accepted even while active; only a different one is refused,
// and the old model stays in force.
TEST(Balanca, ModeloSoMudaComABalancaInativa)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balFilizola);
    bal.Ativar();
    EXPECT_NO_THROW(bal.SetModelo(balFilizola));
    try {
        bal.SetModelo(balUrano);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "mudou o modelo ativo";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Não é possível mudar o Modelo com VORaBAL Ativo");
    }
    EXPECT_EQ(bal.Modelo(), balFilizola);
    bal.Desativar();
    // Only Toledo takes a price; the state is restored after the refusal.
    try {
        bal.EnviarPrecoKg(Currency::fromInt(10));
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Modelo Filizola não possui essa funcionalidade");
    }
    EXPECT_FALSE(bal.Ativo());
    EXPECT_FALSE(bal.Device().Ativo());
}

// The scale is never activated by the test: LePeso opens the port, sends the request byte 5 (ENQ
// in ASCII), reads the reply, raises the event once and closes again.
TEST(Balanca, LeituraPelaPortaComBalancaQueResponde)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balFilizola);
    std::vector<double> eventos;
    bal.OnLePeso = [&](double p, const QByteArray&) { eventos.push_back(p); };
    falsa.Responder(STX + "01250" + ETX);
    EXPECT_DOUBLE_EQ(bal.LePeso(2000), 1.25);
    EXPECT_EQ(eventos, std::vector<double> {1.25});
    EXPECT_TRUE(falsa.Recebido().startsWith('\x05'));
    EXPECT_FALSE(bal.Ativo()); // opened for the reading and closed again
    EXPECT_FALSE(bal.Device().Ativo());

    falsa.Responder("lixo sem sentido");
    // Filizola turns a senseless reply into 0, whereas Digitron reports -9 for one.
    EXPECT_EQ(bal.LePeso(2000), 0);
}

// Both readings return -1, so the result alone cannot tell them apart; the count of request bytes
// received by the peer does. The 1500 ms have to leave room for at least two rounds.
TEST(Balanca, BalancaInstavelRepeteOPedidoAtePrazo)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balNenhum);
    bal.SetPosIni(2);
    bal.SetPosFim(5);
    falsa.Responder(STX + "IIIII" + ETX);
    EXPECT_EQ(bal.LePeso(0), -1);
    EXPECT_TRUE(falsa.Recebido().isEmpty()); // nothing asked with no time
    EXPECT_EQ(bal.LePeso(1500), -1);
    EXPECT_GE(falsa.Recebido().count('\x05'), 2);
}

TEST(Balanca, BalancaMudaDaMenos9EAvisaMesmoAssim)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balDigitron);
    // Without this flag the checks inside the handler would pass unnoticed if it were never
    // called.
    bool avisou = false;
    bal.OnLePeso = [&](double p, const QByteArray& r) {
        avisou = true;
        EXPECT_EQ(p, -9);
        EXPECT_TRUE(r.isEmpty());
    };
    bal.SetMonitorarBalanca(true);
    EXPECT_EQ(bal.LePeso(300), -9);
    EXPECT_TRUE(avisou);
    // A direct reading must leave monitoring switched on as it found it.
    EXPECT_TRUE(bal.MonitorarBalanca());
}

// The price travels as hundredths in six digits: 12.34 becomes 001234. The scale's answer decides
// the result: 6 (ACK) gives true and 21 (NAK) gives false.
TEST(Balanca, ToledoRecebePrecoPorQuilo)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balToledo);
    falsa.Responder(QByteArray(1, '\x06'));
    EXPECT_TRUE(bal.EnviarPrecoKg(Currency::parse(u"12.34").value(), 1000));
    // Comparing the whole of what was received also shows that no weight request went out before
    // the price.
    EXPECT_EQ(falsa.Recebido(), STX + "001234" + ETX);
    falsa.Responder(QByteArray(1, '\x15'));
    EXPECT_FALSE(bal.EnviarPrecoKg(Currency::parse(u"0.5").value(), 1000));
    // Six digits carry at most 9999.99: a larger price is refused, never cut.
    EXPECT_THROW(bal.EnviarPrecoKg(Currency::parse(u"12345.67").value(), 1000), Erro);
    // Checked after the exception, so a refused price must leave the scale closed too.
    EXPECT_FALSE(bal.Ativo());
}

TEST(Balanca, MonitoramentoAvisaACadaTiqueComDados)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    ligar(bal, falsa, balFilizola);
    std::vector<double> eventos;
    bal.OnLePeso = [&](double p, const QByteArray&) { eventos.push_back(p); };
    bal.SetIntervalo(0);
    bal.SetMonitorarBalanca(true);
    bal.Ativar();
    falsa.Enviar(STX + "01250" + ETX);
    QElapsedTimer t;
    t.start();
    // Qt timers fire only while events are processed, so a plain sleep would prove nothing about
    // interval 0. The frame is already waiting at the port, which rules out missing data as the
    // reason for the silence.
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(eventos.empty()); // interval 0: the timer never runs

    // The interval is changed while the scale is active and must start the timer without a new
    // activation.
    bal.SetIntervalo(50);
    for (int i = 0; i < 2; ++i) {
        falsa.Enviar(STX + "01250" + ETX);
        t.restart();
        const size_t antes = eventos.size();
        // The next frame is sent only after this wait has seen an event or given up, so frames do
        // not pile up between rounds.
        EXPECT_TRUE(teste::esperarAte([&] { return eventos.size() != antes; }));
    }
    // ASSERT leaves the test when events are missing; EXPECT would go on and index past the end of
    // the vector.
    ASSERT_GE(eventos.size(), 2u);
    EXPECT_DOUBLE_EQ(eventos[0], 1.25);
    EXPECT_DOUBLE_EQ(eventos[1], 1.25);
    bal.Desativar();
}

TEST(Balanca, LogTemCabecalhoPedidoEResposta)
{
    BalancaFalsa falsa;
    // Declared before bal and therefore destroyed after it, so the directory outlives the object
    // that logs into it.
    QTemporaryDir dir;
    TVORaBAL bal;
    ligar(bal, falsa, balFilizola);
    bal.SetArqLOG(dir.filePath(QStringLiteral("bal.log")));
    QStringList linhas;
    // The handler does not touch its bool argument, and the lines must then reach the file as
    // well, which is checked at the end.
    bal.SetOnGravarLog([&](const QString& l, bool&) { linhas << l; });
    falsa.Responder(STX + "01250" + ETX);
    bal.LePeso(2000);
    const QString tudo = linhas.join(u'\n');
    EXPECT_TRUE(tudo.contains(u"ATIVAR - ")) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(u" - Modelo: Filizola - Porta: "));
    EXPECT_TRUE(tudo.contains(u" TX -> \x05"));
    // The literal is split because the digits after \x02 would otherwise extend the escape. The
    // control bytes of the reply appear in the log unchanged.
    EXPECT_TRUE(tudo.contains(u"UltimoPesoLido: 1.25 - Resposta: \x02"
                              "01250\x03"));
    QFile f(bal.ArqLOG());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("UltimoPesoLido: 1.25"));
}

TEST(Balanca, ConfiguradaPelaLinhaDoTerminal)
{
    BalancaFalsa falsa;
    TVORaBAL bal;
    TConfiguracaoBalanca c;
    c.Marca = QStringLiteral("1");
    c.Porta = falsa.escravo;
    // Text that is no number falls back to a default: x gives 9600 baud, and abc below gives no
    // handshake. Marca 1 selects Filizola and Paridade 2 even parity.
    c.Velocidade = QStringLiteral("x");
    c.DataBits = QString();
    c.Paridade = QStringLiteral("2");
    c.StopBits = QStringLiteral("0");
    c.HandShaking = QStringLiteral("abc");
    bal.Device().SetDeviceType(TVORaDeviceType::dtSerial);
    try {
        // The checks below run whether or not this throws, so the settings have to be applied
        // before the step that can fail.
        ConfigurarBalanca(bal, c);
    } catch (const Erro&) {
        // The pseudo-terminal path reads as a file port until told it is serial; the settings
        // are what this test checks.
    }
    EXPECT_EQ(bal.Modelo(), balFilizola);
    EXPECT_EQ(bal.Device().Baud(), 9600);
    EXPECT_EQ(bal.Device().Data(), 5);
    EXPECT_EQ(bal.Device().Parity(), TVORaSerialParity::pEven);
    EXPECT_EQ(bal.Device().HandShake(), TVORaHandShake::hsNenhum);
    EXPECT_EQ(bal.Porta(), falsa.escravo);
    bal.Desativar();

    // The status codes and 0 each have their message; a positive weight such as 1.25 gives an
    // empty text.
    EXPECT_EQ(MensagemLeituraPeso(-10), u"Sobrepeso !");
    EXPECT_EQ(MensagemLeituraPeso(-2), u"Peso Negativo !");
    EXPECT_EQ(MensagemLeituraPeso(-1), u"Peso Instavel ! \r\nTente Nova Leitura");
    EXPECT_EQ(MensagemLeituraPeso(0), u"TimeOut !\r\nColoque o produto sobre a Balança!");
    EXPECT_TRUE(MensagemLeituraPeso(1.25).isEmpty());
}
