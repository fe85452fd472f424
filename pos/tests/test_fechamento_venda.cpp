// F10 and the closing of a sale on a real database: every payment method's postings with every
// row asserted, the credit checks, discount and surcharge spread over the items, finishing the
// sale with its cash-session movement, the terminal's closing actions, and a whole sale rung up,
// paid and closed through the logic classes.
#include "pos/cash/fechamento.h"
#include "pos/sale/itens.h"
#include "pos/payment/parcelas.h"
#include "pos/tests/ambiente_pagamento.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace quorel::teste {
namespace {

using pos::ContaDepositoLogica;
using pos::PagamentoLogica;
using pos::ParcelasLogica;

class Fechamento : public AmbientePagamento {
protected:
    // What the posting dialogs do in each test.
    std::function<void(ParcelasLogica&)> aoParcelar = [](ParcelasLogica& p) {
        p.abrir();
        p.concluir();
    };
    std::optional<int> contaDeposito;
    int supervisores = 0;
    bool autorizaSupervisor = true;

    void SetUp() override
    {
        AmbientePagamento::SetUp();
        sql("UPDATE VENDAS_TERMINAIS SET IMPRIME = 'N', FLAG = NULL, EXIBE_F3 = 'S', EXIBE_F4 = 'S', EXIBE_F5 = 'S', EXIBE_F6 = 'S'");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (20, 'BANCO DO BRASIL', 'B', 'S')");
        sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = 10 WHERE CODIGO = 1");
        dados.eSupervisor = true;
    }
    std::unique_ptr<PagamentoLogica> pagamento(int v)
    {
        auto p = std::make_unique<PagamentoLogica>(dados, dialogos);
        p->abrirParcelas = [this](ParcelasLogica& par) {
            dialogos.confirmacoes.prepend(true); // "Deseja Gerar Parcelas?"
            aoParcelar(par);
        };
        p->escolherContaDeposito = [this](ContaDepositoLogica& d) -> std::optional<int> {
            if (contaDeposito && !d.concluir(*contaDeposito))
                return std::nullopt;
            return contaDeposito;
        };
        p->supervisor = [this] {
            ++supervisores;
            dados.vAutorizar = autorizaSupervisor;
            return autorizaSupervisor;
        };
        EXPECT_TRUE(p->abrir(v));
        return p;
    }
    // The sale's cash-book rows, one text per row, by code.
    QStringList caixa(int v)
    {
        QStringList r;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT EMISSAO || '|' || EMPRESA || '|' || DOC || '|' || HISTORICO || '|' || ENTRADA || '|' || SAIDA || '|' || "
                           "TIPO_MOVIMENTO || '|' || COALESCE(FKPLANO, 0) || '|' || COALESCE(FKCONTA, 0) || '|' || COALESCE(FK_CARTAO, 0) || '|' || "
                           "COALESCE(FPG, 0) || '|' || COALESCE(ECARTAO, '-') || '|' || FKVENDA || '|' || TRANSFERENCIA || '|' || ID_USUARIO "
                           "FROM CAIXA WHERE FKVENDA = ? ORDER BY CODIGO"),
            {v});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    static QString dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }
    QString ultimaMensagem() const { return dialogos.mensagens().isEmpty() ? QString() : dialogos.mensagens().last(); }
};

