// Terminal registration over a real database: the full default row on first sight of a
// computer, the refresh on later starts, the company's settings row and the sale-screen mode.
#include "app/data/terminal.h"
#include "app/tests/ambiente.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quorel;

namespace {

// Calls the terminal methods of dados and mostly reads the tables back with plain SQL, so the
// checks do not lean on the datasets those methods use. The key throughout is dados.nometerminal,
// which SetUp fills with this computer's name: CriaTerminal writes the row under it and linha()
// finds it again. Companies reach CriaTerminal through the qryEmpresa dataset, which two tests
// reopen after inserting rows by SQL. Calling CriaTerminal a second time in a test stands for a
// later start of the program.
class Terminal : public teste::AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        dados.nometerminal = TDados::Getcomputer();
    }

    void empresa(int codigo, const char* fantasia)
    {
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA) VALUES (?, ?)", {codigo, QString::fromUtf8(fantasia)});
    }
    // Gives the row as a map keyed by upper-case column name, or an empty map when this computer
    // has no row. A column missing from the map reads as an invalid QVariant, which counts as null
    // and converts to 0, so a bare toInt() cannot tell these cases apart.
    QVariantMap linha()
    {
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = ?"), {dados.nometerminal});
        QVariantMap r;
        if (!q.next())
            return r;
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i).toUpper(), q.value(i));
        return r;
    }
};

TEST_F(Terminal, PrimeiroInicioGravaALinhaComTodosOsPadroes)
{
    empresa(7, "LOJA B");
    empresa(3, "LOJA A");
    dados.qry(QStringLiteral("qryEmpresa")).reabrir();
    // The order of the query decides which company is first, so the expected code is read from the
    // dataset instead of being fixed as 7 or 3.
    const QVariant primeira = dados.qry(QStringLiteral("qryEmpresa")).valor(QStringLiteral("CODIGO"));
    // Two seconds of slack keep the later comparison from failing when the stored time loses
    // fractions of a second.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);

    dados.CriaTerminal();

    const QVariantMap r = linha();
    // Stops here when no row was written; otherwise every field below would report its own
    // failure.
    ASSERT_FALSE(r.isEmpty());
    // Values are compared as text so that one table serves numeric and character columns; trimming
    // removes the padding of fixed-width ones.
    const QList<std::pair<const char*, QString>> esperados = {
        {"NOME", dados.nometerminal},
        {"EMPRESA", primeira.toString()},
        {"TIPOIMPRESSORA", "2"},
        {"IMPRIME", "S"},
        {"USAGAVETA", "N"},
        {"NVIAS", "1"},
        {"VERSAO", "1"},
        {"COLUNAS", "42"},
        {"L1", "32"},
        {"L2", "32"},
        {"L3", "1"},
        {"L4", "1"},
        {"NUMERACAO_INICIAL", "1"},
        {"SERIE", "1"},
        {"USAR_NUMERO_INICIAL", "S"},
        {"MODELO", "BEMATECH"},
        {"PORTA", "/dev/usb/lp0"},
        {"VELOCIDADE", "115200"},
        {"EH_CAIXA", "S"},
        {"QRCODE_LATERAL", "S"},
        {"EXIBE_F3", "N"},
        {"EXIBE_F4", "S"},
        {"EXIBE_F5", "S"},
        {"EXIBE_F6", "S"},
        {"PDV", "S"},
        {"RESTAURANTE", "N"},
        {"DELIVERY", "N"},
        {"LARGURA_BOBINA", "302"},
        {"TAMANHO_FONTE", "8"},
        {"LINHAS_ENTRE_CUPOM", "5"},
        {"ESPACO_ENTRE_LINHAS", "0"},
        {"IP", ipLocal()},
        {"BALANCA_DATABITS", "8"},
    };
    for (const auto& [campo, esperado] : esperados)
        EXPECT_EQ(r.value(QString::fromLatin1(campo)).toString().trimmed(), esperado) << campo;
    // Kept out of the text table because 0.7 has no exact binary form; the comparison allows for
    // rounding.
    for (const char* m : {"MARGEM_ESQUERDA", "MARGEM_DIREITA", "MARGEM_INFERIOR", "MARGEM_SUPERIOR"})
        EXPECT_DOUBLE_EQ(r.value(QString::fromLatin1(m)).toDouble(), 0.7) << m;
    // RETAGUARDA is still null after the first start and is filled by the second one. Names that
    // are not columns of the table are passed over.
    for (const char* nulo : {"RETAGUARDA", "EMPRESA_ATIVA", "LOGADO", "BALANCA_PORTA", "TEF_GERENCIADOR", "CONTINGENCIA"})
        if (r.contains(QString::fromLatin1(nulo))) {
            EXPECT_TRUE(r.value(QString::fromLatin1(nulo)).isNull()) << nulo;
        }
    EXPECT_GE(r.value(QStringLiteral("DATA_VERSAO")).toDateTime(), antes);
    // The first company the query returned got its settings row.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_PARAMETROS WHERE EMPRESA = ?", {primeira}).toInt(), 1);
    // qryTerminal stays on this computer's row.
    EXPECT_EQ(dados.qry(QStringLiteral("qryTerminal")).texto(QStringLiteral("NOME")), dados.nometerminal);
}

