// The small registers on a real database: payment methods (kind and movement rules, card term,
// save checks, search), money accounts and the chart of accounts.
#include "finance/contas.h"
#include "finance/formas_pagamento.h"
#include "finance/tests/ambiente_financeiro.h"

#include "report/pintor.h"
#include "report/registro.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace quorel::teste {
namespace {

using financeiro::ContasLogica;
using financeiro::FormaPagamentoLogica;
using financeiro::PlanoLogica;

// Drives the three registers through their logic classes, without windows. Each test opens a
// register with abrir, picks a row through lista().localizar or starts one with novo, changes
// fields by column name with definir and ends with gravar or cancelar. A refused save returns
// false, leaves its message in dialogos and, for payment methods and the chart of accounts, names
// the field to focus in campoFoco. Results are read back with SQL, so that the stored row is
// checked and not just the object.
class Registros : public AmbienteFinanceiro {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the permissions and the insert below need its
        // database.
        AmbienteFinanceiro::SetUp();
        // The second argument is the screen's key: the test without rights takes them away again
        // through FKTELA = 1.
        liberarTela(*this, 1, "MNFPG", 7);
        liberarTela(*this, 2, "MNContas", 7);
        liberarTela(*this, 3, "MNPlano", 7);
        // Person 30, marked as an administrator, is the one the card methods refer to.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ADM, CLI, ATIVO) VALUES (30, 'REDE CARTOES', '33000167000101', 'S', 'N', 'S')");
    }
    // Reads the keys in the order the list shows them, so a comparison also checks the sorting.
    QList<int> codigos(ListaLogica& l)
    {
        QList<int> r;
        for (qsizetype i = 0; i < l.linhas(); ++i)
            r << l.chave(i).toInt();
        return r;
    }
};

