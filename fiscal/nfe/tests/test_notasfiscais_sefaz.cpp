// A signed NFC-e of the document list posted to the tax-authority simulator the way the
// authorisation service sends it (synchronous lote of one): the simulator checks schema,
// signature, key, totals and the QR-code hash against the CSC it was given, and authorises it.
#include "apoio_ws.h"
#include "testsupport/simulador_sefaz.h"
#include "fiscal/nfe/notasfiscais.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

const QString kEmitente = u"11222333000181"_s;
const QString kIdCSC = u"1"_s;
const QString kCSC = kCSCTeste;

class DonoSimulador : public TDonoNotasFiscais {
public:
    DonoSimulador(const QString& pfx, const QString& ca)
    {
        m_ssl.setSSLCryptLib(cryOpenSSL);
        m_ssl.setSSLXmlSignLib(xsLibXml2);
        m_ssl.setSSLHttpLib(httpOpenSSL);
        m_ssl.setArquivoPFX(pfx);
        m_ssl.setSenha(SimuladorSefaz::senha().toUtf8());
        m_ssl.ArquivoCertificadosCA = ca;
    }
    TDFeSSL& SSL() override { return m_ssl; }
    int ModeloDF() const override { return 65; }
    TpcnVersaoDF VersaoDF() const override { return TpcnVersaoDF::ve400; }
    TpcnTipoAmbiente Ambiente() const override { return TpcnTipoAmbiente::taHomologacao; }
    TpcnTipoEmissao FormaEmissao() const override { return TpcnTipoEmissao::teNormal; }
    void ConfigurarEscritor(TNFeW&) const override {}
    TpcnVersaoQrCode VersaoQRCode() const override { return TpcnVersaoQrCode::veqr200; }
    TTokenCSC TokenCSC() const override { return { kIdCSC, kCSC }; }
    QString URLQRCode(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"_s;
    }
    QString URLConsultaNFCe(int, TpcnTipoAmbiente, TpcnVersaoQrCode) override
    {
        return u"https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"_s;
    }
    QString ArquivoSchemaNFe(double, int, int) override { return caminhoFixture(u"schemas/nfe/nfe_v4.00.xsd"_s); }
    QString PastaNFe(const TNFe&) override { return {}; }
    bool SalvarAoAssinar() const override { return false; }
    bool ExibirErroSchema() const override { return true; }

private:
    TDFeSSL m_ssl;
};

TEST(NotasFiscaisSimulador, NFCeAssinadaEAutorizada)
{
    if (!SimuladorSefaz::disponivel()) GTEST_SKIP() << "simulador da SEFAZ indisponível";
    SimuladorSefaz sim(kEmitente, {u"--csc"_s, kEmitente + u':' + kIdCSC + u':' + kCSC});
    QString erro;
    ASSERT_TRUE(sim.iniciar(&erro)) << erro;

    DonoSimulador dono(sim.pfx(), sim.ca());
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    nota.NFe() = nfceHomologacao(kEmitente, 321, 58203917);
    nota.Assinar();
    nota.Validar();

    QString doc = nota.XMLAssinado();
    if (doc.startsWith(u"<?xml")) doc.remove(0, doc.indexOf(u"?>") + 2);
    const QString lote = u"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                         u"<indSinc>1</indSinc>"_s + doc + u"</enviNFe>"_s;
    const QString envelope =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        u"<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"_s
        + lote + u"</nfeDadosMsg></soap12:Body></soap12:Envelope>"_s;
    const QString resposta = dono.SSL().Enviar(envelope, sim.url(u"/ws/NFeAutorizacao4"_s), {});
    const QString prot = trecho(resposta, u"<infProt"_s, u"</infProt>"_s);
    EXPECT_TRUE(prot.contains(u"<cStat>100</cStat>"_s)) << resposta;
    EXPECT_TRUE(prot.contains(u"<chNFe>"_s + nota.NumID() + u"</chNFe>"_s)) << resposta;
}

} // namespace
