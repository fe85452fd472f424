// The NF-e browser on a real database: the list (tabs, period, company, search per column with
// the typed text bound, sort, items, footer), the refusal to alter what was transmitted, the
// local record of a voided range, the clone numbered under the series' lock, the correction
// letters' sequence and the WhatsApp queue; the screen driven from the keyboard at 1024x768.
#include "issuing/dmnfe.h"
#include "desks/nfe/nfe_consulta.h"
#include "desks/nfe/nfe_consulta_widget.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "base/errors.h"
#include "testsupport/captura.h"
#include "testsupport/espera.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Gives each test a small set of NF-e of two companies whose numbers, totals and dates are chosen
// so that every filter of the list leaves out at least one row. Changing a row here shifts the
// expected lists and sums in several tests.
class ConsultaNFe : public AmbienteNFe {
protected:
    void SetUp() override
    {
        AmbienteNFe::SetUp();
        // The second company exists so that its NF-e number 2 shows up in a list if the company
        // filter is missing.
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, NFE_SERIE, PESQUISA_POR_PARTE) VALUES (2, 'LOJA DOIS', 'LOJA DOIS', 'SP', 1, 'N')");
        sql("UPDATE PESSOA SET WHATSAPP = '(11)98765-4321' WHERE CODIGO = 1");
        hoje = QDate::currentDate();
        // The rows are dated on the first of the month, so they lie between the month's start and
        // today on whatever day the tests run.
        const QDate d = QDate(hoje.year(), hoje.month(), 1);
        //     codigo numero serie situacao cliente total  emissao saida      empresa
        nota(10, 1, "1", "2", 1, "100.00", d, d);
        // The exit date is 40 days after issue and so falls outside the period. That is how the
        // search sorted by exit date can be told from the one by issue date.
        nota(11, 10, "1", "2", 2, "1500.50", d, d.addDays(40));
        nota(12, 12, "1", "2", 1, "1500.49", d, d);
        // From here on there is one NF-e per remaining status: 1 open, 4 duplicate, 7 contingency
        // and 3 cancelled.
        nota(13, 21, "1", "1", 2, "30.00", d, d);
        nota(14, 22, "1", "4", 1, "30.00", d, d);
        nota(15, 23, "1", "7", 1, "30.00", d, d);
        nota(16, 24, "1", "3", 1, "30.00", d, d);
        nota(17, 2, "1", "2", 1, "999.00", d, d, 2); // another company
        nota(18, 3, "1", "2", 1, "5.00", d.addMonths(-1), d.addMonths(-1)); // before the period
        // Item 2 is inserted before item 1 on purpose: a list that merely followed insertion order
        // would come out reversed.
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, QTD, PRECO, TOTAL, SITUACAO) "
            "VALUES (1, 11, 2, 2, '7891000000028', 'UN', 3, 33.333, 100.00, '2')");
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, QTD, PRECO, TOTAL, SITUACAO) "
            "VALUES (2, 11, 1, 1, '7891000000011', 'UN', 1, 10, 10.00, '2')");
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, UNIDADE, QTD, PRECO, TOTAL, SITUACAO) VALUES (3, 13, 1, 1, 'UN', 1, 30, 30, '1')");
        // The fixed codes used in these tests all lie below 100. Moving the generators there keeps
        // the rows the code creates from colliding with them.
        sql("ALTER SEQUENCE GEN_NFE_MASTER RESTART WITH 100");
        sql("ALTER SEQUENCE GEN_NFE_DETALHE RESTART WITH 100");
    }

    // Inserts one NF-e. The key is "3526" plus the number padded to 40 digits, 44 in all, and the
    // protocol is "13526000" plus seven digits: number 12 gets 135260000000012. Every row gets
    // both, whatever its status.
    void nota(int codigo, int numero, const char* serie, const char* situacao, int cliente, const char* total, QDate emissao, QDate saida,
              int empresa = 1)
    {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, ID_CLIENTE, DATA_EMISSAO, DATA_SAIDA, SITUACAO, TOTAL, "
            "CHAVE, PROTOCOLO, MOVIMENTO, XML) VALUES (?, ?, ?, '55', ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?)",
            {codigo, numero, QString::fromLatin1(serie), empresa, cliente, emissao, saida, QString::fromLatin1(situacao), QString::fromLatin1(total),
             QStringLiteral("3526%1").arg(numero, 40, 10, QChar(u'0')), QStringLiteral("13526000%1").arg(numero, 7, 10, QChar(u'0')),
             QStringLiteral("<nfeProc/>")});
    }

    // Returns the numbers in the order of the list, so comparing the result checks the sort as
    // well as the filter.
    QList<int> numeros(const ConsNFeLogica& l)
    {
        QList<int> r;
        for (const LinhaConsNFe& x : l.registros())
            r << x.numero;
        return r;
    }

    // The module is shared through global(), so whatever a test sets on it has to be undone before
    // the test ends.
    TdmNFe& modulo() { return TdmNFe::global(dados); }
    QDate hoje;
};

