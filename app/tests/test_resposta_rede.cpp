// Answers of web services from a hostile host: a gzip bomb and a body that never ends are refused
// at the bound every outside answer has, without holding more than it; an honest gzip answer is
// read as the service meant it.
#include "app/web/consultaweb.h"
#include "base/corpo_resposta.h"
#include "testsupport/servidor_hostil.h"

#include <QElapsedTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quorel;
using teste::ServidorHostil;

TEST(RespostaRede, BombaEFimNenhumRecusadosNoLimite)
{
    ServidorHostil servidor;
    const QUrl url(servidor.endereco() + QStringLiteral("/v1/cnpj/06157250000116"));
    const QString recusa = QStringLiteral("A resposta de 127.0.0.1 passa de %1 MB").arg(kLimiteRespostaRede / (1024 * 1024));

    servidor.modo = ServidorHostil::Modo::Bomba;
    const RespostaHttp bomba = obterHttp(url, 60000);
    EXPECT_TRUE(bomba.corpo.isEmpty());
    EXPECT_TRUE(bomba.erro.startsWith(recusa)) << bomba.erro.toStdString();

    servidor.modo = ServidorHostil::Modo::SemFim;
    const RespostaHttp semFim = obterHttp(url, 60000);
    EXPECT_TRUE(semFim.corpo.isEmpty());
    EXPECT_TRUE(semFim.erro.startsWith(recusa)) << semFim.erro.toStdString();
    // The transfer stopped near the bound, far from the server's own cap.
    EXPECT_LT(servidor.enviadosSemFim, 4 * kLimiteRespostaRede);

    servidor.modo = ServidorHostil::Modo::Gzip;
    servidor.corpoHonesto = "{\"nome\":\"PADARIA PÃO QUENTE\"}";
    const RespostaHttp honesta = obterHttp(url, 60000);
    EXPECT_EQ(honesta.status, 200);
    EXPECT_TRUE(honesta.erro.isEmpty()) << honesta.erro.toStdString();
    EXPECT_EQ(honesta.corpo, servidor.corpoHonesto);
}

// The decoding by itself: each encoding the services use, a damaged body and an unknown encoding.
TEST(RespostaRede, CodificacoesDoCorpo)
{
    const QByteArray texto = "tabela;1;2;3\n";
    EXPECT_EQ(decodificarCorpo(texto, "", QStringLiteral("x"), 1024), texto);
    EXPECT_EQ(decodificarCorpo(texto, "identity", QStringLiteral("x"), 1024), texto);
    EXPECT_EQ(decodificarCorpo(ServidorHostil::gzip(0, texto), "GZIP", QStringLiteral("x"), 1024), texto);
    EXPECT_THROW(decodificarCorpo(texto, "identity", QStringLiteral("x"), 4), ErroLimiteDescompactacao);
    EXPECT_THROW(decodificarCorpo(ServidorHostil::gzip(4096), "gzip", QStringLiteral("x"), 1024), ErroLimiteDescompactacao);
    try {
        decodificarCorpo("lixo", "gzip", QStringLiteral("servico.exemplo"), 1024);
        ADD_FAILURE() << "a damaged body was read";
    } catch (const ErroLimiteDescompactacao&) {
        ADD_FAILURE() << "damage is not size";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A resposta de servico.exemplo veio compactada e danificada."));
    }
    try {
        decodificarCorpo(texto, "br", QStringLiteral("servico.exemplo"), 1024);
        ADD_FAILURE() << "an unknown encoding was read";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A resposta de servico.exemplo veio numa codificação que o sistema não lê (br)."));
    }
}
