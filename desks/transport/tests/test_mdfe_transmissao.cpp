// F3 of the MDF-e editor against the loopback MDF-e stand-in (schema and signature checked on
// every request): authorised, refused, timed out, and an answer lost after the authority
// authorised, recovered by the consult of the stored key.
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "testsupport/juizes.h"
#include "testsupport/espera.h"
#include "testsupport/proxy_corte.h"
#include "testsupport/simulador_mdfe.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUrl>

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
        ASSERT_TRUE(apontarServicos(sim->url()));
        // A fault for the request of the step that shows this text (the sending, the receipt poll).
        dm->mostrarEspera = [this](const QString& t) {
            textos << t;
            if (!atrasarAo.isEmpty() && t == atrasarAo) {
                atrasarAo.clear();
                sim->Injetar(SimuladorMDFe::Falha::Atraso, 4000);
            }
        };
    }
    // Every MDF-e service of the homologation table at 'url', through a services file of the test.
    bool apontarServicos(const QString& url)
    {
        const QString ini = pastas.filePath(QStringLiteral("VORaMDFeServicos-%1.ini").arg(++m_arquivos));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QString servicos = QStringLiteral("[MDFe_SP_H]\n");
        for (const char* s : {"RecepcaoEvento", "MDFeConsNaoEnc", "MDFeRecepcao", "MDFeRecepcaoSinc", "MDFeRetRecepcao", "MDFeConsultaProtocolo"})
            servicos += QString::fromLatin1(s) + QStringLiteral("_3.00=") + url + u'\n';
        servicos += QStringLiteral("URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n");
        f.write(servicos.toUtf8());
        f.close();
        dm->aposConfigurar = [ini](TVORaMDFe& m) {
            m.Configuracoes().Arquivos().setIniServicos(ini);
            m.Configuracoes().WebServices().setTimeOut(2000);
        };
        return true;
    }
    QString situacao(int codigo) { return valor("SELECT TRIM(SITUACAO) FROM MDFE_MASTER WHERE CODIGO = ?", {codigo}).toString(); }
    // The consult envelope of a key, as the stand-in is asked directly.
    static QString consultaDe(const QString& chave)
    {
        return QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                              "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta\">"
                              "<consSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                              "<xServ>CONSULTAR</xServ><chMDFe>%1</chMDFe></consSitMDFe></mdfeDadosMsg></soap12:Body>"
                              "</soap12:Envelope>")
            .arg(chave);
    }
    QString coluna(const char* col, int codigo)
    {
        return valor(QStringLiteral("SELECT %1 FROM MDFE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(col)).toUtf8().constData(), {codigo})
            .toString();
    }

    std::unique_ptr<SimuladorMDFe> sim;
    std::unique_ptr<TDmMDFe> dm;
    AutoridadeMotorMDFe autoridade;
    QStringList textos;
    // The answer to this step comes after the client stopped waiting.
    QString atrasarAo;

private:
    int m_arquivos = 0;
};

} // namespace