TEST_F(ConsultaNFe, AbreNaAbaTransmitidaDoMesOrdenadaPorNumeroDecrescente)
{
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);
    l.FormShow();
    // The notice about the unregistered terminal does not stop the opening: the period and the
    // list are checked right after it.
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Terminal não cadastrado!"));
    EXPECT_EQ(l.dataInicio(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(l.dataFim(), hoje);
    // Company 1, transmitted, this month; highest number first.
    EXPECT_EQ(numeros(l), (QList<int> {12, 10, 1}));
    EXPECT_EQ(l.titulos().value(0), QStringLiteral(">>Número"));
    EXPECT_EQ(l.legendaLocalizar(), QStringLiteral("Localizar <<Número>>"));
    // 100.00 + 1500.50 + 1500.49 gives 3,100.99: the total covers the rows listed, not those of
    // other tabs, months or companies.
    EXPECT_EQ(l.textoTotal(), QStringLiteral("TOTAL DE NF-E  |  3.100,99"));
    EXPECT_EQ(l.registros().value(0).rotuloSituacao(), QStringLiteral("TRANSMITIDA"));

    // A click on the column already in use flips the descending order to ascending. The click on
    // another column below ends in ascending order as well, with 1500.49 ahead of 1500.50.
    l.tituloClicado(ConsNFeLogica::Numero);
    EXPECT_EQ(numeros(l), (QList<int> {1, 10, 12}));
    l.tituloClicado(ConsNFeLogica::Total);
    EXPECT_EQ(numeros(l), (QList<int> {1, 12, 10}));
    EXPECT_EQ(l.vOrdem(), QStringLiteral(" ASC"));

    // The items of the selected NF-e, by item, with the product's description.
    l.setAtual(2);
    // In ascending order of total the third row is number 10, the only listed NF-e that has items.
    ASSERT_EQ(l.itens().size(), 2);
    EXPECT_EQ(l.itens()[0].item, 1);
    EXPECT_EQ(l.itens()[0].descricao, QStringLiteral("CANETA AZUL"));
    EXPECT_EQ(l.itens()[1].preco, V("33.333"));
    EXPECT_EQ(l.textoChave(), l.registros()[2].chave);

    // Each tab lists its status only.
    const struct {
        // Tab positions are not status codes: tab 2 shows status 3, tab 3 shows status 4 and tab 6
        // shows status 7. Tabs 4 and 5 have no rows here, so only their emptiness is checked.
        int aba;
        QList<int> numeros;
        const char* rotulo;
    } abas[] = {{1, {21}, "ABERTA"}, {2, {24}, "CANCELADA"}, {3, {22}, "DUPLICIDADE"}, {4, {}, ""}, {5, {}, ""}, {6, {23}, "CONTINGÊNCIA"}};
    // Goes back to sorting by number, so that the tabs are read without the total column left over
    // from the step above.
    l.tituloClicado(ConsNFeLogica::Numero);
    for (const auto& a : abas) {
        SCOPED_TRACE(a.aba);
        l.setAba(a.aba);
        EXPECT_EQ(numeros(l), a.numeros);
        if (!a.numeros.isEmpty()) {
            EXPECT_EQ(l.registros()[0].rotuloSituacao(), QString::fromUtf8(a.rotulo));
        }
    }
}

TEST_F(ConsultaNFe, PesquisaPorColunaComOTextoLigado)
{
    // Each row gives the sorted column, the typed text, the company's search-by-part setting and
    // the numbers expected. For the protocol, the 14 digits typed are the start of those of 10 and
    // 12, while number 1 differs in the last of them. The total 1500,49 also finds 1500.50, so it
    // acts as a lower bound.
    const struct {
        int coluna;
        const char* texto;
        const char* porParte;
        QList<int> numeros;
    } casos[] = {
        // A number always from its first digit.
        {ConsNFeLogica::Numero, "1", "S", {1, 10, 12}},
        {ConsNFeLogica::Numero, "0", "S", {}},
        {ConsNFeLogica::Emissao, "12", "N", {12}},
        // The recipient: by any part only when the company searches so.
        {ConsNFeLogica::Cliente, "SILVA", "S", {1, 12}},
        {ConsNFeLogica::Cliente, "SILVA", "N", {}},
        {ConsNFeLogica::Cliente, "MARIA", "N", {1, 12}},
        {ConsNFeLogica::Chave, "3526000", "N", {1, 10, 12}},
        {ConsNFeLogica::Protocolo, "13526000000001", "N", {10, 12}},
        // A total typed with the decimal comma is a number.
        {ConsNFeLogica::Total, "1500,50", "N", {10}},
        {ConsNFeLogica::Total, "1500,49", "N", {10, 12}},
        {ConsNFeLogica::Total, "abc", "N", {}},
        // Sorted by exit date the exit date is in the period too; the text is not used.
        {ConsNFeLogica::Saida, "XYZ", "N", {1, 12}},
        // Typed quotes are text, never SQL.
        {ConsNFeLogica::Cliente, "' OR 1=1 --", "S", {}},
        {ConsNFeLogica::Numero, "1' OR '1'='1", "S", {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.texto) + " coluna " + std::to_string(k.coluna));
        // The setting is written before the list object is created, so each case starts with its
        // own value and nothing carried over from the case before.
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1", {QString::fromLatin1(k.porParte)});
        ConsNFeLogica l(dados, dialogos, modulo());
        l.FormCreate(hoje);
        l.tituloClicado(k.coluna);
        l.setPesquisa(QString::fromUtf8(k.texto));
        QList<int> achados = numeros(l);
        // The order depends on the clicked column, which is not what this test is about, so the
        // numbers are sorted before they are compared.
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, k.numeros);
    }
}

