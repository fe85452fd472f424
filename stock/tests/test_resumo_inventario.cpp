// The fiscal summaries the inventory book reads: the balances they give equal the balances the
// document lines themselves give by the fiscal stock sources as the book counts them
// (app/data/fontes_estoque.h: an NF-e line by a CFOP that moves goods), for dates that cut a
// month, start a month or a year, or lie past every document, after every kind of write to purchases, NFC-e, NF-e and adjustments,
// folded or not; and terminals writing the same product on the same day, while another folds,
// never fail and never lose a line.
#include "base/dinheiro.h"
#include "db/dataset.h"
#include "app/data/fontes_estoque.h"
#include "stock/manutencao.h"
#include "stock/resumo_inventario.h"
#include "stock/tests/ambiente_manutencao.h"
#include "testsupport/terminais.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

QVariant nulo(QMetaType::Type t = QMetaType::QString)
{
    return QVariant(QMetaType(t));
}

class ResumoInventario : public AmbienteManutencao {
protected:
    QRandomGenerator aleatorio {74};
    int proximaCompra = 100, proximaNfce = 100, proximaNfe = 100, proximoAcerto = 100, proximaLinha = 1000;

    void SetUp() override
    {
        AmbienteManutencao::SetUp();
        sql("UPDATE OR INSERT INTO CSOSN (CODIGO, DESCRICAO) VALUES ('102', 'TRIBUTADA SEM PERMISSÃO DE CRÉDITO') MATCHING (CODIGO)");
        sql("UPDATE PRODUTO SET CSOSN = '102', TIPO = '00-MERCADORIA PARA REVENDA', PR_CUSTO = 2.5");
        sql("UPDATE EMPRESA SET CRT = 1");
        // A CFOP that moves no stock, and one of the same kind the tests turn into an entry.
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (5949, 'OUTRA', 'S', 'N', 'I', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (1949, 'OUTRA ENT', 'E', 'S', 'I', 'S') MATCHING (CODIGO)");
    }

    QVariant sorteio(const QVariantList& l) { return l[aleatorio.bounded(int(l.size()))]; }
    // Between November 2024 and March 2026, now and then no date at all.
    QVariant data()
    {
        if (aleatorio.bounded(25) == 0)
            return nulo(QMetaType::QDate);
        return QDate(2024, 11, 20).addDays(aleatorio.bounded(500));
    }
    QVariant quantidade()
    {
        if (aleatorio.bounded(15) == 0)
            return nulo();
        return QString::number(aleatorio.bounded(1, 40000) / 1000.0, 'f', 3);
    }
    QVariant produto() { return sorteio({10, 10, 11, 12, 13, 20, 99, nulo(QMetaType::Int)}); }
    QVariant empresa() { return sorteio({1, 1, 1, 2, nulo(QMetaType::Int)}); }

    // Now and then a line the batch XML import brought in.
    QVariant bloqueado() { return sorteio({nulo(), nulo(), nulo(), "S"}); }

    // A few lines of a document: its table's statement takes (key, document, item, product,
    // quantity, blocked); an NF-e's items also the mark the authorisation or cancellation left.
    void linhas(const char* inserir, int codigo, bool nfe)
    {
        const int n = aleatorio.bounded(4);
        for (int i = 0; i < n; ++i) {
            if (nfe)
                sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, GERA_ES, SITUACAO, BLOQUEADO) "
                    "VALUES (?, ?, ?, ?, ?, ?, 'S', ?, ?)",
                    {++proximaLinha, codigo, i + 1, sorteio({10, 10, 11, 12, 20}), quantidade(),
                     sorteio({"5102", "6102", "1102", "5949", "X1", nulo()}), sorteio({"2", "2", "2", "1", "3", nulo()}), bloqueado()});
            else
                sql(inserir, {++proximaLinha, codigo, i + 1, produto(), quantidade(), bloqueado()});
        }
    }

    // A document of each kind the book reads, in any situation.
    void documentoSorteado()
    {
        switch (aleatorio.bounded(4)) {
        case 0: {
            const int id = ++proximaCompra;
            sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (?, ?, ?, ?, ?)",
                {id, sorteio({"F", "F", "F", "A", "C", nulo()}), sorteio({"S", "S", "N", nulo()}), data(), empresa()});
            // E_MEDIO is the quantity only when the supplier XML import wrote the line: never read.
            linhas("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, BLOQUEADO, E_MEDIO) VALUES (?, ?, ?, ?, ?, ?, 99)", id,
                   false);
            break;
        }
        case 1: {
            const int id = ++proximaNfce;
            sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SITUACAO, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, ?, ?, ?)",
                {id, id, sorteio({"T", "T", "C", "G", "D", "O"}), data(), empresa()});
            linhas("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, BLOQUEADO) VALUES (?, ?, ?, ?, ?, ?)", id, false);
            break;
        }
        case 2: {
            const int id = ++proximaNfe;
            sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, MOVIMENTO, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, ?, ?, ?, ?)",
                {id, id, sorteio({"2", "2", "1", "3", "4", "7"}), sorteio({"S", "S", "E", "X", nulo()}), data(), empresa()});
            linhas(nullptr, id, true);
            break;
        }
        case 3:
            sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (?, ?, ?, 0, ?, ?)",
                {++proximoAcerto, produto(), sorteio({"E", "E", "S", "X", nulo()}),
                 sorteio({quantidade(), quantidade(), "0", "-2", nulo()}), data()});
            break;
        }
    }

    // One write of the kinds the program does to documents already there.
    void mudancaSorteada()
    {
        const int compra = 101 + aleatorio.bounded(std::max(1, proximaCompra - 100));
        const int nfce = 101 + aleatorio.bounded(std::max(1, proximaNfce - 100));
        const int nfe = 101 + aleatorio.bounded(std::max(1, proximaNfe - 100));
        const int acerto = 101 + aleatorio.bounded(std::max(1, proximoAcerto - 100));
        const int linha = 1001 + aleatorio.bounded(proximaLinha - 1000);
        const int dias = aleatorio.bounded(-60, 60);
        switch (aleatorio.bounded(26)) {
        case 0: sql("UPDATE COMPRA SET STATUS = ? WHERE ID = ?", {sorteio({"F", "C", "A"}), compra}); break; // finished, cancelled, reopened
        case 1: sql("UPDATE COMPRA SET EHFISCAL = ? WHERE ID = ?", {sorteio({"S", "N"}), compra}); break;
        case 2: sql("UPDATE COMPRA SET DTENTRADA = DATEADD(CAST(? AS INTEGER) DAY TO DTENTRADA) WHERE ID = ?", {dias, compra}); break;
        case 3: sql("UPDATE COMPRA SET EMPRESA = ? WHERE ID = ?", {empresa(), compra}); break;
        case 4: sql("UPDATE COMPRA_ITENS SET QTD = ?, FK_PRODUTO = ? WHERE ID = ?", {quantidade(), produto(), linha}); break;
        case 5: sql("UPDATE COMPRA_ITENS SET FK_COMPRA = ?, ITEM = ID WHERE ID = ?", {compra, linha}); break;
        case 6: sql("DELETE FROM COMPRA_ITENS WHERE ID = ?", {linha}); break;
        case 7: sql("DELETE FROM COMPRA WHERE ID = ?", {compra}); break; // lines left behind
        case 8: sql("UPDATE NFCE_MASTER SET SITUACAO = ? WHERE CODIGO = ?", {sorteio({"T", "C", "D"}), nfce}); break;
        case 9:
            sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = DATEADD(CAST(? AS INTEGER) DAY TO DATA_EMISSAO), FKEMPRESA = ? WHERE CODIGO = ?",
                {dias, empresa(), nfce});
            break;
        case 10: sql("UPDATE NFCE_DETALHE SET QTD = ?, ID_PRODUTO = ?, FKVENDA = ? WHERE CODIGO = ?", {quantidade(), produto(), nfce, linha}); break;
        case 11: sql("DELETE FROM NFCE_DETALHE WHERE CODIGO = ?", {linha}); break;
        case 12: sql("DELETE FROM NFCE_MASTER WHERE CODIGO = ?", {nfce}); break;
        case 13: sql("UPDATE NFE_MASTER SET SITUACAO = ? WHERE CODIGO = ?", {sorteio({"2", "3", "1"}), nfe}); break; // authorised, cancelled
        case 14:
            sql("UPDATE NFE_MASTER SET DATA_EMISSAO = DATEADD(CAST(? AS INTEGER) DAY TO DATA_EMISSAO), FKEMPRESA = ? WHERE CODIGO = ?",
                {dias, empresa(), nfe});
            break;
        case 15: sql("UPDATE NFE_DETALHE SET QTD = ?, CFOP = ? WHERE CODIGO = ?", {quantidade(), sorteio({"5102", "1102", "5949", "Z"}), linha}); break;
        // An NF-e's items marked by its authorisation or cancellation; its direction changed.
        case 22: sql("UPDATE NFE_DETALHE SET SITUACAO = ? WHERE FKNFE = ?", {sorteio({"2", "3", "1"}), nfe}); break;
        case 23: sql("UPDATE NFE_MASTER SET MOVIMENTO = ? WHERE CODIGO = ?", {sorteio({"S", "E", "X"}), nfe}); break;
        // A line blocked or freed (the batch import's mark), whatever its table.
        case 24: sql("UPDATE COMPRA_ITENS SET BLOQUEADO = ? WHERE ID = ?", {bloqueado(), linha}); break;
        case 25:
            sql("UPDATE NFCE_DETALHE SET BLOQUEADO = ? WHERE CODIGO = ?", {bloqueado(), linha});
            sql("UPDATE NFE_DETALHE SET BLOQUEADO = ? WHERE CODIGO = ?", {bloqueado(), linha});
            break;
        case 16: sql("UPDATE NFE_DETALHE SET ID_PRODUTO = ?, FKNFE = ? WHERE CODIGO = ?", {sorteio({10, 11, 20}), nfe, linha}); break;
        case 17: sql("DELETE FROM NFE_DETALHE WHERE CODIGO = ?", {linha}); break;
        case 18:
            sql("UPDATE ACERTA_ESTOQUE SET E_S = ?, QTD_F = ?, DATA = DATEADD(CAST(? AS INTEGER) DAY TO DATA) WHERE CODIGO = ?",
                {sorteio({"E", "S"}), quantidade(), dias, acerto});
            break;
        case 19: sql("UPDATE ACERTA_ESTOQUE SET FKPRODUTO = ? WHERE CODIGO = ?", {produto(), acerto}); break;
        case 20: sql("DELETE FROM ACERTA_ESTOQUE WHERE CODIGO = ?", {acerto}); break;
        // The CFOP table itself: a kind of operation turned around, or made to move stock or not.
        case 21:
            sql("UPDATE CFOP SET TIPO = ?, MOV_ES = ? WHERE CODIGO = ?", {sorteio({"E", "S"}), sorteio({"S", "S", "N"}), sorteio({1949, 5949})});
            break;
        }
    }

    // Product -> balance, zero balances left out (the book keeps only those above zero).
    QMap<int, QString> saldos(QSqlQuery q)
    {
        QMap<int, QString> r;
        while (q.next()) {
            const Currency s = dinheiroDe(q.value(1));
            if (!q.value(0).isNull() && !s.isZero())
                r.insert(q.value(0).toInt(), s.toString());
        }
        return r;
    }

    QMap<int, QString> pelasLinhas(const QDate& data, int empresa)
    {
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, SUM(QTD) FROM (%1) GROUP BY CODIGO")
                                                 .arg(sqlSaldosEstoque(Saldo::Fiscal, QStringLiteral("{D} < :DATA"),
                                                                       QStringLiteral("{E} = :EMPRESA"))),
                                             [&](QSqlQuery& c) {
            c.bindValue(QStringLiteral(":DATA"), data);
            c.bindValue(QStringLiteral(":EMPRESA"), empresa);
        });
        return saldos(std::move(q));
    }

    QMap<int, QString> peloResumo(const QDate& data, int empresa)
    {
        const ParametrosInventario p = parametrosInventario(data);
        QSqlQuery q = dados.Conexao.executar(sqlSaldosInventario(), [&](QSqlQuery& c) {
            c.bindValue(QStringLiteral(":DATA"), p.data);
            c.bindValue(QStringLiteral(":MES"), p.mes);
            c.bindValue(QStringLiteral(":ANO"), p.ano);
            c.bindValue(QStringLiteral(":EMPRESA"), empresa);
        });
        return saldos(std::move(q));
    }

    // Through the given way of reading the date's year, whatever the date would choose.
    QMap<int, QString> peloResumo(const QDate& data, int empresa, FormaAnoInventario forma)
    {
        const ParametrosInventario p = parametrosInventario(data);
        QSqlQuery q = dados.Conexao.executar(sqlSaldosInventario(forma), [&](QSqlQuery& c) {
            c.bindValue(QStringLiteral(":DATA"), p.data);
            c.bindValue(QStringLiteral(":MES"), p.mes);
            c.bindValue(QStringLiteral(":ANO"), p.ano);
            c.bindValue(QStringLiteral(":EMPRESA"), empresa);
        });
        return saldos(std::move(q));
    }

    // Both ways of reading the date's year give the lines' balances, for dates on either side of
    // month and year edges.
    void conferirFormas(const char* momento)
    {
        SCOPED_TRACE(momento);
        const QDate datas[] = {QDate(2025, 12, 31), QDate(2025, 12, 1), QDate(2025, 11, 30), QDate(2026, 1, 1), QDate(2026, 2, 28),
                               QDate(2026, 3, 1), QDate(2025, 8, 1), QDate(2025, 7, 31), QDate(2024, 12, 31), QDate(2026, 12, 31)};
        int naoVazios = 0;
        for (const QDate& d : datas)
            for (int empresa : {1, 2}) {
                SCOPED_TRACE(d.toString(Qt::ISODate).toStdString() + " empresa " + std::to_string(empresa));
                const auto esperado = pelasLinhas(d, empresa);
                naoVazios += !esperado.isEmpty();
                EXPECT_EQ(peloResumo(d, empresa, FormaAnoInventario::PelosMeses), esperado);
                EXPECT_EQ(peloResumo(d, empresa, FormaAnoInventario::PeloAnoMenosMeses), esperado);
            }
        EXPECT_GT(naoVazios, 8);
    }

    void conferir(const char* momento)
    {
        SCOPED_TRACE(momento);
        const QDate datas[] = {QDate(2026, 3, 15), QDate(2026, 3, 1), QDate(2026, 1, 1), QDate(2025, 12, 31), QDate(2025, 7, 16),
                               QDate(2024, 12, 1), QDate(2024, 11, 25), QDate(2026, 12, 31), QDate(2030, 1, 1)};
        int naoVazios = 0;
        for (const QDate& d : datas)
            for (int empresa : {1, 2}) {
                SCOPED_TRACE(d.toString(Qt::ISODate).toStdString() + " empresa " + std::to_string(empresa));
                const auto esperado = pelasLinhas(d, empresa);
                naoVazios += !esperado.isEmpty();
                EXPECT_EQ(peloResumo(d, empresa), esperado);
            }
        EXPECT_GT(naoVazios, 8);
        // The book itself, of the company in use: a row for each of its products above zero.
        InventarioLogica l(dados, dialogos);
        l.setData(QDate(2026, 3, 15));
        dialogos.confirmacoes = {true};
        ASSERT_TRUE(l.gerar());
        QMap<int, QString> livro, esperado;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO, QTD FROM INVENTARIO"));
        while (q.next())
            livro.insert(q.value(0).toInt(), dinheiroDe(q.value(1)).toString());
        const auto linhas = pelasLinhas(QDate(2026, 3, 15), 1);
        for (auto it = linhas.begin(); it != linhas.end(); ++it)
            if (QList<int> {10, 11, 12, 13}.contains(it.key()) && !Currency::parse(it.value())->isNegative())
                esperado.insert(it.key(), it.value());
        EXPECT_EQ(livro, esperado);
    }

    int pendentes()
    {
        return valor("SELECT (SELECT COUNT(*) FROM RESUMO_INVENTARIO WHERE GERACAO IS NULL)"
                     " + (SELECT COUNT(*) FROM RESUMO_INVENTARIO_ANO WHERE GERACAO IS NULL) FROM RDB$DATABASE")
            .toInt();
    }
};

} // namespace

