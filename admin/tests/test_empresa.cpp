/*
 * Checks the company record from first insert to online lookup: the defaults of a new row, the
 * restore of defaults and tax presets, the reading of a CNPJ answer, and the filling of the row
 * from it. Rows are written through the query that CriarQuery gives and mostly read back by plain
 * SQL on the database's own connection, so a value counts only once it is stored. The database
 * tests rely on an empty EMPRESA table, with codes starting at 1. Lookups go to a local test
 * server that records the paths asked for, or to an address where nobody answers.
 */
#include "admin/empresa.h"
#include "app/tests/ambiente.h"
#include "base/home.h"
#include "testsupport/servidor_empresa.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

struct BaseEmpresa : teste::DadosConectados {
    BaseEmpresa() { conectar(); }
    // Through the database's own connection, not the data module's.
    QVariant valor(const QString& sql, const QVariantList& p = {}) { return banco.conexao().valor(sql, p); }
};

// Inserts a saved company with the new-row rule.
int novaEmpresa(TDados& dados, const QString& razao)
{
    auto q = TControllerEmpresa::CriarQuery(dados);
    // New comes first because it starts the row that the two names are then set in. CODIGO is read
    // from the same query after the save.
    TControllerEmpresa::New(dados, *q);
    q->definir(QStringLiteral("RAZAO"), razao);
    q->definir(QStringLiteral("FANTASIA"), razao);
    q->gravar();
    return q->valor(QStringLiteral("CODIGO")).toInt();
}

} // namespace

TEST(Empresa, NovaEmpresaRecebeOsPadroesDaLinhaNova)
{
    BaseEmpresa t;
    EXPECT_EQ(novaEmpresa(t.dados, QStringLiteral("A")), 1);
    EXPECT_EQ(novaEmpresa(t.dados, QStringLiteral("B")), 2);
    const QStringList campos {"CST_ICMS", "CST_EXTERNO", "CST_ENTRADA", "CST_SAIDA", "CAIXA_RAPIDO", "USA_PDV",
                              "CODIGO_PAIS", "ID_PLANO_ABERTURA", "DIFAL_DESTINO", "OBS_CARNE", "IE", "FUNDACAO",
                              "RESPONSAVEL_TECNICO", "RECIBO_VIAS", "ULTIMONSU", "MULTI_IDIOMA"};
    // The column list is built from campos, so result column i, campos[i] and esperado[i] must
    // stay in the same order.
    QSqlQuery q = t.banco.conexao().executar(QStringLiteral("SELECT ") + campos.join(u',') + QStringLiteral(" FROM EMPRESA WHERE CODIGO = 2"));
    ASSERT_TRUE(q.next());
    const QVariantList esperado {"041", "041", "07", "07", "N", "S", 1058, 14, 100, "OBRIGADO PELA PREFERÊNCIA!", "",
                                 QDate::currentDate(), "N", "N", "0", "N"};
    for (int i = 0; i < campos.size(); ++i) {
        const QVariant v = q.value(i);
        // The type of the expected value picks the comparison: 1058 is an int and is compared as a
        // number, "041" as text with padding trimmed. A NULL also reads as "" here, so this loop
        // alone can't tell an empty IE from a missing one.
        if (esperado[i].typeId() == QMetaType::Int)
            EXPECT_EQ(v.toDouble(), esperado[i].toDouble()) << campos[i].toStdString();
        else if (esperado[i].typeId() == QMetaType::QDate)
            EXPECT_EQ(v.toDate(), esperado[i].toDate()) << campos[i].toStdString();
        else
            EXPECT_EQ(v.toString().trimmed(), esperado[i].toString()) << campos[i].toStdString();
    }
    // IE is an empty text, not NULL: the fiscal documents read it as text.
    EXPECT_FALSE(t.valor(QStringLiteral("SELECT IE FROM EMPRESA WHERE CODIGO = 2")).isNull());
}