TEST_F(ConsultaNFe, SoAbertaDuplicidadeEContingenciaVaoAoEditor)
{
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);
    // Tabs 4 and 5 are left out because they have no row to select, and the check needs a current
    // one.
    const struct {
        int aba;
        bool abre;
    } casos[] = {{0, false}, {1, true}, {2, false}, {3, true}, {6, true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.aba);
        // Clearing the record first means the refusal can be compared as the one message given,
        // free of notices from opening or from the previous tab.
        dialogos.registros.clear();
        l.setAba(k.aba);
        l.setAtual(0);
        ASSERT_NE(l.corrente(), nullptr);
        const std::optional<int> c = l.codigoParaAlterar();
        EXPECT_EQ(c.has_value(), k.abre);
        if (k.abre)
            EXPECT_EQ(*c, l.corrente()->codigo);
        else
            EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não é possivel alterar NFe Transmitida!")});
    }
    // The buttons show per tab; their keys work everywhere.
    l.setAba(0);
    // Cancelling belongs to the transmitted tab, altering does not. Recovering shows for
    // duplicates, and printing is hidden there but is back for contingency.
    EXPECT_TRUE(l.visivel(ConsNFeLogica::Acao::Cancelar));
    EXPECT_FALSE(l.visivel(ConsNFeLogica::Acao::Alterar));
    EXPECT_FALSE(l.visivel(ConsNFeLogica::Acao::Recuperar));
    l.setAba(3);
    EXPECT_TRUE(l.visivel(ConsNFeLogica::Acao::Recuperar));
    EXPECT_FALSE(l.visivel(ConsNFeLogica::Acao::Imprimir));
    l.setAba(6);
    EXPECT_TRUE(l.visivel(ConsNFeLogica::Acao::Imprimir));
    EXPECT_TRUE(l.visivel(ConsNFeLogica::Acao::Novo));
}

