// The NF-e component: its status event, the NFC-e addresses from the service table it carries,
// and the defaults it gives the notes of its list.
#include "documentos.h"
#include "base/home.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own component, set for NFC-e in the test environment with a CSC, and a
// temporary home folder. Tests change only the settings they are about.
class ComponenteNFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // home folder.
        ASSERT_TRUE(m_home.isValid());
        Home::definir(m_home.path());
        comp = std::make_unique<TVORaNFe>();
        comp->Configuracoes().Geral().setModeloDF(TpcnModeloDF::moNFCe);
        comp->Configuracoes().Geral().setCSC(u"A1B2C3D4E5F60718293A4B5C6D7E8F901234"_s);
        comp->Configuracoes().Geral().setIdCSC(u"1"_s);
        comp->Configuracoes().WebServices().Ambiente = TpcnTipoAmbiente::taHomologacao;
    }
    // Declared before the component, so it is destroyed after it and the folder exists for the
    // component's whole life.
    QTemporaryDir m_home;
    std::unique_ptr<TVORaNFe> comp;
};

TEST_F(ComponenteNFe, StatusAvisaSoQuandoMuda)
{
    // Four calls must give two events: the first sets the idle state the component already has,
    // and the third repeats the second.
    QList<TStatusVORaNFe> vistos;
    comp->OnStatusChange = [&](RAVOrIVi&) { vistos << comp->Status(); };
    comp->SetStatus(TStatusVORaNFe::stIdle);
    comp->SetStatus(TStatusVORaNFe::stNFeStatusServico);
    comp->SetStatus(TStatusVORaNFe::stNFeStatusServico);
    comp->SetStatus(TStatusVORaNFe::stIdle);
    EXPECT_EQ(vistos, (QList<TStatusVORaNFe> {TStatusVORaNFe::stNFeStatusServico, TStatusVORaNFe::stIdle}));
}

TEST_F(ComponenteNFe, EnderecosDaNFCeVemDaTabelaDeServicos)
{
    comp->Configuracoes().Geral().VersaoQRCode = TpcnVersaoQrCode::veqr200;
    EXPECT_EQ(comp->GetURLConsultaNFCe(35, TpcnTipoAmbiente::taHomologacao, 4.0),
              u"https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"_s);
    // The 44 digits hold state 35, month 2406, the issuer, model 65, series 1, number 1, emission
    // type 1, the code 12345678 and a final check digit.
    const QString chave = u"35240611222333000181650010000000011123456780"_s;
    const QDateTime dh(QDate(2024, 6, 12), QTime(10, 20, 30));
    const QString v2 = comp->GetURLQRCode(35, TpcnTipoAmbiente::taHomologacao, chave, {}, dh, Currency(), Currency(),
                                          u"xO6LTnmWnJ9v8xFY3/8Tdx7z0gk="_s, 4.0);
    // After the key come the QR code version 2, environment 2 and the CSC id without its leading
    // zeros. Emission type 1 is the online form, which carries no date or amount in between.
    EXPECT_TRUE(v2.startsWith(u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="_s + chave + u"|2|2|1|"_s))
        << v2;

    // A 3.10 document has no versioned QR code: the first form, whatever is configured.
    const QString v1 = comp->GetURLQRCode(35, TpcnTipoAmbiente::taHomologacao, chave, {}, dh, Currency(), Currency(),
                                          u"xO6LTnmWnJ9v8xFY3/8Tdx7z0gk="_s, 3.10);
    EXPECT_TRUE(v1.contains(u"chNFe="_s + chave + u"&nVersao=100&tpAmb=2&dhEmi="_s)) << v1;
    // The first form pads the same id to six digits, where the second one above writes just 1.
    EXPECT_TRUE(v1.contains(u"&cIdToken=000001&cHashQRCode="_s)) << v1;
}

TEST_F(ComponenteNFe, NotaNovaTomaOsPadroesDaConfiguracao)
{
    // Set before Add(), because the note takes its defaults from the settings when it is created.
    // The model and environment expected below come from SetUp.
    comp->Configuracoes().Geral().FormaEmissao = TpcnTipoEmissao::teOffLine;
    NotaFiscal& n = comp->NotasFiscais().Add();
    EXPECT_EQ(n.NFe().Ide.modelo, 65);
    EXPECT_DOUBLE_EQ(n.NFe().infNFe.Versao(), 4.0);
    EXPECT_EQ(n.NFe().Ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(n.NFe().Ide.tpEmis, TpcnTipoEmissao::teOffLine);
    EXPECT_EQ(n.NFe().Ide.tpNF, TpcnTipoNFe::tnSaida);
    EXPECT_EQ(n.NFe().Emit.EnderEmit.nro, u"SEM NUMERO"_s);
    EXPECT_EQ(comp->GetNomeModeloDFe(), u"NFCe"_s);
    // Codes 150 and 155 stand for authorisation and cancellation granted after the deadline, so
    // each must count like its ordinary code. 101 is a cancellation and must not pass as a
    // confirmed note.
    EXPECT_TRUE(TVORaNFe::CstatConfirmada(150));
    EXPECT_FALSE(TVORaNFe::CstatConfirmada(101));
    EXPECT_TRUE(TVORaNFe::CstatCancelada(155));
}

} // namespace
