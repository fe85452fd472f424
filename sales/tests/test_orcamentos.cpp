// The quote list on a real database: the search by column and status within the period, reopen
// and cancel with the supervisor, the 80-column print read back by the virtual receipt printer,
// the e-mail read back from the loopback SMTP server and the WhatsApp request.
#include "app/forms/email.h"
#include "base/home.h"
#include "pos/printing/impressao.h"
#include "sales/orcamento.h"
#include "sales/orcamentos.h"
#include "sales/tests/ambiente_vendas.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/servidor_smtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace quorel::teste {
namespace {

using vendas::AbaOrcamento;
using vendas::OrcamentosLogica;

// Seven quotes that differ by one trait at a time, so a condition dropped from the search shows up
// as an extra number. Codes 12, 120, 125 and 1200 share their first digits, 12 and 13 are one cent
// apart, and 14 and 15 lie outside the period and the company.
class ListaOrcamentos : public AmbienteVendas {
protected:
    // Taken once when the fixture is built, so the rows inserted by SetUp and the dates compared
    // by a test refer to the same day.
    QDate hoje = QDate::currentDate();

    // Writes the total into SUBTOTAL as well, with no discount, and the state is fixed at SP. That
    // is why searching column 5 for "S" lists all five quotes of the period and company.
    void orcamento(int codigo, const QDate& data, const char* cliente, int vendedor, const char* cidade, const char* total,
                   const char* situacao, int empresa = 1)
    {
        sql("INSERT INTO ORCAMENTO (CODIGO, DATA, FKEMPRESA, FKVENDEDOR, CLIENTE, CIDADE, UF, SUBTOTAL, DESCONTO, TOTAL, SITUACAO) "
            "VALUES (?, ?, ?, ?, ?, ?, 'SP', ?, 0, ?, ?)",
            {codigo, data, empresa, vendedor, QString::fromUtf8(cliente), QString::fromUtf8(cidade), QString::fromLatin1(total),
             QString::fromLatin1(total), QString::fromLatin1(situacao)});
    }

    // Keeps the order of the list, so a test can check the sorting too; one that cares only about
    // the content sorts the result first.
    static QList<int> numeros(const OrcamentosLogica& l)
    {
        QList<int> r;
        for (const auto& x : l.linhas())
            r << x.codigo;
        return r;
    }

