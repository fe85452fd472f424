// The one list of titles on both sides: the SQL of each search with every typed value bound (a
// table of cases per side), the list on a real database with two companies and bad input, the
// status tabs, the selection flags in the current company, edit, settle and delete refusals, the
// reversal with its cash-book rows, the receivables' slips, receipt, statement and cash-register
// mode, and the list report read back with pdftotext.
#include "finance/payables/baixa_pagar.h"
#include "finance/payables/baixa_pagar_lote.h"
#include "finance/payables/cad_pagar.h"
#include "finance/payables/cons_pagar.h"
#include "finance/receber.h"
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/cons_receber.h"
#include "finance/tests/ambiente_pagar.h"
#include "finance/tests/titulos_teste.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "testsupport/juizes_pdf.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using financeiro::BaixaPagarLogica;
using financeiro::BaixaReceberLogica;
using financeiro::ConsPagarLogica;
using financeiro::ConsReceberLogica;
using financeiro::ConsTitulosLogica;
using financeiro::FiltroTitulos;
using financeiro::LadoLista;
using financeiro::ModoCaixa;

// Fixes the payables side, so the builder takes a filter alone and can be handed to conferirBuscas
// as the function under test.
financeiro::ConsultaTitulos montarPagar(const FiltroTitulos& f)
{
    return financeiro::montarConsultaTitulos(financeiro::ladoListaPagar(), f);
}

// The receivables' counterpart of montarPagar. The filter type is the same; what differs in the
// SQL comes from the side passed here.
financeiro::ConsultaTitulos montarReceber(const FiltroTitulos& f)
{
    return financeiro::montarConsultaTitulos(financeiro::ladoListaReceber(), f);
}

