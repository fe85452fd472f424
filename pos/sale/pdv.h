#pragma once
// The counter sale screen's logic: its three modes (PDV, RESTAURANTE, DELIVERY), the show
// sequence every mode change repeats, which buttons and panels are on, the key table, the column
// layout by screen width, the operator's open sale (found or created, concluded, cancelled) and
// the cash session seen from the screen (is one open, is it from today, the caption, the start
// of the closing). The widget (pdv_widget.h) only shows this state and wires the keys; tests
// drive this class on a real database without a window.
//
// What other screens do is reached through replaceable hooks (pagamento for F7, resumoCaixa,
// supervisor, ...), so the sale screen links and is tested before them; an unset hook's stand-in
// says "... não disponível nesta versão." and changes nothing. The open sale is found or created
// with the operator's USUARIOS row updated first as a lock, so two terminals of one operator end
// with one open sale. Cash-session lots come from GEN_LOTE_CAIXA, kept at or above every lot
// already written. A terminal whose VENDAS_TERMINAIS.EH_CAIXA is not "S" is a pre-sale station: F7
// runs pagamentoPrevenda and saves the order "G" (with the salesperson chosen with F3) for a cash
// register to import.
#include "base/currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;
class TDMEstoque;

namespace pos {

// Modes of the screen, in the order of the mode combo and of the pages.
enum class Modo {
    PDV = 0,
    Restaurante = 1,
    Delivery = 2
};
QString textoModo(Modo m); // "PDV", "RESTAURANTE", "DELIVERY"
Modo modoDoTexto(const QString& texto);

// What a key of the screen asks for. The screen runs it (the logic runs its own share of it).
enum class Acao {
    Nenhuma,
    Sair, // Esc: asks to leave
    FocoTelefone, // F1 (delivery)
    AbrirCaixa, // F2 with no open session
    FecharCaixa, // F2 with an open session
    Vendedor, // F3
    BuscaAvancada, // F4
    Importar, // F5
    CancelarVenda, // F6
    ConcluirVenda, // F7
    Resumo, // F8
    Retirada, // F9
    Suprimento, // F10
    RemoverItem, // F11
    FocoProduto, // F12
    DeletarItem, // Del
    Desconto, // Ctrl+D
    Reimprimir, // Ctrl+I
    Tef, // Ctrl+T
    ImprimirPedido, // Ctrl+S
    ImprimirItem, // Ctrl+E
    TransferirMesa, // Ctrl+B
    AtualizarMesas, // Ctrl+M
    AbrirMesa, // Ctrl+N
};

// Where the focus is when a key arrives (the Del key depends on it).
struct Foco {
    bool buscaVisivel = false; // the product search grid lies over the item grid
    bool emGradeItens = false; // focus in one of the three item grids
    bool emCampoProduto = false; // focus in the product field of the active page
    bool campoProdutoPVazio = true; // the PDV product field holds no text
};

// Column widths of the item grid and the product search grid, and where the seven header labels
// above the item grid stand.
struct LayoutColunas {
    QList<int> itens; // 7 columns
    QList<int> busca; // 6 columns
    QList<int> rotulos; // left of "Item", "Código", "Descrição", "Qtde", "Und", "Preço", "Total"
};

// The open sale as the screen shows it.
struct Venda {
    int codigo = 0;
    QString situacao, tipo, tela, nome;
    int cliente = 0, usuario = 0, empresa = 0, caixa = 0, lote = 0, mesa = 0;
    QDate emissao;
    Currency total;
    bool existe() const { return codigo > 0; }
};

struct ItemVenda {
    int item = 0;
    int produto = 0;
    QString descricao, unidade;
    Quantidade qtd;
    Currency preco, total;
};

class PDVLogica {
public:
    PDVLogica(TDados& dados, Dialogos& dialogos, TDMEstoque& estoque);