    void SetUp() override
    {
        // The base fixture goes first because the inserts below need its open database.
        AmbienteVendas::SetUp();
        orcamento(12, hoje, "JOSE DA SILVA", 1, "CAMPINAS", "150.50", "A");
        orcamento(120, hoje, "MARIA JOSE SOUZA", 2, "SOROCABA", "99.99", "F");
        orcamento(125, hoje, "ANTONIO", 1, "CAMPINAS", "200.00", "I");
        orcamento(1200, hoje, "BEATRIZ", 2, "VALINHOS", "10.00", "C");
        orcamento(13, hoje, "CARLA", 1, "CAMPINAS", "150.49", "A");
        // Codes 14 and 15 also begin with JOSE and cost 500.00, so they would match the name and
        // total searches if the period or the company were ignored.
        orcamento(14, hoje.addDays(-40), "JOSE ANTIGO", 1, "CAMPINAS", "500.00", "A");
        orcamento(15, hoje, "JOSE DE OUTRA LOJA", 3, "BLUMENAU", "500.00", "A", 2);
    }
};

TEST_F(ListaOrcamentos, PeriodoDaSegundaAteHoje)
{
    OrcamentosLogica l(dados, dialogos);
    EXPECT_EQ(l.inicio.dayOfWeek(), 1);
    EXPECT_LE(l.inicio, hoje);
    // With the line above, the start lies between today and six days ago: today itself on a
    // Monday, six days back on a Sunday.
    EXPECT_GT(l.inicio, hoje.addDays(-7));
    EXPECT_EQ(l.fim, hoje);
    // 13 December 2026 is a Sunday and still belongs to the week begun on the 7th. The next line
    // checks that a Monday is its own start.
    EXPECT_EQ(vendas::segundaDaSemana(QDate(2026, 12, 13)), QDate(2026, 12, 7));
    EXPECT_EQ(vendas::segundaDaSemana(QDate(2026, 12, 7)), QDate(2026, 12, 7));
}

TEST_F(ListaOrcamentos, PesquisaPorColunaEAbaDentroDoPeriodo)
{
    OrcamentosLogica l(dados, dialogos);
    // A fixed window from yesterday makes the cases independent of the weekday; quote 14, forty
    // days old, stays outside it.
    l.inicio = hoje.addDays(-1);
    // Numbers and names match from their beginning: "12" finds 12, 120, 125 and 1200, while "JOSE"
    // misses MARIA JOSE SOUZA. Column 6 is a minimum total: "150,5" or "150.5" keeps 150.50 and
    // 200.00 and drops 150.49. Text that is no number lists nothing there.
    struct Caso {
        int coluna;
        const char* texto;
        AbaOrcamento aba;
        QList<int> esperado;
    } casos[] = {
        {0, "", AbaOrcamento::Todos, {12, 13, 120, 125, 1200}},
        {0, "12", AbaOrcamento::Todos, {12, 120, 125, 1200}},
        {0, "12", AbaOrcamento::Importado, {125}},
        {0, "12", AbaOrcamento::Cancelado, {1200}},
        {0, "", AbaOrcamento::Aberto, {12, 13}},
        {0, "", AbaOrcamento::Fechado, {120}},
        {2, "JOSE", AbaOrcamento::Todos, {12}},
        {2, "jose", AbaOrcamento::Todos, {12}},
        {3, "ANA", AbaOrcamento::Todos, {12, 13, 125}},
        {4, "CAMP", AbaOrcamento::Aberto, {12, 13}},
        {5, "S", AbaOrcamento::Todos, {12, 13, 120, 125, 1200}},
        {6, "150,5", AbaOrcamento::Todos, {12, 125}},
        {6, "150.5", AbaOrcamento::Todos, {12, 125}},
        {6, "ABC", AbaOrcamento::Todos, {}},
        {6, "1,,5", AbaOrcamento::Todos, {}},
        {2, "50%", AbaOrcamento::Todos, {}},
        {2, "'; DELETE FROM ORCAMENTO; --", AbaOrcamento::Todos, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.texto) + " na coluna " + std::to_string(k.coluna));
        // The column is chosen before the text is set, because a click on a title also drops the
        // text already typed. localiza runs last, with column, tab and text in place.
        l.cliqueTitulo(k.coluna);
        l.aba = k.aba;
        l.setTexto(QString::fromUtf8(k.texto));
        l.localiza();
        QList<int> r = numeros(l), e = k.esperado;
        // Both sides are sorted because the table checks which quotes are found; their order is
        // checked after the loop.
        std::sort(r.begin(), r.end());
        std::sort(e.begin(), e.end());
        EXPECT_EQ(r, e);
    }
    // The last case carried a DELETE statement as its search text. All seven rows remain,
    // including the two the list never showed, so it was handled as plain text.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ORCAMENTO").toInt(), 7);
    // Ordered by the chosen column.
    l.cliqueTitulo(6);
    l.aba = AbaOrcamento::Todos;
    l.localiza();
    // Ascending totals: 10.00, 99.99, 150.49, 150.50, 200.00. No text was set after the click, so
    // the full list also shows that the text of the last case is gone.
    EXPECT_EQ(numeros(l), (QList<int> {1200, 120, 13, 12, 125}));
    // Search by part: a surname anywhere in the name.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    l.cliqueTitulo(2);
    l.setTexto(QStringLiteral("JOSE"));
    l.localiza();
    // The setting was changed while the list was already open and must count in the next search.
    // JOSE DA SILVA sorts before MARIA JOSE SOUZA.
    EXPECT_EQ(numeros(l), (QList<int> {12, 120}));
    // Sum of the two listed quotes, 150.50 + 99.99.
    EXPECT_EQ(l.totalListado(), *Currency::parse(u"250.49"));
    EXPECT_EQ(l.titulos()[2], QStringLiteral(">>Cliente"));
    EXPECT_EQ(l.legenda(), QStringLiteral("Localizar <<Cliente>>"));
}

