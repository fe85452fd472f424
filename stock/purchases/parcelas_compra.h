#pragma once
// The purchase instalments (TfrmCPParcela without its window): the purchase's amount split into
// payables and an optional cash down payment. Nothing is written here: what the dialog
// concludes is handed to the finishing of the purchase, which replaces the purchase's payables
// and down payment with it in the same transaction as the rest. A cancelled dialog leaves the
// purchase's payables, prices, stock and status as they were.
#include "app/data/pagar.h"
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;

namespace compras {

struct ParcelaCompra {
    QString doc; // "<purchase>/<n>"
    QDate vencimento;
    Currency valor;
};

class CPParcelaLogica {
public:
    CPParcelaLogica(TDados& dados, Dialogos& dialogos);

    // What finishing hands over before showing: the purchase, its supplier and the amount
    // ("SubTotal" and "Total" both the purchase's TOTAL, "Parcelas" "1", "Intervalo" "1",
    // "Entrada(Dinheiro)" "0,00").
    void iniciar(int compra, int fornecedor, int empresa, const QString& nomeFornecedor, Currency valor);
    int idCompra() const { return m_compra; }

    // The fields as typed (digits and the comma only; the window filters the keys).
    QString parcelas = QStringLiteral("1");
    QString intervalo = QStringLiteral("1");
    QString entrada = QStringLiteral("0,00");
    // "SubTotal" and "Total", formatted "0,00".
    QString subTotal() const { return m_subTotal.toStringBR(2).remove(u'.'); }
    QString total() const { return m_total.toStringBR(2).remove(u'.'); }
    Currency valorTotal() const { return m_total; }
    // Leaving "Entrada(Dinheiro)": Total := SubTotal - Entrada.
    void sairEntrada();

    // F2 "Gerar": the count and interval checked ("Digite o numero de parcelas ",
    // "Digite o intervalo entre parcelas "), then Total split into that many instalments, each
    // rounded to two places (halves away from zero), the first absorbing the difference, due
    // every `intervalo` days from today. False when a check stopped it.
    bool gerar(const QDate& hoje = QDate::currentDate());
    // F3 "Excluir": the instalments go.
    void excluir();
    // A grid edit of an instalment.
    void definirParcela(int linha, const QString& doc, const QDate& vencimento, Currency valor);
    const QList<ParcelaCompra>& linhas() const { return m_linhas; }
    Currency totalParcelas() const;

    // F5 "Concluir": with Total above 0 the instalments must exist ("Gere as parcelas!") and add
    // up to it ("Total das parcelas difere do Total das Compras!"). True: accepted.
    bool concluir();
    // F4 "Cancelar" (or the window closed otherwise).
    void cancelar();
    // The outcome: both true once concluded, both false otherwise.
    bool vPodeFecharCompra = false;
    bool vChamaImpressao = false;

    // What finishing writes once accepted: the payables (in order) and the cash down payment
    // (0: none).
    QList<TituloPagar> titulos(const QDate& hoje = QDate::currentDate()) const;
    Currency entradaDinheiro() const { return m_entradaAceita; }
    const QString& nomeFornecedor() const { return m_nome; }

private:
    std::optional<Currency> lerEntrada() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    int m_compra = 0, m_fornecedor = 0, m_empresa = 0;
    QString m_nome;
    Currency m_subTotal, m_total, m_entradaAceita;
    QList<ParcelaCompra> m_linhas;
};

} // namespace compras
} // namespace quorel
