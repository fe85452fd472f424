// Whatever moved stock is counted once and whatever did not is not: each kind of document, in
// each state its screens leave it in, with the stock engine's moves as those screens make them;
// then the real and fiscal rebuilds change nothing, the product history sums to the real balance
// and the inventory book's summaries give the fiscal balance. Every product starts at 20 (an
// opening adjustment of 20, real and fiscal).
#include "app/data/estoque.h"
#include "base/dinheiro.h"
#include "db/dataset.h"
#include "stock/manutencao.h"
#include "stock/resumo_inventario.h"
#include "stock/saldos.h"
#include "stock/tests/ambiente_estoque.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::estoque;
using namespace quorel::teste;

namespace {

class FontesDoEstoque;

Quantidade qtdFonte(const char* t)
{
    return *Currency::parse(QString::fromLatin1(t));
}

// Products: 30 goods, 31 a component, 32 a kit of three 31, 33 a service.
constexpr int kMercadoria = 30, kComponente = 31, kKit = 32, kServico = 33;

struct EsperadoFonte {
    int produto;
    const char* real;
    const char* fiscal;
};

struct CasoFonte {
    const char* nome;
    std::function<void(FontesDoEstoque&, TDMEstoque&)> documentos;
    QList<EsperadoFonte> esperado;
};

void PrintTo(const CasoFonte& c, std::ostream* os)
{
    *os << c.nome;
}

class FontesDoEstoque : public AmbienteEstoque, public ::testing::WithParamInterface<CasoFonte> {
public:
    const QDate ontem = QDate::currentDate().addDays(-1);

    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        produto(kMercadoria, "ARROZ", "20");
        produto(kComponente, "COMPONENTE", "20");
        produto(kKit, "KIT", "20");
        produto(kServico, "INSTALAÇÃO");
        sql("UPDATE PRODUTO SET QTD_FISCAL = 20 WHERE CODIGO IN (30, 31, 32)");
        sql("UPDATE PRODUTO SET COMPOSICAO = 'S' WHERE CODIGO = 32");
        sql("UPDATE PRODUTO SET SERVICO = 'S' WHERE CODIGO = 33");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) VALUES (32, 31, 3, 0, 0)");
        int n = 900;
        for (int p : {kMercadoria, kComponente, kKit})
            sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (?, ?, 'E', 20, 20, ?)",
                {++n, p, ontem.addDays(-30)});
    }

    // An NF-e of one item as the editor saves it; `situacao` the NF-e's, the item marked as the
    // authorisation ('2') or the cancellation ('3') leaves it, else as saved ('1').
    void nfe(int codigo, const char* situacao, const char* movimento, int produto, const char* qtd, int venda = 0,
             const char* cfop = "5102")
    {
        const QString s = QString::fromLatin1(situacao);
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SITUACAO, MOVIMENTO, FKVENDA, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, ?, ?, ?, ?, 1)",
            {codigo, codigo, s, QString::fromLatin1(movimento), venda > 0 ? QVariant(venda) : QVariant(), ontem});
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, QTD, CFOP, GERA_ES, SITUACAO) VALUES (?, ?, 1, ?, ?, ?, 'S', ?)",
            {codigo, codigo, produto, QString::fromLatin1(qtd), QString::fromLatin1(cfop),
             s == u"2" || s == u"3" ? s : QStringLiteral("1")});
    }
    void os(int codigo, const char* situacao, int produto, const char* qtd)
    {
        sql("INSERT INTO OS_MASTER (CODIGO, SITUACAO, DATA_INICIO, FK_EMPRESA) VALUES (?, ?, ?, 1)", {codigo, QString::fromLatin1(situacao), ontem});
        sql("INSERT INTO OS_DETALHE (CODIGO, FK_OS_MASTER, FK_PRODUTO, QTD) VALUES (?, ?, ?, ?)", {codigo, codigo, produto, QString::fromLatin1(qtd)});
    }
    // A purchase; `lote`: as the batch XML import writes it (lines blocked, no stock).
    void compra(int id, const char* status, const char* fiscal, int produto, const char* qtd, bool lote = false)
    {
        sql("INSERT INTO COMPRA (ID, STATUS, EHFISCAL, GERA_ES, DTENTRADA, EMPRESA) VALUES (?, ?, ?, ?, ?, 1)",
            {id, QString::fromLatin1(status), QString::fromLatin1(fiscal), lote ? QStringLiteral("N") : QStringLiteral("S"), ontem});
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, QTD, GERA_ES, BLOQUEADO) VALUES (?, ?, 1, ?, ?, ?, ?)",
            {id, id, produto, QString::fromLatin1(qtd), lote ? QStringLiteral("N") : QStringLiteral("S"),
             lote ? QVariant(QStringLiteral("S")) : QVariant()});
    }
    void venda(int codigo, const char* situacao, int produto, const char* qtd, const QVariant& os = {})
    {
        sql("UPDATE OR INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, SITUACAO, FKEMPRESA) VALUES (?, ?, ?, 1) MATCHING (CODIGO)",
            {codigo, ontem, QString::fromLatin1(situacao)});
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, OS) VALUES (?, ?, 1, ?, ?, ?)",
            {codigo, codigo, produto, QString::fromLatin1(qtd), os});
    }
    void nfce(int codigo, const char* situacao, int produto, const char* qtd, bool lote = false)
    {
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SITUACAO, DATA_EMISSAO, FKEMPRESA) VALUES (?, ?, ?, ?, 1)",
            {codigo, codigo, QString::fromLatin1(situacao), ontem});
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, BLOQUEADO) VALUES (?, ?, 1, ?, ?, ?)",
            {codigo, codigo, produto, QString::fromLatin1(qtd), lote ? QVariant(QStringLiteral("S")) : QVariant()});
    }
    void devolucaoVenda(int codigo, int produto, const char* qtd)
    {
        sql("INSERT INTO DEVOLUCAO_MASTER (CODIGO, DATA, FKEMPRESA, SITUACAO) VALUES (?, ?, 1, 'F')", {codigo, ontem});
        sql("INSERT INTO DEVOLUCAO_DETALHE (CODIGO, FK_DEVOLUCAO, FK_PRODUTO, QTD) VALUES (?, ?, ?, ?)", {codigo, codigo, produto, QString::fromLatin1(qtd)});
    }

    // The product's movements in the history, in less out.
    Quantidade historico(int produto)
    {
        HistoricoLogica h(dados, dialogos);
        h.aoMostrar();
        h.setProduto(produto);
        Dataset& r = h.consultar();
        Quantidade s;
        for (r.primeiro(); !r.eof(); r.proximo())
            s += r.dinheiro(QStringLiteral("QTDRENTRADA")) - r.dinheiro(QStringLiteral("QTDRSAIDA"));
        return s;
    }
    // The product's balance in the inventory book's source, for a book taken tomorrow (the
    // summaries of the months before, the lines of the last one), read both ways the book may
    // read the date's year.
    Quantidade livro(int produto)
    {
        const ParametrosInventario p = parametrosInventario(QDate::currentDate().addDays(1));
        QList<Quantidade> r;
        for (FormaAnoInventario forma : {FormaAnoInventario::PelosMeses, FormaAnoInventario::PeloAnoMenosMeses}) {
            QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT CAST(S.SALDO AS VARCHAR(30)) FROM (%1) S WHERE S.PRODUTO = :P")
                                                     .arg(sqlSaldosInventario(forma)),
                                                 [&](QSqlQuery& c) {
                c.bindValue(QStringLiteral(":DATA"), p.data);
                c.bindValue(QStringLiteral(":MES"), p.mes);
                c.bindValue(QStringLiteral(":ANO"), p.ano);
                c.bindValue(QStringLiteral(":EMPRESA"), 1);
                c.bindValue(QStringLiteral(":P"), produto);
            });
            r << (q.next() ? dinheiroDe(q.value(0)) : Quantidade());
        }
        EXPECT_EQ(r[0], r[1]) << "the two ways of reading the year";
        return r[0];
    }
};

} // namespace