TEST_F(ListaOrcamentos, ReabrirECancelarComSupervisor)
{
    OrcamentosLogica l(dados, dialogos);
    int supervisor = 0;
    bool autoriza = false;
    // Captures by reference, so the test can change the supervisor's answer midway and count how
    // often one was asked.
    l.autorizarSupervisor = [&] {
        ++supervisor;
        return autoriza;
    };
    QList<std::pair<OrcamentosLogica::ModoEditor, int>> aberturas;
    // Records the request instead of opening an editor, which lets the test tell a refused change
    // from an accepted one.
    l.abrirEditor = [&](OrcamentosLogica::ModoEditor m, int c) { aberturas.append({m, c}); };
    l.localiza();
    // Selects by code, so the test does not depend on the sort order. A code that is not listed
    // leaves the selection where it was.
    auto ir = [&](int codigo) {
        for (int i = 0; i < l.linhas().size(); ++i)
            if (l.linhas()[i].codigo == codigo)
                l.atual = i;
    };
    // A finished quote: the confirmation, then the supervisor; refusing leaves it as it was.
    ir(120);
    // The answer is queued before the call that asks for it, so the refusal below comes from the
    // supervisor and not from the confirmation.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(supervisor, 1);
    EXPECT_TRUE(aberturas.isEmpty());
    autoriza = true;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.alterar());
    ASSERT_EQ(aberturas.size(), 1);
    EXPECT_EQ(aberturas[0].second, 120);
    // A supervisor is asked only the confirmation.
    dados.eSupervisor = true;
    ir(120);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.alterar());
    // One refusal and one approval make two; the third change added none because the user is a
    // supervisor.
    EXPECT_EQ(supervisor, 2);
    dados.eSupervisor = false;
    // An imported quote opens without a question and can be cancelled.
    ir(125);
    // Counting every dialog record, questions and messages alike, shows that the change below
    // raised neither.
    const qsizetype perguntas = dialogos.registros.size();
    EXPECT_TRUE(l.alterar());
    EXPECT_EQ(dialogos.registros.size(), perguntas);
    ir(125);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.cancelar());
    // Read from the table and not from the list, so it proves the status was stored; TRIM keeps
    // any padding out of the comparison.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM ORCAMENTO WHERE CODIGO = 125").toString(), QStringLiteral("C"));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Orçamento Cancelado Com Sucesso!"));
    // A cancelled one can be neither changed nor cancelled again.
    ir(1200);
    EXPECT_FALSE(l.alterar());
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(dialogos.mensagens().mid(dialogos.mensagens().size() - 2),
              (QStringList {QStringLiteral("Orçamento Cancelado não pode ser Alterado!"), QStringLiteral("Orçamento já está CANCELADO!")}));
    // Without the EDITAR right nothing happens.
    l.podeEditar = false;
    // Quote 12 is open, so its status would not stop the cancellation and the missing right is the
    // reason for the refusal.
    ir(12);
    EXPECT_FALSE(l.cancelar());
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM ORCAMENTO WHERE CODIGO = 12").toString(), QStringLiteral("A"));
    // An empty list: nothing.
    l.podeEditar = true;
    l.setTexto(QStringLiteral("999999"));
    l.localiza();
    EXPECT_FALSE(l.alterar());
    EXPECT_FALSE(l.cancelar());
    EXPECT_FALSE(l.visualizar());
    EXPECT_FALSE(l.enviarEmail());
    EXPECT_FALSE(l.enviarWhatsApp());
    EXPECT_TRUE(l.linhasBobina().isEmpty());
}

