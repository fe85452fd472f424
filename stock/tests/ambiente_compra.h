#pragma once
// What the purchase tests share: the stock environment plus suppliers of the company's state and
// of another, products with bar codes and costs, a product with three variants, the company's
// cash account and purchase account, access keys of a supplier, and a purchase written the way
// the supplier XML import writes one.
#include "app/data/estoque.h"
#include "testsupport/fontes.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/notasfiscais.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/grade_compra.h"
#include "stock/purchases/parcelas_compra.h"
#include "stock/tests/ambiente_estoque.h"

#include <QFile>

namespace quorel::teste {

class AmbienteCompra : public AmbienteEstoque {
public:
    // The suppliers: 10 of São Paulo (the company's state), 11 of Santa Catarina.
    static constexpr const char* CnpjSP = "34128745000152";
    static constexpr const char* CnpjSC = "75277525000178";

    // The user may open the product and people registers (their menu items' view rights).
    void podeAbrirCadastros()
    {
        for (const auto& [codigo, tela] : {std::pair {901, "MNProdutos"}, {902, "MnPessoas"}}) {
            sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (?, ?, ?, 1) MATCHING (CODIGO)",
                {codigo, QString::fromLatin1(tela), QString::fromLatin1(tela)});
            sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (?, 1, 'S', 'S', 'S', 'S') "
                "MATCHING (FKTELA, FKUSUARIO)",
                {codigo});
        }
    }

    void SetUp() override
    {
        AmbienteEstoque::SetUp();
        sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = 1, ID_PLANO_COMPRA = 7 WHERE CODIGO = 1");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, FORN, CLI, UF, CNPJ, EMPRESA, ATIVO) VALUES "
            "(10, 'ALIMENTOS LTDA', 'ALIMENTOS', 'S', 'N', 'SP', '34.128.745/0001-52', 1, 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, FORN, CLI, UF, CNPJ, EMPRESA, ATIVO) VALUES "
            "(11, 'DISTRIBUIDORA CATARINENSE SA', 'CATARINENSE', 'S', 'N', 'SC', '75277525000178', 1, 'S')");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FORN, CLI, UF, CNPJ, EMPRESA, ATIVO) VALUES "
            "(12, 'ALICE CLIENTE', 'N', 'S', 'SP', '11.222.333/0001-81', 1, 'S')");
        // 1 and 3 are bought by bar code; 2 comes in three variants.
        produto(1, "ARROZ TIPO 1 5KG", "10");
        produto(2, "CAMISETA BASICA", "0");
        produto(3, "FEIJAO CARIOCA 1KG", "4");
        produto(4, "OLEO DE SOJA 900ML", "0");
        produto(9, "PRODUTO DA OUTRA LOJA", "0", 2);
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000011', PR_CUSTO = 10, PR_VENDA = 15.90, PERC_CUSTO = 10 WHERE CODIGO = 1");
        sql("UPDATE PRODUTO SET GRADE = 'S', PR_CUSTO = 5, PR_VENDA = 9.90 WHERE CODIGO = 2");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000035', PR_CUSTO = 6.5, PR_VENDA = 8.99, ALIQ_PIS = 1.65, ALIQ_COF = 7.6, "
            "CSTE = '50', CSTIPI = '49' WHERE CODIGO = 3");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000042', PR_CUSTO = 4, PR_VENDA = 7 WHERE CODIGO = 4");
        sql("UPDATE PRODUTO SET CODBARRA = '7891000000099' WHERE CODIGO = 9");
        for (const auto& [codigo, descricao] : {std::pair {21, "P"}, {22, "M"}, {23, "G"}})
            sql("INSERT INTO PRODUTO_GRADE (CODIGO, FK_PRODUTO, DESCRICAO, QTD, PRECO) VALUES (?, 2, ?, 1, 9.90)",
                {codigo, QString::fromLatin1(descricao)});
    }

    // A valid access key of the supplier's CNPJ (model 55, series 1).
    static QString chaveDe(const char* cnpj, int numero)
    {
        return GerarChaveAcesso(35, QDate(2024, 5, 10), QString::fromLatin1(cnpj), 1, numero, 1, 12345678, 55);
    }

    // A typed purchase started in the entry logic, supplier 10 chosen, invoice number typed.
    void novaCompra(compras::CadCompraLogica& c, int fornecedor = 10, const QString& nota = QStringLiteral("1234"))
    {
        c.abrir(compras::ModoCompra::Novo);
        c.pesquisarFornecedor(QString());
        for (int i = 0; i < c.fornecedores().size(); ++i)
            if (c.fornecedores()[i].codigo == fornecedor)
                c.escolherFornecedor(i);
        c.definirNota(nota);
    }

    // A line typed in the grid: product, quantity, unit cost; posted.
    static bool linhaDigitada(compras::CadCompraLogica& c, int produto, const char* qtd, const char* custo)
    {
        if (!c.novaLinha())
            return false;
        c.definirProduto(produto);
        c.definirCelula(compras::ColQtd, QString::fromLatin1(qtd));
        c.definirCelula(compras::ColPreco, QString::fromLatin1(custo));
        return c.gravarLinha();
    }

    // The variant rows of a line answered as the dialog would: quantities and prices by row.
    void responderGrade(int linha, const QList<std::pair<const char*, const char*>>& linhas)
    {
        compras::GradeCompraLogica g(dados, dialogos, linha);
        for (int i = 0; i < linhas.size() && i < g.linhas().size(); ++i) {
            g.definirQuantidade(i, QString::fromLatin1(linhas[i].first));
            g.definirPreco(i, QString::fromLatin1(linhas[i].second));
        }
        ASSERT_TRUE(g.fechar());
    }

    // The instalment dialog answered: count, interval, down payment, then Gerar and Concluir.
    static std::function<bool(compras::CPParcelaLogica&)> parcelas(const char* n, const char* intervalo, const char* entrada = "0,00")
    {
        return [=](compras::CPParcelaLogica& p) {
            p.parcelas = QString::fromLatin1(n);
            p.intervalo = QString::fromLatin1(intervalo);
            p.entrada = QString::fromLatin1(entrada);
            p.sairEntrada();
            return p.gerar() && p.concluir();
        };
    }

    // A purchase as the supplier XML import writes it: the header with the invoice's totals,
    // LEUXML 'S', EHFISCAL 'S', the XML; one line per item (the products given in item order,
    // E_MEDIO = the quantity, the item's ST base and value as the import reads them); with
    // duplicatas the payables of the invoice's duplicates and LEU_DUPLICATA 'S'.
    int compraDoXml(int id, const QString& xml, int fornecedor, const QList<int>& produtos, bool duplicatas)
    {
        TNFe nfe;
        TNFeR r(nfe);
        r.Leitor.Arquivo = DividirDocumentosNFe(xml).value(0);
        EXPECT_TRUE(r.LerXml());
        const TICMSTot& t = nfe.Total.ICMSTot;
        sql("INSERT INTO COMPRA (ID, EMPRESA, DTENTRADA, DTEMISSAO, FORNECEDOR, NOME, NR_NOTA, MODELO, SERIE, CHAVE, XML, SUBTOTAL, "
            "FRETE, SEGURO, DESPESAS, DESCONTO, BASE_ICM, TOTAL_ICM, BASE_ST, TOTAL_ST, BASE_IPI, TOTAL_IPI, BASE_PIS, TOTAL_PIS, "
            "BASE_COF, TOTAL_COF, TOTAL, GERA_CP, GERA_ES, AJUSTA_PV, AJUSTA_PC, EHFISCAL, LEUXML, LEU_DUPLICATA, STATUS) "
            "VALUES (?, 1, CURRENT_DATE, CURRENT_DATE, ?, (SELECT RAZAO FROM PESSOA WHERE CODIGO = ?), ?, '55', ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, 0, ?, 0, ?, 0, ?, ?, 'S', 'S', 'N', 'N', 'S', 'S', ?, 'A')",
            {id, fornecedor, fornecedor, QString::number(nfe.Ide.nNF), QString::number(nfe.Ide.serie), nfe.infNFe.ID.mid(3), xml,
             t.vProd.toString(2), t.vFrete.toString(2), t.vSeg.toString(2), t.vOutro.toString(2), t.vDesc.toString(2),
             t.vBC.toString(2), t.vICMS.toString(2), t.vBCST.toString(2), t.vST.toString(2), t.vIPI.toString(2),
             t.vPIS.toString(2), t.vCOFINS.toString(2), t.vNF.toString(2),
             duplicatas ? QVariant(QStringLiteral("S")) : QVariant(QMetaType::fromType<QString>())});
        int i = 0;
        for (const TDetCollectionItem& d : nfe.Det) {
            const TProd& p = d.Prod;
            sql("INSERT INTO COMPRA_ITENS (ID, FK_COMPRA, EMPRESA, ITEM, FK_PRODUTO, DESCRICAO, FK_PRODUTO_FORN, CFOP, CST_ICM, QTD, "
                "E_MEDIO, VL_UNITARIO, VL_ITEM, FRETE1, DESPESA, SEGURO, DESCONTO, BASE_ICMS, ALIQ_ICMS, VL_ICMS, BASE_ST, ALIQ_ST, "
                "VL_ST, BASE_IPI, ALIQ_IPI, VL_IPI, BASE_PIS, ALIQ_PIS, VL_PIS, BASE_COF, ALIQ_COF, VL_COF, PR_VENDA, QTD_DEVOLVIDA, "
                "GERA_ES, SITUACAO, EH_FISCAL) VALUES (?, ?, 1, ?, ?, ?, ?, '1102', '000', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, "
                "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'S', 'A', 'S')",
                {id * 100 + p.nItem, id, p.nItem, produtos.value(i), p.xProd.left(100), p.cProd, p.qCom.toString(4),
                 p.qCom.toString(3), QString::number(p.vUnCom, 'f', 6), p.vProd.toString(2), p.vFrete.toString(2),
                 p.vOutro.toString(2), p.vSeg.toString(2), p.vDesc.toString(2), d.Imposto.ICMS.vBC.toString(2),
                 d.Imposto.ICMS.pICMS.toString(2), d.Imposto.ICMS.vICMS.toString(2), d.Imposto.ICMS.vBCST.toString(2)});
            ++i;
        }
        if (duplicatas) {
            int n = 0;
            for (const TDupCollectionItem& dup : nfe.Cobr.Dup)
                sql("INSERT INTO CPAGAR (CODIGO, DATA, FKFORNECE, DOC, DTVENCIMENTO, HISTORICO, VALOR, DESCONTO, JUROS, VLPAGO, "
                    "VL_RESTANTE, SITUACAO, FKEMPRESA, FK_COMPRA) VALUES (?, CURRENT_DATE, ?, ?, ?, 'NF ' || ?, ?, 0, 0, 0, ?, 'A', 1, ?)",
                    {900 + id * 10 + ++n, fornecedor, dup.nDup.left(15), dup.dVenc.date(), QString::number(nfe.Ide.nNF),
                     dup.vDup.toString(2), dup.vDup.toString(2), id});
        }
        return id;
    }

    static QString lerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    static QString fixture(const char* nome)
    {
        return lerArquivo(caminhoFonte(u"/fixtures/xml/nfe/") + QString::fromLatin1(nome));
    }
    Currency grade(int codigo) { return decimal("SELECT QTD FROM PRODUTO_GRADE WHERE CODIGO = ?", {codigo}); }
};

} // namespace quorel::teste
