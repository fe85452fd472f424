// The road CT-e browser and the NF-e import on a real database: tabs, period and bound searches,
// cancellation, voiding of numbers, recovery and correction letter against a stand-in authority;
// the import from the NF-e tables and from the NF-e XML fixtures.
#include "ambiente_cte.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "testsupport/juizes.h"
#include "testsupport/texto_pdf.h"
#include "desks/transport/consulta_cte.h"
#include "desks/transport/importar_cte.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Fixture for the CT-e browser. linha() puts a bare CTE_MASTER row in place, consulta() opens the
// browser on what is there, and autoridade plays the tax authority: it notes the calls and events
// sent to it and answers as the test sets its fields.
class ConsultaCTeTeste : public AmbienteCTe {
public:
    void SetUp() override
    {
        AmbienteCTe::SetUp();
        direitos("MNCTe", "S", "S");
        hoje = QDate::currentDate();
    }
    // Writes just enough of a CT-e for the lists and the actions. An empty key goes in as NULL, a
    // missing date becomes today, and the protocol is 1352600000 followed by the number padded to
    // five digits: number 10 gives 135260000000010.
    void linha(int codigo, int empresa, int numero, const char* situacao, const QString& chave = {}, int serie = 1, int modelo = 57,
               QDate data = {})
    {
        sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO, CHAVE, DATA, TOTAL, PROTOCOLO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
            {codigo, empresa, numero, serie, modelo, QString::fromLatin1(situacao), chave.isEmpty() ? QVariant() : QVariant(chave),
             data.isValid() ? data : hoje, QStringLiteral("1352600000%1").arg(numero, 5, 10, QChar(u'0'))});
    }
    // Returns to the first row after the walk, because cancelar() and recuperar() work on the
    // list's current row.
    QStringList numeros(ConsultaCTe& c)
    {
        QStringList r;
        for (c.lista().primeiro(); !c.lista().eof(); c.lista().proximo())
            r << c.lista().texto("NUMERO");
        c.lista().primeiro();
        return r;
    }
    std::unique_ptr<ConsultaCTe> consulta()
    {
        auto c = std::make_unique<ConsultaCTe>(dados, dialogos);
        c->carregarDireitos();
        c->aoMostrar();
        return c;
    }
    QDate hoje;
    AutoridadeFalsa autoridade;
};

} // namespace

// Tab 0 lists the rows in situation T and tab 1 those in A, highest number first. Of six rows just
// 1230 and 45 qualify at the start: the others are open, another company's, a CT-e OS, or two
// months old and outside the period the browser opens with.
TEST_F(ConsultaCTeTeste, AbasPeriodoEPesquisaLigada)
{
    linha(1, 1, 1230, "T", "35261206157250000116570010000012301000000001");
    linha(2, 1, 45, "T", "35261206157250000116570010000000451123000002");
    linha(3, 1, 1231, "A");
    linha(4, 2, 1232, "T", "35261206157250000116570010000012321000000003");
    linha(5, 1, 7, "1"); // a CT-e OS row: never on a tab
    linha(6, 1, 9, "T", "35261206157250000116570010000000091000000009", 1, 57, hoje.addMonths(-2));
    auto c = consulta();
    EXPECT_EQ(c->ordem(), " DESC");
    EXPECT_EQ(numeros(*c), (QStringList {"1230", "45"}));
    c->setAba(1);
    EXPECT_EQ(numeros(*c), QStringList {"1231"});
    c->setAba(0);
    c->setTexto("123");
    EXPECT_EQ(numeros(*c), QStringList {"1230"});
    // The key, by part when the company searches by part.
    c->cliqueTitulo(2);
    EXPECT_EQ(c->legendaPesquisa(), "Localizar <<Chave>>");
    // The text 123 is still there but is now compared with the key from its beginning, and the
    // keys start with 3526.
    EXPECT_EQ(numeros(*c), QStringList {});
    // The setting counts from the next search, without opening the browser again. By part, 123 is
    // found in both keys: within 12301 in the one and within 4511230 in the other.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    c->setTexto("123");
    EXPECT_EQ(numeros(*c), (QStringList {"45", "1230"}));
    // Typed text is bound: quotes and LIKE wildcards find nothing and break nothing.
    c->setTexto("' OR 1=1 --");
    EXPECT_TRUE(numeros(*c).isEmpty());
    // As a pattern, an underscore would match any character and so list both keys; it must be
    // taken literally.
    c->setTexto("_");
    EXPECT_TRUE(numeros(*c).isEmpty());
    c->setTexto("");
    c->cliqueTitulo(4);
    // Column 4 is not filtered by text, so abc leaves both rows in the list.
    c->setTexto("abc");
    EXPECT_EQ(numeros(*c).size(), 2);
    // The period: an invalid date stops the refresh and the list keeps what it showed.
    const QString antes = hoje.addMonths(-2).toString("dd/MM/yyyy");
    c->setPeriodo(antes, hoje.toString("dd/MM/yyyy"));
    EXPECT_EQ(numeros(*c).size(), 3);
    EXPECT_THROW(c->setPeriodo("31/02/2026", "12/12/2026"), Erro);
    EXPECT_THROW(c->setPeriodo("01/12/20", "12/12/2026"), Erro);
    EXPECT_EQ(numeros(*c).size(), 3);
}

