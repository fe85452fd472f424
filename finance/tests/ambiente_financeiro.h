/*
 * Fills a test database with a small, fixed shop and offers short helpers to query it. SetUp runs
 * the base fixture first, then inserts rows whose codes refer to one another, and last points the
 * session fields at company 1 and user 7. Screen rights are not part of SetUp: a test or derived
 * fixture grants them with liberarTela. The read helpers turn a single value into a number or text
 * that is easy to compare.
 */
#pragma once
// A shop for the finance tests: one company, an operator with rights on the finance screens,
// customers, money accounts, a starter chart of accounts and payment methods.
#include "app/tests/ambiente.h"
#include "base/errors.h"
#include "base/currency.h"

#include <QSqlQuery>

namespace quorel::teste {

// Gives the operator the rights of a menu item's screen ("SSSN": view, insert, edit, delete).
inline void liberarTela(DadosConectados& a, int codigoTela, const char* menu, int usuario, const char* direitos = "SSSS")
{
    // The screen row is updated if its code exists, so granting the same screen to a second user
    // does not clash here. The rights row below is a plain insert.
    a.sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (?, ?, ?, 1, 2) MATCHING (CODIGO)",
          {codigoTela, QString::fromLatin1(menu), QString::fromLatin1(menu)});
    // Picks one right by position, so the string needs at least four characters. With "SSSN", c(3)
    // is "N" and EXCLUIR is refused while the other three are granted.
    const auto c = [&](int i) { return QString(QChar::fromLatin1(direitos[i])); };
    a.sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (?, ?, ?, ?, ?, ?)",
          {codigoTela, usuario, c(0), c(1), c(2), c(3)});
}

class AmbienteFinanceiro : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // The four numbers near the end are codes of rows inserted further down: chart entry 10
        // for customer accounts, money account 1, and chart entries 2 and 13 for sales and card
        // fees. Change them together.
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE, "
            "PESQUISA_POR_PARTE, ID_PLA_CONTA_FICHA_CLI, ID_CAIXA_GERAL, ID_PLANO_VENDA, ID_PLANO_TAXA_CARTAO, MENSAGEM_COBRANCA) "
            "VALUES (1, 'LOJA CENTRO LTDA', 'LOJA CENTRO', '11222333000181', 'RUA DAS FLORES', '120', 'CENTRO', 'CAMPINAS', "
            "'SP', '13010000', '1932320000', 'N', 10, 1, 2, 13, 'PREZADO CLIENTE, CONSTAM EM ABERTO:')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, ID_PLA_CONTA_FICHA_CLI) VALUES (2, 'OUTRA LOJA', 'OUTRA', 10)");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, CLI, ATIVO, EMPRESA, WHATSAPP, EMAIL1, ENDERECO, NUMERO, BAIRRO, "
            "MUNICIPIO, UF, CEP) VALUES (20, 'JOSE DA SILVA', 'ZE', '52998224725', 'S', 'S', 1, '19991234567', 'ze@exemplo.com.br', "
            "'RUA A', '10', 'JARDIM', 'CAMPINAS', 'SP', '13020000')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CLI, ATIVO, EMPRESA) VALUES (21, 'MARIA DE SOUZA', 'MARIA', 'S', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (1, 'CAIXA GERAL', 'X', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (2, 'BANCO DO BRASIL', 'B', 'S', 1)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 1)");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (2, 'VENDAS DE MERCADORIA', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (10, 'RECEBIMENTODE CONTAS', 'C')");
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (13, 'TAXA DE CARTÃO', 'D')");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, FKCONTADESTINO) VALUES (1, 'DINHEIRO', 'D', 'X', 'S', 1)");
        // Unlike payment method 1, this one names no destination account, so both cases are at
        // hand.
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (2, 'CHEQUE', 'Q', 'R', 'S')");
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.vUsuario = QStringLiteral("MARIA");
        dados.eSupervisor = true;
    }
    int contar(const char* t, const QVariantList& p = {}) { return valor(t, p).toInt(); }
    // Trimming removes the padding of fixed-width CHAR columns. NULL comes back as an empty
    // string, so the two cannot be told apart here.
    QString texto(const char* t, const QVariantList& p = {}) { return valor(t, p).toString().trimmed(); }
    // A money column read back as text with two decimals ("50.00").
    QString dinheiro(const char* t, const QVariantList& p = {})
    {
        const QVariant v = valor(t, p);
        // Without this test a NULL would convert to 0 and read as "0.00", hiding the difference
        // between no amount and a zero amount.
        if (v.isNull())
            return QStringLiteral("NULL");
        return Currency::fromDouble(v.toDouble()).toString(2);
    }
};

} // namespace quorel::teste
