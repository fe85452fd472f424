// The report screens' logic on one fixture database: the rows each filter gives (tables of
// expected rows), the "all" rows that add no condition, the commission arithmetic, the ABC
// curve's runs kept apart, the NF-e history rows found by their key, the receivables' overdue
// interest, the cash book's balances and the dashboard's figures of the login company.
#include "sales/comissao.h"
#include "sales/curva_abc.h"
#include "sales/dashboard.h"
#include "sales/historico_vendas.h"
#include "sales/relatorios_financeiros.h"
#include "sales/tests/ambiente_relatorios.h"

namespace quorel::teste {
namespace {

using namespace vendas;

// The parse result is dereferenced at once, so pass only literals that Currency can read, with a
// point as decimal separator. More than two decimals are accepted, as in 80.004.
Currency rs(const char* v)
{
    return *Currency::parse(QString::fromLatin1(v));
}

class RelComissao : public AmbienteRelatorios {
protected:
    // Constructed together with the fixture object, before any SetUp has run, so it only receives
    // dados here. Loading the lists and setting the period wait for SetUp.
    ComissaoLogica logica {dados};
    void SetUp() override
    {
        // GoogleTest calls this override and not the base one, so the base must be called by hand,
        // and first: the lists load from what it prepares, and inicio and fim are copied after it
        // has finished.
        AmbienteRelatorios::SetUp();
        logica.carregarListas();
        logica.inicio = inicio;
        logica.fim = fim;
    }
    // Flattens the summary to one "name=commission" text per row, so a single comparison checks
    // values, row count and order. A row without a salesperson starts with the equals sign.
    QStringList resumo()
    {
        QStringList r;
        for (const auto& l : logica.resumo())
            r << l.nome + QLatin1Char('=') + l.comissao.toString();
        return r;
    }
};

TEST_F(RelComissao, ResumoPorFiltro)
{
    // Zero in empresa or vendedor is the "all" choice. ELIS's 6.50 is 5 % of sale 101's 90.00 plus
    // 5 % of the NF-e's 40.00, that is 4.50 + 2.00. A salesperson with nothing in the chosen
    // company gives no row at all, not a row of zero.
    struct Caso {
        int empresa, vendedor;
        QStringList esperado;
    };
    // Company 2's sale and NF-e are CARLOS's at 1 %; the sale without a salesperson is the row
    // with an empty name; FABIO has no rate; cancelled, open, saved and typing sales earn nothing.
    const Caso casos[] = {
        {0, 0, {"=0.00", "CARLOS DA OUTRA=3.00", "DORA=2.50", "ELIS=6.50", "FABIO SEM TAXA=0.00"}},
        {1, 0, {"=0.00", "DORA=2.50", "ELIS=6.50", "FABIO SEM TAXA=0.00"}},
        {2, 0, {"CARLOS DA OUTRA=3.00"}},
        {0, 5, {"ELIS=6.50"}},
        {2, 5, {}},
    };
    // The fixture's one logica serves all the cases, so both filters are assigned on every pass;
    // otherwise a value from the row before would still filter.
    for (const auto& c : casos) {
        logica.empresa = c.empresa;
        logica.vendedor = c.vendedor;
        EXPECT_EQ(resumo(), c.esperado) << "empresa " << c.empresa << " vendedor " << c.vendedor;
    }
}

TEST_F(RelComissao, DetalheCalculaComoOResumo)
{
    logica.empresa = 1;
    QStringList linhas;
    // The first arg call replaces %1 and %2 together, so a percent sign inside a name could not be
    // taken for a later placeholder. The bare percent sign after %6 has no digit behind it and
    // stays as text.
    for (const auto& l : logica.detalhe())
        linhas << QStringLiteral("%1 %2 %3 %4 base=%5 %6%=%7")
                      .arg(l.tipo, l.nome)
                      .arg(l.numero)
                      .arg(l.codigo)
                      .arg(l.total.toString(), l.percComissao.toString(), l.valorComissao.toString());
    // The NF-e earns on its item total of 40.00, not on the document total of 41.00 that the
    // history shows with its 1.00 surcharge: 5 % of 40.00 is 2.00. The sale without a salesperson
    // leaves two blanks in a row where the name would be.
    EXPECT_EQ(linhas, (QStringList {
                          QStringLiteral("NFE ELIS 7001 2 base=40.00 5.00%=2.00"),
                          QStringLiteral("VENDA  103 1 base=50.00 0.00%=0.00"),
                          QStringLiteral("VENDA DORA 102 2 base=100.00 2.50%=2.50"),
                          QStringLiteral("VENDA ELIS 101 1 base=90.00 5.00%=4.50"),
                          QStringLiteral("VENDA FABIO SEM TAXA 110 2 base=40.00 0.00%=0.00"),
                      }));
    // Each salesperson's detail adds up to the summary.
    QHash<QString, Currency> soma;
    // Rows are summed under the name, the only link between both lists here, so all rows with an
    // empty name fall into one sum, as they do in the summary.
    for (const auto& l : logica.detalhe())
        soma[l.nome] += l.valorComissao;
    for (const auto& r : logica.resumo())
        EXPECT_EQ(soma.value(r.nome), r.comissao) << r.nome.toStdString();
    // The base comes first and the percentage second: 100.00 at 2.50 % gives 2.50.
    EXPECT_EQ(valorComissao(rs("100.00"), rs("2.50")), rs("2.50"));
    EXPECT_EQ(valorComissao(rs("33.33"), rs("1.50")), rs("0.50")); // 0.49995 to cents
}

TEST_F(RelComissao, PeriodoVazioAvisaEParametroDescreveFiltros)
{
    logica.empresa = 1;
    logica.vendedor = 4;
    // The description shows names, not codes, taking them from the lists that SetUp loaded;
    // salesperson 4 is DORA.
    EXPECT_EQ(logica.parametro(), QStringLiteral("PERÍODO DE 01/03/2026 ATÉ 31/03/2026 | EMPRESA: MERCEARIA BOA VISTA | VENDEDORES:DORA"));
    const auto pedido = logica.relatorio(dialogos);
    ASSERT_TRUE(pedido.has_value());
    EXPECT_EQ(pedido->modelo, QStringLiteral("RelComissaoResumido.fr3"));
    // A one-day period with no sales. Both report kinds must give no request and exactly one
    // message.
    logica.inicio = logica.fim = QDate(2026, 4, 1);
    for (auto tipo : {ComissaoLogica::Tipo::Resumido, ComissaoLogica::Tipo::Detalhado}) {
        logica.tipo = tipo;
        // Messages pile up in registros, so it is emptied before each kind; otherwise the second
        // pass would find two and fail the size check.
        dialogos.registros.clear();
        EXPECT_FALSE(logica.relatorio(dialogos).has_value());
        ASSERT_EQ(dialogos.registros.size(), 1);
        EXPECT_EQ(dialogos.registros.first().texto, QStringLiteral("Registros não encontrado."));
    }
}

class RelCurvaAbc : public AmbienteRelatorios { };

// Prints each product as code, running percentage and class, for instance "2:90.00B". The
// percentage is cumulative: it includes the products listed before it.
QString curvas(const QList<ProdutoCurva>& l)
{
    QStringList r;
    for (const auto& p : l)
        r << QStringLiteral("%1:%2%3").arg(p.produto).arg(p.percentual.toString()).arg(p.curva);
    return r.join(QLatin1Char(' '));
}

TEST(CurvaAbcClasses, LimitesInclusivosEZero)
{
    // Up to 80 % is A, up to 95 % is B and the rest is C, judged on the running share including
    // the product itself. With 50, 30, 15 and 5 the shares are 50, 80, 95 and 100, so both limits
    // fall in the better class. A lone product reaches 100 % and is C, while a grand total of zero
    // gives 0.00 and A with no division.
    struct Caso {
        QList<const char*> totais;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"70", "20", "10"}, "1:70.00A 2:90.00B 3:100.00C"},
        {{"50", "30", "15", "5"}, "1:50.00A 2:80.00A 3:95.00B 4:100.00C"},
        {{"0", "0"}, "1:0.00A 2:0.00A"},
        {{"85", "15"}, "1:85.00B 2:100.00C"},
        {{"12.34"}, "1:100.00C"},
        // A share of 80.004 is stored as 80.00, and the stored value is what is classified.
        {{"80.004", "19.996"}, "1:80.00A 2:100.00C"},
    };
    for (const auto& c : casos) {
        QList<ProdutoCurva> l;
        int n = 0;
        // Products are numbered from 1 in list order. The totals are given from largest to
        // smallest, the order in which the running share is meant to grow.
        for (const char* t : c.totais)
            l.append({++n, {}, {}, rs(t)});
        // Works in place, filling percentual and curva of the list it is given.
        classificarCurvaAbc(l);
        EXPECT_EQ(curvas(l), QString::fromLatin1(c.esperado));
    }
}

