// One fiscal stock for every reader: the same month's documents through the balance rebuild
// (Estoque - Ajusta Saldo Fiscal), the inventory book that block H of the SPED Fiscal carries as
// it stands, Sintegra record 74 and the "Estoque Fiscal" report give one figure per product. The
// month holds a fiscal purchase typed in the purchase screen (its lines have no E_MEDIO, which
// only the XML import writes), one imported from its XML, an authorised NFC-e and one still in
// contingency, authorised NF-e out and in and one refused, an authorised NF-e of a CFOP that moves
// no goods (a remittance for repair), a fiscal adjustment and a line the batch import brought in.
#include "app/forms/dialogos.h"
#include "desks/bookkeeping/relatorios_fiscais.h"
#include "desks/bookkeeping/sintegra_geracao.h"
#include "desks/bookkeeping/tests/ambiente_fiscal.h"
#include "report/registro.h"
#include "stock/manutencao.h"
#include "stock/saldos.h"

#include <gtest/gtest.h>

#include <QMap>

namespace quorel::teste {
namespace {

class EstoqueFiscalUnico : public AmbienteFiscal {
protected:
    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // Every product classified by its CST, as a company outside the Simples (the book leaves out
        // a product without a tax code).
        sql("UPDATE OR INSERT INTO CST_ICMS (CODIGO, DESCRICAO) VALUES ('00', 'TRIBUTADA INTEGRALMENTE') MATCHING (CODIGO)");
        sql("UPDATE PRODUTO SET CSTICMS = '000'");
        sql("UPDATE EMPRESA SET CRT = 3 WHERE CODIGO = 1");
        const QDate d(2023, 12, 5);
        // Farinha: the typed purchase of 5 (no E_MEDIO), 2 out on an authorised NFC-e: 3.
        compra(1, 1, d, "1", "100");
        itemCompra(1, 1, 1, {.produto = 1, .qtd = "5", .valor = "50"});
        sql("UPDATE COMPRA_ITENS SET E_MEDIO = NULL WHERE ID = 1");
        nfce(1, 1, 501, d);
        itemNfce(1, 1, 1, "2", "20.00");
        // Açúcar: 12 in imported from the XML, 4 out on an authorised NF-e, 1 back on an entry NF-e,
        // 3 on a refused NF-e, 6 on a contingency NFC-e and 2 sent for repair (CFOP 5915, which
        // moves no goods) that moved nothing: 9.
        compra(2, 1, d, "1", "101");
        itemCompra(2, 2, 1, {.produto = 2, .qtd = "12", .valor = "42"});
        nfe(3, 1, 77, "1", QDate(2023, 12, 6));
        itemNfeFiscal(3, 3, 1, 2, "5102", "4", "14.00");
        nfe(4, 1, 78, "1", QDate(2023, 12, 7), "E");
        itemNfeFiscal(4, 4, 1, 2, "1202", "1", "3.50");
        nfe(5, 1, 79, "1", QDate(2023, 12, 8), "S", "4");
        itemNfeFiscal(5, 5, 1, 2, "5102", "3", "10.50");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, ATIVO) VALUES (5915, 'REMESSA PARA CONSERTO', 'S', 'N', 'S') "
            "MATCHING (CODIGO)");
        nfe(6, 1, 80, "1", QDate(2023, 12, 8));
        itemNfeFiscal(6, 6, 1, 2, "5915", "2", "7.00");
        nfce(2, 1, 502, d, "O");
        itemNfce(2, 2, 2, "6", "21.00");
        // Cerveja: 8 in, 100 more the batch import brought (no move), 1 out by a fiscal adjustment: 7.
        compra(3, 1, d, "1", "102");
        itemCompra(3, 3, 1, {.produto = 3, .qtd = "8", .valor = "17.60"});
        itemCompra(4, 3, 2, {.produto = 3, .qtd = "100", .valor = "220", .bloqueado = "S"});
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_F, QTD_A, DATA) VALUES (1, 3, 'S', 1, 0, '2023-12-09')");
        // Óleo: a purchase not fiscal, of no fiscal stock: no figure anywhere.
        compra(4, 1, d, "1", "103", "0", "N");
        itemCompra(5, 4, 1, {.produto = 4, .qtd = "50", .valor = "300"});
    }
};

TEST_F(EstoqueFiscalUnico, RecalculoLivroRegistro74ERelatorioDaoUmaSoQuantidade)
{
    const QMap<int, QString> esperado {{1, QStringLiteral("3")}, {2, QStringLiteral("9")}, {3, QStringLiteral("7")}};
    const auto numero = [](const QVariant& v) { return QString::number(v.toString().toDouble(), 'g', 10); };

    // The rebuild.
    QMap<int, QString> recalculo;
    const QHash<int, Quantidade> saldos = estoque::saldosDocumentos(dados, true);
    for (auto it = saldos.cbegin(); it != saldos.cend(); ++it)
        if (!it.value().isZero())
            recalculo.insert(it.key(), numero(it.value().toString(3)));
    EXPECT_EQ(recalculo, esperado);

    // The inventory book of 1 January, which block H carries as it stands.
    estoque::InventarioLogica livro(dados, dialogos);
    livro.setData(QDate(2024, 1, 1));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(livro.gerar()) << dialogos.mensagens().join(u'|').toStdString();
    QMap<int, QString> blocoH;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO, CAST(QTD AS VARCHAR(30)) FROM INVENTARIO"));
    while (q.next())
        blocoH.insert(q.value(0).toInt(), numero(q.value(1)));
    EXPECT_EQ(blocoH, esperado);

    // Sintegra record 74 of 31 December: the quantity with three places at positions 25-37.
    SintegraLogica sintegra(dados, dialogos);
    sintegra.aoMostrar(QDate(2024, 1, 10));
    sintegra.gerarInventario = true;
    dialogos.confirmacoes = {true, true};
    ASSERT_TRUE(sintegra.gerar(QDate(2024, 1, 15))) << dialogos.mensagens().join(u'|').toStdString();
    QMap<int, QString> r74;
    for (const QString& l : sintegra.linhas())
        if (l.startsWith(QLatin1String("74")))
            r74.insert(l.mid(10, 14).trimmed().toInt(), numero(QString::number(l.mid(24, 13).toLongLong() / 1000.0)));
    EXPECT_EQ(r74, esperado);

    // The "Estoque Fiscal" report, summarised, every product.
    RelatorioFiscalLogica relatorio(dados, RelatorioFiscal::EstoqueFiscal, QDate(2024, 1, 15));
    const RelatorioFiscalLogica::Pedido p = relatorio.preparar();
    const relatorio::ConjuntoDados* c = p.dados.conjunto(QStringLiteral("frxDBInventarioR"));
    ASSERT_TRUE(c);
    QMap<int, QString> noRelatorio;
    for (qsizetype i = 0; i < c->registros(); ++i)
        if (c->valor(i, QStringLiteral("SALDO")).toString().toDouble() != 0)
            noRelatorio.insert(c->valor(i, QStringLiteral("FK_PRODUTO")).toInt(), numero(c->valor(i, QStringLiteral("SALDO"))));
    EXPECT_EQ(noRelatorio, esperado);
}

} // namespace
} // namespace quorel::teste
