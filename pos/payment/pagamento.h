#pragma once
// The payment screen of a counter sale ("Forma de Pagamento", TfrmFechaVenda): the sale's
// totals, one payment row (VENDAS_FPG) per active payment method keyed A to Z, the remaining
// value and the change, the customer search, the price table, discount and surcharge. The
// widget (pagamento_widget.h) only shows this state and wires the keys; tests drive this class
// on a real database without a window.
//
// The payment rows are created under a lock on the sale row, so two terminals opening one sale make
// one set. F10 (pagamento_fechamento.cpp) is one transaction: instalments through ParcelasLogica,
// tied to their payment row by FPG_VENDA, card instalments and fees, deposits, IOU notes and
// exchange credit; a refused check or a posting dialog left without concluding rolls it all back.
// The posting dialogs, the fiscal step (emissaoFiscal, emissao_nfce.h) and the card service
// (chamaTef) are hooks the window fills and tests drive. FechaVenda marks the payment rows "F",
// which the cash summary counts.
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorel {

class Dialogos;
class TDados;
class TVORaNFe;

namespace pos {

class EstoqueFiscalLogica;
class ParcelasLogica;
class TDMImpressao;

struct LinhaPagamento {
    int codigo = 0;
    int forma = 0;
    QString tipo; // VENDAS_FPG.TIPO: the method's kind when the row was made
    QString descricao; // the method's DESCRICAO
    QString geracr; // the method's movement letter
    Currency valor, troco;
    bool fezTef = false; // approved by the card-payment service: never reset
};

// The sale as the screen shows and edits it.
struct VendaPagamento {
    int codigo = 0;
    int cliente = 0;
    QString nome; // NOME
    QString razaoCliente; // VIRTUAL_CLIENTE
    QString cnpjCliente; // VIRTUAL_CNPJ
    QString vendedor; // VIRTUAL_VENDEDOR
    QString entregador;
    int codigoVendedor = 0;
    QString cpfNota, observacoes;
    Currency subtotal, percentual, desconto, percentualAcrescimo, acrescimo, total;
    Currency dinheiro, troco, totalTroca;
    int tabela = 0;
    QString tabelaNome;
    int os = 0, orcamento = 0;
    QString situacao;
    QDate emissao;
    bool temOsOuOrcamento() const { return os != 0 || orcamento != 0; }
};

struct ClienteEncontrado {
    int codigo = 0;
    QString razao, cnpj;
};

struct TabelaPrecoOpcao {
    int codigo = 0;
    QString descricao;
    Currency acrescimo;
};

// "Conta do Depósito" (TFrmContaDeposito): the bank account a deposit payment goes into.
class ContaDepositoLogica {
public:
    struct Conta {
        int codigo = 0;
        QString descricao;
    };
    ContaDepositoLogica(TDados& dados, Dialogos& dialogos);
    int idCodigo = 0; // the sale
    int idForma = 0; // the payment method
    Currency vValor; // the amount deposited
    // The bank accounts (TIPO 'B'), by description.
    QList<Conta> contas() const;
    // "F4|Concluir": "Informe a conta de destino!" without an account (-1 or 0); true when the
    // dialog may close.
    bool concluir(int conta);

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
};

class PagamentoLogica {
public:
    enum class Pagina {
        Pagamento = 0,
        Finaliza = 1
    };

    PagamentoLogica(TDados& dados, Dialogos& dialogos);
    ~PagamentoLogica();
    PagamentoLogica(const PagamentoLogica&) = delete;
    PagamentoLogica& operator=(const PagamentoLogica&) = delete;

    // --- opening (the sale screen's F7) ----------------------------------------------------
    // The set-up the sale screen does and the dialog's show: mode (price table or
    // discount/surcharge), the payments of earlier attempts zeroed (card-service rows kept),
    // one row per active method, the first row pre-filled. False when the sale is not there.
    bool abrir(int venda);

    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    // The name the sale had when the screen opened (vPessoa).
    const QString& vPessoa() const { return m_vPessoa; }
    bool vFinalizou = false;
    Pagina pagina() const { return m_pagina; }
    QString legenda() const; // "Forma de Pagamento" / "Tipo de Impressão"

    // The form's Tag: 1 discount and surcharge, 2 price table.
    int tag() const { return m_tag; }
    bool painelDesconto() const { return m_tag == 1 && m_habDesconto; }
    bool painelAcrescimo() const { return m_tag == 1 && m_habAcrescimo; }
    bool painelTabela() const { return m_tag == 2; }
    bool painelSubtotal() const { return m_habDesconto; }
    // Discounts cannot be typed on a sale from a service order or a quote.
    bool descontoHabilitado() const { return !m_venda.temOsOuOrcamento(); }
    // Disabled once the sale has a numbered NFC-e.
    bool centroHabilitado() const { return m_centro; }
    // False while the sale keeps a signed NFC-e the authority may already hold (a stop came
    // between its send and the sale's closing, or it was issued in contingency): discount,
    // surcharge and price table stay as that document has them.
    bool valoresLivres() const { return !m_documentoGerado; }
    bool terminalCaixa() const;

    const VendaPagamento& venda() const { return m_venda; }
    const QList<LinhaPagamento>& linhas() const { return m_linhas; }
    // "Tecla": A to Z for rows 1 to 26, nothing beyond.
    static QString tecla(int linha);
    // TTOTAL: sum of the rows' values (nullopt when the sale has no rows).
    std::optional<Currency> totalLinhas() const;
    Currency restante() const;
    // "Valor Restante:" and "Troco:" as shown (",0.00").
    QString textoRestante() const;
    QString textoTroco() const;
    Currency troco() const;
    // Cash and other payments (qrySomaFPG).
    Currency pagoDinheiro() const;
    Currency pagoOutros() const;

    // --- payment rows ----------------------------------------------------------------------
    void CadastraFPG();
    void ZeraFPG();
    void Gera();
    void BuscaOS();
    // Posts a row's value ("Valor", the only editable cell). A card-service row keeps its value.
    void definirValor(int linha, Currency valor);
    // Ctrl+Del in the grid: the row goes after "Deseja excluir esta forma de pagamento da venda?"
    // (a card-service row stays). True when deleted.
    bool excluirLinha(int linha);
    // A letter key: the row of that letter (-1 when there is none); when something remains
    // to be paid it goes into that row.
    int teclaLetra(QChar letra);
    // Enter in the grid: true when the rows already pay the whole total (the focus goes to the
    // CPF field).
    bool pagamentoCompleto() const;

    // --- customer ------------------------------------------------------------------------------
    // Matches of the typed text by name or document (customers and partners, not the
    // consumer-only ones), by name.
    QList<ClienteEncontrado> pesquisarClientes(const QString& texto) const;
    // The chosen match becomes the sale's customer; nullptr raises "Pessoa não foi encontrada!".
    void GetCliente(const ClienteEncontrado* escolhido);
    // "F6 CPF na Nota:": digits only.
    void definirCpfNota(const QString& cpf);
    void definirObservacoes(const QString& texto);

    // --- price table (Tag 2) ---------------------------------------------------------------
    QList<TabelaPrecoOpcao> tabelas() const;
    void escolherTabela(int codigo);

    // --- discount and surcharge (exit handlers of the four edits) ---------------------------
    void edtPercenutalExit(Currency percentual);
    void edtDescontoExit(Currency desconto);
    void edtPercentualAcrescimoExit(Currency percentual);
    void edtAcrescimoExit(Currency acrescimo);
    // TOTAL := SUBTOTAL - DESCONTO + ACRESCIMO, and the customer's document on the fiscal
    // receipt; then the sale is written.
    void AtualizaTotal();

    // --- concluding (F10) ---------------------------------------------------------------------
    // The checks, the apportioning of discount and surcharge, cash and change, the credit
    // checks and the postings, all in one transaction; then the closing page (or the terminal's
    // closing action at once). False when it stopped (a message said why, or a posting dialog
    // was cancelled): nothing of the attempt is kept.
    bool btnConcluirClick();
    // The closing page.
    bool painelVisivel(const QString& nome) const; // "pnOffline", "pnTransmitir", "pnPedido", "pnFinalizar"
    bool entregaHabilitada() const { return m_entregaHabilitada; }
    bool entrega = false; // "Imprimir Endereço do Cliente"
    bool vImprime = false;
    Currency FTotalCartao;
    QString TipoEmissao;

    // The terminal's closing action (FLAG: O offline NFC-e, N transmitted document, P order,
    // F finish only), unless the card service, a stand-alone card terminal or the automatic
    // card transmission are in use.
    void ModoImpressao();
    // F6 "Apenas Finalizar Pedido" ("Deseja Finalizar Venda?" when the terminal asks first).
    void btnFinalizarClick();
    // Finishes the sale without a fiscal document; the dialog closes.
    void FinalizaPedido();
    // F5 "Gerar Pedido de Venda": drawer, the order (roll or A4) and tickets, then the finish.
    void btnPedidoClick();
    // F3 and F4: the fiscal document of the sale, handed to `emissaoFiscal`.
    void btnOfflineClick();
    void btnTransmitirClick();

    // The sale closed: finished, lot, fiscal flag and number, its payment rows finished and its
    // cash-session movement, in one transaction. The fiscal step calls it with "S".
    void FechaVenda(const QString& flag, int necf = 0);
    void LancaContaMovimento(Currency total, Currency troca);
    void ApagaFpgZerada();
    // "|DINHEIRO:50,00|": the payment summary of the order.
    QString Parcelas() const;

    // --- posting of payments (run by F10) ------------------------------------------------------
    void RatearDesconto();
    void GravaTotal();
    Currency SomaCartao() const;
    void GeraFinanceiro();
    void LancaTroco();
    // The credit checks and the posting check: true when F10 may go on; an Erro carries the
    // refusals that are errors.
    bool ValidaCPF_CNPJ();
    bool ChecaFaturas();
    bool ChecaNotinhas();
    bool ChecaLimite();
    bool ChecaLancamento();
    // The field F10 points the operator at after a refusal ("DBEdit5" the CPF, "JVDBGrid1" the
    // payments); empty: none.
    QString focoSugerido;
    // True when the last posting dialog was concluded.
    bool vChamaImpressao() const { return m_chamaImpressao; }

    // --- what the screen (or a test) provides ------------------------------------------------
    // The instalment dialog, run modally over the prepared logic.
    std::function<void(ParcelasLogica&)> abrirParcelas;
    // The deposit-account dialog: the chosen account, or nothing when cancelled.
    std::function<std::optional<int>(ContaDepositoLogica&)> escolherContaDeposito;
    // Supervisor authorisation (the dialog); answers TDados::vAutorizar.
    std::function<bool()> supervisor;
    // The closing's progress (0..100), shown with a short pause.
    std::function<void(int)> progresso;
    // The sale was finished: the dialog closes.
    std::function<void()> aoFinalizar;
    // The fiscal step of the sale ("O" contingency, "N" transmitted): the sale's NFC-e
    // (emissao_nfce.h). True when it finished the sale.
    std::function<bool(const QString& tipo)> emissaoFiscal;
    // The fiscal stock form (TfrmEstoque_FI_Insuficiente), run modally over its prepared logic.
    std::function<void(EstoqueFiscalLogica&)> abrirEstoqueFiscal;
    // Runs one exchange with the tax authority; the window keeps itself painted, shows the wait
    // and lets the operator abandon it. Unset: on the calling thread.
    std::function<void(TVORaNFe&, const std::function<void(TVORaNFe&)>&)> executarNFe;
    // The fiscal stock check linked items to similar products in this sale (reset for each sale).
    bool vMudouEstoque = false;
    // The sale order printed after an NFC-e that declared similar products (roll or A4, one copy).
    void ImprimePedido();
    // The card-payment service (tef.h): true when the last card payment was approved, or when
    // every card row was approved before.
    std::function<bool()> chamaTef;
    // The A4 order (template, data, variables) shown or printed.
    std::function<void(const QString& modelo, const relatorio::Dados&, const relatorio::Variaveis&)> imprimirA4;
    // The print service (the terminal's roll printer); default: the one of the program.
    TDMImpressao* impressao = nullptr;

    // --- closing the dialog ------------------------------------------------------------------
    // Esc, the close box or the end of a closing action. Unless the sale was finished, its
    // postings are removed at once; on the closing page the close is refused and the payment
    // page comes back; on the payment page "Tem certeza de que deseja sair da tela de forma de
    // pagamento?" decides. True when the dialog may close.
    bool fechar();

    // Called after everything that changes what the screen shows.
    std::function<void()> aoMudar;

protected:
    // Inside a transaction: locks the sale row while the sale is not finished; false (and the
    // sale read as finished) when another terminal has finished it.
    bool travarVendaAberta();
    // Refuses a change of the sale's value while valoresLivres() is false.
    void recusarSeDocumentoGerado() const;
    void assentarLinhas();
    QString empresa(const QString& campo) const;
    QVariant parametro(const QString& campo) const;
    QVariant terminal(const QString& campo) const;
    void carregarVenda();
    void carregarLinhas();
    void gravarVenda();
    void avisar();
    bool autorizar();
    void LancaTroca();
    void LancaParcelas(const LinhaPagamento& l, const QString& opcao);
    void LancaCartaoCaixa(const LinhaPagamento& l, bool credito);
    void LancaDepositoConta(const LinhaPagamento& l);
    void LancaNotinha(const LinhaPagamento& l);
    void imprimirPedidoBobina();
    TDMImpressao& servicoImpressao();

    TDados& m_dados;
    Dialogos& m_dialogos;
    VendaPagamento m_venda;
    QList<LinhaPagamento> m_linhas;
    Pagina m_pagina = Pagina::Pagamento;
    QString m_vPessoa;
    int m_tag = 1;
    bool m_habDesconto = false, m_habAcrescimo = false, m_centro = true, m_documentoGerado = false;
    Currency m_osTotalProdutos;
    QDate m_osTermino;
    bool m_chamaImpressao = false;
    bool m_entregaHabilitada = true;
    QHash<QString, bool> m_paineis;
};

} // namespace pos
} // namespace quorel
