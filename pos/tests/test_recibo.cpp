// Receipts on a real database: search, required fields, supervision to reopen, numbers from the
// numerator, the amount in words and the roll receipt judged by the virtual printer.
#include "app/tests/ambiente.h"
#include "pos/printing/impressao.h"
#include "pos/cash/recibo.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/texto_pdf.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::CadReciboLogica;
using pos::ReciboLogica;

// Fixture with four receipts of company 1 and one of company 2, seen by a user who holds rights on
// the receipts screen. The tests build their screens with tela after any extra rows are in place.
class Recibos : public AmbienteDados {
protected:
    QString pasta;

    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE) "
            "VALUES (1, 'LOJA', 'LOJA CENTRO', 'RUA DAS FLORES', '120', 'CENTRO', 'CAMPINAS', 'SP', '(19) 3232-0000')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnRecibo', 'Recibo', 1, 2)");
        // The rights hang on the screen named in aMenu below, so the two names must agree. User 7
        // may view, add and edit, but not delete.
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'N')");
        // The names hold "JOS" at the start, in the middle or at the end, which separates a search
        // by beginning from one by content. Receipt 3 is dated in February, outside the month used
        // by tela, and the values are not in the order of the numbers.
        rec(1, "2026-03-02", "JOSE DA SILVA", "ALUGUEL", "100", "A");
        rec(2, "2026-03-10", "MARIA JOSEFA", "CONSERTO", "1234.56", "F");
        rec(3, "2026-02-20", "ANTONIO JOSE", "FRETE", "50", "A");
        rec(4, "2026-03-15", "JOSUE PEREIRA", "SERVICO", "20", "C");
        // This receipt must never show in the lists of company 1, although its name would match
        // the searches. It does count when the next number is taken, so the first new receipt is
        // 6.
        sql("INSERT INTO RECIBO (CODIGO, FKEMPRESA, DATA_EMISSAO, NOMINAL, REFERENTE1, VALOR, SITUACAO) "
            "VALUES (5, 2, '2026-03-03', 'JOSE OUTRA', 'X', 10, 'A')");
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.aMenu = QStringLiteral("MnRecibo");
    }
    void rec(int c, const char* data, const char* nominal, const char* ref, const char* valorTexto, const char* sit)
    {
        // REFERENTE2 is written as an empty text; a test that needs it sets it afterwards.
        sql("INSERT INTO RECIBO (CODIGO, FKEMPRESA, DATA_EMISSAO, NOMINAL, REFERENTE1, REFERENTE2, VALOR, SITUACAO) "
            "VALUES (?, 1, ?, ?, ?, '', ?, ?)",
            {c, QDate::fromString(QString::fromLatin1(data), Qt::ISODate), QString::fromLatin1(nominal), QString::fromLatin1(ref),
             QString::fromLatin1(valorTexto), QString::fromLatin1(sit)});
    }
    ReciboLogica tela()
    {
        ReciboLogica r(dados, dialogos);
        r.FormCreate();
        // The reference day is fixed at the end of March 2026, so the period of the date search
        // does not depend on the day the tests run.
        r.FormShow(QDate(2026, 3, 31));
        return r;
    }
    // Keeps the order of the screen, so comparing with a list checks the sorting as well as the
    // selection.
    static QList<int> codigos(const ReciboLogica& r)
    {
        QList<int> c;
        for (const auto& l : r.linhas())
            c << l.codigo;
        return c;
    }
};

TEST_F(Recibos, PesquisaPorColuna)
{
    ReciboLogica r = tela();
    EXPECT_EQ(codigos(r), (QList<int> {1, 2, 3, 4})); // every receipt of the company, by number
    EXPECT_EQ(r.vOrdem(), QStringLiteral(" ASC"));
    // The sum is 100 + 1234.56 + 50 + 20, so the cancelled receipt 4 is included and the one of
    // the other company is not.
    EXPECT_EQ(r.total(), *Currency::parse(u"1404.56"));
    EXPECT_EQ(r.linhas()[1].extenso(), QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));

    // The cases run in turn on one screen, and each click on a title searches and sorts by that
    // column. For the value "50,00" the result is everything from 50 upwards: 50, 100 and 1234.56,
    // leaving out the 20 of receipt 4. The name with an apostrophe must give an empty list and not
    // a broken query.
    struct Caso {
        int coluna;
        const char* texto;
        QList<int> esperado;
    } casos[] = {
        {ReciboLogica::Nominal, "jos", {1, 4}}, // starts with, period ignored
        {ReciboLogica::Codigo, "3", {3}},
        {ReciboLogica::Codigo, "X1", {}}, // not a number: nothing
        {ReciboLogica::Valor, "50,00", {3, 1, 2}}, // ordered by value
        {ReciboLogica::Valor, "1O0", {}},
        {ReciboLogica::Nominal, "D'AVILA", {}},
        {ReciboLogica::Data, "", {1, 2, 4}}, // March only, by date
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        r.edtLoc = QString::fromLatin1(k.texto);
        r.DBGrid1TitleClick(k.coluna); // the search text stays
        EXPECT_EQ(codigos(r), k.esperado);
    }
    // Date was already the column of the last case, so a second click on it reverses the order
    // instead of choosing it anew.
    r.DBGrid1TitleClick(ReciboLogica::Data);
    EXPECT_EQ(r.vOrdem(), QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(r), (QList<int> {4, 2, 1}));
    EXPECT_EQ(r.legendaPesquisa(), QStringLiteral("Localizar <<Data>>"));
    r.maskFim = QStringLiteral("99/99/9999");
    EXPECT_FALSE(r.localiza());
    // The list holds this one message only, which also shows that the searches for "X1" and "1O0"
    // above found nothing without complaining.
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("'99/99/9999' não é uma data válida")});
    // A refused date leaves the previous result on the screen; the list is not emptied.
    EXPECT_EQ(codigos(r), (QList<int> {4, 2, 1}));
}

