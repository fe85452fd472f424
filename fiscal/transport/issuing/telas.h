#pragma once
// The windows of the carrier's registers: one party window for senders, consignees and takers
// (what differs comes from the party's row of the table of differences) and the vehicle window
// with its trailers. Thin: every rule is in the logic classes.
#include "app/forms/tela_registro.h"
#include "fiscal/transport/issuing/partes.h"
#include "fiscal/transport/issuing/veiculos.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace quorel {

namespace pessoas {
class ModeloDataset;
class VinculoCampos;
}

namespace cte {

class TfrmParte : public DialogoListaEdicao {
public:
    TfrmParte(TDados& dados, Dialogos& dialogos, Parte parte, QWidget* pai = nullptr,
              pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ParteLogica& logica() { return m_logica; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void gravar();
    void focar(const QString& campo);

    ParteLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
};

class TfrmVeiculos : public DialogoListaEdicao {
public:
    TfrmVeiculos(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    VeiculosLogica& logica() { return m_logica; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;

private:
    void paginaEdicao();
    void gravar();
    void novoReboque();

    VeiculosLogica m_logica;
    Dialogos& m_dialogos;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::ModeloDataset* m_modeloReboques = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
    pessoas::VinculoCampos* m_camposReboque = nullptr;
    QTableView* m_reboques = nullptr;
    QComboBox* m_tipo = nullptr;
    QComboBox* m_carroceria = nullptr;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
};

void registrarTelas();

} // namespace cte
} // namespace quorel
