// The month's checker on a small day written by hand: a terminal's ledger (a session opened with a
// float, a withdrawal, two sales closed: cash with change, store credit in one instalment; one
// cancelled), the database as the program would have left it, and the authority's records. The
// clean day passes; each fault a program could leave behind fails the check that owns it with the
// row that shows it; a ledger taken up again after a kill is held to what it knew; the tax files
// are read by their published positions.
#include "app/tests/ambiente.h"
#include "program/dia/conferencia.h"
#include "program/dia/loja.h"
#include "program/dia/razao.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace quorel::teste {
namespace {

// Builds a 44-digit access key in which just the document number and cnf vary. The fixed prefix
// has 26 digits, the number is padded to 8, then come a 1, cnf padded to 8 and a constant 0 as the
// last digit: 26 + 8 + 1 + 8 + 1 = 44. Document 1 gives ...00000001 1 12345678 0. A second cnf for
// the same number yields a different key, which the series test relies on. A number of more than 8
// digits would lengthen the key, since padding does not cut.
QString chaveDoDia(int numero, int cnf = 12345678)
{
    const QString base = QStringLiteral("31261106157250000116650010%1").arg(numero, 8, 10, QLatin1Char('0'));
    return base + QStringLiteral("1%1").arg(cnf, 8, 10, QLatin1Char('0')) + u'0';
}

QJsonObject itemDoRazao(int venda, int item, int produto, const char* qtd, const char* preco, const char* total)
{
    return {{QStringLiteral("op"), QStringLiteral("item")}, {QStringLiteral("estado"), QStringLiteral("feito")}, {QStringLiteral("id"), QStringLiteral("v%1i%2").arg(venda).arg(item)}, {QStringLiteral("venda"), venda}, {QStringLiteral("item"), item}, {QStringLiteral("produto"), produto}, {QStringLiteral("grade"), 0}, {QStringLiteral("qtd"), QString::fromLatin1(qtd)}, {QStringLiteral("preco"), QString::fromLatin1(preco)}, {QStringLiteral("total"), QString::fromLatin1(total)}};
}

// Holds the three sources that have to agree: the rows written through sql(), the ledger in razao
// and the authority's records in autoridade. GoogleTest builds a fresh fixture object for each
// test, so a test may alter the two members freely; a test that runs several cases in a row has to
// restore them itself.
class ConferenciaDoMes : public AmbienteDados {
protected:
    dia::RegistrosAutoridade autoridade;
    QList<QJsonObject> razao;

    // Stamps a line with its process, day and time, then appends it. The insert replaces keys of
    // the same name, so a proc, dia or quando already in the object is lost. Every line gets the
    // same time, which means the order of the day is carried by the position in the list alone.
    // Back-office lines pass their own proc.
    void linha(QJsonObject o, const QString& proc = QStringLiteral("t1"))
    {
        o.insert(QStringLiteral("proc"), proc);
        o.insert(QStringLiteral("dia"), 1);
        o.insert(QStringLiteral("quando"), QStringLiteral("2026-11-02T09:00:00.000"));
        razao << o;
    }