// Cash with change: nothing posted but the change; finishing writes the sale, its rows and the
// cash-session movement, and the drawer's expected cash counts the sale net of change.
TEST_F(Fechamento, DinheiroComTrocoFinalizaSemDocumentoFiscal)
{
    auto p = pagamento(venda);
    pagar(*p, {{1, "100.00"}});
    EXPECT_EQ(p->textoTroco(), QStringLiteral("40,00"));
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    EXPECT_EQ(p->pagina(), PagamentoLogica::Pagina::Finaliza);
    EXPECT_EQ(p->legenda(), QStringLiteral("Tipo de Impressão"));
    EXPECT_TRUE(caixa(venda).isEmpty());
    EXPECT_EQ(texto("SELECT DINHEIRO || '|' || TROCO || '|' || TOTAL || '|' || SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("100.00|40.00|60.00|X"));
    EXPECT_EQ(dinheiroDe("SELECT TROCO FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = 1", {venda}), c("40"));
    EXPECT_EQ(dinheiroDe("SELECT SUM(TROCO) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {venda}), c("40"));
    EXPECT_TRUE(p->painelVisivel(QStringLiteral("pnFinalizar")));

    p->btnFinalizarClick();
    EXPECT_TRUE(p->vFinalizou);
    EXPECT_EQ(texto("SELECT SITUACAO || TIPO || FLAG_NFCE || '|' || LOTE || '|' || NECF FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}),
              QStringLiteral("FVN|%1|0").arg(dados.Lote));
    // The zero rows went; the cash row reads finished for the cash summary.
    EXPECT_EQ(texto("SELECT LIST(ID_FORMA || ':' || VALOR || ':' || SITUACAO) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {venda}),
              QStringLiteral("1:100.00:F"));
    EXPECT_EQ(texto("SELECT ID_CONTA_CAIXA || '|' || ID_USUARIO || '|' || HISTORICO || '|' || DATA || '|' || ENTRADA || '|' || SAIDA "
                    "|| '|' || TROCA || '|' || SALDO || '|' || LOTE FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?",
                    {venda}),
              QStringLiteral("3|7|REF.VENDA Nº%1|%2|60.00|0.00|0.00|60.00|%3").arg(venda).arg(dia(0)).arg(dados.Lote));
    const auto movimentos = pos::movimentosDaSessao(dados, 7, dados.Lote);
    EXPECT_EQ(pos::dinheiroEsperado(movimentos), c("160.00")) << "opening 100.00 + cash 100.00 - change 40.00";
    // Finishing again rewrites the same movement.
    p->FechaVenda(QStringLiteral("N"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {venda}), 1);
}

// The Part's example: 100.00 in three credit-card instalments with a 2.5% fee, in the cash book.
TEST_F(Fechamento, CartaoDeCreditoNoCaixaEmTresParcelasComTaxa)
{
    const int v = novaVenda({"40.00", "60.00"});
    auto p = pagamento(v);
    pagar(*p, {{2, "100.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    const QString h = QStringLiteral("VENDA Nº%1").arg(v);
    EXPECT_EQ(caixa(v), (QStringList {
                            QStringLiteral("%1|1|%2|%3 - CARTAO CREDITO|33.33|0.00|CC|2|10|2|2|C|%2|0|7").arg(dia(30)).arg(v).arg(h),
                            QStringLiteral("%1|1|%2|%3 - TAXA CARTÃO|0.00|0.83|TC|13|10|0|2|C|%2|0|7").arg(dia(30)).arg(v).arg(h),
                            QStringLiteral("%1|1|%2|%3 - CARTAO CREDITO|33.33|0.00|CC|2|10|2|2|C|%2|0|7").arg(dia(60)).arg(v).arg(h),
                            QStringLiteral("%1|1|%2|%3 - TAXA CARTÃO|0.00|0.83|TC|13|10|0|2|C|%2|0|7").arg(dia(60)).arg(v).arg(h),
                            QStringLiteral("%1|1|%2|%3 - CARTAO CREDITO|33.34|0.00|CC|2|10|2|2|C|%2|0|7").arg(dia(90)).arg(v).arg(h),
                            QStringLiteral("%1|1|%2|%3 - TAXA CARTÃO|0.00|0.84|TC|13|10|0|2|C|%2|0|7").arg(dia(90)).arg(v).arg(h),
                        }));
    // A card paid in full leaves no change and no cash.
    EXPECT_EQ(texto("SELECT DINHEIRO || '|' || TROCO FROM VENDAS_MASTER WHERE CODIGO = ?", {v}), QStringLiteral("0.00|0.00"));
    // F10 again: the postings are replaced, never doubled.
    p->fechar(); // back to the payment page (postings removed)
    EXPECT_TRUE(caixa(v).isEmpty());
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_EQ(caixa(v).size(), 6);
}

// Two methods at once: cash with change and a debit card in two instalments dated by its term.
TEST_F(Fechamento, DinheiroEDebitoNaMesmaVenda)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, DIAS, TAXA, FKCONTADESTINO) "
        "VALUES (6, 'DEBITO', 'E', 'R', 'S', 2, 30, 1, 0, 20)");
    auto p = pagamento(venda);
    pagar(*p, {{1, "50.00"}, {6, "30.00"}});
    EXPECT_EQ(p->textoTroco(), QStringLiteral("20,00"));
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    const QString h = QStringLiteral("VENDA Nº%1 - CARTÃO DE DÉBITO").arg(venda);
    EXPECT_EQ(caixa(venda), (QStringList {QStringLiteral("%1|1|%2|%3|15.00|0.00|CD|2|20|0|6|D|%2|0|7").arg(dia(1)).arg(venda).arg(h), QStringLiteral("%1|1|%2|%3|15.00|0.00|CD|2|20|0|6|D|%2|0|7").arg(dia(1)).arg(venda).arg(h)}));
    EXPECT_EQ(texto("SELECT DINHEIRO || '|' || TROCO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("50.00|20.00"));
    EXPECT_EQ(texto("SELECT LIST(ID_FORMA || ':' || TROCO) FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND VALOR > 0", {venda}),
              QStringLiteral("1:20.0000,6:0.0000"));
}

TEST_F(Fechamento, CrediarioGeraParcelasPelaTelaDeParcelas)
{
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    const int v = novaVenda({"100.00"});
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {v});
    auto p = pagamento(v);
    pagar(*p, {{3, "100.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT DOC, VALOR, VL_RESTANTE, DTVENCIMENTO, DATA, FKCLIENTE, HISTORICO, TIPO, CARTAO, FPG_VENDA, ID_VENDEDOR, "
                       "SITUACAO, REMESSA || REMESSA_REENVIAR, FKEMPRESA, DESCONTO + JUROS + VRECEBIDO FROM CRECEBER WHERE FK_VENDA = ? "
                       "ORDER BY CODIGO"),
        {v});
    const char* valores[] = {"33.34", "33.33", "33.33"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("%1/%2").arg(v).arg(i + 1));
        EXPECT_EQ(Currency::fromDouble(q.value(1).toDouble()), c(valores[i]));
        EXPECT_EQ(Currency::fromDouble(q.value(2).toDouble()), c(valores[i]));
        EXPECT_EQ(q.value(3).toDate(), QDate::currentDate().addDays(30 * (i + 1)));
        EXPECT_EQ(q.value(4).toDate(), QDate::currentDate());
        EXPECT_EQ(q.value(5).toInt(), 20);
        EXPECT_EQ(q.value(6).toString(), QStringLiteral("REF.VENDA Nº%1").arg(v));
        EXPECT_EQ(QString(q.value(7).toString().trimmed() + q.value(8).toString().trimmed()), QStringLiteral("TF"));
        EXPECT_EQ(q.value(9).toInt(), 3);
        EXPECT_EQ(q.value(10).toInt(), 2);
        EXPECT_EQ(q.value(11).toString().trimmed(), QStringLiteral("A"));
        EXPECT_EQ(q.value(12).toString().trimmed(), QStringLiteral("NS"));
        EXPECT_EQ(q.value(13).toInt(), 1);
        EXPECT_EQ(q.value(14).toDouble(), 0.0);
    }
    EXPECT_FALSE(q.next());
}

// Two payments that reach the instalment screen with the same letter (store credit and slip)
// keep their own instalments.
TEST_F(Fechamento, DuasFormasComAMesmaLetraGuardamSuasParcelas)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO) VALUES (5, 'BOLETO', 'B', 'R', 'S', 2, 15)");
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    auto p = pagamento(venda);
    pagar(*p, {{3, "40.00"}, {5, "20.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    EXPECT_EQ(texto("SELECT LIST(FPG_VENDA || ':' || CARTAO || ':' || VALOR, ' ') FROM (SELECT FPG_VENDA, CARTAO, VALOR FROM CRECEBER "
                    "WHERE FK_VENDA = ? ORDER BY CODIGO)",
                    {venda}),
              QStringLiteral("5:F:10.00 5:F:10.00 3:F:13.34 3:F:13.33 3:F:13.33"));
    // Generating one payment's instalments again leaves the other's.
    ParcelasLogica par(dados, dialogos);
    par.eOpcao = QStringLiteral("F");
    par.idVenda = venda;
    par.idForma = 5;
    par.vValor = c("20.00");
    par.parcelas = QStringLiteral("1");
    par.intervalo = QStringLiteral("10");
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(par.gerar());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ? AND FPG_VENDA = 3", {venda}), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ? AND FPG_VENDA = 5", {venda}), 1);
}

TEST_F(Fechamento, ParcelasCanceladasNaoDeixamNada)
{
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    // Left before generating: the verification tells what is missing.
    aoParcelar = [](ParcelasLogica& par) { par.cancelar(); };
    auto p = pagamento(venda);
    pagar(*p, {{1, "10.00"}, {3, "50.00"}});
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi gerado CREDIARIO [CONTAS RECEBER]"));
    // Generated, then cancelled: F10 stays on the payment page and keeps nothing.
    aoParcelar = [](ParcelasLogica& par) {
        par.abrir();
        par.cancelar();
    };
    dialogos.registros.clear();
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_EQ(p->pagina(), PagamentoLogica::Pagina::Pagamento);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?", {venda}), 0);
    EXPECT_EQ(texto("SELECT DINHEIRO || '|' || TROCO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("0.00|0.00"));
    // A total changed in the grid blocks the conclusion until it matches again.
    aoParcelar = [this](ParcelasLogica& par) {
        par.abrir();
        par.definirParcela(0, QDate::currentDate().addDays(5), c("10.00"));
        EXPECT_FALSE(par.concluir());
        EXPECT_EQ(ultimaMensagem(),
                  QStringLiteral("Atenção!Não é possivel avançar. Total das parcelas difere do Valor total da venda!"));
        par.definirParcela(0, QDate::currentDate().addDays(5), c("16.66"));
        EXPECT_TRUE(par.concluir());
    };
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    EXPECT_EQ(texto("SELECT LIST(VALOR, ' ') FROM (SELECT VALOR FROM CRECEBER WHERE FK_VENDA = ? ORDER BY CODIGO)", {venda}),
              QStringLiteral("16.66 16.67 16.67"));
    EXPECT_EQ(valor("SELECT MIN(DTVENCIMENTO) FROM CRECEBER WHERE FK_VENDA = ?", {venda}).toDate(), QDate::currentDate().addDays(5));
}

// A deposit books what was paid by deposit, beside the cash of the same sale.
TEST_F(Fechamento, DepositoLancaOValorDaPropriaLinha)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (7, 'DEPOSITO', 'X', 'D', 'S')");
    const int v = novaVenda({"100.00"});
    auto p = pagamento(v);
    pagar(*p, {{1, "40.00"}, {7, "60.00"}});
    // Cancelled: F10 stays on the payment page without a message, nothing posted.
    contaDeposito.reset();
    dialogos.registros.clear();
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_TRUE(caixa(v).isEmpty());
    // No account chosen: the dialog says so and stays (here: treated as cancelled).
    contaDeposito = 0;
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe a conta de destino!"));
    contaDeposito = 20;
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    EXPECT_EQ(caixa(v), QStringList {QStringLiteral("%1|1|%2|VENDA Nº%2 DINHEIRO|60.00|0.00|DP|2|20|0|7|-|%2|0|7").arg(dia(0)).arg(v)});
}

TEST_F(Fechamento, NotinhaTrocaEMovimentoDoCaixa)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (8, 'NOTA', 'N', 'C', 'S')");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (9, 'TROCA', 'T', 'T', 'S')");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (10, 'VALE TROCA', 'T', 'T', 'S')");
    sql("UPDATE EMPRESA SET PRAZO_MAXIMO = 30");
    const int v = novaVenda({"100.00"});
    // The IOU note needs a customer.
    auto p = pagamento(v);
    pagar(*p, {{1, "60.00"}, {8, "25.00"}, {9, "10.00"}, {10, "5.00"}});
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Selecione o CLIENTE!"));
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {v});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    EXPECT_EQ(texto("SELECT DATA_EMISSAO || '|' || DATA_VENCIMENTO || '|' || DOCUMENTO || '|' || HISTORICO || '|' || ENTRADA || '|' || "
                    "SAIDA || '|' || FKVENDA || '|' || FKPESSOA || '|' || FKEMPRESA || '|' || BLOQUEADO FROM PESSOA_CONTA"),
              QStringLiteral("%1|%1|%2|REF.A VENDA Nº%2|0.00|25.00|%2|20|1|S").arg(dia(0)).arg(v));
    EXPECT_EQ(texto("SELECT TOTAL_TROCA || '' FROM VENDAS_MASTER WHERE CODIGO = ?", {v}), QStringLiteral("15.00"));
    p->btnFinalizarClick();
    EXPECT_EQ(texto("SELECT ENTRADA || '|' || TROCA || '|' || SALDO FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}),
              QStringLiteral("100.00|15.00|85.00"));
}

TEST_F(Fechamento, ValoresDoPagamentoConferidos)
{
    auto p = pagamento(venda);
    pagar(*p, {{1, "59.99"}});
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Total do pagamento menor que Total da Venda!"));
    EXPECT_EQ(p->focoSugerido, QStringLiteral("JVDBGrid1"));
    pagar(*p, {{2, "70.00"}});
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Valor do pagamento está incorreto!"));
    EXPECT_TRUE(caixa(venda).isEmpty());
    // Neither attempt kept cash or change on the sale.
    EXPECT_EQ(texto("SELECT DINHEIRO || '|' || TROCO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("0.00|0.00"));
    pagar(*p, {{1, "70.00"}});
    EXPECT_TRUE(p->btnConcluirClick());
}

TEST_F(Fechamento, DescontoAcimaDoMaximoPedeSupervisor)
{
    sql("UPDATE EMPRESA SET DESCONTO_MAXIMO = 10");
    dados.eSupervisor = false;
    auto p = pagamento(venda);
    p->edtPercenutalExit(c("12"));
    autorizaSupervisor = false;
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("ATENÇÃO! Desconto maior que o máximo permitido!"));
    EXPECT_EQ(supervisores, 1);
    autorizaSupervisor = true;
    EXPECT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    sql("UPDATE EMPRESA SET DESCONTO_MAXIMO = 0");
    p->fechar();
    dialogos.registros.clear();
    EXPECT_TRUE(p->btnConcluirClick());
    EXPECT_EQ(supervisores, 2);
}

TEST_F(Fechamento, DocumentoDoClienteConferidoPeloTamanho)
{
    struct Caso {
        const char* total;
        const char* cpf;
        const char* mensagem; // empty: passes
    } casos[] = {
        {"10000.01", "", "Informe o CPF/CNPJ!"},
        {"10000.00", "", ""},
        {"50.00", "1234567890", "Tamanho do CPF/CNPJ Inválido!"},
        // The company is a legal person; a customer's CPF is still checked as a CPF.
        {"50.00", "52998224725", ""},
        {"50.00", "52998224724", "*"},
        {"50.00", "11222333000181", ""},
        {"50.00", "11222333000180", "*"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cpf);
        const int v = novaVenda({k.total});
        auto p = pagamento(v);
        p->definirCpfNota(QString::fromLatin1(k.cpf));
        dialogos.registros.clear();
        const bool ok = p->btnConcluirClick();
        if (!*k.mensagem) {
            EXPECT_TRUE(ok) << ultimaMensagem().toStdString();
        } else {
            EXPECT_FALSE(ok);
            if (*k.mensagem != '*')
                EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(k.mensagem));
            else
                EXPECT_FALSE(ultimaMensagem().isEmpty());
        }
    }
}

TEST_F(Fechamento, ParcelasEmAtrasoELimiteDeCredito)
{
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE, VALOR, VL_RESTANTE, DTVENCIMENTO, SITUACAO, FKEMPRESA) VALUES (500, 20, 10, 10, ?, 'A', 1)",
        {QDate::currentDate().addDays(-1)});
    // Paying cash: no question.
    auto p = pagamento(venda);
    pagar(*p, {{1, "60.00"}});
    ASSERT_TRUE(p->btnConcluirClick());
    p->fechar();
    // On credit: the warning, then (a supervisor logged in) the question.
    pagar(*p, {{3, "60.00"}});
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(dialogos.registros.value(0).texto, QStringLiteral("ATENÇÃO! Existem parcelas em atraso!"));
    EXPECT_EQ(dialogos.registros.value(1).texto, QStringLiteral("Deseja continuar a venda?"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?", {venda}), 0);

    // Limit 500: open receivables 400 (the overdue one paid off), store credit 150, and a running
    // account that owes 30 more.
    sql("UPDATE CRECEBER SET SITUACAO = 'T', VL_RESTANTE = 0 WHERE CODIGO = 500");
    sql("INSERT INTO CRECEBER (CODIGO, FKCLIENTE, VALOR, VL_RESTANTE, DTVENCIMENTO, SITUACAO, FKEMPRESA) VALUES (501, 20, 400, 400, ?, 'A', 1)",
        {QDate::currentDate().addDays(20)});
    sql("UPDATE EMPRESA SET CHECA_LIMITE = 'S'");
    const int v = novaVenda({"150.00"});
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {v});
    auto q = pagamento(v);
    pagar(*q, {{3, "150.00"}});
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(q->btnConcluirClick());
    EXPECT_EQ(dialogos.registros.value(0).texto,
              QStringLiteral("ATENÇÃO! VENDA À PRAZO ACIMA DO LIMITE PERMITIDO P/ O CLIENTE\rLIMITE DO CLIENTE....:500,00\r"
                             "TOTAL DE DÉBITOS ....:400,00\rTOTAL DA VENDA ......:150,00\rTOTAL................:550,00"));
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, SAIDA, ENTRADA, FKEMPRESA) VALUES (1, 20, CURRENT_DATE, 30, 0, 1)");
    const int w = novaVenda({"90.00"});
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {w});
    auto r = pagamento(w);
    pagar(*r, {{3, "90.00"}});
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(r->btnConcluirClick()) << "400 + 30 owed + 90 is above 500";
    EXPECT_TRUE(dialogos.registros.value(0).texto.contains(QStringLiteral("TOTAL DE DÉBITOS ....:430,00")));
    const int x = novaVenda({"70.00"});
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {x});
    auto s = pagamento(x);
    pagar(*s, {{3, "70.00"}});
    EXPECT_TRUE(s->btnConcluirClick()) << ultimaMensagem().toStdString();
}