// Reopening a finished quote and leaving without saving leaves it finished.
TEST_F(ListaOrcamentos, ReabrirSemGravarMantemFechado)
{
    vendas::OrcamentoEditorLogica e(dados, dialogos);
    ASSERT_TRUE(e.abrir(120, true));
    // Reopening changes the status in the editor's memory only; the table still says F, as the
    // check after leaving shows.
    EXPECT_EQ(e.cabecalho().situacao, QStringLiteral("A"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(e.btnSairClick());
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM ORCAMENTO WHERE CODIGO = 120").toString(), QStringLiteral("F"));
    // Another company's quote is not opened.
    EXPECT_FALSE(e.abrir(15, true));
}

// Printing, e-mail and WhatsApp share quote 7, whose three items add up to its header, so the
// totals expected on paper can be followed back to the rows inserted here.
class ImpressaoOrcamento : public AmbienteVendas {
protected:
    QString pasta;

    void SetUp() override
    {
        AmbienteVendas::SetUp();
        // The printer's file lives in a short lower-case folder (ports are read in lower case).
        pasta = QDir::tempPath() + QStringLiteral("/qo71-%1").arg(QCoreApplication::applicationPid());
        // The process number in the name keeps parallel runs apart; a folder left by an earlier
        // run with the same number is emptied first.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // Updates or creates this terminal's row. The port is a file the test can read back, and
        // the 48 columns must agree with the width given to julgarRecibo.
        sql("UPDATE OR INSERT INTO VENDAS_TERMINAIS (NOME, TIPOIMPRESSORA, MODELO, COLUNAS, NVIAS, IMPRIME, USAGAVETA, PORTA) "
            "VALUES (?, '2', 'EPSON', 48, 1, 'N', 'N', ?) MATCHING (NOME)",
            {dados.nometerminal, QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
        // Quote 7: a plain line, a variant line whose product's description has 30 characters,
        // and a short one.
        sql("UPDATE PRODUTO SET DESCRICAO = 'CAMISETA BASICA ALGODAO PENTEA' WHERE CODIGO = 3");
        // Items 25.00 + 1209.00 + 1.50 give the subtotal 1235.50; their discounts 0.02 + 0.98 give
        // 1.00, leaving 1234.50.
        sql("INSERT INTO ORCAMENTO (CODIGO, DATA, FKEMPRESA, FKVENDEDOR, FK_CLIENTE, CLIENTE, ENDERECO, NUMERO, BAIRRO, TELEFONE, "
            "CELULAR, SUBTOTAL, DESCONTO, TOTAL, SITUACAO, OBS) VALUES (7, CURRENT_DATE, 1, 1, 20, 'JOSE DA SILVA', 'RUA B', '7', "
            "'VILA NOVA', '1933330000', '19 98888-7777', 1235.50, 1, 1234.50, 'F', 'ENTREGA EM 5 DIAS')");
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, DESCRICAO, QTD, PRECO, TOTAL, DESCONTO) "
            "VALUES (1, 7, 1, 1, 'ARROZ AGULHINHA 5KG', 2.5, 10, 25, 0.02)");
        // The item's own description is just CAMISETA. The printed line instead shows the
        // product's description cut to 22 characters, followed by the variant's AZUL.
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, FK_GRADE, DESCRICAO, QTD, PRECO, TOTAL, DESCONTO) "
            "VALUES (2, 7, 2, 3, 31, 'CAMISETA', 78, 15.5, 1209, 0.98)");
        sql("INSERT INTO ORCAMENTO_ITEM (CODIGO, FK_ORCAMENTO, ITEM, FK_PRODUTO, DESCRICAO, QTD, PRECO, TOTAL, DESCONTO) "
            "VALUES (3, 7, 3, 2, 'FEIJAO', 1, 1.5, 1.5, 0)");
    }
    void TearDown() override
    {
        QDir(pasta).removeRecursively();
        AmbienteVendas::TearDown();
    }
};