TEST_F(RelCurvaAbc, VendasContadasPorEmpresaEPeriodo)
{
    // Company 1 in March sells 170.00, 140.00 and 50.00 of products 2, 1 and 4, 360.00 in all: 170
    // / 360 is 47.22 % and 310 / 360 is 86.11 %. Without the period, February's 70.00 lifts
    // product 1 to 210.00 of 430.00, and it moves to the top with 48.84 %.
    struct Caso {
        int empresa;
        bool periodo;
        const char* esperado; // by class, then revenue
    };
    // Sales 'A' (105) and 'C' (104) never count; 'F', 'G' and 'X' do. Product 1: 90 + 50 (+ 70 in
    // February); product 2: 100 + 30 + 40; product 4: 30 + 20; product 3: company 2's 200.
    const Caso casos[] = {
        {1, true, "2:47.22A 1:86.11B 4:100.00C"},
        {1, false, "1:48.84A 2:88.37B 4:100.00C"},
        {0, true, "3:35.71A 2:66.07A 1:91.07B 4:100.00C"},
        {2, false, "3:100.00C"},
    };
    for (const auto& c : casos) {
        CurvaAbcLogica l(dados);
        l.empresa = c.empresa;
        // When this is false the two dates set below are ignored, which is why the second case
        // still counts the February sale. The dates are texts here, as typed on the screen, unlike
        // the QDate fields of the other reports.
        l.informarPeriodo = c.periodo;
        l.inicio = QStringLiteral("01/03/2026");
        l.fim = QStringLiteral("31/03/2026");
        // gerar has to run before linhas, which only gives the rows of the run that gerar
        // produced.
        ASSERT_TRUE(l.gerar(dialogos));
        EXPECT_EQ(curvas(l.linhas()), QString::fromLatin1(c.esperado)) << "empresa " << c.empresa;
    }
}

