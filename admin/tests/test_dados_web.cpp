// The web-application exchange against a private MariaDB server holding the web tables: the
// upload of the ticked sets, the download of customers and open orders into people and quotes,
// failures on either side, and the connection settings.
#include "admin/dados_web.h"
#include "admin/dados_web_widget.h"
#include "admin/tests/mariadb_teste.h"
#include "app/data/dados.h"
#include "app/tests/ambiente.h"
#include "base/dinheiro.h"
#include "testsupport/captura.h"
#include "testsupport/juizes.h"

#include <QCheckBox>
#include <atomic>
#include <optional>
#include <thread>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace quorel;
using namespace quorel::admin;
using namespace quorel::teste;

namespace {

// The web tables as the program reads and writes them.
const char* const kTabelasWeb[] = {
    "CREATE TABLE produto (codigo INT NOT NULL PRIMARY KEY, descricao VARCHAR(50) NOT NULL, tipo VARCHAR(30) NOT NULL, "
    "codbarra VARCHAR(20), referencia VARCHAR(20), unidade VARCHAR(3), pr_custo DECIMAL(10,2) NOT NULL, pr_venda DECIMAL(10,2) NOT NULL, "
    "qtd_atual DECIMAL(10,2) NOT NULL)",
    "CREATE TABLE pessoa (codigo INT AUTO_INCREMENT PRIMARY KEY, tipo VARCHAR(10) NOT NULL, cnpj VARCHAR(20) NOT NULL, "
    "ie VARCHAR(20) NOT NULL, fantasia VARCHAR(50) NOT NULL, razao VARCHAR(100) NOT NULL, endereco VARCHAR(50) NOT NULL, "
    "numero VARCHAR(10) NOT NULL, complemento VARCHAR(50) NOT NULL, codmun INT NOT NULL, municipio VARCHAR(35) NOT NULL, "
    "bairro VARCHAR(35) NOT NULL, uf VARCHAR(2) NOT NULL, cep VARCHAR(8) NOT NULL, celular1 VARCHAR(14) NOT NULL, "
    "celular2 VARCHAR(14), isento VARCHAR(1), codigolocal INT)",
    "CREATE TABLE cidade (codigo INT NOT NULL PRIMARY KEY, descricao VARCHAR(35), coduf INT, uf VARCHAR(2))",
    "CREATE TABLE vendedor (codigo INT NOT NULL PRIMARY KEY, nome VARCHAR(30) NOT NULL)",
    "CREATE TABLE orcamento (codigo INT AUTO_INCREMENT PRIMARY KEY, data DATE, fk_cliente INT, forma_pagamento VARCHAR(60), "
    "validade SMALLINT, situacao VARCHAR(1), total DECIMAL(15,2), subtotal DECIMAL(15,2), desconto DECIMAL(15,2), "
    "percentual DECIMAL(15,2), codigolocal INT, fk_vendedor INT)",
    "CREATE TABLE orcamento_item (codigo INT AUTO_INCREMENT PRIMARY KEY, fk_orcamento INT NOT NULL, fk_produto INT, "
    "qtd DECIMAL(15,3), preco DECIMAL(15,2), total DECIMAL(15,2), codigolocal INT NOT NULL DEFAULT 0)",
    "CREATE TABLE falha (motivo VARCHAR(40))",
    // A web database that refuses to flag orders while `falha` holds a row.
    "CREATE TRIGGER orcamento_falha BEFORE UPDATE ON orcamento FOR EACH ROW BEGIN IF (SELECT COUNT(*) FROM falha) > 0 THEN "
    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'servidor web recusou'; END IF; END",
    // And to flag customers.
    "CREATE TRIGGER pessoa_falha BEFORE UPDATE ON pessoa FOR EACH ROW BEGIN IF (SELECT COUNT(*) FROM falha) > 0 THEN "
    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'servidor web recusou'; END IF; END",
};

// Fixture that joins a local database to a web server shared by the whole suite. Starting the
// server is costly, so it happens once, while the web tables are created again for each test.
// Tests prepare and inspect the web side through `w` and the local side through sql(), valor() and
// linhas(), and run the exchange through `sinc`, which works with the parameters held by `web`.
class Web : public AmbienteDados {
protected:
    // A missing server program and a server that fails to start are kept apart. The first returns
    // quietly and SetUp() reports the absence. The second leaves a null pointer and the reason in
    // s_erro, which SetUp() turns into a failure.
    static void SetUpTestSuite()
    {
        if (!MariaDBTeste::disponivel())
            return;
        s_servidor = new MariaDBTeste;
        if (!s_servidor->iniciar(QStringLiteral("pedidos"), QStringLiteral("loja"), QStringLiteral("segredo"), &s_erro)) {
            delete s_servidor;
            s_servidor = nullptr;
        }
    }
    // Deleting a null pointer does nothing, so this also holds when the server never started.
    static void TearDownTestSuite()
    {
        delete s_servidor;
        s_servidor = nullptr;
    }
    void SetUp() override
    {
        if (!MariaDBTeste::disponivel())
            QUOREL_JUIZ_AUSENTE() << "mariadb-server-core não instalado";
        ASSERT_NE(s_servidor, nullptr) << s_erro.toStdString();
        AmbienteDados::SetUp();
        dados.idEmpresa = 2; // the exchange always works on company 1
        web.setParametros({QStringLiteral("127.0.0.1:%1").arg(s_servidor->porta()), QStringLiteral("loja"), QStringLiteral("segredo"),
                           QStringLiteral("pedidos")});
        // The test reaches the web database through a connection of its own.
        w = abrirConexaoApp(web.parametros(), QStringLiteral("teste-web"));
        // The server outlives the single test, so the tables left by the previous one are dropped.
        // Their triggers go with them, and the automatic codes start again.
        for (const char* t : {"orcamento_item", "orcamento", "vendedor", "cidade", "pessoa", "produto", "falha"})
            ASSERT_TRUE(QSqlQuery(w).exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(t))));
        for (const char* t : kTabelasWeb) {
            QSqlQuery q(w);
            ASSERT_TRUE(q.exec(QString::fromLatin1(t))) << q.lastError().text().toStdString();
        }
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, UF) VALUES (1, 'LOJA UM', 'SP')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, UF) VALUES (2, 'LOJA DOIS', 'SP')");
        // Person 1 is the final consumer, to whom web orders without a document are assigned. The
        // upsert works whether or not the database already has that row.
        sql("UPDATE OR INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, EMPRESA, ATIVO, CLI) VALUES (1, 'CONSUMIDOR FINAL', '000.000.000-00', 1, 'S', 'S') "
            "MATCHING (CODIGO)");
    }
    // A statement on the web database; the first column of the first row.
    QVariant naWeb(const QString& s, const QVariantList& p = {})
    {
        QSqlQuery q(w);
        // Decimals arrive as text and not as floating point, so 1.50 keeps its two places in the
        // comparisons.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(s);
        for (const QVariant& v : p)
            q.addBindValue(v);
        // A failed statement marks the test as failed but does not stop it. The caller then gets
        // an invalid QVariant, the same as for a statement that returns no row.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " em " << s.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Each row becomes one string with its columns joined by a bar, so a whole result is compared
    // at once. NULL and empty text both appear as nothing between two bars.
    QStringList linhasWeb(const QString& s)
    {
        QSqlQuery q(w);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i)
                l << q.value(i).toString();
            r << l.join(u'|');
        }
        return r;
    }
    // The local counterpart of linhasWeb(). Values are trimmed because fixed-length CHAR columns
    // come back padded with blanks.
    QStringList linhas(const QByteArray& s)
    {
        QSqlQuery q = dados.Conexao.executar(QString::fromUtf8(s));
        QStringList r;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i)
                l << q.value(i).toString().trimmed();
            r << l.join(u'|');
        }
        return r;
    }
    // Empty when no dialog was shown, so a test that expects a message fails on the comparison and
    // not on an empty list.
    QString ultimaMensagem() const { return dialogos.registros.isEmpty() ? QString() : dialogos.registros.last().texto; }
    // A web customer and an open order of it.
    int pedidoWeb(const char* cnpj, const char* data, std::initializer_list<std::tuple<int, const char*, const char*, const char*>> itens,
                  const char* total = "10.00")
    {
        // The local code 99 marks this customer as already exchanged. The customer download looks
        // for rows with 0 or NULL there, so the helper adds an order without adding a new person.
        naWeb(QStringLiteral("INSERT INTO pessoa (tipo, cnpj, ie, fantasia, razao, endereco, numero, complemento, codmun, municipio, bairro, "
                             "uf, cep, celular1, codigolocal) VALUES ('JURÍDICA', ?, '', 'F', 'CLIENTE WEB', 'RUA', '1', '', 1, 'M', "
                             "'B', 'SP', '01001000', '11', 99)"),
              {QString::fromLatin1(cnpj)});
        // The codes are automatic and nothing else inserts at this moment, so the highest one is
        // the row just written.
        const int cliente = naWeb(QStringLiteral("SELECT MAX(codigo) FROM pessoa")).toInt();
        // 'A' is an open order, and a local code of 0 means it has no quote yet. The total is
        // whatever the caller passes and is not added up from the items, so a test can make the
        // two differ.
        naWeb(QStringLiteral("INSERT INTO orcamento (data, fk_cliente, forma_pagamento, situacao, total, subtotal, desconto, codigolocal, "
                             "fk_vendedor) VALUES (?, ?, 'A VISTA', 'A', ?, ?, 0, 0, 3)"),
              {QDate::fromString(QString::fromLatin1(data), Qt::ISODate), cliente, QString::fromLatin1(total), QString::fromLatin1(total)});
        const int pedido = naWeb(QStringLiteral("SELECT MAX(codigo) FROM orcamento")).toInt();
        // Each item is product, quantity, price and total. Amounts travel as text, so no binary
        // rounding gets between the test and the DECIMAL columns.
        for (const auto& [produto, qtd, preco, tot] : itens)
            naWeb(QStringLiteral("INSERT INTO orcamento_item (fk_orcamento, fk_produto, qtd, preco, total) VALUES (?, ?, ?, ?, ?)"),
                  {pedido, produto, QString::fromLatin1(qtd), QString::fromLatin1(preco), QString::fromLatin1(tot)});
        return pedido;
    }

    static inline MariaDBTeste* s_servidor = nullptr;
    static inline QString s_erro;
    // The declaration order matters: `sinc` takes a reference to `web`, and members are built from
    // top to bottom.
    TDadosWeb web {dados, dialogos};
    SincronizacaoWeb sinc {dados, dialogos, web};
    QSqlDatabase w;
};

} // namespace