// Follows one cancellation through its guards: confirmation, length of the justification,
// situation of the row, and the authority's answer. The row ends as C when the authority accepts,
// and a refusal leaves T in place.
TEST_F(ConsultaCTeTeste, Cancelamento)
{
    linha(1, 1, 10, "T", "35261206157250000116570010000000101000000010");
    linha(2, 1, 11, "A");
    auto c = consulta();
    ASSERT_EQ(numeros(*c), QStringList {"10"});
    TdmCTe dm(dados);
    dialogos.confirmacoes = {true};
    // Fourteen characters, one short of the minimum; the next attempt has exactly fifteen and
    // passes.
    dialogos.respostas = {QString("12345678901234")};
    EXPECT_FALSE(c->cancelar(dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "A Justificativa deve ter no minímo 15 caracteres!");
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QString("123456789012345")};
    ASSERT_TRUE(c->cancelar(dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Cancelamento realizado com sucesso!");
    ASSERT_EQ(autoridade.eventos.size(), 1);
    EXPECT_EQ(autoridade.eventos[0], "110111|35261206157250000116570010000000101000000010|06157250000116|1|123456789012345|135260000000010|");
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = 1").toString(), "C");
    // An open row: asked, then nothing.
    c->setAba(1);
    dialogos.confirmacoes = {true};
    const qsizetype perguntas = dialogos.registros.size();
    EXPECT_FALSE(c->cancelar(dm, autoridade));
    EXPECT_EQ(dialogos.registros.size(), perguntas + 1);
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = 2").toString(), "A");
    // A refusal of the authority leaves the row as it was.
    linha(3, 1, 12, "T", "35261206157250000116570010000000121000000012");
    // Reads the list again so that number 12 is in it. Number 10 is now C and has left this tab,
    // so 12 is the current row.
    c->setAba(0);
    autoridade.erroEvento = "Rejeição: Prazo de cancelamento superior ao previsto na Legislação";
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QString("CANCELAMENTO POR ERRO")};
    EXPECT_THROW(c->cancelar(dm, autoridade), Erro);
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = 3").toString(), "T");
}

// Voids the numbers 10 to 14 of series 1, with rows planted at each boundary the update must
// respect: series, company, situation and model. Bad input must be stopped before the authority is
// called.
TEST_F(ConsultaCTeTeste, InutilizacaoSoDestaEmpresaSerieEModelo)
{
    linha(1, 1, 11, "A");
    linha(2, 1, 10, "A", {}, 2); // another series
    linha(3, 2, 12, "A"); // another company
    linha(4, 1, 13, "T", "35261206157250000116570010000000131000000013");
    linha(5, 1, 14, "1", {}, 1, 67); // a CT-e OS of the series
    auto c = consulta();
    TdmCTe dm(dados);
    const QString just = "QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO";
    struct Caso {
        const char* ano;
        const char* serie;
        const char* ini;
        const char* fim;
        const char* just;
        const char* mensagem;
    };
    // The first four hold a number that does not parse, among them 2O26 with a letter O and 1 2
    // with a space; then comes a range running backwards, 12 to 10, and a justification of 14
    // characters.
    for (const Caso& k : QList<Caso> {{"2O26", "1", "10", "12", nullptr, "'2O26' não é um número inteiro válido"},
                                      {"2026", "x", "10", "12", nullptr, "'x' não é um número inteiro válido"},
                                      {"2026", "1", "", "12", nullptr, "'' não é um número inteiro válido"},
                                      {"2026", "1", "10", "1 2", nullptr, "'1 2' não é um número inteiro válido"},
                                      {"2026", "1", "12", "10", nullptr, "A numeração final deve ser maior ou igual à inicial!"},
                                      {"2026", "1", "10", "12", "12345678901234",
                                       "Justificativa de Inutilização deve ter mais de 15 caracteres!"}}) {
        EXPECT_FALSE(c->inutilizar(dm, autoridade, k.ano, k.serie, k.ini, k.fim, k.just ? QString::fromUtf8(k.just) : just));
        EXPECT_EQ(ultimaCTe(dialogos), QString::fromUtf8(k.mensagem));
    }
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
    ASSERT_TRUE(c->inutilizar(dm, autoridade, "2026", "1", "10", "14", "123456789012345"));
    EXPECT_EQ(ultimaCTe(dialogos), "Inutilização realizada com sucesso!");
    EXPECT_EQ(autoridade.chamadas, QStringList {"inutilizar 06157250000116 123456789012345 2026 1 10 14"});
    // Gives the rows as SITUACAO:NUMERO:SERIE:CHAVE joined by commas and ordered by number, so one
    // comparison covers the whole result. A NULL key shows as nothing after the last colon.
    auto sit = [this](const char* where) {
        QStringList r;
        for (const QVariantMap& m : lerLinhas(dados.Conexao, QStringLiteral("SELECT SITUACAO, NUMERO, SERIE, CHAVE FROM CTE_MASTER WHERE ") + QString::fromLatin1(where) + QStringLiteral(" ORDER BY NUMERO, SERIE")))
            r << QStringList {m.value("SITUACAO").toString(), m.value("NUMERO").toString(), m.value("SERIE").toString(),
                              m.value("CHAVE").toString()}
                     .join(u':');
        return r.join(u',');
    };
    EXPECT_EQ(sit("FKEMPRESA = 1 AND SERIE = 1").toStdString(), "I:10:1:CHAVE NÃO GERADA,I:11:1:,I:12:1:CHAVE NÃO GERADA,"
                                                                "T:13:1:35261206157250000116570010000000131000000013,1:14:1:");
    EXPECT_EQ(sit("FKEMPRESA = 1 AND SERIE = 2"), "A:10:2:");
    EXPECT_EQ(sit("FKEMPRESA = 2"), "A:12:1:");
    // The series typed, not the configured one.
    ASSERT_TRUE(c->inutilizar(dm, autoridade, "2026", "3", "5", "5", "123456789012345"));
    EXPECT_EQ(sit("SERIE = 3").toStdString(), "I:5:3:CHAVE NÃO GERADA");
}

// Recovery of rows in situation D, then correction letters on the CT-e recovered. The second half
// depends on the first: the letters are made from tab 0, which shows the CT-e once it has become
// T.
TEST_F(ConsultaCTeTeste, RecuperacaoECartaDeCorrecao)
{
    linha(1, 1, 20, "D");
    auto c = consulta();
    TdmCTe dm(dados);
    c->setAba(3);
    ASSERT_EQ(numeros(*c), QStringList {"20"});
    EXPECT_TRUE(c->recuperar(dm, autoridade));
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = 1").toString(), "A");
    // This row has no key, so there is nothing to ask the authority about: it goes back to A on
    // the spot.
    EXPECT_TRUE(autoridade.chamadas.isEmpty());

    // A 'D' row with a key: the authority's answer decides.
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    // Configuration, clearing, generation and signing come in this order: the key and the XML are
    // read from the signed item, and clearing first makes Items(0) the CT-e generated here.
    dm.ConfiguraCTe();
    dm.VORaCTe.Conhecimentos().Clear();
    e.GerarCTE(dm.VORaCTe);
    dm.VORaCTe.Conhecimentos().Assinar();
    const QString chave = dm.VORaCTe.Conhecimentos().Items(0).NumID();
    const QString numero = e.valor("NUMERO").toString();
    sql("UPDATE CTE_MASTER SET SITUACAO = 'D', CHAVE = ?, XML = ? WHERE CODIGO = ?",
        {chave, dm.VORaCTe.Conhecimentos().Items(0).XMLOriginal(), e.codigo()});
    c->localiza();
    ASSERT_EQ(numeros(*c), QStringList {numero});
    // With 217 the row stays in D and recuperar() returns false; with 100, further down, it
    // becomes T and takes the protocol from the answer.
    autoridade.cStatConsulta = 217;
    EXPECT_FALSE(c->recuperar(dm, autoridade));
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), "D");
    c->localiza();
    autoridade.cStatConsulta = 100;
    EXPECT_TRUE(c->recuperar(dm, autoridade));
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) || PROTOCOLO FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toString(), "T135260000000099");

    // Correction letters: one sequence per CT-e, every letter repeats all lines, newest first.
    c->setAba(0);
    ASSERT_EQ(numeros(*c), QStringList {numero});
    // Arguments are group, field and new value, with an optional text last. Sequences are given
    // out from 1 up, so these two are 1 and 2.
    c->novaCorrecao("ide", "xObs", "PRIMEIRA");
    c->novaCorrecao("compl", "xObs", "SEGUNDA", "MUDANCA");
    EXPECT_EQ(valor("SELECT LIST(SEQUENCIA, ',') FROM (SELECT SEQUENCIA FROM CTE_CARTA ORDER BY SEQUENCIA)").toString(), "1,2");
    QList<relatorio::Documento> impressos;
    dm.VORaCTeDACTeRL1.OnImprimirDocumento = [&](const relatorio::Documento& d) { impressos << d; };
    ASSERT_TRUE(c->enviarCorrecao(dm, autoridade));
    // The letter is printed with the CT-e it corrects, read back from its PDF.
    ASSERT_EQ(impressos.size(), 1);
    const QString carta = textoDoPdf(impressos[0]);
    ASSERT_FALSE(carta.isEmpty()) << "pdftotext could not read the printout";
    for (const QString& esperado : {QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), QStringLiteral("SEGUNDA"), QStringLiteral("PRIMEIRA"),
                                    QStringLiteral("xObs")})
        EXPECT_TRUE(carta.contains(esperado)) << esperado.toStdString() << "\n"
                                              << carta.toStdString();
    EXPECT_TRUE(carta.simplified().remove(u' ').contains(chave.right(20))) << carta.toStdString();
    ASSERT_EQ(autoridade.eventos.size(), 1);
    // Two letters travel as one event: it bears the highest sequence, 2, and repeats PRIMEIRA
    // beside SEGUNDA. The text MUDANCA comes from the newer letter.
    EXPECT_TRUE(autoridade.eventos[0].startsWith("110110|" + chave + "|06157250000116|2|MUDANCA||")) << autoridade.eventos[0].toStdString();
    EXPECT_TRUE(autoridade.eventos[0].endsWith("|compl/xObs=SEGUNDA#2,ide/xObs=PRIMEIRA#1"));
}