TEST_F(Recibos, NovoComCamposObrigatoriosENumeroDoNumerador)
{
    ReciboLogica r = tela();
    int vezes = 0;
    // Stands in for the entry form: the screen hands over a receipt that already has its number,
    // and this function plays the user. The first call gives up and the second fills in the fields
    // one at a time.
    r.abrirCadastro = [&](CadReciboLogica& c) {
        ++vezes;
        // The counter was already raised, so the calls expect 6 and then 7. The abandoned 6 is not
        // handed out again.
        EXPECT_EQ(c.codigo, 5 + vezes); // after the highest of every company; never reused
        EXPECT_EQ(c.data, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (vezes == 1)
            return; // abandoned before saving
        // Checks run in field order and stop at the first gap, each refusal putting the focus on
        // the field to fill. That is why exactly two messages are expected further down.
        EXPECT_FALSE(c.btnGravarClick());
        EXPECT_EQ(c.foco, CadReciboLogica::Campo::Nominal);
        c.nominal = QStringLiteral("josé d'ávila");
        EXPECT_FALSE(c.btnGravarClick());
        EXPECT_EQ(c.foco, CadReciboLogica::Campo::Referente);
        c.referente1 = QStringLiteral("pintura ");
        c.referente2 = QStringLiteral("da fachada");
        c.valor = QStringLiteral("1.234,56");
        EXPECT_EQ(c.extenso(), QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));
        EXPECT_TRUE(c.btnGravarClick()) << dialogos.mensagens().join(u'|').toStdString();
    };
    EXPECT_TRUE(r.bbNovoClick());
    // The number was taken when the form opened, but the row is written only on saving, so giving
    // up leaves the five receipts of the fixture.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RECIBO").toInt(), 5);
    EXPECT_TRUE(r.bbNovoClick());
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Informe o campo Recebido de!"), QStringLiteral("Informe o campo Referente a!")}));
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NOMINAL, REFERENTE1, REFERENTE2, VALOR, SITUACAO, FKEMPRESA FROM RECIBO WHERE CODIGO = 7"));
    ASSERT_TRUE(q.next());
    // Text is stored in capitals, accented letters included, and the apostrophe survives. The next
    // check shows that the space typed after "pintura" was removed.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("JOSÉ D'ÁVILA"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("PINTURA"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("DA FACHADA"));
    EXPECT_EQ(q.value(3).toDouble(), 1234.56);
    EXPECT_EQ(q.value(4).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(q.value(5).toInt(), 1);
    // Releases the result set before the same connection is used again.
    q.finish();
    ASSERT_NE(r.corrente(), nullptr);
    // After saving, the screen stands on the new receipt, and linhasBobina below prints that one.
    EXPECT_EQ(r.corrente()->codigo, 7);
    // On a 40-column roll the amount in words goes on whole words, none cut at the margin.
    const QStringList bobina = r.linhasBobina(QDate(2026, 12, 12), 40);
    qsizetype inicio = 0;
    while (inicio < bobina.size() && !bobina[inicio].startsWith(QLatin1String("A quantia de ")))
        ++inicio;
    // A sentence that was not found is turned into -1, so the assertion stops the test and shows
    // the whole roll before the loop below runs.
    if (inicio == bobina.size())
        inicio = -1;
    ASSERT_GE(inicio, 0) << bobina.join(u'\n').toStdString();
    QStringList quantia;
    // Gathers the lines from the amount up to the one that opens the next sentence, checking each
    // against the width of the roll.
    for (qsizetype i = inicio; i < bobina.size() && !bobina[i].startsWith(QLatin1String("Referente a ")); ++i) {
        EXPECT_LE(bobina[i].size(), 40) << bobina[i].toStdString();
        quantia << bobina[i];
    }
    EXPECT_GT(quantia.size(), 1);
    // The sentence has 81 characters, so it can't fit on one line or even two of 40. Joined with
    // single spaces it must come out unchanged: a word cut at the margin would gain a space in the
    // middle.
    EXPECT_EQ(quantia.join(u' '), QStringLiteral("A quantia de UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));

    CadReciboLogica c(dados, dialogos);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(c.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair do cadastro de recibo?"));
}

TEST_F(Recibos, DoisTerminaisNuncaTomamOMesmoNumero)
{
    // A second terminal on the same database, each starting receipts in turn before saving.
    DialogosRoteiro dialogos2;
    TDados outro {dialogos2};
    // The second terminal has its own connection to the same database, so the two can only agree
    // on numbers through what the database holds.
    outro.conectar(banco.config());
    outro.idEmpresa = 1;
    QList<int> numeros;
    for (int i = 0; i < 5; ++i) {
        CadReciboLogica a(dados, dialogos), b(outro, dialogos2);
        // Both receipts are started before either is saved. A number worked out from the highest
        // saved receipt would be the same for both here.
        a.novo();
        b.novo();
        numeros << a.codigo << b.codigo;
        for (CadReciboLogica* c : {&a, &b}) {
            c->nominal = QStringLiteral("CLIENTE %1").arg(c->codigo);
            c->referente1 = QStringLiteral("SERVICO");
            c->valor = QStringLiteral("1");
            EXPECT_TRUE(c->btnGravarClick());
        }
    }
    QList<int> unicos = numeros;
    // Equal numbers become neighbours once sorted, unique moves the repeats to the end and erase
    // drops them. If the size is unchanged, no number was given twice.
    std::sort(unicos.begin(), unicos.end());
    unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
    EXPECT_EQ(unicos.size(), numeros.size());
    // Five rounds of two receipts are added to the five of the fixture, so every save really wrote
    // a row of its own.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RECIBO").toInt(), 15);
    EXPECT_TRUE(dialogos.mensagens().isEmpty() && dialogos2.mensagens().isEmpty());
}

TEST_F(Recibos, ReabrirFinalizadoPedeSupervisorEVoltaAberto)
{
    ReciboLogica r = tela();
    int supervisores = 0, abertos = 0;
    bool libera = false;
    // Counts the requests and answers with the current value of libera, which is captured by
    // reference so that the test can change the answer between clicks.
    r.supervisor = [&] { ++supervisores; return libera; };
    r.abrirCadastro = [&](CadReciboLogica& c) {
        ++abertos;
        c.referente2 = QStringLiteral("PARCELA 2");
        ASSERT_TRUE(c.btnGravarClick());
    };
    r.atual = 0; // receipt 1, open: no supervisor
    EXPECT_TRUE(r.bbAlterarClick());
    EXPECT_EQ(supervisores, 0);
    r.atual = 1; // receipt 2, finished
    // With the supervisor's refusal the click returns false and the form is not opened, so the
    // receipt keeps its 'F'.
    EXPECT_FALSE(r.bbAlterarClick());
    EXPECT_EQ(supervisores, 1);
    EXPECT_EQ(valor("SELECT SITUACAO FROM RECIBO WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("F"));
    libera = true;
    EXPECT_TRUE(r.bbAlterarClick());
    // Saving a finished receipt after the release puts it back to open, along with the changed
    // text.
    EXPECT_EQ(valor("SELECT SITUACAO FROM RECIBO WHERE CODIGO = 2").toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(valor("SELECT REFERENTE2 FROM RECIBO WHERE CODIGO = 2").toString(), QStringLiteral("PARCELA 2"));
    r.atual = 3; // cancelled, by a supervisor: not asked
    dados.eSupervisor = true;
    EXPECT_TRUE(r.bbAlterarClick());
    // Still 2, one refusal and one release: a user who is a supervisor is not asked again, even
    // for the cancelled receipt.
    EXPECT_EQ(supervisores, 2);
    // Three openings, for receipts 1, 2 and 4. The refused attempt on receipt 2 is not among them.
    EXPECT_EQ(abertos, 3);
}

TEST_F(Recibos, RelatorioA4DuasViasComValorPorExtenso)
{
    ReciboLogica r = tela();
    r.edtLoc = QStringLiteral("2");
    ASSERT_TRUE(r.localiza());
    ASSERT_EQ(codigos(r), QList<int> {2});
    const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("RelRecibo.fr3"), r.dadosRelatorio());
    // Both copies share one page, which is why each text below is expected exactly twice.
    ASSERT_EQ(doc.paginas.size(), 1);
    const QString texto = textoDoPdf(doc);
    SCOPED_TRACE(texto.toStdString());
    // The amount in words may run over several lines of the page, so it is looked for with line
    // breaks and repeated spaces reduced to one space.
    const QString simples = texto.simplified();
    EXPECT_EQ(texto.count(QStringLiteral("RECIBO nº 2")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("R$ 1.234,56")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("MARIA JOSEFA")), 2);
    EXPECT_EQ(simples.count(QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("e para clareza firmamos o presente")), 2);
    // The A4 receipt carries its own date of issue, 10/03/2026, whereas the roll tested below
    // prints the current day.
    EXPECT_EQ(texto.count(QStringLiteral("CAMPINAS-SP, 10/03/2026")), 2);
    EXPECT_EQ(texto.count(QStringLiteral("Assinatura")), 2);
}

TEST_F(Recibos, BobinaDoReciboSeteNaImpressoraVirtual)
{
    rec(7, "2026-03-20", "JOSE DA SILVA", "PINTURA", "1234.56", "A");
    sql("UPDATE RECIBO SET REFERENTE2 = 'DA FACHADA' WHERE CODIGO = 7");
    // The terminal's port is short and read in lower case: the printer's file lives in a short
    // lower-case folder.
    pasta = QDir::tempPath() + QStringLiteral("/qr29-%1").arg(QCoreApplication::applicationPid());
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    // An assertion that fails leaves the test early, so the folder is removed by a destructor,
    // which runs on every way out.
    struct Limpeza {
        QString p;
        ~Limpeza() { QDir(p).removeRecursively(); }
    } limpeza {pasta};
    // The 42 columns are the width given to the virtual printer below, and the name must equal the
    // nometerminal set next, which ties this session to the row.
    sql("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, TIPOIMPRESSORA, MODELO, COLUNAS, PORTA) VALUES ('CAIXA01', 'S', 'S', '2', 'EPSON', 42, ?)",
        {QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
    dados.nometerminal = QStringLiteral("CAIXA01");
    ReciboLogica r = tela();
    r.edtLoc = QStringLiteral("7");
    ASSERT_TRUE(r.localiza());
    ASSERT_EQ(codigos(r), QList<int> {7});
    {
        pos::TDMImpressao impressao(dados);
        ASSERT_TRUE(r.ImpRecido(impressao)) << dialogos.mensagens().join(u'|').toStdString();
        impressao.VORaPosPrinter1.Desativar();
    }
    QFile traco(Home::caminho(QStringLiteral("Recibo.txt")));
    ASSERT_TRUE(traco.open(QIODevice::ReadOnly));
    // The text is compared with its tags exactly as written, mixed case and line ending included.
    // The number is padded to four digits, so 7 prints as 0007.
    EXPECT_TRUE(traco.readAll().contains("<N><ce>*** RECIBO No. 0007 ***</CE></n>\r\n"));

    QFile bin(pasta + QStringLiteral("/saida.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    QTemporaryDir j;
    const ReciboJulgado jr = julgarRecibo(bin.readAll(), j.path(), 42);
    ASSERT_TRUE(jr.ok) << qPrintable(jr.erro);
    const QString todo = jr.linhas.join(QLatin1Char('\n'));
    SCOPED_TRACE(todo.toStdString());
    QStringList aparadas;
    for (const QString& l : jr.linhas)
        aparadas << l.trimmed();
    EXPECT_TRUE(aparadas.contains(QStringLiteral("*** RECIBO No. 0007 ***")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("LOJA CENTRO")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("VALOR R$1.234,56 ***")));
    EXPECT_TRUE(aparadas.contains(QStringLiteral("Recebi de JOSE DA SILVA")));
    // The sentence goes on whole words over the lines of the roll (a word cut at the margin would
    // read "QUATR O" here).
    EXPECT_TRUE(todo.simplified().contains(
        QStringLiteral("A quantia de UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS")));
    // The two reference fields are printed as one sentence with a space between them.
    EXPECT_TRUE(todo.simplified().contains(QStringLiteral("Referente a PINTURA DA FACHADA")));
    // The roll is dated with the day of printing, not with the 20/03/2026 stored in the receipt.
    EXPECT_TRUE(todo.contains(QStringLiteral("CAMPINAS-SP,") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(todo.contains(QStringLiteral("<<Obrigado Pela Preferencia>>")));
    EXPECT_TRUE(todo.contains(QStringLiteral("CUT")));
}

} // namespace
} // namespace quorel::teste