TEST_F(ImpressaoOrcamento, BobinaLidaPelaImpressoraVirtual)
{
    OrcamentosLogica l(dados, dialogos);
    l.localiza();
    ASSERT_NE(l.corrente(), nullptr);
    {
        // The printer lives in its own block and is deactivated before it ends, so the output is
        // complete when the file is read below.
        pos::TDMImpressao impressao(dados);
        ASSERT_TRUE(l.imprimirBobina(impressao)) << dialogos.mensagens().join(u'|').toStdString();
        impressao.VORaPosPrinter1.Desativar();
    }
    // The copy beside the program: the variant's line is wider than the others.
    QFile copia(Home::caminho(QStringLiteral("orcamento.txt")));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(copia.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("<C> 3    CAMISETA BASICA ALGODA AZUL     78    15,50   1209,00 </C>"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("<C> 1    ARROZ AGULHINHA 5KG       2,5    10,00     25,00 </C>")));

    QFile bin(pasta + QStringLiteral("/saida.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    QTemporaryDir j;
    // Turns the raw printer bytes back into text lines at 48 columns, so the checks see what would
    // be on the paper.
    const ReciboJulgado jr = julgarRecibo(bin.readAll(), j.path(), 48);
    ASSERT_TRUE(jr.ok) << qPrintable(jr.erro);
    SCOPED_TRACE(jr.linhas.join(QLatin1Char('\n')).toStdString());
    QStringList aparadas;
    // Collapsing the spaces frees the text checks from centring and padding; alignment is checked
    // separately on the untouched lines.
    for (const QString& x : jr.linhas)
        aparadas << x.simplified();
    // The number is filled with zeros to four digits: 7 becomes 0007.
    EXPECT_TRUE(aparadas.contains(QStringLiteral("*** ORÇAMENTO No. 0007 ***")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("MERCEARIA BOA VISTA")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Cliente...: JOSE DA SILVA")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Vendedor:ANA PAULA")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("3 CAMISETA BASICA ALGODA AZUL 78 15,50 1209,00")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("SUBTOTAL.: 1.235,50")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("DESCONTO.: 1,00")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("TOTAL....: 1.234,50")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("ENTREGA EM 5 DIAS")));
    // The widened line pushes its quantity right of the plain lines'.
    qsizetype qtdLarga = -1, qtdSimples = -1;
    for (const QString& x : jr.linhas) {
        // Both positions are the column just after the quantity's last digit, which makes 78 and
        // 2,5 comparable. The variant adds a space and AZUL, five characters. If the wide line is
        // missing, its -1 fails the comparison.
        if (x.contains(QStringLiteral("ALGODA AZUL")))
            qtdLarga = x.indexOf(QStringLiteral(" 78 ")) + 3;
        if (x.contains(QStringLiteral("ARROZ AGULHINHA")))
            qtdSimples = x.indexOf(QStringLiteral("2,5")) + 3;
    }
    EXPECT_GT(qtdLarga, qtdSimples);

    // A five-digit number keeps all its digits.
    sql("UPDATE ORCAMENTO_ITEM SET FK_ORCAMENTO = NULL");
    sql("UPDATE ORCAMENTO SET CODIGO = 12345 WHERE CODIGO = 7");
    // The list still holds the quote under number 7, so it must be read again after the
    // renumbering.
    l.localiza();
    EXPECT_TRUE(l.linhasBobina().contains(QStringLiteral("<N><ce>*** ORÇAMENTO No. 12345 ***</CE></n>")));
}

TEST_F(ImpressaoOrcamento, TerminalSemBobinaAvisaErro)
{
    // SetUp gave the type '2'. It is changed before the list and the printer module are created,
    // so both meet the new value.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    OrcamentosLogica l(dados, dialogos);
    l.localiza();
    pos::TDMImpressao impressao(dados);
    EXPECT_FALSE(l.imprimirBobina(impressao));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Erro ao imprimir!")});
}

TEST_F(ImpressaoOrcamento, EmailComOPdfLidoNoServidorSmtp)
{
    // The loopback server expects a login, so the message arrives only if the stored settings lead
    // to the right credentials.
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};
    sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, EMAILHOST, EMAILPORTA, EMAILUSER, EMAILSENHA, EMAILSSL, EMAILTLS) "
        "VALUES (1, '127.0.0.1', ?, 'loja@mercearia.test', ?, 'N', 'N') MATCHING (EMPRESA)",
        {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
    OrcamentosLogica l(dados, dialogos);
    l.localiza();
    bool enviado = false;
    // Stands in for the e-mail window and follows its order: preparar fills in the message,
    // aoMostrar runs as on display, then it is sent.
    l.abrirEmail = [&](const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica m(dados, dialogos);
        // Sending in this thread makes enviar return the real outcome, and keeps the local m alive
        // until the sending ends.
        m.definirEnvioNoMesmoThread(true);
        preparar(m);
        m.aoMostrar();
        EXPECT_EQ(m.email, QStringLiteral("jose@exemplo.test"));
        enviado = m.enviar();
    };
    ASSERT_TRUE(l.enviarEmail());
    // Checked apart from enviarEmail, whose result does not carry what enviar returned inside the
    // callback.
    ASSERT_TRUE(enviado) << dialogos.mensagens().join(u'|').toStdString();
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas[0].para, QList<QByteArray> {"jose@exemplo.test"});
    const MimeDecodificado d = decodificarMime(recebidas[0].dados);
    EXPECT_EQ(d.cabecalho(QStringLiteral("Subject")), QStringLiteral("ORCAMENTO N.7"));
    EXPECT_TRUE(d.texto.contains(QStringLiteral("SEGUE EM ANEXO ORCAMENTO N.7"))) << d.texto.toStdString();
    ASSERT_EQ(d.anexos.size(), 1);
    EXPECT_EQ(d.anexos[0].nome, QStringLiteral("ORCAMENTO.PDF"));
    // The attachment read back: the quote and its lines are in it.
    QTemporaryDir t;
    QFile pdf(t.filePath(QStringLiteral("o.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(d.anexos[0].conteudo);
    // Closed before pdftotext starts, so that the whole attachment is on disk when the other
    // process opens it.
    pdf.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.fileName(), QStringLiteral("-")});
    // Also fails when pdftotext is not installed, since a process that never started does not
    // finish.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("ARROZ AGULHINHA 5KG"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("JOSE DA SILVA"))) << texto.toStdString();
}

