// The people controller on a real database: a supplier made from the issuer of real NF-e
// files, the defaults, the registry completion, emptying the register and the test-data
// generator reading its CSV file.
#include "testsupport/fontes.h"
#include "base/home.h"
#include "fiscal/nfe/document/nfe.h"
#include "people/controller.h"
#include "people/tests/ambiente_pessoas.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::pessoas;
using namespace quorel::teste;

namespace {

// Gives an empty array when the file cannot be opened, so a caller has to check for that before
// blaming the parser.
QByteArray fixture(const char* nome)
{
    QFile f(caminhoFonte(u"/fixtures/xml/nfe/") + QString::fromLatin1(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Controller : public AmbientePessoas {
protected:
    // Reads one column of one person straight from the table, so the tests see what was stored and
    // not what the dataset holds in memory. A NULL comes back as an empty string, and the padding
    // of fixed-width columns is trimmed.
    QString campo(const char* coluna, int codigo)
    {
        // A placeholder can stand for a value but not for a column name, so the name is joined
        // into the SQL and has to be a literal from the test; the code is bound.
        const QByteArray texto = QByteArray("SELECT ") + coluna + " FROM PESSOA WHERE CODIGO = ?";
        return valor(texto.constData(), {codigo}).toString().trimmed();
    }
};

} // namespace

// Imports three issuers one after another through the same dataset and compares each stored row
// with the values expected for its file.
TEST_F(Controller, FornecedorDoEmitenteDeNFesReais)
{
    // The expected values are in stored form: the CNPJ with its punctuation, the CEP as eight bare
    // digits, the regime as a word and an absent district as an empty string.
    struct Caso {
        const char* arquivo;
        const char* cnpj;
        const char* razao;
        const char* fantasia;
        const char* regime;
        const char* cep;
        const char* bairro;
        int codmun;
    };
    const Caso casos[] = {
        {"35180834128745000152550010000474281920007498-nfe.xml", "34.128.745/0001-52", "ALIMENTOS LTDA.",
         "Alimentos Saudaveis", "NORMAL", "13877123", "Distrito III", 3549102},
        {"NFe35200159594315000157550010000000012062777161.xml", "59.594.315/0001-57", "TESTE - SIMPLES NACIONAL",
         "TESTE - Simples Nacional", "SIMPLES", "18125000", "", 3501152},
        {"42210775277525000178550030000266631762885493-procNFe.xml", "75.277.525/0001-78", "FORNOS LTDA", "Fornos",
         "NORMAL", "89031001", "Salto", 4202404},
    };
    Dataset& p = pessoas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QByteArray xml = fixture(c.arquivo);
        ASSERT_FALSE(xml.isEmpty());
        const TEmit emitente = lerEmitenteNFe(xml);
        ASSERT_TRUE(TControllerPessoa::ImportaFromXML(dados, p, emitente));
        // The import must post the row itself. Were the dataset still in edit, the SELECTs below
        // would be looking for a row not yet written.
        EXPECT_FALSE(p.editando());
        // The new code is taken from the dataset, which relies on the import leaving it positioned
        // on the person just saved.
        const int codigo = p.valor(QStringLiteral("CODIGO")).toInt();
        EXPECT_EQ(campo("TIPO", codigo), QStringLiteral("JURÍDICA"));
        EXPECT_EQ(campo("CNPJ", codigo), QString::fromLatin1(c.cnpj));
        EXPECT_EQ(campo("RAZAO", codigo), QString::fromUtf8(c.razao));
        EXPECT_EQ(campo("FANTASIA", codigo), QString::fromUtf8(c.fantasia)); // as it comes
        EXPECT_EQ(campo("REGIME_TRIBUTARIO", codigo), QString::fromLatin1(c.regime));
        EXPECT_EQ(campo("CEP", codigo), QString::fromLatin1(c.cep));
        EXPECT_EQ(campo("BAIRRO", codigo), QString::fromUtf8(c.bairro));
        EXPECT_EQ(campo("CODMUN", codigo).toInt(), c.codmun);
        EXPECT_EQ(campo("ISENTO", codigo), QStringLiteral("0"));
        EXPECT_EQ(campo("FORN", codigo), QStringLiteral("S"));
        EXPECT_EQ(campo("CLI", codigo), QStringLiteral("N")); // a supplier is not a customer
        EXPECT_EQ(campo("ATIVO", codigo), QStringLiteral("S"));
        EXPECT_EQ(campo("EMPRESA", codigo).toInt(), 1);
        EXPECT_FALSE(campo("IE", codigo).isEmpty());
    }
    // Three different codes show that each import added its own row and did not write over the
    // previous one.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM PESSOA"), 3);
}

// Covers what the files above do not: an issuer with a CPF, no trade name, no state registration
// and a CEP that starts with zero.
TEST_F(Controller, EmitentePessoaFisicaSemFantasiaECepDeSeteDigitos)
{
    TEmit e;
    // Eleven digits make the person FÍSICA and select the CPF mask: 52998224725 is stored as
    // 529.982.247-25.
    e.CNPJCPF = QStringLiteral("52998224725");
    e.xNome = QStringLiteral("João Produtor");
    // The CEP is held as an integer, so 01001000 loses its leading zero here and must be padded
    // back to eight digits when stored.
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    // With no state registration ISENTO becomes 2; the issuers in the files, which have one, get
    // 0.
    e.IE = QString();
    // This CRT value is filed as NORMAL, although its name begins with Simples.
    e.CRT = TpcnCRT::crtSimplesExcessoReceita;
    Dataset& p = pessoas();
    ASSERT_TRUE(TControllerPessoa::ImportaFromXML(dados, p, e));
    const int codigo = p.valor(QStringLiteral("CODIGO")).toInt();
    EXPECT_EQ(campo("TIPO", codigo), QStringLiteral("FÍSICA"));
    EXPECT_EQ(campo("CNPJ", codigo), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(campo("ISENTO", codigo), QStringLiteral("2"));
    EXPECT_EQ(campo("RAZAO", codigo), QStringLiteral("JOÃO PRODUTOR"));
    // Without a trade name the company name is used in its place, already in capitals.
    EXPECT_EQ(campo("FANTASIA", codigo), QStringLiteral("JOÃO PRODUTOR"));
    EXPECT_EQ(campo("CEP", codigo), QStringLiteral("01001000"));
    EXPECT_EQ(campo("REGIME_TRIBUTARIO", codigo), QStringLiteral("NORMAL"));
}

// Bad input must end in an Erro rather than in a half-filled issuer; the last part then reads a
// good file.
TEST_F(Controller, LeitorDoEmitenteRecusaDoctypeEArquivoSemEmitente)
{
    // The document is refused for its DOCTYPE, so the entity inside CNPJ never becomes a value.
    EXPECT_THROW(lerEmitenteNFe("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><NFe><emit><CNPJ>&a;</CNPJ></emit></NFe>"),
                 Erro);
    // This one is well formed, but its only CNPJ belongs to the recipient and must not be taken
    // for the issuer's.
    EXPECT_THROW(lerEmitenteNFe("<NFe><dest><CNPJ>1</CNPJ></dest></NFe>"), Erro);
    EXPECT_THROW(lerEmitenteNFe("não é xml"), Erro);
    // The recipient's address does not leak into the issuer's.
    const TEmit e = lerEmitenteNFe(fixture("2017protocoled.xml"));
    EXPECT_EQ(e.CNPJCPF, QStringLiteral("58716523000119"));
    EXPECT_EQ(e.EnderEmit.xCpl, QStringLiteral("ARMAZEM 42"));
    // 4207040 is the CEP 04207040 as an integer.
    EXPECT_EQ(e.EnderEmit.CEP, 4207040);
    EXPECT_EQ(e.CRT, TpcnCRT::crtRegimeNormal);
}

// New opens an insert and fills the defaults without posting, so they are read from the dataset
// here; Cancel then ends the insert.
TEST_F(Controller, PadroesDePessoaNovaNaoSaoDeCliente)
{
    Dataset& p = pessoas();
    TControllerPessoa::New(dados, p);
    EXPECT_EQ(p.estado(), Dataset::Estado::Inserindo);
    EXPECT_EQ(p.texto(QStringLiteral("CLI")), QStringLiteral("N"));
    EXPECT_EQ(p.texto(QStringLiteral("TIPO")), QStringLiteral("FÍSICA"));
    EXPECT_EQ(p.texto(QStringLiteral("REGIME_TRIBUTARIO")), QStringLiteral("SIMPLES"));
    EXPECT_EQ(p.texto(QStringLiteral("MUNICIPIO")), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(p.valor(QStringLiteral("DT_CADASTRO")).toDate(), QDate::currentDate());
    TControllerPessoa::Cancel(p);
    EXPECT_FALSE(p.editando());
}

TEST_F(Controller, ConsultaCNPJRecusaPessoaFisicaEMarcaContribuinte)
{
    Dataset& p = pessoas();
    TControllerPessoa::New(dados, p);
    // A new person starts as FÍSICA, so the lookup is refused, and the empty call list below shows
    // that the service was not even asked.
    EXPECT_THROW(TControllerPessoa::ConsultaCNPJ(dados, p, QStringLiteral("11222333000181"), falsos.servicos()), Erro);
    EXPECT_TRUE(falsos.chamadasCNPJ.isEmpty());
    // Changing the type within the same open insert is enough for the lookup to be accepted.
    p.definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
    falsos.cnpj.razao = QStringLiteral("Padaria");
    falsos.cnpj.municipio = QStringLiteral("Blumenau");
    falsos.cnpj.uf = QStringLiteral("SC");
    falsos.ie = QStringLiteral("250745615");
    falsos.regime = QStringLiteral("SIMPLES");
    ASSERT_TRUE(TControllerPessoa::ConsultaCNPJ(dados, p, QStringLiteral("11.222.333/0001-81"), falsos.servicos()));
    // The registration lookup comes after the CNPJ one because it needs the state from that
    // answer: the digits without punctuation, then SC.
    EXPECT_EQ(falsos.chamadasIE, QStringList {QStringLiteral("11222333000181/SC")});
    // Finding a state registration is what marks the person as a contributor, with ISENTO at 0.
    EXPECT_EQ(p.texto(QStringLiteral("ISENTO")), QStringLiteral("0"));
    // The test gives the fake answer only the name Blumenau and the state SC; the municipality
    // code has to be filled in from there.
    EXPECT_EQ(p.valor(QStringLiteral("CODMUN")).toInt(), 4202404);
}

TEST_F(Controller, EsvaziarMantemAPessoaUm)
{
    pessoa(1, "CONSUMIDOR FINAL", "");
    pessoa(2, "ANA", "");
    pessoa(3, "BRUNO", "");
    TControllerPessoa::EmptyTable(dados);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 1);
    EXPECT_EQ(valor("SELECT CODIGO FROM PESSOA").toInt(), 1);
    // Emptying must leave the register usable, with its dataset open.
    EXPECT_TRUE(pessoas().ativo());
}

// The runs build on each other: the second needs the rows that the first one stored, and the last
// one clears them.
TEST_F(Controller, GeradorDeTesteLeOCsvAteAQuantidadeEEsperaEntreConsultas)
{
    ServicosFalsos naWeb;
    naWeb.cnpj.razao = QStringLiteral("Empresa de Teste");
    naWeb.cnpj.municipio = QStringLiteral("São Paulo");
    naWeb.cnpj.uf = QStringLiteral("SP");
    QList<int> pausas;
    TControllerPessoa::OpcoesTeste opcoes;
    opcoes.pausaMs = 1234;
    // The wait is replaced by a recorder, so the test counts the pauses without spending the time.
    opcoes.dormir = [&pausas](int ms) { pausas << ms; };

    // No file: nothing happens.
    EXPECT_EQ(TControllerPessoa::Teste_Cadastra(dados, pessoas(), 2, false, naWeb.servicos(), opcoes), 0);

    QDir(Home::pasta()).mkpath(QStringLiteral("Tabelas"));
    QFile csv(Home::caminho(QStringLiteral("Tabelas/CNPJ.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The first line is a heading and is not looked up; three numbers follow, against a limit of
    // two.
    csv.write("CNPJ\n11222333000181\n34128745000152\n59594315000157\n");
    csv.close();
    EXPECT_EQ(TControllerPessoa::Teste_Cadastra(dados, pessoas(), 2, false, naWeb.servicos(), opcoes), 2);
    // One pause for each lookup, with the length given in the options.
    EXPECT_EQ(pausas, (QList<int> {1234, 1234}));
    EXPECT_EQ(naWeb.chamadasCNPJ, (QStringList {"11222333000181", "34128745000152"})); // the third line is not read
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE TIPO = 'JURÍDICA' AND RAZAO = 'EMPRESA DE TESTE'"), 2);
    EXPECT_EQ(valor("SELECT CNPJ FROM PESSOA ORDER BY CODIGO ROWS 1").toString(), QStringLiteral("11.222.333/0001-81"));

    // Again without a limit: the two registered are skipped, the third is added.
    pausas.clear();
    // A quantity of 0 means no limit. The result counts only new registrations, and the single
    // pause shows that the numbers already registered cost no wait.
    EXPECT_EQ(TControllerPessoa::Teste_Cadastra(dados, pessoas(), 0, false, naWeb.servicos(), opcoes), 1);
    EXPECT_EQ(pausas.size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), 3);

    // A line whose lookup fails is skipped and leaves no row behind.
    ServicosFalsos quebrado;
    quebrado.erroCep = QStringLiteral("x");
    // s is a copy of the service table, so replacing buscaCNPJ in it leaves the other fake
    // services as they were.
    auto s = quebrado.servicos();
    s.buscaCNPJ = [](const QString&) -> TPessoaCNPJ { throw Erro(QStringLiteral("fora do ar")); };
    // Passing true also clears the earlier registrations: three rows were there before the call,
    // and afterwards none has a code above 1.
    EXPECT_EQ(TControllerPessoa::Teste_Cadastra(dados, pessoas(), 0, true, s, opcoes), 0);
    // A failed lookup must not leave the dataset in the middle of an insert, or the next line
    // would start from a pending row.
    EXPECT_FALSE(pessoas().editando());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CODIGO > 1"), 0);
}