TEST_F(ResumoInventario, SaldosIguaisAsLinhasDepoisDeCadaEscrita)
{
    todos(); // the fixture's documents of every kind
    for (int i = 0; i < 150; ++i)
        documentoSorteado();
    EXPECT_GT(pendentes(), 0);
    conferir("documentos gravados, resumo por dobrar");
    EXPECT_GT(dobrarResumoInventario(dados.Conexao, 1), 0);
    EXPECT_EQ(pendentes(), 0);
    conferir("resumo dobrado");
    for (int i = 0; i < 250; ++i)
        mudancaSorteada();
    EXPECT_GT(pendentes(), 0);
    conferir("documentos finalizados, cancelados, movidos, mudados de empresa e apagados");
    for (int i = 0; i < 100; ++i) {
        mudancaSorteada();
        if (i % 10 == 0)
            documentoSorteado();
    }
    EXPECT_EQ(dobrarResumoInventario(dados.Conexao), 0); // below the threshold: left pending
    EXPECT_GT(dobrarResumoInventario(dados.Conexao, 1), 0);
    EXPECT_EQ(dobrarResumoInventario(dados.Conexao, 1), 0);
    conferir("mais mudanças sobre o resumo dobrado");
    // Folding leaves one row per group.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM (SELECT ANO, EMPRESA, ID_PRODUTO, CFOP FROM RESUMO_INVENTARIO_ANO "
                    "GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1)")
                  .toInt(),
              0);
}