// Checks the SQL without a database: a filter goes in, and the condition, bound values and order
// that come out are compared with the table. Typed text has to show up among the values, with a
// placeholder in the condition.
TEST(ConsultaTitulos, TextoDigitadoSempreVinculado)
{
    // Takes the search column, the typed text and optionally true for a match anywhere in the
    // name: "OESTE" with true binds "%OESTE%", while without it the pattern has just the trailing
    // %.
    const auto filtro = [](auto... a) { return filtroBusca<FiltroTitulos>(a...); };
    // Amounts are typed with a decimal comma and bound with a point and four places, so "10,5"
    // becomes "10.5000". A quote is bound as typed, not doubled. Text that is no valid number or
    // amount, such as "12A", "0" or "DEZ", gives the condition 1 = 0, which returns no rows
    // instead of a conversion error. For 214748364 the second range would run to 2147483649, past
    // the integer limit, so it ends at 2147483647.
    conferirBuscas<FiltroTitulos>({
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
                                  montarPagar);
    // "21": 21, 210 to 219, 2100 to 2199... up to the largest key.
    const auto r = montarPagar(filtro(1, "21"));
    // Index 0 is a value bound ahead of the number search, so the ranges start at index 1, two
    // values for each range.
    EXPECT_EQ(r.parametros.mid(1, 6), (QVariantList {21, 21, 210, 219, 2100, 2199}));
    // 21 followed by eight more digits would run from 2100000000 to 2199999999, so the upper end
    // is cut to the largest 32-bit integer. Without the cut the bound value would not fit the key
    // column.
    EXPECT_EQ(r.parametros.mid(r.parametros.size() - 2), (QVariantList {2100000000, 2147483647}));
    // The receivables' number search is an exact match, unlike the payables' search by leading
    // digits: "12" binds the single value 12. Columns 8 and 9 search discount and interest with
    // the same lower bound as the amount.
    conferirBuscas<FiltroTitulos>({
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
                                  montarReceber);
}

// The table that leads the join depends on whether a name was typed. A maintainer who merges the
// two forms would change which receivables are listed.
TEST(ConsultaReceber, BuscaPorNomeLevaOsClientesNaFrente)
{
    FiltroTitulos f;
    f.empresa = 1;
    f.idx = 5;
    f.texto = QStringLiteral("SILVA");
    // With PESSOA in front, a receivable without a person cannot appear. Nothing is lost, because
    // its empty name would fail the LIKE anyway.
    EXPECT_TRUE(montarReceber(f).de.startsWith(QStringLiteral("FROM PESSOA LEFT JOIN CRECEBER CR")));
    f.texto.clear();
    // Column 5 is still the search column here, so it is the empty text that switches the join
    // back, not the choice of column.
    EXPECT_TRUE(montarReceber(f).de.startsWith(QStringLiteral("FROM CRECEBER CR LEFT JOIN PESSOA"))) << "receivables without a customer stay listed";
}

// The period on the due date, the status tab (and the receivables' kind), the person and the
// company, every value bound, the order with the key after the due date, on both sides.
TEST(ConsultaTitulos, PeriodoAbasEOrdem)
{
    // One row per side. The values in parametros must stand in the order of the placeholders in
    // condicoes: person, company, start, end and, for receivables, the kind. The field baixadas
    // holds the ending expected from the second query, built with the paid tab and no period.
    const struct {
        const LadoLista& lado;
        int pessoa, tipo;
        const char *condicoes, *ordem, *baixadas;
        QVariantList parametros;
    } casos[] = {
        {financeiro::ladoListaPagar(), 30, FiltroTitulos::TodosTipos, " AND CP.FKFORNECE = ? AND CP.FKEMPRESA = ? AND CP.DTVENCIMENTO >= ? AND CP.DTVENCIMENTO <= ? "
                                                                      "AND CP.DTVENCIMENTO < CURRENT_DATE AND CP.SITUACAO <> 'T'",
         " ORDER BY CP.DTVENCIMENTO DESC ,CP.CODIGO",
         " AND CP.SITUACAO = 'T'",
         {30, 2, QDate(2026, 3, 1), QDate(2026, 3, 31)}},
        {financeiro::ladoListaReceber(), 20, FiltroTitulos::Boleto, " AND CR.FKCLIENTE = ? AND CR.FKEMPRESA = ? AND cr.DTVENCIMENTO >= ? AND cr.DTVENCIMENTO <= ? "
                                                                    "AND CR.DTVENCIMENTO < CURRENT_DATE AND NOT (CR.SITUACAO = 'T') AND CR.TIPO = ?",
         " ORDER BY cr.DTVENCIMENTO DESC ,CR.CODIGO",
         " AND CR.SITUACAO = 'T' AND CR.TIPO = ?",
         {20, 2, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("B")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lado.menu.toStdString());
        FiltroTitulos f;
        f.empresa = 2;
        f.pessoa = c.pessoa;
        // Column 6 is the due date, which is searched by period and not by text. The text set
        // below must therefore leave no trace, and the exact comparison of parametros would show
        // it if it did.
        f.idx = 6;
        f.ordem = QStringLiteral(" DESC");
        f.texto = QStringLiteral("ignorado");
        f.informarPeriodo = true;
        f.inicio = QDate(2026, 3, 1);
        f.fim = QDate(2026, 3, 31);
        f.situacao = FiltroTitulos::Atrasadas;
        f.tipo = c.tipo;
        const auto r = financeiro::montarConsultaTitulos(c.lado, f);
        EXPECT_EQ(r.condicoes, QString::fromUtf8(c.condicoes));
        EXPECT_EQ(r.parametros, c.parametros);
        EXPECT_EQ(r.ordem, QString::fromUtf8(c.ordem));
        // The same filter is used again with the period switched off but its dates still filled
        // in, which shows that the switch decides and not the presence of dates.
        f.informarPeriodo = false;
        f.situacao = FiltroTitulos::Baixadas;
        // A nonzero kind marks the receivables' row, which moves from Boleto to Cartao. The
        // payables' row stays at 0 and so gets no kind condition.
        f.tipo = f.tipo ? int(FiltroTitulos::Cartao) : 0;
        const auto s = financeiro::montarConsultaTitulos(c.lado, f);
        EXPECT_FALSE(s.condicoes.contains(QStringLiteral("DTVENCIMENTO >=")));
        // Only the end is compared, because the person and company conditions still come first.
        EXPECT_TRUE(s.condicoes.endsWith(QString::fromUtf8(c.baixadas))) << s.condicoes.toStdString();
        if (f.tipo) {
            // The kind is the last condition, so its value must be the last one bound: "R" for
            // Cartao where the first query had "B" for Boleto.
            EXPECT_EQ(s.parametros.last(), QVariant(QStringLiteral("R")));
        }
    }
}

// Both sides' titles in two companies: payables 1 to 3 and a purchase's 12 (4 another company's),
// receivables 1 to 3 (4 another company's).
class ConsTitulos : public AmbientePagar {
protected:
    // The base SetUp runs first, since the rows below need its database. Left out, the person is
    // 30 for a payable and 20 for a receivable, and the company is 1. Tests depend on these keys,
    // amounts and due dates for their expected lists and totals, so a change here has to be
    // carried through to them.
    void SetUp() override
    {
        AmbientePagar::SetUp();
        liberarTela(*this, 5, "MnCR", 7);
        liberarTela(*this, 6, "MNCP", 7);
        // Due dates are relative to today because the late tab compares with the database's
        // CURRENT_DATE. Fixed dates would move titles from one tab to another as time passes.
        const QDate hoje = QDate::currentDate();
        pagar(1, "100.00", hoje.addDays(-5));
        pagar(2, "250.00", hoje.addDays(10));
        pagar(3, "10.50", hoje, 31);
        pagar(4, "99.00", hoje.addDays(-9), 30, 2); // another company's
        pagar(12, "40.00", hoje.addDays(30), 31, 1, "N", 9); // a purchase's
        receber(1, "100.00", hoje.addDays(-5));
        receber(2, "250.00", hoje.addDays(10));
        receber(3, "10.50", hoje.addDays(20), 21);
        receber(4, "99.00", hoje, 20, 2); // another company's
        // The doubled quote is SQL escaping: the stored name has one quote, which lets the name
        // searches and the receipt run against such a name on a real database.
        sql("UPDATE PESSOA SET RAZAO = 'JOSE D''AVILA DA SILVA' WHERE CODIGO = 20");
    }
    // Pays through the settlement logic instead of inserting rows, so the payment, the payable's
    // status and balance and the cash-book row are those the reversal tests must undo. Returns the
    // payment's key, not the payable's. The checks are EXPECT because ASSERT cannot be used in a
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
    // A receipt taken through the settlement screen.
    int receberAgora(int codigo, const char* valor, ModoCaixa caixa = {})
    {
        // With the default ModoCaixa the receipt is taken outside cash-register mode. A value such
        // as {true, 11} ties it to that register session, which the reversal checks later.
        BaixaReceberLogica b(dados, dialogos, caixa);
        EXPECT_TRUE(b.abrir(codigo));
        b.plano = 10;
        b.valorPago = din(valor);
        EXPECT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
        return b.baixa();
    }
};

// The flags of one side: a title with nothing left refuses it, flagging makes the user the owner
// and unflagging clears him, the header box flags the current company's listed titles only, and
// choosing a person clears that person's flags in the current company alone.
TEST_F(ConsTitulos, FlagsSoDaEmpresaAtual)
{
    // The field listados is the list as first opened, and marcados is how many titles the header
    // box must flag in company 1. The chosen person owns titles 1 and 2, and also title 4 in
    // company 2.
    const struct {
        const LadoLista& lado;
        const char* tabela;
        const char* colunaPessoa;
        int pessoa;
        QList<int> listados;
        int marcados;
    } lados[] = {
        {financeiro::ladoListaPagar(), "CPAGAR", "FKFORNECE", 30, {1, 2, 3, 12}, 4},
        {financeiro::ladoListaReceber(), "CRECEBER", "FKCLIENTE", 20, {1, 2, 3}, 3},
    };
    for (const auto& c : lados) {
        SCOPED_TRACE(c.tabela);
        const QString t = QString::fromLatin1(c.tabela);
        // Reads the flag from the table and not from the loaded list, so a change made only in
        // memory would fail the test.
        const auto flag = [&](int codigo) { return texto(QStringLiteral("SELECT FLAG FROM %1 WHERE CODIGO = %2").arg(t).arg(codigo).toUtf8().constData()); };
        // Settles title 3 before the list is opened, so the loaded row already has nothing left.
        sql(QStringLiteral("UPDATE %1 SET VL_RESTANTE = 0, SITUACAO = 'T' WHERE CODIGO = 3").arg(t).toUtf8().constData());
        ConsTitulosLogica l(dados, dialogos, c.lado);
        l.abrir();
        ASSERT_EQ(codigos(l), c.listados);
        // The argument is a position in the list, not a key: position 2 is title 3 on both sides.
        EXPECT_FALSE(l.alternarFlag(2)) << "nothing left to pay";
        EXPECT_EQ(flag(3), QStringLiteral("N"));
        EXPECT_TRUE(l.alternarFlag(0));
        EXPECT_EQ(flag(1), QStringLiteral("S"));
        // User 7 is the current user of this environment. The owner is stored with the flag, so a
        // selection can be traced to the one who made it.
        EXPECT_EQ(contar(QStringLiteral("SELECT FK_USUARIO FROM %1 WHERE CODIGO = 1").arg(t).toUtf8().constData()), 7);
        EXPECT_TRUE(l.alternarFlag(0));
        EXPECT_EQ(flag(1), QStringLiteral("N"));
        // Unflagging must leave the owner null; a leftover user would make the title look as if
        // someone still held it.
        EXPECT_TRUE(valor(QStringLiteral("SELECT FK_USUARIO FROM %1 WHERE CODIGO = 1").arg(t).toUtf8().constData()).isNull());
        // The header box does not share the refusal of a single click. Settled title 3 is flagged
        // as well, which is why the count is 4 for payables and 3 for receivables.
        l.marcarTodos(true);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FLAG = 'S' AND FKEMPRESA = 1").arg(t).toUtf8().constData()), c.marcados);
        EXPECT_EQ(flag(4), QStringLiteral("N"));
        // Title 4 has the same person but another company. Flagging it directly gives the clearing
        // below something it must leave alone.
        sql(QStringLiteral("UPDATE %1 SET FLAG = 'S' WHERE CODIGO = 4").arg(t).toUtf8().constData());
        // Choosing a person does two things: it clears that person's flags and narrows the list to
        // that person, hence titles 1 and 2 at the end.
        l.escolherPessoa(c.pessoa);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FLAG = 'S' AND %2 = %3 AND FKEMPRESA = 1")
                             .arg(t, QString::fromLatin1(c.colunaPessoa))
                             .arg(c.pessoa)
                             .toUtf8()
                             .constData()),
                  0);
        EXPECT_EQ(flag(4), QStringLiteral("S")) << "another company's selection stays";
        // Title 3 belongs to person 31 or 21, so its flag from the header box survives.
        EXPECT_EQ(flag(3), QStringLiteral("S")) << "another person's selection stays";
        EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    }
}

// Walks one open list through several searches in a row, so each step starts from the column,
// order and text left by the one before. Reordering the steps changes the expected lists.
TEST_F(ConsTitulos, BuscasDaEmpresaAtualSemErroDoBancoPagar)
{
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3, 12}));
    // 100.00 + 250.00 + 10.50 + 40.00; the 99.00 of title 4 would show here if the company
    // condition were lost.
    EXPECT_EQ(l.totalSaldo(), din("400.50"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("Localizar <<Número>>"));
    EXPECT_EQ(l.titulos().at(3), QStringLiteral("Histórico")) << "the description, not a product";
    EXPECT_EQ(l.titulos().at(4), QStringLiteral("Documento"));
    // The heading of column 9 is checked both before and after a heading is clicked, because the
    // two texts differ.
    EXPECT_EQ(l.titulos().at(9), QStringLiteral("Juros Recebido"));
    // Column 1 is already the search column when the list opens, so this first click reverses the
    // order instead of selecting the column.
    l.cliqueTitulo(1);
    EXPECT_EQ(codigos(l), (QList<int> {12, 3, 2, 1})) << "Número clicked again: descending";
    EXPECT_EQ(l.titulos().at(4), QStringLiteral("Documento"));
    EXPECT_EQ(l.titulos().at(9), QStringLiteral("Juros"));
    // The leading digit 1 covers 1, 10 to 19 and so on, which finds titles 1 and 12. The
    // descending order from the click still applies.
    l.setTexto(QStringLiteral("1"));
    EXPECT_EQ(codigos(l), (QList<int> {12, 1})) << "numbers starting with 1";
    // Title 4 exists, but in company 2. The number ranges are joined by OR, so they need their
    // parentheses: without them a range would match outside the company condition.
    l.setTexto(QStringLiteral("4"));
    EXPECT_TRUE(codigos(l).isEmpty()) << "another company's payable";
    l.setTexto(QStringLiteral("X1"));
    EXPECT_TRUE(codigos(l).isEmpty());
    l.cliqueTitulo(5);
    // Typed in lower case while the report shows the name in capitals, so the search must find it
    // whatever the case.
    l.setTexto(QStringLiteral("distribuidora d'oeste"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    l.cliqueTitulo(7);
    l.setTexto(QStringLiteral("10,5"));
    // The values from 10.50 up are 10.50, 40.00, 100.00 and 250.00, that is titles 3, 12, 1 and 2.
    // Compared as text, 100 would come before 40.
    EXPECT_EQ(codigos(l), (QList<int> {3, 12, 1, 2})) << "10,50 and up, by value";
    l.setTexto(QStringLiteral("100"));
    // The bound includes the value itself, so the title of exactly 100.00 stays.
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    // None of the searches above may open a dialog, not even "X1" in the number column.
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    // Which characters are accepted follows the search column: the amount column, still selected
    // here, takes a comma and refuses letters.
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    EXPECT_TRUE(l.aceitaCaractere(u','));
}

TEST_F(ConsTitulos, AbasEPeriodoPagar)
{
    // Title 2 is the settled one and is due in ten days, so it tells the paid tab apart from the
    // date-based one.
    sql("UPDATE CPAGAR SET SITUACAO = 'T', VL_RESTANTE = 0, VLPAGO = VALOR WHERE CODIGO = 2");
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    l.setSituacao(FiltroTitulos::Atrasadas);
    EXPECT_EQ(codigos(l), (QList<int> {1})) << "due today is not late";
    EXPECT_TRUE(l.mostraFlags());
    l.setSituacao(FiltroTitulos::Baixadas);
    EXPECT_EQ(codigos(l), (QList<int> {2}));
    // Settled titles have nothing left to select for payment, so the flag column goes away on this
    // tab.
    EXPECT_FALSE(l.mostraFlags());
    l.setSituacao(FiltroTitulos::Abertas);
    EXPECT_EQ(codigos(l), (QList<int> {1, 3, 12}));
    // The payment of 250.00 belongs to title 2, which this tab leaves out, so the paid total must
    // drop to zero with it.
    EXPECT_EQ(l.totalBaixado(), Currency());
    l.setSituacao(FiltroTitulos::Todos);
    l.cliqueTitulo(6);
    const QDate hoje = QDate::currentDate();
    // Both ends are included: title 3 is due on the first day. Title 1, five days late, and title
    // 12, due in thirty days, fall outside.
    ASSERT_TRUE(l.filtrarPeriodo(hoje, hoje.addDays(15), true));
    EXPECT_EQ(codigos(l), (QList<int> {3, 2}));
    // A null date stands for one that could not be read. It must be refused before the filter
    // changes, or the list would be lost to a typing error.
    EXPECT_FALSE(l.filtrarPeriodo(QDate(), hoje, true));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"));
    EXPECT_EQ(codigos(l), (QList<int> {3, 2})) << "the list as it was";
    // With false the dates are ignored and the order by due date remains: 5 days ago, today, in 10
    // days and in 30 days.
    ASSERT_TRUE(l.filtrarPeriodo(hoje, hoje, false));
    EXPECT_EQ(codigos(l), (QList<int> {1, 3, 2, 12})) << "by due date over every date";
}

// Each title stands for one reason to refuse: 2 is partly paid, 3 is settled and 12 comes from a
// purchase. Title 1 has none of these and is the one that may be deleted.
TEST_F(ConsTitulos, RecusasDeAlterarBaixarEExcluirPagar)
{
    sql("UPDATE CPAGAR SET SITUACAO = 'P' WHERE CODIGO = 2");
    sql("UPDATE CPAGAR SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 3");
    sql("INSERT INTO CPPAGAMENTO (CODIGO, FKPAGAR, VALOR_RECEBIDO) VALUES (50, 2, 10)");
    ConsPagarLogica l(dados, dialogos);
    int autorizacoes = 0;
    // Stands in for the password dialog. It counts the requests and grants them, setting
    // vAutorizar as well as returning true.
    l.supervisor = [&] {
        ++autorizacoes;
        dados.vAutorizar = true;
        return true;
    };
    // One counter for all three windows, so a refusal that still opened any of them is caught at
    // the end of the refusals.
    int abertas = 0;
    l.abrirCadastro = [&](financeiro::CadPagarLogica&) { ++abertas; };
    l.abrirBaixa = [&](financeiro::BaixaTituloLogica&) { ++abertas; };
    l.abrirLote = [&](financeiro::BaixaLoteLogica&) { ++abertas; };
    l.abrir();
    // Values of atual are list positions: 1 is title 2, 2 is title 3 and 3 is title 12.
    l.atual = 1;
    EXPECT_FALSE(l.alterar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não é permitido alterar contas baixadas Parcialmente ou Totalmente!"));
    l.atual = 2;
    EXPECT_FALSE(l.podeBaixar());
    EXPECT_FALSE(l.baixar());
    // A paid payable says so and where its payment is undone.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Conta já baixada!\nPara desfazer um pagamento: F8 | Estornar, na aba \"Desdobramentos de Parcelas\"."));
    // Settling in a batch works on one supplier's titles, so it is refused until a person has been
    // chosen, whatever row is current.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o fornecedor!"));
    l.atual = 3;
    // Here the refusal is an exception and not a false with a message. ADD_FAILURE catches the
    // case where the call returns normally.
    try {
        l.excluir();
        ADD_FAILURE() << "a purchase's payable was deleted";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Lançamento do Contas a Pagar foi feito pela compra!\r\nNão pode ser excluido por aqui!"));
    }
    // Title 2 is no purchase's, so this reaches the check for existing payments, met by row 50
    // inserted above.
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
    // Holds the answers for the coming confirmations. The first attempt is declined and must leave
    // the row in place.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR WHERE CODIGO = 1"), 1);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.excluir());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Tem certeza que deseja excluir Lançamento?"));
    // Read through a second connection, which sees only committed data: the deletion must not wait
    // in an open transaction.
    EXPECT_EQ(banco.outraConexao()->valor(QStringLiteral("SELECT COUNT(*) FROM CPAGAR WHERE CODIGO = 1")).toInt(), 0);
    // Not a supervisor: the authorisation is asked before the edit.
    dados.eSupervisor = false;
    // Title 1 is gone, so after the reload position 0 is title 2.
    l.filtrar();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 2);
    // Back to open status, since a partly paid title would be refused before any authorisation.
    // The list is loaded again so that its row has the new status.
    sql("UPDATE CPAGAR SET SITUACAO = 'A' WHERE CODIGO = 2");
    l.filtrar();
    EXPECT_TRUE(l.alterar());
    // The count covers the whole test, so it also shows that the two deletion attempts made as
    // supervisor asked for nothing.
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(abertas, 1);
}

TEST_F(ConsTitulos, EstornoLevaALinhaDoCaixaPagar)
{
    // 40 and 60 settle the 100.00 of payable 1 in two payments, so undoing them one at a time
    // passes through the partly paid status.
    const int p1 = pagarAgora(1, "40");
    const int p2 = pagarAgora(1, "60");
    ASSERT_EQ(situacaoCP(1), QStringLiteral("T"));
    ConsPagarLogica l(dados, dialogos);
    l.abrir();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 1);
    EXPECT_EQ(l.baixas().size(), 2);
    // A declined reversal must keep both payments.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(l.estornar(p2));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPPAGAMENTO"), 2);
    // One answer for each of the two reversals that follow, first p2 and then p1.
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(l.estornar(p2));
    // The message names what left the cash book: the account and the amount.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta CAIXA GERAL, a saída de R$ 60,00."));
    EXPECT_EQ(situacaoCP(1), QStringLiteral("P"));
    // 40 of 100 is still paid once the payment of 60 is undone, which leaves 60.00 and the status
    // P.
    EXPECT_EQ(restanteCP(1), QStringLiteral("60.00"));
    EXPECT_EQ(l.corrente()->restante, din("60")) << "the loaded row follows";
    // FKPAGAR in the cash book holds the payment's key, not the payable's. That is what allows one
    // payment's row to go while the other's stays.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKPAGAR = ?", {p2}), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKPAGAR = ?", {p1}), 1);
    ASSERT_TRUE(l.estornar(p1));
    EXPECT_EQ(situacaoCP(1), QStringLiteral("A"));
    EXPECT_EQ(restanteCP(1), QStringLiteral("100.00"));
    EXPECT_EQ(pagoCP(1), QStringLiteral("0.00"));
    // The payables keep this date after the last reversal, while the receivables clear theirs. The
    // difference is checked on both sides, so sharing that step would break one of them.
    EXPECT_FALSE(valor("SELECT DATA_PAGAMENTO FROM CPAGAR WHERE CODIGO = 1").isNull()) << "the payment date stays";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

TEST_F(ConsTitulos, BuscasDaEmpresaAtualSemErroDoBancoReceber)
{
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    // 100.00 + 250.00 + 10.50, without the 99.00 of the other company's title 4.
    EXPECT_EQ(l.totalSaldo(), din("360.50"));
    EXPECT_EQ(l.legendaPesquisa(), QStringLiteral("Localizar <<Número>>"));
    l.cliqueTitulo(5);
    l.setTexto(QStringLiteral("jose d'avila"));
    QList<int> doJose = codigos(l);
    std::sort(doJose.begin(), doJose.end()); // both of one name: their order is the database's
    EXPECT_EQ(doJose, (QList<int> {1, 2}));
    l.cliqueTitulo(7);
    l.setTexto(QStringLiteral("10,5"));
    EXPECT_EQ(codigos(l), (QList<int> {3, 1, 2})) << "10,50 and up, by value";
    l.setTexto(QStringLiteral("100"));
    EXPECT_EQ(codigos(l), (QList<int> {1, 2}));
    l.cliqueTitulo(1);
    // This side looks for the exact number, and receivable 4 does exist in company 2, so the empty
    // list comes from the company condition.
    l.setTexto(QStringLiteral("4"));
    EXPECT_TRUE(codigos(l).isEmpty()) << "another company's receivable";
    l.setTexto(QStringLiteral("X1"));
    EXPECT_TRUE(codigos(l).isEmpty());
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_FALSE(l.aceitaCaractere(u'A'));
    EXPECT_TRUE(l.aceitaCaractere(u'7'));
}

TEST_F(ConsTitulos, VencimentoDuasVezesEPeriodoInvalidoReceber)
{
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.cliqueTitulo(6);
    // The first click selects the due date in ascending order and the second reverses it.
    l.cliqueTitulo(6);
    EXPECT_EQ(l.filtro.ordem, QStringLiteral(" DESC"));
    // The due dates are 5 days ago, in 10 days and in 20 days for receivables 1, 2 and 3, so
    // descending gives 3, 2, 1.
    EXPECT_EQ(codigos(l), (QList<int> {3, 2, 1}));
    EXPECT_EQ(l.titulos().at(6), QStringLiteral(">>Vencimento"));
    l.cliqueTitulo(6);
    EXPECT_EQ(codigos(l), (QList<int> {1, 2, 3}));
    ASSERT_TRUE(l.filtrarPeriodo(QDate::currentDate(), QDate::currentDate().addDays(15), true));
    EXPECT_EQ(codigos(l), (QList<int> {2}));
    EXPECT_FALSE(l.filtrarPeriodo(QDate(), QDate::currentDate(), true));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe um período válido: as datas devem estar no formato dd/mm/aaaa!"));
    EXPECT_EQ(codigos(l), (QList<int> {2})) << "the list as it was";
    // Besides the rows, the stored start date must survive the refused period; otherwise the next
    // reload would use the invalid one.
    EXPECT_EQ(l.filtro.inicio, QDate::currentDate());
}

TEST_F(ConsTitulos, AlterarEExcluirRecusadosReceber)
{
    sql("UPDATE CRECEBER SET SITUACAO = 'P' WHERE CODIGO = 2");
    // Receivable 2 comes from a sale and also has a receipt, while 1 only comes from a sale.
    // Together they show which refusal is given first.
    sql("UPDATE CRECEBER SET FK_VENDA = 7 WHERE CODIGO IN (1, 2)");
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, VALOR_RECEBIDO) VALUES (50, 2, 10)");
    ConsReceberLogica l(dados, dialogos);
    int autorizacoes = 0;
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
        // Both reasons apply to receivable 2, and the receipt is the one reported.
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
    // Position 2 is receivable 3, which has neither a sale nor a receipt, so only the
    // authorisation and this confirmation stand before the deletion.
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.excluir());
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(banco.outraConexao()->valor(QStringLiteral("SELECT COUNT(*) FROM CRECEBER WHERE CODIGO = 3")).toInt(), 0);
    // In cash-register mode nothing is deleted, edited or created.
    ConsReceberLogica caixa(dados, dialogos, ModoCaixa {true, 5});
    caixa.abrir();
    caixa.atual = 0;
    // Receivable 1 comes from a sale and threw an exception above. A plain false here shows that
    // the register mode is checked before the sale.
    EXPECT_FALSE(caixa.excluir());
    EXPECT_FALSE(caixa.podeNovo());
    EXPECT_FALSE(caixa.podeAlterar());
    EXPECT_FALSE(caixa.podeImprimir());
}

