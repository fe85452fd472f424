// Item, order and delivery tickets: their tag texts against reference files, then the bytes two
// file ports received, read back by the virtual receipt printer (which printer got which items).
#include "testsupport/fontes.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/textcodec.h"
#include "pos/restaurant/comandas.h"
#include "pos/printing/impressao.h"
#include "pos/tests/ambiente_pedidos.h"
#include "testsupport/julgamento_recibo.h"
#include "testsupport/referencias.h"

#include <QDir>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::pos;
using teste::erroDe;

namespace {

const QString kGolden = caminhoFonte(u"/pos/tests/golden");

QByteArray lerTudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Comandas : public teste::AmbientePedidos {
protected:
    QString pasta;
    std::unique_ptr<TDMImpressao> servico;
    std::unique_ptr<ComandasLogica> comandas;

    void SetUp() override
    {
        AmbientePedidos::SetUp();
        pasta = QDir::tempPath() + QStringLiteral("/quorel-comandas-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_n);
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // The terminal prints on a roll; its own printer, the bar's and the kitchen's are files.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', COLUNAS = 42, PORTA = ?, CAMINHO_BAR = ?, "
            "CAMINHO_COZINHA = ? WHERE NOME = 'CAIXA01'",
            {porta("caixa.bin"), porta("bar.bin"), porta("cozinha.bin")});
        cardapio(60, "REFRIGERANTE LATA 350ML", "6.00", "B");
        cardapio(61, "PICANHA NA CHAPA COM FRITAS E FAROFA ESPECIAL DA CASA", "89.90", "C");
        cardapio(62, "SUCO DE LARANJA", "9.50", "B");
        cardapio(63, "PUDIM", "12.00", nullptr);
        // Order 7 of table 5.
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FK_MESA, FKEMPRESA, TIPO, TELA, ID_CLIENTE, DATA_EMISSAO) "
            "VALUES (7, 'X', 5, 1, 'R', 'RESTAURANTE', 1, '2026-03-14')");
        item(7, 1, 60, "2", "6.00", "COM GELO");
        item(7, 2, 61, "1", "89.90", "BEM PASSADA");
        item(7, 3, 62, "0.5", "9.50", "   ");
        item(7, 4, 63, "1", "12.00", nullptr);
        servico = std::make_unique<TDMImpressao>(dados);
        comandas = std::make_unique<ComandasLogica>(dados, dialogos, *servico);
        comandas->agora = [] { return QDateTime(QDate(2026, 3, 14), QTime(19, 45, 7)); };
    }
    void TearDown() override
    {
        servico.reset();
        QDir(pasta).removeRecursively();
        AmbientePedidos::TearDown();
    }
    QString porta(const char* arquivo) const { return QStringLiteral("FILE:") + pasta + u'/' + QString::fromLatin1(arquivo); }
    QByteArray saida(const char* arquivo) const { return lerTudo(pasta + u'/' + QString::fromLatin1(arquivo)); }
    void cardapio(int codigo, const char* descricao, const char* preco, const char* tipo)
    {
        produto(codigo, descricao, preco, "100");
        sql("UPDATE PRODUTO SET TIPO_ALIMENTO = ? WHERE CODIGO = ?",
            {tipo ? QVariant(QString::fromLatin1(tipo)) : QVariant(QMetaType::fromType<QString>()), codigo});
    }
    void item(int venda, int numero, int produtoCodigo, const char* qtd, const char* preco, const char* obs)
    {
        const Currency valor = multiplicar(*Currency::parse(QString::fromLatin1(qtd)), *Currency::parse(QString::fromLatin1(preco)),
                                           Arredondamento::ABNT, 2);
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL, OBSERVACAO, FK_MESA) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 5)",
            {venda * 100 + numero, venda, numero, produtoCodigo, QString::fromLatin1(qtd), QString::fromLatin1(preco),
             valor.toString(2), valor.toString(2),
             obs ? QVariant(QString::fromLatin1(obs)) : QVariant(QMetaType::fromType<QString>())});
    }
    // The transcript of what a file port received, as the virtual printer prints it.
    QString impresso(const char* arquivo)
    {
        servico->VORaPosPrinter1.Desativar();
        QTemporaryDir j;
        const teste::ReciboJulgado r = teste::julgarRecibo(saida(arquivo), j.path());
        EXPECT_TRUE(r.ok) << r.erro.toStdString();
        return r.linhas.join(u'\n');
    }
    static inline int s_n = 0;
};

QString juntar(const QStringList& linhas)
{
    return linhas.join(u'\n') + u'\n';
}

} // namespace

