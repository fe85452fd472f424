// F3, the consult guard, cancellation and voiding of the road CT-e desk against the loopback CT-e
// stand-in, which validates every request against the official schemas and checks its signature:
// authorisation, a refusal, a time-out and an answer lost after the document was authorised.
#include "ambiente_cte.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/webservices_cte.h"
#include "fiscal/transport/issuing/consulta_cte.h"
#include "testsupport/juizes.h"
#include "testsupport/proxy_corte.h"
#include "testsupport/simulador_cte.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

class SimuladorCTeDesk : public AmbienteCTe {
public:
    void SetUp() override
    {
        if (!juizesCTePresentes())
            GTEST_SKIP() << "xmllint ou xmlsec1 ausente";
        AmbienteCTe::SetUp();
        direitos("MNCTe", "S", "S");
        sim = std::make_unique<SimuladorCTe>(pkiCTe(), pastaCompartilhada() + "/fixtures/schemas/cte");
        dm = std::make_unique<TdmCTe>(dados);
        ligarAoSimulador(*dm, *sim);
    }
    QString situacao(int codigo) { return valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = ?", { codigo }).toString(); }

    std::unique_ptr<SimuladorCTe> sim;
    std::unique_ptr<TdmCTe> dm;
    AutoridadeMotorCTe autoridade;
};

} // namespace

TEST_F(SimuladorCTeDesk, TransmiteCancelaEInutiliza)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    ASSERT_TRUE(e.transmitir(*dm, autoridade));
    EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() });
    EXPECT_EQ(r.value("SITUACAO").toString(), "T");
    EXPECT_FALSE(r.value("PROTOCOLO").toString().isEmpty());
    EXPECT_TRUE(r.value("XML").toString().contains("<protCTe")) << "o XML guardado é o autorizado";

    ConsultaCTe c(dados, dialogos);
    c.carregarDireitos();
    c.aoMostrar();
    ASSERT_EQ(c.codigoAtual(), e.codigo());
    dialogos.confirmacoes = { true };
    dialogos.respostas = { QString("CANCELAMENTO POR DIGITACAO ERRADA") };
    ASSERT_TRUE(c.cancelar(*dm, autoridade));
    EXPECT_EQ(situacao(e.codigo()), "C");
    EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();

    ASSERT_TRUE(c.inutilizar(*dm, autoridade, "2026", "1", "300", "301", "QUEBRA DE SEQUENCIA DE NUMERACAO"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER WHERE SITUACAO = 'I' AND NUMERO IN (300, 301)").toInt(), 2);
    EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
}

TEST_F(SimuladorCTeDesk, RecusaTempoEsgotadoERespostaPerdida)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    sim->rejeitar("CteRecepcaoSinc", 205, "Rejeição: CFOP inválido");
    EXPECT_THROW(e.transmitir(*dm, autoridade), Erro);
    EXPECT_EQ(situacao(e.codigo()), "A");
    // The answer comes after the client stopped waiting: still open, with the key of the attempt.
    sim->injetar(SimuladorCTe::Falha::Atraso, "CteRecepcaoSinc", 1, 6000);
    EXPECT_THROW(e.transmitir(*dm, autoridade), Erro);
    EXPECT_EQ(situacao(e.codigo()), "A");
    EXPECT_EQ(valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString().size(), 44);
    // Not known at the authority: sent again and authorised.
    ASSERT_TRUE(e.transmitir(*dm, autoridade));
    EXPECT_EQ(situacao(e.codigo()), "T");

    // An answer lost after the authority authorised: the row as the sending left it ('A', the key
    // and the signed document). The next F3 asks first and records the authorisation.
    const QString chave = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString();
    const QString processado = valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString();
    const qsizetype ini = processado.indexOf("<CTe"), fim = processado.indexOf("</CTe>") + 6;
    ASSERT_GT(ini, 0);
    sql("UPDATE CTE_MASTER SET SITUACAO = 'A', PROTOCOLO = NULL, XML = ? WHERE CODIGO = ?", { processado.mid(ini, fim - ini), e.codigo() });
    const qsizetype envios = sim->errosDeValidacao().size();
    EditorCTe denovo(dados, dialogos);
    denovo.abrir(e.codigo());
    ASSERT_TRUE(denovo.transmitir(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Conhecimento de frete já transmitido!");
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_FALSE(valor("SELECT PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString().isEmpty());
    EXPECT_EQ(valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString(), chave);
    EXPECT_TRUE(valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString().contains("<protCTe"));
    EXPECT_EQ(sim->errosDeValidacao().size(), envios);
}

// The connection cut at each point of the sending's exchange (a proxy between the desk and the
// stand-in). F3 reports the failure and keeps the row open with the key and the signed document;
// the next F3 asks the authority first: a CT-e the stand-in authorised from the cut exchange is
// recorded as it is, never sent again, and each number is authorised once.
TEST_F(SimuladorCTeDesk, ConexaoCortadaEmCadaPontoDaTroca)
{
    ProxyCorte proxy(sim->servidor().porta());
    QString erro;
    ASSERT_TRUE(proxy.iniciar(&erro)) << erro.toStdString();
    ligarAoEndereco(*dm, proxy.url());
    // With TLS 1.2 the proxy tells the answer from the handshake by its record type.
    dm->aposConfigurar = [ligar = dm->aposConfigurar](TVORaCTe& c) {
        ligar(c);
        c.Configuracoes().WebServices().setSSLType(LT_TLSv1_2);
    };
    int cortes = 0;
    for (const ProxyCorte::Ponto ponto : { ProxyCorte::Ponto::AntesDoEnvio, ProxyCorte::Ponto::DepoisDoEnvio,
                                           ProxyCorte::Ponto::InicioDaResposta, ProxyCorte::Ponto::MeioDaResposta }) {
        SCOPED_TRACE(ProxyCorte::nome(ponto));
        const bool podeTerChegado = ponto != ProxyCorte::Ponto::AntesDoEnvio;
        EditorCTe e(dados, dialogos);
        preencher(e);
        ASSERT_TRUE(e.gravar());
        proxy.armar(ponto);
        EXPECT_THROW(e.transmitir(*dm, autoridade), Erro);
        ASSERT_TRUE(proxy.esperarCorte(++cortes));
        EXPECT_EQ(situacao(e.codigo()), "A");
        const QString chave = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString();
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(sim->autorizados().contains(chave), podeTerChegado);
        const int envios = sim->contar(QStringLiteral("CteRecepcaoSinc"));

        EditorCTe denovo(dados, dialogos);
        denovo.abrir(e.codigo());
        ASSERT_TRUE(denovo.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
        EXPECT_EQ(situacao(e.codigo()), "T");
        const QString final = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", { e.codigo() }).toString();
        EXPECT_TRUE(sim->autorizados().contains(final));
        if (podeTerChegado) {
            EXPECT_EQ(final, chave);
            EXPECT_EQ(ultimaCTe(dialogos), "Conhecimento de frete já transmitido!");
            EXPECT_EQ(sim->contar(QStringLiteral("CteRecepcaoSinc")), envios) << "consulted, not sent again";
        }
        // One authorisation for the CT-e's number.
        int doNumero = 0;
        for (const QString& k : sim->autorizados().keys())
            doNumero += k.mid(25, 9) == final.mid(25, 9) ? 1 : 0;
        EXPECT_EQ(doNumero, 1);
        EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
    }
}