TEST_F(ConsultaNFe, InutilizacaoLocalSoMudaAbertasDaSerieDigitada)
{
    // 121 open with an item, 122 open in series 2, 123 transmitted.
    nota(30, 121, "1", "1", 1, "10.00", hoje, hoje);
    // This row lies inside the range voided below but belongs to series 2, so it shows that the
    // series limits the change.
    nota(31, 122, "2", "1", 1, "10.00", hoje, hoje);
    nota(32, 123, "1", "2", 1, "10.00", hoje, hoje);
    sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, UNIDADE, QTD, PRECO, TOTAL) VALUES (50, 30, 1, 1, 'UN', 1, 10, 10)");
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);

    // A range whose end comes before its start does nothing at all: no number is returned and no
    // row is written.
    EXPECT_TRUE(l.InutilizaNFe(QStringLiteral("1"), 122, 120).isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '5'"), 0);

    // The result lists the numbers that could not be voided, here 123 because it is already
    // transmitted. The others in the range are still handled.
    EXPECT_EQ(l.InutilizaNFe(QStringLiteral("1"), 120, 123), QList<int> {123});
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = 30").toString().trimmed(), QStringLiteral("5"));
    // An open NF-e is voided in place, keeping its row and code, but its items are deleted.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = 30"), 0);
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = 31").toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = 32").toString().trimmed(), QStringLiteral("2"));
    // Placeholders for 120 and 122 of series 1.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, CHAVE, FKEMPRESA, TOTAL FROM NFE_MASTER WHERE SITUACAO = '5' AND CODIGO <> 30 ORDER BY NUMERO"));
    // Each row is flattened to number/series/key/company/total so that one comparison covers both
    // placeholders. The numbers that had no row in series 1 get one with zero total and a fixed
    // text for a key.
    QStringList linhas;
    while (q.next())
        linhas << QStringLiteral("%1/%2/%3/%4/%5").arg(q.value(0).toInt()).arg(q.value(1).toString().trimmed(), q.value(2).toString().trimmed()).arg(q.value(3).toInt()).arg(q.value(4).toDouble());
    EXPECT_EQ(linhas, (QStringList {QStringLiteral("120/1/CHAVE NÃO GERADA/1/0"), QStringLiteral("122/1/CHAVE NÃO GERADA/1/0")}));

    // The same range again adds nothing.
    EXPECT_EQ(l.InutilizaNFe(QStringLiteral("1"), 120, 122), QList<int> {});
    // Still the three of 120, 121 and 122: numbers already voided are neither duplicated nor
    // reported as refused.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '5'"), 3);

    // A range for series 3 leaves the other series' rows alone.
    EXPECT_TRUE(l.InutilizaNFe(QStringLiteral("3"), 121, 121).isEmpty());
    // Number 121 exists in series 1 and yet gets a new row in series 3, so a number counts as
    // present only within its own series. Code 30 is excluded because it is the series 1 row
    // voided earlier.
    EXPECT_EQ(valor("SELECT SERIE FROM NFE_MASTER WHERE NUMERO = 121 AND SITUACAO = '5' AND CODIGO <> 30").toString().trimmed(), QStringLiteral("3"));
}