    // Writes the same day three times, once per source, so a change to a sale's figures here has
    // to be made in the tables, in the authority's document and in the ledger lines, or the
    // clean-day test fails. The base set-up runs first because the inserts go through what the
    // base class provides.
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, EXIBE_ESTOQUE_FISCAL) VALUES (1, 'LOJA', 'S')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR) VALUES (1, 'DINHEIRO', 'D', 'X')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR) VALUES (3, 'CREDIARIO', 'F', 'R')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (101, 'OPERADOR1', 'S')");
        // Drawer 31, lot 7 and operator 101 identify the session. The same numbers recur in the
        // drawer's movements, the closing row, the sales (lot and operator) and the ledger's
        // opening and closing lines.
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA, ID_USUARIO) "
            "VALUES (31, 'CAIXA 01', 'S', 'S', 'F', 7, 1, 101)");
        // Opening stock 10 of each; sale 1 took 2 of product 1, sale 2 one of product 2.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA) VALUES (1, 'A', 8, 8, 'N', 1)");
        // Nine left: sale 2 took one of the ten. Sale 3 was cancelled, so its unit of product 1 is
        // not taken off the 8 above.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA) VALUES (2, 'B', 9, 9, 'N', 1)");
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, LOTE, ID_USUARIO) "
            "VALUES (1, 31, 'ABERTURA DE CAIXA', 100, 0, 7, 101)");
        // The withdrawal leaves the drawer as SAIDA 30. The general account shows the same money
        // as ENTRADA 30 further down, so each transfer has two rows with opposite signs.
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, LOTE, ID_USUARIO) "
            "VALUES (2, 31, 'SANGRIA V3', 0, 30, 7, 101)");
        // The sale goes in before its document: documento() copies the total and the lines from
        // the sale's own rows, and an INSERT ... SELECT that finds no row adds nothing and raises
        // no error.
        venda(1, "F", 1, 2, "20.00");
        // The customer handed over 50 and got 30 back, so the payment is worth 50 - 30 = 20, the
        // sale's total. Payment checks work on the value less the change.
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (11, 1, 1, 50, 30, 'F')");
        venda(2, "F", 2, 1, "9.90");
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (21, 2, 3, 9.90, 0, 'F')");
        // The receivable that backs the store credit of sale 2: the full 9.90 still open for
        // customer 1001, the same customer the ledger's payment line names.
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, FKCLIENTE, FKEMPRESA, VALOR, VL_RESTANTE) VALUES (1, 2, 1001, 1, 9.90, 9.90)");
        // The cancelled sale keeps its master and detail rows but gets no payment, drawer
        // movement, document or authority record, which is why the loop below runs over 1 and 2
        // alone.
        venda(3, "C", 1, 1, "5.00");
        // For these two sales the document's code, its number and the sale's code are the same
        // value, and the product's code as well. That keeps the day short, but a mix-up between
        // those columns would not show here.
        for (int v : {1, 2}) {
            // The credit sale also has a drawer movement, of 9.90, though no cash came in. Adding
            // up all the rows would give 100 - 30 + 20 + 9.90 = 99.90; the drawer is expected to
            // hold 90.00, so the cash total has to leave the credit sale out.
            sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, FKVENDA, LOTE, ID_USUARIO) "
                "VALUES (?, 31, 'VENDA', ?, 0, ?, 7, 101)",
                {10 + v, v == 1 ? QStringLiteral("20.00") : QStringLiteral("9.90"), v});
            documento(v, v, v);
            // The authority's authorisations are held both by key and by number. The two maps have
            // to be filled together: the second is what reveals two keys under one number.
            autoridade.autorizadas.insert(chaveDoDia(v), v);
            autoridade.chavesPorNumero[v].insert(chaveDoDia(v));
            // The document the authority keeps, its item taxed as the register says (product 1 under
            // substitution, product 2 at 18 %).
            dia::DocumentoAutoridade d;
            d.chave = chaveDoDia(v);
            d.modelo = 65;
            d.numero = v;
            d.status = 100;
            d.emissao = QDate(2026, 11, 2);
            // One line per sale, so the document's total and the value of its single item are the
            // same amount. The 9.90 is parsed from text to stay exact.
            d.vNF = v == 1 ? Currency::fromInt(20) : Currency::parse(u"9.90").value();
            dia::ItemAutoridade i;
            i.cProd = QString::number(v);
            i.qtd = Currency::fromInt(v == 1 ? 2 : 1);
            i.vProd = d.vNF;
            const dia::TributacaoProduto t = dia::tributacaoProduto(v);
            i.cfop = QString::fromLatin1(t.cfop);
            // The register's CST has three digits and the XML's ICMS group carries the last two,
            // the first being the origin of the goods: 060 becomes 60.
            i.cst = QString::fromLatin1(t.cst).right(2);
            i.pICMS = Currency::fromInt(t.aliquota);
            d.itens << i;
            // Stored after the item is appended, because the map keeps its own copy: a later
            // change to d would not reach it.
            autoridade.documentos.insert(d.chave, d);
        }
        // 100 opening - 30 withdrawal + 20 cash net of change; the general cash: -100 + 30 + 90.
        sql("INSERT INTO RESUMO_CAIXA (CODIGO, LOTE, USUARIO, CAIXA, HISTORICO, ENTRADA, SAIDA, FLAG, DATA_HORA) "
            "VALUES (1, 7, 101, 31, 'FECHAMENTO DE CAIXA', 0, 90, 'B', TIMESTAMP '2026-11-02 18:00:00')");
        // Account 10 sees the drawer's transfers from the other side: the float handed out is
        // SAIDA 100, the withdrawal and the closing come in as 30 and 90. The balance ends at 20,
        // the figure the cash-book case expects.
        sql("INSERT INTO CAIXA (CODIGO, FKCONTA, DOC, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, EMISSAO) VALUES "
            "(1, 10, 'ABRE', 'ABERTURA DE CAIXA', 0, 100, 101, DATE '2026-11-02')");
        sql("INSERT INTO CAIXA (CODIGO, FKCONTA, DOC, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, EMISSAO) VALUES "
            "(2, 10, 'RET.2', 'SANGRIA V3', 30, 0, 101, DATE '2026-11-02')");
        sql("INSERT INTO CAIXA (CODIGO, FKCONTA, DOC, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, EMISSAO) VALUES "
            "(3, 10, 'CX.31', 'FECHAMENTO DO CX:CAIXA 01', 90, 0, 101, DATE '2026-11-02')");

        // The terminal's ledger of that day.
        const auto o = [](std::initializer_list<std::pair<const char*, QJsonValue>> campos) {
            // Short builder for ledger lines with plain literal keys. Values become QJsonValue as
            // given, so amounts are passed as text and codes as numbers, matching itemDoRazao().
            QJsonObject r;
            for (const auto& [k, v] : campos)
                r.insert(QString::fromLatin1(k), v);
            return r;
        };
        // The ledger follows the order of the day: opening, withdrawal, the two sales each from
        // item to closing, the cancelled sale, then the closing. A closed sale goes item,
        // pagamento, f10, nfce, venda-fechada.
        linha(o({{"op", "abertura"}, {"estado", "feito"}, {"id", "a"}, {"conta", 31}, {"lote", 7}, {"valor", "100.00"}}));
        linha(o({{"op", "sangria"}, {"estado", "feito"}, {"id", "s"}, {"valor", "30.00"}}));
        linha(itemDoRazao(1, 1, 1, "2.000", "10.00", "20.00"));
        // The dinheiro field is the cash that stays in the drawer, not what was handed over: forma
        // 1 says 50.00, troco 30.00, so dinheiro is 20.00. The faults that alter a payment are
        // measured against forma and the ones that alter the drawer against these net figures.
        linha(o({{"op", "pagamento"}, {"venda", 1}, {"total", "20.00"}, {"desconto", "0.00"}, {"troco", "30.00"}, {"dinheiro", "20.00"}, {"cliente", 0}, {"formas", QJsonArray {QJsonObject {{QStringLiteral("forma"), 1}, {QStringLiteral("valor"), QStringLiteral("50.00")}}}}}));
        linha(o({{"op", "f10"}, {"venda", 1}, {"ok", true}, {"parcelas", QJsonArray()}}));
        linha(o({{"op", "nfce"}, {"venda", 1}, {"codigo", 1}, {"numero", 1}, {"chave", chaveDoDia(1)}, {"situacao", "T"}}));
        linha(o({{"op", "venda-fechada"}, {"venda", 1}, {"total", "20.00"}, {"dinheiro", "20.00"}}));
        linha(itemDoRazao(2, 1, 2, "1.000", "9.90", "9.90"));
        // Store credit puts nothing in the drawer, so dinheiro is 0.00 while forma 3 carries the
        // whole 9.90. The customer's code is what lets the debt be compared per person.
        linha(o({{"op", "pagamento"}, {"venda", 2}, {"total", "9.90"}, {"desconto", "0.00"}, {"troco", "0.00"}, {"dinheiro", "0.00"}, {"cliente", 1001}, {"formas", QJsonArray {QJsonObject {{QStringLiteral("forma"), 3}, {QStringLiteral("valor"), QStringLiteral("9.90")}}}}}));
        // This line carries no parcelas. The test of the full return adds them, to tie the
        // receivable to the sale before an instalment is received.
        linha(o({{"op", "f10"}, {"venda", 2}, {"ok", true}}));
        linha(o({{"op", "nfce"}, {"venda", 2}, {"codigo", 2}, {"numero", 2}, {"chave", chaveDoDia(2)}, {"situacao", "T"}}));
        linha(o({{"op", "venda-fechada"}, {"venda", 2}, {"total", "9.90"}, {"dinheiro", "0.00"}}));
        // An item followed straight by the cancellation: the goods were entered, yet no payment or
        // document follows, and neither stock nor drawer may move for it.
        linha(itemDoRazao(3, 1, 1, "1.000", "5.00", "5.00"));
        linha(o({{"op", "venda-cancelada"}, {"venda", 3}}));
        // The terminal counted 100.00 - 30.00 + 20.00 = 90.00, the same sum the closing row in the
        // database keeps. The tests of the drawer change one side and leave this figure alone.
        linha(o({{"op", "fechamento"}, {"estado", "feito"}, {"id", "f"}, {"conta", 31}, {"lote", 7}, {"contado", "90.00"}}));
    }

    void venda(int v, const char* situacao, int produto, int qtd, const char* total)
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, TIPO, LOTE, FK_USUARIO, FKEMPRESA, TOTAL, SUBTOTAL) "
            "VALUES (?, ?, 'V', 7, 101, 1, ?, ?)",
            {v, QString::fromLatin1(situacao), QString::fromLatin1(total), QString::fromLatin1(total)});
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, TOTAL) VALUES (?, ?, 1, ?, ?, ?, ?, ?)",
            {v * 10, v, produto, qtd, QString::fromLatin1(total).toDouble() / qtd, QString::fromLatin1(total), QString::fromLatin1(total)});
    }
    // Stores an authorised document copied from a sale that has to exist already. Total and lines
    // come from the sale's rows by SELECT, so the clean document cannot drift from the sale.
    void documento(int codigo, int venda, int numero)
    {
        const QString chave = chaveDoDia(numero);
        // The key is placed both in the Id and in the QR code's p= parameter; every %1 is replaced
        // by the one arg() call. The case that tampers with the stored document turns "p=" into
        // "p=9", so the printed code stops carrying the key while the CHAVE column stays right.
        const QString xml = QStringLiteral("<NFe><infNFe Id=\"NFe%1\"/><infNFeSupl><qrCode>https://x/?p=%1|2|2|1|AB</qrCode></infNFeSupl></NFe>")
                                .arg(chave);
        sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SERIE, SITUACAO, CHAVE, XML, FKEMPRESA, TOTAL) "
            "SELECT ?, ?, ?, '1', 'T', ?, ?, 1, TOTAL FROM VENDAS_MASTER WHERE CODIGO = ?",
            {codigo, venda, numero, chave, xml, venda});
        // The FKVENDA column of this table receives codigo, the document's code, and not the
        // sale's; the sale is used to pick the lines to copy. With the codes equal in this day,
        // the faults below can say FKVENDA = 1 for either.
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS) "
            "SELECT CODIGO, ?, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, 0, 0 FROM VENDAS_DETALHE WHERE FKVENDA = ?",
            {codigo, venda});
    }

    // Gathers the sources as they stand at the moment of the call, so a test changes the ledger or
    // the records first and asks for the sources afterwards. Each product starts from 10, which is
    // what makes 8 and 9 the right stock. The tests of the tax files fill arquivosFiscais on the
    // result.
    dia::FontesConferencia fontes()
    {
        return {dados, razao, autoridade, [](int) { return Currency::fromInt(10); }, [](int) { return Currency(); }, {}, {}};
    }

    // The differences of each check by name; the tax files' checks left out (no file is written here).
    QHash<QString, QStringList> conferir()
    {
        dia::FontesConferencia f = fontes();
        QHash<QString, QStringList> r;
        // Each check runs on the same sources and its differences are kept under its name. A
        // lookup with value() on a name that is not in the result gives an empty list, the same as
        // a check that passed, so the names in the tests have to match letter for letter, accents
        // included.
        for (const dia::Conferencia& c : dia::conferenciasDoMes()) {
            if (c.nome == QStringLiteral("SPED Fiscal") || c.nome == QStringLiteral("EFD-Contribuições") || c.nome == QStringLiteral("Sintegra"))
                continue;
            r.insert(c.nome, c.conferir(f).diferencas);
        }
        return r;
    }
};