TEST_F(Terminal, SegundoInicioSoRenovaEnderecoEPrograma)
{
    empresa(1, "LOJA");
    dados.CriaTerminal();
    // Each value differs from what CriaTerminal would write: 48 columns against the default 42,
    // for example. A second start that rewrote the defaults would therefore show.
    sql("UPDATE VENDAS_TERMINAIS SET IP = '10.9.9.9', COLUNAS = 48, PORTA = 'TCP:1.2.3.4:9100' WHERE NOME = ?",
        {dados.nometerminal});
    const QVariant data = linha().value(QStringLiteral("DATA_VERSAO"));

    dados.CriaTerminal();

    const QVariantMap r = linha();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_TERMINAIS").toInt(), 1);
    EXPECT_EQ(r.value(QStringLiteral("IP")).toString(), ipLocal());
    EXPECT_EQ(r.value(QStringLiteral("RETAGUARDA")).toString(), nomeRetaguarda(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(r.value(QStringLiteral("COLUNAS")).toInt(), 48);
    EXPECT_EQ(r.value(QStringLiteral("PORTA")).toString(), QStringLiteral("TCP:1.2.3.4:9100"));
    EXPECT_EQ(r.value(QStringLiteral("DATA_VERSAO")), data);
    // The settings row is also created once only, not once per start.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_PARAMETROS").toInt(), 1);

    // A program name already recorded is kept.
    sql("UPDATE VENDAS_TERMINAIS SET RETAGUARDA = 'OUTRO' WHERE NOME = ?", {dados.nometerminal});
    dados.CriaTerminal();
    EXPECT_EQ(linha().value(QStringLiteral("RETAGUARDA")).toString(), QStringLiteral("OUTRO"));
}

TEST_F(Terminal, NomeDoProgramaAteOPrimeiroPonto)
{
    EXPECT_EQ(nomeRetaguarda(QStringLiteral("/opt/quorel/Quorel.exe")), QStringLiteral("Quorel"));
    // The cut is at the first dot of the file name: "quorel.v2.bin" gives "quorel", where a cut at
    // the last dot would give "quorel.v2".
    EXPECT_EQ(nomeRetaguarda(QStringLiteral("/opt/quorel/quorel.v2.bin")), QStringLiteral("quorel"));
    EXPECT_EQ(nomeRetaguarda(QStringLiteral("/opt/quorel/quorel")), QStringLiteral("quorel"));
}

TEST_F(Terminal, SemEmpresaLinhaComEmpresaZeroESemParametros)
{
    dados.CriaTerminal();
    EXPECT_EQ(linha().value(QStringLiteral("EMPRESA")).toInt(), 0);
    // toInt() returns 0 for null as well, so this second check is what proves that a real zero was
    // stored.
    EXPECT_FALSE(linha().value(QStringLiteral("EMPRESA")).isNull());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_PARAMETROS").toInt(), 0);

    // The company that appears later gets its settings row at the next start.
    empresa(5, "NOVA");
    // The company went in by plain SQL, so the dataset is read again before the next start looks
    // for it.
    dados.qry(QStringLiteral("qryEmpresa")).reabrir();
    dados.CriaTerminal();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_PARAMETROS WHERE EMPRESA = 5").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_TERMINAIS").toInt(), 1);
}

TEST_F(Terminal, AtualizaELimpaTerminais)
{
    empresa(1, "LOJA");
    dados.CriaTerminal();
    // A second computer's row, to show that AtualizaTerminal touches its own row only while
    // LimpaTerminais removes them all.
    sql("INSERT INTO VENDAS_TERMINAIS (NOME, IP) VALUES ('OUTRO', '1.1.1.1')");
    dados.idEmpresa = 1;
    dados.AtualizaTerminal();
    EXPECT_EQ(linha().value(QStringLiteral("EMPRESA_ATIVA")).toInt(), 1);
    EXPECT_TRUE(valor("SELECT EMPRESA_ATIVA FROM VENDAS_TERMINAIS WHERE NOME = 'OUTRO'").isNull());

    dados.LimpaTerminais();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_TERMINAIS").toInt(), 0);
}

TEST_F(Terminal, ModoDaTelaDeVendaPelasMarcas)
{
    struct Caso {
        const char* delivery;
        const char* restaurante;
        const char* modo;
    };
    // DELIVERY outranks RESTAURANTE, as the row with both marks shows; with neither mark, or with
    // nulls, the mode is PDV.
    const Caso casos[] = {
        {"S", "S", "DELIVERY"},
        {"S", "N", "DELIVERY"},
        {"N", "S", "RESTAURANTE"},
        {"N", "N", "PDV"},
        {nullptr, nullptr, "PDV"},
    };
    dados.CriaTerminal();
    for (const Caso& c : casos) {
        // Both marks are written for every case, so nothing is left from the one before. The null
        // is given a string type so that it binds as a null text value.
        sql("UPDATE VENDAS_TERMINAIS SET DELIVERY = ?, RESTAURANTE = ? WHERE NOME = ?",
            {c.delivery ? QVariant(QString::fromLatin1(c.delivery)) : QVariant(QMetaType(QMetaType::QString)),
             c.restaurante ? QVariant(QString::fromLatin1(c.restaurante)) : QVariant(QMetaType(QMetaType::QString)),
             dados.nometerminal});
        // "?" is not a mode, so the check fails if ChecaPDV leaves the field alone.
        dados.FTIpoPDV = QStringLiteral("?");
        dados.ChecaPDV();
        EXPECT_EQ(dados.FTIpoPDV, QString::fromLatin1(c.modo)) << (c.delivery ? c.delivery : "null");
    }
    // A computer without a row is a counter terminal.
    dados.LimpaTerminais();
    // Starts from a different mode, so PDV has to be set by the call and cannot be a leftover.
    dados.FTIpoPDV = QStringLiteral("DELIVERY");
    dados.ChecaPDV();
    EXPECT_EQ(dados.FTIpoPDV, QStringLiteral("PDV"));
}

} // namespace
