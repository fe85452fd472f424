/*
 * Fills a test database with one company month and runs the SPED generation screens over it. SetUp
 * writes the company, people, products, documents, inventory and February's run, mostly through
 * the insert helpers further down; a test then hands a screen to gerar and can check the tables
 * with contar. The helpers write through the base fixture's sql call and keep no state of their
 * own, so the database is all they share. Rows name each other by literal key, which is why
 * products and people go in before documents, and headers before lines.
 */
#pragma once
// The company month of the SPED generation tests (March 2023, company 1 of Curitiba, real profit:
// the non-cumulative regime of PIS/COFINS): the rows the purchase, NF-e and NFC-e screens write
// for three purchases (one with substitution and a difference spread over its items, one of model
// 01 whose total exceeds its components, one cancelled), an authorized NF-e of series 920 with
// three items, a cancelled and a voided one, an own NF-e of entry (a returned sale), two NFC-e
// (one cancelled), the inventory, the accountant, the SPED settings and February's run, which
// left no balance; and a second company whose purchase must never show.
#include "app/tests/ambiente.h"
#include "desks/bookkeeping/dados_sped.h"
#include "desks/bookkeeping/sped_geracao.h"

#include <cmath>
#include <string_view>

namespace quorel::teste {

// Apart from PIS and COFINS on NF-e and NFC-e lines, the helpers compute no amounts: a header is
// written as given, whatever its lines say. Whoever changes a line has to adjust the header by
// hand.
class MesSped : public AmbienteDados {
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        // This id, the EMPRESA row below and the 1 that produto, nfe and nfce write themselves
        // have to name the same company.
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
        // CNPJ, IE and phone are stored with their punctuation, while the accountant's CPF further
        // down is bare digits, so the month holds both forms.
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, IE, IM, UF, ID_CIDADE, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
            "FONE, FAX, EMAIL, CRT) VALUES (1, 'MERCADO TESTE LTDA', 'MERCADO TESTE', '11.222.333/0001-81', '10154951-85', '', 'PR', "
            "4106902, '80010000', 'RUA XV', '100', '', 'CENTRO', '(41) 3333-4444', '', 'loja@x.com', 3)");
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, CNPJ, UF, ID_CIDADE, CRT) VALUES (2, 'OUTRA LOJA LTDA', 'OUTRA', "
            "'76.676.436/0001-67', 'SC', 4205407, 3)");
        sql("INSERT INTO CONTADOR (CODIGO, NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, FONE, FAX, EMAIL, COD_MUN) "
            "VALUES (1, 'MARIA CONTADORA', '12345678909', 'PR-012345', '', '80010000', 'RUA A', '1', '', 'CENTRO', '(41)32221111', '', "
            "'c@x.com', 4106902)");
        // IND_EXP is null and IND_REG_CUM an empty text, so code reading the settings meets both.
        sql("INSERT INTO SPED_CONFIG (FK_EMPRESA, IND_PERFIL, IND_ATIV, IND_EXP, IND_CCRF, IND_COMB, IND_USINA, IND_VA, IND_EE, IND_CART, "
            "IND_FORM, IND_AER, COD_INC_TRIB, IND_APRO_CRED, COD_TIPO_CONT, IND_REG_CUM, DIA_VENC_ICMS, COD_REC_ICMS, DIA_VENC_ICMS_ST, "
            "COD_REC_ICMS_ST) VALUES (1, 'A', 'C', NULL, 'S', 'N', 'N', 'N', 'N', 'N', 'N', 'N', '1', '1', '1', '', 12, '1015', 9, '1031')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('UN', 'UNIDADE')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
        sql("INSERT INTO UNIDADE (CODIGO, DESCRICAO) VALUES ('CX', 'CAIXA')");
        // The supplier that compra writes into each purchase. It has the same CNPJ as company 2,
        // an accent in the name and a trailing blank in the street.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, CODMUN) VALUES (25, 'DISTRIBUIDORA ÁGUA LTDA', "
            "'76.676.436/0001-67', '90.123.456-78', 'RUA B ', '2', 'CENTRO', 4106902)");
        // The customer has a CPF in the CNPJ column, no IE, a null street and city 0, unlike the
        // fully addressed supplier.
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ENDERECO, NUMERO, BAIRRO, CODMUN) VALUES (30, 'JOSÉ CLIENTE', '123.456.789-09', "
            "NULL, 'S/N', 'BATEL', 0)");
        // Each product has its own unit, which the NF-e and NFC-e lines repeat. Product 4 is
        // inserted without this helper because the helper fixes EMPRESA at 1.
        produto(1, "CAFÉ TORRADO 500G", "UN", "09012100", "7891234567895");
        produto(2, "AÇÚCAR 1KG", "KG", "17019900", "7890000000017");
        produto(3, "REFRIGERANTE 2L", "CX", "22021000", "7890000000024");

        // Purchases (COMPRA, as the purchase screen closes them).
        compra(1, 1, "000123", "55", "F", "1000", "900", "50", "500", "900", "162");
        // The two lines add up to the header: goods 600 + 300 = 900, ICMS 108 + 54 = 162,
        // substitution 30 + 20 = 50 on bases of 300 + 200 = 500. Goods plus substitution make 950
        // against a total of 1000; the 50 left over is the difference to spread.
        itemCompra(1, 1, 1, "10", "600", "010", "1403", "600", "18", "108", "300", "30", "01", "600", "1.65", "9.90", "7.6", "45.60");
        // No PIS or COFINS here, while the line above has 9.90 and 45.60 on its 600, so one
        // purchase mixes both cases.
        itemCompra(2, 1, 2, "20", "300", "010", "1403", "300", "18", "54", "200", "20", "49", "0", "0", "0", "0", "0");
        // The helper writes 0 for freight, insurance, expenses and IPI, so nothing in the row
        // accounts for the 1 between goods of 100 and the total of 101.
        compra(2, 1, "55", "01", "F", "101", "100", "0", "0", "0", "0");
        itemCompra(3, 2, 1, "1", "100", "000", "1102", "0", "0", "0", "0", "0", "70", "0", "0", "0", "0", "0");
        // Company, supplier and dates are those of purchase 1, so the status is what must keep its
        // 50 out; it has no lines.
        compra(3, 1, "124", "55", "C", "50", "50", "0", "0", "0", "0");
        compra(4, 2, "900", "55", "F", "70", "70", "0", "0", "0", "0");
        // Product 3 belongs to company 1, so only the EMPRESA of the purchase header shows that
        // this line is company 2's.
        itemCompra(4, 4, 3, "1", "70", "000", "1102", "0", "0", "0", "0", "0", "01", "0", "0", "0", "0", "0");

        // NF-e (NFE_MASTER/NFE_DETALHE as the NF-e screen records them).
        nfe(1, 123, "920", "2", "25", 5102, "240", "240", "37.80", "3.96", "18.24");
        // Goods of 100 + 50 + 90 make the header's 240, and ICMS of 18 + 9 + 10.80 its 37.80. PIS
        // differs by a cent: the header has 1.65 percent of 240, 3.96, while the lines, rounded
        // one by one, give 1.65 + 0.83 + 1.49 = 3.97.
        itemNfe(1, 1, 1, "UN", "2", "100", "000", "5102", "18", "18");
        itemNfe(2, 1, 2, "KG", "1", "50", "000", "5102", "18", "9");
        // Product 1 again, with the CST and CFOP of the first line but at 12 percent instead of
        // 18, so grouping by CST and CFOP alone would merge two rates.
        itemNfe(3, 1, 1, "UN", "1", "90", "000", "5102", "12", "10.80");
        // An update, because nfe writes a discount of 0.
        sql("UPDATE NFE_MASTER SET DESCONTO = 10 WHERE CODIGO = 1"); // SUBTOTAL holds the goods net of it
        // The cancelled document keeps its value of 10 and its line, so a sum that ignores
        // SITUACAO would come out too high.
        nfe(2, 124, "1", "3", "30", 5102, "10", "10", "0", "0", "0");
        itemNfe(4, 2, 1, "UN", "1", "10", "000", "5102", "0", "0");
        // A voided number has no customer, no amounts and no lines.
        nfe(3, 125, "1", "5", "NULL", 5102, "0", "0", "0", "0", "0");
        // An entry kept in the same tables as the sales; its CFOP, 1202, sets it apart. On 45 the
        // ICMS is 8.10, PIS 0.7425 rounded to 0.74 and COFINS 3.42.
        nfe(4, 126, "1", "2", "30", 1202, "45", "45", "8.10", "0.74", "3.42");
        itemNfe(5, 4, 2, "KG", "1", "45", "000", "1202", "18", "8.10");

        // NFC-e (NFCE_MASTER/NFCE_DETALHE as the sale's coupon leaves them).
        nfce(1, 501, "T", "30", "3.60", "20");
        // The only line of this coupon with ICMS: 18 percent of 20 is the header's 3.60. The next
        // line adds 10 to the total but nothing to the base, hence 30 against 20.
        itemNfce(1, 1, 3, "CX", "2", "20", "000", "5102", "18", "3.60", "01");
        itemNfce(2, 1, 1, "UN", "1", "10", "060", "5405", "0", "0", "99");
        nfce(2, 502, "C", "10", "0", "0");
        itemNfce(3, 2, 1, "UN", "1", "10", "060", "5405", "0", "0", "01");

        // The two unit costs of company 1 lie on either side of a half cent: 2.3451 rounds to 2.35
        // and 2.3449 to 2.34. Rounding before multiplying would give 23.50 here instead of 23.451.
        sql("INSERT INTO INVENTARIO (FK_PRODUTO, DESCRICAO, PR_CUSTO, QTD, TOTAL) VALUES (1, 'CAFÉ TORRADO 500G', 2.3451, 10, 23.451)");
        // The second company's product and its inventory line, which no run of company 1 takes.
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE, EMPRESA) VALUES (4, 'PRODUTO DA OUTRA', 'UN', 2)");
        sql("INSERT INTO INVENTARIO (FK_PRODUTO, DESCRICAO, PR_CUSTO, QTD, TOTAL) VALUES (4, 'PRODUTO DA OUTRA', 1, 1, 1)");
        sql("INSERT INTO INVENTARIO (FK_PRODUTO, DESCRICAO, PR_CUSTO, QTD, TOTAL) VALUES (2, 'AÇÚCAR 1KG', 2.3449, 2, 4.6898)");

        // February was generated here and left nothing to carry: March starts from zero balances.
        sql("INSERT INTO SPED (CODIGO, FK_EMPRESA, DATA_INI, DATA_FIM, REMESSA, SEMMOVIMENTO) VALUES (90, 1, '2023-02-01', '2023-02-28', 'O', 'F')");
        // One balance row per tax, keyed to run 90 and dated by the first day of its period. No
        // amount is given.
        for (const char* t : {"ICMS", "PIS", "COFINS"})
            sql("INSERT INTO SPED_SALDOS (FK_SPED, TRIBUTO, PERIODO) VALUES (90, ?, '2023-02-01')", {QString::fromLatin1(t)});
    }

    // Descriptions carry accents, hence fromUtf8. The document helpers use fromLatin1 and must be
    // given plain ASCII, or each byte of an accented letter would become a character of its own.
    void produto(int codigo, const char* descricao, const char* unidade, const char* ncm, const char* barra)
    {
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, UNIDADE, NCM, CODBARRA, TIPO, EMPRESA) VALUES (?, ?, ?, ?, ?, "
            "'00-MERCADORIA PARA REVENDA', 1)",
            {codigo, QString::fromUtf8(descricao), QString::fromUtf8(unidade), QString::fromUtf8(ncm), QString::fromUtf8(barra)});
    }
    // Mind the argument order: substitution comes as value then base, ICMS as base then value. All
    // are plain text, so the compiler won't notice a swap. Supplier and dates are fixed, which
    // puts each purchase in March.
    void compra(int id, int empresa, const char* nota, const char* modelo, const char* status, const char* total, const char* subtotal,
                const char* st, const char* baseSt, const char* baseIcm, const char* icm)
    {
        sql("INSERT INTO COMPRA (ID, EMPRESA, FORNECEDOR, NOME, STATUS, MODELO, SERIE, NR_NOTA, CHAVE, DTEMISSAO, DTENTRADA, TOTAL, SUBTOTAL, "
            "TOTAL_ST, BASE_ST, BASE_ICM, TOTAL_ICM, DESCONTO, DESPESAS, FRETE, SEGURO, TOTAL_IPI, TOTAL_PIS, TOTAL_COF) "
            "VALUES (?, ?, 25, 'DISTRIBUIDORA ÁGUA LTDA', ?, ?, '1', ?, ?, '2023-03-02', '2023-03-03', ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)",
            {id, empresa, QString::fromLatin1(status), QString::fromLatin1(modelo), QString::fromLatin1(nota),
             QStringLiteral("4123037667643600016755001000000%1100000001").arg(id, 3, 10, QChar(u'0')), QString::fromLatin1(total),
             QString::fromLatin1(subtotal), QString::fromLatin1(st), QString::fromLatin1(baseSt), QString::fromLatin1(baseIcm),
             QString::fromLatin1(icm)});
    }
    // The id also serves as ITEM, so numbering runs on across purchases: the single line of
    // purchase 2 is item 3. PIS and COFINS share one code and one base.
    void itemCompra(int id, int compra, int produto, const char* qtd, const char* valor, const char* cst, const char* cfop, const char* base,
                    const char* aliq, const char* icms, const char* baseSt, const char* st, const char* cstPis, const char* basePis,
                    const char* aliqPis, const char* pis, const char* aliqCof, const char* cof)
    {
        // ALIQ_ST is fixed at 10, which fits the lines with substitution: 30 on 300 and 20 on 200.
        // Another rate needs a new parameter.
        sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, FK_PRODUTO, ITEM, QTD, VL_ITEM, DESCONTO, CST_ICM, CFOP, BASE_ICMS, ALIQ_ICMS, VL_ICMS, "
            "BASE_ST, ALIQ_ST, VL_ST, CST_IPI, BASE_IPI, ALIQ_IPI, VL_IPI, CST_PIS, BASE_PIS, ALIQ_PIS, VL_PIS, CST_COF, BASE_COF, ALIQ_COF, "
            "VL_COF, SEGURO, DESPESA, FRETE1, QTD_DEVOLVIDA) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 10, ?, '', 0, 0, 0, ?, ?, ?, ?, ?, "
            "?, ?, ?, 0, 0, 0, 0)",
            {id, compra, produto, id, QString::fromLatin1(qtd), QString::fromLatin1(valor), QString::fromLatin1(cst), QString::fromLatin1(cfop),
             QString::fromLatin1(base), QString::fromLatin1(aliq), QString::fromLatin1(icms), QString::fromLatin1(baseSt),
             QString::fromLatin1(st), QString::fromLatin1(cstPis), QString::fromLatin1(basePis), QString::fromLatin1(aliqPis),
             QString::fromLatin1(pis), QString::fromLatin1(cstPis), QString::fromLatin1(basePis), QString::fromLatin1(aliqCof),
             QString::fromLatin1(cof)});
    }
    void nfe(int codigo, int numero, const char* serie, const char* situacao, const char* cliente, int cfop, const char* total,
             const char* base, const char* icms, const char* pis, const char* cofins)
    {
        // The customer is spliced into the statement instead of bound, so that the text NULL
        // becomes an SQL null. The total is bound twice, as TOTAL and SUBTOTAL.
        sql(QStringLiteral("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, ID_CLIENTE, FKEMPRESA, ID_EMITENTE, CFOP, CHAVE, "
                           "DATA_EMISSAO, DATA_SAIDA, TOTAL, SUBTOTAL, DESCONTO, SEGURO, DESPESAS, FRETE, BASEICMS, TOTALICMS, BASE_ST, "
                           "TOTAL_ST, TOTAL_IPI, TOTALICMSPIS, TOTALICMSCOFINS) VALUES (?, ?, ?, '55', ?, %1, 1, 1, ?, ?, '2023-03-10', "
                           "'2023-03-10', ?, ?, 0, 0, 0, 0, ?, ?, 0, 0, 0, ?, ?)")
                .arg(QString::fromLatin1(cliente))
                .toUtf8()
                .constData(),
            {codigo, numero, QString::fromLatin1(serie), QString::fromLatin1(situacao), cfop,
             QStringLiteral("412303112223330001815592000000%1100000000").arg(numero, 4, 10, QChar(u'0')), QString::fromLatin1(total),
             QString::fromLatin1(total), QString::fromLatin1(base), QString::fromLatin1(icms), QString::fromLatin1(pis),
             QString::fromLatin1(cofins)});
    }
    // The line total is also the base of ICMS, PIS and COFINS, even at an ICMS rate of 0, where
    // itemNfce writes a base of 0.
    void itemNfe(int codigo, int nfe, int produto, const char* unidade, const char* qtd, const char* total, const char* cst, const char* cfop,
                 const char* aliq, const char* icms)
    {
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ID_PRODUTO, ITEM, UNIDADE, QTD, PRECO, TOTAL, DESCONTO, CST, CFOP, BASE_ICMS, ALIQ_ICMS, "
            "VALOR_ICMS, BASE_ICMS_ST, ALIQ_ICMS_ST, VALOR_ICMS_ST, CST_IPI, BASE_IPI, ALIQ_IPI, VALOR_IPI, CST_PIS, BASE_PIS_ICMS, "
            "ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, SEGURO, DESPESAS, FRETE, "
            "OUTROS) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?, ?, ?, 0, 0, 0, '99', 0, 0, 0, '01', ?, 1.65, ?, '01', ?, 7.6, ?, 0, 0, 0, 0)",
            {codigo, nfe, produto, codigo, QString::fromLatin1(unidade), QString::fromLatin1(qtd), QString::fromLatin1(total),
             QString::fromLatin1(cst), QString::fromLatin1(cfop), QString::fromLatin1(total), QString::fromLatin1(aliq),
             QString::fromLatin1(icms), QString::fromLatin1(total), pisDe(total, "0.0165"), QString::fromLatin1(total),
             pisDe(total, "0.076")});
    }
    // A coupon; its ICMS base is that of its taxed lines (`base`).
    void nfce(int codigo, int numero, const char* situacao, const char* total, const char* icms, const char* base)
    {
        // PIS and COFINS totals stay 0 in the header even when a line has them: the first line of
        // coupon 1 carries 0.33 and 1.52.
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, SITUACAO, FKEMPRESA, ID_EMITENTE, CHAVE, DATA_EMISSAO, TOTAL, "
            "SUBTOTAL, DESCONTO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS) VALUES (?, ?, '1', '65', ?, 1, 1, ?, '2023-03-15', ?, ?, "
            "0, ?, ?, 0, 0)",
            {codigo, numero, QString::fromLatin1(situacao), QStringLiteral("41230311222333000181650010000%1101234567").arg(numero, 5, 10, QChar(u'0')),
             QString::fromLatin1(total), QString::fromLatin1(total), QString::fromLatin1(base), QString::fromLatin1(icms)});
    }
    // A coupon line as the sale leaves it: a taxed PIS/COFINS code (01) carries the non-cumulative
    // rates on the line's value.
    void itemNfce(int codigo, int nfce, int produto, const char* unidade, const char* qtd, const char* valor, const char* cst,
                  const char* cfop, const char* aliq, const char* icms, const char* cstPis)
    {
        // Through string_view the characters are compared; == on two char pointers would compare
        // addresses. The rate test below works the same way, so only the exact text 0 gives a base
        // of 0, not 0.00.
        const bool tributado = std::string_view(cstPis) == "01";
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ID_PRODUTO, ITEM, UNIDADE, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS, CST, CFOP, "
            "BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, CST_PIS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, CST_COFINS, BASE_COFINS_ICMS, "
            "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {codigo, nfce, produto, codigo, QString::fromLatin1(unidade), QString::fromLatin1(qtd), QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(cst), QString::fromLatin1(cfop),
             QString::fromLatin1(std::string_view(aliq) == "0" ? "0" : valor), QString::fromLatin1(aliq), QString::fromLatin1(icms),
             QString::fromLatin1(cstPis), tributado ? QString::fromLatin1(valor) : QStringLiteral("0"), tributado ? QStringLiteral("1.65") : QStringLiteral("0"),
             tributado ? pisDe(valor, "0.0165") : QStringLiteral("0"), QString::fromLatin1(cstPis),
             tributado ? QString::fromLatin1(valor) : QStringLiteral("0"), tributado ? QStringLiteral("7.6") : QStringLiteral("0"),
             tributado ? pisDe(valor, "0.076") : QStringLiteral("0")});
    }
    // PIS and COFINS of an NF-e line as the screen rounds them (half away from zero).
    static QString pisDe(const char* total, const char* taxa)
    {
        // Rounds in whole cents: 50 at 0.0165 is 82.5 cents, which std::round takes up to 83,
        // giving 0.83. Negative halves would move down, away from zero.
        return QString::number(std::round(QString::fromLatin1(total).toDouble() * QString::fromLatin1(taxa).toDouble() * 100) / 100, 'f', 2);
    }

    // A run of one of the screens over March 2023, answered by `confirmacoes`.
    GeracaoSped::Resultado gerar(GeracaoSped& g, QDate ini = QDate(2023, 3, 1), QDate fim = QDate(2023, 3, 31))
    {
        // Dates a test put in campos beforehand are overwritten, so another period has to come as
        // arguments; the other fields are left as the test set them.
        g.campos.dtIni = ini;
        g.campos.dtFim = fim;
        return g.executar();
    }
    // A table name can't be a bound parameter, so it is spliced in. The count covers all companies
    // and runs: SetUp alone puts one row in SPED and three in SPED_SALDOS.
    int contar(const char* tabela) { return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela)).toUtf8().constData()).toInt(); }
};

} // namespace quorel::teste