TEST_F(Registros, NovaFormaDePagamentoSaiComoCartaoQueGeraContasAReceber)
{
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    ASSERT_TRUE(f.podeNovo());
    ASSERT_TRUE(f.novo());
    EXPECT_EQ(f.valor(QStringLiteral("TIPO")).toString(), QStringLiteral("C"));
    EXPECT_EQ(f.valor(QStringLiteral("GERACR")).toString(), QStringLiteral("R"));
    EXPECT_TRUE(f.administradoraHabilitada());
    EXPECT_FALSE(f.movimentoEditavel());

    // Nothing typed: the first check.
    EXPECT_FALSE(f.gravar());
    EXPECT_EQ(dialogos.mensagens().value(0), QStringLiteral("Digite o Descrição!"));
    EXPECT_EQ(f.campoFoco(), QStringLiteral("DESCRICAO"));

    f.definir(QStringLiteral("DESCRICAO"), QStringLiteral("VISA"));
    // Card term typed apart from the instalment interval: kept as typed.
    f.definir(QStringLiteral("DIAS"), 5);
    f.definir(QStringLiteral("INTERVALO"), 30);
    // A null integer stands for a field left empty; the save turns it into one instalment.
    f.definir(QStringLiteral("PARCELAS"), QVariant(QMetaType::fromType<int>()));
    ASSERT_TRUE(f.gravar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(f.pagina(), FormaPagamentoLogica::Pagina::Lista);
    // Read as C, R, S, N: card, receivables, active, and no TEF.
    EXPECT_EQ(texto("SELECT TIPO || GERACR || ATIVO || USA_TEF FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA'"), QStringLiteral("CRSN"));
    EXPECT_EQ(contar("SELECT DIAS FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA'"), 5);
    EXPECT_EQ(contar("SELECT INTERVALO FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA'"), 30);
    EXPECT_EQ(contar("SELECT PARCELAS FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA'"), 1);
    // The key came from the numerator, above the rows already there.
    EXPECT_EQ(contar("SELECT CODIGO FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'VISA'"), 3);
}

// Two terminals saving the same payment method at the same moment, round after round (on the
// server under the multi-terminal suite): the one whose save meets the other's in an update
// conflict runs it again; neither is told of an error, and the row ends with one of the two
// names. QUOREL_CORRIDAS sets the rounds.
TEST_F(Registros, DoisTerminaisGravamAMesmaFormaDePagamentoSemErro)
{
    // At least one round is needed, since the last check reads the last name each terminal tried.
    const int rodadas = qEnvironmentVariableIsSet("QUOREL_CORRIDAS") ? qEnvironmentVariableIntValue("QUOREL_CORRIDAS") : 8;
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, FK_PESSOA, FKCONTADESTINO) "
        "VALUES (5, 'MASTER', 'C', 'R', 'S', 30, 1)");
    // Taken before the threads start, so that each can open a connection of its own and neither
    // touches the fixture's.
    const ConfigBanco config = banco.config();
    std::barrier juntos(2);
    // One element per terminal: each thread writes only to its own, so no lock is needed, and the
    // test reads them after both have ended.
    QStringList erros[2], nomes[2];
    auto terminal = [&](int t) {
        DialogosRoteiro d;
        TDados outro(d);
        outro.conectar(config);
        outro.idEmpresa = dados.idEmpresa;
        outro.idUsuario = dados.idUsuario;
        FormaPagamentoLogica f(outro, d);
        f.abrir();
        for (int r = 0; r < rodadas; ++r) {
            nomes[t] << QStringLiteral("CARTAO %1 RODADA %2").arg(t).arg(r);
            // Holds each terminal until the other is ready, so that the two edits overlap and can
            // collide.
            juntos.arrive_and_wait();
            try {
                if (!f.lista().localizar(5) || !f.alterar())
                    erros[t] << QStringLiteral("F3 recusado");
                f.definir(QStringLiteral("DESCRICAO"), nomes[t].last());
                if (!f.gravar())
                    erros[t] << QStringLiteral("gravar recusado");
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the whole program, and skipping the wait
                // below would leave the other terminal blocked at the barrier. It is noted as an
                // error, and the edit is dropped so that the next round starts from the list.
                erros[t] << QString::fromUtf8(e.what());
                f.cancelar();
            }
            // Any message shown counts as an error, because a conflict has to be settled without
            // the operator noticing.
            erros[t] << d.mensagens();
            // Emptied each round, or an old message would be counted again in the next one.
            d.registros.clear();
            // Both finish the round before either starts another, so saves of different rounds
            // never mix.
            juntos.arrive_and_wait();
        }
    };
    std::thread a(terminal, 0), b(terminal, 1);
    a.join();
    b.join();
    EXPECT_TRUE(erros[0].isEmpty()) << erros[0].join(u'|').toStdString();
    EXPECT_TRUE(erros[1].isEmpty()) << erros[1].join(u'|').toStdString();
    const QString final = texto("SELECT DESCRICAO FROM FORMA_PAGAMENTO WHERE CODIGO = 5");
    // Which terminal writes last is left to chance, so either name of the final round is right.
    EXPECT_TRUE(final == nomes[0].last() || final == nomes[1].last()) << final.toStdString();
}

TEST_F(Registros, CartaoSemPrazoTomaOIntervaloEVazioViraZero)
{
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    f.novo();
    f.definir(QStringLiteral("DESCRICAO"), QStringLiteral("BOLETO 2X"));
    f.definir(QStringLiteral("TIPO"), QStringLiteral("B"));
    f.definir(QStringLiteral("DIAS"), QVariant(QMetaType::fromType<int>()));
    f.definir(QStringLiteral("INTERVALO"), QVariant(QMetaType::fromType<int>()));
    ASSERT_TRUE(f.gravar());
    // Joining with || gives null if one part is null, so this text also proves that both empty
    // terms were stored as zero.
    EXPECT_EQ(texto("SELECT INTERVALO || '/' || DIAS || '/' || GERACR FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'BOLETO 2X'"),
              QStringLiteral("0/0/R"));
}

