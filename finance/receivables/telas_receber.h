#pragma once
// The receivable screens over their logic: the settlement dialog (TfrmBaixaReceber), the batch
// settlement dialog (TfrmBaixaReceberLote) and the receivables list (TfrmConsReceber), a tab of
// the main window or, from the sale screen, a modal window in cash-register mode.
#include "finance/receivables/baixa_lote.h"
#include "finance/receivables/baixa_receber.h"
#include "finance/receivables/cons_receber.h"
#include "finance/tela_baixa_titulo.h"
#include "finance/tela_lista_titulos.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quorel::financeiro {

class TfrmBaixaReceber : public DialogoBaixa<BaixaReceberLogica> {
    Q_OBJECT
public:
    TfrmBaixaReceber(BaixaReceberLogica& logica, QWidget* pai = nullptr);
    QLabel* lblAtraso() const { return m_atraso; }

private:
    void escrever() override;
    void mostrar() override;
    QLabel* m_atraso = nullptr;
    QLineEdit* m_cheque = nullptr;
};

class TfrmBaixaReceberLote : public DialogoBaixa<BaixaReceberLoteLogica> {
    Q_OBJECT
public:
    TfrmBaixaReceberLote(BaixaReceberLoteLogica& logica, QWidget* pai = nullptr);

private:
    void escrever() override;
    void mostrar() override;
    QDateEdit* m_data = nullptr;
};

class TfrmConsReceber : public TelaListaTitulos<ConsReceberLogica> {
    Q_OBJECT
public:
    TfrmConsReceber(TDados& dados, Dialogos& dialogos, ModoCaixa caixa = {}, QWidget* pai = nullptr);
    ~TfrmConsReceber() override;
    QComboBox* cbCliente() const { return m_pessoa; }
    // botao(): Qt::Key_F2 ... Qt::Key_F11
    QTableWidget* gradeRecebimentos() const { return m_baixas; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void atualizarBotoes() override;
    void botoesDaLinha() override;

private:
    // F11: the receipt chosen on the instalments page reversed, or the reason there is none.
    void estornar();
    QTabBar* m_tipo = nullptr;
    QWidget* m_painelCarne = nullptr;
};

// Registers "MnCR": the list as a tab of the main window.
void registrarTelasReceber();

} // namespace quorel::financeiro
