// Sale returns on a real database: the import and its refusals, the returnable quantity shared
// between returns, the three settlements with their limits, a reversal of instalments that later
// settlements keep, and a finish that fails half-way leaving nothing behind.
#include "sales/devolucao.h"
#include "db/migracoes.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/liquidacao.h"
#include "sales/tests/ambiente_vendas_registradas.h"
#include "testsupport/fontes.h"

#include <QFile>

namespace quorel::teste {
namespace {

using vendas::DevolucaoLogica;

class Devolucao : public AmbienteVendasRegistradas {
protected:
    void SetUp() override
    {
        AmbienteVendasRegistradas::SetUp();
        // Sale 100: 2 rice for 18.00 after discount, 3 beans for 30.00, 1 shirt of the blue variant
        // for 15.50; paid 50.00 in cash with 5.00 change.
        venda(100, "F", "63.50", "50.00", "5.00");
        linha(1001, 100, 1, 1, "2", "18.00");
        linha(1002, 100, 2, 2, "3", "30.00");
        linha(1003, 100, 3, 3, "1", "15.50", 31);
    }

    // A return of sale `numero` imported, quantities typed by sale item (0 for the rest).
    DevolucaoLogica importada(int numero)
    {
        DevolucaoLogica d(dados, dialogos);
        EXPECT_TRUE(d.abrir(DevolucaoLogica::Modo::Novo));
        d.vendaDigitada = QString::number(numero);
        EXPECT_TRUE(d.importarVenda()) << dialogos.mensagens().join(u'|').toStdString();
        return d;
    }
    static int indiceDoItem(const DevolucaoLogica& d, int item)
    {
        for (int i = 0; i < d.linhas().size(); ++i)
            if (d.linhas()[i].item == item)
                return i;
        return -1;
    }
    void devolver(DevolucaoLogica& d, int item, const char* qtd)
    {
        ASSERT_TRUE(d.salvarLinha(indiceDoItem(d, item), *Currency::parse(QString::fromLatin1(qtd))))
            << dialogos.mensagens().join(u'|').toStdString();
    }
    bool finalizar(DevolucaoLogica& d, const QString& tipo)
    {
        d.tipo = tipo;
        dialogos.confirmacoes = {true};
        return d.finalizar();
    }
    // An instalment as "VALOR|VRECEBIDO|DESCONTO|VL_RESTANTE".
    QString parcelaEmTexto(int codigo)
    {
        return texto("SELECT CAST(VALOR AS VARCHAR(20)) || '|' || CAST(VRECEBIDO AS VARCHAR(20)) || '|' || CAST(DESCONTO AS VARCHAR(20)) "
                     "|| '|' || CAST(VL_RESTANTE AS VARCHAR(20)) FROM CRECEBER WHERE CODIGO = ?",
                     {codigo});
    }
    // The receivables screen's settlement of one instalment, into the general cash account; the
    // whole balance unless told otherwise. The receipt's code, 0 when refused.
    int receber(int codigo, const char* valor = nullptr)
    {
        financeiro::BaixaReceberLogica b(dados, dialogos);
        EXPECT_TRUE(b.abrir(codigo));
        b.plano = 10;
        b.contaDestino = 1;
        if (valor) {
            b.valorParcela = *Currency::parse(QString::fromLatin1(valor));
            b.valorPago = b.valorParcela;
        }
        dialogos.confirmacoes = {false}; // no receipt printed
        return b.gravar() ? b.baixa() : 0;
    }
    void contasDoCaixa()
    {
        sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = 1 WHERE CODIGO = 1");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (1, 'CAIXA GERAL', 'X', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (10, 'RECEBIMENTO DE CONTAS', 'C')");
    }
    QString aberto(int venda)
    {
        return texto("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(20)) FROM CRECEBER WHERE FK_VENDA = ?", {venda});
    }
    QString caixa() { return texto("SELECT CAST(COALESCE(SUM(ENTRADA), 0) - COALESCE(SUM(SAIDA), 0) AS VARCHAR(20)) FROM CAIXA"); }
};

TEST_F(Devolucao, ImportacaoRecusada)
{
    venda(101, "G", "10.00");
    linha(1011, 101, 1, 1, "1", "10.00");
    venda(102, "C", "10.00");
    linha(1021, 102, 1, 1, "1", "10.00");
    venda(103, "F", "10.00");
    linha(1031, 103, 1, 1, "1", "10.00");
    sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, FK_VENDA, FKEMPRESA, SITUACAO) VALUES (900, 103, 1, 'F')");
    sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_DEVOLUCAO_ITEM, ITEM, FK_PRODUTO, QTD_VENDIDA, QTD) "
        "VALUES (900, 900, 1031, 1, 1, 1, 1)");
    sql("UPDATE VENDAS_DETALHE SET QTD_DEVOLVIDA = 1 WHERE CODIGO = 1031");
    venda(104, "F", "10.00", "0", "0", 2);
    linha(1041, 104, 1, 1, "1", "10.00");
    const QString naoFinalizada = QStringLiteral("Venda não encontrada ou não está  Finalizada!");
    struct Caso {
        const char* digitado;
        QString mensagem;
    } casos[] = {
        {"  ", QStringLiteral("Digite o número da venda")},
        {"101", naoFinalizada},
        {"102", naoFinalizada},
        {"999", naoFinalizada},
        {"104", naoFinalizada}, // another company's sale
        {"103", QStringLiteral("Venda já foi devolvida integralmente!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        dialogos.registros.clear();
        DevolucaoLogica d(dados, dialogos);
        ASSERT_TRUE(d.abrir(DevolucaoLogica::Modo::Novo));
        d.vendaDigitada = QString::fromLatin1(c.digitado);
        EXPECT_FALSE(d.importarVenda());
        EXPECT_EQ(dialogos.mensagens(), QStringList {c.mensagem});
        EXPECT_TRUE(d.linhas().isEmpty());
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DEVOLUCAO_MASTER WHERE CODIGO <> 900").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DEVOLUCAO_DETALHE WHERE CODIGO <> 900").toInt(), 0);
}