    // --- hand-overs to screens of other parts of the program (replaceable) ------------------
    // The payment screen: runs for the open sale and answers whether the sale was concluded.
    // Until it exists a stand-in reports that it is not available and changes nothing.
    std::function<bool(int venda)> pagamento;
    // The closing summary: answers whether the operator finalised the closing. Stand-in as above.
    std::function<bool()> resumoCaixa;
    // Supervisor authorisation (shows the supervisor dialog); answers TDados::vAutorizar.
    std::function<bool()> supervisor;
    // The supply ("2") and withdrawal ("1") dialog, the look-only cash summary (F8) and the NFC-e
    // reprint screen. Unset, the stand-in message.
    std::function<void(const QString& vTipo)> suprimentoSangria;
    std::function<void()> resumoVisualizar;
    std::function<void()> reimprimir;
    // Called after each item's stock was given back during a cancellation (tests inject faults).
    std::function<void(int item)> aposDevolverItem;
    // The payment screen in its pre-sale form (no payment rows): answers whether the order is to
    // be saved for a cash register. Unset, a "Confirmação" with the order's number and total.
    std::function<bool(int venda)> pagamentoPrevenda;
    // The salesperson pick dialog, preset with the sale's salesperson; hands back the code and
    // the name chosen (whatever way it was closed). Unset, nothing is chosen.
    std::function<void(int& idVendedor, QString& vNome)> consultaVendedor;
    // The order import (F5), the instalment receipt and the card terminal's administration
    // (Ctrl+T). Unset, F5 gives the stand-in message, the receipt answers "Em construção" and
    // Ctrl+T runs the administration of the terminal's card service.
    std::function<void()> importar, receberParcela, administrativoTef;
    // The restaurant's tables and the order tickets: Ctrl+N, Ctrl+B, Ctrl+M, Ctrl+E and Ctrl+S.
    // Unset, the stand-in message.
    std::function<void(Acao)> acaoRestaurante;
    // The show sequence's step for the restaurant tables (read again, the current one kept);
    // runs before the current table's order is opened.
    std::function<void()> aoMostrarRestaurante;

    // --- frame ----------------------------------------------------------------------------
    // Creation: permissions, the terminal row, the pages the terminal may show, the mode's page,
    // then the show sequence. Messages go through Dialogos; afterwards fechar() tells whether
    // the screen must close (terminal not registered).
    void FormCreate();
    // The show sequence (form show and every mode change). Errors of the cash-day check and of
    // the open sale propagate after the caption and the closed-cash reminder were set up.
    void FormShow();
    // The mode combo or a page tab: switches the mode and runs the show sequence.
    void cbTelaPDVChange(Modo modo);
    void habilitacampos(bool valor);
    void ConfiguraTipodecaixa();
    // Reopens the terminal row; false (after "Terminal não cadastrado!") when there is none.
    bool PesquisaTipoTerminal();

    static LayoutColunas tamanho(int larguraTela);
    static QString TiraPontos(const QString& texto);

    // The key table: what a key asks for in the current state. Qt key codes and modifiers.
    Acao acaoDaTecla(int key, int modificadores, const Foco& foco) const;
    // Runs the share of an action that is the logic's (sale, cash session, messages of what is
    // not available yet). Returns false when the screen must do it (dialogs, focus, leaving).
    bool executar(Acao acao);

    Modo modo() const;
    bool fechar() const { return m_fechar; }
    bool abaVisivel(Modo m) const { return m_abas.value(static_cast<int>(m)); }
    // Visible and enabled state of the screen's buttons, labels and panels by component name.
    bool visivel(const QString& nome) const { return m_visivel.value(nome, true); }
    bool habilitado(const QString& nome) const { return m_habilitado.value(nome, true); }
    bool somenteLeituraQtd() const { return m_roQtd; }
    bool somenteLeituraPreco() const { return m_roPreco; }
    QString dicaProduto() const { return m_dicaProduto; }
    int tagCaixa() const { return m_tagCaixa; }
    QString ehCaixaRapido() const { return m_caixaRapido; }
    bool caixaAberto() const { return m_caixaAberto; }
    bool pesquisaProduto() const { return m_pesquisaProduto; }
    bool timerCaixaFechado() const { return m_timer; }
    QString legenda() const { return m_legenda; }
    // NFC-e replaced in contingency still open at the authority: the warning with the time left
    // to cancel each (issuing::AvisoNFCeSubstituidas), empty when there is none. Read again by
    // the show sequence and after every sale the screen concludes.
    QString avisoFiscal() const { return m_avisoFiscal; }
    void lerAvisoFiscal(const QDateTime& agora = QDateTime::currentDateTime());
    QString painel(int i) const { return m_paineis.value(i); }
    QString vConta() const { return m_vConta; }
    QString operador() const;
    // The company's trade name, shown beside "Loja".
    QString loja() const;

    // --- sale record lifecycle ----------------------------------------------------------------
    // The restaurant table the page stands on (0 = none). Set by the restaurant page.
    int mesaAtual = 0;
    // Key of the operator's open sale of the company and mode (0 = none).
    int BuscaNumeroVenda();
    // Reopens or creates the operator's open sale, stamping today and the current session on an
    // old one. Two terminals of the same operator racing here end with one open sale.
    void VendaExiste();
    // The same without showing it (joins the caller's transaction): the sale's key.
    int garantirVenda();
    // The restaurant page: the operator's open order of the current table when there is one,
    // else no sale (an order is started when a table is opened or its first item is typed).
    void VendaDaMesa();
    // The sale the mode shows after a show sequence, a session opened or a cancellation refused:
    // in the restaurant the operator's order of the current table (reopened or started while the
    // table is occupied; none for a free table), in the other modes the open sale.
    void AbreVendaDoModo();
    void InsereVenda();
    void AbreVenda(int codigo);
    const Venda& venda() const { return m_venda; }
    const QList<ItemVenda>& itens() const { return m_itens; }
    // F7: the checks, then the payment screen; FinalizaVenda when it concluded the sale.
    void btnFinalizaClick();
    void FinalizaVenda();
    // F6: asks, then cancels the sale in one transaction (financial rows, status, stock back).
    void btnCancVendaClick();
    // Warning about an NFC-e issued for the sale ("CANCELA VENDA"); empty otherwise.
    QString GerouNFCe(const QString& contexto);

