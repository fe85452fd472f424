// The receivables list: the SQL of each search with every typed value bound (a table of cases),
// the list on a real database with two companies and bad input, the selection flags, edit and
// delete refusals, the reversal with its cash-book rows, the cash-register mode and the list
// report read back with pdftotext.
#include "finance/receber.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/cons_receber.h"
#include "finance/tests/ambiente_receber.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "finance/tests/titulos_teste.h"
#include "testsupport/juizes_pdf.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::BaixaReceberLogica;
using financeiro::ConsReceberLogica;
using financeiro::FiltroReceber;
using financeiro::ModoCaixa;
using financeiro::montarConsultaReceber;

// Same table form as for payables, with one difference: a number search here is an exact match
// with one bound value, so "12" finds receivable 12 alone.
TEST(ConsultaReceber, TextoDigitadoSempreVinculado)
{
    const auto filtro = [](auto... a) { return filtroBusca<FiltroReceber>(a...); };
    conferirBuscas<FiltroReceber>({
                                      {filtro(5, "SILVA", true), " AND PESSOA.RAZAO LIKE ?", {QStringLiteral("%SILVA%")}, " ORDER BY PESSOA.RAZAO ASC"},
                                      {filtro(5, "SILVA"), " AND PESSOA.RAZAO LIKE ?", {QStringLiteral("SILVA%")}, " ORDER BY PESSOA.RAZAO ASC"},
                                      {filtro(5, "D'AVILA"), " AND PESSOA.RAZAO LIKE ?", {QStringLiteral("D'AVILA%")}, ""},
                                      {filtro(7, "10,5"), " AND CR.VALOR >= CAST(? AS NUMERIC(18,4))", {QStringLiteral("10.5000")}, " ORDER BY CR.VALOR ASC"},
                                      {filtro(8, "3"), " AND CR.DESCONTO >= CAST(? AS NUMERIC(18,4))", {QStringLiteral("3.0000")}, " ORDER BY CR.DESCONTO ASC"},
                                      {filtro(9, "1,25"), " AND CR.JUROS >= CAST(? AS NUMERIC(18,4))", {QStringLiteral("1.2500")}, " ORDER BY CR.JUROS ASC"},
                                      {filtro(1, "12"), " AND cr.CODIGO = ?", {12}, " ORDER BY cr.CODIGO ASC"},
                                      {filtro(1, "12A"), " AND 1 = 0", {}, ""},
                                      {filtro(7, "DEZ"), " AND 1 = 0", {}, ""},
                                      {filtro(4, "NF 1"), " AND cr.DOC LIKE ?", {QStringLiteral("NF 1%")}, " ORDER BY cr.DOC ASC"},
                                      {filtro(3, "BOLETO"), " AND cr.HISTORICO LIKE ?", {QStringLiteral("BOLETO%")}, " ORDER BY cr.HISTORICO ASC"},
                                  },
                                  montarConsultaReceber);
}

// A name search starts from PESSOA and joins the receivables to it. Without text the query starts
// from CRECEBER, because beginning at the customers would drop receivables that have none.
TEST(ConsultaReceber, BuscaPorNomeLevaOsClientesNaFrente)
{
    FiltroReceber f;
    f.empresa = 1;
    f.idx = 5;
    f.texto = QStringLiteral("SILVA");
    EXPECT_TRUE(montarConsultaReceber(f).de.startsWith(QStringLiteral("FROM PESSOA LEFT JOIN CRECEBER CR")));
    f.texto.clear();
    EXPECT_TRUE(montarConsultaReceber(f).de.startsWith(QStringLiteral("FROM CRECEBER CR LEFT JOIN PESSOA"))) << "receivables without a customer stay listed";
}