TEST_F(Devolucao, QuantidadeDevolvidaAcompanhaAsDevolucoes)
{
    DevolucaoLogica d = importada(100);
    ASSERT_EQ(d.linhas().size(), 3);
    EXPECT_EQ(d.situacao, QStringLiteral("A"));
    EXPECT_EQ(d.cliente, 20);
    EXPECT_EQ(d.vendedor, 1);
    // 2 units for 18.00: 9.00 each; returning one gives 9.00.
    const int arroz = indiceDoItem(d, 1);
    EXPECT_EQ(d.linhas()[arroz].preco, Currency::fromInt(9));
    devolver(d, 1, "1");
    EXPECT_EQ(d.linhas()[arroz].total, Currency::fromInt(9));
    EXPECT_EQ(d.total, Currency::fromInt(9));
    EXPECT_EQ(decimal("VENDAS_DETALHE", "QTD_DEVOLVIDA", 1001), QStringLiteral("1.000"));
    devolver(d, 2, "1");
    EXPECT_EQ(decimal("DEVOLUCAO_MASTER", "TOTAL", d.codigo), QStringLiteral("19.00"));

    // A second return of the same sale sees only what is left: 2 of the 3 beans; 3 is refused.
    DevolucaoLogica outra = importada(100);
    const int feijao = indiceDoItem(outra, 2);
    EXPECT_EQ(outra.linhas()[feijao].qtdVendida, Currency::fromInt(2));
    dialogos.registros.clear();
    EXPECT_FALSE(outra.salvarLinha(feijao, Currency::fromInt(3)));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Quantidade Devolvida não pode ser maior que Quantidade")});
    devolver(outra, 2, "2");
    EXPECT_EQ(decimal("VENDAS_DETALHE", "QTD_DEVOLVIDA", 1002), QStringLiteral("3.000"));

    // The first return, typed on a screen opened before, cannot take the beans the second took.
    dialogos.registros.clear();
    EXPECT_FALSE(d.salvarLinha(indiceDoItem(d, 2), Currency::fromInt(2)));
    EXPECT_EQ(decimal("VENDAS_DETALHE", "QTD_DEVOLVIDA", 1002), QStringLiteral("3.000"));

    // Importing again resets this return's quantities; deleting a line gives its quantity back.
    d.vendaDigitada = QStringLiteral("100");
    ASSERT_TRUE(d.importarVenda());
    EXPECT_EQ(decimal("VENDAS_DETALHE", "QTD_DEVOLVIDA", 1001), QStringLiteral("0.000"));
    EXPECT_EQ(d.total, Currency());
    // Of the beans, only the one this return had is returnable again: the other return keeps two.
    ASSERT_GE(indiceDoItem(d, 2), 0);
    EXPECT_EQ(d.linhas()[indiceDoItem(d, 2)].qtdVendida, Currency::fromInt(1));
    ASSERT_TRUE(outra.excluirLinha(indiceDoItem(outra, 2)));
    EXPECT_EQ(decimal("VENDAS_DETALHE", "QTD_DEVOLVIDA", 1002), QStringLiteral("0.000"));
    EXPECT_EQ(valor("SELECT SUM(QTD_DEVOLVIDA) FROM VENDAS_DETALHE WHERE FKVENDA = 100").toDouble(),
              valor("SELECT COALESCE(SUM(QTD), 0) FROM DEVOLUCAO_DETALHE").toDouble());
}

