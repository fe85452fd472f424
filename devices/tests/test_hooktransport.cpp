// The makers' library transports against stand-in libraries built for the tests
// (tests/falsos/fabricante_falso.c): each folder under QUOREL_BIBLIOTECAS_FALSAS holds the
// libraries one situation has beside the program, and the test scripts their answers.
#include "devices/ports/hooktransport.h"
#include "devices/printer/posprinter.h"
#include "test_device_common.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace quorel;

namespace hookteste {

// The macro must expand to a string literal, because it is joined to the "/" at compile time.
QString pasta(const char* nome)
{
    return QStringLiteral(QUOREL_BIBLIOTECAS_FALSAS "/") + QLatin1String(nome);
}

// The test's own handle on a stand-in library (the same one the transport loads).
class Falso {
public:
    // Besides loading the library, it points the transports' search folder at the same situation.
    // The folder is static and shared by the whole process, so two of these objects should not be
    // alive together, and one must be created before the printer is activated.
    Falso(const char* situacao, const char* biblioteca)
    {
        m_h = ::dlopen(QFile::encodeName(pasta(situacao) + QLatin1Char('/') + QLatin1String(biblioteca)).constData(),
                       RTLD_NOW);
        EXPECT_NE(m_h, nullptr) << ::dlerror();
        TVORaPosPrinterHook::DefinirPastaBibliotecas(pasta(situacao));
    }
    // Puts back the answers that mean success, because the library's own data can outlive this
    // handle if something else still holds it. Success is 0 for the first three keys and 1 for the
    // next three. The result of ler is dropped, as the call is made for its effect on the library.
    ~Falso()
    {
        definir("criar", 0);
        definir("abrir", 0);
        definir("fechar", 0);
        definir("tx", 1);
        definir("inicia", 1);
        definir("fecha", 1);
        ler("enviado");
        TVORaPosPrinterHook::DefinirPastaBibliotecas(QString());
        if (m_h)
            ::dlclose(m_h);
    }
    void definir(const char* chave, int valor)
    {
        // dlsym returns an untyped address, so the signature in the cast must match the C function
        // exactly; the compiler cannot check it.
        reinterpret_cast<void (*)(const char*, int)>(::dlsym(m_h, "falso_definir"))(chave, valor);
    }
    // The length is passed along with the pointer so that answers containing zero bytes, such as
    // 12 00, arrive whole.
    void texto(const char* chave, const QByteArray& t)
    {
        reinterpret_cast<void (*)(const char*, const char*, int)>(::dlsym(m_h, "falso_definir_texto"))(
            chave, t.constData(), int(t.size()));
    }
    QByteArray ler(const char* chave)
    {
        char b[65536];
        const int n = reinterpret_cast<int (*)(const char*, char*, int)>(::dlsym(m_h, "falso_ler"))(chave, b, sizeof b);
        // The array is built from the returned count and not from a terminator, so binary data
        // survives.
        return QByteArray(b, n);
    }

private:
    void* m_h = nullptr;
};

} // namespace hookteste

using hookteste::Falso;
using teste::MensagemDeErro;