TEST(Empresa, RestauraPadroesGravaImpostosEAsQuatroSituacoesSoDaEmpresa)
{
    BaseEmpresa t;
    novaEmpresa(t.dados, QStringLiteral("A"));
    novaEmpresa(t.dados, QStringLiteral("B"));
    auto q = TControllerEmpresa::CriarQuery(t.dados);
    for (int cod : {1, 2}) {
        // The query is closed before its parameter changes, and ConfigDefault receives it still
        // closed; ConfigImpostosDefault further down is given an open one.
        q->fechar();
        q->setParametro(QStringLiteral("COD"), cod);
        TControllerEmpresa::ConfigDefault(t.dados, *q);
    }
    // Two companies with four tax situations each make 8 rows.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO")).toInt(), 8);
    // Company 1 changes its own presets; a restore of company 2 must leave them alone.
    t.banco.conexao().executar(QStringLiteral("UPDATE PRODUTO_IMPOSTOS_PADRAO SET CFOP_DENTRO = '5949' WHERE EMPRESA = 1"));
    q->fechar();
    q->setParametro(QStringLiteral("COD"), 2);
    q->abrir();
    TControllerEmpresa::ConfigImpostosDefault(t.dados, *q);
    // All four changed rows of company 1 survive, and company 2 still has 4 rows rather than 8:
    // the restore replaces its presets instead of adding to them.
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = 1 AND CFOP_DENTRO = '5949'")).toInt(), 4);
    EXPECT_EQ(t.valor(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = 2")).toInt(), 4);

    // A new row starts with 041, 041, 07 and 07 in the four CST columns, so finding 000, 000, 98
    // and 99 shows that the restore overwrote them.
    QSqlQuery e = t.banco.conexao().executar(
        QStringLiteral("SELECT CST_ICMS, CST_EXTERNO, CST_ENTRADA, CST_SAIDA, ALIQUOTA_SIMPLES, CFOP, CSOSN FROM EMPRESA WHERE CODIGO = 2"));
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toString(), QStringLiteral("000"));
    EXPECT_EQ(e.value(1).toString(), QStringLiteral("000"));
    EXPECT_EQ(e.value(2).toString(), QStringLiteral("98"));
    EXPECT_EQ(e.value(3).toString(), QStringLiteral("99"));
    EXPECT_FALSE(e.value(4).isNull());
    EXPECT_EQ(e.value(5).toString(), QStringLiteral("5102"));

    struct Linha {
        const char* sigla;
        int codigo;
        const char* descricao;
        const char* cfop;
        const char* cstFora;
        const char* csosn;
        double icmsFora;
    };
    // One expected row per SIGLA, which is also the search key. For example F must give code 2,
    // CFOP 5405, CST 060, CSOSN 500 and 0% ICMS; only T carries a rate, 12.
    const Linha linhas[] = {{"T", 1, "TRIBUTADO", "5102", "000", "102", 12},
                            {"F", 2, "SUBSTITUIÇÃO TRIBUTARIA", "5405", "060", "500", 0},
                            {"I", 3, "ISENTO", "5102", "040", "103", 0},
                            {"N", 4, "NÃO TRIBUTADO", "5102", "041", "400", 0}};
    for (const Linha& l : linhas) {
        QSqlQuery r = t.banco.conexao().executar(
            QStringLiteral("SELECT CODIGO, DESCRICAO, CFOP_DENTRO, CST_FORA, CSOSN_DENTRO, ALIQ_ICMS_P_FORA, CSTIPI "
                           "FROM PRODUTO_IMPOSTOS_PADRAO WHERE EMPRESA = 2 AND SIGLA = ?"),
            {QString::fromLatin1(l.sigla)});
        ASSERT_TRUE(r.next()) << l.sigla;
        EXPECT_EQ(r.value(0).toInt(), l.codigo);
        // The descriptions hold accented letters and need UTF-8; the other texts are plain ASCII.
        EXPECT_EQ(r.value(1).toString(), QString::fromUtf8(l.descricao));
        EXPECT_EQ(r.value(2).toString(), QString::fromLatin1(l.cfop));
        EXPECT_EQ(r.value(3).toString(), QString::fromLatin1(l.cstFora));
        EXPECT_EQ(r.value(4).toString(), QString::fromLatin1(l.csosn));
        EXPECT_DOUBLE_EQ(r.value(5).toDouble(), l.icmsFora);
        EXPECT_EQ(r.value(6).toString(), QStringLiteral("53"));
    }
}

TEST(Empresa, RespostaDoCadastroTudoOuNada)
{
    const TPessoaCNPJ p = ConsultaCNPJWeb::lerResposta(teste::ServidorCNPJ::resposta());
    EXPECT_EQ(p.razao, QStringLiteral("PADARIA PAO QUENTE LTDA"));
    EXPECT_EQ(p.fantasia, QStringLiteral("Pão Quente"));
    EXPECT_EQ(p.municipio, QStringLiteral("São Paulo"));
    EXPECT_EQ(p.Telefone, QStringLiteral("1133334444"));
    // The activity code arrives as "10.91-1-02" and keeps only its digits, while the CEP below
    // keeps its punctuation at this stage.
    EXPECT_EQ(p.Cnae, QStringLiteral("1091102"));
    EXPECT_EQ(p.cep, QStringLiteral("01.001-000"));

    QByteArray semEmail = teste::ServidorCNPJ::resposta();
    // The replaced text must match the server's answer byte for byte; otherwise nothing is cut and
    // the complete answer would be read as valid.
    semEmail.replace("\"email\":\"contato@paoquente.com.br\",", "");
    QByteArray semAtividade = teste::ServidorCNPJ::resposta();
    semAtividade.replace("[{\"text\":\"Padaria\",\"code\":\"10.91-1-02\"}]", "[]");
    for (const QByteArray& corpo : {semEmail, semAtividade, QByteArray("<html>erro</html>"), QByteArray("[1,2]"), QByteArray()}) {
        const TPessoaCNPJ v = ConsultaCNPJWeb::lerResposta(corpo);
        EXPECT_TRUE(v.vazio()) << corpo.toStdString();
        // Looks at single fields as well, so a half-filled record is caught whatever vazio()
        // tests.
        EXPECT_TRUE(v.email.isEmpty() && v.Cnae.isEmpty() && v.cep.isEmpty());
    }
}

TEST(Empresa, ConsultaCNPJPreencheAEmpresaPeloServicoConfigurado)
{
    BaseEmpresa t;
    teste::ServidorCNPJ servidor;
    // A 60-character name with a blank trade name exercises both the cut to 50 and the copy of the
    // name into FANTASIA.
    servidor.corpo = teste::ServidorCNPJ::resposta(QByteArray(60, 'X'), "");
    ConsultaCNPJWeb servico(servidor.endereco(), 5000);
    auto q = TControllerEmpresa::CriarQuery(t.dados);
    TControllerEmpresa::New(t.dados, *q);

    q->definir(QStringLiteral("TIPO"), QStringLiteral("FÍSICA"));
    EXPECT_FALSE(TControllerEmpresa::ConsultaCNPJ(t.dados, *q, QStringLiteral("11.222.333/0001-81"), servico));
    EXPECT_TRUE(servidor.caminhos.isEmpty()) << "a person is never looked up";

    q->definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    ASSERT_TRUE(TControllerEmpresa::ConsultaCNPJ(t.dados, *q, QStringLiteral("11.222.333/0001-81"), servico));
    // Exactly one request went out, with the punctuation of the CNPJ removed.
    EXPECT_EQ(servidor.caminhos, QStringList {QStringLiteral("/v1/cnpj/11222333000181")});
    EXPECT_EQ(q->texto(QStringLiteral("RAZAO")), QString(50, u'X')) << "cut to the column's width";
    EXPECT_EQ(q->texto(QStringLiteral("FANTASIA")), QString(50, u'X')) << "blank trade name takes the name";
    EXPECT_EQ(q->texto(QStringLiteral("ENDERECO")), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(q->texto(QStringLiteral("CIDADE")), QStringLiteral("SÃO PAULO"));
    // The record's "01.001-000" loses its punctuation on the way into the row.
    EXPECT_EQ(q->texto(QStringLiteral("CEP")), QStringLiteral("01001000"));
    EXPECT_EQ(q->texto(QStringLiteral("EMAIL")), QStringLiteral("CONTATO@PAOQUENTE.COM.BR"));
    EXPECT_EQ(q->texto(QStringLiteral("CNAE")), QStringLiteral("1091102"));
    EXPECT_EQ(q->valor(QStringLiteral("ID_CIDADE")).toInt(), 3550308) << "from the official list on an empty CIDADE table";
    q->gravar();
    EXPECT_EQ(t.valor(QStringLiteral("SELECT RAZAO FROM EMPRESA")).toString(), QString(50, u'X'));

    // An answer that is not the expected object: still true, with empty data and CNAE "0000000".
    servidor.status = 500;
    servidor.corpo = "{\"status\":\"ERROR\",\"message\":\"CNPJ inválido\"}";
    // The saved row goes back into editing before the lookup writes to it again.
    q->editar();
    ASSERT_TRUE(TControllerEmpresa::ConsultaCNPJ(t.dados, *q, QStringLiteral("11222333000181"), servico));
    // The failed answer clears what the first lookup stored, so a true result doesn't mean that
    // data was found.
    EXPECT_TRUE(q->texto(QStringLiteral("RAZAO")).isEmpty());
    EXPECT_EQ(q->texto(QStringLiteral("CNAE")), QStringLiteral("0000000"));
    EXPECT_EQ(q->valor(QStringLiteral("ID_CIDADE")).toInt(), 0);
}

TEST(Empresa, ServicoForaDoArOuSemEnderecoDevolveRegistroVazio)
{
    quint16 porta = 0;
    {
        QTcpServer s; // a port that was free a moment ago: nobody answers there now
        // Port 0 lets the system choose a free port. The end of the block destroys the server and
        // closes that port before the lookup runs.
        s.listen(QHostAddress::LocalHost, 0);
        porta = s.serverPort();
    }
    ConsultaCNPJWeb fora(QStringLiteral("http://127.0.0.1:%1").arg(porta), 3000);
    EXPECT_TRUE(fora.BuscaCNPJ(QStringLiteral("11222333000181")).vazio());
    // The address is the installation's: Banco.ini, section Servicos, key CNPJ.
    QTemporaryDir home;
    // The home folder is a setting shared by the whole process, so it is pointed elsewhere again
    // below, before the temporary folder is deleted.
    Home::definir(home.path());
    QFile ini(home.filePath(QStringLiteral("Banco.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BD]\nIP=\nPath=/x/DADOS.FDB\n[Servicos]\nCNPJ=http://127.0.0.1:8081/\n");
    ini.close();
    EXPECT_EQ(ConsultaCNPJWeb::enderecoConfigurado(), QStringLiteral("http://127.0.0.1:8081/"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[BD]\nIP=\nPath=/x/DADOS.FDB\n");
    ini.close();
    // The same call now sees the rewritten file, so the address is not kept from the first
    // reading; without the section it is empty.
    EXPECT_TRUE(ConsultaCNPJWeb::enderecoConfigurado().isEmpty());
    Home::definir(QDir::tempPath());
    ConsultaCNPJWeb semEndereco(QString(), 3000);
    EXPECT_FALSE(semEndereco.configurado());
    // With no address set, the lookup still returns an empty record, the same result as when the
    // service is down.
    EXPECT_TRUE(semEndereco.BuscaCNPJ(QStringLiteral("11222333000181")).vazio());
}
