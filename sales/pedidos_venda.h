#pragma once
// The sales list (TfrmPedidoVenda, "MNVendas", without its window): the login company's sales
// of a period (from Monday), by status and kind ("Pedidos": no fiscal receipt number above 1,
// "Cupom": one), searched by the chosen column (typed text always bound); the lines of the
// selected sale; its cancellation; the roll reprint (its copy in "caixa.txt").
//
// Cancelling is one transaction: the status, the financial reversal (TDados::EstornaFinanceiro),
// the serial numbers freed and the stock put back (real, variant, components) commit together or
// not at all. It is refused for a cancelled sale, one with money received on its instalments,
// one with an NFC-e issued, one with returned quantities; a finished sale needs a supervisor.
#include "base/currency.h"
#include "sales/lista_pesquisa.h"
#include "stock/comum.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class EmailLogica;
class TDados;
struct EstornoVenda;

namespace pos {
class TDMImpressao;
}

namespace vendas {

enum class AbaSituacaoVenda {
    Todos = 0,
    Aberto,
    Gravado,
    Fechado,
    Cancelado
};
enum class AbaTipoVenda {
    Pedidos = 0,
    Cupom,
    Todos
};

struct LinhaPedidoVenda {
    int codigo = 0;
    QDate data;
    QString cliente, vendedor, situacao, tipo;
    Currency total;
};

struct ItemPedidoVenda {
    int item = 0, produto = 0;
    QString descricao;
    Quantidade qtd;
    Currency preco, valorItem, desconto, total;
};

// "ABERTO", "EM ABERTO", "GRAVADO", "FECHADO", "CANCELADO"; blank for another letter.
QString textoSituacaoVenda(const QString& situacao);
// "PEDIDO" or "VENDA"; blank for another letter.
QString textoTipoVenda(const QString& tipo);

class PedidosVendaLogica : public ListaPesquisa<LinhaPedidoVenda> {
public:
    PedidosVendaLogica(TDados& dados, Dialogos& dialogos);

    static QStringList titulosBase();

    QDate inicio, fim;
    // The period as typed ("dd/MM/yyyy"): a text that is no date is refused with its message and
    // the list keeps what it had.
    bool definirPeriodo(const QString& inicioTexto, const QString& fimTexto);
    AbaSituacaoVenda abaSituacao = AbaSituacaoVenda::Todos;
    AbaTipoVenda abaTipo = AbaTipoVenda::Pedidos;
    void setTexto(const QString& texto) { m_texto = texto.trimmed().toUpper(); }
    const QString& texto() const { return m_texto; }
    // Whether the search edit takes the character for the chosen column: digits only for
    // "Número", digits and the comma for "Total".
    bool aceitaCaractere(QChar c) const;
    // A title click: the text cleared, the same column toggles ascending and descending, another
    // starts ascending; the search runs.
    void cliqueTitulo(int coluna);
    // On opening: the first title clicked, so the newest sale comes first.
    void abrir();

    void localiza();
    QList<ItemPedidoVenda> itens() const;
    // F5: searched again, back on the sale that was current.
    void atualizar();

    // The cancel button shows only with the user's EDITAR right.
    void carregarDireitos();
    bool podeCancelar = true;
    std::function<bool()> autorizarSupervisor;

    // F4 on the current sale.
    bool cancelar();

    // The roll text of the current sale; `caixa` tells whether this terminal is a cash terminal.
    QStringList linhasBobina(bool caixa, bool endereco, const QDateTime& agora = QDateTime::currentDateTime()) const;
    bool imprimirBobina(pos::TDMImpressao& impressao, bool endereco);

    // The A4 print ("Visualizar"): "RelPedidoVenda" ("RelPedidoVendaEntrega" with the customer's
    // address) over frxDBPV, frxDBItens, frxDBEmpresa and frxDBCliente, with the variables "FPG"
    // (" TOTAL:" and the total) and "FFPG" (the payments, then " Parc:" and the instalments).
    estoque::PedidoRelatorio relatorio(bool entrega) const;
    estoque::MostrarRelatorio mostrarRelatorio;
    bool visualizar(bool entrega);
    // F9: "Temp/PDV.PDF" and the e-mail dialog, filled through the hook.
    std::function<void(const std::function<void(EmailLogica&)>& preparar)> abrirEmail;
    bool enviarEmail();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_texto;
};

// The cancellation itself, for a caller that has made its checks and asked its questions: in one
// transaction, the sale locked and checked again, its status 'C', its financial reversal, its
// serials and its stock (the items that took it: not those of a service order). Throws Erro
// with the refusal's message when the sale cannot be cancelled (nothing changed). Returns what
// the financial reversal took back.
EstornoVenda cancelarVenda(TDados& dados, int venda);

} // namespace vendas
} // namespace quorel
