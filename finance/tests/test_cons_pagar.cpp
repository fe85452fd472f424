// The payables list: the SQL of each search with every typed value bound (a table of cases), the
// list on a real database with two companies and bad input, the status tabs, the selection flags
// in the current company, edit, settle and delete refusals, the reversal with its cash-book row,
// and the list report read back with pdftotext.
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/cad_pagar.h"
#include "finance/payables/cons_pagar.h"
#include "finance/tests/ambiente_pagar.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "finance/tests/titulos_teste.h"
#include "testsupport/juizes_pdf.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::BaixaPagarLogica;
using financeiro::ConsPagarLogica;
using financeiro::FiltroPagar;
using financeiro::montarConsultaPagar;

// Each row gives a search, the condition expected, the values bound and the ordering. The typed
// text appears among the bound values and not in the SQL, which is why the apostrophe of D'OESTE
// needs no escaping.
TEST(ConsultaPagar, TextoDigitadoSempreVinculado)
{
    const auto filtro = [](auto... a) { return filtroBusca<FiltroPagar>(a...); };
    // The third argument true puts % in front as well, so the name may contain the text anywhere.
    // A number search finds keys that begin with the digits: 214748364 matches itself and
    // 2147483640 to 2147483647, the upper end being cut at the largest 32-bit integer. Text that
    // cannot be a key or an amount becomes "1 = 0", an empty list instead of a conversion error in
    // the database.
    conferirBuscas<FiltroPagar>({
                                    {filtro(5, "OESTE", true), " AND PESSOA.RAZAO LIKE ?", {QStringLiteral("%OESTE%")}, " ORDER BY PESSOA.RAZAO ASC"},
                                    {filtro(5, "D'OESTE"), " AND PESSOA.RAZAO LIKE ?", {QStringLiteral("D'OESTE%")}, " ORDER BY PESSOA.RAZAO ASC"},
                                    {filtro(7, "10,5"), " AND CP.VALOR >= CAST(? AS NUMERIC(18,4))", {QStringLiteral("10.5000")}, " ORDER BY CP.VALOR ASC"},
                                    {filtro(12, "3"), " AND CP.VL_RESTANTE >= CAST(? AS NUMERIC(18,4))", {QStringLiteral("3.0000")}, " ORDER BY CP.VL_RESTANTE ASC"},
                                    {filtro(1, "214748364"), " AND (CP.CODIGO BETWEEN ? AND ? OR CP.CODIGO BETWEEN ? AND ?)", {214748364, 214748364, 2147483640, 2147483647}, " ORDER BY CP.CODIGO ASC"},
                                    {filtro(1, "12A"), " AND 1 = 0", {}, ""},
                                    {filtro(1, "0"), " AND 1 = 0", {}, ""},
                                    {filtro(7, "DEZ"), " AND 1 = 0", {}, ""},
                                    {filtro(4, "NF 1"), " AND CP.DOC LIKE ?", {QStringLiteral("NF 1%")}, " ORDER BY CP.DOC ASC"},
                                    {filtro(3, "ALUGUEL"), " AND CP.HISTORICO LIKE ?", {QStringLiteral("ALUGUEL%")}, " ORDER BY CP.HISTORICO ASC"},
                                },
                                montarConsultaPagar);
    // "21": 21, 210 to 219, 2100 to 2199... up to the largest key.
    const auto r = montarConsultaPagar(filtro(1, "21"));
    // The first value is bound ahead of the search, so the pairs begin at index 1. Each further
    // digit gives a range ten times wider.
    EXPECT_EQ(r.parametros.mid(1, 6), (QVariantList {21, 21, 210, 219, 2100, 2199}));
    // With ten digits the range would run to 2199999999, beyond an integer column, so it is cut at
    // 2147483647.
    EXPECT_EQ(r.parametros.mid(r.parametros.size() - 2), (QVariantList {2100000000, 2147483647}));
}