TEST_F(ResumoInventario, EscritaQueOLivroNaoLeNaoEscreveNoResumo)
{
    todos();
    dobrarResumoInventario(dados.Conexao, 1);
    const int antes = valor("SELECT COUNT(*) FROM RESUMO_INVENTARIO").toInt();
    sql("UPDATE COMPRA_ITENS SET E_MEDIO = 1, QTD_DEVOLVIDA = 1");
    sql("UPDATE COMPRA SET FRETE = 1, DTEMISSAO = '2026-01-01'");
    sql("UPDATE NFE_DETALHE SET GERA_ES = 'N'");
    sql("UPDATE NFE_MASTER SET FRETE = 1, SITUACAO = '2' WHERE SITUACAO = '2'");
    sql("UPDATE ACERTA_ESTOQUE SET QTD_A = 9, OBERVACAO = 'X'");
    // The sales side has summaries of its own: nothing here.
    sql("UPDATE VENDAS_DETALHE SET QTD = QTD + 1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_INVENTARIO").toInt(), antes);
    // A purchase line written while the purchase is open waits for its finishing.
    sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (50, 'A', 'S', '2026-03-02', 1)");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (500, 50, 1, 10, 4, 4)");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (501, 50, 2, 11, 4, 4)");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_INVENTARIO").toInt(), antes);
    sql("UPDATE COMPRA SET STATUS = 'F' WHERE ID = 50");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_INVENTARIO WHERE GERACAO IS NULL").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM RESUMO_INVENTARIO_ANO WHERE GERACAO IS NULL").toInt(), 2);
}