TEST_F(ConsTitulos, EstornoLevaAsLinhasDoCaixaReceber)
{
    // 250.00 less 100 and 50 leaves 100.00 open, so this title is only partly received when the
    // reversals begin.
    const int r1 = receberAgora(2, "100");
    const int r2 = receberAgora(2, "50");
    // FKRECEBER in the cash book holds the receipt's key, so the rows can be counted per receipt.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER IN (?, ?)", {r1, r2}), 2);
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.atual = 1;
    ASSERT_EQ(l.corrente()->codigo, 2);
    EXPECT_TRUE(l.podeEstornar());
    EXPECT_EQ(l.baixas().size(), 2);
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(l.estornar(r2));
    // The message says what left the cash book with the receipt: the account and the amount.
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Estorno de título efetuado com sucesso!\n\nEstornada do caixa, conta CAIXA GERAL, a entrada de R$ 50,00."));
    EXPECT_EQ(situacao(2), QStringLiteral("P"));
    // 100.00 was open and the reversed 50 comes back, giving 150.00; the second reversal returns
    // the other 100.
    EXPECT_EQ(restante(2), QStringLiteral("150.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {r2}), 0);
    // The row is set again so that the second reversal does not depend on where the first one left
    // the list.
    l.atual = 1;
    ASSERT_TRUE(l.estornar(r1));
    EXPECT_EQ(situacao(2), QStringLiteral("A"));
    EXPECT_EQ(restante(2), QStringLiteral("250.00"));
    // With no receipt left the date is cleared, unlike the payment date on the payables' side.
    EXPECT_TRUE(valor("SELECT DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = 2").isNull());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

// A receivable received in full is reversed too: exactly the cash-book rows of that receipt go
// (its card-fee row with it), and F11 says why when there is nothing left to take back.

// A receivable received in full is reversed too: exactly the cash-book rows of that receipt go
// (its card-fee row with it), and F11 says why when there is nothing left to take back.
TEST_F(ConsTitulos, EstornoDeContaQuitadaLevaSoAsLinhasDaquelaBaixaReceber)
{
    // A receipt of another title, whose cash-book row must survive the reversal below.
    const int outro = receberAgora(3, "10.50");
    // Uses the settlement logic directly because receberAgora has no way to choose the form of
    // payment. No amount is set, so the one proposed by abrir is used, and it settles the title in
    // full.
    BaixaReceberLogica b(dados, dialogos);
    ASSERT_TRUE(b.abrir(1));
    b.plano = 10;
    b.formaPagamento = 3; // the card with a 2.5 % fee
    dialogos.confirmacoes = {false};
    ASSERT_TRUE(b.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    const int quitado = b.baixa();
    ASSERT_EQ(situacao(1), QStringLiteral("T"));
    ASSERT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {quitado}), 2) << "the entry and the card fee";
    // Three rows at this point: one from the other receipt and two from the card receipt. After
    // the reversal one must remain.
    const int antes = contar("SELECT COUNT(*) FROM CAIXA");
    ConsReceberLogica l(dados, dialogos);
    l.abrir();
    l.atual = 0;
    ASSERT_EQ(l.corrente()->codigo, 1);
    EXPECT_TRUE(l.podeEstornar()) << "received in full";
    // Zero means that no receipt is selected. While the title still has one, the message asks for
    // a selection.
    EXPECT_FALSE(l.estornar(0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione na aba \"Desdobramentos de Parcelas\" o recebimento a estornar!"));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.estornar(quitado));
    EXPECT_EQ(situacao(1), QStringLiteral("A"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), antes - 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {outro}), 1) << "another receipt's rows stay";
    l.atual = 0;
    EXPECT_FALSE(l.podeEstornar());
    // The same call with zero now gives another message: having no receipt at all is checked
    // before the missing selection.
    EXPECT_FALSE(l.estornar(0));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("A conta 1 não tem recebimento a estornar!"));
}

