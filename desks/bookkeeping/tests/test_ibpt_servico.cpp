// The two IBPT web queries over HTTP against a loopback stand-in of the service, its address
// taken from the installation's Banco.ini ([Servicos] IBPT=); without it they say the service is
// not configured and nothing is asked.
#include "desks/bookkeeping/ibpt_servico.h"
#include "base/home.h"
#include "testsupport/servidor_empresa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorel::teste {
namespace {

// Runs one scenario in which a temporary home folder holds Banco.ini, the component takes its
// address from that file, and a loopback server records each path it is asked for. The steps share
// one component and one server, so their order matters: the request count reaches 2 after the two
// good queries and must stay there through the failing ones. A change in Banco.ini reaches the
// component only through another call to configurarServicoIBPT.
struct HomeIbpt {
    QTemporaryDir pasta;
    HomeIbpt() { Home::definir(pasta.path()); }
    // The destructor body runs before the members are destroyed, so the home is moved away while
    // the temporary folder still exists.
    ~HomeIbpt() { Home::definir(QDir::tempPath()); }
    void ini(const QByteArray& servicos)
    {
        QFile f(Home::caminho(QStringLiteral("Banco.ini")));
        // WriteOnly truncates, so each call replaces the previous settings whole. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BD]\nIP=\nPath=/x/DADOS.FDB\n[Servicos]\n" + servicos);
    }
};

TEST(IBPTWeb, ConsultasNoServidorDaInstalacao)
{
    HomeIbpt home;
    ServidorCNPJ servidor;
    // Any path outside /api/v1/produtos gets the service answer, so the path checks below are what
    // prove the right query was made.
    servidor.responder = [](const QString& caminho) -> std::pair<int, QByteArray> {
        if (caminho.startsWith(QStringLiteral("/api/v1/produtos")))
            return {200, "{\"Codigo\":\"10063021\",\"UF\":\"MG\",\"EX\":0,\"Descricao\":\"Arroz\",\"Nacional\":4.2,\"Estadual\":18.0,"
                         "\"Importado\":13.45,\"Municipal\":0.0,\"VigenciaInicio\":\"01/07/2026\",\"VigenciaFim\":\"31/12/2026\","
                         "\"Chave\":\"A1B2C3\",\"Versao\":\"26.1.B\",\"Fonte\":\"IBPT\",\"Valor\":10.5,\"ValorTributoNacional\":0.44,"
                         "\"ValorTributoEstadual\":1.89,\"ValorTributoImportado\":1.41,\"ValorTributoMunicipal\":0.0}"};
        return {200, "{\"Codigo\":\"0101\",\"UF\":\"SP\",\"Tipo\":\"2\",\"Descricao\":\"Análise de sistemas\",\"Nacional\":13.45,"
                     "\"Municipal\":2.0,\"Valor\":100,\"ValorTributoMunicipal\":2.0}"};
    };
    TVORaIBPTax t;
    t.Token = QStringLiteral("tok");
    t.CNPJEmpresa = QStringLiteral("06.157.250/0001-16");
    home.ini("IBPT=" + servidor.endereco().toLatin1() + "/\n");
    // The address keeps its final slash, yet the recorded path starts with a single one: the join
    // does not double it.
    EXPECT_EQ(configurarServicoIBPT(t), servidor.endereco() + u'/');

    const TVORaIBPTaxProdutoDTO p = t.API_ConsultarProduto(QStringLiteral("10063021"), QStringLiteral("MG"), 0, QStringLiteral("42"),
                                                           QStringLiteral("ARROZ 5KG"), QStringLiteral("UN"), 10.5, QStringLiteral("SEM GTIN"));
    ASSERT_EQ(servidor.caminhos.size(), 1);
    // Pins the whole query: the CNPJ is cut to its digits, spaces become %20, and the internal
    // code, fourth argument of the call, goes last.
    EXPECT_EQ(servidor.caminhos[0], QStringLiteral("/api/v1/produtos?token=tok&cnpj=06157250000116&codigo=10063021&uf=MG&ex=0"
                                                   "&descricao=ARROZ%205KG&unidadeMedida=UN&valor=10.5&gtin=SEM%20GTIN&codigoInterno=42"));
    EXPECT_EQ(p.Descricao, QStringLiteral("Arroz"));
    EXPECT_DOUBLE_EQ(p.Nacional, 4.2);
    // The service writes the day first: 01/07/2026 is 1 July, not 7 January.
    EXPECT_EQ(p.VigenciaInicio, QDate(2026, 7, 1));
    EXPECT_EQ(p.ValorTributoEstadual.toString(2), QStringLiteral("1.89"));
    EXPECT_TRUE(p.JSON.contains(QStringLiteral("\"Chave\":\"A1B2C3\"")));

    const TVORaIBPTaxServicoDTO s = t.API_ConsultarServico(QStringLiteral("0101"), QStringLiteral("SP"), QStringLiteral("Análise"),
                                                           QStringLiteral("H"), 100);
    ASSERT_EQ(servidor.caminhos.size(), 2);
    EXPECT_TRUE(servidor.caminhos[1].startsWith(QStringLiteral("/api/v1/servicos?token=tok&cnpj=06157250000116&codigo=0101&uf=SP")));
    EXPECT_EQ(s.Tipo, QStringLiteral("2"));
    EXPECT_EQ(s.Descricao, QStringLiteral("Análise de sistemas"));
    EXPECT_DOUBLE_EQ(s.Municipal, 2.0);

    // The service down (nobody listening): the network's failure comes as the component's error.
    home.ini("IBPT=http://127.0.0.1:1\n");
    configurarServicoIBPT(t);
    EXPECT_THROW(t.API_ConsultarServico(QStringLiteral("0101"), QStringLiteral("SP"), {}, {}, 1), EVORaIBPTax);

    // No address in Banco.ini: not configured, nothing asked.
    home.ini("CNPJ=http://x\n");
    EXPECT_TRUE(configurarServicoIBPT(t).isEmpty());
    try {
        t.API_ConsultarProduto(QStringLiteral("10063021"), QStringLiteral("MG"), 0, {}, {}, {}, 1, {});
        ADD_FAILURE() << "a query without an address must be refused";
    } catch (const EVORaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Serviço IBPT não configurado (Banco.ini, seção [Servicos], chave IBPT)."));
    }
    // Neither the query to the dead port nor the refused one reached this server.
    EXPECT_EQ(servidor.caminhos.size(), 2);
}

} // namespace
} // namespace quorel::teste