// An NF-e whose CFOP moves no goods (a remittance for repair, a bonus in value only) leaves the
// book as it was, read from the summaries of the months before the date's and from the lines of
// its own month, folded or not; one whose CFOP moves goods takes its quantity out; the CFOP's flag
// counts as it stands when the book is made.
TEST_F(ResumoInventario, NfeDeCfopQueNaoMovimentaNaoMudaOLivro)
{
    sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (50, 'F', 'S', '2026-01-05', 1)");
    sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD) VALUES (500, 50, 1, 10, 20)");
    const auto livro = [&] {
        InventarioLogica l(dados, dialogos);
        l.setData(QDate(2026, 3, 20));
        dialogos.confirmacoes = {true};
        EXPECT_TRUE(l.gerar());
        return dinheiroDe(valor("SELECT CAST(QTD AS VARCHAR(30)) FROM INVENTARIO WHERE FK_PRODUTO = 10"));
    };
    const Currency antes = livro();
    int nfe = 60;
    const auto emitir = [&](const char* data, const char* cfop, const char* qtd) {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, FKEMPRESA, DATA_EMISSAO, SITUACAO, MOVIMENTO) VALUES (?, ?, 1, ?, '2', 'S')",
            {nfe, nfe, QString::fromLatin1(data)});
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, SITUACAO) VALUES (?, ?, 1, 10, ?, ?, '2')",
            {nfe * 10, nfe, QString::fromLatin1(qtd), QString::fromLatin1(cfop)});
        ++nfe;
    };
    emitir("2026-02-10", "5949", "4"); // February: read from the summaries
    emitir("2026-03-10", "5949", "5"); // March, the date's month: read from the lines
    EXPECT_EQ(livro(), antes);
    dobrarResumoInventario(dados.Conexao, 1);
    EXPECT_EQ(livro(), antes);
    emitir("2026-02-11", "5102", "2");
    emitir("2026-03-11", "5102", "1");
    EXPECT_EQ(livro(), antes - Currency::fromInt(3));
    sql("UPDATE CFOP SET MOV_ES = 'S' WHERE CODIGO = 5949");
    EXPECT_EQ(livro(), antes - Currency::fromInt(12));
}

