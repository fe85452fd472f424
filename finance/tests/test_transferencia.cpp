// Transfers between accounts on a real database: the two rows and what they carry, the balance
// at the date (100,00 against 100,01, tomorrow's money not counted), the checks in order with
// nothing written, "12,5" as 12,50, the first transfer of an empty cash book staying at two rows,
// and two terminals moving money out of one account at once never overdrawing it.
#include "finance/payables/transferencia.h"
#include "finance/tests/ambiente_pagar.h"

#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace quorel::teste {
namespace {

using financeiro::saldoConta;
using financeiro::TransferenciaLogica;

// Fixture for the transfer tests, adding account 4 to what the base fixture sets up. Tests seed
// the cash book with movimento(), take a filled-in transfer from pronta(), script the answer to
// its question in dialogos.confirmacoes and call transferir(). They then check the result, the
// last message and the rows in CAIXA.
class Transferencia : public AmbientePagar {
protected:
    void SetUp() override
    {
        AmbientePagar::SetUp();
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (4, 'COFRE', 'X', 'S', 1)");
    }
    // A movement of the cash book with a key far from the generator's.
    void movimento(int codigo, int conta, const char* entrada, const char* saida, const QDate& data, int empresa = 1)
    {
        // Amounts travel as text with a decimal point and are cast to NUMERIC(18,2) by the
        // database, so cents never pass through a double.
        sql("INSERT INTO CAIXA (CODIGO, EMISSAO, EMPRESA, DOC, HISTORICO, ENTRADA, SAIDA, FKCONTA) "
            "VALUES (?, ?, ?, 'DEP', 'DEPOSITO', CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?)",
            {codigo, data, empresa, QString::fromLatin1(entrada), QString::fromLatin1(saida), conta});
    }
    // A transfer from account 2 to 4, with the amount as a user types it (decimal comma). The date
    // stays as the constructor left it; a test that needs another sets it afterwards.
    TransferenciaLogica pronta(const char* quantia)
    {
        TransferenciaLogica t(dados, dialogos);
        t.origem = 2;
        t.destino = 4;
        t.valor = QString::fromLatin1(quantia);
        return t;
    }
};

TEST_F(Transferencia, ListasDeContas)
{
    TransferenciaLogica t(dados, dialogos);
    QStringList origens;
    for (const auto& o : t.origens())
        origens << o.texto;
    EXPECT_EQ(origens, (QStringList {QStringLiteral("BANCO DO BRASIL"), QStringLiteral("CAIXA GERAL"), QStringLiteral("COFRE")}))
        << "register drawers on neither side";
    // The destinations depend on the chosen origin, so it is set before they are read.
    t.origem = 2;
    QList<int> destinos;
    for (const auto& o : t.destinos())
        destinos << o.codigo;
    EXPECT_EQ(destinos, (QList<int> {1, 4})) << "never the origin";
}

TEST_F(Transferencia, DuasLinhasLigadas)
{
    const QDate hoje = QDate::currentDate();
    // 80,00 plus 20,00 makes exactly the 100,00 moved below. A balance limited to company 1 would
    // see only 80,00 and refuse the transfer. The second movement also falls on the transfer's own
    // date.
    movimento(900, 2, "80.00", "0", hoje.addDays(-3));
    movimento(901, 2, "20.00", "0", hoje.addDays(-1), 2); // another company's money counts too
    TransferenciaLogica t = pronta("100,00");
    t.data = hoje.addDays(-1);
    dialogos.confirmacoes = {true};
    ASSERT_EQ(t.transferir(), TransferenciaLogica::Fim::Fecha);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Transferência realizada com sucesso!"));
    const int saida = t.codigoSaida(), entrada = t.codigoEntrada();
    const auto outra = banco.outraConexao(); // both rows were committed
    // ORDER BY CODIGO puts the outflow first, as its key is taken before the inflow's; the checks
    // below read the rows in that order.
    QSqlQuery q = outra->executar(QStringLiteral("SELECT CODIGO, DOC, HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, FKPLANO, FKCONTA, FKVENDA, "
                                                 "TRANSFERENCIA, EMISSAO, EMPRESA, ID_USUARIO FROM CAIXA WHERE CODIGO IN (?, ?) ORDER BY CODIGO"),
                                  {saida, entrada});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), saida);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("TRF.%1").arg(saida));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TRANSFERÊNCIA P/ COFRE"));
    EXPECT_EQ(q.value(3).toDouble(), 0.0);
    EXPECT_EQ(q.value(4).toDouble(), 100.0);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("TS"));
    EXPECT_EQ(q.value(6).toInt(), 4);
    EXPECT_EQ(q.value(7).toInt(), 2);
    // toInt() gives 0 for NULL as well, so this holds whether the sale is stored as NULL or as 0.
    EXPECT_EQ(q.value(8).toInt(), 0);
    EXPECT_EQ(q.value(9).toInt(), saida);
    EXPECT_EQ(q.value(10).toDate(), hoje.addDays(-1));
    EXPECT_EQ(q.value(11).toInt(), 1);
    EXPECT_EQ(q.value(12).toInt(), 7);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("TRF.%1").arg(entrada));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TRANSFERÊNCIA - BANCO DO BRASIL"));
    EXPECT_EQ(q.value(3).toDouble(), 100.0);
    EXPECT_EQ(q.value(4).toDouble(), 0.0);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("TE"));
    EXPECT_EQ(q.value(6).toInt(), 3);
    EXPECT_EQ(q.value(7).toInt(), 4);
    EXPECT_EQ(q.value(9).toInt(), saida) << "both rows carry the outflow's key";
    // 100,00 in and 100,00 out leave the origin at zero, and the same amount is now in account 4.
    EXPECT_EQ(saldoConta(dados, 2, hoje), Currency());
    EXPECT_EQ(saldoConta(dados, 4, hoje), din("100"));
}