TEST_F(Comandas, TextosDeReferencia)
{
    const struct {
        const char* arquivo;
        QStringList linhas;
    } casos[] = {
        {"comanda_item.txt", comandas->linhasItem(7, 2)},
        {"comanda_pedido.txt", comandas->linhasPedido(7, ComandasLogica::Destino::Todos)},
        {"comanda_bar.txt", comandas->linhasPedido(7, ComandasLogica::Destino::Bar)},
        {"comanda_cozinha.txt", comandas->linhasPedido(7, ComandasLogica::Destino::Cozinha)},
    };
    for (const auto& c : casos) {
        const QString diferenca = teste::compararComReferencia(kGolden, QString::fromLatin1(c.arquivo), juntar(c.linhas));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    }

    // The delivery ticket of order 12345: the customer, the address, the priced items and notes.
    sql("INSERT INTO PESSOA (CODIGO, RAZAO, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CELULAR1) "
        "VALUES (30, 'ANA SOUZA', 'RUA DAS FLORES', '120', 'APTO 31', 'CENTRO', '11987654321')");
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TIPO, TELA, ID_CLIENTE, DATA_EMISSAO, OBSERVACOES) "
        "VALUES (12345, 'X', 1, 'D', 'DELIVERY', 30, '2026-03-13', 'Portão azul')");
    item(12345, 1, 61, "2", "89.90", "SEM CEBOLA");
    item(12345, 2, 62, "1.5", "9.50", nullptr);
    const QString diferenca = teste::compararComReferencia(kGolden, QStringLiteral("comanda_delivery.txt"),
                                                           juntar(comandas->linhasDelivery(12345)));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
}

TEST_F(Comandas, ColunasDoNumeroDoPedido)
{
    // "Pedido No. 0007" is 15 characters: half the stars missing (rounded down) on the left.
    struct Caso {
        int colunas, esquerda, direita;
        const char* texto;
    };
    const Caso casos[] = {
        {42, 13, 14, "Pedido No. 0007"},
        {48, 16, 17, "Pedido No. 0007"},
        {17, 1, 1, "Pedido No. 0007"},
        {15, 0, 0, "Pedido No. 0007"},
        {10, 0, 0, "Pedido No."}, // cut to the width
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colunas);
        sql("UPDATE VENDAS_TERMINAIS SET COLUNAS = ? WHERE NOME = 'CAIXA01'", {c.colunas});
        const QString linha = comandas->linhasPedido(7, ComandasLogica::Destino::Todos).value(2);
        EXPECT_EQ(linha, QStringLiteral("<n>") + QString(c.esquerda, u'*') + QString::fromLatin1(c.texto) + QString(c.direita, u'*') + QStringLiteral("</n>"));
        EXPECT_EQ(linha.size() - 7, c.colunas);
    }
    // Five digits keep all five.
    sql("UPDATE VENDAS_TERMINAIS SET COLUNAS = 42 WHERE NOME = 'CAIXA01'");
    sql("UPDATE VENDAS_MASTER SET CODIGO = 12345 WHERE CODIGO = 7");
    sql("UPDATE VENDAS_DETALHE SET FKVENDA = 12345 WHERE FKVENDA = 7");
    EXPECT_TRUE(comandas->linhasPedido(12345, ComandasLogica::Destino::Todos).value(2).contains(QStringLiteral("Pedido No. 12345")));
    // Without an item of its own an order ticket is empty.
    sql("DELETE FROM VENDAS_DETALHE WHERE ID_PRODUTO IN (60, 62)");
    EXPECT_TRUE(comandas->linhasPedido(12345, ComandasLogica::Destino::Bar).isEmpty());
}