// F7 shows on every tab but "Recebidas" and needs no customer chosen: the selected receivables of
// the customer, or the current receivable alone.

// F7 shows on every tab but "Recebidas" and needs no customer chosen: the selected receivables of
// the customer, or the current receivable alone.
TEST_F(ConsTitulos, BoletoDaContaAtualOuDasSelecionadasReceber)
{
    ConsReceberLogica l(dados, dialogos);
    QList<QList<int>> impressos;
    // Records the keys it is given instead of printing and returns how many there were, as the
    // count of slips printed.
    l.imprimirBoletos = [&](const QList<int>& r) {
        impressos << r;
        return int(r.size());
    };
    l.abrir();
    const struct {
        int aba;
        bool mostra;
    } abas[] = {{FiltroTitulos::Todos, true}, {FiltroTitulos::Abertas, true}, {FiltroTitulos::Atrasadas, true}, {FiltroTitulos::Baixadas, false}};
    for (const auto& a : abas) {
        l.setSituacao(a.aba);
        EXPECT_EQ(l.mostraBoleto(), a.mostra) << a.aba;
    }
    l.setSituacao(FiltroTitulos::Todos);
    l.atual = 1; // receivable 2, nothing selected, no customer chosen
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos.last(), QList<int> {2});
    // Selected rows of the current receivable's customer win, by due date.
    sql("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO IN (1, 2)");
    // The flags were written straight to the table, so the list is loaded again to see them.
    l.filtrar();
    l.atual = 2; // receivable 3, another customer: its own slip
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    EXPECT_EQ(impressos.last(), QList<int> {3});
    // Set again so that this case does not depend on what the previous call did to the flags.
    sql("UPDATE CRECEBER SET FLAG = 'S' WHERE CODIGO IN (1, 2)");
    l.filtrar();
    l.atual = 1;
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.boleto());
    // Receivable 1 was due five days ago and 2 is due in ten days, so 1 goes first although 2 is
    // the current row.
    EXPECT_EQ(impressos.last(), (QList<int> {1, 2}));
    // A receivable received, nothing selected: refused, nothing printed.
    sql("UPDATE CRECEBER SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 3");
    l.filtrar();
    l.atual = 2;
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(l.boleto());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Conta já baixada!"));
    // Three calls have printed so far, and the refused one must not add a fourth.
    EXPECT_EQ(impressos.size(), 3);
}