TEST_F(Transferencia, SaldoNaDataDaTransferencia)
{
    const QDate hoje = QDate::currentDate();
    // 150,00 less today's 50,00 leaves 100,00, so 100,01 fails by one cent. Were tomorrow's 500,00
    // counted, the balance would be 600,00 and the transfer would pass.
    movimento(900, 2, "150.00", "0", hoje.addDays(-10));
    movimento(901, 2, "0", "50.00", hoje); // on the date itself: counted
    movimento(902, 2, "500.00", "0", hoje.addDays(1)); // tomorrow's money: not counted
    TransferenciaLogica t = pronta("100,01");
    dialogos.confirmacoes = {true};
    EXPECT_EQ(t.transferir(), TransferenciaLogica::Fim::Fica);
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Saldo da Conta BANCO DO BRASIL Insuficiente!\r\nSaldo Atual:100,00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 3);
    // The refused transfer keeps its accounts and date, so only the amount changes before the
    // retry. The question is asked again on each call and needs its own Yes.
    t.valor = QStringLiteral("100");
    dialogos.confirmacoes = {true};
    EXPECT_EQ(t.transferir(), TransferenciaLogica::Fim::Fecha) << "the whole balance passes";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 5);
    // A thousands separator in the message.
    movimento(990, 2, "1234.56", "0", hoje);
    // The transfer above emptied the account and tomorrow's 500,00 still does not count, so the
    // balance quoted is the 1.234,56 just added.
    TransferenciaLogica grande = pronta("5000");
    dialogos.confirmacoes = {true};
    EXPECT_EQ(grande.transferir(), TransferenciaLogica::Fim::Fica);
    EXPECT_TRUE(dialogos.mensagens().last().endsWith(QStringLiteral("Saldo Atual:1.234,56"))) << dialogos.mensagens().last().toStdString();
}