TEST(DadosWebRegras, DocumentosDaWebEDaLoja)
{
    // Eleven digits are punctuated as a CPF and fourteen as a CNPJ. A blank document becomes
    // fourteen plain zeros, while eleven zeros are still formatted as a CPF, so the two stay
    // distinct.
    struct Caso {
        const char* web;
        const char* local;
    } casos[] = {
        {"", "00000000000000"},
        {"   ", "00000000000000"},
        {"52998224725", "529.982.247-25"},
        {"11222333000181", "11.222.333/0001-81"},
        {"00000000000", "000.000.000-00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(cnpjDaWeb(QString::fromLatin1(c.web)), QString::fromLatin1(c.local)) << c.web;
    // Brackets, dots, slash, hyphen, comma and blank are removed, but the letter stays: the result
    // is not limited to digits.
    EXPECT_EQ(semPontuacao(QStringLiteral("(11) 222.333/0001-81, x")), QStringLiteral("11222333000181x"));
}

// The upload: only what is ticked, of company 1, active; customers matched by their digits-only
// document (a changed document makes a new web row), cities only added, products and
// salespeople updated or inserted.
TEST_F(Web, EnviaOsConjuntosMarcados)
{
    sql("UPDATE PESSOA SET ATIVO = 'N' WHERE CODIGO = 1"); // the final consumer left out here
    // The customer that must go up. Its documents carry punctuation and its phone is NULL, and
    // both are converted on the way.
    sql("INSERT INTO PESSOA (CODIGO, EMPRESA, CLI, ATIVO, TIPO, CNPJ, IE, RAZAO, FANTASIA, ENDERECO, NUMERO, CODMUN, MUNICIPIO, BAIRRO, UF, CEP, "
        "CELULAR1) VALUES (10, 1, 'S', 'S', 'JURÍDICA', '11.222.333/0001-81', '110.042.490.114', 'COMERCIO UM', 'UM', 'RUA A', '10', 3550308, "
        "'SAO PAULO', 'CENTRO', 'SP', '01001000', NULL)");
    // This row and the next two each miss one condition: inactive, of another company, not a
    // customer. If one of them turns up on the web, the broken filter is known at once.
    sql("INSERT INTO PESSOA (CODIGO, EMPRESA, CLI, ATIVO, CNPJ, RAZAO) VALUES (11, 1, 'S', 'N', '222', 'INATIVO')");
    sql("INSERT INTO PESSOA (CODIGO, EMPRESA, CLI, ATIVO, CNPJ, RAZAO) VALUES (12, 2, 'S', 'S', '333', 'OUTRA EMPRESA')");
    sql("INSERT INTO PESSOA (CODIGO, EMPRESA, CLI, ATIVO, CNPJ, RAZAO) VALUES (13, 1, 'N', 'S', '444', 'FORNECEDOR')");
    // Two cities only (a new database holds the whole IBGE list).
    sql("DELETE FROM CIDADE WHERE CODIGO NOT IN (3550308, 3304557)");
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, CODUF, UF) VALUES (3550308, 'SAO PAULO', 35, 'SP') MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, CODUF, UF) VALUES (3304557, 'RIO DE JANEIRO', 33, 'RJ') MATCHING (CODIGO)");
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, TIPO, CODBARRA, UNIDADE, PR_CUSTO, PR_VENDA, QTD_ATUAL) "
        "VALUES (1, 1, 'S', 'CANETA', '00-MERCADORIA PARA REVENDA', '789', 'UN', 1.5, 2.99, 7)");
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (2, 2, 'S', 'DE OUTRA', 1)");
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (3, 1, 'N', 'INATIVO', 1)");
    sql("INSERT INTO VENDEDORES (CODIGO, NOME, ATIVO) VALUES (3, 'ANA', 'S')");
    sql("INSERT INTO VENDEDORES (CODIGO, NOME, ATIVO) VALUES (4, 'BIA', 'N')");
    // Both web rows start out different from the local ones. The city must keep its old name and
    // the product must lose its old one, which separates adding from updating.
    naWeb(QStringLiteral("INSERT INTO cidade (codigo, descricao, coduf, uf) VALUES (3550308, 'SAMPA', 35, 'SP')"));
    naWeb(QStringLiteral("INSERT INTO produto (codigo, descricao, tipo, pr_custo, pr_venda, qtd_atual) VALUES (1, 'VELHA', 'X', 0, 0, 0)"));

    QList<int> passos, progresso;
    sinc.passoAtual = [&](int p) { passos << p; };
    sinc.progresso = [&](int v) { progresso << v; };
    sinc.marcado[SincronizacaoWeb::Clientes] = sinc.marcado[SincronizacaoWeb::Produtos] = true;
    ASSERT_TRUE(sinc.executar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sincronização Conluida!"));
    // One number for each ticked set, in order, with a gap for the set skipped between them, and
    // -1 at the end.
    EXPECT_EQ(passos, (QList<int> {0, 2, -1}));
    // The bar goes up by 25 for each of the four sets, ticked or not, so two sets still end at
    // 100.
    EXPECT_EQ(progresso, (QList<int> {0, 25, 50, 75, 100}));
    // Both documents go up without punctuation, the NULL phone becomes ten zeros, and the missing
    // complement becomes empty text because the web column refuses NULL. The last column is the
    // local code, 10.
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT tipo, cnpj, ie, razao, numero, complemento, codmun, cep, celular1, isento, codigolocal FROM pessoa")),
              QStringList {QStringLiteral("JURÍDICA|11222333000181|110042490114|COMERCIO UM|10||3550308|01001000|0000000000|0|10")});
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT codigo, descricao, codbarra, pr_custo, pr_venda, qtd_atual FROM produto ORDER BY codigo")),
              QStringList {QStringLiteral("1|CANETA|789|1.50|2.99|7.00")});
    // The salespeople were not ticked, so nothing of them may be there although one is active.
    EXPECT_TRUE(linhasWeb(QStringLiteral("SELECT codigo FROM vendedor")).isEmpty());

    // Again with every box: the same customer row; the city there stays as it was.
    sql("UPDATE PESSOA SET RAZAO = 'COMERCIO UM LTDA' WHERE CODIGO = 10");
    // The loop variable is a reference, since a copy would leave the boxes as they were.
    for (bool& m : sinc.marcado)
        m = true;
    ASSERT_TRUE(sinc.executar()) << ultimaMensagem().toStdString();
    // The customer was found by document and changed in place: a single row with the new name.
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT cnpj, razao FROM pessoa")), QStringList {QStringLiteral("11222333000181|COMERCIO UM LTDA")});
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT codigo, descricao, uf FROM cidade ORDER BY codigo")),
              (QStringList {QStringLiteral("3304557|RIO DE JANEIRO|RJ"), QStringLiteral("3550308|SAMPA|SP")}));
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT codigo, nome FROM vendedor")), QStringList {QStringLiteral("3|ANA")});

    // A changed document is another web customer; a renamed salesperson is updated in place.
    sql("UPDATE PESSOA SET CNPJ = '11.444.777/0001-61' WHERE CODIGO = 10");
    sql("UPDATE VENDEDORES SET NOME = 'ANA PAULA' WHERE CODIGO = 3");
    ASSERT_TRUE(sinc.executar());
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT codigo, nome FROM vendedor")), QStringList {QStringLiteral("3|ANA PAULA")});
    // The row under the old document is not removed. The customer simply appears again under the
    // new one, with a higher automatic code.
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT cnpj FROM pessoa ORDER BY codigo")),
              (QStringList {QStringLiteral("11222333000181"), QStringLiteral("11444777000161")}));
}