TEST_P(FontesDoEstoque, ContaUmaVezOQueMoveuEstoque)
{
    const CasoFonte& caso = GetParam();
    TDMEstoque motor(dados);
    caso.documentos(*this, motor);
    // What the engine did is what the screens leave: the case's own premise.
    for (const EsperadoFonte& e : caso.esperado) {
        SCOPED_TRACE(e.produto);
        ASSERT_EQ(saldo(e.produto), qtdFonte(e.real));
        ASSERT_EQ(fiscal(e.produto), qtdFonte(e.fiscal));
    }
    AcertaSaldoLogica real(dados, dialogos, AcertaSaldoLogica::Real);
    EXPECT_EQ(real.executar(), 0);
    AcertaSaldoLogica fiscal(dados, dialogos, AcertaSaldoLogica::Fiscal);
    EXPECT_EQ(fiscal.executar(), 0);
    for (const EsperadoFonte& e : caso.esperado) {
        SCOPED_TRACE(e.produto);
        EXPECT_EQ(saldo(e.produto), qtdFonte(e.real)) << "the real rebuild";
        EXPECT_EQ(this->fiscal(e.produto), qtdFonte(e.fiscal)) << "the fiscal rebuild";
        if (e.produto != kServico) {
            EXPECT_EQ(historico(e.produto), qtdFonte(e.real)) << "the history";
            EXPECT_EQ(livro(e.produto), qtdFonte(e.fiscal)) << "the inventory book";
        }
    }
    for (const SaldoCorrigido& c : real.corrigidos())
        ADD_FAILURE() << "corrigido " << c.produto << ": " << c.antes.toString(3).toStdString() << " -> " << c.depois.toString(3).toStdString();
}

