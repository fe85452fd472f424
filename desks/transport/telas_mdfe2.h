#pragma once
// The MDF-e desk's windows around the editor: the browser TfrmConsMDFe (a tab of the main window,
// menu item "MnMDFe" and the "MDFe" tool button), the import TfrmImportarMDFe and the closing
// window TfrmEncerrar with an engine of its own. Thin: the rules are in ConsultaMDFe,
// ImportarMDFe and EncerrarMDFe. Every exchange with the authority runs with the wait window.
#include "desks/transport/consulta_mdfe.h"
#include "desks/transport/encerrar_mdfe.h"
#include "desks/transport/importar_mdfe.h"
#include "desks/transport/janelas_mesa.h"
#include "desks/transport/mesa_documentos.h"
#include "desks/transport/motor_mdfe.h"

#include <QDialog>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quorel {
class Dialogos;
class TDados;
namespace pessoas {
class ModeloDataset;
}
} // namespace quorel

namespace quorel::mdfe {

// The engine of the browser (the data module's, configured before each operation); tests and
// the program's start-up put their own here.
MotorMDFe& motorMDFe(TDados& dados);
void definirMotorMDFe(std::unique_ptr<MotorMDFe> motor);
// What the closing window's own engine runs after its configuration (tests: the stand-in).
void definirAjusteEncerramento(std::function<void(TVORaMDFe&)> ajuste);
// The editor opened by the browser's F2 (codigo 0) and F3; set where the editor is registered.
using AbrirEditorMDFe = std::function<void(TDados&, Dialogos&, QWidget* pai, int codigo)>;
void definirEditorMDFe(AbrirEditorMDFe abrir);

// An engine whose exchanges run with the wait window over 'pai'.
class MotorComEspera : public MotorMDFe {
public:
    MotorComEspera(QWidget* pai, MotorMDFe& motor)
        : m_pai(pai)
        , m_motor(motor)
    {
    }
    TVORaMDFe& componente() override { return m_motor.componente(); }
    void configurar() override { m_motor.configurar(); }
    void executar(const std::function<void()>& troca) override;

private:
    QWidget* m_pai;
    MotorMDFe& m_motor;
};

class TfrmImportarMDFe : public transporte::JanelaImportacao {
public:
    TfrmImportarMDFe(TDados& dados, Dialogos& dialogos, int manifesto, QWidget* pai = nullptr);
    QComboBox* tipo() const { return m_tipo; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void alternar();
    void importar();

    ImportarMDFe m_logica;
    QComboBox* m_tipo = nullptr;
};

class TfrmEncerrar : public QDialog {
public:
    TfrmEncerrar(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EncerrarMDFe& logica() { return m_logica; }
    MotorMDFeProprio& motor() { return m_motor; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void atualizar();
    void pesquisar();
    void encerrar();

    Dialogos& m_dialogos;
    EncerrarMDFe m_logica;
    MotorMDFeProprio m_motor;
    pessoas::ModeloDataset* m_modelo = nullptr;
    QTableView* m_grade = nullptr;
    QPushButton* m_pesquisar = nullptr;
    QPushButton* m_encerrar = nullptr;
};

class TfrmConsMDFe : public transporte::MesaDe<ConsultaMDFe> {
public:
    TfrmConsMDFe(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    // The closing window opened by F7, for tests; called before it is shown.
    std::function<void(TfrmEncerrar&)> aoAbrirEncerramento;
    void acao(int tecla) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizar() override;
    void aposAba() override { visibilidade(); }
    void aposTitulo(int coluna) override;
    void aposLinha() override;

private:
    void visibilidade();

    QLineEdit* m_chave = nullptr;
};

class TfrmCadMDFe;
// The editor's F5: the header stored, the import window over the manifest, the editor read again.
void importarNoEditor(TfrmCadMDFe& editor);

// "MnMDFe" and the editor's import.
void registrarNavegadorMDFe();

} // namespace quorel::mdfe