TEST_F(ConsultaNFe, PainelDeInutilizacaoEDadosInvalidos)
{
    // Series 4 differs from the "1" of the listed rows, so the panel's series is seen to come from
    // the company and not from the selected NF-e.
    sql("UPDATE EMPRESA SET NFE_SERIE = 4 WHERE CODIGO = 1");
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);
    l.FormShow();
    // The year offered comes from the date passed in, not from the clock, which is why it can be
    // compared with a fixed 2026.
    const ConsNFeLogica::Inutilizacao p = l.painelInutilizacao(QDate(2026, 3, 10));
    EXPECT_EQ(p.ano, QStringLiteral("2026"));
    EXPECT_EQ(p.modelo, QStringLiteral("55"));
    EXPECT_EQ(p.serie, QStringLiteral("4"));
    // Both ends of the range start at the number of the selected row; the list opens on its
    // highest number, 12.
    EXPECT_EQ(p.inicial, QStringLiteral("12"));
    EXPECT_EQ(p.final, QStringLiteral("12"));
    EXPECT_EQ(p.justificativa, QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO"));
    // A number that is no number stops before anything is sent or written.
    ConsNFeLogica::Inutilizacao ruim = p;
    // Only this field of the otherwise valid panel is spoiled, so the message has to quote it.
    // Reading just the leading digits would have accepted 12.
    ruim.inicial = QStringLiteral("12a");
    dialogos.registros.clear();
    EXPECT_FALSE(l.inutilizar(ruim));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("'12a' não é um valor inteiro válido.")});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '5'"), 0);
}

TEST_F(ConsultaNFe, CloneTomaOProximoNumeroDaSerieComItens)
{
    nota(40, 1000, "1", "2", 1, "77.00", hoje, hoje);
    // The highest number of series 1 belongs to a cancelled NF-e and still counts, so the clone
    // gets 1043 and not 1001. The 5000 of series 2 must have no influence.
    nota(41, 1042, "1", "3", 1, "10.00", hoje, hoje);
    nota(42, 5000, "2", "2", 1, "10.00", hoje, hoje);
    // Fills columns that the copy treats differently: CNF has to be emptied for the new document,
    // while the OBSFISCO note has to survive.
    sql("UPDATE NFE_MASTER SET CNF = '12345678', XML_CANCELAMENTO = 'x', OBSFISCO = 'OBS' WHERE CODIGO = 40");
    sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, UNIDADE, QTD, PRECO, TOTAL, SITUACAO) VALUES (60, 40, 1, 1, 'UN', 2, 30, 60, '2')");
    // The second item uses product 3 so that the trigger further down can refuse this row alone.
    // The two items add up to 60 + 17 = 77, the master's total.
    sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, UNIDADE, QTD, PRECO, TOTAL, SITUACAO) VALUES (61, 40, 2, 3, 'UN', 1, 17, 17, '2')");
    ConsNFeLogica l(dados, dialogos, modulo());
    const int copia = l.ClonarNFe(40);
    ASSERT_GT(copia, 0);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, SITUACAO, CHAVE, XML, PROTOCOLO, CNF, TOTAL, ID_CLIENTE, OBSFISCO, DATA_EMISSAO "
                                                        "FROM NFE_MASTER WHERE CODIGO = ?"),
                                         {copia});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1043);
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("1"));
    // Columns 3 to 6 are the key, the XML, the protocol and the CNF. They belong to the source's
    // own transmission, so the open copy must hold null in all four.
    for (int i : {3, 4, 5, 6})
        EXPECT_TRUE(q.value(i).isNull()) << i;
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 77.0);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toString().trimmed(), QStringLiteral("OBS"));
    EXPECT_EQ(q.value(10).toDate(), QDate::currentDate());
    // The source's items have status 2; the copies start as open, like their master.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE FKNFE = ? AND SITUACAO = '1'", {copia}), 2);
    EXPECT_EQ(contar("SELECT SUM(TOTAL) FROM NFE_DETALHE WHERE FKNFE = ?", {copia}), 77);
    // The lock row knows the number: the next clone takes the one after.
    const int segunda = l.ClonarNFe(40);
    EXPECT_EQ(valor("SELECT NUMERO FROM NFE_MASTER WHERE CODIGO = ?", {segunda}).toInt(), 1044);
    // The numbering row moves along with the clones, holding the last number handed out for this
    // company and series.
    EXPECT_EQ(valor("SELECT ULTIMO FROM NFE_NUMERACAO WHERE FKEMPRESA = 1 AND SERIE = '1'").toInt(), 1044);

    // A failure while copying the items leaves no master behind and takes no number.
    sql("CREATE EXCEPTION E_TESTE_CLONE 'item recusado'");
    // Only product 3 is refused, so the master itself is acceptable and the failure comes while
    // the items are being copied, when there is already something to roll back.
    sql("CREATE TRIGGER T_TESTE_CLONE FOR NFE_DETALHE BEFORE INSERT AS BEGIN IF (NEW.ID_PRODUTO = 3) THEN EXCEPTION E_TESTE_CLONE; END");
    const qint64 antes = contar("SELECT COUNT(*) FROM NFE_MASTER");
    EXPECT_ANY_THROW(l.ClonarNFe(40));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_MASTER"), antes);
    // The number goes back together with the rows: had it stayed taken, the next clone would leave
    // a gap at 1045.
    EXPECT_EQ(valor("SELECT ULTIMO FROM NFE_NUMERACAO WHERE FKEMPRESA = 1 AND SERIE = '1'").toInt(), 1044);
}