// F10: the list report with the layout that travels inside the program, read back from its PDF.
TEST_F(ConsultaCTeTeste, RelatorioDaListaNoPdf)
{
    // Two CT-e belong on the printed list and two do not: 1231 is open and 1232 is another
    // company's, with a value of 7777 that would stand out in the text.
    linha(1, 1, 1230, "T", "35261206157250000116570010000012301000000001");
    linha(2, 1, 45, "T", "35261206157250000116570010000000451123000002");
    linha(3, 1, 1231, "A");
    linha(4, 2, 1232, "T", "35261206157250000116570010000012321000000003");
    sql("UPDATE CTE_MASTER SET VALOR_SERVICO = ?, TOTAL = ? WHERE CODIGO = 1", {1500.25, 1500.25});
    sql("UPDATE CTE_MASTER SET VALOR_SERVICO = ?, TOTAL = ? WHERE CODIGO = 2", {99.5, 99.5});
    sql("UPDATE CTE_MASTER SET VALOR_SERVICO = ?, TOTAL = ? WHERE CODIGO = 4", {7777, 7777});
    auto c = consulta();
    // Leaves the first row on purpose: relatorio() needs the data of the whole list, and must
    // leave the cursor on 45 when it is done.
    c->lista().proximo();
    int vezes = 0;
    relatorio::Dados mostrados;
    c->mostrarRelatorio = [&](QWidget*, const relatorio::Dados& d) {
        ++vezes;
        mostrados = d;
    };
    ASSERT_TRUE(c->relatorio(nullptr));
    EXPECT_EQ(vezes, 1);
    // The cursor stays on the row the user was on.
    EXPECT_EQ(c->lista().texto("NUMERO"), "45");
    // The last argument names a folder that this test does not create, so no layout from disk is
    // meant to take the place of the built-in one.
    const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("ListadeCTE.fr3"), mostrados, {}, QDir::tempPath() + "/sem-relatorios");
    const QString texto = textoDoPdf(doc);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext could not read the report";
    // Amounts appear in Brazilian notation, and the total is that of the two listed rows: 1.500,25
    // + 99,50 = 1.599,75.
    for (const char* esperado : {"RELATÓRIO DE CT-e", "Nº CTE", "EMISSÃO", "PROTOCOLO", "CHAVE", "SITUAÇÃO>> Transmitido", "1230",
                                 "35261206157250000116570010000012301000000001", "1.500,25", "99,50", "Total -->", "1.599,75",
                                 "Página: 1", "Emissão:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();
    // Another company's CT-e and the open one are not on the "Transmitido" list.
    EXPECT_FALSE(texto.contains("1232"));
    EXPECT_FALSE(texto.contains("7.777,00"));
    EXPECT_FALSE(texto.contains("1231"));
    // An empty list shows nothing.
    c->setAba(3);
    EXPECT_FALSE(c->relatorio(nullptr));
    EXPECT_EQ(vezes, 1);
}

TEST_F(ConsultaCTeTeste, WhatsappRecusaNumeroQueNaoTemOnzeDigitos)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    TdmCTe dm(dados);
    ASSERT_TRUE(e.transmitir(dm, autoridade));
    auto c = consulta();
    ASSERT_EQ(numeros(*c), QStringList {"100"});
    // Ten digits and twelve are both refused with Erro and add nothing to MENSAGEM_ZAP; the eleven
    // digits tried afterwards add one row.
    for (const char* n : {"4199999999", "419999999999"}) {
        dialogos.respostas = {QString::fromLatin1(n)};
        try {
            c->whatsapp(dm);
            ADD_FAILURE() << n;
        } catch (const Erro& x) {
            EXPECT_EQ(x.mensagem(), "Numero de Celular Inválido!");
        }
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MENSAGEM_ZAP").toInt(), 0);
    dialogos.respostas = {QString("41999999999")};
    EXPECT_TRUE(c->whatsapp(dm));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MENSAGEM_ZAP").toInt(), 1);
}

// Fixture for the import: one NF-e of company 1 with two items and one of company 2. In the first,
// the total of 4321.00 differs from the sum of the items (1200 + 900 = 2100), so a test can see
// which of the two is taken.
class ImportarCTeTeste : public AmbienteCTe {
public:
    void SetUp() override
    {
        AmbienteCTe::SetUp();
        sql("INSERT INTO UNIDADE (CODIGO) VALUES ('KG')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE) VALUES (1, 'CIMENTO', 'KG')");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE) VALUES (2, 'AREIA', 'KG')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, CODMUN, CEP, UF, TIPO) "
            "VALUES (7, 'CONSTRUTORA PARANA LTDA', '45.997.418/0002-34', '9012345678', 'RUA C', '5', 'CENTRO', 'CURITIBA', 4106902, "
            "'80010000', 'PR', 'JURÍDICA')");
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, CHAVE, FKEMPRESA, ID_CLIENTE, ID_TRANSPORTADOR, TOTAL, SITUACAO, PESOB, PESOL) "
            "VALUES (1, 555, '35261206157250000116550010000005551000005550', 1, 7, 1, 4321.00, '2', 1250.5, 1200.25)");
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, QTD, PRECO, ITEM) VALUES (1, 1, 1, 40, 30.00, 1)");
        // AREIA has the larger quantity, 90 against 40, but the smaller value, 900 against 1200.
        // The import is expected to bring AREIA and 90 as the cargo.
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, QTD, PRECO, ITEM) VALUES (2, 1, 2, 90, 10.00, 2)");
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, CHAVE, FKEMPRESA, ID_CLIENTE, TOTAL, SITUACAO) "
            "VALUES (2, 777, '42261245997418000153550010000007771000007770', 2, 7, 10.00, '2')");
    }
};