TEST_F(Fechamento, NotinhaComDebitoAntigoSemPagamentoNoPrazo)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (8, 'NOTA', 'N', 'C', 'S')");
    sql("UPDATE VENDAS_MASTER SET ID_CLIENTE = 20, NOME = 'JOSE DA SILVA' WHERE CODIGO = ?", {venda});
    sql("UPDATE EMPRESA SET PRAZO_MAXIMO = NULL");
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, SAIDA, ENTRADA, FKEMPRESA) VALUES (1, 20, ?, 50, 0, 1)",
        {QDate::currentDate().addDays(-40)});
    auto p = pagamento(venda);
    pagar(*p, {{8, "60.00"}});
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Atenção! Vá em cadastro de empresa, configurações e informe o Prazo Máximo da Nota!"));
    sql("UPDATE EMPRESA SET PRAZO_MAXIMO = 30");
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(p->btnConcluirClick());
    EXPECT_EQ(dialogos.registros.at(dialogos.registros.size() - 2).texto,
              QStringLiteral("ATENÇÃO! EXISTEM DÉBITOS A MAIS DE 30 DIAS\rEM NOME DESTE CLIENTE.\rTOTAL DO DÉBITO ....:50,00"));
    // A payment ten days ago: the customer is paying, the note goes through.
    sql("INSERT INTO PESSOA_CONTA (CODIGO, FKPESSOA, DATA_EMISSAO, SAIDA, ENTRADA, FKEMPRESA) VALUES (2, 20, ?, 0, 10, 1)",
        {QDate::currentDate().addDays(-10)});
    EXPECT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
}