TEST_F(Registros, RegraDoTipoMudaMovimentoEAdministradora)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, FK_PESSOA, FKCONTADESTINO) "
        "VALUES (5, 'MASTER', 'C', 'R', 'S', 30, 1)");
    // Cash is given an administrator first, otherwise the first case could not show that changing
    // the type clears it.
    sql("UPDATE FORMA_PAGAMENTO SET FK_PESSOA = 30 WHERE CODIGO = 1");
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    struct Caso {
        int forma;
        const char* novoTipo;
        const char* geracr;
        // Zero stands for no administrator, as a null field reads as 0 through toInt.
        int administradora;
        bool movimentoEditavel, administradoraHabilitada;
    } casos[] = {
        // Cash to cheque: receivables, the administrator cleared.
        {1, "Q", "R", 0, false, false},
        // Credit card to debit card: receivables, the administrator kept.
        {5, "E", "R", 30, false, true},
        // Other: the operator chooses the movement.
        {5, "T", "R", 30, true, true},
        // Deposit: deposit movement, no administrator.
        {5, "X", "D", 0, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.novoTipo);
        ASSERT_TRUE(f.lista().localizar(c.forma));
        ASSERT_TRUE(f.alterar());
        f.definir(QStringLiteral("TIPO"), QString::fromLatin1(c.novoTipo));
        EXPECT_EQ(f.valor(QStringLiteral("GERACR")).toString(), QString::fromLatin1(c.geracr));
        EXPECT_EQ(f.valor(QStringLiteral("FK_PESSOA")).toInt(), c.administradora);
        EXPECT_EQ(f.movimentoEditavel(), c.movimentoEditavel);
        EXPECT_EQ(f.administradoraHabilitada(), c.administradoraHabilitada);
        // Nothing is saved, so each case on method 5 starts again from the stored credit card, not
        // from the type tried before.
        f.cancelar();
    }
    // "NOTINHA" changes neither the movement nor the controls left by the record shown before.
    ASSERT_TRUE(f.lista().localizar(5));
    ASSERT_TRUE(f.alterar());
    f.definir(QStringLiteral("TIPO"), QStringLiteral("T"));
    // T is chosen because it differs from the R that the type change has just set; finding it
    // after the switch to N shows that the movement was left alone.
    f.definir(QStringLiteral("GERACR"), QStringLiteral("T"));
    f.definir(QStringLiteral("TIPO"), QStringLiteral("N"));
    EXPECT_EQ(f.valor(QStringLiteral("GERACR")).toString(), QStringLiteral("T"));
    EXPECT_TRUE(f.movimentoEditavel());
    EXPECT_TRUE(f.administradoraHabilitada());
    f.cancelar();
}

