// A database fresh from the migrations holds what the program reads as always there: the single
// installation row and the public code lists. Each check here did nothing, or found nothing, on
// an empty database.
#include "app/shell/janelas_inicio.h"
#include "app/tests/ambiente.h"
#include "base/crypt.h"
#include "db/migracoes.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace quorel;

namespace {
class BancoNovo : public teste::AmbienteDados {
protected:
    int contar(const char* sqlTexto) { return valor(sqlTexto).toInt(); }
};
} // namespace

TEST_F(BancoNovo, UmaLinhaDeConfiguracaoEOQueDependiaDelaFunciona)
{
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONFIG"), 1);
    EXPECT_EQ(contar("SELECT VERSAO FROM CONFIG"), 300);

    // The opening picture chosen on the splash is kept.
    QImage imagem(20, 10, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString arquivo = home.filePath(QStringLiteral("abertura.png"));
    ASSERT_TRUE(imagem.save(arquivo));
    dialogos.respostas = {arquivo};
    SplashLogica splash(dados, dialogos);
    EXPECT_EQ(splash.escolherImagem(), arquivo);
    EXPECT_EQ(valor("SELECT TELA_ABERTURA FROM CONFIG").toString(), arquivo);

    // A half-configured web-application link is blanked.
    sql("UPDATE CONFIG SET SERVIDOR_APP = 'app.exemplo.com.br'");
    dados.PassarServerPadrao();
    EXPECT_EQ(valor("SELECT COALESCE(SERVIDOR_APP, '') FROM CONFIG").toString(), QString());

    // The installation stamp has a row to land on.
    sql("UPDATE CONFIG SET DATA_ATUALIZACAO = CURRENT_TIMESTAMP");
    EXPECT_TRUE(valor("SELECT DATA_ATUALIZACAO FROM CONFIG").toDateTime().isValid());
}

TEST_F(BancoNovo, CidadesDoIbgeComEstadoECodigoDoEstado)
{
    EXPECT_GT(contar("SELECT COUNT(*) FROM CIDADE"), 5500);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CIDADE WHERE CODUF <> CODIGO / 100000 OR UF IS NULL OR DESCRICAO IS NULL"), 0);
    const std::tuple<const char*, const char*, int> casos[] = {
        {"SAO PAULO", "SP", 3550308},
        {"PARAGOMINAS", "PA", 1505502},
        {"BRASILIA", "DF", 5300108},
        {"ALTA FLORESTA D'OESTE", "RO", 1100015},
        {"SAO PAULO", "RJ", 0},
    };
    for (const auto& [nome, uf, codigo] : casos)
        EXPECT_EQ(dados.BuscaCodigoIbge(QString::fromUtf8(nome), QString::fromLatin1(uf)), codigo) << nome << '/' << uf;
}

TEST_F(BancoNovo, ListasDeCodigosFiscais)
{
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CST_ICMS"), 11);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CSOSN"), 10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CST_IPI"), 14);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTS_PIS_COFINS"), 33);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CST_IPI WHERE (CODIGO IN ('00','01','02','03','04','05','49') AND TIPO = 'E') "
                     "OR (CODIGO IN ('50','51','52','53','54','55','99') AND TIPO = 'S')"),
              14);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTS_PIS_COFINS WHERE TIPO IS NULL"), 1); // 99
    EXPECT_EQ(valor("SELECT TIPO FROM CTS_PIS_COFINS WHERE CODIGO = '49'").toString().trimmed(), u"S");
    EXPECT_EQ(valor("SELECT TIPO FROM CTS_PIS_COFINS WHERE CODIGO = '98'").toString().trimmed(), u"E");
    EXPECT_EQ(valor("SELECT NOME FROM PAISES WHERE CODIGO = 1058").toString(), u"BRASIL");

    // CFOP: the first digit says entry or exit and where the other party is.
    EXPECT_GT(contar("SELECT COUNT(*) FROM CFOP"), 500);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CFOP WHERE CODIGO < 1000 OR CODIGO > 7999 OR DESCRICAO IS NULL "
                     "OR TIPO <> CASE WHEN CODIGO < 5000 THEN 'E' ELSE 'S' END "
                     "OR OPERACAO <> CASE WHEN CODIGO / 1000 IN (1, 5) THEN 'I' ELSE 'E' END OR ATIVO <> 'S'"),
              0);
    for (int c : {1102, 1202, 1403, 2102, 3102, 5102, 5405, 5929, 6102, 6108, 6404, 7102, 5949})
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CFOP WHERE CODIGO = ?", {c}).toInt(), 1) << c;
    Dataset& cfop = dados.qry(QStringLiteral("qryCFOP"));
    cfop.reabrir();
    EXPECT_FALSE(cfop.vazio());
}

TEST_F(BancoNovo, SementeNaoSobrescreveOQueOBancoJaTem)
{
    sql("UPDATE CFOP SET DESCRICAO = 'VENDA (NOSSO TEXTO)', ATIVO = 'N' WHERE CODIGO = 5102");
    sql("DELETE FROM CFOP WHERE CODIGO = 5101");
    sql("DELETE FROM CSOSN WHERE CODIGO = '102'");
    // The seed run again (a database that got part of it some other way).
    bool achou = false;
    for (const Migracao& m : Migrador::carregar(Migrador::origemPadrao())) {
        if (!m.sql.contains(QLatin1String("INSERT INTO CFOP")))
            continue;
        achou = true;
        for (const QString& c : Migrador::dividirComandos(m.sql))
            dados.Conexao.executar(c);
    }
    ASSERT_TRUE(achou);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM CFOP WHERE CODIGO = 5102").toString(), u"VENDA (NOSSO TEXTO)");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CFOP WHERE CODIGO = 5101"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CSOSN"), 10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONFIG"), 1);
}