TEST_F(Fechamento, DescontoEAcrescimoRateadosPelosItens)
{
    auto p = pagamento(venda);
    p->edtDescontoExit(c("10.00"));
    pagar(*p, {{1, "50.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    const QString esperado = QStringLiteral("1:10.00:1.67:0.00:8.33 2:20.00:3.33:0.00:16.67 3:30.00:5.00:0.00:25.00");
    const auto itens = [&](int v) {
        return texto("SELECT LIST(ITEM || ':' || VALOR_ITEM || ':' || VDESCONTO || ':' || ACRESCIMO || ':' || TOTAL, ' ') FROM "
                     "(SELECT * FROM VENDAS_DETALHE WHERE FKVENDA = ? ORDER BY ITEM)",
                     {v});
    };
    EXPECT_EQ(itens(venda), esperado);
    p->fechar();
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_EQ(itens(venda), esperado) << "apportioning twice gives the same values";

    // 1.00 over three items of 10.00: the remainder goes to one of them.
    const int v = novaVenda({"10.00", "10.00", "10.00"});
    auto q = pagamento(v);
    q->edtDescontoExit(c("1.00"));
    ASSERT_TRUE(q->btnConcluirClick());
    EXPECT_EQ(itens(v), QStringLiteral("1:10.00:0.34:0.00:9.66 2:10.00:0.33:0.00:9.67 3:10.00:0.33:0.00:9.67"));
    // A surcharge the same way.
    const int w = novaVenda({"10.00", "20.00"});
    auto r = pagamento(w);
    r->edtAcrescimoExit(c("1.00"));
    ASSERT_TRUE(r->btnConcluirClick());
    EXPECT_EQ(itens(w), QStringLiteral("1:10.00:0.00:0.33:10.33 2:20.00:0.00:0.67:20.67"));
}

TEST_F(Fechamento, AcaoDoTerminalEPreVenda)
{
    // Finish only, asking first: "No" leaves the closing page.
    sql("UPDATE VENDAS_TERMINAIS SET FLAG = 'F', IMPRIME = 'S'");
    auto p = pagamento(venda);
    dialogos.confirmacoes = {false};
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Finalizar Venda?"));
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_EQ(p->pagina(), PagamentoLogica::Pagina::Finaliza);
    // Transmit by the terminal but automatic card transmission: no automatic action.
    sql("UPDATE VENDAS_TERMINAIS SET FLAG = 'N'");
    sql("UPDATE EMPRESA SET TRANSMITIR_CARTAO_AUTO = 'S'");
    sql("UPDATE VENDAS_PARAMETROS SET TIPO_APLICATIVO = 'M'");
    p->fechar();
    dialogos.registros.clear();
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    EXPECT_FALSE(p->painelVisivel(QStringLiteral("pnOffline")));
    EXPECT_TRUE(p->painelVisivel(QStringLiteral("pnTransmitir")));
    // An MF-e company whose SAT set-up is missing: the set-up's message, and nothing changes.
    p->btnTransmitirClick();
    EXPECT_FALSE(ultimaMensagem().isEmpty());
    EXPECT_FALSE(p->vFinalizou);
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("X"));
    // Terminal FLAG 'F' without asking finishes at once.
    sql("UPDATE VENDAS_TERMINAIS SET FLAG = 'F', IMPRIME = 'N'");
    sql("UPDATE EMPRESA SET TRANSMITIR_CARTAO_AUTO = 'N'");
    p->fechar();
    bool fechou = false;
    p->aoFinalizar = [&] { fechou = true; };
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(p->vFinalizou);
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {venda}), QStringLiteral("F"));

    // A pre-sale terminal posts nothing and offers the order and finish-only actions.
    dados.TerminalCaixa = false;
    const int v = novaVenda({"10.00"});
    auto q = pagamento(v);
    pagar(*q, {{3, "10.00"}});
    ASSERT_TRUE(q->btnConcluirClick());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = ?", {v}), 0);
    EXPECT_TRUE(q->painelVisivel(QStringLiteral("pnPedido")));
    EXPECT_TRUE(q->painelVisivel(QStringLiteral("pnFinalizar")));
    EXPECT_FALSE(q->painelVisivel(QStringLiteral("pnTransmitir")));
    EXPECT_FALSE(q->painelVisivel(QStringLiteral("pnOffline")));
}