TEST_F(ConsTitulos, ReciboEExtratoDaContaReceber)
{
    receberAgora(2, "100");
    const int ultimo = receberAgora(2, "50");
    ConsReceberLogica l(dados, dialogos);
    QStringList modelos;
    QList<relatorio::Dados> conjuntos;
    // Keeps the template name and the data in place of showing the report, so the test can inspect
    // both and render one of them later.
    l.mostrarRelatorio = [&](const QString& m, const relatorio::Dados& d, const relatorio::Variaveis&) {
        modelos << m;
        conjuntos << d;
    };
    l.abrir();
    l.atual = 0;
    EXPECT_FALSE(l.extrato()) << "a receivable without receipts has no statement";
    l.atual = 1;
    // The receipt is printed for the key passed in, whereas the statement covers all receipts of
    // the current row. Hence one record in the first data set and two in the second.
    ASSERT_TRUE(l.recibo(ultimo));
    ASSERT_TRUE(l.extrato());
    EXPECT_EQ(modelos, (QStringList {QStringLiteral("RelReciboBobina.fr3"), QStringLiteral("RelExtratoPagamento.fr3")}));
    ASSERT_NE(conjuntos[0].conjunto(QStringLiteral("frxDBRecibo")), nullptr);
    EXPECT_EQ(conjuntos[0].conjunto(QStringLiteral("frxDBRecibo"))->registros(), 1);
    EXPECT_EQ(conjuntos[0].conjunto(QStringLiteral("frxDBClientes"))->valor(0, QStringLiteral("RAZAO")).toString(),
              QStringLiteral("JOSE D'AVILA DA SILVA"));
    ASSERT_NE(conjuntos[1].conjunto(QStringLiteral("frxDBExtratoPagamento")), nullptr);
    EXPECT_EQ(conjuntos[1].conjunto(QStringLiteral("frxDBExtratoPagamento"))->registros(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("extrato.pdf"));
    // Renders the captured data with the real template, which would reveal a field name that the
    // template and the data set do not share.
    relatorio::salvarPdf(relatorio::prepararRelatorio(modelos[1], conjuntos[1]), pdf);
    // Text taken from a PDF has irregular spaces and line breaks; reducing them to single spaces
    // lets whole phrases be found.
    const QString lido = textoDoPdf(pdf).simplified();
    EXPECT_TRUE(lido.contains(QStringLiteral("EXTRATO DE PAGAMENTOS"))) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("100,00")) && lido.contains(QStringLiteral("50,00"))) << lido.toStdString();
}

