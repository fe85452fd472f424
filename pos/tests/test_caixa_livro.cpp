// The cash book on a real database: a month of mixed entries, balances per account and search,
// the bound search values, and every change and delete refusal.
#include "app/tests/ambiente.h"
#include "pos/cash/caixa_livro.h"
#include "pos/cash/lancamento_caixa.h"
#include "testsupport/texto_pdf.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::CaixaLivroLogica;
using pos::LancamentoCaixaLogica;

// Expected amounts are written with a point, while the screens under test take and show a comma.
// Invalid text is not checked for.
Currency din(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Sixteen entries around March 2026, chosen so that each total, search and refusal below has a
// known answer. Twelve belong to company 1 in March; entries 1 and 2 come before, 15 after, and 16
// is another company's. Changing an amount or adding an entry shifts the sums and codes written
// out in the tests, including the 17 expected for the next new entry.
class LivroCaixa : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, PESQUISA_POR_PARTE, OCULTAR_SALDO_ANTERIOR) VALUES (1, 'LOJA', 'LOJA CENTRO', 'S', 'N')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA) VALUES (2, 'OUTRA', 'OUTRA LOJA')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        // The user's rights hang on this chain: the screen name equals dados.aMenu, and the
        // permission row links screen 1 to user 7.
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnCaixa', 'Livro de Caixa', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (10, 'CAIXA GERAL', 'C', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (11, 'BANCO DO POVO', 'B', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (5, 'RECEITAS DIVERSAS', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (6, 'VENDAS', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (7, 'DESPESAS FIXAS', 'D')");
        // DC 'X' is neither credit nor debit, which the entry form test uses to show that such a
        // plan locks nothing.
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (8, 'TRANSFERENCIAS', 'X')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (1, 'DINHEIRO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (2, 'CARTAO', 'C')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'CREDITO LOJA', 'F')");
        // Entry 13 refers to payment 40, whose payable is 400; the refusal message must show 400.
        sql("INSERT INTO CPPAGAMENTO (CODIGO, FKPAGAR) VALUES (40, 400)");
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.aMenu = QStringLiteral("MnCaixa");

        // Before the period (March 2026): opening money on the general account and a bank fee.
        lanc(1, "2026-02-10", 10, 5, "ABRE", "SALDO INICIAL", "1000", "0");
        // With entry 1 this makes the opening balance: 1000 - 12.5 = 987.5.
        lanc(2, "2026-02-20", 11, 7, "", "TARIFA BANCARIA", "0", "12.5");
        // The cash session of point of sale account 3, written by the sale screen.
        lanc(3, "2026-03-02", 3, 6, "CX.3", "VENDA A VISTA", "200", "0", "VA", "FKVENDA = 900, BLOQUEADO = 'S'");
        // Carries the session-summary mark but neither a sale link nor a block, so it can be
        // changed and yet not deleted.
        lanc(4, "2026-03-02", 10, 6, "CX.3", "FECHAMENTO CAIXA 01", "180", "0", "VA", "RESUMO_CAIXA = 'S'");
        // Manual ones.
        lanc(5, "2026-03-05", 10, 7, "NF 77", "PAGTO ALUGUEL", "0", "850", "DD");
        lanc(6, "2026-03-06", 10, 5, "", "ALUGUEL SALA FUNDOS", "10.5", "0", "RD");
        // One cent below entry 6, so that a search for 10,5 has a near miss to leave out.
        lanc(7, "2026-03-07", 11, 5, "", "JUROS APLICACAO", "10.49", "0", "RD");
        lanc(8, "2026-03-08", 10, 7, "", "", "0", "3.2", "DD"); // no history
        // A transfer of 300 from the general cash to the bank: both sides carry number 9.
        lanc(9, "2026-03-10", 10, 8, "TRF.9", "TRANSF. P/ BANCO", "0", "300", "TR", "TRANSFERENCIA = 9, FK_CONTA1 = 11");
        lanc(10, "2026-03-10", 11, 8, "TRF.9", "TRANSF. DO CAIXA", "300", "0", "TR", "TRANSFERENCIA = 9, FK_CONTA1 = 10");
        // Other documents' entries.
        lanc(11, "2026-03-12", 10, 7, "CP", "COMPRA MERCADORIA", "0", "120", "CO", "FKCOMPRA = 55");
        lanc(12, "2026-03-13", 11, 5, "CR", "RECEBIMENTO CLIENTE", "75", "0", "RE", "FKRECEBER = 66");
        lanc(13, "2026-03-14", 11, 7, "CPG", "PAGTO FORNECEDOR", "0", "60", "PG", "FKPAGAR = 40");
        // Blocked but tied to no document, so on deletion it is the block that refuses it.
        lanc(14, "2026-03-15", 10, 5, "AUT", "TAXA AUTOMATICA", "5", "0", "AU", "BLOQUEADO = 'S'");
        // After the period, and another company in the period: neither counts.
        lanc(15, "2026-04-01", 10, 5, "", "ABRIL", "999", "0", "RD");
        // The INSERT writes company 1 for every entry; the extra clause then moves this one to
        // company 2.
        lanc(16, "2026-03-05", 10, 5, "", "PAGTO ALUGUEL OUTRA", "777", "0", "RD", "EMPRESA = 2");
    }

    void lanc(int codigo, const char* data, int conta, int plano, const char* doc, const char* hist, const char* ent,
              const char* sai, const char* tipo = "VA", const char* extra = nullptr)
    {
        // Every entry starts with payment method 1, no links and no marks. An empty history is
        // stored as null, not as empty text, because the history search is expected to skip such
        // entries.
        sql("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, FKCONTA, FKPLANO, FPG, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, "
            "FKVENDA, FKCOMPRA, FKRECEBER, FKPAGAR, TRANSFERENCIA, BLOQUEADO, RESUMO_CAIXA) "
            "VALUES (?, ?, 1, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 'N', 'N')",
            {codigo, QDate::fromString(QString::fromLatin1(data), Qt::ISODate), conta, plano, QString::fromLatin1(doc),
             QString::fromLatin1(hist).isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromLatin1(hist)),
             QString::fromLatin1(ent), QString::fromLatin1(sai), QString::fromLatin1(tipo)});
        // The clause is joined in as SQL text, so it must come from literals in the tests. It can
        // set a link as well as replace a value the INSERT fixed.
        if (extra)
            dados.Conexao.executar(QStringLiteral("UPDATE CAIXA SET %1 WHERE CODIGO = ?").arg(QString::fromLatin1(extra)), {codigo});
    }

    // The fixed date keeps the tests independent of today. FormShow is left to the caller, who may
    // first set callbacks.
    CaixaLivroLogica tela()
    {
        CaixaLivroLogica c(dados, dialogos);
        c.FormCreate(QDate(2026, 3, 31));
        return c;
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    static QList<int> codigos(const CaixaLivroLogica& c)
    {
        QList<int> r;
        for (const auto& l : c.linhas())
            r << l.codigo;
        return r;
    }
    // Moves the current row by index, so it has to be called again after a reload, when the entry
    // may sit elsewhere. If the code is not listed, the current row stays as it was.
    bool posicionar(CaixaLivroLogica& c, int codigo)
    {
        for (int i = 0; i < c.linhas().size(); ++i)
            if (c.linhas()[i].codigo == codigo) {
                c.atual = i;
                return true;
            }
        return false;
    }
};