// A whole sale at the counter through the logic classes: items rung up (stock out), paid with
// cash and card, closed, and the next sale opened.
TEST_F(Fechamento, VendaInteiraDoBalcaoAoFechamento)
{
    sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, QTD_FISCAL, UNIDADE, SERVICO, ATIVO, EMPRESA) "
        "VALUES (50, 'CAFE 500G', '7891000000500', 18.90, 20, 20, 'UN', 'N', 'S', 1)");
    sql("UPDATE VENDAS_TERMINAIS SET FLAG = 'F'");
    sql("UPDATE VENDAS_MASTER SET SITUACAO = 'C' WHERE CODIGO = ?", {venda});
    pdv->FormCreate();
    const int v = pdv->venda().codigo;
    ASSERT_GT(v, 0);
    pos::ItensLogica itens(dados, dialogos, *estoque, *pdv);
    itens.carregarConfiguracao();
    itens.EdtProdutoPChange(QStringLiteral("3*7891000000500"));
    itens.EdtProdutoPEnter();
    ASSERT_EQ(texto("SELECT TOTAL || '' FROM VENDAS_MASTER WHERE CODIGO = ?", {v}), QStringLiteral("56.70"));
    pdv->pagamento = [this](int aPagar) {
        auto p = pagamento(aPagar);
        pagar(*p, {{1, "20.00"}, {2, "36.70"}});
        EXPECT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
        return p->vFinalizou;
    };
    pdv->btnFinalizaClick();
    EXPECT_EQ(texto("SELECT SITUACAO || TIPO || FLAG_NFCE || '|' || SUBTOTAL || '|' || TOTAL || '|' || DINHEIRO || '|' || TROCO "
                    "FROM VENDAS_MASTER WHERE CODIGO = ?",
                    {v}),
              QStringLiteral("FVN|56.70|56.70|20.00|0.00"));
    EXPECT_EQ(texto("SELECT LIST(ID_FORMA || ':' || VALOR || ':' || SITUACAO, ' ') FROM (SELECT * FROM VENDAS_FPG "
                    "WHERE VENDAS_MASTER = ? ORDER BY CODIGO)",
                    {v}),
              QStringLiteral("1:20.00:F 2:36.70:F"));
    EXPECT_EQ(caixa(v).size(), 6) << "three card instalments and their fees";
    EXPECT_EQ(dinheiroDe("SELECT SUM(ENTRADA) FROM CAIXA WHERE FKVENDA = ?", {v}), c("36.70"));
    EXPECT_EQ(dinheiroDe("SELECT SUM(SAIDA) FROM CAIXA WHERE FKVENDA = ?", {v}), c("0.92"));
    EXPECT_EQ(texto("SELECT ENTRADA || '|' || SALDO FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), QStringLiteral("56.70|56.70"));
    EXPECT_EQ(decimal("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 50"), QStringLiteral("17.000"));
    EXPECT_EQ(texto("SELECT LIST(ITEM || ':' || QTD || ':' || TOTAL) FROM VENDAS_DETALHE WHERE FKVENDA = ?", {v}),
              QStringLiteral("1:3.000:56.70"));
    // The counter moved on to a new sale.
    EXPECT_NE(pdv->venda().codigo, v);
    EXPECT_EQ(pdv->venda().situacao, QStringLiteral("X"));
}

// The payment screen opened on a sale that another terminal has already finished leaves its
// payments as they were: zeroing them (as an open sale's payments are zeroed) would let the next
// closing delete them as empty rows, and the sale would stand finished with no payment at all.
TEST_F(Fechamento, PagamentoAbertoDeVendaJaFinalizadaNaoMexeNosPagamentos)
{
    const int v = novaVenda({"40.00", "60.00"});
    auto p = pagamento(v);
    pagar(*p, {{1, "30.00"}, {2, "70.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << ultimaMensagem().toStdString();
    p->btnFinalizarClick();
    ASSERT_TRUE(p->vFinalizou);
    const char* pagamentos = "SELECT LIST(ID_FORMA || ':' || VALOR || ':' || SITUACAO) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?";
    const QString antes = texto(pagamentos, {v});
    ASSERT_EQ(antes, QStringLiteral("1:30.00:F,2:70.00:F"));

    auto outro = pagamento(v);
    EXPECT_EQ(texto(pagamentos, {v}), antes) << "opening the finished sale's payment";
    outro->FechaVenda(QStringLiteral("N"));
    EXPECT_EQ(texto(pagamentos, {v}), antes) << "finishing it again";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), 1);
}

// A terminal opening the payment of a sale that another terminal is about to finish starts the
// rows again from zero; the finishing terminal's closing deleted the rows it found at zero, and the
// sale stood finished with no payment. The closing pays the sale with what its own screen shows,
// and the late terminal can no longer change a finished sale's payments.
TEST_F(Fechamento, OutroTerminalAbrindoOPagamentoNaoApagaOQueOPrimeiroFinaliza)
{
    const int v = novaVenda({"40.00", "60.00"});
    auto primeiro = pagamento(v);
    pagar(*primeiro, {{1, "30.00"}, {2, "70.00"}});
    const char* pagamentos = "SELECT LIST(ID_FORMA || ':' || VALOR || ':' || SITUACAO) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?";

    auto segundo = pagamento(v); // zeroes the open sale's rows
    ASSERT_EQ(contar("SELECT COUNT(*) FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND VALOR = 70", {v}), 0)
        << "the second opening no longer zeroes an open sale's rows: this test no longer shows the interleaving";
    primeiro->FechaVenda(QStringLiteral("N"));
    EXPECT_EQ(texto(pagamentos, {v}), QStringLiteral("1:30.00:F,2:70.00:F"));

    // The second terminal types over a payment row of the sale now finished: refused, nothing written.
    const int mensagensAntes = dialogos.mensagens().size();
    segundo->definirValor(0, c("100.00"));
    EXPECT_EQ(dialogos.mensagens().size(), mensagensAntes + 1);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A venda %1 já foi finalizada em outro terminal.").arg(v));
    EXPECT_EQ(texto(pagamentos, {v}), QStringLiteral("1:30.00:F,2:70.00:F"));
    segundo->FechaVenda(QStringLiteral("N"));
    EXPECT_EQ(texto(pagamentos, {v}), QStringLiteral("1:30.00:F,2:70.00:F")) << "finished again by the second terminal";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), 1);
}