// ImportaNFe() works on the CT-e open in the editor: it adds a document row, finds or creates the
// consignee and raises the cargo figures. The steps below build on each other, so their order
// matters.
TEST_F(ImportarCTeTeste, DaNotaDestaEmpresa)
{
    EditorCTe e(dados, dialogos);
    e.novo();
    e.definir("CFOP", 5353);
    ImportarCTe imp(dados, dialogos, e);
    EXPECT_FALSE(imp.ImportaNFe(1, "  "));
    EXPECT_EQ(ultimaCTe(dialogos), "Digite o número da Nota");
    // Another company's NF-e is not found for this one.
    EXPECT_FALSE(imp.ImportaNFe(1, "777"));
    EXPECT_EQ(ultimaCTe(dialogos), "Nota não foi encontrada ou não foi gerada por este emitente!");
    EXPECT_FALSE(e.gravado());
    const qsizetype mensagens = dialogos.registros.size();
    ASSERT_TRUE(imp.ImportaNFe(1, "555"));
    EXPECT_EQ(dialogos.registros.size(), mensagens);
    const QList<QVariantMap> docs = e.documentos();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].value("DESCRICAO").toString(), "AREIA");
    EXPECT_EQ(docs[0].value("UNIDADE").toString(), "KG");
    EXPECT_EQ(dinheiroDe(docs[0].value("TOTAL")).toString(2), "4321.00");
    const int dest = valor("SELECT CODIGO FROM CTE_DESTINATARIO WHERE CNPJ = '45.997.418/0002-34'").toInt();
    EXPECT_GT(dest, 0);
    // One string for six columns: from SP 3550308 to PR 4106902, the city of client 7, then the
    // consignee's code and METRAGEM 1.
    EXPECT_EQ(valor("SELECT UFINI || UFFIM || CODMUNINI || '-' || CODMUNFIM || FK_DESTINATARIO || METRAGEM FROM CTE_MASTER").toString(),
              "SPPR3550308-4106902" + QString::number(dest) + "1");
    EXPECT_EQ(valor("SELECT VALOR_CARGA || '/' || QTD || '/' || RECEBIDO FROM CTE_MASTER").toString(), "4321.00/90.000/0.00");
    // The cargo's weights come from the NF-e.
    EXPECT_EQ(dinheiroDe(valor("SELECT PESOB FROM CTE_MASTER")).toString(3), "1250.500");
    EXPECT_EQ(dinheiroDe(valor("SELECT PESOL FROM CTE_MASTER")).toString(3), "1200.250");
    // The same NF-e again: a second row, the consignee reused, cargo summed.
    ASSERT_TRUE(imp.ImportaNFe(1, "555"));
    // Two consignees, not three: one was there before the test, and the second import uses the one
    // the first created.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_DESTINATARIO").toInt(), 2);
    // Twice the first import: 2 x 4321.00 = 8642.00 and 2 x 90 = 180.
    EXPECT_EQ(valor("SELECT VALOR_CARGA || '/' || QTD FROM CTE_MASTER").toString(), "8642.00/180.000");
    // Once in a transmitted CT-e the NF-e is flagged, and the import goes on.
    sql("UPDATE CTE_MASTER SET SITUACAO = 'T'");
    EditorCTe outro(dados, dialogos);
    outro.novo();
    outro.definir("CFOP", 5353);
    outro.definir("ALIQUOTA_ICMS", "12.00");
    ImportarCTe imp2(dados, dialogos, outro);
    ASSERT_TRUE(imp2.ImportaNFe(1, "555"));
    EXPECT_TRUE(dialogos.registros.last().texto == "Nota já foi cadastrada!");
    // Here an ICMS rate of 12.00 was set before the import; the first one had none set and left
    // RECEBIDO at 0.00.
    EXPECT_EQ(dinheiroDe(outro.valor("RECEBIDO")).toString(2), "4321.00");
    // A CT-e no longer open takes nothing.
    e.recarregar();
    // The situation was changed by SQL behind the editor, so the CT-e had to be read again for the
    // refusal to show.
    EXPECT_FALSE(imp.ImportaNFe(1, "555"));
}

