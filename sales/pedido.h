#pragma once
// Seed and salt orders (TfrmPedido and TfrmCadPedido without their windows): a farmer's order of
// bags of seed or salt from a supplier, with a commission per item. The kind ("SEMENTE" or
// "SAL", TDados::tela when the screen opens) chooses the orders listed, the kind of new ones, the
// editor's item grid and the report layout ("RelSementes" or "RelSal").
//
// Orders move no stock and create no receivable: finishing one may record its commission in the
// supplier's running account (FichaPedidoLogica) and copies its addresses into the customer's
// records when the order names a customer.
//
// Keys come from the generators (TDados::Numerador); the order number has a generator of its
// own, one sequence for both kinds and all companies. Each user action is one transaction: an
// item written together with the order's totals it changes.
#include "base/currency.h"
#include "sales/lista_pesquisa.h"
#include "stock/comum.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace quorel {

class Dialogos;
class EmailLogica;
class TDados;

namespace vendas {

// --- the order's header, as a table of its editable columns ---------------------------------

enum class TipoCampoPedido {
    Texto,
    Memo,
    Uf,
    Frete,
    FormaPagamento
};

struct CampoPedido {
    const char* coluna;
    const char* rotulo;
    int tamanho; // characters the column holds
    const char* pagina; // the editor's page; empty: the header
    TipoCampoPedido tipo = TipoCampoPedido::Texto;
    bool maiusculas = true;
};
// The typed columns of PEDIDO_MASTER, in the editor's order.
const QList<CampoPedido>& camposPedido();
// The editor's pages, in order.
QStringList paginasPedido();

// "A VISTA", "A PRAZO", "CHEQUE", "ORDEM DE PAGAMENTO", "COB. BANCÁRIA": the texts offered.
QStringList formasPagamentoPedido();
// The one letter kept in FORMA_PAGAMENTO for a text offered (empty for another text), and back.
QString letraFormaPagamento(const QString& texto);
QString textoFormaPagamento(const QString& letra);
// "NOVO", "ALTERANDO", "FECHADA", "CANCELADA" for 'N', 'A', 'F', 'C'.
QString textoSituacaoPedido(const QString& situacao);
// "Lançamento de Pedidos [SEMENTES]" / "Lançamento de Pedidos [SAL]".
QString tituloEditorPedido(const QString& tipo);

// --- items --------------------------------------------------------------------------------

struct ItemPedido {
    int codigo = 0;
    QString produto;
    Quantidade quantidade, capacidade, peso;
    Currency preco, total, vc, frete, descontoFrete, totalLiquido, comissao, totalComissao;
};

enum class CampoItem {
    Quantidade,
    Capacidade,
    Produto,
    Vc,
    Preco,
    Total,
    Peso,
    Frete,
    DescontoFrete,
    TotalLiquido,
    Comissao,
    TotalComissao
};

struct ColunaItemPedido {
    CampoItem campo;
    const char* titulo;
    bool somenteLeitura;
};
// The item grid's columns for the kind ("Sementes" or "Sal" page).
QList<ColunaItemPedido> colunasItens(bool sal);

// The item's results, recomputed whatever was typed into them: for salt PESO = QUANTIDADE ×
// CAPACIDADE; TOTAL = QUANTIDADE × PRECO; DESCONTO_FRETE = PESO × FRETE; TOTAL_LIQUIDO = TOTAL −
// DESCONTO_FRETE; TOTAL_COMISSAO = TOTAL_LIQUIDO × COMISSAO / 100. Money to two decimals, weight to
// three, halves away from zero.
void calcularItem(ItemPedido& item, bool sal);
// A cell's value as the grid shows it.
QString textoItem(const ItemPedido& item, CampoItem campo);

// --- the editor ---------------------------------------------------------------------------

class PedidoEditorLogica {
public:
    enum class Modo {
        Edicao,
        Visualizacao
    };
    PedidoEditorLogica(TDados& dados, Dialogos& dialogos);

    // A new order of the kind for the current company: key and number drawn, status 'A', today,
    // GERA_FINANCEIRO 'S'. Written with the first post (an item added or the editor saved).
    void novo(const QString& tipo);
    // The order `codigo` of the current company; false when gone. `reabrir`: status 'A', written
    // with the next post.
    bool abrir(int codigo, bool reabrir = false);
    void setModo(Modo m) { m_modo = m; }
    bool editavel() const { return m_modo == Modo::Edicao; }