TEST_F(ConferenciaDoMes, DiaLimpoNaoTemDiferencas)
{
    const auto r = conferir();
    // One expectation per check, none of them fatal, so a single run prints the differences of all
    // the checks that object to the clean day.
    for (auto it = r.begin(); it != r.end(); ++it)
        EXPECT_TRUE(it.value().isEmpty()) << it.key().toStdString() << ": " << it.value().join(u'\n').toStdString();
}

// Each fault written into the database (inside a transaction rolled back afterwards) is found by
// the check that owns it, naming the row. The first four are the tamperings a checker that read the
// program's own tables could not see: the stock lowered to match, the cash-book entry alone, the
// fiscal stock lowered to match.
TEST_F(ConferenciaDoMes, CadaFalhaApareceNaConferenciaQueACobre)
{
    // One fault and where it has to surface. The same fault may appear twice with different checks
    // or rows, when it should be caught from more than one side.
    struct Caso {
        const char* falha;
        // One or more statements, split at a semicolon followed by a space. A text value
        // containing that pair would be cut in two, and the last statement takes no semicolon.
        const char* sql;
        const char* conferencia;
        // A fragment looked for in the joined differences, not the whole answer: one fault may
        // produce further rows in the same check.
        const char* linha;
        const char* retaguarda = nullptr; // what the back office's ledger says it did, for that case
    };
    // The first two cases show the principle. The line is doubled to 4 and the stock set to 10 - 4
    // = 6, so the tables agree with each other; the ledger still says 2, so the sales check names
    // the line and the stock check expects 8.000. In the gap case document 2 becomes 3, leaving 2
    // unused. In the case where price and total move together to 10.90, quantity times price
    // holds, and it is the payments and the drawer row, both 9.90, that give it away.
    const Caso casos[] = {
        {"linha dobrada com o estoque baixado para casar",
         "UPDATE VENDAS_DETALHE SET QTD = 4, TOTAL = 40 WHERE FKVENDA = 1; UPDATE PRODUTO SET QTD_ATUAL = 6 WHERE CODIGO = 1",
         "vendas como lançadas", "venda 1, linha 1: banco produto 1 qtd 4.000"},
        {"linha dobrada: o estoque não segue o razão",
         "UPDATE VENDAS_DETALHE SET QTD = 4, TOTAL = 40 WHERE FKVENDA = 1; UPDATE PRODUTO SET QTD_ATUAL = 6 WHERE CODIGO = 1", "estoque",
         "produto 1: estoque 6.000, esperado 8.000"},
        {"movimento de caixa da venda com R$ 10,00 a menos", "UPDATE CONTAS_MOVIMENTO SET ENTRADA = 10 WHERE FKVENDA = 1",
         "vendas como lançadas", "venda 1: movimento de caixa 10.00, o total pago foi 20.00"},
        {"linha da NFC-e aumentada com o estoque fiscal baixado",
         "UPDATE NFCE_DETALHE SET QTD = 3 WHERE FKVENDA = 1; UPDATE PRODUTO SET QTD_FISCAL = 7 WHERE CODIGO = 1", "estoque fiscal",
         "produto 1: estoque fiscal 7.000, esperado 8.000"},
        {"documento deixado em contingência", "UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 2", "contingência enviada",
         "número 2, venda 2"},
        {"venda fechada sem NFC-e autorizada", "UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 2", "NFC-e autorizada por venda",
         "venda 2: NFC-e 2 na situação 'O'"},
        {"lacuna sem inutilização", "UPDATE NFCE_MASTER SET NUMERO = 3 WHERE CODIGO = 2", "numeração da série",
         "número 2: lacuna sem inutilização"},
        {"fechamento um centavo a menos do que o terminal contou", "UPDATE RESUMO_CAIXA SET SAIDA = 89.99", "caixas ao centavo",
         "fechamento 89.99 no banco, o terminal contou 90.00"},
        {"quebra de caixa: o programa esperava outra gaveta",
         "INSERT INTO CAIXA (CODIGO, FKCONTA, DOC, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, EMISSAO) VALUES "
         "(4, 10, 'CX.31', 'QUEBRA DE CAIXA CX:CAIXA 01', 0, 5, 101, DATE '2026-11-02')",
         "caixas ao centavo", "registra \"QUEBRA DE CAIXA CX:CAIXA 01\" de -5.00"},
        {"sessão sem fechamento", "DELETE FROM RESUMO_CAIXA", "caixas ao centavo", "o banco não guarda o fechamento (contado 90.00)"},
        {"livro caixa da conta geral", "UPDATE CAIXA SET ENTRADA = 80 WHERE CODIGO = 3", "livro caixa por conta",
         "conta 10: saldo 10.00 no livro caixa, esperado 20.00"},
        {"título a receber diferente do crediário", "UPDATE CRECEBER SET VALOR = 9.00, VL_RESTANTE = 9.00", "contas a receber",
         "cliente 1001: em aberto 9.00 no banco, esperado 9.90"},
        {"pagamento que não é o do terminal", "UPDATE VENDAS_FPG SET VALOR = 49 WHERE CODIGO = 11", "vendas como lançadas",
         "venda 1: forma 1 paga 49.00 no banco, 50.00 no terminal"},
        {"venda cancelada reaberta", "UPDATE VENDAS_MASTER SET SITUACAO = 'F' WHERE CODIGO = 3", "vendas como lançadas",
         "venda 3: situação 'F', o terminal registrou 'C'"},
        {"venda que nenhum terminal lançou",
         "INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, TIPO, LOTE, FK_USUARIO, FKEMPRESA, TOTAL) VALUES (9, 'F', 'V', 7, 101, 1, 5)",
         "vendas como lançadas", "venda 9 ('F', operador 101) no banco sem registro em razão algum"},
        // Each document against its own lines and its money, each drawer against its rows: a
        // database changed one row at a time, nothing else adjusted to hide it.
        {"sangria apagada", "DELETE FROM CONTAS_MOVIMENTO WHERE CODIGO = 2", "caixas ao centavo",
         "t1, dia 1 (lote 7): sangrias 0.00 nas linhas do caixa, o terminal fez 30.00"},
        {"sangria apagada: as linhas não somam o fechamento", "DELETE FROM CONTAS_MOVIMENTO WHERE CODIGO = 2", "caixas ao centavo",
         "t1, dia 1 (lote 7): as linhas do caixa (operador 101) somam 120.00 (abertura 100.00, suprimentos 0.00, sangrias 0.00, "
         "vendas em dinheiro 20.00, recebimentos 0.00) e o fechamento guarda 90.00"},
        {"total da NFC-e mais 5 com as linhas intactas", "UPDATE NFCE_MASTER SET TOTAL = TOTAL + 5 WHERE CODIGO = 1",
         "documentos com suas linhas", "NFC-e 1 (venda 1): total 25.00, as linhas somam 20.00, a venda 20.00"},
        {"quantidade de uma linha de compra mais 2",
         "INSERT INTO COMPRA (ID, STATUS, EMPRESA, SUBTOTAL, TOTAL, FRETE) VALUES (5, 'F', 1, 30, 32, 2); "
         "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM) VALUES (51, 5, 1, 5, 3, 15); "
         "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM) VALUES (52, 5, 2, 3, 5, 15); "
         "UPDATE COMPRA_ITENS SET QTD = QTD + 2 WHERE ID = 51",
         "documentos com suas linhas", "compra 5, linha 51 (produto 1): quantidade x custo 7.000000 x 3.000000 = 21.00000000; a linha guarda 15.000000"},
        // A line that moved stock against the move the back office made: the purchase's line
        // says 7 with its value made to agree (7 x 3,00 and the total with it), the back office
        // typed 5 and the stock moved by 5. Only the line against its move shows it.
        {"linha de compra que não é a quantidade lançada",
         "INSERT INTO COMPRA (ID, STATUS, EMPRESA, SUBTOTAL, TOTAL) VALUES (5, 'F', 1, 21, 21); "
         "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM) VALUES (51, 5, 1, 7, 3, 21)",
         "documentos da retaguarda", "compra 5, produto 1: quantidade 7.000 no banco, a retaguarda lançou 5.000",
         R"({"op": "compra-digitada", "estado": "feito", "id": "r-c5", "compra": 5, "situacao": "F", "fornecedor": 500,
             "itens": [{"produto": 1, "qtd": "5.000"}]})"},
        {"total da compra sem o frete",
         "INSERT INTO COMPRA (ID, STATUS, EMPRESA, SUBTOTAL, TOTAL, FRETE) VALUES (5, 'F', 1, 15, 15, 2); "
         "INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, QTD, VL_UNITARIO, VL_ITEM) VALUES (51, 5, 1, 5, 3, 15)",
         "documentos com suas linhas", "compra 5: total 15.000000; as linhas somam 15.000000"},
        {"preço de uma linha de venda mais 1", "UPDATE VENDAS_DETALHE SET PRECO = PRECO + 1 WHERE FKVENDA = 2", "documentos com suas linhas",
         "venda 2, linha 1: quantidade x preço 1.000 x 10.90 = 10.90000; a linha guarda valor 9.90"},
        {"preço e total mudados juntos",
         "UPDATE VENDAS_DETALHE SET PRECO = 10.90, VALOR_ITEM = 10.90, TOTAL = 10.90 WHERE FKVENDA = 2; "
         "UPDATE VENDAS_MASTER SET TOTAL = 10.90, SUBTOTAL = 10.90 WHERE CODIGO = 2",
         "documentos com suas linhas", "venda 2: total 10.90, os pagamentos somam 9.90 (menos o troco), as linhas do caixa da venda 9.90"},
        {"desconto da linha que não sai do total da venda", "UPDATE VENDAS_DETALHE SET VDESCONTO = 1 WHERE FKVENDA = 1",
         "documentos com suas linhas", "venda 1, linha 1: quantidade x preço 2.000 x 10.00 = 20.00000; a linha guarda valor 20.00, desconto 1.00"},
        {"valor recebido de um título dobrado sem linha de caixa",
         "INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, VALOR_RECEBIDO, VALOR_PARCELA) VALUES (1, 1, 4, 4); "
         "INSERT INTO CAIXA (CODIGO, FKCONTA, DOC, HISTORICO, ENTRADA, SAIDA, ID_USUARIO, EMISSAO, FKRECEBER) VALUES "
         "(5, 10, 'REC.1/1', 'CLIENTE', 4, 0, 101, DATE '2026-11-02', 1); "
         "UPDATE CRECEBER SET VRECEBIDO = 8, VL_RESTANTE = 1.90 WHERE CODIGO = 1",
         "documentos com suas linhas", "título a receber 1 (pessoa 1001): recebido 8.00, as baixas somam 4.00, o livro caixa 4.00"},
        {"baixa sem linha no livro caixa",
         "INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, VALOR_RECEBIDO, VALOR_PARCELA) VALUES (1, 1, 4, 4); "
         "UPDATE CRECEBER SET VRECEBIDO = 4, VL_RESTANTE = 5.90 WHERE CODIGO = 1",
         "documentos com suas linhas", "título a receber 1 (pessoa 1001): recebido 4.00, as baixas somam 4.00, o livro caixa 0.00"},
        {"recibo com outra chave", "UPDATE NFCE_MASTER SET XML = REPLACE(XML, 'p=', 'p=9') WHERE CODIGO = 1", "NFC-e autorizada por venda",
         "venda 1: o documento gravado (QR code impresso) não traz a chave"},
    };
    for (const Caso& c : casos) {
        // The fault's description is added to any failure below, since all the cases share the
        // same expectation lines.
        SCOPED_TRACE(c.falha);
        try {
            // The length is taken before the back office's line is appended, so that the trim
            // takes off exactly what the case added.
            const qsizetype linhasDoRazao = razao.size();
            if (c.retaguarda)
                linha(QJsonDocument::fromJson(c.retaguarda).object(), QStringLiteral("retaguarda"));
            // Restores the ledger however the block is left. The exception thrown below passes
            // through here as well, so the trim happens before the handler runs and the next case
            // starts from the original lines.
            const auto devolveORazao = qScopeGuard([&] { razao.resize(linhasDoRazao); });
            // The fault and the check run inside one transaction, on the connection the checker
            // reads from, so the checks see the altered rows before anything is committed.
            dados.Conexao.emTransacao([&] {
                for (const QString& comando : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
                    sql(comando.toUtf8().constData());
                const QStringList linhas = conferir().value(QString::fromUtf8(c.conferencia));
                EXPECT_TRUE(linhas.join(u'\n').contains(QString::fromUtf8(c.linha))) << linhas.join(u'\n').toStdString();
                // Leaving by an exception is what makes the transaction roll back; returning
                // normally would let the fault stay and pile up with the next ones. It comes after
                // the expectation, which is not fatal, so it is reached even when the row was not
                // found.
                throw std::runtime_error("desfaz");
            },
                                      1);
        } catch (const std::runtime_error& e) {
            // Tells the deliberate exit from a real error: any other runtime_error has a different
            // text, fails here and ends the test, because the cases after it would run on a
            // doubtful state.
            ASSERT_STREQ(e.what(), "desfaz");
        }
    }
}