// Terminals on connections of their own (threads here; on the server when the suite runs there)
// write documents of the same product on the same day while another folds the summaries: every
// document is committed at its first try and the book counts every line.
TEST_F(ResumoInventario, TerminaisGravamOMesmoProdutoNoMesmoDiaEnquantoOutroDobra)
{
    constexpr int Terminais = 2, DocumentosPorTerminal = 12;
    int dobras = 0;
    const QStringList erros = correrTerminais(
        dados.Conexao.config(), Terminais,
        [&](Conexao& c, int t) {
        for (int i = 0; i < DocumentosPorTerminal; ++i) {
            const int n = 5000 + t * 100 + i;
            // One try: an update conflict here would be the fault this design avoids.
            c.emTransacao(
                [&] {
                c.executar(QStringLiteral("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (?, 'A', 'S', '2026-03-10', 1)"), {n});
                c.executar(QStringLiteral("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, E_MEDIO) VALUES (?, ?, 1, 10, 5, 5)"),
                           {n, n});
                c.executar(QStringLiteral("UPDATE COMPRA SET STATUS = 'F' WHERE ID = ?"), {n});
                c.executar(QStringLiteral("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SITUACAO, DATA_EMISSAO, FKEMPRESA) "
                                          "VALUES (?, ?, 'G', '2026-03-10', 1)"),
                           {n, n});
                c.executar(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD) VALUES (?, ?, 1, 10, 1)"), {n, n});
                c.executar(QStringLiteral("UPDATE NFCE_MASTER SET SITUACAO = 'T' WHERE CODIGO = ?"), {n});
                c.executar(QStringLiteral("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, MOVIMENTO, DATA_EMISSAO, FKEMPRESA) "
                                          "VALUES (?, ?, '1', 'S', '2026-03-10', 1)"),
                           {n, n});
                c.executar(QStringLiteral("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, GERA_ES, SITUACAO) "
                                          "VALUES (?, ?, 1, 10, 2, '5102', 'S', '1')"),
                           {n, n});
                // Authorised: the NF-e, then its items as the stock moves.
                c.executar(QStringLiteral("UPDATE NFE_MASTER SET SITUACAO = '2' WHERE CODIGO = ?"), {n});
                c.executar(QStringLiteral("UPDATE NFE_DETALHE SET SITUACAO = '2' WHERE FKNFE = ?"), {n});
                c.executar(QStringLiteral("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) "
                                          "VALUES (?, 10, 'E', 0, 0.5, '2026-03-10')"),
                           {n});
                },
                1);
        }
        },
        [](Conexao& c) { dobrarResumoInventario(c, 1); }, &dobras);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_GT(dobras, 0);
    // Each document: 5 in, 1 out, 2 out, 0.5 in.
    const auto esperado = pelasLinhas(QDate(2026, 3, 11), 1);
    EXPECT_EQ(esperado.value(10), (d("2.5") * qint64(Terminais * DocumentosPorTerminal)).toString());
    EXPECT_EQ(peloResumo(QDate(2026, 3, 11), 1), esperado);
    EXPECT_EQ(peloResumo(QDate(2026, 4, 1), 1), pelasLinhas(QDate(2026, 4, 1), 1)); // the whole month from the summary
}

