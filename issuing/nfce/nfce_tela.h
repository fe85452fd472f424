#pragma once
// The NFC-e management screen without its window (TfrmNFCe's logic): the company's stored NFC-e
// of a period listed by status tab, searched on the chosen column (the typed text is always
// bound, never spliced into the SQL) and sorted by a title click; the lines of the current
// document; the buttons of every NFC-e action, those that change documents only with the edit
// right; the list report after the diverging totals are rebuilt; and the retransmission (F5).
// The period, tabs, search and list are the fiscal lists' (lista_fiscal_logica.h).
//
// The search binds a total typed with a comma as a number; PESQUISA_POR_PARTE decides "contains" or
// "begins with". F7 rebuilds the period's diverging documents (CorrigeDivergencia), then runs the
// list report. The actions of the other keys (F2, F3, F4, F6, F8, F9, F11, Ctrl+E) are handed in
// through outrasAcoes (acoes_nfce_widget.h), so this class needs none of their windows.
//
// F5 (TTransmitir): a document issued at the counter (contingency or not) goes as it was signed and
// printed, so the key the customer holds is the one authorised; batch coupons ("G"), duplicates
// ("D") and rows without a signed document are recalculated (AtualizaImpostosNFCe), filled as a
// normal emission and stored before they go. The business rules are checked first (ErrosRegrasNFCe,
// the text the counter shows); sending all goes on past a refused row; a number the authority
// holds under another key (539) moves to the next free number and the document goes again
// (AvancarNumeroNFCe); a document replaced in contingency is resolved, never sent
// (ResolverNFCeSubstituida, substituicao_nfce.h).
#include "base/currency.h"
#include "issuing/lista_fiscal_logica.h"
#include "issuing/registros_nfce.h"
#include "report/dados.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

class QWidget;

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

// One listed document, with what the actions need besides the columns.
struct LinhaListaNFCe {
    int codigo = 0;
    QString serie;
    int numero = 0;
    QDate emissao;
    QTime hora;
    QString chave, protocolo, cpf, caixa, usuario, vendedor, situacao;
    Currency total, tribFed, tribEst, tribMun;
    int venda = 0;
    int cliente = 0;
    QString razao, whatsapp, email;
    // A document replaced in contingency found authorised past its cancellation window.
    bool contador = false;
    // The status label of the list ("TRANSMITIDO", "OFF Line", ...; "PROCURE O CONTADOR" for a
    // document waiting for the accountant).
    QString rotuloSituacao() const;
};

class NFCeLogica : public ListaFiscalLogicaDe<LinhaListaNFCe> {
public:
    enum Coluna {
        Serie = 0,
        Numero,
        Emissao,
        Chave,
        Protocolo,
        Cpf,
        Caixa,
        Usuario,
        Vendedor,
        Total,
        Pedido
    };
    // The buttons of the bar, by their keys.
    enum class Acao {
        Cancelar,
        Inutilizar,
        Recuperar,
        Transmitir,
        Imprimir,
        Relatorio,
        Email,
        Agrupar,
        FecharMes,
        Whats
    };

    NFCeLogica(TDados& dados, Dialogos& dialogos, TdmNFe& nfe);
    ~NFCeLogica() override;

    static QString legenda() { return QStringLiteral("NFC-e - Nota Fiscal de Consumidor Eletrônica"); }

    // ---- Frame ---------------------------------------------------------------------------
    // The terminal and the first list (series, then number, highest first), then the
    // accountants' addresses and the A4 layout's texts.
    void FormShow() override;
    QStringList contadores;