// A return of every line of a sale bought on instalments clears what the sale still owes,
// whatever the return is worth: an instalment already received in part keeps its receipt (a
// checker taking the return's value off would expect a debt below zero).
TEST_F(ConferenciaDoMes, DevolucaoDeTodaAVendaLimpaOQueAVendaAindaDeve)
{
    // Rewrites the f10 line of sale 2 so that it names receivable 1, of 9.90, as the instalment
    // the sale created. The receipt and the return below can then be followed to the same title.
    // The loop takes references because it edits the ledger in place.
    for (QJsonObject& o : razao)
        if (o.value(QStringLiteral("op")).toString() == QLatin1String("f10") && o.value(QStringLiteral("venda")).toInt() == 2)
            o.insert(QStringLiteral("parcelas"),
                     QJsonArray {QJsonObject {{QStringLiteral("cliente"), 1001}, {QStringLiteral("forma"), 3}, {QStringLiteral("parcelas"), QJsonArray {QJsonObject {{QStringLiteral("receber"), 1}, {QStringLiteral("valor"), QStringLiteral("9.90")}}}}}});
    const auto ret = [&](QJsonObject o) { linha(o, QStringLiteral("retaguarda")); };
    // Part of the instalment is received before the return: 4.00, with no interest or discount,
    // which leaves 9.90 - 4.00 = 5.90 owing.
    ret({{QStringLiteral("op"), QStringLiteral("baixa-receber")}, {QStringLiteral("estado"), QStringLiteral("feito")}, {QStringLiteral("id"), QStringLiteral("r1")}, {QStringLiteral("cliente"), 1001}, {QStringLiteral("conta"), 10}, {QStringLiteral("receber"), 1}, {QStringLiteral("parcela"), QStringLiteral("4.00")}, {QStringLiteral("recebido"), QStringLiteral("4.00")}, {QStringLiteral("juros"), QStringLiteral("0.00")}, {QStringLiteral("desconto"), QStringLiteral("0.00")}});
    // The return covers the sale's single line in full, worth 9.90. Taken off the 5.90 still owed
    // it would give -4.00; what is expected is that the remainder is cleared to zero.
    ret({{QStringLiteral("op"), QStringLiteral("devolucao-venda-parcelas")}, {QStringLiteral("estado"), QStringLiteral("feito")}, {QStringLiteral("id"), QStringLiteral("r2")}, {QStringLiteral("venda"), 2}, {QStringLiteral("cliente"), 1001}, {QStringLiteral("tipo"), QStringLiteral("ESTORNA PARCELA")}, {QStringLiteral("total"), QStringLiteral("9.90")}, {QStringLiteral("itens"), QJsonArray {QJsonObject {{QStringLiteral("produto"), 2}, {QStringLiteral("grade"), 0}, {QStringLiteral("qtd"), QStringLiteral("1.000")}, {QStringLiteral("preco"), QStringLiteral("9.90")}}}}});
    // As the return leaves it: the instalment closed at what was received.
    sql("UPDATE CRECEBER SET VALOR = 4, VRECEBIDO = 4, VL_RESTANTE = 0 WHERE CODIGO = 1");
    // Just the receivables are compared here. The receipt has no rows of its own in the settlement
    // table or the cash book, so the answers of other checks say nothing about this case.
    EXPECT_EQ(conferir().value(QStringLiteral("contas a receber")), QStringList());

    // Left open, the checker names it.
    sql("UPDATE CRECEBER SET VALOR = 9.90, VL_RESTANTE = 5.90 WHERE CODIGO = 1");
    // VRECEBIDO is still 4 from the update before, so the title reads as 9.90 less 4.00, with 5.90
    // open, where the return should have left nothing.
    EXPECT_TRUE(conferir().value(QStringLiteral("contas a receber")).join(u'\n').contains(QStringLiteral("cliente 1001: em aberto 5.90 no banco, esperado 0.00")))
        << conferir().value(QStringLiteral("contas a receber")).join(u'\n').toStdString();
}

