/*
 * Declares the form that shows a CadReceberLogica and writes the typed values back to it. The
 * private overrides plug it into the save and leave steps of DialogoLancamento.
 */
#pragma once
// "Cadastro de Contas à Receber": the modal form over CadReceberLogica.
#include "finance/dialogo_lancamento.h"
#include "finance/receber.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace quorel::financeiro {

// Keeps a reference to the logic, which must outlive the form. The accessors hand out widgets that
// the form owns through Qt's parent tree, so callers must not delete them.
class TfrmCadReceber : public DialogoLancamento {
    Q_OBJECT
public:
    TfrmCadReceber(CadReceberLogica& logica, QWidget* pai = nullptr);
    QComboBox* cbCliente() const { return m_cliente; }
    QComboBox* cbTipo() const { return m_tipo; }
    QLineEdit* edtDocumento() const { return m_doc; }
    QLineEdit* edtVencimento() const { return m_vencimento; }
    QLineEdit* edtValor() const { return m_valor; }
    QSpinBox* spnParcelas() const { return m_parcelas; }

private:
    void escrever() override;
    bool gravarLogica() override;
    bool sairLogica() override;
    QString campoRecusado() const override;
    CadReceberLogica& m_logica;
    QLineEdit* m_emissao = nullptr;
    QComboBox* m_tipo = nullptr;
    QLineEdit* m_doc = nullptr;
    QComboBox* m_cliente = nullptr;
    QLineEdit* m_vencimento = nullptr;
    QLineEdit* m_historico = nullptr;
    QLineEdit* m_valor = nullptr;
    QSpinBox* m_parcelas = nullptr;
};

} // namespace quorel::financeiro
