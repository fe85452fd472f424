// The day's checker on a small day written by hand: two closed sales (cash with change; store
// credit in one instalment), one cancelled, their NFC-e authorised, a session opened, a
// withdrawal and the closing. The clean day passes; each fault a terminal could leave behind
// (a document left in contingency, a number skipped, the drawer a cent off, stock or
// receivables that do not follow the sales, a half-written sale, a key the receipt does not
// carry, a number the authority holds twice or that the database lacks) fails the check that owns it with the row that
// shows it.
#include "app/tests/ambiente.h"
#include "program/dia/conferencia.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace quorel::teste {
namespace {

QString chaveDoDia(int numero, int cnf = 12345678)
{
    const QString base = QStringLiteral("31261206157250000116650010%1").arg(numero, 8, 10, QLatin1Char('0'));
    return base + QStringLiteral("1%1").arg(cnf, 8, 10, QLatin1Char('0')) + u'0';
}

class ConferenciaDoDia : public AmbienteDados {
protected:
    dia::RegistrosAutoridade autoridade;

    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, FANTASIA, EXIBE_ESTOQUE_FISCAL) VALUES (1, 'LOJA', 'S')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR) VALUES (1, 'DINHEIRO', 'D', 'X')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR) VALUES (3, 'CREDIARIO', 'F', 'R')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (101, 'OPERADOR1', 'S')");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA, ID_USUARIO) "
            "VALUES (31, 'CAIXA 01', 'S', 'S', 'F', 7, 1, 101)");
        // Opening stock 10 of each; sale 1 took 2 of product 1, sale 2 one of product 2.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA) VALUES (1, 'A', 8, 8, 'N', 1)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA) VALUES (2, 'B', 9, 9, 'N', 1)");
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, LOTE, ID_USUARIO) "
            "VALUES (1, 31, 'ABERTURA DE CAIXA', 100, 0, 7, 101)");
        sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, LOTE, ID_USUARIO) "
            "VALUES (2, 31, 'SANGRIA V3', 0, 30, 7, 101)");
        venda(1, "F", 1, 2, "20.00");
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (11, 1, 1, 50, 30, 'F')");
        venda(2, "F", 2, 1, "9.90");
        sql("INSERT INTO VENDAS_FPG (CODIGO, VENDAS_MASTER, ID_FORMA, VALOR, TROCO, SITUACAO) VALUES (21, 2, 3, 9.90, 0, 'F')");
        sql("INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR) VALUES (1, 2, 9.90)");
        venda(3, "C", 1, 1, "5.00");
        for (int v : { 1, 2 }) {
            sql("INSERT INTO CONTAS_MOVIMENTO (CODIGO, ID_CONTA_CAIXA, HISTORICO, ENTRADA, SAIDA, FKVENDA, LOTE, ID_USUARIO) "
                "VALUES (?, 31, 'VENDA', 0, 0, ?, 7, 101)",
                { 10 + v, v });
            documento(v, v, v);
            autoridade.autorizadas.insert(chaveDoDia(v), v);
            autoridade.chavesPorNumero[v].insert(chaveDoDia(v));
        }
        // 100 opening - 30 withdrawal + 20 cash net of change.
        sql("INSERT INTO RESUMO_CAIXA (CODIGO, LOTE, USUARIO, CAIXA, HISTORICO, ENTRADA, SAIDA, FLAG) "
            "VALUES (1, 7, 101, 31, 'FECHAMENTO DE CAIXA', 0, 90, 'B')");
    }

    void venda(int v, const char* situacao, int produto, int qtd, const char* total)
    {
        sql("INSERT INTO VENDAS_MASTER (CODIGO, SITUACAO, TIPO, LOTE, FK_USUARIO, FKEMPRESA, TOTAL, SUBTOTAL) "
            "VALUES (?, ?, 'V', 7, 101, 1, ?, ?)",
            { v, QString::fromLatin1(situacao), QString::fromLatin1(total), QString::fromLatin1(total) });
        sql("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, TOTAL) VALUES (?, ?, 1, ?, ?, 1, 1)",
            { v * 10, v, produto, qtd });
    }
    void documento(int codigo, int venda, int numero)
    {
        const QString chave = chaveDoDia(numero);
        const QString xml = QStringLiteral("<NFe><infNFe Id=\"NFe%1\"/><infNFeSupl><qrCode>https://x/?p=%1|2|2|1|AB</qrCode></infNFeSupl></NFe>")
                                .arg(chave);
        sql("INSERT INTO NFCE_MASTER (CODIGO, FK_VENDA, NUMERO, SERIE, SITUACAO, CHAVE, XML, FKEMPRESA) VALUES (?, ?, ?, '1', 'T', ?, ?, 1)",
            { codigo, venda, numero, chave, xml });
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, QTD) "
            "SELECT CODIGO, ?, ID_PRODUTO, QTD FROM VENDAS_DETALHE WHERE FKVENDA = ?",
            { codigo, venda });
    }

    // Runs the checks; the text of the differences of each check by name.
    QHash<QString, QStringList> conferir(bool* ok = nullptr)
    {
        dia::FontesConferencia f { dados, autoridade, [](int) { return Currency::fromInt(10); }, [](int) { return Currency(); } };
        QHash<QString, QStringList> r;
        for (const dia::Conferencia& c : dia::conferenciasDoDia())
            r.insert(c.nome, c.conferir(f).diferencas);
        const bool tudo = dia::conferirDia(f, nullptr);
        if (ok)
            *ok = tudo;
        return r;
    }
};