// A terminal killed and started again writes the sale down as the screen shows it: a line the
// ledger never knew (not the one whose answer the kill took) is named; the one in flight is not.
TEST_F(ConferenciaDoMes, VendaRetomadaSoPodeTrazerALinhaQueAMorteInterrompeu)
{
    // Replays the restart of sale 2: the requests the ledger knew at the kill, then what the
    // screen showed, then a cancellation that brings the sale to an end. Returns what the ledger
    // check says. The database still holds sale 2 as closed, so the other checks are left unread.
    const auto retomada = [&](std::initializer_list<QJsonObject> pedidos, const QJsonArray& tela) {
        // Clears all the lines of sale 2, those of the original day and those of the previous
        // call, so each call is independent. A line without a venda reads as 0 and stays. Requests
        // passed in must carry venda 2, or they would survive into the next call.
        razao.removeIf([](const QJsonObject& o) { return o.value(QStringLiteral("venda")).toInt() == 2; });
        for (const QJsonObject& p : pedidos)
            linha(p);
        QJsonObject r {{QStringLiteral("op"), QStringLiteral("venda-retomada")}, {QStringLiteral("venda"), 2}, {QStringLiteral("itens"), tela}};
        linha(r);
        linha({{QStringLiteral("op"), QStringLiteral("venda-cancelada")}, {QStringLiteral("venda"), 2}});
        return conferir().value(QStringLiteral("razões completos")).join(u'\n');
    };
    // An intent with no answer: estado is "pedido" and no "feito" follows. It has no item number
    // and says "1" where the screen says "1.000", so it has to be matched to the screen by product
    // and by the value of the quantity.
    const QJsonObject pedido {{QStringLiteral("op"), QStringLiteral("item")}, {QStringLiteral("estado"), QStringLiteral("pedido")}, {QStringLiteral("id"), QStringLiteral("v2i9")}, {QStringLiteral("venda"), 2}, {QStringLiteral("produto"), 2}, {QStringLiteral("qtd"), QStringLiteral("1")}};
    const QJsonArray tela {QJsonObject {{QStringLiteral("item"), 1}, {QStringLiteral("produto"), 2}, {QStringLiteral("qtd"), QStringLiteral("1.000")}, {QStringLiteral("preco"), QStringLiteral("9.90")}, {QStringLiteral("total"), QStringLiteral("9.90")}}};
    EXPECT_EQ(retomada({pedido}, tela), QString()) << "the line in flight when the kill came";
    // The same screen with no intent behind it: nothing in the ledger explains the line, so it is
    // reported.
    EXPECT_TRUE(retomada({}, tela).contains(QStringLiteral("venda 2: ao retomar, a tela mostra a linha 1 (produto 2, 1.000) que o terminal não lançou")));
    // The opposite direction: the ledger has the line as done and the screen comes back empty, so
    // the line is reported as missing.
    const QString perdida = retomada({itemDoRazao(2, 1, 2, "1.000", "9.90", "9.90")}, QJsonArray {});
    EXPECT_TRUE(perdida.contains(QStringLiteral("venda 2: ao retomar, a linha 1 (produto 2, 1.000) aparece ausente"))) << perdida.toStdString();
    // The kill came while a line was being taken back (Del): that line may be gone, no other.
    const auto remocao = [](int item) {
        // The removal too is an unanswered intent, and it points at the line by its number.
        return QJsonObject {{QStringLiteral("op"), QStringLiteral("remocao")}, {QStringLiteral("estado"), QStringLiteral("pedido")}, {QStringLiteral("id"), QStringLiteral("v2x%1").arg(item)}, {QStringLiteral("venda"), 2}, {QStringLiteral("item"), item}};
    };
    // The line may be missing because its own removal was pending when the process died; whether
    // it took effect cannot be known, so either outcome is accepted.
    EXPECT_EQ(retomada({itemDoRazao(2, 1, 2, "1.000", "9.90", "9.90"), remocao(1)}, QJsonArray {}), QString());
    const QString outra = retomada({itemDoRazao(2, 1, 2, "1.000", "9.90", "9.90"), remocao(2)}, QJsonArray {});
    EXPECT_TRUE(outra.contains(QStringLiteral("venda 2: ao retomar, a linha 1 (produto 2, 1.000) aparece ausente"))) << outra.toStdString();
}

// What the authority holds and the database does not: a second key for a number, a number the
// database never used.
TEST_F(ConferenciaDoMes, NumerosDaSefazQueOBancoNaoExplica)
{
    // Number 1 is already used in the day, so the extra key makes two for it; number 5 has no row
    // in the database, so its only key is unexplained.
    for (const int numero : {1, 5}) {
        SCOPED_TRACE(numero);
        // A full copy, put back at the end of each round. Without it the second key of number 1
        // would still be there while number 5 is tested. The expectation in between is not fatal,
        // so the restore is reached even after a failure.
        const dia::RegistrosAutoridade antes = autoridade;
        // The other cnf makes a key that differs from the one the day already holds for number 1.
        // Both maps are updated, as in the set-up.
        autoridade.autorizadas.insert(chaveDoDia(numero, 87654321), numero);
        autoridade.chavesPorNumero[numero].insert(chaveDoDia(numero, 87654321));
        const QString linhas = conferir().value(QStringLiteral("numeração da série")).join(u'\n');
        EXPECT_TRUE(linhas.contains(numero == 1 ? QStringLiteral("número 1 autorizado na SEFAZ sob 2 chaves")
                                                : QStringLiteral("número 5 autorizado na SEFAZ e ausente do banco")))
            << linhas.toStdString();
        autoridade = antes;
    }
}