    // ---- Buttons -------------------------------------------------------------------------
    // F2, F3, F4, F5 and F9 are shown, and their keys work, only with the edit right.
    bool podeEditar() const { return direitos().editar; }
    bool visivel(Acao a) const;
    // The two-line caption of a button ("F5\nTransmitir"); "Ctrl+E Enviar" for WhatsApp.
    static QString legendaBotao(Acao a);
    // The key of a button (Qt::Key_F2 ...); Qt::Key_E for WhatsApp (with Ctrl).
    static int teclaDe(Acao a);
    // Runs the action of a button or key; a hidden one does nothing. True when it did its work.
    bool executar(Acao a, QWidget* pai = nullptr);
    // The actions of other modules (cancellation, voiding, recovery, printing, e-mail, batch
    // coupon, month's archive, WhatsApp) are given here; one not given says it is not available.
    std::function<bool(NFCeLogica&, Acao, QWidget*)> outrasAcoes;

    // ---- Filter and search ---------------------------------------------------------------
    QDate inicio() const { return dataInicio(); }
    QDate fim() const { return dataFim(); }
    // The status tabs, in order: "Transmitidos", "Duplicidade", "Inutilizados", "Gravados",
    // "Contingência", "Cancelados", "Denegado".
    static QStringList abas();
    static QChar letraDaAba(int aba);

    // ---- List ----------------------------------------------------------------------------
    // The lines of the current document, reread whenever the current row changes.
    const QList<LinhaNFCe>& itens() const { return m_itens; }
    void recarregarItens() override;
    Currency totalDocumento() const; // the document's TOTAL
    Currency totalItens() const; // the sum of the lines' TOTAL
    // "Recuperar NFCe": the current document's lines rebuilt from its stored XML.
    bool recuperarNFCe();
    // A double click on a line: the product register on its product, with the right to open the
    // product register; the lines are read again afterwards.
    bool abrirProduto(int item, QWidget* pai = nullptr);

    // NFC-e replaced in contingency still open at the authority (substituicao_nfce.h): each with
    // the time left to cancel it, or waiting for the accountant; empty when there is none. Read
    // again with the list (so after F5 too).
    QString avisoSubstituidas() const { return m_avisoSubstituidas; }
    void lerAvisoSubstituidas(const QDateTime& agora = QDateTime::currentDateTime());

    // ---- List report (F7) ----------------------------------------------------------------
    // The three report datasets of the period for the statuses given: per status and day
    // ("frxDBResumo"), per document ("frxDBNFCe") and per tax code ("frxDBTributacao"), each
    // with the status label; and the company ("frxDBEmpresa").
    relatorio::Dados dadosRelatorio(const QList<QChar>& situacoes);
    // The report: diverging totals rebuilt first, then the preview (through `mostrarRelatorio`).
    bool relatorio(QWidget* pai = nullptr);

    // ---- Retransmission (F5) -------------------------------------------------------------
    // Sends the selected row when it is "D", "O" or "G" (nothing otherwise), or, when the
    // operator answers "Sim" to "Deseja Enviar Todos?", every row from it to the end of the
    // list; the list is read again afterwards. An unknown NCM or a document that cannot be
    // filled stops the sending with its message.
    bool transmitir();
    // One document. A contingency row ("O") goes as it was signed and printed; batch coupons
    // ("G") and duplicates ("D") are recalculated and filled again as a normal emission (so is a
    // row without a signed document). The business rules are checked first ("Erros encontrados"
    // and nothing sent or written when they fail), then the answer is recorded by the one
    // answer dispatcher (retorno_nfce.h) and shown; a number taken under another key moves to
    // the next free one (with a message) and the document goes again; a row replaced in
    // contingency is consulted and cancelled or voided. True when an answer was recorded.
    bool TTransmitir(int codigo, bool todos);
    // The business rules of the loaded note; false after showing its errors.
    bool ValidaNegocios();
    // Called after each document of a sending.
    std::function<void()> progressoEnvio;

    TdmNFe& dmNFe() { return m_nfe; }

private:
    void carregarRegistros() override;
    void mostrarErro(const std::exception& e) override;

    TdmNFe& m_nfe;
    QList<LinhaNFCe> m_itens;
    QString m_avisoSubstituidas;
};

} // namespace quorel::issuing
