#pragma once
// TfrmCadNFe, "Emissão de NFe": the modal NF-e editor, a thin window over EditorNFe. Keys: F2
// save, F3 preview, F4 transmit, F5 print, F6 import, F8 products, F9 people, F10 carrier, F11 the
// bar-code field, Enter moves to the next field (in the bar-code field it adds the item), Esc
// leaves with confirmation.
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/financeiro_nfe.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quorel::issuing {

// What the document assembly registers for "F3 | Preview": builds the NF-e of the editor and
// shows its DANFE. Until it does, the key says the preview is not available.
using PreviewNFe = std::function<void(EditorNFe& editor, QWidget* pai)>;
void definirPreviewNFe(PreviewNFe preview);

class TfrmCadNFe : public QDialog {
    Q_OBJECT
public:
    TfrmCadNFe(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmCadNFe() override;
    EditorNFe& logica() { return m_logica; }

    // Opens a new NF-e, or an existing one, and fills the screen.
    void novaNFe();
    void abrir(int codigo);

    QLineEdit* codigoBarras() const { return m_barras; }
    QLineEdit* destinatario() const { return m_nome; }
    // The recipients found while the name is typed, shown under it.
    QListWidget* sugestoes() const { return m_resultados; }
    QTableWidget* grade() const { return m_grade; }
    QTabWidget* paginas() const { return m_paginas; }
    QPushButton* botao(const QString& tecla) const;
    QWidget* campo(const QString& coluna) const;

    // F2 and Esc as the keys run them.
    bool gravar();
    // F4 and F5 as the keys run them.
    void transmitir();
    void imprimir();
    // F6: the import dialog over the NF-e (refused without a CFOP or a recipient).
    void importar();
    // "Gerar" and "Boleto" of the "Pagamento" page.
    void gerarParcelas();
    void boletos();
    // The header as shown stored before "Gerar" and "Boleto" work on the stored note.
    bool gravadaParaPagamento();
    QLineEdit* quantidadeParcelas() const { return m_qtdParcelas; }
    QTableWidget* gradeParcelas() const { return m_parcelas; }
    QTabWidget* formasPagamento() const { return m_formas; }
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void montar();
    void mostrarCabecalho();
    void mostrarItens();
    void aplicarSituacao();
    void lerCabecalho();
    void pesquisarDestinatario(const QString& texto);
    void escolherDestinatario();
    void adicionarPorCodigoBarras();
    void itemEditado(int linha, int coluna);
    // The letter-by-letter product search of the grid's second column.
    bool teclaNaPesquisa(QKeyEvent* k);
    void limparPesquisa();
    void itemDaPesquisa();
    void excluirItemAtual();
    void abrirProdutos();
    void abrirPessoas();
    void abrirTransportador();
    void erro(const std::exception& e);
    void montarPagamento(QLineEdit* dinheiro);
    void mostrarParcelas();
    // The NF-e saved before an action that reads its rows (false: the save was refused).
    bool salvoParaAcao();

    EditorNFe m_logica;
    Dialogos& m_dialogos;
    TDados& m_dados;
    bool m_preenchendo = false;
    QHash<QString, QWidget*> m_campos;
    QHash<QString, QPushButton*> m_botoes;
    QWidget* m_cabecalho = nullptr;
    QLineEdit* m_numero = nullptr;
    QLineEdit* m_cfop = nullptr;
    QComboBox* m_cfops = nullptr;
    QLineEdit* m_nome = nullptr;
    QListWidget* m_resultados = nullptr;
    QLabel* m_uf = nullptr;
    QLabel* m_cnpj = nullptr;
    QLabel* m_situacao = nullptr;
    QTabWidget* m_paginas = nullptr;
    QTableWidget* m_grade = nullptr;
    QTableWidget* m_impostos = nullptr;
    QLineEdit* m_barras = nullptr;
    QComboBox* m_transportador = nullptr;
    QTableWidget* m_referencias = nullptr;
    QList<DestinatarioNFe> m_achados;
    LetrasPesquisa m_letras;
    ProdutoListaNFe m_produtoPesquisa;
    QTabWidget* m_formas = nullptr;
    QLineEdit* m_qtdParcelas = nullptr;
    QPushButton* m_gerar = nullptr;
    QPushButton* m_boleto = nullptr;
    QTableWidget* m_parcelas = nullptr;
    QLabel* m_totalParcelas = nullptr;
    QLabel* m_totalNota = nullptr;
    QList<ParcelaNFe> m_listaParcelas;
};

} // namespace quorel::issuing