TEST_F(Devolucao, FinalizarRecusadoSemItensOuTipoEFinalizadaSoSeVe)
{
    DevolucaoLogica vazia(dados, dialogos);
    ASSERT_TRUE(vazia.abrir(DevolucaoLogica::Modo::Novo));
    EXPECT_FALSE(vazia.finalizar());
    EXPECT_FALSE(vazia.gravar());
    EXPECT_EQ(dialogos.mensagens(), QStringList(2, QStringLiteral("Informe os Itens da Devolução!")));
    DevolucaoLogica d = importada(100);
    devolver(d, 1, "1");
    dialogos.registros.clear();
    EXPECT_FALSE(d.finalizar());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Selecione o Tipo de Devolução!")});
    // Declining the question changes nothing.
    d.tipo = vendas::kTrocaMercadoria;
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(d.finalizar());
    EXPECT_EQ(texto("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ?", {d.codigo}), QStringLiteral("A"));
    EXPECT_EQ(estoque(1), QStringLiteral("100.000"));

    ASSERT_TRUE(finalizar(d, vendas::kTrocaMercadoria));
    DevolucaoLogica alterar(dados, dialogos);
    dialogos.registros.clear();
    EXPECT_FALSE(alterar.abrir(DevolucaoLogica::Modo::Alterar, d.codigo));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Devolução FINALIZADA não pode ser alterada!")});
    DevolucaoLogica ver(dados, dialogos);
    ASSERT_TRUE(ver.abrir(DevolucaoLogica::Modo::Visualizar, d.codigo));
    EXPECT_EQ(ver.textoSituacao(), QStringLiteral("FECHADA"));
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(ver.gravar());
    EXPECT_FALSE(ver.finalizar());
    EXPECT_FALSE(ver.salvarLinha(0, Currency()));
}