TEST_F(ConsTitulos, CaixaRecusaEstornoDeOutraSessaoReceber)
{
    // Two receipts from sessions 11 and 12. The list below runs as session 12, so just the second
    // is its own.
    const int deOutra = receberAgora(2, "100", ModoCaixa {true, 11});
    const int daMinha = receberAgora(1, "30", ModoCaixa {true, 12});
    ConsReceberLogica l(dados, dialogos, ModoCaixa {true, 12});
    l.abrir();
    dialogos.confirmacoes = {true};
    l.atual = 1;
    EXPECT_FALSE(l.estornar(deOutra));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Recebimento não foi feita por este caixa!"));
    // The message alone would not prove the refusal, so the receipt is looked up in the table too.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE CODIGO = ?", {deOutra}), 1);
    l.atual = 0;
    EXPECT_TRUE(l.estornar(daMinha));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE CODIGO = ?", {daMinha}), 0);
}

TEST_F(ConsTitulos, BaixasRecusadasPelaListaReceber)
{
    // Receivable 1 is settled directly. That leaves customer 20 with a single open title, number
    // 2.
    sql("UPDATE CRECEBER SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 1");
    ConsReceberLogica l(dados, dialogos);
    int abertas = 0;
    l.abrirBaixa = [&](financeiro::BaixaTituloLogica&) { ++abertas; };
    l.abrirLote = [&](financeiro::BaixaLoteLogica&) { ++abertas; };
    l.abrir();
    l.atual = 0;
    EXPECT_FALSE(l.podeBaixar());
    EXPECT_FALSE(l.baixar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Conta já baixada!"));
    // No customer is chosen yet, so the batch is refused for that reason first.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione o Cliente!"));
    l.escolherPessoa(20);
    l.atual = 1;
    // The customer's list has two rows, but one is already settled, so there are not two titles to
    // settle together.
    EXPECT_FALSE(l.baixarLote());
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"));
    l.cliqueTitulo(1);
    // A number that does not exist empties the list. Settling must then report that there is
    // nothing to settle instead of reading a current row.
    l.setTexto(QStringLiteral("999"));
    EXPECT_FALSE(l.baixar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não existem contas a serem baixadas"));
    EXPECT_EQ(abertas, 0);
}

// The list report of each side with its "PARAMETRO" (the status tab and the search column),
// read back with pdftotext: the current company's titles only.
TEST_F(ConsTitulos, RelatorioDaListaComParametro)
{
    // The field parametro is the exact text of the variable, with its leading space, and contem
    // lists what must be readable in the PDF. The two rows cover both an order chosen by a click
    // and the order the list opens with.
    const struct {
        const LadoLista& lado;
        int coluna; // clicked before the report (0: none)
        const char *parametro, *modelo;
        QStringList contem;
    } lados[] = {
        {financeiro::ladoListaPagar(), 5, " SITUAÇÃO:À Pagar | ORDENADO: Fornecedor", "RelPagar.fr3", {QStringLiteral("CONTAS À PAGAR"), QStringLiteral("DISTRIBUIDORA D'OESTE LTDA"), QStringLiteral("ATACADO BOM PRECO"), QStringLiteral("250,00")}},
        {financeiro::ladoListaReceber(), 0, " SITUAÇÃO:À Receber | ORDENADO: Número", "RelReceber.fr3", {QStringLiteral("JOSE D'AVILA DA SILVA"), QStringLiteral("MARIA DE SOUZA"), QStringLiteral("250,00")}},
    };
    for (const auto& c : lados) {
        SCOPED_TRACE(c.modelo);
        ConsTitulosLogica l(dados, dialogos, c.lado);
        l.abrir();
        l.setSituacao(FiltroTitulos::Abertas);
        if (c.coluna > 0)
            l.cliqueTitulo(c.coluna);
        const relatorio::Variaveis v = l.variaveisRelatorio();
        const QString parametro = QString::fromUtf8(c.parametro);
        // The variables are a function from a name to an optional value, so a missing name becomes
        // an empty text and fails the comparison instead of the access.
        EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), parametro);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        relatorio::salvarPdf(relatorio::prepararRelatorio(QString::fromLatin1(c.modelo), l.dadosRelatorio(), v), pdf);
        const QString lido = textoDoPdf(pdf).simplified();
        // Adds the text that was read to the message of a failed check below, as the PDF goes away
        // with its temporary directory.
        SCOPED_TRACE(lido.toStdString());
        // The leading space is removed because simplified() has already dropped or merged such
        // spaces in the text read back.
        EXPECT_TRUE(lido.contains(parametro.trimmed()));
        for (const QString& s : c.contem)
            EXPECT_TRUE(lido.contains(s)) << s.toStdString();
        // 99,00 is the amount of title 4 on both sides and matches no other title's amount, so
        // finding it would mean that company 2 leaked into the report.
        EXPECT_FALSE(lido.contains(QStringLiteral("99,00"))) << "another company's title";
    }
}

} // namespace
} // namespace quorel::teste