TEST_F(Transferencia, ChecagensSemNadaGravado)
{
    // Enough money for the valid amounts below, so the balance is not what stops a step.
    movimento(900, 2, "1000.00", "0", QDate::currentDate());
    TransferenciaLogica t(dados, dialogos);
    // No answer is scripted, which counts as No. The question comes before the checks: no account
    // is chosen yet, and still no message about it appears.
    EXPECT_EQ(t.transferir(), TransferenciaLogica::Fim::Fecha) << "No to the question closes";
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja realmente fazer transferência?"));
    // The steps build on one another, all changing the same t: each mends what stopped the
    // previous one and leaves the next check to fail, so their order matters. "0,001" counts as
    // zero once cut to cents, and "DEZ" gets the same message as a blank amount.
    const struct {
        std::function<void()> mudar;
        const char* mensagem;
    } passos[] = {
        {[] {}, "Selecione Conta de origem!"},
        {[&] { t.origem = 2; }, "Selecione Conta de Destino!"},
        {[&] { t.destino = 2; }, "Transferência não pode ser feita pra mesma conta!"},
        {[&] { t.destino = 4; t.valor = QStringLiteral("  "); }, "Informe o valor!"},
        {[&] { t.valor = QStringLiteral("0,00"); }, "Valor não pode ser zero!"},
        {[&] { t.valor = QStringLiteral("0,001"); }, "Valor não pode ser zero!"},
        {[&] { t.valor = QStringLiteral("DEZ"); }, "Informe o valor!"},
        {[&] { t.valor = QStringLiteral("1.000.000.000.000,00"); }, "Valor fora do intervalo da moeda (Valor)."},
        {[&] { t.valor = QStringLiteral("10"); t.data = QDate(); }, "Data de Emissão inválida: informe a data no formato dd/mm/aaaa!"},
    };
    for (const auto& p : passos) {
        p.mudar();
        // Without a fresh Yes the call would end at the question with Fecha and never reach the
        // checks.
        dialogos.confirmacoes = {true};
        EXPECT_EQ(t.transferir(), TransferenciaLogica::Fim::Fica);
        EXPECT_EQ(dialogos.mensagens().last(), QString::fromUtf8(p.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 1);
    // The first call returned Fecha with nothing moved, so Fecha alone does not mean a transfer
    // was made; transferido() does.
    EXPECT_FALSE(t.transferido());
    // The point is refused as a typed character, yet text holding thousands points is still
    // parsed: the amount in the table above reaches the range check.
    EXPECT_FALSE(TransferenciaLogica::aceitaCaractere(u'.'));
    EXPECT_TRUE(TransferenciaLogica::aceitaCaractere(u','));
}

// "12,5" is 12,50 in both rows; in a cash book with no positive key yet (the opening balance
// under key 0) the outflow gets key 1, which the cash book's mirror rule would take for a
// transfer request: still exactly two rows.
TEST_F(Transferencia, DozeECinquentaNoLivroVazio)
{
    movimento(0, 2, "20.00", "0", QDate::currentDate());
    TransferenciaLogica t = pronta("12,5");
    dialogos.confirmacoes = {true};
    ASSERT_EQ(t.transferir(), TransferenciaLogica::Fim::Fecha);
    EXPECT_EQ(t.codigoSaida(), 1);
    // Counted by document and then by link, so an extra row carrying either mark would show up.
    // The opening row has document 'DEP' and no link.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE DOC STARTING WITH 'TRF.'"), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TRANSFERENCIA = 1"), 2);
    EXPECT_EQ(dinheiro("SELECT SAIDA FROM CAIXA WHERE TIPO_MOVIMENTO = 'TS'"), QStringLiteral("12.50"));
    EXPECT_EQ(dinheiro("SELECT ENTRADA FROM CAIXA WHERE TIPO_MOVIMENTO = 'TE'"), QStringLiteral("12.50"));
}

// Two terminals move 10,00 at a time out of an account holding 100,00, 15 times each: exactly
// ten transfers go through and the account never goes below zero.
TEST_F(Transferencia, DoisTerminaisNaoEstouramAConta)
{
    movimento(900, 2, "100.00", "0", QDate::currentDate().addDays(-1));
    const ConfigBanco config = banco.config();
    // Both threads add to this counter, hence atomic.
    std::atomic<int> feitas {0};
    auto terminal = [&] {
        // Each terminal has its own dialogs and connection, since a Qt SQL connection may only be
        // used from the thread that created it.
        DialogosRoteiro d;
        TDados t(d);
        t.conectar(config);
        t.idEmpresa = 1;
        t.idUsuario = 7;
        for (int i = 0; i < 15; ++i) {
            TransferenciaLogica l(t, d);
            l.origem = 2;
            // Destinations alternate between 4 and 1, while the origin is always account 2, the
            // one both terminals compete for.
            l.destino = i % 2 ? 1 : 4;
            l.valor = QStringLiteral("10,00");
            d.confirmacoes = {true};
            l.transferir();
            // Refusals are expected here: 30 attempts of 10,00 ask for 300,00 from an account
            // holding 100,00. Only completed transfers are counted.
            if (l.transferido())
                ++feitas;
        }
    };
    std::thread a(terminal), b(terminal);
    // Both threads must end before the totals are read.
    a.join();
    b.join();
    EXPECT_EQ(feitas.load(), 10);
    EXPECT_EQ(saldoConta(dados, 2, QDate::currentDate()), Currency());
    // Ten outflows and ten inflows: no transfer left just one of its two rows behind.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TIPO_MOVIMENTO = 'TS'"), 10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA WHERE TIPO_MOVIMENTO = 'TE'"), 10);
}

} // namespace
} // namespace quorel::teste