// The download: web customers become people of company 1, open orders become quotes with their
// items; the web rows are flagged, and a second download finds nothing new. An order reopened
// in the web application updates its quote and replaces its items.
TEST_F(Web, BaixaClientesEPedidos)
{
    // Has the document of the first web order below, so that order must be tied to this person and
    // take its name and address from here.
    sql("INSERT INTO PESSOA (CODIGO, EMPRESA, CLI, ATIVO, CNPJ, RAZAO, ENDERECO, NUMERO, MUNICIPIO, BAIRRO, UF, CEP) VALUES (20, 1, 'S', 'S', "
        "'11.222.333/0001-81', 'COMERCIO UM', 'RUA A', '10', 'SAO PAULO', 'CENTRO', 'SP', '01001000')");
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (1, 1, 'S', 'CANETA', 2)");
    naWeb(QStringLiteral("INSERT INTO produto (codigo, descricao, tipo, pr_custo, pr_venda, qtd_atual) VALUES (1, 'CANETA', 'X', 1, 2, 0)"));
    // The local code 0 makes this customer pending, unlike the ones created by pedidoWeb().
    naWeb(QStringLiteral("INSERT INTO pessoa (tipo, cnpj, ie, fantasia, razao, endereco, numero, complemento, codmun, municipio, bairro, uf, "
                         "cep, celular1, codigolocal) VALUES ('FÍSICA', '52998224725', '', 'ZE', 'JOSE NOVO', 'RUA B', '5', '', 3550308, "
                         "'SAO PAULO', 'SE', 'SP', '01002000', '11999990000', 0)"));
    const int novo = naWeb(QStringLiteral("SELECT MAX(codigo) FROM pessoa")).toInt();
    // Entered first but dated a day later than the second order, so finding the other one at
    // position 0 shows that the list is sorted by date and not by code. The two items add up to
    // the total: 4.00 + 6.00 = 10.00.
    const int p1 = pedidoWeb("11222333000181", "2026-03-02", {{1, "2.000", "2.00", "4.00"}, {1, "1.000", "6.00", "6.00"}});
    const int p2 = pedidoWeb("", "2026-03-01", {{1, "1.000", "5.00", "5.00"}}, "5.00");

    ASSERT_TRUE(sinc.atualizar());
    ASSERT_EQ(sinc.pedidos().size(), 2);
    EXPECT_EQ(sinc.pedidos()[0].codigo, p2); // by date
    EXPECT_EQ(sinc.pedidos()[1].cliente, QStringLiteral("CLIENTE WEB"));
    EXPECT_EQ(sinc.pedidos()[1].total, *Currency::parse(u"10.00"));

    ASSERT_TRUE(sinc.baixar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sincronização Conluida!"));
    // The downloaded orders are no longer open on the web, so the list has nothing left to show.
    EXPECT_TRUE(sinc.pedidos().isEmpty());
    const QStringList pessoa = linhas("SELECT CODIGO_WEB, EMPRESA, CNPJ, RAZAO, NUMERO, CEP, CLI, ATIVO, ISENTO FROM PESSOA WHERE RAZAO = 'JOSE NOVO'");
    EXPECT_EQ(pessoa, QStringList {QStringLiteral("%1|1|529.982.247-25|JOSE NOVO|SN|01002000|S|S|2").arg(novo)});
    const int local = valor("SELECT CODIGO FROM PESSOA WHERE CODIGO_WEB = ?", {novo}).toInt();
    // The link is kept on both sides: the person stores the web code, and the web row receives the
    // person's code.
    EXPECT_EQ(naWeb(QStringLiteral("SELECT codigolocal FROM pessoa WHERE codigo = ?"), {novo}).toInt(), local);

    // The first quote has the data of local person 20 and not the web name 'CLIENTE WEB', because
    // the document matched. The second has no document, so it gets fourteen zeros, person 1 and an
    // empty address.
    EXPECT_EQ(linhas("SELECT CODIGO_WEB, FKEMPRESA, CNPJ, CLIENTE, FK_CLIENTE, ENDERECO, CIDADE, CEP, FKVENDEDOR, SITUACAO, TOTAL FROM ORCAMENTO "
                     "ORDER BY CODIGO_WEB"),
              (QStringList {QStringLiteral("%1|1|11.222.333/0001-81|COMERCIO UM|20|RUA A|SAO PAULO|01001000|3|A|10").arg(p1),
                            QStringLiteral("%1|1|00000000000000|CONSUMIDOR FINAL|1||||3|A|5").arg(p2)}));
    const int q1 = valor("SELECT CODIGO FROM ORCAMENTO WHERE CODIGO_WEB = ?", {p1}).toInt();
    // Items are numbered from 1 within the quote. The description comes from the product, as the
    // web item has none.
    EXPECT_EQ(linhas("SELECT i.ITEM, i.FK_PRODUTO, i.QTD, i.PRECO, i.TOTAL, i.DESCRICAO FROM ORCAMENTO_ITEM i JOIN ORCAMENTO o ON "
                     "o.CODIGO = i.FK_ORCAMENTO WHERE o.CODIGO_WEB = "
                     + QByteArray::number(p1) + " ORDER BY i.ITEM"),
              (QStringList {QStringLiteral("1|1|2|2|4|CANETA"), QStringLiteral("2|1|1|6|6|CANETA")}));
    // 'B' takes the order out of the open ones, and the local code names the quote made from it.
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT situacao, codigolocal FROM orcamento WHERE codigo = %1").arg(p1)),
              QStringList {QStringLiteral("B|%1").arg(q1)});

    // Nothing new the second time.
    const qint64 pessoas = valor("SELECT COUNT(*) FROM PESSOA").toLongLong();
    ASSERT_TRUE(sinc.baixar());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA").toLongLong(), pessoas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toLongLong(), 2);

    // Reopened with one item: the same quote, its items replaced.
    naWeb(QStringLiteral("UPDATE orcamento SET situacao = 'A', total = 7 WHERE codigo = ?"), {p1});
    naWeb(QStringLiteral("DELETE FROM orcamento_item WHERE fk_orcamento = ? AND preco = 6"), {p1});
    ASSERT_TRUE(sinc.baixar());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toLongLong(), 2);
    // The total is copied from the order's header: it was set to 7, while the remaining item is
    // worth 4.
    EXPECT_EQ(valor("SELECT TOTAL FROM ORCAMENTO WHERE CODIGO = ?", {q1}).toInt(), 7);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?", {q1}).toInt(), 1);
    // Keys are the generators', never another company's row: company 2 got nothing.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE FKEMPRESA <> 1").toInt(), 0);
}

