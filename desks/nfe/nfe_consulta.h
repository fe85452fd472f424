#pragma once
// The NF-e browser without its window (TfrmConsNFe's logic): the company's NF-e of a period listed
// by status tab, searched on the chosen column (typed text always bound, a total typed "1500,50"
// compared as a number), sorted by a title click, the items of the selected NF-e and the total of
// the list; and the operations on a listed NF-e:
//
//   F2/F3   new NF-e / open the selected one in the editor: only "1", "4" and "7" are opened
//           ("Não é possivel alterar NFe Transmitida!"); the editor enables its controls by the
//           NF-e's status itself
//   F4      cancellation at the authority (TdmNFe::CancelaNFe: the event, then the consult's
//           101). The status, the stock reversal and the removal of the receivables commit in
//           one transaction; receivables on which something was received are kept and named. A
//           cancellation the authority holds but the shop did not record is recorded by the
//           next attempt, from the consult's 101.
//   F5      voiding of a range (TdmNFe::Inutilizar), recorded locally in one transaction: rows
//           of the company, the series typed and the number; only open rows ("1") change, the
//           others are reported untouched; missing numbers get placeholder rows of that series
//   F6      recovery after a duplicity answer (TdmNFe::RecuperaNFe); on 100 the NF-e's stock
//           moves once, with the status, in one transaction
//   F8      correction letter: the NFE_CARTA row (sequence 1, 2... per NF-e) committed before the
//           event is sent, so a failed send still uses up its number
//   F11     clone: master and items in one transaction, the number taken under the series' lock
//           as a first save of the editor takes it
//   Ctrl+E  the DANFE PDF queued in MENSAGEM_ZAP for an 11-digit number
//
// The period, tabs, search and list are the fiscal lists' (lista_fiscal_logica.h).
#include "base/currency.h"
#include "issuing/lista_fiscal_logica.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace quorel {
class Dialogos;
class EmailLogica;
class TDados;
} // namespace quorel

namespace quorel::issuing {

class TdmNFe;

// One listed NF-e.
struct LinhaConsNFe {
    int codigo = 0;
    int numero = 0;
    QString serie;
    QDate emissao, saida;
    QString razao, nome, chave, protocolo, situacao, movimento, email, whatsapp;
    Currency total, tribFed, tribEst, tribMun, tribImp;
    int cliente = 0;
    int venda = 0;
    // VIRTUAL_SITUACAO: "TRANSMITIDA", "ABERTA" ... ; empty for a code not listed.
    QString rotuloSituacao() const;
};

// One line of the items grid.
struct ItemConsNFe {
    int item = 0;
    QString codBarra, descricao, unidade;
    Currency qtd, preco, total;
};

class ConsNFeLogica : public ListaFiscalLogicaDe<LinhaConsNFe> {
public:
    enum Coluna {
        Numero = 0,
        Emissao,
        Saida,
        Cliente,
        Chave,
        Protocolo,
        Total
    };
    enum class Acao {
        Novo,
        Alterar,
        Cancelar,
        Inutilizar,
        Recuperar,
        Imprimir,
        CCe,
        Email,
        Relatorio,
        Duplicar,
        FecharMes,
        Whats
    };

    ConsNFeLogica(TDados& dados, Dialogos& dialogos, TdmNFe& nfe);
    ~ConsNFeLogica() override;

    static QString legenda() { return QStringLiteral("NF-e - Nota Fiscal Eletrônica"); }

    // ---- Tabs and buttons ----------------------------------------------------------------
    // "Transmitida", "Aberta", "Cancelada", "Duplicidade", "Inutilizada", "Denegada",
    // "Contingência"; the status of each.
    static QStringList abas();
    static QChar situacaoDaAba(int aba);
    // Whether the button shows on the current tab (its key works on every tab).
    bool visivel(Acao a) const;
    static QString legendaBotao(Acao a);
    // Qt::Key_F2 ...; Qt::Key_E (with Ctrl) for WhatsApp.
    static int teclaDe(Acao a);
    static const QList<Acao>& acoes();
    // Runs an operation of the key; those handed in by the window (editor, panels, report)
    // through `outrasAcoes`. True when it did its work.
    bool executar(Acao a, QWidget* pai = nullptr);
    std::function<bool(ConsNFeLogica&, Acao, QWidget*)> outrasAcoes;