// The authorised XML the authority keeps: its lines against the sale's and the stored ones, and
// its taxes against the shop's register, read from the XML's own tags.
TEST_F(ConferenciaDoMes, LinhasDoXmlAutorizadoContraAVendaEOBanco)
{
    // A minimal authorised document for product 1 worth 20.00, where the quantity and the ICMS CST
    // can be varied. The value stays at 20.00 whatever the quantity, so a difference found later
    // comes from the quantity and not from the money.
    const auto xml = [](const char* qCom, const char* cst) {
        return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe><ide><mod>65</mod><serie>1</serie><nNF>1</nNF>"
                              "<dhEmi>2026-11-02T09:00:00-03:00</dhEmi><tpEmis>1</tpEmis></ide><det nItem=\"1\"><prod><cProd>1</cProd>"
                              "<cEAN>SEM GTIN</cEAN><CFOP>5405</CFOP><qCom>%1</qCom><vProd>20.00</vProd></prod><imposto><ICMS><ICMS60>"
                              "<orig>0</orig><CST>%2</CST><vBC>0.00</vBC><pICMS>0.00</pICMS><vICMS>0.00</vICMS></ICMS60></ICMS>"
                              "<PIS><PISAliq><CST>01</CST><vBC>20.00</vBC><pPIS>1.65</pPIS><vPIS>0.33</vPIS></PISAliq></PIS></imposto></det>"
                              "<total><ICMSTot><vNF>20.00</vNF></ICMSTot></total></infNFe></NFe></nfeProc>")
            .arg(QString::fromLatin1(qCom), QString::fromLatin1(cst))
            .toUtf8();
    };
    dia::DocumentoAutoridade d;
    // Key and status are set by hand because this XML carries neither an Id nor a protocol;
    // lerXml() fills in the rest.
    d.chave = chaveDoDia(1);
    d.status = 100;
    dia::RegistrosAutoridade::lerXml(xml("2.0000", "60"), d);
    // Fatal, because the lines below index the first item.
    ASSERT_EQ(d.itens.size(), 1);
    EXPECT_EQ(d.modelo, 65);
    // The date is taken from dhEmi, a timestamp with an offset, and keeps the local day.
    EXPECT_EQ(d.emissao, QDate(2026, 11, 2));
    // The XML writes four decimals, "2.0000"; the comparison is by value.
    EXPECT_EQ(d.itens[0].qtd, Currency::fromInt(2));
    EXPECT_EQ(d.itens[0].cst, QStringLiteral("60"));
    EXPECT_EQ(d.itens[0].cfop, QStringLiteral("5405"));
    // ICMS and PIS both use a tag called CST. Reading 60 for one and 01 for the other shows that
    // each is taken from inside its own group.
    EXPECT_EQ(d.itens[0].cstPis, QStringLiteral("01"));
    EXPECT_EQ(d.vNF.toString(2), QStringLiteral("20.00"));
    // The key is the one the set-up used, so this replaces the hand-built document of sale 1 with
    // the one read from the XML.
    autoridade.documentos.insert(d.chave, d);
    EXPECT_TRUE(conferir().value(QStringLiteral("NFC-e autorizada por venda")).isEmpty())
        << conferir().value(QStringLiteral("NFC-e autorizada por venda")).join(u'\n').toStdString();

    // The authority authorised a line the sale did not have, under a CST the register does not give.
    dia::DocumentoAutoridade outro;
    // The same key again, so the good document gives way to this one, and the sale, its stored
    // lines and the register all stay as they were.
    outro.chave = d.chave;
    outro.status = 100;
    dia::RegistrosAutoridade::lerXml(xml("3.0000", "40"), outro);
    autoridade.documentos.insert(d.chave, outro);
    const QString linhas = conferir().value(QStringLiteral("NFC-e autorizada por venda")).join(u'\n');
    // The same 3.000 is compared twice: here with the 2.000 of the sale, and next with the 2.000
    // of the stored document lines. They are separate rows because either side could be the one
    // that differs.
    EXPECT_TRUE(linhas.contains(QStringLiteral("venda 1: o XML autorizado (NFC-e 1) não traz as linhas da venda: produto 1: XML 3.000, venda 2.000")))
        << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("venda 1: as linhas gravadas da NFC-e 1 diferem do XML autorizado: produto 1: banco 2.000, XML 3.000")))
        << linhas.toStdString();
    // The CFOP agrees and the row is due to the CST alone: 40 in the XML against the last two
    // digits of 060.
    EXPECT_TRUE(linhas.contains(QStringLiteral("venda 1, produto 1: a NFC-e declara CFOP 5405, CST 40, 0.00 %; o cadastro diz CFOP 5405, CST 060"))) << linhas.toStdString();
}

