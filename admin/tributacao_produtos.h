#pragma once
// "Atualiza Tributação" (TFProdutoAtuTributacao): the saved tax-situation rows of the company in
// use (PRODUTO_IMPOSTOS_PADRAO) applied again to every product of that company, by the product's
// tax situation letter (SITUACAO_TRIBUTARIA), as the product register loads them into one
// product: CFOP, outside-state CFOP, CSTs, CSOSNs, ICMS rates and IPI CST. A product whose letter
// has no row is left as it is.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace quorel {

class Dialogos;
class TDados;

class AtualizaTributacaoLogica {
public:
    explicit AtualizaTributacaoLogica(TDados& dados)
        : m_dados(dados)
    {
    }
    // All products in one transaction: either every product is updated or none. `progresso` is
    // told (done, total) after each product. Returns the number of products changed.
    int executar(const std::function<void(int feitos, int total)>& progresso = {});

private:
    TDados& m_dados;
};

// The modal form: shown, it runs at once with "<done> de <total>" and closes itself.
class TFProdutoAtuTributacao : public QDialog {
    Q_OBJECT
public:
    TFProdutoAtuTributacao(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    QLabel* progresso() const { return m_texto; }
    int alterados() const { return m_alterados; }
    // Shows the form (modal), runs the update and closes it.
    void executar();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QLabel* m_texto = nullptr;
    QProgressBar* m_barra = nullptr;
    int m_alterados = 0;
};

} // namespace quorel
