// F3 of the MDF-e editor against the loopback MDF-e stand-in (schema and signature checked on
// every request): authorised, refused, timed out, and an answer lost after the authority
// authorised, recovered by the consult of the stored key.
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "testsupport/juizes.h"
#include "testsupport/espera.h"
#include "testsupport/simulador_mdfe.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace quorel;
using namespace quorel::mdfe;
using namespace quorel::teste;

namespace {

class TransmissaoMDFe : public AmbienteMDFe {
public:
    void SetUp() override
    {
        if (!juizesCTePresentes())
            QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
        AmbienteMDFe::SetUp();
        sim = std::make_unique<SimuladorMDFe>(pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe"));
        dm = std::make_unique<TDmMDFe>(dados);
        const QString ini = pastas.filePath(QStringLiteral("VORaMDFeServicos.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString servicos = QStringLiteral("[MDFe_SP_H]\n");
        for (const char* s : { "RecepcaoEvento", "MDFeConsNaoEnc", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao", "MDFeConsultaProtocolo" })
            servicos += QString::fromLatin1(s) + QStringLiteral("_3.00=") + sim->url() + u'\n';
        servicos += QStringLiteral("URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n");
        f.write(servicos.toUtf8());
        f.close();
        dm->aposConfigurar = [ini](TVORaMDFe& m) {
            m.Configuracoes().Arquivos().setIniServicos(ini);
            m.Configuracoes().WebServices().setTimeOut(2000);
        };
        // A fault for the request of the step that shows this text (the sending, the receipt poll).
        dm->mostrarEspera = [this](const QString& t) {
            textos << t;
            if (!atrasarAo.isEmpty() && t == atrasarAo) {
                atrasarAo.clear();
                sim->Injetar(SimuladorMDFe::Falha::Atraso, 4000);
            }
        };
    }
    QString situacao(int codigo) { return valor("SELECT TRIM(SITUACAO) FROM MDFE_MASTER WHERE CODIGO = ?", { codigo }).toString(); }
    QString coluna(const char* col, int codigo)
    {
        return valor(QStringLiteral("SELECT %1 FROM MDFE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(col)).toUtf8().constData(), { codigo })
            .toString();
    }

    std::unique_ptr<SimuladorMDFe> sim;
    std::unique_ptr<TDmMDFe> dm;
    AutoridadeMotorMDFe autoridade;
    QStringList textos;
    // The answer to this step comes after the client stopped waiting.
    QString atrasarAo;
};

} // namespace

TEST_F(TransmissaoMDFe, AutorizadoComProtocoloEXmlProcessado)
{
    EditorMDFe e(dados, dialogos);
    preencher(e, "CTE");
    e.novaSeguradora({ { "NOME", "SEGURADORA UM SA" }, { "CNPJ", "33.164.021/0001-00" }, { "APOLICE", "AP-1" } });
    ASSERT_TRUE(e.gravar());
    ASSERT_TRUE(e.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(ultimaCTe(dialogos), " MDFe transmitido com sucesso!");
    EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'\n').toStdString();
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_FALSE(coluna("PROTOCOLO", e.codigo()).isEmpty());
    const QString xml = coluna("XML", e.codigo());
    EXPECT_TRUE(xml.contains("<mdfeProc")) << xml.left(300).toStdString();
    EXPECT_TRUE(xml.contains(coluna("CHAVE", e.codigo())));
    EXPECT_TRUE(textos.contains("Enviando dados do MDFe..."));
    EXPECT_TRUE(textos.contains("Recebendo dados do MDFe..."));
    // The manifest inside the processed document still validates and its signature checks.
    const qsizetype ini = xml.indexOf("<MDFe"), fim = xml.indexOf("</MDFe>") + 7;
    ASSERT_GT(ini, 0);
    EXPECT_EQ(validarMDFe(xml.mid(ini, fim - ini)), QString());
    EXPECT_EQ(verificarAssinaturaMDFe(xml.mid(ini, fim - ini)), QString());
    // A second F3 changes nothing and asks nothing.
    const int pedidos = sim->Requisicoes();
    EXPECT_FALSE(e.transmitir(*dm, autoridade));
    EXPECT_EQ(sim->Requisicoes(), pedidos);
    EXPECT_EQ(situacao(e.codigo()), "T");
}

TEST_F(TransmissaoMDFe, RecusaTempoEsgotadoERespostaPerdida)
{
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    // Excessive use: the authority's message after "ERRO:"; still open with the key of the attempt.
    sim->Injetar(SimuladorMDFe::Falha::ConsumoIndevido);
    EXPECT_FALSE(e.transmitir(*dm, autoridade));
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("ERRO:")) << ultimaCTe(dialogos).toStdString();
    EXPECT_FALSE(ultimaCTe(dialogos).contains("Motivo:"));
    EXPECT_EQ(situacao(e.codigo()), "A");
    EXPECT_EQ(coluna("CHAVE", e.codigo()).size(), 44);
    EXPECT_TRUE(e.podeTransmitir());

    // No answer in time to the sending: still open.
    atrasarAo = QStringLiteral("Enviando dados do MDFe...");
    EXPECT_FALSE(e.transmitir(*dm, autoridade));
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("ERRO:"));
    EXPECT_EQ(situacao(e.codigo()), "A");

    // The authority authorises on the receipt poll whose answer comes after the client stopped
    // waiting: the row keeps the key of that attempt, still open.
    atrasarAo = QStringLiteral("Recebendo dados do MDFe...");
    EXPECT_FALSE(e.transmitir(*dm, autoridade));
    EXPECT_TRUE(atrasarAo.isEmpty());
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("ERRO:")) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(e.codigo()), "A");
    const QString chave = coluna("CHAVE", e.codigo());
    // Once the stand-in has answered that late poll, the key is authorised there.
    const QString consulta = QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                                            "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta\">"
                                            "<consSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                                            "<xServ>CONSULTAR</xServ><chMDFe>%1</chMDFe></consSitMDFe></mdfeDadosMsg></soap12:Body>"
                                            "</soap12:Envelope>")
                                 .arg(chave);
    ASSERT_TRUE(esperarAte([&] { return sim->Atender(consulta.toUtf8()).contains("<cStat>100</cStat>"); }));
    // The next F3 asks first and records the authorisation, sending nothing.
    const int pedidos = sim->Requisicoes();
    EditorMDFe outra(dados, dialogos);
    outra.abrir(e.codigo());
    ASSERT_TRUE(outra.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(ultimaCTe(dialogos), "MDFe já transmitido!");
    EXPECT_EQ(sim->Requisicoes(), pedidos + 1);
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_EQ(coluna("CHAVE", e.codigo()), chave);
    EXPECT_FALSE(coluna("PROTOCOLO", e.codigo()).isEmpty());
    EXPECT_TRUE(coluna("XML", e.codigo()).contains("<protMDFe"));
    EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'\n').toStdString();
}
