#pragma once
// The restaurant's two windows: the table transfer ("Transferir Mesa / Comanda") opened from the
// sale screen, and the tables register ("Mesas", menu item "MnMesas"). Thin windows over
// TransfComandaLogica and MesasLogica.
#include "app/forms/tela_registro.h"
#include "pos/restaurant/restaurante.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorel {

namespace pessoas {
class ModeloDataset;
}

namespace pos {

// Two digit-only fields (Enter to the next), "F5 | Transferir" and "Esc | Cancelar".
class TfrmTransfComanda : public QDialog {
    Q_OBJECT
public:
    TfrmTransfComanda(TDados& dados, Dialogos& dialogos, PDVLogica& pdv, ItensLogica& itens, QWidget* parent = nullptr);
    TransfComandaLogica& logica() { return m_logica; }
    QLineEdit* edtOrigem() const { return m_origem; }
    QLineEdit* edtDestino() const { return m_destino; }
    // F5: the transfer; a refusal is shown and the dialog stays, a success closes it.
    void Transferir();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Dialogos& m_dialogos;
    TransfComandaLogica m_logica;
    QLineEdit* m_origem;
    QLineEdit* m_destino;
};

// "Mesas": the list (F2 generate, F3 detail, F6 search, Esc close) and the detail page that
// shows the row (F5 save, Esc back).
class TfrmMesas : public DialogoListaEdicao {
    Q_OBJECT
public:
    TfrmMesas(TDados& dados, Dialogos& dialogos, QWidget* parent = nullptr);
    ~TfrmMesas() override;
    MesasLogica& logica() { return m_logica; }
    QLineEdit* edtCodigo() const { return m_codigo; }
    QLineEdit* edtNome() const { return m_nome; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void gerar();
    void alterar();
    void gravar();

    MesasLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    QLineEdit* m_codigo = nullptr;
    QLineEdit* m_nome = nullptr;
    QPushButton* m_gerar = nullptr;
    QPushButton* m_alterar = nullptr;
};

} // namespace pos
} // namespace quorel