// Checks the first list and its totals for the whole company, then per account, then under a
// search. The same sums must hold at each level: the three accounts' entries, 195.5 + 385.49 +
// 200, give the 780.99 of the company.
TEST_F(LivroCaixa, PrimeiraListaDoMesComSaldosPorContaEPesquisa)
{
    CaixaLivroLogica c = tela();
    // The period comes from the date given to FormCreate, from the first to the last day of its
    // month.
    EXPECT_EQ(c.maskInicio, QStringLiteral("01/03/2026"));
    EXPECT_EQ(c.maskFim, QStringLiteral("31/03/2026"));
    EXPECT_TRUE(c.direitos().incluir && c.direitos().editar && c.direitos().excluir);
    c.FormShow();
    // Newest code first, only the company's March.
    EXPECT_EQ(codigos(c), (QList<int> {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(c.titulos().first(), QStringLiteral(">>Código"));
    EXPECT_EQ(c.vOrdem(), QStringLiteral(" DESC"));
    EXPECT_EQ(c.saldoAnterior(), din("987.5"));
    EXPECT_EQ(c.entradas(), din("780.99")); // 200+180+10.5+10.49+300+75+5
    EXPECT_EQ(c.saidas(), din("1333.2")); // 850+3.2+300+120+60
    // Opening balance plus entries less exits: 987.5 + 780.99 - 1333.2 = 435.29.
    EXPECT_EQ(c.saldo(), din("435.29"));

    // The transfer of 300 shows here on both sides: an exit within the 1273.2 of account 10 and an
    // entry within the 385.49 of account 11. Account 3 has the sale alone and nothing before
    // March.
    struct Caso {
        int conta;
        const char *anterior, *entradas, *saidas;
    } casos[] = {
        {10, "1000", "195.5", "1273.2"},
        {11, "-12.5", "385.49", "60"},
        {3, "0", "200", "0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.conta);
        c.conta = k.conta;
        ASSERT_TRUE(c.localiza());
        EXPECT_EQ(c.saldoAnterior(), din(k.anterior));
        EXPECT_EQ(c.entradas(), din(k.entradas));
        EXPECT_EQ(c.saidas(), din(k.saidas));
    }
    // The title follows the chosen account at once; localiza is not called again after the change.
    c.conta = 11;
    EXPECT_EQ(c.titulo(), QStringLiteral("BANCO DO POVO"));

    // A search by history gives the balance of the matching entries only (before and within).
    c.conta = 0;
    // The click comes before the search text because it clears that text.
    c.DBGrid1TitleClick(CaixaLivroLogica::Historico);
    c.edtLoc = QStringLiteral("aluguel");
    ASSERT_TRUE(c.localiza());
    // "ALUGUEL SALA FUNDOS" sorts before "PAGTO ALUGUEL". The lower-case search still matches, and
    // entry 16 has the word but belongs to company 2.
    EXPECT_EQ(codigos(c), (QList<int> {6, 5})); // ordered by history, ascending
    EXPECT_EQ(c.entradas(), din("10.5"));
    EXPECT_EQ(c.saidas(), din("850"));
    // Neither February entry mentions the word, so the opening balance under this search is zero.
    EXPECT_EQ(c.saldoAnterior(), Currency());
    EXPECT_EQ(c.parametro(), QStringLiteral("PERÍODO DE 01/03/2026 ATÉ 31/03/2026  | FILTRO:aluguel | ORDENADO: Histórico"));
}

// Runs one search after another on the same screen, each on its own column. Amount columns list
// values from the typed one upwards: exit 300 finds 300 and 850. The issue-date column ignores the
// text and lists the whole period. Text with quotes or SQL in it has to match nothing, as plain
// text would.
TEST_F(LivroCaixa, PesquisaPorColunaComValoresVinculados)
{
    CaixaLivroLogica c = tela();
    c.FormShow();
    struct Caso {
        int coluna;
        const char* texto;
        // Codes among the twelve of the period; entry 1 is missing from the search for "1" because
        // it is dated February.
        QList<int> esperado; // sorted
    } casos[] = {
        {CaixaLivroLogica::Codigo, "1", {10, 11, 12, 13, 14}},
        {CaixaLivroLogica::Documento, "TRF", {9, 10}},
        {CaixaLivroLogica::Historico, "ALUG", {5, 6}}, // anywhere in the text
        {CaixaLivroLogica::Historico, "", {3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}}, // only those with a history
        {CaixaLivroLogica::Plano, "DESPESAS", {5, 8, 11, 13}},
        {CaixaLivroLogica::Contas, "BANCO", {7, 10, 12, 13}},
        {CaixaLivroLogica::Entrada, "10,5", {3, 4, 6, 10, 12}}, // binds 10.50: 10.49 is out
        {CaixaLivroLogica::Saida, "300", {5, 9}},
        {CaixaLivroLogica::Entrada, "ABC", {}}, // letters: nothing, no error
        {CaixaLivroLogica::Historico, "O'BRIEN", {}}, // a quote is only text
        {CaixaLivroLogica::Documento, "%' OR 1=1 --", {}},
        {CaixaLivroLogica::Emissao, "QUALQUER", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.texto) + " / " + std::to_string(k.coluna));
        c.DBGrid1TitleClick(k.coluna);
        EXPECT_TRUE(c.edtLoc.isEmpty()); // the title click clears the search
        c.edtLoc = QString::fromLatin1(k.texto);
        // True even when nothing is found: an empty list is a valid result.
        ASSERT_TRUE(c.localiza());
        QList<int> r = codigos(c);
        // Each column orders the list its own way, so the codes are sorted before comparing.
        std::sort(r.begin(), r.end());
        EXPECT_EQ(r, k.esperado);
    }
    // Covers the whole loop: not even letters typed on an amount column may raise a message.
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();

    // Without searching anywhere in the text, only histories that start with it.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
    c.DBGrid1TitleClick(CaixaLivroLogica::Historico);
    c.edtLoc = QStringLiteral("ALUG");
    ASSERT_TRUE(c.localiza());
    // Entry 5 drops out because its history has the word in second place. The setting was changed
    // with the screen already open, so the search must take the new value.
    EXPECT_EQ(codigos(c), (QList<int> {6}));
}

// Covers what must survive a reload: the chosen order, the old list when a date is invalid, and
// the current entry when new rows arrive.
TEST_F(LivroCaixa, OrdemPeloTituloEDataInvalidaMantemALista)
{
    CaixaLivroLogica c = tela();
    c.FormShow();
    // The first click on another column sorts it ascending; a second click on the same one turns
    // the order round.
    c.DBGrid1TitleClick(CaixaLivroLogica::Saida);
    EXPECT_EQ(c.vOrdem(), QStringLiteral(" ASC"));
    EXPECT_EQ(c.legendaPesquisa(), QStringLiteral("Localizar <<Saída>>"));
    EXPECT_EQ(c.linhas().last().codigo, 5); // the largest exit last
    c.DBGrid1TitleClick(CaixaLivroLogica::Saida);
    EXPECT_EQ(c.vOrdem(), QStringLiteral(" DESC"));
    EXPECT_EQ(c.linhas().first().codigo, 5);

    // Kept to show that a refused search leaves the rows on screen untouched. 31 February has the
    // right shape but is no date, so localiza must stop before reloading.
    const auto antes = codigos(c);
    c.maskInicio = QStringLiteral("31/02/2026");
    EXPECT_FALSE(c.localiza());
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("'31/02/2026' não é uma data válida"));
    EXPECT_EQ(codigos(c), antes);

    // Refresh keeps the current entry.
    c.maskInicio = QStringLiteral("01/03/2026");
    ASSERT_TRUE(posicionar(c, 12));
    // An exit of 999 goes above the 850 of entry 5 in the descending order, so the rows below it
    // move down. Entry 12 can stay current only if the refresh finds it again by code and not by
    // position.
    lanc(17, "2026-03-20", 10, 7, "", "NOVA DESPESA", "0", "999");
    ASSERT_TRUE(c.btnAtualizarClick());
    // Stops here on a null pointer, since the next line reads through it.
    ASSERT_NE(c.corrente(), nullptr);
    EXPECT_EQ(c.corrente()->codigo, 12);
    EXPECT_EQ(c.linhas().first().codigo, 17);
}

// Walks the refusals in the order the screen applies them, then the one path that opens the form.
// Entry 3 has three reasons to be refused, and the test removes them one by one to show which
// comes next: the block, the sale link, the point-of-sale account.
TEST_F(LivroCaixa, RecusasDeAlteracaoNaOrdem)
{
    CaixaLivroLogica c = tela();
    int abertos = 0, supervisores = 0;
    bool libera = false;
    c.abrirLancamento = [&](int) { ++abertos; };
    // Captures libera by reference, so the same callback refuses first and agrees once the test
    // sets it to true.
    c.supervisor = [&] { ++supervisores; return libera; };
    c.FormShow();
    struct Caso {
        int codigo;
        QString mensagem;
    } casos[] = {
        {3, QStringLiteral("Não é possivel alterar lançamento automático!")}, // blocked and from a sale: blocked first
        {9, QStringLiteral("Não é possivel alterar Transferência!")},
        {10, QStringLiteral("Não é possivel alterar Transferência!")},
        {11, QStringLiteral("Lançamento gerado pela COMPRA Nº55\rNão pode ser alterado por esta tela!\rÉ necessário alterar a Compra!")},
        {12, QStringLiteral("Lançamento gerado pelo CONTAS RECEBER Nº66\rNão pode ser alterado por esta tela!\rÉ necessário alterar o Recebimento!")},
        {13, QStringLiteral("Lançamento gerado pelo CONTAS PAGAR Nº400\rNão pode ser alterado por esta tela!\rÉ necessário alterar o Pagamento!")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        // Without this the messages of earlier cases would pile up and the comparison with a
        // single message would fail.
        dialogos.registros.clear();
        ASSERT_TRUE(posicionar(c, k.codigo));
        EXPECT_FALSE(c.btnAlterarClick());
        EXPECT_EQ(dialogos.mensagens(), QStringList {k.mensagem});
    }
    sql("UPDATE CAIXA SET BLOQUEADO = 'N' WHERE CODIGO = 3");
    // The change was made directly in the database, so the list is reloaded before the entry is
    // picked again.
    ASSERT_TRUE(c.localiza());
    ASSERT_TRUE(posicionar(c, 3));
    dialogos.registros.clear();
    EXPECT_FALSE(c.btnAlterarClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Lançamento gerado pela VENDA Nº900\rNão pode ser alterado por esta tela!\rÉ necessário alterar a Venda!")});
    sql("UPDATE CAIXA SET FKVENDA = 0 WHERE CODIGO = 3");
    ASSERT_TRUE(c.localiza());
    ASSERT_TRUE(posicionar(c, 3));
    dialogos.registros.clear();
    EXPECT_FALSE(c.btnAlterarClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Conta é SubCaixa!\rNão é permitido inserir dados manualmente nesta conta!")});
    EXPECT_EQ(abertos, 0);
    // Every refusal so far came before the supervisor was asked and before the form opened.
    EXPECT_EQ(supervisores, 0);

    // The session's closing row may be changed, with a supervisor; refused, nothing opens.
    ASSERT_TRUE(posicionar(c, 4));
    EXPECT_FALSE(c.btnAlterarClick());
    // The count goes to 1 on the refused try, to 2 on the accepted one, and stays at 2 once the
    // user is a supervisor, while the form opens twice.
    EXPECT_EQ(supervisores, 1);
    EXPECT_EQ(abertos, 0);
    libera = true;
    EXPECT_TRUE(c.btnAlterarClick());
    EXPECT_EQ(abertos, 1);
    dados.eSupervisor = true; // a supervisor is not asked
    EXPECT_TRUE(c.btnAlterarClick());
    EXPECT_EQ(supervisores, 2);

    // An empty list.
    c.edtLoc = QStringLiteral("NADA ASSIM");
    // The click empties the search, which is why the text is set again after it.
    c.DBGrid1TitleClick(CaixaLivroLogica::Documento);
    c.edtLoc = QStringLiteral("NADA ASSIM");
    ASSERT_TRUE(c.localiza());
    dialogos.registros.clear();
    EXPECT_FALSE(c.btnAlterarClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não exite lançamento para ser alterado!")});
}

// Deletion has its own rules, messages and order of checks, separate from those for changes. The
// supervisor agrees at first, so each refusal comes from the entry itself, and the count of rows
// shows that nothing was deleted along the way.
TEST_F(LivroCaixa, RecusasDeExclusaoETransferenciaInteira)
{
    CaixaLivroLogica c = tela();
    c.supervisor = [] { return true; };
    c.FormShow();
    sql("UPDATE CAIXA SET BLOQUEADO = 'N' WHERE CODIGO = 3"); // the sale link refuses first
    ASSERT_TRUE(c.localiza());
    // Entry 4, which a supervisor may change, is refused here outright. The messages for
    // receivables and payables carry no document number, unlike those for changes.
    struct Caso {
        int codigo;
        QString mensagem;
    } casos[] = {
        {11, QStringLiteral("Lançamento gerado pela COMPRA Nº55\rNão pode ser excluida por esta tela!\rÉ necessário Cancelar a Compra!")},
        {3, QStringLiteral("Lançamento gerado pela VENDA Nº900\rNão pode ser excluida por esta tela!\rÉ necessário Cancelar a Venda!")},
        {12, QStringLiteral("Lançamento gerado pelo CONTAS RECEBER,\r\nNão pode ser excluida por esta tela!\rÉ necessário Cancelar o Recebimento!")},
        {13, QStringLiteral("Lançamento gerado pelo CONTAS PAGAR \r\nNão pode ser excluida por esta tela!\rÉ necessário Cancelar o Pagamento!")},
        {4, QStringLiteral("Resumo caixa não pode ser apagado!")},
        {14, QStringLiteral("Não é possivel excluir lançamento automático!")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        dialogos.registros.clear();
        ASSERT_TRUE(posicionar(c, k.codigo));
        EXPECT_FALSE(c.btnExcluirClick());
        EXPECT_EQ(dialogos.mensagens(), QStringList {k.mensagem});
    }
    sql("UPDATE CAIXA SET FKVENDA = 0 WHERE CODIGO = 3");
    ASSERT_TRUE(c.localiza());
    ASSERT_TRUE(posicionar(c, 3));
    dialogos.registros.clear();
    EXPECT_FALSE(c.btnExcluirClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Conta é SubCaixa!\rNão é permitido excluir dados manualmente nesta conta!")});
    // Counts the whole table, including the entries outside the period and the other company's.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 16);

    // Answering "Não" keeps the entry; "Sim" on one side of the transfer takes both.
    ASSERT_TRUE(posicionar(c, 10));
    dialogos.registros.clear();
    // No answer has been scripted, and the question then counts as answered "Não".
    EXPECT_FALSE(c.btnExcluirClick());
    EXPECT_EQ(dialogos.registros.value(0).texto, QStringLiteral("Deseja realmente excluir conta?"));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(c.btnExcluirClick());
    // The current row is the bank side alone; the other side goes with it through the shared
    // transfer number, leaving 16 - 2 = 14 entries.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE TRANSFERENCIA = 9").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 14);
    EXPECT_FALSE(c.linhas().isEmpty());
    // The list was reloaded after the deletion: 780.99 less the 300 the transfer brought into the
    // bank.
    EXPECT_EQ(c.entradas(), din("480.99"));

    // A supervisor refused: nothing asked, nothing deleted.
    c.supervisor = [] { return false; };
    ASSERT_TRUE(posicionar(c, 6));
    dialogos.registros.clear();
    // A "Sim" stands ready, so the empty record proves that the question was not reached.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(c.btnExcluirClick());
    EXPECT_TRUE(dialogos.registros.isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE CODIGO = 6").toInt(), 1);
}

// Takes away the rights to add and delete and leaves the one to edit. The rows are changed before
// tela(), because the rights are already loaded when FormCreate returns, as the first test shows.
TEST_F(LivroCaixa, BotoesPelasPermissoesESaldoAnteriorOculto)
{
    sql("UPDATE PEMISSOES SET INCLUIR = 'N', EXCLUIR = 'N'");
    sql("UPDATE EMPRESA SET OCULTAR_SALDO_ANTERIOR = 'S' WHERE CODIGO = 1");
    CaixaLivroLogica c = tela();
    int abertos = 0;
    c.abrirLancamento = [&](int) { ++abertos; };
    c.FormShow();
    EXPECT_TRUE(c.ocultarSaldoAnterior());
    EXPECT_FALSE(c.btnNovoClick());
    ASSERT_TRUE(posicionar(c, 6));
    // Even with "Sim" prepared the deletion must fail, so it is the missing right that stops it.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(c.btnExcluirClick());
    EXPECT_EQ(abertos, 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA WHERE CODIGO = 6").toInt(), 1);
}

TEST_F(LivroCaixa, ResumoPorTipoDeFormaDoPeriodoDaEmpresa)
{
    // Two bank entries become card payments: 10.49 + 75 = 85.49. The remaining entries, 780.99 -
    // 85.49 = 695.5, stay cash, as do all exits.
    sql("UPDATE CAIXA SET FPG = 2 WHERE CODIGO IN (7, 12)");
    CaixaLivroLogica c = tela();
    c.conta = 11; // ignored by the summary
    // Works without FormShow or localiza, from the company and the period that FormCreate set.
    const auto r = c.resumoPorTipo();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].nome, QStringLiteral("CARTÃO DE CRÉDITO"));
    EXPECT_EQ(r[0].entrada, din("85.49"));
    EXPECT_EQ(r[1].nome, QStringLiteral("DINHEIRO"));
    EXPECT_EQ(r[1].entrada, din("695.5"));
    EXPECT_EQ(r[1].saida, din("1333.2"));
    // An unknown type letter gives an empty name.
    EXPECT_EQ(CaixaLivroLogica::nomeTipo(QStringLiteral("Z")), QString());
}

// Prints the report for one account and reads the text back from the PDF, so it covers the data
// sets, the variables and the template together. The summary by payment type still covers the
// company, and entry 7 is turned into a card payment so that it has a card line.
TEST_F(LivroCaixa, RelatorioComQuatroConjuntosEVariaveis)
{
    sql("UPDATE CAIXA SET FPG = 2 WHERE CODIGO = 7");
    CaixaLivroLogica c = tela();
    c.FormShow();
    c.conta = 11;
    ASSERT_TRUE(c.localiza());
    // Taken after localiza, so that the data carries the rows and totals of account 11.
    const auto d = c.dadosRelatorio();
    for (const char* nome : {"frxDBCaixa", "frxDBSaldo", "frxDBResumo", "frxDBEmpresa"})
        EXPECT_NE(d.conjunto(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(c.variavel(QStringLiteral("TITULO")).value_or(QString()), QStringLiteral("BANCO DO POVO"));
    EXPECT_EQ(c.variavel(QStringLiteral("SALDO")).value_or(QString()), QStringLiteral("312,99")); // -12,50 + 385,49 - 60
    // The report asks for each variable by name through this function, which hands the question to
    // the screen.
    const QString texto = textoDoPdf(relatorio::prepararRelatorio(QStringLiteral("RelCaixa.fr3"), d,
                                                                  [&](const QString& n) { return c.variavel(n); }));
    SCOPED_TRACE(texto.toStdString());
    // Runs of spaces and line breaks become one space, so the checks do not depend on the PDF's
    // layout. This is also why the period text has one space before the bar here and two in
    // parametro().
    const QString simples = texto.simplified();
    EXPECT_TRUE(simples.contains(QStringLiteral("MOVIMENTO DE CAIXA - BANCO DO POVO")));
    EXPECT_TRUE(simples.contains(QStringLiteral("PERÍODO DE 01/03/2026 ATÉ 31/03/2026 | ORDENADO: Código")));
    EXPECT_TRUE(simples.contains(QStringLiteral("SALDO ANTERIOR: -12,50")));
    EXPECT_TRUE(simples.contains(QStringLiteral("JUROS APLICACAO")));
    EXPECT_TRUE(simples.contains(QStringLiteral("TRANSF. DO CAIXA")));
    EXPECT_FALSE(simples.contains(QStringLiteral("PAGTO ALUGUEL"))); // another account
    EXPECT_TRUE(simples.contains(QStringLiteral("CARTÃO DE CRÉDITO")));
    EXPECT_TRUE(simples.contains(QStringLiteral("SALDO | 312,99")));
    EXPECT_TRUE(simples.contains(QStringLiteral("385,49")));
}

// --- the entry form -------------------------------------------------------------------------

TEST_F(LivroCaixa, LancamentoManualTravaPeloPlanoEExigeOsCampos)
{
    LancamentoCaixaLogica f(dados, dialogos);
    f.novo(QDate(2026, 3, 20));
    EXPECT_EQ(f.emissao, QStringLiteral("20/03/2026"));
    EXPECT_EQ(f.empresa(), QStringLiteral("LOJA CENTRO"));
    // Point-of-sale accounts and store credit are not offered.
    for (const auto& o : f.contas())
        EXPECT_NE(o.codigo, 3);
    for (const auto& o : f.formas())
        EXPECT_NE(o.codigo, 3);

    f.entrada = QStringLiteral("50,00");
    f.saida = QStringLiteral("20,00");
    f.fkplano = 5; // credit
    // Leaving the plan field clears and locks the side that does not fit: a credit plan takes the
    // exit, a debit plan the entry.
    f.planoSaiu();
    EXPECT_EQ(f.saida, QStringLiteral("0,00"));
    EXPECT_TRUE(f.saidaSomenteLeitura);
    EXPECT_FALSE(f.entradaSomenteLeitura);
    f.fkplano = 7; // debit
    f.saida = QStringLiteral("20,00");
    f.planoSaiu();
    EXPECT_EQ(f.entrada, QStringLiteral("0,00"));
    EXPECT_TRUE(f.entradaSomenteLeitura);
    f.fkplano = 8; // neither: nothing changes
    f.entrada = QStringLiteral("1,00");
    f.planoSaiu();
    EXPECT_EQ(f.entrada, QStringLiteral("1,00"));
    // Still locked from the debit plan chosen before, since plan 8 neither locks nor unlocks.
    EXPECT_TRUE(f.entradaSomenteLeitura);

    // Each case leaves one field empty and expects its message and the focus on that field.
    struct Caso {
        int plano, conta, forma;
        QString mensagem;
        LancamentoCaixaLogica::Campo foco;
    } casos[] = {
        {0, 10, 1, QStringLiteral("Selecione Plano de contas!"), LancamentoCaixaLogica::Campo::Plano},
        {7, 0, 1, QStringLiteral("Selecione a Conta!"), LancamentoCaixaLogica::Campo::Conta},
        {7, 10, 0, QStringLiteral("Selecione a Forma de Pagamento!"), LancamentoCaixaLogica::Campo::Forma},
    };
    for (const Caso& k : casos) {
        dialogos.registros.clear();
        f.fkplano = k.plano;
        f.fkconta = k.conta;
        f.fpg = k.forma;
        EXPECT_FALSE(f.btnGravarClick());
        EXPECT_EQ(dialogos.mensagens(), QStringList {k.mensagem});
        EXPECT_EQ(f.foco, k.foco);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 16);

    // A debit item with something left on "Entrada" stores the expense only.
    f.fkplano = 7;
    f.fkconta = 10;
    f.fpg = 1;
    f.historico = QStringLiteral("conta de luz");
    f.entrada = QStringLiteral("1,00");
    // One decimal is enough; when the entry is opened again it reads "89,90".
    f.saida = QStringLiteral("89,9");
    dialogos.registros.clear();
    ASSERT_TRUE(f.btnGravarClick()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(f.codigo, 17); // from the numerator, after the highest
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT TIPO_MOVIMENTO, HISTORICO, ENTRADA, SAIDA, EMISSAO, DT_CADASTRO, EMPRESA, ID_USUARIO, BLOQUEADO FROM CAIXA WHERE CODIGO = 17"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("DD"));
    // Typed in lower case and stored in capitals.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("CONTA DE LUZ"));
    EXPECT_EQ(q.value(2).toDouble(), 0.0);
    EXPECT_EQ(q.value(3).toDouble(), 89.9);
    EXPECT_EQ(q.value(4).toDate(), QDate(2026, 3, 20));
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toInt(), 7);
    // Ends the open query before another form writes to the same row.
    q.finish();

    // Edited into an income; then a row with both sides 0 is an expense ("DD").
    LancamentoCaixaLogica g(dados, dialogos);
    ASSERT_TRUE(g.abrir(17));
    EXPECT_EQ(g.saida, QStringLiteral("89,90"));
    EXPECT_TRUE(g.entradaSomenteLeitura); // a debit item: only "Saida" is typed
    EXPECT_FALSE(g.saidaSomenteLeitura);
    g.fkplano = 5;
    // The credit plan clears the 89,90 on the exit side, so the entry typed next is the only
    // amount and the type becomes "RD".
    g.planoSaiu();
    g.entrada = QStringLiteral("12,34");
    ASSERT_TRUE(g.btnGravarClick());
    EXPECT_EQ(valor("SELECT TIPO_MOVIMENTO FROM CAIXA WHERE CODIGO = 17").toString(), QStringLiteral("RD"));
    g.entrada = QStringLiteral("0");
    ASSERT_TRUE(g.btnGravarClick());
    EXPECT_EQ(valor("SELECT TIPO_MOVIMENTO FROM CAIXA WHERE CODIGO = 17").toString(), QStringLiteral("DD"));
    // Saving an opened entry updates it in place: after three saves there is still one row more
    // than the sixteen.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 17);

    // Bad input is a message, never a database error.
    g.entrada = QStringLiteral("1O,00");
    dialogos.registros.clear();
    EXPECT_FALSE(g.btnGravarClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("'1O,00' não é um valor válido")});
    // Valid again, so that the date is the one thing left to refuse.
    g.entrada = QStringLiteral("0");
    g.emissao = QStringLiteral("32/13/2026");
    EXPECT_FALSE(g.btnGravarClick());
    EXPECT_EQ(g.foco, LancamentoCaixaLogica::Campo::Emissao);

    // Answering "Não" keeps the form open.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(g.sair());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem Certeza de que deseja sair do cadastro de caixa?"));
}

// The callback plays the entry form inside the list's button, as the real window would, and the
// list must show the result once it returns.
TEST_F(LivroCaixa, NovoPelaListaAtualizaOsTotais)
{
    CaixaLivroLogica c = tela();
    c.FormShow();
    c.abrirLancamento = [&](int codigo) {
        // Code 0 asks for a new entry. A failed assertion here leaves the lambda alone, not the
        // test.
        ASSERT_EQ(codigo, 0);
        LancamentoCaixaLogica f(dados, dialogos);
        // A date within March, otherwise the new entry would not reach the totals of the period.
        f.novo(QDate(2026, 3, 25));
        f.fkplano = 5;
        f.fkconta = 11;
        f.fpg = 1;
        f.entrada = QStringLiteral("100");
        ASSERT_TRUE(f.btnGravarClick());
    };
    const Currency antes = c.entradas();
    EXPECT_TRUE(c.btnNovoClick());
    EXPECT_EQ(c.entradas(), antes + din("100"));
    // The list opened by descending code, so the newest entry comes first.
    EXPECT_EQ(c.linhas().first().codigo, 17);
}

} // namespace
} // namespace quorel::teste