// The month's tax files read by their published positions against the authorised documents: a
// C190 and a record 61 that agree pass; an ICMS that does not, or a cancelled NF-e missing its
// cancellation, are named.
TEST_F(ConferenciaDoMes, ArquivosFiscaisContraOsDocumentosAutorizados)
{
    QTemporaryDir pasta;
    // Drops the two documents of the set-up, so the month's totals come from the ones added here
    // and can be worked out by hand.
    autoridade.documentos.clear();
    dia::DocumentoAutoridade d;
    d.chave = chaveDoDia(1);
    d.modelo = 65;
    d.status = 100;
    d.emissao = QDate(2026, 11, 2);
    // One item with 18 % on a base of 20.00, so 3.60 of ICMS. These are the figures that the C190
    // and the record 61 below repeat.
    dia::ItemAutoridade i;
    i.cProd = QStringLiteral("1");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("00");
    i.qtd = Currency::fromInt(2);
    i.vProd = Currency::fromInt(20);
    i.vBC = Currency::fromInt(20);
    i.pICMS = Currency::fromInt(18);
    i.vICMS = Currency::parse(u"3.60").value();
    d.itens << i;
    autoridade.documentos.insert(d.chave, d);
    // An NF-e of the month, cancelled at the authority.
    dia::DocumentoAutoridade c = d;
    // The NF-e starts as a copy of the sale's document, with the same 20.00 item. As it is
    // cancelled it must add nothing: the correct file declares 20.00 and 3.60, where counting both
    // documents would give 40.00 and 7.20.
    c.chave = QStringLiteral("31261106157250000116550010000000071123456780");
    c.modelo = 55;
    c.numero = 7;
    autoridade.documentos.insert(c.chave, c);
    // The status copied from d is still 100; it is this set that marks the document as cancelled.
    autoridade.canceladas.insert(c.chave);
    // The back office's record of the export, with the period it covered. It is appended directly
    // instead of through linha(), so it brings its own proc and has no dia or quando.
    razao << QJsonObject {{QStringLiteral("op"), QStringLiteral("sped-fiscal")}, {QStringLiteral("estado"), QStringLiteral("feito")}, {QStringLiteral("proc"), QStringLiteral("retaguarda")}, {QStringLiteral("id"), QStringLiteral("r-sped")}, {QStringLiteral("inicio"), QStringLiteral("2026-11-01")}, {QStringLiteral("fim"), QStringLiteral("2026-11-30")}};
    // Writes the lines joined by CRLF, in Latin-1, and returns the path. The file is closed when f
    // goes out of scope, before anyone reads it. Opening for writing truncates, so using a name
    // again replaces the earlier contents.
    const auto escrever = [&](const QString& nome, const QStringList& linhas) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join(QStringLiteral("\r\n")).toLatin1());
        return f.fileName();
    };
    // The sixth field, 02, is what declares the NF-e cancelled; its amounts are zero.
    const QString c100 = QStringLiteral("|C100|1|0||55|02|1|7|%1|02112026|02112026|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|").arg(c.chave);
    const QString sped = escrever(QStringLiteral("06157250000116_SPF_112026.txt"),
                                  {c100, QStringLiteral("|C190|000|5102|18,00|20,00|20,00|3,60|0|0|0|0||")});
    // Two faults in one file: the ICMS is 3,50 instead of 3,60, and there is no C100 line at all
    // for the cancelled NF-e.
    const QString errado = escrever(QStringLiteral("x_SPF_112026.txt"), {QStringLiteral("|C190|000|5102|18,00|20,00|20,00|3,50|0|0|0|0||")});
    // Record 61: the ICMS value in twelve places (84-95), the rate at 122-125.
    const QString r61 = QStringLiteral("61") + QString(28, u' ') + QStringLiteral("2026110265") + QStringLiteral("D  1 000001000001")
        + QStringLiteral("0000000002000") + QStringLiteral("0000000002000") + QStringLiteral("000000000360") + QString(26, u'0')
        + QStringLiteral("1800 ");
    // The record is read by position, so one character too many or too few would shift every field
    // after it. The pieces add up to 126, with the ICMS ending at 95 and the rate starting at 122.
    // Amounts have two implied decimals: 2000 is 20.00, 360 is 3.60 and 1800 is 18.00.
    ASSERT_EQ(r61.size(), 126);
    const QString sintegra = escrever(QStringLiteral("Sintegra-112026.txt"), {r61});

    // Runs one check by name on the given files. Unlike conferir() it does not skip the tax-file
    // checks; it is the way these tests reach them.
    const auto conferirArquivos = [&](const QStringList& arquivos, const char* nome) {
        dia::FontesConferencia f = fontes();
        f.arquivosFiscais = arquivos;
        for (const dia::Conferencia& x : dia::conferenciasDoMes())
            if (x.nome == QString::fromUtf8(nome))
                return x.conferir(f).diferencas.join(u'\n');
        // A name that matches no check gives this text instead of an empty string, so a misspelt
        // name cannot pass for a file without differences.
        return QStringLiteral("<sem a conferência>");
    };
    EXPECT_EQ(conferirArquivos({sped}, "SPED Fiscal"), QString());
    EXPECT_TRUE(conferirArquivos({errado}, "SPED Fiscal").contains(QStringLiteral("C190, CST 000 CFOP 5102 18.00 %: arquivo 20.00 / base 20.00 / imposto 3.50")));
    EXPECT_TRUE(conferirArquivos({errado}, "SPED Fiscal").contains(QStringLiteral("C100: o documento cancelado %1 não aparece como cancelado").arg(c.chave)));
    const QString s61 = conferirArquivos({sintegra}, "Sintegra");
    // The file holds a record 61 and nothing else. The record itself must raise no complaint,
    // while the NF-e missing from record 50 must, so the two are tested apart.
    EXPECT_FALSE(s61.contains(QStringLiteral("registro 61"))) << s61.toStdString();
    EXPECT_TRUE(s61.contains(QStringLiteral("registro 50: a NF-e cancelada 7 não aparece com a situação \"S\""))) << s61.toStdString();

    // The cancelled NF-e in record 50: with situation "S" and nothing but its identification it is
    // right; with values, or with its items in record 54, the row says so.
    const QString r50 = QStringLiteral("5098765432000198123456789     20261102SP551  0000075102P");
    // The common part has 56 characters; 69 zeros cover the amounts and the rate, and the
    // situation is the last character: 56 + 69 + 1 = 126.
    const QString cancelada = r50 + QString(69, u'0') + u'S';
    // The first 13 of those 69 positions now hold 20.00, the other 56 stay at zero and the
    // situation is still "S". The values alone make the difference.
    const QString comValores = r50 + QStringLiteral("0000000002000") + QString(56, u'0') + u'S';
    // An item line for the same NF-e 7: 18 + 19 + 14 + 75 characters make 126. Its amounts are
    // zero, so it is its presence that is reported.
    const QString r54 = QStringLiteral("549876543200019855") + QStringLiteral("1  0000075102000001") + QStringLiteral("1") + QString(13, u' ')
        + QString(11 + 12 * 5 + 4, u'0');
    ASSERT_EQ(cancelada.size(), 126);
    ASSERT_EQ(r54.size(), 126);
    // The three files all include the good record 61, so its totals stay satisfied and what the
    // check says comes from the cancelled NF-e.
    struct Caso {
        QStringList linhas;
        QString diferenca; // empty: none about the cancelled NF-e
    } casos[] = {
        {{cancelada, r61}, QString()},
        {{comValores, r61}, QStringLiteral("registro 50: a NF-e cancelada 7 traz valores (")},
        {{cancelada, r54, r61}, QStringLiteral("registro 54: a NF-e cancelada 7 aparece com itens")},
    };
    for (const Caso& k : casos) {
        const QString achado = conferirArquivos({escrever(QStringLiteral("Sintegra-112026.txt"), k.linhas)}, "Sintegra");
        // An empty expectation asks for silence from the whole Sintegra check, not just for the
        // absence of one message; the other cases look for a fragment.
        if (k.diferenca.isEmpty())
            EXPECT_EQ(achado, QString()) << k.linhas.join(u'\n').toStdString();
        else
            EXPECT_TRUE(achado.contains(k.diferenca)) << achado.toStdString();
    }
}

// Block M of the EFD-Contribuições against the month's taxed exits: M210/M610 declare each rate's
// base (the lines' bases summed) and the contribution computed once on it. Three lines of 10.10
// at 1.65 % carry 0.17 of PIS each (0.51), where the base of 30.30 gives 0.50; at 7.6 % the lines
// carry 0.77 each (2.31) and the base 2.30. The file is read in both layouts (13 and 16 fields),
// a base reduced in M215 taken off before the rate.
TEST_F(ConferenciaDoMes, BlocoMContraABaseDoMesVezesAAliquota)
{
    QTemporaryDir pasta;
    autoridade.documentos.clear();
    dia::DocumentoAutoridade d;
    d.chave = chaveDoDia(1);
    d.modelo = 65;
    d.status = 100;
    d.emissao = QDate(2026, 11, 2);
    // Equal lines make the rounding visible. One line gives 10.10 x 1.65 % = 0.16665, stored as
    // 0.17, and 10.10 x 7.6 % = 0.7676, stored as 0.77. On the summed base, 30.30 x 1.65 % =
    // 0.49995 and 30.30 x 7.6 % = 2.3028.
    for (int k = 0; k < 3; ++k) {
        dia::ItemAutoridade i;
        i.cProd = QStringLiteral("1");
        i.vProd = Currency::parse(u"10.10").value();
        i.cstPis = i.cstCofins = QStringLiteral("01");
        i.vBCPis = i.vBCCofins = i.vProd;
        i.pPis = Currency::parse(u"1.65").value();
        i.vPis = Currency::parse(u"0.17").value();
        i.pCofins = Currency::parse(u"7.6").value();
        i.vCofins = Currency::parse(u"0.77").value();
        d.itens << i;
    }
    autoridade.documentos.insert(d.chave, d);
    razao << QJsonObject {{QStringLiteral("op"), QStringLiteral("sped-fiscal")}, {QStringLiteral("estado"), QStringLiteral("feito")}, {QStringLiteral("proc"), QStringLiteral("retaguarda")}, {QStringLiteral("id"), QStringLiteral("r-sped")}, {QStringLiteral("inicio"), QStringLiteral("2026-11-01")}, {QStringLiteral("fim"), QStringLiteral("2026-11-30")}};
    int n = 0;
    // Hides the fixture's conferir() inside this test, which leaves the tax-file checks out. Each
    // call writes a file of its own, numbered by n, and runs the one check on it.
    const auto conferir = [&](const QStringList& linhas) {
        QFile a(pasta.filePath(QStringLiteral("%1_SPC_112026.txt").arg(++n)));
        EXPECT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(linhas.join(QStringLiteral("\r\n")).toLatin1());
        // The close is needed here: the file object is still alive when the check reads the path,
        // and what QFile holds in its buffer would not be on disk yet.
        a.close();
        dia::FontesConferencia f = fontes();
        f.arquivosFiscais = {a.fileName()};
        for (const dia::Conferencia& x : dia::conferenciasDoMes())
            if (x.nome == QStringLiteral("EFD-Contribuições"))
                return x.conferir(f).diferencas.join(u'\n');
        // Makes a missing check fail the comparisons with an empty string.
        return QStringLiteral("<sem a conferência>");
    };
    // 16 fields (layout 3.1.0 on): the base in field 4, the rate in field 8, the contribution last.
    const auto m210 = [](const char* reg, const char* base, const char* aliq, const char* valor) {
        // The base fills fields 3, 4 and 7 and the contribution fields 11 and 16, so the record is
        // consistent within itself. The arguments go in through a single arg() call, which
        // replaces them all at once.
        return QStringLiteral("|%1|01|%2|%2|0,00|0,00|%2|%3|||%4|0,00|0,00|0,00|0,00|%4|")
            .arg(QString::fromLatin1(reg), QString::fromLatin1(base), QString::fromLatin1(aliq), QString::fromLatin1(valor));
    };
    const QString certo = conferir({m210("M210", "30,30", "1,6500", "0,50"), m210("M610", "30,30", "7,6000", "2,30")});
    EXPECT_EQ(certo, QString());
    // The older layout has the rate in field 5, where the newer one has 0,00, so the positions
    // have to be chosen by the number of fields before the rate is read.
    const QString treze = conferir({QStringLiteral("|M210|01|30,30|30,30|1,6500|||0,50|0,00|0,00|0,00|0,00|0,50|"),
                                    QStringLiteral("|M610|01|30,30|30,30|7,6000|||2,30|0,00|0,00|0,00|0,00|2,30|")});
    EXPECT_EQ(treze, QString());
    // The lines' contributions summed is not what the layout asks for.
    const QString somaDasLinhas = conferir({m210("M210", "30,30", "1,6500", "0,51"), m210("M610", "30,30", "7,6000", "2,31")});
    // The base agrees on both sides and the contribution differs by one cent, 0.51 against 0.50.
    // Nothing follows CFOP in the text because block M has no CFOP to compare.
    EXPECT_TRUE(somaDasLinhas.contains(QStringLiteral("M210 (PIS), CST 01 CFOP  1.65 %: arquivo 0.00 / base 30.30 / imposto 0.51; "
                                                      "documentos 0.00 / base 30.30 / imposto 0.50")))
        << somaDasLinhas.toStdString();
    EXPECT_TRUE(somaDasLinhas.contains(QStringLiteral("M610 (COFINS)"))) << somaDasLinhas.toStdString();
    // A base that is not the lines' is named, whatever its contribution.
    const QString base = conferir({m210("M210", "30,00", "1,6500", "0,50"), m210("M610", "30,30", "7,6000", "2,30")});
    // 30.00 x 1.65 % is 0.495, which also becomes 0.50, so the contribution alone would not reveal
    // the wrong base.
    EXPECT_TRUE(base.contains(QStringLiteral("arquivo 0.00 / base 30.00 / imposto 0.50"))) << base.toStdString();
    // The COFINS record is right, and the PIS fault must not spill over to it.
    EXPECT_FALSE(base.contains(QStringLiteral("M610"))) << base.toStdString();
    // A returned sale taking 10.10 off the PIS base: 20.20 at 1.65 % is 0.33.
    const QString reduzida = conferir({m210("M210", "30,30", "1,6500", "0,33"), QStringLiteral("|M215|0|10,10|03||||01|"),
                                       m210("M610", "30,30", "7,6000", "2,30")});
    // The M215 stands between the two totals, right after the M210 it reduces. The M610 keeps its
    // full base of 30.30 and its 2,30, so the reduction must apply to PIS alone.
    EXPECT_EQ(reduzida, QString());
}