TEST_F(RelCurvaAbc, DuasExecucoesNaoSeMisturam)
{
    // Both objects stay alive over the same database, and both generate before either is read, as
    // two open screens would.
    CurvaAbcLogica a(dados), b(dados);
    a.empresa = 1;
    b.empresa = 2;
    ASSERT_TRUE(a.gerar(dialogos));
    ASSERT_TRUE(b.gerar(dialogos));
    EXPECT_NE(a.execucao(), b.execucao());
    // The second run did not empty the first one's rows, nor mix its own into them.
    EXPECT_EQ(curvas(a.linhas()), QStringLiteral("1:48.84A 2:88.37B 4:100.00C"));
    EXPECT_EQ(curvas(b.linhas()), QStringLiteral("3:100.00C"));
    // A rerun of the same screen replaces only its own rows.
    ASSERT_TRUE(a.gerar(dialogos));
    // Three rows again, not six: the rerun removed its earlier rows before adding the new ones,
    // and the next line shows that b's row survived it.
    EXPECT_EQ(curvas(a.linhas()), QStringLiteral("1:48.84A 2:88.37B 4:100.00C"));
    EXPECT_EQ(curvas(b.linhas()), QStringLiteral("3:100.00C"));
}

TEST_F(RelCurvaAbc, DataInvalidaOuNadaVendido)
{
    CurvaAbcLogica l(dados);
    l.informarPeriodo = true;
    // A well-formed text that is no calendar date, a text with letters, and a date mask left
    // blank.
    for (const char* ruim : {"31/02/2026", "ab/cd/efgh", "  /  /    "}) {
        l.inicio = QString::fromLatin1(ruim);
        dialogos.registros.clear();
        // Counted just before the call, so the later comparison proves that a refused date neither
        // adds rows to CURVA_ABC nor clears it, whatever it already held.
        const int linhasAntes = valor("SELECT COUNT(*) FROM CURVA_ABC").toInt();
        EXPECT_FALSE(l.relatorio(dialogos).has_value()) << ruim;
        ASSERT_EQ(dialogos.registros.size(), 1);
        EXPECT_EQ(dialogos.registros.first().texto, kDataInvalida);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CURVA_ABC").toInt(), linhasAntes);
    }
    // Valid dates with no sales behind them follow another path from bad dates: the message says
    // there is nothing to show.
    l.inicio = l.fim = QStringLiteral("01/01/2020");
    dialogos.registros.clear();
    EXPECT_FALSE(l.relatorio(dialogos).has_value());
    ASSERT_EQ(dialogos.registros.size(), 1);
    EXPECT_EQ(dialogos.registros.first().texto, QStringLiteral("Não existe nenhum registro para ser visualizado!"));
}

