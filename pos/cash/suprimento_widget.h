/*
 * Declares the dialog for cash withdrawals and supplies, which owns its logic object as a value
 * member and hands out its input widgets, so a caller can fill the fields and call btnGravarClick
 * without sending key events.
 */
#pragma once
// "SANGRIA" / "SUPRIMENTO": the supply and withdrawal dialog over SuprimentoSangriaLogica.
#include "pos/cash/suprimento.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorel::pos {

class TFrmSuprimento_Sangria : public QDialog {
    Q_OBJECT
public:
    // vTipo: "1" withdrawal, "2" supply. vConta: the session's account name.
    TFrmSuprimento_Sangria(TDados& dados, Dialogos& dialogos, TDMImpressao& impressao, const QString& vTipo,
                           const QString& vConta, QWidget* parent = nullptr);
    // The reference points into the dialog, so it must not be used after the dialog is destroyed.
    SuprimentoSangriaLogica& logica() { return m_logica; }
    QLineEdit* edtHistorico() const { return m_historico; }
    QLineEdit* edtValor() const { return m_valor; }
    QComboBox* cbPlano() const { return m_plano; }
    QComboBox* cbTipo() const { return m_destino; }
    QPushButton* btnGravar() const { return m_gravar; }
    void btnGravarClick();

protected:
    // Sees events only of objects that had this dialog installed as their filter; returning true
    // stops the event there.
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    SuprimentoSangriaLogica m_logica;
    QList<SuprimentoSangriaLogica::Plano> m_planos;
    QLineEdit* m_historico;
    QLineEdit* m_valor;
    QComboBox* m_plano;
    QComboBox* m_destino;
    QPushButton* m_gravar;
    QPushButton* m_cancelar;
};

} // namespace quorel::pos