namespace {

const Quantidade z;

void autorizarNFe(TDMEstoque& m, int nfe, QChar sentido, int venda = 0)
{
    m.AtualizaEstoqueFiscal(QStringLiteral("NFE"), nfe, QStringLiteral("S"), sentido);
    m.AtualizaEstoqueReal(QStringLiteral("NFE"), nfe, venda, sentido);
}
void moverComKit(TDMEstoque& m, int produto, QChar sentido, const char* q)
{
    m.AtualizaEstoque(produto, sentido, u'R', z, qtdFonte(q));
    m.AtualizaComposicao(produto, sentido, u'R', z, qtdFonte(q));
}

const QList<CasoFonte> kCasosFonte {
    // Saved, refused as a duplicate, in contingency, denied: none has moved anything yet.
    {"NFe sem autorizacao",
     [](FontesDoEstoque& t, TDMEstoque&) {
    int n = 0;
    for (const char* situacao : {"1", "4", "7", "6"})
        t.nfe(++n, situacao, "S", kMercadoria, "4");
     },
     {{kMercadoria, "20", "20"}}},
    {"NFe autorizadas",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.nfe(1, "2", "S", kMercadoria, "4");
    autorizarNFe(m, 1, u'S');
    t.nfe(2, "2", "E", kMercadoria, "3");
    autorizarNFe(m, 2, u'E');
    t.nfe(3, "3", "S", kMercadoria, "5"); // authorised, then cancelled
    autorizarNFe(m, 3, u'S');
    autorizarNFe(m, 3, u'E');
     },
     {{kMercadoria, "19", "19"}}},
    // A remittance for repair (its CFOP moves no goods) sends the goods out of the shop, but
    // moves no fiscal stock: neither when authorised nor in any rebuild or book.
    {"NFe de CFOP que nao movimenta estoque",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, ATIVO) VALUES (5915, 'REMESSA PARA CONSERTO', 'S', 'N', 'S') "
          "MATCHING (CODIGO)");
    t.nfe(1, "2", "S", kMercadoria, "4", 0, "5915");
    autorizarNFe(m, 1, u'S');
    t.nfe(2, "2", "S", kMercadoria, "1");
    autorizarNFe(m, 2, u'S');
     },
     {{kMercadoria, "15", "19"}}},
    {"NFe de uma venda",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.nfe(1, "2", "S", kMercadoria, "4", 77);
    autorizarNFe(m, 1, u'S', 77);
     },
     {{kMercadoria, "20", "16"}}},
    // Open, concluded and cancelled: the parts of the first two are out.
    {"OS",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    int n = 0;
    for (const char* situacao : {"A", "F", "C"}) {
        t.os(++n, situacao, kMercadoria, "3");
        moverComKit(m, kMercadoria, u'S', "3");
    }
    m.CancelaOS(3);
     },
     {{kMercadoria, "14", "20"}}},
    {"Kit numa OS",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.os(1, "A", kKit, "2");
    moverComKit(m, kKit, u'S', "2");
     },
     {{kKit, "18", "20"}, {kComponente, "14", "20"}}},
    // Imported in a batch (nothing moved), fiscal and typed, not fiscal, reopened.
    {"Compras",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.compra(1, "F", "S", kMercadoria, "5", true);
    t.compra(2, "F", "S", kMercadoria, "5");
    m.AddEstoqueCompra(2, QStringLiteral("S"));
    t.compra(3, "F", "N", kMercadoria, "5");
    m.AddEstoqueCompra(3, QStringLiteral("N"));
    t.compra(4, "A", "S", kMercadoria, "5");
    m.AddEstoqueCompra(4, QStringLiteral("S"));
    m.RemoveEstoqueCompra(4, QStringLiteral("S"));
     },
     {{kMercadoria, "30", "25"}}},
    // Rung up at the counter (OS empty, or 'N' as some screens leave it), brought from a service
    // order (its stock is the order's), cancelled.
    {"Vendas",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.venda(1, "F", kMercadoria, "2");
    moverComKit(m, kMercadoria, u'S', "2");
    t.venda(2, "F", kMercadoria, "2", QStringLiteral("N"));
    moverComKit(m, kMercadoria, u'S', "2");
    t.venda(3, "F", kMercadoria, "2", QStringLiteral("S"));
    t.venda(4, "C", kMercadoria, "2");
    moverComKit(m, kMercadoria, u'S', "2");
    moverComKit(m, kMercadoria, u'E', "2");
     },
     {{kMercadoria, "16", "20"}}},
    {"Venda de kit",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.venda(1, "F", kKit, "1");
    t.sql("INSERT INTO VENDAS_COMPOSICAO (CODIGO, FK_VENDA_DETALHE, ID_PRODUTO, QTD) VALUES (1, 1, 31, 3)");
    moverComKit(m, kKit, u'S', "1");
     },
     {{kKit, "19", "20"}, {kComponente, "17", "20"}}},
    // Authorised, in contingency (nothing yet), imported in a batch (nothing).
    {"NFCe",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.nfce(1, "T", kMercadoria, "2");
    m.AtualizaEstoqueFiscal(QStringLiteral("NFCE"), 1, QStringLiteral("S"), u'S');
    t.nfce(2, "O", kMercadoria, "2");
    t.nfce(3, "T", kMercadoria, "2", true);
     },
     {{kMercadoria, "20", "18"}}},
    {"Devolucao de kit vendido",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.devolucaoVenda(1, kKit, "1");
    moverComKit(m, kKit, u'E', "1");
     },
     {{kKit, "21", "20"}, {kComponente, "23", "20"}}},
    {"Devolucao de compra",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.sql("INSERT INTO DEVOLUCA_COMPRA_M (CODIGO, DATA, FK_EMPRESA, SITUACAO) VALUES (1, CURRENT_DATE - 1, 1, 'F')");
    t.sql("INSERT INTO DEVOLUCAO_COMPRA_D (CODIGO, FK_DEVOLUCAO_COMPRA_M, ID_PRODUTO, QTD_DEVOLVIDA) VALUES (1, 1, 32, 2)");
    moverComKit(m, kKit, u'S', "2");
     },
     {{kKit, "18", "20"}, {kComponente, "14", "20"}}},
    {"Servico vendido",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.venda(1, "F", kServico, "2");
    moverComKit(m, kServico, u'S', "2");
     },
     {{kServico, "0", "0"}}},
    {"Ajuste fiscal",
     [](FontesDoEstoque& t, TDMEstoque& m) {
    t.sql("INSERT INTO ACERTA_ESTOQUE (CODIGO, FKPRODUTO, E_S, QTD_A, QTD_F, DATA) VALUES (1, 30, 'E', 0, 3, CURRENT_DATE - 1)");
    m.AtualizaEstoque(kMercadoria, u'E', u'F', z, qtdFonte("3"));
     },
     {{kMercadoria, "20", "23"}}},
    };

} // namespace

INSTANTIATE_TEST_SUITE_P(Documentos, FontesDoEstoque, ::testing::ValuesIn(kCasosFonte), [](const auto& caso) {
    QString n = QString::fromLatin1(caso.param.nome);
    n.replace(u' ', u'_');
    return n.toStdString();
});