TEST_F(ConferenciaDoDia, DiaLimpoNaoTemDiferencas)
{
    bool ok = false;
    const auto r = conferir(&ok);
    for (auto it = r.begin(); it != r.end(); ++it)
        EXPECT_TRUE(it.value().isEmpty()) << it.key().toStdString() << ": " << it.value().join(u'\n').toStdString();
    EXPECT_TRUE(ok);
}

TEST_F(ConferenciaDoDia, CadaFalhaApareceNaConferenciaQueACobre)
{
    struct Caso {
        const char* falha;
        const char* sql;
        const char* conferencia;
        const char* linha;
    };
    const Caso casos[] = {
        { "documento deixado em contingência", "UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 2", "contingência enviada",
          "número 2, venda 2" },
        { "venda fechada sem NFC-e autorizada", "UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 2", "NFC-e autorizada por venda",
          "venda 2: NFC-e 2 na situação 'O'" },
        { "lacuna sem inutilização", "UPDATE NFCE_MASTER SET NUMERO = 3 WHERE CODIGO = 2", "numeração da série",
          "número 2: lacuna sem inutilização" },
        { "gaveta um centavo a menos", "UPDATE RESUMO_CAIXA SET SAIDA = 89.99", "caixas ao centavo", "fechamento 89.99, esperado 90.00" },
        { "sessão sem fechamento", "DELETE FROM RESUMO_CAIXA", "caixas ao centavo", "caixa não fechado (esperado 90.00)" },
        { "estoque que não segue as vendas", "UPDATE PRODUTO SET QTD_ATUAL = 7 WHERE CODIGO = 1", "estoque",
          "produto 1: estoque 7.000, esperado 8.000" },
        { "estoque fiscal baixado sem documento", "UPDATE PRODUTO SET QTD_FISCAL = 8 WHERE CODIGO = 2", "estoque",
          "produto 2: estoque fiscal 8.000, esperado 9.000" },
        { "título a receber diferente do crediário", "UPDATE CRECEBER SET VALOR = 9.00", "contas a receber",
          "venda 2: títulos a receber 9.00, vendido a prazo 9.90" },
        { "venda fechada sem movimento de caixa", "DELETE FROM CONTAS_MOVIMENTO WHERE FKVENDA = 1", "vendas fechadas uma vez",
          "venda 1 fechada com 0 movimento(s) de caixa" },
        { "venda cancelada deixou título", "INSERT INTO CRECEBER (CODIGO, FK_VENDA, VALOR) VALUES (2, 3, 5)", "vendas fechadas uma vez",
          "venda 3 (C) com 0 movimento(s) de caixa, 1 título(s) a receber" },
        { "pagamento que não fecha o total", "UPDATE VENDAS_FPG SET VALOR = 49 WHERE CODIGO = 11", "vendas fechadas uma vez",
          "venda 1 fechada: total 20.00, pagamentos líquidos 19.00" },
        { "recibo com outra chave", "UPDATE NFCE_MASTER SET XML = REPLACE(XML, 'p=', 'p=9') WHERE CODIGO = 1", "NFC-e autorizada por venda",
          "venda 1: o documento gravado (QR code impresso) não traz a chave" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        // Each fault is written inside a transaction that is rolled back: the next case starts clean.
        try {
            dados.Conexao.emTransacao([&] {
                sql(c.sql);
                bool ok = true;
                const auto r = conferir(&ok);
                EXPECT_FALSE(ok);
                const QStringList linhas = r.value(QString::fromUtf8(c.conferencia));
                EXPECT_TRUE(linhas.join(u'\n').contains(QString::fromUtf8(c.linha))) << linhas.join(u'\n').toStdString();
                throw std::runtime_error("desfaz");
            }, 1);
        } catch (const std::runtime_error& e) {
            ASSERT_STREQ(e.what(), "desfaz");
        }
    }
}

// What the authority holds and the database does not: a second key for a number, a number the
// database never used.
TEST_F(ConferenciaDoDia, NumerosDaSefazQueOBancoNaoExplica)
{
    for (const int numero : { 1, 5 }) {
        SCOPED_TRACE(numero);
        const dia::RegistrosAutoridade antes = autoridade;
        autoridade.autorizadas.insert(chaveDoDia(numero, 87654321), numero);
        autoridade.chavesPorNumero[numero].insert(chaveDoDia(numero, 87654321));
        const QString linhas = conferir().value(QStringLiteral("numeração da série")).join(u'\n');
        EXPECT_TRUE(linhas.contains(numero == 1 ? QStringLiteral("número 1 autorizado na SEFAZ sob 2 chaves")
                                                : QStringLiteral("número 5 autorizado na SEFAZ e ausente do banco")))
            << linhas.toStdString();
        autoridade = antes;
    }
}

// The simulator's request log as it writes it: an authorisation, a rejection and a cancellation.
TEST(RegistrosAutoridadeDoDia, LeAutorizacoesECancelamentosDoLog)
{
    const QString k1 = chaveDoDia(1), k2 = chaveDoDia(2), k3 = chaveDoDia(3);
    QByteArray log;
    log += QStringLiteral("{\"seq\":1,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"100\"}]}\n").arg(k1).toUtf8();
    log += QStringLiteral("{\"seq\":2,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"539\"}]}\n").arg(k2).toUtf8();
    log += "{\"seq\":3,\"event\":\"connection\"}\n\n";
    log += QStringLiteral("{\"seq\":4,\"service\":\"NFeAutorizacao4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":100}]}\n").arg(k3).toUtf8();
    log += QStringLiteral("{\"seq\":5,\"service\":\"NFeRecepcaoEvento4\",\"results\":[{\"chNFe\":\"%1\",\"cStat\":\"135\",\"tpEvento\":\"110111\"}]}\n")
               .arg(k3)
               .toUtf8();
    const dia::RegistrosAutoridade r = dia::RegistrosAutoridade::doLog(log);
    EXPECT_EQ(r.autorizadas.size(), 2);
    EXPECT_EQ(r.autorizadas.value(k1), 1);
    EXPECT_EQ(r.autorizadas.value(k3), 3);
    EXPECT_FALSE(r.autorizadas.contains(k2));
    EXPECT_EQ(r.canceladas, QSet<QString> { k3 });
    EXPECT_EQ(r.chavesPorNumero.value(1), QSet<QString> { k1 });
}

} // namespace
} // namespace quorel::teste