TEST_F(ConsultaNFe, CartaDeCorrecaoNumeradaMesmoQuandoOEnvioFalha)
{
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);
    l.FormShow();
    l.setAtual(0);
    const int nfe = l.corrente()->codigo;
    // The send fails (the set-up refuses): the letter's number stays used.
    modulo().aoConfigurar = [](ComponentesNFe&) { throw Erro(QStringLiteral("Sem comunicação com a SEFAZ.")); };
    // The hook sits on the shared module, so the destructor removes it even if the test leaves
    // early. Otherwise later tests that use the module would fail with this error.
    struct Restaurar {
        TdmNFe& m;
        ~Restaurar() { m.aoConfigurar = nullptr; }
    } restaurar {modulo()};
    // Sending returns false, yet the letter must have been recorded with its number by then; the
    // second attempt therefore gets 2 and does not reuse 1.
    EXPECT_FALSE(l.enviarCarta(QStringLiteral("CORRIGE O ENDERECO DO DESTINATARIO")));
    EXPECT_FALSE(l.enviarCarta(QStringLiteral("CORRIGE O BAIRRO DO DESTINATARIO")));
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT SEQUENCIA, FK_EMPRESA, DATA, CORRECAO FROM NFE_CARTA WHERE FK_NFE = ? ORDER BY SEQUENCIA"), {nfe});
    QList<int> seq;
    while (q.next()) {
        seq << q.value(0).toInt();
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_EQ(q.value(2).toDate(), QDate::currentDate());
    }
    EXPECT_EQ(seq, (QList<int> {1, 2}));
    EXPECT_EQ(l.proximaSequenciaCarta(nfe), 3);
    // Another NF-e starts at 1.
    EXPECT_EQ(l.proximaSequenciaCarta(nfe + 1000), 1);
}