// Adds the type of receivable to the supplier-style filter of customer, company, period and tab.
// Its value is bound last, so it must also stay last in the conditions.
TEST(ConsultaReceber, PeriodoAbasEOrdem)
{
    FiltroReceber f;
    f.empresa = 2;
    f.cliente = 20;
    f.idx = 6;
    f.ordem = QStringLiteral(" DESC");
    // The due-date column takes no text; this word must not reach the query.
    f.texto = QStringLiteral("ignorado");
    f.informarPeriodo = true;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.situacao = FiltroReceber::Atrasadas;
    f.tipo = FiltroReceber::Boleto;
    const auto r = montarConsultaReceber(f);
    // Conditions and bound values are matched by position. The status part carries no parameter,
    // so the type code follows directly after the end of the period.
    EXPECT_EQ(r.condicoes, QStringLiteral(" AND CR.FKCLIENTE = ? AND CR.FKEMPRESA = ? AND cr.DTVENCIMENTO >= ? AND cr.DTVENCIMENTO <= ? "
                                          "AND CR.DTVENCIMENTO < CURRENT_DATE AND NOT (CR.SITUACAO = 'T') AND CR.TIPO = ?"));
    EXPECT_EQ(r.parametros, (QVariantList {20, 2, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("B")}));
    // The receivable's code settles the order between equal due dates.
    EXPECT_EQ(r.ordem, QStringLiteral(" ORDER BY cr.DTVENCIMENTO DESC ,CR.CODIGO"));
    f.informarPeriodo = false;
    f.situacao = FiltroReceber::Recebidas;
    f.tipo = FiltroReceber::Cartao;
    const auto s = montarConsultaReceber(f);
    EXPECT_FALSE(s.condicoes.contains(QStringLiteral("DTVENCIMENTO >=")));
    EXPECT_TRUE(s.condicoes.contains(QStringLiteral(" AND CR.SITUACAO = 'T' AND CR.TIPO = ?")));
    // "R" is the stored code for cards, as "B" is for bank slips in the query above.
    EXPECT_EQ(s.parametros.last(), QVariant(QStringLiteral("R")));
}

// Fixture with three receivables of company 1 and one of company 2. Customer 20 owns 1 and 2,
// customer 21 owns 3.
class ConsReceber : public AmbienteReceber {
protected:
    void SetUp() override
    {
        AmbienteReceber::SetUp();
        liberarTela(*this, 5, "MnCR", 7);
        const QDate hoje = QDate::currentDate();
        // Company 1 has 100.00 + 250.00 + 10.50 = 360.50 outstanding. The due dates ascend with
        // the codes, so sorting by date and sorting by code give the same order.
        receber(1, "100.00", hoje.addDays(-5));
        receber(2, "250.00", hoje.addDays(10));
        receber(3, "10.50", hoje.addDays(20), 21);
        receber(4, "99.00", hoje, 20, 2); // another company's
        // The doubled apostrophe is SQL escaping; the stored name is JOSE D'AVILA DA SILVA.
        sql("UPDATE PESSOA SET RAZAO = 'JOSE D''AVILA DA SILVA' WHERE CODIGO = 20");
    }
    // A receipt taken through the settlement screen.
    int receberAgora(int codigo, const char* valor, ModoCaixa caixa = {})
    {
        // The default ModoCaixa is outside the cash register. Passing {true, n} records the
        // receipt under register session n, which decides later who may reverse it.
        BaixaReceberLogica b(dados, dialogos, caixa);
        EXPECT_TRUE(b.abrir(codigo));
        b.plano = 10;
        b.valorPago = din(valor);
        EXPECT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        // The receipt's code, the key of CRRECEBIMENTO that CAIXA.FKRECEBER refers to.
        return b.baixa();
    }
};