TEST(HookTransport, TheBrandComesFromThePortOrFromTheFirstLibraryPresent)
{
    // Two makers are listed, and ELGIN being first matters: a port that names no brand takes the
    // first maker whose library is found.
    EXPECT_EQ(HooksRegistrados().size(), 2);
    EXPECT_EQ(HooksRegistrados()[0].Brand, QStringLiteral("ELGIN"));
    RegisterHook(HooksRegistrados()[1]); // already listed: not again
    EXPECT_EQ(HooksRegistrados().size(), 2);

    // The library column must name the one the printer is expected to choose, since the sent bytes
    // are read back from it.
    struct Caso {
        const char* situacao;
        const char* biblioteca;
        const char* porta;
        const char* transporte;
    };
    // With only the Epson library present, plain "DLL" finds it. With both present, plain "DLL"
    // takes Elgin, and "DLL: epson " overrides that in spite of its spaces and lower case.
    for (const Caso c : {Caso {"epson", "libInterfaceEpsonNF.so", "DLL", "TEpsonUSBPrinter"},
                         Caso {"ambos", "libHprtPrinter.so", "DLL", "TElginUSBPrinter"},
                         Caso {"ambos", "libInterfaceEpsonNF.so", "DLL: epson ", "TEpsonUSBPrinter"}}) {
        SCOPED_TRACE(std::string(c.situacao) + " " + c.porta);
        Falso falso(c.situacao, c.biblioteca);
        // Created after falso and therefore destroyed before it, so the printer lets go of its
        // transport while the scripted library is still loaded.
        TVORaPosPrinter p;
        p.setPorta(QString::fromLatin1(c.porta));
        p.Ativar();
        ASSERT_NE(p.Hook(), nullptr);
        EXPECT_EQ(p.Hook()->ClassName(), QString::fromLatin1(c.transporte));
        EXPECT_EQ(p.Modelo(), TVORaPosPrinterModelo::ppEscPosEpson);
        EXPECT_TRUE(p.Hook()->Connected());
        p.Imprimir(QStringLiteral("Olá"));
        EXPECT_TRUE(falso.ler("enviado").endsWith("Ol\xa0")); // code page 850
        p.Desativar();
        // Deactivating closes the connection but keeps the transport object; it is dropped only
        // when the printer is next activated on another kind of port.
        EXPECT_FALSE(p.Hook()->Connected());
        // Another kind of port lets the library go.
        p.setPorta(QStringLiteral("NULL"));
        p.Ativar();
        EXPECT_EQ(p.Hook(), nullptr);
        // The send callback has to go together with the transport, or the device would keep
        // sending through it on the new port.
        EXPECT_FALSE(static_cast<bool>(p.Device().HookEnviaString));
    }

    QTemporaryDir vazia;
    TVORaPosPrinterHook::DefinirPastaBibliotecas(vazia.path());
    TVORaPosPrinter p;
    p.setPorta(QStringLiteral("DLL"));
    EXPECT_EQ(MensagemDeErro([&] { p.Ativar(); }), QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
    // A brand that is not registered gets its own message, distinct from that of a missing
    // library.
    p.setPorta(QStringLiteral("DLL:DARUMA"));
    EXPECT_EQ(MensagemDeErro([&] { p.Ativar(); }), QStringLiteral("Marca DARUMA, não tem suporte em modo USB"));
    EXPECT_FALSE(p.Ativo());
    // No Falso exists at this point to restore the shared folder, so it is done by hand; otherwise
    // later tests would search the temporary directory.
    TVORaPosPrinterHook::DefinirPastaBibliotecas(QString());
}

TEST(HookTransport, EpsonAnswersStatusRequestsFromTheLibrarysStatusFunctions)
{
    Falso falso("epson", "libInterfaceEpsonNF.so");
    struct Caso {
        int pedido;
        const char* chave;
        int valor;
        const char* slip;
        int byte;
    };
    // The same library value can answer differently by request: status 32 gives 0x20 to request 2
    // but 0x40 to request 4. Request 5 depends on the slip text, and request 3 still answers, with
    // a zero byte, although nothing is scripted for it.
    const Caso casos[] = {
        {1, "gaveta", 2, "", 0x04},
        {1, "gaveta", 0, "", 0x00},
        {2, "status", 0, "", 0x40},
        {2, "status", 9, "", 0x04},
        {2, "status", 32, "", 0x20},
        {2, "status", 7, "", 0x00},
        {4, "status", 5, "", 0x04},
        {4, "status", 32, "", 0x40},
        {5, "status", 0, "111", 0x0E},
        {5, "status", 0, "000", 0x66},
        {5, "status", 0, "01 ", 0x46},
        {3, "status", 0, "", 0x00},
    };
    TEpsonUSBPrinter t;
    // The required order is Init, Open, then WriteData; each step taken too early raises its own
    // error.
    EXPECT_EQ(MensagemDeErro([&] { t.Open(QStringLiteral("DLL")); }), QStringLiteral("TEpsonUSBPrinter não foi inicializada"));
    t.Init();
    EXPECT_EQ(MensagemDeErro([&] { t.WriteData("x"); }), QStringLiteral("Não conectado a impressora EPSON"));
    t.Open(QStringLiteral("DLL:EPSON"));
    // The library receives "USB" as its port name, not the "DLL:EPSON" given to Open.
    EXPECT_EQ(falso.ler("porta"), QByteArray("USB"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.pedido) + " " + c.chave + "=" + std::to_string(c.valor) + " " + c.slip);
        falso.definir(c.chave, c.valor);
        // Set in every case, even to an empty text, so that the slip answer of one case cannot
        // leak into the next.
        falso.texto("slip", c.slip);
        // A status request is the bytes 10 04 followed by the request number. WriteData recognises
        // it and prepares the answer that ReadData then hands out.
        t.WriteData(QByteArray("\x10\x04", 2) + char(c.pedido));
        EXPECT_EQ(t.ReadData(1, 100), QByteArray(1, char(c.byte)));
        EXPECT_EQ(t.ReadData(1, 100), QByteArray()); // answered once
    }
    EXPECT_EQ(falso.ler("enviado"), QByteArray()); // none of them reached the printer
}