class RelHistorico : public AmbienteRelatorios { };

QStringList historico(const HistoricoVendasLogica& l)
{
    QStringList r;
    for (const auto& h : l.linhas())
        r << QStringLiteral("%1 %2 %3").arg(h.tipo).arg(h.numero).arg(h.total.toString());
    return r;
}

TEST_F(RelHistorico, LinhasPorTipoEFiltro)
{
    // Kind 1 filters by customer, kind 2 by salesperson and kind 4 by both; zero means all. Sale
    // 109 lies outside March, so it appears only when periodo is false.
    struct Caso {
        const char* tipo;
        int cliente, vendedor;
        bool periodo;
        HistoricoVendasLogica::Ordem ordem;
        QStringList esperado;
    };
    using O = HistoricoVendasLogica::Ordem;
    // Company 1 only; 'C' and 'A' never, 'G' and 'X' listed; the NF-e from sale 101, the one moving
    // no stock and the cancelled one are left out; the sale without customer is in "all".
    const QStringList todosPorData {"PDV 109 70.00", "PDV 101 90.00", "PDV 102 100.00", "PDV 103 50.00", "PDV 110 40.00",
                                    "NFE 7001 41.00", "PDV 106 60.00", "PDV 107 20.00"};
    // By date the oldest comes first, by value the largest. The NF-e sorts by its full 41.00,
    // surcharge included, and so stands just above sale 110's 40.00.
    const Caso casos[] = {
        {"4", 0, 0, false, O::Data, todosPorData},
        {"4", 0, 0, true, O::Valor, {"PDV 102 100.00", "PDV 101 90.00", "PDV 106 60.00", "PDV 103 50.00", "NFE 7001 41.00", "PDV 110 40.00", "PDV 107 20.00"}},
        {"1", 20, 0, true, O::Data, {"PDV 101 90.00", "PDV 110 40.00", "NFE 7001 41.00", "PDV 106 60.00"}},
        {"1", 0, 0, false, O::Data, todosPorData},
        // Kind 1 hides the salesperson: a value left in its look-up does not filter.
        {"1", 21, 5, true, O::Data, {"PDV 103 50.00", "PDV 107 20.00"}},
        {"2", 0, 5, true, O::Data, {"PDV 101 90.00", "NFE 7001 41.00"}},
        {"4", 20, 5, false, O::Data, {"PDV 109 70.00", "PDV 101 90.00", "NFE 7001 41.00"}},
    };
    for (const auto& c : casos) {
        HistoricoVendasLogica l(dados, QString::fromLatin1(c.tipo));
        l.cliente = c.cliente;
        l.vendedor = c.vendedor;
        l.informarPeriodo = c.periodo;
        l.inicio = inicio;
        l.fim = fim;
        l.ordem = c.ordem;
        EXPECT_EQ(historico(l), c.esperado) << "tipo " << c.tipo << " cliente " << c.cliente << " vendedor " << c.vendedor;
    }
}

