// The postal-code lookup against a loopback service: the address it is configured with, the
// path it asks, the answers it reads and the failures it reports.
#include "testsupport/servidor_empresa.h"
#include "app/web/consultaweb.h"
#include "base/errors.h"
#include "base/home.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

// One server and one client serve the whole test, and servidor.corpo and servidor.status keep
// their values between requests, so each step inherits whatever the step before it left set.
TEST(ConsultaCEP, RespostasDoServicoELidas)
{
    ServidorCNPJ servidor; // a loopback JSON service; the body is what the test sets
    // The address is given with a trailing slash, yet the path asserted below starts with a single
    // one, so joining the two must not double it.
    ConsultaCEPWeb cep(servidor.endereco() + u'/', 5000);

    servidor.corpo = "{\"cep\":\"89010-000\",\"tipo_logradouro\":\"Rua\",\"logradouro\":\"XV de Novembro\","
                     "\"complemento\":\"\",\"bairro\":\"Centro\",\"cidade\":\"Blumenau\",\"uf\":\"SC\",\"ibge\":4202404}";
    // The dots and the dash are dropped before asking: 89.010-000 goes out as /cep/89010000.
    QList<TEnderecoCEP> r = cep.BuscarPorCEP(QStringLiteral("89.010-000"));
    EXPECT_EQ(servidor.caminhos.last(), QStringLiteral("/cep/89010000"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].CEP, QStringLiteral("89010000"));
    EXPECT_EQ(r[0].Tipo_Logradouro, QStringLiteral("Rua"));
    EXPECT_EQ(r[0].Municipio, QStringLiteral("Blumenau"));
    // The service sends ibge as a JSON number, 4202404, and the field must still come out as text.
    EXPECT_EQ(r[0].IBGE_Municipio, QStringLiteral("4202404"));

    // A list of addresses (a CEP of a whole city) and the service's other spelling of the city.
    servidor.corpo = "[{\"logradouro\":\"Rua A\",\"localidade\":\"Lages\",\"uf\":\"SC\"},"
                     "{\"logradouro\":\"Rua B\",\"localidade\":\"Lages\",\"uf\":\"SC\"}]";
    // The body is now an array where the first one was a bare object; both shapes give a list,
    // here of two.
    r = cep.BuscarPorCEP(QStringLiteral("88500000"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].Logradouro, QStringLiteral("Rua B"));
    EXPECT_EQ(r[0].Municipio, QStringLiteral("Lages"));

    // None found, said three ways.
    servidor.corpo = "{\"erro\": true}";
    EXPECT_TRUE(cep.BuscarPorCEP(QStringLiteral("99999999")).isEmpty());
    servidor.corpo = "[]";
    EXPECT_TRUE(cep.BuscarPorCEP(QStringLiteral("99999999")).isEmpty());
    // A 404 counts as an empty result, unlike the 500 below, which throws.
    servidor.status = 404;
    servidor.corpo = "{}";
    EXPECT_TRUE(cep.BuscarPorCEP(QStringLiteral("99999999")).isEmpty());

    // Failures are told, with a message the user can read.
    servidor.status = 500;
    EXPECT_THROW(cep.BuscarPorCEP(QStringLiteral("99999999")), Erro);
    // Back to 200, so that the error comes from the body not being JSON and not from the status
    // left over.
    servidor.status = 200;
    servidor.corpo = "<html>manutenção</html>";
    EXPECT_THROW(cep.BuscarPorCEP(QStringLiteral("99999999")), Erro);
    // The count is taken before the short CEP and compared afterwards: an equal count shows that
    // it was refused without a request.
    const qsizetype pedidos = servidor.caminhos.size();
    try {
        cep.BuscarPorCEP(QStringLiteral("8901"));
        ADD_FAILURE() << "a short CEP was looked up";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("CEP inválido: informe os 8 dígitos."));
    }
    EXPECT_EQ(servidor.caminhos.size(), pedidos);
}

TEST(ConsultaCEP, EnderecoDaInstalacaoEServicoForaDoAr)
{
    QTemporaryDir home;
    Home::definir(home.path());
    QFile ini(Home::caminho(QStringLiteral("Banco.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The CEP value has a blank on each side that must be trimmed, while its final slash is kept.
    ini.write("[BD]\nIP=\nPath=C:\\Quorel\\Dados\\DADOS.FDB\n[Servicos]\nCEP= http://127.0.0.1:8082/ \nCNPJ=http://x\n");
    ini.close();
    EXPECT_EQ(ConsultaCEPWeb::enderecoConfigurado(), QStringLiteral("http://127.0.0.1:8082/"));
    EXPECT_EQ(ConsultaCNPJWeb::enderecoConfigurado(), QStringLiteral("http://x"));
    // Home keeps the folder for the whole process, and the temporary one is deleted when this test
    // ends, so it is pointed elsewhere.
    Home::definir(QDir::tempPath());

    ConsultaCEPWeb semEndereco(QString(), 2000);
    EXPECT_THROW(semEndereco.BuscarPorCEP(QStringLiteral("01001000")), Erro);

    // Port 0 lets the system pick a free port; closing the listener then leaves a number with
    // nobody answering on it.
    QTcpServer fechado;
    fechado.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = fechado.serverPort();
    fechado.close();
    ConsultaCEPWeb fora(QStringLiteral("http://127.0.0.1:%1").arg(porta), 3000);
    try {
        fora.BuscarPorCEP(QStringLiteral("01001000"));
        ADD_FAILURE() << "no error from a service that is not there";
    } catch (const Erro& e) {
        // Only the start of the message is fixed; what follows the colon is left open.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível consultar o CEP:"))) << e.mensagem().toStdString();
    }
}