// One list object goes through all the searches, so the column and text of each step carry over to
// the next.
TEST_F(ConsReceber, BuscasDaEmpresaAtualSemErroDoBanco)
{
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    EXPECT_EQ(l.totalSaldo(), din("360.50"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("Localizar <<Número>>"));
    l.cliqueTitulo(5);
    // Lower case and an apostrophe in the typed text still find the stored name.
    l.setTexto(QStringLiteral("jose d'avila"));
    QList<int> doJose = codigos(l);
    std::sort(doJose.begin(), doJose.end()); // both of one name: their order is the database's
    EXPECT_EQ(doJose, (QList<int> {1, 2}));
    l.cliqueTitulo(7);
    l.setTexto(QStringLiteral("10,5"));
    // A lower limit, sorted by value: 10.50, 100.00, 250.00.
    EXPECT_EQ(codigos(l), (QList<int> {3, 1, 2})) << "10,50 and up, by value";
    l.setTexto(QStringLiteral("100"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    l.cliqueTitulo(1);
    l.setTexto(QStringLiteral("4"));
    EXPECT_TRUE(codigos(l).isEmpty()) << "another company's receivable";
    l.setTexto(QStringLiteral("X1"));
    EXPECT_TRUE(codigos(l).isEmpty());
    // Neither the searches that found rows nor "X1" raised a message.
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    // Back on the number column, digits are accepted and letters refused.
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    EXPECT_TRUE(l.aceitaCaractere(u'7'));
}

// Repeated clicks on the due-date title switch the direction, and a refused period leaves the
// filter as it was.
TEST_F(ConsReceber, VencimentoDuasVezesEPeriodoInvalido)
{
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.cliqueTitulo(6);
    // The first click made the due date the sort column, ascending; this second one turns it
    // round.
    l.cliqueTitulo(6);
    EXPECT_EQ(l.filtro.ordem, QStringLiteral(" DESC"));
    EXPECT_EQ(codigos(l), (QList<int> {3, 2, 1}));
    // The title of the sort column carries the mark while it sorts in descending order.
    EXPECT_EQ(l.titulos().at(6), QStringLiteral(">>Vencimento"));
    l.cliqueTitulo(6);
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    ASSERT_TRUE(l.filtrarPeriodo(QDate::currentDate(), QDate::currentDate().addDays(15), true));
    // Only receivable 2, due in ten days, lies within today and the next fifteen. Number 1 is five
    // days late and number 3 is due in twenty.
    EXPECT_EQ(codigos(l), (QList<int> {2}));
    EXPECT_FALSE(l.filtrarPeriodo(QDate(), QDate::currentDate(), true));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"));
    EXPECT_EQ(codigos(l), (QList<int> {2})) << "the list as it was";
    // Not only the rows but the start date in the filter survive the refusal.
    EXPECT_EQ(l.filtro.inicio, QDate::currentDate());
}

// Flags are written straight to CRECEBER and limited to the current company; receivable 4 of
// company 2 is the control.
TEST_F(ConsReceber, FlagsSoDaEmpresaAtual)
{
    sql("UPDATE CRECEBER SET VL_RESTANTE = 0, SITUACAO = 'T' WHERE CODIGO = 3");
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    ASSERT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    // Rows are addressed by position: row 2 holds receivable 3, whose balance is zero.
    EXPECT_FALSE(l.alternarFlag(2)) << "nothing left to receive";
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 3"), QStringLiteral("N"));
    EXPECT_TRUE(l.alternarFlag(0));
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("S"));
    // The code of the user who selected the row is stored with the flag and becomes NULL when the
    // flag is cleared.
    EXPECT_EQ(contar("SELECT FK_USUARIO FROM CRECEBER WHERE CODIGO = 1"), 7);
    EXPECT_TRUE(l.alternarFlag(0));
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("N"));
    EXPECT_TRUE(valor("SELECT FK_USUARIO FROM CRECEBER WHERE CODIGO = 1").isNull());
    l.marcarTodos(true);
    // Selecting all includes receivable 3, although it has nothing outstanding and alternarFlag
    // turned it down.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S' AND FKEMPRESA = 1"), 3);
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 4"), QStringLiteral("N"));
    sql("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO = 4");
    sql("UPDATE CRECEBER SET FKCLIENTE = 20 WHERE CODIGO = 4");
    // Clears the flags of this customer within company 1 and narrows the list to the customer's
    // receivables.
    l.escolherCliente(20);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FLAG = 'S' AND FKCLIENTE = 20 AND FKEMPRESA = 1"), 0);
    EXPECT_EQ(texto("SELECT FLAG FROM CRECEBER WHERE CODIGO = 4"), QStringLiteral("S"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
}

// Covers the reasons to refuse an edit or a deletion, then a deletion that succeeds, then the
// restrictions of the cash-register mode.
TEST_F(ConsReceber, AlterarEExcluirRecusados)
{
    sql("UPDATE CRECEBER SET SITUACAO = 'P' WHERE CODIGO = 2");
    // Receivable 2 now both comes from a sale and has a receipt. The message expected for it shows
    // that receipts are checked before the sale.
    sql("UPDATE CRECEBER SET FK_VENDA = 7 WHERE CODIGO IN (1, 2)");
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, VALOR_RECEBIDO) VALUES (50, 2, 10)");
    ConsReceberLogica l(dados, dialogos);
    int autorizacoes = 0;
    // Grants the request and counts it, so the test can tell how many deletions got as far as
    // asking.
    l.supervisor = [&] {
        ++autorizacoes;
        dados.vAutorizar = true;
        return true;
    };
    bool abriu = false;
    l.abrirCadastro = [&](financeiro::CadReceberLogica&) { abriu = true; };
    l.abrir();
    l.atual = 1;
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é permitido alterar contas baixadas Parcialmente ou Totalmente!"));
    EXPECT_FALSE(abriu);
    try {
        // A forbidden deletion throws Erro instead of returning false.
        l.excluir();
        ADD_FAILURE() << "a receivable with receipts was deleted";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possivel excluir conta baixada!"));
    }
    l.atual = 0;
    try {
        l.excluir();
        ADD_FAILURE() << "a sale's receivable was deleted";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Lançamento do Contas a Receber foi feito pela Venda!\r\nNão pode ser excluido por aqui!"));
    }
    // The supervisor is asked also of a supervisor; the deletion is committed at once.
    l.atual = 2;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.excluir());
    // Only the permitted deletion asked for a supervisor; the two refused ones stopped earlier.
    EXPECT_EQ(autorizacoes, 1);
    // A second connection sees the row gone only if the deletion has been committed.
    EXPECT_EQ(banco.outraConexao()->valor(QStringLiteral("SELECT COUNT(*) FROM CRECEBER WHERE CODIGO = 3")).toInt(), 0);
    // In cash-register mode nothing is deleted, edited or created.
    ConsReceberLogica caixa(dados, dialogos, ModoCaixa {true, 5});
    caixa.abrir();
    caixa.atual = 0;
    // In this mode excluir returns false without throwing, unlike the refusals above.
    EXPECT_FALSE(caixa.excluir());
    EXPECT_FALSE(caixa.podeNovo());
    EXPECT_FALSE(caixa.podeAlterar());
    EXPECT_FALSE(caixa.podeImprimir());
}

// Receipts of 100 and 50 leave 100 of the 250.00 of receivable 2 open. Taking them back in reverse
// order restores it step by step.
TEST_F(ConsReceber, EstornoLevaAsLinhasDoCaixa)
{
    const int r1 = receberAgora(2, "100");
    const int r2 = receberAgora(2, "50");
    // One cash-book row for each receipt, linked by the receipt's code.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER IN (?, ?)", {r1, r2}), 2);
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.atual = 1;
    ASSERT_EQ(l.corrente()->codigo, 2);
    EXPECT_TRUE(l.podeEstornar());
    EXPECT_EQ(l.recebimentos().size(), 2);
    // One Yes for each reversal.
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(l.estornar(r2));
    // The message says what left the cash book with the receipt: the account and the amount.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta CAIXA GERAL, a entrada de R$ 50,00."));
    EXPECT_EQ(situacao(2), QStringLiteral("P"));
    // Only the receipt of 100 is left: 250 - 100 = 150.
    EXPECT_EQ(restante(2), QStringLiteral("150.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {r2}), 0);
    // The row is selected again before the next reversal, since estornar works on the current
    // receivable.
    l.atual = 1;
    ASSERT_TRUE(l.estornar(r1));
    EXPECT_EQ(situacao(2), QStringLiteral("A"));
    EXPECT_EQ(restante(2), QStringLiteral("250.00"));
    // With the last receipt gone the receipt date is cleared, whereas the payables list keeps its
    // payment date after the same operation.
    EXPECT_TRUE(valor("SELECT DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = 2").isNull());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

// A receivable received in full is reversed too: exactly the cash-book rows of that receipt go
// (its card-fee row with it), and F11 says why when there is nothing left to take back.
TEST_F(ConsReceber, EstornoDeContaQuitadaLevaSoAsLinhasDaquelaBaixa)
{
    // A receipt of another receivable, whose cash-book rows must survive the reversal below.
    const int outro = receberAgora(3, "10.50");
    BaixaReceberLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    b.plano = 10;
    // The amount is not set here, so the one proposed by abrir applies: the whole balance, which
    // is why the status becomes "T".
    b.formaPagamento = 3; // the card with a 2.5 % fee
    dialogos.confirmacoes = {false};
    ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    const int quitado = b.baixa();
    ASSERT_EQ(situacao(1), QStringLiteral("T"));
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {quitado}), 2) << "the entry and the card fee";
    // Counted before the reversal, so that the check afterwards proves exactly two rows went, not
    // merely those linked to this receipt.
    const int antes = contar("SELECT COUNT(*) FROM CAIXA");
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 1);
    EXPECT_TRUE(l.podeEstornar()) << "received in full";
    // 0 means that no receipt is chosen. While there is one to reverse, the operator is told to
    // pick it; after the reversal the same call answers that none is left.
    EXPECT_FALSE(l.estornar(0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione na aba \"Desdobramentos de Parcelas\" o recebimento a estornar!"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.estornar(quitado));
    EXPECT_EQ(situacao(1), QStringLiteral("A"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), antes - 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {outro}), 1) << "another receipt's rows stay";
    l.atual = 0;
    // Status "A" again and no receipt, so the action is no longer offered.
    EXPECT_FALSE(l.podeEstornar());
    EXPECT_FALSE(l.estornar(0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A conta 1 não tem recebimento a estornar!"));
}

// F7 shows on every tab but "Recebidas" and needs no customer chosen: the selected receivables of
// the customer, or the current receivable alone.
TEST_F(ConsReceber, BoletoDaContaAtualOuDasSelecionadas)
{
    // Replaces the printing with a record of the codes passed in, one list per call, so the tests
    // see which receivables would be printed and in what order.
    ConsReceberLogica l(dados, dialogos);
    QList<QList<int>> impressos;
    l.imprimirBoletos = [&](const QList<int>& r) {
        impressos << r;
        // The number of slips printed, as the callback is expected to report it.
        return int(r.size());
    };
    l.abrir();
    // The tab of received receivables is the only one of the four that hides the command.
    const struct {
        int aba;
        bool mostra;
    } abas[] = {{FiltroReceber::Todos, true}, {FiltroReceber::AReceber, true}, {FiltroReceber::Atrasadas, true}, {FiltroReceber::Recebidas, false}};
    for (const auto& a : abas) {
        l.setSituacao(a.aba);
        EXPECT_EQ(l.mostraBoleto(), a.mostra) << a.aba;
    }
    l.setSituacao(FiltroReceber::Todos);
    l.atual = 1; // receivable 2, nothing selected, no customer chosen
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos.last(), QList<int> {2});
    // Selected rows of the current receivable's customer win, by due date.
    sql("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO IN (1, 2)");
    // The flags were changed directly in the table, so the list has to be loaded again.
    l.filtrar();
    // The selected rows belong to customer 20 and the current one to customer 21, so the selection
    // does not apply to it.
    l.atual = 2; // receivable 3, another customer: its own slip
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    EXPECT_EQ(impressos.last(), QList<int> {3});
    sql("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO IN (1, 2)");
    l.filtrar();
    l.atual = 1;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    // In order of due date: receivable 1 was due five days ago, receivable 2 is due in ten days.
    EXPECT_EQ(impressos.last(), (QList<int> {1, 2}));
    // A receivable received, nothing selected: refused, nothing printed.
    sql("UPDATE CRECEBER SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 3");
    l.filtrar();
    l.atual = 2;
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l.boleto());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Conta já baixada!"));
    // Still the three earlier calls: the refusal came before printing.
    EXPECT_EQ(impressos.size(), 3);
}

// Captures template name and data of each report, then prints the statement to PDF from the
// captured data.
TEST_F(ConsReceber, ReciboEExtratoDaConta)
{
    receberAgora(2, "100");
    const int ultimo = receberAgora(2, "50");
    ConsReceberLogica l(dados, dialogos);
    QStringList modelos;
    QList<relatorio::Dados> conjuntos;
    // Data sets are copied, because they are examined and printed after the calls have returned.
    l.mostrarRelatorio = [&](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis&) {
        modelos << m;
        conjuntos << d;
    };
    l.abrir();
    l.atual = 0;
    // Returns false without showing a report, so only the two successful calls appear in the
    // captured names.
    EXPECT_FALSE(l.extrato()) << "a receivable without receipts has no statement";
    l.atual = 1;
    // The receipt slip is for one receipt, given by its code; the statement covers all receipts of
    // the current receivable. Hence one row in the first data set and two in the second.
    ASSERT_TRUE(l.recibo(ultimo));
    ASSERT_TRUE(l.extrato());
    EXPECT_EQ(modelos, (QStringList {QStringLiteral("RelReciboBobina.fr3"), QStringLiteral("RelExtratoPagamento.fr3")}));
    // Asserted first, since the next line dereferences the pointer.
    ASSERT_NE(conjuntos[0].conjunto(QStringLiteral("frxDBRecibo")), nullptr);
    EXPECT_EQ(conjuntos[0].conjunto(QStringLiteral("frxDBRecibo"))->registros(), 1);
    EXPECT_EQ(conjuntos[0].conjunto(QStringLiteral("frxDBClientes"))->valor(0, QStringLiteral("RAZAO")).toString(),
              QStringLiteral("JOSE D'AVILA DA SILVA"));
    ASSERT_NE(conjuntos[1].conjunto(QStringLiteral("frxDBExtratoPagamento")), nullptr);
    EXPECT_EQ(conjuntos[1].conjunto(QStringLiteral("frxDBExtratoPagamento"))->registros(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("extrato.pdf"));
    relatorio::salvarPdf(relatorio::prepararRelatorio(modelos[1], conjuntos[1]), pdf);
    const QString lido = textoDoPdf(pdf).simplified();
    EXPECT_TRUE(lido.contains(QStringLiteral("EXTRATO DE PAGAMENTOS"))) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("100,00")) && lido.contains(QStringLiteral("50,00"))) << lido.toStdString();
}