// The order split by the two ports: the virtual printer reads what each file port received.
TEST_F(Comandas, BarECozinhaCadaUmComOsSeus)
{
    comandas->ImprimeRestaurante(7);
    const QString bar = impresso("bar.bin"), cozinha = impresso("cozinha.bin");
    for (const char* t : {"LOJA CENTRO", "Pedido No. 0007", "Mesa...: 5", "REFRIGERANTE LATA 350ML", "COM GELO", "SUCO DE LARANJA"})
        EXPECT_TRUE(bar.contains(QString::fromLatin1(t))) << t << "\n"
                                                          << bar.toStdString();
    for (const char* t : {"PICANHA", "PUDIM"})
        EXPECT_FALSE(bar.contains(QString::fromLatin1(t))) << t;
    for (const char* t : {"Pedido No. 0007", "PICANHA NA CHAPA COM FRITAS E FAROFA", "BEM PASSADA", "PUDIM"})
        EXPECT_TRUE(cozinha.contains(QString::fromLatin1(t))) << t << "\n"
                                                              << cozinha.toStdString();
    for (const char* t : {"REFRIGERANTE", "SUCO"})
        EXPECT_FALSE(cozinha.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(saida("caixa.bin").isEmpty()) << "the terminal's own printer got nothing";
    // The trace is the last ticket's: the kitchen's.
    EXPECT_EQ(lerTudo(Home::caminho(QStringLiteral("Restaurante.txt"))),
              paraAnsi(juntar(comandas->linhasPedido(7, ComandasLogica::Destino::Cozinha)).replace(u'\n', QStringLiteral("\r\n"))));

    // Only drinks: only the bar prints; the kitchen printer is not even opened.
    QFile::remove(pasta + QStringLiteral("/bar.bin"));
    QFile::remove(pasta + QStringLiteral("/cozinha.bin"));
    sql("DELETE FROM VENDAS_DETALHE WHERE ID_PRODUTO IN (61, 63)");
    comandas->ImprimeRestaurante(7);
    EXPECT_TRUE(impresso("bar.bin").contains(QStringLiteral("SUCO DE LARANJA")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/cozinha.bin")));
}

TEST_F(Comandas, PortasVaziasOuUmaSo)
{
    // Both ports empty: one ticket with every item on the terminal's own printer.
    sql("UPDATE VENDAS_TERMINAIS SET CAMINHO_BAR = NULL, CAMINHO_COZINHA = '' WHERE NOME = 'CAIXA01'");
    comandas->ImprimeRestaurante(7);
    const QString caixa = impresso("caixa.bin");
    for (const char* t : {"REFRIGERANTE", "PICANHA", "SUCO", "PUDIM"})
        EXPECT_TRUE(caixa.contains(QString::fromLatin1(t))) << t;
    EXPECT_EQ(caixa.count(QStringLiteral("Pedido No. 0007")), 1);

    // The bar on its port, the kitchen's empty: kitchen items on the terminal's own printer.
    QFile::remove(pasta + QStringLiteral("/caixa.bin"));
    sql("UPDATE VENDAS_TERMINAIS SET CAMINHO_BAR = ?, CAMINHO_COZINHA = NULL WHERE NOME = 'CAIXA01'", {porta("bar.bin")});
    comandas->ImprimeRestaurante(7);
    EXPECT_TRUE(impresso("bar.bin").contains(QStringLiteral("REFRIGERANTE")));
    const QString propria = impresso("caixa.bin");
    EXPECT_TRUE(propria.contains(QStringLiteral("PUDIM")));
    EXPECT_FALSE(propria.contains(QStringLiteral("REFRIGERANTE")));

    // The item ticket and the delivery ticket go to the terminal's own printer.
    QFile::remove(pasta + QStringLiteral("/caixa.bin"));
    comandas->ImprimeItem(7, 4);
    const QString itemImpresso = impresso("caixa.bin");
    EXPECT_TRUE(itemImpresso.contains(QStringLiteral("PUDIM")));
    EXPECT_FALSE(itemImpresso.contains(QStringLiteral("PICANHA")));
}

TEST_F(Comandas, ImpressoraInativa)
{
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1' WHERE NOME = 'CAIXA01'");
    // Item and delivery tickets tell it and go on.
    comandas->ImprimeItem(7, 1);
    comandas->ImprimeDelivery(7);
    EXPECT_EQ(dialogos.mensagens(), (QStringList {QStringLiteral("Erro ao imprimir!"), QStringLiteral("Erro ao imprimir!")}));
    // The order stops at the first ticket that fails: the bar's trace is the last one written.
    EXPECT_EQ(erroDe([&] { comandas->ImprimeRestaurante(7); }), QStringLiteral("Erro ao imprimir!"));
    EXPECT_EQ(lerTudo(Home::caminho(QStringLiteral("Restaurante.txt"))),
              paraAnsi(juntar(comandas->linhasPedido(7, ComandasLogica::Destino::Bar)).replace(u'\n', QStringLiteral("\r\n"))));
    for (const char* f : {"caixa.bin", "bar.bin", "cozinha.bin"})
        EXPECT_FALSE(QFile::exists(pasta + u'/' + QString::fromLatin1(f))) << f;
}

TEST_F(Comandas, PerguntasDeCtrlEECtrlS)
{
    // "Não": nothing printed; "Sim": the current item's ticket.
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(comandas->btnImprimeItemClick(7, 2));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Imprimir Item"));
    EXPECT_TRUE(saida("caixa.bin").isEmpty());
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(comandas->btnImprimeItemClick(7, 2));
    EXPECT_TRUE(impresso("caixa.bin").contains(QStringLiteral("BEM PASSADA")));

    dialogos.confirmacoes = {true};
    EXPECT_TRUE(comandas->btnImprimirPedidosClick(7, Modo::Restaurante));
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Imprimir Pedido?"));
    EXPECT_TRUE(impresso("cozinha.bin").contains(QStringLiteral("PUDIM")));
    // Nothing is asked in the PDV mode, nor for an order without items.
    const qsizetype perguntas = dialogos.registros.size();
    EXPECT_FALSE(comandas->btnImprimirPedidosClick(7, Modo::PDV));
    sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, FKEMPRESA, TIPO, TELA) VALUES (8, 'X', 1, 'R', 'RESTAURANTE')");
    EXPECT_FALSE(comandas->btnImprimirPedidosClick(8, Modo::Restaurante));
    EXPECT_FALSE(comandas->btnImprimeItemClick(8, 1));
    EXPECT_EQ(dialogos.registros.size(), perguntas);

    // The key table: Ctrl+E answers wherever its label is enabled, Ctrl+S only where it shows.
    pdv->FormCreate();
    ASSERT_TRUE(abrirCaixa());
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_E, Qt::ControlModifier, {}), Acao::ImprimirItem);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_S, Qt::ControlModifier, {}), Acao::Nenhuma);
    pdv->cbTelaPDVChange(Modo::Delivery);
    EXPECT_EQ(pdv->acaoDaTecla(Qt::Key_S, Qt::ControlModifier, {}), Acao::ImprimirPedido);
}
