/*
 * Builds the database rows for one complete sale and gives a test the means to send it and look at
 * the outcome. SetUp adds to the rows of the base environment, f4() then transmits the document
 * and keeps the reply in ultimo, and nfe() and qtdAtual() read the database afresh at each call,
 * so they show the state before or after f4().
 */
#pragma once
// What the NF-e desk's tests against the tax-authority simulator share: on top of the simulator's
// environment, a company in SP issuing NF-e, a recipient in MG, a carrier, and NF-e 50 (open,
// one item of product 10, total 30.00) with f4() transmitting it.
#include "issuing/dmnfe.h"
#include "desks/nfe/transmissao_nfe.h"
#include "issuing/tests/apoio_sefaz_nfce.h"

namespace quorel::teste {

class AmbienteTransmissaoNFe : public AmbienteSefazNFCe {
protected:
    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the statements below would still run on an environment that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        dados.idUsuario = 1;
        sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0, TRANSPORTADOR_PADRAO = NULL");
        sql("UPDATE EMPRESA SET CNAE = '4711-3/02', ID_PLANO_VENDA = 3, ID_CAIXA_GERAL = 1, COD_FPG_DINHEIRO = 1 WHERE CODIGO = 1");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO) VALUES (5102, 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO) VALUES (5202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S') MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO) VALUES (6102, 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'S') MATCHING (CODIGO)");
        // The row is the origin and the column the destination: SP to MG is 12, within either
        // state 18.
        sql("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG, SP) VALUES ('MG', 18, 12) MATCHING (ORIGEM)");
        sql("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG, SP) VALUES ('SP', 12, 18) MATCHING (ORIGEM)");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ISENTO, IE, FONE1, CEP, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, UF, EMAIL1, EMPRESA) "
            "VALUES (3, 'SUPERMERCADO BH LTDA', '11.222.333/0001-81', '2', '', '(31) 3222-1111', '30130000', 'Av Afonso Pena', '1500', "
            "'Centro', 3106200, 'BELO HORIZONTE', 'MG', 'compras@supermercado.test', 1)");
        sql("INSERT INTO TRANSPORTADORA (CODIGO, NOME, CNPJ, IE, PESSOA, ENDERECO, CIDADE, UF, ATIVO, EMPRESA) "
            "VALUES (7, 'TRANSPORTES MINAS LTDA', '11222333000181', '0623079040081', 'JURÍDICA', 'Rua B, 10', 'CONTAGEM', 'MG', 'S', 1)");
        // With no WHERE, every product gets a stock of 100, the figure to compare qtdAtual() with.
        // Product 10 itself must already exist.
        sql("UPDATE PRODUTO SET QTD_ATUAL = 100, COD_ENQ_IPI = '999', ATIVO = 'S', EMPRESA = 1, MVA = 40");
        // 50 is the row's CODIGO, while the document's own number is 1. The totals must agree with
        // the single item below: 2 x 15 = 30.00, ICMS 18% = 5.40, PIS 1.65% = 0.495, kept as 0.50,
        // and COFINS 7.60% = 2.28.
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_CLIENTE, NOME, DATA_EMISSAO, DATA_SAIDA, MOVIMENTO, "
            "FINALIDADE, CFOP, CONSUMIDOR_FINAL, TIPO_FRETE, INDPAG, TPPAG, SUBTOTAL, TOTAL, BASEICMS, TOTALICMS, TOTALICMSPIS, "
            "TOTALICMSCOFINS, TRIB_FED, TRIB_EST, SITUACAO, QVOL, ESPECIE, PESOL, PESOB, DINHEIRO, DESCONTO, FRETE, SEGURO, OUTROS, "
            "TOTAL_IPI, BASE_ICMS_ST, VALOR_ICMS_ST, TOTAL_DESONERACAO) VALUES (50, 1, '1', '58203917', '55', 1, 3, 'SUPERMERCADO BH LTDA', "
            "CURRENT_DATE, CURRENT_DATE, 'S', '0', 5102, 'N', '5', 0, 0, 30.00, 30.00, 30.00, 5.40, 0.50, 2.28, 4.04, 5.40, '1', 1, "
            "'CAIXA', 2.000, 2.100, 30.00, 0, 0, 0, 0, 0, 0, 0, 0)");
        sql("INSERT INTO NFE_DETALHE (CODIGO, FKNFE, ITEM, ID_PRODUTO, COD_BARRA, NCM, CFOP, UNIDADE, QTD, PRECO, TOTAL, CST, CSOSN, "
            "ALIQ_ICMS, BASE_ICMS, VALOR_ICMS, CST_IPI, CST_PIS, CST_COFINS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, "
            "BASE_COFINS_ICMS, ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, GERA_ES, SITUACAO, TRIB_FED, TRIB_EST, DESCONTO, FRETE, SEGURO, OUTROS) "
            "VALUES (1, 50, 1, 10, 'SEM GTIN', '10063021', '5102', 'UN', 2, 15, 30.00, '000', '102', 18, 30.00, 5.40, '99', '01', '01', "
            "30.00, 1.65, 0.50, 30.00, 7.60, 2.28, 'S', '1', 4.04, 5.40, 0, 0, 0, 0)");
    }

    // The column name is put into the SQL text because a name cannot be bound as a parameter. A
    // NULL column reads as an empty string.
    QString nfe(const char* c) { return valor(QStringLiteral("SELECT %1 FROM NFE_MASTER WHERE CODIGO = 50").arg(QString::fromLatin1(c)).toUtf8().constData()).toString().trimmed(); }
    Currency qtdAtual() { return Currency::fromDouble(valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = 10").toDouble()); }
    // Each call works with a new TransmissaoNFe, so a second call in a test relies on the database
    // and not on the object's earlier state. The reply is copied out before that object is
    // destroyed.
    issuing::ResultadoTransmissaoNFe f4()
    {
        issuing::TransmissaoNFe t(dados, dialogos, modulo());
        const issuing::ResultadoTransmissaoNFe r = t.transmitir(50);
        ultimo = t.resposta();
        return r;
    }
    issuing::RespostaNFCe ultimo;
};

} // namespace quorel::teste
