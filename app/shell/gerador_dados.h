#pragma once
// "Gerador de Dados": the developer's window (Ctrl+Shift+Alt+T in the main window) that fills a
// database with test products and people looked up on the web, and runs the schema update of a
// given version by hand. The people generator and the update live in modules above this one:
// they register themselves here and the window says plainly what is not available until they do.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;
struct TProdutoGTIN;

struct ServicosGerador {
    // People: (data, the shared people query, how many, empty first) -> people created. `aguardar`
    // waits between people (the registry service limits how often it may be asked); it may throw
    // GeracaoCancelada when the user gives up.
    std::function<int(TDados&, int qtde, bool limpa, const std::function<void(int ms)>& aguardar)> pessoas;
    // The schema update for the version typed -> the database's version afterwards.
    std::function<QString(TDados&, const QString& versao)> atualizar;
    // GTIN -> the catalogue's record (the web lookup when not set).
    std::function<TProdutoGTIN(const QString& gtin)> buscaGtin;
};
// Each module sets its own member; setting it again replaces it.
ServicosGerador& servicosGerador();
struct GeracaoCancelada { };

class TFDataGenerate : public QDialog {
    Q_OBJECT
public:
    TFDataGenerate(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TFDataGenerate() override;

    QSpinBox* qtdProdutos() const { return m_qtdProdutos; }
    QCheckBox* limpaProdutos() const { return m_limpaProdutos; }
    QPushButton* btnProdutos() const { return m_gerarProdutos; }
    QSpinBox* qtdPessoas() const { return m_qtdPessoas; }
    QCheckBox* limpaPessoas() const { return m_limpaPessoas; }
    QPushButton* btnPessoas() const { return m_gerarPessoas; }
    QLineEdit* edtVersao() const { return m_versao; }
    QPushButton* btnAtualizar() const { return m_atualizar; }

private:
    void gerarProdutos();
    void gerarPessoas();
    void atualizar();

    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_produto;
    QSpinBox* m_qtdProdutos = nullptr;
    QCheckBox* m_limpaProdutos = nullptr;
    QPushButton* m_gerarProdutos = nullptr;
    QSpinBox* m_qtdPessoas = nullptr;
    QCheckBox* m_limpaPessoas = nullptr;
    QPushButton* m_gerarPessoas = nullptr;
    QLineEdit* m_versao = nullptr;
    QPushButton* m_atualizar = nullptr;
};

} // namespace quorel