TEST_F(ConsultaNFe, WhatsAppPedeOCelularDeOnzeDigitos)
{
    QTemporaryDir pasta;
    // A real file is written in a folder that disappears with the test, so the attachment path
    // given to the queue exists while the message is queued.
    const QString pdf = pasta.filePath(QStringLiteral("danfe.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.close();
    ConsNFeLogica l(dados, dialogos, modulo());
    l.FormCreate(hoje);
    l.FormShow();
    // Hands over the prepared file in place of a generated DANFE, so the test depends on neither
    // the layout nor the printing code.
    l.pdfDaNota = [&](const LinhaConsNFe&) { return pdf; };
    l.setAtual(2); // NF-e 1 of MARIA DA SILVA
    ASSERT_EQ(l.corrente()->numero, 1);
    // The refused answers cover one digit too few, one too many, and eleven characters of which
    // one is a letter. Length alone is therefore not enough: all eleven must be digits.
    const struct {
        const char* resposta;
        bool enfileira;
    } casos[] = {{"1198765432", false}, {"119876543210", false}, {"1198765432a", false}, {"11987654321", true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.resposta);
        dialogos.registros.clear();
        // The scripted answer stands for what the user types when asked for the number.
        dialogos.respostas = {QString::fromLatin1(k.resposta)};
        const qint64 antes = contar("SELECT COUNT(*) FROM MENSAGEM_ZAP");
        EXPECT_EQ(l.whats(), k.enfileira);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MENSAGEM_ZAP"), antes + (k.enfileira ? 1 : 0));
        if (!k.enfileira) {
            EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Numero de Celular Inválido!")});
        }
    }
    // The number queued is the one typed (in the messaging program's form).
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT FONE, ANEXO, MENSAGEM, ORIGEM FROM MENSAGEM_ZAP"));
    ASSERT_TRUE(q.next());
    // The country code 55 goes in front of the eleven digits typed and "@c.us" is appended. Just
    // one answer was accepted, so the single row read here is that one.
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("5511987654321@c.us"));
    EXPECT_EQ(q.value(1).toString().trimmed(), pdf);
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("Conforme solicitado, segue DANFE da Nota Número:1"));
    EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("NFE"));
}

