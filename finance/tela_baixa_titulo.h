#pragma once
// What the settlement dialogs of receivables and payables share, single and batch: the title's
// block of bold values, the interest and discount pairs (percentage and amount), the chart of
// accounts opened on the logic's entry and on none while it has none (the titles carry no entry
// and the company names no default, so the save asks for it rather than book to the list's
// first), the money fields shown from the logic by name, a pending edit reaching the logic
// before a write, the grid of a batch's titles and the "F5 | Gravar" / "Esc | Cancelar" row.
// Then the one settlement dialog and the one batch settlement dialog, each side a description
// of its captions and the order of its fields.
#include "base/currency.h"
#include "finance/baixa_lote_titulos.h"
#include "finance/baixa_titulo.h"
#include "finance/dialogo_lancamento.h"
#include "finance/formas_pagamento.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QDate;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QTableWidget;

namespace quorel::financeiro {

// "F5 | Gravar" writes; "Esc | Cancelar" closes at once, or asks the logic first with
// `cancelarPergunta` as the Esc key does.
QHBoxLayout* botoesGravarCancelar(DialogoLancamento* d, bool cancelarPergunta);

// The amount fields of a settlement by name, in the order they stand: what is due, interest as a
// percentage and an amount, due with interest, discount the same way, the total and what is paid.
struct NomesValores {
    const char *saldo, *percJuros, *juros, *saldoComJuros, *percDesconto, *desconto, *total, *pago;
};
inline constexpr NomesValores kValoresBaixa {"VALOR_PARCELA", "PERC_JUROS", "JUROS", "SALDO_C_JUROS",
                                             "PERC_DESCONTO", "DESCONTO", "TSALDO", "VALOR_RECEBIDO"};
inline constexpr NomesValores valoresLote(const char* pago)
{
    return {"SALDO", "JUROS_PERC", "JUROS_VALOR", "TOTAL_C_JUROS", "DESCONTO_PERC", "DESCONTO_VALOR", "TOTAL_FINAL", pago};
}

// Their values, in the same order.
struct ValoresBaixa {
    Currency saldo, percJuros, juros, saldoComJuros, percDesconto, desconto, total, pago;
};

class DialogoBaixaTitulo : public DialogoLancamento {
public:
    QLineEdit* campo(const QString& coluna) const;
    QComboBox* cbPlano() const { return m_plano; }

protected:
    using DialogoLancamento::DialogoLancamento;

    // The logic's values into the fields of those names.
    virtual void mostrar() = 0;

    // "Dados da Conta": `f` takes the rows.
    QGroupBox* grupoDadosConta(QFormLayout*& f);
    static QLabel* linhaNegrito(QFormLayout* f, const QString& rotulo, const QString& valor);
    // The chart-of-accounts drop-down (m_plano) on `plano`, or on none when it is not one of them.
    QComboBox* comboPlano(QWidget* pai, const QList<OpcaoCodigo>& planos, int plano, const QString& nome);
    // The amount rows, "Saldo:" to what is paid, under the side's captions of the last two; the
    // names stay for what follows.
    void linhasValores(QFormLayout* f, QWidget* pai, const NomesValores& nomes, const QString& rotuloTotal, const QString& rotuloPago,
                       bool jurosSomenteLeitura = false);
    // Leaving an editable amount hands it to the logic's step of that field.
    template <class Logica>
    void aoSairValores(Logica& l, void (Logica::*percJuros)(Currency), void (Logica::*juros)(Currency),
                       void (Logica::*percDesconto)(Currency), void (Logica::*desconto)(Currency), std::function<void(Currency)> pago)
    {
        aoSair(campo(QString::fromLatin1(m_nomes.percJuros)), l, percJuros);
        aoSair(campo(QString::fromLatin1(m_nomes.juros)), l, juros);
        aoSair(campo(QString::fromLatin1(m_nomes.percDesconto)), l, percDesconto);
        aoSair(campo(QString::fromLatin1(m_nomes.desconto)), l, desconto);
        aoSair(campo(QString::fromLatin1(m_nomes.pago)), std::move(pago));
    }
    void mostrarValores(const ValoresBaixa& v) const;
    // The amount being edited finishes its edit, so the logic has it before a write.
    void concluirEdicao() const;
    QLineEdit* campoPago() const { return campo(QString::fromLatin1(m_nomes.pago)); }