TEST_F(RelHistorico, NfeEncontraItensEPagamentosPelaChave)
{
    HistoricoVendasLogica l(dados, QStringLiteral("4"));
    l.detalhado = true;
    // Kept in a variable because nota and venda below are iterators into this list and must not
    // outlive it.
    const auto linhas = l.linhas();
    const auto nota = std::find_if(linhas.begin(), linhas.end(), [](const auto& h) { return h.tipo == QLatin1String("NFE"); });
    ASSERT_NE(nota, linhas.end());
    // The code 501 is the document's key, while 7001 is only the number printed on it. Items and
    // payments are fetched from the row itself, which carries that key.
    EXPECT_EQ(nota->codigo, 501);
    EXPECT_EQ(nota->acrescimo, rs("1.00"));
    const auto itens = l.itens(*nota);
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens.first().produto, 2);
    EXPECT_EQ(itens.first().total, rs("40.00"));
    QStringList pg;
    for (const auto& p : l.pagamentos(*nota))
        pg << p.descricao + QLatin1Char('=') + p.valor.toString();
    EXPECT_EQ(pg, (QStringList {"A VISTA=15.00", "A PRAZO=25.00"}));
    const auto venda = std::find_if(linhas.begin(), linhas.end(), [](const auto& h) { return h.numero == 101; });
    // The same list is used again for sale 101, whose payments of 50.00 and 40.00 add up to its
    // 90.00 total.
    pg.clear();
    for (const auto& p : l.pagamentos(*venda))
        pg << p.descricao + QLatin1Char('=') + p.valor.toString();
    EXPECT_EQ(pg, (QStringList {"DINHEIRO=50.00", "CARTAO=40.00"}));
    // The report's datasets carry the document's key on every detail row.
    const auto pedido = l.relatorio();
    EXPECT_EQ(pedido.modelo, QStringLiteral("RelHist_Vendas_D.fr3"));
    const auto* itensNfe = pedido.dados.conjunto(QStringLiteral("frxDBItensNFe"));
    ASSERT_NE(itensNfe, nullptr);
    ASSERT_EQ(itensNfe->registros(), 1);
    // The key joins the type and the code, so an NF-e and a sale that share a code cannot take
    // each other's detail rows.
    EXPECT_EQ(itensNfe->linha(0).first().toString(), QStringLiteral("NFE:501"));
}

TEST_F(RelHistorico, AtivarVoltaAoTodosEParametro)
{
    HistoricoVendasLogica l(dados, QStringLiteral("1"));
    EXPECT_EQ(l.titulo(), QStringLiteral("Rel. de Vendas p/ Cliente"));
    EXPECT_EQ(l.parametro(), QStringLiteral(" CLIENTE:<todos os clientes>"));
    l.cliente = 20;
    l.informarPeriodo = true;
    l.inicio = inicio;
    l.fim = fim;
    EXPECT_EQ(l.parametro(), QStringLiteral(" CLIENTE:JOSE DA SILVA | PERÍODO DE:01/03/2026 ATÉ 31/03/2026"));
    // Activating the screen returns the customer to "all" and the dates to the span from the first
    // of the current month until today, but leaves the period switch as the user had it.
    l.ativar();
    EXPECT_EQ(l.cliente, 0);
    EXPECT_TRUE(l.informarPeriodo);
    EXPECT_EQ(l.fim, QDate::currentDate());
    EXPECT_EQ(l.inicio, inicioDoMes(QDate::currentDate()));
}

class RelFinanceiro : public AmbienteRelatorios { };