// The simulator's request log as it writes it: an authorisation, a rejection, a cancellation and
// a correction letter.
TEST(RegistrosAutoridadeDoMes, LeAutorizacoesCancelamentosECartasDoLog)
{
    // The three documents take different paths: the first is authorised and later corrected, the
    // second rejected, the third authorised and then cancelled.
    const QString k1 = chaveDoDia(1), k2 = chaveDoDia(2), k3 = chaveDoDia(3);
    QByteArray log;
    log += QStringLiteral("{\"seq\":1,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"100\"}]}\n").arg(k1).toUtf8();
    // A status other than 100 is an answer but not an authorisation, so this key must not appear
    // among the authorised ones.
    log += QStringLiteral("{\"seq\":2,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"539\"}]}\n").arg(k2).toUtf8();
    // A connection entry without service or results, followed by a blank line. Both have to be
    // passed over without stopping the reading.
    log += "{\"seq\":3,\"event\":\"connection\"}\n\n";
    // Here cStat is a number, while the other results have it as text; both forms must be
    // understood.
    log += QStringLiteral("{\"seq\":4,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":100}]}\n").arg(k3).toUtf8();
    // A cancellation and a correction letter come through the same service with the same status
    // 135; tpEvento is what tells them apart.
    log += QStringLiteral("{\"seq\":5,\"service\":\"NFeRecepcaoEvento4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"135\",\"tpEvento\":\"110111\"}]}\n")
               .arg(k3)
               .toUtf8();
    log += QStringLiteral("{\"seq\":6,\"service\":\"NFeRecepcaoEvento4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"135\",\"tpEvento\":\"110110\","
                          "\"nSeqEvento\":2}]}\n")
               .arg(k1)
               .toUtf8();
    const dia::RegistrosAutoridade r = dia::RegistrosAutoridade::doLog(log);
    // The cancelled document still counts as authorised: cancelling adds the key to canceladas and
    // leaves it in autorizadas. Code that wants the valid documents has to look at both.
    EXPECT_EQ(r.autorizadas.size(), 2);
    // The log lines give no document number of their own, so the 1 and the 3 come out of the key's
    // digits.
    EXPECT_EQ(r.autorizadas.value(k1), 1);
    EXPECT_EQ(r.autorizadas.value(k3), 3);
    EXPECT_FALSE(r.autorizadas.contains(k2));
    EXPECT_EQ(r.canceladas, QSet<QString> {k3});
    EXPECT_EQ(r.chavesPorNumero.value(1), QSet<QString> {k1});
    // The letters are kept per key as a list of sequence numbers; the event said 2, and no letter
    // 1 is made up for it.
    EXPECT_EQ(r.cartas.value(k1), QList<int> {2});
}

// A ledger keeps every whole line a killed process wrote, drops the one the kill cut, starts the
// next write on a line of its own, and lists the intents left without an answer.
TEST(RazaoDoProcesso, LinhaCortadaPorMorteEPedidosSemResposta)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("t1.jsonl"));
    {
        // The first process lives in a block of its own, so its ledger object is gone before the
        // file is tampered with and opened again.
        dia::Razao r(arquivo, QStringLiteral("t1"));
        r.definirDia(3);
        // Request a gets its answer, request b does not. The two entries for a share the id, which
        // is what joins an answer to its request.
        r.registrar(QStringLiteral("item"), {{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("estado"), QStringLiteral("pedido")}});
        r.registrar(QStringLiteral("item"), {{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("estado"), QStringLiteral("feito")}});
        r.registrar(QStringLiteral("item"), {{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("estado"), QStringLiteral("pedido")}});
    }
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Neither the object nor the line is finished, so the file now ends without a line break
        // and a plain append would glue the next record to this fragment.
        f.write("{\"id\":\"c\",\"estado\":\"ped"); // cut by a kill
    }
    // The same file opened again, as a restarted process would do; what it knows comes from the
    // lines on disk.
    dia::Razao r(arquivo, QStringLiteral("t1"));
    ASSERT_EQ(r.linhas().size(), 3);
    // The new object was never told the day, so the 3 comes from the stored line.
    EXPECT_EQ(r.linhas().first().value(QStringLiteral("dia")).toInt(), 3);
    EXPECT_TRUE(r.concluido(QStringLiteral("a")));
    // A request alone does not make b concluded; the request c, cut in the middle, does not show
    // up anywhere.
    EXPECT_FALSE(r.concluido(QStringLiteral("b")));
    ASSERT_EQ(r.pendentes().size(), 1);
    EXPECT_EQ(r.pendentes().first().value(QStringLiteral("id")).toString(), QStringLiteral("b"));
    // A refusal is an answer too, so it takes b off the pending list just as "feito" would.
    r.registrar(QStringLiteral("item"), {{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("estado"), QStringLiteral("recusado")}});
    // Read from the disk while r is still open, so registrar() has to have the line written out by
    // the time it returns; a line waiting in a buffer would be lost in a kill. Three whole lines
    // and the new one make four.
    const QList<QJsonObject> lidas = dia::Razao::ler(arquivo);
    ASSERT_EQ(lidas.size(), 4) << "the cut line dropped, the new one whole";
    EXPECT_EQ(lidas.last().value(QStringLiteral("estado")).toString(), QStringLiteral("recusado"));
    EXPECT_TRUE(r.pendentes().isEmpty());
}

} // namespace
} // namespace quorel::teste