// Combines supplier, company, period and tab in one query, then switches the period off and
// changes the tab on the same filter.
TEST(ConsultaPagar, PeriodoAbasEOrdem)
{
    FiltroPagar f;
    f.empresa = 2;
    f.fornecedor = 30;
    f.idx = 6;
    f.ordem = QStringLiteral(" DESC");
    // Column 6 is the due date, which is searched by period. This text must therefore show up
    // neither in the conditions nor among the values.
    f.texto = QStringLiteral("ignorado");
    f.informarPeriodo = true;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.situacao = FiltroPagar::Atrasadas;
    const auto r = montarConsultaPagar(f);
    // The parameters are positional, so the order of these conditions and the order of the list
    // below must change together. The late tab adds two conditions without a parameter.
    EXPECT_EQ(r.condicoes, QStringLiteral(" AND CP.FKFORNECE = ? AND CP.FKEMPRESA = ? AND CP.DTVENCIMENTO >= ? AND CP.DTVENCIMENTO <= ? "
                                          "AND CP.DTVENCIMENTO < CURRENT_DATE AND CP.SITUACAO <> 'T'"));
    EXPECT_EQ(r.parametros, (QVariantList {30, 2, QDate(2026, 3, 1), QDate(2026, 3, 31)}));
    // DESC applies to the due date alone; the code breaks ties, so payables due on the same day
    // keep a fixed order.
    EXPECT_EQ(r.ordem, QStringLiteral(" ORDER BY CP.DTVENCIMENTO DESC ,CP.CODIGO"));
    // The two dates stay in the filter; only the switch decides whether they are used.
    f.informarPeriodo = false;
    f.situacao = FiltroPagar::Pagas;
    const auto s = montarConsultaPagar(f);
    EXPECT_FALSE(s.condicoes.contains(QStringLiteral("DTVENCIMENTO >=")));
    EXPECT_TRUE(s.condicoes.endsWith(QStringLiteral(" AND CP.SITUACAO = 'T'")));
}

// Fixture with four payables of company 1 and one of company 2. Supplier 30 is the default of
// pagar, and supplier 31 owns payables 3 and 12.
class ConsPagar : public AmbientePagar {
protected:
    void SetUp() override
    {
        AmbientePagar::SetUp();
        liberarTela(*this, 6, "MNCP", 7);
        const QDate hoje = QDate::currentDate();
        // The balances of company 1 add up to 100.00 + 250.00 + 10.50 + 40.00 = 400.50. The due
        // dates lie before, on and after today, so that the tabs and periods can tell them apart.
        pagar(1, "100.00", hoje.addDays(-5));
        pagar(2, "250.00", hoje.addDays(10));
        pagar(3, "10.50", hoje, 31);
        pagar(4, "99.00", hoje.addDays(-9), 30, 2); // another company's
        pagar(12, "40.00", hoje.addDays(30), 31, 1, "N", 9); // a purchase's
    }
    // Pays through the settlement class, so the payment, the totals of the payable and the
    // cash-book row are all written as in real use. Returns the payment's code, which
    // CAIXA.FKPAGAR also holds. It uses EXPECT because the ASSERT macros cannot be used in a
    // function that returns a value.
    int pagarAgora(int codigo, const char* valor)
    {
        BaixaPagarLogica b(dados, dialogos);
        EXPECT_TRUE(b.abrir(codigo));
        b.plano = 20;
        b.valorPago = din(valor);
        EXPECT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        return b.baixa();
    }
};

