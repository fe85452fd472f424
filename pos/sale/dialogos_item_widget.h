#pragma once
// The sale screen's four small item dialogs: price check, detailed product search, item price
// change and removal by bar code. Each is created for one use, shown modally and read back.
#include "pos/sale/dialogos_item.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class ItensLogica;

// "Busca Preço": type a code, bar code, description or reference; the first match is shown.
class TFrmBuscaPreco : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBuscaPreco(TDados& dados, QWidget* parent = nullptr);
    QLineEdit* edtProduto() const { return m_produto; }
    QLabel* rotulo(const QString& nome) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void consultar();
    void limpar();
    TDados& m_dados;
    BuscaPrecoLogica m_logica;
    QLineEdit* m_produto;
    QLabel *m_codigo, *m_descricao, *m_preco, *m_estoque, *m_foto;
};

// "Pesquisa Detalhada": six search fields (F2 to F7), F8 to the grid; Enter or a double click on
// a row chooses it (vDescricao), Esc leaves without a choice.
class TfrmPesquisa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisa(TDados& dados, QWidget* parent = nullptr);
    QString vDescricao;
    QLineEdit* campo(int i) const { return m_campos.value(i); } // 0 code ... 5 bar code
    QTableWidget* grade() const { return m_grade; }
    void pesquisar();
    void escolher(int linha);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TDados& m_dados;
    PesquisaLogica m_logica;
    QList<QLineEdit*> m_campos;
    QTableWidget* m_grade;
    QList<PesquisaLogica::Linha> m_linhas;
};

// "Alterar Preço do Produto": the caller fills lblProduto and edtPreco and reads edtPreco back.
class Tfrmdesconhecido : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmdesconhecido(QWidget* parent = nullptr);
    QLabel* lblProduto;
    QLineEdit* edtPreco;
    QPushButton* btnConcluir;
    QPushButton* btnSair;
    bool fecha = false;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};

// "Remover item da venda": each bar code passed removes the first item of the sale carrying it.
class TFrmRemoveProduto : public QDialog {
    Q_OBJECT
public:
    TFrmRemoveProduto(TDados& dados, Dialogos& dialogos, ItensLogica& itens, QWidget* parent = nullptr);
    QLineEdit* edtCodigo() const { return m_codigo; }
    void remover();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    ItensLogica& m_itens;
    QLineEdit* m_codigo;
};

} // namespace pos
} // namespace quorel
