/*
 * Seeds the database with a small set of rows under fixed codes, then makes user 1 of company 1
 * the logged-in one through dados. Tests and derived fixtures name rows by those codes, so
 * changing one here breaks expectations elsewhere. A derived SetUp calls this one first and adds
 * its own rows. direitos has to run before the code under test loads its rights.
 */
#pragma once
// What the sales tests share: two companies (the current one with a default salesperson), a few
// products (one with a variant), customers and salespeople, and the user's rights on a screen.
#include "app/tests/ambiente.h"

#include <QDate>

namespace quorel::teste {

class AmbienteVendas : public AmbienteDados {
public:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE, PESQUISA_POR_PARTE) "
            "VALUES (1, 'MERCEARIA BOA VISTA LTDA', 'MERCEARIA BOA VISTA', 'RUA DAS FLORES', '120', 'CENTRO', 'CAMPINAS', 'SP', "
            "'1932321000', 'N')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, PESQUISA_POR_PARTE) VALUES (2, 'OUTRA LOJA', 'OUTRA', 'SC', 'N')");
        // Salesperson 3 belongs to company 2, so a list that forgets the company filter shows one
        // row too many.
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA, CMP) VALUES (1, 'ANA PAULA', 1, 'S', 2, 3)");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA, CMP) VALUES (2, 'BRUNO', 1, 'S', 0, 0)");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME, EMPRESA, ATIVO, CMA, CMP) VALUES (3, 'CARLOS DA OUTRA', 2, 'S', 0, 0)");
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, VENDEDOR_PADRAO) VALUES (1, 2) MATCHING (EMPRESA)");
        produto(1, "ARROZ AGULHINHA 5KG", "7891000000011", "10.00");
        produto(2, "FEIJAO CARIOCA 1KG", "7891000000028", "10.00");
        produto(3, "CAMISETA BASICA ALGODAO PENTEADO", "7891000000035", "13.00");
        // The variant costs 15.50 against 13.00 for its product, so a test can tell which price
        // was used.
        sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, PRECO) VALUES (31, 3, 'AZUL', 15.5)");
        // All three names contain JOSE, but 22 has CLI 'N': a search by name alone would also
        // bring a person who is not a customer.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CEP, FONE1, CELULAR1, EMAIL1, CLI) "
            "VALUES (20, 'JOSE DA SILVA', '123.456.789-09', 'RUA B', '7', 'VILA NOVA', 'CAMPINAS', 'SP', '13000000', "
            "'(19)3333-0000', '(19)98888-7777', 'Jose@Exemplo.TEST', 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI) VALUES (21, 'MARIA JOSE SOUZA', '987.654.321-00', 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, CLI) VALUES (22, 'JOSEFINA FORNECEDORA', '11.111.111/0001-11', 'N')");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
    }

    void produto(int codigo, const char* descricao, const char* barras, const char* preco)
    {
        // The price travels as text, so no binary floating point value comes between "10.00" and
        // the column.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, UNIDADE, EMPRESA, ATIVO) VALUES (?, ?, ?, ?, 'UN', 1, 'S')",
            {codigo, QString::fromUtf8(descricao), QString::fromLatin1(barras), QString::fromLatin1(preco)});
    }

    // The logged-in user's rights on the screen of a menu item.
    void direitos(const char* tela, const char* incluir, const char* editar)
    {
        // Row 900 is reused: a second call replaces the screen instead of adding one, so only the
        // last screen named has these rights.
        sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, ?, ?, 1) MATCHING (CODIGO)",
            {QString::fromLatin1(tela), QString::fromLatin1(tela)});
        sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
            "VALUES (900, 1, 'S', ?, ?, 'N') MATCHING (FKTELA, FKUSUARIO)",
            {QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    }
};

} // namespace quorel::teste
