#pragma once
// The MDF-e editor window TfrmCadMDFe ("Emissao de MDFe"), opened modally by the MDF-e browser on
// a new manifest or an open one. Thin: the rules are in EditorMDFe; the data module is the
// program's TDmMDFe and the authority the one registered (autoridadeMDFe), replaced by tests.
#include "desks/transport/editor_mdfe.h"
#include "desks/transport/janelas_mesa.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::mdfe {

AutoridadeMDFe& autoridadeMDFe();
// Tests and the program put their own authority here.
void definirAutoridadeMDFe(std::unique_ptr<AutoridadeMDFe> autoridade);

class TfrmCadMDFe : public transporte::EditorDaMesa {
public:
    TfrmCadMDFe(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EditorMDFe& logica() { return m_logica; }
    // 0: a new manifest; otherwise the open manifest of that key.
    void abrir(int codigo);
    // The fields, lists and grids shown again from the logic (after an import wrote into it).
    void carregar();
    // F5: the import window of the documents (set by the desk that provides it).
    static std::function<void(TfrmCadMDFe&)>& importacao();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void recarregarListas();
    void recarregarMotoristas();
    void atualizarBotoes();
    void lerGrades();
    void lerAverbacoes();
    void acao(int tecla) override;
    void novoItem();
    void novaSeguradora();
    void definirCampo(const QString& coluna, const QVariant& valor);

    EditorMDFe m_logica;
    QTableWidget* m_itens = nullptr;
    QHash<QString, QWidget*> m_novoItem;
    QTableWidget* m_seguradoras = nullptr;
    QHash<QString, QWidget*> m_novaSeguradora;
    QLabel* m_tituloAverbacao = nullptr;
    QListWidget* m_averbacoes = nullptr;
    QLineEdit* m_novaAverbacao = nullptr;
    QListWidget* m_percurso = nullptr;
    QLineEdit* m_novoPercurso = nullptr;
};

void registrarTelasMDFe();

} // namespace quorel::mdfe