// The web database refuses to flag an order after its quote committed: the download stops with
// the connection message; the next one finds the quote by its web number and writes no second.
// A local failure leaves nothing local and the order open.
TEST_F(Web, FalhasNaBaixaNaoDuplicamNemPerdem)
{
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (1, 1, 'S', 'CANETA', 2)");
    const int p = pedidoWeb("", "2026-03-01", {{1, "1.000", "5.00", "5.00"}});
    // A row in `falha` makes the web triggers refuse updates. Reading still works, so the download
    // gets as far as flagging the order.
    naWeb(QStringLiteral("INSERT INTO falha VALUES ('fora')"));
    EXPECT_FALSE(sinc.baixar());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro de conexão com o banco de dados do servidor ")));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("servidor web recusou"))) << ultimaMensagem().toStdString();
    // The quote stays although the flag failed, because the local write was committed before the
    // web was updated. The opposite order could lose an order: flagged on the web, with no quote
    // here.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE CODIGO_WEB = ?", {p}).toInt(), 1);
    naWeb(QStringLiteral("DELETE FROM falha"));
    ASSERT_TRUE(sinc.baixar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 1);
    // The second download goes through the items again, and one row shows that they were replaced
    // and not added to.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO_ITEM").toInt(), 1);
    EXPECT_EQ(naWeb(QStringLiteral("SELECT situacao FROM orcamento WHERE codigo = ?"), {p}).toString(), QStringLiteral("B"));

    // A local failure: the quote's items refused.
    sql("CREATE EXCEPTION E_TESTE_WEB 'item recusado'");
    // The quote's header is written before its items, so refusing an item fails halfway through.
    // The header must then be rolled back with it.
    sql("CREATE TRIGGER T_TESTE_WEB FOR ORCAMENTO_ITEM BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_WEB; END");
    const int p2 = pedidoWeb("", "2026-03-05", {{1, "1.000", "5.00", "5.00"}});
    EXPECT_FALSE(sinc.baixar());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("item recusado"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE CODIGO_WEB = ?", {p2}).toInt(), 0);
    // The order is still open on the web, so a later download can take it.
    EXPECT_EQ(naWeb(QStringLiteral("SELECT situacao FROM orcamento WHERE codigo = ?"), {p2}).toString(), QStringLiteral("A"));
}

// Web customers: one refused locally is skipped and the next follows; one written locally whose
// flag the web database refuses is found by its web number the next time, never written twice.
TEST_F(Web, ClienteDaWebNaoDuplicaNemBarraOsOutros)
{
    // Adds a customer with local code 0, that is, still to be downloaded, and returns its web
    // code.
    auto clienteWeb = [&](const char* razao, const char* cnpj) {
        naWeb(QStringLiteral("INSERT INTO pessoa (tipo, cnpj, ie, fantasia, razao, endereco, numero, complemento, codmun, municipio, bairro, "
                             "uf, cep, celular1, codigolocal) VALUES ('FÍSICA', ?, '', '', ?, 'RUA', '1', '', 3550308, 'SAO PAULO', 'SE', "
                             "'SP', '01002000', '11', 0)"),
              {QString::fromLatin1(cnpj), QString::fromLatin1(razao)});
        return naWeb(QStringLiteral("SELECT MAX(codigo) FROM pessoa")).toInt();
    };
    const int ana = clienteWeb("ANA WEB", "52998224725");
    const int bruno = clienteWeb("BRUNO WEB", "39053344705");
    sql("CREATE EXCEPTION E_TESTE_PESSOA 'pessoa recusada'");
    // The local refusal hits the first customer by code, so the second one arriving shows that the
    // loop went on after the failure.
    sql("CREATE TRIGGER T_TESTE_PESSOA FOR PESSOA BEFORE INSERT AS BEGIN IF (NEW.RAZAO = 'ANA WEB') THEN EXCEPTION E_TESTE_PESSOA; END");
    naWeb(QStringLiteral("INSERT INTO falha VALUES ('fora')"));

    // Unlike a refused order, neither failure stops the run: the download still returns true and
    // shows the final message.
    ASSERT_TRUE(sinc.baixar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sincronização Conluida!"));
    // Counts the customer refused locally. The one that was written here but could not be flagged
    // on the web is not part of the number.
    EXPECT_EQ(sinc.clientesComFalha(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA WHERE CODIGO_WEB = ?", {ana}).toInt(), 0);
    const int local = valor("SELECT CODIGO FROM PESSOA WHERE CODIGO_WEB = ?", {bruno}).toInt();
    // A missing row would read as 0, and 1 is the final consumer, so a greater code means a person
    // of its own.
    EXPECT_GT(local, 1);
    EXPECT_EQ(naWeb(QStringLiteral("SELECT codigolocal FROM pessoa WHERE codigo = ?"), {bruno}).toInt(), 0);

    naWeb(QStringLiteral("DELETE FROM falha"));
    sql("DROP TRIGGER T_TESTE_PESSOA");
    // The customer already written is found by its web code and flagged with the same local code
    // as before, while the one refused earlier is now inserted.
    ASSERT_TRUE(sinc.baixar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(sinc.clientesComFalha(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PESSOA WHERE CODIGO_WEB = ?", {bruno}).toInt(), 1);
    EXPECT_EQ(naWeb(QStringLiteral("SELECT codigolocal FROM pessoa WHERE codigo = ?"), {bruno}).toInt(), local);
    EXPECT_EQ(linhas("SELECT RAZAO, CNPJ, TIPO, EMPRESA FROM PESSOA WHERE CODIGO_WEB = " + QByteArray::number(ana)),
              QStringList {QStringLiteral("ANA WEB|529.982.247-25|FÍSICA|1")});
    EXPECT_EQ(naWeb(QStringLiteral("SELECT COUNT(*) FROM pessoa WHERE codigolocal IS NULL OR codigolocal = 0")).toInt(), 0);
}

// Two terminals downloading the same open order at once: the second waits on the lock row the
// first holds while it writes the quote, then finds that quote by its web number and updates it.
// One quote, never two.
TEST_F(Web, DoisTerminaisBaixandoOMesmoPedidoGravamUmOrcamento)
{
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (1, 1, 'S', 'CANETA', 2)");
    const int p = pedidoWeb("", "2026-03-01", {{1, "1.000", "5.00", "5.00"}}, "5.00");
    // Terminal A is writing this order's quote and has not committed yet.
    std::optional<Transacao> a;
    // Held in an optional so that the transaction can be committed and destroyed in the middle of
    // the test, while the second terminal is still running.
    a.emplace(dados.Conexao);
    // WITH LOCK keeps this row locked until the transaction ends, so the other terminal has to
    // wait here before it looks for the quote.
    ASSERT_TRUE(dados.Conexao.valorTravado(QStringLiteral("SELECT NOME FROM QUOREL_TRAVA_CADASTRO WHERE NOME = 'WEB_PEDIDO' WITH LOCK")).isValid());
    const int quote = dados.Numerador(QStringLiteral("ORCAMENTO"));
    // Header without items, not yet committed. The other terminal cannot see it, and without the
    // lock it would write a second quote for the same order.
    sql("INSERT INTO ORCAMENTO (CODIGO, CODIGO_WEB, FKEMPRESA, SITUACAO, TOTAL) VALUES (?, ?, 1, 'A', 5)", {quote, p});

    // Terminal B downloads at the same moment, on a connection of its own.
    std::atomic<int> resultadoB {-1};
    // Copied before the thread starts, so the thread does not touch objects that belong to this
    // one.
    const ParametrosConexaoApp parametros = web.parametros();
    const ConfigBanco config = banco.config();
    // The thread has its own dialogs, connection and exchange object. It reports through an atomic
    // number, where -1 means it never finished, and the checks stay in the main thread.
    std::thread b([&] {
        DialogosRoteiro d;
        TDados outro(d);
        outro.idEmpresa = 2;
        outro.conectar(config);
        TDadosWeb webB(outro, d);
        webB.setParametros(parametros);
        SincronizacaoWeb sincB(outro, d, webB);
        resultadoB = sincB.baixar() ? 1 : 0;
    });
    // B has reached the lock row (its statement is prepared on its attachment) while A holds it.
    Conexao observador;
    // A third connection does the watching. Terminal A has a transaction open, and Firebird keeps
    // the first monitoring snapshot taken in a transaction until that transaction ends.
    observador.abrir(config);
    const bool chegou = esperarAte([&] {
        // Leaves out the observer's own connection and terminal A's, which also ran a statement on
        // the lock table. What remains is terminal B's statement.
        return observador.valor(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                               "MON$SQL_TEXT CONTAINING 'QUOREL_TRAVA_CADASTRO' AND MON$ATTACHMENT_ID <> ?"),
                                {dados.Conexao.valor(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))})
                   .toInt()
            > 0;
    });
    // Commit and join come before the check of `chegou`. A failed ASSERT returns from the test at
    // once, and destroying a thread that was not joined would end the process.
    a->commit();
    a.reset();
    b.join();
    ASSERT_TRUE(chegou);
    EXPECT_EQ(resultadoB.load(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO WHERE CODIGO_WEB = ?", {p}).toInt(), 1);
    // Terminal A wrote no item, so the one found here was added by B to A's quote. That B updated
    // the existing quote also shows in the web order, which points to its code.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO_ITEM WHERE FK_ORCAMENTO = ?", {quote}).toInt(), 1);
    EXPECT_EQ(linhasWeb(QStringLiteral("SELECT situacao, codigolocal FROM orcamento WHERE codigo = %1").arg(p)),
              QStringList {QStringLiteral("B|%1").arg(quote)});
}

TEST_F(Web, SenhaErradaOuServidorForaDoArNadaEscrito)
{
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, PR_VENDA) VALUES (1, 1, 'S', 'CANETA', 2)");
    ParametrosConexaoApp errado = web.parametros();
    errado.senha = QStringLiteral("errada");
    web.setParametros(errado);
    // With a product waiting and its box ticked there is something to send, so the empty web table
    // checked below means something.
    sinc.marcado[SincronizacaoWeb::Produtos] = true;
    EXPECT_FALSE(sinc.executar());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro de conexão com o banco de dados do servidor Access denied")))
        << ultimaMensagem().toStdString();
    EXPECT_FALSE(sinc.baixar());
    // Read through the test's own connection, opened in SetUp() with the right password and not
    // affected by the changed parameters.
    EXPECT_EQ(naWeb(QStringLiteral("SELECT COUNT(*) FROM produto")).toInt(), 0);

    // No server on the port: the driver's text follows the message; the button's work ends.
    QTcpServer livre;
    // Port 0 lets the system pick a free port. Closing the listener afterwards leaves an address
    // where nobody answers.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    errado = web.parametros();
    // The right password is put back, so that the port is the one thing wrong this time.
    errado.senha = QStringLiteral("segredo");
    // The port has to be read before close(), since a server that is not listening reports 0.
    errado.servidor = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    web.setParametros(errado);
    EXPECT_FALSE(sinc.atualizar());
    const QString prefixo = QStringLiteral("Erro de conexão com o banco de dados do servidor ");
    EXPECT_TRUE(ultimaMensagem().startsWith(prefixo)) << ultimaMensagem().toStdString();
    // The driver's wording varies, so the check asks for more than five characters after the
    // prefix and not for a given text.
    EXPECT_GT(ultimaMensagem().size(), prefixo.size() + 5);
    EXPECT_TRUE(sinc.pedidos().isEmpty());
}

// The settings come from CONFIG, enciphered; a failure to read them is reported and the row stays.
TEST_F(Web, ConfiguracaoLidaDoConfig)
{
    // The server name is stored as plain text, the other three values enciphered with Crypt().
    sql("UPDATE CONFIG SET SERVIDOR_APP = 'web.exemplo', DATABASE_APP = ?, USUARIO_APP = ?, SENHA_APP = ?",
        {TDados::Crypt(QStringLiteral("C"), QStringLiteral("pedidos")), TDados::Crypt(QStringLiteral("C"), QStringLiteral("loja")),
         TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    // A new object, because `web` already holds parameters set by SetUp() and could pass without
    // reading anything.
    TDadosWeb outro(dados, dialogos);
    ASSERT_TRUE(outro.lerConfiguracao());
    EXPECT_EQ(outro.parametros().servidor, QStringLiteral("web.exemplo"));
    EXPECT_EQ(outro.parametros().database, QStringLiteral("pedidos"));
    EXPECT_EQ(outro.parametros().usuario, QStringLiteral("loja"));
    EXPECT_EQ(outro.parametros().senha, QStringLiteral("segredo"));

    sql("UPDATE CONFIG SET DATABASE_APP = 'ZZ-nao-cifrado'");
    EXPECT_FALSE(outro.lerConfiguracao());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi possível ler as configurações do banco de dados do aplicativo."));
    // The unreadable value must still be there: a failed read may not overwrite the row with
    // defaults or empty settings.
    EXPECT_EQ(valor("SELECT DATABASE_APP FROM CONFIG").toString(), QStringLiteral("ZZ-nao-cifrado"));
    EXPECT_EQ(valor("SELECT SERVIDOR_APP FROM CONFIG").toString(), QStringLiteral("web.exemplo"));
}

// Both windows opened for real: the settings read from CONFIG, a box ticked with the space bar and
// Enter or F10 running "Executar"; F5 lists the open orders, F6 takes them.
TEST_F(Web, TelasPeloTeclado)
{
    // The windows are given no parameters and read CONFIG themselves, so the address and login of
    // the private server are stored there first.
    const ParametrosConexaoApp p = web.parametros();
    sql("UPDATE CONFIG SET SERVIDOR_APP = ?, DATABASE_APP = ?, USUARIO_APP = ?, SENHA_APP = ?",
        {p.servidor, TDados::Crypt(QStringLiteral("C"), p.database), TDados::Crypt(QStringLiteral("C"), p.usuario),
         TDados::Crypt(QStringLiteral("C"), p.senha)});
    sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, TIPO, PR_CUSTO, PR_VENDA, QTD_ATUAL) VALUES (1, 1, 'S', 'CANETA', 'X', 1, 2, 3)");
    {
        TFrmSincronizar tela(dados, dialogos);
        ASSERT_TRUE(exibir(&tela));
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("Sincronizar"));
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(tela.caixa(i)->isChecked());
        tecla(tela.caixa(SincronizacaoWeb::Produtos), Qt::Key_Space);
        ASSERT_TRUE(tela.caixa(SincronizacaoWeb::Produtos)->isChecked());
        // The key goes to the window and not to the button, so this checks the form's own handling
        // of Enter.
        tecla(&tela, Qt::Key_Return);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sincronização Conluida!"));
        EXPECT_EQ(tela.progresso()->value(), 100);
        // Set back to 0, since the first run left the bar at 100 and a dead F10 would otherwise go
        // unnoticed.
        tela.progresso()->setValue(0);
        tecla(&tela, Qt::Key_F10);
        EXPECT_EQ(tela.progresso()->value(), 100);
        // The button must be usable again once the run ends.
        EXPECT_TRUE(tela.executar()->isEnabled());
        EXPECT_EQ(naWeb(QStringLiteral("SELECT descricao FROM produto WHERE codigo = 1")).toString(), QStringLiteral("CANETA"));
        capturar(&tela, QStringLiteral("sincronizar"));
    }
    pedidoWeb("", "2026-03-01", {{1, "1.000", "5.00", "5.00"}}, "5.00");
    pedidoWeb("11222333000181", "2026-03-02", {{1, "2.000", "2.00", "4.00"}}, "1234.50");
    TFrmPedidoWeb tela(dados, dialogos);
    ASSERT_TRUE(exibir(&tela));
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Pedidos Web"));
    // Opening the window lists nothing by itself; the orders come with F5.
    EXPECT_EQ(tela.grade()->rowCount(), 0);
    tecla(&tela, Qt::Key_F5);
    ASSERT_EQ(tela.grade()->rowCount(), 2);
    // Rows are in date order, so the order of 1 March comes first. Dates are shown as day, month
    // and year.
    EXPECT_EQ(tela.grade()->item(0, 0)->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(tela.grade()->item(1, 1)->text(), QStringLiteral("CLIENTE WEB"));
    // The amount is shown the Brazilian way: 1234.50 becomes 1.234,50.
    EXPECT_EQ(tela.grade()->item(1, 2)->text(), QStringLiteral("1.234,50"));
    capturar(&tela, QStringLiteral("pedidos-web"));
    tecla(&tela, Qt::Key_F6);
    // The grid is filled again after the download, and with both orders flagged on the web it ends
    // up empty.
    EXPECT_EQ(tela.grade()->rowCount(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 2);
    tecla(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}