// Late in the year the book reads the date's year from the yearly summary less the months after:
// the same balances as the months before, folded or not, with documents on the last and first days
// of months moved across the edges between folds; and the book of 31 December, read that way,
// equals the lines.
TEST_F(ResumoInventario, AnoMenosMesesIgualAosMesesNasViradasDeMes)
{
    EXPECT_EQ(parametrosInventario(QDate(2025, 12, 31)).forma, FormaAnoInventario::PeloAnoMenosMeses);
    EXPECT_EQ(parametrosInventario(QDate(2025, 8, 1)).forma, FormaAnoInventario::PeloAnoMenosMeses);
    EXPECT_EQ(parametrosInventario(QDate(2025, 7, 31)).forma, FormaAnoInventario::PelosMeses);
    EXPECT_EQ(parametrosInventario(QDate(2026, 1, 1)).forma, FormaAnoInventario::PelosMeses);
    todos();
    for (int i = 0; i < 150; ++i)
        documentoSorteado();
    // Documents on both sides of month and year edges, of the products the book lists.
    const QDate bordas[] = {QDate(2025, 11, 30), QDate(2025, 12, 1), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2025, 7, 31), QDate(2025, 8, 1)};
    for (const QDate& b : bordas) {
        const int id = ++proximaCompra;
        sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, DTENTRADA, EMPRESA) VALUES (?, 'F', 'S', ?, 1)", {id, b});
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD) VALUES (?, ?, 1, 11, 7.125)", {++proximaLinha, id});
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, MOVIMENTO, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, '2', 'S', ?, 1)",
            {++proximaNfe, proximaNfe, b});
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, GERA_ES, SITUACAO) VALUES (?, ?, 1, 12, 1.5, '5102', 'S', '2')",
            {++proximaLinha, proximaNfe});
        sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (?, 13, 'E', 0, 2, ?)", {++proximoAcerto, b});
    }
    conferirFormas("por dobrar");
    EXPECT_GT(dobrarResumoInventario(dados.Conexao, 1), 0);
    conferirFormas("dobrado");
    // The edge documents moved a day either way: out of their month into the next or back.
    sql("UPDATE COMPRA SET DTENTRADA = DATEADD(1 DAY TO DTENTRADA) WHERE DTENTRADA IN ('2025-11-30', '2025-12-31', '2025-07-31')");
    sql("UPDATE NFE_MASTER SET DATA_EMISSAO = DATEADD(-1 DAY TO DATA_EMISSAO) WHERE DATA_EMISSAO IN ('2025-12-01', '2026-01-01', '2025-08-01')");
    sql("UPDATE ACERTA_ESTOQUE SET DATA = DATEADD(1 DAY TO DATA) WHERE DATA = '2025-12-31'");
    for (int i = 0; i < 150; ++i)
        mudancaSorteada();
    conferirFormas("movidos sobre o resumo dobrado");
    EXPECT_GT(dobrarResumoInventario(dados.Conexao, 1), 0);
    conferirFormas("dobrado de novo");
    // The edge NF-e turned into entries: both tables count them by their direction as it is now.
    sql("UPDATE NFE_MASTER SET MOVIMENTO = 'E' WHERE CODIGO IN (SELECT FKNFE FROM NFE_DETALHE WHERE ID_PRODUTO = 12 AND QTD = 1.5)");
    conferirFormas("sentido mudado");

    InventarioLogica l(dados, dialogos);
    l.setData(QDate(2025, 12, 31));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.gerar());
    QMap<int, QString> livro, esperado;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT FK_PRODUTO, QTD FROM INVENTARIO"));
    while (q.next())
        livro.insert(q.value(0).toInt(), dinheiroDe(q.value(1)).toString());
    const auto linhas = pelasLinhas(QDate(2025, 12, 31), 1);
    for (auto it = linhas.begin(); it != linhas.end(); ++it)
        if (QList<int> {10, 11, 12, 13}.contains(it.key()) && !Currency::parse(it.value())->isNegative())
            esperado.insert(it.key(), it.value());
    EXPECT_FALSE(esperado.isEmpty());
    EXPECT_EQ(livro, esperado);
}