// In cash-register mode a receipt can be reversed only from the session that took it. Session 12
// is refused the receipt of session 11 and may undo its own.
TEST_F(ConsReceber, CaixaRecusaEstornoDeOutraSessao)
{
    const int deOutra = receberAgora(2, "100", ModoCaixa {true, 11});
    const int daMinha = receberAgora(1, "30", ModoCaixa {true, 12});
    ConsReceberLogica l(dados, dialogos, ModoCaixa {true, 12});
    l.abrir();
    dialogos.confirmacoes = {true};
    l.atual = 1;
    EXPECT_FALSE(l.estornar(deOutra));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Recebimento não foi feita por este caixa!"));
    // The refused receipt is still in the table.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE CODIGO = ?", {deOutra}), 1);
    l.atual = 0;
    EXPECT_TRUE(l.estornar(daMinha));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE CODIGO = ?", {daMinha}), 0);
}

// Settlements that the list turns down by itself: a settled receivable, a batch without a
// customer, a batch with too few rows, and an empty list.
TEST_F(ConsReceber, BaixasRecusadasPelaLista)
{
    sql("UPDATE CRECEBER SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 1");
    ConsReceberLogica l(dados, dialogos);
    int abertas = 0;
    // Both screens raise the same counter, which must still be zero at the end.
    l.abrirBaixa = [&](BaixaReceberLogica&) { ++abertas; };
    l.abrirLote = [&](financeiro::BaixaReceberLoteLogica&) { ++abertas; };
    l.abrir();
    l.atual = 0;
    EXPECT_FALSE(l.podeBaixar());
    EXPECT_FALSE(l.baixar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Conta já baixada!"));
    // A batch is settled for one customer, who has to be chosen first.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o Cliente!"));
    l.escolherCliente(20);
    l.atual = 1;
    // Customer 20 has receivables 1 and 2, but 1 is already settled. One open receivable is not
    // enough for a batch.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"));
    l.cliqueTitulo(1);
    // No receivable has this number, so the list is empty and there is no current row to settle.
    l.setTexto(QStringLiteral("999"));
    EXPECT_FALSE(l.baixar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não existem contas a serem baixadas"));
    EXPECT_EQ(abertas, 0);
}

// Prints the list as filtered on screen and looks for its parameter line, both customers and an
// amount in the PDF text.
TEST_F(ConsReceber, RelatorioDaListaComParametro)
{
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.setSituacao(FiltroReceber::AReceber);
    const relatorio::Variaveis v = l.variaveisRelatorio();
    // No title was clicked, so the sort column named is the one the list opens with. The leading
    // space belongs to the value.
    EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral(" SITUAÇÃO:À Receber | ORDENADO: Número"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receber.pdf"));
    relatorio::salvarPdf(relatorio::prepararRelatorio(QStringLiteral("RelReceber.fr3"), l.dadosRelatorio(), v), pdf);
    const QString lido = textoDoPdf(pdf).simplified();
    // A failed check below then shows the full text that was read.
    SCOPED_TRACE(lido.toStdString());
    EXPECT_TRUE(lido.contains(QStringLiteral("SITUAÇÃO:À Receber | ORDENADO: Número")));
    EXPECT_TRUE(lido.contains(QStringLiteral("JOSE D'AVILA DA SILVA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("MARIA DE SOUZA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("250,00")));
    EXPECT_FALSE(lido.contains(QStringLiteral("99,00"))) << "another company's receivable";
}

} // namespace
} // namespace quorel::teste
