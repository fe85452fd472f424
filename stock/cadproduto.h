#pragma once
// The product edit screen's rules (TFrmCadProduto without its window): one product created or
// edited with its prices, stock, taxes, variants, components, serial numbers and picture.
//
// The product's code comes from the key numerator when the product is created and is kept: its
// internal EAN-13, its reference, its variant and component rows and TDados::vCodProduto all
// name that one code. Saving writes only the columns that changed: the real stock QTD_ATUAL only
// when its field was changed (sales made meanwhile stay), the fiscal stock never. A save writes
// the product, its stock-entry record and the removal of variants it no longer keeps in one
// transaction; a component or serial number added to a product being created first runs the
// save checks and writes the product with it.
//
// Those writes run inside the product's own post (Dataset::depoisDeGravar), with the component or
// serial row that made the post: a failure writes nothing and leaves the record in edit.
#include "app/web/consulta_gtin.h"
#include "base/currency.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace estoque {

class CadProdutoLogica {
public:
    CadProdutoLogica(TDados& dados, Dialogos& dialogos);
    ~CadProdutoLogica();

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    Dataset& qryProdutos();
    Dataset& qryGrade();
    Dataset& qryComposicao();
    Dataset& qrySerial();

    // --- how the caller prepares the screen ----------------------------------------------------
    // A new product with its defaults.
    void novo();
    // The product of that code in edit mode. Throws Erro when there is no such product of the
    // company in use.
    void alterar(int codigo);
    // 1: a new product from a supplier's item (the caller fills columns after novo()); the window
    // then starts on the purchase price and may keep the stock read-only.
    int Tag = 0;
    bool estoqueSomenteLeitura = false;

    // --- form state ------------------------------------------------------------------------------
    QString vOperacao; // "NOVO" / "ALTERAR" during a post, empty otherwise
    Currency vPrecoAnterior; // PR_VENDA when the record entered edit mode
    Quantidade vQtdAnterior; // QTD_ATUAL when the record entered edit mode; 0 after a post
    bool bConsultouGtin = false;

    bool inserindo() const;
    bool editando() const;
    // Puts the product in edit mode when it is in neither edit nor insert mode.
    void garantirEdicao();
    // Reopens the variants, components and serials of the product.
    void abrirDetalhes();

    // --- pages shown by the product's flags ---------------------------------------------------
    bool mostraComposicao() const;
    QString legendaComposicao() const; // "Composição" or, for a manufactured product, "Itens Produto"
    bool mostraGrade() const;
    bool mostraRestaurante() const;
    bool mostraSerial() const;

    // --- field exits ---------------------------------------------------------------------------
    void saidaPrecoCompra(); // PR_CUSTO
    void saidaPercCustos(); // PERC_CUSTO
    void saidaPrecoCusto(); // PR_CUSTO2
    void saidaMargem(); // MARGEM
    void saidaPrecoVenda(); // PR_VENDA, QTD_ATACADO, PRECO_ATACADO
    void saidaReferencia(); // REFERENCIA, FATOR_CONVERSAO: a blank reference takes the code
    // CODBARRA, PREFIXO_BALANCA: a blank barcode gets the internal EAN-13. True when the catalogue
    // lookup should run now (a new product not looked up yet).
    bool saidaCodigoBarras(const QString& texto);
    // NCM: the first CEST of the NCM's first three digits, when there is one.
    void saidaNcm();
    // The user chose a tax situation: its preset is copied ('F' also runs the NCM rule).
    void escolherSituacao(const QString& letra);
    // The CEST codes of the NCM's first three digits (code, description).
    QList<std::pair<QString, QString>> cestsDoNcm() const;

    // --- catalogue lookup ("Consultar dados Online") -------------------------------------------
    // GTIN -> the catalogue's record; the web service by default.
    std::function<TProdutoGTIN(const QString& gtin)> buscaGtin;
    // Looks the barcode up and fills the product; bConsultouGtin becomes true whatever the answer.
    bool consultarOnline();
    // The same with an answer already in hand (the window waits for it on a worker thread).
    bool aplicarConsulta(const QString& gtin, const TProdutoGTIN& registro);

    // --- variants -------------------------------------------------------------------------------
    // A new variant row of the product, written at once.
    void incluirGrade(const QString& descricao, Quantidade qtd, Currency preco);
    void alterarGrade(const QString& descricao, Quantidade qtd, Currency preco);
    void excluirGrade();
    Quantidade totalGrade();

    // --- components ----------------------------------------------------------------------------
    // Adds a component (an active product without variants that is neither composed nor
    // manufactured) at its sale price; the product's purchase price becomes the components'
    // total and its sale price follows the margin, all written in one transaction. A product
    // being created first passes the save checks (false, nothing added, when one stops).
    bool incluirComponente(int produto, Quantidade quantidade);
    bool excluirComponente();
    Currency totalComposicao();

    // --- serial numbers ------------------------------------------------------------------------
    // A product being created first passes the save checks and is written with the serial.
    bool incluirSerial(const QString& numero);
    // Deletes the current serial number when no sale consumed it.
    bool excluirSerial();

    // --- picture --------------------------------------------------------------------------------
    // Reads a picture file (JPEG, PNG, BMP or GIF) and stores it as a bitmap. Throws Erro when the
    // file is not a picture; the product's picture is then unchanged.
    void carregarFoto(const QString& arquivo);

    // --- save, cancel, close --------------------------------------------------------------------
    enum class Resultado {
        Salvo,
        Parado,
        NadaParaGravar
    };
    // F5: the checks in order (barcode repeated, description repeated, CST, CFOP, description,
    // price, unit, purchase unit, CEST), then the product with its stock entry. A check that stops
    // shows its message and names the field in focoErro(); CFOP and NCM faults throw Erro.
    Resultado gravar();
    const QString& focoErro() const { return m_foco; }
    // The screen checks alone (steps a save runs before writing).
    bool verificar();
    // However the window closes: refused ("Quantidade em Grade é Diferente de Estoque Atual!!",
    // thrown) while the company blocks negative stock and the variants do not add up to the
    // stock; otherwise a record still in edit is cancelled.
    void fechar();
    // Drops the edits; a product being created loses the variant rows typed for it.
    void cancelar();

    // Lookup lists of the window: (value stored, text shown).
    using Opcoes = QList<std::pair<QVariant, QString>>;
    Opcoes opcoes(const QString& lista) const;
    // Components the product may take: code -> description, sale price.
    struct Componente {
        int codigo = 0;
        QString descricao;
        Currency custo, venda;
    };
    std::optional<Componente> componente(int codigo) const;

private:
    void prepararProduto();
    void postarProduto(const std::function<void()>& junto = {});
    void reprecificarPelaComposicao(Currency total);
    void abrir(Dataset& ds, const QVariant& codigo);
    Currency somaComposicao();

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_produto, m_grade, m_composicao, m_serial;
    std::function<void()> m_aoGravar;
    QString m_foco;
    bool m_gravouNestaTela = false;
};

} // namespace estoque
} // namespace quorel