// A payment row the closing terminal shows with a value, deleted meanwhile by another terminal,
// stops the closing: the sale stays open, nothing of it written.
TEST_F(Fechamento, LinhaDePagamentoApagadaEmOutroTerminalImpedeOFechamento)
{
    const int v = novaVenda({"10.00"});
    auto p = pagamento(v);
    pagar(*p, {{1, "10.00"}});
    sql("DELETE FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = 1", {v});
    try {
        p->FechaVenda(QStringLiteral("N"));
        ADD_FAILURE() << "the closing went on without the row it shows";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("As formas de pagamento da venda %1 foram alteradas em outro terminal. Abra o pagamento de novo "
                                 "para conferir.")
                      .arg(v));
    }
    EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {v}).trimmed(), QStringLiteral("X"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), 0);
}

// Two terminals finishing the same sale at the same moment write one cash-session movement, and
// the keys of the rows they write never collide.
TEST_F(Fechamento, DoisTerminaisFinalizandoAMesmaVenda)
{
    const ConfigBanco config = banco.config();
    const int lote = dados.Lote, caixaConta = dados.idCaixa;
    std::atomic<int> falhas {0};
    QList<int> vendas;
    for (int i = 0; i < 6; ++i)
        vendas << novaVenda({"10.00"});
    const auto terminal = [&] {
        DialogosRoteiro g;
        TDados d(g);
        d.conectar(config);
        d.idEmpresa = 1;
        d.idUsuario = 7;
        d.Lote = lote;
        d.idCaixa = caixaConta;
        d.TerminalCaixa = true;
        try {
            for (int v : vendas) {
                PagamentoLogica p(d, g);
                if (!p.abrir(v))
                    ++falhas;
                p.FechaVenda(QStringLiteral("N"));
            }
        } catch (const std::exception& e) {
            ++falhas;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread a(terminal), b(terminal);
    a.join();
    b.join();
    EXPECT_EQ(falhas.load(), 0);
    for (int v : vendas) {
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO WHERE FKVENDA = ?", {v}), 1) << v;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_FPG WHERE VENDAS_MASTER = ?", {v}), 1) << v;
    }
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CODIGO) FROM CONTAS_MOVIMENTO"), contar("SELECT COUNT(*) FROM CONTAS_MOVIMENTO"));
}

} // namespace
} // namespace quorel::teste
