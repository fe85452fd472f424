#pragma once
// The road CT-e windows: the browser TfrmConsCTe_Rodo (a tab of the main window, menu item
// "MNCTe" and the "CTe" tool button), the editor TfrmCadCTe and the import TfrmImportarCTe. Thin:
// the rules are in ConsultaCTe, EditorCTe and ImportarCTe; the authority is the one the program
// registers (autoridadePadrao), replaced by tests.
#include "desks/transport/consulta_cte.h"
#include "desks/transport/editor_cte.h"
#include "desks/transport/grade_cte.h"
#include "desks/transport/importar_cte.h"
#include "desks/transport/janelas_mesa.h"
#include "desks/transport/mesa_documentos.h"

#include <QDialog>
#include <QListWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::cte {

// The shared data module and the authority the windows use (created on first use).
TdmCTe& dmCTe(TDados& dados);
AutoridadeCTe& autoridadeCTe();
// Tests and the program put their own authority here.
void definirAutoridadeCTe(std::unique_ptr<AutoridadeCTe> autoridade);

class TfrmImportarCTe : public transporte::JanelaImportacao {
public:
    TfrmImportarCTe(TDados& dados, Dialogos& dialogos, EditorCTe& editor, QWidget* pai = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void alternar();
    void importar();

    ImportarCTe m_logica;
};

class TfrmCadCTe : public transporte::EditorDaMesa {
public:
    TfrmCadCTe(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    EditorCTe& logica() { return m_logica; }
    // After novo() or abrir(): the fields show the header.
    void carregar();
    // A lookup list read again from the database, the header's choice kept.
    void recarregarLista(const QString& coluna);
    GradeCTe* documentos() const { return m_documentos; }
    GradeCTe* seguradoras() const { return m_seguradoras; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void mostrarReboques();
    void atualizarBotoes();
    void lerDocumentos();
    void acao(int tecla) override;

    EditorCTe m_logica;
    GradeCTe* m_documentos = nullptr;
    GradeCTe* m_seguradoras = nullptr;
    QListWidget* m_reboques = nullptr;
};

class TfrmConsCTe_Rodo : public transporte::MesaDe<ConsultaCTe> {
public:
    TfrmConsCTe_Rodo(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    QFrame* painelInutilizar() const { return m_inutilizar; }
    QFrame* painelCarta() const { return m_carta; }
    // The editor opened by F2/F3, for tests; called with the editor before it is shown.
    std::function<void(TfrmCadCTe&)> aoAbrirEditor;
    void acao(int tecla) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizar() override;
    void antesDaPrimeiraLista() override;
    void aposLinha() override;

private:
    void abrirEditor(int codigo);
    void enviarInutilizacao();
    void enviarCarta();

    QLabel* m_chave = nullptr;
    QLabel* m_total = nullptr;
    QFrame* m_inutilizar = nullptr;
    QLineEdit* m_ano = nullptr;
    QLineEdit* m_serie = nullptr;
    QLineEdit* m_numIni = nullptr;
    QLineEdit* m_numFim = nullptr;
    QLineEdit* m_justificativa = nullptr;
    QFrame* m_carta = nullptr;
    QLineEdit* m_grupo = nullptr;
    QLineEdit* m_campo = nullptr;
    QLineEdit* m_valor = nullptr;
    QTableWidget* m_linhasCarta = nullptr;
};

void registrarTelasCTe();

} // namespace quorel::cte