// Walks through the searches on one list object, so each step starts from the column, direction
// and text left by the one before.
TEST_F(ConsPagar, BuscasDaEmpresaAtualSemErroDoBanco)
{
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3, 12}));
    // 400.50 leaves out the 99.00 of the other company.
    EXPECT_EQ(l.totalSaldo(), din("400.50"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("Localizar <<Número>>"));
    EXPECT_EQ(l.titulos().at(3), QStringLiteral("Histórico")) << "the description, not a product";
    EXPECT_EQ(l.titulos().at(4), QStringLiteral("Documento"));
    EXPECT_EQ(l.titulos().at(9), QStringLiteral("Juros Recebido"));
    // The list opens sorted by this column, so the first click already reverses it.
    l.cliqueTitulo(1);
    EXPECT_EQ(codigos(l), (QList<int> {12, 3, 2, 1})) << "Número clicked again: descending";
    EXPECT_EQ(l.titulos().at(4), QStringLiteral("Documento"));
    EXPECT_EQ(l.titulos().at(9), QStringLiteral("Juros"));
    l.setTexto(QStringLiteral("1"));
    // Still descending, hence 12 before 1.
    EXPECT_EQ(codigos(l), (QList<int> {12, 1})) << "numbers starting with 1";
    l.setTexto(QStringLiteral("4"));
    EXPECT_TRUE(codigos(l).isEmpty()) << "another company's payable";
    // Not a number: the list is empty and no database error is raised.
    l.setTexto(QStringLiteral("X1"));
    EXPECT_TRUE(codigos(l).isEmpty());
    l.cliqueTitulo(5);
    // Typed in lower case, it finds the name stored in capitals, and the apostrophe passes as part
    // of a bound value.
    l.setTexto(QStringLiteral("distribuidora d'oeste"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    l.cliqueTitulo(7);
    l.setTexto(QStringLiteral("10,5"));
    // A value search is a lower limit with the list sorted by value: 10.50, 40.00, 100.00, 250.00.
    EXPECT_EQ(codigos(l), (QList<int> {3, 12, 1, 2})) << "10,50 and up, by value";
    l.setTexto(QStringLiteral("100"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    // None of the searches above, the invalid ones included, put up a message.
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    // The value column is current here: it takes the decimal comma and refuses letters.
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    EXPECT_TRUE(l.aceitaCaractere(u','));
}

// Goes through the status tabs and then the period, with payable 2 paid in full.
TEST_F(ConsPagar, AbasEPeriodo)
{
    sql("UPDATE CPAGAR SET SITUACAO = 'T', VL_RESTANTE = 0, VLPAGO = VALOR WHERE CODIGO = 2");
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    l.setSituacao(FiltroPagar::Atrasadas);
    // Payable 1 fell due five days ago. Payable 3 is due today and the comparison is strictly
    // "before today".
    EXPECT_EQ(codigos(l), (QList<int> {1})) << "due today is not late";
    EXPECT_TRUE(l.mostraFlags());
    l.setSituacao(FiltroPagar::Pagas);
    EXPECT_EQ(codigos(l), (QList<int> {2}));
    // Selection is not offered on the tab of paid payables.
    EXPECT_FALSE(l.mostraFlags());
    l.setSituacao(FiltroPagar::APagar);
    EXPECT_EQ(codigos(l), (QList<int> {1, 3, 12}));
    // The total covers the rows listed, and the paid payable 2 is not among them.
    EXPECT_EQ(l.totalPago(), Currency());
    l.setSituacao(FiltroPagar::Todos);
    l.cliqueTitulo(6);
    const QDate hoje = QDate::currentDate();
    ASSERT_TRUE(l.filtrarPeriodo(hoje, hoje.addDays(15), true));
    // Both ends of the period count: payable 3 is due on its first day. Payable 1, five days back,
    // and payable 12, thirty days ahead, fall outside.
    EXPECT_EQ(codigos(l), (QList<int> {3, 2}));
    // An invalid date is refused before the filter is touched, so the earlier period stays in
    // force.
    EXPECT_FALSE(l.filtrarPeriodo(QDate(), hoje, true));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"));
    EXPECT_EQ(codigos(l), (QList<int> {3, 2})) << "the list as it was";
    // With false as the last argument the period is switched off, and all four payables return in
    // order of due date: -5, 0, +10 and +30 days.
    ASSERT_TRUE(l.filtrarPeriodo(hoje, hoje, false));
    EXPECT_EQ(codigos(l), (QList<int> {1, 3, 2, 12})) << "by due date over every date";
}

// Selection is stored in the table, not in the list, so the tests read FLAG back from CPAGAR, also
// for the payable of company 2.
TEST_F(ConsPagar, FlagsSoDaEmpresaAtual)
{
    sql("UPDATE CPAGAR SET VL_RESTANTE = 0, SITUACAO = 'T' WHERE CODIGO = 3");
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    ASSERT_EQ(codigos(l), (QList<int> {1, 2, 3, 12}));
    // The argument is a row position, not a code: row 2 holds payable 3.
    EXPECT_FALSE(l.alternarFlag(2)) << "nothing left to pay";
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 3"), QStringLiteral("N"));
    EXPECT_TRUE(l.alternarFlag(0));
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 1"), QStringLiteral("S"));
    // Selecting stores the user's code with the flag; clearing the flag sets it back to NULL.
    EXPECT_EQ(contar("SELECT FK_USUARIO FROM CPAGAR WHERE CODIGO = 1"), 7);
    EXPECT_TRUE(l.alternarFlag(0));
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 1"), QStringLiteral("N"));
    EXPECT_TRUE(valor("SELECT FK_USUARIO FROM CPAGAR WHERE CODIGO = 1").isNull());
    l.marcarTodos(true);
    // Selecting all takes the four rows of company 1, including payable 3, which alternarFlag
    // refuses on its own.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FLAG = 'S' AND FKEMPRESA = 1"), 4);
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 4"), QStringLiteral("N"));
    // Payable 4 has supplier 30 as well, so only its company keeps it out of the clearing that
    // follows.
    sql("UPDATE CPAGAR SET FLAG = 'S' WHERE CODIGO = 4");
    // Choosing a supplier clears the flags of that supplier's payables in the current company and
    // limits the list to them.
    l.escolherFornecedor(30);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE FLAG = 'S' AND FKFORNECE = 30 AND FKEMPRESA = 1"), 0);
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 4"), QStringLiteral("S")) << "another company's selection stays";
    EXPECT_EQ(texto("SELECT FLAG FROM CPAGAR WHERE CODIGO = 3"), QStringLiteral("S")) << "another supplier's selection stays";
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
}

// Each payable meets one obstacle: 2 is partly paid and has a payment row, 3 is paid in full, 12
// came from a purchase. Payable 1 is free to be deleted.
TEST_F(ConsPagar, RecusasDeAlterarBaixarEExcluir)
{
    sql("UPDATE CPAGAR SET SITUACAO = 'P' WHERE CODIGO = 2");
    sql("UPDATE CPAGAR SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 3");
    sql("INSERT INTO CPPAGAMENTO (CODIGO, FKPAGAR, VALOR_RECEBIDO) VALUES (50, 2, 10)");
    ConsPagarLogica l(dados, dialogos);
    int autorizacoes = 0;
    // Grants the authorisation through dados.vAutorizar as well as by returning true, and counts
    // how often it was asked for.
    l.supervisor = [&] {
        ++autorizacoes;
        dados.vAutorizar = true;
        return true;
    };
    int abertas = 0;
    // The three screens share one counter, so a zero later shows that each refusal came before a
    // screen was opened.
    l.abrirCadastro = [&](financeiro::CadPagarLogica&) { ++abertas; };
    l.abrirBaixa = [&](BaixaPagarLogica&) { ++abertas; };
    l.abrirLote = [&](financeiro::BaixaPagarLoteLogica&) { ++abertas; };
    l.abrir();
    // Rows follow the codes 1, 2, 3, 12, so position 1 is payable 2.
    l.atual = 1;
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é permitido alterar contas baixadas Parcialmente ou Totalmente!"));
    l.atual = 2;
    EXPECT_FALSE(l.podeBaixar());
    EXPECT_FALSE(l.baixar());
    // A paid payable says so and where its payment is undone.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Conta já baixada!\nPara desfazer um pagamento: F8 | Estornar, na aba \"Desdobramentos de Parcelas\"."));
    // A batch settlement works on one supplier, and none has been chosen.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o fornecedor!"));
    l.atual = 3;
    try {
        // A deletion that the payable's state forbids throws, whereas a No from the operator just
        // returns false.
        l.excluir();
        ADD_FAILURE() << "a purchase's payable was deleted";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Lançamento do Contas a Pagar foi feito pela compra!\r\nNão pode ser excluido por aqui!"));
    }
    l.atual = 1;
    try {
        l.excluir();
        ADD_FAILURE() << "a payable with payments was deleted";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Existe parcela paga!\r\nNão é possivel excluir título!"));
    }
    EXPECT_EQ(abertas, 0);
    // A supervisor deletes without the password; "No" keeps the payable.
    l.atual = 0;
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE CODIGO = 1"), 1);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.excluir());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza que deseja excluir Lançamento?"));
    // Read through a second connection, which sees only committed data: the deletion was
    // committed.
    EXPECT_EQ(banco.outraConexao()->valor(QStringLiteral("SELECT COUNT(*) FROM CPAGAR WHERE CODIGO = 1")).toInt(), 0);
    // Not a supervisor: the authorisation is asked before the edit.
    dados.eSupervisor = false;
    // Reloads after the deletion, so that row 0 is now payable 2.
    l.filtrar();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 2);
    // Reopened so that the status no longer refuses the edit. Payment row 50 is still there and
    // does not stop it.
    sql("UPDATE CPAGAR SET SITUACAO = 'A' WHERE CODIGO = 2");
    l.filtrar();
    EXPECT_TRUE(l.alterar());
    // One request in the whole test, made by this edit: the deletions above went through without
    // asking.
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(abertas, 1);
}

// Two payments, 40 and 60, settle the 100.00 of payable 1; undoing them one at a time brings it
// back through "P" to "A".
TEST_F(ConsPagar, EstornoLevaALinhaDoCaixa)
{
    const int p1 = pagarAgora(1, "40");
    const int p2 = pagarAgora(1, "60");
    ASSERT_EQ(situacaoCP(1), QStringLiteral("T"));
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 1);
    EXPECT_EQ(l.pagamentos().size(), 2);
    // On No, estornar returns false and both payments stay.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.estornar(p2));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 2);
    // One Yes for each of the two reversals that follow.
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(l.estornar(p2));
    // The message names what left the cash book: the account and the amount.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta CAIXA GERAL, a saída de R$ 60,00."));
    EXPECT_EQ(situacaoCP(1), QStringLiteral("P"));
    // With the 60 taken back, 40 remain paid: 100 - 40 = 60.
    EXPECT_EQ(restanteCP(1), QStringLiteral("60.00"));
    EXPECT_EQ(l.corrente()->restante, din("60")) << "the loaded row follows";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKPAGAR = ?", {p2}), 0);
    // Cash-book rows are removed by payment code, so that of the other payment stays.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKPAGAR = ?", {p1}), 1);
    ASSERT_TRUE(l.estornar(p1));
    EXPECT_EQ(situacaoCP(1), QStringLiteral("A"));
    EXPECT_EQ(restanteCP(1), QStringLiteral("100.00"));
    EXPECT_EQ(pagoCP(1), QStringLiteral("0.00"));
    EXPECT_FALSE(valor("SELECT DATA_PAGAMENTO FROM CPAGAR WHERE CODIGO = 1").isNull()) << "the payment date stays";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

// Builds the report from the list as it is filtered and sorted on screen, then checks the text of
// the resulting PDF.
TEST_F(ConsPagar, RelatorioDaListaComParametro)
{
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    l.setSituacao(FiltroPagar::APagar);
    l.cliqueTitulo(5);
    const relatorio::Variaveis v = l.variaveisRelatorio();
    // The line names the tab and the sort column. It starts with a space, which is part of the
    // value.
    EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral(" SITUAÇÃO:À Pagar | ORDENADO: Fornecedor"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pagar.pdf"));
    relatorio::salvarPdf(relatorio::prepararRelatorio(QStringLiteral("RelPagar.fr3"), l.dadosRelatorio(), v), pdf);
    const QString lido = textoDoPdf(pdf).simplified();
    // Prints the whole text of the PDF with any check that fails below.
    SCOPED_TRACE(lido.toStdString());
    EXPECT_TRUE(lido.contains(QStringLiteral("CONTAS À PAGAR")));
    EXPECT_TRUE(lido.contains(QStringLiteral("SITUAÇÃO:À Pagar | ORDENADO: Fornecedor")));
    EXPECT_TRUE(lido.contains(QStringLiteral("DISTRIBUIDORA D'OESTE LTDA")));
    EXPECT_TRUE(lido.contains(QStringLiteral("ATACADO BOM PRECO")));
    EXPECT_TRUE(lido.contains(QStringLiteral("250,00")));
    EXPECT_FALSE(lido.contains(QStringLiteral("99,00"))) << "another company's payable";
}

} // namespace
} // namespace quorel::teste