    // --- cash session -----------------------------------------------------------------------
    bool SituacaoCaixa();
    // The day check of an open session: a session of an earlier day asks to be closed; refused,
    // the sale buttons are disabled and "Caixa não é de hoje!" is raised.
    void CaixaHoje();
    void MostraCaixa();
    // The closed-cash reminder (once after a show sequence): true when the operator wants to open
    // a session now.
    bool TimerCaixaFechadoTimer();
    // After the opening dialog opened a session.
    void aposAbrirCaixa();
    // F2 with an open session: the summary, then (when finalised) the session is freed and the
    // screen closes.
    // A session with NFC-e still in contingency ("O") is warned about first (24 hours to send).
    void FecharCaixa();
    bool vPodeFecharCaixa = false;
    // The session's NFC-e issued in contingency and not yet authorised.
    int nfcePendentesDoCaixa();

    // --- pre-sale station and salesperson (pos/prevenda.cpp) ----------------------------------
    // A terminal that is not a cash register takes orders: caption "PV - Pedido de Venda",
    // "PRÉ-VENDA" in the status bar, the sale controls on and the cash buttons off.
    void HabilitaPreVenda();
    // F7 on a pre-sale station once confirmed: the order is saved ('G') for a cash register.
    void FecharPrevenda();
    // F3: the pick dialog, then the salesperson is written into the open sale and shown.
    void btnVendedorClick();
    void AtualizaVendedor(int idVendedor);
    void btnReceberClick();
    // A new open sale of this operator for a customer (a delivery call), even when another is
    // open; it becomes the screen's sale.
    void NovaVendaCliente(int cliente);

private:
    QVariant empresa(const QString& campo) const;
    QVariant terminal(const QString& campo) const;
    QVariant parametro(const QString& campo) const;
    QString flagEmpresa(const QString& campo) const;
    void definirVisivel(const QStringList& nomes, bool v);
    void definirHabilitado(const QStringList& nomes, bool v);
    void mostrarSequencia();
    int novaVenda(const QString& tipo, int cliente = 0);
    QString tipoNovaVenda() const;
    void legendaPreVenda();
    void carregarItens();
    void lerVenda(int codigo);
    void desabilitarVenda();

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque& m_estoque;
    bool m_fechar = false;
    bool m_terminal = false;
    QHash<int, bool> m_abas;
    QHash<QString, bool> m_visivel, m_habilitado;
    bool m_roQtd = true, m_roPreco = false;
    QString m_dicaProduto = QStringLiteral("Informe o Produto");
    int m_tagCaixa = 1;
    QString m_caixaRapido;
    bool m_caixaAberto = false;
    bool m_pesquisaProduto = false;
    bool m_timer = false;
    QString m_legenda;
    QString m_avisoFiscal;
    QStringList m_paineis {{}, {}, {}, {}};
    QString m_vConta;
    QDate m_abertura;
    Venda m_venda;
    QList<ItemVenda> m_itens;
};

// The opening dialog's logic: the free active point-of-sale accounts and the opening itself.
class AbreCaixaLogica {
public:
    struct Conta {
        int codigo = 0;
        QString descricao;
    };
    AbreCaixaLogica(TDados& dados, Dialogos& dialogos, PDVLogica* pdv = nullptr);
    // Free ('F' or never opened), active point-of-sale accounts of every company, by description.
    QList<Conta> contas() const;
    // The account chosen when the list is shown (the only one, else none: -1).
    int contaInicial() const;
    // What the dialog says when there is no drawer to open: what to create and where.
    static QString semCaixa();
    // Keys the amount field takes: digits, the comma, Backspace, Tab, Enter and Esc.
    static bool teclaAceita(QChar c);
    // "F10 | Abrir": opens a session on the account (-1 = none chosen) with the typed float.
    // The account, the opening movement and the cash-book row are written in one transaction.
    // True when the dialog may close; false after a message (nothing written).
    bool AbrePDV(int conta, const QString& valor);
    // "Esc | Sair": true when the operator confirmed leaving.
    bool sair();

private:
    int novoLote();
    TDados& m_dados;
    Dialogos& m_dialogos;
    PDVLogica* m_pdv;
};

// The message the stand-ins of screens not built yet show.
QString mensagemIndisponivel(const QString& tela);

} // namespace pos
} // namespace quorel
