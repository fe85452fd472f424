#pragma once
// The non-fiscal printouts of a sale: the order on the terminal's roll ("DOCUMENTO NAO FISCAL",
// in the receipt tag language), one ticket per unit of the products that print tickets, the A4
// order's data and variables, and the payment summary text.
#include "base/currency.h"
#include "report/dados.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quorel {

class TDados;

namespace pos {

// Fixed-width texts of the roll: a text cut to its width or padded with blanks.
QString campoEsquerda(const QString& texto, int largura);
QString campoDireita(const QString& texto, int largura);
// Centred in `largura` characters between '*' fill characters.
QString centralizado(const QString& texto, int largura);
// Delphi-style number masks of the roll: "0.00" ("1234,50"), ",0.00" ("1.234,50"),
// "###,##00.00" ("05,00", "1.234,50") and "##00.00" ("07,50").
QString formatoPedido(Currency valor, const QString& mascara);
// A quantity as the roll prints it: "1", "2,5", "0,125".
QString textoQuantidade(Currency qtd);

class ImpressaoPedido {
public:
    explicit ImpressaoPedido(TDados& dados);

    // The order of a sale, one line per item of the list. `endereco`: "Imprimir Endereço do
    // Cliente"; `caixa`: printed on a cash terminal (totals, payments); `colunas`: the roll's
    // width; `agora`: the time printed.
    QStringList linhasPedido(int venda, bool endereco, bool caixa, int colunas, const QTime& agora = QTime::currentTime()) const;
    // The tickets of the sale: per item whose product prints tickets, its quantity rounded half
    // to even (2.5 gives 2, 3.5 gives 4).
    QList<QStringList> tickets(int venda, int colunas, const QTime& agora = QTime::currentTime()) const;
    // "|" + DESCRICAO:0,00| per payment above zero, at most 250 characters (FORMA_PAGAMENTO).
    QString Parcelas(int venda) const;
    // The A4 order: "frxDBPV", "frxDBItens", "frxDBEmpresa", "frxDBCliente".
    relatorio::Dados dadosA4(int venda) const;
    // "FPG" and "FFPG".
    relatorio::Variaveis variaveisA4(int venda) const;

private:
    TDados& m_dados;
};

} // namespace pos
} // namespace quorel