TEST(HookTransport, EpsonAnswersIdentityRequestsAndPassesEverythingElse)
{
    Falso falso("epson", "libInterfaceEpsonNF.so");
    falso.texto("modelo", "TM-H6000IV");
    falso.texto("serie", "  K7Q001 ");
    TEpsonUSBPrinter t;
    t.Init();
    t.Open(QStringLiteral("USB"));
    auto pedir = [&](const QByteArray& cmd) {
        t.WriteData(cmd);
        return t.ReadData(0, 100);
    };
    EXPECT_EQ(pedir("\x1DIB"), QByteArray("_EPSON"));
    EXPECT_EQ(pedir("\x1DI2"), QByteArray(1, char(10))); // an H6000 has the cheque unit
    EXPECT_EQ(pedir("\x1DIC"), QByteArray("TM-H6000IV"));
    // The serial number loses the spaces that the library puts around it.
    EXPECT_EQ(pedir("\x1DID"), QByteArray("K7Q001"));
    EXPECT_EQ(pedir("\x1DIA"), QByteArray("A"));
    // An identity request without its final letter has nothing to answer, and the read returns
    // empty.
    EXPECT_EQ(pedir("\x1DI"), QByteArray());
    // The literal is split because b is a hex digit: written together, \x1Cb would be read as one
    // escape.
    EXPECT_EQ(pedir("\x1C"
                    "b"),
              QByteArray());
    EXPECT_EQ(falso.ler("leituras_modelo"), QByteArray("1")); // read once, then kept
    // A command that is neither a status nor an identity request goes to the printer unchanged.
    t.WriteData("\x1B@texto");
    EXPECT_EQ(falso.ler("enviado"), QByteArray("\x1B@texto"));

    falso.definir("tx", 0);
    EXPECT_EQ(MensagemDeErro([&] { t.WriteData("perdido"); }), QStringLiteral("Erro ao Enviar Dados para porta USB da impressora EPSON"));
    falso.definir("fecha", 0);
    EXPECT_EQ(MensagemDeErro([&] { t.Close(); }), QStringLiteral("Erro ao Fechar a porta USB da impressora EPSON"));
    // The transport counts as disconnected even when the library reports that closing failed, so a
    // later Open can start afresh.
    EXPECT_FALSE(t.Connected());
    falso.definir("inicia", 0);
    EXPECT_EQ(MensagemDeErro([&] { t.Open(QStringLiteral("DLL")); }), QStringLiteral("Erro ao Abrir porta USB da impressora EPSON"));
    EXPECT_FALSE(t.Connected());
    // A failed Open must not leave the port name behind either.
    EXPECT_TRUE(t.Port().isEmpty());
}