// Cash needs a destination account, and a new method starts without one. The refused record stays
// open for editing, so changing its type is enough for the same record to be saved.
TEST_F(Registros, DinheiroSemContaDeDestinoNaoGrava)
{
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    f.novo();
    f.definir(QStringLiteral("DESCRICAO"), QStringLiteral("ESPECIE"));
    f.definir(QStringLiteral("TIPO"), QStringLiteral("D"));
    EXPECT_FALSE(f.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe a Conta de Destino!"));
    // The focus goes to the type and not to the account that is missing.
    EXPECT_EQ(f.campoFoco(), QStringLiteral("TIPO"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM FORMA_PAGAMENTO WHERE DESCRICAO = 'ESPECIE'"), 0);
    // Any other movement saves without an account.
    f.definir(QStringLiteral("TIPO"), QStringLiteral("Q"));
    EXPECT_TRUE(f.gravar());
}

TEST_F(Registros, PesquisaDeFormasLigaOTextoDigitado)
{
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (5, 'CARTAO VISA', 'C', 'S')");
    sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, ATIVO) VALUES (6, 'CARTAO ELO', 'E', 'S')");
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    // The list opens sorted by code, with the fixture's methods 1 and 2 ahead of the two added
    // here.
    EXPECT_EQ(codigos(f.lista()), (QList<int> {1, 2, 5, 6}));
    // The code column takes digits only.
    EXPECT_FALSE(f.lista().aceitaCaractere(u'C'));
    f.lista().setTexto(QStringLiteral("5"));
    EXPECT_EQ(codigos(f.lista()), QList<int> {5});
    // Clicking a column title moves both the search and the sorting to that column.
    f.lista().cliqueTitulo(1);
    EXPECT_EQ(f.lista().legendaPesquisa(), QStringLiteral("F6 | Localizar <<Descrição>>"));
    f.lista().setTexto(QStringLiteral("CART"));
    // ELO comes before VISA by name, so 6 stands ahead of 5.
    EXPECT_EQ(codigos(f.lista()), (QList<int> {6, 5}));
    // A quote in the typed text is a value, not SQL.
    f.lista().setTexto(QStringLiteral("CART' OR '1'='1"));
    EXPECT_TRUE(codigos(f.lista()).isEmpty());
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    // Printing an empty list.
    EXPECT_FALSE(f.dadosRelatorio().has_value());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informações não encontradas!"));
}

// Follows the listing from the register's rows to a finished PDF and reads the text back out of
// it, so the pdftotext program must be installed where the test runs.
TEST_F(Registros, ListagemDasFormasLidaDoPdf)
{
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    const auto d = f.dadosRelatorio();
    ASSERT_TRUE(d.has_value());
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("fpg.pdf"));
    // With QUOREL_CAPTURA set, the PDF goes to that folder and outlives the test; the temporary
    // one is deleted with dir.
    if (!qEnvironmentVariable("QUOREL_CAPTURA").isEmpty())
        pdf = qEnvironmentVariable("QUOREL_CAPTURA") + QStringLiteral("/i32-RelFPG.pdf");
    relatorio::salvarPdf(relatorio::prepararRelatorio(QStringLiteral("RelFPG.fr3"), *d), pdf);
    QProcess t;
    // The final dash makes pdftotext write to standard output, which is read below.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QString lido = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(lido.contains(QStringLiteral("LISTAGEM DE FORMA DE PAGAMENTO"))) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("DINHEIRO")));
    EXPECT_TRUE(lido.contains(QStringLiteral("CHEQUE")));
    EXPECT_TRUE(lido.contains(QStringLiteral("LOJA CENTRO")));
}

TEST_F(Registros, SemDireitoDeIncluirNaoHaNovo)
{
    // The rights are withdrawn before the register is opened. novo and alterar must then refuse by
    // themselves, not just report through podeNovo that the button is off.
    sql("UPDATE PEMISSOES SET INCLUIR = 'N', EDITAR = 'N' WHERE FKTELA = 1");
    FormaPagamentoLogica f(dados, dialogos);
    f.abrir();
    EXPECT_FALSE(f.podeNovo());
    EXPECT_FALSE(f.novo());
    EXPECT_FALSE(f.alterar());
    EXPECT_EQ(f.pagina(), FormaPagamentoLogica::Pagina::Lista);
}

// Account 1, the general cash, is refused with an exception and the register stays on its list,
// ready to edit another account.
TEST_F(Registros, CaixaGeralNaoSeAltera)
{
    ContasLogica c(dados, dialogos);
    c.abrir();
    ASSERT_TRUE(c.lista().localizar(1));
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared as well.
    try {
        c.alterar();
        FAIL() << "alterou o caixa geral";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é permitido alterar o caixa geral!"));
    }
    EXPECT_EQ(c.pagina(), ContasLogica::Pagina::Lista);
    ASSERT_TRUE(c.lista().localizar(2));
    ASSERT_TRUE(c.alterar());
    // A name made only of spaces counts as empty.
    c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("  "));
    EXPECT_FALSE(c.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("BANCO DO BRASIL AG 1234"));
    ASSERT_TRUE(c.gravar());
    EXPECT_EQ(texto("SELECT DESCRICAO FROM CONTAS WHERE CODIGO = 2"), QStringLiteral("BANCO DO BRASIL AG 1234"));
}

TEST_F(Registros, NovaContaGuardaAEmpresaEFicaInativaAteMarcar)
{
    ContasLogica c(dados, dialogos);
    c.abrir();
    c.novo();
    c.definir(QStringLiteral("DESCRICAO"), QStringLiteral("COFRE"));
    c.definir(QStringLiteral("TIPO"), QStringLiteral("C"));
    ASSERT_TRUE(c.gravar());
    // ATIVO is left null, not N, as nobody ticked it; the dash makes that visible.
    EXPECT_EQ(texto("SELECT EMPRESA || '/' || TIPO || '/' || COALESCE(ATIVO, '-') FROM CONTAS WHERE DESCRICAO = 'COFRE'"),
              QStringLiteral("1/C/-"));
    // After the save the list stands on the new account, key 4.
    EXPECT_EQ(c.lista().chave(c.lista().linhaAtual()).toInt(), 4);
}