// The screen from the keyboard: it opens on "Transmitida" with the list of the month, F3 there
// refuses, Ctrl+Tab walks to "Aberta" where F3 opens the editor, F5 shows the voiding panel and
// Esc hides it; the search box narrows the list as typed.
TEST_F(ConsultaNFe, TelaPeloTeclado)
{
    TfrmConsNFe tela(dados, dialogos, modulo());
    QList<int> abertos;
    // Replaces the editor by a list of the codes asked for, so the test can tell both that it was
    // opened and for which NF-e.
    tela.abrirEditor = [&](int codigo) { abertos << codigo; };
    tela.resize(1024, 740);
    ASSERT_TRUE(exibir(&tela));
    // The list is waited for instead of read at once, so the test does not depend on its being
    // filled by the time the window shows.
    ASSERT_TRUE(esperarAte([&] { return tela.grade()->rowCount() == 3; }));
    EXPECT_EQ(tela.grade()->item(0, 0)->text(), QStringLiteral("12"));
    EXPECT_EQ(tela.grade()->item(0, 3)->text(), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(tela.rotuloTotal()->text(), QStringLiteral("TOTAL DE NF-E  |  3.100,99"));
    EXPECT_TRUE(tela.edtLoc()->hasFocus());
    EXPECT_FALSE(tela.botao(ConsNFeLogica::Acao::Alterar)->isVisible());
    EXPECT_TRUE(tela.botao(ConsNFeLogica::Acao::Cancelar)->isVisible());
    capturar(&tela, QStringLiteral("nfe-consulta-transmitidas"));

    dialogos.registros.clear();
    // The Alterar button is hidden on this tab, but its key still answers, with the refusal.
    // Hiding the button alone would not protect a transmitted NF-e.
    tecla(tela.edtLoc(), Qt::Key_F3);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não é possivel alterar NFe Transmitida!")});
    EXPECT_TRUE(abertos.isEmpty());

    // The arrow moves the grid's selection while the key goes to the search box. Row 1 is number
    // 10, so its two items must follow into the lower grid.
    tecla(tela.edtLoc(), Qt::Key_Down);
    EXPECT_EQ(tela.grade()->currentRow(), 1);
    EXPECT_EQ(tela.gradeItens()->rowCount(), 2);
    EXPECT_EQ(tela.gradeItens()->item(1, 5)->text(), QStringLiteral("33,333"));

    // "1" is the start of 1, 10 and 12, so all three rows stay. Only the "2" typed next, making
    // "12", narrows the list to one.
    digitar(tela.edtLoc(), QStringLiteral("1"));
    ASSERT_TRUE(esperarAte([&] { return tela.grade()->rowCount() == 3; }));
    digitar(tela.edtLoc(), QStringLiteral("2"));
    ASSERT_TRUE(esperarAte([&] { return tela.grade()->rowCount() == 1; }));
    tecla(tela.edtLoc(), Qt::Key_Backspace);
    tecla(tela.edtLoc(), Qt::Key_Backspace);
    ASSERT_TRUE(esperarAte([&] { return tela.grade()->rowCount() == 3; }));

    {
        // Ctrl+Tab is sent as an event straight to the search box, which has the focus, and must
        // be taken as a change of tab.
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::sendEvent(tela.edtLoc(), &k);
    }
    EXPECT_EQ(tela.abasSituacao()->currentIndex(), 1);
    ASSERT_TRUE(esperarAte([&] { return tela.grade()->rowCount() == 1; }));
    EXPECT_TRUE(tela.botao(ConsNFeLogica::Acao::Alterar)->isVisible());
    tecla(tela.edtLoc(), Qt::Key_F3);
    // The editor receives the row's code, 13, not the NF-e number 21 shown in the grid.
    EXPECT_EQ(abertos, QList<int> {13});

    tecla(tela.edtLoc(), Qt::Key_F5);
    ASSERT_TRUE(tela.utilitarios()->isVisible());
    // The panel is filled from the row selected now, on the open tab, and not from the one that
    // was current when the screen opened.
    EXPECT_EQ(tela.campoInutilizacao(QStringLiteral("inicial"))->text(), QStringLiteral("21"));
    EXPECT_TRUE(tela.campoInutilizacao(QStringLiteral("ano"))->isReadOnly());
    capturar(&tela, QStringLiteral("nfe-consulta-inutilizar"));
    // Esc is pressed inside the panel's own field here, and later from the search box with the
    // panel open; both must close the panel and leave the screen open.
    tecla(tela.campoInutilizacao(QStringLiteral("inicial")), Qt::Key_Escape);
    EXPECT_FALSE(tela.utilitarios()->isVisible());

    tecla(tela.edtLoc(), Qt::Key_F8);
    ASSERT_TRUE(tela.utilitarios()->isVisible());
    capturar(&tela, QStringLiteral("nfe-consulta-carta"));
    tecla(tela.textoCarta(), Qt::Key_Escape);
    EXPECT_FALSE(tela.utilitarios()->isVisible());

    // F12: the month-close page with the accountant's address and the ZIP of the period's month.
    sql("UPDATE EMPRESA SET EMAIL_CONTADOR = 'contador@contab.test' WHERE CODIGO = 1");
    // The accountant's address was written after the screen had opened, so the page has to fetch
    // it when F12 is pressed.
    tecla(tela.edtLoc(), Qt::Key_F12);
    ASSERT_TRUE(tela.utilitarios()->isVisible());
    EXPECT_EQ(tela.utilitarios()->currentIndex(), 2);
    EXPECT_EQ(tela.fechamento().emailContador, QStringLiteral("contador@contab.test"));
    // Only the end of the name is compared, the period's year and month as in 202612.zip, because
    // the folder in front of it may vary.
    EXPECT_TRUE(tela.fechamento().arquivo.endsWith(hoje.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".zip")));
    capturar(&tela, QStringLiteral("nfe-consulta-fechamento"));
    tecla(tela.edtLoc(), Qt::Key_Escape);
    EXPECT_FALSE(tela.utilitarios()->isVisible());

    // Enter from the period start to its end and on to "Filtrar Período".
    tecla(tela.edtLoc(), Qt::Key_F1);
    // F1 takes the user from the search box to the start of the period, from where Enter moves on
    // to its end.
    EXPECT_TRUE(tela.dataInicio()->hasFocus());
    tecla(tela.dataInicio(), Qt::Key_Return);
    EXPECT_TRUE(tela.dataFim()->hasFocus());
}

} // namespace