    // ---- Search and list -----------------------------------------------------------------
    // Sorted by exit date, the exit date falls in the period too.
    void AbrirConsulta() override;
    const QList<ItemConsNFe>& itens() const { return m_itens; }

    // ---- F2 / F3 -------------------------------------------------------------------------
    static bool podeAlterar(const QString& situacao);
    // The key of the selected NF-e to open in the editor; nothing (after the refusal's
    // message) when it may not be altered.
    std::optional<int> codigoParaAlterar();

    // ---- F4 ------------------------------------------------------------------------------
    bool cancelar();
    // What a cancellation took back.
    struct Estorno {
        Currency caixa; // the cash-book rows the authorisation wrote, removed (their sum)
        int receber = 0; // untouched receivables removed
        QStringList mantidos; // documents of the receivables kept (something was received on them)
    };
    // Stock back, the NF-e's cash-book rows and untouched receivables removed, inside the
    // caller's transaction.
    Estorno EstornaNFe(int codigo);
    // The sentence the screen adds to "Cancelamento realizado com sucesso!" for what was taken back.
    static QString textoEstorno(const Estorno& e);

    // ---- F5 ------------------------------------------------------------------------------
    struct Inutilizacao {
        QString ano, modelo, serie, inicial, final, justificativa;
    };
    Inutilizacao painelInutilizacao(const QDate& hoje = QDate::currentDate()) const;
    bool inutilizar(const Inutilizacao& p);
    // The local record of a voided range of a series (one transaction); returns the numbers
    // that were left untouched because they were not open.
    QList<int> InutilizaNFe(const QString& serie, int inicial, int final);

    // ---- F6 ------------------------------------------------------------------------------
    bool recuperar();

    // ---- F8 ------------------------------------------------------------------------------
    // Stores the next letter of the selected NF-e (committed), then sends it. True when the
    // authority registered it.
    bool enviarCarta(const QString& correcao);
    int proximaSequenciaCarta(int nfe);

    // ---- F11 -----------------------------------------------------------------------------
    // After "Deseja clonar NFe ?": the copy's key (0 when nothing was copied).
    int clonar();
    int ClonarNFe(int codigo);

    // ---- F9 ------------------------------------------------------------------------------
    // The e-mail dialog's fields for the row: the NF-e's XML file saved by the module's
    // component, the note loaded (model 55), kind "NFE", the recipient's address, subject
    // "NFE nº N", text "SEGUE EM ANEXO XML E DANFE NFE nº N", the DANFE's taxes (federal alone)
    // and PDF folder, and the DANFE PDF written there.
    void prepararEmail(EmailLogica& e, const LinhaConsNFe& linha);
    bool email(QWidget* pai = nullptr);
    // Shows the dialog filled by `preparar`; unset: the program's "Enviar Email" dialog.
    std::function<void(QWidget*, const std::function<void(EmailLogica&)>&)> abrirEmail;

    // ---- F10 -----------------------------------------------------------------------------
    // The list as shown ("frxDBDataset1", with VIRTUAL_SITUACAO) and the company
    // ("frxDBEmpresa"); the report "ListadeNFe.fr3" previewed.
    relatorio::Dados dadosRelatorio() const;
    // The NF-e of the company in the period with the statuses given, by status, emission date and
    // number (the archive report's "frxDBDataset2"), and the company.
    relatorio::Dados dadosArquivo(const QStringList& situacoes) const;
    bool relatorio(QWidget* pai = nullptr);

    // ---- Ctrl+E --------------------------------------------------------------------------
    bool whats();
    // The DANFE PDF of a row ("<key>-nfe.pdf" in the parameters' PDF folder), written when it
    // is missing; tests may replace it.
    std::function<QString(const LinhaConsNFe&)> pdfDaNota;
    QString gravarPdfDaNota(const LinhaConsNFe& linha);

    TdmNFe& dmNFe() { return m_nfe; }

private:
    void carregarRegistros() override;
    void recarregarItens() override;
    void mostrarErro(const std::exception& e) override;
    QString serieEmpresa();

    TdmNFe& m_nfe;
    QList<ItemConsNFe> m_itens;
};

} // namespace quorel::issuing