TEST_F(Devolucao, TrocaDevolveEstoqueRealGradeEComponentes)
{
    venda(110, "F", "115.50");
    linha(1101, 110, 1, 4, "1", "50.00");
    linha(1102, 110, 2, 3, "2", "31.00", 31);
    linha(1103, 110, 3, 2, "4", "34.50");
    DevolucaoLogica d = importada(110);
    devolver(d, 1, "1");
    devolver(d, 2, "2");
    ASSERT_TRUE(finalizar(d, vendas::kTrocaMercadoria));
    EXPECT_EQ(estoque(4), QStringLiteral("101.000"));
    EXPECT_EQ(estoque(1), QStringLiteral("102.000")); // components of the kit
    EXPECT_EQ(estoque(2), QStringLiteral("103.000")); // components only: the line of beans was kept
    EXPECT_EQ(estoque(3), QStringLiteral("102.000"));
    EXPECT_EQ(quantidade("PRODUTO_GRADE", "QTD", 31), QStringLiteral("12.000"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ?", {d.codigo}), QStringLiteral("F"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DEVOLUCAO_DETALHE WHERE FK_DEVOLUCAO = ?", {d.codigo}).toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 0);

    // An exchange of nothing: finished, no stock, no money, no lines left.
    venda(111, "F", "10.00");
    linha(1111, 111, 1, 1, "1", "10.00");
    DevolucaoLogica nada = importada(111);
    ASSERT_TRUE(finalizar(nada, vendas::kTrocaMercadoria));
    EXPECT_EQ(estoque(1), QStringLiteral("102.000"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DEVOLUCAO_DETALHE WHERE FK_DEVOLUCAO = ?", {nada.codigo}).toInt(), 0);
}

TEST_F(Devolucao, DinheiroAteOPagoMenosTrocoEDevolucoesAnteriores)
{
    sql("UPDATE EMPRESA SET ID_PLANO_CONTA_DEVOLUCAO = 7, ID_CAIXA_GERAL = 3, COD_FPG_DINHEIRO = 1 WHERE CODIGO = 1");
    // 45.01: one cent above the 45.00 paid in cash.
    DevolucaoLogica d = importada(100);
    devolver(d, 2, "3");
    ASSERT_TRUE(d.salvarLinha(indiceDoItem(d, 3), Currency::fromInt(1), *Currency::parse(u"15.01")));
    ASSERT_EQ(d.total, *Currency::parse(u"45.01"));
    dialogos.registros.clear();
    EXPECT_FALSE(finalizar(d, vendas::kDevolveDinheiro));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Valor devolvido maior do que o valor pago em dinheiro R$45,00")});
    EXPECT_EQ(estoque(2), QStringLiteral("100.000"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 0);
    EXPECT_EQ(texto("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ?", {d.codigo}), QStringLiteral("A"));

    // 30.00 now: the refund row in the cash book.
    ASSERT_TRUE(d.salvarLinha(indiceDoItem(d, 3), Currency()));
    ASSERT_TRUE(finalizar(d, vendas::kDevolveDinheiro)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(estoque(2), QStringLiteral("103.000"));
    ASSERT_EQ(valor("SELECT COUNT(*) FROM CAIXA").toInt(), 1);
    EXPECT_EQ(texto("SELECT TIPO_MOVIMENTO || '|' || HISTORICO || '|' || DOC || '|' || CAST(SAIDA AS VARCHAR(20)) || '|' || ENTRADA || '|' "
                    "|| FKPLANO || '|' || FKCONTA || '|' || FPG || '|' || FK_DEVOLUCAO || '|' || EMPRESA || '|' || ID_USUARIO FROM CAIXA"),
              QStringLiteral("DE|DEVOLUÇÃO DA VENDA Nº100|100|30.00|0.00|7|3|1|%1|1|1").arg(d.codigo));

    // A second refund of the same sale may take only the 15.00 left.
    DevolucaoLogica segunda = importada(100);
    devolver(segunda, 1, "2");
    ASSERT_EQ(segunda.total, Currency::fromInt(18));
    dialogos.registros.clear();
    EXPECT_FALSE(finalizar(segunda, vendas::kDevolveDinheiro));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Valor devolvido maior do que o valor pago em dinheiro R$15,00")});
    devolver(segunda, 1, "1");
    EXPECT_TRUE(finalizar(segunda, vendas::kDevolveDinheiro));
    EXPECT_EQ(valor("SELECT SUM(SAIDA) FROM CAIXA").toDouble(), 39.0);

    // A sale paid without cash refunds nothing.
    venda(120, "F", "20.00");
    linha(1201, 120, 1, 1, "1", "20.00");
    DevolucaoLogica semDinheiro = importada(120);
    devolver(semDinheiro, 1, "1");
    dialogos.registros.clear();
    EXPECT_FALSE(finalizar(semDinheiro, vendas::kDevolveDinheiro));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Venda não foi feita em Dinheiro!")});
}

TEST_F(Devolucao, EstornoParcialDaUltimaParcelaParaAPrimeira)
{
    // 150.00 over three open instalments of 100.00: the third goes, the second is worth 50.00.
    venda(130, "F", "300.00");
    linha(1301, 130, 1, 1, "3", "300.00");
    parcela(1, 130, "100.00");
    parcela(2, 130, "100.00");
    parcela(3, 130, "100.00");
    DevolucaoLogica d = importada(130);
    devolver(d, 1, "1.5");
    ASSERT_EQ(d.total, Currency::fromInt(150));
    ASSERT_TRUE(finalizar(d, vendas::kEstornaParcela)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_FALSE(valor("SELECT 1 FROM CRECEBER WHERE CODIGO = 3").isValid());
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("50.00|0.00|0.00|50.00"));
    EXPECT_EQ(parcelaEmTexto(1), QStringLiteral("100.00|0.00|0.00|100.00"));
    EXPECT_EQ(estoque(1), QStringLiteral("101.500"));
}

TEST_F(Devolucao, EstornoParcialComParcelaJaRecebidaEmParte)
{
    // The last instalment has 40.00 received: its balance of 60.00 comes off first, keeping what
    // was received counted; the other 10.00 off the first.
    venda(140, "F", "200.00");
    linha(1401, 140, 1, 1, "2", "200.00");
    parcela(1, 140, "100.00");
    parcela(2, 140, "100.00", "40.00");
    DevolucaoLogica d = importada(140);
    ASSERT_TRUE(d.salvarLinha(0, Currency::fromInt(1), Currency::fromInt(70)));
    ASSERT_TRUE(finalizar(d, vendas::kEstornaParcela)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("40.00|40.00|0.00|0.00"));
    EXPECT_EQ(parcelaEmTexto(1), QStringLiteral("90.00|0.00|0.00|90.00"));
}

// What a partial reversal took off an instalment stays off through everything the receivables
// do with it afterwards: its settlement charges (and puts in the cash book) only what was left,
// and undoing a receipt brings back only what that receipt cleared.
TEST_F(Devolucao, EstornoParcialSobreviveABaixaEAoEstornoDaBaixa)
{
    contasDoCaixa();
    const financeiro::DescricaoTitulos& dr = financeiro::descricaoReceber();

    // 150.00 returned of 300.00 in three instalments: the second is left at 50.00.
    venda(130, "F", "300.00");
    linha(1301, 130, 1, 1, "3", "300.00");
    parcela(1, 130, "100.00");
    parcela(2, 130, "100.00");
    parcela(3, 130, "100.00");
    DevolucaoLogica d = importada(130);
    devolver(d, 1, "1.5");
    ASSERT_TRUE(finalizar(d, vendas::kEstornaParcela)) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(aberto(130), QStringLiteral("150.00"));

    const int r2 = receber(2);
    ASSERT_GT(r2, 0) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("50.00|50.00|0.00|0.00"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 2"), QStringLiteral("T"));
    EXPECT_EQ(aberto(130), QStringLiteral("100.00"));
    EXPECT_EQ(caixa(), QStringLiteral("50.00"));

    dados.Conexao.emTransacao([&] { financeiro::estornarBaixa(dados, dr, 2, r2); });
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("50.00|0.00|0.00|50.00"));
    EXPECT_EQ(aberto(130), QStringLiteral("150.00"));
    EXPECT_EQ(caixa(), QStringLiteral("0.00"));

    // 40.00 received of an instalment before the return reaches it: the return takes the other
    // 60.00 and 10.00 of the first; undoing the receipt leaves the 40.00 the goods kept are worth.
    venda(140, "F", "200.00");
    linha(1401, 140, 1, 1, "2", "200.00");
    parcela(11, 140, "100.00");
    parcela(12, 140, "100.00");
    const int r12 = receber(12, "40.00");
    ASSERT_GT(r12, 0) << dialogos.mensagens().join(u'|').toStdString();
    DevolucaoLogica e = importada(140);
    ASSERT_TRUE(e.salvarLinha(0, Currency::fromInt(1), Currency::fromInt(70)));
    ASSERT_TRUE(finalizar(e, vendas::kEstornaParcela)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(parcelaEmTexto(12), QStringLiteral("40.00|40.00|0.00|0.00"));
    EXPECT_EQ(aberto(140), QStringLiteral("90.00"));
    // A partial settlement of the first: 30.00 of its 90.00.
    ASSERT_GT(receber(11, "30.00"), 0) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(parcelaEmTexto(11), QStringLiteral("90.00|30.00|0.00|60.00"));
    dados.Conexao.emTransacao([&] { financeiro::estornarBaixa(dados, dr, 12, r12); });
    EXPECT_EQ(parcelaEmTexto(12), QStringLiteral("40.00|0.00|0.00|40.00"));
    EXPECT_EQ(aberto(140), QStringLiteral("100.00")) << "200.00 sold, 70.00 returned, 30.00 received";
}

// A database whose returns recorded the reversed amount as the instalment's discount: the
// update moves that part into the value, keeping each balance, and leaves alone the discounts
// receipts gave and instalments of sales with no such return.
TEST_F(Devolucao, EstornoGravadoComoDescontoPassaParaOValorNaAtualizacao)
{
    contasDoCaixa();
    venda(130, "F", "300.00");
    parcela(1, 130, "100.00");
    parcela(2, 130, "100.00");
    sql("UPDATE CRECEBER SET DESCONTO = 50, VL_RESTANTE = 50 WHERE CODIGO = 2"); // reversed the old way
    sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, FK_VENDA, SITUACAO, TIPO_DEVOLUCAO, TOTAL) VALUES (1, 130, 'F', 'ESTORNA PARCELA', 150)");
    // The first settled with a discount of 5.00 given at the counter.
    sql("UPDATE CRECEBER SET DESCONTO = 5, VRECEBIDO = 95, VL_RESTANTE = 0, SITUACAO = 'T' WHERE CODIGO = 1");
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, DATA, VALOR_PARCELA, DESCONTO, JUROS, VALOR_RECEBIDO) "
        "VALUES (1, 1, CURRENT_DATE, 100, 5, 0, 95)");
    // A sale with no return over its instalments keeps a discount written on it.
    venda(131, "F", "100.00");
    parcela(3, 131, "100.00");
    sql("UPDATE CRECEBER SET DESCONTO = 10, VL_RESTANTE = 90 WHERE CODIGO = 3");

    QFile f(caminhoFonte(u"/db/migrations/0999_devolucao_parcela_valor.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    dados.Conexao.emTransacao([&] {
        for (const QString& comando : Migrador::dividirComandos(QString::fromUtf8(f.readAll())))
            dados.Conexao.executar(comando);
    });
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("50.00|0.00|0.00|50.00"));
    EXPECT_EQ(parcelaEmTexto(1), QStringLiteral("100.00|95.00|5.00|0.00"));
    EXPECT_EQ(parcelaEmTexto(3), QStringLiteral("100.00|0.00|10.00|90.00"));
    // Settled now, the instalment asks for what the return left.
    ASSERT_GT(receber(2), 0) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(parcelaEmTexto(2), QStringLiteral("50.00|50.00|0.00|0.00"));
    EXPECT_EQ(aberto(130), QStringLiteral("0.00"));
}

TEST_F(Devolucao, EstornoAcimaDasParcelasAbertasRecusadoAntesDeMexer)
{
    venda(150, "F", "300.00");
    linha(1501, 150, 1, 1, "3", "300.00");
    parcela(1, 150, "100.00", "100.00");
    sql("UPDATE CRECEBER SET VL_RESTANTE = 0 WHERE CODIGO = 1");
    parcela(2, 150, "100.00");
    parcela(3, 150, "100.00");
    DevolucaoLogica d = importada(150);
    devolver(d, 1, "2.5"); // 250.00 against 200.00 open
    dialogos.registros.clear();
    EXPECT_FALSE(finalizar(d, vendas::kEstornaParcela));
    EXPECT_EQ(dialogos.mensagens(),
              QStringList {QStringLiteral("Valor da devolução maior do que o saldo em aberto das parcelas desta venda R$200,00")});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 150 AND VL_RESTANTE = 100").toInt(), 2);
    EXPECT_EQ(estoque(1), QStringLiteral("100.000"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ?", {d.codigo}), QStringLiteral("A"));

    // A sale without receivables: its own refusal.
    DevolucaoLogica semParcelas = importada(100);
    devolver(semParcelas, 1, "1");
    dialogos.registros.clear();
    EXPECT_FALSE(finalizar(semParcelas, vendas::kEstornaParcela));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Não existe Lançamento em Contas a Receber p/ esta Venda!")});
}

TEST_F(Devolucao, EstornoIntegralApagaAbertasEFechaRecebidas)
{
    venda(160, "F", "200.00");
    linha(1601, 160, 1, 1, "1", "100.00");
    linha(1602, 160, 2, 2, "1", "100.00");
    parcela(1, 160, "100.00", "40.00");
    parcela(2, 160, "100.00");
    DevolucaoLogica d = importada(160);
    devolver(d, 1, "1");
    devolver(d, 2, "1");
    ASSERT_TRUE(finalizar(d, vendas::kEstornaParcela));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CRECEBER WHERE FK_VENDA = 160").toInt(), 1);
    EXPECT_EQ(texto("SELECT CAST(VALOR AS VARCHAR(20)) || '|' || CAST(VL_RESTANTE AS VARCHAR(20)) FROM CRECEBER WHERE CODIGO = 1"),
              QStringLiteral("40.00|0.00"));
    // Everything returned: the sale cannot be imported again.
    DevolucaoLogica outra(dados, dialogos);
    ASSERT_TRUE(outra.abrir(DevolucaoLogica::Modo::Novo));
    outra.vendaDigitada = QStringLiteral("160");
    dialogos.registros.clear();
    EXPECT_FALSE(outra.importarVenda());
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Venda já foi devolvida integralmente!")});
}

TEST_F(Devolucao, FalhaNoMeioDaFinalizacaoNaoDeixaNadaPelaMetade)
{
    // The cash book refuses the row (a failure after the stock has moved): the stock, the status
    // and the lines are as before.
    sql("CREATE EXCEPTION E_TESTE_CAIXA 'caixa fora do ar'");
    sql("CREATE TRIGGER T_TESTE_CAIXA FOR CAIXA BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_CAIXA; END");
    DevolucaoLogica d = importada(100);
    devolver(d, 2, "1");
    d.tipo = vendas::kDevolveDinheiro;
    dialogos.confirmacoes = {true};
    EXPECT_ANY_THROW(d.finalizar());
    EXPECT_EQ(estoque(2), QStringLiteral("100.000"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM DEVOLUCAO_MASTER WHERE CODIGO = ?", {d.codigo}), QStringLiteral("A"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DEVOLUCAO_DETALHE WHERE FK_DEVOLUCAO = ?", {d.codigo}).toInt(), 3);
    EXPECT_EQ(d.situacao, QStringLiteral("A"));
}

} // namespace
} // namespace quorel::teste
