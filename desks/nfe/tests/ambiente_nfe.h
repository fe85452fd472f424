#pragma once
// What the NF-e desk's database tests share: a company in São Paulo (regime normal), its
// settings row, the ICMS rates of SP and RJ, two recipients (a CPF in SP, a CNPJ in RJ) and
// three products with bar codes and IBPT rates.
#include "app/tests/ambiente.h"
#include "base/currency.h"

namespace quorel::teste {

class AmbienteNFe : public AmbienteDados {
public:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        sql("INSERT INTO EMPRESA (CODIGO, RAZAO, FANTASIA, UF, ID_CIDADE, CIDADE, CRT, NFE_SERIE, N_INICIAL_NFE, USAR_NUMERO_INICIAL, "
            "PUXA_CFOP_PRODUTO, PESQUISA_POR_PARTE, BAIXAR_ESTOQUE_NFE, RECOLHE_FCP, DIFAL_ORIGEM, DIFAL_DESTINO, USA_CREDITO_SIMPLES) "
            "VALUES (1, 'LOJA UM', 'LOJA UM', 'SP', 3550308, 'SAO PAULO', 3, 1, 1, 'N', 'N', 'S', 'S', 'N', 0, 100, 'N')");
        sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, FORMAEMISSAO, GERA_FI_ES) VALUES (1, 0, 'N') MATCHING (EMPRESA)");
        // The rates these tests work with, alone: a new database comes with every state's.
        sql("DELETE FROM TABELA_ICMS");
        sql("INSERT INTO TABELA_ICMS (ORIGEM, SP, RJ) VALUES ('SP', 18, 12)");
        sql("INSERT INTO TABELA_ICMS (ORIGEM, SP, RJ) VALUES ('RJ', 12, 20)");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, UF, ISENTO, REGIME_TRIBUTARIO, CLI, FORN, EMPRESA, ATIVO) "
            "VALUES (1, 'MARIA DA SILVA', '529.982.247-25', 'SP', '2', 'SIMPLES', 'S', 'N', 1, 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, UF, ISENTO, REGIME_TRIBUTARIO, CLI, FORN, EMPRESA, ATIVO) "
            "VALUES (2, 'COMERCIO RIO LTDA', '11.222.333/0001-81', 'RJ', '0', 'NORMAL', 'S', 'N', 1, 'S')");
        sql("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('84713012', '13.45', '15.00', '18.00', '')");
        produto(1, "CANETA AZUL", "7891000000011", "10.00");
        produto(2, "CADERNO", "7891000000028", "33.33");
        produto(3, "MOCHILA", "7891000000035", "33.34");
        dados.idEmpresa = 1;
        dados.idUsuario = 1;
    }

    void produto(int codigo, const char* descricao, const char* barra, const char* preco, const char* ncm = "84713012")
    {
        sql("INSERT INTO PRODUTO (CODIGO, EMPRESA, ATIVO, DESCRICAO, UNIDADE, PR_VENDA, QTD_ATUAL, CSTICMS, CST_EXTERNO, CSOSN, "
            "CSOSN_EXTERNO, ALIQ_ICM, ALIQ_ICMS_EXTERNO, ALIQ_IPI, CSTIPI, CSTS, ALIQ_PIS, ALIQ_COF, NCM, CODBARRA, CFOP, CFOP_EXTERNO, PESO_L, PESO_B) "
            "VALUES (?, 1, 'S', ?, 'UN', ?, 100, '000', '000', '102', '102', 18, 12, 0, '99', '01', 1.65, 7.6, ?, ?, '5102', 6102, 0.5, 0.6)",
            {codigo, QString::fromUtf8(descricao), QString::fromLatin1(preco), QString::fromLatin1(ncm), QString::fromLatin1(barra)});
    }

    Currency dinheiro(const char* texto, const QVariantList& p = {})
    {
        const QVariant v = valor(texto, p);
        return Currency::fromDouble(v.toDouble());
    }
    static Currency V(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
    qint64 contar(const char* texto, const QVariantList& p = {}) { return valor(texto, p).toLongLong(); }
};

} // namespace quorel::teste