TEST_F(ImpressaoOrcamento, WhatsAppNumeroPropostoEConferido)
{
    struct Caso {
        const char* nome;
        // No value means the input box was cancelled, which ends the request without any message.
        std::optional<QString> resposta;
        const char* mensagem; // "" = no message
        const char* fone; // "" = nothing queued
    } casos[] = {
        {"cancelar não envia", std::nullopt, "", ""},
        {"9 dígitos", QStringLiteral("199888777"), "Numero de Celular Inválido!", ""},
        {"12 dígitos", QStringLiteral("199888877770"), "Numero de Celular Inválido!", ""},
        {"letras", QStringLiteral("19988887A77"), "Numero de Celular Inválido!", ""},
        {"10 dígitos", QStringLiteral("1933330000"), "Solicatação enviada com sucesso!", "551933330000@c.us"},
        {"11 dígitos", QStringLiteral("19988887777"), "Solicatação enviada com sucesso!", "5519988887777@c.us"},
    };
    OrcamentosLogica l(dados, dialogos);
    l.localiza();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Emptied before each case and not after, so FONE shows this case alone and the last
        // case's row remains for the checks below the loop.
        sql("DELETE FROM MENSAGEM_ZAP");
        dialogos.registros.clear();
        dialogos.respostas = {k.resposta};
        l.enviarWhatsApp();
        ASSERT_FALSE(dialogos.registros.isEmpty());
        EXPECT_EQ(dialogos.registros[0].texto, QStringLiteral("Número:"));
        // The prompt itself is not among the messages, so a cancelled box gives an empty text;
        // joining them would reveal an unexpected second one.
        EXPECT_EQ(dialogos.mensagens().join(u'|'), QString::fromUtf8(k.mensagem));
        EXPECT_EQ(valor("SELECT LIST(FONE) FROM MENSAGEM_ZAP").toString(), QString::fromLatin1(k.fone));
    }
    // In SQL a null in any part makes the whole concatenation null, so this one comparison also
    // proves that every column was filled.
    EXPECT_EQ(valor("SELECT ORIGEM || '|' || EMPRESA || '|' || NOME || '|' || MENSAGEM || '|' || STATUS FROM MENSAGEM_ZAP").toString(),
              QStringLiteral("ORCAMENTO|MERCEARIA BOA VISTA LTDA|JOSE DA SILVA|Conforme solicitado, segue Orçamento:|PENDENTES"));
    const QString anexo = valor("SELECT ANEXO FROM MENSAGEM_ZAP").toString();
    EXPECT_TRUE(anexo.endsWith(QStringLiteral("Temp/ORCAMENTO7.pdf"))) << anexo.toStdString();
    EXPECT_TRUE(QFileInfo(anexo).isAbsolute());
    // The request only stores the path, so the PDF has to be still there after enviarWhatsApp
    // returns.
    EXPECT_TRUE(QFileInfo::exists(anexo));
    // The stored number with its punctuation is proposed as its digits alone.
    EXPECT_EQ(vendas::celularProposto(QStringLiteral("(19) 9 8888-7777")), QStringLiteral("19988887777"));
    // Point, comma and slash are dropped just like the brackets, spaces and hyphen of the line
    // above.
    EXPECT_EQ(vendas::celularProposto(QStringLiteral("19.9888,8/7777")), QStringLiteral("19988887777"));
}

} // namespace
} // namespace quorel::teste
