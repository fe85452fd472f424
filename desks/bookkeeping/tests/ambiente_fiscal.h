/*
 * Writes rows straight into the test database so that bookkeeping tests have something to read.
 * SetUp lays down the fixed records on top of the base fixture; a test then adds a document header
 * with compra, nfe or nfce and hangs lines on it with the matching item helper. The caller chooses
 * the document and line codes, which link a line to its header, and nothing here generates them or
 * checks for repeats. ICMS base and amount are worked out from the value and rate given, while the
 * other figures are stored as passed or as fixed constants.
 */
#pragma once
// The fixture of the bookkeeping screens: two companies (the first without state registration),
// a supplier without one and a customer with one, four products, the CFOPs used, and helpers
// that write purchases, NF-e and NFC-e with their items the way the document screens leave them.
#include "app/tests/ambiente.h"

#include <QDate>

namespace quorel::teste {

class AmbienteFiscal : public AmbienteDados {
protected:
    // The companies go in first, then the people and products that carry company 1 in EMPRESA. A
    // test that overrides this must call it before using the helpers, since they refer to company
    // 1, supplier 10, customer 11 and user 1 by number.
    void SetUp() override
    {
        // Runs before any insert, because sql() and dados come from the base fixture.
        AmbienteDados::SetUp();
        // IE here is two blanks, not NULL, whereas supplier 10 below has a real NULL, so both
        // forms of a missing registration are present.
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF, CIDADE, FONE, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, "
            "RESPONSAVEL_EMPRESA) VALUES (1, 'PADARIA PAO QUENTE LTDA', 'PAO QUENTE', '06.157.250/0001-16', '  ', 'SP', 'SAO PAULO', "
            "'(11) 3333-4444', 'RUA DAS FLORES', '120', 'FUNDOS', 'CENTRO', '01001000', 'ANA')");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, UF) VALUES (2, 'OUTRA LOJA LTDA', 'OUTRA', '11.222.333/0001-81', "
            "'110042490114', 'SC')");
        // The session belongs to company 1 and user 1. Company 2 is never the current one unless a
        // test switches to it, so documents written with empresa 2 belong to another company.
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, UF, EMPRESA) VALUES (10, 'MOINHO SUL', '12.345.678/0001-95', NULL, 'MG', 1)");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, UF, EMPRESA) VALUES (11, 'MERCADO BOM', '98.765.432/0001-98', '123.456.789', "
            "'SP', 1)");
        produtoFiscal(1, "FARINHA DE TRIGO 5KG", "11010010", "10.00", "S");
        produtoFiscal(2, "ACUCAR CRISTAL 1KG", "17019900", "3.50", "N");
        produtoFiscal(3, "CERVEJA LATA", "22030000", "2.20", "S");
        produtoFiscal(4, "OLEO DE SOJA", "15079011", "6.00", "N");
        // Each entry packs a four-digit code and a one-letter type: "1102,E" gives 1102 from
        // left(4) and "E" from right(1). A code of another length would break this split.
        for (const char* c : {"1102,E", "1403,E", "5102,S", "5405,S", "1202,E"}) {
            const QString s = QString::fromLatin1(c);
            // Matching on CODIGO overwrites a CFOP that already exists instead of failing on it or
            // duplicating it.
            sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, ATIVO) VALUES (?, 'CFOP', ?, 'S', 'S') MATCHING (CODIGO)",
                {s.left(4).toInt(), s.right(1)});
        }
    }

    // The logged-in user's rights on the screen of a menu item.
    void direitosFiscais(const char* tela, const char* editar)
    {
        // The screen row has the fixed code 900, so a second call renames it and replaces the
        // rights of the first. Only one screen at a time holds rights through this helper.
        sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, ?, ?, 1) MATCHING (CODIGO)",
            {QString::fromLatin1(tela), QString::fromLatin1(tela)});
        // Only EDITAR varies: viewing and inserting are always granted and deleting always
        // refused. User 1 is the one SetUp puts in dados.idUsuario.
        sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) "
            "VALUES (900, 1, 'S', 'S', ?, 'N') MATCHING (FKTELA, FKUSUARIO)",
            {QString::fromLatin1(editar)});
    }

    void produtoFiscal(int codigo, const char* descricao, const char* ncm, const char* custo, const char* monofasico)
    {
        // The product belongs to company 1 and is active, and its reference follows from the code,
        // so product 3 gets "REF3". The cost is bound as text, leaving the conversion to the
        // database.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, NCM, UNIDADE, PR_CUSTO, EMPRESA, ATIVO, TRIBUTACAO_MONOFASICA, REFERENCIA) "
            "VALUES (?, ?, ?, 'UN', ?, 1, 'S', ?, ?)",
            {codigo, QString::fromUtf8(descricao), QString::fromLatin1(ncm), QString::fromLatin1(custo), QString::fromLatin1(monofasico),
             QStringLiteral("REF%1").arg(codigo)});
    }

    // A finished purchase (model 55 unless told).
    void compra(int id, int empresa, const QDate& entrada, const char* serie, const char* nota, const char* totalSt = "0",
                const char* fiscal = "S", const char* status = "F")
    {
        // The supplier is always 10, and the entry date also serves as the issue date, so the two
        // cannot differ through this helper.
        sql("INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, DTENTRADA, DTEMISSAO, MODELO, SERIE, NR_NOTA, STATUS, EHFISCAL, TOTAL_ST) "
            "VALUES (?, ?, 10, ?, ?, '55', ?, ?, ?, ?, ?)",
            {id, empresa, entrada, entrada, QString::fromLatin1(serie), QString::fromLatin1(nota), QString::fromLatin1(status),
             QString::fromLatin1(fiscal), QString::fromLatin1(totalSt)});
    }
    // Defaults describe a complete line, so a test sets only the fields it cares about. The text
    // fields are plain pointers that own nothing; what they point to must live until itemCompra
    // has run.
    struct ItemCompra {
        int produto = 1;
        const char* cfop = "1102";
        const char* aliq = "18";
        const char* qtd = "1";
        const char* valor = "10";
        const char* cst = "000";
        const char* csosn = "";
        const char* baseSt = "0";
        const char* st = "0";
        const char* aliqSt = "0";
        // nullptr stores NULL in BLOQUEADO, which is distinct from passing any text.
        const char* bloqueado = nullptr;
        // What else the document charges on the line, and its discount.
        const char* ipi = "0";
        const char* frete = "0";
        const char* seguro = "0";
        const char* despesa = "0";
        const char* desconto = "0";
    };
    // The line as the purchase screens store it: the operation's value (VL_OPERACAO) is left
    // empty, its parts are kept.
    void itemCompra(int id, int compraId, int item, const ItemCompra& i)
    {
        // The numbers are needed to compute the tax: the defaults, 10 at 18 percent, give a base
        // of 10 and ICMS of 1.80. A zero rate gives base 0 and ICMS 0. Text that is not a number
        // becomes 0 without an error.
        const double valor = QString::fromLatin1(i.valor).toDouble();
        const double aliq = QString::fromLatin1(i.aliq).toDouble();
        // The quantity fills both QTD and E_MEDIO. VL_ITEM takes valor as it stands, neither
        // multiplied by the quantity nor reduced by the discount, and the ICMS base ignores
        // discount, freight and the other charges too.
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, ITEM, FK_PRODUTO, CFOP, ALIQ_ICMS, QTD, E_MEDIO, VL_ITEM, DESCONTO, "
            "BASE_ICMS, VL_ICMS, CST_ICM, CSOSN, BASE_ST, VL_ST, ALIQ_ST, VL_IPI, FRETE1, SEGURO, DESPESA, BLOQUEADO, QTD_DEVOLVIDA) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
            {id, compraId, item, i.produto, QString::fromLatin1(i.cfop), QString::fromLatin1(i.aliq), QString::fromLatin1(i.qtd),
             QString::fromLatin1(i.qtd), valor, QString::fromLatin1(i.desconto), aliq > 0 ? valor : 0.0, valor * aliq / 100,
             QString::fromLatin1(i.cst), QString::fromLatin1(i.csosn), QString::fromLatin1(i.baseSt), QString::fromLatin1(i.st),
             QString::fromLatin1(i.aliqSt), QString::fromLatin1(i.ipi), QString::fromLatin1(i.frete), QString::fromLatin1(i.seguro),
             QString::fromLatin1(i.despesa), i.bloqueado ? QVariant(QString::fromLatin1(i.bloqueado)) : QVariant()});
    }

    void nfe(int codigo, int empresa, int numero, const char* serie, const QDate& emissao, const char* movimento = "S",
             const char* situacao = "2", const char* icmsSt = "0", const char* finalidade = "1")
    {
        // The customer is always 11. The key is "3524" plus the code padded with zeros to 40
        // digits, 44 characters in all, so different codes give different keys.
        sql("INSERT INTO NFE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, DATA_EMISSAO, SITUACAO, MOVIMENTO, ID_CLIENTE, "
            "VALOR_ICMS_ST, FINALIDADE, CHAVE) VALUES (?, ?, ?, ?, '55', ?, ?, ?, 11, ?, ?, ?)",
            {codigo, empresa, numero, QString::fromLatin1(serie), emissao, QString::fromLatin1(situacao), QString::fromLatin1(movimento),
             QString::fromLatin1(icmsSt), QString::fromLatin1(finalidade), QStringLiteral("3524%1").arg(codigo, 40, 10, QLatin1Char('0'))});
    }
    // Call nfe() first: the row is inserted through a SELECT on the header, so with no such header
    // nothing is written and no line appears. The situation is copied at that moment, and a later
    // change to the header does not reach the item.
    void itemNfeFiscal(int codigo, int nfeCodigo, int item, int produto, const char* cfop, const char* qtd, const char* total,
                       const char* aliq = "18", const char* cst = "000", const char* csosn = "")
    {
        const double t = QString::fromLatin1(total).toDouble();
        const double a = QString::fromLatin1(aliq).toDouble();
        // The item's situation is its NF-e's: the authorisation marks the items it moved '2'.
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, CFOP, QTD, PRECO, TOTAL, DESCONTO, OUTROS, FRETE, SEGURO, "
            "ALIQ_ICMS, BASE_ICMS, VALOR_ICMS, CST, CSOSN, BASE_ICMS_ST, VALOR_ICMS_ST, ALIQ_ICMS_ST, VALOR_IPI, SITUACAO) "
            "SELECT ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?, ?, 0, 0, 0, 0, SITUACAO FROM NFE_MASTER WHERE CODIGO = ?",
            {codigo, nfeCodigo, item, produto, QString::fromLatin1(cfop), QString::fromLatin1(qtd), t, t, a,
             a > 0 ? t : 0.0, t * a / 100, QString::fromLatin1(cst), QString::fromLatin1(csosn), nfeCodigo});
    }

    // Adding 5000 to the code keeps the key apart from that of an NF-e with the same code: code 1
    // ends in 5001 here and in 0001 there. They would meet only if an NF-e used a code 5000
    // higher.
    void nfce(int codigo, int empresa, int numero, const QDate& emissao, const char* situacao = "T")
    {
        sql("INSERT INTO NFCE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, DATA_EMISSAO, SITUACAO, CHAVE) "
            "VALUES (?, ?, ?, '1', '65', ?, ?, ?)",
            {codigo, empresa, numero, emissao, QString::fromLatin1(situacao), QStringLiteral("3524%1").arg(codigo + 5000, 40, 10, QLatin1Char('0'))});
    }
    // Every line is stored as ITEM 1 with CFOP 5102, so lines of the same sale differ by codigo
    // and not by item number. The ICMS follows the same rule as in the other item helpers: a value
    // of 50 at 18 percent gives 9.00, and a zero rate leaves the base at 0.
    void itemNfce(int codigo, int venda, int produto, const char* qtd, const char* valor, const char* aliq = "18", const char* cst = "000",
                  const char* csosn = "")
    {
        const double v = QString::fromLatin1(valor).toDouble();
        const double a = QString::fromLatin1(aliq).toDouble();
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, ALIQ_ICMS, "
            "BASE_ICMS, VALOR_ICMS, CST, CSOSN, CFOP) VALUES (?, ?, 1, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, '5102')",
            {codigo, venda, produto, QString::fromLatin1(qtd), v, v, a, a > 0 ? v : 0.0, v * a / 100, QString::fromLatin1(cst),
             QString::fromLatin1(csosn)});
    }
};

} // namespace quorel::teste
