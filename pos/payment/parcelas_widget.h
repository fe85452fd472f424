#pragma once
// The posting dialogs of the payment screen: "Contas Receber | Parcelas" (TfrmCRParcela) over
// ParcelasLogica and "Conta do Depósito" (TFrmContaDeposito) over ContaDepositoLogica.
#include "pos/payment/pagamento.h"
#include "pos/payment/parcelas.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorel::pos {

class TfrmCRParcela : public QDialog {
    Q_OBJECT
public:
    TfrmCRParcela(ParcelasLogica& logica, QWidget* pai = nullptr);
    QTableWidget* grade() const { return m_grade; }
    QLineEdit* edtParcelas() const { return m_parcelas; }
    QLineEdit* edtIntervalo() const { return m_intervalo; }
    QFrame* painelCarne() const { return m_carne; }
    void atualizar();
    // The slips and the booklet shown (the program's; tests replace them).
    std::function<void(const QString& modelo, const relatorio::Dados&)> mostrarCarne;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void executar(const std::function<void()>& acao);
    void gravarCelula(int linha);
    ParcelasLogica& m_logica;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_parcelas = nullptr;
    QLineEdit* m_intervalo = nullptr;
    QTableWidget* m_grade = nullptr;
    QLabel* m_soma = nullptr;
    QFrame* m_carne = nullptr;
    QPushButton* m_gerar = nullptr;
    QPushButton* m_boleto = nullptr;
    bool m_sincronizando = false;
};

class TFrmContaDeposito : public QDialog {
    Q_OBJECT
public:
    TFrmContaDeposito(ContaDepositoLogica& logica, QWidget* pai = nullptr);
    QComboBox* cbConta() const { return m_conta; }
    // The chosen account once concluded; nothing when cancelled.
    std::optional<int> conta() const { return m_escolhida; }
    void concluir();
    void cancelar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    ContaDepositoLogica& m_logica;
    QComboBox* m_conta = nullptr;
    std::optional<int> m_escolhida;
    bool m_podeFechar = false;
};

} // namespace quorel::pos