TEST_F(TransmissaoMDFe, AutorizadoComProtocoloEXmlProcessado)
{
    EditorMDFe e(dados, dialogos);
    preencher(e, "CTE");
    e.novaSeguradora({{"NOME", "SEGURADORA UM SA"}, {"CNPJ", "33.164.021/0001-00"}, {"APOLICE", "AP-1"}});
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
    // F4: the DAMDFE printed (its pages handed to the test instead of a preview), its PDF named by
    // the key in the MDF-e folder and the XML file written.
    int impressos = 0;
    dm->DAMDFE().OnImprimirDocumento = [&](const relatorio::Documento&) { ++impressos; };
    ASSERT_TRUE(e.imprimir(*dm));
    EXPECT_EQ(impressos, 1);
    const QString pdf = dm->DAMDFE().ArquivoPDF();
    EXPECT_TRUE(pdf.startsWith(pastas.filePath(QStringLiteral("mdfe")))) << pdf.toStdString();
    EXPECT_TRUE(pdf.endsWith(coluna("CHAVE", e.codigo()) + QStringLiteral("-mdfe.pdf"))) << pdf.toStdString();
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(lido.contains(QStringLiteral("DAMDFE"))) << lido.left(400).toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("ABC1D23")) || lido.contains(QStringLiteral("ABC-1D23"))) << lido.left(2000).toStdString();
    QStringList xmls;
    for (QDirIterator it(pastas.filePath(QStringLiteral("mdfe")), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        xmls << it.next();
    EXPECT_TRUE(xmls.join(u' ').contains(coluna("CHAVE", e.codigo()))) << xmls.join(u' ').toStdString();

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
    const QString consulta = consultaDe(chave);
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

// The connection to the stand-in (plain HTTP) cut once the sending's request went out: as its
// answer was about to come, after its first bytes, half-way through it. F3 reports the failure
// and keeps the row open with the key and the signed manifest of the attempt, locked against
// changes; the next F3 asks the authority first (the stand-in authorises a batch only when its
// receipt is polled, so the key is not found) and sends that same signed manifest again: it ends
// authorised under the key stored before the cut.
TEST_F(TransmissaoMDFe, ConexaoCortadaDepoisDoEnvio)
{
    ProxyCorte proxy(QUrl(sim->url()).port(), false);
    QString erro;
    ASSERT_TRUE(proxy.iniciar(&erro)) << erro.toStdString();
    ASSERT_TRUE(apontarServicos(proxy.url() + QStringLiteral("/ws/mdfe")));
    int cortes = 0;
    for (const ProxyCorte::Ponto ponto :
         {ProxyCorte::Ponto::DepoisDoEnvio, ProxyCorte::Ponto::InicioDaResposta, ProxyCorte::Ponto::MeioDaResposta}) {
        SCOPED_TRACE(ProxyCorte::nome(ponto));
        EditorMDFe e(dados, dialogos);
        preencher(e);
        ASSERT_TRUE(e.gravar());
        proxy.armar(ponto);
        EXPECT_FALSE(e.transmitir(*dm, autoridade));
        ASSERT_TRUE(proxy.esperarCorte(++cortes));
        EXPECT_TRUE(ultimaCTe(dialogos).startsWith("ERRO:")) << ultimaCTe(dialogos).toStdString();
        EXPECT_EQ(situacao(e.codigo()), "A");
        const QString chave = coluna("CHAVE", e.codigo());
        ASSERT_EQ(chave.size(), 44);
        const QString assinado = coluna("XML", e.codigo());
        ASSERT_TRUE(assinado.contains("<Signature"));

        EditorMDFe outra(dados, dialogos);
        outra.abrir(e.codigo());
        EXPECT_FALSE(outra.podeGravar());
        EXPECT_FALSE(outra.podeImportar());
        EXPECT_TRUE(outra.podeTransmitir());
        EXPECT_EQ(outra.novoPercurso("PR"), 0);
        const int pedidos = sim->Requisicoes();
        ASSERT_TRUE(outra.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
        EXPECT_EQ(situacao(e.codigo()), "T");
        // The stored key consulted first, then the same manifest sent and its receipt poll.
        EXPECT_EQ(sim->Requisicoes(), pedidos + 3);
        EXPECT_EQ(coluna("CHAVE", e.codigo()), chave);
        EXPECT_FALSE(coluna("PROTOCOLO", e.codigo()).isEmpty());
        EXPECT_TRUE(coluna("XML", e.codigo()).contains(assinado.mid(assinado.indexOf("<infMDFe"), 200)));
        EXPECT_TRUE(sim->Atender(consultaDe(chave).toUtf8()).contains("<cStat>100</cStat>"));
        EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'\n').toStdString();
    }
}

// A row whose stored key is not the one the authority holds for its number (an earlier build
// under another code): the consult finds nothing, the batch's answer is 539 naming the authorised
// key, and that key is consulted and kept with its protocol; nothing else is authorised.
TEST_F(TransmissaoMDFe, DuplicidadeComOutraChaveGuardaAChaveDaAutoridade)
{
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    ASSERT_TRUE(e.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    const QString autorizada = coluna("CHAVE", e.codigo());
    const QString protocolo = coluna("PROTOCOLO", e.codigo());

    sql("UPDATE MDFE_MASTER SET SITUACAO = 'A', PROTOCOLO = NULL WHERE CODIGO = ?", {e.codigo()});
    EditorMDFe outra(dados, dialogos);
    outra.abrir(e.codigo());
    dm->ConfiguraMDFe();
    TVORaMDFe& m = dm->VORaMDFe;
    m.Manifestos().Clear();
    outra.GerarMDFE(m);
    m.Manifestos().GerarMDFe();
    m.Manifestos().Assinar();
    const QString segunda = m.Manifestos().Items(0).NumID();
    ASSERT_NE(segunda, autorizada);
    sql("UPDATE MDFE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?", {segunda, m.Manifestos().Items(0).XMLOriginal(), e.codigo()});
    m.Manifestos().Clear();

    EditorMDFe f3(dados, dialogos);
    f3.abrir(e.codigo());
    ASSERT_TRUE(f3.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_TRUE(ultimaCTe(dialogos).contains(autorizada)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_EQ(coluna("CHAVE", e.codigo()), autorizada);
    EXPECT_EQ(coluna("PROTOCOLO", e.codigo()), protocolo);
    EXPECT_TRUE(sim->Atender(consultaDe(segunda).toUtf8()).contains("<cStat>217</cStat>"));
    EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'\n').toStdString();
}