TEST_F(RelFinanceiro, ReceberEPagarPorFiltro)
{
    using T = TitulosRelatorioLogica::TipoPeriodo;
    using S = TitulosRelatorioLogica::Situacao;
    struct Caso {
        bool receber;
        int empresa, pessoa;
        T periodo;
        S situacao;
        QStringList esperado;
    };
    // "Today" is 12/03/2026; rows without DOC never appear.
    const Caso casos[] = {
        {true, 0, 0, T::Todos, S::Todos, {"501-1", "R2", "R3", "R5", "R6"}},
        {true, 1, 0, T::Vencimento, S::Todos, {"R2", "R3", "R6", "501-1"}},
        {true, 0, 0, T::Vencimento, S::Abertas, {"R5", "501-1"}},
        {true, 0, 0, T::Vencimento, S::Atrasadas, {"R2", "R6"}},
        {true, 0, 21, T::Vencimento, S::Pagas, {"R3"}},
        {false, 0, 0, T::Emissao, S::Todos, {"P1", "P2"}},
        {false, 1, 0, T::Emissao, S::Todos, {"P1"}},
        {false, 0, 0, T::Baixa, S::Todos, {}},
    };
    for (const auto& c : casos) {
        TitulosRelatorioLogica l(dados, c.receber ? titulosReceber() : titulosPagar());
        // The current date is a field, so what counts as overdue does not change with the day the
        // tests run.
        l.hoje = QDate(2026, 3, 12);
        l.inicio = inicio;
        l.fim = fim;
        l.empresa = c.empresa;
        l.pessoa = c.pessoa;
        l.tipoPeriodo = c.periodo;
        l.situacao = c.situacao;
        QStringList docs;
        for (const auto& t : l.linhas())
            docs << t.doc;
        // The pointer difference is the row's index in the table, enough to find the failing case.
        EXPECT_EQ(docs, c.esperado) << (c.receber ? "receber" : "pagar") << " caso " << (&c - casos);
    }
}

