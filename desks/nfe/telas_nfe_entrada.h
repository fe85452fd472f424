#pragma once
// The windows of the incoming supplier documents, thin over their logic classes:
// "Importar XML" (TFrmXml, over EntradaNFe), "Pesquisa de Produtos" (TfrmPesquisaProduto, over
// PesquisaProdutoEntrada) and "Notas de Fornecedor" (TFrmManifesto, over ManifestoLogica), the
// menu's "Notas de Fornecedores" tab. registrarNotasFornecedor() puts them in the program: the
// menu item and the purchase list's "F6 Ler XML".
#include "desks/nfe/manifesto.h"
#include "desks/nfe/nfe_entrada.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QDateEdit;
class QComboBox;

namespace quorel::issuing {

void registrarNotasFornecedor();

class TfrmPesquisaProduto : public QDialog {
    Q_OBJECT
public:
    TfrmPesquisaProduto(PesquisaProdutoEntrada& logica, const QString& texto, QWidget* pai = nullptr);
    QLineEdit* pesquisa() const { return m_texto; }
    QTableWidget* grade() const { return m_grade; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void escolherColuna(int coluna);
    void preencher();
    void vincular();
    PesquisaProdutoEntrada& m_logica;
    QLineEdit* m_texto = nullptr;
    QLabel* m_rotulo = nullptr;
    QTableWidget* m_grade = nullptr;
};

class TFrmXml : public QDialog {
    Q_OBJECT
public:
    TFrmXml(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EntradaNFe& logica() { return m_logica; }
    // "Importar via XML" (the caller that already has the text passes it: JaLeuXml).
    void importar(bool jaLeuXml = false, const QString& xml = {});
    void carregar();
    QTableWidget* itens() const { return m_itens; }
    QComboBox* cfopEntrada() const { return m_cfop; }
    // "Data Entrada": the day the goods enter (today at staging), the purchase's entry date.
    QDateEdit* dataEntrada() const { return m_entrada; }
    QPushButton* botao(const QString& chave) const;
    // Double click on an item: its linked product opened in the product register for editing.
    void alterarProduto(int linha);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void editado(int linha, int coluna);
    void carregarCfops();
    void abrirGrupos();
    int linhaAtual() const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    EntradaNFe m_logica;
    QTableWidget* m_itens = nullptr;
    QTableWidget* m_fornecedor = nullptr;
    QTableWidget* m_totais = nullptr;
    QLabel* m_cabecalho = nullptr;
    QComboBox* m_cfop = nullptr;
    QDateEdit* m_entrada = nullptr;
    QList<QPushButton*> m_botoes;
    bool m_carregando = false;
};

class TFrmManifesto : public QWidget {
    Q_OBJECT
public:
    TFrmManifesto(TDados& dados, Dialogos& dialogos, std::unique_ptr<ServicoManifesto> servico, QWidget* pai = nullptr);
    ManifestoLogica& logica() { return m_logica; }
    QTableWidget* grade() const { return m_grade; }
    QPushButton* botao(int tecla) const;
    void atualizar();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void estados();
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<ServicoManifesto> m_servico;
    ManifestoLogica m_logica;
    QTableWidget* m_grade = nullptr;
    QTabBar* m_abas = nullptr;
    QLineEdit* m_texto = nullptr;
    QLabel* m_rotuloTexto = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_chave = nullptr;
    QDateEdit* m_de = nullptr;
    QDateEdit* m_ate = nullptr;
    QHash<int, QPushButton*> m_botoes;
};

} // namespace quorel::issuing