TEST(HookTransport, TheReceiptPrinterReadsStatusAndIdentityThroughTheEpsonLibrary)
{
    Falso falso("epson", "libInterfaceEpsonNF.so");
    TVORaPosPrinter p;
    p.setPorta(QStringLiteral("DLL:EPSON"));
    p.Ativar();
    falso.definir("gaveta", 0); // bit 2 clear: the drawer is open
    falso.definir("status", 32); // request 2: bit 5; request 4: bit 6
    // The printer asks its usual status requests, and the transport answers them from the
    // library's functions, so the status decoding is the same as for other ports.
    const TVORaPosPrinterStatus st = p.LerStatusImpressora();
    EXPECT_TRUE(st.contem(TVORaPosTipoStatus::stGavetaAberta));
    EXPECT_TRUE(st.contem(TVORaPosTipoStatus::stSemPapel));
    EXPECT_FALSE(st.contem(TVORaPosTipoStatus::stErroLeitura));
    EXPECT_TRUE(p.LerInfoImpressora().contains(QStringLiteral("Fabricante=EPSON")));
}

TEST(HookTransport, AMissingExportOrAFailedCreationLeavesThePrinterInactive)
{
    {
        // The block makes this object's destructor run before the next one is built; run later, it
        // would clear the folder that the second one had just set.
        Falso falso("epson_sem_micr", "libInterfaceEpsonNF.so");
        TVORaPosPrinter p;
        p.setPorta(QStringLiteral("DLL:EPSON"));
        // One function missing from the library is enough to refuse it, and the message names
        // both.
        EXPECT_EQ(MensagemDeErro([&] { p.Ativar(); }),
                  QStringLiteral("Erro ao carregar a função: LeMICR na Biblioteca: libInterfaceEpsonNF.so"));
        EXPECT_FALSE(p.Ativo());
    }
    Falso falso("elgin", "libHprtPrinter.so");
    // Any code other than 0 is a creation failure, and the code itself ends the message.
    falso.definir("criar", 7);
    TVORaPosPrinter p;
    p.setPorta(QStringLiteral("DLL"));
    EXPECT_EQ(MensagemDeErro([&] { p.Ativar(); }), QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: 7"));
    EXPECT_FALSE(p.Ativo());
    EXPECT_EQ(falso.ler("modelo_criado"), QByteArray("i7"));
}

TEST(HookTransport, ElginWritesAndReadsThroughItsDirectCall)
{
    Falso falso("elgin", "libHprtPrinter.so");
    TVORaPosPrinter p;
    p.setPorta(QStringLiteral("DLL:ELGIN"));
    p.Ativar();
    EXPECT_EQ(falso.ler("porta"), QByteArray("USB"));
    p.ImprimirCmd("\x1B@abc");
    // Only the ending is compared, because activation has already sent the printer's
    // initialisation.
    EXPECT_TRUE(falso.ler("enviado").endsWith("\x1B@abc")); // after the initialisation
    falso.texto("resposta", QByteArray("\x12\x00", 2));
    // The requested count and time-out do not reach the library: it hands out what it has.
    EXPECT_EQ(p.Hook()->ReadData(1, 100), QByteArray("\x12\x00", 2));
    // For this library a nonzero result is the failure, the reverse of Epson's functions, where 0
    // is.
    falso.definir("fechar", 3);
    // The cast relies on the port having named ELGIN, which makes the hook a TElginUSBPrinter.
    TElginUSBPrinter* elgin = static_cast<TElginUSBPrinter*>(p.Hook());
    EXPECT_EQ(MensagemDeErro([&] { elgin->Close(); }), QStringLiteral("Erro ao Fechar a porta USB da impressora ELGIN"));
    EXPECT_FALSE(elgin->Connected());
    // Closing is restored to success before opening is made to fail, so that the next error can
    // come only from Open.
    falso.definir("fechar", 0);
    falso.definir("abrir", 1);
    EXPECT_EQ(MensagemDeErro([&] { elgin->Open(QStringLiteral("DLL")); }), QStringLiteral("Erro ao Abrir porta USB da impressora ELGIN"));
    EXPECT_FALSE(elgin->Connected());
}
