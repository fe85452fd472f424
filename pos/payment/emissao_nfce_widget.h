#pragma once
// The windows of the sale's NFC-e: the fiscal stock form ("Lista de Produtos com Estoque Fiscal
// Insuficiente", TfrmEstoque_FI_Insuficiente) over EstoqueFiscalLogica, and the wait window of an
// exchange with the tax authority (the window stays painted, tells what it waits for, and Esc
// abandons the wait).
#include "issuing/espera_nfe.h"
#include "pos/payment/estoque_fiscal.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorel {
class TVORaNFe;
}

namespace quorel::pos {

class TfrmEstoque_FI_Insuficiente : public QDialog {
    Q_OBJECT
public:
    TfrmEstoque_FI_Insuficiente(EstoqueFiscalLogica& logica, QWidget* pai = nullptr);
    QTableWidget* grade() const { return m_grade; }
    QPushButton* btnCorrigir() const { return m_corrigir; }
    void btnCorrigirClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    EstoqueFiscalLogica& m_logica;
    QTableWidget* m_grade = nullptr;
    QPushButton* m_corrigir = nullptr;
};

// The wait window of an exchange with the tax authority is the NF-e module's (espera_nfe.h).
using issuing::executarComEspera;

} // namespace quorel::pos