TEST_F(RelFinanceiro, JurosDeAtrasoSobreOSaldoDaLinha)
{
    TitulosRelatorioLogica l(dados, titulosReceber());
    // Simple interest on the open balance: 60.00 x 0.5 % x 11 days is 3.30, where compounding
    // would give 3.38. R3 keeps its 7 days but, being paid, earns nothing.
    l.hoje = QDate(2026, 3, 12);
    QStringList r;
    for (const auto& t : l.linhas())
        r << QStringLiteral("%1 %2d %3").arg(t.doc).arg(t.diasAtraso).arg(t.jurosAtraso.toString());
    // R2: 11 days past due (beyond 2 days' grace), 0.5 % a day on its own 60.00 open = 3.30;
    // R6 is within the grace; R5 belongs to company 2 (1 % a day, no grace) and is not yet due.
    EXPECT_EQ(r, (QStringList {"501-1 0d 0.00", "R2 11d 3.30", "R3 7d 0.00", "R5 0d 0.00", "R6 0d 0.00"}));
    EXPECT_EQ(jurosAtraso(rs("0.33"), 3, rs("100.00")), rs("0.99"));
    const auto pedido = l.relatorio();
    // respostas gives a function that looks up a report variable by name and may find none, hence
    // value_or. Its amounts are texts with a decimal comma.
    EXPECT_EQ(pedido.respostas()(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral("<TODO O PERÍODO>"));
    EXPECT_EQ(pedido.respostas()(QStringLiteral("SALDO")).value_or(QString()), QStringLiteral("0,00"));
}

TEST_F(RelFinanceiro, CaixaSaldoInicialEFinal)
{
    CaixaRelatorioLogica l(dados);
    l.carregarListas();
    struct Caso {
        int conta, empresa;
        bool periodo;
        QDate i, f;
        int linhas;
        const char *anterior, *final_;
    };
    // The closing balance is the opening one plus entries minus exits: 433.00 + 15.00 - 40.00 is
    // 408.00. Account 1 has only the entry, giving 448.00; all companies add 70.00 and give
    // 478.00. Without a period the opening balance is zero.
    const Caso casos[] = {
        // March, company 1: opening 500 - 100 + 33 = 433; entries 15, exits 40.
        {0, 1, true, inicio, fim, 2, "433.00", "408.00"},
        {1, 1, true, inicio, fim, 1, "433.00", "448.00"},
        {0, 0, true, inicio, fim, 3, "433.00", "478.00"},
        // April: the opening balance takes every account, the sub-cash's 999.00 included; no
        // movement gives a closing balance of 0.
        {0, 1, true, QDate(2026, 4, 1), QDate(2026, 4, 30), 0, "1407.00", "0.00"},
        {0, 2, false, {}, {}, 1, "0.00", "70.00"},
    };
    for (const auto& c : casos) {
        l.conta = c.conta;
        l.empresa = c.empresa;
        l.informarPeriodo = c.periodo;
        l.inicio = c.i;
        l.fim = c.f;
        // Movement and opening balance are read only after all five filters are set, since both
        // depend on them and saldoFinal combines the two.
        const auto mov = l.movimento();
        const Currency anterior = l.saldoAnterior();
        EXPECT_EQ(mov.size(), c.linhas) << "caso " << (&c - casos);
        EXPECT_EQ(anterior, rs(c.anterior)) << "caso " << (&c - casos);
        EXPECT_EQ(l.saldoFinal(mov, anterior), rs(c.final_)) << "caso " << (&c - casos);
    }
}

class Dashboard : public AmbienteRelatorios { };

TEST(DashboardPeriodos, SemanasSemestresEComparacao)
{
    // i and f bound the current period, ia and fa the one it is compared with.
    struct Caso {
        TPeriodo p;
        QDate hoje;
        QDate i, f, ia, fa;
        const char* passado;
    };
    // The comparison is with the whole preceding calendar unit, not with an equal number of days:
    // March 2024 is set against 1 to 29 February. The current period also runs to its end, past
    // today: 10 March with pAno ends on 31 December.
    const Caso casos[] = {
        {TPeriodo::pHoje, {2026, 3, 1}, {2026, 3, 1}, {2026, 3, 1}, {2026, 2, 28}, {2026, 2, 28}, "Ontem"},
        {TPeriodo::pOntem, {2026, 3, 1}, {2026, 2, 28}, {2026, 2, 28}, {2026, 2, 27}, {2026, 2, 27}, "Anteontem"},
        // A Sunday belongs to the week that began on the Monday before it.
        {TPeriodo::pSemana, {2026, 3, 15}, {2026, 3, 9}, {2026, 3, 15}, {2026, 3, 2}, {2026, 3, 8}, "Semana passada"},
        {TPeriodo::pSemana, {2026, 1, 1}, {2025, 12, 29}, {2026, 1, 4}, {2025, 12, 22}, {2025, 12, 28}, "Semana passada"},
        {TPeriodo::pMes, {2024, 3, 31}, {2024, 3, 1}, {2024, 3, 31}, {2024, 2, 1}, {2024, 2, 29}, "Mês passado"},
        {TPeriodo::pSemestre, {2026, 6, 30}, {2026, 1, 1}, {2026, 6, 30}, {2025, 7, 1}, {2025, 12, 31}, "Semestre passado"},
        {TPeriodo::pSemestre, {2026, 7, 1}, {2026, 7, 1}, {2026, 12, 31}, {2026, 1, 1}, {2026, 6, 30}, "Semestre passado"},
        {TPeriodo::pAno, {2026, 3, 10}, {2026, 1, 1}, {2026, 12, 31}, {2025, 1, 1}, {2025, 12, 31}, "Ano passado"},
    };
    for (const auto& c : casos) {
        const Periodo p = calcularPeriodo(c.p, c.hoje);
        EXPECT_EQ(p.dataI, c.i) << int(c.p) << " " << c.hoje.toString().toStdString();
        EXPECT_EQ(p.dataF, c.f) << int(c.p);
        EXPECT_EQ(p.dataI_A, c.ia) << int(c.p);
        EXPECT_EQ(p.dataF_A, c.fa) << int(c.p);
        // Decoded as UTF-8 because of the accent in "Mês"; the plain ASCII tables elsewhere can
        // use Latin-1.
        EXPECT_EQ(p.passado, QString::fromUtf8(c.passado));
    }
    EXPECT_EQ(itensPeriodo().size(), 6);
}

TEST(DashboardCartoes, VariacaoSinalECor)
{
    struct Caso {
        const char *atual, *anterior, *total, *percentual, *linha;
        QColor cor;
    };
    // The variation is the change over the earlier value: (1388.88 - 1234.56) / 1234.56 is 12.50
    // %. An earlier value of zero gives +0,00 % instead of a division, even when there is
    // something today. No change counts as a rise for sign and colour.
    const Caso casos[] = {
        {"0", "0", "0,00", "(+0,00%)", "Ontem R$ 0,00", kCorAlta},
        {"50", "100", "50,00", "(-50,00%)", "Ontem R$ 100,00", kCorQueda},
        {"150", "100", "150,00", "(+50,00%)", "Ontem R$ 100,00", kCorAlta},
        {"1388.88", "1234.56", "1.388,88", "(+12,50%)", "Ontem R$ 1.234,56", kCorAlta},
        {"10", "0", "10,00", "(+0,00%)", "Ontem R$ 0,00", kCorAlta},
    };
    for (const auto& c : casos) {
        const Cartao k = montarCartao(rs(c.atual), rs(c.anterior), QStringLiteral("Ontem"));
        EXPECT_EQ(k.total, QString::fromLatin1(c.total));
        EXPECT_EQ(k.percentual, QString::fromLatin1(c.percentual));
        EXPECT_EQ(k.anterior, QString::fromLatin1(c.linha));
        EXPECT_EQ(k.cor, c.cor) << c.atual;
        EXPECT_EQ(k.legenda, QStringLiteral("Em relação ao período anterior"));
    }
}

TEST_F(Dashboard, FigurasDaEmpresaDoLogin)
{
    DashboardLogica l(dados);
    // This one call computes all the cards, the ranking and the chart for the login company; dia,
    // 10/03/2026, plays the part of today.
    l.definirPeriodo(TPeriodo::pHoje, dia);
    // Today: sales 101, 102, 103 and 110 closed (280.00) against nothing yesterday; company 2's
    // 200.00 and its 999.00 receipt are not counted.
    EXPECT_EQ(l.vendas.total, QStringLiteral("280,00"));
    EXPECT_EQ(l.vendas.percentual, QStringLiteral("(+0,00%)"));
    EXPECT_EQ(l.recebimentos.total, QStringLiteral("150,00"));
    EXPECT_EQ(l.recebimentos.percentual, QStringLiteral("(+50,00%)"));
    // The colour follows the sign alone, so a fall in payments is shown in the same colour as a
    // fall in sales.
    EXPECT_EQ(l.pagamentos.percentual, QStringLiteral("(-50,00%)"));
    EXPECT_EQ(l.pagamentos.cor, kCorQueda);
    // General cash at the end of today: 500 - 100 + 33 + 15; yesterday 433.
    EXPECT_EQ(l.caixa.total, QStringLiteral("448,00"));
    EXPECT_EQ(l.caixa.anterior, QStringLiteral("Ontem R$ 433,00"));
    QStringList top;
    for (const auto& p : l.top)
        top << QStringLiteral("%1 %2 %3").arg(p.produto).arg(p.quantidade.toString(3), p.total.toString());
    // Both products sold 140.00; product 2 stands first with 4 units against 2.
    EXPECT_EQ(top, (QStringList {"2 4.000 140.00", "1 2.000 140.00"}));
    QStringList barras;
    // The bar colours alternate by position, so the third bar has the first one's colour again.
    for (const auto& b : l.grafico)
        barras << b.descricao + QLatin1Char('=') + b.valor.toString() + QLatin1Char(' ') + b.cor.name();
    // The chart reads each payment row's own status: sale 104 is cancelled but its row is 'F'.
    EXPECT_EQ(barras, (QStringList {"CARTAO=1040.00 #4fc8d9", "DINHEIRO=50.00 #e0dddb", "PIX=100.00 #4fc8d9"}));
    EXPECT_EQ(l.textoPeriodo(), QStringLiteral("10/03/2026 - 10/03/2026"));
    EXPECT_EQ(l.textoComparacao(), QStringLiteral("09/03/2026 - 09/03/2026"));
}

} // namespace
} // namespace quorel::teste
