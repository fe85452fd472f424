// F3, the consult guard, cancellation and voiding of the road CT-e desk against the loopback CT-e
// stand-in, which validates every request against the official schemas and checks its signature:
// authorisation, a refusal, a time-out and an answer lost after the document was authorised.
#include "ambiente_cte.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/webservices_cte.h"
#include "desks/transport/consulta_cte.h"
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
    QString situacao(int codigo) { return valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = ?", {codigo}).toString(); }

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
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("SITUACAO").toString(), "T");
    EXPECT_FALSE(r.value("PROTOCOLO").toString().isEmpty());
    EXPECT_TRUE(r.value("XML").toString().contains("<protCTe")) << "o XML guardado é o autorizado";

    ConsultaCTe c(dados, dialogos);
    c.carregarDireitos();
    c.aoMostrar();
    ASSERT_EQ(c.codigoAtual(), e.codigo());
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QString("CANCELAMENTO POR DIGITACAO ERRADA")};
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
    EXPECT_EQ(valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString().size(), 44);
    // Not known at the authority: sent again and authorised.
    ASSERT_TRUE(e.transmitir(*dm, autoridade));
    EXPECT_EQ(situacao(e.codigo()), "T");

    // An answer lost after the authority authorised: the row as the sending left it ('A', the key
    // and the signed document). The next F3 asks first and records the authorisation.
    const QString chave = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString();
    const QString processado = valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString();
    const qsizetype ini = processado.indexOf("<CTe"), fim = processado.indexOf("</CTe>") + 6;
    ASSERT_GT(ini, 0);
    sql("UPDATE CTE_MASTER SET SITUACAO = 'A', PROTOCOLO = NULL, XML = ? WHERE CODIGO = ?", {processado.mid(ini, fim - ini), e.codigo()});
    const qsizetype envios = sim->errosDeValidacao().size();
    EditorCTe denovo(dados, dialogos);
    denovo.abrir(e.codigo());
    ASSERT_TRUE(denovo.transmitir(*dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Conhecimento de frete já transmitido!");
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_FALSE(valor("SELECT PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString().isEmpty());
    EXPECT_EQ(valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), chave);
    EXPECT_TRUE(valor("SELECT XML FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString().contains("<protCTe"));
    EXPECT_EQ(sim->errosDeValidacao().size(), envios);
}

// The connection cut at each point of the sending's exchange (a proxy between the desk and the
// stand-in). F3 reports the failure; a cut after the request left keeps the row open with the key
// and the signed document, locked against changes; the next F3 asks the authority first: a CT-e
// the stand-in authorised from the cut exchange is recorded as it is, never sent again. A cut
// before anything left drops the signed document and the CT-e is built anew. Each number is
// authorised once, and the key the authority holds is the one stored.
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
    for (const ProxyCorte::Ponto ponto : {ProxyCorte::Ponto::AntesDoEnvio, ProxyCorte::Ponto::DepoisDoEnvio,
                                          ProxyCorte::Ponto::InicioDaResposta, ProxyCorte::Ponto::MeioDaResposta}) {
        SCOPED_TRACE(ProxyCorte::nome(ponto));
        const bool podeTerChegado = ponto != ProxyCorte::Ponto::AntesDoEnvio;
        EditorCTe e(dados, dialogos);
        preencher(e);
        ASSERT_TRUE(e.gravar());
        proxy.armar(ponto);
        EXPECT_THROW(e.transmitir(*dm, autoridade), Erro);
        ASSERT_TRUE(proxy.esperarCorte(++cortes));
        EXPECT_EQ(situacao(e.codigo()), "A");
        const QString chave = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString();
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(sim->autorizados().contains(chave), podeTerChegado);
        const int envios = sim->contar(QStringLiteral("CteRecepcaoSinc"));

        EditorCTe denovo(dados, dialogos);
        denovo.abrir(e.codigo());
        EXPECT_EQ(denovo.editavel(), !podeTerChegado);
        EXPECT_EQ(denovo.podeTransmitir(), podeTerChegado);
        ASSERT_TRUE(denovo.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
        EXPECT_EQ(situacao(e.codigo()), "T");
        const QString final = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString();
        EXPECT_TRUE(sim->autorizados().contains(final));
        if (podeTerChegado) {
            EXPECT_EQ(final, chave);
            EXPECT_EQ(ultimaCTe(dialogos), "Conhecimento de frete já transmitido!");
            EXPECT_EQ(sim->contar(QStringLiteral("CteRecepcaoSinc")), envios) << "consulted, not sent again";
        }
        // One authorisation for the CT-e's number, under the key the row holds.
        QStringList doNumero;
        for (const QString& k : sim->autorizados().keys())
            if (k.mid(25, 9) == final.mid(25, 9))
                doNumero << k;
        EXPECT_EQ(doNumero, QStringList {final});
        EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
    }
}

// The sending's request arrives but the connection closes with no answer and nothing recorded
// there: the key is not found (217), and the next F3 sends the stored signed CT-e again, byte for
// byte, under its key; a second sending of that same key is answered 204 and resolved by the
// consult, never sent under a new code.
TEST_F(SimuladorCTeDesk, SemRespostaReenviaOMesmoDocumentoAssinado)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    sim->injetar(SimuladorCTe::Falha::SemResposta, QStringLiteral("CteRecepcaoSinc"));
    EXPECT_THROW(e.transmitir(*dm, autoridade), Erro);
    const QVariantMap antes = lerLinha(dados.Conexao, "SELECT CHAVE, XML, SITUACAO FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(antes.value("SITUACAO").toString().trimmed(), "A");
    const QString chave = antes.value("CHAVE").toString(), assinado = antes.value("XML").toString();
    ASSERT_TRUE(assinado.contains("<Signature"));
    EXPECT_FALSE(sim->autorizados().contains(chave));
    EXPECT_FALSE(e.editavel());

    EditorCTe denovo(dados, dialogos);
    denovo.abrir(e.codigo());
    ASSERT_TRUE(denovo.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_EQ(situacao(e.codigo()), "T");
    EXPECT_EQ(valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), chave);
    EXPECT_TRUE(sim->autorizados().contains(chave));
    // What went the second time is the document stored before the first.
    QStringList enviados;
    for (const SimuladorCTe::Troca& t : sim->trocas())
        if (t.servico == u"CteRecepcaoSinc")
            enviados << t.dados;
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_EQ(enviados.first(), enviados.last());
    EXPECT_TRUE(enviados.last().contains(assinado.mid(assinado.indexOf("<CTe"), assinado.indexOf("</CTe>") - assinado.indexOf("<CTe"))));
    EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
}

// A row whose stored key is not the one the authority holds for its number (an earlier build
// under another code, before this desk kept the code): the consult finds nothing, the sending is
// answered 539 naming the authorised key, and that key is consulted and kept with its protocol.
TEST_F(SimuladorCTeDesk, DuplicidadeComOutraChaveGuardaAChaveDaAutoridade)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    ASSERT_TRUE(e.transmitir(*dm, autoridade));
    const QString autorizada = valor("SELECT CHAVE FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString();
    const QString protocolo = sim->autorizados().value(autorizada);
    ASSERT_FALSE(protocolo.isEmpty());

    // The row as an earlier program left it: open, another signed build of the same number.
    sql("UPDATE CTE_MASTER SET SITUACAO = 'A', PROTOCOLO = NULL WHERE CODIGO = ?", {e.codigo()});
    EditorCTe outra(dados, dialogos);
    outra.abrir(e.codigo());
    TVORaCTe& c = dm->VORaCTe;
    c.Conhecimentos().Clear();
    outra.GerarCTE(c);
    c.Conhecimentos().Assinar();
    const QString segunda = c.Conhecimentos().Items(0).NumID();
    ASSERT_NE(segunda, autorizada);
    sql("UPDATE CTE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?", {segunda, c.Conhecimentos().Items(0).XMLOriginal(), e.codigo()});
    c.Conhecimentos().Clear();

    EditorCTe f3(dados, dialogos);
    f3.abrir(e.codigo());
    ASSERT_TRUE(f3.transmitir(*dm, autoridade)) << ultimaCTe(dialogos).toStdString();
    EXPECT_TRUE(ultimaCTe(dialogos).contains(autorizada)) << ultimaCTe(dialogos).toStdString();
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("SITUACAO").toString().trimmed(), "T");
    EXPECT_EQ(r.value("CHAVE").toString(), autorizada);
    EXPECT_EQ(r.value("PROTOCOLO").toString(), protocolo);
    EXPECT_FALSE(sim->autorizados().contains(segunda));
    EXPECT_TRUE(sim->errosDeValidacao().isEmpty()) << sim->errosDeValidacao().join(u'\n').toStdString();
}