// The company's PESQUISA_POR_PARTE decides whether a name is matched from its start or anywhere in
// it.
TEST_F(Registros, PesquisaDeContasPorParteEPorTipo)
{
    ContasLogica c(dados, dialogos);
    c.abrir();
    c.lista().cliqueTitulo(1);
    c.lista().setTexto(QStringLiteral("BRASIL"));
    EXPECT_TRUE(codigos(c.lista()).isEmpty());
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    // The same text is set again on the open list: the search runs anew and follows the changed
    // setting without the register being reopened.
    c.lista().setTexto(QStringLiteral("BRASIL"));
    EXPECT_EQ(codigos(c.lista()), QList<int> {2});
    c.lista().cliqueTitulo(2);
    c.lista().setTexto(QStringLiteral("B"));
    EXPECT_EQ(codigos(c.lista()), QList<int> {2});
}

TEST_F(Registros, PlanoExigeNomeETipoEPesquisaPeloComeco)
{
    PlanoLogica p(dados, dialogos);
    p.abrir();
    p.novo();
    p.definir(QStringLiteral("CONTA_COMPLETA"), QStringLiteral("1.01.01.01.01.0001-1"));
    EXPECT_FALSE(p.gravar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Digite o Descrição!"));
    // The focus goes to CONTA_COMPLETA although the description is what is missing.
    EXPECT_EQ(p.campoFoco(), QStringLiteral("CONTA_COMPLETA"));
    p.definir(QStringLiteral("DESCRICAO"), QStringLiteral("ALUGUEL"));
    // The name is now filled in, so it is the missing DC that stops this save.
    EXPECT_FALSE(p.gravar());
    p.definir(QStringLiteral("DC"), QStringLiteral("D"));
    ASSERT_TRUE(p.gravar());
    // The trailing 0 shows that the new entry is not tied to company 1, unlike a new account,
    // which stores its company.
    EXPECT_EQ(texto("SELECT CONTA_COMPLETA || ' ' || DC || ' ' || COALESCE(FKEMPRESA, 0) FROM PLANO WHERE DESCRICAO = 'ALUGUEL'"),
              QStringLiteral("1.01.01.01.01.0001-1 D 0"));
    // The chart searches by the start of the name whatever the company says.
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    p.lista().cliqueTitulo(1);
    p.lista().setTexto(QStringLiteral("MERCADORIA"));
    EXPECT_TRUE(codigos(p.lista()).isEmpty());
    p.lista().setTexto(QStringLiteral("VENDAS"));
    EXPECT_EQ(codigos(p.lista()), QList<int> {2});
    p.lista().cliqueTitulo(2);
    p.lista().setTexto(QStringLiteral("D"));
    // ALUGUEL, saved above as D, is one of the two.
    EXPECT_EQ(codigos(p.lista()).size(), 2);
}

TEST_F(Registros, PlanoEmUsoNaoSeExclui)
{
    sql("INSERT INTO CAIXA (CODIGO, EMISSAO, FKPLANO, ENTRADA, SAIDA, EMPRESA) VALUES (1, CURRENT_DATE, 2, 10, 0, 1)");
    PlanoLogica p(dados, dialogos);
    p.abrir();
    ASSERT_TRUE(p.lista().localizar(2));
    // The operator agrees to the deletion, so the refusal comes from the cash-book row that uses
    // entry 2.
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(p.excluir());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Este plano de contas já tem lançamentos e não pode ser excluído!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PLANO WHERE CODIGO = 2"), 1);
    // Entry 13 has no cash-book row here, and the same answer lets it go.
    ASSERT_TRUE(p.lista().localizar(13));
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(p.excluir());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PLANO WHERE CODIGO = 13"), 0);
}

} // namespace
} // namespace quorel::teste
