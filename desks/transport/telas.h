#pragma once
// The windows of the carrier's registers: one party window for senders, consignees and takers
// (what differs comes from the party's row of the table of differences) and the vehicle window
// with its trailers. Thin: every rule is in the logic classes.
#include "app/forms/tela_registro.h"
#include "desks/transport/partes.h"
#include "desks/transport/veiculos.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace quorel {

namespace pessoas {
class ModeloDataset;
class VinculoCampos;
} // namespace pessoas

namespace cte {

// What the two windows share: the keys of the list page (F2, F3, F4, F6), F5 on the edit page,
// Ctrl+Delete (the list's delete where the register has one, swallowed everywhere else), and the
// search line's arrows.
class CadastroCTe : public DialogoListaEdicao {
protected:
    CadastroCTe(Dialogos& dialogos, QWidget* pai)
        : DialogoListaEdicao(pai)
        , m_dialogos(dialogos)
    {
    }
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void imprimir() = 0;
    virtual void gravar() = 0;
    // Ctrl+Delete on the list page; the vehicles have no delete.
    virtual void excluir() { }
    // A key of the edit page the window handles itself (F7 for a trailer, F2 in a lookup box).
    virtual bool teclaPropria(QObject*, QKeyEvent*) { return false; }

    Dialogos& m_dialogos;
    QPushButton* m_novo = nullptr;
    QPushButton* m_alterar = nullptr;
};

class TfrmParte : public CadastroCTe {
public:
    TfrmParte(TDados& dados, Dialogos& dialogos, Parte parte, QWidget* pai = nullptr,
              pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ParteLogica& logica() { return m_logica; }

protected:
    void showEvent(QShowEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;
    void imprimir() override;
    void gravar() override;
    void excluir() override;
    bool teclaPropria(QObject* o, QKeyEvent* k) override;

private:
    void paginaEdicao();
    void focar(const QString& campo);

    ParteLogica m_logica;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
};

class TfrmVeiculos : public CadastroCTe {
public:
    TfrmVeiculos(TDados& dados, Dialogos& dialogos, QWidget* pai = nullptr);
    VeiculosLogica& logica() { return m_logica; }

protected:
    void showEvent(QShowEvent* e) override;
    void atualizarTela() override;
    bool deixarEdicao() override;
    void imprimir() override;
    void gravar() override;
    bool teclaPropria(QObject* o, QKeyEvent* k) override;

private:
    void paginaEdicao();
    void novoReboque();

    VeiculosLogica m_logica;
    pessoas::ModeloDataset* m_modelo = nullptr;
    pessoas::ModeloDataset* m_modeloReboques = nullptr;
    pessoas::VinculoCampos* m_campos = nullptr;
    pessoas::VinculoCampos* m_camposReboque = nullptr;
    QTableView* m_reboques = nullptr;
    QComboBox* m_tipo = nullptr;
    QComboBox* m_carroceria = nullptr;
};

void registrarTelas();

} // namespace cte
} // namespace quorel