TEST_F(ImportarCTeTeste, CfopInativoNaoDeixaNada)
{
    // Emptied first, so that a count of 0 at the end proves that no consignee was left behind.
    sql("DELETE FROM CTE_DESTINATARIO");
    EditorCTe e(dados, dialogos);
    e.novo();
    e.definir("CFOP", 6000);
    ImportarCTe imp(dados, dialogos, e);
    try {
        imp.ImportaNFe(1, "555");
        ADD_FAILURE() << "CFOP inativo aceito";
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), "CFOP não encontrado!");
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_DESTINATARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_DETALHE").toInt(), 0);
}

// Imports three XML files, each into a CT-e of its own, then tries a path that does not exist and
// a file that is no NF-e. The missing file gives false with a message; the foreign one may also
// end in an exception.
TEST_F(ImportarCTeTeste, DoArquivoXml)
{
    const QDir pasta(pastaCompartilhada() + "/fixtures/xml/nfe");
    // File and the gross weight of its transport volumes (none: zero).
    const QList<QPair<QString, QString>> arquivos {{"35180834128745000152550010000474281920007498-nfe.xml", "6.970"},
                                                   {"42210775277525000178550030000266631762885493-procNFe.xml", "0.000"},
                                                   {"NFe35200159594315000157550010000000012062777161.xml", "0.000"}};
    for (const auto& [a, peso] : arquivos) {
        ASSERT_TRUE(pasta.exists(a)) << a.toStdString();
        EditorCTe e(dados, dialogos);
        e.novo();
        e.definir("CFOP", 5353);
        ImportarCTe imp(dados, dialogos, e);
        ASSERT_TRUE(imp.ImportaXml(pasta.filePath(a))) << a.toStdString();
        const QList<QVariantMap> docs = e.documentos();
        ASSERT_EQ(docs.size(), 1);
        const QString chave = docs[0].value("CHAVE").toString();
        EXPECT_EQ(chave.size(), 44);
        EXPECT_TRUE(a.contains(chave)) << a.toStdString();
        EXPECT_EQ(docs[0].value("TOTAL"), docs[0].value("PRECO"));
        EXPECT_EQ(dinheiroDe(e.valor("VALOR_CARGA")), dinheiroDe(docs[0].value("TOTAL")));
        EXPECT_EQ(dinheiroDe(e.valor("PESOB")).toString(3), peso) << a.toStdString();
        EXPECT_EQ(dinheiroDe(e.valor("PESOL")).toString(3), peso) << a.toStdString();
        const QVariantMap dest = lerLinha(dados.Conexao, "SELECT * FROM CTE_DESTINATARIO WHERE CODIGO = ?", {e.valor("FK_DESTINATARIO")});
        ASSERT_FALSE(dest.isEmpty());
        const QString doc = dest.value("CNPJ").toString();
        // Lengths with punctuation: 14 is a CPF (11 digits and 3 signs), 18 a CNPJ (14 digits and
        // 4 signs). Without a document the person counts as JURÍDICA.
        EXPECT_TRUE(doc.isEmpty() || doc.size() == 14 || doc.size() == 18) << doc.toStdString();
        EXPECT_EQ(dest.value("PESSOA").toString(), doc.size() == 14 ? "FÍSICA" : "JURÍDICA");
        EXPECT_EQ(e.valor("UFFIM").toString(), dest.value("UF").toString());
    }
    EditorCTe e(dados, dialogos);
    e.novo();
    ImportarCTe imp(dados, dialogos, e);
    EXPECT_FALSE(imp.ImportaXml(pasta.filePath("nao-existe.xml")));
    EXPECT_EQ(ultimaCTe(dialogos), "Arquivo Inválido!");
    // A file that is no NF-e: the engine's refusal, nothing written.
    const qsizetype antes = valor("SELECT COUNT(*) FROM CTE_DESTINATARIO").toInt();
    // Starts as true, so the check below passes just when ImportaXml() returned false or threw
    // Erro.
    bool importou = true;
    try {
        importou = imp.ImportaXml(pasta.filePath("exemplo_xml_status.xml"));
    } catch (const Erro&) {
        importou = false;
    }
    EXPECT_FALSE(importou);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_DESTINATARIO").toInt(), antes);
}

// The number of digits decides: 11 are formatted as a CPF, 14 as a CNPJ. Thirteen fit neither and
// give an empty text with JURÍDICA, the combination the XML test allows for a consignee without a
// document.
TEST(DocumentoFormatado, CpfCnpjEOutros)
{
    EXPECT_EQ(formatarDocumento("52998224725").texto, "529.982.247-25");
    EXPECT_EQ(formatarDocumento("52998224725").pessoa, "FÍSICA");
    EXPECT_EQ(formatarDocumento("45997418000153").texto, "45.997.418/0001-53");
    EXPECT_EQ(formatarDocumento("45997418000153").pessoa, "JURÍDICA");
    EXPECT_EQ(formatarDocumento("4599741800015").texto, "");
    EXPECT_EQ(formatarDocumento("4599741800015").pessoa, "JURÍDICA");
    EXPECT_EQ(codigoUnidade(" kg "), "1");
    EXPECT_EQ(codigoUnidade("PC"), "0");
}