    // A percentage box and an amount box on one line.
    static QWidget* parPercentualValor(QWidget* pai, QLineEdit*& perc, QLineEdit*& valor, const QString& nomePerc,
                                       const QString& nomeValor, bool somenteLeitura = false);
    static QDateEdit* caixaData(QWidget* pai, const QDate& d, const QString& nome);
    // The titles of a batch, read-only: "Documento" and "Vencimento" (columns 1 and 2) to the
    // left, the numbers to the right, odd rows shaded.
    QTableWidget* gradeTitulos(const QStringList& titulos, const QList<QStringList>& linhas);
    // Leaving the field hands its amount to the logic, then the fields are shown again.
    void aoSair(QLineEdit* e, std::function<void(Currency)> passo);
    template <class Logica>
    void aoSair(QLineEdit* e, Logica& logica, void (Logica::*fn)(Currency))
    {
        aoSair(e, [&logica, fn](Currency v) { (logica.*fn)(v); });
    }

    QComboBox* m_plano = nullptr;
    QComboBox* m_conta = nullptr;
    QComboBox* m_forma = nullptr; // the batch's and the receipt's
    QDateEdit* m_data = nullptr;

private:
    NomesValores m_nomes = kValoresBaixa;
};

// A settlement dialog over its logic: F5 writes through it, Esc asks it (a batch is dropped
// without a question) and a refusal's field is the one it names.
template <class Logica>
class DialogoBaixa : public DialogoBaixaTitulo {
protected:
    DialogoBaixa(Logica& logica, QWidget* pai)
        : DialogoBaixaTitulo(logica.dialogos(), pai)
        , m_logica(logica)
    {
    }
    bool gravarLogica() override { return m_logica.gravar(); }
    bool sairLogica() override
    {
        if constexpr (requires { m_logica.sair(); })
            return m_logica.sair();
        else
            return true;
    }
    QString campoRecusado() const override
    {
        if constexpr (requires { m_logica.campoFoco; })
            return m_logica.campoFoco;
        else
            return {};
    }
    Logica& m_logica;
};

// What tells one side's settlement dialog from the other's.
struct TelaBaixa {
    QString objeto, titulo; // object name and window title
    int altura = 460; // 900 wide
    // "Dados da Conta": the title's values, in the side's order and captions.
    enum Dado {
        Pessoa,
        Documento,
        Emissao,
        Vencimento,
        Juros, // with the days overdue beside it where the side charges their interest
        Valor,
        Desconto,
        Pago,
        Restante,
    };
    std::vector<std::pair<Dado, QString>> dados;
    QString grupo, conta; // "Pagamento", "Conta de Origem:"
    QString rotuloTotal, rotuloPago, rotuloData;
    // The method and the cheque number of the payment ("Forma de Pagamento:", "Número Cheque:").
    bool formaECheque = false;
    bool cancelarPergunta = false; // "Esc | Cancelar" asks as Esc does
};

// "Baixar - Contas à Receber" and "Baixar - Contas à Pagar": one payment against one title.
class TfrmBaixaTitulo : public DialogoBaixa<BaixaTituloLogica> {
    Q_OBJECT
public:
    TfrmBaixaTitulo(BaixaTituloLogica& logica, const TelaBaixa& tela, QWidget* pai = nullptr);
    QLabel* lblAtraso() const { return m_atraso; } // the days overdue (none where not charged)

private:
    void escrever() override;
    void mostrar() override;
    QLabel* m_atraso = nullptr;
    QLineEdit* m_cheque = nullptr;
};

// What tells one side's batch settlement dialog from the other's.
struct TelaLote {
    QString objeto, titulo;
    int altura = 540; // 900 wide
    QString pessoa; // "Cliente: " before the name
    bool diasEJuros = false; // the titles' grid shows "Dias" and "Juros"
    QString grupo, conta;
    const char* colunaPago; // the paid total's field: TOTAL_RECEBIDO
    QString rotuloTotal, rotuloPago;
    bool dataPrimeiro = false; // "Recebido Em:" right after the batch number, and the focus there
    bool cancelarPergunta = false;
};

// The two sides' captions: "TfrmBaixaReceber", "TfrmBaixaPagar", "TfrmBaixaReceberLote" and
// "TfrmBaixaPagarLote".
const TelaBaixa& telaBaixaReceber();
const TelaBaixa& telaBaixaPagar();
const TelaLote& telaLoteReceber();
const TelaLote& telaLotePagar();

// "Baixar - Contas à Receber em Lote" and "Baixar - Contas à Pagar em Lote".
class TfrmBaixaLote : public DialogoBaixa<BaixaLoteLogica> {
    Q_OBJECT
public:
    TfrmBaixaLote(BaixaLoteLogica& logica, const TelaLote& tela, QWidget* pai = nullptr);

private:
    void escrever() override;
    void mostrar() override;
};

} // namespace quorel::financeiro