    int codigo() const { return m_campos.value(QStringLiteral("CODIGO")).toInt(); }
    QString tipo() const { return m_campos.value(QStringLiteral("TIPO")).toString(); }
    bool sal() const { return tipo() == QLatin1String("SAL"); }
    QVariant campo(const QString& coluna) const { return m_campos.value(coluna); }
    // A typed header value (texts as given; the window upper-cases them).
    void setCampo(const QString& coluna, const QVariant& valor);
    bool modificado() const { return m_modificado; }
    bool gravado() const { return m_gravado; }
    // The status text at the top: "NOVO" before the order is written.
    QString textoSituacao() const;
    Currency total(const char* coluna) const;

    // The header written (insert or update).
    void postar();

    QList<ItemPedido> itens() const;
    // A new item (QUANTIDADE 1, PRECO 0), the header posted first. Returns its key.
    int adicionarItem();
    // A cell typed: the value read (numbers as typed, comma or point), the results recomputed,
    // the item and the order's totals written. False with a message for a value that is no number.
    bool alterarItem(int item, CampoItem campo, const QString& texto);
    // Ctrl+Delete: the item deleted and the totals recomputed.
    bool excluirItem(int item);
    // The order's four totals from its items, posted.
    void CalculaTotais();

    // F3: "Informe os Itens do Pedido!", "Informe o Fornecedor!", the confirmation, the commission
    // dialog (through abrirFicha) when asked and there is commission; then status 'F' and the
    // addresses copied, in one transaction. True when the editor closes.
    bool finalizar();
    std::function<bool(Currency total, int pedido, int pessoa, const QString& tipo)> abrirFicha;
    // Esc: "Tem certeza de que deseja sair?".
    bool sair();
    // Closing with unposted changes: "Deseja salvar PEDIDO?" (No drops them).
    void fechar();

    // People with FORN 'S', by name.
    QList<std::pair<int, QString>> fornecedores() const;
    QString empresa() const;

private:
    void gravarCabecalho();
    void gravarTotais();
    void copiarEndereco(const char* tabela, const char* sufixo, bool fone);

    TDados& m_dados;
    Dialogos& m_dialogos;
    QVariantMap m_campos;
    QHash<QString, Currency> m_totais;
    bool m_gravado = false, m_modificado = false;
    Modo m_modo = Modo::Edicao;
};

// --- the list -----------------------------------------------------------------------------

enum class AbaPedido {
    Todos = 0,
    Aberto,
    Gravado,
    Fechado,
    Cancelado
};

struct LinhaPedido {
    int codigo = 0, numero = 0;
    QDate data;
    QString cliente, propriedade, situacao;
    Currency total;
};

class PedidosLogica : public ListaPesquisa<LinhaPedido> {
public:
    // `tipo`: TDados::tela when the screen opens.
    PedidosLogica(TDados& dados, Dialogos& dialogos, QString tipo);
    const QString& tipo() const { return m_tipo; }

    static QStringList titulosBase();

    // The first day of the month and today.
    QDate inicio, fim;
    // The period as typed ("dd/MM/yyyy"): a text that is no date is refused with its message.
    bool definirPeriodo(const QString& inicioTexto, const QString& fimTexto);
    AbaPedido aba = AbaPedido::Todos;
    void setTexto(const QString& texto) { m_texto = texto.trimmed().toUpper(); }
    bool aceitaCaractere(QChar c) const;
    void cliqueTitulo(int coluna);
    // On showing: the rights read and the date column clicked (newest first).
    void abrir();

    void localiza();
    void atualizar();

    void carregarDireitos();
    bool podeIncluir = true, podeEditar = true;
    std::function<bool()> autorizarSupervisor;

    enum class ModoEditor {
        Novo,
        Alterar,
        Visualizar
    };
    // Opens the editor (the window, or a test, fills and shows it).
    std::function<void(ModoEditor modo, int codigo)> abrirEditor;
    bool novo();
    bool alterar();
    bool visualizar();
    bool cancelar();

    // The order's report: "RelSementes" or "RelSal" with frxDBPV, frxDBItens, frxDBEmpresa,
    // frxDBEntrega and frxDBCobranca.
    estoque::PedidoRelatorio relatorio() const;
    estoque::MostrarRelatorio mostrarRelatorio;
    bool imprimir();
    // "Temp/PEDIDO.PDF" and the e-mail dialog, filled through the hook.
    std::function<void(const std::function<void(EmailLogica&)>& preparar)> abrirEmail;
    bool enviarEmail();

private:
    // F3 and F4 on the current order: its code once the action may go on (a cancelled order is
    // refused with `recusaCancelado`; a finished one needs the supervisor unless the user is
    // one), else 0.
    int pedidoAutorizado(const QString& recusaCancelado);
    QString situacaoAtual(int codigo) const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_tipo;
    QString m_texto;
};

} // namespace vendas
} // namespace quorel
